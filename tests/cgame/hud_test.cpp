// The frame's 2-D pass over simulated time, against the recording host: the status bars' opening
// slide and their rules, the crosshair, the zoom mask, the debug read-outs and the objectives
// notice; and the shared drawing primitives.
#include "cgame/cg_draw.h"
#include "cgame/cg_font.h"
#include "cgame/cg_text.h"
#include "script/q3_interface.h"
#include "tests/cgame/cgame_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture for a 640 by 480 screen at scale 1, so expected positions are plain screen pixels. A
// test sets the player state in cg.snap and then steps time with FrameAt, after which the host's
// recordings and hudRows describe that single frame.
class HudTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        cgLevel.glconfig.vidWidth = 640;
        cgLevel.glconfig.vidHeight = 480;
        cgLevel.screenXScale = cgLevel.screenYScale = 1;
        memset(cgFontGlyphs, 0, sizeof cgFontGlyphs);
        cg.refdef.width = 640;
        cg.refdef.height = 480;
        // The snapshot pointer has to be set before the player state lines below, which write
        // through it.
        cg.snap = &cg.activeSnapshots[0];
        cg.snap->ps.stats[STAT_HEALTH] = 100;
        cg.snap->ps.stats[STAT_MAX_HEALTH] = 100;
        cg.time = 0;
        // This flag is global and would carry a notice into the next test, so it is cleared both
        // here and in TearDown.
        objectivesChangedFlag = 0;
        CG_LoadFonts();
        CG_RegisterInterfaceArt();
        // Starts the opening slide's clock at 0, which is why the opening test can expect the
        // first group just after 3000.
        CG_ResetHudTimers(0);
    }
    void TearDown() override {
        objectivesChangedFlag = 0;
        CgameTest::TearDown();
    }
    // Forgetting comes before drawing, so counts taken afterwards belong to this frame alone. A
    // test that wants a total over several frames has to add them up itself.
    void FrameAt(int time) {
        cg.time = time;
        host.Forget();
        CG_DrawActive(0);
    }
    // A handle of 0 matches nothing, so a name without a handle is not counted against pictures
    // drawn with shader 0.
    int PicsOf(const char *shader) const {
        const int handle = host.HandleOf(shader);
        int n = 0;
        for (const fakeCgamePic &p : host.pics)
            n += handle && p.shader == handle;
        return n;
    }
    // The result points into host.pics, so use it before the next frame replaces the recordings.
    // It is null when the picture was not drawn.
    const fakeCgamePic *FirstPic(const char *shader) const {
        const int handle = host.HandleOf(shader);
        for (const fakeCgamePic &p : host.pics)
            if (handle && p.shader == handle)
                return &p;
        return nullptr;
    }
    int SoundsOf(const char *name) const {
        int n = 0;
        for (const fakeCgameCall &c : host.calls)
            n += c.call == CG_S_PLAY_LOCAL_SOUND && c.words[0] == host.HandleOf(name);
        return n;
    }
    // Frames every 16 ms until the opening slide has ended.
    void OpenStatusBars() {
        // The last step falls exactly on 4000 (250 * 16), so cg.time is 4000 afterwards and tests
        // continue from there.
        for (int t = 0; t <= 4000; t += 16)
            FrameAt(t);
    }
};

