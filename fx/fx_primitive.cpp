// The base of every effect primitive: the shared per-frame steps (move, accelerate, grow, fade,
// blend) and the way every primitive turns its colour and alpha into vertex bytes.
#include "fx/fx_local.h"
#include "cgame/cg_local.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
float FrameSeconds() { return float(cg.frametime) * 0.001f; }

// 0 .. 1; anything else, a number that is not one included, becomes the nearer end (NaN: 0).
float Clamp01(float v) {
    if (!(v > 0))
        return 0;
    return v > 1 ? 1 : v;
}

byte ToByte(float v) { return byte(int(255 * Clamp01(v))); }
} // namespace

FXPrimitive::FXPrimitive() {
    // Every field starts cleared, so a field a creator does not fill is never read undefined.
    VectorClear(origin);
    VectorClear(direction);
    VectorClear(velocity);
    VectorClear(acceleration);
    flags = 0;
    startAlpha = endAlpha = alpha = pulseFrequency = 0;
    VectorClear(startColour);
    VectorClear(endColour);
    VectorClear(colour);
    scaleRate = scale = elasticity = 0;
    startTime = endTime = 0;
    shader = 0;
}

float FXPrimitive::LifeFraction() const {
    // A primitive that never expires stays at the start of its life; one whose life has no
    // length (placed and ended in the same millisecond) is at its end, not at 0 / 0.
    if (endTime == FX_NEVER_EXPIRES)
        return 0;
    const float span = float(int64_t(endTime) - int64_t(startTime));   // the ends may lie far apart
    if (!(span > 0))
        return 1;
    return float(cg.time - startTime) / span;
}

bool FXPrimitive::ShouldCull() {
    vec3_t d;
    VectorSubtract(origin, cg.refdef.viewOrigin, d);
    if (DotProduct(d, cg.refdef.viewAxis[0]) < 0)
        return true;
    return DotProduct(d, d) < 256;
}

bool FXPrimitive::Advance() {
    Move();
    GrowScale();
    FadeAlpha();
    BlendColour();
    return true;
}

void FXPrimitive::Accelerate() {
    const float dt = FrameSeconds();
    VectorMA(velocity, dt, acceleration, velocity);
}

void FXPrimitive::Move() {
    Accelerate();
    const float dt = FrameSeconds();
    vec3_t p;
    for (int i = 0; i < 3; i++)
        p[i] = origin[i] + velocity[i] * dt + velocity[i] * (dt * dt * 0.5f);
    if (!(flags & FXF_COLLIDE)) {
        VectorCopy(p, origin);
        return;
    }
    traceResult_t tr;
    memset(&tr, 0, sizeof tr);
    CG_TraceMove(&tr, origin, nullptr, nullptr, p, -1, 1);
    if (tr.allsolid || tr.startsolid || tr.fraction >= 1) {
        VectorCopy(p, origin);
        return;
    }
    // A hit: the velocity at the moment of impact is reflected on the surface and loses what the
    // elasticity does not keep; the primitive stays where it is this frame.
    vec3_t v;
    VectorMA(velocity, tr.fraction * dt, acceleration, v);
    const float *n = tr.plane.normal;
    const float vn = DotProduct(v, n);
    for (int i = 0; i < 3; i++)
        velocity[i] = (v[i] - 2 * vn * n[i]) * elasticity;
    if (n[2] > 0 && velocity[2] < 40)
        VectorClear(velocity);
}

void FXPrimitive::GrowScale() {
    scale += scaleRate * float(cg.frametime) * 0.001f;
    if (!(scale > 0))
        scale = 0;
}

void FXPrimitive::FadeAlpha() {
    float t = LifeFraction();
    if (flags & FXF_HOLD) {
        if (t > 0.75f) {
            flags &= ~FXF_HOLD;
            startTime = cg.time;   // the fade starts now and runs to the unchanged end time
        }
        t = 0;
    }
    alpha = float(double(startAlpha) * (1.0 - double(t)) + double(endAlpha) * double(t));
    if (flags & FXF_PULSE)
        alpha = alpha + 0.5f * alpha * std::sin(float(cg.time - startTime) * 0.00628f * pulseFrequency);
    alpha = Clamp01(alpha);
    if (flags & FXF_FLICKER)
        alpha = alpha * float(rand() & 0x7fff) / 32767;
}

void FXPrimitive::BlendColour() {
    const float t = LifeFraction();
    for (int i = 0; i < 3; i++) {
        float c = startColour[i] * (1 - t) + endColour[i] * t;
        if (!(flags & FXF_ALPHA_BLEND))
            c *= alpha;
        colour[i] = Clamp01(c);
    }
}

void FXPrimitive::FillColour(polyVert *verts, int count) const {
    const byte a = (flags & FXF_ALPHA_BLEND) ? ToByte(alpha) : 255;
    const byte r = ToByte(colour[0]), g = ToByte(colour[1]), b = ToByte(colour[2]);
    for (int i = 0; i < count; i++) {
        verts[i].modulate[0] = r;
        verts[i].modulate[1] = g;
        verts[i].modulate[2] = b;
        verts[i].modulate[3] = a;
    }
}
