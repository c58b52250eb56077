// Stand-ins for the menus the front end leads to whose modules are not written yet. Each does
// nothing; a module that defines one deletes its line here. The first-run set-up accepts at
// once, so a fresh configuration still reaches the main menu.
#include "ui/ui_frontend.h"

#define UI_STANDIN __attribute__((weak))

UI_STANDIN void UI_BiographiesMenu() {}
UI_STANDIN void UI_SpaceMapMenu() {}
UI_STANDIN void UI_TourMenu() {}
UI_STANDIN void UI_LeaveDialog() {}
