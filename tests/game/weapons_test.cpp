// The weapon data file, read when the library is entered.
#include "tests/game/game_fixture.h"
#include "fx/fx_public.h"
#include "shared/bg_weapondata.h"

namespace {
// Feeds weapon data text through a fake host and checks the weapon and ammo rows that come out of
// it. Load stores the text under the file's path and then calls GetGameAPI, which does the
// reading, so the text has to be in the host before that call. A bad value only prints a warning
// and reading goes on, while an unknown key or a missing closing brace ends the call with a fatal
// error. The rows are global, so a test sees what the latest GetGameAPI call left in them.
class WeaponFileTest : public ::testing::Test {
protected:
    FakeGameHost host;
    void Load(const std::string &text) {
        host.files["ext_data/weapons.dat"] = text;
        GetGameAPI(&host.imports);
    }
};
} // namespace

TEST_F(WeaponFileTest, BlocksFillTheChosenRows) {
    Load("// comment\n"
         "{\n weapontype wp_zeltor\n weaponclass \"zeltor gun\"\n fireTime 250\n flashcolor 0.5 2 0.25\n"
         " missileLight 300\n missileFuncName GRENADEFUNC\n altmissileFuncName nosuchfunc\n"
         " ammotype -1\n ammolowcount abc\n}\n"
         "{ ammo AMMO_ALIEN\n ammomax 400\n range 90 }\n"
         "{\n weapontype WP_NOT_A_WEAPON\n weaponclass none\n}\n");
    const weaponDef_t &w = weaponData[WP_ZELTOR];
    EXPECT_STREQ(w.weaponclass, "zeltor gun");
    EXPECT_EQ(w.fireTime, 250);
    EXPECT_FLOAT_EQ(w.flashcolor[0], 0.5f);
    EXPECT_FLOAT_EQ(w.flashcolor[1], 0) << "the bad component keeps its value";
    EXPECT_FLOAT_EQ(w.flashcolor[2], 0.25f);
    EXPECT_FLOAT_EQ(w.missileLight, 300) << "stored all the same";
    EXPECT_EQ(w.missileRender, &grenadefunc);
    EXPECT_EQ(w.altmissileRender, nullptr);
    EXPECT_EQ(w.ammolowcount, 0) << "letters read as 0";
    EXPECT_EQ(w.range, 90) << "the weapon row carries over into the next block";
    EXPECT_EQ(ammoData[AMMO_ALIEN].ammomax, 400);
    // The unknown weapon name selects row WP_NONE, so the third block's class text lands there and
    // the zeltor row keeps its own.
    EXPECT_STREQ(weaponData[WP_NONE].weaponclass, "none");
    const std::string prints = host.AllPrints();
    // The rejected flashcolor 2 is printed as a float, which is why the expected text has six
    // decimals.
    for (const char *warning : { "bad flashcolor in external weapon data '2.000000'", "bad missilelight",
                                 "'nosuchfunc'", "bad Ammotype in external weapon data '-1'",
                                 "bad weapontype in external weapon data 'WP_NOT_A_WEAPON'" })
        EXPECT_NE(prints.find(warning), std::string::npos) << warning;
}

TEST_F(WeaponFileTest, TextLimitsAndMissingNumbers) {
    // Forty letters are cut to 31 with a warning, while 63 just fit the icon and must not warn.
    Load("{ weapontype WP_ZELK\n weaponclass " + std::string(40, 'c') + "\n weaponicon " + std::string(63, 'i') +
         "\n fireTime\n range 5\n altrange 7\n}\n");
    const weaponDef_t &w = weaponData[WP_ZELK];
    EXPECT_EQ(std::string(w.weaponclass), std::string(31, 'c'));
    EXPECT_EQ(std::string(w.weaponicon), std::string(63, 'i'));
    EXPECT_EQ(w.range, 0) << "the line after a key without its number is lost";
    EXPECT_EQ(w.altrange, 7);
    EXPECT_NE(host.AllPrints().find("weaponclass too long"), std::string::npos);
    EXPECT_EQ(host.AllPrints().find("weaponIcon too long"), std::string::npos);
    EXPECT_NE(host.AllPrints().find("unexpected EOF\n"), std::string::npos);
}

TEST_F(WeaponFileTest, BrokenFilesStopWithFileAndLine) {
    struct Case { std::string text; const char *message; } cases[] = {
        { "{\n weapontype WP_ZELTOR\n\n bogus 1\n}\n",
          "bad parameter in external weapon data 'bogus' (ext_data/weapons.dat, line 4)\n" },
        { "{ weapontype WP_ZELTOR\n", "bad parameter in external weapon data '' (ext_data/weapons.dat, line 2)\n" },
    };
    for (const Case &c : cases) {
        host.files["ext_data/weapons.dat"] = c.text;
        try {
            GetGameAPI(&host.imports);
            // Reached only when GetGameAPI returns normally, which means the broken text was
            // accepted.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const fakeGameError &e) {
            EXPECT_EQ(e.level, ERR_FATAL);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(WeaponFileTest, MissingFileLeavesRowsCleared) {
    Load("{ weapontype WP_ZELTOR\n fireTime 100 }");
    // With the file gone the second call has nothing to read, so the 100 from the first call can
    // only vanish if the rows are cleared.
    host.files.clear();
    GetGameAPI(&host.imports);
    EXPECT_EQ(weaponData[WP_ZELTOR].fireTime, 0);
}
