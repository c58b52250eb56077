// The menu library's weapon-data reader: the game's reader with the menus' rules, into the UI's
// own table. The render-function keys are read and dropped, a number missing at the end of the
// data only fails its key, and a broken file is a warning.
#include "ui/ui_weapons.h"
#include "shared/bg_weaponfile.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

weaponFileRow_t uiWeaponData[WP_NUM_WEAPONS];

namespace {

const char WEAPON_FILE[] = "ext_data/weapons.dat";

uiBgFileImports_t files;
weaponDef_t readRows[WP_NUM_WEAPONS];   // the game's row shape, render functions left empty
ammoDef_t ammoRows[AMMO_MAX];

// The engine's print slot is reached through the import table; the reader wants a function.
__attribute__((format(printf, 1, 2))) void PrintWarning(const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    files.PrintMessage("%s", text);
}

const weaponFileRules_t uiRules = { PrintWarning, false, nullptr };

} // namespace

void BG_SetFileImports(const uiBgFileImports_t *imports) {
    files = *imports;
    void *buffer = nullptr;
    files.LoadWholeFile(WEAPON_FILE, &buffer);
    memset(readRows, 0, sizeof readRows);

    COM_BeginParseSession(WEAPON_FILE);
    char badKey[MAX_TOKEN_CHARS] = "";
    int badLine = 0;
    const bool broken =
        !BG_ReadWeaponText(static_cast<const char *>(buffer), readRows, ammoRows, uiRules, badKey, sizeof badKey, &badLine);
    if (buffer)
        files.FreeWholeFile(buffer);
    for (int i = 0; i < WP_NUM_WEAPONS; i++)
        uiWeaponData[i] = readRows[i];   // the file's part of the row, without the render functions
    // The menus go on with the rows read before the break.
    if (broken)
        files.PrintMessage("^3WARNING: bad parameter in external weapon data '%s' (%s, line %d)\n", badKey,
                           WEAPON_FILE, badLine);
}
