// The quit menu: yes and no, and a schematic of the ship whose parts are explained in turn.
// Confirming leads to the logout screen, the demo screens of the restricted mode, or, in the
// ship tour, the tour's save dialog.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstdlib>
#include <cstring>

namespace {

// The part rows 44 to 52 are numbers passed to UI_QuitMenuSelectPart and kept in qs.row;
// subtracting FIRST_PART_ROW turns one into an index into quitParts. The last row doubles as the
// whole ship, so the two constants must stay equal.
enum {
    ID_NO = 109, ID_YES = 110, ID_BACK = 121, ID_STUDIO = 310,
    FIRST_PART_ROW = 44, LAST_PART_ROW = 52, WHOLE_SHIP_ROW = 52,
    PART_CYCLE_MS = 5000, CHOSEN_PART_HOLD_MS = 10000, FIRST_PART_DELAY_MS = 100,
    QUIT_ITEMS = 22, DESCRIPTION_LINES = 6, DESCRIPTION_CHARS = 512, DESCRIPTION_WIDTH = 227,
};

// One menu item as data. UI_QuitMenu copies it into a bitmap or a text item according to type:
// width and height are used by bitmaps alone, style and the second and third button ids by texts
// alone. A bitmap takes buttonId as the text drawn on it.
struct quitRow_t {
    unsigned type;
    int id, x, y;
    const char *picture;
    int width, height;
    int buttonId, buttonId2, buttonId3;
    unsigned flags;
    int style;
    int color;
    menuEventFunc_t callback;
};

const unsigned LABEL = MIF_MOUSEONLY | MIF_HIGHLIGHT_IF_FOCUS;
const unsigned LABEL_RIGHT = LABEL | MIF_RIGHT_JUSTIFY;
// Part pictures start hidden; UI_QuitMenuSelectPart clears MIF_HIDDEN while their part is being
// explained.
const unsigned PART_PICTURE = MIF_HIDDEN | MIF_INACTIVE;
// Declared ahead because the table below stores its address.
void QuitMenuEvent(menuItem_t *item, int event);

// Items in the order they are added; each part picture sits just before its label.
const quitRow_t quitRows[QUIT_ITEMS] = {
    { MIT_BITMAP, ID_YES, 152, 81, "menu/new/bar1.tga", 130, 18, 79, 0, 0, MIF_HIGHLIGHT_IF_FOCUS, 0, CT_DKPURPLE1, QuitMenuEvent },
    { MIT_BITMAP, ID_NO, 152, 105, "menu/new/bar1.tga", 130, 18, 80, 0, 0, MIF_HIGHLIGHT_IF_FOCUS, 0, CT_DKPURPLE1, QuitMenuEvent },
    { MIT_BITMAP, ID_BACK, 482, 136, "menu/new/bar1.tga", 130, 18, 0, 0, 0, MIF_HIGHLIGHT_IF_FOCUS, 0, CT_DKPURPLE1, QuitMenuEvent },
    { MIT_BITMAP, 0, 30, 180, "menu/special/hvn_1.tga", 1024, 256, 0, 0, 0, MIF_INACTIVE, 0, CT_LTBLUE1, nullptr },
    { MIT_TEXT, 308, 30, 325, nullptr, 0, 0, 53, 0, 0, LABEL, TS_BIGFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 250, 198, "menu/halvern/bridge.tga", 32, 32, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 309, 152, 195, nullptr, 0, 0, 54, 0, 0, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 314, 243, "menu/halvern/rcs.tga", 32, 16, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 307, 283, 180, nullptr, 0, 0, 52, 0, 0, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 470, 265, "menu/halvern/warpnac.tga", 256, 32, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 306, 560, 180, nullptr, 0, 0, 51, 0, 0, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 439, 269, "menu/halvern/intakor.tga", 32, 32, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 305, 489, 322, nullptr, 0, 0, 50, 0, 0, LABEL, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 357, 244, "menu/halvern/mid_hull.tga", 32, 8, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 304, 381, 322, nullptr, 0, 0, 48, 49, 0, LABEL, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 330, 296, "menu/halvern/bottom_strip.tga", 16, 16, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 303, 316, 322, nullptr, 0, 0, 47, 0, 0, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 273, 265, "menu/halvern/photon_launch.tga", 16, 16, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 302, 250, 278, nullptr, 0, 0, 44, 45, 46, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_BITMAP, 0, 99, 225, "menu/halvern/zeltor_strip.tga", 256, 16, 0, 0, 0, PART_PICTURE, 0, CT_LTGOLD1, nullptr },
    { MIT_TEXT, 301, 152, 290, nullptr, 0, 0, 43, 0, 0, LABEL_RIGHT, TS_TINYFONT, CT_DKBROWN1, UI_MainMenuEvent },
    { MIT_TEXT, ID_STUDIO, 97, 398, nullptr, 0, 0, 184, 0, 0, LABEL, TS_SMALLFONT, CT_LTBROWN1, UI_MainMenuEvent },
};

// Ties a label's item id to the leader picture drawn while the part is selected and to the id of
// its explanation, which WrapDescription looks up with UI_NormalText.
struct quitPart_t {
    int label;
    const char *leader;   // null: the whole ship has none
    int leaderX, leaderY, leaderW, leaderH;
    int description;
};

// Indexed by row minus FIRST_PART_ROW, so the order here is the order of the automatic tour. Each
// label id must also occur in quitRows, because Label and PartPicture use the result of ItemIndex
// unchecked.
const quitPart_t quitParts[LAST_PART_ROW - FIRST_PART_ROW + 1] = {
    { 309, "menu/common/square.tga", 156, 198, 93, 1, 271 },
    { 301, "menu/halvern/swoop1.tga", 155, 229, 16, 64, 272 },
    { 302, "menu/halvern/swoop2.tga", 252, 272, 32, 32, 273 },
    { 303, "menu/halvern/swoop3.tga", 318, 310, 32, 32, 274 },
    { 304, "menu/halvern/swoop4.tga", 366, 247, 16, 128, 275 },
    { 305, "menu/halvern/swoop5.tga", 457, 281, 64, 64, 276 },
    { 306, "menu/halvern/swoop6.tga", 563, 181, 64, 128, 277 },
    { 307, "menu/halvern/swoop7.tga", 288, 183, 64, 128, 278 },
    { 308, nullptr, 0, 0, 0, 0, 279 },
};

menu_t quitMenu;
union quitItem_t {
    menuBitmap_t bitmap;
    menuText_t text;
};
// Runs parallel to quitRows: item i is built from row i, which is why an index found in the table
// by ItemIndex is valid here too.
quitItem_t quitItems[QUIT_ITEMS];

// The sensor sweep and the columns of changing numbers.
enum {
    NUMBER_COLUMNS = 6, NUMBER_ROWS = 5, NUMBER_GROUPS = 4, NUMBER_REVEAL_MS = 50, NUMBER_HOLD_MS = 6000,
    SWEEP_STEP_MS = 75, SWEEP_STEP = 7, SWEEP_START = 77, SWEEP_END = 550,
};
const int numberColumnX[NUMBER_COLUMNS] = { 368, 423, 463, 526, 581, 601 };
const int numberColumnDigits[NUMBER_COLUMNS] = { 9, 6, 9, 9, 2, 2 };
// The columns each reveal step shows: the last three come together.
const int numberGroupOf[NUMBER_COLUMNS] = { 0, 1, 2, 3, 3, 3 };
// The sweep is drawn as two markers, one at each of these heights, sharing the same x.
const int sweepMarkerY[2] = { 353, 167 };

struct quitState_t {
    int row;   // 0 before the first part is shown
    int nextPartTime;
    char description[DESCRIPTION_LINES][DESCRIPTION_CHARS];
    int descriptionLines;
    // In states 1 to 4 the next group to appear is the state minus one, so state 1 means the new
    // numbers are chosen but still not shown.
    int numberState;   // 1..4 groups shown so far, 5: new numbers due
    int nextNumberTime;
    int sweepX;
    int nextSweepTime;
};
// Shared by the drawing code, the timers and UI_QuitMenuSelectPart; UI_QuitMenu resets it whenever
// the menu is built.
quitState_t qs;
menuGraphic_t numbers[NUMBER_COLUMNS * NUMBER_ROWS];
int sensorPing;

// Finds the first row with this id, or -1. Plain pictures share id 0, so they can't be told apart
// this way and are reached through the label that follows them.
int ItemIndex(int id) {
    for (int i = 0; i < QUIT_ITEMS; i++)
        if (quitRows[i].id == id)
            return i;
    return -1;
}

// For example row 44 gives quitParts[0], label 309, which is item 6; its picture is item 5. The
// row must lie in 44 to 52, so a qs.row of 0 has to be ruled out first.
menuText_t &Label(int row) { return quitItems[ItemIndex(quitParts[row - FIRST_PART_ROW].label)].text; }

// The part picture is the item added just before the part's label.
menuBitmap_t &PartPicture(int row) { return quitItems[ItemIndex(quitParts[row - FIRST_PART_ROW].label) - 1].bitmap; }

// Greedy word wrap into qs.description, measured character by character with one extra unit for
// each. Text beyond six lines is dropped, and a missing text leaves no lines.
void WrapDescription(int normalId) {
    qs.descriptionLines = 0;
    const char *text = UI_NormalText(normalId);
    if (!text)
        return;
    const char *lineStart = text, *lastSpace = nullptr;
    int width = 0;
    for (const char *p = text; *p && qs.descriptionLines < DESCRIPTION_LINES; p++) {
        // Noted before the width test, so when the space itself is what overflows the line, the
        // word just finished still stays on it.
        if (*p == ' ')
            lastSpace = p;
        const char one[2] = { *p, '\0' };
        width += UI_TextWidth(one, TS_TINYFONT) + 1;
        // A word wider than the line has no space to break at, so it runs on past the limit until
        // the next space.
        if (width <= DESCRIPTION_WIDTH || !lastSpace)
            continue;
        // The break space is left out, and the line is cut at 511 characters to leave room for the
        // terminator.
        const int length = int(lastSpace - lineStart) < DESCRIPTION_CHARS - 1 ? int(lastSpace - lineStart) : DESCRIPTION_CHARS - 1;
        memcpy(qs.description[qs.descriptionLines], lineStart, size_t(length));
        qs.description[qs.descriptionLines++][length] = '\0';
        lineStart = lastSpace + 1;
        lastSpace = nullptr;
        width = 0;
        // The characters from the new line start through p have already been passed by the outer
        // loop, so their width is counted again here. If the break was at p itself, nothing is
        // left to measure and the width stays 0.
        for (const char *q = lineStart; q <= p; q++) {
            const char c[2] = { *q, '\0' };
            width += UI_TextWidth(c, TS_TINYFONT) + 1;
        }
    }
    // What remains after the last break becomes the final line. The test on lineStart avoids an
    // empty line when the text ended at a break.
    if (qs.descriptionLines < DESCRIPTION_LINES && *lineStart)
        Q_strncpyz(qs.description[qs.descriptionLines++], lineStart, DESCRIPTION_CHARS);
}

// The restricted mode is tested first and so wins over the tour. The tour's dialog opens only with
// cg_virtualHalvern at 1 and lumidromeVariant unset.
void Quit() {
    if (ui.CvarFloatValue("fs_restrict") == 1)
        UI_OpenDemoScreens();
    else if (ui.CvarFloatValue("cg_virtualHalvern") != 1 || uis.lumidromeVariant)
        UI_OpenLogoutScreen();
    else
        UI_TourSaveDialog(1);
}

void QuitMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_YES)
        Quit();
    else if (item->id == ID_NO || item->id == ID_BACK)
        UI_PopMenu();
}

