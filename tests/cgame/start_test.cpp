// Level start, media registration and shutdown.
#include "cgame_fixture.h"
#include "npc/npc_local.h"

#include <algorithm>
#include <cstring>

namespace {
// Compares whole strings, so a test has to give the full path with its extension: "lower.mdr"
// alone would not match "models/players/dravex/lower.mdr".
bool Has(const std::vector<std::string> &texts, const std::string &text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// While it lives, the game's file slots serve a one-line animation file for every name that
// holds `match` and find nothing else. It counts the files served and closed, so a test can tell
// that the loader let go of every handle it was given.
class ServedAnimations {
public:
    // The lambdas capture nothing and reach their state through the static accessors below, so all
    // instances share one set of counters and only one should be alive at a time. The pointer is
    // kept, not the text: match has to outlive the object, as a string literal does.
    explicit ServedAnimations(const char *match) {
        Match() = match;
        Opened() = Closed() = 0;
        gameImports.OpenFile = [](const char *name, fileHandle_t *f, fsMode_t) {
            *f = 0;
            // The match may stand anywhere in the name, so "/animation.cfg" serves every folder's
            // file while a full path serves just one. A refused name leaves the handle at 0 and is
            // not counted as opened.
            if (!strstr(name, Match()))
                return -1;
            // There is one read position for all files, and each open rewinds it. Files therefore
            // have to be read one after another; opening a second in the middle of the first would
            // start the first again.
            Served() = 0;
            Opened()++;
            *f = kHandle;
            // The length leaves out the terminating zero: 21 bytes, the 20 visible characters and
            // the newline.
            return int(sizeof kText - 1);
        };
        gameImports.ReadFromFile = [](void *buffer, int length, fileHandle_t) {
            // Copies no more than what is left: a first request for 100 bytes gets 21, the next
            // gets 0, which reads as the end of the file. As long as the requested length is not
            // negative, the position stays within the text and the unsigned subtraction cannot
            // wrap.
            const int n = std::min(length, int(sizeof kText - 1 - Served()));
            memcpy(buffer, kText + Served(), size_t(n));
            Served() += size_t(n);
            return n;
        };
        gameImports.CloseFile = [](fileHandle_t f) {
            // A close of handle 0, the one a refused open hands out, is not counted; otherwise it
            // could cancel out a served file that was left open.
            if (f == kHandle)
                Closed()++;
        };
    }
    int FilesServed() const { return Opened(); }
    // Valid at any moment while the object lives; the tests ask after Start() has returned, when
    // every served handle should have come back and the difference is 0.
    int FilesLeftOpen() const { return Opened() - Closed(); }
    ~ServedAnimations() {
        // The slots are set to null, not to what they held before. With two overlapping objects,
        // the first to go would take the file functions away from the other.
        gameImports.OpenFile = nullptr;
        gameImports.ReadFromFile = nullptr;
        gameImports.CloseFile = nullptr;
    }

private:
    static constexpr char kText[] = "BOTH_STAND1 0 1 0 10\n";
    static constexpr fileHandle_t kHandle = 1;
    // Static locals keep their values from one test to the next, which is why the constructor
    // zeroes the two counters before it installs the slots.
    static int &Opened() {
        static int opened;
        return opened;
    }
    static int &Closed() {
        static int closed;
        return closed;
    }
    static const char *&Match() {
        static const char *match;
        return match;
    }
    static size_t &Served() {
        static size_t served;
        return served;
    }
};
} // namespace

TEST_F(CgameTest, StartRegistersTheLoadingArtFirst) {
    // The calls are compared by their index from 0 below, so whatever the set-up has recorded must
    // be dropped before the start.
    host.Forget();
    Start();
    const std::pair<int, const char *> first[] = {
        { CG_R_LOAD_SHADER_NOMIP, "gfx/2d/charsgrid_med" }, { CG_R_LOAD_SHADER_NOMIP, "gfx/2d/chars_medium" },
        { CG_R_LOAD_SHADER_NOMIP, "gfx/2d/chars_tiny" },    { CG_R_LOAD_SHADER_NOMIP, "gfx/2d/chars_big" },
        { CG_R_LOAD_SHADER, "white" },                      { CG_R_LOAD_SHADER_NOMIP, "menu/common/corner_ul_18_22" },
    };
    for (size_t i = 0; i < std::size(first); i++) {
        // Both the kind of call and its text must agree at each index. A new host call of any kind
        // placed ahead of this art during the start shifts the list and fails the test.
        EXPECT_EQ(host.calls[i].call, first[i].first) << i;
        EXPECT_EQ(host.calls[i].text, first[i].second) << i;
    }
    const std::vector<std::string> commands = host.Texts(CG_REGISTER_COMMAND);
    // An ASSERT, because commands[27] below would read past the end of a shorter list. Index 27 is
    // the last of the 28 own commands; the server game's nine fill 28 to 36.
    ASSERT_EQ(commands.size(), 37u) << "28 of its own, then nine for the server game";
    EXPECT_EQ(commands.front(), "testgun");
    EXPECT_EQ(commands[27], "restore_lumidrome_mapname");
    EXPECT_EQ(commands.back(), "viewobjective");
    EXPECT_EQ(cg.weaponSelect, 1);
    EXPECT_EQ(cg.loadingText[0], 0) << "the loading text is cleared once the level is up";
    EXPECT_EQ(cg.loadingStep, 9);
    EXPECT_EQ(cg.levelMediaRegistered, 1);
}

TEST_F(CgameTest, TheHostIsToldOnceWhenTheLoadingStepsAreDone) {
    // The host may pass over steps asked for close together; told that the steps are done, it
    // draws the last one, so the screen left up until the level shows is the finished one.
    host.Forget();
    Start();
    std::vector<intptr_t> marks;
    for (const fakeCgameCall &c : host.calls)
        if (c.call == CG_REDRAW_SCREEN) {
            ASSERT_EQ(c.words.size(), 1u);
            marks.push_back(c.words[0]);
        }
    // At least one step and the final mark; this also keeps back() from being called on an empty
    // list.
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks.back(), 1);
    // Together with the check on back(), a single 1 proves that no step is announced after the
    // host was told the steps are done.
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 1), 1) << "every other call is a step";
}

