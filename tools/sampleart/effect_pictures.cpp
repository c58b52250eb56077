// The pictures of the weapons' and the world's effects: one for every shader name the effects and
// the client game's effect media register, so every effect family has something to draw (a
// polygon without a picture is dropped). Each is a simple pattern in the effect's colour on a
// clear ground: a soft glow for particles and flares, a ring for shock waves, a band bright along
// its middle for beams, trails and lines, a jagged arc for electricity, a grey puff for smoke, a
// burst for explosions, a dark scorch for marks, a shimmer for the shells laid over bodies. The
// blending each effect asks for is in sample/pak2/scripts/kveffects.shader, whose shaders map
// these pictures; a picture's path is its shader name with ".tga", or, for the names that are no
// path ("quantumExplosion"), "gfx/kvsample/NAME.tga".
//
// Also the two models the explosions draw, "models/weaphits/explosion.md3" and "nuke.md3", and
// the chunks broken objects throw ("models/chunks/...").
#include "tools/sampleart/model_shapes.h"

#include <algorithm>
#include <cmath>

namespace {

enum effectPattern_t { GLOW, RING, BAND, ARC, PUFF, BURST, SCORCH, SHELL, PANEL };

struct effectPicture_t {
    const char *name;
    effectPattern_t pattern;
    rgba_t colour;
};

const rgba_t white = { 255, 255, 255, 255 }, yellow = { 255, 230, 90, 255 }, orange = { 255, 150, 40, 255 },
             darkOrange = { 220, 90, 20, 255 }, red = { 255, 60, 40, 255 }, green = { 90, 255, 90, 255 },
             blue = { 80, 140, 255, 255 }, lightBlue = { 150, 210, 255, 255 }, purple = { 190, 90, 255, 255 },
             grey = { 200, 200, 200, 255 }, cyan = { 90, 255, 240, 255 }, pale = { 240, 240, 220, 255 };

const effectPicture_t effectPictures[] = {
    // particles and flares
    { "gfx/misc/spark2", GLOW, pale }, { "gfx/misc/spark_or", GLOW, orange },
    { "gfx/misc/yellowparticle", GLOW, yellow }, { "gfx/misc/orangeparticle", GLOW, orange },
    { "gfx/misc/dkorangeparticle", GLOW, darkOrange }, { "gfx/misc/blueparticle", GLOW, blue },
    { "gfx/misc/ltblueparticle", GLOW, lightBlue }, { "gfx/misc/purpleparticle", GLOW, purple },
    { "gfx/misc/sunny_flare", GLOW, yellow }, { "gfx/misc/ombrixflare", GLOW, green },
    { "gfx/misc/ombrixeyeflare", GLOW, red }, { "gfx/misc/red_flare", GLOW, red },
    { "gfx/misc/red_flareBW", GLOW, grey }, { "gfx/misc/qxl1", GLOW, red }, { "gfx/misc/qxl1BW", GLOW, grey },
    { "gfx/misc/greenburst", GLOW, green }, { "gfx/misc/blue_hit", GLOW, blue },
    { "gfx/misc/plasma", GLOW, cyan }, { "gfx/misc/oildrop", GLOW, { 60, 50, 30, 255 } },
    { "gfx/misc/spoo", GLOW, { 160, 230, 60, 255 } }, { "gfx/misc/zeltor", GLOW, orange },
    { "gfx/misc/kralaltfire", GLOW, red }, { "gfx/misc/disint_1", GLOW, lightBlue },
    { "gfx/effects/prifle_hit", GLOW, lightBlue }, { "gfx/effects/portal_flare", GLOW, white },
    { "yellowflash", GLOW, yellow }, { "white2", GLOW, white },
    // shock waves
    { "gfx/misc/compression_ring", RING, lightBlue }, { "gfx/misc/red_ring", RING, red },
    { "gfx/misc/red_ring2", RING, red }, { "gfx/misc/red_ringBW", RING, grey },
    { "gfx/misc/velquor_ring", RING, purple }, { "gfx/misc/orangering", RING, orange },
    { "gfx/misc/shockring", RING, pale }, { "gfx/misc/whitering", RING, white },
    { "gfx/misc/ombrixring", RING, green }, { "gfx/misc/psychic_rings", RING, purple },
    { "gfx/misc/ghost_ring", RING, lightBlue }, { "gfx/misc/bigshock", RING, yellow },
    { "gfx/effects/prifle_altblast2", RING, blue }, { "textures/rig/ardanoring", RING, white },
    // beams, trails and lines
    { "gfx/misc/zeltorbolt", BAND, orange }, { "gfx/misc/trail2", BAND, red }, { "gfx/misc/trail2BW", BAND, grey },
    { "gfx/misc/orangetrail", BAND, orange }, { "gfx/misc/yellowtrail", BAND, yellow },
    { "gfx/misc/greentrail", BAND, green }, { "gfx/misc/dnBolt", BAND, purple },
    { "gfx/misc/velquor_altfire", BAND, purple }, { "gfx/misc/ZELK", BAND, blue },
    { "gfx/misc/ZELK2", BAND, lightBlue }, { "gfx/misc/ZELKalt", BAND, blue }, { "gfx/misc/ZELK2alt", BAND, lightBlue },
    { "gfx/misc/ZELKendcap", GLOW, lightBlue }, { "gfx/misc/ZELKalt_endcap", GLOW, blue },
    { "gfx/effects/whitelaser", BAND, white }, { "gfx/effects/species_portal", BAND, cyan },
    { "gfx/misc/psychic", BAND, purple }, { "gfx/misc/detpack3", BAND, orange },
    { "gfx/misc/trans1", BAND, lightBlue }, { "gfx/misc/trans2", BAND, white },
    { "textures/rig/ardanobeam", BAND, white }, { "textures/ombrix/rbeam", BAND, green },
    { "garden/fountain", BAND, lightBlue },
    // electricity
    { "gfx/misc/electric", ARC, lightBlue }, { "gfx/effects/electric", ARC, lightBlue },
    { "gfx/effects/electric_or", ARC, orange }, { "gfx/effects/electrica", ARC, blue },
    { "gfx/effects/electric_velquor", ARC, purple }, { "gfx/effects/yellow_electric", ARC, yellow },
    { "gfx/misc/blightning1", ARC, lightBlue }, { "gfx/misc/blightning2", ARC, lightBlue },
    { "gfx/misc/blightning3", ARC, lightBlue }, { "gfx/misc/blightning4", ARC, lightBlue },
    { "gfx/misc/bwlightning1", ARC, grey }, { "gfx/misc/bwlightning2", ARC, grey },
    { "gfx/misc/bwlightning3", ARC, grey }, { "gfx/misc/bwlightning4", ARC, grey },
    // smoke and water
    { "gfx/misc/smoke", PUFF, grey }, { "gfx/misc/forge_fade", PUFF, { 120, 90, 70, 255 } },
    { "garden/ripple", RING, lightBlue }, { "textures/rig/bw_energy_ripples", RING, grey },
    // explosions
    { "surfaceExplosion", BURST, orange }, { "electricalExplosionFast", BURST, lightBlue },
    { "electricalExplosionSlow", BURST, blue }, { "zelkExplosion", BURST, lightBlue },
    { "kralExplosionFast", BURST, red }, { "kralExplosionSlow", BURST, red }, { "quantumExplosion", BURST, yellow },
    { "gfx/misc/bigboom", BURST, orange }, { "gfx/misc/splosion", BURST, darkOrange },
    // marks
    { "gfx/damage/burnmark2", SCORCH, {} }, { "gfx/damage/burnmark3", SCORCH, {} },
    { "gfx/damage/rivetmark", SCORCH, {} }, { "textures/decals/bulletmark4", SCORCH, {} },
    { "markShadow", SCORCH, {} }, { "wake", RING, white },
    // shells over bodies and beams of the transporters and the dying
    { "powerups/beamEffect", SHELL, lightBlue }, { "powerups/kralBeamEffect", SHELL, red },
    { "powerups/disruptor", SHELL, green }, { "powerups/quantum_disruptor", SHELL, yellow },
    { "powerups/zeltor_disruptor", SHELL, orange }, { "gfx/effects/ghedrinshield", SHELL, purple },
    { "gfx/effects/ombrixfullbodyshield", SHELL, green }, { "gfx/effects/assimilation", SHELL, green },
    { "models/players/ombrixbolts/b_asstubes", SHELL, green }, { "ombrixShield", SHELL, green },
    { "playerTeleport", SHELL, lightBlue }, { "fixitEffect", SHELL, yellow },
    // the vizulor's read-out
    { "gfx/2d/TED", PANEL, green }, { "gfx/2d/picon", PANEL, blue }, { "gfx/2d/eTEDicon", PANEL, red },
    { "gfx/2d/aTEDicon", PANEL, yellow },
};

rgba_t WithAlpha(rgba_t c, float a) { return { c.r, c.g, c.b, uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)) }; }

