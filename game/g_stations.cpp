// Supply stations and the food replicator: wall and floor models the player uses. Health and
// energy stations refill the user a few points per tick and then show their emptied model;
// crystal stations hand out alien ammunition when walked up to; switches, panels and grids
// animate and fire their targets; the replicator of the ship tour serves a random dish.
#include "game/g_stations.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// These numbers go into an entity's useFunc, thinkFunc, touchFunc, painFunc and dieFunc, where 0
// means no callback. Each field has its own numbering, so PAIN_MODEL and DIE_MODEL can both be 2
// and 69 can be both a use and a think.
enum {
    USE_HEALTH = 50, USE_ENERGY = 51, USE_SUPER_ENERGY = 52, USE_CONTROL_SWITCH = 63, USE_PANEL = 69,
    USE_DEFENCE_GRID = 73, USE_REAVER_CONTAINER = 74, USE_REPLICATOR = 75, USE_REPLICATOR_TAKE = 76,
    THINK_HEALTH = 68, THINK_ENERGY = 69, THINK_SWITCH_TRIGGER = 97, THINK_CRYSTAL_TRIGGER = 106,
    THINK_SUPER_ENERGY = 111, THINK_REPLICATOR_READY = 113,
    TOUCH_SWITCH_TRIGGER = 17, TOUCH_CRYSTAL = 18,
    PAIN_MODEL = 2, DIE_MODEL = 2, DIE_REAVER_CONTAINER = 10,
};
// Spawnflags.
enum {
    // Bits are read per class, so one value can serve two of them: 0x1 makes a control switch
    // ignore clients but hides a reaver container. STATION_DAMAGE_VARIANTS is also set by the code
    // itself once the variant models are registered.
    SWITCH_IGNORES_CLIENTS = 0x1, CONTAINER_HIDDEN = 0x1, SWITCH_OPENS = 0x2, STATION_DAMAGE_VARIANTS = 0x4,
    STATION_FIRES_TARGETS = 0x8, FORGE_SUPER_ENERGY = 0x10,
};
// The contents bit the client game's info-text scan looks for.
enum { CONTENTS_INFO_TEXT = 0x4000000 };
// The food kinds are info-table row numbers. 194 to 213 makes 20 rows, which matches the five dish
// models with four rows each; foodVoices is sized from the same two ends, so the three must change
// together.
enum { ITM_AMMO_CRYSTAL_OMBRIX = 26, FIRST_FOOD_KIND = 194, LAST_FOOD_KIND = 213, MAX_FOODS = 6 };
// A base of 56 characters plus a seven-character suffix such as "_d1.md3" and the terminating zero
// fills the 64-byte name buffer exactly.
enum { MODEL_NAME_SIZE = 64, MAX_MODEL_BASE = 56 };

const char *const noAmmoSound = "sound/weapons/noammo.wav";
const char *const healthSound = "sound/player/suithealth.wav";
const char *const energySound = "sound/player/suitenergy.wav";
const char *const superEnergySound = "sound/player/superenergy.wav";
const char *const switchOpenSound = "sound/movers/switches/velquoropen.wav";
const char *const switchPosSound = "sound/movers/switches/velquorpos.wav";

// Falls back to skill 0, the setting with the largest default stocks, while the cvar pointer is
// still null.
int Skill() { return g_spskill ? g_spskill->integer : 0; }

void Sound(gentity *e, const char *path) { G_EntitySoundEvent(e, G_SoundConfigIndex(path)); }

// The use functions call this before they change the station's own state, and a station without a
// use script skips it.
void RunUseScript(gentity *self) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
}

// A model name from the map becomes a file path: one that could leave the game folder or that
// does not fit the model-name buffers is refused and the station shows no model.
bool UsableModelName(const char *name) {
    return name && name[0] && strlen(name) < MODEL_NAME_SIZE && !strstr(name, "..") && !strpbrk(name, ":\\");
}

// infoString is pointed at the table's own text, hence the cast: it must not be written through or
// freed. Setting it to null later is how a station loses its text. Only the three colour parts are
// written; the fourth startRGBA value keeps what it had.
void TakeInfoRow(gentity *ent, const char *row, bool white) {
    const int index = G_InfoStringIndex(row);
    ent->infoString = const_cast<char *>(G_InfoStringText(index));
    const float *colour = G_InfoStringColour(index);
    for (int i = 0; i < 3; i++)
        ent->startRGBA[i] = white ? 1.0f : colour[i];
}

// Developer runs of a level see from the log what a health station's serve gave.
void ReportServe(const gentity *station, const gentity *user) {
    // Reads user->client without a test, so callers must have checked it first.
    if (g_developer && g_developer->integer)
        G_PrintToConsole("G_HealthStationThink: station %i served entity %i to health %i, armor %i, %i left\n",
                         station->state.number, user->state.number, user->health,
                         user->client->ps.stats[STAT_ARMOR], station->count);
}

// Looked up on every call rather than cached, because a super-energy station raises two of these
// limits while the level runs.
int AmmoMax(int type) { return ammoData[type].ammomax; }

// Compares the model name from the map, not the model on display, so the answer stays the same
// after modelindex has been swapped.
bool ModelIs(const gentity *ent, const char *name) { return ent->model && Q_stricmp(ent->model, name) == 0; }

