// kvsampleart: writes the sample pictures and models into one archive folder and the font file
// into another, then touches a stamp so the build knows the set is complete.
//   usage: kvsampleart ART_DIR TEXT_DIR STAMP
#include "tools/args/tool_args.h"
#include "tools/sampleart/npc_bodies.h"
#include "tools/sampleart/sampleart.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool WriteFile(const std::filesystem::path &path, const void *data, size_t length) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), std::streamsize(length));
    if (!out) {
        fprintf(stderr, "kvsampleart: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<const char *> names;
    if (int status = Tool_ParseCommandLine(argc, argv, { "usage: kvsampleart ART_DIR TEXT_DIR STAMP", {}, 3 }, &names); status >= 0)
        return status;
    const std::filesystem::path art = names[0], texts = names[1];
    // The makers, in the order their files are written; a maker that fails leaves an empty set
    // and says what it could not make.
    using maker_t = std::vector<sampleFile_t> (*)(std::string *error);
    static const struct { const char *what; maker_t make; } makers[] = {
        { "the font pictures", [](std::string *) { return SampleArt_FontPictures(); } },
        { "the renderer's font", [](std::string *) { return SampleArt_RendererFont(); } },
        { "the menu pictures", [](std::string *) { return SampleArt_MenuPictures(); } },
        { "the map textures", [](std::string *) { return SampleArt_MapTextures(); } },
        { "the effect sprites", [](std::string *) { return SampleArt_EffectSprites(); } },
        { "the HUD pictures", [](std::string *) { return SampleArt_HudPictures(); } },
        { "the renderer's sample pictures", [](std::string *) { return SampleArt_RendererSamples(); } },
        { "the models", SampleArt_Models },
        { "the map objects", SampleArt_MapObjects },
        { "the character", SampleArt_Characters },
        { "the weapons", SampleArt_WeaponModels },
        { "the weapon icons", [](std::string *) { return SampleArt_WeaponIcons(); } },
        { "the effect models", SampleArt_EffectPictures },
        { "the NPC bodies", SampleArt_NpcBodyFiles },
    };
    std::vector<sampleFile_t> files;
    for (const auto &maker : makers) {
        std::string error;
        std::vector<sampleFile_t> made = maker.make(&error);
        if (made.empty()) {
            fprintf(stderr, "kvsampleart: cannot make %s: %s\n", maker.what, error.c_str());
            return 1;
        }
        for (sampleFile_t &f : made)
            files.push_back(std::move(f));
    }
    for (const sampleFile_t &f : files)
        if (!WriteFile(art / f.path, f.bytes.data(), f.bytes.size()))
            return 1;
    const std::string fonts = SampleArt_FontsFile();
    if (!WriteFile(texts / "ext_data/fonts.dat", fonts.data(), fonts.size()))
        return 1;
    return WriteFile(names[2], "", 0) ? 0 : 1;
}
