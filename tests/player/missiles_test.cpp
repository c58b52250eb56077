// Missiles in flight over ticks in the room, the detpack's charges and loose physics objects.
#include "tests/player/player_fixture.h"
#include "game/g_missile.h"
#include "game/g_physics.h"
#include "game/g_cmds.h"
#include "shared/q_string.h"

#include <vector>

namespace {

// Steps a level in 50 ms frames and checks where missiles, a thrown charge and loose objects end
// up, what they damage and which events they raise. A test places a missile by hand or calls the
// game's own spawner, then RunUntil advances the clock and, if asked, lets an EventLog look at one
// entity after each frame. The expected positions come from the flat room, with its floor at
// height 0 and walls at 1024 and -1024 along x.
constexpr int TICK = 50;

// A point missile of the room's usual kind, flying straight from origin.
gentity *Missile(const vec3_t origin, const vec3_t velocity, gentity *owner, int trType = TRJ_STRAIGHT) {
    gentity *m = G_Spawn();
    m->classname = const_cast<char *>("test_missile");
    m->state.eType = ET_MISSILE;
    m->owner = owner;
    m->clipmask = 0x6040001;
    G_PlaceAt(m, origin);
    m->state.pos.trType = trType;
    // Flight is reckoned from this time, so a missile must be made after StartLevel has set the
    // level's clock. At speed 1500 it then covers 75 units in each 50 ms tick.
    m->state.pos.trTime = level.time;
    VectorCopy(velocity, m->state.pos.trDelta);
    gameImports.LinkIntoWorld(m);
    return m;
}

// The events an entity raised on itself, in order, seen by watching it each tick.
struct EventLog {
    int last = 0;
    std::vector<int> events;
    vec3_t lastAt{};   // where the newest event was raised
    void Watch(const gentity *e) {
        // Compared with its EV_EVENT_BITS still on: those bits are what tells two bounces in a row
        // apart. They are masked off only for the stored list. One look per tick means at most one
        // event per tick is recorded.
        if (e->state.event && e->state.event != last) {
            events.push_back(e->state.event & ~EV_EVENT_BITS);
            VectorCopy(e->currentOrigin, lastAt);
        }
        // Kept up to date even when the event is 0, so the same value raised again after a pause
        // counts as new.
        last = e->state.event;
    }
};

gentity *Find(const char *classname) {
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].classname && Q_stricmp(gameEntities[i].classname, classname) == 0)
            return &gameEntities[i];
    return nullptr;
}

} // namespace

class MissileTest : public PlayerTest {
protected:
    // Must equal the level's time. Tests therefore write StartLevel("", now = 1000), which also
    // winds the clock back between the cases of a loop.
    int now = 1000;
    // Runs level frames until the time given, watching one entity's events while it lives.
    void RunUntil(int until, gentity *watched = nullptr, EventLog *log = nullptr) {
        // The entity is followed by its slot number. Without one the number is -1, so a log may be
        // passed only together with a watched entity.
        const int number = watched ? watched->state.number : -1;
        while (now < until) {
            now += TICK;
            ge->RunLevelFrame(now);
            if (log && gameEntities[number].isUsed)
                log->Watch(&gameEntities[number]);
        }
    }
};

TEST_F(MissileTest, FlightEndsByKindOfContact) {
    struct Case {
        vec3_t velocity;
        int eFlags, bounceCount;
        std::vector<int> events;
        float endX;   // where the impact left it; 0 when it was released without one
        const char *why;
    } cases[] = {
        { { 0, 0, 1500 }, 0, 0, {}, 0, "the sky takes a missile at once: no event, no splash" },
        { { 1500, 0, 0 }, 0, 0, { EV_MISSILE_MISS }, 1024, "a plain missile stops at the first wall" },
        { { 1500, 0, 0 }, MISSILE_BOUNCE, 3,
          { EV_GRENADE_BOUNCE, EV_GRENADE_BOUNCE, EV_GRENADE_BOUNCE, EV_MISSILE_MISS }, -1024,
          "three bounces off the walls, then the fourth contact is an impact" },
        { { 1500, 0, 0 }, MISSILE_STICK, 0, { EV_MISSILE_STICK }, 0, "a sticking missile clings to the wall" },
    };
    for (const Case &c : cases) {
        StartLevel("", now = 1000);
        const vec3_t start = { 0, 300, 100 };
        gentity *m = Missile(start, c.velocity, nullptr);
        m->state.eFlags = c.eFlags;
        m->bounceCount = c.bounceCount;
        EventLog log;
        RunUntil(8000, m, &log);
        EXPECT_EQ(log.events, c.events) << c.why;
        // The sticking case has an event but endX 0, so it takes neither branch and is judged by
        // its event list alone.
        if (c.events.empty()) {
            EXPECT_FALSE(m->isUsed) << c.why;
        } else if (c.endX != 0) {
            EXPECT_NEAR(log.lastAt[0], c.endX, 1) << c.why;
            EXPECT_NEAR(log.lastAt[1], 300, 0.01) << c.why;
            EXPECT_FALSE(m->isUsed) << "the event carrier is freed after its event: " << c.why;
        }
    }
}

