// The particular behaviours of the weapon families, teleports and creature effects: what a
// missile remembers between frames, how often the dreadnought ball draws and where its arcs go,
// the tube textures, the rings that outlive the quantum explosion, the marks a beam leaves on the
// beaming entity, and the effects that depend on the floor, the viewer or the entity's state.
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"
#include "tests/fx/effect_scene.h"

#include <limits>

namespace {
// Most effects here are placed at this point on the x axis, and the Missile helper sets its
// missile there too; the second vector serves as a surface normal or a direction.
const vec3_t wall = { 60, 0, 0 }, up = { 0, 0, 1 };

// Walks the shared effect table and skips empty slots. The cast also matches classes derived from
// T, so a count of a base type includes those. The pointers still belong to the table, so take a
// new list after clearing the scene or running a frame.
template <class T> std::vector<T *> All() {
    std::vector<T *> found;
    for (const fxSlot_t &slot : fxEffects)
        if (T *p = slot.primitive ? dynamic_cast<T *>(slot.primitive) : nullptr)
            found.push_back(p);
    return found;
}
template <class T> int Count() { return int(All<T>().size()); }

// The active list is a ring closed by its head, which is not an entity itself: the walk starts
// after the head and ends on coming back to it, so an empty ring gives an empty vector.
std::vector<localEntity *> LocalEntities(int type) {
    std::vector<localEntity *> found;
    localEntity *head = CG_ActiveLocalEntities();
    for (localEntity *le = head->next; le != head; le = le->next)
        if (le->leType == type)
            found.push_back(le);
    return found;
}

// Ties a server entity to the client entity that the trail functions receive. The client side
// points at the server member of this same object, so a copied Missile would still point into the
// one it was copied from.
struct Missile {
    gentity server{};
    centity_t cent{};
    // The missile stands at x = 60, and its remembered point lies the given distance behind it: 20
    // puts that at x = 40. With the default 0 the two coincide.
    explicit Missile(int number, float moved = 0) {
        VectorSet(server.state.pos.trDelta, 300, 0, 0);
        VectorCopy(wall, cent.lerpOrigin);
        VectorSet(server.pos1, wall[0] - moved, 0, 0);
        VectorCopy(wall, server.state.origin);
        VectorSet(server.state.origin2, wall[0] - moved, 0, 0);
        server.state.number = cent.currentState.number = number;
        cent.gent = &server;
    }
};

// Every box trace hits a wall halfway.
void HalfWay(traceResult_t *tr, const float *start, const float *end, const float *, const float *, int) {
    // The normal points up whatever way the trace ran, and the box and the mask are ignored, so a
    // trace from z = 0 to z = -100 reports a floor at z = -50.
    tr->fraction = 0.5f;
    for (int k = 0; k < 3; k++)
        tr->endpos[k] = (start[k] + end[k]) / 2;
    VectorSet(tr->plane.normal, 0, 0, 1);
}
}   // namespace

TEST_F(EffectsTest, DreadnoughtBallDrawsAtMostEveryHundredMilliseconds) {
    Missile ball(40, 20);
    dreadnoughtfunc(&ball.cent);
    const int first = Live();
    EXPECT_EQ(first, 6);   // four glows and two bolts
    cg.time += 60;
    dreadnoughtfunc(&ball.cent);
    EXPECT_EQ(Live(), first);
    // The time of the first call plus 100: the call that was refused after 60 ms must not push the
    // next drawing further away.
    EXPECT_EQ(FX_DreadnoughtNextEffectTime(40), cg.time - 60 + 100);
    // 60 + 41 makes 101 ms since the first drawing, just past the wait. The first six primitives
    // are still alive, so the total doubles.
    cg.time += 41;
    dreadnoughtfunc(&ball.cent);
    EXPECT_EQ(Live(), 2 * first);
}