// The station's look after it is used up: the animation steps, the info text goes and some
// models swap to their emptied variant.
struct emptiedLook_t {
    const char *model;
    const char *sound;   // played as the look changes, or null
};
const emptiedLook_t healthEmptied[] = {
    { "models/mapobjects/velquor/plugin2.md3", nullptr },
    { "models/mapobjects/ombrix/plugin2.md3", nullptr },
    { "models/mapobjects/velquor/plugin2_floor.md3", "sound/ambience/velquor/shrinkage1.wav" },
    { "models/mapobjects/forge/panels.md3", nullptr },
};
const emptiedLook_t energyEmptied[] = {
    { "models/mapobjects/velquor/plugin.md3", nullptr },
    { "models/mapobjects/ombrix/plugin.md3", nullptr },
    { "models/mapobjects/velquor/plugin_floor.md3", "sound/ambience/velquor/shrinkage.wav" },
};

// Both the use and the think functions may call this for one station. ES_STEP_FRAMES doubles as
// the mark that the change has been made, so later calls return before the sound or the model swap
// could repeat.
template <size_t N> void ShowEmptied(gentity *station, const emptiedLook_t (&looks)[N]) {
    if (station->state.eFlags & ES_STEP_FRAMES)
        return;
    station->state.eFlags = (station->state.eFlags & ~ES_CYCLE_FRAMES) | ES_STEP_FRAMES;
    station->infoString = nullptr;
    for (const emptiedLook_t &look : looks) {
        if (!ModelIs(station, look.model))
            continue;
        // modelindex2 must have been registered at spawn. A model that is not in the table keeps
        // its look and only gets the flag change and the loss of its text.
        station->state.modelindex = station->state.modelindex2;
        if (look.sound)
            Sound(station, look.sound);
        break;
    }
    gameImports.LinkIntoWorld(station);
}

// The trigger volume a switch or a crystal station puts around itself: a box at the world's
// origin reaching halfSize either way from the station.
void SpawnStationTrigger(gentity *station, float halfSize, int touch) {
    // The trigger's own origin is left alone and its bounds hold world coordinates: a station at x
    // = 100 with halfSize 64 gets a box from 36 to 164 on that axis. The touch functions find the
    // station through owner.
    gentity *t = G_Spawn();
    t->contents = CONTENTS_TRIGGER;
    t->owner = station;
    t->touchFunc = touch;
    for (int i = 0; i < 3; i++) {
        t->mins[i] = station->state.origin[i] - halfSize;
        t->maxs[i] = station->state.origin[i] + halfSize;
    }
    gameImports.LinkIntoWorld(t);
}

// One row holds what differs between the supply stations, so that a single spawn function can
// serve them all. The health is a default that the map's own value overrides.
struct stationClass_t {
    const char *name;                 // the class, or the name of a class shared by several
    int use;
    int health;
    const char *material;
    int eFlags;
    const char *infoRow;
    bool whiteText;
    const char *emptied;              // modelindex2, or null
    const char *sounds[2];            // also registered
};

// The default health has to be in place before G_StationSetup, which copies it to max_health and
// installs the pain and die callbacks only when it is not zero. The stock depends on the use
// function: health stations and energy stations have different defaults per skill.
void SpawnSupplyStation(gentity *ent, const stationClass_t &c) {
    if (!ent->health)
        ent->health = c.health;
    G_StationSetup(ent, c.use, c.material, CONTENTS_SOLID, c.eFlags, 0, false);
    TakeInfoRow(ent, c.infoRow, c.whiteText);
    if (c.use == USE_HEALTH)
        G_HealthStationCount(ent);
    else
        G_AmmoStationCount(ent);
    // Safe from being overwritten by a damage variant, which would use the same field, because the
    // set-up above is called with damageVariants false.
    if (c.emptied)
        ent->state.modelindex2 = G_ModelConfigIndex(c.emptied);
    // Registered at spawn so that the sounds are already known when the station later plays them.
    for (const char *sound : c.sounds)
        if (sound)
            G_SoundConfigIndex(sound);
}

// The name is only the key SupplyClass searches for, so a shared row such as "kralvan_health" need
// not be a class name a map can use. Rows with a null emptied model leave modelindex2 untouched.
const stationClass_t supplyStations[] = {
    { "misc_model_ombrix_health", USE_HEALTH, 60, "4", 0, "II_HEALTH_REGEN", false,
      "/models/mapobjects/ombrix/plugin2_in.md3", {} },
    { "misc_model_ombrix_ammo", USE_ENERGY, 60, "4", 0, "II_ENERGY_REGEN", false,
      "/models/mapobjects/ombrix/plugin_in.md3", {} },
    { "misc_model_velquor_health", USE_HEALTH, 60, "5", ES_CYCLE_FRAMES, "II_HEALTH_REGEN", false,
      "/models/mapobjects/velquor/plugin2_in.md3", {} },
    { "misc_model_velquor_ammo", USE_ENERGY, 60, "5", ES_CYCLE_FRAMES, "II_ENERGY_REGEN", false,
      "/models/mapobjects/velquor/plugin_in.md3", {} },
    { "misc_model_velquor_health_floor", USE_HEALTH, 60, "5", ES_CYCLE_FRAMES, "II_HEALTH_REGEN", false,
      "/models/mapobjects/velquor/plugin2_floor_in.md3", { "sound/ambience/velquor/shrinkage1.wav", noAmmoSound } },
    { "misc_model_velquor_ammo_floor", USE_ENERGY, 60, "5", ES_CYCLE_FRAMES, "II_ENERGY_REGEN", false,
      "/models/mapobjects/velquor/plugin_floor_in.md3", { "sound/ambience/velquor/shrinkage.wav", noAmmoSound } },
    { "kralvan_health", USE_HEALTH, 60, "5", 0, "II_HEALTH_REGEN", false, nullptr, {} },
    { "kralvan_ammo", USE_ENERGY, 60, "5", 0, "II_ENERGY_REGEN", false, nullptr, {} },
    { "misc_model_ardano_health", USE_HEALTH, 60, "4", 0, "II_HEALTH_REGEN", true, nullptr, {} },
    { "misc_model_ardano_ammo", USE_ENERGY, 60, "4", 0, "II_ENERGY_REGEN", true, nullptr, {} },
};

