// host/client/sp_inputroute.h — the client's input routing: queued key, character and mouse events to
// the console, the chat line, the menus or the key bindings, and the user command built from
// the held buttons and the mouse every frame into the 64-entry command ring.
#pragma once
#include "engine/common/keys.h"
#include "shared/bg_public.h"

// Events.
void CL_DispatchKeyEvent(int key, qboolean down, unsigned time);   // presses and releases
void Key_HandleKeyDown(int key, unsigned time);
void CL_KeyReleased(int key, unsigned time);
void CL_RouteCharacter(int character);
void CL_RouteMouseMotion(int dx, int dy);
// One queued event of the input kinds (key, character, mouse); false for any other kind.
bool CL_RouteEvent(const sysEvent_t &event);

// The per-frame user-command step of the client frame.
void CL_SendUserCommands();
void CL_SetCgameCmdValues(int weapon, float sensitivity);
void CL_RegisterInputCommands();
void CL_RemoveInputCommands();

// The command ring. Command n lives at n modulo 64; the newest is CL_CommandNumber().
enum { CMD_BACKUP = 64, CMD_MASK = CMD_BACKUP - 1 };
int CL_CommandNumber();
const usercmd *CL_UserCommand(int number);
const usercmd *CL_NewestUserCommand();   // null before the first command
void CL_StoreNewUserCmd();               // builds this frame's command into the ring
void CL_ClearInputState();               // buttons, mouse, view angles and the ring, as at start

// The client's view angles in degrees (pitch, yaw, roll), which the command builder turns.
extern vec3_t cl_viewangles;

// Button bits the command builder sets besides the 15 numbered buttons.
enum { BUTTON_TALK = 0x2, BUTTON_WALKING = 0x10, BUTTON_ANY = 0x800 };
