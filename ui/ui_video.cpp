// The video section: the video settings page, whose choices are written only by its apply button
// (or when the player leaves while it blinks), the display page, whose controls write at once, and
// the driver information page with its scrolling list of renderer extensions. The three pages
// share a column of tabs.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"
#include "ui/ui_video.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

namespace {

// Keeps the video page's choices in its spin controls and turns them into cvars through one apply
// step that ends in a renderer restart. Opening the page reads the cvars into the spins and takes
// a snapshot; each draw compares the two, and a difference makes the apply button blink, which the
// Escape key and the tabs test before leaving. Aspect and fullscreen write cvars as soon as they
// change. The display page writes from a single event handler, and the driver page shows a window
// of 24 words over the split extension string. Changing tabs pops the open page first.
enum {
    ID_VIDEO_TAB = 110, ID_DISPLAY_TAB = 111, ID_DRIVER_TAB = 112, ID_SCROLL_DOWN = 113, ID_SCROLL_UP = 114,
    ID_APPLY = 700, ID_PRESET, ID_ASPECT, ID_FULLSCREEN, ID_COLORDEPTH, ID_GEOMETRY, ID_TEXTUREDETAIL,
    ID_TEXTUREDEPTH, ID_FILTER, ID_LOWEND, ID_COMPRESSION,
    ID_BRIGHTNESS = 720, ID_GAMMA_APPLY, ID_SCREENSIZE, ID_LORES, ID_ANISOTROPIC,
    CHOICES = 10, PRESETS = 5, EXTENSION_LINES = 24, MAX_EXTENSION_WORDS = 128, EXTENSIONS_SIZE = 2048,
};

// Choice indexes, in adding order.
enum { C_PRESET, C_ASPECT, C_FULLSCREEN, C_COLORDEPTH, C_GEOMETRY, C_TEXDETAIL, C_TEXDEPTH, C_FILTER, C_LOWEND, C_COMPRESSION };

// These lists hold text ids and end with 0. A control's value is the position in its list, so
// reordering a list changes what the stored choice means: in aspectList 0 is 4:3 and 1 is 16:9.
const int presetList[] = { 193, 194, 195, 196, 197, 0 };
const int aspectList[] = { 1073, 1074, 0 };
const int onOffList[] = { 200, 201, 0 };
const int bitsList[] = { 214, 215, 216, 0 };
const int detailList[] = { 219, 220, 221, 0 };
const int textureDetailList[] = { 219, 220, 221, 222, 0 };
const int filterList[] = { 223, 224, 0 };

struct choice_t { int y, label; const int *list; };
// The rows stand in the order of the C_ indexes, since the opening loop uses one counter for the
// row, the spin and the id.
const choice_t choices[CHOICES] = {
    { 178, 81, presetList }, { 198, 84, aspectList }, { 218, 86, onOffList }, { 238, 85, bitsList },
    { 258, 88, detailList }, { 278, 89, textureDetailList }, { 298, 90, bitsList }, { 318, 91, filterList },
    { 338, 187, onOffList }, { 358, 192, onOffList },
};

// The field order differs from the C_ order, and the table below is filled by position. Its second
// row reads aspect 1, fullscreen 1, texture detail 2, colour depth 0, texture depth 0, geometry 2
// and zeros for the rest.
struct videoPreset_t { int aspect, fullscreen, textureDetail, colorDepth, textureDepth, geometry, filter, lowEnd, compression; };
const videoPreset_t videoPresets[PRESETS] = {
    { 2, 1, 3, 2, 2, 2, 1, 0, 0 },
    { 1, 1, 2, 0, 0, 2, 0, 0, 0 },
    { 0, 1, 1, 1, 0, 0, 0, 0, 0 },
    { 0, 1, 1, 1, 0, 0, 0, 1, 0 },
    { 1, 1, 1, 0, 0, 1, 0, 0, 0 },
};

// The menus and their controls are static because the menus are given pointers to the controls.
menu_t videoMenu, displayMenu, driverMenu;
menuSpin_t choiceSpins[CHOICES];
menuButton_t applyButton;
// The value of r_allowExtensions read at opening. The page has no control for it; apply writes it
// back, and 0 rules out the first texture depth entry.
int extensions;
// The choices as they stood when the page opened, taken after the clamping, so that a difference
// means a change made since.
int savedChoices[CHOICES];
menuBitmap_t videoTabs[3][3];   // per page: its own tab column

// Returns a reference into the spin itself, so assigning to it changes what the control shows;
// there is no second copy to keep in step.
int &Choice(int c) { return choiceSpins[c].curvalue; }

// The pictures each page registers as it opens.
using pagePictures_t = const char *const[4];
pagePictures_t videoPictures = { "menu/common/swoosh_top.tga", "menu/common/swoosh_bottom.tga",
                                 "menu/common/swoosh_topsmall.tga", "menu/common/swoosh_bottomsmall.tga" };
pagePictures_t displayPictures = { "menu/special/gamma_test.tga", "menu/common/corner_ur_8_30.tga",
                                   "menu/common/monbar_2.tga", nullptr };
pagePictures_t driverPictures = { "menu/common/corner_ll_16_16.tga", "menu/common/corner_ll_8_16.tga",
                                  "menu/common/arrow_dn_16.tga", "menu/common/arrow_up_16.tga" };

// The handles are dropped because the pages draw these pictures by name later. The null test is
// for lists with fewer than four pictures, such as the display page's.
void CachePictures(pagePictures_t &pictures) {
    for (const char *picture : pictures)
        if (picture)
            ui.LoadShaderNoMip(picture);
}

const char *const numberStrings[5] = { "207", "44909", "357", "250624", "456730-1" };
const int numberY[5] = { 66, 84, 188, 206, 395 };

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

void ResetPage(menu_t &m, void (*draw)(menu_t *), int (*key)(int), int footer) {
    UI_SetUpPage(m, 9, footer, draw, key);
}

void SetUpSpin(menuSpin_t &s, int id, int x, int y, int width, int label, int textY, const int *list, menuEventFunc_t cb) {
    Settings_SetUpSpin(s, id, x, y, width, label, textY, list, cb);
}

// The blink flag doubles as the mark for unapplied changes. It is worked out while drawing, so it
// reflects the choices as of the last draw of the page.
bool ApplyBlinks() { return (applyButton.generic.flags & MIF_BLINK) != 0; }

// Video settings page.
void SaveChoices() {
    for (int c = 0; c < CHOICES; c++)
        savedChoices[c] = Choice(c);
}

// Runs at each draw of the page: it first forces choices that exclude each other into line, then
// sets the state of the apply button, then finds the preset. The order matters, because the later
// steps must see the corrected values.
void UpdateDependencies() {
    choiceSpins[C_FULLSCREEN].generic.flags &= ~MIF_GRAYED;
    if (Choice(C_FULLSCREEN)) {
        choiceSpins[C_COLORDEPTH].generic.flags &= ~MIF_GRAYED;
    } else {
        // In a window the colour depth is held at the first entry and grayed; turning fullscreen
        // on ungrays it but does not bring the earlier choice back.
        Choice(C_COLORDEPTH) = 0;
        choiceSpins[C_COLORDEPTH].generic.flags |= MIF_GRAYED;
    }
    if (extensions == 0 && Choice(C_TEXDEPTH) == 0)
        Choice(C_TEXDEPTH) = 1;
    // Starts from grayed and still, so putting a changed choice back to its saved value also stops
    // the blinking.
    applyButton.generic.flags |= MIF_GRAYED;
    applyButton.generic.flags &= ~MIF_BLINK;
    // Starts after C_PRESET, because the preset is derived from the other choices and is no
    // setting of its own. One difference is enough.
    for (int c = C_ASPECT; c < CHOICES; c++) {
        if (savedChoices[c] != Choice(c)) {
            applyButton.generic.flags &= ~MIF_GRAYED;
            applyButton.generic.flags |= MIF_BLINK;
            break;
        }
    }
    // The last preset is also the answer when no row matches. Rows are tried in order and the
    // first match wins: aspect 0, fullscreen 1, texture detail 1, colour depth 1 with geometry,
    // filter and low end 0 gives preset 2, and the same with low end 1 gives preset 3. Texture
    // depth and compression are not compared.
    int preset = PRESETS - 1;
    for (int p = 0; p < PRESETS; p++) {
        const videoPreset_t &v = videoPresets[p];
        if (v.aspect == Choice(C_ASPECT) && v.fullscreen == Choice(C_FULLSCREEN) && v.textureDetail == Choice(C_TEXDETAIL) &&
            v.colorDepth == Choice(C_COLORDEPTH) && v.geometry == Choice(C_GEOMETRY) && v.filter == Choice(C_FILTER) &&
            v.lowEnd == Choice(C_LOWEND)) {
            preset = p;
            break;
        }
    }
    Choice(C_PRESET) = preset;
}

void VideoMenu_Draw(menu_t *menu) {
    // Has to come before Menu_DrawDefault, so that the controls are drawn with the flags and
    // values that belong to the current choices.
    UpdateDependencies();
    UI_MenuFrame(menu);
    for (int i = 0; i < 5; i++)
        Tiny(74, numberY[i], numberStrings[i]);
    Settings_DrawSideBarCaps();
    const float *purple = menuColors[CT_LTPURPLE1];
    ui.SetDrawColor(purple);
    UI_DrawHandlePic(158, 163, 16, 16, uis.cornerShader);
    UI_DrawHandlePic(158, 412, 16, -16, uis.cornerShader);
    UI_FillRect(158, 179, 8, 233, purple);
    UI_FillRect(174, 163, 320, 8, purple);
    UI_FillRect(501, 188, 110, 54, purple);
    UI_FillRect(501, 348, 110, 55, purple);
    UI_FillRect(174, 420, 320, 8, purple);
    ui.SetDrawColor(purple);
    UI_DrawNamedPic(494, 163, 128, 128, "menu/common/swoosh_top.tga");
    UI_DrawNamedPic(494, 406, 128, 128, "menu/common/swoosh_bottom.tga");
    ui.SetDrawColor(nullptr);
    Menu_DrawDefault(menu);
}

// Copies a preset into the spins without touching a cvar, so the player still has to apply it.
// Aspect and fullscreen keep the player's choice. The next draw corrects the colour depth if the
// game is windowed and works out the preset again.
void PresetEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int p = Choice(C_PRESET);
    if (p < 0 || p >= PRESETS)
        return;
    const videoPreset_t &v = videoPresets[p];
    Choice(C_TEXDETAIL) = v.textureDetail;
    Choice(C_COLORDEPTH) = v.colorDepth;
    Choice(C_TEXDEPTH) = v.textureDepth;
    Choice(C_GEOMETRY) = v.geometry;
    Choice(C_FILTER) = v.filter;
    Choice(C_LOWEND) = v.lowEnd;
    Choice(C_COMPRESSION) = v.compression;
}

