// Whether the current NPC shoots: it aims at its enemy's head with its own error, checks range,
// sight and the line of fire (never through an ally, but through a weak breakable), rolls the
// decision against its aggression and presses attack with the burst and spacing of its weapon.
// Also the weapon's rhythm when it is chosen and the range answers the other parts ask for.
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <cmath>

namespace {

// Turns an enemy into button presses on g_npcCmd. NPC_SelectWeapon writes a weapon's burst limits,
// spacing and hold time into the NPC's record. NPC_AimAndFire then passes a chain of gates (range,
// running swing, sight, evasion, line of fire, roll), and only past them does NPC_FireWeapon reach
// PressAttack, which sets the next fire time that NPC_RollFire tests on later calls. The firing
// functions take no NPC argument: g_npc, g_npcClient, g_npcInfo and g_npcCmd must belong to the
// same NPC before they run.
int Random15() { return rand() & 0x7fff; }
float RandomFraction() { return float(Random15()) / 32767.0f; }
int Skill() { return g_spskill ? g_spskill->integer : 0; }

// The entity a trace stopped at; the world, nothing and anything past the entity slots are none.
gentity *HitEntity(const traceResult_t &tr) {
    if (tr.entityNum < 0 || tr.entityNum >= ENTITYNUM_MAX_NORMAL || !gameEntities)
        return nullptr;
    return &gameEntities[tr.entityNum];
}

// A shot's trace; a weak breakable on the way that is not the target is shot through.
gentity *ShotTrace(traceResult_t *tr, const vec3_t start, const vec3_t end, int ignore, const gentity *target) {
    gameImports.TraceMove(tr, start, nullptr, nullptr, end, ignore, MASK_NPC_SHOT);
    gentity *hit = HitEntity(*tr);
    if (hit && hit != target && G_IsWeakBreakable(hit)) {
        vec3_t from;
        VectorCopy(tr->endpos, from);
        // The second trace starts where the first stopped and ignores the breakable instead of the
        // shooter. It overwrites tr, and only one breakable is passed: a second one behind it is
        // returned as the hit.
        gameImports.TraceMove(tr, from, nullptr, nullptr, end, hit->state.number, MASK_NPC_SHOT);
        hit = HitEntity(*tr);
    }
    return hit;
}

// Team 0 matches nobody, so entities without a side are neither ally nor enemy here.
bool SameTeam(const gentity *a, int team) { return a && a->client && team != 0 && a->client->playerTeam == team; }

// An enemy that aims at this NPC and has its finger on the trigger.
bool EnemyShootingAtUs(const gentity *enemy) {
    return enemy->client && enemy->enemy == g_npc && (enemy->client->buttons & BUTTON_ATTACK);
}

void SetDesiredPitch(float pitch) { NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, pitch); }

float Aggression() { return float(NPC_GetScriptField(g_npc, NPCF_AGGRESSION)); }


int AmmoOf(const gameClient_t *client, int weapon) {
    if (weapon <= WP_NONE || weapon >= WP_NUM_WEAPONS)
        return 0;
    const int type = weaponData[weapon].ammotype;
    return type >= 0 && type < AMMO_MAX ? client->ps.ammo[type] : 0;
}

void PressAttack() {
    playerState &ps = g_npcClient->ps;
    npcFireFields_t &fire = NPC_FireFields(g_npcInfo);
    // The button is cleared first, so a weapon that is not ready or still waiting leaves no attack
    // pressed from before.
    g_npcCmd.buttons &= ~BUTTON_ATTACK;
    if (ps.weapon == WP_NONE || (ps.weaponstate != WEAPON_READY && ps.weaponstate != WEAPON_FIRING &&
                                 ps.weaponstate != WEAPON_IDLE) ||
        level.time < fire.nextFireTime)
        return;
    g_npcCmd.buttons |= BUTTON_ATTACK;
    fire.ammoSnapshot = AmmoOf(g_npcClient, ps.weapon);
    // Must run before nextAttackTime is moved below, because it tests the delay of the previous
    // shot; it may also zero burstLeft, which the burst branch then reads.
    NPC_SetAttackMotion();
    const int spacing = int(NPC_GetScriptField(g_npc, NPCF_SHOT_SPACING));
    int wait;
    if (g_npcInfo->aiFlags & AI_BURST_FIRE) {
        if (fire.burstLeft > 0) {
            wait = fire.burstLeft == 1 ? spacing : 0;   // the last shot of a burst waits the spacing
            fire.burstLeft--;
        } else {
            // Draws a length from burstMin to burstMax, both included: for 5 to 20 the random part
            // is 0 to 15. The press that draws is not counted itself, so a length of 3 gives four
            // presses, the first three with no wait and the fourth followed by the spacing.
            fire.burstLeft = fire.burstMin + (((fire.burstMax - fire.burstMin + 1) * Random15()) >> 15);
            wait = 0;
        }
    } else {
        wait = spacing;
    }
    fire.nextFireTime = level.time + wait;
    // Separate from nextFireTime: this one only decides when NPC_SetAttackMotion may start another
    // swing, while nextFireTime holds back the button.
    g_npc->nextAttackTime = level.time + NPC_FireDelay();
    NPC_ReportShot(ps.weapon);
}

} // namespace