picture_t Draw(const effectPicture_t &e) {
    const rgba_t c = e.colour;
    switch (e.pattern) {
    case GLOW: {
        picture_t pic(32, 32);
        pic.Disc(16, 16, 15, WithAlpha(c, 0.35f));
        pic.Disc(16, 16, 10, WithAlpha(c, 0.7f));
        pic.Disc(16, 16, 5, { 255, 255, 255, 255 });
        return pic;
    }
    case RING: {
        picture_t pic(64, 64);
        pic.Ring(32, 32, 26, 6, c);
        pic.Ring(32, 32, 26, 2, white);
        return pic;
    }
    case BAND: {
        // Lines run their length along s and their width along t: bright along the middle row,
        // fading to nothing at both edges, the same across the whole length so it tiles.
        picture_t pic(64, 32);
        for (int y = 0; y < 32; y++) {
            const float f = 1 - std::fabs(float(y) - 15.5f) / 16;
            const rgba_t row = f > 0.8f ? white : WithAlpha(c, f);
            for (int x = 0; x < 64; x++)
                pic.Put(x, y, row);
        }
        return pic;
    }
    case ARC: {
        picture_t pic(64, 32);
        const float ys[] = { 16, 6, 24, 10, 22, 8, 26, 16, 16 };
        for (int i = 0; i + 1 < 9; i++) {
            pic.Line(float(i) * 8, ys[i], float(i + 1) * 8, ys[i + 1], 5, WithAlpha(c, 0.6f));
            pic.Line(float(i) * 8, ys[i], float(i + 1) * 8, ys[i + 1], 1.5f, white);
        }
        return pic;
    }
    case PUFF: {
        picture_t pic(32, 32);
        pic.Disc(16, 16, 15, WithAlpha(c, 0.3f));
        pic.Disc(13, 14, 9, WithAlpha(c, 0.45f));
        pic.Disc(19, 18, 8, WithAlpha(c, 0.45f));
        return pic;
    }
    case BURST: {
        picture_t pic(64, 64);
        for (int i = 0; i < 12; i++) {
            const float a = float(i) * 0.5235988f, r = i & 1 ? 30 : 22;
            pic.Line(32, 32, 32 + std::cos(a) * r, 32 + std::sin(a) * r, 4, WithAlpha(c, 0.7f));
        }
        pic.Disc(32, 32, 18, c);
        pic.Disc(32, 32, 9, { 255, 255, 220, 255 });
        return pic;
    }
    case SCORCH: {
        // Multiplied into the wall: white leaves it as it is, the dark middle burns it.
        picture_t pic(32, 32);
        pic.FillRect(0, 0, 32, 32, white);
        pic.Disc(16, 16, 13, { 70, 60, 50, 255 });
        pic.Disc(16, 16, 6, { 15, 12, 10, 255 });
        return pic;
    }
    case SHELL: {
        // Diagonal stripes that the shell's shader scrolls over the body.
        picture_t pic(32, 32);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                pic.Put(x, y, ((x + y) / 4) % 2 ? WithAlpha(c, 0.8f) : WithAlpha(c, 0.2f));
        return pic;
    }
    case PANEL: {
        picture_t pic(64, 64);
        pic.FillRect(0, 0, 64, 64, { 0, 0, 0, 120 });
        pic.FillRect(0, 0, 64, 3, c);
        pic.FillRect(0, 61, 64, 3, c);
        pic.FillRect(0, 0, 3, 64, c);
        pic.FillRect(61, 0, 3, 64, c);
        pic.Disc(32, 32, 12, c);
        return pic;
    }
    }
    return picture_t(1, 1);
}

} // namespace

