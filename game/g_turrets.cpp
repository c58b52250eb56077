// Automatic turrets: a base, an arm that turns in yaw and a head that turns in pitch. The base
// looks for the nearest hostile in sight, turns the parts toward it a few degrees every 100 ms
// and the head fires ordinary missiles by its kind's rhythm; destroying the head breaks it for
// good. The laser arm reuses the part placement.
#include "game/g_turrets.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

enum { THINK_TURRET = 81, THINK_TURRET_HEAD = 82, THINK_RELEASE = 20, USE_TURRET_TOGGLE = 58, DIE_TURRET_HEAD = 8 };
enum { TURRET_OFF = 0x1, TURRET_FORGE = 0x2 };
enum { SVF_MISSILE_DRAWN = 0x80, SVF_TURRET_HEAD = SVF_NO_TELEPORT_SWEEP | SVF_NONCLIENT_ENEMY | SVF_NO_FRAME_UPKEEP };
enum { MASK_TURRET = 0x6040001 };
enum { PITCH = 0, YAW = 1 };
enum { MOD_GUN_TURRET = 6, MOD_FORGE_PROJ = 19, MOD_FORGE_SPLASH = 20 };
constexpr int TURRET_STEP_MS = 100;
constexpr int AWAKE_MS = 5000;
constexpr float MAX_ARM_TURN = 60, MAX_HEAD_PITCH = 90;

const char *const pingSound = "sound/enemies/turret/ping.wav";
const char *const startupSound = "sound/enemies/turret/startup.wav";
const char *const shutdownSound = "sound/enemies/turret/shutdown.wav";
const char *const moveSound = "sound/enemies/turret/move.wav";
const char *const stopSound = "sound/enemies/turret/stop.wav";
const char *const explodeSound = "sound/weapons/explosions/explode11.wav";

struct turretKind_t {
    const char *base, *damagedBase, *arm, *head;
    vec3_t armOffset, headOffset;   // forward, right, up along the parent's axes
    int team;
    const char *fireSound;
    int weapon;
};
const turretKind_t gunTurret = { "models/mapobjects/dn/gunturret_base.md3", nullptr,
                                 "models/mapobjects/dn/gunturret_arm.md3", "models/mapobjects/dn/gunturret_head.md3",
                                 { 0, 0, 0 }, { 18, 0, 12 }, TEAM_BOTS, "sound/enemies/turret/fire.wav", WP_DN_TURRET };
const turretKind_t forgeTurret = { "models/mapobjects/forge/turret.md3", "models/mapobjects/forge/turret_d1.md3",
                                   "models/mapobjects/forge/turret_neck.md3", "models/mapobjects/forge/turret_head.md3",
                                   { 14, 0, 4 }, { 0, 0, 6 }, TEAM_FORGE, "sound/enemies/turret/ffire.wav",
                                   WP_FORGE_PROJ };

const turretKind_t &KindOf(const gentity *base) { return base->spawnflags & TURRET_FORGE ? forgeTurret : gunTurret; }

void Sound(gentity *e, const char *path) { G_EntitySoundEvent(e, G_SoundConfigIndex(path)); }
int Skill() { return g_spskill ? g_spskill->integer : 0; }
int Rand15() { return rand() & 0x7fff; }

float Angle_Difference(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}
float Angle_To360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

// One turn step of at most `speed` degrees from `current` toward `desired`; the direction taken.
int TurnToward(float &current, float desired, float speed) {
    const float diff = Angle_Difference(desired, current);
    if (diff == 0)
        return 0;
    if (speed > std::fabs(diff))
        current = desired;
    else
        current = Angle_To360(current + (diff > 0 ? speed : -speed));
    return diff > 0 ? 1 : -1;
}

void ClampTo(float &angle, float reference, float limit) {
    const float d = Angle_Difference(reference, angle);
    if (d > limit)
        angle = Angle_To360(reference - limit);
    else if (d < -limit)
        angle = Angle_To360(reference + limit);
}

float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

