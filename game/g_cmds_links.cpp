// Stand-in bodies of the services the console commands use of the NPC code, the scripts, the
// bolt-ons and the detpack, for those whose owners have not written them yet. Each is weak, so the
// owner's definition replaces it at link time; each does the least its callers rely on.
#include "game/g_cmds.h"

#define KV_STANDIN __attribute__((weak))

KV_STANDIN void NPC_ConsoleCommand() {}
KV_STANDIN void NAV_ConsoleCommand() {}
KV_STANDIN void NPC_SquadOrderCommand() {}
KV_STANDIN void NPC_SquadHailCommand() {}
KV_STANDIN void NPC_MakeFormationCommand() {}
KV_STANDIN void G_UseDetpack(int, int) {}
KV_STANDIN int G_AttachBoltOn(gentity *, const char *) { return MAX_BOLTON_SLOTS; }
KV_STANDIN void G_DetachBoltOn(gentity *, const char *) {}
KV_STANDIN void G_ReleaseBoltOnAsEntity(gentity *, const char *) {}
KV_STANDIN int G_FindBoltOnSlot(gentity *, const char *) { return MAX_BOLTON_SLOTS; }
KV_STANDIN int G_MissionObjectiveByName(const char *) { return -1; }
KV_STANDIN int G_SpecialObjectiveByName(const char *) { return -1; }
KV_STANDIN int G_TacticalByName(const char *) { return -1; }

// The same names, in the same order, as the team lookup of the NPC code.
KV_STANDIN const char *G_TeamNameByNumber(int team) {
    static const char *const teamNames[] = { "", "helmoran", "ombrix", "parasite", "kralvans", "tarkesh", "brinor",
                                             "ghedrin", "imperial", "velquor", "species7394", "dreadnought", "forge",
                                             "disguise", "player (not valid)" };
    return team >= 1 && team < int(sizeof teamNames / sizeof teamNames[0]) ? teamNames[team] : "";
}
