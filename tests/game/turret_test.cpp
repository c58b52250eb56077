// Automatic turrets in a built room: they find the player, turn toward him by their speed within
// their limits, fire missiles that hurt him, stop when he dies, spare their own team, rest when
// switched off and break apart when the head is destroyed.
#include "tests/game/objects_fixture.h"
#include "game/g_turrets.h"

#include <cmath>

// Each Turret call starts a new level with one turret at x 208 facing yaw 180, toward -x, where
// most tests put the player. The part pointers belong to that level and are set again by the next
// call.
class TurretTest : public ObjectsTest {
protected:
    // The parts are chained through lastEnemy: the base's points to the arm and the arm's to the
    // head. Once the head has been destroyed, arm and head are released and only base may still be
    // used.
    gentity *base = nullptr, *arm = nullptr, *head = nullptr;

    // The ASSERT macros need a function that returns nothing, so the parts are handed to the test
    // through the members.
    void Turret(const std::vector<std::pair<std::string, std::string>> &keys) {
        std::vector<std::pair<std::string, std::string>> all = { { "classname", "misc_turret" },
                                                                 { "targetname", "turret" },
                                                                 { "origin", "208 0 40" },
                                                                 { "angle", "180" } };
        all.insert(all.end(), keys.begin(), keys.end());
        StartLevel(Ent(all));
        base = Named("turret");
        ASSERT_TRUE(base);
        arm = base->lastEnemy;
        ASSERT_TRUE(arm);
        head = arm->lastEnemy;
        ASSERT_TRUE(head);
    }
    static float Yaw(const gentity *e) { return e->currentAngles[1]; }
};

TEST_F(TurretTest, FindsAimsAndFiresUntilThePlayerDies) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        bool fires;
        const char *why;
    } cases[] = {
        { {}, true, "a gun turret fires on the player" },
        { { { "spawnflags", "2" } }, true, "so does a forge turret" },
        { { { "team", "helmoran" } }, false, "the player on the turret's team is spared" },
        { { { "spawnflags", "1" } }, false, "switched off it neither looks nor fires" },
    };
    // The player stands 308 units straight ahead. Three seconds leave time to find him, fire and
    // hit, as a missile at 1100 units a second needs about 0.3 s.
    for (const auto &c : cases) {
        Turret(c.keys);
        gentity *player = PlayerAt(-100, 0);
        RunFor(3000);
        EXPECT_EQ(base->enemy == player, c.fires) << c.why;
        EXPECT_EQ(player->health < 100, c.fires) << "its missiles hurt him: " << c.why;
        if (!c.fires) {
            // The two kinds of turret fire missiles of different class names, so both are counted
            // and the check suits either kind.
            EXPECT_EQ(Count("turret_proj") + Count("forge_projectile"), 0) << c.why;
            continue;
        }
        // The player dies: the turret lets go of him and shuts down.
        player->health = player->client->ps.stats[STAT_HEALTH] = 0;
        RunFor(200);
        EXPECT_EQ(base->enemy, nullptr) << c.why;
        // Missiles already in flight may still hit something and vanish, so the later count may be
        // lower but not higher.
        const int shots = Count("turret_proj") + Count("forge_projectile");
        RunFor(2000);
        EXPECT_LE(Count("turret_proj") + Count("forge_projectile"), shots) << "no new shots: " << c.why;
    }
}

TEST_F(TurretTest, ShotsLeaveTheHeadAlongItsAim) {
    Turret({});
    PlayerAt(-100, 0);
    gentity *shot = nullptr;
    // Looking every 50 ms catches the missile soon after it leaves, well before its flight of
    // about 0.3 s is over.
    for (int t = 0; t < 3000 && !shot; t += 50) {
        RunFor(50);
        shot = Find("turret_proj");
    }
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->owner, head);
    EXPECT_EQ(shot->dmg, 5);
    EXPECT_EQ(shot->state.weapon, WP_DN_TURRET);
    EXPECT_EQ(shot->state.pos.trType, TRJ_STRAIGHT);
    // The player is toward -x, so nearly all of the 1100 is in this component. The limit of -1000
    // leaves room for a small slope.
    EXPECT_LT(shot->state.pos.trDelta[0], -1000) << "flying toward the player at 1100";
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(shot->state.pos.trDelta[i], std::trunc(shot->state.pos.trDelta[i])) << "whole-number velocity";
}

