// Animation sets: each body model folder's "animation.cfg" read once into one of the shared sets,
// found again by the folder's name for every later body of the same model.
#include "npc/npc_local.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int AnimNumberForName(const char *name) {
    for (const animName_t &row : animTable)
        if (row.name && Q_stricmp(row.name, name) == 0)
            return row.number;
    return -1;
}

// A number of the file; one beyond the int range stops at its edge rather than wrapping.
int IntToken(const char **cursor) {
    const double value = strtod(COM_Parse(cursor), nullptr);
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return int(-2147483647 - 1);
    return int(value);
}

// The frame times of a playback rate; a rate so small (or not a number at all) that its frame
// time leaves the int range is held at a frame time of a million seconds.
constexpr int SLOWEST_FRAME_MSEC = 1000000000;
int ClampedMsec(double msec) {
    if (!(msec == msec) || msec >= SLOWEST_FRAME_MSEC)
        return SLOWEST_FRAME_MSEC;
    if (msec <= -SLOWEST_FRAME_MSEC)
        return -SLOWEST_FRAME_MSEC;
    return int(msec);
}

void SetRate(animDef_t &anim, float fps) {
    if (fps == 0) {
        anim.frameLerp = anim.initialLerp = 1000;
        return;
    }
    const double lerp = 1000.0 / double(fps);
    anim.frameLerp = ClampedMsec(fps > 0 ? std::ceil(lerp) : std::floor(lerp));
    anim.initialLerp = ClampedMsec(std::ceil(std::fabs(lerp)));
}

void ResetSet(animFileSet_t &set, int loopFrames, bool keepLoops) {
    for (animDef_t &a : set.animations) {
        a.firstFrame = 0;
        a.numFrames = 0;
        if (!keepLoops)
            a.loopFrames = loopFrames;
        a.frameLerp = 100;
        a.initialLerp = 100;
    }
}

void ParseAnimationText(const char *text, const char *path, animFileSet_t &set) {
    COM_BeginParseSession(path);
    const char *cursor = text;
    for (;;) {
        const char *token = COM_Parse(&cursor);
        if (!token[0])
            return;
        const int anim = AnimNumberForName(token);
        if (anim < 0) {
            G_PrintToConsole("^1WARNING: Unknown token %s in %s\n", token, path);
            continue;
        }
        animDef_t &a = set.animations[anim];
        a.firstFrame = IntToken(&cursor);
        a.numFrames = IntToken(&cursor);
        a.loopFrames = IntToken(&cursor);
        SetRate(a, float(atof(COM_Parse(&cursor))));
    }
}

} // namespace

int G_ParseAnimationFile(const char *path) {
    if (numAnimFileSets < 0 || numAnimFileSets >= MAX_ANIM_FILES || !gameImports.OpenFile)
        return 0;
    fileHandle_t f = 0;
    const int length = gameImports.OpenFile(path, &f, FS_READ);
    if (length <= 0) {
        if (f)
            gameImports.CloseFile(f);
        return 0;
    }
    if (length > ANIM_FILE_MAX_LENGTH) {
        G_PrintToConsole("File %s too long\n", path);
        gameImports.CloseFile(f);
        return 0;
    }
    static char text[ANIM_FILE_MAX_LENGTH + 1];
    const int got = gameImports.ReadFromFile(text, length, f);
    text[got > 0 && got <= length ? got : 0] = '\0';
    gameImports.CloseFile(f);

    animFileSet_t &set = animFileSets[numAnimFileSets];
    ResetSet(set, -1, false);
    ParseAnimationText(text, path, set);
    return 1;
}

int G_ParseAnimFileSet(const char *modelPath, int *animFileIndex, int withSounds) {
    char name[MAX_QPATH];
    Q_strncpyz(name, modelPath ? modelPath : "", sizeof name);
    if (char *slash = strchr(name, '/'))
        *slash = '\0';

    for (int i = 0; i < numAnimFileSets; i++) {
        if (Q_stricmp(animFileSets[i].name, name) == 0) {
            *animFileIndex = i;
            if (withSounds)
                CG_LoadAnimSounds(animFileSets[i].name, i);
            return 1;
        }
    }
    if (numAnimFileSets >= MAX_ANIM_FILES)
        G_DropError("G_ParseAnimFileSet: MAX_ANIM_FILES");

    animFileSet_t &set = animFileSets[numAnimFileSets];
    Q_strncpyz(set.name, name, sizeof set.name);
    char path[2 * MAX_QPATH];
    snprintf(path, sizeof path, "models/players/%s/animation.cfg", name);
    if (!G_ParseAnimationFile(path)) {
        set.name[0] = '\0';   // the slot stays free
        *animFileIndex = -1;
        return 0;
    }
    *animFileIndex = numAnimFileSets++;
    if (withSounds)
        CG_LoadAnimSounds(set.name, *animFileIndex);
    return 1;
}

void NPC_ResetAnimationSets() {
    for (animFileSet_t &set : animFileSets)
        ResetSet(set, 0, true);
    // A set whose frames were just emptied must be read again by the next body that asks for it,
    // or every model would stand without animations from the second level on; so the names go
    // too and the sets fill up again in the order the new level asks for them.
    for (animFileSet_t &set : animFileSets)
        set.name[0] = '\0';
    numAnimFileSets = 0;
}
