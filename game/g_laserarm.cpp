// Three map entities that scripts and targets drive: the surgical laser arm, moved and fired one
// step per use; the species shooter, an invisible emitter firing while the breakable that
// targets it stands; and the usable brush, which a use switches between present and gone.
#include "game/g_callbacks.h"
#include "game/g_mover.h"
#include "game/g_player.h"
#include "game/g_turrets.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// Entities store callback numbers rather than function pointers, and each callback kind has its
// own numbering, so PAIN_USABLE and DIE_USABLE can both be 5. The spawn functions below write
// these numbers into an entity's think, use, pain and die fields, and the dispatchers later call
// the matching functions with the entity. State between calls lives in ordinary entity fields put
// to special uses: count is the laser's command, the shooter's on/off switch and the usable's
// presence, while lastEnemy, nextTrain and owner link the cooperating entities.
enum {
    THINK_LASER_SETUP = 85, THINK_LASER_HEAD = 84, THINK_SHOOTER = 92, THINK_RELEASE = 20, THINK_USABLE_ON = 109,
    THINK_USABLE_REARM = 54, USE_LASER = 59, USE_SHOOTER = 66, USE_USABLE = 31, PAIN_USABLE = 5, DIE_USABLE = 5,
};
enum { PITCH = 0, YAW = 1 };
enum { MASK_LASER = 0x6040001, MASK_SHOOTER_SIGHT = 0x2040001, SVF_MISSILE_DRAWN = 0x80 };
enum { MOD_LASER = 33, MOD_VELQUOR = 7 };
// func_usable spawnflags.
enum { USABLE_START_GONE = 0x1, USABLE_CYCLE = 0x2, USABLE_STEP = 0x4, USABLE_ONE_SHOT = 0x8, USABLE_WAIT_CLEAR = 0x10 };
constexpr float HEAD_OFFSET[3] = { 2, 0, -26 };

const char *const laserMoveSound = "sound/enemies/l_arm/move.wav";
const char *const laserFireSound = "sound/enemies/l_arm/fire.wav";
const char *const velquorFireSound = "sound/weapons/velquor_alien/fire.wav";

void Sound(gentity *e, const char *path) { G_EntitySoundEvent(e, G_SoundConfigIndex(path)); }
// Keeps 15 bits, so the result is 0 to 32767 whatever RAND_MAX is. Callers scale it by multiplying
// and shifting: Rand15() * 4001 >> 15 gives 0 to 4000, and the product still fits an int.
int Rand15() { return rand() & 0x7fff; }
int Skill() { return g_spskill ? g_spskill->integer : 0; }

// The head hangs at a fixed offset from the arm, so this has to run again after every yaw step of
// the arm; a pitch step turns the head alone and does not need it.
void AttachHead(gentity *arm, gentity *head) {
    G_AttachPartYaw(arm, head, HEAD_OFFSET[0], HEAD_OFFSET[1], HEAD_OFFSET[2]);
}

} // namespace

// ---- the laser arm

void SP_misc_laser_arm(gentity *ent) {
    ent->thinkFunc = THINK_LASER_SETUP;
    // Setup is put off by 100 ms because the target it aims at may come later in the map's entity
    // list and not exist yet.
    ent->thinkTime = level.time + 100;
}

