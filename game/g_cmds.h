// game/g_cmds.h — the console commands of the game and of the client, and what they use of
// the other modules.
#pragma once
#include "game/g_local.h"

// ---- the commands (g_cmds.cpp)
int G_CheatsAllowed(gentity *ent);          // replies to the entity's client when not
const char *G_ConcatArgs(int first);        // arguments first.. joined by blanks, in a static buffer
void G_ListEntities();
void G_SpawnAtView(gentity *player, const char *classname);

// ---- services of the NPC code, the scripts, the bolt-ons and the detpack
void NPC_Command();                 // "npc"
void NAV_ConsoleCommand();          // "nav"
void NPC_SquadOrderCommand();       // "Command"
void NPC_SquadHailCommand();        // "Hail"
void NPC_MakeFormationCommand();    // "makeFormation"
void Q3_ScriptLogCommand();         // "VESPIR"
void G_UseDetpack(int entityNum, int ignored);
int G_AttachBoltOn(gentity *ent, const char *name);   // the slot, or MAX_BOLTON_SLOTS when none
void G_DetachBoltOn(gentity *ent, const char *name);
void G_ReleaseBoltOnAsEntity(gentity *ent, const char *name);   // the bolt-on falls off as an entity of its own
int G_FindBoltOnSlot(gentity *ent, const char *name);           // the slot holding it, MAX_BOLTON_SLOTS when none
// Objectives and tactical notes by the names scripts give them; -1 when the name is none of them.
int G_MissionObjectiveByName(const char *name);
int G_SpecialObjectiveByName(const char *name);
int G_TacticalByName(const char *name);
const char *G_TeamNameByNumber(int team);             // entries 1..14 of the team-name table
