// Triggers on maps built with real collision: the generic fire-and-wait cycle with its touch rules,
// pushers, teleporters, hurting volumes and the point triggers driven by time, use and view.
#include "tests/game/trigger_fixture.h"

#include <cmath>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// A generic trigger that counts as fired while it waits to re-arm.
bool Fired(const gentity *trigger) { return trigger->thinkTime != 0; }

// Calls the touch callback directly with a null trace, so a test decides exactly when a touch
// happens and by whom, without moving anything through the volume.
void Touch(gentity *trigger, gentity *other) { GEntity_TouchFunc(trigger, other, nullptr); }

} // namespace

// The only test here that walks in with real player commands; most others call Touch. It brackets
// the one second wait with checks 50 ms before and 50 ms after it ends.
TEST_F(TriggerTest, WalkingIntoTriggerMultiplePrintsAndRearmsAfterItsWait) {
    Trigger({ { "classname", "trigger_multiple" }, { "target", "north" }, { "wait", "1" } });
    StartLevel("{ \"classname\" \"target_print\" \"targetname\" \"north\" \"message\" \"The north room\" }\n");
    gentity *player = Begin();
    // Coming in, the player's first sweep may cross the volume; the test starts once that has passed.
    RunTo(level.time + 1200);
    // Emptied so that the walking loop, which stops at the first command sent, cannot be ended by
    // something sent while the player was coming in.
    host.serverCommands.clear();
    usercmd forward{};
    forward.forwardmove = 127;
    // At most 20 ticks of 50 ms, one second of walking. The loop stops in the tick that sends a
    // command, which keeps the time taken below close to the moment of firing.
    for (int i = 0; i < 20 && host.serverCommands.empty(); i++)
        Tick(forward);
    EXPECT_EQ(ServerCommands("cp \"The north room\""), 1) << "fires on entry";
    // The brush starts at x -300, so the front face of the player's box, not his origin, has to be
    // past that plane.
    EXPECT_GT(player->currentOrigin[0] + player->maxs[0], -300) << "when the player's box reaches the volume";

    const int entered = level.time;
    // Three more ticks carry him deeper into the volume. The empty commands after that let him
    // stand, so he doesn't walk out at the far side before the wait is over.
    for (int i = 0; i < 3; i++)
        Tick(forward);
    while (level.time < entered + 950)
        Tick();
    EXPECT_EQ(ServerCommands("cp \"The north room\""), 1) << "waits its second while the player stands in it";
    while (level.time < entered + 1050)
        Tick();
    // The far face is at x -200. With the origin still short of it, the second print comes from
    // standing in the volume and not from leaving and entering again.
    EXPECT_LT(player->currentOrigin[0], -200) << "still inside";
    EXPECT_EQ(ServerCommands("cp \"The north room\""), 2) << "re-armed after the wait, it fires again";
}

