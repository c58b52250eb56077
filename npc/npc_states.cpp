// The general behaviour states: each handler runs once per full update of the current NPC and
// fills its command (where to go, where to look, whether to fire) and says when the state is
// over. The team behaviours reuse them for the states they leave alone.
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "script/q3_interface.h"
#include "shared/q_math.h"

#include <cmath>

namespace {

// The 15-bit mask over 32767 gives a value from 0 to 1 with both ends reachable, so a comparison
// against it must allow for exactly 0 and exactly 1.
float RandomFraction() { return float(rand() & 0x7fff) / 32767.0f; }

// The result of NPC_UpdateAngles is dropped here. NPC_StateFace and NPC_StatePointAndShoot call it
// directly, because they wait for it to report that the turn is done.
void Turn() { NPC_UpdateAngles(true, true); }

void Walk() { g_npcCmd.buttons |= BUTTON_WALKING; }

void MoveToLiveGoal() {
    if (NPC_CheckGoal())
        NPC_MoveToGoal();
}

// Ends the script task waiting on the behaviour state. Handlers may call this on several updates
// in a row while their end condition holds, and an NPC without a task manager has nothing to end.
void FinishState() {
    if (g_npc->taskManager)
        Q3_FinishTask(g_npc, TASK_SLOT_BSTATE);
}

// The two desired angles live in different places, yaw in the NPC info and pitch in the script
// fields, so they are set together here to keep one from going stale.
void SetDesiredAngles(float pitch, float yaw) {
    g_npcInfo->desiredYaw = yaw;
    NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, pitch);
}

// Makes the present view the wanted one, so a following Turn holds the NPC where it looks instead
// of resuming an older turn.
void DesiredToView() { SetDesiredAngles(g_npcClient->ps.viewangles[PITCH], g_npcClient->ps.viewangles[YAW]); }

// The toggle bit is masked off because it would make the same animation compare unequal to its
// BOTH_ constant.
int LegsAnim() { return g_npcClient->ps.legsAnim & ~ANIM_TOGGLEBIT; }

// NPC_StateHuntAndKill passes false because it tests BOTH_MELEE2 by itself further on: that
// animation stops its movement but not its turning.
bool LegsAttacking(bool withMelee2) {
    const int legs = LegsAnim();
    return legs == BOTH_ATTACK1 || legs == BOTH_ATTACK2 || legs == BOTH_ATTACK3 || legs == BOTH_MELEE1 ||
           (withMelee2 && legs == BOTH_MELEE2);
}

bool BladeWeapon(int weapon) { return weapon == WP_TARKESH_BLADE || weapon == WP_IMPERIAL_BLADE; }

void FaceHeadToHead(gentity *other) {
    vec3_t from, to, dir, angles;
    G_GetEntitySpot(g_npc, SPOT_HEAD, from);
    G_GetEntitySpot(other, SPOT_HEAD, to);
    VectorSubtract(to, from, dir);
    VectorToAngles(dir, angles);
    SetDesiredAngles(angles[PITCH], angles[YAW]);
}

// The angle the command turns to this update, in degrees.
float CommandAngle(int axis) {
    // Command angles are 16-bit turns relative to delta_angles, so a sum of 16384 is 90 degrees.
    // The sum is not wrapped; the caller normalizes the difference it takes.
    return float(g_npcCmd.angles[axis] + g_npcClient->ps.delta_angles[axis]) * (360.0f / 65536.0f);
}

// Accepts null, which TraceHit returns when nothing usable was hit. Team 0 matches nobody, so two
// entities without a team do not count as enemies here.
bool EnemyTeamClient(const gentity *e) {
    return e && e->client && g_npcClient->enemyTeam != 0 && e->client->playerTeam == g_npcClient->enemyTeam;
}
bool OwnTeamClient(const gentity *e) {
    return e && e->client && g_npcClient->playerTeam != 0 && e->client->playerTeam == g_npcClient->playerTeam;
}
// The trace leaves out the NPC itself. Entity numbers from ENTITYNUM_MAX_NORMAL up, such as the
// world, give null, so callers see a wall and a miss alike; tr still holds the end point.
gentity *TraceHit(traceResult_t *tr, const vec3_t from, const vec3_t to) {
    gameImports.TraceMove(tr, from, nullptr, nullptr, to, g_npc->state.number, MASK_NPC_SHOT);
    return tr->entityNum >= 0 && tr->entityNum < ENTITYNUM_MAX_NORMAL ? &gameEntities[tr->entityNum] : nullptr;
}