const char *NPC_LogName(const gentity *ent) {
    return ent->targetname ? ent->targetname : ent->NPC_type ? ent->NPC_type : ent->classname ? ent->classname : "?";
}

void NPC_ReportShot(int weapon) {
    if (g_developer && g_developer->integer)
        G_PrintToConsole("NPC %s fires weapon %d at %s\n", NPC_LogName(g_npc), weapon,
                         g_npc->enemy && g_npc->enemy->classname ? g_npc->enemy->classname : "nothing");
}

// The swing of a slow or melee weapon, set before a shot once the last one's delay is over.
void NPC_SetAttackMotion() {
    if (level.time < g_npc->nextAttackTime)
        return;
    int motion;
    switch (g_npcClient->ps.weapon) {
    case WP_OMBRIX_WEAPON:
    case WP_FORGE_PROJ: motion = 500; break;
    case WP_OMBRIX_TASER:
        // For this type the running motion and the burst count are both left as they were.
        if (g_npc->NPC_type && !Q_stricmp(g_npc->NPC_type, "vorblax"))
            return;
        motion = 900;
        break;
    case WP_OMBRIX_ASSIMILATOR:
    case WP_OMBRIX_DRILL:
    case WP_PARASITE: motion = 400; break;
    case WP_FORGE_PSYCH: motion = 700; break;
    case WP_VELQUOR_ATTACK: motion = 1000; break;
    case WP_TARKESH_BLADE:
    case WP_IMPERIAL_BLADE: motion = 600; break;
    // Other weapons have no swing, so a time left over from an earlier weapon is cleared and the
    // burst goes on.
    default: NPC_AttackMotionTime(g_npcClient) = 0; return;
    }
    NPC_AttackMotionTime(g_npcClient) = motion;
    // With the count at zero, the PressAttack that called this draws a new burst if the weapon
    // fires in bursts.
    NPC_FireFields(g_npcInfo).burstLeft = 0;
}

// ---- record words

npcFireFields_t &NPC_FireFields(npcInfo_t *info) { return *reinterpret_cast<npcFireFields_t *>(info->senses); }

// The swing's remaining time lives in the first clientState word. It is returned by reference, so
// callers read and write the same word.
int &NPC_AttackMotionTime(gameClient_t *client) { return client->clientState[0]; }

void NPC_CountDownAttackMotion(gameClient_t *client, int msec) {
    int &left = NPC_AttackMotionTime(client);
    // Stops at zero instead of going negative: 30 left and 50 elapsed gives 0. A zero or negative
    // msec changes nothing.
    if (left > 0 && msec > 0)
        left = left > msec ? left - msec : 0;
}

// ---- the weapon's rhythm

