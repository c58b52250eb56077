// The game's console commands (the host's unknown lines) and the client's debugging and cheat
// commands, fed through the fake host's argument list.
#include "game/g_cmds.h"
#include "game/g_player.h"
#include "tests/game/game_fixture.h"
#include "script/q3_interface.h"
#include "tools/script/script_writer.h"

#include <string>
#include <vector>

namespace {

// Builds one brace-delimited record for ext_data/items.dat. The class name is written a second
// time as the pickup name, so the same word names the item whichever of the two fields a command
// looks up.
std::string ItemRow(const char *name, const char *cls, const char *type, const char *tag) {
    return std::string("{\n itemname ") + name + "\n classname " + cls + "\n type " + type + "\n tag " + tag +
           "\n pickupname \"" + cls + "\"\n}\n";
}

// Every test starts with a client entered in slot 0, at 100 of 100 health and with cheats on. A
// command goes in as a word list in host.args. A client command answers through
// host.serverCommands and a host line through the host's prints, which is why there are two sets
// of helpers, Client and Reply against Server.
class CommandTest : public GameTest {
protected:
    gentity *player = nullptr;

    // The data files go into the fake host before the base SetUp and the level start, so that
    // whichever of them reads the files finds them. The client can connect only after the level
    // exists.
    void SetUp() override {
        // The three ammomax values are the amounts that "give all" is checked against later: 200,
        // 300 and 100. The rifle's ammotype 1 ties it to an ammo kind, which the item pickup test
        // sees rise from zero.
        host.files["ext_data/weapons.dat"] = "{ ammo AMMO_HELMORAN\n ammomax 200\n}\n{ ammo AMMO_ALIEN\n ammomax 300\n}\n"
                                             "{ ammo AMMO_ZELTOR\n ammomax 100\n}\n"
                                             "{ weapontype WP_COMPRESSION_RIFLE\n ammotype 1\n}\n";
        host.files["ext_data/items.dat"] = ItemRow("ITM_ZELTOR_PICKUP", "weapon_zeltor", "IT_WEAPON", "WP_ZELTOR") +
                                           ItemRow("ITM_COMPRESSION_RIFLE_PICKUP", "weapon_rifle", "IT_WEAPON",
                                                   "WP_COMPRESSION_RIFLE");
        GameTest::SetUp();
        // The two entities are also test data: they are the two matches for the prefix "INFO_" in
        // the where test, and "box" is the named entity that the runscript tests aim at.
        StartLevel(World() + "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 40\" }\n"
                             "{ \"classname\" \"info_notnull\" \"targetname\" \"box\" \"origin\" \"64 0 8\" }\n",
                   1000);
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        player = &gameEntities[0];
        // Health and its maximum are set to the same round number, so tests of the cap can expect
        // exactly 100.
        player->health = player->client->ps.stats[STAT_MAX_HEALTH] = 100;
        Cheats(true);
    }
    void Cheats(bool on) { host.SetCvar("sv_cheats", on ? "1" : "0"); }

