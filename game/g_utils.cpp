// Entity utilities: slots, events, configstring indexes, finding and firing, placement.
#include "bg/bg_trajectory.h"
#include "game/g_local.h"
#include "cgame/cg_game.h"
#include "game/g_callbacks.h"
#include "game/g_player.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- slots

void G_InitEntity(gentity *e) {
    // Only these few fields are written. The rest keep whatever the slot held, which for a slot
    // cleared by G_ReleaseEntity is zero.
    e->classname = const_cast<char *>("noclass");
    e->isUsed = 1;
    e->state.number = int(e - gameEntities);
    Q3_ReleaseEntityScripts(e);
    e->navNode = -1;
    e->lastNavNode = -1;
    e->navState[0] = -1;
    G_EmptyBoltOnSlots(e);
}

// Hands out an entity slot in three passes: the first free slot whose wait is over, then a new
// slot at the end of the table, then a free slot whatever its wait. Slot 0 is the player's and is
// never given out. A slot freed at time 5000 is passed over until level.time reaches 6000.
gentity *G_Spawn() {
    int &count = gameExports.num_entities;
    gentity *e = nullptr;
    if (count <= 1) {
        e = &gameEntities[1];
        count = 2;
    } else {
        for (int i = 1; i < count; i++) {
            gentity *slot = &gameEntities[i];
            if (slot->isUsed)
                continue;
            // A slot freed a moment ago waits, so the client game does not mistake the new entity
            // for the old one; early in the level there is nothing to mistake.
            if (slot->freeTime > 2000 && level.time - slot->freeTime <= 999)
                continue;
            e = slot;
            break;
        }
        // Growing the table comes before reusing a slot that is still waiting, so num_entities
        // rises until it reaches ENTITYNUM_MAX_NORMAL.
        if (!e && count != ENTITYNUM_MAX_NORMAL)
            e = &gameEntities[count++];
        if (!e) {
            // The table is full, so the wait is ignored here: a slot freed a moment ago is better
            // than none.
            for (int i = 1; i < ENTITYNUM_MAX_NORMAL; i++) {
                if (!gameEntities[i].isUsed) {
                    e = &gameEntities[i];
                    break;
                }
            }
            if (!e)
                G_DropError("G_Spawn: no free entities");
        }
    }
    G_InitEntity(e);
    return e;
}

void G_ReleaseEntity(gentity *e) {
    // Unlinking and script release come before the memset because it wipes the entity's number and
    // all its links. The name and freeTime are written after it, or they would be lost; G_Spawn
    // reads freeTime, and the zeroed isUsed marks the slot free.
    gameImports.UnlinkFromWorld(e);
    Q3_ReleaseEntityScripts(e);
    memset(e, 0, sizeof *e);
    e->classname = const_cast<char *>("freed");
    e->freeTime = level.time;
}

// ---- events

void G_AddEvent(gentity *e, int event, int parm) {
    if (!event) {
        G_PrintToConsole("G_AddEvent: zero event added for entity %i\n", e->state.number);
        return;
    }
    // The player's events go through the player state; every other entity carries a single event
    // in its entity state, so a second one replaces the first.
    if (e == &gameEntities[0] && e->client) {
        BG_AddPlayerEvent(event, parm, &e->client->ps);
    } else {
        // The bits above the event number count up by one step and wrap within their mask. The
        // same event sent twice in a row therefore gives two different values, and the repeat can
        // be told from the old one.
        const int bits = ((e->state.event & EV_EVENT_BITS) + EV_EVENT_BIT1) & EV_EVENT_BITS;
        e->state.event = event | bits;
        e->state.eventParm = parm;
    }
    e->eventTime = level.time;
}

// Makes a short-lived entity whose type itself encodes the event, marked to be freed once the
// event is over. It is returned already linked, and callers then fill in eventParm, origin2 and
// the like.
gentity *G_SpawnEventEntity(const vec3_t origin, int event) {
    gentity *e = G_Spawn();
    e->state.eType = ET_EVENTS + event;
    e->classname = const_cast<char *>("tempEntity");
    e->eventTime = level.time;
    e->freeAfterEvent = 1;
    // The cast cuts toward zero, so 10.7 becomes 10 and -10.7 becomes -10; the event can sit
    // almost a unit away from the given point on each axis.
    vec3_t snapped = { float(int(origin[0])), float(int(origin[1])), float(int(origin[2])) };
    G_PlaceAt(e, snapped);
    gameImports.LinkIntoWorld(e);
    return e;
}

