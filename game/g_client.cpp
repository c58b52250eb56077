// The one real client: connect, begin, user info and leave; spawn points and the placement of
// the player with its starting equipment; respawn; and the player's carry-over between levels.
#include "game/g_player.h"
#include "bg/bg_pmove.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "script/q3_interface.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bits of a spot's spawnflags, tested one by one, so they combine: 0x42 is a spot that drops the
// player to the floor and disarms him.
enum { SPOT_RESTORE = 0x1, SPOT_DROP = 0x2, SPOT_UNLINKED = 0x4, SPOT_NO_TELEPORT_IN = 0x20, SPOT_UNARMED = 0x40 };
// Spots beyond the first 128 suitable ones are not considered by the random choice.
enum { MAX_SPAWN_CANDIDATES = 128, BOTH_STAND2_ANIM = 77 };

// The parts of a client record that outlive a connect (session) or a placement (all four).
struct survivingRegions_t {
    // SaveSession fills only the team and the two objective arrays. The other fields stay
    // uninitialised unless ClearKeepingPlacementRegions sets them, so don't read them after a
    // plain SaveSession.
    int connected;
    usercmd rawCmd, cmd;
    int localClient;
    char netname[34];
    int maxHealth, enterTime;
    short cmdAngles[3];
    int sessionTeam;
    objectiveSlot_t objectives[MAX_OBJECTIVES];
    objectiveSlot_t extraObjectives[MAX_EXTRA_OBJECTIVES];
    clientInfo_t clientInfo;
    // These counters live inside the player state, so they must be saved apart to come through a
    // memset of the whole client record.
    int persistant[MAX_PERSISTANT];
};

// The copy sizes are taken from the saved arrays, so those must keep the dimensions of the
// client's arrays. A field added here also needs its line in RestoreSession, or it is lost at the
// next clear.
void SaveSession(const gameClient_t &c, survivingRegions_t &s) {
    s.sessionTeam = c.sessionTeam;
    memcpy(s.objectives, c.objectives, sizeof s.objectives);
    memcpy(s.extraObjectives, c.extraObjectives, sizeof s.extraObjectives);
}

void RestoreSession(gameClient_t &c, const survivingRegions_t &s) {
    c.sessionTeam = s.sessionTeam;
    memcpy(c.objectives, s.objectives, sizeof s.objectives);
    memcpy(c.extraObjectives, s.extraObjectives, sizeof s.extraObjectives);
}

void ClearKeepingSession(gameClient_t &c) {
    survivingRegions_t s;
    SaveSession(c, s);
    memset(&c, 0, sizeof c);
    RestoreSession(c, s);
}

// Whatever is not copied out here is zero afterwards, the origin, flags, weapons and view angles
// included. A new client field that should outlive a placement needs three edits: the struct, the
// save and the restore.
void ClearKeepingPlacementRegions(gameClient_t &c) {
    survivingRegions_t s;
    SaveSession(c, s);
    s.connected = c.connected;
    s.rawCmd = c.usercmd;
    s.cmd = c.cmd;
    s.localClient = c.localClient;
    memcpy(s.netname, c.netname, sizeof s.netname);
    s.maxHealth = c.maxHealth;
    s.enterTime = c.enterTime;
    memcpy(s.cmdAngles, c.cmdAngles, sizeof s.cmdAngles);
    s.clientInfo = c.clientInfo;
    memcpy(s.persistant, c.ps.persistant, sizeof s.persistant);
    memset(&c, 0, sizeof c);
    RestoreSession(c, s);
    c.connected = s.connected;
    c.usercmd = s.rawCmd;
    c.cmd = s.cmd;
    c.localClient = s.localClient;
    memcpy(c.netname, s.netname, sizeof s.netname);
    c.maxHealth = s.maxHealth;
    c.enterTime = s.enterTime;
    memcpy(c.cmdAngles, s.cmdAngles, sizeof s.cmdAngles);
    c.clientInfo = s.clientInfo;
    memcpy(c.ps.persistant, s.persistant, sizeof s.persistant);
}

