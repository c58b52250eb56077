// The two teleport routines every teleporting piece of the game goes through: one for entities
// with a client (the player and the NPCs), which also tells a squad in formation to follow, and
// one for moving objects, which turns their flight to the destination's facing.
#include "game/g_local.h"
#include "npc/npc_services.h"
#include "bg/bg_trajectory.h"
#include "game/g_player.h"

namespace {

// The teleport events missing from g_player.h's list; the others come from there.
enum { TELEPORT_KIND_VELQUOR = 3 };

void SpawnTeleportEvent(const vec3_t origin, int event, const gentity *ent) {
    gentity *te = G_SpawnEventEntity(origin, event);
    te->state.clientNum = ent->state.clientNum;
}

bool InFormationBehind(const gentity *f, const gentity *leader) {
    return f->client && f->NPC && f->client->team_leader == leader && f->NPC->behaviorState == BS_FORMATION;
}

// Each follower in formation behind the leader is told where the leader went through, so the NPC
// code walks it to that spot and through after it.
void CallFollowersThrough(gentity *leader) {
    // A squad chain is at most every entity long; a chain that loops back on itself (a damaged save,
    // a leader listed as its own follower) would otherwise hold the frame for ever.
    int steps = 0;
    for (gentity *f = leader->client->follower; f && InFormationBehind(f, leader) && steps < MAX_GENTITIES;
         f = f->client->follower, steps++) {
        npcInfo_t *npc = f->NPC;
        if (npc->aiFlags & AI_FOLLOWS_THROUGH_TELEPORT)
            continue;
        npc->followTeleportCheckTime = level.time + 10000;
        npc->aiFlags |= AI_FOLLOWS_THROUGH_TELEPORT;
        if (gentity *goal = npc->tempGoal) {
            goal->navNode = -1;
            goal->lastNavNode = -1;
            goal->navState[0] = -1;
        }
        VectorCopy(leader->currentOrigin, npc->followTeleportPoint);
    }
}

} // namespace

void G_TeleportClient(gentity *ent, const float origin[3], const float angles[3], int kind) {
    gameClient_t *client = ent->client;
    if (!client)
        return;
    const bool velquor = kind == TELEPORT_KIND_VELQUOR;
    SpawnTeleportEvent(client->ps.origin, velquor ? int(EV_VELQUOR_TELEPORT_OUT) : int(EV_PLAYER_TELEPORT_OUT), ent);
    SpawnTeleportEvent(origin, velquor ? int(EV_VELQUOR_TELEPORT_IN) : int(EV_PLAYER_TELEPORT_IN), ent);

    bool arrivingFollower = false;
    if (npcInfo_t *npc = ent->NPC) {
        npc->routeNodes[0] = npc->routeNodes[1] = -1;
        if (npc->aiFlags & AI_FOLLOWS_THROUGH_TELEPORT) {
            // It has caught up with its leader; its own followers were called when the leader went.
            VectorClear(npc->followTeleportPoint);
            npc->aiFlags &= ~AI_FOLLOWS_THROUGH_TELEPORT;
            arrivingFollower = true;
        }
    }
    if (!arrivingFollower)
        CallFollowersThrough(ent);

    gameImports.UnlinkFromWorld(ent);
    VectorCopy(origin, client->ps.origin);
    client->ps.origin[2] += 1;
    VectorCopy(client->ps.origin, ent->currentOrigin);
    VectorClear(client->ps.velocity);
    client->ps.eFlags ^= ES_TELEPORTED;   // the client game sees a jump, not a move to lerp through
    G_SetViewAngles(ent, angles);
    G_TelefragBox(ent);
    BG_CopyPlayerStateToEntity(&client->ps, &ent->state);
    gameImports.LinkIntoWorld(ent);
}

void G_TeleportObject(gentity *ent, const float origin[3], float angles[3], int mode) {
    gameImports.UnlinkFromWorld(ent);
    VectorCopy(origin, ent->state.pos.trBase);
    VectorCopy(origin, ent->currentOrigin);

    trajectory &pos = ent->state.pos, &apos = ent->state.apos;
    if (mode != 0) {
        // It leaves along the destination's facing, which becomes its angle base; the caller gets
        // back how far that turned it.
        vec3_t dir;
        AngleVectors(angles, dir, nullptr, nullptr);
        VectorNormalize(dir);
        const float speed = VectorLength(pos.trDelta);
        pos.trTime = level.time;
        VectorScale(dir, speed, pos.trDelta);
        const vec3_t given = { angles[0], angles[1], angles[2] };
        VectorSubtract(given, apos.trBase, angles);
        VectorCopy(given, apos.trBase);
    } else {
        // The angle change turns its travel direction and its facing alike.
        const float speed = VectorNormalize(pos.trDelta);
        vec3_t turned, dir;
        VectorToAngles(pos.trDelta, turned);
        VectorAdd(turned, angles, turned);
        AngleVectors(turned, dir, nullptr, nullptr);
        VectorNormalize(dir);
        VectorScale(dir, speed, pos.trDelta);
        pos.trTime = level.time;
        VectorAdd(apos.trBase, angles, apos.trBase);
    }
    const float spin = VectorNormalize(apos.trDelta);
    VectorAdd(apos.trDelta, angles, apos.trDelta);
    VectorNormalize(apos.trDelta);
    VectorScale(apos.trDelta, spin, apos.trDelta);
    ent->state.eFlags |= ES_TELEPORTED;
    apos.trTime = level.time;
    gameImports.LinkIntoWorld(ent);
}
