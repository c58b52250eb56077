// An NPC's enemy: taking, keeping and dropping it, the search of its enemy team that respects the
// player's hiding zones, the ally a greeting goes to, and the level's combat points.
#include "npc/npc_combat.h"
#include "npc/npc_goal.h"
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"
#include "game/g_player.h"
#include "shared/q_string.h"

#include <map>

namespace {

// The mask gives 0..32767 on any platform, whatever RAND_MAX is; the shifts by 15 below depend on
// that range.
int Random15() { return rand() & 0x7fff; }
// Both ends are included: for 0 to 2 the largest draw gives 32767 * 3 >> 15 = 2. Equal bounds
// return that value.
int RandomRange(int low, int high) { return low + ((Random15() * (high - low + 1)) >> 15); }
// True for draws 0 to 10922, since 10923 * 3 = 32769 already shifts down to 1.
bool OneInThree() { return ((Random15() * 3) >> 15) == 0; }

// Nothing farther than this is ever an enemy candidate: 4096 units, squared.
constexpr float FAR_SQUARED = 16777216.0f;

// The first of three neighbouring voice events; callers add 0 to 2 to vary the line.
enum { VOICE_COMBAT = 127 };

// Saves the square root, so limits compared with the result must be squared too.
float DistanceSquared(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}

bool InVisibleSet(const gentity *a, const vec3_t point) {
    return gameImports.InVisibleSet(a->currentOrigin, point) != qfalse;
}

bool Untargetable(const gentity *e) { return (e->flags & FL_NOTARGET) != 0; }
bool Drawn(const gentity *e) { return !(e->state.eFlags & ES_NOT_DRAWN); }

// The sense level a candidate enemy must reach in the current NPC's state, and the checks asked.
void RequiredSight(int *level, int *checks) {
    // In the fighting states the field of view is not asked and a lower level is enough, so an
    // enemy behind the NPC can be noticed. Other states, and a missing g_npcInfo (taken as -1),
    // need the enemy in view.
    switch (g_npcInfo ? g_npcInfo->behaviorState : -1) {
    case BS_STAND_AND_SHOOT:
    case BS_HUNT_AND_KILL:
    case BS_RUN_AND_SHOOT:
    case BS_FORMATION:
    case BS_POINT_COMBAT:
        *level = SEEN_AROUND;
        *checks = SENSE_LOS | SENSE_RANGE;
        break;
    default:
        *level = SEEN_IN_VIEW;
        *checks = SENSE_LOS | SENSE_FOV | SENSE_RANGE;
        break;
    }
}

// A patrolling or investigating NPC without an enemy only notices what is in front of it.
bool WatchfulStateSees(gentity *candidate) {
    const int state = g_npcInfo ? g_npcInfo->behaviorState : -1;
    // True here means no objection: the stricter look applies just to these two states, and no
    // longer once the NPC has an enemy.
    if ((state != BS_PATROL && state != BS_INVESTIGATE) || g_npc->enemy)
        return true;
    return NPC_WithinVisualRange(candidate) &&
           NPC_SenseEntity(candidate, SENSE_LOS | SENSE_FOV | SENSE_RANGE) >= SEEN_IN_VIEW;
}

void PrintVector(char *out, int size, const vec3_t v) { Com_sprintf(out, size, "%s", G_VecText(v)); }

// The player for NPC_PickEnemy: null when the player does not qualify; *stop when no other
// entity may be tried.
gentity *PickPlayer(gentity *self, int team, bool checkVisibility, bool closest, int required, int checks,
                    bool *stop) {
    gentity *player = &gameEntities[0];
    *stop = team == TEAM_EVERY;
    // *stop is already set at this point, so in a TEAM_EVERY search a player who fails here or
    // below still ends the search with nothing found.
    if (!player->isUsed || !player->client || Untargetable(player) || !Drawn(player) || player->health <= 0)
        return nullptr;
    if (team != TEAM_EVERY) {
        const int playerTeam = player->client->playerTeam;
        // A search for TEAM_HELMORAN accepts the player on any team except the disguise one, while
        // other searches need an exact match.
        if (playerTeam != team && !(team == TEAM_HELMORAN && playerTeam != TEAM_DISGUISE))
            return nullptr;
    }
    // The last enemy is passed over, so one that was just given up is not picked again at once.
    if (player == g_npc->lastEnemy || !InVisibleSet(g_npc, player->currentOrigin))
        return nullptr;
    if (!WatchfulStateSees(player) || NPC_HiddenFrom(player, self))
        return nullptr;
    // Distance and hiding are measured from self, but the senses, visible set and last enemy
    // belong to g_npc. They differ when NPC_CheckEnemy searches on behalf of a defended entity.
    if (closest) {
        const float dist = DistanceSquared(player->currentOrigin, self->currentOrigin);
        if (dist < FAR_SQUARED && !NPC_EnemyTooFar(player, false, dist) &&
            (!checkVisibility || NPC_SenseEntity(player, checks) >= required))
            return player;
        return nullptr;
    }
    // Without the nearest-first rule the player must be in view, whatever the behaviour state
    // would allow.
    if (!NPC_EnemyTooFar(player, false, 0) &&
        (!checkVisibility || NPC_SenseEntity(player, SENSE_LOS | SENSE_FOV | SENSE_RANGE) >= SEEN_IN_VIEW))
        return player;
    return nullptr;
}

bool TeamCandidate(gentity *e, int team) {
    if (!e->isUsed)
        return false;
    // A client is judged by its playerTeam. Something without a client counts only if it is
    // flagged as a possible enemy and its noClientTeam matches.
    if (e->client) {
        if (e->client->playerTeam != team)
            return false;
    } else if (!(e->svFlags & SVF_NONCLIENT_ENEMY) || e->noClientTeam != team) {
        return false;
    }
    return !Untargetable(e) && Drawn(e) && e->health >= 1 && e != g_npc->lastEnemy &&
           InVisibleSet(g_npc, e->currentOrigin);
}

} // namespace

