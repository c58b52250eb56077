// The spawner draws nothing: it calls an effect function at intervals for its life, from where
// it stands or from the local entity it follows, and only while it is in front of the viewer and
// within its cull radius.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

#include <climits>

namespace {
// cg.time + delay + r x variance, r in -1 .. 1, kept inside the int range.
int NextFiring(int delay, float variance) {
    const double next = double(cg.time) + double(delay) + double(FX_Crandom()) * double(variance);
    if (!(next > double(INT_MIN)))
        return INT_MIN;
    return next >= double(INT_MAX) ? INT_MAX : int(next);
}
} // namespace

void FXSpawner::Move() {
    if (followed)
        VectorCopy(followed->ref.origin, origin);
}

bool FXSpawner::ShouldCull() {
    vec3_t d;
    VectorSubtract(origin, cg.refdef.viewOrigin, d);
    if (DotProduct(d, cg.refdef.viewAxis[0]) < 0)
        return true;
    const float radius = float(cullRadius);   // squared in floats: a large radius must not overflow
    return DotProduct(d, d) > radius * radius;
}

bool FXSpawner::Advance() {
    Move();
    Accelerate();
    GrowScale();
    FadeAlpha();
    if (ShouldCull())
        return true;
    if (nextTime >= cg.time)
        return true;
    if (callback)
        callback(origin, direction, velocity, Parameters());
    nextTime = NextFiring(delay, variance);
    return !(flags & FXF_ONCE);
}

FXSpawner *FX_CreateSpawnerEx(const vec3_t origin, const vec3_t direction, const vec3_t velocity,
                              const vec3_t parameters, int delay, int flags, float variance, float life,
                              fxSpawnerFunc_t callback, localEntity *followed, int cullRadius) {
    if (!FX_CanCreate())
        return nullptr;
    FXSpawner *s = new FXSpawner;
    FX_CopyOrClear(origin, s->origin);
    FX_CopyOrClear(direction, s->direction);
    FX_CopyOrClear(velocity, s->velocity);
    FX_CopyOrClear(parameters, s->Parameters());
    s->delay = delay;
    s->flags = flags;
    s->variance = variance;
    s->callback = callback;
    s->followed = followed;
    s->cullRadius = cullRadius;
    s->nextTime = (flags & FXF_DELAYED) ? NextFiring(delay, variance) : cg.time;
    FX_ScheduleEffect(s, FX_EndTimeOrSelf(life));
    return s;
}

FXSpawner *FX_CreateSpawner(const vec3_t origin, const vec3_t direction, const vec3_t velocity,
                            const vec3_t parameters, int delay, fxSpawnerFunc_t callback, float variance, float life,
                            localEntity *followed, int cullRadius) {
    return FX_CreateSpawnerEx(origin, direction, velocity, parameters, delay, 0, variance, life, callback, followed,
                              cullRadius);
}
