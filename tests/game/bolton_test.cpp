// Bolt-ons: the definition file's blocks and its faults, attaching to a character's eight slots
// and to another entity's one, detaching, dropping one as a falling object, and the "boltOn"
// console command.
#include "game/g_cmds.h"
#include "game/g_physics.h"
#include "tests/game/game_fixture.h"

#include <string>
#include <vector>

namespace {

// Block("a", "scale -5\n") gives "a\n{\nscale -5\n}\n". The body must end with its own newline, or
// the closing brace would land on the last field's line. An empty body makes a block with no
// fields.
std::string Block(const std::string &name, const std::string &body = "") { return name + "\n{\n" + body + "}\n"; }

// The blocks are named def0 upwards in file order, so the number in a name is also its index in
// the table. Tests lean on this when they expect index 2 for "def2".
std::string Blocks(int count) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += Block("def" + std::to_string(i));
    return text;
}

} // namespace

class BoltOnTest : public GameTest {
protected:
    // Set by Start. A test that calls StartLevel directly must not use it.
    gentity *player = nullptr;

    // Starts a level with the file as given (none when null) and the player in it.
    void Start(const char *file) {
        // Null and an empty string differ: null erases the entry, so a file set by an earlier
        // Start in the same test cannot linger, while "" would leave a file that exists and is
        // empty.
        if (file)
            host.files["ext_data/boltOns.cfg"] = file;
        else
            host.files.erase("ext_data/boltOns.cfg");
        // Cleared before the level starts, because the definitions are parsed, and their faults
        // printed, during StartLevel. Clearing afterwards would throw away what the tests count.
        host.prints.clear();
        StartLevel(World() + "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 40\" }\n"
                             "{ \"classname\" \"info_notnull\" \"targetname\" \"crate\" \"origin\" \"64 0 8\" }\n");
        ge->ClientConnect(0, qtrue, eNEW);
        usercmd cmd{};
        ge->ClientEnter(0, &cmd, eNEW);
        player = &gameEntities[0];
        // The name shows up in the warnings and in the names of dropped objects, as in
        // "player_kit". It points at a literal, so nothing may write through it.
        player->targetname = const_cast<char *>("player");
    }
    // Literals and nullptr pick the pointer overload. This one serves the strings built by Block
    // and Blocks.
    void Start(const std::string &file) { Start(file.c_str()); }
    gentity *Crate() { return G_FindByField(nullptr, &gentity::targetname, "crate"); }
    // Counts the prints that contain the text, not its occurrences: a text found twice within one
    // print counts once.
    int Prints(const std::string &text) const {
        int n = 0;
        for (const std::string &p : host.prints)
            n += p.find(text) != std::string::npos;
        return n;
    }
    // Runs one server console command, with the command's own name as args[0], and returns only
    // what that command printed, since older prints are dropped first.
    std::string Server(std::vector<std::string> args) {
        host.args = std::move(args);
        host.prints.clear();
        ge->ServerConsoleCommand();
        return host.AllPrints();
    }
    // Takes the index as a definition or entity holds it, counted from CS_MODELS, and gives back
    // the path registered there.
    std::string ModelName(int index) const { return host.configStrings[CS_MODELS + index]; }
};

// ---- the file

