// The last stages of a move step: the firing flags, weapon timing (ammunition, shots, weapon
// change, the recharge), the player's use button, the legs animations picked from the motion,
// the bob cycle and footsteps, and what NPCs hear of them.
#include "bg/bg_animation.h"
#include "bg/bg_local.h"
#include "bg/bg_pmove.h"
#include "shared/bg_weapondata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Carries the closing part of one body's movement step, reading the command from pm and writing
// timers, flags and animations into the player state. PM_WeaponStep acts as a state machine:
// weaponTime blocks the weapon while it is positive, weaponstate says what to finish once it runs
// out, and FireShot is reached when nothing else claims the step. PM_FootstepStep picks the legs
// animation first, takes the bob rate from that choice, and lets the bob cycle decide when a
// footstep falls. PM_UpdateFiringFlags and SpendAmmo share one cost rule, so the flags and the
// ammunition spent follow the same buttons.
const weaponDef_t noWeaponRow{};

// A weapon number past the table has no row: it costs nothing and takes no time.
const weaponDef_t &WeaponRow(int weapon) {
    return (weapon >= 0 && weapon < WP_NUM_WEAPONS) ? weaponData[weapon] : noWeaponRow;
}

// Null means the type has no magazine. SpendAmmo then lets the shot go free, the recharge skips
// it, and the firing flags count it as holding zero.
int *AmmoSlot(playerState *ps, int ammoType) {
    return (ammoType >= 0 && ammoType < MAX_AMMO) ? &ps->ammo[ammoType] : nullptr;
}

// The alternative attack wins when both buttons are held, the same choice FireShot makes for the
// event and the firing time.
int ShotCost(const weaponDef_t &row, int buttons) {
    return (buttons & BUTTON_ALT_ATTACK) ? row.altenergypershot : row.energypershot;
}

gameClient_t *MoverClient() { return pm->gent ? pm->gent->client : nullptr; }

void SetAnim(int parts, int anim, int flags) { PM_SetMoverAnim(pm, parts, anim, flags); }

// The range test must come before the shift, since a weapon number past the table has no bit in
// the owned mask.
bool WeaponChangeRequested() {
    int wanted = pm->cmd.weapon;
    return wanted != pm->ps->weapon && wanted < WP_NUM_WEAPONS && (pm->ps->stats[STAT_WEAPONS] & (1 << wanted));
}

// Starts the drop; the new weapon is not stored yet. The 200 ms are added to whatever time is
// left, so a raise interrupted with 150 ms to go becomes a wait of 350 ms.
void BeginWeaponChange() {
    playerState *ps = pm->ps;
    if (CG_Time() > 0)
        PM_QueueEvent(EV_CHANGE_WEAPON);
    ps->weaponstate = WEAPON_DROPPING;
    ps->weaponTime += 200;
    SetAnim(SETANIM_TORSO, TORSO_DROPWEAP1, 0);
    if (gameClient_t *client = MoverClient()) {
        int set = client->clientInfo.animFileIndex;
        pm->gent->stateTime = level.time;
        // 0x8000 is bit 15, the partner of powerups[15] below, which holds the level time when
        // drop and raise will both have played out. G_MarkWeaponSwap sets the same pair.
        pm->gent->state.powerups |= 0x8000;
        ps->powerups[15] = level.time + BG_AnimDuration(set, TORSO_DROPWEAP1) + BG_AnimDuration(set, TORSO_RAISEWEAP1);
    }
}

// Reads the command again instead of remembering the weapon that started the change, so the one
// asked for when the drop ends is raised. If that one is not owned, the body ends up with WP_NONE.
void FinishWeaponChange() {
    playerState *ps = pm->ps;
    int wanted = pm->cmd.weapon;
    bool owned = wanted < WP_NUM_WEAPONS && (ps->stats[STAT_WEAPONS] & (1 << wanted));
    ps->weapon = owned ? wanted : WP_NONE;
    ps->weaponstate = WEAPON_RAISING;
    // Added, not assigned: a drop that overran by 5 ms left weaponTime at -5, so the raise lasts
    // 245 ms and the whole change keeps its length.
    ps->weaponTime += 250;
    SetAnim(SETANIM_TORSO, TORSO_RAISEWEAP1, 0);
}

