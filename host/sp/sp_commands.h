// host/sp/sp_commands.h — the host's console commands, the loading screen, the watchdog that
// catches a start that never completes, and the way back to the main menu.
#pragma once

void SP_RegisterCommands();   // once, at the end of the engine client's start-up

// Loading screen.
void SP_BeginLoadingScreen(const char *mapName);
void SP_EndLoadingScreen();
int SP_IsLoading();
int SP_IsRedrawingLoading();
const char *SP_LoadingMapName();
// Client-game trap 16, at each loading step (stepsDone 0). Within SP_LOADING_REDRAW_MSEC of the end
// of the last redraw the screen is not drawn again, except for the first step of a start; once the
// client game's steps are done (stepsDone 1) the last one is drawn if it was passed over, so the
// screens at either end of a start are always shown.
void SP_RedrawLoadingScreen(int stepsDone);
void SP_DrawLoadingScreen();
void SP_DrawLoadingFrame();

// Keeps the menu out of the next screen field (a clean save thumbnail).
void SP_SuppressMenuOneFrame();
int SP_TakeMenuSuppression();

enum { SP_LOADING_REDRAW_MSEC = 50, SP_LOADING_STALL_FIELDS = 600, SP_NOT_UP_RETRY_FIELD = 30, SP_NOT_UP_GIVE_UP_FIELDS = 90 };
void SP_Watchdog();              // once per screen field
void SP_ReturnToMenu();

// Names from outside (maps, saves) reach command text and paths only when plain: letters,
// digits, '_' and '-', parts joined by single '/'. Otherwise the command prints why and the
// name goes no further.
bool SP_IsPlainName(const char *name);
bool SP_CheckPlainName(const char *command, const char *name);

// The names "save" and "load" act on, from their first argument (null: none given).
void SP_SaveCommandName(const char *argument, char *name, int size);
void SP_LoadCommandName(const char *argument, char *name, int size);