TEST_F(BoltOnTest, BlocksFillTheirDefinitions) {
    Start("// tools first\n"
          "{{ {\n"   // tokens that begin with a brace before a name are passed over
          "fieldkit\n{\n"
          "  modelName models/boltOns/fieldkit.md3\n"
          "  targetModel 1\n  targetTag tag_hip\n"
          "  pitchOffset 10\n  yawOffset -20.5\n  rollOffset 3\n"
          "  xOffset 1\n  yOffset 2\n  zOffset -3\n"
          "  scaleY 50\n  tint 128\n  tintBlue 7\n  alpha 200\n"
          "  glow 5\n"   // unknown: ignored, its value too
          "}\n"
          "/* a second one */ HEADGEAR\n{\n  scale 120\n}\n");
    // Stops the test here on a wrong count, because the checks below would read rows that were
    // never filled. The count also shows that the stray braces made no block.
    ASSERT_EQ(numBoltOnDefs, 2);
    const boltOnDef_t &d = boltOnDefs[0];
    EXPECT_STREQ(d.name, "fieldkit");
    EXPECT_EQ(ModelName(d.modelIndex), "models/boltOns/fieldkit.md3");
    EXPECT_EQ(d.targetModel, 1);
    EXPECT_STREQ(d.targetTag, "tag_hip");
    EXPECT_FLOAT_EQ(d.angleOffsets[0], 10);
    EXPECT_FLOAT_EQ(d.angleOffsets[1], -20.5f);
    EXPECT_FLOAT_EQ(d.angleOffsets[2], 3);
    EXPECT_FLOAT_EQ(d.originOffset[0], 1);
    EXPECT_FLOAT_EQ(d.originOffset[2], -3);
    EXPECT_FLOAT_EQ(d.scale[0], 100) << "scale not given stays 100";
    // scaleY touches index 1 alone, so index 0 keeps the default of 100.
    EXPECT_FLOAT_EQ(d.scale[1], 50);
    EXPECT_FLOAT_EQ(d.tint[0], 128);
    // "tint 128" sets the colour as a whole, and the later tintBlue replaces only index 2: index 0
    // stays 128 while index 2 becomes 7.
    EXPECT_FLOAT_EQ(d.tint[2], 7);
    EXPECT_EQ(d.alpha, 200);
    EXPECT_STREQ(boltOnDefs[1].name, "HEADGEAR");
    // A plain "scale" reaches the last axis too.
    EXPECT_FLOAT_EQ(boltOnDefs[1].scale[2], 120);
    EXPECT_EQ(G_BoltOnIndex("headgear"), 1) << "names are matched ignoring case";
    EXPECT_EQ(Prints("Parsing ext_data/boltOns.cfg\n"), 1);
}

TEST_F(BoltOnTest, FaultsInTheFileAreReportedAndTheLoadKeepsWhatWasRead) {
    // loaded is the table's count after the load, and print is a piece of text that exactly one
    // print must contain, or null for no check. In the first case a is counted, b stops the load
    // and c is never reached, which leaves 1.
    struct Case {
        std::string file;
        int loaded;
        const char *print;
        const char *why;
    } cases[] = {
        { Block("a") + Block("b", "targetModel 8\n") + Block("c"), 1,
          "WARNING boltOn b has targetModel out of range (<0 or >= 8)\n",
          "a target model the client cannot pick ends the load before its block" },
        { Block("a", "targetModel -1\n"), 0, "WARNING boltOn a has targetModel out of range", "below 0 too" },
        { Block("a", "scale -5\n"), 1, "bad scale in boltOn 'a'\n", "a negative size is ignored" },
        { Block("a") + "b\n{\n  alpha 3\n", 1, "^1ERROR: unexpected EOF while parsing 'b'\n",
          "a block without its brace at the end is not counted" },
        { "a\n  modelName x\n}\n", 0, "required string '{' missing\n", "a name without its block ends the load" },
        { Block("a", "alpha\n  scale 50\n"), 1, "unexpected EOF\n", "a number missing from its line" },
        { Block("a", "modelName ../../etc/passwd\n"), 1, "bad modelName in boltOn 'a'\n",
          "a model path may not climb out of the game folder" },
        { Block("a", "modelName \"x;quit\"\n"), 1, "bad modelName in boltOn 'a'\n",
          "nor carry a command separator" },
        { Blocks(64), 64, nullptr, "sixty-four blocks fill the table" },
    };
    for (const Case &c : cases) {
        // Each case loads a whole new level, so the count must start again from zero on every load
        // for these numbers to hold.
        Start(c.file);
        EXPECT_EQ(numBoltOnDefs, c.loaded) << c.why;
        if (c.print) {
            EXPECT_EQ(Prints(c.print), 1) << c.why << "\n" << host.AllPrints();
        }
    }
    // The loop leaves only its last file's table behind, so checks on field values need a load of
    // their own.
    Start(Block("a", "scale -5\n"));
    EXPECT_FLOAT_EQ(boltOnDefs[0].scale[0], 100);
    Start(Block("a", "modelName ../../etc/passwd\n"));
    EXPECT_EQ(boltOnDefs[0].modelIndex, 0) << "the refused name registers no model";
    Start(Block("a", "alpha\n  scale 50\n"));
    // "alpha" has no number on its line. Had the next line still been read, the scale would be 50.
    EXPECT_FLOAT_EQ(boltOnDefs[0].scale[0], 100) << "the line after the missing number is lost with it";
}

