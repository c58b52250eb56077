// The flexible display for the stock client-game and menu modules.
#include "host/client/cl_stockflex.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_engineclient.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Adapts drawing made for a 640x480 screen to the real window, according to cl_flexibleDisplay;
// mode 0 passes everything through unchanged. Client-game rectangles go through
// CL_ClassifyHudRect, which groups each with its neighbours, picks a placement and maps it to
// pixels; menu rectangles go straight to CL_PlaceUIRect. The grouping depends on draw order and
// lives in hudLayoutState, so CL_ResetHudLayout must run before each client-game draw. World
// scenes also get their view angles refitted, and mark the point after which pictures count as
// HUD.
hudLayoutState_t hudLayoutState;

namespace {

constexpr float VIRTUAL_W = 640.0f, VIRTUAL_H = 480.0f;
constexpr double DEG_HALF_TO_RAD = 3.14159265358979323846 / 360.0;   // degrees of a full angle to radians of its half
// The dmflags bit that makes CL_StockCgameRenderScene leave both view angles as the module gave
// them.
constexpr int DMFLAGS_FIXED_FOV = 0x10;

int Mode() { return Cvar_IntValue("cl_flexibleDisplay"); }
bool ClientActive() { return SP_ClientConnectionState() == CA_ACTIVE; }

bool FsGameIs(const char *name) {
    char value[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer("fs_game", value, sizeof value);
    return !Q_stricmp(value, name);
}

// Cuts a picture at the virtual screen's edges, its texture in proportion; false when nothing is left.
bool ClipToVirtualScreen(float *x, float *y, float *w, float *h, float *s1, float *t1, float *s2, float *t2) {
    // Here keep is the texture coordinate of the edge that stays and moved that of the edge being
    // cut. For x 600, w 80 and s from 0 to 1, the width becomes 40 and s2 becomes 0.5.
    auto cut = [](float *size, float newSize, float *keep, float *moved) {
        // A zero size leaves nothing to scale the texture by (and is not drawn).
        if (*size != 0.0f)
            *moved = *keep + (*moved - *keep) * (newSize / *size);
        *size = newSize;
    };
    if (*x + *w > VIRTUAL_W)
        cut(w, std::max(0.0f, VIRTUAL_W - *x), s1, s2);
    if (*y + *h > VIRTUAL_H)
        cut(h, std::max(0.0f, VIRTUAL_H - *y), t1, t2);
    // The left cut works on the width already cut at the right, with the coordinates swapped so
    // that s1 moves. For x -20, w 80 and s from 0 to 1, w becomes 60 and s1 0.25.
    if (*x < 0.0f) {
        cut(w, std::max(0.0f, *x + *w), s2, s1);
        *x = 0.0f;
    }
    if (*y < 0.0f) {
        cut(h, std::max(0.0f, *y + *h), t2, t1);
        *y = 0.0f;
    }
    // A picture wholly outside has been cut to size 0 by the clamps above, and the callers then
    // drop it.
    return *w != 0.0f && *h != 0.0f;
}

int RoundSize(float v) { return int(v + 0.5f); }

void QueuePic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, s1, t1, s2, t2, shader);
}

void RenderScene(const sceneView_t *view) {
    if (re.R_RenderScene)
        re.R_RenderScene(view);
}