// ---- taking and dropping an enemy

bool NPC_ValidEnemy(gentity *ent) {
    // A disguised entity does not count as an enemy until the disguise is lifted, which
    // NPC_AssignEnemy does.
    if (!ent || !ent->isUsed || !ent->client || ent->health <= 0 || Untargetable(ent) || NPC_IsDisguised(ent))
        return false;
    // Without a current client there is no team to compare, so the entity passes.
    return !g_npcClient || ent->client->playerTeam != g_npcClient->playerTeam;
}

// The look target and goal are compared with the enemy, so both must be dealt with before the
// enemy field is cleared. A goal that is something else is kept. lastEnemy is not touched; a
// caller who wants it remembered stores it first.
void NPC_DropEnemy(gentity *self) {
    if (!self)
        return;
    if (self->client) {
        NPC_CheckLookTarget(self);
        if (self->enemy && self->client->lookTarget == self->enemy->state.number)
            NPC_ClearLookTarget(self);
    }
    if (self->NPC && self->NPC->goalEntity && self->NPC->goalEntity == self->enemy)
        self->NPC->goalEntity = nullptr;
    self->enemy = nullptr;
}

void NPC_AssignEnemy(gentity *self, gentity *enemy) {
    if (!self || !enemy || !enemy->isUsed || Untargetable(enemy))
        return;
    // Something without NPC data has no voice, goal or scripts to handle, so the field is all it
    // needs.
    if (!self->NPC) {
        self->enemy = enemy;
        return;
    }
    // a disguise lasts until someone takes its wearer for an enemy: then everyone knows
    if (NPC_IsDisguised(enemy))
        enemy->client->playerTeam = TEAM_HELMORAN;
    // Changing from one enemy to another is quiet: at most a voice line, one time in three, with
    // no anger script and no alert to allies. Those belong to the first enemy.
    if (self->enemy) {
        if (OneInThree())
            NPC_VoiceEvent(self, VOICE_COMBAT + RandomRange(0, 2), 2000);
        NPC_DropEnemy(self);
        self->enemy = enemy;
        return;
    }
    NPC_DropEnemy(self);
    self->enemy = enemy;
    // A crew member turned against the player now searches with TEAM_EVERY, and NPC_PickEnemy
    // tries nobody but the player for that team.
    if (self->client && self->client->playerTeam == TEAM_HELMORAN && enemy == &gameEntities[0])
        self->client->enemyTeam = TEAM_EVERY;
    // An anger script takes the place of the random voice line, so the two do not overlap.
    if (self->behaviorSet[BSET_ANGER] && self->behaviorSet[BSET_ANGER][0]) {
        G_RunBehaviorSetScript(self, BSET_ANGER);
    } else if (enemy->client && self->client && enemy->client->playerTeam != self->client->playerTeam) {
        if (OneInThree())
            NPC_VoiceEvent(self, VOICE_COMBAT + RandomRange(0, 2), 2000);
    }
    // These two types fight alone: taking an enemy does not alert their allies. A missing type
    // counts as an ordinary one.
    const char *type = self->NPC_type ? self->NPC_type : "";
    if (Q_stricmp(type, "desperado") != 0 && Q_stricmp(type, "paladin") != 0)
        G_AlertAlliesDefault(self, enemy);
}

