// The log and TAVL reader: one page of the log pages (mode 0) or of the TAVL pages (mode 1). The
// player picks an entry from a scrolling list of 12 and its text is typed out beside the list,
// with a turning model when the entry names one.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstdlib>
#include <cstring>

namespace {

// List slot k carries id ID_SLOT0 + k, so the twelve slots own ids 11 to 22 and the handlers get k
// back by subtraction. A new button needs an id outside that range.
enum { ID_UP = 2, ID_DOWN = 3, ID_EXIT = 10, ID_SLOT0 = 11, SLOTS = 12, TEXT_WIDTH = 360 };

struct logMenu_t {
    menu_t menu;
    menuBitmap_t slots[SLOTS], up, down, exit;
    int mode;
    // page is an index from 0. entry is the entry whose text is on show, first the entry in the
    // top slot, so slot k stands for entry first + k.
    int page, entry, first;
    // BuildItems does not set this, so it can name a slot picked on another page.
    int highlighted;   // kept across openings
    int capShader, cornerUR, cornerLR, cornerLL47, cornerLL8;
} lg;

// Looks the page up afresh on each call and falls back to a value-initialized page, so callers can
// use the result without a null test.
const consolePage_t &Page() {
    static const consolePage_t none{};
    const consolePage_t *p = UI_ConsolePage(lg.page);
    return p ? *p : none;
}

// Has to run after each change of lg.first, since the slots hold text pointers and not entry
// numbers.
void Relabel() {
    for (int k = 0; k < SLOTS; k++)
        lg.slots[k].text = UI_PageEntryText(Page().labels, lg.first + k);
}

// Moves the highlighted slot by one as the list scrolls under it.
void MoveHighlight(int by) { UI_MoveHighlight(lg.slots, SLOTS, lg.highlighted, by); }

void UI_LogSelectEntry(int entry) {
    // Picking the entry already on show leaves its typing undisturbed instead of starting it
    // again.
    if (entry == lg.entry)
        return;
    lg.entry = entry;
    UI_HideTypedText();
    // The entry number is checked before it indexes startHeights; one outside the page starts at
    // height 0.
    const int start = entry >= 0 && entry < PAGE_ENTRIES ? Page().startHeights[entry] : 0;
    UI_StartTypedText(UI_PageEntryText(Page().texts, entry), TEXT_WIDTH, start);
}

void UI_LogMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id == ID_EXIT) {
        UI_PopMenu();
    } else if (id == ID_UP) {
        if (lg.first > 0) {
            lg.first--;
            Relabel();
            // The highlight follows its entry, not its slot: when first goes from 3 to 2, entry 5
            // moves from slot 2 to slot 3.
            MoveHighlight(+1);
        }
        UI_SetHidden(lg.down.generic, false);
        UI_SetHidden(lg.up.generic, lg.first == 0);
    } else if (id == ID_DOWN) {
        // Scrolling stops when the last entry reaches the bottom slot. With 15 entries first can
        // grow to 3, where the slots show entries 3 to 14 and 3 + 12 is no longer below 15.
        if (lg.first + SLOTS < Page().entryCount) {
            lg.first++;
            Relabel();
            MoveHighlight(-1);
            UI_SetHidden(lg.up.generic, false);
            // The same test on the new first, so the arrow goes as soon as the last entry is in
            // view.
            UI_SetHidden(lg.down.generic, !(lg.first + SLOTS < Page().entryCount));
        } else {
            UI_SetHidden(lg.up.generic, false);
            UI_SetHidden(lg.down.generic, true);
        }
    } else if (id >= ID_SLOT0 && id < ID_SLOT0 + SLOTS) {
        const int k = id - ID_SLOT0;
        UI_LogSelectEntry(lg.first + k);
        // The old slot goes black before the new one turns gold, so picking the same slot twice
        // leaves it gold. The bounds test keeps an out-of-range highlight from indexing past the
        // slots.
        if (lg.highlighted >= 0 && lg.highlighted < SLOTS)
            lg.slots[lg.highlighted].textColor = CT_BLACK;
        lg.slots[k].textColor = CT_VLTGOLD1;
        lg.highlighted = k;
    }
}

