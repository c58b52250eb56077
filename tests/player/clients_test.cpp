// Clients: user info, spawn points, placement, carry-over; and the client think.
#include "tests/player/player_fixture.h"
#include "bg/bg_pmove.h"
#include "game/g_callbacks.h"

namespace {
// Brings a player into a level on a fake host and checks what placement and the per-command think
// leave behind. Settings go in first, as cvars, as the user info string or as entity text for
// ge->Init; the level starts next, Begin places the player, and the tests then read the entity and
// its playerState. The later tests skip the outer layers and hand events or usercmds straight to
// the game functions, comparing counters taken before and after. The string here is what the
// callback below hands out, so a test fills it before Begin.
std::string userInfo;
// The callback ignores its first argument and answers with the same text for any client. snprintf
// cuts the text to size - 1 characters and ends it with a zero.
void FetchUserInfo(int, char *buffer, int size) { snprintf(buffer, size_t(size), "%s", userInfo.c_str()); }
} // namespace

TEST_F(PlayerTest, UserInfoHandicapAndUnsafeText) {
    // At skill 0 a handicap of 150 gives a maximum of 150 and a handicap of 0 gives 200; at skills
    // 1 and 2 the maximum is 100 whatever the string asks for. The semicolon in the last row costs
    // the whole string, not just the name: its 150 is lost too, so the maximum is 200 again.
    struct Case { const char *info; int skill; int wantMax; const char *wantName; } cases[] = {
        { "\\name\\Vex\\handicap\\0", 0, 200, "Vex" },
        { "\\name\\Vex", 1, 100, "Vex" },
        { "\\name\\Vex\\handicap\\250", 2, 100, "Vex" },
        { "\\name\\Vex\\handicap\\150", 1, 100, "Vex" },
        { "\\name\\Vex\\handicap\\150", 0, 150, "Vex" },
        { "\\name\\Vex;quit\\handicap\\150", 0, 200, "badinfo" },
    };
    for (const Case &c : cases) {
        userInfo = c.info;
        host.imports.FetchUserInfo = FetchUserInfo;
        // The import table is handed over again once the callback is in it, and before the level
        // starts, so the game works with the new function.
        ge = GetGameAPI(&host.imports);
        host.SetCvar("g_spskill", std::to_string(c.skill));
        StartLevel();
        gentity *player = Begin();
        EXPECT_EQ(player->client->maxHealth, c.wantMax) << c.info;
        EXPECT_EQ(player->health, c.wantMax) << c.info;
        EXPECT_STREQ(player->client->netname, c.wantName) << c.info;
    }
}

