// The scanner read-out: what the view meets, the lines it types out and how long it stays, the
// measurements while scanning; the radar's toggle, range and icons.
#include "screens_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts an item with a known name behind the compression rifle for the length of a test. Each test
// first sets what is held and what the view meets, then draws single frames and looks at the
// recorded draws and sounds.
class ScannerTest : public ScreensTest {
protected:
    itemEntry_t rifle{};
    itemEntry_t *savedItem = nullptr;

    void SetUp() override {
        ScreensTest::SetUp();
        // cgWeapons is shared by the whole program while rifle dies with this object, so the old
        // pointer is kept and put back in TearDown; otherwise the table would point at a destroyed
        // item.
        savedItem = cgWeapons[WP_COMPRESSION_RIFLE].item;
        rifle.pickupName = const_cast<char *>("Rifle");
        cgWeapons[WP_COMPRESSION_RIFLE].item = &rifle;
    }
    void TearDown() override {
        cgWeapons[WP_COMPRESSION_RIFLE].item = savedItem;
        ScreensTest::TearDown();
    }
    // The weapon is read from the snapshot's player state but the buttons from the server's client
    // record, so both have to be set.
    void Hold(int weapon, int buttons) {
        cg.snap->ps.weapon = weapon;
        screenClients[0].buttons = buttons;
    }
    // One frame at a time with a frame time.
    void Frame(int time, int frametime = 16) {
        // Time and frame time are independent here: the stay after looking away follows cg.time,
        // the typing follows the sum of the frame times. A test can thus type a whole line in one
        // frame without the clock moving.
        cg.time = time;
        cg.frametime = frametime;
        screen.Forget();
        CG_DrawScannerReadout();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const screenDraw_t &d : screen.Of("grid"))
            out.push_back(d.text);
        return out;
    }
    // Counts since the last host.Forget(). Frame clears only the screen's draws, so sounds add up
    // over several frames unless a test clears the host itself.
    int Sounds(const char *name) const {
        int n = 0;
        for (const fakeCgameCall &c : host.calls)
            n += c.call == CG_S_PLAY_SOUND && c.words[3] == host.HandleOf(name);
        return n;
    }
};

TEST_F(ScannerTest, WorldToScreen) {
    // Both fields of view are 90 degrees, so an offset as large as the depth reaches the screen's
    // edge. 50 to the right at depth 100 is 320 + 0.5 * 320 = 480; 60 up at depth 120 is 240 - 0.5
    // * 240 = 120.
    struct Case { float x, y, z; int clamp, result, sx, sy; const char *why; } cases[] = {
        { 100, 0, 0, 0, 1, 320, 240, "straight ahead is the centre" },
        { 100, -50, 0, 0, 1, 480, 240, "the view's right" },
        { 120, 0, 60, 0, 1, 320, 120, "up" },
        { -100, 0, 0, 0, 0, 0, 0, "behind the view is not projected" },
        { 0.001f, 0, 0, 1, 1, 320, 240, "unless clamped to the nearest depth" },
    };
    for (const Case &c : cases) {
        const vec3_t p = { c.x, c.y, c.z };
        int x = 0, y = 0;
        EXPECT_EQ(CG_WorldToScreen(p, &x, &y, c.clamp), c.result) << c.why;
        // For a point that is not projected the coordinates are left out of the check.
        if (c.result) {
            EXPECT_EQ(x, c.sx) << c.why;
            EXPECT_EQ(y, c.sy) << c.why;
        }
    }
}

TEST_F(ScannerTest, TheWorldSetsTheCrosshairButShowsNothing) {
    AimAt(ENTITYNUM_WORLD, 0.25f);
    Frame(5000);
    EXPECT_EQ(CG_CrosshairEntity(), ENTITYNUM_WORLD);
    // A quarter of the 4096 units the view trace covers.
    EXPECT_FLOAT_EQ(CG_ScannerRange(), 1024);
    EXPECT_TRUE(screen.draws.empty());
}

TEST_F(ScannerTest, AnInfoLineStaysASecondAfterLookingAway) {
    gentity &console = Put(5, 200, 0, 0);
    console.infoString = const_cast<char *>("Console");
    VectorSet(console.mins, -8, -8, 0);
    VectorSet(console.maxs, 8, 8, 32);
    AimAt(5);
    // 300 ms at 33 ms a character is enough for 9, and the name has 7.
    Frame(5000, 300);
    EXPECT_EQ(Lines(), std::vector<std::string>{ "Console" }) << "one line, typed out";
    EXPECT_EQ(screen.Count("fill"), 8) << "four corner brackets and no health bar";

    AimAt(ENTITYNUM_NONE);
    Frame(5999);
    EXPECT_EQ(Lines(), std::vector<std::string>{ "Console" }) << "still shown 999 ms later";
    Frame(6000);
    EXPECT_TRUE(screen.draws.empty()) << "gone after 1000 ms";

    AimAt(5);
    // The default frame of 16 ms is shorter than one character's 33 ms, so the line is there but
    // still empty.
    Frame(7000);
    EXPECT_EQ(Lines(), std::vector<std::string>{ "" }) << "a new look types from the start";

    console.state.eFlags = 0x400;
    cg_drawCrosshairNames.integer = 1;
    AimAt(5);
    // The look at 7000 has run out by 8000, so nothing left over from it can be on the screen.
    Frame(9000);
    EXPECT_TRUE(screen.draws.empty()) << "an info string the entity hides is not a target";
}

