// Ambient creatures of the alien species: floating mines that drift at home and hunt crewmen who
// come near, fliers with six orbiting children they send at the player, and glowing swarms that
// wander a path and repair broken breakables. All of them fly as physics objects: each think runs
// one physics step and steering restarts a straight trajectory. The client game draws them from
// their client think numbers.
#include "game/g_creatures.h"
#include "game/g_callbacks.h"
#include "game/g_breakable.h"
#include "game/g_physics.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The creatures here run as small state machines: thinkFunc holds the number of the current state,
// and a think changes state by storing another number. The moving thinks take a physics step along
// the course set last time, then look at enemies and path, then start the course for the next
// step. Fliers and swarms share the same thinks, with `locked` telling the species apart; mines
// and flier children have their own. The enemy, the path point in activator and the two timers
// nextAttackTime and attackDebounceTime carry all decisions from one think to the next. A step can
// release the creature through its touch function, so nothing may use it after a failed step.
enum {
    THINK_MINE = 72, THINK_EXPLODE = 73, THINK_ATTACK = 74, THINK_MAIN = 75, THINK_PATH = 76, THINK_CHILD = 95,
    DIE_MINE = 6, DIE_CREATURE = 7, PAIN_CREATURE = 6, TOUCH_MINE = 13, TOUCH_BOUNCE = 14, TOUCH_CHILD_EXPLODE = 16,
};
// A flier switches between NONE and DISCHARGE and a child between GLOW and DISCHARGE. A swarm
// keeps SWARM from its spawn on, because G_CreatureDischarge leaves it before writing the field.
enum { CLTHINK_NONE = 0, CLTHINK_SWARM = 2, CLTHINK_DISCHARGE = 3, CLTHINK_GLOW = 4 };
// The masks given to clipmask steer decisions as well as collisions: Reachable traces with the
// creature's clipmask, so changing one also changes which path points and breakables a creature
// accepts.
enum { MASK_SIGHT = 0x6040001, MASK_MINE = 0x2020001, MASK_FLIER = 0x40000, MASK_FIXITS = 0x40001,
       MASK_ORPHAN = 0x2010001 };
// The swarm's bolts to the breakable it repairs; the breakable itself carries EF_REPAIRING.
enum { ES_SWARM_BOLTS = 0x8 };
enum { FIXITS_SETTLE = 0x1 };
// With six children, one flier takes seven entity slots.
enum { MOD_VELQUOR = 7, MAX_FLIER_CHILDREN = 6, MAX_SWARM = 10 };
enum { PITCH = 0, YAW = 1 };
// Steering depends on this length: it multiplies a turn in degrees by 10 to get degrees per
// second, so that the turn is done within one 100 ms step. Change both together.
constexpr int STEP_MS = 100;
// Prelude moves the speed between these two by 10 a think, so going from 140 to 300 takes 16
// thinks, about 1.6 seconds.
constexpr float FLIER_SPEED = 140, FLIER_ATTACK_SPEED = 300;
// Speeds from the map are held to this, and so is a falling child: nothing flies off for ever.
constexpr float MAX_CREATURE_SPEED = 1000;

const char *const mineModel = "models/mapobjects/velquor/mine.md3";
const char *const flierModel = "models/players/skull/flyingskull.md3";
const char *const flierFireSound = "sound/weapons/velquor_alien/fire.wav";
const char *const whisperSound = "sound/ambience/velquor/fireflywhisper.wav";
const char *const fixedSound = "sound/ambience/velquor/fireflyfixed.wav";

// Keeps 15 bits, 0 to 32767, whatever the range of rand. Callers scale it as Rand15() * n >> 15,
// which gives 0 to n - 1.
int Rand15() { return rand() & 0x7fff; }
// Runs from -1 to 1 with both ends included: 0 gives -1 and 32767 gives 1.
float Crandom() { return 2.0f * (float(Rand15()) / 32767.0f - 0.5f); }
void Sound(gentity *e, const char *path) { G_EntitySoundEvent(e, G_SoundConfigIndex(path)); }

void MineSound(gentity *e) {
    // The draw gives 0, 1 or 2, since 32767 * 3 >> 15 is 2, so the name is mine1, mine2 or mine3,
    // the same three that the mine's spawn function registers.
    char name[64];
    snprintf(name, sizeof name, "sound/weapons/explosions/mine%d.wav", 1 + (Rand15() * 3 >> 15));
    Sound(e, name);
}

// Callers compare the result with squared limits, for example 256 for 16 units, which spares the
// square root.
float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

// The spawn functions set locked to 1 for swarms and to 0 for fliers and children. The shared
// thinks branch on this alone, so the field can't be put to another use on these entities.
bool IsFixits(const gentity *self) { return self->locked == 1; }
// The player is looked for in slot 0 only. The result is null while that slot is unused or has no
// client, and callers have to check for it.
gentity *Player() { return gameEntities[0].isUsed && gameEntities[0].client ? &gameEntities[0] : nullptr; }

void EyeOf(const gentity *e, vec3_t eye) {
    VectorCopy(e->currentOrigin, eye);
    if (e->client)
        eye[2] += float(e->client->ps.viewheight);
}

// Holds only the upper end. The mine's spawn function replaces zero and negative speeds with its
// default before it comes here.
float SpeedKey(float speed) { return std::min(speed, MAX_CREATURE_SPEED); }