// Takes effect at once, unlike most choices here: the cvar is set before the screen scale is
// updated. The first entry, 4:3, stores 1. The matching r_mode waits for apply.
void AspectEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    ui.SetCvarNumber("cg_forceAspect", Choice(C_ASPECT) == 0 ? 1 : 0);
    UI_UpdateScreenScale();
}

// Both cvars are written as soon as the choice changes, but the vid_restart comes with apply,
// whose button blinks because the choice now differs from the snapshot.
void FullscreenEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    ui.SetCvarNumber("r_fullscreen", float(Choice(C_FULLSCREEN)));
    ui.SetCvarNumber("vid_fullscreen", float(Choice(C_FULLSCREEN)));
}

void ApplyEvent(menuItem_t *, int event) {
    if (event == MEV_ACTIVATED)
        VideoMenu_Apply();
}

void TabEvent(menuItem_t *item, int event) {
    if (event == MEV_ACTIVATED)
        VideoMenu_TabAction(item);
}

// The tab callback of the video page. Pending changes are applied before the page is popped, so
// leaving by a tab keeps them, just as leaving by Escape does.
void TabApplyEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (ApplyBlinks())
        VideoMenu_Apply();
    VideoMenu_TabAction(item);
}

// Escape with pending changes is handled here in full: apply, pop, and the null sound as the
// result. Other keys, and Escape without changes, take the default path.
int VideoMenu_KeyEvent(int key) {
    if (ApplyBlinks() && key == K_ESCAPE) {
        VideoMenu_Apply();
        UI_PopMenu();
        return uis.nullSound;
    }
    return Menu_HandleKeyDefault(&videoMenu, key);
}