// Decides whether g_npc keeps, drops or replaces its enemy. findNew allows a search; tooFarOk
// keeps an enemy out of range when no search is allowed. Works on g_npc, g_npcInfo and
// g_npcClient, so those must be set for the NPC in question.
void NPC_CheckEnemy(bool findNew, bool tooFarOk) {
    gentity *self = g_npc;
    if (self->enemy && !self->enemy->isUsed)
        NPC_DropEnemy(self);
    if (self->svFlags & SVF_IGNORE_ENEMIES) {
        NPC_DropEnemy(self);
        return;
    }
    // A locked enemy skips all the tests below. The lock ends when the enemy is gone or dead, and
    // the normal checks then continue in the same call.
    if (self->svFlags & SVF_LOCK_ENEMY) {
        if (!self->enemy || (self->enemy->health < 1 && (self->NPC || (self->svFlags & SVF_NONCLIENT_ENEMY))))
            self->svFlags &= ~SVF_LOCK_ENEMY;
        else
            return;
    }
    // Set when the enemy is too far but a search is allowed: the old enemy is kept unless the
    // search finds another.
    bool replace = false;
    if (gentity *enemy = self->enemy) {
        if (NPC_EnemyTooFar(enemy, false, 0)) {
            if (findNew)
                replace = true;
            else if (!tooFarOk)
                NPC_DropEnemy(self);
        } else if (!gameImports.InVisibleSet(self->currentOrigin, enemy->currentOrigin)) {
            // An enemy out of the visible set who has a hide range is lost through NPC_LoseEnemy.
            // Others are dropped, unless the NPC is hunting, in combat, or running towards that
            // very enemy.
            const int state = g_npcInfo->behaviorState;
            if (enemy->client && enemy->client->hideRange != 0) {
                NPC_LoseEnemy();
            } else if (!(state == BS_HUNT_AND_KILL || state == BS_COMBAT ||
                         (state == BS_RUN_AND_SHOOT && g_npcInfo->goalEntity == enemy))) {
                NPC_DropEnemy(self);
            }
        }
    }
    if (self->enemy && (self->enemy->health <= 0 || Untargetable(self->enemy)))
        NPC_DropEnemy(self);

    // An NPC defending someone takes over that entity's enemy. If neither has one, the search is
    // measured from the defended entity, so that threats near it come first.
    gentity *searcher = self;
    gentity *defend = g_npcInfo->defendEnt;
    if (defend && defend->isUsed && defend->health > 0) {
        if (defend->enemy && defend->enemy != self->enemy)
            NPC_AssignEnemy(self, defend->enemy);
        else if (!defend->enemy && !self->enemy)
            searcher = defend;
    }
    // The usual way out: a living enemy seen recently enough. From a lostSightCount of 100 on, the
    // NPC looks for someone else.
    if (self->enemy && self->enemy->health > 0 && g_npcInfo->lostSightCount <= 99 && !replace)
        return;

    // Remembering the enemy makes NPC_PickEnemy skip it next time. If it was dropped further up,
    // lastEnemy becomes null and nobody is skipped.
    if (!findNew) {
        self->lastEnemy = self->enemy;
        NPC_DropEnemy(self);
        return;
    }
    // Asks for the nearest visible candidate, without trying the player first. Without a client
    // the team is 0, which finds nothing.
    gentity *found = NPC_PickEnemy(searcher, g_npcClient ? g_npcClient->enemyTeam : 0, true, false, true);
    if (found) {
        NPC_AssignEnemy(self, found);
        // The count starts afresh for a new enemy, except when it replaced one that was too far.
        if (!replace)
            g_npcInfo->lostSightCount = 0;
    } else if (!replace) {
        self->lastEnemy = self->enemy;
        NPC_DropEnemy(self);
        g_npcInfo->lostSightCount = 0;
    }
    // Later searches go for the team of the present enemy. Team 0 and the NPC's own team are left
    // out, so it does not start hunting its friends.
    if (self->enemy && self->enemy->client && g_npcClient && self->enemy->client->playerTeam != 0 &&
        self->enemy->client->playerTeam != g_npcClient->playerTeam)
        g_npcClient->enemyTeam = self->enemy->client->playerTeam;
}

