// Vertex deforms done on the CPU before the stages: surfaces that wave, bulge and move, bent
// normals, quads turned to face the viewer (autosprite: the whole quad; autosprite2: about its
// long axis, so flames and beams made as flat map faces look the same from every side) and
// models flattened into their shadows.
#include "renderer/tr_local.h"

#include <cmath>

namespace {

float R_Distance(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return R_Length(d);
}

// A quad's four corners in perimeter order face the viewer when they run clockwise as seen
// from it, as every front face of the map does.
bool R_QuadFacesViewer(const drawVert_t *q, const vec3_t viewOrigin) {
    vec3_t e1, e2, n, toViewer;
    VectorSubtract(q[1].xyz, q[0].xyz, e1);
    VectorSubtract(q[2].xyz, q[0].xyz, e2);
    R_Cross(e1, e2, n);
    VectorSubtract(viewOrigin, q[0].xyz, toViewer);
    return DotProduct(n, toViewer) <= 0;
}

// The quad rebuilt as a square of the same size about its centre, in the view's plane.
void R_AutoSprite(drawVert_t *q, const drawContext_t &ctx) {
    vec3_t mid = {0, 0, 0};
    for (int k = 0; k < 4; k++)
        VectorAdd(mid, q[k].xyz, mid);
    VectorScale(mid, 0.25f, mid);
    const float radius = R_Distance(q[0].xyz, mid) * float(M_SQRT1_2);
    vec3_t left, up;
    VectorScale(ctx.viewAxis[1], radius, left);
    VectorScale(ctx.viewAxis[2], radius, up);
    if (ctx.mirror)
        VectorScale(left, -1.0f, left);
    static const float corner[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};   // along left, along up
    static const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
        for (int a = 0; a < 3; a++)
            q[k].xyz[a] = mid[a] + corner[k][0] * left[a] + corner[k][1] * up[a];
        q[k].st[0] = st[k][0];
        q[k].st[1] = st[k][1];
        VectorScale(ctx.viewAxis[0], -1.0f, q[k].normal);
    }
}

// The quad turned about the line through the middles of its two short sides until it faces
// the viewer as much as that line allows.
void R_AutoSprite2(drawVert_t *q, const drawContext_t &ctx) {
    // The short sides are the two shortest of the perimeter's four.
    int shortest = 0;
    float lengths[4];
    for (int k = 0; k < 4; k++)
        lengths[k] = R_Distance(q[k].xyz, q[(k + 1) % 4].xyz);
    // Opposite sides pair up: (0,1)+(2,3) or (1,2)+(3,0).
    if (lengths[1] + lengths[3] < lengths[0] + lengths[2])
        shortest = 1;
    // Corner 0 of each end lies on one long side, corner 1 on the other.
    const int ends[2][2] = {{shortest, (shortest + 1) % 4}, {(shortest + 3) % 4, (shortest + 2) % 4}};
    vec3_t mids[2];
    float halfWidth[2];
    for (int e = 0; e < 2; e++) {
        for (int a = 0; a < 3; a++)
            mids[e][a] = 0.5f * (q[ends[e][0]].xyz[a] + q[ends[e][1]].xyz[a]);
        halfWidth[e] = 0.5f * R_Distance(q[ends[e][0]].xyz, q[ends[e][1]].xyz);
    }
    vec3_t axis, centre, toViewer, minor;
    VectorSubtract(mids[1], mids[0], axis);
    for (int a = 0; a < 3; a++)
        centre[a] = 0.5f * (mids[0][a] + mids[1][a]);
    VectorSubtract(ctx.viewOrigin, centre, toViewer);
    R_Cross(axis, toViewer, minor);
    if (R_Normalize(minor) == 0)
        return;   // seen straight along its axis: nothing to turn towards
    drawVert_t turned[4];
    for (int side = 0; side < 2; side++) {
        for (int k = 0; k < 4; k++)
            turned[k] = q[k];
        for (int e = 0; e < 2; e++) {
            // Each end keeps which of its corners leads, so the quad keeps its winding.
            const float sign = side == 0 ? 1.0f : -1.0f;
            for (int c = 0; c < 2; c++) {
                const float s = (c == 0 ? sign : -sign) * halfWidth[e];
                drawVert_t &v = turned[ends[e][c]];
                for (int a = 0; a < 3; a++)
                    v.xyz[a] = mids[e][a] + minor[a] * s;
            }
        }
        if (R_QuadFacesViewer(turned, ctx.viewOrigin))
            break;
    }
    for (int k = 0; k < 4; k++)
        q[k] = turned[k];
}

