// Item entities: spawning onto the floor, pickup by touch, falling and bouncing, thrown items,
// and the registration table that tells the client game which item media the level needs.
#include "game/g_player.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "npc/npc_services.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cstdlib>
#include <cstring>

int itemRegistered[MAX_ITEM_REGISTRATIONS];

namespace {

enum {
    ITEM_SUSPENDED = 0x1,
    ITEM_TEAM_ONLY = 0x2,
    ITEM_NOT_TEAM = 0x4,
    ITEM_NOT_TOUCHABLE = 0x8,
    ITEM_HIDDEN = 0x20,
};
enum { FIRST_CRYSTAL_ROW = 26, LAST_CRYSTAL_ROW = 30, THINK_FINISH_ITEM = 21, THINK_RELEASE = 20 };

int RowOf(const itemEntry_t *item) { return int(item - itemList); }

bool MayTake(const gentity *item, const gentity *other) {
    const int flags = item->spawnflags;
    const bool crew = other->client->playerTeam == TEAM_HELMORAN;
    if (flags & ITEM_NOT_TEAM)
        return !crew && !(flags & ITEM_TEAM_ONLY);
    if (flags & ITEM_TEAM_ONLY)
        return crew;
    return other == &gameEntities[0];
}

// Adds to a counter capped at a maximum: 1 when the result is within it, 0 when it was capped.
int AddCapped(int *value, int amount, int max) {
    *value += amount;
    if (*value > max) {
        *value = max;
        return 0;
    }
    return 1;
}

void ReflectItem(gentity *ent, const traceResult_t &tr) {
    const int hitTime = level.prevTime + int(float(level.time - level.prevTime) * tr.fraction);
    vec3_t velocity;
    EvaluateTrajectoryDelta(&ent->state.pos, hitTime, velocity);
    const float dot = DotProduct(velocity, tr.plane.normal);
    VectorMA(velocity, -2 * dot, tr.plane.normal, ent->state.pos.trDelta);
    VectorScale(ent->state.pos.trDelta, ent->physicsBounce, ent->state.pos.trDelta);
    if (tr.plane.normal[2] > 0 && ent->state.pos.trDelta[2] < 40) {
        G_PlaceAt(ent, tr.endpos);
        ent->state.groundEntityNum = tr.entityNum;
        return;
    }
    VectorAdd(ent->currentOrigin, tr.plane.normal, ent->currentOrigin);
    VectorCopy(ent->currentOrigin, ent->state.pos.trBase);
    ent->state.pos.trTime = level.time;
}

// An item set down on a curved floor overlaps the curve, and the drop reports that as a start in
// solid, though a curve is a surface with nothing solid beneath it. When nothing solid holds the
// item's feet, the drop is made again from half its height above: a curve in the lower half of
// its box is then below it. An item whose feet are inside a brush, or whose upper half is in a
// surface (it would be lifted through a curved ceiling), stays stuck.
void DropFromAbove(const gentity *ent, const vec3_t dest, traceResult_t &tr) {
    const vec3_t feet = {ent->state.origin[0], ent->state.origin[1], ent->state.origin[2] + ent->mins[2]};
    if (gameImports.ContentsAt(feet, ent->state.number) & 0x1)
        return;
    vec3_t above;
    VectorCopy(ent->state.origin, above);
    above[2] += (ent->maxs[2] - ent->mins[2]) * 0.5f;
    traceResult_t up;
    gameImports.TraceMove(&up, ent->state.origin, ent->mins, ent->maxs, above, ent->state.number, 0x1);
    if (up.allsolid)
        return;
    traceResult_t down;
    gameImports.TraceMove(&down, up.endpos, ent->mins, ent->maxs, dest, ent->state.number, 0x1);
    if (!down.startsolid)
        tr = down;
}

} // namespace

