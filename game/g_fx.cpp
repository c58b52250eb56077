// Effect entities: the map's "fx_" points. Each keeps a timer, finds the entity it points at,
// can be switched on and off by a use, deals damage where its kind does, and raises an entity
// event each time the effect is to be shown. The client game reads this record itself when it
// handles the event, so the fields the effects read (radius, colours, origin2, pos1 ...) are part
// of what each class sets up here.
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "fx/fx_public.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Callback numbers handed out here; they are saved with the entity.
enum {
    // A saved entity carries the bare number, so renumbering an entry would make an older save run
    // a different callback.
    THINK_SPARK = 1, THINK_SPARK_LINK = 2, THINK_ELECFIRE = 3, THINK_DRIP = 4, THINK_STEAM = 5,
    THINK_STEAM_LINK = 6, THINK_BOLT = 7, THINK_BOLT_LINK = 8, THINK_PLASMA = 9, THINK_PLASMA_LINK = 10,
    THINK_SMOKE = 11, THINK_VELQUOR_TELEPORTER = 12, THINK_STREAM = 13, THINK_JISM_LINK = 15, THINK_JISM = 16,
    THINK_COOKING_STEAM = 51, THINK_LASER = 52, THINK_TRANSPORTER_STREAM = 53, THINK_SMOKE_LINK = 56,
    THINK_STREAM_LINK = 57, THINK_ELECTRICAL_EXPLOSION_LINK = 58, THINK_SURFACE_EXPLOSION_LINK = 59,
    THINK_TRANSPORTER_STREAM_LINK = 60, THINK_LASER_LINK = 61, THINK_TRAIL_LINK = 62, THINK_CHUNKS_LINK = 63,
    THINK_ENERGY_BEAM_LINK = 64, THINK_ENERGY_BEAM = 65, THINK_SHIMMER_LINK = 66, THINK_SHIMMER = 67,
    THINK_OMBRIX_BOLT = 70, THINK_OMBRIX_BOLT_LINK = 71, THINK_FORGE_BOLT = 89, THINK_FORGE_BOLT_LINK = 90,
    THINK_TELEPORTER = 91, THINK_MUSHROOMS = 96, THINK_BEAM_GLOW = 107, THINK_FOUNTAIN = 114,
};
enum {
    USE_PLASMA = 1, USE_SURFACE_EXPLOSION = 2, USE_ELECTRICAL_EXPLOSION = 3, USE_LASER = 36, USE_SMOKE = 37,
    USE_TRANSPORTER_STREAM = 38, USE_VELQUOR_TELEPORTER = 39, USE_SPARK = 40, USE_BOLT = 41, USE_COOKING_STEAM = 42,
    USE_STREAM = 43, USE_TRAIL = 45, USE_CHUNKS = 46, USE_ENERGY_BEAM = 47, USE_DRIP = 48, USE_SHIMMER = 49,
    USE_OMBRIX_BOLT = 54, USE_STEAM = 56, USE_CREW_BEAM_IN = 57, USE_JISM = 61, USE_FORGE_BOLT = 62,
    USE_TELEPORTER = 65, USE_MUSHROOMS = 68, USE_BEAM_GLOW = 72, USE_FOUNTAIN = 78,
};
// The classes share these bits and read them differently. Bit 4 means no damage to the explosions
// and run until used to the shimmer. Bit 2 slows steam and bolts, holds back the arc thrower and
// keeps the teleporter from measuring its radius.
enum { FX_START_OFF = 0x1, FX_SLOW = 0x2, FX_NO_DAMAGE = 0x4, FX_RUN_UNTIL_USED = 0x4 };
// An ordinary on/off count is 0 or 1, so 999 can mark steam whose link has not yet succeeded.
enum { STEAM_UNLINKED = 999, MUSHROOM_BURSTS = 12 };
constexpr int BEAM_MASK = MASK_SHOT;   // 0x6040001: solid, bodies and shot clips
constexpr float TELEPORTER_REACH = 256;

char *Literal(const char *text) { return const_cast<char *>(text); }

// The mask keeps 15 bits, so the result runs from 0 to 1 with both ends possible, whatever the
// size of RAND_MAX.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }
float Crandom() { return 2.0f * (Rand01() - 0.5f); }
// Wide enough that a map's large random spread cannot overflow; the same values otherwise.
int Irand(int lo, int hi) { return lo + int((((long long)hi - lo + 1) * (rand() & 0x7fff)) >> 15); }

// Times come from map keys of any size; they are held to what a level time can carry, so a huge
// "wait" or "delay" means "not for a long while" rather than an overflow.
constexpr double LONGEST_MS = 1 << 30;
// The limit is 1073741824 ms, about twelve days. fmin and fmax pass over a NaN, so that too ends
// up at the limit instead of reaching the int conversion, where it would be undefined.
int ClampMs(double ms) { return int(std::fmax(-LONGEST_MS, std::fmin(LONGEST_MS, ms))); }

bool HasText(const char *text) { return text && text[0]; }

// The delay counts from now. The sum is made in double, so adding a delay already at the limit to
// the level time cannot overflow an int.
void Think(gentity *self, int think, int delay) {
    self->thinkFunc = think;
    self->thinkTime = ClampMs(double(level.time) + delay);
}
// This one takes an absolute level time, not a delay. Classes that pass 1000 link one second into
// the level; an entity spawned after that has a think time already in the past.
void ThinkAt(gentity *self, int think, int levelTime) {
    self->thinkFunc = think;
    self->thinkTime = levelTime;
}
// Clearing thinkFunc matters as much as the time, since ToggleByThink takes a nonzero thinkFunc to
// mean that the effect is running.
void Stop(gentity *self) {
    self->thinkFunc = 0;
    self->thinkTime = -1;
}
// The flag alone is not enough. Without a targetname nothing could switch the effect on by name,
// so it runs from the start.
bool StartsOff(const gentity *self) { return HasText(self->targetname) && (self->spawnflags & FX_START_OFF); }

// The search begins at the head of the entity list, so when several entities share a name the
// first one found is used.
gentity *FindTarget(const char *name) { return G_FindByField(nullptr, &gentity::targetname, name); }

