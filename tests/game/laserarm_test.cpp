// The laser arm stepped by uses, the usable brush switched between present and gone, and the
// species shooter that needs a breakable to fire from.
#include "tests/game/objects_fixture.h"
#include "shared/surfaceflags.h"

namespace {

// Whether a shot along y = 0 at the usable brush's middle is stopped.
bool Blocked() {
    // A point trace from x = 50 to x = 250, with z = 33 as the middle of a brush 66 units high. A
    // fraction below 1 means something was hit. No entity is skipped, so a player standing on the
    // line stops the shot too.
    traceResult_t tr;
    const vec3_t from = { 50, 0, 33 }, to = { 250, 0, 33 };
    gameImports.TraceMove(&tr, from, nullptr, nullptr, to, ENTITYNUM_NONE, MASK_SHOT);
    return tr.fraction < 1;
}

} // namespace

class LaserArmTest : public ObjectsTest {
protected:
    // The arm is a chain of three entities: base->lastEnemy is the arm and arm->lastEnemy is the
    // head. Laser fills these in for the level it starts.
    gentity *base = nullptr, *arm = nullptr, *head = nullptr;

    // The target lies at x = -400 from an arm at x = 0, which gives the starting yaw of 180.
    // Further entities can be passed in as text.
    void Laser(const std::string &more = "") {
        StartLevel(Ent({ { "classname", "misc_laser_arm" }, { "targetname", "laser" }, { "origin", "0 0 200" },
                         { "target", "spot" }, { "wait", "3" }, { "speed", "100" }, { "dmg", "1" } }) +
                   Ent({ { "classname", "info_notnull" }, { "targetname", "spot" }, { "origin", "-400 0 200" } }) + more);
        base = Named("laser");
        // The arm and head are read only after three ticks, since the base builds and aims them in
        // a think and not while it spawns.
        RunFor(150);
        arm = base->lastEnemy;
        // Guarded so that a missing arm fails the check below instead of crashing here.
        head = arm ? arm->lastEnemy : nullptr;
        ASSERT_TRUE(head);
    }
    void Step(int action, gentity *activator) {
        // The use function takes its action from count, so it must be set before every use.
        base->count = action;
        GEntity_UseFunc(base, activator, activator);
    }
};

TEST_F(LaserArmTest, UsesStepTheArmAndThePitchStaysInRange) {
    Laser();
    EXPECT_NEAR(arm->currentAngles[1], 180, 0.5f) << "aimed at its target";
    EXPECT_NEAR(base->speed, 10, 0.01f) << "the key times a tenth";
    // The rows build on each other and must stay in this order: yaw goes from 180 to 190 with one
    // step of 10, then back by two steps to 170, where it stays while the head moves. Negative
    // pitch is up, and the repeated uses run into each limit.
    struct Case { int action, times; float yaw, pitch; const char *why; } cases[] = {
        { 1, 1, 190, 0, "action 1 turns the arm left by speed" },
        { 2, 2, 170, 0, "action 2 turns it right" },
        { 3, 10, 170, -45, "action 3 raises the head to no more than 45 degrees up" },
        { 4, 20, 170, 90, "action 4 lowers it to no more than 90 degrees down" },
    };
    for (const Case &c : cases) {
        for (int i = 0; i < c.times; i++)
            Step(c.action, &gameEntities[0]);
        EXPECT_NEAR(arm->currentAngles[1], c.yaw, 0.5f) << c.why;
        EXPECT_NEAR(head->currentAngles[1], c.yaw, 0.5f) << "the head goes round with the arm: " << c.why;
        EXPECT_NEAR(head->currentAngles[0], c.pitch, 0.5f) << c.why;
    }
}

TEST_F(LaserArmTest, FiringBurnsForItsWait) {
    Laser();
    gentity *player = PlayerAt(-300, 0);
    // Aim the beam at the player's chest.
    vec3_t d, a;
    const vec3_t chest = { -300, 0, 40 };
    VectorSubtract(chest, head->currentOrigin, d);
    VectorToAngles(d, a);
    // The head is turned directly, because steps of ten degrees would hardly ever point it exactly
    // at the chest.
    G_SetEntityAngles(head, a);
    Step(5, player);
    EXPECT_EQ(head->altFire, 1);
    const int firedAt = level.time;
    int lastHurt = -1, health = player->health;
    // Watching for 4000 ms outlasts the three second burn, so the last loss of health marks its
    // end. If he is never hurt, lastHurt stays -1 and the lower bound fails.
    while (level.time - firedAt < 4000) {
        RunFor(50);
        if (player->health < health) {
            lastHurt = level.time - firedAt;
            health = player->health;
        }
    }
    EXPECT_GE(lastHurt, 2900) << "burning for three seconds";
    EXPECT_LE(lastHurt, 3100);
    EXPECT_EQ(head->altFire, 0);
}

TEST_F(LaserArmTest, MissingTargetIsReported) {
    StartLevel(Ent({ { "classname", "misc_laser_arm" }, { "targetname", "laser" }, { "target", "nowhere" } }));
    RunFor(150);
    EXPECT_EQ(Prints("^1ERROR : laser_arm can't find target nowhere!"), 1);
    EXPECT_TRUE(Named("laser")->lastEnemy) << "it is built all the same";
}

