// ui/ui_weapons.h — the menu library's weapon data, read by the shared weapon-file reader into
// the UI's weapon table, whose rows are the game's weapon rows without their two render
// functions; the player-model display reads only the model path.
#pragma once
#include "shared/bg_weapons.h"

// The nine services the reader is handed, in this order.
struct uiBgFileImports_t {
    int (*OpenFile)(const char *name, fileHandle_t *handle, fsMode_t mode);
    int (*ReadFromFile)(void *buffer, int length, fileHandle_t handle);
    void (*CloseFile)(fileHandle_t handle);
    void (*AssignCvar)(const char *name, const char *value);
    void (*CvarStringToBuffer)(const char *name, char *buffer, int size);
    cvar_t *(*RegisterCvar)(const char *name, const char *value, int flags);
    int (*LoadWholeFile)(const char *name, void **buffer);
    void (*FreeWholeFile)(void *buffer);
    void (*PrintMessage)(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
};

extern weaponFileRow_t uiWeaponData[WP_NUM_WEAPONS];

// Keeps the services and reads "ext_data/weapons.dat" at once into the cleared table.
void BG_SetFileImports(const uiBgFileImports_t *imports);
