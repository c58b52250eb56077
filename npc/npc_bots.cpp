// The machines of the bot team: the walking warrior bot that stabs at close range, the scout bot
// that keeps its distance and shoots, the flying hunter-seeker that hovers above its enemy,
// strafes and fires rocket volleys, and the head bot, a flying head that docks onto a headless
// warrior or scout bot and becomes its head.
#include "npc/npc_team.h"
#include "fx/fx_public.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cmath>

namespace {

// Gives each machine one step of behaviour per think, for the current NPC held in g_npc, g_npcInfo
// and g_npcCmd. The dispatchers at the end send the idle state to an idle routine and other states
// to a fight routine, while the head bot ignores the state. A fight routine tests pain, enemy,
// sight and range in turn and ends in an approach or an attack. The walkers steer through the
// movement command; the flyers also change their velocity directly. Waits and burst counts live in
// timers and record fields, so they carry over between thinks.
enum { MOD_STAB = 1, THINK_FREE = 20 };
enum { SVF_IS_NPC = 0x4, EF_NOT_DRAWN = 0x80, EF_TELEPORT_BIT = 0x2 };

// Strict: a time equal to the current level time has not passed yet.
bool HasPassed(int time) { return time < level.time; }
int Skill() { return NPC_TeamSkill(); }

// The result is the squared distance, height left out, so callers compare it with squares: 7056 is
// 84 units, 16384 is 128, 102400 is 320 and 262144 is 512. The int holds distances up to about
// 46340 units.
int HorizontalEnemyDistance() {
    return int(NPC_HorizontalDistanceSquared(g_npc->currentOrigin, g_npc->enemy->currentOrigin));
}

// Turns a move toward something into a retreat, so it must run after the chase has filled in the
// command. Negation yields an int, hence the casts back.
void NegateMoves() {
    g_npcCmd.forwardmove = static_cast<signed char>(-g_npcCmd.forwardmove);
    g_npcCmd.rightmove = static_cast<signed char>(-g_npcCmd.rightmove);
}

// Each velocity component that moves is scaled; what falls below one unit stops.
void Damp(float &v, float scale) {
    if (v == 0)
        return;
    // At 0.85, a speed of 10 becomes 8.5, while 1.1 becomes 0.935 and so stops.
    v *= scale;
    if (std::fabs(v) < 1)
        v = 0;
}

// Height above the floor within reach straight down, or a negative value when none is in reach.
float FloorBelow(float reach) {
    vec3_t down;
    VectorCopy(g_npc->currentOrigin, down);
    down[2] -= reach;
    traceResult_t tr;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, nullptr, nullptr, down, g_npc->state.number, CONTENTS_SOLID);
    // A hit at fraction 0.25 of a 512 reach is 128 units. Zero is a valid height, so callers test
    // for h >= 0.
    return tr.fraction < 1.0f ? tr.fraction * reach : -1.0f;
}

// ---- hunter-seeker

void Push(const vec3_t dir) {
    // Adds to the velocity instead of setting it: 10 units a call at skill 0, 15 at skill 1, 20 at
    // skill 2. Repeated calls build up speed against the damping in the hover.
    VectorMA(g_npcClient->ps.velocity, float(5 * Skill() + 10), dir, g_npcClient->ps.velocity);
}

// Used when the enemy is out of sight. The goal is set before the direction is asked for, and
// without a direction there is no push.
void Route() {
    g_npcInfo->goalRadius = 12;
    g_npcInfo->goalEntity = g_npc->enemy;
    vec3_t dir;
    float dist;
    if (NPC_GetMoveDirection(dir, &dist))
        Push(dir);
}

} // namespace

// ---- warrior bot

