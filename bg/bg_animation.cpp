// Animation sets and setters, the torso choice of a movement step and the view-angle step.
#include "bg/bg_animation.h"
#include "bg/bg_local.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns animation numbers into the torso and legs state of a player or NPC, and each command's
// angles into a view and a lean. Requests reach BG_ApplyAnimation, mostly through PM_SetMoverAnim.
// It looks the number up in the entity's row of animFileSets, respects a running hold timer and
// can start a new hold. Hold timers that reach zero finish the script tasks waiting on them. In a
// movement step BG_ApplyViewAngles must run before the move, because leaning edits the command,
// and PM_ChooseTorsoAnimation runs after the legs are settled, because it reads them.
animFileSet_t animFileSets[MAX_ANIM_FILES];
int numAnimFileSets;


const char *BG_AnimName(int anim) {
    for (const animName_t &row : animTable)
        if (row.number == anim)
            return row.name;
    return "";
}

// The struct is a view onto npcMoveState, not a copy, so writes through the reference change the
// client record. Its may_alias attribute is what permits this cast; the client must not be null.
clientAnimFields_t &BG_ClientAnimFields(gameClient_t *client) {
    return *reinterpret_cast<clientAnimFields_t *>(client->npcMoveState);
}

// The bound is the array size, not numAnimFileSets. A slot that was not filled still passes, but
// its rows are zero, so BG_AnimExists answers false for them.
int BG_AnimSetIndex(const gentity *ent) {
    if (!ent || !ent->client)
        return -1;
    int index = ent->client->clientInfo.animFileIndex;
    if (index < 0 || index >= MAX_ANIM_FILES) {
        G_PrintToConsole("^1Bad animFileIndex: %d\n", index);
        return -1;
    }
    return index;
}

namespace {

// ApplyToPart flips ANIM_TOGGLEBIT whenever it starts an animation, so a restart of the same
// number still changes the stored value. Strip the bit before comparing a stored animation with a
// plain number.
int Unflagged(int anim) { return anim & ~ANIM_TOGGLEBIT; }

const animDef_t *AnimOf(const gentity *ent, int anim) {
    if (anim < 0 || anim >= MAX_ANIMATIONS)
        return nullptr;
    int set = BG_AnimSetIndex(ent);
    return set < 0 ? nullptr : &animFileSets[set].animations[anim];
}

} // namespace

// Searches upward in number order, so when several animations share a frame the lowest number
// wins. Numbers above TORSO_CARRY1 are not searched.
int BG_AnimForFrame(gentity *ent, int frame) {
    int set = BG_AnimSetIndex(ent);
    if (set < 0)
        return -1;
    for (int anim = 0; anim <= TORSO_CARRY1; anim++) {
        const animDef_t &a = animFileSets[set].animations[anim];
        if (frame >= a.firstFrame && frame <= a.firstFrame + a.numFrames)
            return anim;
    }
    return -1;
}

bool BG_AnimExists(const gentity *ent, int anim) {
    const animDef_t *a = AnimOf(ent, anim);
    return a && a->numFrames != 0;
}

// Draws at random until the model has the animation. After 1000 misses the last number drawn is
// returned although it does not exist, which BG_ApplyAnimation then ignores.
int BG_PickExistingAnim(gentity *ent, int first, int last) {
    int anim = first;
    for (int draw = 0; draw < 1000; draw++) {
        // Scales a 15-bit random number to the range without a modulo. For first 10 and last 13, a
        // draw of 16384 gives 16384 * 4 >> 15 = 2, so 12; the largest draw, 32767, gives 13.
        anim = (((rand() & 0x7fff) * (last - first + 1)) >> 15) + first;
        if (BG_AnimExists(ent, anim))
            break;
    }
    return anim;
}

int BG_AnimDuration(int setIndex, int anim) {
    if (setIndex < 0 || setIndex >= MAX_ANIM_FILES || anim < 0 || anim >= MAX_ANIMATIONS)
        return 0;
    const animDef_t &a = animFileSets[setIndex].animations[anim];
    // frameLerp can be negative, so only its size counts: 20 frames at -50 last 1000 ms.
    return a.numFrames * std::abs(a.frameLerp);
}