// Each row sets up the trigger and both clients, then touches once as the player and once as the
// NPC. The trigger has no target, so a firing shows only in the think time that its wait sets.
TEST_F(TriggerTest, TouchRulesOfGenericTriggers) {
    Trigger({ { "classname", "trigger_multiple" }, { "wait", "1" } });
    StartLevel();
    gentity *player = Begin();
    gentity *npc = Npc(-250, 0, 24);
    gentity *trigger = Find("trigger_multiple");
    ASSERT_NE(trigger, nullptr);
    Place(player, -250, 0, 24);

    struct Case {
        // The spawnflags, ruleName and team go to the trigger, and npcName to the NPC alone.
        // Buttons, eFlags, weapon and yaw are given to both clients, and the two bools say whose
        // touch must fire.
        int spawnflags;
        const char *npcName, *ruleName;
        int team, buttons, eFlags, weapon;
        float yaw;
        bool player, npc;
        const char *why;
    } cases[] = {
        { 0, nullptr, nullptr, 0, 0, 0, 1, 0, true, true, "no rule: every client" },
        { 1, nullptr, nullptr, 0, 0, 0, 1, 0, true, false, "spawnflag 1: only the player" },
        { 16, nullptr, nullptr, 0, 0, 0, 1, 0, false, true, "spawnflag 16: only NPCs" },
        { 0, "guard", "GUARD", 0, 0, 0, 1, 0, false, true, "NPC_targetname matches script names ignoring case" },
        { 0, "guard", "other", 0, 0, 0, 1, 0, false, false, "and admits no one else" },
        { 0, nullptr, nullptr, 1, 0, 0, 1, 0, true, true, "team 1 admits clients of team 1" },
        { 0, nullptr, nullptr, 2, 0, 0, 1, 0, false, false, "team 2 admits neither" },
        { 4, nullptr, nullptr, 0, 0, 0, 1, 0, false, false, "spawnflag 4 without the use button" },
        { 4, nullptr, nullptr, 0, 0x20, 0, 1, 0, true, true, "spawnflag 4 with the use button" },
        { 8, nullptr, nullptr, 0, 0, 0, 1, 0, false, false, "spawnflag 8: not firing" },
        { 8, nullptr, nullptr, 0, 0, 0x100, 1, 0, true, true, "spawnflag 8: firing weapon 1" },
        { 8, nullptr, nullptr, 0, 0, 0x100, 13, 0, false, true, "the player's weapon must be 1..12; an NPC's need not" },
        { 2, nullptr, nullptr, 0, 0, 0, 1, 0, true, true, "spawnflag 2: facing along movedir" },
        { 2, nullptr, nullptr, 0, 0, 0, 1, 90, false, false, "spawnflag 2: facing across it" },
    };
    for (const Case &c : cases) {
        // Every field that the rows vary is written again for each row, so no rule is carried over
        // from the row before.
        trigger->spawnflags = c.spawnflags;
        trigger->NPC_targetname = const_cast<char *>(c.ruleName);
        trigger->noClientTeam = c.team;
        // Movedir points along +x. A yaw of 0 looks straight along it, and a yaw of 90 looks along
        // +y, at a right angle to it.
        VectorSet(trigger->movedir, 1, 0, 0);
        npc->script_targetname = const_cast<char *>(c.npcName);
        for (gentity *e : { player, npc }) {
            // Both clients are on team 1, which is why a trigger team of 1 admits both and a team
            // of 2 admits neither.
            e->client->playerTeam = 1;
            e->client->usercmd.buttons = c.buttons;
            e->client->ps.eFlags = c.eFlags;
            e->client->ps.weapon = c.weapon;
            VectorSet(e->client->ps.viewangles, 0, c.yaw, 0);
        }
        // Re-arms the trigger. It is done again before the NPC's touch, because a firing by the
        // player would leave the think time set and be counted as the NPC's.
        trigger->thinkTime = 0;
        Touch(trigger, player);
        EXPECT_EQ(Fired(trigger), c.player) << "player: " << c.why;
        trigger->thinkTime = 0;
        Touch(trigger, npc);
        EXPECT_EQ(Fired(trigger), c.npc) << "NPC: " << c.why;
    }

    // The rules of the last row are cleared first, so that the inactive flag is the only thing
    // left that can refuse the touch and the use.
    trigger->spawnflags = 0;
    trigger->NPC_targetname = nullptr;
    trigger->noClientTeam = 0;
    trigger->thinkTime = 0;
    trigger->svFlags |= SVF_INACTIVE;
    Touch(trigger, player);
    GEntity_UseFunc(trigger, player, player);
    EXPECT_FALSE(Fired(trigger)) << "an inactive trigger ignores touch and use";
    trigger->svFlags &= ~SVF_INACTIVE;
    // A freshly spawned entity has no client record. The inactive flag is already off again, so
    // the refusal can only come from the missing client.
    gentity *item = G_Spawn();
    Touch(trigger, item);
    EXPECT_FALSE(Fired(trigger)) << "an entity without a client never touches it";
}

// The team name is turned into a number in noClientTeam while the team string itself is cleared,
// so the key does not also group the brush with movers of the same team name.
TEST_F(TriggerTest, TeamKeyNamesTheOnlyTeamAdmittedAndNoMoverTeam) {
    Trigger({ { "classname", "trigger_multiple" }, { "team", "ombrix" } });
    // Placed at x 0 to 100, apart from the default box at -300 to -200, so the two volumes don't
    // overlap.
    Trigger({ { "classname", "trigger_once" }, { "team", "nosuchteam" } }, { 0, -64, 0 }, { 100, 64, 128 });
    StartLevel();
    const gentity *named = Find("trigger_multiple");
    const gentity *unknown = Find("trigger_once");
    EXPECT_EQ(named->noClientTeam, 2);
    EXPECT_EQ(named->team, nullptr);
    EXPECT_EQ(unknown->noClientTeam, 0) << "a name that is no team admits every client";
}

