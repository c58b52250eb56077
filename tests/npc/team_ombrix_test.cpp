// The ombrix fighting styles and the velquor's fire roll and electric strike, think by think.
#include "tests/npc/team_fixture.h"

#include <vector>

// Checks when the ombrix and the velquor fire, strike, walk or change their enemy. The ombrix
// cases vary spawn flags and distance and read a single command. The velquor tests give it one
// weapon for its ranged fire and another for its electric strike, then watch the command, the
// enemy pointer or the player's health. The fire roll is random and is judged by its count over
// many thinks; the other results are compared case by case.
TEST_F(TeamTest, OmbrixStyleByFlagsAndDistance) {
    struct Case { int spawnflags; float distance; bool attacks; int forward; int attackDelay; const char *why; } cases[] = {
        { 4 | 8, 100, true, -1, 2000, "both flags: the ranged style backs off and fires; the taser flag sets the delay" },
        { 4, 100, true, -1, 1700, "ranged: within 128 it walks backwards and fires" },
        { 4, 200, true, 0, 1700, "ranged between 128 and 256: stands and fires" },
        { 0, 50, true, 1, 0, "melee at 50: closes in and strikes" },
        { 0, 30, true, 0, 0, "melee at 30: within reach, only strikes" },
        { 0, 80, false, 1, 0, "melee at 80: only closes in" },
    };
    for (const Case &c : cases) {
        gentity *player = Player(At(c.distance, 0, 24));
        gentity *npc = Fighter(At(0, 0, 24), TEAM_OMBRIX, player);
        npc->spawnflags = c.spawnflags;
        const usercmd cmd = Think(npc, 5000, [] { NPC_BehaviorOmbrix(BS_HUNT_AND_KILL); });
        EXPECT_EQ((cmd.buttons & BUTTON_ATTACK) != 0, c.attacks) << c.why;
        EXPECT_EQ(cmd.forwardmove > 0 ? 1 : cmd.forwardmove < 0 ? -1 : 0, c.forward) << c.why;
        // A delay of 0 marks the melee rows, whose next attack time is not checked. The ranged
        // rows expect 5000 + 1700, or 5000 + 2000 with the taser flag.
        if (c.attackDelay) {
            EXPECT_EQ(NPC_ClassFields(npc->NPC).nextAttackTime, 5000 + c.attackDelay) << c.why;
        }
        G_ReleaseEntity(npc);
    }
}

TEST_F(TeamTest, OmbrixHurtOnlyTurns) {
    gentity *player = Player(At(30, 0, 24));
    gentity *npc = Fighter(At(0, 0, 24), TEAM_OMBRIX, player);
    // The end of the pain lies between the two thinks. At 30 units the player is within reach, so
    // in the first think only the pain holds the strike back.
    npc->painDebounceTime = 5500;
    EXPECT_EQ(Think(npc, 5000, [] { NPC_OmbrixFight(); }).buttons, 0) << "while the pain lasts";
    EXPECT_NE(Think(npc, 5600, [] { NPC_OmbrixFight(); }).buttons & BUTTON_ATTACK, 0) << "after it";
}

TEST_F(TeamTest, VelquorRangedFireRollBySkill) {
    // Of 1100 decisions, 1 in 11 gives about 100 shots and 6 in 11 about 600. The bounds lie over
    // four standard deviations, roughly 10 and 17 shots, from those, so a fair roll rarely fails.
    struct Case { int skill, low, high; const char *why; } cases[] = {
        { 0, 60, 145, "skill 0 fires on about 1 decision in 11" },
        { 2, 530, 670, "skill 2 on about 6 in 11" },
    };
    for (const Case &c : cases) {
        Skill(c.skill);
        gentity *player = Player(At(200, 0, 24));
        gentity *npc = Fighter(At(0, 0, 24), TEAM_VELQUOR, player);
        npc->client->ps.weapon = WP_VELQUOR_ATTACK;
        int fired = 0;
        for (int i = 0; i < 1100; i++) {
            // Both timers are cleared so that every think makes a new decision. Otherwise the
            // waits set by one shot would swallow the next rolls and lower the count.
            NPC_ClassFields(npc->NPC).holdTime = NPC_ClassFields(npc->NPC).nextAttackTime = 0;
            fired += (Think(npc, 5000 + 100 * i, [] { NPC_VelquorFight(); }).buttons & BUTTON_ATTACK) != 0;
        }
        EXPECT_GE(fired, c.low) << c.why;
        EXPECT_LE(fired, c.high) << c.why;
        G_ReleaseEntity(npc);
    }
}

