// What the script system sets and reads of NPCs: behaviour states and teams by name, the NPC
// values scripts set and read by key, and the face expression timers of a client. The values live
// in the entity's own records, where the NPC code reads them, so a script and the AI always see
// one value and it is saved with the entity.
#include "npc/npc_local.h"
#include "npc/npc_aim.h"
#include "npc/npc_team.h"
#include "cgame/cg_game.h"
#include "shared/q_string.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// The values scripts set that have no named slot in the NPC record. They take the words of the
// record's sense block between the firing words and the per-class words, so they are saved with it.
struct __attribute__((may_alias)) npcScriptWords_t {
    float followDist;
    int shotSpacing;          // ms between two shots when not firing in bursts
    float desiredPitch;
    float lockedYaw;
    float lockedPitch;
    int ignorePain;
    int straightToGoal;
    int tempBehaviorEnd;      // level time a timed temporary state ends
    int formation[3];         // cleared when a script puts the NPC into BS_FORMATION
};
constexpr int SCRIPT_WORDS_FIRST = int(sizeof(npcFireFields_t) / sizeof(int));
constexpr int SENSE_WORDS = int(sizeof(npcInfo_t::senses) / sizeof(int));
static_assert(sizeof(npcFireFields_t) % sizeof(int) == 0 && sizeof(npcScriptWords_t) % sizeof(int) == 0,
              "whole words");
static_assert(SCRIPT_WORDS_FIRST + int(sizeof(npcScriptWords_t) / sizeof(int)) <= SENSE_WORDS - NPC_CLASS_FIELD_WORDS,
              "the script words overlap neither the firing words nor the per-class words");

npcScriptWords_t &ScriptWords(npcInfo_t *info) {
    return *reinterpret_cast<npcScriptWords_t *>(&info->senses[SCRIPT_WORDS_FIRST]);
}

// Where one field lives: an int or a float of the records, or nowhere.
struct fieldSlot_t {
    int *i = nullptr;
    float *f = nullptr;
};

fieldSlot_t SlotOf(gentity *ent, npcScriptField_t field) {
    if (!ent)
        return {};
    // The entity's own attack time is the one field that is not the NPC record's.
    if (field == NPCF_ENTITY_SHOOT_START)
        return { &ent->attackDebounceTime, nullptr };
    npcInfo_t *info = ent->NPC;
    if (!info)
        return {};
    npcStats_t &stats = info->stats;
    npcScriptWords_t &words = ScriptWords(info);
    npcFireFields_t &fire = NPC_FireFields(info);
    switch (field) {
    case NPCF_VISRANGE: return { nullptr, &stats.visrange };
    case NPCF_EARSHOT: return { nullptr, &stats.earshot };
    case NPCF_VIGILANCE: return { nullptr, &stats.vigilance };
    case NPCF_FOLLOW_DIST: return { nullptr, &words.followDist };
    case NPCF_YAW_SPEED: return { nullptr, &stats.yawSpeed };
    case NPCF_AGGRESSION: return { &stats.aggression, nullptr };
    case NPCF_SHOOT_DIST: return { nullptr, &stats.shootDistance };
    case NPCF_HFOV: return { &stats.hfov, nullptr };
    case NPCF_VFOV: return { &stats.vfov, nullptr };
    case NPCF_SHOT_SPACING: return { &words.shotSpacing, nullptr };
    case NPCF_DESIRED_PITCH: return { nullptr, &words.desiredPitch };
    case NPCF_LOCKED_YAW: return { nullptr, &words.lockedYaw };
    case NPCF_LOCKED_PITCH: return { nullptr, &words.lockedPitch };
    case NPCF_IGNORE_PAIN: return { &words.ignorePain, nullptr };
    case NPCF_STRAIGHT_TO_GOAL: return { &words.straightToGoal, nullptr };
    case NPCF_SCRIPT_FLAGS: return { &info->scriptFlags, nullptr };
    case NPCF_DEFAULT_BSTATE: return { &info->defaultBehavior, nullptr };
    case NPCF_TEMP_BSTATE: return { &info->tempBehavior, nullptr };
    case NPCF_TEMP_BSTATE_END: return { &words.tempBehaviorEnd, nullptr };
    case NPCF_SHOOT_START: return { &fire.nextFireTime, nullptr };
    case NPCF_JUMP: return { &fire.jumpState, nullptr };
    case NPCF_FORMATION1: return { &words.formation[0], nullptr };
    case NPCF_FORMATION2: return { &words.formation[1], nullptr };
    case NPCF_FORMATION3: return { &words.formation[2], nullptr };
    case NPCF_CAPTURE_TIME: return { &info->goalTime, nullptr };
    case NPCF_ENEMY_CHECK: return { &info->lostSightCount, nullptr };
    case NPCF_GOAL_RADIUS: return { &info->goalRadius, nullptr };
    default: return {};
    }
}

// A script's number into an int word: not-a-number gives 0 and the rest is held at the int range,
// so no text turns into an out-of-range conversion.
int IntValue(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}
float FloatValue(double value) {
    if (std::isnan(value))
        return 0;
    return value > double(FLT_MAX) ? FLT_MAX : value < -double(FLT_MAX) ? -FLT_MAX : float(value);
}

// The teamId_t names scripts give, by team number.
const char *const teamIdNames[] = {
    "TEAM_FREE", "TEAM_HELMORAN", "TEAM_OMBRIX", "TEAM_PARASITE", "TEAM_KRALVANS", "TEAM_TARKESH", "TEAM_BRINOR",
    "TEAM_GHEDRIN", "TEAM_IMPERIAL", "TEAM_VELQUOR", "TEAM_7394", "TEAM_BOTS", "TEAM_FORGE", "TEAM_DISGUISE",
};

} // namespace

int NPC_BStateForName(const char *name) {
    if (!name || !name[0])
        return -1;
    for (const bStateName_t &row : bStateNames)
        if (row.name[0] && Q_stricmp(row.name, name) == 0)
            return row.value;
    return -1;
}

int NPC_TeamForName(const char *name) {
    if (!name)
        return -1;
    for (int team = 0; team < int(sizeof teamIdNames / sizeof teamIdNames[0]); team++)
        if (Q_stricmp(teamIdNames[team], name) == 0)
            return team;
    return -1;
}

double NPC_GetScriptField(const gentity *ent, npcScriptField_t field) {
    // The slot is only read here.
    const fieldSlot_t slot = SlotOf(const_cast<gentity *>(ent), field);
    return slot.i ? double(*slot.i) : slot.f ? double(*slot.f) : 0.0;
}

void NPC_SetScriptField(gentity *ent, npcScriptField_t field, double value) {
    const fieldSlot_t slot = SlotOf(ent, field);
    if (slot.i)
        *slot.i = IntValue(value);
    else if (slot.f)
        *slot.f = FloatValue(value);
}

void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux) {
    if (!ent || !ent->client)
        return;
    CG_SetFaceTimers(ent->state.number, blink, frown, aux);
}
