// Entity spots, the current NPC's turning and aim error, facing, the enemy refresh of the
// per-team behaviours, the client look target and the behaviour-set scripts.
#include "npc/npc_spots.h"
#include "npc/npc_combat.h"
#include "npc/npc_senses.h"
#include "game/g_player.h"
#include "script/q3_local.h"
#include "shared/q_string.h"

#include <cmath>

namespace {

int Angle16(float degrees) { return int(degrees * (65536.0f / 360.0f)) & 65535; }
float Degrees16(int angle) { return float(angle) * (360.0f / 65536.0f); }
float AngleDelta(float a, float b) { return AngleNormalize180(a - b); }
int Random15() { return rand() & 0x7fff; }
int RandomRange(int low, int high) { return low + ((Random15() * (high - low + 1)) >> 15); }
float RandomFraction() { return float(Random15()) / 32767.0f; }
float RandomBetween(float low, float high) { return low + (high - low) * RandomFraction(); }

// The roll of the command is the view's own: the AI never rolls.
void HoldRoll() {
    g_npcCmd.angles[2] = Angle16(g_npcClient->ps.viewangles[2]) - g_npcClient->ps.delta_angles[2];
}

// The pitch and yaw the view turns to this call: the locked pair while the lock holds, else the
// desired pair, which then becomes the locked one.
void TurnTargets(float *pitch, float *yaw, bool doPitch, bool doYaw) {
    if (level.time < g_npcInfo->angleLockTime) {
        *pitch = float(NPC_GetScriptField(g_npc, NPCF_LOCKED_PITCH));
        *yaw = float(NPC_GetScriptField(g_npc, NPCF_LOCKED_YAW));
        return;
    }
    *pitch = float(NPC_GetScriptField(g_npc, NPCF_DESIRED_PITCH));
    *yaw = g_npcInfo->desiredYaw;
    if (doPitch)
        NPC_SetScriptField(g_npc, NPCF_LOCKED_PITCH, *pitch);
    if (doYaw)
        NPC_SetScriptField(g_npc, NPCF_LOCKED_YAW, *yaw);
}

// Moves d toward zero by at most step.
float Approach(float d, float step) {
    if (d > 0)
        return d > step ? d - step : 0.0f;
    return d < -step ? d + step : 0.0f;
}

} // namespace

// ---- entity spots

void G_GetEntitySpot(gentity *ent, int spot, vec3_t point) {
    if (!ent)
        return;
    G_UpdateViewHeight(ent);
    switch (spot) {
    case SPOT_ORIGIN:
        if (VectorLength(ent->currentOrigin) == 0.0f) {
            // a brush entity keeps its origin at zero: the middle of its box is where it is
            for (int i = 0; i < 3; i++)
                point[i] = (ent->absmin[i] + ent->absmax[i]) * 0.5f;
        } else {
            VectorCopy(ent->currentOrigin, point);
        }
        break;
    case SPOT_HEAD:
    case SPOT_HEAD_LEAN:
        if (ent->client && VectorLength(ent->client->eyePoint) != 0.0f) {
            VectorCopy(ent->client->eyePoint, point);
        } else {
            VectorCopy(ent->currentOrigin, point);
            if (ent->client)
                point[2] += float(ent->client->ps.viewheight);
        }
        if (spot == SPOT_HEAD_LEAN)
            G_ApplyLeanOffset(ent, point);
        break;
    case SPOT_WEAPON: {
        vec3_t forward, right, up;
        const bool aimed = g_npcInfo && g_npc == ent && VectorLength(g_npcInfo->aimAngles) != 0.0f;
        if (aimed)
            AngleVectors(g_npcInfo->aimAngles, forward, right, up);
        else if (ent->client)
            AngleVectors(ent->client->ps.viewangles, forward, right, up);
        else
            AngleVectors(ent->currentAngles, forward, right, up);
        G_WeaponMuzzlePoint(ent, forward, right, up, point, 0);
        break;
    }
    case SPOT_CHEST:
        VectorCopy(ent->currentOrigin, point);
        point[2] = ent->currentOrigin[2] + 0.5f * ent->mins[2];
        break;
    default:
        VectorCopy(ent->currentOrigin, point);
        break;
    }
}

// ---- turning

