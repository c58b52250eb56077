// The virtual screen and its 2-D primitives, the colour table, shared art and the frames.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <cstdio>
#include <cstring>

// Indexed directly by menuColor_t, so the rows must keep the enum's order. A row too many fails to
// compile, but a missing one shifts the colours after it and leaves the last entry zero, which is
// transparent black. In several families the VLT and LT rows are equal.
const vec4_t menuColors[CT_MAX_COLORS] = {
    { 0, 0, 0, 0 },                  // CT_NONE
    { 0, 0, 0, 1 },                  // CT_BLACK
    { 1, 0, 0, 1 },                  // CT_RED
    { 0, 1, 0, 1 },                  // CT_GREEN
    { 0, 0, 1, 1 },                  // CT_BLUE
    { 1, 1, 0, 1 },                  // CT_YELLOW
    { 1, 0, 1, 1 },                  // CT_MAGENTA
    { 0, 1, 1, 1 },                  // CT_CYAN
    { 1, 1, 1, 1 },                  // CT_WHITE
    { 0.75f, 0.75f, 0.75f, 1 },      // CT_LTGREY
    { 0.5f, 0.5f, 0.5f, 1 },         // CT_MDGREY
    { 0.25f, 0.25f, 0.25f, 1 },      // CT_DKGREY
    { 0.15f, 0.15f, 0.15f, 1 },      // CT_DKGREY2
    { 0.81f, 0.53f, 0, 1 },          // CT_VLTORANGE
    { 0.81f, 0.53f, 0, 1 },          // CT_LTORANGE
    { 0.61f, 0.33f, 0, 1 },          // CT_DKORANGE
    { 0.402f, 0.265f, 0, 1 },        // CT_VDKORANGE
    { 0.503f, 0.375f, 0.996f, 1 },   // CT_VLTBLUE1
    { 0.367f, 0.261f, 0.722f, 1 },   // CT_LTBLUE1
    { 0.199f, 0, 0.398f, 1 },        // CT_DKBLUE1
    { 0.16f, 0.117f, 0.324f, 1 },    // CT_VDKBLUE1
    { 0.3f, 0.628f, 0.816f, 1 },     // CT_VLTBLUE2
    { 0.3f, 0.628f, 0.816f, 1 },     // CT_LTBLUE2
    { 0.191f, 0.289f, 0.457f, 1 },   // CT_DKBLUE2
    { 0.125f, 0.25f, 0.324f, 1 },    // CT_VDKBLUE2
    { 0.796f, 0.398f, 0.199f, 1 },   // CT_VLTBROWN1
    { 0.796f, 0.398f, 0.199f, 1 },   // CT_LTBROWN1
    { 0.558f, 0.207f, 0.027f, 1 },   // CT_DKBROWN1
    { 0.328f, 0.125f, 0.035f, 1 },   // CT_VDKBROWN1
    { 0.996f, 0.796f, 0.398f, 1 },   // CT_VLTGOLD1
    { 0.996f, 0.796f, 0.398f, 1 },   // CT_LTGOLD1
    { 0.605f, 0.441f, 0.113f, 1 },   // CT_DKGOLD1
    { 0.386f, 0.308f, 0.148f, 1 },   // CT_VDKGOLD1
    { 0.648f, 0.562f, 0.784f, 1 },   // CT_VLTPURPLE1
    { 0.648f, 0.562f, 0.784f, 1 },   // CT_LTPURPLE1
    { 0.437f, 0.335f, 0.597f, 1 },   // CT_DKPURPLE1
    { 0.308f, 0.269f, 0.375f, 1 },   // CT_VDKPURPLE1
    { 0.816f, 0.531f, 0.71f, 1 },    // CT_VLTPURPLE2
    { 0.816f, 0.531f, 0.71f, 1 },    // CT_LTPURPLE2
    { 0.566f, 0.269f, 0.457f, 1 },   // CT_DKPURPLE2
    { 0.343f, 0.226f, 0.316f, 1 },   // CT_VDKPURPLE2
    { 0.929f, 0.597f, 0.929f, 1 },   // CT_VLTPURPLE3
    { 0.57f, 0.371f, 0.57f, 1 },     // CT_LTPURPLE3
    { 0.355f, 0.199f, 0.355f, 1 },   // CT_DKPURPLE3
    { 0.285f, 0.136f, 0.23f, 1 },    // CT_VDKPURPLE3
    { 0.953f, 0.378f, 0.25f, 1 },    // CT_VLTRED1
    { 0.953f, 0.378f, 0.25f, 1 },    // CT_LTRED1
    { 0.593f, 0.121f, 0.109f, 1 },   // CT_DKRED1
    { 0.429f, 0.171f, 0.113f, 1 },   // CT_VDKRED1
    { 0.25f, 0, 0, 1 },              // CT_VDKRED
    { 0.7f, 0, 0, 1 },               // CT_DKRED
    { 0.717f, 0.902f, 1, 1 },        // CT_VLTBLUE3
    { 0.574f, 0.722f, 0.804f, 1 },   // CT_LTBLUE3
    { 0.287f, 0.361f, 0.402f, 1 },   // CT_DKBLUE3
    { 0.143f, 0.18f, 0.201f, 1 },    // CT_VDKBLUE3
    { 0.871f, 0.386f, 0.375f, 1 },   // CT_LTRED2
    { 0.435f, 0.193f, 0.187f, 1 },   // CT_DKRED2
};

