// The forge creatures and the forge boss, think by think: the harvester's strike and stab, the
// reaver's jump, the avatar's step back, and the boss's three attacks.
#include "tests/npc/team_fixture.h"

#include <vector>

// Steps the forge creatures and their boss through their fight handlers and checks damage, timers,
// movement and the entities they throw. The creature tests fix a position and read one or more
// thinks. The boss tests share a fixture that starts a chosen attack by writing its mode and
// timers directly, so no test has to wait for the boss to pick it. Begin has to run before the
// thinks of an attack, because the timers count from the level time it sets.
TEST_F(TeamTest, HarvesterStrikesInReachAndRunsOtherwise) {
    srand(3);
    gentity *player = Player(At(90, 0, 24));
    gentity *h = Fighter(At(0, 0, 24), TEAM_FORGE, player);
    Think(h, 5000, [] { NPC_HarvesterFight(); });
    const int motion = NPC_AttackMotionTime(h);
    ASSERT_TRUE(motion == 300 || motion == 400) << "a strike starts at 90 units";
    // The next strike is 700 ms after this think whichever motion length was picked.
    EXPECT_EQ(h->nextAttackTime, 5700);
    // the stab lands on the first think at which the motion has fallen below 200
    const int stabAt = 5000 + (motion == 300 ? 200 : 300);
    // Think takes the 100 ms since the last think off the motion before the handler runs. From 300
    // it reads 200 at 5100 and 100 at 5200, where the stab lands; from 400 it first falls below
    // 200 at 5300. Later thinks must leave the health at 94.
    for (int t = 5100; t <= 5600; t += 100) {
        Think(h, t, [] { NPC_HarvesterFight(); });
        EXPECT_EQ(player->health, t < stabAt ? 100 : 94) << "at " << t;
    }
    G_PlaceAt(player, At(110, 0, 24));
    // The strike time of 5700 has passed by now, so only the distance keeps it from striking.
    Think(h, 5800, [] { NPC_HarvesterFight(); });
    EXPECT_EQ(h->nextAttackTime, 6200) << "at 110 units it runs, pushing the next strike 400 ms away";
    EXPECT_EQ(NPC_AttackMotionTime(h), 0);
}

TEST_F(TeamTest, ReaverJumpsOnlyOverAClearPath) {
    struct Case { float x; bool jumps; const char *why; } cases[] = {
        { -600, true, "open floor ahead" },
        { 100, false, "the wall 200 units ahead cuts the 256-unit line" },
    };
    for (const Case &c : cases) {
        // The line runs along x from the creature: from -600 it ends at -344 on open floor, from
        // 100 it would end at 356, beyond the wall face at 300.
        gentity *player = Player(At(c.x, 450, 24));   // in sight, 450 units to its left
        gentity *r = Fighter(At(c.x, 0, 24), TEAM_FORGE, player);
        npcClassFields_t &f = NPC_ClassFields(r->NPC);
        bool jumped = false;
        // The jump is a roll, so a case gets up to 600 thinks. The blocked case has to pass them
        // all without a jump.
        for (int t = 5000; t < 65000 && !jumped; t += 100) {
            f.specialTime = 1 << 30;   // no shot, only the jump roll
            // Think applies the handler's turn to the view, and the player stands to the left.
            // Without this reset the creature would turn away from the x axis and the line ahead
            // would no longer meet the wall.
            r->client->ps.viewangles[YAW] = r->currentAngles[YAW] = 0;
            Think(r, t, [] { NPC_ReaverFight(); });
            jumped = f.specialTime2 != 0;
            if (jumped) {
                EXPECT_EQ(r->client->ps.groundEntityNum, 1023);
                EXPECT_EQ(f.specialTime2, t + 3000);
                EXPECT_NE(r->client->ps.pm_flags & 0x2, 0);
                Think(r, t + 400, [] { NPC_ReaverFight(); });
                EXPECT_GT(r->client->ps.velocity[2], 300) << "it flies 301 to 499 ms after the start";
            }
        }
        EXPECT_EQ(jumped, c.jumps) << c.why;
        G_ReleaseEntity(r);
    }
}