// Whether the head's line of fire to the entity is clear: the trace is not stuck and ends at it.
bool ClearShot(const gentity *head, const gentity *target) {
    traceResult_t tr;
    gameImports.TraceMove(&tr, head->currentOrigin, nullptr, nullptr, target->currentOrigin, head->state.number,
                          MASK_TURRET);
    if (tr.allsolid || tr.startsolid)
        return false;
    return tr.fraction == 1 || tr.entityNum == target->state.number;
}

bool OnTurretTeam(const gentity *e, int team) {
    return e->client ? e->client->playerTeam == team : e->noClientTeam == team;
}

gentity *ArmOf(gentity *base) { return base->lastEnemy; }
gentity *HeadOf(gentity *base) { return base->lastEnemy ? base->lastEnemy->lastEnemy : nullptr; }

void FindEnemy(gentity *base, gentity *head) {
    float best = base->radius * base->radius;
    if (base->attackDebounceTime > level.time && level.time > base->painDebounceTime) {
        Sound(base, pingSound);
        base->painDebounceTime = level.time + 1000;
    }
    static gentity *found[MAX_GENTITIES];
    const int n = G_EntitiesInRadius(base->currentOrigin, head, 1, found, base->radius);
    for (int i = 0; i < n; i++) {
        gentity *e = found[i];
        if (e == base || !e->takedamage || e->health <= 0 || (e->flags & FL_NOTARGET) ||
            OnTurretTeam(e, base->noClientTeam) || !gameImports.InVisibleSet(head->currentOrigin, e->currentOrigin) ||
            !ClearShot(head, e))
            continue;
        const float d = DistanceSquared(e->currentOrigin, base->currentOrigin);
        if (d >= best)
            continue;
        if (base->attackDebounceTime < level.time) {
            Sound(base, startupSound);
            head->attackDebounceTime = level.time + 1000;
        }
        NPC_AssignEnemy(base, e);
        best = d;
    }
}

// Whether the base keeps its enemy this think.
bool EnemyHolds(gentity *base, gentity *head) {
    gentity *enemy = base->enemy;
    // An enemy released from the level is no target, whatever its record still says.
    if (!enemy->isUsed || enemy->health <= 0 || DistanceSquared(enemy->currentOrigin, base->currentOrigin) > base->radius * base->radius ||
        !gameImports.InVisibleSet(head->currentOrigin, enemy->currentOrigin))
        return false;
    if ((Rand15() * 17 >> 15) == 16) {
        traceResult_t tr;
        gameImports.TraceMove(&tr, head->currentOrigin, nullptr, nullptr, enemy->currentOrigin, head->state.number,
                              MASK_TURRET);
        if (tr.allsolid || tr.startsolid || tr.fraction != 1)
            return false;
    }
    return true;
}

gentity *LaunchTurretShot(gentity *head, const vec3_t start, const vec3_t dir, float speed) {
    gentity *m = G_Spawn();
    m->thinkFunc = THINK_RELEASE;
    m->thinkTime = level.time + 10000;
    m->state.eType = ET_MISSILE;
    m->state.pos.trType = TRJ_STRAIGHT;
    m->state.pos.trTime = level.time;
    VectorCopy(start, m->state.pos.trBase);
    VectorCopy(start, m->currentOrigin);
    for (int i = 0; i < 3; i++)
        m->state.pos.trDelta[i] = std::trunc(dir[i] * speed);
    m->owner = head;
    m->clipmask = MASK_TURRET;
    return m;
}

} // namespace

// ---- part placement

void G_AttachPartYaw(gentity *parent, gentity *part, float forward, float right, float up) {
    vec3_t f, r, u, spot;
    AngleVectors(parent->currentAngles, f, r, u);
    VectorMA(parent->currentOrigin, forward, f, spot);
    VectorMA(spot, right, r, spot);
    VectorMA(spot, up, u, spot);
    G_PlaceAt(part, spot);
    gameImports.LinkIntoWorld(part);
    const float yaw = parent->currentAngles[YAW];
    part->state.angles[YAW] = part->state.apos.trBase[YAW] = part->currentAngles[YAW] = yaw;
}

