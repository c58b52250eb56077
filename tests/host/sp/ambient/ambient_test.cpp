// tests/host/sp/ambient/ambient_test.cpp — the ambient sound sets: parsing "sound/sound.txt" with
// its quirks, and the calls that keep general, local and brush-model sets playing.
#include "host/sp/sp_ambient.h"
#include "host/sp/sp_syscalls.h"
#include "shared/cg_public.h"
#include "tests/engine/snd/snd_fixture.h"

#include <algorithm>
#include <climits>
#include <thread>

using namespace sndtest;

namespace {

// Seven sets come out of this text: hum, Engine Room, door, quiet, plain, ten and slow. The rest
// are traps: a set inside a block comment, a second HUM with nested braces, and a set whose
// opening brace never comes. A change here shifts the counts, handles and messages the tests
// expect.
const char *const kSetText = R"(// ambient sets of the test level
generalSet hum
{
    loopedWave ambience/hum
    subWaves ambience/drips drip1 drip2 missing
    volRange 200 100
    timeBetweenWaves 0 0
}
/* a block comment
   generalSet hidden { } */
localSet "Engine Room" {
    loopedWave ambience/hum   // the same loop as hum
    subWaves ambience/drips drip1
    timeBetweenWaves 5 3
    radius 400
}
GENERALSET HUM { loopedWave ambience/drips/drip2 { nested } radius 1 }
bmodelSet door {
    subWaves movers door_open missing door_close
}
localSet quiet {
    volRange
    40 50
    timeBetweenWaves
}
localSet plain { loopedWave ambience/nothing }
generalSet ten {
    subWaves ambience/drips drip1 drip1 drip1 drip1 drip1 drip1 drip1 drip1 drip1 drip2
}
generalSet slow { subWaves ambience/drips drip1 }
strayWord localSet noBrace strayWord
)";

// Starts the sound system on a small set of files and loads the sets before each test, so a test
// begins with the seven sets in place and the output holding the messages of that load.
class AmbientTest : public SndTest {
protected:
    void SetUp() override {
        SndTest::SetUp();
        // The sounds called missing and nothing are left out on purpose, so that one subwave and
        // one loop fail to load.
        StartWith({
            {"sound/sound.txt", std::vector<uint8_t>(kSetText, kSetText + strlen(kSetText))},
            {"sound/ambience/hum.wav", ConstantWav(kRate, 4000, 100)},
            {"sound/ambience/drips/drip1.wav", ConstantWav(kRate, 4000, 200)},
            {"sound/ambience/drips/drip2.wav", ConstantWav(kRate, 4000, 300)},
            {"sound/movers/door_open.wav", ConstantWav(kRate, 100, 400)},
            {"sound/movers/door_close.wav", ConstantWav(kRate, 100, 500)},
        });
        // The engine clock starts at 0 on its first reading; a next play time of 0 means "not
        // scheduled", so the tests run with the clock past it.
        Sys_ElapsedMsec();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Starts the C random sequence at the same point for each test, so picks drawn from rand
        // repeat from run to run.
        srand(7);
        // Drops what the start printed, so the message checks see only what the parser says.
        output().clear();
        AS_ParseSets();
    }

    // Looks a sound up again by its file name. The tests rely on the same name giving the same
    // handle, and compare it with the one stored in a set.
    static sfxHandle_t Sound(const char *name) { return S_RegisterSoundFile(name, qfalse); }

    static std::vector<sndLoopView_t> Loops() {
        std::vector<sndLoopView_t> loops(64);
        // The returned count becomes the size, so it has to lie between 0 and 64; a negative one
        // would turn into a huge unsigned size.
        loops.resize(size_t(SND_ListQueuedLoops(loops.data(), int(loops.size()))));
        return loops;
    }
};

}   // namespace

