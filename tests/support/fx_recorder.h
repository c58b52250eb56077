// tests/support/fx_recorder.h — the effect requests the games made, in order, as the recording
// effects write them down in place of the real ones.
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

// While one lives, the effect table holds the recording effects, which draw nothing and write a
// request down while fxRecordRequests is on; the table it found goes back when it ends, so each
// test that holds one starts and ends alike whatever ran before it.
class ScopedFxRecorder {
public:
    ScopedFxRecorder();
    ~ScopedFxRecorder();
    ScopedFxRecorder(const ScopedFxRecorder &) = delete;
    ScopedFxRecorder &operator=(const ScopedFxRecorder &) = delete;

private:
    fxCalls_t saved;
};
