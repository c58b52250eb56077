// shared/bg_weapondata.h — the weapon and ammunition tables read from "ext_data/weapons.dat".
#pragma once
#include "shared/bg_weapons.h"

// The file and cvar services the shared code is handed, in this order.
struct bgFileImports_t {
    int (*OpenFile)(const char *name, fileHandle_t *handle, fsMode_t mode);
    int (*ReadFromFile)(void *buffer, int length, fileHandle_t handle);
    void (*CloseFile)(fileHandle_t handle);
    void (*AssignCvar)(const char *name, const char *value);
    void (*CvarStringToBuffer)(const char *name, char *buffer, int size);
    cvar_t *(*RegisterCvar)(const char *name, const char *value, int flags);
};

extern weaponDef_t weaponData[WP_NUM_WEAPONS];
extern ammoDef_t ammoData[AMMO_MAX];

struct missileFuncRow_t {
    const char *name;
    missileRenderFunc_t func;
};
extern const missileFuncRow_t missileFuncTable[];

// Keeps the services and reads the weapon file at once.
void BG_SetFileImports(const bgFileImports_t *imports);
void BG_LoadWeaponsData();
