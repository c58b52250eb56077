// game/g_cgame.h — what the server game offers the client game, the shared movement code and the
// NPC code inside the same library: the entity array, the level state, the import table, the
// level's sound sets and the few services they call. Everything else of the server game stays in
// g_local.h, which none of them include.
#pragma once
#include "bg/bg_services.h"    // the world and messages the shared code uses
#include "game/g_pathanim.h"   // the recorded paths the cinematic camera plays
#include "shared/g_public.h"
#include "shared/snapshot.h"

// ---- the world the server game runs (g_main.cpp)
// gameImports, level, gameEntities, the movement's cvars, G_RaiseError and G_PrintToConsole are
// declared in bg/bg_services.h.
extern game_exports_t gameExports;
extern int playerLocked;        // scripts froze the player's controls

extern cvar_t *com_buildscript;

// ---- level data (g_spawn.cpp, g_bolton.cpp)
enum { MAX_SOUND_SETS = 64 };
extern char levelSoundSets[MAX_SOUND_SETS][MAX_QPATH];   // brush-model sound sets of the level
extern int numLevelSoundSets;
extern int numBoltOnDefs;

// One bolt-on definition of "ext_data/boltOns.cfg"; the client game places the model by it.
enum { MAX_BOLTON_DEFS = 64 };
struct boltOnDef_t {
    char name[32];
    int modelIndex;          // model configstring index
    float scale[3];          // percent per axis, 100 unchanged
    float tint[3];
    int alpha;
    int targetModel;         // which model of the carrier: 0 legs, 1 torso, 2 head, 3 weapon (0..7 read)
    char targetTag[20];
    float angleOffsets[3];   // pitch, yaw, roll relative to the tag
    float originOffset[3];   // along the tag's three axes
};
extern boltOnDef_t boltOnDefs[MAX_BOLTON_DEFS];

// ---- entities (g_utils.cpp, g_callbacks.cpp)
gentity *G_FindByField(gentity *from, char *gentity::*field, const char *text);
void G_FireTargets(gentity *self, gentity *activator);
void CEntity_ThinkFunc(gentity *self);   // the client-side think of an ET_CLIENT_THINK entity

// ---- what the client game's screens read of the level (g_main.cpp, g_combat.cpp)
extern int savedGameKind;       // savedGameKind_t of the game's init; the loading screen's picture
extern int missionFailReason;   // in-game text slot of why the mission failed; -1 none

// ---- what the client game hands back once its level media are in (g_save.cpp)
// Movers loaded moving before the client game had read the sound sets get their loop sound.
void G_RestoreMoverLoopSounds();

// ---- what the client game writes back for the NPC code (npc/npc_team_common.cpp)
// The light on an entity (0..255) as the client game last drew it; fully lit until it draws.
float G_EntityLightLevel(const gentity *ent);
void G_SetEntityLightLevel(const gentity *ent, float level);
// The strike-trail flag of an NPC's melee (the NPC code clears it at each strike, the client
// game's trail sets it once it has the trail's first points); null for an entity without an NPC
// record.
int *NPC_StrikeTrailFlag(gentity *ent);

// The client record's assimilating word: bit 0x1 while an assimilator's tubes hold its victim.
enum { CLIENT_ASSIMILATING = 0x1 };
inline int &G_ClientAssimilating(gameClient_t *client) { return client->clientState[1]; }
