// The main menu: eight buttons around the animated star chart, its build-up intro, the row
// cycle of the chart and the short transition into the settings.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstdlib>

namespace {

// Builds and animates the main menu. UI_MainMenu acts as a gate: it may open the welcome splash or
// the first-time setup instead, and is called again later to get past them. Once through,
// BuildMainMenu resets the items, the graphics and mm, the intro draws until it clears introTime,
// and MainMenu_Draw takes over with its timers. Clicks arrive in UI_MainMenuEvent, which also
// serves the parts of the quit menu. The timers compare against uis.realtime, so they advance as
// frames are drawn.
enum {
    ID_TOUR = 103, ID_SETTINGS_SLOW = 104, ID_SETTINGS = 105, ID_MODS = 107, ID_QUIT = 108,
    ID_NEWGAME = 119, ID_LOAD = 120, ID_SPACEMAP = 122, ID_BIOGRAPHIES = 123,
    ID_HOTSPOT_FIRST = 201, ID_HOTSPOT_LAST = 214,
    ID_QUIT_PART_FIRST = 301, ID_QUIT_PART_LAST = 309, ID_STUDIO = 310,
};

// The 14 rows 9 to 22 match the 14 hot spots; changing one count means changing the tables and
// texts indexed by the other.
enum {
    BAR_COUNT = 8, HOTSPOT_COUNT = 14, EMBLEM_COUNT = 7, NUMBER_COLUMNS = 4, NUMBER_ROWS = 6,
    FIRST_ROW = 9, LAST_ROW = 22,
    ROW_HOLD_MS = 5000, CHOSEN_ROW_HOLD_MS = 10000, NUMBER_REVEAL_MS = 50,
    SETTINGS_TRANSITION_MS = 350,
    BAR_GROW_MS = 500, BAR_FULL_WIDTH = 112, INTRO_STEP_MS = 100,
};

// The colours are indices into menuColors. buttonId is the label's text, which the intro also
// looks up because it draws the labels before the real buttons appear.
struct mainBar_t {
    int id, x, y, buttonId;
    int color, focusColor;
};

// The order here is also the order in which the intro brings in the caps and labels: down the
// first column, then the second, then the third.
const mainBar_t mainBars[BAR_COUNT] = {
    { ID_NEWGAME, 129, 62, 1, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_LOAD, 129, 86, 2, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_SETTINGS_SLOW, 129, 109, 171, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_BIOGRAPHIES, 305, 62, 7, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_SPACEMAP, 305, 86, 5, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_QUIT, 305, 109, 19, CT_DKPURPLE1, CT_LTPURPLE1 },
    { ID_TOUR, 481, 62, 238, CT_DKORANGE, CT_LTORANGE },
    { ID_MODS, 481, 86, 200, CT_DKPURPLE1, CT_LTPURPLE1 },
};

// The hot spots on the star chart, 201 to 214. The four quadrant labels (209..212) carry the
// quadrant's name and the common word; the others one label each.
struct hotSpot_t {
    int x, y, width, height;
    int buttonId;   // 0 for the quadrant labels, which name theirs by quadrant
    bool right;     // labels on the right-hand side are drawn right-aligned
};

// The position in this table matters: entry k gets id 201 + k, takes its row from hotSpotRows[k],
// and entries 8 to 11 must be the quadrants because BuildItems works out their names from k.
const hotSpot_t hotSpots[HOTSPOT_COUNT] = {
    { 190, 190, 10, 10, 25, false }, { 236, 214, 10, 10, 26, false }, { 290, 186, 10, 10, 27, false },
    { 212, 244, 10, 10, 28, false }, { 338, 196, 10, 10, 29, true },  { 372, 232, 10, 10, 30, true },
    { 326, 332, 10, 10, 31, true },  { 224, 350, 10, 10, 32, false }, { 166, 265, 43, 21, 0, false },
    { 385, 265, 40, 21, 0, true },   { 166, 291, 43, 21, 0, false },  { 385, 291, 40, 21, 0, true },
    { 276, 392, 10, 10, 33, false }, { 396, 376, 10, 10, 34, true },
};

// The row each hot spot shows when the player activates it.
const int hotSpotRows[HOTSPOT_COUNT] = { 9, 10, 11, 12, 13, 15, 14, 18, 19, 20, 21, 22, 16, 17 };

// In row order: entry 0 belongs to row 9 and entry 6 to row 15.
const char *const emblemPictures[EMBLEM_COUNT] = {
    "menu/special/orbisal.tga", "menu/special/sulmora.tga", "menu/special/pelnari.tga",
    "menu/special/omrathi.tga", "menu/special/tarkesh.tga", "menu/special/ascendry.tga",
    "menu/special/ombrix.tga",
};

menu_t mainMenu;
menuBitmap_t barItems[BAR_COUNT];
menuBitmap_t hotSpotItems[HOTSPOT_COUNT];

// Decoration of the chart: one emblem and one tiny text per row, and the number columns.
menuGraphic_t emblems[EMBLEM_COUNT];
// Indexed by row minus FIRST_ROW, not by hot spot. SelectRow turns one on through its kind and
// leaves the others at 0.
menuGraphic_t rowTexts[HOTSPOT_COUNT];
// Stored column by column: column 1, row 2 is entry 8.
menuGraphic_t numbers[NUMBER_COLUMNS * NUMBER_ROWS];

// BuildMainMenu clears this as a whole, so a new opening starts the intro counters and the row
// timer again.
struct mainMenuState_t {
    int introArrowsShown, introLabelsShown;
    int row;               // the star-chart row shown, FIRST_ROW..LAST_ROW
    // The realtime at which AnimationStep moves on to the next row.
    int nextRowTime;
    int lastStepTime;
    // numbersRevealed counts the rows of numbers now visible, across the four columns at once.
    int nextRevealTime, numbersRevealed;
    bool settingsTransition;
    // The panel stays until realtime passes this value; 0 makes the very next draw open the
    // settings.
    int settingsDeadline;
};
mainMenuState_t mm;

// The settings opened through the transition once this load; later they open at once. The
// first main menu of a load always comes through the welcome splash, which clears it.
bool settingsOpenedByTransition;

// Compares g_language with three language names, ignoring case. A missing text is skipped, and a
// language that matches none counts as the first, so the name comes first.
int QuadrantNameFirst() {
    // The third language of the language texts puts the common word before the name.
    const char *language = UI_CvarString("g_language");
    static const int languageTexts[] = { 375, 376, 776 };
    int match = 0;
    for (int i = 0; i < 3; i++) {
        const char *name = UI_NormalText(languageTexts[i]);
        if (name && !Q_stricmp(language, name)) {
            match = i;
            break;
        }
    }
    return match != 2;
}

// Emblems follow the first seven rows; the later rows show their text alone, further left.
int RowEmblem(int row) { return row - FIRST_ROW < EMBLEM_COUNT ? row - FIRST_ROW : -1; }

// The reverse of hotSpotRows. That table holds the rows 9 to 22 once each, so a valid row is
// found: row 14 gives hot spot 6, row 16 gives hot spot 12.
int RowHotSpot(int row) {
    for (int k = 0; k < HOTSPOT_COUNT; k++)
        if (hotSpotRows[k] == row)
            return k;
    return 0;
}

// Makes one row current, switching the old one off before the new one on, so selecting the same
// row again leaves it shown. The new row must lie in FIRST_ROW to LAST_ROW, as it indexes rowTexts
// unchecked.
void SelectRow(int row) {
    // After mm is cleared the row is 0, which stands for no earlier row to switch off.
    if (mm.row >= FIRST_ROW && mm.row <= LAST_ROW) {
        int old = mm.row - FIRST_ROW;
        if (RowEmblem(mm.row) >= 0)
            emblems[RowEmblem(mm.row)].kind = 0;
        rowTexts[old].kind = 0;
        hotSpotItems[RowHotSpot(mm.row)].textColor = CT_DKGOLD1;
    }
    mm.row = row;
    if (RowEmblem(row) >= 0)
        emblems[RowEmblem(row)].kind = MG_PICTURE;
    rowTexts[row - FIRST_ROW].kind = MG_TEXT;
    // With an emblem the text starts at 168, just past the picture that spans 125 to 165; without
    // one it takes the emblem's place.
    rowTexts[row - FIRST_ROW].x = RowEmblem(row) >= 0 ? 168 : 125;
    hotSpotItems[RowHotSpot(row)].textColor = CT_YELLOW;
}

// Gives the numbers new values and hides them; AnimationStep then uncovers them row by row. The
// entries must already have been built, as the call keeps the rest of their fields.
void NewNumbers() {
    for (menuGraphic_t &n : numbers) {
        n.c = UI_RandomNumberOfDigits(n.b, rand());
        n.kind = 0;
    }
    mm.numbersRevealed = 0;
    mm.nextRevealTime = uis.realtime + NUMBER_REVEAL_MS;
}

void BuildGraphics() {
    // The emblems share one place on the screen, so no more than one may be visible at a time.
    for (int i = 0; i < EMBLEM_COUNT; i++)
        emblems[i] = menuGraphic_t{ 0, 0, 125, 390, 40, 40, emblemPictures[i], 0, 0, 0, 0, 0, 0, 0, CT_WHITE, 0, 0, 0 };
    // Row 9 has text 235 and the following rows count up from there, ending with text 248 for row
    // 22.
    for (int i = 0; i < HOTSPOT_COUNT; i++)
        rowTexts[i] = menuGraphic_t{ 0, 0, 168, 419, 0, 0, nullptr, 235 + i, 0, 0, 0, 0, 0, TS_TINYFONT, CT_LTGOLD1, 0, 0, 0 };
    for (int c = 0; c < NUMBER_COLUMNS; c++)
        for (int r = 0; r < NUMBER_ROWS; r++)
            numbers[c * NUMBER_ROWS + r] =
                menuGraphic_t{ 0, 0, 550, 168 + 64 * c + 12 * r, 16, 10, nullptr, 0, 0, 0, 9, 0, 0, TS_TINYFONT, CT_DKPURPLE2, 0, 0, 0 };
    for (int i = 0; i < EMBLEM_COUNT; i++)
        UI_RegisterGraphicsList(&emblems[i], 1);
}

void BuildItems() {
    // The menu is rebuilt at each opening; without this reset the items would be appended to those
    // of the last one.
    mainMenu.nitems = 0;
    for (int i = 0; i < BAR_COUNT; i++) {
        const mainBar_t &b = mainBars[i];
        menuBitmap_t &item = barItems[i];
        UI_SetUpButton(item, b.id, b.x, b.y, 130, 18, "menu/new/bar1.tga", b.buttonId, UI_MainMenuEvent);
        // The bar colours come from the table and are set after the common button set-up.
        item.color = b.color;
        item.focusColor = b.focusColor;
        Menu_AddItem(&mainMenu, &item);
    }
    const bool nameFirst = QuadrantNameFirst();
    for (int k = 0; k < HOTSPOT_COUNT; k++) {
        const hotSpot_t &h = hotSpots[k];
        menuBitmap_t &item = hotSpotItems[k];
        UI_SetUpBitmap(item, ID_HOTSPOT_FIRST + k, h.x, h.y, h.width, h.height, "menu/common/square2.tga");
        item.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        item.generic.callback = UI_MainMenuEvent;
        item.color = CT_DKPURPLE1;
        item.focusColor = CT_LTPURPLE1;
        if (h.buttonId) {
            item.textId = h.buttonId;
        } else {
            // Entry 8 uses text 38 and entry 11 text 41; text 42 is the common word. The language
            // decides which of the two is drawn first.
            const int quadrant = 38 + (k - 8);
            item.textId = nameFirst ? quadrant : 42;
            item.textId2 = nameFirst ? 42 : quadrant;
        }
        // Left-hand labels begin two units past the square. Right-hand ones are right-aligned to
        // two units before it, so they extend to the left.
        item.textX = h.right ? -2 : h.width + 2;
        item.textStyle = TS_TINYFONT | (h.right ? TS_RIGHT : 0);
        item.textColor = CT_DKGOLD1;
        item.textFocusColor = CT_WHITE;
        Menu_AddItem(&mainMenu, &item);
    }
}

void NewSliderTargets();

// Called once per normal draw. When the row's time is up it moves to the next row, going from 22
// back to 9, and starts new numbers and slider targets.
void AnimationStep() {
    if (uis.realtime >= mm.nextRowTime) {
        ui.PlayLocalSound(uis.extraSounds[0], UI_CHANNEL_KEYS);
        SelectRow(mm.row >= LAST_ROW ? FIRST_ROW : mm.row + 1);
        mm.nextRowTime = uis.realtime + ROW_HOLD_MS;
        NewNumbers();
        NewSliderTargets();
    }
    // Shows one line of the four columns per step. The next time is counted from now, so a slow
    // frame delays the remaining lines and does not reveal several together.
    if (mm.numbersRevealed < NUMBER_ROWS && uis.realtime >= mm.nextRevealTime) {
        for (int c = 0; c < NUMBER_COLUMNS; c++)
            numbers[c * NUMBER_ROWS + mm.numbersRevealed].kind = MG_NUMBER;
        mm.numbersRevealed++;
        mm.nextRevealTime = uis.realtime + NUMBER_REVEAL_MS;
    }
}

// Draws the first count caps in table order: the intro passes the number reached so far, the
// normal draw passes the full set.
void DrawBarCaps(int count) {
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    // A cap starts 14 units left of its bar and is 16 wide, so it overlaps the bar by two units
    // and leaves no gap.
    for (int i = 0; i < count && i < BAR_COUNT; i++)
        UI_DrawNamedPic(float(mainBars[i].x - 14), float(mainBars[i].y), 16, 18, "menu/common/left_arrow.tga");
    ui.SetDrawColor(nullptr);
}

// Used by both the intro and the normal draw, so the chart does not change when one follows the
// other.
void DrawStarChart() {
    // The frame leaves its footer colour set; the chart has colours of its own and is drawn untinted.
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawNamedPic(168, 168, 256, 256, "menu/special/quadrants.tga");
    // Its four corners: one picture, mirrored for the others.
    UI_DrawNamedPic(150, 150, 32, 32, "menu/common/corner_lu.tga");
    UI_DrawNamedPic(442, 150, -32, 32, "menu/common/corner_lu.tga");
    UI_DrawNamedPic(150, 442, 32, -32, "menu/common/corner_lu.tga");
    UI_DrawNamedPic(442, 442, -32, -32, "menu/common/corner_lu.tga");
    ui.SetDrawColor(nullptr);
}

// The markers that slide along the chart's sides: two arrows on each side moving up and down, two
// monitor bars above and below it moving across, each toward a random target between its bounds.
struct slider_t {
    const char *picture;
    // The current position, changed by DrawSliders. It is kept between openings; BuildMainMenu
    // picks new targets but does not move the markers back.
    float x, y, w, h;
    bool vertical;
    // Bounds and target along the axis of movement: y for a vertical marker, x for the others. The
    // target of 0 in the table is replaced before the markers are first drawn.
    float low, high, target;
};
slider_t sliders[] = {
    { "menu/common/right_arrow.tga", 152, 200, 12, 16, true, 176, 404, 0 },
    { "menu/common/right_arrow.tga", 152, 350, 12, 16, true, 176, 404, 0 },
    { "menu/common/left_arrow.tga", 426, 240, 12, 16, true, 176, 404, 0 },
    { "menu/common/left_arrow.tga", 426, 300, 12, 16, true, 176, 404, 0 },
    { "menu/common/mon_bar.tga", 200, 152, 32, 8, false, 176, 392, 0 },
    { "menu/common/mon_bar.tga", 320, 152, 32, 8, false, 176, 392, 0 },
    { "menu/common/mon_bar.tga", 240, 432, 32, 8, false, 176, 392, 0 },
    { "menu/common/mon_bar.tga", 360, 432, 32, 8, false, 176, 392, 0 },
};

void NewSliderTargets() {
    // The extra 1 makes the upper bound reachable: 176 to 404 gives 229 values, so the offset runs
    // from 0 to 228.
    for (slider_t &m : sliders)
        m.target = m.low + float(rand() % int(m.high - m.low + 1));
}

// Moves and draws in one pass. A marker advances one unit per drawn frame, so its speed follows
// the frame rate and not the clock.
void DrawSliders() {
    ui.SetDrawColor(menuColors[CT_LTPURPLE1]);
    for (slider_t &m : sliders) {
        float &at = m.vertical ? m.y : m.x;
        // The step is cut to land exactly on the target. Without that a marker could swing around
        // it and never meet the equality that picks the next target.
        if (at < m.target)
            at = at + 1 > m.target ? m.target : at + 1;
        else if (at > m.target)
            at = at - 1 < m.target ? m.target : at - 1;
        else
            m.target = m.low + float(rand() % int(m.high - m.low + 1));
        UI_DrawNamedPic(m.x, m.y, m.w, m.h, m.picture);
    }
    ui.SetDrawColor(nullptr);
}

// The x given is the right edge of the text.
void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

// The top, middle and bottom parts, 32 + 192 + 32 units high, fill the same 256-unit square as the
// chart they replace.
void DrawSettingsPanel() {
    ui.SetDrawColor(menuColors[CT_VDKPURPLE1]);
    UI_DrawNamedPic(168, 168, 256, 32, "menu/common/sm_top.tga");
    UI_DrawNamedPic(168, 392, 256, 32, "menu/common/sm_bottom.tga");
    UI_FillRect(168, 200, 256, 192, menuColors[CT_VDKPURPLE1]);
    if (const char *text = UI_NormalText(823))
        UI_DrawText(288, 288, text, TS_SMALLFONT | TS_CENTER, menuColors[CT_LTGOLD1]);
}

// Draws the frame, then the chart or the settings panel, then the graphics, and the items last so
// that they lie on top.
void MainMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    UI_FillRect(482, 136, 108, 18, menuColors[CT_LTBROWN1]);
    ui.SetDrawColor(menuColors[CT_LTBROWN1]);
    UI_DrawNamedPic(590, 136, -16, 18, "menu/common/left_arrow.tga");
    ui.SetDrawColor(nullptr);
    UI_FillRect(30, 203, 47, 186, menuColors[CT_DKPURPLE1]);
    static const struct { int y; const char *text; } leftNumbers[] = {
        { 66, "1401" }, { 84, "12" }, { 188, "47-22" }, { 395, "9051" },
    };
    for (const auto &n : leftNumbers)
        Tiny(74, n.y, n.text);
    if (mm.settingsTransition) {
        DrawSettingsPanel();
        // The flag is cleared before the settings open, so drawing this menu again does not open
        // them a second time. The return keeps the rest of this menu from being drawn over by a
        // page that is no longer current.
        if (uis.realtime > mm.settingsDeadline) {
            mm.settingsTransition = false;
            settingsOpenedByTransition = true;
            UI_SettingsMenu();
            return;
        }
    } else {
        DrawStarChart();
        DrawSliders();
    }
    AnimationStep();
    UI_DrawGraphicsList(emblems, EMBLEM_COUNT);
    UI_DrawGraphicsList(rowTexts, HOTSPOT_COUNT);
    UI_DrawGraphicsList(numbers, NUMBER_COLUMNS * NUMBER_ROWS);
    // A circle beside each column of numbers.
    ui.SetDrawColor(menuColors[CT_DKPURPLE2]);
    // The circles use the same 64-unit spacing as the number columns, starting level with their
    // first line.
    for (int c = 0; c < NUMBER_COLUMNS; c++)
        UI_DrawHandlePic(536, float(168 + 64 * c), 10, 10, uis.circleShaders[0]);
    ui.SetDrawColor(nullptr);
    DrawBarCaps(BAR_COUNT);
    Menu_DrawDefault(menu);
}

