// The game options page: crosshair, five on/off display options, subtitles and the text and voice
// languages, each written to its cvar at once. A panel of lights and wave pictures follows the
// on/off options.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The TEXT_ values are text ids, not item ids. DECORATIONS covers records 0 to 42, of which the
// page fills 0 to 3, 6 to 8 and 10 to 41; the rest stay empty.
enum {
    ID_SUBTITLES = 125, ID_TEXTLANGUAGE = 126, ID_CROSSHAIR = 127, ID_FLARES = 129, ID_FLARES_STATE = 130,
    ID_MARKS = 132, ID_MARKS_STATE = 133, ID_DLIGHT = 134, ID_DLIGHT_STATE = 135,
    ID_NAMES = 136, ID_NAMES_STATE = 137, ID_FINISH = 138, ID_FINISH_STATE = 139, ID_VOICELANGUAGE = 140,
    TEXT_ON = 148, TEXT_OFF = 149, CROSSHAIRS = 12, DECORATIONS = 43, TOGGLES = 5,
};

// One row describes a button and the state picture beside it. The hit rectangle is kept apart from
// the picture's because the two differ: the cg_marks picture starts at y 358 and is 128 by 64,
// while its hit area starts at y 384 and is 95 by 37.
struct toggle_t {
    int buttonId, stateId;
    const char *cvar;
    const char *picture, *statePicture;
    int x, y, w, h, hitX, hitY, hitW, hitH;
    int offColor, onColor;
    int label, label2;
    int textX, textY, stateX, stateY, stateTextX, stateTextY;
    int wave;   // decoration record shown while on, 0 for none
};
// In the order the page adds them.
const toggle_t toggles[TOGGLES] = {
    { ID_MARKS, ID_MARKS_STATE, "cg_marks", "menu/meloxcontrols/round4.tga", "menu/meloxcontrols/round3.tga",
      196, 358, 128, 64, 196, 384, 95, 37, CT_DKBLUE1, CT_LTBLUE1, 150, 151, 1, 25, 196, 328, 12, 18, 6 },
    { ID_DLIGHT, ID_DLIGHT_STATE, "r_dynamiclight", "menu/meloxcontrols/round5.tga", "menu/meloxcontrols/round18.tga",
      269, 298, 128, 128, 279, 298, 61, 54, CT_DKBLUE1, CT_LTBLUE1, 152, 153, 14, 2, 226, 298, 19, 10, 7 },
    { ID_FLARES, ID_FLARES_STATE, "r_flares", "menu/meloxcontrols/round12.tga", "menu/meloxcontrols/round9.tga",
      95, 171, 128, 64, 119, 171, 76, 42, CT_DKORANGE, CT_LTORANGE, 154, 155, 36, 2, 145, 217, 19, 15, 0 },
    { ID_NAMES, ID_NAMES_STATE, "cg_drawCrosshairNames", "menu/meloxcontrols/round6.tga", "menu/meloxcontrols/round7.tga",
      268, 222, 128, 128, 278, 255, 62, 41, CT_DKPURPLE3, CT_LTPURPLE3, 156, 157, 14, 37, 226, 242, 19, 29, 8 },
    { ID_FINISH, ID_FINISH_STATE, "r_finish", "menu/meloxcontrols/round13.tga", "menu/meloxcontrols/round8.tga",
      197, 171, 128, 64, 197, 171, 79, 38, CT_DKBLUE1, CT_LTBLUE1, 158, 159, 4, 2, 196, 216, 12, 15, 0 },
};

// Pictures that GameOptions_Draw names through Pic. GameOptions_Cache loads them ahead from the
// same folder, so a picture added to the drawing belongs here too.
const char *const framePictures[] = {
    "slant1.tga", "slant2.tga", "bigswooptop.tga", "bigswoopbottom.tga", "singraph.tga", "graphbox.tga", "lswoop.tga",
    "lswoop2.tga", "tallswoop.tga", "tallswoop2.tga", "round1.tga", "round2.tga", "round10.tga", "round11.tga",
};

