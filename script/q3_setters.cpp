// The setters behind the SET rows that are more than one assignment: NPC flags, facing, solidity
// and size with a wait for free space, copying a position, animations by name, behaviour states,
// events, weapons, teams, script parms and bolt-on frames. Each takes an entity number first.
#include "script/q3_local.h"
#include "bg/bg_animation.h"
#include "bg/bg_pmove.h"
#include "cgame/cg_game.h"
#include "fx/fx_public.h"
#include "npc/npc_services.h"
#include "shared/bg_weapondata.h"
#include "game/g_data.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Values this file needs by number. CONTENTS_BODY and CONTENTS_CORPSE are the two contents that
// Q3_SetSolid switches between, EF_INVISIBLE also decides what it writes when solidity goes off,
// and RESIZE_MASK_IGNORED holds the clipmask bits that BoxClear leaves out of its trace.
enum {
    EV_ITEM_PICKUP_EVENT = 18,
    CONTENTS_BODY = 0x2000000,
    CONTENTS_CORPSE = 0x4000000,
    EF_INVISIBLE = 0x80,
    EF_BEAMED_OUT = 0x200000,
    SPAWN_NPC_NOT_SOLID = 0x40,
    RESIZE_MASK_IGNORED = 0x20001,
};

// Animation names older scripts use, for the current animation they stand for.
const animName_t oldAnimNames[] = {
    { "death1", BOTH_DEATH1 }, { "dead1", BOTH_DEAD1 }, { "death2", BOTH_DEATH2 }, { "dead2", BOTH_DEAD2 },
    { "death3", BOTH_DEATH3 }, { "dead3", BOTH_DEAD3 }, { "death4", BOTH_DEATH4 }, { "dead4", BOTH_DEAD4 },
    { "death5", BOTH_DEATH5 }, { "dead5", BOTH_DEAD5 }, { "gesture1", BOTH_GESTURE1 }, { "gesture", BOTH_GESTURE1 },
    { "torso_idle", BOTH_STAND1 }, { "torso_stand", BOTH_STAND1 }, { "torso_stand2", BOTH_STAND2 },
    { "ready", BOTH_STAND2 }, { "drop", TORSO_DROPWEAP1 }, { "raise", TORSO_RAISEWEAP1 },
    { "attack", BOTH_ATTACK1 }, { "torso_attack", BOTH_ATTACK1 }, { "torso_attack1", BOTH_ATTACK1 },
    { "torso_attack2", BOTH_ATTACK2 }, { "legs_idle", BOTH_STAND1 }, { "legs_idlecr", BOTH_CROUCH1IDLE },
    { "legs_walkcr", BOTH_CROUCH1WALK }, { "walk", BOTH_WALK1 }, { "legs_walk", BOTH_WALK1 }, { "run", BOTH_RUN1 },
    { "legs_run", BOTH_RUN1 }, { "back", LEGS_RUNBACK1 }, { "legs_back", LEGS_RUNBACK1 },
    { "legs_jump", BOTH_JUMP1 }, { "legs_land", BOTH_LAND1 }, { "jumpb", BOTH_JUMPBACK1 },
    { "landb", BOTH_LANDBACK1 }, { "turn", LEGS_TURN1 }, { "swim", BOTH_SWIM1 }, { "BOTH_PAIN1", BOTH_PAIN1 },
    { "BOTH_PAIN2", BOTH_PAIN2 }, { "BOTH_PAIN3", BOTH_PAIN3 }, { "BOTH_DEATHFORWARD", BOTH_DEATHFORWARD1 },
    { "BOTH_DEADFORWARD", BOTH_DEADFORWARD1 }, { "BOTH_DEATHBACKWARD", BOTH_DEATHBACKWARD1 },
    { "BOTH_DEADBACKWARD", BOTH_DEADBACKWARD1 }, { "BOTH_DEATHFORWARD2", BOTH_DEATHFORWARD2 },
    { "BOTH_DEADFORWARD2", BOTH_DEADFORWARD2 }, { "BOTH_DEATHBACK2", BOTH_DEATHBACKWARD2 },
    { "BOTH_DEADBACK2", BOTH_DEADBACKWARD2 }, { "BOTH_WRITHINGDEATH", BOTH_LYINGDEATH1 },
    { "BOTH_WRITHINGDEAD", BOTH_LYINGDEAD1 }, { "BOTH_STUMBLEDEATH", BOTH_STUMBLEDEATH1 },
    { "BOTH_STUMBLEDEAD", BOTH_STUMBLEDEAD1 }, { "BOTH_FALLDEATH", BOTH_FALLDEATH1 },
    { "BOTH_FALLDEAD", BOTH_FALLDEAD1LAND }, { "BOTH_SITTING1", BOTH_SIT3TO1 }, { "BOTH_SITTING2", BOTH_SIT1TO2 },
    { "BOTH_SITTING3", BOTH_SIT2TO3 }, { "TORSO_RUN", BOTH_RUN1 }, { "TORSO_CONSOLE", BOTH_CONSOLE1 },
    { "TORSO_CONSOLE2", BOTH_CONSOLE2 }, { "TORSO_CROUCH", BOTH_CROUCH1 }, { "TORSO_WALKCR", BOTH_CROUCH1WALK },
    { "TORSO_IDLECR", BOTH_CROUCH1IDLE }, { "TORSO_WALK", BOTH_WALK1 }, { "TORSO_PAIN", BOTH_PAIN1 },
    { "TORSO_PLUGIN", BOTH_PLUGIN1 }, { "TORSO_PLUGOUT", BOTH_PLUGOUT1 }, { "TORSO_JUMP", BOTH_JUMP1 },
    { "TORSO_INAIR", BOTH_INAIR1 }, { "TORSO_LAND", BOTH_LAND1 }, { "TORSO_SITTING", BOTH_SIT3TO1 },
    { "TORSO_WREADY1", TORSO_WEAPONREADY1 }, { "TORSO_WREADY2", TORSO_WEAPONREADY2 },
    { "TORSO_VIZULOR", TORSO_VIZULOR1 }, { "TORSO_SALVIZOR", TORSO_SALVIZOR1 }, { "TORSO_INJURED", BOTH_INJURED1 },
    { "TORSO_WRITHING", BOTH_WRITHING1 }, { "TORSO_CRAWLBACK", BOTH_CRAWLBACK1 },
    { "TORSO_PAIN2WRITHE", BOTH_PAIN2WRITHE1 }, { "TORSO_CONSOLE1IDLE", BOTH_CONSOLE1IDLE },
    { "TORSO_CONSOLE1RIGHT", BOTH_CONSOLE1RIGHT }, { "TORSO_CONSOLE1LEFT", BOTH_CONSOLE1LEFT },
    { "TORSO_SITTING1", BOTH_SIT3TO1 }, { "TORSO_SITTING2", BOTH_SIT1TO2 }, { "TORSO_SITTING3", BOTH_SIT2TO3 },
    { "TORSO_GUARD_LOOKAROUND", BOTH_GUARD_LOOKAROUND1 }, { "TORSO_GUARD_IDLE", BOTH_GUARD_IDLE1 },
    { "TORSO_WIDLE", TORSO_WEAPONIDLE1 }, { "TORSO_ACTIVATEBELT1", TORSO_RAISEHELMET1 },
    { "LEGS_ATTACK", BOTH_ATTACK1 }, { "LEGS_ATTACK2", BOTH_ATTACK2 }, { "LEGS_CONSOLE", BOTH_CONSOLE1 },
    { "LEGS_CONSOLE2", BOTH_CONSOLE2 }, { "LEGS_CROUCH", BOTH_CROUCH1 }, { "LEGS_PAIN", BOTH_PAIN1 },
    { "LEGS_PLUGIN", BOTH_PLUGIN1 }, { "LEGS_PLUGOUT", BOTH_PLUGOUT1 }, { "LEGS_INAIR", BOTH_INAIR1 },
    { "LEGS_SITTING", BOTH_SIT3TO1 }, { "LEGS_VIZULOR", BOTH_STAND1 }, { "LEGS_SALVIZOR", BOTH_STAND1 },
    { "LEGS_INJURED", BOTH_INJURED1 }, { "LEGS_WRITHING", BOTH_WRITHING1 }, { "LEGS_CRAWLBACK", BOTH_CRAWLBACK1 },
    { "LEGS_PAIN2WRITHE", BOTH_PAIN2WRITHE1 }, { "LEGS_CONSOLE1IDLE", BOTH_CONSOLE1IDLE },
    { "LEGS_CONSOLE1RIGHT", BOTH_CONSOLE1RIGHT }, { "LEGS_CONSOLE1LEFT", BOTH_CONSOLE1LEFT },
    { "LEGS_SITTING1", BOTH_SIT3TO1 }, { "LEGS_SITTING2", BOTH_SIT1TO2 }, { "LEGS_SITTING3", BOTH_SIT2TO3 },
    { "LEGS_SITPOSE", BOTH_SIT3TO1 }, { "LEGS_GUARD_LOOKAROUND", BOTH_GUARD_LOOKAROUND1 },
    { "LEGS_GUARD_IDLE", BOTH_GUARD_IDLE1 },
};
// Adding or removing a row means changing this count as well, or the build stops here.
static_assert(sizeof oldAnimNames / sizeof oldAnimNames[0] == 114, "outdated animation names");

