// The move modes of a step (walking with jumps, air, swimming and ladders, the jump out of water,
// flying, no-clip, the dead slide-out) with friction and acceleration, and the two collision
// routines they end in: sliding along what the box hits, and stepping over low obstacles.
#include "bg/bg_animation.h"
#include "bg/bg_local.h"
#include "bg/bg_pmove.h"
#include "bg/bg_trajectory.h"

#include <cmath>

namespace {

// Clipping takes out slightly more than the motion into a plane: with 100 units per second going
// in, 100.1 are taken back, so 0.1 points away and the next trace does not start by pressing into
// the same surface.
const float OVERCLIP = 1.001f;
const float STEP_HEIGHT = 18;
const float LADDER_SPEED_SCALE = 0.7f;
const float SWIM_SPEED_SCALE = 0.5f;
const float CROUCH_SPEED_SCALE = 0.5f;
// Under a gravity of 800 this peaks at 225 x 225 / 1600, about 31.6 units.
const float JUMP_VELOCITY = 225;
const int MAX_BUMPS = 4;
// On the ground two entries are taken before the first trace, so three more hits fill the array
// and a fourth stops the body. Off the ground one is taken, and four bumps can only just fill it.
const int MAX_CLIP_PLANES = 5;

bool OnLadder() { return pm->watertype & CONTENTS_LADDER; }
bool OnSlick() { return pml.groundTrace.surfaceFlags & SURF_SLICK; }
bool KnockedBack() { return pm->ps->pm_flags & PMF_TIME_KNOCKBACK; }

// The mover's own number is passed as the entity to ignore, or each trace would start inside its
// own box. The box must already be in pm->mins and pm->maxs.
void Trace(traceResult_t *tr, const vec3_t start, const vec3_t end) {
    pm->trace(tr, start, pm->mins, pm->maxs, end, pm->ps->clientNum, pm->tracemask);
}

// Clips the velocity against a plane while keeping its speed.
void ClipKeepingSpeed(const vec3_t normal) {
    float *v = pm->ps->velocity;
    // Measured before the clip, so running onto a slope turns the motion along it without costing
    // speed.
    float speed = VectorLength(v);
    PM_ClipToPlane(v, normal, v, OVERCLIP);
    VectorNormalize(v);
    VectorScale(v, speed, v);
}

} // namespace

// Adds up the losses that apply, then shrinks the whole velocity by one factor. With friction 6,
// speed 200 and a frame of 0.05 s on dry ground the drop is 60 and the factor 0.7. Run it before
// accelerating, which does no braking of its own.
void PM_ApplyFriction() {
    playerState *ps = pm->ps;
    vec3_t v;
    VectorCopy(ps->velocity, v);
    if (pml.walking)
        v[2] = 0;
    float speed = VectorLength(v);
    // Returning here also keeps the division by speed below away from zero.
    if (speed < 1) {
        ps->velocity[0] = ps->velocity[1] = 0;   // the vertical part stays: bodies keep sinking
        return;
    }
    float drop = 0;
    float friction = ps->friction * ((pm->cmd.buttons & BUTTON_USE) ? 3 : 1);
    // Under 100 the loss no longer shrinks with the speed, so a body comes to a full stop instead
    // of creeping ever slower: friction 6 over 0.05 s takes 30, which halts anything at 30 or
    // less.
    float control = speed < 100 ? 100 : speed;
    if (OnLadder()) {
        if (!KnockedBack())
            drop += friction * control * pml.frametime;
    } else {
        // Ground friction and water drag add up at water level 1; from level 2 only the drag is
        // left. A ladder uses neither, just its own friction, whether or not the body is walking.
        if (pml.walking && pm->waterlevel <= 1 && !OnSlick() && !KnockedBack())
            drop += friction * control * pml.frametime;
        if (pm->waterlevel)
            drop += speed * pm->waterlevel * pml.frametime;
    }
    if (ps->pm_type == PM_SPECTATOR)
        drop += 3 * speed * pml.frametime;
    float newSpeed = speed - drop;
    if (newSpeed < 0)
        newSpeed = 0;
    // From here newSpeed is a factor from 0 to 1. It also scales the vertical part, even when
    // walking left that out of the measured speed.
    newSpeed /= speed;
    VectorScale(ps->velocity, newSpeed, ps->velocity);
}