// Target fires on the first touch and target2 once touches have stopped for the time in speed.
// Each target_counter goes down by one when fired, so 100 minus its count is the number of
// firings.
TEST_F(TriggerTest, SecondTargetFiresAfterTheLastTouch) {
    Trigger({ { "classname", "trigger_multiple" }, { "target", "first" }, { "target2", "second" },
              { "speed", "0.5" } });
    StartLevel("{ \"classname\" \"target_counter\" \"targetname\" \"first\" \"count\" \"100\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"second\" \"count\" \"100\" }\n");
    gentity *player = Begin();
    gentity *trigger = Find("trigger_multiple");
    gentity *first = Named("first"), *second = Named("second");
    // The key is given in seconds and kept in milliseconds: 0.5 becomes 500.
    EXPECT_FLOAT_EQ(trigger->speed, 500);

    Touch(trigger, player);
    EXPECT_EQ(first->count, 99) << "target fires on entry";
    const int entered = level.time;
    // Touches at 200, 400, 600, 800 and 1000 ms are closer together than the 500 ms of speed, so
    // each one moves the firing of target2 further back.
    for (int t = entered + 200; t <= entered + 1000; t += 200) {
        RunTo(t);
        Touch(trigger, player);
    }
    EXPECT_EQ(second->count, 100) << "a player standing in it keeps putting target2 off";
    EXPECT_EQ(first->count, 99) << "and target does not fire again meanwhile";
    // The last touch was at 1000 ms, which makes target2 due at 1500. The checks at 1450 and 1550
    // lie on either side of that.
    RunTo(entered + 1450);
    EXPECT_EQ(second->count, 100);
    RunTo(entered + 1550);
    EXPECT_EQ(second->count, 99) << "target2 fires speed ms after the last touch";
    Touch(trigger, player);
    EXPECT_EQ(first->count, 98) << "then the trigger is armed again";
}

// Both triggers fire the same counter, so its value tells the order: 99 after the trigger_once and
// 98 after the delayed one.
TEST_F(TriggerTest, TriggerOnceAndDelayedFiring) {
    Trigger({ { "classname", "trigger_once" }, { "target", "count" }, { "targetname", "once" } });
    Trigger({ { "classname", "trigger_multiple" }, { "target", "count" }, { "delay", "2" }, { "wait", "0" } },
            { 0, -64, 0 }, { 100, 64, 128 });
    StartLevel("{ \"classname\" \"target_counter\" \"targetname\" \"count\" \"count\" \"100\" }\n");
    gentity *player = Begin();
    gentity *once = Find("trigger_once"), *delayed = Find("trigger_multiple");
    gentity *counter = Named("count");

    Touch(once, player);
    EXPECT_EQ(counter->count, 99);
    // A spent trigger_once stays in the level but loses its touch and use callbacks, which is why
    // firing it by name afterwards leaves the counter alone.
    EXPECT_EQ(once->touchFunc, 0);
    EXPECT_EQ(once->useFunc, 0);
    G_FireTargetsNamed(player, player, "once");
    EXPECT_EQ(counter->count, 99) << "used by a script later it does nothing";

    EXPECT_EQ(delayed->delay, 2000);
    Touch(delayed, player);
    EXPECT_EQ(counter->count, 99) << "delay: nothing fires at once";
    const int touched = level.time;
    // 50 ms before the delay of 2000 ms is over. The touch here must neither fire the target early
    // nor start the delay anew, since the firing is still expected at 2000.
    RunTo(touched + 1950);
    Touch(delayed, player);
    EXPECT_EQ(counter->count, 99) << "a waiting trigger ignores touches";
    RunTo(touched + 2000);
    EXPECT_EQ(counter->count, 98) << "fires after its delay";
    EXPECT_EQ(delayed->touchFunc, 0) << "wait 0 fires once";
}

// With a random part of 3 s against a wait of 1 s, an interval could come out negative and put the
// next think in the past. Spawning therefore warns and brings random below wait.
TEST_F(TriggerTest, RandomAsLargeAsTheWaitIsWarnedAndKeepsIntervalsPositive) {
    Trigger({ { "classname", "trigger_multiple" }, { "wait", "1" }, { "random", "3" } });
    StartLevel();
    gentity *player = Begin();
    gentity *trigger = Find("trigger_multiple");
    EXPECT_EQ(Prints("^3trigger_multiple has random >= wait\n"), 1);
    EXPECT_LT(trigger->random, trigger->wait);
    // The interval depends on rand, so 39 seeds are tried to reach different draws. Clearing the
    // think time re-arms the trigger for each of them.
    for (int seed = 1; seed < 40; seed++) {
        srand(unsigned(seed));
        trigger->thinkTime = 0;
        Touch(trigger, player);
        EXPECT_GT(trigger->thinkTime, level.time) << "seed " << seed;
    }
}

