// host/client/sp_flex.h — the flexible display: the 640x480 virtual screen of every 2-D drawing path
// mapped onto a window of any shape, the view modes of cl_flexibleDisplay with "flexup" and
// "flexdown", and the menu cursor that follows the real mouse while it is not grabbed.
#pragma once
#include "shared/tr_types.h"

// Scales of the current window, recomputed by CL_ComputeScreenScales.
struct screenScales_t {
    int width, height;     // the renderer's video size in pixels
    float stretchX;        // width / 640
    float stretchY;        // height / 480
    float uniformScale;    // the 4:3-keeping scale of both axes
    float biasX, biasY;    // each band beside (or above and below) the centred 4:3 area
    float altScale;        // the console's scale (con_scale)
};
extern screenScales_t screenScales;

// Placement flags: horizontal in bits 0-2, vertical in bits 4-6, each with an alternate-scale bit.
enum placementFlag_t {
    PLACE_H_CENTER = 0x1, PLACE_H_LEFT = 0x2, PLACE_H_RIGHT = 0x3, PLACE_H_STRETCH = 0x4,
    PLACE_H_MASK = 0x7, PLACE_H_ALTSCALE = 0x8,
    PLACE_V_CENTER = 0x10, PLACE_V_TOP = 0x20, PLACE_V_BOTTOM = 0x30, PLACE_V_STRETCH = 0x40,
    PLACE_V_MASK = 0x70, PLACE_V_ALTSCALE = 0x80,
};
// The placements the program draws with.
enum {
    PLACE_CENTERED = 0x11, PLACE_TOP_CENTER = 0x21, PLACE_TOP_LEFT = 0x22, PLACE_TOP_RIGHT = 0x23,
    PLACE_BOTTOM_CENTER = 0x31, PLACE_BOTTOM_LEFT = 0x32, PLACE_BOTTOM_RIGHT = 0x33, PLACE_STRETCHED = 0x44,
    PLACE_CONSOLE_CENTERED = 0x99, PLACE_CONSOLE_TOP_LEFT = 0xAA,
};
extern int placementFlags;

// The menu cursor of the input layer.
struct menuCursor_t {
    int windowX, windowY;    // the mouse's last window position, in pixels
    float x, y;              // the tracked virtual position, in 640x480 units
    int outside;             // the last mapped position lay outside the 640x480 area
};
extern menuCursor_t menuCursor;

// The menu's cursor must be put on the real mouse position before the next menu frame.
extern int cursorResyncPending;

void CL_StartRenderer();   // registration, the client's shaders, the console width, the scales
void CL_ComputeScreenScales(int width, int height);
void SCR_SetPlacement(int flags);
void SCR_SetAltScale(float scale);
// Each pointer may be null. Place maps virtual units to window pixels by the current flags;
// Unplace is its exact inverse.
void SCR_PlaceRect(float *x, float *y, float *w, float *h);
void SCR_UnplaceRect(float *x, float *y, float *w, float *h);

int CL_UIPlacement();   // the placement of the menus and their cursor
void CL_PlaceUIRect(float *x, float *y, float *w, float *h);
void CL_UnplaceUIRect(float *x, float *y, float *w, float *h);

void CL_FlexUp_f();     // "flexup"
void CL_FlexDown_f();   // "flexdown"
void CL_PrintViewMode();

// Maps a window position to the menu cursor and returns the whole-unit move since the last one.
void IN_MapMenuCursor(int windowX, int windowY, int *dx, int *dy);

// What CL_StartRenderer leaves for the rest of the client: the video description the renderer
// filled, the client's three shaders and the console's input width in characters.
extern glConfig cls_glconfig;
struct clientShaders_t {
    int charSet, white, console;
};
extern clientShaders_t cls_shaders;
extern int con_inputWidth;
