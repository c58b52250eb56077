// The flexible display: scales, placements, view modes and the menu cursor.
#include "host/client/sp_flex.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"

#include <cmath>
#include <cstring>

// Converts between the 640x480 virtual screen and window pixels. CL_StartRenderer lets the
// renderer fill in the video size, CL_ComputeScreenScales turns that size into scales and side
// bands, and the place and unplace functions apply them as placementFlags says. That flag word is
// shared by all callers and stays as last set, and the menu helpers overwrite it on each call. The
// cursor mapping uses the inverse direction to turn mouse positions into whole menu steps. Until
// the scales are first computed they are zero, which the inverse has to allow for.
screenScales_t screenScales = { 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
int placementFlags = PLACE_CENTERED;
menuCursor_t menuCursor;
int cursorResyncPending;
glConfig cls_glconfig;
clientShaders_t cls_shaders;
int con_inputWidth;

namespace {

enum { VIRTUAL_WIDTH = 640, VIRTUAL_HEIGHT = 480 };

// Registers the variable on first use, so whichever function here runs first gets a valid pointer
// and the same default of 1.
cvar_t *FlexibleDisplayCvar() { return Cvar_Get("cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH); }

// A stretched axis ignores the alternate-scale bit; that bit matters for the other alignments
// only.
float HorizontalScale(int flags) {
    if ((flags & PLACE_H_MASK) == PLACE_H_STRETCH)
        return screenScales.stretchX;
    return (flags & PLACE_H_ALTSCALE) ? screenScales.altScale : screenScales.uniformScale;
}

float VerticalScale(int flags) {
    if ((flags & PLACE_V_MASK) == PLACE_V_STRETCH)
        return screenScales.stretchY;
    return (flags & PLACE_V_ALTSCALE) ? screenScales.altScale : screenScales.uniformScale;
}

// Right alignment skips both bands. In a 1920x1080 window the scale is 2.25 and biasX 240, so
// virtual x 640 lands on 640 * 2.25 + 480 = 1920, the window's edge.
float HorizontalOffset(int flags) {
    switch (flags & PLACE_H_MASK) {
    case PLACE_H_CENTER: return screenScales.biasX;
    case PLACE_H_RIGHT: return 2.0f * screenScales.biasX;
    default: return 0.0f;   // left, stretch, and the unset 0 that behaves as left
    }
}

float VerticalOffset(int flags) {
    switch (flags & PLACE_V_MASK) {
    case PLACE_V_CENTER: return screenScales.biasY;
    case PLACE_V_BOTTOM: return 2.0f * screenScales.biasY;
    default: return 0.0f;
    }
}

// The offset applies to positions and not to sizes.
void Place(float *pos, float *size, float scale, float offset) {
    if (size)
        *size *= scale;
    if (pos)
        *pos = *pos * scale + offset;
}

void Unplace(float *pos, float *size, float scale, float offset) {
    // Before the first window (or with an unset console scale) the forward map collapses every
    // point onto one; the inverse then gives 0 instead of dividing by zero.
    if (scale == 0.0f) {
        if (size)
            *size = 0.0f;
        if (pos)
            *pos = 0.0f;
        return;
    }
    if (size)
        *size /= scale;
    // The offset comes off before the division, the reverse of the order in Place.
    if (pos)
        *pos = (*pos - offset) / scale;
}

// Indexed by the mode, 1 to 6. Entry 0 is null, so callers must check the range first.
const char *const viewModeMessages[] = {
    nullptr,
    "View-mode set to original 4:3 view/HUD\n",
    "View-mode set to expanded view and 4:3 HUD\n",
    "View-mode set to expanded view/HUD\n",
    "View-mode set to expanded view and stretched HUD\n",
    "View-mode set to original stretched view/HUD\n",
    "View-mode set to original widescreen view/HUD\n",
};

} // namespace

// Registration comes first because it fills cls_glconfig, from which the console width and the
// scales are worked out. An entry the renderer does not provide leaves its shader handle at 0.
void CL_StartRenderer() {
    if (re.RE_StartRegistration)
        re.RE_StartRegistration(&cls_glconfig);
    cls_shaders.charSet = re.RE_RegisterShaderUnmipped ? re.RE_RegisterShaderUnmipped("gfx/2d/charsgrid_med") : 0;
    cls_shaders.white = re.RE_RegisterShaderMipped ? re.RE_RegisterShaderMipped("white") : 0;
    cls_shaders.console = re.RE_RegisterShaderMipped ? re.RE_RegisterShaderMipped("console") : 0;
    // Eight pixels a character, less two: a width of 640 gives 78.
    con_inputWidth = cls_glconfig.vidWidth / 8 - 2;
    FlexibleDisplayCvar();
    CL_ComputeScreenScales(cls_glconfig.vidWidth, cls_glconfig.vidHeight);
}

// Leaves altScale alone; SCR_SetAltScale sets that. The two factors are 1/640 and 1/480.
void CL_ComputeScreenScales(int w, int h) {
    screenScales.width = w;
    screenScales.height = h;
    screenScales.stretchX = float(w * 0.0015625);
    screenScales.stretchY = float(h * 0.0020833333333333333);
    // The bands are worked out in single precision, as every caller compares against them.
    if (w * 480 > h * 640) {
        // Wider than 4:3, so the height limits the scale and the bands lie left and right. At
        // 1920x1080, 921600 > 691200 gives scale 2.25 and bands of 240 pixels.
        screenScales.uniformScale = screenScales.stretchY;
        screenScales.biasX = (float(w) - float(h) * 1.3333334f) * 0.5f;
        screenScales.biasY = 0.0f;
    } else {
        // 4:3 or narrower, so the width limits the scale. 1280x1024 gives scale 2 and bands of 32
        // pixels above and below; an exact 4:3 window gets no bands.
        screenScales.uniformScale = screenScales.stretchX;
        screenScales.biasX = 0.0f;
        screenScales.biasY = (float(h) - float(w) * 0.75f) * 0.5f;
    }
}

void SCR_SetPlacement(int flags) { placementFlags = flags; }
void SCR_SetAltScale(float scale) { screenScales.altScale = scale; }

void SCR_PlaceRect(float *x, float *y, float *w, float *h) {
    const int f = placementFlags;
    Place(x, w, HorizontalScale(f), HorizontalOffset(f));
    Place(y, h, VerticalScale(f), VerticalOffset(f));
}

void SCR_UnplaceRect(float *x, float *y, float *w, float *h) {
    const int f = placementFlags;
    Unplace(x, w, HorizontalScale(f), HorizontalOffset(f));
    Unplace(y, h, VerticalScale(f), VerticalOffset(f));
}

// cg_forceAspect overrides every mode. Modes up to 2 are centred and 4 upwards stretched, so only
// mode 3 reaches the last test, where it is enough that ui_new exists, whatever its value.
int CL_UIPlacement() {
    if (Cvar_IntValue("cg_forceAspect") != 0)
        return PLACE_CENTERED;
    const int mode = FlexibleDisplayCvar()->integer;
    if (mode <= 2)
        return PLACE_CENTERED;
    if (mode >= 4)
        return PLACE_STRETCHED;
    return (SP_ClientConnectionState() == CA_ACTIVE && Cvar_Find("ui_new")) ? PLACE_TOP_CENTER : PLACE_CENTERED;
}

// Leaves the menu placement in force afterwards; drawing that needs another must set it again.
void CL_PlaceUIRect(float *x, float *y, float *w, float *h) {
    SCR_SetPlacement(CL_UIPlacement());
    SCR_PlaceRect(x, y, w, h);
}

void CL_UnplaceUIRect(float *x, float *y, float *w, float *h) {
    SCR_SetPlacement(CL_UIPlacement());
    SCR_UnplaceRect(x, y, w, h);
}

void CL_PrintViewMode() {
    const int mode = FlexibleDisplayCvar()->integer;
    if (mode >= 1 && mode <= 6)
        Com_PrintMessage("%s", viewModeMessages[mode]);
}

// Grows the view to 100 first and then steps through the modes: at mode 2 and size 90, one call
// gives size 100 and the next mode 3. In mode 0 only the size changes, and at mode 6 with a full
// view nothing does.
void CL_FlexUp_f() {
    const int mode = FlexibleDisplayCvar()->integer;
    const int viewSize = Cvar_IntValue("cg_viewsize");
    if (mode == 0 || viewSize < 100) {
        Cvar_Assign("cg_viewsize", va("%i", viewSize + 10));
    } else if (mode < 6) {
        Cvar_Assign("cl_flexibleDisplay", va("%i", mode + 1));
        CL_PrintViewMode();
    }
}

// Works in the opposite order: the mode falls to 1 first, and after that the view shrinks by 10 a
// call.
void CL_FlexDown_f() {
    const int mode = FlexibleDisplayCvar()->integer;
    if (mode != 0 && mode > 1) {
        Cvar_Assign("cl_flexibleDisplay", va("%i", mode - 1));
        CL_PrintViewMode();
    } else {
        Cvar_Assign("cg_viewsize", va("%i", Cvar_IntValue("cg_viewsize") - 10));
    }
}

// The raw position is stored before any clamping, since IN_ReleaseMouse puts the system cursor
// back there and IN_SyncMenuCursor maps it again.
void IN_MapMenuCursor(int windowX, int windowY, int *dx, int *dy) {
    menuCursor.windowX = windowX;
    menuCursor.windowY = windowY;
    float x = float(windowX), y = float(windowY);
    CL_UnplaceUIRect(&x, &y, nullptr, nullptr);

    bool outside = false;
    if (x < 0.0f) {
        x = 0.0f;
        outside = true;
    } else if (x >= float(VIRTUAL_WIDTH)) {
        x = float(VIRTUAL_WIDTH - 1);
        outside = true;
    }
    if (y < 0.0f) {
        y = 0.0f;
        outside = true;
    } else if (y >= float(VIRTUAL_HEIGHT)) {
        y = float(VIRTUAL_HEIGHT - 1);
        outside = true;
    }
    menuCursor.outside = outside ? 1 : 0;

    // Only whole units go to the menu; the fraction stays in the tracked position, so slow
    // motion still moves the cursor.
    const int mx = int(std::floor(x - menuCursor.x));
    const int my = int(std::floor(y - menuCursor.y));
    // The tracked position moves by the whole steps sent, not to x itself. From 10, a mouse at
    // 10.4 sends 0 and keeps 10, and at 11.1 it sends 1. Floor rounds downwards for leftward moves
    // too: 9.6 sends -1.
    menuCursor.x += float(mx);
    menuCursor.y += float(my);
    if (dx)
        *dx = mx;
    if (dy)
        *dy = my;
}
