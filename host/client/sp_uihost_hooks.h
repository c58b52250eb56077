// host/client/sp_uihost_hooks.h — what the client shell's input and window code calls of its
// neighbours: the menu library's host, the stock menu module (host/client/cl_stockui.h), the
// console and chat line, the in-game movie, the controllers (sp_controller.cpp) and the demo
// player.
//
// The shell calls them only through the table clShellNeighbours(), whose slots start at these
// functions, so a test can put recording fakes there.
#pragma once

// Menu library host.
int SPUI_IsActive();                        // the menu library is loaded
void SPUI_KeyPress(int key, int down);      // releases never reach the menus
void SPUI_MouseMove(int dx, int dy);
void SPUI_SetActiveMenu(const char *name);  // null closes the menus

// The stock menu module, used only when the menu library is not loaded.
enum stockMenu_t { UIMENU_NONE = 0, UIMENU_MAIN = 1, UIMENU_INGAME = 2 };
int CL_StockUIExists();
void CL_StockUIKeyEvent(int key, int down);
void CL_StockUIMouseEvent(int dx, int dy);
void CL_StockUISetActiveMenu(int menu);

// Console and chat line.
void Con_KeyEvent(int key);
void Con_TypeCharacter(int c);     // into the console's input field
void Chat_KeyEvent(int key);       // the chat line, host/client/cl_chat.h
void Chat_TypeCharacter(int c);    // into the chat field

// In-game movie: non-zero when it takes a key press that nothing else caught (host/client/cl_cin.h).
int CL_SkipInGameMovie();

// Controllers and rumble.
void IN_OpenControllers();
void IN_ShutdownControllers();
void IN_ReadControllers();                           // the per-frame reading
void IN_ControllerHotplug(int added, int deviceIndex);
void IN_Rumble(int durationMs, float low, float high);

// The engine client's demo playback, host/client/cl_demo.cpp.
int CL_DemoPlaying();

struct clShellNeighbours_t {
    int (*uiActive)();
    void (*uiKeyPress)(int key, int down);
    void (*uiMouseMove)(int dx, int dy);
    void (*uiSetActiveMenu)(const char *name);
    int (*stockUIExists)();
    void (*stockUIKeyEvent)(int key, int down);
    void (*stockUIMouseEvent)(int dx, int dy);
    void (*stockUISetActiveMenu)(int menu);
    void (*conKeyEvent)(int key);
    void (*conTypeCharacter)(int c);
    void (*chatKeyEvent)(int key);
    void (*chatTypeCharacter)(int c);
    int (*skipInGameMovie)();
    void (*openControllers)();
    void (*shutdownControllers)();
    void (*readControllers)();
    void (*controllerHotplug)(int added, int deviceIndex);
    void (*rumble)(int durationMs, float low, float high);
    int (*demoPlaying)();
    void (*stopAllSounds)();
};
clShellNeighbours_t &clShellNeighbours();
clShellNeighbours_t CL_DefaultShellNeighbours();   // every slot on the functions above
