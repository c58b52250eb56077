// Saving and loading the level: the game's chunks after the host's, in one fixed order, with every
// record that holds pointers or strings written in a form that survives a fresh library and pool.
#include "game/g_save.h"
#include "game/g_local.h"
#include "game/g_save_layout.h"
#include "game/g_mover.h"
#include "cgame/cg_game.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#define SF(T, field, type) saveFieldDesc_t{ #field, int(offsetof(T, field)), type }

const saveFieldDesc_t gentityRows[] = {
    SF(gentity, client, SF_CLIENT),
    SF(gentity, owner, SF_ENTITY),
    SF(gentity, classname, SF_STRING),
    SF(gentity, model, SF_STRING),
    SF(gentity, model2, SF_STRING),
    SF(gentity, nextTrain, SF_ENTITY),
    SF(gentity, prevTrain, SF_ENTITY),
    SF(gentity, message, SF_STRING),
    SF(gentity, target, SF_STRING),
    SF(gentity, target2, SF_STRING),
    SF(gentity, target3, SF_STRING),
    SF(gentity, target4, SF_STRING),
    SF(gentity, targetname, SF_STRING),
    SF(gentity, team, SF_STRING),
    SF(gentity, truv, SF_STRING),
    SF(gentity, chain, SF_ENTITY),
    SF(gentity, enemy, SF_ENTITY),
    SF(gentity, activator, SF_ENTITY),
    SF(gentity, teamchain, SF_ENTITY),
    SF(gentity, teammaster, SF_ENTITY),
    SF(gentity, item, SF_ITEM),
    SF(gentity, NPC_type, SF_STRING),
    SF(gentity, closetarget, SF_STRING),
    SF(gentity, opentarget, SF_STRING),
    SF(gentity, paintarget, SF_STRING),
    SF(gentity, NPC_targetname, SF_STRING),
    SF(gentity, NPC_target, SF_STRING),
    SF(gentity, ownername, SF_STRING),
    SF(gentity, lastEnemy, SF_ENTITY),
    SF(gentity, behaviorSet, SF_BEHAVIOR_SETS),
    SF(gentity, script_targetname, SF_STRING),
    SF(gentity, sequencer, SF_SCRIPT_OBJECT),
    SF(gentity, taskManager, SF_SCRIPT_OBJECT),
    SF(gentity, NPC, SF_OWNED_BLOCK),
    SF(gentity, soundSet, SF_STRING),
    SF(gentity, cameraGroup, SF_STRING),
    SF(gentity, infoString, SF_STRING),
    SF(gentity, parms, SF_OWNED_BLOCK),
    SF(gentity, fullName, SF_STRING),
};
static_assert(std::size(gentityRows) == 39, "entity field list");

const saveFieldDesc_t npcInfoRows[] = {
    SF(npcInfo_t, touchedByPlayer, SF_ENTITY), SF(npcInfo_t, aimingBeam, SF_ENTITY),
    SF(npcInfo_t, eventOwner, SF_ENTITY),      SF(npcInfo_t, coverTarg, SF_ENTITY),
    SF(npcInfo_t, tempGoal, SF_ENTITY),        SF(npcInfo_t, goalEntity, SF_ENTITY),
    SF(npcInfo_t, lastGoalEntity, SF_ENTITY),  SF(npcInfo_t, eventualGoal, SF_ENTITY),
    SF(npcInfo_t, hidingGoal, SF_ENTITY),      SF(npcInfo_t, captureGoal, SF_ENTITY),
    SF(npcInfo_t, sayTarg, SF_ENTITY),         SF(npcInfo_t, defendEnt, SF_ENTITY),
    SF(npcInfo_t, greetEnt, SF_ENTITY),
};
static_assert(std::size(npcInfoRows) == 13, "NPC field list");

const saveFieldDesc_t gameClientRows[] = {
    SF(gameClient_t, squadname, SF_STRING),
    SF(gameClient_t, team_leader, SF_ENTITY),
    SF(gameClient_t, leader, SF_ENTITY),
    SF(gameClient_t, follower, SF_ENTITY),
    SF(gameClient_t, formationGoal, SF_ENTITY),
    SF(gameClient_t, clientInfo.customBasicSoundDir, SF_STRING),
    SF(gameClient_t, clientInfo.customCombatSoundDir, SF_STRING),
    SF(gameClient_t, clientInfo.customExtraSoundDir, SF_STRING),
    SF(gameClient_t, clientInfo.customKralSoundDir, SF_STRING),
};
static_assert(std::size(gameClientRows) == 9, "client field list");

