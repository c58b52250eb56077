// NPC spawning: a spawner in the map, once used, makes the NPC's entity with its NPC record,
// client record and goal marker; the NPC's first think places it, arms it and hands it to the
// per-frame think.
#include "npc/npc_local.h"
#include "bg/bg_pmove.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// Callback numbers of the dispatcher.
enum { THINK_FREE = 20, THINK_NPC = 43, THINK_SPAWN = 44, THINK_START = 45, THINK_SPAWN_UNSEEN = 108 };
enum { USE_NPC = 34, USE_SPAWNER = 35, DIE_NPC = 3 };

// spawner spawnflags
enum { SPF_DROP_TO_FLOOR = 0x10, SPF_NO_ARRIVAL = 0x20, SPF_NOT_SOLID = 0x40, SPF_NO_SETTLE = 0x80,
       // The NPC receives the spawner's whole flag word, and NPC_DefaultWeaponFor and
       // NPC_ApplyClassTraits read further bits from it by team. 0x10 is shared: for TEAM_OMBRIX
       // it also picks the drill.
       SPF_WHEN_UNSEEN = 0x800 };

enum { MASK_NPC_SPAWN = 0x2020001, CONTENTS_HOLOGRAM = 0xb0000 };

// Temporary and entity events of the arrivals and the team deaths.
enum { EV_ARRIVE_CREW = 24, EV_ARRIVE_TROOPER = 113, EV_ARRIVE_VELQUOR = 27, EV_ARRIVE_7394 = 29,
       EV_ARRIVE_FORGE = 30 };

// Both ends are included. Fifteen random bits are scaled by the number of values: for 0 to 100 the
// largest draw gives 32767 * 101 >> 15 = 100. A span of more than 65538 values would overflow the
// int product.
int Random(int low, int high) { return low + int(((rand() & 32767) * (high - low + 1)) >> 15); }

// An entity without a type matches no name; case is ignored.
bool TypeIs(const gentity *ent, const char *name) { return ent->NPC_type && Q_stricmp(ent->NPC_type, name) == 0; }

// Traces the box at a point; true when the spot is free of solid.
bool BoxFree(gentity *ent, const vec3_t at) {
    // Start and end are the same point, so the fraction says nothing and the two solid flags carry
    // the answer.
    traceResult_t tr;
    gameImports.TraceMove(&tr, at, ent->mins, ent->maxs, at, ent->state.number, MASK_NPC_SPAWN);
    return !tr.startsolid && !tr.allsolid;
}

// The player is entity 0; null while that slot is not in use, so callers must test the result.
gentity *Player() { return gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr; }

} // namespace

// Zero is the starting value of the whole record except lastContents, which starts at -1.
npcInfo_t *NPC_AllocInfo() {
    auto *info = static_cast<npcInfo_t *>(G_Alloc(sizeof(npcInfo_t)));
    memset(info, 0, sizeof *info);
    info->lastContents = -1;
    return info;
}

// ---- using a spawner

void NPC_SpawnerUse(gentity *self, gentity *, gentity *) {
    // With a delay nothing is made yet: the use just arms a think, and using the spawner again
    // before it runs starts the delay afresh. When NPC_VelquorSpawnCheck refuses, the spawner is
    // left as that check set it.
    if (self->delay) {
        if (self->classname && Q_stricmp(self->classname, "NPC_Velquor") == 0 && !NPC_VelquorSpawnCheck(self))
            return;
        self->thinkFunc = (self->spawnflags & SPF_WHEN_UNSEEN) ? THINK_SPAWN_UNSEEN : THINK_SPAWN;
        self->thinkTime = level.time + self->delay;
        return;
    }
    if (self->spawnflags & SPF_WHEN_UNSEEN)
        NPC_SpawnWhenUnseen(self);
    else
        NPC_SpawnFromSpawner(self);
}

