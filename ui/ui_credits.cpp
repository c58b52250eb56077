// The closing credits: a timed slide show of centred texts, some pages with the logo or a
// portrait, fading in page by page over the end-credits music. Started from the game they end
// it when they finish; started from the menus they return to the menu they covered.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_text.h"

namespace {

// Runs as a page machine over one flat array of graphics records. Opening builds the array with
// its texts and pictures hidden, shows page 0 and pushes a menu; from then on the menu's draw
// callback turns the pages by the clock, switching records on and off by rewriting their kind, and
// draws the array. That array and the state struct are shared by drawing, key handling and the
// view function, so the array must be built before a page is shown or timed. Once the end flag is
// set, drawing and further endings do nothing until the credits are opened again.
enum {
    PAGE_COUNT = 67, PORTRAIT_COUNT = 16, PICTURE_COUNT = 1 + PORTRAIT_COUNT,
    FIRST_PORTRAIT_PAGE = 2, SECOND_PORTRAIT_PAGE = 22, FIRST_LIST_PAGE = 18, SECOND_LIST_PAGE = 38,
    SHORT_PAGE_MS = 6000, LONG_PAGE_MS = 10000, FADE_MS = 500,
    MAX_LIST_LINES = 37, MAX_PAGE_TEXTS = MAX_LIST_LINES + 1,
    PORTRAIT_MIDDLE_TEXT = 829,
    K_F11 = 155,
};
// Must differ from 0, the kind of a hidden text: ShowPage stops at this value, and with 0 it would
// stop at the first hidden text and never show a page.
constexpr int NOT_DRAWN = -1;
const char *const LOGO_PICTURE = "menu/endcredits/kv_logo.tga";   // the kind of the record that ends a page's texts

// Portrait k is shown on page 2 + k and again on page 22 + k, with the same picture but other
// texts. For k = 3 these are pages 5 (texts 637, 829, 638) and 25 (texts 958, 829, 959).
struct creditsPortrait_t {
    const char *picture;
    int top, bottom;              // first pass
    int secondTop, secondBottom;  // second pass
};

const creditsPortrait_t portraits[PORTRAIT_COUNT] = {
    { "menu/bios/ventrel.tga", 631, 632, 952, 953 },
    { "menu/bios/oskaru.tga", 633, 634, 954, 955 },
    { "menu/bios/quindra.tga", 635, 636, 956, 957 },
    { "menu/bios/dallow.tga", 637, 638, 958, 959 },
    { "menu/bios/gorrum.tga", 639, 640, 960, 961 },
    { "menu/bios/doctor.tga", 641, 642, 962, 963 },
    { "menu/bios/pellum.tga", 643, 644, 964, 965 },
    { "menu/bios/bex.tga", 645, 646, 966, 967 },
    { "menu/bios/ulvana.tga", 1070, 1071, 1007, 1008 },
    { "menu/bios/vessik.tga", 648, 649, 969, 970 },
    { "menu/bios/vessik_female", 650, 651, 971, 972 },
    { "menu/bios/harlund.tga", 652, 653, 973, 974 },
    { "menu/bios/dunstrel.tga", 654, 655, 975, 976 },
    { "menu/bios/quibb.tga", 656, 657, 977, 978 },
    { "menu/bios/quenna.tga", 658, 659, 979, 980 },
    { "menu/bios/tsorin.tga", 660, 661, 981, 982 },
};

// The text-list pages 18..20 and 38..66: a centred heading over its names in two columns.
struct creditsList_t {
    // The count is how many entries of lines are used; it may not exceed MAX_LIST_LINES, on which
    // the room for texts is reckoned.
    int heading, count;
    int lines[MAX_LIST_LINES];
};
// BuildList takes these strictly in order, so an entry's position decides its page. The headings
// 662 to 669 repeat in a cycle of eight.
const creditsList_t creditLists[] = {
    { 662, 16, { 670, 671, 672, 673, 674, 675, 680, 681, 682, 683, 684, 685, 686, 687, 688, 689 } },   // page 18
    { 663, 18, { 690, 691, 692, 693, 694, 695, 696, 697, 698, 699, 700, 701, 702, 703, 707, 708, 709, 710 } },   // page 19
    { 664, 22, { 711, 712, 729, 730, 731, 732, 733, 743, 744, 745, 746, 747, 748, 749, 750, 751, 752, 753, 754, 755, 756, 757 } },   // page 20
    { 665, 37, { 758, 759, 760, 762, 763, 764, 765, 766, 767, 769, 770, 771, 772, 773, 852, 853, 854, 855, 856, 857, 858, 861, 862, 863, 864, 865, 866, 867, 868, 869, 870, 872, 873, 874, 875, 876, 877 } },   // page 38
    { 666, 2, { 878, 879 } },   // page 39
    { 667, 2, { 880, 881 } },   // page 40
    { 668, 2, { 882, 883 } },   // page 41
    { 669, 2, { 884, 885 } },   // page 42
    { 662, 2, { 886, 887 } },   // page 43
    { 663, 2, { 888, 889 } },   // page 44
    { 664, 2, { 890, 891 } },   // page 45
    { 665, 2, { 892, 893 } },   // page 46
    { 666, 2, { 894, 895 } },   // page 47
    { 667, 2, { 930, 931 } },   // page 48
    { 668, 2, { 932, 933 } },   // page 49
    { 669, 2, { 934, 935 } },   // page 50
    { 662, 2, { 936, 938 } },   // page 51
    { 663, 2, { 939, 940 } },   // page 52
    { 664, 2, { 941, 942 } },   // page 53
    { 665, 2, { 943, 983 } },   // page 54
    { 666, 2, { 984, 985 } },   // page 55
    { 667, 2, { 986, 988 } },   // page 56
    { 668, 2, { 989, 990 } },   // page 57
    { 669, 2, { 991, 992 } },   // page 58
    { 662, 2, { 993, 994 } },   // page 59
    { 663, 2, { 995, 1001 } },   // page 60
    { 664, 2, { 1002, 1003 } },   // page 61
    { 665, 2, { 1004, 1005 } },   // page 62
    { 666, 2, { 1006, 1009 } },   // page 63
    { 667, 2, { 1010, 1011 } },   // page 64
    { 668, 2, { 1012, 1013 } },   // page 65
    { 669, 2, { 1014, 1015 } },   // page 66
};
// 3 + (67 - 38) = 32 lists. With fewer, BuildList would read past the end of the table.
static_assert(sizeof creditLists / sizeof creditLists[0] == 3 + (PAGE_COUNT - SECOND_LIST_PAGE), "one list per text page");

// The list: the page records (a duration, b picture record, c first text record), the fade and
// the page's start time, the texts page after page, then the pictures.
constexpr int ALPHA_RECORD = PAGE_COUNT, START_RECORD = PAGE_COUNT + 1, FIRST_TEXT_RECORD = PAGE_COUNT + 2;
// Room for the worst case on every page: a heading, 37 lines and the end record make 39, times 67
// pages is 2613. Shorter pages are packed together, and the records left over stay at kind 0.
constexpr int TEXT_RECORDS = PAGE_COUNT * (MAX_PAGE_TEXTS + 1);
constexpr int FIRST_PICTURE_RECORD = FIRST_TEXT_RECORD + TEXT_RECORDS;
constexpr int CREDITS_RECORDS = FIRST_PICTURE_RECORD + PICTURE_COUNT;
menuGraphic_t credits[CREDITS_RECORDS];

// Reset as a whole at each opening, which also clears the end flag of an earlier showing.
struct creditsState_t {
    int page;
    int nextPageTime;
    int fromGame;
    int musicStarted;
    bool over;   // ended, at the last page or by a key: nothing more is sent
};
creditsState_t state;
menu_t creditsMenu;

// Index of the next free text record. BuildList sets it before adding texts, and the order of the
// calls is the order of the records.
int textCursor;
void AddText(int id, int x, int y, int style, int color) {
    // The first field, the kind, stays 0, so a text is hidden until ShowPage turns it on.
    credits[textCursor++] = menuGraphic_t{ 0, 0, x, y, 0, 0, nullptr, id, 0, 0, 0, 0, 0, style, color, 0, 0, 0 };
}

void AddListPage(const creditsList_t &list) {
    AddText(list.heading, 320, 120, TS_SMALLFONT | TS_CENTER, CT_YELLOW);
    const bool tiny = list.count > 22;
    // The left column takes the odd line. 37 lines give 19 rows at step 12, the last at y = 150 +
    // 18 * 12 = 366; 22 lines give 11 rows at step 18, the last at y = 330.
    const int rows = (list.count + 1) / 2, step = tiny ? 12 : 18;
    for (int i = 0; i < list.count; i++)
        AddText(list.lines[i], i < rows ? 40 : 310, 150 + step * (i < rows ? i : i - rows), tiny ? TS_TINYFONT : TS_SMALLFONT,
                CT_VLTPURPLE1);
}

void BuildList() {
    // A previous showing may have left records switched on, so everything is cleared first.
    for (menuGraphic_t &g : credits)
        g = menuGraphic_t{};
    credits[ALPHA_RECORD].kind = MG_ALPHA;
    credits[FIRST_PICTURE_RECORD] = menuGraphic_t{ 0, 0, 64, 30, 512, 256, LOGO_PICTURE, 0, 0, 0, 0, 0, 0, 0, CT_WHITE, 0, 0, 0 };
    for (int i = 0; i < PORTRAIT_COUNT; i++)
        credits[FIRST_PICTURE_RECORD + 1 + i] =
            menuGraphic_t{ 0, 0, 480, 184, 128, 128, portraits[i].picture, 0, 0, 0, 0, 0, 0, 0, CT_WHITE, 0, 0, 0 };
    textCursor = FIRST_TEXT_RECORD;
    int list = 0;
    for (int page = 0; page < PAGE_COUNT; page++) {
        menuGraphic_t &record = credits[page];
        record.a = SHORT_PAGE_MS;
        // Taken before the page's texts are added, so it points at the first of them.
        record.c = textCursor;
        const bool firstPass = page >= FIRST_PORTRAIT_PAGE && page < FIRST_PORTRAIT_PAGE + PORTRAIT_COUNT;
        const bool secondPass = page >= SECOND_PORTRAIT_PAGE && page < SECOND_PORTRAIT_PAGE + PORTRAIT_COUNT;
        if (page == 0) {
            record.b = FIRST_PICTURE_RECORD;
            AddText(836, 320, 260, TS_BIGFONT | TS_CENTER, CT_DKGOLD1);
            AddText(837, 320, 300, TS_BIGFONT | TS_CENTER, CT_YELLOW);
            AddText(838, 320, 340, TS_BIGFONT | TS_CENTER, CT_DKGOLD1);
        } else if (page == 1) {
            AddText(839, 320, 224, TS_SMALLFONT | TS_CENTER, CT_LTPURPLE1);
        } else if (firstPass || secondPass) {
            const int k = page - (firstPass ? FIRST_PORTRAIT_PAGE : SECOND_PORTRAIT_PAGE);
            record.b = FIRST_PICTURE_RECORD + 1 + k;
            AddText(firstPass ? portraits[k].top : portraits[k].secondTop, 320, 194, TS_SMALLFONT | TS_CENTER, CT_WHITE);
            AddText(PORTRAIT_MIDDLE_TEXT, 320, 224, TS_SMALLFONT | TS_CENTER, CT_VLTPURPLE1);
            AddText(firstPass ? portraits[k].bottom : portraits[k].secondBottom, 320, 254, TS_SMALLFONT | TS_CENTER, CT_VLTPURPLE1);
        } else if (page == SECOND_PORTRAIT_PAGE - 1) {
            AddText(1033, 320, 194, TS_SMALLFONT | TS_CENTER, CT_WHITE);
            AddText(1034, 320, 224, TS_SMALLFONT | TS_CENTER, CT_WHITE);
        } else {
            // The 32 list pages stay for 10 seconds and the other 35 for 6, about 530 seconds in
            // all.
            record.a = LONG_PAGE_MS;
            AddListPage(creditLists[list++]);
        }
        // Closes the page's run of texts; without it ShowPage would run on into the next page's.
        credits[textCursor++].kind = NOT_DRAWN;
    }
    UI_RegisterGraphicsList(credits, CREDITS_RECORDS);
    // Loads the pictures explicitly while their kind is still 0, so that showing a page later
    // needs no more than a change of kind.
    for (int i = 0; i < PICTURE_COUNT; i++) {
        menuGraphic_t &picture = credits[FIRST_PICTURE_RECORD + i];
        picture.shader = ui.LoadShaderNoMip(picture.text);
    }
}

// Hiding writes 0 and leaves the end record alone, so the same run can be switched again.
void ShowPage(int page, bool shown) {
    for (int k = credits[page].c; k < FIRST_PICTURE_RECORD && credits[k].kind != NOT_DRAWN; k++)
        credits[k].kind = shown ? MG_TEXT : 0;
    // 0 can stand for "no picture" because record 0 is a page record.
    if (credits[page].b)
        credits[credits[page].b].kind = shown ? MG_PICTURE : 0;
}

void End() {
    if (state.over)
        return;
    // Set before leaving, so that a second key press or a late draw can't disconnect or pop a menu
    // twice.
    state.over = true;
    if (state.fromGame)
        ui.RunCommandText(2, "disconnect\n");
    else
        UI_PopMenu();
}

void Update() {
    const int now = uis.realtime;
    // The flag keeps the command from being sent again on every frame of page 1.
    if (state.page == 1 && !state.musicStarted) {
        ui.RunCommandText(2, "music music/endcredits.mp3  music/briefing2.mp3\n");
        state.musicStarted = 1;
    }
    // At most one page is turned per call, and the next deadline counts from now, so a long stall
    // delays the show instead of skipping pages.
    if (now > state.nextPageTime) {
        ShowPage(state.page, false);
        state.page++;
        // Record 67 is the fade, not a page, so this must return before ShowPage and the duration
        // are reached.
        if (state.page >= PAGE_COUNT) {
            End();
            return;
        }
        ShowPage(state.page, true);
        credits[START_RECORD].a = now;
        credits[ALPHA_RECORD].value = 0.01f;
        state.nextPageTime = now + credits[state.page].a;
    }
    // Page 0 appears at once, without a fade; the later pages fade in over the 500 ms after their
    // start time.
    credits[ALPHA_RECORD].value = state.page == 0 ? 0 : UI_FadeAlpha(credits[START_RECORD].a, FADE_MS, true);
}

void ClosingCredits_Draw(menu_t *menu) {
    if (state.over)
        return;
    Update();
    // Update may just have ended the credits and left their menu, so the flag is tested again
    // before drawing.
    if (state.over)
        return;
    UI_DrawGraphicsList(credits, CREDITS_RECORDS);
    // The fade is shared by every graphics list: the menus drawn after the credits keep their
    // own texts at full colour.
    uiGraphicsListAlpha = 0;
    Menu_DrawDefault(menu);
}

} // namespace

