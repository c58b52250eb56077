// The animation frames of a drawn character's legs and torso (the lerp frames), and the sounds its
// model's "animsounds.cfg" ties to animation frames.
#include "cgame/cg_local.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Advances the legs and torso animations of a drawn character and starts the sounds tied to the
// frames they reach. CG_LoadAnimSounds turns a model's text file into an upper and a lower sound
// table; it reads the set's animations to place the sounds, so those must be filled in first.
// During drawing, CG_PlayerAnimation runs both lerp frames through CG_RunLerpFrame and hands a
// newly stepped frame to CG_PlayAnimSound. One set index selects both the frame data in
// animFileSets and the sounds here, so the two arrays must stay in step.
animSetSounds_t animSetSounds[MAX_ANIM_FILES];

namespace {

enum { MAX_ANIMSOUNDS_FILE = 19998, CHAN_AUTO = 0 };

// A first sound index of -1 marks the end of a table for CG_PlayAnimSound, so entries have to be
// filled from the front without gaps.
void ResetTable(animSound_t *table) {
    for (int i = 0; i < ANIM_SOUNDS_PER_TABLE; i++) {
        table[i].numRandom = 0;
        for (int &s : table[i].soundIndex)
            s = -1;
    }
}

int AnimNumberOf(const char *name) {
    for (const animName_t &a : animTable)
        if (a.name && !Q_stricmp(a.name, name))
            return a.number;
    return -1;
}

// The sound name of one variant: the file's name with its number conversion ("%d", "%i", with an
// optional width such as "%02d") replaced by the variant. The name comes from a data file, so it is
// never used as a format: anything else after a '%' stays as it is written.
void VariantName(const char *pattern, int number, char *out, size_t size) {
    // With "step%02d.wav" and 3 this writes "step03.wav". The test n + 1 < size keeps a byte for
    // the terminator, so size must be at least 1.
    size_t n = 0;
    bool done = false;
    for (const char *p = pattern; *p && n + 1 < size; p++) {
        if (*p == '%' && p[1] == '%') {
            out[n++] = '%';
            p++;
            continue;
        }
        if (*p == '%' && !done) {
            const char *q = p + 1;
            const bool zero = *q == '0';
            int width = 0;
            // Stops once the width has two significant digits, so it is at most 99; snprintf then
            // cuts the result to the digits buffer.
            while (*q >= '0' && *q <= '9' && width < 10)
                width = width * 10 + (*q++ - '0');
            if (*q == 'd' || *q == 'i') {
                char digits[32];
                snprintf(digits, sizeof digits, zero ? "%0*d" : "%*d", width, number);
                for (const char *d = digits; *d && n + 1 < size; d++)
                    out[n++] = *d;
                // Leaves p on the conversion letter, which the loop's own p++ steps over.
                p = q;
                done = true;
                continue;
            }
        }
        out[n++] = *p;
    }
    out[n] = 0;
}

// One UPPERSOUNDS or LOWERSOUNDS block into its table from the table's count on.
void ParseAnimationSndBlock(const char *folder, animSound_t *table, const animDef_t *animations, int *count,
                            const char **text) {
    for (;;) {
        const char *token = COM_Parse(text);
        if (!token[0])
            return;
        if (!strcmp(token, "{"))
            break;
    }
    for (;;) {
        const char *token = COM_Parse(text);
        if (!token[0] || !strcmp(token, "}"))
            return;
        const int anim = AnimNumberOf(token);
        if (anim < 0) {
            CG_PrintMessage("^3WARNING: Unknown token %s in animSound file %s\n", token, folder);
            continue;
        }
        // The five fields of a skipped entry still have to be read, or the next one would be taken
        // for an animation name.
        if (animations[anim].numFrames == 0) {
            CG_PrintMessage("^3WARNING: %s animsounds.cfg: anim %s not used by this model\n", folder, token);
            for (int i = 0; i < 5; i++)
                COM_Parse(text);
            continue;
        }
        // In file order: frame offset, sound name, lowest and highest variant, probability. They
        // are copied because the next COM_Parse call reuses its token buffer.
        char fields[5][64];
        for (int i = 0; i < 5; i++) {
            token = COM_Parse(text);
            if (!token[0])
                return;
            Q_strncpyz(fields[i], token, sizeof fields[i]);
        }
        // A table holds 64 sounds; the rest of a longer block is reported and left out rather
        // than written past the table.
        if (*count >= ANIM_SOUNDS_PER_TABLE) {
            CG_PrintMessage("^3WARNING: %s animsounds.cfg: more than %d sounds in one block, %s left out\n", folder,
                            ANIM_SOUNDS_PER_TABLE, BG_AnimName(anim));
            continue;
        }
        animSound_t &entry = table[*count];
        // The file counts frames from the animation's start, the table from the model's: offset 5
        // in an animation starting at 200 is stored as 205, which compares directly with a lerp
        // frame's frame.
        entry.keyFrame = animations[anim].firstFrame + atoi(fields[0]);
        const int lowest = atoi(fields[2]), highest = atoi(fields[3]);
        if (lowest && highest) {
            // numRandom ends as the highest variant index, not the count: variants 1 to 3 fill
            // slots 0 to 2 and leave 2 here.
            entry.numRandom = -1;
            for (int d = 0; lowest + d <= highest && d < ANIM_SOUND_VARIANTS; d++) {
                char name[MAX_QPATH];
                VariantName(fields[1], lowest + d, name, sizeof name);
                entry.soundIndex[d] = cgi_RegisterSound(name);
                entry.numRandom = d;
            }
        } else {
            // A sound that fails to register is stored as 0, not -1, so the entry stays silent
            // without ending the table early.
            entry.soundIndex[0] = cgi_RegisterSound(fields[1]);
            if (!entry.soundIndex[0])
                CG_PrintMessage("^1ParseAnimationSndBlock: sound %s does not exist (animsound.cfg %s)!\n", fields[1],
                                folder);
            entry.numRandom = 0;
        }
        entry.probability = atoi(fields[4]);
        (*count)++;
    }
}

const clientInfo_t *ClientInfoOf(const centity_t *cent) {
    return cent->gent && cent->gent->client ? &cent->gent->client->clientInfo : nullptr;
}

} // namespace