// Adds no time. The weapon is idle from here on, and the next step can fire it. The range test on
// weapons below relies on the order of the weapon numbers.
void FinishRaise() {
    playerState *ps = pm->ps;
    ps->weaponstate = WEAPON_IDLE;
    int anim;
    if (pm->gent && pm->gent->state.number == 0)
        anim = BOTH_STAND1;
    else if (ps->weapon == WP_ZELTOR)
        anim = TORSO_WEAPONIDLE1;
    else if (ps->weapon == WP_COMPRESSION_RIFLE)
        anim = TORSO_WEAPONIDLE2;
    else if (ps->weapon >= WP_VIZULOR && ps->weapon <= WP_OMBRIX_TASER)
        anim = BOTH_STAND1;
    else
        anim = TORSO_WEAPONIDLE3;
    SetAnim(SETANIM_TORSO, anim, 0);
}

// Draws exactly one random number per call and uses its lowest bit.
int RandomOf(int odd, int even) { return (rand() & 1) ? odd : even; }

// The body's part of a shot. Only a body with an entity animates, so without one nothing here
// runs: the prediction must not draw random numbers the server game's sequence depends on.
void SetFireAnimation() {
    if (!pm->gent)
        return;
    // Both sets override and hold the current animation. The second also asks for a restart, for
    // weapons whose movement should begin again with each shot.
    const int hold = SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD;
    const int restart = hold | SETANIM_FLAG_RESTART;
    playerState *ps = pm->ps;
    switch (ps->weapon) {
    case WP_ZELTOR: case WP_BOT_WELDER:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK1, restart);
        break;
    case WP_COMPRESSION_RIFLE: case WP_DESPERADO:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK2, restart);
        break;
    case WP_KRALVAN_RIFLE: case WP_SKULVANE_GUARD_GUN:
        // The animation number carries a toggle bit, which has to be masked off before comparing.
        // A body in this stance keeps it while it fires.
        if ((ps->torsoAnim & ~ANIM_TOGGLEBIT) != BOTH_HEROSTANCE1)
            SetAnim(SETANIM_TORSO, BOTH_ATTACK2, hold);
        break;
    case WP_QUAXIL_DISRUPTOR: case WP_FORGE_PSYCH: case WP_PARASITE: case WP_VELQUOR_ATTACK:
        SetAnim(SETANIM_BOTH, BOTH_ATTACK1, hold);
        break;
    case WP_VIZULOR:
        SetAnim(SETANIM_TORSO, TORSO_SALVIZOR1, hold);
        break;
    case WP_HALVERN_HYPO: case WP_BLUE_HYPO: case WP_RED_HYPO:
        SetAnim(SETANIM_TORSO, TORSO_AERODOSE1, restart);
        break;
    case WP_OMBRIX_WEAPON:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK2, hold);
        break;
    case WP_OMBRIX_TASER:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK3, hold);
        break;
    case WP_OMBRIX_ASSIMILATOR: case WP_OMBRIX_DRILL:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK1, hold);
        break;
    case WP_FORGE_PROJ:
        SetAnim(SETANIM_BOTH, RandomOf(BOTH_ATTACK2, BOTH_ATTACK1), hold);
        break;
    case WP_MELEE: {
        pm->gent->locked = 0;   // the melee hit may land again
        int race = MoverClient() ? MoverClient()->race : 0;
        int anim = BOTH_ATTACK1;
        if (race == 6 || race == 8 || race == 9 || race == 10)
            anim = RandomOf(BOTH_MELEE1, BOTH_MELEE2);
        else if (race == RACE_AVATAR)
            anim = BOTH_ATTACK2;
        SetAnim(SETANIM_BOTH, anim, hold);
        break;
    }
    case WP_TARKESH_BLADE: case WP_IMPERIAL_BLADE: {
        // The pick can still name an animation this body lacks, so it is checked and replaced by
        // the plain attack.
        int anim = BG_PickExistingAnim(pm->gent, BOTH_MELEE1, BOTH_MELEE3);
        if (!BG_AnimExists(pm->gent, anim))
            anim = BOTH_ATTACK1;
        // A moving or crouching body swings with its torso alone, leaving the legs to the gait.
        // Upward movement does not count as moving here.
        bool moving = pm->cmd.forwardmove || pm->cmd.rightmove || pm->cmd.upmove < 0;
        SetAnim(moving ? SETANIM_TORSO : SETANIM_BOTH, anim, restart);
        break;
    }
    default:
        SetAnim(SETANIM_TORSO, BOTH_ATTACK3, restart);
        break;
    }
}

} // namespace

