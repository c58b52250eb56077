// The sample weapons, held against the data that names them: the sample's weapons.dat, read by
// the game's own reader, has a row for every weapon of the game's table, and every model, hand,
// barrel, flash, missile and icon the client game registers for a row is made by the art maker
// and read by the renderer's readers; every weapon has the pick-up item the client game finds
// its world model through.
#include "renderer/assets/image.h"
#include "renderer/assets/md3.h"
#include "shared/bg_weaponfile.h"
#include "tests/tools/sampleart/sample_source.h"
#include "tools/sampleart/sampleart.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace {

std::string readerWarnings;
__attribute__((format(printf, 1, 2))) void RecordWarning(const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    readerWarnings += text;
}

class SampleWeapons : public ::testing::Test {
protected:
    weaponDef_t weapons[WP_NUM_WEAPONS] = {};
    ammoDef_t ammo[AMMO_MAX] = {};
    std::map<std::string, std::vector<uint8_t>> files;

    void SetUp() override {
        std::string error;
        for (sampleFile_t &f : SampleArt_WeaponModels(&error))
            files[f.path] = std::move(f.bytes);
        ASSERT_FALSE(files.empty()) << error;
        for (sampleFile_t &f : SampleArt_Models(&error))
            files[f.path] = std::move(f.bytes);
        for (sampleFile_t &f : SampleArt_WeaponIcons())
            files[f.path] = std::move(f.bytes);

        readerWarnings.clear();
        const std::string text = SampleSource("pak0/ext_data/weapons.dat");
        const weaponFileRules_t rules = { RecordWarning, true, nullptr };
        char badKey[64] = "";
        int badLine = 0;
        ASSERT_TRUE(BG_ReadWeaponText(text.c_str(), weapons, ammo, rules, badKey, sizeof badKey, &badLine))
            << "weapons.dat breaks at '" << badKey << "', line " << badLine;
        EXPECT_EQ(readerWarnings, "") << "the game's reader warns about weapons.dat";
    }

    // The model as the renderer reads it; false when it is not made or does not read.
    bool Model(const std::string &path, md3Model_t &m) { return ReadMadeModel(files, path, m); }
    bool HasTag(const md3Model_t &m, const char *name) {
        vec3_t origin, axis[3];
        return MD3_LerpTag(m, name, 0, 0, 0, origin, axis);
    }
};

} // namespace

TEST_F(SampleWeapons, EveryWeaponHasItsRowAndTheModelsItsRowNames) {
    for (int w = 1; w < WP_NUM_WEAPONS; w++) {
        const weaponDef_t &row = weapons[w];
        const char *name = weaponTagNames[w];
        ASSERT_NE(row.weaponmodel[0], '\0') << name << " has no weapons.dat row";
        md3Model_t view, hand, flash;
        // Registering a weapon without its view model stops the level.
        ASSERT_TRUE(Model(row.weaponmodel, view)) << name << ": " << row.weaponmodel << " is not made";
        EXPECT_FALSE(view.surfaces.empty()) << row.weaponmodel;
        EXPECT_TRUE(HasTag(view, "tag_flash")) << row.weaponmodel << " has no muzzle";
        const std::string stem = std::string(row.weaponmodel).substr(0, strlen(row.weaponmodel) - 4);
        ASSERT_TRUE(Model(stem + "_hand.md3", hand)) << name << " has no hand";
        EXPECT_TRUE(HasTag(hand, "tag_weapon")) << stem << "_hand.md3";
        // Without a flash model the weapon draws no flash and no beam.
        EXPECT_TRUE(Model(stem + "_flash.md3", flash)) << name << " has no flash";
        for (int b = 0; b < row.barrelcount; b++) {
            const std::string suffix = b == 0 ? "" : std::to_string(b + 1);
            md3Model_t barrel;
            EXPECT_TRUE(Model(stem + "_barrel" + suffix + ".md3", barrel)) << name << " misses barrel " << b + 1;
            EXPECT_TRUE(HasTag(hand, ("tag_barrel" + suffix).c_str())) << name << "'s hand misses its barrel tag";
        }
        for (const char *missile : { row.missileModel, row.altmissileModel }) {
            md3Model_t m;
            if (missile[0]) {
                EXPECT_TRUE(Model(missile, m)) << name << ": missile " << missile << " is not made";
            }
        }
        EXPECT_TRUE(files.count(std::string(row.weaponicon) + ".tga")) << name << ": icon " << row.weaponicon;
    }
}

TEST_F(SampleWeapons, EveryWeaponHasAPickupItemWithItsWorldModel) {
    // The client game finds a weapon's item by type and tag and stops the level when there is none.
    const std::string items = SampleSource("pak0/ext_data/items.dat");
    const std::regex block("\\{([^}]*)\\}");
    std::map<std::string, std::string> worldByTag, iconByTag;
    for (auto it = std::sregex_iterator(items.begin(), items.end(), block); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1];
        std::smatch type, tag, world, icon;
        if (std::regex_search(body, type, std::regex("\\btype\\s+(\\S+)")) && type[1] == "IT_WEAPON" &&
            std::regex_search(body, tag, std::regex("\\btag\\s+(\\S+)")) &&
            std::regex_search(body, world, std::regex("\\bworldmodel\\s+(\\S+)"))) {
            worldByTag[tag[1]] = world[1];
            if (std::regex_search(body, icon, std::regex("\\bicon\\s+(\\S+)")))
                iconByTag[tag[1]] = icon[1];
        }
    }
    for (int w = 1; w < WP_NUM_WEAPONS; w++) {
        const char *name = weaponTagNames[w];
        ASSERT_TRUE(worldByTag.count(name)) << name << " has no IT_WEAPON item";
        md3Model_t world;
        ASSERT_TRUE(Model(worldByTag[name], world)) << name << ": " << worldByTag[name] << " is not made";
        EXPECT_FLOAT_EQ(world.frames[0].mins[2], -2) << worldByTag[name] << " stands on the floor";
        EXPECT_TRUE(files.count(iconByTag[name] + ".tga")) << name << ": item icon " << iconByTag[name];
    }
}

TEST_F(SampleWeapons, TheWeaponsWearPicturesOfTheirOwn) {
    // Told apart in the player's hands by colour: no two weapons' view models wear one picture.
    std::map<std::string, std::string> wornBy;
    for (int w = 1; w < WP_NUM_WEAPONS; w++) {
        md3Model_t view;
        ASSERT_TRUE(Model(weapons[w].weaponmodel, view)) << weaponTagNames[w];
        ASSERT_FALSE(view.surfaces.empty());
        const std::string &picture = view.surfaces[0].shaders.at(0);
        EXPECT_FALSE(wornBy.count(picture)) << weaponTagNames[w] << " shares " << picture << " with " << wornBy[picture];
        wornBy[picture] = weaponTagNames[w];
    }
}
