// Stand-ins for the services the server game calls of the NPC code and the client game, whose
// owners have not written them yet. Each is weak, so the owner's definition replaces it at link
// time; each does the least its callers rely on.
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

// ---- entry points of the server game's own machines still to come, named by entity callback
// numbers and spawn-table rows; each leaves its entity as it is.


// ---- services of neighbour modules the server game calls, for those whose owners have not
// written them yet. Each is weak, so the owner's definition replaces it at link time; each does
// the least its callers rely on.


// what the player modules use of the NPC code, the client game, the effects and the scripts