const saveFieldDesc_t levelRows[] = {
    SF(levelState_t, locationHead, SF_ENTITY),
    SF(levelState_t, alertEvents, SF_ALERT_OWNERS),
};

#undef SF

const unsigned ID_GCLI = SaveChunkId("GCLI"), ID_LVLC = SaveChunkId("LVLC"), ID_NMED = SaveChunkId("NMED"),
               ID_EDNM = SaveChunkId("EDNM"), ID_GENT = SaveChunkId("GENT"), ID_GNPC = SaveChunkId("GNPC"),
               ID_PARM = SaveChunkId("PARM"), ID_STRG = SaveChunkId("STRG"), ID_DONE = SaveChunkId("DONE"),
               ID_VEOK = SaveChunkId("VEOK"), ID_OBJT = SaveChunkId("OBJT");

std::vector<const char *> pendingStrings;   // texts of the record being written, in row order
bool shortRead;                             // a record chunk of this load yielded nothing

// A pointer field holds its saved form in its low four bytes, as the disk layout copies it.
int SavedValue(const byte *record, int offset) {
    int32_t value;
    memcpy(&value, record + offset, sizeof value);
    return value;
}
void StoreSaved(byte *record, int offset, int value) {
    const intptr_t word = value;
    memcpy(record + offset, &word, sizeof word);
}
template <typename T> T *PointerAt(const byte *record, int offset) {
    T *p;
    memcpy(&p, record + offset, sizeof p);
    return p;
}
template <typename T> void StorePointer(byte *record, int offset, T *p) { memcpy(record + offset, &p, sizeof p); }

int EntityNumberOf(const gentity *e) {
    if (!e || !gameEntities || e < gameEntities || e >= gameEntities + MAX_GENTITIES)
        return -1;
    return int(e - gameEntities);
}

void SaveString(byte *record, int offset) {
    const char *text = PointerAt<const char>(record, offset);
    StoreSaved(record, offset, text ? int(strlen(text)) + 1 : -1);
    if (text)
        pendingStrings.push_back(text);
}

void SaveEntity(byte *record, int offset) { StoreSaved(record, offset, EntityNumberOf(PointerAt<gentity>(record, offset))); }

void SaveField(const saveFieldDesc_t &row, byte *record) {
    switch (row.type) {
    case SF_STRING: SaveString(record, row.offset); break;
    case SF_SCRIPT_OBJECT: StoreSaved(record, row.offset, 0); break;
    case SF_ITEM: {
        const itemEntry_t *item = PointerAt<itemEntry_t>(record, row.offset);
        const bool inList = item >= itemList && item < itemList + MAX_ITEM_ROWS;
        StoreSaved(record, row.offset, inList ? int(item - itemList) : -1);
        break;
    }
    case SF_CLIENT: {
        // Only the entity list has a client row, and an entity with an NPC record saves its own
        // client record after it instead of an index.
        const gameClient_t *client = PointerAt<gameClient_t>(record, row.offset);
        const gentity *ent = reinterpret_cast<const gentity *>(record);
        int value = -1;
        if (client && ent->NPC)
            value = -2;
        else if (client && level.clients && client >= level.clients && client < level.clients + level.maxClients)
            value = int(client - level.clients);
        StoreSaved(record, row.offset, value);
        break;
    }
    case SF_ENTITY: SaveEntity(record, row.offset); break;
    case SF_OWNED_BLOCK: StoreSaved(record, row.offset, PointerAt<void>(record, row.offset) ? 1 : 0); break;
    case SF_BEHAVIOR_SETS:
        for (int i = 0; i < NUM_BSETS; i++)
            SaveString(record, row.offset + i * int(sizeof(char *)));
        break;
    case SF_ALERT_OWNERS:
        for (int i = 0; i < MAX_ALERT_EVENTS; i++)
            SaveEntity(record, row.offset + i * int(sizeof(alertEvent_t)) + int(offsetof(alertEvent_t, owner)));
        break;
    case SF_OTHER: break;
    default: G_DropError("EnumerateField: unknown field type");
    }
}

