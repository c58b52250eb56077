// The player state of the frame: interpolated between snapshots at normal speed, predicted from
// the unacknowledged user commands when the game runs slowed down, and the events, kicks and
// warnings that fire when it changes.
#include "cgame/cg_local.h"
#include "bg/bg_animation.h"
#include "bg/bg_trajectory.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Rebuilt by CG_CollectSolidEntities and read by the traces and content tests of the player move.
// The first numSolids entries are valid; they point into cg_entities, so the list must be
// collected again when the snapshot changes.
centity_t *solidList[MAX_CG_SOLIDS];
int numSolids;

pmove_t cg_pmove;

// Narrows a trace that already holds a result: tr must come in filled, as CG_TraceMove does with
// the world trace, because an entity replaces it only with a shorter fraction or when the move is
// wholly inside that entity.
void ClipTraceToSolids(const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end,
                       traceResult_t *tr, int skipNumber, int mask) {
    for (int i = 0; i < numSolids; i++) {
        centity_t *cent = solidList[i];
        const entityState *ent = &cent->currentState;
        if (ent->number == skipNumber || ent->eType == ET_PUSH_TRIGGER || ent->eType == ET_TELEPORT_TRIGGER)
            continue;
        int cmodel;
        vec3_t origin, angles;
        // A brush model is placed where its trajectory puts it at the snapshot's server time, the
        // same moment the replayed player state starts from. A box entity uses its lerped origin
        // and no rotation.
        if (ent->solid == SOLID_BMODEL) {
            cmodel = cgi_InlineModelHandle(ent->modelindex);
            VectorCopy(cent->lerpAngles, angles);
            EvaluateTrajectory(&ent->pos, cg.snap->serverTime, origin);
        } else {
            // The box is packed into one integer: half-width in the low byte, depth below the
            // origin in the next, height plus 32 in the third. For 4724751 that gives x = 15, zd =
            // 24 and zu = 72 - 32 = 40, so the box runs from (-15, -15, -24) to (15, 15, 40).
            const int x = ent->solid & 255;
            const int zd = (ent->solid >> 8) & 255;
            const int zu = ((ent->solid >> 16) & 255) - 32;
            const vec3_t bmins = { float(-x), float(-x), float(-zd) };
            const vec3_t bmaxs = { float(x), float(x), float(zu) };
            cmodel = cgi_BoxModelHandle(bmins, bmaxs);
            VectorClear(angles);
            VectorCopy(cent->lerpOrigin, origin);
        }
        traceResult_t trace;
        cgi_BoxTraceTransformed(&trace, start, end, mins, maxs, cmodel, mask, origin, angles);
        if (trace.allsolid || trace.fraction < tr->fraction) {
            trace.entityNum = ent->number;
            *tr = trace;
        } else if (trace.startsolid) {
            tr->startsolid = qtrue;
        }
        if (tr->allsolid)
            return;
    }
}

// Starts from a copy of the older snapshot, so fields not blended below keep its values. With
// grabAngles the view comes from the newest user command instead of being blended, so turning does
// not wait for a snapshot.
void InterpolateLocalPlayer(bool grabAngles) {
    playerState *out = &cg.predictedPlayerState;
    const snapshot *prev = cg.snap, *next = cg.nextSnap;
    *out = prev->ps;
    if (grabAngles) {
        usercmd cmd;
        cgi_FetchUserCommand(cgi_LatestCommandNumber(), &cmd);
        BG_ApplyViewAngles(out, &cmd, nullptr);
    }
    // A teleport must not be smeared into a slide, and equal snapshot times would divide by zero
    // below.
    if (cg.nextFrameTeleport || !next || next->serverTime <= prev->serverTime)
        return;
    // With snapshots at 1000 and 1050 and cg.time at 1020, f is 0.4.
    const float f = float(cg.time - prev->serverTime) / float(next->serverTime - prev->serverTime);
    int i = next->ps.bobCycle;
    // From 250 to 4, i becomes 260, so halfway gives 255 rather than running backwards to 127.
    if (i < prev->ps.bobCycle)
        i += 256;   // the cycle wrapped between the two snapshots
    out->bobCycle = int(float(prev->ps.bobCycle) + f * float(i - prev->ps.bobCycle));
    for (int k = 0; k < 3; k++) {
        out->origin[k] = prev->ps.origin[k] + f * (next->ps.origin[k] - prev->ps.origin[k]);
        out->velocity[k] = prev->ps.velocity[k] + f * (next->ps.velocity[k] - prev->ps.velocity[k]);
        if (!grabAngles)
            out->viewangles[k] = LerpAngle(prev->ps.viewangles[k], next->ps.viewangles[k], f);
    }
}

