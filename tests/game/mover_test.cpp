// The mover machinery and the binary mover cycle on doors, plats, standing brushes and walls,
// on maps built with real collision.
#include "tests/game/mover_fixture.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"

#include <cmath>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The first list is taken by value, so appending to it leaves a shared constant such as sampleDoor
// as it was for the next test. Keys are appended without looking for duplicates: a key that is in
// both lists ends up in the result twice.
Keys Join(Keys a, const Keys &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sample map's door: slides 88 units along +y at 100 units per second, waits 3 s.
const Keys sampleDoor = { { "classname", "func_door" }, { "angle", "90" }, { "speed", "100" }, { "wait", "3" },
                          { "lip", "8" } };

// A slab at 2 .. 14 on x, in a doorway of the room.
const mapbuild::vec3 doorMins = { 2, -48, 0 }, doorMaxs = { 14, 48, 112 };

// Finds the nth mover in entity order, counting from 0, or returns null when there are fewer. The
// count drops only for used movers because && stops early: with nth 1 the first mover compares 1
// and leaves 0, and the second one matches. The scan begins at 1 because slot 0 belongs to the
// player.
gentity *Door(int nth = 0) {
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (e->isUsed && e->state.eType == ET_MOVER && nth-- == 0)
            return e;
    }
    return nullptr;
}

// Hands the same entity over as both the other party and the activator. Tests that don't care who
// used the mover leave it null.
void Use(gentity *e, gentity *activator = nullptr) { GEntity_UseFunc(e, activator, activator); }

// Builds a loose item by hand, without the item spawn code. The origin is at the bottom centre of
// a 16 unit cube, so an item placed at x 488 fills 480 to 496.
gentity *Item(float x, float y, float z) {
    gentity *item = G_Spawn();
    item->state.eType = ET_ITEM;
    VectorSet(item->mins, -8, -8, 0);
    VectorSet(item->maxs, 8, 8, 16);
    item->clipmask = 0x2000001;   // the fake world clips every entity as a body
    item->state.groundEntityNum = ENTITYNUM_WORLD;
    item->contents = 0x40000000;
    MoverTest::Place(item, x, y, z);
    return item;
}

} // namespace

