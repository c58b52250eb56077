// The menus of other modules that the front end opens, recorded instead of opened.
#include "tests/uimenus/menus_fixture.h"

std::vector<std::string> openedMenus;

namespace {
void Opened(const std::string &what) { openedMenus.push_back(what); }
} // namespace

void UI_SettingsMenu() { Opened("Settings()"); }
void UI_BiographiesMenu() { Opened("Biographies()"); }
void UI_SpaceMapMenu() { Opened("SpaceMap()"); }
void UI_TourMenu() { Opened("Tour()"); }
void UI_LeaveDialog() { Opened("Leave()"); }
void UI_TourSaveDialog(int mode) { Opened("TourSave(" + std::to_string(mode) + ")"); }
