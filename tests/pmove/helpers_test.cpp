// tests/pmove/helpers_test.cpp — trajectories, the player state as an entity, item pickup rules,
// view angles, the animation setter with its script tasks, the use button and weapon timing.
#include "bg/bg_animation.h"
#include "bg/bg_trajectory.h"
#include "script/q3_interface.h"
#include "script/task_manager.h"
#include "shared/bg_weapondata.h"
#include "tests/pmove/pmove_fixture.h"

#include <cstring>
#include <memory>

namespace {

// The tests borrow the yard fixture for its fake host and its floor, since several of them step a
// Mover. They also write into global tables (itemList, weaponData, ammoData, animFileSets), and
// TearDown resets only the map, so a test has to fill the entries it relies on.
class SharedHelpers : public PmoveYard {};

TEST_F(SharedHelpers, TrajectoriesGivePositionAndVelocity) {
    // Every case shares a start time of 1000, a base x of 100 and a velocity of 10 per second. At
    // 2500 the straight line has run 1.5 s, giving 100 + 15 = 115. The stopping kind is clamped at
    // 1000 + 1000, giving 110. Before its start it holds the base position, yet its velocity
    // already reads 10.
    struct Case { int type, duration, at; float pos[3], vel[3]; const char *why; } cases[] = {
        {TRJ_STRAIGHT_STOP, 1000, 4000, {110, 0, 0}, {0, 0, 0}, "past its end it rests at the end"},
        {TRJ_STRAIGHT_STOP, 1000, 500, {100, 0, 0}, {10, 0, 0}, "before its start it is at the base"},
        {TRJ_FALL, 0, 2000, {110, 0, -400}, {10, 0, -800}, "a second of fall is 400 down, 800 per second"},
        {TRJ_STRAIGHT, 0, 2500, {115, 0, 0}, {10, 0, 0}, "straight goes on"},
        {TRJ_STILL_LERP, 0, 9000, {100, 0, 0}, {0, 0, 0}, "still stays"},
    };
    for (const Case &c : cases) {
        trajectory tr{c.type, 1000, c.duration, {100, 0, 0}, {10, 0, 0}};
        vec3_t pos, vel;
        EvaluateTrajectory(&tr, c.at, pos);
        EvaluateTrajectoryDelta(&tr, c.at, vel);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(pos[i], c.pos[i], 1e-3) << c.why;
            EXPECT_NEAR(vel[i], c.vel[i], 1e-3) << c.why;
        }
    }
    // The delta is the amplitude of a wave and the duration its period: 250 of 1000 ms is a
    // quarter turn, where the sine is 1, so z is 0 + 8.
    trajectory wave{TRJ_WAVE, 0, 1000, {0, 0, 0}, {0, 0, 8}};
    vec3_t pos;
    EvaluateTrajectory(&wave, 250, pos);
    EXPECT_FLOAT_EQ(pos[2], 8) << "a quarter period is the crest";
    // Neither evaluator accepts type 6. Both have to raise a game error, which surfaces here as an
    // exception, instead of leaving the output unset.
    trajectory bad{6, 0, 0, {}, {}};
    EXPECT_THROW(EvaluateTrajectory(&bad, 0, pos), fakeGameError);
    EXPECT_THROW(EvaluateTrajectoryDelta(&bad, 0, pos), fakeGameError);
}

TEST_F(SharedHelpers, PlayerStateBecomesEntityState) {
    playerState ps{};
    // The fractions show that the copy truncates towards zero: -10.9 becomes -10, where rounding
    // down would give -11.
    VectorSet(ps.origin, 10.9f, -10.9f, 0.5f);
    ps.pm_type = PM_HIDDEN;
    // Powerups are packed as one bit for each nonzero slot, whatever the value, so 5000 in slot 3
    // and 1 in slot 15 give 8 + 32768.
    ps.powerups[3] = 5000;
    ps.powerups[15] = 1;
    ps.movementDir = 6;
    entityState es{};
    BG_CopyPlayerStateToEntity(&ps, &es);
    EXPECT_EQ(es.eType, ET_HIDDEN);
    EXPECT_EQ(es.pos.trBase[0], 10);
    EXPECT_EQ(es.pos.trBase[1], -10);
    EXPECT_EQ(es.pos.trBase[2], 0);
    EXPECT_TRUE(es.eFlags & EF_DEAD) << "health 0 is dead";
    EXPECT_EQ(es.powerups, (1 << 3) | (1 << 15));
    EXPECT_EQ(es.angles2[1], 6);
    // The same entity state is reused on purpose: EF_DEAD is set in it from the first copy and
    // also in the player's own flags. With health 50 the copy must still clear it, because health
    // alone decides the flag.
    ps.stats[STAT_HEALTH] = 50;
    ps.eFlags = EF_DEAD;
    ps.pm_type = PM_NORMAL;
    BG_CopyPlayerStateToEntity(&ps, &es);
    EXPECT_EQ(es.eType, ET_PLAYER);
    EXPECT_FALSE(es.eFlags & EF_DEAD);
}