TEST_F(HudTest, StatusBarsOpenOverTime) {
    cg.snap->ps.weapon = 1;
    // A value of -1 means not seen yet; each time is stored once, at the first frame that shows
    // the picture.
    int button4 = 0, button2 = 0, firstHealthCap = -1, firstArmourCap = -1, firstAmmoCap = -1, numbersAt = -1;
    for (int t = 0; t <= 4000; t += 16) {
        FrameAt(t);
        button4 += SoundsOf("sound/interface/button4.wav");
        button2 += SoundsOf("sound/interface/button2.wav");
        if (firstHealthCap < 0 && PicsOf("gfx/interface/healthcap1"))
            firstHealthCap = t;
        if (firstArmourCap < 0 && PicsOf("gfx/interface/armorcap1"))
            firstArmourCap = t;
        if (firstAmmoCap < 0 && PicsOf("gfx/interface/ammouppercap1"))
            firstAmmoCap = t;
        // Looking for the digit one works because health is 100, whose first digit it is.
        if (numbersAt < 0 && PicsOf("gfx/2d/numbers/one"))
            numbersAt = t;
    }
    // Frames fall on multiples of 16, so 3000 is first passed at 3008 and 3100 at 3104. 3200 is
    // itself a frame, yet the ammunition group is expected one frame later, at 3216: the limit
    // must be passed, not just met.
    EXPECT_EQ(firstHealthCap, 3008) << "the health group opens once 3000 ms have passed";
    EXPECT_EQ(firstArmourCap, 3104) << "the armour group 100 ms later";
    EXPECT_EQ(firstAmmoCap, 3216) << "the ammunition group 200 ms later";
    EXPECT_EQ(button4, 3) << "one click for each group";
    EXPECT_EQ(button2, 1) << "and one when the slide ends";
    EXPECT_EQ(hudRows[6].x, 147) << "the end caps take their target places";
    EXPECT_EQ(hudRows[19].x, 572);
    EXPECT_EQ(hudRows[0].type, HUD_HIDDEN);
    // The caps slide 2 a frame from 72 to 147: 38 frames after the controller started at 3216.
    EXPECT_EQ(numbersAt, 3216 + 37 * 16) << "the numbers show when the slide ends";
    const fakeCgamePic *digit = FirstPic("gfx/2d/numbers/one");
    ASSERT_NE(digit, nullptr);
    EXPECT_FLOAT_EQ(digit->x, 23 + 2) << "100 in three digits fills them: x moves by the 2 only";
    EXPECT_FLOAT_EQ(digit->colour[0], cgPalette[26][0]) << "health not rising: palette row 26";
}

TEST_F(HudTest, StatusBarRules) {
    // The slide has to be over first, because the widths checked below are those of the bars at
    // rest.
    OpenStatusBars();
    // Each bar is 73 wide and its filled part is cut to a whole number: 24% gives 17.52, so 17;
    // 25% gives 18.25, so 18; 50% gives 36.5, so 36. Armour is measured against the maximum health
    // too, hence both bars are empty when that is 0.
    struct Case {
        int health, maximum, armour;
        bool blinks;
        int healthFilled, armourFilled;
        const char *why;
    } cases[] = {
        { 24, 100, 50, true, 17, 36, "below a quarter of the maximum the health bar blinks" },
        { 25, 100, 50, false, 18, 36, "a quarter exactly does not" },
        { 50, 0, 50, false, 0, 0, "without a maximum both bars show empty" },
    };
    for (const Case &c : cases) {
        cg.snap->ps.stats[STAT_HEALTH] = c.health;
        cg.snap->ps.stats[STAT_MAX_HEALTH] = c.maximum;
        cg.snap->ps.stats[STAT_ARMOR] = c.armour;
        FrameAt(cg.time + 16);
        EXPECT_EQ((hudRows[4].flags & HUD_BLINK) != 0, c.blinks) << c.why;
        EXPECT_EQ(hudRows[4].paletteRow, c.blinks ? 2 : 26) << c.why;
        EXPECT_EQ(hudRows[4].width, c.healthFilled) << c.why;
        // Row 5 is the empty rest of the health bar. It begins where the filled part ends, so the
        // two widths add up to 73: with 17 filled it starts at 89 and is 56 wide.
        EXPECT_EQ(hudRows[5].x, 72 + c.healthFilled) << c.why;
        EXPECT_EQ(hudRows[5].width, 73 - c.healthFilled) << c.why;
        EXPECT_EQ(hudRows[12].width, c.armourFilled) << c.why;
        EXPECT_EQ(hudRows[13].width, 73 - c.armourFilled) << c.why;
    }
    // Blinking rows are left out while (time / 600) is odd.
    cg.snap->ps.stats[STAT_HEALTH] = 10;
    cg.snap->ps.stats[STAT_MAX_HEALTH] = 100;
    // 6000 / 600 = 10 is even, so blinking rows are drawn; at 6600 the quotient is 11 and two
    // pictures drop out.
    FrameAt(6000);
    const int even = PicsOf("gfx/interface/ammobar");
    FrameAt(6600);
    EXPECT_EQ(PicsOf("gfx/interface/ammobar"), even - 2);

    // A rise of the armour flashes its number for 100 ms.
    cg.snap->ps.stats[STAT_ARMOR] = 80;
    // Armour was 50 in the last case, so 80 counts as a rise. The flash starts in this frame, and
    // 7101 is the first millisecond beyond its 100.
    FrameAt(7000);
    EXPECT_EQ(hudRows[15].paletteRow, 10);
    FrameAt(7101);
    EXPECT_EQ(hudRows[15].paletteRow, 34);
}