// UI_DrawGraphicsList doesn't reset this at the start or end of a list, so a value set by one list
// still applies to the next one and to the next frame. An MG_ALPHA record with value 0 returns
// texts to their own alpha.
float uiGraphicsListAlpha;

namespace {

// The index is the digit itself: UI_CacheCommonArt loads the pictures in this order and
// UI_DrawNumberField picks one with text[i] - '0'.
const char *const digitPictures[10] = {
    "gfx/2d/numbers/s_zero.tga", "gfx/2d/numbers/s_one.tga",   "gfx/2d/numbers/s_two.tga",
    "gfx/2d/numbers/s_three.tga", "gfx/2d/numbers/s_four.tga", "gfx/2d/numbers/s_five.tga",
    "gfx/2d/numbers/s_six.tga",  "gfx/2d/numbers/s_seven.tga", "gfx/2d/numbers/s_eight.tga",
    "gfx/2d/numbers/s_nine.tga",
};

// The static frame tables hold the addresses of these handles, so a reload through
// UI_CacheFrameArt reaches the tables without rebuilding them.
int cornerLL7, cornerUL7, cornerLL18;

// Stretches the white shader over the rectangle and takes its tint from the current draw colour,
// which the caller must set first. Unlike UI_FillRect, it leaves that colour in place afterwards.
void UI_FillWhite(float x, float y, float w, float h) {
    UI_ScaleRect(&x, &y, &w, &h);
    ui.DrawPic(x, y, w, h, 0, 0, 0, 0, uis.whiteShader);
}

// A piece of a standard frame: a filled rectangle, or a 128 x 64 corner picture.
struct framePiece_t {
    int color;   // CT_NONE keeps the colour of the piece before
    int x, y, w, h;
    // Points to a handle instead of holding one, since the tables are static and the handles are
    // loaded at run time. Rows with a picture leave w and h at 0 because the size is fixed when
    // drawn.
    int *picture;   // null: a rectangle
};

// A run of pieces in one colour names it once and continues with CT_NONE. If the first piece is
// CT_NONE it takes whatever colour the caller left, and the last colour stays set on return.
void UI_DrawFramePieces(const framePiece_t *pieces, int count) {
    for (int i = 0; i < count; i++) {
        const framePiece_t &p = pieces[i];
        if (p.color != CT_NONE)
            ui.SetDrawColor(menuColors[p.color]);
        if (p.picture)
            UI_DrawHandlePic(float(p.x), float(p.y), 128, 64, *p.picture);
        else
            UI_FillWhite(float(p.x), float(p.y), float(p.w), float(p.h));
    }
}

void UI_DrawFrameTitle(menu_t *menu) {
    if (menu->titleId)
        UI_DrawText(menu->titleX, menu->titleY, UI_NormalText(menu->titleId), TS_BIGFONT | TS_RIGHT,
                    menuColors[CT_LTORANGE]);
}

// The text is right-aligned to 611, and the bar then fills the space to its left. With no footer
// id neither is drawn.
void UI_DrawFrameFooter(menu_t *menu) {
    if (!menu->footerId)
        return;
    const char *footer = UI_NormalText(menu->footerId);
    UI_DrawText(611, 440, footer, TS_SMALLFONT | TS_RIGHT, menuColors[CT_LTORANGE]);
    UI_DrawFooterBar(footer, CT_LTORANGE);
}

// Both frames call this on every draw, so the flag follows uis.inGame even if that changes while
// the menu is open.
void UI_SetFrameFullscreen(menu_t *menu) { menu->fullscreen = uis.inGame ? 0 : 1; }

} // namespace