// Gives the factor that turns the raw command vector into a speed, so that diagonals are no faster
// than straight moves. At speed 250 with forward and right at 127 it is about 1.39; times the
// vector's length of 179.6 that is 250 again. No keys give 0, before the division.
float PM_CommandScale(signed char forward, signed char right, signed char up) {
    int max = std::abs(int(forward));
    if (std::abs(int(right)) > max)
        max = std::abs(int(right));
    if (std::abs(int(up)) > max)
        max = std::abs(int(up));
    if (!max)
        return 0;
    double total = std::sqrt(double(forward * forward + right * right + up * up));
    return float(float(pm->ps->speed) * max / (127.0 * total));
}

// Raises only the part of the velocity that lies along wishdir, which must be a unit vector, and
// never past wishspeed. Wishing 250 with accel 12 over 0.05 s could add 150, but a body already
// doing 200 that way gets just 50.
void PM_AccelerateTowards(const vec3_t wishdir, float wishspeed, float accel) {
    playerState *ps = pm->ps;
    if (ps->clientNum == 0) {
        // The hook takes writable arrays, so it is given copies and cannot alter the move.
        vec3_t velocity, dir;
        VectorCopy(ps->velocity, velocity);
        VectorCopy(wishdir, dir);
        CG_ComputeStrafeAngles(velocity, dir, wishspeed, accel, pml.frametime);
    }
    float current = DotProduct(ps->velocity, wishdir);
    float add = wishspeed - current;
    // A body already faster than the wish is left alone; slowing down is the friction's work.
    if (add <= 0)
        return;
    float accelSpeed = accel * pml.frametime * wishspeed;
    if (accelSpeed > add)
        accelSpeed = add;
    VectorMA(ps->velocity, accelSpeed, wishdir, ps->velocity);
}

// Removes the motion along the normal, whether it goes into the plane or away from it, and leaves
// a trace of it pointing away. Callers that want to keep a motion off the plane must test the sign
// first. in and out may be the same array, since backoff is complete before the first write.
void PM_ClipToPlane(const vec3_t in, const vec3_t normal, vec3_t out, float overbounce) {
    float backoff = DotProduct(in, normal);
    if (backoff < 0)
        backoff *= overbounce;
    else
        backoff /= overbounce;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] - normal[i] * backoff;
}

// Keeps movementDir in eight steps from 0 for forward, through 2 for left and 4 for back, to 7 for
// forward right. Forward with a negative right move picks row 0, column 0, which is 1. Without
// keys the last direction stays, except for the two pure sideways ones.
void PM_UpdateMoveDirection() {
    int f = pm->cmd.forwardmove, r = pm->cmd.rightmove;
    int &dir = pm->ps->movementDir;
    if (!f && !r) {
        if (dir == 2)
            dir = 1;   // sideways drift ends on the diagonal
        else if (dir == 6)
            dir = 7;
        return;
    }
    // Rows by forward (+, 0, -), columns by right (-, 0, +); left is a negative right move.
    static const int table[3][3] = {{1, 0, 7}, {2, -1, 6}, {3, 4, 5}};
    // The -1 in the middle is never read: both moves at zero returned above.
    dir = table[f > 0 ? 0 : f == 0 ? 1 : 2][r < 0 ? 0 : r == 0 ? 1 : 2];
}

// ---- move modes

