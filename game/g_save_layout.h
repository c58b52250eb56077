// game/g_save_layout.h — the disk layouts of the four records that hold pointers, and the copy
// between a memory record and its disk image.
#pragma once
#include "shared/save_layout.h"

enum { NUM_SAVE_LAYOUTS = 4 };
extern const saveLayout_t gameSaveLayouts[NUM_SAVE_LAYOUTS];   // GENT, GCLI, GNPC, LVLC

const saveLayout_t *G_FindSaveLayout(unsigned chunkId);          // null when the chunk has none
void G_RecordToDisk(const saveLayout_t &layout, const void *record, void *disk);   // disk: diskSize bytes
void G_DiskToRecord(const saveLayout_t &layout, const void *disk, void *record);   // record: memorySize bytes