// Display page.
menuSlider_t brightnessSlider, screenSizeSlider;
menuButton_t gammaApplyButton;
menuSpin_t loResSpin, anisotropicSpin;
// Position 1 shows text 219, which detailList shows at position 0, so this list is not a shortened
// copy of that one.
const int loResList[] = { 221, 219, 0 };

void DisplayEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_BRIGHTNESS:
        // The button is in the menu only if the device lacks gamma support; otherwise these flags
        // change a blank control that is not shown.
        gammaApplyButton.generic.flags &= ~MIF_GRAYED;
        gammaApplyButton.generic.flags |= MIF_BLINK;
        // The slider runs from 5 to 30 and holds ten times the gamma, so position 12 stores 1.2.
        // DisplayMenu_Open multiplies by 10 when it reads the cvar back.
        ui.SetCvarNumber("r_gamma", brightnessSlider.curvalue / 10);
        break;
    case ID_GAMMA_APPLY: ui.RunCommandText(2, "vid_restart\n"); break;
    case ID_SCREENSIZE: ui.SetCvarNumber("cg_viewsize", screenSizeSlider.curvalue); break;
    case ID_LORES: ui.SetCvarNumber("cl_VideoUsingLoRes", float(loResSpin.curvalue)); break;
    case ID_ANISOTROPIC: ui.SetCvarNumber("r_ext_texture_filter_anisotropic", float(anisotropicSpin.curvalue)); break;
    default: break;
    }
}

