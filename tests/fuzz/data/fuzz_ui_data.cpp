// tests/fuzz/data/fuzz_ui_data.cpp — the menu library's data-file readers, called as its start-up
// calls them, with the input as the file they ask for. The first byte picks the reader:
//   0 "ext_data/weapons.dat" (the menus' rules)   1 "ext_data/fonts.dat"
//   2 "ext_data/sp_buttontext.dat"                3 "ext_data/sp_normaltext.dat"
//   4 a player model's animation.cfg (the player-model display's own reader)
// After a read, every text the tables hand out is measured, so one left unterminated or pointing
// outside its buffer shows.
#include "ui/ui_font.h"
#include "ui/ui_local.h"
#include "ui/ui_playermodel.h"
#include "ui/ui_text.h"
#include "ui/ui_weapons.h"
#include "tests/fuzz/data/fuzz_data_file.h"

#include <cstdint>
#include <cstring>

namespace {

volatile size_t sink;

void Touch(const char *text) {
    if (text)
        sink = sink + strlen(text);
}

void NoLanguage(const char *, char *buffer, int size) {
    if (size > 0)
        buffer[0] = '\0';
}

void Weapons() {
    const uiBgFileImports_t files = {FuzzData_OpenFile, FuzzData_ReadFromFile, FuzzData_CloseFile, nullptr, NoLanguage,
                                     nullptr, FuzzData_LoadWholeFile, FuzzData_FreeWholeFile, FuzzData_Print};
    BG_SetFileImports(&files);
    for (const uiWeaponDef_t &row : uiWeaponData)
        if (memchr(row.weaponmodel, 0, sizeof row.weaponmodel) == nullptr)
            __builtin_trap();   // a path copied without its terminator
}

void Fonts() {
    UI_LoadFonts();
    static const char text[] = "The quick brown fox \x01\x7f\xff";
    for (int style : {int(TS_TINYFONT), int(TS_SMALLFONT), int(TS_BIGFONT), int(TS_GIANTFONT), 0})
        sink = sink + size_t(UI_TextWidth(text, style));
}

void Texts(bool buttons) {
    if (buttons) {
        UI_LoadButtonText();
        for (int id = -1; id <= BUTTON_TEXT_COUNT; id++)
            Touch(UI_ButtonLabel(id)), Touch(UI_ButtonDescription(id));
    } else {
        UI_LoadMenuText();
        for (int id = -1; id <= NORMAL_TEXT_COUNT; id++)
            Touch(UI_NormalText(id));
    }
}

void Animations() {
    static animDef_t animations[MAX_ANIMATIONS];
    if (!UI_ParseAnimationFile("models/players/fuzz/animation.cfg", animations))
        return;
    for (const animDef_t &a : animations)
        sink = sink + size_t(a.firstFrame) + size_t(a.numFrames) + size_t(a.loopFrames) + size_t(a.frameLerp) +
               size_t(a.initialLerp);
}

const char *const fileNames[] = {
    "ext_data/weapons.dat", "ext_data/fonts.dat", "ext_data/sp_buttontext.dat", "ext_data/sp_normaltext.dat",
    "models/players/fuzz/animation.cfg",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    ui.PrintMessage = FuzzData_Print;
    ui.RaiseError = FuzzData_RaiseError;
    ui.CvarStringToBuffer = NoLanguage;
    ui.OpenFile = FuzzData_OpenFile;
    ui.ReadFromFile = FuzzData_ReadFromFile;
    ui.CloseFile = FuzzData_CloseFile;
    ui.LoadWholeFile = FuzzData_LoadWholeFile;
    ui.FreeWholeFile = FuzzData_FreeWholeFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const int reader = data[0] % 5;
    FuzzData_Serve(fileNames[reader], data + 1, size - 1);
    try {
        switch (reader) {
        case 0: Weapons(); break;
        case 1: Fonts(); break;
        case 4: Animations(); break;
        default: Texts(reader == 2); break;
        }
    } catch (const fuzzDataError_t &) {
    }
    return 0;
}