// True means the target cannot be noticed. Within hideRange the seer always finds it; beyond that
// it is hidden, either from all sides or just from the side hideDir points to.
bool NPC_HiddenFrom(gentity *target, gentity *self) {
    if (!target->client || target->client->hideRange <= 0)
        return false;
    const gameClient_t *client = target->client;
    vec3_t d;
    VectorSubtract(self->currentOrigin, target->currentOrigin, d);
    const char *seer = g_npc && g_npc->targetname ? g_npc->targetname : "";
    const char *hider = target->targetname ? target->targetname : "";
    if (DotProduct(d, d) > client->hideRange * client->hideRange) {
        // A zero direction means the hiding place covers all sides.
        if (VectorLength(client->hideDir) == 0)
            return true;
        VectorNormalize(d);
        // hideDir is compared with the direction from target to seer, and above 0.5 is within 60
        // degrees. With hideDir (1,0,0) and a range of 200, a seer at offset (300,300,0) gives
        // 0.71 and sees nothing; one at (-300,0,0) gives -1 and sees the target.
        const float dot = DotProduct(client->hideDir, d);
        if (dot > 0.5f)
            return true;
        char dirText[64], targetText[64];
        PrintVector(dirText, sizeof dirText, client->hideDir);
        PrintVector(targetText, sizeof targetText, d);
        NPC_Printf(gameImports.GetCvar("d_npcai", "0", 0), 3, "%s saw %s trying to hide - hiddenDir %s targetDir %s dot %f\n", seer, hider, dirText, targetText,
                   double(dot));
        return false;
    }
    NPC_Printf(gameImports.GetCvar("d_npcai", "0", 0), 3, "%s saw %s trying to hide - hiddenDist %f\n", seer, hider, double(client->hideRange));
    return false;
}

// Returns the nearest candidate when closest is set, otherwise a random one of those that pass.
// Null means none was found, and nothing is assigned; that is left to NPC_AssignEnemy.
gentity *NPC_PickEnemy(gentity *self, int team, bool checkVisibility, bool playerFirst, bool closest) {
    if (team == 0 || !self)
        return nullptr;
    int required, checks;
    RequiredSight(&required, &checks);
    if (playerFirst || team == TEAM_EVERY) {
        bool stop = false;
        if (gentity *player = PickPlayer(self, team, checkVisibility, closest, required, checks, &stop))
            return player;
        // A TEAM_EVERY search concerns the player alone, so it ends here and the team loop never
        // runs for it.
        if (stop)
            return nullptr;
    }
    gentity *best = nullptr;
    float bestDist = FAR_SQUARED;
    // Static to keep a large array off the stack. The contents are meaningful during one call
    // only, which count ensures by starting at 0.
    static gentity *candidates[MAX_GENTITIES];   // every slot of a full level fits
    int count = 0;
    for (int i = 0; i < gameExports.num_entities && i < MAX_GENTITIES; i++) {
        gentity *e = &gameEntities[i];
        if (!TeamCandidate(e, team) || !WatchfulStateSees(e) || NPC_HiddenFrom(e, self))
            continue;
        if (closest) {
            const float dist = DistanceSquared(e->currentOrigin, self->currentOrigin);
            // Strictly nearer, so at equal distance the lower slot wins. The sense test stands
            // last and is asked just for a candidate that would become the best.
            if (dist < bestDist && !NPC_EnemyTooFar(e, false, dist) &&
                (!checkVisibility || NPC_SenseEntity(e, checks) >= required)) {
                best = e;
                bestDist = dist;
            }
        } else if (!NPC_EnemyTooFar(e, false, 0) &&
                   (!checkVisibility || NPC_SenseEntity(e, SENSE_LOS | SENSE_RANGE) >= SEEN_AROUND)) {
            candidates[count++] = e;
        }
    }
    // In the random mode best is still null here, so an empty list returns null and avoids a
    // division by zero below.
    if (closest || count == 0)
        return best;
    return candidates[Random15() % count];
}