// Ties the slider to DisplayEvent, so a new slider needs its own case there or moving it does
// nothing.
void SetUpSlider(menuSlider_t &s, int id, int x, int y, int labelX, int label, float low, float high) {
    Settings_SetUpSlider(s, id, x, y, labelX, y, label, low, high, DisplayEvent);
}

void DisplayMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    static const char *const numbers[5] = { "925", "88PK", "8125", "358677", "3-679" };
    for (int i = 0; i < 5; i++)
        Tiny(74, numberY[i], numbers[i]);
    Settings_DrawSideBarCaps();
    const float *gold = menuColors[CT_LTGOLD1];
    // With gamma support the page shows a test picture and three lines of text. Without it two
    // other lines stand here, and DisplayMenu_Open puts the gamma apply button beside them.
    if (uis.glconfig.deviceSupportsGamma) {
        UI_FillRect(178, 191, 68, 68, menuColors[CT_DKGREY]);
        ui.SetDrawColor(menuColors[CT_WHITE]);
        UI_DrawNamedPic(180, 193, 64, 64, "menu/special/gamma_test.tga");
        ui.SetDrawColor(nullptr);
        UI_DrawText(256, 196, UI_NormalText(824), TS_SMALLFONT, gold);
        UI_DrawText(256, 216, UI_NormalText(825), TS_SMALLFONT, gold);
        UI_DrawText(256, 236, UI_NormalText(826), TS_SMALLFONT, gold);
    } else {
        UI_DrawText(178, 196, UI_NormalText(859), TS_SMALLFONT, gold);
        UI_DrawText(178, 216, UI_NormalText(860), TS_SMALLFONT, gold);
    }
    const float *purple = menuColors[CT_LTPURPLE1];
    ui.SetDrawColor(purple);
    UI_DrawHandlePic(158, 163, 16, 16, uis.cornerShader);
    UI_DrawHandlePic(158, 412, 16, -16, uis.cornerShader);
    UI_FillRect(158, 179, 8, 233, purple);
    UI_FillRect(174, 163, 408, 8, purple);
    UI_FillRect(581, 179, 30, 121, purple);
    UI_FillRect(581, 303, 30, 109, purple);
    UI_FillRect(174, 420, 408, 8, purple);
    ui.SetDrawColor(purple);
    UI_DrawNamedPic(579, 163, 32, 16, "menu/common/corner_ur_8_30.tga");
    UI_DrawNamedPic(579, 412, 32, -16, "menu/common/corner_ur_8_30.tga");
    ui.SetDrawColor(nullptr);
    Menu_DrawDefault(menu);
}

// Driver information page.
menuBitmap_t scrollUp, scrollDown;
menuText_t extensionLines[EXTENSION_LINES];
char extensionsCopy[EXTENSIONS_SIZE];
const char *extensionWords[MAX_EXTENSION_WORDS];
int extensionCount, scrollPosition;
bool moreAbove, moreBelow;

// Cuts the string into words by writing a zero over each blank, which is why it works on a copy.
// Text beyond 2047 characters and words beyond 128 are dropped. An empty string gives no words,
// and a blank at the end gives an empty last word that is counted.
void SplitExtensions(const char *text) {
    Q_strncpyz(extensionsCopy, text, sizeof extensionsCopy);
    extensionCount = 0;
    char *p = extensionsCopy;
    if (*p) {
        while (extensionCount < MAX_EXTENSION_WORDS) {
            extensionWords[extensionCount++] = p;
            char *blank = strchr(p, ' ');
            if (!blank)
                break;
            *blank = 0;
            p = blank + 1;
        }
    }
    // The lines point into extensionsCopy, so they hold until the next split. Lines past the last
    // word get null.
    for (int i = 0; i < EXTENSION_LINES; i++)
        extensionLines[i].suffix = i < extensionCount ? extensionWords[i] : nullptr;
    moreBelow = extensionCount > EXTENSION_LINES;
    scrollPosition = 0;
    moreAbove = false;
}