TEST_F(ScannerTest, TypingRevealsACharacterEvery33ms) {
    gentity &npc = PutNpc(6, 1, 300, 0, 0, TEAM_OMBRIX);
    // The entity keeps only the pointer, so this string has to outlive both frames.
    const std::string name(33, 'N');
    npc.fullName = const_cast<char *>(name.c_str());
    Hold(WP_VIZULOR, BUTTON_ATTACK);   // without an info string only a scan reads it out
    AimAt(6);
    // 1088 / 33 is just under 33, so 32 characters show; the one millisecond of the next frame
    // makes 1089 = 33 * 33 and completes the name.
    Frame(5000, 1088);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines()[0], std::string(32, 'N'));
    EXPECT_EQ(Sounds("sound/interface/tedtext.wav"), 1) << "the typing sound plays while a line is incomplete";
    // Without this the sound of the first frame would be counted again below.
    host.Forget();
    Frame(5001, 1);
    EXPECT_EQ(Lines()[0], name) << "the 33-character name in full after 1089 ms";
    EXPECT_EQ(Sounds("sound/interface/tedtext.wav"), 0);
}

TEST_F(ScannerTest, CrewLinesInTheirOrderAndColours) {
    gentity &npc = PutNpc(6, 1, 300, 0, 0, TEAM_HELMORAN);
    npc.fullName = const_cast<char *>("Vessik");
    npc.client->race = 2;
    npc.NPC->rank = 3;
    npc.client->ps.weapon = WP_COMPRESSION_RIFLE;
    npc.health = 50, npc.max_health = 100;
    npc.client->standHeight = 40;
    // A scale of 100 leaves the size as it is: the height comes from 40 + 24 = 64 units and the
    // mass from the box of 32 x 32 x 64, whose diagonal is 78.38, times 1.4 = 109.74.
    VectorSet(npc.client->modelScale, 100, 100, 100);
    Hold(WP_VIZULOR, BUTTON_ATTACK);
    AimAt(6);
    // 2000 ms are enough for 60 characters, more than the longest line has.
    Frame(5000, 2000);
    EXPECT_EQ(Lines(), (std::vector<std::string>{ "T73: Vessik", "T74: T104", "T71: T83", "T78: 222.00 T79",
                                                  "T80: 109.74 T81", "T76: Rifle" }));
    const std::vector<screenDraw_t> grid = screen.Of("grid");
    for (size_t i = 1; i < grid.size(); i++)
        EXPECT_EQ(grid[i].y, grid[i - 1].y + 16);
    EXPECT_NEAR(grid[0].colour[0], 0.9f, 1e-6) << "the name in the default colour";
    EXPECT_NEAR(grid[0].colour[3], 0.75f, 1e-6);
    const std::vector<screenDraw_t> fills = screen.Of("fill");
    // An assertion that stops the test, since fills[8] is read below: indexes 0 to 7 are the
    // brackets, two bars at each of four corners, and 8 is the health bar.
    ASSERT_EQ(fills.size(), 9u) << "the brackets and the health bar";
    EXPECT_EQ(std::vector<float>(fills[0].colour, fills[0].colour + 4), std::vector<float>({ 0, 1, 0, 0.5f }))
        << "an ally's brackets are green at half the fade";
    EXPECT_EQ(fills[8].w, 25) << "half of 50 per cent";
    EXPECT_EQ(fills[8].h, 4);

    // The same entity changes sides and loses its name: T75 then takes the name's place and the
    // T74 line goes.
    npc.client->playerTeam = TEAM_OMBRIX;
    npc.fullName = nullptr;
    Frame(5016, 2000);
    EXPECT_EQ(Lines(), (std::vector<std::string>{ "T75", "T71: T83", "T78: 222.00 T79", "T80: 109.74 T81",
                                                  "T76: Rifle" }))
        << "others have a name alone, no rank";
    // Copied, because the vector returned by Of is gone at the end of the statement.
    const screenDraw_t enemyBracket = screen.Of("fill")[0];
    EXPECT_EQ(std::vector<float>(enemyBracket.colour, enemyBracket.colour + 4), std::vector<float>({ 1, 0, 0, 0.5f }));
}

