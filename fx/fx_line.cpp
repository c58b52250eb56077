// Beams drawn as ribbons that turn about their length to face the viewer: the straight line with
// optional end caps, the line that narrows from start to end, and the Bezier ribbon whose control
// points can drift. The joined segment drawer is shared with the electric bolt.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

namespace {
// Builds textured quads and triangles from a centre line, a sideways vector and half-widths, and
// submits them as polygons. The creators fill a primitive, keep the requested end point in target
// and pass the finished object to the scheduler. From then on its virtual methods move, cull and
// draw it. A straight line is one quad, the narrowing line three triangles, and a curve is a chain
// of segments whose shared edge is carried in a join record.
void SetVert(polyVert &v, const vec3_t xyz, float s, float t) {
    VectorCopy(xyz, v.xyz);
    v.st[0] = s;
    v.st[1] = t;
}

// p + a x side (a signed half-width), optionally pushed along u by b.
void Corner(const vec3_t p, const vec3_t side, float a, const vec3_t u, float b, vec3_t out) {
    for (int i = 0; i < 3; i++)
        out[i] = p[i] + side[i] * a + u[i] * b;
}

// Passed with b = 0 where a corner needs the sideways offset alone.
const vec3_t noPush = { 0, 0, 0 };
} // namespace

// Draws one piece of a ribbon and leaves its far edge in join for the next piece. The caller must
// clear join->drawn before the first piece of a ribbon.
void FX_DrawSegment(const FXPrimitive *primitive, fxSegmentJoin_t *join, const vec3_t p0, const vec3_t p1,
                    float width, float t0, float t1) {
    vec3_t side;
    FX_SideVector(p0, p1, side);
    const float h = 0.5f * width;
    vec3_t a, b, c, d;
    if (!join->drawn) {
        Corner(p0, side, -h, noPush, 0, a);
        Corner(p0, side, h, noPush, 0, b);
    } else {
        // Reusing the previous far edge keeps the ribbon closed at a bend, where the two side
        // vectors differ. lastD is on the minus side and lastC on the plus side; swapping them
        // would twist the quad.
        VectorCopy(join->lastD, a);
        VectorCopy(join->lastC, b);
    }
    Corner(p1, side, h, noPush, 0, c);
    Corner(p1, side, -h, noPush, 0, d);
    polyVert verts[4];
    SetVert(verts[0], a, 0, t0);
    SetVert(verts[1], b, 1, t0);
    SetVert(verts[2], c, 1, t1);
    SetVert(verts[3], d, 0, t1);
    primitive->FillColour(verts, 4);
    FX_AddPolygon(primitive->shader, 4, verts);
    VectorCopy(c, join->lastC);
    VectorCopy(d, join->lastD);
    join->drawn = true;
}

// One end in front of the viewer is enough to keep the line, since part of it may be in view.
bool FXLine::ShouldCull() { return FX_BehindViewer(origin) && FX_BehindViewer(end); }

// Runs only for retracting lines, pulling the end back toward the origin as the life passes.
void FXLine::Move() {
    if (!(flags & FXF_RETRACT))
        return;
    vec3_t u;
    // The full length is measured to target, because end is overwritten on each call and would
    // make the shortening compound.
    VectorSubtract(target, origin, u);
    const float length = VectorNormalize(u);   // start on target: nothing to retract along
    const float t = LifeFraction();
    // A line of 100 units has its end at 75 after a quarter of its life and at the origin when the
    // life is over.
    VectorMA(origin, length * (1 - t), u, end);
}

// Draws the body as one quad: s runs across the width from 0 to 1 and t along the length from 0 to
// textureLength. The caps, if asked for, reuse the same vertex array.
void FXLine::Render() {
    vec3_t side;
    FX_SideVector(origin, end, side);
    const float h = 0.5f * scale;
    vec3_t a, b, c, d;
    Corner(origin, side, -h, noPush, 0, a);
    Corner(origin, side, h, noPush, 0, b);
    Corner(end, side, h, noPush, 0, c);
    Corner(end, side, -h, noPush, 0, d);
    polyVert verts[4];
    SetVert(verts[0], a, 0, 0);
    SetVert(verts[1], b, 1, 0);
    SetVert(verts[2], c, 1, textureLength);
    SetVert(verts[3], d, 0, textureLength);
    // Colours all four vertices once; SetVert changes position and texture coordinates only, so
    // the caps below inherit these colours.
    FillColour(verts, 4);
    FX_AddPolygon(shader, 4, verts);
    if (!(flags & FXF_END_CAPS))
        return;
    vec3_t u;
    VectorSubtract(end, origin, u);
    VectorNormalize(u);
    const float w = 2 * h;
    // The start cap extends against u, so its sides are swapped relative to the end cap. That
    // keeps both caps in the same winding order.
    Corner(origin, side, h, noPush, 0, a);
    Corner(origin, side, -h, noPush, 0, b);
    Corner(origin, side, -h, u, -w, c);
    Corner(origin, side, h, u, -w, d);
    SetVert(verts[0], a, 0, 0.02f);
    SetVert(verts[1], b, 1, 0.1f);
    SetVert(verts[2], c, 1, 0.9f);
    SetVert(verts[3], d, 0, 0.9f);
    FX_AddPolygon(capShader, 4, verts);
    Corner(end, side, -h, noPush, 0, a);
    Corner(end, side, h, noPush, 0, b);
    Corner(end, side, h, u, w, c);
    Corner(end, side, -h, u, w, d);
    SetVert(verts[0], a, 0, 0.1f);
    SetVert(verts[1], b, 1, 0.05f);
    SetVert(verts[2], c, 1, 0.9f);
    SetVert(verts[3], d, 0, 0.9f);
    FX_AddPolygon(capShader, 4, verts);
}