// Finds the nearest living ally of g_npc closer than radius, or null. The three flags each add a
// condition, and g_npc and g_npcClient must be set.
gentity *NPC_FindAlly(bool checkFacing, bool excludeLeader, bool checkMotion, float radius) {
    gentity *best = nullptr;
    float bestDist = radius * radius;
    const int ourTeam = g_npcClient->playerTeam;
    for (int i = 0; i < gameExports.num_entities && i < MAX_GENTITIES; i++) {
        gentity *e = &gameEntities[i];
        if (e == g_npc || !e->isUsed || !e->client || e->health <= 0)
            continue;
        const int team = e->client->playerTeam;
        // Kralvans and Imperials also take someone on the disguise team for one of their own.
        if (team != ourTeam && !((ourTeam == TEAM_KRALVANS || ourTeam == TEAM_IMPERIAL) && team == TEAM_DISGUISE))
            continue;
        // Works both ways: neither our leader nor someone we lead.
        if (excludeLeader && (e == g_npcClient->leader || e->client->leader == g_npc))
            continue;
        if (!InVisibleSet(g_npc, e->currentOrigin))
            continue;
        // Skips an ally moving exactly as we do, which includes both standing still.
        if (checkMotion) {
            vec3_t dv;
            VectorSubtract(e->client->ps.velocity, g_npcClient->ps.velocity, dv);
            if (VectorLength(dv) == 0)
                continue;
        }
        const float dist = DistanceSquared(e->currentOrigin, g_npc->currentOrigin);
        if (dist >= bestDist)
            continue;
        if (checkFacing) {
            vec3_t d, theirs, ours;
            VectorSubtract(g_npc->currentOrigin, e->currentOrigin, d);
            VectorNormalize(d);
            AngleVectors(e->client->ps.viewangles, theirs, nullptr, nullptr);
            AngleVectors(g_npcClient->ps.viewangles, ours, nullptr, nullptr);
            // d runs from the ally to us, so their view must agree with it and ours must oppose
            // it. The limits of 0.5 and -0.5 allow each up to 60 degrees off the line between
            // them.
            if (DotProduct(theirs, d) < 0.5f || DotProduct(ours, d) > -0.5f)
                continue;
        }
        if (NPC_SenseEntity(e, SENSE_LOS | SENSE_RANGE) <= SEEN_POTENTIAL)
            continue;
        best = e;
        bestDist = dist;
    }
    return best;
}

// ---- combat points

void SP_point_combat(gentity *ent) {
    // The entity only carries the position and flags into the level's table and is released in any
    // case, even when the table is full. The table index is the point's identity from then on.
    if (level.numCombatPoints < MAX_COMBAT_POINTS) {
        // Placing it fills currentOrigin, which is copied below.
        G_PlaceAt(ent, ent->state.origin);
        gameImports.LinkIntoWorld(ent);
        combatPoint_t &point = level.combatPoints[level.numCombatPoints];
        VectorCopy(ent->currentOrigin, point.origin);
        point.flags = ent->spawnflags;
        point.occupied = 0;
        // a level's author checks from the log where the firing positions came out
        if (g_developer && g_developer->integer)
            G_PrintToConsole("combat point %d at %s, kinds 0x%x\n", level.numCombatPoints, G_VecText(point.origin),
                             point.flags);
        level.numCombatPoints++;
    } else {
        G_PrintToConsole("^1ERROR:  Too many combat points, limit is %d\n", int(MAX_COMBAT_POINTS));
    }
    G_ReleaseEntity(ent);
}

// False for a bad index or a point already taken, so the result must be checked before the point
// is used.
bool CP_Reserve(int index) {
    if (index < 0 || index >= level.numCombatPoints || level.combatPoints[index].occupied)
        return false;
    level.combatPoints[index].occupied = 1;
    return true;
}

// Does not ask who holds the point, so callers must release just what they reserved themselves.
bool CP_Release(int index) {
    if (index < 0 || index >= level.numCombatPoints || !level.combatPoints[index].occupied)
        return false;
    level.combatPoints[index].occupied = 0;
    return true;
}

// The field stores index + 1, so a zeroed NPC holds nothing: 0 gives -1, and 1 gives point 0.
int NPC_HeldCombatPoint(const gentity *npc) { return npc && npc->NPC ? npc->NPC->heldCombatPoint - 1 : -1; }

bool NPC_ClaimCombatPoint(int index) {
    const int held = NPC_HeldCombatPoint(g_npc);
    // The old point is let go first, so claiming the one already held succeeds again. If the new
    // claim fails, the NPC is left without a point.
    if (held >= 0) {
        CP_Release(held);
        // once let go the point is no longer ours: should the new claim fail, a later claim must
        // not free it again under the NPC that took it meanwhile
        g_npcInfo->heldCombatPoint = 0;
    }
    if (!CP_Reserve(index))
        return false;
    g_npcInfo->heldCombatPoint = index + 1;
    return true;
}