void G_EntitySoundEvent(gentity *e, int soundIndex) {
    gentity *te = G_SpawnEventEntity(e->currentOrigin, EV_GENERAL_SOUND);
    te->state.eventParm = soundIndex;
}

void G_BroadcastSoundEvent(gentity *e, int soundIndex) {
    gentity *te = G_SpawnEventEntity(e->currentOrigin, EV_GLOBAL_SOUND);
    te->state.eventParm = soundIndex;
    te->svFlags |= SVF_BROADCAST;
}

void G_PlayEntitySound(gentity *e, int channel, const char *sound) {
    // Asking for the index also registers the name when it is new. A null or empty name gives 0,
    // which the test below treats as having no handle, so the sound is then started by name.
    const int index = G_SoundConfigIndex(sound);
    if (index > 0 && index < 256 && clientSoundHandles[index])
        cgi_StartSound(nullptr, e->state.number, channel, clientSoundHandles[index]);
    else
        CG_StartSoundByName(nullptr, e->state.number, channel, sound, -1);
}

// ---- configstrings

int G_FindConfigstringIndex(const char *name, int start, int max, bool create) {
    char text[MAX_STRING_CHARS];
    // Entries fill up from start + 1 without gaps, so the first empty one ends the search. With
    // two names stored, a new third goes to start + 3 and 3 is returned. Entry 0 is never used,
    // which leaves 0 free to mean "none".
    for (int i = 1; i < max; i++) {
        gameImports.FetchConfigString(start + i, text, sizeof text);
        if (!text[0]) {
            if (!create)
                return 0;
            gameImports.StoreConfigString(start + i, name);
            return i;
        }
        // The comparison is case-sensitive, so two spellings of one name take two entries.
        if (strcmp(text, name) == 0)
            return i;
    }
    if (!create)
        return 0;
    G_DropError("G_FindConfigstringIndex: overflow");
}

int G_ConfigstringIndexOf(const char *name, int start, int max, bool create) {
    // An empty name must stop here: the search would store it in the first free entry, which would
    // still look free, and return its index as if it were taken.
    if (!name || !name[0])
        return 0;
    return G_FindConfigstringIndex(name, start, max, create);
}

int G_ModelConfigIndex(const char *name) { return G_ConfigstringIndexOf(name, CS_MODELS, MAX_MODELS, true); }
int G_SoundConfigIndex(const char *name) { return G_ConfigstringIndexOf(name, CS_SOUNDS, MAX_SOUNDS, true); }

// ---- finding and firing

gentity *G_FindByField(gentity *from, char *gentity::*field, const char *text) {
    if (!text || !text[0])
        return nullptr;
    // Starts one past the previous result, or at slot 0 for null, so a caller walks all matches by
    // passing each result back in. Only the address of from is used, so the walk goes on correctly
    // even if that entity was released meanwhile.
    for (int i = from ? int(from - gameEntities) + 1 : 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (e->isUsed && e->*field && Q_stricmp(e->*field, text) == 0)
            return e;
    }
    return nullptr;
}

// Picks at random among the used entities with this targetname. Only the first 32 matches in slot
// order are collected; later ones can't be chosen.
gentity *G_PickTarget(const char *targetname) {
    enum { MAXCHOICES = 32 };
    if (!targetname) {
        G_PrintToConsole("G_PickTarget called with NULL targetname\n");
        return nullptr;
    }
    gentity *choices[MAXCHOICES];
    int count = 0;
    for (gentity *e = nullptr; count < MAXCHOICES && (e = G_FindByField(e, &gentity::targetname, targetname));)
        choices[count++] = e;
    if (!count) {
        G_PrintToConsole("G_PickTarget: target %s not found\n", targetname);
        return nullptr;
    }
    // With three choices, a random value of 7 gives index 1. The count is known to be above zero
    // here, so the division is valid.
    return choices[(rand() & 0x7fff) % count];
}

void G_FireTargetsNamed(gentity *self, gentity *activator, const char *targetname) {
    if (!targetname)
        return;
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, targetname)) != nullptr;) {
        // An entity that targets its own name is skipped, so it can't set itself off through this
        // loop.
        if (t == self || (t->svFlags & SVF_INACTIVE) || !t->useFunc)
            continue;
        GEntity_UseFunc(t, self, activator);
        // A use function may release the entity that is firing. Its slot is then zeroed, so the
        // loop stops before handing it to further targets.
        if (!self->isUsed) {
            G_PrintToConsole("entity was removed while using targets\n");
            return;
        }
    }
}

void G_FireTargets(gentity *self, gentity *activator) { G_FireTargetsNamed(self, activator, self->target); }