// Arms its own retry first, so both early returns below simply mean another try in a second. With
// no player in the game it spawns at once.
void NPC_SpawnWhenUnseen(gentity *self) {
    self->thinkFunc = THINK_SPAWN_UNSEEN;
    self->thinkTime = level.time + 1000;
    if (gentity *player = Player()) {
        // 16384 is 128 squared: a player this close holds the spawn back whichever way he faces.
        if (NPC_DistanceSquared(self->currentOrigin, player->currentOrigin) <= 16384)
            return;
        // Both must hold to postpone the spawn: the spawner lies within 80 degrees to the side and
        // 64 up or down, and no solid hides its origin. A spawner in front of the player but
        // behind a wall goes ahead.
        if (NPC_InViewCone(self, player, 80, 64) && NPC_PointVisibleFromEyes(player, self->currentOrigin))
            return;
    }
    // The retry is cleared before the spawn, not after it, because NPC_SpawnFromSpawner can set a
    // new think through NPC_VelquorSpawnCheck, and that one must survive.
    self->thinkFunc = 0;
    self->thinkTime = 0;
    NPC_SpawnFromSpawner(self);
}

// Returns 1 when the spawn may go on, 0 when a named owner is dead or the spawner's box is in
// solid. It also changes the spawner's think on a refusal, so it is more than a query, and callers
// must leave without setting a think themselves.
int NPC_VelquorSpawnCheck(gentity *spawner) {
    if (spawner->ownername && spawner->ownername[0]) {
        // Looked up afresh on each call. A name that finds no entity does not stop the spawn; just
        // an owner found with no health left does.
        spawner->owner = G_FindByField(nullptr, &gentity::targetname, spawner->ownername);
        if (spawner->owner && spawner->owner->health <= 0) {
            // With a dead owner, a second target ends the spawner: the target is fired once and
            // the spawner is freed 100 ms later. Without one the spawner stays and checks again
            // each second, in case the owner lives again.
            if (spawner->target2 && spawner->target2[0]) {
                G_FireTargetsNamed(spawner, spawner, spawner->target2);
                spawner->thinkFunc = THINK_FREE;
                spawner->thinkTime = level.time + 100;
            } else {
                spawner->thinkFunc = THINK_SPAWN;
                spawner->thinkTime = level.time + 1000;
            }
            return 0;
        }
    }
    if (!BoxFree(spawner, spawner->currentOrigin)) {
        spawner->thinkTime = level.time + 1000;
        return 0;
    }
    return 1;
}

// ---- making the NPC

namespace {

// Runs after NPC_ParseDefinition, so what the spawner sets here replaces the definition's values.
// Strings are not duplicated: the NPC points to the same text as the spawner.
void CopySpawnerFields(gentity *spawner, gentity *npc) {
    // The names have to be in place before the scriptable test below. The spawner's own targetname
    // is not passed on, so firing that name does not reach the NPC.
    npc->script_targetname = npc->targetname = spawner->NPC_targetname;
    if (Q3_IsScriptableEntity(npc))
        Q3_AttachEntityScripts(npc);
    npc->target = spawner->NPC_target;
    npc->target2 = spawner->target2;
    npc->target3 = spawner->target3;
    npc->wait = spawner->wait;
    npc->infoString = spawner->infoString;
    // An empty entry in the spawner leaves alone whatever script the NPC already has for that
    // event.
    for (int i = 0; i < NUM_BSETS; i++)
        if (spawner->behaviorSet[i] && spawner->behaviorSet[i][0])
            npc->behaviorSet[i] = spawner->behaviorSet[i];
    npc->classname = const_cast<char *>("NPC");
    npc->NPC_type = spawner->NPC_type;
}

// Unlinks the NPC before moving it and links it again afterwards, so the world does not keep it
// filed under the old place. Needs both the client and the NPC record.
void PlaceAtSpawner(gentity *spawner, gentity *npc) {
    gameImports.UnlinkFromWorld(npc);
    G_PlaceAt(npc, spawner->state.origin);
    VectorCopy(spawner->state.origin, npc->state.origin);
    VectorCopy(spawner->state.angles, npc->state.angles);
    VectorCopy(spawner->state.angles, npc->currentAngles);
    VectorCopy(spawner->state.angles, npc->client->ps.viewangles);
    // NPC_StartThink takes the yaw from here and the pitch and roll from currentAngles, so both
    // must be set before the first think.
    npc->NPC->desiredYaw = spawner->state.angles[YAW];
    gameImports.LinkIntoWorld(npc);
}

// The spawner's parms are one block of NUM_PARMS slots, each PARM_SIZE bytes: slot 2 starts at
// byte 2 * PARM_SIZE. Empty slots are skipped.
void GiveParms(gentity *spawner, gentity *npc) {
    if (!spawner->parms)
        return;
    for (int p = 0; p < NUM_PARMS; p++) {
        char value[PARM_SIZE];
        Q_strncpyz(value, spawner->parms + p * PARM_SIZE, sizeof value);
        if (value[0])
            Q3_SetParm(npc->state.number, p, value);
    }
}

} // namespace

