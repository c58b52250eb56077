// script/q3_local.h — what the files of the game-side script glue offer each other: the SET key
// numbers, the entity lookups every setter starts with, and the interpreter calls of q3_interp.h.
#pragma once
#include "script/q3_interface.h"
#include "script/q3_interp.h"
#include "game/g_player.h"

enum { PITCH = 0, YAW = 1, ROLL = 2 };   // angle indexes

enum scriptLogLevel_t { Q3_LOG_ERROR = 1, Q3_LOG_WARNING = 2, Q3_LOG_INFO = 3, Q3_LOG_DEBUG = 4 };

constexpr const char *SCRIPT_FOLDER = "real_scripts";
enum { MAX_SCRIPT_NAME = 1024, PARM_LENGTH = 64, NUM_PARMS = 16 };

// The SET keys by number. Scripts carry keys as text; these numbers are internal to this module.
enum scriptSetId_t {
#include "script/q3_setids.inc"
    SET_TABLE_END = 210,
};

int Q3_SetIdForName(const char *name);   // -1 when no row holds the name

// An entity by number, or null (with nothing printed) when the number holds none.
gentity *Q3_Entity(int entity);
// The same, warning "<who>: invalid entID <n>" when there is none.
gentity *Q3_EntityOrWarn(int entity, const char *who);
const char *Q3_TargetName(const gentity *ent);   // "" for none
gentity *Q3_FindByTargetName(const char *name);  // the first entity in use of that targetname

bool Q3_IsTrue(const char *value);   // "true", any case
float Q3_ParseRelative(const char *text);
void Q3_ColorFromName(vec4_t out, const char *name);

// Setters of q3_setters.cpp the dispatcher and the getters share.
void Q3_SetVelocity(int entity, int axis, float value);
void Q3_SetDYaw(int entity, float yaw);
void Q3_SetDPitch(int entity, float pitch);
void Q3_SetLean(int entity, int lean);
void Q3_SetInvisible(int entity, bool on);
void Q3_Face(int entity, int expression, float seconds);
bool Q3_SetSolid(int entity, bool on);
bool Q3_SetWidth(int entity, int width);
bool Q3_SetHeight(int entity, int height);
void Q3_SetCopyOrigin(int entity, const char *name);
void Q3_SetAnimHoldTime(int entity, int time, bool lower);
bool Q3_SetAnimUpper(int entity, const char *name);
bool Q3_SetAnimLower(int entity, const char *name);
bool Q3_SetBState(int entity, const char *name);
void Q3_SetEvent(int entity, const char *name);
void Q3_SetWeapon(int entity, const char *name);
void Q3_SetPlayerTeam(int entity, const char *name);
int Q3_AnimForName(const char *name, bool *outdated);   // -1 when neither table holds it
int Q3_TeamForName(const char *name);                   // teamId_t, -1 when no team

// The NPC flag setters: the flag set for a non-zero value, cleared for zero.
void Q3_SetIgnoreEnemies(int entity, int on);
void Q3_SetLockedEnemy(int entity, int on);
void Q3_SetIgnoreAlerts(int entity, int on);
void Q3_SetDontFire(int entity, int on);
void Q3_SetNoSlowDown(int entity, int on);
void Q3_SetNoAvoid(int entity, int on);
void Q3_SetShields(int entity, int on);
void Q3_SetGreetAllies(int entity, int on);
void Q3_SetCrouched(int entity, int on);
void Q3_SetWalking(int entity, int on);
void Q3_SetCareful(int entity, int on);
void Q3_SetRunning(int entity, int on);
void Q3_SetAltFire(int entity, int on);
void Q3_SetNoResponse(int entity, int on);
void Q3_SetCombatTalk(int entity, int on);
void Q3_SetIgnorePain(int entity, int on);
void Q3_SetStraightToGoal(int entity, int on);

// Makes the task wait in the slot: whatever waited there is released as done first.
void Q3_TaskWait(gentity *ent, int slot, int taskId);
void Q3_TaskDoneNow(int entity, int taskId);   // the entity's task manager learns the task is over

// Getters and evaluation (q3_getters.cpp), slots 31..34.
int Q3_GetFloat(int entity, int type, const char *name, float *value);
int Q3_GetVector(int entity, int type, const char *name, vec3_t value);
int Q3_GetString(int entity, int type, const char *name, const char **value);
int Q3_Evaluate(int type1, const char *text1, int type2, const char *text2, int op);

// Objectives by name (q3_objectives.cpp).
objectiveSlot_t *Q3_ObjectiveByName(const char *name, int *index, bool *special);

// Movers and actions (q3_tasks.cpp), slots 7..18, 26 and 27.
void Q3_Lerp2Pos(int taskId, int entity, vec3_t origin, vec3_t angles, float duration);
void Q3_Lerp2Origin(int taskId, int entity, vec3_t origin, float duration);
void Q3_Lerp2Angles(int taskId, int entity, vec3_t angles, float duration);
int Q3_GetTagValue(int entity, const char *tag, int kind, vec3_t value);
void Q3_Lerp2Start(int taskId, int entity, float duration);
void Q3_Lerp2End(int taskId, int entity, float duration);
void Q3_Use(int entity, const char *name);
void Q3_Kill(int entity, const char *name);
void Q3_Remove(int entity, const char *name);
int Q3_PlayMotion(int taskId, int entity, const char *type, const char *name);
void Q3_CameraFade(float sr, float sg, float sb, float sa, float er, float eg, float eb, float ea, float duration);
void Q3_CameraPath(const char *name);
gentity *Q3_SpawnPlaceholder(gentity *owner, const vec3_t origin, int think);   // thinks in 100 ms

// Sounds (q3_sound.cpp).
void Q3_SendSoundText(int record, int entity, const char *name);

// Glue (q3_glue.cpp).
int Q3_LoadScriptFile(const char *name, char **buffer);
bool Q3_LoadCompiledScript(const char *path, bool quiet);
int Q3_FindCompiledScript(const char *path, char **buffer);
void Q3_PrecacheScript(const char *name);
void Q3_PrecacheBehaviorScripts(gentity *ent);
Sequencer *Q3_FindSequencerByName(const char *name);
int Q3_BindEntityScript(int entity, Sequencer *sequencer, TaskManager *taskManager);
extern int scriptWatchEntity;
const scriptInterface_t *Q3_ScriptInterface();   // the record the interpreter calls through
