// What the server game does not own yet, in one place: the entry points of its machines still to
// come, and stand-ins for the services it calls of the NPC code, the client game, the effects and
// the scripts. Nothing here is finished code; each body is the least its callers rely on.
#include "game/g_callbacks.h"
#include "game/g_cmds.h"
#include "game/g_mover.h"
#include "game/g_local.h"
#include "game/g_player.h"
#include "game/g_reftags.h"
#include "bg/bg_pmove.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#define KV_STANDIN __attribute__((weak))

namespace {
// The team names by number, as the NPC code's team lookup will keep them; both directions of
// the stand-in lookup read this one table.
const char *const teamNames[] = { "", "helmoran", "ombrix", "parasite", "kralvans", "tarkesh", "brinor",
                                  "ghedrin", "imperial", "velquor", "species7394", "dreadnought", "forge",
                                  "disguise", "player (not valid)" };
} // namespace

// ---- entry points of the server game's own machines still to come, named by entity callback
// numbers and spawn-table rows; each leaves its entity as it is.


// ---- services of neighbour modules the server game calls, for those whose owners have not
// written them yet. Each is weak, so the owner's definition replaces it at link time; each does
// the least its callers rely on.


// what the player modules use of the NPC code, the client game, the effects and the scripts
KV_STANDIN int cgOverlayTime;
KV_STANDIN int deathOverlayText;

KV_STANDIN void NPC_SelectWeapon(gentity *npc, int weapon) {
    if (npc->client)
        npc->client->ps.weapon = weapon;
    npc->state.weapon = weapon;
}
KV_STANDIN bool Timer_Done(gentity *, const char *) { return true; }
KV_STANDIN void Timer_Set(gentity *, const char *, int) {}
KV_STANDIN void NPC_SpawnContainerCreature(gentity *spawner) { G_ReleaseEntity(spawner); }

// what triggers and targets use of the NPC code and the scripts
KV_STANDIN int G_TeamNumberByName(const char *name) {
    if (!name)
        return 0;
    for (int i = 1; i < int(std::size(teamNames)); i++)
        if (Q_stricmp(teamNames[i], name) == 0)
            return i;
    return 0;
}

// the navigation display's drawing of the reference tags
KV_STANDIN void RefTag_DrawVisible() {}

// what the console commands use of the NPC code and the scripts
KV_STANDIN void NPC_ConsoleCommand() {}
KV_STANDIN void NPC_SquadOrderCommand() {}
KV_STANDIN void NPC_SquadHailCommand() {}
KV_STANDIN void NPC_MakeFormationCommand() {}

KV_STANDIN const char *G_TeamNameByNumber(int team) {
    return team >= 1 && team < int(std::size(teamNames)) ? teamNames[team] : "";
}
