// script/script_variables.h — the variables scripts declare: floats, strings and vectors (kept as
// text of three numbers), global to the level and seen by every entity's script. Names are
// compared byte for byte; a name lives in one kind only; at most 32 exist at once.
#pragma once
#include "script/script_interface.h"

constexpr int SCRIPT_MAX_VARIABLES = 32;

enum scriptVariableKind_t {
    SCRIPT_VARIABLE_NONE = 0,
    SCRIPT_VARIABLE_FLOAT = 1,
    SCRIPT_VARIABLE_STRING = 2,
    SCRIPT_VARIABLE_VECTOR = 3,
};

// Messages and save chunks go through this interface (null: silent, nothing saved or read).
void Q3_BindScriptVariables(const scriptInterface_t *iface);

void Q3_DeclareScriptVariable(int type, const char *name);   // interface slot 35; type 6, 4 or 14
void Q3_FreeScriptVariable(const char *name);                // slot 36
int Q3_VariableDeclared(const char *name);                   // scriptVariableKind_t
int Q3_ScriptVariableCount();

bool Q3_GetFloatVariable(const char *name, float *value);
bool Q3_GetStringVariable(const char *name, const char **value);   // stays owned by the table
bool Q3_GetVectorVariable(const char *name, vec3_t value);         // parts that do not parse stay as they were
bool Q3_SetFloatVariable(const char *name, float value);           // true in every case
bool Q3_SetStringVariable(const char *name, const char *value);
bool Q3_SetVectorVariable(const char *name, const char *value);    // the text is kept as given

void Q3_WriteVariables();
bool Q3_ReadVariables();   // false when the chunks are damaged (what was read stays)
void Q3_ClearVariables();