TEST_F(TeamTest, AvatarStepsBackOnlyWithRoomBehind) {
    struct Case { float x; int forward; const char *why; } cases[] = {
        { 0, -1, "room and floor behind: it walks away" },
        { 340, 0, "its back to the wall: it stays" },
    };
    for (const Case &c : cases) {
        // The player is 200 units ahead in both cases, so backing away means moving towards lower
        // x. From 340 that leads into the wall.
        gentity *player = Player(At(c.x + 200, 0, 24));
        gentity *a = Fighter(At(c.x, 0, 24), TEAM_FORGE, player);
        a->nextAttackTime = 1 << 30;   // no psychic shot in this think
        const usercmd cmd = Think(a, 5000, [] { NPC_AvatarFight(); });
        // Only the direction is compared, so the walking speed can change without touching the
        // table.
        EXPECT_EQ(cmd.forwardmove < 0 ? -1 : cmd.forwardmove > 0 ? 1 : 0, c.forward) << c.why;
        G_ReleaseEntity(a);
    }
}

class BossTest : public TeamTest {
protected:
    gentity *player = nullptr, *boss = nullptr;
    void SetUp() override {
        TeamTest::SetUp();
        player = Player(At(500, 0, 24));
        boss = Fighter(At(0, 0, 24), TEAM_FORGE, player);
        boss->health = 10000;
    }
    // Starts the attack of the mode as the choice would, with the attack delay running.
    void Begin(int mode, int time) {
        // The clock must be set before the timers: with 5000 here, a lobDelay of 700 ends at 5700.
        level.time = time;
        // This delay outlasts the thinks that follow each Begin, at most 4000 ms in modes 1 and 3
        // and 3700 ms in mode 2, so it is still running at the last of them.
        Timer_Set(boss, "attackDelay", mode == 2 ? 8100 : 4100);
        NPC_ClassMode(boss->NPC) = mode;
        NPC_TacticalState(boss->NPC) = 0;
        Timer_Set(boss, "lobDelay", 700);
        Timer_Set(boss, "tendrilDelay", 2500);
        Timer_Set(boss, "tendrilDrawDelay", 2500);
        Timer_Set(boss, "rocketDelay", 800);
    }
};

TEST_F(BossTest, LobThrowsFourFireballsOnItsTimers) {
    Begin(1, 5000);
    std::vector<int> thrown;
    // A timer that ends exactly on a tick is taken at the next one. 5000 + 700 gives 5700, so the
    // first throw comes at 5750; then 6150 gives 6200, 6800 gives 6850 and 7350 gives 7400.
    for (int t = 5050; t <= 9000; t += 50) {
        // Think runs just the boss's handler, so a higher count after it means that this think
        // threw a fireball.
        const int before = CountClass("gulr_lob");
        Think(boss, t, [] { NPC_GulvarinFight(); });
        if (CountClass("gulr_lob") > before)
            thrown.push_back(t);
    }
    // 700 ms, then 400, 600 and 500 after each throw, each on the first tick past its timer
    EXPECT_EQ(thrown, (std::vector<int>{ 5750, 6200, 6850, 7400 }));
    // Begin set the state to 0 and it stands at 4 after four throws. The thinks go on to 9000, so
    // a fifth would show.
    EXPECT_EQ(NPC_TacticalState(boss->NPC), 4);
    EXPECT_EQ(boss->client->ps.viewangles[YAW], 0) << "the boss never turns";
}

TEST_F(BossTest, RocketVolleyStartsApartWithSpeedsInRange) {
    Begin(3, 5000);
    // The rocket timer ends at 5800, and the thinks go on for more than a second after that to
    // catch a second volley.
    for (int t = 5100; t <= 7000; t += 100)
        Think(boss, t, [] { NPC_GulvarinFight(); });
    std::vector<gentity *> rockets;
    for (int i = 1; i < MAX_GENTITIES; i++)
        if (gameEntities[i].isUsed && gameEntities[i].classname && !strcmp(gameEntities[i].classname, "bot_rocket"))
            rockets.push_back(&gameEntities[i]);
    ASSERT_EQ(rockets.size(), 4u) << "one volley per attack";
    // The x and z of each start. With the boss's origin at z 24 they lie 80, 85, 75 and 70 units
    // above it. The rockets are gathered by entity slot, so the rows match only if the volley
    // fills rising slots in this order.
    const float starts[4][2] = { { 75, 104 }, { 90, 109 }, { 110, 99 }, { 120, 94 } };
    for (size_t i = 0; i < 4; i++) {
        gentity *r = rockets[i];
        EXPECT_FLOAT_EQ(r->state.pos.trBase[0], starts[i][0]);
        EXPECT_FLOAT_EQ(r->state.pos.trBase[2], starts[i][1]);
        EXPECT_EQ(r->thinkFunc, 105);
        for (int k = 0; k < 3; k++) {
            const float dir = r->movedir[k];
            // Each axis moves at 300 to 500 times its direction, with 1 unit of slack. A direction
            // of 0.5 allows 149 to 251; a direction of 0 allows at most 1.
            EXPECT_LE(std::fabs(r->state.pos.trDelta[k]), 500 * std::fabs(dir) + 1);
            EXPECT_GE(std::fabs(r->state.pos.trDelta[k]), 300 * std::fabs(dir) - 1);
        }
    }
}