void NPC_SelectWeapon(gentity *npc, int weapon) {
    if (!npc || !npc->client)
        return;
    gameClient_t *client = npc->client;
    client->ps.weapon = weapon;
    npc->state.weapon = weapon;   // the range tables read the entity's weapon before its first think
    npcInfo_t *info = npc->NPC;
    // A client without an NPC record gets the weapon but no rhythm, since the fire fields live in
    // that record.
    if (!info)
        return;
    npcFireFields_t &fire = NPC_FireFields(info);
    // Zero lets the new weapon fire without waiting out the old one's spacing.
    fire.nextFireTime = 0;
    fire.burstLeft = 0;
    info->attackHoldTime = 0;
    fire.ammoSnapshot = AmmoOf(client, weapon);

    struct rhythm_t {
        int burst;                 // 1 on, 0 off
        int burstMin, burstMid, burstMax;   // -1: unchanged
        int spacing;               // -1: unchanged
        int hold;
    } r = { 0, -1, -1, -1, -1, 0 };
    const int skill = Skill();
    switch (weapon) {
    case WP_ZELTOR: r = { 1, 5, 10, 20, 2000, 1000 }; break;
    case WP_COMPRESSION_RIFLE:
    case WP_TARKESH_BLADE:
    case WP_IMPERIAL_BLADE: r = { 0, -1, -1, -1, 1000, 0 }; break;
    case WP_ZELK: r = { 0, -1, -1, -1, 3000, 0 }; break;
    case WP_KRALVAN_RIFLE:
    case WP_SKULVANE_GUARD_GUN:
        // On this team, spawn flag 0x2 means single shots 1500 apart. All others fire bursts of 3,
        // with spacing of 1500, 1000 or 500 for skill 0, 1 and 2 or more.
        if (client->playerTeam == TEAM_KRALVANS && (npc->spawnflags & 0x2))
            r = { 0, 1, 1, 1, 1500, 0 };
        else
            r = { 1, 3, 3, 3, skill <= 0 ? 1500 : skill == 1 ? 1000 : 500, 0 };
        break;
    case WP_VELQUOR:
    case WP_OMBRIX_WEAPON:
    case WP_DESPERADO:
    case WP_PALADIN: r = { 0, -1, -1, -1, 2000, 0 }; break;
    case WP_VIZULOR: r = { 1, 5, 10, 30, 1000, 0 }; break;
    case WP_OMBRIX_TASER: r = { 1, 1, 4, 7, 2000, 0 }; break;
    case WP_OMBRIX_ASSIMILATOR:
    case WP_OMBRIX_DRILL: r = { 0, -1, -1, -1, 5000, 5000 }; break;
    default: break;
    }
    // The flag is cleared as well as set, or a single-shot weapon would inherit bursts from the
    // one before it.
    if (r.burst)
        info->aiFlags |= AI_BURST_FIRE;
    else
        info->aiFlags &= ~AI_BURST_FIRE;
    if (r.burstMin >= 0) {
        fire.burstMin = r.burstMin;
        fire.burstMid = r.burstMid;
        fire.burstMax = r.burstMax;
    }
    // Weapons without a spacing of their own keep the value already in the script field.
    if (r.spacing >= 0)
        NPC_SetScriptField(npc, NPCF_SHOT_SPACING, r.spacing);
    info->attackHoldTime = r.hold;
}

void NPC_SelectWeaponCurrent(int weapon) { NPC_SelectWeapon(g_npc, weapon); }

// ---- tables

int NPC_FireDelay() {
    switch (g_npcClient ? g_npcClient->ps.weapon : WP_NONE) {
    case WP_COMPRESSION_RIFLE:
    case WP_ZELK: return 3000;
    case WP_KRALVAN_RIFLE:
    case WP_SKULVANE_GUARD_GUN: return 500;
    case WP_VIZULOR: return 0;
    case WP_OMBRIX_WEAPON:
    case WP_OMBRIX_TASER: return 1200;
    case WP_OMBRIX_ASSIMILATOR: return 200;
    case WP_BOT_WELDER: {
        const int skill = Skill();
        return skill <= 0 ? 2000 : skill == 1 ? 1500 : 1000;
    }
    case WP_TARKESH_BLADE:
    case WP_IMPERIAL_BLADE: return 48;
    default: return 100;
    }
}

float NPC_ShootRangeSquared(gentity *ent) {
    if (!ent)
        return 0;
    if (ent->NPC) {
        // A positive scripted distance overrides the weapon table.
        const float shootDistance = float(NPC_GetScriptField(ent, NPCF_SHOOT_DIST));
        if (shootDistance > 0)
            return shootDistance * shootDistance;
    }
    // The table holds squared distances, to compare without a square root: 262144 is 512 squared,
    // 5184 is 72 squared and the default is 1024 squared.
    switch (ent->state.weapon) {
    case WP_ZELK:
    case WP_OMBRIX_WEAPON: return 262144;
    case WP_VIZULOR: return 0;
    case WP_OMBRIX_TASER: return 65536;
    case WP_OMBRIX_ASSIMILATOR:
    case WP_OMBRIX_DRILL: return 5184;
    case WP_TARKESH_BLADE:
    case WP_IMPERIAL_BLADE: return 4096;
    default: return 1048576;
    }
}

