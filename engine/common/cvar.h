// engine/common/cvar.h — console variables. The record itself is in shared/q_shared.h.
#pragma once
#include "shared/q_shared.h"

void Cvar_Init();
cvar_t *Cvar_Get(const char *name, const char *value, int flags);   // create or find
cvar_t *Cvar_Find(const char *name);                                // null when absent
cvar_t *Cvar_Assign(const char *name, const char *value);           // forced set
cvar_t *Cvar_SetChecked(const char *name, const char *value, qboolean force);   // honours ROM, INIT, LATCH
void Cvar_SetValue(const char *name, float value);
void Cvar_Reset(const char *name);                                  // back to its default
int Cvar_IntValue(const char *name);                                // 0 when absent
float Cvar_FloatValue(const char *name);                            // 0 when absent
void Cvar_StringValueToBuffer(const char *name, char *buffer, int size);
int Cvar_GetFlags(const char *name);                                // CVAR_NONEXISTENT when absent
const char *Cvar_BuildBigInfoString(int bit);                       // info string of the cvars with that flag
void Cvar_WriteArchived(fileHandle_t f);                            // "seta" lines of the archived cvars
qboolean Cvar_ArchiveChanged();                                     // an archived cvar changed since the last write
void Cvar_ClearArchiveChanged();
qboolean Cvar_Command();                                            // the current command names a cvar: show or set it