namespace {

// A hold time that runs out releases the script tasks waiting on that body part; a task for the
// whole body waits for both parts.
void SetHoldTime(gentity *ent, int *timer, int ms, int ownTask, int otherTask) {
    *timer = ms < -1 ? 0 : ms;
    // Only a timer of exactly 0 releases tasks. The value -1 is kept as it is and means a hold
    // without end, which ApplyToPart honours and the countdown in a step leaves alone.
    if (!ent || *timer != 0 || !Q3_IsTaskPending(ent, ownTask))
        return;
    if (!Q3_IsTaskPending(ent, TASK_ANIM)) {
        Q3_FinishTask(ent, ownTask);
        return;
    }
    // With a whole-body task pending, this part only gives up its own slot. If the legs run out
    // first, TASK_ANIM stays pending until the torso's time is up too, and that second call
    // finishes it.
    Q3_ResetTaskSlot(&ent->taskIDs[ownTask]);
    if (!Q3_IsTaskPending(ent, otherTask))
        Q3_FinishTask(ent, TASK_ANIM);
}

} // namespace

void BG_SetLegsHoldTime(gentity *ent, int *timer, int ms) { SetHoldTime(ent, timer, ms, TASK_LEGS_ANIM, TASK_TORSO_ANIM); }

void BG_SetTorsoHoldTime(gentity *ent, int *timer, int ms) { SetHoldTime(ent, timer, ms, TASK_TORSO_ANIM, TASK_LEGS_ANIM); }

namespace {

int HoldLength(const animDef_t &a) { return int(std::fabs(double(a.frameLerp)) * a.numFrames); }

// Prints only at a debug level of 3 or more.
void ReportMissing(const gentity *ent, int anim, bool torso) {
    if (!g_VESPIRDebug || g_VESPIRDebug->integer <= 2)
        return;
    const char *model = "unknown";
    if (ent && ent->client)
        model = torso ? BG_ClientAnimFields(ent->client).torsoModel : BG_ClientAnimFields(ent->client).legsModel;
    if (torso)
        G_PrintToConsole("^1SET_ANIM_UPPER ERROR: anim %s does not exist in this model (%s)!\n", BG_AnimName(anim), model);
    else
        G_PrintToConsole("^1SET_ANIM_LOWER ERROR: anim %s does not exist in this model (%s)!\n", BG_AnimName(anim), model);
}

// One body part; false when it was left alone because it already plays the animation.
bool ApplyToPart(int *part, int *timer, int anim, int flags, gentity *ent, bool torso) {
    // Without the restart flag, asking for the running animation on every step neither flips the
    // toggle bit nor renews the hold.
    if (!(flags & SETANIM_FLAG_RESTART) && Unflagged(*part) == anim)
        return false;
    // A held part refuses the change but still reports true, so BG_ApplyAnimation goes on to try
    // the legs.
    if (!(flags & SETANIM_FLAG_OVERRIDE) && (*timer > 0 || *timer == -1))
        return true;
    const animDef_t *a = AnimOf(ent, anim);
    if (!a || a->numFrames == 0) {
        ReportMissing(ent, anim, torso);
        return true;
    }
    *part = ((*part & ANIM_TOGGLEBIT) ^ ANIM_TOGGLEBIT) | anim;
    // Without the hold flag the timer keeps its old value. An override that should drop an earlier
    // hold relies on PM_SetMoverAnim having cleared it.
    if ((flags & SETANIM_FLAG_HOLD) && ent->client) {
        if (torso)
            BG_SetTorsoHoldTime(ent, timer, HoldLength(*a));
        else
            BG_SetLegsHoldTime(ent, timer, HoldLength(*a));
    }
    return true;
}

} // namespace

