// ui/ui_settings.h — the settings pages: the side bar every page carries, the page switch by
// button id, the controls pages, and the openers of the other sections.
#pragma once
#include "ui/ui_menu.h"

// Current-button codes of Settings_AddSideBar.
enum settingsSideBarMark_t {
    SIDEBAR_NONE = 0, SIDEBAR_CONTROLS = 1, SIDEBAR_VIDEO = 2, SIDEBAR_SOUND = 3,
    SIDEBAR_GAMEOPTIONS = 4, SIDEBAR_DEFAULTS = 6, SIDEBAR_FONTS = 7,
    SIDEBAR_VIDEO_APPLY = 14,   // the video page: leaving it applies the pending changes first
};

// Adds the side bar to the menu and marks the current button. With SIDEBAR_VIDEO_APPLY every
// button first applies through applyItem when it blinks.
void Settings_AddSideBar(menu_t *menu, int current, menuItem_t *applyItem = nullptr);
void Settings_SideBarEvent(menuItem_t *item, int event);
void Settings_SideBarApplyEvent(menuItem_t *item, int event);
void Settings_OpenPage(menuItem_t *item);   // replaces the page on top of the stack
void Settings_DrawSideBarCaps();

// The look every settings page gives its spin controls and sliders (labels black, white in focus).
void Settings_SetUpSpin(menuSpin_t &s, int id, int x, int y, int width, int label, int textY, const int *list,
                        menuEventFunc_t callback);
void Settings_SetUpSlider(menuSlider_t &s, int id, int x, int y, int picX, int picY, int label, float low, float high,
                          menuEventFunc_t callback);

// The pages.
void UI_ControlsMenu();
void Controls_OpenPage(int page);   // pages 1..5, replacing the one on top of the stack
void DefaultsMenu_Open();
void FontPage_Open();
void VideoMenu_Open();
void SoundMenu_Open();
void GameOptions_Open();
int GameOptions_Crosshair();
// Their cache steps: the art each page registers as it opens, ahead of use ("ui_cache").
void UI_SettingsMenus_Cache();
void Controls_Cache();      // every controls page's pictures and the weapon models of the preview
void VideoMenus_Cache();    // the three video pages'
void SoundMenu_Cache();
void GameOptions_Cache();   // the crosshair the game options page shows, 0..11
