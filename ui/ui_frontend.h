// ui/ui_frontend.h — the front-end menus: main menu, quit menu, new game, the welcome, logout,
// studio and demo screens, the in-game menu's button actions, and the openers they lead to.
#pragma once
#include "ui/ui_menu.h"

// Main menu (ui_mainmenu.cpp). The handler also serves the in-game settings button and the quit
// menu's part labels and studio button.
void UI_MainMenuEvent(menuItem_t *item, int event);
void UI_SetupAcceptEvent(menuItem_t *item, int event);   // the first-run set-up's accept button
void UI_MainMenu_Cache();

// In-game menu: the buttons' actions (ui_ingame.cpp), the screen and its suit panel
// (ui_ingamemenu.cpp).
void UI_InGameMenuEvent(menuItem_t *item, int event);
void UI_InGameMenu_Cache();
void UI_SuitPanel_Choose(int itemId);       // label ids 321..328; holds the choice for 10 s
int UI_SuitPanel_Topic();                   // the topic shown, 10..17, or 0 before the first
const char *UI_SuitPanel_Line(int line);    // the panel's wrapped description, lines 0..7

// Save and load menus (ui_saveload.cpp). fromMenu 1: opened from another menu; 0: from the
// console, which also shows the pointer.
void UI_SaveMenu(int fromMenu);
void UI_LoadMenu(int fromMenu);
void UI_SaveMenu_Cache();
void UI_LoadMenu_Cache();

// Quit menu (ui_quit.cpp): built by UI_QuitMenu, pushed by its caller.
menu_t *UI_QuitMenu();
void UI_QuitMenuSelectPart(int row, int hold);   // rows 44..52; hold: the player chose it
void UI_QuitMenu_Cache();

// New game (ui_newgame.cpp).
void UI_NewGameMenuEvent(menuItem_t *item, int event);
void UI_SetPlayerModel(int male);
void UI_NewGameMenu_Cache();

// Full-screen pages (ui_splash.cpp).
void UI_OpenWelcomeSplash();
bool UI_WelcomeSplashShown();
void UI_OpenLogoutScreen();
void UI_OpenStudioSplash();
void UI_OpenDemoScreens();
void UI_SplashScreens_Cache();

// The first-run set-up (gamma and languages), opened by the main menu until it is done.
void UI_OpenSetupMenu();
void UI_LanguageSpinEvent(menuItem_t *item, int event);
int UI_SetupMenu_Key(int key);
void UI_SetupMenu_Draw();

// Menus the front end opens that live in modules of their own.
void UI_SettingsMenu();
void UI_ModsMenu();

// The ship tour and its dialogs (ui_tour.cpp).
void UI_TourMenu();
void UI_TourMenu_Cache();
void UI_TourMenuEvent(menuItem_t *item, int event);
void UI_StartNewTour();
void UI_NewTourDialog();
void UI_LeaveGameDialog();

// The space map (ui_spacemap.cpp), the crew biographies (ui_biographies.cpp).
void UI_SpaceMapMenu();
void UI_SpaceMapMenu_Cache();
void UI_CrewBiosMenu();
void UI_CrewBiosMenu_Cache();

// What the space map shows now, for the tests: lines hold the normal-text id of each shown line
// record (-1 when hidden, 0 for an empty one).
struct spaceMapView_t {
    int region, location;
    bool crosshairOn;
    int crosshairX, crosshairY;
    int pictureWidth;   // the current place's picture, 0 while hidden
    bool titleShown;
    int lines[15], lineY[15];
    bool lineLit[15];
};
spaceMapView_t UI_SpaceMapView();

// What the crew biographies show now, for the tests.
struct crewBiosView_t {
    int page;              // 900..922 a crew member, 924..926 a group
    bool typing;           // records still to be typed in
    const char *picture;   // the portrait or emblem shown
    int texts[16];         // normal-text ids of the shown heading and detail records, in order
    int textCount;
    int linesShown;        // description lines typed in so far
    const char *lines[12]; // the wrapped description
};
crewBiosView_t UI_CrewBiosView();

// The closing credits (ui_credits.cpp); UI_ClosingCredits itself is opened by the stack.
int UI_ClosingCredits_Key(int key);
void UI_ClosingCredits_Cache();   // the logo and the portraits
struct creditsView_t {
    int page;              // 0..66, or -1 once they are over
    float alpha;           // the texts' fade, 0 for full colour
    const char *picture;   // the logo or portrait shown, null for none
    int texts[40];         // normal-text ids shown
    int textCount;
};
creditsView_t UI_ClosingCreditsView();