    // Runs one client command and returns the server commands it queued.
    std::vector<std::string> Client(std::vector<std::string> args) {
        host.args = std::move(args);
        // The host's queue is not emptied between commands. Remembering its length before the call
        // lets the return value hold just what this command added.
        const size_t before = host.serverCommands.size();
        ge->ClientConsoleCommand(0);
        return { host.serverCommands.begin() + long(before), host.serverCommands.end() };
    }
    // Builds the server command a client receives for a line of text. A line break belongs inside
    // the quotes, so callers pass it as part of the text.
    static std::string Print(const std::string &text) { return "print \"" + text + "\""; }
    // Joins the queued commands with nothing between them. An empty result therefore means that
    // nothing but empty commands, or none, was sent; a test that cares how many there were uses
    // Client instead.
    std::string Reply(std::vector<std::string> args) {
        std::string all;
        for (const std::string &s : Client(std::move(args)))
            all += s;
        return all;
    }
    // Runs one console line of the host and returns what it printed.
    std::string Server(std::vector<std::string> args, qboolean *handled = nullptr) {
        host.args = std::move(args);
        // Clearing the prints first makes the returned text the output of this one line, without
        // leftovers from the level start or an earlier command.
        host.prints.clear();
        const qboolean h = ge->ServerConsoleCommand();
        if (handled)
            *handled = h;
        return host.AllPrints();
    }
    // Returned by reference so that a test can both preset the weapon bits and read them back. Bit
    // n stands for weapon number n.
    int &Weapons() { return player->client->ps.stats[STAT_WEAPONS]; }
};

// ---- the host's console lines

TEST_F(CommandTest, ServerCommandsAreHandledIgnoringCaseAndOthersAreLeftToTheHost) {
    struct Case { std::vector<std::string> line; qboolean handled; const char *why; } cases[] = {
        { { "ENTITYLIST" }, qtrue, "the word is compared ignoring case" },
        { { "game_memory" }, qtrue, "the pool report" },
        { { "nav" }, qtrue, "navigation debugging" },
        { { "npc", "spawn" }, qtrue, "the NPC command" },
        { { "command" }, qtrue, "squad orders" },
        { { "hail" }, qtrue, "squad hail" },
        { { "makeformation" }, qtrue, "formations" },
        { { "use" }, qtrue, "use prints its usage and still counts as handled" },
        { { "detpack" }, qtrue, "the player's detpack" },
        { { "vespir", "log" }, qtrue, "the script log" },
        { { "boltOn" }, qtrue, "bolt-on usage" },
        { { "runscript" }, qtrue, "usage of runscript" },
        { { "playerteam" }, qtrue, "usage of playerteam" },
        { { "entitylistx" }, qfalse, "a longer word is another word" },
        { { "god" }, qfalse, "client commands are not the host's" },
        { { "" }, qfalse, "an empty line" },
    };
    for (const Case &c : cases) {
        // Preset to qfalse and then overwritten by Server with what the game returned, so each row
        // is judged on its own result.
        qboolean handled = qfalse;
        const std::string printed = Server(c.line, &handled);
        EXPECT_EQ(handled, c.handled) << c.why;
        // A line the game does not handle must also stay silent, because the host still has to
        // deal with it. What the handled lines print is not compared here.
        if (!c.handled) {
            EXPECT_EQ(printed, "") << c.why;
        }
    }
}

// Two entities are spawned by hand to cover both forms of a row: one with a known type and a
// class, and one with type 9 and no class, which has to appear as "#9noclass".
TEST_F(CommandTest, EntityListShowsNumberTypeAndClassOfEveryEntityButThePlayer) {
    gentity *item = G_Spawn();
    item->classname = const_cast<char *>("weapon_rifle");
    item->state.eType = ET_ITEM;
    gentity *odd = G_Spawn();
    odd->state.eType = 9;
    const std::string out = Server({ "entitylist" });
    // The number is printed three characters wide, so entity 0 would start with two spaces.
    // Searching with those spaces keeps " 10:" or "100:" from matching.
    EXPECT_EQ(out.find("  0:"), std::string::npos) << "entity 0 is not listed";
    EXPECT_NE(out.find(":ET_GENERAL info_notnull\n"), std::string::npos) << out;
    char line[64];
    snprintf(line, sizeof line, "%3i:ET_ITEM    weapon_rifle\n", item->state.number);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    snprintf(line, sizeof line, "%3i:#9noclass\n", odd->state.number);
    EXPECT_NE(out.find(line), std::string::npos) << "an unknown type shows its number: " << out;
}

TEST_F(CommandTest, PlayerTeamSetsKnownTeamsAndListsTheNamesOtherwise) {
    // A known team is set first, so that the check after the unrecognized name can tell an
    // untouched team from a changed one.
    player->client->playerTeam = TEAM_HELMORAN;
    std::string out = Server({ "playerteam" });
    EXPECT_NE(out.find("^1'playerteam' - change player team, requires a team name!\n^1Valid team names are:\n"),
              std::string::npos);
    EXPECT_NE(out.find("^1player (not valid)\n"), std::string::npos) << "all 14 names are listed";

    // In a format string, %s and %n would each take an argument that was not passed, and %n would
    // write through it. Finding both unchanged in the output shows that the name went through as
    // data.
    out = Server({ "playerteam", "%s%n" });
    EXPECT_NE(out.find("^1'playerteam' unrecognized team name %s%n!\n"), std::string::npos)
        << "a typed name is printed as text, never used as a format";
    EXPECT_EQ(player->client->playerTeam, TEAM_HELMORAN);

    Server({ "playerteam", "OMBRIX" });
    EXPECT_EQ(player->client->playerTeam, TEAM_OMBRIX);
}

TEST_F(CommandTest, RunScriptRefusesNamesThatLeaveTheScriptFolderOrChangeACommand) {
    EXPECT_EQ(Server({ "runscript" }), "^1usage: runscript <ent targetname> scriptname\n");
    // The word after runscript has two readings. With one word it may be an entity or a script for
    // the player, and with two it is an entity and then its script. The refused names are
    // therefore tried in both positions.
    struct Case { std::vector<std::string> line; bool refused; const char *why; } cases[] = {
        { { "runscript", "box" }, false, "an entity without a script name does nothing" },
        { { "runscript", "box", "intro/start" }, false, "a script on a named entity" },
        { { "runscript", "intro/start" }, false, "a word that names no entity runs on the player" },
        { { "runscript", "../../kvspconfig" }, true, "climbing out of real_scripts" },
        { { "runscript", "box", "a/../../b" }, true, "climbing out through the script of an entity" },
        { { "runscript", "c:\\x" }, true, "drive and backslash separators" },
        { { "runscript", "a;quit" }, true, "a command separator" },
        { { "runscript", "a\nquit" }, true, "a line break" },
        { { "runscript", std::string(80, 'a') }, true, "a name the path would cut" },
    };
    // The comparison is with the whole output. A row with refused set to false just says that this
    // exact refusal did not appear; the line may still print something else.
    for (const Case &c : cases)
        EXPECT_EQ(Server(c.line) == "^1runscript: refused the script name\n", c.refused) << c.why;
}

TEST_F(CommandTest, RunScriptRunsTheCompiledScriptOnThePlayerOrTheNamedEntity) {
    // The script is compiled from source text here and stored under the path and extension that
    // "runscript greet" leads to. The test thus covers the way from a typed name to a running
    // script.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ScriptText_Compile("SET str \"parm1\" str \"hello\"\n", &bytes, &error)) << error;
    host.files["real_scripts/greet.ZQT"] = std::string(bytes.begin(), bytes.end());
    gentity *box = G_FindByField(nullptr, &gentity::targetname, "box");
    // The level text gives this entity no script_targetname, so one is set before
    // Q3_AttachEntityScripts is called on it. The string comes from the game's pool, not from a
    // local buffer.
    box->script_targetname = G_PoolString("box");
    Q3_AttachEntityScripts(box);
    ASSERT_NE(player->sequencer, nullptr) << "the player takes scripts";

    Server({ "runscript", "greet" });
    Server({ "runscript", "box", "greet" });
    // One frame of 50 ms is run before looking at the results. The script's "parm1" is then read
    // at the start of each entity's parms.
    ge->RunLevelFrame(level.time + 50);
    for (const gentity *e : { player, box }) {
        ASSERT_NE(e->parms, nullptr) << e->state.number;
        EXPECT_STREQ(e->parms, "hello") << "the interpreter ran the script on " << e->state.number;
    }
    ge->ShutdownGame();   // the level's end frees the compiled scripts it loaded
}

TEST_F(CommandTest, BoltOnFrameSetsTheCurrentSlotsRangeAndUsageListsTheSubCommands) {
    EXPECT_EQ(Server({ "boltOn", "twirl" }),
              "boltOn commands:\n\tadd [boltOnName]\n\tremove [boltOnName]\n\tframe [frameNumber]\n");
    // Despite its name, boltOnCount serves here as the index of the current slot: 2 selects
    // boltOnSlots[2], and MAX_BOLTON_SLOTS, one past the last index, means that no slot is
    // current.
    boltOnSlot_t &slot = player->client->boltOnSlots[2];
    // The frame command takes the slot's present frame as the start of the range and the typed
    // number as its end, so 5 here and "12" below give the range 5 to 12.
    slot.frame = 5;
    player->boltOnCount = 2;
    Server({ "BOLTON", "FRAME", "12" });
    EXPECT_EQ(slot.startFrame, 5);
    EXPECT_EQ(slot.endFrame, 12);

    player->boltOnCount = MAX_BOLTON_SLOTS;
    Server({ "boltOn", "frame", "30" });
    EXPECT_EQ(slot.endFrame, 12) << "no current slot: nothing changes";

    // A valid index is put back first, so that the value MAX_BOLTON_SLOTS afterwards is the work
    // of the add command and not left from the step before.
    player->boltOnCount = 1;
    Server({ "boltOn", "add" });
    EXPECT_EQ(player->boltOnCount, MAX_BOLTON_SLOTS) << "add without a name leaves no current slot";
}

// ---- the client's commands

TEST_F(CommandTest, CheatCommandsNeedCheatsAndALivingPlayer) {
    const std::string off = Print("Cheats are not enabled on this server.\n");
    const std::string dead = Print("You must be alive to use this command.\n");
    // setobjective is given its full three arguments because the argument count is tested before
    // the cheats. A shorter line would get the usage text instead of the refusal.
    const std::vector<std::vector<std::string>> lines = {
        { "give", "all" }, { "god" }, { "undying" }, { "notarget" }, { "noclip" }, { "levelshot" },
        { "setobjective", "3", "1", "0" },
    };
    // Each line is run twice and refused both times: alive without cheats, then dead with cheats.
    // Health goes back to 100 for the next line. As no line ever meets both conditions, the flags,
    // noclip and objective checked after the loop must still be untouched.
    for (const auto &line : lines) {
        Cheats(false);
        EXPECT_EQ(Reply(line), off) << line[0];
        Cheats(true);
        player->health = 0;
        EXPECT_EQ(Reply(line), dead) << line[0];
        player->health = 100;
    }
    EXPECT_EQ(player->flags & (FL_GODMODE | FL_NOTARGET | FL_UNDYING), 0) << "a refused command changes nothing";
    EXPECT_EQ(player->client->noclip, 0);
    EXPECT_EQ(player->client->objectives[3].display, 0);

    // setviewpos stands apart from the table because it needs cheats but not a living player.
    // Player health stays at 0 for the second call, which has to move the player and send no
    // reply.
    Cheats(false);
    EXPECT_EQ(Reply({ "setviewpos", "1", "2", "3", "90" }), off);
    Cheats(true);
    player->health = 0;
    EXPECT_EQ(Reply({ "setviewpos", "100", "-50", "20", "90" }), "") << "setviewpos needs no living player";
    EXPECT_FLOAT_EQ(player->client->ps.origin[0], 100);
    EXPECT_FLOAT_EQ(player->client->ps.origin[1], -50);
}

TEST_F(CommandTest, TogglesFlipTheirStateAndSayWhichWay) {
    // A flag of 0 marks noclip, whose state is a field of the client and not a bit in the entity's
    // flags. The checks below choose where to look by it.
    struct Case { const char *word; int flag; const char *on, *off; } cases[] = {
        { "GOD", FL_GODMODE, "godmode ON\n", "godmode OFF\n" },
        { "notarget", FL_NOTARGET, "notarget ON\n", "notarget OFF\n" },
        { "undying", FL_UNDYING, "undead mode ON\n", "undead mode OFF\n" },
        { "noclip", 0, "noclip ON\n", "noclip OFF\n" },
    };
    // Each word is sent twice, so a row sees the change to on and back to off and leaves its own
    // switch as it found it for the next row.
    for (const Case &c : cases) {
        EXPECT_EQ(Reply({ c.word }), Print(c.on)) << c.word;
        EXPECT_EQ(c.flag ? (player->flags & c.flag) != 0 : player->client->noclip == 1, true) << c.word;
        EXPECT_EQ(Reply({ c.word }), Print(c.off)) << c.word;
        EXPECT_EQ(c.flag ? (player->flags & c.flag) != 0 : player->client->noclip == 1, false) << c.word;
    }
    // SetUp left health and its maximum at 100. The undying row lifted both to 999, and switching
    // it off again does not bring the old values back.
    EXPECT_EQ(player->health, 999) << "undying raised health and kept it when turned off";
    EXPECT_EQ(player->client->ps.stats[STAT_MAX_HEALTH], 999);
    EXPECT_EQ(Reply({ "levelshot" }), "clientLevelShot") << "the client is asked for its level shot";
}

TEST_F(CommandTest, GiveGrantsKeywordsAndItems) {
    playerState &ps = player->client->ps;
    // The rows build on each other and must keep their order, since weapons and armor carry over.
    // The weapon bits go from 0x2 to 0x1fff for weapons 0 to 12, then gain 0x100000 for weapon 20,
    // then bit 31 for -1, and end as -1 with every bit set. Health is set and not added to: 40
    // takes it down from 100.
    struct Case { std::vector<std::string> line; int health, weapons, armor; const char *reply, *why; } cases[] = {
        { { "give", "health", "500" }, 100, 0x2, 0, "", "health is capped at the maximum" },
        { { "give", "health", "40" }, 40, 0x2, 0, "", "a smaller amount is taken" },
        { { "give", "health" }, 100, 0x2, 0, "", "no amount gives the maximum" },
        { { "give", "health", "10", "20" }, 100, 0x2, 0, "", "two numbers are no amount" },
        { { "give", "weapons" }, 100, 0x1fff, 0, "", "weapons 0..12" },
        { { "give", "weaponnum", "20" }, 100, 0x1fff | 0x100000, 0, "", "one bit more, the others kept" },
        { { "give", "weaponnum", "-1" }, 100, 0x1fff | 0x100000 | int(0x80000000u), 0, "",
          "a negative number still names one of the 32 bits" },
        { { "give", "eweaps" }, 100, -1, 0, "", "every bit" },
        { { "give", "armor", "40" }, 100, -1, 40, "", "armor as given" },
        { { "give", "ARMOR" }, 100, -1, 100, "", "armor to the maximum health" },
        { { "give", "all", "50" }, 100, -1, 100, "unknown item\n", "'all 50' is no keyword and no item" },
        { { "give", "nothing" }, 100, -1, 100, "unknown item\n", "no such pickup name" },
    };
    // These are the values the first rows expect to find unchanged, as the health rows touch
    // neither weapons nor armor.
    Weapons() = 0x2;
    ps.stats[STAT_ARMOR] = 0;
    for (const Case &c : cases) {
        const std::string reply = Reply(c.line);
        // An empty reply in the table means that no print command is expected at all, not a print
        // with empty text.
        EXPECT_EQ(reply, c.reply[0] ? Print(c.reply) : "") << c.why;
        EXPECT_EQ(player->health, c.health) << c.why;
        EXPECT_EQ(Weapons(), c.weapons) << c.why;
        EXPECT_EQ(ps.stats[STAT_ARMOR], c.armor) << c.why;
    }
}

TEST_F(CommandTest, GiveAllFillsEverythingAndAnItemIsPickedUpWithoutLeavingAnEntity) {
    playerState &ps = player->client->ps;
    // Low health and no weapons make the effect of "give all" visible; from SetUp's 100 health a
    // command that did nothing would pass the first check.
    player->health = 5;
    Weapons() = 0;
    Reply({ "give", "all" });
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(Weapons(), 0x1fff);
    EXPECT_EQ(ps.ammo[AMMO_HELMORAN], 200);
    EXPECT_EQ(ps.ammo[AMMO_ALIEN], 300);
    EXPECT_EQ(ps.ammo[AMMO_ZELTOR], 100);
    EXPECT_EQ(ps.stats[STAT_ARMOR], 100);

    // Both are cleared again, because "give all" has just filled them and would hide what the item
    // pickup adds.
    Weapons() = 0;
    ps.ammo[AMMO_HELMORAN] = 0;
    // Counts the slots in use before and after the command. Giving an item needs an entity for the
    // pickup, and equal counts show that it does not stay behind in the level.
    int inUse = 0;
    for (int i = 0; i < ge->num_entities; i++)
        inUse += gameEntities[i].isUsed;
    EXPECT_EQ(Reply({ "give", "weapon_rifle" }), "");
    EXPECT_TRUE(Weapons() & (1 << WP_COMPRESSION_RIFLE)) << "the ordinary pickup ran";
    EXPECT_GT(ps.ammo[AMMO_HELMORAN], 0);
    int after = 0;
    for (int i = 0; i < ge->num_entities; i++)
        after += gameEntities[i].isUsed;
    EXPECT_EQ(after, inUse) << "the item entity is released";
}

TEST_F(CommandTest, KillIsRefusedWithinFiveSecondsOfTheRespawnAndThenAlwaysDies) {
    // The wait is measured from respawnTime. With 4999 ms gone the command is refused, and one
    // more millisecond makes it 5000 and lets it through.
    player->client->respawnTime = level.time;
    level.time += 4999;
    EXPECT_EQ(Reply({ "kill" }), "cp \"Only one kill every five seconds\n\"");
    EXPECT_GT(player->health, 0);

    level.time += 1;
    player->flags |= FL_GODMODE;
    Reply({ "KILL" });
    EXPECT_LE(player->health, 0);
    // The entity's own health may end below zero, but the value in the player state has to be
    // exactly 0.
    EXPECT_EQ(player->client->ps.stats[STAT_HEALTH], 0);
    EXPECT_FALSE(player->flags & FL_GODMODE) << "god mode is cleared first";
}

TEST_F(CommandTest, WhereListsEntitiesByClassPrefix) {
    // The returned reply is ignored on purpose: the usage text goes to the host's prints and not
    // to the client, so it is looked for there.
    Reply({ "where" });
    EXPECT_NE(host.AllPrints().find("usage: where classname\n"), std::string::npos) << "the usage goes to the console";
    // The prefix is typed in capitals while the classes are in lower case, so this also covers
    // matching without regard to case. The matches come in the order the level lists them, which
    // puts info_notnull at index 1.
    const std::vector<std::string> found = Client({ "where", "INFO_" });
    ASSERT_EQ(found.size(), 2u) << "the spawn point and the info_notnull";
    EXPECT_EQ(found[1], Print("info_notnull (64 0 8)\n"));
    EXPECT_GE(Client({ "where", "" }).size(), 3u) << "an empty prefix matches everything in use";
}

TEST_F(CommandTest, SpawnPlacesTheClassBeforeThePlayerAndReleasesWhatNothingSpawns) {
    // Position and yaw are read from the trajectory bases, so those are what the test sets. From
    // the origin with a yaw of 90 degrees, 96 units forward and 8 up is the point (0, 96, 8).
    player->state.pos.trBase[0] = player->state.pos.trBase[1] = player->state.pos.trBase[2] = 0;
    player->state.apos.trBase[1] = 90;
    const std::vector<std::string> ok = Client({ "spawn", "info_notnull" });
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0], Print("Spawning 'info_notnull'\n"));
    gentity *made = nullptr;
    // The level already holds an info_notnull, the "box". Searching from the highest slot down
    // meets the newly spawned entity first.
    for (int i = ge->num_entities - 1; i > 0 && !made; i--)
        if (gameEntities[i].isUsed && gameEntities[i].classname && !strcmp(gameEntities[i].classname, "info_notnull"))
            made = &gameEntities[i];
    ASSERT_NE(made, nullptr);
    // Compared with a small tolerance, because the cosine of 90 degrees does not come out as
    // exactly zero in floating point.
    EXPECT_NEAR(made->state.pos.trBase[0], 0, 1e-3);
    EXPECT_NEAR(made->state.pos.trBase[1], 96, 1e-3) << "96 units along the view's yaw";
    EXPECT_NEAR(made->state.pos.trBase[2], 8, 1e-3) << "and 8 up";

    // The announcement is sent before the spawn is tried, so a class that fails yields two
    // commands, and the failure is the second.
    const std::vector<std::string> bad = Client({ "spawn", "no_such", "class" });
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[1], Print("Failed to spawn 'no_such class'\n")) << "the class is every argument joined";

    EXPECT_EQ(Reply({ "spawn", "x\";quit;\"" }), Print("spawn: a class name holds no quote, ';' or line break\n"))
        << "the name would end the quoted reply and start a command";
}