void AimAt(gentity *self, const vec3_t point) {
    vec3_t dir;
    VectorSubtract(point, self->state.origin, dir);
    VectorToAngles(dir, self->state.angles);
}

void Unfound(gentity *self, const char *link) {
    // A null target is printed as an empty string, because passing null to %s is undefined.
    G_PrintToConsole("%s: unable to find target %s\n", link, self->target ? self->target : "");
    Stop(self);
}

void RunUseScript(gentity *self) {
    if (HasText(self->behaviorSet[BSET_USE]))
        G_RunBehaviorSetScript(self, BSET_USE);
}

// Colours come from the map as 0..255 and are kept as fractions.
void ReadColour(const char *key, const char *defaultText, float *out) {
    // The default text is on the same 0 to 255 scale as the map's, since both go through the
    // division: 180 becomes about 0.706. Alpha is scaled along with the rest.
    G_SpawnVector4(key, defaultText, out);
    for (int i = 0; i < 4; i++)
        out[i] /= 255.0f;
}

// Step 1 of every spawn function: the networked position is the map's, and the entity is linked.
void Place(gentity *ent) { VectorCopy(ent->state.origin, ent->state.pos.trBase); }

// The toggle of the classes that keep their on/off state in count (1 running).
void ToggleByCount(gentity *self, int think, int restart) {
    // The use script runs before the state changes. Turning off only clears the callback and
    // leaves thinkTime alone; turning on sets both. The flip works only for a count of 0 or 1, so
    // classes that store anything else in count must not come here with it.
    RunUseScript(self);
    if (self->count)
        self->thinkFunc = 0;
    else
        Think(self, think, restart);
    self->count = 1 - self->count;
}

// The toggle of the classes whose think callback says whether they run.
void ToggleByThink(gentity *self, int think, int restart, bool useScript) {
    // There is no separate state here: a set callback means on. A think function that re-arms
    // itself therefore keeps the effect marked as running.
    if (useScript)
        RunUseScript(self);
    if (self->thinkFunc)
        self->thinkFunc = 0;
    else
        Think(self, think, restart);
}

// The common link: the target's origin becomes origin2 (and the aim), then the entity starts
// running unless a use is to start it.
struct linkRule_t {
    // The name is used only in the console message for a missing target. runThink and runDelay, in
    // milliseconds, are the callback and first delay once the link succeeds.
    const char *name;
    bool aims;
    int runThink, runDelay;
    bool countToggle;   // count = 1 - (spawnflags & 1)
};
gentity *Link(gentity *self, const linkRule_t &rule) {
    // Links run from a think some time after the spawn, when the target, which may come later in
    // the map, exists. A null return means the entity was stopped; a found target is returned even
    // if the effect starts off, so callers can finish their own setup.
    gentity *target = FindTarget(self->target);
    if (!target) {
        Unfound(self, rule.name);
        return nullptr;
    }
    VectorCopy(target->state.origin, self->state.origin2);
    if (rule.aims)
        AimAt(self, target->state.origin);
    // Classes toggled by count need it to agree with the flag before the first use: flag clear
    // gives 1, flag set gives 0.
    if (rule.countToggle)
        self->count = 1 - (self->spawnflags & FX_START_OFF);
    if (StartsOff(self))
        Stop(self);
    else
        Think(self, rule.runThink, rule.runDelay);
    return target;
}

// A beam hurts what stands between its ends.
void BeamDamage(gentity *self) {
    // With no damage set the trace is skipped, which matters for effects that think many times a
    // second.
    if (!self->dmg)
        return;
    vec3_t dir, start;
    VectorSubtract(self->state.origin2, self->currentOrigin, dir);
    VectorNormalize(dir);
    // The trace begins one unit along the beam rather than at the entity's own origin. It stops at
    // the first thing it meets, so one entity at most is hurt per call.
    VectorAdd(self->currentOrigin, dir, start);
    traceResult_t tr;
    gameImports.TraceMove(&tr, start, nullptr, nullptr, self->state.origin2, ENTITYNUM_NONE, BEAM_MASK);
    // Numbers from ENTITYNUM_MAX_NORMAL up stand for the world or for nothing, not for an entity
    // that can be hurt.
    if (tr.fraction < 1 && tr.entityNum < ENTITYNUM_MAX_NORMAL) {
        gentity *hit = &gameEntities[tr.entityNum];
        if (hit->takedamage)
            G_ApplyDamage(hit, self, self->activator, dir, tr.endpos, self->dmg, 0, 0);
    }
}

// The unit direction towards a target's point, straight up without one.
void DirectionTo(gentity *self, const float *point) {
    // After this origin2 holds a direction, not a position as it does for the beams. A point 30
    // along x and 40 up from the entity gives (0.6, 0, 0.8).
    if (point) {
        VectorSubtract(point, self->state.origin, self->state.origin2);
        VectorNormalize(self->state.origin2);
    } else {
        VectorSet(self->state.origin2, 0, 0, 1);
    }
    gameImports.LinkIntoWorld(self);
}

// Sounds named "<base>1.wav" .. "<base>N.wav".
void RegisterNumbered(const char *base, int count) {
    for (int i = 1; i <= count; i++) {
        char name[MAX_QPATH];
        Com_sprintf(name, sizeof name, "%s%d.wav", base, i);
        G_SoundConfigIndex(name);
    }
}

// The bolts' interval: wait seconds, a quarter of it either way.
int BoltInterval(const gentity *self) { return ClampMs(1000.0 * (self->wait + Crandom() * 0.25f * self->wait)); }

void SetupBolt(gentity *ent, const char *randomDefault, const char *radiusDefault, int useFunc, int linkThink) {
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    G_SpawnKeyFloat("random", randomDefault, &ent->random);
    G_SpawnKeyFloat("radius", radiusDefault, &ent->radius);
    // Only the slow kind reads its interval from the map. Otherwise wait is set to a tenth of a
    // second, replacing whatever the entity had.
    if (ent->spawnflags & FX_SLOW)
        G_SpawnKeyFloat("wait", "2.0", &ent->wait);
    else
        ent->wait = 0.1f;
    Place(ent);
    // Without a target the bolt never links, so it is never run and never used.
    if (HasText(ent->target)) {
        if (HasText(ent->targetname))
            ent->useFunc = useFunc;
        Think(ent, linkThink, 100);
    }
    gameImports.LinkIntoWorld(ent);
}

