// Breakables: brush walls, windows and grates (func_breakable) and props (misc_model_breakable)
// that take damage, break into debris and fire their targets; the plug-in stations and creature
// containers share their callbacks. The two camera classes only make themselves findable by name.
#include "game/g_breakable.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "fx/fx_public.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns map entities into destructible objects: the spawn functions store callback numbers, health
// and models in the entity, and later use, pain and death events come back through those numbers.
// For a brush, a use or a death can lead to G_BreakableDie, which runs G_BreakableBreak at once or
// after a delay and removes the entity. For a model, G_BreakableModelDie borrows the pain function
// for its debris, then either removes the entity or leaves it as a wreck. What must last between
// calls is kept in the entity itself, such as health, max_health, enemy and two model numbers in
// moverWords.
enum {
    THINK_BREAK = 17, USE_BREAKABLE = 4, USE_MODEL = 5, USE_HEALTH_PLUGIN = 50, USE_ENERGY_PLUGIN = 51,
    PAIN_BREAKABLE = 1, PAIN_MODEL = 2, DIE_BREAKABLE = 1, DIE_MODEL = 2,
};
enum { BSET_PAIN = 9, BSET_DEATH = 11 };
// Spawnflags.
enum {
    BREAK_NO_HEALTH = 0x1,      // func_breakable: only a use breaks it unless the map gave health
    BREAK_TARGETS_ONLY = 0x40,  // a use fires the targets instead of breaking it
    BREAK_USABLE = 0x80,
    // Brushes and models read the same spawnflags word: 0x1 is BREAK_NO_HEALTH on a brush but
    // MODEL_BODY on a model, while 0x40 and 0x80 are tested under their BREAK_ names for both.
    MODEL_BODY = 0x1, MODEL_CYCLE = 0x2, MODEL_STAYS_SOLID = 0x4, MODEL_NO_DAMAGED = 0x8, MODEL_NO_FIRST_BLAST = 0x10,
    MODEL_TOGGLE = 0x20, MODEL_NO_EXPLOSION = 0x800,
};
enum { MATERIAL_GLASS_ONE = 1, MATERIAL_GLASS_SIX = 6, MODEL_NAME_SIZE = 64 };
const char *const explodeSound = "sound/weapons/explosions/cargoexplode.wav";

// The mask keeps 15 bits, so the result runs from 0 to 1 inclusive even where rand() returns
// larger numbers.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }

// Both helpers return references into moverWords, so they serve for writing at spawn and for
// reading in G_BreakableModelUse; a breakable model must not use words 1 and 2 for anything else.
int &ToggleModelIndex(gentity *e) { return e->moverWords[1]; }
int &BaseModelIndex(gentity *e) { return e->moverWords[2]; }

// The map's "team" text becomes a team number; the text is cleared so it joins no mover team.
void TakeTeam(gentity *ent) {
    if (ent->team && ent->team[0]) {
        ent->noClientTeam = G_TeamNumberByName(ent->team);
        // Zero counts as not found, so a name that maps to team number 0 stops the level too.
        if (!ent->noClientTeam)
            G_DropError("team name %s not recognized\n", ent->team);
    }
    ent->team = nullptr;
}

void FromTowards(gentity *from, gentity *to, const vec3_t point, vec3_t dir) {
    // Debris flies away from a client who caused the break; with no entity, or one that is not a
    // client, it goes straight up.
    if (from && from->client) {
        VectorSubtract(point, from->currentOrigin, dir);
        VectorNormalize(dir);
    } else {
        VectorSet(dir, 0, 0, 1);
    }
    (void)to;
}

// The model name with its ".md3" replaced by a suffix, in the 64 bytes the model names use.
int VariantIndex(const char *model, const char *suffix) {
    char name[MODEL_NAME_SIZE];
    const size_t length = strlen(model);
    // A name shorter than its extension has no base; the variant is then the suffix alone.
    const int base = length > 4 ? int(length - 4) : 0;
    // The last four characters are cut whatever they are: "models/a/crate.md3" has 18, so 14 are
    // kept and "_d1.md3" makes "models/a/crate_d1.md3". A result over 63 characters is cut short.
    snprintf(name, sizeof name, "%.*s%s", base, model, suffix);
    return G_ModelConfigIndex(name);
}

