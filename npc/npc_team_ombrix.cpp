// The fights of the ombrix and the velquor. An ombrix fights in one of three styles set by its
// spawn flags: keeping its distance with the ranged weapon, the taser, or closing in for melee
// unless enough of its kind already crowd the enemy. The velquor spread over their enemies and
// strike with a short electric discharge, or fire their ranged weapon on a skill-dependent roll.
#include "npc/npc_team.h"
#include "fx/fx_public.h"

namespace {

// Runs one think of the current NPC for two kinds of fighter. The two dispatchers at the end
// choose a handler by behaviour state, and the handlers read g_npc and g_npcInfo and put moves and
// the attack button into g_npcCmd. Two times in the class fields link one think to the next:
// nextAttackTime spaces the attacks, and holdTime keeps the NPC from chasing or backing off. Pain
// that has not worn off leaves only the turning.
enum { SF_OMBRIX_RANGED = 4, SF_OMBRIX_TASER = 8 };
enum { MOD_VELQUOR_STRIKE = 7, DAMAGE_NO_ARMOR = 8 };
enum { MASK_SOLID_BODY = CONTENTS_SOLID | CONTENTS_BODY };
enum { VELQUOR_GOAL_WALK = 4, VELQUOR_ARRIVED = 1 };

// Values by skill 0, 1, 2; a skill outside that range takes the nearest end.
int BySkill(const int (&values)[3]) {
    const int skill = NPC_TeamSkill();
    return values[skill < 0 ? 0 : skill > 2 ? 2 : skill];
}

// Strictly earlier: a time equal to the current one has not passed yet.
bool HasPassed(int time) { return time < level.time; }

int EnemyDistanceSquared() {
    // Callers must have an enemy. They compare with squares, such as 16384 for 128 units.
    return int(NPC_DistanceSquared(g_npc->currentOrigin, g_npc->enemy->currentOrigin));
}

// Moves toward the enemy, facing it, unless a hold keeps the NPC where it is.
void Chase() {
    g_npcInfo->keepFacing = 1;
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime))
        NPC_Chase(g_npc->enemy);
    NPC_TurnBoth();
}

// Walks backwards away from the enemy: the move toward it with both moves turned round.
void BackOff() {
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime)) {
        NPC_Chase(g_npc->enemy);
        // The move has to be made first, because it is the command it leaves in g_npcCmd that gets
        // reversed.
        g_npcCmd.forwardmove = static_cast<signed char>(-g_npcCmd.forwardmove);
        g_npcCmd.rightmove = static_cast<signed char>(-g_npcCmd.rightmove);
    }
    NPC_TurnBoth();
}

// Presses attack if the spacing has run out and the enemy can be shot. With setHold the NPC also
// stands still until its next attack is due.
void TryFire(bool setHold) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (!HasPassed(f.nextAttackTime) || !NPC_CanShootEnemy())
        return;
    g_npcCmd.buttons |= BUTTON_ATTACK;
    NPC_SetAttackMotion();
    f.nextAttackTime = level.time + ((g_npc->spawnflags & SF_OMBRIX_TASER) ? 2000 : 1700);
    if (setHold)
        f.holdTime = f.nextAttackTime;
}

// Backs off below 128 units, stands and fires up to 256, and closes in beyond that or without a
// clear shot. In the middle range only the taser sets a hold.
void OmbrixKeepDistance(bool taser) {
    if (!NPC_SeekEnemy()) {
        NPC_StateDefault();
        return;
    }
    if (!NPC_HasClearShot(g_npc->enemy)) {
        Chase();
        return;
    }
    const int d = EnemyDistanceSquared();
    if (d < 16384) {
        BackOff();
        // The taser skips the facing test at this range; the ranged weapon must be facing the
        // enemy.
        if (taser || NPC_FaceEnemy(true))
            TryFire(false);
        return;
    }
    if (d > 65536) {
        Chase();
        navInfo_t move;
        NPC_GetMoveInfo(&move);
        // Beyond 256 units it fires on the move only while that move does not follow the graph.
        if (!(move.flags & NIF_ON_GRAPH))
            TryFire(false);
        return;
    }
    if (NPC_FaceEnemy(true))
        TryFire(taser);
    NPC_TurnBoth();
}

