// The in-game menu's screen: seven buttons (their actions are in ui_ingame.cpp) around a picture
// of the player's suit whose eight parts are explained in turn in a text panel.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstring>

namespace {

// Ids 124, 125, 111, 113, 108 and 126 must match the enum in ui_ingame.cpp, where the activated
// item's id picks the action. A suit label's id is its topic plus 311, so topics 10 to 17 become
// 321 to 328, the range that file hands to UI_SuitPanel_Choose.
enum {
    ID_RESUME = 124, ID_SAVE = 125, ID_LOAD = 111, ID_SETTINGS = 105, ID_LEAVE = 113, ID_QUIT = 108,
    ID_SCREENSHOT = 126,
    BUTTON_COUNT = 7, CAPPED_BUTTONS = 6,
    FIRST_TOPIC = 10, LAST_TOPIC = 17, TOPIC_COUNT = LAST_TOPIC - FIRST_TOPIC + 1,
    LABEL_ID_OFFSET = 311,   // label id = topic + 311
    ADVANCE_MS = 5000, CHOSEN_TOPIC_HOLD_MS = 10000,
    PANEL_LINES = 8, PANEL_LINE_CHARS = 512, PANEL_LINE_WIDTH = 158,
};

struct inGameButton_t {
    int id, x, y, buttonId;
    const char *picture;
    int height;
    menuEventFunc_t callback;
};

// Order matters here: DrawButtonEndCaps puts a left cap on the first CAPPED_BUTTONS rows, so the
// square screenshot button has to stay last. Settings is the one row whose event goes to the main
// menu's handler.
const inGameButton_t inGameButtons[BUTTON_COUNT] = {
    { ID_RESUME, 129, 62, 146, "menu/new/bar1.tga", 18, UI_InGameMenuEvent },
    { ID_SAVE, 129, 86, 8, "menu/new/bar1.tga", 18, UI_InGameMenuEvent },
    { ID_LOAD, 129, 109, 9, "menu/new/bar1.tga", 18, UI_InGameMenuEvent },
    { ID_SETTINGS, 305, 62, 171, "menu/new/bar1.tga", 18, UI_MainMenuEvent },
    { ID_LEAVE, 305, 86, 18, "menu/new/bar1.tga", 18, UI_InGameMenuEvent },
    { ID_QUIT, 305, 109, 19, "menu/new/bar1.tga", 18, UI_InGameMenuEvent },
    { ID_SCREENSHOT, 481, 77, 177, "menu/common/square.tga", 36, UI_InGameMenuEvent },
};

// One row per suit part: where its label stands, the picture laid over the part, the leader
// picture drawn while the topic is current, and the id of its description. Row i belongs to topic
// FIRST_TOPIC + i, and also to labels[i] and partPictures[i].
struct suitTopic_t {
    int labelX, labelY;
    bool rightAligned;
    const char *part;
    int partX, partY, partW, partH;
    const char *leader;
    int leaderX, leaderY, leaderW, leaderH;
    int description;   // menuNormalText id
};

const suitTopic_t suitTopics[TOPIC_COUNT] = {
    { 148, 228, true, "menu/suit/power_conv.tga", 201, 263, 32, 32, "menu/suit/power_conv_break.tga", 150, 232, 64, 32, 262 },
    { 252, 185, false, "menu/suit/voxpin.tga", 219, 220, 16, 16, "menu/suit/voxpin_break.tga", 226, 192, 32, 32, 263 },
    { 312, 320, false, "menu/suit/direct_log_circ.tga", 338, 278, 32, 16, "menu/suit/direc_log_break.tga", 312, 285, 32, 32, 264 },
    { 466, 242, false, "menu/suit/energy_pack.tga", 387, 266, 32, 16, "menu/suit/ener_pack_break.tga", 402, 248, 64, 32, 265 },
    { 254, 158, false, "menu/suit/multi_wavegen.tga", 183, 206, 64, 16, "menu/suit/multi_ph_break.tga", 188, 162, 64, 64, 266 },
    { 127, 320, false, "menu/suit/pass_acscan.tga", 155, 278, 32, 32, "menu/suit/direc_log_break.tga", 127, 285, 32, 32, 267 },
    { 490, 295, false, "menu/suit/pouches.tga", 419, 295, 16, 32, "menu/suit/ener_pack_break.tga", 428, 300, 64, 32, 268 },
    { 472, 281, false, "menu/suit/trans_buff.tga", 402, 264, 16, 16, "menu/suit/trans_buff_break.tga", 421, 268, 64, 32, 269 },
};

const char SUIT_PICTURE[] = "menu/suit/breakout_suit.tga";

// These stay at file level because UI_SuitPanel_Select changes colours and flags in place long
// after the items were added to the menu.
menu_t inGameMenu;
menuBitmap_t buttons[BUTTON_COUNT];
menuText_t labels[TOPIC_COUNT];
menuBitmap_t partPictures[TOPIC_COUNT];

// The text panel. The next-advance time outlives the menu, so reopening after a while in the
// game moves on at once.
struct suitPanel_t {
    int topic;          // FIRST_TOPIC..LAST_TOPIC
    // False from the build until the first selection, which keeps the leader off the suit while no
    // description is showing.
    bool leaderShown;   // the current topic's leader is on the suit
    char lines[PANEL_LINES][PANEL_LINE_CHARS];
};
suitPanel_t panel;
// In uis.realtime milliseconds. It is set only when a topic is advanced or chosen, and building
// the menu leaves it alone.
int nextAdvanceTime;

// Turns a topic into a row of the parallel arrays, 10 to 0 and 17 to 7. There is no range check,
// so panel.topic must hold a valid topic before it is used here.
int Index(int topic) { return topic - FIRST_TOPIC; }

// The extra unit stands for the gap after each character, so a line's width is the plain sum of
// its characters.
int CharWidth(char c) {
    const char one[2] = { c, '\0' };
    return UI_TextWidth(one, TS_TINYFONT) + 1;
}

// Copies from `from` up to but not including `to`, cut to 511 characters so the terminator still
// fits.
void StoreLine(int line, const char *from, const char *to) {
    int length = int(to - from);
    if (length > PANEL_LINE_CHARS - 1)
        length = PANEL_LINE_CHARS - 1;
    memcpy(panel.lines[line], from, size_t(length));
    panel.lines[line][length] = '\0';
}

// Breaks at the last blank of a line that grew too wide. A word wider than the whole line is
// cut where it overflows, and text beyond the eighth line is not shown.
void UI_SuitPanel_WrapText(int descriptionId) {
    // Clearing first leaves unused lines empty, which is how the draw code knows to skip them, and
    // blanks the panel when the id has no text.
    memset(panel.lines, 0, sizeof panel.lines);
    const char *text = UI_NormalText(descriptionId);
    if (!text)
        return;
    int line = 0, width = 0;
    const char *start = text;
    // `width` covers everything from `start` to `p` inclusive, so the line has overflowed as soon
    // as it passes 158.
    for (const char *p = text; *p; p++) {
        width += CharWidth(*p);
        if (width <= PANEL_LINE_WIDTH)
            continue;
        const char *blank = p;
        // The search stops at the start of the line, so afterwards `blank` is either on a space or
        // on the line's first character.
        while (blank > start && *blank != ' ')
            blank--;
        const char *end, *next;
        // The blank itself is dropped. If "power cell" overflows on its last letter, "power" is
        // stored and the next line starts at the "c".
        if (*blank == ' ') {
            end = blank;
            next = blank + 1;
        } else {
            // The overflowing character opens the next line. When it is also the first of its line
            // it is taken anyway, so that each cut uses up at least one character.
            end = p > start ? p : p + 1;
            next = end;
        }
        // All eight lines are filled, so the rest of the text is dropped before StoreLine could
        // write past the array.
        if (line == PANEL_LINES)
            return;
        StoreLine(line++, start, end);
        start = next;
        width = 0;
        // The characters already passed now belong to the new line and are counted again, up to
        // and including `p`, because the outer loop goes on with the one after it.
        for (const char *q = start; q <= p; q++)
            width += CharWidth(*q);
    }
    // What remains after the last break never overflowed, so it is stored whole if a line is free.
    if (line < PANEL_LINES && *start)
        StoreLine(line, start, start + strlen(start));
}

// Takes the old topic down before putting the new one up. Because of that order, selecting the
// topic that is already current still ends with its label yellow and its part visible. The timer
// is left to the callers.
void UI_SuitPanel_Select(int topic) {
    const int old = Index(panel.topic);
    labels[old].color = CT_DKBROWN1;
    partPictures[old].generic.flags |= MIF_HIDDEN;
    panel.topic = topic;
    labels[Index(topic)].color = CT_YELLOW;
    UI_SuitPanel_WrapText(suitTopics[Index(topic)].description);
    partPictures[Index(topic)].generic.flags &= ~MIF_HIDDEN;
    panel.leaderShown = true;
}

// Runs once per drawn frame and does nothing until the time has passed. An advance at 20000 sets
// the next time to 25000, and the topic moves on at the first frame later than that; after topic
// 17 it goes back to 10.
void UI_SuitPanel_Advance() {
    if (uis.realtime <= nextAdvanceTime)
        return;
    nextAdvanceTime = uis.realtime + ADVANCE_MS;
    UI_SuitPanel_Select(panel.topic >= LAST_TOPIC ? FIRST_TOPIC : panel.topic + 1);
    ui.PlayLocalSound(uis.extraSounds[0], UI_CHANNEL_KEYS);   // button3
}

void DrawButtonEndCaps() {
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    for (int i = 0; i < CAPPED_BUTTONS; i++)
        UI_DrawNamedPic(float(inGameButtons[i].x - 14), float(inGameButtons[i].y), 18, 18, "menu/common/barbuttonleft.tga");
    ui.SetDrawColor(nullptr);
}

void DrawPanelFrame() {
    UI_FillRect(445, 318, 4, 111, menuColors[CT_DKPURPLE2]);
    UI_FillRect(445, 318, 166, 4, menuColors[CT_DKPURPLE2]);
    UI_FillRect(445, 425, 166, 4, menuColors[CT_DKPURPLE2]);
    UI_DrawText(36, 190, "4510", TS_TINYFONT, menuColors[CT_BLACK]);
    UI_DrawText(36, 400, "88-23", TS_TINYFONT, menuColors[CT_BLACK]);
}

// The suit goes down first, then the current topic's leader, and Menu_DrawDefault comes last so
// that the part pictures, which are menu items, lie on top of the suit. The panel is advanced
// before the leader and lines are drawn, so a change of topic shows complete in the same frame.
void UI_InGameMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    DrawButtonEndCaps();
    UI_DrawNamedPic(140, 170, 512, 256, SUIT_PICTURE);
    static const struct { int id, x, y; } headings[] = { { 251, 85, 162 }, { 252, 108, 406 }, { 253, 296, 406 } };
    for (const auto &h : headings)
        if (const char *text = UI_NormalText(h.id))
            UI_DrawText(h.x, h.y, text, TS_SMALLFONT, menuColors[CT_DKGOLD1]);
    DrawPanelFrame();
    UI_SuitPanel_Advance();
    if (panel.leaderShown) {
        const suitTopic_t &t = suitTopics[Index(panel.topic)];
        ui.SetDrawColor(menuColors[CT_LTGOLD1]);
        UI_DrawNamedPic(float(t.leaderX), float(t.leaderY), float(t.leaderW), float(t.leaderH), t.leader);
        ui.SetDrawColor(nullptr);
    }
    // An empty line is skipped but keeps its row: lines stand 12 units apart from 329, which puts
    // the eighth at 413, above the frame's bottom bar at 425.
    for (int i = 0; i < PANEL_LINES; i++)
        if (panel.lines[i][0])
            UI_DrawText(454, 329 + 12 * i, panel.lines[i], TS_TINYFONT, menuColors[CT_LTGOLD1]);
    Menu_DrawDefault(menu);
}

