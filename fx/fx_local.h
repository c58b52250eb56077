// fx/fx_local.h — the effect primitives and the table that owns them: what the effect functions
// of this module build every effect from. A creator builds a primitive, hands it to the scheduler
// and returns it (null while the client frame time is 0 or less); the caller may set flags or a
// texture repeat on it at once but keeps no pointer. Lives are milliseconds, rates per second.
#pragma once
#include "fx/fx_public.h"
#include "shared/q_math.h"
#include "shared/tr_types.h"

struct localEntity;

// Primitive flag bits; several classes give a bit a meaning of their own.
enum fxFlag_t {
    FXF_COLLIDE = 0x1,               // Move traces each step and bounces off solid surfaces
    FXF_PULSE = 0x2,                 // alpha pulses at the pulse frequency
    FXF_FLICKER = 0x4,               // alpha times a random factor every frame
    FXF_ALPHA_BLEND = 0x8,           // colour not multiplied by alpha; the alpha byte carries it
    FXF_HOLD = 0x10,                 // alpha holds until 75 % of the life, then fades
    FXF_HIDDEN = 0x40,               // a particle draws nothing
    FXF_ONCE = 0x80,                 // a spawner ends after its first firing
    FXF_DELAYED = 0x100,             // a spawner's first firing waits one interval
    FXF_END_CAPS = 0x200,            // a line adds a square cap at each end
    FXF_RETRACT = 0x400,             // a line's end slides back to its start over the life
    FXF_TAPER = 0x800,               // bolt segments narrow toward the end
    FXF_WRAP_TEXTURE = 0x1000,       // the texture runs once along a bolt or curve, or around a ring
    FXF_FULL_DETAIL = 0x2000,        // a cylinder always has 32 sides
    FXF_TEXTURE_PER_UNIT = 0x4000,   // a line's texture length is the length of one repeat
    FXF_REPEAT_ON_HEIGHT = 0x8000,   // a cylinder's repeat count runs along its height
};

enum {
    FX_MAX_EFFECTS = 4096,
    FX_NEVER_EXPIRES = -1,
    // The renderer keeps at most this many polygons and polygon vertices per scene; the effects
    // stop submitting there instead of handing it what it would throw away.
    FX_MAX_SCENE_POLYS = 600,
    FX_MAX_SCENE_POLYVERTS = 3000,
    FX_BOLT_POINTS = 16,
    FX_CYLINDER_MAX_SIDES = 32,
};

// ---- random terms: every draw is one rand() of the C library
float FX_Random();    // 0 .. 1
float FX_Crandom();   // -1 .. 1

// ---- vector helpers of the primitives (fx_vector.cpp)
void FX_Perpendicular(const vec3_t v, vec3_t out);                                  // unit, at right angles to v
void FX_RotateAbout(const vec3_t axis, const vec3_t v, float degrees, vec3_t out);   // right-handed about a unit axis
void FX_SpinAboutForward(vec3_t axis[3], float degrees);   // rows 1 and 2 rebuilt around row 0, turned
void FX_SideVector(const vec3_t p0, const vec3_t p1, vec3_t side);   // ribbon side facing the viewer; 0 stays 0
bool FX_BehindViewer(const vec3_t point);

// ---- polygon submission (fx_polygons.cpp): within the scene limits, finite vertices only
void FX_AddPolygon(int shader, int vertexCount, const polyVert *vertices);
bool FX_SceneFull();       // no further polygon fits this frame
void FX_WarnSceneFull();   // once per level
void FX_BeginPolygonFrame();   // the scheduler's pass starts a new frame budget
int FX_PolygonsThisFrame();
int FX_PolygonVertsThisFrame();
void FX_ResetPolygonWarning();

class FXPrimitive {
public:
    FXPrimitive();
    virtual ~FXPrimitive() = default;
    virtual bool ShouldCull();   // true: not drawn this frame
    virtual bool Advance();      // false: the scheduler kills it
    virtual void Render() {}
    virtual void Move();
    virtual void Accelerate();
    virtual void GrowScale();
    virtual void FadeAlpha();
    virtual void BlendColour();

    vec3_t origin;
    vec3_t direction;
    vec3_t velocity;
    vec3_t acceleration;
    int flags;
    float startAlpha, endAlpha;
    float alpha;
    float pulseFrequency;
    vec3_t startColour, endColour;
    vec3_t colour;
    float scaleRate;
    float scale;
    float elasticity;
    int startTime, endTime;
    int shader;

