// The move step of players and NPCs: its order, slow-motion compensation, ducking, the water
// level, ground contact with take-off and landing, timers, water events, and the last stages of a
// step: weapon timing, the use button, legs animations and footsteps.
#include "bg/bg_pmove.h"
#include "bg/bg_animation.h"
#include "bg/bg_local.h"
#include "bg/bg_trajectory.h"
#include "shared/bg_weapondata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

pmove_t *pm;
pmoveLocals_t pml;
int c_pmove;
int pmFlyingNPC;
int pmTimeScaled;

void PM_Debug(const char *what) {
    if (pm->debugLevel)
        G_PrintToConsole("%i:%s\n", c_pmove, what);
}

void PM_QueueEvent(int event) { BG_AddPlayerEvent(event, 0, pm->ps); }

void PM_RecordTouch(int entityNum) {
    if (entityNum == ENTITYNUM_WORLD || pm->numTouch >= MAXTOUCH)
        return;
    for (int i = 0; i < pm->numTouch; i++)
        if (pm->touchEnts[i] == entityNum)
            return;
    pm->touchEnts[pm->numTouch++] = entityNum;
}

bool PM_LegsInDeathOrDive() {
    int legs = pm->ps->legsAnim & ~ANIM_TOGGLEBIT;
    return (legs >= BOTH_DEATH1 && legs <= BOTH_STUMBLEDEATH1) || legs == BOTH_DIVE1;
}

// ---- the move step