// The advance's shot at an enemy in range: the chance factor, or a negative value for no shot.
float AdvanceShotFactor(gentity *enemy, const vec3_t muzzle, const vec3_t aim) {
    traceResult_t tr;
    gentity *hit = TraceHit(&tr, muzzle, aim);
    float f;
    // Stays true when either trace reaches the enemy or another client of the enemy team; such a
    // shot skips the aim error test at the end.
    bool clean = true;
    vec3_t head;
    G_GetEntitySpot(enemy, SPOT_HEAD, head);
    if (hit == enemy || EnemyTeamClient(hit)) {
        f = 1;
    } else if (OwnTeamClient(hit)) {
        return -1;   // an ally stands in the line of fire: no shot, whatever the second look finds
    } else {
        // The second look overwrites tr, so the turn below goes to the end of the head trace
        // whenever the body trace was blocked.
        hit = TraceHit(&tr, muzzle, head);
        if (hit == enemy || EnemyTeamClient(hit))
            f = 0.75f;
        else if (OwnTeamClient(hit))
            return -1;
        else
            f = 0.375f, clean = false;
    }
    // The aim turns to where the last trace stopped, which is the obstacle itself when the line is
    // blocked.
    vec3_t toEnd, endAngles;
    VectorSubtract(tr.endpos, muzzle, toEnd);
    VectorToAngles(toEnd, endAngles);
    NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, endAngles[PITCH]);
    NPC_TurnAimAngles(endAngles, true, false);
    if (clean)
        return f;
    // Neither line was clear, so the shot is judged by the present aim: p is the point along it at
    // the target's distance, and e is how far that point misses the target.
    vec3_t forward, p, off;
    AngleVectors(g_npcInfo->aimAngles, forward, nullptr, nullptr);
    VectorMA(muzzle, std::sqrt(NPC_DistanceSquared(muzzle, aim)), forward, p);
    VectorSubtract(p, aim, off);
    float e = VectorLength(off);
    // The allowed miss is random, up to 64 units. A miss of 16 passes about three times in four,
    // and one above 64 cannot pass, which keeps the 65 - e below positive.
    if (e > RandomFraction() * 64) {
        VectorSubtract(p, head, off);
        e = VectorLength(off);
        if (e > RandomFraction() * 64)
            return -1;
        // The body was missed but the head test passed. A head miss of 16 gives 0.375 * 0.75 * 49
        // / 64, about 0.22.
        return f * 0.75f * (65 - e) / 64;
    }
    // A body miss of 16 gives 0.375 * 49 / 64, about 0.29.
    return f * (65 - e) / 64;
}

} // namespace

// ---- helpers

void NPC_GoToHidingGoal(bool move) {
    // A goal already taken is not replaced, and within 16 units (256 squared) the NPC counts as
    // hidden. With move false the goal is only set, and the caller does the moving.
    gentity *hide = g_npcInfo->hidingGoal;
    if (!hide || g_npcInfo->goalEntity || NPC_DistanceSquared(hide->currentOrigin, g_npc->currentOrigin) <= 256)
        return;
    g_npcInfo->goalEntity = hide;
    g_npcInfo->goalTime = level.time + 100000;
    if (move)
        NPC_MoveToGoal();
}

// Only tempBehavior changes, so behaviorState is still there to return to after the search. A
// pause left by an earlier alert is cancelled.
void NPC_BeginSearchState(gentity *npc, int node, int state) {
    if (!npc || !npc->NPC)
        return;
    npcInfo_t *info = npc->NPC;
    npcFireFields_t &fields = NPC_FireFields(info);
    info->aiFlags |= NPCAI_SEARCHING;
    fields.searchHome = node;
    info->tempBehavior = state;
    fields.alertPauseUntil = 0;
    vec3_t at;
    // Without a known node position the goal entity stays where it was, but the search state is
    // entered all the same.
    if (info->tempGoal && NAV_GetNodePosition(node, at)) {
        G_PlaceAt(info->tempGoal, at);
        info->tempGoal->navNode = node;
    }
}