void G_SetupItemEntity(gentity *ent, itemEntry_t *item) {
    G_SpawnKeyFloat("random", "0", &ent->random);
    G_SpawnKeyFloat("wait", "0", &ent->wait);
    RegisterItem(item);
    ent->item = item;
    ent->thinkFunc = THINK_FINISH_ITEM;
    ent->thinkTime = level.time + 200;
    ent->physicsBounce = 0.5f;
    VectorSet(ent->startRGBA, 0.9f, 0.7f, 0);
    ent->infoString = item->pickupName;
}

void FinishSpawningItem(gentity *ent) {
    if (!ent->item || ent->item == &itemList[0]) {
        G_ReleaseEntity(ent);
        return;
    }
    // The crystals take the item's own "count" key, which the spawn code parsed into count; read
    // here it would be whatever entity the map parsed last.
    const int ownCount = ent->count;
    int row = 1;
    while (row < MAX_ITEM_ROWS - 1 && itemList[row].classname && strcmp(itemList[row].classname, ent->classname) != 0)
        row++;
    const itemEntry_t &classRow = itemList[row];
    VectorCopy(classRow.mins, ent->mins);
    VectorCopy(classRow.maxs, ent->maxs);
    if (!ent->mins[0] && !ent->mins[1] && !ent->mins[2] && !ent->maxs[0] && !ent->maxs[1] && !ent->maxs[2]) {
        VectorSet(ent->mins, -15, -15, -15);
        VectorSet(ent->maxs, 15, 15, 15);
    }
    if (classRow.quantity && classRow.itemType == IT_AMMO)
        ent->count = classRow.quantity;
    if (row >= FIRST_CRYSTAL_ROW && row <= LAST_CRYSTAL_ROW)
        ent->count = ownCount ? ownCount : 75;

    ent->state.eType = ET_ITEM;
    ent->state.modelindex = RowOf(ent->item);
    ent->state.modelindex2 = 0;
    ent->contents = ITEM_CONTENTS;
    ent->touchFunc = 1;
    ent->useFunc = 6;

    if (ent->spawnflags & ITEM_SUSPENDED) {
        G_PlaceAt(ent, ent->state.origin);
    } else {
        vec3_t dest;
        VectorCopy(ent->state.origin, dest);
        dest[2] -= 4096;
        traceResult_t tr;
        gameImports.TraceMove(&tr, ent->state.origin, ent->mins, ent->maxs, dest, ent->state.number, CONTENTS_SOLID);
        if (tr.startsolid)
            DropFromAbove(ent, dest, tr);
        if (tr.startsolid) {
            G_PrintToConsole("^1FinishSpawningItem: removing %s startsolid at %s\n", ent->classname,
                             G_VecText(ent->state.origin));
            G_DropError("FinishSpawningItem: removing %s startsolid at %s\n", ent->classname,
                        G_VecText(ent->state.origin));
        }
        ent->state.groundEntityNum = tr.entityNum;
        G_PlaceAt(ent, tr.endpos);
    }
    if (ent->spawnflags & ITEM_HIDDEN) {
        ent->state.eFlags |= ES_NOT_DRAWN;
        ent->contents = 0;
    }
    if (ent->spawnflags & ITEM_NOT_TOUCHABLE)
        ent->contents = 0;
    gameImports.LinkIntoWorld(ent);
}

