// host/client/cl_demo.h — demo files: what the client receives, recorded as messages of the
// network layout, found by name and played back.
//
// A demo file is a chain of blocks: the message's sequence number and its length (little-endian
// int32 each), then its bytes; a block of length -1 ends the file. The first message holds the
// game state (the configstrings), every later one a snapshot of the player and the entities as
// deltas against the snapshot before it.
#pragma once
#include "engine/common/msg.h"

#include <string>

struct snapshot;

// Server message operations.
enum svcOp_t {
    svc_bad = 0, svc_nop = 1, svc_gamestate = 2, svc_configstring = 3, svc_baseline = 4,
    svc_serverCommand = 5, svc_download = 6, svc_snapshot = 7, svc_EOF = 8,
};

enum { DEMO_NAME_CHARS = 64, DEMO_CONFIGSTRINGS = 1024 };

// The next block of a demo. Playback reads the open file a block at a time, so a file of any
// size costs one message of memory; read gives the bytes asked for, fewer only at the end.
enum demoBlock_t { DEMO_BLOCK_MESSAGE, DEMO_BLOCK_END, DEMO_BLOCK_DAMAGED };
struct demoReader_t {
    int (*read)(void *source, void *buffer, int length);
    void *source;
};
// A demo held in memory (the fuzzer's).
struct demoMemory_t {
    const byte *data;
    size_t length;
    size_t cursor;
};
demoReader_t CL_DemoMemoryReader(demoMemory_t *memory);
// buffer holds MAX_MSGLEN bytes; msg reads from it afterwards. why says what was wrong.
demoBlock_t CL_ReadDemoBlock(demoReader_t *reader, msg_t *msg, byte *buffer, int *sequence, std::string *why);

// What playback has decoded so far.
struct demoState_t {
    bool haveGameState;
    std::string configStrings[DEMO_CONFIGSTRINGS];
    int clientNum;
    int snapshots;                            // decoded so far
    int serverTime;
    int commandNumber;
    netPlayerState ps;
    bool present[MAX_NET_ENTITIES];           // the entity is in the newest snapshot
    netEntityState entities[MAX_NET_ENTITIES];
};
// Decodes one message into the state; false with the reason for a damaged one. Never reads
// outside the message or the state.
bool CL_ParseDemoMessage(msg_t *msg, demoState_t *state, std::string *why);

// The messages a recording writes.
void CL_WriteDemoGameState(msg_t *msg, const std::string *configStrings, int clientNum);
// Deltas against the previous snapshot's states (the first against nothing); updates them.
void CL_WriteDemoSnapshot(msg_t *msg, const netPlayerState &ps, const netEntityState *entities, int count,
                          demoState_t *previous, int serverTime, int commandNumber);
// The host's snapshot in the network layout; the entity count.
int CL_NetStatesFromSnapshot(const snapshot &snap, netPlayerState *ps, netEntityState *entities);

// "demos/%s.kvdemo" or "demos/%s.dm_%d"; false when the name is not a plain name for a file.
bool CL_DemoPath(const char *name, int protocol, char *path, int size);
// Finds and opens a demo by its base name: its protocol, or -1 (the path is the last one tried).
int CL_FindDemoFile(const char *name, char *path, int size, fileHandle_t *file);

// The console commands "record", "demo" and "stoprecord".
void CL_Record_f();
void CL_StartDemoPlayback();
void CL_StopRecord_f();
void CL_RegisterDemoCommands();

// The level a playback draws in: start stands the recorded map up for the client game (1 when it
// did) and end takes it down. The host's level code by default; a test puts its own in.
struct clDemoLevel_t {
    int (*start)(const char *map);
    void (*end)();
};
clDemoLevel_t &CL_DemoLevel();

// The host built a snapshot: a recording writes it.
void CL_DemoSnapshotBuilt(const snapshot &snap);
// Playback decodes the next message.
void CL_DemoFrame();
// The host is building a snapshot of the playback's level: playback decodes the demo's next one
// and the snapshot becomes it (the player and the entities, in the level's time). The first
// makes the client active.
void CL_DemoPlaySnapshot(snapshot *snap);
// The decoded state as the host's snapshot: the player's fields over what it holds, the entities
// in place of its own, every time moved by the difference of the two snapshot times.
void CL_SnapshotFromDemo(const demoState_t &played, snapshot *snap);
// Once per client frame, outside the level's frame: a playback that ended takes its level down
// and drops the connection, which brings the main menu back.
void CL_DemoEndFinishedPlayback();
bool CL_DemoRecording();
int CL_DemoPlaying();            // 1 while a demo plays (the menus ask too)
const demoState_t &CL_DemoPlayback();
void CL_StopDemoPlayback();      // a level starts: a playback and its level end
void CL_StopDemos();   // closes a recording (ended properly) and a playback
