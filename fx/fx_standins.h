// fx/fx_standins.h — until the effect primitives exist, each creator only writes down what it
// was asked for, so the client game's thinks and beams can be held to their arguments.
#pragma once
#include "fx/fx_public.h"

#include <string>
#include <vector>

struct fxRequest_t {
    std::string what;                   // the creator's name
    std::vector<std::vector<float>> points;   // its vectors in order; empty for one left out
    std::vector<float> values;          // its numbers in order
    int shader = 0;
    int flags = 0;
};

extern bool fxRecordRequests;   // off in play, so nothing piles up frame after frame
extern std::vector<fxRequest_t> fxRequests;
