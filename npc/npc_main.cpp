// The NPC think: every 100 ms a full behaviour update builds one movement command on the
// player's model and runs it through the client think; the 50 ms ticks between replay it. Also
// the state dispatch, corpse timing, the NPC start-up of a level and the body animation setter.
#include "npc/npc_local.h"
#include "npc/npc_formation.h"
#include "npc/npc_squadpath.h"
#include "bg/bg_pmove.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

// These three describe one NPC and must change together; NPC_SetCurrent derives the other two from
// the entity. Code that works on another NPC has to put them back afterwards.
gentity *g_npc;
npcInfo_t *g_npcInfo;
gameClient_t *g_npcClient;
// Zeroed at the start of each think, filled by the behaviour, then adjusted by the attack hold and
// the script flags before it is run.
usercmd g_npcCmd;
int g_enemyVisibility;

namespace {

// There is a single slot, so saves do not nest: a second NPC_SaveCurrent overwrites the first.
struct savedCurrent_t {
    gentity *npc;
    npcInfo_t *info;
    gameClient_t *client;
} savedCurrent;

cvar_t *d_npc, *d_break, *d_npcai, *d_npcfreeze, *d_noroam, *d_npcaiming;

enum { THINK_FREE = 20, THINK_REMOVE_UNSEEN = 41 };
enum { EV_BOT_DEATH = 71, EV_OMBRIX_DEATH = 64, EV_7394_DEATH = 29, EV_FORGE_DEATH = 30 };
enum { PSEF_NODROP = 0x80, SENSE_SEEN_IN_SIGHTS = 5 };
// In milliseconds this is 16,777,216, roughly 4.7 hours, so the ordinary time comparison serves
// without a special case.
enum { LINGER_NEVER = 0x1000000 };

// Both ends are included, so Random(0, 2) has three outcomes.
int Random(int low, int high) { return low + int(((rand() & 32767) * (high - low + 1)) >> 15); }

bool TypeIs(const gentity *ent, const char *name) { return ent->NPC_type && Q_stricmp(ent->NPC_type, name) == 0; }

// Null before the entity table exists or while entity 0 is not in use, so callers have to test it.
gentity *Player() { return gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr; }

void RunClientThink(gentity *ent, usercmd *cmd) { G_ClientThinkEntry(ent->state.number, cmd); }

void KeepPreviousOrigin(gentity *ent) { VectorCopy(ent->currentOrigin, ent->state.origin2); }

// Zero means no path animation. While one runs, NPC_SyncPathAnimState takes the place of the
// client think.
bool PathAnimationRunning(const gentity *ent) { return ent->truvNextTime && ent->truvNextTime >= level.time; }

void UpdateScriptTasks(gentity *ent) {
    if (ent->taskManager && !scriptsHalted)
        Q3_UpdateEntityTasks(ent);
}

// ---- dead NPCs

void StartDeathEffect(gentity *ent) {
    gameClient_t *client = ent->client;
    // Any one of these three slots being set holds back the death event of the Ombrix, 7394 and
    // Forge teams. The bots' event does not look at them.
    const bool powerupsClear = !client->ps.powerups[5] && !client->ps.powerups[11] && !client->ps.powerups[12];
    switch (client->playerTeam) {
    case TEAM_BOTS: {
        vec3_t at;
        VectorCopy(ent->currentOrigin, at);
        at[2] -= 16;
        if (gentity *t = G_SpawnEventEntity(at, EV_BOT_DEATH))
            t->owner = ent;
        break;
    }
    case TEAM_OMBRIX:
        if (powerupsClear) {
            vec3_t at;
            VectorCopy(ent->currentOrigin, at);
            // mins[2] is the bottom of the box relative to the origin, so the effect starts one
            // unit above it: with a bottom of -24 the offset is -23.
            at[2] += 1 + ent->mins[2];
            G_SpawnEventEntity(at, EV_OMBRIX_DEATH);
        }
        break;
    case TEAM_7394:
        if (powerupsClear) {
            ent->state.eFlags |= EF_DISSOLVE;
            client->ps.eFlags |= EF_DISSOLVE;
            ent->state.time = level.time;
            if (gentity *t = G_SpawnEventEntity(client->ps.origin, EV_7394_DEATH)) {
                t->state.eventParm = 1;
                t->owner = ent;
            }
        }
        break;
    case TEAM_FORGE:
        ent->state.eFlags |= EF_DISSOLVE;
        if (powerupsClear) {
            client->ps.eFlags |= EF_DISSOLVE;
            ent->state.time = level.time;
            G_AddEvent(ent, EV_FORGE_DEATH, 1);
        }
        break;
    default: break;
    }
}

// A corpse passes through three stages: removeTime stays 0 until the death animation ends, then
// the linger time runs, then another think function takes over and NPC_ThinkFrame no longer
// handles the entity.
void DeadThink(gentity *ent) {
    gameClient_t *client = ent->client;
    npcInfo_t *info = ent->NPC;
    if (info->removeTime == 0) {
        // Forgotten on each think while the animation plays, so the contents are sampled again
        // wherever the body has moved to.
        info->lastContents = -1;
        const int set = BG_AnimSetIndex(ent);
        const int legs = client->ps.legsAnim & ~ANIM_TOGGLEBIT;
        if (set >= 0 && legs >= 0 && legs < MAX_ANIMATIONS) {
            // The last frame is firstFrame + numFrames - 1: for 100 and 20 it is 119, and reaching
            // it starts the linger time.
            const animDef_t &a = animFileSets[set].animations[legs];
            // Frame numbers come from the animation file: their sum is taken wide so that numbers
            // near the top of an int cannot wrap.
            if (BG_ClientAnimFields(client).legsFrame >= int64_t(a.firstFrame) + a.numFrames - 1)
                info->removeTime = level.time + NPC_DeathLingerTime(ent);
        }
    }
    // Sampled only when the body rests on something. Negative stands for not sampled yet, but
    // contents with the top bit set are negative too, so such a spot is sampled again on later
    // thinks.
    if (info->lastContents < 0 && ent->state.groundEntityNum >= 0 && ent->state.groundEntityNum != ENTITYNUM_NONE) {
        info->lastContents = gameImports.ContentsAt(ent->currentOrigin, -1);
        if (info->lastContents < 0)
            client->ps.eFlags |= PSEF_NODROP;
    }
    // An empty command still goes through the client think, so the body keeps being simulated
    // while it waits.
    if (info->removeTime == 0 || level.time < info->removeTime) {
        memset(&g_npcCmd, 0, sizeof g_npcCmd);
        RunClientThink(ent, &g_npcCmd);
        KeepPreviousOrigin(ent);
        return;
    }
    // A body with this flag is freed after 100 ms, with no death effect and no check on whether
    // the player can see it.
    if (client->ps.eFlags & PSEF_NODROP) {
        ent->thinkFunc = THINK_FREE;
        ent->thinkTime = level.time + 100;
        return;
    }
    if (!(ent->state.eFlags & EF_NODRAW_ENTITY))
        StartDeathEffect(ent);
    // The short delay leaves the effect some time before NPC_RemoveWhenUnseen may release the
    // body. It replaces the think time that NPC_ThinkFrame set on entry.
    ent->thinkFunc = THINK_REMOVE_UNSEEN;
    ent->thinkTime = level.time + (client->playerTeam == TEAM_FORGE ? 800 : 400);
}

} // namespace

