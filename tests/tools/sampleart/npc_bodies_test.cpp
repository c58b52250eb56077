// The sample's fighting NPC types against the game that runs them: every type the game's fight
// behaviours name, and one of every team they serve, is defined; each body a type names is drawn
// as the client game stacks it (legs, torso and head on their tags, skins naming drawn
// pictures, an animation set naming every animation), and every voice a type names is made.
#include "renderer/assets/md3.h"
#include "shared/anim_names.h"
#include "tools/sampleart/npc_bodies.h"
#include "tests/tools/sampleart/sample_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <strings.h>

namespace {

using block_t = std::map<std::string, std::string>;

// The named blocks of an NPC definition file ("Name { key value ... }"), comments dropped.
std::map<std::string, block_t> NamedBlocks(const std::string &text) {
    // For the lines "Tarkesh", "{", "playerTeam tarkesh", "}" the first sets name, the brace opens
    // blocks["Tarkesh"], the third stores playerTeam as tarkesh and the last closes the block.
    std::map<std::string, block_t> blocks;
    std::istringstream in(text);
    std::string line, name;
    // Points into the map while a block is open, null between blocks. Map elements stay where they
    // are when others are added, so the pointer holds.
    block_t *open = nullptr;
    while (std::getline(in, line)) {
        // Without a comment find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find("//"));
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key))
            continue;
        if (key == "{") {
            // A name met twice opens the same block again, and later keys overwrite earlier ones.
            // The brace has to be the first word of its line; one that follows the name on the
            // same line is not seen.
            open = &blocks[name];
        } else if (key == "}") {
            open = nullptr;
        } else if (!open) {
            name = key;
        } else if (std::getline(words >> std::ws, value)) {
            (*open)[key] = value;
        }
    }
    return blocks;
}

// The second file wins: a type defined in both is replaced as a whole block, so keys found only in
// the first definition are lost, not merged.
std::map<std::string, block_t> SampleTypes() {
    auto types = NamedBlocks(SampleSource("pak0/ext_data/NPCs.cfg"));
    for (auto &[name, block] : NamedBlocks(SampleSource("pak0/ext_data/kvfighters.npc")))
        types[name] = block;
    return types;
}

// The map's keys keep their case, so the search walks them all and compares without it. The result
// points into the caller's map, which must outlive it; null means no such type.
const block_t *FindType(const std::map<std::string, block_t> &types, const char *name) {
    for (const auto &[n, block] : types)
        if (strcasecmp(n.c_str(), name) == 0)
            return &block;
    return nullptr;
}

// Builds the body files once for each test and hands them to Keep with the error text; the tests
// then look them up through Model, Text and files.
class SampleNpcBodies : public SampleFiles {
protected:
    void SetUp() override {
        std::string error;
        std::vector<sampleFile_t> made = SampleArt_NpcBodyFiles(&error);
        Keep(std::move(made), error);
    }
};