// The other primitives read xscale, yscale and bias, so these must be current before anything is
// drawn. With cg_forceAspect set and a window wider than 4:3, the picture keeps its shape and is
// centred: 1920 x 1080 gives a scale of 2.25 both ways and a bias of (1920 - 1440) / 2 = 240.
// Otherwise x is stretched, here by 3, with no bias.
void UI_UpdateScreenScale() {
    float width = float(uis.glconfig.vidWidth), height = float(uis.glconfig.vidHeight);
    uis.yscale = height / 480.0f;
    if (ui.CvarFloatValue("cg_forceAspect") != 0 && height * 640 < width * 480) {
        uis.xscale = uis.yscale;
        uis.bias = (width - height * 4.0f / 3.0f) / 2;
    } else {
        uis.xscale = width / 640.0f;
        uis.bias = 0;
    }
}

// Converts in place from virtual units to pixels, so a rectangle must pass through once only. The
// bias moves x but not the width: with scale 2.25 and bias 240, x = 320 becomes 960, the middle of
// a 1920 window.
void UI_ScaleRect(float *x, float *y, float *w, float *h) {
    *x = *x * uis.xscale + uis.bias;
    *y *= uis.yscale;
    *w *= uis.xscale;
    *h *= uis.yscale;
}

void UI_SetColor(const float *rgba) { ui.SetDrawColor(rgba); }

// A negative width or height mirrors the picture by swapping its texture coordinates. x and y
// remain the left and top edges; the picture doesn't extend back from them. The tint is the
// current draw colour.
void UI_DrawHandlePic(float x, float y, float w, float h, int shader) {
    float s1 = 0, t1 = 0, s2 = 1, t2 = 1;
    if (w < 0) {
        w = -w;
        s1 = 1;
        s2 = 0;
    }
    if (h < 0) {
        h = -h;
        t1 = 1;
        t2 = 0;
    }
    UI_ScaleRect(&x, &y, &w, &h);
    ui.DrawPic(x, y, w, h, s1, t1, s2, t2, shader);
}

// Asks for the shader by name on each call, so the caller needs no cached handle.
void UI_DrawNamedPic(float x, float y, float w, float h, const char *name) {
    UI_DrawHandlePic(x, y, w, h, ui.LoadShaderNoMip(name));
}

// Leaves the draw colour white, so a caller with its own tint must set it again after this call.
void UI_FillRect(float x, float y, float w, float h, const float *color) {
    ui.SetDrawColor(color);
    UI_FillWhite(x, y, w, h);
    ui.SetDrawColor(nullptr);
}

// Both edges count as inside: x = 10 with w = 5 accepts 10 to 15. Rectangles that share an edge
// therefore both match a cursor on it.
bool UI_CursorInRect(int x, int y, int w, int h) {
    return x <= uis.cursorx && uis.cursorx <= x + w && y <= uis.cursory && uis.cursory <= y + h;
}

void UI_RedrawScreen() { ui.RedrawScreen(); }

// The result is clamped, not t: going from 0.2 to 0.8 with t = 1.5 gives 1.1, stored as 1. Each
// component is read before it is written, so out may be the same array as from or to.
void UI_LerpColor(const float *from, const float *to, float *out, float t) {
    for (int i = 0; i < 4; i++) {
        float v = from[i] + (to[i] - from[i]) * t;
        out[i] = v < 0 ? 0 : v > 1 ? 1 : v;
    }
}