// ---- the current NPC

void NPC_SetCurrent(gentity *ent) {
    // Null is accepted and clears all three pointers.
    g_npc = ent;
    g_npcInfo = ent ? ent->NPC : nullptr;
    g_npcClient = ent ? ent->client : nullptr;
}

void NPC_SaveCurrent() { savedCurrent = { g_npc, g_npcInfo, g_npcClient }; }

void NPC_RestoreCurrent() {
    g_npc = savedCurrent.npc;
    g_npcInfo = savedCurrent.info;
    g_npcClient = savedCurrent.client;
}

void NPC_ClearCurrentNPC() { NPC_SetCurrent(nullptr); }

// ---- think

void NPC_ThinkFrame(gentity *ent) {
    // Set before anything else so that each early return below still leaves a next think
    // scheduled. Living NPCs shorten it to 50 ms, and DeadThink may replace it.
    ent->thinkTime = level.time + 100;
    NPC_SetCurrent(ent);
    memset(&g_npcCmd, 0, sizeof g_npcCmd);

    // Frozen NPCs still update their angles and run the client think, but no behaviour is chosen
    // and no script tasks advance.
    if (d_npcfreeze && d_npcfreeze->integer) {
        if (ent->NPC && ent->client) {
            NPC_UpdateAngles(true, true);
            RunClientThink(ent, &g_npcCmd);
            KeepPreviousOrigin(ent);
        }
        return;
    }
    if (!ent->NPC || !ent->client)
        return;
    npcInfo_t *info = ent->NPC;

    if (ent->health > 0) {
        ent->thinkTime = level.time + 50;
        // After a full update at 1000, nextThinkTime is 1100: the think at 1050 replays lastCmd
        // and the one at 1100 builds a new command. The replay needs a fresh serverTime, since the
        // stored one belongs to the earlier tick.
        if (level.time < info->nextThinkTime) {
            info->lastCmd.serverTime = level.time - 50;
            if (PathAnimationRunning(ent)) {
                NPC_SyncPathAnimState();
            } else {
                NPC_UpdateAngles(true, true);
                RunClientThink(ent, &info->lastCmd);
            }
            KeepPreviousOrigin(ent);
            return;
        }
        if (ent->state.eType != ET_PLAYER)
            return;
        NPC_UpdateFrame(ent);
        info->nextThinkTime = level.time + 100;
    } else {
        DeadThink(ent);
        // DeadThink can end with the entity no longer in use, so that is checked before its tasks
        // are touched.
        if (level.time < info->nextThinkTime || !ent->isUsed)
            return;
    }
    UpdateScriptTasks(ent);
}

