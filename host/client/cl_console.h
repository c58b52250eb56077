// host/client/cl_console.h — the drop-down console: the text of everything printed, the input line,
// the notify lines over the game, and where and how large it is drawn (the flexible display's
// view modes, or window pixels scaled by con_scale).
#pragma once

extern const char *const consoleVersionLabel;   // drawn at the bottom right of the open console

void Con_Startup();
void Con_Shutdown();   // stops taking the printed text
void Con_Print(const char *text);   // the print sink: any thread
void Con_Clear_f();
void Con_ToggleConsole_f();
void Con_Close();                   // shut at once, without sliding up
void Con_SlideConsole();            // once per client frame: the shown fraction moves to its goal
void Con_ReformatBuffer();          // the text width follows the console's size
float Con_DisplayFraction();
void Con_SetDisplayFraction(float fraction);   // shown and goal at once

// Drawing.
void SCR_DrawConsoleLayer();
void Con_DrawPanel(float fraction);
void Con_DrawNotifyLines();
void Con_SetTextPlacement();

// The console's size in units of its text placement and its background's placement.
struct consoleLayout_t {
    int width, height;
    int backgroundPlacement;
};
consoleLayout_t Con_Layout();
int Con_NotifyOffset();             // cl_conXOffset in units of the text placement

// The text, for the tests: the newest lines last.
int Con_LineCount();
const char *Con_Line(int index);    // 0 is the oldest kept line
const char *Con_InputLine();
