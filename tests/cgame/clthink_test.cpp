// Client-side thinks, run the way the server game's dispatcher runs them: by the server
// entity's client-think number, from the frame's pass over the snapshot.
#include "ents_fixture.h"
#include "game/g_callbacks.h"

#include <cstdlib>

namespace {
// Tests store these numbers in clThinkFunc to pick the think to run. 0 is not among them: it means
// no think, and it is what a think that has ended leaves behind.
enum { DLIGHT = 1, SWARM = 2, GLOW_BOLT = 3, GLOW = 4, ENEMY_BEAM = 5 };
// Keeps the low 15 bits of rand(), so the result runs from 0 to 1 with both ends possible (0x7fff
// gives exactly 1). Each call uses up one rand(), which GlowsAndBolts depends on when it replays a
// seed.
float Random() { return float(rand() & 0x7fff) / 32767; }
void Vector4Set(vec4_t v, float r, float g, float b, float a) {
    v[0] = r;
    v[1] = g;
    v[2] = b;
    v[3] = a;
}
} // namespace

class ClientThinkTest : public EntsTest {
protected:
    // Sets up both halves of a client think: the snapshot entity of type ET_CLIENT_THINK that the
    // frame's pass meets, and the server entity of the same number that holds the think. The
    // reference lets a test fill in the remaining fields before it runs the pass. The position 1,
    // 2, 3 is what later origin checks compare against.
    gentity &Thinker(int number, int think) {
        Put(number, ET_CLIENT_THINK, 1, 2, 3);
        gentity &g = entities[number];
        g.state.number = number;
        g.clThinkFunc = think;
        return g;
    }
};

// Phase 0 ramps up and waits, 1 ramps back and holds, 2 fades in, 3 fades out. Each row enters a
// phase at a chosen age and checks the light drawn as well as the phase and start time written
// back to the entity.
TEST_F(ClientThinkTest, DynamicLightPhases) {
    struct Case {
        int phase, elapsed, spawnflags;
        float speed;
        int lit;
        float intensity, r, g;
        int phaseAfter, startAfter;   // startAfter: 1 when the phase began again now
        const char *why;
    } cases[] = {
        { 0, 500, 0, 1000, 1, 30, 0.5f, 0.5f, 0, 0, "half way up the ramp from start to final colour" },
        { 0, 1500, 0, 1000, 1, 20, 1, 0, 0, 0, "without spawnflag 8 the start colour shows once the ramp is over" },
        { 0, 1500, 8, 1000, 1, 40, 0, 1, 0, 0, "with it the final colour holds for the wait" },
        { 0, 2500, 8, 1000, 1, 40, 0, 1, 1, 1, "after the wait the ramp back begins now" },
        { 1, 250, 0, 1000, 1, 35, 0.25f, 0.75f, 1, 0, "a quarter of the way back" },
        { 1, 1500, 0, 1000, 1, 20, 1, 0, 1, 0, "back at the start colour it holds for its hold time" },
        { 1, 2500, 0, 1000, 1, 20, 1, 0, 0, 1, "then the ramp up begins again" },
        { 2, 500, 0, 1000, 1, 10, 1, 0, 2, 0, "fading in: the start colour at half its alpha" },
        { 2, 1000, 0, 1000, 1, 20, 1, 0, 0, 1, "faded in: the ramp begins" },
        { 3, 250, 0, 1000, 1, 15, 1, 0, 3, 0, "fading out" },
        { 0, 0, 0, 0, 1, 20, 1, 0, 0, 0, "no ramp time: over at once, never a division by zero" },
    };
    for (const Case &c : cases) {
        // The assertion below counts exactly one light, so each row has to begin with an empty
        // light list. The clock is set afterwards, because the start time is worked out from it.
        SetUp();
        cg.time = 5000;
        gentity &g = Thinker(5, DLIGHT);
        g.auxTime = c.phase;
        // The phase's start time, not its length: an elapsed time of 1500 at time 5000 stores
        // 3500.
        g.painDebounceTime = cg.time - c.elapsed;
        g.spawnflags = c.spawnflags;
        g.speed = c.speed;
        // How long the final colour holds once the ramp is over. With a ramp of 1000 ms the hold
        // ends at 2000, so 1500 falls inside it and 2500 past it.
        g.wait = 1000;
        g.radius = 1000;
        // These alphas give brightness and may exceed 1: times ten they are 20 at the start and 40
        // at the end. Half way up gives 30, and a quarter of the way back gives 40 - 5 = 35.
        Vector4Set(g.startRGBA, 1, 0, 0, 2);
        Vector4Set(g.finalRGBA, 0, 1, 0, 4);
        CG_AddPacketEntities();
        ASSERT_EQ(int(host.lights.size()), c.lit) << c.why;
        EXPECT_FLOAT_EQ(host.lights[0].intensity, c.intensity) << "alpha x 10, " << c.why;
        EXPECT_FLOAT_EQ(host.lights[0].r, c.r) << c.why;
        EXPECT_FLOAT_EQ(host.lights[0].g, c.g) << c.why;
        EXPECT_FLOAT_EQ(host.lights[0].origin[1], 2) << "at the light's own origin, " << c.why;
        EXPECT_EQ(g.auxTime, c.phaseAfter) << c.why;
        // A phase that goes on must keep its old start time; moving it every frame would keep the
        // ramp from ever advancing.
        EXPECT_EQ(g.painDebounceTime, c.startAfter ? cg.time : cg.time - c.elapsed) << c.why;
    }

    // A fade-out that has run its full second ends the think for good: the entity becomes an
    // ordinary one, unlocked and with no think number. The flags start as 0x21 to show that the
    // other bit survives.
    SetUp();
    gentity &off = Thinker(5, DLIGHT);
    off.auxTime = 3;
    off.speed = 1000;
    off.painDebounceTime = cg.time - 1000;
    off.locked = 1;
    off.svFlags = 0x20 | 0x1;
    CG_AddPacketEntities();
    EXPECT_TRUE(host.lights.empty()) << "faded out: no light";
    EXPECT_EQ(off.locked, 0);
    EXPECT_EQ(off.clThinkFunc, 0);
    EXPECT_EQ(off.state.eType, ET_GENERAL);
    EXPECT_EQ(off.svFlags, 0x1) << "only bit 0x20 is cleared";
}

