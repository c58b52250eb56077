// Breakables in a built room: solid until broken, damage through the damage rules, the delay
// between death and break, the targets they fire, the model breakables' damaged look, and the
// two camera classes.
#include "tests/game/mover_fixture.h"
#include "game/g_breakable.h"
#include "game/g_player.h"
#include "shared/surfaceflags.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Takes the first list by value and appends to that copy, so the caller's list is unchanged. A key
// present in both lists appears twice, the one from b last.
Keys With(Keys a, const Keys &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whether a shot along y = 0 at the height of the breakable's middle is stopped before x = 250.
bool Blocked() {
    traceResult_t tr;
    // The wall of BreakableTest fills x 100 to 166 and z 0 to 66, so this line at z 33 crosses it
    // through the middle with room on both sides.
    const vec3_t from = { 50, 0, 33 }, to = { 250, 0, 33 };
    // No box is given, so this is a bare line, and ENTITYNUM_NONE means that no entity is left out
    // of the trace.
    gameImports.TraceMove(&tr, from, nullptr, nullptr, to, ENTITYNUM_NONE, MASK_SHOT);
    return tr.fraction < 1;
}

// The attacker is also passed as the inflictor. Knockback is off, so a hit changes health without
// pushing the target.
void Hurt(gentity *target, gentity *attacker, int damage) {
    const vec3_t dir = { 1, 0, 0 };
    G_ApplyDamage(target, attacker, attacker, dir, target->currentOrigin, damage, DAMAGE_NO_KNOCKBACK, 0);
}

} // namespace

class BreakableTest : public MoverTest {
protected:
    // A 66-unit cube of wall in the shot's path, with a second breakable behind as its target.
    void Wall(const Keys &keys) {
        // The caller's keys come after the fixed ones. The target is itself a breakable that a use
        // breaks, so its disappearance shows that the wall's targets were fired.
        Brush(With({ { "classname", "func_breakable" }, { "targetname", "wall" }, { "target", "behind" } }, keys),
              { 100, -33, 0 }, { 166, 33, 66 });
        // At y 100 to 140 it is clear of the line that Blocked traces, so it can never be what
        // stops the shot.
        Brush({ { "classname", "func_breakable" }, { "targetname", "behind" } }, { 300, 100, 0 }, { 340, 140, 40 });
    }
    // Starts at 1 to skip the player's entity and passes over entities no longer in use, so null
    // means missing or already released. With a shared name the first one wins.
    gentity *Named(const char *targetname) {
        for (int i = 1; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].targetname && strcmp(gameEntities[i].targetname, targetname) == 0)
                return &gameEntities[i];
        return nullptr;
    }
};

TEST_F(BreakableTest, BrushBreaksOverTicks) {
    struct Case {
        Keys keys;
        int damage;        // 0: used instead of damaged
        int breaksAfter;   // ms after the hit; -1 never
        bool targetsFire;
        const char *why;
    } cases[] = {
        { {}, 20, 0, true, "ten health by default; killed, it breaks at once" },
        { { { "health", "50" } }, 20, -1, false, "not enough damage" },
        { { { "delay", "3" } }, 20, 3000, true, "three seconds between death and break" },
        { { { "spawnflags", "1" } }, 20, -1, false, "spawnflag 1 without health takes no damage" },
        { { { "spawnflags", "1" } }, 0, 0, true, "but a use breaks it, the user its killer" },
        { { { "spawnflags", "65" } }, 0, -1, true, "with spawnflag 64 a use only fires its targets" },
    };
    for (const Case &c : cases) {
        // Brush adds to the map, so it is replaced for every case. Otherwise the walls of earlier
        // cases would still be standing.
        map = FakeGameWorld::FlatRoom(512);
        Wall(c.keys);
        StartLevel();
        gentity *player = Begin();
        // Fetched while both still exist. The pointers remain readable after a break, which shows
        // as isUsed turning false, whereas Named would then return null.
        gentity *wall = Named("wall");
        gentity *behind = Named("behind");
        ASSERT_TRUE(wall && behind) << c.why;
        EXPECT_EQ(wall->state.eType, ET_MOVER) << c.why;
        EXPECT_TRUE(Blocked()) << "solid while whole: " << c.why;
        const int hitAt = level.time;
        if (c.damage)
            Hurt(wall, player, c.damage);
        else
            G_FireTargetsNamed(player, player, "wall");
        // -1 means never seen broken, the same value the table uses for "never", so one comparison
        // covers both outcomes.
        int brokeAt = -1;
        // Looks before the first frame runs, so an instant break is measured as 0 ms. The 3000 ms
        // delay takes 60 steps of 50, and the limit of 4000 leaves time to notice a late break.
        for (int t = 0; t <= 4000 && brokeAt < 0; t += 50) {
            if (!wall->isUsed)
                brokeAt = level.time - hitAt;
            else
                EXPECT_TRUE(Blocked()) << "still solid at " << t << ": " << c.why;
            RunTo(level.time + 50);
        }
        EXPECT_EQ(brokeAt, c.breaksAfter) << c.why;
        if (c.breaksAfter >= 0) {
            EXPECT_FALSE(Blocked()) << "open once broken: " << c.why;
            // back() on an empty list is undefined, so this has to stop the test first. The last
            // portal call must be an opening one, as a broken wall no longer closes off the area
            // behind it.
            ASSERT_FALSE(moverfixture::portalCalls.empty()) << c.why;
            EXPECT_TRUE(moverfixture::portalCalls.back().open) << c.why;
        }
        // This is independent of whether the wall broke: with spawnflags 65, that is 64 + 1, the
        // wall stands but the one behind it is gone.
        EXPECT_EQ(!behind->isUsed, c.targetsFire) << c.why;
    }
}

