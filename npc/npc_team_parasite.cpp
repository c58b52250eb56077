// The parasites and the creatures of species 7394. A parasite crawls at its enemy and bites it
// at close range; one with spawn flag 4 also spits from a distance. A 7394 creature closes in and
// strikes with a short sweep timed by its attack motion, turning to another target of the
// player's team when its own is already crowded by its kind.
#include "npc/npc_team.h"

namespace {

// Both fights spend each call on one of waiting, closing in or attacking, chosen by the squared
// distance to the enemy and by times stored on the creature. The parasite's attack sets a hold
// time that keeps its fight from chasing or attacking again until it has passed. The 7394 fight
// works over several calls: Approach7394 starts a motion, and later calls do nothing but face the
// enemy and try Sweep until the motion time is 0. Squared distances save a square root, so 3600
// means 60 units.
enum { SF_PARASITE_SPITS = 4 };
enum { MOD_BITE = 7, MOD_SWEEP = 1, DAMAGE_NO_ARMOR = 8 };
enum { MASK_SOLID_BODY = CONTENTS_SOLID | CONTENTS_BODY };
enum { CHAN_AUTO = 0 };

// Strict: a time equal to level.time has not passed yet.
bool HasPassed(int time) { return time < level.time; }

// Keeps the skill within 0 to 2 because it indexes the three entries of crowdBySkill.
int ClampedSkill() {
    const int skill = NPC_TeamSkill();
    return skill < 0 ? 0 : skill > 2 ? 2 : skill;
}

void HoldLegs(int ms) { BG_SetLegsHoldTime(g_npc, &g_npcClient->ps.legsAnimTimer, ms); }
void HoldTorso(int ms) { BG_SetTorsoHoldTime(g_npc, &g_npcClient->ps.torsoAnimTimer, ms); }

void ParasiteAttack(int d) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    const int skill = NPC_TeamSkill();
    NPC_FaceEnemy(true);
    if (d > 3600) {
        HoldLegs(0);
        if (HasPassed(f.nextAttackTime) && (g_npc->spawnflags & SF_PARASITE_SPITS)) {
            G_SetBodyAnim(g_npc, SETANIM_LEGS, BOTH_ATTACK1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
            g_npcCmd.buttons |= BUTTON_ATTACK;
            NPC_SetAttackMotion();
            // Lower skill waits longer: skill 2 gives 1300 ms plus the random part of up to 800,
            // skill 0 gives 3700 plus the same part.
            f.nextAttackTime = level.time + int(1300 + NPC_TeamRandomRange(0, 800) + (2 - skill) * 1200);
            f.holdTime = level.time + 1200;
        }
        return;
    }
    G_SetBodyAnim(g_npc, SETANIM_LEGS, BOTH_ATTACK2, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
    HoldLegs(-1);
    if (!HasPassed(f.holdTime))
        return;
    vec3_t end, dir;
    if (gentity *hit = NPC_MeleeTrace(g_npc, 36, 4, end, dir))
        G_ApplyDamage(hit, g_npc, g_npc, dir, end, 3, DAMAGE_NO_ARMOR, MOD_BITE);
    // Both times are set together, so until they pass the fight neither bites again nor chases:
    // 200 ms at skill 2, 1000 ms at skill 0.
    f.nextAttackTime = f.holdTime = level.time + 200 + (2 - skill) * 400;
}

// ---- species 7394

void Sweep() {
    // Approach7394 sets the motion time to 400, so the sweep does nothing until the value has come
    // down to 199.
    const int left = NPC_AttackMotionTime(g_npc);
    if (left < 1 || left > 199)
        return;
    vec3_t end, dir;
    if (gentity *hit = NPC_MeleeTrace(g_npc, 64, 8, end, dir)) {
        // Skill 0 deals 7, skill 1 deals 10 (10.5 cut down) and skill 2 deals 14.
        const int damage = int(float(NPC_TeamSkill()) * 7.0f * 0.5f + 7.0f);
        G_ApplyDamage(hit, g_npc, g_npc, dir, end, damage, 0, MOD_SWEEP);
        G_PlayEntitySound(g_npc, CHAN_AUTO, "sound/enemies/species7394/hit5.wav");
    }
    // Cleared on a miss too: each motion gets one trace, and the zero lets NPC_7394Fight go on to
    // seek and approach again.
    NPC_SetAttackMotionTime(g_npc, 0);
}

bool SweepLineReaches(gentity *enemy) {
    vec3_t from, to;
    VectorCopy(g_npc->currentOrigin, from);
    from[2] += 28;
    VectorCopy(enemy->currentOrigin, to);
    to[2] += 8;
    traceResult_t tr;
    gameImports.TraceMove(&tr, from, nullptr, nullptr, to, g_npc->state.number, MASK_SOLID_BODY);
    // The line must stop at the enemy itself; a wall or another body in between makes this false.
    return tr.entityNum == enemy->state.number;
}

void Approach7394() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (!HasPassed(f.nextAttackTime))
        return;
    gentity *enemy = g_npc->enemy;
    if (SweepLineReaches(enemy) && NPC_DistanceSquared(g_npc->currentOrigin, enemy->currentOrigin) <= 72.0f * 72.0f) {
        // The entity's next-shot time paces the strikes.
        if (HasPassed(g_npc->nextAttackTime)) {
            G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_ATTACK1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
            HoldTorso(-1);
            g_npc->nextAttackTime = level.time + 1000;
            NPC_SetAttackMotionTime(g_npc, 400);
            // The hold outlasts the attack delay by 200 ms: in that gap the creature may strike
            // again but does not chase.
            f.holdTime = level.time + 1200;
            f.nextAttackTime = level.time + 1000;
        }
        return;
    }
    if (!HasPassed(f.holdTime))
        return;
    HoldTorso(0);
    g_npcInfo->keepFacing = 1;
    NPC_Chase(enemy);
    NPC_TakeBlockingFoe(g_npc, true);
    NPC_TurnBoth();
}

} // namespace

