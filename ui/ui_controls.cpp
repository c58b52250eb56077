// The controls pages: four pages of key bindings, where a row is activated and the next key
// pressed is bound to its command, and two pages of mouse, controller and movement values. All six
// share a column of tabs beside the settings side bar.
#include "ui/ui_controls.h"

#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_playermodel.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"
#include "ui/ui_weapons.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

struct point_t { int x, y; };

// Sizes here must stay in step with the tables below. MAX_PAGE_ROWS is 11 because the longest
// binding page has 11 rows, and MAX_KEYS bounds both the scans over key bindings and the keys that
// may be bound. SPACER is -1 so that it cannot match a row id, which run from 0 to 39.
enum {
    K_CONSOLE = 96, K_BACKSPACE = 127, K_KP_DEL = 171, MAX_KEYS = 1024,
    TAB_COUNT = 6, FRAME_GRAPHICS = 14, MAX_PAGE_ROWS = 11, SPACER = -1,
    ID_PROMPT = 400, ID_PREVIEW = 401,
};

// Each row's third number is its id and must equal its index: the page lists use the same number
// to index this table and as the id RowOfItem looks for. For example "weapon 1" is at index 17
// with id 17. The fourth number is the preview pose shown while the row has focus. Loops stop at
// the zero label of the end row, so a real row needs a nonzero label.
bindEntry_t bindingTable[] = {
    { "+scores", 317, 0, 0, { -1, -1, -1 }, 316 },
    { "+use", 318, 1, 0, { -1, -1, -1 }, 316 },
    { "+speed", 319, 2, 1, { -1, -1, -1 }, 316 },
    { "+forward", 320, 3, 2, { -1, -1, -1 }, 316 },
    { "+back", 321, 4, 3, { -1, -1, -1 }, 316 },
    { "+moveleft", 322, 5, 6, { -1, -1, -1 }, 316 },
    { "+moveright", 323, 6, 7, { -1, -1, -1 }, 316 },
    { "+moveup", 324, 7, 4, { -1, -1, -1 }, 316 },
    { "+movedown", 325, 8, 5, { -1, -1, -1 }, 316 },
    { "+left", 326, 9, 8, { -1, -1, -1 }, 316 },
    { "+right", 327, 10, 9, { -1, -1, -1 }, 316 },
    { "+strafe", 328, 11, 0, { -1, -1, -1 }, 316 },
    { "+lookup", 329, 12, 10, { -1, -1, -1 }, 316 },
    { "+lookdown", 330, 13, 11, { -1, -1, -1 }, 316 },
    { "+mlook", 331, 14, 0, { -1, -1, -1 }, 316 },
    { "centerview", 332, 15, 0, { -1, -1, -1 }, 316 },
    { "+zoom", 333, 16, 0, { -1, -1, -1 }, 316 },
    { "weapon 1", 334, 17, 12, { -1, -1, -1 }, 316 },
    { "weapon 2", 335, 18, 13, { -1, -1, -1 }, 316 },
    { "weapon 3", 336, 19, 14, { -1, -1, -1 }, 316 },
    { "weapon 4", 337, 20, 15, { -1, -1, -1 }, 316 },
    { "weapon 5", 338, 21, 16, { -1, -1, -1 }, 316 },
    { "weapon 6", 339, 22, 17, { -1, -1, -1 }, 316 },
    { "weapon 7", 340, 23, 18, { -1, -1, -1 }, 316 },
    { "weapon 8", 341, 24, 19, { -1, -1, -1 }, 316 },
    { "weapon 9", 342, 25, 20, { -1, -1, -1 }, 316 },
    { "weapon 10", 343, 26, 21, { -1, -1, -1 }, 316 },
    { "+attack", 344, 27, 22, { -1, -1, -1 }, 316 },
    { "+altattack", 345, 28, 22, { -1, -1, -1 }, 316 },
    { "weapprev", 346, 29, 0, { -1, -1, -1 }, 316 },
    { "weapnext", 347, 30, 0, { -1, -1, -1 }, 316 },
    { "+button3", 348, 31, 23, { -1, -1, -1 }, 316 },
    { "kill", 349, 32, 24, { -1, -1, -1 }, 316 },
    { "+info", 361, 33, 24, { -1, -1, -1 }, 316 },
    { "+console", 362, 34, 24, { -1, -1, -1 }, 316 },
    { "+button2", 777, 35, 0, { -1, -1, -1 }, 316 },
    { "ui_teamOrders", 840, 36, 0, { -1, -1, -1 }, 316 },
    { "levelselect", 841, 37, 0, { -1, -1, -1 }, 316 },
    { "save quik*", 843, 38, 0, { -1, -1, -1 }, 316 },
    { "+analysis", 844, 39, 0, { -1, -1, -1 }, 316 },
    { nullptr, 0, 0, 0, { 0, 0, 0 }, 0 },
};
static_assert(sizeof bindingTable / sizeof bindingTable[0] == BINDING_ROWS + 1, "40 rows and the end row");

// OpenPage refreshes this cache through Controls_CacheCvars before the settings are read from it.
// The null name ends the list, and a cvar missing here makes CachedValue return its fallback
// whatever the cvar really holds.
controlCvar_t controlCvarCache[] = {
    { "cl_run", 0, 0 }, { "m_pitch", 0, 0 }, { "cl_freelook", 0, 0 }, { "cg_autoswitch", 0, 0 },
    { "sensitivity", 0, 0 }, { "in_joystick", 0, 0 }, { "joy_threshold", 0, 0 }, { "gp_lookSens", 0, 0 },
    { "m_filter", 0, 0 }, { "cl_anglespeedkey", 0, 0 }, { "use_ff", 0, 0 }, { "joy_xbutton", 0, 0 },
    { "joy_ybutton", 0, 0 }, { nullptr, 0, 0 },
};

