// game/g_pathanim.h — path-animation files: recorded position and angle steps of 100 ms that
// scripts play on entities and the client game on its cinematic camera.
#pragma once
#include "shared/g_records.h"

enum { MAX_TRUVS = 16, PATH_ANIM_STEP_MSEC = 100 };

struct pathAnimFrame_t {
    vec3_t originDelta;   // units moved in this step
    vec3_t angleDelta;    // degrees turned in this step: pitch, yaw, roll
};
static_assert(sizeof(pathAnimFrame_t) == 24, "a frame as the file holds it");

struct pathAnimFile_t {
    char *path;            // pooled: folder, name and extension
    int numFrames;
    pathAnimFrame_t *frames;   // in the level pool
};

int G_OpenPathAnimFile(const char *name);          // the file's id, 0 on failure
const pathAnimFile_t *G_PathAnimFile(int id);      // null for 0 or an id not loaded
void G_ClearPathAnimFiles();                       // a fresh library starts empty; tests reuse one
