// The troopers: the armed humanoids of the kralvans, tarkesh, brinor, ghedrin and imperials.
// Quiet until they notice the player, they then fight as a loose squad without any shared
// record: each one scans its team mates and reads their tactical states, so that troopers take
// cover, move to firing points, duck when nobody covers them, and let one at a time press toward
// an enemy it cannot see while the others fire at where it was last seen.
#include "npc/npc_team.h"
#include "shared/q_string.h"

#include <cmath>

namespace {

// The tactical states team mates read of each other.
enum {
    // Cover sets WALKING at once, while a firing point sets CLAIMED, which the next fight call on
    // the way turns into WALKING. Reaching the goal turns WALKING into ARRIVED and anything else
    // into ENGAGE. The values index byTactic in the team scan, so the numbers matter.
    TACTIC_NONE = 0, TACTIC_ENGAGE = 1, TACTIC_WALKING = 2, TACTIC_ARRIVED = 3, TACTIC_CLAIMED = 4,
    TACTIC_DUCKING = 5, TACTIC_PRESSING = 6
};
enum { CLASS_PAINED = 1 };
// Cover hides from the enemy, a firing point sees it; neither lies toward the enemy nor near it.
enum { CP_COVER = CP_HIDDEN | CP_FLANK | CP_NOT_NEAR_ENEMY, CP_FIRING = CP_CLEAR | CP_FLANK | CP_NOT_NEAR_ENEMY };
static_assert(CP_COVER == 0x121 && CP_FIRING == 0x122, "the combat point searches of the fight");
enum { VOICE_CHATTER_FIRST = 148, VOICE_CHATTER_COUNT = 14 };
enum { ALERT_DANGER = 2 };

gentity *Player() { return gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr; }
int Range(int low, int high) { return NPC_TeamRandomRange(low, high); }
void SetTimer(const char *name, int low, int high) { Timer_Set(g_npc, name, Range(low, high)); }
bool Done(const char *name) { return Timer_Done(g_npc, name); }
int &Tactic() { return NPC_TacticalState(g_npcInfo); }

int Hfov() { return int(NPC_GetScriptField(g_npc, NPCF_HFOV)); }
int Vfov() { return int(NPC_GetScriptField(g_npc, NPCF_VFOV)); }

void CrouchAndFire() {
    G_SetBodyAnim(g_npc, SETANIM_TORSO, BOTH_STAND2, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
    g_npcCmd.upmove = -128;
    if (NPC_CanShootEnemy())
        NPC_FireWeapon();
}

// The level of the alert the trooper reacts to, -1 when none.
int PickedAlertLevel() {
    const int a = NPC_PickAlert();
    // The index is held against both the live count and the array size before it is used.
    if (a < 0 || a >= level.numAlertEvents || a >= MAX_ALERT_EVENTS)
        return -1;
    return level.alertEvents[a].level;
}

void TakePlayerAsEnemy() {
    if (gentity *player = Player())
        NPC_AssignEnemy(g_npc, player);
}

// Needs an enemy; NPC_TrooperFight asks only after NPC_SeekEnemy has succeeded.
bool InSight() { return NPC_EyesClearToEntity(g_npc->enemy) && NPC_HasClearShot(g_npc->enemy); }

// Nobody covers it: the trooper ducks and fires from where it crouches.
bool DuckForLackOfCover(const teamScan_t &scan) {
    // A trooper with no mates in the scan does not duck here, nor does one whose mate is already
    // ducking, which keeps the whole squad from going down together.
    if (!(scan.members > 0 && scan.inView == 0 && scan.byTactic[TACTIC_DUCKING] == 0))
        return false;
    Tactic() = TACTIC_DUCKING;
    g_npcCmd.upmove = -128;
    G_SetBodyAnim(g_npc, SETANIM_TORSO, BOTH_STAND2, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
    // While this timer runs, NPC_TrooperFight keeps the trooper crouched and firing, provided it
    // has no goal other than the enemy.
    SetTimer("duck", 3000, 4000);
    if (NPC_CanShootEnemy())
        NPC_FireWeapon();
    return true;
}

void SeekFiringPointOrFire(const teamScan_t &scan) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (Done("roamTime")) {
        // Restarted before the searches, so a failed search is not repeated on every call but only
        // after 4 to 8 seconds.
        SetTimer("roamTime", 4000, 8000);
        const int r = NPC_TeamRandom15();
        bool covered = false;
        // About one time in six (5462 of 32768 values), and only with at most one mate already
        // arrived, cover is tried instead of a firing point.
        if (r <= 5461 && scan.byTactic[TACTIC_ARRIVED] <= 1) {
            if (NPC_TrooperTakeCover())
                return;
            covered = true;   // a failed cover search goes straight on to firing
        }
        if (!covered) {
            const int p = NPC_FindCombatPoint(CP_FIRING);
            if (p >= 0 && NPC_ClaimCombatPoint(p)) {
                // Stored one higher than the index, so that 0 can mean no point; ReleaseHeldPoint
                // takes the 1 off again.
                f.combatPoint = p + 1;
                Tactic() = TACTIC_CLAIMED;
                g_npcCmd.buttons |= BUTTON_CAREFUL;
                SetTimer("chatter", 5000, 10000);
                NPC_SetGoalPoint(g_npc, level.combatPoints[p].origin, 8, 1);
                NPC_TrooperMoveTo(g_npcInfo->goalEntity);
                return;
            }
        }
    }
    if (Done("attackDelay") && NPC_CanShootEnemy()) {
        if (Done("chatter")) {
            const int r1 = NPC_TeamRandom15();
            // Speaks about one time in five. The 15-bit number is scaled to 0 to 13: 16384 * 14 >>
            // 15 is 7, which gives voice 155. The timer restarts whether or not it spoke.
            if (NPC_TeamRandomFraction() >= 0.8f)
                NPC_VoiceEvent(g_npc, VOICE_CHATTER_FIRST + ((r1 * VOICE_CHATTER_COUNT) >> 15), 0);
            SetTimer("chatter", 5000, 10000);
        }
        NPC_FireWeapon();
    }
    // Kept fresh while the enemy is in sight, because FightWithoutSight aims at this spot once it
    // is not.
    VectorCopy(g_npc->enemy->currentOrigin, f.enemyLastSeenPos);
    f.enemyLastSeenTime = level.time;
    NPC_FaceEnemy(true);
    SetTimer("stick", 2000, 4000);
}

// Lets go of the combat point the trooper held, without freeing one another NPC has taken since.
void ReleaseHeldPoint() {
    const int p = NPC_ClassFields(g_npcInfo).combatPoint - 1;
    if (p < 0)
        return;
    // The class field can still name a point after the hold has moved on, so the point is released
    // only when both agree.
    if (NPC_HeldCombatPoint(g_npc) == p) {
        CP_Release(p);
        g_npcInfo->heldCombatPoint = 0;
    }
}

// With no mate pressing, this trooper takes the role itself, and mates that scan later see its
// state and hold back. With a mate pressing, it fires at the last seen spot while its stick timer
// runs, and afterwards faces the enemy and fires only if it can hit.
void FightWithoutSight(const teamScan_t &scan) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    const bool matePresses = scan.byTactic[TACTIC_PRESSING] > 0;
    if (!Done("stick") && matePresses) {
        vec3_t dir, angles;
        VectorSubtract(f.enemyLastSeenPos, g_npc->currentOrigin, dir);
        VectorNormalize(dir);
        VectorToAngles(dir, angles);
        g_npcInfo->desiredYaw = angles[YAW];
        NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, angles[PITCH]);
        NPC_TurnBoth();
        // Fired without NPC_CanShootEnemy, since the target here is a remembered spot and not a
        // visible enemy.
        NPC_FireWeapon();
        Tactic() = TACTIC_ENGAGE;
        return;
    }
    if (matePresses) {
        NPC_FaceEnemy(true);
        if (NPC_CanShootEnemy())
            NPC_FireWeapon();
        NPC_TurnBoth();
        return;
    }
    // Set before the move, because NPC_TrooperMoveTo may halt and put the state back to ENGAGE.
    Tactic() = TACTIC_PRESSING;
    NPC_TrooperMoveTo(g_npc->enemy);
    SetTimer("roamTime", 2000, 4000);
    SetTimer("attackDelay", 250, 500);
    // A length of 0 ends the timer at the current level time; Timer_Done compares strictly, so it
    // counts as done once the time has moved on.
    Timer_Set(g_npc, "duck", 0);
    SetTimer("stick", 2000, 4000);
    ReleaseHeldPoint();
}

} // namespace