TEST(SampleNpcTypes, EveryTypeTheFightBehavioursNameIsDefinedOnItsTeam) {
    // The class dispatch picks a behaviour by team, and within a team by the type's name; the
    // spawn code gives each its weapon the same way. A type missing here cannot be spawned.
    struct Case {
        // The type's name is matched without regard to case, the team exactly as written; why is
        // only shown when a check fails.
        const char *type, *team, *why;
    } cases[] = {
        { "ombrixthin", "ombrix", "the ombrix drones' fight" },
        { "Parasite", "parasite", "the parasite's leap and spit" },
        { "Tarkesh", "tarkesh", "a trooper of the tarkesh" },
        { "Brinor", "brinor", "a trooper of the brinor" },
        { "Ghedrin", "ghedrin", "a trooper of the ghedrin" },
        { "GhedrinAlpha", "ghedrin", "the alpha's shield and disruptor, by its name" },
        { "vorblax", "ghedrin", "the robot that fights the common way, by its name" },
        { "Imperial", "imperial", "a trooper of the imperials" },
        { "desperado", "imperial", "a gun of its own, by its name" },
        { "paladin", "imperial", "a gun of its own, by its name" },
        { "skulvaneguard", "kralvans", "a gun of its own, by its name" },
        { "Velquor", "velquor", "the velquor's fight" },
        { "Species7394", "species7394", "species 7394's fight" },
        { "warriorbot", "dreadnought", "the warrior bot, by its name" },
        { "warriorbot_boss", "dreadnought", "its boss, by its name" },
        { "scoutbot", "dreadnought", "the scout bot, by its name" },
        { "hunterseeker", "dreadnought", "the hunter seeker, by its name" },
        { "headbot", "dreadnought", "the head bot, by its name" },
        { "harvester", "forge", "the harvester, by its name" },
        { "biohulk", "forge", "the harvester's fight in another body, by its name" },
        { "reaver", "forge", "the reaver, by its name" },
        { "avatar", "forge", "the avatar, by its name" },
        { "gulvarin", "forge", "the forge's boss, by its name" },
    };
    const auto types = SampleTypes();
    for (const Case &c : cases) {
        const block_t *type = FindType(types, c.type);
        // Asserted, because the lines below read through the pointer.
        ASSERT_NE(type, nullptr) << c.type << ": " << c.why;
        ASSERT_TRUE(type->count("playerTeam")) << c.type;
        EXPECT_EQ(type->at("playerTeam"), c.team) << c.type << ": " << c.why;
        // The count guards at(), which would throw for a type that names no enemyTeam.
        EXPECT_EQ(type->count("enemyTeam") ? type->at("enemyTeam") : "", "helmoran") << c.type << " fights the crew";
    }
}

TEST_F(SampleNpcBodies, EveryTypesBodyHangsOnItsTagsWithSkinsAndAnimations) {
    const auto types = SampleTypes();
    // The game's full list of animation names, compared with each body's animation.cfg in both
    // directions below.
    std::set<std::string> names;
    for (const animName_t &a : animTable)
        names.insert(a.name);
    for (const auto &[type, block] : types) {
        // key is the definition's entry that names the folder, model the file's base name within
        // it, and tags what the part must carry for the next ones to hang on. The head carries
        // nothing, so its list is empty.
        struct Part {
            const char *key, *model;
            std::vector<const char *> tags;
        } parts[] = {
            { "legsmodel", "lower", { "tag_torso", "tag_hip" } },
            { "torsomodel", "upper", { "tag_head", "tag_weapon" } },
            { "headmodel", "head", {} },
        };
        for (const Part &p : parts) {
            ASSERT_TRUE(block.count(p.key)) << type;
            const std::string folder = "models/players/" + block.at(p.key) + "/";
            // Decided for each part, so a type that borrows only some parts from the warden still
            // has its others checked.
            if (block.at(p.key) == "kvwarden")
                continue;   // the warden's body is one of the sample's items (models.cpp)
            const md3Model_t m = Model(folder + p.model + ".md3");
            // One surface is required because the skin check below compares just the first line of
            // the skin with surfaces[0].
            ASSERT_EQ(m.surfaces.size(), 1u) << type << " " << p.model;
            for (const char *tag : p.tags) {
                // The tag is asked for at frame 0 on both sides with no blend. Only whether it is
                // found counts; origin and axis are thrown away.
                vec3_t origin, axis[3];
                EXPECT_TRUE(MD3_LerpTag(m, tag, 0, 0, 0, origin, axis)) << folder << p.model << " carries " << tag;
            }
            if (std::string(p.model) == "lower") {
                // The lowest point of the first frame's bounds. at() throws on a model without
                // frames instead of reading past the end.
                EXPECT_FLOAT_EQ(m.frames.at(0).mins[2], -24) << type << " stands on its feet, 24 below the hip";
            }
            // A skin line is the surface's name, a comma and the picture's path.
            const std::string skin = Text(folder + p.model + "_default.skin");
            const size_t comma = skin.find(',');
            ASSERT_NE(comma, std::string::npos) << folder << p.model << "_default.skin";
            EXPECT_EQ(skin.substr(0, comma), m.surfaces[0].name);
            // For "h_skin,a/b.tga" and a newline, the comma is at 6 and the newline at 14, so 14 -
            // 6 - 1 = 7 characters are taken: "a/b.tga". If no newline follows, the length is huge
            // and substr stops at the end of the text.
            const std::string picture = skin.substr(comma + 1, skin.find('\n') - comma - 1);
            EXPECT_TRUE(files.count(picture)) << folder << " names " << picture << ", which is not drawn";
        }
        if (block.at("legsmodel") == "kvwarden")
            continue;
        // The animation set is read from the legs' folder; an animation it lacks would leave
        // the body frozen in a pose the behaviour asked to leave.
        std::istringstream cfg(Text("models/players/" + block.at("legsmodel") + "/animation.cfg"));
        std::set<std::string> listed;
        std::string line;
        while (std::getline(cfg, line)) {
            std::istringstream words(line.substr(0, line.find("//")));
            std::string name;
            // first starts at -1 so that a line holding nothing but a name also fails the check
            // against frame 0.
            int first = -1, count = 0, loop = 0, fps = 0;
            if (!(words >> name))
                continue;
            EXPECT_TRUE(names.count(name)) << name << " is no animation of the game";
            // The order of the numbers is fixed: first frame, frame count, loop, frames per
            // second.
            EXPECT_TRUE(words >> first >> count >> loop >> fps) << line;
            EXPECT_EQ(first, 0) << "the body has one frame";
            EXPECT_EQ(count, 1) << name;
            EXPECT_GT(fps, 0) << name;
            listed.insert(name);
        }
        // Equal sets mean no animation of the game is missing from this body and none is listed
        // that the game lacks.
        EXPECT_EQ(listed, names) << type << "'s animation set names every animation once";
    }
}