void NPC_BeginSearch(gentity *npc, int node) { NPC_BeginSearchState(npc, node, BS_SEARCH); }

// A search starts only if the enemy was itself the goal and has a last navigation node. It is set
// up before NPC_DropEnemy, while the enemy and its node are still at hand; in other cases the
// enemy is simply dropped.
void NPC_LoseEnemy() {
    gentity *enemy = g_npc->enemy;
    const int state = g_npcInfo->behaviorState;
    if ((state == BS_HUNT_AND_KILL || state == BS_RUN_AND_SHOOT || state == BS_COMBAT) && enemy &&
        enemy == g_npcInfo->goalEntity && enemy->lastNavNode >= 0)
        NPC_BeginSearchState(g_npc, enemy->lastNavNode, BS_SEARCH);
    NPC_DropEnemy(g_npc);
}

// Returns true when the alert changed the NPC's state, which tells NPC_StatePatrol to skip its
// walk for this update.
bool NPC_ReactToAlert(int index) {
    // an index past this tick's alerts names no record
    if (index < 0 || index >= level.numAlertEvents || index >= MAX_ALERT_EVENTS)
        return false;
    const alertEvent_t &alert = level.alertEvents[index];
    gentity *owner = alert.owner;
    if (!owner)
        return false;
    // A non-player that is already the goal needs no new reaction; a player is still reacted to.
    if (owner->state.eType != ET_PLAYER && owner == g_npcInfo->goalEntity)
        return false;
    if ((owner->state.eFlags & EF_NODRAW_ENTITY) || (owner->flags & FL_NOTARGET))
        return false;
    if (alert.radius < float(NPC_GetScriptField(g_npc, NPCF_EARSHOT)))
        return false;
    if (!gameImports.InVisibleSet(g_npc->currentOrigin, alert.position))
        return false;
    const int ownTeam = g_npcClient->playerTeam;
    // Only a client of another team counts, and both sides must have a team.
    if (!owner->client || owner->client->playerTeam == 0 || ownTeam == 0 || owner->client->playerTeam == ownTeam)
        return false;
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    // The total is tested before this alert is added. With vigilance 0.5 the limit is 100: the
    // alert that lifts the total past it is still investigated, and the next one leads to the
    // attack.
    if (float(fields.alertTotal) >= 200.0f * float(NPC_GetScriptField(g_npc, NPCF_VIGILANCE)) &&
        NPC_IsTeamEnemy(owner)) {
        NPC_AssignEnemy(g_npc, owner);
        g_npcInfo->goalRadius = 12;
        g_npcInfo->behaviorState = BS_RUN_AND_SHOOT;
        NPC_SetGoal(g_npc->enemy);
        return true;
    }
    fields.alertTotal += alert.level;
    // The script runs before the fields below are written, so a tempBehavior it sets is replaced
    // by BS_INVESTIGATE.
    G_RunBehaviorSetScript(g_npc, BSET_AWAKE);
    VectorCopy(alert.position, fields.alertPos);
    g_npcInfo->eventOwner = owner;
    // Half a second per point up to 20 points: a total of 6 pauses for 3000 ms, 19 for 9500, and
    // 20 or more for 10000.
    fields.alertPauseUntil = level.time + (fields.alertTotal >= 20 ? 10000 : 500 * fields.alertTotal);
    g_npcInfo->tempBehavior = BS_INVESTIGATE;
    return true;
}

// ---- states

void NPC_StateDefault() {
    MoveToLiveGoal();
    Turn();
    Walk();
}

// As a temporary state it ends when no live goal is left. NPC_StateRunAndShoot and
// NPC_StateAdvanceFight also call it for their movement, and then tempBehavior is left alone.
void NPC_StateRun() {
    if (NPC_CheckGoal())
        NPC_MoveToGoal();
    else if (g_npcInfo->tempBehavior == BS_RUN)
        g_npcInfo->tempBehavior = 0;
    if (g_npcInfo->behaviorState == BS_STAND_AND_SHOOT || g_npcInfo->behaviorState == BS_TAKECOVER)
        NPC_Crouch();
    Turn();
}

