// Ambient creatures in a built room: mines drift at home, hunt crewmen in reach and explode;
// fliers keep their children in orbit, and the children fall once the flier is gone; repair
// swarms fix broken breakables; steering stays finite whatever the course.
#include "tests/game/objects_fixture.h"
#include "game/g_creatures.h"
#include "game/g_physics.h"

#include <cmath>
#include <cstdlib>
#include "shared/q_string.h"

// Adds measurements to the shared object fixture. The creatures' paths depend on random draws, so
// the tests check bounds, such as a largest distance from home or a time limit, and not exact
// positions.
class CreatureTest : public ObjectsTest {
protected:
    static float Distance(const vec3_t a, const vec3_t b) {
        vec3_t d;
        VectorSubtract(a, b, d);
        return VectorLength(d);
    }
    // Asked for outright because a NaN does not announce itself: it spreads through later sums,
    // and every ordered comparison with it is false.
    static bool Finite(const vec3_t v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
};

TEST_F(CreatureTest, MineHuntsOnlyCrewInReachOfItsHome) {
    // The mine's home is at the origin of the floor plan, so playerX is also the player's
    // horizontal distance from it: 100 is in reach and 300 is not. The middle row repeats the
    // first with another team, which leaves the team as the sole difference.
    struct Case {
        float playerX;
        int team;
        bool hunts;
        const char *why;
    } cases[] = {
        { 100, TEAM_HELMORAN, true, "a crewman within reach of the home point is hunted" },
        { 100, TEAM_VELQUOR, false, "anyone not of the crew is left alone" },
        { -300, TEAM_HELMORAN, false, "a crewman out of reach of the home point is left alone" },
    };
    for (const Case &c : cases) {
        StartLevel(Ent({ { "classname", "ambient_quelian_mine" }, { "targetname", "mine" }, { "origin", "0 0 64" } }));
        srand(3);   // after the level start, which spends a CPU-time dependent count of draws
        gentity *mine = Named("mine");
        ASSERT_TRUE(mine) << c.why;
        gentity *player = PlayerAt(c.playerX, 0);
        player->client->playerTeam = c.team;
        // The number is kept because the slot outlives the mine. After an explosion the slot may
        // be free or carry another class, and both count as exploded below.
        const int mineNumber = mine->state.number;
        bool hunted = false, exploded = false;
        // Runs up to six seconds in steps of 50 ms, at most 120 frames. The rows that expect no
        // hunt use the full time, which gives the mine every chance to go wrong.
        for (int t = 0; t < 6000 && !exploded; t += 50) {
            RunFor(50);
            // Set again after each step, so that the next one starts with the team of this row
            // whatever the frame did to it.
            player->client->playerTeam = c.team;
            exploded = !gameEntities[mineNumber].isUsed ||
                       Q_stricmp(gameEntities[mineNumber].classname, "ambient_quelian_mine") != 0;
            if (!exploded) {
                // Gathered over the steps, since the mine may hold the player as its enemy for
                // part of the run alone.
                hunted |= mine->enemy == player;
                EXPECT_TRUE(Finite(mine->currentOrigin)) << c.why;
                EXPECT_LT(Distance(mine->currentOrigin, mine->pos1), 400) << "it stays near home: " << c.why;
            }
        }
        // An explosion counts as a hunt too: the mine can find the player and go off within one
        // step, before the enemy field is seen here.
        EXPECT_EQ(hunted || exploded, c.hunts) << c.why;
        EXPECT_EQ(player->health < 100, c.hunts) << "it explodes on him: " << c.why;
    }
}

TEST_F(CreatureTest, MineTouchesByWhatItMeets) {
    enum Touched { WORLD, OTHER_MINE, CREWMAN, CRATE };
    // deltaX is the expected speed along x for a mine whose course is +x: -40 sends it back, 40
    // keeps it going and 0 stops it. In the crewman's row the value is not read, because the mine
    // is gone by then.
    struct Case { Touched other; float deltaX; bool exploded; const char *why; } cases[] = {
        { WORLD, -40, false, "a wall: it backs off along its course" },
        { OTHER_MINE, 40, false, "another mine: they glance off and go on" },
        { CREWMAN, 0, true, "a crewman: it explodes at once" },
        { CRATE, 0, false, "anything else stops it" },
    };
    for (const Case &c : cases) {
        StartLevel(Ent({ { "classname", "ambient_quelian_mine" }, { "targetname", "mine" }, { "origin", "0 0 64" } }) +
                   Ent({ { "classname", "ambient_quelian_mine" }, { "targetname", "other" }, { "origin", "200 0 64" } }));
        gentity *mine = Named("mine");
        gentity *player = PlayerAt(-300, 0);
        gentity *crate = G_Spawn();
        gentity *other = c.other == WORLD ? &gameEntities[ENTITYNUM_WORLD]
                         : c.other == OTHER_MINE ? Named("other")
                         : c.other == CREWMAN ? player : crate;
        // The touch function is called directly with a fixed course and an empty trace. The
        // outcome then depends on the kind of entity touched and not on how the two came together.
        VectorSet(mine->movedir, 1, 0, 0);
        traceResult_t tr{};
        GEntity_TouchFunc(mine, other, &tr);
        const bool gone = !mine->isUsed || Q_stricmp(mine->classname, "ambient_quelian_mine") != 0;
        EXPECT_EQ(gone, c.exploded) << c.why;
        // A mine that has exploded no longer has a course to check, and its slot may already mean
        // something else.
        if (gone)
            continue;
        EXPECT_FLOAT_EQ(mine->state.pos.trDelta[0], c.deltaX) << c.why;
        // After a wall or another mine auxTime lies one second ahead. After the crate it keeps its
        // 0.
        EXPECT_EQ(mine->auxTime, c.other == WORLD || c.other == OTHER_MINE ? level.time + 1000 : 0) << c.why;
    }
}

TEST_F(CreatureTest, MineDriftsAtHome) {
    StartLevel(Ent({ { "classname", "ambient_quelian_mine" }, { "targetname", "mine" }, { "origin", "0 0 64" } }));
    srand(5);   // after the level start, which spends a CPU-time dependent count of draws
    gentity *mine = Named("mine");
    // A copy, because currentOrigin changes as the mine moves. The drift is judged by two
    // measures: the distance from this start shows that it moves, and the distance from pos1 shows
    // that it stays home.
    vec3_t start;
    VectorCopy(mine->currentOrigin, start);
    float farthest = 0;
    bool moved = false;
    for (int t = 0; t < 5000; t += 50) {
        RunFor(50);
        farthest = std::max(farthest, Distance(mine->currentOrigin, mine->pos1));
        // Half a unit is asked for, so that rounding of the position does not pass for movement.
        moved |= Distance(mine->currentOrigin, start) > 0.5f;
    }
    EXPECT_TRUE(moved) << "it drifts";
    EXPECT_LT(farthest, 40) << "within a short reach of home";
}

TEST_F(CreatureTest, ShotMinePulsesThenExplodes) {
    StartLevel(Ent({ { "classname", "ambient_quelian_mine" }, { "targetname", "mine" }, { "origin", "0 0 64" } }));
    gentity *mine = Named("mine");
    gentity *player = PlayerAt(-400, 0);
    const vec3_t dir = { 1, 0, 0 };
    G_ApplyDamage(mine, player, player, dir, mine->currentOrigin, 5, DAMAGE_NO_KNOCKBACK, 0);
    // The damage does not remove the mine at once. It sets attackDebounceTime to the moment of the
    // explosion, which has to lie 300 to 500 ms ahead.
    const int diedAt = level.time, goesOffAt = mine->attackDebounceTime;
    EXPECT_GE(goesOffAt - diedAt, 300);
    EXPECT_LE(goesOffAt - diedAt, 500);
    // After 250 ms even the shortest delay of 300 is not over, so the mine must still be there and
    // pulsing. The next 400 ms bring the total to 650, past the longest delay of 500.
    RunFor(250);
    EXPECT_TRUE(mine->isUsed);
    EXPECT_TRUE(mine->state.eFlags & ES_PULSE_MODEL);
    RunFor(400);
    EXPECT_TRUE(!mine->isUsed || Q_stricmp(mine->classname, "ambient_quelian_mine") != 0) << "gone off";
}

TEST_F(CreatureTest, FlierChildrenOrbitAndFallWhenOrphaned) {
    StartLevel(Ent({ { "classname", "ambient_quelian_fliers" }, { "targetname", "flier" }, { "origin", "0 0 200" } }));
    gentity *flier = Named("flier");
    ASSERT_TRUE(flier);
    // The children appear with the flier at the start of the level, before any frame is run by
    // this test.
    EXPECT_EQ(Count("flier_child"), 6);
    RunFor(2000);
    // Slot 0 is the player's, so the search starts at 1. The distance is taken to where the flier
    // is now, as parent and children both move.
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || strcmp(e->classname, "flier_child") != 0)
            continue;
        EXPECT_TRUE(Finite(e->currentOrigin));
        EXPECT_LT(Distance(e->currentOrigin, flier->currentOrigin), 120) << "each child orbits its flier";
    }
    // The flier dies and goes off; its children lose it, fall and burst on the floor.
    gentity *player = PlayerAt(-400, 0);
    const vec3_t dir = { 1, 0, 0 };
    G_ApplyDamage(flier, player, player, dir, flier->currentOrigin, 100, DAMAGE_NO_KNOCKBACK, 0);
    // Waits up to ten seconds but stops as soon as the last child is gone. The check after the
    // loop is still needed, because the loop also ends when the time runs out.
    for (int t = 0; t < 10000 && Count("flier_child"); t += 50) {
        RunFor(50);
    }
    EXPECT_EQ(Count("flier_child"), 0);
}

