// The explosion and debris building blocks the weapon, event and world effects combine: model
// and sprite explosions, temporary lights, the distance shake and fade, the surface blast and
// the debris explosion, thrown chunks by material, a creature's body chunks and the debug shapes.
#include "fx/fx_creator.h"
#include "fx/fx_effects.h"
#include "cgame/cg_camera.h"
#include "cgame/cg_game.h"
#include "cgame/cg_syscalls.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// The chunk sound is started on this number together with a position, so it belongs to a place and
// not to the thing that broke.
const int WORLD_ENTITY = 1022;
const vec3_t worldUp = { 0, 0, 1 };

// A whole-circle random angle in degrees, drawn as the effects draw all their angles.
float RandomDegrees() { return float((rand() & 0x7fff) % 360); }

// The unit vector from a to b; when they coincide, straight up, so nothing built on it degenerates.
void UnitToward(const vec3_t a, const vec3_t b, vec3_t out) {
    VectorSubtract(b, a, out);
    if (VectorNormalize(out) == 0)
        VectorSet(out, 0, 0, 1);
}

// The sparks thrown off a blast along its normal; stops at the first spark not made.
void ThrowSparks(const vec3_t origin, const vec3_t normal, int count) {
    const int spark = cgi_LoadShader("gfx/misc/spark");
    for (int i = 0; i < count; i++) {
        // The direction is the normal plus a random amount on each axis, made unit length again so
        // that speed alone decides how fast the spark leaves.
        vec3_t dir;
        for (int k = 0; k < 3; k++)
            dir[k] = normal[k] + FX_Crandom();
        VectorNormalize(dir);
        const float speed = 500 + FX_Crandom() * 150;
        // Setting the 0x300 bits over a random low byte gives 768 to 1023, so the downward pull
        // varies by spark but is never weak.
        vec3_t velocity, acceleration = { 0, 0, -float((rand() & 0xff) | 0x300) };
        VectorScale(dir, speed, velocity);
        const float width = FX_Random() * 2 + 0.25f;
        FXTrail *t = FX_CreateTrail(origin, velocity, acceleration, spark, (rand() & 1) ? FXF_COLLIDE : 0, 32, -64,
                                    width, -width, 1, 0, 0.25f, 4000);
        if (!t)
            return;
    }
}

void AxisClear(vec3_t axis[3]) {
    VectorSet(axis[0], 1, 0, 0);
    VectorSet(axis[1], 0, 1, 0);
    VectorSet(axis[2], 0, 0, 1);
}

// A float argument that must become a whole number: not-a-number counts as 0 and the rest is
// kept inside the int range, so no conversion is left undefined.
int WholeNumber(float value, int low, int high) {
    // Only not-a-number differs from itself. The limits are tested before the cast because
    // converting an out-of-range float to int is undefined. Values in between lose their fraction:
    // 2.7 becomes 2 and -2.7 becomes -2.
    if (!(value == value))
        return 0;
    if (value <= float(low))
        return low;
    if (value >= float(high))
        return high;
    return int(value);
}

// start + msec, kept inside the int range.
int EndTime(int start, int msec) {
    // The sum is made in 64 bits, since an int sum could overflow before it was tested. A start of
    // 2147483000 plus 5000 passes 2147483647 and is returned as that limit.
    const long long end = (long long)start + msec;
    return end > INT_MAX ? INT_MAX : end < INT_MIN ? INT_MIN : int(end);
}

int ExplosionModel() { return cgi_LoadModel("models/weaphits/explosion.md3"); }
}   // namespace