// The binding pages: tab code, rows top to bottom (SPACER keeps a row empty), row origin, footer.
struct bindPage_t {
    // The position in bindPages is the page number, while the tab code follows the order of the
    // tabs, so the two differ: the second entry is page 1 but has code 11. The rows array is
    // filled from the front, and only its first rowCount entries are read when the page is built.
    int tabCode;
    int rows[MAX_PAGE_ROWS];
    int rowCount;
    int originX, originY;
    int footer;
    const char *numbers[6];
};
const bindPage_t bindPages[BINDING_PAGES] = {
    { 8, { 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 29 }, 11, 170, 184, 284,
      { "56-129", "33", "9893", "12799", "981235", "5672141" } },
    { 11, { 33, 39, 35, SPACER, 36, 37, 38 }, 7, 170, 225, 842,
      { "7172-0", "676", "331", "45601", "4678-0134", "801244" } },
    { 9, { 27, 28, 1, SPACER, 12, 13, 14, 15, 16 }, 9, 170, 188, 285,
      { "3567", "9003", "1425", "6780-1", "556541", "909090" } },
    { 10, { 3, 4, 9, 10, 2, 5, 6, 11, 7, 8 }, 10, 170, 174, 286,
      { "7-2345", "803", "32811", "560-99", "634579", "2815689" } },
};

const point_t numberPositions[6] = { { 74, 66 }, { 74, 84 }, { 74, 188 }, { 74, 395 }, { 607, 174 }, { 607, 406 } };

struct controlsTab_t { int id, label, y, code; };
const controlsTab_t controlsTabs[TAB_COUNT] = {
    { 27, 71, 204, 8 }, { 201, 73, 228, 9 }, { 202, 74, 252, 10 },
    { 200, 193, 276, 11 }, { 203, 75, 324, 12 }, { 204, 76, 348, 13 },
};

// Each controls page keeps its own menu record and tab column for the library's life.
menu_t controlsMenus[CONTROLS_PAGES];
// Items are static because the menus hold pointers to them after the functions that set them up
// have returned. The row, preview and prompt arrays cover the four binding pages only, so code
// indexing them with controls.page has to rule out pages 4 and 5 first.
menuBitmap_t tabItems[CONTROLS_PAGES][TAB_COUNT];
menuButton_t rowItems[BINDING_PAGES][MAX_PAGE_ROWS];
menuBitmap_t previewItems[BINDING_PAGES];
menuButton_t promptItems[BINDING_PAGES];

