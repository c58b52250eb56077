// Target entities: invisible point entities that do one thing when a trigger, a button, another
// target or a script uses them, acting on the entity that set the chain going (the activator).
#include "game/g_local.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cstdlib>
#include <cstring>

namespace {

// The callback numbers targets hand out; they are saved with the entity.
enum {
    // A value of 0 in useFunc or thinkFunc stands for no callback, so none of these may be 0.
    // Since an entity is saved with its number, renumbering an entry would make an existing save
    // call a different function.
    THINK_DELAY = 31,
    THINK_LASER = 32,
    THINK_LASER_START = 33,
    THINK_LINK_LOCATIONS = 34,
    THINK_SCRIPT_RUNNER = 35,
    THINK_RELAY_FIRE = 87,
    USE_GIVE = 12,
    USE_DELAY = 13,
    USE_SCORE = 14,
    USE_PRINT = 15,
    USE_SPEAKER = 16,
    USE_LASER = 17,
    USE_RELAY = 18,
    USE_KILL = 19,
    USE_COUNTER = 20,
    USE_RANDOM = 21,
    USE_SCRIPT_RUNNER = 22,
    USE_GRAVITY_CHANGE = 23,
    USE_FRICTION_CHANGE = 24,
    USE_TELEPORTER = 25,
    USE_LEVEL_CHANGE = 53,
    USE_CHANGE_PARM = 55,
    USE_PLAY_MUSIC = 64,
    USE_AUTOSAVE = 71,
    USE_INTERFACE = 77,
};

enum { MOD_TARGET_KILL = 28, MOD_TARGET_LASER = 31 };

int scriptNameCounter;   // numbers the script names handed to unnamed activators

// Without a use script this does nothing, so use handlers call it unconditionally, usually before
// their own effect.
void RunUseScript(gentity *self) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
}

// Masking to 15 bits keeps the result in 0 to 1, both ends included, whatever RAND_MAX the
// platform has.
float Rand01() { return float(rand() & 0x7fff) / 32767.0f; }

// A text from the map that goes into a console command line must not end the command or start
// another one.
bool SafeForCommandLine(const char *text) { return text && !strpbrk(text, ";\n\r\""); }

} // namespace

// ---- target_speaker

void SP_target_speaker(gentity *ent) {
    // With a sound set the entity is only placed and linked. It gets no use callback here and the
    // keys below are not read.
    if (ent->soundSet && ent->soundSet[0]) {
        VectorCopy(ent->state.origin, ent->state.pos.trBase);
        gameImports.LinkIntoWorld(ent);
        return;
    }
    G_SpawnKeyFloat("wait", "0", &ent->wait);
    G_SpawnKeyFloat("random", "0", &ent->random);

    // Zero means one sound named by the noise key, a positive value means that many numbered
    // variants, and a negative value registers nothing.
    if (ent->sounds == 0) {
        const char *noise;
        if (!G_SpawnKeyText("noise", "NOSOUND", &noise))
            G_DropError("target_speaker without a noise key at %s", G_VecText(ent->state.origin));
        char buffer[64];
        Q_strncpyz(buffer, noise, sizeof buffer);
        Com_AddMissingExtension(buffer, sizeof buffer, ".wav");
        ent->pushSound = G_SoundConfigIndex(buffer);
    } else if (ent->sounds > 0) {
        // Registering the variants at spawn means G_SpeakerUse later asks for names that are
        // already known. pushSound ends up holding the last one.
        for (int n = 1; n <= ent->sounds; n++) {
            char name[MAX_QPATH];
            Com_NumberedName(name, sizeof name, ent->paintarget, n);
            ent->pushSound = G_SoundConfigIndex(name);
        }
    }

    ent->state.eType = ET_SPEAKER;
    ent->state.eventParm = ent->pushSound;
    // The entity state carries both times in tenths of a second, so a wait of 2.5 becomes 25. This
    // has to come before wait is turned into milliseconds below.
    ent->state.frame = int(ent->wait * 10);
    ent->state.clientNum = int(ent->random * 10);
    // The sign survives the conversion: -1 becomes -1000, which G_SpeakerUse still reads as "play
    // once".
    ent->wait *= 1000;
    if (ent->spawnflags & 1)
        ent->state.loopSound = ent->pushSound;
    ent->useFunc = USE_SPEAKER;
    if (ent->spawnflags & 4)
        ent->svFlags |= SVF_BROADCAST;
    VectorCopy(ent->state.origin, ent->state.pos.trBase);
    gameImports.LinkIntoWorld(ent);
}