// Builds the entity, its record, goal marker and client, lets NPC_ParseDefinition fill them, then
// copies the spawner's values over. The NPC stays hidden until NPC_StartThink runs 100 ms later. A
// failed definition releases the goal and the entity, and the spawner gets its old place back
// either way.
void NPC_SpawnFromSpawner(gentity *spawner) {
    // Asked here as well as in NPC_SpawnerUse, since the owner may have died or the spot been
    // filled during the delay.
    if (spawner->classname && Q_stricmp(spawner->classname, "NPC_Velquor") == 0 && !NPC_VelquorSpawnCheck(spawner))
        return;

    // The drop moves the spawner itself, so its place is kept and given back at the end.
    vec3_t savedOrigin;
    VectorCopy(spawner->currentOrigin, savedOrigin);
    const bool dropped = (spawner->spawnflags & SPF_DROP_TO_FLOOR) != 0;
    if (dropped) {
        vec3_t down;
        VectorCopy(spawner->currentOrigin, down);
        down[2] -= 4096;
        traceResult_t tr;
        gameImports.TraceMove(&tr, spawner->currentOrigin, spawner->mins, spawner->maxs, down, spawner->state.number,
                              MASK_NPC_SPAWN);
        // Moves the spawner just when the box starts free and finds something within 4096 units
        // below; otherwise the NPC appears at the original height.
        if (!tr.allsolid && !tr.startsolid && tr.fraction < 1.0f)
            G_PlaceAt(spawner, tr.endpos);
    }

    // A count of -1 does not run out. Otherwise each call takes one, even if the definition then
    // fails: a count of 2 goes to 1 and stays usable, the next call brings it to 0 and clears
    // useFunc. The cleared callback is also how the end of this function knows that this was the
    // last NPC.
    if (spawner->count != -1 && --spawner->count <= 0)
        spawner->useFunc = 0;
    // Zero stands for no health given and becomes 100; a negative value passes through and is
    // dealt with in TakeUpBody.
    if (spawner->health == 0)
        spawner->health = 100;

    gentity *npc = G_Spawn();
    npc->svFlags |= SVF_NPC;
    npc->fullName = spawner->fullName;
    npc->NPC = NPC_AllocInfo();
    // The marker is an entity of its own that the NPC's record points to, so releasing the NPC
    // before it has a goal record to reach it by would leave it behind.
    gentity *goal = G_Spawn();
    goal->classname = const_cast<char *>("NPC_goal");
    goal->owner = npc;
    npc->NPC->tempGoal = goal;
    npc->client = static_cast<gameClient_t *>(G_Alloc(sizeof(gameClient_t)));
    memset(npc->client, 0, sizeof(gameClient_t));
    npc->client->clientInfo.animFileIndex = -1;
    // Written into the spawner, so later spawns and the error message below see the same type.
    if (!spawner->NPC_type || !spawner->NPC_type[0])
        spawner->NPC_type = const_cast<char *>("random");
    // Takes just the sound bits from the spawner and keeps SVF_NPC, set above.
    npc->svFlags = int(unsigned(npc->svFlags) | (unsigned(spawner->svFlags) & SVF_NPC_SOUND_BITS));
    G_EmptyBoltOnSlots(npc);

    // Needs the NPC record and the client to exist already, which is why both are allocated before
    // the definition is known to be good.
    if (!NPC_ParseDefinition(spawner->NPC_type, npc)) {
        G_PrintToConsole("^1ERROR: Couldn't spawn NPC %s\n", spawner->NPC_type);
        // The goal marker belongs to the NPC and goes with it.
        G_ReleaseEntity(goal);
        G_ReleaseEntity(npc);
    } else {
        // A case-sensitive search for part of the name, so longer type names containing either
        // word match too, unlike the whole-name comparisons elsewhere.
        if (strstr(spawner->NPC_type, "vessik") || strstr(spawner->NPC_type, "teova"))
            npc->NPC->aiFlags |= NPCAI_MATCH_WEAPON;
        CopySpawnerFields(spawner, npc);
        PlaceAtSpawner(spawner, npc);
        // The test type appears where the player stands and joins his team, provided he has a
        // client and is not an NPC himself. It waits in any case, even with no player.
        if (Q_stricmp(spawner->NPC_type, "test") == 0) {
            gentity *player = Player();
            if (player && !player->NPC && player->client) {
                G_PlaceAt(npc, player->currentOrigin);
                npc->client->playerTeam = player->client->playerTeam;
            }
            npc->NPC->behaviorState = npc->NPC->defaultBehavior = BS_WAIT;
        }
        npc->health = spawner->health;
        npc->spawnflags = spawner->spawnflags;
        if (spawner->paintarget)
            npc->paintarget = spawner->paintarget;
        if (spawner->opentarget)
            npc->opentarget = spawner->opentarget;
        npc->state.eType = ET_PLAYER;
        GiveParms(spawner, npc);

        npc->state.pos.trType = TRJ_FALL;
        // Hidden and not a target until TakeUpBody clears both flags, so an NPC still waiting for
        // a free spot is neither drawn nor attacked.
        npc->state.eFlags |= EF_NODRAW_ENTITY;
        npc->flags |= FL_NOTARGET;
        npc->thinkFunc = THINK_START;
        npc->thinkTime = level.time + 100;
        gameImports.LinkIntoWorld(npc);

        // After the last NPC the spawner fires its own targets, hands closetarget to that NPC as
        // its target, and loses its name so that lookups by targetname no longer find it.
        if (!spawner->useFunc) {
            G_FireTargets(spawner, spawner);
            if (spawner->closetarget)
                npc->target = spawner->closetarget;
            spawner->targetname = nullptr;
        }
    }

    // Without this the next drop would start from the floor instead of the mapped height.
    if (dropped)
        G_PlaceAt(spawner, savedOrigin);
}