TEST_F(TriggerTest, PushAimsAnArcAtItsTargetAndKeepsItsWait) {
    Trigger({ { "classname", "trigger_push" }, { "target", "top" }, { "wait", "2" } });
    StartLevel("{ \"classname\" \"target_position\" \"targetname\" \"top\" \"origin\" \"50 0 464\" }\n");
    gentity *player = Begin();
    gentity *push = Find("trigger_push");
    EXPECT_EQ(push->state.eType, ET_PUSH_TRIGGER);
    EXPECT_FALSE(push->svFlags & SVF_NOT_SENT) << "the client game predicts it";
    // The arc is worked out in a frame after spawning, not during it, so the level has to run
    // before origin2 holds the launch velocity.
    RunTo(1100);
    // The volume's centre is (-250, 0, 64): 400 up and 300 along x.
    const double time = sqrt(400.0 / 400.0);
    // The divisor 400 is half the gravity of 800, so the rise of 400 units takes sqrt(400 / 400) =
    // 1 s. That gives 300 / 1 along x, and 1 * 800 upward.
    EXPECT_NEAR(push->state.origin2[0], 300 / time, 0.01);
    EXPECT_NEAR(push->state.origin2[1], 0, 0.01);
    EXPECT_NEAR(push->state.origin2[2], time * 800, 0.01);

    Place(player, -250, 0, 24);
    Touch(push, player);
    EXPECT_FLOAT_EQ(player->client->ps.velocity[2], push->state.origin2[2]);
    // The first push was at 1100, so with a wait of 2 s a touch at 3050 is still refused and one
    // at 3100 pushes again.
    struct Row { int time; bool pushed; } rows[] = { { 1100 + 1950, false }, { 1100 + 2000, true } };
    for (const Row &r : rows) {
        RunTo(r.time);
        // Cleared after the frames have run and just before the touch, so an upward speed other
        // than 0 can only come from this push.
        VectorClear(player->client->ps.velocity);
        Touch(push, player);
        EXPECT_EQ(player->client->ps.velocity[2] != 0, r.pushed) << "at most every 2000 ms, t=" << r.time;
    }
    // Set on the live entity instead of by a key. The 2000 ms that follow let the previous push's
    // wait run out, so that this touch does push and then drops the callback.
    push->wait = -1;
    RunTo(level.time + 2000);
    Touch(push, player);
    EXPECT_EQ(push->touchFunc, 0) << "wait -1 pushes once";
}

TEST_F(TriggerTest, PushWithoutAnAimableArcIsReleased) {
    struct Case { const char *gravity, *targetZ; bool kept; const char *why; } cases[] = {
        { "800", "464", true, "a target above with gravity" },
        { "0", "464", false, "no gravity: no arc and no division by zero" },
        { "-100", "464", false, "negative gravity: no arc" },
        { "800", "10", false, "target below the centre: flight time 0" },
    };
    // A fresh room is built for each case, because Trigger adds its brush to the map and the
    // earlier ones would otherwise still be there.
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        Trigger({ { "classname", "trigger_push" }, { "target", "top" } });
        StartLevel(std::string("{ \"classname\" \"target_position\" \"targetname\" \"top\" \"origin\" \"50 0 ") +
                   c.targetZ + "\" }\n");
        // Changing gravity after the level has started still counts, because the arc is not
        // computed until the frames that run up to 1100.
        host.SetCvar("g_gravity", c.gravity);
        gentity *push = Find("trigger_push");
        RunTo(1100);
        // Looked up again by class name, since a push that cannot be aimed has been released by
        // now. The older pointer is read only when the push was kept.
        EXPECT_EQ(Find("trigger_push") != nullptr, c.kept) << c.why;
        if (c.kept) {
            for (float v : push->state.origin2)
                EXPECT_TRUE(std::isfinite(v)) << c.why;
        }
    }
}