TEST_F(HudTest, CrosshairChoiceAndPlace) {
    cg.snap->ps.weapon = 1;
    cg.pickupPulseTime = -1000;   // no pickup swelling it
    // 13 % 12 = 1 and 12 % 12 = 0. In C++ -5 % 12 is -5, so the modulo alone would not keep a
    // negative choice inside the picture table.
    struct Case {
        const char *value, *shader, *why;
    } cases[] = {
        { "1", "gfx/2d/crosshairb", "cg_drawCrosshair 1 is the second picture" },
        { "13", "gfx/2d/crosshairb", "taken modulo 12" },
        { "12", "gfx/2d/crosshaira", "" },
        { "-5", "gfx/2d/crosshaira", "a negative choice is held at the first picture" },
    };
    for (const Case &c : cases) {
        SetCvar("cg_drawCrosshair", c.value);
        FrameAt(100);
        const fakeCgamePic *pic = FirstPic(c.shader);
        ASSERT_NE(pic, nullptr) << c.why;
        EXPECT_FLOAT_EQ(pic->x, (640 - 24) / 2.0f) << c.why << ": centred in the view";
        EXPECT_FLOAT_EQ(pic->y, (480 - 24) / 2.0f) << c.why;
        EXPECT_FLOAT_EQ(pic->w, 24) << c.why;
    }
    // The cvar value drew crosshairb in the first case, so its absence here comes from the missing
    // weapon.
    cg.snap->ps.weapon = 0;
    SetCvar("cg_drawCrosshair", "1");
    FrameAt(200);
    EXPECT_EQ(PicsOf("gfx/2d/crosshairb"), 0) << "no crosshair without a weapon";
}

TEST_F(HudTest, ZoomMaskAndStereo) {
    // A view of 95% is 608 by 456 and leaves 32 and 24 over. Half of each lies before the view,
    // which puts the mask at 16, 12.
    SetCvar("cg_viewsize", "95");
    cg.zoomed = 0;
    // At time 1000, 50 of the 100 ms have passed, so the alpha is 0.5. At 1051 it is 101 ms and
    // the mask is gone.
    cg.zoomTime = 950;
    FrameAt(1000);
    const fakeCgamePic *mask = FirstPic("gfx/misc/zoom_mask2");
    ASSERT_NE(mask, nullptr) << "the mask fades out over 100 ms after the zoom ends";
    EXPECT_FLOAT_EQ(mask->x, 16);
    EXPECT_FLOAT_EQ(mask->y, 12);
    EXPECT_FLOAT_EQ(mask->w, 608);
    EXPECT_FLOAT_EQ(mask->h, 456);
    EXPECT_FLOAT_EQ(mask->colour[3], 0.5f);
    FrameAt(1051);
    EXPECT_EQ(PicsOf("gfx/misc/zoom_mask2"), 0);

    EXPECT_NE(FatalOf([] { CG_DrawActive(3); }).find("CG_DrawActive: Undefined stereoView"), std::string::npos);
}

