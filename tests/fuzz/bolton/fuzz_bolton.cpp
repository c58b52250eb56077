// tests/fuzz/bolton/fuzz_bolton.cpp — the bolt-on definition file read as a level start reads it,
// with the input as "ext_data/boltOns.cfg". After a read every definition is checked the way the
// client game will use it: terminated names, a target model it can pick, a registered model, and
// each name found again by its lookup.
#include "game/g_local.h"
#include "tests/fuzz/data/fuzz_data_file.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string configStrings[MAX_CONFIGSTRINGS];

void StoreConfigString(int index, const char *text) {
    if (index < 0 || index >= MAX_CONFIGSTRINGS)
        __builtin_trap();
    configStrings[index] = text ? text : "";
}

void FetchConfigString(int index, char *buffer, int size) {
    if (index < 0 || index >= MAX_CONFIGSTRINGS || size <= 0)
        __builtin_trap();
    strncpy(buffer, configStrings[index].c_str(), size_t(size) - 1);
    buffer[size - 1] = '\0';
}

void CheckDefinitions() {
    if (numBoltOnDefs < 0 || numBoltOnDefs > MAX_BOLTON_DEFS)
        __builtin_trap();
    for (int i = 0; i < numBoltOnDefs; i++) {
        const boltOnDef_t &d = boltOnDefs[i];
        if (strnlen(d.name, sizeof d.name) == sizeof d.name || strnlen(d.targetTag, sizeof d.targetTag) == sizeof d.targetTag)
            __builtin_trap();   // an unterminated name
        if (d.targetModel < 0 || d.targetModel > 7 || d.modelIndex < 0 || d.modelIndex >= MAX_MODELS)
            __builtin_trap();
        if (d.modelIndex && configStrings[CS_MODELS + d.modelIndex].find("..") != std::string::npos)
            __builtin_trap();   // a model path out of the game folder
        for (float s : d.scale)
            if (s < 0)
                __builtin_trap();
        if (G_FindBoltOnDef(d.name) > i)
            __builtin_trap();   // the lookup finds the first of equal names, never a later one
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    gameImports.PrintMessage = FuzzData_Print;
    gameImports.RaiseError = FuzzData_RaiseError;
    gameImports.LoadWholeFile = FuzzData_LoadWholeFile;
    gameImports.FreeWholeFile = FuzzData_FreeWholeFile;
    gameImports.StoreConfigString = StoreConfigString;
    gameImports.FetchConfigString = FetchConfigString;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 17))
        return 0;
    FuzzData_Serve("ext_data/boltOns.cfg", data, size);
    for (std::string &text : configStrings)
        text.clear();
    try {
        G_LoadBoltOns();
        CheckDefinitions();
    } catch (const fuzzDataError_t &) {
    }
    return 0;
}