TEST_F(BoltOnTest, AMissingFileLeavesNoDefinitions) {
    host.files["ext_data/NPCs.cfg"] = "";   // the NPC definitions are there: only the bolt-ons are missing
    Start(nullptr);
    EXPECT_EQ(numBoltOnDefs, 0);
    EXPECT_EQ(Prints("file not found\n"), 1);
    // With an empty table the lookup still ends in a proper error that names what was asked for.
    EXPECT_EQ(ErrorOf([&] { G_AttachBoltOn(player, "anything"); }), "ERROR: Unknown boltOn name: anything!\n");
}

TEST_F(BoltOnTest, FilesBeyondTheLimitsStopTheLevel) {
    // Each file is one step over a limit: 65 blocks for 64 rows, more than 65536 characters, a
    // 32-character name and a 20-character tag. The two strings fail because their buffers also
    // need room for the terminating zero.
    struct Case { std::string file, error; } cases[] = {
        { Blocks(65), "ERROR:  Too many boltOns (64) in boltOn.cfg!\n" },
        { Block("a") + std::string(65536, ' '), "ext_data/boltOns.cfg is too large" },
        { Block(std::string(32, 'n')),
          "ext_data/boltOns.cfg: String dest buffer too small to hold string \"" + std::string(32, 'n') + "\"" },
        { Block("a", "targetTag " + std::string(20, 't') + "\n"),
          "ext_data/boltOns.cfg: String dest buffer too small to hold string \"" + std::string(20, 't') + "\"" },
    };
    for (const Case &c : cases) {
        host.files["ext_data/boltOns.cfg"] = c.file;
        // StartLevel is called directly because the level stops while loading, so no player could
        // enter it.
        EXPECT_EQ(ErrorOf([&] { StartLevel(World()); }), c.error);
    }
    // The longest strings that fit, 31 and 19 characters, guard against a limit that is one too
    // strict.
    host.files["ext_data/boltOns.cfg"] = Block(std::string(31, 'n')) + Block("a", "targetTag " + std::string(19, 't') + "\n");
    StartLevel(World());
    EXPECT_EQ(numBoltOnDefs, 2) << "names that just fit are kept";
}

// ---- slots

TEST_F(BoltOnTest, CharactersCarryEightAndOtherEntitiesOne) {
    // Ten definitions are two more than a character can wear, so def8 can be refused for lack of
    // room and def9 is known but never worn.
    Start(Blocks(10));
    // slot is what G_AttachBoltOn returns: the slot used, or MAX_BOLTON_SLOTS when nothing was
    // attached. The steps build on each other, so their order matters: the refused second def0
    // takes no slot, and def2 therefore lands in slot 2.
    struct Step { const char *name; int slot; const char *warning; const char *why; } steps[] = {
        { "def0", 0, nullptr, "the first free slot" },
        { "def1", 1, nullptr, "the next" },
        { "def0", MAX_BOLTON_SLOTS, "WARNING: player already has boltOn turned on!\n", "already worn" },
        { "", MAX_BOLTON_SLOTS, nullptr, "no name" },
        { "def2", 2, nullptr, "" }, { "def3", 3, nullptr, "" }, { "def4", 4, nullptr, "" },
        { "def5", 5, nullptr, "" }, { "def6", 6, nullptr, "" }, { "def7", 7, nullptr, "all eight worn" },
        { "def8", MAX_BOLTON_SLOTS, "WARNING: player out of free boltOn slots! (MAX = 8)\n", "no ninth" },
    };
    for (const Step &s : steps) {
        // Without this a warning from an earlier step could be counted for a later one.
        host.prints.clear();
        EXPECT_EQ(G_AttachBoltOn(player, s.name), s.slot) << s.why;
        if (s.warning) {
            EXPECT_EQ(Prints(s.warning), 1) << s.why;
        }
    }
    EXPECT_EQ(G_FindBoltOnSlot(player, "DEF3"), 3);
    // A definition that exists but is not worn gives MAX_BOLTON_SLOTS, not an error.
    EXPECT_EQ(G_FindBoltOnSlot(player, "def9"), MAX_BOLTON_SLOTS);

    // An empty slot before the one that holds it lets a second copy on.
    G_DetachBoltOn(player, "def0");
    EXPECT_EQ(player->client->boltOnSlots[0].index, BOLTON_EMPTY);
    // Written straight into the slot, because attaching would refuse the duplicate. Now def1 sits
    // in slots 1 and 5 while slot 0 is empty.
    player->client->boltOnSlots[5].index = G_BoltOnIndex("def1");
    // The search meets the empty slot 0 before the def1 in slot 1 and takes it, so three slots now
    // hold def1: 0, 1 and 5.
    EXPECT_EQ(G_AttachBoltOn(player, "def1"), 0);
    G_DetachBoltOn(player, "def1");
    int left = 0;
    for (const boltOnSlot_t &slot : player->client->boltOnSlots)
        left += slot.index == G_BoltOnIndex("def1");
    EXPECT_EQ(left, 0) << "detaching empties every slot that holds it";

    // The crate has no client, so its bolt-on is kept in the entity's own boltOn field, and slot 0
    // is the only number it can return.
    gentity *crate = Crate();
    ASSERT_TRUE(crate);
    EXPECT_EQ(G_AttachBoltOn(crate, "def4"), 0);
    EXPECT_EQ(G_AttachBoltOn(crate, "def4"), 0) << "no warning for the single slot";
    EXPECT_EQ(G_AttachBoltOn(crate, "def5"), 0);
    EXPECT_EQ(crate->boltOn.index, G_BoltOnIndex("def5")) << "it replaces what the slot held";
    G_DetachBoltOn(crate, "def4");
    EXPECT_EQ(crate->boltOn.index, G_BoltOnIndex("def5")) << "only the definition it holds is detached";
    G_DetachBoltOn(crate, "def5");
    EXPECT_EQ(crate->boltOn.index, BOLTON_EMPTY);
    EXPECT_EQ(ErrorOf([&] { G_DetachBoltOn(crate, "nothing"); }), "ERROR: Unknown boltOn name: nothing!\n");
}

