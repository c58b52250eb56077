// Bolt-on slots travel with their entities through a save; a slot that names a definition the
// loading level's file does not have is emptied with a message, not handed to the client game.
#include "game/g_cmds.h"
#include "tests/gamesave/save_fixture.h"

namespace {
const char *const twoDefs = "tool\n{\n}\nhat\n{\n}\n";
const char *const oneDef = "tool\n{\n}\n";
} // namespace

TEST_F(SaveTest, BoltOnSlotsLoadOnlyWhenTheirDefinitionExists) {
    struct Case { const char *fileAtLoad; int hatSlot, crateSlot; bool message; const char *why; } cases[] = {
        { twoDefs, 1, 1, false, "the same file: every slot comes back" },
        { oneDef, BOLTON_EMPTY, BOLTON_EMPTY, true, "the file lost the hat: its slots are emptied" },
    };
    for (const Case &c : cases) {
        host.files["ext_data/boltOns.cfg"] = twoDefs;
        Start(Ent("\"classname\" \"info_notnull\" \"targetname\" \"crate\" \"origin\" \"64 0 8\""));
        gentity *player = &gameEntities[0];
        ASSERT_EQ(G_AttachBoltOn(player, "tool"), 0);
        ASSERT_EQ(G_AttachBoltOn(player, "hat"), 1);
        ASSERT_EQ(G_AttachBoltOn(Spawned("crate"), "hat"), 0);
        const chunkStream stream = Save();

        host.files["ext_data/boltOns.cfg"] = c.fileAtLoad;
        host.prints.clear();
        Load(stream);
        player = &gameEntities[0];
        EXPECT_EQ(player->client->boltOnSlots[0].index, 0) << c.why;
        EXPECT_EQ(player->client->boltOnSlots[1].index, c.hatSlot) << c.why;
        EXPECT_EQ(Spawned("crate")->boltOn.index, c.crateSlot) << c.why;
        EXPECT_EQ(host.AllPrints().find("bolt-on slot 1 names definition 1 of 1; emptied") != std::string::npos,
                  c.message) << c.why;
        ge->ShutdownGame();
    }
}
