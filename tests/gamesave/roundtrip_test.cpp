// Full saves, autosaves and hub transitions read back into a fresh level: every record the load
// restores compares equal, and pointers and strings come back as what they pointed at.
#include "tests/gamesave/save_fixture.h"
#include "bg/bg_trajectory.h"
#include "game/g_data.h"
#include "game/g_callbacks.h"
#include "game/g_mover.h"
#include "engine/cm/cm.h"

#include <algorithm>
#include <ostream>

namespace {

// extra is raw key and value text placed inside the braces, so it must carry its own quotes.
// Without it a relay has just its class, name, target and origin.
std::string Relay(const char *name, const char *target, const char *extra = "") {
    return Ent(std::string("\"classname\" \"target_relay\" \"targetname\" \"") + name +
                              "\" \"target\" \"" + target + "\" \"origin\" \"64 0 16\" " + extra);
}

// The targets form a ring, first to second to third and back to first. The message, wait and
// usescript keys give the save strings and a number that differ between entities, and the rifle
// gives it an entity with an item pointer.
std::string ThreeRelays() {
    return Relay("first", "second", "\"message\" \"hello there\" \"wait\" \"2.5\"") + Relay("second", "third") +
           Relay("third", "first", "\"usescript\" \"scripts/on_use\"") +
           Ent("\"classname\" \"weapon_rifle\" \"origin\" \"128 0 30\" \"targetname\" \"gun\"");
}

} // namespace

// Builds the cross-links a running level has: entity pointers, an NPC with its own client record,
// a parameter block, alert owners, the player's objectives and the tactical flags.
class RoundTrip : public SaveTest {
protected:
    gentity *npc = nullptr;

    // Needs a started level, since it looks the relays up by name and uses slot 0 as the player.
    // The npc pointer it leaves refers to a slot in gameEntities; a test that loads afterwards has
    // to keep the slot number instead.
    void Populate() {
        gentity *first = Spawned("first"), *second = Spawned("second"), *player = &gameEntities[0];
        first->owner = second;
        first->enemy = player;
        second->teammaster = first;
        second->teamchain = nullptr;
        // The function fields hold plain numbers, so a test can set them and expect the same
        // numbers back. The think time lies 700 ms ahead, so it does not come due before a save
        // taken right after this call.
        second->useFunc = 18;
        second->thinkFunc = 31;
        second->thinkTime = level.time + 700;
        second->parms = static_cast<char *>(G_Alloc(SAVE_PARMS_SIZE));
        memset(second->parms, 0, SAVE_PARMS_SIZE);
        // The block is divided into strings of 64 bytes, so the fourth one starts at byte 192. The
        // cleared block leaves the others empty.
        strcpy(second->parms + 3 * 64, "parm four");

        npc = G_Spawn();
        npc->classname = G_PoolString("NPC_guard");
        npc->NPC_type = G_PoolString("guard");
        npc->health = 55;
        npc->NPC = static_cast<npcInfo_t *>(G_Alloc(sizeof(npcInfo_t)));
        memset(npc->NPC, 0, sizeof(npcInfo_t));
        npc->NPC->goalEntity = first;
        npc->NPC->greetEnt = player;
        npc->NPC->desiredYaw = 90;
        npc->NPC->lastMove[1] = -7;
        // This record is allocated apart from level.clients, so no index into that array can stand
        // for it, and the load has to build one again.
        npc->client = static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
        memset(npc->client, 0, sizeof(gameClient_t));
        G_EmptyBoltOnSlots(npc);   // as an NPC's spawn leaves them
        npc->client->leader = player;
        npc->client->squadname = G_PoolString("red squad");
        npc->client->ps.stats[STAT_HEALTH] = 55;
        npc->client->extraObjectives[3].status = 2;

        level.clients[0].objectives[4] = { 1, 2 };
        level.clients[0].extraObjectives[0].status = 1;
        level.clients[0].squadname = G_PoolString("player squad");
        tacticalFlags[7] = 1;
        level.locationHead = second;
        level.alertEvents[0].owner = player;
        level.alertEvents[0].radius = 256;
        level.numAlertEvents = 1;
    }
};

