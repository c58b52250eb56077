// Scripts read the world with get( type, key ) and branch with if ( a op b ): the three getters
// answer a SET key's value from the entity, or the declared variable of that name for keys they
// do not answer; the evaluator compares two typed operands given as text.
#include "cgame/cg_game.h"
#include "script/q3_local.h"
#include "script/script_variables.h"
#include "bg/bg_animation.h"
#include "npc/npc_services.h"
#include "game/g_data.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A float row of an NPC value, with the SET name its refusal shows.
struct npcFloatRow_t {
    int id;
    npcScriptField_t field;
    // Printed by Lacks when the entity has no NPC record.
    const char *setName;
};
// Every row here needs an NPC; Q3_GetFloat checks that once for the whole table, so the rows carry
// no need of their own.
const npcFloatRow_t npcFloatRows[] = {
    { SET_DPITCH, NPCF_DESIRED_PITCH, "SET_DPITCH" },     { SET_VISRANGE, NPCF_VISRANGE, "SET_VISRANGE" },
    { SET_EARSHOT, NPCF_EARSHOT, "SET_EARSHOT" },         { SET_VIGILANCE, NPCF_VIGILANCE, "SET_VIGILANCE" },
    { SET_FOLLOWDIST, NPCF_FOLLOW_DIST, "SET_FOLLOWDIST" }, { SET_YAWSPEED, NPCF_YAW_SPEED, "SET_YAWSPEED" },
    { SET_AGGRESSION, NPCF_AGGRESSION, "SET_AGGRESSION" }, { SET_SHOOTDIST, NPCF_SHOOT_DIST, "SET_SHOOTDIST" },
    { SET_HFOV, NPCF_HFOV, "SET_HFOV" },                   { SET_VFOV, NPCF_VFOV, "SET_VFOV" },
    { SET_SHOT_SPACING, NPCF_SHOT_SPACING, "SET_SHOT_SPACING" },
    { SET_IGNOREPAIN, NPCF_IGNORE_PAIN, "SET_IGNOREPAIN" },
    { SET_STRAIGHTTOGOAL, NPCF_STRAIGHT_TO_GOAL, "SET_STRAIGHTTOGOAL" },
};

// Flag rows: the masked bit of a word, 0 or the bit's value.
enum flagWord_t { WORD_SERVER, WORD_ENTITY, WORD_AI, WORD_SCRIPT, WORD_EFFECTS };
struct flagRow_t {
    int id;
    flagWord_t word;
    int bit;
    // Null where the word exists on every entity and cannot be refused. FlagWord prints it for
    // WORD_AI and WORD_SCRIPT, so a new row with either word needs a name.
    const char *setName;
};
// The script gets the bit's own value and not 1: a set SET_IGNOREENEMIES reads as 524288 and a set
// SET_CAREFUL as 4. Only the rows with bit 0x1 read as 1, so scripts do better to compare with 0.
const flagRow_t flagRows[] = {
    { SET_IGNOREENEMIES, WORD_SERVER, 0x80000, nullptr },       { SET_LOCKED_ENEMY, WORD_SERVER, 0x40000, nullptr },
    { SET_PLAYER_USABLE, WORD_SERVER, 0x10, nullptr },          { SET_IGNOREALERTS, WORD_AI, 0x80000, "SET_IGNOREALERTS" },
    { SET_DONTFIRE, WORD_AI, 0x800, "SET_DONTFIRE" },           { SET_NOSLOWDOWN, WORD_AI, 0x1000, "SET_NOSLOWDOWN" },
    { SET_NOAVOID, WORD_AI, 0x20, "SET_NOAVOID" },              { SET_SHIELDS, WORD_AI, 0x4000, "SET_SHIELDS" },
    { SET_GREET_ALLIES, WORD_AI, 0x8000, "SET_GREET_ALLIES" },  { SET_DONTSHOOT, WORD_ENTITY, 0x2000, nullptr },
    { SET_NOTARGET, WORD_ENTITY, 0x20, nullptr },               { SET_UNDYING, WORD_ENTITY, 0x4000, nullptr },
    { SET_NO_KNOCKBACK, WORD_ENTITY, 0x800, nullptr },          { SET_INVINCIBLE, WORD_ENTITY, 0x10, nullptr },
    { SET_CROUCHED, WORD_SCRIPT, 0x1, "SET_CROUCHED" },         { SET_WALKING, WORD_SCRIPT, 0x2, "SET_WALKING" },
    { SET_RUNNING, WORD_SCRIPT, 0x20, "SET_RUNNING" },          { SET_CAREFUL, WORD_SCRIPT, 0x4, "SET_CAREFUL" },
    { SET_ALT_FIRE, WORD_SCRIPT, 0x40, "SET_ALT_FIRE" },        { SET_NO_RESPONSE, WORD_SCRIPT, 0x80, "SET_NO_RESPONSE" },
    { SET_NO_COMBAT_TALK, WORD_SCRIPT, 0x200, "SET_NO_COMBAT_TALK" },
    { SET_BEAM, WORD_EFFECTS, 0x8, nullptr },                   { SET_INVISIBLE, WORD_EFFECTS, 0x80, nullptr },
};

