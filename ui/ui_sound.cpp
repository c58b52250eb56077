// The sound page: three volumes written together, the mixing rate (which restarts the sound
// system) and 3D sound, tried at once and shown as the sound system took it.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

#include <initializer_list>

// Moves sound settings between cvars and the controls of one page. SoundMenu_Open has
// SoundMenu_Init rebuild the page and read the cvars into the controls, then pushes the menu;
// after that the data goes the other way, from a changed control through its event function to a
// cvar or a console command. SoundMenu_Draw paints the page and shows a failure line for as long
// as the time set by ThreeDEvent has not passed.
void SoundMenu_Cache() {
    for (const char *picture : { "menu/common/con_ssetup.tga", "menu/special/grid.tga", "menu/special/sinwave_1.tga",
                                 "menu/special/sinwave_2.tga", "menu/common/monbar_2.tga" })
        ui.LoadShaderNoMip(picture);
}

namespace {

enum {
    // The ids count up from 600 to 604. The event functions here do not look at them, as they read
    // the static controls directly.
    ID_EFFECTS = 600, ID_VOICE, ID_MUSIC, ID_QUALITY, ID_THREED,
    FAILURE_SHOWN_MS = 10000,
};

// The position in the list is the spin's curvalue: entry 0 stands for 11 and entry 1 for 22 in
// QualityEvent. The 0 ends the list.
const int qualityList[] = { 219, 221, 0 };
// Entry 1 is the on choice, as ThreeDEvent and SoundMenu_Init take it, so the order must not be
// swapped.
const int onOffList[] = { 200, 201, 0 };

menu_t soundMenu;
menuSlider_t effectsSlider, voiceSlider, musicSlider;
menuSpin_t qualitySpin, threeDSpin;
// A time on the uis.realtime clock. Reopening the page does not clear it, so a message still due
// is shown again.
int threeDFailureUntil;

void VolumeEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    // The sliders run from 0 to 100 and the cvars from 0 to 1, so 75 is stored as 0.75.
    ui.SetCvarNumber("s_volume", effectsSlider.curvalue / 100);
    ui.SetCvarNumber("s_volumeVoice", voiceSlider.curvalue / 100);
    ui.SetCvarNumber("s_musicvolume", musicSlider.curvalue / 100);
}

void QualityEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    ui.SetCvarNumber("s_khz", qualitySpin.curvalue == 1 ? 22 : 11);
    // Follows the cvar write, so the restart finds the new rate.
    ui.RunCommandText(2, "snd_restart 1\n");
}

void ThreeDEvent(menuItem_t *, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const bool wanted = threeDSpin.curvalue == 1;
    ui.RunCommandText(0, wanted ? "s_enable_a3d\n" : "s_disable_a3d\n");
    // Read straight after the command, whose effect must be in place by now. If 3D sound was
    // wanted and this reads 0, the message is timed for 10 seconds and the spin goes back to 0.
    const int using3D = int(ui.CvarFloatValue("s_usingA3D"));
    if (wanted && using3D != 1)
        threeDFailureUntil = uis.realtime + FAILURE_SHOWN_MS;
    threeDSpin.curvalue = using3D == 1 ? 1 : 0;
}

void SetUpSlider(menuSlider_t &s, int id, int y, int label) {
    Settings_SetUpSlider(s, id, 377, y, 212, y, label, 0, 100, VolumeEvent);
}

void SetUpSpin(menuSpin_t &s, int id, int x, int label, const int *list, menuEventFunc_t callback) {
    Settings_SetUpSpin(s, id, x, 322, 0, label, 2, list, callback);
}

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

// The grid and the wave fill the same rectangle, so the grid has to be drawn first to lie beneath.
void Scope(float gridX, float gridW, int waveColor, const char *wave, float barX) {
    const float *brown = menuColors[CT_DKBROWN1];
    UI_FillRect(barX, 342, 8, 93, brown);
    ui.SetDrawColor(menuColors[CT_LTPURPLE1]);
    UI_DrawNamedPic(gridX, 359, gridW, 64, "menu/special/grid.tga");
    ui.SetDrawColor(menuColors[waveColor]);
    UI_DrawNamedPic(gridX, 359, gridW, 64, wave);
    ui.SetDrawColor(nullptr);
}

void SoundMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    const float *brown = menuColors[CT_LTBROWN1];
    UI_FillRect(30, 203, 47, 186, brown);
    UI_FillRect(88, 164, 36, 36, brown);
    UI_FillRect(88, 203, 36, 36, brown);
    UI_FillRect(88, 242, 36, 36, brown);
    UI_FillRect(88, 281, 36, 14, brown);
    Tiny(120, 188, "336");
    Tiny(120, 206, "724");
    Tiny(120, 266, "836");
    if (uis.realtime < threeDFailureUntil)
        UI_DrawText(490, 303, UI_NormalText(946), TS_CENTER | TS_SMALLFONT, menuColors[CT_WHITE]);
    UI_FillRect(112, 297, 500, 4, brown);
    ui.SetDrawColor(brown);
    UI_DrawNamedPic(88, 294, 64, 8, "menu/common/con_ssetup.tga");
    ui.SetDrawColor(nullptr);
    const float *dark = menuColors[CT_DKBROWN1];
    Scope(98, 248, CT_LTBLUE1, "menu/special/sinwave_1.tga", 356);
    // The border strips overlap the edges of the picture, which spans 98 to 346, and so come after
    // Scope.
    UI_FillRect(96, 359, 4, 64, dark);
    UI_FillRect(342, 359, 4, 64, dark);
    UI_FillRect(96, 355, 250, 4, dark);
    UI_FillRect(96, 423, 250, 4, dark);
    Scope(392, 220, CT_LTRED1, "menu/special/sinwave_2.tga", 367);
    UI_FillRect(392, 359, 4, 64, dark);
    UI_FillRect(608, 359, 4, 64, dark);
    UI_FillRect(392, 355, 220, 4, dark);
    UI_FillRect(392, 423, 220, 4, dark);
    Settings_DrawSideBarCaps();
    Tiny(74, 66, "29876");
    Tiny(74, 84, "568");
    Tiny(74, 188, "45-009");
    Tiny(74, 206, "18856");
    Tiny(74, 395, "18857");
    Menu_DrawDefault(menu);
}

void SoundMenu_Init() {
    SoundMenu_Cache();
    UI_SetUpPage(soundMenu, 9, 283, SoundMenu_Draw, [](int key) { return Menu_HandleKeyDefault(&soundMenu, key); });
    soundMenu.wrapAround = 0;
    Settings_AddSideBar(&soundMenu, SIDEBAR_SOUND);
    SetUpSlider(effectsSlider, ID_EFFECTS, 175, 141);
    SetUpSlider(voiceSlider, ID_VOICE, 212, 142);
    SetUpSlider(musicSlider, ID_MUSIC, 250, 143);
    SetUpSpin(qualitySpin, ID_QUALITY, 120, 144, qualityList, QualityEvent);
    SetUpSpin(threeDSpin, ID_THREED, 416, 145, onOffList, ThreeDEvent);
    for (void *item : std::initializer_list<void *>{ &effectsSlider, &voiceSlider, &musicSlider, &qualitySpin, &threeDSpin })
        Menu_AddItem(&soundMenu, item);
    // The reverse of VolumeEvent: a cvar of 0.75 puts the slider at 75.
    effectsSlider.curvalue = 100 * ui.CvarFloatValue("s_volume");
    voiceSlider.curvalue = 100 * ui.CvarFloatValue("s_volumevoice");
    musicSlider.curvalue = 100 * ui.CvarFloatValue("s_musicvolume");
    // A rate other than 11 shows as the second entry; the cvar itself stays as it is until the
    // player changes the spin.
    qualitySpin.curvalue = ui.CvarFloatValue("s_khz") == 11 ? 0 : 1;
    threeDSpin.curvalue = int(ui.CvarFloatValue("s_usingA3D")) == 1 ? 1 : 0;
}

} // namespace

void SoundMenu_Open() {
    SoundMenu_Init();
    UI_PushMenu(&soundMenu);
}
