// Console commands of the game (the host's unknown lines) and of the client (the lines the client
// game forwards for client 0). Every argument is typed by the player: none is ever used as a
// format, and none that goes into a server command or a file name may carry quoting, separators
// or a way out of its folder.
#include "game/g_cmds.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *Arg(int i) { return gameImports.ArgValue(i); }
int ArgInt(int i) { return atoi(Arg(i)); }

// A reply the client prints to its console; the text stands in one quoted word.
void ReplyPrint(gentity *ent, const char *text) {
    gameImports.QueueServerCommand(ent->state.number, "print \"%s\"", text);
}
void ReplyCentre(gentity *ent, const char *text) {
    gameImports.QueueServerCommand(ent->state.number, "cp \"%s\"", text);
}

// Text that goes inside a quoted server command or a command line must not end the quote,
// start another command or another line.
bool SafeInCommand(const char *text) { return !strpbrk(text, "\";\n\r"); }

// A script name put under "real_scripts/": no climbing out of the folder, no drive or other
// separators, nothing that could change the command it ends up in.
bool SafeScriptName(const char *name) {
    return SafeInCommand(name) && !strstr(name, "..") && !strpbrk(name, ":\\");
}

// ---- the game's console commands

void RunScriptOn(gentity *ent, const char *script) {
    char path[MAX_QPATH];
    if (!SafeScriptName(script) || snprintf(path, sizeof path, "%s/%s", "real_scripts", script) >= int(sizeof path)) {
        // a cut or crafted name could run another script than the one typed
        G_PrintToConsole("^1runscript: refused the script name\n");
        return;
    }
    Q3_StartScript(ent, path);
}

void G_RunScriptCommand() {
    const char *name = Arg(1);
    if (!name[0]) {
        G_PrintToConsole("^1usage: runscript <ent targetname> scriptname\n");
        return;
    }
    if (gentity *target = G_FindByField(nullptr, &gentity::targetname, name)) {
        const char *script = Arg(2);
        if (script[0])
            RunScriptOn(target, script);
        return;
    }
    RunScriptOn(&gameEntities[0], name);
}

void PrintTeamNames() {
    G_PrintToConsole("^1Valid team names are:\n");
    for (int team = 1; team <= 14; team++)
        G_PrintToConsole("^1%s\n", G_TeamNameByNumber(team));
}

void G_PlayerTeamCommand() {
    const char *name = Arg(1);
    if (!name[0]) {
        G_PrintToConsole("^1'playerteam' - change player team, requires a team name!\n");
        PrintTeamNames();
        return;
    }
    const int team = G_TeamNumberByName(name);
    if (team == 0) {
        G_PrintToConsole("^1'playerteam' unrecognized team name %s!\n", name);
        PrintTeamNames();
        return;
    }
    if (gameEntities[0].client)
        gameEntities[0].client->playerTeam = team;
}

// The current slot of the player's bolt-ons, or null when it has none.
boltOnSlot_t *CurrentBoltOnSlot(gentity *ent) {
    const int slot = ent->boltOnCount;
    if (ent->client)
        return slot >= 0 && slot < MAX_BOLTON_SLOTS ? &ent->client->boltOnSlots[slot] : nullptr;
    return slot == 0 ? &ent->boltOn : nullptr;
}

void G_BoltOnCommand() {
    gentity *player = &gameEntities[0];
    const char *sub = Arg(1);
    const char *name = Arg(2);
    // A name typed at the console that no definition has is reported; it does not end the level
    // as a broken NPC or script file does.
    const bool known = name[0] && G_FindBoltOnDef(name) >= 0;
    if (name[0] && !known && (!Q_stricmp(sub, "add") || !Q_stricmp(sub, "remove")))
        G_PrintToConsole("ERROR: Unknown boltOn name: %s!\n", name);
    if (Q_stricmp(sub, "add") == 0) {
        player->boltOnCount = known ? G_AttachBoltOn(player, name) : MAX_BOLTON_SLOTS;
    } else if (Q_stricmp(sub, "remove") == 0) {
        if (known)
            G_DetachBoltOn(player, name);
    } else if (Q_stricmp(sub, "frame") == 0) {
        if (boltOnSlot_t *slot = CurrentBoltOnSlot(player)) {
            slot->startFrame = slot->frame;
            slot->endFrame = ArgInt(2);
        }
    } else {
        G_PrintToConsole("boltOn commands:\n");
        G_PrintToConsole("\tadd [boltOnName]\n");
        G_PrintToConsole("\tremove [boltOnName]\n");
        G_PrintToConsole("\tframe [frameNumber]\n");
    }
}