TEST_F(PlayerTest, SpawnPointErrors) {
    // Each row has one spot that does not fit the request: a spot with a targetname when no spawn
    // target is given, and a spot without one when "nowhere" is asked for.
    struct Case { const char *entities; const char *spawnTarget; const char *message; } cases[] = {
        { "{ \"classname\" \"info_player_deathmatch\" \"targetname\" \"t\" }\n", "", "Couldn't find a spawn point\n" },
        { "{ \"classname\" \"info_player_deathmatch\" }\n", "nowhere", "Couldn't find spawntarget nowhere\n" },
    };
    for (const Case &c : cases) {
        const std::string text = std::string("{ \"classname\" \"worldspawn\" }\n") + c.entities;
        // Init stands outside the try block: both levels must load, and the error may come only
        // when the player is placed.
        ge->Init("testmap", c.spawnTarget, 1, text.c_str(), 1000, 1, 0, eNEW, 0);
        try {
            Begin();
            // Reached only when Begin returns. ADD_FAILURE records the failure and goes on, so the
            // other row still runs.
            ADD_FAILURE() << c.message;
        } catch (const fakeGameError &e) {
            EXPECT_EQ(e.level, ERR_DROP);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(PlayerTest, PlacementCarryOverAndTheUnarmedSpot) {
    // The cvars must be set before the level starts, because the carried weapons are already
    // registered by the time StartLevel returns. The third number is a bit mask: 6 is 2 + 4, the
    // bits of weapons 1 and 2.
    host.SetCvar("playersave", "100 50 6 2 0 0 90 0");
    host.SetCvar("playerammo1", "77");
    host.SetCvar("ombrixadapt2", "4");
    StartLevel();
    // The whole string is compared, so an item registered beyond these two fails the test as well.
    std::string expected(39, '0');
    expected[9] = expected[5] = '1';
    EXPECT_EQ(host.configStrings[CS_ITEMS], expected) << "the carried weapons 1 and 2 are registered";
    gentity *player = Begin(eAUTO);
    const playerState &ps = player->client->ps;
    EXPECT_EQ(ps.stats[STAT_ARMOR], 50);
    EXPECT_EQ(ps.stats[STAT_WEAPONS], 6);
    EXPECT_EQ(ps.ammo[1], 77);
    EXPECT_EQ(ps.adaptHits[2], 4);
    G_RestorePlayerCarryOver(player);   // the think after placement turns the view to the spot's angles
    EXPECT_FLOAT_EQ(ps.viewangles[1], 90);
    EXPECT_EQ(player->health, 100);
    // A find result of 0 means the string begins with this key; a missing key would give npos.
    EXPECT_EQ(host.configStrings[CS_PLAYERS].find("n\\"), 0u);

    // The test leaves playersave alone between the two levels, so the mask of 1 below, bit 0 only,
    // comes from this spot and not from the carried 6.
    const std::string unarmed = "{ \"classname\" \"worldspawn\" }\n"
                                "{ \"classname\" \"info_player_start\" \"origin\" \"0 0 40\" \"spawnflags\" \"64\" }\n";
    ge->Init("testmap", "", 1, unarmed.c_str(), 1000, 1, 0, eAUTO, 0);
    player = Begin(eAUTO);
    EXPECT_EQ(player->client->ps.stats[STAT_WEAPONS], 1) << "unarmed even after the restore";
    EXPECT_EQ(player->client->ps.weapon, 0);

    G_StorePlayerCarryOver();
    // Armor 50 outlives the unarmed spot while the weapon mask 6 has become 1. Angles are written
    // with six decimals, which this text comparison depends on.
    EXPECT_EQ(host.FindCvar("playersave")->string, std::string("100 50 1 0 0 0.000000 0.000000 0.000000"));
}

TEST_F(PlayerTest, ThinkClampsTheCommandTime) {
    StartLevel();
    gentity *player = Begin();
    // The command time may run from 1000 behind level.time to 200 ahead of it: 5000 is cut to 200,
    // -5000 is raised to -1000, and 50 passes unchanged.
    struct Case { int offset, want; } cases[] = { { 5000, 200 }, { -5000, -1000 }, { 50, 50 } };
    for (const Case &c : cases) {
        usercmd cmd{};
        cmd.serverTime = level.time + c.offset;
        G_RunClientThink(player, &cmd);
        // The think writes the clamped time back into the caller's command, so that is where it
        // can be read.
        EXPECT_EQ(cmd.serverTime, level.time + c.want) << c.offset;
    }
}

TEST_F(PlayerTest, TriggerSweepEndsForABodyWithoutWidth) {
    host.SetCvar("g_fixFreezeOmbrix1", "0");
    StartLevel();
    gentity *player = Begin();
    gentity *trigger = G_Spawn();
    trigger->contents = 0x40000000;
    trigger->touchFunc = 1;   // an item's touch: it says so when touched
    VectorSet(trigger->mins, -50, -50, -50);
    VectorSet(trigger->maxs, 50, 50, 50);
    G_PlaceAt(trigger, player->currentOrigin);
    gameImports.LinkIntoWorld(trigger);
    // A sweep that made no progress with this zero width would hang the test rather than fail it.
    player->maxs[1] = 0;
    // The old position is saved before the move; the other way round, the sweep would have no
    // length. The move of 30 stays inside the trigger's reach of 50, so both ends touch it and the
    // single print shows that it is touched once.
    VectorCopy(player->currentOrigin, player->lastOrigin);
    player->currentOrigin[0] += 30;
    G_TouchTriggersIfAlive(player);   // returns: the sweep advanced to its end
    EXPECT_EQ(Prints("BG_CanItemBeGrabbed: item modelindex 0 out of range"), 1) << "touched once";
}

TEST_F(PlayerTest, TwoFireEventsInOneThinkFireTwice) {
    StartLevel();
    gentity *player = Begin();
    playerState &ps = player->client->ps;
    ps.weapon = player->state.weapon = WP_VIZULOR;
    const int fired = ps.persistant[PERS_SHOTS_FIRED];
    // The sequence number is taken before the events are added, so that processing from it covers
    // both of them.
    const int old = ps.eventSequence;
    BG_AddPlayerEvent(EV_FIRE_WEAPON, 0, &ps);
    BG_AddPlayerEvent(EV_ALT_FIRE, 0, &ps);
    G_ProcessClientEvents(player, old);
    EXPECT_EQ(ps.persistant[PERS_SHOTS_FIRED] - fired, 2);
    EXPECT_EQ(Prints("DOUBLE EV_FIRE_WEAPON AND-OR EV_ALT_FIRE!!\n"), 1);
}

TEST_F(PlayerTest, DrowningDamageGrows) {
    StartLevel();
    gentity *player = Begin();
    player->health = 100;
    player->waterlevel = 3;
    player->watertype = 0x20;
    player->client->airOutTime = level.time - 1;
    int expected = 100;
    for (int step : { 4, 6, 8 }) {
        // level.time stands still in this loop, so the pain delay and the air time are set back by
        // hand for each pass. Health runs 100, 96, 90, 82.
        player->painDebounceTime = 0;
        G_WorldEffects(player);
        expected -= step;
        EXPECT_EQ(player->health, expected) << step;
        player->client->airOutTime = level.time - 1;
    }
}

TEST_F(PlayerTest, APlacedPlayerFiresAndJumpsOnlyAfterLettingGoOfAttack) {
    StartLevel();
    gentity *player = Begin();
    playerState &ps = player->client->ps;
    // The placement's own think, with its empty command, let go of the guard but started no change
    // to that command's weapon 0.
    EXPECT_FALSE(ps.pm_flags & PMF_JUST_PLACED);
    EXPECT_EQ(ps.weapon, WP_COMPRESSION_RIFLE);
    EXPECT_EQ(ps.weaponstate, WEAPON_READY);
    // A player placed with attack down keeps the guard, as a respawn by attack does.
    ps.pm_flags |= PMF_JUST_PLACED;
    auto think = [&](int buttons, int upmove) {
        // Time moves on before the command is stamped with it, so each think has 50 to play out.
        // The command repeats the current weapon, since another number would ask for a weapon
        // change.
        level.time += 50;
        usercmd cmd{};
        cmd.serverTime = level.time;
        cmd.buttons = buttons;
        cmd.upmove = int8_t(upmove);
        cmd.weapon = uint8_t(ps.weapon);
        G_RunClientThink(player, &cmd);
    };
    const int shots = ps.persistant[PERS_SHOTS_FIRED];
    for (int i = 0; i < 4; i++)
        think(BUTTON_ATTACK, 0);
    EXPECT_EQ(ps.persistant[PERS_SHOTS_FIRED], shots) << "attack held since the placement fires nothing";
    EXPECT_TRUE(ps.pm_flags & PMF_JUST_PLACED);

    think(0, 0);
    EXPECT_FALSE(ps.pm_flags & PMF_JUST_PLACED) << "letting go ends the guard";
    think(BUTTON_ATTACK, 0);
    EXPECT_EQ(ps.persistant[PERS_SHOTS_FIRED], shots + 1) << "the next press fires";

    const float ground = ps.origin[2];
    think(0, 127);
    EXPECT_GT(ps.velocity[2], 0) << "and a jump leaves the ground";
    EXPECT_GE(ps.origin[2], ground);
}

TEST_F(PlayerTest, HardLandingsHurtByTheirEvent) {
    struct Case { int event, wantLoss; const char *why; } cases[] = {
        { 10, 0, "a short fall only makes a sound" },
        { EV_FALL_MEDIUM, 25, "a medium fall costs 25" },
        { EV_FALL_FAR, 50, "a far fall 50" },
    };
    for (const Case &c : cases) {
        StartLevel();
        gentity *player = Begin();
        // Health is kept both in the entity and in the player's stats, and both are set so that
        // they agree before the event.
        player->health = player->client->ps.stats[STAT_HEALTH] = 100;
        player->client->ps.stats[STAT_ARMOR] = 0;   // armour would take its quarter of a fall too
        const int old = player->client->ps.eventSequence;
        BG_AddPlayerEvent(c.event, 0, &player->client->ps);
        G_ProcessClientEvents(player, old);
        EXPECT_EQ(100 - player->health, c.wantLoss) << c.why;
        // A fall that hurts also puts the next pain 200 ahead; the harmless one must leave the
        // time at 0.
        EXPECT_EQ(player->painDebounceTime, c.wantLoss ? level.time + 200 : 0) << c.why;
    }
}