bool MeleeReach(gentity *enemy) {
    vec3_t mins;
    VectorCopy(g_npc->mins, mins);
    // Raises the bottom to 4 units above the origin, so low obstacles do not count. The trace runs
    // all the way to the enemy; the caller judges the distance.
    mins[2] = 4;
    traceResult_t tr;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, mins, g_npc->maxs, enemy->currentOrigin, g_npc->state.number,
                          MASK_SHOT);
    return tr.fraction == 1.0f || tr.entityNum == enemy->state.number;
}

void OmbrixMelee() {
    if (!NPC_SeekEnemy()) {
        NPC_StateDefault();
        return;
    }
    gentity *enemy = g_npc->enemy;
    const int d = EnemyDistanceSquared();
    const bool reach = MeleeReach(enemy);
    static const int crowdBySkill[3] = { 1, 2, 5 };
    // At skill 1, two others within 48 units of the enemy make a crowd. The NPC then keeps out of
    // the fight unless it is already within 64 units, and walks closer only from beyond 128.
    const bool crowded = NPC_CountTeamNear(enemy->currentOrigin, 48, TEAM_OMBRIX, g_npc) >= BySkill(crowdBySkill);
    if (crowded && d > 4096) {
        if (d > 16384)
            Chase();
        NPC_TurnBoth();
        return;
    }
    if (!reach) {
        Chase();
        NPC_TakeBlockingFoe(g_npc, true);
        return;
    }
    // Between 38 and 64 units it closes in and swings in the same think; beyond 64 it only closes
    // in.
    if (d > 1444) {
        Chase();
        if (d > 4096) {
            NPC_TurnBoth();
            return;
        }
    }
    if (NPC_FaceEnemy(true))
        g_npcCmd.buttons |= BUTTON_ATTACK;
    NPC_TurnBoth();
}

// ---- the velquor

bool StrikeLineReaches(gentity *enemy) {
    vec3_t from;
    VectorCopy(g_npc->currentOrigin, from);
    from[2] += 28;
    traceResult_t tr;
    gameImports.TraceMove(&tr, from, nullptr, nullptr, enemy->currentOrigin, g_npc->state.number, MASK_SOLID_BODY);
    // Another body in between ends the line first and so prevents the strike.
    return tr.entityNum == enemy->state.number;
}

void ReleaseLegs() { BG_SetLegsHoldTime(g_npc, &g_npcClient->ps.legsAnimTimer, 0); }

// Strikes within 64 units on a free line, else walks closer. With allowed false it does nothing in
// reach but still walks when out of it.
void ElectricStrike(bool allowed) {
    gentity *enemy = g_npc->enemy;
    if (!enemy)
        return;
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (StrikeLineReaches(enemy) && EnemyDistanceSquared() <= 4096) {
        if (!allowed || !NPC_FaceEnemy(false))
            return;
        NPC_TurnBoth();
        // The damage waits for the 400 ms spacing, while the pose below is set again on each call.
        if (HasPassed(f.nextAttackTime)) {
            f.nextAttackTime = level.time + 400;
            if (EnemyDistanceSquared() <= 4096 && StrikeLineReaches(enemy)) {
                vec3_t dir;
                VectorSubtract(enemy->currentOrigin, g_npc->currentOrigin, dir);
                VectorNormalize(dir);
                G_ApplyDamage(enemy, g_npc, g_npc, dir, enemy->currentOrigin, 4, DAMAGE_NO_ARMOR, MOD_VELQUOR_STRIKE);
                NPC_FaceEnemy(true);
                NPC_TurnBoth();
                vec3_t forward, at;
                AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
                VectorMA(g_npc->currentOrigin, 14, forward, at);
                at[2] += 24;
                fxCalls.FX_Team9ElectricBurst(at, forward, 0.75f + 0.25f * NPC_TeamRandomFraction());
            }
        }
        G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_MELEE1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
        BG_SetLegsHoldTime(g_npc, &g_npcClient->ps.legsAnimTimer, -1);
        return;
    }
    // Ends the -1 leg hold of an earlier strike before the NPC walks.
    ReleaseLegs();
    if (HasPassed(f.holdTime)) {
        g_npcInfo->keepFacing = 1;
        NPC_Chase(enemy);
    }
    NPC_FaceEnemy(true);
    NPC_TurnBoth();
}

void FaceAndTurn() {
    NPC_FaceEnemy(true);
    NPC_TurnBoth();
}

} // namespace

void NPC_OmbrixStandShoot() {
    if (HasPassed(g_npc->painDebounceTime)) {
        if (!NPC_SeekEnemy()) {
            NPC_StateDefault();
            return;
        }
        if (NPC_FaceEnemy(true))
            TryFire(false);
    }
    NPC_TurnBoth();
}