// Torso and legs are decided separately: with SETANIM_BOTH, a held torso can stay while the legs
// change. An entity without a valid set leaves both parts and their timers untouched.
void BG_ApplyAnimation(int *torsoAnim, int *legsAnim, int parts, int anim, int flags, int *torsoTimer,
                       int *legsTimer, gentity *ent) {
    if (BG_AnimSetIndex(ent) < 0)
        return;
    if (parts & SETANIM_TORSO) {
        bool changed = ApplyToPart(torsoAnim, torsoTimer, anim, flags, ent, true);
        if (!changed && Unflagged(*legsAnim) == anim)
            return;
    }
    if (parts & SETANIM_LEGS)
        ApplyToPart(legsAnim, legsTimer, anim, flags, ent, false);
}

// Does nothing for movement types past PM_SPECTATOR. PM_Landing therefore switches pm_type to
// PM_NORMAL for a moment to give a dead body its landing animation.
void PM_SetMoverAnim(pmove_t *pmove, int parts, int anim, int flags) {
    playerState *ps = pmove->ps;
    if (ps->pm_type > PM_SPECTATOR || !pmove->gent)
        return;
    if (flags & SETANIM_FLAG_OVERRIDE) {
        // Overriding releases what the scripts waited for on the part being replaced.
        bool restart = flags & SETANIM_FLAG_RESTART;
        // The timer is cleared only when the part will change or restart; otherwise repeating the
        // same override each step would cut its own hold short. It has to happen before
        // BG_ApplyAnimation, which may start the new hold.
        if ((parts & SETANIM_TORSO) && (restart || Unflagged(ps->torsoAnim) != anim))
            BG_SetTorsoHoldTime(pmove->gent, &ps->torsoAnimTimer, 0);
        if ((parts & SETANIM_LEGS) && (restart || Unflagged(ps->legsAnim) != anim))
            BG_SetLegsHoldTime(pmove->gent, &ps->legsAnimTimer, 0);
    }
    BG_ApplyAnimation(&ps->torsoAnim, &ps->legsAnim, parts, anim, flags, &ps->torsoAnimTimer, &ps->legsAnimTimer,
                      pmove->gent);
}

namespace {

void SetTorso(int anim, int flags = 0) { PM_SetMoverAnim(pm, SETANIM_TORSO, anim, flags); }

bool LegsInGuardStance(int legs) {
    switch (legs) {
    case BOTH_GUARD_LOOKAROUND1: case BOTH_STAND2_RANDOM1: case BOTH_STAND2_RANDOM2: case BOTH_STAND2_RANDOM3:
    case BOTH_STAND2_RANDOM4: case BOTH_STAND4: case BOTH_STAND2TO4: case BOTH_STAND4TO2: case BOTH_GUARD_IDLE1:
        return true;
    default:
        return false;
    }
}

// The torso at rest, by weapon.
void ChooseIdleTorso(int weapon) {
    // Entity number 0 is the player, whose resting torso ignores the weapon, WP_VIZULOR excepted.
    // The table below serves the other entities.
    if (pm->gent && pm->gent->state.number == 0) {
        SetTorso(weapon == WP_VIZULOR ? TORSO_VIZULOR1 : BOTH_STAND1);
        return;
    }
    switch (weapon) {
    case 0: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 25:
        SetTorso(BOTH_STAND1);
        break;
    case 1:
        SetTorso(TORSO_WEAPONREADY1);
        break;
    case 2: case 4: case 20: case 30:
        SetTorso(TORSO_WEAPONREADY2);
        break;
    case 19:
        // 7 is override, hold and restart together (1 + 2 + 4), so this choice breaks through a
        // running hold and starts over each time it is made.
        SetTorso(TORSO_WEAPONIDLE2, 7);
        break;
    case 22: case 23:
        SetTorso(BOTH_STAND2);
        break;
    case 26:
        // Sets the legs as well, unlike the other weapons here.
        PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_STAND1, 0);
        break;
    case 28: case 29:
        SetTorso(BOTH_STAND3);
        break;
    default:
        SetTorso(TORSO_WEAPONREADY3);
        break;
    }
}

