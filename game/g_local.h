// game/g_local.h — the server game's module globals and the services its files offer each other.
#pragma once
#include "game/g_cgame.h"
#include "bg/bg_trajectory.h"

#include <cstdarg>

// ---- entry, initialisation and frame (g_main.cpp)
enum { MAX_TEAMS = 16 };
extern int teamMembersFighting[MAX_TEAMS];
extern int teamMembersAlive[MAX_TEAMS];
extern int teamLastFightTime[MAX_TEAMS];
extern int friendlyFireCount;
extern int lastFriendlyFireTime;
extern int playerDeathTime;
extern int brigTransferTime;
extern int scriptsHalted;
extern int nextAlertClearTime;
extern bool navNeedsBuild;
extern int mapChecksum;
extern int savedGameKind;
extern int hubTransition;

extern cvar_t *sv_cheats, *g_developer, *g_gamename, *g_gamedate, *g_skippingCinematic, *g_speed,
    *g_gravity, *g_sex, *g_spskill, *g_knockback, *g_inactivity, *g_debugMove, *g_debugDamage,
    *cg_virtualhalvern, *g_subtitles, *g_language, *g_skipDialogs, *g_teamKnockback,
    *g_fixFreezeOmbrix1, *g_showPaths;


void G_InitializeGame(const char *mapName, const char *spawnTarget, int checksum, const char *entityString,
                      int levelTime, int randomSeed, int globalTime, int savedGameKind, int hubTransition);
void ShutdownGame();
void G_RunLevelFrame(int levelTime);
void G_RegisterGameCvars();
[[noreturn]] void G_DropError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void G_ClearTeamStats();
void G_RunEntityThink(gentity *ent);
void G_CheckScriptWaits(gentity *ent);
void G_AdvanceEntityFrame(gentity *ent);
void G_AdvanceClientBoltOns(gentity *ent);
void G_AdvanceBoltOnFrame(boltOnSlot_t *slot);
void G_CountTeamStats(gentity *ent);
void G_CheckPlayerLevelExit(gentity *player);
void G_LinkEntityTeams();
void G_WriteLockChunk();
void G_ReadLockChunk();

// ---- level pool (g_mem.cpp)
enum { POOL_SIZE = 4 * 1024 * 1024 };
void *G_Alloc(unsigned size);
void G_ResetAllocator();
void G_PrintMemoryStatus();
int G_PoolUsed();

// ---- spawning (g_spawn.cpp)
enum { MAX_SPAWN_VARS = 64, MAX_SPAWN_VARS_CHARS = 2048 };
extern bool spawning;
extern int numSpawnVars;
extern char *spawnVars[MAX_SPAWN_VARS][2];

struct spawnRow_t {
    const char *name;
    void (*spawn)(gentity *ent);
};
extern const spawnRow_t spawnTable[];

void SpawnEntities(const char *entityString);
bool G_ParseSpawnVars(const char **text);
char *G_AddSpawnVarToken(const char *token);
void G_ParseField(const char *key, const char *value, gentity *ent);
void G_SpawnFromVars();
bool G_CallSpawn(gentity *ent);
void SP_worldspawn();
bool G_SpawnKeyText(const char *key, const char *defaultText, const char **out);
bool G_SpawnKeyFloat(const char *key, const char *defaultText, float *out);
bool G_SpawnKeyInt(const char *key, const char *defaultText, int *out);
bool G_SpawnKeyVector(const char *key, const char *defaultText, float *out);
bool G_SpawnVector4(const char *key, const char *defaultText, float *out);
bool G_SpawnFlag(const char *key, int bit, int *flags);
char *G_PoolString(const char *text);

// ---- entity utilities (g_utils.cpp)
gentity *G_Spawn();
void G_InitEntity(gentity *e);
void G_ReleaseEntity(gentity *e);
void G_AddEvent(gentity *e, int event, int parm);
gentity *G_SpawnEventEntity(const vec3_t origin, int event);
void G_EntitySoundEvent(gentity *e, int soundIndex);
void G_BroadcastSoundEvent(gentity *e, int soundIndex);
void G_PlayEntitySound(gentity *e, int channel, const char *sound);
int G_FindConfigstringIndex(const char *name, int start, int max, bool create);
int G_ConfigstringIndexOf(const char *name, int start, int max, bool create);
int G_ModelConfigIndex(const char *name);
int G_SoundConfigIndex(const char *name);
gentity *G_PickTarget(const char *targetname);
void G_FireTargetsNamed(gentity *self, gentity *activator, const char *targetname);
void G_SetTargetsActive(const char *targetname, bool active);
void G_PlaceAt(gentity *e, const vec3_t origin);
void G_SetEntityAngles(gentity *e, const vec3_t angles);
void G_MoveDirFromAngles(vec3_t angles, vec3_t movedir);
const char *G_VecText(const vec3_t v);
bool G_PointInBox(const vec3_t p, const vec3_t mins, const vec3_t maxs);
bool G_BoxesOverlap(const vec3_t origin1, const vec3_t mins1, const vec3_t maxs1, const vec3_t origin2,
                    const vec3_t mins2, const vec3_t maxs2);
