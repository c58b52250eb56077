// The Vertrail console, the ship's lift panel: the player picks a deck and presses go, and the
// console closes the UI and queues the deck's command.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace {

// Works as a two-step panel: picking a deck records it in vt.chosen and ungrays the go button, and
// go then acts on that index. Opening loads and parses the deck file first, because the builder
// reads the labels to decide which decks join the menu. The static vt holds the controls, the pick
// and the shader handles, which the event, status and draw callbacks share. The deck ids start at
// 11 and must stay below 100, the id of go, so the range tests hold for up to 89 decks.
enum { ID_EXIT = 10, ID_DECK0 = 11, ID_GO = 100 };

struct vertrailMenu_t {
    menu_t menu;
    menuBitmap_t go, exit;
    menuBitmap_t decks[VERTRAIL_DECKS];
    bool added[VERTRAIL_DECKS];
    int deckCount;
    int chosen;   // -1: none
    int menuSound;
    int capShader, cornerUpper, cornerLower, liftShader;
} vt;

void UI_VertrailMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id == ID_EXIT) {
        UI_PopMenu();
    } else if (id >= ID_DECK0 && id < ID_DECK0 + VERTRAIL_DECKS) {
        if (vt.chosen >= 0)
            vt.decks[vt.chosen].textColor = CT_BLACK;
        // Overwriting the flags removes MIF_GRAYED. Nothing grays the button again until the
        // console is rebuilt, so from here on go has a valid index to work with.
        vt.go.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        vt.chosen = id - ID_DECK0;
        vt.decks[vt.chosen].textColor = CT_LTGOLD1;
        // A deck without a sound is picked silently. The channel is the one that the console's
        // opening sound uses.
        if (vertrailDecks[vt.chosen].sound)
            ui.PlayLocalSound(vertrailDecks[vt.chosen].sound, UI_CHANNEL_TYPING);
    } else if (id == ID_GO && vt.chosen >= 0) {
        // The UI closes (and the game resumes) before the deck's command reaches the buffer.
        UI_CloseAllMenus();
        Console_QueueCommand(vertrailDecks[vt.chosen].command);
    }
}

void UI_VertrailMenu_Status(menuItem_t *item) {
    const int id = item->id;
    // Exit and go share one status text, while a deck shows its own label and description.
    if (id == ID_EXIT || id == ID_GO) {
        UI_DrawText(320, 406, UI_NormalText(1052) ? UI_NormalText(1052) : "", TS_CENTER | TS_SMALLFONT,
                    menuColors[CT_WHITE]);
    } else if (id >= ID_DECK0 && id < ID_DECK0 + VERTRAIL_DECKS) {
        const vertrailDeck_t &deck = vertrailDecks[id - ID_DECK0];
        Console_DrawLabelStatus(deck.label, deck.description);
    }
}

void UI_VertrailMenu_Draw(menu_t *menu) {
    UI_FillRect(30, 24, 47, 60, menuColors[CT_LTPURPLE1]);
    UI_FillRect(30, 86, 47, 250, menuColors[CT_DKPURPLE1]);
    UI_FillRect(30, 338, 47, 50, menuColors[CT_VDKPURPLE2]);
    UI_FillRect(80, 24, 500, 32, menuColors[CT_LTRED2]);
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    UI_DrawHandlePic(30, 390, 128, 64, vt.cornerLower);
    UI_DrawHandlePic(30, 0, 128, 64, vt.cornerUpper);
    ui.SetDrawColor(menuColors[CT_LTBLUE1]);
    UI_DrawHandlePic(100, 86, 128, 128, vt.liftShader);
    ui.SetDrawColor(nullptr);
    UI_DrawText(604, 24, UI_NormalText(1039) ? UI_NormalText(1039) : "", TS_RIGHT | TS_BIGFONT, menuColors[CT_WHITE]);
    ui.SetDrawColor(menuColors[CT_LTRED2]);
    UI_DrawHandlePic(607, 24, -16, 32, vt.capShader);
    ui.SetDrawColor(nullptr);
    // Skipped decks keep their number, so the number on a button is its index in vertrailDecks
    // plus one and does not shift when a label is empty.
    for (int i = 0; i < VERTRAIL_DECKS; i++)
        if (vt.added[i])
            Console_DrawNumberAndCap(&vt.decks[i], i + 1, vt.chosen == i, vt.capShader);
    Console_DrawArrowBeside(&vt.go, vt.exit.color);
    Console_DrawArrowBeside(&vt.exit, vt.exit.color);
    Menu_DrawDefault(menu);
}

void BuildItems() {
    Console_ResetMenu(&vt.menu, UI_VertrailMenu_Draw, nullptr);
    vt.deckCount = VERTRAIL_DECKS;
    vt.chosen = -1;
    Console_SetButton(&vt.go, ID_GO, 110, 242, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 60, 5, 6,
                      MIF_GRAYED, UI_VertrailMenuEvent);
    Console_SetButton(&vt.exit, ID_EXIT, 110, 310, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 203, 5,
                      6, MIF_HIGHLIGHT_IF_FOCUS, UI_VertrailMenuEvent);
    vt.go.generic.statusbar = vt.exit.generic.statusbar = UI_VertrailMenu_Status;
    Menu_AddItem(&vt.menu, &vt.go);
    Menu_AddItem(&vt.menu, &vt.exit);
    // The index of the last deck in the left column, which takes the extra deck when the count is
    // odd: 9 decks give 4, so five stand left and four right.
    const int columnBreak = (vt.deckCount - 1) / 2;
    for (int i = 0; i < vt.deckCount; i++) {
        const int x = i <= columnBreak ? 319 : 519;
        // Both columns step by 34, but the right one starts 8 lower and counts from its own first
        // deck. With a break of 4, deck 4 lies at y 208 and deck 5 at y 80.
        const int y = i <= columnBreak ? 72 + 34 * i : 80 + 34 * (i - columnBreak - 1);
        menuBitmap_t &b = vt.decks[i];
        Console_SetButton(&b, ID_DECK0 + i, x, y, 110, 24, "menu/new/bar1.tga", CT_DKBLUE3, CT_LTBLUE3, 202, 5, 12,
                          MIF_HIGHLIGHT_IF_FOCUS, UI_VertrailMenuEvent);
        b.textStyle = TS_TINYFONT;
        b.generic.statusbar = UI_VertrailMenu_Status;
        // An empty label marks an unused deck. It keeps its slot and id but is neither added to
        // the menu nor numbered.
        vt.added[i] = vertrailDecks[i].label[0] != '\0';
        if (vt.added[i])
            Menu_AddItem(&vt.menu, &b);
    }
}

} // namespace

void UI_VertrailMenu_Cache() {
    vt.menuSound = ui.RegisterSfx("sound/voice/computer/tour/vrtrlmenu.mp3");
    vt.capShader = ui.LoadShaderNoMip("menu/common/halfroundl_24.tga");
    vt.cornerUpper = ui.LoadShaderNoMip("menu/common/corner_ul_24_60.tga");
    vt.cornerLower = ui.LoadShaderNoMip("menu/common/corner_ll_12_60.tga");
    vt.liftShader = ui.LoadShaderNoMip("menu/common/lift_button.tga");
    UI_LoadVertrailFile();
    UI_ParseVertrailFile();
}

void UI_VertrailMenu() {
    Console_BeginOpening();
    UI_VertrailMenu_Cache();
    BuildItems();
    ui.PlayLocalSound(vt.menuSound, UI_CHANNEL_TYPING);
    Console_Push(&vt.menu);
}
