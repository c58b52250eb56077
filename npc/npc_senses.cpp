// What an NPC perceives: traces for lines of sight and shots, view cones, ranges, the overall sense
// query, the level's alert events and the one an NPC reacts to, and its voice.
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"
#include "npc/npc_combat.h"
#include "game/g_player.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cmath>

namespace {

enum { PITCH = 0, YAW = 1 };   // angle indexes

// Wraps the difference into the half turn to either side, so facings across the 0/360 seam compare
// correctly: 350 against 10 gives 340, which becomes -20.
float AngleDelta(float a, float b) { return AngleNormalize180(a - b); }

// Null mins and maxs make the trace a line without thickness; passEntity is the one entity the
// line does not stop at.
void PointTrace(traceResult_t *tr, const vec3_t start, const vec3_t end, int passEntity, int mask) {
    gameImports.TraceMove(tr, start, nullptr, nullptr, end, passEntity, mask);
}

// The angles an entity looks along: a client's head angles would come first, but the client
// record carries none apart from its view; an entity without client faces its angles.
void FacingOf(const gentity *viewer, vec3_t facing) {
    if (viewer->client)
        VectorCopy(viewer->client->ps.viewangles, facing);
    else
        VectorCopy(viewer->currentAngles, facing);
}

// Whether the squared distance of a record's origin from the NPC is within the square of its
// radius, the radius truncated first.
bool InReach(const alertEvent_t &alert) {
    vec3_t d;
    VectorSubtract(alert.position, g_npc->currentOrigin, d);
    // The product is truncated, so a radius of 10.5 reaches a squared distance of 110 rather than
    // 110.25.
    const int reach = int(alert.radius * alert.radius);
    return DotProduct(d, d) <= float(reach);
}

// Gives the index of the highest-level alert of this kind within reach of g_npc, or -1. The caller
// must have checked g_npc, which InReach reads. On equal levels the earlier entry stays, because a
// later one has to be strictly stronger. The cheap tests come first, so passes, which may trace,
// runs just for an entry that would become the new best.
template <typename Pass> int StrongestAlert(int kind, Pass passes) {
    int best = -1, bestLevel = -1;
    // Holds the count to the array's size, so a bad count cannot run past its end; a negative
    // count gives no pass through the loop.
    const int count = level.numAlertEvents < MAX_ALERT_EVENTS ? level.numAlertEvents : MAX_ALERT_EVENTS;
    for (int i = 0; i < count; i++) {
        const alertEvent_t &alert = level.alertEvents[i];
        if (alert.kind != kind || alert.level <= bestLevel || !InReach(alert) || !passes(alert))
            continue;
        best = i;
        bestLevel = alert.level;
    }
    return best;
}

// Appends one record to the level's list. Without an owner, or with the list full, the alert is
// dropped silently and the older entries stay.
void PostAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel, int kind) {
    if (!owner || level.numAlertEvents < 0 || level.numAlertEvents >= MAX_ALERT_EVENTS)
        return;
    alertEvent_t &a = level.alertEvents[level.numAlertEvents++];
    VectorCopy(origin, a.position);
    a.radius = radius;
    a.level = alertLevel;
    a.kind = kind;
    a.owner = owner;
}

enum { NO_COMBAT_TALK = 0x200 };

// The voice events a crew member with no combat talk still plays: replies, busy and mission
// lines, and the complaints about friendly fire.
bool QuietEvent(int event) { return (event >= 115 && event <= 123) || (event >= 139 && event <= 147); }

} // namespace

// ---- lines and ranges

bool G_SolidLineClear(const vec3_t start, const vec3_t end) {
    traceResult_t tr;
    PointTrace(&tr, start, end, ENTITYNUM_NONE, CONTENTS_SOLID);
    return tr.fraction == 1.0f;
}

// Tests the present health, so a breakable worn down from 150 to 100 starts to count as weak,
// while one at 101 does not.
bool G_IsWeakBreakable(gentity *ent) {
    return ent && ent->classname && Q_stricmp(ent->classname, "func_breakable") == 0 && ent->count == 1 &&
           ent->health <= 100;
}

