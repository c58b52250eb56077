// The sample effect pictures, held against the code that names them: every shader name the
// effects and the client game's effect media register has a picture in the sample data (an
// effect polygon without one is dropped), and its shader in the sample's effect script maps
// that picture and blends.
#include "renderer/assets/image.h"
#include "renderer/assets/shader_script.h"
#include "tests/tools/sampleart/sample_source.h"
#include "tools/sampleart/sampleart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace {

// The shader names of a source text: the names given to the register calls and the media rows
// ({ "name" } or { "name%i", first, last }), without files of other kinds.
void CollectNames(const std::string &text, std::set<std::string> &names) {
    const std::regex call("(?:Shader|cgi_LoadShader|cgi_LoadShaderNoMip)\\(\\s*\"([^\"]+)\"");
    const std::regex row("\\{\\s*\"([^\"]+)\"(?:\\s*,\\s*(\\d+)\\s*,\\s*(\\d+))?\\s*\\}");
    const std::regex otherFile("\\.(wav|mp3|md3|tga)$");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (std::regex_search(name, otherFile) || name.find(' ') != std::string::npos)
            continue;
        if (!(*it)[2].matched) {
            names.insert(name);
            continue;
        }
        const size_t at = name.find("%i");
        for (int n = std::stoi((*it)[2]); n <= std::stoi((*it)[3]) && at != std::string::npos; n++)
            names.insert(name.substr(0, at) + std::to_string(n) + name.substr(at + 2));
    }
}

// The names of the effects' media: all of fx/, the client game's effect, mark and weapon media.
std::set<std::string> EffectShaderNames() {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/fx"))
        if (entry.path().extension() == ".cpp")
            CollectNames(SourceText("fx/" + entry.path().filename().string()), names);
    const std::string start = SourceText("cgame/cg_start.cpp");
    for (const char *table : { "effectMedia[]", "markMedia[]" }) {
        const size_t from = start.find(table);
        EXPECT_NE(from, std::string::npos) << table;
        if (from != std::string::npos)
            CollectNames(start.substr(from, start.find("};", from) - from), names);
    }
    const std::string weapons = SourceText("cgame/cg_weapons.cpp");
    const size_t from = weapons.find("weaponMedia[]");
    EXPECT_NE(from, std::string::npos);
    std::string table = weapons.substr(from, weapons.find("};", from) - from);
    const std::regex quoted("\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), quoted); it != std::sregex_iterator(); ++it)
        if (!std::regex_search((*it)[1].str(), std::regex("\\.(wav|mp3|md3)$")))
            names.insert((*it)[1]);
    return names;
}

} // namespace

TEST(SampleEffects, EveryEffectShaderNameHasAPicture) {
    std::set<std::string> drawn;
    std::string error;
    for (const sampleFile_t &f : SampleArt_EffectPictures(&error))
        drawn.insert(f.path);
    ASSERT_FALSE(drawn.empty()) << error;
    for (const sampleFile_t &f : SampleArt_EffectSprites())
        drawn.insert(f.path);
    // The sprites drawn before these: found by the renderer under their own names.
    const std::set<std::string> sprites = { "gfx/misc/spark", "gfx/misc/drop", "gfx/misc/steam", "gfx/damage/burnmark4" };
    std::set<std::string> made(sprites);
    for (const std::string &name : SampleArt_EffectShaderNames())
        made.insert(name);
    made.insert("gfx/damage/burnmark1");   // marks.shader draws it with the fourth mark's picture
    made.insert("white");                  // sample2d.shader draws it with the renderer's white
    const std::set<std::string> names = EffectShaderNames();
    ASSERT_GT(names.size(), 80u) << "the effects' names were not found in their sources";
    for (const std::string &name : names)
        EXPECT_TRUE(made.count(name)) << "no picture for the effect shader " << name;
    for (const std::string &name : SampleArt_EffectShaderNames())
        EXPECT_TRUE(drawn.count(SampleArt_EffectPicturePath(name))) << name << " names a picture that is not drawn";
}

TEST(SampleEffects, EveryEffectShaderMapsItsPictureAndBlends) {
    const std::string script = SourceText("sample/pak2/scripts/kveffects.shader");
    shaderLibrary_t library;
    ASSERT_GT(ShaderScript_ParseText(library, "kveffects.shader", script.c_str(), script.size()), 0);
    std::map<std::string, std::vector<uint8_t>> drawn;
    std::string error;
    for (sampleFile_t &f : SampleArt_EffectPictures(&error))
        drawn[f.path] = std::move(f.bytes);
    for (const std::string &name : SampleArt_EffectShaderNames()) {
        const shaderMaterial_t *m = ShaderScript_Find(library, name.c_str());
        ASSERT_NE(m, nullptr) << name << " has no shader";
        ASSERT_EQ(m->stages.size(), 1u) << name;
        const shaderStage_t &stage = m->stages[0];
        const std::string picture = SampleArt_EffectPicturePath(name);
        ASSERT_EQ(stage.images.size(), 1u) << name;
        EXPECT_EQ(stage.images[0], picture) << name;
        EXPECT_NE(stage.srcBlend, BLEND_NONE) << name << " draws without blending";
        imageRGBA_t image;
        std::string why;
        ASSERT_TRUE(drawn.count(picture)) << picture;
        EXPECT_TRUE(R_DecodeTGA(picture.c_str(), drawn[picture].data(), drawn[picture].size(), image, &why)) << why;
    }
}

TEST(SampleEffects, EveryEffectModelIsMade) {
    // The explosions' and the chunks' models the client game registers at the level start.
    std::set<std::string> made;
    std::string error;
    for (const sampleFile_t &f : SampleArt_EffectPictures(&error))
        made.insert(f.path);
    ASSERT_FALSE(made.empty()) << error;
    const std::string start = SourceText("cgame/cg_start.cpp");
    const std::regex row("\\{\\s*\"(models/[^\"%]*)(%i)?([^\"]*\\.md3)\"(?:\\s*,\\s*(\\d+)\\s*,\\s*(\\d+))?\\s*\\}");
    int named = 0;
    for (const char *table : { "effectMedia[]", "chunkMedia[]" }) {
        const size_t from = start.find(table);
        ASSERT_NE(from, std::string::npos) << table;
        const std::string text = start.substr(from, start.find("};", from) - from);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
            const auto &m = *it;
            const int first = m[2].matched ? std::stoi(m[4]) : 0, last = m[2].matched ? std::stoi(m[5]) : 0;
            for (int n = first; n <= last; n++) {
                const std::string name = m[1].str() + (m[2].matched ? std::to_string(n) : "") + m[3].str();
                named++;
                EXPECT_TRUE(made.count(name)) << "the client game registers " << name << ", which is not made";
            }
        }
    }
    EXPECT_GT(named, 20);
}