// Keeps the attack button down for attackHoldTime after the behaviour first presses it. With 500
// ms and a press at 2000, updates up to 2400 are forced to attack; at 2500 the hold has ended and
// a new press starts another. Losing the enemy or leaving range ends it early.
void NPC_HoldAttack() {
    gentity *enemy = g_npc->enemy;
    npcInfo_t *info = g_npcInfo;
    const int weapon = g_npcClient->ps.weapon;
    const bool melee = weapon == WP_OMBRIX_ASSIMILATOR || weapon == WP_OMBRIX_DRILL;
    // The two melee weapons hold only when the torso-hold flag is set. For them the torso
    // animation timer is held and released along with the button.
    if (!enemy || (melee && !(info->aiFlags & NPCAI_MELEE_TORSO_HOLD))) {
        info->attackHoldUntil = 0;
        return;
    }
    // Both sides are squared distances, so the range must not be passed in plain units.
    const bool inRange = NPC_DistanceSquared(g_npc->currentOrigin, enemy->currentOrigin) <= NPC_ShootRangeSquared(g_npc);
    if (inRange) {
        if (info->attackHoldUntil && info->attackHoldUntil > level.time) {
            g_npcCmd.buttons |= BUTTON_ATTACK;
            return;
        }
        if (info->attackHoldTime && (g_npcCmd.buttons & BUTTON_ATTACK)) {
            info->attackHoldUntil = level.time + info->attackHoldTime;
            if (melee)
                BG_SetTorsoHoldTime(g_npc, &g_npcClient->ps.torsoAnimTimer, info->attackHoldTime);
            return;
        }
    }
    info->attackHoldUntil = 0;
    if (melee)
        BG_SetTorsoHoldTime(g_npc, &g_npcClient->ps.torsoAnimTimer, 0);
}

// Runs after the behaviour and the attack hold, so the script's wishes win. Running beats walking,
// and leaning right beats leaning left.
void NPC_ApplyScriptFlags() {
    const int flags = g_npcInfo->scriptFlags;
    if (flags & SCF_CROUCHED)
        g_npcCmd.upmove = -127;
    if (flags & SCF_RUNNING)
        g_npcCmd.buttons &= ~BUTTON_WALKING;
    else if (flags & SCF_WALKING)
        g_npcCmd.buttons |= BUTTON_WALKING;
    if (flags & SCF_CAREFUL)
        g_npcCmd.buttons |= BUTTON_CAREFUL;
    if (flags & SCF_LEAN_RIGHT) {
        g_npcCmd.buttons |= BUTTON_LEAN;
        g_npcCmd.forwardmove = 0;
        g_npcCmd.rightmove = 127;
        // Leaning also cancels the crouch set above: an upmove of -127 goes back to 0.
        g_npcCmd.upmove = 0;
    } else if (flags & SCF_LEAN_LEFT) {
        g_npcCmd.buttons |= BUTTON_LEAN;
        g_npcCmd.forwardmove = 0;
        g_npcCmd.rightmove = -127;
        g_npcCmd.upmove = 0;
    }
    // Alternate fire only modifies an attack already in the command, so this has to follow
    // NPC_HoldAttack, which may press the button.
    if ((flags & SCF_ALT_FIRE) && (g_npcCmd.buttons & BUTTON_ATTACK))
        g_npcCmd.buttons |= BUTTON_ALT_ATTACK;
}

