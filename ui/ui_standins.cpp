// Stand-ins for the menus that are not written yet: each does nothing, and the menu's own
// module replaces it at link time with its real definition.
#include "ui/ui_menu.h"

#define UI_STANDIN __attribute__((weak))

UI_STANDIN void UI_LumidromeMenu(int) {}
UI_STANDIN void UI_VertrailMenu() {}
UI_STANDIN void UI_TransporterMenu() {}
UI_STANDIN void UI_TavlMenu(const char *) {}
UI_STANDIN void UI_LogMenu(const char *, int) {}
UI_STANDIN void UI_DravexGameMenu() {}
UI_STANDIN void UI_TacticalMenu() {}
UI_STANDIN void UI_EngineeringStatusMenu() {}
UI_STANDIN void UI_NavigationMenu() {}
UI_STANDIN void UI_OpsMenu() {}
UI_STANDIN void UI_LibraryMenu(int) {}

// Settings sections whose pages are not written yet.
#include "ui/ui_settings.h"
