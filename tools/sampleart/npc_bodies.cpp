// The bodies of the sample's NPC types: one body a type the game has a fight behaviour for, so
// "npc spawn TYPE" finds its legs, torso and head, its skins and its animation set. Each body is
// made as the sample character is (three single-frame models hanging on each other's tags: legs
// with their origin at the hip and their feet 24 units below, carrying "tag_torso" and
// "tag_hip"; a torso carrying "tag_head" and "tag_weapon"; a head), in a flat colour of its own
// and in proportions that set the kinds apart: squat machines, tall creatures, slight troopers.
#include "tools/sampleart/npc_bodies.h"

#include "shared/anim_names.h"
#include "tools/sampleart/picture.h"

#include <cstring>

namespace {

const bodyShape_t trooper = { 4, 7, 24, 5 };
const bodyShape_t bulky = { 6, 11, 28, 6 };
const bodyShape_t slight = { 3, 5, 18, 4 };
const bodyShape_t machine = { 7, 12, 16, 7 };
const bodyShape_t giant = { 9, 16, 40, 9 };

// The body folders under models/players/, in the order of the NPC types that wear them.
const npcBody_t bodies[] = {
    { "kvombrixthin", { 90, 150, 100, 255 }, &slight },
    { "kvombrixbig", { 60, 110, 70, 255 }, &bulky },
    { "kvparasite", { 170, 250, 40, 255 }, &slight },
    { "kvtarkesh", { 140, 70, 30, 255 }, &bulky },
    { "kvbrinor", { 230, 140, 190, 255 }, &trooper },
    { "kvghedrin", { 120, 60, 200, 255 }, &trooper },
    { "kvghedrinalpha", { 200, 30, 90, 255 }, &bulky },
    { "kvvorblax", { 150, 150, 170, 255 }, &machine },
    { "kvimperial", { 250, 250, 120, 255 }, &trooper },
    { "kvdesperado", { 200, 110, 60, 255 }, &trooper },
    { "kvpaladin", { 250, 250, 250, 255 }, &bulky },
    { "kvskulvaneguard", { 30, 30, 30, 255 }, &trooper },
    { "kvvelquor", { 120, 220, 250, 255 }, &slight },
    { "kvspecies7394", { 240, 200, 150, 255 }, &giant },
    { "kvwarriorbot", { 180, 40, 40, 255 }, &machine },
    { "kvwarriorbotboss", { 120, 10, 10, 255 }, &giant },
    { "kvscoutbot", { 230, 120, 20, 255 }, &machine },
    { "kvhunterseeker", { 40, 40, 120, 255 }, &slight },
    { "kvheadbot", { 250, 60, 250, 255 }, &slight },
    { "kvharvester", { 100, 70, 40, 255 }, &bulky },
    { "kvbiohulk", { 60, 40, 20, 255 }, &giant },
    { "kvreaver", { 200, 250, 200, 255 }, &trooper },
    { "kvavatar", { 250, 200, 40, 255 }, &bulky },
    { "kvgulvarin", { 80, 0, 60, 255 }, &giant },
    { "kvmedic", { 235, 235, 235, 255 }, &trooper },
};

struct part_t {
    const char *file;   // in the body's folder
    std::vector<std::vector<float>> boxes;
    std::vector<std::pair<const char *, std::vector<float>>> tags;
};

std::vector<part_t> PartsOf(const bodyShape_t &s) {
    const float w = s.legWidth, t = s.torsoWidth, h = s.torsoHeight, k = s.headSize;
    return {
        { "lower", { { -w, -2 * w, -24, w, -1, 0 }, { -w, 1, -24, w, 2 * w, 0 }, { -w - 1, -2 * w - 1, -2, w + 1, 2 * w + 1, 2 } },
          { { "tag_torso", { 0, 0, 2 } }, { "tag_hip", { 0, 0, 0 } } } },
        { "upper", { { -t / 2, -t, 0, t / 2, t, h }, { -2, -t - 3, h / 3, 2, -t, h - 2 }, { -2, t, h / 3, 2, t + 3, h - 2 } },
          { { "tag_head", { 0, 0, h } }, { "tag_weapon", { t / 2 + 2, -t - 2, h / 2 } } } },
        { "head", { { -k, -k, 0, k, k, 2 * k } }, {} },
    };
}

// Whether an animation plays once and holds (deaths, falls, attacks) rather than looping.
bool PlaysOnce(const char *name) {
    static const char *const once[] = { "DEATH", "DEAD", "LAND", "JUMP", "GESTURE", "ATTACK", "MELEE", "PAIN", "FALL" };
    for (const char *word : once)
        if (strstr(name, word))
            return true;
    return false;
}

std::vector<uint8_t> Bytes(const std::string &text) { return { text.begin(), text.end() }; }

} // namespace

std::string SampleArt_AnimationSet() {
    std::string text = "// Every animation the game knows, each holding the body's one frame: the first frame, the\n"
                       "// frame count, the frames that loop (-1 none) and the frames a second.\n";
    for (const animName_t &a : animTable)
        text += std::string(a.name) + "\t0\t1\t" + (PlaysOnce(a.name) ? "-1" : "0") + "\t10\n";
    return text;
}

const npcBody_t *SampleArt_NpcBodies(int *count) {
    *count = int(sizeof bodies / sizeof bodies[0]);
    return bodies;
}

std::vector<sampleFile_t> SampleArt_NpcBodyFiles(std::string *error) {
    std::vector<sampleFile_t> files;
    const std::string animations = SampleArt_AnimationSet();
    for (const npcBody_t &b : bodies) {
        const std::string folder = std::string("models/players/") + b.folder + "/";
        const std::string picture = folder + "body.tga";
        for (const part_t &part : PartsOf(*b.shape)) {
            files.push_back({ folder + part.file + ".md3", {} });
            if (!SampleArt_BodyPart(files.back().path, picture, part.boxes, part.tags, files.back().bytes, error))
                return {};
            files.push_back({ folder + part.file + "_default.skin", Bytes("body," + picture + "\n") });
        }
        picture_t pic(32, 32);
        pic.FillRect(0, 0, 32, 32, b.colour);
        files.push_back({ picture, pic.EncodeTGA() });
        files.push_back({ folder + "animation.cfg", Bytes(animations) });
    }
    return files;
}