void G_LaserArmSetupThink(gentity *base) {
    base->thinkFunc = 0;
    gentity *arm = G_Spawn();
    gentity *head = G_Spawn();
    vec3_t armAngles, headAngles;
    VectorCopy(base->state.angles, armAngles);
    VectorCopy(base->state.angles, headAngles);
    // The first entity with the target name sets the aim. Its yaw goes to both arm and head, its
    // pitch to the head alone, so the arm stays level. A missing target only prints a message, and
    // the parts keep the base's own angles.
    if (gentity *target = base->target ? G_FindByField(nullptr, &gentity::targetname, base->target) : nullptr) {
        vec3_t d, a;
        VectorSubtract(target->currentOrigin, base->state.origin, d);
        VectorToAngles(d, a);
        armAngles[YAW] = a[YAW];
        headAngles[PITCH] = a[PITCH];
        headAngles[YAW] = a[YAW];
    } else {
        G_PrintToConsole("^1ERROR : laser_arm can't find target %s!\n", base->target ? base->target : "");
    }

    G_SetEntityAngles(base, base->state.angles);
    G_PlaceAt(base, base->state.origin);
    gameImports.LinkIntoWorld(base);
    base->state.modelindex = G_ModelConfigIndex("models/mapobjects/dn/laser_base.md3");
    base->state.eType = ET_GENERAL;
    G_SpawnVector4("startRGBA", "1.0 0.85 0.15 0.75", base->startRGBA);
    // The speed key is in tenths of a degree per use: 45 becomes 4.5 degrees, and an unset key
    // gives 3.
    base->speed = base->speed == 0 ? 3 : base->speed * 0.1f;
    base->useFunc = USE_LASER;
    base->thinkTime = level.time + 100;

    G_PlaceAt(arm, base->state.origin);
    gameImports.LinkIntoWorld(arm);
    G_SetEntityAngles(arm, armAngles);
    AttachHead(arm, head);
    arm->state.modelindex = G_ModelConfigIndex("models/mapobjects/dn/laser_arm.md3");
    arm->classname = const_cast<char *>("laser_arm");

    // Brings the pitch into -180 to 180, so -330 becomes 30. G_LaserArmUse clamps with signed
    // limits of -45 and 90, and an unwrapped angle would jump to a limit on the first step.
    if (headAngles[PITCH] < -180)
        headAngles[PITCH] += 360;
    else if (headAngles[PITCH] > 180)
        headAngles[PITCH] -= 360;
    G_SetEntityAngles(head, headAngles);
    head->classname = const_cast<char *>("laser_head");
    head->state.modelindex = G_ModelConfigIndex("models/mapobjects/dn/laser_head.md3");
    head->state.eType = ET_GENERAL;
    VectorSet(head->mins, -8, -8, -8);
    VectorSet(head->maxs, 8, 8, 8);
    head->contents = CONTENTS_BODY;
    head->fullName = const_cast<char *>(g_language && Q_stricmp(g_language->string, "DEUTSCH") == 0
                                            ? "Medizinischer Laser" : "Surgical Laser");
    gameImports.LinkIntoWorld(head);
    // Damage and firing time move from the base to the head, which does the shooting. The wait key
    // is in seconds and is stored in milliseconds: 1.5 becomes 1500, unset becomes 3000.
    head->dmg = base->dmg ? base->dmg : 5;
    head->wait = base->wait ? base->wait * 1000 : 3000;
    base->dmg = 0;
    base->wait = 0;

    for (const char *s : { "sound/weapons/explosions/cargoexplode.wav", laserFireSound, laserMoveSound })
        G_SoundConfigIndex(s);
    // The chain runs base to arm to head through lastEnemy, which G_LaserArmUse follows. The
    // head's nextTrain leads back to the base, where its think finds the activator and the beam
    // colour.
    base->lastEnemy = arm;
    arm->lastEnemy = head;
    head->owner = arm;
    head->nextTrain = arm->nextTrain = base;
    head->thinkFunc = THINK_LASER_HEAD;
    head->thinkTime = level.time + 100;
    head->altFire = 0;
}

// Each use performs one action picked by base->count: 1 and 2 turn the arm, 3 and 4 tilt the head,
// and any other value fires. The count is only read here, so it has to be set before the use. The
// activator is kept because the beam's damage is credited to it later, in the head's think.
void G_LaserArmUse(gentity *base, gentity *other, gentity *activator) {
    base->activator = activator;
    gentity *arm = base->lastEnemy;
    gentity *head = arm ? arm->lastEnemy : nullptr;
    if (!head)
        return;
    vec3_t angles;
    switch (base->count) {
    case 1:
    case 2:
        VectorCopy(arm->currentAngles, angles);
        angles[YAW] += base->count == 1 ? base->speed : -base->speed;
        G_SetEntityAngles(arm, angles);
        AttachHead(arm, head);
        Sound(arm, laserMoveSound);
        break;
    case 3:
    case 4:
        VectorCopy(head->currentAngles, angles);
        // Negative pitch points up, so the head can rise to 45 degrees above level and drop to
        // straight down. A step past a limit stops on it: from -44 with speed 3 the result is -45,
        // not -47.
        angles[PITCH] = base->count == 3 ? std::max(-45.0f, angles[PITCH] - base->speed)
                                         : std::min(90.0f, angles[PITCH] + base->speed);
        G_SetEntityAngles(head, angles);
        Sound(head, laserMoveSound);
        break;
    default:
        // Only marks the head as firing and sets the end time; the beam itself comes from
        // G_LaserHeadThink. Firing again before the end restarts the full wait.
        head->altFire = 1;
        head->attackDebounceTime = int(float(level.time) + head->wait);
        Sound(head, laserFireSound);
        break;
    }
}