// The objective each collectible key reads: index, and whether it is a special one.
struct objectiveKey_t {
    // Both ends are included, and the ids between them must run in the same order as the
    // objectives they stand for, since the index is firstIndex plus the distance from firstId.
    int firstId, lastId, firstIndex;
    // Selects extraObjectives instead of objectives; the two arrays are indexed separately, so
    // their index ranges may overlap.
    bool special;
};
// The id three past SET_OBJECTIVEVOSKITE1 reads objectives[68 + 3], that is entry 71. A range of
// one key, such as SET_OBJECTIVESECURITYCODE, has the same id at both ends.
const objectiveKey_t objectiveKeys[] = {
    { SET_OBJECTIVEHARLUND, SET_OBJECTIVEFERRAULT, 1, false },
    { SET_OBJECTIVEVOSKITE1, SET_OBJECTIVEVOSKITEALL, 68, false },
    { SET_OBJECTIVESECURITYCODE, SET_OBJECTIVESECURITYCODE, 0, true },
    { SET_OBJECTIVE_COLLECTEDACTIONFIGURES, SET_OBJECTIVE_TVM_BOX, 20, true },
    { SET_OBJECTIVE_DOLL_VESSIK, SET_OBJECTIVE_DOLL_OMBRIX_HARLUND, 11, true },
    { SET_OBJECTIVE_PHOTONBURST, SET_OBJECTIVE_QUAXYLDISRUPTOR, 32, true },
    { SET_OBJECTIVE_TOURSUCCESSFUL, SET_OBJECTIVE_TOURSUCCESSFUL, 38, true },
};

// What a row needs of the entity; a refusal names the getter and the row's SET key.
enum rowNeed_t { NEED_NOTHING, NEED_CLIENT, NEED_NPC };
// True means the caller must give up, and the warning has already been logged. setName goes to %s,
// so a row that needs a client or an NPC must have one.
bool Lacks(const gentity *ent, rowNeed_t need, const char *getter, const char *setName) {
    if (need == NEED_CLIENT && !ent->client) {
        Q3_LogMessage(Q3_LOG_WARNING, "%s: %s, %s not a client\n", getter, setName, Q3_TargetName(ent));
        return true;
    }
    if (need == NEED_NPC && !ent->NPC) {
        Q3_LogMessage(Q3_LOG_WARNING, "%s: %s, %s not an NPC\n", getter, setName, Q3_TargetName(ent));
        return true;
    }
    return false;
}