TEST_F(BossTest, DeveloperRunsSeeEachFireballAndRocketAsAShotAtThePlayer) {
    host.SetCvar("developer", "1");
    boss->enemy = player;
    Begin(1, 5000);
    for (int t = 5050; t <= 9000; t += 50)
        Think(boss, t, [] { NPC_GulvarinFight(); });
    const std::string fireball = "fires weapon " + std::to_string(WP_FORGE_PROJ) + " at player\n";
    EXPECT_EQ(Prints(fireball), 4) << host.AllPrints();
    // Starts after the last think of the lob, at 9000, and replaces its mode and timers on the
    // same boss.
    Begin(3, 10000);
    for (int t = 10100; t <= 12000; t += 100)
        Think(boss, t, [] { NPC_GulvarinFight(); });
    EXPECT_EQ(Prints("fires weapon " + std::to_string(WP_BOT_ROCKET) + " at player\n"), 4) << "the whole volley";
}

TEST_F(BossTest, TendrilRisesBelowThePlayer) {
    struct Case { float playerZ, groundZ; const char *why; } cases[] = {
        { 84, 0, "60 units in the air: at the floor" },
        { 174, 74, "150 up: 100 units below the origin" },
    };
    for (const Case &c : cases) {
        // Requests pile up across cases, and both the counts and the front entry below must belong
        // to this case alone.
        fxRequests.clear();
        // The start is the floor or 100 units below the player's origin, whichever is higher: 84 -
        // 100 is under the floor and gives 0, while 174 - 100 gives 74.
        G_PlaceAt(player, At(500, 0, c.playerZ));
        Begin(2, 5000);
        // The tendril timer ends at 7500, so the think at 7600 is the first past it and the last
        // of this loop.
        for (int t = 5100; t <= 7600; t += 100)
            Think(boss, t, [] { NPC_GulvarinFight(); });
        ASSERT_EQ(Requests("FX_TendrilRise"), 1) << c.why;
        EXPECT_NEAR(fxRequests.front().points[0][2], c.groundZ, 0.2f) << c.why;
        EXPECT_EQ(CountClass("tendril"), 1);
        // The next rise is due 1000 ms after 7600, and 8700 is the first think past that.
        for (int t = 7700; t <= 8700; t += 100)
            Think(boss, t, [] { NPC_GulvarinFight(); });
        EXPECT_EQ(Requests("FX_TendrilRise"), 2) << "one a second";
        EXPECT_EQ(Requests("FX_TendrilBeam"), 1) << "the beam is drawn once";
        // Tendrils left alive would be counted in the next case, which expects exactly one.
        for (int i = 1; i < MAX_GENTITIES; i++)
            if (gameEntities[i].isUsed && gameEntities[i].classname && !strcmp(gameEntities[i].classname, "tendril"))
                G_ReleaseEntity(&gameEntities[i]);
    }
}

TEST_F(BossTest, DeadPlayerStopsEverything) {
    player->health = 0;
    // Begin is not called, so the mode is still 0 and the boss would have to choose an attack
    // itself in these 51 thinks.
    for (int t = 5000; t <= 10000; t += 100)
        Think(boss, t, [] { NPC_GulvarinFight(); });
    EXPECT_EQ(NPC_ClassMode(boss->NPC), 0) << "no attack chosen";
    EXPECT_EQ(CountClass("gulr_lob") + CountClass("bot_rocket") + CountClass("tendril"), 0);
}