namespace {

constexpr float kMaxTimescaleStretch = 100;   // the slow-motion factor at timescale 0.01

gameClient_t *MoverClient() { return pm->gent ? pm->gent->client : nullptr; }

// The player, on the server, as NPCs hear it.
void PostPlayerAlert(const vec3_t point, float radius, int level) {
    gameClient_t *client = MoverClient();
    if (!client || pm->gent->state.number != 0 || client->playerTeam == TEAM_DISGUISE)
        return;
    vec3_t at;
    VectorCopy(point, at);
    NPC_PostSoundAlert(pm->gent, at, radius, level);
}

void FeetPoint(vec3_t out) {
    VectorCopy(pm->ps->origin, out);
    out[2] += pm->mins[2];
}

// The footstep sound of the ground under the mover; 0 is none.
int SurfaceFootstep() {
    if (pml.groundTrace.surfaceFlags & SURF_NOSTEPS)
        return 0;
    if (pml.groundTrace.surfaceFlags & SURF_METALSTEPS)
        return EV_FOOTSTEP_METAL;
    return EV_FOOTSTEP;
}

void QueueSurfaceFootstep() {
    if (int event = SurfaceFootstep())
        PM_QueueEvent(event);
}

// Keeps the player at normal speed in slow motion.
void PM_CompensateTimescale() {
    pmFlyingNPC = pm->gent && pm->gent->NPC && pm->gent->NPC->moveType == 3;
    pmTimeScaled = 0;
    float timescale = g_timescale ? g_timescale->value : 1;
    // A timescale of 0 or below stands time still; there is nothing to stretch (and 1/0 is no factor).
    // One that is no number stretches nothing either.
    if (!(timescale < 1) || timescale <= 0 || pm->ps->clientNum != 0)
        return;
    // A tiny timescale would stretch the step past what an int holds; a hundredfold is slow motion
    // enough.
    float k = std::min(1 / timescale, kMaxTimescaleStretch);
    pmTimeScaled = 1;
    pml.msec = int(pml.msec * k);
    auto scaled = [k](signed char move) {
        float v = move * k;
        v = v > 127 ? 127 : v < -127 ? -127 : v;
        return (signed char)int(v);
    };
    pm->cmd.forwardmove = scaled(pm->cmd.forwardmove);
    pm->cmd.rightmove = scaled(pm->cmd.rightmove);
}

void PM_UpdateDuck() {
    playerState *ps = pm->ps;
    gameClient_t *client = MoverClient();
    int stand = client ? client->standHeight : DEFAULT_STAND_HEIGHT;
    int crouch = client ? client->crouchHeight : DEFAULT_CROUCH_HEIGHT;
    // Without a client the box is the default standing one every step, so the crouch flag tells
    // what the top was; otherwise a mid-air duck would lift the feet again on every step.
    int old = client ? int(pm->maxs[2]) : ((ps->pm_flags & PMF_DUCKED) ? crouch : stand);
    bool inAir = ps->groundEntityNum == ENTITYNUM_NONE;
    if (pm->cmd.upmove < 0) {
        pm->maxs[2] = float(crouch);
        ps->viewheight = crouch - 4;
        if (inAir) {
            if (!(ps->pm_flags & PMF_DUCKED))
                ps->eFlags ^= ES_TELEPORTED;
            ps->origin[2] += old - crouch;   // the feet come up, the head stays
        }
        ps->pm_flags |= PMF_DUCKED;
        return;
    }
    pm->maxs[2] = float(stand);
    if (ps->pm_flags & PMF_DUCKED) {
        traceResult_t tr;
        if (inAir) {
            ps->origin[2] -= stand - old;
            pm->trace(&tr, ps->origin, pm->mins, pm->maxs, ps->origin, ps->clientNum, pm->tracemask);
            if (!tr.allsolid) {
                ps->eFlags ^= ES_TELEPORTED;
                ps->pm_flags &= ~PMF_DUCKED;
            } else {
                ps->origin[2] += stand - old;
            }
        } else {
            pm->trace(&tr, ps->origin, pm->mins, pm->maxs, ps->origin, ps->clientNum, pm->tracemask);
            if (!tr.allsolid)
                ps->pm_flags &= ~PMF_DUCKED;
        }
    }
    int top = (ps->pm_flags & PMF_DUCKED) ? crouch : stand;
    pm->maxs[2] = float(top);
    ps->viewheight = top - 4;
}

void PM_UpdateWaterLevel() {
    playerState *ps = pm->ps;
    pm->watertype = pm->waterlevel = 0;
    vec3_t point = {ps->origin[0], ps->origin[1], ps->origin[2] - 24 + 1};
    int contents = pm->pointContents(point, ps->clientNum);
    if (!(contents & MASK_LIQUID))
        return;
    int h2 = ps->viewheight + 24;
    int h1 = h2 / 2;
    pm->watertype = contents;
    pm->waterlevel = 1;
    point[2] = ps->origin[2] - 24 + h1;
    if (!(pm->pointContents(point, ps->clientNum) & MASK_LIQUID))
        return;
    bool biohulk = pm->gent && pm->gent->NPC_type && !Q_stricmp(pm->gent->NPC_type, "biohulk");
    pm->waterlevel = biohulk ? 1 : 2;
    point[2] = ps->origin[2] - 24 + h2;
    if (pm->pointContents(point, ps->clientNum) & MASK_LIQUID)
        pm->waterlevel = 3;
}

void SetTakeOffAnim() {
    if (!PM_LegsInDeathOrDive())
        PM_SetMoverAnim(pm, SETANIM_LEGS, pm->cmd.forwardmove < 0 ? BOTH_JUMPBACK1 : BOTH_JUMP1, SETANIM_FLAG_OVERRIDE);
    if (pm->cmd.forwardmove < 0)
        pm->ps->pm_flags |= PMF_BACKWARDS_JUMP;
    else
        pm->ps->pm_flags &= ~PMF_BACKWARDS_JUMP;
}

void LeaveGround() {
    pm->ps->groundEntityNum = ENTITYNUM_NONE;
    pml.groundPlane = 0;
    pml.walking = 0;
}

// How hard the mover came down, from the exact fall of this step.
bool ImpactDelta(float *delta) {
    playerState *ps = pm->ps;
    float dist = ps->origin[2] - pml.previousOrigin[2];
    float vel = pml.previousVelocity[2];
    float acc = float(-ps->gravity);
    float a = acc * 0.5f;
    if (a == 0) {
        // Without gravity nothing speeds the fall up: the impact speed is the speed it had.
        *delta = vel * vel * 0.0001f;
        return true;
    }
    float den = vel * vel - 4 * a * -dist;
    if (den < 0)
        return false;
    float t = float((-vel - std::sqrt(double(den))) / (2 * a));
    float impact = vel + t * acc;
    *delta = impact * impact * 0.0001f;
    return true;
}

void LandingEvents(float delta) {
    playerState *ps = pm->ps;
    vec3_t feet;
    FeetPoint(feet);
    if (delta > 50) {
        PM_QueueEvent(EV_FALL_FAR);
        PostPlayerAlert(feet, 256, 1);
    } else if (delta > 25) {
        if (ps->stats[STAT_HEALTH] > 0) {
            PM_QueueEvent(EV_FALL_MEDIUM);
            PostPlayerAlert(feet, 256, 0);
        }
    } else if (delta > 7) {
        PM_QueueEvent(EV_FALL_SHORT);
        PostPlayerAlert(feet, 128, 0);
        if (MoverClient() && MoverClient()->race == RACE_REAVER)
            PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_LAND1, SETANIM_FLAG_OVERRIDE);
    } else {
        QueueSurfaceFootstep();
    }
}