void NPC_OmbrixFight() {
    if (!HasPassed(g_npc->painDebounceTime)) {
        NPC_TurnBoth();
        return;
    }
    // With both flags set the ranged style wins, though TryFire still uses the taser's 2000 ms
    // spacing.
    if (g_npc->spawnflags & SF_OMBRIX_RANGED)
        OmbrixKeepDistance(false);
    else if (g_npc->spawnflags & SF_OMBRIX_TASER)
        OmbrixKeepDistance(true);
    else
        OmbrixMelee();
}

void NPC_VelquorFight() {
    if (!HasPassed(g_npc->painDebounceTime)) {
        NPC_TurnBoth();
        return;
    }
    gentity *goal = g_npcInfo->goalEntity;
    // A goal other than the enemy comes before the fight. Once it is reached it is cleared, and
    // the same call goes on to look for an enemy.
    if (goal && goal != g_npc->enemy) {
        if (!NAV_PointReached(g_npc->currentOrigin, g_npc->mins, g_npc->maxs, goal->currentOrigin, 16)) {
            NPC_TacticalState(g_npcInfo) = VELQUOR_GOAL_WALK;
            NPC_MoveToGoalKeepFacing();
            FaceAndTurn();
            return;
        }
        NPC_TacticalState(g_npcInfo) = VELQUOR_ARRIVED;
        g_npcInfo->goalEntity = nullptr;
    }
    if (!NPC_SeekEnemy()) {
        NPC_StateDefault();
        return;
    }
    static const int limitBySkill[3] = { 1, 3, 5 };
    gentity *target = NPC_PickUncrowdedTarget(g_npc, g_npc->enemy, TEAM_VELQUOR, BySkill(limitBySkill));
    // With no target to pick, the NPC only turns and neither moves nor attacks.
    if (!target) {
        FaceAndTurn();
        return;
    }
    if (target != g_npc->enemy)
        NPC_AssignEnemy(g_npc, target);
    if (!g_npc->enemy)
        return;
    if (g_npcClient->ps.weapon != WP_VELQUOR_ATTACK) {
        teamScan_t scan{};
        NPC_ScanTeamTowardEnemy(&scan, g_npc, 512);
        // Holds back within 128 units when at least two team mates in view are already there.
        if (scan.inView > 1 && EnemyDistanceSquared() <= 16384) {
            ReleaseLegs();
            FaceAndTurn();
            return;
        }
        ElectricStrike(true);
        return;
    }
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (HasPassed(f.holdTime)) {
        // Beyond 300 units or without a clear shot it only moves closer, as the strike is not
        // allowed.
        if (!NPC_HasClearShot(g_npc->enemy) || EnemyDistanceSquared() > 90000) {
            ElectricStrike(false);
            return;
        }
        static const int thresholdBySkill[3] = { 9, 7, 4 };
        // The roll gives 0 to 10 and must exceed the threshold: at skill 0 only 10 fires, at skill
        // 2 the six values from 5 up do. It is drawn only once nextAttackTime has passed.
        if (HasPassed(f.nextAttackTime) && ((NPC_TeamRandom15() * 11) >> 15) > BySkill(thresholdBySkill)) {
            g_npcCmd.buttons |= BUTTON_ATTACK;
            NPC_SetAttackMotion();
            f.holdTime = level.time + 1000;
            // The next shot is due 1 to 3 seconds later, while the hold ends after 1, so the NPC
            // may move in between.
            f.nextAttackTime = level.time + 1000 + NPC_TeamRandomRange(0, 2000);
        }
    }
    FaceAndTurn();
}

void NPC_BehaviorOmbrix(int state) {
    switch (state) {
    case BS_STAND_AND_SHOOT: NPC_OmbrixStandShoot(); break;
    case BS_HUNT_AND_KILL:
    case BS_RUN_AND_SHOOT: NPC_OmbrixFight(); break;
    default: NPC_StateDefault(); break;
    }
}

// Patrol leads into the fight here, whereas an ombrix on patrol gets the default state.
void NPC_BehaviorVelquor(int state) {
    switch (state) {
    case BS_PATROL:
    case BS_HUNT_AND_KILL:
    case BS_RUN_AND_SHOOT: NPC_VelquorFight(); break;
    default: NPC_StateDefault(); break;
    }
}
