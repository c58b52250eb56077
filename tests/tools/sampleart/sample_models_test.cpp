// The sample models, held against the data that names them: every item on the sample map has
// the world model its items.dat row names, every weapon the player can hold there the models its
// weapons.dat row needs, all read by the renderer's own readers, items standing on the floor,
// with the tags the client game hangs flashes and weapons on, and in colours the map's surfaces
// do not have.
#include "renderer/assets/image.h"
#include "renderer/assets/md3.h"
#include "tools/sampleart/sampleart.h"
#include "tests/tools/sampleart/sample_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

namespace {

// The brace blocks of a data file as key -> value, comments dropped.
std::vector<std::map<std::string, std::string>> Blocks(const std::string &text) {
    std::vector<std::map<std::string, std::string>> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key))
            continue;
        if (key == "{")
            blocks.emplace_back();
        else if (key != "}" && !blocks.empty() && (words >> value))
            blocks.back()[key] = value;
    }
    return blocks;
}

// The class names of the pick-ups the sample map places.
std::vector<std::string> MapItemClasses() {
    const std::string desc = SampleSource("maps/kvsample.mapdesc");
    const std::regex classname("\"classname\"\\s+\"((weapon|ammo|item)_[a-z_]+)\"");
    std::vector<std::string> classes;
    for (auto it = std::sregex_iterator(desc.begin(), desc.end(), classname); it != std::sregex_iterator(); ++it)
        classes.push_back((*it)[1]);
    return classes;
}

class SampleModels : public SampleFiles {
protected:
    void SetUp() override {
        std::string error;
        std::vector<sampleFile_t> made = SampleArt_Models(&error);
        Keep(std::move(made), error);
        std::vector<sampleFile_t> weapons = SampleArt_WeaponModels(&error);
        Keep(std::move(weapons), error);
        ASSERT_TRUE(files.count("models/weapons2/kralvan/world.md3")) << error;
    }
};

} // namespace

TEST_F(SampleModels, EveryItemOnTheMapHasItsModels) {
    const auto items = Blocks(SampleSource("pak0/ext_data/items.dat"));
    const std::vector<std::string> classes = MapItemClasses();
    // The end-to-end view looks for the rifle ahead of the start.
    ASSERT_NE(std::find(classes.begin(), classes.end(), "weapon_kralvan_rifle"), classes.end());
    std::vector<std::string> worn;
    for (const std::string &cls : classes) {
        const auto row = std::find_if(items.begin(), items.end(), [&](const auto &b) {
            return b.count("classname") && b.at("classname") == cls;
        });
        ASSERT_NE(row, items.end()) << cls << " has no items.dat row";
        const md3Model_t world = Model(row->at("worldmodel"));
        ASSERT_FALSE(world.surfaces.empty()) << cls;
        // The item rests 2 units above the floor, the foot of its default pick-up box.
        EXPECT_FLOAT_EQ(world.frames[0].mins[2], -2) << cls << " stands on the floor";
        EXPECT_GE(world.frames[0].maxs[2], 8) << cls << " rises far enough to be seen";
        // Told apart on screen by colour: no two items wear one picture.
        const std::string &picture = world.surfaces[0].shaders.at(0);
        EXPECT_EQ(std::find(worn.begin(), worn.end(), picture), worn.end()) << cls << " shares " << picture;
        worn.push_back(picture);
        // The flash of a carried weapon hangs on its world model's "tag_flash".
        if (row->at("type") == "IT_WEAPON") {
            EXPECT_TRUE(HasTag(world, "tag_flash")) << cls;
        }
    }
}

TEST_F(SampleModels, EveryWeaponThePlayerCanHoldHasItsViewModelAndHand) {
    // The player starts with the zeltor and the compression rifle and picks up the kralvan rifle;
    // the map's turret registers its gun as well.
    // Registering a weapon without its view model stops the level; the flash hangs on the view
    // model's "tag_flash", the view model on its hand's "tag_weapon".
    const auto weapons = Blocks(SampleSource("pak0/ext_data/weapons.dat"));
    for (const char *type : { "WP_ZELTOR", "WP_COMPRESSION_RIFLE", "WP_KRALVAN_RIFLE", "WP_DN_TURRET" }) {
        const auto row = std::find_if(weapons.begin(), weapons.end(), [&](const auto &b) {
            return b.count("weapontype") && b.at("weapontype") == type;
        });
        ASSERT_NE(row, weapons.end()) << type << " has no weapons.dat row";
        const std::string view = row->at("weaponmodel");
        const md3Model_t viewModel = Model(view);
        EXPECT_FALSE(viewModel.surfaces.empty()) << view;
        EXPECT_TRUE(HasTag(viewModel, "tag_flash")) << view;
        const std::string hand = view.substr(0, view.size() - 4) + "_hand.md3";
        EXPECT_TRUE(HasTag(Model(hand), "tag_weapon")) << hand;
    }
}