namespace {

// Takes the pitch out of the view directions so that looking up or down does not slow the walk,
// then optionally tilts them along the ground. It overwrites pml.forward and pml.right, so
// whatever needs the pitched view must read them earlier, as the water jump does.
void FlattenDirections(bool clipToGround) {
    pml.forward[2] = 0;
    pml.right[2] = 0;
    if (clipToGround) {
        PM_ClipToPlane(pml.forward, pml.groundTrace.plane.normal, pml.forward, OVERCLIP);
        PM_ClipToPlane(pml.right, pml.groundTrace.plane.normal, pml.right, OVERCLIP);
    }
    VectorNormalize(pml.forward);
    VectorNormalize(pml.right);
}

// wish = scale x (forward x fmove + right x rmove), z += scale x upmove.
void ViewWish(float scale, vec3_t wish) {
    for (int i = 0; i < 3; i++)
        wish[i] = scale * (pml.forward[i] * pm->cmd.forwardmove + pml.right[i] * pm->cmd.rightmove);
    wish[2] += scale * pm->cmd.upmove;
}

// Without the entity array the answer is no, and the range test keeps the index on ordinary
// entities.
bool StandingOnNPC() {
    int ground = pm->ps->groundEntityNum;
    return gameEntities && ground >= 0 && ground < ENTITYNUM_MAX_NORMAL && gameEntities[ground].NPC;
}

// True when the mover left the ground this step.
bool TryJump() {
    playerState *ps = pm->ps;
    if ((ps->pm_flags & PMF_JUST_PLACED) || pm->cmd.upmove <= 9)
        return false;
    if (ps->pm_flags & PMF_JUMP_HELD) {
        // Cleared so that the held key no longer counts in PM_CommandScale, where it would slow
        // the walk.
        pm->cmd.upmove = 0;
        return false;
    }
    // Neither the flag nor the up move changes here, so a key still down jumps as soon as the body
    // stands on something else.
    if (StandingOnNPC())
        return false;
    // Both must be cleared before the air or water move that follows: a remaining ground plane
    // would clip the upward velocity away, and walking would bring ground friction.
    pml.walking = 0;
    pml.groundPlane = 0;
    ps->pm_flags |= PMF_JUMP_HELD;
    ps->groundEntityNum = ENTITYNUM_NONE;
    // Set, not added, so the jump does not depend on earlier vertical motion.
    ps->velocity[2] = JUMP_VELOCITY;
    // No jump event while a script waits on the mover's voice. Without a gent there is no task to
    // ask about, so the event is queued.
    if (!pm->gent || !Q3_IsTaskPending(pm->gent, TASK_VOICE))
        PM_QueueEvent(EV_JUMP);
    bool backwards = pm->cmd.forwardmove < 0;
    if (!PM_LegsInDeathOrDive())
        PM_SetMoverAnim(pm, SETANIM_LEGS, backwards ? BOTH_JUMPBACK1 : BOTH_JUMP1, SETANIM_FLAG_OVERRIDE);
    if (backwards)
        ps->pm_flags |= PMF_BACKWARDS_JUMP;
    else
        ps->pm_flags &= ~PMF_BACKWARDS_JUMP;
    return true;
}

} // namespace

// Tries the jump first, because it decides which move runs: a successful one goes on as a water
// jump, swim or air move in the same step, otherwise the body walks.
void PM_WalkStep() {
    playerState *ps = pm->ps;
    vec3_t start;
    VectorCopy(ps->origin, start);
    if (TryJump()) {
        if (pm->waterlevel > 1) {
            if (PM_TryWaterJump())
                PM_WaterJumpStep();
            else
                PM_SwimStep();
        } else {
            PM_AirStep();
        }
    } else {
        PM_ApplyFriction();
        // The up move counts here though wishdir leaves it out, so full forward with full crouch
        // asks for about 0.71 of the speed before the crouch limit.
        float scale = PM_CommandScale(pm->cmd.forwardmove, pm->cmd.rightmove, pm->cmd.upmove);
        PM_UpdateMoveDirection();
        FlattenDirections(true);

        vec3_t wishdir;
        for (int i = 0; i < 3; i++)
            wishdir[i] = pml.forward[i] * pm->cmd.forwardmove + pml.right[i] * pm->cmd.rightmove;
        // The length of the raw command times the scale is the wanted speed, and wishdir is left
        // as a unit vector.
        float wishspeed = VectorNormalize(wishdir) * scale;
        if ((ps->pm_flags & PMF_DUCKED) && wishspeed > ps->speed * CROUCH_SPEED_SCALE)
            wishspeed = ps->speed * CROUCH_SPEED_SCALE;
        if (pm->waterlevel) {
            // The limit falls by a sixth per water level: at speed 240 it is 200, 160 and 120.
            float wading = float(ps->speed * (1 - 0.5 * pm->waterlevel / 3));
            if (wishspeed > wading)
                wishspeed = wading;
        }
        bool slowed = OnSlick() || KnockedBack();
        PM_AccelerateTowards(wishdir, wishspeed, slowed ? 4.0f : 12.0f);
        // The slide below runs without gravity, so on slick ground or after a knockback it is
        // added by hand.
        if (slowed)
            ps->velocity[2] -= ps->gravity * pml.frametime;

        ClipKeepingSpeed(pml.groundTrace.plane.normal);
        // With no sideways speed the slide is skipped, and a standing body stays exactly where it
        // is.
        if (ps->velocity[0] || ps->velocity[1])
            PM_StepAndSlide(false);
    }
    // A mover that did not get anywhere stands, whatever keys are held.
    if (ps->origin[0] == start[0] && ps->origin[1] == start[1] && ps->origin[2] == start[2]) {
        pm->cmd.forwardmove = 0;
        pm->cmd.rightmove = 0;
    }
}

