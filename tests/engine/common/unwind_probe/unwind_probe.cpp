// A stand-in for a game library: it calls back into the engine, and the engine's error must
// pass through its frames, running their clean-ups on the way.
namespace {
int cleanups = 0;

struct CleanupProbe {
    ~CleanupProbe() { cleanups++; }
};
}

extern "C" int KvProbe_CallThrough(void (*callback)(int), int level) {
    CleanupProbe probe;
    callback(level);
    return 1;   // reached only when the callback returns
}

extern "C" int KvProbe_Cleanups() { return cleanups; }
