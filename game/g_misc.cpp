// Small map entities that belong to no larger machine: placeholders that mark a spot or vanish,
// the stand-alone teleporter pad and its destinations, portal surfaces with their cameras, the
// shooters, cargo barrels and dynamic lights.
#include "game/g_local.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>

namespace {

// The callback numbers these entities hand out; they are saved with the entity.
enum {
    THINK_RELEASE = 20,
    THINK_PORTAL_FIND_CAMERA = 22,
    THINK_DLIGHT_FOLLOW = 55,
    THINK_PORTAL_NEXT_CAMERA = 103,
    CLTHINK_DLIGHT = 1,
    TOUCH_TELEPORTER = 2,
    USE_SHOOTER = 7,
    USE_CARGO_BARREL = 8,
    USE_DLIGHT = 44,
    USE_PORTAL_NEXT_CAMERA = 70,
    DIE_CARGO_BARREL = 4,
};

enum { SVF_PORTAL = 0x40 };

// Spawnflags.
enum {
    // The same bit means different things to different entities: 1 is CAMERA_FRAME_25,
    // BARREL_SMALL and DLIGHT_STARTS_OFF, and 4 is both DEST_NOT_PLACED and DLIGHT_FADES. Test a
    // flag just on the kind of entity it is named for.
    DEST_NOT_PLACED = 4,
    CAMERA_FRAME_25 = 1,
    CAMERA_FRAME_75 = 2,
    BARREL_SMALL = 1,
    BARREL_TARKESH = 2,
    BARREL_POWDER_KEG = 8,
    DLIGHT_STARTS_OFF = 1,
    DLIGHT_FADES = 4,
};

// Light phases the client game's dynamic-light think reads from auxTime.
enum { DLIGHT_RAMP = 0, DLIGHT_FADE_IN = 2, DLIGHT_FADE_OUT = 3 };

void RunUseScript(gentity *self) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
}

// The search resumes after from, so passing the current camera yields the next one sharing the
// name, and passing null starts again at the first. Null comes back when no match is left.
gentity *FindCamera(gentity *from, const gentity *surface) {
    return G_FindByField(from, &gentity::targetname, surface->target);
}

// While cameras are cycled each one stays its own wait, or the surface's when it has none.
void ScheduleNextCamera(gentity *surface) {
    // Both waits are in milliseconds by now, as the spawn functions multiply them by 1000. A
    // camera with no wait on a surface with a wait of 3 gives 3000, so the next switch is due
    // three seconds after level.time. The owner must be set before this runs.
    const float wait = surface->owner->wait > 0 ? surface->owner->wait : surface->wait;
    surface->thinkTime = int(float(level.time) + wait);
}

} // namespace

// ---- placeholders

void SP_info_null(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    // It lives one second, so what targets it can still find it while the level settles.
    ent->thinkFunc = THINK_RELEASE;
    ent->thinkTime = level.time + 1000;
}

void SP_info_notnull(gentity *ent) { G_PlaceAt(ent, ent->state.origin); }

void SP_light(gentity *ent) { G_ReleaseEntity(ent); }

void SP_misc_model(gentity *ent) { G_ReleaseEntity(ent); }

// ---- the teleporter pad and its destinations

void SP_misc_teleporter(gentity *ent) {
    if (!ent->target) {
        G_PrintToConsole("teleporter without a target.\n");
        G_ReleaseEntity(ent);
        return;
    }
    ent->state.modelindex = G_ModelConfigIndex("models/objects/dmspot.md3");
    ent->state.clientNum = 1;
    ent->state.loopSound = G_SoundConfigIndex("sound/world/amb10.wav");
    ent->contents = CONTENTS_SOLID;
    G_PlaceAt(ent, ent->state.origin);
    // The pad is a slab 64 units square and 8 thick, lying 24 to 16 units below the origin.
    VectorSet(ent->mins, -32, -32, -24);
    VectorSet(ent->maxs, 32, 32, -16);
    gameImports.LinkIntoWorld(ent);

    // The pad itself is solid, so a second entity does the teleporting. The touch callback gets
    // this trigger as self, which is why the target is copied to it. Its box is 16 units square,
    // so a client has to come near the middle of the pad and not just brush the rim.
    gentity *trigger = G_Spawn();
    trigger->touchFunc = TOUCH_TELEPORTER;
    trigger->contents = CONTENTS_TRIGGER;
    trigger->owner = ent;
    trigger->target = ent->target;
    G_PlaceAt(trigger, ent->state.origin);
    VectorSet(trigger->mins, -8, -8, 8);
    VectorSet(trigger->maxs, 8, 8, 24);
    gameImports.LinkIntoWorld(trigger);
}