// Judges the magazine as it would be after one more shot, without spending anything. With a cost
// of 5, a magazine of 5 leaves 0 and sets the flag, while 4 leaves -1 and clears it.
void PM_UpdateFiringFlags() {
    playerState *ps = pm->ps;
    const weaponDef_t &row = WeaponRow(ps->weapon);
    const int *slot = AmmoSlot(ps, row.ammotype);
    int left = (slot ? *slot : 0) - ShotCost(row, pm->cmd.buttons);
    bool held = pm->cmd.buttons & (BUTTON_ATTACK | BUTTON_ALT_ATTACK);
    // The zeltor fires on an empty magazine, but only while a fire button is held.
    if (held && (left >= 0 || ps->weapon == WP_ZELTOR)) {
        ps->eFlags |= EF_FIRING;
        // The alternative flag is cleared explicitly for a plain attack, because the player may
        // switch buttons without a step in between where neither is held.
        if (pm->cmd.buttons & BUTTON_ALT_ATTACK)
            ps->eFlags |= EF_ALT_FIRING;
        else
            ps->eFlags &= ~EF_ALT_FIRING;
        return;
    }
    // Must be read before the flags are cleared. It limits the feedback call to the step on which
    // firing stops, except for the two weapons named below, which send it on every step without
    // firing.
    bool wasFiring = ps->eFlags & (EF_FIRING | EF_ALT_FIRING);
    ps->eFlags &= ~(EF_FIRING | EF_ALT_FIRING);
    if (ps->weapon == WP_QUAXIL_DISRUPTOR || ps->weapon == WP_DREADNOUGHT || wasFiring)
        cgi_MovementFeedback(ps->weapon);
}

