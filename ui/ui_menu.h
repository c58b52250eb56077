// ui/ui_menu.h — menus and their items, the cursor and its events, standard drawing and keys;
// the menu stack, SetActiveMenu and the UI's console commands.
#pragma once
#include "ui/ui_local.h"

enum { MAX_MENU_ITEMS = 64 };

struct menuItem_t;
typedef void (*menuEventFunc_t)(menuItem_t *item, int event);
typedef void (*menuItemFunc_t)(menuItem_t *item);

struct menu_t {
    const char *title;
    int cursor;
    int cursorPrev;
    int nitems;
    menuItem_t *items[MAX_MENU_ITEMS];
    const char *statusText;          // when the focused item has none
    void (*introDraw)(menu_t *menu);
    void (*outroDraw)(menu_t *menu);
    void (*draw)(menu_t *menu);
    int (*key)(int key);             // returns the sound to play
    int wrapAround;
    int fullscreen;
    int initialized;
    float introTime, outroTime;      // ms; while not 0 the intro or outro hook draws
    int descX, descY;                // where focused items draw their descriptions
    int listX, listY;                // the menu's own layout
    int titleX, titleY;
    int titleId, footerId;           // menuNormalText ids of the standard frames
    int user1, user2;
};

enum menuItemType_t {
    MIT_SLIDER = 0,
    MIT_LISTBOX = 1,
    MIT_BUTTON = 2,
    MIT_SPIN = 3,
    MIT_LABEL = 4,
    MIT_FIELD = 5,
    MIT_SWITCH = 6,
    MIT_BITMAP = 7,
    MIT_TEXT = 8,
    MIT_SCROLLLIST = 9,
};

enum menuItemFlag_t : unsigned {
    MIF_GRAYED = 0x2,
    MIF_HIGHLIGHT_IF_FOCUS = 0x8,
    MIF_BLINK = 0x10,
    MIF_CENTER_JUSTIFY = 0x20,
    MIF_RIGHT_JUSTIFY = 0x40,
    MIF_HASMOUSEFOCUS = 0x80,
    MIF_HIGHLIGHT = 0x400,
    MIF_MOUSEONLY = 0x800,
    MIF_HIDDEN = 0x1000,
    MIF_SMALLFONT = 0x2000,
    MIF_INACTIVE = 0x4000,
    MIF_FOCUSONLY = 0x8000,
};

enum menuEvent_t { MEV_GOTFOCUS = 1, MEV_LOSTFOCUS = 2, MEV_ACTIVATED = 3 };

struct menuItem_t {
    unsigned type;
    const char *name;
    int id;
    int x, y;
    int left, top, right, bottom;   // hit rectangle, inclusive
    menu_t *parent;
    int position;
    unsigned flags;
    const char *statusText;
    menuEventFunc_t callback;
    menuItemFunc_t statusbar;
    menuItemFunc_t ownerdraw;
};

struct menuSlider_t {
    menuItem_t generic;
    float minvalue, maxvalue, curvalue;
    int width, height;
    int color, focusColor;
    int shader, shaderWidth, shaderHeight;   // the background, registered from the name
    const char *thumbName;
    int thumbShader, thumbWidth, thumbHeight;
    int thumbColor, thumbFocusColor;
    int thumbCenterWidth;
    const char *picName;
    int picShader, picWidth, picHeight, picX, picY;
    int labelX, labelY;
    int labelId;
    int labelColor, labelFocusColor;
    float range;   // computed fraction
};

struct menuListBox_t {
    menuItem_t generic;
    int curvalue, numitems, top;
    const char **itemnames;
    int width, height;   // cells, rows
};

struct menuButton_t {
    menuItem_t generic;
    int colors[3];       // box: dim, bright, grey
    int textId, textId2;
    int textX, textY;
    int textColors[3];   // dim, bright, grey
    int width, height;
};

struct menuSpin_t {
    menuItem_t generic;
    int oldvalue, curvalue, numitems;
    const char **itemnames;
    const int *listIds;   // menuNormalText ids, ended by an id without text
    int width;
    int color, focusColor;
    int textId;
    int textX;
    int textY;            // label and value
    int textColor, textFocusColor;
};

struct menuLabel_t {
    menuItem_t generic;
};

struct menuSwitch_t {
    menuItem_t generic;
    int curvalue;
};

struct menuBitmap_t {
    menuItem_t generic;
    const char *focusPicName;
    int shader, focusShader;
    int hitX, hitY, hitWidth, hitHeight;
    int width, height;
    int color, focusColor;
    const char *text;
    int textId, textId2;
    int textX, textY;
    int textColor, textFocusColor;
    int textStyle;   // 0 means TS_SMALLFONT
};

