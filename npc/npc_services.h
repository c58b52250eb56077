// npc/npc_services.h — what the server game uses of the NPC code and navigation.
#pragma once
#include "bg/bg_services.h"   // NPC_PostSoundAlert
#include "shared/g_records.h"

void NPC_LevelInit();
void Timer_ClearAll();
void NAV_ClearSquadPaths();
int NAV_ReadFile(const char *mapName, int checksum);
int NAV_WriteFile(const char *mapName, int checksum);
void NAV_BuildGraph();
void NAV_BuildRouteTables();
void NAV_LoadSquadPaths(const char *mapName, int checksum);
void NAV_FreeGraph();
void NAV_TrackPlayerNode();
void NAV_DrawDebug();
void NPC_DrawDebug();
void NPC_ClearAlerts();
void NPC_PostSightAlert(gentity *owner, const vec3_t origin, float radius, int level);
void NPC_ClearCurrentNPC();
void NPC_RespondToUser(gentity *npc, gentity *user);
void G_RunBehaviorSetScript(gentity *ent, int bset);
void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags);
void G_GetEntitySpot(gentity *ent, int spot, vec3_t point);   // npc_spots.h: 0 origin, 1 head

enum { BSET_SPAWN = 0, BSET_USE = 3 };

// npcInfo_t.behaviorState, defaultBehavior and tempBehavior: the behaviour states.
enum bState {
    BS_DEFAULT, BS_IDLE, BS_ROAM, BS_WALK, BS_RUN, BS_STAND_AND_SHOOT, BS_STAND_GUARD, BS_PATROL,
    BS_HUNT_AND_KILL, BS_EVADE, BS_EVADE_AND_SHOOT, BS_RUN_AND_SHOOT, BS_DEFEND, BS_COMBAT, BS_MEDIC,
    BS_TAKECOVER, BS_GET_AMMO, BS_ADVANCE_FIGHT, BS_FACE, BS_WAIT, BS_FORMATION, BS_CROUCH, BS_MOVE,
    BS_WAITHEAL, BS_SHOOT, BS_SNIPER, BS_MEDIC_COMBAT, BS_MEDIC_HIDE, BS_POINT_AND_SHOOT, BS_FACE_ENEMY,
    BS_INVESTIGATE, BS_SLEEP, BS_SAY, BS_AIM, BS_LOOK, BS_POINT_COMBAT, BS_FOLLOW_LEADER, BS_JUMP,
    BS_REMOVE, BS_SEARCH, BS_FLY, BS_NOCLIP, BS_WANDER, BS_FACE_LEADER,
    NUM_BSTATES
};
static_assert(NUM_BSTATES == 44 && BS_STAND_AND_SHOOT == 5 && BS_FORMATION == 20 && BS_LOOK == 34,
              "behaviour-state numbers scripts and saves use");
// npcInfo_t.aiFlags
enum { AI_FOLLOWS_THROUGH_TELEPORT = 0x10000 };

// ---- what the script system sets and reads of NPCs (SET keys and getters)
int NPC_BStateForName(const char *name);   // bState by keyword or "BS_" name, any case; -1 when none
int NPC_TeamForName(const char *name);     // teamId_t by its "TEAM_" name; -1 when none

// NPC values scripts set and read by key; the NPC code keeps them where its record has room.
enum npcScriptField_t {
    NPCF_VISRANGE, NPCF_EARSHOT, NPCF_VIGILANCE, NPCF_FOLLOW_DIST, NPCF_YAW_SPEED, NPCF_AGGRESSION,
    NPCF_SHOOT_DIST, NPCF_HFOV, NPCF_VFOV, NPCF_SHOT_SPACING, NPCF_DESIRED_PITCH, NPCF_LOCKED_YAW,
    NPCF_LOCKED_PITCH, NPCF_IGNORE_PAIN, NPCF_STRAIGHT_TO_GOAL, NPCF_SCRIPT_FLAGS, NPCF_DEFAULT_BSTATE,
    NPCF_TEMP_BSTATE, NPCF_TEMP_BSTATE_END, NPCF_SHOOT_START, NPCF_ENTITY_SHOOT_START, NPCF_JUMP,
    NPCF_FORMATION1, NPCF_FORMATION2, NPCF_FORMATION3, NPCF_CAPTURE_TIME, NPCF_ENEMY_CHECK,
    NPCF_GOAL_RADIUS,
    NPCF_NUM_FIELDS
};
double NPC_GetScriptField(const gentity *ent, npcScriptField_t field);
void NPC_SetScriptField(gentity *ent, npcScriptField_t field, double value);

void NPC_SetGoalPoint(gentity *npc, const vec3_t point, int radius, int isNavGoal);
void NPC_SetLookTarget(gentity *ent, int target, int endTime);   // endTime 0: no end
void NPC_ClearLookTarget(gentity *ent);
void NPC_CreateFormation(gentity *leader);
int NAV_NearestNodeForEntity(gentity *ent);   // -1 when no node is in reach
void NPC_BeginSearch(gentity *npc, int node);
// The face expression timers of a client (ms; negative holds the expression until minus the value).
void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux);

// ---- named per-entity timers, saved with the level after the entities
void Timer_WriteAll();
void Timer_ReadAll();

// ---- the "npc" console command
void NPC_Command();

// The swing of a client's slow or melee weapon runs down with each movement step.
void NPC_CountDownAttackMotion(gameClient_t *client, int msec);