TEST_F(EffectsTest, DreadnoughtBallArcsAtNearbyWallsWithOneSound) {
    cgWeapons[WP_DREADNOUGHT].altMissileHitSound = cgi_RegisterSound("sound/test/arc.wav");
    host.trace = HalfWay;
    for (randomMode_t mode : { RANDOM_LOW, RANDOM_HIGH }) {
        ClearScene(host);
        // The next drawing time is looked up by entity number, so each pass takes its own number;
        // with a shared one the second pass could fall within the wait left by the first.
        Missile ball(mode == RANDOM_LOW ? 41 : 42, 20);
        SeedFor(mode);
        dreadnoughtfunc(&ball.cent);
        EXPECT_EQ(Count<FXElectricity>(), 4);   // the ball's two and one arc to each side
        EXPECT_EQ(Count<FXQuad>(), 2);
        for (FXQuad *q : All<FXQuad>()) {   // where each trace stopped, halfway along its 256 directions
            // Directions are not of unit length, so half of 256 units times the direction lands
            // between 96 and about 218 units from the ball.
            EXPECT_GT(Distance(q->origin, wall), 128 * 0.75f - 1e-3f);
            EXPECT_LT(Distance(q->origin, wall), 128 * 1.7f);
        }
        // Two arcs strike in this frame, yet they share one sound.
        EXPECT_EQ(ReadScene(host).sounds.size(), 1u);
    }
    // The trace hook and the weapon table are set from outside the test's own scope, so both are
    // put back for the tests that follow.
    host.trace = nullptr;
    cgWeapons[WP_DREADNOUGHT].altMissileHitSound = 0;
}

TEST_F(EffectsTest, KralvanFireballKeepsItsPointUntilItHasMovedTwelveUnits) {
    Missile ball(43, 10);
    altkralvanfunc(&ball.cent);
    EXPECT_VEC_NEAR(ball.server.pos1, 50, 0, 0, 0);   // not moved far enough: no flames, the point stays
    EXPECT_EQ(Count<FXSprite>(), 1);
    VectorSet(ball.cent.lerpOrigin, 90, 0, 0);   // 40 units on: flames at 0, 12, 24 and 36 behind
    altkralvanfunc(&ball.cent);
    EXPECT_VEC_NEAR(ball.server.pos1, 90, 0, 0, 0);
    // One sprite from the first call, four flames for the 40 units at steps of 12, and the second
    // call's own sprite.
    EXPECT_EQ(Count<FXSprite>(), 1 + 4 + 1);
    // A refused flame leaves the point for the next frame to lay the chain from.
    ClearScene(host);
    cg.frametime = 0;
    VectorSet(ball.cent.lerpOrigin, 150, 0, 0);
    altkralvanfunc(&ball.cent);
    EXPECT_VEC_NEAR(ball.server.pos1, 90, 0, 0, 0);
}

TEST_F(EffectsTest, MissileTrailsFromAPointThatIsNotANumberOrFarAway) {
    Missile rocket(44);
    // The distance from here to the missile is infinite, so no number of steps can come from it;
    // the call is expected to draw nothing and still replace the point.
    rocket.server.pos1[0] = std::numeric_limits<float>::infinity();
    botrocketfunc(&rocket.cent);
    EXPECT_EQ(Live(), 0);
    EXPECT_VEC_NEAR(rocket.server.pos1, 60, 0, 0, 0);   // the next frame starts from here
    // A point from across the world lays a bounded trail, not one the table cannot hold.
    VectorSet(rocket.server.pos1, 60 - 1e7f, 0, 0);
    botprojfunc(&rocket.cent);
    // The step limit caps the trail and each step accounts for two primitives. The remembered
    // point still moves up to the missile, so the next frame has an ordinary distance to cover.
    EXPECT_EQ(Live(), 2 * FX_MAX_TRAIL_STEPS);
    EXPECT_VEC_NEAR(rocket.server.pos1, 60, 0, 0, 0);
}

