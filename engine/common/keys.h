// engine/common/keys.h — the key table: numbers, names, bindings and down state; the event queue.
#pragma once
#include "shared/q_shared.h"

enum { KEYCATCH_CONSOLE = 1, KEYCATCH_UI = 2 };

int Key_GetInputFocus();
void Key_SetInputFocus(int focus);
qboolean Key_IsPressed(int key);
const char *Key_NameForNumber(int key);
int Key_NumberForName(const char *name);   // -1 when unknown
const char *Key_LookupBinding(int key);    // null when unbound
void Key_StoreBinding(int key, const char *command);
void Key_ReleaseAll();
