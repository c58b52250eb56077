// The settings side bar, the switch between settings pages, the defaults page and the font test
// page. Switching pages pops the page on top and pushes the new one, so the settings always take
// one level of the menu stack however often the player moves between them.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

namespace {

// Builds the side bar each settings page shares and turns its clicks into page changes. A page
// calls Settings_AddSideBar while it is set up, which fills one static set of buttons and marks
// the current page. A click goes through one of two callbacks to Settings_OpenPage; the video
// variant first applies a waiting change. The defaults and font pages are themselves such pages,
// and the last two functions give spins and sliders the common settings look.
enum {
    ID_LEAVE = 100, ID_CONTROLS = 101, ID_VIDEO = 102, ID_SOUND = 103, ID_GAMEOPTIONS = 104,
    ID_FONTS = 106, ID_DEFAULTS = 205,
    // Ids 200 to 204 are tested as a range before the switch in Settings_OpenPage; ID_DEFAULTS,
    // 205, lies just past it and must stay outside.
    ID_WEAPONS_TAB = 27, ID_CONTROLS_TAB_FIRST = 200, ID_CONTROLS_TAB_LAST = 204,
    ID_DEFAULTS_YES = 300, ID_DEFAULTS_NO = 301,
    // 301 is also ID_DEFAULTS_NO. The two do not clash because each page's buttons have their own
    // callback.
    ID_FONT_TINY = 301, ID_FONT_SMALL = 302, ID_FONT_BIG = 303, ID_FONT_BANNER = 304,
    SIDEBAR_BUTTONS = 7, SIDEBAR_SECTIONS = 6,
};

// The six section buttons' positions; the caps beside them use the same table.
struct point_t { int x, y; };
const point_t sectionPositions[SIDEBAR_SECTIONS] = {
    { 125, 62 }, { 125, 86 }, { 125, 109 }, { 300, 62 }, { 300, 86 }, { 300, 109 },
};

struct sideBarButton_t {
    // Otherwise an index into sectionPositions.
    int id, position, label;   // position -1: the leave button's own place
    int mark;                  // the current-button code that marks it
};
// The font page must stay last, here and in sectionPositions: outside developer mode the side bar
// and its caps simply leave out the final element.
const sideBarButton_t sideBarButtons[SIDEBAR_BUTTONS] = {
    { ID_LEAVE, -1, 61, -1 },
    { ID_CONTROLS, 0, 63, SIDEBAR_CONTROLS },
    { ID_VIDEO, 1, 62, SIDEBAR_VIDEO },
    { ID_SOUND, 2, 64, SIDEBAR_SOUND },
    { ID_GAMEOPTIONS, 3, 65, SIDEBAR_GAMEOPTIONS },
    { ID_DEFAULTS, 4, 164, SIDEBAR_DEFAULTS },
    { ID_FONTS, 5, 67, SIDEBAR_FONTS },   // developer mode only
};

// One set for all the pages, set up again by each page that opens, so it shows the state of the
// latest one.
menuBitmap_t sideBarItems[SIDEBAR_BUTTONS];
// The item whose callback applies the video changes, as given by the last page that used
// SIDEBAR_VIDEO_APPLY. Just Settings_SideBarApplyEvent reads it.
menuItem_t *sideBarApplyItem;

bool DeveloperMode() { return ui.CvarFloatValue("developer") != 0; }

// Defaults page.
menu_t defaultsMenu;
menuBitmap_t defaultsButtons[2];

// "Yes" leaves the page open and queues three commands; "no" pops the page without queueing
// anything.
void DefaultsButton(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_DEFAULTS_YES) {
        // Queued, not run: nothing is reset until the command buffer runs them in this order.
        ui.RunCommandText(2, "exec default.cfg\n");
        ui.RunCommandText(2, "cvar_restart\n");
        ui.RunCommandText(2, "vid_restart\n");
    } else if (item->id == ID_DEFAULTS_NO) {
        UI_PopMenu();
    }
}

void DefaultsMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    UI_FillRect(30, 203, 47, 186, menuColors[CT_LTBROWN1]);
    const float *red = menuColors[CT_RED];
    UI_FillRect(132, 175, 425, 18, red);
    UI_FillRect(132, 193, 47, 175, red);
    UI_FillRect(510, 193, 47, 175, red);
    UI_FillRect(132, 365, 80, 18, red);
    UI_FillRect(477, 365, 80, 18, red);
    UI_DrawText(345, 210, UI_NormalText(367), TS_CENTER | TS_BIGFONT | TS_BLINK, red);
    UI_DrawText(345, 263, UI_NormalText(368), TS_CENTER | TS_SMALLFONT, red);
    UI_DrawText(345, 283, UI_NormalText(369), TS_CENTER | TS_SMALLFONT, red);
    UI_DrawText(345, 321, UI_NormalText(365), TS_CENTER | TS_SMALLFONT, red);
    Settings_DrawSideBarCaps();
    Menu_DrawDefault(menu);
}