// The door is 96 units wide along its direction of travel and the lip keeps 8 of them back, which
// gives the 88 units. At 100 units per second that is 88 * 1000 / 100 = 880 ms.
TEST_F(MoverTest, BinaryMoverCycleFromUseToReturn) {
    Brush(Join(sampleDoor, { { "targetname", "door" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *door = Door();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->state.pos.trDuration, 880) << "88 units at 100 units per second";
    EXPECT_FLOAT_EQ(door->wait, 3000);

    RunTo(1500);
    Use(door);
    // The rows share one door and one running clock, so they must stay in time order. The travel
    // starts at 1550 and ends at 2430, which the 50 ms ticks first see at 2450. The 3 s wait
    // counts from that tick to 5450, and the way back ends at 6330, seen at 6350.
    struct Row { int time, state; float y; const char *why; } rows[] = {
        { 1500, MOVER_TO_POS2, 0, "a use starts the travel 50 ms later" },
        { 1550, MOVER_TO_POS2, 0, "the travel begins" },
        { 1600, MOVER_TO_POS2, 5, "5 units per tick" },
        { 2400, MOVER_TO_POS2, 85, "still on its way" },
        { 2450, MOVER_AT_POS2, 88, "arrival in the first tick after 880 ms" },
        { 5400, MOVER_AT_POS2, 88, "waits 3 s" },
        { 5450, MOVER_TO_POS1, 88, "then returns" },
        { 5500, MOVER_TO_POS1, 83, "back at the same speed" },
        { 6350, MOVER_AT_POS1, 0, "and rests where it started" },
    };
    for (const Row &r : rows) {
        RunTo(r.time);
        EXPECT_EQ(door->moverState, r.state) << r.why << " (t=" << r.time << ")";
        EXPECT_NEAR(door->currentOrigin[1], r.y, 0.01) << r.why << " (t=" << r.time << ")";
    }
    // Once the door rests, its trajectory has to be a still one again, otherwise the position
    // would go on being worked out from the finished move.
    EXPECT_EQ(door->state.pos.trType, TRJ_STILL);
}

// A reversal picks a start time in the past so that the opposite trajectory passes through the
// present position. The part still to go on the old trip becomes the part already made on the new
// one.
TEST_F(MoverTest, UseWhileTravellingReversesKeepingTheElapsedShare) {
    Brush(Join(sampleDoor, { { "targetname", "door" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *door = Door();
    RunTo(1500);
    Use(door);
    RunTo(1950);   // 400 ms of the 880 ms trip made: 40 units
    ASSERT_NEAR(door->currentOrigin[1], 40, 0.01);
    Use(door);
    EXPECT_EQ(door->moverState, MOVER_TO_POS1);
    // The trip began at 1550, so 400 ms are done at 1950 and 880 - 400 = 480 ms are left. The
    // return therefore gets the start time 1470.
    EXPECT_EQ(door->state.pos.trTime, 1950 - 480) << "the way back starts as if 480 ms of it had passed";
    EXPECT_NEAR(door->currentOrigin[1], 40, 0.01) << "no jump at the reversal";
    RunTo(2200);
    Use(door);
    EXPECT_EQ(door->moverState, MOVER_TO_POS2) << "a use while closing opens it again from where it is";
    // At 2200 the return has run 2200 - 1470 = 730 ms, which leaves 150 ms or 15 units. The second
    // reversal has to keep that place too.
    EXPECT_NEAR(door->currentOrigin[1], 15, 0.01);
    // The second reversal counts 150 ms as already made, so the door arrives 730 ms after 2200, at
    // 2930. By 3200 it is open and still inside its 3 s wait.
    RunTo(3200);
    EXPECT_EQ(door->moverState, MOVER_AT_POS2);
}

// The delay postpones each use by a second, including one given to a door that already stands
// open. That late use must set a new time for the return and not lose it, or the door would stay
// open.
TEST_F(MoverTest, DelayedUseOfAnOpenDoorStillLetsItClose) {
    Brush(Join(sampleDoor, { { "targetname", "door" }, { "delay", "1" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *door = Door();
    RunTo(1500);
    Use(door);
    EXPECT_EQ(door->moverState, MOVER_AT_POS1) << "the start waits for the delay";
    RunTo(2500);
    EXPECT_EQ(door->moverState, MOVER_TO_POS2);
    RunTo(3500);
    ASSERT_EQ(door->moverState, MOVER_AT_POS2);   // arrived at 3430
    Use(door);
    RunTo(4500);   // the delayed use re-times the return: 3 s from 4500
    EXPECT_EQ(door->moverState, MOVER_AT_POS2);
    // Without the second use the door would have left at 6450 and been shut by 7350. Finding it
    // just starting to close at 7500 shows that the return was moved to 4500 + 3000.
    RunTo(7500);
    EXPECT_EQ(door->moverState, MOVER_TO_POS1) << "and the door still closes";
}

// Calls the push step directly with a bare entity as pusher, of which only the origin is filled
// in. The door is in the level just so that there is a mover team to run.
TEST_F(MoverTest, TurningPusherCarriesAndTurnsThePlayer) {
    Brush(sampleDoor, doorMins, doorMaxs);
    StartLevel();
    gentity *player = Begin();
    Place(player, 100, 200, 25);
    gentity *pusher = G_Spawn();
    VectorSet(pusher->currentOrigin, 0, 200, 0);
    const int yawBefore = player->client->ps.delta_angles[1];
    // The push list is state shared between calls and a direct push adds to it, so a team run has
    // to come first to start it from empty.
    G_RunMoverTeam(Door());   // empties the push list
    const vec3_t none = { 0, 0, 0 }, quarterTurn = { 0, 90, 0 };
    // The player stands at offset (100, 0) from the pusher. A quarter turn to the left makes that
    // (0, 100), and with the pusher at (0, 200) he ends at (0, 300).
    ASSERT_TRUE(G_MoverTryPush(player, pusher, none, quarterTurn));
    EXPECT_NEAR(player->client->ps.origin[0], 0, 0.01) << "carried a quarter round the pusher's origin";
    EXPECT_NEAR(player->client->ps.origin[1], 300, 0.01);
    EXPECT_NEAR(player->currentOrigin[1], 300, 0.01);
    // View angles are kept as 16 bit fractions of a full turn, so 90 degrees is 65536 / 4 = 16384.
    // Changing the delta turns the view without touching the angles the client sends.
    EXPECT_EQ(player->client->ps.delta_angles[1], yawBefore + 16384) << "the view turns with it";
}

// The last two rows are the rounding edges: 1 unit at 400 units per second takes 2.5 ms and is cut
// to 2, and a move of no length is raised to 1 ms so that distance over duration stays defined.
TEST_F(MoverTest, TravelTimeFromDistanceAndSpeed) {
    struct Case { vec3_t pos2; float speed, expectSpeed; int duration; const char *why; } cases[] = {
        { { 88, 0, 0 }, 100, 100, 880, "distance over speed in milliseconds" },
        { { 88, 0, 0 }, 0, 100, 880, "speed 0 travels at 100 units per second" },
        { { 0, 0, 0 }, 100, 100, 1, "a zero-length move lasts 1 ms" },
        { { 0, 0, 1 }, 400, 400, 2, "the duration is truncated" },
    };
    Brush(sampleDoor, doorMins, doorMaxs);
    StartLevel();
    for (const Case &c : cases) {
        gentity *e = G_Spawn();
        VectorClear(e->pos1);
        VectorCopy(c.pos2, e->pos2);
        e->speed = c.speed;
        // Has to run before the state change below, which needs the duration worked out here.
        G_ComputeMoverTravel(e);
        EXPECT_EQ(e->speed, c.expectSpeed) << c.why;
        EXPECT_EQ(e->state.pos.trDuration, c.duration) << c.why;
        EXPECT_EQ(e->state.pos.trType, TRJ_STILL) << c.why;

        G_ChangeMoverState(e, MOVER_TO_POS2, level.time);
        EXPECT_EQ(e->state.pos.trType, TRJ_STRAIGHT_STOP);
        // The velocity comes from the distance and the whole-millisecond duration, not from the
        // speed key, so that the mover lands on its end position. For the first row it is 88 *
        // 1000 / 880 = 100.
        EXPECT_NEAR(e->state.pos.trDelta[0], c.pos2[0] * 1000 / c.duration, 0.01) << c.why;
    }
}

// Both doors are used at 1100 and are fully open soon after 2000. Looking again at 20000 is far
// past any 3 s wait, so the second row also shows that spawnflag 8 overrides its wait key.
TEST_F(MoverTest, OpenDoorsThatDoNotReturnByThemselves) {
    struct Case { const char *wait, *spawnflags; bool closesOnUse; const char *why; } cases[] = {
        { "-1", "0", false, "a negative wait keeps the door open for good, even when used again" },
        { "3", "8", true, "spawnflag 8 keeps it open until the next use, which closes it 100 ms later" },
    };
    for (const Case &c : cases) {
        // Each case gets a new room, so that Door() with its default index finds this case's door
        // and not one left from the case before.
        map = FakeGameWorld::FlatRoom(512);
        Brush({ { "classname", "func_door" }, { "angle", "90" }, { "speed", "100" }, { "wait", c.wait },
                { "spawnflags", c.spawnflags }, { "targetname", "door" } },
              doorMins, doorMaxs);
        StartLevel();
        gentity *door = Door();
        RunTo(1100);
        Use(door);
        RunTo(20000);
        EXPECT_EQ(door->moverState, MOVER_AT_POS2) << c.why;
        Use(door);
        // Checked at once after the use, before any tick: the door with spawnflag 8 doesn't turn
        // within the call, but only when its 100 ms have run out.
        EXPECT_EQ(door->moverState, MOVER_AT_POS2) << c.why;
        RunTo(20100);
        EXPECT_EQ(door->moverState, c.closesOnUse ? MOVER_TO_POS1 : MOVER_AT_POS2) << c.why;
    }
}

// The steps share one door and one 5 s quiet period, so their order and times matter. The refusal
// at 1500 blocks everything until 6500, and the one at 6500 blocks until 11500.
TEST_F(MoverTest, SecurityLockNeedsTheCodeAndRepeatsTheVoiceSparingly) {
    Brush(Join(sampleDoor, { { "spawnflags", "32" }, { "targetname", "door" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *player = Begin();
    gentity *door = Door();
    const int voice = G_SoundConfigIndex("sound/voice/computer/misc/secaccreq.wav");
    int voices = 0;
    // Adds to a running total, so the expected numbers in the table are totals as well. Comparing
    // the event time with the current time keeps an event entity that is still alive from an
    // earlier step from being counted again.
    auto countVoices = [&] {
        for (int i = 1; i < gameExports.num_entities; i++)
            voices += gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + 35 &&
                      gameEntities[i].state.eventParm == voice && gameEntities[i].eventTime == level.time;
    };
    struct Step { int time, code, state, voices; const char *why; } steps[] = {
        { 1500, 0, MOVER_AT_POS1, 1, "no code: refused with the voice" },
        { 2500, 0, MOVER_AT_POS1, 1, "within 5 s the voice is not repeated" },
        { 3000, 1, MOVER_AT_POS1, 1, "within 5 s even a known code does nothing" },
        { 6500, 4, MOVER_AT_POS1, 2, "value 4 is no code: refused again" },
        { 11500, 5, MOVER_TO_POS2, 2, "value 5 passes (bit 4 is ignored)" },
    };
    for (const Step &s : steps) {
        RunTo(s.time);
        // The code is read from the first extra objective's status, so it is set before each use.
        // With bit 4 masked off, 4 becomes 0 and is refused, while 5 becomes 1 and passes.
        player->client->extraObjectives[0].status = s.code;
        Use(door, player);
        countVoices();
        EXPECT_EQ(door->moverState, s.state) << s.why;
        EXPECT_EQ(voices, s.voices) << s.why;
    }
}

// A plat is built in its raised position and spawns lowered, so its origin starts at -56 and a use
// brings it up to 0.
TEST_F(MoverTest, RisingPlatformCarriesItsRider) {
    // Raised it spans z 0 .. 64; lowered by 64 - 8 it rests with its top at 8.
    Brush({ { "classname", "func_plat" }, { "targetname", "lift" }, { "speed", "100" } }, { -464, -64, 0 },
          { -336, 64, 64 });
    StartLevel();
    gentity *player = Begin();
    gentity *plat = Door();
    ASSERT_NEAR(plat->currentOrigin[2], -56, 0.01);
    Place(player, -400, 0, 32.5f);   // just clear of the plat's top
    // The player state and the entity state each hold their own ground entity. Both are set to the
    // plat so that the two records agree that he is riding on it.
    player->client->ps.groundEntityNum = player->state.groundEntityNum = plat->state.number;

    RunTo(1100);
    Use(plat, player);
    // The 56 units take 560 ms from 1150, so the plat is up at 1710 and first seen there at 1750.
    RunTo(1800);
    EXPECT_EQ(plat->moverState, MOVER_AT_POS2);
    EXPECT_NEAR(plat->currentOrigin[2], 0, 0.01);
    EXPECT_NEAR(player->client->ps.origin[2], 32.5f + 56, 0.01) << "the rider rose with the plat";
    EXPECT_NEAR(player->currentOrigin[2], 32.5f + 56, 0.01);
    EXPECT_NEAR(player->client->ps.origin[0], -400, 0.01);
}

// A door sliding +x up to the room's east wall (x 512), 96 units, 5 units per tick.
class BlockedDoorTest : public MoverTest {
protected:
    // The negative lip lengthens the trip: the slab is 16 units thick, and 16 - (-80) = 96. Its
    // front face goes from x 416 to 512, so anything between it and the wall must be pushed out,
    // reverse it or be removed.
    void Start(const char *spawnflags, const char *dmg) {
        Brush({ { "classname", "func_door" }, { "angle", "0" }, { "speed", "100" }, { "lip", "-80" },
                { "targetname", "door" }, { "spawnflags", spawnflags }, { "dmg", dmg } },
              { 400, -32, 0 }, { 416, 32, 100 });
        StartLevel();
    }
};

// Each case stops in the very tick in which the door is first blocked. Running on would let dmg
// hit again and would hide which part of the health loss came from that tick.
TEST_F(BlockedDoorTest, BlockedByThePlayerReversesUnlessItCrushes) {
    struct Case { const char *spawnflags, *dmg; int state, health; const char *why; } cases[] = {
        { "0", "0", MOVER_TO_POS1, 100, "a door that meets the player goes back" },
        { "4", "0", MOVER_TO_POS2, 100, "spawnflag 4 keeps pushing" },
        { "0", "5", MOVER_TO_POS1, 90, "dmg hurts twice in the blocked tick: the push and the block" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        Start(c.spawnflags, c.dmg);
        gentity *player = Begin();
        // Health is kept both on the entity and in the player's stats, and the two have to start
        // out equal. Armor is set to 0 so that it can't take a share: two hits of 5 leave exactly
        // 90.
        player->health = player->client->ps.stats[STAT_HEALTH] = 100;
        player->client->ps.stats[STAT_ARMOR] = 0;
        Place(player, 480, 0, 25);
        gentity *door = Door();
        RunTo(1100);
        Use(door);

        // Ticks until the first blocked one: a reversing door is no longer stuck once it turns.
        int ticks = 0;
        // The cap of 40 ticks is 2 s, about twice the unblocked trip of 960 ms. If it is reached,
        // the last test still raises the counter to 41, so the assertion below fails instead of
        // the loop running for good.
        while (!(door->state.eFlags & ES_MOVER_STUCK) && door->moverState == MOVER_TO_POS2 && ticks++ < 40)
            ge->RunLevelFrame(level.time + 50);
        ASSERT_LT(ticks, 40) << c.why;
        EXPECT_EQ(door->moverState, c.state) << c.why;
        EXPECT_EQ(player->health, c.health) << c.why;
        EXPECT_LE(player->client->ps.origin[0], 496.01f) << "pushed to the wall, never into it: " << c.why;
        EXPECT_FLOAT_EQ(player->currentOrigin[0], player->client->ps.origin[0]) << c.why;
        // The front face is at 416 plus the door's origin, and it may not pass the near side of
        // the player's box. A blocked tick must therefore put the door back as well as the player.
        EXPECT_LE(door->currentOrigin[0], player->client->ps.origin[0] + playerMins[0] - 416 + 0.01f)
            << "the door holds before the player: " << c.why;
    }
}

// Unlike a player, an item that can't be pushed any further doesn't turn the door round. The face
// meets it after 64 units, at x 480.
TEST_F(BlockedDoorTest, BlockedByAnItemRemovesItAndMovesOn) {
    Start("0", "2");
    gentity *door = Door();
    gentity *item = Item(488, 0, 1);
    // The slot number is noted while the item is alive, because the entity may be freed during the
    // run and its slot given to something else. That is why the check below asks for a used slot
    // that is still an item.
    const int itemNumber = item->state.number;
    RunTo(1100);
    Use(door);
    // The open position is reached soon after 2110, and the default wait of 2 s holds the door
    // there until after 4100, so 3200 falls within the rest.
    RunTo(3200);
    EXPECT_FALSE(gameEntities[itemNumber].isUsed && gameEntities[itemNumber].state.eType == ET_ITEM)
        << "the item that could not be pushed is gone";
    EXPECT_EQ(door->moverState, MOVER_AT_POS2) << "and the door went on to its end";
    EXPECT_NEAR(door->currentOrigin[0], 96, 0.01);
}

// Two conditions that end the level with an error message: a push list with no room left, and an
// arrival reported for a mover that isn't travelling.
TEST_F(MoverTest, FullPushListAndBadStatesDropTheLevel) {
    Brush(Join(sampleDoor, { { "targetname", "door" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *door = Door();
    gentity *item = Item(-300, 200, 1);
    G_RunMoverTeam(door);   // empties the push list
    const vec3_t none = { 0, 0, 0 };
    // Pushing one item again and again is enough to fill the list, since each push takes an entry
    // without looking for the same entity. With no movement the item never gets stuck, so the
    // failure that follows can only be the full list.
    for (int i = 0; i < MAX_GENTITIES; i++)
        ASSERT_TRUE(G_MoverTryPush(item, door, none, none));
    EXPECT_EQ(ErrorOf([&] { G_MoverTryPush(item, door, none, none); }), "pushed_p > &pushed[MAX_GENTITIES]");

    // Only the two travelling states can end in an arrival. Both resting states, and a number that
    // is no state at all, must give the error.
    for (int state : { int(MOVER_AT_POS1), int(MOVER_AT_POS2), 7 }) {
        door->moverState = state;
        EXPECT_EQ(ErrorOf([&] { GEntity_ReachedFunc(door); }), "Reached_BinaryMover: bad moverState") << state;
    }
}

// Each half is 48 units wide less the default lip of 8, hence the 40 units. The half that spawns
// first leads the team.
TEST_F(MoverTest, DoorTeamOpensTogetherAndOnlyTheMasterTurnsThePortal) {
    // Two halves parting along y, 40 units each.
    Brush({ { "classname", "func_door" }, { "angle", "270" }, { "speed", "100" }, { "wait", "3" }, { "team", "pair" },
            { "targetname", "east" } },
          doorMins, { 14, 0, 112 });
    Brush({ { "classname", "func_door" }, { "angle", "90" }, { "speed", "100" }, { "wait", "3" }, { "team", "pair" } },
          { 2, 0, 0 }, { 14, 48, 112 });
    StartLevel();
    gentity *master = Door(0), *follower = Door(1);
    ASSERT_EQ(follower->teammaster, master);
    EXPECT_STREQ(master->targetname, "east");

    RunTo(1500);
    // Goes through the use command, which finds its target by name. Only the leading half has a
    // targetname, so the other half can open only by way of the team.
    host.args = { "use", "east" };
    G_UseCommand();
    // The count must be right before the entries are read. A second call here would mean that the
    // follower had turned the portal as well.
    ASSERT_EQ(moverfixture::portalCalls.size(), 1u);
    EXPECT_EQ(moverfixture::portalCalls[0].entity, master->state.number);
    EXPECT_TRUE(moverfixture::portalCalls[0].open);
    EXPECT_EQ(follower->moverState, MOVER_TO_POS2) << "the team moves as one";

    RunTo(1850);
    EXPECT_NEAR(master->currentOrigin[1], -30, 0.01);
    EXPECT_NEAR(follower->currentOrigin[1], 30, 0.01);
    // The halves are open after 400 ms, wait 3 s and need another 400 ms, so the cycle is over
    // well before 9000.
    RunTo(9000);
    EXPECT_EQ(master->moverState, MOVER_AT_POS1);
    EXPECT_EQ(follower->moverState, MOVER_AT_POS1);
    ASSERT_EQ(moverfixture::portalCalls.size(), 2u);
    EXPECT_EQ(moverfixture::portalCalls[1].entity, master->state.number);
    EXPECT_FALSE(moverfixture::portalCalls[1].open) << "closed once the door is shut";
}

// An untargeted door gets a separate volume around it, and touching that opens the door. With
// spawnflag 16 the volume is only a first filter: distance and direction of walking then decide.
TEST_F(MoverTest, DoorTriggerVolumeOpensForWhatComesNear) {
    Brush(Join(sampleDoor, { { "spawnflags", "16" } }), doorMins, doorMaxs);
    StartLevel();
    gentity *player = Begin();
    gentity *door = Door();
    RunTo(1100);
    gentity *trigger = nullptr;
    // The volume is recognised by its owner and its touch function, as it has no name to look up.
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].owner == door && gameEntities[i].touchFunc == 4)
            trigger = &gameEntities[i];
    ASSERT_NE(trigger, nullptr) << "built 100 ms after spawn";
    EXPECT_FLOAT_EQ(trigger->maxs[0] - trigger->mins[0], door->absmax[0] - door->absmin[0] + 240)
        << "120 units each side of the thinnest axis";
    EXPECT_FLOAT_EQ(trigger->maxs[1] - trigger->mins[1], door->absmax[1] - door->absmin[1]);

    // The team centre is (8, 0, 56).
    struct Case { float x, vx; bool opens; const char *why; } cases[] = {
        { -42, -100, false, "spawnflag 16: 50 units off and walking away" },
        { -42, 100, true, "spawnflag 16: 50 units off and walking toward it" },
        { -100, 100, false, "spawnflag 16: farther than 72 units" },
        { -16, 0, true, "spawnflag 16: within 32 units standing still" },
    };
    // The volume is shared by the cases, so the team is shut first each time, or a door opened by
    // one row would pass the next. From centre x 8 the rows are 50, 50, 108 and 24 units away.
    for (const Case &c : cases) {
        G_SetTeamMoverState(door, MOVER_AT_POS1, level.time);
        Place(player, c.x, 0, 56);
        VectorSet(player->client->ps.velocity, c.vx, 0, 0);
        // The touch is called directly with no tick in between, so the velocity and place set
        // above are just what the door sees.
        GEntity_TouchFunc(trigger, player, nullptr);
        EXPECT_EQ(door->moverState == MOVER_TO_POS2, c.opens) << c.why;
    }
    G_SetTeamMoverState(door, MOVER_AT_POS1, level.time);
    // At x -100 the item is 108 units off, a distance at which the walking player was refused
    // above, so only its lack of a client can explain the opening.
    gentity *item = Item(-100, 0, 1);
    GEntity_TouchFunc(trigger, item, nullptr);
    EXPECT_EQ(door->moverState, MOVER_TO_POS2) << "a toucher without a client opens it whatever the spawnflags";
}

// Checks what spawning makes of the keys before the first think runs. Spawnflags 24 is 8 and 16
// together, and spawning drops one of the two: a targetname keeps 8, none keeps 16. Think function
// 29 goes with the rows that build a volume, 26 with the others.
TEST_F(MoverTest, DoorSpawnKeys) {
    struct Case { Keys keys; float speed, wait; int delay, dmg, spawnflags, think; bool open; const char *why; } cases[] = {
        { { { "speed", "0" } }, 400, 2000, 0, 2, 0, 29, false, "defaults: 400 u/s, 2 s, dmg 2, a trigger volume" },
        { { { "wait", "1.5" }, { "delay", "2" }, { "dmg", "-3" } }, 400, 1500, 2000, 0, 0, 29, false,
          "seconds become milliseconds; a negative dmg is 0" },
        { { { "spawnflags", "24" }, { "targetname", "d" } }, 400, 2000, 0, 2, 8, 26, false,
          "with a targetname spawnflag 8 wins over 16, and no trigger volume" },
        { { { "spawnflags", "24" } }, 400, 2000, 0, 2, 16, 29, false, "without one 16 wins" },
        { { { "spawnflags", "128" } }, 400, 2000, 0, 2, 128, 26, false, "use-key doors build no volume" },
        { { { "health", "50" } }, 400, 2000, 0, 2, 0, 26, false, "damageable doors build no volume" },
        { { { "spawnflags", "1" } }, 400, 2000, 0, 2, 1, 29, true, "spawnflag 1 starts open" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        Brush(Join({ { "classname", "func_door" }, { "angle", "90" } }, c.keys), doorMins, doorMaxs);
        StartLevel();
        gentity *door = Door();
        // A door fills in its own default of 400 before the travel time is computed, so the
        // fallback of 100 for speed 0 in the shared mover code isn't reached here.
        EXPECT_EQ(door->speed, c.speed) << c.why;
        EXPECT_EQ(door->wait, c.wait) << c.why;
        EXPECT_EQ(door->delay, c.delay) << c.why;
        EXPECT_EQ(door->dmg, c.dmg) << c.why;
        EXPECT_EQ(door->spawnflags, c.spawnflags) << c.why;
        EXPECT_EQ(door->thinkFunc, c.think) << c.why;
        // The first think is due 100 ms after a spawn at 1000, which is why other tests run to
        // 1100 before they touch or use a door.
        EXPECT_EQ(door->thinkTime, 1100) << c.why;
        EXPECT_NEAR(door->currentOrigin[1], c.open ? 88 : 0, 0.01) << c.why;
        EXPECT_EQ(door->svFlags, (c.spawnflags & 128) ? 0x90 : 0x80) << c.why;
        EXPECT_EQ(door->useFunc, 9);
        EXPECT_EQ(door->blockedFunc, 1);
    }
}

// In the table -1 stands for a stage where no sound event is expected, while a loop of 0 is the
// value the entity itself carries when it has no loop sound.
TEST_F(MoverTest, BrushModelSoundSets) {
    struct Case { const char *set; int startEvent, loop, endEvent; const char *why; } cases[] = {
        { "doorset", 11, 12, 13, "start, loop and end stages" },
        { "noloop", 21, 0, 23, "a set without a loop stage leaves the loop sound at 0" },
        { "", -1, 0, -1, "no set: silent" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        Keys keys = Join(sampleDoor, { { "targetname", "door" } });
        // For the empty set the key is left out altogether, so that row covers a door without the
        // key and not one with an empty value.
        if (c.set[0])
            keys.push_back({ "soundSet", c.set });
        Brush(keys, doorMins, doorMaxs);
        StartLevel();
        gentity *door = Door();
        RunTo(1500);
        Use(door);
        // The event number carries extra bits that change so that a repeat of the same event is
        // noticed. They are masked off before comparing, and an entity with no event counts as 0.
        EXPECT_EQ(door->state.event ? (door->state.event & ~EV_EVENT_BITS) : 0, c.startEvent < 0 ? 0 : 34) << c.why;
        if (c.startEvent >= 0) {
            EXPECT_EQ(door->state.eventParm, c.startEvent) << c.why;
        }
        EXPECT_EQ(door->state.loopSound, c.loop) << c.why;
        // First tick after the arrival at 2430: the loop must stop here and the end sound take the
        // place of the start sound in the same event field.
        RunTo(2450);
        EXPECT_EQ(door->state.loopSound, 0) << c.why;
        if (c.endEvent >= 0) {
            EXPECT_EQ(door->state.eventParm, c.endEvent) << c.why;
        }
    }
}

TEST_F(MoverTest, StaticBrushFiresItsTargetsAndWallsSwitch) {
    Brush({ { "classname", "func_static" }, { "target", "door" }, { "targetname", "panel" } }, { -200, -8, 0 },
          { -180, 8, 40 });
    Brush(Join(sampleDoor, { { "targetname", "door" } }), doorMins, doorMaxs);
    Brush({ { "classname", "func_wall" }, { "targetname", "wall" } }, { 100, -8, 0 }, { 120, 8, 40 });
    Brush({ { "classname", "func_wall" }, { "spawnflags", "1" } }, { 200, -8, 0 }, { 220, 8, 40 });
    StartLevel();
    // Door() counts in spawn order, which follows the order of the brushes above, so adding or
    // moving a brush changes these indexes.
    gentity *panel = Door(0), *door = Door(1), *wall = Door(2), *ghost = Door(3);
    EXPECT_EQ(panel->useFunc, 60);
    EXPECT_EQ(panel->reachedFunc, 0);
    Use(panel);
    EXPECT_EQ(door->moverState, MOVER_TO_POS2) << "a use of the standing brush fires its targets";
    // Opening the door above also turned a portal. Dropping that call leaves only the walls' calls
    // in the counts below.
    moverfixture::portalCalls.clear();

    EXPECT_EQ(wall->state.eFlags & ES_CYCLE_FRAMES, ES_CYCLE_FRAMES);
    // Each use flips the wall between gone and standing. Gone means not solid, not sent and not
    // drawn, with its portal open; the second use must undo all of these together.
    Use(wall);
    EXPECT_EQ(wall->contents, 0);
    EXPECT_TRUE((wall->svFlags & SVF_NOT_SENT) && (wall->state.eFlags & ES_NOT_DRAWN));
    Use(wall);
    EXPECT_EQ(wall->contents, 1);
    EXPECT_FALSE((wall->svFlags & SVF_NOT_SENT) || (wall->state.eFlags & ES_NOT_DRAWN));
    ASSERT_EQ(moverfixture::portalCalls.size(), 2u);
    EXPECT_TRUE(moverfixture::portalCalls[0].open);
    EXPECT_FALSE(moverfixture::portalCalls[1].open);

    EXPECT_EQ(ghost->contents, 0) << "spawnflag 1 starts gone";
    Use(ghost);
    EXPECT_EQ(ghost->contents, 1);
    EXPECT_EQ(moverfixture::portalCalls.size(), 2u) << "a wall that spawned gone never turns a portal";
}

// Raised plats are not touched directly to call them: a volume above the lowered plat does that,
// while a touch of the plat itself only holds it up.
TEST_F(MoverTest, PlatsRiseForClientsAndButtonsPushInOnlyFromRest) {
    // A wide plat, a plat 40 units wide on x, and a button pressed in along -x.
    Brush({ { "classname", "func_plat" } }, { -464, -64, 0 }, { -336, 64, 64 });
    Brush({ { "classname", "func_plat" }, { "height", "0" } }, { -200, -64, 0 }, { -160, 64, 32 });
    Brush({ { "classname", "func_button" }, { "angle", "180" } }, { 300, -8, 40 }, { 308, 8, 56 });
    StartLevel();
    gentity *player = Begin();
    Place(player, 0, 200, 25);   // touches are handed over directly; the player stands clear of all three
    gentity *plat = Door(0), *narrow = Door(1), *button = Door(2);
    // Both plats have a volume with the same touch function, so the owner is what tells them
    // apart. Null means that none was built.
    auto volumeOf = [](gentity *owner) -> gentity * {
        for (int i = 1; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].owner == owner && gameEntities[i].touchFunc == 5)
                return &gameEntities[i];
        return nullptr;
    };
    gentity *volume = volumeOf(plat), *narrowVolume = volumeOf(narrow);
    ASSERT_TRUE(volume && narrowVolume);
    // The volume is drawn in by 33 units on each side, so that a player has to be well onto the
    // plat. From -464 to -336 that leaves -431 to -369.
    EXPECT_FLOAT_EQ(volume->mins[0], -464 + 33);
    EXPECT_FLOAT_EQ(volume->maxs[0], -336 - 33);
    EXPECT_FLOAT_EQ(volume->maxs[2], -56 + 64 + 8) << "8 units above the lowered plat's top";
    // On 40 units the same inset would put the low side at -167 and the high side at -193, which
    // is inside out. The volume then shrinks to 1 unit from the middle, -180 to -179.
    EXPECT_FLOAT_EQ(narrowVolume->mins[0], -180) << "a narrow plat's volume starts at its middle";
    EXPECT_FLOAT_EQ(narrowVolume->maxs[0], -179);
    EXPECT_FLOAT_EQ(narrow->pos1[2], narrow->pos2[2]) << "height 0: it does not move";
    EXPECT_FLOAT_EQ(plat->wait, 1000);

    gentity *item = Item(-400, 0, 1);
    GEntity_TouchFunc(volume, item, nullptr);
    EXPECT_EQ(plat->moverState, MOVER_AT_POS1) << "only clients raise a plat";
    GEntity_TouchFunc(volume, player, nullptr);
    EXPECT_EQ(plat->moverState, MOVER_TO_POS2);
    RunTo(1400);   // 56 units at the default 200 units per second
    ASSERT_EQ(plat->moverState, MOVER_AT_POS2);
    GEntity_TouchFunc(plat, player, nullptr);
    // The touch moves the think time to a full wait from now. Repeated touches therefore keep
    // putting off the descent for as long as he stands there.
    EXPECT_EQ(plat->thinkTime, level.time + 1000) << "a living player on top keeps it up";

    EXPECT_NEAR(button->pos2[0], -4, 0.01) << "8 units deep less a lip of 4";
    GEntity_TouchFunc(button, item, nullptr);
    EXPECT_EQ(button->moverState, MOVER_AT_POS1);
    GEntity_TouchFunc(button, player, nullptr);
    EXPECT_EQ(button->moverState, MOVER_TO_POS2);
    RunTo(level.time + 100);
    GEntity_TouchFunc(button, player, nullptr);
    EXPECT_EQ(button->moverState, MOVER_TO_POS2) << "touching a moving button does nothing";
}

// The corners point at each other, which closes the loop. The train's origin goes to the corner's
// origin itself, so the x values expected are those of the corners, wherever the brush was built.
TEST_F(MoverTest, TrainRunsItsLoopWaitingAtCorners) {
    Brush({ { "classname", "func_train" }, { "target", "a" }, { "speed", "100" } }, { -300, -300, 100 },
          { -280, -280, 120 });
    // The last two entities lack a target and a targetname. Each must give one printed line with
    // its origin, and the working train must run regardless.
    StartLevel("{ \"classname\" \"path_corner\" \"targetname\" \"a\" \"target\" \"b\" \"origin\" \"0 0 0\" }\n"
               "{ \"classname\" \"path_corner\" \"targetname\" \"b\" \"target\" \"a\" \"wait\" \"2\" \"origin\" \"100 0 0\" }\n"
               "{ \"classname\" \"func_train\" }\n"
               "{ \"classname\" \"path_corner\" \"origin\" \"5 6 7\" }\n");
    EXPECT_EQ(Prints("func_train without a target at (0 0 0)"), 1);
    EXPECT_EQ(Prints("path_corner with no targetname at (5 6 7)"), 1);
    gentity *train = Door();
    // The start is at 1100 and 100 units take 1 s, so the second corner is reached at 2100. Its 2
    // s hold lasts until 4100, and the first corner is reached at 5100. That one has no wait, so
    // the train leaves at once.
    struct Row { int time; float x; const char *why; } rows[] = {
        { 1600, 50, "leaves the first corner once linked, 100 ms after spawn" },
        { 2100, 100, "at the second corner" },
        { 4000, 100, "which holds it 2 s" },
        { 4600, 50, "then back toward the first at the train's own speed" },
        { 5100, 0, "the loop closes" },
        { 5600, 50, "and runs again" },
    };
    for (const Row &r : rows) {
        RunTo(r.time);
        EXPECT_NEAR(train->currentOrigin[0], r.x, 0.01) << r.why << " (t=" << r.time << ")";
    }
}

TEST_F(MoverTest, PendulumPeriodAndBobbingToggle) {
    Brush({ { "classname", "func_pendulum" } }, { -10, -10, -64 }, { 10, 10, 0 });
    Brush({ { "classname", "func_pendulum" } }, { 40, -10, -4 }, { 60, 10, 0 });
    Brush({ { "classname", "func_bobbing" }, { "spawnflags", "4" }, { "phase", "0.25" }, { "targetname", "bob" } },
          { 100, -10, 0 }, { 120, 10, 20 });
    StartLevel();
    // The period is 2 * pi * sqrt(3 * length / gravity) seconds, cut to whole milliseconds: for 64
    // units sqrt(192 / 800) is 0.4899 and the result 3078. The length is how far the brush hangs
    // below its origin.
    EXPECT_EQ(Door(0)->state.apos.trDuration, 3078) << "gravity 800, 64 units long";
    // This brush hangs down 4 units, which is raised to 8: 2 * pi * sqrt(24 / 800) gives 1088 ms.
    // Taking the real 4 would make it swing faster.
    EXPECT_EQ(Door(1)->state.apos.trDuration, 1088) << "shorter than 8 units swings as 8 long";

    gentity *bob = Door(2);
    // A quarter of a cycle is the crest of the sine, so the still position is the whole amplitude
    // of 32 above the base.
    EXPECT_NEAR(bob->state.pos.trBase[2], 32, 0.01) << "stopped a quarter into its cycle: at the top";
    RunTo(2000);
    Use(bob);
    EXPECT_EQ(bob->state.pos.trType, TRJ_WAVE);
    RunTo(2000 + 1000);   // a quarter of the 4 s cycle later: back through the middle
    EXPECT_NEAR(bob->currentOrigin[2], 0, 0.01);
    Use(bob);
    EXPECT_EQ(bob->state.pos.trType, TRJ_STILL_LERP);
    // While stopped, the radius field holds the share of the cycle already done. Started at 2000
    // with 0.25 of 4 s behind it, the wave has the start time 1000, so at 3000 it is (3000 - 1000)
    // / 4000 = 0.5.
    EXPECT_FLOAT_EQ(bob->radius, 0.5f) << "stopped half a cycle after its start";
    Use(bob);
    EXPECT_EQ(bob->state.pos.trType, TRJ_WAVE) << "toggling twice at once leaves it running";
    // Starting again counts back the stored half cycle, 3000 - 2000 = 1000. The brush goes on from
    // where it stopped instead of jumping to the start of its wave.
    EXPECT_EQ(bob->state.pos.trTime, 1000) << "on the same cycle as before";
}

// The door never moves: it is a cycle of stages held in the count field, from 4 at rest to 1
// dissolving, 3 gone, 2 re-forming and back to 4.
TEST_F(MoverTest, SpeciesDoorDissolvesStaysGoneWhileOccupiedAndReforms) {
    Brush({ { "classname", "func_velquor_door" } }, { 200, -48, 0 }, { 216, 48, 112 });
    StartLevel();
    gentity *player = Begin();
    Place(player, -300, 0, 25);
    gentity *door = Door();
    // Spawning replaces the classname from the map, so code that looks for this door by its map
    // name will not find it.
    EXPECT_STREQ(door->classname, "func_door");
    EXPECT_EQ(door->count, 4);
    RunTo(1500);
    // The door keeps its touch volume in the teammaster field, which on a sliding door points to
    // the leader of the team.
    gentity *volume = door->teammaster;
    ASSERT_NE(volume, nullptr) << "the volume is built 500 ms after spawn";
    EXPECT_FLOAT_EQ(volume->maxs[0] - volume->mins[0], door->absmax[0] - door->absmin[0] + 192);

    GEntity_TouchFunc(volume, Item(150, 0, 1), nullptr);
    EXPECT_EQ(door->count, 1) << "whatever touches the volume opens it";
    EXPECT_TRUE(door->state.eFlags & ES_NOT_DRAWN);
    // Drawing stops at once but the solid contents stay for the first second. They become 0 only
    // with the change to count 3, so nobody can walk through early.
    EXPECT_EQ(door->contents, -1) << "still solid while it dissolves";
    ASSERT_EQ(moverfixture::portalCalls.size(), 1u);
    EXPECT_TRUE(moverfixture::portalCalls[0].open);

    RunTo(2500);
    EXPECT_EQ(door->count, 3);
    EXPECT_EQ(door->contents, 0);
    // The door's centre is at x 208, so the player is 22 units off on that axis. Re-forming now
    // would close the door on him.
    Place(player, 230, 0, 25);   // within 128 units of its centre
    RunTo(4500);
    EXPECT_EQ(door->count, 3) << "a client close by keeps it gone";
    // Leaving doesn't wake the door. It looks only every 2 s, so after the refusal at 4500 the
    // next chance is at 6500.
    Place(player, -300, 0, 25);
    RunTo(6500);
    EXPECT_EQ(door->count, 2) << "re-forms at the first check after the client left";
    // The door is solid again as soon as it begins to re-form, a second before it is back at count
    // 4.
    EXPECT_EQ(door->contents, 1);
    RunTo(7500);
    EXPECT_EQ(door->count, 4);
    EXPECT_FALSE(door->state.eFlags & ES_NOT_DRAWN);
    ASSERT_EQ(moverfixture::portalCalls.size(), 2u);
    EXPECT_FALSE(moverfixture::portalCalls[1].open);
}