// The row of a table for a SET id, or null.
template <typename Row, size_t N> const Row *RowFor(const Row (&rows)[N], int id) {
    // The array size is deduced from the table, so rows can be added without keeping a count. With
    // a repeated id the first row wins.
    for (const Row &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Keys a script may set but a getter does not read back.
struct unreadableRow_t {
    int id;
    const char *setName;
};
// True means the key was recognised and refused with a warning. The getters then stop, so the name
// is not looked up as a declared variable.
template <size_t N> bool Unreadable(const unreadableRow_t (&rows)[N], int id, const char *getter) {
    const unreadableRow_t *row = RowFor(rows, id);
    if (row)
        Q3_LogMessage(Q3_LOG_WARNING, "%s: %s not implemented\n", getter, row->setName);
    return row != nullptr;
}

bool IsParm(int id) { return id >= SET_PARM1 && id <= SET_PARM16; }
// The parms are one run of text slots, PARM_SIZE bytes each: SET_PARM1 starts at offset 0 and
// SET_PARM3 at 2 * PARM_SIZE. The caller checks IsParm and a non-null parms first.
const char *ParmOf(const gentity *ent, int id) { return ent->parms + (id - SET_PARM1) * PARM_SIZE; }

// Serves the floatGetRows entries that use ClientNumber. A row added there also needs a case here,
// or it reads as 0 without a warning.
int ClientInt(const gameClient_t *c, int id) {
    switch (id) {
    case SET_ANIM_HOLDTIME_LOWER: return c->ps.legsAnimTimer;
    case SET_ANIM_HOLDTIME_UPPER: return c->ps.torsoAnimTimer;
    case SET_ARMOR: return c->ps.stats[STAT_ARMOR];
    case SET_FRICTION: return c->ps.friction;
    case SET_FORWARDMOVE: return c->forcedForwardMove;
    case SET_RIGHTMOVE: return c->forcedRightMove;
    case SET_CROUCHHEIGHT: return c->crouchHeight;
    default: return 0;
    }
}

// Lets the leader and look-target rows read as a null text when there is no such entity, instead
// of following a null pointer.
const char *TargetNameOrNull(const gentity *ent) { return ent ? ent->targetname : nullptr; }

// ---- float rows

// The word a flag row masks; the NPC's words refuse a non-NPC.
bool FlagWord(const gentity *ent, const flagRow_t &row, int *word) {
    // The server, entity and effects words are plain fields of the entity and always succeed; the
    // other two go through the NPC record, so Lacks guards them. On false, word is not written.
    switch (row.word) {
    case WORD_SERVER: *word = ent->svFlags; return true;
    case WORD_ENTITY: *word = ent->flags; return true;
    case WORD_EFFECTS: *word = ent->state.eFlags; return true;
    case WORD_AI:
        if (Lacks(ent, NEED_NPC, "Q3_GetFloat", row.setName))
            return false;
        *word = ent->NPC->aiFlags;
        return true;
    case WORD_SCRIPT:
        if (Lacks(ent, NEED_NPC, "Q3_GetFloat", row.setName))
            return false;
        *word = int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS));
        // Script flags come through the NPC field reader instead of a struct member, and are
        // turned back into an int so that a bit can be masked out.
        return true;
    }
    return false;
}

// The objective key whose range holds a SET id, or null.
const objectiveKey_t *ObjectiveKeyFor(int id) {
    // The ranges are tried in table order, so they must not overlap, or the earlier entry would
    // hide the later one.
    for (const objectiveKey_t &key : objectiveKeys)
        if (id >= key.firstId && id <= key.lastId)
            return &key;
    return nullptr;
}
// An objective key's status, or false before the player is there.
bool ObjectiveStatus(const objectiveKey_t &key, int id, float *value) {
    // The client array is null until it is set up; the getter then reports failure and leaves
    // value alone.
    if (!level.clients)
        return false;
    // For SET_OBJECTIVE_PHOTONBURST the distance is 0 and the index 32; the next id gives 33. The
    // status is read from client 0, whichever entity the script runs on.
    const int index = key.firstIndex + (id - key.firstId);
    *value = float(key.special ? level.clients[0].extraObjectives[index].status : level.clients[0].objectives[index].status);
    return true;
}

