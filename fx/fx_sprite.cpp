// View-facing squares: the sprite moves, grows, fades and turns by itself; the particle leaves
// all of its per-frame behaviour to the callback of the effect that made it.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

// Makes and draws flat squares that face the viewer. The creators fill in a primitive and hand it
// to the effect table, which owns it from then on and calls Advance and Render on it. Both kinds
// share FacingSquare for their corners and differ in Advance: a sprite updates itself, while a
// particle asks its callback. The shorter creators pass fxWhite as both colours, so those
// primitives are not tinted over their life.
const vec3_t fxWhite = { 1, 1, 1 };

namespace {
// The square facing the viewer, turned by roll degrees about the view direction.
void FacingSquare(const FXPrimitive *p, float roll, const float st[4][2], polyVert verts[4]) {
    // The spin works on a copy, since the view axes are shared by everything else drawn this
    // frame.
    vec3_t axis[3];
    for (int i = 0; i < 3; i++)
        VectorCopy(cg.refdef.viewAxis[i], axis[i]);
    if (roll != 0)
        FX_SpinAboutForward(axis, roll);
    // scale is the full side of the square: a scale of 10 reaches 5 units each way from the
    // origin.
    const float h = 0.5f * p->scale;
    // The corners run around the edge of the square, and the callers' st tables follow the same
    // order; changing one alone would twist the texture.
    static const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
    for (int c = 0; c < 4; c++) {
        for (int i = 0; i < 3; i++)
            verts[c].xyz[i] = p->origin[i] + axis[1][i] * (corners[c][0] * h) + axis[2][i] * (corners[c][1] * h);
        verts[c].st[0] = st[c][0];
        verts[c].st[1] = st[c][1];
    }
}

// rate is in degrees per second and frametime in milliseconds. At 400 degrees per second a 50 ms
// frame adds 20, so 350 becomes 370 and wraps to 10. One turn at most is taken off or added per
// call.
float Turn(float roll, float rate) {
    roll += rate * float(cg.frametime) * 0.001f;
    if (roll > 360)
        roll -= 360;
    if (roll < 0)
        roll += 360;
    return roll;
}
} // namespace

bool FXSprite::Advance() {
    // Returning false makes the effect pass delete the sprite, which would otherwise outstay its
    // life by as much as the clock went back.
    if (startTime > cg.time)   // the client clock went back
        return false;
    Move();
    roll = Turn(roll, rollRate);
    GrowScale();
    FadeAlpha();
    BlendColour();
    return true;
}

void FXSprite::Render() {
    // The sprite's texture is turned half a turn against the particle's.
    static const float st[4][2] = { { 0, 0 }, { 0, -1 }, { -1, -1 }, { -1, 0 } };
    polyVert verts[4];
    FacingSquare(this, roll, st, verts);
    FillColour(verts, 4);
    FX_AddPolygon(shader, 4, verts);
}

// A callback that returns false ends the particle at once. Without a callback it stands still,
// since nothing here applies its velocity or rates, until its end time.
bool FXParticle::Advance() { return callback ? callback(this, userData) : true; }

void FXParticle::Render() {
    // Hiding affects drawing alone: Advance still runs, so the callback can clear the flag and
    // show the particle again.
    if (flags & FXF_HIDDEN)
        return;
    static const float st[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    polyVert verts[4];
    FacingSquare(this, roll, st, verts);
    FillColour(verts, 4);
    FX_AddPolygon(shader, 4, verts);
}

FXSprite *FX_CreateSpriteEx(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                            const vec3_t startColour, const vec3_t endColour, int shader, float scale, float scaleRate,
                            float startAlpha, float endAlpha, float rollRate, float elasticity, float life, int flags) {
    // No sprite is made while the frame time is not positive, so callers that touch the result
    // must test it for null.
    if (!FX_CanCreate())
        return nullptr;
    FXSprite *s = new FXSprite;
    FX_CopyOrClear(origin, s->origin);
    FX_CopyOrClear(velocity, s->velocity);
    FX_CopyOrClear(acceleration, s->acceleration);
    FX_SetColours(s, startColour, endColour);
    s->shader = shader;
    s->scale = scale;
    s->scaleRate = scaleRate;
    FX_SetAlphas(s, startAlpha, endAlpha);
    s->rollRate = rollRate;
    s->elasticity = elasticity;
    s->flags = flags;
    // Scheduling stamps the start and end times and passes ownership to the table. The fields must
    // be filled in before this.
    FX_ScheduleEffect(s, FX_EndTimeAfter(life));
    return s;
}

FXSprite *FX_CreateSprite(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration, int shader, int flags,
                          float scale, float scaleRate, float startAlpha, float endAlpha, float rollRate,
                          float elasticity, float life) {
    // Goes through the fxCalls table, so whatever function is installed there is the one used.
    // flags moves from the middle of the list to its end.
    return fxCalls.FX_CreateSpriteEx(origin, velocity, acceleration, fxWhite, fxWhite, shader, scale, scaleRate,
                                     startAlpha, endAlpha, rollRate, elasticity, life, flags);
}

FXParticle *FX_CreateParticleEx(void *userData, const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                                const vec3_t startColour, const vec3_t endColour, float scale, float scaleRate,
                                float startAlpha, float endAlpha, float rollRate, float elasticity, float life,
                                int shader, int flags, fxParticleThink_t callback) {
    if (!FX_CanCreate())
        return nullptr;
    FXParticle *p = new FXParticle;
    // The pointer is stored as given, so what it points to must stay valid for as long as the
    // callback uses it.
    p->userData = userData;
    FX_CopyOrClear(origin, p->origin);
    FX_CopyOrClear(velocity, p->velocity);
    FX_CopyOrClear(acceleration, p->acceleration);
    FX_SetColours(p, startColour, endColour);
    p->scale = scale;
    p->scaleRate = scaleRate;
    FX_SetAlphas(p, startAlpha, endAlpha);
    p->rollRate = rollRate;
    p->elasticity = elasticity;
    p->shader = shader;
    p->flags = flags;
    p->callback = callback;
    FX_ScheduleEffect(p, FX_EndTimeAfter(life));
    return p;
}

FXParticle *FX_CreateParticle(void *userData, const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                              int shader, int flags, float scale, float scaleRate, float startAlpha, float endAlpha,
                              float rollRate, float elasticity, float life, fxParticleThink_t callback) {
    return FX_CreateParticleEx(userData, origin, velocity, acceleration, fxWhite, fxWhite, scale, scaleRate,
                               startAlpha, endAlpha, rollRate, elasticity, life, shader, flags, callback);
}