// Sets or clears the flag that G_FireTargetsNamed and G_IsUseKeyUsable test, so an inactive entity
// answers neither triggers nor the use key. A null or empty name matches nothing.
void G_SetTargetsActive(const char *targetname, bool active) {
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, targetname)) != nullptr;) {
        if (active)
            t->svFlags &= ~SVF_INACTIVE;
        else
            t->svFlags |= SVF_INACTIVE;
    }
}

// ---- placement and geometry

void G_PlaceAt(gentity *e, const vec3_t origin) {
    // Position is kept in several places that must agree: the trajectory base, currentOrigin and,
    // for clients, the player state. The entity is not relinked here; callers that need the world
    // to know the new place call LinkIntoWorld afterwards.
    VectorCopy(origin, e->state.pos.trBase);
    if (e->client) {
        VectorCopy(origin, e->client->ps.origin);
        VectorCopy(origin, e->state.origin);
    } else {
        // A still trajectory with no start time or delta leaves the base as the position at any
        // time, so an earlier movement can't carry the entity away again.
        e->state.pos.trType = TRJ_STILL;
        e->state.pos.trTime = 0;
        e->state.pos.trDuration = 0;
        VectorClear(e->state.pos.trDelta);
    }
    VectorCopy(origin, e->currentOrigin);
}

void G_SetEntityAngles(gentity *e, const vec3_t angles) {
    VectorCopy(angles, e->currentAngles);
    VectorCopy(angles, e->state.angles);
    VectorCopy(angles, e->state.apos.trBase);
}

// Turns editor angles into a direction, with yaw -1 meaning straight up and -2 straight down when
// pitch and roll are zero. The angles are cleared at the end, so a caller that still needs them
// must copy them first.
void G_MoveDirFromAngles(vec3_t angles, vec3_t movedir) {
    if (angles[0] == 0 && angles[1] == -1 && angles[2] == 0) {
        VectorSet(movedir, 0, 0, 1);
    } else if (angles[0] == 0 && angles[1] == -2 && angles[2] == 0) {
        VectorSet(movedir, 0, 0, -1);
    } else {
        // Positive pitch points down: pitch 0 and yaw 90 give (0, 1, 0), while pitch 90 gives (0,
        // 0, -1), apart from rounding.
        const double pitch = angles[0] * M_PI / 180, yaw = angles[1] * M_PI / 180;
        VectorSet(movedir, float(cos(pitch) * cos(yaw)), float(cos(pitch) * sin(yaw)), float(-sin(pitch)));
    }
    VectorClear(angles);
}

// Eight buffers are used in turn, so up to eight results can appear in one print call. A returned
// text is overwritten by the eighth call after it and must not be kept.
const char *G_VecText(const vec3_t v) {
    static char buffers[8][32];
    static int next;
    char *text = buffers[next];
    next = (next + 1) & 7;
    Com_sprintf(text, 32, "(%i %i %i)", int(v[0]), int(v[1]), int(v[2]));
    return text;
}

bool G_PointInBox(const vec3_t p, const vec3_t mins, const vec3_t maxs) {
    for (int i = 0; i < 3; i++)
        if (p[i] < mins[i] || p[i] > maxs[i])
            return false;
    return true;
}

// Boxes that merely touch count as overlapping: spans 0 to 10 and 10 to 20 on an axis pass the
// test. One separated axis is enough to fail.
bool G_BoxesOverlap(const vec3_t origin1, const vec3_t mins1, const vec3_t maxs1, const vec3_t origin2,
                    const vec3_t mins2, const vec3_t maxs2) {
    for (int i = 0; i < 3; i++)
        if (origin1[i] + maxs1[i] < origin2[i] + mins2[i] || origin1[i] + mins1[i] > origin2[i] + maxs2[i])
            return false;
    return true;
}

bool G_TraceClear(const vec3_t start, const vec3_t mins, const vec3_t maxs, const vec3_t end, int passEntity, int mask) {
    static traceResult_t tr;
    gameImports.TraceMove(&tr, start, mins, maxs, end, passEntity, mask);
    return !tr.allsolid && !tr.startsolid && tr.fraction == 1.0f;
}