// The torso once the weapon has settled after a shot or a raise.
void ChooseSettledTorso(int weapon, int legs) {
    if (pm->gent && pm->gent->client && pm->gent->client->race == RACE_OMBRIX) {
        PM_TorsoFollowLegs();
        return;
    }
    // In a guard stance the torso copies the legs, so the whole body plays one animation whatever
    // the weapon.
    if (LegsInGuardStance(legs)) {
        SetTorso(legs);
        return;
    }
    switch (weapon) {
    case 1:
        SetTorso(legs == BOTH_RUN1 ? BOTH_RUN1 : TORSO_WEAPONIDLE1);
        break;
    case 2: case 4: case 20: case 30: case 31:
        SetTorso(TORSO_WEAPONIDLE2);
        break;
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 25:
        SetTorso(BOTH_STAND1);
        break;
    case 19:
        SetTorso(TORSO_WEAPONIDLE2, 7);
        break;
    case 26:
        PM_SetMoverAnim(pm, SETANIM_BOTH, BOTH_STAND1, 0);
        break;
    default:
        SetTorso(TORSO_WEAPONIDLE3);
        break;
    }
}

} // namespace

// PM_EndFrame calls this after PM_FootstepStep, so the legs read here are already this step's.
// Most choices carry no override flag, and a held torso, such as one in a scripted gesture, then
// stays.
void PM_ChooseTorsoAnimation() {
    playerState *ps = pm->ps;
    int weapon = ps->weapon;
    int legs = Unflagged(ps->legsAnim);
    if (pm->gent && pm->gent->client)
        BG_ClientAnimFields(pm->gent->client).torsoAnimSpeed = 1;
    // For the weapons listed here weaponstate is not consulted, and the torso goes straight to
    // following the legs or resting.
    bool weaponDecides = !(weapon == WP_NONE || weapon == WP_VIZULOR || weapon == WP_BLUE_HYPO ||
                           weapon == WP_RED_HYPO || weapon == WP_TARKESH_BLADE || weapon == WP_IMPERIAL_BLADE);
    if (weaponDecides) {
        if (ps->weaponstate == WEAPON_IDLE) {
            ChooseSettledTorso(weapon, legs);
            return;
        }
        // In the remaining weapon states, the torso keeps what it is playing.
        if (ps->weaponstate != WEAPON_READY && ps->weaponstate != 4)
            return;
    }
    if (legs == BOTH_RUN1 || legs == BOTH_RUN2 || legs == BOTH_WALK1 || legs == BOTH_WALK2 || legs == BOTH_JUMP1) {
        SetTorso(legs);
        return;
    }
    // An entity other than client 0 that idles in a crouch keeps its torso, unless it carries
    // weapon 31.
    if (legs == BOTH_CROUCH1IDLE && pm->gent && ps->clientNum != 0 && weapon != 31)
        return;
    ChooseIdleTorso(weapon);
}

// For legs in other animations the torso is left as it was.
void PM_TorsoFollowLegs() {
    int legs = Unflagged(pm->ps->legsAnim);
    if (legs == BOTH_RUN1 || legs == BOTH_WALK1 || legs == BOTH_STAND1)
        SetTorso(legs);
}

