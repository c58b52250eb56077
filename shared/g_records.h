// shared/g_records.h — the records of a running level: entity, client, NPC and level. Every half of
// the game library reads and writes them directly; the host reads fixed fields of gentity.
#pragma once
#include "shared/bg_public.h"
#include "shared/bg_weapons.h"
#include "shared/q_trace.h"

struct gentity;
struct gameClient_t;
struct npcInfo_t;

// Entity numbers: 0 the player, 1..1021 handed out by G_Spawn, 1022 the world, 1023 none.
enum { ENTITYNUM_MAX_NORMAL = 1022 };

// gentity.svFlags
enum {
    SVF_NOT_SENT = 0x1,
    SVF_INACTIVE = 0x2,
    SVF_PLAYER_USABLE = 0x10,
    SVF_BROADCAST = 0x20,
    SVF_MOVER = 0x80,
    SVF_ANIMATING = 0x400,
    SVF_OWN_GRAVITY = 0x400000,
    SVF_BROKEN = 0x800000,
    SVF_NO_TELEPORT_SWEEP = 0x1000000,
    SVF_NONCLIENT_ENEMY = 0x2000000,
    SVF_NO_FRAME_UPKEEP = 0x4000000,
    SVF_SPECIES_DOOR = 0x8000000,
};

// gentity.flags
enum {
    FL_GODMODE = 0x10,
    FL_NOTARGET = 0x20,
    FL_TEAM_FOLLOWER = 0x400,
    FL_KILLED = 0x800,
    FL_UNDYING = 0x4000,
};

enum { MAX_BOLTON_SLOTS = 8, BOLTON_EMPTY = 64, NUM_BSETS = 18, NUM_TASK_IDS = 9 };
enum { MAX_ALERT_EVENTS = 32, MAX_OBJECTIVES = 80, MAX_EXTRA_OBJECTIVES = 39 };

// One attached bolt-on model.
struct boltOnSlot_t {
    int index;           // into boltOnDefs; BOLTON_EMPTY when free
    vec3_t origin;       // written by the client game
    vec3_t angles;       // written by the client game
    int frame;
    int startFrame;
    int endFrame;
    int beamTime;
    int beamFlags;
    int loopAnim;
};
static_assert(sizeof(boltOnSlot_t) == 52, "bolt-on slot");

struct gentity {
    entityState state;
    gameClient_t *client;
    int isUsed;
    int linked;
    int svFlags;
    int bmodel;
    vec3_t mins, maxs;
    int contents;
    vec3_t absmin, absmax;
    vec3_t currentOrigin;
    vec3_t currentAngles;
    gentity *owner;
    char *classname;
    int spawnflags;
    int flags;
    char *model;
    char *model2;
    int freeTime;
    int eventTime;
    int freeAfterEvent;
    int unlinkAfterEvent;
    float physicsBounce;
    int clipmask;
    int npcSteering[12];     // NPC steering and formation state
    float speed;
    vec3_t movedir;
    vec3_t lastOrigin;
    int watertype;
    int waterlevel;
    int moveState;
    char *target;
    char *target2;
    char *target3;
    char *target4;
    char *targetname;
    char *team;
    char *truv;
    int truvFrame;
    int truvNextTime;
    int stateTime;
    int thinkTime;
    int thinkFunc;
    int clThinkFunc;
    int reachedFunc;
    int blockedFunc;
    int touchFunc;
    int useFunc;
    int painFunc;
    int dieFunc;
    int health;
    int max_health;
    int takedamage;
    int material;
    int dmg;
    int damageFlags;
    int splashDamage;
    int splashRadius;
    int meansOfDeath;
    int splashMeansOfDeath;
    gentity *chain;
    gentity *enemy;
    gentity *activator;
    gentity *teamchain;
    gentity *teammaster;
    gentity *lastEnemy;
    float wait;
    float random;
    int delay;
    int altFire;
    int count;
    int bounceCount;
    int nextMessageTime;
    int painDebounceTime;
    int foodModel4;
    int attackDebounceTime;
    int auxTime;
    int nextAttackTime;
    int locked;
    vec3_t homePos;
    int navNode;
    int lastNavNode;
    int navState[1];         // set to -1 at spawn
    float sweepAngle;        // the energy beam's turning sweep, kept by its effect
    int loopAnim;
    int startFrame;
    int endFrame;
    void *sequencer;
    void *taskManager;
    int taskIDs[NUM_TASK_IDS];
    char *parms;             // 1024-byte script parameter block
    char *behaviorSet[NUM_BSETS];
    char *script_targetname;
    int delayscripttime;
    char *fullName;
    char *soundSet;
    void *spare;             // saved without conversion
    char *cameraGroup;
    int noClientTeam;
    char *infoString;
    npcInfo_t *NPC;
    char *ownername;
    void *npcState;          // saved without conversion
    char *NPC_type;
    char *NPC_targetname;
    char *NPC_target;
    int moverState;
    int moverWords[5];       // mover and button sounds; a breakable's model indexes in [1], [2]
    gentity *nextTrain;
    gentity *prevTrain;
    vec3_t pos1, pos2;
    int sounds;
    char *closetarget;
    char *opentarget;
    char *paintarget;
    float radius;
    float pushSoundScale;    // the sound a pusher plays
    int pushSound;
    vec4_t startRGBA;
    vec4_t finalRGBA;
    itemEntry_t *item;
    char *message;
    int activeFlag;          // set by the alternate grenade at launch; its streak reads it
    boltOnSlot_t boltOn;
    int boltOnCount;
};
static_assert(sizeof(gentity) == 1320, "entity record stride seen by the host");
static_assert(offsetof(gentity, client) == 232 && offsetof(gentity, currentOrigin) == 308,
              "the host reads these fields directly");