void NPC_GreetAndChatter() {
    npcInfo_t *info = g_npcInfo;
    // The flag works once. The enemy is given up only if it is also the current goal.
    if (info->aiFlags & NPCAI_LOST_ENEMY_GOAL) {
        info->aiFlags &= ~NPCAI_LOST_ENEMY_GOAL;
        if (info->goalEntity && info->goalEntity == g_npc->enemy)
            NPC_LoseEnemy();
    }
    // The reply waits until leaderReplyTime has passed, then uses one of the codes 12 to 15 and
    // clears its flag.
    if ((info->aiFlags & NPCAI_LEADER_REPLY) && info->leaderReplyTime < level.time) {
        NPC_SquadReply(g_npc, g_npcClient->team_leader, 12 + Random(0, 3));
        info->aiFlags &= ~NPCAI_LEADER_REPLY;
    }
    if (!(info->aiFlags & NPCAI_GREET_ALLIES) || g_npc->enemy || info->nextGreetTime >= level.time)
        return;
    // The chosen ally is remembered across updates until a greeting happens, so a failed draw does
    // not cause a new search.
    if (!info->greetEnt) {
        info->greetEnt = NPC_FindAlly(1, 1, 1, 128);
        if (!info->greetEnt)
            return;
    }
    // Draws from 0 to 5461 give 0 and go on: 5461 * 3 = 16383 is still below 1 << 14, while 5462 *
    // 3 = 16386 is not.
    if (((rand() & 32767) * 3) >> 14)
        return;   // five times in six, no greeting yet
    // The gesture has one chance in three. Independently, speech has one in three and a silent
    // glance another one in three. In 2/3 * 1/3 = 2/9 of the cases nothing happens, and the ally
    // is kept for a later update.
    bool greeted = false;
    if (Random(0, 2) == 0) {
        G_SetBodyAnim(g_npc, SETANIM_TORSO, BOTH_GESTURE1 + Random(0, 2), SETANIM_FLAG_HOLD);
        greeted = true;
    }
    const int greetNum = info->greetEnt->state.number;
    if (Random(0, 2) == 0) {
        NPC_VoiceEvent(g_npc, 110 + Random(0, 2), 2000);
        if (Random(0, 1) == 0)
            NPC_GlanceAt(g_npc, greetNum, 1000, 3000);
        greeted = true;
    } else if (Random(0, 1) == 0) {
        NPC_GlanceAt(g_npc, greetNum, 1000, 3000);
        greeted = true;
    }
    if (!greeted)
        return;
    info->greetEnt = nullptr;
    // The next greeting is possible after 2 to 4 seconds.
    info->nextGreetTime = level.time + 2000 + Random(0, 2000);
}

namespace {

void WeaponReadyStance(int state) {
    playerState &ps = g_npcClient->ps;
    // The weapon state follows the enemy: idle becomes ready when there is one, and ready becomes
    // idle when there is none. Other weapon states are left alone.
    if (g_npc->enemy) {
        if (g_npc->enemy->flags & FL_DONT_SHOOT)
            g_npcCmd.buttons &= ~BUTTON_ATTACK;
        if (ps.weaponstate == WEAPON_IDLE)
            ps.weaponstate = WEAPON_READY;
    } else if (ps.weaponstate == WEAPON_READY) {
        ps.weaponstate = WEAPON_IDLE;
    }
    // The entity's next-shot time is the fire delay after its last shot.
    if (!(g_npcCmd.buttons & BUTTON_ATTACK) && g_npc->nextAttackTime > level.time) {
        if (ps.weapon == WP_ZELTOR)
            G_SetBodyAnim(g_npc, SETANIM_TORSO, TORSO_WEAPONREADY1, 0);
        else if (ps.weapon == WP_COMPRESSION_RIFLE)
            G_SetBodyAnim(g_npc, SETANIM_TORSO, TORSO_WEAPONREADY2, 0);
        return;
    }
    // The toggle bit is not part of the animation number, so it is masked off before comparing.
    const int torso = ps.torsoAnim & ~ANIM_TOGGLEBIT;
    if (!g_npc->enemy && state != BS_FORMATION && ps.weapon != WP_VIZULOR &&
        (torso == TORSO_WEAPONREADY1 || torso == TORSO_WEAPONREADY2))
        G_SetBodyAnim(g_npc, SETANIM_TORSO, TORSO_WEAPONIDLE1, 0);
}

} // namespace