// A startTime of 0 means no fade is running, and an expired fade also gives 0. Without fadeOut the
// alpha is 1 until the last 200 time units and then falls towards 0. With fadeOut it stays at
// 0.01, distinct from the idle 0, and then rises towards 1. With duration 1000 and 900 elapsed,
// both give 0.5.
float UI_FadeAlpha(int startTime, int duration, bool fadeOut) {
    if (startTime == 0 || uis.realtime - startTime >= duration)
        return 0;
    float remaining = float(duration - (uis.realtime - startTime));
    if (!fadeOut)
        return remaining >= 200 ? 1.0f : remaining / 200;
    return remaining >= 200 ? 0.01f : 1 - remaining / 200;
}

// The mask keeps 15 bits, so any int yields a fraction from 0 to 1. That is scaled and raised by
// the floor of the row for the digit count: 4 digits run from 99 to 9000 + 99 = 9099. Counts
// outside 0 to 9 are clamped, which keeps the index inside the table and the result inside an int.
int UI_RandomNumberOfDigits(int digits, int random) {
    // Scale and floor of each digit count, so the numbers look as wide as they claim.
    static const struct { double scale, floor; } ranges[] = {
        { 0, 0 },           { 9, 0 },          { 90, 9 },          { 900, 9 },          { 9000, 99 },
        { 90000, 999 },     { 900000, 9999 },  { 9000000, 99999 }, { 90000000, 999999 },
        { 900000000, 9999999 },
    };
    if (digits < 0)
        digits = 0;
    if (digits > 9)
        digits = 9;
    float r = float(random & 0x7fff) / 32767.0f;
    return int(r * ranges[digits].scale + ranges[digits].floor);
}

// Draws the number right-aligned in a field of digits steps, each a third of cellWidth. With
// cellWidth 48, 4 digits and value 42, the step is 16 and the first digit lands at x + 32. A field
// of fewer than one digit draws nothing.
void UI_DrawNumberField(int x, int y, int digits, int value, int cellWidth, int height) {
    if (digits < 1)
        return;
    if (digits > 15)
        digits = 15;
    // The lower limits have one digit fewer, because the minus sign takes a place: in 3 digits,
    // -150 becomes -99.
    static const int limits[][2] = { { 0, 9 }, { -9, 99 }, { -99, 999 }, { -999, 9999 } };
    if (digits <= 4) {
        const int *l = limits[digits - 1];
        value = value < l[0] ? l[0] : value > l[1] ? l[1] : value;
    }
    char text[32];
    snprintf(text, sizeof text, "%d", value);
    int length = int(strlen(text));
    // Fields of 5 digits or more aren't clamped by value, so a longer number loses its last
    // digits: 123456 in 5 digits shows 12345.
    if (length > digits)
        length = digits;
    int step = cellWidth / 3;
    int pen = x + (digits - length) * step;
    for (int i = 0; i < length; i++, pen += step) {
        // A minus sign has no picture of its own; it is left out.
        if (text[i] < '0' || text[i] > '9')
            continue;
        UI_DrawHandlePic(float(pen), float(y), 16, 16, uis.digitShaders[text[i] - '0']);
    }
}

// Run this before UI_DrawGraphicsList, which draws pictures by handle and doesn't look at their
// names. Records without a picture name keep the handle they have.
void UI_RegisterGraphicsList(menuGraphic_t *list, int count) {
    for (int i = 0; i < count; i++)
        if (list[i].kind == MG_PICTURE && list[i].text)
            list[i].shader = ui.LoadShaderNoMip(list[i].text);
}

// An index outside the table falls back to CT_NONE, whose alpha is 0, instead of reading past the
// array.
static const float *UI_GraphicColor(int color) {
    return menuColors[color >= 0 && color < CT_MAX_COLORS ? color : CT_NONE];
}

