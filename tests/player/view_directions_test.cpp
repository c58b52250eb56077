// View directions: the server game's aim and the client game's view axis come from the same
// angles through the same routine, so a shot leaves where the player saw it go, to the bit.
#include "tests/player/player_fixture.h"
#include "cgame/cg_local.h"

#include <cstring>

namespace {

bool SameBits(const vec3_t a, const vec3_t b) { return std::memcmp(a, b, sizeof(vec3_t)) == 0; }

// Angles where single- and double-precision trigonometry round differently, beside plain ones.
const struct AngleCase {
    float pitch, yaw, roll;
    const char *why;
} angleCases[] = {
    { 0, 0, 0, "straight ahead" },
    { 0, 90, 0, "a quarter turn, where a cosine should vanish" },
    { 30, 45, 0, "looking down and across" },
    { -75, 133.7f, 0, "the pitch limit looking up" },
    { 12.3456f, 271.9f, 7.5f, "a rolled view" },
    { 89.9f, -179.99f, -33.3f, "nearly straight down, just short of the half turn" },
    { 0.001f, 359.999f, 0.01f, "tiny angles around a full turn" },
    { 47.11f, 1234.5f, 180, "a yaw of several turns, upside down" },
};

} // namespace

TEST_F(PlayerTest, ServerAimAndClientViewAxisAgreeToTheBit) {
    StartLevel();
    gentity *player = Begin();
    player->client->ps.weapon = player->state.weapon = WP_VIZULOR;   // fires nothing that moves the aim
    for (const AngleCase &c : angleCases) {
        SCOPED_TRACE(c.why);
        const vec3_t angles = { c.pitch, c.yaw, c.roll };

        vec3_t forward, right, up;
        AngleVectors(angles, forward, right, up);

        VectorCopy(angles, player->client->ps.viewangles);
        G_FireHeldWeapon(player, 0);   // the server game's aim: the fire vectors
        EXPECT_TRUE(SameBits(fireForward, forward));
        EXPECT_TRUE(SameBits(fireRight, right));
        EXPECT_TRUE(SameBits(fireUp, up));

        vec3_t axis[3];
        CG_AnglesToAxis(angles, axis);   // the client game's view: forward, left, up
        vec3_t left;
        VectorScale(right, -1, left);
        EXPECT_TRUE(SameBits(axis[0], forward));
        EXPECT_TRUE(SameBits(axis[1], left));
        EXPECT_TRUE(SameBits(axis[2], up));

        vec3_t forwardOnly;
        AngleVectors(angles, forwardOnly, nullptr, nullptr);   // a caller that wants one vector
        EXPECT_TRUE(SameBits(forwardOnly, forward));
    }
}

TEST(ViewDirections, AreUnitAndAtRightAngles) {
    for (const AngleCase &c : angleCases) {
        SCOPED_TRACE(c.why);
        const vec3_t angles = { c.pitch, c.yaw, c.roll };
        vec3_t forward, right, up, cross;
        AngleVectors(angles, forward, right, up);
        EXPECT_NEAR(VectorLength(forward), 1, 1e-6);
        EXPECT_NEAR(VectorLength(right), 1, 1e-6);
        EXPECT_NEAR(VectorLength(up), 1, 1e-6);
        EXPECT_NEAR(DotProduct(forward, right), 0, 1e-6);
        EXPECT_NEAR(DotProduct(forward, up), 0, 1e-6);
        CrossProduct(right, forward, cross);   // right-handed: right x forward is up
        EXPECT_NEAR(cross[0], up[0], 1e-6);
        EXPECT_NEAR(cross[1], up[1], 1e-6);
        EXPECT_NEAR(cross[2], up[2], 1e-6);
    }
}