// Font test page.
menu_t fontMenu;
menuBitmap_t fontButtons[4];
int selectedFont = ID_FONT_TINY;

void FontPage_ButtonEvent(menuItem_t *item, int event) {
    if (event == MEV_ACTIVATED && item->id >= ID_FONT_TINY && item->id <= ID_FONT_BANNER)
        selectedFont = item->id;
}

// Draws characters 32 to 255 one at a time in the chosen font, each as a string of its own, so
// that its width can be measured. The banner choice uses a separate drawing call and a fixed step
// of 9.
void FontPage_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    Settings_DrawSideBarCaps();
    UI_FillRect(30, 203, 47, 186, menuColors[CT_LTBROWN1]);
    int style = TS_TINYFONT, rowStep = 16;
    if (selectedFont == ID_FONT_SMALL)
        style = TS_SMALLFONT, rowStep = 24;
    else if (selectedFont == ID_FONT_BIG)
        style = TS_BIGFONT, rowStep = 30;
    else if (selectedFont == ID_FONT_BANNER)
        style = TS_SMALLFONT, rowStep = 20;
    int x = 100, y = 190;
    for (int c = 32; c <= 255; c++) {
        const char glyph[2] = { char(c), 0 };
        if (selectedFont == ID_FONT_BANNER) {
            UI_DrawBannerString(x, y, glyph, TS_SMALLFONT, menuColors[CT_WHITE]);
            x += 9;
        } else {
            UI_DrawText(x, y, glyph, style, menuColors[CT_LTORANGE]);
            const int width = UI_TextWidth(glyph, style);
            // A character without width takes no gap either, so it leaves no hole in the row.
            if (width > 0)
                x += width + 1;
        }
        // Ends a row after 30 characters: the first runs from 32 to 61, where (61 - 31) % 30 is 0.
        // The 224 characters make seven full rows and one of 14.
        if ((c - 31) % 30 == 0) {
            x = 100;
            y += rowStep;
        }
    }
    Menu_DrawDefault(menu);
}

void FontPage_Init() {
    UI_SetUpPage(fontMenu, 9, 372, FontPage_Draw, [](int key) { return Menu_HandleKeyDefault(&fontMenu, key); });
    fontMenu.wrapAround = 0;
    Settings_AddSideBar(&fontMenu, SIDEBAR_FONTS);
    static const int labels[4] = { 68, 69, 70, 176 };
    for (int i = 0; i < 4; i++) {
        // The ids are counted up from ID_FONT_TINY, so the four font ids must stay consecutive and
        // in the order of the labels. The buttons stand at x 100, 250, 400 and 550.
        UI_SetUpButton(fontButtons[i], ID_FONT_TINY + i, 100 + 150 * i, 170, 100, 18, "menu/new/bar1.tga", labels[i],
                       FontPage_ButtonEvent);
        fontButtons[i].textY = 2;
        Menu_AddItem(&fontMenu, &fontButtons[i]);
    }
    // Each opening starts with the tiny font, whatever was chosen last time.
    selectedFont = ID_FONT_TINY;
}

} // namespace

void UI_SettingsMenus_Cache() {
    Controls_Cache();
    VideoMenus_Cache();
    SoundMenu_Cache();
    GameOptions_Cache();
}

void Settings_AddSideBar(menu_t *menu, int current, menuItem_t *applyItem) {
    // Chosen before current is changed below: SIDEBAR_VIDEO_APPLY selects the applying callback,
    // then becomes SIDEBAR_VIDEO so that the comparison with the marks finds the video button.
    const menuEventFunc_t callback = current == SIDEBAR_VIDEO_APPLY ? Settings_SideBarApplyEvent : Settings_SideBarEvent;
    if (current == SIDEBAR_VIDEO_APPLY) {
        sideBarApplyItem = applyItem;
        current = SIDEBAR_VIDEO;
    }
    for (int i = 0; i < SIDEBAR_BUTTONS; i++) {
        const sideBarButton_t &button = sideBarButtons[i];
        const int x = button.position < 0 ? 482 : sectionPositions[button.position].x;
        const int y = button.position < 0 ? 136 : sectionPositions[button.position].y;
        // The leave button alone changes its label: 20 during a game, 61 from the table otherwise.
        const int label = button.id == ID_LEAVE && uis.inGame ? 20 : button.label;
        menuBitmap_t &b = sideBarItems[i];
        UI_SetUpButton(b, button.id, x, y, 130, 18, "menu/new/bar1.tga", label, callback);
        b.textY = 2;
        // The current page's button is greyed and given light gold text, for normal and focused
        // state alike.
        if (button.mark == current) {
            b.generic.flags = MIF_GRAYED;
            b.textColor = b.textFocusColor = CT_LTGOLD1;
        }
    }
    for (int i = 0; i < SIDEBAR_BUTTONS - 1; i++)
        Menu_AddItem(menu, &sideBarItems[i]);
    if (DeveloperMode())
        Menu_AddItem(menu, &sideBarItems[SIDEBAR_BUTTONS - 1]);
}

