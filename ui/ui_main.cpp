// The menu library's entry: the export table, UI_Init, and the per-frame keys, pointer motion
// and drawing the host hands it.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_local.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"
#include "ui/ui_weapons.h"

#include <cstdarg>
#include <cstring>

// Holds the state shared by the menus and connects them to the host. GetUIAPI hands out the
// function table, and UI_Init must run before the other slots because it fills the import table
// they call through. After that the host feeds in keys, pointer motion and frames, which go to
// uis.activemenu. UI_DrawFrame also keeps the clock that animations read, and plays the sound and
// applies the pointer focus that were left pending when a menu opened.
uiState_t uis;
ui_imports_t ui;

const char UI_VERSION_LINE[] = "Brennic v0.7";

namespace {

ui_exports_t uiExports;

struct uiCvarRow_t {
    const char *name;
    const char *value;
    int flags;
};

// Registered after the shared art, in this order; cg_forceAspect comes earlier because the
// screen transform needs it.
const uiCvarRow_t uiCvarTable[] = {
    { "cg_drawCrosshair", "1", CVAR_ARCHIVE },
    { "cg_drawCrosshairNames", "1", CVAR_ARCHIVE },
    { "cg_marks", "1", CVAR_ARCHIVE },
    { "ui_initialsetup", "0", CVAR_ARCHIVE },
    { "g_language", "", 1025 },
    { "s_language", "", 1025 },
    { "k_language", "", 1025 },
};

// Tests the menu bit by itself, so an open console sharing the focus does not matter.
bool UI_HoldsInputFocus() { return (ui.GetInputFocus() & KEYCATCH_UI) != 0; }

// A non-zero introTime puts the intro in charge until it sets the time back to zero; the outro
// comes next, then the menu's own draw function. A menu without one gets the default drawing.
void UI_DrawActiveMenu(menu_t *menu) {
    if (menu->introTime != 0 && menu->introDraw)
        menu->introDraw(menu);
    else if (menu->outroTime != 0 && menu->outroDraw)
        menu->outroDraw(menu);
    else if (menu->draw)
        menu->draw(menu);
    else
        Menu_DrawDefault(menu);
}

} // namespace

// Returns the address of a static table, so the pointer stays valid while the library is loaded.
ui_exports_t *GetUIAPI() {
    uiExports.UI_Init = UI_Init;
    uiExports.UI_Close = UI_Close;
    uiExports.UI_KeyPress = UI_KeyPress;
    uiExports.UI_MouseMove = UI_MouseMove;
    uiExports.UI_DrawFrame = UI_DrawFrame;
    uiExports.UI_FullscreenState = UI_FullscreenState;
    uiExports.SetActiveMenu = UI_SetActiveMenu;
    uiExports.UI_RunCommand = UI_RunCommand;
    uiExports.UI_DrawConnecting = UI_DrawConnectingScreen;
    uiExports.UI_ConnectingBody = UI_ConnectingScreenBody;
    uiExports.UI_SetConnectingText = UI_SetConnectingText;
    uiExports.UI_SetConnectingMessage = UI_SetConnectingMessage;
    return &uiExports;
}

void UI_Init(int apiVersion, const ui_imports_t *imports) {
    // Copied before the version check, since UI_Errorf raises its error through this table.
    ui = *imports;
    // Every load starts from nothing: an empty stack and no flag left from the last load.
    uis = uiState_t{};
    uiGraphicsListAlpha = 0;
    UI_ResetMenusOnLoad();

    if (apiVersion != UI_API_VERSION)
        UI_Errorf(ERR_FATAL, "Bad UI_API_VERSION: expected %i, got %i\n", UI_API_VERSION, apiVersion);

    UI_LoadButtonText();
    UI_LoadMenuText();
    UI_LoadFonts();

    // The scale is worked out from the video size and cg_forceAspect, so both must be in place
    // before the call that follows them.
    ui.GetDisplayConfig(&uis.glconfig);
    ui.GetCvar("cg_forceAspect", "0", CVAR_ARCHIVE);
    UI_UpdateScreenScale();

    const uiBgFileImports_t weaponFiles = {
        ui.OpenFile,   ui.ReadFromFile,  ui.CloseFile,     ui.AssignCvar,   ui.CvarStringToBuffer,
        ui.GetCvar,    ui.LoadWholeFile, ui.FreeWholeFile, ui.PrintMessage,
    };
    BG_SetFileImports(&weaponFiles);

    UI_CacheCommonArt();
    for (const uiCvarRow_t &row : uiCvarTable)
        ui.GetCvar(row.name, row.value, row.flags);
}

// Nothing is cleared here; the next UI_Init resets the state.
void UI_Close() {}

void UI_KeyPress(int key, int down) {
    menu_t *menu = uis.activemenu;
    if (!menu)
        return;
    // Key handlers return the sound to play. Zero and negative values, such as the null sound -1,
    // stay silent.
    int sound = menu->key ? menu->key(key) : Menu_HandleKeyDefault(menu, key);
    if (sound > 0)
        ui.PlayLocalSound(sound, UI_CHANNEL_KEYS);
}