// A spot with a targetname is reserved for being asked for by name through level.spawnTarget, and
// the nearest and random searches pass over it.
bool IsFreeSpot(gentity *e) { return !e->targetname; }

// Passing null starts the search, and null comes back after the last spot.
gentity *NextSpot(gentity *from) { return G_FindByField(from, &gentity::classname, "info_player_deathmatch"); }

// The event appears at the player state's origin, so the player has to be placed before this is
// called.
void TeleportInEvent(gentity *player) {
    gentity *te = G_SpawnEventEntity(player->client->ps.origin, EV_PLAYER_TELEPORT_IN);
    te->owner = player;
    te->state.clientNum = player->client->ps.clientNum;
}

// Only the first five characters count, and case is ignored, so "_HoloTest" matches too.
bool IsHoloMap() { return Q_stricmpn(level.mapName, "_holo", 5) == 0; }

// The text sits in a static buffer that the next call overwrites. An unset cvar gives an empty
// string, which callers take to mean that there is nothing to carry over.
const char *CarryOverText() {
    static char text[MAX_STRING_CHARS];
    gameImports.CvarStringToBuffer("playersave", text, sizeof text);
    return text;
}

// The slot keeps its old value when the cvar holds no number, so an empty cvar does not turn a
// count into 0.
void ParseIntCvar(const char *name, int *slot) {
    char text[MAX_STRING_CHARS];
    gameImports.CvarStringToBuffer(name, text, sizeof text);
    int value;
    if (sscanf(text, "%i", &value) == 1)
        *slot = value;
}

} // namespace

void SP_info_player_deathmatch(gentity *ent) {
    // An unlinked spot still serves as a spawn point: the selection goes by classname or
    // targetname and reads state.origin, neither of which needs the world link.
    if (ent->spawnflags & SPOT_UNLINKED)
        return;
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
}

void SP_info_player_start(gentity *ent) {
    // The flag makes G_PlaceClient restore the carried-over state at this spot, and the new
    // classname lets NextSpot find it along with the others.
    ent->spawnflags |= SPOT_RESTORE;
    ent->classname = const_cast<char *>("info_player_deathmatch");
    SP_info_player_deathmatch(ent);
}

// ---- spots

bool G_SpotOccupied(gentity *spot, int team) {
    vec3_t mins, maxs;
    // A spot without a size of its own is tested with the player's box. The two corners are judged
    // separately, so a spot may set just one of them.
    const bool noMins = !spot->mins[0] && !spot->mins[1] && !spot->mins[2];
    const bool noMaxs = !spot->maxs[0] && !spot->maxs[1] && !spot->maxs[2];
    VectorAdd(spot->state.origin, noMins ? playerMins : spot->mins, mins);
    VectorAdd(spot->state.origin, noMaxs ? playerMaxs : spot->maxs, maxs);
    gentity *list[MAX_GENTITIES];
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, MAX_GENTITIES);
    for (int i = 0; i < count && i < MAX_GENTITIES; i++) {
        const gentity *e = list[i];
        // Only living clients with a body block a spot, so a corpse does not. Team 0 counts
        // everyone; another value counts that team alone.
        if (e->client && e->client->ps.stats[STAT_HEALTH] > 0 && (e->contents & CONTENTS_BODY) &&
            (team == 0 || e->client->playerTeam == team))
            return true;
    }
    return false;
}

// Tests the entity's own box as if it stood at the point, without moving it. Something blocks only
// if it shares a contents bit with the entity, so an entity whose contents are 0 is never blocked.
bool G_BoxOccupiedAt(gentity *ent, const vec3_t point) {
    vec3_t mins, maxs;
    VectorAdd(point, ent->mins, mins);
    VectorAdd(point, ent->maxs, maxs);
    gentity *list[MAX_GENTITIES];
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, MAX_GENTITIES);
    for (int i = 0; i < count && i < MAX_GENTITIES; i++)
        if (list[i] != ent && (list[i]->contents & ent->contents))
            return true;
    return false;
}