void G_TeleporterTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (!other->client)
        return;
    // Looked up at each touch and not at spawn, so the pad may spawn before its destination.
    gentity *dest = G_PickTarget(self->target);
    if (!dest) {
        G_PrintToConsole("Couldn't find teleporter destination\n");
        return;
    }
    G_TeleportClient(other, dest->state.origin, dest->state.angles, 1);
}

void SP_misc_teleporter_dest(gentity *ent) {
    // The entity is kept, but neither placed nor linked. Its state.origin and state.angles stay as
    // spawned, and those are what G_TeleporterTouch reads.
    if (ent->spawnflags & DEST_NOT_PLACED)
        return;
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
}

// ---- portal surfaces and their cameras

void SP_misc_portal_camera(gentity *ent) {
    VectorClear(ent->mins);
    VectorClear(ent->maxs);
    gameImports.LinkIntoWorld(ent);
    float roll;
    G_SpawnKeyFloat("roll", "0", &roll);
    // Degrees become 256ths of a turn, with the fraction cut off: 90 gives 64 and 45 gives 32. The
    // number rides in clientNum until G_PortalLocateCamera copies it to the surface.
    ent->state.clientNum = int(roll / 360.0 * 256.0);
    ent->wait *= 1000;
}

void SP_misc_portal_surface(gentity *ent) {
    VectorClear(ent->mins);
    VectorClear(ent->maxs);
    gameImports.LinkIntoWorld(ent);
    ent->wait *= 1000;
    ent->svFlags = SVF_PORTAL;
    ent->state.eType = ET_PORTAL_SURFACE;
    if (ent->target) {
        // The cameras may spawn later than the surface, so the lookup waits 100 ms.
        ent->thinkFunc = THINK_PORTAL_FIND_CAMERA;
        ent->thinkTime = level.time + 100;
        // A use that comes before the lookup finds owner null, and G_PortalNextCamera then begins
        // with the first camera.
        if (ent->targetname)
            ent->useFunc = USE_PORTAL_NEXT_CAMERA;
    } else {
        VectorCopy(ent->state.origin, ent->state.origin2);   // no camera: a mirror
    }
}

// Copies the view from the camera in surface->owner into the surface's own state. The owner must
// not be null; both callers set it just before.
void G_PortalLocateCamera(gentity *surface) {
    gentity *camera = surface->owner;
    if (camera->spawnflags & CAMERA_FRAME_25)
        surface->state.frame = 25;
    else if (camera->spawnflags & CAMERA_FRAME_75)
        surface->state.frame = 75;
    surface->state.clientNum = camera->state.clientNum;
    VectorCopy(camera->state.origin, surface->state.origin2);

    vec3_t dir;
    // A target that can be found wins over the camera's own angles, which decide when there is no
    // target or the lookup fails.
    gentity *aim = camera->target ? G_PickTarget(camera->target) : nullptr;
    if (aim) {
        VectorSubtract(aim->state.origin, camera->state.origin, dir);
        VectorNormalize(dir);
    } else {
        G_MoveDirFromAngles(camera->state.angles, dir);
    }
    surface->state.eventParm = Vec3_ToNormalIndex(dir);
}