// Steers with a third of the walking acceleration. The wanted speed is the raw length of the
// command, 127 for forward alone, and ps->speed plays no part. Gravity comes from the slide at the
// end.
void PM_AirStep() {
    playerState *ps = pm->ps;
    PM_ApplyFriction();
    PM_UpdateMoveDirection();
    FlattenDirections(false);
    vec3_t wishdir;
    for (int i = 0; i < 2; i++)
        wishdir[i] = pml.forward[i] * pm->cmd.forwardmove + pml.right[i] * pm->cmd.rightmove;
    wishdir[2] = 0;
    float wishspeed = VectorNormalize(wishdir);
    if (DotProduct(ps->velocity, wishdir) < 0)
        wishspeed *= 1.35f;   // braking against the motion bites harder
    PM_AccelerateTowards(wishdir, wishspeed, 4);
    // There can be ground under a body that is not walking; the motion is then led along it.
    if (pml.groundPlane)
        PM_ClipToPlane(ps->velocity, pml.groundTrace.plane.normal, ps->velocity, OVERCLIP);
    PM_StepAndSlide(true);
}

// Moves along the full view direction, so looking down and pressing forward dives. With ps->speed
// 250 the limit is 125 in water and 175 on a ladder.
void PM_SwimStep() {
    playerState *ps = pm->ps;
    PM_ApplyFriction();
    float scale = PM_CommandScale(pm->cmd.forwardmove, pm->cmd.rightmove, pm->cmd.upmove);
    vec3_t wishdir;
    if (!scale) {
        // With no wish the body sinks at up to 60 units per second, but on a ladder it holds its
        // place.
        VectorSet(wishdir, 0, 0, OnLadder() ? 0.0f : -60.0f);
    } else {
        ViewWish(scale, wishdir);
    }
    float wishspeed = VectorNormalize(wishdir);
    float limit = ps->speed * (OnLadder() ? LADDER_SPEED_SCALE : SWIM_SPEED_SCALE);
    if (wishspeed > limit)
        wishspeed = limit;
    PM_AccelerateTowards(wishdir, wishspeed, OnLadder() ? 8.0f : 4.0f);
    // Only motion into the ground is turned, so a swimmer can still rise from the bottom.
    if (pml.groundPlane && DotProduct(ps->velocity, pml.groundTrace.plane.normal) < 0)
        ClipKeepingSpeed(pml.groundTrace.plane.normal);
    PM_SlideAlongPlanes(false);
}

