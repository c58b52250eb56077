// Bolt-ons: extra models hung on a tag of a character's model or on any other entity's model.
// The definitions come from "ext_data/boltOns.cfg", read once per level; characters carry eight
// slots, every other entity one. The client game places and draws them and writes back where it
// drew each one, which is where a released bolt-on starts to fall from.
#include "game/g_local.h"
#include "game/g_cmds.h"
#include "game/g_physics.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

boltOnDef_t boltOnDefs[MAX_BOLTON_DEFS];
int numBoltOnDefs;

namespace {

const char *const boltOnFile = "ext_data/boltOns.cfg";
enum { BOLTON_FILE_SIZE = 65536, NUM_TARGET_MODELS = 8 };
char boltOnFileText[BOLTON_FILE_SIZE];

// ---- the file's token helpers: a value is read from its key's line only

// A missing number is reported and, for integers, the rest of the line is lost with it.
bool ReadIntValue(const char **text, int *out) {
    const char *token = Com_ReadToken(text, qfalse);
    if (!token[0]) {
        gameImports.PrintMessage("unexpected EOF\n");
        if (*text)
            Com_SkipLine(text);
        return false;
    }
    *out = atoi(token);
    return true;
}

bool ReadFloatValue(const char **text, float *out) {
    const char *token = Com_ReadToken(text, qfalse);
    if (!token[0]) {
        gameImports.PrintMessage("unexpected EOF\n");
        return false;
    }
    *out = float(atof(token));
    return true;
}

// A text longer than its field would lose its end and name a different model or tag; the level
// stops instead, naming the file.
void CopyBounded(char *dest, int size, const char *text) {
    if (int(strlen(text)) >= size)
        G_DropError("%s: String dest buffer too small to hold string \"%s\"", boltOnFile, text);
    Q_strncpyz(dest, text, size);
}

// A non-negative integer key into up to three fields; a negative value is reported and ignored.
void ReadCount(const char **text, const char *key, boltOnDef_t &def, float *fields, int count) {
    int value;
    if (!ReadIntValue(text, &value))
        return;
    if (value < 0) {
        gameImports.PrintMessage("bad %s in boltOn '%s'\n", key, def.name);
        return;
    }
    for (int i = 0; i < count; i++)
        fields[i] = float(value);
}

enum keyResult_t { KEY_READ, KEY_END_LOAD };

keyResult_t ReadKey(const char **text, const char *key, boltOnDef_t &def) {
    struct floatKey_t { const char *key; bool origin; int axis; };
    static const floatKey_t floatKeys[] = {
        { "pitchOffset", false, 0 }, { "yawOffset", false, 1 }, { "rollOffset", false, 2 },
        { "xOffset", true, 0 },      { "yOffset", true, 1 },    { "zOffset", true, 2 },
    };
    for (const floatKey_t &row : floatKeys) {
        if (Q_stricmp(key, row.key) == 0) {
            ReadFloatValue(text, row.origin ? &def.originOffset[row.axis] : &def.angleOffsets[row.axis]);
            return KEY_READ;
        }
    }
    if (!Q_stricmp(key, "modelName")) {
        const char *model = Com_ReadToken(text, qfalse);
        // The name becomes a configstring and a file path: it may not climb out of the game
        // folder or carry a quote or a command separator into the text sent to the client.
        if (strpbrk(model, "\";\n\r:\\") || strstr(model, "..") || int(strlen(model)) >= MAX_QPATH)
            gameImports.PrintMessage("bad modelName in boltOn '%s'\n", def.name);
        else
            def.modelIndex = G_ModelConfigIndex(model);
    } else if (!Q_stricmp(key, "targetTag")) {
        CopyBounded(def.targetTag, sizeof def.targetTag, Com_ReadToken(text, qfalse));
    } else if (!Q_stricmp(key, "targetModel")) {
        int value;
        if (ReadIntValue(text, &value)) {
            // The client game picks the carrier's model by this number.
            if (value < 0 || value >= NUM_TARGET_MODELS) {
                gameImports.PrintMessage("WARNING boltOn %s has targetModel out of range (<0 or >= %d)\n", def.name,
                                         NUM_TARGET_MODELS);
                return KEY_END_LOAD;
            }
            def.targetModel = value;
        }
    } else if (!Q_stricmp(key, "scale")) {
        ReadCount(text, key, def, def.scale, 3);
    } else if (!Q_stricmp(key, "scaleX")) {
        ReadCount(text, key, def, &def.scale[0], 1);
    } else if (!Q_stricmp(key, "scaleY")) {
        ReadCount(text, key, def, &def.scale[1], 1);
    } else if (!Q_stricmp(key, "scaleZ")) {
        ReadCount(text, key, def, &def.scale[2], 1);
    } else if (!Q_stricmp(key, "tint")) {
        ReadCount(text, key, def, def.tint, 3);
    } else if (!Q_stricmp(key, "tintRed")) {
        ReadCount(text, key, def, &def.tint[0], 1);
    } else if (!Q_stricmp(key, "tintGreen")) {
        ReadCount(text, key, def, &def.tint[1], 1);
    } else if (!Q_stricmp(key, "tintBlue")) {
        ReadCount(text, key, def, &def.tint[2], 1);
    } else if (!Q_stricmp(key, "alpha")) {
        float alpha = float(def.alpha);
        ReadCount(text, key, def, &alpha, 1);
        def.alpha = int(alpha);
    }
    // Any other key is ignored without reading a value.
    return KEY_READ;
}

// Whether the block after "{" was read to its "}".
bool ReadBlock(const char **text, boltOnDef_t &def) {
    for (;;) {
        const char *key = Com_ReadToken(text, qtrue);
        if (!key[0] && !*text) {
            gameImports.PrintMessage("^1ERROR: unexpected EOF while parsing '%s'\n", def.name);
            return false;
        }
        if (!strcmp(key, "}"))
            return true;
        char keyName[MAX_TOKEN_CHARS];
        Q_strncpyz(keyName, key, sizeof keyName);   // the token buffer is reused by the value
        if (ReadKey(text, keyName, def) == KEY_END_LOAD)
            return false;
    }
}

bool ExpectToken(const char **text, const char *expected) {
    const char *token = Com_ReadToken(text, qtrue);
    if (!token[0]) {
        gameImports.PrintMessage("unexpected EOF\n");
        return false;
    }
    if (Q_stricmp(token, expected) != 0) {
        gameImports.PrintMessage("required string '%s' missing\n", expected);
        return false;
    }
    return true;
}

void G_ParseBoltOns(const char *text) {
    for (;;) {
        const char *name = Com_ReadToken(&text, qtrue);
        while (name[0] == '{')
            name = Com_ReadToken(&text, qtrue);
        if (!name[0])
            return;
        if (numBoltOnDefs >= MAX_BOLTON_DEFS)
            G_DropError("ERROR:  Too many boltOns (%d) in boltOn.cfg!\n", MAX_BOLTON_DEFS);
        boltOnDef_t &def = boltOnDefs[numBoltOnDefs];
        def = boltOnDef_t{};
        CopyBounded(def.name, sizeof def.name, name);
        VectorSet(def.scale, 100, 100, 100);
        if (!ExpectToken(&text, "{") || !ReadBlock(&text, def))
            return;
        numBoltOnDefs++;
    }
}

boltOnSlot_t *SlotsOf(gentity *ent, int *count) {
    *count = ent->client ? MAX_BOLTON_SLOTS : 1;
    return ent->client ? ent->client->boltOnSlots : &ent->boltOn;
}

// A slot's index comes from a saved game as much as from this table; only one inside the
// table names a definition.
bool HoldsDefinition(const boltOnSlot_t &slot) { return slot.index >= 0 && slot.index < numBoltOnDefs; }

} // namespace

