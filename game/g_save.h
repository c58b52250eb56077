// game/g_save.h — the game's chunks in a saved game: records with pointers and strings turned
// into a position-independent form, and the session cvars that carry a client between levels.
#pragma once
#include "shared/g_records.h"
#include "shared/save_layout.h"

// Kinds of the pointer and string fields of a converted record; the numbers are the save format's.
enum saveFieldType_t {
    SF_STRING = 0,        // length + 1 (-1 null); the text follows as a STRG chunk
    SF_SCRIPT_OBJECT = 1, // saved as 0, restored as null: the script system rebuilds it
    SF_ITEM = 2,          // row of itemList, -1 null
    SF_CLIENT = 3,        // index into level.clients, -1 null, -2 an NPC's own record (GCLI follows)
    SF_ENTITY = 4,        // entity number, -1 null
    SF_OWNED_BLOCK = 5,   // 1 present, 0 null; the entity reader brings the block back
    SF_BEHAVIOR_SETS = 6, // NUM_BSETS strings
    SF_ALERT_OWNERS = 7,  // the owner entity of each of the MAX_ALERT_EVENTS alert records
    SF_OTHER = 8,         // left as it is
};

struct saveFieldDesc_t {
    const char *name;
    int offset;
    int type;
};

struct saveFieldList_t {
    const saveFieldDesc_t *rows;
    int count;
};

extern const saveFieldList_t gentitySaveFields;
extern const saveFieldList_t npcInfoSaveFields;
extern const saveFieldList_t gameClientSaveFields;
extern const saveFieldList_t levelSaveFields;

enum {
    SAVE_PARMS_SIZE = 1024,   // an entity's script parameter block
    SAVE_STRING_BUFFER = 768, // a restored string keeps at most 767 characters
    SAVE_CHECK_VALUE = 1234,  // the value of DONE and VEOK
};

void G_WriteConvertedRecord(const saveFieldList_t &fields, const void *record, unsigned chunkId, int memorySize);
void G_ReadConvertedRecord(const saveFieldList_t &fields, void *out, const void *current, unsigned chunkId,
                           int memorySize, bool anyLength);
bool G_SaveShortRead();   // a record chunk of this load yielded nothing

// Session cvars "session%i" and "sessionobj%i".
void G_WriteSessionData(gameClient_t *client);
void G_ReadSessionData(gameClient_t *client);
void G_InitSessionData(gameClient_t *client);
void G_WriteAllSessionData();

// Mission state: OBJT and TACT.
void G_WriteMissionChunks();
void G_ReadMissionChunks();
void G_WriteObjectivesChunk(const gameClient_t *client);
void G_ReadObjectivesChunk(gameClient_t *client);
void G_WriteTacticalChunk();
void G_ReadTacticalChunk();