void SetSolid(gentity *ent, bool solid) {
    // Passing true changes no field and only links the entity again.
    if (!solid) {
        ent->state.solid = 0;
        ent->contents = 0;
        ent->clipmask = 0;
    }
    gameImports.LinkIntoWorld(ent);
}

} // namespace

// ---- func_breakable

void SP_func_breakable(gentity *ent) {
    // Without the flag a brush can always be damaged, with 10 health if the map gave none; with
    // it, damage counts only when the map set health.
    if (!(ent->spawnflags & BREAK_NO_HEALTH)) {
        if (!ent->health)
            ent->health = 10;
        ent->takedamage = 1;
    } else if (ent->health) {
        ent->takedamage = 1;
    }
    G_SoundConfigIndex(explodeSound);
    // These numbers are rows of the tables in g_callbacks.cpp: use 4 is G_BreakableUse, pain 1
    // G_BreakablePain and die 1 G_BreakableDie. Change a constant and its row together.
    ent->useFunc = USE_BREAKABLE;
    if (ent->paintarget)
        ent->painFunc = PAIN_BREAKABLE;
    ent->dieFunc = DIE_BREAKABLE;
    TakeTeam(ent);
    if (!ent->model)
        G_DropError("func_breakable with NULL model\n");
    // The map's origin is put aside here and becomes the base of the motionless trajectory at the
    // end.
    VectorCopy(ent->state.origin, ent->pos1);
    gameImports.AssignBrushModel(ent, ent->model);
    if (ent->model2)
        ent->state.modelindex2 = G_ModelConfigIndex(ent->model2);
    float light = 0;
    vec3_t colour;
    const bool lightSet = G_SpawnKeyFloat("light", "100", &light);
    const bool colourSet = G_SpawnKeyVector("color", "1 1 1", colour);
    // Either key alone is enough to give the brush a light; with neither, constantLight is left
    // untouched.
    if (lightSet || colourSet) {
        auto byte255 = [](float v) { return std::clamp(int(v), 0, 255); };
        // Red, green, blue and a quarter of the light go into one integer, lowest byte first.
        // Colour "1 0.5 0" with light 200 gives 255, 127, 0 and 50; the clamp stops a large value
        // from spilling into the next byte.
        ent->state.constantLight = byte255(colour[0] * 255) | byte255(colour[1] * 255) << 8 |
                                   byte255(colour[2] * 255) << 16 | byte255(light * 0.25f) << 24;
    }
    if (ent->spawnflags & BREAK_USABLE)
        ent->svFlags |= SVF_PLAYER_USABLE;
    ent->state.eType = ET_MOVER;
    gameImports.LinkIntoWorld(ent);
    ent->state.pos.trType = TRJ_STILL;
    VectorCopy(ent->pos1, ent->state.pos.trBase);
}

void G_BreakableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    // Damage is switched off first, so that a brush waiting out its delay is no longer marked as
    // damageable.
    self->takedamage = 0;
    // G_BreakableBreak reads the attacker from self->enemy, because a think callback is given only
    // the entity.
    NPC_AssignEnemy(self, attacker);
    if (!self->delay) {
        G_BreakableBreak(self);
        return;
    }
    self->thinkFunc = THINK_BREAK;
    // The delay is in seconds and level.time in milliseconds: a delay of 2 at time 5000 breaks the
    // brush at 7000.
    self->thinkTime = int(float(level.time) + float(self->delay) * 1000.0f);
}

// A use goes straight to the die function without looking at health, so it also breaks a brush
// that cannot be damaged.
void G_BreakableUse(gentity *self, gentity *other, gentity *activator) {
    G_RunBehaviorSetScript(self, BSET_USE);
    if (!(self->spawnflags & BREAK_TARGETS_ONLY))
        G_BreakableDie(self, other, activator, 0, 0);
    else if (self->target && self->target[0])
        G_FireTargets(self, activator);
}

void G_BreakablePain(gentity *self, gentity *attacker, int damage) {
    // Hits inside the waiting time are dropped. With wait 500, a hit at 5000 fires the targets and
    // the next to do so comes at 5500 or later; a wait of -1 clears painFunc, so the targets fire
    // once.
    if (level.time < self->painDebounceTime)
        return;
    G_FireTargetsNamed(self, self->activator, self->paintarget);
    G_RunBehaviorSetScript(self, BSET_PAIN);
    if (self->wait == -1)
        self->painFunc = 0;
    else
        self->painDebounceTime = int(float(level.time) + self->wait);
}

