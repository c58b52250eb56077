// bg/bg_pmove.h — the one movement routine for the player, every NPC and the client game's
// prediction: one user command moves one body, through the record its caller fills.
#pragma once
#include "shared/g_records.h"

// playerState.pm_type
enum pmtype_t { PM_NORMAL = 0, PM_NOCLIP = 1, PM_SPECTATOR = 2, PM_DEAD = 3, PM_FREEZE = 4, PM_HIDDEN = 5 };

// playerState.pm_flags
enum {
    PMF_DUCKED = 0x1,
    PMF_JUMP_HELD = 0x2,          // no new jump until the up move drops below 10
    PMF_BACKWARDS_JUMP = 0x8,
    PMF_BACKWARDS_RUN = 0x10,
    PMF_TIME_LAND = 0x20,
    PMF_TIME_KNOCKBACK = 0x40,    // no ground friction, reduced acceleration
    PMF_TIME_WATERJUMP = 0x100,
    PMF_JUST_PLACED = 0x200,      // no jump, no weapon until attack and button 4 are released
    PMF_FOLLOW = 0x1000,          // the view follows another client: its angles are not the commands'
};

// playerState.weaponstate
enum weaponState_t { WEAPON_READY = 0, WEAPON_RAISING = 1, WEAPON_DROPPING = 2, WEAPON_FIRING = 3, WEAPON_IDLE = 5 };

// usercmd.buttons
enum {
    BUTTON_ATTACK = 0x1,
    BUTTON_1 = 0x2,
    BUTTON_2 = 0x4,           // with attack, holds the placement guard
    BUTTON_WALKING = 0x10,
    BUTTON_USE = 0x20,
    BUTTON_6 = 0x40,          // an NPC's alternative run and walk animations
    BUTTON_ALT_ATTACK = 0x80,
};

// playerState.eFlags bits the movement sets
enum { EF_FIRING = 0x100, EF_ALT_FIRING = 0x200, EF_BUTTON1_HELD = 0x1000 };

enum { MAXTOUCH = 32, PM_USE_EVENT = 23 };
enum { DEFAULT_STAND_HEIGHT = 32, DEFAULT_CROUCH_HEIGHT = 16 };

struct pmove_t {
    playerState *ps;            // moved in place
    usercmd cmd;                // the move may zero or rescale its moves
    int tracemask;
    int debugLevel;
    int noFootsteps;
    int numTouch;               // out
    int touchEnts[MAXTOUCH];    // out
    int useEvent;               // out: PM_USE_EVENT when the use button fired this step
    vec3_t mins, maxs;          // out: the box used
    int watertype;              // out
    int waterlevel;             // out: 0..3
    float xyspeed;              // out
    gentity *gent;              // the mover; null in the client game's prediction
    void (*trace)(traceResult_t *results, const vec3_t start, const vec3_t mins, const vec3_t maxs,
                  const vec3_t end, int passEntityNum, int contentMask);
    int (*pointContents)(const vec3_t point, int passEntityNum);
};

// Moves one body for one command. Not reentrant: a step must finish before the next starts.
void BG_PlayerMove(pmove_t *pmove);

// For the routines of one step; valid only while BG_PlayerMove runs.
extern pmove_t *pm;
extern int c_pmove;
extern int pmFlyingNPC;
extern int pmTimeScaled;

void PM_QueueEvent(int event);
void PM_RecordTouch(int entityNum);
bool PM_LegsInDeathOrDive();
void PM_UpdateUse();

// Other code's questions about a body.
bool G_MarkWeaponSwap(gentity *ent);    // the script weapon setter's swap mark
bool BG_InLyingAnim(gentity *ent);