void NPC_ParasiteIdle() {
    NPC_UpdateAngles(false, true);
    if (NPC_CheckGoal())
        NPC_MoveToGoal();
}

void NPC_ParasiteFight() {
    NPC_TurnBoth();
    if (!NPC_SeekEnemy()) {
        NPC_ParasiteIdle();
        return;
    }
    const int d = int(NPC_DistanceSquared(g_npc->currentOrigin, g_npc->enemy->currentOrigin));
    const int limit = (g_npc->spawnflags & SF_PARASITE_SPITS) ? 36000 : 3600;
    const bool approach = !NPC_EyesClearToEntity(g_npc->enemy) || d > limit;
    g_npcInfo->keepFacing = 1;
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (HasPassed(f.holdTime)) {
        if (approach) {
            HoldLegs(0);
            NPC_Chase(g_npc->enemy);
            // Replaces whatever spit delay was left, so a parasite that has just closed in waits
            // 300 ms before spitting. Biting looks only at holdTime.
            f.nextAttackTime = level.time + 300;
        } else {
            ParasiteAttack(d);
        }
    }
    NPC_TurnBoth();
}

void NPC_7394Fight() {
    NPC_TurnBoth();
    if (g_npc->enemy && NPC_AttackMotionTime(g_npc) != 0) {
        if (NPC_FaceEnemy(true))
            Sweep();
        return;
    }
    if (!HasPassed(g_npc->painDebounceTime))
        return;
    if (!NPC_SeekEnemy())
        return;
    static const int crowdBySkill[3] = { 1, 3, 5 };
    gentity *enemy = g_npc->enemy;
    // At skill 1, three of its kind counted within 48 units of the enemy are enough to look for
    // another target.
    if (NPC_CountTeamNear(enemy->currentOrigin, 48, TEAM_7394, g_npc) >= crowdBySkill[ClampedSkill()]) {
        gentity *q = NPC_PickEnemy(g_npc, TEAM_HELMORAN, false, false, false);
        if (q == enemy) {
            // No other target was found: within 192 units it waits its turn, farther off it still
            // closes in.
            if (NPC_DistanceSquared(g_npc->currentOrigin, enemy->currentOrigin) < 36864.0f)
                return;
            NPC_AssignEnemy(g_npc, q);
        } else if (q) {
            NPC_AssignEnemy(g_npc, q);
        }
        // Approach7394 uses the enemy without a check, so a lost one must end the call here.
        if (!g_npc->enemy)
            return;
    }
    Approach7394();
}

void NPC_BehaviorParasite(int state) {
    if (state == BS_IDLE)
        NPC_ParasiteIdle();
    else
        NPC_ParasiteFight();
}

void NPC_Behavior7394(int state) {
    // Idle, a 7394 creature stands: no turn, no move.
    if (state != BS_IDLE)
        NPC_7394Fight();
}