// Reads the next STRG chunk. The host hands the whole stored chunk over in a block of its own, so a
// damaged or hand-made save with an overlong text cannot write past our buffer.
std::string ReadStringChunk() {
    void *block = nullptr;
    const int length = gameImports.ReadSaveChunk(ID_STRG, nullptr, 0, &block);
    std::string text;
    if (block && length > 0)
        text.assign(static_cast<const char *>(block), strnlen(static_cast<const char *>(block), size_t(length)));
    free(block);
    if (text.size() > SAVE_STRING_BUFFER - 1)
        text.resize(SAVE_STRING_BUFFER - 1);
    return text;
}

void RestoreString(byte *out, const byte *current, int offset) {
    if (SavedValue(out, offset) <= 0) {   // -1 null; a zeroed record has no texts either
        StorePointer<char>(out, offset, nullptr);
        return;
    }
    const std::string text = ReadStringChunk();
    char *held = current ? PointerAt<char>(current, offset) : nullptr;
    if (held && text == held) {
        StorePointer(out, offset, held);
    } else if (text.empty()) {
        // the pool hands an empty text back as it came, and ours is about to go
        char *empty = static_cast<char *>(G_Alloc(1));
        empty[0] = 0;
        StorePointer(out, offset, empty);
    } else {
        StorePointer(out, offset, G_PoolString(text.c_str()));
    }
}

// Indexes read from a save are checked before they become pointers, so a damaged save stops the
// load with a message instead of pointing outside its array.
void RestoreEntity(byte *out, int offset, const char *name) {
    const int number = SavedValue(out, offset);
    if (number < -1 || number >= MAX_GENTITIES)
        G_DropError("G_ReadLevel: entity number %d of %s out of range", number, name);
    StorePointer(out, offset, number < 0 ? nullptr : &gameEntities[number]);
}

void RestoreField(const saveFieldDesc_t &row, byte *out, const byte *current) {
    switch (row.type) {
    case SF_STRING: RestoreString(out, current, row.offset); break;
    case SF_SCRIPT_OBJECT: StorePointer<void>(out, row.offset, nullptr); break;
    case SF_ITEM: {
        const int rowNumber = SavedValue(out, row.offset);
        if (rowNumber < -1 || rowNumber >= MAX_ITEM_ROWS)   // item rows are checked like entity numbers
            G_DropError("G_ReadLevel: item row %d of %s out of range", rowNumber, row.name);
        StorePointer(out, row.offset, rowNumber < 0 ? nullptr : &itemList[rowNumber]);
        break;
    }
    case SF_CLIENT: {
        const int index = SavedValue(out, row.offset);
        if (index < -2 || index >= level.maxClients)   // client indexes too
            G_DropError("G_ReadLevel: client index %d of %s out of range", index, row.name);
        if (index == -2)
            StoreSaved(out, row.offset, -2);   // stays -2 until the entity's own GCLI is read
        else
            StorePointer(out, row.offset, index < 0 ? nullptr : &level.clients[index]);
        break;
    }
    case SF_ENTITY: RestoreEntity(out, row.offset, row.name); break;
    case SF_OWNED_BLOCK: break;
    case SF_BEHAVIOR_SETS:
        for (int i = 0; i < NUM_BSETS; i++)
            RestoreString(out, current, row.offset + i * int(sizeof(char *)));
        break;
    case SF_ALERT_OWNERS:
        for (int i = 0; i < MAX_ALERT_EVENTS; i++)
            RestoreEntity(out, row.offset + i * int(sizeof(alertEvent_t)) + int(offsetof(alertEvent_t, owner)), row.name);
        break;
    case SF_OTHER: break;
    default: G_DropError("EvaluateField: unknown field type");
    }
}

int ReadInt(unsigned id, int fallback) {
    int value = fallback;
    gameImports.ReadSaveChunk(id, &value, sizeof value, nullptr);
    return value;
}
void WriteInt(unsigned id, int value) { gameImports.WriteSaveChunk(id, &value, sizeof value); }