// A trace with the creature's own box and clip mask that gets all the way there.
bool Reachable(const gentity *self, const vec3_t point) {
    traceResult_t tr;
    gameImports.TraceMove(&tr, self->currentOrigin, self->mins, self->maxs, point, self->state.number, self->clipmask);
    // A start inside something solid counts as blocked too, so a creature stuck in a wall finds no
    // point reachable.
    return !tr.allsolid && !tr.startsolid && tr.fraction == 1;
}

// The spawn origin is also kept as homePos, the spot FollowPath returns to when the creature has
// no path.
void Place(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    VectorCopy(ent->state.origin, ent->homePos);
}

// One physics step; false when the step ended the creature (a touch can release it).
bool Step(gentity *self) {
    // The move can call G_MineTouch or G_ChildExplodeTouch, which may release the entity halfway
    // through. That is why isUsed is read afterwards, and why a caller that gets false must return
    // without touching self.
    G_RunObjectPhysics(self);
    return self->isUsed != 0;
}

} // namespace

// ---- steering and paths, shared by fliers, children and swarms

float G_CreatureSteer(gentity *self, const vec3_t point, float f, int mode) {
    vec3_t angles;
    // The angles reached by now become the base of the next turn. Without this the model would
    // snap back to where the last turn began.
    EvaluateTrajectory(&self->state.apos, level.time, angles);
    VectorCopy(angles, self->state.apos.trBase);
    // A falling creature ignores point, f and mode. Its direction is scaled to a velocity, 40 is
    // taken off the vertical part, and the result is split into direction and speed again.
    // Direction (1, 0, 0) at speed 100 becomes (100, 0, -40), so the speed is about 107.7.
    // Repeated each think, this is the fall's gravity.
    if (self->state.pos.trType == TRJ_FALL) {
        VectorScale(self->movedir, self->speed, self->movedir);
        self->movedir[2] -= 40;
        self->speed = std::min(VectorNormalize(self->movedir), MAX_CREATURE_SPEED);
        G_StartObjectMove(self, self->movedir, TRJ_FALL, self->speed);
        return 0;
    }
    vec3_t d;
    VectorSubtract(point, self->currentOrigin, d);
    // VectorNormalize returns the old length, which is the distance handed back at the end.
    // Exactly at the point d is zero, so the blend keeps the old course.
    const float dist = VectorNormalize(d);
    // The old course is kept already scaled by 1 - f, and the slowing in mode 1 measures against
    // that scaled vector, not the full one.
    double old[3], course[3];
    for (int i = 0; i < 3; i++) {
        old[i] = double(self->movedir[i]) * (1.0 - double(f));
        course[i] = double(d[i]) * double(f) + old[i];
    }
    vec3_t blended = { float(course[0]), float(course[1]), float(course[2]) };
    // A course that cancels out keeps heading for the point.
    if (VectorNormalize(blended) == 0)
        VectorCopy(d, blended);
    VectorCopy(blended, self->movedir);
    double speed = self->speed;
    // The speed is cut by half the distance between the new course and the scaled old one. With f
    // 0.3, flying straight on differs by 0.3 and gives 85 percent of the speed, while a
    // right-angle turn differs by about 0.45 and gives about 77 percent. self->speed itself is
    // left alone, so the cut doesn't build up over thinks.
    if (mode == 1) {
        double change = 0;
        for (int i = 0; i < 3; i++)
            change += (double(self->movedir[i]) - old[i]) * (double(self->movedir[i]) - old[i]);
        speed = (2.0 - std::sqrt(change)) * 0.5 * double(self->speed);
    }
    G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, float(speed));
    vec3_t facing;
    VectorToAngles(self->movedir, facing);
    for (int i = 0; i < 3; i++) {
        // The turn is brought into -180 to 180 so that the model takes the short way round. From
        // 350 to 10 degrees the difference is -340, which becomes 20 and then a rate of 200
        // degrees per second.
        float delta = std::fmod(facing[i] - self->state.apos.trBase[i], 360.0f);
        if (delta > 180)
            delta -= 360;
        else if (delta < -180)
            delta += 360;
        self->state.apos.trDelta[i] = delta * 10;
    }
    self->state.apos.trTime = level.time;
    return dist;
}

// In these creatures activator holds the path point they head for, not the one who triggered them.
// With no target, or one that names nothing, it ends up null.
void G_CreaturePathStart(gentity *self) {
    self->activator = self->target ? G_FindByField(nullptr, &gentity::targetname, self->target) : nullptr;
}

bool G_CreatureReachedPathPoint(gentity *self) {
    // Within 16 units counts as reached. Without a path point the answer is false.
    return self->activator && DistanceSquared(self->activator->currentOrigin, self->currentOrigin) < 256;
}