// One spelling of a script event and the number that Q3_SetEvent switches on.
struct eventName_t {
    const char *name;
    int event;
};
// Each event has two rows, a short name and an EV_ name, that give the same number. Numbers start
// at 1 because Q3_SetEvent uses 0 for a name that was not found.
const eventName_t scriptEventNames[] = {
    { "beamdown", 1 },       { "EV_BEAM_DOWN", 1 },         { "beamup", 2 },         { "EV_BEAM_UP", 2 },
    { "kralteleport", 3 },   { "EV_KRAL_TELEPORT", 3 },     { "velquorbeamin", 4 },  { "EV_VELQUOR_BEAM_IN", 4 },
    { "velquorbeamout", 5 }, { "EV_VELQUOR_BEAM_OUT", 5 },  { "disintegrate", 6 },   { "EV_DISINTEGRATE", 6 },
    { "ombrixteleport", 7 }, { "EV_OMBRIX_TELEPORT_FX", 7 }, { "7394beamout", 8 },   { "EV_7394_BEAM_OUT", 8 },
};

// Brings an angle into -180 to 180, both ends included. fmodf keeps the sign and leaves less than
// a full turn, so one correction is enough: 270 becomes -90, -190 becomes 170, and 540 becomes
// 180.
float Wrap180(float angle) {
    angle = fmodf(angle, 360.0f);
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

// The mask keeps 15 bits, 0 to 32767, and dividing by 32768 keeps the result at or above 0 and
// below range. With range 2000 the highest value is about 1999.94.
float Random(float range) { return float(rand() & 0x7fff) * range / 32768.0f; }

// Returns null for a bad entity number, which Q3_EntityOrWarn logs as a warning, and for an entity
// without NPC data, which is logged here as an error. Callers only have to stop on null; the
// message is already out.
gentity *NPCOrError(int entity, const char *who, const char *refusal) {
    gentity *ent = Q3_EntityOrWarn(entity, who);
    if (ent && !ent->NPC) {
        Q3_LogRefusal(Q3_LOG_ERROR, refusal, ent);
        return nullptr;
    }
    return ent;
}
// Works as NPCOrError does but asks for client data, so players pass as well as NPCs.
gentity *ClientOrError(int entity, const char *who, const char *refusal) {
    gentity *ent = Q3_EntityOrWarn(entity, who);
    if (ent && !ent->client) {
        Q3_LogRefusal(Q3_LOG_ERROR, refusal, ent);
        return nullptr;
    }
    return ent;
}

// The int switches of the setters convert to bool here, so any nonzero value turns the bit on.
void SetBit(int &word, int bit, bool on) {
    if (on)
        word |= bit;
    else
        word &= ~bit;
}

// The script flags are reached through field accessors, so the whole word is read, one bit changed
// and the word written back. The other flags that share it keep their values.
void SetScriptFlag(int entity, int bit, int on, const char *who, const char *refusal) {
    if (gentity *ent = NPCOrError(entity, who, refusal)) {
        int flags = int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS));
        SetBit(flags, bit, on);
        NPC_SetScriptField(ent, NPCF_SCRIPT_FLAGS, flags);
    }
}
// Does its own NPC test rather than calling NPCOrError because the log level can differ:
// Q3_SetGreetAllies reports a non-NPC as a warning, the others as an error.
void SetAIFlag(int entity, int bit, int on, const char *who, const char *refusal, int level = Q3_LOG_ERROR) {
    gentity *ent = Q3_EntityOrWarn(entity, who);
    if (!ent)
        return;
    if (!ent->NPC) {
        Q3_LogRefusal(level, refusal, ent);
        return;
    }
    SetBit(ent->NPC->aiFlags, bit, on);
}

