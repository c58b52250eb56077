// host/client/cl_scrn.h — the screen update: one or two screen fields per frame, each with the host's
// loading screen, the flexible display's bands, the game through the host, the menus and the
// console.
#pragma once

void SCR_RegisterCvars();
void SCR_Init();                 // the screen may be drawn from now on
void SCR_Shutdown();
void SCR_UpdateScreen();
void SCR_DrawScreenField(int stereoFrame);
void SCR_DrawBands();            // black bands beside or above and below the 4:3 area
void CL_DrawGameFrame(int stereoFrame);

// 2-D drawing in the current placement (host/client/sp_flex.h): virtual units mapped to pixels.
void SCR_FillRect(float x, float y, float w, float h, const float *color);
void SCR_DrawPic(float x, float y, float w, float h, int shader);
// One 8x16 glyph of the character sheet; blanks draw nothing.
void SCR_DrawSmallChar(float x, float y, int ch);