// Looks for a ledge in front: the point 30 units ahead and 4 up must be solid, and the one 16
// above that must be empty. On success it has replaced the velocity and started the timer, so the
// caller must go on with PM_WaterJumpStep.
bool PM_TryWaterJump() {
    playerState *ps = pm->ps;
    if (ps->pm_time || pm->waterlevel != 2 || (OnLadder() && ps->velocity[2] <= 0))
        return false;
    vec3_t flat = {pml.forward[0], pml.forward[1], 0};
    VectorNormalize(flat);
    vec3_t spot;
    VectorMA(ps->origin, 30, flat, spot);
    spot[2] += 4;
    if (!(pm->pointContents(spot, ps->clientNum) & CONTENTS_SOLID))
        return false;
    spot[2] += 16;
    // Anything at all here refuses the jump, water included, not just solid.
    if (pm->pointContents(spot, ps->clientNum))
        return false;
    VectorScale(pml.forward, 200, ps->velocity);
    ps->velocity[2] = 350;
    ps->pm_flags |= PMF_TIME_WATERJUMP;
    // Besides timing the leap, a nonzero pm_time makes PM_SlideAlongPlanes hand back the launch
    // velocity, so scraping the ledge does not spoil it.
    ps->pm_time = 2000;
    return true;
}

// The keys have no say during the leap: there is neither friction nor acceleration.
void PM_WaterJumpStep() {
    playerState *ps = pm->ps;
    PM_StepAndSlide(true);
    ps->velocity[2] -= ps->gravity * pml.frametime;
    // The leap ends once the body starts to fall, usually well before the timer does. The timer
    // goes with the flags that share it, or later slides would still restore their starting
    // velocity.
    if (ps->velocity[2] < 0) {
        ps->pm_flags &= ~(PMF_TIME_LAND | PMF_TIME_KNOCKBACK | PMF_TIME_WATERJUMP);
        ps->pm_time = 0;
    }
}

// Like swimming without sinking or a lower speed limit: no keys just let friction stop the body,
// and low obstacles are stepped over.
void PM_FlyStep() {
    PM_ApplyFriction();
    float scale = PM_CommandScale(pm->cmd.forwardmove, pm->cmd.rightmove, pm->cmd.upmove);
    vec3_t wishdir;
    ViewWish(scale, wishdir);
    float wishspeed = VectorNormalize(wishdir);
    PM_AccelerateTowards(wishdir, wishspeed, 8);
    PM_StepAndSlide(false);
}

void PM_NoclipStep() {
    playerState *ps = pm->ps;
    if (pm->gent && pm->gent->client) {
        // A stand height of 32 gives 28, the same eye height as the branch without an entity.
        ps->viewheight = pm->gent->client->standHeight - 4;
        VectorCopy(pm->gent->mins, pm->mins);
        VectorCopy(pm->gent->maxs, pm->maxs);
    } else {
        ps->viewheight = 28;
        VectorCopy(playerMins, pm->mins);
        VectorCopy(playerMaxs, pm->maxs);
    }
    float speed = VectorLength(ps->velocity);
    if (speed < 1) {
        VectorClear(ps->velocity);
    } else {
        // Uses a fixed friction of 9 in place of ps->friction, with the same floor of 100.
        float drop = (speed < 100 ? 100 : speed) * 9 * pml.frametime;
        float newSpeed = speed - drop;
        if (newSpeed < 0)
            newSpeed = 0;
        newSpeed /= speed;
        VectorScale(ps->velocity, newSpeed, ps->velocity);
    }
    vec3_t wishdir;
    ViewWish(1, wishdir);
    float wishspeed = VectorNormalize(wishdir) *
                      PM_CommandScale(pm->cmd.forwardmove, pm->cmd.rightmove, pm->cmd.upmove);
    PM_AccelerateTowards(wishdir, wishspeed, 12);
    // No trace is made, so the body passes through everything.
    VectorMA(ps->origin, pml.frametime, ps->velocity, ps->origin);
}

void PM_DeadSlideOut() {
    float *v = pm->ps->velocity;
    // Takes 20 units per second off in each call, whatever the frame time: 310 becomes 290, and 20
    // or less becomes a full stop.
    float speed = VectorLength(v) - 20;
    if (speed <= 0) {
        VectorClear(v);
        return;
    }
    VectorNormalize(v);
    VectorScale(v, speed, v);
}

// ---- collision