// Uses that arrive before painDebounceTime are dropped entirely, script included. Otherwise the
// script runs, a variant is picked if there are several, and the sound is either toggled as a loop
// or sent as a single event.
void G_SpeakerUse(gentity *self, gentity *other, gentity *activator) {
    if (level.time < self->painDebounceTime)
        return;
    RunUseScript(self);
    if (self->sounds > 0) {
        char name[MAX_QPATH];
        // Scales a 15-bit random number to 1..sounds. With 4 sounds, 16384 * 4 >> 15 is 2, giving
        // variant 3; the largest draw, 32767, gives 3 and so variant 4.
        Com_NumberedName(name, sizeof name, self->paintarget, (((rand() & 0x7fff) * self->sounds) >> 15) + 1);
        self->pushSound = G_SoundConfigIndex(name);
    }
    // A speaker that plays on its activator has nothing to play on without one.
    gentity *onActivator = (self->spawnflags & 8) ? activator : self;
    // Flags 1 and 2 both mean a looping speaker, where each use switches the loop on or off. Flag
    // 1 also started the loop at spawn, so its first use silences it, unless flag 8 moves the
    // toggle to the activator.
    if (self->spawnflags & 3) {
        if (onActivator)
            onActivator->state.loopSound = onActivator->state.loopSound ? 0 : self->pushSound;
    } else if (self->spawnflags & 8) {
        if (onActivator)
            G_AddEvent(onActivator, EV_GENERAL_SOUND, self->pushSound);
    } else {
        G_AddEvent(self, (self->spawnflags & 4) ? int(EV_GLOBAL_SOUND) : int(EV_GENERAL_SOUND), self->pushSound);
    }
    // A negative wait makes the speaker single-use by dropping its callback; otherwise wait is the
    // minimum gap between uses.
    if (self->wait < 0)
        self->useFunc = 0;
    else
        self->painDebounceTime = int(float(level.time) + self->wait);
}

// ---- give, delay, score, print

void SP_target_give(gentity *ent) { ent->useFunc = USE_GIVE; }

// Hands over every item whose targetname matches, by running the ordinary pickup code as if the
// activator had touched it. Matching entities that are not items are skipped.
void G_GiveUse(gentity *self, gentity *other, gentity *activator) {
    if (!activator || !activator->client || !self->target)
        return;
    RunUseScript(self);
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, self->target)) != nullptr;) {
        if (!t->item)
            continue;
        // No collision took place, so the touch code gets a zeroed trace.
        const traceResult_t none = {};
        Touch_Item(t, activator, &none);
        // Clears whatever think time the pickup left, so a timer cannot act on the item after it
        // is taken out of the world.
        t->thinkTime = 0;
        gameImports.UnlinkFromWorld(t);
    }
}

void SP_target_delay(gentity *ent) {
    // The delay key takes precedence and wait is only read without it. An explicit 0 is also
    // replaced by 1 second below.
    if (!G_SpawnKeyFloat("delay", "0", &ent->wait))
        G_SpawnKeyFloat("wait", "1", &ent->wait);
    if (ent->wait == 0)
        ent->wait = 1;
    ent->useFunc = USE_DELAY;
}

// A further use before the timer runs out starts it again and replaces the remembered activator,
// so the targets fire once, for the latest user.
void G_DelayUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    self->activator = activator;
    self->thinkFunc = THINK_DELAY;
    // Rand01 is mapped to -1..1 and scaled by random, then added to wait in seconds. A wait of 5
    // with random 2 fires after 3 to 7 seconds.
    self->thinkTime = int(float(level.time) + ((Rand01() - 0.5f) * 2.0f * self->random + self->wait) * 1000.0f);
}

void G_DelayThink(gentity *self) { G_FireTargets(self, self->activator); }

void SP_target_score(gentity *ent) {
    // Only 0 is replaced, so a map can give a negative count to take points away.
    if (!ent->count)
        ent->count = 1;
    ent->useFunc = USE_SCORE;
}

void target_score_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (activator && activator->client)
        G_AddScore(activator, self->count);
}

void SP_target_print(gentity *ent) { ent->useFunc = USE_PRINT; }

void target_print_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (activator && activator->client)
        gameImports.QueueServerCommand(activator->state.number, "cp \"%s\"", self->message ? self->message : "");
}