// Covers the shape with three triangles that share the centre of the start edge: one to the whole
// end edge, and one on each side to fill up to the start corners. Widths 2 and 6 give half-widths
// of 1 and 3.
void FXLine2::Render() {
    vec3_t side;
    FX_SideVector(origin, end, side);
    const float h1 = 0.5f * scale, h2 = 0.5f * endWidth, L = textureLength;
    vec3_t endMinus, endPlus, startMinus, startPlus;
    Corner(end, side, -h2, noPush, 0, endMinus);
    Corner(end, side, h2, noPush, 0, endPlus);
    Corner(origin, side, -h1, noPush, 0, startMinus);
    Corner(origin, side, h1, noPush, 0, startPlus);
    polyVert verts[3];
    SetVert(verts[0], origin, 0.5f, 0);
    SetVert(verts[1], endMinus, 1, L);
    SetVert(verts[2], endPlus, 0, L);
    FillColour(verts, 3);
    FX_AddPolygon(shader, 3, verts);
    // Vertex 0 and the colours stay in place from the first triangle; only the two outer vertices
    // are replaced.
    SetVert(verts[1], endMinus, 0, L);
    SetVert(verts[2], startMinus, 0, L);
    FX_AddPolygon(shader, 3, verts);
    SetVert(verts[1], endPlus, 0, L);
    SetVert(verts[2], startPlus, 0, L);
    FX_AddPolygon(shader, 3, verts);
}

// control1 is tested as well because a curve can bulge into view while both of its ends are behind
// the viewer.
bool FXBezier::ShouldCull() {
    return FX_BehindViewer(origin) && FX_BehindViewer(end) && FX_BehindViewer(control1);
}

// Drifts the control points and updates alpha, width and colour. The end points are not touched,
// and it returns true in every case, so the curve does not end itself from here.
bool FXBezier::Advance() {
    // Frame time is in milliseconds while velocities and accelerations are per second.
    const float dt = float(cg.frametime) * 0.001f;
    float *points[2] = { control1, control2 };
    float *velocities[2] = { controlVelocity1, controlVelocity2 };
    const float *accelerations[2] = { controlAcceleration1, controlAcceleration2 };
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 3; i++) {
            // Velocity is advanced before the position, so the point already moves at the new
            // speed: an acceleration of 40 over 0.05 s adds 2 first.
            velocities[k][i] += accelerations[k][i] * dt;
            points[k][i] = points[k][i] + velocities[k][i] * dt + velocities[k][i] * (dt * dt * 0.5f);
        }
    FadeAlpha();
    GrowScale();
    BlendColour();
    return true;
}

// Samples the cubic curve at 17 points and joins them into one ribbon of constant width.
void FXBezier::Render() {
    // The join is a member and still holds the last edge of the previous draw; without this reset
    // the ribbon would start from there.
    join.drawn = false;
    const bool wrap = flags & FXF_WRAP_TEXTURE;
    const double T = wrap ? textureLength : 1;
    vec3_t previous;
    VectorCopy(origin, previous);
    // Step 0 lands on the origin itself, so its segment has no length and serves to set up the
    // join for step 1.
    for (int step = 0; step <= 16; step++) {
        const double f = step / 16.0, g = 1 - f;
        vec3_t point;
        // The weights add up to 1; halfway along they are 1/8, 3/8, 3/8 and 1/8, so the curve
        // touches only its end points and is merely pulled toward the controls.
        for (int i = 0; i < 3; i++)
            point[i] = float(g * g * g * origin[i] + 3 * f * g * g * control1[i] + 3 * f * f * g * control2[i] +
                             f * f * f * end[i]);
        // When wrapping, a segment gets a sixteenth of the texture length: with T = 4, step 8 runs
        // from 2 to 2.25. Otherwise each segment shows the whole texture.
        const float t0 = wrap ? float(T * f) : 0, t1 = wrap ? float(T * (f + 1 / 16.0)) : 1;
        FX_DrawSegment(this, &join, previous, point, scale, t0, t1);
        VectorCopy(point, previous);
    }
}