void DriverInfo_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    for (int i = 0; i < 5; i++)
        Tiny(74, numberY[i], numberStrings[i]);
    Settings_DrawSideBarCaps();
    const float *purple = menuColors[CT_DKPURPLE1];
    ui.SetDrawColor(purple);
    const char *small = "menu/common/corner_ll_8_16.tga", *big = "menu/common/corner_ll_16_16.tga";
    // One picture serves all four corners, turned by the signs of width and height.
    UI_DrawNamedPic(178, 136 + 32, 32, -32, small);
    UI_DrawNamedPic(178, 221, 32, 32, small);
    UI_DrawNamedPic(556 + 32, 136 + 32, -32, -32, small);
    UI_DrawNamedPic(556 + 32, 221, -32, 32, small);
    UI_FillRect(194, 157, 378, 8, purple);
    UI_FillRect(178, 165, 16, 60, purple);
    UI_FillRect(572, 165, 16, 60, purple);
    UI_FillRect(194, 224, 378, 8, purple);
    ui.SetDrawColor(purple);
    UI_DrawNamedPic(178, 226 + 32, 32, -32, big);
    UI_DrawNamedPic(178, 414, 32, 32, big);
    UI_DrawNamedPic(556 + 32, 226 + 32, -32, -32, big);
    UI_DrawNamedPic(556 + 32, 414, -32, 32, big);
    UI_FillRect(194, 237, 378, 16, purple);
    UI_FillRect(178, 252, 16, 168, purple);
    UI_FillRect(572, 261, 16, 15, purple);
    UI_FillRect(572, 279, 16, 114, purple);
    UI_FillRect(572, 396, 16, 15, purple);
    UI_FillRect(194, 419, 378, 16, purple);
    ui.SetDrawColor(nullptr);
    static const vec4_t labelColor = { 0, 1, 0, 1 }, valueColor = { 1, 1, 1, 1 };
    const glConfig &g = uis.glconfig;
    UI_DrawText(204, 168, UI_NormalText(228), TS_TINYFONT, labelColor);
    UI_DrawText(259, 168, g.vendorString, TS_TINYFONT, valueColor);
    UI_DrawText(204, 182, UI_NormalText(229), TS_TINYFONT, labelColor);
    UI_DrawText(259, 182, g.versionString, TS_TINYFONT, valueColor);
    UI_DrawText(204, 196, UI_NormalText(230), TS_TINYFONT, labelColor);
    UI_DrawText(259, 196, g.rendererString, TS_TINYFONT, valueColor);
    // The fixed text takes 35 characters and three 32-bit numbers at most 11 each, so 96 bytes are
    // enough.
    char bits[96];
    snprintf(bits, sizeof bits, "color(%d-bits) Z(%d-bit) stencil(%d-bits)", g.colorBits, g.depthBits, g.stencilBits);
    UI_DrawText(204, 210, UI_NormalText(231), TS_TINYFONT, labelColor);
    UI_DrawText(259, 210, bits, TS_TINYFONT, valueColor);
    ui.SetDrawColor(menuColors[CT_LTGOLD1]);
    if (moreAbove)
        UI_DrawNamedPic(382, 237 + 14, 32, -14, "menu/common/arrow_dn_16.tga");
    if (moreBelow)
        UI_DrawNamedPic(382, 422, 32, 14, "menu/common/arrow_dn_16.tga");
    ui.SetDrawColor(nullptr);
    Menu_DrawDefault(menu);
}

// Moves the list by rows of two words. With 30 words and position 0, a step down shows words 2 to
// 25; two more reach position 3 with words 6 to 29, and a further step changes nothing.
void Scroll(int d) {
    // The index of the first word that would be shown. The words fill two columns, so one step
    // moves by two.
    const int c = 2 * (scrollPosition + d);
    if (c < 0) {
        scrollPosition = 0;
        return;
    }
    if (c > extensionCount) {
        scrollPosition = extensionCount / 2;
        return;
    }
    if (c == extensionCount) {
        scrollPosition = extensionCount / 2 - 1;
        return;
    }
    // Moves only if the bottom row would still hold at least one word. With 25 words a step down
    // gives c = 2, and the last line stays empty.
    if (extensionCount > c + 22) {
        scrollPosition += d;
        for (int i = 0; i < EXTENSION_LINES; i++)
            extensionLines[i].suffix = c + i < extensionCount ? extensionWords[c + i] : nullptr;
        if (d > 0)
            moreAbove = true;
        if (scrollPosition <= 0)
            moreAbove = false;
        moreBelow = extensionCount > c + 24;
    } else {
        moreBelow = false;
    }
}

void SetUpArrow(menuBitmap_t &b, int id, const char *picture, int y) {
    UI_SetUpBitmap(b, id, 572, y, 16, 16, picture);
    b.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
    // The arrows share the tab callback; their ids lead VideoMenu_TabAction to Scroll instead of
    // to another page.
    b.generic.callback = TabEvent;
    b.color = CT_DKBLUE1;
    b.focusColor = CT_LTBLUE1;
}

} // namespace

