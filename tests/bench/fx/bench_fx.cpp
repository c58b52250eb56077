// tests/bench/fx/bench_fx.cpp — one effect pass over 2,000 live primitives of every class: the
// table walk, each primitive's update and cull test, and the polygons it hands to the scene (a
// host that only counts them). Once with everything in front of the viewer (the scene budget
// drops what does not fit) and once with everything behind it (update and cull only).
#include "cgame/cg_local.h"
#include "fx/fx_local.h"
#include "shared/cg_public.h"

#include <benchmark/benchmark.h>

namespace {
long long polygonsSubmitted;

int CountingSyscall(int call, ...) {
    if (call == CG_R_ADD_POLYGON)
        polygonsSubmitted++;
    return 0;
}

void SetView() {
    VectorSet(cg.refdef.viewOrigin, 0, 0, 0);
    VectorSet(cg.refdef.viewAxis[0], 1, 0, 0);
    VectorSet(cg.refdef.viewAxis[1], 0, 1, 0);
    VectorSet(cg.refdef.viewAxis[2], 0, 0, 1);
}

// 2,000 primitives, ten of each class in turn, spread over a wall of points at x = side x 200.
void Populate(float side) {
    const float life = 1e9f;
    const vec3_t white = { 1, 1, 1 }, up = { 0, 0, 1 }, facing = { -1, 0, 0 }, drift = { 0, 0, 5 };
    for (int i = 0; i < 2000; i++) {
        const vec3_t a = { side * (200 + float(i % 7)), float(i % 40) * 10 - 200, float(i / 40) * 8 - 200 };
        const vec3_t b = { a[0], a[1] + 30, a[2] + 10 };
        const vec3_t c = { a[0], a[1] + 10, a[2] + 40 };
        switch (i % 10) {
        case 0: FX_CreateSpriteEx(a, drift, nullptr, white, white, 1, 4, 0, 1, 0, 30, 0, life, 0); break;
        case 1: FX_CreateParticle(nullptr, a, nullptr, nullptr, 1, 0, 4, 0, 1, 1, 0, 0, life, nullptr); break;
        case 2: FX_CreateQuadEx(a, facing, nullptr, nullptr, white, white, 6, 0, 1, 0, 0, 20, 0, life, 1); break;
        case 3: FX_CreateTri(a, b, c, 1, 0, 1, 0, life); break;
        case 4: FX_CreateLine(a, b, 1, FXF_END_CAPS, 1, 2, 0, 1, 0, life); break;
        case 5: FX_CreateLine2(a, b, 1, 0, 1, 3, 0, 0, 0, 1, 0, life); break;
        case 6:
            FX_CreateBezierEx(a, b, c, c, drift, nullptr, 2, 0, 1, 0, life, nullptr, nullptr, white, white, 1, 0);
            break;
        case 7: FX_CreateElectricityEx(a, b, 1, FXF_TAPER, 1, 2, 0, 1, 0, life, 0.5f); break;
        case 8: FX_CreateTrail(a, drift, nullptr, 1, 0, 20, 0, 2, 0, 1, 0, 0, life); break;
        case 9: FX_CreateCylinder(a, up, 1, 10, 1, 8, 0, 12, 0, 1, 0, life, 1); break;
        }
    }
}

void EffectPass(benchmark::State &state, float side) {
    dllEntry(CountingSyscall);
    cg.time = 1000;
    cg.frametime = 16;
    SetView();
    FX_ResetEffects();
    Populate(side);
    polygonsSubmitted = 0;
    long long frames = 0;
    for (auto _ : state) {
        cg.time += 16;
        FX_RunEffects(16);
        frames++;
    }
    state.counters["live"] = double(fxActiveCount);
    state.counters["polygons/frame"] = frames ? double(polygonsSubmitted) / double(frames) : 0;
    FX_KillAllEffects();
}

void BM_EffectPassInView(benchmark::State &state) { EffectPass(state, 1); }
void BM_EffectPassBehindViewer(benchmark::State &state) { EffectPass(state, -1); }
} // namespace

BENCHMARK(BM_EffectPassInView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectPassBehindViewer)->Unit(benchmark::kMicrosecond);