// ---- the first think

int NPC_DefaultWeaponFor(int team, int spawnflags, const char *typeName) {
    // A missing type becomes empty text, so the comparisons do not receive null.
    const char *type = typeName ? typeName : "";
    auto is = [type](const char *name) { return Q_stricmp(type, name) == 0; };
    // The choice shared by several teams; a type without a weapon of its own gets the rifle.
    auto byName = [&]() -> int {
        if (is("desperado"))
            return WP_DESPERADO;
        if (is("paladin"))
            return WP_PALADIN;
        if (is("skulvaneguard") || is("skulvane"))
            return WP_SKULVANE_GUARD_GUN;
        return WP_KRALVAN_RIFLE;
    };
    switch (team) {
    case TEAM_HELMORAN:
        // Flags are tested before the type, and the first match wins: flags 2 and 4 together give
        // the compression rifle, and adding 8 gives the Vizulor.
        if (spawnflags & 8)
            return WP_VIZULOR;
        if (spawnflags & 2)
            return WP_COMPRESSION_RIFLE;
        if (spawnflags & 4)
            return WP_ZELTOR;
        if (is("kelvish") || is("ardano"))
            return WP_ARDANO_GUN;
        return WP_NONE;
    case TEAM_OMBRIX:
        // Tested in the order 4, 8, 0x10, so the drill is reached just when neither of the first
        // two is set.
        if (spawnflags & 4)
            return WP_OMBRIX_WEAPON;
        if (spawnflags & 8)
            return WP_OMBRIX_TASER;
        if (spawnflags & 0x10)
            return WP_OMBRIX_DRILL;
        return WP_OMBRIX_ASSIMILATOR;
    case TEAM_PARASITE:
        return WP_PARASITE;
    case TEAM_KRALVANS:
    case TEAM_BRINOR:
        return byName();
    case TEAM_TARKESH:
        return (spawnflags & 1) ? WP_TARKESH_BLADE : byName();
    case TEAM_GHEDRIN:
        // Here the two type names win over the blade flag. The taser also makes
        // NPC_GiveDefaultWeapon set the aim to 5.
        if (is("ghedrinalpha"))
            return WP_QUAXIL_DISRUPTOR;
        if (is("vorblax"))
            return WP_OMBRIX_TASER;
        return (spawnflags & 1) ? WP_TARKESH_BLADE : byName();
    case TEAM_IMPERIAL:
        return (spawnflags & 1) ? WP_IMPERIAL_BLADE : byName();
    case TEAM_VELQUOR:
        return (spawnflags & 2) ? WP_VELQUOR_ATTACK : WP_MELEE;
    case TEAM_7394:
        return WP_MELEE;
    case TEAM_BOTS:
        if (is("warriorbot") || is("warriorbot_boss"))
            return WP_MELEE;
        if (is("hunterseeker"))
            return WP_BOT_ROCKET;
        if (is("scoutbot"))
            return WP_BOT_WELDER;
        return WP_NONE;
    case TEAM_FORGE:
        if (is("harvester") || is("biohulk"))
            return WP_MELEE;
        if (is("avatar"))
            return WP_FORGE_PSYCH;
        if (is("reaver"))
            return WP_FORGE_PROJ;
        return WP_NONE;
    default:
        return WP_NONE;
    }
}

