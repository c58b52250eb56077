// Objectives as scripts show, hide, complete and fail them, and the ship tour's collection check
// that retires every collectible once the last one is found.
#include "script/q3_local.h"
#include "game/g_cmds.h"
#include "game/g_data.h"
#include "shared/q_string.h"

// Both entry points edit objective slots of client 0. Q3_SetObjectiveState finds its slot by name
// and raises objectivesChangedFlag for some of the changes; nothing here lowers it.
// Q3_CheckTourCollection reads the extra slots' statuses and also drives tacticalFlags. It first
// settles slots 11 to 19 into slot 20, then tests a list that includes 20, so one call can do
// both.
int objectivesChangedFlag;

namespace {

enum {
    NUM_MISSION_OBJECTIVES = 72,
    NUM_SPECIAL_OBJECTIVES = MAX_EXTRA_OBJECTIVES,
    TACTICAL_COLLECTION_DONE = 36,
    TACTICAL_COLLECTION_COUNT = 47,
    SPECIAL_TOUR_SUCCESS = 38,
    STATUS_PENDING = 0,
    STATUS_SUCCEEDED = 1,
    STATUS_FAILED = 2,
    STATUS_RETIRED = 5,
};

bool TourMode() { return cg_virtualhalvern && cg_virtualhalvern->integer; }

} // namespace

// Mission names win over special ones. The index counts within whichever table matched, so it
// means little without the special flag. Both outputs may be null and stay untouched when null is
// returned.
objectiveSlot_t *Q3_ObjectiveByName(const char *name, int *index, bool *special) {
    if (!name || !level.clients)
        return nullptr;
    gameClient_t &player = level.clients[0];
    int i = G_MissionObjectiveByName(name);
    if (i >= 0 && i < NUM_MISSION_OBJECTIVES) {
        if (index)
            *index = i;
        if (special)
            *special = false;
        return &player.objectives[i];
    }
    i = G_SpecialObjectiveByName(name);
    if (i >= 0 && i < NUM_SPECIAL_OBJECTIVES) {
        if (index)
            *index = i;
        if (special)
            *special = true;
        return &player.extraObjectives[i];
    }
    return nullptr;
}

void Q3_SetObjectiveState(const char *name, int mode) {
    int index = 0;
    bool special = false;
    objectiveSlot_t *slot = Q3_ObjectiveByName(name, &index, &special);
    if (!slot)
        return;
    switch (mode) {
    case 1:
        slot->display = 1;
        objectivesChangedFlag = 1;
        break;
    case 2:
    case 4:
        slot->status = mode == 2 ? STATUS_PENDING : STATUS_FAILED;
        // A hidden objective changes status without raising the flag.
        if (slot->display)
            objectivesChangedFlag = 1;
        break;
    case 3:
        slot->status = STATUS_SUCCEEDED;
        if (slot->display || (TourMode() && index >= 11 && index <= 19))
            objectivesChangedFlag = 1;
        break;
    // Any other mode, 0 included, hides the slot, keeping its status and not raising the flag.
    default:
        slot->display = 0;
        break;
    }
}

void Q3_CheckTourCollection() {
    if (!cg_virtualhalvern || cg_virtualhalvern->value != 1.0f || !level.clients)
        return;
    objectiveSlot_t *special = level.clients[0].extraObjectives;
    auto S = [special](int i) -> int & { return special[i].status; };
    auto D = [special](int i) -> int & { return special[i].display; };
    int *T = tacticalFlags;

    int count = 0;
    for (int i = 11; i <= 18; i++)
        if (S(i) == STATUS_SUCCEEDED)
            count++;
    if (S(19) == STATUS_SUCCEEDED) {
        if (S(20) != STATUS_SUCCEEDED) {
            T[TACTICAL_COLLECTION_COUNT] = 1;
            if (count == 8) {
                S(20) = STATUS_SUCCEEDED;
                T[TACTICAL_COLLECTION_COUNT] = 0;
                // Once the tour has succeeded, slot 20 is retired (5), so a later call with all
                // nine parts still found completes it again; slot 38 being displayed then keeps it
                // hidden.
                D(20) = T[TACTICAL_COLLECTION_DONE] = D(SPECIAL_TOUR_SUCCESS) != 1 ? 1 : 0;
            }
        }
    } else if (count > 0 && S(20) != STATUS_SUCCEEDED) {
        T[TACTICAL_COLLECTION_COUNT] = 1;
    }

    static const int collectibles[] = { 2, 4, 5, 6, 0, 8, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32 };
    for (int i : collectibles)
        if (S(i) != STATUS_SUCCEEDED)
            return;
    for (int i : collectibles) {
        D(i) = 0;
        // Retiring also stops a repeat: slot 2 is now 5, so the next call returns at the first
        // test above. Slots 22 and 29 stay succeeded.
        if (i != 22 && i != 29)
            S(i) = STATUS_RETIRED;
    }
    D(SPECIAL_TOUR_SUCCESS) = 1;
    S(SPECIAL_TOUR_SUCCESS) = STATUS_SUCCEEDED;
    D(20) = 0;
    D(7) = 0;
    T[TACTICAL_COLLECTION_DONE] = 0;
    T[TACTICAL_COLLECTION_COUNT] = 0;
    if (Q_stricmpn(level.mapName, "deck02", 6) != 0)
        G_FireTargetsNamed(&gameEntities[0], &gameEntities[0], "objectivecheck");
}