void PM_Landing() {
    playerState *ps = pm->ps;
    float delta;
    bool landed = ImpactDelta(&delta);
    if (landed) {
        if (pm->waterlevel == 3)
            landed = false;
        else if (pm->waterlevel == 2)
            delta *= 0.25f;
        else if (pm->waterlevel == 1)
            delta *= 0.5f;
    }
    if (landed && delta >= 1) {
        bool fallDeath = false;
        if (!PM_LegsInDeathOrDive()) {
            int legs = ps->legsAnim & ~ANIM_TOGGLEBIT;
            if (legs == BOTH_FALLDEATH1 || legs == BOTH_FALLDEATH1INAIR) {
                fallDeath = true;
                ps->gravity = 1;
                PM_QueueEvent(EV_FALL_FAR);
                int type = ps->pm_type;
                ps->pm_type = PM_NORMAL;   // the dead body still gets its landing
                PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_FALLDEATH1LAND, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
                ps->pm_type = type;
            } else if (delta > 20 || (ps->pm_flags & PMF_BACKWARDS_JUMP)) {
                PM_SetMoverAnim(pm, SETANIM_LEGS, (ps->pm_flags & PMF_BACKWARDS_JUMP) ? BOTH_LANDBACK1 : BOTH_LAND1,
                                SETANIM_FLAG_OVERRIDE);
            }
        }
        if (!fallDeath) {
            if (!(pml.groundTrace.surfaceFlags & SURF_NODAMAGE))
                LandingEvents(delta);
            ps->bobCycle = 0;
        }
    }
    if (pml.previousVelocity[2] < -200) {
        ps->pm_flags |= PMF_TIME_LAND;
        ps->pm_time = 250;
    }
    if (!pm->cmd.forwardmove && !pm->cmd.rightmove)
        ps->velocity[2] = 0;
}

// A box whose feet are in a curved floor is all solid for the ground trace, though nothing solid
// lies at its feet: a curve is a surface, not a volume, and a spawn point or a teleport can set a
// body there. Such a body is lifted by up to a step and set down on the curve; a body whose feet
// are inside a brush, or that is no clearer lifted (a curve in the upper part of its box: it
// would be lifted through a curved ceiling), stays stuck.
const float CURVED_FLOOR_LIFT = 18;   // as high as a step

bool PM_SetOntoCurvedFloor() {
    playerState *ps = pm->ps;
    const vec3_t feet = {ps->origin[0], ps->origin[1], ps->origin[2] + pm->mins[2]};
    if (pm->pointContents(feet, ps->clientNum) & pm->tracemask)
        return false;
    const vec3_t above = {ps->origin[0], ps->origin[1], ps->origin[2] + CURVED_FLOOR_LIFT};
    traceResult_t up, down;
    pm->trace(&up, ps->origin, pm->mins, pm->maxs, above, ps->clientNum, pm->tracemask);
    if (up.allsolid)
        return false;
    pm->trace(&down, up.endpos, pm->mins, pm->maxs, ps->origin, ps->clientNum, pm->tracemask);
    if (down.startsolid || down.fraction == 1)
        return false;
    VectorCopy(down.endpos, ps->origin);
    return true;
}