// A name that matches no row yields the first one, the ombrix health station, so the returned
// reference is always valid; a misspelt key therefore shows up as the wrong station and not as an
// error.
const stationClass_t &SupplyClass(const char *name) {
    for (const stationClass_t &c : supplyStations)
        if (strcmp(c.name, name) == 0)
            return c;
    return supplyStations[0];
}

// The use function is 0 because these stations are worked by walking into a trigger. That trigger
// is made by the think 200 later on the level clock, not here.
void SpawnCrystalStation(gentity *ent, const char *emptied) {
    G_StationSetup(ent, 0, "5", CONTENTS_SOLID, 0, 0, false);
    TakeInfoRow(ent, "II_POWER_CRYSTAL", false);
    G_CrystalStationCount(ent);
    ent->state.modelindex2 = G_ModelConfigIndex(emptied);
    ent->thinkFunc = THINK_CRYSTAL_TRIGGER;
    ent->thinkTime = level.time + 200;
}

// ---- the food replicator's dishes

// The six dish models sit in six words of the entity that no replicator uses otherwise, and
// their names stay in the six model keys.
int gentity::*const foodModelWords[MAX_FOODS] = { &gentity::bounceCount, &gentity::nextMessageTime,
                                                   &gentity::painDebounceTime, &gentity::foodModel4,
                                                   &gentity::attackDebounceTime, &gentity::auxTime };
// Entry i here belongs to entry i of foodModelWords. Since the target keys hold model names for a
// replicator, they must not be treated as names of things to fire.
char *gentity::*const foodKeys[MAX_FOODS] = { &gentity::model, &gentity::model2, &gentity::target,
                                              &gentity::target2, &gentity::target3, &gentity::target4 };

struct foodKind_t {
    const char *model;
    int firstKind;   // four info rows from here, one picked at random
};
// firstKind rises by four per row, so the last dish covers 210 to 213 and ends on LAST_FOOD_KIND.
// A new dish needs four more info rows and four more voices.
const foodKind_t foodKinds[] = {
    { "models/mapobjects/tour_mode/roastbeef.md3", 194 },
    { "models/mapobjects/cargo/square_cup.md3", 198 },
    { "models/mapobjects/tour_mode/cup.md3", 202 },
    { "models/mapobjects/cargo/tray1.md3", 206 },
    { "models/mapobjects/cargo/tray2.md3", 210 },
};
// The voice line of each dish kind, from the first food kind on.
const char *const foodVoices[LAST_FOOD_KIND - FIRST_FOOD_KIND + 1] = {
    "sound/voice/computer/tour/beef1.wav", "sound/voice/computer/tour/beef2.wav",
    "sound/voice/computer/tour/beef3.wav", "sound/voice/computer/tour/beef4.wav",
    "sound/voice/computer/tour/cup1.wav",  "sound/voice/computer/tour/cup2.wav",
    "sound/voice/computer/tour/cup3.wav",  "sound/voice/computer/tour/cup4.wav",
    "sound/voice/computer/tour/cup5.wav",  "sound/voice/computer/tour/cup6.wav",
    "sound/voice/computer/tour/cup62.wav", "sound/voice/computer/tour/cup7.wav",
    "sound/voice/computer/tour/plate.wav", "sound/voice/computer/tour/plate1.wav",
    "sound/voice/computer/tour/plate2.wav", "sound/voice/computer/tour/plate3.wav",
    "sound/voice/computer/tour/bowl.wav",  "sound/voice/computer/tour/bowl2.wav",
    "sound/voice/computer/tour/bowl3.wav", "sound/voice/computer/tour/bowl4.wav",
};

// Null stands for both a missing name and a model that is no known dish; callers treat the two
// alike. Case does not matter in the comparison.
const foodKind_t *FoodKindOf(const char *model) {
    if (!model)
        return nullptr;
    for (const foodKind_t &k : foodKinds)
        if (Q_stricmp(k.model, model) == 0)
            return &k;
    return nullptr;
}

// A saved count comes back as it was written; held to the six dish words all the same.
int FoodCount(const gentity *self) { return std::clamp(self->count, 0, int(MAX_FOODS)); }

} // namespace

// ---- the common set-up

void G_SetStationModel(const char *model, gentity *ent, bool damageVariants) {
    // A missing or empty name passes silently, while a name that is present but refused is
    // reported. Either way the entity's model fields stay as they were.
    if (!UsableModelName(model)) {
        if (model && model[0])
            G_PrintToConsole("^3%s at %s: model name refused\n", ent->classname, G_VecText(ent->state.origin));
        return;
    }
    ent->state.modelindex = G_ModelConfigIndex(model);
    if (!damageVariants)
        return;
    // The length is unsigned, so the test for fewer than four characters must come before the
    // subtraction, which would otherwise wrap to a huge value. Names of up to 60 characters get
    // variants; those of 61 to 63 show just the plain model.
    const size_t length = strlen(model);
    // The variants replace the ".md3"; a base too long for the variant names keeps the one look.
    if (length < 4 || length - 4 > MAX_MODEL_BASE)
        return;
    char name[MODEL_NAME_SIZE];
    // The precision cuts off the last four characters: "models/a.md3" has 12, so 8 are kept and
    // the result is "models/a_d1.md3". The extension is assumed, not checked.
    snprintf(name, sizeof name, "%.*s_d1.md3", int(length - 4), model);
    ent->state.modelindex2 = G_ModelConfigIndex(name);
    // Records on the entity that modelindex2 and modelindex3 hold damage looks. On stations set up
    // without variants, modelindex2 can hold the emptied or switched model instead.
    ent->spawnflags |= STATION_DAMAGE_VARIANTS;
    snprintf(name, sizeof name, "%.*s_c1.md3", int(length - 4), model);
    ent->state.modelindex3 = G_ModelConfigIndex(name);
}

