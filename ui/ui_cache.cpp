// "ui_cache": every menu registers its art ahead of use, so opening one later does not stall on
// loading. A menu module that arrives adds its own cache step here.
#include "ui/ui_frontend.h"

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
}