    float LifeFraction() const;                          // 0 at the start of the life, 1 at its end
    void FillColour(polyVert *verts, int count) const;   // colour and alpha bytes of every vertex
};

class FXSprite : public FXPrimitive {
public:
    bool ShouldCull() override { return false; }
    bool Advance() override;
    void Render() override;

    float roll = 0;
    float rollRate = 0;
};

class FXParticle;
typedef bool (*fxParticleThink_t)(FXParticle *particle, void *userData);   // false kills the particle

class FXParticle : public FXPrimitive {
public:
    bool ShouldCull() override { return false; }
    bool Advance() override;
    void Render() override;

    fxParticleThink_t callback = nullptr;
    float roll = 0;
    float rollRate = 0;
    void *userData = nullptr;
};

class FXQuad : public FXPrimitive {
public:
    bool Advance() override;
    void Render() override;

    float roll = 0;
    float rollRate = 0;
    vec3_t normal = { 0, 0, 0 };
};

class FXTri : public FXPrimitive {
public:
    bool ShouldCull() override;
    void Render() override;

    vec3_t second = { 0, 0, 0 };
    vec3_t third = { 0, 0, 0 };
};

// The joined ribbon of curves and bolts: each segment starts on the end edge of the one before.
struct fxSegmentJoin_t {
    vec3_t lastC, lastD;
    bool drawn = false;
};
void FX_DrawSegment(const FXPrimitive *primitive, fxSegmentJoin_t *join, const vec3_t p0, const vec3_t p1,
                    float width, float t0, float t1);

class FXLine : public FXPrimitive {
public:
    bool ShouldCull() override;
    void Render() override;
    void Move() override;

    vec3_t end = { 0, 0, 0 };
    vec3_t target = { 0, 0, 0 };
    float textureLength = 0;
    int capShader = 0;
};

class FXLine2 : public FXLine {
public:
    void Render() override;

    float endWidth = 0;
    float endWidthRate = 0;
};

class FXBezier : public FXLine {
public:
    bool ShouldCull() override;
    bool Advance() override;
    void Render() override;

    vec3_t control1 = { 0, 0, 0 }, control2 = { 0, 0, 0 };
    vec3_t controlVelocity1 = { 0, 0, 0 }, controlVelocity2 = { 0, 0, 0 };
    vec3_t controlAcceleration1 = { 0, 0, 0 }, controlAcceleration2 = { 0, 0, 0 };
    fxSegmentJoin_t join;
};

class FXElectricity : public FXPrimitive {
public:
    bool ShouldCull() override;
    void Render() override;
    void BuildPath();

    vec3_t end = { 0, 0, 0 };
    float textureLength = 0;
    vec3_t points[FX_BOLT_POINTS] = {};
    fxSegmentJoin_t join;
    float deviation = 0.5f;
};

typedef void (*fxSpawnerFunc_t)(const vec3_t origin, const vec3_t direction, const vec3_t velocity,
                                const vec3_t parameters);

class FXSpawner : public FXPrimitive {
public:
    bool ShouldCull() override;
    bool Advance() override;
    void Move() override;

    fxSpawnerFunc_t callback = nullptr;
    int nextTime = 0;
    int delay = 0;
    float variance = 0;
    int cullRadius = 0;
    localEntity *followed = nullptr;
    // The callback's parameters travel in the start colour: a spawner has no colour of its own.
    float *Parameters() { return startColour; }
};

class FXTrail : public FXPrimitive {
public:
    bool Advance() override;
    void Render() override;

    vec3_t tail = { 0, 0, 0 };
    float length = 0;
    float lengthRate = 0;
};

class FXCylinder : public FXPrimitive {
public:
    bool Advance() override;
    void Render() override;
    void GrowScale() override;
    virtual void GrowHeight();
    int SideCount() const;

    vec3_t normal = { 0, 0, 0 };
    float detail = 1;
    float height = 0;
    float heightRate = 0;
    float topWidth = 0;
    float topWidthRate = 0;
    float textureRepeat = 1;
};

// ---- the scheduler (fx_scheduler.cpp)
struct fxSlot_t {
    FXPrimitive *primitive;   // owned; null when the slot is empty
    int endTime;              // a copy of the primitive's; FX_NEVER_EXPIRES never expires
};
extern fxSlot_t fxEffects[FX_MAX_EFFECTS];
extern int fxActiveCount;   // placed minus killed; only reported

