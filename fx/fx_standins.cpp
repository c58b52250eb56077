// The effect primitives as the client game sees them before the effect classes arrive: each
// creator is weak, records its request and schedules nothing. The effect module's own creators
// replace them at link time.
#include "fx/fx_standins.h"

#define KV_FX_STANDIN __attribute__((weak))

bool fxRecordRequests;
std::vector<fxRequest_t> fxRequests;

namespace {
std::vector<float> Point(const vec3_t v) { return v ? std::vector<float>(v, v + 3) : std::vector<float>(); }

void Record(const char *what, std::vector<std::vector<float>> points, std::vector<float> values, int shader,
            int flags) {
    if (fxRecordRequests)
        fxRequests.push_back(fxRequest_t{ what, std::move(points), std::move(values), shader, flags });
}
} // namespace

KV_FX_STANDIN FXSprite *FX_CreateSprite(const vec3_t origin, const vec3_t velocity, const vec3_t acceleration,
                                        int shader, int flags, float scale, float scaleRate, float startAlpha,
                                        float endAlpha, float rollRate, float elasticity, float life) {
    Record("FX_CreateSprite", { Point(origin), Point(velocity), Point(acceleration) },
           { scale, scaleRate, startAlpha, endAlpha, rollRate, elasticity, life }, shader, flags);
    return nullptr;
}

KV_FX_STANDIN FXLine *FX_CreateLineEx(const vec3_t start, const vec3_t end, const vec3_t startColour,
                                      const vec3_t endColour, int shader, int flags, float textureLength,
                                      float width, float widthRate, float startAlpha, float endAlpha, float life) {
    Record("FX_CreateLineEx", { Point(start), Point(end), Point(startColour), Point(endColour) },
           { textureLength, width, widthRate, startAlpha, endAlpha, life }, shader, flags);
    return nullptr;
}

KV_FX_STANDIN FXQuad *FX_CreateQuad(const vec3_t origin, const vec3_t normal, const vec3_t velocity,
                                    const vec3_t acceleration, float scale, float scaleRate, float startAlpha,
                                    float endAlpha, float roll, float rollRate, float elasticity, float life,
                                    int shader) {
    Record("FX_CreateQuad", { Point(origin), Point(normal), Point(velocity), Point(acceleration) },
           { scale, scaleRate, startAlpha, endAlpha, roll, rollRate, elasticity, life }, shader, 0);
    return nullptr;
}

KV_FX_STANDIN FXBezier *FX_CreateBezier(const vec3_t start, const vec3_t end, const vec3_t control1,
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

KV_FX_STANDIN FXElectricity *FX_CreateElectricity(const vec3_t start, const vec3_t end, int shader, int flags,
                                                  float textureLength, float width, float widthRate,
                                                  float startAlpha, float endAlpha, float life) {
    Record("FX_CreateElectricity", { Point(start), Point(end) },
           { textureLength, width, widthRate, startAlpha, endAlpha, life }, shader, flags);
    return nullptr;
}

KV_FX_STANDIN void CG_OrbitingGlowThink(centity_t *) { Record("CG_OrbitingGlowThink", {}, {}, 0, 0); }