// The callback ranges of the numbering; a saved number outside its kind's range fails the load
// here rather than at its first dispatch.
struct callbackField_t {
    int gentity::*field;
    const char *name;
    int highest;
};
const callbackField_t callbackFields[] = {
    { &gentity::thinkFunc, "thinkFunc", 114 }, { &gentity::clThinkFunc, "clThinkFunc", 5 },
    { &gentity::reachedFunc, "reachedFunc", 4 }, { &gentity::blockedFunc, "blockedFunc", 2 },
    { &gentity::touchFunc, "touchFunc", 19 },  { &gentity::useFunc, "useFunc", 79 },
    { &gentity::painFunc, "painFunc", 7 },     { &gentity::dieFunc, "dieFunc", 10 },
};

void CheckCallbacks(const gentity &ent, int index) {
    for (const callbackField_t &c : callbackFields) {
        const int number = ent.*c.field;
        if (number < 0 || number > c.highest)
            G_DropError("G_ReadLevel: entity %d has %s %d out of range", index, c.name, number);
    }
}

void WriteEntity(int index) {
    gentity *ent = &gameEntities[index];
    WriteInt(ID_EDNM, index);

    // Unlinking and linking again renews the host's link data of the entity.
    const int linked = ent->linked;
    gameImports.UnlinkFromWorld(ent);
    gentity copy = *ent;
    copy.linked = linked;
    if (linked)
        gameImports.LinkIntoWorld(ent);

    G_WriteConvertedRecord(gentitySaveFields, &copy, ID_GENT, sizeof copy);
    if (ent->NPC)
        G_WriteConvertedRecord(npcInfoSaveFields, ent->NPC, ID_GNPC, sizeof(npcInfo_t));
    if (ent->client && ent->NPC)   // saved as -2: the record follows the entity
        G_WriteConvertedRecord(gameClientSaveFields, ent->client, ID_GCLI, sizeof(gameClient_t));
    if (ent->parms)
        gameImports.WriteSaveChunk(ID_PARM, ent->parms, SAVE_PARMS_SIZE);
}

// A slot names a row of the bolt-on file this level read; a save made with another file can name
// a row it no longer has, which is emptied rather than handed to the client game.
void RefuseUnknownBoltOns(gentity *ent, int index) {
    const int count = ent->client ? MAX_BOLTON_SLOTS : 1;
    boltOnSlot_t *slots = ent->client ? ent->client->boltOnSlots : &ent->boltOn;
    for (int i = 0; i < count; i++) {
        if (slots[i].index == BOLTON_EMPTY || (slots[i].index >= 0 && slots[i].index < numBoltOnDefs))
            continue;
        G_PrintToConsole("G_ReadLevel: entity %d bolt-on slot %d names definition %d of %d; emptied\n", index, i,
                         slots[i].index, numBoltOnDefs);
        G_ClearBoltOnSlot(&slots[i]);
    }
}

// Movers read with a loop sound their sound set could not give yet.
bool moverLoopPending[MAX_GENTITIES];

void ReadEntity(int index) {
    gentity *slot = &gameEntities[index];
    gentity scratch;
    G_ReadConvertedRecord(gentitySaveFields, &scratch, slot, ID_GENT, sizeof scratch, false);
    CheckCallbacks(scratch, index);
    // The number in the record indexes the game's tables by entity from here on: it is the slot's
    // own, whatever a damaged or out-of-step record says.
    scratch.state.number = index;

    if (scratch.NPC) {
        npcInfo_t npc;
        G_ReadConvertedRecord(npcInfoSaveFields, &npc, slot->NPC, ID_GNPC, sizeof npc, false);
        npcInfo_t *record = slot->NPC ? slot->NPC : static_cast<npcInfo_t *>(G_Alloc(sizeof(npcInfo_t)));
        *record = npc;
        scratch.NPC = record;
    }
    if (SavedValue(reinterpret_cast<const byte *>(&scratch), offsetof(gentity, client)) == -2) {
        gameClient_t read;
        G_ReadConvertedRecord(gameClientSaveFields, &read, slot->client, ID_GCLI, sizeof read, true);
        gameClient_t *client =
            slot->client ? slot->client : static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
        *client = read;
        scratch.client = client;
    }
    if (scratch.parms) {
        char *block = slot->parms ? slot->parms : static_cast<char *>(G_Alloc(SAVE_PARMS_SIZE));
        char parms[SAVE_PARMS_SIZE] = {};
        gameImports.ReadSaveChunk(ID_PARM, parms, SAVE_PARMS_SIZE, nullptr);
        memcpy(block, parms, SAVE_PARMS_SIZE);
        scratch.parms = block;
    }

    gameImports.UnlinkFromWorld(slot);
    Q3_ReleaseEntityScripts(slot);
    *slot = scratch;
    // A sound handle is only good for the library that looked it up: a moving mover asks its
    // sound set for the loop again. A load at the program's start comes before the client game
    // has read the sound sets; such a mover waits for them (G_RestoreMoverLoopSounds).
    moverLoopPending[index] = false;
    if (slot->state.eType == ET_MOVER && slot->state.loopSound > 0) {
        const int handle = CG_MoverSetSound(slot->soundSet ? slot->soundSet : "", MOVER_SOUND_LOOP);
        slot->state.loopSound = handle == -1 ? 0 : handle;
        moverLoopPending[index] = handle == -1;
    }
    RefuseUnknownBoltOns(slot, index);
    if (slot->linked) {
        slot->linked = 0;
        gameImports.LinkIntoWorld(slot);
    }
}

} // namespace