// Float rows read from the entity, its client or its NPC record, or the world; the SET name is the
// one a refusal shows.
struct floatGetRow_t {
    int id;
    // Checked by Lacks before read is called, which is why the readers can follow client or NPC
    // without testing them.
    rowNeed_t need;
    const char *setName;
    // Gets the SET id as well, so one reader can serve several rows, as ClientVelocity and
    // ClientNumber do.
    float (*read)(const gentity *ent, int id);
};
// Relies on the X, Y and Z ids being consecutive: they become indexes 0, 1 and 2 of the velocity.
float ClientVelocity(const gentity *ent, int id) { return ent->client->ps.velocity[id - SET_XVELOCITY]; }
float ClientNumber(const gentity *ent, int id) { return float(ClientInt(ent->client, id)); }
// Time rows give what is left and not a clock value: a delayscripttime of 5000 at level.time 3000
// reads as 2000, and turns negative once it has passed. SET_TREASONED becomes 1 from a count of
// 10. Rows that read a cvar test its pointer and fall back to a fixed value.
const floatGetRow_t floatGetRows[] = {
    { SET_XVELOCITY, NEED_CLIENT, "SET_XVELOCITY", ClientVelocity },
    { SET_YVELOCITY, NEED_CLIENT, "SET_YVELOCITY", ClientVelocity },
    { SET_ZVELOCITY, NEED_CLIENT, "SET_ZVELOCITY", ClientVelocity },
    { SET_ANIM_HOLDTIME_LOWER, NEED_CLIENT, "SET_ANIM_HOLDTIME_LOWER", ClientNumber },
    { SET_ANIM_HOLDTIME_UPPER, NEED_CLIENT, "SET_ANIM_HOLDTIME_UPPER", ClientNumber },
    { SET_ARMOR, NEED_CLIENT, "SET_ARMOR", ClientNumber },
    { SET_FRICTION, NEED_CLIENT, "SET_FRICTION", ClientNumber },
    { SET_FORWARDMOVE, NEED_CLIENT, "SET_FORWARDMOVE", ClientNumber },
    { SET_RIGHTMOVE, NEED_CLIENT, "SET_RIGHTMOVE", ClientNumber },
    { SET_CROUCHHEIGHT, NEED_CLIENT, "SET_CROUCHHEIGHT", ClientNumber },
    { SET_DYAW, NEED_NPC, "SET_DYAW", [](const gentity *ent, int) { return float(ent->NPC->desiredYaw); } },
    { SET_WALKSPEED, NEED_NPC, "SET_WALKSPEED", [](const gentity *ent, int) { return float(ent->NPC->walkSpeed); } },
    { SET_RUNSPEED, NEED_NPC, "SET_RUNSPEED", [](const gentity *ent, int) { return float(ent->NPC->runSpeed); } },
    { SET_AIM, NEED_NPC, "SET_AIM", [](const gentity *ent, int) { return float(ent->NPC->aim); } },
    { SET_TIMESCALE, NEED_NOTHING, nullptr, [](const gentity *, int) { return g_timescale ? g_timescale->value : 1.0f; } },
    { SET_GRAVITY, NEED_NOTHING, nullptr,
      [](const gentity *ent, int) {
          // Both conditions matter: without the flag a client reads the world's gravity from the
          // cvar, even though it has a gravity field of its own.
          if (ent->client && (ent->svFlags & SVF_OWN_GRAVITY))
              return float(ent->client->ps.gravity);
          return g_gravity ? g_gravity->value : 0.0f;
      } },
    { SET_PLAYER_WIDTH, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return ent->maxs[0] - ent->mins[0]; } },
    { SET_WIDTH, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return ent->maxs[0] - ent->mins[0]; } },
    { SET_HEIGHT, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return ent->maxs[2] - ent->mins[2]; } },
    { SET_WAIT, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->wait); } },
    { SET_HEALTH, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->health); } },
    { SET_DELAYSCRIPTTIME, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->delayscripttime - level.time); } },
    { SET_STARTFRAME, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->startFrame); } },
    { SET_ENDFRAME, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->endFrame); } },
    { SET_COUNT, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->count); } },
    { SET_MISSIONSTATUSTIME, NEED_NOTHING, nullptr, [](const gentity *, int) { return float(cgOverlayTime - level.time); } },
    { SET_SOLID, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->contents); } },
    { SET_LOOP_ANIM, NEED_NOTHING, nullptr, [](const gentity *ent, int) { return float(ent->loopAnim); } },
    { SET_PLAYER_LOCKED, NEED_NOTHING, nullptr, [](const gentity *, int) { return float(playerLocked); } },
    { SET_TREASONED, NEED_NOTHING, nullptr, [](const gentity *, int) { return treasonCount > 9 ? 1.0f : 0.0f; } },
    { SET_SKILL, NEED_NOTHING, nullptr, [](const gentity *, int) { return float(g_spskill ? g_spskill->integer : 0); } },
};