// Builds one explosion as a local entity, either a growing sprite or an animated model, and
// returns it so the caller can still add light or render flags. A null origin means the world
// origin. A bad msec is reported, but the entity is made all the same.
localEntity *CG_MakeExplosion(const vec3_t origin, const vec3_t dir, int model, int frames, int shader, int msec,
                              float scale, int sprite, int flags) {
    if (msec <= 0)
        CG_PrintMessage("CG_MakeExplosion: msec = %i\n", msec);
    static const vec3_t worldOrigin = { 0, 0, 0 };
    if (!origin)
        origin = worldOrigin;
    // Backdating the start by 0 to 63 keeps explosions made in the same frame from animating in
    // step. The end moves with it: at time 10000 with offset 40 and msec 500, the entity runs from
    // 9960 to 10460.
    const int offset = rand() & 63;
    localEntity *le = CG_NewLocalEntity();
    vec3_t position;
    if (sprite) {
        le->leType = LE_GROW_SPRITE;
        le->radius = scale;
        le->ref.shapeParams[4] = float((rand() & 0x7fff) % 360);
        // The sprite is pushed out along dir, 16 units when dir has unit length. The model branch
        // stays at the origin and uses dir for its facing instead.
        if (dir)
            VectorMA(origin, 16, dir, position);
        else
            VectorCopy(origin, position);
    } else {
        le->leType = LE_ANIM_MODEL;
        VectorCopy(origin, position);
        AxisClear(le->ref.axis);
        // With a null or zero dir the model keeps the plain world axes, as there is no forward
        // axis to spin about. Otherwise it gets a random turn about dir, unless flag 0x8 fixes the
        // turn at 0.
        if (dir && VectorLength(dir) > 0) {
            VectorCopy(dir, le->ref.axis[0]);
            VectorNormalize(le->ref.axis[0]);
            FX_SpinAboutForward(le->ref.axis, (flags & 0x8) ? 0.0f : RandomDegrees());
        }
    }
    le->ref.model = model;
    le->startTime = cg.time - offset;
    le->endTime = EndTime(le->startTime, msec);
    le->ref.shaderTime = float(le->startTime) / 1000.0f;
    le->leFlags = flags;
    le->ref.customShader = shader;
    // A time of no length would make an endless frame rate; the bad time was reported above.
    le->lifeRate = msec > 0 ? float(frames) / float(msec) : 0;
    // Scaling leaves the axes no longer unit length, and the renderer has to be told so through
    // nonNormalizedAxes; the two changes belong together.
    if (scale != 1) {
        le->ref.nonNormalizedAxes = 1;
        for (int i = 0; i < 3; i++)
            VectorScale(le->ref.axis[i], scale, le->ref.axis[i]);
    }
    le->color[0] = le->color[1] = le->color[2] = 1;
    le->color[3] = 1;
    VectorCopy(position, le->ref.origin);
    VectorCopy(position, le->ref.oldOrigin);
    return le;
}

// Makes a local entity that carries light and no model. A non-positive msec is only reported,
// while a null origin or colour means no light at all.
void CG_AddTempLight(const vec3_t origin, const vec3_t colour, int msec, float intensity) {
    if (msec <= 0)
        CG_PrintMessage("CG_AddTempLight: msec = %i\n", msec);
    if (!origin || !colour)
        return;
    localEntity *le = CG_NewLocalEntity();
    le->leType = LE_TEMP_LIGHT;
    le->startTime = cg.time;
    le->endTime = EndTime(cg.time, msec);
    VectorCopy(origin, le->ref.origin);
    VectorCopy(origin, le->ref.oldOrigin);
    VectorCopy(colour, le->lightColor);
    le->light = intensity;
}

void FX_DistanceShake(const vec3_t origin, int intensity, int radius) {
    vec3_t d;
    VectorSubtract(cg.refdef.viewOrigin, origin, d);
    const float distance = VectorLength(d);
    // The radius test comes first so that the division below never sees zero, and the negated
    // comparison also drops a distance that is not a number.
    if (radius <= 0 || !(distance <= float(radius)))
        return;
    // The shake falls off in a straight line from full strength at the origin to nothing at the
    // radius. Intensity 3 and radius 400, seen from 100 units away, give 3 * (1 - 0.25) = 2.25.
    CG_CameraShake(float(intensity) * (1 - distance / float(radius)), 750);
}

// Returns 0 outside the near and far limits, and inside them the share of farDistance, which grows
// with distance. With limits 16 and 1200, a point 300 units away gives 0.25 and one at 1200 gives
// 1.
float FX_DistanceFade(const vec3_t point, float nearDistance, float farDistance) {
    vec3_t d;
    VectorSubtract(point, cg.refdef.viewOrigin, d);
    const float distance = VectorLength(d);
    if (!(distance >= nearDistance) || !(distance <= farDistance) || farDistance <= 0)
        return 0;
    return distance / farDistance;
}

// Fits FX_SmokePuff to the four-vector callback that FX_CreateSpawner takes; the last two vectors
// are not needed.
static void SmokePuffSpawn(const vec3_t origin, const vec3_t dir, const vec3_t, const vec3_t) {
    fxCalls.FX_SmokePuff(origin, dir, "gfx/misc/smoke", 8, 24, 24);
}