TEST_F(BreakableTest, MissileBreaksTheWall) {
    Wall({ { "health", "5" } });
    StartLevel();
    gentity *player = Begin();
    gentity *wall = Named("wall");
    // The missile is put together by hand instead of fired from a weapon, so its damage of 10
    // against 5 health is the only damage in play.
    gentity *m = G_Spawn();
    m->state.eType = ET_MISSILE;
    m->owner = player;
    m->clipmask = MASK_SHOT;
    m->dmg = 10;
    const vec3_t start = { 50, 0, 33 };
    // Placed before the trajectory type, time and speed are filled in, so the flight starts from
    // this point at the current time.
    G_PlaceAt(m, start);
    m->state.pos.trType = TRJ_STRAIGHT;
    m->state.pos.trTime = level.time;
    VectorSet(m->state.pos.trDelta, 1000, 0, 0);
    // From x 50 to the wall's face at 100 is 50 units, or 50 ms at 1000 units a second, so 200 ms
    // is ample for the hit.
    RunTo(level.time + 200);
    EXPECT_FALSE(wall->isUsed) << "broken by the missile's direct damage";
    EXPECT_FALSE(Blocked());
}

TEST_F(BreakableTest, PainDebounceAndSingleReaction) {
    struct Case { const char *wait; int reactions; const char *why; } cases[] = {
        { "0", 3, "no debounce: every hit reacts" },
        { "1000", 1, "a second's debounce over three quick hits" },
        { "-1", 1, "-1 reacts once only" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        // With 100 health, three hits of 1 leave 97, so the wall never breaks and only its pain
        // reactions reach the counter.
        Brush({ { "classname", "func_breakable" }, { "targetname", "wall" }, { "health", "100" },
                { "paintarget", "hurt" }, { "wait", c.wait } },
              { 100, -33, 0 }, { 166, 33, 66 });
        // Each pain reaction fires the counter once.
        StartLevel("{ \"classname\" \"target_counter\" \"targetname\" \"hurt\" \"count\" \"99\" }\n");
        gentity *player = Begin();
        gentity *wall = Named("wall");
        gentity *counter = Named("hurt");
        ASSERT_TRUE(wall && counter) << c.why;
        // The counter goes down by one for each firing, and from 99 three firings cannot use it
        // up. The difference is the number of reactions.
        const int before = counter->count;
        // The hits come at 0, 100 and 200 ms, all inside the one-second debounce, so that case
        // reacts to the first alone.
        for (int i = 0; i < 3; i++) {
            Hurt(wall, player, 1);
            RunTo(level.time + 100);
        }
        EXPECT_EQ(before - counter->count, c.reactions) << c.why;
    }
}

TEST_F(BreakableTest, ModelBreakableKeepsItsDamagedLookOrGoes) {
    struct Case { int spawnflags; bool released; const char *why; } cases[] = {
        { 0, false, "stays with its _d1 model, waiting for repair" },
        { 8, true, "spawnflag 8: no damaged model, released" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        // Breaks when it is fired, which makes it the witness for target2. It stands off the line
        // that Blocked traces.
        Brush({ { "classname", "func_breakable" }, { "targetname", "after" } }, { 300, 100, 0 }, { 340, 140, 40 });
        StartLevel("{ \"classname\" \"misc_model_breakable\" \"model\" \"models/props/crate.md3\" \"origin\" \"130 0 24\" "
                   "\"health\" \"30\" \"targetname\" \"crate\" \"target2\" \"after\" \"spawnflags\" \"" +
                   std::to_string(c.spawnflags) + "\" }\n");
        gentity *player = Begin();
        gentity *crate = Named("crate");
        ASSERT_TRUE(crate) << c.why;
        EXPECT_EQ(crate->max_health, 30) << c.why;
        EXPECT_EQ(crate->contents, CONTENTS_SHOTCLIP) << "stops shots: " << c.why;
        EXPECT_TRUE(Blocked()) << c.why;
        // The name is made from the model's own by putting "_c1" in front of the extension:
        // crate.md3 gives crate_c1.md3. The damaged model below is found the same way with "_d1".
        EXPECT_EQ(crate->state.modelindex3, G_ModelConfigIndex("models/props/crate_c1.md3")) << c.why;
        // The first hit leaves 30 - 20 = 10, so the crate is hurt but whole. The second hit of 20
        // is more than what remains and breaks it.
        Hurt(crate, player, 20);
        EXPECT_EQ(crate->health, 10) << c.why;
        EXPECT_TRUE(crate->takedamage) << c.why;
        Hurt(crate, player, 20);
        EXPECT_EQ(crate->isUsed == 0, c.released) << c.why;
        EXPECT_FALSE(Blocked()) << "not solid once broken: " << c.why;
        // A released entity has no broken state left to check.
        if (c.released)
            continue;
        // The entity stays in use after the break, so this flag, the changed model and the refusal
        // of damage are what mark it as broken.
        EXPECT_TRUE(crate->svFlags & SVF_BROKEN) << c.why;
        EXPECT_EQ(crate->state.modelindex, G_ModelConfigIndex("models/props/crate_d1.md3")) << c.why;
        EXPECT_FALSE(crate->takedamage) << c.why;
        gentity *after = Named("after");
        // Named finds only entities in use, so this also proves that the break itself did not fire
        // target2.
        ASSERT_TRUE(after);
        G_FireTargetsNamed(player, player, "crate");
        EXPECT_FALSE(after->isUsed) << "a use of the broken crate fires target2";
        EXPECT_TRUE(crate->isUsed) << "and does not break it again";
        EXPECT_EQ(crate->state.modelindex, G_ModelConfigIndex("models/props/crate_d1.md3"));
    }
}

TEST_F(BreakableTest, ModelNamesOfAnyLengthAreSafe) {
    // 7 + 200 + 4 = 211 characters, far more than the buffer holds.
    const std::string longName = "models/" + std::string(200, 'x') + ".md3";
    // Names for the other models are derived by cutting off the extension. With "a" or an empty
    // name, stepping back four characters would land in front of the string.
    struct Case { std::string model; const char *why; } cases[] = {
        { "a", "shorter than its extension" },
        { "", "empty" },
        { longName, "longer than the 64-byte name buffer" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        StartLevel("{ \"classname\" \"misc_model_breakable\" \"model\" \"" + c.model +
                   "\" \"origin\" \"130 0 16\" \"health\" \"30\" \"targetname\" \"crate\" \"spawnflags\" \"32\" }\n");
        gentity *crate = Named("crate");
        ASSERT_TRUE(crate) << c.why;
        // Taking damage shows that the spawn ran through to a working breakable and was not cut
        // short by the name.
        EXPECT_TRUE(crate->takedamage) << c.why;
    }
}

TEST_F(BreakableTest, BrokenMapEntriesStopTheLevel) {
    struct Case { std::string entity, error; } cases[] = {
        { "{ \"classname\" \"func_breakable\" }\n", "func_breakable with NULL model" },
        { "{ \"classname\" \"misc_model_breakable\" \"model\" \"models/a.md3\" \"team\" \"nosuchteam\" }\n",
          "team name nosuchteam not recognized" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        // The error may hold more text around the expected piece, so it is searched for and not
        // compared whole.
        EXPECT_NE(ErrorOf([&] { StartLevel(c.entity); }).find(c.error), std::string::npos) << c.error;
        // Drops the world that the stopped start left behind, before the next case builds its own.
        world.reset();
    }
}

TEST_F(BreakableTest, CameraEntitiesNeedANameToBeFound) {
    // The two classes differ on an empty targetname: the focus accepts it and only a missing key
    // is an error, while the track refuses both.
    struct Case { std::string keys; bool kept; const char *error; } cases[] = {
        { "\"classname\" \"misc_camera_focus\" \"targetname\" \"cam\"", true, nullptr },
        { "\"classname\" \"misc_camera_focus\" \"targetname\" \"\"", true, nullptr },
        { "\"classname\" \"misc_camera_focus\"", false, "^1ERROR: misc_camera_focus with no targetname\n" },
        { "\"classname\" \"misc_camera_track\" \"targetname\" \"cam\"", true, nullptr },
        { "\"classname\" \"misc_camera_track\" \"targetname\" \"\"", false, "^1ERROR: misc_camera_track with no targetname\n" },
        { "\"classname\" \"misc_camera_track\"", false, "^1ERROR: misc_camera_track with no targetname\n" },
    };
    for (const Case &c : cases) {
        map = FakeGameWorld::FlatRoom(512);
        // Keeps the count of error prints to this case's level.
        host.prints.clear();
        StartLevel("{ " + c.keys + " \"origin\" \"0 0 64\" }\n");
        const std::string cls = c.keys.find("focus") != std::string::npos ? "misc_camera_focus" : "misc_camera_track";
        // Searched by class, since some of these cases have no targetname to search by.
        gentity *cam = Find(cls.c_str());
        EXPECT_EQ(cam != nullptr, c.kept) << c.keys;
        if (cam) {
            // Compares the pointers, not the text: both fields must refer to the same string.
            EXPECT_EQ(cam->script_targetname, cam->targetname) << c.keys;
        }
        if (c.error) {
            EXPECT_EQ(Prints(c.error), 1) << c.keys;
        }
    }
}