// Picks the weapon while the client still has the team it was spawned with; the merge below would
// otherwise send the blade teams through the TEAM_KRALVANS choice.
void NPC_GiveDefaultWeapon(gentity *npc) {
    gameClient_t *client = npc->client;
    const int weapon = NPC_DefaultWeaponFor(client->playerTeam, npc->spawnflags, npc->NPC_type);
    if (weapon == WP_OMBRIX_TASER)
        npc->NPC->aim = 5;
    // Relies on these teams having consecutive numbers, 5 to 8. From here on they are
    // TEAM_KRALVANS, which the pain callback, the box trace of NPC_HasClearShot and the stored
    // PERS_TEAM all see.
    if (client->playerTeam >= TEAM_TARKESH && client->playerTeam <= TEAM_IMPERIAL)
        client->playerTeam = TEAM_KRALVANS;
    if (weapon == WP_NONE) {
        NPC_SelectWeapon(npc, WP_NONE);
        return;
    }
    // An assignment, not an added bit: the NPC carries this one weapon and loses any bits set
    // before.
    client->ps.stats[STAT_WEAPONS] = 1 << weapon;
    RegisterItem(BG_ItemForWeapon(weapon));
    const int ammo = weaponData[weapon].ammotype;
    // A weapon whose ammo type lies outside the array gets no ammo, and the array is not written
    // out of bounds.
    if (ammo >= 0 && ammo < MAX_AMMO)
        client->ps.ammo[ammo] = 100;
    client->ps.weapon = weapon;
    client->ps.weaponstate = WEAPON_IDLE;
    NPC_SelectWeapon(npc, weapon);
}

void NPC_SetGravityAndFadeIn(gentity *npc) {
    gameClient_t *client = npc->client;
    const int team = client->playerTeam;
    // The flag goes into both the entity state and the player state, and state.time records when
    // the fade starts. zScale stretches the model in height: 1 leaves it as it is, 100 is used for
    // the two teams below.
    auto fadeIn = [&](float zScale) {
        npc->state.eFlags |= EF_BEAM_FADE_IN;
        client->ps.eFlags |= EF_BEAM_FADE_IN;
        npc->state.time = level.time;
        VectorSet(client->modelScale, 1, 1, zScale);
    };
    if (team == TEAM_VELQUOR) {
        npc->svFlags |= SVF_OWN_GRAVITY;
        client->ps.gravity = 300;
        if (!(npc->spawnflags & SPF_NO_ARRIVAL))
            fadeIn(1);
    } else {
        // Without the cvar the gravity is 800.
        client->ps.gravity = int(g_gravity ? g_gravity->value : 800);
    }
    if (TypeIs(npc, "hunterseeker")) {
        npc->state.eFlags |= EF_HUNTERSEEKER;
        client->ps.eFlags |= EF_HUNTERSEEKER;
    }
    if ((team == TEAM_7394 || team == TEAM_FORGE) && !(npc->spawnflags & SPF_NO_ARRIVAL))
        fadeIn(100);
}

