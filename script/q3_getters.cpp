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
    const char *setName;
};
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
    const char *setName;
};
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
    int firstId, lastId, firstIndex;
    bool special;
};
const objectiveKey_t objectiveKeys[] = {
    { SET_OBJECTIVEHARLUND, SET_OBJECTIVEFERRAULT, 1, false },
    { SET_OBJECTIVEVOSKITE1, SET_OBJECTIVEVOSKITEALL, 68, false },
    { SET_OBJECTIVESECURITYCODE, SET_OBJECTIVESECURITYCODE, 0, true },
    { SET_OBJECTIVE_COLLECTEDACTIONFIGURES, SET_OBJECTIVE_TVM_BOX, 20, true },
    { SET_OBJECTIVE_DOLL_VESSIK, SET_OBJECTIVE_DOLL_OMBRIX_HARLUND, 11, true },
    { SET_OBJECTIVE_PHOTONBURST, SET_OBJECTIVE_QUAXYLDISRUPTOR, 32, true },
    { SET_OBJECTIVE_TOURSUCCESSFUL, SET_OBJECTIVE_TOURSUCCESSFUL, 38, true },
};

bool NotNPC(const gentity *ent, const char *setName) {
    if (ent->NPC)
        return false;
    Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetFloat: %s, %s not an NPC\n", setName, Q3_TargetName(ent));
    return true;
}
bool NotClient(const gentity *ent, const char *setName) {
    if (ent->client)
        return false;
    Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetFloat: %s, %s not a client\n", setName, Q3_TargetName(ent));
    return true;
}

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

const char *TargetNameOrNull(const gentity *ent) { return ent ? ent->targetname : nullptr; }

// Float rows read from the entity, its client or its NPC record, or the world; the SET name is the
// one a refusal shows.
enum floatNeed_t { NEED_NOTHING, NEED_CLIENT, NEED_NPC };
struct floatGetRow_t {
    int id;
    floatNeed_t need;
    const char *setName;
    float (*read)(const gentity *ent, int id);
};
float ClientVelocity(const gentity *ent, int id) { return ent->client->ps.velocity[id - SET_XVELOCITY]; }
float ClientNumber(const gentity *ent, int id) { return float(ClientInt(ent->client, id)); }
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

// Keys a script may set but not read back as a float.
struct unreadableRow_t {
    int id;
    const char *setName;
};
const unreadableRow_t unreadableRows[] = {
    { SET_FACEAUX, "SET_FACE___" },         { SET_FACEBLINK, "SET_FACE___" },
    { SET_FACEBLINKFROWN, "SET_FACE___" },  { SET_FACEFROWN, "SET_FACE___" },
    { SET_FACENORMAL, "SET_FACE___" },      { SET_ANIM_HOLDTIME_BOTH, "SET_ANIM_HOLDTIME_BOTH" },
    { SET_CREATEFORMATION, "SET_CREATEFORMATION" }, { SET_INTERFACE, "SET_INTERFACE" },
    { SET_VIDEO_FADE_IN, "SET_VIDEO_FADE_IN" },     { SET_VIDEO_FADE_OUT, "SET_VIDEO_FADE_OUT" },
};

} // namespace

// ---- floats

int Q3_GetFloat(int entity, int type, const char *name, float *value) {
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (id >= SET_PARM1 && id <= SET_PARM16) {
        if (!ent->parms) {
            Q3_LogMessage(Q3_LOG_ERROR, "GET_PARM: %s %s did not have any parms set!\n", ent->classname ? ent->classname : "",
                          Q3_TargetName(ent));
            return false;
        }
        *value = float(strtod(ent->parms + (id - SET_PARM1) * PARM_SIZE, nullptr));
        return true;
    }
    for (const npcFloatRow_t &row : npcFloatRows) {
        if (row.id != id)
            continue;
        if (NotNPC(ent, row.setName))
            return false;
        *value = float(NPC_GetScriptField(ent, row.field));
        return true;
    }
    for (const flagRow_t &row : flagRows) {
        if (row.id != id)
            continue;
        int word = 0;
        switch (row.word) {
        case WORD_SERVER: word = ent->svFlags; break;
        case WORD_ENTITY: word = ent->flags; break;
        case WORD_EFFECTS: word = ent->state.eFlags; break;
        case WORD_AI:
            if (NotNPC(ent, row.setName))
                return false;
            word = ent->NPC->aiFlags;
            break;
        case WORD_SCRIPT:
            if (NotNPC(ent, row.setName))
                return false;
            word = int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS));
            break;
        }
        *value = float(word & row.bit);
        return true;
    }
    for (const objectiveKey_t &key : objectiveKeys) {
        if (id < key.firstId || id > key.lastId)
            continue;
        if (!level.clients)
            return false;
        const int index = key.firstIndex + (id - key.firstId);
        *value = float(key.special ? level.clients[0].extraObjectives[index].status : level.clients[0].objectives[index].status);
        return true;
    }

    for (const floatGetRow_t &row : floatGetRows) {
        if (row.id != id)
            continue;
        if ((row.need == NEED_CLIENT && NotClient(ent, row.setName)) || (row.need == NEED_NPC && NotNPC(ent, row.setName)))
            return false;
        *value = row.read(ent, id);
        return true;
    }
    for (const unreadableRow_t &row : unreadableRows) {
        if (row.id == id) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetFloat: %s not implemented\n", row.setName);
            return false;
        }
    }
    return Q3_GetFloatVariable(name, value);
}