bool NPC_UpdateAngles(bool doPitch, bool doYaw) {
    float target[2];
    TurnTargets(&target[PITCH], &target[YAW], doPitch, doYaw);
    float speed = float(NPC_GetScriptField(g_npc, NPCF_YAW_SPEED));
    if (g_npcInfo->turnScale != 0.0f)
        speed *= g_npcInfo->turnScale / 6.0f;
    const float step = (3.0f * speed + 60.0f) * 0.05f;
    bool facing = true;
    const bool asked[2] = { doPitch, doYaw };
    for (int axis = PITCH; axis <= YAW; axis++) {
        if (!asked[axis])
            continue;
        float d = AngleDelta(g_npcClient->ps.viewangles[axis], target[axis]);
        if (std::fabs(d) > 0.01f) {
            d = Approach(d, step);
            facing = false;
        }
        g_npcCmd.angles[axis] = Angle16(target[axis] + d) - g_npcClient->ps.delta_angles[axis];
    }
    HoldRoll();
    return facing;
}

bool NPC_UpdateAimAngles(bool doPitch, bool doYaw) {
    float target[2];
    TurnTargets(&target[PITCH], &target[YAW], doPitch, doYaw);
    if (g_npcInfo->aimJitterUntil < level.time) {
        const float spread = float(6 - g_npcInfo->aim);
        if (RandomRange(0, 1) == 0)
            g_npcInfo->yawJitter = RandomBetween(-1, 1) * spread;
        if (RandomRange(0, 1) == 0)
            g_npcInfo->pitchJitter = RandomBetween(-1, 1) * spread;
        g_npcInfo->aimJitterUntil = level.time + 250 + RandomRange(0, 1750);
    }
    const float jitter[2] = { g_npcInfo->pitchJitter, g_npcInfo->yawJitter };
    const bool asked[2] = { doPitch, doYaw };
    bool facing = true;
    for (int axis = PITCH; axis <= YAW; axis++) {
        if (!asked[axis])
            continue;
        float d = AngleDelta(g_npcClient->ps.viewangles[axis], target[axis]);
        if (d != 0.0f)
            facing = false;
        d = Approach(d, 7.0f);
        g_npcCmd.angles[axis] = Angle16(target[axis] + d + jitter[axis]) - g_npcClient->ps.delta_angles[axis];
    }
    HoldRoll();
    return facing;
}

void NPC_AimJitter(vec3_t point) {
    gentity *enemy = g_npc->enemy;
    if (g_npcInfo->aimJitterUntil < level.time && enemy) {
        g_npcInfo->aimOffset[0] = 0.3f * RandomBetween(enemy->mins[0], enemy->maxs[0]);
        g_npcInfo->aimOffset[1] = 0.3f * RandomBetween(enemy->mins[1], enemy->maxs[1]);
        if (enemy->maxs[2] > 0)
            g_npcInfo->aimOffset[2] = -RandomFraction() * enemy->maxs[2];
    }
    VectorAdd(point, g_npcInfo->aimOffset, point);
}

void NPC_TurnAimAngles(const vec3_t angles, bool doPitch, bool doYaw) {
    const float step = 8.0f * float(g_npcInfo->aim) + 6.0f;
    if (doYaw) {
        const float d = Approach(AngleDelta(g_npcInfo->aimAngles[YAW], angles[YAW]), step);
        g_npcInfo->aimAngles[YAW] = AngleNormalize180(angles[YAW] + d);
    }
    if (doPitch) {
        const float d = Approach(AngleDelta(g_npcInfo->aimAngles[PITCH], angles[PITCH]), step);
        g_npcInfo->aimAngles[PITCH] = AngleNormalize180(angles[PITCH] + d);
    }
}

// ---- facing

bool NPC_FaceSpot(const vec3_t point, bool doPitch) {
    vec3_t eye, dir, angles;
    G_GetEntitySpot(g_npc, SPOT_HEAD, eye);
    VectorSubtract(point, eye, dir);
    VectorToAngles(dir, angles);
    g_npcInfo->desiredYaw = angles[YAW];
    NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, angles[PITCH]);
    NPC_UpdateAngles(true, true);
    const float yaw = Degrees16(g_npcCmd.angles[YAW] + g_npcClient->ps.delta_angles[YAW]);
    if (std::fabs(AngleNormalize180(yaw - angles[YAW])) > 2.0f)
        return false;
    if (doPitch) {
        // both pitches come in different turns of the circle (the command's as 0..360, the
        // direction's as -360..0): compared raw, an NPC would never face a spot below its eyes
        const float pitch = AngleNormalize180(Degrees16(g_npcCmd.angles[PITCH] + g_npcClient->ps.delta_angles[PITCH]));
        if (std::fabs(pitch - AngleNormalize180(angles[PITCH])) > 2.0f)
            return false;
    }
    return true;
}