void DetpackCommand() { G_UseDetpack(0, 0); }

struct serverCommand_t {
    const char *name;
    void (*run)();
};
// Searched in this order; the first match runs.
const serverCommand_t serverCommands[] = {
    { "entitylist", G_ListEntities },
    { "game_memory", G_PrintMemoryStatus },
    { "nav", NAV_ConsoleCommand },
    { "npc", NPC_Command },
    { "Command", NPC_SquadOrderCommand },
    { "Hail", NPC_SquadHailCommand },
    { "makeFormation", NPC_MakeFormationCommand },
    { "use", G_UseCommand },
    { "detpack", DetpackCommand },
    { "VESPIR", Q3_ScriptLogCommand },
    { "boltOn", G_BoltOnCommand },
    { "runscript", G_RunScriptCommand },
    { "playerteam", G_PlayerTeamCommand },
};

// ---- the client's console commands

bool CheatsOn() { return sv_cheats && sv_cheats->integer != 0; }

void GiveItem(gentity *ent, const char *name) {
    itemEntry_t *item = BG_FindItemByPickupName(name);
    if (!item)
        item = BG_FindItemByPickupName(Arg(1));
    if (!item) {
        ReplyPrint(ent, "unknown item\n");
        return;
    }
    gentity *it = G_Spawn();
    VectorCopy(ent->currentOrigin, it->state.origin);
    VectorCopy(ent->currentOrigin, it->currentOrigin);
    it->classname = item->classname;
    numSpawnVars = 0;   // the item's keys are its own, not those of the map entity parsed last
    G_SetupItemEntity(it, item);
    FinishSpawningItem(it);
    const traceResult_t none = {};
    Touch_Item(it, ent, &none);
    if (it->isUsed)
        G_ReleaseEntity(it);
}

void Cmd_Give(gentity *ent) {
    if (!G_CheatsAllowed(ent))
        return;
    playerState &ps = ent->client->ps;
    const char *name = G_ConcatArgs(1);
    const bool all = Q_stricmp(name, "all") == 0;
    const bool withAmount = gameImports.ArgCount() == 3;

    if (all || Q_stricmp(Arg(1), "health") == 0) {
        const int maxHealth = ps.stats[STAT_MAX_HEALTH];
        ent->health = withAmount ? std::min(ArgInt(2), maxHealth) : maxHealth;
        if (!all)
            return;
    }
    if (all || Q_stricmp(name, "weapons") == 0) {
        ps.stats[STAT_WEAPONS] = 0x1fff;
        if (!all)
            return;
    }
    if (Q_stricmp(Arg(1), "weaponnum") == 0) {
        // a negative number must still name one of the 32 bits, never a negative shift
        const unsigned bit = unsigned(((ArgInt(2) % 32) + 32) % 32);
        ps.stats[STAT_WEAPONS] |= int(1u << bit);
        return;
    }
    if (Q_stricmp(name, "eweaps") == 0) {
        ps.stats[STAT_WEAPONS] = -1;
        return;
    }
    if (all || Q_stricmp(name, "ammo") == 0) {
        for (int type = 0; type < AMMO_MAX; type++)
            ps.ammo[type] = ammoData[type].ammomax;
        if (!all)
            return;
    }
    if (all || Q_stricmp(Arg(1), "armor") == 0) {
        ps.stats[STAT_ARMOR] = withAmount ? ArgInt(2) : ps.stats[STAT_MAX_HEALTH];
        return;
    }
    GiveItem(ent, name);
}

// Toggles a flag and reports the new state; the words are the ones the player has always seen.
void ToggleFlag(gentity *ent, int flag, const char *offText, const char *onText) {
    const bool wasSet = ent->flags & flag;
    ent->flags ^= flag;
    ReplyPrint(ent, wasSet ? offText : onText);
}

void Cmd_God(gentity *ent) {
    if (G_CheatsAllowed(ent))
        ToggleFlag(ent, FL_GODMODE, "godmode OFF\n", "godmode ON\n");
}