void UI_MouseMove(int dx, int dy) {
    menu_t *menu = uis.activemenu;
    if (!menu)
        return;
    uis.cursorx += dx;
    // Both ends are allowed: from 635 a motion of 10 stops at 640.
    uis.cursorx = uis.cursorx < 0 ? 0 : uis.cursorx > SCREEN_WIDTH ? SCREEN_WIDTH : uis.cursorx;
    uis.cursory += dy;
    uis.cursory = uis.cursory < 0 ? 0 : uis.cursory > SCREEN_HEIGHT ? SCREEN_HEIGHT : uis.cursory;
    Menu_PointerHover(menu);
}

void UI_FullscreenState(char **name, int *fullscreen) {
    if (uis.activemenu && UI_HoldsInputFocus()) {
        // The eight bytes are seven letters and the terminator, copied into the buffer *name
        // points to, so that buffer must hold at least eight. Without an active menu in focus the
        // pointer itself is set to null instead.
        if (name)
            memcpy(*name, "unknown", 8);
        *fullscreen = uis.activemenu->fullscreen;
        return;
    }
    if (name)
        *name = nullptr;
    *fullscreen = 0;
}

// With realtime 5000, the last frame at engine time 20000 and the engine now at 23000, the result
// is 8000. A clock that has not advanced adds nothing, and without an engine clock or an earlier
// frame the plain realtime is returned.
int UI_RealtimeNow() {
    if (!uis.frameEngineMsec || !ui.CurrentMsec)
        return uis.realtime;
    const int idle = ui.CurrentMsec() - uis.frameEngineMsec;
    return idle > 0 ? uis.realtime + idle : uis.realtime;
}

void UI_DrawFrame(int realtime) {
    // The clocks are updated before the focus test, so frametime spans one call even after frames
    // in which the menus drew nothing.
    uis.frametime = realtime - uis.realtime;
    uis.realtime = realtime;
    if (ui.CurrentMsec)
        uis.frameEngineMsec = ui.CurrentMsec();
    if (!UI_HoldsInputFocus())
        return;
    UI_UpdateScreenScale();

    if (menu_t *menu = uis.activemenu) {
        if (uis.bias > 0) {
            // Pillarbox: the bars are in real pixels, outside the 4:3 area.
            float height = float(uis.glconfig.vidHeight);
            ui.SetDrawColor(menuColors[CT_BLACK]);
            ui.DrawPic(0, 0, uis.bias, height, 0, 0, 0, 0, uis.whiteShader);
            ui.DrawPic(float(uis.glconfig.vidWidth) - uis.bias, 0, uis.bias, height, 0, 0, 0, 0, uis.whiteShader);
            ui.SetDrawColor(nullptr);
        }
        const vec4_t veil = { 0, 0, 0, 0.75f };
        // A menu that is not fullscreen gets a three-quarter black veil, which leaves the picture
        // behind it faintly visible.
        UI_FillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, menu->fullscreen ? menuColors[CT_BLACK] : veil);
        ui.AssignCvar("ui_textfield", "0");
        UI_DrawActiveMenu(menu);
        if (!uis.versionHidden)
            UI_DrawVersionLine();
        // Done after the first drawing, with a zero motion that leaves the cursor in place but
        // runs the hover test.
        if (uis.firstDrawPending) {
            // The item under a resting pointer takes the focus.
            UI_MouseMove(0, 0);
            uis.firstDrawPending = 0;
        }
    }

    ui.SetDrawColor(nullptr);
    // Drawn after the menu so that the pointer lies on top.
    if (uis.cursorVisible)
        UI_DrawHandlePic(float(uis.cursorx), float(uis.cursory), 16, 16, uis.cursorShader);

    if (uis.enterSoundPending) {
        ui.PlayLocalSound(uis.menuInSound, UI_CHANNEL_KEYS);
        uis.enterSoundPending = 0;
    }
}

const char *UI_Argv(int n) {
    static char buffer[MAX_STRING_CHARS];
    ui.ArgToBuffer(n, buffer, sizeof buffer);
    return buffer;
}

const char *UI_CvarString(const char *name) {
    static char buffer[MAX_STRING_CHARS];
    ui.CvarStringToBuffer(name, buffer, sizeof buffer);
    return buffer;
}

void UI_Errorf(int level, const char *fmt, ...) {
    char text[MAX_STRING_CHARS];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign inside it is not read as a format
    // again.
    ui.RaiseError(level, "%s", text);
    // The error service unwinds; should it ever come back, nothing of the caller may run on.
    __builtin_trap();
}

void UI_Printf(const char *fmt, ...) {
    char text[MAX_STRING_CHARS];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    ui.PrintMessage("%s", text);
}

void UI_ShowCursor() { uis.cursorVisible = 1; }
void UI_HideCursor() { uis.cursorVisible = 0; }