void G_AttachPartAngles(gentity *parent, gentity *part, float forward, float right, float up) {
    G_AttachPartYaw(parent, part, forward, right, up);
    G_SetEntityAngles(part, parent->currentAngles);
}

void G_TurretAttachParts(gentity *base) {
    gentity *arm = ArmOf(base), *head = HeadOf(base);
    if (!arm || !head)
        return;
    if (base->spawnflags & TURRET_FORGE) {
        G_AttachPartAngles(base, arm, 14, 0, 4);
        G_AttachPartYaw(arm, head, 0, 0, 6);
        return;
    }
    G_PlaceAt(arm, base->state.pos.trBase);
    gameImports.LinkIntoWorld(arm);
    vec3_t f, r, u, spot;
    AngleVectors(arm->currentAngles, f, r, u);
    VectorMA(arm->currentOrigin, 18, f, spot);
    VectorMA(spot, 12, u, spot);
    G_PlaceAt(head, spot);
    gameImports.LinkIntoWorld(head);
}

// ---- spawning

void SP_misc_turret(gentity *base) {
    const turretKind_t &kind = KindOf(base);
    gentity *arm = G_Spawn();
    gentity *head = G_Spawn();
    G_SetEntityAngles(base, base->state.angles);
    vec3_t forward, origin;
    AngleVectors(base->currentAngles, forward, nullptr, nullptr);
    VectorMA(base->state.origin, -8, forward, origin);
    G_PlaceAt(base, origin);
    gameImports.LinkIntoWorld(base);

    base->state.modelindex = G_ModelConfigIndex(kind.base);
    if (kind.damagedBase)
        base->state.modelindex2 = G_ModelConfigIndex(kind.damagedBase);
    arm->state.modelindex = G_ModelConfigIndex(kind.arm);
    head->state.modelindex = G_ModelConfigIndex(kind.head);
    base->state.eType = arm->state.eType = head->state.eType = ET_GENERAL;
    arm->classname = const_cast<char *>("turret_arm");
    head->classname = const_cast<char *>("turret_head");
    base->noClientTeam = arm->noClientTeam = head->noClientTeam = kind.team;
    // The map's team names whom the turret spares; the text is taken so it joins no mover team.
    if (base->team && base->team[0])
        if (const int team = G_TeamNumberByName(base->team))
            base->noClientTeam = team;
    base->team = nullptr;

    // A negative turn step would turn the parts away from the target for ever.
    base->speed = base->speed == 0 ? 3 : std::fabs(base->speed) * 10;
    if (base->radius <= 0)
        base->radius = 512;
    base->useFunc = USE_TURRET_TOGGLE;
    base->thinkFunc = THINK_TURRET;
    base->thinkTime = level.time + TURRET_STEP_MS;

    G_AttachPartAngles(base, arm, kind.armOffset[0], kind.armOffset[1], kind.armOffset[2]);
    G_AttachPartYaw(arm, head, kind.headOffset[0], kind.headOffset[1], kind.headOffset[2]);
    G_SetEntityAngles(head, base->currentAngles);

    VectorSet(head->mins, -8, -8, -16);
    VectorSet(head->maxs, 8, 8, 16);
    head->fullName = const_cast<char *>(g_language && Q_stricmp(g_language->string, "DEUTSCH") == 0 ? "Turm" : "Turret");
    gameImports.LinkIntoWorld(head);
    head->health = base->health ? base->health : 100;
    base->health = 0;
    // A "wait" of zero or below keeps the fastest rhythm; nothing divides by it.
    head->wait = base->wait > 0 ? 100 / (base->wait * 0.5f) : 50;
    head->dmg = base->dmg ? base->dmg : 5;
    head->splashDamage = base->splashDamage ? base->splashDamage : 10;
    head->splashRadius = base->splashRadius ? base->splashRadius : 25;
    base->dmg = base->splashDamage = base->splashRadius = 0;

    for (const char *s : { explodeSound, startupSound, shutdownSound, moveSound, stopSound, pingSound, kind.fireSound })
        G_SoundConfigIndex(s);

    head->svFlags |= SVF_TURRET_HEAD;
    head->contents = CONTENTS_BODY;
    head->max_health = head->health;
    head->dieFunc = DIE_TURRET_HEAD;
    head->thinkFunc = THINK_TURRET_HEAD;
    head->thinkTime = level.time + TURRET_STEP_MS;
    head->takedamage = 1;
    head->material = 0;

    base->lastEnemy = arm;
    arm->lastEnemy = head;
    head->owner = arm;
    head->activator = arm->activator = base;
    RegisterItem(BG_ItemForWeapon(kind.weapon));
}