void NPC_StateStandGuard() {
    const int enemyTeam = g_npcClient->enemyTeam;
    // On average every second update looks for an enemy, and an NPC with no enemy team does not
    // look at all.
    if (!g_npc->enemy && RandomFraction() < 0.5f && enemyTeam) {
        gentity *found = NPC_PickEnemy(g_npc, enemyTeam, g_npcInfo->lostSightCount < 10, enemyTeam == TEAM_HELMORAN, true);
        if (found)
            NPC_AssignEnemy(g_npc, found);
    }
    if (!g_npc->enemy) {
        Turn();
        return;
    }
    // Dropping the temporary guard lets behaviorState take over again. If that is guarding too, it
    // becomes BS_STAND_AND_SHOOT, so the NPC does not stay on guard with an enemy in hand.
    if (g_npcInfo->tempBehavior == BS_STAND_GUARD)
        g_npcInfo->tempBehavior = 0;
    if (g_npcInfo->behaviorState == BS_STAND_GUARD)
        g_npcInfo->behaviorState = BS_STAND_AND_SHOOT;
    Turn();
}

void NPC_StateHuntAndKill() {
    const int weapon = g_npcClient->ps.weapon;
    NPC_CheckEnemy(g_npcInfo->tempBehavior != BS_HUNT_AND_KILL, weapon == WP_OMBRIX_ASSIMILATOR);
    gentity *enemy = g_npc->enemy;
    if (!enemy) {
        // As the main state, hunting gives way to a temporary guard while behaviorState is kept.
        // Once NPC_StateStandGuard finds an enemy it clears tempBehavior, and the hunt resumes.
        if (g_npcInfo->tempBehavior != BS_HUNT_AND_KILL) {
            g_npcInfo->tempBehavior = BS_STAND_GUARD;
            NPC_StateStandGuard();
        } else {
            g_npcInfo->tempBehavior = 0;
        }
        return;
    }
    const int seen = g_enemyVisibility = NPC_SenseEntity(enemy, SENSE_FOV | SENSE_SHOT);
    bool aimed = false;
    if (seen <= SEEN_POTENTIAL || NPC_EnemyTooFar(enemy, true, 0)) {
        // No movement is filled in while an attack animation plays on the legs.
        if (LegsAttacking(false)) {
            Turn();
            return;
        }
    } else {
        aimed = true;
        NPC_AimAndFire(false, 1);
        if (LegsAttacking(false))
            return;
    }
    if (LegsAnim() != BOTH_MELEE2) {
        const float d = std::sqrt(NPC_DistanceSquared(g_npc->currentOrigin, enemy->currentOrigin));
        const float combat = NPC_CombatDistance();
        // Beyond 48 units the NPC closes in if it is past two thirds of its shooting range, has no
        // clear aim, or is more than three combat distances away. With a range of 900 it closes in
        // from 600. If none of these holds and it is nearer than its combat distance, it backs
        // off; in between it stands.
        if (d > 48 && ((1.5f * d) * (1.5f * d) >= NPC_ShootRangeSquared(g_npc) || seen != SEEN_IN_SIGHTS ||
                       d > 3 * combat)) {
            NPC_SetGoal(enemy);
            NPC_MoveToGoal();
        } else if (d < combat) {
            g_npcInfo->goalRadius = 12;
            NPC_SetGoal(enemy);
            NPC_MoveToGoal();
            // Backing off is the move toward the enemy reversed, so NPC_MoveToGoal must have
            // filled the command first.
            g_npcCmd.forwardmove = static_cast<signed char>(-g_npcCmd.forwardmove);
            g_npcCmd.rightmove = static_cast<signed char>(-g_npcCmd.rightmove);
            Walk();
        }
    }
    if (!aimed)
        Turn();
}

