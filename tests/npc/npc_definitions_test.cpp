// NPC definition files: the keys of a block, the defaults, which block wins, and damaged text.
#include "tests/npc/npc_core_fixture.h"

#include <functional>

// Puts definition text into the fake host's files, starts the level, which reads and joins them,
// and has NPC_ParseDefinition fill the empty records made by Records. Files must be in place
// before StartLevel, since the parse works on the text read then. The parse writes defaults first
// and lays the keys of the matching block over them. It gives 1 for a block read to its closing
// brace and 0 when the type is missing or the text ends early, and the entity has been changed in
// either case.
TEST_F(NpcCoreTest, DefinitionKeys) {
    // Each row is the inside of a block named T, with a test of the filled entity. Heights are
    // stored from the origin, which is 24 above the feet: height 64 gives 40, crouchheight 40
    // gives 16, and 2147483647 gives 2147483623. A crouchheight of -2147483647 would fall below
    // the int range and stops at its lowest value. Where a row has a refused value, the number
    // tested is the default.
    struct Case {
        const char *keys;
        std::function<bool(gentity *)> holds;
        const char *message;   // a print the block must cause, or null
        const char *why;
    } cases[] = {
        { "headmodel none",
          [](gentity *e) {
              // An empty model name means there is no head. The torso's 90 is tested too, so that
              // clearing both groups of ranges would fail the row.
              const clientAnimFields_t &b = BG_ClientAnimFields(e->client);
              return !b.headModel[0] && !b.headYawRangeLeft && !b.headYawRangeRight && !b.headPitchRangeUp &&
                     !b.headPitchRangeDown && b.torsoYawRangeLeft == 90;
          },
          nullptr, "no head: no head model and no head turning, the torso keeps its ranges" },
        { "torsomodel none", [](gentity *e) { return !BG_ClientAnimFields(e->client).torsoModel[0] &&
                                                      !BG_ClientAnimFields(e->client).torsoPitchRangeDown; },
          nullptr, "no torso" },
        { "vfov 90", [](gentity *e) { return e->NPC->stats.vfov == 45; }, nullptr, "vfov stores half the angle" },
        { "hfov 90", [](gentity *e) { return e->NPC->stats.hfov == 90; }, nullptr, "hfov stores the angle" },
        { "vfov 200", [](gentity *e) { return e->NPC->stats.vfov == 45; }, "bad vfov in NPC 'T'",
          "out of range: the plain message and the default stays" },
        { "evasion 9", [](gentity *e) { return e->NPC->stats.evasion == 3; }, "^3WARNING: bad evasion in NPC 'T'",
          "evasion complains with the warning colour" },
        { "aggression 5\naim 1", [](gentity *e) { return e->NPC->stats.aggression == 5 && e->NPC->aim == 1; },
          nullptr, "the edges of 1..5 are taken" },
        { "movetype static", [](gentity *e) { return e->NPC->moveType == MT_STATIC; }, nullptr, "static" },
        { "movetype swim", [](gentity *e) { return e->NPC->moveType == MT_STATIC; }, nullptr,
          "an unknown movement word is static too" },
        { "movetype flyswim", [](gentity *e) { return e->NPC->moveType == MT_FLYSWIM; }, nullptr, "flyswim" },
        { "race biohulk", [](gentity *e) { return e->client->race == RACE_HARVESTER; }, nullptr,
          "biohulk is the harvester race" },
        { "rank ltjg", [](gentity *e) { return e->NPC->rank == RANK_LT_JG; }, nullptr, "ranks by word" },
        { "rank admiral", [](gentity *e) { return e->NPC->rank == RANK_CIVILIAN; }, nullptr,
          "any other rank word is civilian" },
        { "height 64", [](gentity *e) { return e->mins[2] == -24 && e->maxs[2] == 40 && e->client->standHeight == 40; },
          nullptr, "the height counts from 24 below the origin" },
        { "height 2147483647\ncrouchheight -2147483647",
          [](gentity *e) { return e->client->standHeight == 2147483623 && e->client->crouchHeight == -2147483647 - 1; },
          nullptr, "heights at the edges of the int range neither wrap nor overflow" },
        { "width 20\ncrouchheight 40",
          [](gentity *e) { return e->mins[0] == -20 && e->maxs[1] == 20 && e->client->crouchHeight == 16; }, nullptr,
          "width and crouch height" },
        { "snd vessik/misc", [](gentity *e) {
              // A folder is a null pointer until a key sets it, so the pointer is tested before
              // strcmp may read it.
              return e->client->clientInfo.customBasicSoundDir && !strcmp(e->client->clientInfo.customBasicSoundDir, "vessik");
          }, nullptr, "a sound folder is cut at its first slash" },
        { "sndcombat battle\nsndextra chatter\nsndkral hiss",
          [](gentity *e) {
              // The block has no "snd" key, so the basic folder must stay null: the other three
              // keys may not spill into it.
              const clientInfo_t &ci = e->client->clientInfo;
              return !ci.customBasicSoundDir && ci.customCombatSoundDir && !strcmp(ci.customCombatSoundDir, "battle") &&
                     ci.customExtraSoundDir && !strcmp(ci.customExtraSoundDir, "chatter") && ci.customKralSoundDir &&
                     !strcmp(ci.customKralSoundDir, "hiss");
          },
          nullptr, "each set of sounds takes its own folder" },
        { "playerTeam forge\nenemyTeam nobody",
          [](gentity *e) { return e->client->playerTeam == TEAM_FORGE && e->client->enemyTeam == 0; }, nullptr,
          "teams by word, none for an unknown word" },
        { "yawSpeed 0", [](gentity *e) { return e->NPC->stats.yawSpeed == 90; }, "bad yawSpeed in NPC 'T'",
          "a yaw speed must be positive" },
        { "walkSpeed -1\nrunSpeed 250", [](gentity *e) { return e->NPC->walkSpeed == 90 && e->NPC->runSpeed == 250; },
          "^3WARNING: bad walkSpeed in NPC 'T'", "speeds" },
        { "earshot -5\nvigilance 0.5",
          [](gentity *e) { return e->NPC->stats.earshot == 1024 && e->NPC->stats.vigilance == 0.5f; },
          "bad earshot in NPC 'T'", "float stats must not be negative" },
        { "behavior 44", [](gentity *e) { return e->NPC->defaultBehavior == 0; }, "^3WARNING: bad behavior in NPC 'T'",
          "states run 0..43" },
        { "scale 50\nscaleZ 120",
          [](gentity *e) { return e->client->modelScale[0] == 50 && e->client->modelScale[2] == 120; }, nullptr,
          "scale and one component" },
        { "fullName \"Ensign\\nKor\"", [](gentity *e) { return e->fullName && !strcmp(e->fullName, "Ensign\nKor"); },
          nullptr, "the full name turns \\n into a line break" },
        { "frobnicate 1 2 3\naim 4", [](gentity *e) { return e->NPC->aim == 4; },
          "WARNING: unknown keyword 'frobnicate' while parsing 'T'", "an unknown key skips its line only" },
        { "aim\nmove 2", [](gentity *e) { return e->NPC->aim == 3 && e->NPC->stats.move == 2; }, "unexpected EOF",
          "a value must stand on the key's line" },
        { "legsmodel kvwarden/blue",
          [](gentity *e) {
              // The model keeps its skin, "kvwarden/blue", while the set is named by the folder
              // alone. Records starts the index at -1, so 0 or more shows that a set was loaded,
              // from the file SetUp provides.
              return !strcmp(BG_ClientAnimFields(e->client).legsModel, "kvwarden/blue") &&
                     e->client->clientInfo.animFileIndex >= 0 &&
                     !Q_stricmp(animFileSets[e->client->clientInfo.animFileIndex].name, "kvwarden");
          },
          nullptr, "the legs model loads its folder's animation set" },
    };
    for (const Case &c : cases) {
        // The leading comment makes the parser skip to the name in every case, and the line breaks
        // around the keys let a row hold several lines.
        host.files["ext_data/NPCs.cfg"] = std::string("// a test block\nT\n{\n") + c.keys + "\n}\n";
        StartLevel();
        // Drops what the level start printed, so that the count of 1 below belongs to the parse.
        host.prints.clear();
        // A new entity for each row, so no value of an earlier block can satisfy a later test.
        gentity *e = Records();
        ASSERT_EQ(NPC_ParseDefinition("T", e), 1) << c.why;
        EXPECT_TRUE(c.holds(e)) << c.why;
        // A null message leaves the prints unchecked; it does not demand silence.
        if (c.message) {
            EXPECT_EQ(Prints(c.message), 1) << c.why << "\n" << host.AllPrints();
        }
    }
}