namespace {

// An NPC's prepared shot counts down; true on the frame it comes due.
bool PreparedShotDue(gameClient_t *client) {
    // A delay of zero or less means no shot is prepared. With 50 ms steps a delay of 120 goes to
    // 70, 20 and -30; the third step sets it to zero and reports the shot as due.
    if (!client || client->fireDelay <= 0)
        return false;
    client->fireDelay -= pml.msec;
    if (client->fireDelay > 0)
        return false;
    client->fireDelay = 0;
    return true;
}

// The zeltor's magazine refills one unit per 100 ms, whatever weapon is held.
void RechargeZeltor(playerState *ps) {
    // Counting down and refilling are separate branches, so a unit arrives on the step after the
    // timer runs out. At a full magazine the timer rests, and the first step that finds room
    // refills at once.
    if (ps->rechargeTime > 0) {
        ps->rechargeTime -= pml.msec;
    } else if (int *slot = AmmoSlot(ps, weaponData[WP_ZELTOR].ammotype);
               slot && *slot < ammoData[AMMO_ZELTOR].ammomax) {
        ps->rechargeTime = 100;
        ++*slot;
    }
}

// The weapon's own time: a shot or a change still under way, a change asked for, a drop or a
// raise to finish. True when that is all the step does.
bool WeaponBusy(playerState *ps) {
    // The time may end below zero, and that overshoot is kept. A shot with a 400 ms fire time that
    // follows an overrun of 10 ms waits 390 ms, so the rate of fire does not depend on the step
    // length.
    if (ps->weaponTime > 0) {
        ps->weaponTime -= pml.msec;
        if (ps->weaponTime > 0) {
            // A shot or a drop has to run its course before a change can start, but a raise may be
            // interrupted.
            if (ps->weaponstate != WEAPON_FIRING && ps->weaponstate != WEAPON_DROPPING && WeaponChangeRequested())
                BeginWeaponChange();
            return true;
        }
    }
    if (ps->weaponstate != WEAPON_DROPPING && WeaponChangeRequested()) {
        BeginWeaponChange();
        // Normally the 200 ms of the drop end the step here. After an overshoot of 200 ms or more
        // no time is left, and the drop is finished in this same step.
        if (ps->weaponTime > 0)
            return true;
    }
    // Finishing a drop or a raise uses up the step, so a held fire button takes effect on a later
    // one.
    if (ps->weaponstate == WEAPON_DROPPING) {
        FinishWeaponChange();
        return true;
    }
    if (ps->weaponstate == WEAPON_RAISING) {
        FinishRaise();
        return true;
    }
    return false;
}

// A shot's ammunition; false when there is not enough, which costs half a second (the zeltor
// fires on an empty magazine and only empties it).
bool SpendAmmo(playerState *ps, const weaponDef_t &row) {
    const int cost = ShotCost(row, pm->cmd.buttons);
    int *slot = AmmoSlot(ps, row.ammotype);
    // No magazine, or a count of -1, stands for unlimited ammunition and is left untouched.
    if (!slot || *slot == -1)
        return true;
    if (*slot - cost >= 0) {
        *slot -= cost;
        return true;
    }
    // The half second keeps a held button from repeating the empty event on each step.
    if (ps->weapon != WP_ZELTOR) {
        PM_QueueEvent(EV_NOAMMO);
        ps->weaponTime += 500;
        return false;
    }
    *slot = 0;
    return true;
}

// A shot: its animation, its ammunition, its event and the time until the next one.
void FireShot(playerState *ps, gameClient_t *client) {
    // Comes before the ammunition check, so a weapon that turns out to be empty still plays its
    // firing animation.
    SetFireAnimation();
    ps->weaponstate = WEAPON_FIRING;
    const weaponDef_t &row = WeaponRow(ps->weapon);
    if (!SpendAmmo(ps, row))
        return;
    if (client && client->fireDelay > 0) {
        // The NPC's prepared shot is still waiting.
        ps->eFlags &= ~(EF_FIRING | EF_ALT_FIRING);
        return;
    }
    int add;
    if (pm->cmd.buttons & BUTTON_ALT_ATTACK) {
        PM_QueueEvent(EV_ALT_FIRE);
        add = row.altfireTime;
    } else {
        PM_QueueEvent(EV_FIRE_WEAPON);
        add = row.fireTime;
    }
    // Each zeltor shot restarts the recharge wait, so steady firing holds the refill back.
    if (ps->weapon == WP_ZELTOR)
        ps->rechargeTime = 100;
    // An NPC's shot adds no weaponTime, so the pause between its shots is not kept here.
    if (pm->gent && pm->gent->NPC)
        return;
    // Scales the wait with the game's speed: at a timescale of 0.5 a fire time of 400 becomes 200.
    // The fraction is cut off.
    if (pmTimeScaled && g_timescale)
        add = int(add * g_timescale->value);
    ps->weaponTime += add;
}

} // namespace

