// Doors, platforms and buttons: the binary movers that players open by walking up to them. Each
// adds its keys and its touch volume to the shared mover machinery.
#include "game/g_mover.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>

namespace {

// touchFunc and thinkFunc hold one of these numbers, not a function pointer, so each number has to
// stay tied to its own callback.
enum { TOUCH_DOOR_TRIGGER = 4, TOUCH_PLAT_CENTRE = 5, TOUCH_PLAT = 6, TOUCH_BUTTON = 7, THINK_DOOR_TRIGGER = 29 };
enum {
    DOOR_START_OPEN = 0x1,
    DOOR_CRUSHER = 0x4,
    DOOR_FACING_ONLY = 0x10,   // the volume opens it only for a client close by and walking toward it
};
const char securitySound[] = "sound/voice/computer/misc/secaccreq.wav";

// The model's size along its move direction, less the lip that stays in view.
float TravelDistance(const gentity *ent, float lip) {
    // Each axis adds the model's size weighted by how far the move points along it. A door 64 wide
    // sliding along x with a lip of 8 travels 64 - 8 = 56. A lip larger than the model makes the
    // result negative, and the door then moves the opposite way.
    float distance = -lip;
    for (int i = 0; i < 3; i++)
        distance += std::fabs(ent->movedir[i]) * (ent->maxs[i] - ent->mins[i]);
    return distance;
}

// The thinnest axis of a box: x, then y when thinner, then z when thinner still.
int ThinnestAxis(const vec3_t mins, const vec3_t maxs) {
    // Both tests are strict, so a tie keeps the earlier axis: sizes 128, 8, 128 give y, and a cube
    // gives x.
    int axis = 0;
    if (maxs[1] - mins[1] < maxs[0] - mins[0])
        axis = 1;
    if (maxs[2] - mins[2] < maxs[axis] - mins[axis])
        axis = 2;
    return axis;
}

} // namespace

void G_MoverTeamCentre(gentity *ent, vec3_t out) {
    // This is a running average, not a true mean, and later members weigh more. Centres at 0, 100
    // and 200 give 50, then 125. For a two-leaf door it is the exact midpoint.
    for (int i = 0; i < 3; i++)
        out[i] = (ent->mins[i] + ent->maxs[i]) * 0.5f;
    for (gentity *member = ent->teamchain; member; member = member->teamchain)
        for (int i = 0; i < 3; i++)
            out[i] = (out[i] + (member->mins[i] + member->maxs[i]) * 0.5f) * 0.5f;
}

// ---- func_door

void SP_func_door(gentity *ent) {
    ent->blockedFunc = BLOCKED_DOOR;
    if (ent->spawnflags & MOVER_SECURITY_LOCK)
        G_SoundConfigIndex(securitySound);
    // Only a door without its own info text gets the standard one and the scanner flag.
    if (!ent->infoString) {
        ent->infoString = const_cast<char *>(G_InfoStringText(G_InfoStringIndex("II_DOOR")));
        ent->state.eFlags |= ES_SCANNER_INFO;
    }

    // After this step the stay-open and facing-only flags are never both set. A targeted door
    // keeps stay-open, while an untargeted one keeps facing-only.
    if (ent->targetname) {
        if (ent->spawnflags & MOVER_STAY_OPEN)
            ent->spawnflags &= ~DOOR_FACING_ONLY;
    } else if (ent->spawnflags & DOOR_FACING_ONLY) {
        ent->spawnflags &= ~MOVER_STAY_OPEN;
    }

    if (ent->speed == 0)
        ent->speed = 400;
    // The key is in seconds and kept in milliseconds, so 3 becomes 3000. A key of 0 cannot be told
    // from a missing one and gives two seconds; a negative wait stays negative.
    ent->wait = ent->wait == 0 ? 2000 : ent->wait * 1000;
    ent->delay *= 1000;
    float lip;
    G_SpawnKeyFloat("lip", "8", &lip);
    G_SpawnKeyInt("dmg", "2", &ent->dmg);
    if (ent->dmg < 0)
        ent->dmg = 0;

    VectorCopy(ent->state.origin, ent->pos1);
    // The model must be assigned and the move direction worked out before the next step, because
    // TravelDistance reads the bounds and movedir.
    gameImports.AssignBrushModel(ent, ent->model);
    G_MoveDirFromAngles(ent->state.angles, ent->movedir);
    VectorMA(ent->pos1, TravelDistance(ent, lip), ent->movedir, ent->pos2);
    // Swapping the ends makes the open position the rest position, so the rest of the mover code
    // needs no special case.
    if (ent->spawnflags & DOOR_START_OPEN) {
        vec3_t end;
        VectorCopy(ent->pos2, end);
        VectorCopy(ent->pos1, ent->pos2);
        VectorCopy(end, ent->pos1);
    }

    G_SetupMover(ent);
    ent->thinkTime = level.time + 100;

    // The think runs once every member of the team exists; only the master's ever runs.
    int health;
    G_SpawnKeyInt("health", "0", &health);
    // A door with health is opened by damage, so it gets no touch volume. The same holds below for
    // a targeted or player-usable door; only the remaining doors spawn a trigger.
    if (health) {
        ent->takedamage = 1;
        ent->thinkFunc = THINK_MOVER_TEAM_SYNC;
    } else {
        ent->thinkFunc =
            (ent->targetname || (ent->spawnflags & MOVER_PLAYER_USABLE)) ? int(THINK_MOVER_TEAM_SYNC) : int(THINK_DOOR_TRIGGER);
    }
}

