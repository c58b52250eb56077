// Snapshots, server commands, configstrings and the game state: what a network client would have
// received, built in memory from the game's entity array and copied whole.
#include "host/sp/sp_snapshot.h"
#include "host/client/cl_demo.h"
#include "engine/common/cmd.h"
#include "host/sp/sp_frame.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_engineclient.h"
#include "shared/q_string.h"
#include "shared/snapshot.h"
#include "shared/tr_types.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

enum { SERVER_COMMAND_SLOTS = 256, GAMESTATE_LIMIT = 15999 };

char configStrings[MAX_CONFIGSTRINGS][MAX_STRING_CHARS];
char serverCommands[SERVER_COMMAND_SLOTS][MAX_STRING_CHARS];
int serverCommandSequence;

snapshot buildRecord;
snapshot snapshotRing[SNAPSHOT_RING];
int snapshotCount = 1;   // the newest snapshot is count - 1; 0 means none yet

gameState hostGameState;
glConfig hostGlConfig;

const gentity *EntityRecord(const game_exports_t *ge, int number) {
    return reinterpret_cast<const gentity *>(reinterpret_cast<const char *>(ge->gentityBase) +
                                             ptrdiff_t(number) * ge->gentitySize);
}

// A demo's level runs no frame, and the client game places an entity by the server game's record
// of it where it has one: the records of the level's entities take the demo's states, so that
// what moved in the recording moves in the playback.
void PlaceDemoEntities(const snapshot &snap) {
    game_exports_t *ge = SP_GameExports();
    if (!ge || !ge->gentityBase)
        return;
    for (int i = 0; i < snap.numEntities; i++) {
        const entityState &state = snap.entities[i];
        if (state.number < 0 || state.number >= ge->num_entities)
            continue;
        gentity *ent = const_cast<gentity *>(EntityRecord(ge, state.number));
        if (!ent->isUsed)
            continue;
        ent->state = state;
        if (state.pos.trType == TRJ_STILL)
            VectorCopy(state.pos.trBase, ent->currentOrigin);
    }
}

} // namespace

void SP_QueueServerCommand(int clientNum, const char *fmt, ...) {
    ++serverCommandSequence;
    va_list args;
    va_start(args, fmt);
    vsnprintf(serverCommands[serverCommandSequence % SERVER_COMMAND_SLOTS], MAX_STRING_CHARS, fmt, args);
    va_end(args);
}

void SP_StoreConfigString(int index, const char *text) {
    if (index < 0 || index >= MAX_CONFIGSTRINGS)
        return;
    Q_strncpyz(configStrings[index], text ? text : "", sizeof configStrings[index]);
    // During a level start the client game is not up yet; it reads the game state instead.
    if (g_spActive)
        SP_QueueServerCommand(0, "cs %i \"%s\"", index, configStrings[index]);
}

void SP_FetchConfigString(int index, char *buffer, int size) {
    if (size <= 0)
        return;
    Q_strncpyz(buffer, index >= 0 && index < MAX_CONFIGSTRINGS ? configStrings[index] : "", size);
}

const char *SP_ConfigString(int index) {
    return index >= 0 && index < MAX_CONFIGSTRINGS ? configStrings[index] : "";
}

void SP_ClearConfigStrings() { memset(configStrings, 0, sizeof configStrings); }

void SP_ResetSnapshots() {
    serverCommandSequence = 0;
    snapshotCount = 1;
    memset(snapshotRing, 0, sizeof snapshotRing);
}

int SP_ServerCommandSequence() { return serverCommandSequence; }

const snapshot *SP_NewestSnapshot() {
    return snapshotCount > 1 ? &snapshotRing[(snapshotCount - 1) % SNAPSHOT_RING] : nullptr;
}

