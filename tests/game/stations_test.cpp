// Supply stations and the replicator in a built room: a health station's serve over the ticks,
// its stock by skill, the energy and super-energy stations, the crystal station's trigger, the
// control switch and the replicator's dishes.
#include "tests/game/objects_fixture.h"
#include "game/g_stations.h"
#include "shared/bg_weapondata.h"

#include <cstdlib>

namespace {

const char *const healthModel = "models/mapobjects/ombrix/plugin2.md3";
const char *const energyModel = "models/mapobjects/ombrix/plugin.md3";

} // namespace

class StationTest : public ObjectsTest {
protected:
    // Starts a new level holding one station and returns it, or null if it didn't spawn. The skill
    // is set before the start because the spawn picks the stock from it. Each call replaces the
    // level, so entities from an earlier call, the player included, must be fetched or placed
    // again.
    gentity *Station(const char *classname, const char *model = "", int skill = 0) {
        host.SetCvar("g_spskill", std::to_string(skill));
        StartLevel(Ent({ { "classname", classname }, { "targetname", "station" }, { "origin", "0 0 24" },
                         { "model", model } }));
        return Named("station");
    }
    // The user is passed both as the entity doing the use and as the activator.
    void Use(gentity *station, gentity *user) { GEntity_UseFunc(station, user, user); }
    // Runs ticks until the station stops serving or a limit; the number of serving thinks run.
    int ServeOut(gentity *station, int limitMs = 20000) {
        const int start = level.time;
        // A station has finished when it drops its think function or its think time. The limit,
        // counted in level time, ends the loop for one that does neither.
        while (station->thinkFunc && station->thinkTime && level.time - start < limitMs)
            RunFor(50);
        return level.time - start;
    }
};

// Runs a serve to its end and checks who got what. Stock is paid for health, while the 1 armor
// that comes with each 3 health is free; armor given after health is full costs stock. From 40
// health, 20 thinks use 60 of 100 and bring 20 free armor, then the last 40 of stock bring armor
// to 60.
TEST_F(StationTest, HealthStationServesOverTicks) {
    struct Case {
        int health, armor, count;
        int endHealth, endArmor, endCount;
        bool emptiedAtOnce, noAmmo;
        const char *why;
    } cases[] = {
        { 40, 0, 100, 100, 60, 0, true, false,
          "need 60 + 100 - 20 = 140 empties at once; 3 health and 1 armor a think, then armor" },
        { 100, 100, 100, 100, 100, 100, false, true, "full health and armor: the no-ammo sound, no serve" },
        { 90, 95, 100, 100, 100, 89, false, false, "stops when full and keeps the rest of its stock" },
        { 10, 0, 9, 19, 3, 0, true, false, "a small stock runs out part way" },
    };
    for (const Case &c : cases) {
        gentity *station = Station("misc_model_ombrix_health", healthModel);
        ASSERT_TRUE(station) << c.why;
        // Set after the spawn, so it replaces the stock that the skill gave.
        station->count = c.count;
        gentity *player = PlayerAt(-60, 0, c.health, c.armor);
        // modelindex2 is the used-up look. The test compares it with the drawn model to see
        // whether the station already shows empty, though its stock is still being served.
        const int emptied = station->state.modelindex2;
        Use(station, player);
        EXPECT_EQ(SoundEvents("sound/weapons/noammo.wav"), c.noAmmo ? 1 : 0) << c.why;
        EXPECT_EQ(station->state.modelindex == emptied, c.emptiedAtOnce) << c.why;
        // The use function is cleared while a serve runs and put back when the player is full, so
        // a second use can't start a serve on top of the first. A refused use leaves it alone.
        EXPECT_EQ(station->useFunc == 0, !c.noAmmo) << "a serving station takes no use: " << c.why;
        ServeOut(station);
        EXPECT_EQ(player->health, c.endHealth) << c.why;
        EXPECT_EQ(player->client->ps.stats[STAT_ARMOR], c.endArmor) << c.why;
        EXPECT_EQ(station->count, c.endCount) << c.why;
        // Reached by the 90 and 95 case. Four thinks give 10 health for 10 stock and 4 free armor,
        // then one more armor costs 1, which leaves 100 - 11 = 89.
        if (c.endCount > 0 && !c.noAmmo) {
            EXPECT_EQ(station->useFunc, 50) << "full, it waits for the next use: " << c.why;
            // Hurt again, the player is served again from what is left.
            player->health = player->client->ps.stats[STAT_HEALTH] = 70;
            // Armor is still full from the first serve, so this one costs only the 30 health that
            // is lacking: 89 falls to 59.
            Use(station, player);
            ServeOut(station);
            EXPECT_EQ(player->health, 100) << "served again: " << c.why;
            EXPECT_EQ(station->count, c.endCount - 30) << c.why;
        } else if (c.endCount == 0) {
            EXPECT_TRUE(station->state.eFlags & ES_STEP_FRAMES) << "used up: " << c.why;
        }
    }
}