TEST_F(EffectsTest, ArdanoTubesRepeatTheirTextureByLength) {
    const vec3_t end = { 60, 0, 0 }, muzzle = { 180, 0, 0 };   // 120 units
    FX_Weapon10Shot(end, muzzle);
    // This has to stop the test on failure, since the next line takes the first element.
    ASSERT_EQ(Count<FXCylinder>(), 1);
    FXCylinder *tube = All<FXCylinder>()[0];
    // One repeat for every 12 units: 120 / 12 = 10.
    EXPECT_FLOAT_EQ(tube->textureRepeat, 10);
    EXPECT_EQ(tube->flags, 0x9010);
    EXPECT_VEC_NEAR(tube->normal, 1, 0, 0, 1e-6f);   // from the end back to the muzzle
    ClearScene(host);
    FX_Weapon10AltShot(end, muzzle);
    std::vector<float> repeats;
    for (FXCylinder *c : All<FXCylinder>())
        repeats.push_back(c->textureRepeat);
    // Sorted so that the test does not depend on which slot each tube took. The longer texture of
    // 128 units repeats 0.9375 times, the one of 56 about 2.14 times.
    std::sort(repeats.begin(), repeats.end());
    ASSERT_EQ(repeats.size(), 2u);
    EXPECT_FLOAT_EQ(repeats[0], 120.0f / 128);
    EXPECT_FLOAT_EQ(repeats[1], 120.0f / 56);
}

TEST_F(EffectsTest, QuantumRingsAreRedrawnEachFrameUntilTheParticleFades) {
    FX_Weapon8AltExplode(wall, up);
    ASSERT_EQ(Count<FXParticle>(), 1);
    // Above any alpha the rings can have, so the first frame passes the comparison.
    float lastAlpha = 2;
    for (int t = 50; t <= 850; t += 50) {
        Frame(50);
        const std::vector<FXCylinder *> rings = All<FXCylinder>();
        EXPECT_GE(rings.size(), 3u) << t;
        // Rings from earlier frames are still in the table, so the start time picks out those made
        // in this one. Without a new ring alpha stays 0, and a second such frame in a row would
        // fail the strict comparison.
        float alpha = 0;
        for (FXCylinder *c : rings)
            if (c->startTime == cg.time)
                alpha = c->startAlpha;
        EXPECT_LT(alpha, lastAlpha) << t;
        EXPECT_LE(alpha, 0.4f) << t;
        lastAlpha = alpha;
    }
    // Brings the total to 1000 ms, by which time the particle that redraws the rings must be gone.
    Frames(3, 50);
    EXPECT_EQ(Count<FXParticle>(), 0);
}

