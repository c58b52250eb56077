// The effects against the fake client-game host: a client time and frame time of our choosing,
// a viewer at the world origin looking along +x (left +y, up +z), and the polygons of each frame.
#pragma once
#include "cgame/cg_local.h"
#include "fx/fx_local.h"
#include "game/g_cgame.h"
#include "tests/support/fake_cgame_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Which end of its range the first rand() draw after seeding falls on.
enum randomMode_t { RANDOM_LOW, RANDOM_HIGH };

class EffectsTest : public ::testing::Test {
protected:
    FakeCgameHost host;
    static inline std::vector<std::string> prints;   // what went through the server game's print

    void SetUp() override {
        dllEntry(FakeCgameHost::Syscall);
        gameImports.PrintMessage = RecordPrint;
        prints.clear();
        SetCvar(fx_freeze, 0);
        SetCvar(fx_debug, 0);
        SetCvar(fx_memoryInfo, 0);
        cg.time = 1000;
        cg.frametime = 50;
        LookFrom(0, 0, 0);
        CG_CameraShake(0, 0);   // a shake an earlier test started would still be running
        FX_ResetEffects();
    }
    void TearDown() override { FX_KillAllEffects(); }

    __attribute__((format(printf, 1, 2))) static void RecordPrint(const char *fmt, ...) {
        char text[1024];
        va_list args;
        va_start(args, fmt);
        vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
        prints.push_back(text);
    }
    static void SetCvar(cvarShadow_t &cvar, int value) {
        cvar.integer = value;
        cvar.value = float(value);
    }
    static void LookFrom(float x, float y, float z) {
        VectorSet(cg.refdef.viewOrigin, x, y, z);
        VectorSet(cg.refdef.viewAxis[0], 1, 0, 0);
        VectorSet(cg.refdef.viewAxis[1], 0, 1, 0);
        VectorSet(cg.refdef.viewAxis[2], 0, 0, 1);
    }

    // One effect pass ms after the last; its polygons are then in host.polygons.
    void Frame(int ms) {
        cg.time += ms;
        cg.frametime = ms;
        host.Forget();
        FX_RunEffects(ms);
    }
    void Frames(int count, int ms) {
        for (int i = 0; i < count; i++)
            Frame(ms);
    }
    static int Live() {
        int n = 0;
        for (const fxSlot_t &slot : fxEffects)
            n += slot.primitive != nullptr;
        return n;
    }
    static bool Scheduled(const FXPrimitive *p) {
        for (const fxSlot_t &slot : fxEffects)
            if (slot.primitive == p)
                return true;
        return false;
    }

    // Seeds rand() so that its next draw is 0 or 0x7fff (in the 15 bits the effects use).
    static void SeedFor(randomMode_t mode) {
        static unsigned seeds[2] = { 0, 0 };
        unsigned &seed = seeds[mode];
        if (!seed) {
            const int wanted = mode == RANDOM_LOW ? 0 : 0x7fff;
            for (unsigned s = 1; s < 4000000 && !seed; s++) {
                srand(s);
                if ((rand() & 0x7fff) == wanted)
                    seed = s;
            }
            ASSERT_NE(seed, 0u) << "no seed gives that draw";
        }
        srand(seed);
    }
};

inline float Distance(const float *a, const float *b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return VectorLength(d);
}

inline void Centre(const fakeCgamePolygon &poly, vec3_t out) {
    VectorClear(out);
    for (const polyVert &v : poly.verts)
        VectorMA(out, 1.0f / float(poly.verts.size()), v.xyz, out);
}

// v within eps of (x, y, z) on every axis.
inline ::testing::AssertionResult VecNear(const float *v, float x, float y, float z, float eps) {
    const float want[3] = { x, y, z };
    for (int i = 0; i < 3; i++)
        if (!(std::fabs(v[i] - want[i]) <= eps))
            return ::testing::AssertionFailure() << "(" << v[0] << ", " << v[1] << ", " << v[2] << ") is not (" << x
                                                 << ", " << y << ", " << z << ")";
    return ::testing::AssertionSuccess();
}
#define EXPECT_VEC_NEAR(v, x, y, z, eps) EXPECT_TRUE(VecNear((v), (x), (y), (z), (eps)))
