// Trains, continuous movers, walls and the species door: brush movers that are not opened by
// walking up to them.
#include "game/g_mover.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/surfaceflags.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {
// An entity holds its callbacks as plain numbers, not as function pointers; 0 stands for no
// callback, as in the reachedFunc of a func_static.
enum { USE_STATIC = 60, USE_WALL_TOGGLE = 10, USE_BOBBING_TOGGLE = 79 };
enum { THINK_TRAIN_START = 27, THINK_TRAIN_SETUP = 28, REACHED_TRAIN = 2 };
enum { WALL_STARTS_GONE = 0x1, WALL_STILL_FRAMES = 0x2 };
// The bits overlap: 0x4 means no damage on a train, roll on a rotating mover and standing still on
// a bobbing one. A bit has a meaning only together with the spawn function that reads it.
enum { TRAIN_NO_DAMAGE = 0x4, ROTATE_ROLL = 0x4, ROTATE_PITCH = 0x8, BOB_X = 0x1, BOB_Y = 0x2, BOB_STOPPED = 0x4 };
enum { PITCH = 0, YAW = 1, ROLL = 2 };

// The species door: count is its state, think 94 times its steps.
enum { VELQUOR_OPENING = 1, VELQUOR_CLOSING = 2, VELQUOR_GONE = 3, VELQUOR_CLOSED = 4 };
enum { THINK_VELQUOR_TRIGGER = 93, THINK_VELQUOR = 94, THINK_VELQUOR_LINK = 102, TOUCH_VELQUOR = 15, USE_VELQUOR = 67 };
const char velquorDoorSound[] = "sound/movers/doors/velquordoor.wav";
const char velquorRefusedSound[] = "sound/movers/switches/velquorneg.wav";
const char velquorDissolveModel[] = "models/mapobjects/velquor/door.md3";
const char velquorSecondModel[] = "models/mapobjects/velquor/door2.md3";

// Hides the entity and lets everything pass through it, but leaves it linked and does not touch
// its area portal or its think. A caller that wants the door back has to set a think as well.
void MakeGone(gentity *e) {
    e->svFlags |= SVF_NOT_SENT;
    e->state.eFlags |= ES_NOT_DRAWN;
    e->count = VELQUOR_GONE;
    e->contents = 0;
}

// The next corner of a train path: the first path_corner, in slot order, that a corner targets.
gentity *NextCorner(const gentity *corner) {
    // The search resumes after t on each pass, so an entity of another class that shares the
    // target name is stepped over instead of ending the walk.
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, corner->target)) != nullptr;)
        if (t->classname && strcmp(t->classname, "path_corner") == 0)
            return t;
    return nullptr;
}

// A wave period in milliseconds from a float, kept within 1 .. INT_MAX so that neither a zero
// nor an endless period reaches the wave's division.
int WavePeriod(double ms) {
    // Written as a negation so that a period that is not a number also ends up as 1.
    if (!(ms >= 1))
        return 1;
    // A double beyond the int range must not reach the cast, whose result would be undefined; an
    // infinite period becomes INT_MAX here.
    return ms >= double(INT_MAX) ? INT_MAX : int(ms);
}
} // namespace


// ---- func_static

void SP_func_static(gentity *ent) {
    gameImports.AssignBrushModel(ent, ent->model);
    // Both ends of travel are the spawn origin, so the mover set-up has no distance to cover.
    VectorCopy(ent->state.origin, ent->pos1);
    VectorCopy(ent->state.origin, ent->pos2);
    G_SetupMover(ent);
    ent->useFunc = USE_STATIC;
    ent->reachedFunc = 0;
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
}

// The brush itself does not change on use; it only passes the use on, its own script first and
// then its targets.
void G_StaticUse(gentity *self, gentity *other, gentity *activator) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    G_FireTargets(self, activator);
}

// ---- func_wall