// The order matters. The NPC's delay and the zeltor's recharge run ahead of the checks that end
// the step, so the delay counts even for a body just placed, and the recharge goes on while the
// weapon is busy or the body is dead.
void PM_WeaponStep() {
    playerState *ps = pm->ps;
    gameClient_t *client = MoverClient();
    const bool forcedShot = PreparedShotDue(client);
    if (ps->pm_flags & PMF_JUST_PLACED)
        return;
    RechargeZeltor(ps);

    // A dead body with an entity loses its weapon unless its client is on TEAM_OMBRIX. Without an
    // entity the player state is left as it is.
    if (ps->stats[STAT_HEALTH] <= 0) {
        if (pm->gent) {
            if (!client || client->playerTeam != TEAM_OMBRIX)
                ps->weapon = WP_NONE;
            pm->gent->state.loopSound = 0;
        }
        return;
    }
    if (WeaponBusy(ps))
        return;
    if (!(pm->cmd.buttons & (BUTTON_ATTACK | BUTTON_ALT_ATTACK)) && !forcedShot) {
        // Drops any overshoot, so time spent idle is not credited to the next shot.
        ps->weaponTime = 0;
        // A prepared shot still counting down keeps the weapon in its firing state although no
        // button is held.
        if (client && client->fireDelay > 0)
            ps->weaponstate = WEAPON_FIRING;
        else if (ps->weaponstate != WEAPON_READY)
            ps->weaponstate = WEAPON_IDLE;
        return;
    }
    FireShot(ps, client);
}

// A press blocks the button for 2000 / 100 = 20 steps. During the first 19 useEvent is not written
// at all; on the twentieth the timer reaches zero and the button is read again in the same step.
void PM_UpdateUse() {
    playerState *ps = pm->ps;
    if (ps->useTime > 0) {
        ps->useTime -= 100;   // per step, not per millisecond
        if (ps->useTime > 0)
            return;
    }
    if (pm->cmd.buttons & BUTTON_USE) {
        pm->useEvent = PM_USE_EVENT;
        ps->useTime = 2000;
    } else {
        pm->useEvent = 0;
        ps->useTime = 0;
    }
}

// ---- legs animations and footsteps