// ---- target_laser

void SP_target_laser(gentity *ent) {
    // Set-up waits 100 ms because G_LaserStart looks its target up by name and can only find
    // entities that already exist.
    ent->thinkFunc = THINK_LASER_START;
    ent->thinkTime = level.time + 100;
}

namespace {
// The activator is credited with the damage, so a laser nobody switched on names itself. Calling
// the think directly makes the beam act at once and schedules the next tick.
void LaserOn(gentity *self) {
    if (!self->activator)
        self->activator = self;
    G_LaserThink(self);
}
void LaserOff(gentity *self) {
    gameImports.UnlinkFromWorld(self);
    // Zero stops the ticking and is also the "off" state that G_LaserUse tests.
    self->thinkTime = 0;
}
} // namespace

// Runs once as the delayed second half of the spawn. A named target makes the beam follow that
// entity; without one it keeps the fixed direction from the entity's angles.
void G_LaserStart(gentity *self) {
    self->state.eType = ET_BEAM;
    if (self->target) {
        gentity *aim = G_FindByField(nullptr, &gentity::targetname, self->target);
        if (aim)
            NPC_AssignEnemy(self, aim);
        else
            G_PrintToConsole("%s at %s: %s is a bad target\n", self->classname, G_VecText(self->state.origin),
                             self->target);
    } else {
        G_MoveDirFromAngles(self->state.angles, self->movedir);
    }
    self->useFunc = USE_LASER;
    self->thinkFunc = THINK_LASER;
    if (!self->dmg)
        self->dmg = 1;
    // LaserOn ticks immediately, so direction, think callback and damage must all be set before
    // this point.
    if (self->spawnflags & 1)
        LaserOn(self);
    else
        LaserOff(self);
}

void G_LaserUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    self->activator = activator;
    if (self->thinkTime > 0)
        LaserOff(self);
    else
        LaserOn(self);
}

// One tick of a lit laser: aim, trace, damage what was hit, publish the beam's end and schedule
// the next tick. It keeps itself going until LaserOff clears thinkTime.
void G_LaserThink(gentity *self) {
    if (gentity *enemy = self->enemy) {
        vec3_t point;
        // Aims at the middle of the bounding box, not the origin. With mins z of -24 and maxs z of
        // 40 the point is 8 units above the origin.
        for (int i = 0; i < 3; i++)
            point[i] = float(double(enemy->state.origin[i]) + 0.5 * double(enemy->mins[i]) +
                             0.5 * double(enemy->maxs[i]));
        VectorSubtract(point, self->state.origin, self->movedir);
        VectorNormalize(self->movedir);
    }
    vec3_t end;
    VectorMA(self->state.origin, 2048, self->movedir, end);
    traceResult_t tr;
    const vec3_t none = { 0, 0, 0 };
    // A zero-size box makes this a line trace, and passing the laser's own number keeps it from
    // hitting itself.
    gameImports.TraceMove(&tr, self->state.origin, none, none, end, self->state.number, CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_CORPSE);
    // The world and "no entity" have no records to damage.
    if (tr.entityNum > 0 && tr.entityNum < ENTITYNUM_MAX_NORMAL)
        G_ApplyDamage(&gameEntities[tr.entityNum], self, self->activator, self->movedir, tr.endpos, self->dmg,
                      DAMAGE_NO_KNOCKBACK, MOD_TARGET_LASER);
    // origin2 is the beam's far end. It can move with each tick, so the entity is linked again
    // afterwards.
    VectorCopy(tr.endpos, self->state.origin2);
    gameImports.LinkIntoWorld(self);
    // Ten ticks a second, so a victim that stays in the beam is dealt dmg about ten times a
    // second.
    self->thinkTime = level.time + 100;
}

// ---- teleporter, relay, kill

void SP_target_teleporter(gentity *ent) {
    // Only a warning: the teleporter still gets its callback.
    if (!ent->targetname)
        G_PrintToConsole("untargeted %s at %s\n", ent->classname, G_VecText(ent->state.origin));
    ent->useFunc = USE_TELEPORTER;
}

// Works only for activators with a client record. The use script has already run by the time a
// missing destination is reported.
void G_TeleporterUse(gentity *self, gentity *other, gentity *activator) {
    if (!activator || !activator->client)
        return;
    RunUseScript(self);
    gentity *dest = G_PickTarget(self->target);
    if (!dest) {
        G_PrintToConsole("Couldn't find teleporter destination\n");
        return;
    }
    G_TeleportClient(activator, dest->state.origin, dest->state.angles, 1);
}

