// The tactical, engineering status, navigation and operations consoles: static status screens
// the player can play with that change nothing in the game.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

#include <initializer_list>

namespace {

// Shows four console screens assembled from shared pieces. An opener calls Open to register the
// corner art and reset its static menu, sets up its controls, adds them to the menu and finishes
// with Console_Push. While the screen is up, its draw function paints the frame and headings, then
// has Menu_DrawDefault draw the controls over them. The event functions either close the screen or
// change colours and slider values held in the static structs; they write no cvar and run no
// command.
enum { ID_EXIT = 103, ID_PANEL = 106, NAV_FIELD_WIDTH = 6 };

// Picture handles shared by the four screens. RegisterFrameArt fills the corners at each opening;
// monBar and the arrows are filled by UI_EngineeringStatusMenu alone, so other screens must not
// draw with them.
struct statusArt_t {
    int cornerLL7, cornerUL7, cornerLL18;
    int monBar, rightArrow, leftArrow;
} art;

void RegisterFrameArt() {
    art.cornerLL7 = ui.LoadShaderNoMip("menu/common/corner_ll_47_7.tga");
    art.cornerUL7 = ui.LoadShaderNoMip("menu/common/corner_ul_47_7.tga");
    art.cornerLL18 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
}

// The exit button has the same id, place and look on all four screens, so each handler can test
// for ID_EXIT. It stands on the lower bar that Frame draws.
void SetExit(menuBitmap_t *b, menuEventFunc_t callback) {
    Console_SetButton(b, ID_EXIT, 130, 398, 130, 18, "menu/new/bar1.tga", CT_DKPURPLE1, CT_LTPURPLE1, 211, 5, 1,
                      MIF_HIGHLIGHT_IF_FOCUS, callback);
}

// The colour pair is the only record of a toggle's state; there is no separate flag. Changing
// these colours means changing the test in Toggle as well.
void SetToggleState(menuBitmap_t *b, bool on) {
    b->color = on ? CT_VDKPURPLE1 : CT_DKPURPLE1;
    b->focusColor = on ? CT_DKPURPLE1 : CT_LTPURPLE1;
}

// A toggle flips between on (VDKPURPLE1, DKPURPLE1) and off (DKPURPLE1, LTPURPLE1).
void Toggle(menuItem_t *item) {
    // The cast holds only when the item is the head of a menuBitmap_t, so the handlers call Toggle
    // just for the ids of bitmap buttons.
    menuBitmap_t *b = reinterpret_cast<menuBitmap_t *>(item);
    // The comparison gives the new state: an off toggle has CT_DKPURPLE1 and yields true, an on
    // one has CT_VDKPURPLE1 and yields false.
    SetToggleState(b, b->color == CT_DKPURPLE1);
}

void SetToggle(menuBitmap_t *b, int id, int x, int y, int w, int h, int text, int textX, int textY, bool on,
               menuEventFunc_t callback) {
    Console_SetButton(b, id, x, y, w, h, "menu/common/square.tga", CT_DKPURPLE1, CT_LTPURPLE1, text, textX, textY,
                      MIF_HIGHLIGHT_IF_FOCUS, callback);
    // Comes after Console_SetButton, which is given the off colours; for a toggle that starts on,
    // this replaces them.
    SetToggleState(b, on);
}

// Rebuilds a slider from nothing but carries its value over, which is how the navigation sliders
// stay where the player left them. All sliders made here run from 5 to 30.
void SetSlider(menuSlider_t *s, int x, int y, int label, int color, int focusColor, menuEventFunc_t callback) {
    const float value = s->curvalue;   // kept; openers that reset it set it afterwards
    *s = menuSlider_t{};
    s->generic.type = MIT_SLIDER;
    s->generic.x = x;
    s->generic.y = y;
    s->generic.name = "menu/common/monbar_2.tga";
    s->generic.flags = MIF_SMALLFONT;
    s->generic.callback = callback;
    s->minvalue = 5;
    s->maxvalue = 30;
    s->curvalue = value;
    s->width = 128;
    s->height = 18;
    s->shaderWidth = 128;
    s->shaderHeight = 18;
    s->color = color;
    s->focusColor = focusColor;
    s->thumbName = "menu/common/slider.tga";
    s->thumbWidth = 16;
    s->thumbHeight = 32;
    s->thumbColor = CT_DKBLUE1;
    s->thumbFocusColor = CT_LTBLUE1;
    s->thumbCenterWidth = 8;
    s->picX = x - 100;   // where the label stands, left of the bar
    s->picY = y;
    s->labelX = 5;
    s->labelY = 1;
    s->labelId = label;
    s->labelColor = CT_BLACK;
    s->labelFocusColor = CT_WHITE;
}

// upperY and lowerY are the tops of two 64 high corner pieces, and the strip on the left fills the
// gap between them. For Frame(50, 240) it starts at 114 and is 240 - 50 - 64 = 126 high, ending at
// 240. lowerY must therefore be at least upperY + 64.
void Frame(int upperY, int lowerY) {
    ui.SetDrawColor(menuColors[CT_DKBROWN1]);
    UI_DrawHandlePic(30, float(upperY), 128, 64, art.cornerUL7);
    UI_DrawHandlePic(30, float(lowerY), 128, 64, art.cornerLL7);
    UI_DrawHandlePic(30, 390, 128, 64, art.cornerLL18);
    ui.SetDrawColor(nullptr);
    UI_FillRect(30, float(upperY + 64), 47, float(lowerY - upperY - 64), menuColors[CT_DKBROWN1]);
    UI_FillRect(160, float(upperY), 430, 18, menuColors[CT_LTBROWN1]);
    UI_FillRect(160, 403, 430, 18, menuColors[CT_LTBROWN1]);
}

// A null text is drawn as an empty string, so a text id that yields nothing leaves the heading
// blank.
void Heading(int x, int y, const char *text) { UI_DrawText(x, y, text ? text : "", TS_SMALLFONT, menuColors[CT_LTGOLD1]); }

// The common first half of an opening. The caller adds its items to the returned menu and then
// calls Console_Push.
menu_t *Open(menu_t *menu, void (*draw)(menu_t *)) {
    Console_BeginOpening();
    RegisterFrameArt();
    Console_ResetMenu(menu, draw, nullptr);
    return menu;
}

// ---- tactical ------------------------------------------------------------------------------

struct tacticalMenu_t {
    menu_t menu;
    menuBitmap_t exit, panel1, panel2;
    menuBitmap_t toggles[7];
} tac;

void UI_TacticalMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_EXIT: UI_PopMenu(); break;
    // These are the ids in the table of UI_TacticalMenu; a toggle added there needs its id here
    // too or it will not flip. 106 is left out because both panels carry it as ID_PANEL.
    case 104: case 105: case 108: case 109: case 110: case 112: case 113: Toggle(item); break;
    default: break;   // the panel buttons
    }
}