// Finds the legs animation for turning on the spot while the given one plays. For example 100 lies
// in 99 to 101 and gives LEGS_TURN2, while 93 lies in no range and gives -1. A model without the
// turn animation also gives -1.
int BG_LegsTurnAnimFor(gentity *ent, int anim) {
    if (!ent)
        return -1;
    struct range_t {
        int first, last, turn;
    };
    static const range_t ranges[] = {
        // standing, console, gesture and talk
        {62, 92, LEGS_TURN1}, {94, 98, LEGS_TURN1}, {102, 111, LEGS_TURN1}, {116, 132, LEGS_TURN1},
        {136, 139, LEGS_TURN1}, {147, 148, LEGS_TURN1}, {153, 153, LEGS_TURN1},
        // attacks, melees, guard, alert and the like
        {51, 61, LEGS_TURN2}, {99, 101, LEGS_TURN2}, {112, 115, LEGS_TURN2}, {133, 134, LEGS_TURN2},
        {140, 140, LEGS_TURN2}, {144, 144, LEGS_TURN2}, {154, 154, LEGS_TURN2}, {157, 157, LEGS_TURN2},
        {250, 251, LEGS_TURN2},
    };
    anim = Unflagged(anim);
    for (const range_t &r : ranges)
        if (anim >= r.first && anim <= r.last)
            return BG_AnimExists(ent, r.turn) ? r.turn : -1;
    return -1;
}

// ---- view angles and leaning

namespace {

// A full circle is 65536 units, so 75 degrees become 13653, the default pitch limit in
// BG_ApplyViewAngles.
int DegreesToShort(int degrees) { return int(degrees * 65536.0 / 360); }

void TraceLean(traceResult_t *tr, const vec3_t start, const vec3_t end, int passEntity) {
    static const vec3_t mins = {-8, -8, -4}, maxs = {8, 8, 4};
    // Inside a move the record's trace serves both halves; a call outside one is the server's.
    if (pm && pm->trace)
        pm->trace(tr, start, mins, maxs, end, passEntity, MASK_PLAYERSOLID);
    else
        gameImports.TraceMove(tr, start, mins, maxs, end, passEntity, MASK_PLAYERSOLID);
}

void ApplyLean(playerState *ps, usercmd *cmd, gentity *ent) {
    // Leaning takes the use button plus a sideways key, with no forward, backward or upward
    // movement. Crouching is allowed, since a negative upmove passes.
    bool leaning = (cmd->buttons & BUTTON_USE) && cmd->rightmove && !cmd->forwardmove && cmd->upmove <= 0;
    int legs = Unflagged(ps->legsAnim);
    if (!leaning) {
        // Dropping the hold lets the movement animations replace the lean at once instead of after
        // its remaining time.
        if ((cmd->forwardmove || cmd->upmove > 0) && (legs == LEGS_LEAN_LEFT1 || legs == LEGS_LEAN_RIGHT1))
            ps->legsAnimTimer = 0;
        // The view swings back 4 units per command and stops at zero without overshooting: 10, 6,
        // 2, 0.
        if (ps->leanofs > 0)
            ps->leanofs = ps->leanofs > 4 ? ps->leanofs - 4 : 0;
        else if (ps->leanofs < 0)
            ps->leanofs = ps->leanofs < -4 ? ps->leanofs + 4 : 0;
        // For up to 19 commands after a lean, use and sideways input are swallowed, so releasing
        // the use button first does not turn the lean into a sidestep or a use.
        if (ps->leanStopCount) {
            ps->leanStopCount--;
            cmd->buttons &= ~BUTTON_USE;
            cmd->rightmove = 0;
        }
        return;
    }
    int target;
    int leanAnim = cmd->rightmove > 0 ? LEGS_LEAN_RIGHT1 : LEGS_LEAN_LEFT1;
    // Each command leans 4 units further, up to 32 either way: 28 goes to 32, and 30 also stops at
    // 32. Starting from the opposite side it passes back through zero.
    if (cmd->rightmove > 0)
        target = ps->leanofs > 28 ? 32 : ps->leanofs + 4;
    else
        target = ps->leanofs < -28 ? -32 : ps->leanofs - 4;
    if (legs != leanAnim)
        BG_ApplyAnimation(&ps->torsoAnim, &ps->legsAnim, SETANIM_LEGS, leanAnim,
                          SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD, &ps->torsoAnimTimer, &ps->legsAnimTimer, ent);
    // Renewed on each leaning command, so the pose holds while the keys are down and for up to 500
    // ms afterwards. It replaces the animation length that the hold flag has just set.
    ps->legsAnimTimer = 500;

    vec3_t forward, right, up, eye, end;
    AngleVectors(ps->viewangles, forward, right, up);
    VectorCopy(ps->origin, eye);
    eye[2] += ps->viewheight;
    VectorMA(eye, float(target), right, end);
    // The eye sinks by a quarter of the lean, 8 units at the full 32.
    end[2] -= std::abs(target) / 4.0f;
    traceResult_t tr;
    TraceLean(&tr, eye, end, ent->state.number);
    // A wall shortens the lean to the part of the way that is free: a target of 32 stopped halfway
    // gives 16. Rounding goes downward, so -9.6 becomes -10.
    ps->leanofs = (signed char)std::floor(target * tr.fraction);
    ps->leanStopCount = 19;
    // The command itself is changed, so the move and the use check later in the step see neither
    // the button nor the sideways key.
    cmd->buttons &= ~BUTTON_USE;
    cmd->rightmove = 0;
}

} // namespace