TEST_F(SampleModels, PicturesAreFlatColoursTheMapDoesNotShow) {
    // The map's surfaces in their mean colours; an item's colour must stand clear of each.
    std::vector<std::array<float, 3>> surfaces;
    for (const sampleFile_t &f : SampleArt_MapTextures()) {
        imageRGBA_t image;
        std::string why;
        ASSERT_TRUE(R_DecodeTGA(f.path.c_str(), f.bytes.data(), f.bytes.size(), image, &why)) << why;
        std::array<float, 3> mean = { 0, 0, 0 };
        for (size_t p = 0; p < image.pixels.size(); p += 4)
            for (int k = 0; k < 3; k++)
                mean[size_t(k)] += float(image.pixels[p + size_t(k)]) / float(image.pixels.size() / 4);
        surfaces.push_back(mean);
    }
    // The pictures the world models of the map's items wear.
    const auto items = Blocks(SampleSource("pak0/ext_data/items.dat"));
    std::map<std::string, const std::vector<uint8_t> *> worn;
    for (const std::string &cls : MapItemClasses())
        for (const auto &row : items)
            if (row.count("classname") && row.at("classname") == cls)
                for (const md3Surface_t &s : Model(row.at("worldmodel")).surfaces)
                    worn[s.shaders.at(0)] = &files[s.shaders.at(0)];
    int pictures = 0;
    for (const auto &[path, picture] : worn) {
        const std::vector<uint8_t> &bytes = *picture;
        pictures++;
        imageRGBA_t image;
        std::string why;
        ASSERT_TRUE(R_DecodeTGA(path.c_str(), bytes.data(), bytes.size(), image, &why)) << why;
        const uint8_t *first = image.pixels.data();
        for (size_t p = 0; p < image.pixels.size(); p += 4)
            ASSERT_EQ(memcmp(first, &image.pixels[p], 4), 0) << path << " is one flat colour";
        for (const auto &s : surfaces) {
            float distance = 0;
            for (int k = 0; k < 3; k++)
                distance += std::fabs(float(first[k]) - s[size_t(k)]);
            EXPECT_GT(distance, 120) << path << " is too near a map surface's colour";
        }
    }
    EXPECT_GE(pictures, 4) << "one for each item on the map at least";
}

TEST(SampleCharacter, PartsHangOnTheirTagsAndTheirSkinsNameTheirPictures) {
    // The player's default body: legs and torso "dravex", head "vessik". The legs stand from the
    // floor 24 units below their origin; the torso hangs on the legs' "tag_torso", the head on the
    // torso's "tag_head"; each skin names the one surface and the picture that is drawn for it.
    std::string error;
    std::map<std::string, std::vector<uint8_t>> files;
    for (sampleFile_t &f : SampleArt_Characters(&error))
        files[f.path] = std::move(f.bytes);
    ASSERT_FALSE(files.empty()) << error;
    struct Part { const char *model, *skin, *tag; } parts[] = {
        { "models/players/dravex/lower.md3", "models/players/dravex/lower_default.skin", "tag_torso" },
        { "models/players/dravex/upper.md3", "models/players/dravex/upper_default.skin", "tag_head" },
        { "models/players/vessik/head.md3", "models/players/vessik/head_default.skin", nullptr },
        // the skeletal legs and torso the menus' player preview loads, read as the renderer reads them
        { "models/players/dravex/lower.mdr", "models/players/dravex/lower_default.skin", "tag_torso" },
        { "models/players/dravex/upper.mdr", "models/players/dravex/upper_default.skin", "tag_head" },
    };
    for (const Part &p : parts) {
        ASSERT_TRUE(files.count(p.model)) << p.model;
        md3Model_t m;
        std::string why;
        const bool mdr = std::string(p.model).find(".mdr") != std::string::npos;
        ASSERT_TRUE((mdr ? MDR_Parse : MD3_Parse)(p.model, files[p.model].data(), files[p.model].size(), m, &why)) << why;
        ASSERT_EQ(m.surfaces.size(), 1u) << p.model;
        if (p.tag) {
            vec3_t origin, axis[3];
            EXPECT_TRUE(MD3_LerpTag(m, p.tag, 0, 0, 0, origin, axis)) << p.model << " carries " << p.tag;
        }
        const std::string skin = SampleSource("pak2/" + std::string(p.skin));
        const size_t comma = skin.find(',');
        ASSERT_NE(comma, std::string::npos) << p.skin;
        EXPECT_EQ(skin.substr(0, comma), m.surfaces[0].name) << p.skin;
        const std::string picture = skin.substr(comma + 1, skin.find('\n') - comma - 1);
        EXPECT_TRUE(files.count(picture)) << p.skin << " names " << picture << ", which is not drawn";
        if (std::string(p.model).find("lower") != std::string::npos) {
            EXPECT_FLOAT_EQ(m.frames[0].mins[2], -24) << "the feet stand 24 units below the legs' origin";
        }
    }
}