gentity *G_NearestSpawnPoint(const vec3_t point) {
    gentity *nearest = nullptr;
    // Spots at this distance or beyond are not found, and on a tie the earlier spot wins. Null
    // means that no unnamed spot was in range.
    float best = 999999;
    for (gentity *spot = nullptr; (spot = NextSpot(spot)) != nullptr;) {
        if (!IsFreeSpot(spot))
            continue;
        vec3_t d;
        VectorSubtract(spot->state.origin, point, d);
        const float distance = VectorLength(d);
        if (distance < best) {
            best = distance;
            nearest = spot;
        }
    }
    return nearest;
}

gentity *G_RandomSpawnPoint() {
    gentity *candidates[MAX_SPAWN_CANDIDATES];
    int count = 0;
    // The count is tested before the search advances, so the array can't overflow.
    for (gentity *spot = nullptr; count < MAX_SPAWN_CANDIDATES && (spot = NextSpot(spot)) != nullptr;)
        if (IsFreeSpot(spot) && !G_SpotOccupied(spot, 0))
            candidates[count++] = spot;
    // The mask keeps the number in 0 to 32767 before the remainder picks an index: 10 with 4
    // candidates gives index 2.
    if (count)
        return candidates[(rand() & 0x7fff) % count];
    // With every candidate taken, the very first spot is used even though it is occupied, provided
    // it has no targetname; otherwise the result is null.
    gentity *first = NextSpot(nullptr);
    return first && IsFreeSpot(first) ? first : nullptr;
}

gentity *G_SelectSpawnPoint(const vec3_t avoidPoint, vec3_t origin, vec3_t angles) {
    gentity *spot;
    // A named target overrides the search and is used even if someone stands there. The code below
    // dereferences the spot, so it relies on G_DropError not returning.
    if (level.spawnTarget[0]) {
        spot = G_FindByField(nullptr, &gentity::targetname, level.spawnTarget);
        if (!spot)
            G_DropError("Couldn't find spawntarget %s\n", level.spawnTarget);
    } else {
        gentity *nearest = G_NearestSpawnPoint(avoidPoint);
        spot = G_RandomSpawnPoint();
        // The draw is repeated only once, so the spot nearest to the avoided point can still come
        // out, as it must when it is the only one.
        if (spot == nearest)
            spot = G_RandomSpawnPoint();
        if (!spot)
            G_DropError("Couldn't find a spawn point\n");
    }
    VectorCopy(spot->state.origin, origin);
    // The player's box is swept down up to 4096 units. If it starts inside something solid or hits
    // nothing, the spot's own origin stands.
    if (spot->spawnflags & SPOT_DROP) {
        vec3_t below;
        VectorCopy(spot->state.origin, below);
        below[2] -= 4096;
        traceResult_t tr;
        gameImports.TraceMove(&tr, spot->state.origin, playerMins, playerMaxs, below, -1, MASK_PLAYERSOLID);
        if (tr.fraction < 1 && !tr.startsolid && !tr.allsolid)
            VectorCopy(tr.endpos, origin);
    }
    // The lift is added whether or not the spot was dropped: a landing height of 40 becomes 49.
    origin[2] += 9;
    VectorCopy(spot->state.angles, angles);
    return spot;
}

void G_SetViewAngles(gentity *ent, const vec3_t angles) {
    gameClient_t *client = ent->client;
    for (int i = 0; i < 3; i++) {
        // Angles become 16-bit units, 65536 to the circle, and the mask wraps negative ones: 90
        // gives 16384 and -90 gives 49152. The delta is what must be added to the client's own
        // angles to reach this view, so with cmdAngles at 1000 a 90 degree view stores 15384.
        const int units = int(unsigned(int(angles[i] * 65536 / 360)) & 0xffff);
        client->ps.delta_angles[i] = units - int(client->cmdAngles[i]);
    }
    VectorCopy(angles, ent->state.angles);
    VectorCopy(angles, client->ps.viewangles);
}