TEST_F(NpcCoreTest, DefaultsStandWhenTheTypeIsMissing) {
    StartLevel();
    gentity *e = Records();
    // The 0 only says that no block was found. The defaults are already in the record, so the
    // caller still has a complete body, with models, box and speeds.
    EXPECT_EQ(NPC_ParseDefinition("NoSuchType", e), 0);
    EXPECT_STREQ(BG_ClientAnimFields(e->client).headModel, "vessik");
    EXPECT_STREQ(BG_ClientAnimFields(e->client).torsoModel, "dravex");
    EXPECT_EQ(e->maxs[2], 32);
    EXPECT_EQ(e->NPC->runSpeed, 300);
    EXPECT_FLOAT_EQ(e->NPC->stats.vigilance, 0.1f);
}

TEST_F(NpcCoreTest, FirstBlockOfANameWinsAndExtensionsFollow) {
    host.files["ext_data/NPCs.cfg"] = "Dup { aim 2 }\n";
    // The .npc text is joined on behind the main file and the search stops at the first match, so
    // this "Dup" is never reached. The nested braces must not end the block "OnlyHere" early.
    host.files["ext_data/extra.npc"] = "Dup { aim 5 }\nOnlyHere {\n  aim 4\n  nested { ignored 1 }\n}\n";
    StartLevel();
    gentity *a = Records();
    ASSERT_EQ(NPC_ParseDefinition("dup", a), 1) << "names ignore case";
    EXPECT_EQ(a->NPC->aim, 2) << "the NPCs.cfg block comes first";
    gentity *b = Records();
    ASSERT_EQ(NPC_ParseDefinition("OnlyHere", b), 1) << "a .npc file's block is found after the main file";
    EXPECT_EQ(b->NPC->aim, 4);
}