// The same test as in ui_ingame.cpp. The two must agree, or the buttons' labels and greying would
// not fit what the buttons do.
bool InShipTour() { return ui.CvarFloatValue("cg_virtualHalvern") == 1; }

void AddButtons() {
    // The game is asked before the tour cvar is read.
    const bool saveAllowed = ui.GameAllowsAction(0, "") != 0;
    const bool tour = InShipTour();
    for (int i = 0; i < BUTTON_COUNT; i++) {
        const inGameButton_t &row = inGameButtons[i];
        menuBitmap_t &b = buttons[i];
        UI_SetUpButton(b, row.id, row.x, row.y, 130, row.height, row.picture, row.buttonId, row.callback);
        if (row.id == ID_SAVE && !saveAllowed)
            b.generic.flags |= MIF_GRAYED;
        // In the tour this button runs "load virtual", so it is greyed until a save of that name
        // exists.
        if (row.id == ID_LOAD && tour && !ui.SaveExists("virtual"))
            b.generic.flags = MIF_GRAYED;
        // Only the label changes in the tour; the id stays, so the button still opens the quit
        // menu.
        if (row.id == ID_QUIT && tour)
            b.textId = 237;
        Menu_AddItem(&inGameMenu, &b);
    }
}

void AddSuitTopics() {
    for (int i = 0; i < TOPIC_COUNT; i++) {
        const suitTopic_t &t = suitTopics[i];
        menuText_t &label = labels[i];
        label = menuText_t{};
        label.generic.type = MIT_TEXT;
        label.generic.id = FIRST_TOPIC + i + LABEL_ID_OFFSET;
        label.generic.x = t.labelX;
        label.generic.y = t.labelY;
        label.generic.flags = MIF_HIGHLIGHT_IF_FOCUS | MIF_MOUSEONLY | (t.rightAligned ? MIF_RIGHT_JUSTIFY : 0u);
        label.generic.callback = UI_InGameMenuEvent;
        label.buttonId = FIRST_TOPIC + i;
        label.style = TS_TINYFONT | (t.rightAligned ? TS_RIGHT : 0);
        label.color = CT_DKBROWN1;
        label.focusColor = CT_WHITE;
        Menu_AddItem(&inGameMenu, &label);

        menuBitmap_t &part = partPictures[i];
        part = menuBitmap_t{};
        part.generic.type = MIT_BITMAP;
        part.generic.name = t.part;
        part.generic.x = t.partX;
        part.generic.y = t.partY;
        // UI_SuitPanel_Select clears and sets only the hidden flag, so a part picture that is
        // showing remains inactive.
        part.generic.flags = MIF_HIDDEN | MIF_INACTIVE;
        part.width = t.partW;
        part.height = t.partH;
        part.color = CT_LTGOLD1;
        Menu_AddItem(&inGameMenu, &part);
    }
}

