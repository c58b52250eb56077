// "ui_cache": every menu registers its art ahead of use, so opening one later does not stall on
// loading. A menu module that arrives adds its own cache step here.
#include "ui/ui_console.h"
#include "ui/ui_frontend.h"
#include "ui/ui_settings.h"

void UI_CacheMenus() {
    UI_SplashScreens_Cache();
    UI_MainMenu_Cache();
    UI_QuitMenu_Cache();
    UI_NewGameMenu_Cache();
    UI_InGameMenu_Cache();
    UI_SaveMenu_Cache();
    UI_LoadMenu_Cache();
    UI_TourMenu_Cache();
    UI_SpaceMapMenu_Cache();
    UI_CrewBiosMenu_Cache();
    UI_ClosingCredits_Cache();
    UI_SettingsMenus_Cache();
    UI_ConsoleMenus_Cache();
}

// The ship consoles, in the order the command reads their files: the Vertrail file (parsed), the
// lumidrome and transporter files, the log and then the TAVL pages, the library and then the
// astrometrics topics, and the pictures of the mini-game menu and of the library access screen.
void UI_ConsoleMenus_Cache() {
    UI_VertrailMenu_Cache();
    UI_LumidromeMenu_Cache();
    UI_TransporterMenu_Cache();
    UI_LogMenu_CacheMode(0);
    UI_ParseConsolePages();
    UI_LogMenu_CacheMode(1);
    UI_ParseConsolePages();
    UI_LibraryMenu_CacheMode(0);
    UI_LibraryMenu_CacheMode(1);
    UI_DravexGameMenu_Cache();
    UI_LibraryAccessMenu_Cache();
}