// Runs from cheap refusals to a weighted score, and assigns the player as enemy itself whenever it
// newly returns true, so callers need not.
bool NPC_NoticePlayer() {
    if (g_npc->enemy)
        return true;
    gentity *player = Player();
    if (!player || (player->flags & FL_NOTARGET) || NPC_IsDisguised(player))
        return false;
    const float distSq = NPC_DistanceSquared(g_npc->currentOrigin, player->currentOrigin);
    // Within 32 units the player is noticed at once, even from behind or in the dark.
    if (distSq < 1024) {
        NPC_AssignEnemy(g_npc, player);
        return true;
    }
    if (!NPC_InViewCone(player, g_npc, Hfov(), Vfov()))
        return false;
    // A leaning player is tested by the single point of its origin instead of as an entity.
    const bool leaning = player->client && player->client->ps.leanofs != 0;
    if (leaning ? !NPC_EyesClearToPoint(player->currentOrigin) : !NPC_EyesClearToEntity(player))
        return false;
    const float h = G_YawViewFraction(player->currentOrigin, g_npc->currentOrigin, g_npc->currentAngles, float(Hfov()));
    const float v = G_PitchViewFraction(player->currentOrigin, g_npc->currentOrigin, g_npc->currentAngles, float(Vfov()));
    // Cubing makes the value fall off quickly away from the centre of view: v must be above about
    // 0.79 to pass the 0.5 limit.
    const float v3 = v * v * v;
    if (v3 <= 0.5f)
        return false;
    const float light = G_EntityLightLevel(player) / 255.0f;
    if (light < 0.1f)
        return false;
    // Distance as a part of 1024 units; beyond that the player goes unnoticed.
    const float d = std::sqrt(distSq) / 1024.0f;
    if (d > 1.0f)
        return false;
    float s = player->client ? VectorLength(player->client->ps.velocity) / 250.0f : 0.0f;
    if (s > 1.0f)
        s = 1.0f;
    // Example: light 0.5, dead centre (h and v of 1), 512 units away and standing still gives 0 +
    // 0.5 + 0.125 + 0 = 0.625, which is noticed. Crouched, the same player scores 0.5625 and falls
    // into the middle band below.
    float score = 0.25f * (light - 0.5f) + 0.25f * (h * h * h + v3) + 0.25f * (1.0f - d) + 0.25f * s;
    if (player->client && player->client->usercmd.upmove == -127)
        score *= 0.9f;
    if (score > 0.6f) {
        NPC_AssignEnemy(g_npc, player);
        return true;
    }
    if (score <= 0.45f)
        return false;
    // A score above 0.45 and up to 0.6 does not give the player away at first: it only starts this
    // timer.
    if (Done("enemyLastVisible")) {
        SetTimer("enemyLastVisible", 4000, 8000);
        return false;
    }
    if (level.time != Timer_Get(g_npc, "enemyLastVisible"))
        return false;
    NPC_AssignEnemy(g_npc, player);
    return true;
}