// ---- vectors

int Q3_GetVector(int entity, int type, const char *name, vec3_t value) {
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (id >= SET_PARM1 && id <= SET_PARM16) {
        if (!ent->parms)
            return false;
        sscanf(ent->parms + (id - SET_PARM1) * PARM_SIZE, "%f %f %f", &value[0], &value[1], &value[2]);
        return true;
    }
    switch (id) {
    case SET_ORIGIN:
        VectorCopy(ent->currentOrigin, value);
        return true;
    case SET_ANGLES:
        VectorCopy(ent->currentAngles, value);
        return true;
    case SET_VELOCITY:
        VectorCopy(ent->client ? ent->client->ps.velocity : ent->state.pos.trDelta, value);
        return true;
    case SET_AVELOCITY:
        if (ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetVector: SET_AVELOCITY not implemented on clients\n");
            return false;
        }
        VectorCopy(ent->state.apos.trDelta, value);
        return true;
    case SET_TELEPORT_DEST:
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetVector: SET_TELEPORT_DEST not implemented\n");
        return false;
    default:
        return Q3_GetVectorVariable(name, value);
    }
}

// ---- texts

int Q3_GetString(int entity, int type, const char *name, const char **value) {
    gentity *ent = Q3_Entity(entity);
    if (!ent || !name)
        return false;
    const int id = Q3_SetIdForName(name);
    if (id >= SET_PARM1 && id <= SET_PARM16) {
        if (!ent->parms) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: invalid ent %s has no parms!\n", Q3_TargetName(ent));
            return false;
        }
        *value = ent->parms + (id - SET_PARM1) * PARM_SIZE;
        return true;
    }
    if (id >= SET_SPAWNSCRIPT && id <= SET_FFDEATHSCRIPT) {
        const int slot = id <= SET_BLOCKEDSCRIPT ? id - SET_SPAWNSCRIPT : 16 + (id - SET_FFIRESCRIPT);
        *value = ent->behaviorSet[slot];
        return true;
    }
    auto notImplemented = [](const char *setName) {
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: %s not implemented\n", setName);
        return false;
    };
    auto text = [value](const char *field) {
        *value = field;
        return true;
    };
    switch (id) {
    case SET_ENEMY:
        if (!ent->enemy)
            return false;
        return text(ent->enemy->targetname);
    case SET_LEADER:
        if (!ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: SET_LEADER, %s not a client\n", Q3_TargetName(ent));
            return false;
        }
        return text(TargetNameOrNull(ent->client->leader));
    case SET_CAPTURE: case SET_HIDING: {
        if (!ent->NPC) {
            Q3_LogMessage(Q3_LOG_WARNING, id == SET_CAPTURE ? "Q3_GetString: SET_CAPTURE, %s not an NPC\n"
                                                            : "Q3_GetString: SET_HIDING, %s not an NPC\n",
                          Q3_TargetName(ent));
            return false;
        }
        const gentity *goal = id == SET_CAPTURE ? ent->NPC->captureGoal : ent->NPC->hidingGoal;
        if (!goal)
            return false;
        return text(goal->targetname);
    }
    case SET_SQUADNAME:
        if (!ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: SET_SQUADNAME, %s not a client\n", Q3_TargetName(ent));
            return false;
        }
        return text(ent->client->squadname);
    case SET_TARGETNAME: return text(ent->targetname);
    case SET_PAINTARGET: return text(ent->paintarget);
    case SET_CAMERA_GROUP: return text(ent->cameraGroup);
    case SET_TARGET: case SET_PLUG_TARGET: return text(ent->target);
    case SET_TARGET2: return text(ent->target2);
    case SET_REMOVE_TARGET: return text(ent->target3);
    case SET_FULLNAME: return text(ent->fullName);
    case SET_LOOK_TARGET: {
        if (!ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: SET_LOOK_TARGET, %s not a client\n", Q3_TargetName(ent));
            return false;
        }
        const gentity *target = Q3_Entity(ent->client->lookTarget);   // a stale number reads as none
        return text(TargetNameOrNull(target));
    }
    case SET_LOCATION: {
        const char *location = G_LocationOf(ent);
        if (!location)
            return false;
        return text(location);
    }
    case SET_SEX:
        return text(g_sex ? g_sex->string : "");
    case SET_ANIM_BOTH: {
        if (!ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimLower: attempted to read animation state off non-client!\n");
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimUpper: attempted to read animation state off non-client!\n");
            *value = nullptr;
            return false;
        }
        const char *legs = BG_AnimName(ent->client->ps.legsAnim & ~0x400);
        const char *torso = BG_AnimName(ent->client->ps.torsoAnim & ~0x400);
        if (!legs || !legs[0]) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimBoth: NULL legs animation string found!\n");
            *value = nullptr;
            return false;
        }
        if (!torso || !torso[0]) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetAnimBoth: NULL torso animation string found!\n");
            *value = nullptr;
            return false;
        }
        return text(legs);
    }
    case SET_WEAPON: {
        if (!ent->client) {
            Q3_LogMessage(Q3_LOG_WARNING, "Q3_GetString: SET_WEAPON, %s not a client\n", Q3_TargetName(ent));
            return false;
        }
        const int weapon = ent->client->ps.weapon;
        return text(weapon >= 0 && weapon < WP_NUM_WEAPONS ? weaponTagNames[weapon] : "");
    }
    case SET_PRECACHE: return notImplemented("SET_PRECACHE");
    case SET_VIDEO_PLAY: return notImplemented("SET_VIDEO_PLAY");
    case SET_NAVGOAL: return notImplemented("SET_NAVGOAL");
    case SET_VIEWTARGET: return notImplemented("SET_VIEWTARGET");
    case SET_CAPTIONTEXTCOLOR: return notImplemented("SET_CAPTIONTEXTCOLOR");
    case SET_CENTERTEXTCOLOR: return notImplemented("SET_CENTERTEXTCOLOR");
    case SET_SCROLLTEXTCOLOR: return notImplemented("SET_SCROLLTEXTCOLOR");
    case SET_COPY_ORIGIN: case SET_DEFEND_TARGET: return notImplemented("SET_COPY_ORIGIN");
    case SET_LOADGAME: return notImplemented("SET_LOADGAME");
    case SET_CON_COMMAND: return notImplemented("SET_CON_COMMAND");
    case SET_LOCKYAW: return notImplemented("SET_LOCKYAW");
    case SET_SCROLLTEXT: return notImplemented("SET_SCROLLTEXT");
    case SET_MELOXTEXT: return notImplemented("SET_MELOXTEXT");
    default:
        return Q3_GetStringVariable(name, value);
    }
}