std::string SampleArt_EffectPicturePath(const std::string &shader) {
    if (shader.find('/') == std::string::npos)
        return "gfx/kvsample/" + shader + ".tga";
    return shader + ".tga";
}

std::vector<std::string> SampleArt_EffectShaderNames() {
    std::vector<std::string> names;
    for (const effectPicture_t &e : effectPictures)
        names.push_back(e.name);
    return names;
}

std::vector<sampleFile_t> SampleArt_EffectPictures(std::string *error) {
    std::vector<sampleFile_t> files;
    for (const effectPicture_t &e : effectPictures)
        files.push_back({ SampleArt_EffectPicturePath(e.name), Draw(e).EncodeTGA() });
    // The explosion models: a flattened octagonal puff and a taller column for the big blasts;
    // the explosions lay their own shader over them.
    std::vector<sampleModel_t> models = {
        { "models/weaphits/explosion.md3", "models/weaphits/explosion.tga", orange, {}, { { 16, 8, -8, 8 } }, {} },
        { "models/weaphits/nuke.md3", "models/weaphits/nuke.tga", yellow, {}, { { 24, 8, -16, 32 } }, {} },
    };
    // The chunks a broken object throws: small blocks, a colour for each kind of debris.
    struct chunkSet_t {
        const char *folder, *stem;
        int count;
        rgba_t colour;
    };
    const chunkSet_t chunkSets[] = {
        { "generic", "chunks_", 6, { 150, 150, 160, 255 } }, { "glass", "glchunks_", 6, { 190, 230, 255, 255 } },
        { "ombrix", "ombrix_", 3, { 40, 120, 60, 255 } }, { "velquor", "velquor_", 4, { 150, 90, 200, 255 } },
    };
    for (const chunkSet_t &set : chunkSets)
        for (int i = 1; i <= set.count; i++) {
            const float s = 1.5f + float(i) * 0.5f;
            const std::string folder = std::string("models/chunks/") + set.folder + "/";
            models.push_back({ folder + set.stem + std::to_string(i) + ".md3", folder + set.stem + "chunk.tga", set.colour,
                               { { { -s, -s * 0.7f, -s * 0.5f }, { s, s * 0.7f, s * 0.5f } } }, {}, {} });
        }
    for (const char *part : { "head", "turret", "foot", "arm", "leg" })
        models.push_back({ std::string("models/chunks/warriorbot/") + part + ".md3", "models/chunks/warriorbot/warriorbot.tga",
                           { 120, 110, 100, 255 }, { { { -4, -4, -3 }, { 4, 4, 3 } } }, {}, {} });
    std::vector<sampleFile_t> made = SampleArt_WriteModels(models, error);
    if (made.empty())
        return {};
    for (sampleFile_t &f : made)
        files.push_back(std::move(f));
    return files;
}