// Common to the stations, but not to the replicator. eFlags and contents are assigned outright, so
// a caller that wants to add bits must do so afterwards. The contents and position are set before
// the entity is linked, so that the world sees the final values.
void G_StationSetup(gentity *ent, int useFunc, const char *materialDefault, int contents, int eFlags, int takedamage,
                    bool damageVariants) {
    G_SetStationModel(ent->model, ent, damageVariants);
    ent->state.eFlags = eFlags;
    ent->svFlags |= SVF_PLAYER_USABLE;
    ent->contents = contents;
    G_PlaceAt(ent, ent->state.origin);
    VectorCopy(ent->state.angles, ent->state.apos.trBase);
    gameImports.LinkIntoWorld(ent);
    ent->useFunc = useFunc;
    if (useFunc == USE_HEALTH)
        G_SoundConfigIndex(healthSound);
    else if (useFunc == USE_ENERGY)
        G_SoundConfigIndex(energySound);
    G_SpawnKeyInt("material", materialDefault, &ent->material);
    // Without health the entity gets no damage callbacks and takedamage is left alone, so a class
    // that wants them must supply its default health before the call.
    if (ent->health) {
        ent->max_health = ent->health;
        ent->takedamage = takedamage;
        ent->painFunc = PAIN_MODEL;
        ent->dieFunc = DIE_MODEL;
    }
}

// A count of 0 from the map means the same as no key, so a mapper cannot ask for an empty station
// this way. The default stock is 100 at skill 0, 75 at skill 1 and 50 above that.
void G_HealthStationCount(gentity *ent) {
    G_SpawnKeyInt("count", "0", &ent->count);
    if (!ent->count)
        ent->count = Skill() == 0 ? 100 : Skill() == 1 ? 75 : 50;
}

// Has two steps where the health stock has three: 150 at skill 0 and 100 at any other skill.
void G_AmmoStationCount(gentity *ent) {
    G_SpawnKeyInt("count", "0", &ent->count);
    if (!ent->count)
        ent->count = Skill() == 0 ? 150 : 100;
}

// The default is 75 at every skill, and a crystal station hands out its whole count at one touch.
void G_CrystalStationCount(gentity *ent) {
    G_SpawnKeyInt("count", "0", &ent->count);
    if (!ent->count)
        ent->count = 75;
}

// ---- spawn functions