TEST_F(CreatureTest, FlierDischargesOnArrivalForTwoSeconds) {
    StartLevel(Ent({ { "classname", "ambient_quelian_fliers" }, { "targetname", "flier" }, { "origin", "200 0 100" } }));
    gentity *flier = Named("flier");
    gentity *player = PlayerAt(-100, 0, 100, 0);
    // The flier is put straight into its attack: it has an enemy, no waiting time left and think
    // function 74. The test then does not depend on when it would notice the player by itself.
    flier->enemy = player;
    flier->nextAttackTime = 0;
    flier->thinkFunc = 74;
    int arrived = -1, lastHurt = -1, health = player->health;
    bool attackedAgain = false;
    const int start = level.time;
    for (int t = 0; t < 8000; t += 50) {
        RunFor(50);
        // An attackDebounceTime in the future is taken as the sign that the flier has arrived and
        // begun its discharge. After a margin of 100 ms, any return to think function 74 counts as
        // another attack.
        if (arrived < 0 && flier->attackDebounceTime > level.time)
            arrived = level.time - start;
        else if (arrived >= 0 && level.time - start > arrived + 100)
            attackedAgain |= flier->thinkFunc == 74;
        // Remembers the time of the latest loss of health. Once the run is over, this is the end
        // of the discharge as the player felt it.
        if (player->health < health) {
            lastHurt = level.time - start;
            health = player->health;
        }
    }
    ASSERT_GE(arrived, 0) << "it reached him";
    EXPECT_GT(lastHurt, arrived);
    // The 100 ms beyond two seconds allow for the 50 ms steps, since both the arrival and the last
    // hit are seen only at the end of a step.
    EXPECT_LE(lastHurt - arrived, 2100) << "the discharge lasts two seconds";
    EXPECT_LT(player->health, 100);
    EXPECT_FALSE(attackedAgain) << "it never attacks again";
    EXPECT_EQ(flier->clThinkFunc, 0);
}

