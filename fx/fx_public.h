// fx/fx_public.h — what the client game asks of the effects: the missile render functions the
// weapon data file binds by name, the primitive creators and the swarm's orbiting glow.
#pragma once
#include "shared/bg_weapons.h"

// All the functions of this group take one centity_t pointer and return nothing, so any of them
// fits the same function pointer type. One with a different signature could not be bound beside
// the others.
void ombrixfunc(centity_t *cent);
void kralvanfunc(centity_t *cent);
void altkralvanfunc(centity_t *cent);
void velquorfunc(centity_t *cent);
void grenadefunc(centity_t *cent);
void altgrenadefunc(centity_t *cent);
// Everything it draws lives 1 millisecond, so the glow and streak last only as long as this is
// called every frame for the missile. A null entity draws nothing.
void quaxilfunc(centity_t *cent);
void dreadnoughtfunc(centity_t *cent);
// Redraws its two bars and its glow with a life of 1 millisecond on each call, so the caller must
// repeat it every frame. The bars turn in opposite directions. A null entity draws nothing.
void quantumfunc(centity_t *cent);
// Besides the parts redrawn every frame, each call leaves a ring behind that lives 800 to 1000
// milliseconds. How densely the rings lie therefore depends on how often it is called, and calling
// it twice in a frame would double them.
void quantumaltfunc(centity_t *cent);
void botrocketfunc(centity_t *cent);
void forgeprojfunc(centity_t *cent);
void forgepsychfunc(centity_t *cent);
void parasiteacidfunc(centity_t *cent);
void velquorattackfunc(centity_t *cent);
void dnturretfunc(centity_t *cent);
void paladinfunc(centity_t *cent);
void botprojfunc(centity_t *cent);

// The primitives. Each creator schedules one and hands it back (null while the frame time is 0);
// vectors marked "or null" may be left out. Lives are milliseconds, rates are per second.
class FXSprite;
// A forward declaration is enough to pass these pointers on or compare them with null. Code that
// sets a field on a returned primitive needs the full class definition.
class FXLine;
class FXQuad;
class FXBezier;
class FXElectricity;
class FXTri;

// A vec3_t parameter is received as a pointer, which is why null can be passed at all, and why the
// compiler cannot tell a swapped origin, velocity and acceleration apart. The result must be
// checked before a field is set through it, as no primitive exists when the creator returns null.
FXSprite *FX_CreateSprite(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration, int shader,
                          int flags, float scale, float scaleRate, float startAlpha, float endAlpha, float rollRate,
                          float elasticity, float life);   // velocity and acceleration or null
// The flags come last here, after the life, while FX_CreateSprite takes them right after the
// shader. Int and float convert silently into each other, so arguments in the wrong order still
// compile.
FXSprite *FX_CreateSpriteEx(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                            const vec3_t startColour, const vec3_t endColour, int shader, float scale, float scaleRate,
                            float startAlpha, float endAlpha, float rollRate, float elasticity, float life,
                            int flags);   // colours 0 .. 1; velocity and acceleration or null
FXLine *FX_CreateLineEx(const vec3_t start, const vec3_t end, const vec3_t startColour, const vec3_t endColour,
                        int shader, int flags, float textureLength, float width, float widthRate, float startAlpha,
                        float endAlpha, float life);
// Has no slot in the effect table, so it is called by name and a swapped table does not catch it.
// Start and end colour are both white, which leaves the alphas as the only change over its life.
FXTri *FX_CreateTri(const vec3_t first, const vec3_t second, const vec3_t third, int shader, int flags,
                    float startAlpha, float endAlpha, float life);
// The scale is the full side length: 64 puts each edge 32 units from the origin. The scale rate is
// multiplied by four when it is stored, so -8 shrinks the side by 32 units per second. The roll is
// in degrees, the roll rate in degrees per second. There is no flags parameter, and the shader
// comes last, unlike in the sprite and line creators.
FXQuad *FX_CreateQuad(const vec3_t origin, const vec3_t normal, const vec3_t velocity, const vec3_t acceleration,
                      float scale, float scaleRate, float startAlpha, float endAlpha, float roll, float rollRate,
                      float elasticity, float life, int shader);   // velocity and acceleration or null
FXBezier *FX_CreateBezier(const vec3_t start, const vec3_t end, const vec3_t control1, const vec3_t control2,
                          const vec3_t controlVelocity1, const vec3_t controlVelocity2, float width, float widthRate,
                          float startAlpha, float endAlpha, float life, const vec3_t controlAcceleration1,
                          const vec3_t controlAcceleration2, int shader, int flags);   // the motions or null