// An enemy that no longer qualifies is also cleared. Prelude relies on that: it ignores the
// result, and the thinks after it only test self->enemy.
bool G_CreatureEnemyValid(gentity *self) {
    gentity *enemy = self->enemy;
    if (!enemy)
        return false;
    if (IsFixits(self)) {
        // A swarm keeps its breakable for as long as SVF_BROKEN is set. Repair clears that flag
        // when it is done, so the next check lets go of the breakable and turns the bolts off.
        if (enemy->isUsed && (enemy->svFlags & SVF_BROKEN))
            return true;
        self->state.eFlags &= ~ES_SWARM_BOLTS;
        self->enemy = nullptr;
        return false;
    }
    if (!enemy->isUsed || (enemy->flags & FL_NOTARGET) || enemy->health <= 0 ||
        !gameImports.InVisibleSet(self->currentOrigin, enemy->currentOrigin)) {
        self->enemy = nullptr;
        return false;
    }
    return true;
}

bool G_CreatureFindEnemy(gentity *self, bool force) {
    // One random bit makes about half of the unforced calls give up at once, which halves the
    // traces and searches. This returns false without looking at the enemy already held, so the
    // thinks ask unforced only when they hold none.
    if (!force && (rand() & 0x4000))
        return false;
    if (!IsFixits(self)) {
        gentity *player = Player();
        if (!player)
            return false;
        traceResult_t tr;
        gameImports.TraceMove(&tr, self->currentOrigin, nullptr, nullptr, player->currentOrigin, self->state.number,
                              MASK_SIGHT);
        // The line of sight is clear when the trace gets all the way or when it stops at entity 0,
        // which is the player's own slot.
        if (tr.fraction == 1 || tr.entityNum == 0)
            NPC_AssignEnemy(self, player);
        return self->enemy != nullptr;
    }
    // The list is static to keep an array of MAX_GENTITIES pointers off the stack. Its contents
    // hold only until the next call.
    static gentity *found[MAX_GENTITIES];
    const int n = G_EntitiesInRadius(self->currentOrigin, self, 0, found, 1024);
    // This is 4096 squared, well beyond the search radius of 1024, so the first broken entity that
    // qualifies is taken and later ones must be nearer.
    float best = 16777216;
    for (int i = 0; i < n; i++) {
        gentity *e = found[i];
        if (!(e->svFlags & SVF_BROKEN))
            continue;
        const float d = DistanceSquared(e->currentOrigin, self->currentOrigin);
        // The cheap distance test comes first and the box trace last, so a trace is spent only on
        // a candidate that would become the new nearest.
        if (d >= best || !gameImports.InVisibleSet(self->currentOrigin, e->currentOrigin) ||
            !Reachable(self, e->currentOrigin))
            continue;
        best = d;
        self->enemy = e;
    }
    return self->enemy != nullptr;
}

void G_CreatureDischarge(gentity *self) {
    if (IsFixits(self))
        return;
    // While attackDebounceTime lies ahead, each think hurts everything in splash range again. The
    // attack think sets it 2000 ms ahead, which makes about twenty pulses, given off while the
    // flier is already back on its path.
    if (self->attackDebounceTime > level.time) {
        self->clThinkFunc = CLTHINK_DISCHARGE;
        G_DamageInRadius(self->currentOrigin, self, self, float(self->splashDamage), float(self->splashRadius),
                         MOD_VELQUOR);
    } else {
        self->clThinkFunc = CLTHINK_NONE;
    }
}

void G_FlierWakeChildren(gentity *flier) {
    gentity *player = Player();
    int k = 0;
    // Slot 0 is the player, so the search starts at 1. Children are known by owner and class name
    // together, because the flier keeps no list of them.
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *child = &gameEntities[i];
        if (!child->isUsed || child->owner != flier || !child->classname ||
            Q_stricmp(child->classname, "flier_child") != 0)
            continue;
        // The child gets the place where the player is now, not the player. It flies to that spot
        // even if the player has moved away by then.
        if (player)
            VectorCopy(player->currentOrigin, child->pos1);
        // Start times are 200 ms apart, but k goes up only when the two top bits of the draw are
        // zero, one time in four. The children therefore leave in loose clumps, the first of them
        // at once.
        child->attackDebounceTime = level.time + k * 200;
        child->clThinkFunc = CLTHINK_DISCHARGE;
        if ((Rand15() >> 13) == 0)
            k++;
    }
}

// Moves the point in place by at most 15, 25 and 25 units. The three axes swing with different
// periods, about 4.8, 3.7 and 3.1 seconds, so the path doesn't close into a plain circle, and n
// shifts the phases to keep the children apart.
void G_ChildOrbitOffset(vec3_t point, int n) {
    const double t = level.time;
    point[0] += float(15 * std::cos(t * 0.0013 + 26 * n));
    point[1] += float(25 * std::cos(t * 0.0017 + 17 * n));
    point[2] += float(25 * std::cos(t * 0.002 + 31 * n));
}