float NPC_CombatDistance() {
    // More aggression brings the NPC closer: at 3 the base is 165, and the grenade launcher's
    // distance 215. The weapons with fixed distances ignore it.
    const float base = 225 - 20 * Aggression();
    switch (g_npc->state.weapon) {
    case WP_VELQUOR:
    case WP_OMBRIX_TASER: return 128;
    case WP_GRENADE_LAUNCHER: return base + 50;
    case WP_QUANTUM_BURST: return base + 200;
    case WP_VIZULOR: return 0;
    case WP_OMBRIX_WEAPON: return 256;
    case WP_OMBRIX_ASSIMILATOR:
    case WP_OMBRIX_DRILL: return 36;
    default: return base;
    }
}

bool NPC_EnemyTooFar(gentity *enemy, bool check, float distSquared) {
    if (!g_npc || !enemy)
        return false;
    const int weapon = g_npcClient ? g_npcClient->ps.weapon : g_npc->state.weapon;
    // Without check, these two weapons are never too far, whatever the distance.
    if (!check && (weapon == WP_OMBRIX_ASSIMILATOR || weapon == WP_OMBRIX_DRILL))
        return false;
    // Zero asks for the distance to be measured here between the two origins.
    if (distSquared == 0)
        distSquared = NPC_DistanceSquared(g_npc->currentOrigin, enemy->currentOrigin);
    return distSquared > NPC_ShootRangeSquared(g_npc);
}

// ---- rolls

bool NPC_RollFire(float scale) {
    if (scale == 0)
        scale = 1;
    // The roll lies from 0 to just under 4, so aggression 3 passes about three times in four at
    // scale 1 and three in eight at scale 0.5; a product of 4 or more passes every roll. The shot
    // must also be due by nextFireTime.
    const float r = float(Random15()) * 4.0f / 32768.0f;
    return r <= Aggression() * scale && level.time >= NPC_FireFields(g_npcInfo).nextFireTime;
}

bool NPC_RollEvasion(float scale) {
    if (scale == 0)
        scale = 1;
    // Here a larger scale lowers the chance, the reverse of NPC_RollFire: evasion 2 succeeds about
    // half the time at scale 1 and a quarter at scale 2.
    return float(g_npcInfo->stats.evasion) > RandomFraction() * 4.0f * scale;
}

// ---- firing

void NPC_FireWeapon() {
    playerState &ps = g_npcClient->ps;
    if (ps.weaponstate == WEAPON_RAISING || ps.weaponstate == WEAPON_DROPPING) {
        g_npcCmd.buttons &= ~BUTTON_ATTACK;
        g_npcCmd.weapon = byte(ps.weapon);
        return;
    }
    // NPCs never run dry
    if (ps.weapon > WP_NONE && ps.weapon < WP_NUM_WEAPONS) {
        const int type = weaponData[ps.weapon].ammotype;
        if (type >= 0 && type < AMMO_MAX && ps.ammo[type] < 10)
            G_AddAmmoForWeapon(g_npc, ps.weapon, 100);
    }
    // Set before PressAttack, so the command names the weapon even when the button stays up.
    g_npcCmd.weapon = byte(ps.weapon);
    PressAttack();
}

