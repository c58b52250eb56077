// The asset readers' way to the game's files.
#include "renderer/assets/asset_files.h"

#include "engine/fs/fs.h"

assetFiles_t &R_AssetFiles() {
    static assetFiles_t files{ FS_ReadWholeFile, FS_FreeFile, FS_ListFiles, FS_FreeFileList };
    return files;
}

int R_ReadAssetFile(const char *name, void **buffer) {
    *buffer = nullptr;
    if (!R_AssetFiles().ReadWholeFile)
        return -1;
    const int length = R_AssetFiles().ReadWholeFile(name, buffer);
    if (length < 0 || !*buffer) {
        *buffer = nullptr;
        return -1;
    }
    return length;
}

void R_FreeAssetFile(void *buffer) {
    if (buffer && R_AssetFiles().FreeFile)
        R_AssetFiles().FreeFile(buffer);
}