// The spins' curvalue indexes these lists directly, and the closing 0 ends the search in
// LanguageIndex, so it has to stay last.
const int textLanguages[] = { 375, 376, 776, 0 };
const int voiceLanguages[] = { 375, 376, 0 };
// Here the position itself is the setting: g_subtitles holds 0, 1 or 2, so reordering the entries
// would change what a stored value means.
const int subtitleModes[] = { 200, 201, 377, 0 };

// The menu and its items are handed on by address, so they live at file scope and are filled again
// by each GameOptions_Open.
menu_t gameOptionsMenu;
menuBitmap_t toggleButtons[TOGGLES], toggleStates[TOGGLES], crosshairButton;
menuSpin_t textLanguageSpin, voiceLanguageSpin, subtitlesSpin;
menuGraphic_t decorations[DECORATIONS];
int crosshairShaders[CROSSHAIRS];
// Index 0 to 11 into crosshairShaders; 0 stands for no crosshair, and the page then draws a text
// in its place.
int crosshair;
// Set by SetState and read by Animate on each draw, so the blinking follows the shown state
// without asking for the cvar.
bool flaresLit, finishLit;
// The real time after which Animate fills the number grid anew.
int numbersTime;

// The mask keeps 15 bits, so the result runs from 0 to 1 with both ends possible, whatever larger
// range rand has.
float Random() { return float(rand() & 0x7fff) / 32767.0f; }

// Index 0 gives the name ending in a, index 11 the one ending in l.
void CrosshairName(int index, char out[32]) {
    snprintf(out, 32, "gfx/2d/crosshair%c", 'a' + index);
}

// Rebuilds every record from nothing, which also zeroes the blink timers and makes all three waves
// visible. SetState has to run afterwards to hide the waves of options that are off.
void BuildDecorations() {
    for (menuGraphic_t &g : decorations)
        g = menuGraphic_t{};
    struct { const char *picture; int x, y, color; } rounds[4] = {
        { "menu/meloxcontrols/round14.tga", 157, 260, CT_DKGOLD1 }, { "menu/meloxcontrols/round15.tga", 196, 259, CT_LTBLUE1 },
        { "menu/meloxcontrols/round16.tga", 196, 298, CT_LTBLUE1 }, { "menu/meloxcontrols/round17.tga", 157, 297, CT_LTBLUE2 },
    };
    for (int i = 0; i < 4; i++)
        decorations[i] = menuGraphic_t{ MG_PICTURE, 0, rounds[i].x, rounds[i].y, 64, 64, rounds[i].picture, 0, 0, 0, 0, 0, 0, 0, rounds[i].color, 0, 0, 0 };
    const char *waves[3] = { "menu/meloxcontrols/sin1.tga", "menu/meloxcontrols/sin2.tga", "menu/meloxcontrols/sin3.tga" };
    const int waveColors[3] = { CT_RED, CT_BLUE, CT_YELLOW };
    // The waves take records 6, 7 and 8, the numbers the toggles table refers to. They share one
    // rectangle and overlay each other in different colours.
    for (int i = 0; i < 3; i++)
        decorations[6 + i] = menuGraphic_t{ MG_PICTURE, 0, 548, 214, 64, 166, waves[i], 0, 0, 0, 0, 0, 0, 0, waveColors[i], 0, 0, 0 };
    static const int gridX[8] = { 460, 474, 516, 530, 544, 558, 572, 596 };
    static const int gridY[4] = { 68, 80, 92, 104 };
    // Fills four rows of eight from record 10 on. For i = 13 the column is 5 and the row 1, so
    // record 23 lands at 558, 80.
    for (int i = 0; i < 32; i++) {
        menuGraphic_t &g = decorations[10 + i];
        g.kind = MG_NUMBER;
        g.x = gridX[i % 8];
        g.y = gridY[i / 8];
        g.width = 16;
        g.height = 10;
        g.b = 2;
        g.c = 10;
        g.style = TS_TINYFONT;
        g.color = CT_DKGOLD1;
    }
}

// The test for 0 matters because record 0 is a real picture, one of the four rounds, which an
// option without a wave would otherwise hide.
void ShowWave(int record, bool on) {
    if (record)
        decorations[record].kind = on ? MG_PICTURE : 0;
}

