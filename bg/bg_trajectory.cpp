// Item and trajectory helpers shared by the server game and the client game's prediction.
#include "bg/bg_trajectory.h"
#include "bg/bg_services.h"
#include "shared/bg_weapondata.h"

#include <cmath>

// The standing box is 24 units wide and 56 high, with the origin 24 above its bottom. No-clip
// falls back on it when the mover has no entity.
const vec3_t playerMins = {-12, -12, -24};
const vec3_t playerMaxs = {12, 12, 32};
// Half the diagonal of the box's footprint, about 17 units: the farthest a corner reaches
// sideways.
const float playerHorizontalRadius = std::sqrt(12.0f * 12.0f + 12.0f * 12.0f);

// Returns the first match and never null: the error call does not return, so callers need no
// check. The search starts at 1 because index 0 is not a valid item.
itemEntry_t *BG_ItemForWeapon(int weapon) {
    for (int i = 1; i < ITM_NUM_ITEMS; i++)
        if (itemList[i].itemType == IT_WEAPON && itemList[i].itemTag == weapon)
            return &itemList[i];
    G_RaiseError(ERR_DROP, "Couldn't find item for weapon %i", weapon);
}

// Ignores case and passes over entries without a pickup name. Unlike the weapon search it returns
// null when nothing matches, so callers must check.
itemEntry_t *BG_FindItemByPickupName(const char *name) {
    for (int i = 1; i < ITM_NUM_ITEMS; i++)
        if (itemList[i].pickupName && !Q_stricmp(itemList[i].pickupName, name))
            return &itemList[i];
    return nullptr;
}

namespace {

// Ammunition below its maximum; a type outside the table has no room.
bool AmmoHasRoom(const playerState *ps, int ammoType) {
    if (ammoType < 0 || ammoType >= AMMO_MAX)
        return false;
    return ps->ammo[ammoType] < ammoData[ammoType].ammomax;
}

} // namespace

// Only answers the question and changes neither record. The item's modelindex is its place in
// itemList, and one out of range is reported and refused rather than used as an index.
bool BG_CanItemBeGrabbed(const entityState *item, const playerState *ps) {
    int index = item->modelindex;
    if (index < 1 || index >= ITM_NUM_ITEMS) {
        G_PrintToConsole("^3BG_CanItemBeGrabbed: item modelindex %d out of range [1,%d) -> not grabbable\n", index,
                         int(ITM_NUM_ITEMS));
        return false;
    }
    const itemEntry_t &it = itemList[index];
    switch (it.itemType) {
    case IT_WEAPON: {
        // A weapon number outside the table is never owned and names no ammunition.
        if (it.itemTag < 0 || it.itemTag >= WP_NUM_WEAPONS)
            return false;
        // Each weapon number is one bit, so number 3 tests 0x8. A weapon not yet owned can be
        // taken even with full ammunition; an owned one is worth only its ammunition.
        if (!(ps->stats[STAT_WEAPONS] & (1 << it.itemTag)))
            return true;
        return AmmoHasRoom(ps, weaponData[it.itemTag].ammotype);
    }
    case IT_AMMO:
        return AmmoHasRoom(ps, it.itemTag);
    case IT_ARMOR:
        // Armor has no maximum of its own here: it is measured against the maximum health.
        return ps->stats[STAT_ARMOR] < ps->stats[STAT_MAX_HEALTH];
    case IT_HEALTH:
        return ps->stats[STAT_HEALTH] < ps->stats[STAT_MAX_HEALTH];
    case IT_HOLDABLE:
        return true;
    default:
        return false;
    }
}

namespace {

// The phase of a wave: the quotient in single precision, the turn and the sine in double, as
// both halves of the library must agree bit for bit.
double WavePhase(const trajectory *tr, int atTime) {
    float quotient = float(atTime - tr->trTime) / float(tr->trDuration);
    // A quarter of the duration gives half of pi, where the sine puts the body a full trDelta from
    // its base.
    return quotient * M_PI * 2;
}

} // namespace

// Works out the position at a time in milliseconds from the trajectory alone, so both games get
// the same answer without keeping any state. An unknown type raises an error and never returns
// with result unset.
void EvaluateTrajectory(const trajectory *tr, int atTime, vec3_t result) {
    float seconds;
    switch (tr->trType) {
    case TRJ_STILL:
    case TRJ_STILL_LERP:
        VectorCopy(tr->trBase, result);
        break;
    case TRJ_STRAIGHT:
        // Milliseconds become seconds, as trDelta is in units per second: 250 ms at 100 is 25
        // units. There are no limits, so a time before trTime gives a point behind the base.
        seconds = float((atTime - tr->trTime) * 0.001);
        VectorMA(tr->trBase, seconds, tr->trDelta, result);
        break;
    case TRJ_STRAIGHT_STOP:
        // Past the end the body rests at its last point: with trTime 1000 and a duration of 500,
        // time 2000 counts as 1500 and gives 0.5 s of travel.
        if (atTime > tr->trTime + tr->trDuration)
            atTime = tr->trTime + tr->trDuration;
        seconds = float((atTime - tr->trTime) * 0.001);
        // Before the start it waits at the base.
        if (seconds < 0)
            seconds = 0;
        VectorMA(tr->trBase, seconds, tr->trDelta, result);
        break;
    case TRJ_WAVE: {
        double s = std::sin(WavePhase(tr, atTime));
        for (int i = 0; i < 3; i++)
            result[i] = float(tr->trBase[i] + tr->trDelta[i] * s);
        break;
    }
    case TRJ_FALL:
        seconds = float((atTime - tr->trTime) * 0.001);
        VectorMA(tr->trBase, seconds, tr->trDelta, result);
        // The fall uses a fixed gravity of 800, not the player state's: after 0.5 s it is 100
        // units.
        result[2] -= 0.5 * 800 * seconds * seconds;
        break;
    default:
        G_RaiseError(ERR_DROP, "EvaluateTrajectory: unknown trType: %i", tr->trType);
    }
}