// Status callback of the list slots. It turns the item's id into an entry through the scroll
// position: with first at 4, id 13 is slot 2 and so entry 6. An entry without a heading draws
// nothing.
void UI_LogMenu_Status(menuItem_t *item) {
    const char *heading = UI_PageEntryText(Page().headings, lg.first + item->id - ID_SLOT0);
    if (heading)
        UI_DrawText(320, 410, heading, TS_CENTER | TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
}

// Turns a missing text into an empty string, because the results go into "%s" arguments, where a
// null pointer is not allowed.
const char *Text(int id) { return UI_NormalText(id) ? UI_NormalText(id) : ""; }

// Draws the frame both modes share. The arguments are indices into menuColors, not colours, and
// the corner shaders must have been loaded by UI_LogMenu_CacheMode.
void Frame(int main, int middle, int light) {
    UI_FillRect(30, 24, 15, 32, menuColors[main]);
    UI_FillRect(190, 24, 260, 32, menuColors[middle]);
    UI_FillRect(30, 60, 150, 4, menuColors[middle]);
    UI_FillRect(210, 60, 8, 300, menuColors[main]);
    UI_FillRect(30, 390, 560, 8, menuColors[light]);
    ui.SetDrawColor(menuColors[main]);
    UI_DrawHandlePic(560, 24, 32, 64, lg.cornerUR);
    UI_DrawHandlePic(560, 334, 32, 64, lg.cornerLR);
    UI_DrawHandlePic(30, 340, 128, 64, lg.cornerLL47);
    UI_DrawHandlePic(210, 340, 64, 128, lg.cornerLL8);
    // Ends the tint set for the corners, so it does not carry over to pictures drawn later in the
    // frame.
    ui.SetDrawColor(nullptr);
}

void DrawEntryModel() {
    const consolePage_t &p = Page();
    const int e = lg.entry;
    // The range test comes first because e indexes every model array below; a null path means the
    // entry has no model.
    if (e < 0 || e >= PAGE_ENTRIES || !p.modelPaths[e])
        return;
    UI_DrawModelView(p.models[e], p.modelX[e], p.modelY[e], p.modelDistance[e], p.modelYaw[e], p.modelPitch[e],
                     p.modelRoll[e], p.modelOriginY[e]);
}

void DrawTavlFrame() {
    const consolePage_t &p = Page();
    struct look_t { int type; int title; int main, middle, light; };
    static const look_t looks[] = {
        { PAGE_DISEASELIBRARY, 1060, CT_VDKBLUE1, CT_DKBLUE1, CT_LTBLUE1 },
        { PAGE_SHOOTINGRANGE, 1061, CT_VDKRED1, CT_DKRED1, CT_LTRED1 },
        { PAGE_WEAPONLIBRARY, 1061, CT_VDKPURPLE3, CT_DKPURPLE3, CT_LTPURPLE3 },
        { PAGE_CARGO, 1061, CT_VDKPURPLE1, CT_DKPURPLE1, CT_LTPURPLE1 },
        { PAGE_ENGINEERINGLIBRARY, 1061, CT_VDKPURPLE2, CT_DKPURPLE2, CT_LTPURPLE2 },
    };
    // Used when no row matches the page type. Title 0 then selects the literal "TAVL" below
    // instead of a numbered text.
    look_t look = { -1, 0, CT_VDKBROWN1, CT_DKBROWN1, CT_LTBROWN1 };
    for (const look_t &l : looks)
        if (l.type == p.type)
            look = l;
    Frame(look.main, look.middle, look.light);
    UI_DrawText(50, 24, look.title ? Text(look.title) : "TAVL", TS_BIGFONT, menuColors[look.light]);
    if (p.name)
        UI_DrawText(592, 24, p.name, TS_RIGHT | TS_BIGFONT, menuColors[look.light]);
    const char *label = UI_PageEntryText(p.labels, lg.entry);
    if (p.type == PAGE_PERSONALLOG) {
        UI_DrawText(240, 58, label ? label : "", TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
        UI_DrawText(240, 84, p.title ? p.title : "", TS_TINYFONT, menuColors[CT_DKGOLD1]);
        if (p.chronoval) {
            char line[MAX_STRING_CHARS];
            Com_sprintf(line, sizeof line, "%s : %s", Text(1041), p.chronoval);
            UI_DrawText(240, 96, line, TS_TINYFONT, menuColors[CT_DKGOLD1]);
        }
    } else if (p.type >= PAGE_DISEASELIBRARY && p.type <= PAGE_ENGINEERINGLIBRARY) {
        // The condition is a range, so it depends on the order of the page type enumerators: a
        // type inserted between the two ends gets this label too.
        UI_DrawText(240, 58, label ? label : "", TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
    }
    DrawEntryModel();
}

void DrawLogFrame() {
    const consolePage_t &p = Page();
    if (p.type == PAGE_PERSONALLOG) {
        Frame(CT_VDKPURPLE2, CT_VDKPURPLE3, CT_LTPURPLE2);
        UI_DrawText(50, 24, Text(1041), TS_BIGFONT, menuColors[CT_LTPURPLE2]);
        UI_DrawText(592, 24, Text(1042), TS_RIGHT | TS_BIGFONT, menuColors[CT_LTPURPLE2]);
        UI_DrawText(240, 58, p.name ? p.name : "", TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
        char line[MAX_STRING_CHARS];
        if (const char *heading = UI_PageEntryText(p.headings, lg.entry)) {
            Com_sprintf(line, sizeof line, "%s : %s", Text(1043), heading);
            UI_DrawText(240, 84, line, TS_TINYFONT, menuColors[CT_DKGOLD1]);
        }
        const char *label = UI_PageEntryText(p.labels, lg.entry);
        Com_sprintf(line, sizeof line, "%s : %s", Text(1041), label ? label : "");
        UI_DrawText(240, 96, line, TS_TINYFONT, menuColors[CT_DKGOLD1]);
    } else if (p.type == PAGE_MEDICALLOG) {
        Frame(CT_VDKBROWN1, CT_VDKORANGE, CT_LTBROWN1);
        UI_DrawText(50, 24, Text(1050), TS_BIGFONT, menuColors[CT_LTBROWN1]);
        UI_DrawText(592, 24, Text(1049), TS_RIGHT | TS_BIGFONT, menuColors[CT_LTBROWN1]);
        if (const char *heading = UI_PageEntryText(p.headings, lg.entry))
            UI_DrawText(240, 84, heading, TS_TINYFONT, menuColors[CT_DKGOLD1]);
    } else {
        Frame(CT_NONE, CT_NONE, CT_NONE);
    }
}

// Draws back to front: the frame, the typed text, then the menu items. The typed text advances
// once per drawn frame, before its records are drawn.
void UI_LogMenu_Draw(menu_t *menu) {
    if (lg.mode == 1)
        DrawTavlFrame();
    else
        DrawLogFrame();
    UI_AdvanceTypedText();
    UI_DrawGraphicsList(typedText, TYPED_RECORDS);
    Menu_DrawDefault(menu);
}

// Fills the menu for lg.page and starts the first entry's text. It can pop the menu again, so the
// caller has to check that the reader is still active afterwards.
void BuildItems() {
    Console_ResetMenu(&lg.menu, UI_LogMenu_Draw, nullptr);
    lg.entry = 0;
    lg.first = 0;
    // PageFromId gives -1 for an id without a usable number; such an id opens the first page.
    if (lg.page < 0)
        lg.page = 0;
    for (int k = 0; k < SLOTS; k++) {
        menuBitmap_t &b = lg.slots[k];
        Console_SetButton(&b, ID_SLOT0 + k, 30, 66 + 24 * k, 150, 18, "menu/new/bar1.tga", CT_DKBLUE3, CT_LTBLUE3, 0,
                          5, 1, MIF_HIGHLIGHT_IF_FOCUS, UI_LogMenuEvent);
        b.textStyle = TS_SMALLFONT;
        b.generic.statusbar = UI_LogMenu_Status;
        b.text = UI_PageEntryText(Page().labels, k);
        // A slot without a label at opening is left out of the menu altogether. Relabel changes
        // only texts and never adds a slot later.
        if (b.text)
            Menu_AddItem(&lg.menu, &b);
    }
    // Both arrows start hidden. The up arrow has nothing to scroll to while first is 0, and the
    // down arrow is decided at the end of this function.
    Console_SetButton(&lg.up, ID_UP, 185, 68, 18, 18, "menu/common/arrow_up_16.tga", CT_DKORANGE, CT_LTORANGE, 0, 0, 0,
                      MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LogMenuEvent);
    Console_SetButton(&lg.down, ID_DOWN, 185, 332, 18, 18, "menu/common/arrow_dn_16.tga", CT_DKORANGE, CT_LTORANGE, 0,
                      0, 0, MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LogMenuEvent);
    Console_SetButton(&lg.exit, ID_EXIT, 30, 368, 130, 18, "menu/common/square.tga", CT_DKORANGE, CT_LTORANGE,
                      lg.mode == 1 ? 247 : 208, 5, 1, MIF_HIGHLIGHT_IF_FOCUS, UI_LogMenuEvent);
    Menu_AddItem(&lg.menu, &lg.up);
    Menu_AddItem(&lg.menu, &lg.down);
    Menu_AddItem(&lg.menu, &lg.exit);

    const char *first = Page().texts[0];
    if (!first) {
        UI_PopMenu();   // a page without a first text closes at once
        return;
    }
    // The first entry's text is typed out like any chosen entry, so every line of it shows.
    UI_HideTypedText();
    // Started directly because lg.entry is already 0, and UI_LogSelectEntry(0) would return
    // without typing anything.
    UI_StartTypedText(first, TEXT_WIDTH, Page().startHeights[0]);
    UI_SetHidden(lg.down.generic, !(Page().entryCount > SLOTS - 1));
}

// The page number after the id's letters, as an index; -1 when there is none.
int PageFromId(const char *id, int mode) {
    // Only the number of leading letters matters, not which they are: in mode 0 "log12" gives
    // index 11, in mode 1 "tavl3" gives index 2.
    const size_t skip = mode == 1 ? 4 : 3;
    if (!id || strlen(id) < skip)
        return -1;
    const char *digits = id + skip;
    // strtol would accept leading blanks and a sign, so the first character has to be a digit. An
    // id that ends after its letters fails here too.
    if (*digits < '0' || *digits > '9')
        return -1;
    const long n = strtol(digits, nullptr, 10);
    // Checked while still a long: strtol returns LONG_MAX for a number too large, which is refused
    // here before the cast to int.
    if (n < 1 || n > CONSOLE_PAGES) {
        UI_Printf("^3UI_LogMenu : %s names no page 1..%d\n", id, CONSOLE_PAGES);
        return -1;
    }
    return int(n - 1);
}

} // namespace

void UI_LogMenu_CacheMode(int tavl) {
    lg.capShader = ui.LoadShaderNoMip("menu/common/halfroundl_24.tga");
    lg.cornerUR = ui.LoadShaderNoMip("menu/common/corner_ur_20_24.tga");
    lg.cornerLR = ui.LoadShaderNoMip("menu/common/corner_lr_18_20.tga");
    lg.cornerLL47 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
    lg.cornerLL8 = ui.LoadShaderNoMip("menu/common/corner_ll_8_47.tga");
    UI_LoadPagesFile(tavl);
}

// Depends on lg.mode, so the mode must be set before this is called.
void UI_LogMenu_Cache() { UI_LogMenu_CacheMode(lg.mode); }

void UI_LogMenu(const char *id, int mode) {
    // Set first, because the cache step below uses it to choose which pages file to load. Any
    // value but 1 means the log.
    lg.mode = mode == 1 ? 1 : 0;
    Console_BeginOpening();
    UI_LogMenu_Cache();
    UI_ParseConsolePages();
    lg.page = PageFromId(id, lg.mode);
    // The reader is pushed before its items are built, so a page without text can pop it.
    Console_Push(&lg.menu);
    BuildItems();
    // False when BuildItems found no first text and popped the reader; pushing again would bring
    // the empty page back.
    if (uis.activemenu == &lg.menu) {
        UI_PushMenu(&lg.menu);   // the cursor again, now that the items exist
        Menu_SkipToSelectable(&lg.menu, 1);
    }
}

void UI_TavlMenu(const char *id) { UI_LogMenu(id, 1); }
