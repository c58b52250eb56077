// fx/fx_creator.h — what every creator does alike: null vectors taken as (0, 0, 0), colours
// copied only when given, and the one test that no primitive is made while the frame time is 0.
#pragma once
#include "fx/fx_local.h"

inline void FX_CopyOrClear(const vec3_t from, vec3_t to) {
    if (from)
        VectorCopy(from, to);
    else
        VectorClear(to);
}

inline void FX_SetColours(FXPrimitive *p, const vec3_t startColour, const vec3_t endColour) {
    if (startColour) {
        VectorCopy(startColour, p->startColour);
        VectorCopy(startColour, p->colour);
    }
    if (endColour)
        VectorCopy(endColour, p->endColour);
}

inline void FX_SetAlphas(FXPrimitive *p, float startAlpha, float endAlpha) {
    p->startAlpha = startAlpha;
    p->endAlpha = endAlpha;
    p->alpha = startAlpha;
}

extern const vec3_t fxWhite;