// Returns a copy of what the spins show now, including changes that have not been applied.
const videoChoices_t VideoMenu_Choices() {
    videoChoices_t v{};
    for (int c = 0; c < CHOICES; c++)
        v.values[c] = Choice(c);
    return v;
}
bool VideoMenu_ApplyBlinks() { return ApplyBlinks(); }
int DriverInfo_ScrollPosition() { return scrollPosition; }
// Null stands both for a line number out of range and for a line with no word on it.
const char *DriverInfo_Line(int line) {
    return line >= 0 && line < EXTENSION_LINES ? extensionLines[line].suffix : nullptr;
}
bool DriverInfo_MoreAbove() { return moreAbove; }
bool DriverInfo_MoreBelow() { return moreBelow; }

void VideoMenus_Cache() {
    for (pagePictures_t *pictures : { &videoPictures, &displayPictures, &driverPictures })
        CachePictures(*pictures);
}

void VideoMenu_AddTabs(menu_t *menu, int current) {
    static const struct { int id, label, y; } tabs[3] = { { ID_VIDEO_TAB, 93, 250 }, { ID_DISPLAY_TAB, 94, 283 }, { ID_DRIVER_TAB, 95, 316 } };
    const int page = current == ID_DISPLAY_TAB ? 1 : current == ID_DRIVER_TAB ? 2 : 0;
    for (int i = 0; i < 3; i++) {
        menuBitmap_t &b = videoTabs[page][i];
        // Clears what an earlier opening left in the button before it is filled again.
        b = menuBitmap_t{};
        b.generic.type = MIT_BITMAP;
        b.generic.name = "menu/common/square.tga";
        b.generic.id = tabs[i].id;
        b.generic.x = 30;
        b.generic.y = tabs[i].y;
        b.generic.flags = tabs[i].id == current ? MIF_GRAYED : MIF_HIGHLIGHT_IF_FOCUS;
        // Only the video page has changes waiting for apply, so only its tabs go through
        // TabApplyEvent.
        b.generic.callback = current == ID_VIDEO_TAB ? TabApplyEvent : TabEvent;
        b.width = 120;
        b.height = 18;
        b.color = CT_DKPURPLE1;
        b.focusColor = CT_LTPURPLE1;
        b.textId = tabs[i].label;
        b.textX = 5;
        b.textY = 2;
        b.textColor = tabs[i].id == current ? CT_WHITE : CT_BLACK;
        b.textFocusColor = CT_WHITE;
        Menu_AddItem(menu, &b);
    }
}

void VideoMenu_TabAction(menuItem_t *item) {
    switch (item->id) {
    case ID_VIDEO_TAB:
        // A tab for the page it sits on does nothing. Otherwise the old page is popped before the
        // new one opens, so the pages replace each other and do not pile up.
        if (item->parent != &videoMenu) {
            UI_PopMenu();
            VideoMenu_Open();
        }
        break;
    case ID_DISPLAY_TAB:
        if (item->parent != &displayMenu) {
            UI_PopMenu();
            DisplayMenu_Open();
        }
        break;
    case ID_DRIVER_TAB:
        if (item->parent != &driverMenu) {
            UI_PopMenu();
            DriverInfo_Open();
        }
        break;
    case ID_SCROLL_DOWN: Scroll(1); break;
    case ID_SCROLL_UP: Scroll(-1); break;
    default: break;
    }
}

