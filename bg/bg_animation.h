// bg/bg_animation.h — animation numbers and sets, the animation setters of players and NPCs,
// the torso choice of a movement step and the view-angle step. Shared by the server game, the
// client game's prediction and the NPC code.
#pragma once
#include "shared/anim_names.h"
#include "shared/g_records.h"

struct pmove_t;


// Body parts and flags of the setters.
enum { SETANIM_TORSO = 1, SETANIM_LEGS = 2, SETANIM_BOTH = 3 };
enum { SETANIM_FLAG_OVERRIDE = 1, SETANIM_FLAG_HOLD = 2, SETANIM_FLAG_RESTART = 4 };


enum { MAX_ANIM_FILES = 32 };

// One model folder's animations; the loader of "animation.cfg" fills them.
struct animFileSet_t {
    char name[MAX_QPATH];
    animDef_t animations[MAX_ANIMATIONS];
};
extern animFileSet_t animFileSets[MAX_ANIM_FILES];
extern int numAnimFileSets;

const char *BG_AnimName(int anim);   // the table name of a number, "" when none

// Client fields the animation and movement code works with that have no named slot in the
// client record yet; they live in the first words of its NPC movement block.
struct __attribute__((may_alias)) clientAnimFields_t {
    int headYawRangeLeft, headYawRangeRight, headPitchRangeUp, headPitchRangeDown;
    int torsoYawRangeLeft, torsoYawRangeRight, torsoPitchRangeUp, torsoPitchRangeDown;
    float torsoAnimSpeed;   // playback rate handed to the client game's torso animation
    float animSpeedScale;   // playback rate of the legs animation
    int torsoFrame;         // current torso model frame, written by the client game
    char torsoModel[32];
    char legsModel[32];
    char headModel[32];     // "<folder>/<skin>" of each part; empty torso or head: none
    int legsFrame;          // current legs model frame, written by the client game
};
static_assert(sizeof(clientAnimFields_t) <= sizeof(gameClient_t::npcMoveState), "fits the NPC block");
clientAnimFields_t &BG_ClientAnimFields(gameClient_t *client);
int BG_AnimSetIndex(const gentity *ent);   // the entity's set, -1 when none or invalid

// View angles and lean for one command (movement and the client game's prediction).
void BG_ApplyViewAngles(playerState *ps, usercmd *cmd, gentity *ent);

int BG_AnimForFrame(gentity *ent, int frame);            // -1 when no animation holds the frame
bool BG_AnimExists(const gentity *ent, int anim);
int BG_PickExistingAnim(gentity *ent, int first, int last);
int BG_AnimDuration(int setIndex, int anim);             // ms, 0 for an invalid set
void BG_SetLegsHoldTime(gentity *ent, int *timer, int ms);
void BG_SetTorsoHoldTime(gentity *ent, int *timer, int ms);
void BG_ApplyAnimation(int *torsoAnim, int *legsAnim, int parts, int anim, int flags, int *torsoTimer,
                       int *legsTimer, gentity *ent);
void PM_SetMoverAnim(pmove_t *pmove, int parts, int anim, int flags);
void PM_ChooseTorsoAnimation();
void PM_TorsoFollowLegs();
int BG_LegsTurnAnimFor(gentity *ent, int anim);          // LEGS_TURN1, LEGS_TURN2 or -1

static_assert(BOTH_STAND1 == 62 && BOTH_CROUCH1IDLE == 188 && BOTH_DIVE1 == 235 && TORSO_DROPWEAP1 == 310 &&
              LEGS_WALKBACK1 == 369 && LEGS_CRLEAN_RIGHT1 == 380, "animation numbers the data files use");