const char *const steamLoop = "steamloop";
const char *const teleporterLoop = "velquortransporter";

} // namespace

// ---- fx_spark

void SP_fx_spark(gentity *ent) {
    if (HasText(ent->targetname))
        ent->useFunc = USE_SPARK;
    // The delay is in milliseconds, and zero counts as not set.
    if (!ent->delay)
        ent->delay = 2000;
    Place(ent);
    Think(ent, THINK_SPARK_LINK, 500);
    gameImports.LinkIntoWorld(ent);
}

void spark_link(gentity *self) {
    // Unlike the beams, a spark may do without a target. The running state is settled first, and a
    // target, if named, then only adds an aim.
    self->count = 1 - (self->spawnflags & FX_START_OFF);
    if (StartsOff(self))
        Stop(self);
    else
        Think(self, THINK_SPARK, ClampMs(Rand01() * double(self->delay)));
    if (!HasText(self->target))
        return;
    gentity *target = FindTarget(self->target);
    // A target that is named but missing stops the spark, undoing the think set just above.
    if (!target) {
        G_PrintToConsole("spark_link: target specified but not found: %s\n", self->target);
        Stop(self);
        return;
    }
    AimAt(self, target->state.origin);
    // The angles go into the networked base and the current angles too, so that all three copies
    // agree.
    VectorCopy(self->state.angles, self->state.apos.trBase);
    VectorCopy(self->state.angles, self->currentAngles);
}

void fx_spark_think(gentity *self) {
    // The gap is between one and two delays: the default 2000 gives 2000 to 4000 ms.
    Think(self, THINK_SPARK, ClampMs(double(self->delay) + Rand01() * double(self->delay)));
    G_AddEvent(self, EV_FX_SPARK, 0);
}

void fx_spark_use(gentity *self, gentity *, gentity *) {
    if (self->count)
        self->soundSet = nullptr;
    ToggleByCount(self, THINK_SPARK, 200);
}

// ---- fx_steam

void SP_fx_steam(gentity *ent) {
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    G_SpawnKeyFloat("radius", "10", &ent->radius);
    if (!HasText(ent->soundSet))
        ent->soundSet = Literal(steamLoop);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_STEAM;
    // Until steam_link finds the target, this mark makes a use do nothing; otherwise ToggleByCount
    // would start steam that has no end point.
    ent->count = STEAM_UNLINKED;
    Think(ent, THINK_STEAM_LINK, 500);
    gameImports.LinkIntoWorld(ent);
}

void steam_link(gentity *self) {
    gentity *target = FindTarget(self->target);
    if (!target) {
        Unfound(self, "steam_link");
        return;
    }
    VectorCopy(target->state.origin, self->state.origin2);
    AimAt(self, target->state.origin);
    self->count = 1 - (self->spawnflags & FX_START_OFF);
    // Spawnflag 1 holds the steam back whether or not anything can start it.
    if (self->spawnflags & FX_START_OFF) {
        // The loop sound is dropped as well, so that steam held back is silent until a use
        // restores it.
        Stop(self);
        self->soundSet = nullptr;
    } else {
        Think(self, THINK_STEAM, 1000);
    }
}

void fx_steam_think(gentity *self) {
    // Plain steam thinks every 50 ms and slow steam every 1000 to 1500 ms. BeamDamage runs on each
    // think, so damage is dealt up to 20 times a second: a damage of 5 can take 100 a second from
    // whoever stands in the jet.
    Think(self, THINK_STEAM, (self->spawnflags & FX_SLOW) ? 1000 + int(Rand01() * 500) : 50);
    G_AddEvent(self, EV_FX_STEAM, self->spawnflags);
    BeamDamage(self);
}

void fx_steam_use(gentity *self, gentity *, gentity *) {
    if (self->count == STEAM_UNLINKED)
        return;
    // count still holds the old state here, so 1 means the steam is about to stop. Reading it
    // after the toggle would turn the sound the wrong way round.
    self->soundSet = self->count ? nullptr : Literal(steamLoop);
    ToggleByCount(self, THINK_STEAM, 100);
}

// ---- fx_bolt and fx_forge_bolt

void SP_fx_bolt(gentity *ent) { SetupBolt(ent, "0.5", "1.0", USE_BOLT, THINK_BOLT_LINK); }

void bolt_link(gentity *self) { Link(self, { "bolt_link", true, THINK_BOLT, 1000, true }); }

void fx_bolt_think(gentity *self) {
    // With a wait of 2 the next bolt comes after 1500 to 2500 ms; with the fixed 0.1 it comes
    // after 75 to 125 ms.
    Think(self, THINK_BOLT, BoltInterval(self));
    G_AddEvent(self, EV_FX_BOLT, self->spawnflags & FX_SLOW);
    BeamDamage(self);
}

void fx_bolt_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_BOLT, 200); }

void SP_fx_forge_bolt(gentity *ent) {
    // The client game keeps its own blob timer in delay.
    ent->delay = level.time + 1000;
    // The delay set above is a level time, not a length of time as it is for sparks.
    SetupBolt(ent, "0.4", "3.0", USE_FORGE_BOLT, THINK_FORGE_BOLT_LINK);
}

void forge_bolt_link(gentity *self) { Link(self, { "forge_bolt_link", true, THINK_FORGE_BOLT, 1000, true }); }

void fx_forge_bolt_think(gentity *self) {
    Think(self, THINK_FORGE_BOLT, BoltInterval(self));
    G_AddEvent(self, EV_FX_FORGE_BOLT, self->spawnflags & FX_SLOW);
    BeamDamage(self);
}

void fx_forge_bolt_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_FORGE_BOLT, 200); }

// ---- fx_drip

void SP_fx_drip(gentity *ent) {
    G_SpawnKeyFloat("wait", "1.0", &ent->wait);
    G_SpawnKeyFloat("random", "0", &ent->random);
    ReadColour("startRGBA", "180 180 255 192", ent->startRGBA);
    G_SpawnKeyFloat("radius", "0.5", &ent->radius);
    RegisterNumbered("sound/ambience/waterdrop", 3);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_DRIP;
    // A drip has no target to look up, so it settles its state and starts here, without a separate
    // link think.
    ent->count = 1 - (ent->spawnflags & FX_START_OFF);
    if (StartsOff(ent))
        Stop(ent);
    else
        Think(ent, THINK_DRIP, 200);
    gameImports.LinkIntoWorld(ent);
}