// ---- the base

void G_TurretSleep(gentity *base) {
    if (!base->enemy)
        return;
    Sound(base, shutdownSound);
    if (gentity *head = HeadOf(base))
        head->painDebounceTime = level.time + 3000;
    base->enemy = nullptr;
}

void G_TurretAim(gentity *base) {
    gentity *arm = ArmOf(base), *head = HeadOf(base);
    if (!arm || !head)
        return;
    const turretKind_t &kind = KindOf(base);
    vec3_t desired, d;
    if (base->enemy) {
        VectorSubtract(base->enemy->currentOrigin, base->currentOrigin, d);
        VectorToAngles(d, desired);
    } else {
        VectorCopy(base->currentAngles, desired);
    }
    vec3_t armAngles;
    VectorCopy(arm->currentAngles, armAngles);
    const int direction = TurnToward(armAngles[YAW], desired[YAW], base->speed);
    ClampTo(armAngles[YAW], base->currentAngles[YAW], MAX_ARM_TURN);
    G_SetEntityAngles(arm, armAngles);
    G_AttachPartYaw(arm, head, kind.headOffset[0], kind.headOffset[1], kind.headOffset[2]);

    vec3_t headAngles;
    VectorCopy(head->currentAngles, headAngles);
    float pitch = base->currentAngles[PITCH];
    if (base->enemy) {
        vec3_t a;
        VectorSubtract(base->enemy->currentOrigin, head->currentOrigin, d);
        VectorToAngles(d, a);
        pitch = a[PITCH];
    }
    TurnToward(headAngles[PITCH], pitch, base->speed);
    ClampTo(headAngles[PITCH], base->currentAngles[PITCH], MAX_HEAD_PITCH);
    G_SetEntityAngles(head, headAngles);

    if (direction != 0 && direction != base->bounceCount)
        Sound(arm, moveSound);
    else if (direction == 0 && base->bounceCount != 0)
        Sound(arm, stopSound);
    base->bounceCount = direction;
}

void G_TurretThink(gentity *base) {
    base->thinkTime = level.time + TURRET_STEP_MS;
    gentity *head = HeadOf(base);
    if (!head)
        return;
    if (base->spawnflags & TURRET_OFF) {
        G_TurretSleep(base);
        G_TurretAim(base);
        head->flags |= FL_NOTARGET;
        return;
    }
    head->flags &= ~FL_NOTARGET;
    if (base->enemy && !EnemyHolds(base, head))
        G_TurretSleep(base);
    if (!base->enemy) {
        FindEnemy(base, head);
        if (base->enemy && !EnemyHolds(base, head))
            G_TurretSleep(base);
    }
    if (base->enemy) {
        base->attackDebounceTime = level.time + AWAKE_MS;
        G_TurretAim(base);
    } else if (base->attackDebounceTime < level.time) {
        G_TurretAim(base);
    }
}

void G_TurretToggle(gentity *self, gentity *other, gentity *activator) { self->spawnflags ^= TURRET_OFF; }

// ---- the head

