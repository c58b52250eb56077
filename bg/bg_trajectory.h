// bg/bg_trajectory.h — item and trajectory helpers both halves of the game library share: item
// lookups and pickup rules, trajectory evaluation, the player event ring, the player state as an
// entity state and the player's touch box for items. Both sides must get the same answers.
#pragma once
#include "shared/g_records.h"

// The item list: row 0 unused, rows 1..38 filled from the items data file, the last row empty.
extern itemEntry_t itemList[MAX_ITEM_ROWS];

// The player's default box and its horizontal radius.
extern const vec3_t playerMins;
extern const vec3_t playerMaxs;
extern const float playerHorizontalRadius;

itemEntry_t *BG_ItemForWeapon(int weapon);                  // drops the level when none
itemEntry_t *BG_FindItemByPickupName(const char *name);     // null when none
bool BG_CanItemBeGrabbed(const entityState *item, const playerState *ps);

void EvaluateTrajectory(const trajectory *tr, int atTime, vec3_t result);        // position
void EvaluateTrajectoryDelta(const trajectory *tr, int atTime, vec3_t result);   // velocity

void BG_AddPlayerEvent(int event, int parm, playerState *ps);
void BG_CopyPlayerStateToEntity(const playerState *ps, entityState *es);
bool BG_PlayerOverlapsItem(const playerState *ps, const entityState *item, int atTime);