namespace {

// The opening of the three thinks: a flier's speed eases toward its cruise or attack speed, one
// physics step, the enemy check and the discharge. False when the step ended the creature.
bool Prelude(gentity *self, bool attacking) {
    // A swarm keeps the speed its map key gave it; only fliers are eased.
    if (!IsFixits(self)) {
        if (attacking && self->speed < FLIER_ATTACK_SPEED)
            self->speed += 10;
        else if (!attacking && self->speed > FLIER_SPEED)
            self->speed -= 10;
    }
    // A zero wait lets FollowPath look for a shortcut again once the creature is back on its path.
    if (attacking)
        self->wait = 0;
    // The next think is set before the step, since after a step that released the creature its
    // slot must not be written to.
    self->thinkTime = level.time + STEP_MS;
    if (!Step(self))
        return false;
    // This has to run before a think reads self->enemy: it clears an enemy that is dead, hidden or
    // repaired.
    G_CreatureEnemyValid(self);
    G_CreatureDischarge(self);
    return true;
}

void StartAttack(gentity *self) {
    self->thinkFunc = THINK_ATTACK;
    // The creature is still steered along its path in this think. The course toward the enemy
    // starts with the first attack think.
    if (self->activator)
        G_CreatureSteer(self, self->activator->currentOrigin, 0.3f, 1);
}

// The successor of the current path point the creature heads for: one it can see and reach,
// the nearest to the creature when several qualify.
gentity *ChooseSuccessor(gentity *self) {
    // The current path point must be set, which FollowPath sees to. The result is null when the
    // path ends here or when no successor can be seen and reached.
    if (!self->activator->target)
        return nullptr;
    gentity *best = nullptr;
    float bestDistance = 0;
    for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::targetname, self->activator->target));) {
        if (!gameImports.InVisibleSet(self->currentOrigin, e->currentOrigin) || !Reachable(self, e->currentOrigin))
            continue;
        const float d = DistanceSquared(e->currentOrigin, self->currentOrigin);
        if (!best || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

// Flies toward the current path point, or toward homePos when there is no path. On arrival it
// hands over to THINK_PATH, which moves on from point to point.
void FollowPath(gentity *self) {
    if (!self->activator) {
        if (self->target && self->target[0]) {
            G_CreaturePathStart(self);
            // A target that names no entity leaves the creature on its present course, and the
            // search is repeated at the next think.
            if (!self->activator)
                return;
        } else {
            // Within 16 units of home the creature stops and waits in THINK_PATH. A flier holds
            // its fire for three seconds first.
            if (DistanceSquared(self->homePos, self->currentOrigin) < 256) {
                if (!IsFixits(self))
                    self->nextAttackTime = level.time + 3000;
                G_StopObject(self);
                self->thinkFunc = THINK_PATH;
            } else {
                G_CreatureSteer(self, self->homePos, 0.3f, 1);
            }
            return;
        }
    }
    if (G_CreatureReachedPathPoint(self)) {
        if (!IsFixits(self))
            self->nextAttackTime = level.time + 3000;
        self->thinkFunc = THINK_PATH;
        return;
    }
    // Lets the creature skip the current point when it can already reach the next one. After one
    // such skip wait stays 1, and only an attack think sets it back to 0, so the creature doesn't
    // cut corner after corner.
    if (self->wait == 0) {
        if (gentity *next = ChooseSuccessor(self)) {
            self->activator = next;
            self->wait = 1;
        }
    }
    G_CreatureSteer(self, self->activator->currentOrigin, 0.3f, 1);
}

// Takes the first entity of the target name without testing sight or reach, unlike
// ChooseSuccessor. At the end of a path there is no successor, and the creature stays with the
// last point.
void AdvancePath(gentity *self) {
    if (self->activator && self->activator->target)
        if (gentity *next = G_FindByField(nullptr, &gentity::targetname, self->activator->target))
            self->activator = next;
}

// The swarm's repair of the breakable it holds, once within reach.
void Repair(gentity *self, gentity *broken) {
    if (broken->health < broken->max_health) {
        // The flag makes the sound and the start time happen once per repair. A second swarm that
        // arrives later joins the running repair instead of restarting its clock.
        if (!(broken->state.eFlags & EF_REPAIRING)) {
            broken->state.eFlags |= EF_REPAIRING;
            broken->stateTime = level.time;
            G_AddEvent(self, EV_GENERAL_SOUND, G_SoundConfigIndex(fixedSound));
        }
        // Full health comes back at the first think more than 1500 ms after the start. The rest of
        // the work, below, is done at the following think, when health no longer lies under the
        // maximum.
        if (broken->stateTime + 1500 < level.time)
            broken->health = broken->max_health;
        self->state.eFlags |= ES_SWARM_BOLTS;
        const float speed = self->speed;
        // The speed drops to 20 for this one steering call, so that the swarm hovers about the
        // breakable. Its own speed is then put back with the fraction cut off.
        self->speed = 20;
        G_CreatureSteer(self, broken->currentOrigin, 0.3f, 1);
        self->speed = std::trunc(speed);
        return;
    }
    if (broken->health == broken->max_health) {
        G_SetupBreakableModel(broken);
        broken->state.frame = 0;
        broken->state.eFlags = (broken->state.eFlags & ~ES_CYCLE_FRAMES) | ES_STEP_FRAMES;
        if (broken->target2)
            G_FireTargetsNamed(broken, self, broken->target2);
    }
    // A settling swarm forgets its path and makes this spot its home. Both fields have to go: with
    // target left in place, FollowPath would find the path again.
    if (self->spawnflags & FIXITS_SETTLE) {
        self->activator = nullptr;
        self->target = nullptr;
        VectorCopy(self->currentOrigin, self->homePos);
    }
    // Clearing the flag makes G_CreatureEnemyValid drop the breakable at the next think and keeps
    // later searches from choosing it.
    broken->svFlags &= ~SVF_BROKEN;
    self->state.eFlags &= ~ES_SWARM_BOLTS;
    self->thinkFunc = THINK_MAIN;
    self->nextAttackTime = level.time + 300;
    self->attackDebounceTime = level.time + 100;
}

} // namespace

// ---- the three thinks of fliers and swarms

void G_CreatureThink(gentity *self) {
    if (!Prelude(self, false))
        return;
    bool attack = false;
    if (IsFixits(self)) {
        // A swarm searches here only while nextAttackTime is still ahead, as in the 300 ms after a
        // repair. What it finds is kept as its enemy, and the attack starts once that time has
        // passed. A flier doesn't search here at all; it attacks an enemy it already has, such as
        // one given by G_CreaturePain.
        if (self->enemy)
            attack = self->nextAttackTime < level.time;
        else if (self->nextAttackTime > level.time && G_CreatureFindEnemy(self, false))
            attack = self->nextAttackTime < level.time;
    } else {
        attack = self->enemy && self->nextAttackTime < level.time;
    }
    if (attack)
        StartAttack(self);
    else
        FollowPath(self);
}

void G_CreaturePathThink(gentity *self) {
    if (!Prelude(self, false))
        return;
    const bool held = self->enemy || G_CreatureFindEnemy(self, false);
    // An enemy met too early is kept while the creature goes on along its path. Only when
    // nextAttackTime has passed does a swarm fly at it or a flier send its children.
    if (held && self->nextAttackTime < level.time) {
        if (IsFixits(self)) {
            self->thinkFunc = THINK_ATTACK;
            return;
        }
        // The old enemy is dropped so that the forced search has to see the player now. If it
        // does, the children go and the next wave waits 6 seconds; otherwise it tries again after
        // 1000 to 3000 ms.
        self->enemy = nullptr;
        if (G_CreatureFindEnemy(self, true)) {
            G_FlierWakeChildren(self);
            self->nextAttackTime = level.time + 6000;
        } else {
            self->nextAttackTime = level.time + 1000 + (Rand15() * 2001 >> 15);
        }
        return;
    }
    // Starting afresh, the creature goes straight to the successor of the first point. With no
    // target nothing is found, and a creature stopped at home stays there.
    if (!self->activator) {
        G_CreaturePathStart(self);
        AdvancePath(self);
    } else if (G_CreatureReachedPathPoint(self)) {
        AdvancePath(self);
    }
    if (self->activator)
        G_CreatureSteer(self, self->activator->currentOrigin, 0.3f, 1);
}

void G_CreatureAttackThink(gentity *self) {
    if (!Prelude(self, true))
        return;
    gentity *enemy = self->enemy;
    if (!enemy) {
        self->thinkFunc = THINK_MAIN;
        return;
    }
    // The splash radius is also the reach of the attack: by default a flier must come within 64
    // units of the eyes, and a swarm within 32 of the breakable's origin.
    const int r2 = self->splashRadius * self->splashRadius;
    if (IsFixits(self)) {
        if (DistanceSquared(enemy->currentOrigin, self->currentOrigin) < float(r2))
            Repair(self, enemy);
        else
            G_CreatureSteer(self, enemy->currentOrigin, 0.3f, 1);
        return;
    }
    vec3_t destination;
    EyeOf(enemy, destination);
    if (DistanceSquared(destination, self->currentOrigin) < float(r2)) {
        Sound(self, flierFireSound);
        self->thinkFunc = THINK_MAIN;
        // About 27 hours, in effect no further attack of its own. The arrival at a path point or
        // at home replaces it with three seconds.
        self->nextAttackTime = level.time + 99999999;
        self->attackDebounceTime = level.time + 2000;
    } else {
        G_CreatureSteer(self, destination, 0.3f, 1);
    }
}

void G_CreatureBounceTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (other != &gameEntities[ENTITYNUM_WORLD] || !trace)
        return;
    const float *normal = trace->plane.normal;
    if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0)
        return;
    // Turns the course mostly along the surface normal. Flying (1, 0, 0) into a wall facing (-1,
    // 0, 0) gives -0.4, which normalizes to a full reversal. Only movedir changes here, and the
    // next steering call blends from it.
    for (int i = 0; i < 3; i++)
        self->movedir[i] = float(double(self->movedir[i]) * 0.3 + double(normal[i]) * 0.7);
    VectorNormalize(self->movedir);
}