namespace {

void SetLegs(int anim, int flags = 0) { PM_SetMoverAnim(pm, SETANIM_LEGS, anim, flags); }

int Unflagged(int anim) { return anim & ~ANIM_TOGGLEBIT; }

// Both ends are included, so this depends on the order of the weapon numbers.
bool ArmedNPCWeapon(int weapon) { return weapon >= 2 && weapon <= 10; }

// An NPC's alternative gait plays at the rate its own speed asks for.
void SetLegsAtRate(int anim, int npcSpeed) {
    playerState *ps = pm->ps;
    // Guards the division; at zero speed the rate stays at the 1 set by PM_FootstepStep. A run
    // speed of 300 against a current speed of 200 gives 1.5.
    if (ps->speed != 0)
        BG_ClientAnimFields(pm->gent->client).animSpeedScale = float(npcSpeed) / float(ps->speed);
    int before = Unflagged(ps->legsAnim);
    SetLegs(anim);
    // The 500 ms timer is set when this call really changed the legs. A gait already playing, or a
    // request that was not taken up, leaves the timer alone.
    if (before != anim && Unflagged(ps->legsAnim) == anim)
        ps->legsAnimTimer = 500;
}

void SetStandingLegs(bool npc, bool run2) {
    playerState *ps = pm->ps;
    gameClient_t *client = pm->gent->client;
    if (ps->pm_flags & PMF_DUCKED) {
        // A lying body can carry the ducked flag too, and must not be lifted into a crouch.
        if (!BG_InLyingAnim(pm->gent))
            SetLegs(BOTH_CROUCH1IDLE);
        return;
    }
    if (ps->weapon == WP_TARKESH_BLADE || ps->weapon == WP_IMPERIAL_BLADE) {
        SetLegs(BOTH_STAND3);
        return;
    }
    // The player, NPCs without an armed weapon and the Ombrix race stand relaxed, but BUTTON_6 on
    // an NPC (run2) overrides this and gives the guard stance.
    bool relaxed = !npc || !ArmedNPCWeapon(ps->weapon) || client->race == RACE_OMBRIX;
    if (relaxed && !run2) {
        SetLegs(BOTH_STAND1);
        return;
    }
    switch (Unflagged(ps->legsAnim)) {
    case BOTH_STAND2_RANDOM1: case BOTH_STAND2_RANDOM2: case BOTH_STAND2_RANDOM3: case BOTH_STAND2_RANDOM4:
    case BOTH_STAND4: case BOTH_STAND2TO4: case BOTH_STAND4TO2: case BOTH_GUARD_LOOKAROUND1: case BOTH_GUARD_IDLE1:
        break;   // the guard's idle variations keep playing
    default:
        SetLegs(BOTH_STAND2);
        break;
    }
}

// The gait of a moving body; the bob rate and whether its steps are heard.
void SetMovingLegs(bool npc, bool run2, float *bob, bool *sound) {
    playerState *ps = pm->ps;
    gameClient_t *client = pm->gent->client;
    bool walking = pm->cmd.buttons & BUTTON_WALKING;
    if (ps->pm_flags & PMF_DUCKED) {
        if (!BG_InLyingAnim(pm->gent))
            SetLegs(BOTH_CROUCH1WALK);
        *bob = 0.5f;
        *sound = false;
    } else if (ps->pm_flags & PMF_BACKWARDS_RUN) {
        if (walking) {
            SetLegs(run2 ? LEGS_WALKBACK2 : LEGS_WALKBACK1);
            *bob = 0.3f;
            *sound = false;
        } else {
            // run2 is true just for a body with NPC data, which is what makes reading its speeds
            // valid here and below.
            if (run2)
                SetLegsAtRate(LEGS_RUNBACK2, pm->gent->NPC->runSpeed);
            else
                SetLegs(LEGS_RUNBACK1);
            *bob = 0.4f;
            *sound = true;
        }
    } else if (walking) {
        if (run2 || (npc && ArmedNPCWeapon(ps->weapon) && client->race != RACE_OMBRIX))
            SetLegsAtRate(BOTH_WALK2, pm->gent->NPC->walkSpeed);
        else
            SetLegs(BOTH_WALK1);
        *bob = 0.3f;
        *sound = npc && client->playerTeam != TEAM_HELMORAN;
    } else {
        if (run2)
            SetLegsAtRate(BOTH_RUN2, pm->gent->NPC->runSpeed);
        else
            SetLegs(BOTH_RUN1);
        *bob = 0.4f;
        *sound = true;
    }
}

void PostPlayerStepAlert(const vec3_t point, float radius) {
    gameClient_t *client = pm->gent->client;
    // Steps of other entities raise no alert, and neither do those of a disguised player.
    if (pm->gent->state.number != 0 || client->playerTeam == TEAM_DISGUISE)
        return;
    vec3_t at;
    VectorCopy(point, at);
    NPC_PostSoundAlert(pm->gent, at, radius, 0);
}

void MakeFootstep(bool sound) {
    playerState *ps = pm->ps;
    vec3_t feet;
    VectorCopy(ps->origin, feet);
    // mins[2] is the offset from the origin to the bottom of the box, so the sum is the height of
    // the soles.
    feet[2] += pm->mins[2];
    auto surfaceStep = [] {
        int flags = pml.groundTrace.surfaceFlags;
        // This leaves the lambda alone: a surface without step sounds stays silent, yet the caller
        // still posts the alert to the NPCs.
        if (flags & SURF_NOSTEPS)
            return;
        PM_QueueEvent((flags & SURF_METALSTEPS) ? EV_FOOTSTEP_METAL : EV_FOOTSTEP);
    };
    // The ladder is tested before the water, so a ladder standing in water sounds like a ladder.
    // Here and in water the gait's sound flag is ignored; it counts on dry ground alone.
    if (pm->watertype & CONTENTS_LADDER) {
        if (!pm->noFootsteps) {
            if (ps->groundEntityNum == ENTITYNUM_NONE)
                PM_QueueEvent(EV_FOOTSTEP_METAL);
            else
                surfaceStep();
        }
        PostPlayerStepAlert(ps->origin, 128);
    } else if (pm->waterlevel == 0) {
        if (sound && !pm->noFootsteps) {
            surfaceStep();
            PostPlayerStepAlert(feet, 256);
        }
    } else if (pm->waterlevel == 1) {
        PM_QueueEvent(EV_FOOTSPLASH);
        PostPlayerStepAlert(feet, 256);
    } else if (pm->waterlevel == 2) {
        PM_QueueEvent(EV_SWIM);
        PostPlayerStepAlert(ps->origin, 128);
    }
}

// Legs on a ladder volume; false when the body is not moving along it.
bool SetLadderLegs(float *bob) {
    playerState *ps = pm->ps;
    // In water deeper than level 1 the arms climb too; otherwise the torso is left free for the
    // weapon.
    int parts = pm->waterlevel > 1 ? SETANIM_BOTH : SETANIM_LEGS;
    if (ps->velocity[2] == 0) {
        PM_SetMoverAnim(pm, parts, BOTH_LADDER_IDLE, 7);
        ps->legsAnimTimer += 300;
        if (parts == SETANIM_BOTH)
            ps->torsoAnimTimer += 300;
        return false;
    }
    PM_SetMoverAnim(pm, parts, ps->velocity[2] > 0 ? BOTH_LADDER_UP1 : BOTH_LADDER_DWN1, 3);
    // Up to a speed of 5 the climbing animation plays without any bob. Above it the rate grows
    // with speed, 40 giving 0.2, and is capped at 0.3 from 60 on.
    float climb = std::fabs(ps->velocity[2]);
    if (climb <= 5)
        return false;
    *bob = std::min(climb * 0.005f, 0.3f);
    return true;
}

} // namespace