int QuitMenu_Key(int key) {
    if (key == 'Y' || key == 'y') {
        Quit();
    } else if (key == 'N' || key == 'n') {
        UI_PopMenu();
    } else if (key == K_LEFTARROW || key == K_RIGHTARROW || key == K_KP_LEFTARROW || key == K_KP_RIGHTARROW) {
        // The arrows reach the default handler as Tab and so do whatever Tab does there.
        key = K_TAB;
    }
    return Menu_HandleKeyDefault(&quitMenu, key);
}

// Fills the list column by column, five cells each, at heights 54, 68, 82, 96 and 110. The last
// values tie a cell to its column's digit count and reveal group.
void BuildNumbers() {
    for (int c = 0; c < NUMBER_COLUMNS; c++)
        for (int r = 0; r < NUMBER_ROWS; r++)
            numbers[c * NUMBER_ROWS + r] = menuGraphic_t{ 0, 0, numberColumnX[c], 54 + 14 * r, 6, 10, nullptr, 0, 0, 0,
                                                          numberColumnDigits[c], 0, 0, TS_TINYFONT, CT_DKPURPLE2,
                                                          numberGroupOf[c], 0, 0 };
}

// Advances at most one step per frame. A cycle chooses new numbers, reveals four groups 50 ms
// apart with a sound for each, then holds for 6000 ms, about 6.2 seconds in all.
void NumberStep() {
    if (uis.realtime < qs.nextNumberTime)
        return;
    if (qs.numberState >= 5 || qs.numberState <= 0) {
        for (menuGraphic_t &n : numbers) {
            n.c = UI_RandomNumberOfDigits(n.b, rand());
            // Takes the cells out of display until their group's turn, when the kind is set to
            // MG_NUMBER again.
            n.kind = 0;
        }
        qs.numberState = 1;
        qs.nextNumberTime = uis.realtime + NUMBER_REVEAL_MS;
        return;
    }
    const int group = qs.numberState - 1;
    for (menuGraphic_t &n : numbers)
        if (n.own1 == group)
            n.kind = MG_NUMBER;
    ui.PlayLocalSound(uis.extraSounds[1], UI_CHANNEL_VOICE);
    // After the fourth group the state becomes 5, which selects the long hold and makes the next
    // step choose new numbers.
    qs.numberState++;
    qs.nextNumberTime = uis.realtime + (qs.numberState > NUMBER_GROUPS ? NUMBER_HOLD_MS : NUMBER_REVEAL_MS);
    if (qs.numberState > NUMBER_GROUPS)
        qs.numberState = 5;
}