// Returns the nearest free point within 512 units that meets the flags, or -1. It does not reserve
// it; NPC_ClaimCombatPoint does that.
int NPC_FindCombatPoint(int flags) {
    vec3_t enemyPos = { 0, 0, 0 };
    gentity *enemy = g_npc->enemy;
    // Flanking makes no sense without a valid enemy, so that wish is dropped and the search goes
    // on.
    if (NPC_ValidEnemy(enemy))
        VectorCopy(enemy->currentOrigin, enemyPos);
    else
        flags &= ~CP_FLANK;
    // by integer squared distance; two points at the same distance count once, as the later one
    std::map<int, int> byDistance;
    for (int i = 0; i < level.numCombatPoints; i++) {
        const float dist = DistanceSquared(level.combatPoints[i].origin, g_npc->currentOrigin);
        if (dist <= 512.0f * 512.0f)
            byDistance[int(dist)] = i;
    }
    vec3_t fromEnemy;
    VectorSubtract(g_npc->currentOrigin, enemyPos, fromEnemy);
    VectorNormalize(fromEnemy);
    // A map runs in rising key order, so the first point to pass every test is the nearest.
    for (const auto &[dist, i] : byDistance) {
        const combatPoint_t &point = level.combatPoints[i];
        if (point.occupied)
            continue;
        // Kinds 1, 2 and 4 are allowed unless the caller excludes them, while a point of kind 8 is
        // refused unless the caller asks for it.
        if (((flags & CP_NO_KIND1) && (point.flags & 0x1)) || ((flags & CP_NO_KIND2) && (point.flags & 0x2)) ||
            ((flags & CP_NO_KIND4) && (point.flags & 0x4)) || ((point.flags & 0x8) && !(flags & CP_KIND8_TOO)))
            continue;
        if (flags & (CP_HIDDEN | CP_CLEAR)) {
            const bool seen = G_LineClearToEntity(point.origin, enemy);
            if (((flags & CP_HIDDEN) && seen) || ((flags & CP_CLEAR) && !seen))
                continue;
        }
        // 16384 is 128 units squared.
        const bool nearEnemy = DistanceSquared(point.origin, enemyPos) < 16384.0f;
        if ((flags & CP_NOT_NEAR_ENEMY) && nearEnemy)
            continue;
        if (flags & CP_FLANK) {
            vec3_t toPoint;
            VectorSubtract(g_npc->currentOrigin, point.origin, toPoint);
            VectorNormalize(toPoint);
            // Refuses points lying towards the enemy, within about 41 degrees. With the NPC at
            // (0,0) and the enemy at (400,0), point (200,50) gives 0.97 and is refused, while
            // (0,300) gives 0 and passes.
            if (DotProduct(fromEnemy, toPoint) >= 0.75f || nearEnemy)
                continue;
        }
        return i;
    }
    return -1;
}

// A simpler search than NPC_FindCombatPoint: it ignores kinds and reaches up to 4096 units, but
// the point must be in the NPC's visible set. It reserves nothing either.
int NPC_NearestCombatPoint(bool needEnemyVisibility, bool towardEnemy) {
    gentity *enemy = g_npc->enemy;
    // Both wishes are about the enemy, so without one there is no answer.
    if ((needEnemyVisibility || towardEnemy) && !enemy)
        return -1;
    int best = -1;
    float bestDist = FAR_SQUARED;
    for (int i = 0; i < level.numCombatPoints; i++) {
        const combatPoint_t &point = level.combatPoints[i];
        if (point.occupied || !InVisibleSet(g_npc, point.origin))
            continue;
        if (needEnemyVisibility && !InVisibleSet(enemy, point.origin))
            continue;
        if (towardEnemy) {
            vec3_t fromEnemy, fromPoint;
            VectorSubtract(g_npc->currentOrigin, enemy->currentOrigin, fromEnemy);
            VectorSubtract(g_npc->currentOrigin, point.origin, fromPoint);
            // Keeps points on the enemy's side of the NPC. With the enemy at (400,0) from it,
            // (100,300) gives a positive product and passes, while (-100,300) is refused.
            if (DotProduct(fromEnemy, fromPoint) <= 0)
                continue;
        }
        const float dist = DistanceSquared(point.origin, g_npc->currentOrigin);
        // At equal distance the point with the lower index stays, unlike in NPC_FindCombatPoint,
        // where the later one does.
        if (dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}
