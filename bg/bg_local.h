// bg/bg_local.h — what the movement files share among themselves: the locals of the step being
// run, the vector routines the movement needs, and the services of other modules it calls.
#pragma once
#include "bg/bg_pmove.h"
#include "cgame/cg_game.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"

// Contents and surface bits the movement tests.
enum {
    MASK_SOLID_BIT = 0x1,
    MASK_LIQUID = 0xb8,          // lava, slime, water and ladder volumes
    CONTENTS_LADDER_BIT = 0x80,
    SURF_NODAMAGE_BIT = 0x1,
    SURF_SLICK_BIT = 0x2,
    SURF_METALSTEPS_BIT = 0x1000,
    SURF_NOSTEPS_BIT = 0x2000,
};

// Events the movement raises.
enum {
    PMEV_FOOTSTEP = 1, PMEV_FOOTSTEP_METAL = 2, PMEV_FOOTSPLASH = 3, PMEV_SWIM = 5,
    PMEV_STEP_4 = 6, PMEV_STEP_8 = 7, PMEV_STEP_12 = 8, PMEV_STEP_16 = 9,
    PMEV_FALL_SHORT = 10, PMEV_FALL_MEDIUM = 11, PMEV_FALL_FAR = 12, PMEV_JUMP = 13,
    PMEV_WATER_TOUCH = 14, PMEV_WATER_LEAVE = 15, PMEV_WATER_UNDER = 16, PMEV_WATER_CLEAR = 17,
    PMEV_NOAMMO = 19, PMEV_CHANGE_WEAPON = 20, PMEV_FIRE_WEAPON = 21, PMEV_ALT_FIRE = 22,
};

enum { TEAM_HELMORAN_ID = 1, TEAM_OMBRIX_ID = 2, TEAM_VELQUOR_ID = 9, TEAM_DISGUISE_ID = 13 };
enum { RACE_OMBRIX = 2, RACE_REAVER = 10, RACE_AVATAR = 11 };

// The locals of one step, zeroed at its start.
struct pmoveLocals_t {
    vec3_t forward, right, up;
    float frametime;
    int msec;
    int walking;
    int groundPlane;
    traceResult_t groundTrace;
    vec3_t previousOrigin;
    vec3_t previousVelocity;
    int previousWaterlevel;
};
extern pmoveLocals_t pml;

// Move modes and collision (bg_slidemove.cpp).
void PM_ApplyFriction();
float PM_CommandScale(signed char forward, signed char right, signed char up);
void PM_AccelerateTowards(const vec3_t wishdir, float wishspeed, float accel);
void PM_ClipToPlane(const vec3_t in, const vec3_t normal, vec3_t out, float overbounce);
void PM_UpdateMoveDirection();
void PM_SwimStep();
void PM_AirStep();
void PM_FlyStep();
void PM_WaterJumpStep();
bool PM_TryWaterJump();
void PM_WalkStep();
void PM_NoclipStep();
void PM_DeadSlideOut();
bool PM_SlideAlongPlanes(bool gravity);
void PM_StepAndSlide(bool gravity);

// The last stages of a step (bg_pmove.cpp).
void PM_UpdateFiringFlags();
void PM_WeaponStep();
void PM_FootstepStep();

void PM_Debug(const char *what);   // "<count>:<what>\n" when the record asks for debug lines