// ---- comparison

int Q3_Evaluate(int type1, const char *text1, int type2, const char *text2, int op) {
    if (!text1)
        text1 = "";
    if (!text2)
        text2 = "";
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
    auto readInt = [](const char *text) {
        int n = 0;
        sscanf(text, "%d", &n);
        return n;
    };
    // Scripts compare counters kept as floats with integer constants: both sides read as integers.
    if ((type1 == SB_INT && type2 == SB_FLOAT) || (type1 == SB_FLOAT && type2 == SB_INT))
        return compare(readInt(text1), readInt(text2));
    const bool isText1 = type1 == SB_STRING || type1 == SB_NAME, isText2 = type2 == SB_STRING || type2 == SB_NAME;
    if (type1 != type2 && !(isText1 && isText2)) {
        Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate comparing two disimilar types!\n");
        return false;
    }
    if (isText1) {
        switch (op) {
        case SB_EQUAL: return Q_stricmp(text1, text2) == 0;
        case SB_NOT_EQUAL: return Q_stricmp(text1, text2) != 0;
        case SB_GREATER:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate string comparisons of type GREATER THAN cannot be performed!");
            return false;
        case SB_LESS:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate string comparisons of type LESS THAN cannot be performed!");
            return false;
        default:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate unknown operator used!\n");
            return false;
        }
    }
    switch (type1) {
    case SB_INT:
        return compare(readInt(text1), readInt(text2));
    case SB_FLOAT: {
        float a = 0, b = 0;
        sscanf(text1, "%f", &a);
        sscanf(text2, "%f", &b);
        return compare(a, b);
    }
    case SB_VECTOR: {
        vec3_t a = { 0, 0, 0 }, b = { 0, 0, 0 };
        sscanf(text1, "%f %f %f", &a[0], &a[1], &a[2]);
        sscanf(text2, "%f %f %f", &b[0], &b[1], &b[2]);
        const bool same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        switch (op) {
        case SB_EQUAL: return same;
        case SB_NOT_EQUAL: return !same;
        case SB_GREATER:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate vector comparisons of type GREATER THAN cannot be performed!");
            return false;
        case SB_LESS:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate vector comparisons of type LESS THAN cannot be performed!");
            return false;
        default:
            Q3_LogMessage(Q3_LOG_ERROR, "Q3_Evaluate unknown operator used!\n");
            return false;
        }
    }
    default:
        Q3_LogMessage(Q3_LOG_WARNING, "Q3_Evaluate unknown type used!\n");
        return false;
    }
}
