// Aiming, firing and weapon timing: the rhythm each weapon gets, bursts and spacing over time,
// the line of fire (allies, breakables, cover, explosives), ducking, the range tables and the
// clear-shot test the senses use.
#include "tests/npc/npc_fixture.h"
#include "npc/npc_aim.h"
#include "npc/npc_local.h"

// Places a shooter and an enemy 200 units apart on a straight line and checks when the shooter
// presses attack, what holds it back, and how its timers move. Choosing a weapon sets the rhythm,
// aiming checks the line of fire and the range, and firing writes the command and the next allowed
// time. Several of these calls take no entity and work on whichever NPC was last made current.
// Time moves only when a test changes it, so timers left by one step can block the next unless
// they are cleared.
class AimTest : public NpcTest {
protected:
    gentity *shooter = nullptr;
    gentity *target = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        StartLevel();
        target = Player(At(200, 0, 24));
        shooter = Npc(At(0, 0, 24), TEAM_KRALVANS);
        shooter->client->enemyTeam = TEAM_HELMORAN;
        shooter->enemy = target;
        shooter->NPC->aim = 5;
        // Aggression also feeds the combat distances, so the numbers in the range table depend on
        // this 5.
        NPC_SetScriptField(shooter, NPCF_AGGRESSION, 5);   // with f 1 every roll passes
        Arm(shooter, WP_ZELTOR);
        MakeCurrent(shooter);
        level.time = 5000;
    }
    // Puts the weapon straight into the ready state, since an NPC still raising its weapon refuses
    // to fire. Selecting it also resets the rhythm and the next fire time.
    static void Arm(gentity *npc, int weapon) {
        NPC_SelectWeapon(npc, weapon);
        npc->client->ps.weaponstate = WEAPON_READY;
    }
    // How many of n aims fire, each with the fire timing cleared first.
    int ShotsOf(int n) {
        int fired = 0;
        for (int i = 0; i < n; i++) {
            MakeCurrent(shooter);
            // Without this the first burst's spacing would refuse the remaining aims, because the
            // clock stands still during the loop.
            NPC_FireFields(shooter->NPC).nextFireTime = 0;
            // Callers ask for none or for at least one shot, not for an exact number out of n.
            fired += NPC_AimAndFire(true, 1);
        }
        return fired;
    }
    // A solid thing without a client standing in the line of fire.
    gentity *Obstacle(float x, int health) {
        gentity *e = G_Spawn();
        e->classname = const_cast<char *>("obstacle");
        e->health = health;
        e->contents = 0x2000000;
        // The box is 64 units wide and centred on the line between shooter and target, so a level
        // shot along that line cannot pass beside it.
        VectorSet(e->mins, -8, -32, -24);
        VectorSet(e->maxs, 8, 32, 64);
        G_PlaceAt(e, At(x, 0, 24));
        // Traces see only linked entities, so this follows the placement. The caller has to
        // release the entity, or it would still block the line in the next case.
        gameImports.LinkIntoWorld(e);
        return e;
    }
};

TEST_F(AimTest, EachWeaponGetsItsRhythm) {
    // The rows build on each other: a weapon that sets no burst range or spacing keeps those of
    // the row before. The drill shows 5 to 30 because the vizulor set it, and the last two rows
    // keep the drill's spacing of 5000. Moving a row changes what its neighbours must expect.
    struct Case {
        int weapon, team, spawnflags, skill;
        bool burst;
        int burstMin, burstMax, spacing, hold;
    } cases[] = {
        { WP_ZELTOR, TEAM_KRALVANS, 0, 1, true, 5, 20, 2000, 1000 },
        { WP_ZELK, TEAM_KRALVANS, 0, 1, false, 5, 20, 3000, 0 },          // burst range unchanged
        { WP_KRALVAN_RIFLE, TEAM_KRALVANS, 2, 1, false, 1, 1, 1500, 0 },   // the kralvan marksman
        { WP_KRALVAN_RIFLE, TEAM_KRALVANS, 0, 0, true, 3, 3, 1500, 0 },
        { WP_SKULVANE_GUARD_GUN, TEAM_IMPERIAL, 2, 2, true, 3, 3, 500, 0 },
        { WP_VIZULOR, TEAM_KRALVANS, 0, 1, true, 5, 30, 1000, 0 },
        { WP_OMBRIX_DRILL, TEAM_OMBRIX, 0, 1, false, 5, 30, 5000, 5000 },
        { WP_BOT_WELDER, TEAM_BOTS, 0, 1, false, 5, 30, 5000, 0 },       // spacing unchanged too
        { -3, TEAM_BOTS, 0, 1, false, 5, 30, 5000, 0 },                  // no weapon table is read
    };
    for (const Case &c : cases) {
        host.SetCvar("g_spskill", std::to_string(c.skill).c_str());
        shooter->client->playerTeam = c.team;
        shooter->spawnflags = c.spawnflags;
        // These two odd values show that choosing a weapon really writes both fields; leftovers of
        // 777 or 9999 would fail the row.
        shooter->NPC->attackHoldTime = 777;
        NPC_FireFields(shooter->NPC).nextFireTime = 9999;
        NPC_SelectWeapon(shooter, c.weapon);
        const npcFireFields_t &fire = NPC_FireFields(shooter->NPC);
        EXPECT_EQ((shooter->NPC->aiFlags & AI_BURST_FIRE) != 0, c.burst) << c.weapon;
        EXPECT_EQ(fire.burstMin, c.burstMin) << c.weapon;
        EXPECT_EQ(fire.burstMax, c.burstMax) << c.weapon;
        EXPECT_EQ(NPC_GetScriptField(shooter, NPCF_SHOT_SPACING), c.spacing) << c.weapon;
        EXPECT_EQ(shooter->NPC->attackHoldTime, c.hold) << c.weapon;
        EXPECT_EQ(fire.nextFireTime, 0) << c.weapon;
        EXPECT_EQ(shooter->client->ps.weapon, c.weapon);
    }
}