void fx_drip_think(gentity *self) {
    // random is the full width of the spread in seconds: a wait of 1 and a random of 1 give 500 to
    // 1500 ms. When random is more than twice wait the sum can be negative, which puts the next
    // think in the past.
    Think(self, THINK_DRIP, ClampMs(1000.0 * (self->wait + Crandom() * 0.5f * self->random)));
    G_AddEvent(self, EV_FX_DRIP, 0);
}

void fx_drip_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_DRIP, 200); }

// ---- fx_plasma

void SP_fx_plasma(gentity *ent) {
    ReadColour("startRGBA", "100 180 255 255", ent->startRGBA);
    ReadColour("finalRGBA", "0 0 180 0", ent->finalRGBA);
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    Place(ent);
    Think(ent, THINK_PLASMA_LINK, 500);
    gameImports.LinkIntoWorld(ent);
}

void plasma_link(gentity *self) {
    // The use callback is installed only once the link has succeeded, so a use before then, or
    // with the target missing, cannot start a beam without an end.
    if (Link(self, { "plasma_link", false, THINK_PLASMA, 200, false }) && HasText(self->targetname))
        self->useFunc = USE_PLASMA;
}

void fx_plasma_think(gentity *self) {
    Think(self, THINK_PLASMA, 100);
    G_AddEvent(self, EV_FX_PLASMA, 0);
    BeamDamage(self);
}

void fx_plasma_use(gentity *self, gentity *, gentity *) { ToggleByThink(self, THINK_PLASMA, 200, true); }

// ---- fx_elecfire

void SP_fx_elecfire(gentity *ent) {
    RegisterNumbered("sound/ambience/spark", 6);
    Place(ent);
    // No link and no use callback: the fire starts half a second after spawning and re-arms itself
    // from then on, every 750 to 1050 ms.
    Think(ent, THINK_ELECFIRE, 500);
    gameImports.LinkIntoWorld(ent);
}

void fx_elecfire_think(gentity *self) {
    Think(self, THINK_ELECFIRE, 750 + int(Rand01() * 300));
    G_AddEvent(self, EV_FX_ELECFIRE, 0);
}

// ---- the two explosions: one blast per use

void SP_fx_surface_explosion(gentity *ent) {
    // With the flag set none of these keys is read. The blast's reach is fixed at 160; the radius
    // key fills a separate field and does not change who is hurt.
    if (!(ent->spawnflags & FX_NO_DAMAGE)) {
        G_SpawnKeyInt("damage", "50", &ent->splashDamage);
        G_SpawnKeyFloat("radius", "20", &ent->radius);
        ent->splashRadius = 160;
    }
    G_SpawnKeyFloat("speed", "12", &ent->speed);
    Place(ent);
    ThinkAt(ent, THINK_SURFACE_EXPLOSION_LINK, 1000);
    ent->useFunc = USE_SURFACE_EXPLOSION;
    gameImports.LinkIntoWorld(ent);
}

void fx_surface_explosion_think(gentity *self) {
    // The link runs once. From here on the entity has no think, and each use makes one blast.
    Stop(self);
    gentity *target = FindTarget(self->target);
    DirectionTo(self, target ? target->state.origin : nullptr);
}

void SP_fx_electrical_explosion(gentity *ent) {
    if (!(ent->spawnflags & FX_NO_DAMAGE)) {
        G_SpawnKeyInt("damage", "20", &ent->splashDamage);
        G_SpawnKeyFloat("radius", "50", &ent->radius);
        ent->splashRadius = 80;
    }
    Place(ent);
    Think(ent, THINK_ELECTRICAL_EXPLOSION_LINK, 1000);
    ent->useFunc = USE_ELECTRICAL_EXPLOSION;
    gameImports.LinkIntoWorld(ent);
}

void fx_electrical_explosion_think(gentity *self) {
    Stop(self);
    gentity *target = FindTarget(self->target);
    // This explosion takes its target's networked base position, where the surface explosion takes
    // the target's origin.
    DirectionTo(self, target ? target->state.pos.trBase : nullptr);
}

namespace {
void Explode(gentity *self, int event) {
    G_AddEvent(self, event, 0);
    // The event is raised either way, so an explosion without damage is still shown. The blast
    // names no attacker, only this entity as its source.
    if (self->splashDamage)
        G_DamageInRadius(self->currentOrigin, self, nullptr, float(self->splashDamage), float(self->splashRadius), 0);
}
} // namespace

void fx_surface_explosion_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    Explode(self, EV_FX_SURFACE_EXPLOSION);
}

void fx_electrical_explosion_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    self->thinkTime = level.time + 100;
    gameImports.LinkIntoWorld(self);
    Explode(self, EV_FX_ELECTRICAL_EXPLOSION);
}

// ---- fx_smoke

