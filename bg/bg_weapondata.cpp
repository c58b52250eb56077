// The game's weapon and ammunition tables, read from the weapon data file; a broken file stops
// the game.
#include "shared/bg_weaponfile.h"
#include "bg/bg_services.h"
#include "shared/q_string.h"

#include <cstring>

weaponDef_t weaponData[WP_NUM_WEAPONS];
ammoDef_t ammoData[AMMO_MAX];

// The drawing routine of each missile the file names is the effects' own table (missileFuncTable, fx/).

namespace {

const char WEAPON_FILE[] = "ext_data/weapons.dat";

bgFileImports_t fileImports;

const weaponFileRules_t gameRules = { G_PrintToConsole, true, missileFuncTable };

} // namespace

void BG_SetFileImports(const bgFileImports_t *imports) {
    fileImports = *imports;
    BG_LoadWeaponsData();
}

void BG_LoadWeaponsData() {
    void *buffer = nullptr;
    gameImports.LoadWholeFile(WEAPON_FILE, &buffer);
    memset(weaponData, 0, sizeof weaponData);

    COM_BeginParseSession(WEAPON_FILE);
    const char *text = static_cast<const char *>(buffer);
    char badKey[MAX_TOKEN_CHARS] = "";
    int badLine = 0;
    const bool broken = !BG_ReadWeaponText(text, weaponData, ammoData, gameRules, badKey, sizeof badKey, &badLine);
    if (buffer)
        gameImports.FreeWholeFile(buffer);
    // The file text is released before the error unwinds, and the message says where the file broke.
    if (broken)
        G_RaiseError(ERR_FATAL, "bad parameter in external weapon data '%s' (%s, line %d)\n", badKey, WEAPON_FILE,
                     badLine);
}
