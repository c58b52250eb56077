// The server game's entry: the export record, level initialisation, shutdown and the tick.
#include "game/g_local.h"
#include "cgame/cg_game.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/save_layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The host calls GetGameAPI once its own function table is ready; the table is copied into
// gameImports, and gameExports goes back with the entry points. G_InitializeGame then prepares a
// level: it clears the shared state, loads the data tables, spawns the entities and reads or
// builds the navigation graph. G_RunLevelFrame advances that level by one tick, walking
// gameEntities and handing each used entity to the code for its type. The level record and the
// entity array are the state nearly everything here shares.
game_import_t gameImports;
game_exports_t gameExports;
levelState_t level;
// Points into the level pool, which every G_InitializeGame resets, so no entity pointer may be
// kept from one level to the next.
gentity *gameEntities;

int teamMembersFighting[MAX_TEAMS];
int teamMembersAlive[MAX_TEAMS];
// Unlike the two counts above, this survives from tick to tick; the friendly-fire rule at the end
// of G_RunLevelFrame needs to know how long ago a team last fought.
int teamLastFightTime[MAX_TEAMS];
int friendlyFireCount;
int lastFriendlyFireTime;
// Zero means nothing is planned; otherwise this is the level time after which
// G_CheckPlayerLevelExit acts. brigTransferTime works the same way.
int playerDeathTime;
int brigTransferTime;
int scriptsHalted;
int nextAlertClearTime;
bool navNeedsBuild;
int mapChecksum;
int savedGameKind;
int hubTransition;
int playerLocked;

cvar_t *sv_cheats, *g_developer, *g_gamename, *g_gamedate, *g_skippingCinematic, *g_speed, *g_gravity, *g_sex,
    *g_spskill, *g_knockback, *g_inactivity, *g_debugMove, *g_debugDamage, *g_VESPIRDebug, *g_timescale,
    *cg_virtualhalvern, *g_subtitles, *g_language, *com_buildscript, *g_skipDialogs, *g_teamKnockback,
    *g_fixFreezeOmbrix1, *g_snapVelocity, *g_showPaths;

namespace {

const char GAME_NAME[] = "baseKV";
const char GAME_DATE[] = "Nov  3 2026";

// Each row holds the address of the global to fill, so a new cvar needs a global and one row here.
struct gameCvarRow_t {
    cvar_t **cvar;
    const char *name;
    const char *value;
    int flags;
};

// The server game's cvars, registered at every Init in this order.
const gameCvarRow_t gameCvarTable[] = {
    { &sv_cheats, "sv_cheats", "", 0 },
    { &g_developer, "developer", "", 0 },
    { &g_gamename, "gamename", GAME_NAME, CVAR_SERVERINFO | CVAR_ROM },
    { &g_gamedate, "gamedate", GAME_DATE, CVAR_ROM },
    { &g_skippingCinematic, "skippingCinematic", "0", CVAR_ROM },
    { &g_speed, "g_speed", "250", 0 },
    { &g_gravity, "g_gravity", "800", CVAR_USERINFO },
    { &g_sex, "sex", "male", CVAR_ARCHIVE | CVAR_USERINFO },
    { &g_spskill, "g_spskill", "0", CVAR_ARCHIVE | CVAR_USERINFO },
    { &g_knockback, "g_knockback", "1000", 0 },
    { &g_inactivity, "g_inactivity", "0", 0 },
    { &g_debugMove, "g_debugMove", "0", 0 },
    { &g_debugDamage, "g_debugDamage", "0", 0 },
    { &g_VESPIRDebug, "g_VESPIRDebug", "0", 0 },
    { &g_timescale, "timescale", "1", 0 },
    { &cg_virtualhalvern, "cg_virtualhalvern", "0", CVAR_NORESTART },
    { &g_subtitles, "g_subtitles", "2", CVAR_ARCHIVE },
    { &g_language, "g_language", "", CVAR_ARCHIVE | CVAR_NORESTART },
    { &com_buildscript, "com_buildscript", "0", 0 },
    { &g_skipDialogs, "g_skipDialogs", "0", CVAR_ARCHIVE },
    { &g_teamKnockback, "g_teamKnockback", "0", CVAR_CHEAT },
    { &g_fixFreezeOmbrix1, "g_fixFreezeOmbrix1", "1", CVAR_ARCHIVE },
    { &g_snapVelocity, "g_snapVelocity", "1", CVAR_CHEAT },
    { &g_showPaths, "g_showPaths", "", CVAR_ARCHIVE },
};

cvar_t *G_CvarRegisterHook(const char *name, const char *value, int flags) {
    return gameImports.GetCvar(name, value, flags);
}

void G_ReadMapPrecacheLists(const char *mapName) {
    const char *slash = strrchr(mapName, '/');
    const char *base = slash ? slash : mapName;
    char list[MAX_QPATH * 2];
    Com_sprintf(list, sizeof list, "%s/behaved", base);
    Q3_ReadPrecacheList(list);
    Com_sprintf(list, sizeof list, "%s/extra", base);
    Q3_ReadPrecacheList(list);
}

// Compares just the first five characters, ignoring case, so every map name beginning with _holo
// matches.
bool G_MapIsLumidrome() { return Q_stricmpn(level.mapName, "_holo", 5) == 0; }

} // namespace

