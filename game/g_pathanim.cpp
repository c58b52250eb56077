// Path-animation files and their playback. The table is not saved: after a load an entity's
// playback finds its file again by the name in `truv`.
#include "game/g_pathanim.h"
#include "game/g_local.h"
#include "script/q3_interface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

pathAnimFile_t pathAnimFiles[MAX_TRUVS];
int numPathAnimFiles;

enum { TRUV_HEADER = 12, TRUV_PATH = 64 };

int LittleInt(const byte *p) {
    int32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}
float LittleFloat(const byte *p) {
    float v;
    memcpy(&v, p, sizeof v);
    return v;
}

void Vec3_AddTo(float *v, const float *d) { VectorAdd(v, d, v); }

} // namespace

void G_ClearPathAnimFiles() {
    memset(pathAnimFiles, 0, sizeof pathAnimFiles);
    numPathAnimFiles = 0;
}

const pathAnimFile_t *G_PathAnimFile(int id) {
    return id >= 1 && id <= numPathAnimFiles ? &pathAnimFiles[id - 1] : nullptr;
}

int G_OpenPathAnimFile(const char *name) {
    char path[TRUV_PATH];
    if (!name || snprintf(path, sizeof path, "%s/%s.trv", "real_scripts", name) >= int(sizeof path)) {
        // a cut path would name some other file
        G_PrintToConsole("^1Could not open .TRV file '%s'\n", name ? name : "");
        return 0;
    }
    for (int i = 0; i < numPathAnimFiles; i++)
        if (!Q_stricmp(pathAnimFiles[i].path, path))
            return i + 1;
    if (numPathAnimFiles >= MAX_TRUVS) {
        G_PrintToConsole("^1MAX_TRUVS count exceeded.  Skipping load of .TRV '%s'\n", name);
        return 0;
    }

    void *buffer = nullptr;
    const int length = gameImports.LoadWholeFile(path, &buffer);
    if (length <= 0 || !buffer) {
        // An empty file still comes in a buffer (its terminator), and playback asks every frame.
        if (buffer)
            gameImports.FreeWholeFile(buffer);
        G_PrintToConsole("^1Could not open .TRV file '%s'\n", name);
        return 0;
    }
    const byte *data = static_cast<const byte *>(buffer);
    const float count = length >= TRUV_HEADER ? LittleFloat(data + 8) : 0.0f;
    if (length < TRUV_HEADER || memcmp(data, "TRUV", 4) != 0 || LittleInt(data + 4) != 1 || !(count > 0.0f)) {
        G_PrintToConsole("^1Bad header data in .TRV file '%s'\n", name);
        gameImports.FreeWholeFile(buffer);
        return 0;
    }
    // The frames must all be in the file; a short file is refused rather than read past its end.
    const long available = (length - TRUV_HEADER) / long(sizeof(pathAnimFrame_t));
    if (count >= float(available) + 1.0f) {
        // The count is named as the file states it: one past what an int holds has no int value.
        G_PrintToConsole("^1.TRV file '%s' is shorter than its %.0f frames\n", name, double(floorf(count)));
        gameImports.FreeWholeFile(buffer);
        return 0;
    }
    const int n = int(count);
    pathAnimFile_t &file = pathAnimFiles[numPathAnimFiles];
    file.frames = static_cast<pathAnimFrame_t *>(G_Alloc(unsigned(n) * sizeof(pathAnimFrame_t)));
    memcpy(file.frames, data + TRUV_HEADER, size_t(n) * sizeof(pathAnimFrame_t));
    file.numFrames = n;
    file.path = G_PoolString(path);
    gameImports.FreeWholeFile(buffer);
    return ++numPathAnimFiles;
}

void G_RunPathAnimation(gentity *ent) {
    if (!ent->truvNextTime || ent->truvNextTime > level.time)
        return;
    const pathAnimFile_t *file = G_PathAnimFile(G_OpenPathAnimFile(ent->truv));
    if (!file)
        return;   // tried again next tick
    // a frame index from a save or a script beyond this file ends the playback
    if (ent->truvFrame < 0 || ent->truvFrame >= file->numFrames)
        ent->truvFrame = file->numFrames - 1;
    const pathAnimFrame_t &frame = file->frames[ent->truvFrame];
    const int t = level.time;

    if (ent->client) {
        Vec3_AddTo(ent->state.apos.trBase, frame.angleDelta);
        ent->state.apos.trTime = t;
        ent->state.apos.trType = TRJ_STILL_LERP;
        VectorCopy(ent->state.apos.trBase, ent->client->ps.viewangles);
        VectorCopy(ent->state.apos.trBase, ent->currentAngles);
        VectorCopy(ent->state.apos.trBase, ent->state.angles);
        if (ent->NPC)
            ent->NPC->desiredYaw = ent->state.apos.trBase[1];
        Vec3_AddTo(ent->state.pos.trBase, frame.originDelta);
        ent->state.pos.trTime = t;
        ent->state.pos.trType = TRJ_STILL_LERP;
        VectorCopy(ent->state.pos.trBase, ent->client->ps.origin);
        VectorCopy(ent->state.pos.trBase, ent->currentOrigin);
    } else {
        VectorScale(frame.angleDelta, 10.0f, ent->state.apos.trDelta);
        ent->state.apos.trTime = t;
        ent->state.apos.trType = TRJ_STRAIGHT;
        VectorCopy(ent->pos2, ent->state.apos.trBase);
        Vec3_AddTo(ent->pos2, frame.angleDelta);
        VectorScale(frame.originDelta, 10.0f, ent->state.pos.trDelta);
        ent->state.pos.trTime = t;
        ent->state.pos.trType = TRJ_STRAIGHT;
        VectorCopy(ent->pos1, ent->state.pos.trBase);
        Vec3_AddTo(ent->pos1, frame.originDelta);
    }

    if (++ent->truvFrame >= file->numFrames) {
        VectorClear(ent->state.pos.trDelta);
        VectorClear(ent->state.apos.trDelta);
        ent->truvNextTime = 0;
        Q3_FinishTask(ent, TASK_MOVE);
    } else {
        ent->truvNextTime = t + PATH_ANIM_STEP_MSEC;
    }
}