// The order matters to Controls_AnimateWaitLights, which lights entry 0 alone, then the pairs 1
// and 2 up to 11 and 12, then entry 13 alone. Inserting or moving a picture changes the running
// light as well as the drawing order.
menuGraphic_t frameGraphics[FRAME_GRAPHICS] = {
    { MG_PICTURE, 0, 158, 280, 4, 32, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 158, 180, 8, 97, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 158, 315, 8, 100, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 158, 164, 16, 16, "menu/common/corner_lu.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 158, 406, 32, 32, "menu/common/newswoosh.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 177, 164, 280, 8, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 175, 410, 282, 18, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 457, 164, 34, 8, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 457, 410, 34, 18, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 494, 164, 128, 128, "menu/common/swoosh_top.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 483, 403, 128, 32, "menu/common/newswoosh_long.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 501, 189, 110, 17, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 501, 383, 110, 17, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
    { MG_PICTURE, 0, 501, 206, 110, 177, "menu/common/square.tga", 0, 0, 0, 0, 0, 0, 0, CT_VDKPURPLE1, 0, 0, 0 },
};

// State shared by drawing and key handling. While waiting is true the next usable key is bound,
// grabbed is the row drawn as the active one, and page selects the menu, rows and prompt in use.
// The lightTime value is the clock reading after which the light moves on, and pose is kept so
// that the preview can be posed again after its model is reloaded.
struct controlsState_t {
    bool waiting;
    int page;
    menuItem_t *grabbed;
    int lightStep;
    int lightTime;
    int pose;
};
controlsState_t controls;

// The values of the mouse, controller and movement controls.
controlsValues_t values;

menu_t *CurrentMenu() { return &controlsMenus[controls.page]; }

// Keeps the flag and the cvar equal, so that code outside this menu can tell from ui_bindGrab that
// a key is being waited for. Changing controls.waiting directly leaves the cvar as it was.
void SetGrab(bool waiting) {
    controls.waiting = waiting;
    ui.AssignCvar("ui_bindGrab", waiting ? "1" : "0");
}

float Clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

// Looks the name up in the cache, not in the live cvar, so the answer is as old as the last
// Controls_CacheCvars call. The fallback covers a name that is not in the table, not a cvar that
// is unset.
float CachedValue(const char *name, float fallback) {
    for (const controlCvar_t *c = controlCvarCache; c->name; c++)
        if (!strcmp(c->name, name))
            return c->value;
    return fallback;
}

// The binding row an item stands for. Only the rows themselves count: the weapons tab shares the
// id of the "+attack" row, and a key pressed on the tab must not touch that row's bindings.
bindEntry_t *RowOfItem(const menuItem_t *item) {
    if (!item || item->callback != Controls_BindRowEvent)
        return nullptr;
    for (bindEntry_t *row = bindingTable; row->label; row++)
        if (row->id == item->id)
            return row;
    return nullptr;
}

// Writes the six settings held in the values record. The look slider runs from 1 to 10 and is
// stored as gp_lookSens in steps of a quarter: 1 gives 0.25, 4 gives 1.0 and 10 gives 2.5.
// Controls_ReadSettings applies the inverse, so the two formulas must change together.
void WriteValues() {
    ui.SetCvarNumber("cl_run", values.run);
    ui.SetCvarNumber("cg_autoswitch", values.weaponSwitch);
    ui.SetCvarNumber("in_joystick", values.controller);
    ui.SetCvarNumber("joy_threshold", values.threshold);
    ui.SetCvarNumber("gp_lookSens", (values.controllerLook - 1) * 0.25f + 0.25f);
    ui.SetCvarNumber("cl_anglespeedkey", values.turnSpeed);
}

// Ends a capture or a deletion by sending the whole table to the engine. Rows are written in table
// order, so if two rows held the same key the later row's command would win; RemoveKeyEverywhere
// prevents that before a key is stored. It does not unbind anything: a deletion has to clear the
// engine's bindings before it gets here.
int FinishChange() {
    SetGrab(false);
    for (const bindEntry_t *row = bindingTable; row->label; row++) {
        if (row->keys[0] != -1)
            ui.SetKeyBinding(row->keys[0], row->command);
        // The third key is not written because it is already bound: it was either read from the
        // engine or moved down from one of the first two places.
        if (row->keys[1] != -1)
            ui.SetKeyBinding(row->keys[1], row->command);
    }
    // The grab has to be over before Controls_UpdateRows runs further down, because that function
    // takes the highlight off the focused row while waiting is still true.
    WriteValues();
    Controls_UpdateRows();
    return uis.outSound;
}

// Takes the key out of whichever rows hold it and closes the gap, so that used places stay at the
// front and -1 marks the rest. A row { 97, 98, 99 } without 97 becomes { 98, 99, -1 }. One removal
// per row is enough because a row does not hold the same key twice.
void RemoveKeyEverywhere(int key) {
    for (bindEntry_t *row = bindingTable; row->label; row++) {
        int *k = row->keys;
        if (k[2] == key) {
            k[2] = -1;
        } else if (k[1] == key) {
            k[1] = k[2];
            k[2] = -1;
        } else if (k[0] == key) {
            k[0] = k[1];
            k[1] = k[2];
            k[2] = -1;
        }
    }
}

// Fills the first free place, or puts the new key in front when the first two are taken. Adding 99
// to { 97, 98, -1 } gives { 99, 97, 98 }, and adding 100 then gives { 100, 99, 97 }. Key 98 drops
// out of the row but stays bound in the engine. The key must already have been removed from the
// table, or it could appear twice.
void StoreKey(bindEntry_t *row, int key) {
    int *k = row->keys;
    if (k[0] == -1) {
        k[0] = key;
    } else if (k[1] == -1) {
        k[1] = key;
    } else {
        k[2] = k[1];
        k[1] = k[0];
        k[0] = key;
    }
}

void HidePrompt() {
    // Assigning the flags, instead of adding one, also drops the blink flag set when the row was
    // activated. The value pages have no prompt, hence the page test.
    if (controls.page < BINDING_PAGES)
        promptItems[controls.page].generic.flags = MIF_HIDDEN;
}

// Compares the whole binding without regard to case, so "weapon 1" does not match a key bound to
// "weapon 10", nor a key whose binding joins several commands. An unbound key gives empty text and
// matches nothing.
bool SameCommand(int key, const char *command) {
    char binding[256];
    ui.KeyBindingText(key, binding, sizeof binding);
    return binding[0] && !Q_stricmp(binding, command);
}

void Capitalise(char *text) {
    for (; *text; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = char(*text - 'a' + 'A');
}

void KeyName(int key, char out[32]) {
    ui.KeyNumberToName(key, out, 32);
    // Guarantees an end to the text before Capitalise walks it, even if the name filled the
    // buffer.
    out[31] = 0;
    Capitalise(out);
}

void DrawNumbers(const char *const numbers[], const point_t positions[], int count) {
    for (int i = 0; i < count; i++)
        UI_DrawText(positions[i].x, positions[i].y, numbers[i], TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]);
}

// The colours are set before the frame list is drawn, since the animation works by changing the
// colours in that list. Menu_DrawDefault comes last so that rows and tabs lie over the frame.
void BindPage_Draw(menu_t *menu) {
    const bindPage_t &page = bindPages[controls.page];
    UI_MenuFrame(menu);
    DrawNumbers(page.numbers, numberPositions, 6);
    Controls_AnimateWaitLights();
    UI_DrawGraphicsList(frameGraphics, FRAME_GRAPHICS);
    Settings_DrawSideBarCaps();
    // The hint and the prompt share the strip at the foot of the page, at y 411 and 410, so the
    // hint is drawn only while the prompt is hidden.
    if (controls.page != 1 && (promptItems[controls.page].generic.flags & MIF_HIDDEN))
        UI_DrawText(207, 411, UI_NormalText(822), TS_SMALLFONT, menuColors[CT_WHITE]);
    // Page 3 has ten rows from y 174, the last ending at 174 + 9 * 20 + 18 = 372, which leaves
    // room for these two lines at 376 and 393. An eleventh row would run into them.
    if (controls.page == 3) {
        UI_DrawText(176, 376, UI_NormalText(845), TS_SMALLFONT, menuColors[CT_LTGOLD1]);
        UI_DrawText(176, 393, UI_NormalText(846), TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    }
    Menu_DrawDefault(menu);
}

int BindPage_Key(int key) { return Controls_KeyEvent(key); }

void ResetPageMenu(int page, void (*draw)(menu_t *), int (*key)(int), int footer) {
    UI_SetUpPage(controlsMenus[page], 9, footer, draw, key);
}

// Builds the page's items afresh at each opening, so flags left by an earlier visit, such as
// hidden, blinking or inactive, do not carry over. The preview is added first, then the rows from
// top to bottom, then the hidden prompt.
void AddBindItems(int page) {
    const bindPage_t &p = bindPages[page];
    menu_t &m = controlsMenus[page];
    menuBitmap_t &preview = previewItems[page];
    preview = menuBitmap_t{};
    preview.generic.type = MIT_BITMAP;
    preview.generic.id = ID_PREVIEW;
    preview.generic.flags = MIF_INACTIVE;
    preview.generic.x = 430;
    preview.generic.y = 95;
    preview.generic.ownerdraw = Controls_DrawPreview;
    preview.width = 243;
    preview.height = 425;
    Menu_AddItem(&m, &preview);

    for (int i = 0; i < p.rowCount; i++) {
        const int rowId = p.rows[i];
        menuButton_t &b = rowItems[page][i];
        b = menuButton_t{};
        b.generic.type = MIT_BUTTON;
        b.generic.x = p.originX;
        b.generic.y = p.originY + 20 * i;
        b.width = 150;
        b.height = 18;
        b.textX = 5;
        b.textY = 1;
        b.generic.ownerdraw = Controls_DrawBindRow;
        // A spacer uses up a 20-unit step and an item but has no callback, so RowOfItem ignores it
        // and Controls_DrawBindRow returns early on the hidden flag.
        if (rowId == SPACER) {
            b.generic.id = SPACER;
            b.generic.flags = MIF_HIDDEN;
        } else {
            b.generic.id = rowId;
            b.generic.flags = MIF_HIGHLIGHT_IF_FOCUS | 0x1;
            b.generic.callback = Controls_BindRowEvent;
            // The table is indexed by the row id here, which works only while ids and indexes
            // agree.
            b.textId = bindingTable[rowId].label;
        }
        Menu_AddItem(&m, &b);
    }

    menuButton_t &prompt = promptItems[page];
    UI_SetUpBoxButton(prompt, ID_PROMPT, 202, 410, 255, 18, 147, 1, MIF_HIDDEN, nullptr);
    Menu_AddItem(&m, &prompt);
}

// Mouse and controller page (4) and run, turn and weapon-switch page (5).
const int onOffList[] = { 200, 201, 0 };
// The position in the list is the spin's value and goes unchanged into cg_autoswitch: three
// entries give 0 to 2, the range Controls_ReadSettings clamps to. A longer list needs a wider
// clamp.
const int weaponSwitchList[] = { 200, 808, 809, 0 };

enum {
    ID_FREELOOK = 500, ID_MOUSESPEED, ID_INVERT, ID_SMOOTHING, ID_FORCEFEEDBACK, ID_CONTROLLER,
    ID_THRESHOLD, ID_CONTROLLERLOOK, ID_RUN, ID_TURNSPEED, ID_AUTOSWITCH,
};

menuSpin_t freeLookSpin, invertSpin, smoothingSpin, forceFeedbackSpin, controllerSpin, runSpin, autoSwitchSpin;
menuSlider_t mouseSpeedSlider, thresholdSlider, controllerLookSlider, turnSpeedSlider;

void SetMouseLookGreyed(bool greyed) {
    for (menuButton_t &b : rowItems[2])
        if (b.generic.callback && b.generic.id == 14)
            b.generic.flags = greyed ? (b.generic.flags | MIF_GRAYED) : (b.generic.flags & ~MIF_GRAYED);
}

// Applies a change at once, with no separate save step. Settings with a field in the values record
// update that field too, so WriteValues and Controls_Values stay in step; the others go straight
// to their cvars and are read back when page 4 opens.
void ValueEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_FREELOOK:
        ui.SetCvarNumber("cl_freelook", float(freeLookSpin.curvalue));
        SetMouseLookGreyed(freeLookSpin.curvalue != 0);
        break;
    case ID_MOUSESPEED: ui.SetCvarNumber("sensitivity", mouseSpeedSlider.curvalue); break;
    case ID_INVERT: {
        // Only the sign of m_pitch says whether the mouse is inverted. Taking the absolute value
        // first keeps the player's magnitude and makes the result independent of the old sign:
        // 0.022 and -0.022 both become -0.022 when inversion is on.
        const float pitch = std::fabs(ui.CvarFloatValue("m_pitch"));
        ui.SetCvarNumber("m_pitch", invertSpin.curvalue ? -pitch : pitch);
        break;
    }
    case ID_SMOOTHING: ui.SetCvarNumber("m_filter", float(smoothingSpin.curvalue)); break;
    case ID_FORCEFEEDBACK:
        ui.SetCvarNumber("use_ff", float(forceFeedbackSpin.curvalue));
        // The input system is restarted after the cvar is written, so that it starts again with
        // the new value. The controller switch below relies on the same order.
        ui.RunCommandText(2, "in_restart\n");
        break;
    case ID_CONTROLLER:
        values.controller = float(controllerSpin.curvalue);
        ui.SetCvarNumber("in_joystick", values.controller);
        ui.RunCommandText(2, "in_restart\n");
        break;
    case ID_THRESHOLD:
        values.threshold = thresholdSlider.curvalue;
        ui.SetCvarNumber("joy_threshold", values.threshold);
        break;
    case ID_CONTROLLERLOOK:
        values.controllerLook = controllerLookSlider.curvalue;
        ui.SetCvarNumber("gp_lookSens", (values.controllerLook - 1) * 0.25f + 0.25f);
        break;
    case ID_RUN:
        values.run = float(runSpin.curvalue);
        ui.SetCvarNumber("cl_run", values.run);
        break;
    case ID_TURNSPEED:
        values.turnSpeed = turnSpeedSlider.curvalue;
        ui.SetCvarNumber("cl_anglespeedkey", values.turnSpeed);
        break;
    case ID_AUTOSWITCH:
        values.weaponSwitch = float(autoSwitchSpin.curvalue);
        ui.SetCvarNumber("cg_autoswitch", values.weaponSwitch);
        break;
    default: break;
    }
}