void G_BreakableBreak(gentity *self) {
    gentity *attacker = self->enemy;
    // The brush stops being solid before its targets fire and before its blast is dealt.
    SetSolid(self, false);
    if (self->target && attacker)
        G_FireTargets(self, attacker);
    vec3_t extent, centre, dir;
    VectorSubtract(self->absmax, self->absmin, extent);
    const float scale = VectorLength(extent) / 64.0f;
    // Chunk count and size follow the box diagonal. A 64-unit cube has a diagonal of about 110.9,
    // so scale is 1.73, giving 4 chunks plus 0 to 3 random ones at full size; chunk size never
    // drops below 0.2.
    const int count = int(std::ceil(2 * scale) + float((rand() & 0x7fff) >> 13));
    const float chunkScale = scale > 1 ? 1.0f : std::max(scale, 0.2f);
    VectorMA(self->absmin, 0.5f, extent, centre);
    FromTowards(attacker, self, centre, dir);
    if (self->splashDamage > 0 && self->splashRadius > 0) {
        G_DamageInRadius(centre, self, self, float(self->splashDamage), float(self->splashRadius), 0);
        FX_DebrisExplosion(centre, dir);
        G_EntitySoundEvent(self, G_SoundConfigIndex(explodeSound));
    }
    const float speed = 400.0f + float((rand() & 0x7fff) * 200) / 32768.0f;
    fxCalls.CG_Chunks(self->state.number, centre, dir, count, self->material, 0, speed, chunkScale);
    // The area portal is opened while the entity still exists, since the call takes it as its
    // argument; the release must stay last.
    gameImports.SetAreaPortalState(self, qtrue);
    G_ReleaseEntity(self);
}

// ---- misc_model_breakable

void G_SetupBreakableModel(gentity *ent) {
    const char *model = ent->model ? ent->model : "";
    const bool healthPlugin = Q_stricmp(model, "models/mapobjects/velquor/plugin2.md3") == 0 ||
                              Q_stricmp(model, "models/mapobjects/ombrix/plugin2.md3") == 0;
    const bool energyPlugin = Q_stricmp(model, "models/mapobjects/velquor/plugin.md3") == 0 ||
                              Q_stricmp(model, "models/mapobjects/ombrix/plugin.md3") == 0;
    ent->state.modelindex = BaseModelIndex(ent) = G_ModelConfigIndex(model);
    // MODEL_BODY wins over health, and a model with neither keeps its contents. Health here is
    // still the map's value, as the plug-in branch sets its own further down.
    if (ent->spawnflags & MODEL_BODY)
        ent->contents = CONTENTS_BODY;
    else if (ent->health)
        ent->contents = CONTENTS_SHOTCLIP;
    if (healthPlugin || energyPlugin) {
        ent->useFunc = healthPlugin ? USE_HEALTH_PLUGIN : USE_ENERGY_PLUGIN;
        G_SoundConfigIndex(healthPlugin ? "sound/player/suithealth.wav" : "sound/player/suitenergy.wav");
        if (!ent->count)
            ent->count = 100;
        // A plug-in gets 60 health whatever the map says, while a count from the map is kept.
        ent->health = 60;
    } else {
        ent->useFunc = USE_MODEL;
        // A model without health leaves here with no pain or die callback and with max_health
        // unset, so a use is its way to break.
        if (!ent->health)
            return;
    }
    G_SoundConfigIndex(explodeSound);
    ent->takedamage = 1;
    // A positive max_health later tells a broken model from one that had no health to begin with,
    // and it scales the debris.
    ent->max_health = ent->health;
    ent->painFunc = PAIN_MODEL;
    ent->dieFunc = DIE_MODEL;
}