void G_SpawnDoorTriggerThink(gentity *self) {
    if (self->takedamage)
        for (gentity *member = self->teamchain; member; member = member->teamchain)
            member->takedamage = 1;

    vec3_t mins, maxs;
    // The volume starts as the box around every leaf in the team, so one trigger serves the whole
    // door.
    VectorCopy(self->absmin, mins);
    VectorCopy(self->absmax, maxs);
    for (gentity *member = self->teamchain; member; member = member->teamchain)
        for (int i = 0; i < 3; i++) {
            mins[i] = std::min(mins[i], member->absmin[i]);
            maxs[i] = std::max(maxs[i], member->absmax[i]);
        }
    const int axis = ThinnestAxis(mins, maxs);
    // The thinnest axis is taken as the way through. A doorway 128 by 8 by 96 grows along y only,
    // from 8 to 248 units deep.
    mins[axis] -= 120;
    maxs[axis] += 120;

    gentity *trigger = G_Spawn();
    VectorCopy(mins, trigger->mins);
    VectorCopy(maxs, trigger->maxs);
    trigger->owner = self;
    trigger->contents = CONTENTS_TRIGGER;
    trigger->touchFunc = TOUCH_DOOR_TRIGGER;
    gameImports.LinkIntoWorld(trigger);

    G_SetTeamMoverState(self, self->moverState, level.time);
}

void G_DoorTriggerTouch(gentity *self, gentity *other, const traceResult_t *) {
    // The trigger's owner is the team master. A door already opening needs no further use.
    gentity *door = self->owner;
    if (!door || !other || door->moverState == MOVER_TO_POS2)
        return;
    // An entity that is not a client skips the distance and heading tests, even on a facing-only
    // door.
    if (!other->client || !(door->spawnflags & DOOR_FACING_ONLY)) {
        G_UseBinaryMover(door, self, other);
        return;
    }

    vec3_t centre, toward;
    G_MoverTeamCentre(door, centre);
    // VectorNormalize returns the length from before scaling, so one call yields both the distance
    // and the unit direction.
    VectorSubtract(centre, other->currentOrigin, toward);
    const float distance = VectorNormalize(toward);
    if (distance > 72)
        return;
    // Within 32 units any heading will do. From there to 72 the client must move within about 37
    // degrees of the door's centre; one standing still has a zero heading, scores 0 and is
    // refused.
    if (distance > 32) {
        vec3_t heading;
        VectorCopy(other->client->ps.velocity, heading);
        VectorNormalize(heading);
        if (DotProduct(heading, toward) < 0.8f)
            return;
    }

    // A return due in 300 ms is put off to 500 ms from now, while one due in 1500 ms is left as it
    // is.
    if (door->thinkFunc == THINK_MOVER_RETURN && door->thinkTime > level.time && door->thinkTime <= level.time + 499) {
        door->thinkTime = level.time + 500;   // held open at least half a second longer
        return;
    }
    if (door->moverState == MOVER_AT_POS2)
        return;
    G_UseBinaryMover(door, self, other);
}

// ---- func_plat

