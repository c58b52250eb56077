// The menu openers the stack calls, recorded instead of opening menus.
#include "tests/ui/ui_fixture.h"

std::vector<std::string> openedMenus;

namespace {
void Opened(const std::string &what) { openedMenus.push_back(what); }
} // namespace

void UI_MainMenu() { Opened("Main()"); }
void UI_InGameMenu() { Opened("InGame(" + std::to_string(uis.lumidromeVariant) + ")"); }
void UI_NewGameMenu() { Opened("NewGame()"); }
void UI_LumidromeMenu(int mode) { Opened("Lumidrome(" + std::to_string(mode) + ")"); }
void UI_VertrailMenu() { Opened("Vertrail()"); }
void UI_TavlMenu(const char *id) { Opened(std::string("Tavl(") + id + ")"); }
void UI_LogMenu(const char *id, int mode) { Opened(std::string("Log(") + id + "," + std::to_string(mode) + ")"); }
void UI_LibraryAccessMenu(int astrometrics) { Opened("Library(" + std::to_string(astrometrics) + ")"); }
void UI_ClosingCredits(int endsGame) { Opened("Credits(" + std::to_string(endsGame) + ")"); }
void UI_SaveMenuFromConsole() { Opened("Save()"); }
void UI_LoadMenuFromConsole() { Opened("Load()"); }
void UI_TourSaveDialog(int mode) { Opened("TourSave(" + std::to_string(mode) + ")"); }
void UI_TourLoadDialog() { Opened("TourLoad()"); }
// The front-end menus are not linked here, so neither are their cache steps.
void UI_CacheMenus() {}