void G_GunTurretShot(gentity *head, const vec3_t start, const vec3_t dir) {
    gentity *m = LaunchTurretShot(head, start, dir, 1100);
    m->classname = const_cast<char *>("turret_proj");
    m->state.weapon = WP_DN_TURRET;
    m->dmg = head->dmg;
    m->damageFlags = DAMAGE_NO_KNOCKBACK;
    m->splashDamage = m->splashRadius = 0;
    m->meansOfDeath = MOD_GUN_TURRET;
    m->splashMeansOfDeath = 0;
}

void G_ForgeTurretShot(gentity *head, const vec3_t start, const vec3_t dir) {
    gentity *m = LaunchTurretShot(head, start, dir, 500);
    m->classname = const_cast<char *>("forge_projectile");
    m->state.weapon = WP_FORGE_PROJ;
    m->dmg = int(3 * Skill() + 2);
    m->damageFlags = 0;
    m->splashDamage = 4;
    m->splashRadius = 64;
    m->meansOfDeath = MOD_FORGE_PROJ;
    m->splashMeansOfDeath = MOD_FORGE_SPLASH;
    VectorSet(m->mins, -2, -2, -2);
    VectorSet(m->maxs, 2, 2, 2);
    m->svFlags |= SVF_MISSILE_DRAWN;
}

void G_TurretHeadThink(gentity *head) {
    gentity *base = head->activator;
    const bool forge = head->noClientTeam == TEAM_FORGE;
    bool fire = false;
    if (forge) {
        if (head->auxTime < level.time) {
            head->auxTime = int(10 * head->wait + float(level.time));
            fire = true;
        }
    } else if (base && base->enemy) {
        head->state.frame = head->state.frame + 1 > 10 ? 0 : head->state.frame + 1;
        fire = head->state.frame == 0 || head->state.frame == 4;
    } else if (head->painDebounceTime > level.time || head->state.frame != 0) {
        head->state.frame = head->state.frame + 1 > 10 ? 0 : head->state.frame + 1;
    }
    if (fire && base && base->enemy && head->attackDebounceTime < level.time) {
        vec3_t forward, right, start;
        AngleVectors(head->currentAngles, forward, right, nullptr);
        const float side = forge ? 0 : head->state.frame == 0 ? -6 : 6;
        VectorMA(head->currentOrigin, side, right, start);
        // Developer runs of a level see from the log whom a turret fires on.
        if (g_developer && g_developer->integer)
            G_PrintToConsole("G_TurretHeadThink: turret %i fired at entity %i\n", base->state.number,
                             base->enemy->state.number);
        if (forge) {
            Sound(head, forgeTurret.fireSound);
            G_ForgeTurretShot(head, start, forward);
        } else {
            Sound(head, gunTurret.fireSound);
            G_GunTurretShot(head, start, forward);
        }
    }
    head->thinkTime = int(float(level.time) + head->wait);
}

void G_TurretHeadDie(gentity *head, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    gentity *base = head->activator;
    if (!base)
        return;
    base->thinkFunc = 0;
    base->useFunc = 0;
    if (base->target)
        G_FireTargets(base, attacker);
    if (gentity *arm = ArmOf(base))
        G_ReleaseEntity(arm);
    base->lastEnemy = nullptr;
    head->thinkFunc = 0;
    head->takedamage = 0;
    head->dieFunc = 0;
    head->health = 0;
    vec3_t forward;
    AngleVectors(base->currentAngles, forward, nullptr, nullptr);
    const int pieces = 3 + (Rand15() * 5 >> 15);
    const float speed = 150 + 150 * float(Rand15()) / 32768.0f;
    fxCalls.CG_Chunks(head->state.number, head->currentOrigin, forward, pieces, head->material, -1, speed, 1.0f);
    if (head->splashDamage > 0 && head->splashRadius > 0) {
        G_DamageInRadius(head->currentOrigin, base, base, float(head->splashDamage), float(head->splashRadius), 0);
        FX_SurfaceBlast(head->currentOrigin, forward, 1, 20, 12);
        Sound(base, explodeSound);
    }
    if (head->noClientTeam == TEAM_FORGE)
        base->state.modelindex = base->state.modelindex2;
    G_ReleaseEntity(head);
}
