// A ribbon whose head moves like any primitive and whose tail follows at a set distance: the
// streaks behind sparks and debris.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

// Moves a ribbon's head and drags its tail behind, then draws the pair as one flat quad. Advance
// moves the head first and then pulls the old tail to the set length along the line between them,
// so the ribbon swings round gradually when the path curves. Render widens that line sideways, and
// the creators start head and tail at one point.
bool FXTrail::Advance() {
    Move();
    length += lengthRate * float(cg.frametime) * 0.001f;
    // A length that shrinks past zero would put the tail ahead of the head, so it restarts at 1.
    // From 8 at a rate of -32 that happens after about 250 ms.
    if (length < 0)
        length = 1;
    vec3_t back;
    VectorSubtract(tail, origin, back);
    VectorNormalize(back);   // the tail sits on the head until the head has moved
    VectorMA(origin, length, back, tail);
    GrowScale();
    FadeAlpha();
    BlendColour();
    return true;
}

void FXTrail::Render() {
    vec3_t side;
    FX_SideVector(origin, tail, side);
    const float h = 0.5f * scale;
    polyVert verts[4];
    // The corners go across the head and back across the tail, so the outline does not cross
    // itself. The texture's second coordinate runs from head to tail.
    VectorMA(origin, -h, side, verts[0].xyz);
    VectorMA(origin, h, side, verts[1].xyz);
    VectorMA(tail, h, side, verts[2].xyz);
    VectorMA(tail, -h, side, verts[3].xyz);
    static const float st[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (int c = 0; c < 4; c++) {
        verts[c].st[0] = st[c][0];
        verts[c].st[1] = st[c][1];
    }
    FillColour(verts, 4);
    FX_AddPolygon(shader, 4, verts);
}

FXTrail *FX_CreateTrailEx(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                          const vec3_t startColour, const vec3_t endColour, int shader, float length,
                          float lengthRate, float width, float widthRate, float startAlpha, float endAlpha,
                          float elasticity, float life, int flags) {
    if (!FX_CanCreate())
        return nullptr;
    FXTrail *t = new FXTrail;
    FX_CopyOrClear(origin, t->origin);
    VectorCopy(t->origin, t->tail);
    FX_CopyOrClear(velocity, t->velocity);
    FX_CopyOrClear(acceleration, t->acceleration);
    FX_SetColours(t, startColour, endColour);
    t->shader = shader;
    t->length = length;
    t->lengthRate = lengthRate;
    // The width is kept in the shared scale field, which is how GrowScale comes to change it;
    // length has its own rate in Advance.
    t->scale = width;
    t->scaleRate = widthRate;
    FX_SetAlphas(t, startAlpha, endAlpha);
    t->elasticity = elasticity;
    t->flags = flags;
    FX_ScheduleEffect(t, FX_EndTimeAfter(life));
    return t;
}

FXTrail *FX_CreateTrail(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration, int shader, int flags,
                        float length, float lengthRate, float width, float widthRate, float startAlpha,
                        float endAlpha, float elasticity, float life) {
    return FX_CreateTrailEx(origin, velocity, acceleration, fxWhite, fxWhite, shader, length, lengthRate, width,
                            widthRate, startAlpha, endAlpha, elasticity, life, flags);
}