void NPC_StateStandAndShoot() {
    NPC_CheckEnemy(true, false);
    // While the crouch time lasts the NPC stays down, unless it holds a blade.
    if (level.time < NPC_FireFields(g_npcInfo).crouchUntil && !BladeWeapon(g_npcClient->ps.weapon)) {
        NPC_GoToHidingGoal(true);
        NPC_Crouch();
        if (g_npc->enemy)
            NPC_AimAndFire(true, 1);
        return;
    }
    if (g_npc->enemy) {
        NPC_GoToHidingGoal(true);
        if (NPC_ShootOrDuck(true))
            return;
    }
    // Nothing was left to shoot at or duck from, so the NPC keeps its present facing.
    DesiredToView();
    Turn();
}

void NPC_StateRunAndShoot() {
    NPC_CheckEnemy(true, false);
    if (level.time < NPC_FireFields(g_npcInfo).crouchUntil && g_npcInfo->hidingGoal) {
        NPC_GoToHidingGoal(true);
        NPC_Crouch();
        if (g_npc->enemy)
            NPC_AimAndFire(false, 1);
        return;
    }
    gentity *enemy = g_npc->enemy;
    if (!enemy) {
        NPC_StateRun();
        return;
    }
    // Taken before NPC_ShootOrDuck, so that a rise in the count during the call can be told below.
    const int before = g_npcInfo->lostSightCount;
    NPC_ShootOrDuck(g_npcInfo->hidingGoal != nullptr);
    int &lost = g_npcInfo->lostSightCount;
    // Chasing starts only when this update brought no shot, no duck (upmove -127) and a higher
    // lost-sight count. Any other outcome resets the count at the end.
    if (!(g_npcCmd.buttons & BUTTON_ATTACK) && g_npcCmd.upmove != -127 && lost > before) {
        // Height is ignored. An enemy lost within 128 units is waited for until the count passes
        // 9, and this return keeps the count.
        const float dx = enemy->currentOrigin[0] - g_npc->currentOrigin[0];
        const float dy = enemy->currentOrigin[1] - g_npc->currentOrigin[1];
        if (dx * dx + dy * dy < 128 * 128 && lost <= 9)
            return;
        if (lost > 60)
            lost = 60;
        // Aggression 3 gives up at a count of 40 and aggression 5 at 60. Since the count is capped
        // at 60, a higher aggression does not give up here.
        if (float(lost) >= 10 * float(NPC_GetScriptField(g_npc, NPCF_AGGRESSION)) + 10)
            NPC_LoseEnemy();
        g_npcCmd.angles[PITCH] = g_npcCmd.angles[YAW] = 0;
        NPC_SetGoal(g_npc->enemy);
        g_npcInfo->goalRadius = 12;
        NPC_MoveToGoal();
        Turn();
        return;
    }
    lost = 0;
}

void NPC_StateCrouch() {
    // Only sets the goal; movement comes from NPC_StateDefault, and only when there is no enemy.
    NPC_GoToHidingGoal(false);
    if (g_npc->enemy) {
        NPC_CheckEnemy(false, false);
        NPC_AimAndFire(g_npcCmd.forwardmove == 0 && g_npcCmd.rightmove == 0, 1);
    } else {
        NPC_StateDefault();
        NPC_CheckEnemy(true, false);
    }
    // NPC_StateDefault may have set the walking button, which is taken back before crouching.
    g_npcCmd.buttons &= ~BUTTON_WALKING;
    NPC_Crouch();
}

void NPC_StateTakeCover() {
    // This moves the NPC only on the update that takes the hiding goal. Later updates find a goal
    // already set, and MoveToLiveGoal carries the NPC on.
    NPC_GoToHidingGoal(true);
    MoveToLiveGoal();
    Turn();
}

