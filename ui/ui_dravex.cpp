// The Dravex mini-game menu: the start panel of the squad's training game in the lumidrome.
// Start closes the UI, switches the ship-tour flag on and has the game use the mini-game's trigger.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace {

enum { ID_EXIT = 103, ID_START = 106 };

// A single file-wide instance, because Console_Push and Menu_AddItem are handed addresses inside
// it that are still needed after UI_DravexGameMenu returns.
struct dravexMenu_t {
    menu_t menu;
    menuBitmap_t exit, start;
    int sign, cornerLL4, cornerUL8, cornerLL47;
} dg;

// Both buttons share this handler and are told apart by id; an event other than MEV_ACTIVATED
// changes nothing.
void UI_DravexGameMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_EXIT) {
        UI_PopMenu();
    } else if (item->id == ID_START) {
        UI_CloseAllMenus();
        ui.SetCvarNumber("cg_virtualHalvern", 1);
        ui.RunCommandText(2, "use _lumidrome_minigame\n");
    }
}

// The draw colour is shared state, so each picture sets its tint first and nullptr puts white
// back. The two bars leave a gap of 4: the first ends at 96 + 268 = 364, the second starts at 368
// and ends at 600, level with the right edge of the start button (470 + 130).
void UI_DravexGameMenu_Draw(menu_t *menu) {
    ui.SetDrawColor(menuColors[CT_DKBROWN1]);
    UI_DrawHandlePic(30, 425, 128, 64, dg.cornerLL47);
    ui.SetDrawColor(nullptr);
    UI_FillRect(96, 438, 268, 18, menuColors[CT_LTBROWN1]);
    UI_FillRect(368, 438, 232, 18, menuColors[CT_LTBROWN1]);
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawHandlePic(56, 55, 512, 256, dg.sign);
    ui.SetDrawColor(nullptr);
    UI_DrawText(320, 10, UI_NormalText(1062) ? UI_NormalText(1062) : "", TS_CENTER | TS_GIANTFONT,
                menuColors[CT_YELLOW]);
    Menu_DrawDefault(menu);
}

} // namespace

// The draw callback reads these handles from dg without loading anything itself, so this has to
// run before the menu is pushed.
void UI_DravexGameMenu_Cache() {
    dg.sign = ui.LoadShaderNoMip("menu/common/menusign.tga");
    dg.cornerLL4 = ui.LoadShaderNoMip("menu/common/corner_ll_4_8.tga");
    dg.cornerUL8 = ui.LoadShaderNoMip("menu/common/corner_ul_8_18.tga");
    dg.cornerLL47 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
}

void UI_DravexGameMenu() {
    Console_BeginOpening();
    UI_DravexGameMenu_Cache();
    Console_ResetMenu(&dg.menu, UI_DravexGameMenu_Draw, nullptr);
    Console_SetButton(&dg.exit, ID_EXIT, 30, 398, 130, 18, "menu/new/bar1.tga", CT_DKPURPLE1, CT_LTPURPLE1, 211, 5, 1,
                      MIF_HIGHLIGHT_IF_FOCUS, UI_DravexGameMenuEvent);
    Console_SetButton(&dg.start, ID_START, 470, 337, 130, 79, "menu/common/square.tga", CT_DKPURPLE1, CT_LTPURPLE1, 60,
                      5, 56, MIF_HIGHLIGHT_IF_FOCUS, UI_DravexGameMenuEvent);
    Menu_AddItem(&dg.menu, &dg.exit);
    Menu_AddItem(&dg.menu, &dg.start);
    Console_Push(&dg.menu);
}
