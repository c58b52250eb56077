// Stand-in bodies of the services triggers and targets use of the NPC code, the scripts and the
// teleport routines, for those whose owners have not written them yet. Each is weak, so the
// owner's definition replaces it at link time; each does the least its callers rely on.
#include "game/g_local.h"
#include "game/bg_trajectory.h"
#include "game/g_player.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdio>

#define KV_STANDIN __attribute__((weak))

KV_STANDIN int G_TeamNumberByName(const char *name) {
    static const char *const teamNames[] = { "", "helmoran", "ombrix", "parasite", "kralvans", "tarkesh", "brinor",
                                             "ghedrin", "imperial", "velquor", "species7394", "dreadnought", "forge",
                                             "disguise", "player (not valid)" };
    if (!name)
        return 0;
    for (int i = 1; i < int(sizeof teamNames / sizeof teamNames[0]); i++)
        if (Q_stricmp(teamNames[i], name) == 0)
            return i;
    return 0;
}

KV_STANDIN bool Sequencer_IsBusy(void *) { return false; }

KV_STANDIN void Q3_LogMessage(int logLevel, const char *fmt, ...) {
    if (!g_VESPIRDebug || g_VESPIRDebug->integer < logLevel)
        return;
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    static const char *const prefixes[] = { "%s", "^1ERROR: %s", "^3WARNING: %s", "^2INFO: %s", "^4DEBUG: %s" };
    G_PrintToConsole(prefixes[logLevel >= 1 && logLevel <= 4 ? logLevel : 0], text);
}

KV_STANDIN void Q3_StartScript(gentity *, const char *) {}

// The move itself without its effects and squad followers.
KV_STANDIN void G_TeleportClient(gentity *ent, const float origin[3], const float angles[3], int) {
    gameClient_t *client = ent->client;
    if (!client)
        return;
    gameImports.UnlinkFromWorld(ent);
    VectorCopy(origin, client->ps.origin);
    client->ps.origin[2] += 1;
    VectorCopy(client->ps.origin, ent->currentOrigin);
    VectorClear(client->ps.velocity);
    client->ps.eFlags ^= ES_TELEPORTED;
    G_SetViewAngles(ent, angles);
    BG_CopyPlayerStateToEntity(&client->ps, &ent->state);
    gameImports.LinkIntoWorld(ent);
}

KV_STANDIN void G_TeleportObject(gentity *ent, const float origin[3], float[3], int) {
    gameImports.UnlinkFromWorld(ent);
    VectorCopy(origin, ent->state.pos.trBase);
    VectorCopy(origin, ent->currentOrigin);
    ent->state.pos.trTime = level.time;
    ent->state.eFlags |= ES_TELEPORTED;
    gameImports.LinkIntoWorld(ent);
}
