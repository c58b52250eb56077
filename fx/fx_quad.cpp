// Flat primitives fixed in the world: the quad lies in the plane of its normal and can turn,
// grow and fade; the triangle has three given corners and only fades and changes colour.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

// Takes the place of the base step and leaves out Move, so the quad stays where it was created.
// The alpha is worked out before the colour because BlendColour multiplies by it when
// FXF_ALPHA_BLEND is not set.
bool FXQuad::Advance() {
    roll += rollRate * float(cg.frametime) * 0.001f;
    // One correction is enough as long as a frame turns the quad by no more than a full turn: 350
    // degrees plus 36 gives 386, which becomes 26.
    if (roll > 360)
        roll -= 360;
    if (roll < 0)
        roll += 360;
    GrowScale();
    FadeAlpha();
    BlendColour();
    return true;
}

// Only the first axis is set before the spin; FX_SpinAboutForward has to supply the other two,
// which span the plane of the quad.
void FXQuad::Render() {
    vec3_t axis[3];
    VectorCopy(normal, axis[0]);
    FX_SpinAboutForward(axis, roll);
    const float h = 0.5f * scale;
    // The corners run round the edge in order, and the texture coordinates follow the same order.
    // Swapping two neighbours would fold the quad across itself.
    static const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
    static const float st[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    polyVert verts[4];
    for (int c = 0; c < 4; c++) {
        for (int i = 0; i < 3; i++)
            verts[c].xyz[i] = origin[i] + axis[1][i] * (corners[c][0] * h) + axis[2][i] * (corners[c][1] * h);
        verts[c].st[0] = st[c][0];
        verts[c].st[1] = st[c][1];
    }
    // Writes only the colour bytes, so positions and texture coordinates must already be set.
    // FX_AddPolygon then reads all of them.
    FillColour(verts, 4);
    FX_AddPolygon(shader, 4, verts);
}

// The origin is just the first corner, so the middle of the three is tested instead; 0.333 stands
// for a third.
bool FXTri::ShouldCull() {
    vec3_t centroid;
    for (int i = 0; i < 3; i++)
        centroid[i] = (origin[i] + second[i] + third[i]) * 0.333f;
    return FX_BehindViewer(centroid);
}

void FXTri::Render() {
    polyVert verts[3];
    VectorCopy(origin, verts[0].xyz);
    VectorCopy(second, verts[1].xyz);
    VectorCopy(third, verts[2].xyz);
    static const float st[3][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 } };
    for (int c = 0; c < 3; c++) {
        verts[c].st[0] = st[c][0];
        verts[c].st[1] = st[c][1];
    }
    FillColour(verts, 3);
    FX_AddPolygon(shader, 3, verts);
}

FXQuad *FX_CreateQuadEx(const vec3_t origin, const vec3_t normal, const vec3_t velocity, const vec3_t acceleration,
                        const vec3_t startColour, const vec3_t endColour, float scale, float scaleRate,
                        float startAlpha, float endAlpha, float roll, float rollRate, float elasticity, float life,
                        int shader) {
    // Asked before the allocation, so a refused quad leaves nothing to free.
    if (!FX_CanCreate())
        return nullptr;
    FXQuad *q = new FXQuad;
    FX_CopyOrClear(origin, q->origin);
    FX_CopyOrClear(normal, q->normal);
    FX_CopyOrClear(velocity, q->velocity);
    FX_CopyOrClear(acceleration, q->acceleration);
    FX_SetColours(q, startColour, endColour);
    q->scale = scale;
    // A rate of -4 is stored as -16 units per second, which takes 2.8 units off the side in 175
    // milliseconds.
    q->scaleRate = 4 * scaleRate;
    FX_SetAlphas(q, startAlpha, endAlpha);
    q->roll = roll;
    q->rollRate = rollRate;
    q->elasticity = elasticity;
    q->shader = shader;
    // Scheduling comes last, when the fields above are filled in.
    FX_ScheduleEffect(q, FX_EndTimeAfter(life));
    return q;
}

FXQuad *FX_CreateQuad(const vec3_t origin, const vec3_t normal, const vec3_t velocity, const vec3_t acceleration,
                      float scale, float scaleRate, float startAlpha, float endAlpha, float roll, float rollRate,
                      float elasticity, float life, int shader) {
    return FX_CreateQuadEx(origin, normal, velocity, acceleration, fxWhite, fxWhite, scale, scaleRate, startAlpha,
                           endAlpha, roll, rollRate, elasticity, life, shader);
}

FXTri *FX_CreateTriEx(const vec3_t first, const vec3_t second, const vec3_t third, const vec3_t startColour,
                      const vec3_t endColour, int shader, float startAlpha, float endAlpha, float life, int flags) {
    if (!FX_CanCreate())
        return nullptr;
    FXTri *t = new FXTri;
    // The first corner goes into the base class's origin; only the other two need fields of their
    // own.
    FX_CopyOrClear(first, t->origin);
    FX_CopyOrClear(second, t->second);
    FX_CopyOrClear(third, t->third);
    FX_SetColours(t, startColour, endColour);
    t->shader = shader;
    FX_SetAlphas(t, startAlpha, endAlpha);
    t->flags = flags;
    FX_ScheduleEffect(t, FX_EndTimeAfter(life));
    return t;
}

FXTri *FX_CreateTri(const vec3_t first, const vec3_t second, const vec3_t third, int shader, int flags,
                    float startAlpha, float endAlpha, float life) {
    return FX_CreateTriEx(first, second, third, fxWhite, fxWhite, shader, startAlpha, endAlpha, life, flags);
}