void Touch_Item(gentity *ent, gentity *other, const traceResult_t *trace) {
    if (!other->client || other->health <= 0 || !MayTake(ent, other))
        return;
    if (!BG_CanItemBeGrabbed(&ent->state, &other->client->ps))
        return;
    if (!ent->item) {
        G_PrintToConsole("Touch_Item: %s is not an item!\n", ent->classname);
        return;
    }
    const itemEntry_t &item = *ent->item;
    playerState &ps = other->client->ps;
    int amount = ent->count ? ent->count : item.quantity;
    switch (item.itemType) {
    case IT_WEAPON: {
        const int weapon = item.itemTag;
        if (weapon == WP_KRALVAN_RIFLE) {
            const int skill = g_spskill ? g_spskill->integer : 0;
            amount = skill == 0 ? 40 : skill == 1 ? 30 : 20;
        } else if (!amount && !(ent->flags & FL_THROWN_ITEM)) {
            amount = 50;
        }
        ps.stats[STAT_WEAPONS] |= int(1u << (unsigned(weapon) % 32));
        G_AddAmmoForWeapon(other, weapon, amount);
        break;
    }
    case IT_AMMO:
        G_AddAmmo(other, item.itemTag, amount);
        break;
    case IT_ARMOR:
        AddCapped(&ps.stats[STAT_ARMOR], item.quantity, ps.stats[STAT_MAX_HEALTH]);
        break;
    case IT_HEALTH:
        AddCapped(&other->health, amount, ps.stats[STAT_MAX_HEALTH]);
        break;
    case IT_HOLDABLE:
        ps.stats[STAT_HOLDABLE_ITEM] = RowOf(ent->item);
        break;
    default:
        return;
    }
    G_AddEvent(other, EV_ITEM_PICKUP, ent->state.modelindex);
    G_FireTargets(ent, other);
    ent->svFlags |= SVF_NOT_SENT;
    ent->state.eFlags |= ES_NOT_DRAWN;
    ent->contents = 0;
    ent->unlinkAfterEvent = 1;
    ent->eventTime = level.time;   // unlinked once the pickup's 300 ms are over
}

void G_ItemUse(gentity *ent, gentity *other, gentity *activator) {
    if (ent->spawnflags & ITEM_HIDDEN) {
        ent->state.eFlags &= ~ES_NOT_DRAWN;
        ent->contents = ITEM_CONTENTS;
        ent->spawnflags &= ~ITEM_HIDDEN;
    } else if (ent->behaviorSet[BSET_USE]) {
        G_RunBehaviorSetScript(ent, BSET_USE);
    }
}

void G_ItemIdleThink(gentity *self) {}

void G_RunItemPhysics(gentity *ent) {
    trajectory &pos = ent->state.pos;
    if (ent->state.groundEntityNum == -1) {
        if (pos.trType != TRJ_FALL) {
            pos.trType = TRJ_FALL;
            pos.trTime = level.time;
            VectorCopy(ent->currentOrigin, pos.trBase);
        }
    } else if (pos.trType == TRJ_STILL) {
        G_RunEntityThink(ent);
        return;
    }
    vec3_t origin;
    EvaluateTrajectory(&pos, level.time, origin);
    traceResult_t tr;
    const int pass = ent->owner ? ent->owner->state.number : ENTITYNUM_NONE;
    gameImports.TraceMove(&tr, ent->currentOrigin, ent->mins, ent->maxs, origin, pass, ent->clipmask ? ent->clipmask : CONTENTS_SOLID);
    VectorCopy(tr.endpos, ent->currentOrigin);
    if (tr.startsolid)
        tr.fraction = 0;
    gameImports.LinkIntoWorld(ent);
    G_RunEntityThink(ent);
    // The think may have released the item (a thrown item's time is up); a freed slot has no
    // trajectory left to bounce.
    if (!ent->isUsed || tr.fraction == 1.0f)
        return;
    if (gameImports.ContentsAt(ent->currentOrigin, ENTITYNUM_NONE) & int(0x80000000u))
        G_ReleaseEntity(ent);
    else
        ReflectItem(ent, tr);
}

void G_RunItem(gentity *ent) { G_RunItemPhysics(ent); }

