// "ui_cache" registers the front-end menus' art ahead of use, without opening anything.
#include "tests/uimenus/menus_fixture.h"

// Runs the command once and then looks each picture up by name in the fake, so a menu left out of
// the caching shows as a handle of 0 with the picture's name in the message.
TEST_F(MenusTest, CacheCommandRegistersEveryFrontEndMenusArt) {
    Start();
    fake.args = { "ui_cache" };
    EXPECT_EQ(UI_RunCommand(), 1);
    EXPECT_EQ(uis.activemenu, nullptr) << "caching opens no menu";
    // One picture of each menu's cache step: the main menu, the quit menu, the splash screens,
    // new game, the ship tour, the space map and the crew biographies.
    for (const char *picture : { "menu/special/quadrants.tga", "menu/common/swoop1.tga",
                                 "menu/suit/orbisal.tga", "menu/common/warpcore2.tga",
                                 "menu/special/hvt_lumidrome4.tga", "menu/space/planet10.tga",
                                 "menu/bios/vessik_female.tga" })
        EXPECT_NE(fake.Shader(picture), 0) << picture;
}

TEST_F(MenusTest, CacheCommandReadsTheShipConsolesFiles) {
    Start();
    // The sound is the fourth value, after label, description and command, so the empty
    // description must be written as "" or the later values would move up by one.
    fake.files["ext_data/sp_vertrail.dat"] = "DECK1 \"Bridge\" \"\" \"deck 1\" \"sound/bridge.wav\"";
    // The sound belongs to subtopic 1 of topic 1, which the subtopic count of 1 covers, so parsing
    // registers it.
    fake.files["ext_data/sp_library.dat"] = "MAINTOPIC1 \"A\" SUBTOPIC1 \"s\" SOUND \"sound/library.wav\"";
    fake.files["ext_data/sp_astrometrics.dat"] = "MAINTOPIC1 \"B\" SUBTOPIC1 \"t\" SOUND \"sound/astro.wav\"";
    fake.args = { "ui_cache" };
    EXPECT_EQ(UI_RunCommand(), 1);
    EXPECT_EQ(uis.activemenu, nullptr);
    EXPECT_NE(fake.Sound("sound/bridge.wav"), 0) << "the Vertrail file is read and parsed";
    EXPECT_NE(fake.Sound("sound/library.wav"), 0) << "the library file is parsed";
    EXPECT_NE(fake.Sound("sound/astro.wav"), 0) << "and then the astrometrics file";
    for (const char *picture : { "menu/common/lift_button.tga", "menu/suit/transporter.tga", "menu/common/menusign.tga",
                                 "menu/common/corner_lr_8_20.tga" })
        EXPECT_NE(fake.Shader(picture), 0) << picture;
    // fake.args still holds the command, so the second run caches everything again and meets the
    // missing file.
    fake.files.erase("ext_data/sp_transporter.dat");
    EXPECT_THROW(UI_RunCommand(), FakeUIError) << "a console file missing is a fatal error";
}

TEST_F(MenusTest, CacheCommandRegistersTheCreditsAndEverySettingsPagesArt) {
    Start();
    // The consoles are cached in the same run and a missing data file is fatal, so their files
    // must be in place before the command runs.
    InstallConsoleFiles(fake);
    fake.args = { "ui_cache" };
    EXPECT_EQ(UI_RunCommand(), 1);
    EXPECT_EQ(uis.activemenu, nullptr) << "caching opens no menu";
    // Each row pairs a picture with the page that registers it, so a failure names the page whose
    // art is absent.
    struct Case { const char *picture, *why; } cases[] = {
        { "menu/endcredits/kv_logo.tga", "the credits' logo" },
        { "menu/bios/tsorin.tga", "and their last portrait" },
        { "menu/common/mouse1.tga", "the controls' mouse page" },
        { "menu/common/mon_bar.tga", "the controls' controller page" },
        { "menu/common/swoosh_bottomsmall.tga", "the video settings page" },
        { "menu/common/corner_ur_8_30.tga", "the display page" },
        { "menu/common/arrow_up_16.tga", "the driver information page" },
        { "menu/special/sinwave_2.tga", "the sound page" },
        { "menu/meloxcontrols/tallswoop2.tga", "the game options page" },
    };
    for (const Case &c : cases)
        EXPECT_NE(fake.Shader(c.picture), 0) << c.why << ": " << c.picture;
}