FXLine *FX_CreateLineEx(const vec3_t start, const vec3_t end, const vec3_t startColour, const vec3_t endColour,
                        int shader, int flags, float textureLength, float width, float widthRate, float startAlpha,
                        float endAlpha, float life) {
    if (!FX_CanCreate())
        return nullptr;
    FXLine *l = new FXLine;
    FX_CopyOrClear(start, l->origin);
    FX_CopyOrClear(end, l->end);
    // Move needs the original end after it has started to shorten the line.
    VectorCopy(l->end, l->target);
    FX_SetColours(l, startColour, endColour);
    l->shader = shader;
    l->flags = flags;
    l->textureLength = textureLength;
    if (flags & FXF_TEXTURE_PER_UNIT) {
        // The value is the length of one repeat; a repeat of no length would divide by zero and
        // leave the texture coordinate infinite, so the texture then runs once along the line.
        vec3_t d;
        VectorSubtract(l->end, l->origin, d);
        // A line of 100 units with a repeat length of 25 gets 4 repeats. The count is worked out
        // once, so a later retraction squeezes the same repeats into less length.
        l->textureLength = textureLength > 0 ? VectorLength(d) / textureLength : 1;
    }
    l->scale = width;
    l->scaleRate = widthRate;
    FX_SetAlphas(l, startAlpha, endAlpha);
    // Scheduling comes last, when the fields are complete.
    FX_ScheduleEffect(l, FX_EndTimeAfter(life));
    return l;
}

FXLine *FX_CreateLine(const vec3_t start, const vec3_t end, int shader, int flags, float textureLength, float width,
                      float widthRate, float startAlpha, float endAlpha, float life) {
    // Goes through the call table rather than straight to the function above, so a replaced table
    // entry also applies to plain white lines.
    return fxCalls.FX_CreateLineEx(start, end, fxWhite, fxWhite, shader, flags, textureLength, width, widthRate,
                                   startAlpha, endAlpha, life);
}

// Here textureLength is used as the repeat count as it stands; FXF_TEXTURE_PER_UNIT is not
// evaluated.
FXLine2 *FX_CreateLine2(const vec3_t start, const vec3_t end, int shader, int flags, float textureLength,
                        float startWidth, float startWidthRate, float endWidth, float endWidthRate, float startAlpha,
                        float endAlpha, float life) {
    if (!FX_CanCreate())
        return nullptr;
    FXLine2 *l = new FXLine2;
    FX_CopyOrClear(start, l->origin);
    FX_CopyOrClear(end, l->end);
    VectorCopy(l->end, l->target);
    FX_SetColours(l, fxWhite, fxWhite);
    l->shader = shader;
    l->flags = flags;
    l->textureLength = textureLength;
    l->scale = startWidth;
    l->scaleRate = startWidthRate;
    l->endWidth = endWidth;
    l->endWidthRate = endWidthRate;
    FX_SetAlphas(l, startAlpha, endAlpha);
    FX_ScheduleEffect(l, FX_EndTimeAfter(life));
    return l;
}

// Vectors may be null and then count as zero, so a curve with still control points can leave out
// the velocities and accelerations.
FXBezier *FX_CreateBezierEx(const vec3_t start, const vec3_t end, const vec3_t control1, const vec3_t control2,
                            const vec3_t controlVelocity1, const vec3_t controlVelocity2, float width,
                            float widthRate, float startAlpha, float endAlpha, float life,
                            const vec3_t controlAcceleration1, const vec3_t controlAcceleration2,
                            const vec3_t startColour, const vec3_t endColour, int shader, int flags) {
    if (!FX_CanCreate())
        return nullptr;
    FXBezier *b = new FXBezier;
    FX_CopyOrClear(start, b->origin);
    FX_CopyOrClear(end, b->end);
    VectorCopy(b->end, b->target);
    FX_CopyOrClear(control1, b->control1);
    FX_CopyOrClear(control2, b->control2);
    FX_CopyOrClear(controlVelocity1, b->controlVelocity1);
    FX_CopyOrClear(controlVelocity2, b->controlVelocity2);
    FX_CopyOrClear(controlAcceleration1, b->controlAcceleration1);
    FX_CopyOrClear(controlAcceleration2, b->controlAcceleration2);
    b->textureLength = 1;   // callers that wrap the texture along the curve set their own
    b->scale = width;
    b->scaleRate = widthRate;
    FX_SetAlphas(b, startAlpha, endAlpha);
    FX_SetColours(b, startColour, endColour);
    b->shader = shader;
    b->flags = flags;
    FX_ScheduleEffect(b, FX_EndTimeAfter(life));
    return b;
}

FXBezier *FX_CreateBezier(const vec3_t start, const vec3_t end, const vec3_t control1, const vec3_t control2,
                          const vec3_t controlVelocity1, const vec3_t controlVelocity2, float width, float widthRate,
                          float startAlpha, float endAlpha, float life, const vec3_t controlAcceleration1,
                          const vec3_t controlAcceleration2, int shader, int flags) {
    return FX_CreateBezierEx(start, end, control1, control2, controlVelocity1, controlVelocity2, width, widthRate,
                             startAlpha, endAlpha, life, controlAcceleration1, controlAcceleration2, fxWhite,
                             fxWhite, shader, flags);
}