// The velocity to go with EvaluateTrajectory, chosen by the same types; a new type needs a case in
// both.
void EvaluateTrajectoryDelta(const trajectory *tr, int atTime, vec3_t result) {
    switch (tr->trType) {
    case TRJ_STILL:
    case TRJ_STILL_LERP:
        VectorClear(result);
        break;
    case TRJ_STRAIGHT:
        VectorCopy(tr->trDelta, result);
        break;
    case TRJ_STRAIGHT_STOP:
        // At the exact end time the body still counts as moving; one millisecond later it is at
        // rest.
        if (atTime > tr->trTime + tr->trDuration)
            VectorClear(result);
        else
            VectorCopy(tr->trDelta, result);
        break;
    case TRJ_WAVE: {
        double c = std::cos(WavePhase(tr, atTime));
        for (int i = 0; i < 3; i++)
            result[i] = float(tr->trDelta[i] * 0.5 * c);
        break;
    }
    case TRJ_FALL:
        VectorCopy(tr->trDelta, result);
        // Matches the 800 of the position: after 0.5 s, 400 units per second have come off the
        // vertical speed.
        result[2] -= float((atTime - tr->trTime) * 0.001) * 800;
        break;
    default:
        G_RaiseError(ERR_DROP, "EvaluateTrajectoryDelta: unknown trType: %i", tr->trType);
    }
}

// The player state's two-slot event ring.
void BG_AddPlayerEvent(int event, int parm, playerState *ps) {
    // The mask picks the slot, so MAX_PS_EVENTS must be a power of two. With two slots, sequence 5
    // writes slot 1, and a third event overwrites the oldest.
    ps->events[ps->eventSequence & (MAX_PS_EVENTS - 1)] = event;
    ps->eventParms[ps->eventSequence & (MAX_PS_EVENTS - 1)] = parm;
    // The sequence keeps counting and is never wrapped to the ring, so a reader that remembers its
    // last value can tell how many events are new.
    ps->eventSequence++;
}

void BG_CopyPlayerStateToEntity(const playerState *ps, entityState *es) {
    // The numbers are PM_SPECTATOR and PM_HIDDEN; both keep the body from being shown as a player.
    es->eType = (ps->pm_type == 2 || ps->pm_type == 5) ? ET_HIDDEN : ET_PLAYER;
    es->number = ps->clientNum;
    es->clientNum = ps->clientNum;
    // Snapshots carry whole units, so the client game sees what the next snapshot will say.
    es->pos.trType = TRJ_STILL_LERP;
    es->apos.trType = TRJ_STILL_LERP;
    for (int i = 0; i < 3; i++) {
        // The cast cuts toward zero, so 10.7 becomes 10 and -10.7 becomes -10.
        es->pos.trBase[i] = float(int(ps->origin[i]));
        es->apos.trBase[i] = float(int(ps->viewangles[i]));
    }
    // This slot carries the movement direction from 0 to 7, not an angle in degrees.
    es->angles2[1] = float(ps->movementDir);
    es->legsAnim = ps->legsAnim;
    es->torsoAnim = ps->torsoAnim;
    es->weapon = ps->weapon;
    es->groundEntityNum = ps->groundEntityNum;
    // The dead bit follows the health on every copy, so it also goes away when health returns,
    // whatever ps->eFlags held.
    es->eFlags = ps->stats[STAT_HEALTH] <= 0 ? (ps->eFlags | EF_DEAD) : (ps->eFlags & ~EF_DEAD);
    // Cleared first because the loop only adds bits: powerup i sets bit i when its value is not
    // zero.
    es->powerups = 0;
    for (int i = 0; i < MAX_POWERUPS; i++)
        if (ps->powerups[i])
            es->powerups |= 1 << i;
}

bool BG_PlayerOverlapsItem(const playerState *ps, const entityState *item, int atTime) {
    vec3_t at;
    // A moving item is tested where it is at atTime, not at its base.
    EvaluateTrajectory(&item->pos, atTime, at);
    vec3_t d;
    VectorSubtract(ps->origin, at, d);
    // The limits are inclusive and uneven along x: a player 50 units below the item's x touches
    // it, one 50 above does not, since that side ends at 44.
    return d[0] >= -50 && d[0] <= 44 && d[1] >= -36 && d[1] <= 36 && d[2] >= -36 && d[2] <= 36;
}