TEST_F(BoltOnTest, EmptiedSlotsKeepTheirBeamAndSavedIndexesOutsideTheTableNameNothing) {
    Start(Blocks(64));   // the table's rows past the next file's end keep their old names
    Start(Blocks(2));
    // Taken after the second Start, since every Start sets the player up anew.
    boltOnSlot_t &slot = player->client->boltOnSlots[0];
    G_AttachBoltOn(player, "def1");
    slot.frame = 7;
    slot.beamTime = 1234;
    slot.beamFlags = 1;
    G_DetachBoltOn(player, "def1");
    // Detaching resets the index and the frame but leaves both beam fields as they were, so a slot
    // must not be wiped as a whole.
    EXPECT_EQ(slot.index, BOLTON_EMPTY);
    EXPECT_EQ(slot.frame, 0);
    EXPECT_EQ(slot.beamTime, 1234);
    EXPECT_EQ(slot.beamFlags, 1);

    // A saved game made with a longer file can hold an index the table no longer has.
    slot.index = 40;
    // Row 40 still reads "def40" from the longer file, though the count is now 2. A search by name
    // alone would match it, so the index has to be checked against the count first.
    EXPECT_EQ(G_FindBoltOnSlot(player, "def40"), MAX_BOLTON_SLOTS);
    // A negative index would read in front of the table, so the lookup has to pass over it as
    // well.
    player->client->boltOnSlots[1].index = -3;
    EXPECT_EQ(G_FindBoltOnSlot(player, "def0"), MAX_BOLTON_SLOTS);

    G_EmptyBoltOnSlots(player);
    // boltOnCount holds the number of the current slot, and MAX_BOLTON_SLOTS, one past the last
    // slot, stands for none.
    EXPECT_EQ(player->boltOnCount, MAX_BOLTON_SLOTS) << "no current slot";
    EXPECT_EQ(player->boltOn.index, BOLTON_EMPTY);
    // The out-of-range 40 and -3 are replaced along with everything else.
    for (const boltOnSlot_t &s : player->client->boltOnSlots)
        EXPECT_EQ(s.index, BOLTON_EMPTY);
}

