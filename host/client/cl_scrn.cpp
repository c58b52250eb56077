// The screen update and its fields.
#include "host/client/cl_scrn.h"
#include "host/client/cl_stockflex.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/cl_cin.h"
#include "host/client/cl_console.h"
#include "host/client/cl_main.h"
#include "host/sp/sp_commands.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/client/sp_input.h"
#include "host/client/sp_render.h"
#include "host/client/cl_stockui.h"
#include "host/client/sp_uihost_hooks.h"

namespace {

// Draws each frame of the client's screen from the connection state, the menus and the host's
// game. SCR_UpdateScreen does nothing until SCR_Init has run; then it draws one field, or two for
// stereo, and finishes the frame once. A field shows either the loading picture alone or, from
// back to front, the bands, the picture for cls.state, the menus and the console. The 2-D helpers
// map their coordinates through the placement in force, so whatever set it last decides where
// later rectangles land.
int screenInitialised;
// Depth of SCR_UpdateScreen calls: one nested call is let through, a third level is a fatal error.
int updateNesting;

const float black[4] = { 0, 0, 0, 1 };

// An unset hook counts as no library. The menu helpers below test this first, so the stock module
// is reached only while the library is not active.
bool UILibraryLoaded() { return clShellNeighbours().uiActive && clShellNeighbours().uiActive(); }
bool StockUIExists() { return clShellNeighbours().stockUIExists && clShellNeighbours().stockUIExists(); }

bool MenuCoversScreen() {
    if (UILibraryLoaded())
        return clMenuLink().fullscreenState && clMenuLink().fullscreenState();
    return StockUIExists() && CL_StockUIIsFullscreen();
}

void DrawMenuFrame() {
    if (UILibraryLoaded()) {
        if (clMenuLink().drawFrame)
            clMenuLink().drawFrame(cls.realtime);
    } else if (StockUIExists()) {
        CL_StockUIRefresh(cls.realtime);
    }
}

// loading: the stock module's connection screen in its loading form.
void DrawConnectionScreen(bool loading) {
    if (UILibraryLoaded()) {
        if (clMenuLink().drawConnecting)
            clMenuLink().drawConnecting("", "");
    } else if (StockUIExists()) {
        CL_StockUIDrawConnectScreen(loading ? 1 : 0);
    }
}

// Pixels, not virtual units: the bands lie outside every placement.
void FillPixels(float x, float y, float w, float h) {
    // The texture coordinates are all 0, so the fill samples one point of the white shader and its
    // colour comes from the last RE_QueueColor.
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, 0, 0, 0, 0, cls_shaders.white);
}

void DrawByConnectionState(int stereoFrame) {
    switch (cls.state) {
    case CA_DISCONNECTED:
        // Nothing is drawn here. A menu that takes the key focus through this call is drawn later
        // in the same field by DrawMenusOrMarkResync.
        CL_SetActiveMainMenu();
        break;
    case CA_CONNECTING:
    case CA_CHALLENGING:
    case CA_CONNECTED:
        // The menu goes down first so that the connection screen lies over it.
        DrawMenuFrame();
        DrawConnectionScreen(false);
        break;
    case CA_LOADING:
    case CA_PRIMED:
        CL_DrawGameFrame(stereoFrame);
        DrawMenuFrame();
        DrawConnectionScreen(true);
        break;
    case CA_ACTIVE: {
        CL_DrawGameFrame(stereoFrame);
        if (SCR_InGameMovieShowing())
            SCR_DrawMovieFrame();
        // Set after the game frame, because drawing the game can change the placement. It holds
        // for the menus and console that follow; with mode 0 they get whatever the game frame
        // left.
        const int mode = Cvar_IntValue("cl_flexibleDisplay");
        if (mode != 0)
            SCR_SetPlacement(mode <= 2 ? PLACE_CENTERED : mode == 3 ? PLACE_TOP_CENTER : PLACE_STRETCHED);
        break;
    }
    case CA_CINEMATIC:
        SCR_DrawMovieFrame();
        break;
    default:
        Com_RaiseError(ERR_FATAL, "SCR_DrawScreenField: bad clc.state");
    }
}

void DrawMenusOrMarkResync() {
    // Taken before the condition, not inside it: short-circuiting would otherwise skip the call
    // whenever the menu has no focus.
    const bool suppressed = SP_TakeMenuSuppression() != 0;
    if ((Key_GetInputFocus() & KEYCATCH_UI) && CL_MenuExists() && !suppressed) {
        // The flag is set by every field that draws no menu here, so the cursor is synced once
        // when the menu appears and not again while it stays up.
        if (cursorResyncPending) {
            IN_SyncMenuCursor();
            cursorResyncPending = 0;
        }
        DrawMenuFrame();
    } else {
        cursorResyncPending = 1;
    }
}

} // namespace

void SCR_RegisterCvars() {
    Cvar_Get("debuggraph", "0", CVAR_CHEAT);
    Cvar_Get("timegraph", "0", CVAR_CHEAT);
    Cvar_Get("cl_debugMove", "0", 0);
    Cvar_Get("r_anaglyphMode", "0", CVAR_ARCHIVE);
}

void SCR_Init() {
    SCR_RegisterCvars();
    screenInitialised = 1;
}

void SCR_Shutdown() { screenInitialised = 0; }