// Whether a box centred on the entity's origin, ignoring the entity itself, is clear of solids.
bool BoxClear(gentity *ent, const vec3_t origin, const vec3_t mins, const vec3_t maxs) {
    traceResult_t trace;
    // Start and end are the same point, so the trace only tests the box where it stands, and
    // startsolid and allsolid are the only results that matter. Passing the entity's own number
    // keeps it from blocking itself.
    gameImports.TraceMove(&trace, origin, mins, maxs, origin, ent->state.number, ent->clipmask & ~RESIZE_MASK_IGNORED);
    return !trace.startsolid && !trace.allsolid;
}

// Used when a larger box does not fit now. The entity keeps its present size, and the caller
// returns false after this.
void ResizeLater(gentity *ent, const vec3_t mins, const vec3_t maxs) {
    // The placeholder carries the wanted box.
    gentity *e = Q3_SpawnPlaceholder(ent, ent->currentOrigin, 110);
    VectorCopy(mins, e->mins);
    VectorCopy(maxs, e->maxs);
}

// Part 1 is the upper body and part 2 the lower, the same numbers SetAnimPart passes.
void SetBodyAnims(gentity *player, int upper, int lower) {
    G_SetBodyAnim(player, 1, upper, 7);
    G_SetBodyAnim(player, 2, lower, 7);
}

} // namespace

// ---- lookups every setter starts with

gentity *Q3_Entity(int entity) {
    // The order matters: the table pointer and the range are tested before the entry is read.
    // Valid numbers run from 0 to MAX_GENTITIES - 1, and a slot not in use counts as no entity.
    // Nothing is logged, which lets Q3_SetVelocity give its own message.
    if (!gameEntities || entity < 0 || entity >= MAX_GENTITIES || !gameEntities[entity].isUsed)
        return nullptr;
    return &gameEntities[entity];
}

// The lookup for setters that report a bad number under their own name, passed in who.
gentity *Q3_EntityOrWarn(int entity, const char *who) {
    gentity *ent = Q3_Entity(entity);
    if (!ent)
        Q3_LogMessage(Q3_LOG_WARNING, "%s: invalid entID %d\n", who, entity);
    return ent;
}

// Gives an empty string for a null entity or a missing name, so the result can go straight to a
// %s.
const char *Q3_TargetName(const gentity *ent) { return ent && ent->targetname ? ent->targetname : ""; }

// A null or empty name finds nothing, and no search is started for it.
gentity *Q3_FindByTargetName(const char *name) {
    return name && name[0] ? G_FindByField(nullptr, &gentity::targetname, name) : nullptr;
}

// Only the word true counts, in any mix of case. Null, "1" and "yes" are all false.
bool Q3_IsTrue(const char *value) { return value && Q_stricmp(value, "true") == 0; }

// Reads a signed change: "+5" gives 5 and "-2.5" gives -2.5. Text without a leading sign, or a
// sign alone, gives 0. "+0" gives 0 too, so a caller cannot tell a zero change from text that is
// not a change; Q3_SetParm stores both as plain text.
float Q3_ParseRelative(const char *text) {
    if (!text || (text[0] != '+' && text[0] != '-') || !text[1])
        return 0.0f;
    const float n = float(strtod(text + 1, nullptr));
    return text[0] == '-' ? -n : n;
}

// Returns the animation number, or -1 for a null or unknown name. The outdated flag is optional
// and is cleared before the first return, so it is never left unset.
int Q3_AnimForName(const char *name, bool *outdated) {
    if (outdated)
        *outdated = false;
    if (!name)
        return -1;
    // Current names are searched first, so an old name is used only when no current one matches.
    // Rows of this table may have a null name and are skipped.
    for (const animName_t &row : animTable)
        if (row.name && Q_stricmp(row.name, name) == 0)
            return row.number;
    for (const animName_t &row : oldAnimNames) {
        if (Q_stricmp(row.name, name) == 0) {
            if (outdated)
                *outdated = true;
            return row.number;
        }
    }
    return -1;
}

// A null name gives -1, the negative value that Q3_SetPlayerTeam checks for before it compares
// teams.
int Q3_TeamForName(const char *name) { return name ? NPC_TeamForName(name) : -1; }

// ---- NPC flags

