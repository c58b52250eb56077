// npc/npc_goal.h — an NPC's goal and the movement toward it (the forward, right and up moves of
// its command, by way of the graph and the local steering), the level's interest points, and
// the NPC's reactions to pain, touch and use.
#pragma once
#include "npc/npc_steer.h"

// The NPC being processed (set by its think; valid only while it runs).
extern gentity *g_npc;
extern npcInfo_t *g_npcInfo;
extern gameClient_t *g_npcClient;
extern usercmd g_npcCmd;

// npcInfo_t.aiFlags
enum { AIF_SCRIPTED_GOAL = 0x4, AIF_GOAL_TOUCHED = 0x8 };
// gentity.flags of a body that only moves up and down, as on a ladder
enum { FL_VERTICAL_MOVER = 0x80 };
enum { NPC_MOVETYPE_FLY = 3 };

void NPC_SetGoal(gentity *goal);
void NPC_RestoreGoal();
gentity *NPC_CheckGoal();
bool NPC_ReachedGoal(gentity *goal);
bool NPC_ClearPathToGoal(gentity *goal);
bool NPC_GetMoveDirection(vec3_t dir, float *dist);
bool NPC_MoveToGoal();
void NPC_MoveToGoalKeepFacing();
void NPC_GetMoveInfo(navInfo_t *out);   // the last NPC_GetMoveDirection's record
void NPC_SyncPathAnimState();

// Interest points of the level ("target_interest"), rebuilt whenever the map spawns.
enum { MAX_INTEREST_POINTS = 64, MAX_INTEREST_LEVEL = 6 };
struct interestPoint_t {
    vec3_t origin;
    int level;      // 1..6
    char *target;   // pooled, may be null
};
extern interestPoint_t interestPoints[MAX_INTEREST_POINTS];
extern int numInterestPoints;
void SP_target_interest(gentity *ent);

// Reactions; the callbacks NPC_Pain, NPC_Touch, NPC_Use and NPC_ReplyThink are named by number.
float NPC_PainChance(int damage);   // of the current NPC
void NPC_PainReaction(gentity *ent, int damage);
void NPC_PainSound(gentity *ent);
void NPC_GlanceAt(gentity *npc, int entityNum, int minMs, int maxMs);
void NPC_ReplyVoice(gentity *npc, gentity *target);
bool NPC_PlayerGreeting(gentity *npc, int useScript);
void NPC_RespondToUser(gentity *npc, gentity *user, int useScript);

void NPC_Printf(cvar_t *cvar, int level, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// What the movement and the reactions use of the NPC code's other parts.
bool NPC_FaceEntity(gentity *ent, bool doPitch);
int NPC_ShowPathFor(gentity *ent);
bool NPC_CheckLookTarget(gentity *ent);             // the look target is still valid
void NPC_StartHealing(gentity *medic, gentity *patient);
bool NPC_IsMedicState(gentity *npc);
int NPC_Rank(const gentity *npc);                    // 0..7 from its definition
