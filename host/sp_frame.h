// host/sp_frame.h — the host's part of the client frame: fixed game ticks, the user command and
// the voice levels.
#pragma once

struct usercmd;

extern int sp_voiceLevels[1024];   // each entity's mouth level, read by the client game

// What the client game's system calls read and set.
int SP_LatestCommandNumber();
int SP_CopyUserCommand(int number, usercmd *out);                    // 1
void SP_SetUserCommandValues(int weapon, float sensitivityScale);