void SP_func_wall(gentity *ent) {
    gameImports.AssignBrushModel(ent, ent->model);
    VectorCopy(ent->state.origin, ent->pos1);
    VectorCopy(ent->state.origin, ent->pos2);
    G_SetupMover(ent);
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);
    // With contents at 0 the first use takes the else branch of G_WallToggle, which brings the
    // wall into being.
    if (ent->spawnflags & WALL_STARTS_GONE) {
        ent->svFlags |= SVF_NOT_SENT;
        ent->state.eFlags |= ES_NOT_DRAWN;
        ent->contents = 0;
    }
    // The flag works in reverse: frames cycle unless it is set.
    if (!(ent->spawnflags & WALL_STILL_FRAMES))
        ent->state.eFlags |= ES_CYCLE_FRAMES;
    ent->useFunc = USE_WALL_TOGGLE;
    gameImports.LinkIntoWorld(ent);
}

// There is no separate on/off field: the solid bit in contents is the state, so code that changes
// contents also changes what the next use does.
void G_WallToggle(gentity *self, gentity *other, gentity *activator) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    // A wall that spawned gone never touches the area portals.
    const bool portals = !(self->spawnflags & WALL_STARTS_GONE);
    if (self->contents & CONTENTS_SOLID) {
        self->contents = 0;
        self->svFlags |= SVF_NOT_SENT;
        self->state.eFlags |= ES_NOT_DRAWN;
        if (portals)
            gameImports.SetAreaPortalState(self, qtrue);
    } else {
        // This assigns the whole field, so after a toggle the wall is plain solid, whatever other
        // content bits its brush model gave it.
        self->contents = CONTENTS_SOLID;
        self->svFlags &= ~SVF_NOT_SENT;
        self->state.eFlags &= ~ES_NOT_DRAWN;
        if (portals)
            gameImports.SetAreaPortalState(self, qfalse);
    }
}

// ---- func_train and path_corner

void SP_func_train(gentity *ent) {
    VectorClear(ent->state.angles);
    if (ent->spawnflags & TRAIN_NO_DAMAGE)
        ent->dmg = 0;
    else if (!ent->dmg)
        ent->dmg = 2;
    if (!ent->speed)
        ent->speed = 100;
    // A train has no place to go without a first corner, so it is dropped before any mover set-up;
    // nothing may use the entity after the release.
    if (!ent->target) {
        G_PrintToConsole("func_train without a target at %s\n", G_VecText(ent->absmin));
        G_ReleaseEntity(ent);
        return;
    }
    const char *noise;
    if (G_SpawnKeyText("noise", "", &noise) && noise[0])
        ent->state.loopSound = G_SoundConfigIndex(noise);
    gameImports.AssignBrushModel(ent, ent->model);
    G_SetupMover(ent);
    // From here on the arrival at the end of a leg calls G_TrainReached, which sets up the next
    // leg; that chain keeps the train running without a think of its own.
    ent->reachedFunc = REACHED_TRAIN;
    // The corners are linked once every one of them has spawned.
    ent->thinkFunc = THINK_TRAIN_SETUP;
    ent->thinkTime = level.time + 100;
}

// A corner is only data for the trains: its origin, target, speed and wait are read by
// G_TrainSetupThink and G_TrainReached. Without a targetname no target could lead to it, so it is
// released.
void SP_path_corner(gentity *ent) {
    if (!ent->targetname) {
        G_PrintToConsole("path_corner with no targetname at %s\n", G_VecText(ent->state.origin));
        G_ReleaseEntity(ent);
        return;
    }
    VectorCopy(ent->state.origin, ent->currentOrigin);
}

