// The grenade launcher: the glow of a grenade in flight, the primary explosion, the alternate
// grenade's shrapnel burst with its delayed fragment streaks, and the missile impact.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"

#include <cstdlib>

namespace {
const vec3_t worldUp = { 0, 0, 1 };

// The null test must come before the length is taken. A usable direction is returned as the
// caller's own pointer and is not normalized, so (0, 0, 5) stays as it is.
const float *Dir(const vec3_t d) { return d && VectorLength(d) > 0 ? d : worldUp; }
}   // namespace

void grenadefunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    fxCalls.FX_CreateSprite(g, nullptr, nullptr, cgi_LoadShader("gfx/misc/dkorangeparticle"), 0, FX_Uniform(16, 48), 0,
                            0.2f, 0.2f, 0, 0, 1);
    // The larger yellow glow is added on about half of the calls. With a life of 1 for both
    // sprites, this makes the grenade flicker.
    if (rand() & 1)
        fxCalls.FX_CreateSprite(g, nullptr, nullptr, cgi_LoadShader("gfx/misc/yellowparticle"), 0, FX_Uniform(48, 96),
                                0, 0.2f, 0.2f, 0, 0, 1);
}

// Draws the glow of the alternate grenade and, when there is a server entity, a streak from its
// previous position. That position is kept in the server entity's pos2 between calls.
void altgrenadefunc(centity_t *cent) {
    if (!cent)
        return;
    const float *g = cent->lerpOrigin;
    gentity *server = cent->gent;
    vec3_t u, at;
    VectorCopy(server ? server->state.pos.trDelta : cent->currentState.pos.trDelta, u);
    if (VectorNormalize(u) == 0)
        VectorCopy(worldUp, u);
    // The glow quads sit 1.4 units ahead of the grenade along its flight, facing the same way, so
    // the grenade does not cover them.
    VectorMA(g, 1.4f, u, at);
    fxCalls.FX_CreateQuad(at, u, nullptr, nullptr, FX_Uniform(12, 44), 0, 0.75f, 0.75f, 0, 0, 0, 1,
                          cgi_LoadShader("gfx/misc/dkorangeparticle"));
    if (rand() & 1)
        fxCalls.FX_CreateQuad(at, u, nullptr, nullptr, FX_Uniform(28, 60), 0, 0.5f, 0.5f, 0, 0, 0, 1,
                              cgi_LoadShader("gfx/misc/yellowparticle"));
    // Without a server entity there is nowhere to remember the last position, so there is no
    // streak.
    if (!server)
        return;
    const vec3_t hot = { 1, 1, 0.4f }, cool = { 1, 0.5f, 0 };
    // Launched (the server game's flag): a thin bright streak; otherwise a wide faint one.
    if (server->activeFlag)
        fxCalls.FX_CreateLineEx(g, server->pos2, hot, cool, cgi_LoadShader("gfx/effects/whitelaser"), 0, 1, 4, 8, 0.7f,
                                0.1f, 200);
    else
        fxCalls.FX_CreateLineEx(g, server->pos2, hot, cool, cgi_LoadShader("gfx/effects/whitelaser"), 0, 1, 16, 4, 0.2f,
                                0.1f, 100);
    // Has to follow the line calls: stored any earlier, the streak would run from the grenade to
    // itself.
    VectorCopy(g, server->pos2);
}

void FX_Weapon6Explode(const vec3_t origin, const vec3_t normal) {
    if (!origin)
        return;
    const float *n = Dir(normal);
    // The model stands upright whatever the surface, as it is given world up and not n. Flag 4
    // does not include 0x8, so it still gets a random turn. Its 5 frames over 250 play at 0.02
    // frames per millisecond.
    localEntity *le = CG_MakeExplosion(origin, worldUp, cgi_LoadModel("models/weaphits/nuke.md3"), 5, 0, 250, 25, 0, 4);
    le->ref.renderFlags |= 0x40;
    le->light = 150;
    VectorSet(le->lightColor, 1, 0.6f, 0.2f);
    fxCalls.FX_CreateQuad(origin, n, nullptr, nullptr, 5, 330, 1, 0, FX_Uniform(0, 360), 0, 0, 300,
                          cgi_LoadShader("gfx/misc/bigshock"));
    vec3_t above;
    VectorCopy(origin, above);
    // Raised along world up so the flare is not half buried in a floor. Its size starts at 160 and
    // has a negative rate, so it collapses while the shock ring expands.
    above[2] += 12;
    fxCalls.FX_CreateSprite(above, nullptr, nullptr, cgi_LoadShader("gfx/misc/sunny_flare"), 0, 160, -540, 1, 0, 0, 0,
                            200);
    const int trail = cgi_LoadShader("gfx/misc/orangetrail");
    for (int i = 0; i < 12; i++) {
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, trail, rand() & 1, FX_Uniform(24, 36), -40,
                                    FX_Uniform(0.5f, 2.5f), -3, 1, 1, 0.5f, 1000);
        if (!t)
            return;
        // The trails are made with no velocity or acceleration; this call gives them their motion,
        // based on the surface direction.
        FX_RandomizeMotion(n, t, 470, 325, 0.5f, 700);
    }
    FX_WeaponSound(origin, "sound/weapons/glauncher/explode.wav");
    FX_WeaponMark("gfx/damage/burnmark1", origin, n, FX_Uniform(48, 64));
    FX_DistanceShake(origin, 3, 400);
}