void SP_fx_smoke(gentity *ent) {
    G_SpawnKeyFloat("radius", "16.0", &ent->radius);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_SMOKE;
    Think(ent, THINK_SMOKE_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

// The smoke's link: a target only bends the smoke; without one it rises.
void smoke_link(gentity *self) {
    if (gentity *target = FindTarget(self->target)) {
        VectorCopy(target->state.origin, self->state.origin2);
    } else {
        VectorCopy(self->state.origin, self->state.origin2);
        self->state.origin2[2] += 1;
    }
    // The smoke is stopped only when it is flagged and also has a targetname; otherwise it begins
    // 200 ms from now.
    if (StartsOff(self))
        Stop(self);
    else
        Think(self, THINK_SMOKE, 200);
}

void fx_smoke_think(gentity *self) {
    Think(self, THINK_SMOKE, 100);
    G_AddEvent(self, EV_FX_SMOKE, 0);
}

void fx_smoke_use(gentity *self, gentity *, gentity *) { ToggleByThink(self, THINK_SMOKE, 100, true); }

// ---- fx_velquor_teleporter and fx_cooking_steam: running from the start, toggled by count

namespace {
// These effects need no target, so the state is settled at spawn and the timer leads straight to
// the effect's own think.
void SetupCounted(gentity *ent, int useFunc, int think, int firstDelay) {
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = useFunc;
    ent->count = 1 - (ent->spawnflags & FX_START_OFF);
    if (StartsOff(ent))
        Stop(ent);
    else
        Think(ent, think, firstDelay);
    gameImports.LinkIntoWorld(ent);
}
} // namespace

void SP_fx_velquor_teleporter(gentity *ent) { SetupCounted(ent, USE_VELQUOR_TELEPORTER, THINK_VELQUOR_TELEPORTER, 200); }

void fx_velquor_teleporter_think(gentity *self) {
    Think(self, THINK_VELQUOR_TELEPORTER, 75);
    G_AddEvent(self, EV_FX_TELEPORTER, 0);
}

void fx_velquor_teleporter_use(gentity *self, gentity *, gentity *) {
    ToggleByCount(self, THINK_VELQUOR_TELEPORTER, 200);
}

void SP_fx_cooking_steam(gentity *ent) {
    G_SpawnKeyFloat("radius", "3.0", &ent->radius);
    // The first puff waits two seconds, but switching the steam back on later takes only 200 ms.
    SetupCounted(ent, USE_COOKING_STEAM, THINK_COOKING_STEAM, 2000);
}

void fx_cooking_steam_think(gentity *self) {
    Think(self, THINK_COOKING_STEAM, 100);
    G_AddEvent(self, EV_FX_COOKING_STEAM, 0);
}

void fx_cooking_steam_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_COOKING_STEAM, 200); }

// ---- fx_energy_stream

void SP_fx_energy_stream(gentity *ent) {
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_STREAM;
    Think(ent, THINK_STREAM_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void stream_link(gentity *self) { Link(self, { "stream_link", false, THINK_STREAM, 200, true }); }

void fx_energy_stream_think(gentity *self) {
    // The stream re-arms every 150 ms, and with damage set it hurts whatever blocks it at that
    // same rate.
    Think(self, THINK_STREAM, 150);
    G_AddEvent(self, EV_FX_STREAM, 0);
    BeamDamage(self);
}

void fx_energy_stream_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_STREAM, 200); }

// ---- fx_psycho_jism: an arc thrower that runs the client's arc effect itself

void SP_fx_psycho_jism(gentity *ent) {
    // Here wait and random become milliseconds at spawn, so 0.5 turns into 500, while the bolts
    // and drips keep seconds and convert on every think.
    ent->wait = float(ClampMs(ent->wait * 1000.0));
    ent->random = float(ClampMs(ent->random * 1000.0));
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    // Until someone uses the thrower it counts as its own activator, and so as the attacker for
    // the damage it deals.
    ent->activator = ent;
    ent->owner = nullptr;
    Place(ent);
    Think(ent, THINK_JISM_LINK, 100);
    gameImports.LinkIntoWorld(ent);
}

void fx_psycho_jism_think(gentity *self) {
    // This is the link step. Without a target it returns before setting an enemy, a use callback
    // or a burst think.
    gentity *target = FindTarget(self->target);
    if (!target)
        return;
    // Setting the debounce to the present lets the first burst think fire at once instead of
    // waiting out an interval.
    self->attackDebounceTime = level.time;
    NPC_AssignEnemy(self, target);
    AimAt(self, target->state.origin);
    VectorCopy(target->state.origin, self->state.origin2);
    // Its spawnflag 2 holds it back whether or not anything can start it.
    if (!(self->spawnflags & FX_SLOW))
        Think(self, THINK_JISM, 100);
    self->useFunc = USE_JISM;
    gameImports.LinkIntoWorld(self);
}

namespace {
void JismArc(gentity *self) {
    float aim[3];
    // While the enemy is in use the arc follows its current position, and each call saves that
    // point in origin2. Once the enemy is gone it is forgotten, and the arc keeps striking the
    // last saved point.
    if (self->enemy && self->enemy->isUsed) {
        VectorCopy(self->enemy->currentOrigin, aim);
    } else {
        VectorCopy(self->state.origin2, aim);
        self->enemy = nullptr;
    }
    VectorCopy(aim, self->state.origin2);
    traceResult_t tr;
    gameImports.TraceMove(&tr, self->state.origin, nullptr, nullptr, aim, ENTITYNUM_NONE, BEAM_MASK);
    // With spawnflag 1 the arc is drawn all the way to the aim point; without it the arc ends
    // where the trace stopped. Damage goes to what the trace met in both cases.
    const float *end = (self->spawnflags & FX_START_OFF) ? aim : tr.endpos;
    if (tr.fraction < 1 && tr.entityNum < ENTITYNUM_MAX_NORMAL && gameEntities[tr.entityNum].takedamage) {
        vec3_t dir;
        VectorSubtract(aim, self->state.origin, dir);
        VectorNormalize(dir);
        G_ApplyDamage(&gameEntities[tr.entityNum], self, self->activator, dir, tr.endpos, self->dmg, 0, 0);
    }
    FX_OrangeArc(self->state.origin, end, self->spawnflags & FX_START_OFF);
    Think(self, THINK_JISM, 100);
}
} // namespace

void fx_psycho_jism_burst_think(gentity *self) {
    // Between bursts it only polls every 100 ms, so a burst can come up to about that much later
    // than its debounce time.
    if (level.time < self->attackDebounceTime) {
        Think(self, THINK_JISM, 100);
        return;
    }
    const int spread = Irand(-int(self->random), int(self->random));
    // A wait of 500 with a random of 200 puts the next burst 300 to 700 ms away. A wait from 0 up
    // to 100 is treated as 100, with the same spread added.
    if (self->wait >= 100)
        self->attackDebounceTime = ClampMs(double(float(level.time) + self->wait + float(spread)));
    else if (self->wait >= 0)
        self->attackDebounceTime = level.time + 100 + spread;
    else
        self->useFunc = 0;   // a negative wait bursts every think and can no longer be switched
    Think(self, THINK_JISM, 100);
    JismArc(self);
}

