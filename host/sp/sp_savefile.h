// host/sp/sp_savefile.h — the save file being written or read, the chunks the host keeps in it, and
// the chunk services the game appends and reads its own chunks through.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>

// A save file is chunks end to end, no header. Each chunk: id (four letters, the first in the
// most significant byte), data length, checksum of the data (Com_Md4BlockSum), the data, and
// SAVE_CHUNK_MAGIC; every integer little-endian.
enum : unsigned { SAVE_CHUNK_MAGIC = 0x1234abcdu };
enum { SAVE_CHUNK_HEADER_BYTES = 12, SAVE_CHUNK_OVERHEAD_BYTES = 16 };
// No chunk the host or the game writes comes near this (the thumbnail, 256 KB, is the largest):
// a chunk that states more is damage, refused before anything of that size is allocated or read.
enum { SAVE_CHUNK_MAX_BYTES = 16 << 20 };

// The data of chunk COMM: what the menu lists a save by.
struct saveComment_t {
    char description[64];
    char time[9];   // "%H:%M:%S"
    char date[9];   // "%m/%d/%y"
    char pad[2];
    char mapName[44];
};
static_assert(sizeof(saveComment_t) == 128, "COMM holds 128 bytes");
static_assert(offsetof(saveComment_t, time) == 64 && offsetof(saveComment_t, date) == 73 &&
                  offsetof(saveComment_t, mapName) == 84,
              "COMM field offsets");

// Game import slots 17-19. Writing happens only while a save is being written; a read returns
// the chunk's stored length, or 0 when the next chunk is another (the optional read leaves it
// unread). A damaged chunk (checksum, magic, a length past the end of the file) ends the load
// with an error that returns to the menu; nothing of it reaches the caller.
int SP_WriteSaveChunk(unsigned chunkId, const void *data, int length);
int SP_ReadSaveChunk(unsigned chunkId, void *buffer, int length, void **allocated);
int SP_ReadSaveChunkOptional(unsigned chunkId, void *buffer, int length, void **allocated);

void SP_WriteChunkRecord(unsigned chunkId, const void *data, int length);

// The current save file: one at a time, for writing (a save, a transition) or for reading (a
// load, until the reload has read the game's chunks).
int SP_OpenSaveFile(const char *path, int forWriting);   // 1 when it became the current save file
int SP_SaveFileIsOpen();
void SP_SetSaveFileWriting(int writing);
void SP_CloseSaveFile();                                 // closes it and clears handle and flag

// Whole saves under "saves/<name>.sav"; names are plain names (SP_IsPlainName) other than the
// ones the save path keeps for itself. 1 when the save was written under its name.
int SP_WriteSaveGame(const char *name, int isAutosave);
bool SP_IsReservedSaveName(const char *name);   // "current" and "__trans", in any case
void SP_SaveGame(const char *name);
void SP_LoadGameFile(const char *name);

// The description the menu gives later saves (UI import slot 43): at most 127 characters.
void SP_SetSaveComment(const char *text);

// The thumbnail of the last loaded save (client-game call 51), null before any load.
const byte *SP_LoadedSaveShot();

// The menu's readers (UI import slots 39-41); each opens and closes the save on its own.
int SPUI_SaveExists(const char *name);
const char *SPUI_SaveComment(const char *name);         // the COMM record, or null
int SPUI_LoadSaveShot(const char *name, byte *buffer);  // SAVE_SHOT_BYTES