void G_CreaturePain(gentity *self, gentity *attacker, int damage) {
    // An enemy already held isn't exchanged for a new attacker, and an attacker of the creature's
    // own side is ignored.
    if (self->enemy || !attacker)
        return;
    if (attacker->noClientTeam != self->noClientTeam ||
        (attacker->client && attacker->client->playerTeam != self->noClientTeam))
        self->enemy = attacker;
}

void G_CreatureDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    if (self->target2)
        G_FireTargetsNamed(self, attacker, self->target2);
    // With damage and the callbacks off, no second hit can start the death again in the 100 ms
    // before THINK_EXPLODE. A dead flier's children find out for themselves, in G_FlierChildThink.
    self->takedamage = 0;
    self->painFunc = 0;
    self->dieFunc = 0;
    self->health = 0;
    self->thinkFunc = THINK_EXPLODE;
    self->thinkTime = level.time + STEP_MS;
}

// ---- mines

void SP_ambient_quelian_mine(gentity *ent) {
    Place(ent);
    ent->state.eType = ET_GENERAL;
    // For a mine pos1 is home: it drifts there, returns there, and measures from there how far out
    // a crewman may be hunted.
    VectorCopy(ent->state.origin, ent->pos1);
    ent->state.modelindex = G_ModelConfigIndex(mineModel);
    for (int i = 1; i <= 3; i++) {
        char name[64];
        snprintf(name, sizeof name, "sound/weapons/explosions/mine%d.wav", i);
        G_SoundConfigIndex(name);
    }
    if (ent->radius <= 0)
        ent->radius = 160;
    ent->speed = ent->speed <= 0 ? 40 : SpeedKey(ent->speed);
    // Only zero is replaced by the default. A negative value from the map stays, and
    // G_MineExplodeThink then leaves out the blast.
    if (!ent->splashDamage)
        ent->splashDamage = 30;
    if (!ent->splashRadius)
        ent->splashRadius = 64;
    ent->takedamage = 1;
    ent->dieFunc = DIE_MINE;
    ent->health = 1;
    ent->touchFunc = TOUCH_MINE;
    ent->thinkFunc = THINK_MINE;
    ent->thinkTime = level.time + STEP_MS;
    ent->noClientTeam = TEAM_VELQUOR;
    ent->state.eFlags |= ES_CYCLE_FRAMES;
    VectorSet(ent->mins, -8, -8, -30);
    VectorSet(ent->maxs, 8, 8, 8);
    ent->contents = CONTENTS_SOLID;
    ent->clipmask = MASK_MINE;
    gameImports.LinkIntoWorld(ent);
}

