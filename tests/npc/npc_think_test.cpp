// The NPC think: full updates and replays, the frozen AI, the state taken from the default,
// the attack a replay keeps, script flags, corpse linger times and the body animation setter.
#include "tests/npc/npc_core_fixture.h"
#include "npc/npc_formation.h"

#include <climits>

class NpcThinkTest : public NpcCoreTest {
protected:
    gentity *npc = nullptr;
    void SetUp() override {
        NpcCoreTest::SetUp();
        StartLevel("{ \"classname\" \"NPC_spawner\" \"NPC_type\" \"KvTrooper\" \"origin\" \"200 0 24\" }\n");
        Begin();
        RunTo(1300);
        npc = FindNpc("KvTrooper");
        ASSERT_NE(npc, nullptr);
    }
};

TEST_F(NpcThinkTest, UpdatesEveryHundredAndReplaysBetween) {
    const int next = npc->NPC->nextThinkTime;
    ASSERT_GT(next, 0);
    RunTo(next + 50);
    EXPECT_EQ(npc->NPC->nextThinkTime, next + 100) << "the update at its time, none on the tick after";
    EXPECT_EQ(npc->NPC->lastCmd.serverTime, next + 50 - 50) << "a replay restamps the stored command";
}

TEST_F(NpcThinkTest, AFrozenAiNeverUpdates) {
    host.SetCvar("d_npcfreeze", "1");
    const int next = npc->NPC->nextThinkTime;
    RunTo(level.time + 500);
    EXPECT_EQ(npc->NPC->nextThinkTime, next);
    host.SetCvar("d_npcfreeze", "0");
    RunTo(level.time + 200);
    EXPECT_GT(npc->NPC->nextThinkTime, next);
}

TEST_F(NpcThinkTest, AnEmptyStateTakesTheDefaultAndFormationKeepsItsSlot) {
    npc->NPC->behaviorState = npc->NPC->tempBehavior = 0;
    npc->NPC->defaultBehavior = BS_FORMATION;
    npc->NPC->formationSlot = 3;
    RunTo(npc->NPC->nextThinkTime);
    EXPECT_EQ(npc->NPC->behaviorState, BS_FORMATION);
    EXPECT_EQ(npc->NPC->formationSlot, 3);
    npc->NPC->tempBehavior = BS_WAIT;
    RunTo(npc->NPC->nextThinkTime);
    EXPECT_EQ(npc->NPC->formationSlot, -1) << "any other state gives the slot up";
}

TEST_F(NpcThinkTest, AReplayFiresOnlyWithAnAttackHold) {
    struct Case {
        int holdTime;
        bool replayFires;
        const char *why;
    } cases[] = {
        { 0, false, "without a hold time the stored command never fires" },
        { 500, true, "with one it keeps the attack" },
    };
    for (const Case &c : cases) {
        npc->enemy = &gameEntities[0];
        npc->NPC->attackHoldTime = c.holdTime;
        npc->NPC->attackHoldUntil = level.time + 5000;
        RunTo(npc->NPC->nextThinkTime);
        EXPECT_TRUE(npc->client->cmd.buttons & BUTTON_ATTACK) << c.why << ": the update itself presses attack";
        EXPECT_EQ((npc->NPC->lastCmd.buttons & BUTTON_ATTACK) != 0, c.replayFires) << c.why;
    }
}

TEST_F(NpcThinkTest, ScriptFlagsShapeTheCommand) {
    struct Case {
        int flags, startButtons;
        int buttons, forward, right, up;
        const char *why;
    } cases[] = {
        { SCF_CROUCHED, 0, 0, 0, 0, -127, "crouched" },
        { SCF_WALKING, 0, BUTTON_WALKING, 0, 0, 0, "walking" },
        { SCF_WALKING | SCF_RUNNING, BUTTON_WALKING, 0, 0, 0, 0, "running wins over walking and clears it" },
        { SCF_CROUCHED | SCF_LEAN_LEFT, 0, BUTTON_LEAN, 0, -127, 0, "a lean stands up" },
        { SCF_LEAN_RIGHT | SCF_LEAN_LEFT, 0, BUTTON_LEAN, 0, 127, 0, "right before left" },
        { SCF_CAREFUL | SCF_ALT_FIRE, BUTTON_ATTACK, int(BUTTON_ATTACK) | int(BUTTON_CAREFUL) | int(BUTTON_ALT_ATTACK), 0, 0, 0,
          "alternate fire only with attack" },
        { SCF_ALT_FIRE, 0, 0, 0, 0, 0, "no attack, no alternate" },
    };
    for (const Case &c : cases) {
        NPC_SetCurrent(npc);
        memset(&g_npcCmd, 0, sizeof g_npcCmd);
        g_npcCmd.buttons = c.startButtons;
        g_npcCmd.forwardmove = 100;
        npc->NPC->scriptFlags = c.flags;
        NPC_ApplyScriptFlags();
        EXPECT_EQ(g_npcCmd.buttons, c.buttons) << c.why;
        if (c.flags & (SCF_LEAN_LEFT | SCF_LEAN_RIGHT)) {
            EXPECT_EQ(g_npcCmd.forwardmove, c.forward) << c.why;
        }
        EXPECT_EQ(g_npcCmd.rightmove, c.right) << c.why;
        EXPECT_EQ(g_npcCmd.upmove, c.up) << c.why;
    }
    NPC_ClearCurrentNPC();
}