void VideoMenu_Apply() {
    static const int textureBits[3] = { 0, 16, 32 };
    if (Choice(C_TEXDEPTH) >= 0 && Choice(C_TEXDEPTH) <= 2)
        ui.SetCvarNumber("r_texturebits", float(textureBits[Choice(C_TEXDEPTH)]));
    // The scale is reversed: the highest detail, 3, stores 0 and the lowest, 0, stores 3. Opening
    // the page uses the same subtraction.
    ui.SetCvarNumber("r_picmip", float(3 - Choice(C_TEXDETAIL)));
    ui.SetCvarNumber("r_allowExtensions", float(extensions));
    ui.SetCvarNumber("r_lowEndVideo", float(Choice(C_LOWEND)));
    ui.SetCvarNumber("r_ext_compress_textures", float(Choice(C_COMPRESSION)));
    ui.SetCvarNumber("r_mode", Choice(C_ASPECT) != 0 ? 11 : 6);
    ui.SetCvarNumber("cg_forceAspect", Choice(C_ASPECT) == 0 ? 1 : 0);
    ui.SetCvarNumber("r_fullscreen", float(Choice(C_FULLSCREEN)));
    ui.AssignCvar("r_glDriver", "libGL.so");
    if (Choice(C_COLORDEPTH) == 0) {
        ui.SetCvarNumber("r_colorbits", 0);
        ui.SetCvarNumber("r_depthbits", 0);
        ui.SetCvarNumber("r_stencilbits", 0);
    } else if (Choice(C_COLORDEPTH) == 1) {
        ui.SetCvarNumber("r_colorbits", 16);
        ui.SetCvarNumber("r_depthbits", 16);
        ui.SetCvarNumber("r_stencilbits", 0);
    } else if (Choice(C_COLORDEPTH) == 2) {
        // This case leaves r_stencilbits as it is, while the other two set it to 0.
        ui.SetCvarNumber("r_colorbits", 32);
        ui.SetCvarNumber("r_depthbits", 24);
    }
    if (Choice(C_GEOMETRY) == 2) {
        ui.SetCvarNumber("r_lodBias", 0);
        ui.SetCvarNumber("r_subdivisions", 4);
    } else if (Choice(C_GEOMETRY) == 1) {
        ui.SetCvarNumber("r_lodBias", 1);
        ui.SetCvarNumber("r_subdivisions", 12);
    } else {
        ui.SetCvarNumber("r_lodBias", 1);
        ui.SetCvarNumber("r_subdivisions", 20);
    }
    ui.AssignCvar("r_textureMode", Choice(C_FILTER) == 1 ? "GL_LINEAR_MIPMAP_LINEAR" : "GL_LINEAR_MIPMAP_NEAREST");
    // Comes last, so that the restarted renderer finds all the cvars above already set.
    ui.RunCommandText(2, "vid_restart\n");
}

void VideoMenu_Open() {
    ui.SetInputFocus(KEYCATCH_UI);
    CachePictures(videoPictures);
    ResetPage(videoMenu, VideoMenu_Draw, VideoMenu_KeyEvent, 225);
    Settings_AddSideBar(&videoMenu, SIDEBAR_VIDEO_APPLY, &applyButton.generic);
    menuNormalText[1073] = "4:3";
    menuNormalText[1074] = "16:9";
    menuButtonText[84].label = menuButtonText[84].description = "ASPECT RATIO";
    // The entries after the third are null: those choices have no handler and wait in their spins
    // for apply.
    static const menuEventFunc_t events[CHOICES] = { PresetEvent, AspectEvent, FullscreenEvent };
    for (int c = 0; c < CHOICES; c++) {
        // Adding c to ID_PRESET works because the ids and the C_ indexes run in the same order.
        SetUpSpin(choiceSpins[c], ID_PRESET + c, 170, choices[c].y, 145, choices[c].label, 2, choices[c].list, events[c]);
        Menu_AddItem(&videoMenu, &choiceSpins[c]);
    }
    UI_SetUpBoxButton(applyButton, ID_APPLY, 501, 245, 110, 100, 92, 80, MIF_HIGHLIGHT_IF_FOCUS | MIF_GRAYED,
                      ApplyEvent);
    Menu_AddItem(&videoMenu, &applyButton);
    VideoMenu_AddTabs(&videoMenu, ID_VIDEO_TAB);

    Choice(C_ASPECT) = ui.CvarFloatValue("cg_forceAspect") == 0 ? 1 : 0;
    Choice(C_FULLSCREEN) = ui.CvarFloatValue("r_fullscreen") != 0 ? 1 : 0;
    extensions = int(ui.CvarFloatValue("r_allowExtensions"));
    Choice(C_LOWEND) = int(ui.CvarFloatValue("r_lowEndVideo"));
    Choice(C_COMPRESSION) = int(ui.CvarFloatValue("r_ext_compress_textures"));
    int detail = 3 - int(ui.CvarFloatValue("r_picmip"));
    // Keeps the value on the list of four: a r_picmip of 5 gives -2 and becomes 0, and -1 gives 4
    // and becomes 3.
    Choice(C_TEXDETAIL) = detail < 0 ? 0 : detail > 3 ? 3 : detail;
    const int texBits = int(ui.CvarFloatValue("r_texturebits"));
    Choice(C_TEXDEPTH) = texBits == 16 ? 1 : texBits == 32 ? 2 : 0;
    Choice(C_FILTER) = !Q_stricmp(UI_CvarString("r_textureMode"), "GL_LINEAR_MIPMAP_NEAREST") ? 0 : 1;
    // Undoes the mapping in VideoMenu_Apply: a bias of 0 means geometry 2, and a positive one is
    // split by r_subdivisions, where 12 gives 1 and 20 gives 0.
    if (!(ui.CvarFloatValue("r_lodBias") > 0))
        Choice(C_GEOMETRY) = 2;
    else
        Choice(C_GEOMETRY) = ui.CvarFloatValue("r_subdivisions") < 20 ? 1 : 0;
    const int colorBits = int(ui.CvarFloatValue("r_colorbits"));
    Choice(C_COLORDEPTH) = colorBits == 16 ? 1 : colorBits == 32 ? 2 : 0;
    // The same rule as in UpdateDependencies, applied before the snapshot; otherwise the first
    // draw in a window could change the value and make apply blink.
    if (Choice(C_FULLSCREEN) == 0)
        Choice(C_COLORDEPTH) = 0;
    // Values outside a control's list would be drawn from past its end.
    for (int c = 0; c < CHOICES; c++)
        if (Choice(c) < 0 || Choice(c) >= choiceSpins[c].numitems)
            Choice(c) = 0;
    SaveChoices();
    UI_PushMenu(&videoMenu);
}