void PredictItemPickup(centity_t *cent) {
    playerState *ps = &cg.predictedPlayerState;
    // Several commands may be replayed in one frame; this keeps the item from being taken again by
    // the later ones.
    if (cent->pickupTime == cg.time)
        return;
    if (!BG_PlayerOverlapsItem(ps, &cent->currentState, cg.time))
        return;
    if (!BG_CanItemBeGrabbed(&cent->currentState, ps))
        return;
    BG_AddPlayerEvent(EV_ITEM_PICKUP, cent->currentState.modelindex, ps);
    cent->currentState.eFlags |= ES_NOT_DRAWN;
    cent->pickupTime = cg.time;
    const int itemNum = cent->currentState.modelindex;
    if (unsigned(itemNum) >= ITM_NUM_ITEMS)   // an item number the table does not hold picks up nothing more
        return;
    const itemEntry_t &item = itemList[itemNum];
    if (item.itemType == IT_WEAPON && unsigned(item.itemTag) < WP_NUM_WEAPONS) {
        ps->stats[STAT_WEAPONS] |= 1 << item.itemTag;
        const int ammoType = weaponData[item.itemTag].ammotype;
        // One round stands in when the player has none. The next prediction starts again from the
        // snapshot's state, so this count is provisional.
        if (unsigned(ammoType) < MAX_AMMO && !ps->ammo[ammoType])
            ps->ammo[ammoType] = 1;
    }
}

// Runs after each replayed move, since it tests the bounds in cg_pmove, which
// CG_PredictLocalPlayer zeroes and does not fill itself. Spectators pass through teleporters but
// neither pick up items nor get pushed.
void PredictTriggerTouches() {
    playerState *ps = &cg.predictedPlayerState;
    if (ps->stats[STAT_HEALTH] <= 0)
        return;
    if (ps->pm_type != PM_NORMAL && ps->pm_type != PM_SPECTATOR)
        return;
    const bool spectator = ps->pm_type == PM_SPECTATOR;
    for (int i = 0; i < cg.snap->numEntities && i < MAX_GENTITIES; i++) {
        const int number = cg.snap->entities[i].number;
        if (unsigned(number) >= MAX_GENTITIES)
            continue;
        centity_t *cent = &cg_entities[number];
        const entityState *ent = &cent->currentState;
        if (ent->eType == ET_ITEM && !spectator) {
            PredictItemPickup(cent);
            continue;
        }
        if (ent->eType != ET_PUSH_TRIGGER && ent->eType != ET_TELEPORT_TRIGGER)
            continue;
        if (ent->solid != SOLID_BMODEL)
            continue;
        const int cmodel = cgi_InlineModelHandle(ent->modelindex);
        if (!cmodel)
            continue;
        traceResult_t trace;
        // Start and end are the same point, so this is an overlap test: startsolid tells whether
        // the player's box touches the trigger.
        cgi_BoxTrace(&trace, ps->origin, ps->origin, cg_pmove.mins, cg_pmove.maxs, cmodel, -1);
        if (!trace.startsolid)
            continue;
        if (ent->eType == ET_TELEPORT_TRIGGER)
            cg.hyperspace = 1;
        else if (!spectator)
            VectorCopy(ent->origin2, ps->velocity);
    }
}

