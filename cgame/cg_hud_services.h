// cgame/cg_hud_services.h — the HUD's 2-D primitives, the interface palette, the fonts and the
// texts by number and key, as the screens beside the HUD (objectives, loading, scanner, analysis,
// speed-run read-outs) call them. Their module defines them; cg_standins.cpp holds weak ones
// until it does.
#pragma once
#include "shared/q_shared.h"

enum fontId_t { FONT_TINY = 0, FONT_MEDIUM, FONT_BIG, NUM_FONTS };

// Bits of a proportional text call.
enum textStyle_t {
    TS_CENTRE = 0x1,   // low three bits 1: centred on x
    TS_RIGHT = 0x2,    // low three bits 2: ends at x
    TS_MEDIUM = 0x10,
    TS_BIG = 0x20,
    TS_MEDIUM_ALT = 0x40,
    TS_SHADOW = 0x800,
    TS_BLINK = 0x1000,
    TS_DIM = 0x2000,
    TS_PULSE = 0x4000,
    TS_TINY = 0x10000,
};

enum { NUM_PALETTE_ROWS = 57 };

// Virtual 640 x 480 units; the colour is reset afterwards.
void CG_FillScreenRect(const float *colour, float x, float y, float w, float h);
void CG_DrawScreenRotatedPic(float x, float y, float w, float h, float angle, int shader);
void CG_DrawDigits(int x, int y, int digits, int value, int charWidth, int charHeight, int style, int zeroFill);
int CG_FontTextWidth(const char *text, int font);   // fontId_t
void CG_DrawGridTextSmall(int x, int y, const char *text, const float *colour);
const float *CG_FadingColour(int startTime, int duration);   // null when faded out or never started
void CG_HealthColour(float colour[4], int value);             // red, green and blue; alpha untouched
const float *CG_PaletteRow(int row);                         // 0 .. 56
const char *CG_IngameText(int slot);                         // 1 .. 110; "?" when not filled
int CG_FindTextKey(const char *key);                         // index of an "@" key, -1 none
void CG_StopMELOXText();                                     // the ship-computer text ends now
void CG_ClearObjectivesNotice();                             // its flag and its flash timer
