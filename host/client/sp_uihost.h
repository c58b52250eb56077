// host/client/sp_uihost.h — the menu library's host: loading "libkvui.so", the 59-slot import table it
// is handed, and the wrappers through which the client shell reaches its entry points.
#pragma once
#include "shared/ui_public.h"

int SPUI_Load();                        // 1 when loaded (also when it already was)
int SPUI_LoadFrom(const char *library); // the same from a given library name or path
void SPUI_Unload();
int SPUI_IsActive();

void SPUI_DrawFrame(int realtime);
void SPUI_KeyPress(int key, int down);   // releases never reach the menus
void SPUI_MouseMove(int dx, int dy);
int SPUI_FullscreenState();
void SPUI_SetActiveMenu(const char *name);   // null closes the menus
int SPUI_RunCommand();
void SPUI_DrawConnecting(const char *server, const char *message);

void SPUI_LogInfo(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The table handed to the library on the last load, for the tests of its slots.
const ui_imports_t *SPUI_ImportTable();
void SPUI_FillImports(ui_imports_t *table);