void SetUpSpin(menuSpin_t &s, int id, int x, int y, int label, const int *list) {
    Settings_SetUpSpin(s, id, x, y, 0, label, 1, list, ValueEvent);
}

void SetUpSlider(menuSlider_t &s, int id, int x, int y, int labelX, int labelY, int label, float low, float high) {
    Settings_SetUpSlider(s, id, x, y, labelX, labelY, label, low, high, ValueEvent);
}

void MousePage_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    const float *blue = menuColors[CT_DKBLUE2];
    UI_FillRect(235, 159, 377, 20, blue);
    UI_FillRect(185, 185, 50, 98, blue);
    UI_FillRect(185, 275, 427, 8, blue);
    UI_FillRect(185, 309, 427, 8, blue);
    UI_FillRect(185, 315, 50, 100, blue);
    UI_FillRect(235, 413, 377, 20, blue);
    // Pictures are tinted by the current draw colour, so it is set for these two and cleared
    // afterwards; otherwise the tint would carry over to what is drawn next.
    ui.SetDrawColor(blue);
    UI_DrawNamedPic(185, 159, 64, 32, "menu/common/mouse1.tga");
    UI_DrawNamedPic(185, 408, 64, 32, "menu/common/mouse2.tga");
    ui.SetDrawColor(nullptr);
    UI_DrawText(608, 163, UI_NormalText(289), TS_RIGHT | TS_SMALLFONT, menuColors[CT_BLACK]);
    UI_DrawText(608, 416, UI_NormalText(290), TS_RIGHT | TS_SMALLFONT, menuColors[CT_BLACK]);
    static const char *const numbers[] = { "4568", "71-49", "67014", "356-905" };
    DrawNumbers(numbers, numberPositions, 4);
    Settings_DrawSideBarCaps();
    Menu_DrawDefault(menu);
}

void MovementPage_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    const float *purple = menuColors[CT_DKPURPLE2];
    UI_FillRect(210, 204, 402, 8, purple);
    UI_FillRect(545, 212, 67, 140, purple);
    UI_FillRect(210, 344, 402, 8, purple);
    UI_FillRect(210, 352, 10, 83, purple);
    UI_DrawText(608, 340, "3871 - B", TS_RIGHT | TS_TINYFONT, menuColors[CT_BLACK]);
    static const char *const scale[] = { "500987", "456732", "67024", "166110", "575" };
    // The five numbers have their right edges 78 units apart, at 280, 358, 436, 514 and 592, and
    // each bar below starts 8 units to the right of its number. Both loops need the same step to
    // stay aligned.
    for (int i = 0; i < 5; i++)
        UI_DrawText(280 + 78 * i, 419, scale[i], TS_RIGHT | TS_TINYFONT, menuColors[CT_DKGOLD1]);
    ui.SetDrawColor(menuColors[CT_DKPURPLE3]);
    for (int i = 0; i < 5; i++)
        UI_DrawNamedPic(float(288 + 78 * i), 364, 32, 64, "menu/common/mon_bar.tga");
    ui.SetDrawColor(nullptr);
    static const char *const numbers[] = { "5-0987", "16116", "28430", "6900" };
    DrawNumbers(numbers, numberPositions, 4);
    Settings_DrawSideBarCaps();
    Menu_DrawDefault(menu);
}