void SCR_FillRect(float x, float y, float w, float h, const float *color) {
    if (re.RE_QueueColor)
        re.RE_QueueColor(color);
    // The arguments are copies, so mapping them from virtual units to pixels in place leaves the
    // caller's values alone.
    SCR_PlaceRect(&x, &y, &w, &h);
    FillPixels(x, y, w, h);
    if (re.RE_QueueColor)
        re.RE_QueueColor(nullptr);
}

void SCR_DrawPic(float x, float y, float w, float h, int shader) {
    SCR_PlaceRect(&x, &y, &w, &h);
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, 0, 0, 1, 1, shader);
}

void SCR_DrawSmallChar(float x, float y, int ch) {
    // The mask keeps a negative char inside the sheet: -1 becomes 255, the last cell. For 'A' (65)
    // the column is 1 and the row 4, giving texture coordinates 0.0625 and 0.25.
    ch &= 255;
    if (ch == ' ' || y < -16.0f)
        return;
    // The sheet is 16 x 16 cells; a glyph fills the top half of its cell.
    const float col = float(ch & 15) * 0.0625f, row = float(ch >> 4) * 0.0625f;
    float w = 8, h = 16;
    SCR_PlaceRect(&x, &y, &w, &h);
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, col, row, col + 0.0625f, row + 0.0625f, cls_shaders.charSet);
}

void SCR_DrawBands() {
    const float width = float(screenScales.width), height = float(screenScales.height);
    if (screenScales.biasX == 0.0f && screenScales.biasY == 0.0f)
        return;
    if (re.RE_QueueColor)
        re.RE_QueueColor(black);
    // Rounded once and used for both sides, so the bands are equally wide. With width 1920 and
    // biasX 240 they cover 0 to 240 and 1680 to 1920.
    const int bx = int(screenScales.biasX + 0.5f);
    if (screenScales.biasX != 0.0f) {
        FillPixels(0, 0, float(bx), height);
        FillPixels(width - float(bx), 0, float(bx), height);
    }
    if (screenScales.biasY != 0.0f) {
        const int by = int(screenScales.biasY + 0.5f);
        // These bands span only the columns between the side bands, so no pixel is filled twice
        // when both biases are set.
        FillPixels(float(bx), 0, width - 2.0f * float(bx), float(by));
        FillPixels(float(bx), height - float(by), width - 2.0f * float(bx), float(by));
    }
    if (re.RE_QueueColor)
        re.RE_QueueColor(nullptr);
}

void CL_DrawGameFrame(int stereoFrame) {
    CL_ResetHudLayout();   // the stock client game's rectangles group anew each frame
    if (SP_IsActive())
        SP_DrawFrame(cls.realtime, stereoFrame);
    // Without the host's level there is no client-game module to draw: this program has none.
}

void SCR_DrawScreenField(int stereoFrame) {
    if (re.RE_BeginFrame)                                                  // 1
        re.RE_BeginFrame(stereoFrame);
    SP_Watchdog();

    // Loading replaces the whole field: no bands, menus or console are drawn, and the menu
    // suppression and cursor flag stay untouched.
    if (SP_IsLoading()) {                                                  // 2
        if (SP_IsRedrawingLoading())
            SP_DrawLoadingFrame();
        else
            SP_DrawLoadingScreen();
        return;
    }

    const bool covered = MenuCoversScreen();                               // 3
    const int mode = Cvar_IntValue("cl_flexibleDisplay");                  // 4
    // In play the game's frame goes over the whole screen next (its view, with tiles around a
    // smaller one, or the level's loading picture) and the frame starts black: bands drawn
    // under it would never be seen.
    if (covered || cls.state < CA_LOADING || (mode != 0 && cls.state != CA_ACTIVE))
        SCR_DrawBands();

    // The previous field may have ended in another placement, so each one starts from a known
    // mapping.
    SCR_SetPlacement(PLACE_STRETCHED);                                     // 5
    // Under a fullscreen menu the state's picture is skipped altogether, so the game frame is not
    // run and the HUD grouping is not reset.
    if (CL_MenuExists() && !covered)
        DrawByConnectionState(stereoFrame);                                // 6

    DrawMenusOrMarkResync();                                               // 7
    SCR_DrawConsoleLayer();                                                // 8
}

void SCR_UpdateScreen() {
    if (!screenInitialised)                                                // 1
        return;
    // The check comes before the guard object exists, so this call's own error leaves the count to
    // the outer calls' guards.
    if (++updateNesting > 2)
        Com_RaiseError(ERR_FATAL, "SCR_UpdateScreen: recursively called");
    // A drop error thrown out of a field must not count as nesting in the frames after it.
    struct nestingReset_t {
        ~nestingReset_t() { updateNesting = 0; }
    } nestingReset;

    // Before a menu exists there is nothing to show, unless the host is loading or the dedicated
    // cvar is set.
    if (StockUIExists() || UILibraryLoaded() || Cvar_IntValue("dedicated") || SP_IsLoading()) {   // 2
        // Stereo draws the complete field twice, as 1 and 2, and both go into the single
        // RE_FinishFrame below.
        if (Cvar_IntValue("r_anaglyphMode") || cls_glconfig.stereoEnabled) {
            SCR_DrawScreenField(1);
            SCR_DrawScreenField(2);
        } else {
            SCR_DrawScreenField(0);
        }
        if (re.RE_FinishFrame)
            re.RE_FinishFrame(nullptr, nullptr);
    }
}                                                                          // 3: nestingReset