namespace {

// The enemy's head, jittered by the NPC's aim, from the NPC's muzzle: the body turns its yaw to
// it. The distance.
float TurnToEnemy(gentity *enemy, vec3_t aim, vec3_t muzzle, vec3_t angles) {
    vec3_t dir;
    G_GetEntitySpot(enemy, SPOT_HEAD, aim);
    // The jitter comes before the subtraction, so the angles, the distance and the later shot
    // trace share the same error.
    NPC_AimJitter(aim);
    G_GetEntitySpot(g_npc, SPOT_WEAPON, muzzle);
    VectorSubtract(aim, muzzle, dir);
    const float dist = VectorLength(dir);
    VectorToAngles(dir, angles);
    g_npcInfo->desiredYaw = angles[YAW];
    // Only the yaw is applied here; NPC_AimAndFire sets the pitch afterwards, at the gate where it
    // stops or once the shot is traced.
    NPC_UpdateAimAngles(false, true);
    return dist;
}

// The chance of a shot at what stands in the way: something solid takes the view's closeness to
// the enemy, and a volatile thing doubles it unless it would blow up in the NPC's face. False for a
// miss.
bool ChanceThroughCover(gentity *hit, const vec3_t muzzle, const vec3_t aim, float dist, float &f) {
    const bool weak = hit && G_IsWeakBreakable(hit);
    if (hit && hit->health > 30 && !weak) {
        // Fire only when the view itself points close enough to the enemy, the closer the
        // likelier. An aim of 8 or more would leave no spread at all.
        float spread = 128.0f - 16.0f * float(g_npcInfo->aim);
        if (spread < 1)
            spread = 1;
        vec3_t forward, p, off;
        AngleVectors(g_npcClient->ps.viewangles, forward, nullptr, nullptr);
        // p is the point the view reaches at the enemy's distance, so e below is how far the view
        // passes from the aimed spot.
        VectorMA(muzzle, dist, forward, p);
        VectorSubtract(p, aim, off);
        const float e = VectorLength(off);
        if (e > RandomFraction() * spread) {
            // A failed draw gets a second one, at three quarters of the chance. An e above spread
            // fails both, so the factor below stays positive. With aim 3, spread is 80, and e of
            // 20 gives 61/80 of f on the first draw, or about 0.57 of f on the second.
            if (e > RandomFraction() * spread)
                return false;
            f = (spread - e + 1) / spread * (f * 0.75f);
        } else {
            f = f * (spread - e + 1) / spread;
        }
    } else if (hit && hit->dieFunc == 4 && hit->splashDamage) {
        vec3_t at;
        G_GetEntitySpot(hit, SPOT_ORIGIN, at);
        // Both sides are squared; an NPC inside the splash radius holds its fire.
        if (NPC_DistanceSquared(g_npc->currentOrigin, at) < hit->splashRadius * float(hit->splashRadius))
            return false;
        // Doubling cancels the half that NPC_AimAndFire gave a blocked line, restoring the full
        // chance.
        f *= 2;
    }
    return true;
}

} // namespace

bool NPC_AimAndFire(bool countMiss, float chanceScale) {
    // The result is true only when NPC_FireWeapon was called, which may still leave the button up
    // if the weapon is not ready.
    gentity *enemy = g_npc ? g_npc->enemy : nullptr;
    if (!enemy)
        return false;
    if (chanceScale == 0)
        chanceScale = 1;
    auto miss = [&]() {
        // Only failures that return through miss() are counted. An untargetable enemy, a running
        // swing, AI_DONT_FIRE and a lost fire roll leave lostSightCount alone.
        if (countMiss)
            g_npcInfo->lostSightCount++;
        return false;
    };
    if (enemy->flags & FL_NOTARGET)
        return false;

    vec3_t aim, muzzle, angles;
    // Turning comes before the gates, so the NPC keeps facing an enemy it cannot shoot yet.
    const float dist = TurnToEnemy(enemy, aim, muzzle, angles);
    auto aimPitch = [&]() {
        SetDesiredPitch(angles[PITCH]);
        NPC_UpdateAimAngles(true, false);
    };

    if (NPC_EnemyTooFar(enemy, true, dist * dist))
        return miss();
    if (NPC_AttackMotionTime(g_npcClient) > 0) {
        aimPitch();
        return false;
    }
    if (g_npcInfo->aiFlags & AI_DONT_FIRE)
        return false;
    // The old visibility must be saved before the next line replaces it.
    NPC_FireFields(g_npcInfo).lastVisibility = g_enemyVisibility;
    g_enemyVisibility = NPC_SenseEntity(enemy, SENSE_LOS | SENSE_FOV);
    if (g_enemyVisibility < SEEN_IN_VIEW) {
        aimPitch();
        return miss();
    }
    // Ducking takes the place of the shot for this call and counts as a miss.
    if (EnemyShootingAtUs(enemy) && NPC_RollEvasion(1)) {
        NPC_Crouch();
        return miss();
    }

    traceResult_t tr;
    gentity *hit = ShotTrace(&tr, muzzle, aim, g_npc->state.number, enemy);
    bool clean = false;
    float f;
    // Striking anyone on the enemy team is as good as striking the target and keeps the full
    // chance; a wall, an object or nothing at all starts at half.
    if (hit == enemy || SameTeam(hit, g_npcClient->enemyTeam)) {
        clean = true;
        f = chanceScale;
    } else if (SameTeam(hit, g_npcClient->playerTeam)) {
        return miss();   // never fire through an ally
    } else {
        f = chanceScale * 0.5f;
    }

    vec3_t toEnd, endAngles;
    VectorSubtract(tr.endpos, muzzle, toEnd);
    VectorToAngles(toEnd, endAngles);
    SetDesiredPitch(endAngles[PITCH]);
    NPC_UpdateAimAngles(true, false);

    if (!clean && !ChanceThroughCover(hit, muzzle, aim, dist, f))
        return miss();
    // A lost roll includes the wait between shots, so it is not a miss.
    if (!NPC_RollFire(f))
        return false;
    g_enemyVisibility = SEEN_IN_SIGHTS;
    NPC_FireWeapon();
    return true;
}