// Walks the corners from the train's target and stores in each one's nextTrain the corner that
// follows, until the walk is back at the first. With corners a, b and c this links a to b, b to c
// and c to a, then starts the train. On each early return the train is not started and stays where
// it spawned.
void G_TrainSetupThink(gentity *self) {
    gentity *first = G_FindByField(nullptr, &gentity::targetname, self->target);
    if (!first) {
        G_PrintToConsole("func_train at %s with an unfound target\n", G_VecText(self->absmin));
        return;
    }
    self->nextTrain = first;
    // A path that loops back to a corner other than the first never closes; the walk gives up
    // after as many corners as the level can hold.
    int corners = 0;
    for (gentity *corner = first;;) {
        if (!corner->target || !corner->target[0])
            return;
        gentity *next = NextCorner(corner);
        if (!next || ++corners > MAX_GENTITIES) {
            G_PrintToConsole("Train corner at %s without a target path_corner\n", G_VecText(corner->state.origin));
            return;
        }
        // The link is stored before the test for the first corner, because the last corner needs
        // its link back to close the ring.
        corner->nextTrain = next;
        if (next == first)
            break;
        corner = next;
    }
    // The start is treated as an arrival at the first corner, so that corner's targets, speed and
    // wait take effect at once.
    G_TrainReached(self);
}

// On entry nextTrain is the corner just reached; on exit it is the one the train is heading for. A
// corner without an onward link ends the journey there.
void G_TrainReached(gentity *self) {
    gentity *corner = self->nextTrain;
    if (!corner || !corner->nextTrain)
        return;
    G_FireTargets(corner, nullptr);
    gentity *next = corner->nextTrain;
    self->nextTrain = next;
    VectorCopy(corner->state.origin, self->pos1);
    VectorCopy(next->state.origin, self->pos2);

    // A corner's own speed holds for the leg that leaves it, and the train's speed fills in where
    // the corner has none. A leg of 500 units at speed 100 takes 500 * 1000 / 100 = 5000 ms.
    float speed = corner->speed ? corner->speed : self->speed;
    // Zero, negative and tiny speeds are raised to 1, which keeps the division below defined and
    // the duration from being negative.
    if (speed < 1)
        speed = 1;
    vec3_t move;
    VectorSubtract(self->pos2, self->pos1, move);
    self->state.pos.trDuration = int(VectorLength(move) * 1000 / speed);
    G_SetMoverLoopSound(self);
    G_ChangeMoverState(self, MOVER_TO_POS2, level.time);

    // This has to follow G_ChangeMoverState, since it overrides the motion that call has just
    // begun. The wait is in seconds: 2.5 puts the think 2500 ms ahead.
    if (corner->wait) {
        self->state.pos.trType = TRJ_STILL;   // stands at the corner for its wait
        self->thinkFunc = THINK_TRAIN_START;
        self->thinkTime = int(float(level.time) + corner->wait * 1000);
    }
}

// Sets off on the leg that G_TrainReached prepared. The start time must move to now; otherwise the
// time spent waiting would count as travel and the train would jump ahead along the leg.
void G_TrainStartThink(gentity *self) {
    self->state.pos.trType = TRJ_STRAIGHT_STOP;
    self->state.pos.trTime = level.time;
}

// ---- func_rotating, func_bobbing, func_pendulum

void SP_func_rotating(gentity *ent) {
    if (!ent->speed)
        ent->speed = 100;
    ent->state.apos.trType = TRJ_STRAIGHT;
    // Roll wins over pitch when both flags are set, and yaw is the axis when neither is.
    const int axis = (ent->spawnflags & ROTATE_ROLL) ? ROLL : (ent->spawnflags & ROTATE_PITCH) ? PITCH : YAW;
    ent->state.apos.trDelta[axis] = ent->speed;
    if (!ent->dmg)
        ent->dmg = 2;
    gameImports.AssignBrushModel(ent, ent->model);
    G_SetupMover(ent);
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);
    VectorCopy(ent->state.angles, ent->state.apos.trBase);
    VectorCopy(ent->state.apos.trBase, ent->currentAngles);
    gameImports.LinkIntoWorld(ent);
}

