// What the in-game menu's buttons do; the menu's screen and items are built elsewhere.
#include "ui/ui_frontend.h"

namespace {

enum {
    ID_RESUME = 124, ID_SAVE = 125, ID_LOAD = 111, ID_LEAVE = 113, ID_QUIT = 108, ID_SCREENSHOT = 126,
    ID_SUIT_FIRST = 321, ID_SUIT_LAST = 328,
};

bool InShipTour() { return ui.CvarFloatValue("cg_virtualHalvern") == 1; }

} // namespace

void UI_InGameMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id >= ID_SUIT_FIRST && id <= ID_SUIT_LAST) {
        UI_SuitPanel_Choose(id);
        return;
    }
    switch (id) {
    case ID_RESUME: UI_PopMenu(); break;
    case ID_SAVE:
        if (InShipTour() && !uis.lumidromeVariant)
            ui.RunCommandText(2, "save virtual\n");
        else
            UI_SaveMenu(1);
        break;
    case ID_LOAD:
        if (InShipTour())
            ui.RunCommandText(2, "load virtual\n");
        else
            UI_LoadMenu(1);
        break;
    case ID_LEAVE: UI_LeaveGameDialog(); break;
    case ID_QUIT: UI_PushMenu(UI_QuitMenu()); break;
    case ID_SCREENSHOT:
        // The menu is gone by the time the shot is taken, four frames later.
        UI_CloseAllMenus();
        ui.RunCommandText(2, "wait; wait; wait; wait; screenshot\n");
        break;
    default: break;
    }
}