void G_PortalFindCameraThink(gentity *self) {
    gentity *camera = FindCamera(nullptr, self);
    if (!camera) {
        G_PrintToConsole("Couldn't find target for misc_portal_surface\n");
        G_ReleaseEntity(self);
        return;
    }
    self->owner = camera;
    G_PortalLocateCamera(self);
    // A second match means there is something to cycle through, and the timed think is installed
    // just in that case.
    if (FindCamera(camera, self)) {
        self->thinkFunc = THINK_PORTAL_NEXT_CAMERA;
        ScheduleNextCamera(self);
    }
}

// Serves the timed think and the use callback alike. With cameras A and B and B current, the
// search after B finds nothing and the restart returns A. A lone camera comes back as itself.
void G_PortalNextCamera(gentity *self) {
    gentity *camera = FindCamera(self->owner, self);
    if (!camera)
        camera = FindCamera(nullptr, self);
    if (!camera) {
        G_PrintToConsole("Couldn't find target for misc_portal_surface\n");
        G_ReleaseEntity(self);
        return;
    }
    self->owner = camera;
    G_PortalLocateCamera(self);
    // A surface switched by use alone has another thinkFunc and gets no timer. On a cycling
    // surface a use also restarts the wait. The new owner must already be in place, because its
    // wait comes first.
    if (self->thinkFunc == THINK_PORTAL_NEXT_CAMERA)
        ScheduleNextCamera(self);
}

void G_PortalNextCameraUse(gentity *self, gentity *other, gentity *activator) { G_PortalNextCamera(self); }

// ---- shooters

void G_InitShooter(gentity *ent, int weapon) {
    ent->state.weapon = weapon;
    ent->useFunc = USE_SHOOTER;
    RegisterItem(BG_ItemForWeapon(weapon));
    G_MoveDirFromAngles(ent->state.angles, ent->movedir);
    // The map gives an angle in degrees and the field keeps its sine: 30 becomes 0.5. Zero, or no
    // value, gives the sine of one degree.
    ent->random = ent->random != 0 ? float(sin(ent->random * M_PI / 180)) : 0.017452406f;
    if (ent->target)
        NPC_AssignEnemy(ent, G_PickTarget(ent->target));
    gameImports.LinkIntoWorld(ent);
}

void SP_shooter_rocket(gentity *ent) { G_InitShooter(ent, WP_QUAXIL_DISRUPTOR); }
void SP_shooter_plasma(gentity *ent) { G_InitShooter(ent, WP_COMPRESSION_RIFLE); }
void SP_shooter_grenade(gentity *ent) { G_InitShooter(ent, WP_GRENADE_LAUNCHER); }

// A shooter fires no shot of its own; what it does when used is up to its use script.
void G_ShooterUse(gentity *self, gentity *other, gentity *activator) { RunUseScript(self); }

// ---- cargo barrels

namespace {

struct barrelKind_t {
    const char *english;
    const char *german;
    const char *model;
    const char *explosion;
};

// Kinds in the order the spawnflags pick them: powder keg, warrior-species barrel, union barrel.
const barrelKind_t barrelKinds[] = {
    { "Powderkeg Barrel", "Pulver-Container", "/models/mapobjects/cargo/barrel_wood2.md3",
      "sound/weapons/explosions/explode3.wav" },
    { "Tarkesh Cargo Barrel", "Tarkeshen-Frachtcontainer", "/models/mapobjects/kralvan/k_barrel.md3",
      "sound/weapons/explosions/explode4.wav" },
    { "Orbisal Cargo Barrel", "Orbisalions-Frachtcontainer", "/models/mapobjects/cargo/barrel%i.md3",
      "sound/weapons/explosions/explode1.wav" },
};

// The powder keg is tested first, so it wins if both flags are set. The result refers into the
// table and is no copy, because the caller compares its address.
const barrelKind_t &BarrelKind(int spawnflags) {
    if (spawnflags & BARREL_POWDER_KEG)
        return barrelKinds[0];
    if (spawnflags & BARREL_TARKESH)
        return barrelKinds[1];
    return barrelKinds[2];
}

} // namespace

