// npc/npc_services.h — what the server game uses of the NPC code and navigation.
#pragma once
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
void NPC_PostSoundAlert(gentity *owner, const vec3_t origin, float radius, int level);
void NPC_ClearCurrentNPC();
void NPC_RespondToUser(gentity *npc, gentity *user);
void G_RunBehaviorSetScript(gentity *ent, int bset);
void G_SetBodyAnim(gentity *ent, int parts, int anim, int flags);

enum { BSET_SPAWN = 0, BSET_USE = 3 };

// npcInfo_t.behaviorState
enum { BS_STAND_AND_SHOOT = 5, BS_STAND_GUARD = 6, BS_HUNT_AND_KILL = 8, BS_RUN_AND_SHOOT = 11, BS_FACE = 18,
       BS_FORMATION = 20, BS_POINT_AND_SHOOT = 28, BS_FACE_ENEMY = 29, BS_SAY = 32, BS_AIM = 33, BS_LOOK = 34 };
// npcInfo_t.aiFlags
enum { AI_FOLLOWS_THROUGH_TELEPORT = 0x10000 };