TEST_F(HudTest, DebugReadoutsStackDown) {
    SetCvar("cg_drawFPS", "1");
    SetCvar("cg_drawTimer", "1");
    cg.snap->ps.stats[STAT_HEALTH] = 0;   // no status bars in the way
    const int big = cgi_LoadShaderNoMip("gfx/2d/chars_big");
    for (int frame = 1; frame <= 5; frame++) {
        // The host clock moves 20 ms a frame while cg.time jumps by 1000. The expected 50 fps
        // therefore shows that the rate is taken from the host clock and not from game time.
        host.clock = frame * 20;
        FrameAt(1000 * frame);
        int atTop = 0, below = 0;
        for (const fakeCgamePic &p : host.pics) {
            atTop += p.shader == big && p.y == 2;
            below += p.shader == big && p.y == 28;
        }
        // "50fps" has five characters and a timer such as "0:05" has four. The timer keeps its
        // place at y 28 even in the frames without a rate above it.
        EXPECT_EQ(atTop, frame > 4 ? 5 : 0) << "frame " << frame << ": \"50fps\" only after four frames";
        EXPECT_EQ(below, 4) << "frame " << frame << ": the timer always sits one line down";
    }
}

TEST_F(HudTest, ObjectivesNoticeShowsForItsFlashTime) {
    SetCvar("cg_missionInfoFlashTime", "15000");
    objectivesChangedFlag = 1;
    const int medium = cgi_LoadShaderNoMip("gfx/2d/chars_medium");
    // The time runs from the first frame that shows the notice: 1000 + 15000 = 16000 is still
    // inside it. The frame at 16001 clears the flag but draws the notice once more, so it is gone
    // from 16002.
    struct Step {
        int time;
        bool drawn;
        int flag;
    } steps[] = { { 1000, true, 1 }, { 16000, true, 1 }, { 16001, true, 0 }, { 16002, false, 0 } };
    for (const Step &s : steps) {
        FrameAt(s.time);
        int at240 = 0;
        for (const fakeCgamePic &p : host.pics)
            at240 += p.shader == medium && p.y == 240;
        EXPECT_EQ(at240 > 0, s.drawn) << s.time;
        EXPECT_EQ(objectivesChangedFlag, s.flag) << s.time;
    }
}

TEST_F(HudTest, TalkingHeadBesideTheGameText) {
    OpenStatusBars();
    int voices[MAX_GENTITIES] = {};
    gameImports.voiceLevels = voices;
    // The speaker table is global, so the old model is kept here and put back at the end.
    const int oldModel = speakerTable[SPEAKER_VESSIK].headModel;
    speakerTable[SPEAKER_VESSIK].headModel = 5;
    // headModel is an index into modelDraw, so the head in the scene must carry 77 and not 5.
    cgLevel.modelDraw[5] = 77;
    CG_RegisterSpeakerHeads();
    static const char key[] = "@line", line[] = "Hold the door";
    precacheTexts[0] = { key, line };
    numPrecacheTexts = 1;
    host.soundLength = 100000;
    // The command line must be in place before CG_GameText, which finds there the key of the text
    // to show.
    host.SetCommandLine("gt @line 11 -1 0");
    CG_GameText(8);

    voices[0] = 3;
    FrameAt(cg.time + 16);
    EXPECT_EQ(PicsOf("gfx/interface/captop"), 1) << "the head's frame is drawn beside the box";
    ASSERT_EQ(host.sceneEntities.size(), 1u) << "the speaker's head is drawn into it";
    const refEntity &head = host.sceneEntities[0];
    EXPECT_EQ(head.model, 77);
    EXPECT_EQ(head.customSkin, host.HandleOf("models/players/vessik/head_default.skin"));
    EXPECT_EQ(head.renderFlags, 0x40);
    // 16 * 0.7 = 11.2, and 11.2 / 0.268 puts the head about 41.8 along x.
    EXPECT_NEAR(head.origin[0], 16 * 0.7f / 0.268f, 1e-3) << "framed from the model's height";
    EXPECT_NEAR(head.origin[2], 0, 1e-6);
    EXPECT_EQ(host.Count(CG_R_DRAW_SCENE), 2) << "the world, then the head alone";

    voices[0] = 0;
    // Stopping takes two frames: this one ends the page and drops the head, and the next finds no
    // page left and closes the text.
    FrameAt(cg.time + 16);
    EXPECT_TRUE(host.sceneEntities.empty()) << "a silent voice ends the page and draws no head";
    FrameAt(cg.time + 16);
    EXPECT_FALSE(CG_GameTextShown()) << "and with its only page over the game text stops";

    // voices is a local array, so the pointer to it must be cleared before the test returns.
    gameImports.voiceLevels = nullptr;
    speakerTable[SPEAKER_VESSIK].headModel = oldModel;
    numPrecacheTexts = 0;
}