// Changes only what the page shows; writing the cvar is left to the caller, so GameOptions_Open
// can use it to display a setting without altering it.
void SetState(int index, bool on) {
    const toggle_t &t = toggles[index];
    menuBitmap_t &s = toggleStates[index];
    s.textId = on ? TEXT_ON : TEXT_OFF;
    s.color = s.focusColor = on ? t.onColor : t.offColor;
    ShowWave(t.wave, on);
    if (t.buttonId == ID_FLARES) {
        flaresLit = on;
        // Animate leaves these records alone once the option is off, so they are put back to the
        // dim colour here; otherwise one could stay frozen in its lit colour.
        if (!on)
            decorations[0].color = decorations[3].color = CT_DKORANGE;
    } else if (t.buttonId == ID_FINISH) {
        finishLit = on;
        if (!on)
            decorations[1].color = decorations[2].color = CT_DKBLUE1;
    }
}

// Gives -1 for an id that is no toggle button, which the event handler uses to ignore it.
int ToggleIndex(int id) {
    for (int i = 0; i < TOGGLES; i++)
        if (toggles[i].buttonId == id)
            return i;
    return -1;
}

// The spin index of the list entry whose text equals the cvar, ignoring case; the first otherwise.
int LanguageIndex(const char *cvar, const int *list) {
    char value[32];
    ui.CvarStringToBuffer(cvar, value, sizeof value);
    if (!value[0])
        return 0;
    for (int i = 0; list[i]; i++) {
        const char *text = UI_NormalText(list[i]);
        // An entry without text is skipped rather than compared.
        if (text && !Q_stricmp(text, value))
            return i;
    }
    return 0;
}

// The crosshair cvar as a picture index: negative settings show no crosshair rather than reading
// before the table.
int CrosshairIndex(float value) {
    // The fraction is cut first and the remainder taken next: 14.7 becomes 14 and then 2. The
    // remainder keeps its sign, so -3 stays -3 and is turned into 0 below.
    const int index = int(value) % CROSSHAIRS;
    return index < 0 ? 0 : index;
}

// Shared by the toggles, the crosshair button and the three spins, told apart by item id. The
// special cases return by themselves; the other four toggles fall through to the common code at
// the end.
void GameOptions_ButtonEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_SUBTITLES: ui.SetCvarNumber("g_subtitles", float(subtitlesSpin.curvalue)); return;
    case ID_TEXTLANGUAGE: {
        const char *text = UI_NormalText(textLanguages[textLanguageSpin.curvalue]);
        // The entry's text is stored, not its index, which is why LanguageIndex compares texts
        // when the page opens. The cvar is written before the button and menu texts are loaded
        // again.
        ui.AssignCvar("g_language", text ? text : "");
        UI_LoadButtonText();
        UI_LoadMenuText();
        return;
    }
    case ID_VOICELANGUAGE: {
        const char *text = UI_NormalText(voiceLanguages[voiceLanguageSpin.curvalue]);
        ui.AssignCvar("s_language", text ? text : "");
        // The restart follows the cvar write, so the new language is already in place when the
        // sound system comes up again.
        ui.RunCommandText(2, "snd_restart\n");
        return;
    }
    case ID_CROSSHAIR:
        // Steps through 0 to 11 and wraps, so a press at 11 returns to no crosshair.
        crosshair = crosshair >= CROSSHAIRS - 1 ? 0 : crosshair + 1;
        ui.SetCvarNumber("cg_drawCrosshair", float(crosshair));
        return;
    // With r_flares at 0.5 a press writes 0, where the common code below would cut 0.5 to 0 and
    // write 1.
    case ID_FLARES: {
        // The exact value decides here, not the truncated one.
        const bool on = ui.CvarFloatValue("r_flares") == 0;
        SetState(ToggleIndex(ID_FLARES), on);
        ui.SetCvarNumber("r_flares", on ? 1 : 0);
        return;
    }
    default: break;
    }
    const int index = ToggleIndex(item->id);
    if (index < 0)
        return;
    // The new state is derived from the cvar, not from the shown label, so a value changed
    // elsewhere is respected. Any value that does not truncate to 0 counts as on: 2 becomes 0, and
    // 0 becomes 1.
    const bool on = int(ui.CvarFloatValue(toggles[index].cvar)) == 0;
    SetState(index, on);
    ui.SetCvarNumber(toggles[index].cvar, on ? 1 : 0);
}