// Probes the comparison from both sides: a stock equal to the need shows empty, one more doesn't.
// The rows where health isn't above armor would come out differently with the armor term added: 50
// and 60 would need 50 + 40 - 16 = 74, and a stock of 51 would then show empty.
TEST_F(StationTest, HealthStationShowsEmptyAtOnceWhenItsStockIsWithinTheNeed) {
    // need = max - health, plus (max - armor) - need / 3 only while health is above armor.
    struct Case { int health, armor, count; bool emptied; const char *why; } cases[] = {
        { 40, 0, 140, true, "need 60 + 100 - 20 = 140" },
        { 40, 0, 141, false, "one more than the need of 140" },
        { 41, 0, 140, true, "need 59 + 100 - 19 = 140: the third truncates" },
        { 41, 0, 141, false, "one more than the need of 140 at health 41" },
        { 50, 50, 50, true, "health equal to armor: need is 50 alone" },
        { 50, 50, 51, false, "health equal to armor adds no armor term" },
        { 50, 60, 51, false, "health below armor: need is 50 alone" },
    };
    for (const Case &c : cases) {
        gentity *station = Station("misc_model_ombrix_health", healthModel);
        ASSERT_TRUE(station) << c.why;
        station->count = c.count;
        gentity *player = PlayerAt(-60, 0, c.health, c.armor);
        const int emptied = station->state.modelindex2;
        // No tick runs between the use and the check, so the model has to change in the use
        // itself.
        Use(station, player);
        EXPECT_EQ(station->state.modelindex == emptied, c.emptied) << c.why;
    }
}

// One 50 ms tick runs one think. The five readings show an even rise of 3 from 50, well inside the
// 100 of stock that skill 0 gives.
TEST_F(StationTest, HealthRisesThreeATickUntilFull) {
    gentity *station = Station("misc_model_ombrix_health");
    gentity *player = PlayerAt(-60, 0, 50, 100);
    Use(station, player);
    std::vector<int> seen;
    for (int i = 0; i < 5; i++) {
        RunFor(50);
        seen.push_back(player->health);
    }
    EXPECT_EQ(seen, (std::vector<int>{ 53, 56, 59, 62, 65 }));
}

// The stock is fixed at spawn, so every row starts a level of its own with the skill set
// beforehand. The last row adds a count key, which must beat the 75 that skill 1 would give.
TEST_F(StationTest, StocksBySkill) {
    struct Case { const char *classname; int skill; const char *more; int count; const char *why; } cases[] = {
        { "misc_model_ombrix_health", 0, "", 100, "health at skill 0" },
        { "misc_model_ombrix_health", 1, "", 75, "health at skill 1" },
        { "misc_model_ombrix_health", 2, "", 50, "health at any other skill" },
        { "misc_model_ombrix_ammo", 0, "", 150, "energy at skill 0" },
        { "misc_model_ombrix_ammo", 1, "", 100, "energy otherwise" },
        { "misc_model_velquor_crystal_station", 1, "", 75, "crystal station" },
        { "misc_model_ombrix_health", 1, "\"count\" \"7\"", 7, "the map's count wins" },
    };
    for (const Case &c : cases) {
        host.SetCvar("g_spskill", std::to_string(c.skill));
        // Built by hand and not through Station, since the extra key text has to go inside the
        // entity's block.
        StartLevel(std::string("{ \"classname\" \"") + c.classname + "\" \"targetname\" \"station\" " + c.more + " }\n");
        ASSERT_TRUE(Named("station")) << c.why;
        EXPECT_EQ(Named("station")->count, c.count) << c.why;
    }
}