// wave: each vertex out along its normal by the wave, its phase running with the sum of its
// coordinates times the spread, so neighbouring points move a little apart. A wave of frequency
// 0 is a constant push, the same for every vertex (a model's swollen shell).
void R_DeformWave(const deformVertexes_t &d, float time, std::vector<drawVert_t> &verts) {
    for (drawVert_t &v : verts) {
        const float offset = d.wave.frequency == 0 ? 0.0f : (v.xyz[0] + v.xyz[1] + v.xyz[2]) * d.spread;
        waveForm_t wave = d.wave;
        wave.phase += offset;
        // Noise has no phase to shift: each vertex draws it at its own place instead.
        const float scale =
            wave.func == GF_NOISE
                ? wave.base + R_Noise(v.xyz[0], v.xyz[1], v.xyz[2], (time + wave.phase) * wave.frequency) * wave.amplitude
                : R_Wave(wave, time);
        for (int a = 0; a < 3; a++)
            v.xyz[a] += v.normal[a] * scale;
    }
}

// normal: the normals sway by noise of the place and the time (amplitude, frequency), which
// only the lighting and the reflections see.
void R_DeformNormals(const deformVertexes_t &d, float time, std::vector<drawVert_t> &verts) {
    const float amplitude = d.values[0], frequency = d.values[1];
    for (drawVert_t &v : verts) {
        for (int a = 0; a < 3; a++) {
            const float shift = 100.0f * float(a);
            v.normal[a] += amplitude * R_Noise((v.xyz[0] + shift) * 0.98f, (v.xyz[1] + shift) * 0.98f,
                                               (v.xyz[2] + shift) * 0.98f, time * frequency);
        }
        R_Normalize(v.normal);
    }
}

// bulge: a sine swell along the picture's s coordinate (width), height units tall, running at
// speed radians a second.
void R_DeformBulge(const deformVertexes_t &d, float time, std::vector<drawVert_t> &verts) {
    const float width = d.values[0], height = d.values[1], speed = d.values[2];
    for (drawVert_t &v : verts) {
        const float angle = v.st[0] * width + time * speed;
        const float scale = std::isfinite(angle) ? std::sin(angle) * height : 0.0f;
        for (int a = 0; a < 3; a++)
            v.xyz[a] += v.normal[a] * scale;
    }
}

// move: the whole surface along the vector, times the wave.
void R_DeformMove(const deformVertexes_t &d, float time, std::vector<drawVert_t> &verts) {
    const float scale = R_Wave(d.wave, time);
    for (drawVert_t &v : verts)
        for (int a = 0; a < 3; a++)
            v.xyz[a] += d.values[a] * scale;
}

// projectionShadow: a model pressed flat onto the horizontal plane of its shadow, along the
// direction its light comes from; a light from low down is raised so the shadow stays short.
void R_DeformShadow(const drawContext_t &ctx, std::vector<drawVert_t> &verts) {
    if (!ctx.entity)
        return;
    const vec3_t ground = { 0, 0, 1 };
    vec3_t light;
    VectorCopy(ctx.lightDir, light);
    float d = DotProduct(light, ground);
    if (d < 0.5f) {
        for (int a = 0; a < 3; a++)
            light[a] += ground[a] * (0.5f - d);
        d = DotProduct(light, ground);
    }
    VectorScale(light, 1.0f / d, light);
    const float plane = ctx.entity->e.shadowPlane;
    for (drawVert_t &v : verts) {
        const float h = v.xyz[2] - plane;
        for (int a = 0; a < 3; a++)
            v.xyz[a] -= light[a] * h;
    }
}

// Two triangles share an edge when two corners of each lie on the other's: by index, or by
// place where a soup writes its corners again.
bool R_SameCorner(const std::vector<drawVert_t> &verts, uint32_t a, uint32_t b) {
    const float *p = verts[a].xyz, *q = verts[b].xyz;
    return a == b || (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]);
}