// Records are handled in order, so an MG_ALPHA record affects the texts after it. Pictures and
// numbers keep the alpha of their own colour.
void UI_DrawGraphicsList(menuGraphic_t *list, int count) {
    const char *previousText = nullptr;
    for (int i = 0; i < count; i++) {
        menuGraphic_t &g = list[i];
        switch (g.kind) {
        case MG_PICTURE:
            ui.SetDrawColor(UI_GraphicColor(g.color));
            UI_DrawHandlePic(float(g.x), float(g.y), float(g.width), float(g.height), g.shader);
            // The colour left behind is transparent, not white, so whatever draws next has to set
            // its own. The branches here do so.
            ui.SetDrawColor(menuColors[CT_NONE]);
            break;
        case MG_TEXT: {
            // A record with neither text nor id repeats the text before it, which lets one string
            // be drawn again at another place or in another colour. A lookup that yields null is
            // remembered too, so repeats after it draw nothing.
            const char *text = g.text ? g.text : g.textId ? UI_NormalText(g.textId) : previousText;
            previousText = text;
            if (!text)
                break;
            if (uiGraphicsListAlpha == 0) {
                UI_DrawText(g.x, g.y, text, g.style, UI_GraphicColor(g.color));
            } else {
                const float *c = UI_GraphicColor(g.color);
                // The shared alpha replaces the colour's own instead of multiplying it.
                vec4_t faded = { c[0], c[1], c[2], uiGraphicsListAlpha };
                UI_DrawText(g.x, g.y, text, g.style, faded);
            }
            break;
        }
        case MG_NUMBER:
            ui.SetDrawColor(UI_GraphicColor(g.color));
            UI_DrawNumberField(g.x, g.y, g.b, g.c, g.width, g.height);
            ui.SetDrawColor(menuColors[CT_NONE]);
            break;
        case MG_ALPHA:
            uiGraphicsListAlpha = g.value;
            break;
        default:
            break;
        }
    }
}

// Fills the handles in uis that the primitives, the text code and the menus draw with. Until it
// has run, UI_FillRect, the digits and the fonts have no valid shader to use.
void UI_CacheCommonArt() {
    uis.charsetShader = ui.LoadShaderNoMip("gfx/2d/charsgrid_med");
    uis.cursorShader = ui.LoadShaderNoMip("menu/common/cursor");
    uis.fontTinyShader = ui.LoadShaderNoMip("gfx/2d/chars_tiny");
    uis.fontMediumShader = ui.LoadShaderNoMip("gfx/2d/chars_medium");
    uis.fontBigShader = ui.LoadShaderNoMip("gfx/2d/chars_big");
    uis.circleShaders[0] = ui.LoadShaderNoMip("menu/common/circle.tga");
    uis.circleShaders[1] = ui.LoadShaderNoMip("menu/objectives/circle.tga");
    uis.circleShaders[2] = ui.LoadShaderNoMip("menu/objectives/circle_out.tga");
    uis.spinArrowShader = ui.LoadShaderNoMip("menu/common/barbuttonleft.tga");
    uis.cornerShader = ui.LoadShaderNoMip("menu/common/corner_lu.tga");
    for (int i = 0; i < 10; i++)
        uis.digitShaders[i] = ui.LoadShaderNoMip(digitPictures[i]);
    uis.whiteShader = ui.LoadShader("white");
    uis.connectBackground = ui.LoadShader("gfx/2d/conback.tga");
    // No handle is kept for these two; the point is to have the art loaded before a menu asks for
    // it by name, as the Dravex exit button does with bar1.tga.
    ui.LoadShaderNoMip("menu/new/bar1.tga");
    ui.LoadShaderNoMip("menu/common/slider.tga");

    uis.menuInSound = ui.RegisterSfx("sound/interface/button2.wav");
    uis.moveSound = ui.RegisterSfx("sound/interface/button1.wav");
    uis.outSound = ui.RegisterSfx("sound/interface/button2.wav");
    uis.buzzSound = ui.RegisterSfx("sound/interface/button2.wav");
    uis.extraSounds[0] = ui.RegisterSfx("sound/interface/button3.wav");
    uis.extraSounds[1] = ui.RegisterSfx("sound/interface/button4.wav");
    uis.extraSounds[2] = ui.RegisterSfx("sound/interface/button7.wav");
    uis.extraSounds[3] = ui.RegisterSfx("sound/interface/button5.wav");
    uis.nullSound = -1;
}

// Both standard frames call this on each draw, before their piece tables read the handles.
void UI_CacheFrameArt() {
    cornerLL7 = ui.LoadShaderNoMip("menu/common/corner_ll_47_7.tga");
    cornerUL7 = ui.LoadShaderNoMip("menu/common/corner_ul_47_7.tga");
    cornerLL18 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
}

