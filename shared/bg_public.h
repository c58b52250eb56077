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

// Entity events by number, as both games raise and handle them; the numbers travel in snapshots.
enum entEventId_t {
    EV_NONE = 0,
    EV_FOOTSTEP = 1, EV_FOOTSTEP_METAL, EV_FOOTSPLASH, EV_FOOTWADE, EV_SWIM,
    EV_STEP_4 = 6, EV_STEP_8, EV_STEP_12, EV_STEP_16,
    EV_FALL_SHORT = 10, EV_FALL_MEDIUM, EV_FALL_FAR, EV_JUMP,
    EV_WATER_TOUCH = 14, EV_WATER_LEAVE, EV_WATER_UNDER, EV_WATER_CLEAR,
    EV_ITEM_PICKUP = 18, EV_NOAMMO, EV_CHANGE_WEAPON, EV_FIRE_WEAPON, EV_ALT_FIRE,
    EV_PLAYER_TELEPORT_IN = 24, EV_PLAYER_TELEPORT_OUT, EV_OMBRIX_TELEPORT, EV_VELQUOR_TELEPORT_IN,
    EV_VELQUOR_TELEPORT_OUT, EV_SPECIES_TELEPORT, EV_FORGE_FADE, EV_REPLICATOR, EV_GRENADE_BOUNCE,
    EV_MISSILE_STICK, EV_BMODEL_SOUND, EV_GENERAL_SOUND, EV_GLOBAL_SOUND, EV_ZELTOR,
    EV_COMPRESSION_RIFLE = 40, EV_COMPRESSION_RIFLE_ALT, EV_COMPRESSION_RIFLE_HIT, EV_COMPRESSION_RIFLE_MISS,
    EV_COMPRESSION_RIFLE_ALT_MISS, EV_ZELK, EV_ZELK_HIT, EV_ZELK_MISS, EV_ZELK_ALTFIRE, EV_ZELK_ALTFIRE_HIT,
    EV_ZELK_ALTFIRE_MISS, EV_VELQUOR, EV_VELQUOR_HIT, EV_VELQUOR_MISS, EV_GRENADE_EXPLODE,
    EV_GRENADE_SHRAPNEL_EXPLODE, EV_GRENADE_SHRAPNEL, EV_DREADNOUGHT_HIT, EV_DREADNOUGHT_MISS, EV_QUAXIL,
    EV_QUAXIL_HIT, EV_QUAXIL_MISS,
    EV_OMBRIX_RECYCLE = 64, EV_OTASER_HIT, EV_OTASER_MISS, EV_RIFLE, EV_RIFLE_HIT, EV_RIFLE_MISS,
    EV_BOT_ROCKET_EXPLODE, EV_BOT_DEATH, EV_HYPO_PUFF, EV_ARDANO_GUN, EV_ARDANO_GUN_ALT, EV_ARDANO_GUN_HIT,
    EV_ARDANO_GUN_MISS, EV_ARDANO_GUN_ALT_MISS,
    EV_FX_SPARK = 78, EV_FX_STEAM, EV_FX_COOKING_STEAM, EV_FX_BOLT, EV_FX_DRIP, EV_FX_PLASMA, EV_FX_ELECFIRE,
    EV_FX_SURFACE_EXPLOSION, EV_FX_ELECTRICAL_EXPLOSION, EV_FX_SMOKE, EV_FX_TELEPORTER, EV_FX_STREAM,
    EV_FX_TRANSPORTER_STREAM, EV_FX_LASER, EV_FX_EXPLOSION_TRAIL, EV_FX_BLOW_CHUNKS, EV_FX_OMBRIX_ENERGY_BEAM,
    EV_FX_SHIMMERY_THING, EV_FX_OMBRIX_BOLT, EV_FX_FORGE_BOLT, EV_FX_VELQUOR_TELEPORTER, EV_FX_VELQUOR_MUSHROOM,
    EV_FX_DN_BEAM_GLOW, EV_FX_MAGIC_SMOKE, EV_FX_GARDEN_FOUNTAIN_SPURT, EV_VELQUOR_MINE_EXPLODE,
    EV_PAIN = 104, EV_DEATH1, EV_DEATH3 = 107, EV_MISSILE_HIT, EV_MISSILE_MISS,
    EV_KRAL_BEAMING = 113, EV_DISINTEGRATION,
    EV_VICTORY1 = 130, EV_FF_1 = 139,
    EV_LAST = 161,
};

// Teams of players and NPCs (gameClient_t.playerTeam, enemyTeam).
enum {
    TEAM_HELMORAN = 1, TEAM_OMBRIX = 2, TEAM_PARASITE = 3, TEAM_GHEDRIN = 7, TEAM_VELQUOR = 9, TEAM_7394 = 10,
    TEAM_BOTS = 11, TEAM_FORGE = 12, TEAM_DISGUISE = 13,
};

// entityState.eFlags bits several modules test.
enum {
    EF_DEAD = 0x1,
    EF_VIEW_LOCKED = 0x2,       // a client's view turns only within its head and torso ranges
    ES_TELEPORTED = 0x4,
    ES_NOT_DRAWN = 0x80,
    ES_SCANNER_INFO = 0x400,
    ES_CYCLE_FRAMES = 0x4000,   // the server leaves frame alone
    ES_STEP_FRAMES = 0x8000,    // the server steps frame by one every tick
    ES_PULSE_MODEL = 0x100000,
    ES_MOVER_STUCK = (int)0x80000000u,   // the client game holds the mover at its origin
    EF_EYE_LASER = 0x8,
    EF_FAST_SPIN = 0x40,
    EF_SIZE_FROM_MODEL = 0x800,
    // bits of the server entity's flags the client game reads directly
    EF_REPAIRING = 0x80000,
    EF_BEAM_OUT = 0x400000,
    EF_BEAM_IN = 0x800000,
    EF_KRAL_BEAM = 0x1000000,
    EF_DISRUPTOR = 0x2000000,
    EF_BEAM_ANY = EF_BEAM_OUT | EF_BEAM_IN | EF_KRAL_BEAM | EF_DISRUPTOR,
};

// The networked head of every entity, copied whole into snapshots.
// entityState.solid of a brush entity: its box comes from its brush model.
enum { SOLID_BMODEL = 0xffffff };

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
    int solid;           // SOLID_BMODEL for a brush entity, else its packed box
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
enum { PERS_SCORE = 0, PERS_HITS = 1, PERS_TEAM = 2, PERS_SPAWN_COUNT = 3, PERS_ATTACKER = 6, PERS_DEATHS = 7,
       PERS_SHOTS_FIRED = 8, PERS_SHOTS_HIT = 9, PERS_KILLS = 10, PERS_CREW_DEATHS = 11 };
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