// Looks through one weak breakable at most: the second trace starts where the first stopped and
// skips that breakable in place of the entity given in ignore. Anything else in the way of either
// trace blocks the line.
bool G_LineClearPastBreakable(const vec3_t start, const vec3_t end, int ignore, int mask) {
    traceResult_t tr;
    PointTrace(&tr, start, end, ignore, mask);
    if (tr.fraction == 1.0f)
        return true;
    // The range test has to stand before the lookup, since the trace can report numbers that are
    // not ordinary entities.
    if (tr.entityNum < 0 || tr.entityNum >= ENTITYNUM_MAX_NORMAL || !G_IsWeakBreakable(&gameEntities[tr.entityNum]))
        return false;
    vec3_t from;
    VectorCopy(tr.endpos, from);
    PointTrace(&tr, from, end, tr.entityNum, mask);
    return tr.fraction == 1.0f;
}

// One clear spot of the three is enough, so a target whose origin is behind cover is still seen by
// its head or chest. Each spot costs one trace, or two when a weak breakable stands in the way.
bool NPC_SeesEntityOpaque(gentity *target) {
    if (!g_npc || !target)
        return false;
    vec3_t eye;
    G_GetEntitySpot(g_npc, SPOT_HEAD_LEAN, eye);
    static const int spots[] = { SPOT_ORIGIN, SPOT_HEAD, SPOT_CHEST };
    for (int spot : spots) {
        vec3_t at;
        G_GetEntitySpot(target, spot, at);
        traceResult_t tr;
        PointTrace(&tr, eye, at, g_npc->state.number, MASK_OPAQUE);
        if (tr.fraction == 1.0f)
            return true;
        if (tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_MAX_NORMAL && tr.entityNum != target->state.number &&
            G_IsWeakBreakable(&gameEntities[tr.entityNum])) {
            vec3_t from;
            VectorCopy(tr.endpos, from);
            PointTrace(&tr, from, at, tr.entityNum, MASK_OPAQUE);
            if (tr.fraction == 1.0f)
                return true;
        }
    }
    return false;
}

// Tries the origin, then the head. Just solid contents block, and breakables are not looked
// through here, unlike in NPC_SeesEntityOpaque.
bool G_LineClearToEntity(const vec3_t point, gentity *ent) {
    if (!ent)
        return false;
    vec3_t at;
    G_GetEntitySpot(ent, SPOT_ORIGIN, at);
    if (G_SolidLineClear(point, at))
        return true;
    G_GetEntitySpot(ent, SPOT_HEAD, at);
    return G_SolidLineClear(point, at);
}

// Needs g_npc set; a null ent gives false.
bool NPC_EyesClearToEntity(gentity *ent) {
    vec3_t eye;
    G_GetEntitySpot(g_npc, SPOT_HEAD, eye);
    return G_LineClearToEntity(eye, ent);
}

bool NPC_EyesClearToPoint(const vec3_t point) {
    vec3_t eye;
    G_GetEntitySpot(g_npc, SPOT_HEAD, eye);
    return G_SolidLineClear(eye, point);
}

bool NPC_PointVisibleFromEyes(gentity *viewer, const vec3_t point) {
    if (!viewer)
        return false;
    vec3_t eye;
    G_GetEntitySpot(viewer, SPOT_HEAD, eye);
    return G_SolidLineClear(eye, point);
}

// Compares squares and so needs no root: a range of 1000 accepts squared distances up to 1000000.
// Both g_npc and target must be set.
bool NPC_WithinVisualRange(gentity *target) {
    vec3_t eye, at, d;
    G_GetEntitySpot(g_npc, SPOT_HEAD_LEAN, eye);
    G_GetEntitySpot(target, SPOT_ORIGIN, at);
    VectorSubtract(at, eye, d);
    // Read on each call, so a range changed by a script counts from the next query.
    const float range = float(NPC_GetScriptField(g_npc, NPCF_VISRANGE));
    return DotProduct(d, d) <= range * range;
}