TEST_F(AimTest, ABurstFiresOneCommandApartThenWaitsTheSpacing) {
    int shots = 0, t = level.time;
    // The limit of 40 lies above the longest burst of 21, so a burst that never ends fails the
    // count below instead of looping forever.
    for (; shots < 40; t += 100) {
        level.time = t;
        MakeCurrent(shooter);
        NPC_FireWeapon();
        if (!(g_npcCmd.buttons & BUTTON_ATTACK))
            break;
        shots++;
        EXPECT_EQ(shooter->nextAttackTime, t + 100) << "the zeltor's fire delay";
    }
    EXPECT_GE(shots, 6) << "a burst is its first shot and 5 to 20 more";
    EXPECT_LE(shots, 21);
    EXPECT_EQ(NPC_FireFields(shooter->NPC).nextFireTime, t - 100 + 2000) << "after the burst, the spacing";
    // The exact moment the wait ends already counts as allowed.
    level.time = t - 100 + 2000;
    MakeCurrent(shooter);
    NPC_FireWeapon();
    EXPECT_TRUE(g_npcCmd.buttons & BUTTON_ATTACK) << "the next burst after the wait";
}

TEST_F(AimTest, FiringNeedsAReadyWeaponAndNeverRunsDry) {
    // The weapon and ammo tables are shared by the whole program, so the old values are put back
    // at the end. The checks in between are EXPECTs, which carry on after a failure; an ASSERT
    // would return early and skip the restore.
    const int savedType = weaponData[WP_ZELTOR].ammotype;
    const int type = weaponData[WP_ZELTOR].ammotype = AMMO_ZELTOR;
    const int savedMax = ammoData[AMMO_ZELTOR].ammomax;
    // Leaves room for the topped-up amount of 105.
    ammoData[AMMO_ZELTOR].ammomax = 999;
    struct Case {
        int weapon, weaponstate, ammo;
        bool fires;
        int ammoAfter;
        const char *why;
    } cases[] = {
        { WP_ZELTOR, WEAPON_READY, 5, true, 105, "below 10 it is topped up by 100" },
        { WP_ZELTOR, WEAPON_IDLE, 50, true, 50, "a lowered weapon fires too" },
        { WP_ZELTOR, WEAPON_RAISING, 5, false, 5, "not while switching" },
        { WP_NONE, WEAPON_READY, 50, false, 50, "nothing to fire" },
    };
    for (const Case &c : cases) {
        MakeCurrent(shooter);
        // Written directly rather than through NPC_SelectWeapon, so the rhythm from SetUp stays
        // and only the weapon and its state vary.
        shooter->client->ps.weapon = c.weapon;
        shooter->client->ps.weaponstate = c.weaponstate;
        shooter->client->ps.ammo[type] = c.ammo;
        NPC_FireFields(shooter->NPC).nextFireTime = 0;
        NPC_FireWeapon();
        EXPECT_EQ((g_npcCmd.buttons & BUTTON_ATTACK) != 0, c.fires) << c.why;
        EXPECT_EQ(shooter->client->ps.ammo[type], c.ammoAfter) << c.why;
        EXPECT_EQ(g_npcCmd.weapon, c.weapon) << c.why;
    }
    weaponData[WP_ZELTOR].ammotype = savedType;
    ammoData[AMMO_ZELTOR].ammomax = savedMax;
}

