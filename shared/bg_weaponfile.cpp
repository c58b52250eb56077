// The weapon data file: blocks of keys that fill the weapon and ammunition tables. The rows the
// keys write carry over from block to block, as the data files rely on.
#include "shared/bg_weaponfile.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

// The weapon numbers by name, as the data files spell them.
const char *const weaponTagNames[WP_NUM_WEAPONS] = {
    "WP_NONE", "WP_ZELTOR", "WP_COMPRESSION_RIFLE", "WP_ZELK", "WP_KRALVAN_RIFLE", "WP_VELQUOR",
    "WP_GRENADE_LAUNCHER", "WP_QUAXIL_DISRUPTOR", "WP_QUANTUM_BURST", "WP_DREADNOUGHT", "WP_ARDANO_GUN",
    "WP_VIZULOR", "WP_HALVERN_HYPO", "WP_BLUE_HYPO", "WP_RED_HYPO", "WP_OMBRIX_WEAPON", "WP_OMBRIX_TASER",
    "WP_OMBRIX_ASSIMILATOR", "WP_OMBRIX_DRILL", "WP_BOT_WELDER", "WP_SKULVANE_GUARD_GUN", "WP_BOT_ROCKET",
    "WP_FORGE_PROJ", "WP_FORGE_PSYCH", "WP_PARASITE", "WP_MELEE", "WP_VELQUOR_ATTACK", "WP_DN_TURRET",
    "WP_TARKESH_BLADE", "WP_IMPERIAL_BLADE", "WP_DESPERADO", "WP_PALADIN",
};