struct menuText_t {
    menuItem_t generic;
    const char *suffix;
    int normalId, buttonId;
    int normalId2, buttonId2;
    int normalId3, buttonId3;
    int style;
    int color, focusColor;
    int boxX, boxY, boxWidth, boxHeight;   // used when boxX is not 0
};

struct menuScrollList_t {
    menuItem_t generic;
    int oldvalue, curvalue, numitems, top;
    const char **itemnames;
    int width, height, columns, separation;   // cells, rows, columns, gap in cells
};

// A line of typed text: the insertion point, the first visible character and the visible width.
enum { FIELD_BUFFER = 256 };
struct menuField_t {
    int cursor;
    int scroll;
    int widthInChars;
    char buffer[FIELD_BUFFER];
    int maxchars;   // 0: only the buffer limits the text
};

struct menuFieldItem_t {
    menuItem_t generic;
    menuField_t field;
    int labelId;   // menuNormalText id, 0 for none
    int color, focusColor;
};

// The framework.
void Menu_AddItem(menu_t *menu, void *item);
menuItem_t *Menu_FocusedItem(menu_t *menu);
void Menu_MoveCursorTo(menu_t *menu, int index);
void Menu_NotifyFocusChange(menu_t *menu);
void Menu_SkipToSelectable(menu_t *menu, int direction);
int Menu_ActivateItem(menuItem_t *item);
void Menu_DrawDefault(menu_t *menu);
int Menu_HandleKeyDefault(menu_t *menu, int key);
void Menu_DrawStatusText(const char *text);
void Menu_PointerHover(menu_t *menu);   // the hover rule run after every pointer move

// Text-entry fields are their own module; the framework hands MIT_FIELD items to these.
void MenuField_Init(menuItem_t *item);
void MenuField_Draw(menuItem_t *item);
int MenuField_Key(menuItem_t *item, int key);
void TextField_Clear(menuField_t *field);
void TextField_CharEvent(menuField_t *field, int c);
void TextField_KeyDown(menuField_t *field, int key);
void TextField_Paste(menuField_t *field);

// The stack.
void UI_PushMenu(menu_t *menu);
void UI_PopMenu();
void UI_CloseAllMenus();
void UI_SetActiveMenu(const char *menuName, const char *id);
int UI_RunCommand();

// The menus the stack opens by name or command; each menu's module defines its opener.
void UI_MainMenu();
void UI_InGameMenu();
void UI_NewGameMenu();
void UI_LumidromeMenu(int mode);
void UI_VertrailMenu();
void UI_TransporterMenu();
void UI_TavlMenu(const char *id);
void UI_LogMenu(const char *id, int mode);
void UI_DravexGameMenu();
void UI_TacticalMenu();
void UI_EngineeringStatusMenu();
void UI_NavigationMenu();
void UI_OpsMenu();
void UI_LibraryMenu(int astrometrics);         // the console itself
void UI_LibraryAccessMenu(int astrometrics);   // the access screen that leads to it
void UI_ClosingCredits(int endsGame);
void UI_LoadMenuFromConsole();
void UI_SaveMenuFromConsole();
void UI_TourLoadDialog();
void UI_TourSaveDialog(int mode);
void UI_CacheMenus();   // every menu's cache step after the shared and frame art
void UI_ResetMenusOnLoad();   // once-per-load state of the menus, such as the welcome splash

// The loading screen's export slots.
void UI_DrawConnectingScreen(const char *ignored, const char *infoString);
void UI_ConnectingScreenBody(const char *ignored, const char *infoString);
void UI_SetConnectingText(const char *text);
void UI_SetConnectingMessage(const char *text);

// Key numbers the framework tests.
enum uiKey_t {
    K_TAB = 9, K_ENTER = 13, K_ESCAPE = 27, K_SPACE = 32,
    K_UPARROW = 132, K_DOWNARROW = 133, K_LEFTARROW = 134, K_RIGHTARROW = 135,
    K_CTRL = 137, K_SHIFT = 138, K_INS = 139, K_DEL = 140,
    K_PGDN = 141, K_PGUP = 142, K_HOME = 143, K_END = 144,
    K_KP_HOME = 160, K_KP_UPARROW = 161, K_KP_PGUP = 162, K_KP_LEFTARROW = 163,
    K_KP_RIGHTARROW = 165, K_KP_END = 166, K_KP_DOWNARROW = 167, K_KP_PGDN = 168,
    K_KP_ENTER = 169, K_KP_INS = 170,
    K_MOUSE1 = 178, K_MOUSE2 = 179, K_MOUSE3 = 180,
    K_JOY1 = 185, K_JOY4 = 188,
    K_AUX1 = 217, K_AUX16 = 232,
    K_CHAR_FLAG = 0x400,   // typed characters arrive as the character plus this bit
};