void PM_FootstepStep() {
    if (!pm->gent || !pm->gent->client)
        return;
    playerState *ps = pm->ps;
    gameClient_t *client = pm->gent->client;
    bool npc = pm->gent->NPC != nullptr;
    bool run2 = npc && (pm->cmd.buttons & BUTTON_6);
    clientAnimFields_t &fields = BG_ClientAnimFields(client);
    // Reset on each step, so that a rate set for an NPC's gait does not linger when another
    // animation follows.
    fields.animSpeedScale = 1;
    pm->xyspeed = std::sqrt(ps->velocity[0] * ps->velocity[0] + ps->velocity[1] * ps->velocity[1]);

    float bob = 0;
    bool sound = false;
    bool onLadder = false;
    if (ps->groundEntityNum == ENTITYNUM_NONE) {
        // In plain air the legs keep what they were doing unless ducked, and the bob cycle stands
        // still. A body off the ground at water level 1 and off a ladder falls through to the
        // ground gaits.
        if (pm->waterlevel == 0) {
            if (ps->pm_flags & PMF_DUCKED)
                SetLegs(BOTH_CROUCH1IDLE);
            return;
        }
        if (pm->watertype & CONTENTS_LADDER) {
            if (!SetLadderLegs(&bob))
                return;
            onLadder = true;
        } else if (pm->waterlevel > 1) {
            SetLegs(BOTH_FLOAT2);
            return;
        }
    }
    if (!onLadder) {
        if (!pm->cmd.forwardmove && !pm->cmd.rightmove) {
            // Standing still resets the cycle, so the first step after setting off comes a quarter
            // cycle later, at 64.
            if (pm->xyspeed < 5) {
                ps->bobCycle = 0;
                SetStandingLegs(npc, run2);
            } else {
                SetLegs(BOTH_STAND1);   // sliding without input
            }
            return;
        }
        SetMovingLegs(npc, run2, &bob, &sound);
        // Keeps an NPC whose own speed is far from its current one from moving its legs absurdly
        // slowly or fast.
        fields.animSpeedScale = std::clamp(fields.animSpeedScale, 0.5f, 2.0f);
    }

    // This team animates but neither bobs nor makes footsteps.
    if (client->playerTeam == TEAM_VELQUOR)
        return;
    int old = ps->bobCycle;
    ps->bobCycle = int(old + bob * pml.msec) & 255;
    // Adding 64 moves the change of bit 7 to the cycle values 64 and 192, giving two steps per
    // cycle. From 60 to 66 the sums are 124 and 130, the bit flips and a step falls. At the
    // running rate of 0.4 the steps are about 128 / 0.4 = 320 ms apart.
    if (((old + 64) ^ (ps->bobCycle + 64)) & 128)
        MakeFootstep(sound);
}