TEST_F(CreatureTest, SwarmRepairsABrokenBreakable) {
    // The prop has 40 health and stands 200 units from the swarm. Its target2 names the relay
    // "fixed", and that relay's own target matches nothing in this level.
    StartLevel(Ent({ { "classname", "ambient_quelian_fixits" }, { "targetname", "swarm" }, { "origin", "-200 0 64" } }) +
               Ent({ { "classname", "misc_model_breakable" }, { "targetname", "prop" }, { "origin", "0 0 32" },
                     { "model", "models/mapobjects/cargo/crate.md3" }, { "health", "40" }, { "target2", "fixed" } }) +
               Ent({ { "classname", "target_relay" }, { "targetname", "fixed" }, { "target", "nothing" } }));
    gentity *swarm = Named("swarm");
    gentity *prop = Named("prop");
    ASSERT_TRUE(swarm && prop);
    gentity *player = PlayerAt(-400, 0);
    const vec3_t dir = { 1, 0, 0 };
    // 100 points of damage against 40 health break the prop. It has to stay in use with SVF_BROKEN
    // set, or the swarm would have nothing to repair.
    G_ApplyDamage(prop, player, player, dir, prop->currentOrigin, 100, DAMAGE_NO_KNOCKBACK, 0);
    RunFor(100);
    ASSERT_TRUE(prop->isUsed);
    ASSERT_TRUE(prop->svFlags & SVF_BROKEN) << "broken and waiting for repair";
    bool repairing = false;
    // The loop ends when the broken flag clears, or after 15 seconds. EF_REPAIRING is gathered
    // along the way because it need not be set any more at the end.
    for (int t = 0; t < 15000 && (prop->svFlags & SVF_BROKEN); t += 50) {
        RunFor(50);
        repairing |= (prop->state.eFlags & EF_REPAIRING) != 0;
        EXPECT_TRUE(Finite(swarm->currentOrigin));
    }
    EXPECT_TRUE(repairing);
    // The swarm gets a little more time after the repair, since it may drop its enemy in a later
    // frame than the one that clears the flag.
    RunFor(200);
    EXPECT_EQ(swarm->enemy, nullptr) << "done, it lets go";
    EXPECT_FALSE(prop->svFlags & SVF_BROKEN) << "marked repaired";
    EXPECT_EQ(prop->health, prop->max_health);
}