// The placement rules of view mode 3 once the world scene is drawn.
int ModeThreePlacement(float x, float y, float w, float h) {
    hudLayoutState_t &s = hudLayoutState;
    const float gx = s.groupX, gy = s.groupY, gw = s.groupW, gh = s.groupH;
    // The group's extent ends at the current rectangle, so this is that rectangle's own lower
    // edge.
    const float bottom = gy + gh;

    // These two flags latch until the next CL_ResetHudLayout, so one matching rectangle also
    // steers the ones drawn after it.
    if ((y >= 60 && y <= 69 && gx >= 8 && gx < 320) ||
        (y >= 87 && y <= 144 && gx >= 8 && gx < 320 && !FsGameIs("osp")) || (y < 294 && gx >= 8 && w > 320 && h > 16))
        s.centredTextSeen = 1;
    if (x < 320 && (y >= 432 || (y >= 420 && x >= 256)))
        s.lowLeftElement = 1;

    const int conXOffset = Cvar_IntValue("cl_conXOffset");
    // Captured by reference, so a centredStatusBar set further down already counts for the
    // rectangle that set it.
    const auto bottomLeft = [&]() { return s.centredStatusBar ? PLACE_BOTTOM_CENTER : PLACE_BOTTOM_LEFT; };
    const auto lowCentred = [&]() { return bottom >= 358 ? PLACE_BOTTOM_CENTER : PLACE_CENTERED; };
    int place;
    bool topRight = false;
    // The rules run from special to general and the first match wins. This one takes a group that
    // spans the screen centre (320, 240), and only for a rectangle at the group's origin: 24x24 at
    // (308, 228) qualifies.
    if (gx <= 320 && 320 <= gx + gw && gy <= 240 && 240 <= gy + gh && x == gx && y == gy) {
        place = PLACE_CENTERED;
    } else if (conXOffset != 0 && gx + gw <= float(conXOffset) && gy + gh <= float(conXOffset)) {
        place = PLACE_TOP_LEFT;
    } else if (y >= 224 && y < 304 && (gy > 253 || gx > 128) && FsGameIs("defrag")) {
        place = PLACE_CENTERED;
    } else if (s.centredTextSeen) {
        place = lowCentred();
    } else if ((bottom <= 64 && (gx >= 328 || (s.topRightChain && x + w == s.lastX && y == s.lastY))) ||
               (gy <= 16 && (gx >= 512 || (gx > 0 && bottom <= 20))) ||
               (s.topRightChain && gx >= 320 && bottom <= 240)) {
        // lastX and lastY still describe the previous rectangle here. That lets digits drawn from
        // right to left, each ending where the last began, follow their neighbour to the corner.
        place = PLACE_TOP_RIGHT;
        topRight = true;
    } else if (gx <= 64 && (gx <= 8 || gy > 128) && bottom <= 432) {
        // A first left-hand group at y 367 moves the status bar to the centre for the rest of the
        // draw. A 48x48 rectangle at (0, 367), with no earlier rule matching, ends up at the
        // bottom centre.
        if (!s.bottomLeftPlaced && gy == 367)
            s.centredStatusBar = 1;
        place = bottomLeft();
        s.bottomLeftPlaced = 1;
    } else if (s.bottomLeftPlaced && gx <= 128 && gy >= 240 && bottom <= 432) {
        place = bottomLeft();
    } else if (gx < 328) {
        place = lowCentred();
    } else if (s.lowLeftElement && bottom > 432 && !(s.cornerIconSeen && gx >= 512 && gy >= 432)) {
        // Once something low on the left half was drawn, the right half of that row joins it in
        // the centre, so a bar across the bottom is not torn apart. The corner icon's area is
        // exempt.
        place = lowCentred();
    } else {
        place = s.centredStatusBar ? PLACE_BOTTOM_CENTER : PLACE_BOTTOM_RIGHT;
    }
    // Any other placement breaks the chain, so only an unbroken run of rectangles can extend it.
    s.topRightChain = topRight ? 1 : 0;
    return place;
}

} // namespace

void CL_ResetHudLayout() {
    hudLayoutState = hudLayoutState_t{};
    // Far enough out that the first rectangle touches neither a predecessor nor a group, and so
    // starts its own group.
    hudLayoutState.lastX = hudLayoutState.lastY = -9000.0f;
    hudLayoutState.groupX = hudLayoutState.groupY = -9000.0f;
}