// Both tables are set up before any level exists: gentityBase and num_entities stay empty until
// G_InitializeGame fills them. The entity size is exported so the host can step through the array
// without knowing the struct.
game_exports_t *GetGameAPI(game_import_t *imports) {
    gameImports = *imports;

    gameExports = game_exports_t{};
    gameExports.apiversion = GAME_API_VERSION;
    gameExports.Init = G_InitializeGame;
    gameExports.ShutdownGame = ShutdownGame;
    gameExports.WriteLevel = G_WriteLevel;
    gameExports.ReadLevel = G_ReadLevel;
    gameExports.SaveAllowed = G_SaveAllowed;
    gameExports.ClientConnect = G_ClientConnectEntry;
    gameExports.ClientEnter = G_ClientEnterEntry;
    gameExports.ClientInfoChanged = G_ClientInfoChangedEntry;
    gameExports.ClientLeave = G_ClientLeaveEntry;
    gameExports.ClientConsoleCommand = G_ClientCommandEntry;
    gameExports.ClientMove = G_ClientThinkEntry;
    gameExports.RunLevelFrame = G_RunLevelFrame;
    gameExports.ServerConsoleCommand = G_ServerConsoleCommand;
    gameExports.gentitySize = int(sizeof(gentity));

    // The weapon table is read now, so it is filled before Init and before the client game's init.
    const bgFileImports_t files = { gameImports.OpenFile, gameImports.ReadFromFile, gameImports.CloseFile,
                                    gameImports.AssignCvar, gameImports.CvarStringToBuffer, G_CvarRegisterHook };
    BG_SetFileImports(&files);
    return &gameExports;
}

void G_RegisterGameCvars() {
    for (const gameCvarRow_t &row : gameCvarTable)
        *row.cvar = gameImports.GetCvar(row.name, row.value, row.flags);
}