// Called just before the newest command is replayed, when the predicted state should match what
// the last frame ended with. The difference is stored as an error that fades, so a correction does
// not jump.
void SettlePredictionError(const playerState &oldPlayerState) {
    if (cg.thisFrameTeleport) {
        VectorClear(cg.predictedError);
        cg.thisFrameTeleport = 0;
        return;
    }
    vec3_t adjusted, delta;
    // The old position was carried along its mover up to the last frame's time, so the new one is
    // moved to that same time before they are compared.
    CG_AdjustForMover(cg.predictedPlayerState.origin, cg.predictedPlayerState.groundEntityNum,
                      cg.snap->serverTime, cg.oldTime, adjusted);
    VectorSubtract(oldPlayerState.origin, adjusted, delta);
    if (sqrtf(DotProduct(delta, delta)) <= 0.1f)
        return;
    // What remains of the earlier error is added to the new one. With a decay of 100 and 25 ms
    // elapsed, f is 0.75. The integer test also keeps a zero decay out of the division.
    if (cg_errordecay.integer) {
        float f = (cg_errordecay.value - float(cg.time - cg.predictedErrorTime)) / cg_errordecay.value;
        if (f < 0)
            f = 0;
        VectorMA(delta, f, cg.predictedError, delta);
    }
    cg.predictedErrorTime = cg.oldTime;
    VectorCopy(delta, cg.predictedError);
}

void DamageKick(int yawByte, int pitchByte, int damage) {
    const int health = cg.snap->ps.stats[STAT_HEALTH];
    // The kick weakens as health rises above 40, then is held between 5 and 10. At health 100,
    // damage 20 gives 20 * 0.4 = 8; at health 40 or less the same hit is cut to 10.
    const float scale = health < 40 ? 1.0f : 40.0f / float(health);
    float kick = float(damage) * scale;
    if (kick < 5)
        kick = 5;
    if (kick > 10)
        kick = 10;
    // Both bytes at 255 mark damage without a direction: the indicator is centred and the view
    // only pitches.
    if (yawByte == 255 && pitchByte == 255) {
        cg.damageX = 0;
        cg.damageY = 0;
        cg.v_dmg_roll = 0;
        cg.v_dmg_pitch = -kick;
    } else {
        const vec3_t angles = { float(pitchByte) / 255.0f * 360.0f, float(yawByte) / 255.0f * 360.0f, 0 };
        vec3_t forward, dir;
        AngleVectors(angles, forward, nullptr, nullptr);
        VectorScale(forward, -1, dir);
        float front = DotProduct(dir, cg.refdef.viewAxis[0]);
        const float left = DotProduct(dir, cg.refdef.viewAxis[1]);
        const float up = DotProduct(dir, cg.refdef.viewAxis[2]);
        float dist = sqrtf(front * front + left * left);
        if (dist < 0.1f)
            dist = 0.1f;
        cg.v_dmg_pitch = -kick * front;
        cg.v_dmg_roll = kick * left;
        // Done after the pitch kick has used the real value. A hit from the side or behind would
        // otherwise divide by zero or flip the sign: front -0.5 and left 0.3 give -0.3 / 0.1 = -3,
        // clamped to -1.
        if (front <= 0.1f)
            front = 0.1f;
        cg.damageX = -left / front;
        cg.damageY = up / dist;
        cg.damageX = cg.damageX < -1 ? -1 : cg.damageX > 1 ? 1 : cg.damageX;
        cg.damageY = cg.damageY < -1 ? -1 : cg.damageY > 1 ? 1 : cg.damageY;
    }
    cg.damageValue = kick;
    // This is an end time, 500 ms ahead on the client clock, while damageTime below is a start on
    // the server clock.
    cg.v_dmg_time = float(cg.time + 500);
    cg.damageTime = float(cg.snap->serverTime);
}

void WarnLowAmmo() {
    if (unsigned(cg.weaponSelect) >= WP_NUM_WEAPONS)
        return;
    const weaponDef_t &w = weaponData[cg.weaponSelect];
    const int ammo = unsigned(w.ammotype) < MAX_AMMO ? cg.snap->ps.ammo[w.ammotype] : 0;
    if (ammo > w.ammolowcount) {
        cg.lowAmmoWarning = 0;
        return;
    }
    const int previous = cg.lowAmmoWarning;
    // Level 1 is low and 2 is empty. The sound plays when the level changes, so once on running
    // low and again on running out, not every frame.
    cg.lowAmmoWarning = ammo == 0 ? 2 : 1;
    if (cg.lowAmmoWarning != previous)
        cgi_StartLocalSound(cgLevel.media.noAmmoSound, 8);
}

} // namespace