TEST_F(StationTest, EnergyStationGivesTwoThenOne) {
    gentity *station = Station("misc_model_ombrix_ammo", energyModel);
    gentity *player = PlayerAt(-60, 0);
    // An odd stock makes the last think meet a single unit: 5 goes as 2, 2 and 1.
    station->count = 5;
    player->client->ps.ammo[AMMO_HELMORAN] = 0;
    Use(station, player);
    std::vector<int> ammo;
    // The fourth tick comes after the stock has run out, and shows that nothing more is given.
    for (int i = 0; i < 4; i++) {
        RunFor(50);
        ammo.push_back(player->client->ps.ammo[AMMO_HELMORAN]);
    }
    EXPECT_EQ(ammo, (std::vector<int>{ 2, 4, 5, 5 })) << "two while two are left, then the last one";
    EXPECT_EQ(station->count, 0);
    EXPECT_TRUE(station->state.eFlags & ES_STEP_FRAMES);
    EXPECT_EQ(station->state.modelindex, G_ModelConfigIndex("/models/mapobjects/ombrix/plugin_in.md3"));

    // At full ammunition: the no-ammo sound, the think starts and gives up at once.
    gentity *second = Station("misc_model_ombrix_ammo");
    player = PlayerAt(-60, 0);
    player->client->ps.ammo[AMMO_HELMORAN] = ammoData[AMMO_HELMORAN].ammomax;
    Use(second, player);
    EXPECT_EQ(SoundEvents("sound/weapons/noammo.wav"), 1);
    // The use on a full player still starts a think. That think finds nothing to give and hands
    // the use function back, with the skill 0 stock of 150 untouched.
    RunFor(100);
    EXPECT_EQ(second->useFunc, 51);
    EXPECT_EQ(second->count, 150);
}

// The use raises the limits in the shared ammoData table and sets the stock from what the player
// lacks: 999 - 100 = 899. AMMO_ALIEN lacks only 699, so it is full sooner and must then stay at
// 999 while the other goes on.
TEST_F(StationTest, SuperEnergyRaisesTheLimitsAndRunsItsCount) {
    gentity *station = Station("misc_model_forge_mega_ammo");
    gentity *player = PlayerAt(-60, 0);
    player->client->ps.ammo[AMMO_HELMORAN] = 100;
    player->client->ps.ammo[AMMO_ALIEN] = 300;
    Use(station, player);
    EXPECT_EQ(ammoData[AMMO_HELMORAN].ammomax, 999);
    EXPECT_EQ(ammoData[AMMO_ALIEN].ammomax, 999);
    EXPECT_EQ(station->count, 899);
    int thinks = 0;
    // Counts ticks until the station drops its think; the bound of 1000 ends the loop if it never
    // does. 899 units in 180 thinks fits five a think, with four left for the last.
    while (station->thinkFunc && thinks < 1000) {
        RunFor(50);
        thinks++;
    }
    EXPECT_EQ(thinks, 180);
    EXPECT_EQ(player->client->ps.ammo[AMMO_HELMORAN], 999);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], 999);

    // Used by something without ammunition, it fires its targets and keeps its stock.
    gentity *other = Station("misc_model_forge_mega_ammo");
    // A bare entity, with no player behind it, stands in for a user without ammunition. The
    // station must keep its use function, ready for the next user.
    gentity *box = G_Spawn();
    Use(other, box);
    EXPECT_EQ(other->useFunc, 52);
}

