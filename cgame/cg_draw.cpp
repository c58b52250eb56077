// The 2-D drawing all client-game screens share: the virtual screen's mapping to pixels,
// pictures, rectangles, digits, the interface palette and the table-driven status rows.
#include "cgame/cg_draw.h"
#include "cgame/cg_local.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstring>

// Draws the shared 2-D elements: positions in a 640 by 480 virtual space are turned into window
// pixels, then passed to the renderer with a shader handle. The draw colour is renderer state that
// outlasts a call, so code that sets it puts it back with null, or later pictures would be tinted.
// Digit handles are kept in a cache that fills on demand and is refreshed by CG_RegisterDigits.
// The status rows combine all of this, taking colours from the palette and drawing pictures or
// numbers as their type says.
const float cgPalette[NUM_PALETTE_ROWS][4] = {
    { 0, 0, 0, 0 }, { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 },
    { 1, 1, 0, 1 }, { 1, 0, 1, 1 }, { 0, 1, 1, 1 }, { 1, 1, 1, 1 }, { 0.75f, 0.75f, 0.75f, 1 },
    { 0.5f, 0.5f, 0.5f, 1 }, { 0.25f, 0.25f, 0.25f, 1 }, { 0.15f, 0.15f, 0.15f, 1 }, { 0.81f, 0.53f, 0, 1 },
    { 0.81f, 0.53f, 0, 1 }, { 0.61f, 0.33f, 0, 1 }, { 0.402f, 0.265f, 0, 1 }, { 0.503f, 0.375f, 0.996f, 1 },
    { 0.367f, 0.261f, 0.722f, 1 }, { 0.199f, 0, 0.398f, 1 }, { 0.16f, 0.117f, 0.324f, 1 },
    { 0.3f, 0.628f, 0.816f, 1 }, { 0.3f, 0.628f, 0.816f, 1 }, { 0.191f, 0.289f, 0.457f, 1 },
    { 0.125f, 0.25f, 0.324f, 1 }, { 0.796f, 0.398f, 0.199f, 1 }, { 0.796f, 0.398f, 0.199f, 1 },
    { 0.558f, 0.207f, 0.027f, 1 }, { 0.328f, 0.125f, 0.035f, 1 }, { 0.996f, 0.796f, 0.398f, 1 },
    { 0.996f, 0.796f, 0.398f, 1 }, { 0.605f, 0.441f, 0.113f, 1 }, { 0.386f, 0.308f, 0.148f, 1 },
    { 0.648f, 0.562f, 0.784f, 1 }, { 0.648f, 0.562f, 0.784f, 1 }, { 0.437f, 0.335f, 0.597f, 1 },
    { 0.308f, 0.269f, 0.375f, 1 }, { 0.816f, 0.531f, 0.71f, 1 }, { 0.816f, 0.531f, 0.71f, 1 },
    { 0.566f, 0.269f, 0.457f, 1 }, { 0.343f, 0.226f, 0.316f, 1 }, { 0.929f, 0.597f, 0.929f, 1 },
    { 0.57f, 0.371f, 0.57f, 1 }, { 0.355f, 0.199f, 0.355f, 1 }, { 0.285f, 0.136f, 0.23f, 1 },
    { 0.953f, 0.378f, 0.25f, 1 }, { 0.953f, 0.378f, 0.25f, 1 }, { 0.593f, 0.121f, 0.109f, 1 },
    { 0.429f, 0.171f, 0.113f, 1 }, { 0.25f, 0, 0, 1 }, { 0.7f, 0, 0, 1 }, { 0.717f, 0.902f, 1, 1 },
    { 0.574f, 0.722f, 0.804f, 1 }, { 0.287f, 0.361f, 0.402f, 1 }, { 0.143f, 0.18f, 0.201f, 1 },
    { 0.871f, 0.386f, 0.375f, 1 }, { 0.435f, 0.193f, 0.187f, 1 },
};

// The unsigned cast covers both ends with one test, since -1 turns into a huge number and fails
// it. Row 8 is opaque white.
const float *CG_PaletteRow(int row) {
    return unsigned(row) < NUM_PALETTE_ROWS ? cgPalette[row] : cgPalette[8];
}