TEST_F(CgameTest, ServerInfoNamesTheWorldAndMusicStarts) {
    // The strings must be in place before Start(), which reads them once. They hold
    // backslash-separated pairs, key then value, so mapname gives "lab" and from it
    // "maps/lab.bsp".
    host.configStrings[0] = "\\mapname\\lab\\dmflags\\8\\timelimit\\20";
    host.configStrings[CS_MUSIC] = "music/intro.mp3   music/loop.mp3";
    Start();
    EXPECT_EQ(host.Texts(CG_CM_LOAD_COLLISION_MAP), std::vector<std::string>{ "maps/lab.bsp" });
    EXPECT_EQ(host.Texts(CG_R_LOADWORLDMAP), std::vector<std::string>{ "maps/lab.bsp" });
    // Three spaces separate the two tracks in the config string but one does here: the names are
    // taken apart and the padding is not passed on.
    EXPECT_EQ(host.Texts(CG_S_START_MUSIC), std::vector<std::string>{ "music/intro.mp3 music/loop.mp3" });
    EXPECT_EQ(cgLevel.dmflags, 8);
    EXPECT_EQ(cgLevel.timelimit, 20);
}

TEST_F(CgameTest, SoundConfigstringsSkipStarsStopAtTheFirstGapAndShowMostNames) {
    // Strings 1 to 33 are filled and 34 stays empty, so number 35 lies behind the first gap. The
    // run goes past 32 to include the one name that is not shown.
    for (int n = 1; n <= 33; n++)
        host.configStrings[CS_SOUNDS + n] = "sound/s" + std::to_string(n) + ".wav";
    host.configStrings[CS_SOUNDS + 2] = "*falling.wav";
    host.configStrings[CS_SOUNDS + 35] = "sound/after_the_gap.wav";
    Start();
    EXPECT_NE(cgLevel.soundPrecache[1], 0);
    EXPECT_EQ(cgLevel.soundPrecache[2], 0) << "a name beginning with '*' is the body's own sound";
    EXPECT_NE(cgLevel.soundPrecache[3], 0) << "and does not end the loop";
    EXPECT_FALSE(Has(host.Texts(CG_S_REGISTER_SFX), "sound/after_the_gap.wav"));

    auto indexOf = [&](const std::string &path) {
        for (size_t i = 0; i < host.calls.size(); i++)
            if (host.calls[i].call == CG_S_REGISTER_SFX && host.calls[i].text == path)
                return i;
        return size_t(0);
    };
    // Looks at the call just before each registration. For sound 31 it is the redraw that shows
    // its name; for sound 32 it is the registration of sound 31, since no redraw came between
    // them.
    EXPECT_EQ(host.calls[indexOf("sound/s31.wav") - 1].call, CG_REDRAW_SCREEN) << "names are shown";
    EXPECT_EQ(host.calls[indexOf("sound/s32.wav") - 1].call, CG_S_REGISTER_SFX) << "but not every 32nd";
}