TEST_F(SharedHelpers, ItemPickupRules) {
    itemList[1] = itemEntry_t{};
    itemList[1].itemType = IT_WEAPON;
    itemList[1].itemTag = WP_COMPRESSION_RIFLE;
    itemList[2] = itemEntry_t{};
    itemList[2].itemType = IT_HEALTH;
    weaponData[WP_COMPRESSION_RIFLE].ammotype = AMMO_HELMORAN;
    ammoData[AMMO_HELMORAN].ammomax = 100;
    // The owned field is a bit mask of carried weapons. A weapon not yet carried is taken even at
    // full ammunition, while a carried one is taken only when ammunition is below the maximum of
    // 100. Health is compared with STAT_MAX_HEALTH in the same way.
    struct Case { int item; int owned; int ammo; int health; bool grabs; const char *why; } cases[] = {
        {1, 0, 100, 100, true, "a weapon not carried"},
        {1, 1 << WP_COMPRESSION_RIFLE, 100, 100, false, "carried with full ammunition"},
        {1, 1 << WP_COMPRESSION_RIFLE, 99, 100, true, "one unit missing"},
        {2, 0, 0, 99, true, "hurt"},
        {2, 0, 0, 100, false, "healthy"},
        {39, 0, 0, 0, false, "model index past the table"},
    };
    for (const Case &c : cases) {
        entityState item{};
        item.modelindex = c.item;
        playerState ps{};
        ps.stats[STAT_WEAPONS] = c.owned;
        ps.stats[STAT_HEALTH] = c.health;
        ps.stats[STAT_MAX_HEALTH] = 100;
        ps.ammo[AMMO_HELMORAN] = c.ammo;
        EXPECT_EQ(BG_CanItemBeGrabbed(&item, &ps), c.grabs) << c.why;
    }
    // Valid indices run from 1 to 38. Index 39 must be refused before the table is read, and the
    // refusal leaves a message with the host.
    EXPECT_NE(host.AllPrints().find("item modelindex 39 out of range [1,39)"), std::string::npos);
    EXPECT_EQ(BG_ItemForWeapon(WP_COMPRESSION_RIFLE), &itemList[1]);
    // A weapon without an item entry raises an error, so callers never have to check for null.
    EXPECT_THROW(BG_ItemForWeapon(WP_PALADIN), fakeGameError);
}