void SP_misc_model_ombrix_health(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_ombrix_health")); }
void SP_misc_model_ombrix_ammo(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_ombrix_ammo")); }
void SP_misc_model_velquor_health(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_velquor_health")); }
void SP_misc_model_velquor_ammo(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_velquor_ammo")); }
void SP_misc_model_velquor_health_floor(gentity *ent) {
    SpawnSupplyStation(ent, SupplyClass("misc_model_velquor_health_floor"));
}
void SP_misc_model_velquor_ammo_floor(gentity *ent) {
    SpawnSupplyStation(ent, SupplyClass("misc_model_velquor_ammo_floor"));
}
// The kralvan, forge and dreadnought health stations are one class; so are two of the energy ones.
void SP_misc_model_kralvan_health(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("kralvan_health")); }
void SP_misc_model_forge_health(gentity *ent) { SP_misc_model_kralvan_health(ent); }
void SP_misc_model_dreadnought_health(gentity *ent) { SP_misc_model_kralvan_health(ent); }
void SP_misc_model_kralvan_ammo(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("kralvan_ammo")); }
void SP_misc_model_dreadnought_ammo(gentity *ent) { SP_misc_model_kralvan_ammo(ent); }
void SP_misc_model_ardano_health(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_ardano_health")); }
void SP_misc_model_ardano_ammo(gentity *ent) { SpawnSupplyStation(ent, SupplyClass("misc_model_ardano_ammo")); }

// One spawnflag turns this class from an ordinary energy station into a super-energy one. In that
// case the count read here does not last, since G_SuperEnergyUse computes its own.
void SP_misc_model_forge_ammo(gentity *ent) {
    if (!ent->health)
        ent->health = 60;
    const bool super = (ent->spawnflags & FORGE_SUPER_ENERGY) != 0;
    G_StationSetup(ent, super ? USE_SUPER_ENERGY : USE_ENERGY, "5", CONTENTS_SOLID, 0, 0, false);
    TakeInfoRow(ent, "II_ENERGY_REGEN", false);
    G_AmmoStationCount(ent);
    G_SoundConfigIndex(superEnergySound);
}

// Has no use function; it takes damage instead, which is why it asks for the damage variants.
void SP_misc_model_ombrix_disnode(gentity *ent) {
    if (!ent->health)
        ent->health = 40;
    G_StationSetup(ent, 0, "4", CONTENTS_SOLID, 0, 1, true);
    TakeInfoRow(ent, "II_DIS_NODE", false);
}

void SP_misc_model_plasma_filter(gentity *ent) {
    if (!ent->health)
        ent->health = 1;
    G_StationSetup(ent, 0, "6", CONTENTS_SOLID, 0, 1, false);
    TakeInfoRow(ent, "II_PLASMA_FILTER", false);
}

// Without SWITCH_OPENS the switch gets a proximity trigger that starts its animation when touched,
// and a later use only plays the second sound. With the flag there is no trigger and the use
// itself starts the animation.
void SP_misc_model_velquor_control_switch(gentity *ent) {
    G_StationSetup(ent, USE_CONTROL_SWITCH, "5", CONTENTS_SOLID, 0, 0, false);
    if (!(ent->spawnflags & SWITCH_OPENS)) {
        ent->thinkFunc = THINK_SWITCH_TRIGGER;
        ent->thinkTime = level.time + 200;
    }
    G_SoundConfigIndex(switchOpenSound);
    G_SoundConfigIndex(switchPosSound);
}

// The second model is registered now because G_PanelUse switches to it without a check.
void SP_misc_model_forge_panel(gentity *ent) {
    if (!ent->health)
        ent->health = 60;
    G_StationSetup(ent, USE_PANEL, "0", CONTENTS_SOLID, ES_CYCLE_FRAMES, 0, false);
    TakeInfoRow(ent, "II_CONTROL_PANEL", false);
    G_SpawnKeyInt("count", "0", &ent->count);
    ent->state.modelindex2 = G_ModelConfigIndex("models/mapobjects/forge/panels3.md3");
    G_SoundConfigIndex(energySound);
}

void SP_misc_model_forge_defence_grid(gentity *ent) {
    G_StationSetup(ent, USE_DEFENCE_GRID, "5", CONTENTS_SOLID, 0, 0, false);
    ent->state.modelindex2 = G_ModelConfigIndex("models/mapobjects/forge/d_grid2.md3");
    ent->state.eFlags |= ES_CYCLE_FRAMES;
}

void SP_misc_model_forge_reaver_container(gentity *ent) {
    // Any map spawnflag makes the container usable. The test is made before the call, so the
    // variant flag that the set-up may add to spawnflags does not count.
    G_StationSetup(ent, ent->spawnflags ? USE_REAVER_CONTAINER : 0, "1", CONTENTS_SOLID, 0, 1, true);
    // Health is read after the set-up, so the damage fields that the set-up derives from it are
    // filled in again here. The shared pain and die callbacks are replaced too: none for pain, and
    // the container's own for death.
    G_SpawnKeyInt("health", "1", &ent->health);
    ent->takedamage = 1;
    ent->max_health = ent->health;
    ent->painFunc = 0;
    ent->dieFunc = DIE_REAVER_CONTAINER;
    // A hidden container must be neither drawn nor solid, so besides the flag its contents are
    // cleared and the link made by the set-up is undone.
    if (ent->spawnflags & CONTAINER_HIDDEN) {
        ent->state.eFlags |= ES_NOT_DRAWN;
        ent->contents = 0;
        gameImports.UnlinkFromWorld(ent);
    }
}

// No count is read, because the use function works out the amount from what the user lacks.
void SP_misc_model_forge_mega_ammo(gentity *ent) {
    G_StationSetup(ent, USE_SUPER_ENERGY, "5", CONTENTS_SOLID, 0, 0, false);
    TakeInfoRow(ent, "II_ENERGY_REGEN", false);
    ent->state.modelindex2 = G_ModelConfigIndex("models/mapobjects/forge/power_up_bossoff.md3");
    G_SoundConfigIndex(superEnergySound);
}

void SP_misc_model_velquor_crystal_station(gentity *ent) {
    SpawnCrystalStation(ent, "models/mapobjects/velquor/alien_ammo2_b.md3");
}
void SP_misc_model_ombrix_crystal_station(gentity *ent) {
    SpawnCrystalStation(ent, "models/mapobjects/ombrix/alien_ammo2_b.md3");
}
void SP_misc_model_kral_crystal_station(gentity *ent) {
    SpawnCrystalStation(ent, "models/mapobjects/kralvan/alien_ammo2_b.md3");
}
void SP_misc_model_dn_crystal_station(gentity *ent) { SpawnCrystalStation(ent, "models/mapobjects/dn/alien_ammo2_b.md3"); }

// ---- health stations

void G_HealthStationEmpty(gentity *station) { ShowEmptied(station, healthEmptied); }

// Starts a serve; G_HealthStationThink does the giving. The user is kept in enemy, and useFunc
// stays 0 while the serve runs, until the think puts it back. A dead client or a user that is no
// client zeroes the stock, so the station goes straight to its emptied look.
void G_HealthStationUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (self->thinkFunc) {
        self->thinkFunc = 0;
        return;
    }
    int need = 1;
    if (other && other->client) {
        const int *stats = other->client->ps.stats;
        if (stats[STAT_HEALTH] <= 0)
            self->count = 0;
        // Estimates the stock this user will take. The think adds one free armor point per health
        // tick of up to three points, so about a third of the missing health comes off the armor
        // need. With a maximum of 100, health 80 and armor 50, need is 20 + (50 - 6) = 64. Armor
        // is counted only when it is below health.
        need = stats[STAT_MAX_HEALTH] - stats[STAT_HEALTH];
        if (stats[STAT_HEALTH] > stats[STAT_ARMOR])
            need += (stats[STAT_MAX_HEALTH] - stats[STAT_ARMOR]) - need / 3;
        if (need < 1) {
            Sound(self, noAmmoSound);
            return;
        }
    } else {
        self->count = 0;
    }
    Sound(self, healthSound);
    // The look changes at the start of a serve that will use up the stock, not at its end: a count
    // of 50 against a need of 64 shows the emptied model at once.
    if (self->count <= need)
        G_HealthStationEmpty(self);
    if (self->spawnflags & STATION_FIRES_TARGETS)
        G_FireTargets(self, activator);
    self->enemy = other;
    self->useFunc = 0;
    self->thinkFunc = THINK_HEALTH;
    self->thinkTime = level.time + 50;
}

// One tick of a serve: health first, then armor once health is full. When neither can be given,
// the station becomes usable again with what is left. If the user dies or disappears, the
// remaining stock is dropped and the station is finished, since useFunc is still 0.
void G_HealthStationThink(gentity *self) {
    gentity *user = self->enemy;
    // The stock at entry lets the end of the function tell the tick that emptied the station from
    // later ones, so the final report is printed once.
    const int stock = self->count;
    // A user gone from the level, or one without a client record, has nothing to fill.
    if (!user || !user->isUsed || !user->client || user->health < 1) {
        self->count = 0;
        self->thinkFunc = 0;
    } else if (self->count > 0) {
        const int *stats = user->client->ps.stats;
        // The step is limited by the stock as well as by three points, so the count cannot fall
        // below zero; the amount then shrinks to what is missing, so health 99 of 100 takes one
        // point.
        const int step = std::min(self->count, 3);
        int n = std::min(step, std::max(0, stats[STAT_MAX_HEALTH] - user->health));
        // The armor point given along with health is not charged to the stock. Restoring 20 health
        // takes seven ticks and costs 20, while the armor gained on the way is free.
        if (G_AddHealth(user, n) && n != 0) {
            G_AddArmor(user, 1);
            self->count -= n;
            self->thinkTime = level.time + 10;
        } else {
            // Here armor is charged point for point, unlike the free point above.
            n = std::min(step, std::max(0, stats[STAT_MAX_HEALTH] - stats[STAT_ARMOR]));
            if (G_AddArmor(user, n) && n > 0) {
                self->count -= n;
                self->thinkTime = level.time + 10;
            } else {
                // The user is full or the giving was refused. Restoring useFunc is what opens the
                // station to the next use.
                self->useFunc = USE_HEALTH;
                self->thinkFunc = 0;
                ReportServe(self, user);
            }
        }
    }
    if (self->count <= 0) {
        if (stock > 0 && user && user->client)
            ReportServe(self, user);
        G_HealthStationEmpty(self);
    }
}

// ---- energy stations

void G_AmmoStationEmpty(gentity *station) { ShowEmptied(station, energyEmptied); }

// Works like the health station but counts one ammunition type. A full user hears the refusal
// sound, yet the targets still fire and a think is still scheduled; its first tick finds no room
// and makes the station usable again.
void G_AmmoStationUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    // A use during a running serve, recognised by useFunc being 0, must not disturb it. With
    // useFunc set, the pending think is cancelled instead.
    if (self->thinkFunc) {
        if (self->useFunc)
            self->thinkFunc = 0;
        return;
    }
    int need = 1;
    if (other && other->client) {
        need = AmmoMax(AMMO_HELMORAN) - other->client->ps.ammo[AMMO_HELMORAN];
        if (need < 1)
            Sound(self, noAmmoSound);
    } else {
        self->count = 0;
    }
    if (need >= 1) {
        Sound(self, energySound);
        // As with health, a stock that cannot outlast the need shows the emptied model when the
        // serve begins.
        if (self->count <= need)
            G_AmmoStationEmpty(self);
    }
    if (self->spawnflags & STATION_FIRES_TARGETS)
        G_FireTargets(self, activator);
    self->useFunc = 0;
    NPC_AssignEnemy(self, other);
    self->thinkFunc = THINK_ENERGY;
    self->thinkTime = level.time + 50;
}

void G_AmmoStationThink(gentity *self) {
    if (self->count > 0) {
        gentity *user = self->enemy;
        if (!user)
            return;
        // A user without a client record has no ammunition to fill: the station waits again.
        const int room = user->client ? AmmoMax(AMMO_HELMORAN) - user->client->ps.ammo[AMMO_HELMORAN] : 0;
        // Room can be negative when the user carries more than the limit, so it is raised to zero
        // before being cut to two per tick.
        const int step = std::min(std::max(0, room), 2);
        bool gave = false;
        // The other branch is reached with one unit left and a step of two: the last unit is still
        // handed out alone, and the count ends at exactly zero.
        if (self->count >= step) {
            const bool ok = user->client && G_AddAmmo(user, AMMO_HELMORAN, step);
            if (room > 0 && ok) {
                self->count -= step;
                gave = true;
            }
        } else if (user->client && G_AddAmmo(user, AMMO_HELMORAN, 1)) {
            self->count -= 1;
            gave = true;
        }
        if (gave) {
            self->thinkTime = level.time + 10;
        } else {
            // Nothing was given, so the serve is over and the station waits for a new use with its
            // remaining stock.
            self->useFunc = USE_ENERGY;
            self->thinkFunc = 0;
        }
    }
    if (self->count <= 0)
        G_AmmoStationEmpty(self);
}

// ---- the super-energy station

void G_SuperEnergyUse(gentity *self, gentity *other, gentity *activator) {
    // The script and the targets run for any user, before the test for a client, so a scripted use
    // still triggers whatever is linked to the station.
    RunUseScript(self);
    G_FireTargets(self, activator);
    // Only a client carries ammunition to raise; anything else that uses it changes nothing.
    if (!other || !other->client)
        return;
    // This changes the shared ammunition table, not just this user's limit. From here on AmmoMax
    // returns 999 for both types, so ordinary energy stations and crystal stations also fill up to
    // it.
    ammoData[AMMO_HELMORAN].ammomax = 999;
    ammoData[AMMO_ALIEN].ammomax = 999;
    const int *ammo = other->client->ps.ammo;
    // Both types are raised together, so the count follows the one that lacks more. With 100 and
    // 40 in hand it is 959, which at 5 per tick takes 192 ticks; the fuller type is held at its
    // limit meanwhile.
    self->count = 999 - std::min(ammo[AMMO_HELMORAN], ammo[AMMO_ALIEN]);
    Sound(self, superEnergySound);
    self->infoString = nullptr;
    self->useFunc = 0;
    NPC_AssignEnemy(self, other);
    self->thinkFunc = THINK_SUPER_ENERGY;
    // The animation starts over because the think waits for the frame number to pass 16 before it
    // swaps the model.
    self->state.frame = 0;
    self->state.eFlags |= ES_STEP_FRAMES;
    self->thinkTime = level.time + 50;
}

// Raises both ammunition types by five per tick until the count set by the use runs out. useFunc
// is not restored at the end, so the station works once.
void G_SuperEnergyThink(gentity *self) {
    // Only this model has a second look that appears partway through its animation; comparing the
    // two indexes keeps the swap from being repeated.
    if (ModelIs(self, "models/mapobjects/forge/power_up_boss.md3") && self->state.frame > 16 &&
        self->state.modelindex != self->state.modelindex2)
        self->state.modelindex = self->state.modelindex2;
    gentity *user = self->enemy;
    if (!user || self->count <= 0)
        return;
    if (user->client) {
        int *ammo = user->client->ps.ammo;
        for (int type : { int(AMMO_HELMORAN), int(AMMO_ALIEN) })
            ammo[type] = std::min(ammo[type] + 5, AmmoMax(type));
    }
    const int before = self->count;
    self->count -= 5;
    // The test uses the count before the subtraction, so a remainder of 1 to 5 is the last tick
    // and the count is set to zero and not left negative.
    if (before <= 5) {
        self->count = 0;
        self->thinkTime = -1;
        self->thinkFunc = 0;
    } else {
        self->thinkTime = 20;   // long past: the think runs again next tick
    }
}

// ---- control switches, panels and grids

void G_SwitchTriggerThink(gentity *self) {
    // Clearing the think first makes sure that a single trigger is created. The touch box reaches
    // 64 units each way.
    self->thinkFunc = 0;
    SpawnStationTrigger(self, 64, TOUCH_SWITCH_TRIGGER);
}

// Any entity that touches the trigger starts the animation. It does not count as a use: the switch
// keeps its use function and its targets do not fire.
void G_SwitchTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (gentity *owner = self->owner) {
        owner->state.eFlags |= ES_STEP_FRAMES;
        Sound(owner, switchOpenSound);
    }
    // Disarms the trigger after one touch, so the sound and the animation do not start again.
    self->touchFunc = 0;
}