// With flag 1 the shimmer slants from 20 units behind and 64 above the origin to 24 units ahead at
// origin height; otherwise it is an upright line of 48 units.
void NPC_VelquorShimmer(gentity *npc) {
    vec3_t from, to;
    if (npc->spawnflags & 1) {
        vec3_t forward;
        AngleVectors(npc->currentAngles, forward, nullptr, nullptr);
        VectorMA(npc->currentOrigin, -20, forward, from);
        from[2] += 64;
        VectorMA(npc->currentOrigin, 24, forward, to);
    } else {
        VectorCopy(npc->currentOrigin, from);
        VectorCopy(npc->currentOrigin, to);
        to[2] += 48;
    }
    FX_ShimmerSpawner(from, to, 1, 1000, 32);
}

// Called before TakeUpBody, so it still sees the team the NPC was spawned with, not the merged
// one.
void NPC_ArrivalEffect(gentity *npc) {
    if (npc->spawnflags & SPF_NO_ARRIVAL)
        return;
    const int team = npc->client->playerTeam;
    // The event gets an entity of its own at the NPC's place, with the NPC as owner; if none could
    // be made the effect is left out.
    auto eventEntity = [npc](int event, int parm) {
        gentity *t = G_SpawnEventEntity(npc->currentOrigin, event);
        if (t) {
            t->owner = npc;
            t->state.eventParm = parm;
        }
    };
    switch (team) {
    case TEAM_HELMORAN: eventEntity(EV_ARRIVE_CREW, 0); break;
    case TEAM_OMBRIX: fxCalls.FX_Team2Teleport(npc->currentOrigin); break;
    case TEAM_KRALVANS:
    case TEAM_TARKESH:
    case TEAM_BRINOR:
    case TEAM_GHEDRIN:
    case TEAM_IMPERIAL: eventEntity(EV_ARRIVE_TROOPER, 0); break;
    case TEAM_VELQUOR:
        NPC_VelquorShimmer(npc);
        eventEntity(EV_ARRIVE_VELQUOR, 1);
        break;
    case TEAM_7394: eventEntity(EV_ARRIVE_7394, 0); break;
    case TEAM_FORGE: G_AddEvent(npc, EV_ARRIVE_FORGE, 2); break;
    default: break;
    }
}

