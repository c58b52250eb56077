// An NPC's reactions to pain, touch and use, and the reply that follows the player's greeting.
#include "tests/npc/nav_fixture.h"
#include "game/g_callbacks.h"
#include "shared/bg_public.h"

namespace {

// Each test starts on a level given no entities of its own, with one NPC at the origin whose
// health, team and enemy team are set, so a test only states what differs.
class ReactTest : public NavTest {
protected:
    gentity *npc = nullptr;
    void SetUp() override {
        StartLevel("");
        npc = Body(0, 0);
        npc->health = npc->max_health = 90;
        npc->client->playerTeam = TEAM_HELMORAN;
        npc->client->enemyTeam = TEAM_OMBRIX;
        npc->painDebounceTime = 0;
    }
    // The event number shares its field with EV_EVENT_BITS, so those bits are masked off before
    // comparing; 0 means that no event was raised.
    int Event(const gentity *e) const { return e->state.event & ~EV_EVENT_BITS; }
};

TEST_F(ReactTest, AHostileShotMakesTheShooterTheEnemyAndHurts) {
    gentity *foe = Body(200, 0, false);
    foe->client->playerTeam = TEAM_OMBRIX;
    level.time = 3000;
    NPC_Pain(npc, foe, 60);
    EXPECT_EQ(npc->enemy, foe);
    EXPECT_EQ(Event(npc), EV_PAIN) << "over 50 damage always hurts";
    // 90 matches the health and max_health of SetUp, so the damage of 60 is not taken off the
    // value that is sent.
    EXPECT_EQ(npc->state.eventParm, 90);
    EXPECT_EQ(g_npc, nullptr) << "the current NPC is put back";
}

TEST_F(ReactTest, ATeamMatesStrayShotIsNoReasonToFight) {
    gentity *mate = Body(200, 0, false);
    mate->client->playerTeam = TEAM_HELMORAN;
    // These are the same 60 points that hurt in the hostile case, so the missing reaction is due
    // to the team and not to a light hit.
    NPC_Pain(npc, mate, 60);
    EXPECT_EQ(npc->enemy, nullptr);
    EXPECT_EQ(Event(npc), 0) << "no pain reaction either";
    gentity *disguised = Body(-200, 0, false);
    disguised->client->playerTeam = TEAM_DISGUISE;
    NPC_Pain(npc, disguised, 60);
    EXPECT_EQ(npc->enemy, nullptr) << "a disguised shooter counts as crew";
    NPC_Pain(npc, npc, 60);
    // The event field is not reset between the calls, so this zero also covers the disguised
    // shooter's hit.
    EXPECT_EQ(Event(npc), 0) << "nor does hurting itself";
}

TEST_F(ReactTest, PainChanceFallsWithSkill) {
    struct Case {
        const char *skill;
        int team, damage;
        // The chance stops falling at 0.05, since skill 5 gives the same as skill 2; 51 damage
        // overrides the skill with 1.0.
        float chance;
    } cases[] = {
        { "0", TEAM_OMBRIX, 10, 0.75f }, { "1", TEAM_OMBRIX, 10, 0.35f }, { "2", TEAM_OMBRIX, 10, 0.05f },
        { "5", TEAM_OMBRIX, 10, 0.05f }, { "2", TEAM_OMBRIX, 51, 1.0f },  { "0", TEAM_HELMORAN, 10, 0.25f },
    };
    for (const Case &c : cases) {
        host.SetCvar("g_spskill", c.skill);
        npc->client->playerTeam = c.team;
        // NPC_PainChance is given only the damage and takes the team from the current NPC, so the
        // NPC must be made current first.
        MakeCurrent(npc);
        EXPECT_FLOAT_EQ(NPC_PainChance(c.damage), c.chance) << "skill " << c.skill << " damage " << c.damage;
    }
}

TEST_F(ReactTest, TouchMarksTheGoalAndAngersAtEnemies) {
    gentity *goal = G_Spawn();
    npc->NPC->goalEntity = goal;
    NPC_Touch(npc, goal, nullptr);
    EXPECT_TRUE(npc->NPC->aiFlags & AIF_GOAL_TOUCHED);
    gentity *foe = Body(40, 0, false);
    foe->client->playerTeam = TEAM_OMBRIX;
    foe->health = 50;
    NPC_Touch(npc, foe, nullptr);
    EXPECT_EQ(npc->NPC->touchedByPlayer, foe);
    EXPECT_EQ(npc->enemy, foe);
    // The first touch left foe as the enemy, so it is cleared to let the next check show what the
    // second touch does.
    npc->enemy = nullptr;
    npc->svFlags |= 0x80000;   // ignores enemies
    NPC_Touch(npc, foe, nullptr);
    EXPECT_EQ(npc->enemy, nullptr);
}

TEST_F(ReactTest, TheReplyWaitsWhileThePlayerSpeaksAndGoesWithADeadNpc) {
    gentity *reply = G_Spawn();
    reply->enemy = npc;
    reply->thinkFunc = 104;
    level.time = 2000;
    host.voiceLevels[0] = 3;
    NPC_ReplyThink(reply);
    EXPECT_TRUE(reply->isUsed);
    // While the player's voice level is up, the reply puts itself off by 500 ms (2000 + 500) and
    // holds the NPC's own speech back for 1000.
    EXPECT_EQ(reply->thinkTime, 2500);
    EXPECT_EQ(npc->NPC->nextSpeechTime, 3000);
    host.voiceLevels[0] = 0;
    npc->health = 0;
    NPC_ReplyThink(reply);
    EXPECT_FALSE(reply->isUsed);
    EXPECT_EQ(npc->NPC->nextSpeechTime, 3000) << "a dead NPC says nothing";

    // The first reply was freed along with its dead NPC, so the living one needs a new entity.
    reply = G_Spawn();
    reply->enemy = npc;
    npc->health = 90;
    NPC_ReplyThink(reply);
    EXPECT_FALSE(reply->isUsed);
    // nextSpeechTime still holds 3000 from the first call and the time is 2000, so the voice
    // checked below could not play if the wait had not been cleared.
    EXPECT_GT(npc->NPC->nextSpeechTime, level.time) << "the wait is cleared and the reply's voice sets its own";
    EXPECT_GE(Event(npc), 115) << "a reply voice";
    EXPECT_LE(Event(npc), 120);
}

TEST_F(ReactTest, UsingACrewMemberWaitsForItsNextSpeechTime) {
    gameEntities[0].client->playerTeam = TEAM_HELMORAN;
    level.time = 1000;
    npc->NPC->nextSpeechTime = 1500;
    NPC_Use(npc, &gameEntities[0], &gameEntities[0]);
    EXPECT_EQ(Event(npc), 0);
    // 1600 is past the 1500 set above, so the same use that was ignored at 1000 now gets a reply.
    level.time = 1600;
    NPC_Use(npc, &gameEntities[0], &gameEntities[0]);
    EXPECT_GE(Event(npc), 115);
}

} // namespace