TEST_F(SharedHelpers, ItemTouchBox) {
    // The offsets are player minus item, as the item sits at the origin. The box is lopsided in x,
    // from -50 to 44, and reaches 36 in y. Its bounds are inclusive: 44 touches and 44.5 does not.
    struct Case { float dx, dy, dz; bool touches; } cases[] = {
        {-50, 0, 0, true}, {44, 36, -36, true}, {44.5f, 0, 0, false}, {0, 36.5f, 0, false}, {-50.5f, 0, 0, false},
    };
    for (const Case &c : cases) {
        entityState item{};
        item.pos.trType = TRJ_STILL;
        playerState ps{};
        VectorSet(ps.origin, c.dx, c.dy, c.dz);
        EXPECT_EQ(BG_PlayerOverlapsItem(&ps, &item, 0), c.touches) << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST_F(SharedHelpers, PitchStopsAtTheLimitWithoutWindingUp) {
    Mover m(-600, 600, 24.125f);
    m.Step(0, 0, 0, 50, 0, 80);
    EXPECT_NEAR(m.ps.viewangles[0], 75, 0.01f);
    int delta = m.ps.delta_angles[0];
    m.Step(0, 0, 0, 50, 0, 85);
    EXPECT_NEAR(m.ps.viewangles[0], 75, 0.01f);
    m.Step(0, 0, 0, 50, 0, 60);
    EXPECT_LT(m.ps.viewangles[0], 75) << "coming back responds at once";
    // A fresh player state has a delta of zero, so a nonzero one shows that the limit was absorbed
    // into delta_angles, not just applied to the resulting view angle.
    EXPECT_NE(m.ps.delta_angles[0], 0);
    (void)delta;
}

// A body with a client, an animation set and script tasks.
struct Body {
    // The entity keeps raw pointers to the client and to the manager member, so a Body must stay
    // where it was built for as long as the entity is used.
    std::unique_ptr<gentity> ent = std::make_unique<gentity>();
    std::unique_ptr<gameClient_t> client = std::make_unique<gameClient_t>();
    TaskManager manager;   // the interpreter's own: a group of it hears the completed tasks
    Body() {
        memset(ent.get(), 0, sizeof(gentity));
        memset(client.get(), 0, sizeof(gameClient_t));
        ent->client = client.get();
        ent->state.number = 5;
        ent->taskManager = &manager;
        // -1 marks an empty task slot. The zeros left by memset would read as a pending task with
        // id 0.
        for (int &id : ent->taskIDs)
            id = -1;
        client->clientInfo.animFileIndex = 0;
        memset(&animFileSets[0], 0, sizeof(animFileSet_t));
        // Only these three animations exist. Each starts at frame anim * 10 and has 8 frames of 50
        // ms, so it lasts 400 ms and the frame ranges never overlap. The rest stay zeroed and
        // count as missing from the model.
        for (int anim : {int(BOTH_STAND1), int(BOTH_RUN1), int(BOTH_ATTACK1)})
            animFileSets[0].animations[anim] = {anim * 10, 8, -1, 50, 50};
        numAnimFileSets = 1;
    }
    playerState &ps() { return client->ps; }
    void Set(int parts, int anim, int flags) {
        BG_ApplyAnimation(&ps().torsoAnim, &ps().legsAnim, parts, anim, flags, &ps().torsoAnimTimer,
                          &ps().legsAnimTimer, ent.get());
    }
};

// The calls build on one another: the 400 ms hold set first is what makes the later request
// without flags fail, and only an override gets past it. The toggle bit lets a restart of the same
// animation be told apart, so it is masked off when comparing animation numbers.
TEST_F(SharedHelpers, AnimationSetter) {
    Body b;
    b.Set(SETANIM_LEGS, BOTH_RUN1, SETANIM_FLAG_HOLD);
    EXPECT_EQ(b.ps().legsAnim & ~ANIM_TOGGLEBIT, BOTH_RUN1);
    EXPECT_EQ(b.ps().legsAnimTimer, 400) << "hold = 8 frames of 50 ms";
    int before = b.ps().legsAnim;
    b.Set(SETANIM_LEGS, BOTH_RUN1, SETANIM_FLAG_OVERRIDE);
    EXPECT_EQ(b.ps().legsAnim, before) << "already playing, no restart: unchanged";
    b.Set(SETANIM_LEGS, BOTH_STAND1, 0);
    EXPECT_EQ(b.ps().legsAnim, before) << "a running hold timer keeps the animation";
    b.Set(SETANIM_LEGS, BOTH_RUN1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_RESTART);
    EXPECT_EQ(b.ps().legsAnim, before ^ ANIM_TOGGLEBIT) << "restart flips the toggle";
    b.Set(SETANIM_TORSO, BOTH_WALK1, SETANIM_FLAG_OVERRIDE);
    EXPECT_EQ(b.ps().torsoAnim, 0) << "a missing animation changes nothing";
    EXPECT_EQ(BG_AnimDuration(0, BOTH_RUN1), 400);
    // Only set 0 is registered, so index 40 is out of range and yields a duration of 0.
    EXPECT_EQ(BG_AnimDuration(40, BOTH_RUN1), 0);
    EXPECT_EQ(BG_AnimForFrame(b.ent.get(), BOTH_RUN1 * 10 + 3), BOTH_RUN1);
    EXPECT_EQ(BG_LegsTurnAnimFor(b.ent.get(), BOTH_STAND1), -1) << "the model has no turn animation";
}

TEST_F(SharedHelpers, HoldTimersReleaseScriptTasks) {
    Body b;
    gentity *e = b.ent.get();
    e->taskIDs[TASK_ANIM] = 7;
    e->taskIDs[TASK_LEGS_ANIM] = 8;
    e->taskIDs[TASK_TORSO_ANIM] = 9;
    TaskGroup *group = b.manager.AddTaskGroup("anims");
    // The group has to know the ids before the timers are touched, since its tasks map and
    // numCompleted are what tell a task reported done from one that was merely dropped.
    for (int id : {7, 8, 9})
        group->AddTask(id);
    BG_SetLegsHoldTime(e, &b.ps().legsAnimTimer, 0);
    EXPECT_EQ(e->taskIDs[TASK_LEGS_ANIM], -1) << "the legs slot is released";
    EXPECT_FALSE(group->tasks[8]) << "under a whole-body task the part's own task is let go unreported";
    EXPECT_EQ(e->taskIDs[TASK_ANIM], 7) << "the whole-body task waits for the torso";
    EXPECT_FALSE(group->tasks[7]);
    // The legs were released above, so ending the torso hold completes the pair and with it the
    // whole-body task 7.
    BG_SetTorsoHoldTime(e, &b.ps().torsoAnimTimer, -5);
    EXPECT_EQ(b.ps().torsoAnimTimer, 0) << "below -1 stores 0";
    EXPECT_EQ(e->taskIDs[TASK_ANIM], -1) << "both parts done: the task finishes";
    EXPECT_TRUE(group->tasks[7]) << "the whole-body task reported done";
    EXPECT_EQ(group->numCompleted, 1) << "only the whole-body task is reported";
}

// The button is held for all 45 steps of 50 ms, so a repeat every 20 steps means once a second.
// Step clears pm before each move, so a useEvent seen at step i was raised by that step.
TEST_F(SharedHelpers, UseButtonRepeatsEveryTwentySteps) {
    Mover m(-600, 600, 24.125f);
    Body b;
    b.ent->state.number = 0;
    VectorCopy(playerMins, b.ent->mins);
    VectorCopy(playerMaxs, b.ent->maxs);
    b.client->standHeight = 32;
    b.client->crouchHeight = 16;
    m.gent = b.ent.get();
    std::vector<int> fired;
    for (int i = 0; i < 45; i++) {
        m.Step(0, 0, 0, 50, BUTTON_USE);
        if (m.pm.useEvent == PM_USE_EVENT)
            fired.push_back(i);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 20, 40}));
}