void Cmd_Undying(gentity *ent) {
    if (!G_CheatsAllowed(ent))
        return;
    ent->flags ^= FL_UNDYING;
    if (!(ent->flags & FL_UNDYING)) {
        ReplyPrint(ent, "undead mode OFF\n");
        return;
    }
    ent->health = ent->max_health = 999;
    if (ent->client)
        ent->client->ps.stats[STAT_MAX_HEALTH] = ent->client->ps.stats[STAT_HEALTH] = 999;
    ReplyPrint(ent, "undead mode ON\n");
}

void Cmd_Notarget(gentity *ent) {
    if (G_CheatsAllowed(ent))
        ToggleFlag(ent, FL_NOTARGET, "notarget OFF\n", "notarget ON\n");
}

void Cmd_Noclip(gentity *ent) {
    if (!G_CheatsAllowed(ent))
        return;
    gameClient_t *client = ent->client;
    const bool wasOn = client->noclip != 0;
    client->noclip = wasOn ? 0 : 1;
    ReplyPrint(ent, wasOn ? "noclip OFF\n" : "noclip ON\n");
}

void Cmd_Kill(gentity *ent) {
    if (level.time - ent->client->respawnTime <= 4999) {
        ReplyCentre(ent, "Only one kill every five seconds\n");
        return;
    }
    ent->flags &= ~FL_GODMODE;
    ent->health = ent->client->ps.stats[STAT_HEALTH] = 0;
    G_PlayerDie(ent, ent, ent, 100000, 30);
}

void Cmd_LevelShot(gentity *ent) {
    if (G_CheatsAllowed(ent))
        gameImports.QueueServerCommand(ent->state.number, "clientLevelShot");
}

void Cmd_Where(gentity *ent) {
    if (gameImports.ArgCount() < 2) {
        G_PrintToConsole("usage: where classname\n");
        return;
    }
    const char *prefix = Arg(1);
    const int length = int(strlen(prefix));
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->classname || Q_stricmpn(e->classname, prefix, length) != 0)
            continue;
        gameImports.QueueServerCommand(ent->state.number, "print \"%s %s\n\"", e->classname,
                                       G_VecText(e->state.pos.trBase));
    }
}

void Cmd_Spawn(gentity *ent) {
    const char *classname = G_ConcatArgs(1);
    if (!SafeInCommand(classname)) {
        // the class name is echoed inside a quoted server command
        ReplyPrint(ent, "spawn: a class name holds no quote, ';' or line break\n");
        return;
    }
    gameImports.QueueServerCommand(ent->state.number, "print \"Spawning '%s'\n\"", classname);
    G_SpawnAtView(ent, classname);
}

void Cmd_SetViewPos(gentity *ent) {
    if (!CheatsOn()) {
        ReplyPrint(ent, "Cheats are not enabled on this server.\n");
        return;
    }
    if (gameImports.ArgCount() != 5) {
        ReplyPrint(ent, "usage: setviewpos x y z yaw\n");
        return;
    }
    vec3_t origin, angles = { 0, float(atof(Arg(4))), 0 };
    for (int i = 0; i < 3; i++)
        origin[i] = float(atof(Arg(i + 1)));
    G_TeleportClient(ent, origin, angles, 1);
}

// The objective slot a typed number names, or null (with a reply) when it names none.
objectiveSlot_t *ObjectiveSlot(gentity *ent, int number) {
    if (number < 0 || number >= MAX_OBJECTIVES) {
        // the number is typed: it must stay inside the objective table
        ReplyPrint(ent, va("Objective %d is not one of 0 .. %d\n", number, MAX_OBJECTIVES - 1));
        return nullptr;
    }
    return &ent->client->objectives[number];
}

void Cmd_SetObjective(gentity *ent) {
    if (gameImports.ArgCount() != 4) {
        ReplyPrint(ent, "usage: setobjective <objective #>  <display status> <status>\n");
        return;
    }
    if (!G_CheatsAllowed(ent))
        return;
    if (objectiveSlot_t *slot = ObjectiveSlot(ent, ArgInt(1))) {
        slot->display = ArgInt(2);
        slot->status = ArgInt(3);
    }
}

void Cmd_ViewObjective(gentity *ent) {
    if (gameImports.ArgCount() != 2) {
        ReplyPrint(ent, "usage: viewobjective <objective #>\n");
        return;
    }
    const int number = ArgInt(1);
    if (const objectiveSlot_t *slot = ObjectiveSlot(ent, number))
        ReplyPrint(ent, va("Objective %d   Display Status(1=show): %d  Status:%d\n", number, slot->display,
                           slot->status));
}

