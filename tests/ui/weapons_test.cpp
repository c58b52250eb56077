// The menu library's copy of the weapon-data reader, run by UI_Init.
#include "tests/ui/ui_fixture.h"
#include "ui/ui_weapons.h"

TEST_F(UITest, WeaponTableIsReadAtInit) {
    // The second block spells its key with a capital M and ends at "range", with neither a number
    // nor a closing brace. What was read before that point must be kept.
    fake.files["ext_data/weapons.dat"] =
        "{\n"
        "weapontype WP_ZELTOR\n"
        "weaponmodel models/weapons2/zeltor/zeltor.md3\n"
        "missileFuncName ombrixfunc\n"
        "}\n"
        "{\n"
        "weapontype WP_PALADIN\n"
        "weaponModel models/weapons2/paladin/paladin.md3\n"
        "range\n";
    Start();
    EXPECT_STREQ(uiWeaponData[WP_ZELTOR].weaponmodel, "models/weapons2/zeltor/zeltor.md3");
    EXPECT_STREQ(uiWeaponData[WP_PALADIN].weaponmodel, "models/weapons2/paladin/paladin.md3") << "keys ignore case";
    EXPECT_EQ(uiWeaponData[WP_PALADIN].range, 0) << "a number missing at the end only fails its key";
    EXPECT_EQ(fake.openFiles, 0);
}

TEST_F(UITest, ABrokenWeaponFileIsReportedAndTheMenusGoOn) {
    // The unknown key on the fourth line ends the reading, so the second weaponmodel never
    // replaces "a.md3". UI_Init is called directly because Start would clear the recorded message.
    fake.files["ext_data/weapons.dat"] = "{\nweapontype WP_ZELK\nweaponmodel a.md3\nbogus 1\nweaponmodel b.md3\n}\n";
    UI_Init(UI_API_VERSION, &fake.table);
    EXPECT_STREQ(uiWeaponData[WP_ZELK].weaponmodel, "a.md3");
    EXPECT_NE(fake.Printed().find("bad parameter in external weapon data 'bogus' (ext_data/weapons.dat, line 4)"),
              std::string::npos)
        << fake.Printed();

    fake.files.erase("ext_data/weapons.dat");
    // A second start over a filled table shows that old entries do not survive.
    UI_Init(UI_API_VERSION, &fake.table);
    EXPECT_STREQ(uiWeaponData[WP_ZELK].weaponmodel, "") << "without the file the table is cleared";
}
