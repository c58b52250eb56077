// The loading screen: the level shot or the connect background, the message of the day and a
// five-step checklist that follows the engine's connection state.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <cstring>

namespace {

// Draws the screen shown while a game connects and loads. UI_DrawConnectingScreen paints the
// backdrop and hands over to UI_ConnectingScreenBody, which reads the engine's state afresh and
// lays the texts and the checklist over it. The two setters copy the caller's words into the
// static buffers below and redraw at once, so new words show without waiting for the next frame.
enum { CONNECTING_TEXT = 1024, CHECKLIST_STEPS = 5 };

char loadingLine[CONNECTING_TEXT];
char loadingMessage[CONNECTING_TEXT];

// Normal texts of the checklist, top to bottom.
const int checklistTexts[CHECKLIST_STEPS] = { 301, 304, 302, 303, 305 };
const int checklistY[CHECKLIST_STEPS] = { 270, 294, 318, 342, 366 };

void DrawStep(int step, bool finished, const char *text) {
    const int y = checklistY[step];
    UI_DrawText(267, y, text, TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    // The outer ring is drawn in either case; a finished step gets the second picture on top of
    // it.
    UI_DrawNamedPic(243, float(y + 1), 16, 16, "menu/objectives/circle_out.tga");
    if (finished)
        UI_DrawNamedPic(243, float(y + 1), 16, 16, "menu/objectives/circle.tga");
}

// Falls back to an empty string because the result feeds a %s, which must not receive a null
// pointer.
const char *StepText(int step) {
    const char *text = UI_NormalText(checklistTexts[step]);
    return text ? text : "";
}

// The step in progress, by how its line is completed; the steps before it are finished.
void DrawChecklist(int state) {
    char text[MAX_STRING_CHARS];
    int current;   // index of the step in progress; CHECKLIST_STEPS when every step is done
    switch (state) {
    case 2: current = 0; break;
    case 3: current = 1; break;
    case 4: current = 2; break;
    case 5: current = 3; break;
    case 6: current = 4; break;
    default: current = CHECKLIST_STEPS; break;
    }
    // Steps after the current one are not drawn. State 4 gives current 2: steps 0 and 1 are
    // finished, step 2 is in progress, steps 3 and 4 are absent.
    for (int step = 0; step < CHECKLIST_STEPS && step <= current; step++) {
        const bool finished = step < current;
        if (step == 0)
            Com_sprintf(text, sizeof text, "%s...%s", StepText(0), finished ? "" : loadingLine);
        else if (step == 1)
            Com_sprintf(text, sizeof text, "%s...%s", StepText(1), finished ? "" : loadingLine);
        else if (step == 4 && !finished)
            Com_sprintf(text, sizeof text, "%s . . .", StepText(4));
        else
            Com_sprintf(text, sizeof text, "%s...", StepText(step));
        DrawStep(step, finished, text);
    }
}

} // namespace

void UI_DrawConnectingScreen(const char *ignored, const char *infoString) {
    int available = 0;
    const byte *shot = ui.LevelShotLookup(&available);
    if (available && shot) {
        // The rectangle starts at the bottom edge with a negative height, which turns the raw
        // image upside down on its way to the screen.
        float x = 0, y = 480, w = 640, h = -480;
        UI_ScaleRect(&x, &y, &w, &h);
        ui.DrawRawImage(int(x), int(y), int(w), int(h), 256, 256, shot);
        UI_DrawHandlePic(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ui.LoadShader("levelShotDetail"));
    } else {
        UI_DrawHandlePic(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, uis.connectBackground);
    }
    UI_ConnectingScreenBody(ignored, infoString);
}

void UI_ConnectingScreenBody(const char *, const char *infoString) {
    UI_CacheCommonArt();
    int state = ui.ConnectionState();
    // Shifts to the numbers DrawChecklist uses: engine state 5 becomes 4, which puts the third
    // step in progress.
    if (state > 1)
        state--;
    UI_DrawBannerString(320, 460, Info_ValueForKey(infoString ? infoString : "", "motd"), TS_CENTER,
                        menuColors[CT_WHITE]);
    // Tested after the shift, so the message goes away once the engine's own state reaches 5.
    if (state < 4)
        UI_DrawCharsetString(16, 160, loadingMessage, menuColors[CT_WHITE], 16);
    DrawChecklist(state);
    ui.SetDrawColor(nullptr);
}

void UI_SetConnectingText(const char *text) {
    Q_strncpyz(loadingLine, text ? text : "", sizeof loadingLine);
    UI_RedrawScreen();
}

void UI_SetConnectingMessage(const char *text) {
    Q_strncpyz(loadingMessage, text ? text : "", sizeof loadingMessage);
    // The message is drawn as a single line, so the text from the first line break on is dropped.
    if (char *lineBreak = strchr(loadingMessage, '\n'))
        *lineBreak = '\0';
    UI_RedrawScreen();
}