// The build-up: end caps one per 100 ms, then the bars grow, then the labels appear.
void MainMenu_IntroDraw(menu_t *menu) {
    // The intro runs for 2100 ms: caps until 800, growing bars until 1300, labels until 2100. Its
    // progress comes from the time passed, so a slow frame skips ahead and does not lengthen it.
    const int elapsed = uis.realtime - int(menu->introTime);
    UI_MenuFrame(menu);
    DrawStarChart();

    // At 350 ms three caps are due.
    int caps = elapsed / INTRO_STEP_MS;
    caps = caps > BAR_COUNT ? BAR_COUNT : caps;
    // Counts up to the number due and plays the sound once for each new cap, even when one frame
    // brings in several.
    while (mm.introArrowsShown < caps) {
        mm.introArrowsShown++;
        ui.PlayLocalSound(uis.extraSounds[2], UI_CHANNEL_KEYS);
    }
    DrawBarCaps(caps);

    const int capsPhase = BAR_COUNT * INTRO_STEP_MS;
    if (elapsed < capsPhase)
        return;
    int grown = elapsed - capsPhase;
    // The division is in whole numbers, with the multiplication first so the fraction is not lost:
    // after 250 ms the width is 112 * 250 / 500 = 56.
    const float width = float(grown >= BAR_GROW_MS ? BAR_FULL_WIDTH : BAR_FULL_WIDTH * grown / BAR_GROW_MS);
    for (const mainBar_t &b : mainBars)
        UI_FillRect(float(b.x), float(b.y), width, 18, menuColors[b.color]);
    if (grown < BAR_GROW_MS)
        return;

    // At 1500 ms into the intro, grown is 700, so (700 - 500) / 100 gives two labels.
    int labels = (grown - BAR_GROW_MS) / INTRO_STEP_MS;
    labels = labels > BAR_COUNT ? BAR_COUNT : labels;
    while (mm.introLabelsShown < labels) {
        mm.introLabelsShown++;
        ui.PlayLocalSound(uis.extraSounds[2], UI_CHANNEL_KEYS);
    }
    for (int i = 0; i < labels; i++)
        if (const char *label = UI_ButtonLabel(mainBars[i].buttonId))
            UI_DrawText(mainBars[i].x + 5, mainBars[i].y + 1, label, TS_SMALLFONT, menuColors[CT_BLACK]);
    // Clearing the time ends the intro: from the next frame on UI_DrawActiveMenu calls
    // MainMenu_Draw.
    if (labels == BAR_COUNT)
        menu->introTime = 0;
}