void G_LoadBoltOns() {
    numBoltOnDefs = 0;
    gameImports.PrintMessage("Parsing %s\n", boltOnFile);
    void *buffer = nullptr;
    const int length = gameImports.LoadWholeFile(boltOnFile, &buffer);
    if (length < 0 || !buffer) {
        gameImports.PrintMessage("file not found\n");
        return;
    }
    if (length >= BOLTON_FILE_SIZE) {
        gameImports.FreeWholeFile(buffer);
        G_DropError("%s is too large", boltOnFile);
    }
    memcpy(boltOnFileText, buffer, size_t(length));
    boltOnFileText[length] = 0;
    gameImports.FreeWholeFile(buffer);
    Com_ResetParseLines();
    G_ParseBoltOns(boltOnFileText);
}

int G_BoltOnIndex(const char *name) {
    const int index = G_FindBoltOnDef(name);
    if (index < 0)
        G_DropError("ERROR: Unknown boltOn name: %s!\n", name);
    return index;
}

int G_FindBoltOnDef(const char *name) {
    for (int i = 0; i < numBoltOnDefs; i++)
        if (!Q_stricmp(boltOnDefs[i].name, name))
            return i;
    return -1;
}

// An emptied slot keeps its beam-in time and flags.
void G_ClearBoltOnSlot(boltOnSlot_t *slot) {
    const int beamTime = slot->beamTime, beamFlags = slot->beamFlags;
    *slot = boltOnSlot_t{};
    slot->index = BOLTON_EMPTY;
    slot->beamTime = beamTime;
    slot->beamFlags = beamFlags;
}