// Being listed here stops the variable lookup for these keys. The five face keys share one label,
// so the log does not tell them apart.
const unreadableRow_t floatUnreadableRows[] = {
    { SET_FACEAUX, "SET_FACE___" },         { SET_FACEBLINK, "SET_FACE___" },
    { SET_FACEBLINKFROWN, "SET_FACE___" },  { SET_FACEFROWN, "SET_FACE___" },
    { SET_FACENORMAL, "SET_FACE___" },      { SET_ANIM_HOLDTIME_BOTH, "SET_ANIM_HOLDTIME_BOTH" },
    { SET_CREATEFORMATION, "SET_CREATEFORMATION" }, { SET_INTERFACE, "SET_INTERFACE" },
    { SET_VIDEO_FADE_IN, "SET_VIDEO_FADE_IN" },     { SET_VIDEO_FADE_OUT, "SET_VIDEO_FADE_OUT" },
};

// ---- vector rows

struct vectorGetRow_t {
    int id;
    // Returns false when the entity has no such vector; value is then left as it was. There is no
    // need column, so each reader deals with a missing client itself.
    bool (*read)(const gentity *ent, vec3_t value);
};
// Other entities answer from the angular trajectory's delta; for a client the read is refused with
// a warning.
bool AngularVelocity(const gentity *ent, vec3_t value) {
    if (ent->client) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetVector: SET_AVELOCITY not implemented on clients\n");
        return false;
    }
    VectorCopy(ent->state.apos.trDelta, value);
    return true;
}
const vectorGetRow_t vectorGetRows[] = {
    { SET_ORIGIN, [](const gentity *ent, vec3_t value) { VectorCopy(ent->currentOrigin, value); return true; } },
    { SET_ANGLES, [](const gentity *ent, vec3_t value) { VectorCopy(ent->currentAngles, value); return true; } },
    { SET_VELOCITY,
      [](const gentity *ent, vec3_t value) {
          // Clients keep their velocity in the player state, other entities in the position
          // trajectory, so one key has two sources.
          VectorCopy(ent->client ? ent->client->ps.velocity : ent->state.pos.trDelta, value);
          return true;
      } },
    { SET_AVELOCITY, AngularVelocity },
};
const unreadableRow_t vectorUnreadableRows[] = {
    { SET_TELEPORT_DEST, "SET_TELEPORT_DEST" },
};

// ---- text rows

// Keys that read a text field of the entity itself.
struct textFieldRow_t {
    int id;
    // A pointer to member, so Q3_GetString can read any of these fields with a single expression
    // and a new key needs only a row.
    char *gentity::*field;
};
// SET_TARGET and SET_PLUG_TARGET read the same field, and SET_REMOVE_TARGET reads target3. An
// unset field still counts as an answer: the getter returns true with whatever pointer the field
// holds, null included.
const textFieldRow_t textFieldRows[] = {
    { SET_TARGETNAME, &gentity::targetname }, { SET_PAINTARGET, &gentity::paintarget },
    { SET_CAMERA_GROUP, &gentity::cameraGroup }, { SET_TARGET, &gentity::target },
    { SET_PLUG_TARGET, &gentity::target },   { SET_TARGET2, &gentity::target2 },
    { SET_REMOVE_TARGET, &gentity::target3 }, { SET_FULLNAME, &gentity::fullName },
};