// Hidden bodies and dead ones, spectators aside, keep their last view and cannot lean. Angles are
// computed in 16-bit units and stored in degrees.
void BG_ApplyViewAngles(playerState *ps, usercmd *cmd, gentity *ent) {
    if (ps->pm_type == PM_HIDDEN || (ps->pm_type != PM_SPECTATOR && ps->stats[STAT_HEALTH] <= 0))
        return;
    int pitchMin = -13653, pitchMax = 13653;
    bool yawLocked = false;
    float yawLeft = 0, yawRight = 0, lockedYaw = 0;
    if (ent && (ps->eFlags & EF_VIEW_LOCKED) && ent->client) {
        const clientAnimFields_t &f = BG_ClientAnimFields(ent->client);
        // With the yaw lock, head and torso ranges add up and limit both pitch and yaw. Without it
        // only the head's pitch range applies, and yaw stays free.
        yawLocked = ent->client->viewLockFlags & 0x1;
        if (yawLocked) {
            pitchMin = -DegreesToShort(f.headPitchRangeUp + f.torsoPitchRangeUp);
            pitchMax = DegreesToShort(f.headPitchRangeDown + f.torsoPitchRangeDown);
            yawLeft = float(-(f.headYawRangeLeft + f.torsoYawRangeLeft));
            yawRight = float(f.headYawRangeRight + f.torsoYawRangeRight);
            lockedYaw = ent->client->lockedYaw;
        } else {
            pitchMin = -DegreesToShort(f.headPitchRangeUp);
            pitchMax = DegreesToShort(f.headPitchRangeDown);
        }
    }
    for (int i = 0; i < 3; i++) {
        // The cast wraps the sum into -32768 to 32767, so a sum of 40000 becomes -25536, the same
        // direction measured the other way round.
        int a = short(cmd->angles[i] + ps->delta_angles[i]);
        if (i == 0) {
            // Clamping moves the delta too, so pushing on past the limit does not build up.
            if (a > pitchMax) {
                // With a command angle of 15000 and a limit of 13653 the delta becomes -1347. When
                // the next command says 14900, the view moves back to 13553 immediately.
                ps->delta_angles[0] = pitchMax - cmd->angles[0];
                a = pitchMax;
            } else if (a < pitchMin) {
                ps->delta_angles[0] = pitchMin - cmd->angles[0];
                a = pitchMin;
            }
        }
        ps->viewangles[i] = float(a * 360.0 / 65536);
    }
    if (yawLocked) {
        // Normalizing keeps the comparison right across the 180 degree seam: a view at -175
        // against a locked yaw of 170 differs by 15, not -345.
        float d = AngleNormalize180(ps->viewangles[1] - lockedYaw);
        if (d > yawRight)
            ps->viewangles[1] = lockedYaw + yawRight;
        else if (d < yawLeft)
            ps->viewangles[1] = lockedYaw + yawLeft;
    }
    // Comes last because the lean direction is taken from the view angles just set, and needs an
    // entity for its trace to ignore.
    if (ent)
        ApplyLean(ps, cmd, ent);
}