void G_MineThink(gentity *self) {
    // Two random bits must both be zero, so the mine looks for crewmen in about one think of four.
    if (!(rand() & 0x6000)) {
        static gentity *found[MAX_GENTITIES];
        const int n = G_EntitiesInRadius(self->currentOrigin, self, 1, found, self->radius);
        float best = 16777216;
        for (int i = 0; i < n; i++) {
            gentity *e = found[i];
            if (e == self || e == self->owner || !e->client || e->client->playerTeam != TEAM_HELMORAN ||
                (e->flags & FL_NOTARGET))
                continue;
            vec3_t eye;
            EyeOf(e, eye);
            const float d = DistanceSquared(eye, self->currentOrigin);
            // The crewman must be within the radius of the mine's home, not only of the mine, so
            // that a mine can't be led away step by step. Among those left the nearest to the mine
            // wins.
            if (DistanceSquared(eye, self->pos1) > self->radius * self->radius || d >= best)
                continue;
            // A first enemy cuts short a drift or a bounce still running, so the hunt begins in
            // this same think.
            if (!self->enemy)
                self->auxTime = 0;
            NPC_AssignEnemy(self, e);
            best = d;
        }
    }
    self->thinkTime = level.time + STEP_MS;
    // Until auxTime the mine keeps its course. Drifting and the bounces in G_MineTouch set it, and
    // without this the code below would steer over them at once.
    if (self->auxTime > level.time) {
        Step(self);
        return;
    }
    if (gentity *enemy = self->enemy) {
        vec3_t eye;
        EyeOf(enemy, eye);
        VectorSubtract(eye, self->currentOrigin, self->movedir);
        // The normalize returns the distance and leaves the direction in movedir. An enemy beyond
        // the radius or no longer in use is given up, and the mine turns home below.
        if (VectorNormalize(self->movedir) < self->radius && enemy->isUsed) {
            if (Step(self))
                G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, self->speed);
            return;
        }
        self->enemy = nullptr;
    }
    vec3_t dir;
    VectorSubtract(self->pos1, self->currentOrigin, dir);
    const float d = VectorNormalize(dir);
    // Home counts as reached within a quarter of the speed, 10 units for the default speed of 40.
    if (d > self->speed * 0.25f) {
        VectorCopy(dir, self->movedir);
        if (Step(self))
            G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, self->speed);
        return;
    }
    // At home a random vector is added to the direction, and the mine floats that way at a quarter
    // of its speed for 500 to 700 ms. Then it checks the distance to home again.
    for (int i = 0; i < 3; i++)
        self->movedir[i] = dir[i] + Crandom();
    self->auxTime = int(float(level.time) + 500 + 200 * float(Rand15()) / 32767.0f);
    if (Step(self))
        G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, self->speed * 0.25f);
}

void G_MineExplodeThink(gentity *self) {
    // While the fuse set by G_MineDie runs, the mine shakes by up to 1 degree in pitch and roll
    // and 3 in yaw. A mine set off by touch has this time zeroed and explodes at once.
    if (self->attackDebounceTime > level.time) {
        self->state.eFlags |= ES_PULSE_MODEL;
        const vec3_t jitter = { Crandom(), 3 * Crandom(), Crandom() };
        vec3_t angles;
        VectorAdd(self->currentAngles, jitter, angles);
        G_SetEntityAngles(self, angles);
        self->thinkTime = level.time + STEP_MS;
        return;
    }
    // Targets are fired in the name of enemy, which G_MineTouch and G_MineDie set to whoever set
    // the mine off.
    if (self->target)
        G_FireTargets(self, self->enemy);
    if (self->splashDamage > 0 && self->splashRadius > 0) {
        G_SpawnEventEntity(self->currentOrigin, EV_VELQUOR_MINE_EXPLODE);
        G_DamageInRadius(self->currentOrigin, self, self, float(self->splashDamage), float(self->splashRadius), 0);
    }
    MineSound(self);
    // The entity is gone after this, so the sound, the targets and the blast all come before it.
    G_ReleaseEntity(self);
}