void CG_CollectSolidEntities() {
    numSolids = 0;
    if (!cg.snap)
        return;
    for (int i = 0; i < cg.snap->numEntities && i < MAX_GENTITIES; i++) {
        const int number = cg.snap->entities[i].number;
        // The unsigned comparison rejects negative numbers as well.
        if (unsigned(number) > ENTITYNUM_MAX_NORMAL - 1)
            continue;
        centity_t *cent = &cg_entities[number];
        if (cent->gent && cent->gent->state.solid)
            solidList[numSolids++] = cent;
    }
}

// The trace callback of the player move: the world is traced first, as model 0, and its result is
// then narrowed by the solid entities.
void CG_TraceMove(traceResult_t *result, const vec3_t start, const vec3_t mins, const vec3_t maxs,
                  const vec3_t end, int skipNumber, int mask) {
    traceResult_t t;
    cgi_BoxTrace(&t, start, end, mins, maxs, 0, mask);
    t.entityNum = t.fraction != 1.0f ? ENTITYNUM_WORLD : ENTITYNUM_NONE;
    ClipTraceToSolids(start, mins, maxs, end, &t, skipNumber, mask);
    *result = t;
}

int CG_ContentsAtPoint(const vec3_t point, int skipNumber) {
    int contents = cgi_ContentsAt(point, 0);
    for (int i = 0; i < numSolids; i++) {
        const centity_t *cent = solidList[i];
        const entityState *ent = &cent->currentState;
        // Box entities add no contents here; brush models do.
        if (ent->number == skipNumber || ent->solid != SOLID_BMODEL)
            continue;
        const int cmodel = cgi_InlineModelHandle(ent->modelindex);
        if (!cmodel)
            continue;
        contents |= cgi_ContentsAtTransformed(point, cmodel, ent->origin, ent->angles);
    }
    return contents;
}

void CG_PredictLocalPlayer() {
    cg.hyperspace = 0;
    // The first frame has no earlier prediction, so the snapshot seeds the state that later
    // comparisons read.
    if (!cg.validPPS) {
        cg.validPPS = 1;
        cg.predictedPlayerState = cg.snap->ps;
    }
    if (timescale.value >= 1.0f) {
        // While following another player the local commands do not steer the view, so the angles
        // are blended from the snapshots.
        InterpolateLocalPlayer(!(cg.snap->ps.pm_flags & PMF_FOLLOW));
        return;
    }

    memset(&cg_pmove, 0, sizeof cg_pmove);
    cg_pmove.ps = &cg.predictedPlayerState;
    cg_pmove.tracemask = MASK_PLAYERSOLID;
    cg_pmove.gent = nullptr;
    cg_pmove.trace = CG_TraceMove;
    cg_pmove.pointContents = CG_ContentsAtPoint;

    const playerState oldPlayerState = cg.predictedPlayerState;
    const int current = cgi_LatestCommandNumber();
    const int base = cg.snap->commandNumber;
    // The commands to replay are no longer all held, so the last prediction is kept unchanged.
    if (current - base > CMD_BACKUP_WINDOW)
        return;
    cg.predictedPlayerState = cg.snap->ps;
    if (base >= current)
        return;

    // Replays each command after the one the snapshot has acknowledged: base 100 and current 103
    // run 101, 102 and 103, with the error settled before 103.
    for (int n = base + 1; n <= current; n++) {
        if (n == current)
            SettlePredictionError(oldPlayerState);
        if (!cgi_FetchUserCommand(n, &cg_pmove.cmd))
            break;
        cg_pmove.useEvent = 0;
        BG_PlayerMove(&cg_pmove);
        PredictTriggerTouches();
    }

    CG_AdjustForMover(cg.predictedPlayerState.origin, cg.predictedPlayerState.groundEntityNum, cg.snap->serverTime,
                      cg.time, cg.predictedPlayerState.origin);
    // The transition may overwrite the old state when the client changes, so it gets a copy it can
    // write to.
    playerState old = oldPlayerState;
    CG_PlayerStateTransition(&cg.predictedPlayerState, &old);
}