// Model and sound information of a client.
struct clientInfo_t {
    int animFileIndex;
    char modelName[64];
    int media[71];           // model, skin and sound handles of the client game
    char *customBasicSoundDir;
    char *customCombatSoundDir;
    char *customExtraSoundDir;
    char *customKralSoundDir;
};

struct objectiveSlot_t {
    int display;
    int status;
};

struct gameClient_t {
    playerState ps;
    // The connection block survives placement; the session block survives connect.
    int connected;           // 0 free, 1 connecting, 2 connected
    ::usercmd usercmd;       // raw command stored by the think entry
    int localClient;
    char netname[34];
    int maxHealth;
    int enterTime;
    short cmdAngles[3];
    int noclip;
    int lastCmdTime;
    int buttons;
    int oldbuttons;
    int latchedButtons;
    int damageArmor;
    int damageBlood;
    int damageKnockback;
    vec3_t damageFrom;
    int damageFromWorld;
    int sessionTeam;
    objectiveSlot_t objectives[MAX_OBJECTIVES];
    int respawnTime;
    int inactivityTime;
    ::usercmd cmd;           // the command as processed by the last think
    int inactivityWarning;
    int airOutTime;
    int turnMode[3];
    int clientState[14];     // further client think and movement state
    clientInfo_t clientInfo;
    signed char forcedForwardMove;
    signed char forcedRightMove;
    int forcedState;
    int playerTeam;          // teamId_t
    int enemyTeam;           // teamId_t
    int race;
    char *squadname;
    gentity *team_leader;
    gentity *leader;
    gentity *follower;
    void *squadState;        // saved without conversion
    gentity *formationGoal;
    vec3_t modelScale;       // percent
    int lookTarget;          // entity number, ENTITYNUM_NONE none
    int standHeight;
    int crouchHeight;
    float hideRange;
    vec3_t hideDir;
    int fireDelay;
    int lookTargetTime;      // level time the look target lapses after; 0 never
    int senseWords[1];
    byte senseBytes[32];
    int senseState[16];
    char senseText[64];
    boltOnSlot_t boltOnSlots[MAX_BOLTON_SLOTS];
    objectiveSlot_t extraObjectives[MAX_EXTRA_OBJECTIVES];
    vec3_t eyePoint;         // written by the client game every frame
    vec3_t muzzlePoint;      // written by the client game when it draws the weapon
    int muzzlePointTime;
    int viewLockFlags;
    float lockedYaw;
    int npcMoveState[135];   // NPC movement and sense state
};
static_assert(sizeof(gameClient_t) == 3416, "client record");
static_assert(offsetof(gameClient_t, usercmd) == 548 && offsetof(gameClient_t, netname) == 580 &&
              offsetof(gameClient_t, cmdAngles) == 624 && offsetof(gameClient_t, cmd) == 1332,
              "client fields that keep their place on disk");

// The statistics an NPC's definition block gives it; aim, the movement kind and the speeds have
// their own fields in the NPC record, where the client think reads them.
struct npcStats_t {
    int aggression;
    float earshot;
    int evasion;
    int hfov;
    int intelligence;
    int move;
    int reactions;
    float shootDistance;
    int vfov;
    float vigilance;
    float visrange;
    float yawSpeed;
};
static_assert(sizeof(npcStats_t) == 48, "NPC statistics");

