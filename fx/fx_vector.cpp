// The vector work the primitives share: random terms, perpendiculars and turns about an axis,
// the viewer-facing side of a ribbon and the behind-the-viewer test.
#include "fx/fx_local.h"
#include "cgame/cg_local.h"

#include <cmath>
#include <cstdlib>

float FX_Random() { return float(rand() & 0x7fff) / 32767; }
float FX_Crandom() { return 2 * (FX_Random() - 0.5f); }

// A unit vector at right angles to v: the world axis v leans on least, with v's share taken out.
void FX_Perpendicular(const vec3_t v, vec3_t out) {
    int least = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(v[i]) < std::fabs(v[least]))
            least = i;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    const float lengthSquared = DotProduct(v, v);
    // Taking out v's share divides by its length; a zero vector has no share to take out.
    const float share = lengthSquared > 0 ? DotProduct(axis, v) / lengthSquared : 0;
    VectorMA(axis, -share, v, out);
    VectorNormalize(out);
}

void FX_RotateAbout(const vec3_t axis, const vec3_t v, float degrees, vec3_t out) {
    const float rad = degrees * float(M_PI / 180);
    const float c = std::cos(rad), s = std::sin(rad);
    vec3_t kxv;
    CrossProduct(axis, v, kxv);
    const float kv = DotProduct(axis, v);
    for (int i = 0; i < 3; i++)
        out[i] = v[i] * c + kxv[i] * s + axis[i] * kv * (1 - c);
}

void FX_SpinAboutForward(vec3_t axis[3], float degrees) {
    vec3_t side;
    FX_Perpendicular(axis[0], side);
    FX_RotateAbout(axis[0], side, degrees, axis[1]);
    CrossProduct(axis[0], axis[1], axis[2]);
}

void FX_SideVector(const vec3_t p0, const vec3_t p1, vec3_t side) {
    vec3_t along, toViewer;
    VectorSubtract(p1, p0, along);
    VectorSubtract(p1, cg.refdef.viewOrigin, toViewer);
    CrossProduct(along, toViewer, side);
    VectorNormalize(side);
}

bool FX_BehindViewer(const vec3_t point) {
    vec3_t d;
    VectorSubtract(point, cg.refdef.viewOrigin, d);
    return DotProduct(d, cg.refdef.viewAxis[0]) < 0;
}
