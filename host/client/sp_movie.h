// host/client/sp_movie.h — the movie player: ".bik" movies of the pak archives, and the engine's
// RoQ cinematics, decoded with FFmpeg into one RGBA frame a slot, sides powers of two, with the
// sound fed into the engine's raw-sample stream 0. It knows nothing of screens or commands; the cinematic slots
// (host/client/cl_cin.h) open the player slot of their own index and advance it with the clock.
// Main thread only.
#pragma once
#include "shared/q_shared.h"

#include <cstdint>

enum {
    FMV_MAX_SLOTS = 16,            // one per cinematic handle
    FMV_MAX_SIDE = 1024,           // the largest frame side the renderer is handed
    FMV_IO_BUFFER = 32768,         // bytes of the demuxer's reads through the file system
    FMV_SAMPLE_BUFFER = 32768,     // 16-bit samples of the sound conversion, shared by all slots
    FMV_PACKETS_PER_CALL = 512,    // one advance never reads more, so a long file cannot stall it
    // One step of the demuxer (the open with its probe of 5 MB, or one packet) that reads more
    // than this finds no movie there: the file ends for it, so no stretch of damage or padding,
    // however long, holds up the game. No packet of a movie the game plays comes near it.
    FMV_MAX_READ_PER_STEP = 8 << 20,
    FMV_AUDIO_LEAD = 6000,         // mixer samples the sound is kept ahead, even with the picture ahead
    FMV_DEFAULT_FPS = 15,          // when the file does not say, or says what no movie has:
    FMV_MIN_FPS = 1, FMV_MAX_FPS = 1000,   // frame rates outside these
    FMV_ROQ_HEADER_SIZE = 8,       // a RoQ file opens with a chunk of this size:
    FMV_ROQ_SIGNATURE_ID = 0x1084, // its id (16 bits, little-endian), then 0xffffffff, then the frame rate
};

// A file name the player takes: longer than ".bik" and ending in it, without regard to case.
bool FMV_IsMovieName(const char *name);

// Opens a movie of the file system in the slot of the handle, closing what it held. Writes the
// frame's size (powers of two, at most 1024 a side; each side halved while cl_VideoUsingLoRes
// is set). False, with the reason logged, when the file is missing, damaged or has no video the
// library decodes.
bool FMV_Open(int handle, const char *path, int *outWidth, int *outHeight);

// RoQ files: the signature their first 8 bytes must hold.
bool FMV_IsRoQHeader(const byte *data, int length);
// As FMV_Open, but the file is read only as RoQ, with FFmpeg's RoQ demuxer: a file without the
// RoQ signature is refused.
bool FMV_OpenRoQ(int handle, const char *path, int *outWidth, int *outHeight);

// Decodes up to the frame the clock asks for: (now - start) x frames per second / 1000. The
// sound, unless noAudio, is kept fed ahead of the mixer. *frame is the slot's RGBA buffer when
// this call decoded a new frame, else null. 1 while playing; 0 once the file ended, failed, or
// for a bad handle.
int FMV_Advance(int handle, int startTime, int now, int noAudio, const byte **frame);

void FMV_Rewind(int handle);   // back to the first frame, the sound started again
void FMV_Stop(int handle);     // closes an open slot
void FMV_Close(int handle);    // frees everything the slot holds and clears it

// What the tests read of a slot.
struct fmvSlotView_t {
    bool active, finished, hasAudio;
    int sourceWidth, sourceHeight, width, height;
    double fps;
    int64_t framesDecoded;
};
bool FMV_SlotView(int handle, fmvSlotView_t *view);

// The sound system as the player reaches it; it starts at the engine's own functions, tests put
// a recorder here.
struct fmvSoundLink_t {
    void (*feedRawSamples)(int stream, int samples, int rate, int width, int channels, const byte *data,
                           float volume, int entityNum);
    void (*updateFrame)();
    int (*rawStreamEnd)(int stream);
    void (*restartRawStream)(int stream);
    int (*mixerTime)();
    int (*mixerRate)();   // 0 while no mixer runs
};
fmvSoundLink_t &FMV_SoundLink();
fmvSoundLink_t FMV_EngineSound();