void G_EmptyBoltOnSlots(gentity *ent) {
    ent->boltOnCount = MAX_BOLTON_SLOTS;
    G_ClearBoltOnSlot(&ent->boltOn);
    if (ent->client)
        for (boltOnSlot_t &slot : ent->client->boltOnSlots)
            G_ClearBoltOnSlot(&slot);
}

int G_AttachBoltOn(gentity *ent, const char *name) {
    if (!ent || !name || !name[0])
        return MAX_BOLTON_SLOTS;
    const int index = G_BoltOnIndex(name);
    if (!ent->client) {
        G_ClearBoltOnSlot(&ent->boltOn);
        ent->boltOn.index = index;
        return 0;
    }
    const char *who = ent->targetname ? ent->targetname : "";
    for (int i = 0; i < MAX_BOLTON_SLOTS; i++) {
        boltOnSlot_t &slot = ent->client->boltOnSlots[i];
        if (slot.index == BOLTON_EMPTY) {
            G_ClearBoltOnSlot(&slot);
            slot.index = index;
            return i;
        }
        if (slot.index == index) {
            gameImports.PrintMessage("WARNING: %s already has boltOn turned on!\n", who);
            return MAX_BOLTON_SLOTS;
        }
    }
    gameImports.PrintMessage("WARNING: %s out of free boltOn slots! (MAX = %d)\n", who, MAX_BOLTON_SLOTS);
    return MAX_BOLTON_SLOTS;
}

void G_DetachBoltOn(gentity *ent, const char *name) {
    if (!ent || !name || !name[0])
        return;
    const int index = G_BoltOnIndex(name);
    int count;
    boltOnSlot_t *slots = SlotsOf(ent, &count);
    for (int i = 0; i < count; i++)
        if (slots[i].index == index)
            G_ClearBoltOnSlot(&slots[i]);
}

int G_FindBoltOnSlot(gentity *ent, const char *name) {
    if (!ent || !name || !name[0])
        return MAX_BOLTON_SLOTS;
    if (!ent->client)
        return 0;
    for (int i = 0; i < MAX_BOLTON_SLOTS; i++) {
        const boltOnSlot_t &slot = ent->client->boltOnSlots[i];
        if (HoldsDefinition(slot) && !Q_stricmp(boltOnDefs[slot.index].name, name))
            return i;
    }
    return MAX_BOLTON_SLOTS;
}

void G_ReleaseBoltOnAsEntity(gentity *ent, const char *name) {
    if (!ent || !name || !name[0])
        return;
    const int index = G_BoltOnIndex(name);
    int count;
    boltOnSlot_t *slots = SlotsOf(ent, &count);
    boltOnSlot_t *slot = nullptr;
    for (int i = 0; i < count && !slot; i++)
        if (slots[i].index == index)
            slot = &slots[i];
    if (!slot)
        return;
    if (gentity *object = G_SpawnObject(ent, slot->origin, slot->angles, boltOnDefs[index].modelIndex, slot->frame,
                                        TRJ_FALL)) {
        char objectName[MAX_QPATH * 2];
        snprintf(objectName, sizeof objectName, "%s_%s", ent->targetname ? ent->targetname : "", name);
        object->targetname = G_PoolString(objectName);
    }
    G_DetachBoltOn(ent, name);
}