void G_ControlSwitchUse(gentity *self, gentity *other, gentity *activator) {
    // A refused client leaves the switch untouched, so something other than a client can still
    // work it later.
    if ((self->spawnflags & SWITCH_IGNORES_CLIENTS) && other && other->client)
        return;
    RunUseScript(self);
    // Also cancels the creation of the proximity trigger when the switch is used before its first
    // think has run.
    self->thinkFunc = 0;
    if (self->spawnflags & SWITCH_OPENS) {
        self->state.eFlags |= ES_STEP_FRAMES;
        Sound(self, switchOpenSound);
    } else {
        Sound(self, switchPosSound);
    }
    G_FireTargets(self, activator);
    // A switch works once; nothing here gives the use function back.
    self->useFunc = 0;
    NPC_AssignEnemy(self, other);
}

void G_PanelUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    self->state.eFlags = (self->state.eFlags & ~ES_CYCLE_FRAMES) | ES_STEP_FRAMES;
    if (self->infoString && self->infoString[0])
        self->infoString = nullptr;
    // The panel always changes to its second model, whereas its targets fire only with the
    // spawnflag. It is relinked after the change, then disabled for good by clearing both use and
    // think.
    self->state.modelindex = self->state.modelindex2;
    gameImports.LinkIntoWorld(self);
    if (self->spawnflags & STATION_FIRES_TARGETS)
        G_FireTargets(self, activator);
    self->useFunc = 0;
    self->thinkTime = -1;
    self->thinkFunc = 0;
}

