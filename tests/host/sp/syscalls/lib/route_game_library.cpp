// A game library that only says who ran a console command: the client game's vmMain, which
// reports it handled when the cvar "route_cgameHandles" is set, or the game's client command.
#include "shared/cg_public.h"
#include "shared/g_public.h"

static game_import_t imports;
static game_exports_t exports;

static void ClientConsoleCommand(int clientNum) {
    imports.PrintMessage("route: game %d", clientNum);
    for (int i = 0; i < imports.ArgCount(); i++)
        imports.PrintMessage(" %s", imports.ArgValue(i));
    imports.PrintMessage("\n");
}

static void ShutdownGame() {}

game_exports_t *GetGameAPI(game_import_t *gi) {
    imports = *gi;
    exports.apiversion = GAME_API_VERSION;
    exports.ClientConsoleCommand = ClientConsoleCommand;
    exports.ShutdownGame = ShutdownGame;
    exports.gentitySize = int(sizeof(gentity));
    return &exports;
}

void dllEntry(int (*)(int, ...)) {}

int vmMain(int command, int, int, int, int, int, int, int, int) {
    if (command != CG_RUN_CONSOLE_COMMAND)
        return 0;
    imports.PrintMessage("route: cgame %s\n", imports.ArgValue(0));
    return imports.CvarIntValue("route_cgameHandles");
}
