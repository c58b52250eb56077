// host/sp_savefile.h — the save file being written or read, and the chunk services the game
// appends and reads its own chunks through.
#pragma once
#include "shared/q_shared.h"

int SP_WriteSaveChunk(unsigned chunkId, const void *data, int length);
int SP_ReadSaveChunk(unsigned chunkId, void *buffer, int length, void **allocated);
int SP_ReadSaveChunkOptional(unsigned chunkId, void *buffer, int length, void **allocated);
