// game/g_mover.h — the machinery every brush mover shares: the per-tick team move with its pushing
// and backing out, the four-state binary mover, the shared set-up and the brush-model sound sets.
#pragma once
#include "game/g_local.h"

// gentity.moverState of a binary mover.
enum moverState_t {
    MOVER_AT_POS1 = 0,
    MOVER_AT_POS2 = 1,
    MOVER_TO_POS2 = 2,
    MOVER_TO_POS1 = 3,
};

// Stages of a brush-model sound set.
enum { MOVER_SOUND_START = 0, MOVER_SOUND_LOOP = 1, MOVER_SOUND_END = 2 };

// The callback numbers the machinery hands out; they are saved with the entity.
enum {
    THINK_MOVER_RETURN = 24,
    THINK_MOVER_START = 25,
    THINK_MOVER_TEAM_SYNC = 26,
    REACHED_BINARY_MOVER = 1,
    USE_BINARY_MOVER = 9,
    BLOCKED_DOOR = 1,
};

// Spawnflags the machinery itself reads.
enum {
    MOVER_STAY_OPEN = 0x8,        // resting at pos2 it waits for the next use
    MOVER_SECURITY_LOCK = 0x20,   // opens only once the security code is known
    MOVER_PLAYER_USABLE = 0x80,
};

void G_MoverFrame(gentity *ent);
void G_RunMoverTeam(gentity *ent);
bool G_MoverPushAll(gentity *pusher, const vec3_t move, const vec3_t amove, gentity **obstacle);
bool G_MoverTryPush(gentity *check, gentity *pusher, const vec3_t move, const vec3_t amove);
gentity *G_BlockerAt(gentity *ent);   // what the entity is stuck in where it stands, or null
void G_ChangeMoverState(gentity *ent, int state, int time);
void G_SetTeamMoverState(gentity *ent, int state, int time);
void G_ComputeMoverTravel(gentity *ent);
void G_SetupMover(gentity *ent);
void G_SetMoverLoopSound(gentity *ent);
void G_PlayMoverSetSound(gentity *ent, int stage);

// Of the client game: the sound handle of a stage of a brush-model sound set, -1 when none.
int CG_MoverSetSound(const char *setName, int stage);
// Of the turrets: keeps a turret's arm and head on a base that a script moves.
void G_TurretAttachParts(gentity *base);

// Of the doors and plats (g_doors.cpp).
void G_MoverTeamCentre(gentity *ent, vec3_t out);   // a running halving over the team, not a true average
void G_SpawnPlatTrigger(gentity *plat);

// Of the species door (g_trains.cpp).
void G_VelquorDoorStep(gentity *door);
bool G_VelquorDoorOccupied(gentity *door);   // a client within 128 units keeps it gone