int MainMenu_Key(int key) {
    // Escape asks about quitting, as there is no menu below this one to return to. The returned
    // sound is played by UI_KeyPress.
    if (key == K_ESCAPE) {
        UI_PushMenu(UI_QuitMenu());
        return uis.outSound;
    }
    return Menu_HandleKeyDefault(&mainMenu, key);
}

// Swaps the chart for the panel; MainMenu_Draw opens the settings once the deadline has passed.
// After the first time the deadline is 0, so the wait is skipped.
void StartSettingsTransition() {
    mm.settingsTransition = true;
    mm.settingsDeadline = settingsOpenedByTransition ? 0 : uis.realtime + SETTINGS_TRANSITION_MS;
    for (menuGraphic_t &e : emblems)
        e.kind = 0;
    for (menuGraphic_t &t : rowTexts)
        t.kind = 0;
    // The hot spots belong to the chart and must be neither seen nor clicked over the panel. Their
    // normal flags come back when BuildItems runs again.
    for (menuBitmap_t &h : hotSpotItems)
        h.generic.flags = MIF_HIDDEN;
}

// Sets up the page and its state from the start. The items and graphics have to exist before
// SelectRow, which changes fields in both.
void BuildMainMenu() {
    UI_MainMenu_Cache();
    ui.SetCvarNumber("cg_virtualHalvern", 0);
    // UI_MainMenu has just stored the start time of the intro; it is carried across the page
    // set-up so that the value is still there afterwards.
    const float introTime = mainMenu.introTime;
    UI_SetUpPage(mainMenu, 3, 234, MainMenu_Draw, MainMenu_Key);
    mainMenu.introTime = introTime;
    mainMenu.introDraw = MainMenu_IntroDraw;
    BuildItems();
    mainMenu.initialized = 1;

    // Cleared before SelectRow, so that no row of an earlier opening is taken for the old one.
    mm = mainMenuState_t{};
    BuildGraphics();
    NewNumbers();
    NewSliderTargets();
    SelectRow(FIRST_ROW);
    // The hold counts from the opening, so the 2100 ms of the intro are part of the first row's
    // 5000.
    mm.nextRowTime = uis.realtime + ROW_HOLD_MS;
    for (menuGraphic_t &e : emblems)
        e.kind = 0;
    for (menuGraphic_t &t : rowTexts)
        t.kind = 0;
}

} // namespace

