// The asset readers' way to the game's files.
#include "renderer/assets/asset_files.h"

#include "engine/fs/fs.h"

// Hands out one shared table of file functions, filled with the engine's own at first use and
// changeable through the returned reference. The readers below look up their slot on each call and
// turn a failed read into -1 with a null buffer.
assetFiles_t &R_AssetFiles() {
    static assetFiles_t files{ FS_ReadWholeFile, FS_FreeFile, FS_ListFiles, FS_FreeFileList, FS_ReadWholeFileCrcLater };
    return files;
}

int R_ReadAssetFile(const char *name, void **buffer) {
    *buffer = nullptr;
    if (!R_AssetFiles().ReadWholeFile)
        return -1;
    const int length = R_AssetFiles().ReadWholeFile(name, buffer);
    // An empty file that still yields a buffer counts as read, with length 0.
    if (length < 0 || !*buffer) {
        *buffer = nullptr;
        return -1;
    }
    return length;
}

int R_ReadAssetFileCrcLater(const char *name, void **buffer, unsigned *crc, bool *crcPending) {
    *crcPending = false;
    // On this path *crc is left unwritten and *crcPending stays false.
    if (!R_AssetFiles().ReadWholeFileCrcLater)
        return R_ReadAssetFile(name, buffer);
    *buffer = nullptr;
    qboolean pending = qfalse;
    const int length = R_AssetFiles().ReadWholeFileCrcLater(name, buffer, crc, &pending);
    if (length < 0 || !*buffer) {
        *buffer = nullptr;
        return -1;
    }
    *crcPending = pending != qfalse;
    return length;
}

void R_FreeAssetFile(void *buffer) {
    if (buffer && R_AssetFiles().FreeFile)
        R_AssetFiles().FreeFile(buffer);
}