void Q3_SetIgnoreEnemies(int entity, int on) {
    if (gentity *ent = NPCOrError(entity, "Q3_SetIgnoreEnemies", "Q3_SetIgnoreEnemies: '%s' is not an NPC!\n"))
        SetBit(ent->svFlags, 0x80000, on);
}
void Q3_SetLockedEnemy(int entity, int on) {
    if (gentity *ent = NPCOrError(entity, "Q3_SetLockedEnemy", "Q3_SetLockedEnemy: '%s' is not an NPC!\n"))
        SetBit(ent->svFlags, 0x40000, on);
}
void Q3_SetIgnoreAlerts(int entity, int on) {
    SetAIFlag(entity, 0x80000, on, "Q3_SetIgnoreAlerts", "Q3_SetIgnoreAlerts: '%s' is not an NPC!\n");
}
void Q3_SetDontFire(int entity, int on) {
    SetAIFlag(entity, 0x800, on, "Q3_SetDontFire", "Q3_SetDontFire: '%s' is not an NPC!\n");
}
void Q3_SetNoSlowDown(int entity, int on) {
    SetAIFlag(entity, 0x1000, on, "Q3_SetNoSlowDown", "Q3_SetNoSlowDown: '%s' is not an NPC!\n");
}
void Q3_SetNoAvoid(int entity, int on) {
    SetAIFlag(entity, 0x20, on, "Q3_SetNoAvoid", "Q3_SetNoAvoid: '%s' is not an NPC!\n");
}
void Q3_SetShields(int entity, int on) {
    SetAIFlag(entity, 0x4000, on, "Q3_SetShields", "Q3_SetShields: '%s' is not an NPC!\n");
}
// Logs a non-NPC as a warning instead of the default error.
void Q3_SetGreetAllies(int entity, int on) {
    SetAIFlag(entity, 0x8000, on, "Q3_SetGreetAllies", "Q3_SetGreetAllies: ent %s is not an NPC!\n", Q3_LOG_WARNING);
}
// From here to Q3_SetCombatTalk the setters share one script flags word, along with the two bits
// of Q3_SetLean, so a new flag needs a bit that none of them uses.
void Q3_SetCrouched(int entity, int on) {
    SetScriptFlag(entity, 0x1, on, "Q3_SetCrouched", "Q3_SetCrouched: '%s' is not an NPC!\n");
}
void Q3_SetWalking(int entity, int on) {
    SetScriptFlag(entity, 0x2, on, "Q3_SetWalking", "Q3_SetWalking: '%s' is not an NPC!\n");
}
// Q3_SetBState clears this same bit for each state it knows except BS_FORMATION, so a script that
// wants both has to set the state first.
void Q3_SetCareful(int entity, int on) {
    SetScriptFlag(entity, 0x4, on, "Q3_SetCareful", "Q3_SetCareful: '%s' is not an NPC!\n");
}
void Q3_SetRunning(int entity, int on) {
    SetScriptFlag(entity, 0x20, on, "Q3_SetRunning", "Q3_SetRunning: '%s' is not an NPC!\n");
}
void Q3_SetAltFire(int entity, int on) {
    SetScriptFlag(entity, 0x40, on, "Q3_SetAltFire", "Q3_SetAltFire: '%s' is not an NPC!\n");
}
void Q3_SetNoResponse(int entity, int on) {
    SetScriptFlag(entity, 0x80, on, "Q3_SetNoResponse", "Q3_SetNoResponse: '%s' is not an NPC!\n");
}
void Q3_SetCombatTalk(int entity, int on) {
    SetScriptFlag(entity, 0x200, on, "Q3_SetCombatTalk", "Q3_SetCombatTalk: '%s' is not an NPC!\n");
}
// Pain and straight-to-goal have fields of their own, so the value is stored as given and not
// folded into a flag bit.
void Q3_SetIgnorePain(int entity, int on) {
    if (gentity *ent = NPCOrError(entity, "Q3_SetIgnorePain", "Q3_SetIgnorePain: '%s' is not an NPC!\n"))
        NPC_SetScriptField(ent, NPCF_IGNORE_PAIN, on);
}
void Q3_SetStraightToGoal(int entity, int on) {
    if (gentity *ent = NPCOrError(entity, "Q3_SetStraightToGoal", "Q3_SetStraightToGoal: '%s' is not an NPC!\n"))
        NPC_SetScriptField(ent, NPCF_STRAIGHT_TO_GOAL, on);
}

// ---- movement and facing

void Q3_SetVelocity(int entity, int axis, float value) {
    gentity *ent = Q3_Entity(entity);
    if (!ent) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetVelocity invalid entID %d\n", entity);
        return;
    }
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetVelocity: not a client %d\n", entity);
        return;
    }
    if (axis < 0 || axis > 2)
        return;
    // The value is added to the present velocity, not put in its place: 200 on an axis already
    // moving at 100 gives 300, and repeated calls add up.
    ent->client->ps.velocity[axis] += value;
    // The timer and the knockback flag are set as a pair, as Q3_SetCopyOrigin does with a shorter
    // time.
    ent->client->ps.pm_time = 500;
    ent->client->ps.pm_flags |= PMF_TIME_KNOCKBACK;
}

void Q3_SetDYaw(int entity, float yaw) {
    gentity *ent = NPCOrError(entity, "Q3_SetDYaw", "Q3_SetDYaw: '%s' is not an NPC\n");
    if (!ent)
        return;
    // An NPC with an enemy keeps its own facing, and the request is dropped with a warning rather
    // than kept for later.
    if (ent->enemy) {
        Q3_LogMessage(Q3_LOG_WARNING, "Could not set DYAW: '%s' has an enemy (%s)!\n", Q3_TargetName(ent),
                      Q3_TargetName(ent->enemy));
        return;
    }
    // The yaw goes into both the desired and the locked field, so the two agree after the call.
    ent->NPC->desiredYaw = yaw;
    NPC_SetScriptField(ent, NPCF_LOCKED_YAW, yaw);
}

void Q3_SetDPitch(int entity, float pitch) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetDPitch");
    if (!ent)
        return;
    // Both parts are needed: the head limits are read through the client, and the result is stored
    // in NPC script fields.
    if (!ent->NPC || !ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetDPitch: '%s' is not an NPC\n", Q3_TargetName(ent));
        return;
    }
    // Wrapping comes before the limits so that 350 is handled as -10, a small upward pitch, and
    // not as a huge downward one.
    pitch = Wrap180(pitch);
    const clientAnimFields_t &head = BG_ClientAnimFields(ent->client);
    const float up = float(head.headPitchRangeUp), down = float(head.headPitchRangeDown);
    // The limit sits one degree inside the head's range. With 30 up and 30 down, -45 becomes -29
    // and 45 becomes 29. Pitches from -1 to 1 skip both tests and pass unchanged.
    if (pitch < -1.0f && pitch < 1.0f - up)
        pitch = 1.0f - up;
    else if (pitch > 1.0f && pitch > down - 1.0f)
        pitch = down - 1.0f;
    NPC_SetScriptField(ent, NPCF_DESIRED_PITCH, pitch);
    NPC_SetScriptField(ent, NPCF_LOCKED_PITCH, pitch);
}