void SP_misc_model_breakable(gentity *ent) {
    G_SetupBreakableModel(ent);
    const char *model = ent->model ? ent->model : "";
    // The setup above decides takedamage, so the damaged and debris models are registered only for
    // a model that can be hurt.
    if (ent->takedamage) {
        if (!(ent->spawnflags & MODEL_NO_DAMAGED))
            ent->state.modelindex2 = VariantIndex(model, "_d1.md3");
        ent->state.modelindex3 = VariantIndex(model, "_c1.md3");
    }
    if (ent->spawnflags & MODEL_TOGGLE)
        ToggleModelIndex(ent) = VariantIndex(model, "_u1.md3");
    // A corner counts as unset only when all three numbers are zero; the two defaults together
    // make a 32-unit cube.
    if (ent->mins[0] == 0 && ent->mins[1] == 0 && ent->mins[2] == 0)
        VectorSet(ent->mins, -16, -16, -16);
    if (ent->maxs[0] == 0 && ent->maxs[1] == 0 && ent->maxs[2] == 0)
        VectorSet(ent->maxs, 16, 16, 16);
    if (ent->spawnflags & MODEL_CYCLE)
        ent->state.eFlags |= ES_CYCLE_FRAMES;
    G_PlaceAt(ent, ent->state.origin);
    G_SetEntityAngles(ent, ent->state.angles);
    gameImports.LinkIntoWorld(ent);
    if (ent->spawnflags & BREAK_USABLE)
        ent->svFlags |= SVF_PLAYER_USABLE;
    TakeTeam(ent);
}

void G_BreakableModelPain(gentity *self, gentity *attacker, int damage) {
    vec3_t dir, size;
    AngleVectors(self->state.apos.trBase, dir, nullptr, nullptr);
    VectorNormalize(dir);
    const double ratio = self->max_health ? double(damage) * 0.15 / double(self->max_health) : 0.25;
    const int count = int(Rand01() * 8 + 8);
    VectorSubtract(self->mins, self->maxs, size);
    // Debris size grows with the share of health lost and with the box. Damage 20 of 60 on a
    // 32-unit cube gives a ratio of 0.05 and, with 8 chunks, about 0.104; with 16 it would be
    // 0.052 and is raised to 0.1.
    const float chunkScale = std::clamp(float(ratio * VectorLength(size) / count * 0.3), 0.1f, 0.4f);
    // At zero health this is the death burst, using the debris model, and it returns before the
    // pain targets and script. Callers that kill must therefore zero health first.
    if (self->health <= 0) {
        fxCalls.CG_Chunks(self->state.number, self->currentOrigin, dir, count, self->material, self->state.modelindex3,
                          300, chunkScale);
        return;
    }
    // The two glass materials shed no chunks while merely hurt.
    if (self->material != MATERIAL_GLASS_SIX && self->material != MATERIAL_GLASS_ONE)
        fxCalls.CG_Chunks(self->state.number, self->currentOrigin, dir, count, self->material, 0, 300, chunkScale);
    G_FireTargetsNamed(self, self->activator, self->paintarget);
    G_RunBehaviorSetScript(self, BSET_PAIN);
}

void G_BreakableModelDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    self->svFlags &= ~SVF_ANIMATING;
    self->startFrame = self->endFrame = self->state.frame = 0;
    self->health = 0;
    G_BreakableModelPain(self, attacker, damage);
    // The callbacks are cleared before the targets and the blast, so if either leads back to this
    // entity, the pain and die dispatchers find 0 and do nothing.
    self->painFunc = 0;
    self->dieFunc = 0;
    self->takedamage = 0;
    if (!(self->spawnflags & MODEL_STAYS_SOLID))
        SetSolid(self, false);
    G_FireTargets(self, attacker);
    vec3_t dir;
    FromTowards(inflictor, self, self->currentOrigin, dir);
    if (!(self->spawnflags & MODEL_NO_EXPLOSION)) {
        if (self->splashDamage > 0 && self->splashRadius > 0) {
            G_DamageInRadius(self->currentOrigin, self, self, float(self->splashDamage), float(self->splashRadius), 0);
            const vec3_t up = { 0, 0, 1 };
            FX_SurfaceBlast(self->currentOrigin, up, !(self->spawnflags & MODEL_NO_FIRST_BLAST), 20, 12);
        } else {
            FX_DebrisExplosion(self->currentOrigin, dir);
        }
        G_EntitySoundEvent(self, G_SoundConfigIndex(explodeSound));
    }
    // With no damaged model to show, the entity is removed here and its death script does not run.
    if (self->state.modelindex2 == -1 || (self->spawnflags & MODEL_NO_DAMAGED)) {
        G_ReleaseEntity(self);
        return;
    }
    self->svFlags |= SVF_BROKEN;
    self->state.modelindex = self->state.modelindex2;
    if (self->behaviorSet[BSET_DEATH] && self->behaviorSet[BSET_DEATH][0])
        G_RunBehaviorSetScript(self, BSET_DEATH);
}