const saveFieldList_t gentitySaveFields = { gentityRows, int(std::size(gentityRows)) };
const saveFieldList_t npcInfoSaveFields = { npcInfoRows, int(std::size(npcInfoRows)) };
const saveFieldList_t gameClientSaveFields = { gameClientRows, int(std::size(gameClientRows)) };
const saveFieldList_t levelSaveFields = { levelRows, int(std::size(levelRows)) };

bool G_SaveShortRead() { return shortRead; }

void G_WriteConvertedRecord(const saveFieldList_t &fields, const void *record, unsigned chunkId, int memorySize) {
    std::vector<byte> copy(static_cast<const byte *>(record), static_cast<const byte *>(record) + memorySize);
    pendingStrings.clear();
    for (int i = 0; i < fields.count; i++)
        SaveField(fields.rows[i], copy.data());

    if (const saveLayout_t *layout = G_FindSaveLayout(chunkId)) {
        std::vector<byte> disk(size_t(layout->diskSize));
        G_RecordToDisk(*layout, copy.data(), disk.data());
        gameImports.WriteSaveChunk(chunkId, disk.data(), layout->diskSize);
    } else {
        gameImports.WriteSaveChunk(chunkId, copy.data(), memorySize);
    }
    for (const char *text : pendingStrings)
        gameImports.WriteSaveChunk(ID_STRG, text, int(strlen(text)) + 1);
    pendingStrings.clear();
}

void G_ReadConvertedRecord(const saveFieldList_t &fields, void *out, const void *current, unsigned chunkId,
                           int memorySize, bool anyLength) {
    byte *record = static_cast<byte *>(out);
    if (const saveLayout_t *layout = G_FindSaveLayout(chunkId)) {
        std::vector<byte> disk(size_t(layout->diskSize));
        int length;
        if (anyLength) {
            // A chunk of any length comes in a block of its own; only the layout's size is used.
            void *block = nullptr;
            length = gameImports.ReadSaveChunk(chunkId, nullptr, 0, &block);
            if (block && length > 0)
                memcpy(disk.data(), block, std::min(size_t(length), disk.size()));
            free(block);
        } else {
            length = gameImports.ReadSaveChunk(chunkId, disk.data(), layout->diskSize, nullptr);
        }
        if (length > 0) {
            G_DiskToRecord(*layout, disk.data(), record);
        } else {
            memset(record, 0, size_t(memorySize));
            shortRead = true;
        }
    } else {
        const int length = gameImports.ReadSaveChunk(chunkId, record, memorySize, nullptr);
        if (length < memorySize) {
            memset(record + std::max(length, 0), 0, size_t(memorySize - std::max(length, 0)));
            shortRead = true;
        }
    }
    for (int i = 0; i < fields.count; i++)
        RestoreField(fields.rows[i], record, static_cast<const byte *>(current));
}