TEST_F(RoundTrip, FullSaveRestoresEveryRecord) {
    Start(ThreeRelays());
    // The level is moved to 1050 because Load starts its fresh level at 1000; only the saved time
    // can then explain the 1050 checked at the end.
    ge->RunLevelFrame(1050);
    Populate();
    // Load shuts the game down and spawns the map again, so what is to be found afterwards is kept
    // as slot numbers and an item row, not as pointers.
    const int npcNumber = npc->state.number = int(npc - gameEntities);
    const int firstNumber = int(Spawned("first") - gameEntities), secondNumber = int(Spawned("second") - gameEntities);
    const int itemRow = int(Spawned("gun")->item - itemList);
    const int numEntities = ge->num_entities;
    const chunkStream first = Save();

    Load(first);
    const chunkStream again = Save();
    // The id lists must match before the bytes are compared, because the loop indexes the second
    // save by the length of the first. An ASSERT stops the test here if they differ.
    ASSERT_EQ(Ids(again), Ids(first));
    for (size_t i = 0; i < first.size(); i++)
        EXPECT_EQ(again[i].second, first[i].second) << "chunk " << i << " " << FakeGameSave::IdText(first[i].first)
                                                    << ": a second save of the loaded level is the same save";

    // What the bytes above cannot show: the pointers point at the right records again.
    gentity *a = &gameEntities[firstNumber], *b = &gameEntities[secondNumber], *n = &gameEntities[npcNumber];
    EXPECT_EQ(ge->num_entities, numEntities);
    EXPECT_EQ(a->owner, b);
    EXPECT_EQ(a->enemy, &gameEntities[0]);
    EXPECT_EQ(b->teammaster, a);
    EXPECT_STREQ(a->message, "hello there");
    EXPECT_FLOAT_EQ(a->wait, 2500) << "a relay keeps its wait in milliseconds";
    EXPECT_STREQ(gameEntities[int(Spawned("third") - gameEntities)].behaviorSet[3], "scripts/on_use");
    EXPECT_EQ(Spawned("gun")->item, &itemList[itemRow]);
    EXPECT_EQ(b->useFunc, 18);
    EXPECT_EQ(b->thinkFunc, 31);
    ASSERT_NE(b->parms, nullptr);
    EXPECT_STREQ(b->parms + 3 * 64, "parm four");

    ASSERT_TRUE(n->isUsed);
    ASSERT_NE(n->NPC, nullptr);
    EXPECT_EQ(n->NPC->goalEntity, a);
    EXPECT_EQ(n->NPC->greetEnt, &gameEntities[0]);
    EXPECT_FLOAT_EQ(n->NPC->desiredYaw, 90);
    EXPECT_EQ(n->NPC->lastMove[1], -7);
    ASSERT_NE(n->client, nullptr);
    EXPECT_NE(n->client, level.clients) << "an NPC gets a client record of its own";
    EXPECT_EQ(n->client->leader, &gameEntities[0]);
    EXPECT_STREQ(n->client->squadname, "red squad");
    EXPECT_EQ(n->client->extraObjectives[3].status, 2);

    EXPECT_EQ(gameEntities[0].client, level.clients);
    EXPECT_EQ(level.clients[0].objectives[4].status, 2);
    EXPECT_EQ(level.clients[0].extraObjectives[0].status, 1);
    EXPECT_STREQ(level.clients[0].squadname, "player squad");
    EXPECT_EQ(tacticalFlags[7], 1);
    EXPECT_EQ(level.locationHead, b);
    EXPECT_EQ(level.alertEvents[0].owner, &gameEntities[0]);
    EXPECT_EQ(level.numAlertEvents, 1);
    EXPECT_EQ(level.time, 1050);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty log.
    EXPECT_TRUE(save.log.empty()) << save.log.front();
}