// The keys that end the credits return the same sound as unhandled ones; the screenshot key
// returns 0.
int UI_ClosingCredits_Key(int key) {
    switch (key) {
    case K_ENTER: case K_ESCAPE: case K_SPACE: case K_MOUSE1: End(); break;
    case K_F11: ui.RunCommandText(2, "screenshot\n"); return 0;
    default: break;
    }
    return uis.outSound;
}

// Requests the same pictures as BuildList, but touches neither the records nor the state.
void UI_ClosingCredits_Cache() {
    ui.LoadShaderNoMip(LOGO_PICTURE);
    for (const creditsPortrait_t &p : portraits)
        ui.LoadShaderNoMip(p.picture);
}

void UI_ClosingCredits(int fromGame) {
    if (fromGame)
        ui.RunCommandText(2, "stopsound\n");
    // Must come before ShowPage and before the first duration is read, since it clears and refills
    // the records.
    BuildList();
    ShowPage(0, true);
    credits[ALPHA_RECORD].value = 0;
    if (ui.CvarFloatValue("com_buildscript") != 0) {
        ui.RunCommandText(2, "music music/endcredits.mp3\n");
        ui.RunCommandText(2, "music music/briefing2.mp3\n");
    }
    state = creditsState_t{};
    state.fromGame = fromGame;
    state.page = 0;
    state.nextPageTime = UI_RealtimeNow() + credits[0].a;
    creditsMenu = menu_t{};
    // They cover the whole screen: from the menus, a host that sees no full-screen menu while
    // disconnected would put the main menu back in their place.
    creditsMenu.fullscreen = 1;
    creditsMenu.draw = ClosingCredits_Draw;
    creditsMenu.key = UI_ClosingCredits_Key;
    UI_PushMenu(&creditsMenu);
    uis.versionHidden = 1;
    UI_HideCursor();
}

// The page is -1 after the end. A key ends the credits without hiding the page, so its picture and
// texts are still reported then. Texts beyond the view's array are dropped, and the picture stays
// null on pages without one.
creditsView_t UI_ClosingCreditsView() {
    creditsView_t v{};
    v.page = state.over ? -1 : state.page;
    v.alpha = credits[ALPHA_RECORD].value;
    for (int i = 0; i < PICTURE_COUNT; i++)
        if (credits[FIRST_PICTURE_RECORD + i].kind == MG_PICTURE)
            v.picture = credits[FIRST_PICTURE_RECORD + i].text;
    for (int k = FIRST_TEXT_RECORD; k < FIRST_PICTURE_RECORD; k++)
        if (credits[k].kind == MG_TEXT && v.textCount < int(sizeof v.texts / sizeof v.texts[0]))
            v.texts[v.textCount++] = credits[k].textId;
    return v;
}