// Without an alert nothing else here runs, not even the look for the player. A danger alert takes
// the player as enemy, and a lesser one runs the awake script if there is one.
void NPC_TrooperSleep() {
    const int alert = PickedAlertLevel();
    if (alert < 0)
        return;
    if (alert == ALERT_DANGER) {
        TakePlayerAsEnemy();
        return;
    }
    if (g_npc->behaviorSet[BSET_AWAKE] && g_npc->behaviorSet[BSET_AWAKE][0]) {
        G_RunBehaviorSetScript(g_npc, BSET_AWAKE);
        return;
    }
    // The first call only starts both timers. The look for the player comes when the 2000 ms timer
    // has run out while the 4000 ms one still runs.
    if (Done("shuffleTime")) {
        Timer_Set(g_npc, "shuffleTime", 4000);
        Timer_Set(g_npc, "sleepTime", 2000);
    } else if (Done("sleepTime")) {
        NPC_NoticePlayer();
        Timer_Set(g_npc, "sleepTime", 2000);
    }
}

// Also the fallback of the fight when no enemy is found. Restarting roamTime while all is quiet
// means a new fight begins with a few seconds of standing and firing before points are searched.
void NPC_TrooperIdle() {
    const int alert = PickedAlertLevel();
    if (alert < 0)
        SetTimer("roamTime", 3000, 4000);
    else if (alert == ALERT_DANGER)
        TakePlayerAsEnemy();
}

