// ui/ui_local.h — the menu library's own state and the small services every menu uses. The
// engine is reached only through `ui`, the library's copy of the import table.
#pragma once
#include "shared/q_shared.h"
#include "shared/q_string.h"
#include "shared/ui_public.h"

struct menu_t;

enum {
    MAX_MENU_DEPTH = 8,
    UI_CHANNEL_KEYS = 8,     // key and interface sounds
    UI_CHANNEL_TYPING = 10,  // typing and reveal clicks
    UI_CHANNEL_VOICE = 11,   // voice clips and narration
    SCREEN_WIDTH = 640,
    SCREEN_HEIGHT = 480,
};

// Key-catcher bits of GetInputFocus / SetInputFocus.
enum { KEYCATCH_CONSOLE = 1, KEYCATCH_UI = 2 };

struct uiState_t {
    int realtime;
    int frametime;
    int frameEngineMsec;   // the engine's clock at the last drawn frame, 0 before the first
    int cursorx, cursory;   // virtual units

    menu_t *stack[MAX_MENU_DEPTH];
    int menusp;
    menu_t *activemenu;

    glConfig glconfig;   // only the video width and height are read

    float xscale, yscale, bias;

    // Shared art (ui_draw.cpp registers it).
    int whiteShader;
    int charsetShader;
    int fontTinyShader, fontMediumShader, fontBigShader;
    int cursorShader;
    int connectBackground;
    int digitShaders[10];
    int spinArrowShader;
    int circleShaders[3];
    int cornerShader;

    // Shared sounds; the null sound is -1 and never plays.
    int menuInSound, moveSound, outSound, buzzSound, nullSound;
    int extraSounds[4];

    int enterSoundPending;
    int firstDrawPending;
    int cursorVisible;
    int versionHidden;
    int inGame;
    int lumidromeVariant;
};

extern uiState_t uis;
extern ui_imports_t ui;

const char *UI_Argv(int n);                // static buffer, overwritten by the next call
const char *UI_CvarString(const char *name);   // static buffer, overwritten by the next call
[[noreturn]] void UI_Errorf(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void UI_Printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void UI_ShowCursor();
void UI_HideCursor();

// Export slots, reachable inside the library and from the tests.
void UI_Init(int apiVersion, const ui_imports_t *imports);
void UI_Close();
void UI_KeyPress(int key, int down);
void UI_MouseMove(int dx, int dy);
void UI_DrawFrame(int realtime);
// The menus' clock as it reads now: realtime stands still while the game runs and the menus draw
// nothing, so a screen opened from play adds the engine's time since the last menu frame.
int UI_RealtimeNow();
void UI_FullscreenState(char **name, int *fullscreen);

// The version line shown under every menu.
extern const char UI_VERSION_LINE[];