TEST_F(ClientThinkTest, DynamicLightFollowsItsOwner) {
    gentity &light = Thinker(5, DLIGHT);
    light.speed = 1000;
    Vector4Set(light.startRGBA, 1, 1, 1, 1);
    gentity &owner = entities[7];
    owner.state.number = 7;
    // The two positions differ on purpose, so the x of each light tells which one was read. The
    // think is called directly, and both lights pile up in the host in call order.
    VectorSet(owner.currentOrigin, 70, 0, 0);
    VectorSet(cg_entities[7].lerpOrigin, 77, 0, 0);
    light.owner = &owner;
    CEntity_ThinkFunc(&light);
    owner.state.pos.trType = TRJ_STILL_LERP;
    CEntity_ThinkFunc(&light);
    ASSERT_EQ(host.lights.size(), 2u);
    EXPECT_FLOAT_EQ(host.lights[0].origin[0], 70) << "at the owner's origin";
    EXPECT_FLOAT_EQ(host.lights[1].origin[0], 77) << "an interpolated owner where it is drawn";
}

TEST_F(ClientThinkTest, GlowsAndBolts) {
    Thinker(5, GLOW);
    CG_AddPacketEntities();
    auto sprites = Requests("FX_CreateSprite");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].shader, host.HandleOf("gfx/misc/blueparticle"));
    EXPECT_EQ(sprites[0].points[0], (std::vector<float>{ 1, 2, 3 })) << "at the entity";
    EXPECT_TRUE(sprites[0].points[1].empty() && sprites[0].points[2].empty()) << "it does not move";
    EXPECT_GE(sprites[0].values[0], 6);
    EXPECT_LE(sprites[0].values[0], 10);
    EXPECT_EQ(sprites[0].values[2], 1) << "alpha from 1";
    EXPECT_EQ(sprites[0].values[3], 0.5f) << "to 0.5";
    EXPECT_EQ(sprites[0].values[6], 25) << "for 25 ms";

    // The seed is set twice: once for the think, once to replay its draws here. The replay holds
    // only while both draw in the same order: the sprite's scale, then for each bolt its chance,
    // six further numbers and its width. One more or one fewer rand() in the think shifts
    // everything after it.
    for (unsigned seed : { 1u, 7u, 42u }) {
        SetUp();
        Thinker(5, GLOW_BOLT);
        srand(seed);
        CG_AddPacketEntities();
        srand(seed);
        const float scale = 12 + 8 * Random();
        std::vector<float> widths;
        for (int n = 0; n < 3; n++) {
            // A bolt that fails its chance draws nothing more, so the next draw is already the
            // next bolt's chance.
            if (Random() <= 0.4f)
                continue;
            // These six values are thrown away; drawing them only brings the sequence to the
            // width, which lies between 1 and 3.
            for (int k = 0; k < 6; k++)
                Random();
            widths.push_back(1 + 2 * Random());
        }
        sprites = Requests("FX_CreateSprite");
        const auto bolts = Requests("FX_CreateElectricity");
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_FLOAT_EQ(sprites[0].values[0], scale);
        ASSERT_EQ(bolts.size(), widths.size()) << "each of three bolts comes with six chances in ten";
        for (size_t i = 0; i < bolts.size(); i++) {
            EXPECT_FLOAT_EQ(bolts[i].values[1], widths[i]);
            EXPECT_EQ(bolts[i].flags, 0x800);
            EXPECT_EQ(bolts[i].values[5], 50) << "for 50 ms";
            // The limit holds for each axis separately, so the straight distance can reach about
            // 52 units.
            for (int k = 0; k < 3; k++)
                EXPECT_LE(fabsf(bolts[i].points[1][k] - bolts[i].points[0][k]), 30) << "ends within 30 units";
        }
    }

    SetUp();
    Thinker(5, SWARM);
    CG_AddPacketEntities();
    EXPECT_EQ(Requests("CG_OrbitingGlowThink").size(), 1u) << "a swarm is the effects' orbiting glow";
}