TEST_F(NpcCoreTest, SkippedBlocksCountTheirBraces) {
    // Depth traced: "Before" opens 1, "inner" 2 and the first "Wanted" 3, then the braces close
    // back to 0. Only there does a word count as a block's name, so the second "Wanted" is the one
    // read.
    host.files["ext_data/NPCs.cfg"] = "Before {\n  inner { Wanted { aim 1 } }\n}\nWanted {\n  aim 5\n}\n";
    StartLevel();
    gentity *e = Records();
    ASSERT_EQ(NPC_ParseDefinition("Wanted", e), 1);
    EXPECT_EQ(e->NPC->aim, 5) << "a name inside another block's braces is no block";
}

TEST_F(NpcCoreTest, CutTextKeepsWhatWasRead) {
    // The text ends right after the value 2, with no closing brace, so the last token is complete
    // but the block is not.
    host.files["ext_data/NPCs.cfg"] = "Cut {\n  aim 5\n  move 2";
    StartLevel();
    gentity *e = Records();
    // A 0 here does not mean an untouched record: both keys read before the end are kept, as the
    // checks below show.
    EXPECT_EQ(NPC_ParseDefinition("Cut", e), 0);
    EXPECT_EQ(e->NPC->aim, 5);
    EXPECT_EQ(e->NPC->stats.move, 2);
    EXPECT_EQ(Prints("^1ERROR: unexpected EOF while parsing 'Cut'"), 1);
}

TEST_F(NpcCoreTest, OversizedDefinitionsEndTheLevelStart) {
    // Blanks are enough, as the length is checked and not the content. This size is already too
    // much for the main file alone.
    host.files["ext_data/NPCs.cfg"] = std::string(65536, ' ');
    EXPECT_THROW(StartLevel(), fakeGameError);
    // 40000 bytes pass for the main file, but with the 30000 of the extension the joined text
    // reaches 70000, so the error must come from the joining and name the extensions.
    host.files["ext_data/NPCs.cfg"] = std::string(40000, ' ');
    host.files["ext_data/big.npc"] = std::string(30000, ' ');
    try {
        StartLevel();
        ADD_FAILURE() << "the joined text is too large";
    } catch (const fakeGameError &e) {
        EXPECT_NE(std::string(e.what()).find("NPC extensions (*.npc) are too large"), std::string::npos);
    }
}

TEST_F(NpcCoreTest, SpawnerSoundFlagsKeepTheirFoldersEmpty) {
    host.files["ext_data/NPCs.cfg"] = "Loud {\n  snd crew\n  sndcombat battle/x\n}\n";
    StartLevel();
    gentity *e = Records();
    // Has to be set before the parse, which looks at the flag when it meets the sound keys.
    e->svFlags = int(unsigned(e->svFlags) | SVF_NO_COMBAT_SOUNDS);
    ASSERT_EQ(NPC_ParseDefinition("Loud", e), 1);
    // Only the combat folder is held back by the flag; "snd" in the same block is still taken.
    EXPECT_STREQ(e->client->clientInfo.customBasicSoundDir, "crew");
    EXPECT_EQ(e->client->clientInfo.customCombatSoundDir, nullptr);
}

TEST_F(NpcCoreTest, RandomCrewLookIsACrewman) {
    StartLevel();
    // The look depends on random draws, so several seeds are tried, each set just before the parse
    // so that a failing one can be repeated.
    for (int seed = 1; seed < 20; seed++) {
        srand(unsigned(seed));
        gentity *e = Records();
        ASSERT_EQ(NPC_ParseDefinition("random", e), 1);
        const char *legs = BG_ClientAnimFields(e->client).legsModel;
        EXPECT_TRUE(!strcmp(legs, "crewfemale") || !strcmp(legs, "crewthin")) << legs;
        // Both ends are allowed: the scale may be 87, 102 or anything between.
        EXPECT_GE(e->client->modelScale[0], 87);
        EXPECT_LE(e->client->modelScale[0], 102);
        EXPECT_EQ(e->client->playerTeam, TEAM_HELMORAN);
        EXPECT_EQ(e->NPC->rank, RANK_CREWMAN);
    }
}

TEST_F(NpcCoreTest, TeamWordsBothWays) {
    // Words are matched without regard to case, and no level is needed for it.
    EXPECT_EQ(G_TeamNumberByName("Velquor"), 9);
    // An unknown word gives 0 as well, so a caller can't tell a miss from the free team by the
    // number.
    EXPECT_EQ(G_TeamNumberByName(""), 0) << "the free team's empty word is never matched";
    EXPECT_EQ(G_TeamNumberByName("player (not valid)"), 14);
    EXPECT_STREQ(G_TeamNameByNumber(12), "forge");
    // A number without a team name gives an empty string and not null, so the result can be
    // compared directly.
    EXPECT_STREQ(G_TeamNameByNumber(15), "");
}