struct clientCommand_t {
    const char *name;
    void (*run)(gentity *ent);
};
// Searched in this order; the first match runs.
const clientCommand_t clientCommands[] = {
    { "spawn", Cmd_Spawn },
    { "give", Cmd_Give },
    { "god", Cmd_God },
    { "undying", Cmd_Undying },
    { "notarget", Cmd_Notarget },
    { "noclip", Cmd_Noclip },
    { "kill", Cmd_Kill },
    { "levelshot", Cmd_LevelShot },
    { "where", Cmd_Where },
    { "setviewpos", Cmd_SetViewPos },
    { "setobjective", Cmd_SetObjective },
    { "viewobjective", Cmd_ViewObjective },
};

} // namespace

// ---- shared pieces

int G_CheatsAllowed(gentity *ent) {
    if (!CheatsOn()) {
        ReplyPrint(ent, "Cheats are not enabled on this server.\n");
        return 0;
    }
    if (ent->health <= 0) {
        ReplyPrint(ent, "You must be alive to use this command.\n");
        return 0;
    }
    return 1;
}

const char *G_ConcatArgs(int first) {
    static char line[1024];
    int length = 0;
    line[0] = '\0';
    const int count = gameImports.ArgCount();
    for (int i = first; i < count; i++) {
        const char *arg = Arg(i);
        const int add = int(strlen(arg)) + (i > first ? 1 : 0);
        if (length + add > 1022)
            break;
        if (i > first)
            line[length++] = ' ';
        memcpy(line + length, arg, strlen(arg));
        length += int(strlen(arg));
        line[length] = '\0';
    }
    return line;
}

void G_ListEntities() {
    static const char *const typeNames[] = { "ET_GENERAL ", "ET_PLAYER  ", "ET_ITEM    ",
                                             "ET_MISSILE ", "ET_MOVER   ", "ET_BEAM    " };
    for (int i = 1; i < gameExports.num_entities; i++) {
        const gentity *e = &gameEntities[i];
        if (!e->isUsed)
            continue;
        char line[256];
        const int type = e->state.eType;
        const char *typeText = type >= 0 && type < int(sizeof typeNames / sizeof typeNames[0])
                                   ? typeNames[type]
                                   : va("#%i", type);
        Com_sprintf(line, sizeof line, "%3i:%s%s\n", i, typeText, e->classname ? e->classname : "");
        G_PrintToConsole("%s", line);
    }
}

void G_SpawnAtView(gentity *player, const char *classname) {
    gentity *e = G_Spawn();
    e->classname = G_PoolString(classname);
    const vec3_t yawOnly = { 0, player->state.apos.trBase[1], 0 };
    vec3_t forward;
    AngleVectors(yawOnly, forward, nullptr, nullptr);
    VectorMA(player->state.pos.trBase, 96, forward, e->state.pos.trBase);
    e->state.pos.trBase[2] += 8;
    VectorCopy(e->state.pos.trBase, e->state.origin);
    VectorCopy(e->state.pos.trBase, e->currentOrigin);
    VectorCopy(player->state.apos.trBase, e->state.angles);
    gameImports.LinkIntoWorld(e);
    numSpawnVars = 0;   // the new entity has no keys; the map entity parsed last must not lend it its own
    if (!G_CallSpawn(e)) {
        gameImports.QueueServerCommand(player->state.number, "print \"Failed to spawn '%s'\n\"", e->classname);
        G_ReleaseEntity(e);
    }
}

// ---- the export entries

void G_ClientCommandEntry(int clientNum) {
    if (!gameEntities || clientNum < 0 || clientNum >= MAX_GENTITIES)
        return;
    gentity *ent = &gameEntities[clientNum];
    if (!ent->client)
        return;
    const char *command = Arg(0);
    for (const clientCommand_t &c : clientCommands)
        if (Q_stricmp(command, c.name) == 0) {
            c.run(ent);
            return;
        }
}

qboolean G_ServerConsoleCommand() {
    const char *command = Arg(0);
    for (const serverCommand_t &c : serverCommands)
        if (Q_stricmp(command, c.name) == 0) {
            c.run();
            return qtrue;
        }
    return qfalse;
}