// Any colour other than the dim one turns dim. Record 0, built in CT_DKGOLD1, therefore goes to
// CT_DKORANGE at its first switch and alternates between the two oranges after that.
void SwitchColor(menuGraphic_t &g, int dim, int lit) { g.color = g.color == dim ? lit : dim; }

// Runs once per draw. Each round keeps the time of its next switch in its value field; a rebuilt
// record holds 0 there, so its first switch comes almost at once.
void Animate() {
    const float now = float(uis.realtime);
    if (flaresLit) {
        if (now > decorations[0].value) {
            // The next switch is 2 to 6 seconds away, 4 seconds for a random value of 0.5, while
            // record 3 below keeps a steady one-second beat.
            decorations[0].value = now + 2000 + 4000 * Random();
            SwitchColor(decorations[0], CT_DKORANGE, CT_LTORANGE);
        }
        if (now > decorations[3].value) {
            decorations[3].value = now + 1000;
            SwitchColor(decorations[3], CT_DKORANGE, CT_LTORANGE);
        }
    }
    // The same scheme for the other pair, with waits of 3 to 6 seconds for record 1 and 2 to 4
    // seconds for record 2.
    if (finishLit) {
        if (now > decorations[1].value) {
            decorations[1].value = now + 3000 + 3000 * Random();
            SwitchColor(decorations[1], CT_DKBLUE1, CT_LTBLUE1);
        }
        if (now > decorations[2].value) {
            decorations[2].value = now + 2000 + 2000 * Random();
            SwitchColor(decorations[2], CT_DKBLUE1, CT_LTBLUE1);
        }
    }
    if (uis.realtime > numbersTime) {
        numbersTime = uis.realtime + 5000;
        // The bounds match the 32 grid records made in BuildDecorations and must move with them.
        for (int i = 10; i <= 41; i++) {
            decorations[i].color = CT_DKGOLD1;
            // Yields whole numbers from 9 to 99: a random value of 0 gives 9, 0.5 gives 54 and 1
            // gives 99.
            decorations[i].c = int(std::floor(90 * Random() + 9));
        }
    }
}

// Leaves its colour set after drawing, so whatever is drawn next must set or clear the colour
// itself.
void Pic(int color, float x, float y, float w, float h, const char *name) {
    char path[MAX_QPATH];
    snprintf(path, sizeof path, "menu/meloxcontrols/%s", name);
    ui.SetDrawColor(menuColors[color]);
    UI_DrawNamedPic(x, y, w, h, path);
}

void Tiny(int x, int y, const char *text, bool right) {
    UI_DrawText(x, y, text, TS_TINYFONT | (right ? TS_RIGHT : 0), menuColors[CT_BLACK]);
}