void FX_SurfaceBlast(const vec3_t origin, const vec3_t normal, int smoke, float size, float shake) {
    if (!origin)
        return;
    if (!normal)
        normal = worldUp;
    ThrowSparks(origin, normal, int(FX_Random() * 16 + 16));

    const int smokeShader = cgi_LoadShader("gfx/misc/smoke");
    for (int i = 0; i < 4; i++) {
        vec3_t at;
        // The puffs start 4 units off the surface so they do not begin inside it. Their extra
        // speed of 16 is along world up, not the normal, so smoke rises from walls too.
        VectorMA(origin, 4, normal, at);
        at[0] += FX_Crandom() * 16;
        at[1] += FX_Crandom() * 16;
        at[2] += FX_Random() * 4;
        const vec3_t velocity = { FX_Crandom() * 8, FX_Crandom() * 8, FX_Crandom() * 8 + 16 };
        fxCalls.FX_CreateSprite(at, velocity, nullptr, smokeShader, FXF_ALPHA_BLEND, FX_Random() * 32 + 64, 16, 1, 0,
                                FX_Crandom() * 90 + 20, 0.5f, 1500);
    }

    vec3_t toViewer;
    UnitToward(origin, cg.refdef.viewOrigin, toViewer);
    const int model = ExplosionModel(), shader = cgi_LoadShader("surfaceExplosion");
    // This central explosion is the only one of the four that carries light. Size enters as size *
    // 0.02, so a size of 11 gives a scale of 0.22 plus a random part of up to 0.3.
    localEntity *le = CG_MakeExplosion(origin, toViewer, model, 6, shader, 500, FX_Random() * 0.3f + size * 0.02f, 0);
    le->light = 150;
    VectorSet(le->lightColor, 0.9f, 0.8f, 0.5f);
    for (int i = 0; i < 3; i++) {
        vec3_t at;
        for (int k = 0; k < 3; k++)
            at[k] = origin[k] + (FX_Random() * 8 + 16) * FX_Crandom();
        // The mask 0x63 keeps four separate bits, so the added time is one of sixteen values from
        // 0 to 99 and the length runs from 300 to 399.
        CG_MakeExplosion(at, toViewer, model, 6, shader, (rand() & 0x63) + 300, FX_Crandom() * 0.3f + size * 0.05f,
                         0);
    }

    // CG_CameraShake is reached through an int intensity, so fractions are lost here: a shake of
    // 1.9 counts as 1, and one below 1 as 0.
    FX_DistanceShake(origin, WholeNumber(shake, -1000000, 1000000), 350);

    if (smoke) {
        vec3_t at;
        // The spawner sits 8 units behind the surface, so lingering smoke seems to come out of it.
        VectorMA(origin, -8, normal, at);
        FX_CreateSpawner(at, normal, nullptr, nullptr, 100, SmokePuffSpawn, FX_Random() * 25, 5000, nullptr, 500);
    }
}

// A smaller relative of FX_SurfaceBlast: fewer sparks and puffs, one extra explosion, and neither
// a camera shake nor lingering smoke.
void FX_DebrisExplosion(const vec3_t origin, const vec3_t normal) {
    if (!origin)
        return;
    if (!normal)
        normal = worldUp;
    ThrowSparks(origin, normal, int(FX_Random() * 8 + 8));

    const int smokeShader = cgi_LoadShader("gfx/misc/smoke");
    for (int i = 0; i < 3; i++) {
        vec3_t at;
        VectorMA(origin, 4, normal, at);
        at[0] += FX_Crandom() * 8;
        at[1] += FX_Crandom() * 8;
        at[2] += FX_Random() * 8;
        vec3_t velocity = { FX_Crandom() * 16, FX_Crandom() * 16, FX_Crandom() * 16 };
        // The drift is biased by 16 against the normal, so these puffs tend to sink back towards
        // the surface.
        VectorMA(velocity, -16, normal, velocity);
        fxCalls.FX_CreateSprite(at, velocity, nullptr, smokeShader, FXF_ALPHA_BLEND, FX_Random() * 16 + 16, 8, 1, 0,
                                FX_Crandom() * 90 + 20, 0.5f, FX_Random() * 1000 + 1000);
    }

    vec3_t toViewer;
    UnitToward(origin, cg.refdef.viewOrigin, toViewer);
    const int model = ExplosionModel(), shader = cgi_LoadShader("surfaceExplosion");
    localEntity *le = CG_MakeExplosion(origin, toViewer, model, 6, shader, 500, FX_Crandom() * 0.3f + 0.7f, 0);
    le->light = 150;
    VectorSet(le->lightColor, 0.9f, 0.8f, 0.5f);
    vec3_t at;
    for (int k = 0; k < 3; k++)
        at[k] = origin[k] + FX_Crandom() * 16;
    CG_MakeExplosion(at, toViewer, model, 6, shader, (rand() & 0x63) + 300, FX_Crandom() * 0.3f + 0.7f, 0);
}