bool NPC_FaceEntity(gentity *ent, bool doPitch) {
    vec3_t head;
    G_GetEntitySpot(ent, SPOT_HEAD, head);
    return NPC_FaceSpot(head, doPitch);
}

bool NPC_FaceEnemy(bool doPitch) { return g_npc->enemy && NPC_FaceEntity(g_npc->enemy, doPitch); }

bool NPC_CanShootEnemy() {
    if (g_npcInfo->aiFlags & AI_DONT_FIRE)
        return false;
    return NPC_FaceEnemy(true) && NPC_HasClearShot(g_npc->enemy);
}

// ---- seeing an enemy

bool NPC_CanSee(gentity *ent) {
    vec3_t d;
    VectorSubtract(ent->currentOrigin, g_npc->currentOrigin, d);
    const float range = float(NPC_GetScriptField(g_npc, NPCF_VISRANGE));
    if (DotProduct(d, d) > range * range)
        return false;
    return NPC_InViewCone(ent, g_npc, int(NPC_GetScriptField(g_npc, NPCF_HFOV)),
                          int(NPC_GetScriptField(g_npc, NPCF_VFOV))) &&
           NPC_EyesClearToEntity(ent);
}

int NPC_FindNearestVisibleEnemy(gentity *self) {
    const float range = float(NPC_GetScriptField(g_npc, NPCF_VISRANGE));
    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        mins[i] = self->currentOrigin[i] - range;
        maxs[i] = self->currentOrigin[i] + range;
    }
    enum { MAX_NEAR = 256 };
    gentity *list[MAX_NEAR];
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, MAX_NEAR);
    int best = -1, bestDist = 0;
    for (int n = 0; n < count && n < MAX_NEAR; n++) {
        gentity *e = list[n];
        if (e == self || !NPC_ValidEnemy(e) || !NPC_CanSee(e))
            continue;
        vec3_t d;
        VectorSubtract(e->currentOrigin, self->currentOrigin, d);
        const int dist = int(DotProduct(d, d));
        if (best < 0 || dist < bestDist) {
            best = e->state.number;
            bestDist = dist;
        }
    }
    return best;
}

gentity *NPC_FindEnemyOrAlertOwner(gentity *self) {
    const int nearest = NPC_FindNearestVisibleEnemy(self);
    if (nearest >= 0)
        return &gameEntities[nearest];
    const int index = NPC_PickAlert();
    if (index < 0)
        return nullptr;
    const alertEvent_t &alert = level.alertEvents[index];
    if (alert.level != 2 || !alert.owner || alert.owner == self)
        return nullptr;
    if (alert.owner == &gameEntities[0])
        return alert.owner;
    if (alert.owner->client && self->client && alert.owner->client->playerTeam == self->client->playerTeam)
        return alert.owner->enemy;
    return nullptr;
}

bool NPC_SeekEnemy() {
    if (g_npc->svFlags & SVF_IGNORE_ENEMIES) {
        NPC_DropEnemy(g_npc);
        return false;
    }
    if (g_npc->enemy && NPC_IsTeamEnemy(g_npc->enemy) && (g_npc->svFlags & SVF_LOCK_ENEMY))
        return true;
    // The player who comes nearer than the enemy it fights draws its fire. Only an NPC already
    // fighting compares: one without an enemy finds one by its team below, so a crew member never
    // turns on the player just for standing in view.
    gentity *player = &gameEntities[0];
    if (g_npc->enemy && g_npc->enemy != player && player->isUsed && player->client &&
        NPC_InViewCone(player, g_npc, int(NPC_GetScriptField(g_npc, NPCF_HFOV)),
                       int(NPC_GetScriptField(g_npc, NPCF_VFOV)))) {
        vec3_t toPlayer, toEnemy;
        VectorSubtract(player->currentOrigin, g_npc->currentOrigin, toPlayer);
        VectorSubtract(g_npc->enemy->currentOrigin, g_npc->currentOrigin, toEnemy);
        if (DotProduct(toPlayer, toPlayer) < DotProduct(toEnemy, toEnemy)) {
            NPC_AssignEnemy(g_npc, player);
            if (g_npc->enemy == player)
                return true;
        }
    }
    g_npc->svFlags &= ~SVF_LOCK_ENEMY;
    if (g_npc->enemy && NPC_ValidEnemy(g_npc->enemy))
        return true;
    gentity *found = NPC_FindEnemyOrAlertOwner(g_npc);
    if (found && NPC_ValidEnemy(found)) {
        NPC_AssignEnemy(g_npc, found);
        return g_npc->enemy == found;
    }
    return false;
}