bool PM_SlideAlongPlanes(bool gravity) {
    playerState *ps = pm->ps;
    // Three velocities run side by side: ps->velocity moves the box, endVelocity is what the body
    // has when the frame ends, and primal is the one from before any hit.
    vec3_t primal, endVelocity;
    VectorCopy(ps->velocity, primal);
    VectorCopy(ps->velocity, endVelocity);
    if (gravity) {
        endVelocity[2] -= ps->gravity * pml.frametime;
        // Moving at the mean of the start and end speeds gives the exact fall for steady gravity:
        // from rest under 800 over 0.05 s the end speed is -40, the move uses -20 and covers 1
        // unit.
        ps->velocity[2] = (ps->velocity[2] + endVelocity[2]) * 0.5f;
        primal[2] = endVelocity[2];
        if (pml.groundPlane)
            PM_ClipToPlane(ps->velocity, pml.groundTrace.plane.normal, ps->velocity, OVERCLIP);
    }

    vec3_t planes[MAX_CLIP_PLANES];
    int numPlanes = 0;
    if (pml.groundPlane) {
        // The ground counts as already hit, so no later clip can turn the body into it.
        VectorCopy(pml.groundTrace.plane.normal, planes[numPlanes]);
        numPlanes++;
    }
    // The starting direction is kept as a plane too, so that clipping cannot send the body back
    // the way it came.
    VectorCopy(ps->velocity, planes[numPlanes]);
    VectorNormalize(planes[numPlanes++]);

    float timeLeft = pml.frametime;
    int bump;
    for (bump = 0; bump < MAX_BUMPS; bump++) {
        vec3_t end;
        VectorMA(ps->origin, timeLeft, ps->velocity, end);
        traceResult_t tr;
        Trace(&tr, ps->origin, end);
        if (tr.allsolid) {
            ps->velocity[2] = 0;   // stuck in solid: don't build up a fall
            return true;
        }
        if (tr.fraction > 0)
            VectorCopy(tr.endpos, ps->origin);
        if (tr.fraction == 1)
            break;
        PM_RecordTouch(tr.entityNum);
        // Only the rest of the frame is left to slide: after 0.4 of 0.05 s, 0.03 s remain.
        timeLeft -= timeLeft * tr.fraction;
        if (numPlanes >= MAX_CLIP_PLANES) {
            VectorClear(ps->velocity);
            return true;
        }

        // The same plane again: nudge the velocity out of it instead of clipping twice.
        int i;
        // A dot product above 0.99 takes normals within about eight degrees of each other as one
        // plane.
        for (i = 0; i < numPlanes; i++)
            if (DotProduct(tr.plane.normal, planes[i]) > 0.99) {
                VectorAdd(tr.plane.normal, ps->velocity, ps->velocity);
                break;
            }
        if (i < numPlanes)
            continue;
        VectorCopy(tr.plane.normal, planes[numPlanes]);
        numPlanes++;

        for (i = 0; i < numPlanes; i++) {
            // Finds the first plane the velocity enters; below 0.1 counts as entering, so
            // near-parallel motion is clipped too.
            if (DotProduct(ps->velocity, planes[i]) >= 0.1)
                continue;
            vec3_t clip, endClip;
            PM_ClipToPlane(ps->velocity, planes[i], clip, OVERCLIP);
            // The end velocity gets the same clips, or gravity would bring back motion that a
            // surface has stopped.
            PM_ClipToPlane(endVelocity, planes[i], endClip, OVERCLIP);
            for (int j = 0; j < numPlanes; j++) {
                if (j == i || DotProduct(clip, planes[j]) >= 0.1)
                    continue;
                PM_ClipToPlane(clip, planes[j], clip, OVERCLIP);
                PM_ClipToPlane(endClip, planes[j], endClip, OVERCLIP);
                // At a right-angled corner the second clip does not disturb the first and the
                // result stands. Only planes that push the body back into each other need the
                // crease.
                if (DotProduct(clip, planes[i]) >= 0)
                    continue;
                // Two planes at once: slide along their crease.
                vec3_t dir;
                CrossProduct(planes[i], planes[j], dir);
                VectorNormalize(dir);
                float d = DotProduct(dir, ps->velocity);
                VectorScale(dir, d, clip);
                d = DotProduct(dir, endVelocity);
                VectorScale(dir, d, endClip);
                for (int k = 0; k < numPlanes; k++) {
                    if (k == i || k == j || DotProduct(clip, planes[k]) >= 0.1)
                        continue;
                    VectorClear(ps->velocity);   // a third plane: stop dead
                    return true;
                }
            }
            VectorCopy(clip, ps->velocity);
            VectorCopy(endClip, endVelocity);
            break;
        }
    }
    // The move used the mean speed; the body leaves with the full fall of the frame.
    if (gravity)
        VectorCopy(endVelocity, ps->velocity);
    if (ps->pm_time)
        VectorCopy(primal, ps->velocity);   // a timer keeps the launch velocity
    // True means something was hit, which is PM_StepAndSlide's cue to try a step. The early
    // returns for a stuck or stopped body say the same.
    return bump != 0;
}