// The frame is drawn in two halves with a gap of 4 between their horizontal strips: the upper
// strip ends at 136 + 7 = 143 and the lower starts at 147. The left column is open from 173 + 27 =
// 200 to 392.
void UI_MenuFrame(menu_t *menu) {
    UI_SetFrameFullscreen(menu);
    UI_CacheFrameArt();
    static const framePiece_t top[] = {
        { CT_DKPURPLE2, 30, 24, 47, 54, nullptr },
        { CT_DKPURPLE3, 30, 81, 47, 34, nullptr },
        { CT_NONE, 30, 115, 0, 0, &cornerLL7 },
        { CT_NONE, 109, 136, 40, 7, nullptr },
        { CT_LTBROWN1, 152, 136, 135, 7, nullptr },
        { CT_DKPURPLE2, 290, 136, 12, 7, nullptr },
        { CT_NONE, 305, 139, 60, 4, nullptr },
        { CT_LTBROWN1, 368, 136, 111, 7, nullptr },
    };
    // The first row must name its colour: drawing a title in between resets the draw colour to
    // white, and without a title the last colour of the top half would carry over.
    static const framePiece_t bottom[] = {
        { CT_DKBROWN1, 30, 147, 0, 0, &cornerUL7 },
        { CT_NONE, 50, 147, 99, 7, nullptr },
        { CT_NONE, 152, 147, 135, 7, nullptr },
        { CT_NONE, 290, 147, 12, 7, nullptr },
        { CT_LTBROWN1, 305, 147, 60, 4, nullptr },
        { CT_DKBROWN1, 368, 147, 111, 7, nullptr },
        { CT_NONE, 30, 173, 47, 27, nullptr },
        { CT_NONE, 30, 392, 47, 33, nullptr },
        { CT_NONE, 30, 425, 0, 0, &cornerLL18 },
        { CT_LTBROWN1, 96, 438, 268, 18, nullptr },   // the description bar
    };
    UI_DrawFramePieces(top, int(sizeof top / sizeof top[0]));
    UI_DrawFrameTitle(menu);
    UI_DrawFramePieces(bottom, int(sizeof bottom / sizeof bottom[0]));
    UI_DrawFrameFooter(menu);
}

// Unlike UI_MenuFrame, the title is drawn before the pieces, which is why the table starts with a
// colour of its own.
void UI_MenuFrameSimple(menu_t *menu) {
    UI_SetFrameFullscreen(menu);
    UI_CacheFrameArt();
    static const framePiece_t pieces[] = {
        { CT_DKBROWN1, 30, 25, 47, 119, nullptr },
        { CT_NONE, 30, 147, 47, 53, nullptr },
        { CT_NONE, 30, 175, 47, 25, nullptr },
        { CT_NONE, 30, 392, 47, 33, nullptr },
        { CT_NONE, 30, 425, 0, 0, &cornerLL18 },
        { CT_LTBROWN1, 96, 438, 268, 18, nullptr },
    };
    UI_DrawFrameTitle(menu);
    UI_DrawFramePieces(pieces, int(sizeof pieces / sizeof pieces[0]));
    UI_DrawFrameFooter(menu);
    // Comes last because the line at 371, 445 lies on the footer bar, which covers 438 to 456 and
    // would otherwise paint over it.
    UI_DrawVersionLine();
}

// For a text up to 238 wide the bar takes the width the text leaves free. A footer 100 wide gives
// 138, so the bar ends at 367 + 138 = 505, 6 units before the right-aligned text starts at 611 -
// 100 = 511.
void UI_DrawFooterBar(const char *text, int color) {
    int w = UI_TextWidth(text, TS_SMALLFONT);
    int width = w - 238 < 0 ? 238 - w : w - 238;
    ui.SetDrawColor(menuColors[color]);
    UI_FillWhite(367, 438, float(width), 18);
}

void UI_DrawVersionLine() { UI_DrawText(371, 445, UI_VERSION_LINE, TS_TINYFONT, menuColors[CT_BLACK]); }
