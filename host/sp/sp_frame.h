// host/sp/sp_frame.h — the host's part of the client frame: fixed game ticks, the user command and
// the voice levels.
#pragma once

struct usercmd;

extern int sp_voiceLevels[1024];   // each entity's mouth level, read by the client game

// What the client game's system calls read and set.
int SP_LatestCommandNumber();
int SP_CopyUserCommand(int number, usercmd *out);                    // 1
void SP_SetUserCommandValues(int weapon, float sensitivityScale);
void SP_StartTalking(int entityNum, int lengthMsec);   // a voice sound started: the mouth moves at once

enum { SP_TICK_MSEC = 50, SP_MAX_FRAME_MSEC = 100 };

// The level's clock and counters; every level start resets them (SP_ResetFrameState) except
// g_levelTime, which the level code sets.
extern int g_levelTime;
extern int hostCommandNumber;
extern int firstSnapshotTime;
extern int drawAccumulator;
extern int deferredCheckpoint;   // a checkpoint save that waits for a cutscene to end

void SP_ResetFrameState();
void SP_UpdateVoiceLevels();
usercmd *SP_HostUserCommand();
void SP_ZeroHostUserCommand(int serverTime);

// Once per screen field while the level is live: ticks, then the client game's draw.
void SP_DrawFrame(int serverTime, int stereo);
int SP_IsPaused();
void SP_CopyClientCommand();

// The clock SP_DrawFrame and the loading screen read; tests replace it. Null: the engine clock.
void SP_SetFrameClock(int (*now)());
int SP_FrameClockNow();

// The host's screen field as the client frame hook runs it: watchdog, loading screen or the
// level's frame. SP_InstallFrameHooks puts it and the host's commands into the engine frame.
void SP_ClientFrame(int msec);
void SP_InstallFrameHooks();
