// Client-side thinks: the server entity's client-think number runs one of these every drawn
// frame, for entities of the client-think type. Each draws from the live server entity and the
// client entity of the same number, and a few write their state back into the server entity.
#include "cgame/cg_local.h"
#include "fx/fx_public.h"
#include "game/g_cgame.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { DLIGHT_RETURNS = 0x8, SVF_LIGHT_SENT = 0x20, ELECTRIC_FLAGS = 0x800 };

// The phases of a dynamic light: the ramp from the start colour to the final one and back,
// then the fades in and out of the start colour.
enum { LIGHT_RAMP_UP, LIGHT_RAMP_DOWN, LIGHT_FADE_IN, LIGHT_FADE_OUT };

float Random() { return float(rand() & 0x7fff) / 32767; }
float Crandom() { return (Random() - 0.5f) * 2; }

// The client entity of a server entity; null for a number the table does not hold.
centity_t *ClientEntityOf(const gentity *self) {
    const int n = self->state.number;
    return n >= 0 && n < MAX_GENTITIES ? &cg_entities[n] : nullptr;
}

// Where a light sits: a snapshot-interpolated entity at its drawn place, any other at its origin.
void LightPosition(const gentity *ent, vec3_t out) {
    const centity_t *cent = ClientEntityOf(ent);
    if (cent && ent->state.pos.trType == TRJ_STILL_LERP)
        VectorCopy(cent->lerpOrigin, out);
    else
        VectorCopy(ent->currentOrigin, out);
}

void BlueGlow(const vec3_t origin, float scale) {
    fxCalls.FX_CreateSprite(origin, nullptr, nullptr, cgi_LoadShader("gfx/misc/blueparticle"), 0, scale, 0, 1, 0.5f, 0,
                            0, 25);
}

} // namespace

// The light's phase lives in auxTime, the phase's start in painDebounceTime and its being on in
// locked: the fields the map entity keeps them in.
void CG_DLightThink(gentity *self) {
    if (!self)
        return;
    gentity *s = self;
    const float duration = s->speed;
    const int elapsed = cg.time - s->painDebounceTime;
    // A light with no ramp time has finished its ramp at once, rather than dividing by zero.
    float f = duration > 0 ? float(elapsed) / duration : 1;
    int &phase = s->auxTime;
    auto startPhase = [&](int next) {
        phase = next;
        s->painDebounceTime = cg.time;
        f = 0;
    };
    if (f >= 1) {
        const float beyond = float(elapsed) - duration;
        switch (phase) {
        case LIGHT_RAMP_UP:
            if (!(s->spawnflags & DLIGHT_RETURNS))
                f = 0;
            else if (beyond - s->wait >= 0)
                startPhase(LIGHT_RAMP_DOWN);
            else
                f = 1;
            break;
        case LIGHT_RAMP_DOWN:
            if (beyond - s->radius >= 0)
                startPhase(LIGHT_RAMP_UP);
            else
                f = 1;
            break;
        case LIGHT_FADE_IN:
            startPhase(LIGHT_RAMP_UP);
            break;
        case LIGHT_FADE_OUT:
            s->locked = 0;
            s->clThinkFunc = 0;
            s->state.eType = ET_GENERAL;
            s->svFlags &= ~SVF_LIGHT_SENT;
            return;
        }
    }
    const float *from = s->startRGBA, *to = s->finalRGBA;
    vec4_t colour;
    switch (phase) {
    case LIGHT_RAMP_UP:
        for (int k = 0; k < 4; k++)
            colour[k] = from[k] + (to[k] - from[k]) * f;
        break;
    case LIGHT_RAMP_DOWN:
        for (int k = 0; k < 4; k++)
            colour[k] = to[k] + (from[k] - to[k]) * f;
        break;
    case LIGHT_FADE_IN:
        memcpy(colour, from, sizeof colour);
        colour[3] = f * from[3];
        break;
    case LIGHT_FADE_OUT:
        memcpy(colour, from, sizeof colour);
        colour[3] = from[3] - f * from[3];
        break;
    default:
        return;   // a phase no light has gives no colour to show
    }
    vec3_t position;
    LightPosition(s->owner ? s->owner : s, position);
    cgi_AddDynamicLight(position, colour[3] * 10, colour[0], colour[1], colour[2]);
}

void CG_SwarmThink(gentity *self) {
    if (centity_t *cent = ClientEntityOf(self))
        fxCalls.CG_OrbitingGlowThink(cent);
}

void CG_GlowBoltThink(gentity *self) {
    const centity_t *cent = self ? ClientEntityOf(self) : nullptr;
    if (!cent)
        return;
    BlueGlow(cent->lerpOrigin, 12 + 8 * Random());
    for (int bolt = 0; bolt < 3; bolt++) {
        if (Random() <= 0.4f)
            continue;
        vec3_t direction, end;
        for (float &d : direction)
            d = Crandom();
        for (int k = 0; k < 3; k++)
            end[k] = cent->lerpOrigin[k] + direction[k] * (20 + 10 * Random());
        fxCalls.FX_CreateElectricity(cent->lerpOrigin, end, cgi_LoadShader("gfx/effects/electric_velquor"),
                                     ELECTRIC_FLAGS, 1, 1 + 2 * Random(), 0, 0.7f, 0, 50);
    }
}

void CG_GlowThink(gentity *self) {
    const centity_t *cent = self ? ClientEntityOf(self) : nullptr;
    if (cent)
        BlueGlow(cent->lerpOrigin, 6 + 4 * Random());
}

// Two tubes from the entity's underside to just below its enemy's head.
void CG_EnemyBeamThink(gentity *self) {
    const centity_t *cent = ClientEntityOf(self);
    const centity_t *enemy = self->enemy && self->enemy->client ? ClientEntityOf(self->enemy) : nullptr;
    if (!cent || !enemy) {
        self->clThinkFunc = 0;
        return;
    }
    vec3_t forward, right, left, rightPoint, target;
    AngleVectors(cent->lerpAngles, forward, right, nullptr);
    for (int k = 0; k < 3; k++) {
        const float down = k == 2 ? 15 : 0;
        left[k] = cent->lerpOrigin[k] - 6 * forward[k] - 12 * right[k] - down;
        rightPoint[k] = cent->lerpOrigin[k] - 6 * forward[k] + 12 * right[k] - down;
        target[k] = enemy->headPoint[k] + 2 * right[k] - (k == 2 ? 8 : 0);
    }
    CG_AddTubeBeam(rightPoint, target, forward, 3);
    VectorMA(target, -4, right, target);
    CG_AddTubeBeam(left, target, forward, 3);
}

void CG_MineBurst(const vec3_t point) {
    const vec3_t rise = { 0, 0, 20 };
    for (int n = 0; n < 8; n++) {
        vec3_t at;
        for (int k = 0; k < 3; k++)
            at[k] = point[k] + 5 * Random();
        const float scale = 3 + 2 * Random();
        fxCalls.FX_CreateSprite(at, rise, nullptr, cgi_LoadShader("gfx/misc/blueparticle"), 0, scale, -scale, 1, 1, 0,
                                0, 1000);
    }
}