// Value 1 sets the first lean bit and 2 the second. Both bits are written each time, so the two
// can't be on together, and any other value clears both.
void Q3_SetLean(int entity, int lean) {
    gentity *ent = NPCOrError(entity, "Q3_SetLean", "Q3_SetLean: '%s' is not an NPC!\n");
    if (!ent)
        return;
    int flags = int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS));
    SetBit(flags, 0x8, lean == 1);
    SetBit(flags, 0x10, lean == 2);
    NPC_SetScriptField(ent, NPCF_SCRIPT_FLAGS, flags);
}

void Q3_SetInvisible(int entity, bool on) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetInvisible");
    if (!ent)
        return;
    // The flag exists in the entity state and, for clients, in the player state too. Both are
    // changed so that the two copies stay equal.
    SetBit(ent->state.eFlags, EF_INVISIBLE, on);
    if (ent->client)
        SetBit(ent->client->ps.eFlags, EF_INVISIBLE, on);
    // Contents are cleared only when the entity is hidden. While the flag is on, Q3_SetSolid also
    // writes 0 when it turns solidity off.
    if (on)
        ent->contents = 0;
}

void Q3_Face(int entity, int expression, float seconds) {
    gentity *ent = ClientOrError(entity, "Q3_Face", "Q3_Face: '%s' is not an NPC/player!\n");
    if (!ent)
        return;
    // Times are in milliseconds. The chosen expression gets the end of its hold as a negative
    // number, and the others get positive times after that end. At time 10000 with 2 seconds, hold
    // is 12000, so faceaux sets aux to -12000, blink to 15000 or more and frown to 18000 or more.
    const float now = float(level.time), hold = now + seconds * 1000.0f;
    float blink = 0, frown = 0, aux = 0;
    switch (expression) {
    case 77:   // faceaux
        aux = -hold;
        blink = hold + 3000 + Random(2000);
        frown = hold + 6000 + Random(4000);
        break;
    case 78:   // faceblink
        blink = -hold;
        aux = hold + 6000 + Random(4000);
        frown = hold + 6000 + Random(4000);
        break;
    case 79:   // faceblinkfrown
        blink = frown = -hold;
        aux = hold + 6000 + Random(4000);
        break;
    case 80:   // facefrown
        frown = -hold;
        aux = hold + 6000 + Random(4000);
        blink = hold + 3000 + Random(2000);
        break;
    // No expression is held here, so no timer is negative.
    case 81:   // facenormal
        aux = now + 6000 + Random(4000);
        blink = now + 3000 + Random(2000);
        frown = hold + 6000 + Random(4000);
        break;
    // An unknown expression leaves before NPC_SetFaceTimers and the timers stay as they were.
    default:
        return;
    }
    NPC_SetFaceTimers(ent, blink, frown, aux);
}

// ---- solidity and size

bool Q3_SetSolid(int entity, bool on) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetSolid");
    if (!ent)
        return true;
    if (on) {
        const int oldContents = ent->contents;
        ent->contents = CONTENTS_BODY;
        if (G_BoxOccupiedAt(ent, ent->currentOrigin)) {
            // Putting the old contents back leaves the entity exactly as it was before the refused
            // request. The clipmask is changed only after the space proves free.
            ent->contents = oldContents;
            Q3_SpawnPlaceholder(ent, ent->currentOrigin, 101);
            return false;
        }
        ent->clipmask |= CONTENTS_BODY;
        return true;
    }
    // An invisible entity gets no contents at all; any other becomes a corpse, which no longer has
    // the body bit.
    ent->contents = (ent->state.eFlags & EF_INVISIBLE) ? 0 : CONTENTS_CORPSE;
    // Only an NPC without the not-solid spawn flag stops clipping against bodies. The clipmask of
    // everything else is left alone.
    if (ent->NPC && !(ent->spawnflags & SPAWN_NPC_NOT_SOLID))
        ent->clipmask &= ~CONTENTS_BODY;
    return true;
}

// False means the box did not fit and ResizeLater took over. A bad entity or a negative width
// returns true and changes nothing.
bool Q3_SetWidth(int entity, int width) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetWidth");
    if (!ent || width < 0)
        return true;
    const float w = float(width);
    const bool wider = (ent->client && w > ent->maxs[0] - ent->mins[0]) || w > ent->maxs[1] - ent->mins[1];
    if (wider) {
        const vec3_t mins = { -w, -w, ent->mins[2] }, maxs = { w, w, ent->maxs[2] };
        if (!BoxClear(ent, ent->currentOrigin, mins, maxs)) {
            ResizeLater(ent, mins, maxs);
            return false;
        }
    }
    // The width is measured from the centre to a side: 24 gives -24 to 24, which is 48 across. The
    // vertical extent is not touched.
    ent->mins[0] = ent->mins[1] = -w;
    ent->maxs[0] = ent->maxs[1] = w;
    return true;
}

bool Q3_SetHeight(int entity, int height) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetHeight");
    if (!ent || height < 0)
        return true;
    // Height is measured up from the bottom of the box, which stays in place. With the bottom at
    // -24, a height of 64 puts the top at 40.
    const float top = ent->mins[2] + float(height);
    // Entities without a client are resized at once, with no test for free space.
    if (!ent->client) {
        ent->maxs[2] = top;
        return true;
    }
    // Only growth needs the trace, because a lower box lies inside the space the client already
    // fills.
    if (float(height) > ent->maxs[2] - ent->mins[2]) {
        const vec3_t maxs = { ent->maxs[0], ent->maxs[1], top };
        if (!BoxClear(ent, ent->currentOrigin, ent->mins, maxs)) {
            ResizeLater(ent, ent->mins, maxs);
            return false;
        }
    }
    ent->maxs[2] = top;
    // standHeight takes the top of the box, not the height, so the example above stores 40 and not
    // 64. The cast drops any fraction.
    ent->client->standHeight = int(top);
    return true;
}

