// tools/sampleart/model_shapes.h — the sample models described as closed boxes and prisms in one
// flat colour, with their tags, and the files they are written as.
#pragma once
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include <string>
#include <vector>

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

// One model: its closed parts, the picture they all wear (none for a model that only carries
// tags), and its tags.
struct sampleModel_t {
    std::string path;
    std::string picture;
    rgba_t colour;
    std::vector<box_t> boxes;
    std::vector<prism_t> prisms;
    std::vector<tagPlace_t> tags;
};

// The models' files and each picture once, a flat 32 x 32 of its model's colour under its path,
// which is also the model's shader. Empty, and *error naming the model, when one cannot be written.
std::vector<sampleFile_t> SampleArt_WriteModels(const std::vector<sampleModel_t> &models, std::string *error);
