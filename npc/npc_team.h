// npc/npc_team.h — the fight behaviours of the enemy teams and creature types: their handlers,
// the per-class fields of the NPC record they keep, and the small helpers they share.
#pragma once
#include "npc/npc_local.h"
#include "npc/npc_aim.h"
#include "npc/npc_motion.h"

// The per-class state a team behaviour keeps in its NPC record. The record has no named slots
// for it yet, so it lives in the last words of the record's sense block (saved with it).
struct __attribute__((may_alias)) npcClassFields_t {
    int nextAttackTime;      // level time of the next attack
    int holdTime;            // level time before which the NPC does not chase (or a cycle's end)
    int specialTime;         // per type: a charge end, a shot spacing, an investigation's start
    int specialTime2;        // per type: a jump's or the shield's spacing
    int combatPoint;         // combat point walked to, plus one; 0 none
    vec3_t enemyLastSeenPos;
    int enemyLastSeenTime;
    vec3_t alertPos;         // the place an investigation looks at
    int alertPauseUntil;     // an investigation's length in ms
    int burstLeft;           // shots left in a volley
    int fxActive;            // a creature's strike-trail flag, a hunter-seeker's near-range mode
};
enum { NPC_CLASS_FIELD_WORDS = int(sizeof(npcClassFields_t) / sizeof(int)) };
static_assert(NPC_CLASS_FIELD_WORDS <= int(sizeof(npcInfo_t::senses) / sizeof(int)), "fits the sense block");

inline npcClassFields_t &NPC_ClassFields(npcInfo_t *info) {
    constexpr int words = int(sizeof(npcInfo_t::senses) / sizeof(int));
    return *reinterpret_cast<npcClassFields_t *>(&info->senses[words - NPC_CLASS_FIELD_WORDS]);
}
// The two counters the damage code keeps for the hunters' leader are the class mode and the
// tactical state of every team behaviour: a hit adds one to the first and zeroes the second.
inline int &NPC_ClassMode(npcInfo_t *info) { return info->hitCount; }
inline int &NPC_TacticalState(npcInfo_t *info) { return info->hunterHits; }


// ---- helpers the behaviours share (npc_team_common.cpp)
int NPC_TeamRandom15();                      // 0..32767
int NPC_TeamRandomRange(int low, int high);  // low + ((r * (high - low + 1)) >> 15)
float NPC_TeamRandomFraction();              // r / 32767
int NPC_TeamSkill();                         // integer g_spskill
float NPC_HorizontalDistanceSquared(const vec3_t a, const vec3_t b);
// A box trace of half-size box from the NPC's origin along its current facing; the entity it
// stopped at when that entity can take damage, else null. end receives the trace end.
gentity *NPC_MeleeTrace(gentity *self, float reach, float box, vec3_t end, vec3_t dir);
gentity *NPC_TraceHitEntity(const traceResult_t &tr);
void NPC_Chase(gentity *goal, int radius = 12);   // goalEntity, goalRadius, move
void NPC_TurnBoth();                              // NPC_UpdateAngles(true, true)

// ---- the handlers the class dispatch routes to
void NPC_OmbrixStandShoot();
void NPC_OmbrixFight();
void NPC_VelquorFight();
void NPC_ParasiteIdle();
void NPC_ParasiteFight();
void NPC_7394Fight();
void NPC_TrooperSleep();
void NPC_TrooperIdle();
void NPC_TrooperPatrol();
void NPC_TrooperInvestigate();
void NPC_TrooperFight();
void NPC_TrooperPain(gentity *self, gentity *attacker, int damage);
bool NPC_NoticePlayer();
bool NPC_TrooperTakeCover();
void NPC_TrooperMoveTo(gentity *goal);
void NPC_TrooperHalt();
void NPC_InvestigateLookPoint(vec3_t out, float yawOffset);
void NPC_GhedrinAlphaFight();
void NPC_GhedrinAlphaShield(bool on);
void NPC_GhedrinAlphaSeekPoint();
void NPC_GhedrinAlphaAttack();
void NPC_WarBotFight();
void NPC_WarBotApproach();
void NPC_WarBotStrike();
void NPC_WarBotStab();
void NPC_ScoutBotFight();
void NPC_ScoutBotApproach();
void NPC_HunterSeekerIdle();
void NPC_HunterSeekerFight();
void NPC_HunterSeekerHover();
void NPC_HunterSeekerMove(bool visible, bool advance);
void NPC_HunterSeekerStrafe();
void NPC_HunterSeekerNearVolley(bool visible, bool advance);
void NPC_HunterSeekerFarVolley(bool visible, bool advance);
void NPC_HeadBotFly();
void NPC_HeadBotFlyToGoal();
void NPC_HeadBotVanish();
void NPC_HarvesterIdle();
void NPC_HarvesterFight();
void NPC_ReaverIdle();
void NPC_ReaverFight();
void NPC_AvatarIdle();
void NPC_AvatarFight();
void NPC_GulvarinFight();
