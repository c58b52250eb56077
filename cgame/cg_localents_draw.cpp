// The per-frame drawing of the local entities: each kind's look over its life, the pieces'
// flight and bounce, and the end of life.
#include "cgame/cg_local.h"
#include "bg/bg_trajectory.h"

#include <cmath>
#include <cstring>

namespace {
enum { RF_LOW_LIGHT = 0x80, RF_CAP_FRAMES = 0x400 };
enum { CONTENTS_DROP_PIECE = int(0x80000000u) };   // a piece landing in these contents is removed

// A colour term as a byte; a fraction can leave 0..1 when a creator starts a life in the future.
byte ColourByte(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : byte(v); }

// The light of an explosion holds for half its life, then dies away.
void AddFadingLight(const localEntity *le) {
    if (le->light == 0)
        return;
    const float frac = float(cg.time - le->startTime) / float(le->endTime - le->startTime);
    // With light 300 and a life of 1000 ms, age 250 gives 300 and age 750 gives 300 * (1 - 0.25 *
    // 2) = 150. A start still in the future gives a negative fraction and so full light.
    const float intensity = frac < 0.5f ? le->light : le->light * (1.0f - (frac - 0.5f) * 2.0f);
    cgi_AddDynamicLight(le->ref.origin, intensity, le->lightColor[0], le->lightColor[1], le->lightColor[2]);
}

void AddAnimModel(localEntity *le) {
    const int now = cg.time;
    if (le->lifeRate > 0) {
        // Here lifeRate is in frames per millisecond: 0.02 at age 130 gives f = 2.6, so oldFrame
        // 2, frame 3 and backLerp 0.4, the old frame's share.
        const float f = float(now - le->startTime) * le->lifeRate;
        // 8388608 is 2^23; floats that large have no fraction left to floor.
        float k = std::fabs(f) >= 8388608.0f ? f : std::floor(f);
        if (k < 0)
            k = 0;
        le->ref.renderFlags |= RF_CAP_FRAMES;
        le->ref.oldFrame = int(k);
        le->ref.frame = int(k) + 1;
        le->ref.backLerp = 1.0f - (f - k);
    }
    if (le->leFlags & LEF_FADE_COLOUR) {
        const float left = 1.0f - float(now - le->startTime) / float(le->endTime - le->startTime);
        // Only the colour darkens, since alpha stays 255. A quarter into the life, left is 0.75
        // and the byte is 191.
        const byte c = ColourByte(left * 255);
        le->ref.shaderRGBA[0] = le->ref.shaderRGBA[1] = le->ref.shaderRGBA[2] = c;
        le->ref.shaderRGBA[3] = 255;
    }
    cgi_AddSceneEntity(&le->ref);
    AddFadingLight(le);
}

void AddGrowSprite(const localEntity *le) {
    // Work on a copy, so the stored ref keeps its own type, colour and radius.
    refEntity ref = le->ref;
    ref.reType = SHAPE_SPRITE;
    ref.shaderRGBA[0] = ref.shaderRGBA[1] = ref.shaderRGBA[2] = ref.shaderRGBA[3] = 255;
    const float v = float(le->endTime - cg.time) / float(le->endTime - le->startTime);
    // The drawn radius runs from 30 to nearly 72 times le->radius; with a quarter of the life left
    // it is 61.5 times. A future start is held at 30.
    const float g = v > 1 ? 0 : (1 - v) * 42;
    ref.shapeParams[3] = le->radius * 30 + le->radius * g;   // the sprite's radius
    cgi_AddSceneEntity(&ref);
    AddFadingLight(le);
}

// A smoke sprite the viewer stands inside would fill the screen; it is removed instead.
bool TooCloseToView(const localEntity *le) {
    vec3_t d;
    VectorSubtract(le->ref.origin, cg.refdef.viewOrigin, d);
    return std::sqrt(DotProduct(d, d)) < le->radius;
}

// The sprite kinds that fade by the life left.
void AddFadingSprite(localEntity *le) {
    // Here lifeRate must be 1 / lifetime for rem to run from 1 down to 0. With 500 ms left of
    // 2000, rem is 0.25; a color[3] of 0.8 then gives alpha 51, and radius 40 grows to 40 * 0.75 +
    // 8 = 38.
    const float rem = float(le->endTime - cg.time) * le->lifeRate;
    le->ref.shaderRGBA[3] = ColourByte(rem * 255 * le->color[3]);
    switch (le->leType) {
    case LE_MOVE_GROW_FADE:
        if (!(le->leFlags & LEF_KEEP_RADIUS))
            le->ref.shapeParams[3] = le->radius * (1 - rem) + 8;
        EvaluateTrajectory(&le->pos, cg.time, le->ref.origin);
        break;
    case LE_DROP_GROW_FADE:
        // trDelta[2] serves as the whole drop over the life, not as a speed: base 100, delta 16
        // and rem 0.25 put the sprite at 88.
        le->ref.origin[2] = le->pos.trBase[2] - le->pos.trDelta[2] * (1 - rem);
        le->ref.shapeParams[3] = le->radius * (1 - rem) + 16;
        break;
    default:   // LE_GROW_FADE
        le->ref.shapeParams[3] = le->radius * (1 - rem) + 8;
        break;
    }
    // Tested after the move, against the creator's radius and not the grown one. Once freed, the
    // entity must not be touched again.
    if (TooCloseToView(le)) {
        CG_FreeLocalEntity(le);
        return;
    }
    cgi_AddSceneEntity(&le->ref);
}

void AddColourFade(localEntity *le) {
    // All four channels fade together, alpha included: a colour term of 0.5 at half life gives 63.
    const float e = float(le->endTime - cg.time) * le->lifeRate * 255;
    for (int i = 0; i < 4; i++)
        le->ref.shaderRGBA[i] = ColourByte(le->color[i] * e);
    cgi_AddSceneEntity(&le->ref);
}
} // namespace

