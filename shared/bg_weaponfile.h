// shared/bg_weaponfile.h — the reader of "ext_data/weapons.dat", shared by the game and the menus.
// Each library keeps its own tables and decides what a broken file means for it.
#pragma once
#include "shared/bg_weapondata.h"

// What differs between the readers: where warnings go, whether a number missing from its line
// is reported (and the rest of that line dropped), and which missile render functions the
// render-function keys may name (none: the keys are read and dropped).
struct weaponFileRules_t {
    void (*print)(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
    bool reportMissingNumber;
    const missileFuncRow_t *renderFuncs;
};

// Reads the file's text into the tables (which the caller cleared as it wants); the rows that
// weapontype and ammo choose carry over from block to block and from call to call. False when an
// unknown key (or the end of the text inside a block) broke the reading: the rows read before
// the break stay, and badKey and badLine say where it broke.
bool BG_ReadWeaponText(const char *text, weaponDef_t weapons[WP_NUM_WEAPONS], ammoDef_t ammo[AMMO_MAX],
                       const weaponFileRules_t &rules, char *badKey, int badKeySize, int *badLine);
