// Defaults of the client shell's neighbours: each does nothing until the neighbour's own
// definition is linked in and replaces it.
#include "host/client/sp_uihost_hooks.h"

#include "engine/snd/snd.h"

#define KV_DEFAULT __attribute__((weak))


KV_DEFAULT int CL_StockUIExists() { return 0; }
KV_DEFAULT void CL_StockUIKeyEvent(int, int) {}
KV_DEFAULT void CL_StockUIMouseEvent(int, int) {}
KV_DEFAULT void CL_StockUISetActiveMenu(int) {}

KV_DEFAULT void Chat_KeyEvent(int) {}
KV_DEFAULT void Chat_TypeCharacter(int) {}

// The in-game movie's key check is host/client/cl_cin.cpp.

// The controllers are host/client/sp_controller.cpp.

KV_DEFAULT int CL_DemoPlaying() { return 0; }
KV_DEFAULT int CL_PacketDue() { return 0; }
KV_DEFAULT void CL_BuildAndSendPacket() {}

// The mixer's own stop replaces this one once the sound system defines it.

clShellNeighbours_t CL_DefaultShellNeighbours() {
    clShellNeighbours_t n;
    n.uiActive = SPUI_IsActive;
    n.uiKeyPress = SPUI_KeyPress;
    n.uiMouseMove = SPUI_MouseMove;
    n.uiSetActiveMenu = SPUI_SetActiveMenu;
    n.stockUIExists = CL_StockUIExists;
    n.stockUIKeyEvent = CL_StockUIKeyEvent;
    n.stockUIMouseEvent = CL_StockUIMouseEvent;
    n.stockUISetActiveMenu = CL_StockUISetActiveMenu;
    n.conKeyEvent = Con_KeyEvent;
    n.conTypeCharacter = Con_TypeCharacter;
    n.chatKeyEvent = Chat_KeyEvent;
    n.chatTypeCharacter = Chat_TypeCharacter;
    n.skipInGameMovie = CL_SkipInGameMovie;
    n.openControllers = IN_OpenControllers;
    n.shutdownControllers = IN_ShutdownControllers;
    n.readControllers = IN_ReadControllers;
    n.controllerHotplug = IN_ControllerHotplug;
    n.rumble = IN_Rumble;
    n.demoPlaying = CL_DemoPlaying;
    n.packetDue = CL_PacketDue;
    n.buildAndSendPacket = CL_BuildAndSendPacket;
    n.stopAllSounds = S_StopAllPlayback;
    return n;
}

clShellNeighbours_t &clShellNeighbours() {
    static clShellNeighbours_t neighbours = CL_DefaultShellNeighbours();
    return neighbours;
}
