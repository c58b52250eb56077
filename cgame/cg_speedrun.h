// cgame/cg_speedrun.h — the speed-run aids: the overbounce predictor that a worker thread runs on
// the movement's frame times, the strafe maths with its helper bar, and the list of voice lines
// scripts need not wait for. The movement and the server game call them through cg_game.h.
#pragma once
#include "shared/q_shared.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// The frame times of the player's movement steps, written by the main thread and read by the
// worker. Each sample is one whole 32-bit value, so the worker may copy one while the main
// thread writes the next.
class FrameTimeRing {
public:
    static constexpr int SIZE = 1250;
    static constexpr double RECHECK_FRACTION = 0.75;   // where an input change puts the read position

    void Push(float seconds);
    // The samples from the read position up to, not including, the write position, in ring order.
    std::vector<float> Pending() const;
    void Advance(int count);                  // the read position moves past counted starts
    void RecheckRecent();                     // the read position goes back over the recent samples
    int WritePosition() const { return writePos.load(); }
    int ReadPosition() const { return readPos.load(); }

private:
    std::atomic<float> samples[SIZE] = {};
    std::atomic<int> writePos{0};
    std::atomic<int> readPos{0};
};
extern FrameTimeRing frameTimeRing;   // the one the movement feeds

// How often a fall or a jump from the current height would end on a frame boundary just above
// the floor, estimated on a background thread over the recorded frame times.
class OverbouncePrediction {
public:
    explicit OverbouncePrediction(FrameTimeRing &ring) : ring(ring) {}
    ~OverbouncePrediction() { StopNoThrow(); }
    OverbouncePrediction(const OverbouncePrediction &) = delete;
    OverbouncePrediction &operator=(const OverbouncePrediction &) = delete;

    void Start();          // a second start while running does nothing
    void Stop();           // joins the worker
    void StopNoThrow();    // Stop, for callers no exception may leave
    void Feed(float height, float gravity, float jumpVelocity);
    double FirstRatio() const;    // falls that bounce
    double SecondRatio() const;   // jumps that bounce
    bool Running() const { return worker.joinable(); }

    int EvaluatePending();   // one pass of the worker over the pending samples; start indices counted

    uint64_t fallTrials() const { return fallTrialCount.load(); }
    uint64_t jumpTrials() const { return jumpTrialCount.load(); }

private:
    enum simResult_t { SIM_RAN_OUT, SIM_LANDED, SIM_MISSED };
    simResult_t Simulate(const std::vector<float> &samples, size_t start, float velocity) const;
    void WorkerLoop();

    FrameTimeRing &ring;
    std::atomic<float> height{0}, gravity{0}, jumpVelocity{0};
    std::atomic<uint64_t> fallSuccessCount{0}, jumpSuccessCount{0}, fallTrialCount{0}, jumpTrialCount{0};
    std::atomic<bool> stop{false};
    std::thread worker;
};

// The one predictor of the HUD, created and started on first use; the client game's shutdown and
// the library's unloading stop and free it.
void OverbouncePrediction_Start();
void OverbouncePrediction_Stop();
void OverbouncePrediction_StopNoThrow();
void OverbouncePrediction_Feed(float height, float gravity, float jumpVelocity);
double OverbouncePrediction_FirstRatio();
double OverbouncePrediction_SecondRatio();
// The HUD's read-out: the predictor made and started on first use, fed, and its two ratios back.
void CG_FeedOverbouncePrediction(float height, float gravity, float jumpVelocity, float *fallRatio,
                                 float *jumpRatio);

// What the strafe maths left for the helper, in radians.
struct strafeAngles_t {
    float speed;       // horizontal
    float optimal;
    float maximum;     // the angle of the greatest acceleration
    float minimum;
    float current;
};
extern strafeAngles_t strafeAngles;

struct strafeHelperSettings_t {
    int centre;          // cg_strafeHelperCenter
    int centreMarker;    // cg_strafeHelperCenterMarker
    float scale;         // cg_strafeHelperScale
    float height;        // cg_strafeHelperHeight
    float y;             // cg_strafeHelperY
    int speedSize;       // cg_strafeHelperSpeedScale as an integer; 0 no speed text
    float speedX;        // 0
    float speedY;        // cg_strafeHelperSpeedY
};
strafeHelperSettings_t CG_StrafeHelperSettings();   // from the cvars
void CG_DrawStrafeHelper(const strafeHelperSettings_t &settings, float width, float height);
void CG_DrawHudStrafeHelper();   // with the settings from the cvars, on the 640 x 480 screen

// The voice lines of "speedrun/sounds_to_remove.txt", by their ".wav" path; CG_LoadRemovedSounds
// and CG_IsRemovedSound are in cg_game.h.
int CG_RemovedSoundCount();