// The test keeps the grid from switching to index 0, which is no model. useFunc stays set, so
// using it again is allowed and changes nothing more.
void G_DefenceGridUse(gentity *self, gentity *other, gentity *activator) {
    if (self->state.modelindex2)
        self->state.modelindex = self->state.modelindex2;
}

// ---- crystal stations

void G_CrystalTriggerThink(gentity *self) {
    // Runs once, with a tighter box than the switches have: 48 units each way.
    self->thinkFunc = 0;
    SpawnStationTrigger(self, 48, TOUCH_CRYSTAL);
}

// Only the entity in slot 0, alive and with a client record, can collect. A player already at the
// limit is turned away before anything changes, so the crystals stay available for later.
void G_CrystalTouch(gentity *self, gentity *other, const traceResult_t *trace) {
    gentity *station = self->owner;
    if (!station || other != &gameEntities[0] || !other->client || other->health <= 0)
        return;
    // A reference, so the assignment below writes straight into the player's ammunition. With a
    // limit of 100, 60 plus a count of 75 gives 100, and the other 35 are lost because the station
    // is finished after one pickup.
    int &ammo = other->client->ps.ammo[AMMO_ALIEN];
    const int max = AmmoMax(AMMO_ALIEN);
    if (ammo >= max)
        return;
    // A negative count from the map takes nothing away.
    ammo = std::min(ammo + std::max(0, station->count), max);
    // self is the trigger and station its owner: the first loses its touch function, the second
    // its look and text.
    self->touchFunc = 0;
    station->state.modelindex = station->state.modelindex2;
    station->infoString = nullptr;
    G_AddEvent(other, EV_ITEM_PICKUP, ITM_AMMO_CRYSTAL_OMBRIX);
    G_FireTargets(station, other);
}