void Q3_SetCopyOrigin(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetCopyOrigin");
    if (!ent)
        return;
    gentity *target = Q3_FindByTargetName(name);
    if (!target) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_SetCopyOrigin: ent %s not found!\n", name ? name : "");
        return;
    }
    // The entity leaves the world before its origin changes and is linked again after the move, so
    // that the world's record of it matches the new place.
    gameImports.UnlinkFromWorld(ent);
    if (gameClient_t *client = ent->client) {
        VectorCopy(target->currentOrigin, client->ps.origin);
        // A client is put one unit above the target's origin, and currentOrigin is then copied
        // from the player state so that both hold the raised position.
        client->ps.origin[2] += 1;
        VectorCopy(client->ps.origin, ent->currentOrigin);
        // Speed from the old place would otherwise carry on at the new one.
        VectorClear(client->ps.velocity);
        client->ps.pm_time = 160;
        client->ps.pm_flags |= PMF_TIME_KNOCKBACK;
        // The bit is flipped, not set, because it is the change that marks a teleport. Setting it
        // would show nothing on a second move.
        ent->state.eFlags ^= ES_TELEPORTED;
    } else {
        G_PlaceAt(ent, target->currentOrigin);
    }
    gameImports.LinkIntoWorld(ent);
    // Only clients turn to the target's angles; other entities are given just its position.
    if (ent->client)
        G_SetViewAngles(ent, target->currentAngles);
}

// ---- animations

void Q3_SetAnimHoldTime(int entity, int time, bool lower) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetAnimHoldTime");
    if (!ent)
        return;
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetAnimHoldTime: ent %d is NOT a player or NPC!\n", entity);
        return;
    }
    // Legs and torso have separate timers, so holding one part does not change the other.
    if (lower)
        BG_SetLegsHoldTime(ent, &ent->client->ps.legsAnimTimer, time);
    else
        BG_SetTorsoHoldTime(ent, &ent->client->ps.torsoAnimTimer, time);
}

// Shared by the upper and lower setters. Returns false when the entity is invalid, the name is
// unknown or the entity lacks the animation, and true otherwise, even for an entity without a
// client, which is logged as an error.
static bool SetAnimPart(int entity, const char *name, bool lower) {
    gentity *ent = Q3_EntityOrWarn(entity, lower ? "Q3_SetAnimLower" : "Q3_SetAnimUpper");
    if (!ent)
        return false;
    bool outdated = false;
    const int anim = Q3_AnimForName(name, &outdated);
    if (anim < 0) {
        Q3_LogMessage(Q3_LOG_WARNING,
                      lower ? "Q3_SetAnimLower: unknown animation sequence '%s'\n"
                            : "Q3_SetAnimUpper: unknown animation sequence '%s'\n",
                      name ? name : "");
        return false;
    }
    // An old name still plays its animation; the warning only asks for the script to be updated.
    if (outdated) {
        if (lower)
            Q3_LogMessage(Q3_LOG_WARNING, "WARNING!  %s is an outdated enum name, please update your script!\n", name);
        else
            Q3_LogMessage(Q3_LOG_WARNING, "WARNING!  %s is an outdated enum name, please update your script to read %s!\n",
                          name, BG_AnimName(anim));
    }
    // This case is silent: the name is known, but this entity has no such animation.
    if (!BG_AnimExists(ent, anim))
        return false;
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, lower ? "SetLowerAnim: ent %d is NOT a player or NPC!\n"
                                          : "SetUpperAnim: ent %d is NOT a player or NPC!\n",
                      entity);
        return true;
    }
    G_SetBodyAnim(ent, lower ? 2 : 1, anim, 7);
    return true;
}

bool Q3_SetAnimUpper(int entity, const char *name) { return SetAnimPart(entity, name, false); }
bool Q3_SetAnimLower(int entity, const char *name) { return SetAnimPart(entity, name, true); }

// ---- behaviour states

bool Q3_SetBState(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetBState");
    if (!ent)
        return true;
    if (!ent->NPC) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetBState: '%s' is not an NPC\n", Q3_TargetName(ent));
        return true;
    }
    // The comparisons below need a real string, so null becomes an empty one.
    if (!name)
        name = "";
    npcInfo_t *npc = ent->NPC;
    auto is = [name](const char *state) { return Q_stricmp(name, state) == 0; };
    const int state = NPC_BStateForName(name);
    if (state >= 0) {
        // Joining a formation resets its flag and three fields but keeps the careful bit, which
        // the other known states clear.
        if (is("BS_FORMATION")) {
            npc->aiFlags &= ~0x10000;
            NPC_SetScriptField(ent, NPCF_FORMATION1, 0);
            NPC_SetScriptField(ent, NPCF_FORMATION2, 0);
            NPC_SetScriptField(ent, NPCF_FORMATION3, 0);
        } else {
            NPC_SetScriptField(ent, NPCF_SCRIPT_FLAGS, int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS)) & ~0x4);
            if (is("BS_SEARCH") || is("BS_WANDER")) {
                // A node of -1 means none is known, so the nearest is looked up. If that fails
                // too, the function returns before behaviorState is written and the NPC stays in
                // its old state, though its careful bit is already cleared.
                if (ent->navNode == -1)
                    ent->navNode = NAV_NearestNodeForEntity(ent);
                if (ent->navNode == -1) {
                    Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetBState: '%s' is not in a valid waypoint to search from!\n",
                                  Q3_TargetName(ent));
                    return true;
                }
                NPC_BeginSearch(ent, ent->navNode);
            }
        }
        NPC_SetScriptField(ent, NPCF_TEMP_BSTATE, 0);
        // Compares against the state being left, so it has to run before behaviorState is
        // overwritten. Leaving noclip raises the NPC by an eighth of a unit, for example from
        // height 64 to 64.125.
        if (npc->behaviorState == NPC_BStateForName("BS_NOCLIP") && !is("BS_NOCLIP")) {
            vec3_t lifted = { ent->currentOrigin[0], ent->currentOrigin[1], ent->currentOrigin[2] + 0.125f };
            G_PlaceAt(ent, lifted);
        }
        npc->behaviorState = state;
    }
    // This and the tests below also run when the name was not found, so an unknown name still
    // clears this flag and switches noclip off.
    npc->aiFlags &= ~0x8;
    if (is("BS_FLY")) {
        npc->moveType = 3;
        if (ent->client)
            ent->client->noclip = 0;
        return true;
    }
    if (is("BS_NOCLIP")) {
        if (ent->client)
            ent->client->noclip = 1;
        return true;
    }
    if (ent->client)
        ent->client->noclip = 0;
    if (is("BS_MEDIC") || is("BS_ADVANCE_FIGHT") || is("BS_WAITHEAL") || is("BS_SNIPER"))
        return false;
    // These three get an end time five seconds from now.
    if (is("BS_FACE") || is("BS_POINT_AND_SHOOT") || is("BS_FACE_ENEMY")) {
        NPC_SetScriptField(ent, NPCF_TEMP_BSTATE_END, level.time + 5000);
        return false;
    }
    // Both start times are set to now, so the shooting state counts from this call.
    if (is("BS_SHOOT")) {
        NPC_SetScriptField(ent, NPCF_ENTITY_SHOOT_START, level.time);
        NPC_SetScriptField(ent, NPCF_SHOOT_START, level.time);
    } else if (is("BS_JUMP")) {
        NPC_SetScriptField(ent, NPCF_JUMP, 1);
    }
    return true;
}