// ---- the host's entries

void G_ClientInfoChangedEntry(int clientNum) {
    gentity *ent = &gameEntities[clientNum];
    gameClient_t *client = ent->client;
    if (!client)
        return;
    char info[MAX_INFO_STRING];
    gameImports.FetchUserInfo(clientNum, info, sizeof info);
    // The replacement holds nothing but a name, so the lookups below come back empty: the handicap
    // falls to its default and the sex becomes "m".
    if (!Info_IsSafeText(info))
        Q_strncpyz(info, "\\name\\badinfo", sizeof info);
    if (strcmp(Info_ValueForKey(info, "ip"), "localhost") == 0)
        client->localClient = 1;

    char oldName[sizeof client->netname];
    Q_strncpyz(oldName, client->netname, sizeof oldName);
    Q_strncpyz(client->netname, Info_ValueForKey(info, "name"), sizeof client->netname);
    // Only a client already in the game announces a new name; while connecting, the change from an
    // empty name stays quiet.
    if (client->connected == 2 && strcmp(oldName, client->netname) != 0)
        gameImports.QueueServerCommand(-1, "print \"%s renamed to %s\n\"", oldName, client->netname);

    int handicap = atoi(Info_ValueForKey(info, "handicap"));
    // A missing or unreadable handicap reads as 0 and so becomes 200. At a skill other than 0 it
    // is then cut to 100: "150" stays 150 at skill 0 and becomes 100 at skill 2.
    if (handicap < 1 || handicap > 200)
        handicap = 200;
    if (g_spskill && g_spskill->integer != 0 && handicap > 100)
        handicap = 100;
    // It is kept twice because a fresh placement clears the player state; FreshPlayer refills the
    // stat from this copy.
    client->maxHealth = handicap;
    client->ps.stats[STAT_MAX_HEALTH] = handicap;

    char head[MAX_QPATH], torso[MAX_QPATH], legs[MAX_QPATH], sex[MAX_QPATH];
    Q_strncpyz(head, Info_ValueForKey(info, "headModel"), sizeof head);
    Q_strncpyz(torso, Info_ValueForKey(info, "torsoModel"), sizeof torso);
    Q_strncpyz(legs, Info_ValueForKey(info, "legsModel"), sizeof legs);
    Q_strncpyz(sex, Info_ValueForKey(info, "sex"), sizeof sex);
    if (!sex[0])
        Q_strncpyz(sex, "m", sizeof sex);
    char text[MAX_STRING_CHARS];
    Com_sprintf(text, sizeof text, "n\\%s\\t\\%i\\headModel\\%s\\torsoModel\\%s\\legsModel\\%s\\sex\\%s\\hc\\%i",
                client->netname, client->sessionTeam, head, torso, legs, sex, client->maxHealth);
    gameImports.StoreConfigString(CS_PLAYERS + clientNum, text);
}

char *G_ClientConnectEntry(int clientNum, qboolean firstTime, int kind) {
    gentity *ent = &gameEntities[clientNum];
    gameClient_t *client = &level.clients[clientNum];
    ent->client = client;
    // A full restore keeps the client record as it is and renews only the link, the connection
    // state and the user info.
    if (kind == eFULL) {
        client->connected = 1;
        G_ClientInfoChangedEntry(clientNum);
        return nullptr;
    }
    ClearKeepingSession(*client);
    client->connected = 1;
    if (firstTime)
        G_InitSessionData(client);
    G_ReadSessionData(client);
    G_ClientInfoChangedEntry(clientNum);
    if (firstTime)
        gameImports.QueueServerCommand(-1, "print \"%s connected\n\"", client->netname);
    return nullptr;
}