// The trace must stop on the target itself. Reaching the end without touching it counts as no
// shot, as does another body in between.
bool NPC_HasClearShot(gentity *target) {
    if (!target || !g_npc)
        return false;
    vec3_t muzzle;
    G_GetEntitySpot(g_npc, SPOT_WEAPON, muzzle);
    static const vec3_t boxMins = { -2, -2, -2 }, boxMaxs = { 2, 2, 2 };
    // This team needs room for a box 4 units wide, not just a line. Teams that
    // NPC_GiveDefaultWeapon turns into TEAM_KRALVANS fall under it too.
    const bool box = g_npcClient && g_npcClient->playerTeam == TEAM_KRALVANS;
    traceResult_t tr;
    gameImports.TraceMove(&tr, muzzle, box ? boxMins : nullptr, box ? boxMaxs : nullptr, target->currentOrigin,
                          g_npc->state.number, MASK_SHOT);
    return tr.entityNum == target->state.number;
}

// ---- view tests

bool G_PointWithinView(const vec3_t point, const vec3_t eye, const vec3_t facing, int hfov, int vfov) {
    // Pitch and yaw are tested separately and each limit is for one side: with hfov 80 a point may
    // lie 80 degrees left or right, 160 in all. Distance and walls play no part.
    vec3_t d, angles;
    VectorSubtract(point, eye, d);
    VectorToAngles(d, angles);
    return std::fabs(AngleDelta(facing[PITCH], angles[PITCH])) <= float(vfov) &&
           std::fabs(AngleDelta(facing[YAW], angles[YAW])) <= float(hfov);
}

bool NPC_AlertWithinView(const alertEvent_t *alert, gentity *ent, int hfov, int vfov) {
    vec3_t eye, facing;
    G_GetEntitySpot(ent, SPOT_HEAD, eye);
    FacingOf(ent, facing);
    return G_PointWithinView(alert->position, eye, facing, hfov, vfov);
}

// True as soon as one of the three spots is inside the cone, so a target half out of view still
// counts. Walls are not considered; callers add a trace for that.
bool NPC_InViewCone(gentity *target, gentity *viewer, int hfov, int vfov) {
    if (!target || !viewer)
        return false;
    vec3_t eye, facing;
    G_GetEntitySpot(viewer, SPOT_HEAD_LEAN, eye);
    FacingOf(viewer, facing);
    static const int spots[] = { SPOT_ORIGIN, SPOT_HEAD, SPOT_CHEST };
    for (int spot : spots) {
        vec3_t at;
        G_GetEntitySpot(target, spot, at);
        if (G_PointWithinView(at, eye, facing, hfov, vfov))
            return true;
    }
    return false;
}

// Falls evenly from 1 straight ahead to 0 at the edge. With fov 60, a point 15 degrees off gives
// (60 - 15) / 60 = 0.75.
float G_YawViewFraction(const vec3_t point, const vec3_t eye, const vec3_t facing, float fov) {
    vec3_t d, angles;
    VectorSubtract(point, eye, d);
    VectorToAngles(d, angles);
    const float off = std::fabs(AngleDelta(facing[YAW], angles[YAW]));
    // a field of view of nothing sees nothing, not a division by zero
    return off > fov || fov <= 0 ? 0.0f : (fov - off) / fov;
}

// The same scale as G_YawViewFraction, for the pitch.
float G_PitchViewFraction(const vec3_t point, const vec3_t eye, const vec3_t facing, float fov) {
    vec3_t d, angles;
    VectorSubtract(point, eye, d);
    VectorToAngles(d, angles);
    const float off = std::fabs(AngleDelta(facing[PITCH], angles[PITCH]));
    return off > fov || fov <= 0 ? 0.0f : (fov - off) / fov;
}

// ---- the overall query, cheapest tests first