FXElectricity *FX_CreateElectricity(const vec3_t start, const vec3_t end, int shader, int flags,
                                    float textureLength, float width, float widthRate, float startAlpha,
                                    float endAlpha, float life);

void CG_OrbitingGlowThink(centity_t *cent);   // a swarm's glows circling its entity

// The ready-made effects the entity events start; each draws once where it is told. Directions
// are unit vectors; colours carry four floats.
void FX_PlayerBeamIn(centity_t *cent, const vec3_t origin);
void FX_PlayerBeamOut(centity_t *cent, const vec3_t origin);
void FX_Team2Teleport(const vec3_t origin);
void FX_Team2Recycle(const vec3_t origin);
void FX_Team9TeleportIn(const vec3_t origin);
void FX_Team9TeleportOut(const vec3_t origin);
void FX_Team10Teleport(const vec3_t origin, int kind);
void FX_Team12FadeSparks(const vec3_t origin);
void FX_Team12FadeRing(const vec3_t origin);
void FX_ItemMaterialize(centity_t *cent, const vec3_t origin);
void FX_MissileBounce(centity_t *cent, int weapon, const vec3_t origin, const vec3_t point);
void CG_MissileHitEffect(centity_t *cent, int weapon, const vec3_t origin, const vec3_t dir);
void CG_MissileMissEffect(centity_t *cent, int weapon, const vec3_t origin, const vec3_t dir);

void FX_Weapon1BeamImpact(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark, int impact,
                          int weak);
void FX_Weapon1Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int impact);
void FX_Weapon2Shot(const vec3_t end, const vec3_t muzzle);
void FX_Weapon2AltShot(const vec3_t end, const vec3_t muzzle);
void FX_Weapon2Hit(const vec3_t origin);
void FX_Weapon2Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon2AltMiss(const vec3_t origin, const vec3_t dir);
void FX_Weapon3Shot(const vec3_t end, const vec3_t muzzle, const vec3_t dir);
void FX_Weapon3AltShot(const vec3_t end, const vec3_t muzzle, const vec3_t dir);
void FX_Weapon3Impact(const vec3_t origin, const vec3_t dir);
void FX_Weapon3AltImpact(const vec3_t origin, const vec3_t dir);
void FX_Weapon5Shot(centity_t *cent, const vec3_t end, const vec3_t muzzle);
void FX_Weapon5Hit(const vec3_t origin, const vec3_t dir);
void FX_Weapon5Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon6Explode(const vec3_t origin, const vec3_t second);
void FX_Weapon6ShrapnelExplode(const vec3_t origin, const vec3_t point);
void FX_Weapon6Shrapnel(const vec3_t origin, const vec3_t second, const vec3_t point);
void FX_Weapon7Shot(const vec3_t start, const vec3_t end, const vec3_t point);
// Leaves a mark, one or two shrinking quads and two puffs of steam; the second quad appears on
// about half of the calls. A null origin does nothing.
void FX_FlareImpact(const vec3_t origin, const vec3_t dir);
void FX_Weapon9Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon10Shot(const vec3_t end, const vec3_t muzzle);
void FX_Weapon10AltShot(const vec3_t end, const vec3_t muzzle);
void FX_Weapon10Hit(const vec3_t origin);
void FX_Weapon10Miss(const vec3_t origin, const vec3_t dir);
void FX_Weapon10AltMiss(const vec3_t origin, const vec3_t dir);
void FX_Weapon16Zap(const vec3_t end, const vec3_t muzzle);
void FX_Weapon16ZapAlt(const vec3_t end, const vec3_t muzzle);
void FX_Weapon21Explode(const vec3_t origin, const vec3_t dir);   // dir or null
void FX_Weapon30Shot(const vec3_t end, const vec3_t muzzle);
void FX_Weapon30Hit(const vec3_t origin);
void FX_Weapon30Miss(const vec3_t origin, const vec3_t dir);
void FX_RobotDeathDebris(centity_t *cent);
void FX_InjectorPuff(const vec3_t origin, const vec3_t dir, int kind);
void FX_Weapon9Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark);
// This function, FX_ShieldFlash and FX_SparkSpurt have no slot in the effect table, so they are
// called by name and a swapped table does not catch them.
void FX_ShieldHitSparks(const vec3_t origin, const vec3_t dir);
void FX_ShieldFlash(const vec3_t origin, const vec3_t dir);   // the flash faces the viewer: dir unused
void FX_SparkSpurt(const vec3_t origin);
void FX_DroneThrusterFlame(const vec3_t origin, const vec3_t dir, int withSmoke);
void FX_DroneLaserBeam(const vec3_t start, const vec3_t end);
void FX_TendrilBeam(const vec3_t start, const vec3_t end);
void FX_TendrilRise(const vec3_t origin);
void FX_Team9ElectricBurst(const vec3_t origin, const vec3_t dir, float alpha);

