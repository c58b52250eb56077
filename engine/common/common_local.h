// engine/common/common_local.h — what the engine core's own sources share.
#pragma once
#include "shared/q_shared.h"

// "developer", registered by Cvar_Init. Read by Com_DevPrint from any thread: the record stays
// in place, so reading its integer needs no lookup in the cvar table, which only the main
// thread changes.
extern cvar_t *com_developer;
