// tools/sampleart/npc_bodies.h — the bodies of the sample's NPC types: for each, the legs, torso
// and head models with their tags, their skins, their picture and the animation set.
#pragma once
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

// A body's shape in units: the width of legs and torso, the torso's height, the head's half-size.
struct bodyShape_t {
    float legWidth, torsoWidth, torsoHeight, headSize;
};
struct npcBody_t {
    const char *folder;   // under models/players/; NPCs.cfg names it for head, torso and legs
    rgba_t colour;
    const bodyShape_t *shape;
};

// The table of bodies, *count of them.
const npcBody_t *SampleArt_NpcBodies(int *count);
// An animation.cfg naming every animation of the game, each holding frame 0.
std::string SampleArt_AnimationSet();
// Every body's files under its folder. Empty, and *error naming the model, when one cannot be written.
std::vector<sampleFile_t> SampleArt_NpcBodyFiles(std::string *error);