void CG_OnRespawn() {
    cg.thisFrameTeleport = 1;
    cg.weaponSelectTime = cg.time;
    cg.weaponSelect = cg.snap->ps.weapon;
}

void CG_PlayerStateTransition(playerState *ps, playerState *ops) {
    // The flag is toggled by a teleport, so a change in either direction counts.
    cg.thisFrameTeleport = ((ps->eFlags ^ ops->eFlags) & ES_TELEPORTED) != 0;
    // Now watching another client: copying the new state over the old makes the comparisons below
    // find no difference, so no kick, respawn or event fires for the switch.
    if (ps->clientNum != ops->clientNum) {
        cg.thisFrameTeleport = 1;
        *ops = *ps;
    }
    if (ps->damageEvent != ops->damageEvent && ps->damageCount)
        DamageKick(ps->damageYaw, ps->damagePitch, ps->damageCount);
    if (ps->persistant[PERS_SPAWN_COUNT] != ops->persistant[PERS_SPAWN_COUNT])
        CG_OnRespawn();
    WarnLowAmmo();

    // Events sit in two slots picked by the low bit of the sequence. If the sequence goes from 4
    // to 5, entry 4 fires as new, while entry 3 fires only if its slot now holds a different
    // event. Comparing with the last prediction keeps replayed commands from repeating events
    // already fired.
    for (int i = ps->eventSequence - MAX_PS_EVENTS; i < ps->eventSequence; i++) {
        if (ps->events[i & 1] != ops->events[i & 1] || i >= ops->eventSequence) {
            if (unsigned(ps->clientNum) >= MAX_GENTITIES)
                continue;
            centity_t *cent = &cg_entities[ps->clientNum];
            cent->currentState.event = ps->events[i & 1];
            cent->currentState.eventParm = ps->eventParms[i & 1];
            CG_EntityEvent(cent, cent->lerpOrigin);
        }
    }

    if (ps->viewheight != ops->viewheight && !cg.nextFrameTeleport) {
        cg.duckChange = float(ps->viewheight - ops->viewheight);
        cg.duckTime = cg.time;
    }
}

// Snaps a player entity to its current state: animations restart, position and angles are
// evaluated at cg.time, and turning starts from the new facing, so nothing is blended from where
// it was before.
void ResetPlayerEntity(centity_t *cent) {
    cent->trailTime = -99999;
    cent->footstepCounter = 0;
    cent->legs.animationNumber = cent->currentState.legsAnim;
    cent->torso.animationNumber = cent->currentState.torsoAnim;
    const clientInfo_t *ci = nullptr;
    // Client numbers of zero or below use the local player's info; others use their game client's.
    // With neither, ci stays null and is passed on as such.
    if (cent->currentState.clientNum <= 0)
        ci = &cgLevel.playerClientInfoWords;
    else if (cent->gent && cent->gent->client)
        ci = &cent->gent->client->clientInfo;
    CG_ResetPlayerAnimation(cent, ci);

    EvaluateTrajectory(&cent->currentState.pos, cg.time, cent->lerpOrigin);
    EvaluateTrajectory(&cent->currentState.apos, cg.time, cent->lerpAngles);
    VectorCopy(cent->lerpOrigin, cent->rawOrigin);
    VectorCopy(cent->lerpAngles, cent->rawAngles);

    // The frames the reset chose stay; only the turning starts afresh.
    for (lerpFrame_t *lf : { &cent->legs, &cent->torso }) {
        lf->yawing = lf->pitching = 0;
        lf->pitchAngle = 0;
    }
    cent->legs.yawAngle = cent->lerpAngles[1];
    cent->torso.yawAngle = cent->lerpAngles[1];
    cent->torso.pitchAngle = cent->lerpAngles[0];

    if (cg_debugposition.integer)
        CG_PrintMessage("%i ResetPlayerEntity yaw=%i\n", cent->currentState.number, int(cent->torso.yawAngle));
}