// Takes angles where many of its neighbours take a unit direction. Both are a vec3_t, so passing
// the wrong kind compiles without a word.
void FX_SparkBurst(const vec3_t origin, const vec3_t angles);
void FX_SteamJet(const vec3_t origin, const vec3_t target, const vec3_t angles, int flags, float strength);
void FX_CookingSteam(const vec3_t origin, float radius);
void FX_ElectricBolt(centity_t *cent);
// The 4 in the colour parameter is not checked: an array parameter is only a pointer, so a vec3_t
// would compile too, although it holds no fourth float to read. The shader is given by name here,
// not by the handle the creators take.
void FX_DripFall(const vec3_t origin, const float colour[4], int interval, const char *shader, float size);
void FX_PlasmaJet(const vec3_t origin, const vec3_t target, const float startColour[4], const float endColour[4]);
void FX_ElecFireSparks(const vec3_t origin, const vec3_t angles);
// Neither this nor FX_DebrisExplosion has a slot in the effect table, while FX_ElectricalBlast
// does.
void FX_SurfaceBlast(const vec3_t origin, const vec3_t normal, int flag, float size, float size2);
void FX_DebrisExplosion(const vec3_t origin, const vec3_t normal);   // a breakable breaking
void FX_ElectricalBlast(const vec3_t origin, const vec3_t normal, float size);
// The flags are a float here, unlike the int flags elsewhere, so an int argument is converted
// silently. A float holds every whole number exactly only up to 16777216.
void FX_SmokePuff(const vec3_t origin, const vec3_t dir, const char *shader, float flags, float size,
                  float speed);
void FX_TeleporterSwirl(centity_t *cent);
void FX_StreamParticles(centity_t *cent);
void FX_BeamStream(centity_t *cent);
void FX_LaserBeam(const vec3_t start, const vec3_t end, const vec3_t normal, const float colour[4], int impact);
void FX_ExplosionTrailPuff(centity_t *cent);
void CG_Chunks(int entityNum, const vec3_t origin, const vec3_t dir, int count, int kind, int modelIndex,
               float speed, float size);   // kind 0..6 by material; a model index above 0 picks every chunk's model
void FX_Team2EnergyBeam(centity_t *cent);
void FX_Team2Bolt(centity_t *cent);
void FX_Team12Bolt(centity_t *cent);
void FX_ShimmerThing(const vec3_t origin, const vec3_t target, int flag, float radius);
void FX_Team9Teleporter(const vec3_t origin, int flag, float radius);
void FX_Team9Mushroom(const vec3_t origin, int count);
void FX_Team11BeamGlow(const vec3_t start, const vec3_t end, float radius);
void FX_MagicSmoke(const vec3_t origin);
// This function, FX_TurretShot and FX_ShimmerSpawner are called by name; the effect table has no
// slot for them.
void FX_OrangeArc(const vec3_t start, const vec3_t end, int scatter);
void FX_TurretShot(const vec3_t muzzle, const vec3_t end, const vec3_t normal);   // normal or null
// The life is an int here, where the creators take a float, so a fractional value loses its
// fraction at the call.
void FX_ShimmerSpawner(const vec3_t origin, const vec3_t target, int flag, int life, float size);
void FX_FountainSpurt(const vec3_t origin);
void FX_Team9MineExplode(const vec3_t origin);

// Disintegration.
void FX_DeathSparkColumn(const vec3_t origin, int duration);
void FX_DeathBodyChunks(int entityNum, const vec3_t origin);
void FX_DeathBlastRing(const vec3_t origin);

