// shared/snapshot.h — what the host builds for the client game after every tick: the snapshot
// and the game state of configstrings.
#pragma once
#include "shared/bg_public.h"

enum { MAX_CONFIGSTRINGS = 1024, MAX_GAMESTATE_CHARS = 16000, SNAPSHOT_RING = 4 };

struct snapshot {
    int reserved0[2];           // always 0
    int serverTime;
    byte areamask[32];          // always 0: every area visible
    int commandNumber;
    playerState ps;
    int numEntities;
    entityState entities[MAX_GENTITIES];
    int reserved1[3];           // always 0
    int serverCommandSequence;
};
static_assert(sizeof(snapshot) == 238180, "snapshot copied by the client game as one block");

struct gameState {
    int offsets[MAX_CONFIGSTRINGS];   // offset 0 is the empty string
    char data[MAX_GAMESTATE_CHARS];
    int dataCount;
};
static_assert(sizeof(gameState) == 20100, "game state");

// Configstrings the server game writes for the client game.
enum {
    CS_MUSIC = 2,
    CS_MESSAGE = 3,
    CS_ITEMS = 4,
    CS_AMBIENT_SET = 5,
    CS_MODELS = 10,
    CS_SOUNDS = 266,
    CS_PLAYERS = 522,
    MAX_MODELS = 256,
    MAX_SOUNDS = 256,
};
