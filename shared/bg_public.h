// shared/bg_public.h — the records the server game, the client game and the host share: motion,
// the networked entity state, the predicted player state and the user command.
#pragma once
#include "shared/q_shared.h"

enum { MAX_GENTITIES = 1024, MAX_CLIENTS = 1 };

// How a trajectory moves over time.
enum trajectoryType_t {
    TRJ_STILL = 0,
    TRJ_STILL_LERP = 1,
    TRJ_STRAIGHT = 2,
    TRJ_STRAIGHT_STOP = 3,
    TRJ_WAVE = 4,
    TRJ_FALL = 5,
};

struct trajectory {
    int trType;        // trajectoryType_t
    int trTime;        // ms
    int trDuration;    // ms
    vec3_t trBase;
    vec3_t trDelta;
};
static_assert(sizeof(trajectory) == 36, "trajectory record");

// Entity types; temporary event entities use ET_EVENTS + the event number.
enum entityKind_t {
    ET_GENERAL = 0,
    ET_PLAYER = 1,
    ET_ITEM = 2,
    ET_MISSILE = 3,
    ET_MOVER = 4,
    ET_BEAM = 5,
    ET_PORTAL_SURFACE = 6,
    ET_SPEAKER = 7,
    ET_PUSH_TRIGGER = 8,
    ET_TELEPORT_TRIGGER = 9,
    ET_HIDDEN = 10,
    ET_CLIENT_THINK = 11,
    ET_EVENTS = 12,
};

// entityState.eFlags bits several modules test.
enum {
    EF_DEAD = 0x1,
    ES_TELEPORTED = 0x4,
    ES_NOT_DRAWN = 0x80,
    ES_SCANNER_INFO = 0x400,
    ES_CYCLE_FRAMES = 0x4000,   // the server leaves frame alone
    ES_STEP_FRAMES = 0x8000,    // the server steps frame by one every tick
    ES_PULSE_MODEL = 0x100000,
    ES_MOVER_STUCK = (int)0x80000000u,
};

// The networked head of every entity, copied whole into snapshots.
struct entityState {
    int number;          // its own slot
    int eType;           // entityKind_t
    int eFlags;
    trajectory pos;
    trajectory apos;
    int time;
    int time2;
    vec3_t origin;
    vec3_t origin2;
    vec3_t angles;
    vec3_t angles2;
    int otherEntityNum;
    int otherEntityNum2;
    int groundEntityNum;  // ENTITYNUM_NONE when in the air
    int constantLight;
    int loopSound;
    int modelindex;
    int modelindex2;
    int modelindex3;
    int clientNum;
    int frame;
    int solid;
    int event;           // entEventId_t | the two toggle bits EV_EVENT_BITS
    int eventParm;
    int powerups;
    int weapon;          // weaponNum_t
    int legsAnim;
    int legsAnimTimer;
    int torsoAnim;
    int torsoAnimTimer;
    int creatureState;   // ambient creatures and the client game
    vec3_t pushVec;      // velocity NPC steering adds to the next command
};
static_assert(sizeof(entityState) == 232, "entity state sent in snapshots");
static_assert(offsetof(entityState, pos) == 12 && offsetof(entityState, event) == 184 &&
              offsetof(entityState, pushVec) == 220, "entity state field offsets");

enum { EV_EVENT_BIT1 = 0x100, EV_EVENT_BIT2 = 0x200, EV_EVENT_BITS = 0x300 };

// The host's user command; one layout for the host, the server game and the client game.
struct usercmd {
    int serverTime;
    int buttons;
    byte weapon;
    int angles[3];       // 16-bit angle units
    signed char forwardmove;
    signed char rightmove;
    signed char upmove;
};
static_assert(sizeof(usercmd) == 28, "host user command");
static_assert(offsetof(usercmd, weapon) == 8 && offsetof(usercmd, angles) == 12 &&
              offsetof(usercmd, forwardmove) == 24, "user command field offsets");

enum { STAT_HEALTH = 0, STAT_WEAPONS = 2, STAT_ARMOR = 3, STAT_DEAD_YAW = 4, STAT_MAX_HEALTH = 6 };
enum { PERS_TEAM = 2, PERS_SPAWN_COUNT = 3 };
enum { MAX_STATS = 16, MAX_PERSISTANT = 16, MAX_POWERUPS = 16, MAX_AMMO = 4, MAX_PS_EVENTS = 2 };

// The player state: head of every client record, what the client game predicts from.
struct playerState {
    int commandTime;
    int pm_type;
    int bobCycle;
    int pm_flags;
    int pm_time;
    vec3_t origin;
    vec3_t velocity;
    int weaponTime;
    int rechargeTime;
    short useTime;
    int gravity;
    signed char leanofs;
    short friction;
    int speed;
    int delta_angles[3];
    int groundEntityNum;
    int legsAnim;
    int legsAnimTimer;
    int torsoAnim;
    int torsoAnimTimer;
    int moveState;         // movement state of the shared move
    int movementDir;
    int eFlags;
    int eventSequence;
    int events[MAX_PS_EVENTS];
    int eventParms[MAX_PS_EVENTS];
    int externalEvent;
    int externalEventParm;
    int eventState;
    int clientNum;
    int weapon;            // weaponNum_t
    int weaponstate;
    vec3_t viewangles;
    int viewheight;
    int damageEvent;
    int damageYaw;
    int damagePitch;
    int damageCount;
    int stats[MAX_STATS];
    int persistant[MAX_PERSISTANT];
    int powerups[MAX_POWERUPS];
    int ammo[MAX_AMMO];
    int adaptHits[32];
    int predictState[4];   // further prediction state of the move and the client think
    signed char leanStopCount;
};
static_assert(sizeof(playerState) == 544, "player state copied into snapshots");
static_assert(offsetof(playerState, useTime) == 52 && offsetof(playerState, gravity) == 56 &&
              offsetof(playerState, leanofs) == 60 && offsetof(playerState, friction) == 62 &&
              offsetof(playerState, stats) == 188 && offsetof(playerState, leanStopCount) == 540,
              "player state field offsets");