void SP_func_bobbing(gentity *ent) {
    float height, phase;
    // For a bobbing mover speed is the length of a full cycle in seconds, not a velocity: the
    // default of 4 gives 4000 ms.
    G_SpawnKeyFloat("speed", "4", &ent->speed);
    G_SpawnKeyFloat("height", "32", &height);
    G_SpawnKeyInt("dmg", "2", &ent->dmg);
    G_SpawnKeyFloat("phase", "0", &phase);

    gameImports.AssignBrushModel(ent, ent->model);
    G_SetupMover(ent);
    trajectory &pos = ent->state.pos;
    VectorCopy(ent->state.origin, pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);
    VectorClear(pos.trDelta);
    // The height is the swing to either side of the origin, so 32 covers 64 units from top to
    // bottom. X wins over Y, and without either flag it moves up and down.
    pos.trDelta[(ent->spawnflags & BOB_X) ? 0 : (ent->spawnflags & BOB_Y) ? 1 : 2] = height;
    // A cycle of 0 seconds would divide the wave by zero; it lasts at least 1 ms.
    pos.trDuration = WavePeriod(double(ent->speed) * 1000);
    // The phase is a fraction of a cycle: 0.25 of 4000 ms shifts the wave's start time by 1000 ms.
    pos.trTime = int(float(pos.trDuration) * phase);

    if (ent->spawnflags & BOB_STOPPED) {
        // The radius field is borrowed to remember the point of the cycle at which the mover
        // stands; G_BobbingToggle resumes from it.
        ent->radius = phase;
        pos.trType = TRJ_STILL_LERP;
        // Puts the mover where the wave would have it at that phase: 0 leaves it at the origin,
        // 0.25 gives a sine of 1 and so the full height, 0.75 the same distance the other way.
        const float s = float(std::sin(double(phase * M_PI) * 2));
        VectorMA(ent->state.origin, s, pos.trDelta, pos.trBase);
        if (ent->targetname)
            ent->useFunc = USE_BOBBING_TOGGLE;
    } else {
        pos.trType = TRJ_WAVE;
    }
}

void G_BobbingToggle(gentity *self, gentity *other, gentity *activator) {
    trajectory &pos = self->state.pos;
    if (pos.trType == TRJ_WAVE) {
        pos.trType = TRJ_STILL_LERP;
        VectorCopy(self->currentOrigin, pos.trBase);
        self->radius = float(level.time - pos.trTime) / float(pos.trDuration);
    } else {
        pos.trType = TRJ_WAVE;
        pos.trTime = int(float(level.time) - float(pos.trDuration) * self->radius);
        VectorCopy(self->state.origin, pos.trBase);
    }
}

void SP_func_pendulum(gentity *ent) {
    float phase;
    G_SpawnKeyFloat("speed", "30", &ent->speed);
    G_SpawnKeyInt("dmg", "2", &ent->dmg);
    G_SpawnKeyFloat("phase", "0", &phase);

    gameImports.AssignBrushModel(ent, ent->model);
    // The swinging length is how far the brush reaches below its origin, or at least 8, so a brush
    // that does not hang down cannot cause a division by zero.
    float length = std::fabs(ent->mins[2]);
    if (length < 8)
        length = 8;
    const float gravity = g_gravity ? g_gravity->value : 800;
    // The swing rate follows from length and gravity: a length of 100 at gravity 800 gives
    // sqrt(800 / 300) / 2 pi, about 0.26 cycles a second, or a period of 3847 ms.
    const double freq = double(sqrtf(gravity / (3 * length))) * (1 / (2 * M_PI));
    // Without gravity there is no swing to time: the period is kept finite and positive.
    const int period = WavePeriod(1000 / freq);

    G_SetupMover(ent);
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    VectorCopy(ent->state.origin, ent->currentOrigin);
    trajectory &apos = ent->state.apos;
    apos.trType = TRJ_WAVE;
    apos.trDuration = period;
    VectorCopy(ent->state.angles, apos.trBase);
    apos.trTime = int(float(period) * phase);
    // Speed is the angle of the swing to either side, on the roll axis; the pace comes from the
    // period alone.
    VectorSet(apos.trDelta, 0, 0, ent->speed);
}

