// The parasite's bite and spit and the 7394 creature's strike and sweep, think by think.
#include "tests/npc/team_fixture.h"

#include <vector>

// Runs the parasite and the 7394 creature through bites, spits and strikes, reading hits from the
// player's health and the rest from commands and timers. Most tests call the fight handler
// directly; two go through the behavior functions to check what a state such as idle allows. Where
// skill matters, each case sets it before the NPC is made and releases the NPC afterwards, so the
// cases do not meet.
TEST_F(TeamTest, ParasiteBiteRhythmBySkill) {
    struct Case { int skill, hold; const char *why; } cases[] = {
        { 0, 1000, "at skill 0 a bite waits 1000 ms" },
        { 2, 200, "at skill 2 only 200 ms" },
    };
    for (const Case &c : cases) {
        Skill(c.skill);
        gentity *player = Player(At(40, 0, 24));
        gentity *npc = Fighter(At(0, 0, 24), TEAM_PARASITE, player);
        std::vector<int> bites, expected;
        int last = player->health;
        for (int t = 5000; t <= 8000; t += 100) {
            Think(npc, t, [] { NPC_ParasiteFight(); });
            if (player->health < last)
                bites.push_back(t);
            last = player->health;
        }
        // each bite lands on the first think after the hold it set has passed
        for (int t = 5000; t <= 8000; t += ((c.hold / 100) + 1) * 100)
            expected.push_back(t);
        // A hold that ends exactly on a think still blocks it, so the step is one think longer
        // than the hold. With 1000 ms the bites come at 5000, 6100 and 7200 and leave 91 health;
        // with 200 ms they come every 300 ms, 11 in all, and leave 67.
        EXPECT_EQ(bites, expected) << c.why;
        EXPECT_EQ(player->health, 100 - 3 * int(expected.size())) << "3 damage a bite";
        G_ReleaseEntity(npc);
    }
}

TEST_F(TeamTest, ParasiteBitesInItsFightStatesAndNotWhenIdle) {
    struct Case { int state; bool bites; const char *why; } cases[] = {
        { BS_IDLE, false, "idle it only turns and follows a goal" },
        { BS_PATROL, true, "patrolling it fights" },
        { BS_HUNT_AND_KILL, true, "hunting it fights" },
        { BS_RUN_AND_SHOOT, true, "running and shooting it fights" },
    };
    for (const Case &c : cases) {
        gentity *player = Player(At(40, 0, 24));
        // Reset because a bite counts as any health below 100, and an earlier case may have taken
        // some.
        player->health = 100;
        gentity *npc = Fighter(At(0, 0, 24), TEAM_PARASITE, player);
        const int state = c.state;
        // Goes through the choice by team and state, not straight to the fight, since that choice
        // is what is tested.
        Think(npc, 5000, [state] { NPC_RunClassBehavior(TEAM_PARASITE, state); });
        EXPECT_EQ(player->health < 100, c.bites) << c.why;
        G_ReleaseEntity(npc);
    }
}

TEST_F(TeamTest, ParasiteSpitsOnlyWithItsFlag) {
    gentity *player = Player(At(120, 0, 24));
    gentity *npc = Fighter(At(0, 0, 24), TEAM_PARASITE, player);
    // 21 thinks, so that a spit held back by a timer would still have time to come.
    for (int t = 5000; t <= 7000; t += 100) {
        const usercmd cmd = Think(npc, t, [] { NPC_ParasiteFight(); });
        EXPECT_EQ(cmd.buttons & BUTTON_ATTACK, 0) << "no spit without spawnflag 4, at " << t;
        EXPECT_GT(cmd.forwardmove, 0) << "between 60 and 190 units it keeps approaching, at " << t;
    }
    npc->spawnflags = 4;
    // Cleared so that no wait from the loop above can block the spit and only the flag makes the
    // difference.
    NPC_ClassFields(npc->NPC).nextAttackTime = 0;
    const usercmd spit = Think(npc, 8000, [] { NPC_ParasiteFight(); });
    EXPECT_NE(spit.buttons & BUTTON_ATTACK, 0) << "with the flag it spits from 120 units";
    // The spit holds the parasite for 1200 ms: 8000 + 1200.
    EXPECT_EQ(NPC_ClassFields(npc->NPC).holdTime, 9200);
}

TEST_F(TeamTest, Species7394IdleDoesNothing) {
    gentity *player = Player(At(40, 0, 24));
    gentity *npc = Fighter(At(0, 0, 24), TEAM_7394, player, 90);
    // The creature faces 90 degrees away from a player 40 units off who also makes a sound, so a
    // reaction to sight or sound would show as a turn, a step or a strike.
    NPC_PostSoundAlert(player, player->currentOrigin, 512, 2);
    const usercmd cmd = Think(npc, 5000, [] { NPC_Behavior7394(BS_IDLE); });
    EXPECT_EQ(cmd.buttons, 0);
    EXPECT_EQ(cmd.forwardmove, 0);
    EXPECT_EQ(cmd.angles[YAW], 0) << "not even a turn";
    EXPECT_EQ(player->health, 100);
}

TEST_F(TeamTest, Species7394StrikeThenSweepBySkill) {
    struct Case { int skill, damage; } cases[] = { { 0, 7 }, { 1, 10 }, { 2, 14 } };
    for (const Case &c : cases) {
        Skill(c.skill);
        gentity *player = Player(At(60, 0, 24));
        gentity *npc = Fighter(At(0, 0, 24), TEAM_7394, player);
        Think(npc, 5000, [] { NPC_7394Fight(); });
        EXPECT_EQ(NPC_AttackMotionTime(npc), 400) << "the strike starts at once within 72 units";
        EXPECT_EQ(npc->nextAttackTime, 6000) << "the next strike waits a second";
        // The motion of 400 counts down by 100 a think: 300 at 5100, 200 at 5200 and 100 at 5300,
        // where the hit lands. The row at 5400 checks that it lands just once.
        struct Tick { int time, health; } ticks[] = { { 5100, 100 }, { 5200, 100 }, { 5300, 100 - c.damage },
                                                      { 5400, 100 - c.damage } };
        for (const Tick &t : ticks) {
            Think(npc, t.time, [] { NPC_7394Fight(); });
            EXPECT_EQ(player->health, t.health) << "skill " << c.skill << " at " << t.time;
        }
        EXPECT_EQ(NPC_AttackMotionTime(npc), 0) << "the sweep ends the motion";
        G_ReleaseEntity(npc);
    }
}