namespace {
// models/chunks/<folder>/<prefix>_<1..count>.md3
struct chunkSet_t {
    const char *folder, *prefix;
    // Must match the model files, numbered from 1 without gaps, because ChunkModel may pick any of
    // them. It must not be zero, as it is used as a divisor.
    int count;
};
const chunkSet_t genericChunks = { "generic", "chunks", 6 };
const chunkSet_t glassChunks = { "glass", "glchunks", 6 };
const chunkSet_t ombrixChunks = { "ombrix", "ombrix", 3 };
const chunkSet_t velquorChunks = { "velquor", "velquor", 4 };

int ChunkModel(const chunkSet_t &set) {
    char path[MAX_QPATH];
    // The remainder runs from 0 to count - 1, hence the + 1. A random value of 10 with the generic
    // set gives 10 % 6 + 1 = 5, so models/chunks/generic/chunks_5.md3.
    snprintf(path, sizeof path, "models/chunks/%s/%s_%i.md3", set.folder, set.prefix, (rand() & 0x7fff) % set.count + 1);
    return cgi_LoadModel(path);
}

// A tumbling piece of the common kind: falls from its place, a fixed random orientation.
localEntity *NewChunk(int entityNum, const vec3_t origin, int model, float scale) {
    // Fills in what the chunks have in common. The launch velocity in pos.trDelta and the
    // bounceFactor are left for the caller to set on the returned entity.
    localEntity *le = CG_NewLocalEntity();
    le->leType = LE_PIECE;
    le->endTime = cg.time + 2000;
    vec3_t at;
    for (int k = 0; k < 3; k++)
        at[k] = origin[k] + FX_Crandom() * 12;
    // The scattered point goes into both the drawn origin and the trajectory base, so the fall
    // starts exactly where the piece is first placed.
    VectorCopy(at, le->ref.origin);
    VectorCopy(at, le->ref.oldOrigin);
    VectorCopy(at, le->pos.trBase);
    le->pos.trType = TRJ_FALL;
    le->pos.trTime = cg.time;
    le->angles.trType = TRJ_STILL_LERP;
    le->angles.trTime = cg.time;
    for (int k = 0; k < 3; k++)
        le->angles.trBase[k] = FX_Random() * 360;
    le->leFlags |= LEF_TUMBLE;
    AxisClear(le->ref.axis);
    for (int i = 0; i < 3; i++)
        VectorScale(le->ref.axis[i], scale, le->ref.axis[i]);
    le->ref.nonNormalizedAxes = 1;
    le->ref.model = model;
    le->traceSkip = entityNum;
    return le;
}
}   // namespace

// Kind picks the sound and the model set; kinds outside 0 to 6 are reported and dropped. Kind 2
// throws no chunks, only a spark burst with its own sound, and returns early.
void CG_Chunks(int entityNum, const vec3_t origin, const vec3_t dir, int count, int kind, int modelIndex, float speed,
               float size) {
    if (kind < 0 || kind > 6) {
        CG_PrintMessage("CG_Chunks: Invalid chunk type\n");
        return;
    }
    if (!origin)
        return;
    if (!dir)
        dir = worldUp;
    if (kind == 2) {
        char path[MAX_QPATH];
        // The largest random value gives 32767 * 3 >> 14 = 5, so the file number runs from 1 to 6.
        snprintf(path, sizeof path, "sound/ambience/spark%d.wav", (((rand() & 0x7fff) * 3) >> 14) + 1);
        cgi_StartSound(nullptr, entityNum, 6, cgi_RegisterSound(path));
        vec3_t angles;
        VectorToAngles(dir, angles);
        fxCalls.FX_SparkBurst(origin, angles);
        return;
    }
    // These defaults serve kind 0, and kind 4 keeps this sound while changing the models. Kind 6
    // clears the set, which makes the loop choose glass or generic anew for each chunk.
    const char *sound = "sound/weapons/explosions/metalexplode.wav";
    const chunkSet_t *set = &genericChunks;
    switch (kind) {
    case 1: sound = "sound/weapons/explosions/glassbreak1.wav", set = &glassChunks; break;
    case 3: sound = "sound/weapons/explosions/mine1.wav"; break;
    case 4: set = &ombrixChunks; break;
    case 5: sound = "sound/weapons/explosions/mine1.wav", set = &velquorChunks; break;
    case 6: sound = "sound/weapons/explosions/glasslcar.wav", set = nullptr; break;
    default: break;
    }
    // A usable modelIndex makes every chunk the same model. An index out of range, or an entry
    // holding 0, falls back to a random pick per chunk.
    const int fixedModel = modelIndex > 0 && modelIndex < MAX_MODELS ? cgLevel.modelDraw[modelIndex] : 0;
    if (!(size > 0))
        size = 1;
    // Beyond the pool's size each new chunk would only recycle one just made.
    if (count > MAX_LOCAL_ENTITIES)
        count = MAX_LOCAL_ENTITIES;
    for (int i = 0; i < count; i++) {
        int model = fixedModel;
        if (!model)
            model = ChunkModel(set ? *set : ((rand() & 1) ? glassChunks : genericChunks));
        localEntity *le = NewChunk(entityNum, origin, model, 0.7f * size + FX_Random() * 0.6f * size);
        // Direction and speed are drawn separately for each axis. With dir straight up and speed
        // 100, the z part lies between 0.2 * 25 = 5 and 1.8 * 175 = 315, and x and y stay within
        // 140 either way.
        for (int k = 0; k < 3; k++)
            le->pos.trDelta[k] = (dir[k] + FX_Random() * 1.6f - 0.8f) * (0.25f * speed + FX_Random() * 1.5f * speed);
        le->bounceFactor = FX_Random() * 0.2f + 0.2f;
    }
    // One sound covers the whole batch, and it plays even when count is zero or negative and the
    // loop makes nothing.
    cgi_StartSound(origin, WORLD_ENTITY, 0, cgi_RegisterSound(sound));
}