gentity *G_ThrowItem(itemEntry_t *item, const vec3_t origin, const vec3_t velocity, const char *target) {
    if (!item || item == &itemList[0])
        return nullptr;
    gentity *ent = G_Spawn();
    ent->state.eType = ET_ITEM;
    ent->state.modelindex = RowOf(item);
    ent->state.modelindex2 = 1;
    ent->item = item;
    ent->classname = item->classname;
    VectorSet(ent->mins, -15, -15, -15);
    VectorSet(ent->maxs, 15, 15, 15);
    ent->contents = ITEM_CONTENTS;
    if (target && target[0]) {
        ent->target = G_PoolString(target);
    } else {
        ent->thinkFunc = THINK_RELEASE;
        ent->thinkTime = level.time + 30000;
    }
    ent->touchFunc = 1;
    G_PlaceAt(ent, origin);
    ent->state.pos.trType = TRJ_FALL;
    ent->state.pos.trTime = level.time;
    VectorCopy(velocity, ent->state.pos.trDelta);
    ent->state.eFlags |= 0x20;
    ent->flags = FL_THROWN_ITEM;
    gameImports.LinkIntoWorld(ent);
    return ent;
}

gentity *G_ThrowItemFromEntity(gentity *ent, itemEntry_t *item, float yawOffset, int withTarget) {
    const vec3_t angles = { 0, ent->state.apos.trBase[1] + yawOffset, ent->state.apos.trBase[2] };
    vec3_t forward, velocity;
    AngleVectors(angles, forward, nullptr, nullptr);
    VectorScale(forward, 150, velocity);
    const float c = (float(rand() & 0x7fff) / 32767.0f - 0.5f) * 2;
    velocity[2] += 200 + 50 * c;
    return G_ThrowItem(item, ent->state.pos.trBase, velocity, withTarget ? ent->opentarget : nullptr);
}

int G_AddAmmo(gentity *ent, int ammoType, int amount) {
    // The type comes from a data file's tag; one outside the four ammo slots has nowhere to go.
    if (!ent->client || ammoType < 0 || ammoType >= AMMO_MAX)
        return 0;
    return AddCapped(&ent->client->ps.ammo[ammoType], amount, ammoData[ammoType].ammomax);
}

int G_AddAmmoForWeapon(gentity *ent, int weapon, int amount) {
    if (weapon < 0 || weapon >= WP_NUM_WEAPONS)
        return 0;
    return G_AddAmmo(ent, weaponData[weapon].ammotype, amount);
}

int G_AddHealth(gentity *ent, int amount) {
    return ent->client ? AddCapped(&ent->health, amount, ent->client->ps.stats[STAT_MAX_HEALTH]) : 0;
}

int G_AddArmor(gentity *ent, int amount) {
    if (!ent->client)
        return 0;
    playerState &ps = ent->client->ps;
    return AddCapped(&ps.stats[STAT_ARMOR], amount, ps.stats[STAT_MAX_HEALTH]);
}

void RegisterItem(itemEntry_t *item) {
    if (!item)
        G_DropError("RegisterItem: NULL");
    itemRegistered[RowOf(item)] = 1;
}

void G_ResetItemRegistration() {
    memset(itemRegistered, 0, sizeof itemRegistered);
    // A level started without any item data has no rows to look the starting weapons up in;
    // item data that lacks them still stops the level.
    bool anyItems = false;
    for (int i = 1; i < ITM_NUM_ITEMS; i++)
        anyItems = anyItems || itemList[i].itemType != IT_BAD;
    if (!anyItems)
        return;
    RegisterItem(BG_ItemForWeapon(WP_ZELTOR));
    RegisterItem(BG_ItemForWeapon(WP_COMPRESSION_RIFLE));
    G_RegisterCarriedWeapons();
}

void G_PublishRegisteredItems() {
    char text[ITM_NUM_ITEMS + 1];
    int count = 0;
    for (int i = 0; i < ITM_NUM_ITEMS; i++) {
        text[i] = itemRegistered[i] ? '1' : '0';
        count += itemRegistered[i] ? 1 : 0;
    }
    text[ITM_NUM_ITEMS] = 0;
    G_PrintToConsole("%i items registered\n", count);
    gameImports.StoreConfigString(CS_ITEMS, text);
}