namespace {

// Set at the start of every BG_ReadWeaponText call and read by all the parsers below. They live at
// file scope because a key's parser is a plain function pointer that receives only the text, so a
// parser may run only while the pointed-to rules and tables are alive.
const weaponFileRules_t *rules;
weaponDef_t *weaponRows;
ammoDef_t *ammoRows;
// These two choices are independent: naming a weapon leaves the ammunition row alone, and the
// other way round. Both start at row 0, and a new read does not reset them, so a block that names
// no weapon writes to the row the last block chose.
int currentWeapon;   // rows chosen by weapontype and ammo; kept for the library's life
int currentAmmo;

// Used by the "ammo" key to choose a row of the ammunition table. The "ammotype" key is a
// different thing: it stores a number in the current weapon's row.
const char *const ammoNames[AMMO_MAX] = { "AMMO_NONE", "AMMO_HELMORAN", "AMMO_ALIEN", "AMMO_ZELTOR" };

weaponDef_t &Weapon() { return weaponRows[currentWeapon]; }

// A number missing from its key's line fails its key; the game's reader also warns and loses the
// rest of the line the reader stands on.
bool ReadNumberToken(const char **text, const char **token) {
    *token = Com_ReadToken(text, qfalse);
    // An empty token means the line ended before a value. The caller then returns or moves on
    // without storing, so the field keeps what it held.
    if ((*token)[0])
        return true;
    if (rules->reportMissingNumber) {
        rules->print("unexpected EOF\n");
        // The reader sets the text pointer to null at the end of the file, so there may be no line
        // left to skip.
        if (*text)
            Com_SkipLine(text);
    }
    return false;
}

// A key's warning is its message without the value, which follows it in quotes.
void ParseText(const char **text, char *field, int width, const char *warning) {
    const char *value = Com_ReadToken(text, qfalse);
    // The terminator counts towards the width: a 64-byte field takes 63 characters without a
    // warning. A longer value is reported and then stored cut to fit, and a missing value leaves
    // the field empty.
    if (int(strlen(value)) + 1 > width)
        rules->print("%s '%s'\n", warning, value);
    Q_strncpyz(field, value, width);
}

// Accepts 0 to max inclusive; anything else is reported and the old value stays. With a max of
// 100, 100 is stored and 101 is refused.
void ParseInt(const char **text, int *field, unsigned max, const char *warning) {
    const char *token;
    if (!ReadNumberToken(text, &token))
        return;
    const int value = atoi(token);
    // The cast lets one comparison cover both ends of the range: -1 becomes 4294967295, which is
    // above every max in the key table.
    if (unsigned(value) > max) {
        rules->print("%s '%d'\n", warning, value);
        return;
    }
    *field = value;
}

// Each component is judged on its own, so a bad one keeps its old value while the others are still
// stored. For "0.5 2 1" the first becomes 0.5, the second is reported and unchanged, and the third
// becomes 1.
void ParseColour(const char **text, float *field, const char *warning) {
    for (int i = 0; i < 3; i++) {
        const char *token;
        if (!ReadNumberToken(text, &token))
            continue;
        const float value = float(atof(token));
        if (value < 0 || value > 1) {
            rules->print("%s '%f'\n", warning, double(value));
            continue;
        }
        field[i] = value;
    }
}

// The range check here only warns: 300 is reported and still stored, where ParseInt would keep the
// old value.
void ParseLight(const char **text, float *field, const char *warning) {
    const char *token;
    if (!ReadNumberToken(text, &token))
        return;
    const float value = float(atof(token));
    if (value < 0 || value > 255)
        rules->print("%s '%f'\n", warning, double(value));
    *field = value;
}

void ParseRenderFunc(const char **text, missileRenderFunc_t *slot) {
    const char *name = Com_ReadToken(text, qfalse);
    // The name is read before this test so that, without a function table, it is still consumed
    // and not taken for the next key.
    if (!rules->renderFuncs)
        return;
    if (strlen(name) >= 64)
        rules->print("^3WARNING: FuncName too long in external WEAPONS.DAT '%s'\n", name);
    // The table has no count; a row with a null name ends it. A name found in no row is reported
    // and the slot keeps its function.
    for (const missileFuncRow_t *row = rules->renderFuncs; row->name; row++) {
        if (Q_stricmp(row->name, name) == 0) {
            *slot = row->func;
            return;
        }
    }
    rules->print("^3WARNING: unknown missile render function in external WEAPONS.DAT '%s'\n", name);
}

void ParseWeaponType(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    for (int i = 0; i < WP_NUM_WEAPONS; i++) {
        if (Q_stricmp(weaponTagNames[i], name) == 0) {
            currentWeapon = i;
            return;
        }
    }
    rules->print("^3WARNING: bad weapontype in external weapon data '%s'\n", name);
    // After an unknown name the keys that follow fill the WP_NONE row, so they cannot overwrite
    // the weapon chosen before it.
    currentWeapon = WP_NONE;
}

void ParseAmmoType(const char **text) {
    const char *name = Com_ReadToken(text, qfalse);
    for (int i = 0; i < AMMO_MAX; i++) {
        if (Q_stricmp(ammoNames[i], name) == 0) {
            currentAmmo = i;
            return;
        }
    }
    rules->print("^3WARNING: bad ammotype in external weapon data '%s'\n", name);
    // As with weapons, an unknown name sends the following "ammoicon" and "ammomax" values to the
    // AMMO_NONE row.
    currentAmmo = AMMO_NONE;
}

struct weaponKey_t {
    const char *key;
    void (*parse)(const char **text);
};

// The lambdas capture nothing, which is what lets them convert to the table's function pointers.
// They call Weapon() when the key is parsed, not when the table is built, so they write to the row
// chosen at that moment. The width comes from the field's own array size.
#define TEXT_KEY(key, field, message) \
    { key, [](const char **t) { ParseText(t, Weapon().field, sizeof Weapon().field, message); } }
#define INT_KEY(key, field, max, message) \
    { key, [](const char **t) { ParseInt(t, &Weapon().field, max, message); } }

// The keys in the order they are looked up; the first match wins.
const weaponKey_t weaponKeys[] = {
    { "ammo", ParseAmmoType },
    { "ammoicon", [](const char **t) { ParseText(t, ammoRows[currentAmmo].ammoicon, sizeof ammoRows[0].ammoicon,
                                                 "^3WARNING: ammoicon too long in external WEAPONS.DAT"); } },
    { "ammomax", [](const char **t) { ParseInt(t, &ammoRows[currentAmmo].ammomax, 1000,
                                               "^3WARNING: bad Ammo Max in external weapon data"); } },
    INT_KEY("ammolowcount", ammolowcount, 100, "^3WARNING: bad Ammolowcount in external weapon data"),
    INT_KEY("ammotype", ammotype, 3, "^3WARNING: bad Ammotype in external weapon data"),
    INT_KEY("energypershot", energypershot, 1000, "^3WARNING: bad EnergyPerShot in external weapon data"),
    INT_KEY("fireTime", fireTime, 10000, "^3WARNING: bad Firetime in external weapon data"),
    TEXT_KEY("firingsound", firingsound, "^3WARNING: firingSnd too long in external WEAPONS.DAT"),
    TEXT_KEY("altfiringsound", altfiringsound, "^3WARNING: altFiringSnd too long in external WEAPONS.DAT"),
    TEXT_KEY("flashsound", flashsound, "^3WARNING: flashSnd too long in external WEAPONS.DAT"),
    TEXT_KEY("altflashsound", altflashsound, "^3WARNING: altFlashSnd too long in external WEAPONS.DAT"),
    TEXT_KEY("stopsound", stopsound, "^3WARNING: stopSnd too long in external WEAPONS.DAT"),
    { "flashcolor", [](const char **t) { ParseColour(t, Weapon().flashcolor,
                                                     "^3WARNING: bad flashcolor in external weapon data"); } },
    INT_KEY("range", range, 10000, "^3WARNING: bad Range in external weapon data"),
    TEXT_KEY("weaponclass", weaponclass, "^3WARNING: weaponclass too long in external WEAPONS.DAT"),
    TEXT_KEY("weaponicon", weaponicon, "^3WARNING: weaponIcon too long in external WEAPONS.DAT"),
    TEXT_KEY("weaponmodel", weaponmodel, "^3WARNING: weaponMdl too long in external WEAPONS.DAT"),
    { "weapontype", ParseWeaponType },
    INT_KEY("altenergypershot", altenergypershot, 1000,
            "^3WARNING: bad AltEnergyPerShot in external weapon data"),
    INT_KEY("altfireTime", altfireTime, 10000, "^3WARNING: bad altFireTime in external weapon data"),
    INT_KEY("altrange", altrange, 10000, "^3WARNING: bad AltRange in external weapon data"),
    INT_KEY("barrelcount", barrelcount, 4, "^3WARNING: bad barrelcount in external weapon data"),
    TEXT_KEY("missileModel", missileModel, "^3WARNING: MissileName too long in external WEAPONS.DAT"),
    TEXT_KEY("altmissileModel", altmissileModel,
             "^3WARNING: AltMissileName too long in external WEAPONS.DAT"),
    TEXT_KEY("missileSound", missileSound, "^3WARNING: MissileSound too long in external WEAPONS.DAT"),
    TEXT_KEY("altmissileSound", altmissileSound,
             "^3WARNING: AltMissileSound too long in external WEAPONS.DAT"),
    { "missileLight", [](const char **t) { ParseLight(t, &Weapon().missileLight,
                                                      "^3WARNING: bad missilelight in external weapon data"); } },
    { "altmissileLight", [](const char **t) { ParseLight(t, &Weapon().altmissileLight,
                                                         "^3WARNING: bad altmissilelight in external weapon data"); } },
    { "missileLightColor", [](const char **t) { ParseColour(t, Weapon().missileLightColor,
                                                            "^3WARNING: bad missilelightcolor in external weapon data"); } },
    { "altmissileLightColor", [](const char **t) { ParseColour(t, Weapon().altmissileLightColor,
                                                               "^3WARNING: bad altmissilelightcolor in external weapon data"); } },
    { "missileFuncName", [](const char **t) { ParseRenderFunc(t, &Weapon().missileRender); } },
    { "altmissileFuncName", [](const char **t) { ParseRenderFunc(t, &Weapon().altmissileRender); } },
    TEXT_KEY("missileHitSound", missileHitSound, "^3WARNING: MissileHitSound too long in external WEAPONS.DAT"),
    TEXT_KEY("altmissileHitSound", altmissileHitSound,
             "^3WARNING: AltMissileHitSound too long in external WEAPONS.DAT"),
};
// Adding or removing a key means changing this number too.
static_assert(std::size(weaponKeys) == 34, "the weapon file's keys");

#undef TEXT_KEY
#undef INT_KEY

// Case is ignored, so "firetime" finds "fireTime". Null means no such key, which ends the whole
// read.
const weaponKey_t *FindWeaponKey(const char *key) {
    for (const weaponKey_t &row : weaponKeys)
        if (Q_stricmp(row.key, key) == 0)
            return &row;
    return nullptr;
}

// Reads one block after its "{"; false when an unknown key (or the end of the text) broke it.
bool ParseWeaponBlock(const char **text, char *badKey, int badKeySize, int *badLine) {
    for (;;) {
        // Keys may stand on any later line, while values must share their key's line. A surplus
        // value is therefore read as a key: "range 100 200" stores 100 and then fails on "200".
        const char *key = Com_ReadToken(text, qtrue);
        if (strcmp(key, "}") == 0)
            return true;
        const weaponKey_t *row = FindWeaponKey(key);
        if (!row) {
            Q_strncpyz(badKey, key, badKeySize);
            *badLine = COM_GetCurrentParseLine();
            return false;
        }
        row->parse(text);
    }
}

} // namespace

// Fills the caller's tables in place and changes only the fields the text names. On false, badKey
// and badLine tell where it stopped, and everything stored up to then remains; on true, neither is
// written.
bool BG_ReadWeaponText(const char *text, weaponDef_t weapons[WP_NUM_WEAPONS], ammoDef_t ammo[AMMO_MAX],
                       const weaponFileRules_t &readRules, char *badKey, int badKeySize, int *badLine) {
    rules = &readRules;
    weaponRows = weapons;
    ammoRows = ammo;
    // The reader nulls the pointer at the end of the text, which ends the loop; a null text
    // returns true at once. Tokens between blocks other than "{" are passed over.
    while (text) {
        const char *token = Com_ReadToken(&text, qtrue);
        if (strcmp(token, "{") == 0 && !ParseWeaponBlock(&text, badKey, badKeySize, badLine))
            return false;
    }
    return true;
}