TEST_F(ClientThinkTest, EnemyBeamReachesBelowTheEnemysHead) {
    // Static storage makes it all zeros. The test only needs a client pointer that is not null.
    static gameClient_t enemyClient;
    gentity &self = Thinker(5, ENEMY_BEAM);
    gentity &enemy = entities[7];
    enemy.state.number = 7;
    self.enemy = &enemy;
    CG_AddPacketEntities();
    EXPECT_EQ(self.clThinkFunc, 0) << "an enemy without a client ends the think";
    EXPECT_TRUE(Requests("FX_CreateBezier").empty());

    SetUp();
    gentity &beamer = Thinker(5, ENEMY_BEAM);
    entities[7].state.number = 7;
    entities[7].client = &enemyClient;
    beamer.enemy = &entities[7];
    VectorSet(cg_entities[7].headPoint, 101, 2, 53);
    cg.time = 2048;   // the sway is 0
    CG_AddPacketEntities();
    EXPECT_EQ(beamer.clThinkFunc, ENEMY_BEAM);
    const auto tubes = Requests("FX_CreateBezier");
    ASSERT_EQ(tubes.size(), 2u);
    vec3_t forward, right;
    AngleVectors(cg_entities[5].lerpAngles, forward, right, nullptr);
    for (int k = 0; k < 3; k++) {
        // Tubes start 6 units behind and 15 below the beamer, 12 to either side, and close in to 2
        // either side of a point 8 below the enemy's head. For a beamer at 1, 2, 3 facing along x,
        // the first runs from -5, -10, -12 to 101, 0, 45.
        const float under = cg_entities[5].lerpOrigin[k] - 6 * forward[k] - (k == 2 ? 15 : 0);
        EXPECT_FLOAT_EQ(tubes[0].points[0][k], under + 12 * right[k]);
        EXPECT_FLOAT_EQ(tubes[1].points[0][k], under - 12 * right[k]);
        EXPECT_FLOAT_EQ(tubes[0].points[1][k], cg_entities[7].headPoint[k] + 2 * right[k] - (k == 2 ? 8 : 0));
        EXPECT_FLOAT_EQ(tubes[1].points[1][k], cg_entities[7].headPoint[k] - 2 * right[k] - (k == 2 ? 8 : 0));
    }
    for (const fxRequest_t &t : tubes) {
        EXPECT_EQ(t.values[0], 3) << "width";
        EXPECT_EQ(t.shader, host.HandleOf("models/players/ombrixbolts/b_asstubes"));
        vec3_t span;
        VectorSubtract(t.points[1].data(), t.points[0].data(), span);
        // The bend grows with the distance: a tube spanning 100 units has its control points 20
        // units ahead of its start, along the beamer's facing and not towards the enemy.
        const float bend = 0.2f * sqrtf(DotProduct(span, span));
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(t.points[2][k], t.points[0][k] + bend * forward[k], 1e-4) << "control points a fifth along";
            EXPECT_NEAR(t.points[3][k], t.points[2][k], 1e-4) << "together while the sway is 0";
        }
    }
}

TEST_F(ClientThinkTest, MineBurstScattersRisingParticles) {
    const vec3_t point = { 100, 200, 300 };
    CG_MineBurst(point);
    const auto sprites = Requests("FX_CreateSprite");
    ASSERT_EQ(sprites.size(), 8u);
    for (const fxRequest_t &s : sprites) {
        for (int k = 0; k < 3; k++) {
            // Offsets run from 0 to 5 on each axis and are never negative, so the burst lies to
            // one side of the point rather than around it.
            EXPECT_GE(s.points[0][k], point[k]);
            EXPECT_LE(s.points[0][k], point[k] + 5);
        }
        EXPECT_EQ(s.points[1], (std::vector<float>{ 0, 0, 20 }));
        EXPECT_TRUE(s.points[2].empty());
        // The second value is the change in size over the sprite's life: a sprite starting at 4
        // needs -4 to end at 0.
        EXPECT_FLOAT_EQ(s.values[1], -s.values[0]) << "shrinking to nothing in a second";
        EXPECT_EQ(s.values[6], 1000);
    }
}