// Text rows that read further than the entity's own fields; a reader answers false where there is
// nothing to read (no enemy, no goal, no location).
struct textGetRow_t {
    int id;
    rowNeed_t need;
    const char *setName;
    // May return false without writing value, as the enemy and goal rows do, so a caller should
    // look at value only after true.
    bool (*read)(gentity *ent, const char **value);
};
// Stores the pointer without copying the text and always returns true, even for null. That lets
// rows be written as "thing && Text(...)", where a missing thing gives false.
bool Text(const char **value, const char *text) {
    *value = text;
    return true;
}
// Looks up both the legs and the torso animation, and fails if either has no name, but the text
// handed back is the legs name. Unlike the other readers it clears value first, so a failure
// leaves null there.
bool AnimationsText(gentity *ent, const char **value) {
    *value = nullptr;
    if (!ent->client) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimLower: attempted to read animation state off non-client!\n");
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimUpper: attempted to read animation state off non-client!\n");
        return false;
    }
    // Bit 0x400 is not part of the number used for the name, so it is masked off: 0x405 looks up
    // animation 5.
    const char *legs = BG_AnimName(ent->client->ps.legsAnim & ~0x400);
    const char *torso = BG_AnimName(ent->client->ps.torsoAnim & ~0x400);
    if (!legs || !legs[0]) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimBoth: NULL legs animation string found!\n");
        return false;
    }
    if (!torso || !torso[0]) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimBoth: NULL torso animation string found!\n");
        return false;
    }
    return Text(value, legs);
}
// Rows that start with a test, such as SET_ENEMY or SET_CAPTURE, answer false when there is
// nothing to name. SET_LEADER and SET_LOOK_TARGET instead succeed with a null text, so callers
// must cope with null even after true.
const textGetRow_t textGetRows[] = {
    { SET_ENEMY, NEED_NOTHING, nullptr, [](gentity *ent, const char **value) { return ent->enemy && Text(value, ent->enemy->targetname); } },
    { SET_LEADER, NEED_CLIENT, "SET_LEADER",
      [](gentity *ent, const char **value) { return Text(value, TargetNameOrNull(ent->client->leader)); } },
    { SET_CAPTURE, NEED_NPC, "SET_CAPTURE",
      [](gentity *ent, const char **value) { return ent->NPC->captureGoal && Text(value, ent->NPC->captureGoal->targetname); } },
    { SET_HIDING, NEED_NPC, "SET_HIDING",
      [](gentity *ent, const char **value) { return ent->NPC->hidingGoal && Text(value, ent->NPC->hidingGoal->targetname); } },
    { SET_SQUADNAME, NEED_CLIENT, "SET_SQUADNAME", [](gentity *ent, const char **value) { return Text(value, ent->client->squadname); } },
    { SET_LOOK_TARGET, NEED_CLIENT, "SET_LOOK_TARGET",   // a stale number reads as none
      [](gentity *ent, const char **value) { return Text(value, TargetNameOrNull(Q3_Entity(ent->client->lookTarget))); } },
    { SET_LOCATION, NEED_NOTHING, nullptr,
      [](gentity *ent, const char **value) {
          const char *location = G_LocationOf(ent);
          return location && Text(value, location);
      } },
    { SET_SEX, NEED_NOTHING, nullptr, [](gentity *, const char **value) { return Text(value, g_sex ? g_sex->string : ""); } },
    { SET_ANIM_BOTH, NEED_NOTHING, nullptr, AnimationsText },
    { SET_WEAPON, NEED_CLIENT, "SET_WEAPON",
      [](gentity *ent, const char **value) {
          // The range is tested before the name table is indexed; a number outside it gives an
          // empty text and still succeeds.
          const int weapon = ent->client->ps.weapon;
          return Text(value, weapon >= 0 && weapon < WP_NUM_WEAPONS ? weaponTagNames[weapon] : "");
      } },
};
const unreadableRow_t textUnreadableRows[] = {
    { SET_PRECACHE, "SET_PRECACHE" },     { SET_VIDEO_PLAY, "SET_VIDEO_PLAY" },
    { SET_NAVGOAL, "SET_NAVGOAL" },       { SET_VIEWTARGET, "SET_VIEWTARGET" },
    { SET_CAPTIONTEXTCOLOR, "SET_CAPTIONTEXTCOLOR" }, { SET_CENTERTEXTCOLOR, "SET_CENTERTEXTCOLOR" },
    { SET_SCROLLTEXTCOLOR, "SET_SCROLLTEXTCOLOR" },   { SET_COPY_ORIGIN, "SET_COPY_ORIGIN" },
    { SET_DEFEND_TARGET, "SET_COPY_ORIGIN" }, { SET_LOADGAME, "SET_LOADGAME" },
    { SET_CON_COMMAND, "SET_CON_COMMAND" },   { SET_LOCKYAW, "SET_LOCKYAW" },
    { SET_SCROLLTEXT, "SET_SCROLLTEXT" },     { SET_MELOXTEXT, "SET_MELOXTEXT" },
};

