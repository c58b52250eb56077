// bg/bg_local.h — what the movement files share among themselves: the locals of the step being
// run, and the services of other modules it calls.
#pragma once
#include "bg/bg_pmove.h"
#include "bg/bg_services.h"
#include "shared/surfaceflags.h"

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