void Settings_SideBarEvent(menuItem_t *item, int event) {
    if (event == MEV_ACTIVATED)
        Settings_OpenPage(item);
}

// The apply item's callback runs before the page changes, while its page is still on top. It is
// called just when the item has MIF_BLINK set, so leaving without a waiting change applies
// nothing.
void Settings_SideBarApplyEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (sideBarApplyItem && (sideBarApplyItem->flags & MIF_BLINK) && sideBarApplyItem->callback)
        sideBarApplyItem->callback(sideBarApplyItem, MEV_ACTIVATED);
    Settings_OpenPage(item);
}

void Settings_OpenPage(menuItem_t *item) {
    // Copied first because item may be one of the shared side bar buttons, which the page opened
    // below sets up again.
    const int id = item->id;
    if (id >= ID_CONTROLS_TAB_FIRST && id <= ID_CONTROLS_TAB_LAST) {
        // The tabs count from 1: id 200 opens page 1 and id 204 page 5.
        Controls_OpenPage(id - ID_CONTROLS_TAB_FIRST + 1);   // pops the page itself
        return;
    }
    switch (id) {
    case ID_WEAPONS_TAB:
    case ID_CONTROLS: UI_PopMenu(); UI_ControlsMenu(); break;
    // Pops without pushing, which returns to whatever menu lay below the settings.
    case ID_LEAVE: UI_PopMenu(); break;
    case ID_VIDEO: UI_PopMenu(); VideoMenu_Open(); break;
    case ID_SOUND: UI_PopMenu(); SoundMenu_Open(); break;
    case ID_GAMEOPTIONS: UI_PopMenu(); GameOptions_Open(); break;
    case ID_FONTS: UI_PopMenu(); FontPage_Open(); break;
    case ID_DEFAULTS: UI_PopMenu(); DefaultsMenu_Open(); break;
    default: break;
    }
}

// Draws a cap 14 units left of each section button, so the first is at x 125 - 14 = 111. The count
// follows developer mode as in Settings_AddSideBar, or a cap would stand beside a missing button.
void Settings_DrawSideBarCaps() {
    const int caps = DeveloperMode() ? SIDEBAR_SECTIONS : SIDEBAR_SECTIONS - 1;
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    for (int i = 0; i < caps; i++)
        UI_DrawHandlePic(float(sectionPositions[i].x - 14), float(sectionPositions[i].y), 18, 18, uis.spinArrowShader);
    ui.SetDrawColor(nullptr);
}

void DefaultsMenu_Open() {
    ui.SetInputFocus(KEYCATCH_UI);
    UI_SetUpPage(defaultsMenu, 9, 366, DefaultsMenu_Draw,
                 [](int key) { return Menu_HandleKeyDefault(&defaultsMenu, key); });
    defaultsMenu.listX = 230;
    defaultsMenu.listY = 188;
    Settings_AddSideBar(&defaultsMenu, SIDEBAR_DEFAULTS);
    const char *square = "menu/common/square.tga";
    UI_SetUpButton(defaultsButtons[0], ID_DEFAULTS_YES, 215, 365, 103, 18, square, 170, DefaultsButton);
    UI_SetUpButton(defaultsButtons[1], ID_DEFAULTS_NO, 371, 365, 103, 18, square, 169, DefaultsButton);
    for (menuBitmap_t &b : defaultsButtons)
        Menu_AddItem(&defaultsMenu, &b);
    UI_PushMenu(&defaultsMenu);
}

void FontPage_Open() {
    FontPage_Init();
    UI_PushMenu(&fontMenu);
}

// Clearing the item drops the state of an earlier opening. The list is kept as a pointer, so the
// caller's array must outlive the item.
void Settings_SetUpSpin(menuSpin_t &s, int id, int x, int y, int width, int label, int textY, const int *list,
                        menuEventFunc_t callback) {
    s = menuSpin_t{};
    UI_PlaceItem(s.generic, MIT_SPIN, id, x, y, MIF_HIGHLIGHT_IF_FOCUS, callback);
    s.width = width;
    s.listIds = list;
    UI_SetPurpleLook(s, label, textY);
}

// The picture and label fields are written after UI_SetUpSlider, so nothing it sets can replace
// them. picX and picY place the backing picture apart from the slider's own x and y.
void Settings_SetUpSlider(menuSlider_t &s, int id, int x, int y, int picX, int picY, int label, float low, float high,
                          menuEventFunc_t callback) {
    UI_SetUpSlider(s, id, x, y, low, high, callback);
    s.picName = "menu/common/square.tga";
    s.picX = picX;
    s.picY = picY;
    s.picWidth = 151;
    s.picHeight = 18;
    s.labelX = 5;
    s.labelY = 1;
    s.labelId = label;
    s.labelColor = CT_BLACK;
    s.labelFocusColor = CT_WHITE;
}
