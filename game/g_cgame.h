// game/g_cgame.h — what the server game offers the client game, the shared movement code and the
// NPC code inside the same library: the entity array, the level state, the import table, the
// level's sound sets and the few services they call. Everything else of the server game stays in
// g_local.h, which none of them include.
#pragma once
#include "game/g_pathanim.h"   // the recorded paths the cinematic camera plays
#include "shared/g_public.h"
#include "shared/snapshot.h"

// ---- the world the server game runs (g_main.cpp)
extern game_import_t gameImports;
extern game_exports_t gameExports;
extern levelState_t level;
extern gentity *gameEntities;   // MAX_GENTITIES records from the level pool
extern int playerLocked;        // scripts froze the player's controls

extern cvar_t *g_VESPIRDebug, *g_timescale, *com_buildscript, *g_snapVelocity;

[[noreturn]] void G_RaiseError(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void G_PrintToConsole(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- level data (g_spawn.cpp, g_bolton.cpp)
enum { MAX_SOUND_SETS = 64 };
extern char levelSoundSets[MAX_SOUND_SETS][MAX_QPATH];   // brush-model sound sets of the level
extern int numLevelSoundSets;
extern int numBoltOnDefs;

// ---- entities (g_utils.cpp, g_callbacks.cpp)
gentity *G_FindByField(gentity *from, char *gentity::*field, const char *text);
void G_FireTargets(gentity *self, gentity *activator);
void CEntity_ThinkFunc(gentity *self);   // the client-side think of an ET_CLIENT_THINK entity
