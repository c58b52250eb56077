// Stand-in bodies of the services triggers and targets use of the NPC code and the scripts, for
// those whose owners have not written them yet. Each is weak, so the owner's definition replaces
// it at link time; each does the least its callers rely on.
#include "game/g_local.h"
#include "game/g_player.h"
#include "shared/q_string.h"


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
