// The sample character: the body the player wears unless told otherwise (legs and torso
// "dravex", head "vessik"), so the player seen from behind in third person, and any NPC that
// names these models, shows on the sample map. Three single-frame models hang on each other's
// tags as every character does: the legs stand with their origin at the hip, 24 units above the
// feet, and carry "tag_torso"; the torso carries "tag_head" and "tag_weapon"; the head sits on
// its tag. Each part wears one flat colour unlike the map's and the items': pale grey legs,
// a strong blue torso, a green head. The legs and torso are also written as MDR models, which the
// menus' player preview loads.
#include "tools/md3/md3_writer.h"
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

namespace {

struct part_t {
    const char *path;
    const char *picture;
    rgba_t colour;
    std::vector<std::vector<float>> boxes;   // mins then maxs
    std::vector<std::pair<const char *, std::vector<float>>> tags;
};

const part_t parts[] = {
    { "models/players/dravex/lower.md3", "models/players/dravex/legs.tga", { 200, 200, 210, 255 },
      { { -4, -8, -24, 4, -1, 0 }, { -4, 1, -24, 4, 8, 0 }, { -5, -9, -2, 5, 9, 2 } },
      { { "tag_torso", { 0, 0, 2 } } } },
    { "models/players/dravex/upper.md3", "models/players/dravex/torso.tga", { 20, 40, 250, 255 },
      { { -6, -11, 0, 6, 11, 22 }, { -3, -15, 8, 3, -11, 20 }, { -3, 11, 8, 3, 15, 20 } },
      { { "tag_head", { 0, 0, 22 } }, { "tag_weapon", { 6, -13, 10 } } } },
    { "models/players/vessik/head.md3", "models/players/vessik/head.tga", { 70, 235, 110, 255 },
      { { -5, -5, 0, 5, 5, 10 } }, {} },
};

// The menus' player preview loads only the skeletal form of the legs and the torso: the same
// parts written again as MDR beside the MD3s the game draws.
const char *const skeletalParts[][2] = {
    { "models/players/dravex/lower.md3", "models/players/dravex/lower.mdr" },
    { "models/players/dravex/upper.md3", "models/players/dravex/upper.mdr" },
};

} // namespace

bool SampleArt_BodyPart(const std::string &path, const std::string &picture, const std::vector<std::vector<float>> &boxes,
                        const std::vector<std::pair<const char *, std::vector<float>>> &tags, std::vector<uint8_t> &bytes,
                        std::string *error) {
    md3::Model model;
    model.name = path;
    model.frames.resize(1);
    model.frames[0].name = "stand";
    for (const auto &[name, origin] : tags) {
        md3::Tag tag;
        tag.name = name;
        for (int k = 0; k < 3; k++)
            tag.origin[k] = origin[size_t(k)];
        model.frames[0].tags.push_back(tag);
    }
    md3::Surface body;
    body.name = "body";
    body.shader = picture;
    for (const std::vector<float> &b : boxes)
        md3::AddBox(body, b.data(), b.data() + 3);
    model.surfaces.push_back(body);
    std::string why;
    // The path's extension says which of the two formats the part is written in.
    const bool mdr = path.size() > 4 && path.compare(path.size() - 4, 4, ".mdr") == 0;
    if ((mdr ? md3::WriteMDR : md3::Write)(model, bytes, &why))
        return true;
    if (error)
        *error = path + ": " + why;
    return false;
}

std::vector<sampleFile_t> SampleArt_Characters(std::string *error) {
    std::vector<sampleFile_t> files;
    for (const part_t &part : parts) {
        files.push_back({ part.path, {} });
        if (!SampleArt_BodyPart(part.path, part.picture, part.boxes, part.tags, files.back().bytes, error))
            return {};
        picture_t pic(32, 32);
        pic.FillRect(0, 0, 32, 32, part.colour);
        files.push_back({ part.picture, pic.EncodeTGA() });
        for (const auto &[md3Path, mdrPath] : skeletalParts) {
            if (std::string(md3Path) != part.path)
                continue;
            files.push_back({ mdrPath, {} });
            if (!SampleArt_BodyPart(mdrPath, part.picture, part.boxes, part.tags, files.back().bytes, error))
                return {};
        }
    }
    return files;
}