int NPC_SenseEntity(gentity *ent, int checks) {
    // Climbs a ladder and returns the level reached when a requested check fails or no further
    // check is asked for. No checks at all gives SEEN_NOWHERE, the lowest level.
    if (!checks || !ent || !g_npc)
        return SEEN_NOWHERE;
    if ((checks & SENSE_PVS) && !gameImports.InVisibleSet(g_npc->currentOrigin, ent->currentOrigin))
        return SEEN_NOWHERE;
    // SENSE_RANGE alone ends here; the range is measured just when a line, view or shot check is
    // asked for as well.
    if (!(checks & (SENSE_LOS | SENSE_FOV | SENSE_SHOT)))
        return SEEN_POTENTIAL;
    // Stands before the line of sight because it needs no trace, while NPC_SeesEntityOpaque can
    // take six.
    if ((checks & SENSE_RANGE) && !NPC_WithinVisualRange(ent))
        return SEEN_POTENTIAL;
    if ((checks & SENSE_LOS) && !NPC_SeesEntityOpaque(ent))
        return SEEN_POTENTIAL;
    if (!(checks & (SENSE_FOV | SENSE_SHOT)))
        return SEEN_AROUND;
    if ((checks & SENSE_FOV) && !NPC_InViewCone(ent, g_npc, int(NPC_GetScriptField(g_npc, NPCF_HFOV)),
                                                int(NPC_GetScriptField(g_npc, NPCF_VFOV))))
        return SEEN_AROUND;
    // A failed shot test still leaves SEEN_IN_VIEW, so callers comparing with >= SEEN_IN_VIEW are
    // not affected by it.
    if ((checks & SENSE_SHOT) && NPC_ClearShotTo(ent, g_npc))
        return SEEN_IN_SIGHTS;
    return SEEN_IN_VIEW;
}

// ---- alert events

void NPC_PostSightAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel) {
    PostAlert(owner, origin, radius, alertLevel, ALERT_SIGHT);
}

void NPC_PostSoundAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel) {
    PostAlert(owner, origin, radius, alertLevel, ALERT_SOUND);
}

// Resets just the count; the old records stay in the array until new alerts overwrite them.
void NPC_ClearAlerts() { level.numAlertEvents = 0; }

// Hearing depends on the alert's own radius alone; neither walls nor facing are tested.
int NPC_LoudestHeardAlert() {
    if (!g_npc)
        return -1;
    return StrongestAlert(ALERT_SOUND, [](const alertEvent_t &) { return true; });
}

int NPC_StrongestSeenAlert() {
    if (!g_npc)
        return -1;
    const int hfov = int(NPC_GetScriptField(g_npc, NPCF_HFOV)), vfov = int(NPC_GetScriptField(g_npc, NPCF_VFOV));
    // The view cone goes first, so the trace runs for alerts the NPC is facing.
    return StrongestAlert(ALERT_SIGHT, [&](const alertEvent_t &alert) {
        return NPC_AlertWithinView(&alert, g_npc, hfov, vfov) && NPC_EyesClearToPoint(alert.position);
    });
}

// Compares indexes, not levels: with a sound at 2 and a stronger sight at 1 the result is 2, the
// one posted later. With neither, both are -1 and so is the result.
int NPC_PickAlert() {
    const int heard = NPC_LoudestHeardAlert();
    const int seen = NPC_StrongestSeenAlert();
    return heard > seen ? heard : seen;
}

// ---- speech

void NPC_VoiceEvent(gentity *ent, int event, int debounce) {
    // Refuses while the last line's debounce runs or a voice task of a script is pending, so a
    // scripted line is not talked over.
    if (!ent || !ent->NPC || !ent->client || ent->client->ps.pm_type > 2 || level.time < ent->NPC->nextSpeechTime ||
        Q3_IsTaskPending(ent, TASK_SLOT_VOICE))
        return;
    if ((int(NPC_GetScriptField(ent, NPCF_SCRIPT_FLAGS)) & NO_COMBAT_TALK) && !QuietEvent(event))
        return;
    G_AddEvent(ent, event, 0);
    // Set just when an event is played, so refused attempts do not prolong the silence. A debounce
    // of 0 means 5000 ms.
    ent->NPC->nextSpeechTime = level.time + (debounce ? debounce : 5000);
}

// Gives a callback number for painFunc. WakeMind asks after NPC_GiveDefaultWeapon has merged the
// teams, so a TEAM_TARKESH spawn gets 7 as well.
int NPC_PainFuncFor(gentity *ent) {
    return ent && ent->client && ent->client->playerTeam == TEAM_KRALVANS ? 7 : 3;
}

int NPC_TouchFuncFor(gentity *ent) { return 12; }