void G_MineTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (other->client && other->client->playerTeam != 0 && other->client->playerTeam != self->noClientTeam) {
        // The think is called directly, so the mine is released inside the touch. Step reports
        // that to G_MineThink, which then leaves the mine alone.
        self->attackDebounceTime = 0;
        self->enemy = other;
        G_MineExplodeThink(self);
    } else if (other->classname && self->classname && Q_stricmp(other->classname, self->classname) == 0) {
        // Mines that meet keep their course for a second instead of setting each other off.
        G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, self->speed);
        self->auxTime = level.time + 1000;
    } else if (other - gameEntities >= ENTITYNUM_MAX_NORMAL) {
        // Against the world the mine backs off: movedir stays as it is and the negative speed
        // reverses the motion. auxTime keeps that up for a second.
        G_StartObjectMove(self, self->movedir, TRJ_STRAIGHT, -self->speed);
        self->auxTime = level.time + 1000;
    } else {
        G_StopObject(self);
    }
}

void G_MineDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    self->takedamage = 0;
    self->painFunc = 0;
    self->dieFunc = 0;
    self->health = 0;
    // Without a touch function, a crewman who bumps into the dying mine can't cut its fuse short.
    self->touchFunc = 0;
    self->thinkFunc = THINK_EXPLODE;
    self->thinkTime = level.time + STEP_MS;
    // The fuse lasts 300 to 500 ms, long enough for a few shakes in G_MineExplodeThink.
    self->attackDebounceTime = level.time + 300 + (Rand15() * 201 >> 15);
    self->enemy = attacker;
}

// ---- fliers and their children

void G_SpawnFlierChild(gentity *child, int n) {
    Place(child);
    child->state.eType = ET_CLIENT_THINK;
    child->svFlags |= SVF_NO_TELEPORT_SWEEP;
    VectorSet(child->mins, -8, -8, -8);
    VectorSet(child->maxs, 8, 8, 8);
    child->state.modelindex = 0;
    // With no contents and no clip mask a child passes through everything, so it can orbit and
    // strike without getting caught. Only an orphan is given a mask to collide with.
    child->contents = 0;
    child->state.apos.trType = TRJ_STRAIGHT;
    child->speed = 100;
    child->thinkFunc = THINK_CHILD;
    child->thinkTime = level.time + STEP_MS;
    child->painFunc = PAIN_CREATURE;
    child->dieFunc = DIE_CREATURE;
    child->classname = const_cast<char *>("flier_child");
    child->health = 40;
    child->takedamage = 0;
    child->clipmask = 0;
    child->noClientTeam = TEAM_VELQUOR;
    child->locked = 0;
    child->enemy = nullptr;
    child->clThinkFunc = CLTHINK_GLOW;
    // Zero means that the child escorts its flier. G_FlierWakeChildren puts a start time here, and
    // the child sets it back to zero when its strike is over.
    child->attackDebounceTime = 0;
    child->count = n;   // its orbit phase, fixed for its life
    gameImports.LinkIntoWorld(child);
}

void SP_ambient_quelian_fliers(gentity *ent) {
    Place(ent);
    ent->state.eType = ET_CLIENT_THINK;
    ent->state.modelindex = G_ModelConfigIndex(flierModel);
    G_SoundConfigIndex(flierFireSound);
    ent->speed = FLIER_SPEED;
    if (!ent->splashDamage)
        ent->splashDamage = 3;
    if (!ent->splashRadius)
        ent->splashRadius = 64;
    if (ent->radius <= 0)
        ent->radius = 512;
    if (!ent->health)
        ent->health = 40;
    ent->svFlags |= SVF_NO_TELEPORT_SWEEP;
    VectorSet(ent->mins, -20, -20, -20);
    VectorSet(ent->maxs, 20, 20, 20);
    ent->takedamage = 1;
    ent->contents = CONTENTS_BODY;
    ent->state.eFlags |= ES_CYCLE_FRAMES;
    ent->clipmask = MASK_FLIER;
    ent->painFunc = PAIN_CREATURE;
    ent->dieFunc = DIE_CREATURE;
    ent->noClientTeam = TEAM_VELQUOR;
    ent->thinkFunc = THINK_MAIN;
    ent->thinkTime = level.time + STEP_MS;
    ent->state.apos.trType = TRJ_STRAIGHT;
    ent->locked = 0;
    gameImports.LinkIntoWorld(ent);
    for (int i = 0; i < MAX_FLIER_CHILDREN; i++) {
        gentity *child = G_Spawn();
        // The origin must be copied first, because G_SpawnFlierChild places the child by its
        // state.origin. The owner is set right after, before the child can think; without an owner
        // it would be steered as an orphan.
        VectorCopy(ent->state.origin, child->state.origin);
        G_SpawnFlierChild(child, i);
        child->owner = ent;
    }
}