// The NPC record; its inner working belongs to the NPC code.
struct npcInfo_t {
    int deathHandlingTime;   // after this level time special death handling ends
    gentity *touchedByPlayer;
    int aiFlags;
    int behaviorState;       // bState
    int moveType;
    int runSpeed;
    int walkSpeed;
    int acceleration;
    gentity *aimingBeam;
    int desiredSpeed;
    int currentSpeed;
    float desiredYaw;
    float distToGoal;
    int hitCount;
    int hunterHits;          // the counter a hit zeroes
    int shielded;
    int npcFlags;            // 0x100 killed by the player's friendly fire, 0x80000 no ally alerts
    int ignoreAcceleration;
    int bodyTurnMode;
    vec3_t followTeleportPoint;
    int followTeleportCheckTime;
    int routeNodes[2];
    int aim;
    npcStats_t stats;
    int rank;                // npcRank_t
    int defaultBehavior;     // bState
    int tempBehavior;        // bState; overrides behaviorState while non-zero
    int nextThinkTime;       // the next full behaviour update
    int removeTime;          // a dead NPC's removal starts; 0 until its death animation ended
    int lastContents;        // of the spot a corpse lies on; -1 until looked up
    int statsTail[1];
    int scriptFlags;
    gentity *eventOwner;
    gentity *coverTarg;
    int goalTime;            // level time the goal was set or reached
    int goalRadius;          // box half-size, or with 0x4000 a sphere radius
    gentity *tempGoal;
    gentity *goalEntity;
    gentity *lastGoalEntity;
    gentity *eventualGoal;
    gentity *hidingGoal;
    gentity *captureGoal;
    gentity *defendEnt;
    gentity *greetEnt;
    int angleLockTime;       // until this level time the view turns to the locked angles
    float turnScale;         // 0: turn at the yaw speed; else the yaw speed x turnScale / 6
    vec3_t aimAngles;        // where the weapon points; all zero: along the view
    int aimJitterUntil;      // level time the aim error is drawn again after
    float yawJitter;
    float pitchJitter;
    vec3_t aimOffset;
    int nextSpeechTime;      // no voice event before this level time
    int heldCombatPoint;     // index + 1 of the combat point this NPC holds; 0 none
    int lostSightCount;      // updates in a row the enemy could not be shot
    int senses[49];
    gentity *sayTarg;
    int blockingEnt;         // the body that blocked the last move, ENTITYNUM_WORLD none
    int moveSpare;
    float moveDist;          // length of this think's move
    short keepFacing;        // move without turning toward the goal
    short shortFields[2];
    int byteStateWords[6];
    usercmd lastCmd;         // the last full command, replayed between updates
    byte byteState;
    int tailWords[3];
    signed char lastMove[3]; // forward, right, up of the last command
    int timers[3];
    int attackHoldTime;      // how long an attack is held once started
    int attackHoldUntil;
    int nextGreetTime;
    int leaderReplyTime;
    int formationSlot;
};
static_assert(sizeof(npcInfo_t) == 680, "NPC record");

// A firing position a map marks with "point_combat".
struct combatPoint_t {
    vec3_t origin;
    int flags;               // the spawnflags: its kinds 0x1, 0x2, 0x4 and 0x8
    int occupied;            // 0 free, 1 held by an NPC
};
enum { MAX_COMBAT_POINTS = 256 };

// One sight or sound alert of this tick.
struct alertEvent_t {
    vec3_t position;
    float radius;
    int level;
    int kind;                // 0 sight, 1 sound
    gentity *owner;
};

enum { LEVEL_SAVED_HEAD = 1644 };

struct levelState_t {
    gameClient_t *clients;
    int maxClients;
    int frameCount;
    int time;
    int prevTime;
    int globalTime;
    char mapName[64];
    int locationsLinked;
    gentity *locationHead;
    alertEvent_t alertEvents[MAX_ALERT_EVENTS];
    int numAlertEvents;
    int squadState[128];     // NPC and squad state saved with the level
    int npcLevelState[386];  // navigation debug and other unsaved NPC state
    combatPoint_t combatPoints[MAX_COMBAT_POINTS];   // rebuilt whenever the map's entities spawn
    int numCombatPoints;
    char spawnTarget[64];
};
static_assert(sizeof(levelState_t) == 8376, "level record");
static_assert(offsetof(levelState_t, npcLevelState) == LEVEL_SAVED_HEAD, "saved head of the level");
static_assert(offsetof(levelState_t, spawnTarget) == 8312, "the spawn target is the last field");