void SP_object_cargo_barrel1(gentity *ent) {
    const barrelKind_t &kind = BarrelKind(ent->spawnflags);
    const bool german = g_language && Q_stricmp(g_language->string, "DEUTSCH") == 0;
    ent->fullName = G_PoolString(german ? kind.german : kind.english);
    char model[MAX_QPATH];
    // Of the three paths this one alone holds a %i. The mask keeps 15 bits, so the draw is 0 to 2
    // whatever RAND_MAX is: 10922 gives 0, 10923 gives 1 and 32767 gives 2.
    if (&kind == &barrelKinds[2])
        Com_NumberedName(model, sizeof model, kind.model, ((rand() & 0x7fff) * 3) >> 15);
    else
        Q_strncpyz(model, kind.model, sizeof model);
    ent->state.modelindex = G_ModelConfigIndex(model);
    ent->sounds = G_SoundConfigIndex(kind.explosion);
    ent->contents = CONTENTS_SOLID;

    if (ent->spawnflags & BARREL_SMALL) {
        VectorSet(ent->mins, -8, -8, -16);
        VectorSet(ent->maxs, 8, 8, 8);
    } else {
        VectorSet(ent->mins, -16, -16, -16);
        VectorSet(ent->maxs, 16, 16, 29);
    }
    G_PlaceAt(ent, ent->state.origin);
    VectorCopy(ent->state.angles, ent->state.apos.trBase);

    // Zero counts as not set, so a map that writes a splashDamage of 0 still gets 100.
    if (!ent->health)
        ent->health = 20;
    if (!ent->splashDamage)
        ent->splashDamage = 100;
    if (!ent->splashRadius)
        ent->splashRadius = 200;
    ent->takedamage = 1;
    ent->dieFunc = DIE_CARGO_BARREL;
    if (ent->targetname)
        ent->useFunc = USE_CARGO_BARREL;
    gameImports.LinkIntoWorld(ent);
}

// ---- dynamic lights

void SP_misc_dlight(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
    ent->useFunc = USE_DLIGHT;
    ent->state.eType = ET_GENERAL;
    ent->locked = 0;
    ent->clThinkFunc = 0;
    ent->speed *= 1000;
    ent->wait *= 1000;
    ent->radius *= 1000;
    if (ent->ownername) {
        ent->thinkFunc = THINK_DLIGHT_FOLLOW;
        ent->thinkTime = level.time + 100;
    }
    // Starting lit takes the same path as a later use, script included. It must follow the
    // clearing of locked, or this call would switch the light off.
    if (!(ent->spawnflags & DLIGHT_STARTS_OFF))
        G_DLightUse(ent, ent, ent);
}

void G_DLightUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    // locked is set while the light is on. A fading light keeps it set here, so another use during
    // the fade asks for the fade-out again.
    if (self->locked) {
        if (self->spawnflags & DLIGHT_FADES) {
            self->auxTime = DLIGHT_FADE_OUT;   // the client game puts it out when the fade ends
            return;
        }
        self->svFlags &= ~SVF_BROADCAST;
        self->locked = 0;
        self->clThinkFunc = 0;
        self->state.eType = ET_GENERAL;
        return;
    }
    self->locked = 1;
    self->svFlags |= SVF_BROADCAST;
    self->auxTime = (self->spawnflags & DLIGHT_FADES) ? DLIGHT_FADE_IN : DLIGHT_RAMP;
    self->state.eType = ET_CLIENT_THINK;
    self->painDebounceTime = level.time;
    // Set for a light without an owner too; its think then does nothing but reschedule itself.
    self->thinkFunc = THINK_DLIGHT_FOLLOW;
    self->thinkTime = level.time + 100;
    self->clThinkFunc = CLTHINK_DLIGHT;
}

void G_DLightFollowThink(gentity *self) {
    if (self->owner) {
        G_PlaceAt(self, self->owner->currentOrigin);
        gameImports.LinkIntoWorld(self);
    } else if (self->ownername) {
        // This pass just finds the owner; following starts with the next one, 100 ms later. The
        // name is cleared even when nothing matched, so the search runs once and the light stays
        // where it is.
        self->owner = G_FindByField(nullptr, &gentity::targetname, self->ownername);
        self->ownername = nullptr;
    }
    self->thinkTime = level.time + 100;
}
