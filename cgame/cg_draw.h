// cgame/cg_draw.h — the 2-D drawing every client-game screen shares: the mapping of the 640 x 480
// virtual screen to pixels, pictures, filled and tiled rectangles, digits, the interface palette
// and the table-driven status rows of the HUD; and the frame's 2-D pass, CG_DrawActive.
#pragma once

enum { NUM_PALETTE_ROWS = 57, NUM_HUD_ROWS = 26 };
extern const float cgPalette[NUM_PALETTE_ROWS][4];
const float *CG_PaletteRow(int row);   // a row outside the palette reads as white

// One row of the status display.
enum hudRowType_t { HUD_HIDDEN = 0, HUD_PICTURE = 2, HUD_NUMBER = 3, HUD_CONTROLLER = 4 };
enum { HUD_BLINK = 0x1000 };
struct hudRow_t {
    int type;
    float startTime;   // controller rows 1, 9 and 17: when their group opens
    int x, y, width, height;
    const char *picture;
    int shader;
    int value;         // a number row's value; for end caps the x their slide ends at
    int paletteRow;
    int flags;         // HUD_BLINK; number rows: digit style 1 or 2
};
extern hudRow_t hudRows[NUM_HUD_ROWS];

void CG_ScreenToPixels(float *x, float *y, float *w, float *h);
void CG_DrawScreenPic(float x, float y, float w, float h, int shader);   // virtual 640 x 480 units
void CG_FillScreenRect(const float *colour, float x, float y, float w, float h);
void CG_FillPixelRect(const float *colour, float x, float y, float w, float h);
void CG_DrawScreenRotatedPic(float x, float y, float w, float h, float angle, int shader);
void CG_DrawTiledPixels(float x, float y, float w, float h, int shader);
const float *CG_FadingColour(int startTime, int duration);   // null when faded out
void CG_HealthColour(float colour[4], int value);
void CG_PlayerHealthColour(float colour[4]);
void CG_DrawDigits(int x, int y, int digits, int value, int charWidth, int charHeight, int style, int zeroFill);
void CG_DrawStatusRows(int first, int end);

void CG_RegisterInterfaceArt();    // the status rows' pictures and the digits, at level start
void CG_RegisterDigits();
void CG_ResetHudTimers(int time);  // the opening times of the status groups and the notice
void CG_DrawActive(int stereoView);

// The frame's view direction, computed at the start of each drawn frame.
extern float cgViewForward[3], cgViewRight[3], cgViewUp[3];

// What the frame calls of the other screens and the speed-run aids.
int CG_DrawInterface();         // the analysis screen; 1 when it drew this frame
void CG_DrawObjectives();
void CG_DrawScannerReadout();
void CG_DrawRadar();
float CG_ScannerRange();        // the read-out's range to the aimed point
void CG_DrawHudStrafeHelper();  // the strafe helper with its settings from the cvars, 640 x 480
// Feeds the overbounce predictor (made on first use) and reads its two ratios back.
void CG_FeedOverbouncePrediction(float height, float gravity, float jumpVelocity, float *fallRatio,
                                 float *jumpRatio);
