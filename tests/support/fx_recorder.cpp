// A recording stand-in for every slot of the effect table. While a recorder scope lives, the
// table holds these in place of the real effects, so the games' thinks, events and beams can be
// held to their arguments without drawing anything.
#include "tests/support/fx_recorder.h"
#include "cgame/cg_local.h"

// Puts recording functions in the effect table, each turning its arguments into an fxRequest_t
// that is kept only while this flag is on. Vectors and colours go into points and numbers into
// values, each in argument order, with shader handles and creator flags in fields of their own.
// ScopedFxRecorder installs the table and puts the former one back when it ends. It touches
// neither this flag nor the list, so a test manages both itself.
bool fxRecordRequests;
// Grows in call order and is not emptied by anything here, so a test that wants only its own
// requests clears it first.
std::vector<fxRequest_t> fxRequests;

namespace recorded {
// A null vector becomes an empty list instead of being dropped, so the points after it keep their
// index and a test can tell it from a vector of zeros.
std::vector<float> Point(const vec3_t v) { return v ? std::vector<float>(v, v + 3) : std::vector<float>(); }
// Takes four components, alpha included, so it must not be given a three-component colour; those
// go through Point.
std::vector<float> Colour(const float *c) { return c ? std::vector<float>(c, c + 4) : std::vector<float>(); }
// A null entity is recorded as -1. Entity numbers are small enough for a float to hold them
// exactly, so a test can compare them with ==.
float Number(const centity_t *cent) { return cent ? float(cent->currentState.number) : -1; }

// The flag is read at each call, so switching it takes effect with the next effect. The lists are
// taken by value and moved into the request, which spares a second copy.
void Record(const char *what, std::vector<std::vector<float>> points, std::vector<float> values, int shader,
            int flags) {
    if (fxRecordRequests)
        fxRequests.push_back(fxRequest_t{ what, std::move(points), std::move(values), shader, flags });
}

// No sprite is made, so the caller gets null and must be able to go on without one. The same holds
// for the other creators that return a pointer.
FXSprite *FX_CreateSprite(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                                        int shader, int flags, float scale, float scaleRate, float startAlpha,
                                        float endAlpha, float rollRate, float elasticity, float life) {
    Record("FX_CreateSprite", { Point(origin), Point(velocity), Point(acceleration) },
           { scale, scaleRate, startAlpha, endAlpha, rollRate, elasticity, life }, shader, flags);
    return nullptr;
}

// The colours have three components and are points 3 and 4. Their alphas travel apart from them,
// as values 2 and 3.
FXSprite *FX_CreateSpriteEx(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                            const vec3_t startColour, const vec3_t endColour, int shader, float scale, float scaleRate,
                            float startAlpha, float endAlpha, float rollRate, float elasticity, float life, int flags) {
    Record("FX_CreateSpriteEx",
           { Point(origin), Point(velocity), Point(acceleration), Point(startColour), Point(endColour) },
           { scale, scaleRate, startAlpha, endAlpha, rollRate, elasticity, life }, shader, flags);
    return nullptr;
}

// The texture length comes first, so the width is value 1 here, while FX_CreateBezier has it as
// value 0.
FXLine *FX_CreateLineEx(const vec3_t start, const vec3_t end, const vec3_t startColour,
                                      const vec3_t endColour, int shader, int flags, float textureLength,
                                      float width, float widthRate, float startAlpha, float endAlpha, float life) {
    Record("FX_CreateLineEx", { Point(start), Point(end), Point(startColour), Point(endColour) },
           { textureLength, width, widthRate, startAlpha, endAlpha, life }, shader, flags);
    return nullptr;
}

// There is no flags argument, so 0 is recorded. The extra roll moves rollRate to value 5, where
// the sprites have it as value 4.
FXQuad *FX_CreateQuad(const vec3_t origin, const vec3_t normal, const vec3_t velocity,
                                    const vec3_t acceleration, float scale, float scaleRate, float startAlpha,
                                    float endAlpha, float roll, float rollRate, float elasticity, float life,
                                    int shader) {
    Record("FX_CreateQuad", { Point(origin), Point(normal), Point(velocity), Point(acceleration) },
           { scale, scaleRate, startAlpha, endAlpha, roll, rollRate, elasticity, life }, shader, 0);
    return nullptr;
}

// The two accelerations come after the numbers in the argument list but are filed with the other
// vectors, as points 6 and 7. If left out as null they are empty lists, and there are still eight
// points.
FXBezier *FX_CreateBezier(const vec3_t start, const vec3_t end, const vec3_t control1,
                                        const vec3_t control2, const vec3_t controlVelocity1,
                                        const vec3_t controlVelocity2, float width, float widthRate,
                                        float startAlpha, float endAlpha, float life,
                                        const vec3_t controlAcceleration1, const vec3_t controlAcceleration2,
                                        int shader, int flags) {
    Record("FX_CreateBezier",
           { Point(start), Point(end), Point(control1), Point(control2), Point(controlVelocity1),
             Point(controlVelocity2), Point(controlAcceleration1), Point(controlAcceleration2) },
           { width, widthRate, startAlpha, endAlpha, life }, shader, flags);
    return nullptr;
}

// The values have the same layout as those of FX_CreateLineEx, but there are only two points, as
// no colours are passed.
FXElectricity *FX_CreateElectricity(const vec3_t start, const vec3_t end, int shader, int flags,
                                                  float textureLength, float width, float widthRate,
                                                  float startAlpha, float endAlpha, float life) {
    Record("FX_CreateElectricity", { Point(start), Point(end) },
           { textureLength, width, widthRate, startAlpha, endAlpha, life }, shader, flags);
    return nullptr;
}

// The entity is not recorded, so a test can see that this was called but not for whom.
void CG_OrbitingGlowThink(centity_t *) { Record("CG_OrbitingGlowThink", {}, {}, 0, 0); }

// The event effects: the entity they belong to travels as the first value.
#define FX_AT(name) void name(const vec3_t a) { Record(#name, { Point(a) }, {}, 0, 0); }
// #name makes the recorded text from the function's own name, so the two cannot drift apart when
// an effect is renamed.
#define FX_AT2(name) \
    void name(const vec3_t a, const vec3_t b) { Record(#name, { Point(a), Point(b) }, {}, 0, 0); }
#define FX_AT3(name)                                                  \
    void name(const vec3_t a, const vec3_t b, const vec3_t c) { \
        Record(#name, { Point(a), Point(b), Point(c) }, {}, 0, 0);    \
    }
// The request has no points: the entity's number is its only value.
#define FX_OF(name) void name(centity_t *cent) { Record(#name, {}, { Number(cent) }, 0, 0); }
#define FX_OF_AT(name) \
    void name(centity_t *cent, const vec3_t a) { Record(#name, { Point(a) }, { Number(cent) }, 0, 0); }
// The entity's number comes before the weapon: entity 12 with weapon 5 gives the values 12 and 5.
#define FX_WEAPON_AT2(name)                                                           \
    void name(centity_t *cent, int weapon, const vec3_t a, const vec3_t b) { \
        Record(#name, { Point(a), Point(b) }, { Number(cent), float(weapon) }, 0, 0);   \
    }

// Each of these lines defines one function. The table at the end takes its functions by name from
// FX_CALL_LIST, so a name on that list without a function here does not compile. Effects whose
// arguments fit none of the macros are written out in full.
FX_OF_AT(FX_PlayerBeamIn)
FX_OF_AT(FX_PlayerBeamOut)
FX_AT(FX_Team2Teleport)
void FX_DroneLaserBeam(const vec3_t start, const vec3_t end) {
    Record("FX_DroneLaserBeam", { Point(start), Point(end) }, {}, 0, 0);
}
void FX_DroneThrusterFlame(const vec3_t origin, const vec3_t direction, int thrusting) {
    // thrusting is written down twice, as value 0 and as the flags, so a test can read it from
    // either.
    Record("FX_DroneThrusterFlame", { Point(origin), Point(direction) }, { float(thrusting) }, 0, thrusting);
}
FX_AT(FX_Team2Recycle)
FX_AT(FX_Team9TeleportIn)
FX_AT(FX_Team9TeleportOut)
void FX_Team10Teleport(const vec3_t a, int kind) {
    // Whole numbers become floats because values holds a single type; small ones such as kind
    // survive this exactly.
    Record("FX_Team10Teleport", { Point(a) }, { float(kind) }, 0, 0);
}
FX_AT(FX_Team12FadeSparks)
FX_AT(FX_Team12FadeRing)
FX_OF_AT(FX_ItemMaterialize)
FX_WEAPON_AT2(FX_MissileBounce)
FX_WEAPON_AT2(CG_MissileHitEffect)
FX_WEAPON_AT2(CG_MissileMissEffect)

FX_AT2(FX_Weapon2Shot)
FX_AT2(FX_Weapon2AltShot)
FX_AT(FX_Weapon2Hit)
FX_AT2(FX_Weapon2Miss)
FX_AT2(FX_Weapon2AltMiss)
FX_AT3(FX_Weapon3Shot)
FX_AT3(FX_Weapon3AltShot)
FX_AT2(FX_Weapon3Impact)
FX_AT2(FX_Weapon3AltImpact)
void FX_Weapon5Shot(centity_t *cent, const vec3_t a, const vec3_t b) {
    // The entity's number is the only value, and a null entity gives -1, as in the macros.
    Record("FX_Weapon5Shot", { Point(a), Point(b) }, { Number(cent) }, 0, 0);
}
FX_AT2(FX_Weapon5Hit)
FX_AT2(FX_Weapon5Miss)
FX_AT2(FX_Weapon6Explode)
FX_AT2(FX_Weapon6ShrapnelExplode)
FX_AT3(FX_Weapon6Shrapnel)
FX_AT3(FX_Weapon7Shot)
FX_AT2(FX_FlareImpact)
FX_AT2(FX_Weapon9Miss)
FX_AT2(FX_Weapon10Shot)
FX_AT2(FX_Weapon10AltShot)
FX_AT(FX_Weapon10Hit)
FX_AT2(FX_Weapon10Miss)
FX_AT2(FX_Weapon10AltMiss)
FX_AT2(FX_Weapon16Zap)
FX_AT2(FX_Weapon16ZapAlt)
FX_AT2(FX_Weapon21Explode)
FX_AT2(FX_Weapon30Shot)
FX_AT(FX_Weapon30Hit)
FX_AT2(FX_Weapon30Miss)
FX_OF(FX_RobotDeathDebris)
void FX_InjectorPuff(const vec3_t a, const vec3_t dir, int kind) {
    Record("FX_InjectorPuff", { Point(a), Point(dir) }, { float(kind) }, 0, 0);
}

FX_AT2(FX_SparkBurst)
void FX_SteamJet(const vec3_t a, const vec3_t b, const vec3_t angles, int parm, float radius) {
    // The angles are an ordinary third point, and parm comes before radius in the values.
    Record("FX_SteamJet", { Point(a), Point(b), Point(angles) }, { float(parm), radius }, 0, 0);
}
void FX_CookingSteam(const vec3_t a, float radius) {
    Record("FX_CookingSteam", { Point(a) }, { radius }, 0, 0);
}
FX_OF(FX_ElectricBolt)
void FX_DripFall(const vec3_t a, const float colour[4], int interval, const char *shader, float size) {
    // The shader comes as a name, not a handle, so it is joined to what after a space and the
    // shader field stays 0. With the name "drip" the request reads "FX_DripFall drip"; with null
    // it reads "FX_DripFall " and keeps the space. A test that compares what has to include that
    // part.
    fxRequest_t r{ "FX_DripFall", { Point(a), Colour(colour) }, { float(interval), size }, 0, 0 };
    r.what += std::string(" ") + (shader ? shader : "");   // the look travels by name
    if (fxRecordRequests)
        fxRequests.push_back(r);
}
void FX_PlasmaJet(const vec3_t a, const vec3_t b, const float start[4], const float end[4]) {
    // The two colours are points 2 and 3 and have four numbers each, unlike the positions before
    // them.
    Record("FX_PlasmaJet", { Point(a), Point(b), Colour(start), Colour(end) }, {}, 0, 0);
}
FX_AT2(FX_ElecFireSparks)
void FX_ElectricalBlast(const vec3_t a, const vec3_t b, float radius) {
    Record("FX_ElectricalBlast", { Point(a), Point(b) }, { radius }, 0, 0);
}
// The shader's name is joined to what as in FX_DripFall, so only speed, radius and spread are left
// as values.
void FX_SmokePuff(const vec3_t a, const vec3_t dir, const char *shader, float speed, float radius,
                                float spread) {
    fxRequest_t r{ "FX_SmokePuff", { Point(a), Point(dir) }, { speed, radius, spread }, 0, 0 };
    r.what += std::string(" ") + (shader ? shader : "");
    if (fxRecordRequests)
        fxRequests.push_back(r);
}
FX_OF(FX_TeleporterSwirl)
FX_OF(FX_StreamParticles)
FX_OF(FX_BeamStream)
void FX_LaserBeam(const vec3_t a, const vec3_t start, const vec3_t end, const float colour[4],
                                int activated) {
    // The colour is point 3, with four numbers or none when it is null, and activated is value 0,
    // not a flag.
    Record("FX_LaserBeam", { Point(a), Point(start), Point(end), Colour(colour) }, { float(activated) }, 0, 0);
}
FX_OF(FX_ExplosionTrailPuff)
void CG_Chunks(int entityNum, const vec3_t a, const vec3_t dir, int count, int material,
                             int chunkType, float speed, float scale) {
    // The entity comes as a plain number here, so it is recorded as given. It stays in front as
    // value 0, which makes count value 1, speed value 4 and scale value 5.
    Record("CG_Chunks", { Point(a), Point(dir) },
           { float(entityNum), float(count), float(material), float(chunkType), speed, scale }, 0, 0);
}
FX_OF(FX_Team2EnergyBeam)
FX_OF(FX_Team2Bolt)
FX_OF(FX_Team12Bolt)
void FX_ShimmerThing(const vec3_t a, const vec3_t b, int flag, float radius) {
    Record("FX_ShimmerThing", { Point(a), Point(b) }, { float(flag), radius }, 0, 0);
}
void FX_Team9Teleporter(const vec3_t a, int flag, float radius) {
    Record("FX_Team9Teleporter", { Point(a) }, { float(flag), radius }, 0, 0);
}
void FX_Team9Mushroom(const vec3_t a, int count) {
    Record("FX_Team9Mushroom", { Point(a) }, { float(count) }, 0, 0);
}
void FX_Team11BeamGlow(const vec3_t start, const vec3_t end, float radius) {
    Record("FX_Team11BeamGlow", { Point(start), Point(end) }, { radius }, 0, 0);
}
FX_AT(FX_MagicSmoke)
FX_AT(FX_FountainSpurt)
FX_AT(FX_Team9MineExplode)

void FX_DeathSparkColumn(const vec3_t a, int duration) {
    Record("FX_DeathSparkColumn", { Point(a) }, { float(duration) }, 0, 0);
}
void FX_DeathBodyChunks(int entityNum, const vec3_t a) {
    // entityNum is the first argument, yet it is found in values, because points holds only
    // vectors.
    Record("FX_DeathBodyChunks", { Point(a) }, { float(entityNum) }, 0, 0);
}
FX_AT(FX_DeathBlastRing)

// The continuous beams: their flags travel as values, in the order of the arguments.
void FX_Weapon1BeamImpact(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark, int impact,
                          int weak) {
    // A call with newMark 1, impact 0 and weak 1 gives the values 1, 0, 1, while the flags field
    // stays 0.
    Record("FX_Weapon1BeamImpact", { Point(start), Point(end), Point(normal) },
           { float(newMark), float(impact), float(weak) }, 0, 0);
}
void FX_Weapon1Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int impact) {
    // impact is value 0 here, but value 1 in FX_Weapon1BeamImpact, so checks for one do not fit
    // the other.
    Record("FX_Weapon1Beam", { Point(start), Point(end), Point(normal) }, { float(impact) }, 0, 0);
}
void FX_Weapon9Beam(const vec3_t start, const vec3_t end, const vec3_t normal, int newMark) {
    Record("FX_Weapon9Beam", { Point(start), Point(end), Point(normal) }, { float(newMark) }, 0, 0);
}

// The effects the NPC fights raise from the server game.
FX_AT(FX_TendrilRise)
FX_AT2(FX_TendrilBeam)
void FX_Team9ElectricBurst(const vec3_t origin, const vec3_t dir, float scale) {
    Record("FX_Team9ElectricBurst", { Point(origin), Point(dir) }, { scale }, 0, 0);
}
} // namespace recorded

namespace {
// Each slot takes the recording function of its name, which must have the slot's type.
const fxCalls_t recordingCalls = {
#define FX_CALL_RECORDED(name) &recorded::name,
    FX_CALL_LIST(FX_CALL_RECORDED)
#undef FX_CALL_RECORDED
};
} // namespace

// saved is filled before the body runs, so it holds the table as it was found. A recorder made
// inside another saves the recording table, so scopes must end in the reverse order of their
// making for the first table to come back.
ScopedFxRecorder::ScopedFxRecorder() : saved(fxCalls) { fxCalls = recordingCalls; }

// Puts back the table that was found, not a fixed default, so replacements made before the scope
// are still there after it.
ScopedFxRecorder::~ScopedFxRecorder() { fxCalls = saved; }