TEST_F(RoundTrip, ChunkOrderAndNpcClientMarker) {
    Start(ThreeRelays());
    Populate();
    const chunkStream stream = Save();
    const std::vector<std::string> ids = Ids(stream);
    ASSERT_GE(ids.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 2), (std::vector<std::string>{ "GCLI", "STRG" }))
        << "the player's client first, with its squad name";
    EXPECT_EQ(ids.back(), "DONE");
    EXPECT_EQ(ids[ids.size() - 2], "LCKD");
    // The interpreter's state from VESP to IEND, VEOK, then the declared variables by kind.
    EXPECT_EQ(std::vector<std::string>(ids.end() - 6, ids.end() - 2),
              (std::vector<std::string>{ "VEOK", "FVAR", "SVAR", "SVAR" }));
    EXPECT_EQ(ids[ids.size() - 7], "IEND");
    const auto vesp = std::find(ids.begin(), ids.end(), "VESP");
    ASSERT_NE(vesp, ids.end());
    EXPECT_EQ(std::count(vesp, ids.end(), "GENT"), 0) << "the script state follows every entity";

    const int gent = GentOf(stream, int(npc - gameEntities));
    ASSERT_GE(gent, 0);
    // Offset 232 is where the client field lies in the entity record. The player's entity holds an
    // index there, so a negative value cannot be mistaken for one and tells that a separate client
    // record follows.
    EXPECT_EQ(Peek(stream, gent, 232), -2) << "the client field of an entity with an NPC record";
    int next = gent + 1;
    // The strings of the entity come as STRG chunks between its record and the NPC record, so they
    // are stepped over without relying on their number.
    while (ids[size_t(next)] == "STRG")
        next++;
    EXPECT_EQ(ids[size_t(next)], "GNPC");
    EXPECT_EQ(ids[size_t(next + 1)], "GCLI") << "its own client record follows";
    // The sizes are fixed by the saved format, so a changed record layout shows here even when
    // saving and loading still agree with each other.
    EXPECT_EQ(stream[size_t(gent)].second.size(), 1056u);
    EXPECT_EQ(stream[size_t(next)].second.size(), 612u);
    EXPECT_EQ(stream[size_t(next + 1)].second.size(), 3364u);
    EXPECT_EQ(stream[size_t(ChunkOf(stream, "OBJT"))].second.size(), 640u);
    EXPECT_EQ(stream[size_t(ChunkOf(stream, "TACT"))].second.size(), 2048u);
    EXPECT_EQ(stream[size_t(ChunkOf(stream, "LVLC"))].second.size(), 1508u);
    EXPECT_EQ(Peek(stream, GentOf(stream, 0), 232), 0) << "the player's client is index 0";
}

TEST_F(SaveTest, SameTextKeepsTheSpawnedPointerAndNewTextIsPooled) {
    Start(Relay("first", "second", "\"message\" \"old words\""));
    gentity *e = Spawned("first");
    const int number = int(e - gameEntities);
    // The text is changed after spawning, so the fresh level spawns "old words" again and the save
    // has to bring "new words" over it. Class name and target stay as spawned.
    e->message = G_PoolString("new words");
    const chunkStream stream = Save();
    Load(stream);
    gentity *spawned = &gameEntities[number];
    // The fresh level spawned the same map, so the class name text is the spawned one.
    EXPECT_STREQ(spawned->classname, "target_relay");
    EXPECT_STREQ(spawned->message, "new words");
    EXPECT_STREQ(spawned->target, "second");

    // Compare against a level whose entity holds the same text at the same field.
    ge->ShutdownGame();
    // Load's steps are done by hand here so that the spawned pointers can be noted after the level
    // starts and before ReadLevel works on the entity.
    StartLevel(entities, 1000, eFULL);
    char *const spawnedTarget = gameEntities[number].target;
    char *const spawnedMessage = gameEntities[number].message;
    host.chunks = stream;
    save.Rewind();
    ge->ReadLevel(qfalse, qfalse);
    EXPECT_EQ(gameEntities[number].target, spawnedTarget) << "an equal text keeps the spawned pointer";
    EXPECT_NE(gameEntities[number].message, spawnedMessage) << "a different text is copied into the pool";
}

TEST_F(SaveTest, SlotsBetweenSavedEntitiesAreReleased) {
    std::string ents;
    for (int i = 1; i <= 12; i++)
        ents += Relay(("r" + std::to_string(i)).c_str(), "x");
    Start(ents);
    // Find the slots the relays took and free all but two of a run of five, and the last ones.
    const int five = int(Spawned("r4") - gameEntities), nine = int(Spawned("r8") - gameEntities);
    ASSERT_EQ(nine - five, 4);
    for (int i = five + 1; i < nine; i++)
        G_ReleaseEntity(&gameEntities[i]);
    for (int i = nine + 1; i < ge->num_entities; i++)
        if (gameEntities[i].isUsed)
            G_ReleaseEntity(&gameEntities[i]);
    const chunkStream stream = Save();

    // The fresh level spawns the twelve relays again, freed ones included, so their slots can be
    // empty afterwards only if the load released them.
    Load(stream);
    EXPECT_TRUE(gameEntities[five].isUsed);
    EXPECT_TRUE(gameEntities[nine].isUsed);
    for (int i = five + 1; i < nine; i++)
        EXPECT_FALSE(gameEntities[i].isUsed) << "slot " << i << " was free in the save";
    for (int i = nine + 1; i < ge->num_entities; i++)
        EXPECT_FALSE(gameEntities[i].isUsed) << "slot " << i << " after the last saved entity";
}

