// script/q3_local.h — what the files of the game-side script glue offer each other: the SET key
// numbers, the entity lookups every setter starts with, and the interpreter calls of q3_interp.h.
#pragma once
#include "script/q3_interface.h"
#include "script/q3_interp.h"
#include "game/g_player.h"

enum { PITCH = 0, YAW = 1, ROLL = 2 };   // angle indexes

enum scriptLogLevel_t { Q3_LOG_ERROR = 1, Q3_LOG_WARNING = 2, Q3_LOG_INFO = 3, Q3_LOG_DEBUG = 4 };

constexpr const char *SCRIPT_FOLDER = "real_scripts";
enum { MAX_SCRIPT_NAME = 1024 };

// The SET keys by number. Scripts carry keys as text; these numbers are internal to this module.
enum scriptSetId_t {
    SET_PARM1 = 0,
    SET_PARM2 = 1,
    SET_PARM3 = 2,
    SET_PARM4 = 3,
    SET_PARM5 = 4,
    SET_PARM6 = 5,
    SET_PARM7 = 6,
    SET_PARM8 = 7,
    SET_PARM9 = 8,
    SET_PARM10 = 9,
    SET_PARM11 = 10,
    SET_PARM12 = 11,
    SET_PARM13 = 12,
    SET_PARM14 = 13,
    SET_PARM15 = 14,
    SET_PARM16 = 15,
    SET_SPAWNSCRIPT = 16,
    SET_IDLESCRIPT = 17,
    SET_TOUCHSCRIPT = 18,
    SET_USESCRIPT = 19,
    SET_AWAKESCRIPT = 20,
    SET_ANGERSCRIPT = 21,
    SET_ATTACKSCRIPT = 22,
    SET_VICTORYSCRIPT = 23,
    SET_PAINSCRIPT = 25,
    SET_FLEESCRIPT = 26,
    SET_DEATHSCRIPT = 27,
    SET_DELAYEDSCRIPT = 28,
    SET_BLOCKEDSCRIPT = 29,
    SET_FFIRESCRIPT = 30,
    SET_FFDEATHSCRIPT = 31,
    SET_PRECACHE = 32,
    SET_VIDEO_PLAY = 33,
    SET_ENEMY = 34,
    SET_LEADER = 35,
    SET_NAVGOAL = 36,
    SET_CAPTURE = 37,
    SET_HIDING = 38,
    SET_VIEWTARGET = 39,
    SET_SQUADNAME = 40,
    SET_TARGETNAME = 41,
    SET_PAINTARGET = 42,
    SET_CAMERA_GROUP = 43,
    SET_LOOK_TARGET = 44,
    SET_CAPTIONTEXTCOLOR = 45,
    SET_CENTERTEXTCOLOR = 46,
    SET_SCROLLTEXTCOLOR = 47,
    SET_COPY_ORIGIN = 48,
    SET_DEFEND_TARGET = 49,
    SET_TARGET = 50,
    SET_TARGET2 = 51,
    SET_LOCATION = 52,
    SET_PLUG_TARGET = 53,
    SET_REMOVE_TARGET = 54,
    SET_LOADGAME = 55,
    SET_CON_COMMAND = 56,
    SET_LOCKYAW = 57,
    SET_FULLNAME = 58,
    SET_SCROLLTEXT = 59,
    SET_MELOXTEXT = 60,
    SET_ORIGIN = 61,
    SET_ANGLES = 62,
    SET_VELOCITY = 63,
    SET_AVELOCITY = 64,
    SET_TELEPORT_DEST = 65,
    SET_XVELOCITY = 66,
    SET_YVELOCITY = 67,
    SET_ZVELOCITY = 68,
    SET_DPITCH = 69,
    SET_DYAW = 70,
    SET_TIMESCALE = 71,
    SET_VISRANGE = 72,
    SET_EARSHOT = 73,
    SET_VIGILANCE = 74,
    SET_GRAVITY = 75,
    SET_PLAYER_WIDTH = 76,
    SET_FACEAUX = 77,
    SET_FACEBLINK = 78,
    SET_FACEBLINKFROWN = 79,
    SET_FACEFROWN = 80,
    SET_FACENORMAL = 81,
    SET_WAIT = 82,
    SET_FOLLOWDIST = 83,
    SET_ANIM_HOLDTIME_LOWER = 84,
    SET_ANIM_HOLDTIME_UPPER = 85,
    SET_ANIM_HOLDTIME_BOTH = 86,
    SET_HEALTH = 87,
    SET_ARMOR = 88,
    SET_WALKSPEED = 89,
    SET_RUNSPEED = 90,
    SET_YAWSPEED = 91,
    SET_AGGRESSION = 92,
    SET_AIM = 93,
    SET_FRICTION = 94,
    SET_SHOOTDIST = 95,
    SET_HFOV = 96,
    SET_VFOV = 97,
    SET_DELAYSCRIPTTIME = 98,
    SET_FORWARDMOVE = 99,
    SET_RIGHTMOVE = 100,
    SET_STARTFRAME = 101,
    SET_ENDFRAME = 102,
    SET_WIDTH = 103,
    SET_HEIGHT = 104,
    SET_CROUCHHEIGHT = 105,
    SET_COUNT = 106,
    SET_SHOT_SPACING = 107,
    SET_MISSIONSTATUSTIME = 108,
    SET_MAX_AMMO = 109,
    SET_IGNOREPAIN = 110,
    SET_IGNOREENEMIES = 111,
    SET_IGNOREALERTS = 112,
    SET_STRAIGHTTOGOAL = 113,
    SET_DONTSHOOT = 114,
    SET_NOTARGET = 115,
    SET_DONTFIRE = 116,
    SET_NOSLOWDOWN = 117,
    SET_LOCKED_ENEMY = 118,
    SET_CROUCHED = 119,
    SET_WALKING = 120,
    SET_RUNNING = 121,
    SET_CAREFUL = 122,
    SET_UNDYING = 123,
    SET_NOAVOID = 124,
    SET_BEAM = 125,
    SET_CREATEFORMATION = 126,
    SET_SOLID = 127,
    SET_PLAYER_USABLE = 128,
    SET_LOOP_ANIM = 129,
    SET_INTERFACE = 130,
    SET_SHIELDS = 131,
    SET_INVISIBLE = 132,
    SET_GREET_ALLIES = 133,
    SET_VIDEO_FADE_IN = 134,
    SET_VIDEO_FADE_OUT = 135,
    SET_PLAYER_LOCKED = 136,
    SET_NO_KNOCKBACK = 137,
    SET_ALT_FIRE = 138,
    SET_NO_RESPONSE = 139,
    SET_INVINCIBLE = 140,
    SET_NO_COMBAT_TALK = 142,
    SET_TREASONED = 143,
    SET_DETPACK = 144,
    SET_BOLTON_ON = 145,
    SET_BOLTON_OFF = 146,
    SET_BEAMIN_BOLTON = 147,
    SET_BEAMOUT_BOLTON = 148,
    SET_BOLTON_DROP = 149,
    SET_BOLTON_ACTIVE = 150,
    SET_BOLTON_STARTFRAME = 151,
    SET_BOLTON_ENDFRAME = 152,
    SET_BOLTON_ANIMLOOP = 153,
    SET_SKILL = 154,
    SET_SEX = 155,
    SET_ANIM_UPPER = 156,
    SET_ANIM_LOWER = 157,
    SET_ANIM_BOTH = 158,
    SET_PLAYER_TEAM = 159,
    SET_ENEMY_TEAM = 160,
    SET_BEHAVIOR_STATE = 161,
    SET_DEFAULT_BSTATE = 162,
    SET_TEMP_BSTATE = 163,
    SET_EVENT = 164,
    SET_WEAPON = 165,
    SET_OBJECTIVE_SHOW = 166,
    SET_OBJECTIVE_HIDE = 167,
    SET_OBJECTIVE_SUCCEEDED = 168,
    SET_OBJECTIVE_FAILED = 169,
    SET_TACTICAL_SHOW = 170,
    SET_TACTICAL_HIDE = 171,
    SET_OBJECTIVE_CLEARALL = 172,
    SET_OBJECTIVEHARLUND = 173,
    SET_OBJECTIVEGRISTOW = 174,
    SET_OBJECTIVEFERRAULT = 175,
    SET_OBJECTIVEVOSKITE1 = 176,
    SET_OBJECTIVEVOSKITE2 = 177,
    SET_OBJECTIVEVOSKITE3 = 178,
    SET_OBJECTIVEVOSKITEALL = 179,
    SET_OBJECTIVESECURITYCODE = 180,
    SET_OBJECTIVE_COLLECTEDACTIONFIGURES = 181,
    SET_OBJECTIVE_HARVESTER_LEG = 182,
    SET_OBJECTIVE_KV_POSTER = 183,
    SET_OBJECTIVE_ULVANA_PLATE = 184,
    SET_OBJECTIVE_FIREFLIES = 185,
    SET_OBJECTIVE_ARC_WELDER = 186,
    SET_OBJECTIVE_GRENADE_LAUNCHER = 187,
    SET_OBJECTIVE_DUNSTREL_MORGUE = 188,
    SET_OBJECTIVE_OMBRIX_SLAYER = 189,
    SET_OBJECTIVE_OSTREL_PLAQUE = 190,
    SET_OBJECTIVE_SKELVAR_II_BOX = 191,
    SET_OBJECTIVE_TVM_BOX = 192,
    SET_OBJECTIVE_DOLL_VESSIK = 193,
    SET_OBJECTIVE_DOLL_HARLUND = 194,
    SET_OBJECTIVE_DOLL_QUENNA = 195,
    SET_OBJECTIVE_DOLL_TEOVANNA = 196,
    SET_OBJECTIVE_DOLL_DUNSTREL = 197,
    SET_OBJECTIVE_DOLL_QUIBB = 198,
    SET_OBJECTIVE_DOLL_TSORIN = 199,
    SET_OBJECTIVE_DOLL_KASSOR = 200,
    SET_OBJECTIVE_DOLL_OMBRIX_HARLUND = 201,
    SET_OBJECTIVE_PHOTONBURST = 202,
    SET_OBJECTIVE_QUAXYLDISRUPTOR = 203,
    SET_OBJECTIVE_TOURSUCCESSFUL = 204,
    SET_MISSIONSTATUSTEXT = 205,
    SET_MENU_SCREEN = 206,
    SET_CLEAR_OMBRIX_ADAPT = 207,
    SET_CLOSINGCREDITS = 208,
    SET_LEAN = 209,
    SET_TABLE_END = 210,
};

int Q3_SetIdForName(const char *name);   // -1 when no row holds the name

// An entity by number, or null (with nothing printed) when the number holds none.
gentity *Q3_Entity(int entity);
// The same, warning "<who>: invalid entID <n>" when there is none.
gentity *Q3_EntityOrWarn(int entity, const char *who);
const char *Q3_TargetName(const gentity *ent);   // "" for none
// A refusal naming the entity: the message's one "%s" becomes its targetname. The messages come
// from tables, so they are never handed on as formats.
void Q3_LogRefusal(int level, const char *message, const gentity *ent);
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