// Moves the markers 7 units at most once every 75 ms. From 77 they reach 546; the next step would
// give 553, past the end, so they return to 77. A slow frame delays the sweep and is not made up
// for.
void SweepStep() {
    if (uis.realtime < qs.nextSweepTime)
        return;
    qs.nextSweepTime = uis.realtime + SWEEP_STEP_MS;
    qs.sweepX += SWEEP_STEP;
    if (qs.sweepX > SWEEP_END) {
        qs.sweepX = SWEEP_START;
        ui.PlayLocalSound(sensorPing, 1);
    } else if (qs.sweepX >= 305 && qs.sweepX <= 313) {
        ui.PlayLocalSound(sensorPing, 1);
    }
}

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

void DrawFixedDecoration() {
    static const struct { int y; const char *text; } leftNumbers[] = {
        { 66, "8722" }, { 84, "35" }, { 188, "1184-6" }, { 206, "29" }, { 395, "6620" },
    };
    for (const auto &n : leftNumbers)
        Tiny(74, n.y, n.text);
    const float *purple = menuColors[CT_DKPURPLE2];
    UI_FillRect(30, 364, 47, 25, purple);
    UI_FillRect(80, 364, 247, 7, purple);
    UI_FillRect(387, 364, 225, 7, purple);
    UI_FillRect(30, 392, 47, 40, purple);
    UI_FillRect(80, 425, 532, 7, purple);
    ui.SetDrawColor(purple);
    UI_DrawNamedPic(327, 364, 16, 32, "menu/common/swoop1.tga");
    UI_DrawNamedPic(371, 364, 16, 32, "menu/common/swoop2.tga");
    // Puts the draw colour back so that pictures drawn afterwards are not tinted purple.
    ui.SetDrawColor(nullptr);
}