// The effect table. The games, and the effects where they combine one another, call the
// creators and ready-made effects listed here through it rather than by name, so a test can hold
// them to the effects they ask for by swapping the table, and put it back when it ends. Each slot
// has the type of the function of its name.
#define FX_CALL_LIST(X) \
    X(FX_CreateSprite) X(FX_CreateSpriteEx) X(FX_CreateLineEx) X(FX_CreateQuad) X(FX_CreateBezier) \
    X(FX_CreateElectricity) X(CG_OrbitingGlowThink) X(FX_PlayerBeamIn) X(FX_PlayerBeamOut) X(FX_Team2Teleport) \
    X(FX_Team2Recycle) X(FX_Team9TeleportIn) X(FX_Team9TeleportOut) X(FX_Team10Teleport) X(FX_Team12FadeSparks) \
    X(FX_Team12FadeRing) X(FX_ItemMaterialize) X(FX_MissileBounce) X(CG_MissileHitEffect) X(CG_MissileMissEffect) \
    X(FX_Weapon1BeamImpact) X(FX_Weapon1Beam) X(FX_Weapon2Shot) X(FX_Weapon2AltShot) X(FX_Weapon2Hit) \
    X(FX_Weapon2Miss) X(FX_Weapon2AltMiss) X(FX_Weapon3Shot) X(FX_Weapon3AltShot) X(FX_Weapon3Impact) \
    X(FX_Weapon3AltImpact) X(FX_Weapon5Shot) X(FX_Weapon5Hit) X(FX_Weapon5Miss) X(FX_Weapon6Explode) \
    X(FX_Weapon6ShrapnelExplode) X(FX_Weapon6Shrapnel) X(FX_Weapon7Shot) X(FX_FlareImpact) X(FX_Weapon9Miss) \
    X(FX_Weapon10Shot) X(FX_Weapon10AltShot) X(FX_Weapon10Hit) X(FX_Weapon10Miss) X(FX_Weapon10AltMiss) \
    X(FX_Weapon16Zap) X(FX_Weapon16ZapAlt) X(FX_Weapon21Explode) X(FX_Weapon30Shot) X(FX_Weapon30Hit) \
    X(FX_Weapon30Miss) X(FX_RobotDeathDebris) X(FX_InjectorPuff) X(FX_Weapon9Beam) X(FX_DroneThrusterFlame) \
    X(FX_DroneLaserBeam) X(FX_TendrilBeam) X(FX_TendrilRise) X(FX_Team9ElectricBurst) X(FX_SparkBurst) X(FX_SteamJet) \
    X(FX_CookingSteam) X(FX_ElectricBolt) X(FX_DripFall) X(FX_PlasmaJet) X(FX_ElecFireSparks) X(FX_ElectricalBlast) \
    X(FX_SmokePuff) X(FX_TeleporterSwirl) X(FX_StreamParticles) X(FX_BeamStream) X(FX_LaserBeam) \
    X(FX_ExplosionTrailPuff) X(CG_Chunks) X(FX_Team2EnergyBeam) X(FX_Team2Bolt) X(FX_Team12Bolt) X(FX_ShimmerThing) \
    X(FX_Team9Teleporter) X(FX_Team9Mushroom) X(FX_Team11BeamGlow) X(FX_MagicSmoke) X(FX_FountainSpurt) \
    X(FX_Team9MineExplode) X(FX_DeathSparkColumn) X(FX_DeathBodyChunks) X(FX_DeathBlastRing)

// One function pointer per entry of FX_CALL_LIST. A listed function must be declared above and
// must not be overloaded, or its address has no single type. A call through the table to a
// function that is not listed fails to compile, so a new entry in the list is all a new slot needs
// here.
struct fxCalls_t {
// The leading :: makes the type come from the global function. Without it the name would mean one
// thing in decltype and another as the member declared in the same line, which C++ does not allow.
// For FX_MagicSmoke the slot becomes a pointer to a function taking an origin and returning
// nothing.
#define FX_CALL_SLOT(name) decltype(&::name) name;
    FX_CALL_LIST(FX_CALL_SLOT)
#undef FX_CALL_SLOT
};

// Being const, it keeps the real functions whatever happens to fxCalls, so assigning it to fxCalls
// undoes a swap.
extern const fxCalls_t fxRealCalls;   // the effects themselves
// One table shared by the whole program: a replaced slot affects every caller until it is put
// back. Callers such as quantumfunc do not test a slot before the call, so each slot that can be
// reached must hold a function. Creators outside the list, FX_CreateLine and FX_CreateTrail among
// them, are still called directly.
extern fxCalls_t fxCalls;             // what the games call: the real effects unless a test swapped them