// Mirrors the velocity about the hit plane, scales it by bounceFactor and restarts the trajectory
// at the hit point. Velocity (100, 0, -200) on a flat floor with factor 0.5 becomes (50, 0, 100).
void CG_ReflectVelocity(localEntity *le, const traceResult_t *trace) {
    // The velocity is taken at the moment of impact: time 1000, frametime 50 and fraction 0.5 give
    // 975.
    const int hitTime = int(float(cg.time - cg.frametime) + float(cg.frametime) * trace->fraction);
    vec3_t v;
    EvaluateTrajectoryDelta(&le->pos, hitTime, v);
    const float dot = DotProduct(v, trace->plane.normal);
    VectorMA(v, -2 * dot, trace->plane.normal, v);
    VectorScale(v, le->bounceFactor, le->pos.trDelta);
    VectorCopy(trace->endpos, le->pos.trBase);
    le->pos.trTime = cg.time;
    const float vz = le->pos.trDelta[2];
    // A piece comes to rest if it began in solid, or if it leaves an upward-facing surface rising
    // slower than 40. Walls and ceilings never settle it this way.
    if (trace->startsolid ||
        (trace->plane.normal[2] > 0 && (vz < 40 || vz < -float(cg.frametime) * vz)))
        le->pos.trType = TRJ_STILL;
}

void CG_AddPiece(localEntity *le) {
    const int now = cg.time;
    if (le->pos.trType == TRJ_STILL) {
        if (le->endTime - now > 999) {
            cgi_AddSceneEntity(&le->ref);
            return;
        }
        // The last second it sinks into the floor; the stored origin stays where it came to rest.
        refEntity sunk = le->ref;
        sunk.renderFlags |= RF_LOW_LIGHT;
        // Copied before the origin is lowered, so the lighting point stays at the resting place.
        VectorCopy(sunk.origin, sunk.lightingOrigin);
        // With 250 ms left it has sunk 0.75 * 16 = 12 units.
        sunk.origin[2] -= (1.0f - float(le->endTime - now) / 1000.0f) * 16;
        cgi_AddSceneEntity(&sunk);
        return;
    }

    vec3_t next;
    EvaluateTrajectory(&le->pos, now, next);
    const vec3_t noBox = { 0, 0, 0 };
    traceResult_t trace;
    // Sweeps a point from the last free position to the trajectory's position now, so a fast piece
    // cannot skip through a thin wall between frames.
    CG_TraceMove(&trace, le->ref.origin, noBox, noBox, next, le->traceSkip, 1);
    if (trace.fraction == 1.0f) {
        VectorCopy(next, le->ref.origin);
        if (le->leFlags & LEF_TUMBLE) {
            vec3_t angles;
            EvaluateTrajectory(&le->angles, now, angles);
            CG_AnglesToAxis(angles, le->ref.axis);
            // The axis is rebuilt from the angles each time, so the scale held in radius has to be
            // applied again.
            for (int i = 0; i < 3; i++)
                VectorScale(le->ref.axis[i], le->radius, le->ref.axis[i]);
        }
        cgi_AddSceneEntity(&le->ref);
        return;
    }
    if (cgi_ContentsAt(trace.endpos, 0) & CONTENTS_DROP_PIECE) {
        CG_FreeLocalEntity(le);
        return;
    }
    CG_ReflectVelocity(le, &trace);
    cgi_AddSceneEntity(&le->ref);
}

void CG_AddTransientEntities() {
    localEntity *next;
    localEntity *const active = CG_ActiveLocalEntities();
    for (localEntity *le = active->next; le != active; le = next) {
        next = le->next;   // the step may free this one
        // Freeing at endTime itself guarantees every step at least 1 ms of life left.
        if (cg.time >= le->endTime) {
            CG_FreeLocalEntity(le);
            continue;
        }
        switch (le->leType) {
        case LE_IDLE: break;
        case LE_ANIM_MODEL: AddAnimModel(le); break;
        case LE_GROW_SPRITE: AddGrowSprite(le); break;
        case LE_PIECE: CG_AddPiece(le); break;
        case LE_MOVE_GROW_FADE:
        case LE_DROP_GROW_FADE:
        case LE_GROW_FADE: AddFadingSprite(le); break;
        case LE_COLOUR_FADE: AddColourFade(le); break;
        case LE_TEMP_LIGHT: AddFadingLight(le); break;
        default: CG_ErrorMessage("Bad leType: %i", le->leType);
        }
    }
}

void CG_AddLocalEntities() { CG_AddTransientEntities(); }