void G_BreakableModelUse(gentity *self, gentity *other, gentity *activator) {
    // Already broken: from now on a use fires target2 only.
    if (self->health <= 0 && self->max_health > 0) {
        G_FireTargetsNamed(self, activator, self->target2);
        return;
    }
    G_RunBehaviorSetScript(self, BSET_USE);
    if (!(self->spawnflags & BREAK_TARGETS_ONLY)) {
        // The remaining health is passed as the damage, so an unhurt model breaks with a debris
        // ratio of 0.15.
        G_BreakableModelDie(self, other, activator, self->health, 0);
    } else if (self->spawnflags & MODEL_TOGGLE) {
        // Any model other than the toggle one switches to the toggle one, and the next use returns
        // to the base.
        self->state.modelindex =
            self->state.modelindex == ToggleModelIndex(self) ? BaseModelIndex(self) : ToggleModelIndex(self);
    }
}

// ---- the creature container

void G_CreatureContainerDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    self->svFlags &= ~SVF_ANIMATING;
    self->startFrame = self->endFrame = self->state.frame = 0;
    // Health must be zero before the pain call, which then throws the death debris instead of
    // firing pain targets.
    self->health = 0;
    self->takedamage = 0;
    self->contents = 0;
    G_BreakableModelPain(self, attacker, damage);
    self->painFunc = 0;
    self->dieFunc = 0;
    G_FireTargets(self, attacker);
    self->svFlags |= SVF_BROKEN;
    self->state.modelindex = self->state.modelindex2;
    if (self->behaviorSet[BSET_DEATH] && self->behaviorSet[BSET_DEATH][0])
        G_RunBehaviorSetScript(self, BSET_DEATH);
    vec3_t dir;
    FromTowards(inflictor, self, self->currentOrigin, dir);
    fxCalls.CG_Chunks(self->state.number, self->currentOrigin, dir, 8, 1, 0, 400, 1);
    FX_DebrisExplosion(self->currentOrigin, dir);
    G_AddEvent(self, EV_FX_MAGIC_SMOKE, 0);
    // A fresh entity carries the container's position, angles and NPC_targetname to the creature's
    // spawn, with the attacker as its enemy; the wreck itself stays in the world.
    gentity *spawner = G_Spawn();
    VectorCopy(self->currentOrigin, spawner->state.origin);
    VectorCopy(self->state.angles, spawner->state.angles);
    spawner->spawnflags |= 32;
    spawner->enemy = attacker;
    spawner->behaviorSet[BSET_SPAWN] = G_PoolString("BS_RUN_AND_SHOOT");
    spawner->NPC_targetname = self->NPC_targetname;
    NPC_SpawnContainerCreature(spawner);
}

void G_ContainerShowUse(gentity *self, gentity *other, gentity *activator) {
    // The container starts to be drawn and becomes solid in one step, then is linked again with
    // its new contents.
    self->state.eFlags &= ~ES_NOT_DRAWN;
    self->contents = CONTENTS_SOLID;
    gameImports.LinkIntoWorld(self);
}

// ---- camera entities the script camera finds by name

void SP_misc_camera_focus(gentity *ent) {
    // An entity without a name could not be found by one, so it is released instead of left idle.
    if (!ent->targetname) {
        gameImports.PrintMessage("^1ERROR: misc_camera_focus with no targetname\n");
        G_ReleaseEntity(ent);
        return;
    }
    ent->script_targetname = ent->targetname;
    ent->speed = 0;
}

void SP_misc_camera_track(gentity *ent) {
    if (!ent->targetname || !ent->targetname[0]) {
        gameImports.PrintMessage("^1ERROR: misc_camera_track with no targetname\n");
        G_ReleaseEntity(ent);
        return;
    }
    ent->script_targetname = ent->targetname;
}