// Both times are kept in milliseconds from here on, unlike the script runner, which keeps seconds
// and converts on use.
void SP_target_relay(gentity *ent) {
    ent->useFunc = USE_RELAY;
    ent->delay *= 1000;
    ent->wait *= 1000;
}

// Either of flags 1 and 2 makes the relay ignore activators that have a client record.
void G_RelayUse(gentity *self, gentity *other, gentity *activator) {
    if ((self->spawnflags & 3) && activator && activator->client)
        return;
    if (level.time < self->painDebounceTime)
        return;
    NPC_AssignEnemy(self, other);
    self->activator = activator;
    // The delayed path returns here, so wait applies only to relays that fire at once. Another use
    // during the delay restarts it with the new activator.
    if (self->delay) {
        self->thinkFunc = THINK_RELAY_FIRE;
        self->thinkTime = level.time + self->delay;
        return;
    }
    G_RelayFire(self);
    // Firing the targets can remove the relay itself, so its fields may only be touched if it is
    // still in use.
    if (!self->isUsed)
        return;
    if (self->wait < 0)
        self->useFunc = 0;
    else
        self->painDebounceTime = int(float(level.time) + self->wait);
}

// Reached directly from G_RelayUse or later as its think callback. Flag 4 fires a single target
// chosen by G_PickTarget instead of all of them.
void G_RelayFire(gentity *self) {
    RunUseScript(self);
    if (!(self->spawnflags & 4)) {
        G_FireTargets(self, self->activator);
        return;
    }
    gentity *t = G_PickTarget(self->target);
    if (t && t->useFunc)
        GEntity_UseFunc(t, self, self->activator);
}

void SP_target_kill(gentity *ent) { ent->useFunc = USE_KILL; }

void G_KillUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (activator)
        G_ApplyDamage(activator, nullptr, nullptr, nullptr, nullptr, 100000, DAMAGE_NO_PROTECTION, MOD_TARGET_KILL);
}

// ---- position and location

void SP_target_position(gentity *ent) { G_PlaceAt(ent, ent->state.origin); }

// The second's wait lets the other locations spawn first, since G_LinkLocations collects them in a
// single pass.
void SP_target_location(gentity *ent) {
    ent->thinkFunc = THINK_LINK_LOCATIONS;
    ent->thinkTime = level.time + 1000;
    G_PlaceAt(ent, ent->state.origin);
}

// Every location schedules this, but the first to run links them all and sets the flag that makes
// the rest return. Each is pushed on the front, so entities 5, 9 and 12 end up in the order 12, 9,
// 5.
void G_LinkLocations(gentity *self) {
    if (level.locationsLinked)
        return;
    level.locationsLinked = 1;
    level.locationHead = nullptr;
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (e->isUsed && e->classname && Q_stricmp(e->classname, "target_location") == 0) {
            e->nextTrain = level.locationHead;
            level.locationHead = e;
        }
    }
}

// ---- random and counter

void SP_target_random(gentity *ent) { ent->useFunc = USE_RANDOM; }

// Counts the candidates, draws an index, then walks the same search again to reach it. Both passes
// must skip the same entities or the index would point at the wrong one.
void G_RandomUse(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    // Flag 1 makes it single-use. The callback goes before anything is fired, so a chain leading
    // back here cannot set it off again.
    if (self->spawnflags & 1)
        self->useFunc = 0;
    int n = 0;
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, self->target)) != nullptr;)
        n += t != self;
    if (n == 0)
        return;
    if (n == 1) {
        G_FireTargets(self, activator);
        return;
    }
    // Gives an index from 0 to n - 1. With 3 candidates and a draw of 20000, 60000 >> 15 is 1, the
    // second candidate.
    const int pick = ((rand() & 0x7fff) * n) >> 15;
    int j = 0;
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, self->target)) != nullptr;) {
        if (t == self)
            continue;
        if (j == pick && t->useFunc) {
            GEntity_UseFunc(t, self, activator);
            return;
        }
        if (!self->isUsed) {
            G_PrintToConsole("entity was removed while using targets\n");
            return;
        }
        j++;
    }
}