// Texts and vectors compare for equality only; an order between them is refused.
int CompareForEquality(bool same, int op, const char *kind) {
    // An order test logs an error and answers false both ways, so a script's "greater" and "less"
    // branches are both skipped for such operands.
    switch (op) {
    case SB_EQUAL: return same;
    case SB_NOT_EQUAL: return !same;
    case SB_GREATER:
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate %s comparisons of type GREATER THAN cannot be performed!", kind);
        return false;
    case SB_LESS:
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate %s comparisons of type LESS THAN cannot be performed!", kind);
        return false;
    default:
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate unknown operator used!\n");
        return false;
    }
}

// The behaviour-set slot of a script key: the first fourteen in order, the friendly-fire pair at 16.
int BehaviorSlot(int id) { return id <= SET_BLOCKEDSCRIPT ? id - SET_SPAWNSCRIPT : 16 + (id - SET_FFIRESCRIPT); }

} // namespace

// ---- floats

int Q3_GetFloat(int entity, int type, const char *name, float *value) {
    // The tables are tried in a fixed order: parms, NPC values, flags, objectives, general rows,
    // unreadable keys. The first that knows the id settles the result, even when it fails, and
    // only an id unknown to all of them reaches the declared variables. The type argument is not
    // used.
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (IsParm(id)) {
        if (!ent->parms) {
            // The class name can be null and is replaced by an empty text, since it is printed
            // with %s.
            Q3_LogMessage(Q3_LOG_ERROR, "GET_PARM: %s %s did not have any parms set!\n", ent->classname ? ent->classname : "",
                          Q3_TargetName(ent));
            return false;
        }
        *value = float(strtod(ParmOf(ent, id), nullptr));
        // strtod reads the leading number, so "12abc" gives 12, and text without a number gives 0
        // and still counts as success.
        return true;
    }
    if (const npcFloatRow_t *row = RowFor(npcFloatRows, id)) {
        if (Lacks(ent, NEED_NPC, "Q3_GetFloat", row->setName))
            return false;
        *value = float(NPC_GetScriptField(ent, row->field));
        return true;
    }
    if (const flagRow_t *row = RowFor(flagRows, id)) {
        int word = 0;
        if (!FlagWord(ent, *row, &word))
            return false;
        *value = float(word & row->bit);
        return true;
    }
    // Returned directly: before the clients exist this is a failure and not a reason to look for a
    // variable of that name.
    if (const objectiveKey_t *key = ObjectiveKeyFor(id))
        return ObjectiveStatus(*key, id, value);
    if (const floatGetRow_t *row = RowFor(floatGetRows, id)) {
        if (Lacks(ent, row->need, "Q3_GetFloat", row->setName))
            return false;
        *value = row->read(ent, id);
        return true;
    }
    if (Unreadable(floatUnreadableRows, id, "Q3_GetFloat"))
        return false;
    // Reached for names that match no table; here the original name is used and not the id.
    return Q3_GetFloatVariable(name, value);
}

// ---- vectors

int Q3_GetVector(int entity, int type, const char *name, vec3_t value) {
    // Follows the same order as Q3_GetFloat with fewer tables: parms, vector rows, unreadable
    // keys, then the declared variable.
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (IsParm(id)) {
        if (!ent->parms)
            return false;
        // Expects three numbers separated by spaces, such as "10 0 -5". Components the text does
        // not supply keep what the caller had in value, and the result is true either way.
        sscanf(ParmOf(ent, id), "%f %f %f", &value[0], &value[1], &value[2]);
        return true;
    }
    // The reader's own answer is final, so SET_AVELOCITY on a client fails here and does not go on
    // to the variables.
    if (const vectorGetRow_t *row = RowFor(vectorGetRows, id))
        return row->read(ent, value);
    if (Unreadable(vectorUnreadableRows, id, "Q3_GetVector"))
        return false;
    return Q3_GetVectorVariable(name, value);
}

// ---- texts