// The order matters throughout: the pool is reset before anything is allocated from it, the level
// record is cleared before its time and names are written, the data tables are loaded before
// entities spawn, and teams are linked once all entities exist.
void G_InitializeGame(const char *mapName, const char *spawnTarget, int checksum, const char *entityString,
                      int levelTime, int randomSeed, int globalTime, int kind, int hub) {
    mapChecksum = checksum;
    savedGameKind = kind;
    hubTransition = hub;

    G_PrintToConsole("------- Game Initialization -------\n");
    G_PrintToConsole("gamename: %s\n", GAME_NAME);
    G_PrintToConsole("gamedate: %s\n", GAME_DATE);
    srand(unsigned(randomSeed));
    G_RegisterGameCvars();
    // Everything taken from the pool for the previous level becomes invalid here; the entity and
    // client arrays are allocated anew below.
    G_ResetAllocator();

    memset(&level, 0, sizeof level);
    memset(teamMembersFighting, 0, sizeof teamMembersFighting);
    memset(teamMembersAlive, 0, sizeof teamMembersAlive);
    memset(teamLastFightTime, 0, sizeof teamLastFightTime);
    friendlyFireCount = lastFriendlyFireTime = playerDeathTime = brigTransferTime = 0;
    scriptsHalted = nextAlertClearTime = playerLocked = 0;
    navNeedsBuild = false;
    level.time = levelTime;
    level.globalTime = globalTime;
    Q_strncpyz(level.mapName, mapName, sizeof level.mapName);
    Q_strncpyz(level.spawnTarget, spawnTarget && spawnTarget[0] ? spawnTarget : "", sizeof level.spawnTarget);

    CG_ClearCameraState();

    gameEntities = static_cast<gentity *>(G_Alloc(MAX_GENTITIES * sizeof(gentity)));
    // A zeroed slot has isUsed at 0, which is how the loops in this file recognise a free one.
    memset(gameEntities, 0, MAX_GENTITIES * sizeof(gentity));
    gameExports.gentityBase = gameEntities;
    level.maxClients = MAX_CLIENTS;
    level.clients = static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
    memset(level.clients, 0, sizeof(gameClient_t));
    // Slot 0 belongs to the player and gets the single client record. Counting it in num_entities
    // now keeps it within the range before anything is spawned.
    gameEntities[0].client = level.clients;
    gameExports.num_entities = 1;

    G_LoadBoltOns();
    NAV_ClearSquadPaths();
    NPC_LevelInit();
    Timer_ClearAll();

    G_PrintToConsole("------ VESPIR Initialization ------\n");
    G_PrintToConsole("VESPIR version : %1.2f\n", 1.33);
    Q3_FillScriptInterface();
    Q3_StartScriptSystem();
    G_PrintToConsole("-----------------------------------\n");

    G_LoadItemData();
    G_LoadInfoStrings();
    G_LoadObjectiveData();
    G_LoadTacticalData();
    // Must come before spawning, because spawn functions such as SP_misc_velquor_shooter register
    // the items they need. The collected list is published after the spawn.
    G_ResetItemRegistration();

    // A file that cannot be read for this map name and checksum only sets the flag; the graph is
    // built further down, after the entities are in place.
    navNeedsBuild = !NAV_ReadFile(level.mapName, mapChecksum);

    SpawnEntities(entityString);
    G_LinkEntityTeams();

    // Reference tags register themselves at once, before anything looks them up.
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        // Goes straight to the dispatcher, so the think runs now whatever its thinkTime says.
        if (ent->isUsed && ent->thinkFunc == 30)
            GEntity_ThinkFunc(ent);
    }
    G_PublishRegisteredItems();
    G_PrintToConsole("-----------------------------------\n");

    // Spend a process-time dependent count of random numbers, as the level start always has.
    const long spins = (long(clock()) / 1000) % 256;
    for (long i = 0; i < spins; i++)
        rand();

    if (navNeedsBuild) {
        NAV_BuildGraph();
        NAV_BuildRouteTables();
        // A failed write is only reported: this level uses the graph in memory, and a later load
        // without a matching file builds it again.
        if (!NAV_WriteFile(level.mapName, mapChecksum))
            G_PrintToConsole("Unable to save navigations data for map \"%s\" (checksum:%d)\n", level.mapName,
                             mapChecksum);
    }
    G_ReadMapPrecacheLists(level.mapName);
    CG_LoadRemovedSounds();
}

// Stops the level's services and writes the session data last. The level pool is not reset here
// but at the next G_InitializeGame.
void ShutdownGame() {
    G_PrintToConsole("==== ShutdownGame ====\n");
    G_PrintToConsole("... VESPIR_Shutdown\n");
    Q3_StopScriptSystem();
    G_PrintToConsole("... Reference Tags Cleared\n");
    RefTag_FreeAll();
    G_PrintToConsole("... Navigation Data Cleared\n");
    NAV_FreeGraph();
    G_WriteAllSessionData();
}

void G_RaiseError(int errorLevel, const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The finished text is passed through "%s" so that a percent sign inside it is not taken as a
    // format again. G_DropError and G_PrintToConsole do the same, and all three cut text at 1023
    // characters.
    gameImports.RaiseError(errorLevel, "%s", text);
    abort();   // the error slot never returns; a host whose slot does is broken
}

