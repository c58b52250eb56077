// The full-screen pages shown for a fixed time or until a key: the welcome splash before the
// first main menu of a load, the logout screen that ends the program, the studio splash and the
// demo screens of the restricted mode. They share one deadline in ms of realtime.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_text.h"

#include <cstring>

namespace {

// Times are in ms. DEMO_LINE_CHARS counts the closing zero, so a stored line holds at most 255
// characters.
enum {
    WELCOME_MS = 4000, LOGOUT_MS = 3000, STUDIO_MS = 10000, DEMO_SCREEN_MS = 20000,
    DEMO_SCREENS = 6, DEMO_LINES = 9, DEMO_LINE_CHARS = 256, DEMO_LINES_DRAWN = 8,
    DEMO_WRAP_WIDTH = 600, DEMO_FIRST_LINE_Y = 300, DEMO_LINE_STEP = 20, DEMO_TEXT_STEP = 24,
};

const char SUIT_PICTURE[] = "menu/suit/orbisal.tga";
const char WELCOME_VOICE[] = "sound/voice/computer/menu/welcome.wav";
const char LOGOUT_VOICE[] = "sound/voice/computer/menu/logout.wav";
const char STUDIO_SOUND[] = "sound/enemies/ombrix/futile.mp3";

const char *const demoPictures[DEMO_SCREENS] = {
    "menu/demo_screens/screen1.tga", "menu/demo_screens/screen2.tga", "menu/demo_screens/screen3.tga",
    "menu/demo_screens/screen4.tga", "menu/demo_screens/screen5.tga", "menu/demo_screens/screen6.tga",
};

menu_t welcomeMenu, logoutMenu, studioMenu, demoMenu;
// Shared by every page here: opening a page overwrites it, and the key handlers set it to 0 to end
// a page at its next draw.
int screenDeadline;
// Until a load's first frame the clock reads 0, not the time start-up took: such a splash counts from that frame.
bool welcomeTimedFromFirstFrame;

// Wrapped text of the current demo screen. Only the first lineCount entries are valid; nextY is
// where the next line will go, and lineY keeps the height each stored line was given.
struct demoState_t {
    int screen;
    int lineCount;
    char lines[DEMO_LINES][DEMO_LINE_CHARS];
    int lineY[DEMO_LINES];
    int nextY;
};
demoState_t demo;

// The comparison is strict: a page opened at 1000 with 4000 ms is still up at 5000 and ends on the
// first frame drawn after that.
bool PastDeadline() { return uis.realtime > screenDeadline; }

bool EndsScreen(int key) { return key == K_ENTER || key == K_ESCAPE || key == K_SPACE || key == K_MOUSE1; }

// Wipes the whole menu first, so anything a caller wants to keep in it, such as the initialized
// flag, has to be set afterwards. The pages have no items; their draw and key functions do all the
// work.
void SetUpPage(menu_t *menu, void (*draw)(menu_t *), int (*key)(int)) {
    *menu = menu_t{};
    menu->wrapAround = 1;
    menu->fullscreen = 1;
    menu->draw = draw;
    menu->key = key;
}

// Shared by the welcome and logout pages, which differ only in the caption id. A text that is
// missing is skipped and the rest is still drawn.
void DrawSuitPage(int captionId) {
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawNamedPic(89, 25, 512, 512, SUIT_PICTURE);
    ui.SetDrawColor(nullptr);
    if (const char *caption = UI_NormalText(captionId))
        UI_DrawText(320, 398, caption, TS_BIGFONT | TS_CENTER, menuColors[CT_WHITE]);
    if (const char *line = UI_NormalText(778))
        UI_DrawText(320, 450, line, TS_TINYFONT | TS_CENTER, menuColors[CT_MDGREY]);
    if (const char *line = UI_NormalText(779))
        UI_DrawText(320, 465, line, TS_TINYFONT | TS_CENTER, menuColors[CT_MDGREY]);
}

// UI_PopMenu removes whatever is on top of the stack, so it has to run while the splash is still
// the top menu, before the main menu is opened.
void LeaveWelcome() {
    UI_PopMenu();
    UI_MainMenu();
}

void Welcome_Draw(menu_t *) {
    // Example: opened at clock 0, the deadline is 4000. If the first frame comes at 6000, the
    // splash would end at once; restarting the count here moves the deadline to 10000.
    if (welcomeTimedFromFirstFrame) {
        welcomeTimedFromFirstFrame = false;
        screenDeadline = uis.realtime + WELCOME_MS;
    }
    DrawSuitPage(1);
    if (PastDeadline())
        LeaveWelcome();
}

// Leaves at once instead of waiting for the next draw. Other keys change nothing, but get the same
// sound back.
int Welcome_Key(int key) {
    if (EndsScreen(key))
        LeaveWelcome();
    return uis.outSound;
}

// The page is not popped: it stays on top and sends the command on each frame past the deadline
// until the program ends.
void Logout_Draw(menu_t *) {
    DrawSuitPage(2);
    if (PastDeadline())
        ui.RunCommandText(0, "quit\n");
}

int Logout_Key(int key) {
    if (EndsScreen(key)) {
        // Ends on the next frame, so the screen is drawn once more before the program goes.
        screenDeadline = 0;
        return 0;
    }
    // Escape was already taken above, so the default handling never gets it on this page.
    return Menu_HandleKeyDefault(&logoutMenu, key);
}

void Studio_Draw(menu_t *) {
    UI_DrawNamedPic(120, 40, 400, 400, "menu/common/ostrel");
    // The deadline is tested before the rest is drawn, so the last frame shows the centre picture
    // alone. The version display, hidden on opening, is released here.
    if (PastDeadline()) {
        UI_PopMenu();
        uis.versionHidden = 0;
        return;
    }
    ui.SetDrawColor(menuColors[CT_LTGOLD1]);
    // Runs for y = 40 and y = 200 only, which stacks two brackets of height 256 on each side.
    for (int y = 40; y <= 200; y += 160) {
        UI_DrawNamedPic(500, float(y), 64, 256, "menu/common/bird_bracket");
        UI_DrawNamedPic(76, float(y), -64, 256, "menu/common/bird_bracket");
    }
    ui.SetDrawColor(nullptr);
    static const char *const marks[] = { "10", "20", "30", "40", "50", "60" };
    for (int i = 0; i < 6; i++)
        UI_DrawText(559, 70 + 64 * i, marks[i], TS_TINYFONT, menuColors[CT_LTGOLD1]);
    // Columns of fixed readings down both sides, a row every 24 units from 70 to 414.
    static const char *const readings[] = { "4471", "0032", "9185", "6604", "2219", "7720", "3356", "8843",
                                            "1097", "5562", "0418", "6631", "2785", "9940", "4308" };
    // The right column reads the table backwards: the top row has 4471 on the left and 4308 on the
    // right, and row 7, the middle one, shows 8843 on both sides.
    for (int i = 0; i < 15; i++) {
        UI_DrawText(60, 70 + 24 * i, readings[i], TS_TINYFONT | TS_RIGHT, menuColors[CT_DKGOLD1]);
        UI_DrawText(590, 70 + 24 * i, readings[14 - i], TS_TINYFONT, menuColors[CT_DKGOLD1]);
    }
    if (const char *caption = UI_NormalText(774))
        UI_DrawText(320, 447, caption, TS_BIGFONT | TS_CENTER, menuColors[CT_WHITE]);
}

// Unlike the other pages, this one has no keys of its own that cut the time short.
int Studio_Key(int key) { return Menu_HandleKeyDefault(&studioMenu, key); }

// Old characters stay in the buffers; setting lineCount to 0 is enough to keep them from being
// drawn.
void ClearDemoLines() {
    demo.lineCount = 0;
    demo.nextY = DEMO_FIRST_LINE_Y;
}

// Copies a stretch of a longer text, which has no zero at its end, and adds one. Lines beyond the
// ninth are dropped without notice. nextY is left to the caller, because the step differs between
// lines and texts.
void AddDemoLine(const char *start, int length) {
    if (demo.lineCount >= DEMO_LINES)
        return;
    if (length > DEMO_LINE_CHARS - 1)
        length = DEMO_LINE_CHARS - 1;
    memcpy(demo.lines[demo.lineCount], start, size_t(length));
    demo.lines[demo.lineCount][length] = '\0';
    demo.lineY[demo.lineCount] = demo.nextY;
    demo.lineCount++;
}

// Measures one character as a string of its own and adds 2 units, so a line's width is a plain sum
// that WrapDemoText can build up step by step.
int CharWidth(char c) {
    const char one[2] = { c, '\0' };
    return UI_TextWidth(one, TS_SMALLFONT) + 2;
}

// Breaks a text greedily at the last space before the width reaches 600. A text wrapped into two
// lines from y = 300 puts them at 300 and 320, and the next text starts at 344. A missing text
// takes no space at all.
void WrapDemoText(int normalId) {
    const char *text = UI_NormalText(normalId);
    if (!text)
        return;
    const char *lineStart = text;
    const char *lastSpace = nullptr;
    int width = 0;
    for (const char *p = text; *p; p++) {
        if (*p == ' ')
            lastSpace = p;
        width += CharWidth(*p);
        if (width < DEMO_WRAP_WIDTH)
            continue;
        // A word with no space before it in the line is cut where the width ran out.
        const char *cut = lastSpace ? lastSpace : p;
        AddDemoLine(lineStart, int(cut - lineStart));
        demo.nextY += DEMO_LINE_STEP;
        // The space at the break is skipped, but a word that was cut goes on with the very
        // character that did not fit.
        lineStart = lastSpace ? lastSpace + 1 : p;
        lastSpace = nullptr;
        width = 0;
        // The characters from the new start up to and including p were already read, so their
        // width is counted again before the loop moves on. If p is the breaking space itself,
        // nothing is counted and the width stays 0.
        for (const char *q = lineStart; q <= p; q++)
            width += CharWidth(*q);
    }
    // What is left after the last break is never stored by the loop, so it is added here.
    AddDemoLine(lineStart, int(strlen(lineStart)));
    demo.nextY += DEMO_TEXT_STEP;
}

// Both ids are included. All the texts of a screen share the same nine line slots.
void WrapDemoTexts(int first, int last) {
    for (int id = first; id <= last; id++)
        WrapDemoText(id);
}

void DrawCentred(int id, int y, int style, int color) {
    if (const char *text = UI_NormalText(id))
        UI_DrawText(320, y, text, style | TS_CENTER, menuColors[color]);
}

void DrawDemoScreen() {
    switch (demo.screen) {
    case 0: case 1: case 2:
        // Lines that start with a dash hang out to x = 10; the others, wrapped continuations among
        // them, are set in at 26.
        for (int i = 0; i < demo.lineCount && i < DEMO_LINES_DRAWN; i++)
            UI_DrawText(demo.lines[i][0] == '-' ? 10 : 26, demo.lineY[i], demo.lines[i],
                        TS_SMALLFONT | TS_DROPSHADOW, menuColors[CT_YELLOW]);
        break;
    case 3:
        DrawCentred(794, 245, TS_BIGFONT, CT_YELLOW);
        DrawCentred(795, 282, TS_BIGFONT, CT_YELLOW);
        if (const char *text = UI_NormalText(796))
            UI_DrawText(10, 456, text, TS_TINYFONT, menuColors[CT_WHITE]);
        break;
    case 4:
        DrawCentred(797, 8, TS_SMALLFONT, CT_YELLOW);
        DrawCentred(798, 310, TS_SMALLFONT, CT_YELLOW);
        DrawCentred(799, 456, TS_TINYFONT, CT_MDGREY);
        DrawCentred(800, 466, TS_TINYFONT, CT_MDGREY);
        break;
    case 5:
        DrawCentred(801, 18, TS_BIGFONT, CT_YELLOW);
        DrawCentred(802, 48, TS_BIGFONT, CT_YELLOW);
        // Texts 803 to 807, at y = 422 to 462.
        for (int i = 0; i < 5; i++)
            DrawCentred(803 + i, 422 + 10 * i, TS_TINYFONT, CT_MDGREY);
        break;
    default: break;
    }
}

// Draws the current screen, then moves on once the deadline has passed. All changes of screen
// happen here; Demo_Key only makes the deadline pass early.
void Demo_Draw(menu_t *) {
    // Past the last screen the index is 6 or more, which would read beyond demoPictures.
    if (demo.screen < DEMO_SCREENS) {
        ui.SetDrawColor(menuColors[CT_WHITE]);
        UI_DrawNamedPic(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, demoPictures[demo.screen]);
        ui.SetDrawColor(nullptr);
        DrawDemoScreen();
    }
    if (!PastDeadline())
        return;
    ClearDemoLines();
    demo.screen++;
    // Must come before the logout screen is opened below, since that sets the shared deadline to
    // its own, shorter time.
    screenDeadline = uis.realtime + DEMO_SCREEN_MS;
    // Screen 0 had its texts wrapped on opening. Screens 3 to 5 draw theirs at fixed places and
    // need no lines.
    if (demo.screen == 1)
        WrapDemoTexts(784, 787);
    else if (demo.screen == 2)
        WrapDemoTexts(788, 793);
    else if (demo.screen >= DEMO_SCREENS)
        UI_OpenLogoutScreen();
}

int Demo_Key(int key) {
    if (key == K_SPACE || key == K_ENTER || key == K_MOUSE1) {
        screenDeadline = 0;
    } else if (key == K_ESCAPE) {
        screenDeadline = 0;
        // The next draw then shows no demo screen, raises the index to 7 and goes straight to the
        // logout screen.
        demo.screen = DEMO_SCREENS;
    }
    return uis.outSound;
}

} // namespace

