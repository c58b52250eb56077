// ui/ui_controls.h — the controls pages: the binding table and the protocol that turns the next
// key pressed into a binding, the control-cvar cache, and the mouse, controller and movement
// values shared by the binding pages and the value pages.
#pragma once
#include "ui/ui_menu.h"

enum { BINDING_ROWS = 40, BINDING_PAGES = 4, CONTROLS_PAGES = 6 };

struct bindEntry_t {
    const char *command;
    int label;         // menuNormalText id; 0 ends the table
    int id;            // the row's index, and its item id on the pages
    int pose;          // preview pose while the row has the focus
    int keys[3];       // the first three keys bound to the command, -1 for none
    int description;   // menuNormalText id
};

struct controlCvar_t {
    const char *name;   // null ends the cache
    float defaultValue;
    float value;
};

// The values the mouse, controller and movement pages show; the binding pages write them back
// after every change of a binding.
struct controlsValues_t {
    float run, weaponSwitch, controller, threshold, controllerLook, turnSpeed;
};


bindEntry_t *Controls_BindingTable();
controlCvar_t *Controls_CvarCache();
const controlsValues_t &Controls_Values();
bool Controls_Waiting();
int Controls_Page();
int Controls_PreviewPose();

void Controls_AddTabs(menu_t *menu, int current);   // current: 8..13, the tab of pages 0, 2, 3, 1, 4, 5
void Controls_CacheCvars();
void Controls_FindBoundKeys(const char *command, int keys[3]);
void Controls_ReadSettings();
void Controls_UpdateRows();
int Controls_KeyEvent(int key);
void Controls_BindRowEvent(menuItem_t *item, int event);
void Controls_DrawBindRow(menuItem_t *item);
void Controls_DrawPreview(menuItem_t *item);
void Controls_SetPreviewPose(int pose);
void Controls_InitPreview();
void Controls_CacheWeaponModels();
void Controls_AnimateWaitLights();