// An angle of 90 is the +y direction, so a speed of 300 must show up in the second component. The
// push goes to the activator, the third argument, and needs no other entity.
TEST_F(TriggerTest, TargetPushSetsTheActivatorsVelocity) {
    StartLevel("{ \"classname\" \"target_push\" \"targetname\" \"tp\" \"angle\" \"90\" \"speed\" \"300\" "
               "\"spawnflags\" \"1\" }\n");
    gentity *player = Begin();
    gentity *tp = Named("tp");
    GEntity_UseFunc(tp, nullptr, player);
    EXPECT_NEAR(player->client->ps.velocity[1], 300, 0.01);
    EXPECT_EQ(player->nextMessageTime, level.time + 1500) << "spawnflag 1 plays its sound, then rests 1.5 s";
    GEntity_UseFunc(tp, nullptr, nullptr);   // no activator: nothing to push
}

TEST_F(TriggerTest, TeleportMovesClientsToTheDestination) {
    Trigger({ { "classname", "trigger_teleport" }, { "target", "dest" } });
    Trigger({ { "classname", "trigger_teleport" }, { "target", "nowhere" }, { "spawnflags", "4" } }, { 0, -64, 0 },
            { 100, 64, 128 });
    StartLevel("{ \"classname\" \"target_position\" \"targetname\" \"dest\" \"origin\" \"300 200 40\" "
               "\"angle\" \"90\" }\n");
    gentity *player = Begin();
    gentity *tele = nullptr, *broken = nullptr;
    // Both volumes have the same entity type, so they are told apart by the first letter of their
    // target, d for dest. The loop starts at 1 because slot 0 is the player's.
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].state.eType == ET_TELEPORT_TRIGGER)
            (gameEntities[i].target[0] == 'd' ? tele : broken) = &gameEntities[i];
    ASSERT_TRUE(tele && broken);
    EXPECT_EQ(tele->count, 1);

    Place(player, -250, 0, 24);
    Touch(tele, player);
    EXPECT_FLOAT_EQ(player->currentOrigin[0], 300);
    EXPECT_FLOAT_EQ(player->currentOrigin[1], 200);
    // The destination is at z 40 and the player arrives one unit above it.
    EXPECT_FLOAT_EQ(player->currentOrigin[2], 41);

    Touch(broken, player);
    EXPECT_EQ(Prints("Couldn't find teleporter destination\n"), 1);

    gentity *npc = Npc(-250, 0, 24);
    // The broken teleporter now gets a destination that exists, so only its spawnflag 4 can be
    // what keeps the NPC in place.
    broken->target = tele->target;
    Touch(broken, npc);
    EXPECT_FLOAT_EQ(npc->currentOrigin[0], -250) << "spawnflag 4 never takes NPCs";
    // This teleporter does not have spawnflag 4, so the refusal comes from the NPC's behavior
    // state together with a leader who is someone else.
    npc->NPC->behaviorState = 20;
    npc->client->team_leader = player;
    Touch(tele, npc);
    EXPECT_FLOAT_EQ(npc->currentOrigin[0], -250) << "a formation follower waits for its leader";
}

TEST_F(TriggerTest, HurtRampsUpItsDamageAndRestartsAfterAPause) {
    Trigger({ { "classname", "trigger_hurt" }, { "dmg", "10" }, { "delay", "1" }, { "spawnflags", "4" } });
    StartLevel();
    // The client is started, but the one who gets hurt below is an NPC, although the variable is
    // called player.
    Begin();
    gentity *hurt = Find("trigger_hurt");
    EXPECT_EQ(hurt->delay, 1000);
    EXPECT_EQ(hurt->contents, 0x40000000);
    // An NPC takes damage unscaled by the skill level.
    gentity *player = Npc(-250, 0, 24);

    std::vector<int> dealt;
    const int start = level.time;
    // Touches come 100 ms apart over a ramp of 1000 ms, so each step adds a tenth of dmg: at 300
    // ms it is 10 * 300 / 1000 = 3. From 1000 ms on it stays at 10. The whole run takes 75 of the
    // NPC's 100 health, so he lives through it.
    for (int k = 0; k < 13; k++) {
        RunTo(start + 100 * k);
        const int before = player->health;
        Touch(hurt, player);
        Touch(hurt, player);   // a second touch in the same 100 ms does nothing
        dealt.push_back(before - player->health);
    }
    EXPECT_EQ(dealt, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10 }));
    // 250 ms without a touch is longer than the 200 ms that end a ramp, so the next touch deals 0
    // again, like the very first one.
    RunTo(level.time + 250);
    const int before = player->health;
    Touch(hurt, player);
    EXPECT_EQ(before - player->health, 0) << "a pause of 200 ms restarts the ramp";
}