// The corner of triangle t that triangle u does not share, or -1 when they share no edge (or
// all three corners).
int R_UnsharedCorner(const std::vector<drawVert_t> &verts, const uint32_t *t, const uint32_t *u) {
    int unshared = -1, count = 0;
    for (int i = 0; i < 3; i++) {
        bool shared = false;
        for (int j = 0; j < 3; j++)
            shared |= R_SameCorner(verts, t[i], u[j]);
        if (!shared) {
            unshared = i;
            count++;
        }
    }
    return count == 1 ? unshared : -1;
}

// The surface's quads are found from its triangles, not from the order of its vertices: two
// triangles in a row that share an edge are one quad. A compiler writes a corner that quads
// share once, where it first meets it, and a draw joins the surfaces of one shader, so four
// vertices in a row need not be the corners of one quad. The quads come first, four corners
// each in perimeter order, winding as their first triangle does; triangles that pair with no
// other follow as they were, and every index is made again. Answers the quads' vertex count.
size_t R_GatherQuads(std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes) {
    static std::vector<drawVert_t> gathered;
    static std::vector<uint32_t> loose;
    gathered.clear();
    loose.clear();
    const size_t numTriangles = indexes.size() / 3;
    for (uint32_t i : indexes)
        if (i >= verts.size())
            return 0;   // indexes from outside the vertices: left as they are
    for (size_t t = 0; t < numTriangles; t++) {
        const uint32_t *a = &indexes[t * 3];
        const int ua = t + 1 < numTriangles ? R_UnsharedCorner(verts, a, a + 3) : -1;
        const int ub = ua >= 0 ? R_UnsharedCorner(verts, a + 3, a) : -1;
        if (ub < 0) {
            loose.insert(loose.end(), a, a + 3);
            continue;
        }
        // a = (unshared, s1, s2) in its winding: the perimeter runs unshared, s1, b's own, s2.
        for (uint32_t corner : { a[ua], a[(ua + 1) % 3], a[3 + ub], a[(ua + 2) % 3] })
            gathered.push_back(verts[corner]);
        t++;
    }
    const uint32_t quadVerts = uint32_t(gathered.size());
    for (uint32_t i : loose)
        gathered.push_back(verts[i]);
    indexes.clear();
    for (uint32_t q = 0; q < quadVerts; q += 4)
        for (uint32_t k : { 0u, 1u, 3u, 3u, 1u, 2u })
            indexes.push_back(q + k);
    for (uint32_t i = quadVerts; i < uint32_t(gathered.size()); i++)
        indexes.push_back(i);
    verts.swap(gathered);
    return quadVerts;
}

} // namespace

bool R_ShaderDeformsOnCpu(const shader_t &shader) { return !shader.deforms.empty(); }

bool R_DeformVertexes(const shader_t &shader, const drawContext_t &ctx, std::vector<drawVert_t> &verts,
                      std::vector<uint32_t> &indexes) {
    for (const deformVertexes_t &d : shader.deforms) {
        switch (d.type) {
        case DEFORM_WAVE: R_DeformWave(d, ctx.shaderTime, verts); continue;
        case DEFORM_NORMAL: R_DeformNormals(d, ctx.shaderTime, verts); continue;
        case DEFORM_BULGE: R_DeformBulge(d, ctx.shaderTime, verts); continue;
        case DEFORM_MOVE: R_DeformMove(d, ctx.shaderTime, verts); continue;
        case DEFORM_PROJECTION_SHADOW: R_DeformShadow(ctx, verts); continue;
        case DEFORM_AUTOSPRITE:
        case DEFORM_AUTOSPRITE2: break;
        default:
            // The text deforms draw the view's text in place of the surface; our views carry
            // none, so nothing is left to draw.
            verts.clear();
            indexes.clear();
            return true;
        }
        const size_t quadVerts = R_GatherQuads(verts, indexes);
        for (size_t q = 0; q < quadVerts; q += 4) {
            if (d.type == DEFORM_AUTOSPRITE)
                R_AutoSprite(&verts[q], ctx);
            else
                R_AutoSprite2(&verts[q], ctx);
        }
    }
    return true;
}
