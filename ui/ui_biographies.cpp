// The crew biographies: three tabs of crew members; choosing one plays a voice clip naming them
// and types in their page record by record with a soft click: a portrait, a heading, detail
// lines and a word-wrapped description. A tab shows its group's emblem and heading. The player
// character's page follows the chosen character.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstring>

namespace {

// Builds one flat array of drawable records for all the pages and shows a page by giving the
// records along its links a kind. Opening the menu caches the art, sets up the buttons, builds the
// records and shows the first group. Button events then lead to SwitchPage, which hides the old
// page before ShowPage starts the new one. The draw function advances the typing by at most one
// record a frame and then draws the array. The crew pages all end in the same description records
// and line buffers, so two of them cannot be on screen together.
enum {
    ID_BACK = 100, ID_TAB_FIRST = 500, ID_TAB_LAST = 502, TAB_COUNT = 3,
    ID_CREW_FIRST = 900, ID_CREW_LAST = 922, CREW_COUNT = 23,
    ID_GROUP_FIRST = 924, ID_GROUP_LAST = 926,
    // Crew ids follow the rows of the crew table: 910 less 900 is row 10, the page that changes
    // with the player character.
    ID_PLAYER = 910,
    BAR_COUNT = 7, MAX_DETAILS = 6,
    DESCRIPTION_LINES = 12, DESCRIPTION_CHARS = 512, DESCRIPTION_WIDTH = 360,
    // Holds the control record, 7 bars, 3 groups of 2 records, 23 portraits and names, 131 details
    // and 12 description lines: 203 in all, so one is spare. AddRecord does not check, so more
    // crew or details need a larger count.
    GRAPHIC_COUNT = 204,
    TYPING_MS = 15,
};

struct crewMember_t {
    // tab holds a tab button's id, 500 to 502, not an index.
    int tab, buttonText;
    const char *portrait, *voice;
    int nameText, firstDetail, lastDetail, descriptionText;
};

const crewMember_t crew[CREW_COUNT] = {
    { 500, 104, "menu/bios/ventrel.tga", "sound/voice/computer/misc/ventrel.mp3", 16, 17, 22, 23 },
    { 500, 105, "menu/bios/oskaru.tga", "sound/voice/computer/misc/oskaru.mp3", 24, 25, 29, 30 },
    { 500, 106, "menu/bios/pellum.tga", "sound/voice/computer/misc/pellum.mp3", 31, 32, 36, 37 },
    { 500, 107, "menu/bios/quindra.tga", "sound/voice/computer/misc/quindra.mp3", 38, 39, 43, 44 },
    { 500, 108, "menu/bios/dallow.tga", "sound/voice/computer/misc/dallow.mp3", 45, 46, 51, 52 },
    { 500, 109, "menu/bios/bex.tga", "sound/voice/computer/misc/bex.mp3", 53, 54, 58, 59 },
    { 500, 110, "menu/bios/doctor.tga", "sound/voice/computer/misc/ovqdoctor.mp3", 60, 61, 65, 66 },
    { 500, 111, "menu/bios/ulvana.tga", "sound/voice/computer/misc/ulvana.mp3", 67, 68, 72, 73 },
    { 500, 112, "menu/bios/gorrum.tga", "sound/voice/computer/misc/gorrum.mp3", 74, 75, 79, 80 },
    { 501, 113, "menu/bios/harlund.tga", "sound/voice/computer/misc/harlund.mp3", 81, 82, 87, 88 },
    { 501, 114, "menu/bios/vessik.tga", "sound/voice/computer/misc/vessik.mp3", 89, 90, 95, 96 },
    { 501, 115, "menu/bios/tsorin.tga", "sound/voice/computer/misc/tsorin.mp3", 97, 98, 103, 104 },
    { 501, 116, "menu/bios/dunstrel.tga", "sound/voice/computer/misc/dunstrel.mp3", 105, 106, 111, 112 },
    { 501, 117, "menu/bios/quenna.tga", "sound/voice/computer/misc/quenna.mp3", 113, 114, 119, 120 },
    { 501, 118, "menu/bios/quibb.tga", "sound/voice/computer/misc/quibb.mp3", 121, 122, 127, 128 },
    { 501, 119, "menu/bios/kassor.tga", "sound/voice/computer/misc/kassor.mp3", 129, 130, 135, 136 },
    { 502, 120, "menu/bios/baltrane.tga", "sound/voice/computer/misc/baltrane.mp3", 137, 138, 143, 144 },
    { 502, 121, "menu/bios/tobrek.tga", "sound/voice/computer/misc/tobrek.mp3", 145, 146, 151, 152 },
    { 502, 122, "menu/bios/gristow.tga", "sound/voice/computer/misc/gristow.mp3", 153, 154, 159, 160 },
    { 502, 123, "menu/bios/ferrault.tga", "sound/voice/computer/misc/ferrault.mp3", 161, 162, 167, 168 },
    { 502, 124, "menu/bios/vostrak.tga", "sound/voice/computer/misc/vostrak.mp3", 169, 170, 175, 176 },
    { 502, 125, "menu/bios/harrad.tga", "sound/voice/computer/misc/harrad.mp3", 177, 178, 183, 184 },
    { 502, 126, "menu/bios/crandle.tga", "sound/voice/computer/misc/corwent.mp3", 185, 186, 191, 192 },
};

// The player character's page when the character is female: name and details, description.
const int FEMALE_PLAYER_FIRST_TEXT = 811, FEMALE_PLAYER_DESCRIPTION = 818;
const char *const MALE_PLAYER_PORTRAIT = "menu/bios/vessik.tga";
const char *const FEMALE_PLAYER_PORTRAIT = "menu/bios/vessik_female.tga";

struct crewGroup_t {
    const char *emblem;
    int headingText, descriptionText;
};
const crewGroup_t groups[TAB_COUNT] = {
    { "menu/suit/orbisal.tga", 12, 9 },
    { "menu/common/dravlogo.tga", 13, 11 },
    { "menu/common/dravlogo.tga", 14, 13 },
};

// The pages' records. Each record's c links it to the next one of its page; 0 ends the page.
// The typing control is record 0: a on/off, b the next record, d the time it is due.
menuGraphic_t bios[GRAPHIC_COUNT];
constexpr int TYPING = 0, FIRST_BAR = 1;
int groupFirst[TAB_COUNT];
int crewFirst[CREW_COUNT];
// The first of the 12 records the crew pages share, 204 - 12 = 192.
int descriptionFirst;
int currentPage;
char descriptionLines[DESCRIPTION_LINES][DESCRIPTION_CHARS];
int voiceClips[CREW_COUNT];

menu_t biosMenu;
menuBitmap_t tabButtons[TAB_COUNT], crewButtons[CREW_COUNT], backButton;

// Read from the cvar at each call, so a change shows the next time the player's page opens.
// Anything but "female", in upper or lower case, counts as male.
bool FemalePlayer() { return !Q_stricmp(UI_CvarString("sex"), "female"); }

int AddRecord(int &n, const menuGraphic_t &g) {
    bios[n] = g;
    return n++;
}

// The values here and in Text are positional and must follow the member order of menuGraphic_t.
// Kind and link start at 0, so a new record stays hidden until a page shows it.
menuGraphic_t Picture(int x, int y, int w, int h, const char *name, int color) {
    return menuGraphic_t{ 0, 0, x, y, w, h, name, 0, ui.LoadShaderNoMip(name), 0, 0, 0, 0, 0, color, 0, 0, 0 };
}

menuGraphic_t Text(int x, int y, int textId, int style, int color) {
    return menuGraphic_t{ 0, 0, x, y, 0, 0, nullptr, textId, 0, 0, 0, 0, 0, style, color, 0, 0, 0 };
}

// Lays the records out in a fixed order: control, bars, groups, crew pages, and the description at
// the very end. ShowPage relies on a heading or name directly following its picture, so those two
// must be added one after the other.
void BuildRecords() {
    for (menuGraphic_t &g : bios)
        g = menuGraphic_t{};
    int n = FIRST_BAR;
    for (int i = 0; i < BAR_COUNT; i++)
        AddRecord(n, Picture(96 + 20 * i, 392, 17, 36, "menu/common/square.tga", CT_LTBLUE1));
    for (int g = 0; g < TAB_COUNT; g++) {
        groupFirst[g] = AddRecord(n, Picture(252, 205, 256, 256, groups[g].emblem, CT_WHITE));
        bios[groupFirst[g]].c = AddRecord(n, Text(611, 186, groups[g].headingText, TS_SMALLFONT | TS_RIGHT, CT_LTORANGE));
    }
    descriptionFirst = GRAPHIC_COUNT - DESCRIPTION_LINES;
    // The first member gets record 14 for the portrait, 15 for the name and 16 to 21 for six
    // details; the next member starts at 22.
    for (int k = 0; k < CREW_COUNT; k++) {
        const crewMember_t &m = crew[k];
        crewFirst[k] = AddRecord(n, Picture(252, 186, 128, 128, m.portrait, CT_WHITE));
        int previous = AddRecord(n, Text(611, 186, m.nameText, TS_SMALLFONT | TS_RIGHT, CT_LTORANGE));
        bios[crewFirst[k]].c = previous;
        for (int t = m.firstDetail, line = 0; t <= m.lastDetail; t++, line++) {
            const int detail = AddRecord(n, Text(382, 208 + 12 * line, t, TS_TINYFONT, CT_LTPURPLE1));
            bios[previous].c = detail;
            previous = detail;
        }
        // The last detail leads into the shared description, so a crew page's chain is portrait,
        // name, details, then all 12 lines.
        bios[previous].c = descriptionFirst;
    }
    for (int k = 0; k < DESCRIPTION_LINES; k++) {
        menuGraphic_t &line = bios[descriptionFirst + k];
        line = Text(252, 287 + 12 * k, 0, TS_TINYFONT, CT_LTORANGE);
        descriptionLines[k][0] = '\0';
        // The record points at the buffer, so WrapDescription changes what is shown without
        // touching the records.
        line.text = descriptionLines[k];
        line.c = k + 1 < DESCRIPTION_LINES ? descriptionFirst + k + 1 : 0;
    }
}

bool IsCrewPage(int id) { return id >= ID_CREW_FIRST && id <= ID_CREW_LAST; }

// Takes only a crew or group id; anything else would index outside the tables. For the player it
// also puts the portrait for the current sex into the record.
int PageRecord(int id) {
    if (IsCrewPage(id)) {
        const int first = crewFirst[id - ID_CREW_FIRST];
        if (id == ID_PLAYER) {
            bios[first].text = FemalePlayer() ? FEMALE_PLAYER_PORTRAIT : MALE_PLAYER_PORTRAIT;
            bios[first].shader = ui.LoadShaderNoMip(bios[first].text);
        }
        return first;
    }
    return groupFirst[id - ID_GROUP_FIRST];
}

// Besides returning the description's text id, this rewrites the name and detail ids when the page
// is the player's.
int DescriptionText(int id) {
    if (!IsCrewPage(id))
        return groups[id - ID_GROUP_FIRST].descriptionText;
    const crewMember_t &m = crew[id - ID_CREW_FIRST];
    if (id != ID_PLAYER)
        return m.descriptionText;
    const bool female = FemalePlayer();
    // The name record and the detail records after it, linked in order.
    int record = bios[crewFirst[id - ID_CREW_FIRST]].c;
    // Relies on the ids running on from the name through the details: a female player gets 811,
    // then 812 to 817, and 818 is the description. The male case writes 89 to 95 again, which
    // undoes an earlier female page.
    for (int t = female ? FEMALE_PLAYER_FIRST_TEXT : m.nameText; record && record != descriptionFirst; t++) {
        bios[record].textId = t;
        record = bios[record].c;
    }
    return female ? FEMALE_PLAYER_DESCRIPTION : m.descriptionText;
}

int TinyWidth(char c) {
    const char one[2] = { c, '\0' };
    return UI_TextWidth(one, TS_TINYFONT) + 1;
}

// Breaks the text into the line buffers, each at most DESCRIPTION_WIDTH units wide and never
// longer than its buffer. A word wider than a line is broken where it reaches the edge; what
// does not fit into the last buffer is left out.
void WrapDescription(const char *text) {
    for (char *line : descriptionLines)
        line[0] = '\0';
    if (!text)
        return;
    const char *p = text;
    for (int line = 0; line < DESCRIPTION_LINES && *p; line++) {
        int width = 0, length = 0;
        // Stops at the character that brings the width to 360. With characters counted as 6 units
        // the 60th does so, so length ends at 59 and p[59] is the one that reached the edge.
        while (p[length] && length < DESCRIPTION_CHARS - 1) {
            width += TinyWidth(p[length]);
            if (width >= DESCRIPTION_WIDTH)
                break;
            length++;
        }
        int next = length;
        // The last buffer skips the search for a blank and keeps all that fits, since no line
        // follows to take a carried word.
        if (p[length] && line < DESCRIPTION_LINES - 1) {
            // Back from the character that reached the edge to a blank, within this line only.
            int blank = length;
            // Starting at the edge character matters when that is itself a blank: the whole
            // measured stretch is then kept.
            while (blank > 0 && p[blank] != ' ')
                blank--;
            if (blank > 0 || p[0] == ' ') {
                // The blank is left out of both lines. If it is the first character, this line
                // stays empty, yet the text moves on by one.
                length = blank;
                next = blank + 1;
            } else if (length == 0) {
                length = next = 1;   // one glyph wider than the line still moves on
            }
        }
        memcpy(descriptionLines[line], p, size_t(length));
        descriptionLines[line][length] = '\0';
        p += next;
        if (line == DESCRIPTION_LINES - 1)
            break;
    }
}

// No page links to the bars, so the walk in SwitchPage never hides them.
void ShowBars() {
    for (int i = 0; i < BAR_COUNT; i++)
        bios[FIRST_BAR + i].kind = MG_PICTURE;
}

// Picture and heading appear at once; typing begins with the record linked after the heading. A
// group heading links to 0, so there the typing ends at its first step. The former page must
// already be hidden.
void ShowPage(int id) {
    currentPage = id;
    const int first = PageRecord(id);
    const int description = DescriptionText(id);
    bios[first].kind = MG_PICTURE;
    bios[first + 1].kind = MG_TEXT;
    bios[TYPING].a = 1;
    bios[TYPING].b = bios[first + 1].c;
    bios[TYPING].d = uis.realtime + TYPING_MS;
    WrapDescription(UI_NormalText(description));
}

// Shows the record that is due and moves the control on to its link, one record a call at most. A
// page with six details types 18 records, blank description lines included, and so takes at least
// 270 ms.
void TypeStep() {
    menuGraphic_t &typing = bios[TYPING];
    if (!typing.a || uis.realtime < typing.d)
        return;
    if (typing.b > 0 && typing.b < GRAPHIC_COUNT) {
        bios[typing.b].kind = MG_TEXT;
        ui.PlayLocalSound(ui.RegisterSfx("sound/interface/button7.wav"), UI_CHANNEL_TYPING);
        typing.b = bios[typing.b].c;
        typing.d = uis.realtime + TYPING_MS;
    } else {
        typing.a = 0;
    }
}

void SwitchPage(int id) {
    if (id == currentPage)
        return;
    int record = PageRecord(currentPage);
    // The old page must be hidden before ShowPage, because the new one may use the same
    // description records. The step count ends the walk even if the links formed a ring.
    for (int steps = 0; record > 0 && record < GRAPHIC_COUNT && steps < GRAPHIC_COUNT; steps++) {
        bios[record].kind = 0;
        record = bios[record].c;
    }
    ShowPage(id);
    ShowBars();
}

void CrewBioButtonEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED || !IsCrewPage(item->id))
        return;
    // Played before SwitchPage compares the ids, so choosing the open page again repeats the name
    // without retyping the text.
    ui.PlayLocalSound(voiceClips[item->id - ID_CREW_FIRST], UI_CHANNEL_VOICE);
    SwitchPage(item->id);
}