void NPC_WarBotStab() {
    vec3_t forward, to;
    AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
    VectorMA(g_npc->currentOrigin, 100, forward, to);
    const vec3_t mins = { -4, -4, -4 }, maxs = { 4, 4, 4 };
    traceResult_t tr;
    // Sweeps a box 8 units wide over 100 units ahead, so a slightly off-centre target is still
    // hit. The damage goes to whatever entity the sweep meets, which need not be the enemy.
    gameImports.TraceMove(&tr, g_npc->currentOrigin, mins, maxs, to, g_npc->state.number, MASK_SHOT);
    gentity *hit = NPC_TraceHitEntity(tr);
    if (!hit)
        return;
    const int skill = Skill();
    const int damage = skill <= 0 ? 10 : skill == 1 ? 30 : 50;
    G_ApplyDamage(hit, g_npc, g_npc, forward, tr.endpos, damage, 0, MOD_STAB);
    G_EntitySoundEvent(g_npc, G_SoundConfigIndex("sound/enemies/warbot/stabhit.wav"));
}

// Runs in each think of a strike. The fight sets preDelay to 500 ms, so the stab lands halfway
// through the one-second strike, and the 50000 ms set here keeps it to a single stab.
void NPC_WarBotStrike() {
    if (Timer_Done(g_npc, "preDelay")) {
        NPC_WarBotStab();
        Timer_Set(g_npc, "preDelay", 50000);
    }
    NPC_TurnBoth();
}

void NPC_WarBotApproach() {
    if (!g_npc->enemy)
        return;
    g_npcInfo->keepFacing = 1;
    const int set = BG_AnimSetIndex(g_npc);
    // G_ParseAnimFileSet gives the index -1 when a model's animation file cannot be read, so the
    // index is checked before the table is used.
    if (set >= 0 && set < MAX_ANIM_FILES) {
        const int first = animFileSets[set].animations[BOTH_RUN1].firstFrame;
        const int frame = BG_ClientAnimFields(g_npcClient).legsFrame;
        const float dist = std::sqrt(NPC_DistanceSquared(g_npc->currentOrigin, g_npc->enemy->currentOrigin));
        // The camera shakes only on two frames of the run cycle, the first and the fourth. The
        // strength fades with distance: 0.75 at 128 units, nothing from 512 on.
        if ((frame == first || frame == first + 3) && dist < 512)
            CG_CameraShake(1.0f - dist / 512.0f, 150);
    }
    if (g_npc->health < 50)
        g_npcCmd.buttons |= int(BUTTON_WALKING) | int(BUTTON_CAREFUL);
    NPC_Chase(g_npc->enemy);
    NPC_TurnBoth();
}

void NPC_WarBotFight() {
    // While pain lasts the bot only turns; it neither moves nor continues a strike.
    if (!HasPassed(g_npc->painDebounceTime)) {
        NPC_TurnBoth();
        return;
    }
    // Must come before the range and facing tests, which use the enemy pointer.
    if (!NPC_SeekEnemy()) {
        NPC_StateDefault();
        return;
    }
    // The entity's next-shot time marks the end of a strike under way.
    if (g_npc->nextAttackTime > level.time) {
        NPC_WarBotStrike();
        return;
    }
    // Beyond 84 units, or without a clear line from the eyes, it walks closer.
    if (HorizontalEnemyDistance() > 7056 || !NPC_EyesClearToEntity(g_npc->enemy)) {
        NPC_WarBotApproach();
        return;
    }
    if (!NPC_FaceEnemy(true)) {
        NPC_TurnBoth();
        return;
    }
    // Set before the strike call below, so that this first call finds the timer running and does
    // not stab at once.
    Timer_Set(g_npc, "preDelay", 500);
    g_npc->nextAttackTime = level.time + 1000;
    // Picks one of five consecutive melee animations: a draw of 20000 gives 100000 >> 15 = 3, so
    // BOTH_MELEE1 + 3.
    G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_MELEE1 + ((NPC_TeamRandom15() * 5) >> 15),
                  SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
    NPC_WarBotStrike();
}

// ---- scout bot

void NPC_ScoutBotApproach() {
    NPC_Chase(g_npc->enemy);
    // Each think of approaching moves the next shot a full second ahead, so the bot fires only
    // after it has stopped closing in for that long.
    NPC_ClassFields(g_npcInfo).nextAttackTime = level.time + 1000;
    NPC_TurnBoth();
}