bool NPC_ShootOrDuck(bool evaluate) {
    if (!evaluate) {
        NPC_AimAndFire(true, 1);
        return true;
    }
    auto duck = [&]() {
        // An NPC already crouching keeps its earlier crouchUntil; the answer is false either way.
        if (g_npcCmd.upmove == -127)
            return false;
        g_npcCmd.upmove = -127;
        NPC_FireFields(g_npcInfo).crouchUntil = level.time + 1000;
        return false;
    };
    const bool tended = (g_npc->svFlags & SVF_HEALING) != 0;
    // An NPC being healed ducks below 40 health, any other below 20.
    if (tended && g_npc->health < 40)
        return duck();
    if (!tended && g_npc->health < 20 && Random15() != 0)
        return duck();
    if (NPC_AimAndFire(true, 1))
        return true;
    // NPC_AimAndFire may have crouched already. Leaving here spares the NPC a second evasion roll,
    // as does a swing still running.
    if (NPC_AttackMotionTime(g_npcClient) != 0 || g_npcCmd.upmove == -127)
        return true;
    gentity *enemy = g_npc->enemy;
    if (enemy && EnemyShootingAtUs(enemy) && NPC_RollEvasion(1))
        return duck();
    return true;
}

void NPC_Crouch() { g_npcCmd.upmove = -127; }

// ---- the clear shot the senses ask about

bool NPC_ClearShotTo(gentity *target, gentity *viewer) {
    if (!target || !viewer)
        return false;
    vec3_t muzzle, at, head;
    G_GetEntitySpot(viewer, SPOT_WEAPON, muzzle);
    G_GetEntitySpot(target, SPOT_ORIGIN, at);
    auto trace = [&](traceResult_t *tr, const vec3_t end) {
        gentity *hit = ShotTrace(tr, muzzle, end, viewer->state.number, target);
        // When the muzzle starts inside something solid, touchedByPlayer stands in for whatever
        // the trace found.
        if (tr->startsolid && viewer->NPC && viewer->NPC->touchedByPlayer)
            hit = viewer->NPC->touchedByPlayer;
        return hit;
    };
    traceResult_t tr;
    // The origin is tried first and the head only if that fails, so one open line is enough.
    if (trace(&tr, at) == target)
        return true;
    G_GetEntitySpot(target, SPOT_HEAD, head);
    gentity *hit = trace(&tr, head);
    if (hit == target)
        return true;
    const int team = viewer->client ? viewer->client->playerTeam : 0;
    if (hit && hit->health > 0 && SameTeam(hit, team))
        return false;   // an ally in the way is never shot through, however close to the target
    // A trace that ends near the head may still count: 8 units short passes about three times in
    // four, 32 or more never.
    if (32.0f * RandomFraction() > std::sqrt(NPC_DistanceSquared(tr.endpos, head)))
        return true;
    // What remains is clear only if a client blocks the line and is dead or on another team; a
    // wall or an object is not.
    return hit && hit->client && (hit->health <= 0 || hit->client->playerTeam != team);
}
