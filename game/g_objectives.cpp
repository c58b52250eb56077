// Mission state in saved games: the player's objective slots (OBJT) and the tactical flags (TACT),
// both raw little-endian int32 at fixed lengths.
#include "game/g_data.h"
#include "game/g_local.h"
#include "game/g_save.h"

namespace {

const unsigned ID_OBJT = SaveChunkId("OBJT"), ID_TACT = SaveChunkId("TACT");

static_assert(sizeof(gameClient_t::objectives) == 640, "OBJT length");
static_assert(sizeof(tacticalFlags) == 2048, "TACT length");

} // namespace

void G_WriteObjectivesChunk(const gameClient_t *client) {
    gameImports.WriteSaveChunk(ID_OBJT, client->objectives, sizeof client->objectives);
}

void G_ReadObjectivesChunk(gameClient_t *client) {
    gameImports.ReadSaveChunk(ID_OBJT, client->objectives, sizeof client->objectives, nullptr);
}

void G_WriteTacticalChunk() { gameImports.WriteSaveChunk(ID_TACT, tacticalFlags, sizeof tacticalFlags); }

void G_ReadTacticalChunk() { gameImports.ReadSaveChunk(ID_TACT, tacticalFlags, sizeof tacticalFlags, nullptr); }

void G_WriteMissionChunks() {
    G_WriteObjectivesChunk(level.clients);
    G_WriteTacticalChunk();
}

void G_ReadMissionChunks() {
    G_ReadObjectivesChunk(level.clients);
    G_ReadTacticalChunk();
}