bool FX_CanCreate();             // the client frame time is above 0
int FX_EndTimeAfter(float life);  // cg.time + life, kept inside the int range
int FX_EndTimeOrSelf(float life); // the same, but a life of 0 or less is the end time itself
void FX_ScheduleEffect(FXPrimitive *primitive, int endTime);
fxSlot_t *FX_NextFreeSlot();
void FX_KillEffect(fxSlot_t *slot);

// ---- creators; vectors marked "or null" count as (0, 0, 0) when left out
FXParticle *FX_CreateParticleEx(void *userData, const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                                const vec3_t startColour, const vec3_t endColour, float scale, float scaleRate,
                                float startAlpha, float endAlpha, float rollRate, float elasticity, float life,
                                int shader, int flags, fxParticleThink_t callback);
FXParticle *FX_CreateParticle(void *userData, const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                              int shader, int flags, float scale, float scaleRate, float startAlpha, float endAlpha,
                              float rollRate, float elasticity, float life, fxParticleThink_t callback);
FXQuad *FX_CreateQuadEx(const vec3_t origin, const vec3_t normal, const vec3_t velocity, const vec3_t acceleration,
                        const vec3_t startColour, const vec3_t endColour, float scale, float scaleRate,
                        float startAlpha, float endAlpha, float roll, float rollRate, float elasticity, float life,
                        int shader);
FXTri *FX_CreateTriEx(const vec3_t first, const vec3_t second, const vec3_t third, const vec3_t startColour,
                      const vec3_t endColour, int shader, float startAlpha, float endAlpha, float life, int flags);
FXLine *FX_CreateLine(const vec3_t start, const vec3_t end, int shader, int flags, float textureLength, float width,
                      float widthRate, float startAlpha, float endAlpha, float life);
FXLine2 *FX_CreateLine2(const vec3_t start, const vec3_t end, int shader, int flags, float textureLength,
                        float startWidth, float startWidthRate, float endWidth, float endWidthRate, float startAlpha,
                        float endAlpha, float life);
FXBezier *FX_CreateBezierEx(const vec3_t start, const vec3_t end, const vec3_t control1, const vec3_t control2,
                            const vec3_t controlVelocity1, const vec3_t controlVelocity2, float width,
                            float widthRate, float startAlpha, float endAlpha, float life,
                            const vec3_t controlAcceleration1, const vec3_t controlAcceleration2,
                            const vec3_t startColour, const vec3_t endColour, int shader, int flags);
FXElectricity *FX_CreateElectricityEx(const vec3_t start, const vec3_t end, int shader, int flags,
                                      float textureLength, float width, float widthRate, float startAlpha,
                                      float endAlpha, float life, float deviation);
FXSpawner *FX_CreateSpawnerEx(const vec3_t origin, const vec3_t direction, const vec3_t velocity,
                              const vec3_t parameters, int delay, int flags, float variance, float life,
                              fxSpawnerFunc_t callback, localEntity *followed, int cullRadius);
FXSpawner *FX_CreateSpawner(const vec3_t origin, const vec3_t direction, const vec3_t velocity,
                            const vec3_t parameters, int delay, fxSpawnerFunc_t callback, float variance, float life,
                            localEntity *followed, int cullRadius);
FXTrail *FX_CreateTrailEx(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                          const vec3_t startColour, const vec3_t endColour, int shader, float length,
                          float lengthRate, float width, float widthRate, float startAlpha, float endAlpha,
                          float elasticity, float life, int flags);
FXTrail *FX_CreateTrail(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration, int shader, int flags,
                        float length, float lengthRate, float width, float widthRate, float startAlpha,
                        float endAlpha, float elasticity, float life);
FXCylinder *FX_CreateCylinderEx(const vec3_t origin, const vec3_t normal, const vec3_t startColour,
                                const vec3_t endColour, int shader, float height, float heightRate, float bottomWidth,
                                float bottomWidthRate, float topWidth, float topWidthRate, float startAlpha,
                                float endAlpha, float life, float detail);
FXCylinder *FX_CreateCylinder(const vec3_t origin, const vec3_t normal, int shader, float height, float heightRate,
                              float bottomWidth, float bottomWidthRate, float topWidth, float topWidthRate,
                              float startAlpha, float endAlpha, float life, float detail);