// UI_SetUpPage clears the whole menu and makes it full screen, so the fullscreen change and the
// added items have to come after it.
void BuildInGameMenu() {
    UI_InGameMenu_Cache();
    UI_SetUpPage(inGameMenu, 249, 250, UI_InGameMenu_Draw,
                 [](int key) { return Menu_HandleKeyDefault(&inGameMenu, key); });
    inGameMenu.fullscreen = 0;   // the game shows through a veil behind it
    AddButtons();
    AddSuitTopics();
    // Nothing is shown until the first advance, which then shows the topic after the first.
    panel = suitPanel_t{};
    // The zeroed panel would hold topic 0, and the first selection would then index the labels at
    // -10.
    panel.topic = FIRST_TOPIC;
}

} // namespace

void UI_InGameMenu_Cache() {
    ui.LoadShaderNoMip(SUIT_PICTURE);
    ui.LoadShaderNoMip("menu/common/barbuttonleft.tga");
    for (const suitTopic_t &t : suitTopics) {
        ui.LoadShaderNoMip(t.part);
        ui.LoadShaderNoMip(t.leader);
    }
}

// Setting menusp to 0 drops whatever menus were stacked, so this one becomes the bottom of the
// stack. It is built completely before it is pushed.
void UI_InGameMenu() {
    ui.NotifyMenuOpen();
    uis.menusp = 0;
    uis.inGame = 1;
    UI_ShowCursor();
    BuildInGameMenu();
    UI_PushMenu(&inGameMenu);
    Menu_SkipToSelectable(&inGameMenu, 1);
}

// Called with the id of a clicked label; ids outside 321 to 328 are ignored. A chosen topic stays
// for ten seconds instead of five, and the cycle then goes on from it: after choosing 14 the next
// is 15.
void UI_SuitPanel_Choose(int itemId) {
    if (itemId < FIRST_TOPIC + LABEL_ID_OFFSET || itemId > LAST_TOPIC + LABEL_ID_OFFSET)
        return;
    UI_SuitPanel_Select(itemId - LABEL_ID_OFFSET);
    nextAdvanceTime = uis.realtime + CHOSEN_TOPIC_HOLD_MS;
}

// Returns 0 while nothing is shown, which cannot be mistaken for a topic because they start at 10.
int UI_SuitPanel_Topic() { return panel.leaderShown ? panel.topic : 0; }
const char *UI_SuitPanel_Line(int i) { return i >= 0 && i < PANEL_LINES ? panel.lines[i] : ""; }
