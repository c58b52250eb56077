// kvsampleart: writes the sample pictures and models into one archive folder and the font file
// into another, then touches a stamp so the build knows the set is complete.
//   usage: kvsampleart ART_DIR TEXT_DIR STAMP
#include "tools/args/tool_args.h"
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
    std::vector<sampleFile_t> files = SampleArt_FontPictures();
    for (sampleFile_t &f : SampleArt_MenuPictures())
        files.push_back(std::move(f));
    for (sampleFile_t &f : SampleArt_MapTextures())
        files.push_back(std::move(f));
    for (sampleFile_t &f : SampleArt_EffectSprites())
        files.push_back(std::move(f));
    for (sampleFile_t &f : SampleArt_HudPictures())
        files.push_back(std::move(f));
    std::string error;
    std::vector<sampleFile_t> models = SampleArt_Models(&error);
    if (models.empty()) {
        fprintf(stderr, "kvsampleart: cannot make the models: %s\n", error.c_str());
        return 1;
    }
    for (sampleFile_t &f : models)
        files.push_back(std::move(f));
    std::vector<sampleFile_t> characters = SampleArt_Characters(&error);
    if (characters.empty()) {
        fprintf(stderr, "kvsampleart: cannot make the character: %s\n", error.c_str());
        return 1;
    }
    for (sampleFile_t &f : characters)
        files.push_back(std::move(f));
    for (const sampleFile_t &f : files)
        if (!WriteFile(art / f.path, f.bytes.data(), f.bytes.size()))
            return 1;
    const std::string fonts = SampleArt_FontsFile();
    if (!WriteFile(texts / "ext_data/fonts.dat", fonts.data(), fonts.size()))
        return 1;
    return WriteFile(names[2], "", 0) ? 0 : 1;
}