// The status display: three groups (health, armour, ammunition), each opened by a controller row
// whose start time the level start sets; rows 0, 8, 16 and 25 steer the opening slide.
hudRow_t hudRows[NUM_HUD_ROWS] = {
    // type          start  x    y    w   h   picture                         shader value palette flags
    { HUD_HIDDEN,     0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 0
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 1
    { HUD_PICTURE,    0,    5,   429, 32, 64, "gfx/interface/healthcap1",     0, 0,   27, 0 },   // 2
    { HUD_PICTURE,    0,    64,  429, 6,  25, "gfx/interface/ammobar",        0, 0,   27, 0 },   // 3
    { HUD_PICTURE,    0,    72,  429, 0,  25, "gfx/interface/ammobar",        0, 0,   26, 0 },   // 4
    { HUD_PICTURE,    0,    0,   429, 0,  25, "gfx/interface/ammobar",        0, 0,   27, 0 },   // 5
    { HUD_PICTURE,    0,    72,  429, 16, 32, "gfx/interface/healthcap2",     0, 147, 27, 0 },   // 6
    { HUD_NUMBER,     0,    23,  425, 16, 32, nullptr,                        0, 0,   5,  1 },   // 7
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 8
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 9
    { HUD_PICTURE,    0,    20,  458, 32, 16, "gfx/interface/armorcap1",      0, 0,   35, 0 },   // 10
    { HUD_PICTURE,    0,    64,  458, 6,  12, "gfx/interface/ammobar",        0, 0,   35, 0 },   // 11
    { HUD_PICTURE,    0,    72,  458, 0,  12, "gfx/interface/ammobar",        0, 0,   34, 0 },   // 12
    { HUD_PICTURE,    0,    0,   458, 0,  12, "gfx/interface/ammobar",        0, 0,   35, 0 },   // 13
    { HUD_PICTURE,    0,    72,  458, 16, 16, "gfx/interface/armorcap2",      0, 147, 35, 0 },   // 14
    { HUD_NUMBER,     0,    44,  458, 16, 16, nullptr,                        0, 0,   5,  2 },   // 15
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 16
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 17
    { HUD_PICTURE,    0,    613, 429, 32, 64, "gfx/interface/ammouppercap1",  0, 0,   38, 0 },   // 18
    { HUD_PICTURE,    0,    607, 429, 16, 32, "gfx/interface/ammouppercap2",  0, 572, 38, 0 },   // 19
    { HUD_PICTURE,    0,    613, 458, 16, 16, "gfx/interface/ammolowercap1",  0, 0,   38, 0 },   // 20
    { HUD_PICTURE,    0,    578, 458, 0,  12, "gfx/interface/ammobar",        0, 0,   34, 0 },   // 21
    { HUD_PICTURE,    0,    0,   458, 0,  12, "gfx/interface/ammobar",        0, 0,   35, 0 },   // 22
    { HUD_PICTURE,    0,    607, 458, 16, 16, "gfx/interface/ammolowercap2",  0, 572, 38, 0 },   // 23
    { HUD_NUMBER,     0,    573, 425, 16, 32, nullptr,                        0, 0,   5,  1 },   // 24
    { HUD_CONTROLLER, 0,    0,   0,   0,  0,  nullptr,                        0, 0,   0,  0 },   // 25
};

namespace {

const char *const digitNames[10] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
// Zero marks a picture with no handle yet, which makes DigitShader register it.
int digitShaders[2][11];   // styles 1 and 2: the ten digits, then minus

// Index 0 to 9 is a digit and 10 the minus sign. Style 2 with index 10 gives
// "gfx/2d/numbers/t_minus", and style 1 with index 3 gives "gfx/2d/numbers/three". Any style other
// than 2 uses the first row of the cache.
int RegisterDigit(int style, int index) {
    char name[MAX_QPATH];
    const char *prefix = style == 2 ? "t_" : "";
    Com_sprintf(name, sizeof name, "gfx/2d/numbers/%s%s", prefix, index == 10 ? "minus" : digitNames[index]);
    return digitShaders[style == 2 ? 1 : 0][index] = cgi_LoadShaderNoMip(name);
}

int DigitShader(int style, int index) {
    const int shader = digitShaders[style == 2 ? 1 : 0][index];
    return shader ? shader : RegisterDigit(style, index);
}

} // namespace

// Converts the rectangle in place, so the caller's virtual values are overwritten and must not be
// converted twice.
void CG_ScreenToPixels(float *x, float *y, float *w, float *h) {
    const float width = float(cgLevel.glconfig.vidWidth), height = float(cgLevel.glconfig.vidHeight);
    const float sx = width / 640.0f, sy = height / 480.0f;
    // On a window wider than 4:3 with the cvar set, x uses the vertical scale and the picture is
    // centred. At 1920 x 1080 the scale is 2.25, so the 640 units cover 1440 pixels with 240 left
    // on each side, and x 0 lands on pixel 240. Otherwise x is stretched over the full width.
    if (cg_forceAspect.integer && width * 480 > height * 640) {
        *x = (width - height * 640 / 480) / 2 + *x * sy;
        *w *= sy;
    } else {
        *x *= sx;
        *w *= sx;
    }
    *y *= sy;
    *h *= sy;
}

// Sets no colour of its own, so the picture takes whatever draw colour is current.
void CG_DrawScreenPic(float x, float y, float w, float h, int shader) {
    CG_ScreenToPixels(&x, &y, &w, &h);
    cgi_DrawPic(x, y, w, h, 0, 0, 1, 1, shader);
}

void CG_FillPixelRect(const float *colour, float x, float y, float w, float h) {
    cgi_SetDrawColor(colour);
    // The white picture carries the tint, so a single texture point is enough and all four texture
    // coordinates are 0.
    cgi_DrawPic(x, y, w, h, 0, 0, 0, 0, cgLevel.media.whiteShader);
    cgi_SetDrawColor(nullptr);
}

void CG_FillScreenRect(const float *colour, float x, float y, float w, float h) {
    CG_ScreenToPixels(&x, &y, &w, &h);
    CG_FillPixelRect(colour, x, y, w, h);
}

void CG_DrawScreenRotatedPic(float x, float y, float w, float h, float angle, int shader) {
    CG_ScreenToPixels(&x, &y, &w, &h);
    cgi_DrawRotatedPic(x, y, w, h, 0, 0, 1, 1, angle, shader);
}

// Takes real pixels, not virtual units. The texture repeats every 64 pixels counted from the
// window's corner, so neighbouring rectangles join without a seam; x 32 with width 128 runs from
// 0.5 to 2.5.
void CG_DrawTiledPixels(float x, float y, float w, float h, int shader) {
    cgi_DrawPic(x, y, w, h, x / 64.0f, y / 64.0f, (x + w) / 64.0f, (y + h) / 64.0f, shader);
}

// The result is one static array that the next call overwrites, so use it before asking for
// another fade. A start time of 0 means nothing was started.
const float *CG_FadingColour(int startTime, int duration) {
    static float colour[4];
    if (!startTime || cg.time - startTime >= duration)
        return nullptr;
    colour[0] = colour[1] = colour[2] = 1;
    // Alpha stays at 1 until the last 200 milliseconds, then falls evenly. With a duration of
    // 1000, 900 elapsed leaves 100 / 200, or 0.5.
    const float alpha = float(startTime + duration - cg.time) / 200.0f;
    colour[3] = alpha > 1 ? 1 : alpha;
    return colour;
}

// Goes from red through yellow to white as the value rises: 45 gives green 0.5, 61 to 65 is plain
// yellow, and 83 adds blue 17 / 33, about 0.52. Only the three colour parts are written; alpha is
// left to the caller.
void CG_HealthColour(float colour[4], int value) {
    colour[0] = 1;
    if (value >= 100) {
        colour[1] = colour[2] = 1;
    } else if (value >= 66) {
        colour[1] = 1;
        colour[2] = float(value - 66) / 33.0f;
    } else if (value > 60) {
        colour[1] = 1;
        colour[2] = 0;
    } else if (value >= 30) {
        colour[1] = float(value - 30) / 30.0f;
        colour[2] = 0;
    } else {
        colour[1] = colour[2] = 0;
    }
}

void CG_PlayerHealthColour(float colour[4]) {
    // No snapshot counts as health 0 and returns below with opaque black, so the later reads of
    // cg.snap are reached only when it exists.
    const int health = cg.snap ? cg.snap->ps.stats[STAT_HEALTH] : 0;
    if (health <= 0) {
        colour[0] = colour[1] = colour[2] = 0;
        colour[3] = 1;
        return;
    }
    int armour = cg.snap->ps.stats[STAT_ARMOR];
    // Armour counts for at most a third of health. Health 60 with armour 50 adds 20, and the
    // colour is that of 80.
    if (armour > health / 3)
        armour = health / 3;
    colour[3] = 1;
    CG_HealthColour(colour, health + armour);
}

// Draws the value right-aligned, or padded with zeros on the left when zeroFill is set. Positions
// and sizes are virtual units.
void CG_DrawDigits(int x, int y, int digits, int value, int charWidth, int charHeight, int style, int zeroFill) {
    // The minus sign takes up a place, so three places hold -99 to 999 and one place cannot show a
    // negative number at all.
    static const int limits[4][2] = { { 0, 9 }, { -9, 99 }, { -99, 999 }, { -999, 9999 } };
    if (digits < 1)
        digits = 1;
    if (digits <= 4) {
        const int low = limits[digits - 1][0], high = limits[digits - 1][1];
        value = value < low ? low : value > high ? high : value;
    } else {
        digits = 5;
    }
    char number[16];
    snprintf(number, sizeof number, "%i", value);
    int length = int(strlen(number));
    if (length > digits)
        length = digits;
    // Glyphs are set closer than their picture width: a width of 16 advances 11 units, while style
    // 2 advances 6 whatever the width.
    const int advance = style == 2 ? 6 : charWidth / 2 + 3;
    if (!zeroFill) {
        // Skips the unused places. In the status rows, 42 in three places at width 16 starts 11 *
        // 1 + 2 = 13 units to the right of x.
        x += advance * (digits - length) + 2;
    } else {
        for (int i = length; i < digits; i++) {
            CG_DrawScreenPic(float(x), float(y), float(charWidth), float(charHeight), DigitShader(style, 0));
            x += advance + 2;
        }
    }
    for (int i = 0; i < length; i++) {
        const int index = number[i] == '-' ? 10 : number[i] - '0';
        CG_DrawScreenPic(float(x), float(y), float(charWidth), float(charHeight), DigitShader(style, index));
        x += advance;
    }
}

// The digit pictures are taken again at each level start, since a renderer restart between
// levels hands out new handles.
void CG_RegisterDigits() {
    // Calls RegisterDigit directly, because DigitShader would return the old nonzero handles and
    // never replace them.
    for (int style = 1; style <= 2; style++)
        for (int index = 0; index < 11; index++)
            RegisterDigit(style, index);
}

// Draws rows first up to but not including end, with the range cut to the table. Hidden and
// controller rows draw nothing.
void CG_DrawStatusRows(int first, int end) {
    if (first < 0)
        first = 0;
    if (end > NUM_HUD_ROWS)
        end = NUM_HUD_ROWS;
    bool drew = false;
    for (int i = first; i < end; i++) {
        const hudRow_t &row = hudRows[i];
        if (row.type == HUD_PICTURE) {
            // A blinking picture shows for 600 milliseconds and is left out for the next 600: time
            // 500 gives 0 and draws, time 700 gives 1 and skips.
            if ((row.flags & HUD_BLINK) && (cg.time / 600) % 2)
                continue;
            cgi_SetDrawColor(CG_PaletteRow(row.paletteRow));
            CG_DrawScreenPic(float(row.x), float(row.y), float(row.width), float(row.height), row.shader);
            drew = true;
        } else if (row.type == HUD_NUMBER) {
            cgi_SetDrawColor(CG_PaletteRow(row.paletteRow));
            // For number rows, flags holds the digit style, not the blink bit.
            CG_DrawDigits(row.x, row.y, 3, row.value, row.width, row.height, row.flags == 2 ? 2 : 1, 0);
            drew = true;
        }
    }
    // The colour is reset only if a row changed it, so a range that draws nothing leaves the
    // caller's colour alone.
    if (drew)
        cgi_SetDrawColor(nullptr);
}