int CG_CheckAnimSetIndex(int index) {
    if (index >= 0 && index < MAX_ANIM_FILES)
        return 1;
    G_PrintToConsole("^1Bad animFileIndex: %d\n", index);
    return 0;
}

void CG_LoadAnimSounds(const char *modelFolder, int setIndex) {
    if (!CG_CheckAnimSetIndex(setIndex))
        return;
    animSetSounds_t &set = animSetSounds[setIndex];
    if (set.loaded)
        return;
    // Set before the file is opened, so a missing or overlong file is not tried again until
    // CG_ResetAnimSounds. The tables are emptied first too, which leaves such a set silent.
    set.loaded = 1;
    ResetTable(set.upper);
    ResetTable(set.lower);

    char path[MAX_QPATH * 2];
    snprintf(path, sizeof path, "models/players/%s/animsounds.cfg", modelFolder);
    fileHandle_t f = 0;
    const int length = cgi_OpenFile(path, &f, FS_READ);
    if (length <= 0) {
        if (f)
            cgi_CloseFile(f);
        return;
    }
    if (length > MAX_ANIMSOUNDS_FILE) {
        CG_PrintMessage("File %s too long\n", path);
        cgi_CloseFile(f);
        return;
    }
    // One byte more than the longest accepted file, for the terminator COM_Parse relies on.
    static char text[MAX_ANIMSOUNDS_FILE + 1];
    cgi_ReadFromFile(text, length, f);
    text[length] = 0;
    cgi_CloseFile(f);

    const animDef_t *animations = animFileSets[setIndex].animations;
    // Kept across blocks, so a second block of the same kind adds to its table instead of
    // overwriting it.
    int upperCount = 0, lowerCount = 0;
    const char *p = text;
    for (;;) {
        const char *token = COM_Parse(&p);
        if (!token[0])
            break;
        if (!Q_stricmp(token, "UPPERSOUNDS"))
            ParseAnimationSndBlock(modelFolder, set.upper, animations, &upperCount, &p);
        else if (!Q_stricmp(token, "LOWERSOUNDS"))
            ParseAnimationSndBlock(modelFolder, set.lower, animations, &lowerCount, &p);
    }
}

// Clears just the loaded marks; the old entries stay in the tables until CG_LoadAnimSounds runs
// for that set again.
void CG_ResetAnimSounds() {
    for (int i = 0; i < numAnimFileSets && i < MAX_ANIM_FILES; i++)
        animSetSounds[i].loaded = 0;
}