// Reads the entity state's copy of the legs animation, not the player state's. The crouch code
// asks this before it replaces the legs.
bool BG_InLyingAnim(gentity *ent) {
    switch (ent->state.legsAnim & ~ANIM_TOGGLEBIT) {
    case BOTH_LYINGDEATH1: case BOTH_DEAD1: case BOTH_DEAD2: case BOTH_DEAD3: case BOTH_DEAD4: case BOTH_DEAD5:
    case BOTH_DEADFORWARD1: case BOTH_DEADFORWARD2: case BOTH_DEADBACKWARD1: case BOTH_DEADBACKWARD2:
    case BOTH_LYINGDEAD1: case BOTH_PAIN2WRITHE1: case BOTH_WRITHING1: case BOTH_WRITHING1RLEG:
    case BOTH_WRITHING1LLEG: case BOTH_WRITHING2: case BOTH_INJURED1: case BOTH_INJURED2: case BOTH_INJURED3:
    case BOTH_INJURED6: case BOTH_INJURED6ATTACKSTART: case BOTH_INJURED6ATTACKSTOP: case BOTH_INJURED6VOXPIN:
    case BOTH_INJURED6POINT: case BOTH_CRAWLBACK1: case BOTH_SLEEP1: case BOTH_SLEEP2: case BOTH_SLEEP5:
    case BOTH_SLEEP_IDLE1: case BOTH_SLEEP_IDLE2: case BOTH_SLEEP1_NOSE: case BOTH_SLEEP2_SHIFT:
        return true;
    default:
        return false;
    }
}

bool G_MarkWeaponSwap(gentity *ent) {
    if (!ent || !ent->client)
        return false;
    clientAnimFields_t &fields = BG_ClientAnimFields(ent->client);
    // Works from the torso frame being shown, not from the weapon state. The range test relies on
    // the drop and raise animations being numbered in one run.
    int anim = BG_AnimForFrame(ent, fields.torsoFrame);
    if (anim < TORSO_DROPWEAP1 || anim > TORSO_RAISEWEAP3)
        return false;
    // Ends the name within its buffer, so the search below cannot run past it.
    fields.torsoModel[sizeof(fields.torsoModel) - 1] = '\0';
    bool swaps = ent->state.number == 0 || strstr(fields.torsoModel, "dravex") ||
                 (ent->NPC_type && (!Q_stricmp(ent->NPC_type, "teovakral") || !Q_stricmp(ent->NPC_type, "vessikkral")));
    if (!swaps)
        return false;
    ent->state.powerups |= 0x8000;
    ent->stateTime = level.time;
    // A fixed 600 ms from now, where BeginWeaponChange measures the two animations. Each call
    // during the swap moves the end further on.
    ent->client->ps.powerups[15] = level.time + 600;
    return true;
}