TEST_F(BoltOnTest, ReleasedBoltOnFallsAsANamedObject) {
    Start(Block("kit", "modelName models/boltOns/kit.md3\n") + Block("other"));
    const int slotNumber = G_AttachBoltOn(player, "kit");
    boltOnSlot_t &slot = player->client->boltOnSlots[slotNumber];
    // Where the client game drew it last.
    slot.origin[0] = 10, slot.origin[1] = 20, slot.origin[2] = 50;
    slot.angles[1] = 90;
    slot.frame = 3;
    // "other" is defined but not worn, which is no error: the call leaves without making an
    // entity.
    G_ReleaseBoltOnAsEntity(player, "other");
    EXPECT_EQ(G_FindByField(nullptr, &gentity::targetname, "player_other"), nullptr) << "not worn: nothing drops";

    G_ReleaseBoltOnAsEntity(player, "kit");
    // The object's name is the carrier's targetname, an underscore and the definition's name.
    gentity *object = G_FindByField(nullptr, &gentity::targetname, "player_kit");
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->classname, "object");
    EXPECT_EQ(object->owner, player);
    EXPECT_EQ(ModelName(object->state.modelindex), "models/boltOns/kit.md3");
    EXPECT_EQ(object->state.frame, 3);
    // The position, angles and frame come from the slot, not from the carrier, so the object
    // appears where the bolt-on was last drawn.
    EXPECT_FLOAT_EQ(object->currentOrigin[1], 20);
    EXPECT_FLOAT_EQ(object->state.angles[1], 90);
    EXPECT_EQ(object->state.pos.trType, TRJ_FALL) << "it falls from there";
    EXPECT_FLOAT_EQ(object->mins[0], -4);
    EXPECT_FLOAT_EQ(object->maxs[2], 4);
    // No frame has run since the release, so level.time is still the moment of the drop.
    EXPECT_EQ(object->thinkTime, level.time + 100);
    EXPECT_EQ(slot.index, BOLTON_EMPTY) << "and the carrier no longer wears it";

    // A carrier without a name gives the object the bolt-on's name after an underscore.
    gentity *crate = Crate();
    // The crate is looked up first, because without its name Crate() could no longer find it.
    crate->targetname = nullptr;
    G_AttachBoltOn(crate, "kit");
    G_ReleaseBoltOnAsEntity(crate, "kit");
    EXPECT_TRUE(G_FindByField(nullptr, &gentity::targetname, "_kit"));
}

// ---- the console command

TEST_F(BoltOnTest, ConsoleCommandAddsRemovesAndAnimates) {
    Start(Blocks(3));
    Server({ "boltOn", "add", "def2" });
    // boltOnCount is a slot number and not a tally: after one bolt-on it is 0, after two it is 1.
    EXPECT_EQ(player->boltOnCount, 0);
    EXPECT_EQ(player->client->boltOnSlots[0].index, 2);
    // Both the command and its first word are matched ignoring case.
    Server({ "BoltOn", "ADD", "def1" });
    EXPECT_EQ(player->boltOnCount, 1) << "the new slot becomes the current one";

    // Acts on the current slot, which is slot 1 since def1 was added.
    Server({ "boltOn", "frame", "10" });
    const boltOnSlot_t &slot = player->client->boltOnSlots[1];
    EXPECT_EQ(slot.startFrame, 0);
    EXPECT_EQ(slot.endFrame, 10);
    // Twenty frames of 50 ms make one second. The slot has to reach frame 10 within it and then
    // stay there, not run past.
    for (int t = 1; t <= 20; t++)
        ge->RunLevelFrame(level.time + 50);
    EXPECT_EQ(slot.frame, 10) << "the slot is stepped to its end frame";

    Server({ "boltOn", "remove", "def2" });
    EXPECT_EQ(player->client->boltOnSlots[0].index, BOLTON_EMPTY);
    // Removing def2 leaves a gap at slot 0. The others are not moved down, so slot numbers stay
    // good.
    EXPECT_EQ(player->client->boltOnSlots[1].index, 1);

    // A typing error at the console is reported and the level goes on.
    EXPECT_EQ(Server({ "boltOn", "add", "nonesuch" }), "ERROR: Unknown boltOn name: nonesuch!\n");
    // The failed add leaves no current slot, although def1 is still worn in slot 1.
    EXPECT_EQ(player->boltOnCount, MAX_BOLTON_SLOTS);
    EXPECT_EQ(Server({ "boltOn", "remove", "nonesuch" }), "ERROR: Unknown boltOn name: nonesuch!\n");
    EXPECT_EQ(player->client->boltOnSlots[1].index, 1);
}
