// host/client/cl_cin.h — the cinematic slots: full-screen movies (the intro, the "cinematic"
// command), in-game movies over a paused game with their fades and skip key, and videos on
// surfaces for the renderer. Frames come from the movie player (host/client/sp_movie.h), placed
// on screen by the flexible-display mode. Main thread only.
#pragma once
#include "shared/q_shared.h"

enum {
    CIN_MAX_SLOTS = 16,
    CIN_SKIP_GRACE_MSEC = 1199,   // an in-game movie swallows keys this long before one skips it
    CIN_FADE_MSEC = 1000,
    CIN_FIRST_FRAME_TRIES = 64,   // advances a starting command waits for the first frame
};

// Slot status.
enum cinStatus_t { FMV_IDLE = 0, FMV_PLAY = 1, FMV_EOF = 2, FMV_LOOPED = 5 };

// Flags of CIN_PlayCinematic.
enum cinFlag_t {
    CIN_system = 1,   // full screen: the client enters the cinematic state and the menus close
    CIN_loop = 2,
    CIN_hold = 4,     // the last frame stays at the end
    CIN_silent = 8,
    CIN_shader = 16,  // a surface texture
    CIN_inGame = 32,  // over the paused game
};

// A name without a folder is looked for in "video"; one without an extension gets ".bik".
// Names other than ".bik" are RoQ files. Videos on surfaces (neither system nor in-game) show
// only their first frame while r_inGameVideo is 0 at their start.
// The handle 0 .. 15, or -1 when the movie cannot be played. No free slot drops to the menu.
int CIN_PlayCinematic(const char *name, int x, int y, int w, int h, int flags);
int CIN_AdvanceCinematic(int handle);   // the renderer's: 2 for a bad handle or an ended slot
int CIN_AdvanceSlot(int handle);        // the slot's status after this frame
int CIN_StopCinematic(int handle);      // ends the slot and frees it; 2
void CIN_DrawSlot(int handle);
void CIN_UploadFrame(int handle);       // the slot's frame into the renderer's scratch image
void CIN_CloseAll();                    // every slot ended, the player's files closed (client end)

// The client's current cinematic: -1 when none.
extern int cl_cinematicHandle;

// Client hooks.
void CL_AdvanceMovie();        // the client frame runs the client's cinematic
void SCR_DrawMovieFrame();     // the screen update draws it
void SCR_StopMovie();          // disconnect and demos end it
int SCR_InGameMovieShowing();
int CL_SkipInGameMovie();      // a key nothing else took: non-zero when the movie swallowed it

void CIN_RegisterCommands();   // "cinematic" and "inGameCinematic"

// What the tests read of a slot.
struct cinSlotView_t {
    char name[MAX_OSPATH];
    int x, y, w, h;
    int status, startTime, fadeDownStart;
    bool looping, holdAtEnd, altersGameState, silent, shader, isMovie, inGame, fadeUp, fadeDown, dirty;
    bool isRoQ, stillFrame;
    int drawWidth, drawHeight;
    const byte *frame;
};
bool CIN_SlotView(int handle, cinSlotView_t *view);   // false for a bad handle

// The clock of the slots, client milliseconds (scaled by timescale); tests set their own.
int (*&CIN_Clock())();