namespace {

// Brush entities get their inline model with its real bounds, as the host gives them.
void (*linkIntoWorld)(gentity *);
// A name such as "*1" selects inline model 1: the number after the star becomes the model index,
// and that model's bounds go to the entity. Other names, or none, leave the entity unlinked here
// with bmodel 0. Linking comes last, once bounds and contents are set.
void AssignInlineModel(gentity *ent, const char *name) {
    ent->bmodel = 0;
    if (!name || name[0] != '*')
        return;
    ent->state.modelindex = atoi(name + 1);
    CM_BoundsOfModel(CM_InlineModel(ent->state.modelindex), ent->mins, ent->maxs);
    ent->bmodel = 1;
    ent->contents = -1;
    linkIntoWorld(ent);
}

// Where a mover is after each tick.
struct moverSample_t {
    int time, state, trType;
    float origin[3];
    // The coordinates are compared exactly, with no tolerance, so even a slight drift in the
    // resumed movement counts as a difference.
    bool operator==(const moverSample_t &o) const {
        return time == o.time && state == o.state && trType == o.trType && origin[0] == o.origin[0] &&
               origin[1] == o.origin[1] && origin[2] == o.origin[2];
    }
};
// gtest uses this operator to print both samples when a comparison fails.
std::ostream &operator<<(std::ostream &out, const moverSample_t &s) {
    return out << "{t " << s.time << " state " << s.state << " type " << s.trType << " at " << s.origin[0] << ","
               << s.origin[1] << "," << s.origin[2] << "}";
}

} // namespace

// A room with a sliding door of its own: 96 wide, slides 88 units along +y at 100 units per
// second (880 ms), waits 3 s, then comes back.
class MoverSave : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        mapbuild::Description map = FakeGameWorld::FlatRoom(512);
        mapbuild::Entity door;
        door.keys = { { "classname", "func_door" } };
        // The box is 12 deep, 96 wide along y and 112 high. The door's travel is its width less
        // the lip of 8, so 96 - 8 = 88 units, and 88 / 100 gives the 880 ms.
        door.brushes.push_back(mapbuild::BoxBrush({ 200, -48, 0 }, { 212, 48, 112 }, "wall"));
        map.entities.push_back(door);
        world.reset();
        world = std::make_unique<FakeGameWorld>(host, map);
        linkIntoWorld = host.imports.LinkIntoWorld;
        host.imports.AssignBrushModel = AssignInlineModel;
        ge = GetGameAPI(&host.imports);
    }
    static std::string DoorText() {
        return Ent("\"classname\" \"func_door\" \"targetname\" \"door\" \"model\" \"*1\" \"angle\" \"90\" "
                   "\"speed\" \"100\" \"wait\" \"3\" \"lip\" \"8\"");
    }
    // Stops at the last 50 ms tick that does not pass the given time: from 1500 to 2000 that is
    // ten ticks. If the distance is not a multiple of 50, the rest is left unrun.
    void RunTo(int time) {
        while (level.time + 50 <= time)
            ge->RunLevelFrame(level.time + 50);
    }
    // Runs ticks to the given time, noting the mover after each.
    std::vector<moverSample_t> Track(int number, int until) {
        std::vector<moverSample_t> samples;
        while (level.time + 50 <= until) {
            ge->RunLevelFrame(level.time + 50);
            const gentity &e = gameEntities[number];
            samples.push_back({ level.time, e.moverState, e.state.pos.trType,
                                { e.currentOrigin[0], e.currentOrigin[1], e.currentOrigin[2] } });
        }
        return samples;
    }
};

