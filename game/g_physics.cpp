// Physics objects: thrown loose objects and the ambient creatures fly along their trajectory,
// stepped every 100 ms against the world, and touch what stops them. The teleporter sweep here is
// also what carries missiles through teleport triggers, which only clients touch on their own.
#include "game/g_physics.h"
#include "shared/surfaceflags.h"

#include <cmath>

namespace {
// Spawns loose objects, starts and stops their flight, and moves them by one world trace per 100
// ms think. The trajectory in state.pos drives everything: a new course needs its base, time and
// velocity set together, because each step evaluates it from that base. A step commits the traced
// position first, then sweeps for teleport triggers, and last reports what blocked the move, since
// a teleport makes the trace result out of date.
enum { OBJECT_THINK = 23, MAX_SWEPT = 1024 };
constexpr int OBJECT_STEP_MS = 100;
const vec3_t zeroVector = { 0, 0, 0 };
bool SameVector(const vec3_t a, const vec3_t b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool Finite(const vec3_t v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
} // namespace

gentity *G_SpawnObject(gentity *owner, const vec3_t origin, const vec3_t angles, int model, int frame, int trType) {
    gentity *ent = G_Spawn();
    if (!ent)
        return nullptr;
    ent->thinkFunc = OBJECT_THINK;
    ent->thinkTime = level.time + OBJECT_STEP_MS;
    ent->classname = const_cast<char *>("object");
    ent->state.modelindex = model;
    ent->startFrame = ent->endFrame = ent->state.frame = frame;
    VectorSet(ent->mins, -4, -4, -4);
    VectorSet(ent->maxs, 4, 4, 4);
    ent->state.eFlags |= EF_SIZE_FROM_MODEL;
    ent->state.eType = ET_GENERAL;
    ent->owner = owner;
    ent->clipmask = 1;
    G_PlaceAt(ent, origin);
    ent->state.pos.trType = trType;
    VectorCopy(origin, ent->state.pos.trBase);
    ent->state.pos.trTime = level.time;
    VectorClear(ent->state.pos.trDelta);
    VectorCopy(angles, ent->state.angles);
    VectorCopy(angles, ent->state.apos.trBase);
    ent->state.apos.trTime = level.time;
    VectorClear(ent->state.apos.trDelta);
    gameImports.LinkIntoWorld(ent);
    return ent;
}

// Normalises dir in place, so the caller's vector changes. The finite check comes after that,
// which also catches bad values the normalising itself produces; such a move stops the object
// where it is.
void G_StartObjectMove(gentity *ent, vec3_t dir, int trType, float speed) {
    // A touch during the step may have released the object; its slot must not start thinking.
    if (!ent->isUsed)
        return;
    VectorNormalize(dir);
    if (!Finite(dir) || !std::isfinite(speed)) {
        G_StopObject(ent);
        return;
    }
    ent->state.pos.trType = trType;
    VectorCopy(ent->currentOrigin, ent->state.pos.trBase);
    VectorScale(dir, speed, ent->state.pos.trDelta);
    ent->state.pos.trTime = level.time;
    // An object that already has a think keeps both it and its due time, so a new push does not
    // delay the next step.
    if (!ent->thinkFunc) {
        ent->thinkFunc = OBJECT_THINK;
        ent->thinkTime = level.time + OBJECT_STEP_MS;
    }
}

// Leaves the think running: a stopped object still wakes every 100 ms, finds its position
// unchanged and returns early, ready for a later push.
void G_StopObject(gentity *ent) {
    ent->state.pos.trType = TRJ_STILL;
    VectorClear(ent->state.pos.trDelta);
    VectorCopy(ent->currentOrigin, ent->state.origin);
    VectorCopy(ent->currentOrigin, ent->state.pos.trBase);
}

void G_RunObjectPhysics(gentity *ent) {
    // Rearmed before any early return, so no path through the step can end the object's thinking.
    ent->thinkTime = level.time + OBJECT_STEP_MS;
    vec3_t prev, next;
    VectorCopy(ent->currentOrigin, prev);
    EvaluateTrajectory(&ent->state.pos, level.time, next);
    // NaN compares unequal even to itself, so a broken position gets past this test and reaches
    // the finite check below.
    if (SameVector(next, ent->currentOrigin))
        return;
    // A trajectory gone out of range stops where the object is instead of flying off with it.
    if (!Finite(next)) {
        G_StopObject(ent);
        return;
    }
    traceResult_t tr;
    const int pass = ent->owner ? ent->owner->state.number : ent->state.number;
    gameImports.TraceMove(&tr, ent->currentOrigin, ent->mins, ent->maxs, next, pass, ent->clipmask);
    // A trace that starts in solid or cannot advance leaves the object in place. Its fraction is
    // forced to 0 so that the test for a free move below cannot mistake it for one.
    if (!tr.allsolid && !tr.startsolid && tr.fraction != 0) {
        VectorCopy(tr.endpos, ent->currentOrigin);
        gameImports.LinkIntoWorld(ent);
    } else {
        tr.fraction = 0;
    }
    // The flag left by a teleport buys one step without a sweep, then clears.
    if (ent->state.eFlags & ES_TELEPORTED) {
        ent->state.eFlags &= ~ES_TELEPORTED;
    } else if (!(ent->svFlags & SVF_NO_TELEPORT_SWEEP)) {
        G_TouchTeleportersAlongPath(ent, prev);
        if (ent->state.eFlags & ES_TELEPORTED)
            return;
    }
    if (tr.fraction == 1)
        return;
    // Other trajectory types keep their course after a hit; a falling object rests where the trace
    // ended.
    if (ent->state.pos.trType == TRJ_FALL)
        G_StopObject(ent);
    // A trace that names no entity ran into the world.
    const int hit = tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_NONE ? tr.entityNum : ENTITYNUM_WORLD;
    GEntity_TouchFunc(ent, &gameEntities[hit], &tr);
}

void G_TouchTeleportersAlongPath(gentity *ent, const vec3_t prev) {
    if (SameVector(ent->state.pos.trDelta, zeroVector))
        return;
    vec3_t size, d;
    VectorSubtract(ent->maxs, ent->mins, size);
    // Samples lie one box diagonal apart, at least 1 unit so a point-sized missile still advances
    // the loop. A box of 8 units a side gives 13.9, so a move of 50 units samples at 0, 13.9, 27.7
    // and 41.6.
    const float step = std::fmax(VectorLength(size), 1.0f);
    VectorSubtract(ent->currentOrigin, prev, d);
    const float length = VectorNormalize(d);
    static gentity *found[MAX_SWEPT];
    for (float t = 0; t <= length; t += step) {
        vec3_t p, lo, hi, boxLo, boxHi;
        VectorMA(ent->currentOrigin, t, d, p);
        // A coarse box gathers candidates; the entity's own box at the sample decides the touch.
        const vec3_t reach = { 40, 40, 52 };
        VectorSubtract(p, reach, lo);
        VectorAdd(p, reach, hi);
        VectorAdd(p, ent->mins, boxLo);
        VectorAdd(p, ent->maxs, boxHi);
        const int n = gameImports.EntitiesTouchingBox(lo, hi, found, MAX_SWEPT);
        for (int i = 0; i < n; i++) {
            gentity *trigger = found[i];
            if (trigger->state.eType != ET_TELEPORT_TRIGGER || !trigger->touchFunc ||
                !(trigger->contents & CONTENTS_TRIGGER) || !gameImports.EntityTouchesBox(boxLo, boxHi, trigger))
                continue;
            const traceResult_t none{};
            GEntity_TouchFunc(trigger, ent, &none);
        }
    }
}