// The limits given to the sliders are the same as the clamps used when the settings are read: 2 to
// 30 for the mouse, 0.05 to 0.75 for the threshold, 1 to 10 for the controller look and 1 to 5 for
// turning. Change a range in both places, or a stored value can fall outside its slider.
void AddValueItems(int page) {
    menu_t &m = controlsMenus[page];
    if (page == 4) {
        SetUpSpin(freeLookSpin, ID_FREELOOK, 250, 185, 127, onOffList);
        SetUpSlider(mouseSpeedSlider, ID_MOUSESPEED, 412, 207, 250, 207, 128, 2, 30);
        SetUpSpin(invertSpin, ID_INVERT, 250, 229, 129, onOffList);
        SetUpSpin(smoothingSpin, ID_SMOOTHING, 250, 251, 130, onOffList);
        SetUpSpin(forceFeedbackSpin, ID_FORCEFEEDBACK, 185, 287, 133, onOffList);
        SetUpSpin(controllerSpin, ID_CONTROLLER, 250, 323, 131, onOffList);
        SetUpSlider(thresholdSlider, ID_THRESHOLD, 412, 345, 250, 345, 132, 0.05f, 0.75f);
        SetUpSlider(controllerLookSlider, ID_CONTROLLERLOOK, 412, 367, 250, 367, 250, 1, 10);
        void *items[] = { &freeLookSpin, &mouseSpeedSlider, &invertSpin, &smoothingSpin,
                          &forceFeedbackSpin, &controllerSpin, &thresholdSlider, &controllerLookSlider };
        for (void *item : items)
            Menu_AddItem(&m, item);
    } else {
        SetUpSpin(runSpin, ID_RUN, 210, 225, 134, onOffList);
        SetUpSlider(turnSpeedSlider, ID_TURNSPEED, 372, 172, 210, 172, 136, 1, 5);
        SetUpSpin(autoSwitchSpin, ID_AUTOSWITCH, 210, 269, 140, weaponSwitchList);
        Menu_AddItem(&m, &runSpin);
        Menu_AddItem(&m, &turnSpeedSlider);
        Menu_AddItem(&m, &autoSwitchSpin);
    }
}

// Copies the values record into the controls of both value pages, whichever page is opening. The
// other five controls of page 4 have no field in the record and are set in OpenPage.
void ShowValues() {
    controllerSpin.curvalue = int(values.controller);
    thresholdSlider.curvalue = values.threshold;
    controllerLookSlider.curvalue = values.controllerLook;
    runSpin.curvalue = int(values.run);
    turnSpeedSlider.curvalue = values.turnSpeed;
    autoSwitchSpin.curvalue = int(values.weaponSwitch);
}

// The pictures a controls page registers as it opens: the frame's with the first page, the mouse
// page's and the controller page's with theirs.
void CachePagePictures(int page) {
    if (page == 0) {
        ui.LoadShaderNoMip("menu/common/swoosh_top.tga");
        ui.LoadShaderNoMip("menu/common/swoosh_bottom.tga");
        UI_RegisterGraphicsList(frameGraphics, FRAME_GRAPHICS);
    } else if (page == 4) {
        ui.LoadShaderNoMip("menu/common/mouse1.tga");
        ui.LoadShaderNoMip("menu/common/mouse2.tga");
    } else if (page == 5) {
        ui.LoadShaderNoMip("menu/common/mon_bar.tga");
        ui.LoadShaderNoMip("menu/common/monbar_2.tga");
    }
}

void OpenPage(int page, bool first) {
    static const int footers[CONTROLS_PAGES] = { 284, 842, 285, 286, 288, 291 };
    static const int tabCodes[CONTROLS_PAGES] = { 8, 11, 9, 10, 12, 13 };
    if (page < 0 || page >= CONTROLS_PAGES)
        page = 0;
    ui.SetInputFocus(KEYCATCH_UI);
    // The frame pictures are loaded with the first page and shared by the other three binding
    // pages, so opening pages 1 to 3 loads none.
    if (first)
        CachePagePictures(0);
    else if (page == 4 || page == 5)
        CachePagePictures(page);
    if (page < BINDING_PAGES)
        ResetPageMenu(page, BindPage_Draw, BindPage_Key, footers[page]);
    else if (page == 4)
        ResetPageMenu(page, MousePage_Draw, [](int key) { return Menu_HandleKeyDefault(&controlsMenus[4], key); },
                      footers[page]);
    else
        ResetPageMenu(page, MovementPage_Draw, [](int key) { return Menu_HandleKeyDefault(&controlsMenus[5], key); },
                      footers[page]);
    if (first)
        controls.lightTime = uis.realtime + 500;
    menu_t &m = controlsMenus[page];
    Settings_AddSideBar(&m, SIDEBAR_CONTROLS);
    Controls_AddTabs(&m, tabCodes[page]);
    controls.page = page;
    if (page < BINDING_PAGES) {
        AddBindItems(page);
    } else {
        if (page == 4) {
            // The table's label for the controller look speed reads otherwise.
            menuButtonText[250].label = "GAMEPAD LOOK";
            menuButtonText[250].description = "GAMEPAD LOOK";
        }
        AddValueItems(page);
    }
    // Reading comes after caching because Controls_ReadSettings takes its numbers from the cache.
    // Reversed, the page would show the settings as they stood at the previous opening.
    Controls_CacheCvars();
    Controls_ReadSettings();
    ShowValues();
    if (page < BINDING_PAGES) {
        Controls_InitPreview();
        Controls_CacheWeaponModels();
    }
    controls.waiting = false;
    if (page == 4) {
        freeLookSpin.curvalue = int(ui.CvarFloatValue("cl_freelook"));
        SetMouseLookGreyed(freeLookSpin.curvalue != 0);
        // A sensitivity outside the slider's range is only shown at the nearest end; the cvar
        // keeps its value until the slider is moved.
        mouseSpeedSlider.curvalue = Clamp(CachedValue("sensitivity", 2), 2, 30);
        invertSpin.curvalue = CachedValue("m_pitch", 0) < 0 ? 1 : 0;
        smoothingSpin.curvalue = int(CachedValue("m_filter", 0));
        forceFeedbackSpin.curvalue = int(CachedValue("use_ff", 0));
    }
    if (page < BINDING_PAGES)
        Controls_UpdateRows();
    UI_PushMenu(&m);
}

} // namespace