int G_EntitiesInRadius(const vec3_t origin, gentity *ignore, int takeDamage, gentity **list, float radius) {
    // The radius is raised to at least 1, so zero or a negative value still searches a small area.
    if (radius < 1)
        radius = 1;
    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        mins[i] = origin[i] - radius;
        maxs[i] = origin[i] + radius;
    }
    gentity *touching[MAX_GENTITIES];
    // The box query is only a coarse first pass; its corners reach beyond the radius, so the exact
    // distance is tested below. The caller's list gets no size check and needs room for up to
    // MAX_GENTITIES entries.
    const int found = gameImports.EntitiesTouchingBox(mins, maxs, touching, MAX_GENTITIES);
    int kept = 0;
    for (int n = 0; n < found && n < MAX_GENTITIES; n++) {
        gentity *e = touching[n];
        if (!e || !e->isUsed || e == ignore || e->takedamage != takeDamage)
            continue;
        // Per axis, the gap from the origin to the nearest face of the entity's box, or zero
        // inside its span. With radius 40, a gap of 30 on one axis is kept, but 30 on two axes
        // makes about 42.4 and is dropped.
        vec3_t v;
        for (int i = 0; i < 3; i++)
            v[i] = origin[i] < e->absmin[i] ? e->absmin[i] - origin[i]
                   : origin[i] > e->absmax[i] ? origin[i] - e->absmax[i] : 0;
        if (sqrtf(DotProduct(v, v)) >= radius)
            continue;
        list[kept++] = e;
    }
    return kept;
}

// Whoever stands where a client arrives dies: every other client whose box touches the arriving
// client's box at its new position and shares a contents bit with it.
void G_TelefragBox(gentity *e) {
    if (!e || !e->client)
        return;
    vec3_t mins, maxs;
    // The box is taken from the player state's origin, so the client must already have been moved
    // there before this call.
    VectorAdd(e->client->ps.origin, e->mins, mins);
    VectorAdd(e->client->ps.origin, e->maxs, maxs);
    gentity *touching[MAX_GENTITIES];
    const int found = gameImports.EntitiesTouchingBox(mins, maxs, touching, MAX_GENTITIES);
    for (int n = 0; n < found && n < MAX_GENTITIES; n++) {
        gentity *other = touching[n];
        if (!other || other == e || !other->client || !(other->contents & e->contents))
            continue;
        G_ApplyDamage(other, e, e, nullptr, nullptr, 100000, DAMAGE_NO_PROTECTION, MOD_TELEFRAG);
    }
}

// Sweeps the entity's box from its origin down to its feet. A clear sweep means it is not stuck; a
// start in solid can't be mended. With fix set, a sweep stopped partway lifts the entity onto what
// it met, and the result tells whether it is still stuck.
bool G_StuckInSolid(gentity *e, bool fix) {
    const vec3_t mins = { e->mins[0], e->mins[1], 0 };
    vec3_t end;
    VectorCopy(e->currentOrigin, end);
    end[2] += e->mins[2];
    traceResult_t tr;
    gameImports.TraceMove(&tr, e->currentOrigin, mins, e->maxs, end, e->state.number, e->clipmask);
    if (tr.allsolid || tr.startsolid)
        return true;
    if (tr.fraction == 1.0f)
        return false;
    if (!fix)
        return true;
    vec3_t spot;
    VectorCopy(tr.endpos, spot);
    // The sweep ends where the feet should be, so the origin goes up by the depth of mins. With
    // mins z at -24 and a stop at z 90, the origin is set to 114.
    spot[2] += -e->mins[2];
    G_PlaceAt(e, spot);
    gameImports.LinkIntoWorld(e);
    // The check after the lift passes false for fix, which limits the recursion to one level.
    return G_StuckInSolid(e, false);
}

// ---- player use and activation

bool G_IsUseKeyUsable(gentity *e) {
    // Entities whose classname starts with "trigger" are refused even when flagged as player
    // usable.
    return e->useFunc && !(e->svFlags & SVF_INACTIVE) && (e->svFlags & SVF_PLAYER_USABLE) &&
           !(e->classname && strncmp(e->classname, "trigger", 7) == 0);
}