// The flag stays set after the splash has closed, so it records that the splash was opened, not
// that it is on screen. Clearing it makes UI_WelcomeSplashShown report false again.
void UI_ResetMenusOnLoad() { welcomeMenu.initialized = 0; }

bool UI_WelcomeSplashShown() { return welcomeMenu.initialized != 0; }

void UI_SplashScreens_Cache() {
    ui.LoadShaderNoMip(SUIT_PICTURE);
    ui.RegisterSfx(WELCOME_VOICE);
    ui.RegisterSfx(LOGOUT_VOICE);
    ui.RegisterSfx(STUDIO_SOUND);
    ui.LoadShaderNoMip("menu/common/bird_bracket");
    ui.LoadShaderNoMip("menu/common/ostrel");
}

void UI_OpenWelcomeSplash() {
    UI_HideCursor();
    ui.LoadShaderNoMip(SUIT_PICTURE);
    const int voice = ui.RegisterSfx(WELCOME_VOICE);
    SetUpPage(&welcomeMenu, Welcome_Draw, Welcome_Key);
    // Has to follow SetUpPage, which clears it.
    welcomeMenu.initialized = 1;
    ui.PlayLocalSound(voice, UI_CHANNEL_TYPING);
    uis.versionHidden = 1;
    screenDeadline = uis.realtime + WELCOME_MS;
    welcomeTimedFromFirstFrame = uis.realtime == 0;
    UI_PushMenu(&welcomeMenu);
    ui.SetInputFocus(KEYCATCH_UI);
}