TEST_F(AmbientTest, SetsAreReadWithTheirDefaults) {
    EXPECT_EQ(AS_SetCount(), 7) << output();
    EXPECT_NE(output().find("AS_ParseFile: Parsed 7 ambient set(s)\n"), std::string::npos);
    EXPECT_EQ(AS_FindSet("hidden"), nullptr) << "a set inside a comment does not exist";
    EXPECT_EQ(AS_FindSet("noBrace"), nullptr) << "a set without its brace is dropped";

    const ambientSet_t *hum = AS_FindSet("HUM");
    ASSERT_NE(hum, nullptr);
    EXPECT_STREQ(hum->name, "hum");
    EXPECT_EQ(hum->kind, AS_SET_GENERAL);
    EXPECT_EQ(hum->loopedSound, Sound("sound/ambience/hum.wav")) << "the second HUM is ignored whole";
    // The default radius. The second HUM says 1, so this also shows that nothing of it is merged
    // in.
    EXPECT_EQ(hum->radius, 250);
    ASSERT_EQ(hum->subWaveCount, 3);
    EXPECT_EQ(hum->subWaves[0], Sound("sound/ambience/drips/drip1.wav"));
    EXPECT_EQ(hum->subWaves[1], Sound("sound/ambience/drips/drip2.wav"));
    // The slot stays even though the sound is unusable. Stages of brush models are positions in
    // this list, so closing the gap would shift the later ones.
    EXPECT_EQ(hum->subWaves[2], 0) << "a sound that failed keeps its handle";
    EXPECT_EQ(hum->volumeMin, 100) << "a reversed range is swapped";
    EXPECT_EQ(hum->volumeMax, 200);
    // 0 means not scheduled yet; the first refresh sets a time.
    EXPECT_EQ(hum->nextPlayTime, 0);

    const ambientSet_t *room = AS_FindSet("engine room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->kind, AS_SET_LOCAL);
    // The file says 5 3, so the waits are put in order just like volumes. They are kept in
    // seconds, while play times are in milliseconds.
    EXPECT_EQ(room->waitMin, 3);
    EXPECT_EQ(room->waitMax, 5);
    EXPECT_EQ(room->volumeMin, 255);
    EXPECT_EQ(room->radius, 400);

    const ambientSet_t *quiet = AS_FindSet("quiet");
    ASSERT_NE(quiet, nullptr);
    // The values of a keyword have to stand on its own line. The 40 and 50 below volRange are
    // therefore read as keywords, which gives the two messages checked further down.
    EXPECT_EQ(quiet->volumeMin, 0) << "values on the next line read as 0";
    EXPECT_EQ(quiet->volumeMax, 0);
    EXPECT_EQ(quiet->waitMin, 0);
    EXPECT_NE(output().find("AS_ParseSets: ^3Unknown ambient set keyword \"40\"\n"), std::string::npos);
    EXPECT_NE(output().find("AS_ParseSets: ^3Unknown ambient set keyword \"50\"\n"), std::string::npos);

    const ambientSet_t *ten = AS_FindSet("ten");
    ASSERT_NE(ten, nullptr);
    // A set holds nine subwaves. The tenth drip1 is dropped with the message, and the drip2 after
    // it is then read as a keyword.
    EXPECT_EQ(ten->subWaveCount, 9);
    const std::string overflow = "AS_ParseSets: ^3Too many subwaves on set \"ten\"\n";
    EXPECT_NE(output().find(overflow), std::string::npos);
    // The first and the last match are at the same place, so there is exactly one.
    EXPECT_EQ(output().find(overflow), output().rfind(overflow)) << "logged once";
    EXPECT_NE(output().find("AS_ParseSets: ^3Unknown ambient set keyword \"drip2\"\n"), std::string::npos);

    const ambientSet_t *slow = AS_FindSet("slow");
    ASSERT_NE(slow, nullptr);
    // The default wait of 10 to 25 seconds, used because this set gives none.
    EXPECT_EQ(slow->waitMin, 10);
    EXPECT_EQ(slow->waitMax, 25);
    EXPECT_NE(output().find("AS_ParseSets: ^3Unable to load ambient sound \"sound/ambience/nothing.wav\"\n"),
              std::string::npos);
}

TEST_F(AmbientTest, EveryLoadStartsFromAnEmptyTable) {
    AS_ParseSets();
    EXPECT_EQ(AS_SetCount(), 7) << "a second load does not add to the first";

    // The home path's file comes before the pak's: 513 sets, of which 512 fit; the last is
    // skipped with its braces, so nothing after it is read as a set either.
    std::string many;
    // Each set has its number as radius, so s511 with a radius of 511 shows that the last one that
    // fits was read with its own values.
    for (int i = 0; i < 513; i++)
        many += "bmodelSet s" + std::to_string(i) + " { radius " + std::to_string(i) + " }\n";
    WriteHomeFile("sound/sound.txt", many);
    AS_ParseSets();
    EXPECT_EQ(AS_SetCount(), AS_MAX_SETS);
    EXPECT_EQ(AS_FindSet("s511")->radius, 511);
    EXPECT_EQ(AS_FindSet("s512"), nullptr);

    output().clear();
    WriteHomeFile("sound/sound.txt", "");
    AS_ParseSets();
    // A load that fails still clears the table, so none of the 512 sets from the load before
    // remain.
    EXPECT_EQ(AS_SetCount(), 0);
    EXPECT_NE(output().find("AS_ParseSets: ^1Couldn't load ambient sound sets from sound/sound.txt\n"), std::string::npos);
}

TEST_F(AmbientTest, BrushModelStagesNameTheirSounds) {
    // A stage is a position in the subwave list of the set: door has door_open at 0, the failed
    // sound at 1 and door_close at 2. The failed sound is stored as 0 but reported as -1, the same
    // answer as for a bad stage or name.
    struct Case { const char *set; int stage; int expected; const char *why; } cases[] = {
        { "door",   0,  Sound("sound/movers/door_open.wav"),  "the first stage" },
        { "DOOR",   2,  Sound("sound/movers/door_close.wav"), "any case of the name" },
        { "door",   1,  -1, "a stage whose sound failed" },
        { "door",   3,  -1, "a stage equal to the number of sounds" },
        { "door",   -1, -1, "a negative stage" },
        { "nobody", 0,  -1, "an unknown set" },
        { "",       0,  -1, "an empty name" },
        { nullptr,  0,  -1, "no name" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AS_BrushModelSound(c.set, c.stage), c.expected);
    }
}

TEST_F(AmbientTest, AGeneralSetLoopsAtTheListenerAndWaitsBeforeItsFirstSound) {
    const vec3_t listener = {1, 2, 3};
    // The first call queues the loop and picks a time for the random sound, but plays nothing.
    AS_RefreshGeneralSet("hum", listener);
    std::vector<sndLoopView_t> loops = Loops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].sfx, Sound("sound/ambience/hum.wav"));
    // The loop belongs to no entity and is placed at the listener's position.
    EXPECT_EQ(loops[0].entity, SND_ENTITY_NONE);
    EXPECT_EQ(loops[0].origin[2], 3);
    EXPECT_TRUE(Playing().empty()) << "the first refresh only schedules";
    EXPECT_GT(AS_FindSet("hum")->nextPlayTime, 0);

    // Waits of 0: every later refresh plays one of the set's sounds on entity 0, channel 0,
    // without an origin, with a volume from its range; the failed sound is silent when picked.
    const sfxHandle_t drips[] = {Sound("sound/ambience/drips/drip1.wav"), Sound("sound/ambience/drips/drip2.wav")};
    // Two of the three subwaves loaded, so about 27 of 40 picks should be heard. The bounds of
    // more than 10 and fewer than 40 leave wide room for chance.
    int refreshes = 0;
    while (refreshes < 40) {
        AS_RefreshGeneralSet("hum", listener);
        refreshes++;
    }
    const std::vector<sndPlayingView_t> playing = Playing();
    EXPECT_GT(playing.size(), 10u);
    EXPECT_LT(playing.size(), size_t(refreshes)) << "some picks land on the failed sound";
    for (const sndPlayingView_t &p : playing) {
        EXPECT_TRUE(p.sfx == drips[0] || p.sfx == drips[1]);
        EXPECT_EQ(p.entity, 0);
        // All of these share entity 0 and channel 0 and are still listed together, so a new sound
        // on this channel must not cut off the one before.
        EXPECT_EQ(p.channel, 0);
        EXPECT_FALSE(p.fixedOrigin);
        EXPECT_GE(p.volume, 100);
        EXPECT_LE(p.volume, 200);
    }
    EXPECT_GE(Loops().size(), 2u) << "each refresh queues the loop for the frame";

    // With the default wait the sound comes 10 to 25 seconds after the first refresh.
    S_StopAllPlayback();
    // The clock is read on both sides of the refresh. The time used inside lies between the two,
    // so the bounds hold however slowly the test runs.
    const int before = Sys_ElapsedMsec();
    AS_RefreshGeneralSet("slow", listener);
    // Comes long before the 10 seconds are over, so it has to stay silent.
    AS_RefreshGeneralSet("slow", listener);
    const int after = Sys_ElapsedMsec();
    EXPECT_TRUE(Playing().empty());
    EXPECT_GE(AS_FindSet("slow")->nextPlayTime, before + 10000);
    EXPECT_LE(AS_FindSet("slow")->nextPlayTime, after + 25000);

    AS_RefreshGeneralSet(nullptr, listener);
    AS_RefreshGeneralSet("", listener);
    AS_RefreshGeneralSet("nobody", listener);
    EXPECT_TRUE(Playing().empty());
    // The slow set has no loop and the three bad names queue none, so this also needs the loops of
    // hum to have been cleared by the stop.
    EXPECT_TRUE(Loops().empty());
}