void G_ClientEnterEntry(int clientNum, usercmd *cmd, int kind) {
    gentity *ent = &gameEntities[clientNum];
    gameClient_t *client = &level.clients[clientNum];
    if (kind == eFULL) {
        client->connected = 2;
        ent->client = client;
        G_PlaceClient(ent, eFULL);
        return;
    }
    // Unlinking comes before G_InitEntity, while the entity's link data is still intact.
    if (ent->linked)
        gameImports.UnlinkFromWorld(ent);
    G_InitEntity(ent);
    ent->client = client;
    ent->touchFunc = 0;
    ent->painFunc = 0;
    client->connected = 2;
    client->enterTime = level.time;
    // These must be stored before the placement: G_SetViewAngles subtracts them and FirstThink
    // sends them again.
    for (int i = 0; i < 3; i++)
        client->cmdAngles[i] = short(cmd->angles[i]);
    // This also zeroes the origin and the spawn count, so the placement below avoids the spot
    // nearest to the world's origin and counts its first spawn as 1.
    memset(&client->ps, 0, sizeof client->ps);
    if (G_PlaceClient(ent, kind))
        TeleportInEvent(ent);
}

void G_ClientLeaveEntry(int clientNum) {
    gentity *ent = &gameEntities[clientNum];
    if (!ent->client)
        return;
    gameImports.UnlinkFromWorld(ent);
    ent->state.modelindex = 0;
    ent->classname = const_cast<char *>("disconnected");
    ent->isUsed = 0;
    // The entity keeps its client pointer; connected at 0 is what marks the slot as left.
    ent->client->connected = 0;
    ent->client->ps.persistant[PERS_TEAM] = 0;
    gameImports.StoreConfigString(CS_PLAYERS + clientNum, "");
}

// ---- placement

namespace {

// A full restart within a hub keeps the player where he stands: only his counts, his view and his
// links are renewed.
void KeepPlace(gentity *ent) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    ps.persistant[PERS_SPAWN_COUNT]++;
    ps.persistant[PERS_TEAM] = client->sessionTeam;
    client->airOutTime = level.time + 12000;
    // With the command angles at zero, the deltas computed next hold the whole view direction.
    memset(client->cmdAngles, 0, sizeof client->cmdAngles);
    const vec3_t angles = { ps.viewangles[0], ps.viewangles[1], ps.viewangles[2] };
    G_SetViewAngles(ent, angles);
    gameImports.LinkIntoWorld(ent);
    G_ClientEndFrame(ent);
    BG_CopyPlayerStateToEntity(&ps, &ent->state);
    ent->max_health = ps.stats[STAT_MAX_HEALTH];
}

// The player as he starts a level: his name, team, body, health, the rifle and full ammunition.
void FreshPlayer(gentity *ent) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    // This has to come first, since it would wipe everything set below. The ps reference stays
    // valid because the record is cleared in place.
    ClearKeepingPlacementRegions(*client);
    ps.persistant[PERS_SPAWN_COUNT]++;
    ps.persistant[PERS_TEAM] = client->sessionTeam;
    client->airOutTime = level.time + 12000;
    ps.stats[STAT_MAX_HEALTH] = client->maxHealth;

    ent->classname = const_cast<char *>("player");
    ent->state.groundEntityNum = -1;
    ent->takedamage = 1;
    ent->isUsed = 1;
    client->squadname = ent->targetname = ent->script_targetname = G_PoolString("Vessik");
    ent->NPC_type = G_PoolString("vessik");
    client->playerTeam = TEAM_HELMORAN;
    ent->contents = CONTENTS_BODY;
    ent->clipmask = MASK_PLAYERSOLID;
    ent->dieFunc = 3;
    ent->watertype = ent->waterlevel = 0;
    ps.friction = 6;
    ps.gravity = g_gravity ? int(g_gravity->value) : 800;
    ent->flags &= ~FL_KILLED;
    VectorSet(client->modelScale, 100, 100, 100);
    client->lookTarget = ENTITYNUM_NONE;
    VectorCopy(playerMins, ent->mins);
    VectorCopy(playerMaxs, ent->maxs);
    ps.clientNum = int(ent - gameEntities);
    client->standHeight = 32;
    client->crouchHeight = 16;
    // Weapon n owns bit n, so 7 means weapons 0, 1 and 2.
    ps.stats[STAT_WEAPONS] = 7;
    // The loop starts at 1, which leaves ammo type 0 at the zero it was cleared to.
    for (int type = 1; type < AMMO_MAX; type++)
        ps.ammo[type] = ammoData[type].ammomax;
    ps.stats[STAT_HEALTH] = ps.stats[STAT_ARMOR] = ent->health = ps.stats[STAT_MAX_HEALTH];
}