TEST_F(CreatureTest, SteeringStaysFinite) {
    StartLevel();
    // The first two rows leave a direction of length zero, where scaling to unit length would
    // divide by zero. In the second, half of (-1, 0, 0) plus half of (1, 0, 0) cancels to nothing.
    // The third is an ordinary course for comparison.
    struct Case {
        vec3_t movedir;
        vec3_t point;
        float f;
        int mode;
        const char *why;
    } cases[] = {
        { { 0, 0, 0 }, { 0, 0, 64 }, 0.3f, 1, "no course and already at the point" },
        { { -1, 0, 0 }, { 100, 0, 64 }, 0.5f, 1, "a blend that cancels out" },
        { { 1, 0, 0 }, { 100, 0, 64 }, 0.65f, 0, "straight on" },
    };
    for (const Case &c : cases) {
        gentity *e = G_Spawn();
        const vec3_t at = { 0, 0, 64 };
        G_PlaceAt(e, at);
        e->speed = 100;
        VectorCopy(c.movedir, e->movedir);
        G_CreatureSteer(e, c.point, c.f, c.mode);
        EXPECT_TRUE(Finite(e->movedir)) << c.why;
        EXPECT_TRUE(Finite(e->state.pos.trDelta)) << c.why;
        EXPECT_TRUE(Finite(e->state.apos.trDelta)) << c.why;
        // The physics run comes after the steering so that the new trajectory is also put to use;
        // a bad value there would reach the origin.
        G_RunObjectPhysics(e);
        EXPECT_TRUE(Finite(e->currentOrigin)) << c.why;
        G_ReleaseEntity(e);
    }
    // A creature that falls for ever (nothing below it) gathers speed only to a limit.
    gentity *faller = G_Spawn();
    const vec3_t high = { 0, 0, 400 };
    G_PlaceAt(faller, high);
    faller->speed = 100;
    VectorSet(faller->movedir, 0, 0, -1);
    faller->state.pos.trType = TRJ_FALL;
    // Steers 200 times with no frame between, starting from a speed of 100. The number of calls
    // gives the speed ample room to pass the limit of 1000 if it were not held.
    for (int i = 0; i < 200; i++)
        G_CreatureSteer(faller, high, 0.65f, 0);
    EXPECT_LE(faller->speed, 1000);
    G_ReleaseEntity(faller);

    // A trajectory that has gone out of range stops the object where it is.
    gentity *e = G_Spawn();
    const vec3_t at = { 0, 0, 64 };
    G_PlaceAt(e, at);
    e->state.pos.trType = TRJ_STRAIGHT;
    // The start lies 100 ms in the past, so that the infinite speed has time to act and the
    // computed position is infinite. The object must keep a finite origin and end with a still
    // trajectory.
    e->state.pos.trTime = level.time - 100;
    VectorSet(e->state.pos.trDelta, INFINITY, 0, 0);
    G_RunObjectPhysics(e);
    EXPECT_TRUE(Finite(e->currentOrigin));
    EXPECT_EQ(e->state.pos.trType, TRJ_STILL);
}

TEST_F(CreatureTest, SwarmCountIsLimited) {
    // The level asks for 25, which is cut to 10, and the notice about it has to be printed once.
    StartLevel(Ent({ { "classname", "ambient_quelian_fixits" }, { "targetname", "swarm" }, { "count", "25" } }));
    EXPECT_EQ(Named("swarm")->count, 10);
    EXPECT_EQ(Prints("ambient_quelian_fixits:  count was exceeded!"), 1);
}
