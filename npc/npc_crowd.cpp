// Crowd queries over a team: how many team mates stand near a point, how many of those around an
// NPC it can see and what they are doing, whether a target is already crowded, and whether the
// body that blocked the NPC's last move is a foe to take on.
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "shared/q_math.h"

namespace {

// The entities in the box point ± radius, at most the query limit of them.
int EntitiesAround(const vec3_t point, float radius, gentity **list) {
    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        mins[i] = point[i] - radius;
        maxs[i] = point[i] + radius;
    }
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, CROWD_QUERY_LIMIT);
    return count < 0 ? 0 : count > CROWD_QUERY_LIMIT ? CROWD_QUERY_LIMIT : count;
}

bool OfTeam(const gentity *e, int team) { return e && e->client && e->client->playerTeam == team; }

} // namespace

int NPC_CountTeamNear(const vec3_t point, float radius, int team, gentity *exclude) {
    gentity *list[CROWD_QUERY_LIMIT];
    const int count = EntitiesAround(point, radius, list);
    int n = 0;
    for (int i = 0; i < count; i++)
        n += list[i] != exclude && OfTeam(list[i], team) && list[i]->health > 0;
    return n;
}

void NPC_ScanTeamAround(teamScan_t *out, const vec3_t origin, const vec3_t facing, int fov, float radius, int team,
                        gentity *self, gentity *enemy) {
    if (!out)
        return;
    *out = teamScan_t{};
    gentity *list[CROWD_QUERY_LIMIT];
    const int count = EntitiesAround(origin, radius, list);
    const float enemyDist = enemy ? NPC_DistanceSquared(enemy->currentOrigin, origin) : 0;
    for (int i = 0; i < count; i++) {
        gentity *e = list[i];
        if (e == self || !OfTeam(e, team) || e->health < 1)
            continue;
        out->members++;
        if (G_PointWithinView(e->currentOrigin, origin, facing, fov, fov)) {
            if (enemy && NPC_DistanceSquared(e->currentOrigin, origin) > enemyDist)
                continue;   // in view beyond the enemy it counts as neither seen nor busy
            out->inView++;
        }
        // a state from outside the seven the scan knows is counted under the first
        const int tactic = e->NPC ? NPC_TacticalStateOf(e) : 0;
        out->byTactic[tactic >= 0 && tactic < 7 ? tactic : 0]++;
    }
}

void NPC_ScanTeamTowardEnemy(teamScan_t *out, gentity *ent, float radius) {
    if (!out || !ent || !ent->client)
        return;
    vec3_t facing;
    if (ent->enemy) {
        vec3_t d;
        VectorSubtract(ent->enemy->currentOrigin, ent->currentOrigin, d);
        VectorToAngles(d, facing);
    } else {
        VectorCopy(ent->currentAngles, facing);
    }
    NPC_ScanTeamAround(out, ent->currentOrigin, facing, 45, radius, ent->client->playerTeam, ent, ent->enemy);
}

bool NPC_TakeBlockingFoe(gentity *ent, bool assign) {
    if (!ent || (ent->svFlags & SVF_LOCK_ENEMY) || !ent->client)
        return false;
    navInfo_t info;
    NPC_GetMoveInfo(&info);
    gentity *body = info.blocker;
    if (!body || body == ent->enemy || !body->client || ent->client->enemyTeam == 0 ||
        body->client->playerTeam != ent->client->enemyTeam)
        return false;
    if (assign)
        NPC_AssignEnemy(ent, body);
    return true;
}

gentity *NPC_PickUncrowdedTarget(gentity *ent, gentity *enemy, int team, int limit) {
    if (!enemy)
        return nullptr;
    if (g_npc && (g_npc->svFlags & SVF_LOCK_ENEMY))
        return enemy;
    const int crowd = NPC_CountTeamNear(enemy->currentOrigin, 48, team, ent);
    gentity *player = gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr;
    if (player && enemy != player && NPC_CountTeamNear(player->currentOrigin, 48, team, ent) < limit)
        return player;
    if (crowd < limit)
        return enemy;
    if (!enemy->client)
        return nullptr;
    gentity *list[CROWD_QUERY_LIMIT];
    const int count = EntitiesAround(enemy->currentOrigin, 512, list);
    for (int i = 0; i < count; i++) {
        gentity *e = list[i];
        if (e != enemy && OfTeam(e, enemy->client->playerTeam) && e->health > 0 &&
            NPC_CountTeamNear(e->currentOrigin, 48, team, ent) <= limit)
            return e;
    }
    return nullptr;
}