// Later drawing covers earlier drawing, so the order counts: frame and panels first, then the
// decorations, and the menu items on top. Animate comes first so that this frame already shows its
// changes.
void GameOptions_Draw(menu_t *menu) {
    Animate();
    UI_MenuFrame(menu);
    Settings_DrawSideBarCaps();
    const float *purple = menuColors[CT_DKPURPLE2];
    UI_FillRect(30, 203, 47, 186, purple);
    UI_FillRect(304, 171, 299, 12, purple);
    UI_FillRect(315, 408, 288, 12, purple);
    Pic(CT_DKPURPLE2, 293, 171, 16, 16, "slant1.tga");
    Pic(CT_DKPURPLE2, 303, 408, 16, 16, "slant2.tga");
    Pic(CT_DKPURPLE2, 543, 171, 128, 32, "bigswooptop.tga");
    Pic(CT_DKPURPLE2, 543, 396, 128, 32, "bigswoopbottom.tga");
    UI_FillRect(548, 193, 64, 10, purple);
    UI_FillRect(548, 389, 64, 7, purple);
    // The graph backdrop is drawn well before the decoration list, whose wave pictures lie over
    // the same area.
    Pic(CT_DKPURPLE2, 548, 206, 64, 256, "singraph.tga");
    const float *blue = menuColors[CT_DKBLUE1];
    Pic(CT_DKBLUE1, 548, 206, 64, 180, "graphbox.tga");
    UI_FillRect(377, 265, 8, 87, blue);
    UI_FillRect(503, 265, 8, 87, blue);
    UI_FillRect(385, 355, 116, 3, blue);
    Pic(CT_DKBLUE1, 377, 352, 16, 16, "lswoop.tga");
    Pic(CT_DKBLUE1, 500, 352, 16, 16, "lswoop2.tga");
    Pic(CT_DKBLUE1, 377, 244, 16, 32, "tallswoop.tga");
    Pic(CT_DKBLUE1, 497, 244, 16, 32, "tallswoop2.tga");
    // Tests the page's own index rather than the cvar, so a press on the crosshair button shows on
    // the next draw.
    if (crosshair != 0) {
        ui.SetDrawColor(menuColors[CT_YELLOW]);
        UI_DrawHandlePic(427, 293, 32, 32, crosshairShaders[crosshair]);
    } else {
        UI_DrawText(427, 293, UI_NormalText(306), TS_CENTER | TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    }
    Pic(CT_DKPURPLE2, 97, 298, 128, 64, "round1.tga");
    Pic(CT_DKPURPLE2, 97, 339, 128, 128, "round2.tga");
    Pic(CT_LTBROWN1, 111, 234, 64, 64, "round10.tga");
    Pic(CT_DKBROWN1, 138, 254, 32, 64, "round11.tga");
    // Drops the tint left by the last Pic before the texts and decorations are drawn.
    ui.SetDrawColor(nullptr);
    Tiny(606, 191, "11663", true);
    Tiny(606, 393, "71961", true);
    UI_DrawGraphicsList(decorations, DECORATIONS);
    Tiny(163, 283, "551", false);
    Tiny(163, 300, "29", false);
    Tiny(224, 283, "336", true);
    Tiny(224, 300, "1040", true);
    Tiny(100, 326, "761-0903", false);
    Tiny(100, 408, "8236", false);
    Tiny(74, 66, "1776", true);
    Tiny(74, 84, "9214", true);
    Tiny(74, 188, "2510-81", true);
    Tiny(74, 206, "644", true);
    Tiny(74, 395, "1001001", true);
    Menu_DrawDefault(menu);
}

// The list passed here must be the one GameOptions_ButtonEvent indexes for the same id, or the
// spin would show one entry and store another.
void SetUpSpin(menuSpin_t &s, int id, int y, int label, const int *list) {
    Settings_SetUpSpin(s, id, 320, y, 80, label, 1, list, GameOptions_ButtonEvent);
}

} // namespace

// Besides loading pictures this rebuilds the decorations, so the wave and blink states have to be
// set again afterwards, as GameOptions_Open does through SetState.
void GameOptions_Cache() {
    for (const char *name : framePictures) {
        char path[MAX_QPATH];
        snprintf(path, sizeof path, "menu/meloxcontrols/%s", name);
        ui.LoadShaderNoMip(path);
    }
    for (int i = 0; i < CROSSHAIRS; i++) {
        char name[32];
        CrosshairName(i, name);
        crosshairShaders[i] = ui.LoadShaderNoMip(name);
    }
    // The records must be built before they are registered, since they carry the picture names.
    BuildDecorations();
    UI_RegisterGraphicsList(decorations, DECORATIONS);
    for (const toggle_t &t : toggles) {
        ui.LoadShaderNoMip(t.statePicture);
        ui.LoadShaderNoMip(t.picture);
    }
    ui.LoadShaderNoMip("menu/common/full_button2.tga");
}

// The index the page holds, from 0 to 11, already reduced by CrosshairIndex, and not the raw cvar.
int GameOptions_Crosshair() { return crosshair; }

