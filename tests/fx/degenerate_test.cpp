// Every primitive with the inputs that break naive geometry: points on top of each other, zero
// directions and widths, lives of no length, null vectors, numbers that are not numbers and
// frame times of 0 and of the clamp. Whatever the input, every vertex handed to the scene is a
// finite number and no frame goes past the scene's limits (the sanitizers watch the rest).
#include "fx/fx_effects.h"
#include "tests/fx/fx_fixture.h"

#include <iterator>
#include <limits>

namespace {
// Pushes a table of hostile inputs through the primitive creators and the effects built on them,
// then checks the polygons the fake host received. The same three vectors and three numbers of a
// row are mapped onto whatever arguments a call takes, first by CreateEveryPrimitive, then by
// CreateEveryEffect, which ends up calling CreateEveryWeaponFamilyEffect. The main test repeats
// this at both ends of the random range and creates everything again after each frame, so new
// effects join ones already running. Two short tests then check that shapes without length or
// normal still draw and that shader handle 0 adds no polygon.
const float nan = std::numeric_limits<float>::quiet_NaN();
// Infinity is worth its own row because it turns into NaN on the way: inf - inf and 0 * inf are
// both NaN, so a check of the input for NaN alone would not catch it.
const float inf = std::numeric_limits<float>::infinity();

// The vectors have no fixed role: c is a corner for a triangle, the normal for a quad or cylinder,
// and a direction or colour elsewhere. A new row therefore reaches all those uses at once.
struct Inputs {
    const char *what;
    vec3_t a, b, c;
    // Life is a float of milliseconds so that a row can hold 1e12, far beyond the 2147483647 an
    // int clock can count to.
    float size, rate, life;
};

// The finite rows matter as much as the NaN ones. A coordinate of 1e30 is a valid float, but its
// square, 1e60, is past the float maximum of about 3.4e38, so a plain length calculation already
// yields infinity. Coinciding points give a zero length to divide by.
const Inputs inputs[] = {
    { "all at one point", { 100, 0, 0 }, { 100, 0, 0 }, { 100, 0, 0 }, 4, 0, 1000 },
    { "all at the eye", { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, 4, 0, 1000 },
    { "zero size", { 100, 0, 0 }, { 200, 0, 0 }, { 0, 0, 0 }, 0, 0, 1000 },
    { "shrinking fast", { 100, 5, 0 }, { 100, -5, 0 }, { 0, 0, 0 }, 4, -1e6f, 1000 },
    { "a life of no length", { 100, 5, 0 }, { 100, -5, 0 }, { 0, 0, 1 }, 4, 0, 0 },
    { "a negative life", { 100, 5, 0 }, { 100, -5, 0 }, { 0, 0, 1 }, 4, 0, -500 },
    { "a life beyond the clock", { 100, 5, 0 }, { 100, -5, 0 }, { 0, 0, 1 }, 4, 0, 1e12f },
    { "a negative life beyond the clock", { 100, 5, 0 }, { 100, -5, 0 }, { 0, 0, 1 }, 4, 0, -1e12f },
    { "huge numbers", { 1e30f, -1e30f, 1e30f }, { -1e30f, 1e30f, 1e30f }, { 1e30f, 0, 0 }, 1e30f, 1e30f, 1000 },
    { "not a number", { nan, 0, 0 }, { 100, nan, 0 }, { nan, nan, nan }, nan, nan, nan },
    { "infinite", { inf, 0, 0 }, { 100, -inf, 0 }, { 0, inf, 0 }, inf, inf, inf },
};

void NoCallback(const vec3_t, const vec3_t, const vec3_t, const vec3_t) {}
// Runs the four update steps itself, so a particle with this callback moves, grows, fades and
// changes colour with the bad numbers. The second particle below gets a null callback instead.
bool KeepGoing(FXParticle *p, void *) {
    p->Move();
    p->GrowScale();
    p->FadeAlpha();
    p->BlendColour();
    return true;
}

// Each primitive class once, with the inputs mapped onto its arguments; every flag that changes
// the geometry is set.
void CreateEveryPrimitive(const Inputs &in) {
    // One mask for the sprite, the particle and the triangle, so collision, pulsing, flicker and
    // holding are tried together on the same inputs.
    const int all = FXF_COLLIDE | FXF_PULSE | FXF_FLICKER | FXF_HOLD;
    FXSprite *s = FX_CreateSpriteEx(in.a, in.b, in.c, in.c, in.b, 1, in.size, in.rate, 1, 0, in.rate, 0.5f, in.life,
                                    all);
    // The creators make nothing while the game is paused, and this function also runs after frames
    // of 0 ms, so the result has to be tested before a field is set.
    if (s)
        s->pulseFrequency = in.rate;
    // Null vectors, but a shader handle of 1: with handle 0 no polygon would reach the host and
    // the vertices would go unchecked.
    FX_CreateSprite(nullptr, nullptr, nullptr, 1, 0, in.size, in.rate, 1, 0, 90, 0, in.life);
    FX_CreateParticle(nullptr, in.a, in.b, in.c, 1, all, in.size, in.rate, 1, 0, 0, 0.5f, in.life, KeepGoing);
    FX_CreateParticle(nullptr, nullptr, nullptr, nullptr, 1, 0, in.size, in.rate, 1, 0, 0, 0, in.life, nullptr);
    FX_CreateQuad(in.a, in.c, in.b, in.c, in.size, in.rate, 1, 0, in.rate, in.rate, 0, in.life, 1);
    FX_CreateQuad(nullptr, nullptr, nullptr, nullptr, in.size, in.rate, 1, 0, 0, 0, 0, in.life, 1);
    FX_CreateTri(in.a, in.b, in.c, 1, all, 1, 0, in.life);
    FX_CreateTri(nullptr, nullptr, nullptr, 1, 0, 1, 0, in.life);
    FXLine *l = FX_CreateLine(in.a, in.b, 1, FXF_END_CAPS | FXF_RETRACT | FXF_TEXTURE_PER_UNIT, in.size, in.size,
                              in.rate, 1, 0, in.life);
    // The cap picture isn't an argument of the creator, so it is set afterwards; it needs a handle
    // other than 0 for the caps to give polygons.
    if (l)
        l->capShader = 2;
    FX_CreateLine(in.a, in.b, 1, FXF_TEXTURE_PER_UNIT, 0, in.size, in.rate, 1, 0, in.life);
    FX_CreateLine(nullptr, nullptr, 1, FXF_END_CAPS, in.size, in.size, in.rate, 1, 0, in.life);
    FX_CreateLine2(in.a, in.b, 1, FXF_RETRACT, in.size, in.size, in.rate, 0, in.rate, 1, 0, in.life);
    FXBezier *b = FX_CreateBezier(in.a, in.b, in.c, in.a, in.c, in.b, in.size, in.rate, 1, 0, in.life, in.c, in.c, 1,
                                  FXF_WRAP_TEXTURE);
    // In the zero size row this makes the texture length 0, and in the last two rows NaN and
    // infinity, while wrapping is switched on.
    if (b)
        b->textureLength = in.size;
    FX_CreateBezier(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, in.size, in.rate, 1, 0, in.life, nullptr,
                    nullptr, 1, 0);
    FX_CreateElectricityEx(in.a, in.b, 1, FXF_TAPER | FXF_WRAP_TEXTURE, in.size, in.size, in.rate, 1, 0, in.life,
                           in.size);
    FX_CreateElectricity(nullptr, nullptr, 1, 0, in.size, in.size, in.rate, 1, 0, in.life);
    // Converting a float outside the int range is undefined, so the range is tested first. NaN
    // fails both comparisons and gives 0, as do 1e30 and infinity; a size of 4 stays 4.
    const int whole = in.size > 0 && in.size < 1e6f ? int(in.size) : 0;   // delay and cull radius
    FX_CreateSpawnerEx(in.a, in.b, in.c, in.c, whole, FXF_DELAYED, in.rate, in.life, NoCallback, nullptr, whole);
    FX_CreateSpawner(nullptr, nullptr, nullptr, nullptr, 0, nullptr, in.rate, in.life, nullptr, 0);
    FX_CreateTrail(in.a, in.b, in.c, 1, FXF_COLLIDE, in.size, in.rate, in.size, in.rate, 1, 0, 0.5f, in.life);
    // A size of 0 with a rate of -1 heads below zero from the very start.
    FX_CreateTrail(nullptr, nullptr, nullptr, 1, 0, 0, -1, 0, 0, 1, 0, 0, in.life);
    FXCylinder *c = FX_CreateCylinder(in.a, in.c, 1, in.size, in.rate, in.size, in.rate, in.size, in.rate, 1, 0,
                                      in.life, in.rate);
    // The assignment replaces whatever flags the cylinder had, and textureRepeat takes the row's
    // size, so a repeat of 0 is tried as well.
    if (c) {
        c->flags = FXF_WRAP_TEXTURE | FXF_REPEAT_ON_HEIGHT;
        c->textureRepeat = in.size;
    }
    FX_CreateCylinder(nullptr, nullptr, 1, 0, 0, 0, 0, 0, 0, 1, 0, in.life, 1);
}

// The weapon families, teleports and creature effects: every missile render function with its
// entity moved, still and without a server entity, and every event effect with and without its
// direction.
void CreateEveryWeaponFamilyEffect(const Inputs &in) {
    // Static because effects live on into later frames: anything that kept a pointer to one of
    // these still finds an object there after the function returns. They are cleared for each
    // variant instead.
    static gentity missile, owner, enemy;
    static gameClient_t client;
    static centity_t cent;
    // An array rather than a literal, so that it can be stored in a plain char pointer.
    static char warbot[] = "warriorbot";
    // All of these take one client entity, so a single list can be run with a full entity, with
    // one lacking its server entity and with a null pointer.
    void (*const renders[])(centity_t *) = { ombrixfunc,   kralvanfunc,   altkralvanfunc,   quaxilfunc,
                                             dreadnoughtfunc, quantumfunc, quantumaltfunc,   botrocketfunc,
                                             forgeprojfunc, forgepsychfunc, parasiteacidfunc, dnturretfunc,
                                             paladinfunc,  botprojfunc,   CG_OrbitingGlowThink };
    // The variants differ in what the owner has: 0 has neither type name nor client, 1 has both, 2
    // has the name without the client. The weapon, the alternate fire value and the count change
    // along with them.
    for (int variant = 0; variant < 3; variant++) {
        missile = gentity{};
        owner = gentity{};
        enemy = gentity{};
        client = gameClient_t{};
        cent = centity_t{};
        // Gives 0, 1 and 1000000, the last to see that a count used as a size or an index stays
        // within bounds.
        missile.count = variant == 2 ? 1000000 : variant;
        missile.radius = in.size;
        missile.random = in.rate;
        missile.altFire = variant;
        missile.state.eFlags = 0x8;
        missile.enemy = &enemy;
        VectorCopy(in.c, missile.state.pos.trDelta);
        VectorCopy(in.b, missile.pos1);
        VectorCopy(in.c, missile.pos2);
        VectorCopy(in.a, missile.state.origin);
        VectorCopy(in.b, missile.state.origin2);
        VectorCopy(in.b, enemy.currentOrigin);
        owner.NPC_type = variant ? warbot : nullptr;
        owner.client = variant == 1 ? &client : nullptr;
        // Variant 0 gets 276 and the others 276 | 0x400, which is 1300, so the number is seen with
        // and without the extra bit.
        owner.state.legsAnim = 276 | (variant ? 0x400 : 0);
        missile.owner = &owner;
        cent.gent = &missile;
        cent.currentState.number = 5 + variant;
        cent.currentState.weapon = variant ? WP_SKULVANE_GUARD_GUN : WP_KRALVAN_RIFLE;
        VectorCopy(in.c, cent.currentState.pos.trDelta);
        VectorCopy(in.a, cent.lerpOrigin);
        for (auto render : renders)
            render(&cent);
        FX_RobotDeathDebris(&cent);
        FX_PlayerBeamIn(&cent, in.a);
        FX_PlayerBeamOut(&cent, in.a);
        FX_ItemMaterialize(&cent, in.b);
        // Two outcomes by three weapons, six calls; the conditional expression below serves just
        // to choose which function is called.
        for (int hit = 0; hit < 2; hit++)
            for (int weapon : { WP_KRALVAN_RIFLE, WP_SKULVANE_GUARD_GUN, WP_QUANTUM_BURST }) {
                hit ? CG_MissileHitEffect(&cent, weapon, in.a, in.c) : CG_MissileMissEffect(&cent, weapon, in.a, in.c);
            }
        // From here the client entity has no server entity behind it, but its position and
        // movement still hold the row's numbers. This has to follow the calls above, which need
        // the link.
        cent.gent = nullptr;
        for (auto render : renders)
            render(&cent);
        FX_RobotDeathDebris(&cent);
        FX_PlayerBeamOut(&cent, in.a);
        FX_Team10Teleport(in.a, variant);
        FX_InjectorPuff(in.a, in.c, variant);
        FX_InjectorPuff(in.a, nullptr, variant);
        FX_Weapon9Beam(in.a, in.b, in.c, variant);
        FX_Weapon9Impact(in.a, in.c, variant);
        FX_DroneThrusterFlame(in.a, in.c, variant);
        FX_DroneThrusterFlame(in.a, nullptr, variant);
        FX_Weapon4Miss(in.a, in.c, variant, variant);
        FX_Weapon4Hit(in.a, in.c, variant, variant);
    }
    // The last step down: no entity at all. It sits outside the variant loop because nothing in
    // these calls depends on the variant.
    for (auto render : renders)
        render(nullptr);
    FX_RobotDeathDebris(nullptr);
    FX_Weapon3Shot(in.a, in.b, in.c);
    FX_Weapon3AltShot(in.a, in.b, nullptr);
    FX_Weapon3Impact(in.a, in.c);
    FX_Weapon3AltImpact(in.a, nullptr);
    FX_Weapon7Shot(in.a, in.b, in.c);
    FX_Weapon7Shot(in.a, in.b, nullptr);
    FX_FlareImpact(in.a, in.c);
    FX_Weapon7MissileMiss(in.a, nullptr);
    FX_Weapon7BounceFlash(in.a, in.c);
    FX_Weapon9Hit(in.a, in.c);
    FX_Weapon9Miss(in.a, in.c);
    FX_Weapon27Impact(in.a, in.c);
    FX_Weapon10Shot(in.a, in.b);
    FX_Weapon10AltShot(in.a, in.b);
    FX_Weapon10Hit(in.a);
    FX_Weapon10Miss(in.a, in.c);
    FX_Weapon10AltMiss(in.a, nullptr);
    FX_Weapon8Explode(in.a, in.c);
    FX_Weapon8AltExplode(in.a, nullptr);
    FX_Weapon4AltExplode(in.a, in.c);
    FX_Weapon15Miss(in.a, in.c);
    FX_Weapon15Hit(in.a, in.c);
    FX_Weapon16Zap(in.a, in.b);
    FX_Weapon16ZapAlt(in.a, in.b);
    FX_Team2Teleport(in.a);
    FX_Team2Recycle(in.a);
    FX_ShieldHitSparks(in.a, in.c);
    FX_ShieldHitSparks(in.a, nullptr);
    FX_ShieldFlash(in.a, in.c);
    FX_SparkSpurt(in.a);
    FX_Weapon21Explode(in.a, nullptr);
    FX_DroneLaserBeam(in.a, in.b);
    FX_Weapon22Hit(in.a, in.c);
    FX_Weapon22Miss(in.a, in.c);
    FX_Weapon23Hit(in.a, in.c);
    FX_Weapon23Miss(in.a, nullptr);
    FX_TendrilBeam(in.a, in.b);
    FX_TendrilRise(in.a);
    FX_Weapon24Hit(in.a, in.c);
    FX_Weapon24Miss(in.a, nullptr);
    FX_Weapon30Shot(in.a, in.b);
    FX_Weapon30Hit(in.a);
    FX_Weapon30Miss(in.a, in.c);
    FX_Weapon31Hit(in.a, in.c);
    FX_Weapon31Miss(in.a, nullptr);
    FX_Team9TeleportIn(in.a);
    FX_Team9TeleportOut(in.a);
    FX_Team12FadeSparks(in.a);
    FX_Team12FadeRing(in.a);
    FX_Team9ElectricBurst(in.a, in.c, in.size);
    FX_Team9ElectricBurst(in.a, nullptr, 1);
    FX_Team9MineExplode(in.a);
    FX_DeathSparkColumn(in.a, 1300);
    FX_DeathBlastRing(in.a);
    // Positions are null as well from here on, where the calls above leave out the direction at
    // most.
    FX_Weapon3Shot(nullptr, nullptr, nullptr);
    FX_Weapon7Shot(nullptr, nullptr, nullptr);
    FX_Weapon9Beam(nullptr, nullptr, nullptr, 1);
    FX_Weapon10Shot(nullptr, nullptr);
    FX_Weapon16Zap(nullptr, nullptr);
    FX_DroneLaserBeam(nullptr, nullptr);
    FX_TendrilBeam(nullptr, nullptr);
    FX_Team2Teleport(nullptr);
    FX_Team10Teleport(nullptr, 1);
    FX_Team12FadeSparks(nullptr);
    FX_DeathBlastRing(nullptr);
    FX_Team9MineExplode(nullptr);
}

// Each effect built from the primitives once, with the same inputs.
void CreateEveryEffect(const Inputs &in) {
    FX_SurfaceBlast(in.a, in.c, 1, in.size, in.rate);
    FX_SurfaceBlast(in.a, nullptr, 0, in.size, in.size);
    FX_DebrisExplosion(in.a, in.c);
    FX_DebrisExplosion(in.a, nullptr);
    CG_MakeExplosion(in.a, in.c, 1, 6, 2, 500, in.size, 0);
    CG_MakeExplosion(in.a, in.c, 1, 6, 2, 0, in.size, 1);
    CG_AddTempLight(in.a, in.b, 0, in.size);
    // Starts at -1 so that a kind below the first table index is tried; the same number also goes
    // in as the next argument.
    for (int kind = -1; kind <= 7; kind++)
        CG_Chunks(1, in.a, in.c, 3, kind, kind, in.rate, in.size);
    // A model number 5 past MAX_MODELS, together with a missing direction.
    CG_Chunks(1, in.a, nullptr, 3, 2, MAX_MODELS + 5, in.rate, in.size);
    FX_DeathBodyChunks(1, in.a);
    FX_DrawDebugBox(in.a, in.b, in.c, in.size);
    FX_DrawDebugLine(in.a, in.b, in.c, in.size);
    FX_DistanceShake(in.a, 12, 350);
    FX_DistanceFade(in.a, in.size, in.rate);
    FX_SparkBurst(in.a, in.c);
    FX_SparkBurst(in.a, nullptr);
    FX_SmokePuff(in.a, in.c, "gfx/misc/smoke", 8, in.size, in.rate);
    FX_SmokePuff(in.a, nullptr, nullptr, 0, in.size, in.rate);
    // Plain white on purpose: the colour stays ordinary, so a bad vertex can be traced to the
    // geometry.
    static const float colour[4] = { 1, 1, 1, 1 };
    FX_SteamJet(in.a, in.b, in.c, 0x6, in.size);
    FX_SteamJet(in.a, in.b, in.c, 0x4, in.size);
    FX_CookingSteam(in.a, in.size);
    // The masks come to 0, 0x6, 0x3c and 0x44. The entity is cleared for each, so no state is
    // carried from one set of flags to the next.
    for (int flags : { 0x0, 0x2 | 0x4, 0x4 | 0x8 | 0x30, 0x40 | 0x4 }) {
        static gentity entity;
        static centity_t cent;
        entity = gentity{};
        entity.spawnflags = flags;
        entity.radius = in.size;
        cent = centity_t{};
        cent.gent = &entity;
        VectorCopy(in.a, cent.lerpOrigin);
        VectorCopy(in.b, cent.currentState.origin2);
        FX_ElectricBolt(&cent);
        cent.gent = nullptr;
        FX_ElectricBolt(&cent);
    }
    FX_ElectricBolt(nullptr);
    {
        static centity_t mover;
        mover = centity_t{};
        VectorCopy(in.a, mover.lerpOrigin);
        VectorCopy(in.b, mover.currentState.origin2);
        FX_TeleporterSwirl(&mover);
        FX_StreamParticles(&mover);
        FX_BeamStream(&mover);
        FX_ExplosionTrailPuff(&mover);
        // NaN is not equal to itself, so the first test rejects it; the second rejects infinity
        // and 1e12, which an int can't hold. A life of 1000 ends the fall a second from now, and
        // -500 ends it half a second ago.
        const int fall = in.life == in.life && std::fabs(in.life) < 1e6f ? int(in.life) : 0;
        FX_DripFall(in.a, colour, cg.time + fall, "gfx/misc/drop", in.size);
        // Here the fall ends at the current time, so it has no duration to divide by, and there is
        // no picture name.
        FX_DripFall(in.a, colour, cg.time, nullptr, in.size);
    }
    {
        static gentity self, enemy, chain;
        static centity_t cent;
        static char target2[] = "chain";
        for (int flags : { 0x0, 0x2, 0x4 | 0x8 | 0x30 }) {
            self = gentity{};
            enemy = gentity{};
            chain = gentity{};
            self.spawnflags = flags;
            self.radius = in.size;
            self.speed = in.rate;
            self.random = in.size;
            VectorCopy(in.c, self.pos1);
            VectorCopy(in.b, enemy.currentOrigin);
            VectorCopy(in.c, chain.currentOrigin);
            self.enemy = &enemy;
            cent = centity_t{};
            cent.gent = &self;
            VectorCopy(in.a, cent.lerpOrigin);
            VectorCopy(in.b, cent.currentState.origin2);
            FX_Team2EnergyBeam(&cent);
            FX_Team2Bolt(&cent);
            self.target2 = target2;   // the source is the chained entity, or the drawn position
            FX_Team2Bolt(&cent);
            // Set after the call above on purpose: that one saw a target name with no chained
            // entity, this one sees both.
            self.chain = &chain;
            FX_Team2Bolt(&cent);
            FX_Team12Bolt(&cent);
            cent.gent = nullptr;
            FX_Team2EnergyBeam(&cent);
            FX_Team2Bolt(&cent);
            FX_Team12Bolt(&cent);
        }
    }
    FX_Team2EnergyBeam(nullptr);
    FX_Team2Bolt(nullptr);
    FX_Team12Bolt(nullptr);
    FX_ShimmerThing(in.a, in.b, 0, in.size);
    FX_ShimmerThing(in.a, in.b, 1, in.size);
    FX_ShimmerSpawner(in.a, in.b, 1, 1000, in.size);
    FX_Team9Teleporter(in.a, 0, in.size);
    FX_Team9Teleporter(in.a, 1, in.rate);
    FX_Team9Mushroom(in.a, 4);
    FX_Team11BeamGlow(in.a, in.c, in.size);
    FX_MagicSmoke(in.a);
    FX_FountainSpurt(in.a);
    FX_OrangeArc(in.a, in.b, 0);
    FX_OrangeArc(in.a, in.b, 1);
    FX_TurretShot(in.a, in.b, in.c);
    FX_TurretShot(in.a, in.b, nullptr);
    FX_Weapon2Shot(in.a, in.b);
    FX_Weapon2AltShot(in.a, in.b);
    FX_Weapon2Hit(in.a);
    FX_Weapon2Miss(in.a, in.c);
    FX_Weapon2AltMiss(in.a, in.c);
    FX_Weapon2Miss(in.a, nullptr);
    FX_Weapon2AltMiss(in.a, nullptr);
    {
        static gentity grenade;
        static centity_t cent;
        grenade = gentity{};
        cent = centity_t{};
        VectorCopy(in.c, grenade.state.pos.trDelta);
        VectorCopy(in.b, grenade.pos2);
        cent.gent = &grenade;
        VectorCopy(in.a, cent.lerpOrigin);
        grenadefunc(&cent);
        altgrenadefunc(&cent);
        cent.gent = nullptr;
        altgrenadefunc(&cent);
    }
    grenadefunc(nullptr);
    altgrenadefunc(nullptr);
    FX_Weapon6Explode(in.a, in.c);
    FX_Weapon6ShrapnelExplode(in.a, in.c);
    FX_Weapon6Shrapnel(in.a, in.b, in.c);
    FX_Weapon6Explode(in.a, nullptr);
    FX_Weapon6Shrapnel(in.a, in.b, nullptr);
    // Counts through the eight combinations of three switches: 5, for example, sets the first and
    // the third. The masks pass 2 and 4 rather than 1, so a set switch is any value other than 0.
    for (int flags = 0; flags < 8; flags++)
        FX_Weapon1BeamImpact(in.a, in.b, in.c, flags & 1, flags & 2, flags & 4);
    FX_Weapon1Beam(in.a, in.b, in.c, 1);
    FX_Weapon1Beam(in.a, in.b, nullptr, 0);
    {
        static gentity ball;
        static centity_t cent;
        // Covers no charge, two neighbouring small ones and one far beyond any sensible level. The
        // ball is cleared for each so that its count is all that changes.
        for (int charge : { 0, 2, 3, 1000000 }) {
            ball = gentity{};
            cent = centity_t{};
            ball.count = charge;
            VectorCopy(in.c, ball.state.pos.trDelta);
            VectorCopy(in.b, ball.pos1);
            cent.gent = &ball;
            VectorCopy(in.a, cent.lerpOrigin);
            velquorfunc(&cent);
            velquorattackfunc(&cent);
            FX_Weapon5MissileImpact(in.a, in.c, charge);
            cent.gent = nullptr;
            velquorfunc(&cent);
            velquorattackfunc(&cent);
        }
        // The loop leaves cent.gent null, so this shot comes from a client entity without a server
        // entity; the next call passes no entity at all.
        FX_Weapon5Shot(&cent, in.a, in.b);
    }
    FX_Weapon5Shot(nullptr, in.a, in.b);
    FX_Weapon5Hit(in.a, in.c);
    FX_Weapon5Miss(in.a, in.c);
    FX_Weapon5SplitBeam(nullptr, in.a, in.c);
    FX_Weapon26Hit(in.a, in.c);
    FX_Weapon26Miss(in.a, nullptr);
    velquorfunc(nullptr);
    velquorattackfunc(nullptr);
    FX_TeleporterSwirl(nullptr);
    FX_StreamParticles(nullptr);
    FX_BeamStream(nullptr);
    FX_ExplosionTrailPuff(nullptr);
    FX_PlasmaJet(in.a, in.b, colour, colour);
    FX_ElecFireSparks(in.a, in.c);
    FX_ElectricalBlast(in.a, in.c, in.size);
    FX_ElectricalBlast(in.a, nullptr, in.size);
    FX_LaserBeam(in.a, in.b, in.c, colour, 1);
    FX_LaserBeam(in.a, in.b, in.c, colour, 0);
    FX_LaserBeam(in.a, in.b, nullptr, colour, 0);
    CreateEveryWeaponFamilyEffect(in);
    // Goes through all weapon numbers from 0, including those with no effect of their own, with no
    // entity given. The weapon families above tried three of them with an entity.
    for (int weapon = 0; weapon < WP_NUM_WEAPONS; weapon++) {
        CG_MissileHitEffect(nullptr, weapon, in.a, in.c);
        CG_MissileMissEffect(nullptr, weapon, in.a, in.c);
        FX_MissileBounce(nullptr, weapon, in.a, in.b);
    }
}

// A floor under everything: the bouncing primitives hit it.
void Floor(traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
    // A fraction of 1 means the move was not blocked. It also stands when a height is NaN, since
    // the comparisons below are then false.
    tr->fraction = 1;
    // Hits count just on the way down through z = -50. As the start is at or above the floor and
    // the end below it, the divisor is greater than 0. From 0 to -100 the fraction is 50 / 100 =
    // 0.5; a start on the floor gives 0.
    if (end[2] < -50 && start[2] >= -50) {
        tr->fraction = (start[2] + 50) / (start[2] - end[2]);
        VectorSet(tr->plane.normal, 0, 0, 1);
    }
}
} // namespace

TEST_F(EffectsTest, DegenerateInputsGiveFiniteVerticesWithinTheSceneLimits) {
    // Installed before anything is created, so collisions meet the floor from the first move on.
    host.trace = Floor;
    gameImports.TraceMove = nullptr;
    // Frame times of the clamp, of a pause and of a millisecond; the last two frames frozen.
    const int frameTimes[] = { 50, 0, 100, 1, 0, 100, 100, 100 };
    // Eleven inputs by two random modes by eight frames, 176 frames in all, which is why the
    // failure messages carry the input's name.
    for (const Inputs &in : inputs) {
        for (randomMode_t mode : { RANDOM_LOW, RANDOM_HIGH }) {
            // Clearing the effects first means that a bad vertex comes from the input named in the
            // message and not from one before it. The seed follows, so each round draws from the
            // same start.
            FX_ResetEffects();
            SeedFor(mode);
            CreateEveryPrimitive(in);
            CreateEveryEffect(in);
            for (size_t f = 0; f < std::size(frameTimes); f++) {
                const int ms = frameTimes[f];
                // True for f = 6 and 7 of the eight. Adding 2 to f avoids a subtraction in
                // unsigned numbers. The first frame of the next round sets it back to 0.
                SetCvar(fx_freeze, f + 2 >= std::size(frameTimes));
                Frame(ms);
                CreateEveryPrimitive(in);   // while paused these create nothing
                // The checks come after this second creation, so a polygon handed over directly by
                // one of these calls is checked along with those from Frame.
                CreateEveryEffect(in);
                EXPECT_LE(int(host.polygons.size()), FX_MAX_SCENE_POLYS) << in.what;
                // The scene limits polygons and vertices separately: few polygons with many
                // corners could pass the first limit and break this one.
                size_t verts = 0;
                for (const fakeCgamePolygon &p : host.polygons) {
                    verts += p.verts.size();
                    EXPECT_GE(p.verts.size(), 3u) << in.what;
                    for (const polyVert &v : p.verts) {
                        // ASSERT leaves the test at the first bad number, as one broken effect
                        // would otherwise fail for thousands of vertices. The count checks use
                        // EXPECT and let the run go on.
                        for (float x : v.xyz)
                            ASSERT_TRUE(std::isfinite(x)) << in.what << " at frame time " << ms;
                        ASSERT_TRUE(std::isfinite(v.st[0]) && std::isfinite(v.st[1])) << in.what;
                    }
                }
                EXPECT_LE(int(verts), FX_MAX_SCENE_POLYVERTS) << in.what;
            }
        }
    }
}

// The ordinary degenerate cases are drawn, not dropped: a line or bolt of no length, a quad or
// cylinder with no normal still give finite polygons.
TEST_F(EffectsTest, ZeroLengthShapesAreStillDrawn) {
    // The same point serves as both ends, and the zero vector as the normal, so no direction can
    // be derived from the arguments.
    const vec3_t p = { 100, 0, 0 }, none = { 0, 0, 0 };
    FX_CreateLine(p, p, 1, FXF_END_CAPS | FXF_RETRACT, 1, 4, 0, 1, 1, 1000)->capShader = 2;
    FX_CreateElectricity(p, p, 1, 0, 1, 4, 0, 1, 1, 1000);
    // The last two vectors are null, so the quad has neither a normal nor anything else to take
    // its orientation from.
    FX_CreateQuad(p, none, nullptr, nullptr, 4, 0, 1, 1, 0, 0, 0, 1000, 1);
    FX_CreateCylinder(p, none, 1, 10, 0, 10, 0, 10, 0, 1, 1, 1000, 1);
    // One frame draws all four shapes. In order of creation the expected sum is 3 for the line
    // with its two caps, 15 for the bolt, 1 for the quad and 31 for the cylinder, 50 in all, so a
    // dropped shape shows up as a shortfall.
    Frame(50);
    // The cylinder 100 units away has 31 sides: (1 - 100^2 / 1048576) x 32, truncated.
    EXPECT_EQ(host.polygons.size(), 3u + 15u + 1u + 31u);
}

// An effect whose picture the data lacks (shader handle 0) lives on but hands the renderer no
// polygon, which it would refuse with a warning every frame.
TEST_F(EffectsTest, APictureTheDataLacksAddsNoPolygon) {
    const vec3_t p = { 100, 0, 0 };
    // This sprite and the next differ in nothing but the shader handle, 0 here and 1 there, so the
    // single polygon expected can be put down to the handle and not to position, size or life.
    FX_CreateSprite(p, nullptr, nullptr, 0, 0, 8, 0, 1, 1, 0, 0, 1000);
    FX_CreateSprite(p, nullptr, nullptr, 1, 0, 8, 0, 1, 1, 0, 0, 1000);
    Frame(50);
    ASSERT_EQ(host.polygons.size(), 1u) << "only the sprite with a picture";
}
