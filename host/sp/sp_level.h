// host/sp/sp_level.h — building a level: the new-game start ("ruzi"), map transitions and the
// deferred reload ("kvsptrans"), and the level-entry autosave.
#pragma once
#include "host/sp/sp_savefile.h"

// The pending reload, recorded by a transition or by the saved-game loader and consumed by
// SP_FinishTransition; an empty g_transMap means none is pending.
extern char g_transMap[64];
extern char transSpawn[64];
extern int transHub;              // 1: "loadtransition"
extern int transGameFlag;         // 1: the level starts fresh; 0: a full save is read back
extern int transIsAutosaveLoad;
void SP_ClearPendingTransition();

const char *SP_CurrentMapName();

int SP_SpawnServer(const char *mapName);   // 1 when the game's Init ran
int SP_StartClient();                      // 1 when the client game is up
// A demo's level: the recorded map stands as at a new game, with the demo's configstrings, and the
// client game draws the demo's snapshots in it. The game runs no frame and nothing is saved.
int SP_StartDemoLevel(const char *mapName);   // 1 when the client game is up
void SP_EndDemoLevel();                       // the level and its sounds go; the game is unloaded
int SP_IsDemoLevel();
void SP_MapTransition(const char *mapName, const char *spawnTarget, int hub);
// Queues the reload of the pending map ("kvsptrans") for the command buffer's next pass, ahead of
// any other queued command and of a wait.
void SP_QueueReload();
int SP_FinishTransition();                 // 1 when the new level is live
void SP_ActivateClient();
void SP_WriteEntryAutosave();

// Console commands.
void SP_Ruzi_f();
void SP_KvspTrans_f();