// Caching comes first because it resets the decorations that SetState then adjusts. The items are
// filled and added next, the spins and crosshair are read from their cvars, and the menu is pushed
// last, when it is complete.
void GameOptions_Open() {
    GameOptions_Cache();
    UI_SetUpPage(gameOptionsMenu, 9, 282, GameOptions_Draw,
                 [](int key) { return Menu_HandleKeyDefault(&gameOptionsMenu, key); });
    Settings_AddSideBar(&gameOptionsMenu, SIDEBAR_GAMEOPTIONS);

    for (int i = 0; i < TOGGLES; i++) {
        const toggle_t &t = toggles[i];
        menuBitmap_t &b = toggleButtons[i];
        UI_SetUpBitmap(b, t.buttonId, t.x, t.y, t.w, t.h, t.picture);
        b.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        b.generic.callback = GameOptions_ButtonEvent;
        b.hitX = t.hitX;
        b.hitY = t.hitY;
        b.hitWidth = t.hitW;
        b.hitHeight = t.hitH;
        b.color = t.offColor;
        b.focusColor = t.onColor;
        b.textId = t.label;
        b.textId2 = t.label2;
        b.textX = t.textX;
        b.textY = t.textY;
        b.textColor = CT_BLACK;
        b.textFocusColor = CT_WHITE;
        // The state picture gets no callback; its text and colours change only through SetState
        // when the button beside it is pressed.
        menuBitmap_t &s = toggleStates[i];
        UI_SetUpBitmap(s, t.stateId, t.stateX, t.stateY, 64, 64, t.statePicture);
        s.generic.flags = MIF_INACTIVE;
        s.textX = t.stateTextX;
        s.textY = t.stateTextY;
        s.textColor = s.textFocusColor = CT_WHITE;
        // Needs the state item set up above, as it fills in that item's text and colours. The
        // value is truncated, so a setting of 0.5 shows as off.
        SetState(i, int(ui.CvarFloatValue(t.cvar)) != 0);
        Menu_AddItem(&gameOptionsMenu, &b);
        Menu_AddItem(&gameOptionsMenu, &s);
    }
    UI_SetUpBitmap(crosshairButton, ID_CROSSHAIR, 394, 244, 100, 32, "menu/common/full_button2.tga");
    crosshairButton.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
    crosshairButton.generic.callback = GameOptions_ButtonEvent;
    // The hit area is wider than the picture but lower: it spans x 380 to 508 against 394 to 494,
    // and is 18 high against 32.
    crosshairButton.hitX = 380;
    crosshairButton.hitY = 244;
    crosshairButton.hitWidth = 128;
    crosshairButton.hitHeight = 18;
    crosshairButton.color = CT_DKBLUE1;
    crosshairButton.focusColor = CT_LTBLUE1;
    crosshairButton.textId = 160;
    crosshairButton.textX = 20;
    crosshairButton.textY = 1;
    crosshairButton.textColor = CT_BLACK;
    crosshairButton.textFocusColor = CT_WHITE;
    Menu_AddItem(&gameOptionsMenu, &crosshairButton);
    SetUpSpin(textLanguageSpin, ID_TEXTLANGUAGE, 184, 195, textLanguages);
    SetUpSpin(voiceLanguageSpin, ID_VOICELANGUAGE, 204, 196, voiceLanguages);
    SetUpSpin(subtitlesSpin, ID_SUBTITLES, 384, 174, subtitleModes);
    Menu_AddItem(&gameOptionsMenu, &textLanguageSpin);
    Menu_AddItem(&gameOptionsMenu, &voiceLanguageSpin);
    Menu_AddItem(&gameOptionsMenu, &subtitlesSpin);

    textLanguageSpin.curvalue = LanguageIndex("g_language", textLanguages);
    voiceLanguageSpin.curvalue = LanguageIndex("s_language", voiceLanguages);
    subtitlesSpin.curvalue = int(ui.CvarFloatValue("g_subtitles"));
    // Anything outside the three modes falls back to the first, so 5 shows as 0, while 2.9 has
    // already been cut to 2.
    if (subtitlesSpin.curvalue < 0 || subtitlesSpin.curvalue > 2)
        subtitlesSpin.curvalue = 0;
    crosshair = CrosshairIndex(ui.CvarFloatValue("cg_drawCrosshair"));
    // Makes the first draw pick fresh numbers instead of waiting out the five seconds left from an
    // earlier visit, as the rebuilt grid holds the same number everywhere.
    numbersTime = 0;
    UI_PushMenu(&gameOptionsMenu);
}
