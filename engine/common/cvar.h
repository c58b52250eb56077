// engine/common/cvar.h — console variables. The record itself is in shared/q_shared.h.
#pragma once
#include "shared/q_shared.h"

#include <string>

void Cvar_Init();
cvar_t *Cvar_Get(const char *name, const char *value, int flags);   // create or find
cvar_t *Cvar_Find(const char *name);                                // null when absent
cvar_t *Cvar_Assign(const char *name, const char *value);           // forced set
// The assignment rule: unless forced, ROM, INIT and PROTECTED cvars refuse with a message and
// a LATCH cvar keeps the value for its restart ("%s will be changed upon restarting.\n"), except
// that cl_flexibleDisplay changes at once between two non-zero values. A null value is the
// default. An absent cvar is created as user-created.
cvar_t *Cvar_SetChecked(const char *name, const char *value, qboolean force);
void Cvar_SetValue(const char *name, float value);
void Cvar_Reset(const char *name);                                  // back to its default
int Cvar_IntValue(const char *name);                                // 0 when absent
float Cvar_FloatValue(const char *name);                            // 0 when absent
void Cvar_StringValueToBuffer(const char *name, char *buffer, int size);
int Cvar_GetFlags(const char *name);                                // CVAR_NONEXISTENT when absent
const char *Cvar_BuildBigInfoString(int bit);                       // info string of the cvars with that flag
void Cvar_WriteArchived(fileHandle_t f);                            // "seta" lines of the archived cvars
std::string Cvar_ArchivedText();                                    // those lines as text
qboolean Cvar_ArchiveChanged();                                     // an archived cvar changed since the last write
void Cvar_ClearArchiveChanged();
// What the cvar does; asking for the cvar by name prints it after the value.
void Cvar_SetDescription(cvar_t *var, const char *description);
const char *Cvar_Description(const cvar_t *var);   // "" when it has none
qboolean Cvar_Command();                                            // the current command names a cvar: show or set it
void Cvar_SetArchiveChanged();                                      // the bindings changed: rewrite the configuration
// Valid range of a cvar: every later set is clamped into it (and rounded when integral).
void Cvar_CheckRange(cvar_t *var, float minValue, float maxValue, qboolean integral);
qboolean Cvar_IsValidName(const char *name);                        // no '\\', '"' or ';'
int Cvar_Count();

// An engine-side flag: the cvar was first registered by a library module.
enum { CVAR_MODULE_CREATED = 0x1000 };

// The client game's copy of a cvar, filled by the engine: handle, modification count, float,
// integer, text. Handles are positions in the engine's cvar table.
struct cvarModuleCopy_t {
    int handle;
    int modificationCount;
    float value;
    int integer;
    char string[256];
};
static_assert(sizeof(cvarModuleCopy_t) == 272, "the client game's cvar copy");
// Registers the cvar for a module (flags a module may not set are stripped with a warning) and
// fills the copy; the copy's modification count starts at -1, so the first update copies.
void Cvar_RegisterForModule(cvarModuleCopy_t *copy, const char *name, const char *value, int flags);
// Refreshes the copy when the cvar changed; a handle outside the table is a fatal error.
void Cvar_Update(cvarModuleCopy_t *copy);
