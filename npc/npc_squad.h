// npc/npc_squad.h — squads: building a formation around a leader, joining the player's chain,
// the think of a member in BS_FORMATION with its reaction to being blocked, its side step out of
// the player's way, the squad's settle chatter and where a standing member looks; and the squad
// orders and hails the player gives.
#pragma once
#include "npc/npc_formation.h"

// ---- membership and the formation think
void NPC_CreateFormation(gentity *leader);
bool NPC_JoinPlayerFormation(gentity *ent);
void NPC_StateFormation();
void NPC_HandleBlocked();
void NPC_SquadSettleChatter();
void NPC_SideStep(const vec3_t dir);
bool NPC_FindThreatDirection(gentity *ent, vec3_t out);
int NPC_FindInterestDirection(gentity *ent, vec3_t out);   // the interest value 1..6, 0 none
void NPC_ResetSquads();                                    // join-retry and settle times, at level start

// ---- orders and hails
// Reply groups: a code is group x 4 + 0..3.
enum { REPLY_DONE = 0, REPLY_CANNOT = 1, REPLY_UNKNOWN = 2, REPLY_HAIL = 3 };
enum squadOrder_t { ORDER_REGROUP, ORDER_STAND_GUARD, ORDER_RETREAT, ORDER_COVER, ORDER_ESCORT, ORDER_UNKNOWN };
int NPC_SquadOrderForWord(const char *word);   // squadOrder_t, case ignored
void NPC_SquadReply(gentity *npc, gentity *addressee, int code);
void NPC_GiveSquadOrder(gentity *commander, gentity *npc, int order, const char *name);
void NPC_Hail(gentity *commander, gentity *npc);
int NPC_ReplyCode(gentity *npc);               // the last reply code, 0..15
void NPC_SquadOrderCommand();                  // "Command"
void NPC_SquadHailCommand();                   // "Hail"
void NPC_MakeFormationCommand();               // "makeFormation"