// Builds one full command in a fixed order: the behaviour writes it, the stance, attack hold and
// script flags adjust it, a copy is stored for the replay, and only then does it run. A step that
// changes buttons must come before the copy if the replayed tick is to see it.
void NPC_UpdateFrame(gentity *ent) {
    NPC_SetCurrent(ent);
    npcInfo_t *info = ent->NPC;
    gameClient_t *client = ent->client;

    NPC_GreetAndChatter();
    // A look a squad member holds keeps its turning speed until the look's time is over.
    if (level.time > NPC_FormationOf(ent).nextLookTime)
        info->turnScale = 0;
    // Runs before the state is read below, so a behaviour state changed by the script applies in
    // this same update.
    if (ent->delayscripttime && ent->delayscripttime <= level.time) {
        G_RunBehaviorSetScript(ent, BSET_DELAYED);
        ent->delayscripttime = 0;
    }

    info->keepFacing = 0;
    // A nonzero temporary state overrides the regular one without replacing it. If both are 0, the
    // default is written into behaviorState and stays there.
    int state = info->tempBehavior ? info->tempBehavior : info->behaviorState;
    if (!state) {
        info->behaviorState = info->defaultBehavior;
        state = info->behaviorState;
    }
    NPC_RunClassBehavior(client->playerTeam, state);
    // Any other state gives up the formation slot; -1 means none.
    if (state != BS_FORMATION)
        info->formationSlot = -1;

    // Must come before the look target below, which reads the enemy's entity number.
    if (ent->enemy && !ent->enemy->isUsed)
        NPC_DropEnemy(ent);
    // An existing look target is left in place. NPCs carrying either blade do not get their enemy
    // as a look target here.
    if (!NPC_CheckLookTarget(ent) && ent->enemy && client->ps.weapon != WP_TARKESH_BLADE &&
        client->ps.weapon != WP_IMPERIAL_BLADE)
        NPC_SetLookTarget(ent, ent->enemy->state.number, 0);

    WeaponReadyStance(state);
    NPC_HoldAttack();
    NPC_ApplyScriptFlags();

    g_npcCmd.serverTime = level.time - 50;
    // The copy is what the 50 ms tick replays. Without an attack hold its attack button is
    // removed, so one decision to fire is not sent twice.
    info->lastCmd = g_npcCmd;
    if (!info->attackHoldTime)
        info->lastCmd.buttons &= ~BUTTON_ATTACK;

    if ((g_npcCmd.buttons & BUTTON_ATTACK) && ent->behaviorSet[BSET_ATTACK] && ent->behaviorSet[BSET_ATTACK][0])
        G_RunBehaviorSetScript(ent, BSET_ATTACK);

    // An angle still at 0 is taken as not set by the behaviour and filled with the present view.
    // Command angles are relative to delta_angles: a yaw of 90 degrees is 16384, and with a delta
    // of 4000 the command gets 12384.
    for (int axis : { PITCH, YAW })
        if (!g_npcCmd.angles[axis])
            g_npcCmd.angles[axis] = NPC_AngleToShort(client->ps.viewangles[axis]) - client->ps.delta_angles[axis];

    if (PathAnimationRunning(ent))
        NPC_SyncPathAnimState();
    else
        RunClientThink(ent, &g_npcCmd);

    // Copied after the client think so that the entity's angles match the view that think
    // produced.
    VectorCopy(client->ps.viewangles, ent->currentAngles);
    info->touchedByPlayer = nullptr;
}

// ---- dispatch

void NPC_RunBehaviorState(int state) {
    // Shared by the teams: the per-team routing sends states here that a team does not handle
    // itself.
    switch (state) {
    case BS_RUN: NPC_StateRun(); break;
    case BS_STAND_AND_SHOOT: NPC_StateStandAndShoot(); break;
    case BS_STAND_GUARD: NPC_StateStandGuard(); break;
    case BS_PATROL: NPC_StatePatrol(); break;
    case BS_HUNT_AND_KILL: NPC_StateHuntAndKill(); break;
    case BS_RUN_AND_SHOOT: NPC_StateRunAndShoot(); break;
    case BS_MEDIC: NPC_StateMedic(); break;
    case BS_TAKECOVER: NPC_StateTakeCover(); break;
    case BS_ADVANCE_FIGHT: NPC_StateAdvanceFight(); break;
    case BS_FACE:
    case BS_AIM:
    case BS_LOOK: NPC_StateFace(); break;
    case BS_WAIT: NPC_StateWait(); break;
    case BS_FORMATION: NPC_StateFormation(); break;
    case BS_CROUCH: NPC_StateCrouch(); break;
    case BS_MOVE: NPC_StateMove(); break;
    case BS_WAITHEAL: NPC_StateWaitHeal(); break;
    case BS_SHOOT: NPC_StateShoot(); break;
    case BS_SNIPER: NPC_StateSniper(); break;
    case BS_MEDIC_COMBAT: NPC_StateMedicCombat(); break;
    case BS_MEDIC_HIDE: NPC_StateMedicHide(); break;
    case BS_POINT_AND_SHOOT: NPC_StatePointAndShoot(1); break;
    case BS_FACE_ENEMY: NPC_StatePointAndShoot(0); break;
    case BS_INVESTIGATE: break;   // only the per-team behaviours act on it
    case BS_SLEEP: NPC_StateSleep(); break;
    case BS_SAY: NPC_StateSay(); break;
    case BS_POINT_COMBAT: NPC_StatePointCombat(); break;
    case BS_FOLLOW_LEADER: NPC_StateFollowLeader(); break;
    case BS_JUMP: NPC_StateJump(); break;
    case BS_REMOVE: NPC_StateRemove(); break;
    case BS_SEARCH: NPC_StateSearch(); break;
    case BS_FLY: NPC_StateFly(); break;
    case BS_NOCLIP: NPC_StateNoclip(); break;
    case BS_WANDER: NPC_StateWander(); break;
    case BS_FACE_LEADER: NPC_StateFaceLeader(); break;
    default: NPC_StateDefault(); break;   // default, idle, roam, walk, evade, defend, combat, get ammo, and any other
    }
}

