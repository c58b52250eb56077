// cgame/cg_screens.h — the screens and overlays that stand beside the running HUD: the objectives
// screen, the loading screen, the scanner read-out with its radar, the analysis screen, and the
// debug drawing of the navigation graph. The frame drawing calls the Draw functions; the server
// game and the NPC code call the navigation drawing directly (cg_game.h).
#pragma once
#include "cgame/cg_local.h"

// ---- what the screens draw with: the HUD's primitives and texts by default. A test puts its
// recorder here to see every picture, text and number with its colour.
struct cgScreenServices_t {
    void (*setColour)(const float *rgba);   // null: white
    void (*pic)(float x, float y, float w, float h, int shader);
    void (*rotatedPic)(float x, float y, float w, float h, float angle, int shader);
    void (*fillRect)(const float *colour, float x, float y, float w, float h);
    void (*text)(int x, int y, const char *text, int style, const float *colour);
    int (*textWidth)(const char *text, int font);   // fontId_t
    void (*digits)(int x, int y, int digits, int value, int charWidth, int charHeight, int style, int zeroFill);
    void (*gridTextSmall)(int x, int y, const char *text, const float *colour);
    const float *(*palette)(int row);
    const char *(*ingameText)(int slot);
};
extern cgScreenServices_t cgScreen;
extern const cgScreenServices_t cgScreenDefaults;

// A text of the data files filled with integers, at most size-1 characters: "%d" and "%i" with
// their flags and width take the values in order; every other "%" is kept as text.
void CG_FormatIntegers(char *out, size_t size, const char *format, const int *values, int count);

// ---- objectives screen (cg_objectives.cpp): while the "+info" flag is set, instead of the HUD
enum { OBJECTIVES_SHOWN = 72, TOUR_ITEMS_SHOWN = 39 };
void CG_DrawObjectives();
bool CG_ShipTourMode();   // cg_virtualhalvern is exactly 1

// ---- loading screen (cg_loading.cpp): CG_DrawLoadingScreen in cg_local.h

// ---- navigation debug drawing (cg_navdebug.cpp): the primitives are in cg_game.h, the frame
// clock CG_FrameTimeRunning in cg_local.h

// ---- scanner read-out and radar (cg_scanner.cpp): every frame while the player is alive
enum { RADAR_RANGE_MIN = 128, RADAR_RANGE_MAX = 1024, RADAR_RANGE_STEP = 8 };
void CG_DrawScannerReadout();   // after the crosshair; sets the crosshair entity and the range
void CG_DrawRadar();            // after the read-out
float CG_ScannerRange();        // units to the aimed point (4096 x trace fraction)
float CG_RadarRange();
int CG_WorldToScreen(const vec3_t point, int *x, int *y, int clamp);   // 1 when projected
void CG_ResetScanner();   // forgets the target, the radar and its range

// ---- analysis screen (cg_analysis.cpp)
// One element of a panel. For a label row, link A is its narrow square and link B its wide one;
// for squares and counters link A is the next row of the chain (0 ends it); link B holds a number
// row's digits; link C a label's number row, a number row's value or a controller's step.
struct screenRow_t {
    int type;   // SCREEN_ROW_*
    float time;   // a controller's next step, client ms
    int x, y, width, height;
    const char *text;   // a text row's text (null: its slot), a picture row's picture
    int textSlot;
    int shader;
    int linkA;
    int linkB;
    int linkC;
    int style;        // textStyle_t; a number row's digit style
    int paletteRow;
};
enum { SCREEN_ROW_HIDDEN = 0, SCREEN_ROW_TEXT = 1, SCREEN_ROW_PICTURE = 2, SCREEN_ROW_NUMBER = 3,
       SCREEN_ROW_OFF = 4 };
enum { ANALYSIS_STANDARD = 0, ANALYSIS_TOUR = 1, ANALYSIS_STANDARD_ROWS = 63, ANALYSIS_TOUR_ROWS = 74 };

int CG_DrawInterface();   // 1 when the analysis screen was drawn this frame
void CG_DrawScreenRows(const screenRow_t *rows, int count);
// CG_ResetOverlaySequence (cg_local.h): the next drawn frame of that panel starts a new showing.
screenRow_t *CG_AnalysisPanel(int which);  // the live rows of a panel
void CG_RestoreAnalysisPanels();           // the panels as the program starts with them