// ---- func_velquor_door

void SP_func_velquor_door(gentity *ent) {
    gameImports.AssignBrushModel(ent, ent->model);
    G_SoundConfigIndex(velquorDoorSound);
    G_SoundConfigIndex(velquorRefusedSound);
    G_ModelConfigIndex(velquorSecondModel);
    ent->model2 = const_cast<char *>(velquorDissolveModel);

    G_SetupMover(ent);
    ent->state.modelindex2 = 0;   // nothing extra is drawn while closed
    // This door does not slide, so pos1 is free to hold the centre of its brush, around which
    // G_VelquorDoorOccupied searches.
    for (int i = 0; i < 3; i++)
        ent->pos1[i] = ent->pos2[i] = (ent->absmin[i] + ent->absmax[i]) * 0.5f;
    G_PlaceAt(ent, ent->state.origin);

    // A door that waits to be used starts locked and without a touch volume; its first use creates
    // the volume. Other doors get theirs from a think after half a second. A second part in
    // target2 is looked up for locked doors only.
    if (ent->targetname || (ent->spawnflags & MOVER_PLAYER_USABLE)) {
        ent->locked = 1;
        if (ent->target2) {
            ent->thinkFunc = THINK_VELQUOR_LINK;
            ent->thinkTime = level.time + 500;
        }
    } else {
        ent->locked = 0;
        ent->thinkFunc = THINK_VELQUOR_TRIGGER;
        ent->thinkTime = level.time + 500;
    }
    ent->svFlags |= SVF_SPECIES_DOOR;
    ent->useFunc = USE_VELQUOR;
    ent->count = VELQUOR_CLOSED;
    gameImports.LinkIntoWorld(ent);
    ent->classname = const_cast<char *>("func_door");   // all other code takes it for a door
}

// Builds the volume that opens the door, stretched by 96 units both ways along the door's thinnest
// axis, so that it reaches out in front and behind. A door 128 wide, 8 deep and 112 high is
// thinnest in depth, and the volume becomes 200 deep. The bounds are world coordinates, which fits
// as long as the volume's own origin is zero.
void G_VelquorDoorSpawnTrigger(gentity *self) {
    vec3_t mins, maxs;
    VectorCopy(self->absmin, mins);
    VectorCopy(self->absmax, maxs);
    int axis = 0;
    if (maxs[1] - mins[1] < maxs[0] - mins[0])
        axis = 1;
    if (maxs[2] - mins[2] < maxs[axis] - mins[axis])
        axis = 2;
    mins[axis] -= 96;
    maxs[axis] += 96;

    gentity *volume = G_Spawn();
    VectorCopy(mins, volume->mins);
    VectorCopy(maxs, volume->maxs);
    volume->owner = self;
    volume->contents = CONTENTS_TRIGGER;
    volume->touchFunc = TOUCH_VELQUOR;
    self->teammaster = volume;
    gameImports.LinkIntoWorld(volume);
}

// The owner is read at each touch, because G_VelquorDoorThink can hand the volume to the door's
// second part. Touches in any state but closed do nothing.
void G_VelquorDoorTouch(gentity *self, gentity *other, const traceResult_t *) {
    gentity *door = self->owner;
    if (door && door->count == VELQUOR_CLOSED)
        G_VelquorDoorStep(door);
}

void G_VelquorDoorUse(gentity *self, gentity *other, gentity *activator) {
    // Clearing locked keeps a second use from making another volume. The same use also opens the
    // door, and from then on a touch is enough.
    if (self->locked) {
        G_VelquorDoorSpawnTrigger(self);
        self->locked = 0;
    }
    if (self->count == VELQUOR_CLOSED)
        G_VelquorDoorStep(self);
}