void NPC_TrooperPatrol() {
    if (NPC_NoticePlayer()) {
        // NPC_BehaviorTrooper has no case of its own for this state, so its default branch starts
        // the fight on a later call.
        g_npcInfo->behaviorState = BS_RUN_AND_SHOOT;
        return;
    }
    const int alert = PickedAlertLevel();
    if (alert >= 0) {
        if (alert == ALERT_DANGER)
            TakePlayerAsEnemy();
        // An alert of any level stops the patrol walk for this call.
        return;
    }
    if (NPC_CheckGoal()) {
        g_npcCmd.buttons |= BUTTON_WALKING;
        NPC_MoveToGoal();
    }
    NPC_TurnBoth();
}

void NPC_InvestigateLookPoint(vec3_t out, float yawOffset) {
    const npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    vec3_t dir, angles, forward, head;
    VectorSubtract(f.alertPos, g_npc->currentOrigin, dir);
    VectorToAngles(dir, angles);
    angles[YAW] += yawOffset;
    AngleVectors(angles, forward, nullptr, nullptr);
    // A spot 64 units out toward the alert, turned by yawOffset; its height is then replaced by
    // the head's, so the trooper looks level.
    VectorMA(g_npc->currentOrigin, 64, forward, out);
    G_GetEntitySpot(g_npc, SPOT_HEAD, head);
    out[2] = head[2];
}

void NPC_TrooperInvestigate() {
    const npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    // An investigation without a length is over at once rather than a division by zero.
    if (f.alertPauseUntil <= 0 || f.alertPauseUntil + f.specialTime < level.time) {
        g_npcInfo->tempBehavior = 0;
        g_npcInfo->goalEntity = NPC_CheckGoal();
        NPC_TurnBoth();
        return;
    }
    // Here alertPauseUntil is a length and specialTime the start. Started at 10000 with a length
    // of 4000, time 11500 gives 0.375: the second quarter, looking straight toward the alert at
    // head height.
    const float part = float(level.time - f.specialTime) / float(f.alertPauseUntil);
    vec3_t look;
    if (part < 0.25f)
        VectorCopy(f.alertPos, look);
    else if (part < 0.5f)
        NPC_InvestigateLookPoint(look, 0);
    else if (part < 0.75f)
        NPC_InvestigateLookPoint(look, 45);
    else
        NPC_InvestigateLookPoint(look, -45);
    NPC_FaceSpot(look, true);
    if (NPC_NoticePlayer()) {
        g_npcInfo->behaviorState = BS_RUN_AND_SHOOT;
        g_npcInfo->tempBehavior = 0;
    }
}

// When no point is found or claimed it returns false before changing tactic, timers or goal, so
// the caller can go on with something else.
bool NPC_TrooperTakeCover() {
    const int p = NPC_FindCombatPoint(CP_COVER);
    if (p < 0 || !NPC_ClaimCombatPoint(p))
        return false;
    g_npcCmd.buttons |= BUTTON_CAREFUL;
    Tactic() = TACTIC_WALKING;
    NPC_ClassFields(g_npcInfo).combatPoint = p + 1;
    if (NPC_TeamRandomFraction() >= 0.9f)
        NPC_VoiceEvent(g_npc, VOICE_CHATTER_FIRST, 0);
    SetTimer("chatter", 5000, 10000);
    // A trooper hurt in the last two seconds has its stand timer running and is not set to duck.
    if (Done("stand"))
        SetTimer("duck", 3000, 5000);
    NPC_SetGoalPoint(g_npc, level.combatPoints[p].origin, 8, 1);
    NPC_TrooperMoveTo(g_npcInfo->goalEntity);
    return true;
}

void NPC_TrooperMoveTo(gentity *goal) {
    g_npcInfo->goalEntity = goal;
    g_npcInfo->keepFacing = 1;
    const bool moved = NPC_MoveToGoal();
    navInfo_t move;
    // Asked after the move, since it is that move's outcome that decides the halt.
    NPC_GetMoveInfo(&move);
    if ((move.flags & NIF_BLOCKED_BY_BODY) && move.blocker && move.blocker == g_npc->enemy)
        NPC_TrooperHalt();
    if (!moved)
        NPC_TrooperHalt();
    NPC_TurnBoth();
}

// Drops the goal so that the next fight call treats the trooper as standing; this also ends a
// pressing or walking state that mates would otherwise go on counting.
void NPC_TrooperHalt() {
    Tactic() = TACTIC_ENGAGE;
    g_npcInfo->goalEntity = nullptr;
    if (Done("stand"))
        SetTimer("duck", 2000, 4000);
}

