// host/client/cl_stockflex.h — the flexible display for the stock client-game and menu modules,
// which draw for a 640x480 screen: the video description they are told, their 3-D scenes and
// their stretched pictures, and for the client game the grouping of its 2-D rectangles that keeps
// HUD elements in the corners and at the edges of a wide window in view mode 3.
#pragma once
#include "shared/q_shared.h"
#include "shared/stock_ui.h"
#include "shared/tr_types.h"

#include <cstdint>

// The grouping state of one client-game draw, in virtual units before mapping.
struct hudLayoutState_t {
    float lastX, lastY, lastW, lastH;       // the previous rectangle
    float groupX, groupY, groupW, groupH;   // the current group's origin and extent
    int sceneDrawn;          // a world scene was rendered in this frame
    int cornerIconSeen;      // the rectangle (592, 432, 48, 48) was drawn
    int centredStatusBar;    // the status bar sits in the bottom centre
    int bottomLeftPlaced;    // a group went to the bottom left
    int lowLeftElement;      // an element low on the left half was drawn
    int centredTextSeen;     // a centred text block was drawn
    int topRightChain;       // the last placement chosen in mode 3 was top right
};
extern hudLayoutState_t hudLayoutState;

void CL_ResetHudLayout();   // at the start of every client-game draw

// Chooses the placement of a client-game rectangle, sets it, maps the rectangle in place and keeps
// it as the last one.
void CL_ClassifyHudRect(float *x, float *y, float *w, float *h);

// The adapted calls, each as the stock dispatchers serve them.
void CL_StockGetVideoDescription(glConfig *out);   // 640x480 while the feature is on
void CL_StockCgameRenderScene(const sceneView_t *view);
void CL_StockCgameStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader);
void CL_StockUIRenderScene(const sceneView_t *view);
void CL_StockUIStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader);

// The stock client game's call numbers of the adapted calls (the menu module's are shared/stock_ui.h).
enum stockCgameCall_t { STOCK_CG_RENDER_SCENE = 44, STOCK_CG_STRETCH_PIC = 46, STOCK_CG_VIDEO_DESCRIPTION = 49 };

// A float argument of a stock module's system call, from the low half of its word.
float CL_StockWordFloat(intptr_t word);

// The stock client game's dispatcher: args[0] is the call number, each further word one argument
// (a float as its 32-bit pattern in the low half). Only the adapted calls are carried; any other
// number is a dropping error, as the stock dispatcher answers a number it does not know. The menu
// module's dispatcher is host/client/cl_stockui.h.
intptr_t CL_StockCgameSyscall(const intptr_t *args);
