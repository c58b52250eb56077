// renderer/assets/asset_files.h — how the asset readers reach the game's files. The renderer's
// interface exchange points these at its import table, so the readers read what the engine
// hands the renderer; until then (the readers' own tests and fuzz targets) they are the engine's
// file system itself. An empty slot finds nothing.
#pragma once

struct assetFiles_t {
    int (*ReadWholeFile)(const char *name, void **buffer);   // length, -1 when missing
    void (*FreeFile)(void *buffer);
    char **(*FileList)(const char *folder, const char *extension, int *count);   // null-ended
    void (*ReleaseFileList)(char **list);
};
assetFiles_t &R_AssetFiles();

int R_ReadAssetFile(const char *name, void **buffer);   // -1 (and no buffer) when it cannot be read
void R_FreeAssetFile(void *buffer);
