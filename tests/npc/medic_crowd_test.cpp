// Medics over full updates: the heal cycle by skill, squads, beaming out the fallen and the choice
// of a worse-off patient; and the crowd queries over a team.
#include "tests/npc/npc_fixture.h"
#include "npc/npc_aim.h"
#include "npc/npc_local.h"

// The player stands 60 units from the medic, close enough to be healed without walking, so health
// changes depend on the number of updates alone. Tests advance time through Update.
class MedicTest : public NpcTest {
protected:
    gentity *medic = nullptr;
    gentity *player = nullptr;
    void SetUp() override {
        NpcTest::SetUp();
        StartLevel();
        player = Player(At(60, 0, 24));
        player->max_health = 100;
        medic = Npc(At(0, 0, 24), TEAM_HELMORAN);
        medic->max_health = 100;
        level.time = 5000;
    }
    // Runs one step of 100 ms. The medic is made current each time because the behaviour code
    // works on the current NPC, and the clock moves first so that the step sees the new time.
    void Update(int state) {
        level.time += 100;
        medic->NPC->behaviorState = state;
        MakeCurrent(medic);
        NPC_RunBehaviorState(state);
    }
};

TEST_F(MedicTest, AMedicHealsThePlayerByFourPointsAtSkillTwo) {
    host.SetCvar("g_spskill", "2");
    player->health = 20;
    int updates = 0;
    // From 20 to 100 is 80 points, or 20 steps of 4. The limit of 100 updates ends the loop if
    // healing never happens.
    while (player->health < 100 && updates < 100) {
        Update(BS_MEDIC);
        updates++;
    }
    EXPECT_EQ(updates, 20) << "80 points at 4 per 100 ms: 2 s";
    EXPECT_EQ(medic->NPC->eventualGoal, player);
    EXPECT_TRUE(player->svFlags & SVF_HEALING);
    // The step that reaches full health still leaves the patient and its flags in place; the next
    // one notices the full health and clears them.
    Update(BS_MEDIC);
    EXPECT_EQ(medic->NPC->eventualGoal, nullptr) << "healed to full, the care ends";
    EXPECT_FALSE(player->svFlags & (SVF_HEALING | SVF_PATIENT));
}

TEST_F(MedicTest, DeveloperRunsSeeEveryHealStepWithTheHealthItReached) {
    host.SetCvar("g_spskill", "2");
    char doc[] = "doc";
    medic->targetname = doc;
    player->health = 20;
    // This silent step takes the player from 20 to 24. The two logged ones therefore report 28 and
    // 32, and the search for 28 finds one line.
    Update(BS_MEDIC);
    EXPECT_EQ(Prints("NPC doc heals"), 0) << "a plain run keeps the log quiet";
    host.SetCvar("developer", "1");
    Update(BS_MEDIC);
    Update(BS_MEDIC);
    EXPECT_EQ(Prints("NPC doc heals player to health 28\n"), 1) << host.AllPrints();
    EXPECT_EQ(Prints("NPC doc heals"), 2) << "one line a step";
    medic->health = 60;
    // Filling the player up by hand costs one update to end his care, so the medic's own healing,
    // 60 to 64, comes only in the second.
    player->health = 100;
    Update(BS_MEDIC);   // the healed player's care ends
    Update(BS_MEDIC);
    EXPECT_EQ(Prints("NPC doc heals itself to health 64\n"), 1) << "with nobody else hurt it heals itself";
}

TEST_F(MedicTest, ASquadMedicNeverHealsThePlayerOfAnotherSquad) {
    char alpha[] = "alpha", beta[] = "beta";
    medic->client->squadname = alpha;
    player->client->squadname = beta;
    player->health = 50;
    // Ten updates give the medic ample chances, so an untouched health means refusal and not
    // merely a wait for the first step.
    for (int i = 0; i < 10; i++)
        Update(BS_MEDIC);
    EXPECT_EQ(player->health, 50);
    EXPECT_EQ(medic->NPC->eventualGoal, nullptr);
    player->client->squadname = alpha;
    Update(BS_MEDIC);
    EXPECT_EQ(medic->NPC->eventualGoal, player) << "its own squad's player it does";
}

TEST_F(MedicTest, AFallenPatientNextToAMedicIsBeamedOut) {
    gentity *patient = Npc(At(50, 20, 24), TEAM_HELMORAN);
    patient->max_health = 100;
    // Care marks both sides: the patient gets the two flags, and the medic turns its look to the
    // patient's entity number. The end of care has to undo the medic's part.
    NPC_StartHealing(medic, patient);
    EXPECT_EQ(patient->svFlags & (SVF_HEALING | SVF_PATIENT), SVF_HEALING | SVF_PATIENT);
    EXPECT_EQ(medic->client->lookTarget, patient->state.number);
    patient->health = 0;
    Update(BS_MEDIC);
    EXPECT_EQ(patient->thinkFunc, 42);
    // Update has already moved the clock to 5100, so the think is due at 6600.
    EXPECT_EQ(patient->thinkTime, level.time + 1500) << "the body vanishes 1500 ms later";
    // Without a team the body is no longer counted among the crew while it waits to vanish.
    EXPECT_EQ(patient->client->playerTeam, 0);
    EXPECT_TRUE(patient->svFlags & SVF_BEAMED_OUT);
    EXPECT_EQ(medic->NPC->eventualGoal, nullptr);
    // Ending care leaves ENTITYNUM_NONE here, whereas NPC_DropEnemy leaves ENTITYNUM_WORLD; code
    // that tests for no look target must know both values.
    EXPECT_EQ(medic->client->lookTarget, ENTITYNUM_NONE);
}