void UI_TacticalMenu_Draw(menu_t *menu) {
    Frame(50, 240);
    Heading(180, 62, UI_NormalText(1054));
    Heading(180, 260, UI_NormalText(1055));
    Menu_DrawDefault(menu);
}

// ---- engineering status ----------------------------------------------------------------------

struct engineeringMenu_t {
    menu_t menu;
    menuBitmap_t exit;
} eng;

void UI_EngineeringStatusEvent(menuItem_t *item, int event) {
    if (event == MEV_ACTIVATED && item->id == ID_EXIT)
        UI_PopMenu();
}

// x and y are the top left of a 32 by 64 bar, and the arrows point at it from both sides with a
// gap of 2. For x 176 the bar covers 176 to 208, the left arrow 166 to 174, and the right one
// starts at 210.
void MonitorBar(int x, int y) {
    ui.SetDrawColor(menuColors[CT_LTBROWN1]);
    UI_DrawHandlePic(float(x), float(y), 32, 64, art.monBar);
    ui.SetDrawColor(menuColors[CT_LTGOLD1]);
    UI_DrawHandlePic(float(x - 10), float(y + 20), 8, 8, art.rightArrow);
    UI_DrawHandlePic(float(x + 34), float(y + 36), 8, 8, art.leftArrow);
    ui.SetDrawColor(nullptr);
}

// The x given is a left edge, not the centre: half the width of a bar is added, so 180 centres the
// text at 196.
void Caption(int x, int y, const char *text) { UI_DrawText(x + 16, y, text, TS_CENTER | TS_TINYFONT, menuColors[CT_LTGOLD1]); }

