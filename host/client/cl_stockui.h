// host/client/cl_stockui.h — the engine's stock menu module, which the client starts when the menu
// library is not loaded (sp_ui 0, or the library missing or refusing): a native shared library
// named as the engine names it (shared/stock_ui.h), taken from the first game folder on disk that
// holds it, driven through its vmMain and served by the stock dispatcher below.
#pragma once
#include "host/client/sp_uihost_hooks.h"

#include <cstdint>

// Loads the module, asks its version and initialises it. No module that loads is fatal
// ("VM_Create on UI failed"); a version other than 4 or 6 unloads it and drops.
void CL_CreateStockUI(int inGame);
void CL_ShutdownStockUI();   // its shutdown entry, then unloaded; nothing without a module

// The module's entries; each does nothing (and answers 0) without a module. CL_StockUIExists,
// CL_StockUIKeyEvent, CL_StockUIMouseEvent and CL_StockUISetActiveMenu are declared with the
// client shell's neighbours (host/client/sp_uihost_hooks.h).
void CL_StockUIRefresh(int realtime);
int CL_StockUIIsFullscreen();
void CL_StockUIDrawConnectScreen(int overlay);
int CL_StockUIConsoleCommand(int realtime);   // non-zero when the module took the command

// The stock menu dispatcher: args[0] is the call number, each further word one argument. The
// calls of shared/stock_ui.h are served (scenes, pictures and the video description through the
// flexible display); any other number is a dropping error, as the stock dispatcher answers a
// number it does not know.
intptr_t CL_StockUISyscall(const intptr_t *args);
