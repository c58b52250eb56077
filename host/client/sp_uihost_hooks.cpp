// The table of the client shell's neighbours.
#include "host/client/sp_uihost_hooks.h"

#include "engine/snd/snd.h"

// Gathers the shell's outside calls in one table of function pointers. CL_DefaultShellNeighbours
// builds a table of the real functions, and clShellNeighbours keeps the single shared copy that
// callers go through.
clShellNeighbours_t CL_DefaultShellNeighbours() {
    // Starts uninitialised, so a slot added to the struct needs an assignment here too.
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
    n.stopAllSounds = S_StopAllPlayback;
    return n;
}

clShellNeighbours_t &clShellNeighbours() {
    // Built on the first call; the reference lets a replaced slot take effect for later callers.
    static clShellNeighbours_t neighbours = CL_DefaultShellNeighbours();
    return neighbours;
}