TEST_F(SharedHelpers, WeaponTiming) {
    weaponData[WP_ZELTOR].ammotype = AMMO_ZELTOR;
    weaponData[WP_ZELTOR].energypershot = 2;
    weaponData[WP_ZELTOR].fireTime = 300;
    weaponData[WP_COMPRESSION_RIFLE].ammotype = AMMO_HELMORAN;
    weaponData[WP_COMPRESSION_RIFLE].energypershot = 1;
    ammoData[AMMO_ZELTOR].ammomax = 10;
    struct Case { int weapon; int ammo; int event; int slotAfter; int weaponTime; const char *why; } cases[] = {
        {WP_ZELTOR, 0, 21, 0, 300, "the zeltor fires on an empty magazine"},
        {WP_COMPRESSION_RIFLE, 0, 19, 0, 500, "another weapon clicks and waits 500 ms"},
    };
    for (const Case &c : cases) {
        Mover m(-600, 600, 24.125f);
        m.ps.weapon = c.weapon;
        m.ps.stats[STAT_WEAPONS] = 1 << c.weapon;
        m.ps.ammo[weaponData[c.weapon].ammotype] = c.ammo;
        m.ps.ammo[AMMO_ZELTOR] = c.weapon == WP_ZELTOR ? 0 : 10;
        // With 50 ms left, this step only counts the recharge down and adds no unit. Otherwise the
        // zeltor's slot would not still be 0 afterwards.
        m.ps.rechargeTime = 50;
        m.Step(0, 0, 0, 50, BUTTON_ATTACK);
        EXPECT_TRUE(m.Saw(c.event)) << c.why;
        EXPECT_EQ(m.ps.ammo[weaponData[c.weapon].ammotype], c.slotAfter) << c.why;
        EXPECT_EQ(m.ps.weaponTime, c.weaponTime) << c.why;
        EXPECT_EQ((m.ps.eFlags & EF_FIRING) != 0, c.weapon == WP_ZELTOR) << c.why;
        m.Step(0, 0, 0, 50, 0);
        EXPECT_FALSE(m.ps.eFlags & EF_FIRING) << "released: no firing flag, even for the zeltor";
    }
    // A new Mover has rechargeTime 0, so the first step adds a unit at once. The count goes 3, 4,
    // 5 and stays below the maximum of 10 set above.
    Mover m(-600, 600, 24.125f);
    m.ps.weapon = WP_COMPRESSION_RIFLE;
    m.ps.ammo[AMMO_ZELTOR] = 3;
    m.Run(5, 0, 0, 0);   // 250 ms: a unit, two steps of count-down, a unit, one of count-down
    EXPECT_EQ(m.ps.ammo[AMMO_ZELTOR], 5) << "the magazine refills while another weapon is held";
}

} // namespace
