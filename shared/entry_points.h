// shared/entry_points.h — the symbol names under which the libraries export their entry points
// and the host looks them up. The entry points are C++ functions; each declaration binds its
// function to the name here, so a changed signature can never change what the host must find.
// The libraries' version scripts (deliverables/*.map) list the same names.
#pragma once

#define KV_SYMBOL_GET_GAME_API "_Z10GetGameAPIP13game_import_t"   // GetGameAPI(game_import_t *)
#define KV_SYMBOL_DLL_ENTRY "_Z8dllEntryPFiizE"                   // dllEntry(int (*)(int, ...))
#define KV_SYMBOL_VM_MAIN "_Z6vmMainiiiiiiiii"                   // vmMain(int x 9)
#define KV_SYMBOL_GET_UI_API "_Z8GetUIAPIv"                      // GetUIAPI()
#define KV_SYMBOL_GET_UI_API_PLAIN "GetUIAPI"                    // a menu library built with C linkage
