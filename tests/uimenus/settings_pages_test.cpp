// The settings sections other than controls: game options, sound, video, display and driver
// information.
#include "tests/uimenus/menus_fixture.h"
#include "ui/ui_settings.h"
#include "ui/ui_video.h"

#include <algorithm>

namespace {

// Opens the settings pages through the side bar of the controls menu and checks what their items
// write to cvars and commands, and in what order. Buttons 102, 103 and 104 lead to video, sound
// and game options; 111 and 112 lead on from video to display and driver information. The pages
// take their values from cvars, so a test sets these before Open, which starts the library anew
// each time. Most video choices wait until the page is left, whereas the other settings here are
// written as soon as an item changes.
class SettingsPagesTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // Writes "0" for every name, whatever default the host would have.
        fake.table.RestoreCvarDefault = [](const char *name) { FakeUIImports::current->cvars[name] = "0"; };
        fake.table.KeyNumberToName = [](int key, char *buffer, int size) { snprintf(buffer, size_t(size), "k%d", key); };
        fake.table.LoadModel = [](const char *) { return 1; };
    }
    // Runs even when a failed ASSERT has ended the test early, so no menu stays open in the shared
    // uis state.
    void TearDown() override { UI_CloseAllMenus(); }
    void Open(int sideBarButton) {
        // Tests may replace the whole cvar map before this call, because Start puts
        // ui_initialsetup back in.
        Start();
        OpenMainMenu();
        UI_ControlsMenu();
        Activate(sideBarButton);
    }
    // Moves the cursor by position in the menu, which is what key presses act on; Activate would
    // leave the cursor where it is. A missing id fails the test but returns only from this helper.
    void Focus(int id) {
        for (int i = 0; i < uis.activemenu->nitems; i++)
            if (uis.activemenu->items[i]->id == id) {
                Menu_MoveCursorTo(uis.activemenu, i);
                return;
            }
        FAIL() << "no item " << id;
    }
    // The id must belong to a spin control, since the cast checks nothing; the same holds for the
    // slider below.
    int SpinValue(int id) { return reinterpret_cast<menuSpin_t *>(ItemById(id))->curvalue; }
    float SliderValue(int id) { return reinterpret_cast<menuSlider_t *>(ItemById(id))->curvalue; }
    int Count(const std::string &command) { return int(std::count(fake.commands.begin(), fake.commands.end(), command)); }
};

} // namespace