// Runs every 100 ms for as long as the head exists, firing or not. Damage is dealt per think
// rather than per shot, so the defaults of 5 damage and 3000 ms give about 30 hits, or 150 damage,
// to something that stays in the beam.
void G_LaserHeadThink(gentity *head) {
    if (head->altFire && head->attackDebounceTime < level.time)
        head->altFire = 0;
    head->thinkTime = level.time + 100;
    vec3_t forward, start, end;
    AngleVectors(head->currentAngles, forward, nullptr, nullptr);
    // The trace below ignores no entity, so it has to begin outside the head's own box. The
    // corners of that box are about 14 units from its centre, and 20 clears them.
    VectorMA(head->currentOrigin, 20, forward, start);
    VectorMA(start, 4096, forward, end);
    traceResult_t tr;
    gameImports.TraceMove(&tr, start, nullptr, nullptr, end, ENTITYNUM_NONE, MASK_LASER);
    // An idle head still draws a line to whatever it points at, but returns before any damage is
    // dealt.
    if (!head->altFire) {
        FX_TurretShot(start, tr.endpos, tr.plane.normal);
        return;
    }
    gentity *base = head->nextTrain;
    if (tr.fraction < 1 && tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_MAX_NORMAL && head->dmg) {
        gentity *hit = &gameEntities[tr.entityNum];
        if (hit->takedamage)
            G_ApplyDamage(hit, head, base ? base->activator : nullptr, forward, tr.endpos, head->dmg,
                          DAMAGE_IGNORE_TEAM, MOD_LASER);
    }
    // Repeats the startRGBA default from the setup and serves only a head without a base; change
    // both together.
    static const float defaultColour[4] = { 1.0f, 0.85f, 0.15f, 0.75f };
    fxCalls.FX_LaserBeam(start, tr.endpos, tr.plane.normal, base ? base->startRGBA : defaultColour, 0);
}

// ---- the species shooter

void SP_misc_velquor_shooter(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    RegisterItem(BG_ItemForWeapon(WP_VELQUOR_ATTACK));
    G_SoundConfigIndex(velquorFireSound);
    G_SoundConfigIndex("sound/weapons/velquor_alien/hit_wall.wav");
    ent->useFunc = USE_SHOOTER;
    // The shooter has no client to hold its team, so the team sits in noClientTeam, where the
    // think compares it with each candidate's.
    ent->noClientTeam = TEAM_VELQUOR;
}

// Uses alternate between on and off. Turning on delays the first think by 0 to 4000 ms, so
// shooters switched on together do not all start at once. The owner found on the first activation
// is kept, and later ones skip the search.
void G_VelquorShooterUse(gentity *self, gentity *other, gentity *activator) {
    self->count ^= 1;
    if (!self->count) {
        self->thinkFunc = 0;
        return;
    }
    self->thinkFunc = THINK_SHOOTER;
    self->thinkTime = level.time + (Rand15() * 4001 >> 15);
    if (self->owner)
        return;
    // The search goes backwards along the link: it looks for a breakable whose target is this
    // shooter's name, and the first match becomes the owner and takes on the shooter's team.
    // Finding none, or having no targetname, drops the level.
    for (gentity *e = nullptr; self->targetname && (e = G_FindByField(e, &gentity::target, self->targetname));) {
        if (e->classname && Q_stricmp(e->classname, "misc_model_breakable") == 0) {
            self->owner = e;
            e->svFlags |= SVF_NONCLIENT_ENEMY;
            e->noClientTeam = self->noClientTeam;
            return;
        }
    }
    G_DropError("misc_velquor_shooter %s at %s must be directly targetted by a misc_model_breakable!\n",
                self->targetname ? self->targetname : "", G_VecText(self->currentOrigin));
}