// Drawing also drives the timers, so the sweep, the numbers and the tour of parts advance only
// while this menu is drawn.
void QuitMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    DrawFixedDecoration();
    Menu_DrawDefault(menu);
    SweepStep();
    for (int y : sweepMarkerY)
        UI_FillRect(float(qs.sweepX), float(y), 8, 8, menuColors[CT_LTBLUE1]);
    // Row 0, just after opening, and row 52 both lead to 44; otherwise the next row follows. The
    // items are already drawn by now, so the leader and description change in this frame but the
    // label and part picture in the next.
    if (uis.realtime >= qs.nextPartTime) {
        ui.PlayLocalSound(uis.extraSounds[0], UI_CHANNEL_TYPING);
        UI_QuitMenuSelectPart(qs.row == 0 || qs.row >= LAST_PART_ROW ? FIRST_PART_ROW : qs.row + 1, 0);
    }
    if (qs.row) {
        const quitPart_t &part = quitParts[qs.row - FIRST_PART_ROW];
        if (part.leader) {
            ui.SetDrawColor(menuColors[CT_LTGOLD1]);
            UI_DrawNamedPic(float(part.leaderX), float(part.leaderY), float(part.leaderW), float(part.leaderH), part.leader);
            ui.SetDrawColor(nullptr);
        }
    }
    NumberStep();
    UI_DrawGraphicsList(numbers, NUMBER_COLUMNS * NUMBER_ROWS);
    for (int i = 0; i < qs.descriptionLines; i++)
        UI_DrawText(384, 374 + 12 * i, qs.description[i], TS_TINYFONT, menuColors[CT_LTGOLD1]);
    uis.versionHidden = 0;
}

} // namespace