void G_DropError(const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    gameImports.RaiseError(ERR_DROP, "%s", text);
    abort();
}

void G_PrintToConsole(const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    gameImports.PrintMessage("%s", text);
}

// Runs at the start of each tick, before G_CountTeamStats adds every NPC again, so the counts are
// complete only once the entity loop has finished.
void G_ClearTeamStats() {
    memset(teamMembersFighting, 0, sizeof teamMembersFighting);
    memset(teamMembersAlive, 0, sizeof teamMembersAlive);
}

void G_RunEntityThink(gentity *ent) {
    // Zero or a negative thinkTime means no think is due; G_UsableUse stores -1 for this.
    if (ent->thinkTime > 0 && float(ent->thinkTime) <= float(level.time)) {
        // Cleared before the call, because a think that wants to run again sets a new time itself,
        // and clearing afterwards would erase it.
        ent->thinkTime = 0;
        if (ent->thinkFunc)
            GEntity_ThinkFunc(ent);
    }
    // isUsed is tested again since the think may have released the entity. Script tasks stand
    // still while scriptsHalted is set.
    if (ent->isUsed && !ent->NPC && ent->taskManager && !scriptsHalted)
        Q3_UpdateEntityTasks(ent);
}

// Ends two kinds of script wait by polling each tick: a voice task once the host reports level 0
// for this entity, and a location task once the entity stands in a location trigger whose message
// equals its own. The voice level is found by slot number, so ent has to be an element of
// gameEntities.
void G_CheckScriptWaits(gentity *ent) {
    const int number = int(ent - gameEntities);
    if (Q3_IsTaskPending(ent, TASK_VOICE) && gameImports.voiceLevels && gameImports.voiceLevels[number] == 0)
        Q3_FinishTask(ent, TASK_VOICE);
    if (Q3_IsTaskPending(ent, TASK_LOCATION)) {
        const gentity *location = G_FindLocationTrigger(ent);
        if (location && location->message && location->message[0] && ent->message &&
            Q_stricmp(location->message, ent->message) == 0)
            Q3_FinishTask(ent, TASK_LOCATION);
    }
}

namespace {
// One step of a frame towards the end of its range; the same rule for entities and bolt-ons.
int G_StepFrame(int frame, int start, int end) {
    // For a range of 10 to 13, frame 12 gives 13 and a stray 40 goes back to 10. Callers do not
    // pass a frame that is already at the end, as 13 would step on to 14.
    if (end > start)
        return frame < start || frame > end ? start : frame + 1;
    // A range that runs backwards, 13 to 10, takes 11 to 10 and sends a stray 9 to 13. When start
    // and end are equal, the frame jumps straight there.
    if (end < start)
        return frame < end || frame > start ? start : frame - 1;
    return end;
}
} // namespace

void G_AdvanceEntityFrame(gentity *ent) {
    int &frame = ent->state.frame;
    if (frame != ent->endFrame) {
        ent->svFlags |= SVF_ANIMATING;
        frame = G_StepFrame(frame, ent->startFrame, ent->endFrame);
    }
    // SVF_ANIMATING marks a run in progress, so a finished animation is handled once and not on
    // every tick it rests on its last frame. A looping one goes back to the start in the same
    // call: with 10 to 13 the frames left after each tick are 10, 11, 12, 10. The animation task
    // is finished on every pass, looping or not.
    if (frame == ent->endFrame && (ent->svFlags & SVF_ANIMATING)) {
        if (ent->loopAnim)
            frame = ent->startFrame;
        else
            ent->svFlags &= ~SVF_ANIMATING;
        Q3_FinishTask(ent, TASK_ANIM);
    }
}

void G_AdvanceBoltOnFrame(boltOnSlot_t *slot) {
    if (slot->frame != slot->endFrame)
        slot->frame = G_StepFrame(slot->frame, slot->startFrame, slot->endFrame);
    if (slot->frame == slot->endFrame && slot->loopAnim)
        slot->frame = slot->startFrame;
}