// The handles are dropped because the drawing code asks for these pictures by name; the calls make
// sure they are registered before the first draw.
void UI_MainMenu_Cache() {
    static const char *const pictures[] = {
        "menu/new/bar1.tga",          "menu/common/square2.tga",  "menu/special/quadrants.tga",
        "menu/common/corner_lu.tga",  "menu/common/left_arrow.tga", "menu/common/right_arrow.tga",
        "menu/common/mon_bar.tga",    "menu/common/sm_top.tga",   "menu/common/sm_bottom.tga",
    };
    for (const char *picture : pictures)
        ui.LoadShaderNoMip(picture);
    for (const char *emblem : emblemPictures)
        ui.LoadShaderNoMip(emblem);
    ui.RegisterSfx("sound/interface/mainbackground.wav");
}

void UI_MainMenu() {
    ui.AssignCvar("sv_killserver", "1");
    // The splash comes first in a load. This function returns at once and has to be called again
    // to reach the menu.
    if (!UI_WelcomeSplashShown()) {
        settingsOpenedByTransition = false;
        UI_OpenWelcomeSplash();
        return;
    }
    uis.inGame = 0;
    uis.versionHidden = 0;
    uis.lumidromeVariant = 0;
    mm.settingsTransition = false;
    UI_ShowCursor();
    // While the variable is 0 the setup menu opens instead. UI_SetupAcceptEvent sets it to 1 and
    // comes back here.
    if (ui.CvarFloatValue("ui_initialsetup") == 0) {
        UI_OpenSetupMenu();
        return;
    }
    // Zero means no intro, so a clock still at 0 is stored as 1.
    mainMenu.introTime = float(uis.realtime ? uis.realtime : 1);
    BuildMainMenu();
    UI_PushMenu(&mainMenu);
    ui.SetInputFocus(KEYCATCH_UI);
    // The main menu is the floor of the stack: the default Escape handling never pops it.
    uis.menusp = 0;
}

