// The transporter console: the player picks one of ten sites and energizes; the console closes
// the UI and queues the site's command.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

#include <initializer_list>

namespace {

// Builds the console anew at each opening, in a fixed order: the shaders and the site file are
// loaded, the file is parsed, and then the buttons are made from transporterSites. All state sits
// in the static tp, and its chosen index links the parts: the event handler sets it, the drawing
// code highlights by it, and energize acts on it. Energize starts grayed and becomes usable with
// the first pick. The builder hands the event, status and draw functions to the menu as callbacks.
enum { ID_EXIT = 10, ID_SITE0 = 11, ID_ENERGIZE = 100, SITE_BUTTONS = 10 };

struct transporterMenu_t {
    menu_t menu;
    menuBitmap_t exit, energize;
    menuBitmap_t sites[SITE_BUTTONS];
    bool added[SITE_BUTTONS];
    int siteCount;
    // Index into both sites and transporterSites, or -1 while no site is picked. BuildItems sets
    // the -1, because the zero that static storage starts with would mean the first site.
    int chosen;
    int transporterShader, capShader, cornerUR, cornerLR, cornerLL130, cornerLU130, arrowShader, monBar, cornerLL8,
        cornerLL47;
} tp;

void UI_TransporterMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id == ID_EXIT) {
        UI_PopMenu();
    } else if (id >= ID_SITE0 && id < ID_SITE0 + SITE_BUTTONS) {
        // The old pick goes back to black before the new one turns gold, so at most one site is
        // gold. Picking the same site twice leaves it gold.
        if (tp.chosen >= 0)
            tp.sites[tp.chosen].textColor = CT_BLACK;
        // Assigning the whole flag word drops MIF_GRAYED, and energize then stays usable until
        // BuildItems runs again.
        tp.energize.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        tp.chosen = id - ID_SITE0;
        tp.sites[tp.chosen].textColor = CT_LTGOLD1;
    } else if (id == ID_ENERGIZE && tp.chosen >= 0) {
        const char *command = transporterSites[tp.chosen].command;
        // A site whose command is null or empty queues nothing and leaves the console open.
        if (!command || !command[0])
            return;
        UI_CloseAllMenus();
        Console_QueueCommand(command);
    }
}