void G_AdvanceClientBoltOns(gentity *ent) {
    // A client has a whole array of slots, any other entity just one. Slots whose index lies
    // outside the definition table are skipped.
    boltOnSlot_t *slots = ent->client ? ent->client->boltOnSlots : &ent->boltOn;
    const int count = ent->client ? MAX_BOLTON_SLOTS : 1;
    for (int i = 0; i < count; i++)
        if (slots[i].index >= 0 && slots[i].index < numBoltOnDefs)
            G_AdvanceBoltOnFrame(&slots[i]);
}

// Counts living, visible NPCs on teams 1 to 15; team 0 is left out and the player is not an NPC.
// An NPC also counts as fighting when its enemy is on another team. The enemy may have no client,
// like the breakable that G_VelquorShooterUse gives a team, and then noClientTeam decides.
void G_CountTeamStats(gentity *ent) {
    if (!ent->NPC || !ent->client || ent->health <= 0 || (ent->state.eFlags & ES_NOT_DRAWN))
        return;
    const int team = ent->client->playerTeam;
    if (team <= 0 || team >= MAX_TEAMS)
        return;
    teamMembersAlive[team]++;
    const gentity *enemy = ent->enemy;
    if (!enemy)
        return;
    const int enemyTeam = enemy->client ? enemy->client->playerTeam : enemy->noClientTeam;
    if (enemyTeam != team) {
        teamLastFightTime[team] = level.time;
        teamMembersFighting[team]++;
    }
}

void G_CheckPlayerLevelExit(gentity *player) {
    if (playerDeathTime && playerDeathTime < level.time) {
        // Cleared first so the planned death happens once. If the client's health stat is already
        // 0, the pose, respawn time and squad reaction below are skipped.
        playerDeathTime = 0;
        player->health = 0;
        gameClient_t *client = player->client;
        if (client && client->ps.stats[STAT_HEALTH] > 0) {
            client->ps.stats[STAT_HEALTH] = 0;
            client->respawnTime = level.time + 2000;
            G_SetBodyAnim(player, 3, 158, 3);
            client->ps.legsAnimTimer = -1;
            client->ps.torsoAnimTimer = -1;
            // Stores the direction opposite to the view: a yaw of 90 gives 270.
            client->ps.stats[STAT_DEAD_YAW] = int(client->ps.viewangles[1] + 180);
            if (!G_MapIsLumidrome())
                scriptsHalted = 1;
            G_WoundPlayerSquad();
        }
    }
    if (brigTransferTime && brigTransferTime < level.time) {
        brigTransferTime = 0;
        // Prefers the map's own level-change entity with the message _brig, since using it runs
        // whatever the map set up. Only when there is none is the transition queued as a console
        // command.
        for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::classname, "target_level_change")) != nullptr;) {
            if (e->message && Q_stricmp(e->message, "_brig") == 0) {
                GEntity_UseFunc(e, player, player);
                return;
            }
        }
        gameImports.QueueCommandText("wait;maptransition _brig\n");
    }
}

// Joins entities with the same team string into a chain led by the one in the lowest slot. The
// follower flag keeps a member already chained from starting a team of its own, and an entity with
// a unique team name still counts as a team of one.
void G_LinkEntityTeams() {
    int teams = 0, members = 0;
    // Every used slot takes part, the last one included: leaving it out kept a map's last entity
    // out of its team.
    const int count = gameExports.num_entities;
    for (int i = 0; i < count; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->team || (e->flags & FL_TEAM_FOLLOWER))
            continue;
        teams++;
        members++;
        e->teammaster = e;
        for (int j = i + 1; j < count; j++) {
            gentity *e2 = &gameEntities[j];
            if (!e2->isUsed || !e2->team || (e2->flags & FL_TEAM_FOLLOWER) || strcmp(e->team, e2->team) != 0)
                continue;
            members++;
            // Each new member goes in directly behind the leader, so a, b, c in slot order are
            // chained as a, c, b.
            e2->teamchain = e->teamchain;
            e->teamchain = e2;
            e2->flags |= FL_TEAM_FOLLOWER;
            e2->teammaster = e;
            // The name moves to the leader, so using the team by name reaches the leader and no
            // follower. If several followers have names, the last one found replaces the others.
            if (e2->targetname) {
                e->targetname = e2->targetname;
                e2->targetname = nullptr;
            }
        }
    }
    G_PrintToConsole("%i teams with %i entities\n", teams, members);
}