namespace {

// Every team routine below and NPC_RunClassBehavior use this test, so adding a state here
// redirects it for all of them.
bool IsCombatState(int state) { return state == BS_HUNT_AND_KILL || state == BS_RUN_AND_SHOOT; }

// A trooper's or an unlisted bot's turning: fast with an enemy, normal again without.
void TurnScaleForEnemy() {
    // 5 also marks the scale as set here. Only that value is reset, so a different scale chosen
    // elsewhere survives when there is no enemy.
    if (g_npc->enemy)
        g_npcInfo->turnScale = 5;
    else if (g_npcInfo->turnScale == 5)
        g_npcInfo->turnScale = 0;
}

// The tests go from special to general. The ghedrinalpha, blade carriers and the vorblax return
// early and so never reach the turn scale change at the end.
void RunTrooperTeam(int state) {
    const int weapon = g_npcClient->ps.weapon;
    if (TypeIs(g_npc, "ghedrinalpha")) {
        if (state == BS_IDLE || IsCombatState(state))
            NPC_BehaviorGhedrinAlpha(state);
        else
            NPC_RunBehaviorState(state);
        return;
    }
    if (weapon == WP_TARKESH_BLADE || weapon == WP_IMPERIAL_BLADE || TypeIs(g_npc, "vorblax")) {
        NPC_RunBehaviorState(state);
        return;
    }
    // Troopers also take investigate and sleep. Investigate has to be caught here, because
    // NPC_RunBehaviorState does nothing for it.
    if (state == BS_IDLE || state == BS_PATROL || IsCombatState(state) || state == BS_INVESTIGATE || state == BS_SLEEP)
        NPC_BehaviorTrooper(state);
    else
        NPC_RunBehaviorState(state);
    TurnScaleForEnemy();
}

void RunBotTeam(int state) {
    const bool common = state == BS_IDLE || state == BS_PATROL || IsCombatState(state);
    if (TypeIs(g_npc, "warriorbot") || TypeIs(g_npc, "warriorbot_boss"))
        common ? NPC_BehaviorWarriorBot(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "scoutbot"))
        common ? NPC_BehaviorScoutBot(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "hunterseeker"))
        common ? NPC_BehaviorHunterSeeker(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "headbot"))
        (state == BS_RUN || state == BS_NOCLIP) ? NPC_BehaviorHeadBot(state) : NPC_RunBehaviorState(state);
    else
        TurnScaleForEnemy();   // an unlisted bot runs no state at all
}

void RunForgeTeam(int state) {
    const bool common = state == BS_IDLE || state == BS_PATROL || IsCombatState(state);
    if (TypeIs(g_npc, "harvester") || TypeIs(g_npc, "biohulk"))
        common ? NPC_BehaviorHarvester(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "reaver"))
        common ? NPC_BehaviorReaver(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "avatar"))
        common ? NPC_BehaviorAvatar(state) : NPC_RunBehaviorState(state);
    else if (TypeIs(g_npc, "gulvarin"))
        IsCombatState(state) ? NPC_BehaviorGulvarin(state) : NPC_RunBehaviorState(state);
    else
        NPC_RunBehaviorState(state);
}

} // namespace

void NPC_RunClassBehavior(int team, int state) {
    const bool common = state == BS_IDLE || state == BS_PATROL || IsCombatState(state);
    switch (team) {
    // The Ombrix list differs from the common one: stand-and-shoot is included, and patrol goes to
    // the shared states.
    case TEAM_OMBRIX:
        (state == BS_IDLE || state == BS_STAND_AND_SHOOT || IsCombatState(state)) ? NPC_BehaviorOmbrix(state)
                                                                                   : NPC_RunBehaviorState(state);
        break;
    case TEAM_PARASITE: common ? NPC_BehaviorParasite(state) : NPC_RunBehaviorState(state); break;
    case TEAM_KRALVANS:
    case TEAM_TARKESH:
    case TEAM_BRINOR:
    case TEAM_GHEDRIN:
    case TEAM_IMPERIAL: RunTrooperTeam(state); break;
    case TEAM_VELQUOR: common ? NPC_BehaviorVelquor(state) : NPC_RunBehaviorState(state); break;
    case TEAM_7394: common ? NPC_Behavior7394(state) : NPC_RunBehaviorState(state); break;
    case TEAM_BOTS: RunBotTeam(state); break;
    case TEAM_FORGE: RunForgeTeam(state); break;
    default: NPC_RunBehaviorState(state); break;
    }
}

