// The electric bolt: fifteen joined ribbon segments through sixteen points scattered once, when
// the bolt is made, around the straight line between its ends. A flickering arc is several bolts
// made one after another.
#include "fx/fx_creator.h"
#include "cgame/cg_local.h"

void FXElectricity::BuildPath() {
    vec3_t u;
    VectorSubtract(end, origin, u);
    const float length = VectorNormalize(u);   // start on end: every point stays on the start
    const float step = length * 0.0625f;
    VectorCopy(origin, points[0]);
    for (int k = 1; k < FX_BOLT_POINTS; k++) {
        const float rx = FX_Crandom(), ry = FX_Crandom(), rz = FX_Crandom();
        const vec3_t stray = { rx * deviation, ry * deviation, rz * deviation * 0.5f };
        for (int i = 0; i < 3; i++)
            points[k][i] = points[k - 1][i] + step * (u[i] + stray[i]);
    }
    VectorCopy(end, points[FX_BOLT_POINTS - 1]);   // the bolt always ends exactly at its end
}

bool FXElectricity::ShouldCull() { return FX_BehindViewer(origin) && FX_BehindViewer(end); }

void FXElectricity::Render() {
    join.drawn = false;
    float w = scale;
    const float T = textureLength;
    for (int i = 0; i < FX_BOLT_POINTS - 1; i++) {
        if (flags & FXF_TAPER)
            w -= scale * 0.0625f;
        const bool wrap = flags & FXF_WRAP_TEXTURE;
        const float t0 = wrap ? float(i) * T / 16 : 0, t1 = wrap ? float(i + 1) * T / 16 : T;
        FX_DrawSegment(this, &join, points[i], points[i + 1], w, t0, t1);
    }
}

FXElectricity *FX_CreateElectricityEx(const vec3_t start, const vec3_t end, int shader, int flags,
                                      float textureLength, float width, float widthRate, float startAlpha,
                                      float endAlpha, float life, float deviation) {
    if (!FX_CanCreate())
        return nullptr;
    FXElectricity *e = new FXElectricity;
    FX_CopyOrClear(start, e->origin);
    FX_CopyOrClear(end, e->end);
    e->shader = shader;
    e->flags = flags;
    e->textureLength = textureLength;
    e->scale = width;
    e->scaleRate = widthRate;
    FX_SetAlphas(e, startAlpha, endAlpha);
    FX_SetColours(e, fxWhite, fxWhite);
    e->deviation = deviation;
    e->BuildPath();
    FX_ScheduleEffect(e, FX_EndTimeAfter(life));
    return e;
}

FXElectricity *FX_CreateElectricity(const vec3_t start, const vec3_t end, int shader, int flags, float textureLength,
                                    float width, float widthRate, float startAlpha, float endAlpha, float life) {
    return FX_CreateElectricityEx(start, end, shader, flags, textureLength, width, widthRate, startAlpha, endAlpha,
                                  life, 0.5f);
}