TEST_F(TurretTest, TurnsBySpeedWithinItsLimits) {
    struct Case {
        // The step per think is ten times the key: 6 gives 60 degrees and -0.5 gives 5 by its
        // size, turning the arm from 180 to 175. A key of 0 falls back to 3 degrees, which makes
        // 177.
        const char *speed;
        float x, y;          // where the player stands
        float armYaw;        // after the first think that sees him
        const char *why;
    } cases[] = {
        { "0", 208 - 100, 100, 177, "speed 0 turns 3 degrees a think" },
        { "6", 208 - 100, 100, 137.2f, "speed 6 is 60 degrees: a target within that is snapped to" },
        { "-0.5", 208 - 100, 100, 175, "a negative step still turns toward the target" },
        { "6", 400, 0, 120, "a target behind the base is followed only to 60 degrees off its yaw" },
    };
    for (const Case &c : cases) {
        Turret({ { "speed", c.speed } });
        PlayerAt(c.x, c.y);
        // Stops in the tick that sets the enemy, so the arm has made a single step. With speed 0 a
        // second step would already bring it to 174, outside the tolerance of 1.
        for (int t = 0; t < 500 && !base->enemy; t += 50)
            RunFor(50);
        ASSERT_TRUE(base->enemy) << c.why;
        EXPECT_NEAR(Yaw(arm), c.armYaw, 1.0f) << c.why;
        // Only the player behind the base, at x 400, gets here. His direction is outside the limit
        // of 60 degrees, so the arm must stay at 180 - 60 = 120 however long it runs.
        if (c.x > 208) {
            RunFor(1000);
            EXPECT_NEAR(Yaw(arm), c.armYaw, 1.0f) << "still clamped: " << c.why;
        }
    }
}

TEST_F(TurretTest, SwitchedOffHeadIsNoTarget) {
    Turret({});
    PlayerAt(-100, 0);
    RunFor(300);
    ASSERT_TRUE(base->enemy);
    // A use toggles the turret. Switching off drops the enemy and marks the head as no target, and
    // the second use below undoes both.
    GEntity_UseFunc(base, base, base);
    RunFor(200);
    EXPECT_EQ(base->enemy, nullptr);
    EXPECT_TRUE(head->flags & FL_NOTARGET);
    RunFor(3000);
    EXPECT_NEAR(Yaw(arm), 180, 0.5f) << "back at rest";
    GEntity_UseFunc(base, base, base);
    RunFor(200);
    EXPECT_FALSE(head->flags & FL_NOTARGET);
    EXPECT_TRUE(base->enemy);
}

TEST_F(TurretTest, DestroyedHeadBreaksTheTurret) {
    struct Case { const char *spawnflags; bool damagedModel; const char *why; } cases[] = {
        { "0", false, "a gun turret's base keeps its model" },
        { "2", true, "a forge turret shows its damaged base" },
    };
    for (const Case &c : cases) {
        Turret({ { "spawnflags", c.spawnflags }, { "health", "10" } });
        gentity *player = PlayerAt(-100, 0);
        // Taken before the damage, since only a change from this index shows that the base
        // switched to its damaged model.
        const int model = base->state.modelindex;
        const vec3_t dir = { 1, 0, 0 };
        // 50 damage against 10 health destroys the head in one hit. No frame runs before the
        // checks, so the whole breakup has to happen within this call. Arm and head are then
        // counted by class name, because their pointers are no longer good.
        G_ApplyDamage(head, player, player, dir, head->currentOrigin, 50, DAMAGE_NO_KNOCKBACK, 0);
        EXPECT_EQ(Count("turret_arm"), 0) << "arm and head are released: " << c.why;
        EXPECT_EQ(Count("turret_head"), 0) << c.why;
        EXPECT_EQ(base->thinkFunc, 0) << c.why;
        EXPECT_EQ(base->useFunc, 0) << c.why;
        EXPECT_EQ(base->state.modelindex != model, c.damagedModel) << c.why;
        // The base stays in the level as a wreck without think or use callbacks, so running on
        // must not release it.
        RunFor(500);
        EXPECT_TRUE(base->isUsed) << c.why;
    }
}
