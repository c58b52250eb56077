// "ui_cache" registers the front-end menus' art ahead of use, without opening anything.
#include "tests/uimenus/menus_fixture.h"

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
