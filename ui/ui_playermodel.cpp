// The player-model display: registration of the three body models with their skins and
// animation file, the animation state machine run once a frame, and the scene built from it.
#include "ui/ui_playermodel.h"
#include "ui/ui_draw.h"
#include "ui/ui_weapons.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Shows an animated player figure inside a menu rectangle. A caller first sets the model, which
// registers all parts and resets the state, then sets poses and weapons as it likes, and draws
// once a frame. Setting a state only records wishes or starts an animation; the draw applies a due
// weapon change, turns the body parts, runs the leg and torso timers, picks the frames and chains
// the parts together by their tags. Changes that cannot happen at once, such as a new pose during
// a jump or a weapon swap, wait in pending fields that the timers pick up later.
static_assert(BOTH_STAND1 == 62 && BOTH_STAND2 == 77 && BOTH_ATTACK1 == 51 && BOTH_ATTACK2 == 52 &&
                  BOTH_GESTURE1 == 116 && BOTH_JUMP1 == 228 && BOTH_LAND1 == 230 && TORSO_DROPWEAP1 == 310 &&
                  TORSO_RAISEWEAP1 == 313 && LEGS_TURN1 == 373,
              "the animation numbers the display plays");

namespace {

enum {
    JUMP_MS = 1000, LAND_MS = 130, WEAPON_DELAY_MS = 250, WEAPON_SWITCH_MS = 300, ATTACK_MS = 500,
    GESTURE_MS = 2300, MUZZLE_FLASH_MS = 20, RENDER_FLAGS = 192,
};
enum { PITCH = 0, YAW = 1 };
constexpr float JUMP_HEIGHT = 56;
constexpr float SWING_SPEED = 0.3f;

int displayTime;   // the time of the last draw: weapon changes asked for in between count from it

// The remainder keeps the sign of its input, so -90 stays -90 and needs the extra turn to become
// 270.
float AngleMod(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Gives the short way round from b to a, between -180 and 180: 350 minus 10 is 340, which becomes
// -20.
float AngleSubtract(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

void AnglesToAxis(const vec3_t angles, vec3_t axis[3]) {
    vec3_t right;
    AngleVectors(angles, axis[0], right, axis[2]);
    // The second axis points left while AngleVectors delivers right, hence the sign change.
    VectorScale(right, -1.0f, axis[1]);
}

// The result is written while the inputs are still being read, so out must not be the same matrix
// as a or b.
void MatrixMultiply(const vec3_t a[3], const vec3_t b[3], vec3_t out[3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// The toggle bit only marks a restart, so it has to be masked off before a number is compared or
// used as an index.
int Animation(int number) { return number & ~ANIM_TOGGLEBIT; }
// Flips the toggle bit so that playing the same animation again still yields a different value,
// which the frame code takes as a new start. The number passed in must not carry the bit itself,
// or the flip could be lost.
int Restarted(int current, int anim) { return ((current & ANIM_TOGGLEBIT) ^ ANIM_TOGGLEBIT) | anim; }

// The model and skin of "model/skin", "default" without a skin.
void SplitModel(const char *text, char *model, char *skin) {
    // Both output buffers must hold MAX_QPATH characters. "vessik/default" is first copied whole,
    // then cut at the first slash into "vessik" and "default".
    Q_strncpyz(model, text, MAX_QPATH);
    char *slash = strchr(model, '/');
    if (slash) {
        *slash = 0;
        Q_strncpyz(skin, slash + 1, MAX_QPATH);
    } else {
        Q_strncpyz(skin, "default", MAX_QPATH);
    }
}

int LoadSkin(const char *model, const char *part, const char *skin) {
    char name[MAX_QPATH];
    Com_sprintf(name, sizeof name, "models/players/%s/%s_%s.skin", model, part, skin);
    // A negative handle is turned positive, so only 0 is left to mean failure.
    return std::abs(ui.LoadSkin(name));
}

// All three fields are written even when one skin fails, so a retry with another skin replaces the
// whole set. Without a head its skin is 0 and does not count as a failure.
bool LoadSkins(uiPlayerInfo_t *pi, const char *model, const char *skin, const char *head, const char *headSkin) {
    pi->legsSkin = LoadSkin(model, "lower", skin);
    pi->torsoSkin = LoadSkin(model, "upper", skin);
    pi->headSkin = head ? LoadSkin(head, "head", headSkin) : 0;
    return pi->legsSkin && pi->torsoSkin && (!head || pi->headSkin);
}

// Stops at the first part that fails and leaves the handles loaded so far in place; the caller
// clears the models when this returns false.
bool RegisterModels(uiPlayerInfo_t *pi, const char *modelText, const char *headText) {
    char model[MAX_QPATH], skin[MAX_QPATH], head[MAX_QPATH], headSkin[MAX_QPATH], name[MAX_QPATH];
    SplitModel(modelText, model, skin);
    Com_sprintf(name, sizeof name, "models/players/%s/lower.mdr", model);
    pi->legsModel = ui.LoadModel(name);
    if (!pi->legsModel) {
        UI_Printf("Failed to load model file %s\n", name);
        return false;
    }
    Com_sprintf(name, sizeof name, "models/players/%s/upper.mdr", model);
    pi->torsoModel = ui.LoadModel(name);
    if (!pi->torsoModel) {
        UI_Printf("Failed to load model file %s\n", name);
        return false;
    }
    // A null head or the name "NONE" gives a figure without a head, and that is no error.
    const bool withHead = headText && Q_stricmp(headText, "NONE") != 0;
    if (withHead) {
        SplitModel(headText, head, headSkin);
        Com_sprintf(name, sizeof name, "models/players/%s/head.md3", head);
        pi->headModel = ui.LoadModel(name);
        if (!pi->headModel) {
            UI_Printf("Failed to load model file %s\n", name);
            return false;
        }
    }
    // If any requested skin is missing, body and head both fall back to "default", even when only
    // one of them failed.
    if (!LoadSkins(pi, model, skin, withHead ? head : nullptr, headSkin) &&
        !LoadSkins(pi, model, "default", withHead ? head : nullptr, "default")) {
        UI_Printf("Failed to load skin file: %s : %s\n", model, skin);
        return false;
    }
    Com_sprintf(name, sizeof name, "models/players/%s/animation.cfg", model);
    if (!UI_ParseAnimationFile(name, pi->animations)) {
        UI_Printf("Failed to load animation file %s\n", name);
        return false;
    }
    return true;
}

// Only the jump gets its duration here. Other timed leg animations need their timer set by the
// caller after this call, as the landing does.
void ForceLegsAnim(uiPlayerInfo_t *pi, int anim) {
    pi->legsAnim = Restarted(pi->legsAnim, anim);
    if (anim == BOTH_JUMP1)
        pi->legsAnimationTimer = JUMP_MS;
}

// Gestures and attacks bring their own duration; for anything else the timer keeps the value it
// had, which is why weapon switching sets it separately.
void ForceTorsoAnim(uiPlayerInfo_t *pi, int anim) {
    pi->torsoAnim = Restarted(pi->torsoAnim, anim);
    if (anim == BOTH_GESTURE1)
        pi->torsoAnimationTimer = GESTURE_MS;
    else if (anim == BOTH_ATTACK1 || anim == BOTH_ATTACK2)
        pi->torsoAnimationTimer = ATTACK_MS;
}

void SetLegsAnim(uiPlayerInfo_t *pi, int anim) {
    // A waiting request wins over the animation asked for and is used up, so the argument is just
    // the default for when nothing waits.
    if (pi->pendingLegsAnim) {
        anim = pi->pendingLegsAnim;
        pi->pendingLegsAnim = 0;
    }
    ForceLegsAnim(pi, anim);
}

void SetTorsoAnim(uiPlayerInfo_t *pi, int anim) {
    if (pi->pendingTorsoAnim) {
        anim = pi->pendingTorsoAnim;
        pi->pendingTorsoAnim = 0;
    }
    ForceTorsoAnim(pi, anim);
}

void LegsSequencing(uiPlayerInfo_t *pi) {
    // The timers count down by frame time and stop at 0, which the tests below read as finished.
    pi->legsAnimationTimer -= uis.frametime;
    if (pi->legsAnimationTimer < 0)
        pi->legsAnimationTimer = 0;
    const int anim = Animation(pi->legsAnim);
    if (anim == BOTH_JUMP1) {
        // When the jump ends the landing starts and the torso is released too, taking up a pending
        // animation if there is one.
        if (pi->legsAnimationTimer == 0) {
            pi->jumpHeight = 0;
            ForceLegsAnim(pi, BOTH_LAND1);
            pi->legsAnimationTimer = LAND_MS;
            SetTorsoAnim(pi, BOTH_STAND1);
        } else {
            // Half a sine wave over the 1000 ms: with 500 ms left the height is at its peak of 56,
            // and it is 0 at both ends.
            pi->jumpHeight = JUMP_HEIGHT * std::sin(float(JUMP_MS - pi->legsAnimationTimer) * float(M_PI) / float(JUMP_MS));
        }
        return;
    }
    // After 130 ms of landing the legs take the pose requested during the jump, or stand if none
    // was.
    if (anim == BOTH_LAND1 && pi->legsAnimationTimer == 0)
        SetLegsAnim(pi, BOTH_STAND1);
}

void SetWeapon(uiPlayerInfo_t *pi, int weapon) {
    pi->currentWeapon = weapon;
    // The models are cleared first because the weapon loader returns without touching them when it
    // has no model name, and the old weapon would stay in the hand.
    pi->weaponModel = pi->flashModel = 0;
    VectorClear(pi->flashDlightColor);
    if (weapon > 0 && weapon < WP_NUM_WEAPONS)
        UI_PlayerDisplayWeapon(pi, weapon);
}

void TorsoSequencing(uiPlayerInfo_t *pi) {
    pi->torsoAnimationTimer -= uis.frametime;
    if (pi->torsoAnimationTimer < 0)
        pi->torsoAnimationTimer = 0;
    const int anim = Animation(pi->torsoAnim);
    // This comes before the timer check, so a weapon change cuts short an attack or gesture. While
    // a drop is already running it is not restarted.
    if (pi->weapon != pi->currentWeapon && anim != TORSO_DROPWEAP1) {
        pi->torsoAnimationTimer = WEAPON_SWITCH_MS;
        ForceTorsoAnim(pi, TORSO_DROPWEAP1);
        return;
    }
    if (pi->torsoAnimationTimer > 0)
        return;
    // The model changes between the two halves, after 300 ms of lowering and before 300 ms of
    // raising. It takes the weapon wanted now, so a further change made during the drop is picked
    // up as well.
    if (anim == TORSO_DROPWEAP1) {
        SetWeapon(pi, pi->weapon);
        pi->torsoAnimationTimer = WEAPON_SWITCH_MS;
        ForceTorsoAnim(pi, TORSO_RAISEWEAP1);
        return;
    }
    if (anim == BOTH_ATTACK1 || anim == BOTH_ATTACK2 || anim == BOTH_GESTURE1 || anim == TORSO_RAISEWEAP1)
        SetTorsoAnim(pi, BOTH_STAND1);
}

// Swings the angle toward its destination once it is more than the tolerance away, faster the
// further it is, and never leaves it more than the clamp away.
void SwingAngle(float destination, float swingTolerance, float clampTolerance, float speed, float *angle, int *swinging) {
    // A resting part ignores small differences, which keeps the figure from twitching with every
    // small turn of the view.
    if (!*swinging) {
        const float swing = AngleSubtract(*angle, destination);
        if (swing > swingTolerance || swing < -swingTolerance)
            *swinging = 1;
    }
    if (*swinging) {
        const float swing = AngleSubtract(destination, *angle);
        float scale = std::fabs(swing);
        // With tolerance 40, speed 0.3 and a 20 ms frame, a gap of 60 degrees closes by 12, a gap
        // of 30 by 6 and a gap of 10 by 3.
        scale = scale < swingTolerance * 0.5f ? 0.5f : scale < swingTolerance ? 1.0f : 2.0f;
        float move = float(uis.frametime) * scale * speed;
        if (swing >= 0) {
            // The step is cut to the remaining gap so it cannot overshoot and swing back and
            // forth; reaching the target also ends the swing.
            if (move >= swing) {
                move = swing;
                *swinging = 0;
            }
        } else {
            move = -move;
            if (move <= swing) {
                move = swing;
                *swinging = 0;
            }
        }
        *angle = AngleMod(*angle + move);
    }
    // The gap is measured again after the move. With a clamp of 90, a destination of 180 and an
    // angle of 80, the gap of 100 is too wide and the angle is set to 91, one degree inside the
    // limit.
    const float swing = AngleSubtract(destination, *angle);
    if (swing > clampTolerance)
        *angle = AngleMod(destination - (clampTolerance - 1));
    else if (swing < -clampTolerance)
        *angle = AngleMod(destination + (clampTolerance - 1));
}

// The legs turn toward the direction of movement seen from the view: 0 straight, 22 diagonal,
// 45 sideways.
float MoveDirAdjustment(const uiPlayerInfo_t *pi) {
    // Only the difference between view and movement matters. A relative yaw of -45 gives positive
    // x and negative y and returns 22; a relative yaw of 90 gives y alone and returns -45.
    vec3_t relative, move;
    VectorSubtract(pi->viewAngles, pi->moveAngles, relative);
    AngleVectors(relative, move, nullptr, nullptr);
    // Sines and cosines of right angles are not exactly 0 in floating point; without this snap a
    // pure sidestep would be taken for a diagonal.
    if (std::fabs(move[0]) < 0.01f)
        move[0] = 0;
    if (std::fabs(move[1]) < 0.01f)
        move[1] = 0;
    if (move[1] == 0 && move[0] > 0)
        return 0;
    if (move[1] < 0 && move[0] > 0)
        return 22;
    if (move[1] < 0 && move[0] == 0)
        return 45;
    // For backward diagonals the sign is the reverse of the forward ones, since the legs then
    // point opposite to the travel.
    if (move[1] < 0 && move[0] < 0)
        return -22;
    if (move[1] == 0 && move[0] < 0)
        return 0;
    if (move[1] > 0 && move[0] < 0)
        return 22;
    if (move[1] > 0 && move[0] == 0)
        return -45;
    return move[1] == 0 && move[0] == 0 ? 0 : -22;
}

void PlayerAngles(uiPlayerInfo_t *pi, vec3_t legs[3], vec3_t torso[3], vec3_t head[3]) {
    vec3_t headAngles, legsAngles = { 0, 0, 0 }, torsoAngles = { 0, 0, 0 };
    VectorCopy(pi->viewAngles, headAngles);
    headAngles[YAW] = AngleMod(headAngles[YAW]);
    // Unless both halves stand idle, the swings are switched on by force, so an acting figure
    // follows the view without waiting for the tolerance to be exceeded.
    if (Animation(pi->legsAnim) != BOTH_STAND1 || Animation(pi->torsoAnim) != BOTH_STAND1) {
        pi->torso.yawing = 1;
        pi->torso.pitching = 1;
        pi->legs.yawing = 1;
    }
    const float adjust = MoveDirAdjustment(pi);
    // The torso takes a quarter of the leg adjustment: a diagonal of 22 turns it by 5.5.
    SwingAngle(headAngles[YAW] + 0.25f * adjust, 25, 90, SWING_SPEED, &pi->torso.yawAngle, &pi->torso.yawing);
    SwingAngle(headAngles[YAW] + adjust, 40, 90, SWING_SPEED, &pi->legs.yawAngle, &pi->legs.yawing);
    torsoAngles[YAW] = pi->torso.yawAngle;
    legsAngles[YAW] = pi->legs.yawAngle;
    // Pitch is made signed before scaling: 350 means -10 and gives -7.5, whereas three quarters of
    // 350 would point elsewhere.
    const float pitch = headAngles[PITCH] > 180 ? headAngles[PITCH] - 360 : headAngles[PITCH];
    SwingAngle(pitch * 0.75f, 15, 30, 0.1f, &pi->torso.pitchAngle, &pi->torso.pitching);
    torsoAngles[PITCH] = pi->torso.pitchAngle;
    // This comes after both swings have used the view yaw, so the cursor passing the limit turns
    // the head alone.
    if (pi->lookLimit && uis.cursorx > pi->lookLimit)
        headAngles[YAW] = -45;
    // Each part's angles relative to the part it hangs on.
    for (int i = 0; i < 3; i++) {
        const float h = headAngles[i], t = torsoAngles[i];
        // Every part is later multiplied by its parent's axis, so absolute angles would be applied
        // twice. Yaws of 200, 190 and 180 for head, torso and legs become 10, 10 and 180.
        headAngles[i] = AngleSubtract(h, t);
        torsoAngles[i] = AngleSubtract(t, legsAngles[i]);
    }
    AnglesToAxis(legsAngles, legs);
    AnglesToAxis(torsoAngles, torso);
    AnglesToAxis(headAngles, head);
}

void RunLerpFrame(uiPlayerInfo_t *pi, uiLerpFrame_t *lf, int newAnimation, int time) {
    // The comparison includes the toggle bit, so a restart of the same animation counts as a
    // change.
    if (newAnimation != lf->animationNumber || !lf->animation) {
        lf->animationNumber = newAnimation;
        const int anim = Animation(newAnimation);
        if (anim < 0 || anim >= MAX_ANIMATIONS)
            UI_Errorf(ERR_FATAL, "Bad animation number: %i", anim);
        lf->animation = &pi->animations[anim];
        // The new animation starts one initial lerp after the frame now being shown, so the figure
        // blends from its present pose instead of snapping.
        lf->animationTime = lf->frameTime + lf->animation->initialLerp;
    }
    const animDef_t *anim = lf->animation;
    // Once the target frame's time is reached it becomes the old frame and a new target is chosen;
    // until then only the blend below changes.
    if (time >= lf->frameTime) {
        lf->oldFrame = lf->frame;
        lf->oldFrameTime = lf->frameTime;
        const int lerp = std::abs(anim->frameLerp);
        if (lerp == 0) {
            // A table row with no frame time holds its first frame.
            lf->frame = anim->firstFrame;
            lf->frameTime = time;
        } else {
            lf->frameTime = time < lf->animationTime ? lf->animationTime : lf->oldFrameTime + lerp;
            // With 50 ms a frame, a start at 1000 and a new frame time of 1150, this gives frame
            // 3.
            int f = (lf->frameTime - lf->animationTime) / lerp;
            const int count = anim->numFrames;
            if (f >= count) {
                // loopFrames serves as the frame to loop back to. With 10 frames and a value of 4
                // the cycle is 6 long, so position 12 becomes 4 + 2 = 6; a value of 0 repeats the
                // whole animation.
                const int cycle = anim->loopFrames == count ? anim->loopFrames : count - anim->loopFrames;
                // With -1, or with no frames left to repeat, the last frame is held.
                if (anim->loopFrames == -1 || cycle <= 0) {
                    f = count - 1;
                    lf->frameTime = time;
                } else {
                    f = anim->loopFrames + (f - count) % cycle;
                }
            }
            // A loop as long as the animation would run past its last frame: it stays inside.
            if (f > count - 1)
                f = count - 1;
            if (f < 0)
                f = 0;
            // A negative frame time plays backwards: first frame 100 with 5 frames starts at 104
            // and counts down.
            lf->frame = anim->frameLerp < 0 ? anim->firstFrame + count - 1 - f : anim->firstFrame + f;
            if (time > lf->frameTime)
                lf->frameTime = time;
        }
    }
    // A target more than 200 ms ahead is pulled back to now, so a clock that jumps backwards
    // cannot freeze the pose. The old time must not lie in the future either, or the blend would
    // leave its range.
    if (lf->frameTime > time + 200)
        lf->frameTime = time;
    if (lf->oldFrameTime > time)
        lf->oldFrameTime = time;
    // This is the share of the old frame still showing: between 1000 and 1100, at time 1025, it is
    // 0.75. Equal times are handled apart to avoid dividing by zero.
    lf->backlerp = lf->frameTime == lf->oldFrameTime
                       ? 0.0f
                       : 1.0f - float(time - lf->oldFrameTime) / float(lf->frameTime - lf->oldFrameTime);
}

void PlayerAnimation(uiPlayerInfo_t *pi, int time, int *legsOld, int *legs, float *legsBack, int *torsoOld,
                     int *torso, float *torsoBack) {
    // The timers run before the frames are picked, so an animation they start is used in the same
    // draw.
    LegsSequencing(pi);
    TorsoSequencing(pi);
    // An idle figure that is still turning shuffles its feet.
    if (pi->legs.yawing && Animation(pi->legsAnim) == BOTH_STAND1)
        RunLerpFrame(pi, &pi->legs, LEGS_TURN1, time);
    else
        RunLerpFrame(pi, &pi->legs, pi->legsAnim, time);
    *legsOld = pi->legs.oldFrame;
    *legs = pi->legs.frame;
    *legsBack = pi->legs.backlerp;
    RunLerpFrame(pi, &pi->torso, pi->torsoAnim, time);
    *torsoOld = pi->torso.oldFrame;
    *torso = pi->torso.frame;
    *torsoBack = pi->torso.backlerp;
}

// Places the entity on the parent's tag, turned by its own axis when rotated.
void PlaceOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName, bool rotated) {
    // The parent must already have its origin, axis and frames, because the tag is blended between
    // the parent's two frames. The offset is then added along the parent's axes, not the world's.
    tagOrientation_t tag{};
    ui.TagOrientation(&tag, parentModel, parent->oldFrame, parent->frame, 1.0f - parent->backLerp, tagName);
    VectorCopy(parent->origin, entity->origin);
    for (int i = 0; i < 3; i++)
        VectorMA(entity->origin, tag.origin[i], parent->axis[i], entity->origin);
    vec3_t temp[3];
    if (rotated) {
        // The product goes through temp since the entity's own axis is one of the inputs and would
        // be overwritten halfway.
        MatrixMultiply(entity->axis, tag.axis, temp);
        MatrixMultiply(temp, parent->axis, entity->axis);
    } else {
        // The entity's axis is only written here. The gun and its flash use this path because they
        // are never given a rotation of their own.
        MatrixMultiply(tag.axis, parent->axis, entity->axis);
    }
}

} // namespace

// Every row gets defaults first, so animations the file does not name, or all of them after a
// failure, still hold defined values. The array must have MAX_ANIMATIONS entries.
bool UI_ParseAnimationFile(const char *fileName, animDef_t *animations) {
    for (int i = 0; i < MAX_ANIMATIONS; i++)
        animations[i] = animDef_t{ 0, 1, -1, 100, 100 };
    fileHandle_t f = 0;
    const int length = ui.OpenFile(fileName, &f, FS_READ);
    if (length <= 0) {
        // An empty file may have been opened all the same, so a handle that was given out is
        // closed here.
        if (f)
            ui.CloseFile(f);
        return false;
    }
    if (length > UI_ANIMATION_FILE_MAX) {
        UI_Printf("File %s too long\n", fileName);
        ui.CloseFile(f);
        return false;
    }
    static char text[UI_ANIMATION_FILE_MAX + 1];
    const int got = ui.ReadFromFile(text, length, f);
    ui.CloseFile(f);
    // A failed or odd read count leaves an empty text, which parses to nothing and keeps the
    // defaults. The buffer has one byte beyond the size limit for this terminator.
    text[got > 0 && got <= length ? got : 0] = 0;
    const char *cursor = text;
    for (;;) {
        const char *token = Com_ReadToken(&cursor, qtrue);
        if (!cursor)
            break;
        // Words not in the table are skipped one at a time, which also steps over numbers that
        // follow an unknown name.
        int index = -1;
        for (const animName_t &row : animTable)
            if (!Q_stricmp(row.name, token)) {
                index = row.number;
                break;
            }
        if (index < 0 || index >= MAX_ANIMATIONS)
            continue;
        animDef_t &a = animations[index];
        // The file may end anywhere: what was read of an entry stays.
        token = Com_ReadToken(&cursor, qtrue);
        if (!token[0])
            break;
        // A name is followed by first frame, frame count, loop frame and frames per second, in
        // that order.
        a.firstFrame = atoi(token);
        token = Com_ReadToken(&cursor, qtrue);
        if (!token[0])
            break;
        a.numFrames = atoi(token);
        token = Com_ReadToken(&cursor, qtrue);
        if (!token[0])
            break;
        a.loopFrames = atoi(token);
        token = Com_ReadToken(&cursor, qtrue);
        if (!token[0])
            break;
        const float fps = float(atof(token));
        // A rate of 0 would divide by zero, so it is given a full second per frame.
        if (fps == 0 || !std::isfinite(fps)) {
            a.frameLerp = a.initialLerp = 1000;
        } else {
            const float lerp = 1000.0f / fps;
            // Rounded away from zero; a tiny rate gives a long frame, never an overflow.
            const float away = lerp < 0 ? std::floor(lerp) : std::ceil(lerp);
            // A rate of 15 gives 66.7 ms and becomes 67; -15 becomes -67, the sign meaning
            // backward play. The limit is applied before the conversion because a float too large
            // for an int has no defined result.
            a.frameLerp = std::fabs(away) > 1e9f ? (away < 0 ? -1000000000 : 1000000000) : int(away);
            const float initial = std::ceil(1000.0f / std::fabs(fps));
            a.initialLerp = initial > 1e9f ? 1000000000 : int(initial);
        }
    }
    return true;
}

void UI_PlayerDisplayWeapon(uiPlayerInfo_t *pi, int weapon) {
    if (weapon < 0 || weapon >= WP_NUM_WEAPONS)
        return;
    char base[MAX_QPATH], name[MAX_QPATH];
    Q_strncpyz(base, uiWeaponData[weapon].weaponmodel, sizeof base);
    if (!base[0])
        return;
    // The extension is removed so the two variants can be formed from the base name: "x.md3" leads
    // to "x_w.md3" and "x_flash.md3".
    if (char *dot = strrchr(base, '.'))
        *dot = 0;
    Com_sprintf(name, sizeof name, "%s_w.md3", base);
    pi->weaponModel = ui.LoadModel(name);
    Com_sprintf(name, sizeof name, "%s_flash.md3", base);
    pi->flashModel = ui.LoadModel(name);
    VectorCopy(uiWeaponData[weapon].flashcolor, pi->flashDlightColor);
}

void UI_PlayerDisplaySetModel(uiPlayerInfo_t *pi, const char *model, const char *head) {
    *pi = uiPlayerInfo_t{};
    // No real animation has the number -1, so the first draw starts both parts afresh.
    pi->legs.animationNumber = pi->torso.animationNumber = -1;
    if (model && model[0] && !RegisterModels(pi, model, head)) {
        // Nothing half-registered is drawn.
        pi->legsModel = pi->torsoModel = pi->headModel = 0;
    }
    pi->legsAnim = pi->torsoAnim = 1;
    // Current and wanted weapon start out equal, otherwise the first draw would begin with a
    // weapon switch.
    pi->currentWeapon = 1;
    pi->weapon = pi->lastWeapon = 1;
    pi->pendingWeapon = -1;
    pi->chat = 0;
    UI_PlayerDisplayWeapon(pi, 1);
}

void UI_PlayerDisplaySetState(uiPlayerInfo_t *pi, int legsAnim, int torsoAnim, const vec3_t viewAngles,
                              const vec3_t moveAngles, int weapon, int chat) {
    pi->chat = chat;
    VectorCopy(viewAngles, pi->viewAngles);
    VectorCopy(moveAngles, pi->moveAngles);
    // A weapon of -1 cancels a waiting change, 0 leaves it alone, and any other value schedules
    // one. Each new request restarts the 250 ms delay, counted from the last draw.
    if (weapon == -1) {
        pi->pendingWeapon = -1;
        pi->weaponTimer = 0;
    } else if (weapon != 0) {
        pi->pendingWeapon = weapon;
        pi->weaponTimer = displayTime + WEAPON_DELAY_MS;
    }
    // This brings back the weapon that the branch below may have set to 0 in an earlier call. The
    // current weapon is then still 0, so the figure draws its weapon anew.
    pi->weapon = pi->lastWeapon;

    // Animation 0 for either part bypasses the sequencing: the weapon vanishes, waiting requests
    // are dropped and the animations are set directly.
    if (legsAnim == 0 || torsoAnim == 0) {
        pi->weapon = pi->currentWeapon = 0;
        pi->weaponModel = pi->flashModel = 0;
        pi->jumpHeight = 0;
        pi->pendingLegsAnim = pi->pendingTorsoAnim = 0;
        pi->legsAnim = Restarted(pi->legsAnim, legsAnim);
        pi->torsoAnim = torsoAnim;
        return;
    }

    const int legs = Animation(pi->legsAnim);
    if (legsAnim == BOTH_JUMP1) {
        // Asking for a jump during a jump is ignored, so a caller repeating its state does not
        // restart it in mid-air.
        if (legs != BOTH_JUMP1) {
            pi->jumpHeight = 0;
            pi->pendingLegsAnim = 0;
            ForceLegsAnim(pi, BOTH_JUMP1);
        }
    } else if (legs == BOTH_JUMP1 || legs == BOTH_LAND1) {
        // A jump or landing is not interrupted; the request waits until the landing timer runs
        // out.
        pi->pendingLegsAnim = legsAnim;
    } else if (legsAnim != legs) {
        pi->jumpHeight = 0;
        pi->pendingLegsAnim = 0;
        ForceLegsAnim(pi, legsAnim);
    }

    // The caller's choice between the two stances is replaced by one that fits the weapon: below 2
    // the first, otherwise the second. Attacks follow the same rule.
    if (torsoAnim == BOTH_STAND1 || torsoAnim == BOTH_STAND2)
        torsoAnim = pi->weapon < 2 ? BOTH_STAND1 : BOTH_STAND2;
    if (torsoAnim == BOTH_ATTACK1 || torsoAnim == BOTH_ATTACK2) {
        torsoAnim = pi->weapon < 2 ? BOTH_ATTACK1 : BOTH_ATTACK2;
        // The flash shows only if another draw comes within 20 ms of the last one.
        pi->muzzleFlashTime = displayTime + MUZZLE_FLASH_MS;
    }
    const int torso = Animation(pi->torsoAnim);
    // During a weapon switch the torso is busy, so the animation waits for the raise to finish.
    if (pi->weapon != pi->currentWeapon || torso == TORSO_DROPWEAP1 || torso == TORSO_RAISEWEAP1) {
        pi->pendingTorsoAnim = torsoAnim;
    } else if ((torso == BOTH_ATTACK1 || torso == BOTH_GESTURE1) && torsoAnim == torso) {
        // already playing
    } else if (torsoAnim != torso) {
        pi->pendingTorsoAnim = 0;
        ForceTorsoAnim(pi, torsoAnim);
    }
}

void UI_PlayerDisplayDraw(float x, float y, float w, float h, uiPlayerInfo_t *pi, int time) {
    if (!pi->legsModel || !pi->torsoModel)
        return;
    displayTime = time;
    // Applied before the timers run, so that lowering the old weapon begins in this same draw.
    if (pi->pendingWeapon != -1 && time > pi->weaponTimer) {
        pi->weapon = pi->lastWeapon = pi->pendingWeapon;
        pi->pendingWeapon = -1;
        pi->weaponTimer = 0;
    }

    UI_ScaleRect(&x, &y, &w, &h);
    sceneView_t view{};
    view.x = int(x);
    // A jump moves the whole view up the screen while the figure stays at its place in the scene.
    // The height is the one worked out during the previous draw.
    view.y = int(y - pi->jumpHeight);
    view.width = int(w);
    view.height = int(h);
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    // The field of view grows with the width to keep the figure's perspective similar: 640 pixels
    // give 90 degrees, 320 give 45.
    view.fovX = float(int(float(view.width) / 640.0f * 90.0f));
    const float xx = float(view.width) / std::tan(view.fovX / 360.0f * float(M_PI));
    // The vertical angle is derived from the same projection distance, which keeps the scale equal
    // in both directions: 640 by 480 at 90 degrees gives about 73.7.
    view.fovY = std::atan2(float(view.height), xx) * 360.0f / float(M_PI);
    view.viewAxis[0][0] = view.viewAxis[1][1] = view.viewAxis[2][2] = 1;
    view.time = time;
    // The distance is chosen so that half the view's width always spans 39.2 units there: 39.2
    // away at 90 degrees, about 94.6 at 45. A narrow view thus shows the figure at the same
    // relative size.
    const vec3_t origin = { 39.2f / std::tan(view.fovX * float(M_PI) / 360.0f), 0, -4 };
    ui.EmptyScene();

    refEntity legs{}, torso{}, head{}, gun{}, flash{};
    // The angles come first because they decide whether the legs are still turning, which the
    // animation step reads to pick the shuffle.
    PlayerAngles(pi, legs.axis, torso.axis, head.axis);
    PlayerAnimation(pi, time, &legs.oldFrame, &legs.frame, &legs.backLerp, &torso.oldFrame, &torso.frame,
                    &torso.backLerp);

    const int flags = RENDER_FLAGS;
    legs.model = pi->legsModel;
    legs.customSkin = pi->legsSkin;
    VectorCopy(origin, legs.origin);
    VectorCopy(origin, legs.lightingOrigin);
    legs.renderFlags = flags;
    VectorCopy(origin, legs.oldOrigin);
    ui.AddSceneEntity(&legs);

    torso.model = pi->torsoModel;
    torso.customSkin = pi->torsoSkin;
    VectorCopy(origin, torso.lightingOrigin);
    torso.renderFlags = flags;
    // Parts are placed from the legs outward, since each one needs the finished position and
    // frames of its parent.
    PlaceOnTag(&torso, &legs, pi->legsModel, "tag_torso", true);
    ui.AddSceneEntity(&torso);

    if (pi->headModel) {
        head.model = pi->headModel;
        head.customSkin = pi->headSkin;
        VectorCopy(origin, head.lightingOrigin);
        head.renderFlags = flags;
        PlaceOnTag(&head, &torso, pi->torsoModel, "tag_head", true);
        ui.AddSceneEntity(&head);
    }

    // This tests the weapon in the hand, not the one wanted, so the old gun stays visible until it
    // has been lowered.
    if (pi->currentWeapon > 0 && pi->weaponModel) {
        gun.model = pi->weaponModel;
        VectorCopy(origin, gun.lightingOrigin);
        gun.renderFlags = flags;
        PlaceOnTag(&gun, &torso, pi->torsoModel, "tag_weapon", false);
        ui.AddSceneEntity(&gun);
        if (time < pi->muzzleFlashTime && pi->flashModel) {
            flash.model = pi->flashModel;
            VectorCopy(origin, flash.lightingOrigin);
            flash.renderFlags = flags;
            PlaceOnTag(&flash, &gun, pi->weaponModel, "tag_flash", false);
            ui.AddSceneEntity(&flash);
            const float *c = pi->flashDlightColor;
            // A random radius of 200 to 231 makes the light flicker; a black flash colour adds no
            // light at all.
            if (c[0] || c[1] || c[2])
                ui.AddSceneLight(flash.origin, float(200 + (rand() & 31)), c[0], c[1], c[2]);
        }
    }

    if (pi->chat) {
        refEntity balloon{};
        balloon.reType = SHAPE_SPRITE;
        VectorCopy(origin, balloon.origin);
        balloon.origin[2] += 48;
        balloon.customShader = ui.LoadShader("sprites/balloon3");
        balloon.shapeParams[3] = 10;   // the sprite's radius
        balloon.renderFlags = flags;
        ui.AddSceneEntity(&balloon);
    }

    vec3_t light;
    VectorCopy(origin, light);
    light[0] -= 100;
    light[1] += 100;
    light[2] += 100;
    ui.AddSceneLight(light, 500, 1, 1, 1);
    VectorCopy(origin, light);
    // The second light starts from the origin again, so it sits straight in front of the figure,
    // while the first is nearer and off to one side and above.
    light[0] -= 200;
    ui.AddSceneLight(light, 500, 1, 0, 0);
    ui.DrawScene(&view);
}