// Runs last of the set-up steps, because it overrides some of them: the gravity from
// NPC_SetGravityAndFadeIn and the FL_NOTARGET that TakeUpBody clears. Teams are already merged
// here, so a case for TEAM_TARKESH to TEAM_IMPERIAL would not be reached.
void NPC_ApplyClassTraits(gentity *npc) {
    gameClient_t *client = npc->client;
    switch (client->playerTeam) {
    case TEAM_HELMORAN: npc->flags |= FL_HELMORAN_CREW; break;
    case TEAM_OMBRIX: npc->NPC->aiFlags |= NPCAI_MELEE_TORSO_HOLD; break;
    case TEAM_BOTS:
        if (TypeIs(npc, "hunterseeker") || TypeIs(npc, "headbot")) {
            client->ps.gravity = 0;
            npc->svFlags |= SVF_OWN_GRAVITY;
            if (TypeIs(npc, "headbot") && (npc->spawnflags & 2)) {
                G_SetBodyAnim(npc, SETANIM_BOTH, BOTH_SLEEP1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
                client->ps.legsAnimTimer = -1;
            }
        } else if (TypeIs(npc, "warriorbot") || TypeIs(npc, "warriorbot_boss") || TypeIs(npc, "scoutbot")) {
            const bool scout = TypeIs(npc, "scoutbot");
            // For these types flag 2 means no headbot on top, and the body is then no target. Set
            // before TakeUpBody, the flag would be cleared again.
            if (npc->spawnflags & 2)
                npc->flags |= FL_NOTARGET;
            else
                G_AttachBoltOn(npc, scout ? "headbot_scoutbot" : "headbot_warriorbot");
        }
        break;
    case TEAM_FORGE:
        if (TypeIs(npc, "gulvarin")) {
            // The box reaches 180 units behind the origin but 20 ahead. It changes after the body
            // was linked, so the later link in NPC_StartThink is needed for the world to know the
            // new size.
            VectorSet(npc->mins, -180, -70, -28);
            VectorSet(npc->maxs, 20, 70, 150);
        }
        break;
    default: break;
    }
    // The weapon has been chosen by now, so this bit does not influence that choice.
    if (TypeIs(npc, "vorblax"))
        npc->spawnflags |= 8;
}

namespace {

// A solid NPC whose spot is taken tries again after its wait, or, with no wait, fires its third
// target and goes; true when it had to.
bool SpotTaken(gentity *npc) {
    if ((npc->spawnflags & SPF_NOT_SOLID) || !G_SpotOccupied(npc, 0))
        return false;
    const char *name = npc->targetname ? npc->targetname : "";
    // Just a negative wait gives up. A wait of 0 tries again on the next think, and 2500 is logged
    // as 2.50 secs. Until a try succeeds the NPC keeps its hidden state.
    if (npc->wait < 0) {
        Q3_LogMessage(4, "NPC %s could not spawn, firing target3 (%s) and removing self\n", name,
                      npc->target3 ? npc->target3 : "");
        G_FireTargetsNamed(npc, npc, npc->target3);
        npc->thinkFunc = THINK_FREE;
        npc->thinkTime = level.time + 100;
    } else {
        Q3_LogMessage(4, "NPC %s could not spawn, waiting %4.2f secs to try again\n", name, double(npc->wait / 1000.0f));
        npc->thinkFunc = THINK_START;
        npc->thinkTime = level.time + int(npc->wait);
    }
    return true;
}

// The body's state as it comes into the world: what it is, what it touches, its health.
void TakeUpBody(gentity *npc) {
    // Sets what the later steps rely on: contents decide whether PlaceBody links the body, and
    // NPC_GiveDefaultWeapon settles the team and weapon that WakeMind reads.
    gameClient_t *client = npc->client;
    client->ps.persistant[PERS_SPAWN_COUNT]++;
    client->airOutTime = level.time + 12000;
    client->ps.clientNum = npc->state.number;
    client->ps.stats[STAT_MAX_HEALTH] = 100;
    npc->max_health = 100;
    npc->takedamage = 1;
    npc->classname = const_cast<char *>("NPC");
    npc->state.otherEntityNum = -1;
    npc->isUsed = 1;

    if (client->race == RACE_HOLOGRAM) {
        npc->contents = CONTENTS_HOLOGRAM;
        npc->clipmask = MASK_NPC_SPAWN;
    } else {
        npc->contents = (npc->spawnflags & SPF_NOT_SOLID) ? 0 : CONTENTS_BODY;
        // The NPC's own contents are part of what it collides with, so a solid one is stopped by
        // bodies, while one with SPF_NOT_SOLID keeps just the fixed bits.
        npc->clipmask = npc->contents | 0x20001;
    }

    if (npc->NPC->moveType == MT_STATIC)
        npc->NPC->moveType = MT_RUNJUMP;
    npc->flags &= ~FL_NOTARGET;
    npc->state.eFlags &= ~EF_NODRAW_ENTITY;
    npc->dieFunc = DIE_NPC;

    NPC_SetGravityAndFadeIn(npc);
    client->ps.friction = 6;
    NPC_GiveDefaultWeapon(npc);

    // A health from the spawner becomes the maximum too. Without a positive one the NPC starts
    // above its maximum: 100 * 1.25 = 125.
    if (npc->health > 0) {
        npc->max_health = npc->health;
        client->ps.stats[STAT_HEALTH] = npc->health;
    } else {
        npc->health = client->ps.stats[STAT_HEALTH] = int(float(npc->max_health) * 1.25f);
    }
    client->ps.pm_flags |= PMF_JUST_PLACED;
}

// The body placed where it spawned, facing its way, standing, with its first move run.
void PlaceBody(gentity *npc, const vec3_t origin, const vec3_t angles) {
    gameClient_t *client = npc->client;
    VectorCopy(origin, client->ps.origin);
    G_PlaceAt(npc, origin);
    npc->state.eType = ET_PLAYER;
    npc->state.eFlags |= EF_NPC_PLACED;
    G_SetViewAngles(npc, angles);

    // Clears the box before linking the body into it; a body that is not solid needs neither.
    if (!(npc->spawnflags & SPF_NOT_SOLID)) {
        G_TelefragBox(npc);
        gameImports.LinkIntoWorld(npc);
    }
    client->ps.pm_flags |= PMF_TIME_KNOCKBACK;
    client->ps.pm_time = 100;

    client->respawnTime = level.time;
    client->inactivityTime = level.time + 1000 * (g_inactivity ? g_inactivity->integer : 0);

    G_SetBodyAnim(npc, SETANIM_BOTH, BOTH_STAND1, 0);
    // One empty command at the present time runs the client's movement once. It carries the
    // client's last command angles instead of zeros.
    usercmd cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.serverTime = level.time;
    for (int i = 0; i < 3; i++)
        cmd.angles[i] = client->cmdAngles[i];
    G_ClientThinkEntry(npc->state.number, &cmd);
}

// The mind: scripts, no enemy nor goal, its reactions, its spawn script and its first think.
void WakeMind(gentity *npc) {
    gameClient_t *client = npc->client;
    // CopySpawnerFields may have attached the scripts already; a sequencer shows that, and they
    // are not attached twice.
    if (!npc->sequencer)
        Q3_AttachEntityScripts(npc);
    // Has to come before NPC_SetGoal, which takes no NPC and works on the current one.
    NPC_SetCurrent(npc);
    npc->enemy = nullptr;
    NPC_SetGoal(nullptr);
    NPC_SelectWeapon(npc, client->ps.weapon);

    npc->painFunc = NPC_PainFuncFor(npc);
    npc->touchFunc = NPC_TouchFuncFor(npc);
    client->ps.persistant[PERS_TEAM] = client->playerTeam;

    // Runs before the use and think callbacks are set, so those assignments win over any the
    // script makes. The enemy and goal are cleared earlier, so what the script gives the NPC
    // stays.
    G_RunBehaviorSetScript(npc, BSET_SPAWN);

    client->ps.eFlags |= EF_NPC_PLACED;
    npc->useFunc = USE_NPC;
    npc->thinkFunc = THINK_NPC;
    // The random part, 100 to 200 ms in all, keeps NPCs spawned together from thinking in the same
    // frame.
    npc->thinkTime = level.time + 100 + Random(0, 100);
}

} // namespace

// The first think, repeated by SpotTaken until the spot is free. The order matters: effect, body,
// place, mind, then the traits that override them. An entity without client or record is released
// at once.
void NPC_StartThink(gentity *npc) {
    if (!npc->client || !npc->NPC) {
        G_ReleaseEntity(npc);
        return;
    }
    if (SpotTaken(npc))
        return;
    NPC_ArrivalEffect(npc);
    // where it stands and faces is taken before the body's state is set
    const vec3_t angles = { npc->currentAngles[PITCH], npc->NPC->desiredYaw, npc->currentAngles[ROLL] };
    vec3_t origin;
    VectorCopy(npc->client->ps.origin, origin);
    TakeUpBody(npc);
    PlaceBody(npc, origin, angles);
    WakeMind(npc);

    NPC_ApplyClassTraits(npc);
    // Comes after the traits, so the check uses the final box of types that change it.
    if (!(npc->spawnflags & SPF_NO_SETTLE))
        G_StuckInSolid(npc, true);
    memset(npc->NPC->lastMove, 0, sizeof npc->NPC->lastMove);
    // Linked again because the traits and the settling may have changed the box or the place since
    // PlaceBody.
    gameImports.LinkIntoWorld(npc);

    G_PrintToConsole("NPC %s spawned at (%d %d %d)\n", npc->NPC_type ? npc->NPC_type : "?", int(npc->currentOrigin[0]),
                     int(npc->currentOrigin[1]), int(npc->currentOrigin[2]));
}
