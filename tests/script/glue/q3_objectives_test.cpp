// Objectives as scripts drive them, and the ship tour's collection check.
#include "tests/script/glue/script_fixture.h"
#include "game/g_data.h"

#include <cstring>

namespace {

class ObjectiveTest : public ScriptTest {
protected:
    // Both point into the first client's arrays: mission names such as m3 map to the first,
    // collectibles such as s12 to the second. They are set after the level has started.
    objectiveSlot_t *mission = nullptr, *special = nullptr;
    void Start(const char *tour, const std::string &extra = "") {
        StartScripted(extra);
        host.SetCvar("cg_virtualhalvern", tour);
        mission = level.clients[0].objectives;
        special = level.clients[0].extraObjectives;
        // Starts every test from a quiet flag, so that a later 1 comes from the test's own calls.
        objectivesChangedFlag = 0;
    }
    // Goes in through the key table, as a script's SET does, so the lookup of the key is exercised
    // along with the objective code.
    void Set(const char *key, const char *name) { Q3_SetKey(1, 0, key, name); }
};

TEST_F(ObjectiveTest, ShowSucceedFailAndHide) {
    Start("0");
    Set("objectiveshow", "m3");
    EXPECT_EQ(mission[3].display, 1);
    EXPECT_EQ(mission[3].status, 0);
    EXPECT_EQ(objectivesChangedFlag, 1);
    objectivesChangedFlag = 0;
    Set("objectivesucceed", "m3");
    EXPECT_EQ(mission[3].status, 1);
    EXPECT_EQ(objectivesChangedFlag, 1) << "a shown objective announces its success";
    Set("objectivefailed", "m3");
    EXPECT_EQ(mission[3].status, 2);

    objectivesChangedFlag = 0;
    // Status and display are separate: success is recorded on a hidden objective, but neither
    // shows nor announces it.
    Set("objectivehide", "m4");
    Set("objectivesucceed", "m4");
    EXPECT_EQ(mission[4].display, 0) << "hidden stays hidden";
    EXPECT_EQ(mission[4].status, 1);
    EXPECT_EQ(objectivesChangedFlag, 0) << "and a hidden one is not announced";

    Set("objectivesucceed", "s12");
    EXPECT_EQ(special[12].status, 1);
    EXPECT_EQ(objectivesChangedFlag, 0) << "outside the tour a hidden collectible is quiet";

    // The name stands for mission slot 5 and collectible slot 6, and only the first is changed.
    Set("objectiveshow", "both");
    EXPECT_EQ(mission[5].display, 1) << "a name in both tables is the mission objective";
    EXPECT_EQ(special[6].display, 0);
    Set("objectiveshow", "nosuch");   // changes nothing and does not crash
    // The clear takes no name and resets both tables.
    Set("objectiveclear", "");
    EXPECT_EQ(mission[3].display, 0);
    EXPECT_EQ(mission[3].status, 0);
    EXPECT_EQ(special[12].status, 0);
}

TEST_F(ObjectiveTest, InTheTourACollectibleIsAnnounced) {
    Start("1");
    Set("objectivesucceed", "s12");
    EXPECT_EQ(objectivesChangedFlag, 1);
    EXPECT_EQ(tacticalFlags[47], 1) << "the collection count shows";
}

TEST_F(ObjectiveTest, OutsideTheTourTheCollectionCheckDoesNothing) {
    Start("0");
    // These are all 17 slots that the tour's check needs, so the setting alone holds it back.
    const int collectibles[] = { 2, 4, 5, 6, 0, 8, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32 };
    for (int i : collectibles)
        special[i].status = 1;
    Q3_CheckTourCollection();
    EXPECT_EQ(special[2].status, 1);
    EXPECT_EQ(special[38].status, 0);
}

TEST_F(ObjectiveTest, TheLastCollectibleRetiresThemAll) {
    // The extra entity gives the check something to use when the collection completes; its count
    // shows whether that happened.
    Start("1", "{ \"classname\" \"target_counter\" \"targetname\" \"objectivecheck\" \"count\" \"5\" }\n");
    // Slot 32 is left out, so the SET below supplies the last one and triggers the check.
    const int collectibles[] = { 2, 4, 5, 6, 0, 8, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29 };
    for (int i : collectibles) {
        special[i].status = 1;
        special[i].display = 1;
    }
    for (int i = 11; i <= 19; i++)
        special[i].status = 1;
    gentity *check = G_FindByField(nullptr, &gentity::targetname, "objectivecheck");
    ASSERT_NE(check, nullptr);
    const int countBefore = check->count;
    Set("objectivesucceed", "s32");
    for (int i : collectibles) {
        EXPECT_EQ(special[i].display, 0) << i;
        // Retired slots get status 5, while 22 and 29 keep 1. The condition groups as (i == 22 ||
        // i == 29) ? 1 : 5.
        EXPECT_EQ(special[i].status, i == 22 || i == 29 ? 1 : 5) << i;
    }
    EXPECT_EQ(special[32].status, 5);
    EXPECT_EQ(special[38].display, 1);
    EXPECT_EQ(special[38].status, 1);
    EXPECT_EQ(tacticalFlags[36], 0);
    EXPECT_EQ(tacticalFlags[47], 0);
    EXPECT_NE(check->count, countBefore) << "the objective check is used";
}

TEST_F(ObjectiveTest, NineDollsCompleteTheDollCollection) {
    Start("1");
    // Slots 11 to 18 make eight dolls, and s19 is the ninth. Completing them marks slot 20, itself
    // one of the collectibles, and raises flag 36 in place of the count's flag 47.
    for (int i = 11; i <= 18; i++)
        special[i].status = 1;
    Set("objectivesucceed", "s19");
    EXPECT_EQ(special[20].status, 1);
    EXPECT_EQ(special[20].display, 1);
    EXPECT_EQ(tacticalFlags[36], 1);
    EXPECT_EQ(tacticalFlags[47], 0);
}

} // namespace