TEST_F(CommandTest, ConcatArgsStaysInsideItsBuffer) {
    host.args = { "give" };
    EXPECT_STREQ(G_ConcatArgs(1), "") << "no arguments";
    host.args = { "give", "a", "b", "c" };
    EXPECT_STREQ(G_ConcatArgs(1), "a b c");
    // The lengths are 1000 + 1 for the space + 22 = 1023, one more than fits. The join ends there
    // for good: "z" would need just 1002, yet it is not added.
    host.args = { "give", std::string(1000, 'x'), std::string(22, 'y'), "z" };
    EXPECT_EQ(strlen(G_ConcatArgs(1)), 1000u) << "1023 would pass 1022: the join stops before it";
    // One character less gives 1000 + 1 + 21 = 1022, which is kept whole. The "z" after it no
    // longer fits and is dropped.
    host.args = { "give", std::string(1000, 'x'), std::string(21, 'y'), "z" };
    EXPECT_STREQ(G_ConcatArgs(1), (std::string(1000, 'x') + " " + std::string(21, 'y')).c_str()) << "1022 fits";
}

TEST_F(CommandTest, ObjectivesAreSetAndShownWithinTheTable) {
    EXPECT_EQ(Reply({ "setobjective", "3", "1" }), Print("usage: setobjective <objective #>  <display status> <status>\n"))
        << "the count is tested before the cheats";
    Cheats(false);
    EXPECT_EQ(Reply({ "setobjective", "3", "1" }), Print("usage: setobjective <objective #>  <display status> <status>\n"));
    Cheats(true);
    // The three numbers are the objective's index, its display value and its status; different
    // values for the last two show that they are not swapped.
    Reply({ "setobjective", "3", "1", "2" });
    EXPECT_EQ(player->client->objectives[3].display, 1);
    EXPECT_EQ(player->client->objectives[3].status, 2);
    Cheats(false);
    EXPECT_EQ(Reply({ "viewobjective", "3" }), Print("Objective 3   Display Status(1=show): 1  Status:2\n"))
        << "viewing needs no cheats";
    EXPECT_EQ(Reply({ "viewobjective" }), Print("usage: viewobjective <objective #>\n"));

    Cheats(true);
    // The numbers are the first index past the end, a negative one and one far outside. Setting
    // and viewing must both refuse them with the same range in the text.
    for (const char *number : { "80", "-1", "100000" }) {
        EXPECT_EQ(Reply({ "setobjective", number, "1", "1" }).find("is not one of 0 .. 79") != std::string::npos, true) << number;
        EXPECT_EQ(Reply({ "viewobjective", number }).find("is not one of 0 .. 79") != std::string::npos, true) << number;
    }
    EXPECT_EQ(player->client->extraObjectives[0].display, 0) << "nothing past the table was written";
}