void UI_OpenLogoutScreen() {
    ui.LoadShaderNoMip(SUIT_PICTURE);
    const int voice = ui.RegisterSfx(LOGOUT_VOICE);
    SetUpPage(&logoutMenu, Logout_Draw, Logout_Key);
    ui.PlayLocalSound(voice, UI_CHANNEL_TYPING);
    uis.versionHidden = 1;
    screenDeadline = uis.realtime + LOGOUT_MS;
    UI_PushMenu(&logoutMenu);
    ui.SetInputFocus(KEYCATCH_UI);
}

// Sets no input focus itself; UI_PushMenu does that.
void UI_OpenStudioSplash() {
    const int sound = ui.RegisterSfx(STUDIO_SOUND);
    ui.LoadShaderNoMip("menu/common/bird_bracket");
    ui.LoadShaderNoMip("menu/common/ostrel");
    SetUpPage(&studioMenu, Studio_Draw, Studio_Key);
    UI_PushMenu(&studioMenu);
    ui.PlayLocalSound(sound, UI_CHANNEL_TYPING);
    uis.versionHidden = 1;
    screenDeadline = uis.realtime + STUDIO_MS;
}

void UI_OpenDemoScreens() {
    for (const char *picture : demoPictures)
        ui.LoadShaderNoMip(picture);
    // Zeroing alone would leave nextY at 0 and start the text at the top of the screen;
    // ClearDemoLines moves it to 300 before the first texts are wrapped.
    demo = demoState_t{};
    ClearDemoLines();
    WrapDemoTexts(780, 783);
    SetUpPage(&demoMenu, Demo_Draw, Demo_Key);
    uis.versionHidden = 1;
    screenDeadline = uis.realtime + DEMO_SCREEN_MS;
    UI_PushMenu(&demoMenu);
    ui.SetInputFocus(KEYCATCH_UI);
}
