// Damaged or hand-made saves: every index and callback number read back is checked, and a bad one
// stops the load with a drop error before it touches the record it belongs to.
#include "tests/gamesave/save_fixture.h"

namespace {

struct Damage {
    const char *chunk;   // "GENT" the relay's entity, "EDNM" its group number, or the first chunk of the id
    int offset, value;
    const char *why;
};

} // namespace

class DamagedSave : public SaveTest {
protected:
    int relay = -1, npcNumber = -1;
    chunkStream stream;

    void SaveRelayAndNpc() {
        Start(Ent("\"classname\" \"target_relay\" \"targetname\" \"relay\" \"message\" \"words\""));
        relay = int(Spawned("relay") - gameEntities);
        gentity *npc = G_Spawn();
        npcNumber = int(npc - gameEntities);
        npc->classname = G_PoolString("NPC_guard");
        npc->NPC = static_cast<npcInfo_t *>(G_Alloc(sizeof(npcInfo_t)));
        memset(npc->NPC, 0, sizeof(npcInfo_t));
        npc->client = static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
        memset(npc->client, 0, sizeof(gameClient_t));
        stream = Save();
    }
    int ChunkFor(const char *id) {
        if (!strcmp(id, "GENT"))
            return GentOf(stream, relay);
        if (!strcmp(id, "EDNM"))
            return GentOf(stream, relay) - 1;
        host.chunks = stream;
        char name[5];
        memcpy(name, id, 5);
        return save.Find(name);
    }
    std::string LoadError(const chunkStream &damaged) {
        return ErrorOf([&] { Load(damaged); });
    }
    template <typename F> std::string ErrorOf(F &&call) {
        try {
            call();
        } catch (const fakeGameError &e) {
            EXPECT_EQ(e.level, ERR_DROP);
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(DamagedSave, OutOfRangeValuesFailTheLoad) {
    const Damage cases[] = {
        { "EDNM", 0, 1024, "an entity number past the array" },
        { "EDNM", 0, 1022, "the world's reserved slot" },
        { "EDNM", 0, 1023, "the reserved slot of no entity" },
        { "EDNM", 0, -3, "a negative entity number" },
        { "GENT", 328, 1024, "an owner pointer past the array" },
        { "GENT", 328, -2, "an entity pointer below null" },
        { "GENT", 988, MAX_ITEM_ROWS, "an item row past the list" },
        { "GENT", 232, 1, "a client index past the level's clients" },
        { "GENT", 232, -3, "a client index below the NPC marker" },
        { "GENT", 508, 115, "a think number above its range" },
        { "GENT", 508, -1, "a negative think number" },
        { "GENT", 512, 6, "a client-side think number above its range" },
        { "GENT", 516, 5, "a reached number above its range" },
        { "GENT", 520, 3, "a blocked number above its range" },
        { "GENT", 524, 20, "a touch number above its range" },
        { "GENT", 528, 80, "a use number above its range" },
        { "GENT", 532, 8, "a pain number above its range" },
        { "GENT", 536, 11, "a die number above its range" },
        { "GNPC", 204, 4096, "an NPC's goal past the array" },
        { "GCLI", 1832, 1024, "the player's leader past the array" },
        { "LVLC", 120, 2000, "an alert owner past the array" },
        { "LVLC", 92, 1500, "the location list head past the array" },
    };
    SaveRelayAndNpc();
    for (const Damage &c : cases) {
        chunkStream damaged = stream;
        const int chunk = ChunkFor(c.chunk);
        ASSERT_GE(chunk, 0) << c.why;
        Poke(damaged, chunk, c.offset, c.value);
        const std::string error = LoadError(damaged);
        EXPECT_NE(error, "(no error)") << c.why;
        EXPECT_NE(error.find("out of range"), std::string::npos) << c.why << ": " << error;
        if (!strcmp(c.chunk, "GENT")) {
            const gentity &slot = gameEntities[relay];
            EXPECT_TRUE(slot.isUsed && slot.targetname && !strcmp(slot.targetname, "relay") && !slot.owner)
                << c.why << ": the slot keeps its spawned record";
        }
    }
}

TEST_F(DamagedSave, ASaveNamingAReservedSlotLeavesTheWorldRecordAlone) {
    SaveRelayAndNpc();
    // The NPC's group renumbered to the last slot: read on, the slots before it (the world's
    // among them) would be released as gaps.
    chunkStream damaged = stream;
    Poke(damaged, GentOf(stream, npcNumber) - 1, 0, ENTITYNUM_NONE);
    EXPECT_NE(LoadError(damaged).find("entity index 1023 out of range"), std::string::npos);
    EXPECT_EQ(gameEntities[ENTITYNUM_WORLD].state.number, ENTITYNUM_WORLD);
    EXPECT_STREQ(gameEntities[ENTITYNUM_WORLD].classname, "worldspawn") << "the world's record is kept";
}

TEST_F(DamagedSave, ARecordsOwnNumberIsItsSlots) {
    SaveRelayAndNpc();
    chunkStream damaged = stream;
    Poke(damaged, GentOf(stream, relay), 0, 100000);   // the entity state's number leads the record
    Load(damaged);
    EXPECT_EQ(gameEntities[relay].state.number, relay) << "a number no table has room for is not taken";
}

TEST_F(DamagedSave, MissingGroupNumberFailsTheLoad) {
    SaveRelayAndNpc();
    chunkStream cut(stream.begin(), stream.begin() + ChunkFor("NMED") + 1);
    EXPECT_NE(LoadError(cut).find("entity index -1 out of range"), std::string::npos);
}

TEST_F(DamagedSave, OversizedChunksNeverOverrunTheirBuffers) {
    SaveRelayAndNpc();
    chunkStream damaged = stream;
    // The relay's message is its second text (after the class name): make it 5000 characters.
    const int text = GentOf(stream, relay) + 2;
    ASSERT_EQ(damaged[size_t(text)].second, std::vector<byte>({ 'w', 'o', 'r', 'd', 's', 0 }));
    damaged[size_t(text)].second.assign(5000, 'x');
    damaged[size_t(text)].second.push_back(0);
    // A client record longer than its layout is read as far as the layout goes.
    damaged[size_t(ChunkFor("GCLI"))].second.resize(9000, 0xee);
    Load(damaged);
    EXPECT_EQ(strlen(gameEntities[relay].message), size_t(SAVE_STRING_BUFFER - 1)) << "at most 767 characters kept";
    EXPECT_EQ(gameEntities[0].client, level.clients);
}

TEST_F(DamagedSave, EmptyChunksLeaveZeroedRecordsAndMarkTheShortRead) {
    SaveRelayAndNpc();
    chunkStream damaged = stream;
    const size_t gcli = size_t(ChunkFor("GCLI"));
    damaged[gcli].second.clear();
    // A zeroed record has no strings, so the texts saved after it are not asked for: without them
    // the stream stays in step and the rest of the level (the scripts too) is read as saved.
    while (gcli + 1 < damaged.size() && damaged[gcli + 1].first == SaveChunkId("STRG"))
        damaged.erase(damaged.begin() + long(gcli + 1));
    Load(damaged);
    EXPECT_TRUE(save.log.empty()) << save.log.front();
    EXPECT_TRUE(G_SaveShortRead());
    EXPECT_EQ(level.clients[0].ps.stats[STAT_HEALTH], 0) << "a client chunk that yields nothing zeroes the record";
}

TEST_F(DamagedSave, NonMonotonicEntityNumberIsReportedAndReadOn) {
    SaveRelayAndNpc();
    chunkStream damaged = stream;
    const int npcGroup = GentOf(stream, npcNumber) - 1;
    ASSERT_GE(npcGroup, 0);
    Poke(damaged, npcGroup, 0, relay);
    Load(damaged);
    EXPECT_EQ(Prints(("savegame: non-monotonic entity index " + std::to_string(relay) + " after ").c_str()), 1);
    EXPECT_EQ(Prints(" (stream desync / old-format save) -- skipping gap-free\n"), 1);
    EXPECT_STREQ(gameEntities[relay].classname, "NPC_guard") << "the group is still read, into the slot it names";
}