TEST_F(ScannerTest, ScanningMeasuresHeightAndMass) {
    gentity &npc = PutNpc(6, 1, 300, 0, 0, TEAM_OMBRIX);
    npc.client->standHeight = 40;
    VectorSet(npc.client->modelScale, 100, 100, 100);
    strcpy(npc.client->clientInfo.modelName, "crew_female");
    // The crate stands where the NPC stands. The read-out follows the entity number the trace
    // returns, so AimAt alone decides which of them is scanned.
    gentity &crate = Put(7, 300, 0, 0);
    VectorSet(crate.mins, -8, -8, 0);
    VectorSet(crate.maxs, 8, 8, 16);
    Hold(WP_VIZULOR, BUTTON_ATTACK);

    AimAt(6);
    Frame(5000, 5000);
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "T78: 222.00 T79"), lines.end()) << "3.46875 x (40 + 24)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "T80: 80.11 T81"), lines.end())
        << "1.4 x the diagonal, x 0.73 for a female model";

    AimAt(7);
    Frame(5016, 5000);
    // The height is 3.46875 x 16 = 55.50. The diagonal of the 16-unit cube is 27.71, times 1.4 =
    // 38.80, and a tenth of that is 3.88.
    EXPECT_EQ(Lines(), (std::vector<std::string>{ "T77", "T78: 55.50 T79", "T80: 3.88 T81" }))
        << "an object without a name while scanning; its mass a tenth";

    crate.state.powerups = 0x10;
    AimAt(7);
    // Almost 3000 ms after the last scan, so the crate's earlier lines have run out and cannot
    // hide the result.
    Frame(8000);
    EXPECT_TRUE(screen.draws.empty()) << "an entity with powerup 0x10 cannot be scanned";
}

TEST_F(ScannerTest, RadarRangeCommands) {
    for (int i = 0; i < 200; i++)
        Command("-range");
    EXPECT_FLOAT_EQ(CG_RadarRange(), RADAR_RANGE_MIN);
    Command("+range");
    EXPECT_FLOAT_EQ(CG_RadarRange(), RADAR_RANGE_MIN + 8);
    // At 8 units a step this asks for 1600 above the minimum, so the range has to stop at its
    // limit.
    for (int i = 0; i < 200; i++)
        Command("+range");
    EXPECT_FLOAT_EQ(CG_RadarRange(), RADAR_RANGE_MAX);
}

TEST_F(ScannerTest, RadarTogglesAndShowsNearbyNpcs) {
    PutNpc(6, 1, 100, 0, 0, TEAM_HELMORAN);
    PutNpc(7, 2, 0, 100, 0, TEAM_OMBRIX);
    PutNpc(8, 3, 2000, 0, 0, TEAM_OMBRIX);
    // The radar takes its candidates from the current snapshot, so entities that exist only on the
    // server side would not be drawn.
    for (int n : { 6, 7, 8 })
        cg.snap->entities[cg.snap->numEntities++].number = n;
    auto RadarFrame = [&](int time) {
        cg.time = time;
        screen.Forget();
        CG_DrawRadar();
    };

    Hold(WP_VIZULOR, 0);
    RadarFrame(5000);
    EXPECT_TRUE(screen.draws.empty()) << "off until alternate fire";
    // The press at 5100 sets a toggle time 200 ms ahead, and opening and closing are measured from
    // that time, not from the press.
    Hold(WP_VIZULOR, BUTTON_ALT_ATTACK);
    RadarFrame(5100);
    EXPECT_EQ(Sounds("sound/movers/triradar.mp3"), 1);
    Hold(WP_VIZULOR, 0);
    RadarFrame(5600);   // fully open 300 ms after the toggle time (5300)
    const std::vector<screenDraw_t> pics = screen.Of("pic");
    ASSERT_EQ(pics.size(), 2u);
    // The disc is 64 wide with its corner at (568, 348), so its centre is (600, 380), from which
    // the icon positions below are measured.
    EXPECT_EQ(std::vector<float>({ pics[0].x, pics[0].y, pics[0].w }), std::vector<float>({ 568, 348, 64 }));
    const std::vector<screenDraw_t> icons = screen.Of("rotated");
    ASSERT_EQ(icons.size(), 2u) << "the NPC past the range is left out";
    // The radius of 32 pixels stands for 1024 units, so 100 units are 3.125 pixels; the NPC at
    // 2000 falls outside. Adding 2 to an icon's corner gives its centre.
    const float scale = 32.0f / 1024;
    EXPECT_EQ(icons[0].shader, Shader("gfx/2d/aTEDicon"));
    EXPECT_NEAR(icons[0].x + 2, 600, 1e-3) << "ahead is up";
    EXPECT_NEAR(icons[0].y + 2, 380 - 100 * scale, 1e-3);
    EXPECT_EQ(icons[1].shader, Shader("gfx/2d/eTEDicon"));
    EXPECT_NEAR(icons[1].x + 2, 600 - 100 * scale, 1e-3) << "the left is left";
    EXPECT_NEAR(icons[1].y + 2, 380, 1e-3);
    EXPECT_FLOAT_EQ(icons[0].angle, 135);

    Hold(WP_COMPRESSION_RIFLE, 0);
    // Closing runs on the same delay: the toggle time is 6200, the disc has no width left at 6500
    // and the drawing stops from 6700.
    RadarFrame(6000);
    EXPECT_EQ(Sounds("sound/movers/triradar.mp3"), 2) << "another weapon closes it";
    RadarFrame(6500);
    EXPECT_FLOAT_EQ(screen.Of("pic")[0].w, 0) << "shrunk to nothing";
    RadarFrame(6800);
    EXPECT_TRUE(screen.draws.empty()) << "and gone 500 ms after its toggle time";
}

} // namespace