// Crew buttons of the other tabs are hidden, since members of different tabs stand in the same
// places.
void ChooseTab(int tab) {
    for (int k = 0; k < CREW_COUNT; k++)
        crewButtons[k].generic.flags = crew[k].tab == tab ? MIF_HIGHLIGHT_IF_FOCUS : MIF_HIDDEN;
    for (menuBitmap_t &b : tabButtons) {
        const bool chosen = b.generic.id == tab;
        b.generic.flags = chosen ? MIF_GRAYED : MIF_HIGHLIGHT_IF_FOCUS;
        b.textColor = chosen ? CT_WHITE : CT_BLACK;
        b.textFocusColor = CT_WHITE;
    }
}

void CrewBiosMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_BACK) {
        UI_PopMenu();
    } else if (item->id >= ID_TAB_FIRST && item->id <= ID_TAB_LAST) {
        ChooseTab(item->id);
        // Maps a tab to its group page: 501 gives 924 + 501 - 500 = 925.
        SwitchPage(ID_GROUP_FIRST + item->id - ID_TAB_FIRST);
    }
}

void TinyLabel(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT, menuColors[CT_BLACK]); }

void CrewBiosMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    const float *frame = menuColors[CT_DKPURPLE3];
    UI_FillRect(30, 203, 47, 186, menuColors[CT_DKPURPLE1]);
    UI_FillRect(246, 160, 366, 4, frame);
    UI_FillRect(246, 430, 366, 4, frame);
    TinyLabel(36, 206, "23-4471");
    TinyLabel(36, 220, "0981");
    TinyLabel(36, 374, "77-212");
    // Runs before the list is drawn, so a record that falls due shows in the same frame.
    TypeStep();
    UI_DrawGraphicsList(bios, GRAPHIC_COUNT);
    Menu_DrawDefault(menu);
}

} // namespace

