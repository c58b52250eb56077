// The bots: the warrior bot's strike, the scout bot's distance, the hunter-seeker's volleys and
// the head bot docking onto its body.
#include "tests/npc/team_fixture.h"

// Puts one bot at a time in front of a player, runs its handler at chosen level times and checks
// what is left behind: damage, buttons, movement and the next attack time. Timers and budgets stay
// on the entity between thinks, so within a test the times must rise and the later checks build on
// the earlier ones. The docking test pairs a head with a body by name instead and reads the state
// of both after one think.
TEST_F(TeamTest, WarBotStrikeLandsOneStab) {
    Skill(2);
    gentity *player = Player(At(80, 0, 24));
    gentity *bot = Fighter(At(0, 0, 24), TEAM_BOTS, player);
    struct Tick { int time, health; const char *why; } ticks[] = {
        { 5000, 100, "facing within 84 units: the strike starts" },
        { 5300, 100, "the stab waits 500 ms" },
        { 5600, 50, "then lands for 50 at skill 2" },
        { 5900, 50, "once a strike" },
        { 6100, 0, "a new strike" },
    };
    for (const Tick &t : ticks) {
        if (t.time == 6100)
            player->health = 100;
        Think(bot, t.time, [] { NPC_WarBotFight(); });
        if (t.time == 6100) {
            // This row is judged by its attack time, 6100 + 1000 = 7100, because the new strike's
            // stab is not due in this think.
            EXPECT_EQ(bot->nextAttackTime, 7100) << t.why;
            continue;
        }
        EXPECT_EQ(player->health, t.health) << t.why;
    }
}

TEST_F(TeamTest, ScoutBotTooCloseBacksAwayWithoutFiring) {
    gentity *player = Player(At(100, 0, 24));
    gentity *bot = Fighter(At(0, 0, 24), TEAM_BOTS, player);
    bot->client->ps.weapon = WP_BOT_WELDER;
    const usercmd cmd = Think(bot, 5000, [] { NPC_ScoutBotFight(); });
    EXPECT_LT(cmd.forwardmove, 0);
    EXPECT_EQ(cmd.buttons & BUTTON_ATTACK, 0);
    // Backing off pushes the next shot 200 ms past this think, so the think at 5300 is free to
    // fire once the distance allows it.
    EXPECT_EQ(NPC_ClassFields(bot->NPC).nextAttackTime, 5200);
    G_PlaceAt(player, At(300 - 40, 0, 24));
    EXPECT_NE(Think(bot, 5300, [] { NPC_ScoutBotFight(); }).buttons & BUTTON_ATTACK, 0) << "at 260 units it fires";
    EXPECT_EQ(NPC_ClassFields(bot->NPC).nextAttackTime, 5300 + 750) << "skill 1 spacing";
}

TEST_F(TeamTest, HunterSeekerVolleysAtSkill3) {
    Skill(3);
    gentity *player = Player(At(200, 0, 24));
    gentity *hs = Fighter(At(0, 0, 70), TEAM_BOTS, player);
    // A reference, so the loop condition sees the attack time the handler writes. The loop ends at
    // the first one, or at 100000 ms if none comes.
    npcClassFields_t &f = NPC_ClassFields(hs->NPC);
    NPC_ClassFields(hs->NPC).holdTime = 1 << 30;   // no strafing in this test
    // far: the budget renews with one rocket
    for (int t = 5000; f.nextAttackTime == 0 && t < 100000; t += 100)
        Think(hs, t, [] { NPC_HunterSeekerFarVolley(true, true); });
    EXPECT_EQ(f.burstLeft, 1) << "(3 mod 3) + 1";
    // near: the mode switch drops the budget, the new one fires on consecutive thinks
    f.nextAttackTime = 0;
    Think(hs, 200000, [] { NPC_HunterSeekerNearVolley(true, false); });
    // These bounds stop the test when they fail, since the count below needs a budget that
    // outlasts its five thinks.
    ASSERT_GE(f.burstLeft, 8);
    ASSERT_LE(f.burstLeft, 16);
    int shots = 0, toggles = 0, count = hs->count;
    for (int t = 200100; t <= 200500; t += 100) {
        shots += (Think(hs, t, [] { NPC_HunterSeekerNearVolley(true, false); }).buttons & BUTTON_ALT_ATTACK) != 0;
        toggles += hs->count != count;
        count = hs->count;
    }
    EXPECT_EQ(shots, 5) << "no spacing at skill 3";
    EXPECT_EQ(toggles, 5) << "each shot switches the side";
}

TEST_F(TeamTest, HunterSeekerHoldsAboveItsEnemy) {
    gentity *player = Player(At(200, 0, 24));
    // With the player at z 24, a bot 46 units above it gets no vertical input and one 51 above
    // gets -15, while the level bot and the one 176 above get 48 up and 48 down.
    struct Case { float z; int upmove; } cases[] = { { 24, 48 }, { 70, 0 }, { 75, -15 }, { 200, -48 } };
    for (const Case &c : cases) {
        gentity *hs = Fighter(At(0, 0, c.z), TEAM_BOTS, player);
        const usercmd cmd = Think(hs, 5000, [] { NPC_HunterSeekerHover(); });
        EXPECT_EQ(cmd.upmove, c.upmove) << "at height " << c.z;
        G_ReleaseEntity(hs);
    }
}

TEST_F(TeamTest, HeadBotDocksOrVanishesByItsBody) {
    struct Case { int bodyHealth; bool docks; const char *why; } cases[] = {
        { 0, true, "a body of health 0 still takes its head" },
        { -1, false, "a body below 0 makes the head vanish" },
    };
    for (const Case &c : cases) {
        gentity *body = Npc(At(0, 0, 24), TEAM_BOTS);
        body->NPC_type = const_cast<char *>("warriorbot");
        body->targetname = const_cast<char *>("botbody");
        body->health = c.bodyHealth;
        // Set before the think so that docking shows as the flag being cleared; a head that
        // vanishes leaves it set.
        body->flags |= FL_NOTARGET;
        gentity *head = Npc(At(12, 0, 56), TEAM_BOTS);
        head->target = const_cast<char *>("botbody");
        Think(head, 5000, [] { NPC_BehaviorHeadBot(BS_RUN); });
        // Both outcomes hide the head and set think function 20 for 5000 + 50, so only the body's
        // flag tells docking from vanishing.
        EXPECT_EQ(head->state.eType, ET_HIDDEN) << c.why;
        EXPECT_EQ(head->thinkFunc, 20) << c.why;
        EXPECT_EQ(head->thinkTime, 5050) << c.why;
        EXPECT_EQ((body->flags & FL_NOTARGET) == 0, c.docks) << c.why;
        G_ReleaseEntity(body);
        G_ReleaseEntity(head);
    }
    // a body of another kind: the head hangs where it is
    gentity *body = Npc(At(0, 0, 24), TEAM_BOTS);
    body->NPC_type = const_cast<char *>("hunterseeker");
    body->targetname = const_cast<char *>("other");
    gentity *head = Npc(At(100, 0, 56), TEAM_BOTS);
    head->target = const_cast<char *>("other");
    const usercmd cmd = Think(head, 5000, [] { NPC_HeadBotFly(); });
    // Think applies only nonzero angles, so 0 here means the head asks for no turn.
    EXPECT_EQ(cmd.angles[YAW], 0);
    EXPECT_NE(head->state.eType, ET_HIDDEN);
    EXPECT_EQ(VectorLength(head->client->ps.velocity), 0);
}