void NPC_ScoutBotFight() {
    if (!HasPassed(g_npc->painDebounceTime)) {
        NPC_TurnBoth();
        return;
    }
    if (!NPC_SeekEnemy()) {
        NPC_ReaverIdle();
        return;
    }
    if (!NPC_HasClearShot(g_npc->enemy)) {
        NPC_ScoutBotApproach();
        return;
    }
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    const int d = HorizontalEnemyDistance();
    // No return here: the approach has just delayed the next shot, so the firing test below fails
    // and the rest only turns the bot.
    if (d > 262144)
        NPC_ScoutBotApproach();
    if (d < 16384) {
        // Within 128 units the chase works out the way to the enemy and NegateMoves reverses it.
        // The 200 ms replaces whatever wait was running, so shots resume soon after the bot has
        // gained distance.
        NPC_Chase(g_npc->enemy);
        NegateMoves();
        f.nextAttackTime = level.time + 200;
        NPC_TurnBoth();
    }
    if (HasPassed(f.nextAttackTime) && NPC_CanShootEnemy()) {
        NPC_FireWeapon();
        const int skill = Skill();
        f.nextAttackTime = level.time + (skill <= 0 ? 1000 : skill == 1 ? 750 : 500);
    }
    NPC_FaceEnemy(true);
    NPC_TurnBoth();
}

// ---- hunter-seeker

void NPC_HunterSeekerHover() {
    NPC_TurnBoth();
    float *velocity = g_npcClient->ps.velocity;
    if (g_npc->enemy) {
        const float a = g_npc->enemy->currentOrigin[2] - g_npc->currentOrigin[2] + 46;
        // Steers for 46 units above the enemy's origin. Within 16 units of that height the thrust
        // is proportional, so a = 10 gives 30; at 16 it reaches the full 48 without a jump.
        g_npcCmd.upmove = static_cast<signed char>(a > 16 ? 48 : a < -16 ? -48 : int(3 * a));
    } else {
        const float h = FloorBelow(512);
        // Without an enemy it keeps 80 to 120 units above the floor and brakes its vertical speed
        // only inside that band. With no floor within 512 units the up move is left as it was.
        if (h >= 0) {
            if (h < 80)
                g_npcCmd.upmove = 32;
            else if (h > 120)
                g_npcCmd.upmove = -32;
            else
                Damp(velocity[2], 0.85f);
        }
    }
    Damp(velocity[0], 0.85f);
    Damp(velocity[1], 0.85f);
}

void NPC_HunterSeekerIdle() {
    NPC_HunterSeekerHover();
    NPC_StateDefault();
}

void NPC_HunterSeekerStrafe() {
    vec3_t right, to;
    AngleVectors(g_npcClient->ps.viewangles, nullptr, right, nullptr);
    const float side = (NPC_TeamRandom15() & 1) ? -1.0f : 1.0f;
    VectorMA(g_npc->currentOrigin, 200 * side, right, to);
    traceResult_t tr;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, nullptr, nullptr, to, g_npc->state.number, CONTENTS_SOLID);
    // More than 180 of the 200 units to the chosen side must be free. Otherwise no hold time is
    // set, and a later think may draw the other side.
    if (tr.fraction <= 0.9f)
        return;
    VectorMA(g_npcClient->ps.velocity, 256 * side, right, g_npcClient->ps.velocity);
    g_npcClient->ps.velocity[2] += 32;
    g_npc->state.time = level.time;   // the sway of the strafe starts now
    NPC_ClassFields(g_npcInfo).holdTime = level.time + 3000 + NPC_TeamRandomRange(0, 500);
}

void NPC_HunterSeekerMove(bool visible, bool advance) {
    if (!g_npc->enemy)
        return;   // nothing to strafe from or fly at
    // With the enemy in view, a strafe starts when the hold time of 3 to 3.5 seconds has run out;
    // until then the bot closes in if it is to advance. The return keeps the two pushes out of the
    // same think.
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime)) {
        if (visible)
            NPC_HunterSeekerStrafe();
        else if (advance)
            Route();
        return;
    }
    if (advance && visible) {
        vec3_t dir;
        VectorSubtract(g_npc->enemy->currentOrigin, g_npc->currentOrigin, dir);
        VectorNormalize(dir);
        Push(dir);
    } else if (advance) {
        Route();
    }
}