bindEntry_t *Controls_BindingTable() { return bindingTable; }
controlCvar_t *Controls_CvarCache() { return controlCvarCache; }
const controlsValues_t &Controls_Values() { return values; }
bool Controls_Waiting() { return controls.waiting; }
int Controls_Page() { return controls.page; }
int Controls_PreviewPose() { return controls.pose; }

void UI_ControlsMenu() { OpenPage(0, true); }

// Replaces the open menu instead of stacking on it, so leaving a page does not lead back through
// the tabs visited before. Page 0 is refused here along with numbers out of range, and the current
// menu then stays open; UI_ControlsMenu is the way to page 0.
void Controls_OpenPage(int page) {
    if (page < 1 || page >= CONTROLS_PAGES)
        return;
    UI_PopMenu();
    OpenPage(page, false);
}

// The tab code picks which page's column to fill. Code 11 gives index 3, which pageOfCode turns
// into page 1, so tabItems[1] is used. A code outside 8 to 13 counts as 8. The page whose menu is
// passed in must match the code, or two menus would share the same items.
void Controls_AddTabs(menu_t *menu, int current) {
    const int page = current >= 8 && current <= 13 ? current - 8 : 0;
    // Tab codes 8..13 name pages 0, 2, 3, 1, 4, 5 in tab order.
    static const int pageOfCode[6] = { 0, 2, 3, 1, 4, 5 };
    const int currentPage = pageOfCode[page];
    for (int i = 0; i < TAB_COUNT; i++) {
        menuBitmap_t &b = tabItems[currentPage][i];
        const controlsTab_t &tab = controlsTabs[i];
        b = menuBitmap_t{};
        b.generic.type = MIT_BITMAP;
        b.generic.name = "menu/common/square.tga";
        b.generic.id = tab.id;
        b.generic.x = 30;
        b.generic.y = tab.y;
        // The tab of the current page is greyed, and further down its text gets one colour with or
        // without focus, so it reads as the selected tab.
        b.generic.flags = tab.code == (current >= 8 && current <= 13 ? current : 8) ? MIF_GRAYED : MIF_HIGHLIGHT_IF_FOCUS;
        b.generic.callback = Settings_SideBarEvent;
        b.width = 120;
        b.height = 18;
        b.color = CT_DKPURPLE1;
        b.focusColor = CT_LTPURPLE1;
        b.textId = tab.label;
        b.textX = 5;
        b.textY = 1;
        b.textColor = CT_BLACK;
        b.textFocusColor = CT_WHITE;
        if (b.generic.flags & MIF_GRAYED)
            b.textColor = b.textFocusColor = CT_LTGOLD1;
        Menu_AddItem(menu, &b);
    }
}

// A default can be learnt only by resetting the live cvar and reading it. The current value
// therefore has to be saved before the reset and written back after it; without the last step,
// opening a page would wipe the player's settings.
void Controls_CacheCvars() {
    for (controlCvar_t *c = controlCvarCache; c->name; c++) {
        c->value = ui.CvarFloatValue(c->name);
        ui.RestoreCvarDefault(c->name);
        c->defaultValue = ui.CvarFloatValue(c->name);
        ui.SetCvarNumber(c->name, c->value);
    }
}

// Scans from key 0 upwards and stops at the third match, so the keys come out in ascending order
// and unused places hold -1. A row therefore shows its newest key first only after two places were
// taken and until the page is opened again, when the order is by number.
void Controls_FindBoundKeys(const char *command, int keys[3]) {
    keys[0] = keys[1] = keys[2] = -1;
    int found = 0;
    for (int key = 0; key < MAX_KEYS && found < 3; key++)
        if (SameCommand(key, command))
            keys[found++] = key;
}

// Reloads every row's keys from the engine and brings the cached settings into the ranges the
// controls can show. The on/off values and the weapon switch are cut to whole numbers because they
// become list positions: a stored 0.7 reads as 0 and a stored 5 for cg_autoswitch as 2.
void Controls_ReadSettings() {
    for (bindEntry_t *row = bindingTable; row->label; row++)
        Controls_FindBoundKeys(row->command, row->keys);
    values.run = std::trunc(Clamp(CachedValue("cl_run", 0), 0, 1));
    values.weaponSwitch = std::trunc(Clamp(CachedValue("cg_autoswitch", 0), 0, 2));
    values.controller = std::trunc(Clamp(CachedValue("in_joystick", 0), 0, 1));
    values.threshold = Clamp(CachedValue("joy_threshold", 0.05f), 0.05f, 0.75f);
    // The inverse of the formula used for writing: a stored 1.0 gives (1.0 - 0.25) * 4 + 1 = 4 on
    // the slider. Values below 0.25 or above 2.5 land on the ends.
    values.controllerLook = Clamp((CachedValue("gp_lookSens", 0.25f) - 0.25f) * 4 + 1, 1, 10);
    values.turnSpeed = Clamp(CachedValue("cl_anglespeedkey", 1), 1, 5);
}

void Controls_UpdateRows() {
    if (controls.page >= BINDING_PAGES)
        return;
    for (menuButton_t &b : rowItems[controls.page])
        if (b.generic.callback)
            b.generic.flags &= ~MIF_GRAYED;
    if (controls.waiting)
        if (menuItem_t *focused = Menu_FocusedItem(CurrentMenu()))
            focused->flags &= ~MIF_HIGHLIGHT;
}