// ---- events

void Q3_SetEvent(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetEvent");
    if (!ent || !name)
        return;
    int event = 0;
    for (const eventName_t &row : scriptEventNames)
        if (Q_stricmp(row.name, name) == 0) {
            event = row.event;
            break;
        }
    // An unknown name is dropped without a message.
    if (!event)
        return;
    // Event 8 writes through ent->client with no further test, so it must stay in this check.
    if ((event == 4 || event == 5 || event == 7 || event == 8) && !ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetEvent: '%s' is not an NPC/player!\n", Q3_TargetName(ent));
        return;
    }
    vec3_t at;
    // For a client the player state holds the position to use.
    VectorCopy(ent->client ? ent->client->ps.origin : ent->currentOrigin, at);
    // An origin of exactly zero is common for brush entities, whose shape is placed in world
    // coordinates. The middle of the world box is used for them instead: bounds of 100 to 200 on
    // an axis give 150.
    const bool atZero = ent->currentOrigin[0] == 0 && ent->currentOrigin[1] == 0 && ent->currentOrigin[2] == 0;
    vec3_t centre;
    for (int i = 0; i < 3; i++)
        centre[i] = (ent->absmin[i] + ent->absmax[i]) * 0.5f;
    gentity *te = nullptr;
    switch (event) {
    case 1:
        // Entity 0, the player, gets no placeholder. For others it is timed to think four seconds
        // from now, after the effect has been started.
        if (ent->state.number != 0) {
            gentity *remover = Q3_SpawnPlaceholder(ent, ent->currentOrigin, 48);
            remover->thinkTime = level.time + 4000;
        }
        te = G_SpawnEventEntity(at, EV_PLAYER_TELEPORT_OUT);
        break;
    case 2:
        te = G_SpawnEventEntity(at, EV_PLAYER_TELEPORT_IN);
        break;
    case 3:
        te = G_SpawnEventEntity(atZero ? centre : ent->currentOrigin, EV_KRAL_BEAMING);
        break;
    case 4:
        te = G_SpawnEventEntity(at, EV_VELQUOR_TELEPORT_IN);
        break;
    case 5:
        te = G_SpawnEventEntity(at, EV_VELQUOR_TELEPORT_OUT);
        break;
    case 6: {
        // Halfway between the origin and the top of the box: a top of 40 puts the effect 20 units
        // up.
        vec3_t p = { ent->currentOrigin[0], ent->currentOrigin[1], ent->currentOrigin[2] + ent->maxs[2] * 0.5f };
        te = G_SpawnEventEntity(atZero ? centre : p, EV_DISINTEGRATION);
        te->state.eventParm = 5;
        break;
    }
    // This effect is called directly and spawns no event entity, so te stays null and the owner
    // step below is skipped.
    case 7: fxCalls.FX_Team2Teleport(at); break;
    case 8:
        // Set in both copies of the flags, as Q3_SetInvisible does.
        ent->state.eFlags |= EF_BEAMED_OUT;
        ent->client->ps.eFlags |= EF_BEAMED_OUT;
        ent->client->ps.powerups[1] = level.time;   // the beam-out start time
        te = G_SpawnEventEntity(at, EV_SPECIES_TELEPORT);
        te->state.eventParm = 0;
        break;
    }
    if (te)
        te->owner = ent;
}

// ---- weapons and teams

void Q3_SetWeapon(int entity, const char *name) {
    gentity *ent = ClientOrError(entity, "Q3_SetWeapon", "Q3_SetWeapon: '%s' is not a player/NPC!\n");
    if (!ent || !name)
        return;
    gameClient_t *client = ent->client;
    // The drop comes first because it acts on the weapon still in hand; clearing the field earlier
    // would leave nothing to drop.
    if (Q_stricmp(name, "drop") == 0) {
        G_DropCurrentWeapon(ent);
        client->ps.weapon = WP_NONE;
    } else {
        int weapon = WP_NONE;
        for (int i = 0; i < WP_NUM_WEAPONS; i++)
            if (Q_stricmp(weaponTagNames[i], name) == 0)
                weapon = i;
        // An unknown name also ends here, so it empties the hands just as the tag for no weapon
        // does.
        if (weapon == WP_NONE) {
            client->ps.weapon = WP_NONE;
        } else {
            itemEntry_t *item = BG_ItemForWeapon(weapon);
            RegisterItem(item);
            const int ammo = weaponData[weapon].ammotype;
            // Guards the ammo arrays: a weapon whose ammo type is out of range is given without
            // any ammo.
            const bool validAmmo = ammo >= 0 && ammo < AMMO_MAX;
            if (ent->NPC) {
                // An NPC's weapon bits are replaced, so it carries just this one: weapon 3 leaves
                // the value 8.
                client->ps.stats[STAT_WEAPONS] = 1 << weapon;
                if (validAmmo)
                    client->ps.ammo[ammo] = 999;
                NPC_SelectWeapon(ent, weapon);
                client->ps.weapon = weapon;
                client->ps.weaponstate = 0;
            } else {
                // A player keeps the other weapons but loses both hypos. The next line adds the
                // new weapon afterwards, so a hypo can still be given, and no more than one is
                // ever left.
                client->ps.stats[STAT_WEAPONS] &= ~((1 << WP_BLUE_HYPO) | (1 << WP_RED_HYPO));
                client->ps.stats[STAT_WEAPONS] |= 1 << weapon;
                if (validAmmo)
                    client->ps.ammo[ammo] = ammoData[ammo].ammomax;
                // The event carries the item's index in the list, found by subtracting the list's
                // start from the pointer.
                G_AddEvent(ent, EV_ITEM_PICKUP_EVENT, int(item - itemList));
                CG_ChangeWeaponTo(weapon);
            }
        }
    }
    // Checked after every path above, so dropping or emptying the hands can make the change sound
    // as well.
    if (G_MarkWeaponSwap(ent))
        G_AddEvent(ent, EV_GENERAL_SOUND, G_SoundConfigIndex("sound/weapons/change.wav"));
}