// Pain and a missing enemy end the call early. Then come the reaction to being hurt, the current
// tactic, the duck check, and last a fight with or without sight. The team is scanned once, so the
// later steps judge by the same counts.
void NPC_TrooperFight() {
    if (!(g_npc->painDebounceTime < level.time)) {
        NPC_TurnBoth();
        return;
    }
    if (!NPC_SeekEnemy()) {
        NPC_TrooperIdle();
        return;
    }
    g_npcInfo->keepFacing = 1;
    teamScan_t scan{};
    NPC_ScanTeamAround(&scan, g_npc->currentOrigin, g_npc->currentAngles, 45, 512, g_npcClient->playerTeam, g_npc,
                       g_npc->enemy);
    int &classMode = NPC_ClassMode(g_npcInfo);
    if (classMode == CLASS_PAINED) {
        if (scan.members == 0 || scan.inView > 0 || scan.byTactic[TACTIC_DUCKING] > 0) {
            // When alone, covered or with a mate ducking, the trooper shakes off the pain about 94
            // times in 100. Otherwise it tries for cover, and if that fails it stays pained and
            // fights on, to try again next call.
            if (NPC_TeamRandom15() > 1927) {
                classMode = 0;
                NPC_TurnBoth();
                return;
            }
        }
        if (scan.members <= 1 || scan.byTactic[TACTIC_CLAIMED] <= 2 || scan.byTactic[TACTIC_WALKING] <= 2) {
            if (NPC_TrooperTakeCover()) {
                classMode = 0;
                NPC_TurnBoth();
                return;
            }
        }
    }

    // Keeps a trooper whose duck has just ended from being sent down again in the same call.
    bool skipDuckCheck = false;
    gentity *goal = g_npcInfo->goalEntity;
    if (Tactic() == TACTIC_PRESSING) {
        // The presser crouches and fires until stick runs out, and only then advances on an enemy
        // still out of sight.
        if (!Done("stick")) {
            CrouchAndFire();
            return;
        }
        if (!InSight()) {
            NPC_TrooperMoveTo(g_npc->enemy);
            return;
        }
        Tactic() = TACTIC_ENGAGE;
    } else if (goal && goal != g_npc->enemy) {
        if (!NAV_PointReached(g_npc->currentOrigin, g_npc->mins, g_npc->maxs, goal->currentOrigin, 16)) {
            g_npcCmd.buttons |= BUTTON_CAREFUL;
            Tactic() = TACTIC_WALKING;
            NPC_TrooperMoveTo(goal);
            // Restarted on each call along the way, so after arriving it stays at the point 4 to 8
            // seconds before roaming again.
            SetTimer("roamTime", 4000, 8000);
            return;
        }
        SetTimer("attackDelay", 250, 500);
        g_npcInfo->goalEntity = nullptr;
        Tactic() = Tactic() == TACTIC_WALKING ? TACTIC_ARRIVED : TACTIC_ENGAGE;
    } else {
        if (!Done("duck")) {
            CrouchAndFire();
            return;
        }
        if (Tactic() == TACTIC_DUCKING) {
            Tactic() = TACTIC_ENGAGE;
            skipDuckCheck = true;
        }
    }
    if (!skipDuckCheck && DuckForLackOfCover(scan))
        return;
    if (InSight())
        SeekFiringPointOrFire(scan);
    else
        FightWithoutSight(scan);
}

void NPC_TrooperPain(gentity *self, gentity *attacker, int damage) {
    if (self && !(self->NPC_type && Q_stricmp(self->NPC_type, "ghedrinalpha") == 0) && self->NPC) {
        // Only marks the trooper; the next fight call acts on it. Ending duck and starting stand
        // keeps it on its feet long enough to run for cover.
        NPC_ClassMode(self->NPC) = CLASS_PAINED;
        Timer_Set(self, "duck", 0);
        Timer_Set(self, "stand", 2000);
    }
    NPC_Pain(self, attacker, damage);
}

// Pain callback 7: the ducking reaction every trooper has.
void NPC_PainDuck(gentity *self, gentity *attacker, int damage) { NPC_TrooperPain(self, attacker, damage); }

void NPC_BehaviorTrooper(int state) {
    switch (state) {
    case BS_SLEEP: NPC_TrooperSleep(); break;
    case BS_IDLE: NPC_TrooperIdle(); break;
    case BS_PATROL: NPC_TrooperPatrol(); break;
    case BS_INVESTIGATE: NPC_TrooperInvestigate(); break;
    default: NPC_TrooperFight(); break;
    }
}