void CL_ClassifyHudRect(float *x, float *y, float *w, float *h) {
    hudLayoutState_t &s = hudLayoutState;
    const float X = *x, Y = *y, W = *w, H = *h;

    // The corner icon starts its own group wherever the previous rectangle was.
    if (X == 592 && Y == 432 && W == 48 && H == 48) {
        s.cornerIconSeen = 1;
        s.groupX = 592;
        s.groupY = 432;
    } else if (Y == s.lastY && X >= s.lastX) {
        // the same line as the previous rectangle: the same group
    } else if (Y + H > s.lastY && Y < s.lastY + s.lastH && X >= s.lastX - 2 && X <= s.lastX + s.lastW + 32) {
        // beside the previous rectangle
    } else if (Y + H >= s.groupY && Y < s.groupY + s.groupH && X + W >= s.groupX && X < s.groupX + s.groupW) {
        // inside the group's extent
    } else {
        s.groupX = X;
        s.groupY = Y;
    }
    // Measured to the current rectangle's far corner, not the largest one so far: the extent can
    // shrink when a smaller rectangle follows inside the group.
    s.groupW = X + W - s.groupX;
    s.groupH = Y + H - s.groupY;

    const int mode = Mode();
    int place;
    // Before the world scene, modes 2 and 3 stretch, which lets backgrounds fill the window;
    // afterwards mode 2 centres and mode 3 applies its HUD rules.
    if (!ClientActive())
        place = mode >= 4 ? PLACE_STRETCHED : PLACE_CENTERED;
    else if ((!s.sceneDrawn && (mode == 2 || mode == 3)) || mode > 3)
        place = PLACE_STRETCHED;
    else if (mode != 3)
        place = PLACE_CENTERED;
    else
        place = ModeThreePlacement(X, Y, W, H);

    // Stored in virtual units before SCR_PlaceRect overwrites the arguments with pixels, since the
    // next rectangle is compared in virtual units.
    s.lastX = X;
    s.lastY = Y;
    s.lastW = W;
    s.lastH = H;
    SCR_SetPlacement(place);
    SCR_PlaceRect(x, y, w, h);
}

void CL_StockGetVideoDescription(glConfig *out) {
    *out = cls_glconfig;
    if (Mode() != 0) {
        // The module lays out its drawing by this size, so its coordinates arrive as virtual
        // units. The other fields keep their real values.
        out->vidWidth = int(VIRTUAL_W);
        out->vidHeight = int(VIRTUAL_H);
    }
}

void CL_StockCgameRenderScene(const sceneView_t *in) {
    const int mode = Mode();
    if (mode == 0) {
        RenderScene(in);
        return;
    }
    // Changes go into a copy; the module's own view stays as it was.
    sceneView_t view = *in;
    if (mode > 1 && view.x == 0 && view.y == 0 && view.width == 640 && view.height == 480) {
        view.width = screenScales.width;
        view.height = screenScales.height;
    } else {
        float x = float(view.x), y = float(view.y), w = float(view.width), h = float(view.height);
        CL_ClassifyHudRect(&x, &y, &w, &h);
        view.x = int(x);
        view.y = int(y);
        view.width = RoundSize(w);
        view.height = RoundSize(h);
    }
    // Scenes without the world, such as models in the HUD, keep their angles and do not end the
    // background phase.
    if (!(view.renderFlags & SCENE_VIEW_NO_WORLD)) {
        const double t = std::tan(double(view.fovX) * DEG_HALF_TO_RAD);
        // The vertical angle that fovX would have on a 4:3 view; d is how far the module strayed
        // from it. The refit takes d out and puts it back, so such an offset is not scaled.
        const double fovY43 = std::atan2(480.0, 640.0 / t) / DEG_HALF_TO_RAD;
        const double d = fovY43 - double(view.fovY);
        // A degenerate rectangle keeps its angles: there is no shape to widen them to.
        const bool shaped = view.width > 0 && view.height > 0 && t != 0.0;
        if (shaped && mode != 5 && !(Cvar_IntValue("dmflags") & DMFLAGS_FIXED_FOV)) {
            // Mode 6 keeps fovX and refits fovY; modes 1 to 4 keep fovY and widen fovX. With d 0
            // and fovX 90 at 1920x1080, mode 6 gives fovY about 58.7, the others fovX about 106.3.
            // A 4:3 rectangle leaves fovX unchanged.
            if (mode == 6)
                view.fovY = float(std::atan2(double(view.height), double(view.width) / t) / DEG_HALF_TO_RAD - d);
            else if (mode >= 1 && mode <= 4)
                view.fovX = float(std::atan(double(view.width) / double(view.height) * 0.75 *
                                            std::tan((double(view.fovX) - d) * DEG_HALF_TO_RAD)) /
                                      DEG_HALF_TO_RAD +
                                  d);
        }
        // Set after this view was classified, so the scene's own rectangle still counts as drawn
        // before the scene.
        hudLayoutState.sceneDrawn = 1;
    }
    RenderScene(&view);
}

