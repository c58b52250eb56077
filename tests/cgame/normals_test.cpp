// The shared table of normal directions: what a shot's surface normal becomes on its way from
// the server game to the client game's portal and impact drawing.
#include "shared/q_normals.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NormalTable, EveryIndexComesBackAndIsAUnitVector) {
    for (int i = 0; i < NUM_NORMAL_DIRECTIONS; i++) {
        vec3_t d;
        Vec3_FromNormalIndex(i, d);
        EXPECT_NEAR(DotProduct(d, d), 1, 1e-5) << i;
        EXPECT_EQ(Vec3_ToNormalIndex(d), i) << "round trip of index " << i;
        const vec3_t longer = { d[0] * 40, d[1] * 40, d[2] * 40 };
        EXPECT_EQ(Vec3_ToNormalIndex(longer), i) << "the length does not matter, " << i;
    }
}

TEST(NormalTable, CoversTheSphereEvenly) {
    // 162 directions leave no direction further than about 12 degrees from the nearest;
    // a table bunched at the poles or on one side would leave wide gaps.
    const float cosLimit = cosf(13 * float(M_PI) / 180);
    float worst = 1;
    for (int a = 0; a < 72; a++)
        for (int b = 1; b < 36; b++) {
            const float yaw = float(a) * 5 * float(M_PI) / 180, pitch = float(b) * 5 * float(M_PI) / 180;
            const vec3_t v = { sinf(pitch) * cosf(yaw), sinf(pitch) * sinf(yaw), cosf(pitch) };
            vec3_t nearest;
            Vec3_FromNormalIndex(Vec3_ToNormalIndex(v), nearest);
            worst = fminf(worst, DotProduct(v, nearest));
        }
    EXPECT_GT(worst, cosLimit);
    for (const float z : { 1.0f, -1.0f }) {
        const vec3_t pole = { 0, 0, z };
        vec3_t nearest;
        Vec3_FromNormalIndex(Vec3_ToNormalIndex(pole), nearest);
        EXPECT_GT(DotProduct(pole, nearest), cosLimit) << "the poles are covered too";
    }
}

TEST(NormalTable, AnIndexOutsideTheTableIsStraightUp) {
    for (int bad : { -1, NUM_NORMAL_DIRECTIONS, 255, 1 << 30 }) {
        vec3_t d = { 9, 9, 9 };
        Vec3_FromNormalIndex(bad, d);
        EXPECT_EQ(d[0], 0) << bad;
        EXPECT_EQ(d[1], 0) << bad;
        EXPECT_EQ(d[2], 1) << bad;
    }
}