// Focus changes drive the preview, and activation starts a capture. The capture finishes in
// Controls_KeyEvent, which looks up the focused item again and does not use controls.grabbed, so
// the focus has to stay on the row until the key arrives.
void Controls_BindRowEvent(menuItem_t *item, int event) {
    const bindEntry_t *row = RowOfItem(item);
    switch (event) {
    case MEV_GOTFOCUS: Controls_SetPreviewPose(row ? row->pose : 0); break;
    case MEV_LOSTFOCUS: Controls_SetPreviewPose(0); break;
    case MEV_ACTIVATED:
        // A second activation during a capture is ignored, so the grabbed row cannot change
        // halfway through.
        if (controls.waiting || controls.page >= BINDING_PAGES)
            break;
        SetGrab(true);
        promptItems[controls.page].generic.flags &= ~MIF_HIDDEN;
        promptItems[controls.page].generic.flags |= MIF_BLINK;
        controls.grabbed = Menu_FocusedItem(CurrentMenu());
        Controls_UpdateRows();
        break;
    default: break;
    }
}

// Outside a capture it handles only the deletion keys and passes the rest to the menu. During a
// capture it filters out what cannot be bound, frees the key from its old row, stores it in the
// focused row and writes the table out. Backspace and the delete keys have no special meaning then
// and are bound like other keys.
int Controls_KeyEvent(int key) {
    menu_t *menu = CurrentMenu();
    if (!controls.waiting) {
        if (key == K_BACKSPACE || key == K_DEL || key == K_KP_DEL) {
            HidePrompt();
            bindEntry_t *row = RowOfItem(Menu_FocusedItem(menu));
            if (!row) {
                SetGrab(false);
                return Menu_HandleKeyDefault(menu, key);
            }
            // Every key bound to the command, not only the three the row shows.
            for (int k = 0; k < MAX_KEYS; k++)
                if (SameCommand(k, row->command))
                    ui.SetKeyBinding(k, "");
            // The row has to be emptied before FinishChange, which would otherwise bind its first
            // two keys again straight after they were cleared.
            row->keys[0] = row->keys[1] = row->keys[2] = -1;
            return FinishChange();
        }
        return Menu_HandleKeyDefault(menu, key);
    }
    // Character events carry this flag on top of a character code, not a key number. They go to
    // the menu and leave the capture waiting for a real key.
    if (key & K_CHAR_FLAG)
        return Menu_HandleKeyDefault(menu, key);
    // Rejects numbers the scans and the table cannot use, -1 above all, since that marks an empty
    // place. The capture goes on.
    if (key < 1 || key >= MAX_KEYS)
        return uis.nullSound;
    // Escape cancels a capture and so cannot be bound; the bindings stay as they were.
    if (key == K_ESCAPE) {
        SetGrab(false);
        HidePrompt();
        Controls_UpdateRows();
        return uis.outSound;
    }
    if (key == K_CONSOLE)
        return Menu_HandleKeyDefault(menu, key);
    // This precedes StoreKey so that pressing a key the row already has moves it instead of
    // doubling it. With { 97, 98, -1 }, pressing 97 first leaves { 98, -1, -1 } and then gives {
    // 98, 97, -1 }.
    RemoveKeyEverywhere(key);
    HidePrompt();
    bindEntry_t *row = RowOfItem(Menu_FocusedItem(menu));
    if (!row) {
        SetGrab(false);
        return Menu_HandleKeyDefault(menu, key);
    }
    StoreKey(row, key);
    return FinishChange();
}

void Controls_DrawBindRow(menuItem_t *item) {
    if (item->flags & MIF_HIDDEN)
        return;
    const bindEntry_t *row = RowOfItem(item);
    if (!row)
        return;
    char text[96] = "???";
    if (row->keys[0] != -1) {
        char first[32], second[32];
        KeyName(row->keys[0], first);
        if (row->keys[1] != -1) {
            KeyName(row->keys[1], second);
            const char *joiner = UI_NormalText(810);
            // Two names of at most 31 characters, the two spaces and the " ..." mark take 68
            // characters, which leaves 27 for the joining word; anything longer is cut off by
            // snprintf. The dots tell the player that a third key exists.
            snprintf(text, sizeof text, "%s %s %s%s", first, joiner ? joiner : "", second, row->keys[2] != -1 ? " ..." : "");
        } else {
            snprintf(text, sizeof text, "%s", first);
        }
    }
    const bool focused = Menu_FocusedItem(item->parent) == item;
    int bar, keyColor, label;
    if (controls.waiting) {
        if (item == controls.grabbed) {
            bar = CT_LTORANGE, keyColor = CT_WHITE, label = CT_WHITE;
            item->flags &= ~MIF_INACTIVE;
        } else {
            bar = CT_MDGREY, keyColor = CT_MDGREY, label = CT_BLACK;
            item->flags |= MIF_INACTIVE;
        }
    } else {
        item->flags &= ~MIF_INACTIVE;
        bar = focused ? CT_LTORANGE : CT_DKORANGE;
        keyColor = CT_WHITE;
        label = focused ? CT_WHITE : CT_BLACK;
    }
    if (focused && item->parent)
        UI_DrawText(item->parent->descX, item->parent->descY, UI_NormalText(row->description), TS_TINYFONT,
                    menuColors[CT_BLACK]);
    // The cast relies on the item being the generic part at the start of a menuButton_t, so this
    // function may be set as ownerdraw on buttons only.
    const menuButton_t *b = reinterpret_cast<const menuButton_t *>(item);
    const int w = b->width;
    ui.SetDrawColor(menuColors[bar]);
    int textX;
    if (w > 0) {
        // Two 16-unit caps, the right one mirrored by its negative width, are joined by a fill
        // that starts and ends in their middles. For a width of 150 the fill covers 8 to 142 and
        // the key names start at 156, measured from the row's x.
        UI_DrawHandlePic(float(item->x), float(item->y), 16, 18, uis.spinArrowShader);
        UI_DrawHandlePic(float(item->x + w - 16), float(item->y), -16, 18, uis.spinArrowShader);
        UI_FillRect(float(item->x + 8), float(item->y), float(w - 16), 18, menuColors[bar]);
        textX = item->x + w + 6;
    } else {
        UI_DrawHandlePic(float(item->x), float(item->y), 19, 18, uis.spinArrowShader);
        UI_DrawHandlePic(float(item->x + 96), float(item->y), -19, 18, uis.spinArrowShader);
        UI_FillRect(float(item->x + 8), float(item->y), 88, 18, menuColors[bar]);
        textX = item->x + 96;
    }
    ui.SetDrawColor(nullptr);
    UI_DrawText(item->x + b->textX, item->y + b->textY, UI_NormalText(row->label), TS_SMALLFONT, menuColors[label]);
    UI_DrawText(textX, item->y, text, TS_SMALLFONT, menuColors[keyColor]);
}