void UI_TransporterMenu_Status(menuItem_t *item) {
    const int i = item->id - ID_SITE0;
    if (i >= 0 && i < SITE_BUTTONS && transporterSites[i].name)
        UI_DrawText(320, 410, transporterSites[i].name, TS_CENTER | TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
}

void UI_TransporterMenu_Draw(menu_t *menu) {
    UI_FillRect(300, 24, 260, 32, menuColors[CT_VDKPURPLE2]);
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawHandlePic(475, 80, 256, 256, tp.transporterShader);
    ui.SetDrawColor(menuColors[CT_LTBLUE1]);
    for (int x : { 326, 350, 374 })
        for (int y : { 117, 180 })
            UI_DrawHandlePic(float(x), float(y), 52, 64, tp.monBar);
    ui.SetDrawColor(menuColors[CT_LTGOLD1]);
    for (int x : { 330, 354, 378 }) {
        UI_DrawHandlePic(float(x), 238, 8, 8, tp.arrowShader);
        UI_DrawHandlePic(float(x + 20), 238, -8, 8, tp.arrowShader);
    }
    ui.SetDrawColor(menuColors[CT_DKBROWN1]);
    UI_DrawHandlePic(30, 60, 128, 64, tp.cornerLU130);
    UI_DrawHandlePic(30, 340, 128, 64, tp.cornerLL130);
    ui.SetDrawColor(menuColors[CT_LTBROWN1]);
    UI_DrawHandlePic(560, 24, 32, 64, tp.cornerUR);
    UI_DrawHandlePic(560, 334, 32, 64, tp.cornerLR);
    ui.SetDrawColor(menuColors[CT_VDKGOLD1]);
    UI_DrawHandlePic(300, 340, 64, 128, tp.cornerLL8);
    UI_DrawHandlePic(300, 270, 128, 64, tp.cornerLL47);
    ui.SetDrawColor(nullptr);
    UI_FillRect(30, 390, 560, 8, menuColors[CT_VLTBLUE2]);
    // The title over the frame, with its bar after it.
    UI_DrawText(50, 24, UI_NormalText(1044) ? UI_NormalText(1044) : "", TS_BIGFONT, menuColors[CT_LTPURPLE2]);
    // The number drawn is the slot plus one, so an unnamed slot leaves a gap: with slot 2 unnamed
    // the buttons read 1, 2, 4.
    for (int i = 0; i < SITE_BUTTONS; i++)
        if (tp.added[i])
            Console_DrawNumberAndCap(&tp.sites[i], i + 1, tp.chosen == i, tp.capShader);
    Menu_DrawDefault(menu);
}

void BuildItems() {
    Console_ResetMenu(&tp.menu, UI_TransporterMenu_Draw, nullptr);
    Console_SetButton(&tp.exit, ID_EXIT, 70, 368, 130, 18, "menu/common/square.tga", CT_DKORANGE, CT_LTORANGE, 208, 5,
                      1, MIF_HIGHLIGHT_IF_FOCUS, UI_TransporterMenuEvent);
    Console_SetButton(&tp.energize, ID_ENERGIZE, 316, 295, 130, 58, "menu/common/square.tga", CT_DKORANGE, CT_LTORANGE,
                      60, 5, 1, MIF_GRAYED, UI_TransporterMenuEvent);
    Menu_AddItem(&tp.menu, &tp.exit);
    Menu_AddItem(&tp.menu, &tp.energize);
    tp.siteCount = SITE_BUTTONS;
    tp.chosen = -1;
    // Site i gets id 11 + i and y 70 + 28 * i. The last one has id 20 and spans y 322 to 346,
    // which keeps it above the exit button at 368.
    for (int i = 0; i < tp.siteCount; i++) {
        menuBitmap_t &b = tp.sites[i];
        Console_SetButton(&b, ID_SITE0 + i, 75, 70 + 28 * i, 130, 24, "menu/new/bar1.tga", CT_DKBLUE3, CT_LTBLUE3, 0, 5,
                          7, MIF_HIGHLIGHT_IF_FOCUS, UI_TransporterMenuEvent);
        b.text = UI_NormalText(1068);
        b.textStyle = TS_TINYFONT;
        b.generic.statusbar = UI_TransporterMenu_Status;
        // An unnamed slot is set up but not added to the menu, and this flag keeps the draw loop
        // from painting a number for it.
        tp.added[i] = transporterSites[i].name != nullptr;
        if (tp.added[i])
            Menu_AddItem(&tp.menu, &b);
    }
}

} // namespace

void UI_TransporterMenu_Cache() {
    tp.transporterShader = ui.LoadShaderNoMip("menu/suit/transporter.tga");
    tp.capShader = ui.LoadShaderNoMip("menu/common/halfroundl_24.tga");
    tp.cornerUR = ui.LoadShaderNoMip("menu/common/corner_ur_20_24.tga");
    tp.cornerLR = ui.LoadShaderNoMip("menu/common/corner_lr_18_20.tga");
    tp.cornerLL130 = ui.LoadShaderNoMip("menu/common/corner_ll_18_130.tga");
    tp.cornerLU130 = ui.LoadShaderNoMip("menu/common/corner_lu_24_130.tga");
    tp.arrowShader = ui.LoadShaderNoMip("menu/common/right_arrow.tga");
    tp.monBar = ui.LoadShaderNoMip("menu/common/mon_bar.tga");
    tp.cornerLL8 = ui.LoadShaderNoMip("menu/common/corner_ll_8_47.tga");
    tp.cornerLL47 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
    UI_LoadTransporterFile();
}

void UI_ParseTransporterData() {
    UI_TransporterMenu_Cache();
    UI_ParseTransporterFile();
}

void UI_TransporterMenu() {
    Console_BeginOpening();
    UI_ParseTransporterData();
    BuildItems();
    Console_Push(&tp.menu);
}