TEST_F(TriggerTest, HurtSpawnflagsAndToggle) {
    // Spawnflags 3 combines 1, which starts the volume unlinked, with 2, which lets a use link it.
    Trigger({ { "classname", "trigger_hurt" }, { "targetname", "zap" }, { "dmg", "7" }, { "wait", "-1" },
              { "spawnflags", "3" } });
    StartLevel();
    Begin();
    gentity *player = Npc(-250, 0, 24);
    gentity *hurt = Find("trigger_hurt");
    EXPECT_FALSE(hurt->linked) << "spawnflag 1 starts off";
    G_FireTargetsNamed(player, player, "zap");
    EXPECT_TRUE(hurt->linked) << "spawnflag 2: a use switches it on";
    const int before = player->health;
    Touch(hurt, player);
    // Without a delay key there is no ramp, so the first touch already deals the full 7.
    EXPECT_EQ(before - player->health, 7);
    EXPECT_EQ(hurt->touchFunc, 0) << "a negative wait hurts once";
}

// Three entities that need no touch share one level, each with counters of its own, so that a
// firing can be traced to the entity that caused it.
TEST_F(TriggerTest, AlwaysTimerAndEntDist) {
    StartLevel("{ \"classname\" \"trigger_always\" \"target\" \"count\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"count\" \"count\" \"100\" }\n"
               "{ \"classname\" \"func_timer\" \"targetname\" \"timer\" \"target\" \"tick\" \"wait\" \"2\" "
               "\"random\" \"1\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"tick\" \"count\" \"100\" }\n"
               "{ \"classname\" \"trigger_entdist\" \"targetname\" \"dist\" \"spawnflags\" \"1\" "
               "\"distance\" \"100\" \"target\" \"near\" \"target2\" \"far\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"near\" \"count\" \"100\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"far\" \"count\" \"100\" }\n");
    gentity *player = Begin();
    // One frame before and one at the 300 ms mark, with the level's entities spawned at 1000.
    RunTo(1250);
    EXPECT_EQ(Named("count")->count, 100);
    RunTo(1300);
    EXPECT_EQ(Named("count")->count, 99) << "trigger_always fires 300 ms after spawn";
    EXPECT_EQ(Find("trigger_always"), nullptr) << "and is released";

    gentity *timer = Named("timer");
    gentity *tick = Named("tick");
    GEntity_UseFunc(timer, player, player);
    EXPECT_EQ(tick->count, 99) << "the first use fires at once";
    // A wait of 2 s with a random part of 1 s puts the next firing between 1000 and 3000 ms away.
    const int next = timer->thinkTime - level.time;
    EXPECT_GE(next, 1000);
    EXPECT_LE(next, 3000);
    GEntity_UseFunc(timer, player, player);
    EXPECT_EQ(timer->thinkTime, 0) << "a use while running stops it";

    gentity *dist = Named("dist");
    // 300 units along x is beyond the distance of 100 whatever the height difference, so target2
    // fires and target does not.
    Place(player, dist->currentOrigin[0] + 300, 0, 24);
    GEntity_UseFunc(dist, player, player);
    EXPECT_EQ(Named("far")->count, 99);
    EXPECT_EQ(Named("near")->count, 100);
    // At 50 units along x the near counter would be the one to go down, so its staying at 100
    // shows that the second use was ignored.
    Place(player, dist->currentOrigin[0] + 50, 0, 24);
    GEntity_UseFunc(dist, player, player);
    EXPECT_EQ(Named("near")->count, 100) << "used once: it deactivates itself";
}

TEST_F(TriggerTest, LocationsAnswerWhereAnEntityIs) {
    Trigger({ { "classname", "trigger_location" }, { "message", "bridge" } });
    Trigger({ { "classname", "trigger_location" } }, { 0, -64, 0 }, { 100, 64, 128 });
    StartLevel();
    gentity *player = Begin();
    EXPECT_EQ(Prints("WARNING: trigger_location with no message!\n"), 1);
    Place(player, -250, 0, 24);
    ASSERT_NE(G_LocationOf(player), nullptr);
    EXPECT_STREQ(G_LocationOf(player), "bridge");
    // This spot is inside the second brush, at x 0 to 100, so a null answer means that the brush
    // no longer counts as a location.
    Place(player, 50, 0, 24);
    EXPECT_EQ(G_LocationOf(player), nullptr) << "the location without a message was released";
}