void NPC_HunterSeekerFarVolley(bool visible, bool advance) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    // fxActive records that the near volley ran last. Changing range drops the rest of the burst,
    // but nextAttackTime is shared, so the five-second wait carries over.
    if (f.fxActive) {
        f.burstLeft = 0;
        f.fxActive = 0;
    }
    const int skill = Skill() < 0 ? 0 : Skill();
    // Once the wait is over, each think has a chance of about 18 percent (5957 of 32768) to start
    // a volley. The first rocket leaves in a later think, through the other branch.
    if (NPC_TeamRandom15() > 26810 && HasPassed(f.nextAttackTime)) {
        f.nextAttackTime = level.time + 5000;
        f.burstLeft = skill % 3 + 1;
    } else if (f.burstLeft > 0 && HasPassed(f.specialTime)) {
        g_npcCmd.buttons |= BUTTON_ATTACK;
        f.burstLeft--;
        f.specialTime = level.time + 200 + NPC_TeamRandomRange(0, 100);
    }
    NPC_HunterSeekerMove(visible, advance);
}

void NPC_HunterSeekerNearVolley(bool visible, bool advance) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (!f.fxActive) {
        f.burstLeft = 0;
        f.fxActive = 1;
    }
    const int skill = Skill() < 0 ? 0 : Skill();
    if (HasPassed(f.nextAttackTime)) {
        // Two to four shots times skill + 1, so 4, 6 or 8 at skill 1. The gap between shots
        // shrinks from 300 ms at skill 0 to 100 ms at skill 2.
        f.burstLeft = (2 + ((NPC_TeamRandom15() * 3) >> 15)) * (skill + 1);
        f.nextAttackTime = level.time + 5000;
    } else if (f.burstLeft > 0 && HasPassed(f.specialTime)) {
        g_npcCmd.buttons |= BUTTON_ALT_ATTACK;
        f.burstLeft--;
        f.specialTime = level.time + (3 - skill) * 100;
        g_npc->count = g_npc->count == 0 ? 1 : 0;
    }
    NPC_HunterSeekerMove(visible, advance);
}

void NPC_HunterSeekerFight() {
    // Hovering comes first, so the damping acts on the old velocity and a push or strafe made
    // later in this think keeps its full strength.
    NPC_HunterSeekerHover();
    if (!NPC_SeekEnemy()) {
        NPC_HunterSeekerIdle();
        return;
    }
    const int d = HorizontalEnemyDistance();
    const bool visible = NPC_EyesClearToEntity(g_npc->enemy);
    const bool advance = d > 16384;
    // Out of sight it does not fire, and it follows the route only beyond 128 units.
    if (!visible) {
        NPC_HunterSeekerMove(false, advance);
        return;
    }
    NPC_FaceEnemy(true);
    if (d > 102400)
        NPC_HunterSeekerFarVolley(visible, advance);
    else
        NPC_HunterSeekerNearVolley(visible, advance);
}

// ---- head bot

void NPC_HeadBotVanish() {
    g_npc->state.eType = ET_HIDDEN;
    g_npc->svFlags &= ~SVF_IS_NPC;
    g_npc->state.eFlags = (g_npc->state.eFlags | EF_NOT_DRAWN) & ~EF_TELEPORT_BIT;
    g_npc->contents = 0;
    g_npc->health = 0;
    // Without a name, searches by targetname no longer find it.
    g_npc->targetname = nullptr;
    g_npc->thinkFunc = THINK_FREE;
    // The entity remains for 50 ms more, since the docking code still passes g_npc on after this
    // call.
    g_npc->thinkTime = level.time + 50;
}

void NPC_HeadBotFlyToGoal() {
    gentity *goal = g_npcInfo->goalEntity;
    if (!goal)
        return;
    vec3_t dir;
    VectorSubtract(goal->currentOrigin, g_npc->currentOrigin, dir);
    const float length = VectorNormalize(dir);
    // Within 32 units the next goal is looked up, but this think still flies along the direction
    // already worked out.
    if (length < 32)
        g_npcInfo->goalEntity = NPC_CheckGoal();
    // Speeds up by 25 a think and can settle up to 25 short of the run speed: with a run speed of
    // 200, a start from 0 ends at 175.
    if (float(g_npcInfo->runSpeed) > g_npc->speed + 25)
        g_npc->speed += 25;
    VectorScale(dir, g_npc->speed, g_npcClient->ps.velocity);
    g_npcInfo->desiredYaw = YawOfVector(dir);
}