// Recolours the frame pictures on each draw. Starting from the dark colour means that the light
// goes out in the first frame after a capture ends, with no clean-up needed elsewhere.
void Controls_AnimateWaitLights() {
    for (menuGraphic_t &g : frameGraphics)
        g.color = CT_VDKPURPLE1;
    if (controls.waiting) {
        // At most one step is taken per drawn frame, and the next deadline counts from now, so a
        // long pause does not make the light race to catch up. Steps 0 to 7 take about four
        // seconds in all.
        if (uis.realtime > controls.lightTime) {
            controls.lightTime = uis.realtime + 500;
            controls.lightStep = controls.lightStep >= 7 ? 0 : controls.lightStep + 1;
        }
        const int step = controls.lightStep;
        if (step == 0) {
            frameGraphics[0].color = CT_LTPURPLE1;
        } else if (step == 7) {
            frameGraphics[13].color = CT_LTPURPLE1;
        } else {
            // Steps 1 to 6 light two pictures each: step 1 gives entries 1 and 2, step 6 gives 11
            // and 12. Together with the single entries 0 and 13 this covers the list of 14.
            frameGraphics[2 * step - 1].color = CT_LTPURPLE1;
            frameGraphics[2 * step].color = CT_LTPURPLE1;
        }
    }
}

namespace {

// What the preview model acts out for a row: every pose starts from the first (standing, no
// weapon, facing 195) and changes what it names.
struct previewPose_t {
    int legs, torso;
    float viewPitch, viewYaw, moveYaw;
    int weapon;
    int extra;
};

// Sideways moves turn only the movement direction, by 90 degrees either way from 195, while the
// view stays; turning does the opposite. Poses 12 to 21 stand for weapons 1 to 10, so pose 12
// gives 12 - 11 = 1. The number 0 and others without a case keep the standing pose.
previewPose_t PoseValues(int pose) {
    previewPose_t p{ BOTH_STAND1, BOTH_STAND1, 0, 195, 195, -1, 0 };
    switch (pose) {
    case 1: p.legs = p.torso = BOTH_RUN1; break;
    case 2: p.legs = p.torso = BOTH_WALK1; break;
    case 3: p.legs = LEGS_RUNBACK1; break;
    case 4: p.legs = p.torso = BOTH_JUMP1; break;
    case 5: p.legs = p.torso = BOTH_CROUCH1IDLE; break;
    case 6: p.legs = BOTH_WALK1; p.moveYaw = 285; break;
    case 7: p.legs = BOTH_WALK1; p.moveYaw = 105; break;
    case 8: p.viewYaw = 285; break;
    case 9: p.viewYaw = 105; break;
    case 10: p.viewPitch = -45; break;
    case 11: p.viewPitch = 45; break;
    case 22: p.torso = BOTH_ATTACK1; break;
    case 23: p.torso = BOTH_GESTURE1; break;
    case 24: p.legs = p.torso = BOTH_DEATH1; p.weapon = 0; break;
    case 25: p.extra = 1; break;
    default:
        if (pose >= 12 && pose <= 21)
            p.weapon = pose - 11;
        break;
    }
    return p;
}

uiPlayerInfo_t previewModel;
char previewLegs[64], previewHead[64];

// Remembers the two names it loaded, so the drawing code can compare them with the cvars. Its
// callers set the pose again afterwards, as the pose is given to the model record separately.
void LoadPreviewModel() {
    ui.CvarStringToBuffer("legsmodel", previewLegs, sizeof previewLegs);
    ui.CvarStringToBuffer("headmodel", previewHead, sizeof previewHead);
    UI_PlayerDisplaySetModel(&previewModel, previewLegs, previewHead);
}

} // namespace

// Loads ahead of time what the pages would otherwise load as they open. Page 0 stands for the
// binding pages, which share its pictures.
void Controls_Cache() {
    for (int page : { 0, 4, 5 })
        CachePagePictures(page);
    Controls_CacheWeaponModels();
}

void Controls_InitPreview() {
    previewModel = uiPlayerInfo_t{};
    LoadPreviewModel();
    Controls_SetPreviewPose(0);
}

void Controls_DrawPreview(menuItem_t *item) {
    char legs[64], head[64];
    ui.CvarStringToBuffer("legsmodel", legs, sizeof legs);
    ui.CvarStringToBuffer("headmodel", head, sizeof head);
    if (strcmp(legs, previewLegs) != 0 && strcmp(head, previewHead) != 0) {
        LoadPreviewModel();
        Controls_SetPreviewPose(controls.pose);
    }
    const menuBitmap_t *preview = reinterpret_cast<const menuBitmap_t *>(item);
    UI_PlayerDisplayDraw(float(item->x), float(item->y), float(preview->width), float(preview->height), &previewModel,
                         uis.realtime / 2);
}

// Stores the pose after replacing a number outside 0 to 25 with 0, so a later call with
// controls.pose repeats what is on show. The model must be loaded first, as Controls_InitPreview
// does.
void Controls_SetPreviewPose(int pose) {
    controls.pose = pose < 0 || pose > 25 ? 0 : pose;
    const previewPose_t p = PoseValues(controls.pose);
    const vec3_t view = { p.viewPitch, p.viewYaw, 0 }, move = { 0, p.moveYaw, 0 };
    UI_PlayerDisplaySetState(&previewModel, p.legs, p.torso, view, move, p.weapon, p.extra);
}

// Loads the "_w" model of each weapon from 1 to 12, stopping early if the game has fewer. The name
// is the weapon's model path with its extension replaced: "a/b.md3" becomes "a/b_w.md3". A weapon
// with no model path is passed over.
void Controls_CacheWeaponModels() {
    for (int w = 1; w <= 12; w++) {
        if (w >= WP_NUM_WEAPONS)
            break;
        const char *model = uiWeaponData[w].weaponmodel;
        if (!model[0])
            continue;
        char name[MAX_QPATH];
        Q_strncpyz(name, model, sizeof name);
        char *dot = strrchr(name, '.');
        if (dot)
            *dot = 0;
        // The suffix is six characters plus the closing zero, so 7 is what must still fit. A
        // longer name is skipped, since a cut one would ask for a different file.
        if (strlen(name) + 7 > sizeof name)
            continue;
        Q_strcat(name, sizeof name, "_w.md3");
        ui.LoadModel(name);
    }
}
