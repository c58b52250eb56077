// bg/bg_services.h — what the movement, animation and item code shared by both games asks of the
// modules above it: the server game's world and messages, the script system's task slots, the
// NPCs' hearing and the client game's prediction hooks. Each is defined by the module named
// beside it, whose own header includes this one, so nothing in bg/ includes a header above it.
#pragma once
#include "shared/g_public.h"

// ---- the server game (game/)
extern game_import_t gameImports;
extern levelState_t level;
extern gentity *gameEntities;   // MAX_GENTITIES records from the level pool
extern cvar_t *g_VESPIRDebug, *g_timescale, *g_snapVelocity;

[[noreturn]] void G_RaiseError(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void G_PrintToConsole(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- the script system's task slots (script/)
// The nine slots of gentity.taskIDs; each holds the id of one interpreter task waiting for the
// world, -1 for none. One id may sit in several slots (whole-body animations).
enum scriptTaskSlot_t {
    TASK_SLOT_VOICE = 0,
    TASK_SLOT_ANIM_UPPER = 1,
    TASK_SLOT_ANIM_LOWER = 2,
    TASK_SLOT_ANIM_BOTH = 3,
    TASK_SLOT_MOVE = 4,
    TASK_SLOT_ANGLES = 5,
    TASK_SLOT_BSTATE = 6,
    TASK_SLOT_LOCATION = 7,
    TASK_SLOT_RESIZE = 8,
};
static_assert(TASK_SLOT_RESIZE + 1 == NUM_TASK_IDS, "one slot per task id");
// The short names the movement and animation code has always used for the same slots.
enum {
    TASK_VOICE = TASK_SLOT_VOICE,
    TASK_TORSO_ANIM = TASK_SLOT_ANIM_UPPER,
    TASK_LEGS_ANIM = TASK_SLOT_ANIM_LOWER,
    TASK_ANIM = TASK_SLOT_ANIM_BOTH,
    TASK_MOVE = TASK_SLOT_MOVE,
    TASK_LOCATION = TASK_SLOT_LOCATION,
};

bool Q3_IsTaskPending(gentity *ent, int slot);
void Q3_FinishTask(gentity *ent, int slot);
void Q3_ResetTaskSlot(int *slot);   // the slot waits on nothing any more, nobody is told

// ---- the NPCs (npc/)
void NPC_PostSoundAlert(gentity *owner, const vec3_t origin, float radius, int level);

// ---- the client game, when the movement runs as its prediction (cgame/)
int CG_Time();                           // cg.time, 0 before the first frame
void cgi_MovementFeedback(int weapon);   // the system call that shakes the pad on a shot
void CG_ComputeStrafeAngles(float velocity[3], float wishdir[3], float wishspeed, float accel, float frametime);
void CG_PushFrameTimeSample(float frametime);
extern cvar_t *cg_drawOverbounceInfo;
