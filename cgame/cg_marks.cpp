// Impact marks: scorches, bullet holes and shadows projected onto the world as polygons. One
// fixed pool ordered by age; when it runs out the oldest impact goes whole, never half a decal.
#include "cgame/cg_local.h"
#include "cgame/cg_pool.h"

#include <cmath>
#include <cstring>

namespace {
enum { MAX_DECAL_POINTS = 384, MAX_DECAL_FRAGMENTS = 128 };
const float DECAL_DEPTH = 20;

cgPool_t<impactMark, MAX_IMPACT_MARKS> pool;
int burnShader = -1;      // "gfx/damage/burnmark3" once looked up; -1 until then

void Normalise(const vec3_t in, vec3_t out) {
    VectorCopy(in, out);
    VectorNormalize(out);
}

// Some unit vector at right angles to n: the axis n leans on least, with n's share taken out.
void Perpendicular(const vec3_t n, vec3_t out) {
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(n[i]) < std::fabs(n[least]))
            least = i;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    VectorMA(axis, -DotProduct(axis, n), n, out);
    Normalise(out, out);
}

// v turned about the unit axis k by the angle in degrees (right-handed).
void RotateAbout(const vec3_t k, const vec3_t v, float degrees, vec3_t out) {
    const float rad = degrees * float(M_PI) / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    vec3_t kxv;
    CrossProduct(k, v, kxv);
    const float kv = DotProduct(k, v);
    for (int i = 0; i < 3; i++)
        out[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
}

int BurnShader() {
    if (burnShader < 0)
        burnShader = cgi_LoadShader("gfx/damage/burnmark3");
    return burnShader;
}

// A fresh burn glows and cools to black over three seconds.
void CoolBurn(impactMark *mark) {
    const int heat = int(450 - float(cg.time - mark->time) / 3000.0f * 450);
    if (heat > 254 || mark->verts[0].modulate[0] == 0)
        return;
    const float h = float(heat > 0 ? heat : 0);
    for (int i = 0; i < mark->vertexCount; i++)
        for (int c = 0; c < 3; c++)
            mark->verts[i].modulate[c] = byte(mark->color[c] * h);
}

void FadeLastSecond(impactMark *mark) {
    const int left = mark->time + MARK_LIFE_MSEC - cg.time;
    if (left > MARK_FADE_MSEC - 1)
        return;
    const int f = left * 255 / MARK_FADE_MSEC;
    for (int i = 0; i < mark->vertexCount; i++) {
        if (mark->alphaFade) {
            mark->verts[i].modulate[3] = byte(f);
        } else {
            for (int c = 0; c < 3; c++)
                mark->verts[i].modulate[c] = byte(mark->color[c] * float(f));
        }
    }
}
} // namespace

void CG_MarkPoolInit() {
    pool.Init();
    burnShader = -1;
}

void CG_FreeMark(impactMark *mark) { pool.Free(mark); }

impactMark *CG_NewMark() {
    if (!pool.free) {
        const int time = pool.active.next->time;
        CG_FreeMark(pool.active.next);
        // The sentinel is no mark: when the whole pool is one impact, stop once the list is empty.
        while (pool.active.next != &pool.active && pool.active.next->time == time)
            CG_FreeMark(pool.active.next);
    }
    return pool.Take();
}

impactMark *CG_OldestMark() { return pool.Oldest(); }

int CG_ActiveMarkCount() { return pool.Count(); }

void CG_ImpactMark(int shader, const vec3_t origin, const vec3_t dir, float orientation, float r, float g, float b,
                   float a, int alphaFade, float radius, int temporary) {
    if (!cg_marks.integer)
        return;
    if (radius <= 0)
        cgi_FatalError("CG_ImpactMark called with <= 0 radius");
    // a mark whose picture the data lacks leaves nothing (the renderer would refuse it every frame)
    if (!shader)
        return;

    vec3_t axis[3];
    Normalise(dir, axis[0]);
    vec3_t perpendicular;
    Perpendicular(axis[0], perpendicular);
    RotateAbout(axis[0], perpendicular, orientation, axis[2]);
    CrossProduct(axis[0], axis[2], axis[1]);
    const float texScale = 0.5f / radius;

    vec3_t corners[4];
    static const float signs[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            corners[i][k] = origin[k] + signs[i][0] * radius * axis[1][k] + signs[i][1] * radius * axis[2][k];
    vec3_t projection;
    VectorScale(dir, -DECAL_DEPTH, projection);

    vec3_t points[MAX_DECAL_POINTS];
    markFragment_t fragments[MAX_DECAL_FRAGMENTS];
    int count = cgi_DecalFragments(4, corners, projection, MAX_DECAL_POINTS, points, MAX_DECAL_FRAGMENTS, fragments);
    // The clipper's answer indexes our buffers: a count or a run beyond them is not trusted.
    if (count > MAX_DECAL_FRAGMENTS)
        count = MAX_DECAL_FRAGMENTS;

    const byte colour[4] = { byte(int(r * 255)), byte(int(g * 255)), byte(int(b * 255)), byte(int(a * 255)) };
    for (int f = 0; f < count; f++) {
        const markFragment_t &frag = fragments[f];
        if (frag.firstPoint < 0 || frag.numPoints < 1 || frag.firstPoint > MAX_DECAL_POINTS - frag.numPoints)
            continue;
        const int n = frag.numPoints < MAX_MARK_VERTS ? frag.numPoints : MAX_MARK_VERTS;
        polyVert verts[MAX_MARK_VERTS];
        for (int i = 0; i < n; i++) {
            const float *p = points[frag.firstPoint + i];
            vec3_t delta;
            VectorCopy(p, verts[i].xyz);
            VectorSubtract(p, origin, delta);
            verts[i].st[0] = DotProduct(delta, axis[1]) * texScale + 0.5f;
            verts[i].st[1] = DotProduct(delta, axis[2]) * texScale + 0.5f;
            memcpy(verts[i].modulate, colour, sizeof colour);
        }
        if (temporary) {
            cgi_AddPolygon(shader, n, verts);
            continue;
        }
        impactMark *mark = CG_NewMark();
        mark->time = cg.time;
        mark->shader = shader;
        mark->alphaFade = alphaFade;
        mark->color[0] = r;
        mark->color[1] = g;
        mark->color[2] = b;
        mark->color[3] = a;
        mark->vertexCount = n;
        memcpy(mark->verts, verts, sizeof(polyVert) * size_t(n));
    }
}

void CG_AddImpactMarks() {
    if (!cg_marks.integer || pool.active.prev == &pool.active)
        return;
    const int burn = BurnShader();
    impactMark *next;
    for (impactMark *mark = pool.active.prev; mark != &pool.active; mark = next) {
        next = mark->prev;   // newest first; the step may free this one
        if (cg.time > mark->time + MARK_LIFE_MSEC) {
            CG_FreeMark(mark);
            continue;
        }
        if (burn && mark->shader == burn)
            CoolBurn(mark);
        FadeLastSecond(mark);
        cgi_AddPolygon(mark->shader, mark->vertexCount, mark->verts);
    }
}

void CG_InitMarkPolys() { CG_MarkPoolInit(); }
void CG_AddMarks() { CG_AddImpactMarks(); }
