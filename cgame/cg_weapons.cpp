// Item and weapon registration: per level, the client records of what may be drawn, taken from
// the item table and the weapon table the server game read from its data files.
#include "cgame/cg_local.h"
#include "bg/bg_trajectory.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"

#include <cstring>

itemInfo_t cgItems[ITM_NUM_ITEMS];
weaponInfo_t cgWeapons[WP_NUM_WEAPONS];

namespace {

// A row without a path registers nothing rather than asking the renderer for a null name.
int Model(const char *path) { return path && path[0] ? cgi_LoadModel(path) : 0; }
int IconShader(const char *path) { return path && path[0] ? cgi_LoadShaderNoMip(path) : 0; }
int Sound(const char *path) { return path[0] ? cgi_RegisterSound(path) : 0; }

// The row of the weapon's pick-up item; the table ends at its first row without a class name.
int WeaponItemRow(int weapon) {
    for (int row = 1; row < MAX_ITEM_ROWS && itemList[row].classname; row++)
        if (itemList[row].itemType == IT_WEAPON && itemList[row].itemTag == weapon)
            return row;
    return 0;
}

} // namespace

void CG_ClearItemAndWeaponRegistration() {
    memset(cgItems, 0, sizeof cgItems);
    memset(cgWeapons, 0, sizeof cgWeapons);
}

void CG_RegisterItemVisuals(int itemNum) {
    if (itemNum <= 0 || itemNum >= ITM_NUM_ITEMS)   // a number past the table names no item
        return;
    itemInfo_t &info = cgItems[itemNum];
    if (info.registered)
        return;
    const itemEntry_t &item = itemList[itemNum];
    memset(&info, 0, sizeof info);
    info.registered = 1;
    info.worldModel = Model(item.worldModel);
    info.icon = IconShader(item.icon);
    if (item.itemType == IT_WEAPON)
        CG_RegisterWeapon(item.itemTag);
}

void CG_RegisterWeapon(int weapon) {
    if (weapon <= 0 || weapon >= WP_NUM_WEAPONS)   // 0 is no weapon; past 31 there is no record
        return;
    weaponInfo_t &info = cgWeapons[weapon];
    if (info.registered)
        return;
    memset(&info, 0, sizeof info);
    info.registered = 1;
    const weaponDef_t &def = weaponData[weapon];

    const int row = WeaponItemRow(weapon);
    if (!row)
        CG_ErrorMessage("Couldn't find item for weapon %s\nNeed to update Items.dat!", def.weaponclass);
    info.item = &itemList[row];
    CG_RegisterItemVisuals(row);

    // What the missile drawing takes; the first-person weapon brings the rest of the record.
    info.missileModel = Model(def.missileModel);
    info.altMissileModel = Model(def.altmissileModel);
    info.missileSound = Sound(def.missileSound);
    info.altMissileSound = Sound(def.altmissileSound);
    info.missileRender = def.missileRender;
    info.altMissileRender = def.altmissileRender;
}