void G_SpawnPlatTrigger(gentity *plat) {
    gentity *trigger = G_Spawn();
    trigger->touchFunc = TOUCH_PLAT_CENTRE;
    trigger->contents = CONTENTS_TRIGGER;
    trigger->owner = plat;

    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        // pos1 is the lowered position, so the volume stays at the bottom of the shaft and does
        // not ride with the plat.
        mins[i] = plat->pos1[i] + plat->mins[i];
        maxs[i] = plat->pos1[i] + plat->maxs[i];
    }
    // The inset makes a player step well onto the plat: a side of 128 leaves 62. A side of 66 or
    // less leaves nothing and takes the narrow case below, so a side of 64 gives 32 to 33.
    mins[0] += 33;
    mins[1] += 33;
    maxs[0] -= 33;
    maxs[1] -= 33;
    maxs[2] += 8;
    // A narrow plat gets a volume one unit wide at its middle.
    for (int i = 0; i < 2; i++)
        if (mins[i] >= maxs[i]) {
            mins[i] = float(plat->pos1[i] + double(plat->mins[i] + plat->maxs[i]) * 0.5);
            maxs[i] = mins[i] + 1;
        }
    VectorCopy(mins, trigger->mins);
    VectorCopy(maxs, trigger->maxs);
    gameImports.LinkIntoWorld(trigger);
}

void SP_func_plat(gentity *ent) {
    VectorClear(ent->state.angles);
    G_SpawnKeyFloat("speed", "200", &ent->speed);
    G_SpawnKeyInt("dmg", "2", &ent->dmg);
    G_SpawnKeyFloat("wait", "1", &ent->wait);
    ent->wait = 1000;   // the key is read but a plat always waits a second
    float lip;
    G_SpawnKeyFloat("lip", "8", &lip);

    gameImports.AssignBrushModel(ent, ent->model);
    float height;
    if (!G_SpawnKeyFloat("height", "0", &height))
        height = ent->maxs[2] - ent->mins[2] - lip;

    // The map shows the plat raised. It rests lowered by height, which without a key is the
    // model's height less the lip.
    VectorCopy(ent->state.origin, ent->pos2);
    VectorCopy(ent->state.origin, ent->pos1);
    ent->pos1[2] -= height;
    G_SetupMover(ent);

    ent->owner = ent;
    ent->blockedFunc = BLOCKED_DOOR;
    ent->touchFunc = TOUCH_PLAT;
    if (!ent->targetname)
        G_SpawnPlatTrigger(ent);
}

void G_PlatCenterTouch(gentity *self, gentity *other, const traceResult_t *) {
    gentity *plat = self->owner;
    // Only a plat waiting at the bottom is started, so touches during the ride cannot reverse it.
    if (plat && other && other->client && plat->moverState == MOVER_AT_POS1)
        G_UseBinaryMover(plat, self, other);
}

void G_PlatTouch(gentity *self, gentity *other, const traceResult_t *) {
    // Each touch replaces the pending return time rather than adding to it, so the plat leaves one
    // second after the last touch.
    if (other && other->client && other->client->ps.stats[STAT_HEALTH] > 0 && self->moverState == MOVER_AT_POS2)
        self->thinkTime = level.time + 1000;   // stays up while a living player stands on it
}

// ---- func_button

void SP_func_button(gentity *ent) {
    G_SoundConfigIndex("sound/movers/switches/butn2.wav");
    if (ent->speed == 0)
        ent->speed = 40;
    ent->wait = ent->wait == 0 ? 1000 : ent->wait * 1000;

    VectorCopy(ent->state.origin, ent->pos1);
    gameImports.AssignBrushModel(ent, ent->model);
    float lip;
    G_SpawnKeyFloat("lip", "4", &lip);
    G_MoveDirFromAngles(ent->state.angles, ent->movedir);
    VectorMA(ent->pos1, TravelDistance(ent, lip), ent->movedir, ent->pos2);

    // A button with health is worked by damage alone and gets no touch callback.
    if (ent->health)
        ent->takedamage = 1;
    else
        ent->touchFunc = TOUCH_BUTTON;
    G_SetupMover(ent);
}

void G_ButtonTouch(gentity *self, gentity *other, const traceResult_t *) {
    // Touches count only at the rest position, so leaning on a pressed or moving button does
    // nothing.
    if (other && other->client && self->moverState == MOVER_AT_POS1)
        G_UseBinaryMover(self, other, other);
}