TEST_F(LaserArmTest, UsableBrushToggles) {
    struct Case {
        const char *spawnflags;
        bool presentAtStart;
        // The uses follow one another on the same brush, and the number of entries decides how
        // often it is used.
        std::vector<bool> afterUses;   // present after each use
        bool portals;
        const char *why;
    } cases[] = {
        { "0", true, { false, true, false }, true, "each use switches it, opening and closing its portal" },
        { "1", false, { true, false }, false, "spawnflag 1 starts gone and never changes portals" },
        { "8", true, { true, true }, false, "one-shot: it stays and becomes unusable" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        Brush({ { "classname", "func_usable" }, { "targetname", "door" }, { "spawnflags", c.spawnflags } },
              { 100, -33, 0 }, { 166, 33, 66 });
        StartLevel();
        gentity *door = Named("door");
        ASSERT_TRUE(door) << c.why;
        EXPECT_EQ(Blocked(), c.presentAtStart) << c.why;
        // Portal calls made while the level started are dropped, so only those caused by the uses
        // are counted.
        moverfixture::portalCalls.clear();
        for (size_t i = 0; i < c.afterUses.size(); i++) {
            G_FireTargetsNamed(&gameEntities[ENTITYNUM_WORLD], nullptr, "door");
            RunFor(50);
            EXPECT_EQ(Blocked(), c.afterUses[i]) << "use " << i << ": " << c.why;
            // The brush has to be solid and sent to clients together; otherwise players would bump
            // into something unseen or see something they can walk through.
            EXPECT_EQ(!(door->svFlags & SVF_NOT_SENT), c.afterUses[i]) << c.why;
        }
        EXPECT_EQ(!moverfixture::portalCalls.empty(), c.portals) << c.why;
        if (c.spawnflags[0] == '8') {
            EXPECT_EQ(door->useFunc, 0) << "a one-shot with wait 0 is never usable again: " << c.why;
        }
    }
}

TEST_F(LaserArmTest, UsableWaitsForItsSpaceToClear) {
    Brush({ { "classname", "func_usable" }, { "targetname", "door" }, { "spawnflags", "16" } }, { 100, -33, 0 },
          { 166, 33, 66 });
    StartLevel();
    gentity *door = Named("door");
    gentity *player = PlayerAt(-300, 0);
    G_FireTargetsNamed(&gameEntities[ENTITYNUM_WORLD], nullptr, "door");
    EXPECT_FALSE(Blocked());
    // x = 133 is the middle of the brush, which spans 100 to 166, so he fully blocks its return
    // when the next use asks for it.
    Place(player, 133, 0, 30);
    G_FireTargetsNamed(&gameEntities[ENTITYNUM_WORLD], nullptr, "door");
    for (int t = 0; t < 500; t += 50) {
        RunFor(50);
        // He is put back after every tick, so that falling or being pushed can't clear the space
        // during these ten ticks.
        Place(player, 133, 0, 30);
        EXPECT_EQ(door->count, 1);
        EXPECT_TRUE(door->svFlags & SVF_NOT_SENT) << "stays gone while he stands in it";
    }
    Place(player, -300, 0, 30);
    RunFor(150);
    EXPECT_FALSE(door->svFlags & SVF_NOT_SENT) << "back once he left";
    // The shot is tested only now that the player is gone, since he would have stopped it himself.
    EXPECT_TRUE(Blocked());
}

TEST_F(LaserArmTest, ShooterNeedsABreakableAndStopsWhenItBreaks) {
    StartLevel(Ent({ { "classname", "misc_velquor_shooter" }, { "targetname", "gun" }, { "origin", "200 0 64" } }));
    // The error arrives as an exception that ErrorOf turns into text. Without one it returns "(no
    // error)", and both searches below fail.
    const std::string error = ErrorOf([&] { G_FireTargetsNamed(&gameEntities[ENTITYNUM_WORLD], nullptr, "gun"); });
    EXPECT_NE(error.find("misc_velquor_shooter gun at"), std::string::npos) << error;
    EXPECT_NE(error.find("must be directly targetted by a misc_model_breakable!"), std::string::npos) << error;

    StartLevel(Ent({ { "classname", "misc_velquor_shooter" }, { "targetname", "gun" }, { "origin", "200 0 64" } }) +
               Ent({ { "classname", "misc_model_breakable" }, { "targetname", "pod" }, { "target", "gun" },
                     { "origin", "220 0 32" }, { "model", "models/mapobjects/velquor/pod.md3" }, { "health", "20" } }));
    gentity *gun = Named("gun");
    gentity *pod = Named("pod");
    gentity *player = PlayerAt(-300, 0);
    G_FireTargetsNamed(&gameEntities[ENTITYNUM_WORLD], nullptr, "gun");
    // The use links the shooter to the breakable that targets it, even though the world fired it
    // here.
    EXPECT_EQ(gun->owner, pod);
    EXPECT_TRUE(pod->svFlags & SVF_NONCLIENT_ENEMY);
    bool fired = false;
    // The moment of the first shot isn't fixed, so the loop ends at the first one seen and gives
    // up after 8000 ms.
    for (int t = 0; t < 8000 && !fired; t += 50) {
        RunFor(50);
        fired = Count("velquor_alien_proj") > 0;
    }
    EXPECT_TRUE(fired);
    gentity *shot = Find("velquor_alien_proj");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->owner, pod) << "the breakable owns the shot";
    EXPECT_EQ(shot->dmg, 3);
    const vec3_t dir = { 1, 0, 0 };
    // 100 damage against a health of 20 breaks it in one hit.
    G_ApplyDamage(pod, player, player, dir, pod->currentOrigin, 100, DAMAGE_NO_KNOCKBACK, 0);
    RunFor(1000);
    // Shots already in the air may still exist after a second. They can only disappear from here
    // on, so the count must not grow over the next six seconds.
    const int shots = Count("velquor_alien_proj");
    RunFor(6000);
    EXPECT_LE(Count("velquor_alien_proj"), shots) << "no shots once the breakable broke";
}