TEST(HudPrimitives, DigitsColoursAndFades) {
    FakeCgameHost host;
    // This test has no fixture, so it connects the module to its own host before anything is
    // registered or drawn.
    dllEntry(FakeCgameHost::Syscall);
    cgLevel.glconfig.vidWidth = 640;
    cgLevel.glconfig.vidHeight = 480;
    CG_RegisterDigits();
    struct Case {
        int digits, value, zeroFill;
        std::vector<std::string> pictures;
        float firstX;
        const char *why;
    } cases[] = {
        { 3, 1234, 0, { "nine", "nine", "nine" }, 2, "three digits hold 999 at most" },
        { 1, -5, 0, { "zero" }, 2, "one digit holds no sign" },
        { 2, -50, 0, { "minus", "nine" }, 2, "two digits go down to -9" },
        { 3, 7, 0, { "seven" }, 2 * 11 + 2, "right-aligned: two empty places of 11 and 2" },
        { 3, 7, 1, { "zero", "zero", "seven" }, 0, "zero-filled from the left" },
        { 6, 123456, 0, { "one", "two", "three", "four", "five" }, 2, "more than four digits means five, unclamped" },
    };
    for (const Case &c : cases) {
        host.pics.clear();
        // One picture is expected for each character, since the places left empty on the left draw
        // nothing. For 7 in three places the single digit starts at 2 * 11 + 2 = 24.
        CG_DrawDigits(0, 0, c.digits, c.value, 16, 32, 1, c.zeroFill);
        ASSERT_EQ(host.pics.size(), c.pictures.size()) << c.why;
        for (size_t i = 0; i < c.pictures.size(); i++)
            EXPECT_EQ(host.pics[i].shader, host.HandleOf("gfx/2d/numbers/" + c.pictures[i])) << c.why;
        EXPECT_FLOAT_EQ(host.pics[0].x, c.firstX) << c.why;
    }
    host.pics.clear();
    // -12 fits three places exactly, so nothing is clamped and the sign is the first picture.
    CG_DrawDigits(0, 0, 3, -12, 16, 16, 2, 0);
    ASSERT_EQ(host.pics.size(), 3u);
    EXPECT_EQ(host.pics[0].shader, host.HandleOf("gfx/2d/numbers/t_minus")) << "style 2 uses the t_ set";
    EXPECT_FLOAT_EQ(host.pics[1].x - host.pics[0].x, 6) << "and advances 6";

    // Red stays 1 throughout. Blue goes first, full at 99 and gone at 66; green is still full at
    // 63, half at 45 and gone at 10.
    struct Health {
        int value;
        float green, blue;
    } health[] = { { 120, 1, 1 }, { 99, 1, 1 }, { 66, 1, 0 }, { 63, 1, 0 }, { 45, 0.5f, 0 }, { 10, 0, 0 } };
    for (const Health &h : health) {
        float c[4] = {};
        CG_HealthColour(c, h.value);
        EXPECT_FLOAT_EQ(c[0], 1) << h.value;
        EXPECT_FLOAT_EQ(c[1], h.green) << h.value;
        EXPECT_FLOAT_EQ(c[2], h.blue) << h.value;
    }

    // With 3000 ms to show, a start at 2000 is just over at 5000. A start at 2100 has 100 ms left
    // of the 200 ms fade, hence 0.5, and one at 4000 has 2000 ms left and is not fading yet.
    cg.time = 5000;
    EXPECT_EQ(CG_FadingColour(0, 3000), nullptr) << "never started";
    EXPECT_EQ(CG_FadingColour(2000, 3000), nullptr) << "over";
    // Checked before the results are indexed, since the function returns null when there is no
    // colour to show.
    ASSERT_NE(CG_FadingColour(2100, 3000), nullptr);
    EXPECT_FLOAT_EQ(CG_FadingColour(2100, 3000)[3], 0.5f) << "the last 200 ms fade";
    EXPECT_FLOAT_EQ(CG_FadingColour(4000, 3000)[3], 1);
}

} // namespace
