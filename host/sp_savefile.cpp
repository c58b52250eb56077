// The least of the save-chunk services: enough for a game library to load.
#include "host/sp_savefile.h"

int SP_WriteSaveChunk(unsigned chunkId, const void *data, int length) { return 1; }
int SP_ReadSaveChunk(unsigned chunkId, void *buffer, int length, void **allocated) { return 0; }
int SP_ReadSaveChunkOptional(unsigned chunkId, void *buffer, int length, void **allocated) { return 0; }