TEST_F(TeamTest, VelquorTurnsToAnAllyWhenItsEnemyIsCrowdedBySkill) {
    // At most 1, 3 or 5 team mates on one enemy by skill; one more and it turns to the enemy's ally.
    struct Case { int skill, mates; bool turns; const char *why; } cases[] = {
        { 0, 0, false, "skill 0: alone on the player" },
        { 0, 1, true, "skill 0: one mate already crowds it" },
        { 1, 2, false, "skill 1: two mates leave room" },
        { 1, 3, true, "skill 1: three crowd it" },
        { 2, 4, false, "skill 2: four mates leave room" },
        { 2, 5, true, "skill 2: five crowd it" },
    };
    // All of these are 40 to 57 units from the player at (200, 0), while the ally stands 300 units
    // to the side, well apart from the crowd.
    const float matesAt[5][2] = { { 200, 40 }, { 200, -40 }, { 240, 0 }, { 240, 40 }, { 240, -40 } };
    for (const Case &c : cases) {
        Skill(c.skill);
        gentity *player = Player(At(200, 0, 24));
        gentity *ally = Npc(At(200, 300, 24), TEAM_HELMORAN);
        std::vector<gentity *> mates;
        for (int i = 0; i < c.mates; i++)
            mates.push_back(Npc(At(matesAt[i][0], matesAt[i][1], 24), TEAM_VELQUOR));
        gentity *npc = Fighter(At(0, 0, 24), TEAM_VELQUOR, player);
        npc->client->ps.weapon = WP_VELQUOR;
        Think(npc, 5000, [] { NPC_VelquorFight(); });
        EXPECT_EQ(npc->enemy, c.turns ? ally : player) << c.why;
        G_ReleaseEntity(npc);
        // Mates left over would crowd the player in the next case and break its count.
        for (gentity *m : mates)
            G_ReleaseEntity(m);
        G_ReleaseEntity(ally);
    }
}

TEST_F(TeamTest, VelquorStrikeOverTicks) {
    gentity *player = Player(At(50, 0, 24));
    gentity *npc = Fighter(At(0, 0, 24), TEAM_VELQUOR, player);
    npc->client->ps.weapon = WP_VELQUOR;
    // The strike at 5000 sets a wait until 5400, so the think at 5500 strikes again, for 4 more
    // damage.
    struct Tick { int time, health, bursts; const char *why; } ticks[] = {
        { 5000, 96, 1, "in reach and facing: 4 damage and a burst" },
        { 5100, 96, 1, "the next strike waits 400 ms" },
        { 5300, 96, 1, "still waiting" },
        { 5500, 92, 2, "and strikes again" },
    };
    for (const Tick &t : ticks) {
        Think(npc, t.time, [] { NPC_VelquorFight(); });
        EXPECT_EQ(player->health, t.health) << t.why;
        EXPECT_EQ(Requests("FX_Team9ElectricBurst"), t.bursts) << t.why;
    }
    // The newest request, from the strike at 5500. The velquor stands at x 0 and z 24 and faces
    // along x, which puts the burst at x 14 and z 48.
    const fxRequest_t &burst = fxRequests.back();
    EXPECT_NEAR(burst.points[0][0], 14, 0.5f) << "14 units ahead";
    EXPECT_NEAR(burst.points[0][2], 48, 0.5f) << "24 units above the origin";
    EXPECT_GE(burst.values[0], 0.75f);
    EXPECT_LE(burst.values[0], 1.0f);

    // Refilled so that a health of 100 after the next think proves that no strike landed.
    player->health = 100;
    G_PlaceAt(player, At(150, 0, 24));
    // The last strike was 500 ms ago, longer than the 400 ms wait, so only the distance can hold
    // this one back.
    const usercmd far = Think(npc, 6000, [] { NPC_VelquorFight(); });
    EXPECT_EQ(player->health, 100) << "out of reach: no strike";
    EXPECT_GT(far.forwardmove, 0) << "it closes in";
}