TEST_F(MedicTest, AFightingMedicTurnsToThePlayerOnlyWhenWorseOffThanItself) {
    medic->health = 30;
    struct Case {
        // The comparison is strict: at 30 against 30 the medic does not turn to the player, at 29
        // it does.
        int playerHealth;
        bool tends;
    } cases[] = { { 40, false }, { 30, false }, { 29, true } };
    for (const Case &c : cases) {
        // Without this reset the medic would enter the second case above 30 from healing itself,
        // and a player at 30 would then count as worse off.
        medic->health = 30;   // it heals itself while nobody else needs it
        player->health = c.playerHealth;
        player->svFlags = 0;
        medic->NPC->eventualGoal = nullptr;
        Update(BS_MEDIC_COMBAT);
        EXPECT_EQ(medic->NPC->eventualGoal == player, c.tends) << c.playerHealth;
    }
}

class CrowdTest : public NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        StartLevel();
    }
};

TEST_F(CrowdTest, CountingTeamMatesNearAPoint) {
    gentity *self = Npc(At(0, 0, 24), TEAM_OMBRIX);
    Npc(At(30, 0, 24), TEAM_OMBRIX);
    Npc(At(0, 30, 24), TEAM_OMBRIX)->health = 0;
    Npc(At(-30, 0, 24), TEAM_PARASITE);
    Npc(At(200, 0, 24), TEAM_OMBRIX);
    // Of the five only self and the mate at 30 units pass: one is dead, one is of another team,
    // and one at 200 units is outside the radius of 48. Naming self as the last argument takes it
    // off the count.
    EXPECT_EQ(NPC_CountTeamNear(At(0, 0, 24), 48, TEAM_OMBRIX, nullptr), 2) << "self and the living mate";
    EXPECT_EQ(NPC_CountTeamNear(At(0, 0, 24), 48, TEAM_OMBRIX, self), 1);
}

TEST_F(CrowdTest, AnUncrowdedTargetIsPicked) {
    // limit 1: the player already has a mate of the team on him; the enemy too; a crew member
    // standing alone within 512 units of the enemy is the one to go for.
    gentity *player = Player(At(-330, 0, 24));
    gentity *self = Npc(At(-200, -300, 24), TEAM_OMBRIX);
    gentity *enemy = Npc(At(200, 0, 24), TEAM_HELMORAN);
    Npc(At(200, 30, 24), TEAM_OMBRIX);
    gentity *onPlayer = Npc(At(-330, 30, 24), TEAM_OMBRIX);
    gentity *alone = Npc(At(200, 300, 24), TEAM_HELMORAN);
    MakeCurrent(self);
    EXPECT_EQ(NPC_PickUncrowdedTarget(self, enemy, TEAM_OMBRIX, 1), alone);
    // With this mate gone nobody crowds the player, and he is preferred to the lone crew member
    // although both are now free.
    G_ReleaseEntity(onPlayer);
    EXPECT_EQ(NPC_PickUncrowdedTarget(self, enemy, TEAM_OMBRIX, 1), player) << "the player first once free";
    EXPECT_EQ(NPC_PickUncrowdedTarget(self, enemy, TEAM_OMBRIX, 2), player);
    // The given enemy has one mate on it, which is too many for a limit of 1, but the lock is
    // honoured before any crowd is counted.
    self->svFlags |= SVF_LOCK_ENEMY;
    EXPECT_EQ(NPC_PickUncrowdedTarget(self, enemy, TEAM_OMBRIX, 1), enemy) << "a locked enemy stays";
}

TEST_F(CrowdTest, MatesBeyondANearerEnemyAreNeitherSeenNorBusy) {
    gentity *self = Npc(At(0, 0, 24), TEAM_OMBRIX);
    gentity *enemy = Npc(At(60, 0, 24), TEAM_HELMORAN);
    Npc(At(150, 0, 24), TEAM_OMBRIX);
    Npc(At(160, 40, 24), TEAM_OMBRIX);
    self->enemy = enemy;
    teamScan_t scan;
    // Both mates are within 256 units, at 150 and about 165, so they count as members. The enemy
    // at 60 is closer than either, which keeps them out of the view and tactic counts.
    NPC_ScanTeamTowardEnemy(&scan, self, 256);
    EXPECT_EQ(scan.members, 2);
    EXPECT_EQ(scan.inView, 0);
    EXPECT_EQ(scan.byTactic[0], 0);
    G_PlaceAt(enemy, At(250, 0, 24));
    // The entity is linked again after the move so that world queries find it at its new place.
    gameImports.LinkIntoWorld(enemy);
    NPC_ScanTeamTowardEnemy(&scan, self, 256);
    EXPECT_EQ(scan.inView, 2) << "with the enemy beyond them both are in view";
    EXPECT_EQ(scan.byTactic[0], 2);
}