int Q3_GetString(int entity, int type, const char *name, const char **value) {
    // On success value points at text owned by the entity, a table or a cvar for the rows in this
    // file; the caller must not free it, and should copy it if it has to outlast its owner.
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (IsParm(id)) {
        if (!ent->parms) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: invalid ent %s has no parms!\n", Q3_TargetName(ent));
            return false;
        }
        return Text(value, ParmOf(ent, id));
    }
    // These ids must stay one unbroken range, as BehaviorSlot turns them into indexes:
    // SET_SPAWNSCRIPT reads slot 0 and SET_FFIRESCRIPT slot 16. A slot without a script gives its
    // stored pointer and still returns true.
    if (id >= SET_SPAWNSCRIPT && id <= SET_FFDEATHSCRIPT)
        return Text(value, ent->behaviorSet[BehaviorSlot(id)]);
    if (const textFieldRow_t *row = RowFor(textFieldRows, id))
        return Text(value, ent->*row->field);
    // The order of the two operands matters: Lacks must pass before read runs, because readers
    // such as SET_LEADER follow the client pointer at once.
    if (const textGetRow_t *row = RowFor(textGetRows, id))
        return !Lacks(ent, row->need, "Q3_GetString", row->setName) && row->read(ent, value);
    if (Unreadable(textUnreadableRows, id, "Q3_GetString"))
        return false;
    return Q3_GetStringVariable(name, value);
}

// ---- comparison

int Q3_Evaluate(int type1, const char *text1, int type2, const char *text2, int op) {
    // A missing operand becomes an empty text, so the parsing and comparing below always have a
    // string. As a number it reads as 0.
    if (!text1)
        text1 = "";
    if (!text2)
        text2 = "";
    // Generic over the operand type, so ints and floats share one set of operators; texts and
    // vectors go to CompareForEquality instead.
    auto compare = [op](auto a, auto b) -> int {
        switch (op) {
        case SB_GREATER: return a > b;
        case SB_LESS: return a < b;
        case SB_EQUAL: return a == b;
        case SB_NOT_EQUAL: return a != b;
        default:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate unknown operator used!\n");
            return false;
        }
    };
    // Parsing stops at the decimal point and n starts at 0, so "3.7" reads as 3 and "abc" as 0. In
    // a mixed comparison "2.9" therefore equals "2".
    auto readInt = [](const char *text) {
        int n = 0;
        sscanf(text, "%d", &n);
        return n;
    };
    // Scripts compare counters kept as floats with integer constants: both sides read as integers.
    if ((type1 == SB_INT && type2 == SB_FLOAT) || (type1 == SB_FLOAT && type2 == SB_INT))
        return compare(readInt(text1), readInt(text2));
    // Strings and names count as one kind and may be compared with each other. Mixed int and float
    // operands have already returned above; placed after this check they would be refused as
    // different types.
    const bool isText1 = type1 == SB_STRING || type1 == SB_NAME, isText2 = type2 == SB_STRING || type2 == SB_NAME;
    if (type1 != type2 && !(isText1 && isText2)) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate comparing two disimilar types!\n");
        return false;
    }
    // Testing the first side is enough, since the check above lets a text through only with
    // another text. Case is ignored, so "Guard" equals "guard".
    if (isText1)
        return CompareForEquality(Q_stricmp(text1, text2) == 0, op, "string");
    // From here both types are the same, so type1 alone chooses how both operands are parsed.
    switch (type1) {
    case SB_INT:
        return compare(readInt(text1), readInt(text2));
    case SB_FLOAT: {
        // Equality is exact, with no tolerance: "0.1" equals "0.10" because both parse to the same
        // float, but "0.1" does not equal "0.1001".
        float a = 0, b = 0;
        sscanf(text1, "%f", &a);
        sscanf(text2, "%f", &b);
        return compare(a, b);
    }
    case SB_VECTOR: {
        // Starting from zeros makes a short text complete: "1 2" compares equal to "1 2 0".
        vec3_t a = { 0, 0, 0 }, b = { 0, 0, 0 };
        sscanf(text1, "%f %f %f", &a[0], &a[1], &a[2]);
        sscanf(text2, "%f %f %f", &b[0], &b[1], &b[2]);
        return CompareForEquality(a[0] == b[0] && a[1] == b[1] && a[2] == b[2], op, "vector");
    }
    // Both sides have the same type but it is not one that can be compared, so the condition is
    // false whatever the operator, including "not equal".
    default:
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_Evaluate unknown type used!\n");
        return false;
    }
}
