// shared/bg_weapons.h — weapons, ammunition and items as the data files describe them.
#pragma once
#include "shared/q_shared.h"

enum weaponNum_t {
    WP_NONE, WP_ZELTOR, WP_COMPRESSION_RIFLE, WP_ZELK, WP_KRALVAN_RIFLE, WP_VELQUOR,
    WP_GRENADE_LAUNCHER, WP_QUAXIL_DISRUPTOR, WP_QUANTUM_BURST, WP_DREADNOUGHT, WP_ARDANO_GUN,
    WP_VIZULOR, WP_HALVERN_HYPO, WP_BLUE_HYPO, WP_RED_HYPO, WP_OMBRIX_WEAPON, WP_OMBRIX_TASER,
    WP_OMBRIX_ASSIMILATOR, WP_OMBRIX_DRILL, WP_BOT_WELDER, WP_SKULVANE_GUARD_GUN, WP_BOT_ROCKET,
    WP_FORGE_PROJ, WP_FORGE_PSYCH, WP_PARASITE, WP_MELEE, WP_VELQUOR_ATTACK, WP_DN_TURRET,
    WP_TARKESH_BLADE, WP_IMPERIAL_BLADE, WP_DESPERADO, WP_PALADIN,
    WP_NUM_WEAPONS
};
static_assert(WP_NUM_WEAPONS == 32, "weapon numbers");
extern const char *const weaponTagNames[WP_NUM_WEAPONS];   // "WP_NONE" .. "WP_PALADIN"

enum ammoType_t { AMMO_NONE, AMMO_HELMORAN, AMMO_ALIEN, AMMO_ZELTOR, AMMO_MAX };

struct centity_t;                                    // the client game's entity record
typedef void (*missileRenderFunc_t)(centity_t *cent);

// A weapon's row as the data file describes it: what the menus keep of it.
struct weaponFileRow_t {
    char weaponclass[32];
    char weaponmodel[64];
    vec3_t flashcolor;
    char firingsound[64];
    char altfiringsound[64];
    char flashsound[64];
    char altflashsound[64];
    char stopsound[64];
    int ammotype;
    int ammolowcount;
    int energypershot;
    int fireTime;
    int range;
    int altenergypershot;
    int altfireTime;
    int altrange;
    char weaponicon[64];
    int barrelcount;
    char missileModel[64];
    char missileSound[64];
    float missileLight;
    vec3_t missileLightColor;
    char altmissileModel[64];
    char altmissileSound[64];
    float altmissileLight;
    vec3_t altmissileLightColor;
    char missileHitSound[64];
    char altmissileHitSound[64];
};
static_assert(sizeof(weaponFileRow_t) == 944, "weapon row as the file describes it");

// The game's row adds the client game's two render functions.
struct weaponDef_t : weaponFileRow_t {
    missileRenderFunc_t missileRender;
    missileRenderFunc_t altmissileRender;
};
static_assert(sizeof(weaponDef_t) == 960, "weapon row");

struct ammoDef_t {
    char ammoicon[32];
    int ammomax;
};

enum itemKind_t { IT_BAD, IT_WEAPON, IT_AMMO, IT_ARMOR, IT_HEALTH, IT_HOLDABLE };

enum { ITM_NUM_ITEMS = 39, MAX_ITEM_ROWS = 40 };

struct itemEntry_t {
    char *classname;
    char *pickupSound;
    char *worldModel;
    char *icon;
    char *pickupName;
    int quantity;
    int itemType;     // itemKind_t
    int itemTag;      // weapon number, ammo type or holdable kind
    void *unused[2];  // always null
    vec3_t mins;
    vec3_t maxs;
};
static_assert(sizeof(itemEntry_t) == 96, "item row");