TEST_F(AmbientTest, ALocalSetPlaysOnItsEntityWhenItsTimeHasCome) {
    const vec3_t origin = {40, 0, 0};
    const sfxHandle_t drip = Sound("sound/ambience/drips/drip1.wav");

    int before = Sys_ElapsedMsec();
    // A next play time of 0 is already past, so the sound plays at once. The result is the new
    // time, 3 to 5 seconds ahead, and the caller has to keep it for the next call.
    const int next = AS_PlayLocalSet("ENGINE ROOM", origin, 12, 0);
    int after = Sys_ElapsedMsec();
    EXPECT_GE(next, before + 3000);
    EXPECT_LE(next, after + 5000);
    std::vector<sndLoopView_t> loops = Loops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].entity, 12);
    EXPECT_EQ(loops[0].origin[0], 40);
    std::vector<sndPlayingView_t> playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].sfx, drip);
    EXPECT_EQ(playing[0].entity, 12);
    EXPECT_EQ(playing[0].channel, 0);
    // Unlike the sounds of a general set, this one stays at the position that was passed in.
    EXPECT_TRUE(playing[0].fixedOrigin);
    EXPECT_EQ(playing[0].volume, 255);

    // Before its time only the loop is kept up; the caller's time comes back unchanged.
    EXPECT_EQ(AS_PlayLocalSet("engine room", origin, 12, next), next);
    // Still the one sound from the first call, so the early call started nothing.
    EXPECT_EQ(Playing().size(), 1u);

    // An entity outside 0 .. 1023 gets no loop.
    S_ResetLoopingSounds(qtrue);
    // 1024 is the first number past the range. INT_MAX as the next time keeps the random sound
    // from being due.
    AS_PlayLocalSet("engine room", origin, 1024, INT_MAX);
    EXPECT_TRUE(Loops().empty());

    // A set without random sounds returns the caller's time; a set that is not found, now.
    EXPECT_EQ(AS_PlayLocalSet("plain", origin, 12, 1234), 1234);
    // The clock is read again because the unknown set answers with the current time, which has to
    // fall between these two readings.
    before = Sys_ElapsedMsec();
    const int unknown = AS_PlayLocalSet("nobody", origin, 12, 1234);
    after = Sys_ElapsedMsec();
    EXPECT_GE(unknown, before);
    EXPECT_LE(unknown, after);
    EXPECT_GE(AS_PlayLocalSet(nullptr, origin, 12, INT_MAX), before);
}