void SP_target_counter(gentity *ent) {
    ent->wait = -1;
    if (!ent->count)
        ent->count = 2;
    // Keeps the starting count, from which the log line works out how many uses have been made.
    ent->max_health = ent->count;
    ent->useFunc = USE_COUNTER;
}

// With the default count of 2, the first use leaves 1 and fires target2, the second reaches 0 and
// fires the main targets, and later uses return at once. The use script runs only on completion.
void G_CounterUse(gentity *self, gentity *other, gentity *activator) {
    if (self->count == 0)
        return;
    self->count--;
    if (activator)
        Q3_LogMessage(3, "target_counter %s used by %s (%d/%d)\n", self->targetname ? self->targetname : "",
                      activator->targetname ? activator->targetname : "", self->max_health - self->count,
                      self->max_health);
    if (self->count > 0) {
        if (self->target2)
            G_FireTargetsNamed(self, activator, self->target2);
        return;
    }
    RunUseScript(self);
    if (self->spawnflags & 0x80)
        self->svFlags |= SVF_INACTIVE;
    self->activator = activator;
    G_FireTargets(self, activator);
}

// ---- script runner

void SP_target_scriptrunner(gentity *ent) {
    // Here flag 0x80 makes the entity start inactive, whereas on a counter it makes it inactive
    // once finished.
    if (ent->spawnflags & 0x80)
        ent->svFlags |= SVF_INACTIVE;
    // An unset count means one run; -1 means no limit.
    if (!ent->count)
        ent->count = 1;
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_SCRIPT_RUNNER;
}

// thinkTime doubles as a lock: uses are ignored while a delayed run is pending or the wait after a
// run has not passed.
void G_ScriptRunnerUse(gentity *self, gentity *other, gentity *activator) {
    if (self->thinkTime > level.time)
        return;
    self->activator = activator;
    NPC_AssignEnemy(self, other);
    if (self->delay) {
        self->thinkFunc = THINK_SCRIPT_RUNNER;
        self->thinkTime = level.time + self->delay * 1000;
    } else {
        G_ScriptRunnerRun(self);
    }
}

void G_ScriptRunnerRun(gentity *self) {
    // Nothing runs in the level's first second. A use at 400 ms is put off to 1000 ms without
    // spending any of the count.
    if (level.time <= 999) {
        self->thinkFunc = THINK_SCRIPT_RUNNER;
        self->thinkTime = 1000;
        return;
    }
    if (self->count != -1) {
        // Clean-up comes on the attempt after the last run: a count of 1 drops to 0 on the first
        // run, and the next one removes the callback and the script.
        if (self->count <= 0) {
            self->useFunc = 0;
            self->behaviorSet[BSET_USE] = nullptr;
            return;
        }
        self->count--;
    }
    const char *script = self->behaviorSet[BSET_USE];
    // Flag 1 runs the script on the activator, which may first have to be made scriptable;
    // otherwise the runner runs it on itself.
    if (script && (self->spawnflags & 1)) {
        gentity *activator = self->activator;
        if (!activator) {
            Q3_LogMessage(1, "target_scriptrunner tried to run on invalid entity!\n");
            return;
        }
        if (!activator->sequencer || !activator->taskManager) {
            // An activator needs a script name before scripts can be attached, so an unnamed one
            // gets a numbered one such as newVESPIREnt0. va returns a temporary buffer, hence the
            // pooled copy.
            if (!activator->script_targetname || !activator->script_targetname[0])
                activator->script_targetname = G_PoolString(va("newVESPIREnt%d", scriptNameCounter++));
            if (!Q3_IsScriptableEntity(activator)) {
                Q3_LogMessage(1, "target_scriptrunner tried to run on invalid VESPIR activator!\n");
                return;
            }
            Q3_AttachEntityScripts(activator);
        }
        Q3_LogMessage(3, "target_scriptrunner running %s on activator %s\n", script,
                      activator->targetname ? activator->targetname : "");
        Q3_StartScript(activator, va("%s/%s", "real_scripts", script));
    } else if (script) {
        if (self->activator)
            Q3_LogMessage(3, "target_scriptrunner %s used by %s\n", self->targetname ? self->targetname : "",
                          self->activator->targetname ? self->activator->targetname : "");
        G_RunBehaviorSetScript(self, BSET_USE);
    }
    // wait is in seconds here, and the resulting time holds off further uses through the check in
    // G_ScriptRunnerUse.
    if (self->wait != 0)
        self->thinkTime = int(float(level.time) + self->wait * 1000.0f);
}