TEST_F(MoverSave, MoverCaughtMidMoveGoesOnMovingAsIfNeverSaved) {
    Start(DoorText());
    gentity *door = Spawned("door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->state.eType, ET_MOVER);
    const int number = int(door - gameEntities);
    RunTo(1500);
    GEntity_UseFunc(door, nullptr, nullptr);
    // Used at 1500, the door has travelled for at most 500 ms, about 50 of its 88 units, which is
    // well inside the 10 to 80 checked below.
    RunTo(2000);
    ASSERT_EQ(door->moverState, MOVER_TO_POS2) << "the save is taken while the door travels";
    ASSERT_GT(door->currentOrigin[1], 10);
    ASSERT_LT(door->currentOrigin[1], 80);
    const gentity before = *door;
    const chunkStream stream = Save();

    // The run that was never saved: on to the open position, the wait, the way back.
    const std::vector<moverSample_t> uninterrupted = Track(number, 7000);
    ASSERT_EQ(uninterrupted.back().state, MOVER_AT_POS1) << "the uninterrupted run closed the door again";
    ASSERT_FLOAT_EQ(uninterrupted.back().origin[1], 0);

    Load(stream);
    gentity *loaded = &gameEntities[number];
    EXPECT_EQ(level.time, 2000);
    EXPECT_EQ(loaded->state.eType, ET_MOVER);
    EXPECT_EQ(loaded->moverState, before.moverState);
    EXPECT_EQ(loaded->reachedFunc, before.reachedFunc);
    EXPECT_EQ(loaded->blockedFunc, before.blockedFunc);
    EXPECT_EQ(loaded->thinkFunc, before.thinkFunc);
    EXPECT_EQ(loaded->thinkTime, before.thinkTime);
    EXPECT_EQ(loaded->state.pos.trTime, before.state.pos.trTime);
    EXPECT_EQ(loaded->state.pos.trDuration, before.state.pos.trDuration);

    // The load brings the level time back to 2000, so both runs cover the same 100 ticks up to
    // 7000 and the samples can be compared by index.
    const std::vector<moverSample_t> resumed = Track(number, 7000);
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (size_t i = 0; i < resumed.size(); i++)
        ASSERT_EQ(resumed[i], uninterrupted[i]) << "tick " << i << " after the load";
}

TEST_F(RoundTrip, AutosaveHoldsThePlayerOnly) {
    Start(ThreeRelays());
    Populate();
    level.clients[0].ps.stats[STAT_HEALTH] = 42;
    gameEntities[0].health = 42;
    const chunkStream stream = Save(true);
    std::vector<std::string> ids = Ids(stream);
    std::erase(ids, "STRG");
    std::vector<std::string> want = { "OBJT", "TACT", "LVLC", "NMED", "EDNM", "GENT" };
    want.insert(want.end(), MAX_GENTITIES, "TIME");   // every slot's named timers, none set
    want.insert(want.end(), { "FVAR", "SVAR", "SVAR", "LCKD", "DONE" });
    EXPECT_EQ(ids, want) << "no client chunk, only slot 0, its timers, no interpreter state, but the declared variables";
    // The chunk at index 3 is NMED, and it holds 1, in keeping with the single EDNM and GENT pair
    // expected above.
    EXPECT_EQ(Peek(stream, 3, 0), 1);

    Load(stream, true);
    EXPECT_EQ(gameEntities[0].health, 42);
    EXPECT_TRUE(Spawned("first") && Spawned("second") && Spawned("third")) << "the map's entities stay as spawned";
    // Populate gave this relay an owner, but its record is not in an autosave, so the fresh
    // level's empty field stays.
    EXPECT_EQ(Spawned("first")->owner, nullptr);
    EXPECT_EQ(level.clients[0].objectives[4].status, 2);
    EXPECT_EQ(tacticalFlags[7], 1);
    EXPECT_TRUE(save.log.empty());
}

TEST_F(RoundTrip, HubTransitionKeepsThePlayersClientButRestoresTactical) {
    Start(ThreeRelays());
    Populate();
    level.clients[0].ps.stats[STAT_ARMOR] = 77;
    const chunkStream stream = Save();

    ge->ShutdownGame();
    G_ClearPathAnimFiles();
    // Load is not used, because the current client's values have to be set after the level starts
    // and before the save is read. Armor 5 against the saved 77 shows which of the two records
    // won.
    StartLevel(entities, 1000, eAUTO);
    Begin(eAUTO);
    level.clients[0].ps.stats[STAT_ARMOR] = 5;
    level.clients[0].objectives[4] = { 0, 0 };
    level.clients[0].objectives[9] = { 1, 1 };
    host.chunks = stream;
    save.Rewind();
    ge->ReadLevel(qfalse, qtrue);
    EXPECT_EQ(level.clients[0].ps.stats[STAT_ARMOR], 5) << "the current client record is kept";
    EXPECT_EQ(level.clients[0].objectives[4].status, 0);
    EXPECT_EQ(level.clients[0].objectives[9].status, 1) << "and its objectives";
    EXPECT_EQ(tacticalFlags[7], 1) << "the tactical table comes from the save";
    EXPECT_TRUE(save.log.empty()) << save.log.front();
}