void NPC_StateAdvanceFight() {
    // The goal and its time are renewed on each update, so the goal time does not run out while
    // there is a capture goal.
    if (gentity *capture = g_npcInfo->captureGoal) {
        NPC_SetGoalPoint(g_npc, capture->currentOrigin, 16, 1);
        g_npcInfo->goalTime = level.time + 100000;
    }
    // The movement is filled in first; the test at the end reads it, and a command with no
    // movement finishes the task.
    NPC_StateRun();
    NPC_CheckEnemy(true, false);
    if (gentity *enemy = g_npc->enemy) {
        vec3_t aim, muzzle, dir, angles;
        for (int i = 0; i < 3; i++)
            aim[i] = enemy->absmin[i] + enemy->maxs[i] * 0.5f;
        G_GetEntitySpot(g_npc, SPOT_WEAPON, muzzle);
        if (!NPC_EnemyTooFar(enemy, true, NPC_DistanceSquared(aim, muzzle))) {
            VectorSubtract(aim, muzzle, dir);
            VectorToAngles(dir, angles);
            NPC_TurnAimAngles(angles, false, true);
            // The old visibility has to be saved before the next line overwrites it.
            NPC_FireFields(g_npcInfo).lastVisibility = g_enemyVisibility;
            g_enemyVisibility = NPC_SenseEntity(enemy, SENSE_FOV);
            // out of view the NPC fires blindly at an enemy in range
            const float f = g_enemyVisibility >= SEEN_IN_VIEW ? AdvanceShotFactor(enemy, muzzle, aim) : 1.0f;
            // A negative factor means no shot at all, so it must not reach NPC_RollFire.
            if (f >= 0 && NPC_RollFire(f)) {
                g_enemyVisibility = SEEN_IN_SIGHTS;
                NPC_FireWeapon();
            }
        }
    } else {
        // Without an enemy the aim is brought back to the view, so it does not stay on the last
        // target.
        NPC_TurnAimAngles(g_npcClient->ps.viewangles, true, true);
    }
    if (g_npcCmd.forwardmove == 0 && g_npcCmd.rightmove == 0)
        FinishState();
}

void NPC_StateFace() {
    // The state lasts until the turn is complete.
    if (!NPC_UpdateAngles(true, true))
        return;
    FinishState();
    // Tested after FinishState, so a different temporary state set by then is kept.
    if (g_npcInfo->tempBehavior == BS_FACE)
        g_npcInfo->tempBehavior = 0;
    DesiredToView();
    g_npcInfo->angleLockTime = 0;
}

void NPC_StatePointAndShoot(int shoot) {
    g_npcInfo->turnScale = 4;
    gentity *enemy = g_npc->enemy;
    // An NPC target must be alive, while a target that is no NPC may have no health left. A target
    // that fails this ends the state.
    if (enemy && enemy->isUsed && (enemy->health > 0 || !enemy->NPC)) {
        vec3_t from, to, dir, angles;
        G_GetEntitySpot(g_npc, SPOT_WEAPON, from);
        G_GetEntitySpot(enemy, SPOT_HEAD, to);
        // Aims a little below the head of a client.
        if (enemy->client)
            to[2] -= 12;
        VectorSubtract(to, from, dir);
        VectorToAngles(dir, angles);
        g_npcInfo->desiredYaw = angles[YAW];
        NPC_SetScriptField(g_npc, NPCF_LOCKED_YAW, angles[YAW]);
        const int weapon = g_npcClient->ps.weapon;
        // With no weapon, a melee weapon or a blade only the yaw follows the target, and the pitch
        // stays as it was.
        if (weapon != WP_NONE && weapon != WP_MELEE && weapon != WP_VELQUOR_ATTACK && !BladeWeapon(weapon)) {
            NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, angles[PITCH]);
            NPC_SetScriptField(g_npc, NPCF_LOCKED_PITCH, angles[PITCH]);
        }
        const bool locked = (g_npc->svFlags & SVF_LOCK_ENEMY) != 0;
        if (!NPC_UpdateAngles(true, true)) {
            if (shoot && locked) {
                const float dist = VectorLength(dir);
                const float yawError = std::fabs(AngleNormalize180(CommandAngle(YAW) - angles[YAW]));
                const float pitchError = std::fabs(AngleNormalize180(CommandAngle(PITCH) - angles[PITCH]));
                // Small targets count as at least 8 units in each direction. A box from -24 to 40
                // has a half height of 32, while one 10 units tall is raised from 5 to 8.
                const float wide = enemy->maxs[0] > 8 ? enemy->maxs[0] : 8;
                const float halfHeight = (enemy->maxs[2] - enemy->mins[2]) * 0.5f;
                const float tall = halfHeight > 8 ? halfHeight : 8;
                if (std::tan(yawError * float(M_PI / 180)) * dist <= wide && std::tan(pitchError * float(M_PI / 180)) * dist < tall)
                    g_npcCmd.buttons |= BUTTON_ATTACK;
            }
            return;
        }
        if (shoot)
            g_npcCmd.buttons |= BUTTON_ATTACK;
        // A locked NPC stays in the state and presses attack on each update it is on target.
        // Without the lock, one update on target finishes the task.
        if (locked)
            return;
    }
    FinishState();
    if (g_npcInfo->tempBehavior == BS_POINT_AND_SHOOT || g_npcInfo->tempBehavior == BS_FACE_ENEMY)
        g_npcInfo->tempBehavior = 0;
    DesiredToView();
    g_npcInfo->angleLockTime = 0;
}