TEST_F(AimTest, TheLineOfFireDecides) {
    struct Case {
        const char *what;
        bool fires;
    } cases[] = {
        { "nothing", true },
        { "ally", false },
        { "weak pane", true },
        { "cover, view on the enemy", true },
        { "cover, view away", false },
        { "explosive close by", false },
    };
    for (const Case &c : cases) {
        const std::string what = c.what;
        gentity *in = nullptr;
        // The view angle outlives a case, so the one that turns away must not affect the next.
        shooter->client->ps.viewangles[YAW] = 0;
        if (what == "ally") {
            in = Npc(At(100, 0, 24), TEAM_KRALVANS);
        } else if (what == "weak pane") {
            in = Obstacle(100, 50);
            in->classname = const_cast<char *>("func_breakable");
            in->count = 1;
            in->contents = CONTENTS_SOLID;
        } else if (what.rfind("cover", 0) == 0) {
            in = Obstacle(100, 200);
            if (what == "cover, view away")
                shooter->client->ps.viewangles[YAW] = 40;   // still in its view of 45
        } else if (what == "explosive close by") {
            in = Obstacle(100, 20);
            // The obstacle is 100 units from the shooter, well within its splash radius of 300, so
            // setting it off would reach the shooter too.
            in->dieFunc = 4;
            in->splashDamage = 50;
            in->splashRadius = 300;
        }
        // The count carries over from case to case, so only its increase can be checked.
        const int lostBefore = shooter->NPC->lostSightCount;
        const int fired = ShotsOf(20);
        if (c.fires) {
            EXPECT_GT(fired, 0) << c.what;
        } else {
            EXPECT_EQ(fired, 0) << c.what;
        }
        if (what == "ally") {
            // All 20 aims must be refused for the ally itself; a refusal that left the count alone
            // would show here.
            EXPECT_EQ(shooter->NPC->lostSightCount, lostBefore + 20) << "each refused shot counts as a miss";
        }
        if (in)
            G_ReleaseEntity(in);
    }
}

TEST_F(AimTest, AnUntargetableOrFarEnemyIsNotShotAt) {
    target->flags |= FL_NOTARGET;
    EXPECT_EQ(ShotsOf(5), 0);
    EXPECT_EQ(shooter->NPC->lostSightCount, 0) << "untargetable is no miss";
    target->flags &= ~FL_NOTARGET;
    // The enemy is 200 units away, twice this limit.
    NPC_SetScriptField(shooter, NPCF_SHOOT_DIST, 100);
    EXPECT_EQ(ShotsOf(5), 0);
    EXPECT_EQ(shooter->NPC->lostSightCount, 5) << "out of range is a miss";
}

TEST_F(AimTest, AHurtNpcDucksInsteadOfShooting) {
    struct Case {
        int health;
        bool tended;
        bool ducks;
    } cases[] = { { 15, false, true }, { 30, true, true }, { 30, false, false }, { 45, true, false } };
    for (const Case &c : cases) {
        MakeCurrent(shooter);
        shooter->health = c.health;
        shooter->svFlags = c.tended ? SVF_HEALING : 0;
        NPC_FireFields(shooter->NPC).nextFireTime = 0;
        // A duck lasts 1000 past the current time, so one from the row before would still be
        // running at this unchanged clock.
        NPC_FireFields(shooter->NPC).crouchUntil = 0;
        // True means it stood and was free to shoot, false that it ducked. The two exclude each
        // other: a ducking NPC pushes down and leaves attack alone.
        const bool stood = NPC_ShootOrDuck(true);
        EXPECT_EQ(stood, !c.ducks) << c.health;
        EXPECT_EQ(g_npcCmd.upmove == -127, c.ducks) << c.health;
        EXPECT_EQ((g_npcCmd.buttons & BUTTON_ATTACK) != 0, !c.ducks) << c.health;
        EXPECT_EQ(NPC_FireFields(shooter->NPC).crouchUntil, c.ducks ? level.time + 1000 : 0) << c.health;
    }
}

