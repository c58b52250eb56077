// The frame-time ring and the overbounce predictor. The worker shares only atomic values with the
// main thread: it never calls the host and never touches cg, so the frame never waits for it, and
// this file needs nothing of the client game.
#include "cgame/cg_speedrun.h"

#include <cerrno>
#include <ctime>
#include <memory>

// Estimates how often a fall or a jump from the current height would end just above the ground,
// using frame times the game really had. The main thread pushes frame times into a ring and feeds
// height, gravity and jump velocity. A worker wakes every few milliseconds, replays the motion
// from each pending frame and tallies landings against trials. The ratios read those tallies, and
// a changed input clears the ones it affects.
FrameTimeRing frameTimeRing;

// ---- the frame-time ring

void FrameTimeRing::Push(float seconds) {
    const int pos = writePos.load();
    samples[pos].store(seconds, std::memory_order_relaxed);
    writePos.exchange((pos + 1) % SIZE);   // publishes the sample to the worker
}

std::vector<float> FrameTimeRing::Pending() const {
    // This load pairs with the exchange in Push, so the relaxed sample reads below see published
    // values. Equal indices mean nothing is pending.
    const int end = writePos.load();
    int pos = readPos.load();
    std::vector<float> out;
    out.reserve(SIZE);
    while (pos != end) {
        out.push_back(samples[pos].load(std::memory_order_relaxed));
        pos = (pos + 1) % SIZE;
    }
    return out;
}

void FrameTimeRing::Advance(int count) { readPos.exchange((readPos.load() + count) % SIZE); }

void FrameTimeRing::RecheckRecent() {
    // Starting ahead of the write index wraps round to older samples: with a fraction of 0.25, the
    // latest three quarters of the ring become pending again.
    readPos.exchange((writePos.load() + int(SIZE * RECHECK_FRACTION)) % SIZE);
}

void CG_PushFrameTimeSample(float seconds) { frameTimeRing.Push(seconds); }

// ---- the overbounce predictor

void OverbouncePrediction::Start() {
    // Cleared before the thread starts, or WorkerLoop would exit at once.
    stop.exchange(false);
    if (!worker.joinable())
        worker = std::thread(&OverbouncePrediction::WorkerLoop, this);
}

void OverbouncePrediction::Stop() {
    stop.exchange(true);
    if (worker.joinable())
        worker.join();
}

void OverbouncePrediction::StopNoThrow() {
    try {
        Stop();
    } catch (...) {
    }
}

void OverbouncePrediction::Feed(float newHeight, float newGravity, float newJumpVelocity) {
    if (newHeight != height.load() || newGravity != gravity.load()) {
        height.exchange(newHeight);
        gravity.exchange(newGravity);
        fallSuccessCount.store(0), jumpSuccessCount.store(0), fallTrialCount.store(0), jumpTrialCount.store(0);
        ring.RecheckRecent();
    }
    // A fall starts at zero velocity, so its tally survives a new jump velocity.
    if (newJumpVelocity != jumpVelocity.load()) {
        jumpVelocity.exchange(newJumpVelocity);
        jumpSuccessCount.store(0), jumpTrialCount.store(0);
    }
}

// Zero also stands for no trials yet.
static double Ratio(uint64_t successes, uint64_t trials) { return trials ? double(successes) / double(trials) : 0; }

double OverbouncePrediction::FirstRatio() const { return Ratio(fallSuccessCount.load(), fallTrialCount.load()); }
double OverbouncePrediction::SecondRatio() const { return Ratio(jumpSuccessCount.load(), jumpTrialCount.load()); }

// Averaging the old and new velocity gives the exact drop under constant gravity. With gravity 800
// and 0.01 s frames, a fall from 0.7 passes 0.66, 0.54 and 0.34 to 0.06 and lands; from 0.62 it
// goes from 0.26 to -0.02 and misses.
OverbouncePrediction::simResult_t OverbouncePrediction::Simulate(const std::vector<float> &samples, size_t start,
                                                                 float v) const {
    float h = height.load();
    for (size_t i = start;; i++) {
        if (i >= samples.size() || stop.load())
            return SIM_RAN_OUT;
        if (h <= 0.25f)
            return h >= 0 ? SIM_LANDED : SIM_MISSED;
        const float dt = samples[i];
        const float next = v - gravity.load() * dt;
        h += (v + next) * 0.5f * dt;
        v = next;
    }
}

int OverbouncePrediction::EvaluatePending() {
    const std::vector<float> copy = ring.Pending();
    int counted = 0;
    for (size_t i = 0; i < copy.size(); i++) {
        const simResult_t fall = Simulate(copy, i, 0);
        const simResult_t jump = Simulate(copy, i, jumpVelocity.load());
        // An unfinished run stays in the ring until more frames arrive. Both runs must finish
        // before either counts, because Advance consumes their shared start frame.
        if (fall == SIM_RAN_OUT || jump == SIM_RAN_OUT)
            break;
        fallTrialCount.fetch_add(1);
        if (fall == SIM_LANDED)
            fallSuccessCount.fetch_add(1);
        jumpTrialCount.fetch_add(1);
        if (jump == SIM_LANDED)
            jumpSuccessCount.fetch_add(1);
        counted++;
    }
    if (counted > 0)
        ring.Advance(counted);
    return counted;
}

void OverbouncePrediction::WorkerLoop() {
    while (!stop.load()) {
        timespec wait = { 0, 5000000 }, left;
        // A signal may cut the sleep short; the remainder is slept out.
        while (nanosleep(&wait, &left) != 0 && errno == EINTR)
            wait = left;
        EvaluatePending();
    }
}

namespace {
// The library's one predictor; the static owner's destructor stops it when the library unloads.
std::unique_ptr<OverbouncePrediction> predictor;

OverbouncePrediction &Predictor() {
    if (!predictor)
        predictor = std::make_unique<OverbouncePrediction>(frameTimeRing);
    return *predictor;
}
} // namespace

void OverbouncePrediction_Start() { Predictor().Start(); }
void OverbouncePrediction_Stop() {
    if (predictor)
        predictor->Stop();
}
void OverbouncePrediction_StopNoThrow() {
    if (predictor)
        predictor->StopNoThrow();
}
void OverbouncePrediction_Feed(float h, float g, float jv) { Predictor().Feed(h, g, jv); }
double OverbouncePrediction_FirstRatio() { return predictor ? predictor->FirstRatio() : 0; }
double OverbouncePrediction_SecondRatio() { return predictor ? predictor->SecondRatio() : 0; }

void CG_StopOverbouncePrediction() {
    // The worker uses the predictor's members, so it is joined before the object is destroyed. A
    // later Start or Feed builds a new one on the same ring.
    OverbouncePrediction_StopNoThrow();
    predictor.reset();
}
