// tests/support/fake_cgame_host.h — the host side of the client game's system calls for tests:
// every call is recorded with its argument words; cvars, configstrings, snapshots, server
// commands, user commands, the command line and collision are answered from what the test
// scripted. The fatal-error call throws, so "does not return" can be asserted.
#pragma once
#include "shared/cg_public.h"
#include "shared/q_trace.h"
#include "shared/snapshot.h"
#include "shared/tr_types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct fakeCgameFatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct fakeCgameLight {
    float origin[3];
    float intensity, r, g, b;
};

struct fakeCgamePolygon {
    int shader;
    std::vector<polyVert> verts;
};

// One 2-D picture as drawn, with the draw colour in force then.
struct fakeCgamePic {
    float x, y, w, h, s1, t1, s2, t2;
    int shader;
    float colour[4];
};

struct fakeCgameCall {
    int call;
    std::vector<intptr_t> words;
    std::string text;   // the name, path or text the call carries; "" for the others

    float Float(size_t i) const;   // word i read back as the float it carries
};

class FakeCgameHost {
public:
    FakeCgameHost();   // becomes the current host
    ~FakeCgameHost();

    static int Syscall(int call, ...);   // what dllEntry is given
    static int WordCount(int call);      // argument words of each call
    static FakeCgameHost *current;

    std::vector<fakeCgameCall> calls;
    std::vector<refEntity> sceneEntities;   // copies of what was added to the scene
    std::vector<fakeCgameLight> lights;     // and of the dynamic lights
    std::vector<fakeCgamePolygon> polygons;  // and of the scene polygons
    float boxMins[3] = {}, boxMaxs[3] = {};  // the last temporary box asked for
    std::vector<fakeCgamePic> pics;          // every 2-D picture drawn
    float drawColour[4] = { 1, 1, 1, 1 };    // the colour the next picture is drawn in
    int clock = 0;                           // what the real-time clock answers

    // Scripted answers.
    std::map<std::string, std::string> cvars;
    std::string configStrings[MAX_CONFIGSTRINGS];
    glConfig display{};
    std::map<int, std::unique_ptr<snapshot>> snapshots;   // held snapshots by number
    int latestSnapshot = 0;
    std::map<int, std::vector<std::string>> serverCommands;
    std::vector<std::string> args;                        // the current command line
    // The host's one user command: as the real host does, the fetch hands back this command
    // whatever number is asked for, and the latest number is the host's command counter.
    usercmd userCommand{};
    int latestUserCommand = 0;
    int inlineModelCount = 0;
    int soundLength = 0;
    std::set<std::string> missing;                        // names whose registration gives 0
    std::map<std::string, std::string> files;             // readable files by path
    // Tags by model handle and name; a tag not listed leaves the caller's record as it was.
    std::map<std::pair<int, std::string>, tagOrientation_t> tags;
    std::function<void(traceResult_t *, const float *start, const float *end, const float *mins,
                       const float *maxs, int clipHandle)> trace;   // default: nothing is hit
    std::function<int(const float *point, int clipHandle)> contents;
    // The light at a point: fills ambient, directed and direction; default: leaves them as they were.
    std::function<void(const float *point, float *ambient, float *directed, float *direction)> lightAt;
    // The decal clipper: fills the point and fragment buffers, returns the fragment count;
    // default: nothing to clip against.
    std::function<int(int pointCount, const vec3_t *points, const float *projection, int maxPoints,
                      vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer)> decalFragments;

    snapshot &AddSnapshot(int number, int serverTime);    // held and the newest
    void SetCommandLine(const std::string &line);         // split at spaces

    // Questions about what was called.
    std::vector<std::string> Texts(int call) const;
    int Count(int call) const;
    int HandleOf(const std::string &name) const;   // the last handle a registration of the name got; 0 none
    std::vector<int> Numbers() const;
    void Forget() {
        calls.clear();
        sceneEntities.clear();
        lights.clear();
        polygons.clear();
        pics.clear();
    }

private:
    std::map<std::string, int> cvarModified;
    std::map<int, std::string> cvarNames;
    std::map<std::string, int> handles;
    int nextHandle = 1;
    std::map<int, std::pair<std::string, size_t>> openFiles;   // handle: contents, read position
    int nextFile = 1;
    int Dispatch(int call, const intptr_t *w);
    void CopyCvar(cvarShadow_t *shadow);
};