void G_VelquorShooterThink(gentity *self) {
    // Returning before a new thinkTime is set ends the firing for good, because G_RunEntityThink
    // has already cleared the old one.
    if (!self->owner || self->owner->health == 0)
        return;
    self->enemy = nullptr;
    self->thinkTime = level.time + 500;
    if (level.time < self->attackDebounceTime)
        return;
    vec3_t lo, hi;
    for (int i = 0; i < 3; i++) {
        lo[i] = self->currentOrigin[i] - 512;
        hi[i] = self->currentOrigin[i] + 512;
    }
    // Static keeps this large pointer array off the stack; its contents mean nothing beyond the
    // current call.
    static gentity *found[MAX_GENTITIES];
    const int n = gameImports.EntitiesTouchingBox(lo, hi, found, MAX_GENTITIES);
    // Holds a squared distance. The corners of the search box are at 3 * 512 * 512 = 786432, so
    // the start value loses to any real candidate.
    int best = 99999999;
    vec3_t aimAt{};
    for (int i = 0; i < n; i++) {
        gentity *e = found[i];
        if (e == self || !e->isUsed || !e->client || e->client->playerTeam == self->noClientTeam ||
            e->noClientTeam == self->noClientTeam || e->health <= 0 || (e->flags & FL_NOTARGET))
            continue;
        vec3_t eye, base, aim;
        G_GetEntitySpot(e, 1, eye);
        G_GetEntitySpot(e, 0, base);
        // Picks a random point on the line between the two spots, so shots vary in height. With
        // heights of 60 and 0 and a random part of 0.25, the aim is at 45.
        for (int k = 0; k < 3; k++)
            aim[k] = eye[k] + float(Rand15()) / 32768.0f * (base[k] - eye[k]);
        if (!gameImports.InVisibleSet(self->currentOrigin, aim))
            continue;
        traceResult_t tr;
        gameImports.TraceMove(&tr, self->currentOrigin, nullptr, nullptr, aim, self->state.number, MASK_SHOOTER_SIGHT);
        // The view counts as clear when the trace runs its full length or is stopped by the
        // candidate itself.
        if (tr.fraction != 1 && tr.entityNum != e->state.number)
            continue;
        // Entity 0 is the player, who is not judged by distance: 75 of 101 rolls choose the player
        // at once over anyone nearer, and the others pass the player over for this think. Among
        // the rest the nearest wins.
        if (e == &gameEntities[0]) {
            if ((Rand15() * 101 >> 15) < 75) {
                self->enemy = e;
                VectorCopy(aim, aimAt);
                break;
            }
            continue;
        }
        vec3_t d;
        VectorSubtract(e->currentOrigin, self->currentOrigin, d);
        const int distance = int(DotProduct(d, d));
        if (distance >= best)
            continue;
        best = distance;
        self->enemy = e;
        VectorCopy(aim, aimAt);
    }
    if (!self->enemy)
        return;
    // The next shot is allowed 2000 to 4000 ms from now, and leaves on the first half-second think
    // after that which finds an enemy.
    self->attackDebounceTime = level.time + 2000 + (Rand15() * 2001 >> 15);
    vec3_t dir;
    VectorSubtract(aimAt, self->currentOrigin, dir);
    VectorNormalize(dir);
    gentity *m = G_Spawn();
    m->classname = const_cast<char *>("velquor_alien_proj");
    m->thinkFunc = THINK_RELEASE;
    m->thinkTime = level.time + 10000;
    m->state.eType = ET_MISSILE;
    m->svFlags = SVF_MISSILE_DRAWN;
    m->state.weapon = WP_VELQUOR_ATTACK;
    m->owner = self->owner;
    m->state.pos.trType = TRJ_STRAIGHT;
    m->state.pos.trTime = level.time;
    VectorCopy(self->currentOrigin, m->state.pos.trBase);
    VectorCopy(self->currentOrigin, m->currentOrigin);
    // Speed is 550 units per second with each component cut to a whole number towards zero: a
    // direction part of 0.7071 gives 388.
    for (int k = 0; k < 3; k++)
        m->state.pos.trDelta[k] = std::trunc(dir[k] * 550);
    m->damageFlags = 0;
    m->splashDamage = m->splashRadius = 0;
    m->meansOfDeath = MOD_VELQUOR;
    // Gives 3, 5, 7 and 9 damage for skills 0 to 3.
    m->dmg = 2 * Skill() + 3;
    m->clipmask = MASK_LASER;
    Sound(self, velquorFireSound);
}

// ---- usable brushes

namespace {

// Clears everything that makes the brush seen or solid, and sets count to 0, which G_UsableUse
// reads as gone. The caller must link the entity afterwards for the world to take up the change.
void MakeGone(gentity *self) {
    self->svFlags |= SVF_NOT_SENT;
    self->state.eFlags |= ES_NOT_DRAWN;
    self->state.solid = 0;
    self->contents = 0;
    self->clipmask = 0;
    self->count = 0;
}

} // namespace