// Aiming comes before moving, and the move keeps the facing, so the NPC can walk one way and shoot
// another.
void NPC_StateMove() {
    NPC_CheckEnemy(true, false);
    if (g_npc->enemy)
        NPC_AimAndFire(false, 1);
    else
        Turn();
    if (NPC_CheckGoal())
        NPC_MoveToGoalKeepFacing();
}

// Fires on each update without asking whether the enemy is seen: visibility is forced to in
// sights, and a weapon state other than ready or firing is overwritten with ready before the shot.
void NPC_StateShoot() {
    NPC_StateMove();
    g_enemyVisibility = SEEN_IN_SIGHTS;
    int &state = g_npcClient->ps.weaponstate;
    if (state != WEAPON_READY && state != WEAPON_FIRING)
        state = WEAPON_READY;
    NPC_FireWeapon();
}

void NPC_StateSniper() {
    // A next attack time still ahead means a shot was just fired. A locked NPC keeps its task and
    // goes on shooting.
    if (!(g_npc->svFlags & SVF_LOCK_ENEMY) && level.time < g_npc->nextAttackTime)
        FinishState();   // the task ends right after a shot
    NPC_CheckEnemy(true, false);
    if (g_npc->enemy)
        NPC_AimAndFire(true, 3);
    else
        Turn();
}

// Has no end of its own; the state lasts until something else changes it.
void NPC_StateWait() { Turn(); }

void NPC_StateWaitHeal() {
    if (g_npc->enemy) {
        NPC_CheckEnemy(false, false);
        // Tested again because NPC_CheckEnemy can leave the NPC without an enemy.
        if (g_npc->enemy)
            NPC_AimAndFire(true, 1);
    } else {
        NPC_CheckEnemy(true, false);
    }
    // With a maximum of 100, waiting goes on below 75 and ends at exactly 75, unless healing is
    // still under way.
    if (float(g_npc->health) < 0.75f * float(g_npc->max_health) || (g_npc->svFlags & SVF_HEALING))
        return;
    g_npc->svFlags &= ~SVF_PATIENT;
    FinishState();
}

void NPC_StatePatrol() {
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    // Vigilance is the number of seconds between enemy checks, so 0.5 checks every 500 ms. Alerts
    // are still listened for on each update.
    if (level.time > fields.nextEnemyCheck) {
        fields.nextEnemyCheck = level.time + int(1000 * NPC_GetScriptField(g_npc, NPCF_VIGILANCE));
        NPC_CheckEnemy(true, false);
        if (g_npc->enemy) {
            g_npcInfo->behaviorState = BS_RUN_AND_SHOOT;
            return;
        }
    }
    const int heard = NPC_LoudestHeardAlert();
    if (heard >= 0 && NPC_ReactToAlert(heard))
        return;
    MoveToLiveGoal();
    Turn();
    Walk();
}

// An alert only runs the awake script; leaving the state is up to that script.
void NPC_StateSleep() {
    if (NPC_PickAlert() != -1)
        G_RunBehaviorSetScript(g_npc, BSET_AWAKE);
}

// Ends on its first update.
void NPC_StateSay() { g_npcInfo->tempBehavior = 0; }