void FX_DeathBodyChunks(int entityNum, const vec3_t origin) {
    if (!origin)
        return;
    // The top three of fifteen random bits give 0 to 7, so a body breaks into 13 to 20 pieces.
    const int count = ((rand() & 0x7fff) >> 12) + 13;
    const int shader = cgi_LoadShader("powerups/quantum_disruptor");
    for (int i = 0; i < count; i++) {
        const int model = ChunkModel((rand() & 1) ? glassChunks : genericChunks);
        localEntity *le = NewChunk(entityNum, origin, model, FX_Random() * 0.42f + 0.49f);
        // There is no preferred direction here, unlike CG_Chunks: the pieces fly out on all sides.
        for (int k = 0; k < 3; k++)
            le->pos.trDelta[k] = FX_Crandom() * (300 + FX_Random() * 200);
        le->ref.customShader = shader;
        // Starts the replacement shader's clock at the present moment, in seconds, so its
        // animation begins with the chunk.
        le->ref.shaderTime = float(cg.time) / 1000.0f;
        le->ref.shaderRGBA[0] = le->ref.shaderRGBA[1] = le->ref.shaderRGBA[2] = le->ref.shaderRGBA[3] = 255;
        le->bounceFactor = FX_Random() * 0.3f + 0.3f;
    }
}

void FX_DrawDebugBox(const vec3_t mins, const vec3_t maxs, const vec3_t colour, float alpha) {
    if (!mins || !maxs || !colour)
        return;
    vec3_t c[8];   // corner i takes maxs on the axes whose bit is set
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 3; k++)
            c[i][k] = (i >> k & 1) ? maxs[k] : mins[k];
    // Corners are listed in order around each face, neighbours differing in one bit, so the cut
    // from the first to the third splits the face into two triangles without overlap. The face 0,
    // 1, 3, 2 has bit 2 clear and so lies at mins on z.
    static const int faces[6][4] = { { 0, 1, 3, 2 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 },
                                     { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 3, 7, 5 } };
    const int white = cgi_LoadShader("white");
    for (const auto &f : faces) {
        FX_CreateTriEx(c[f[0]], c[f[1]], c[f[2]], colour, colour, white, alpha, alpha, 100, FXF_ALPHA_BLEND);
        FX_CreateTriEx(c[f[0]], c[f[2]], c[f[3]], colour, colour, white, alpha, alpha, 100, FXF_ALPHA_BLEND);
    }
}

// The line keeps one alpha for a life of 100, so a caller that wants it to stay visible has to
// draw it again.
void FX_DrawDebugLine(const vec3_t start, const vec3_t end, const vec3_t colour, float alpha) {
    if (!start || !end || !colour)
        return;
    fxCalls.FX_CreateLineEx(start, end, colour, colour, cgi_LoadShader("white"), 0, 1, 1, 1, alpha, alpha, 100);
}