void SP_func_usable(gentity *ent) {
    gameImports.AssignBrushModel(ent, ent->model);
    G_SetupMover(ent);
    // Has to precede MakeGone, which sets count back to 0 for a brush that starts gone.
    ent->count = 1;
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);
    if (ent->spawnflags & USABLE_START_GONE)
        MakeGone(ent);
    if (ent->spawnflags & USABLE_CYCLE)
        ent->state.eFlags |= ES_CYCLE_FRAMES;
    if (ent->spawnflags & USABLE_STEP)
        ent->state.eFlags |= ES_STEP_FRAMES;
    ent->useFunc = USE_USABLE;
    // Only a brush given health can be damaged. Its pain and die callbacks both end in
    // G_UsableUse, so damage works like a use.
    if (ent->health) {
        ent->takedamage = 1;
        ent->painFunc = PAIN_USABLE;
        ent->dieFunc = DIE_USABLE;
    }
    gameImports.LinkIntoWorld(ent);
}

void G_UsableUse(gentity *self, gentity *other, gentity *activator) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    // A one-shot brush never changes between present and gone; a use only fires its targets.
    // useFunc is cleared first, so a target that uses this brush in turn cannot set it off again.
    // With a wait, say 2.5, it is rearmed after 2500 ms; without one it stays spent.
    if (self->spawnflags & USABLE_ONE_SHOT) {
        self->svFlags &= ~SVF_PLAYER_USABLE;
        self->useFunc = 0;
        G_FireTargets(self, activator);
        if (self->wait) {
            self->thinkFunc = THINK_USABLE_REARM;
            self->thinkTime = int(float(level.time) + self->wait * 1000);
        }
        return;
    }
    if (self->count) {
        MakeGone(self);
        gameImports.LinkIntoWorld(self);
        G_FireTargets(self, activator);
        self->thinkTime = -1;
        self->thinkFunc = 0;
        // The area portal is open while the brush is gone and closed while it is present. Brushes
        // that start gone leave portals alone in both directions.
        if (!(self->spawnflags & USABLE_START_GONE))
            gameImports.SetAreaPortalState(self, 1);
        return;
    }
    // Set before the think, which may have to wait for the space to clear. A use during that wait
    // therefore takes the branch above and cancels the pending return.
    self->count = 1;
    G_UsableOnThink(self);
}

// Called directly by G_UsableUse and again through THINK_USABLE_ON while something is in the way.
// The clipmask is CONTENTS_BODY just for the blocker test and goes back to 0 on both paths; a
// blocked brush tries again every 100 ms.
void G_UsableOnThink(gentity *self) {
    self->clipmask = CONTENTS_BODY;
    if ((self->spawnflags & USABLE_WAIT_CLEAR) && G_BlockerAt(self)) {
        self->clipmask = 0;
        self->thinkFunc = THINK_USABLE_ON;
        self->thinkTime = level.time + 100;
        return;
    }
    // MakeGone wiped the solidity and contents, so the model and mover setup from spawning are
    // repeated before the brush is shown and linked.
    gameImports.AssignBrushModel(self, self->model);
    G_SetupMover(self);
    self->useFunc = USE_USABLE;
    self->clipmask = 0;
    self->svFlags &= ~SVF_NOT_SENT;
    self->state.eFlags &= ~ES_NOT_DRAWN;
    VectorCopy(self->state.origin, self->state.pos.trBase);
    VectorCopy(self->state.origin, self->currentOrigin);
    // G_RunLevelFrame adds one to the frame of such a brush every tick, so each return starts the
    // animation from the beginning.
    if (self->state.eFlags & ES_STEP_FRAMES)
        self->state.frame = 0;
    gameImports.LinkIntoWorld(self);
    if (!(self->spawnflags & USABLE_START_GONE))
        gameImports.SetAreaPortalState(self, 0);
}

// Gives back the two things a one-shot use took away, the player-usable flag and the use callback.
void G_UsableRearmThink(gentity *self) {
    if (!(self->spawnflags & USABLE_ONE_SHOT))
        return;
    self->svFlags |= SVF_PLAYER_USABLE;
    self->useFunc = USE_USABLE;
    self->thinkFunc = 0;
}

void G_UsablePain(gentity *self, gentity *attacker, int damage) { G_UsableUse(self, attacker, attacker); }

void G_UsableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    // Cleared before the use, so damage caused by the targets it fires does not reach this brush a
    // second time.
    self->takedamage = 0;
    G_UsableUse(self, inflictor, attacker);
}