void UI_EngineeringStatus_Draw(menu_t *menu) {
    Frame(50, 220);
    Heading(180, 62, "WARP DRIVE STATUS");
    Heading(180, 230, "IMPULSE DRIVE STATUS");
    // Bars and captions are placed separately and must be changed together. The captions stand 16
    // below the bars: 100 + 64 + 16 = 180 here and 260 + 64 + 16 = 340 for the lower row.
    for (int x : { 176, 256, 336 })
        MonitorBar(x, 100);
    for (int x : { 176, 256 })
        MonitorBar(x, 260);
    Caption(180, 180, "Warp Core");
    Caption(260, 180, "Port Nacelle");
    Caption(340, 180, "Starboard Nacelle");
    Caption(180, 340, "Engine 1");
    Caption(260, 340, "Engine 2");
    Menu_DrawDefault(menu);
}

// ---- navigation ----------------------------------------------------------------------------

struct navigationMenu_t {
    menu_t menu;
    menuBitmap_t exit, engage;
    menuSlider_t speed, heading;   // keep their values between openings
    menuFieldItem_t fields[2];     // as do the fields
    bool fieldsMade;
} nav;

// The engage button carries ID_PANEL, so pressing it reaches this handler and changes nothing.
void UI_NavigationMenuEvent(menuItem_t *item, int event) {
    if (event == MEV_ACTIVATED && item->id == ID_EXIT)
        UI_PopMenu();
}

void UI_NavigationSliderEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    // Both sliders share this handler and SetSlider gives them no id, so the moved one is told by
    // its address.
    menuSlider_t *moved = reinterpret_cast<menuSlider_t *>(item);
    menuSlider_t *other = moved == &nav.speed ? &nav.heading : &nav.speed;
    // Only one of the two sliders is in use at a time: moving one sets the other to 0 and gives it
    // the darker colours.
    other->curvalue = 0;
    moved->color = CT_DKPURPLE1;
    moved->focusColor = CT_LTPURPLE1;
    other->color = CT_VDKPURPLE1;
    other->focusColor = CT_DKPURPLE1;
}

void UI_Navigation_Draw(menu_t *menu) {
    Frame(48, 185);
    Heading(180, 60, "SPEED");
    Heading(180, 197, "COURSE HEADING");
    UI_DrawText(300, 226, "MARK", TS_CENTER | TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    Menu_DrawDefault(menu);
}

// ---- operations ----------------------------------------------------------------------------

struct opsMenu_t {
    menu_t menu;
    menuBitmap_t exit;
    menuBitmap_t toggles[5];
    menuSlider_t sliders[6];
} ops;

// The toggle ids run from 104 to 108 without a gap, so a range test is enough here. The sliders
// have no callback and never arrive.
void UI_OpsMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_EXIT)
        UI_PopMenu();
    else if (item->id >= 104 && item->id <= 108)
        Toggle(item);
}

void UI_Ops_Draw(menu_t *menu) {
    Frame(50, 240);
    Heading(180, 62, "POWER AVAILABLE");
    Heading(180, 252, "POWER CONSUMPTION");
    Menu_DrawDefault(menu);
}

} // namespace

void UI_TacticalMenu() {
    menu_t *menu = Open(&tac.menu, UI_TacticalMenu_Draw);
    SetExit(&tac.exit, UI_TacticalMenuEvent);
    Console_SetButton(&tac.panel1, ID_PANEL, 340, 114, 130, 79, "menu/common/square.tga", CT_DKPURPLE1, CT_LTPURPLE1,
                      214, 5, 56, MIF_HIGHLIGHT_IF_FOCUS, UI_TacticalMenuEvent);
    Console_SetButton(&tac.panel2, ID_PANEL, 340, 292, 130, 79, "menu/common/square.tga", CT_DKPURPLE1, CT_LTPURPLE1,
                      220, 5, 56, MIF_HIGHLIGHT_IF_FOCUS, UI_TacticalMenuEvent);
    static const struct { int id, y, text; } toggles[7] = {
        { 104, 100, 215 }, { 105, 120, 216 }, { 108, 140, 217 }, { 110, 160, 218 },
        { 109, 180, 219 }, { 112, 300, 221 }, { 113, 320, 222 },
    };
    Menu_AddItem(menu, &tac.exit);
    Menu_AddItem(menu, &tac.panel1);
    for (int i = 0; i < 7; i++) {
        // All seven start on at each opening, so what the player flipped earlier is not kept.
        SetToggle(&tac.toggles[i], toggles[i].id, 178, toggles[i].y, 130, 18, toggles[i].text, 5, 1, true,
                  UI_TacticalMenuEvent);
        Menu_AddItem(menu, &tac.toggles[i]);
    }
    Menu_AddItem(menu, &tac.panel2);
    Console_Push(menu);
}