// ---- gravity and friction

void SP_target_gravity_change(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_GRAVITY_CHANGE;
}

// Flag 1 changes gravity for the whole game through the cvar. Otherwise only the activator's own
// value changes, and the flag set with it marks that the value is its own.
void target_gravity_change_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (self->spawnflags & 1) {
        gameImports.AssignCvar("g_gravity", va("%f", self->speed));
    } else if (activator && activator->client) {
        activator->client->ps.gravity = int(self->speed);
        activator->svFlags |= SVF_OWN_GRAVITY;
    }
}

void SP_target_friction_change(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_FRICTION_CHANGE;
}

// The friction value is taken from the health field. With flag 1 only the use script runs.
void target_friction_change_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    if (!(self->spawnflags & 1) && activator && activator->client)
        activator->client->ps.friction = short(self->health);
}

// ---- level change, parms, music, autosave, interface

void SP_target_level_change(gentity *ent) {
    // message holds the map name, so the entity is useless without it and loading stops here.
    if (!ent->message)
        G_DropError("target_level_change with no mapname!\n");
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_LEVEL_CHANGE;
}

void G_UseLevelChange(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    // The map and spawn names go into a console command line.
    if (!SafeForCommandLine(self->message) || (self->target && !SafeForCommandLine(self->target))) {
        G_PrintToConsole("^3target_level_change: refused map name %s\n", self->message ? self->message : "");
        return;
    }
    // Saves only on the way in from an ordinary map: going from one _holo map to another queues
    // nothing. The save is queued before the level change is requested, so that it records the map
    // being left.
    if (strncmp(self->message, "_holo", 5) == 0 && strncmp(level.mapName, "_holo", 5) != 0) {
        if (cg_virtualhalvern && cg_virtualhalvern->value == 1.0f)
            gameImports.QueueCommandText("save virtual\n");
        else
            gameImports.QueueCommandText("save exitlumidrome\n");
    }
    G_RequestLevelChange(self->message, self->target, self->spawnflags & 1);
}

// Without parms the entity gets no use callback and stays inert.
void SP_target_change_parm(gentity *ent) {
    if (!ent->parms)
        return;
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_CHANGE_PARM;
}

void target_change_parm_use(gentity *self, gentity *other, gentity *activator) {
    if (!activator || !self->parms)
        return;
    // parms is one flat block of fixed-size slots, slot i starting at i * PARM_SIZE. An empty slot
    // is skipped, so the activator keeps its present value for that parm.
    for (int i = 0; i < NUM_PARMS; i++) {
        const char *text = self->parms + i * PARM_SIZE;
        if (text[0])
            Q3_AssignParm(activator->state.number, i, text);
    }
}

void SP_target_play_music(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    const char *music;
    if (!G_SpawnKeyText("music", "", &music))
        G_DropError("target_play_music without a music key at %s", G_VecText(ent->state.origin));
    ent->message = G_PoolString(music);
    ent->useFunc = USE_PLAY_MUSIC;
    // Naming the file to the console is only for build-script runs. A name that fails the check
    // skips this command, but the entity still works.
    if (com_buildscript && com_buildscript->integer && SafeForCommandLine(music))
        gameImports.QueueCommandText(va("touchFile %s\n", music));
}

// The track is set through a config string, not sent to the activator, so it does not matter who
// used the entity.
void target_play_music_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    gameImports.StoreConfigString(CS_MUSIC, self->message);
}

void SP_target_autosave(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_AUTOSAVE;
}

void target_autosave_use(gentity *self, gentity *other, gentity *activator) {
    RunUseScript(self);
    gameImports.QueueCommandText("save auto*\n");
}

void SP_target_interface(gentity *ent) {
    G_PlaceAt(ent, ent->state.origin);
    ent->useFunc = USE_INTERFACE;
}

// The menu name is kept in script_targetname, and a missing one is refused like an unsuitable one.
// No use script is run here.
void G_UseInterface(gentity *self, gentity *other, gentity *activator) {
    // The menu name goes into a console command line.
    if (!SafeForCommandLine(self->script_targetname)) {
        G_PrintToConsole("^3target_interface: refused menu name %s\n",
                         self->script_targetname ? self->script_targetname : "");
        return;
    }
    gameImports.QueueCommandText(va("genericmenu %s\n", self->script_targetname));
}
