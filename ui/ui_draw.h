// ui/ui_draw.h — the 640 x 480 virtual screen, the 2-D primitives, the menu colour table, the
// art and sounds every menu shares, decorative graphics lists and the two standard frames.
#pragma once
#include "ui/ui_local.h"

// Indexes into menuColors; menus keep colours as these numbers.
enum menuColor_t {
    CT_NONE, CT_BLACK, CT_RED, CT_GREEN, CT_BLUE, CT_YELLOW, CT_MAGENTA, CT_CYAN, CT_WHITE,
    CT_LTGREY, CT_MDGREY, CT_DKGREY, CT_DKGREY2,
    CT_VLTORANGE, CT_LTORANGE, CT_DKORANGE, CT_VDKORANGE,
    CT_VLTBLUE1, CT_LTBLUE1, CT_DKBLUE1, CT_VDKBLUE1,
    CT_VLTBLUE2, CT_LTBLUE2, CT_DKBLUE2, CT_VDKBLUE2,
    CT_VLTBROWN1, CT_LTBROWN1, CT_DKBROWN1, CT_VDKBROWN1,
    CT_VLTGOLD1, CT_LTGOLD1, CT_DKGOLD1, CT_VDKGOLD1,
    CT_VLTPURPLE1, CT_LTPURPLE1, CT_DKPURPLE1, CT_VDKPURPLE1,
    CT_VLTPURPLE2, CT_LTPURPLE2, CT_DKPURPLE2, CT_VDKPURPLE2,
    CT_VLTPURPLE3, CT_LTPURPLE3, CT_DKPURPLE3, CT_VDKPURPLE3,
    CT_VLTRED1, CT_LTRED1, CT_DKRED1, CT_VDKRED1,
    CT_VDKRED, CT_DKRED,
    CT_VLTBLUE3, CT_LTBLUE3, CT_DKBLUE3, CT_VDKBLUE3,
    CT_LTRED2, CT_DKRED2,
    CT_MAX_COLORS
};
static_assert(CT_MAX_COLORS == 57, "57 menu colours");
extern const vec4_t menuColors[CT_MAX_COLORS];

// Decorative graphics lists of the animated menus.
enum menuGraphicKind_t { MG_TEXT = 1, MG_PICTURE = 2, MG_NUMBER = 3, MG_ALPHA = 6 };

struct menuGraphic_t {
    int kind;
    float value;          // MG_ALPHA: the alpha; animating menus keep a time here
    int x, y, width, height;
    const char *text;     // MG_TEXT text, MG_PICTURE picture name
    int textId;           // menuNormalText id for MG_TEXT without text
    int shader;
    int a, b, c, d;       // MG_NUMBER: b digits, c value
    int style;            // textStyle_t
    int color;            // menuColor_t
    int own1, own2, own3; // the animating menus' own
};

// Screen transform and primitives.
void UI_UpdateScreenScale();
void UI_ScaleRect(float *x, float *y, float *w, float *h);
void UI_SetColor(const float *rgba);   // null: back to white
void UI_DrawHandlePic(float x, float y, float w, float h, int shader);
void UI_DrawNamedPic(float x, float y, float w, float h, const char *name);
void UI_FillRect(float x, float y, float w, float h, const float *color);
bool UI_CursorInRect(int x, int y, int w, int h);
void UI_RedrawScreen();
void UI_LerpColor(const float *from, const float *to, float *out, float t);
float UI_FadeAlpha(int startTime, int duration, bool fadeOut);
int UI_RandomNumberOfDigits(int digits, int random);   // random: a rand() value, passed in
void UI_DrawNumberField(int x, int y, int digits, int value, int cellWidth, int height);

void UI_RegisterGraphicsList(menuGraphic_t *list, int count);
void UI_DrawGraphicsList(menuGraphic_t *list, int count);
extern float uiGraphicsListAlpha;   // shared by every list; 0 until an MG_ALPHA record sets it

// Shared art and sounds; called by UI_Init, SetActiveMenu, UI_RunCommand and the loading screen.
void UI_CacheCommonArt();
void UI_CacheFrameArt();   // the corner pictures of the standard frames

// The two standard frames and the footer bar.
void UI_MenuFrame(menu_t *menu);
void UI_MenuFrameSimple(menu_t *menu);
void UI_DrawFooterBar(const char *text, int color);
void UI_DrawVersionLine();