void G_FlierChildThink(gentity *self) {
    self->thinkTime = level.time + STEP_MS;
    if (!Step(self))
        return;
    // An orphan is already falling, so the point passed here isn't used. The call only adds the
    // next bit of gravity.
    if (!self->owner) {
        G_CreatureSteer(self, self->currentOrigin, 0.65f, 0);
        return;
    }
    // A flier's slot can be handed to a new entity; a child whose flier is gone is orphaned.
    gentity *flier = self->owner;
    if (!flier->isUsed || !flier->classname || Q_stricmp(flier->classname, "ambient_quelian_fliers") != 0) {
        // The trajectory type is set first because it is what sends G_CreatureSteer into its
        // falling branch. The new clip mask and touch function then let the child hit something
        // and burst.
        self->state.pos.trType = TRJ_FALL;
        self->touchFunc = TOUCH_CHILD_EXPLODE;
        self->owner = nullptr;
        self->clipmask = MASK_ORPHAN;
        G_CreatureSteer(self, self->currentOrigin, 0.65f, 0);
        return;
    }
    vec3_t goal;
    // Without a start time, or with one still ahead, the child stays with its flier. Once the time
    // has come it heads for the spot stored in pos1.
    if (self->attackDebounceTime == 0 || self->attackDebounceTime > level.time) {
        VectorCopy(flier->currentOrigin, goal);
    } else {
        VectorCopy(self->pos1, goal);
        // The orbit offset moves the goal by at most about 38 units from pos1, so a child that
        // follows its goal gets inside these 48 and the strike can end.
        if (DistanceSquared(self->currentOrigin, self->pos1) < 48 * 48) {
            self->attackDebounceTime = 0;
            self->clThinkFunc = CLTHINK_GLOW;
        } else {
            // A striking child does this small damage at each think of its flight, not just at the
            // end.
            G_DamageInRadius(self->currentOrigin, self, self, 4, 36, MOD_VELQUOR);
        }
    }
    G_ChildOrbitOffset(goal, self->count);
    const float dist = std::sqrt(DistanceSquared(goal, self->currentOrigin));
    // The top speed grows with the distance: 5 up to 48 units, then 6.25 more per unit, for
    // example 330 at 100 units, up to 805 at 176, where both formulas meet. This brakes the child
    // before it overshoots.
    const float limit = dist > 176 ? 805 : dist >= 48 ? 5 + (dist - 48) * 6.25f : 5;
    // Speeding up is limited to 90 a think, but slowing down to the limit takes effect at once.
    self->speed = std::min(self->speed + 90, limit);
    G_CreatureSteer(self, goal, 0.65f, 0);
}

// Runs inside the orphan's own physics step, so Step returns false to G_FlierChildThink after the
// release here.
void G_ChildExplodeTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    G_DamageInRadius(self->currentOrigin, self, self, 1, 36, MOD_VELQUOR);
    CG_MineBurst(self->currentOrigin);
    MineSound(self);
    G_ReleaseEntity(self);
}

// ---- repair swarms

void SP_ambient_quelian_fixits(gentity *ent) {
    Place(ent);
    G_SpawnKeyFloat("radius", "20", &ent->radius);
    G_SpawnKeyFloat("speed", "100", &ent->speed);
    ent->speed = SpeedKey(ent->speed);
    G_SpawnKeyInt("count", "6", &ent->count);
    G_SpawnKeyFloat("random", "40", &ent->random);
    if (ent->count > MAX_SWARM) {
        G_PrintToConsole("ambient_quelian_fixits:  count was exceeded!");
        ent->count = MAX_SWARM;
    }
    // The client game sizes the swarm by it; a negative count is an empty swarm.
    ent->count = std::max(ent->count, 0);
    ent->splashRadius = 32;
    ent->state.loopSound = G_SoundConfigIndex(whisperSound);
    G_SoundConfigIndex(fixedSound);
    VectorSet(ent->pos1, Crandom() * 360, Crandom() * 360, 0);
    // Scales with the speed, up to 40 percent of it either way, so the speed key has to be read
    // and capped before this.
    VectorSet(ent->pos2, Crandom() * 0.4f * ent->speed, Crandom() * 0.4f * ent->speed, 0);
    // Both trajectories start with no motion, so the swarm hangs in place until its first think
    // steers it.
    ent->state.pos.trType = TRJ_STRAIGHT;
    VectorCopy(ent->currentOrigin, ent->state.pos.trBase);
    VectorClear(ent->state.pos.trDelta);
    ent->state.pos.trTime = level.time;
    ent->state.eType = ET_CLIENT_THINK;
    ent->state.apos.trType = TRJ_STRAIGHT;
    VectorCopy(ent->state.angles, ent->state.apos.trBase);
    VectorClear(ent->state.apos.trDelta);
    ent->state.apos.trTime = level.time;
    ent->thinkFunc = THINK_MAIN;
    ent->thinkTime = level.time + STEP_MS;
    ent->clipmask = MASK_FIXITS;
    ent->touchFunc = TOUCH_BOUNCE;
    ent->clThinkFunc = CLTHINK_SWARM;
    ent->locked = 1;
    ent->noClientTeam = TEAM_VELQUOR;
    ent->svFlags |= SVF_NO_TELEPORT_SWEEP | SVF_NONCLIENT_ENEMY;
    gameImports.LinkIntoWorld(ent);
}