// Also registers the ping that SweepStep plays, so it has to run before the menu is drawn;
// UI_QuitMenu calls it first.
void UI_QuitMenu_Cache() {
    ui.LoadShaderNoMip("menu/common/corner_ur_18_60.tga");
    ui.LoadShaderNoMip("menu/common/swoop1.tga");
    ui.LoadShaderNoMip("menu/common/swoop2.tga");
    sensorPing = ui.RegisterSfx("sound/interface/sensorping.wav");
    for (const quitRow_t &row : quitRows)
        if (row.picture)
            ui.LoadShaderNoMip(row.picture);
    for (const quitPart_t &part : quitParts)
        if (part.leader)
            ui.LoadShaderNoMip(part.leader);
}

// Makes a part the one being explained and restarts the timer; a row outside 44 to 52 is ignored.
// A non-zero hold keeps the part for 10 seconds instead of 5 before the tour moves on from it.
void UI_QuitMenuSelectPart(int row, int hold) {
    if (row < FIRST_PART_ROW || row > LAST_PART_ROW)
        return;
    // Undoes the previous selection while qs.row still names it, so this must come before the new
    // row is stored. Row 0 means there is nothing to undo.
    if (qs.row) {
        Label(qs.row).color = CT_DKBROWN1;
        // The whole ship is item 3, the large picture that stays visible, so it is recoloured
        // where a part's picture is hidden or shown.
        if (qs.row == WHOLE_SHIP_ROW)
            quitItems[3].bitmap.color = CT_LTBLUE1;
        else
            PartPicture(qs.row).generic.flags |= MIF_HIDDEN;
    }
    qs.row = row;
    Label(row).color = CT_YELLOW;
    WrapDescription(quitParts[row - FIRST_PART_ROW].description);
    if (row == WHOLE_SHIP_ROW)
        quitItems[3].bitmap.color = CT_LTGOLD1;
    else
        PartPicture(row).generic.flags &= ~MIF_HIDDEN;
    qs.nextPartTime = uis.realtime + (hold ? CHOSEN_PART_HOLD_MS : PART_CYCLE_MS);
}

// Rebuilds the menu from quitRows on every call, so colours and flags changed by an earlier
// selection don't carry over.
menu_t *UI_QuitMenu() {
    UI_QuitMenu_Cache();
    UI_SetUpPage(quitMenu, 4, 280, QuitMenu_Draw, QuitMenu_Key);
    quitMenu.initialized = 1;
    for (int i = 0; i < QUIT_ITEMS; i++) {
        const quitRow_t &row = quitRows[i];
        quitItem_t &item = quitItems[i];
        item = quitItem_t{};
        menuItem_t &g = row.type == MIT_BITMAP ? item.bitmap.generic : item.text.generic;
        g.type = row.type;
        g.id = row.id;
        g.x = row.x;
        g.y = row.y;
        g.flags = row.flags;
        g.callback = row.callback;
        if (row.type == MIT_BITMAP) {
            menuBitmap_t &b = item.bitmap;
            g.name = row.picture;
            b.width = row.width;
            b.height = row.height;
            b.color = row.color;
            // Only pictures with a callback, the three buttons, get a focus colour.
            b.focusColor = row.callback ? CT_LTPURPLE1 : 0;
            b.textId = row.buttonId;
            b.textX = 5;
            b.textY = 1;
            b.textColor = CT_BLACK;
            b.textFocusColor = CT_WHITE;
        } else {
            menuText_t &t = item.text;
            t.buttonId = row.buttonId;
            t.buttonId2 = row.buttonId2;
            t.buttonId3 = row.buttonId3;
            // Right-justified labels need both the item flag and the text style, so the style is
            // derived from the flag to keep the two in step.
            t.style = row.style | ((row.flags & MIF_RIGHT_JUSTIFY) ? TS_RIGHT : 0);
            t.color = row.color;
            t.focusColor = CT_WHITE;
        }
        Menu_AddItem(&quitMenu, &item);
    }
    // Row 0 matches the freshly built items, in which no label is highlighted and the part
    // pictures are hidden.
    qs = quitState_t{};
    qs.nextPartTime = uis.realtime + FIRST_PART_DELAY_MS;
    // The numbers are due at once; the sweep starts at its left end.
    BuildNumbers();
    qs.numberState = 5;
    qs.nextNumberTime = uis.realtime;
    qs.sweepX = SWEEP_START;
    qs.nextSweepTime = uis.realtime + SWEEP_STEP_MS;
    return &quitMenu;
}