// Also fills voiceClips, which the crew buttons play from, so the menu calls this whenever it
// opens.
void UI_CrewBiosMenu_Cache() {
    for (const crewGroup_t &g : groups)
        ui.LoadShaderNoMip(g.emblem);
    ui.LoadShaderNoMip("menu/common/square.tga");
    for (int k = 0; k < CREW_COUNT; k++) {
        ui.LoadShaderNoMip(crew[k].portrait);
        voiceClips[k] = ui.RegisterSfx(crew[k].voice);
    }
    ui.LoadShaderNoMip(MALE_PLAYER_PORTRAIT);
    ui.LoadShaderNoMip(FEMALE_PLAYER_PORTRAIT);
}

void UI_CrewBiosMenu() {
    UI_CrewBiosMenu_Cache();
    UI_SetUpPage(biosMenu, 11, 15, CrewBiosMenu_Draw, [](int key) { return Menu_HandleKeyDefault(&biosMenu, key); });
    biosMenu.wrapAround = 0;

    static const int tabX[TAB_COUNT] = { 110, 280, 450 };
    static const int tabTexts[TAB_COUNT][2] = { { 99, 0 }, { 100, 101 }, { 100, 102 } };
    for (int t = 0; t < TAB_COUNT; t++) {
        menuBitmap_t &b = tabButtons[t];
        UI_SetUpButton(b, ID_TAB_FIRST + t, tabX[t], 66, 130, 50, "menu/common/square.tga", tabTexts[t][0],
                       CrewBiosMenuEvent);
        b.textId2 = tabTexts[t][1];
        b.textX = 20;
        // Tab 0 has a single line of text and starts lower than the two lines of the others.
        b.textY = t == 0 ? 20 : 5;
        Menu_AddItem(&biosMenu, &b);
    }
    int inGroup[TAB_COUNT] = {};
    for (int k = 0; k < CREW_COUNT; k++) {
        menuBitmap_t &b = crewButtons[k];
        const int g = crew[k].tab - ID_TAB_FIRST;
        // inGroup counts the buttons placed in each tab, so the second member of a tab stands at
        // 164 + 22 = 186.
        UI_SetUpButton(b, ID_CREW_FIRST + k, 96, 164 + 22 * inGroup[g]++, 140, 18, "menu/common/square.tga",
                       crew[k].buttonText, CrewBioButtonEvent);
        b.textX = 4;
        Menu_AddItem(&biosMenu, &b);
    }
    UI_SetUpButton(backButton, ID_BACK, 482, 136, 130, 18, "menu/new/bar1.tga", 61, CrewBiosMenuEvent);
    Menu_AddItem(&biosMenu, &backButton);
    // Compares button ids, so it has to follow the set-up of the buttons.
    ChooseTab(ID_TAB_FIRST);

    BuildRecords();
    ShowBars();
    currentPage = 0;
    // SwitchPage would not do here: with no page open yet, id 0 would make PageRecord index
    // outside groupFirst.
    ShowPage(ID_GROUP_FIRST);
    UI_PushMenu(&biosMenu);
}

crewBiosView_t UI_CrewBiosView() {
    crewBiosView_t v{};
    v.page = currentPage;
    v.typing = bios[TYPING].a != 0;
    // Starts behind the bars, at record 8, so the first visible picture is the page's own.
    for (int k = FIRST_BAR + BAR_COUNT; k < GRAPHIC_COUNT; k++) {
        const menuGraphic_t &g = bios[k];
        if (g.kind == MG_PICTURE && !v.picture)
            v.picture = g.text;
        if (g.kind == MG_TEXT && g.textId && v.textCount < int(sizeof v.texts / sizeof v.texts[0]))
            v.texts[v.textCount++] = g.textId;
        if (g.kind == MG_TEXT && k >= descriptionFirst)
            v.linesShown++;
    }
    for (int k = 0; k < DESCRIPTION_LINES; k++)
        v.lines[k] = descriptionLines[k];
    return v;
}