void CG_SetLerpFrameAnimation(const clientInfo_t *ci, lerpFrame_t *lf, int animation) {
    // Stored with its toggle bit, so the same animation with the bit flipped counts as a change in
    // CG_RunLerpFrame and starts over.
    lf->animationNumber = animation;
    const int number = animation & ~ANIM_TOGGLEBIT;
    if (number < 0 || number >= MAX_ANIMATIONS)
        CG_ErrorMessage("Bad animation number: %i", number);
    if (!CG_CheckAnimSetIndex(ci->animFileIndex))
        CG_ErrorMessage("Bad animFileIndex: %i", ci->animFileIndex);
    const animDef_t *anim = &animFileSets[ci->animFileIndex].animations[number];
    lf->animation = anim;
    // Counted from the frame being blended to, not from now: with frameTime 1000 and initialLerp
    // 100, the new animation's first frame is reached at 1100.
    lf->animationTime = lf->frameTime + anim->initialLerp;
    if (cg_debuganim.integer)
        CG_PrintMessage("Anim: %i\n", number);
}

// The model blends from oldFrame at oldFrameTime to frame at frameTime. Returns 1 when this call
// stepped to a new target, which is what lets the caller start a frame's sound.
int CG_RunLerpFrame(const clientInfo_t *ci, lerpFrame_t *lf, int animation, int entityNum, float) {
    if (!cg_animspeed.integer) {
        lf->oldFrame = lf->frame = 0;
        lf->backlerp = 0;
        return 0;
    }
    if (animation != lf->animationNumber || !lf->animation)
        CG_SetLerpFrameAnimation(ci, lf, animation);

    int newFrame = 0;
    if (cg.time >= lf->frameTime) {
        lf->oldFrame = lf->frame;
        lf->oldFrameTime = lf->frameTime;
        const animDef_t *anim = lf->animation;
        // The sign of frameLerp is the direction and its size the milliseconds per frame.
        int lerp = abs(anim->frameLerp);
        const int number = animation & ~ANIM_TOGGLEBIT;
        if (entityNum == 0 && (number == TORSO_DROPWEAP1 || number == TORSO_RAISEWEAP1))
            lerp = 50;   // the player's weapon change keeps its own pace
        int f;
        if (cg.time < lf->animationTime) {
            lf->frameTime = lf->animationTime;
            f = 0;
        } else {
            // The frame follows from elapsed time: with animationTime 1000, oldFrameTime 1100 and
            // lerp 50, the target is 1150 and f is 3.
            lf->frameTime = lf->oldFrameTime + lerp;
            f = lerp > 0 ? (lf->frameTime - lf->animationTime) / lerp : 0;   // a rate of 0 holds the first frame
        }
        const int n = anim->numFrames, loop = anim->loopFrames;
        if (f >= n) {
            if (loop == -1) {
                f = n > 0 ? n - 1 : 0;
                lf->frameTime = cg.time;
            } else if (n == loop || loop < 0 || loop > n) {
                // A loop that starts at or past the end would run into the next animation's
                // frames; such a set loops the whole animation, and an empty one stays on its first.
                f = n > 0 ? (f - n) % n : 0;
            } else {
                // Repeats the frames from loop on: with n 10 and loop 4, an f of 12 becomes 4 + 2
                // % 6 = 6. The branch above keeps n - loop above 0.
                f = loop + (f - n) % (n - loop);
            }
        }
        // Backward play counts down from the last frame: ten frames from 200 on give 209 for f 0
        // and 200 for f 9.
        lf->frame = anim->frameLerp < 0 ? anim->firstFrame + n - 1 - f : anim->firstFrame + f;
        newFrame = 1;
        // After a long gap between draws the target may already be past; moving it to now makes
        // backlerp 0 and times the next step from here.
        if (cg.time > lf->frameTime) {
            lf->frameTime = cg.time;
            if (cg_debuganim.integer)
                CG_PrintMessage("Clamp lf->frameTime\n");
        }
    }

    if (lf->frameTime > cg.time + 200)
        lf->frameTime = cg.time;
    // With the clamps above, oldFrameTime <= cg.time <= frameTime holds here, which keeps backlerp
    // between 0 and 1.
    if (lf->oldFrameTime > cg.time)
        lf->oldFrameTime = cg.time;
    // The share of oldFrame still shown: from 1000 to 1100, at 1025, it is 0.75.
    lf->backlerp = lf->frameTime == lf->oldFrameTime
                       ? 0
                       : 1 - float(cg.time - lf->oldFrameTime) / float(lf->frameTime - lf->oldFrameTime);
    return newFrame;
}