void FX_Weapon6ShrapnelExplode(const vec3_t origin, const vec3_t normal) {
    if (!origin)
        return;
    const float *n = Dir(normal);
    vec3_t u, at;
    VectorSubtract(cg.refdef.viewOrigin, origin, u);
    if (VectorNormalize(u) == 0)
        VectorCopy(worldUp, u);
    // Moved 12 units towards the viewer so the surface that was hit does not cut into the
    // explosion. A viewer exactly at the origin gives no direction, so world up stands in.
    VectorMA(origin, 12, u, at);
    localEntity *le = CG_MakeExplosion(at, u, cgi_LoadModel("models/weaphits/explosion.md3"), 6,
                                       cgi_LoadShader("surfaceExplosion"), 700, FX_Uniform(1.2f, 1.5f), 0);
    le->ref.renderFlags |= 0x40;
    le->light = 150;
    VectorSet(le->lightColor, 1, 0.6f, 0.6f);
    const int trail = cgi_LoadShader("gfx/misc/orangetrail");
    for (int i = 0; i < 6; i++) {
        FXTrail *t = FX_CreateTrail(origin, nullptr, nullptr, trail, rand() & 1, 16, -15, 1.5f, -1.5f, 1, 1, 0.2f,
                                    1000);
        if (!t)
            return;
        // Half as many trails as in FX_Weapon6Explode, also set moving only here.
        FX_RandomizeMotion(n, t, 500, 175, 0.8f, 512);
    }
    FX_WeaponSound(origin, "sound/weapons/glauncher/alt_explode.wav");
    FX_WeaponMark("gfx/damage/burnmark1", origin, n, FX_Uniform(48, 64));
    FX_DistanceShake(origin, 2, 350);
}

// The spawner callback set up by FX_Weapon6Shrapnel: it draws a streak between the fragment's
// point and the burst, and a growing ring at the point, facing along the velocity.
void FX_Weapon6ShrapnelFragment(const vec3_t origin, const vec3_t point, const vec3_t velocity, const vec3_t) {
    // Cutting 3.2 times a random fraction down to a whole number gives 0, 1 or 2 about equally
    // often, and 3 only about one time in sixteen.
    FXLine *line = FX_CreateLine(point, origin, cgi_LoadShader("gfx/misc/orangetrail"), 0, float(int(3.2f * FX_Random())),
                                 FX_Uniform(2, 4), 0, 0.5f, 0.1f, FX_Uniform(150, 300));
    if (!line)
        return;
    // Replaces the line's flags once it exists, which is why a failed creation has to be caught
    // first.
    line->flags = FXF_RETRACT;
    fxCalls.FX_CreateQuad(point, velocity, nullptr, nullptr, 1, 64, 1, 0, FX_Uniform(0, 360), 0, 0, 200,
                          cgi_LoadShader("gfx/misc/orangering"));
}

void FX_Weapon6Shrapnel(const vec3_t origin, const vec3_t point, const vec3_t velocity) {
    if (!origin || !point)
        return;
    // Nothing is drawn at the time of the call. The spawner holds the three vectors' roles in the
    // order the callback reads them: origin, point, velocity.
    FX_CreateSpawnerEx(origin, point, velocity, nullptr, 50, FXF_ONCE | FXF_DELAYED, 175, 450,
                       FX_Weapon6ShrapnelFragment, nullptr, 1024);
}

void FX_Weapon6MissileImpact(const vec3_t origin, const vec3_t dir) {
    if (!origin)
        return;
    FX_WeaponSound(origin, "sound/weapons/glauncher/explode.wav");
    // Smoke is 0, so no lingering spawner is made, and size 11 scales the explosions. Shake 1 is
    // the strength at the impact itself and fades to nothing at 350 units.
    FX_SurfaceBlast(origin, Dir(dir), 0, 11, 1);
}