// ---- corpses

int NPC_DeathLingerTime(gentity *ent) {
    // by playerTeam, from TEAM_OMBRIX on
    static const int lingerByTeam[] = { 2000, LINGER_NEVER, 15000, 15000, 15000, 15000, LINGER_NEVER, 1, 2000, 1000, 1000 };
    // 0 makes DeadThink set a removal time that has already arrived.
    if (!ent || !ent->client)
        return 0;
    // The first entry belongs to TEAM_OMBRIX and the rest follow in order of team number, so
    // renumbering the teams shifts the table. A team outside the eleven entries gets LINGER_NEVER.
    const int row = ent->client->playerTeam - TEAM_OMBRIX;
    return row >= 0 && row < int(sizeof lingerByTeam / sizeof lingerByTeam[0]) ? lingerByTeam[row] : LINGER_NEVER;
}

void NPC_RemoveWhenUnseen(gentity *self) {
    const int team = self->client ? self->client->playerTeam : 0;
    // Bodies of these four teams wait until the player is away. Others, and all bodies when there
    // is no player, are released on the first call.
    const bool lingers = team == TEAM_KRALVANS || team == TEAM_TARKESH || team == TEAM_BRINOR || team == TEAM_GHEDRIN;
    gentity *player = Player();
    if (lingers && player) {
        // 65536 is 256 squared, so a body within 256 units stays even when the player is looking
        // elsewhere.
        const bool near = NPC_DistanceSquared(self->currentOrigin, player->currentOrigin) <= 65536;
        const bool seen = NPC_InViewCone(self, player, 110, 90) && NPC_PointVisibleFromEyes(player, self->currentOrigin);
        // Either condition is enough to wait, and the same check is repeated a second later.
        if (near || seen) {
            self->thinkFunc = THINK_REMOVE_UNSEEN;
            self->thinkTime = level.time + 1000;
            return;
        }
    }
    G_ReleaseEntity(self);
}

// The entity stays allocated but is no longer drawn and has no think function or think time.
void NPC_HaltThink(gentity *self) {
    self->state.eFlags |= EF_NODRAW_ENTITY;
    self->thinkTime = -1;
    self->thinkFunc = 0;
}

// ---- debug drawing

void NPC_DrawDebug() {
    // Comes before the bounds test, so squad paths do not depend on npcShowBounds.
    NAV_DrawSquadPaths();
    if (!npcShowBounds || !gameEntities)
        return;
    gentity *player = Player();
    if (!player)
        return;
    static const vec3_t red = { 1, 0, 0 };
    // Entity 0 is the player and is skipped.
    for (int i = 1; i < gameExports.num_entities && i < MAX_GENTITIES; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->classname || Q_stricmp(e->classname, "NPC") != 0)
            continue;
        // Leaves out NPCs that are not in the set visible from the player's position, which saves
        // drawing their boxes.
        if (!gameImports.InVisibleSet(player->currentOrigin, e->currentOrigin))
            continue;
        vec3_t mins, maxs;
        VectorAdd(e->currentOrigin, e->mins, mins);
        VectorAdd(e->currentOrigin, e->maxs, maxs);
        FX_DrawDebugBox(mins, maxs, red, 0.25f);
    }
}

// ---- level start

void NPC_LevelInit() {
    d_npc = gameImports.GetCvar("d_npc", "", 0);
    NPC_LoadDefinitions();
    d_break = gameImports.GetCvar("d_break", "0", 0);
    d_npcai = gameImports.GetCvar("d_npcai", "0", 0);
    d_npcfreeze = gameImports.GetCvar("d_npcfreeze", "0", 0);
    d_noroam = gameImports.GetCvar("d_noroam", "0", 0);
    d_npcaiming = gameImports.GetCvar("d_npcaiming", "0", 0);
    NPC_ResetAnimationSets();
    memset(teamMembersFighting, 0, sizeof teamMembersFighting);
    memset(teamMembersAlive, 0, sizeof teamMembersAlive);
    // Starting 10 seconds in the past means that at level time 0 no team appears to have just
    // fought. Both limits keep the loop inside the array.
    for (int team = 0; team < 15 && team < MAX_TEAMS; team++)
        teamLastFightTime[team] = -10000;
    // Pointers left from before the level start must not reach code that runs ahead of the first
    // think.
    NPC_ClearCurrentNPC();
}

