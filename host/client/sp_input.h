// host/client/sp_input.h — the SDL input layer: SDL's keyboard, text, mouse and window events turned
// into the engine's queued events once per frame, the mouse grab with the flexible display's
// menu cursor, the delayed video restart after a resize, and r_fullscreen kept in step with
// vid_fullscreen.
#pragma once
#include <SDL2/SDL.h>

void IN_Init(void *window);      // render_import_t slot 32
void IN_Teardown();              // slot 33
void IN_Reinit();                // slot 34 and "in_restart"
void IN_ProcessEvents();         // one pump per engine frame
void IN_GobbleMotionEvents();
void IN_HandleEvent(const SDL_Event &event);   // one event of the pump

// The mouse and the menu cursor (with the flexible display).
void IN_ReleaseMouse(int fullscreen, int showCursor);
void IN_SyncMenuCursor();

// The engine key of an SDL key, 0 when it has none; the console key comes out as K_CONSOLE.
int IN_TranslateSDLKey(const SDL_Keysym &keysym);
// A key number or a typed character (the other 0) that cl_consoleKeys names.
bool IN_IsConsoleKey(int key, int character);
// The characters queued for one typed code point with in_utf8 0 (ASCII only); "" for none.
const char *IN_TransliterateCodePoint(unsigned codePoint);

// The layer's state, for the window code and the tests.
struct inputState_t {
    SDL_Window *window;
    bool mouseAvailable;
    bool mouseGrabbed;
    int lastKeyDown;          // engine key of the last press, 0 after a release
    int eventTime;            // engine clock at the end of the last pump
    int videoRestartTime;     // a scheduled "vid_restart", 0 when none
    int lastFullscreen;       // the last applied full-screen value, -1 after IN_Init
};
const inputState_t &IN_State();
