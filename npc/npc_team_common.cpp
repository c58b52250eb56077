// What the team behaviours share: random draws in the design's form, skill, distances, the
// melee box trace, the chase toward a goal, the client's attack motion and the light on an
// entity.
#include "npc/npc_team.h"
#include "npc/npc_aim.h"

#include <cstdlib>

namespace {
// The client game writes the light on each character it draws; until it has, everyone counts as
// fully lit so that sight does not depend on a drawing that never came.
float entityLightLevels[MAX_GENTITIES];
bool lightLevelsSet[MAX_GENTITIES];
} // namespace

int NPC_TeamRandom15() { return rand() & 0x7fff; }
int NPC_TeamRandomRange(int low, int high) { return low + ((NPC_TeamRandom15() * (high - low + 1)) >> 15); }
float NPC_TeamRandomFraction() { return float(NPC_TeamRandom15()) / 32767.0f; }
int NPC_TeamSkill() { return g_spskill ? g_spskill->integer : 0; }

float NPC_HorizontalDistanceSquared(const vec3_t a, const vec3_t b) {
    const float x = a[0] - b[0], y = a[1] - b[1];
    return x * x + y * y;
}

gentity *NPC_TraceHitEntity(const traceResult_t &tr) {
    return tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_MAX_NORMAL && gameEntities ? &gameEntities[tr.entityNum]
                                                                                    : nullptr;
}

gentity *NPC_MeleeTrace(gentity *self, float reach, float box, vec3_t end, vec3_t dir) {
    vec3_t forward, to;
    AngleVectors(self->currentAngles, forward, nullptr, nullptr);
    VectorMA(self->currentOrigin, reach, forward, to);
    const vec3_t mins = { -box, -box, -box }, maxs = { box, box, box };
    traceResult_t tr;
    gameImports.TraceMove(&tr, self->currentOrigin, mins, maxs, to, self->state.number, MASK_SHOT);
    VectorCopy(tr.endpos, end);
    VectorCopy(forward, dir);
    gentity *hit = NPC_TraceHitEntity(tr);
    return hit && hit->takedamage ? hit : nullptr;
}

void NPC_Chase(gentity *goal, int radius) {
    g_npcInfo->goalRadius = radius;
    g_npcInfo->goalEntity = goal;
    NPC_MoveToGoal();
}

void NPC_TurnBoth() { NPC_UpdateAngles(true, true); }

// The swing's time left is the one the aiming sets and the client think counts down.
int NPC_AttackMotionTime(gentity *ent) {
    return ent && ent->NPC && ent->client ? NPC_AttackMotionTime(ent->client) : 0;
}

void NPC_SetAttackMotionTime(gentity *ent, int ms) {
    if (ent && ent->NPC && ent->client)
        NPC_AttackMotionTime(ent->client) = ms > 0 ? ms : 0;
}

// What the crowd queries count a team mate as doing: its team behaviour's tactical state.
int NPC_TacticalStateOf(gentity *ent) { return ent && ent->NPC ? NPC_TacticalState(ent->NPC) : 0; }

int *NPC_StrikeTrailFlag(gentity *ent) { return ent && ent->NPC ? &NPC_ClassFields(ent->NPC).fxActive : nullptr; }

float G_EntityLightLevel(const gentity *ent) {
    if (!ent || !gameEntities)
        return 255.0f;
    const long n = ent - gameEntities;
    if (n < 0 || n >= MAX_GENTITIES || !lightLevelsSet[n])
        return 255.0f;
    return entityLightLevels[n];
}

void G_SetEntityLightLevel(const gentity *ent, float value) {
    if (!ent || !gameEntities)
        return;
    const long n = ent - gameEntities;
    if (n < 0 || n >= MAX_GENTITIES)
        return;
    entityLightLevels[n] = value;
    lightLevelsSet[n] = true;
}