TEST_F(AmbientTest, TheClientGameReachesTheSetsThroughItsSystemCalls) {
    // These replace the dispatcher's do-nothing defaults once this module is linked in.
    WriteHomeFile("sound/sound.txt", "bmodelSet lift { subWaves movers door_open door_close }\n");
    // Loads the home file just written, which takes the place of the seven sets from SetUp.
    EXPECT_EQ(SP_CgameSyscall(CG_AS_LOAD_SETS), 0);
    EXPECT_EQ(AS_SetCount(), 1);
    // Arguments are passed as intptr_t so that pointers and numbers have the same width in the
    // call; stage 1 is the second sound of the list.
    EXPECT_EQ(SP_CgameSyscall(CG_AS_BRUSH_MODEL_SOUND, intptr_t("lift"), intptr_t(1)), Sound("sound/movers/door_close.wav"));
    // The set has two sounds, so 2 is the first stage past the end.
    EXPECT_EQ(SP_CgameSyscall(CG_AS_BRUSH_MODEL_SOUND, intptr_t("lift"), intptr_t(2)), -1);
    const vec3_t origin = {0, 0, 0};
    // The 0 after the name has no counterpart in AS_PlayLocalSet; origin, entity and time follow
    // it. The set does have sounds, so INT_MAX comes back because the time is not reached, not
    // because there is nothing to play.
    EXPECT_EQ(SP_CgameSyscall(CG_AS_PLAY_LOCAL_SET, intptr_t("lift"), intptr_t(0), intptr_t(origin), intptr_t(3), intptr_t(INT_MAX)), INT_MAX)
        << "a next play time still ahead comes back from call 66";
}