void UI_EngineeringStatusMenu() {
    menu_t *menu = Open(&eng.menu, UI_EngineeringStatus_Draw);
    // MonitorBar needs these three, and Open registers just the corners.
    art.monBar = ui.LoadShaderNoMip("menu/common/mon_bar.tga");
    art.rightArrow = ui.LoadShaderNoMip("menu/common/right_arrow.tga");
    art.leftArrow = ui.LoadShaderNoMip("menu/common/left_arrow.tga");
    SetExit(&eng.exit, UI_EngineeringStatusEvent);
    Menu_AddItem(menu, &eng.exit);
    Console_Push(menu);
}

void UI_NavigationMenu() {
    menu_t *menu = Open(&nav.menu, UI_Navigation_Draw);
    SetExit(&nav.exit, UI_NavigationMenuEvent);
    Menu_AddItem(menu, &nav.exit);
    SetSlider(&nav.speed, 342, 90, 223, CT_DKPURPLE1, CT_LTPURPLE1, UI_NavigationSliderEvent);
    SetSlider(&nav.heading, 342, 130, 224, CT_VDKPURPLE1, CT_DKPURPLE1, UI_NavigationSliderEvent);
    Menu_AddItem(menu, &nav.speed);
    Menu_AddItem(menu, &nav.heading);
    static const int fieldX[2] = { 200, 350 };
    for (int i = 0; i < 2; i++) {
        menuFieldItem_t &f = nav.fields[i];
        // Copied before the record is cleared on the next line, so the text typed at an earlier
        // opening survives.
        const menuField_t kept = f.field;
        f = menuFieldItem_t{};
        f.generic.type = MIT_FIELD;
        f.generic.x = fieldX[i];
        f.generic.y = 226;
        f.field = kept;
        f.field.widthInChars = NAV_FIELD_WIDTH;
        f.color = CT_DKGOLD1;
        f.focusColor = CT_LTGOLD1;
        Menu_AddItem(menu, &f);
        f.field = kept;   // adding a field clears it; these keep what was typed
    }
    Console_SetButton(&nav.engage, ID_PANEL, 262, 316, 170, 60, "menu/common/square.tga", CT_DKPURPLE1, CT_LTPURPLE1,
                      60, 35, 40, MIF_HIGHLIGHT_IF_FOCUS, UI_NavigationMenuEvent);
    Menu_AddItem(menu, &nav.engage);
    Console_Push(menu);
}

void UI_OpsMenu() {
    menu_t *menu = Open(&ops.menu, UI_Ops_Draw);
    SetExit(&ops.exit, UI_OpsMenuEvent);
    Menu_AddItem(menu, &ops.exit);
    // The last column is the state at opening: 104 and 105 start off, the other three on. The ids
    // must stay within the range UI_OpsMenuEvent tests.
    static const struct { int id, x, y, w, h, text, textX, textY; bool on; } toggles[5] = {
        { 104, 80, 98, 140, 40, 231, 35, 20, false }, { 105, 280, 98, 140, 40, 232, 35, 20, false },
        { 106, 480, 98, 140, 40, 233, 35, 20, true }, { 107, 188, 158, 130, 30, 234, 5, 10, true },
        { 108, 388, 158, 130, 30, 235, 5, 10, true },
    };
    for (int i = 0; i < 5; i++) {
        const auto &t = toggles[i];
        SetToggle(&ops.toggles[i], t.id, t.x, t.y, t.w, t.h, t.text, t.textX, t.textY, t.on, UI_OpsMenuEvent);
        Menu_AddItem(menu, &ops.toggles[i]);
    }
    // Two columns of three bars; SetSlider puts the labels 100 to the left, at x 81 and 381. The
    // values must lie within its range of 5 to 30.
    static const struct { int x, y, label; float value; } sliders[6] = {
        { 181, 280, 225, 8 }, { 181, 310, 226, 28 }, { 181, 340, 227, 18 },
        { 481, 280, 228, 15 }, { 481, 310, 229, 20 }, { 481, 340, 230, 25 },
    };
    for (int i = 0; i < 6; i++) {
        SetSlider(&ops.sliders[i], sliders[i].x, sliders[i].y, sliders[i].label, CT_DKPURPLE1, CT_LTPURPLE1, nullptr);
        // Must follow SetSlider, which carries the old value over. These sliders thus return to
        // the table's values at each opening, unlike those of the navigation screen.
        ops.sliders[i].curvalue = sliders[i].value;
        Menu_AddItem(menu, &ops.sliders[i]);
    }
    Console_Push(menu);
}