// The player at the spot: placed, standing, holding the rifle, with a knockback guard.
void PutAtSpot(gentity *ent, const vec3_t origin, const vec3_t angles) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    VectorCopy(origin, ps.origin);
    VectorCopy(origin, ent->currentOrigin);
    ps.pm_flags |= PMF_JUST_PLACED;

    G_SetViewAngles(ent, angles);
    // The box is cleared before the player is linked, and it needs the origin set above.
    G_TelefragBox(ent);
    gameImports.LinkIntoWorld(ent);

    ps.pm_flags |= PMF_TIME_KNOCKBACK;
    ps.pm_time = 100;
    client->respawnTime = level.time;
    ps.weapon = WP_COMPRESSION_RIFLE;
    ps.weaponstate = 0;
    client->inactivityTime = level.time + (g_inactivity ? g_inactivity->integer : 0) * 1000;
    ps.legsAnim = ps.torsoAnim = BOTH_STAND2_ANIM;
    client->latchedButtons = 0;
}

// A first think at the level's time, with the angles the client last sent, then the frame's end,
// fresh scripts and empty bolt-on slots.
void FirstThink(gentity *ent) {
    gameClient_t *client = ent->client;
    playerState &ps = client->ps;
    // Setting the command time 100 ms back gives the first think a stretch of time to simulate.
    ps.commandTime = level.time - 100;
    usercmd cmd = client->cmd;
    cmd.serverTime = level.time;
    for (int i = 0; i < 3; i++)
        cmd.angles[i] = int(client->cmdAngles[i]);
    G_ClientThinkEntry(int(ent - gameEntities), &cmd);

    G_ClientEndFrame(ent);
    BG_CopyPlayerStateToEntity(&ps, &ent->state);
    Q3_ReleaseEntityScripts(ent);
    Q3_AttachEntityScripts(ent);
    G_EmptyBoltOnSlots(ent);
}

// A spot marked unarmed takes every weapon but the empty hand.
void Disarm(playerState &ps) {
    // Only bit 0, the empty hand, remains. This runs after the carry-over is restored, so carried
    // weapons don't get past an unarmed spot.
    ps.stats[STAT_WEAPONS] = 1;
    const int type = weaponData[WP_NONE].ammotype;
    if (type >= 0 && type < AMMO_MAX)
        ps.ammo[type] = 32000;
    ps.weapon = WP_NONE;
    ps.weaponstate = 0;
}

} // namespace

int G_PlaceClient(gentity *ent, int kind) {
    // A full load that is no hub transition leaves the player where the save had him and picks no
    // spot.
    if (kind == eFULL && !hubTransition) {
        KeepPlace(ent);
        return 0;
    }
    playerState &ps = ent->client->ps;
    vec3_t origin, angles, avoid;
    // The old origin is copied now because FreshPlayer clears the player state.
    VectorCopy(ps.origin, avoid);
    gentity *spot = G_SelectSpawnPoint(avoid, origin, angles);
    FreshPlayer(ent);
    PutAtSpot(ent, origin, angles);
    // The carry-over goes on top of the fresh equipment and before the first think, so that think
    // already runs with the restored health and weapons.
    if (kind == eAUTO || (spot->spawnflags & SPOT_RESTORE) || hubTransition == 1)
        G_RestorePlayerCarryOver(ent);
    FirstThink(ent);
    if (spot->spawnflags & SPOT_UNARMED)
        Disarm(ps);
    G_FireTargets(spot, ent);
    G_FireTargetsNamed(spot, ent, spot->target2);
    ent->max_health = ps.stats[STAT_MAX_HEALTH];
    // A result of 0 tells G_ClientEnterEntry to leave out the teleport-in event.
    return (spot->spawnflags & SPOT_NO_TELEPORT_IN) ? 0 : 1;
}

