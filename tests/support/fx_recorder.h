// tests/support/fx_recorder.h — the effect requests the client game made, in order, as the
// recording effects of the tests write them down in place of the library's do-nothing ones.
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

extern bool fxRecordRequests;   // off until a test asks, so nothing piles up frame after frame
extern std::vector<fxRequest_t> fxRequests;
