// ui/ui_playermodel.h — an animated player model drawn in a rectangle of a menu: legs, torso and
// head joined at their tags, holding a weapon, turning, jumping, changing weapons and acting out
// attacks and gestures when told to.
#pragma once
#include "shared/anim_names.h"
#include "ui/ui_local.h"

struct uiLerpFrame_t {
    int oldFrame, oldFrameTime;
    int frame, frameTime;
    float backlerp;
    float yawAngle;
    int yawing;
    float pitchAngle;
    int pitching;
    int animationNumber;   // with the toggle bit; -1 before the first
    const animDef_t *animation;
    int animationTime;
};

struct uiPlayerInfo_t {
    int legsModel, legsSkin;
    uiLerpFrame_t legs;
    int torsoModel, torsoSkin;
    uiLerpFrame_t torso;
    int headModel, headSkin;
    animDef_t animations[MAX_ANIMATIONS];
    int weaponModel, flashModel;
    vec3_t flashDlightColor;
    int muzzleFlashTime;
    vec3_t viewAngles, moveAngles;
    int currentWeapon;
    int legsAnim, torsoAnim;
    int weapon, lastWeapon, pendingWeapon, weaponTimer;
    int pendingLegsAnim, torsoAnimationTimer;
    int pendingTorsoAnim, legsAnimationTimer;
    int chat;
    int lookLimit;      // a virtual x: with the pointer right of it the head turns away
    float jumpHeight;   // units the view is raised by during a jump
};

enum { UI_ANIMATION_FILE_MAX = 19998 };

// Reads an animation.cfg into the table; false with a message when the file is missing or too long.
bool UI_ParseAnimationFile(const char *fileName, animDef_t *animations);

void UI_PlayerDisplaySetModel(uiPlayerInfo_t *info, const char *model, const char *head);
void UI_PlayerDisplaySetState(uiPlayerInfo_t *info, int legsAnim, int torsoAnim, const vec3_t viewAngles,
                              const vec3_t moveAngles, int weapon, int chat);
void UI_PlayerDisplayDraw(float x, float y, float w, float h, uiPlayerInfo_t *info, int time);
void UI_PlayerDisplayWeapon(uiPlayerInfo_t *info, int weapon);