void G_RespawnPlayer(gentity *ent) {
    if (!IsHoloMap()) {
        gameImports.QueueCommandText("load *respawn\n");
        return;
    }
    // Placement clears the flags, so they are read first. Flipping the teleport bit makes it
    // differ from its previous value, which is how the change is noticed.
    const int flags = ent->client->ps.eFlags;
    G_PlaceClient(ent, eNEW);
    ent->client->ps.eFlags = flags ^ ES_TELEPORTED;
    TeleportInEvent(ent);
}

// ---- carry-over

void G_StorePlayerCarryOver() {
    const gameClient_t *client = gameEntities[0].client;
    if (!client)
        return;
    const playerState &ps = client->ps;
    char text[MAX_STRING_CHARS];
    // The order and number of fields must match the sscanf in G_RestorePlayerCarryOver, and the
    // first three also the one in G_RegisterCarriedWeapons.
    Com_sprintf(text, sizeof text, "%i %i %i %i %i %f %f %f", ps.stats[STAT_HEALTH], ps.stats[STAT_ARMOR],
                ps.stats[STAT_WEAPONS], ps.weapon, ps.weaponstate, double(ps.viewangles[0]), double(ps.viewangles[1]),
                double(ps.viewangles[2]));
    gameImports.AssignCvar("playersave", text);
    char value[32];
    for (int i = 0; i < MAX_AMMO; i++) {
        Com_sprintf(value, sizeof value, "%i", ps.ammo[i]);
        gameImports.AssignCvar(va("playerammo%d", i), value);
    }
    for (int i = 0; i < 32; i++) {
        Com_sprintf(value, sizeof value, "%i", ps.adaptHits[i]);
        gameImports.AssignCvar(va("ombrixadapt%d", i), value);
    }
}

void G_StoreCarryOver() { G_StorePlayerCarryOver(); }

void G_RestorePlayerCarryOver(gentity *ent) {
    const char *text = CarryOverText();
    if (!ent->client || !text[0])
        return;
    playerState &ps = ent->client->ps;
    // Fields missing from the end of the text keep the values FreshPlayer gave them.
    sscanf(text, "%i %i %i %i %i %f %f %f", &ps.stats[STAT_HEALTH], &ps.stats[STAT_ARMOR], &ps.stats[STAT_WEAPONS],
           &ps.weapon, &ps.weaponstate, &ps.viewangles[0], &ps.viewangles[1], &ps.viewangles[2]);
    ent->health = ps.stats[STAT_HEALTH];
    for (int i = 0; i < MAX_AMMO; i++)
        ParseIntCvar(va("playerammo%d", i), &ps.ammo[i]);
    for (int i = 0; i < 32; i++)
        ParseIntCvar(va("ombrixadapt%d", i), &ps.adaptHits[i]);
}

void G_RegisterCarriedWeapons() {
    const char *text = CarryOverText();
    if (!text[0])
        return;
    int health = 0, armor = 0, weapons = 0;
    if (sscanf(text, "%i %i %i", &health, &armor, &weapons) < 3)
        return;
    // Bit 0 is skipped, so a weapons word of 7 registers items for weapons 1 and 2.
    for (int n = 1; n <= 15; n++)
        if (weapons & (1 << n))
            RegisterItem(BG_ItemForWeapon(n));
}