// ---- the body animation setter of players and NPCs

void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags) {
    if (!ent)
        return;
    int *legsAnim, *legsTimer, *torsoAnim, *torsoTimer;
    // A client's animation lives in its player state, anything else's in the entity state. The
    // pointers let one piece of code serve both.
    if (ent->client) {
        playerState &ps = ent->client->ps;
        legsAnim = &ps.legsAnim, legsTimer = &ps.legsAnimTimer, torsoAnim = &ps.torsoAnim, torsoTimer = &ps.torsoAnimTimer;
    } else {
        entityState &s = ent->state;
        legsAnim = &s.legsAnim, legsTimer = &s.legsAnimTimer, torsoAnim = &s.torsoAnim, torsoTimer = &s.torsoAnimTimer;
    }
    // Clearing the hold timer lets the new animation replace one that is being held. If the same
    // animation is already playing and no restart is asked for, its timer is kept, so repeated
    // calls do not cut the hold short.
    if (flags & SETANIM_FLAG_OVERRIDE) {
        const bool restart = (flags & SETANIM_FLAG_RESTART) != 0;
        if ((parts & SETANIM_TORSO) && (restart || (*torsoAnim & ~ANIM_TOGGLEBIT) != anim))
            BG_SetTorsoHoldTime(ent, torsoTimer, 0);
        if ((parts & SETANIM_LEGS) && (restart || (*legsAnim & ~ANIM_TOGGLEBIT) != anim))
            BG_SetLegsHoldTime(ent, legsTimer, 0);
    }
    BG_ApplyAnimation(torsoAnim, legsAnim, parts, anim, flags, torsoTimer, legsTimer, ent);
}

// ---- behaviour-state names

const bStateName_t bStateNames[2 * NUM_BSTATES + 1] = {
#define BSTATE(value, keyword) { keyword, value }, { #value, value }
    BSTATE(BS_DEFAULT, "default"), BSTATE(BS_IDLE, "idle"), BSTATE(BS_ROAM, "roam"), BSTATE(BS_WALK, "walk"),
    BSTATE(BS_RUN, "run"), BSTATE(BS_STAND_AND_SHOOT, "standshoot"), BSTATE(BS_STAND_GUARD, "standguard"),
    BSTATE(BS_PATROL, "patrol"), BSTATE(BS_HUNT_AND_KILL, "huntkill"), BSTATE(BS_EVADE, "evade"),
    BSTATE(BS_EVADE_AND_SHOOT, "evadeshoot"), BSTATE(BS_RUN_AND_SHOOT, "runshoot"), BSTATE(BS_DEFEND, "defend"),
    BSTATE(BS_COMBAT, "combat"), BSTATE(BS_MEDIC, "medic"), BSTATE(BS_TAKECOVER, "takecover"),
    BSTATE(BS_GET_AMMO, "getammo"), BSTATE(BS_ADVANCE_FIGHT, "advancefight"), BSTATE(BS_FACE, "face"),
    BSTATE(BS_WAIT, "wait"), BSTATE(BS_FORMATION, "formation"), BSTATE(BS_CROUCH, "crouch"),
    BSTATE(BS_MOVE, "move"), BSTATE(BS_WAITHEAL, "waitheal"), BSTATE(BS_SHOOT, "shoot"),
    BSTATE(BS_SNIPER, "sniper"), BSTATE(BS_MEDIC_COMBAT, "mediccombat"), BSTATE(BS_MEDIC_HIDE, "medichide"),
    BSTATE(BS_POINT_AND_SHOOT, "pointshoot"), BSTATE(BS_FACE_ENEMY, "faceenemy"),
    BSTATE(BS_INVESTIGATE, "investigate"), BSTATE(BS_SLEEP, "sleep"), BSTATE(BS_SAY, "say"), BSTATE(BS_AIM, "aim"),
    BSTATE(BS_LOOK, "look"), BSTATE(BS_POINT_COMBAT, "pointcombat"), BSTATE(BS_FOLLOW_LEADER, "followleader"),
    BSTATE(BS_JUMP, "jump"), BSTATE(BS_REMOVE, "remove"), BSTATE(BS_SEARCH, "search"), BSTATE(BS_FLY, "fly"),
    BSTATE(BS_NOCLIP, "noclip"), BSTATE(BS_WANDER, "wander"), BSTATE(BS_FACE_LEADER, "faceleader"),
#undef BSTATE
    { "", -1 },
};
