// The first-run set-up: before the main menu shows for the first time the player sets the screen
// gamma and the text, voice and keyboard languages. Every change is written at once; only the
// done button (which marks the set-up as done) leaves the menu.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"
#include "shared/q_string.h"

namespace {

enum { ID_TEXT_LANGUAGE = 102, ID_VOICE_LANGUAGE = 103, ID_KEYBOARD_LANGUAGE = 104 };

const int textLanguages[] = { 375, 376, 776, 0 };
const int voiceLanguages[] = { 375, 376, 0 };
const char *keyboardLanguages[] = { "AMERICAN", "DEUTSCH", "FRANCAIS", "ESPANOL", "ITALIANO", nullptr };

menu_t setupMenu;
menuSlider_t gammaSlider;
menuSpin_t textSpin, voiceSpin, keyboardSpin;
menuButton_t doneButton;

// Where the cvar's text stands in the list, ignoring case; the first entry when it is empty or
// not there.
int IndexOfText(const char *cvar, const int *ids, const char *const *names) {
    char value[32];
    ui.CvarStringToBuffer(cvar, value, sizeof value);
    if (!value[0])
        return 0;
    for (int i = 0; ids ? ids[i] != 0 : names[i] != nullptr; i++) {
        const char *text = ids ? UI_NormalText(ids[i]) : names[i];
        if (text && !Q_stricmp(text, value))
            return i;
    }
    return 0;
}

void GammaEvent(menuItem_t *, int event) {
    if (event == MEV_ACTIVATED)
        ui.SetCvarNumber("r_gamma", gammaSlider.curvalue / 10);
}

void SetUpSpin(menuSpin_t &s, int id, int y, int label) {
    Settings_SetUpSpin(s, id, 179, y, 80, label, 2, nullptr, UI_LanguageSpinEvent);
    s.generic.name = "menu/new/bar1.tga";
}

void Build() {
    ui.LoadShaderNoMip("menu/special/gamma_test.tga");
    UI_SetUpPage(setupMenu, 827, 828, [](menu_t *) { UI_SetupMenu_Draw(); }, UI_SetupMenu_Key);

    UI_SetUpSlider(gammaSlider, 0, 342, 182, 5, 30, GammaEvent);
    gammaSlider.generic.flags = MIF_SMALLFONT;

    SetUpSpin(textSpin, ID_TEXT_LANGUAGE, 260, 195);
    textSpin.listIds = textLanguages;
    SetUpSpin(voiceSpin, ID_VOICE_LANGUAGE, 292, 196);
    voiceSpin.listIds = voiceLanguages;
    SetUpSpin(keyboardSpin, ID_KEYBOARD_LANGUAGE, 324, 197);
    keyboardSpin.itemnames = keyboardLanguages;

    UI_SetUpBoxButton(doneButton, 0, 501, 357, 110, 65, 188, 47, MIF_HIGHLIGHT_IF_FOCUS | MIF_BLINK,
                      UI_SetupAcceptEvent);

    Menu_AddItem(&setupMenu, &gammaSlider);
    Menu_AddItem(&setupMenu, &textSpin);
    Menu_AddItem(&setupMenu, &voiceSpin);
    Menu_AddItem(&setupMenu, &keyboardSpin);
    Menu_AddItem(&setupMenu, &doneButton);

    textSpin.curvalue = IndexOfText("g_language", textLanguages, nullptr);
    voiceSpin.curvalue = IndexOfText("s_language", voiceLanguages, nullptr);
    keyboardSpin.curvalue = IndexOfText("k_language", nullptr, keyboardLanguages);
    gammaSlider.curvalue = ui.CvarFloatValue("r_gamma") * 10;
}

} // namespace

void UI_LanguageSpinEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_TEXT_LANGUAGE: {
        const char *text = UI_NormalText(textLanguages[textSpin.curvalue]);
        ui.AssignCvar("g_language", text ? text : "");
        // The set-up's own texts change language at once.
        UI_LoadButtonText();
        UI_LoadMenuText();
        break;
    }
    case ID_VOICE_LANGUAGE: {
        const char *text = UI_NormalText(voiceLanguages[voiceSpin.curvalue]);
        ui.AssignCvar("s_language", text ? text : "");
        break;
    }
    case ID_KEYBOARD_LANGUAGE: ui.AssignCvar("k_language", keyboardLanguages[keyboardSpin.curvalue]); break;
    default: break;
    }
}

// Escape cannot skip the set-up: only the done button ends it.
int UI_SetupMenu_Key(int key) {
    if (key == K_ESCAPE)
        return 0;
    return Menu_HandleKeyDefault(&setupMenu, key);
}

void UI_SetupMenu_Draw() {
    UI_MenuFrameSimple(&setupMenu);
    const float *gold = menuColors[CT_LTGOLD1];
    if (uis.glconfig.deviceSupportsGamma) {
        UI_FillRect(178, 97, 68, 68, menuColors[CT_DKGREY]);
        UI_DrawNamedPic(180, 99, 64, 64, "menu/special/gamma_test.tga");
        UI_DrawText(256, 102, UI_NormalText(824), TS_SMALLFONT, gold);
        UI_DrawText(256, 122, UI_NormalText(825), TS_SMALLFONT, gold);
        UI_DrawText(256, 142, UI_NormalText(826), TS_SMALLFONT, gold);
    } else {
        UI_DrawText(178, 102, UI_NormalText(859), TS_SMALLFONT, gold);
        UI_DrawText(178, 122, UI_NormalText(860), TS_SMALLFONT, gold);
    }
    Menu_DrawDefault(&setupMenu);
}

void UI_OpenSetupMenu() {
    Build();
    UI_PushMenu(&setupMenu);
    ui.SetInputFocus(KEYCATCH_UI);
    uis.menusp = 0;
}
