// engine/fs/fs.h — the game's file system: loose files of the home path over the pak archives.
#pragma once
#include "shared/q_shared.h"

// Start-up reads the cvars fs_basepath, fs_homepath and fs_game (default "baseKV") and builds
// the search path: the home path's game folder first, then the paks of the base path's game
// folder, newest first ("pak3.pk3" before "pak0.pk3").
void FS_InitFilesystem();
void FS_Shutdown();
qboolean FS_Initialized();

int FS_FOpenFileByMode(const char *name, fileHandle_t *handle, fsMode_t mode);   // read: length, -1 when missing
fileHandle_t FS_FOpenFileWrite(const char *name);                                // 0 when refused or failed
int FS_OpenFileInSearchPaths(const char *name, fileHandle_t *handle, qboolean uniqueFile);   // length, -1 when missing
int FS_Read(void *buffer, int length, fileHandle_t handle);                      // bytes read
int FS_Write(const void *buffer, int length, fileHandle_t handle);               // bytes written
int FS_Seek(fileHandle_t handle, long offset, int origin);                       // fsOrigin_t; 0 ok, -1 failed
int FS_Tell(fileHandle_t handle);
void FS_CloseHandle(fileHandle_t handle);

int FS_ReadWholeFile(const char *name, void **buffer);   // length, -1 when missing; null buffer: length only
void FS_FreeFile(void *buffer);
// FS_ReadWholeFile for a reader that takes a pak entry's CRC itself, away from the thread that
// reads: every other check of the entry is made here, and *crcPending says whether the bytes
// still owe a CRC (qfalse for a loose file), *crc the one they must have. Bytes that do not
// match it are a damaged entry: FS_ReadWholeFile of the same name then refuses it.
int FS_ReadWholeFileCrcLater(const char *name, void **buffer, unsigned *crc, qboolean *crcPending);
int FS_WriteFile(const char *name, const void *buffer, int size);   // bytes written, -1 when refused or failed

int FS_ListFilesToBuffer(const char *path, const char *extension, char *buffer, int size);   // count
// The same names as a null-ended array in one zone block, null when there are none; freed by
// FS_FreeFileList.
char **FS_ListFiles(const char *path, const char *extension, int *count);
void FS_FreeFileList(char **list);
qboolean FS_FileIsInPak(const char *name);   // the file the search path finds lies in a pak
qboolean FS_Rename(const char *from, const char *to);   // within the home path's game folder
qboolean FS_HomeRemove(const char *name);

// Bytes read from files and pak entries since start, for every caller (a seek inside a pak
// entry reads up to its target too): how a test sees that a reader took only what it needed.
uint64_t FS_BytesRead();

// A name from outside may name a file only inside the game folder: not absolute, no "..",
// no ':' and no backslash.
qboolean FS_IsSafeName(const char *name);

// The game folders on disk in the engine's search order: the home path's before the base path's,
// a mod's before the base game's. For what the engine loads from a folder itself (a native
// module); qfalse past the last.
qboolean FS_GameFolderOnDisk(int index, char *osPath, int size);

// The game folder the search path was built for ("baseKV" unless fs_game names another).
const char *FS_CurrentGameFolder();

// The pak archives on the search path, in search order (newest first), for the start-up checks.
struct fsPakInfo_t {
    char osPath[MAX_OSPATH];      // the archive as the host names it
    char baseName[MAX_QPATH];     // its file name without ".pk3", e.g. "pak3"
    char gameFolder[MAX_QPATH];   // the game folder it was found in
    unsigned checksum;            // FS_PakChecksum of the archive
    int fileCount;                // entries that are files
};
int FS_LoadedPakCount();
qboolean FS_LoadedPakInfo(int index, fsPakInfo_t *info);   // qfalse when out of range

// Checksum of a pak archive: the CRCs of its file entries, in directory order as little-endian
// words, through Com_Md4BlockSum. qfalse when the archive cannot be read.
qboolean FS_PakChecksum(const char *osPath, unsigned *checksum);