// ---- the food replicator

infoItemId_t G_TourFoodKind(const char *model) {
    const foodKind_t *kind = FoodKindOf(model);
    // Fifteen random bits shifted right by 13 leave 0 to 3. For 20000 the result is 2, so a cup
    // becomes kind 204. A model that is no known dish returns 0, whatever was drawn.
    const int r = (rand() & 0x7fff) >> 13;
    return infoItemId_t(kind ? kind->firstKind + r : 0);
}

// Kinds count from 194, so 204 is entry 10 of the voice table. Outside the food range the answer
// is null, which callers have to test for.
const char *G_TourFoodVoice(infoItemId_t kind) {
    return kind >= FIRST_FOOD_KIND && kind <= LAST_FOOD_KIND ? foodVoices[kind - FIRST_FOOD_KIND] : nullptr;
}

// All four voices are registered because the one to be played is not drawn until the dish is
// served.
void G_RegisterTourFoodVoices(const char *model) {
    if (const foodKind_t *kind = FoodKindOf(model))
        for (int i = 0; i < 4; i++)
            G_SoundConfigIndex(G_TourFoodVoice(infoItemId_t(kind->firstKind + i)));
}

void G_ReplicatorAnnounce(gentity *replicator, gentity *activator, const char *model) {
    if (!model)
        return;
    const infoItemId_t kind = G_TourFoodKind(model);
    // Stops the 0 that stands for an unknown dish, so such a dish is served without text or voice.
    if (kind < 1 || kind > 218)
        return;
    replicator->infoString = const_cast<char *>(G_InfoStringText(kind));
    // The bit is added to the contents and not assigned, and G_ReplicatorTake removes it again by
    // clearing the contents.
    replicator->contents |= CONTENTS_INFO_TEXT;
    const char *voice = G_TourFoodVoice(kind);
    if (voice && activator)
        G_PlayEntitySound(activator, 9, voice);
}

// The replicator begins invisible and without a dish model; the entity itself becomes the dish
// when used.
void SP_misc_replicator_item(gentity *ent) {
    ent->count = 0;
    // Reading stops at the first empty key, so a gap in the map's keys hides the dishes after it.
    // A refused name still takes its place with model index 0, which keeps words and keys in step.
    for (int i = 0; i < MAX_FOODS; i++) {
        const char *name = ent->*foodKeys[i];
        if (!name)
            break;
        ent->*foodModelWords[i] = UsableModelName(name) ? G_ModelConfigIndex(name) : 0;
        G_RegisterTourFoodVoices(name);
        ent->count++;
    }
    G_SoundConfigIndex("sound/movers/switches/replicator.wav");
    ent->state.eFlags |= ES_NOT_DRAWN;
    ent->useFunc = USE_REPLICATOR;
    VectorSet(ent->mins, -4, -4, 0);
    VectorSet(ent->maxs, 4, 4, 8);
    G_PlaceAt(ent, ent->state.origin);
    G_SetEntityAngles(ent, ent->state.angles);
    gameImports.LinkIntoWorld(ent);
}

// Serving runs in a circle of three states: this function shows a dish, the ready think allows it
// to be taken, and taking it hides the dish and makes the replicator usable again.
void G_ReplicatorUse(gentity *self, gentity *other, gentity *activator) {
    const int count = FoodCount(self);
    // Scales 15 random bits to 0 to count - 1 without a division: with six dishes, 20000 * 6 >> 15
    // gives 3, and the largest draw, 32767, gives 5. With no dishes the index is not used.
    const int i = ((rand() & 0x7fff) * count) >> 15;
    self->state.modelindex = count ? self->*foodModelWords[i] : 0;
    const char *name = count ? self->*foodKeys[i] : nullptr;
    self->state.eFlags &= ~ES_NOT_DRAWN;
    self->thinkFunc = THINK_REPLICATOR_READY;
    // Until the clock has moved on by 4000 there is no use function, so the dish can be neither
    // taken nor replaced while it appears.
    self->thinkTime = level.time + 4000;
    self->useFunc = 0;
    G_ReplicatorAnnounce(self, activator, name);
    gentity *te = G_SpawnEventEntity(self->currentOrigin, EV_REPLICATOR);
    te->owner = self;
}

// Needed as a separate step because the same entity answers both uses; from here the next use
// takes the dish in place of ordering one.
void G_ReplicatorReadyThink(gentity *self) {
    self->thinkFunc = 0;
    self->useFunc = USE_REPLICATOR_TAKE;
}

void G_ReplicatorTake(gentity *self, gentity *other, gentity *activator) {
    self->state.eFlags |= ES_NOT_DRAWN;
    // Also drops the info-text bit, so the text of a dish that has been eaten is no longer found.
    self->contents = 0;
    self->state.modelindex = 0;
    self->useFunc = USE_REPLICATOR;
    // The dish is worth five points, held to the client's maximum: 97 of 100 becomes 100. An
    // activator without a client record still clears the dish but gains nothing.
    if (activator && activator->client)
        activator->health = std::min(activator->health + 5, activator->client->ps.stats[STAT_MAX_HEALTH]);
}