TEST_F(SampleNpcBodies, EveryBodyWearsAColourOfItsOwn) {
    int count = 0;
    const npcBody_t *bodies = SampleArt_NpcBodies(&count);
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < count; i++) {
        // insert reports false when the same red, green and blue are already there. Only an exact
        // match counts as shared; colours one step apart in one channel pass.
        EXPECT_TRUE(seen.insert({ bodies[i].colour.r, bodies[i].colour.g, bodies[i].colour.b }).second)
            << bodies[i].folder << " shares its colour";
        EXPECT_TRUE(files.count(std::string("models/players/") + bodies[i].folder + "/body.tga")) << bodies[i].folder;
    }
}

TEST(SampleNpcTypes, EveryVoiceATypeNamesIsMade) {
    // The basic voice set the client game registers for a type's "snd" folder.
    static const char *const basic[] = { "death1", "death2", "death3", "jump1", "pain25",
                                         "pain50", "pain75", "pain100", "gasp", "fall1" };
    // Paths from both lists go into one set, since a voice may be made by either.
    std::set<std::string> made;
    for (const char *list : { "sounds/npc_voices.sounds", "sounds/weapons_world.sounds" }) {
        std::istringstream in(SampleSource(list));
        std::string line;
        while (std::getline(in, line)) {
            // Only the first word left after the comment is cut is the path; the rest of the line
            // is ignored.
            std::istringstream words(line.substr(0, line.find("//")));
            std::string path;
            if (words >> path)
                made.insert(path);
        }
    }
    // Counts types, not folders, so two types sharing one voice folder count twice.
    int voices = 0;
    for (const auto &[type, block] : SampleTypes()) {
        // A type without a voice is allowed and skipped, which is why the count is checked at the
        // end: with no voices found, the loop would pass without testing anything.
        if (!block.count("snd"))
            continue;
        voices++;
        for (const char *sound : basic) {
            // With snd set to "x", the sound gasp gives sound/voice/x/misc/gasp.wav, which must
            // match a listed path letter for letter, case included.
            const std::string path = "sound/voice/" + block.at("snd") + "/misc/" + sound + ".wav";
            EXPECT_TRUE(made.count(path)) << type << " speaks " << path << ", which is not made";
        }
    }
    EXPECT_GT(voices, 20) << "the fighting types have voices";
}

} // namespace