void G_VelquorDoorLinkThink(gentity *self) {
    gentity *second = G_FindByField(nullptr, &gentity::targetname, self->target2);
    self->teamchain = second;
    if (!second)
        return;
    MakeGone(second);
    // The team field is borrowed to carry the first dissolving model's name until
    // G_VelquorDoorThink passes it to the second part; this part dissolves with the second model
    // instead.
    self->team = self->model2;
    self->model2 = const_cast<char *>(velquorSecondModel);
}

// Begins a change of state, and G_VelquorDoorThink completes it 1000 ms later. The use script runs
// when the door opens and again when it re-forms.
void G_VelquorDoorStep(gentity *door) {
    if (door->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(door, BSET_USE);
    switch (door->count) {
    case VELQUOR_CLOSED:
        door->stateTime = level.time + 1000;
        door->count = VELQUOR_OPENING;
        door->state.modelindex2 = G_ModelConfigIndex(door->model2);   // the dissolving model
        door->state.eFlags |= ES_NOT_DRAWN;                           // the brush is hidden but still solid
        G_AddEvent(door, EV_GENERAL_SOUND, G_SoundConfigIndex(velquorDoorSound));
        gameImports.SetAreaPortalState(door, qtrue);
        break;
    case VELQUOR_GONE:
        door->svFlags &= ~SVF_NOT_SENT;
        door->stateTime = level.time + 1000;
        door->count = VELQUOR_CLOSING;
        // The door blocks the way from the start of closing, while the brush stays undrawn until
        // the think ends the change. That is why the think looks for occupants before it calls
        // this.
        door->contents = CONTENTS_SOLID;
        G_AddEvent(door, EV_GENERAL_SOUND, G_SoundConfigIndex(velquorDoorSound));
        break;
    default:
        break;
    }
    door->thinkFunc = THINK_VELQUOR;
    door->thinkTime = level.time + 1000;
}

bool G_VelquorDoorOccupied(gentity *door) {
    gentity *near[MAX_GENTITIES];
    const int n = G_EntitiesInRadius(door->pos1, door, 1, near, 128);
    for (int i = 0; i < n; i++)
        if (near[i]->client)
            return true;
    return false;
}

void G_VelquorDoorThink(gentity *self) {
    switch (self->count) {
    case VELQUOR_OPENING:
        // With a second part the two take turns: this one stays gone without a think, while the
        // other is marked gone and closes in its place once nobody is near.
        if (gentity *second = self->teamchain) {
            if (gentity *volume = self->teammaster) {
                // The second part takes over: the volume now opens it.
                volume->owner = second;
                MakeGone(second);
                second->model2 = self->team;
                second->state.modelindex2 = G_ModelConfigIndex(second->model2);
                second->thinkFunc = THINK_VELQUOR;
                second->thinkTime = level.time + 2000;
            }
        } else {
            self->thinkFunc = THINK_VELQUOR;
            self->thinkTime = level.time + 2000;
        }
        // Up to this moment the brush was still solid. The new count sends the next think to the
        // default case, which waits to close.
        MakeGone(self);
        break;
    case VELQUOR_CLOSING:
        self->state.eFlags &= ~ES_NOT_DRAWN;
        self->svFlags &= ~SVF_NOT_SENT;
        self->state.modelindex2 = 0;
        self->count = VELQUOR_CLOSED;
        gameImports.SetAreaPortalState(self, qfalse);
        break;
    // The door is gone here and looks every two seconds whether a client is near. Opened at 0, it
    // is gone at 1000, checked at 3000 and, if the place is empty, closed at 4000.
    default:
        if (G_VelquorDoorOccupied(self)) {
            self->thinkFunc = THINK_VELQUOR;
            self->thinkTime = level.time + 2000;
        } else {
            G_VelquorDoorStep(self);   // re-forms
        }
        break;
    }
}