void CG_ClearLerpFrame(const clientInfo_t *ci, lerpFrame_t *lf, int animation) {
    // Must come before CG_SetLerpFrameAnimation, which derives animationTime from frameTime.
    lf->frameTime = lf->oldFrameTime = cg.time;
    CG_SetLerpFrameAnimation(ci, lf, animation);
    const animDef_t *anim = lf->animation;
    lf->frame = lf->oldFrame = anim->frameLerp < 0 ? anim->firstFrame + anim->numFrames : anim->firstFrame;
}

void CG_ResetPlayerAnimation(centity_t *cent, const clientInfo_t *ci) {
    if (!ci || ci->animFileIndex < 0 || ci->animFileIndex >= MAX_ANIM_FILES)
        return;   // a character without an animation set starts its frames when it gets one
    CG_ClearLerpFrame(ci, &cent->legs, cent->currentState.legsAnim);
    CG_ClearLerpFrame(ci, &cent->torso, cent->currentState.torsoAnim);
}

void CG_PlayerAnimation(centity_t *cent, int *legsOld, int *legs, float *legsBackLerp, int *torsoOld, int *torso,
                        float *torsoBackLerp) {
    const clientInfo_t *ci = ClientInfoOf(cent);
    if (cg_noplayeranims.integer || !ci) {
        *legsOld = *legs = *torsoOld = *torso = 0;
        *legsBackLerp = *torsoBackLerp = 0;
        return;
    }
    gentity *s = cent->gent;
    const playerState &ps = s->client->ps;
    const int number = s->state.number;

    // The legs run on the bare number, so a flipped toggle bit alone restarts the torso but not
    // the legs.
    int legsAnim = ps.legsAnim & ~ANIM_TOGGLEBIT;
    if (cent->legs.yawing) {
        const int turn = BG_LegsTurnAnimFor(s, legsAnim);
        if (turn != -1)
            legsAnim = turn;
    }
    if (CG_RunLerpFrame(ci, &cent->legs, legsAnim, number, 1) && CG_CheckAnimSetIndex(ci->animFileIndex))
        CG_PlayAnimSound(animSetSounds[ci->animFileIndex].lower, cent->legs.frame, cent->currentState.number);
    *legsOld = cent->legs.oldFrame;
    *legs = cent->legs.frame;
    *legsBackLerp = cent->legs.backlerp;

    if (CG_RunLerpFrame(ci, &cent->torso, ps.torsoAnim, number, 1) && CG_CheckAnimSetIndex(ci->animFileIndex))
        CG_PlayAnimSound(animSetSounds[ci->animFileIndex].upper, cent->torso.frame, cent->currentState.number);
    *torsoOld = cent->torso.oldFrame;
    *torso = cent->torso.frame;
    *torsoBackLerp = cent->torso.backlerp;
}

// The first entry for a frame decides alone: if its probability roll fails, later entries with the
// same frame are not tried.
void CG_PlayAnimSound(const animSound_t *table, int frame, int entityNum) {
    if (entityNum == 0 && !cg_thirdPerson.integer)
        return;   // the player's own body is not heard in first person
    for (int i = 0; i < ANIM_SOUNDS_PER_TABLE && table[i].soundIndex[0] != -1; i++) {
        const animSound_t &entry = table[i];
        if (entry.keyFrame != frame)
            continue;
        // Scales a 15-bit random number to 0..numRandom: with numRandom 2, 16384 gives 49152 >> 15
        // = 1 and 32767 gives 2.
        const int variant = ((entry.numRandom + 1) * (rand() & 0x7fff)) >> 15;
        // The roll is 0 to 99, so a probability of 30 plays on rolls 0 to 29; 0 skips the roll and
        // plays each time.
        if (entry.probability && entry.probability <= ((rand() & 0x7fff) * 100) >> 15)
            return;
        const int sound = entry.soundIndex[variant];
        if (sound && sound != -1)
            cgi_StartSound(nullptr, entityNum, CHAN_AUTO, sound);
        return;
    }
}
