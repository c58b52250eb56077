// The weapons of the sample data: for each of the game's 31 weapons the models its weapons.dat
// and items.dat rows name or the client game derives from them, and its icon.
//
// The client game registers a weapon's view model (the row's "weaponmodel"), and beside it under
// the same stem the hand ("_hand", which only carries the tags: "tag_weapon" for the view model,
// "tag_barrel", "tag_barrel2" .. for the barrels), the barrels ("_barrel", "_barrel2" ..), the
// muzzle flashes ("_flash", "_flash2", "_flasha", "_flasha2"), the world model its item names and
// the missile models its row names. A weapon without its view model stops the level, one without
// a flash model draws no flash and no beam. Each weapon is one flat colour of its own, its flash
// the colour of the row's "flashcolor", so a view of the player's hands tells the weapons apart.
#include "tools/sampleart/model_shapes.h"

#include <cmath>

namespace {

struct sampleWeapon_t {
    const char *folder;    // models/weapons2/FOLDER/STEM.md3 is the view model
    const char *stem;
    const char *world;     // the world model its item names; null where the items' maker draws it
    const char *icon;      // the icon both data files name
    rgba_t colour;
    rgba_t flash;
    float length, width, height;   // of the view model's body, forward from the grip
    int barrels;
    std::vector<const char *> missiles;   // the missile models the row names
};

// In weapon-number order, WP_ZELTOR (1) .. WP_PALADIN (31).
const sampleWeapon_t sampleWeapons[] = {
    { "zeltor", "zeltor", "models/weapons2/zeltor/world.md3", "icons/w_icon_zeltor",
      { 150, 70, 230, 255 }, { 255, 153, 51, 255 }, 12, 4, 5, 0, {} },
    { "rifle", "rifle", "models/weapons2/rifle/world.md3", "icons/w_icon_rifle",
      { 250, 150, 30, 255 }, { 51, 153, 255, 255 }, 26, 5, 6, 1, {} },
    { "zelk", "zelk", "models/weapons2/zelk/world.md3", "icons/w_zelk",
      { 30, 120, 255, 255 }, { 120, 200, 255, 255 }, 20, 6, 6, 0, {} },
    { "kralvan", "kralvan", "models/weapons2/kralvan/world.md3", "icons/w_kralvan",
      { 60, 220, 60, 255 }, { 102, 255, 77, 255 }, 24, 5, 5, 0, { "models/weapons2/kralvan/bolt.md3" } },
    { "velquor", "velquor", "models/weapons2/velquor/world.md3", "icons/w_velquor",
      { 120, 255, 240, 255 }, { 150, 150, 255, 255 }, 18, 7, 5, 0, {} },
    { "launcher", "launcher", "models/weapons2/launcher/world.md3", "icons/w_icon_grenade",
      { 200, 200, 60, 255 }, { 255, 179, 128, 255 }, 18, 7, 7, 0, { "models/weapons2/launcher/projectile.md3" } },
    { "quaxil", "quaxil", "models/weapons2/quaxil/world.md3", "icons/w_quaxil",
      { 0, 160, 90, 255 }, { 150, 255, 120, 255 }, 16, 8, 8, 3, {} },
    { "quantum", "quantum", "models/weapons2/quantum/world.md3", "icons/w_quantum",
      { 255, 90, 0, 255 }, { 255, 230, 100, 255 }, 22, 8, 7, 0, { "models/weapons2/quantum/torpedo.md3" } },
    { "dreadnought", "dreadnought", "models/weapons2/dreadnought/world.md3", "icons/w_dreadnought",
      { 90, 40, 160, 255 }, { 200, 120, 255, 255 }, 20, 6, 8, 0, {} },
    { "ardano", "ardano", "models/weapons2/ardano/world.md3", "icons/w_ardano",
      { 255, 255, 120, 255 }, { 255, 255, 255, 255 }, 10, 3, 4, 0, {} },
    { "vizulor", "vizulor", "models/weapons2/vizulor/world.md3", "icons/w_vizulor",
      { 30, 30, 30, 255 }, { 90, 255, 90, 255 }, 8, 6, 3, 0, {} },
    { "hypo", "hypo", nullptr, "icons/i_hypo",
      { 255, 255, 255, 255 }, { 230, 255, 255, 255 }, 9, 2, 2, 0, {} },
    { "hypo_blue", "hypo_blue", "models/items/hypo_blue.md3", "icons/i_hypo_blue",
      { 80, 160, 255, 255 }, { 180, 220, 255, 255 }, 9, 2, 2, 0, {} },
    { "hypo_red", "hypo_red", "models/items/hypo_red.md3", "icons/i_hypo_red",
      { 255, 40, 110, 255 }, { 255, 170, 200, 255 }, 9, 2, 2, 0, {} },
    { "ombrix", "ombrix", "models/weapons2/ombrix/world.md3", "icons/w_ombrix",
      { 0, 255, 140, 255 }, { 77, 255, 102, 255 }, 14, 5, 5, 0, {} },
    { "taser", "taser", "models/weapons2/taser/world.md3", "icons/w_taser",
      { 0, 200, 200, 255 }, { 255, 255, 150, 255 }, 10, 4, 4, 0, {} },
    { "assimilator", "assimilator", "models/weapons2/assimilator/world.md3", "icons/w_assimilator",
      { 0, 90, 60, 255 }, { 100, 255, 200, 255 }, 12, 4, 4, 0, {} },
    { "drill", "drill", "models/weapons2/drill/world.md3", "icons/w_drill",
      { 170, 255, 0, 255 }, { 255, 255, 200, 255 }, 16, 3, 3, 0, {} },
    { "welder", "welder", "models/weapons2/welder/world.md3", "icons/w_welder",
      { 255, 200, 255, 255 }, { 255, 200, 120, 255 }, 14, 4, 4, 0, {} },
    { "skulvane", "skulvane", "models/weapons2/skulvane/world.md3", "icons/w_skulvane",
      { 230, 230, 140, 255 }, { 255, 255, 255, 255 }, 24, 5, 6, 0, {} },
    { "botrocket", "botrocket", "models/weapons2/botrocket/world.md3", "icons/w_botrocket",
      { 255, 0, 255, 255 }, { 255, 200, 80, 255 }, 20, 6, 6, 0, { "models/weapons2/botrocket/rocket.md3" } },
    { "forgeproj", "forgeproj", "models/weapons2/forgeproj/world.md3", "icons/w_forgeproj",
      { 255, 120, 200, 255 }, { 255, 160, 60, 255 }, 14, 6, 6, 0, {} },
    { "forgepsych", "forgepsych", "models/weapons2/forgepsych/world.md3", "icons/w_forgepsych",
      { 200, 0, 255, 255 }, { 230, 150, 255, 255 }, 12, 6, 6, 0, {} },
    { "parasite", "parasite", "models/weapons2/parasite/world.md3", "icons/w_parasite",
      { 130, 255, 130, 255 }, { 200, 255, 60, 255 }, 10, 6, 6, 0, {} },
    { "melee", "melee", "models/weapons2/melee/world.md3", "icons/w_melee",
      { 255, 220, 180, 255 }, { 255, 255, 255, 255 }, 8, 6, 6, 0, {} },
    { "velquorattack", "velquorattack", "models/weapons2/velquorattack/world.md3", "icons/w_velquor_attack",
      { 180, 255, 255, 255 }, { 180, 140, 255, 255 }, 8, 6, 6, 0, {} },
    { "dnturret", "dnturret", "models/weapons2/dnturret/world.md3", "icons/w_dnturret",
      { 250, 240, 20, 255 }, { 255, 200, 60, 255 }, 14, 4, 4, 0, {} },
    { "tarkesh", "tarkesh", "models/weapons2/tarkesh/world.md3", "icons/w_tarkesh",
      { 200, 200, 255, 255 }, { 255, 255, 255, 255 }, 28, 1, 4, 0, {} },
    { "imperial", "imperial", "models/weapons2/imperial/world.md3", "icons/w_imperial",
      { 255, 180, 0, 255 }, { 255, 255, 255, 255 }, 30, 1, 3, 0, {} },
    { "desperado", "desperado", "models/weapons2/desperado/world.md3", "icons/w_desperado",
      { 140, 0, 90, 255 }, { 255, 230, 160, 255 }, 14, 3, 5, 0, {} },
    { "paladin", "paladin", "models/weapons2/paladin/world.md3", "icons/w_paladin",
      { 0, 255, 255, 255 }, { 255, 200, 100, 255 }, 20, 10, 4, 0, { "models/weapons2/paladin/bolt.md3" } },
};

// The hand sets the view model forward, right and down from the eye.
const float gripPlace[3] = { 10, -6, -7 };

std::string Stem(const sampleWeapon_t &w) { return std::string("models/weapons2/") + w.folder + "/" + w.stem; }

void AddModels(const sampleWeapon_t &w, std::vector<sampleModel_t> &models) {
    const std::string stem = Stem(w), picture = stem + ".tga", flashPicture = stem + "_flash.tga";
    const float l = w.length, hw = w.width / 2, hh = w.height / 2;
    models.push_back({ stem + ".md3", picture, w.colour, { { { 0, -hw, -hh }, { l, hw, hh } } }, {},
                       { { "tag_flash", { l, 0, 0 } } } });

    sampleModel_t hand = { stem + "_hand.md3", "", {}, {}, {}, { { "tag_weapon", { gripPlace[0], gripPlace[1], gripPlace[2] } } } };
    // The barrels ring the muzzle's axis a little ahead of the body, each a thin box of its own.
    static const char *const barrelTags[] = { "tag_barrel", "tag_barrel2", "tag_barrel3", "tag_barrel4" };
    static const char *const barrelSuffixes[] = { "_barrel.md3", "_barrel2.md3", "_barrel3.md3", "_barrel4.md3" };
    for (int i = 0; i < w.barrels; i++) {
        const float angle = float(i) * 6.2831853f / float(w.barrels);
        const float y = w.barrels > 1 ? std::cos(angle) * hw * 0.6f : 0, z = w.barrels > 1 ? std::sin(angle) * hh * 0.6f : 0;
        hand.tags.push_back({ barrelTags[i], { gripPlace[0] + l, gripPlace[1] + y, gripPlace[2] + z } });
        models.push_back({ stem + barrelSuffixes[i], picture, w.colour, { { { 0, -1, -1 }, { 6, 1, 1 } } }, {}, {} });
    }
    models.push_back(hand);

    // The flashes: a burst just ahead of the muzzle, the second and the alternate ones a little larger.
    static const char *const flashSuffixes[] = { "_flash.md3", "_flash2.md3", "_flasha.md3", "_flasha2.md3" };
    for (int i = 0; i < 4; i++) {
        const float s = 2.5f + float(i);
        models.push_back({ stem + flashSuffixes[i], flashPicture, w.flash, { { { 0, -s, -s }, { 2 * s, s, s } } }, {}, {} });
    }

    // On the floor: the body lying along +x from z -2 up, a sight on top, the flash at the front.
    if (w.world) {
        const float half = l < 16 ? 8 : l / 2, top = -2 + (w.height < 10 ? 10 : w.height);
        models.push_back({ w.world, picture, w.colour,
                           { { { -half, -hw - 1, -2 }, { half, hw + 1, top } },
                             { { -half / 3, -hw / 2, top }, { half / 4, hw / 2, top + 4 } } },
                           {}, { { "tag_flash", { half, 0, (top - 2) / 2 } } } });
    }
    for (const char *missile : w.missiles)
        models.push_back({ missile, flashPicture, w.flash, { { { -6, -2, -2 }, { 6, 2, 2 } } }, {}, {} });
}

// An icon: the weapon's colour as a side view, a body with a grip below it, on a clear ground.
picture_t Icon(const sampleWeapon_t &w) {
    picture_t pic(64, 64);
    pic.FillRect(0, 0, 64, 64, { 0, 0, 0, 0 });
    pic.FillRect(6, 20, 52, 14, w.colour);
    pic.FillRect(14, 34, 10, 18, w.colour);
    pic.FillRect(54, 24, 8, 6, w.flash);
    return pic;
}

} // namespace

std::vector<sampleFile_t> SampleArt_WeaponModels(std::string *error) {
    std::vector<sampleModel_t> models;
    for (const sampleWeapon_t &w : sampleWeapons)
        AddModels(w, models);
    return SampleArt_WriteModels(models, error);
}

std::vector<sampleFile_t> SampleArt_WeaponIcons() {
    std::vector<sampleFile_t> files;
    for (const sampleWeapon_t &w : sampleWeapons)
        files.push_back({ std::string(w.icon) + ".tga", Icon(w).EncodeTGA() });
    return files;
}