void PM_TraceGround() {
    playerState *ps = pm->ps;
    vec3_t point = {ps->origin[0], ps->origin[1], ps->origin[2] - 0.25f};
    pm->trace(&pml.groundTrace, ps->origin, pm->mins, pm->maxs, point, ps->clientNum, pm->tracemask);
    if (pml.groundTrace.allsolid && PM_SetOntoCurvedFloor()) {
        VectorSet(point, ps->origin[0], ps->origin[1], ps->origin[2] - 0.25f);
        pm->trace(&pml.groundTrace, ps->origin, pm->mins, pm->maxs, point, ps->clientNum, pm->tracemask);
    }
    const traceResult_t &tr = pml.groundTrace;
    if (tr.allsolid) {
        PM_Debug("allsolid");
        LeaveGround();
        return;
    }
    if (tr.fraction == 1) {
        if (ps->groundEntityNum != ENTITYNUM_NONE) {
            PM_Debug("lift");
            // A long drop below: the mover is falling, not stepping down.
            traceResult_t deep;
            vec3_t far = {ps->origin[0], ps->origin[1], ps->origin[2] - 64};
            pm->trace(&deep, ps->origin, pm->mins, pm->maxs, far, ps->clientNum, pm->tracemask);
            if (deep.fraction == 1)
                SetTakeOffAnim();
        }
        LeaveGround();
        return;
    }
    if (ps->velocity[2] > 0 && DotProduct(ps->velocity, tr.plane.normal) > 10) {
        PM_Debug("kickoff");
        SetTakeOffAnim();
        LeaveGround();
        return;
    }
    if (tr.plane.normal[2] < 0.7) {
        PM_Debug("steep");
        ps->groundEntityNum = ENTITYNUM_NONE;
        pml.groundPlane = 1;
        pml.walking = 0;
        return;
    }
    pml.groundPlane = 1;
    pml.walking = 1;
    if (ps->pm_flags & PMF_TIME_WATERJUMP) {
        ps->pm_flags &= ~(PMF_TIME_WATERJUMP | PMF_TIME_LAND);
        ps->pm_time = 0;
    }
    if (ps->groundEntityNum == ENTITYNUM_NONE) {
        PM_Debug("Land");
        PM_Landing();
    }
    ps->groundEntityNum = tr.entityNum;
    PM_RecordTouch(tr.entityNum);
}

void PM_CountDownTimers() {
    playerState *ps = pm->ps;
    if (ps->pm_time) {
        if (pml.msec >= ps->pm_time) {
            ps->pm_flags &= ~(PMF_TIME_LAND | PMF_TIME_KNOCKBACK | PMF_TIME_WATERJUMP);
            ps->pm_time = 0;
        } else {
            ps->pm_time -= pml.msec;
        }
    }
    if (ps->legsAnimTimer > 0)
        BG_SetLegsHoldTime(pm->gent, &ps->legsAnimTimer, std::max(0, ps->legsAnimTimer - pml.msec));
    if (ps->torsoAnimTimer > 0)
        BG_SetTorsoHoldTime(pm->gent, &ps->torsoAnimTimer, std::max(0, ps->torsoAnimTimer - pml.msec));
}

void PM_WaterEvents() {
    int before = pml.previousWaterlevel, now = pm->waterlevel;
    if (!before && now)
        PM_QueueEvent(EV_WATER_TOUCH);
    if (before && !now)
        PM_QueueEvent(EV_WATER_LEAVE);
    if (before != 3 && now == 3)
        PM_QueueEvent(EV_WATER_UNDER);
    if (before == 3 && now != 3)
        PM_QueueEvent(EV_WATER_CLEAR);
}

void PM_ChooseMoveMode() {
    if (pmFlyingNPC) {
        PM_FlyStep();
    } else if (pm->ps->pm_flags & PMF_TIME_WATERJUMP) {
        PM_WaterJumpStep();
    } else if (pm->waterlevel > 1) {
        if (PM_TryWaterJump())
            PM_WaterJumpStep();
        else
            PM_SwimStep();
    } else if (pml.walking) {
        PM_WalkStep();
    } else {
        PM_AirStep();
    }
}

// The frame's start: the flags the last frame left, the firing flags, and the frame's time (a
// fifth of a second at most) and view.
void PM_BeginFrame() {
    playerState *ps = pm->ps;
    pm->numTouch = 0;
    c_pmove++;
    pm->watertype = pm->waterlevel = 0;
    ps->pm_flags &= ~(0x80 | 0x4000);

    if (pm->cmd.buttons & BUTTON_1)
        ps->eFlags |= EF_BUTTON1_HELD;
    else
        ps->eFlags &= ~EF_BUTTON1_HELD;
    PM_UpdateFiringFlags();

    memset(&pml, 0, sizeof(pml));
    pml.msec = pm->cmd.serverTime - ps->commandTime;
    if (pml.msec < 1)
        pml.msec = 1;
    else if (pml.msec > 200)
        pml.msec = 200;
    PM_CompensateTimescale();

    ps->commandTime = pm->cmd.serverTime;
    VectorCopy(ps->origin, pml.previousOrigin);
    VectorCopy(ps->velocity, pml.previousVelocity);
    pml.frametime = float(pml.msec * 0.001);
    if (cg_drawOverbounceInfo && cg_drawOverbounceInfo->integer && ps->clientNum == 0)
        CG_PushFrameTimeSample(pml.frametime);

    BG_ApplyViewAngles(ps, &pm->cmd, pm->gent);
    AngleVectors(ps->viewangles, pml.forward, pml.right, pml.up);
}