// This station works by touch, so the player is moved onto it and no use is sent. He starts well
// away to keep the level's first ticks from giving him anything.
TEST_F(StationTest, CrystalStationGivesOnceBelowTheMaximum) {
    gentity *station = Station("misc_model_velquor_crystal_station");
    gentity *player = PlayerAt(-300, 0);
    RunFor(300);
    const int max = ammoData[AMMO_ALIEN].ammomax;
    player->client->ps.ammo[AMMO_ALIEN] = max;
    // From here on the player stands in the trigger. The later steps only change his ammunition
    // and let ticks pass.
    Place(player, 0, 0, 40);
    RunFor(100);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], max) << "full: nothing given";
    EXPECT_NE(station->state.modelindex, station->state.modelindex2) << "and the trigger stays";

    // Lacking only 10, he can show the cap.
    player->client->ps.ammo[AMMO_ALIEN] = max - 10;
    RunFor(100);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], max) << "capped at the maximum";
    // Both indexes being equal means the station now draws its used-up model. Its info text is
    // cleared along with it.
    EXPECT_EQ(station->state.modelindex, station->state.modelindex2);
    EXPECT_EQ(station->infoString, nullptr);
    // With no ammunition left he would surely be served if the trigger were still there.
    player->client->ps.ammo[AMMO_ALIEN] = 0;
    RunFor(200);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], 0) << "once only";
}

TEST_F(StationTest, ControlSwitchIgnoresThePlayerWithSpawnflagOne) {
    gentity *sw = Station("misc_model_velquor_control_switch", "", 0);
    // Set after the spawn, which works because the flag is looked at when the switch is used.
    sw->spawnflags |= 1;
    gentity *player = PlayerAt(-300, 0);
    Use(sw, player);
    EXPECT_EQ(sw->useFunc, 63) << "the player's use is ignored";
    // A spawned entity that isn't the player gets through the filter, and the cleared use function
    // shows that the switch was thrown.
    gentity *trigger = G_Spawn();
    GEntity_UseFunc(sw, trigger, trigger);
    EXPECT_EQ(sw->useFunc, 0) << "a trigger's use switches it";
}

// Follows one order through its states: use function 75 waits for an order, 0 is the dish being
// made, 76 waits for it to be taken, and then 75 again. The dish is drawn only between order and
// taking.
TEST_F(StationTest, ReplicatorPicksServesAndIsTaken) {
    const std::string foods = "\"model\" \"models/mapobjects/tour_mode/roastbeef.md3\" "
                              "\"model2\" \"models/mapobjects/cargo/tray1.md3\" "
                              "\"model3\" \"models/mapobjects/tour_mode/cup.md3\" ";
    StartLevel("{ \"classname\" \"misc_replicator_item\" \"targetname\" \"rep\" " + foods + " }\n");
    gentity *rep = Named("rep");
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->count, 3);
    EXPECT_TRUE(rep->state.eFlags & ES_NOT_DRAWN);
    // Health 97 lies less than five below the maximum, so taking the dish must hit the cap: 97 + 5
    // would be 102.
    gentity *player = PlayerAt(-60, 0, 97);

    // The pick over every random value: 10923, 10923 and 10922 of the 32768.
    int picks[3] = {};
    // Shows how a 15-bit random number is scaled to three dishes: 10922 * 3 = 32766 still shifts
    // to 0, 10923 * 3 = 32769 gives 1, and 21846 * 3 = 65538 gives 2. Dividing 32768 by 3 leaves
    // the last dish one value short.
    for (int r = 0; r < 32768; r++)
        picks[(r * 3) >> 15]++;
    EXPECT_EQ(picks[0], 10923);
    EXPECT_EQ(picks[1], 10923);
    EXPECT_EQ(picks[2], 10922);

    // A seed whose first draw picks the third dish.
    unsigned seed = 1;
    for (;; seed++) {
        srand(seed);
        if ((((rand() & 0x7fff) * 3) >> 15) == 2)
            break;
    }
    // The search has used up the first draw of this seed, so the generator is set back for the
    // replicator to get it.
    srand(seed);
    GEntity_UseFunc(rep, player, player);
    EXPECT_EQ(rep->state.modelindex, G_ModelConfigIndex("models/mapobjects/tour_mode/cup.md3"));
    EXPECT_FALSE(rep->state.eFlags & ES_NOT_DRAWN);
    EXPECT_EQ(rep->useFunc, 0);
    // Each food has four numbers in a row and any of them may come back, so only the range can be
    // checked.
    const int kind = G_TourFoodKind("models/mapobjects/tour_mode/cup.md3");
    EXPECT_GE(kind, 202);
    EXPECT_LE(kind, 205);
    EXPECT_TRUE(rep->contents & 0x4000000) << "the info text is found by the client game's scan";

    RunFor(4000);
    EXPECT_EQ(rep->useFunc, 76) << "ready to be taken after four seconds";
    GEntity_UseFunc(rep, player, player);
    EXPECT_EQ(player->health, 100) << "five health, capped at the maximum";
    EXPECT_TRUE(rep->state.eFlags & ES_NOT_DRAWN);
    EXPECT_EQ(rep->useFunc, 75);
}