TEST_F(EffectsTest, BeamingMarksTheOwnerOfTheEvent) {
    const vec3_t at = { 100, 0, 0 };
    gameClient_t client{};
    gentity character{}, thing{}, event{};
    centity_t cent{};
    cent.gent = &event;
    const struct {
        const char *what;
        gentity *owner;
        void (*effect)(centity_t *, const vec3_t);
        bool leaving;
    } rows[] = {
        { "player beaming in", &character, FX_PlayerBeamIn, false },
        { "player beaming out", &character, FX_PlayerBeamOut, true },
        { "item materialising", &thing, FX_ItemMaterialize, false },
        { "thing beaming out", &thing, FX_PlayerBeamOut, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The effects write into their owner, so each row starts from blank entities. Blanking the
        // character also drops its client pointer, which is why that is set again.
        character = gentity{};
        character.client = &client;
        client = gameClient_t{};
        thing = gentity{};
        // Two flags set beforehand, to show that the effect replaces the whole field and does not
        // just add its own bit.
        thing.state.eFlags = 0x1 | 0x8;
        event.owner = row.owner;
        row.effect(&cent, at);
        EXPECT_EQ(row.owner->stateTime, cg.time);
        if (row.owner->client) {
            // The bit and the array index go together: bit 0x2 is 1 << 1 and uses entry 1, bit
            // 0x10 is 1 << 4 and uses entry 4.
            EXPECT_EQ(character.state.powerups, row.leaving ? 0x2 : 0x10);
            EXPECT_EQ(client.ps.powerups[row.leaving ? 1 : 4], cg.time + 4000);
        } else {
            EXPECT_EQ(thing.state.eFlags, row.leaving ? 0x800000 : 0x400000);   // the others are gone
            EXPECT_EQ(thing.delay, cg.time + 4000);
        }
    }
    // Without an owner the sparkle and the sound still come, and nothing is marked.
    ClearScene(host);
    event.owner = nullptr;
    FX_PlayerBeamIn(&cent, at);
    EXPECT_EQ(Count<FXSpawner>(), 1);
    EXPECT_EQ(ReadScene(host).sounds.size(), 1u);
}

TEST_F(EffectsTest, ACharacterLyingDownBeamsOutLower) {
    const vec3_t at = { 100, 0, 0 };
    gentity lying{}, event{};
    centity_t cent{};
    cent.gent = &event;
    event.owner = &lying;
    // The same animation must be recognised with the extra 0x400 bit set as well; 275, its
    // neighbour, must not be lowered.
    for (int anim : { 276, 276 | 0x400, 275 }) {
        ClearScene(host);
        lying.state.legsAnim = anim;
        FX_PlayerBeamOut(&cent, at);
        ASSERT_EQ(Count<FXSpawner>(), 1);
        EXPECT_FLOAT_EQ(All<FXSpawner>()[0]->origin[2], anim == 275 ? 0.0f : -13.0f) << anim;
    }
}

TEST_F(EffectsTest, TransporterSparkleGrowsAtItsSecondFiringAndSkipsCulledFrames) {
    const vec3_t at = { 100, 0, 0 };
    // A null entity is accepted: there is no owner to mark, and the sparkle and the sound still
    // come.
    FX_PlayerBeamIn(nullptr, at);
    Frame(50);   // the first firing: the small pair
    std::vector<FXSprite *> sprites = All<FXSprite>();
    ASSERT_EQ(sprites.size(), 2u);
    for (FXSprite *s : sprites) {   // placed in this pass and already moved on by it
        EXPECT_EQ(s->shader, host.HandleOf("gfx/misc/trans1"));
        // The sprites have already aged one 50 ms frame, so a change of up to 6 a second allows
        // 0.3 around the starting scale of 3. The origin gets the same treatment with 26 units a
        // second, or 1.3.
        EXPECT_NEAR(s->scale, 3, 6 * 0.05f + 1e-4f);
        EXPECT_VEC_NEAR(s->origin, 100, 0, 8, 26 * 0.05f + 0.1f);
    }
    Frames(11, 50);   // past the 500 ms delay: the large pair
    int large = 0;
    // Small sprites may still be alive at this point, so the large ones are told apart by their
    // shader.
    for (FXSprite *s : All<FXSprite>())
        large += s->shader == host.HandleOf("gfx/misc/trans2");
    EXPECT_EQ(large, 2);
    // Behind the viewer for its whole life: no sparkle at all, the sound still plays.
    ClearScene(host);
    const vec3_t behind = { -100, 0, 0 };
    FX_PlayerBeamIn(nullptr, behind);
    EXPECT_EQ(ReadScene(host).sounds.size(), 1u);
    // 700 ms, long enough to take in both the first firing and the one after the delay.
    Frames(14, 50);
    EXPECT_EQ(Count<FXSprite>(), 0);
}

TEST_F(EffectsTest, ForgeFadeBoltsFanOutOverTheFloor) {
    const vec3_t at = { 200, 0, 0 };
    for (bool floor : { true, false }) {
        ClearScene(host);
        host.trace = floor ? HalfWay : nullptr;   // a floor 46 units below the start
        FX_Team12FadeSparks(at);
        const std::vector<FXSpawner *> spawners = All<FXSpawner>();
        // Eighteen bolts, each made of two halves with a spawner of its own.
        ASSERT_EQ(spawners.size(), 36u);
        // The bolts start near z = -4. A trace stopped 46 units down ends at -50, and an open one
        // runs its full 92 units to -96.
        const float ground = floor ? -50 : -96;
        int outer = 0;
        for (FXSpawner *s : spawners)
            if (s->origin[2] > -4 + 0.5f || s->origin[2] < -4 - 0.5f) {   // the second half of a bolt
                outer++;
                EXPECT_NEAR(s->direction[2], ground, 1e-3f);
                // For these spawners the direction field holds the end point of the bolt, not a
                // unit vector, so the centre at x = 200 is taken off to get the spread over the
                // floor.
                vec3_t flat = { s->direction[0] - 200, s->direction[1], 0 };
                EXPECT_GE(VectorLength(flat), 25 - 1e-3f);
                EXPECT_LE(VectorLength(flat), 49 + 1e-3f);
            }
        EXPECT_EQ(outer, 18);
    }
    host.trace = nullptr;
}

TEST_F(EffectsTest, SpeciesTeleportInAndOutShareTheirLight) {
    const vec3_t at = { 100, 0, 0 };
    // Zero selects one look and any other value the other; -7 shows that a negative kind counts as
    // non-zero.
    for (int kind : { 0, 1, -7 }) {
        ClearScene(host);
        FX_Team10Teleport(at, kind);
        EXPECT_EQ(Count<FXSprite>(), kind ? 32 : 9);
        EXPECT_EQ(Count<FXLine>(), kind ? 0 : 1);
        const std::vector<localEntity *> lights = LocalEntities(LE_TEMP_LIGHT);
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_FLOAT_EQ(lights[0]->light, 200);
        EXPECT_EQ(lights[0]->endTime, cg.time + 1000);
    }
}

TEST_F(EffectsTest, TendrilPulseOnlyWithinItsViewingDistance) {
    const vec3_t dir = { 0, 0, 1 };
    // One distance is too near for the pulse and the other too far.
    for (float x : { 10.0f, 1300.0f }) {
        ClearScene(host);
        const vec3_t at = { x, 0, 0 };
        FX_TendrilPulse(at, dir, nullptr, nullptr);
        EXPECT_EQ(Live(), 0) << x;
    }
    // The beam's two spawners pulse about every 50 ms for 3.5 s (a spawner fires once its
    // interval has passed, so frames of 17 ms see it every 51).
    ClearScene(host);
    const vec3_t a = { 200, 0, 0 }, b = { 200, 0, 72 };
    FX_TendrilBeam(a, b);
    int quads = 0;
    // 3520 / 17 gives 207 frames, or 3519 ms, just past the life of the spawners.
    for (int i = 0; i < 3520 / 17; i++) {
        Frame(17);
        // Quads live longer than a frame, so each is counted only in the frame it starts;
        // otherwise the same one would be added again and again.
        for (FXQuad *q : All<FXQuad>())
            quads += q->startTime == cg.time;
    }
    // At 51 ms a pulse, 3500 ms holds about 68 pulses for each of the two spawners, which lies
    // between the limits of 60 and 71.
    EXPECT_GE(quads, 2 * 60);
    EXPECT_LE(quads, 2 * 71);
}

TEST_F(EffectsTest, ParasiteMissSeenFromAfarSplashesNothing) {
    LookFrom(-1000, 0, 0);
    FX_Weapon24Miss(wall, up);
    EXPECT_EQ(Count<FXTrail>(), 0);
    EXPECT_EQ(Count<FXSprite>(), 4);   // the steam only
    EXPECT_EQ(Count<FXQuad>(), 1);
    // A hit throws its drops out along the surface, a miss straight up whatever the surface.
    LookFrom(0, 0, 0);
    ClearScene(host);
    const vec3_t side = { -1, 0, 0 };
    FX_Weapon24Hit(wall, side);
    for (FXSprite *s : All<FXSprite>())
        EXPECT_LT(s->velocity[0], 75 - 40 + 1e-3f);
    ClearScene(host);
    FX_Weapon24Miss(wall, side);
    // The shader leaves the steam out of the count. A miss on this sideways surface must still
    // send all six drops up at 65 units a second or more.
    int rising = 0;
    for (FXSprite *s : All<FXSprite>())
        rising += s->shader == host.HandleOf("gfx/misc/spoo") && s->velocity[2] >= 120 - 55;
    EXPECT_EQ(rising, 6);
}

TEST_F(EffectsTest, SwarmGlowsTurnEveryFrameAndThrowBoltsOnlyAtAnEnemy) {
    gentity swarm{}, enemy{};
    centity_t cent{};
    cent.gent = &swarm;
    VectorSet(cent.lerpOrigin, 200, 0, 0);
    VectorSet(swarm.pos2, 10, 20, 30);
    swarm.radius = 32;
    cg.frametime = 50;
    CG_OrbitingGlowThink(&cent);
    // The second vector is a rate per second: 10, 20 and 30 over a 50 ms frame add 0.5, 1 and 1.5
    // to the first.
    EXPECT_VEC_NEAR(swarm.pos1, 0.5f, 1, 1.5f, 1e-5f);
    EXPECT_EQ(Live(), 0);   // no glows to draw
    swarm.count = 14;       // only ten have a place on the orbit
    CG_OrbitingGlowThink(&cent);
    // Ten glows of two sprites each, although 14 were asked for.
    EXPECT_EQ(Count<FXSprite>(), 20);
    EXPECT_EQ(Count<FXElectricity>(), 0);
    // Bolts need both the flag and the enemy; with both, about one glow in six throws one.
    swarm.enemy = &enemy;
    int bolts = 0;
    for (int i = 0; i < 30; i++) {
        // Cleared each round so that the count covers just this one call.
        ClearScene(host);
        CG_OrbitingGlowThink(&cent);
        bolts += Count<FXElectricity>();
    }
    EXPECT_EQ(bolts, 0);
    swarm.state.eFlags = 0x8;
    for (int i = 0; i < 30; i++) {
        ClearScene(host);
        CG_OrbitingGlowThink(&cent);
        bolts += Count<FXElectricity>();
    }
    // 30 rounds of ten glows give 300 chances, so about 50 bolts at one in six; the wide limits
    // leave room for chance.
    EXPECT_GT(bolts, 10);
    EXPECT_LT(bolts, 100);
}

TEST_F(EffectsTest, DeathBlastRingsReachFloorAndCeiling) {
    const vec3_t at = { 200, 0, 0 };
    for (bool open : { true, false }) {
        ClearScene(host);
        host.trace = open ? nullptr : HalfWay;
        FX_DeathBlastRing(at);
        std::vector<FXCylinder *> rings = All<FXCylinder>();
        ASSERT_EQ(rings.size(), 2u);
        for (FXCylinder *c : rings) {
            // An open trace runs its full 256 units, and one stopped halfway gives 128. The blast
            // is at z = 0, so one ring starts that far above it and the other that far below.
            EXPECT_FLOAT_EQ(c->height, open ? 256 : 128);
            // At this rate the height would reach zero after one second, whatever it was at the
            // start.
            EXPECT_FLOAT_EQ(c->heightRate, -c->height);
            EXPECT_FLOAT_EQ(std::fabs(c->origin[2]), c->height);
            EXPECT_FLOAT_EQ(c->normal[2], c->origin[2] > 0 ? -1 : 1);   // both reach towards the blast
            EXPECT_EQ(c->flags, FXF_WRAP_TEXTURE);
            EXPECT_FLOAT_EQ(c->textureRepeat, 3);
        }
    }
    host.trace = nullptr;
}

TEST_F(EffectsTest, MineFireballAndDebrisSitNextToThePoint) {
    const vec3_t at = { 200, 0, 0 };
    for (randomMode_t mode : { RANDOM_LOW, RANDOM_HIGH }) {
        ClearScene(host);
        SeedFor(mode);
        FX_Team9MineExplode(at);
        EXPECT_EQ(Count<FXTrail>(), 8);
        EXPECT_EQ(Count<FXSprite>(), 12);
        const std::vector<localEntity *> fireball = LocalEntities(LE_ANIM_MODEL);
        ASSERT_EQ(fireball.size(), 1u);
        EXPECT_VEC_NEAR(fireball[0]->ref.origin, 200, 0, 0, 4);
        const size_t pieces = LocalEntities(LE_PIECE).size();
        EXPECT_GE(pieces, 4u);
        EXPECT_LE(pieces, 6u);
    }
}

TEST_F(EffectsTest, InjectorSteamColourByVariant) {
    // Variant 0 gives steam with full blue and at least half green; the other value gives full red
    // with little green.
    for (int variant : { 0, 3 }) {
        ClearScene(host);
        FX_InjectorPuff(wall, up, variant);
        ASSERT_EQ(Count<FXSprite>(), 20);
        for (FXSprite *s : All<FXSprite>()) {
            if (variant == 0) {
                EXPECT_FLOAT_EQ(s->startColour[2], 1);
                EXPECT_GE(s->startColour[1], 0.5f);
            } else {
                EXPECT_FLOAT_EQ(s->startColour[0], 1);
                EXPECT_LE(s->startColour[1], 0.4f);
            }
            EXPECT_GT(s->velocity[2], 0);   // sprayed along the direction, within 12 degrees
        }
    }
}

TEST_F(EffectsTest, RobotBreaksIntoNineSmokingParts) {
    gentity robot{}, event{};
    centity_t cent{};
    cent.gent = &event;
    event.owner = &robot;
    VectorSet(cent.lerpOrigin, 200, 0, 0);
    // Writable arrays, because the entity's type field takes a plain char pointer. The checks
    // below tell the two apart by address, which works because the loop hands out these same
    // arrays.
    static char warrior[] = "WarriorBot", scout[] = "scoutbot";
    for (char *type : { warrior, scout }) {
        ClearScene(host);
        robot.NPC_type = type;
        FX_RobotDeathDebris(&cent);
        const std::vector<localEntity *> parts = LocalEntities(LE_PIECE);
        ASSERT_EQ(parts.size(), 9u);
        const float k = type == warrior ? 0.8f : 0.3f;
        for (localEntity *le : parts) {
            // The first axis component is read as the model's scale. Chance varies it by 30 %
            // either way: 0.56 to 1.04 for the warrior, 0.21 to 0.39 for the scout.
            EXPECT_GE(le->ref.axis[0][0], 0.7f * k - 1e-5f);
            EXPECT_LE(le->ref.axis[0][0], 1.3f * k + 1e-5f);
            EXPECT_TRUE(le->leFlags & LEF_TUMBLE);
            EXPECT_EQ(le->endTime, cg.time + 5000);
        }
        // One spawner stands alone, and the other nine each follow something.
        EXPECT_EQ(Count<FXSpawner>(), 1 + 9);
        int following = 0;
        for (FXSpawner *s : All<FXSpawner>())
            following += s->followed != nullptr;
        EXPECT_EQ(following, 9);
        const std::vector<intptr_t> sounds = ReadScene(host).sounds;
        ASSERT_EQ(sounds.size(), 1u);
        const std::string folder = type == warrior ? "sound/enemies/warbot/" : "sound/enemies/scoutbot/";
        bool named = false;
        // Any of these names in the folder of the robot's type will do, so the test does not
        // depend on which explosion was picked.
        for (const char *name : { "explode1.wav", "explode2.wav", "explode1.mp3", "explode2.mp3", "explode3.mp3" })
            named |= host.HandleOf(folder + name) == sounds[0];
        EXPECT_TRUE(named);
    }
}

TEST_F(EffectsTest, StillCrossbowBoltAndPsychicBolt) {
    Missile bolt(45);
    // Without velocity there is no flight direction to work out. The trajectory is then copied to
    // the client entity, since the constructor fills only the server's.
    VectorClear(bolt.server.state.pos.trDelta);
    bolt.cent.currentState.pos = bolt.server.state.pos;
    paladinfunc(&bolt.cent);
    const std::vector<FXSprite *> glow = All<FXSprite>();
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_VEC_NEAR(glow[0]->origin, 60, 0, -6, 1e-5f);
    ClearScene(host);
    forgepsychfunc(&bolt.cent);
    ASSERT_EQ(Count<FXCylinder>(), 1);
    // No velocity must come out as a zero normal, not as a division by a zero length.
    EXPECT_VEC_NEAR(All<FXCylinder>()[0]->normal, 0, 0, 0, 0);
}

TEST_F(EffectsTest, QuaxilStreakNeedsALongShot) {
    const vec3_t muzzle = { 0, 0, 0 }, shortEnd = { 127, 0, 0 }, longEnd = { 257, 0, 0 }, none = { 0, 0, 0 };
    // The effect uses random numbers, so the rule is tried with forty seeds: no streak at 127
    // units, exactly one at 257.
    for (unsigned seed = 1; seed <= 40; seed++) {
        srand(seed);
        FX_Weapon7Shot(muzzle, shortEnd, none);
        EXPECT_EQ(Count<FXLine>(), 0) << seed;
        FX_Weapon7Shot(muzzle, longEnd, none);
        // Both shots share one scene. The short one left no line, so this one belongs to the long
        // shot.
        EXPECT_EQ(Count<FXLine>(), 1) << seed;
        ClearScene(host);
    }
}

TEST_F(EffectsTest, OmbrixBeamInColumnOutlastsItsSparks) {
    const vec3_t ahead = { 200, 0, 0 }, behind = { -200, 0, 0 };
    FX_Team2Teleport(ahead);
    Frames(4, 50);
    EXPECT_GT(Count<FXSprite>(), 0);
    Frames(18, 50);   // 1100 ms: the spawners are done, the column stands
    EXPECT_EQ(Count<FXSpawner>(), 0);
    EXPECT_EQ(Count<FXCylinder>(), 1);
    Frames(9, 50);    // 1550 ms
    EXPECT_EQ(Count<FXCylinder>(), 0);
    // Behind the viewer the spawners throw nothing.
    ClearScene(host);
    FX_Team2Teleport(behind);
    Frames(10, 50);
    EXPECT_EQ(Count<FXSprite>(), 0);
}

TEST_F(EffectsTest, DroneThrusterFlickersOnlyWithSmoke) {
    const vec3_t at = { 200, 0, 0 };
    // A fixed seed makes the share of flickering frames the same on every run with the same random
    // generator.
    srand(7);
    int flames[2] = { 0, 0 };
    const int calls = 400;
    for (int smoke = 0; smoke < 2; smoke++)
        for (int i = 0; i < calls; i++) {
            ClearScene(host);
            FX_DroneThrusterFlame(at, up, smoke);
            // A call counts as a flame when it leaves exactly three cylinders.
            flames[smoke] += Count<FXCylinder>() == 3;
            EXPECT_EQ(Count<FXSprite>(), smoke);   // a puff of steam every frame with smoke
        }
    EXPECT_EQ(flames[0], calls);
    // Of 400 calls about 216 should show the flame; the limits are 176 and 256.
    EXPECT_GT(flames[1], calls * 44 / 100);   // about 54 % of the frames
    EXPECT_LT(flames[1], calls * 64 / 100);
}