// Slides flat first. If that hits something, the same move is repeated from up to 18 units higher
// and the box set down again, which carries it over stairs and kerbs.
void PM_StepAndSlide(bool gravity) {
    playerState *ps = pm->ps;
    vec3_t start, startVel;
    VectorCopy(ps->origin, start);
    VectorCopy(ps->velocity, startVel);
    if (!PM_SlideAlongPlanes(gravity))
        return;

    traceResult_t tr;
    vec3_t down;
    VectorCopy(start, down);
    down[2] -= STEP_HEIGHT;
    Trace(&tr, start, down);
    // A rising body may still step when there is floor within 18 units below the start that is no
    // steeper than about 45 degrees.
    if (ps->velocity[2] > 0 && (tr.fraction == 1 || tr.plane.normal[2] < 0.7))
        return;   // no stepping while rising
    if (ps->velocity[0] == 0 && ps->velocity[1] == 0)
        return;

    vec3_t slideOrigin, slideVel;
    VectorCopy(ps->origin, slideOrigin);
    VectorCopy(ps->velocity, slideVel);
    vec3_t up;
    VectorCopy(start, up);
    up[2] += STEP_HEIGHT;
    Trace(&tr, start, up);
    if (tr.allsolid || tr.startsolid || tr.fraction == 0) {
        PM_Debug("bend can't step");
        return;
    }
    vec3_t raised;
    // Under a low ceiling the lift is shorter than 18, so the second try starts from where the
    // upward trace ended.
    VectorCopy(tr.endpos, raised);
    VectorCopy(raised, ps->origin);
    // The second try needs the velocity from before the flat slide, which has already lost its
    // motion into the obstacle.
    VectorCopy(startVel, ps->velocity);
    PM_SlideAlongPlanes(gravity);

    auto distSq = [](const vec3_t a, const vec3_t b) {
        vec3_t d;
        VectorSubtract(a, b, d);
        return DotProduct(d, d);
    };
    bool stuckRaised = std::fabs(ps->origin[0] - raised[0]) < 0.1 && std::fabs(ps->origin[1] - raised[1]) < 0.1;
    if (stuckRaised && distSq(start, slideOrigin) > distSq(raised, ps->origin)) {
        // The raised move got nowhere; the flat slide stands.
        VectorCopy(slideOrigin, ps->origin);
        VectorCopy(slideVel, ps->velocity);
    } else {
        // Lowering the box puts it on top of the step, or back near the old height if there was
        // none to stand on.
        VectorCopy(ps->origin, down);
        down[2] -= STEP_HEIGHT;
        Trace(&tr, ps->origin, down);
        if (!tr.allsolid)
            VectorCopy(tr.endpos, ps->origin);
        if (tr.fraction < 1)
            PM_ClipToPlane(ps->velocity, tr.plane.normal, ps->velocity, OVERCLIP);
    }

    // A stair of 10 units gives EV_STEP_8; rises of 2 or less and drops give no event.
    float delta = ps->origin[2] - start[2];
    if (delta > 2) {
        // The four step events stand for rises of 4, 8, 12 and 16; the client game smooths the view.
        PM_QueueEvent(delta < 7 ? EV_STEP_4 : delta < 11 ? EV_STEP_8 : delta < 15 ? EV_STEP_12 : EV_STEP_16);
        PM_Debug("stepped");
    }
}