void UI_SetupAcceptEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (!uis.glconfig.deviceSupportsGamma)
        ui.RunCommandText(2, "vid_restart\n");
    // Set before the call below; otherwise UI_MainMenu would find 0 and open the setup again.
    ui.AssignCvar("ui_initialsetup", "1");
    UI_MainMenu();
}

// The common callback of the bars and hot spots. Id ranges are tested before the single ids, and
// events other than an activation are ignored.
void UI_MainMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id >= ID_HOTSPOT_FIRST && id <= ID_HOTSPOT_LAST) {
        // Id 206 is entry 5 and shows row 15. A row the player chose is held for 10 seconds, twice
        // the usual time, before the cycle continues from it.
        SelectRow(hotSpotRows[id - ID_HOTSPOT_FIRST]);
        mm.nextRowTime = uis.realtime + CHOSEN_ROW_HOLD_MS;
        return;
    }
    if (id >= ID_QUIT_PART_FIRST && id <= ID_QUIT_PART_LAST) {
        // Labels 301..308 show rows 45..52, label 309 the bridge of row 44.
        UI_QuitMenuSelectPart(id == ID_QUIT_PART_LAST ? 44 : 45 + (id - ID_QUIT_PART_FIRST), 1);
        return;
    }
    switch (id) {
    case ID_NEWGAME: UI_NewGameMenu(); break;
    case ID_LOAD: UI_LoadMenu(1); break;
    // This id goes through the timed panel, while ID_SETTINGS opens the settings directly.
    case ID_SETTINGS_SLOW: StartSettingsTransition(); break;
    case ID_SETTINGS: UI_SettingsMenu(); break;
    case ID_BIOGRAPHIES: UI_CrewBiosMenu(); break;
    case ID_SPACEMAP: UI_SpaceMapMenu(); break;
    case ID_QUIT: UI_PushMenu(UI_QuitMenu()); break;
    case ID_TOUR: UI_TourMenu(); break;
    case ID_MODS: UI_ModsMenu(); break;
    case ID_STUDIO: UI_OpenStudioSplash(); break;
    default: break;
    }
}