void G_WriteLevel(qboolean isAutosave) {
    if (!isAutosave)
        G_WriteConvertedRecord(gameClientSaveFields, level.clients, ID_GCLI, sizeof(gameClient_t));
    G_WriteMissionChunks();
    G_WriteConvertedRecord(levelSaveFields, &level, ID_LVLC, LEVEL_SAVED_HEAD);

    const int last = isAutosave ? 1 : gameExports.num_entities;
    int inUse = 0;
    for (int i = 0; i < last; i++)
        inUse += gameEntities[i].isUsed != 0;
    WriteInt(ID_NMED, inUse);
    for (int i = 0; i < last; i++)
        if (gameEntities[i].isUsed)
            WriteEntity(i);

    // The NPC code's named timers follow the entities. An autosave keeps the scripts of the level
    // it is loaded into, but not their variables.
    Timer_WriteAll();
    if (!isAutosave) {
        Q3_WriteScriptState();
        WriteInt(ID_VEOK, SAVE_CHECK_VALUE);
    }
    Q3_WriteScriptVariables();
    G_WriteLockChunk();
    WriteInt(ID_DONE, SAVE_CHECK_VALUE);
}

void G_ReadLevel(qboolean isAutosave, qboolean hubTransition) {
    shortRead = false;
    memset(moverLoopPending, 0, sizeof moverLoopPending);

    if (hubTransition) {
        // the player keeps the client record and objectives of the level being left
        gameClient_t dropped;
        G_ReadConvertedRecord(gameClientSaveFields, &dropped, level.clients, ID_GCLI, sizeof dropped, true);
        objectiveSlot_t objectives[MAX_OBJECTIVES];
        gameImports.ReadSaveChunk(ID_OBJT, objectives, sizeof objectives, nullptr);
        G_ReadTacticalChunk();
    } else {
        if (!isAutosave) {
            gameClient_t client;
            G_ReadConvertedRecord(gameClientSaveFields, &client, level.clients, ID_GCLI, sizeof client, true);
            *level.clients = client;
        }
        G_ReadMissionChunks();
    }

    {
        static levelState_t copy;   // too large for the stack of a frame that may run deep
        copy = level;
        G_ReadConvertedRecord(levelSaveFields, &copy, &level, ID_LVLC, LEVEL_SAVED_HEAD, false);
        gameClient_t *clients = level.clients;
        level = copy;
        level.clients = clients;
    }

    const int groups = ReadInt(ID_NMED, 0);
    int previous = -1;
    for (int g = 0; g < groups; g++) {
        const int index = ReadInt(ID_EDNM, -1);
        // A missing or damaged group number stops the load, and so does one of the two reserved
        // slots: the world's record (1022) and "none" (1023) are never the save's to write.
        if (index < 0 || index >= ENTITYNUM_MAX_NORMAL)
            G_DropError("G_ReadLevel: entity index %d out of range", index);
        if (index >= gameExports.num_entities)
            gameExports.num_entities = index + 1;
        if (index <= previous) {
            G_PrintToConsole("savegame: non-monotonic entity index %d after %d (stream desync / old-format save) -- "
                             "skipping gap-free\n",
                             index, previous);
        } else {
            for (int i = previous + 1; i < index; i++)
                if (gameEntities[i].isUsed)
                    G_ReleaseEntity(&gameEntities[i]);
        }
        ReadEntity(index);
        previous = index;
    }

    Timer_ReadAll();
    if (!isAutosave) {
        for (int i = previous + 1; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed)
                G_ReleaseEntity(&gameEntities[i]);
        // Every entity's scripts were let go above; the saved sequencers bind to them again.
        Q3_ClearScriptNames();
        if (!Q3_ReadScriptState())
            G_DropError("G_ReadLevel: the saved script state could not be read");
        ReadInt(ID_VEOK, 0);
    }
    if (!Q3_ReadScriptVariables())
        G_DropError("G_ReadLevel: the saved script variables could not be read");
    G_ReadLockChunk();
    ReadInt(ID_DONE, 0);
}

void G_RestoreMoverLoopSounds() {
    for (int i = 0; i < MAX_GENTITIES; i++) {
        if (!moverLoopPending[i])
            continue;
        moverLoopPending[i] = false;
        gentity *ent = &gameEntities[i];
        if (ent->isUsed && ent->state.eType == ET_MOVER &&
            (ent->moverState == MOVER_TO_POS1 || ent->moverState == MOVER_TO_POS2))
            G_SetMoverLoopSound(ent);
    }
}

qboolean G_SaveAllowed(int ignored) { return in_camera ? qfalse : qtrue; }
