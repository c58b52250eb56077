// The menus of other modules that the front end opens, recorded instead of opened.
#include "tests/uimenus/menus_fixture.h"

std::vector<std::string> openedMenus;

namespace {
void Opened(const std::string &what) { openedMenus.push_back(what); }
} // namespace

void UI_SettingsMenu() { Opened("Settings()"); }