// Each row gives the first of a food's four numbers, so 194 stands for 194 to 197. The row in
// capitals shows that case is ignored, and a model that is no food gives 0 and has no voice to
// check.
TEST_F(StationTest, FoodTablesAndRefusedNames) {
    struct Case { const char *model; int first; const char *voice; } cases[] = {
        { "models/mapobjects/tour_mode/roastbeef.md3", 194, "sound/voice/computer/tour/beef1.wav" },
        { "MODELS/mapobjects/cargo/square_cup.md3", 198, "sound/voice/computer/tour/cup1.wav" },
        { "models/mapobjects/cargo/tray2.md3", 210, "sound/voice/computer/tour/bowl.wav" },
        { "models/mapobjects/cargo/plate.md3", 0, nullptr },
    };
    StartLevel();
    for (const Case &c : cases) {
        const int kind = G_TourFoodKind(c.model);
        if (!c.first) {
            EXPECT_EQ(kind, 0) << c.model;
            continue;
        }
        EXPECT_GE(kind, c.first) << c.model;
        EXPECT_LE(kind, c.first + 3) << c.model;
        // Asks for the voice of the first number and not of the one just returned, which may be
        // any of the four.
        EXPECT_STREQ(G_TourFoodVoice(c.first), c.voice) << c.model;
    }
    // The last range is 210 to 213, so 214 is the first number past the table.
    EXPECT_EQ(G_TourFoodVoice(214), nullptr);

    // A station model that would leave the game folder, or whose variants would not fit, gets
    // no variant names built from it.
    gentity *e = G_Spawn();
    e->classname = const_cast<char *>("misc_model_ombrix_disnode");
    G_SetStationModel("../../outside.md3", e, true);
    EXPECT_EQ(e->state.modelindex, 0);
    // Comes to 71 characters, before any variant ending is added.
    const std::string longName = "models/" + std::string(60, 'a') + ".md3";
    G_SetStationModel(longName.c_str(), e, true);
    EXPECT_EQ(e->state.modelindex2, 0) << "no variant built from a base that does not fit";
    G_SetStationModel("models/mapobjects/ombrix/disnode.md3", e, true);
    // The variant endings go between the base name and the extension: disnode.md3 becomes
    // disnode_d1.md3 and disnode_c1.md3.
    EXPECT_EQ(e->state.modelindex2, G_ModelConfigIndex("models/mapobjects/ombrix/disnode_d1.md3"));
    EXPECT_EQ(e->state.modelindex3, G_ModelConfigIndex("models/mapobjects/ombrix/disnode_c1.md3"));
}