void CL_StockCgameStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    const int mode = Mode();
    if (mode == 0) {
        QueuePic(x, y, w, h, s1, t1, s2, t2, shader);
        return;
    }
    if (mode >= 1 && mode <= 3 && !ClipToVirtualScreen(&x, &y, &w, &h, &s1, &t1, &s2, &t2))
        return;
    // A picture drawn before the world scene is stretched over the window by the classifier: its
    // texture is widened so it keeps its 4:3 scale and reaches the window's sides.
    const float su = screenScales.uniformScale * w, tu = screenScales.uniformScale * h;
    if (ClientActive() && !hudLayoutState.sceneDrawn && (mode == 2 || mode == 3) && su != 0.0f && tu != 0.0f) {
        // Texture units per pixel at the uniform scale, taken before s1 and t1 are overwritten.
        // With uniformScale 2.25, stretchX 3 and biasX 240, a picture 640 wide with s from 0 to 1
        // gets s from about -0.167 to 1.167.
        const float ds = (s2 - s1) / su, dt = (t2 - t1) / tu;
        s1 = (x * screenScales.stretchX - screenScales.biasX) * ds;
        s2 = ((x + w) * screenScales.stretchX - screenScales.biasX) * ds;
        t1 = (y * screenScales.stretchY - screenScales.biasY) * dt;
        t2 = ((y + h) * screenScales.stretchY - screenScales.biasY) * dt;
    }
    CL_ClassifyHudRect(&x, &y, &w, &h);
    QueuePic(x, y, w, h, s1, t1, s2, t2, shader);
}

void CL_StockUIRenderScene(const sceneView_t *in) {
    if (Mode() == 0) {
        RenderScene(in);
        return;
    }
    sceneView_t view = *in;
    float x = float(view.x), y = float(view.y), w = float(view.width), h = float(view.height);
    // The HUD classifier is bypassed, so menu drawing never disturbs hudLayoutState; the view
    // angles are not refitted either.
    CL_PlaceUIRect(&x, &y, &w, &h);
    view.x = int(x);
    view.y = int(y);
    view.width = RoundSize(w);
    view.height = RoundSize(h);
    RenderScene(&view);
}

void CL_StockUIStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    const int mode = Mode();
    if (mode == 0) {
        QueuePic(x, y, w, h, s1, t1, s2, t2, shader);
        return;
    }
    if ((mode == 1 || mode == 2) && !ClipToVirtualScreen(&x, &y, &w, &h, &s1, &t1, &s2, &t2))
        return;
    CL_PlaceUIRect(&x, &y, &w, &h);
    QueuePic(x, y, w, h, s1, t1, s2, t2, shader);
}

intptr_t CL_StockCgameSyscall(const intptr_t *args) {
    // Only coordinates are read through this; the shader in word 9 is a plain integer.
    auto F = [args](int i) { return CL_StockWordFloat(args[i]); };
    switch (args[0]) {
    case STOCK_CG_RENDER_SCENE:
        CL_StockCgameRenderScene(reinterpret_cast<const sceneView_t *>(args[1]));
        return 0;
    case STOCK_CG_STRETCH_PIC:
        CL_StockCgameStretchPic(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), int(args[9]));
        return 0;
    case STOCK_CG_VIDEO_DESCRIPTION:
        CL_StockGetVideoDescription(reinterpret_cast<glConfig *>(args[1]));
        return 0;
    default:
        Com_RaiseError(ERR_DROP, "Bad cgame system trap: %ld", long(args[0]));
    }
}

float CL_StockWordFloat(intptr_t word) {
    // Dropping the upper half makes sign-extended and zero-extended words equal. The bits are
    // copied, not converted: 0x3F800000 yields 1.0.
    const uint32_t bits = uint32_t(uintptr_t(word));
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}
