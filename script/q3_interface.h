// script/q3_interface.h — what the rest of the game library uses of the script system: its start
// and stop, entities joining and leaving it, the task slots the world completes, the precache
// tables and script texts the client game reads, and the mover callbacks the dispatcher names.
#pragma once
#include "bg/bg_services.h"   // the task slots and their services
#include "shared/g_records.h"

// gentity.parms: sixteen texts of 64 bytes in one block.
enum { PARM_SIZE = 64, NUM_PARMS = 16 };


// ---- the system's life (q3_glue.cpp)
void Q3_FillScriptInterface();
void Q3_StartScriptSystem();   // drops the level when the interpreter cannot start
void Q3_StopScriptSystem();
void Q3_ScriptLogCommand();    // the "VESPIR" console command
void Q3_LogMessage(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The interpreter's whole state and the declared variables in the level's save chunks
// (q3_interp.cpp); a read is false when the chunks are missing or damaged.
void Q3_WriteScriptState();
bool Q3_ReadScriptState();
void Q3_WriteScriptVariables();
bool Q3_ReadScriptVariables();

// ---- entities and their scripts (q3_glue.cpp)
bool Q3_IsScriptableEntity(gentity *ent);
void Q3_AttachEntityScripts(gentity *ent);
void Q3_ReleaseEntityScripts(gentity *ent);
void Q3_RegisterScriptName(gentity *ent);
void Q3_ClearScriptNames();                  // the name map empties before a saved level is read
bool Q3_StartScript(gentity *ent, const char *path);   // false: no sequencer, no file or a bad file
void Q3_UpdateEntityTasks(gentity *ent);     // runs the entity's waiting script commands for this tick
bool Q3_IsScriptBusy(gentity *ent);          // its sequencer still has commands or sequences

// ---- task slots (q3_tasks.cpp)
// Q3_IsTaskPending, Q3_FinishTask and Q3_ResetTaskSlot: bg/bg_services.h.

// ---- SET keys and parms (q3_setkeys.cpp, q3_setters.cpp)
void Q3_SetKey(int taskId, int entity, const char *key, const char *value);
void Q3_SetVariableOrField(int taskId, int entity, const char *key, const char *value);
void Q3_SetParm(int entity, int parm, const char *value);
void Q3_AssignParm(int entity, int parm, const char *value);   // the spawn keys "parm1".."parm16"
void Q3_SetBoltOnStartFrame(int entity, int frame);
void Q3_SetBoltOnEndFrame(int entity, int frame);

// ---- precache lists, sounds and captions (q3_precache.cpp, q3_sound.cpp)
enum { MAX_PRECACHE_SOUNDS = 255, MAX_PRECACHE_TEXTS = 512, NUM_SPEAKERS = 32, SPEAKER_VESSIK = 11 };

struct precacheSound_t {
    const char *path;   // pooled
    char key[8];        // "@wav<n>", empty for a sound without caption
    int speaker;        // row of speakerTable
};
struct precacheText_t {
    const char *key;    // with its leading "@"
    const char *text;   // pooled
};
struct speakerInfo_t {
    const char *name;
    const char *headFolder;
    int headModel;      // model index, 0 until registered
    const char *skin;
};
extern precacheSound_t precacheSounds[MAX_PRECACHE_SOUNDS];
extern int numPrecacheSounds;
extern precacheText_t precacheTexts[MAX_PRECACHE_TEXTS];
extern int numPrecacheTexts;
extern speakerInfo_t speakerTable[NUM_SPEAKERS];

void Q3_ReadPrecacheList(const char *name);
bool Q3_AdaptVoicePath(char *path, int size, int rewrite);   // false: the file is the other gender's
int Q3_ScriptSound(int taskId, int entity, const char *sound, const char *channel);

// ---- texts and flags the client game reads (q3_setkeys.cpp, q3_objectives.cpp)
extern vec4_t captionTextColour, centerTextColour, scrollTextColour;
extern int objectivesChangedFlag;
extern int treasonCount;

void Q3_SetObjectiveState(const char *name, int mode);
void Q3_CheckTourCollection();

// ---- mover and placeholder callbacks (q3_tasks.cpp); the numbers of g_callbacks.cpp name them
void Q3_MoverReached(gentity *self);
void Q3_MoverRotateDone(gentity *self);
void Q3_MoverReachedEnd(gentity *self);
void Q3_MoverBlocked(gentity *self, gentity *other);
void Q3_RemoveSelfThink(gentity *self);
void Q3_OwnerDelayThink(gentity *self);
void Q3_OwnerDelayFreeThink(gentity *self);
void Q3_PlaceOwnerThink(gentity *self);
void Q3_WaitUntilUnblockedThink(gentity *self);
void Q3_ResizeWhenClearThink(gentity *self);