void NPC_StatePointCombat() {
    npcFireFields_t &fields = NPC_FireFields(g_npcInfo);
    // The slot holds the point index plus one, so that 0 can mean none: point 0 is kept as 1. The
    // point is searched for once and then kept over later updates.
    if (fields.combatPointSlot <= 0) {
        const int found = NPC_NearestCombatPoint(true, true);
        if (found < 0) {
            if (g_npc->enemy)
                NPC_CheckEnemy(true, false);
            return;
        }
        fields.combatPointSlot = found + 1;
    }
    NPC_CheckEnemy(true, false);
    const int index = fields.combatPointSlot - 1;
    if (index >= level.numCombatPoints || index >= MAX_COMBAT_POINTS) {
        fields.combatPointSlot = 0;   // the level's points changed under it
        return;
    }
    const float *point = level.combatPoints[index].origin;
    // Within 32 units (1024 squared) the NPC holds its place.
    if (NPC_DistanceSquared(point, g_npc->currentOrigin) > 1024) {
        NPC_SetGoalPoint(g_npc, point, 16, 1);
        NPC_MoveToGoalKeepFacing();
    }
}

void NPC_StateFollowLeader() {
    gentity *leader = g_npcClient->leader;
    if (!leader) {
        if (g_npcInfo->tempBehavior != BS_HUNT_AND_KILL) {
            g_npcInfo->tempBehavior = BS_STAND_GUARD;
            NPC_StateStandGuard();
        } else {
            g_npcInfo->tempBehavior = 0;
        }
        return;
    }
    const int weapon = g_npcClient->ps.weapon;
    bool fighting = false;
    if (weapon != WP_NONE) {
        NPC_CheckEnemy(g_npcInfo->tempBehavior != BS_FOLLOW_LEADER, weapon == WP_OMBRIX_ASSIMILATOR);
        if (gentity *enemy = g_npc->enemy) {
            fighting = true;
            g_enemyVisibility = NPC_SenseEntity(enemy, SENSE_FOV | SENSE_SHOT);
            if (g_enemyVisibility > SEEN_POTENTIAL)
                NPC_AimAndFire(false, 1);
        }
    }
    // Having an enemy, seen or not, keeps the NPC from turning to its leader.
    if (!fighting) {
        FaceHeadToHead(leader);
        Turn();
    }
    // An attack animation on the legs, here including BOTH_MELEE2, stops the following for this
    // update.
    if (LegsAttacking(true))
        return;
    const float f = float(NPC_GetScriptField(g_npc, NPCF_FOLLOW_DIST));
    // A follow distance of 0 acts as 96. With 100 the NPC runs from 133 units, walks between 83
    // and 133, stands between 50 and 83, and backs away below 50.
    const float farDist = f == 0 ? 127.68f : 1.33f * f;
    const float nearDist = f == 0 ? 79.68f : 0.83f * f;
    const float closeDist = f == 0 ? 48.0f : 0.5f * f;
    const float d = std::sqrt(NPC_DistanceSquared(g_npc->currentOrigin, leader->currentOrigin));
    // Comes before the distance bands, so a leader out of clear sight is approached even when
    // close.
    if (NPC_SenseEntity(leader, SENSE_PVS | SENSE_LOS | SENSE_FOV | SENSE_SHOT) != SEEN_IN_SIGHTS) {
        NPC_SetGoal(leader);
        NPC_MoveToGoalKeepFacing();
    } else if (d > nearDist) {
        NPC_SetGoal(leader);
        NPC_MoveToGoalKeepFacing();
        if (d < farDist)
            Walk();
    } else if (d < closeDist) {
        NPC_SetGoal(leader);
        NPC_MoveToGoalKeepFacing();
        // The move toward the leader is reversed to back away, so it has to be filled in first.
        g_npcCmd.forwardmove = static_cast<signed char>(-g_npcCmd.forwardmove);
        g_npcCmd.rightmove = static_cast<signed char>(-g_npcCmd.rightmove);
    }
}

// Without a leader the NPC still finishes the turn it had begun.
void NPC_StateFaceLeader() {
    if (gentity *leader = g_npcClient->leader)
        FaceHeadToHead(leader);
    Turn();
}
