// The sample map's item models, the first-person models of the kralvan rifle and of the two
// weapons the player starts with (the zeltor and the compression rifle, held from the start), and
// their pictures. The client game stops the level when a weapon it registers has no view model,
// so every weapon the player can hold on the sample map has one.
//
// An item rests with its origin 2 units above the floor (the foot of the item data's default
// pick-up box), so every world model stands from z -2 up. Each model has a flat colour of its own,
// bright and unlike the map's floor, wall, step, door, water and sky, so a view of the map shows
// where an item lies. A model's shader is its picture's path, which the renderer falls back on
// when no shader script defines the name.
#include "tools/md3/md3_writer.h"
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

namespace {

struct box_t {
    float mins[3], maxs[3];
};

struct prism_t {
    float radius;
    int sides;
    float z0, z1;
};

struct tagPlace_t {
    const char *name;
    float origin[3];   // the axes stay those of the model
};

// One model: its closed parts, the picture they all wear, and its tags.
struct sampleModel_t {
    const char *path;
    const char *picture;
    rgba_t colour;
    std::vector<box_t> boxes;
    std::vector<prism_t> prisms;
    std::vector<tagPlace_t> tags;
};

const rgba_t rifleGreen = { 60, 220, 60, 255 };

const sampleModel_t sampleModels[] = {
    // weapon_kralvan_rifle, lying along +x as characters carry it: a stock-to-muzzle body and a
    // sight on top; the muzzle flash hangs at the front.
    { "models/weapons2/kralvan/world.md3", "models/weapons2/kralvan/kralvan.tga", rifleGreen,
      { { { -16, -5, -2 }, { 16, 5, 8 } }, { { -6, -2.5f, 8 }, { 4, 2.5f, 12 } } }, {},
      { { "tag_flash", { 16, 0, 3 } } } },
    // The rifle in the player's hands: a slimmer body from the grip forward to the muzzle.
    { "models/weapons2/kralvan/kralvan.md3", "models/weapons2/kralvan/kralvan.tga", rifleGreen,
      { { { 0, -2.5f, -2.5f }, { 24, 2.5f, 2.5f } } }, {},
      { { "tag_flash", { 24, 0, 0 } } } },
    // The first-person hand is never drawn: only its tag, which sets the rifle forward, right and
    // down from the eye.
    { "models/weapons2/kralvan/kralvan_hand.md3", nullptr, {}, {}, {},
      { { "tag_weapon", { 10, -6, -7 } } } },
    // The starting weapons in the player's hands: a short zeltor, a long compression rifle.
    { "models/weapons2/zeltor/zeltor.md3", "models/weapons2/zeltor/zeltor.tga", { 150, 70, 230, 255 },
      { { { 0, -2, -2.5f }, { 12, 2, 2.5f } } }, {},
      { { "tag_flash", { 12, 0, 0 } } } },
    { "models/weapons2/zeltor/zeltor_hand.md3", nullptr, {}, {}, {},
      { { "tag_weapon", { 10, -6, -7 } } } },
    { "models/weapons2/rifle/rifle.md3", "models/weapons2/rifle/rifle.tga", { 250, 150, 30, 255 },
      { { { 0, -2.5f, -3 }, { 26, 2.5f, 3 } } }, {},
      { { "tag_flash", { 26, 0, 0 } } } },
    { "models/weapons2/rifle/rifle_hand.md3", nullptr, {}, {}, {},
      { { "tag_weapon", { 10, -6, -7 } } } },
    // The grenade launcher in the player's hands: a short wide barrel.
    { "models/weapons2/launcher/launcher.md3", "models/weapons2/launcher/launcher.tga", { 200, 200, 60, 255 },
      { { { 0, -3.5f, -3.5f }, { 18, 3.5f, 3.5f } } }, {},
      { { "tag_flash", { 18, 0, 0 } } } },
    { "models/weapons2/launcher/launcher_hand.md3", nullptr, {}, {}, {},
      { { "tag_weapon", { 10, -6, -7 } } } },
    // weapon_grenade_launcher on the floor: a squat barrel over a drum.
    { "models/weapons2/launcher/world.md3", "models/weapons2/launcher/launcher.tga", { 200, 200, 60, 255 },
      { { { -12, -4, -2 }, { 14, 4, 10 } } }, { { 6, 8, -2, 5 } },
      { { "tag_flash", { 14, 0, 2 } } } },
    // The map's turret gun, in case the player ever held it: a short yellow barrel.
    { "models/weapons2/dnturret/dnturret.md3", "models/weapons2/dnturret/dnturret.tga", { 250, 240, 20, 255 },
      { { { 0, -2, -2 }, { 14, 2, 2 } } }, {},
      { { "tag_flash", { 14, 0, 0 } } } },
    { "models/weapons2/dnturret/dnturret_hand.md3", nullptr, {}, {}, {},
      { { "tag_weapon", { 10, -6, -7 } } } },
    // ammo_crystal_kralvan: a standing hexagonal crystal.
    { "models/items/crystal_kralvan.md3", "models/items/crystal_kralvan.tga", { 230, 40, 200, 255 },
      {}, { { 5, 6, -2, 14 } }, {} },
    // item_hypo: a slim eight-sided phial.
    { "models/items/hypo.md3", "models/items/hypo.tga", { 240, 240, 240, 255 },
      {}, { { 3, 8, -2, 10 } }, {} },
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
    if (def.picture) {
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
        *error = std::string(def.path) + ": " + why;
    return false;
}

} // namespace

std::vector<sampleFile_t> SampleArt_Models(std::string *error) {
    std::vector<sampleFile_t> files;
    std::vector<std::string> pictures;
    for (const sampleModel_t &def : sampleModels) {
        files.push_back({ def.path, {} });
        if (!BuildModel(def, files.back().bytes, error))
            return {};
        if (!def.picture)
            continue;
        bool drawn = false;
        for (const std::string &p : pictures)
            drawn = drawn || p == def.picture;
        if (drawn)
            continue;   // the rifle's two models wear one picture
        picture_t pic(32, 32);
        pic.FillRect(0, 0, 32, 32, def.colour);
        files.push_back({ def.picture, pic.EncodeTGA() });
        pictures.push_back(def.picture);
    }
    return files;
}