// Traces 64 units from the eye along the view, and the first thing hit decides. A usable entity is
// used, a locked species door plays the refusal sound, and an NPC of the player's team responds.
// Anything else is ignored.
void G_PlayerUse(gentity *player) {
    gameClient_t *client = player->client;
    if (!client)
        return;
    vec3_t eye, forward, end;
    VectorCopy(client->ps.origin, eye);
    eye[2] += float(client->ps.viewheight);
    const double pitch = client->ps.viewangles[0] * M_PI / 180, yaw = client->ps.viewangles[1] * M_PI / 180;
    VectorSet(forward, float(cos(pitch) * cos(yaw)), float(cos(pitch) * sin(yaw)), float(-sin(pitch)));
    VectorMA(eye, 64, forward, end);
    traceResult_t tr;
    const vec3_t point = { 0, 0, 0 };
    gameImports.TraceMove(&tr, eye, point, point, end, player->state.number,
                        CONTENTS_SOLID | CONTENTS_LAVA | CONTENTS_SLIME | CONTENTS_ITEM | CONTENTS_BODY | CONTENTS_CORPSE);
    // The world and "no entity" have no records to use.
    if (tr.fraction == 1.0f || tr.entityNum < 1 || tr.entityNum >= ENTITYNUM_MAX_NORMAL)
        return;
    gentity *target = &gameEntities[tr.entityNum];
    if (G_IsUseKeyUsable(target)) {
        GEntity_UseFunc(target, player, player);
    } else if ((target->svFlags & SVF_SPECIES_DOOR) && target->locked) {
        G_AddEvent(player, EV_GENERAL_SOUND, G_SoundConfigIndex("sound/movers/switches/velquorneg.wav"));
    } else if (target->NPC && target->client && target->client->ps.pm_type <= 2 &&
               target->client->playerTeam == client->playerTeam) {
        NPC_RespondToUser(target, player);
    }
}

void target_activate(gentity *e) {
    G_PlaceAt(e, e->state.origin);
    // A callback number, not a pointer; GEntity_UseFunc is called with the entity, and zero means
    // it can't be used.
    e->useFunc = 32;
}

void target_deactivate(gentity *e) {
    G_PlaceAt(e, e->state.origin);
    e->useFunc = 33;
}

void target_activate_use(gentity *self, gentity *other, gentity *activator) {
    // The entity's own use script is started before the targets are switched.
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    G_SetTargetsActive(self->target, true);
}

void target_deactivate_use(gentity *self, gentity *other, gentity *activator) {
    if (self->behaviorSet[BSET_USE])
        G_RunBehaviorSetScript(self, BSET_USE);
    G_SetTargetsActive(self->target, false);
}

// ---- level change and files

void G_RequestLevelChange(const char *mapName, const char *spawnTarget, int kind) {
    // A request is dropped while the player's pm_type is 3, so neither the carry-over nor the map
    // command is touched.
    if (gameEntities[0].client && gameEntities[0].client->ps.pm_type == 3)
        return;
    G_StoreCarryOver();
    char command[MAX_STRING_CHARS];
    // With ten or more counted friendly-fire incidents, the requested map and spawn target are
    // ignored and the player goes to _brig instead.
    if (friendlyFireCount > 9)
        Q_strncpyz(command, "maptransition _brig\n", sizeof command);
    else
        Com_sprintf(command, sizeof command, "%s %s %s\n", kind == 1 ? "loadtransition" : "maptransition", mapName,
                    spawnTarget ? spawnTarget : "");
    gameImports.QueueCommandText(command);
}

// Builds base_LANGUAGE.ext when a language other than English is set and that file opens,
// otherwise base.ext. Base "text/a" with ext "txt" and language GERMAN gives "text/a_GERMAN.txt".
// The plain name is not checked for existence.
void G_LocalizedFileName(const char *base, const char *ext, char out[MAX_QPATH]) {
    char language[32] = "";
    if (g_language)
        Q_strncpyz(language, g_language->string, sizeof language);
    if (language[0] && Q_stricmp(language, "ENGLISH") != 0) {
        Com_sprintf(out, MAX_QPATH, "%s_%s.%s", base, language, ext);
        fileHandle_t f = 0;
        // The file is opened only to learn whether it exists, so the handle is closed at once.
        if (gameImports.OpenFile(out, &f, FS_READ) >= 0 && f) {
            gameImports.CloseFile(f);
            return;
        }
    }
    Com_sprintf(out, MAX_QPATH, "%s.%s", base, ext);
}

void G_UseCommand() {
    const char *name = gameImports.ArgValue(1);
    if (!name[0]) {
        G_PrintToConsole("'use' takes targetname of ent or 'list' (lists all usable ents)\n");
        return;
    }
    if (Q_stricmp(name, "list") != 0) {
        // The player serves as both the user and the activator of whatever carries the name.
        G_FireTargetsNamed(&gameEntities[0], &gameEntities[0], name);
        return;
    }
    G_PrintToConsole("Listing all usable entities:\n");
    // No isUsed test is needed: a released slot is zeroed, so its targetname is null and it is not
    // listed.
    for (int i = 1; i < ENTITYNUM_MAX_NORMAL; i++) {
        const gentity *e = &gameEntities[i];
        if (e->targetname && e->targetname[0] && e->useFunc)
            G_PrintToConsole(e->NPC ? "%s (NPC)\n" : "%s\n", e->targetname);
    }
    G_PrintToConsole("End of list.\n");
}
