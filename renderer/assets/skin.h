// renderer/assets/skin.h — ".skin" files: which shader each surface of a model wears.
//
// One pair a line, "surface,shader"; blank lines are skipped and "tag_" lines (the attachment
// points some exporters list) are ignored. A damaged line never stops the renderer: it is a
// warning naming the file and the line, and is skipped.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>
#include <string>
#include <vector>

enum { SKIN_MAX_SURFACES = 256 };

struct skinSurface_t {
    std::string surface;   // as written
    std::string shader;
};

struct skinFile_t {
    std::vector<skinSurface_t> surfaces;   // in file order
};

// Parses a skin's text. Returns the number of surfaces read.
int Skin_ParseText(const char *name, const char *text, size_t length, skinFile_t &out);

// Loads a skin file through the file system. false when it is missing (silently) or names no
// surface at all (a warning: the caller registers the default skin in its place).
bool R_LoadSkinFile(const char *name, skinFile_t &out);

// The shader a surface wears (surface names compared without regard to case), or null.
const char *Skin_ShaderForSurface(const skinFile_t &skin, const char *surface);