void G_RunLevelFrame(int levelTime) {
    level.frameCount++;
    level.prevTime = level.time;
    level.time = levelTime;
    G_ClearTeamStats();

    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        // -1 means the node has not been worked out this tick; the last known one is kept in
        // lastNavNode.
        if (ent->navNode != -1) {
            ent->lastNavNode = ent->navNode;
            ent->navNode = -1;
        }
    }
    if (nextAlertClearTime < level.time) {
        NPC_ClearAlerts();
        nextAlertClearTime = level.time + 200;
    }

    // The bound is re-read every pass, so entities spawned by a think run in this tick.
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *ent = &gameEntities[i];
        if (!ent->isUsed)
            continue;
        // An event stays for 300 ms: one set at 1000 is still there at 1300 and gone at 1301.
        // Entities that exist only to carry an event are released at that moment and do nothing
        // else until then.
        if (level.time - ent->eventTime > 300) {
            ent->state.event = 0;
            if (ent->client)
                ent->client->ps.externalEvent = 0;
            if (ent->freeAfterEvent) {
                G_ReleaseEntity(ent);
                continue;
            }
            if (ent->unlinkAfterEvent) {
                ent->unlinkAfterEvent = 0;
                gameImports.UnlinkFromWorld(ent);
            }
        }
        if (ent->freeAfterEvent)
            continue;

        G_CheckScriptWaits(ent);
        G_RunPathAnimation(ent);

        if (ent->client)
            G_AdvanceClientBoltOns(ent);
        else if (!(ent->svFlags & SVF_NO_FRAME_UPKEEP)) {
            // Stepping entities gain a frame each tick with no upper bound, cycling ones are left
            // untouched here, and all others follow their start and end frames.
            if (ent->state.eFlags & ES_STEP_FRAMES)
                ent->state.frame++;
            else if (!(ent->state.eFlags & ES_CYCLE_FRAMES))
                G_AdvanceEntityFrame(ent);
        }

        // Missiles, items and movers leave the loop here, so G_RunEntityThink is not called for
        // them below; whether and when their think runs is up to these three functions.
        switch (ent->state.eType) {
        case ET_MISSILE:
            G_MoveMissile(ent);
            continue;
        case ET_ITEM:
            G_RunItem(ent);
            continue;
        case ET_MOVER:
            G_MoverFrame(ent);
            continue;
        default:
            break;
        }
        // The player's slot does not go through G_RunEntityThink, so its script tasks are updated
        // here instead.
        if (i == 0) {
            G_CheckPlayerLevelExit(ent);
            NAV_TrackPlayerNode();
            if (ent->taskManager && !scriptsHalted)
                Q3_UpdateEntityTasks(ent);
        } else {
            G_RunEntityThink(ent);
            NPC_ClearCurrentNPC();
            G_CountTeamStats(ent);
        }
    }

    // Done after the loop, so the player's end of frame sees where all the others ended up this
    // tick.
    if (gameEntities[0].isUsed)
        G_ClientEndFrame(&gameEntities[0]);
    NAV_DrawDebug();
    NPC_DrawDebug();

    // The count is forgiven while below 10, either because team 1 fought within the last 9999 ms
    // or because the last friendly fire is over two minutes old. Once it reaches 10 it is no
    // longer reset here.
    if (friendlyFireCount < 10 &&
        (level.time - teamLastFightTime[1] <= 9999 || level.time - lastFriendlyFireTime > 120000))
        friendlyFireCount = 0;
}

// The chunk holds playerLocked alone. G_ReadLockChunk must use the same identifier and size, so a
// change to the variable's type affects both functions and existing saves.
void G_WriteLockChunk() { gameImports.WriteSaveChunk(SaveChunkId("LCKD"), &playerLocked, sizeof playerLocked); }

void G_ReadLockChunk() { gameImports.ReadSaveChunk(SaveChunkId("LCKD"), &playerLocked, sizeof playerLocked, nullptr); }
