// The precache lists and script sounds: what a list registers and records, its limits, the
// voice-path rules for the two genders, and which caption or dialogue box a line shows.
#include "tests/script/glue/script_fixture.h"
#include "cgame/cg_game.h"
#include "shared/q_string.h"

#include <cstring>

namespace {

class PrecacheTest : public ScriptTest {
protected:
    // Looks for an exact match among the host's configstrings, which hold models as well as
    // sounds.
    bool Registered(const std::string &name) const {
        for (const std::string &s : host.configStrings)
            if (s == name)
                return true;
        return false;
    }
    int Index(const char *name) { return G_SoundConfigIndex(name); }
};

TEST_F(PrecacheTest, ListsRecordSoundsTextsAndSpeakers) {
    // Both lists must be in the host's files before StartLevel, which reads them. The doubled
    // backslash in the sign's text puts a backslash and an n into the file, not a line break.
    host.files["real_scripts/testmap/behaved.pre"] =
        "// the map's dialogue\n"
        "sound/voice/vessik/line1.mp3 \"Hello there, ensign\" VESSIK\n"
        "sound/voice/crew/quiet.wav NOTEXT\n"
        "@SIGN_1 \"Deck one\\nBridge\"\n"
        "sound/voice/crew/low.wav \"lower case\" vessik\n"
        "sound/voice/crew/bare.wav two words more\n"
        "/* a block\n comment */\n"
        "trv missingpath\n"
        "sound/voice/crew/alone.wav\n";
    host.files["real_scripts/testmap/extra.pre"] = "sound/voice/crew/extra.wav \"from extra\"\n";
    StartLevel();
    player = Begin();

    // Stops the test here if too few records exist, before the checks below index into them.
    ASSERT_GE(numPrecacheSounds, 5);
    EXPECT_STREQ(precacheSounds[0].path, "sound/voice/vessik/line1.wav") << "cut at the dot, .wav added";
    EXPECT_STREQ(precacheSounds[0].key, "@wav0");
    EXPECT_EQ(precacheSounds[0].speaker, SPEAKER_VESSIK);
    EXPECT_NE(speakerTable[SPEAKER_VESSIK].headModel, 0) << "the speaker's head is registered";
    EXPECT_TRUE(Registered("models/players/vessik/head.md3"));
    EXPECT_TRUE(Registered("sound/voice/vessik/line1.wav"));
    // The sound without a caption gets a record but no text, so the two tables do not run in step:
    // sound 1 is quiet.wav, while text 1 is the sign.
    EXPECT_STREQ(precacheSounds[1].key, "") << "NOTEXT: no caption";
    EXPECT_STREQ(precacheTexts[0].text, "Hello there, ensign") << "a quoted text keeps its blanks";
    EXPECT_STREQ(precacheTexts[1].key, "@SIGN_1");
    EXPECT_STREQ(precacheTexts[1].text, "Deck one\nBridge") << "the two characters \\n are a line break";
    // Speaker 0 stands for none. The unknown name is reported, yet the sound and its text are
    // still recorded.
    EXPECT_EQ(precacheSounds[2].speaker, 0) << "speaker names match exactly";
    EXPECT_TRUE(Printed("Precache unable to locate speaker 'vessik'!"));
    // The rest of "two words more" is read on: "two" is the text, "words" is tried as the speaker,
    // and "more" becomes the path of a new entry that has no text.
    EXPECT_STREQ(precacheTexts[3].text, "two") << "an unquoted text ends at its first blank";
    EXPECT_TRUE(Printed("Precache unable to locate speaker 'words'!"));
    EXPECT_TRUE(Printed("You forgot to put NOTEXT or text after wav 'more'!"))
        << "what is left of the line starts the next entry";
    EXPECT_TRUE(Printed("You forgot to put NOTEXT or text after wav 'sound/voice/crew/alone.wav'!"));
    EXPECT_TRUE(Printed("Could not open .TRV file 'missingpath'")) << "a TRV line opens its path-animation file";
    // The extra list is read second, so its only sound is the last record.
    const precacheSound_t &extra = precacheSounds[numPrecacheSounds - 1];
    EXPECT_STREQ(extra.path, "sound/voice/crew/extra.wav");
    EXPECT_STREQ(extra.key, "@wav4") << "the second list goes on with the first one's numbering";
}

TEST_F(PrecacheTest, AMissingListIsAnError) {
    StartLevel();
    EXPECT_TRUE(Printed("Invalid Precache file testmap/behaved!"));
    // No list was written for this level, so the table stays empty and the level still starts.
    EXPECT_EQ(numPrecacheSounds, 0);
}

TEST_F(PrecacheTest, FullTablesStayInsideTheirBounds) {
    // A female player registers no mr_ lines, so the sound configstrings do not run out first.
    host.SetCvar("sex", "female");
    // NOTEXT keeps these 300 lines out of the text table, so the texts below fill it from index 0.
    std::string sounds, texts;
    for (int i = 0; i < 300; i++)
        sounds += "sound/mr_" + std::to_string(i) + ".wav NOTEXT\n";
    for (int i = 0; i < 600; i++)
        texts += "@K" + std::to_string(i) + " text" + std::to_string(i) + "\n";
    host.files["real_scripts/testmap/behaved.pre"] = sounds;
    host.files["real_scripts/testmap/extra.pre"] = texts;
    StartLevel();
    EXPECT_EQ(numPrecacheSounds, MAX_PRECACHE_SOUNDS);
    EXPECT_STREQ(precacheSounds[MAX_PRECACHE_SOUNDS - 1].path, "sound/mr_299.wav") << "the last record is reused";
    EXPECT_TRUE(Printed("Exceeded max sounds in Precache Array!"));
    // Texts stop one short of the table's size, and what comes later is dropped rather than
    // written over the last. As keys count from @K0, @K510 at MAX_PRECACHE_TEXTS - 2 means a size
    // of 512 with 511 in use.
    EXPECT_EQ(numPrecacheTexts, MAX_PRECACHE_TEXTS - 1);
    EXPECT_TRUE(Printed("Exceeded max text in Precache Array!"));
    EXPECT_STREQ(precacheTexts[MAX_PRECACHE_TEXTS - 2].key, "@K510");
}

// Runs without a level, on a host of its own. In the female cases a line in the vessik folder
// moves to teova and keeps its mr_ name, while one in the crew folder keeps the folder and changes
// mr_ to ms_.
TEST(VoicePath, GenderRules) {
    FakeGameHost host;
    host.SetCvar("sex", "male");
    cvar_t *sex = host.FindCvar("sex");
    // The global is put back at the end because the local host, and its cvar with it, is gone once
    // the test returns.
    cvar_t *saved = g_sex;
    g_sex = sex;
    // With rewrite set the path may be changed; without it a line for the other gender is refused.
    // The after field also holds for refused paths, which must come back unchanged.
    struct Case {
        const char *sex, *path;
        bool rewrite;
        bool result;
        const char *after;
        const char *why;
    } cases[] = {
        { "male", "sound/voice/crew/ms_hello.wav", true, false, "sound/voice/crew/ms_hello.wav", "a male player skips ms_" },
        { "male", "sound/voice/crew/mr_hello.wav", true, true, "sound/voice/crew/mr_hello.wav", "and keeps mr_" },
        { "female", "sound/voice/vessik/mr_hi.wav", true, true, "sound/voice/teova/mr_hi.wav",
          "the folder rewrite comes first and keeps mr_" },
        { "female", "sound/voice/crew/mr_hi.wav", true, true, "sound/voice/crew/ms_hi.wav", "mr_ becomes ms_" },
        { "female", "sound/voice/crew/mr_hi.wav", false, false, "sound/voice/crew/mr_hi.wav", "or is refused" },
        { "female", "sound/voice/crew/other.wav", false, true, "sound/voice/crew/other.wav", "anything else plays" },
        { "female", "", true, true, "", "an empty path" },
    };
    for (const Case &c : cases) {
        host.SetCvar("sex", c.sex);
        // The path is adapted in place, so each case works on a fresh writable copy.
        char path[64];
        Q_strncpyz(path, c.path, sizeof path);
        EXPECT_EQ(Q3_AdaptVoicePath(path, sizeof path, c.rewrite), c.result) << c.why;
        EXPECT_STREQ(path, c.after) << c.why;
    }
    // A null path has nothing to refuse and counts as playable, like the empty one.
    EXPECT_TRUE(Q3_AdaptVoicePath(nullptr, 0, 1));
    g_sex = saved;
}

class SoundTest : public ScriptTest {
protected:
    gentity *speaker = nullptr, *narrator = nullptr;