// The command's marks on the state: a released jump, a backwards run, and no moving at all for a
// body past the spectator's kind, whose view sinks.
void PM_ReadCommand() {
    playerState *ps = pm->ps;
    if (pm->cmd.upmove < 10)
        ps->pm_flags &= ~PMF_JUMP_HELD;
    if (pm->cmd.forwardmove < 0)
        ps->pm_flags |= PMF_BACKWARDS_RUN;
    else if (pm->cmd.forwardmove > 0 || pm->cmd.rightmove)
        ps->pm_flags &= ~PMF_BACKWARDS_RUN;

    if (ps->pm_type > PM_SPECTATOR) {
        pm->cmd.forwardmove = pm->cmd.rightmove = pm->cmd.upmove = 0;
        if (ps->viewheight >= -11)
            ps->viewheight--;
    }
}

// The movement kinds that go through no world: a spectator flies, noclip passes through walls, a
// frozen or hidden body stays. True when the frame was one of them.
bool PM_MovedWithoutTheWorld() {
    switch (pm->ps->pm_type) {
    case PM_SPECTATOR:
        PM_UpdateDuck();
        PM_FlyStep();
        PM_CountDownTimers();
        return true;
    case PM_NOCLIP:
        PM_NoclipStep();
        PM_CountDownTimers();
        return true;
    case PM_FREEZE:
    case PM_HIDDEN:
        return true;
    default:
        return false;
    }
}

// The box the move traces: the entity's own for a client, else the player's.
void PM_TakeBox() {
    if (pm->gent && pm->gent->client) {
        VectorCopy(pm->gent->mins, pm->mins);
        VectorCopy(pm->gent->maxs, pm->maxs);
    } else {
        VectorCopy(playerMins, pm->mins);
        VectorCopy(playerMaxs, pm->maxs);
    }
}

// After the move: the weapon, the use key, footsteps, the torso's animation and the water's events.
void PM_EndFrame() {
    playerState *ps = pm->ps;
    PM_WeaponStep();
    // Nothing else ever lets go of the placement guard, so a placed body could never jump or fire;
    // it ends once attack and button 4 are both released, as the guard promises. Only after the
    // weapon step, so the placement's own command (weapon 0) never starts a weapon change.
    if (!(pm->cmd.buttons & (BUTTON_ATTACK | BUTTON_2)))
        ps->pm_flags &= ~PMF_JUST_PLACED;
    if (pm->gent && pm->gent->state.number == 0)
        PM_UpdateUse();
    PM_FootstepStep();
    PM_ChooseTorsoAnimation();

    if (!(pm->watertype & CONTENTS_LADDER))
        PM_WaterEvents();

    if (g_snapVelocity && g_snapVelocity->integer)
        for (int i = 0; i < 3; i++)
            ps->velocity[i] = std::trunc(ps->velocity[i]);
}

} // namespace

void BG_PlayerMove(pmove_t *pmove) {
    pm = pmove;
    PM_BeginFrame();
    PM_ReadCommand();
    if (PM_MovedWithoutTheWorld())
        return;

    PM_UpdateWaterLevel();
    if (!(pm->watertype & CONTENTS_LADDER))
        pml.previousWaterlevel = pm->waterlevel;
    PM_TakeBox();
    if (!pmFlyingNPC && !(pm->watertype & CONTENTS_LADDER) && pm->ps->pm_type != PM_DEAD)
        PM_UpdateDuck();

    PM_TraceGround();
    if (pm->ps->pm_type == PM_DEAD && pml.walking)
        PM_DeadSlideOut();
    PM_CountDownTimers();
    PM_ChooseMoveMode();

    PM_TraceGround();
    PM_UpdateWaterLevel();
    PM_EndFrame();
}