void SP_BuildSnapshot() {
    snapshot &snap = buildRecord;
    memset(&snap, 0, sizeof snap);
    snap.serverTime = g_levelTime;
    snap.commandNumber = hostCommandNumber;
    snap.serverCommandSequence = serverCommandSequence;

    if (const game_exports_t *ge = SP_GameExports(); ge && ge->gentityBase) {
        const gentity *player = EntityRecord(ge, 0);
        if (ge->num_entities > 0 && player->client)
            memcpy(&snap.ps, player->client, sizeof snap.ps);   // the player state heads the client record
        int taken = 0;
        // Entity numbers beyond 1023 name no entity; the array holds no more.
        for (int i = 0; i < ge->num_entities && i < MAX_GENTITIES && taken < MAX_GENTITIES; i++) {
            const gentity *ent = EntityRecord(ge, i);
            if (ent->isUsed && !(ent->svFlags & SVF_NOT_SENT))
                memcpy(&snap.entities[taken++], &ent->state, sizeof(entityState));
        }
        snap.numEntities = taken;
    }

    if (SP_IsDemoLevel()) {
        CL_DemoPlaySnapshot(&snap);   // the demo's snapshot in the level's time
        PlaceDemoEntities(snap);
    }
    memcpy(&snapshotRing[snapshotCount % SNAPSHOT_RING], &snap, sizeof snap);
    if (snapshotCount == 1)
        firstSnapshotTime = g_levelTime;
    ++snapshotCount;
    CL_DemoSnapshotBuilt(snap);   // a recording writes what the client receives
}

void SP_LatestSnapshotNumber(int *number, int *serverTime) {
    const int newest = snapshotCount - 1;
    *number = newest;
    *serverTime = newest > 0 ? snapshotRing[newest % SNAPSHOT_RING].serverTime : g_levelTime;
}

int SP_CopySnapshot(int number, snapshot *out) {
    const int newest = snapshotCount - 1;
    if (number <= 0 || number > newest || newest - number > SNAPSHOT_RING - 1)
        return 0;
    memcpy(out, &snapshotRing[number % SNAPSHOT_RING], sizeof *out);
    return 1;
}

int SP_FetchServerCommand(int number) {
    if (number <= 0 || number > serverCommandSequence || number < serverCommandSequence - (SERVER_COMMAND_SLOTS - 1))
        return 0;
    const char *text = serverCommands[number % SERVER_COMMAND_SLOTS];
    Cmd_SplitLine(text);
    if (strcmp(Cmd_Arg(0), "cs") == 0) {
        // The client game answers "cs" by copying the game state, so it must already hold the text.
        SP_RebuildGameState();
        Cmd_SplitLine(text);
    }
    return 1;
}

void SP_RebuildGameState() {
    gameState &gs = hostGameState;
    memset(&gs, 0, sizeof gs);
    gs.dataCount = 1;   // data[0] is the empty string every empty configstring points at
    for (int i = 0; i < MAX_CONFIGSTRINGS; i++) {
        if (!configStrings[i][0])
            continue;
        const int n = int(strlen(configStrings[i])) + 1;
        if (gs.dataCount + n > GAMESTATE_LIMIT)
            break;
        gs.offsets[i] = gs.dataCount;
        memcpy(gs.data + gs.dataCount, configStrings[i], size_t(n));
        gs.dataCount += n;
    }
}

void SP_CopyGameState(gameState *out) { memcpy(out, &hostGameState, sizeof *out); }

void SP_FillGlConfig() {
    glConfig &config = hostGlConfig;
    memset(&config, 0, sizeof config);
    int width = 0, height = 0;
    SP_ClientVideoSize(&width, &height);
    if (width <= 0)
        width = 640;
    if (height <= 0)
        height = 480;
    config.vidWidth = width;
    config.vidHeight = height;
    config.windowAspect = float(width) / float(height);
    SP_LogInfo("SP_FillGlConfig: vid size %dx%d\n", width, height);
    Q_strncpyz(config.rendererString, "ruzi-headless", sizeof config.rendererString);
    Q_strncpyz(config.vendorString, "ruzi", sizeof config.vendorString);
    Q_strncpyz(config.versionString, "1.0", sizeof config.versionString);
}

void SP_CopyGlConfig(glConfig *out) { memcpy(out, &hostGlConfig, sizeof *out); }
