// Script variables and their save chunks.
#include "script/script_variables.h"
#include "script/script_save.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Keeps the script variables by name in three tables, with vectors held as text, under one shared
// count and limit. Declaring creates an entry with a default value; the setters change existing
// entries and never create one. Loading clears the tables, then declares and sets each saved
// variable through the same functions scripts' variables go through. The record has to be bound
// before saving or loading, since both stop at once without it.
const scriptInterface_t *variableInterface;
std::map<std::string, float> scriptFloatVariables;
std::map<std::string, std::string> scriptStringVariables;
std::map<std::string, std::string> scriptVectorVariables;
// Equals the sum of the three table sizes: declaring adds one, freeing takes one off, clearing
// resets it.
int scriptVariableCount;


// Strings and vectors share these chunk ids, so only their order in the save tells the two tables
// apart. Lengths leave out the NUL, which ScriptSave_ReadText puts back. The caller must have
// checked variableInterface.
void WriteTexts(const std::map<std::string, std::string> &table) {
    ScriptSave_WriteInt(variableInterface, SaveChunkId("SVAR"), int(table.size()));
    for (const auto &[name, value] : table) {
        ScriptSave_WriteInt(variableInterface, SaveChunkId("SIDL"), int(name.size()));
        ScriptSave_WriteBytes(variableInterface, SaveChunkId("SIDS"), name.data(), int(name.size()));
        ScriptSave_WriteInt(variableInterface, SaveChunkId("SVSZ"), int(value.size()));
        ScriptSave_WriteBytes(variableInterface, SaveChunkId("SVAL"), value.data(), int(value.size()));
    }
}

// type and set must belong to the same table, or the setter would not find the name just declared.
bool ReadTexts(int type, bool (*set)(const char *, const char *)) {
    int count;
    if (!ScriptSave_ReadCount(variableInterface, SaveChunkId("SVAR"), &count))
        return false;
    for (int i = 0; i < count; i++) {
        int nameLength, valueLength;
        char name[SCRIPT_SAVE_NAME_CHARS], value[SCRIPT_SAVE_NAME_CHARS];
        if (!ScriptSave_ReadInt(variableInterface, SaveChunkId("SIDL"), &nameLength) ||
            !ScriptSave_ReadText(variableInterface, SaveChunkId("SIDS"), nameLength, name, sizeof name) ||
            !ScriptSave_ReadInt(variableInterface, SaveChunkId("SVSZ"), &valueLength) ||
            !ScriptSave_ReadText(variableInterface, SaveChunkId("SVAL"), valueLength, value, sizeof value))
            return false;
        // Declaring comes first because the setter refuses unknown names. A name turned down at
        // the variable limit is reported and dropped, and the load goes on with the next entry.
        Q3_DeclareScriptVariable(type, name);
        set(name, value);
    }
    return true;
}

} // namespace

// Keeps the pointer, not a copy, so the record must outlive its use here.
void Q3_BindScriptVariables(const scriptInterface_t *iface) { variableInterface = iface; }

// A name lives in at most one table, because declaring looks through all three first; the order of
// the tests does not affect the answer.
int Q3_VariableDeclared(const char *name) {
    if (scriptStringVariables.count(name))
        return SCRIPT_VARIABLE_STRING;
    if (scriptFloatVariables.count(name))
        return SCRIPT_VARIABLE_FLOAT;
    if (scriptVectorVariables.count(name))
        return SCRIPT_VARIABLE_VECTOR;
    return SCRIPT_VARIABLE_NONE;
}

int Q3_ScriptVariableCount() { return scriptVariableCount; }

void Q3_DeclareScriptVariable(int type, const char *name) {
    // Declaring a known name again keeps its type and value, even when another type is asked for.
    if (Q3_VariableDeclared(name) != SCRIPT_VARIABLE_NONE)
        return;
    if (scriptVariableCount >= SCRIPT_MAX_VARIABLES) {
        if (variableInterface)
            variableInterface->DebugPrint(SCRIPT_LOG_ERROR, "too many variables already declared, maximum is %d\n",
                                          SCRIPT_MAX_VARIABLES);
        return;
    }
    switch (type) {
    case SB_FLOAT: scriptFloatVariables[name] = 0.0f; break;
    // Stored as text that Q3_GetVectorVariable parses into three zeros.
    case SB_VECTOR: scriptVectorVariables[name] = "0.0 0.0 0.0"; break;
    // The default is the four-letter text, not a null pointer.
    case SB_STRING: scriptStringVariables[name] = "NULL"; break;
    default:
        if (variableInterface)
            variableInterface->DebugPrint(SCRIPT_LOG_ERROR, "unknown 'type' for declare() function!\n");
        // Returns before the count is raised, as no entry was made.
        return;
    }
    scriptVariableCount++;
}

