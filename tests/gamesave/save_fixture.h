// A level with the player in it, saved through the chunk stream and loaded into a fresh level built
// from the same entity string, as the host does it.
#pragma once
#include "game/g_pathanim.h"
#include "game/g_save.h"
#include "script/script_variables.h"
#include "tests/player/player_fixture.h"
#include "tests/support/fake_game_save.h"

#include <cstring>
#include <vector>

// One map entity's text.
inline std::string Ent(const std::string &keys) { return "{ " + keys + " }\n"; }

using chunkStream = std::vector<std::pair<unsigned, std::vector<byte>>>;

class SaveTest : public PlayerTest {
protected:
    FakeGameSave save{ host };
    std::string entities;

    void SetUp() override {
        PlayerTest::SetUp();
        G_ClearPathAnimFiles();
        Q3_ClearVariables();   // declared variables outlive the level; each test declares its own
    }
    void TearDown() override {
        G_ClearPathAnimFiles();
        Q3_ClearVariables();
        PlayerTest::TearDown();
    }

    void Start(const std::string &ents) {
        entities = ents;
        StartLevel(entities);
        Begin();
    }
    chunkStream Save(bool autosave = false) {
        save.Clear();
        ge->WriteLevel(autosave ? qtrue : qfalse);
        return host.chunks;
    }
    // The fresh level the host builds for a load, then the game's chunks read back.
    void Load(const chunkStream &stream, bool autosave = false, bool hub = false) {
        ge->ShutdownGame();
        G_ClearPathAnimFiles();
        StartLevel(entities, 1000, autosave || hub ? eAUTO : eFULL);
        host.chunks = stream;
        save.Rewind();
        ge->ReadLevel(autosave ? qtrue : qfalse, hub ? qtrue : qfalse);
    }
    static std::vector<std::string> Ids(const chunkStream &stream) {
        std::vector<std::string> ids;
        for (const auto &chunk : stream)
            ids.push_back(FakeGameSave::IdText(chunk.first));
        return ids;
    }
    static void Poke(chunkStream &stream, int chunk, int offset, int value) {
        memcpy(stream.at(size_t(chunk)).second.data() + offset, &value, sizeof value);
    }
    static int Peek(const chunkStream &stream, int chunk, int offset) {
        int value;
        memcpy(&value, stream.at(size_t(chunk)).second.data() + offset, sizeof value);
        return value;
    }
    int ChunkOf(const chunkStream &stream, const char (&id)[5], int n = 0) {
        host.chunks = stream;
        return save.Find(id, n);
    }
    // The GENT chunk of an entity number: the chunk after its EDNM.
    static int GentOf(const chunkStream &stream, int number) {
        for (size_t i = 0; i + 1 < stream.size(); i++)
            if (stream[i].first == SaveChunkId("EDNM") && stream[i].second.size() == 4 &&
                *reinterpret_cast<const int *>(stream[i].second.data()) == number)
                return int(i + 1);
        return -1;
    }
    gentity *Spawned(const char *targetname) { return G_FindByField(nullptr, &gentity::targetname, targetname); }
};