TEST_F(CommandTest, UnknownClientCommandsAndClientlessEntitiesGetNoReply) {
    EXPECT_TRUE(Client({ "frobnicate" }).empty());
    EXPECT_TRUE(Client({ "entitylist" }).empty()) << "a host command is no client command";
    host.args = { "god" };
    // The argument list still says "god" for all three calls. Slot 5 has no client, and the other
    // two numbers lie outside the entity array, so each call has to return without touching the
    // player.
    ge->ClientConsoleCommand(5);   // an entity without a client
    ge->ClientConsoleCommand(-1);
    ge->ClientConsoleCommand(100000);
    EXPECT_FALSE(player->flags & FL_GODMODE);
}

} // namespace

TEST_F(CommandTest, DetpackLineThrowsAChargeAndFiresIt) {
    // Counts the charges in use. Slot 0 is skipped as the player's, and the class is tested for
    // null before strcmp, since a spawned entity need not have one.
    auto charges = [] {
        int n = 0;
        for (int i = 1; i < gameExports.num_entities; i++)
            n += gameEntities[i].isUsed && gameEntities[i].classname && strcmp(gameEntities[i].classname, "charge") == 0;
        return n;
    };
    Server({ "detpack" });
    EXPECT_EQ(charges(), 1) << "thrown";
    EXPECT_TRUE(player->client->ps.eFlags & 0x10000) << "the player has charges out";
    // The same line does two things, depending on whether charges are out. No level frame runs in
    // this test, so the flag clears at once while the charge entity still exists.
    Server({ "detpack" });
    EXPECT_FALSE(player->client->ps.eFlags & 0x10000) << "the second line fires them";
    EXPECT_EQ(charges(), 1) << "the charge waits for its fuse";
}
