// An open tube or cone around an axis whose radii and height grow over its life: shock rings,
// beam-in columns, ripples. It has more sides the nearer it is to the viewer.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

// Ages a tube or cone frame by frame and draws it as a ring of four-sided polygons. Advancing
// changes the widths, height, alpha and colour from their rates and the frame time; rendering then
// rebuilds the points from these values, with the side count chosen from the viewer's distance.
// Widths are diameters, and scale is the width at the origin end. The creation functions fill in
// the fields and hand the cylinder to the scheduler with its end time.
void FXCylinder::GrowScale() {
    const float dt = float(cg.frametime) * 0.001f;
    scale += scaleRate * dt;
    if (!(scale > 0))
        scale = 0;
    topWidth += topWidthRate * dt;
    if (!(topWidth > 0))
        topWidth = 0;
}

// Only the far end moves, as the origin stays put. A height of 100 at a rate of -100 is 95 after
// 50 ms, and it stops at zero instead of growing out of the other side.
void FXCylinder::GrowHeight() {
    height += heightRate * float(cg.frametime) * 0.001f;
    if (!(height > 0))
        height = 0;
}

// Returns true even when the cylinder has shrunk to nothing; its lifetime is set at creation, not
// here.
bool FXCylinder::Advance() {
    GrowScale();
    GrowHeight();
    FadeAlpha();
    BlendColour();
    return true;
}

// Falls off with the squared distance from the middle of the axis to the viewer: at detail 1 that
// gives 24 sides at 512 units, and the minimum of 7 from 1024 on. The result must not exceed
// FX_CYLINDER_MAX_SIDES, since Render sizes its arrays by it.
int FXCylinder::SideCount() const {
    if (flags & FXF_FULL_DETAIL)
        return FX_CYLINDER_MAX_SIDES;
    vec3_t centre, d;
    VectorMA(origin, height * 0.5f, normal, centre);
    VectorSubtract(centre, cg.refdef.viewOrigin, d);
    const float d2 = DotProduct(d, d);
    // Clamped before the conversion: a far cylinder or a huge detail must not overflow the int.
    float sides = (1 - d2 / 1048576) * 32 * detail;
    if (sides > float(FX_CYLINDER_MAX_SIDES))
        sides = float(FX_CYLINDER_MAX_SIDES);
    // Written as a negation so that a value that is not a number also ends up at 7.
    if (!(sides >= 7))
        sides = 7;
    return int(sides);
}

void FXCylinder::Render() {
    const int n = SideCount();
    vec3_t r, bottomRadius, topRadius, top;
    // Both rims start from the same perpendicular and turn by the same angles, so their points
    // line up and the sides don't twist.
    FX_Perpendicular(normal, r);
    VectorScale(r, 0.5f * scale, bottomRadius);
    VectorScale(r, 0.5f * topWidth, topRadius);
    VectorMA(origin, height, normal, top);
    vec3_t bottomPoints[FX_CYLINDER_MAX_SIDES], topPoints[FX_CYLINDER_MAX_SIDES];
    for (int i = 0; i < n; i++) {
        const float angle = float(i) * (360.0f / float(n));
        vec3_t turned;
        FX_RotateAbout(normal, bottomRadius, angle, turned);
        VectorAdd(origin, turned, bottomPoints[i]);
        FX_RotateAbout(normal, topRadius, angle, turned);
        VectorAdd(top, turned, topPoints[i]);
    }
    const bool wrap = flags & FXF_WRAP_TEXTURE, onHeight = flags & FXF_REPEAT_ON_HEIGHT;
    // With wrapping, the repeats are shared out over all sides: 3 repeats on 24 sides give 0.125
    // each. If they are to run along the height instead, the texture goes round just once.
    const float step = wrap ? (onHeight ? 1 : textureRepeat) / float(n) : 0;
    const float bottomT = onHeight ? textureRepeat : 1;
    for (int j = 1; j <= n; j++) {
        // The last side closes the ring by returning to point 0. Its texture coordinate uses j,
        // not k, so it runs on to the full value instead of jumping back to 0.
        const int k = j % n;
        const float sa = wrap ? float(j - 1) * step : 0, sb = wrap ? float(j) * step : textureRepeat;
        polyVert verts[4];
        VectorCopy(bottomPoints[j - 1], verts[0].xyz);
        VectorCopy(topPoints[j - 1], verts[1].xyz);
        VectorCopy(topPoints[k], verts[2].xyz);
        VectorCopy(bottomPoints[k], verts[3].xyz);
        verts[0].st[0] = sa, verts[0].st[1] = bottomT;
        verts[1].st[0] = sa, verts[1].st[1] = 0;
        verts[2].st[0] = sb, verts[2].st[1] = 0;
        verts[3].st[0] = sb, verts[3].st[1] = bottomT;
        FillColour(verts, 4);
        FX_AddPolygon(shader, 4, verts);
    }
}

// Returns null when no effect may be created. The normal should have unit length, because it is
// multiplied by the height as it stands. The scheduler has the cylinder by the time it is
// returned; callers use the pointer to adjust fields such as flags and textureRepeat, which have
// no parameter here.
FXCylinder *FX_CreateCylinderEx(const vec3_t origin, const vec3_t normal, const vec3_t startColour,
                                const vec3_t endColour, int shader, float height, float heightRate, float bottomWidth,
                                float bottomWidthRate, float topWidth, float topWidthRate, float startAlpha,
                                float endAlpha, float life, float detail) {
    if (!FX_CanCreate())
        return nullptr;
    FXCylinder *c = new FXCylinder;
    FX_CopyOrClear(origin, c->origin);
    FX_CopyOrClear(normal, c->normal);
    FX_SetColours(c, startColour, endColour);
    c->shader = shader;
    c->height = height;
    c->heightRate = heightRate;
    c->scale = bottomWidth;
    c->scaleRate = bottomWidthRate;
    c->topWidth = topWidth;
    c->topWidthRate = topWidthRate;
    FX_SetAlphas(c, startAlpha, endAlpha);
    c->detail = detail;
    FX_ScheduleEffect(c, FX_EndTimeOrSelf(life));
    return c;
}

FXCylinder *FX_CreateCylinder(const vec3_t origin, const vec3_t normal, int shader, float height, float heightRate,
                              float bottomWidth, float bottomWidthRate, float topWidth, float topWidthRate,
                              float startAlpha, float endAlpha, float life, float detail) {
    return FX_CreateCylinderEx(origin, normal, fxWhite, fxWhite, shader, height, heightRate, bottomWidth,
                               bottomWidthRate, topWidth, topWidthRate, startAlpha, endAlpha, life, detail);
}
