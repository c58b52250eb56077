// Console commands of the client and of the game; their tables arrive with their modules.
#include "game/g_local.h"
#include "shared/q_string.h"

void G_ClientCommandEntry(int clientNum) {}

qboolean G_ServerConsoleCommand() {
    const char *command = gameImports.ArgValue(0);
    if (Q_stricmp(command, "use") == 0) {
        G_UseCommand();
        return qtrue;
    }
    if (Q_stricmp(command, "game_memory") == 0) {
        G_PrintMemoryStatus();
        return qtrue;
    }
    return qfalse;
}
