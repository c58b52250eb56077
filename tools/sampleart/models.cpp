// The sample map's item models and the warden's body, and their pictures. The weapons' models
// are made in weapons.cpp.
//
// An item rests with its origin 2 units above the floor (the foot of the item data's default
// pick-up box), so every world model stands from z -2 up. Each model has a flat colour of its own,
// bright and unlike the map's floor, wall, step, door, water and sky, so a view of the map shows
// where an item lies. A model's shader is its picture's path, which the renderer falls back on
// when no shader script defines the name.
#include "tools/md3/md3_writer.h"
#include "tools/sampleart/model_shapes.h"

namespace {

const std::vector<sampleModel_t> sampleModels = {
    // ammo_crystal_kralvan: a standing hexagonal crystal.
    { "models/items/crystal_kralvan.md3", "models/items/crystal_kralvan.tga", { 230, 40, 200, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    // The other crystals, charging the alien weapons: the client game draws a weapon's ammunition
    // with the first of them.
    { "models/items/crystal_ombrix.md3", "models/items/crystal_ombrix.tga", { 30, 200, 90, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    { "models/items/crystal_dn.md3", "models/items/crystal_dn.tga", { 250, 200, 40, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    { "models/items/crystal_forge.md3", "models/items/crystal_forge.tga", { 240, 100, 20, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    { "models/items/crystal_velquor.md3", "models/items/crystal_velquor.tga", { 160, 120, 255, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    // item_hypo: a slim eight-sided phial; a weapon the player holds, so a flash tag on its top.
    { "models/items/hypo.md3", "models/items/hypo.tga", { 240, 240, 240, 255 },
      {}, { { 3, 8, -2, 10 } }, { { "tag_flash", { 0, 0, 10 } } } },
    // The warden of the sample map, an NPC in three parts as every character body is: legs from
    // the floor (24 below the origin) to the hips, a torso on top, a head on the torso; the tags
    // join them where the client game stacks them.
    { "models/players/kvwarden/lower.md3", "models/players/kvwarden/kvwarden.tga", { 250, 230, 30, 255 },
      { { { -6, -10, -24 }, { 6, -2, 8 } }, { { -6, 2, -24 }, { 6, 10, 8 } } }, {},
      { { "tag_torso", { 0, 0, 8 } } } },
    { "models/players/kvwarden/upper.md3", "models/players/kvwarden/kvwarden.tga", { 250, 230, 30, 255 },
      { { { -7, -12, 0 }, { 7, 12, 26 } } }, {},
      { { "tag_head", { 0, 0, 26 } }, { "tag_weapon", { 10, -12, 14 } } } },
    { "models/players/kvwarden/head.md3", "models/players/kvwarden/kvwarden.tga", { 250, 230, 30, 255 },
      { { { -5, -5, 0 }, { 5, 5, 12 } } }, {}, {} },
    // item_helmoran_helmet: a low crown stepped up to a smaller top.
    { "models/items/helmet.md3", "models/items/helmet.tga", { 40, 220, 230, 255 },
      {}, { { 9, 8, -2, 6 }, { 6, 8, 6, 10 } }, {} },
};

bool BuildModel(const sampleModel_t &def, std::vector<uint8_t> &bytes, std::string *error) {
    md3::Model model;
    model.name = def.path;
    model.frames.resize(1);
    model.frames[0].name = "rest";
    for (const tagPlace_t &t : def.tags) {
        md3::Tag tag;
        tag.name = t.name;
        for (int k = 0; k < 3; k++)
            tag.origin[k] = t.origin[k];
        model.frames[0].tags.push_back(tag);
    }
    if (!def.picture.empty()) {
        md3::Surface body;
        body.name = "body";
        body.shader = def.picture;
        for (const box_t &b : def.boxes)
            md3::AddBox(body, b.mins, b.maxs);
        for (const prism_t &p : def.prisms)
            md3::AddPrism(body, 0, 0, p.radius, p.sides, p.z0, p.z1);
        model.surfaces.push_back(body);
    }
    std::string why;
    if (md3::Write(model, bytes, &why))
        return true;
    if (error)
        *error = def.path + ": " + why;
    return false;
}

} // namespace

std::vector<sampleFile_t> SampleArt_WriteModels(const std::vector<sampleModel_t> &models, std::string *error) {
    std::vector<sampleFile_t> files;
    std::vector<std::string> pictures;
    for (const sampleModel_t &def : models) {
        files.push_back({ def.path, {} });
        if (!BuildModel(def, files.back().bytes, error))
            return {};
        if (def.picture.empty())
            continue;
        bool drawn = false;
        for (const std::string &p : pictures)
            drawn = drawn || p == def.picture;
        if (drawn)
            continue;   // models of one thing wear one picture
        picture_t pic(32, 32);
        pic.FillRect(0, 0, 32, 32, def.colour);
        files.push_back({ def.picture, pic.EncodeTGA() });
        pictures.push_back(def.picture);
    }
    return files;
}

std::vector<sampleFile_t> SampleArt_Models(std::string *error) { return SampleArt_WriteModels(sampleModels, error); }
