// renderer/assets/asset_files.h — how the asset readers reach the game's files. The renderer's
// interface exchange points these at its import table, so the readers read what the engine
// hands the renderer; until then (the readers' own tests and fuzz targets) they are the engine's
// file system itself. An empty slot finds nothing.
#pragma once
#include "shared/q_shared.h"

struct assetFiles_t {
    int (*ReadWholeFile)(const char *name, void **buffer);   // length, -1 when missing
    void (*FreeFile)(void *buffer);
    char **(*FileList)(const char *folder, const char *extension, int *count);   // null-ended
    void (*ReleaseFileList)(char **list);
    // ReadWholeFile with a pak entry's CRC left to the caller (FS_ReadWholeFileCrcLater); an
    // empty slot reads through ReadWholeFile, CRC and all.
    int (*ReadWholeFileCrcLater)(const char *name, void **buffer, unsigned *crc, qboolean *crcPending);
};
assetFiles_t &R_AssetFiles();

int R_ReadAssetFile(const char *name, void **buffer);   // -1 (and no buffer) when it cannot be read
// R_ReadAssetFile, the CRC of the pak entry read left owed in *crcPending and *crc.
int R_ReadAssetFileCrcLater(const char *name, void **buffer, unsigned *crc, bool *crcPending);
void R_FreeAssetFile(void *buffer);