TEST_F(AimTest, RangeAndDistanceTables) {
    // The ranges are squares: 1048576 is 1024 units, 262144 is 512, 65536 is 256, 5184 is 72 and
    // 4096 is 64.
    struct Case {
        int weapon;
        float rangeSquared, combat;
        int fireDelay;
    } cases[] = {
        { WP_ZELTOR, 1048576, 125, 100 }, { WP_ZELK, 262144, 125, 3000 },   // aggression 5: 225 - 100
        { WP_VIZULOR, 0, 0, 0 },          { WP_OMBRIX_TASER, 65536, 128, 1200 },
        { WP_OMBRIX_DRILL, 5184, 36, 100 }, { WP_TARKESH_BLADE, 4096, 125, 48 },
        { WP_QUANTUM_BURST, 1048576, 325, 100 },
    };
    for (const Case &c : cases) {
        // The weapon is held in two places, which are kept equal here so every table function sees
        // the same one.
        shooter->client->ps.weapon = shooter->state.weapon = c.weapon;
        EXPECT_EQ(NPC_ShootRangeSquared(shooter), c.rangeSquared) << c.weapon;
        EXPECT_EQ(NPC_CombatDistance(), c.combat) << c.weapon;
        EXPECT_EQ(NPC_FireDelay(), c.fireDelay) << c.weapon;
    }
    NPC_SetScriptField(shooter, NPCF_SHOOT_DIST, 300);
    // 300 squared, in place of the 1048576 of the weapon still held from the last row.
    EXPECT_EQ(NPC_ShootRangeSquared(shooter), 90000) << "a shooting distance of its own wins";

    // Zero removes the personal distance, so the weapon's own range counts again.
    NPC_SetScriptField(shooter, NPCF_SHOOT_DIST, 0);
    shooter->client->ps.weapon = shooter->state.weapon = WP_OMBRIX_ASSIMILATOR;
    EXPECT_FALSE(NPC_EnemyTooFar(target, false, 0)) << "a melee weapon keeps its enemy unless asked to check";
    EXPECT_TRUE(NPC_EnemyTooFar(target, true, 0)) << "200 units is past its 72";
}

TEST_F(AimTest, TheClearShotTestNeverLooksThroughAnAlly) {
    // An ally pressed against the target: the shot's end lies within a few units of the target's
    // head, close enough for the near-miss allowance, yet the ally is in the way.
    gentity *ally = Npc(At(190, 0, 24), TEAM_KRALVANS);
    // The calls are added up so that a single clear answer among the 60 is enough to fail.
    int clear = 0;
    for (int i = 0; i < 60; i++)
        clear += NPC_ClearShotTo(target, shooter);
    EXPECT_EQ(clear, 0);
    // Only the team changes and the body stays where it is, so the new answer comes from whose
    // side it is on.
    ally->client->playerTeam = TEAM_OMBRIX;
    EXPECT_TRUE(NPC_ClearShotTo(target, shooter)) << "a body of another team is no ally";
    G_ReleaseEntity(ally);
    EXPECT_TRUE(NPC_ClearShotTo(target, shooter));
}

TEST_F(AimTest, ASwingHoldsTheNextShotUntilItHasRunDown) {
    struct Case {
        int weapon, motion;
    } cases[] = { { WP_TARKESH_BLADE, 600 }, { WP_VELQUOR_ATTACK, 1000 }, { WP_ZELTOR, 0 } };
    for (const Case &c : cases) {
        Arm(shooter, c.weapon);
        // NPC_AttackMotionTime gives access to the stored value itself, so it can be set as well
        // as read. It is cleared here because the zeltor row expects 0 and would otherwise inherit
        // the 1000 before it.
        NPC_AttackMotionTime(shooter->client) = 0;
        shooter->nextAttackTime = 0;
        MakeCurrent(shooter);
        NPC_FireWeapon();
        EXPECT_EQ(NPC_AttackMotionTime(shooter->client), c.motion) << c.weapon;
    }
    Arm(shooter, WP_TARKESH_BLADE);
    // From the old 200 units the blade's range of 64 would refuse every shot, and the swing would
    // prove nothing.
    G_PlaceAt(target, At(40, 0, 24));   // within the blade's reach
    gameImports.LinkIntoWorld(target);
    NPC_AttackMotionTime(shooter->client) = 600;
    EXPECT_EQ(ShotsOf(3), 0) << "no new shot while the blade swings";
    NPC_CountDownAttackMotion(shooter->client, 250);
    EXPECT_EQ(NPC_AttackMotionTime(shooter->client), 350);
    // 350 less 500 would be -150; the countdown stops at zero, and that frees the next shot.
    NPC_CountDownAttackMotion(shooter->client, 500);
    EXPECT_EQ(NPC_AttackMotionTime(shooter->client), 0) << "never below zero";
    EXPECT_GT(ShotsOf(3), 0);
}