bool G_TraceClear(const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end, int passEntity, int mask);
int G_EntitiesInRadius(const vec3_t origin, gentity *ignore, int takeDamage, gentity **list, float radius);
void G_TelefragBox(gentity *e);
bool G_StuckInSolid(gentity *e, bool fix);
void G_PlayerUse(gentity *player);
bool G_IsUseKeyUsable(gentity *e);
void G_RequestLevelChange(const char *mapName, const char *spawnTarget, int kind);
void G_LocalizedFileName(const char *base, const char *ext, char out[MAX_QPATH]);
void G_UseCommand();

// ---- callback dispatchers (g_callbacks.cpp)
void GEntity_ThinkFunc(gentity *self);
void GEntity_ReachedFunc(gentity *self);
void GEntity_BlockedFunc(gentity *self, gentity *other);
void GEntity_TouchFunc(gentity *self, gentity *other, const traceResult_t *trace);
void GEntity_UseFunc(gentity *self, gentity *other, gentity *activator);
void GEntity_PainFunc(gentity *self, gentity *attacker, int damage);
void GEntity_DieFunc(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath);
enum callbackKind_t { CB_THINK, CB_CLTHINK, CB_REACHED, CB_BLOCKED, CB_TOUCH, CB_USE, CB_PAIN, CB_DIE, CB_NUM_KINDS };
const void *G_CallbackFunction(int kind, int number);   // the function a number names, null for none

// ---- services of modules that come later; each holds its final name and the least body.
// save and load
void G_WriteLevel(qboolean isAutosave);
void G_ReadLevel(qboolean isAutosave, qboolean hubTransition);
qboolean G_SaveAllowed(int ignored);
void G_WriteAllSessionData();
// clients
char *G_ClientConnectEntry(int clientNum, qboolean firstTime, int savedGameKind);
void G_ClientEnterEntry(int clientNum, usercmd *cmd, int savedGameKind);
void G_ClientInfoChangedEntry(int clientNum);
void G_ClientLeaveEntry(int clientNum);
void G_ClientCommandEntry(int clientNum);
void G_ClientThinkEntry(int clientNum, usercmd *cmd);
void G_ClientEndFrame(gentity *player);
void G_StoreCarryOver();
// game console commands
qboolean G_ServerConsoleCommand();
// damage
void G_WoundPlayerSquad();
// items and data files
void G_LoadItemData();
void G_LoadInfoStrings();
void G_LoadObjectiveData();
void G_LoadTacticalData();
int G_InfoStringIndex(const char *name);   // row of the info-string table; drops the level when unknown
const char *G_InfoStringText(int index);
const float *G_InfoStringColour(int index);
void G_ResetItemRegistration();
void G_PublishRegisteredItems();
void G_SetupItemEntity(gentity *ent, itemEntry_t *item);
void G_RunItem(gentity *ent);
// missiles and movers
void G_MoveMissile(gentity *ent);   // g_missile.cpp
void G_MoverFrame(gentity *ent);   // the per-tick run of every ET_MOVER (g_mover.cpp)
// bolt-ons
void G_LoadBoltOns();
void G_EmptyBoltOnSlots(gentity *ent);
void G_ClearBoltOnSlot(boltOnSlot_t *slot);
int G_BoltOnIndex(const char *name);      // drops the level when the name is not defined
int G_FindBoltOnDef(const char *name);    // -1 when the name is not defined
// path animation and reference tags
void G_RunPathAnimation(gentity *ent);
void RefTag_FreeAll();
// triggers and targets (g_trigger.cpp, g_target.cpp)
gentity *G_FindLocationTrigger(gentity *ent);   // the trigger_location holding the entity, or null
const char *G_LocationOf(gentity *ent);         // that trigger's location text, or null
void G_SetupBrushTrigger(gentity *ent);
void G_TriggerActivate(gentity *self, gentity *activator);
// What triggers and targets use of the NPC code and the scripts.
int G_TeamNumberByName(const char *name);   // 1..14, 0 when the name is no team
void Q3_LogMessage(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
bool Q3_StartScript(gentity *ent, const char *path);
// ---- teleporting and miscellaneous map entities (g_teleport.cpp, g_misc.cpp)
void G_TeleportClient(gentity *ent, const float origin[3], const float angles[3], int kind);   // kind 3: alien events
void G_TeleportObject(gentity *ent, const float origin[3], float angles[3], int mode);
void G_PortalLocateCamera(gentity *surface);   // aims the surface through its owner camera
void G_InitShooter(gentity *ent, int weapon);