    // The three lines cover the ways a sound can be listed: with text and speaker, with text only,
    // and with neither. The list has to be written before the level starts.
    void StartWithDialogue() {
        host.files["real_scripts/testmap/behaved.pre"] = "sound/voice/crew/boxed.wav \"Boxed line\" HARLUND\n"
                                                         "sound/voice/crew/caption.wav \"Caption line\"\n"
                                                         "sound/voice/crew/silent.wav NOTEXT\n";
        StartScripted();
        speaker = ScriptedThing("speaker", -300, 0);
        narrator = ScriptedThing("narrator", -400, 0);
    }
    // Old commands are dropped first, so Shown reports what this one sound produced. The task id
    // 33 is what the tests look for in the voice slot and the done count.
    int Said(int entity, const char *sound, const char *channel) {
        host.serverCommands.clear();
        return Q3_ScriptSound(33, entity, sound, channel);
    }
    std::string Shown() const { return host.serverCommands.empty() ? "" : host.serverCommands.back(); }
};

TEST_F(SoundTest, AVoiceLineWaitsUntilSpoken) {
    StartWithDialogue();
    // A voice line returns 0 and leaves its task in the slot until it has been spoken. Sounds that
    // the script need not wait for return 1.
    EXPECT_EQ(Said(speaker->state.number, "sound/voice/crew/silent.wav", "CHAN_VOICE"), 0);
    EXPECT_EQ(speaker->taskIDs[TASK_SLOT_VOICE], 33);
    EXPECT_EQ(DoneCount(speaker, 33), 0);
    // Level 0 means that the entity has gone silent. The frame check is called directly, so no
    // level time has to pass.
    host.voiceLevels[speaker->state.number] = 0;
    G_CheckScriptWaits(speaker);
    EXPECT_EQ(DoneCount(speaker, 33), 1) << "the frame check completes the line once it is silent";

    host.SetCvar("g_skipDialogs", "1");
    EXPECT_EQ(Said(speaker->state.number, "sound/voice/crew/silent.wav", "CHAN_VOICE"), 0);
    EXPECT_EQ(speaker->taskIDs[TASK_SLOT_VOICE], -1) << "skipped dialogue goes on at once";
    // Settings are put back so that the next case tests the timescale alone.
    host.SetCvar("g_skipDialogs", "0");

    host.SetCvar("timescale", "2");
    EXPECT_EQ(Said(speaker->state.number, "sound/voice/crew/silent.wav", "CHAN_VOICE"), 1) << "fast-forward: not heard";
    host.SetCvar("timescale", "1");
}

TEST_F(SoundTest, OtherChannelsAreSoundEvents) {
    StartWithDialogue();
    EXPECT_EQ(Said(speaker->state.number, "sound/voice/crew/silent.wav", "CHAN_BODY"), 1);
    EXPECT_EQ(speaker->taskIDs[TASK_SLOT_VOICE], -1);
    int general = 0, global = 0;
    // A sound on another channel appears as a temporary event entity, so the test counts used
    // entities by event type. The search starts behind entity 0, the player.
    for (int i = 1; i < gameExports.num_entities; i++) {
        general += gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + 35;
        global += gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + 36;
    }
    EXPECT_EQ(general, 1);
    // The global count is not reset in between, so a total of 1 also shows that the body sound
    // made no global event.
    EXPECT_EQ(Said(speaker->state.number, "sound/voice/crew/silent.wav", "CHAN_ANNOUNCER"), 1);
    for (int i = 1; i < gameExports.num_entities; i++)
        global += gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + 36;
    EXPECT_EQ(global, 1) << "an announcer line goes to everyone";
    Said(speaker->state.number, "sound/voice/crew/unlisted.wav", "CHAN_BODY");
    EXPECT_TRUE(Printed("Script sound not in .pre files: sound/voice/crew/unlisted.wav!"));
}

TEST_F(SoundTest, CaptionsFollowTheSubtitleSettingTheCameraAndTheDistance) {
    StartWithDialogue();
    const int boxed = G_SoundConfigIndex("sound/voice/crew/boxed.wav");
    const int caption = G_SoundConfigIndex("sound/voice/crew/caption.wav");
    // A box command carries the caption key, a number that goes with the speaker, the entity and
    // the sound's index. A caption command has only the quoted key and the index.
    const std::string box = "gt @wav0 10 " + std::to_string(speaker->state.number) + " " + std::to_string(boxed);
    const std::string near = "ct \"@wav1\" " + std::to_string(caption);
    struct Case {
        const char *subtitles;
        bool camera;
        const char *sound;
        float distance;
        bool boxedExpected;
        bool captionExpected;
        const char *why;
    } cases[] = {
        { "0", false, "sound/voice/crew/boxed.wav", 100, true, false, "0: a speaker's box outside the camera" },
        { "0", true, "sound/voice/crew/boxed.wav", 100, false, false, "0: nothing in the camera" },
        { "0", false, "sound/voice/crew/caption.wav", 100, false, false, "0: no captions" },
        { "1", false, "sound/voice/crew/caption.wav", 100, false, true, "1: a near caption" },
        { "1", false, "sound/voice/crew/caption.wav", 1500, false, false, "1: a far one is not shown" },
        { "1", true, "sound/voice/crew/boxed.wav", 1500, false, true, "1: the camera shows captions" },
        { "2", false, "sound/voice/crew/boxed.wav", 100, true, false, "2: the speaker's box" },
        { "2", false, "sound/voice/crew/caption.wav", 100, false, false, "2: no caption outside the camera" },
        { "2", true, "sound/voice/crew/caption.wav", 1500, false, true, "2: a caption in the camera" },
        { "3", false, "sound/voice/crew/boxed.wav", 100, false, false, "other settings show nothing" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        host.SetCvar("g_subtitles", c.subtitles);
        in_camera = c.camera;
        // Moves the speaker along x from the player, so the distance is exactly the case's number:
        // 100 is near enough for a caption, 1500 is not.
        Place(speaker, player->currentOrigin[0] + c.distance, player->currentOrigin[1], player->currentOrigin[2]);
        Said(speaker->state.number, c.sound, "CHAN_VOICE");
        const std::string shown = Shown();
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the command begins with "gt ".
        EXPECT_EQ(shown.rfind("gt ", 0) == 0, c.boxedExpected) << shown;
        EXPECT_EQ(shown.rfind("ct ", 0) == 0, c.captionExpected) << shown;
        if (c.boxedExpected) {
            EXPECT_EQ(shown, box);
        }
        // The boxed line shown as a caption in the camera has another key and index, so the full
        // text is compared only for the caption sound.
        if (c.captionExpected && strstr(c.sound, "caption")) {
            EXPECT_EQ(shown, near);
        }
    }
    // The camera flag is a global and would otherwise reach the tests that follow.
    in_camera = 0;
}

TEST_F(SoundTest, ThePlayersOwnLinesShowNoEntityUnlessVessikSpeaks) {
    host.files["real_scripts/testmap/behaved.pre"] = "sound/a.wav \"a\" HARLUND\nsound/b.wav \"b\" VESSIK\n";
    StartScripted();
    // The player has to be scripted like the other entities before a sound is started on entity 0.
    Scripted(player, "player");
    host.SetCvar("g_subtitles", "2");
    host.serverCommands.clear();
    // Called directly rather than through Said, which would clear the first command before the
    // second is sent.
    Q3_ScriptSound(1, 0, "sound/a.wav", "CHAN_VOICE");
    Q3_ScriptSound(2, 0, "sound/b.wav", "CHAN_VOICE");
    ASSERT_EQ(host.serverCommands.size(), 2u);
    // For the player's own line the entity field is -1, except for VESSIK, where it is 0. The
    // blank at the end makes the whole number match, not just its first digits.
    EXPECT_EQ(host.serverCommands[0].rfind("gt @wav0 10 -1 ", 0), 0u) << host.serverCommands[0];
    EXPECT_EQ(host.serverCommands[1].rfind("gt @wav1 11 0 ", 0), 0u) << host.serverCommands[1];
}

} // namespace