void DisplayMenu_Open() {
    ui.SetInputFocus(KEYCATCH_UI);
    CachePictures(displayPictures);
    ResetPage(displayMenu, DisplayMenu_Draw, [](int key) { return Menu_HandleKeyDefault(&displayMenu, key); }, 225);
    Settings_AddSideBar(&displayMenu, SIDEBAR_VIDEO);
    VideoMenu_AddTabs(&displayMenu, ID_DISPLAY_TAB);
    SetUpSlider(brightnessSlider, ID_BRIGHTNESS, 342, 269, 180, 96, 5, 30);
    Menu_AddItem(&displayMenu, &brightnessSlider);
    if (!uis.glconfig.deviceSupportsGamma) {
        UI_SetUpBoxButton(gammaApplyButton, ID_GAMMA_APPLY, 490, 191, 82, 70, 188, 30,
                          MIF_HIGHLIGHT_IF_FOCUS | MIF_GRAYED, DisplayEvent);
        Menu_AddItem(&displayMenu, &gammaApplyButton);
    } else {
        // Blanks the button so that nothing from an earlier opening remains, since it is not added
        // to the menu here.
        gammaApplyButton = menuButton_t{};
    }
    SetUpSlider(screenSizeSlider, ID_SCREENSIZE, 342, 330, 180, 98, 30, 100);
    SetUpSpin(loResSpin, ID_LORES, 180, 366, 0, 168, 1, loResList, DisplayEvent);
    SetUpSpin(anisotropicSpin, ID_ANISOTROPIC, 180, 390, 0, 191, 1, onOffList, DisplayEvent);
    Menu_AddItem(&displayMenu, &screenSizeSlider);
    Menu_AddItem(&displayMenu, &loResSpin);
    Menu_AddItem(&displayMenu, &anisotropicSpin);
    brightnessSlider.curvalue = 10 * ui.CvarFloatValue("r_gamma");
    loResSpin.curvalue = int(ui.CvarFloatValue("cl_VideoUsingLoRes")) ? 1 : 0;
    anisotropicSpin.curvalue = int(ui.CvarFloatValue("r_ext_texture_filter_anisotropic")) ? 1 : 0;
    screenSizeSlider.curvalue = ui.CvarFloatValue("cg_viewsize");
    UI_PushMenu(&displayMenu);
}

void DriverInfo_Open() {
    ui.SetInputFocus(KEYCATCH_UI);
    CachePictures(driverPictures);
    ResetPage(driverMenu, DriverInfo_Draw, [](int key) { return Menu_HandleKeyDefault(&driverMenu, key); }, 227);
    Settings_AddSideBar(&driverMenu, SIDEBAR_VIDEO);
    VideoMenu_AddTabs(&driverMenu, ID_DRIVER_TAB);
    SetUpArrow(scrollUp, ID_SCROLL_UP, "menu/common/arrow_up_16.tga", 262);
    SetUpArrow(scrollDown, ID_SCROLL_DOWN, "menu/common/arrow_dn_16.tga", 397);
    Menu_AddItem(&driverMenu, &scrollUp);
    Menu_AddItem(&driverMenu, &scrollDown);
    for (int i = 0; i < EXTENSION_LINES; i++) {
        menuText_t &t = extensionLines[i];
        t = menuText_t{};
        t.generic.type = MIT_TEXT;
        t.generic.flags = MIF_INACTIVE | 0x1;
        t.generic.x = i % 2 == 0 ? 204 : 404;
        t.generic.y = 260 + 13 * (i / 2);
        t.style = TS_TINYFONT;
        t.color = CT_LTPURPLE1;
        Menu_AddItem(&driverMenu, &t);
    }
    // Must follow the loop above, which clears the lines and would wipe the words. It also puts
    // the list back to the top at each opening.
    SplitExtensions(uis.glconfig.extensionsString);
    UI_PushMenu(&driverMenu);
}
