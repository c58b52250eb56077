// Stand-ins for the menus that are not written yet: each does nothing, and the menu's own
// module replaces it at link time with its real definition.
#include "ui/ui_menu.h"

#define UI_STANDIN __attribute__((weak))

UI_STANDIN void UI_ClosingCredits(int) {}
UI_STANDIN void UI_TourLoadDialog() {}
UI_STANDIN void UI_TourSaveDialog(int) {}

// Settings sections whose pages are not written yet.
#include "ui/ui_settings.h"