TEST_F(CgameTest, ConfigStringIndexOutsideTheTableIsFatal) {
    for (int index : { -1, 1024 })
        EXPECT_EQ(FatalOf([&] { CG_ConfigString(index); }), "CG_ConfigString: bad index: " + std::to_string(index));
}

TEST_F(CgameTest, ItemPrecacheStringsRegisterTheirSounds) {
    struct Case { const char *precache; std::vector<std::string> sounds; bool fatal; const char *why; } cases[] = {
        { "sound/one.wav sound/two.wav", { "sound/one.wav", "sound/two.wav" }, false, "one space between paths" },
        { "sound/one.wav  sound/two.wav", { "sound/one.wav" }, true, "two spaces leave an empty token" },
        { "models/items/box.md3", {}, false, "a model path registers no sound" },
    };
    // itemList is global and outlives the test, so the real entry is put back at the end.
    const itemEntry_t saved = itemList[5];
    for (const Case &c : cases) {
        // Starts from a cleared entry, so no sound or model of the real item 5 mixes with the ones
        // under test.
        itemList[5] = itemEntry_t{};
        itemList[5].classname = const_cast<char *>("item_test");
        itemList[5].unused[0] = const_cast<char *>(c.precache);
        host.Forget();
        const std::string error = FatalOf([] { PrecacheItem(5); });
        EXPECT_EQ(error, c.fatal ? "PrecacheItem: item_test has bad precache string" : "(no error)") << c.why;
        // Checked for the fatal case too: the tokens are handled from left to right, so
        // "sound/one.wav" is already registered when the empty token after it raises the error.
        EXPECT_EQ(host.Texts(CG_S_REGISTER_SFX), c.sounds) << c.why;
    }
    itemList[5] = saved;
}

TEST_F(CgameTest, OnlyTheFirstStartAfterAShutdownClearsTheFrameState) {
    Start();
    // Any nonzero value would do as a marker: it survives a start that keeps the frame state and
    // reads 0 after one that clears it.
    cg.zoomed = 1;
    Start();
    EXPECT_EQ(cg.zoomed, 1) << "a second start keeps the frame state";
    vmMain(CG_SHUTDOWN_MODULE, 0, 0, 0, 0, 0, 0, 0, 0);
    Start();
    EXPECT_EQ(cg.zoomed, 0);
}

TEST_F(CgameTest, AClientWithoutItsModelsGetsTheDefaultBody) {
    static gentity entities[MAX_GENTITIES];
    static gameClient_t client;
    // Static storage keeps the values of an earlier run of this test in the same process, so it is
    // cleared by hand.
    memset(entities, 0, sizeof entities);
    memset(&client, 0, sizeof client);
    strcpy(client.clientInfo.modelName, "nobody");
    entities[0].client = &client;
    gameEntities = entities;
    // Both formats of the legs have to be missing; with only one gone the other could still load
    // and the default body would not be needed.
    host.missing = { "models/players/nobody/lower.mdr", "models/players/nobody/lower.md3" };
    {
        // The default body's animations come through the game's file slots.
        const ServedAnimations served("models/players/dravex/animation.cfg");
        Start();
        EXPECT_GT(served.FilesServed(), 0);
        EXPECT_EQ(served.FilesLeftOpen(), 0) << "every animation file read is closed";
    }
    const std::vector<std::string> models = host.Texts(CG_R_LOAD_MODEL);
    EXPECT_TRUE(Has(models, "models/players/dravex/lower.mdr"));
    EXPECT_TRUE(Has(models, "models/players/vessik/head.md3"));
    EXPECT_EQ(client.clientInfo.media[CI_INFO_VALID], 1);
    EXPECT_NE(cgLevel.playerClientInfoWords.media[CI_LEGS_MODEL], 0) << "the player's copy holds the defaults";
}