TEST_F(MissileTest, StuckMissileRestsOnTheWallAndBursts) {
    StartLevel("", now = 1000);
    srand(3);
    // The wall is 124 units away, about 83 ms at this speed, so contact falls within the second
    // tick and running to 1100 is enough.
    const vec3_t start = { 900, 300, 100 }, velocity = { 1500, 0, 0 };
    gentity *m = Missile(start, velocity, nullptr);
    m->state.eFlags = MISSILE_STICK;
    RunUntil(1100);
    ASSERT_TRUE(m->isUsed);
    EXPECT_EQ(m->state.pos.trType, TRJ_STILL);
    EXPECT_NEAR(m->currentOrigin[0], 1024 - 1.5, 0.25) << "held 1.5 off the surface";
    EXPECT_EQ(m->pos1[0], -1) << "the wall's normal is kept";
    EXPECT_EQ(m->thinkFunc, 79);
    // The delay after sticking is drawn between 1700 and 2000 ms. One tick is taken off the lower
    // bound, giving a window from 2750 to 3100.
    EXPECT_GE(m->thinkTime, 1100 + 1700 - TICK);
    EXPECT_LE(m->thinkTime, 1100 + 2000);
}

TEST_F(MissileTest, ImpactDamageSparesTheHitTargetFromSplash) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    // The missile flies along y = 300 at height 40, inside the first body's box, which spans 284
    // to 316 in x and 0 to 64 in height. The second stands 80 to the side, off the path but well
    // within the splash radius of 200.
    const vec3_t aAt = { 300, 300, 24 }, bAt = { 300, 380, 24 };
    gentity *a = Npc(aAt, TEAM_OMBRIX, 200);
    gentity *b = Npc(bAt, TEAM_OMBRIX, 200);
    const vec3_t start = { 100, 300, 40 }, velocity = { 1000, 0, 0 };
    gentity *m = Missile(start, velocity, player);
    m->dmg = 10;
    m->meansOfDeath = 6;
    m->splashDamage = 50;
    m->splashRadius = 200;
    m->splashMeansOfDeath = 10;
    EventLog log;
    RunUntil(1700, m, &log);
    EXPECT_EQ(a->health, 190) << "the direct hit only";
    EXPECT_LT(b->health, 200) << "the neighbour takes splash";
    EXPECT_GT(b->health, 150) << "less than the full splash at its distance";
    EXPECT_EQ(log.events, std::vector<int>{ EV_MISSILE_HIT });
    EXPECT_FALSE(m->isUsed) << "the event carrier is freed after its event";
}

TEST_F(MissileTest, AdaptedShieldTurnsTheHitIntoAMissButNotTheSplash) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    const vec3_t aAt = { 300, 300, 24 }, bAt = { 300, 380, 24 };
    gentity *a = Npc(aAt, TEAM_OMBRIX, 200);
    gentity *b = Npc(bAt, TEAM_OMBRIX, 200);
    // Static because the entity keeps a pointer to it after the test body ends; the next line
    // resets it for each run.
    static npcInfo_t shieldedNpc;
    shieldedNpc = npcInfo_t{};
    shieldedNpc.aiFlags = 0x4000;
    a->NPC = &shieldedNpc;
    a->client->race = 2;
    // The count is kept on the shooter per weapon, so it has an effect only because the missile
    // below carries the same weapon.
    player->client->ps.adaptHits[WP_QUANTUM_BURST] = 10;   // adapted to this weapon already
    const vec3_t start = { 100, 300, 40 }, velocity = { 1000, 0, 0 };
    gentity *m = Missile(start, velocity, player);
    m->state.weapon = WP_QUANTUM_BURST;
    m->dmg = 10;
    m->splashDamage = 50;
    m->splashRadius = 200;
    EventLog log;
    RunUntil(1700, m, &log);
    EXPECT_EQ(a->health, 200) << "the shield took the direct hit";
    EXPECT_LT(b->health, 200) << "the splash still goes off";
    EXPECT_EQ(log.events, std::vector<int>{ EV_MISSILE_MISS });
}

TEST_F(MissileTest, MissileWithoutDamageOnClientStillRaisesHit) {
    StartLevel("", now = 1000);
    const vec3_t aAt = { 300, 300, 24 };
    gentity *a = Npc(aAt, TEAM_OMBRIX, 200);
    const vec3_t start = { 100, 300, 40 }, velocity = { 1000, 0, 0 };
    gentity *m = Missile(start, velocity, nullptr);
    EventLog log;
    RunUntil(1400, m, &log);
    EXPECT_EQ(a->health, 200);
    EXPECT_EQ(log.events, std::vector<int>{ EV_MISSILE_HIT });
    EXPECT_EQ(m->state.otherEntityNum, a->state.number);
}