void Q3_SetPlayerTeam(int entity, const char *name) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetPlayerTeam");
    if (!ent)
        return;
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_SetPlayerTeam: ent %d is NOT a player or NPC!\n", entity);
        return;
    }
    const int team = Q3_TeamForName(name);
    // Only the first letter of g_sex counts, and it must be a lower-case f.
    const bool female = g_sex && g_sex->string && g_sex->string[0] == 'f';
    const int helmoran = Q3_TeamForName("TEAM_HELMORAN"), disguise = Q3_TeamForName("TEAM_DISGUISE");
    // The costume change is for the player alone. Both team names must be known, since a failed
    // lookup gives a negative number that could match another failed one.
    if (entity == 0 && helmoran >= 0 && disguise >= 0) {
        if (ent->client->playerTeam == helmoran && team == disguise) {
            SetBodyAnims(ent, TORSO_WEAPONIDLE3, BOTH_STAND2);
            gameImports.QueueCommandText(
                female ? "headModel teovakral/default; torsoModel impfem/default; legsModel impfem/default\n"
                       : "headModel vessikkral/default; torsoModel imperial/raider; legsModel imperial/raider\n");
            // Going into disguise also hands over a weapon. Coming out of it changes only the
            // model and the animations.
            Q3_SetWeapon(entity, "kralvan");
        } else if (ent->client->playerTeam == disguise && team == helmoran) {
            SetBodyAnims(ent, TORSO_WEAPONIDLE3, BOTH_STAND2);
            gameImports.QueueCommandText(
                female ? "headModel teova/default; torsoModel dravexfemale/default; legsModel dravexfemale/default\n"
                       : "headModel vessik/default; torsoModel dravex/default; legsModel dravex/default\n");
        }
    }
    // Written last because the tests above compare the old team with the new one.
    ent->client->playerTeam = team;
}

// ---- parms and bolt-on frames

void Q3_SetParm(int entity, int parm, const char *value) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetParm");
    if (!ent)
        return;
    if (parm < 0 || parm >= NUM_PARMS) {
        Q3_LogMessage(Q3_LOG_WARNING, "SET_PARM: parmNum %d out of range!\n", parm);
        return;
    }
    // Parms are allocated on first use as one block of NUM_PARMS slots of PARM_SIZE bytes. Zeroing
    // makes each unwritten slot an empty string, which also reads as 0 in a relative change.
    if (!ent->parms) {
        ent->parms = static_cast<char *>(G_Alloc(PARM_SIZE * NUM_PARMS));
        memset(ent->parms, 0, PARM_SIZE * NUM_PARMS);
    }
    if (!value)
        value = "";
    char *slot = ent->parms + parm * PARM_SIZE;
    const float relative = Q3_ParseRelative(value);
    // A signed value is added to the number in the slot: "10" with "+5" becomes "15.000000". A
    // slot that holds no number counts as 0. It follows that "-5" can't replace a value, only
    // lower it.
    if (relative != 0.0f) {
        Com_sprintf(slot, PARM_SIZE, "%f", float(strtod(slot, nullptr)) + relative);
        return;
    }
    // Keeps at most PARM_SIZE - 1 characters and ends the string, so the warning below can print
    // the slot as it was stored.
    Q_strncpyz(slot, value, PARM_SIZE);
    if (strlen(value) >= PARM_SIZE)
        Q3_LogMessage(Q3_LOG_WARNING, "SET_PARM: parm%d string too long, truncated to '%s'!\n", parm, slot);
}

// Same handling as Q3_SetParm, so signed values are added here too.
void Q3_AssignParm(int entity, int parm, const char *value) { Q3_SetParm(entity, parm, value); }

static boltOnSlot_t *ActiveBoltOnSlot(gentity *ent) {
    // boltOnCount serves as the index of the slot and must lie from 0 to MAX_BOLTON_SLOTS - 1. The
    // test applies to entities without a client as well, though they have a single slot.
    if (ent->boltOnCount < 0 || ent->boltOnCount >= MAX_BOLTON_SLOTS)
        return nullptr;
    return ent->client ? &ent->client->boltOnSlots[ent->boltOnCount] : &ent->boltOn;
}

// A bad entity number is logged, but an entity with no active slot is passed over in silence. The
// end frame setter works the same way.
void Q3_SetBoltOnStartFrame(int entity, int frame) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetBoltOnStartFrame");
    if (boltOnSlot_t *slot = ent ? ActiveBoltOnSlot(ent) : nullptr)
        slot->startFrame = frame;
}

void Q3_SetBoltOnEndFrame(int entity, int frame) {
    gentity *ent = Q3_EntityOrWarn(entity, "Q3_SetBoltOnEndFrame");
    if (boltOnSlot_t *slot = ent ? ActiveBoltOnSlot(ent) : nullptr)
        slot->endFrame = frame;
}