void fx_psycho_jism_use(gentity *self, gentity *, gentity *activator) {
    if (self->thinkFunc)
        self->thinkFunc = 0;
    else
        Think(self, THINK_JISM, 75);
    // From now on the user is credited with the arc's damage. The activator is recorded when
    // switching off as well as on.
    self->activator = activator;
}

// ---- fx_laser

void SP_fx_laser(gentity *ent) {
    ReadColour("startRGBA", "255 222 32 255", ent->startRGBA);
    G_SpawnKeyInt("damage", "0", &ent->dmg);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_LASER;
    ThinkAt(ent, THINK_LASER_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void laser_link(gentity *self) {
    // The enemy is what fx_laser_think aims at, so the beam follows a target that moves instead of
    // staying on the point found at link time.
    if (gentity *target = Link(self, { "laser_link", false, THINK_LASER, 1000, false }))
        NPC_AssignEnemy(self, target);
}

void fx_laser_think(gentity *self) {
    Think(self, THINK_LASER, 100);
    if (!self->enemy)
        return;
    vec3_t dir, start, end;
    VectorSubtract(self->enemy->currentOrigin, self->currentOrigin, dir);
    // The length has to be taken before dir is normalized, since afterwards it would be 1.
    const float length = VectorLength(dir);
    VectorNormalize(dir);
    VectorAdd(self->currentOrigin, dir, start);
    // The beam carries on past its target, to three times the distance: a target 200 units away
    // gives a reach of 600. It can therefore strike a wall behind the target.
    VectorMA(self->currentOrigin, 3 * length, dir, end);
    traceResult_t tr;
    gameImports.TraceMove(&tr, start, nullptr, nullptr, end, ENTITYNUM_NONE, BEAM_MASK);
    // When nothing is in reach no event is raised, and the activator, pos1 and pos2 keep their
    // earlier values.
    if (tr.fraction >= 1)
        return;
    gentity *hit = tr.entityNum < ENTITYNUM_MAX_NORMAL ? &gameEntities[tr.entityNum] : nullptr;
    // The attacker credited is what the beam hit the think before.
    if (hit && hit->takedamage && self->dmg)
        G_ApplyDamage(hit, self, self->activator, dir, tr.endpos, self->dmg, 0, 0);
    self->activator = hit;
    // pos1 takes the point of impact and pos2 the surface normal there; the event carries no
    // parameter, so the end of the beam has to be in these fields.
    VectorCopy(tr.endpos, self->pos1);
    VectorCopy(tr.plane.normal, self->pos2);
    G_AddEvent(self, EV_FX_LASER, 0);
}

void fx_laser_use(gentity *self, gentity *, gentity *) { ToggleByThink(self, THINK_LASER, 100, true); }

// ---- fx_transporter_stream

void SP_fx_transporter_stream(gentity *ent) {
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_TRANSPORTER_STREAM;
    ThinkAt(ent, THINK_TRANSPORTER_STREAM_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void transporter_stream_link(gentity *self) {
    Link(self, { "transporter_stream_link", false, THINK_TRANSPORTER_STREAM, 200, false });
}

void fx_transporter_stream_think(gentity *self) {
    Think(self, THINK_TRANSPORTER_STREAM, 150);
    G_AddEvent(self, EV_FX_TRANSPORTER_STREAM, 0);
}

void fx_transporter_stream_use(gentity *self, gentity *, gentity *) {
    ToggleByThink(self, THINK_TRANSPORTER_STREAM, 150, true);
}

// ---- fx_explosion_trail and fx_blow_chunks: one puff per use, seen from anywhere

namespace {
void OneShotLink(gentity *self, const char *name) {
    // The entity never thinks again after linking; each use raises its event directly. The stop
    // comes first, so it holds whether or not the target is found.
    Stop(self);
    gentity *target = FindTarget(self->target);
    if (!target) {
        Unfound(self, name);
        return;
    }
    VectorCopy(target->state.origin, self->state.origin2);
    gameImports.LinkIntoWorld(self);
}
} // namespace

void SP_fx_explosion_trail(gentity *ent) {
    // The broadcast flag sends the entity to every client, even those that could not otherwise see
    // it. The trail sets it at spawn, while the chunks set it on use.
    ent->svFlags |= SVF_BROADCAST;
    ent->useFunc = USE_TRAIL;
    Place(ent);
    ThinkAt(ent, THINK_TRAIL_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void explosion_trail_link(gentity *self) { OneShotLink(self, "explosion_trail_link"); }

void fx_explosion_trail_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    G_AddEvent(self, EV_FX_EXPLOSION_TRAIL, 0);
}

void SP_fx_blow_chunks(gentity *ent) {
    // count holds the map's key here, not an on/off state, so ToggleByCount must not be used on
    // this class.
    G_SpawnKeyInt("count", "5", &ent->count);
    G_SpawnKeyFloat("radius", "10", &ent->radius);
    G_SpawnKeyFloat("speed", "175", &ent->speed);
    ent->useFunc = USE_CHUNKS;
    Place(ent);
    ThinkAt(ent, THINK_CHUNKS_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void blow_chunks_link(gentity *self) { OneShotLink(self, "blow_chunks_link"); }

void fx_blow_chunks_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    self->svFlags |= SVF_BROADCAST;
    G_AddEvent(self, EV_FX_BLOW_CHUNKS, 0);
}

// ---- fx_ombrix_energy_beam

void SP_fx_ombrix_energy_beam(gentity *ent) {
    G_SpawnKeyFloat("radius", "30", &ent->radius);
    G_SpawnKeyFloat("speed", "100", &ent->speed);
    ReadColour("startRGBA", "0 255 0 128", ent->startRGBA);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_ENERGY_BEAM;
    ThinkAt(ent, THINK_ENERGY_BEAM_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void ombrix_energy_beam_link(gentity *self) {
    // The far end is kept twice, in origin2 by Link and in pos1 here; this copy is made only when
    // the target was found.
    if (gentity *target = Link(self, { "ombrix_energy_beam_link", false, THINK_ENERGY_BEAM, 200, false }))
        VectorCopy(target->state.origin, self->pos1);
}

void fx_ombrix_energy_beam_think(gentity *self) {
    Think(self, THINK_ENERGY_BEAM, 100);
    G_AddEvent(self, EV_FX_OMBRIX_ENERGY_BEAM, 0);
}

void fx_ombrix_energy_beam_use(gentity *self, gentity *, gentity *) {
    ToggleByThink(self, THINK_ENERGY_BEAM, 150, true);
}

// ---- fx_shimmery_thing: each start shows for delay ms unless spawnflag 4 keeps it on

void SP_fx_shimmery_thing(gentity *ent) {
    G_SpawnKeyFloat("radius", "10", &ent->radius);
    G_SpawnKeyInt("delay", "2000", &ent->delay);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_SHIMMER;
    ThinkAt(ent, THINK_SHIMMER_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void shimmery_thing_link(gentity *self) {
    // stateTime is a countdown in milliseconds, not a level time. The default delay of 2000 gives
    // 2200, which at 100 per think makes 22 showings before the shimmer stops.
    if (Link(self, { "shimmery_thing_link", false, THINK_SHIMMER, 200, false }))
        self->stateTime = ClampMs(double(self->delay) + 200);
}

void fx_shimmery_thing_think(gentity *self) {
    G_AddEvent(self, EV_FX_SHIMMERY_THING, 0);
    // The next think must be set before the use call below. That call switches off by clearing
    // thinkFunc, and setting the think afterwards would switch the shimmer back on.
    Think(self, THINK_SHIMMER, 100);
    self->stateTime -= 100;
    // Running out goes through the ordinary use function, so the entity's use script runs at the
    // automatic stop too.
    if (self->stateTime <= 0 && !(self->spawnflags & FX_RUN_UNTIL_USED))
        fx_shimmery_thing_use(self, nullptr, nullptr);
}

void fx_shimmery_thing_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    if (self->thinkFunc) {
        self->thinkFunc = 0;
    } else {
        Think(self, THINK_SHIMMER, 150);
        // A restart counts down the bare delay, without the extra 200 of the first run: 2000 gives
        // 20 showings.
        self->stateTime = self->delay;
    }
}

// ---- fx_ombrix_bolt: a taser bolt from an optional far end to its enemy

void SP_fx_ombrix_bolt(gentity *ent) {
    Place(ent);
    Think(ent, THINK_OMBRIX_BOLT_LINK, 1000);
    gameImports.LinkIntoWorld(ent);
}

void ombrix_bolt_link(gentity *self) {
    gentity *target = FindTarget(self->target);
    gentity *farEnd = FindTarget(self->target2);
    // Only the main target is required. A missing far end just leaves chain null.
    if (!target) {
        Unfound(self, "ombrix_bolt_link");
        return;
    }
    NPC_AssignEnemy(self, target);
    self->chain = farEnd;
    VectorCopy(target->state.origin, self->state.origin2);
    if (HasText(self->targetname))
        self->useFunc = USE_OMBRIX_BOLT;
    self->count = 1 - (self->spawnflags & FX_START_OFF);
    if (StartsOff(self))
        Stop(self);
    else
        Think(self, THINK_OMBRIX_BOLT, 1000);
    G_SoundConfigIndex("sound/enemies/ombrix/ombrixtaser.wav");
    gameImports.LinkIntoWorld(self);
}

void fx_ombrix_bolt_think(gentity *self) {
    // The small random part makes the gap 100 to 125 ms, so the bolt does not flicker at an even
    // beat.
    Think(self, THINK_OMBRIX_BOLT, 100 + int(Rand01() * 25));
    G_AddEvent(self, EV_FX_OMBRIX_BOLT, 0);
}

void fx_ombrix_bolt_use(gentity *self, gentity *, gentity *) { ToggleByCount(self, THINK_OMBRIX_BOLT, 200); }

// ---- fx_crew_beam_in: one beaming per use

void SP_fx_crew_beam_in(gentity *ent) {
    // The type key is kept in count and picks the kind of beaming in crew_beam_in_use; it is not
    // an on/off state.
    G_SpawnKeyInt("type", "1", &ent->count);
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_CREW_BEAM_IN;
    else
        G_PrintToConsole("fx_crew_beam_in: no targetname was found!");
    gameImports.LinkIntoWorld(ent);
}

void crew_beam_in_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    gentity *target = nullptr;
    // A target is optional, but one that is named and missing cancels the beaming. Its position is
    // read at each use, so a target that has moved since the last one is beamed at where it is
    // now.
    if (HasText(self->target)) {
        target = FindTarget(self->target);
        if (!target) {
            G_PrintToConsole("crew_beam_in_use: unable to find target %s\n", self->target);
            return;
        }
        VectorCopy(target->currentOrigin, self->state.pos.trBase);
    }
    // Type 2 raises its event on this entity, and type 3 spawns a separate event entity that
    // points back here. Any other type is a player teleport, outward when spawnflag 1 is set, with
    // the target, possibly null, as its owner.
    if (self->count == 2) {
        G_AddEvent(self, EV_OMBRIX_TELEPORT, 0);
    } else if (self->count == 3) {
        if (gentity *event = G_SpawnEventEntity(self->currentOrigin, EV_VELQUOR_TELEPORT_IN)) {
            event->owner = self;
            event->count = 0;
        }
    } else {
        const int kind = (self->spawnflags & 1) ? EV_PLAYER_TELEPORT_OUT : EV_PLAYER_TELEPORT_IN;
        if (gentity *event = G_SpawnEventEntity(self->state.pos.trBase, kind))
            event->owner = target;
    }
}

// ---- fx_teleporter

void SP_fx_teleporter(gentity *ent) {
    Place(ent);
    if (HasText(ent->targetname))
        ent->useFunc = USE_TELEPORTER;
    if (!HasText(ent->soundSet) && !(ent->spawnflags & FX_START_OFF))
        ent->soundSet = Literal(teleporterLoop);
    ent->count = 1 - (ent->spawnflags & FX_START_OFF);
    if (StartsOff(ent)) {
        Stop(ent);
    } else {
        Think(ent, THINK_TELEPORTER, 1000);
        // This catches a teleporter with spawnflag 1 but no targetname. The test above withheld
        // its sound, yet with nothing to start it by name it runs at once.
        if (!HasText(ent->soundSet))
            ent->soundSet = Literal(teleporterLoop);
    }
    gameImports.LinkIntoWorld(ent);
}

void fx_teleporter_think(gentity *self) {
    if (!(self->spawnflags & FX_SLOW)) {
        // The glow reaches to the nearest client, 256 units at most.
        gentity *near[MAX_GENTITIES];
        // The list has room for every entity, so the search cannot overrun it.
        const int found = G_EntitiesInRadius(self->currentOrigin, self, 1, near, TELEPORTER_REACH);
        // Distances are compared squared and the root is taken once at the end. Starting from 256
        // squared gives a radius of 256 when no client is near; a client at an offset of (30, 40,
        // 0) gives 2500, and so 50.
        float best = TELEPORTER_REACH * TELEPORTER_REACH;
        for (int i = 0; i < found; i++) {
            if (!near[i]->client)
                continue;
            vec3_t d;
            VectorSubtract(near[i]->currentOrigin, self->currentOrigin, d);
            best = std::fmin(best, DotProduct(d, d));
        }
        self->radius = std::sqrt(best);
    }
    G_AddEvent(self, EV_FX_VELQUOR_TELEPORTER, 0);
    Think(self, THINK_TELEPORTER, 100);
    // A teleporter that arrives as a mover becomes an ordinary entity and gains its loop sound
    // once it stands at pos2. The comparison is exact, so all three coordinates must equal pos2
    // and not merely come close.
    if (self->state.eType == ET_MOVER && self->currentOrigin[0] == self->pos2[0] &&
        self->currentOrigin[1] == self->pos2[1] && self->currentOrigin[2] == self->pos2[2]) {
        self->state.eType = ET_GENERAL;
        self->soundSet = Literal(teleporterLoop);
    }
}

void fx_teleporter_use(gentity *self, gentity *, gentity *) {
    // The sound is chosen from the state before the toggle: a count of 1 means it is going off.
    self->soundSet = self->count ? nullptr : Literal(teleporterLoop);
    ToggleByCount(self, THINK_TELEPORTER, 100);
}

// ---- fx_velquor_mushrooms: twelve puffs per use

void SP_fx_velquor_mushrooms(gentity *ent) {
    Place(ent);
    ent->useFunc = USE_MUSHROOMS;
    gameImports.LinkIntoWorld(ent);
}

void fx_velquor_mushrooms_think(gentity *self) {
    G_AddEvent(self, EV_FX_VELQUOR_MUSHROOM, 0);
    Think(self, THINK_MUSHROOMS, 75);
    // Each think shows one puff and then counts down, so a use gives twelve, 75 ms apart, over
    // about 900 ms. Clearing the callback after Think has set it is what ends the run.
    if (--self->count <= 0)
        self->thinkFunc = 0;
}

void fx_velquor_mushrooms_use(gentity *self, gentity *, gentity *) {
    RunUseScript(self);
    Think(self, THINK_MUSHROOMS, 75);
    // A use during a run does not stop it but sets the count back to twelve.
    self->count = MUSHROOM_BURSTS;
}

// ---- fx_dn_beam_glow: a glow where the facing of its target meets a wall

void SP_fx_dn_beam_glow(gentity *ent) {
    G_SpawnKeyFloat("radius", "64", &ent->radius);
    G_PlaceAt(ent, ent->state.origin);
    gameImports.LinkIntoWorld(ent);
    if (!HasText(ent->target)) {
        G_PrintToConsole("fx_dn_beam_glow: no target found!");
        // Without a target the entity gets neither a use callback nor a think, so it stays idle.
        return;
    }
    ent->useFunc = USE_BEAM_GLOW;
    // Any spawnflag at all holds the glow back, not just spawnflag 1, and it then waits for a use.
    if (!ent->spawnflags)
        Think(ent, THINK_BEAM_GLOW, 100);
}

void fx_dn_beam_glow_think(gentity *self) {
    // The target is looked up on the first think and then kept in owner. If it is missing the glow
    // switches itself off, and a later use makes it look again.
    if (!self->owner) {
        self->owner = FindTarget(self->target);
        if (!self->owner) {
            G_PrintToConsole("dn_beam_glow->think: target not found!");
            self->thinkFunc = 0;
            return;
        }
    }
    vec3_t forward, end;
    // Only the direction comes from the owner, and it is read afresh each time, so the glow sweeps
    // as the owner turns. The line itself starts at this entity.
    AngleVectors(self->owner->currentAngles, forward, nullptr, nullptr);
    VectorMA(self->currentOrigin, 1024, forward, end);
    traceResult_t tr;
    // Only solid surfaces stop this trace, so players walking through the line do not catch the
    // glow.
    gameImports.TraceMove(&tr, self->currentOrigin, nullptr, nullptr, end, ENTITYNUM_NONE, CONTENTS_SOLID);
    // With no wall within 1024 units no event is raised, but the think goes on and the glow
    // returns once a wall is in reach.
    if (tr.fraction < 1) {
        VectorCopy(tr.endpos, self->pos1);
        VectorCopy(tr.plane.normal, self->pos2);
        G_AddEvent(self, EV_FX_DN_BEAM_GLOW, 0);
    }
    Think(self, THINK_BEAM_GLOW, 100);
}

void fx_dn_beam_glow_use(gentity *self, gentity *, gentity *) { ToggleByThink(self, THINK_BEAM_GLOW, 100, false); }

// ---- fx_garden_fountain

void SP_fx_garden_fountain(gentity *ent) {
    Place(ent);
    gameImports.LinkIntoWorld(ent);
    ent->useFunc = USE_FOUNTAIN;
    // As with the beam glow, any spawnflag keeps the fountain off until it is used. The default
    // sound is given only to a fountain that starts by itself.
    if (!ent->spawnflags) {
        Think(ent, THINK_FOUNTAIN, 100);
        if (!HasText(ent->soundSet))
            ent->soundSet = Literal("fountain");
    }
}

void fx_garden_fountain_think(gentity *self) {
    Think(self, THINK_FOUNTAIN, 100);
    G_AddEvent(self, EV_FX_GARDEN_FOUNTAIN_SPURT, 0);
}

// The toggle goes by thinkFunc, which the think keeps set while the fountain runs. No use script
// is run here.
void fx_garden_fountain_use(gentity *self, gentity *, gentity *) { ToggleByThink(self, THINK_FOUNTAIN, 100, false); }