TEST_F(MissileTest, DetpackThrownStuckAndFired) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    VectorSet(player->client->ps.viewangles, 30, 0, 0);   // looking down and ahead
    // The same call both throws and fires: with no charge placed it throws one and sets
    // PS_DETPACK_PLACED, and with one placed it clears the flag and starts the explosion. The
    // three calls in this test go through throw, fire and throw again.
    G_UseDetpack(0, 0);
    gentity *charge = Find("charge");
    ASSERT_TRUE(charge);
    EXPECT_TRUE(player->client->ps.eFlags & PS_DETPACK_PLACED);
    EXPECT_EQ(charge->owner, player);
    EXPECT_EQ(charge->state.pos.trType, TRJ_FALL);
    EXPECT_EQ(charge->thinkFunc, 23);

    // Over the ticks it falls and sticks where it lands.
    RunUntil(3000);
    EXPECT_EQ(charge->touchFunc, 0);
    EXPECT_EQ(charge->thinkFunc, 0);
    EXPECT_EQ(charge->state.pos.trType, TRJ_STILL);
    EXPECT_NEAR(charge->currentOrigin[2], 0, 0.5) << "on the floor";
    EXPECT_GT(charge->currentOrigin[0], 20) << "ahead of the thrower";

    // The target can be made only now, since its place depends on where the charge landed. It
    // stands 60 to the side with its feet on the floor.
    vec3_t near;
    VectorCopy(charge->currentOrigin, near);
    near[1] += 60;
    near[2] = 24;
    gentity *target = Npc(near, TEAM_OMBRIX, 300);
    G_UseDetpack(0, 0);
    EXPECT_FALSE(player->client->ps.eFlags & PS_DETPACK_PLACED);
    EXPECT_EQ(charge->thinkFunc, 18);
    // The two runs look at 400 and then 600 ms after firing, one on each side of the 500 ms delay.
    RunUntil(now + 400);
    EXPECT_TRUE(charge->isUsed) << "half a second's delay";
    EXPECT_EQ(target->health, 300);
    RunUntil(now + 200);
    EXPECT_FALSE(charge->isUsed) << "exploded";
    EXPECT_LT(target->health, 300);

    G_UseDetpack(0, 0);
    EXPECT_TRUE(Find("charge")) << "used again, it throws a new charge";
    EXPECT_TRUE(player->client->ps.eFlags & PS_DETPACK_PLACED);
}

TEST_F(MissileTest, DetpackIgnoresEntitiesWithoutClient) {
    StartLevel("", now = 1000);
    struct Case { int number; const char *why; } cases[] = {
        { 5, "an entity with no client" }, { 1022, "the world" }, { 1023, "no entity" }, { -1, "below the range" },
        { 4000, "beyond the range" },
    };
    for (const Case &c : cases) {
        G_UseDetpack(c.number, 0);
        EXPECT_FALSE(Find("charge")) << c.why;
    }
}

TEST_F(MissileTest, FallingObjectComesToRestOnTheFloor) {
    StartLevel("", now = 1000);
    const vec3_t at = { 0, 300, 200 }, angles = { 0, 90, 0 };
    gentity *obj = G_SpawnObject(nullptr, at, angles, 0, 0, TRJ_STILL);
    ASSERT_TRUE(obj);
    EXPECT_STREQ(obj->classname, "object");
    // Only the direction matters, as the speed is passed separately. The array is written to, so
    // it can't be const.
    vec3_t dir = { 0, 0, -5 };
    G_StartObjectMove(obj, dir, TRJ_FALL, 100);
    EXPECT_FLOAT_EQ(dir[2], -1) << "the caller's direction comes back normalised";

    std::vector<float> heights;
    float previous = 200;
    for (int t = 0; t < 30; t++) {
        RunUntil(now + 100);
        EXPECT_LE(obj->currentOrigin[2], previous) << "falls, never rises, tick " << t;
        previous = obj->currentOrigin[2];
    }
    EXPECT_EQ(obj->state.pos.trType, TRJ_STILL) << "stopped when it landed";
    EXPECT_NEAR(obj->currentOrigin[2], 4, 0.2) << "its box rests on the floor";
    // A still trajectory is evaluated at its base, so the base must have moved to the resting
    // place; otherwise the object would jump back.
    EXPECT_EQ(obj->state.pos.trBase[2], obj->currentOrigin[2]);
    EXPECT_EQ(obj->thinkFunc, 23) << "a still object goes on thinking";
}

TEST_F(MissileTest, StraightObjectHeldAtTheWall) {
    StartLevel("", now = 1000);
    const vec3_t at = { 900, 300, 100 }, angles = { 0, 0, 0 };
    gentity *obj = G_SpawnObject(nullptr, at, angles, 0, 0, TRJ_STILL);
    ASSERT_TRUE(obj);
    vec3_t dir = { 1, 0, 0 };
    G_StartObjectMove(obj, dir, TRJ_STRAIGHT, 400);
    // The wall is met after 120 units, 300 ms at speed 400. The trajectory alone would reach 1700
    // by the end of the run, so the position is being held back while the motion stays set.
    RunUntil(now + 2000);
    EXPECT_NEAR(obj->currentOrigin[0], 1024 - 4, 0.2) << "its box against the wall";
    EXPECT_EQ(obj->state.pos.trType, TRJ_STRAIGHT) << "a straight object keeps its motion";
}