void Q3_FreeScriptVariable(const char *name) {
    // The chain stops at the first table that held the name, so the count drops by one at most,
    // and an unknown name changes nothing.
    if (scriptStringVariables.erase(name) || scriptFloatVariables.erase(name) || scriptVectorVariables.erase(name))
        scriptVariableCount--;
}

bool Q3_GetFloatVariable(const char *name, float *value) {
    auto it = scriptFloatVariables.find(name);
    if (it == scriptFloatVariables.end())
        return false;
    *value = it->second;
    return true;
}

// The pointer leads into the table's own string. It holds only until the variable is set, freed or
// cleared, so copy the text to keep it longer.
bool Q3_GetStringVariable(const char *name, const char **value) {
    auto it = scriptStringVariables.find(name);
    if (it == scriptStringVariables.end())
        return false;
    *value = it->second.c_str();
    return true;
}

bool Q3_GetVectorVariable(const char *name, vec3_t value) {
    auto it = scriptVectorVariables.find(name);
    if (it == scriptVectorVariables.end())
        return false;
    // Components the text lacks keep what the caller had in them: "1 2" fills the first two and
    // leaves the third.
    sscanf(it->second.c_str(), "%f %f %f", &value[0], &value[1], &value[2]);
    return true;
}

bool Q3_SetFloatVariable(const char *name, float value) {
    auto it = scriptFloatVariables.find(name);
    if (it != scriptFloatVariables.end())
        it->second = value;
    return true;
}

bool Q3_SetStringVariable(const char *name, const char *value) {
    auto it = scriptStringVariables.find(name);
    // Looks up with find, as indexing would create the entry and bypass the count and its limit.
    if (it == scriptStringVariables.end())
        return false;
    it->second = value;
    return true;
}

bool Q3_SetVectorVariable(const char *name, const char *value) {
    auto it = scriptVectorVariables.find(name);
    if (it == scriptVectorVariables.end())
        return false;
    // The text is stored unparsed; it becomes numbers when the vector is read.
    it->second = value;
    return true;
}

void Q3_ClearVariables() {
    if (scriptVariableCount >= 1 && variableInterface)
        variableInterface->DebugPrint(SCRIPT_LOG_WARNING, "%d residual variables found!\n", scriptVariableCount);
    scriptFloatVariables.clear();
    scriptStringVariables.clear();
    scriptVectorVariables.clear();
    scriptVariableCount = 0;
}

// Floats go first, then strings, then vectors, and Q3_ReadVariables relies on that order. An empty
// table still writes its count of 0.
void Q3_WriteVariables() {
    if (!variableInterface)
        return;
    ScriptSave_WriteInt(variableInterface, SaveChunkId("FVAR"), int(scriptFloatVariables.size()));
    for (const auto &[name, value] : scriptFloatVariables) {
        ScriptSave_WriteInt(variableInterface, SaveChunkId("FIDL"), int(name.size()));
        ScriptSave_WriteBytes(variableInterface, SaveChunkId("FIDS"), name.data(), int(name.size()));
        ScriptSave_WriteBytes(variableInterface, SaveChunkId("FVAL"), &value, 4);
    }
    WriteTexts(scriptStringVariables);
    WriteTexts(scriptVectorVariables);
}

bool Q3_ReadVariables() {
    // Old variables go even if the load then fails. Entries read before a failing chunk stay
    // declared.
    Q3_ClearVariables();
    if (!variableInterface)
        return false;
    int count;
    if (!ScriptSave_ReadCount(variableInterface, SaveChunkId("FVAR"), &count))
        return false;
    for (int i = 0; i < count; i++) {
        int length;
        char name[SCRIPT_SAVE_NAME_CHARS];
        std::vector<unsigned char> value;
        if (!ScriptSave_ReadInt(variableInterface, SaveChunkId("FIDL"), &length) ||
            !ScriptSave_ReadText(variableInterface, SaveChunkId("FIDS"), length, name, sizeof name) ||
            !ScriptSave_ReadBytes(variableInterface, SaveChunkId("FVAL"), 4, &value))
            return false;
        float f;
        // ScriptSave_ReadBytes has guaranteed exactly four bytes here.
        memcpy(&f, value.data(), 4);
        Q3_DeclareScriptVariable(SB_FLOAT, name);
        Q3_SetFloatVariable(name, f);
    }
    // Strings must be read before vectors, as they were written; if the strings fail, the vectors
    // are not tried.
    return ReadTexts(SB_STRING, Q3_SetStringVariable) && ReadTexts(SB_VECTOR, Q3_SetVectorVariable);
}