TEST_F(SettingsPagesTest, GameOptionsCrosshair) {
    // The setting counts modulo 12, with 0 for no crosshair: 13 shows 1 and the button writes 2,
    // while 11 + 1 = 12 comes back to 0.
    struct Case { const char *setting; int shown; const char *written; const char *why; } cases[] = {
        { "13", 1, "2", "the setting wraps at twelve pictures" },
        { "10", 10, "11", "the button steps to the last picture" },
        { "11", 11, "0", "after the last picture comes no crosshair" },
        { "-3", 0, "1", "a negative setting shows no crosshair instead of reading before the table" },
    };
    for (const Case &c : cases) {
        fake.cvars["cg_drawCrosshair"] = c.setting;
        Open(104);
        EXPECT_EQ(GameOptions_Crosshair(), c.shown) << c.why;
        Frame(100);
        Activate(127);
        EXPECT_EQ(fake.Cvar("cg_drawCrosshair"), c.written) << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(SettingsPagesTest, GameOptionsToggles) {
    // 0.5 shows the two ways of reading a setting: truncated it is 0, so r_finish is off and turns
    // to 1; compared exactly it is not 0, so r_flares is on and turns to 0. Text 148 stands for on
    // and 149 for off.
    struct Case { const char *cvar, *before; int button, state; const char *after; int stateText; const char *why; } cases[] = {
        { "cg_marks", "1", 132, 133, "0", 149, "on turns off" },
        { "r_dynamiclight", "0", 134, 135, "1", 148, "off turns on" },
        { "r_finish", "0.5", 138, 139, "1", 148, "the other options truncate: 0.5 counts as off" },
        { "r_flares", "0.5", 129, 130, "0", 149, "lens flares test the exact value: 0.5 is on, so it turns off" },
    };
    for (const Case &c : cases) {
        fake.cvars[c.cvar] = c.before;
        Open(104);
        Activate(c.button);
        EXPECT_EQ(fake.Cvar(c.cvar), c.after) << c.why;
        EXPECT_EQ(reinterpret_cast<menuBitmap_t *>(ItemById(c.state))->textId, c.stateText) << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(SettingsPagesTest, GameOptionsLanguages) {
    // The language names are ordinary menu texts, so they must be in the text file before Open
    // starts the library.
    SetNormalTexts({ { 375, "ENGLISH" }, { 376, "DEUTSCH" }, { 776, "FRANCAIS" } });
    fake.cvars["g_language"] = "deutsch";
    fake.cvars["s_language"] = "orveshi";
    Open(104);
    EXPECT_EQ(SpinValue(126), 1) << "matched ignoring case";
    EXPECT_EQ(SpinValue(140), 0) << "no match shows the first entry";
    Focus(140);
    fake.commands.clear();
    // The unmatched setting showed entry 0, so one step to the right lands on entry 1, the text
    // "DEUTSCH".
    Key(K_RIGHTARROW);
    EXPECT_EQ(fake.Cvar("s_language"), "DEUTSCH") << "the entry's text is written, not its index";
    EXPECT_EQ(Count("snd_restart\n"), 1);
}

TEST_F(SettingsPagesTest, SoundPage) {
    fake.cvars = { { "s_volume", "0.5" }, { "s_volumevoice", "0.25" }, { "s_musicvolume", "1" }, { "s_khz", "44" }, { "s_usingA3D", "0" } };
    Open(103);
    // The cvars run from 0 to 1 and the sliders to 100, so 0.5 shows as 50.
    EXPECT_FLOAT_EQ(SliderValue(600), 50);
    EXPECT_EQ(SpinValue(603), 1) << "anything but 11 kHz is high quality";
    Focus(602);
    fake.cvarSets.clear();
    // The music slider goes from 100 to 99, written as 0.99; the other two are written again with
    // their old values.
    Key(K_LEFTARROW);
    const std::vector<std::string> volumes = { "s_volume=0.5", "s_volumeVoice=0.25", "s_musicvolume=0.99" };
    EXPECT_EQ(fake.cvarSets, volumes) << "moving one slider writes all three volumes";
    Focus(603);
    fake.commands.clear();
    Key(K_LEFTARROW);
    EXPECT_EQ(fake.Cvar("s_khz"), "11");
    EXPECT_EQ(Count("snd_restart 1\n"), 1);

    // 3D sound the sound system does not take falls back and shows the message.
    Focus(604);
    fake.commands.clear();
    timedCommands.clear();
    // The fake records the enabling command but does nothing for it, so s_usingA3D stays "0" and
    // the control has to go back to 0.
    Key(K_RIGHTARROW);
    ASSERT_FALSE(timedCommands.empty());
    EXPECT_EQ(timedCommands[0], (std::pair<int, std::string>{ 0, "s_enable_a3d\n" })) << "run at once";
    EXPECT_EQ(SpinValue(604), 0);
    fake.ClearRecords();
    // Counts on from the library's own clock, so the time does not jump backwards while the
    // message is due.
    Frame(uis.realtime + 100);
    bool message = false;
    for (const FakeDrawnText &t : fake.FontTexts("gfx/2d/chars_medium"))
        message |= t.text == "N946";
    EXPECT_TRUE(message);
}

TEST_F(SettingsPagesTest, VideoPageAppliesInOrderWhenLeft) {
    fake.cvars = { { "r_fullscreen", "1" }, { "r_allowExtensions", "1" }, { "r_texturebits", "32" }, { "r_picmip", "1" },
                   { "r_colorbits", "32" }, { "r_lodBias", "0" }, { "r_textureMode", "GL_LINEAR_MIPMAP_LINEAR" }, { "cg_forceAspect", "1" } };
    Open(102);
    Frame(100);
    EXPECT_FALSE(VideoMenu_ApplyBlinks()) << "nothing changed yet";
    Focus(702);   // aspect
    // Although the cvar is written at once, the change still counts as pending until the video
    // restart, so apply starts to blink.
    Key(K_RIGHTARROW);
    EXPECT_EQ(fake.Cvar("cg_forceAspect"), "0") << "the aspect is written at once";
    Frame(200);
    ASSERT_TRUE(VideoMenu_ApplyBlinks());
    // Cleared just before leaving, so the writes and the restart found below all come from the
    // Escape.
    fake.cvarSets.clear();
    fake.commands.clear();
    const int depth = uis.menusp;
    Key(K_ESCAPE);
    const std::vector<std::string> expected = {
        "r_texturebits=32", "r_picmip=1", "r_allowExtensions=1", "r_lowEndVideo=0", "r_ext_compress_textures=0",
        "r_mode=11", "cg_forceAspect=0", "r_fullscreen=1", "r_glDriver=libGL.so", "r_colorbits=32", "r_depthbits=24",
        "r_lodBias=0", "r_subdivisions=4", "r_textureMode=GL_LINEAR_MIPMAP_LINEAR" };
    // Must stop the test when there are fewer writes, because the next line takes that many
    // elements from the list. Writes after the expected ones are allowed.
    ASSERT_GE(fake.cvarSets.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(fake.cvarSets.begin(), fake.cvarSets.begin() + long(expected.size())), expected)
        << "applied in this order before the page closes";
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "vid_restart\n" });
    EXPECT_EQ(uis.menusp, depth - 1);
}

TEST_F(SettingsPagesTest, VideoPageDependencies) {
    // Index 3 of the choices is the colour depth and 6 the texture depth. In the second case
    // r_texturebits holds 0 but the page moves to choice 1, so the shown value differs from the
    // stored one and apply blinks without any key pressed.
    struct Case { std::map<std::string, std::string> cvars; int colorDepth, textureDepth; bool blinks; const char *why; } cases[] = {
        { { { "r_fullscreen", "0" }, { "r_colorbits", "32" }, { "r_allowExtensions", "1" } }, 0, 0, false,
          "windowed shows default colour depth whatever r_colorbits holds" },
        { { { "r_fullscreen", "1" }, { "r_allowExtensions", "0" }, { "r_texturebits", "0" } }, 0, 1, true,
          "without extensions the texture depth becomes 16 bits, a pending change from the first frame" },
    };
    for (const Case &c : cases) {
        fake.cvars = c.cvars;
        Open(102);
        Frame(100);
        EXPECT_EQ(VideoMenu_Choices().values[3], c.colorDepth) << c.why;
        EXPECT_EQ(VideoMenu_Choices().values[6], c.textureDepth) << c.why;
        EXPECT_EQ(VideoMenu_ApplyBlinks(), c.blinks) << c.why;
        UI_CloseAllMenus();
    }
}

TEST_F(SettingsPagesTest, SideBarAppliesPendingVideoChangesBeforeSwitching) {
    fake.cvars = { { "r_fullscreen", "1" }, { "r_allowExtensions", "1" }, { "cg_forceAspect", "1" } };
    Open(102);
    Focus(702);
    Key(K_RIGHTARROW);
    Frame(100);
    fake.commands.clear();
    // The depth has to stay the same: the video page goes and the sound page takes its place, so
    // that pages do not pile up while switching.
    const int depth = uis.menusp;
    Activate(103);
    EXPECT_EQ(Count("vid_restart\n"), 1);
    EXPECT_EQ(uis.menusp, depth) << "the sound page replaced the video page";
    // The footer text identifies the page now active.
    EXPECT_EQ(uis.activemenu->footerId, 283);
}

TEST_F(SettingsPagesTest, DisplayPage) {
    fake.cvars = { { "r_gamma", "1" }, { "cg_viewsize", "100" } };
    Open(102);
    Activate(111);
    EXPECT_EQ(uis.activemenu->footerId, 225);
    ASSERT_NE(ItemById(721), nullptr) << "without hardware gamma the page has its apply button";
    // The slider shows ten times the gamma: 1 is 10, and a step to 11 writes 1.1.
    EXPECT_FLOAT_EQ(SliderValue(720), 10);
    Focus(720);
    Key(K_RIGHTARROW);
    EXPECT_EQ(fake.Cvar("r_gamma"), "1.1");
    // The new gamma is already in its cvar, but it needs the video restart that the blinking
    // button offers.
    EXPECT_TRUE(ItemById(721)->flags & MIF_BLINK);
    fake.commands.clear();
    Activate(721);
    EXPECT_EQ(fake.commands, std::vector<std::string>{ "vid_restart\n" });
}

TEST_F(SettingsPagesTest, DriverInformationScrollsTheExtensionList) {
    // Joins the words with single blanks: words(3) gives "EXT_0 EXT_1 EXT_2", and words(0) an
    // empty text.
    auto words = [](int count) {
        std::string text;
        for (int i = 0; i < count; i++)
            text += (i ? " " : "") + std::string("EXT_") + std::to_string(i);
        return text;
    };
    // Each step moves by two words. From 0 to 104, the last start that fills 24 lines out of 128
    // words, takes 52 steps; the remaining 8 must change nothing.
    const std::vector<int> toTheEnd(60, 113);
    struct Case { int words; std::vector<int> scrolls; const char *line0, *line23; bool above, below; const char *why; } cases[] = {
        { 30, {}, "EXT_0", "EXT_23", false, true, "thirty words: the first 24 and the down marker" },
        { 30, { 113 }, "EXT_2", "EXT_25", true, true, "one step down shows words 2..25 and both markers" },
        { 30, { 113, 114 }, "EXT_0", "EXT_23", false, true, "and back up" },
        { 0, { 113, 114 }, nullptr, nullptr, false, false, "an empty list shows nothing and the arrows do nothing visible" },
        { 200, {}, "EXT_0", "EXT_23", false, true, "more than 128 words keeps the first 128" },
        { 200, toTheEnd, "EXT_104", "EXT_127", true, false, "scrolled to the end, the 128th word is the last" },
    };
    for (const Case &c : cases) {
        Start();
        // Put in after Start and before the driver page is opened, so the page finds this list.
        // The copy is cut to the size of the array.
        Q_strncpyz(uis.glconfig.extensionsString, words(c.words).c_str(), sizeof uis.glconfig.extensionsString);
        OpenMainMenu();
        UI_ControlsMenu();
        Activate(102);
        Activate(112);
        for (int id : c.scrolls)
            Activate(id);
        // EXPECT_STREQ takes null pointers, and null equals only null, so the empty list must give
        // no line at all and not an empty text.
        EXPECT_STREQ(DriverInfo_Line(0), c.line0) << c.why;
        EXPECT_STREQ(DriverInfo_Line(23), c.line23) << c.why;
        EXPECT_EQ(DriverInfo_MoreAbove(), c.above) << c.why;
        EXPECT_EQ(DriverInfo_MoreBelow(), c.below) << c.why;
        UI_CloseAllMenus();
    }
}