TEST_F(CgameTest, ItemSoundsFollowTheItemPresenceString) {
    const itemEntry_t saved3 = itemList[3], saved6 = itemList[6];
    itemList[3].pickupSound = const_cast<char *>("sound/items/three.wav");
    itemList[6].pickupSound = const_cast<char *>("sound/items/six.wav");
    // One character for each item number, counted from 0: the '1' at index 3 marks item 3. The
    // string ends there, so item 6 has no character at all.
    host.configStrings[CS_ITEMS] = "0001";
    Start();
    const std::vector<std::string> sounds = host.Texts(CG_S_REGISTER_SFX);
    EXPECT_TRUE(Has(sounds, "sound/items/three.wav"));
    EXPECT_FALSE(Has(sounds, "sound/items/six.wav")) << "items past the end of the string are absent";
    itemList[3] = saved3;
    itemList[6] = saved6;
}

// An NPC spawner marked for precache has its definition's body, voices and team media registered at
// the level start, before its NPC exists; a spawner without the mark, and the "random" type, do not.
TEST_F(CgameTest, MarkedNpcSpawnersPrecacheTheirDefinition) {
    static gentity entities[MAX_GENTITIES];
    memset(entities, 0, sizeof entities);
    static char guard[] = "Guard", random[] = "random", quiet[] = "Quiet";
    // Two layouts of the opening brace are used, on the name's line and on the next, and Guard
    // stands second, so the search has to get past another definition to find it.
    Q_strncpyz(npcDefinitionText,
               "Quiet { legsmodel quietlegs }\n"
               "Guard\n{\n  headmodel none\n  legsmodel guardlegs\n  torsomodel guardtorso\n  aim 4\n"
               "  playerTeam ombrix\n  sndcombat guardvoice/fight\n}\n",
               NPC_DEFINITION_TEXT_SIZE);
    // 0x800 is the precache mark. Entity 5 has the mark and a defined type, 6 has the mark but the
    // type "random", and 7 has a defined type without the mark.
    entities[5].svFlags = 0x800;
    entities[5].NPC_type = guard;
    entities[6].svFlags = 0x800;
    entities[6].NPC_type = random;
    entities[7].NPC_type = quiet;   // not marked
    gameEntities = entities;
    {
        // Every body's animations come through the game's file slots.
        const ServedAnimations served("/animation.cfg");
        Start();
        EXPECT_GT(served.FilesServed(), 0);
        EXPECT_EQ(served.FilesLeftOpen(), 0) << "every animation file read is closed";
    }
    // The definition text is global; emptied here so that the next test does not find Guard and
    // Quiet in it.
    npcDefinitionText[0] = '\0';
    const std::vector<std::string> models = host.Texts(CG_R_LOAD_MODEL);
    // Searches for a part of the path, ending at the dot, so either model format, .mdr or .md3, is
    // accepted.
    auto registered = [&](const char *part) {
        return std::any_of(models.begin(), models.end(), [&](const std::string &m) { return m.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(registered("players/guardlegs/lower.")) << "the legs of the definition";
    EXPECT_TRUE(registered("players/guardtorso/upper.")) << "the torso of the definition";
    EXPECT_FALSE(registered("quietlegs"))
        << "an unmarked spawner is not precached";
    const std::vector<std::string> sounds = host.Texts(CG_S_REGISTER_SFX);
    EXPECT_TRUE(Has(sounds, "sound/enemies/ombrix/ombrixbeam.wav")) << "the team's media";
    // rfind with position 0 is a prefix test. "guardvoice/fight" has to lead to files under
    // sound/voice/guardvoice/; which ones is left open.
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(),
                            [](const std::string &s) { return s.rfind("sound/voice/guardvoice/", 0) == 0; }))
        << "the combat voices from the folder before the slash";
}