TEST_F(NpcThinkTest, CorpseLingerByTeam) {
    struct Case {
        int team, linger;
    } cases[] = {
        { TEAM_OMBRIX, 2000 }, { TEAM_PARASITE, 16777216 }, { TEAM_KRALVANS, 15000 }, { TEAM_GHEDRIN, 15000 },
        { TEAM_IMPERIAL, 16777216 }, { TEAM_VELQUOR, 1 }, { TEAM_7394, 2000 }, { TEAM_BOTS, 1000 },
        { TEAM_FORGE, 1000 }, { TEAM_HELMORAN, 16777216 }, { TEAM_DISGUISE, 16777216 },
    };
    for (const Case &c : cases) {
        npc->client->playerTeam = c.team;
        EXPECT_EQ(NPC_DeathLingerTime(npc), c.linger) << c.team;
    }
    gentity bodyless{};
    EXPECT_EQ(NPC_DeathLingerTime(&bodyless), 0);
}

TEST_F(NpcThinkTest, ACorpseLingersAfterItsDeathAnimation) {
    npc->client->playerTeam = TEAM_VELQUOR;
    npc->health = 0;
    npc->client->ps.legsAnim = BOTH_DEATH1;
    BG_ClientAnimFields(npc->client).legsFrame = 5;   // the death animation runs frames 0..9
    npc->thinkFunc = 43;
    npc->thinkTime = level.time + 50;
    RunTo(level.time + 200);
    EXPECT_EQ(npc->NPC->removeTime, 0) << "still falling";
    BG_ClientAnimFields(npc->client).legsFrame = 9;
    RunTo(level.time + 100);
    ASSERT_GT(npc->NPC->removeTime, 0);
    RunTo(npc->NPC->removeTime + 100);
    EXPECT_EQ(npc->thinkFunc, 41) << "after the linger the removal think takes over";
}

TEST_F(NpcThinkTest, DeathFramesNearTheTopOfAnIntDoNotWrap) {
    const int set = npc->client->clientInfo.animFileIndex;
    ASSERT_GE(set, 0);
    animDef_t &death = animFileSets[set].animations[BOTH_DEATH1];
    const animDef_t saved = death;
    death.firstFrame = INT_MAX - 4;   // as a damaged or hand-made animation file can give
    death.numFrames = 20;
    npc->client->playerTeam = TEAM_VELQUOR;
    npc->health = 0;
    npc->client->ps.legsAnim = BOTH_DEATH1;
    BG_ClientAnimFields(npc->client).legsFrame = INT_MAX - 2;
    npc->thinkFunc = 43;
    npc->thinkTime = level.time + 50;
    RunTo(level.time + 200);
    death = saved;
    EXPECT_EQ(npc->NPC->removeTime, 0) << "the animation's end lies beyond the frame: still falling";
}

TEST_F(NpcThinkTest, AHeldLookKeepsItsTurningSpeedUntilItsTime) {
    struct Case { int holdFor, after; const char *why; } cases[] = {
        { 5000, 2, "while the look holds, the update leaves its turning speed" },
        { -100, 0, "once the look's time is past, full speed again" },
    };
    for (const Case &c : cases) {
        npc->NPC->turnScale = 2;
        NPC_FormationOf(npc).nextLookTime = level.time + c.holdFor;
        NPC_UpdateFrame(npc);
        NPC_ClearCurrentNPC();
        EXPECT_EQ(npc->NPC->turnScale, c.after) << c.why;
    }
}

TEST_F(NpcThinkTest, BodyAnimationSetter) {
    const int set = npc->client->clientInfo.animFileIndex;
    ASSERT_GE(set, 0);
    const int walkLength = animFileSets[set].animations[BOTH_WALK1].frameLerp * 8;
    struct Case {
        int legsAnim, legsTimer, anim, flags;
        int wantAnim, wantTimer;
        bool toggled;
        const char *why;
    } cases[] = {
        { BOTH_STAND1, 300, BOTH_WALK1, 0, BOTH_STAND1, 300, false, "a running timer keeps the animation" },
        { BOTH_STAND1, -1, BOTH_WALK1, 0, BOTH_STAND1, -1, false, "a held one too" },
        { BOTH_STAND1, 300, BOTH_WALK1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD, BOTH_WALK1, walkLength, true,
          "override plays it, hold times it" },
        { BOTH_WALK1, 0, BOTH_WALK1, SETANIM_FLAG_OVERRIDE, BOTH_WALK1, 0, false,
          "the same animation is left alone" },
        { BOTH_WALK1, 0, BOTH_WALK1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_RESTART, BOTH_WALK1, 0, true,
          "unless restarted" },
        { BOTH_STAND1, 0, BOTH_RUN1, SETANIM_FLAG_OVERRIDE, BOTH_STAND1, 0, false, "the model has no such animation" },
    };
    for (const Case &c : cases) {
        npc->client->ps.legsAnim = c.legsAnim;
        npc->client->ps.legsAnimTimer = c.legsTimer;
        G_SetBodyAnim(npc, SETANIM_LEGS, c.anim, c.flags);
        EXPECT_EQ(npc->client->ps.legsAnim & ~ANIM_TOGGLEBIT, c.wantAnim) << c.why;
        EXPECT_EQ((npc->client->ps.legsAnim & ANIM_TOGGLEBIT) != 0, c.toggled) << c.why;
        EXPECT_EQ(npc->client->ps.legsAnimTimer, c.wantTimer) << c.why;
    }
}