bool NPC_IsDisguised(const gentity *ent) { return ent && ent->client && ent->client->playerTeam == TEAM_DISGUISE; }

bool NPC_IsTeamEnemy(gentity *ent) {
    return ent && ent->client && !(ent->flags & FL_NOTARGET) && ent->health > 0 && g_npcClient &&
           g_npcClient->enemyTeam != 0 && ent->client->playerTeam == g_npcClient->enemyTeam;
}

// ---- look targets

void NPC_SetLookTarget(gentity *ent, int target, int endTime) {
    if (!ent || !ent->client)
        return;
    ent->client->lookTarget = target;
    ent->client->lookTargetTime = endTime;
}

void NPC_ClearLookTarget(gentity *ent) { NPC_SetLookTarget(ent, ENTITYNUM_WORLD, 0); }

bool NPC_CheckLookTarget(gentity *ent) {
    if (!ent || !ent->client)
        return false;
    const gameClient_t *client = ent->client;
    if (client->lookTarget >= 0 && client->lookTarget < ENTITYNUM_MAX_NORMAL &&
        gameEntities[client->lookTarget].isUsed &&
        (client->lookTargetTime == 0 || client->lookTargetTime >= level.time))
        return true;
    NPC_ClearLookTarget(ent);
    return false;
}

// ---- behaviour sets

const behaviorSetName_t behaviorSetNames[36] = {
    { "spawnscript", BSET_SPAWN },       { "idlescript", BSET_IDLE },
    { "touchscript", BSET_TOUCH },       { "usescript", BSET_USE },
    { "awakescript", BSET_AWAKE },       { "angerscript", BSET_ANGER },
    { "attackscript", BSET_ATTACK },     { "victoryscript", BSET_VICTORY },
    { "lostenemyscript", BSET_LOSTENEMY }, { "painscript", BSET_PAIN },
    { "fleescript", BSET_FLEE },         { "deathscript", BSET_DEATH },
    { "delayedscript", BSET_DELAYED },   { "blockedscript", BSET_BLOCKED },
    { "bumpedscript", BSET_BUMPED },     { "stuckscript", BSET_STUCK },
    { "ffirescript", BSET_FFIRE },       { "ffdeathscript", BSET_FFDEATH },
    { "BSET_SPAWN", BSET_SPAWN },        { "BSET_IDLE", BSET_IDLE },
    { "BSET_TOUCH", BSET_TOUCH },        { "BSET_USE", BSET_USE },
    { "BSET_AWAKE", BSET_AWAKE },        { "BSET_ANGER", BSET_ANGER },
    { "BSET_ATTACK", BSET_ATTACK },      { "BSET_VICTORY", BSET_VICTORY },
    { "BSET_LOSTENEMY", BSET_LOSTENEMY }, { "BSET_PAIN", BSET_PAIN },
    { "BSET_FLEE", BSET_FLEE },          { "BSET_DEATH", BSET_DEATH },
    { "BSET_DELAYED", BSET_DELAYED },    { "BSET_BLOCKED", BSET_BLOCKED },
    { "BSET_BUMPED", BSET_BUMPED },      { "BSET_STUCK", BSET_STUCK },
    { "", -1 },                          { "BSET_INVALID", -1 },
};

void G_RunBehaviorSetScript(gentity *ent, int bset) {
    // an index from outside the set names no slot: nothing to run
    if (!ent || bset < 0 || bset >= NUM_BSETS)
        return;
    const char *name = ent->behaviorSet[bset];
    if (!name || !name[0])
        return;
    const int state = ent->NPC ? NPC_BStateForName(name) : -1;
    if (state >= 0) {
        NPC_SetScriptField(ent, NPCF_TEMP_BSTATE, 0);
        ent->NPC->behaviorState = state;
        return;
    }
    Q3_LogMessage(Q3_LOG_INFO, "%s attempting to run bSet %s (%s)\n", Q3_TargetName(ent), behaviorSetNames[bset].name,
                  name);
    char path[MAX_SCRIPT_NAME];
    Com_sprintf(path, sizeof path, "%s/%s", SCRIPT_FOLDER, name);
    Q3_StartScript(ent, path);
}