void NPC_HeadBotFly() {
    if (g_npc->target && g_npc->target[0]) {
        gentity *body = G_FindByField(nullptr, &gentity::targetname, g_npc->target);
        // The body is gone, dead or marked as invalid, so the head bursts instead of waiting for
        // it.
        if (!body || body->health < 0 || Q_stricmp(g_npc->target, "!INVALID!") == 0) {
            vec3_t at;
            VectorCopy(g_npc->currentOrigin, at);
            NPC_HeadBotVanish();
            const vec3_t up = { 0, 0, 1 };
            FX_SurfaceBlast(at, up, 0, 16, 0.2f);
            return;
        }
        vec3_t forward, right, dock;
        AngleVectors(body->currentAngles, forward, right, nullptr);
        const char *type = body->NPC_type ? body->NPC_type : "";
        // The docking point depends on the body: for a scout bot 2 units back, 2 to the left and
        // 14 down; for a warrior bot 12 forward and 32 up.
        if (Q_stricmp(type, "scoutbot") == 0) {
            VectorMA(body->currentOrigin, -2, forward, dock);
            VectorMA(dock, -2, right, dock);
            dock[2] -= 14;
        } else if (Q_stricmp(type, "warriorbot") == 0 || Q_stricmp(type, "warriorbot_boss") == 0) {
            VectorMA(body->currentOrigin, 12, forward, dock);
            dock[2] += 32;
        } else {
            return;   // no body of a known kind: the head hangs where it is
        }
        // Within 16 units it docks: the body gets the bolt-on named after its type, such as
        // headbot_scoutbot, and can be targeted again.
        if (NPC_DistanceSquared(g_npc->currentOrigin, dock) < 256) {
            char boltOn[MAX_QPATH];
            Com_sprintf(boltOn, sizeof boltOn, "headbot_%s", type);
            G_AttachBoltOn(body, boltOn);
            body->flags &= ~FL_NOTARGET;
            NPC_HeadBotVanish();
            Q3_FinishTask(g_npc, TASK_SLOT_MOVE);
            return;
        }
        // The goal is placed anew each think, so the head follows a body that moves.
        NPC_SetGoalPoint(g_npc, dock, 1, 1);
        NPC_HeadBotFlyToGoal();
        // Doubling and the body's yaw come after NPC_HeadBotFlyToGoal, which overwrites both
        // velocity and desired yaw.
        VectorScale(g_npcClient->ps.velocity, 2, g_npcClient->ps.velocity);
        g_npcInfo->desiredYaw = body->currentAngles[YAW];
        NPC_TurnBoth();
        return;
    }
    const float h = FloorBelow(1024);
    if (h >= 0) {
        if (h < 64)
            g_npcCmd.upmove = 32;
        else if (h > 120)
            g_npcCmd.upmove = -32;
    }
    // A hard brake: 300 drops to 75, 18.75, 4.7 and 1.2, then stops. If there is a goal, the
    // flight below replaces this velocity altogether.
    for (int i = 0; i < 3; i++)
        Damp(g_npcClient->ps.velocity[i], 0.25f);
    g_npcInfo->goalEntity = NPC_CheckGoal();
    if (g_npcInfo->goalEntity)
        NPC_HeadBotFlyToGoal();
    NPC_TurnBoth();
}

// ---- dispatch by type

void NPC_BehaviorWarriorBot(int state) {
    if (state == BS_IDLE)
        NPC_StateDefault();
    else
        NPC_WarBotFight();
}

void NPC_BehaviorScoutBot(int state) {
    if (state == BS_IDLE)
        NPC_StateDefault();
    else
        NPC_ScoutBotFight();
}

void NPC_BehaviorHunterSeeker(int state) {
    if (state == BS_IDLE)
        NPC_HunterSeekerIdle();
    else
        NPC_HunterSeekerFight();
}

void NPC_BehaviorHeadBot(int) { NPC_HeadBotFly(); }
