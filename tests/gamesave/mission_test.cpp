// Objectives and tactical flags in saves and in the session cvars that carry them to the next level.
#include "tests/gamesave/save_fixture.h"
#include "game/g_data.h"

// Checks two ways mission state is carried: as chunks in a save, and as text in session cvars.
// Both tests follow the same order: set the first and last slots, write, wipe the live values,
// read back and compare. Without the wipe, a read that did nothing would still pass.
TEST_F(SaveTest, MissionChunksCarryObjectivesAndTacticalFlags) {
    Start("");
    level.clients[0].objectives[0] = { 1, 1 };
    level.clients[0].objectives[79] = { 1, 2 };
    tacticalFlags[0] = 1;
    tacticalFlags[511] = 1;
    // Drops earlier chunks, so the two written next are numbers 0 and 1.
    save.Clear();
    G_WriteMissionChunks();
    ASSERT_EQ(Ids(host.chunks), (std::vector<std::string>{ "OBJT", "TACT" }));
    // A slot is two ints of 4 bytes, display then status, so this status is at byte 79 * 8 + 4 =
    // 636.
    EXPECT_EQ(Peek(host.chunks, 0, 79 * 8 + 4), 2) << "slot 79's status, little-endian at its place";
    EXPECT_EQ(Peek(host.chunks, 1, 511 * 4), 1);

    memset(level.clients[0].objectives, 0, sizeof level.clients[0].objectives);
    memset(tacticalFlags, 0, sizeof tacticalFlags);
    // Reading must start again at the first chunk.
    save.Rewind();
    G_ReadMissionChunks();
    EXPECT_EQ(level.clients[0].objectives[0].display, 1);
    EXPECT_EQ(level.clients[0].objectives[79].status, 2);
    EXPECT_EQ(tacticalFlags[511], 1);
}

TEST_F(SaveTest, SessionCvarsCarryTeamAndObjectiveSlots) {
    Start("");
    gameClient_t &c = level.clients[0];
    c.sessionTeam = 3;
    c.objectives[0] = { 1, 2 };
    c.objectives[71] = { 1, 1 };
    c.objectives[72] = { 1, 1 };   // not carried: only the first 72 travel
    c.extraObjectives[0] = { 0, 1 };
    c.extraObjectives[38] = { 1, 2 };
    G_WriteSessionData(&c);

    char text[MAX_STRING_CHARS];
    host.imports.CvarStringToBuffer("sessionobj0", text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 8), " 1 2 0 0") << "the text begins with a space, a pair per slot";
    // A pair of one-digit values such as " 1 2" takes 4 characters, so 72 + 39 slots give 444.
    EXPECT_EQ(strlen(text), size_t(4 * (72 + 39)));

    memset(&c.objectives, 0, sizeof c.objectives);
    memset(&c.extraObjectives, 0, sizeof c.extraObjectives);
    c.sessionTeam = 0;
    G_ReadSessionData(&c);
    EXPECT_EQ(c.sessionTeam, 3);
    EXPECT_EQ(c.objectives[0].status, 2);
    EXPECT_EQ(c.objectives[71].display, 1);
    EXPECT_EQ(c.objectives[72].display, 0);
    EXPECT_EQ(c.extraObjectives[0].status, 1);
    EXPECT_EQ(c.extraObjectives[38].status, 2);

    G_InitSessionData(&c);
    host.imports.CvarStringToBuffer("session0", text, sizeof text);
    EXPECT_STREQ(text, "0");
}
