// The player-model display: registration with its fallbacks, the animation file, and the
// animation state machine driven frame by frame as the controls preview drives it.
#include "tests/ui/ui_fixture.h"
#include "ui/ui_playermodel.h"
#include "ui/ui_weapons.h"

#include <cmath>
#include <set>

namespace {

// The engine hooks in SetUp are lambdas that capture nothing, so what they look up and record has
// to live at namespace scope. It therefore outlasts a test, and SetUp must refill or clear each
// container before the next one.
std::set<std::string> knownModels, knownSkins;
std::vector<std::string> loadedModels;
std::vector<refEntity> sceneEntities;
std::vector<float> sceneLights;   // intensities
std::vector<sceneView_t> views;

// A handle is the 1-based position of the name in the sorted set, and 0 means the model does not
// exist. With the set from SetUp, head.md3 is 1, lower.mdr is 2 and rifle_w.md3 is 6. Adding or
// removing a model renumbers those sorted after it, so compare with ModelHandle rather than with a
// fixed number.
int ModelHandle(const std::string &name) {
    int i = 1;
    for (const std::string &m : knownModels) {
        if (m == name)
            return i;
        i++;
    }
    return 0;
}

class PlayerModelTest : public UITest {
protected:
    uiPlayerInfo_t info{};

    void SetUp() override {
        UITest::SetUp();
        knownModels = { "models/players/hero/lower.mdr", "models/players/hero/upper.mdr",
                        "models/players/hero/head.md3", "models/weapons2/rifle/rifle_w.md3",
                        "models/weapons2/rifle/rifle_flash.md3", "models/weapons2/pistol/pistol_w.md3" };
        // Only the default and the red skins exist, which makes "hero/blue" the case that needs
        // the fallback.
        knownSkins = { "models/players/hero/lower_default.skin", "models/players/hero/upper_default.skin",
                       "models/players/hero/head_default.skin", "models/players/hero/lower_red.skin",
                       "models/players/hero/upper_red.skin", "models/players/hero/head_red.skin" };
        loadedModels.clear();
        sceneEntities.clear();
        sceneLights.clear();
        views.clear();
        fake.table.LoadModel = [](const char *name) {
            loadedModels.push_back(name);
            return ModelHandle(name);
        };
        // Known skins get a negative handle on purpose: the registration test checks that it ends
        // up positive in the player info, while 0 still means missing.
        fake.table.LoadSkin = [](const char *name) { return knownSkins.count(name) ? -7 : 0; };
        // The entity is copied, so tests can inspect it after the draw has returned.
        fake.table.AddSceneEntity = [](const refEntity *e) { sceneEntities.push_back(*e); };
        fake.table.AddSceneLight = [](const vec3_t, float intensity, float, float, float) {
            sceneLights.push_back(intensity);
        };
        fake.table.DrawScene = [](const sceneView_t *view) { views.push_back(*view); };
        // Emptying the scene drops entities and lights but keeps the views. The entity counts in
        // the tests thus belong to the latest scene, while views counts the scenes drawn since
        // SetUp.
        fake.table.EmptyScene = [] { sceneEntities.clear(), sceneLights.clear(); };
        // Each tag sits 10 units up with unrotated axes, whatever the model, frame or tag name. A
        // part attached to a tag is then exactly 10 units above its parent, which the view test
        // relies on.
        fake.table.TagOrientation = [](tagOrientation_t *tag, int, int, int, float, const char *) {
            *tag = tagOrientation_t{};
            tag->origin[2] = 10;
            tag->axis[0][0] = tag->axis[1][1] = tag->axis[2][2] = 1;
            return 1;
        };
        // The columns are name, first frame, frame count, loop frames and frames a second.
        // BOTH_JUMP1 covers frames 10 to 14 at 100 ms each, and LEGS_TURN1 plays 50 to 57
        // backwards at 50 ms each. The frame bounds expected in the lerp test come from these
        // rows.
        fake.files["models/players/hero/animation.cfg"] =
            "// hero\n"
            "BOTH_STAND1 0 10 0 20\n"
            "BOTH_JUMP1 10 5 -1 10\n"
            "BOTH_LAND1 15 3 -1 20\n"
            "BOTH_ATTACK2 20 4 -1 20\n"
            "TORSO_DROPWEAP1 30 5 -1 20\n"
            "TORSO_RAISEWEAP1 40 5 -1 20\n"
            "LEGS_TURN1 50 8 0 -20\n"
            "BOTH_RUN1 70 4 4 20\n"
            "BOTH_WALK1 60 12 0 0\n";
        Start();
        // Weapons are filled in after Start because UI_Init reads the weapon table and would clear
        // these entries. The names lack the "_w" and "_flash" endings of the known models, since
        // the display derives those files itself. Only the rifle has a known flash model.
        strcpy(uiWeaponData[1].weaponmodel, "models/weapons2/pistol/pistol.md3");
        strcpy(uiWeaponData[2].weaponmodel, "models/weapons2/rifle/rifle.md3");
        VectorSet(uiWeaponData[2].flashcolor, 1, 0.5f, 0);
    }
    // Frames of 50 ms up to (and including) the given time; returns the last time drawn.
    int DrawUntil(int from, int to) {
        int t = from;
        for (; t <= to; t += 50) {
            uis.frametime = 50;
            UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        }
        return t - 50;
    }
    // Equal default yaws keep the figure facing one way, so a test that passes only animations and
    // a weapon causes no turn. A weapon of -1 asks for no change of weapon.
    void State(int legs, int torso, int weapon, float viewYaw = 195, float moveYaw = 195) {
        const vec3_t view = { 0, viewYaw, 0 }, move = { 0, moveYaw, 0 };
        UI_PlayerDisplaySetState(&info, legs, torso, view, move, weapon, 0);
    }
    // The toggle bit is stripped so that the value can be compared with the animation constants.
    int Legs() const { return info.legsAnim & ~ANIM_TOGGLEBIT; }
    int Torso() const { return info.torsoAnim & ~ANIM_TOGGLEBIT; }
};

} // namespace

TEST_F(PlayerModelTest, RegistrationFindsTheModelsSkinsAndFallsBackToTheDefaultSkin) {
    // The rows share one info, so each also shows that a registration replaces what the previous
    // one left, including a failed one. A null message means nothing may be printed.
    struct Case { const char *model, *head; bool drawn; int withHead; const char *message; } cases[] = {
        { "hero/red", "hero/red", true, 1, nullptr },
        { "hero", "hero", true, 1, nullptr },                  // no "/": the default skin
        { "hero/blue", "hero/blue", true, 1, nullptr },        // missing skins: the default ones, quietly
        { "hero", "NoNe", true, 0, nullptr },                  // no head in any letter case
        { "villain", "hero", false, 0, "Failed to load model file models/players/villain/lower.mdr\n" },
        { "hero", "villain", false, 0, "Failed to load model file models/players/villain/head.md3\n" },
    };
    for (const Case &c : cases) {
        fake.prints.clear();
        UI_PlayerDisplaySetModel(&info, c.model, c.head);
        EXPECT_EQ(info.legsModel != 0, c.drawn) << c.model;
        EXPECT_EQ(info.headModel != 0, c.withHead != 0) << c.model << " " << c.head;
        if (c.drawn) {
            EXPECT_GT(info.legsSkin, 0) << "a negative handle counts as its absolute value";
        }
        EXPECT_EQ(fake.Printed(), c.message ? c.message : "") << c.model;
    }
    // With the upper body's default skin gone, "hero/blue" has neither its own skin nor the
    // fallback, and the whole registration fails. The model handle must be 0 again although the
    // model files were found.
    knownSkins.erase("models/players/hero/upper_default.skin");
    fake.prints.clear();
    UI_PlayerDisplaySetModel(&info, "hero/blue", "hero/blue");
    EXPECT_EQ(info.legsModel, 0);
    EXPECT_EQ(fake.Printed(), "Failed to load skin file: hero : blue\n");
    sceneEntities.clear();
    UI_PlayerDisplayDraw(0, 0, 100, 100, &info, 100);
    EXPECT_TRUE(views.empty()) << "a display without models draws nothing";

    fake.files.erase("models/players/hero/animation.cfg");
    // The skin is put back first, so the animation file is the only thing missing and the only
    // possible cause of the failure.
    knownSkins.insert("models/players/hero/upper_default.skin");
    fake.prints.clear();
    UI_PlayerDisplaySetModel(&info, "hero", "hero");
    EXPECT_EQ(fake.Printed(), "Failed to load animation file models/players/hero/animation.cfg\n");
    EXPECT_EQ(info.legsModel, 0);
}

TEST_F(PlayerModelTest, AnimationFileEntries) {
    animDef_t a[MAX_ANIMATIONS];
    // The file mixes an unknown word, which is skipped, a lower-case name, which still matches,
    // and a last entry that breaks off after two numbers.
    fake.files["a.cfg"] = "junk BOTH_WALK1 4 8 2 0\nboth_run1 1 2 3 -20\nBOTH_RUN2 5 6 -1 30\nBOTH_STAND2 7 9";
    ASSERT_TRUE(UI_ParseAnimationFile("a.cfg", a));
    // The lerp is 1000 divided by the rate, in milliseconds: -20 gives -50, and 30 gives 33.3,
    // stored as 34. A rate of 0 counts as 1 and gives 1000. The initial lerp is the same value
    // without its sign.
    struct Row { int anim, first, count, loop, lerp, initial; } rows[] = {
        { BOTH_WALK1, 4, 8, 2, 1000, 1000 },      // 0 frames a second
        { BOTH_RUN1, 1, 2, 3, -50, 50 },          // negative plays backwards
        { BOTH_RUN2, 5, 6, -1, 34, 34 },          // 33.3 rounded away from zero
        { BOTH_STAND2, 7, 9, -1, 100, 100 },      // the file ends inside the entry: what was read stays
        { BOTH_DEATH1, 0, 1, -1, 100, 100 },      // untouched rows keep the start values
    };
    for (const Row &r : rows) {
        EXPECT_EQ(a[r.anim].firstFrame, r.first) << r.anim;
        EXPECT_EQ(a[r.anim].numFrames, r.count) << r.anim;
        EXPECT_EQ(a[r.anim].loopFrames, r.loop) << r.anim;
        EXPECT_EQ(a[r.anim].frameLerp, r.lerp) << r.anim;
        EXPECT_EQ(a[r.anim].initialLerp, r.initial) << r.anim;
    }
    // One character over the limit is refused and exactly the limit is accepted, even if it holds
    // nothing but blanks. An empty file is refused too.
    fake.files["long.cfg"] = std::string(UI_ANIMATION_FILE_MAX + 1, ' ');
    fake.prints.clear();
    EXPECT_FALSE(UI_ParseAnimationFile("long.cfg", a));
    EXPECT_EQ(fake.Printed(), "File long.cfg too long\n");
    fake.files["ok.cfg"] = std::string(UI_ANIMATION_FILE_MAX, ' ');
    EXPECT_TRUE(UI_ParseAnimationFile("ok.cfg", a));
    fake.files["empty.cfg"] = "";
    EXPECT_FALSE(UI_ParseAnimationFile("empty.cfg", a));
    EXPECT_EQ(fake.openFiles, 0) << "every file is closed";
}

TEST_F(PlayerModelTest, AJumpRisesAndLandsThenStands) {
    UI_PlayerDisplaySetModel(&info, "hero", "hero");
    State(BOTH_STAND1, BOTH_STAND1, -1);
    int t = DrawUntil(0, 500);
    State(BOTH_JUMP1, BOTH_JUMP1, -1);
    EXPECT_EQ(Legs(), BOTH_JUMP1);
    // The timer decides how long the jump lasts, not the animation: five frames at 100 ms would be
    // over after 500 ms.
    EXPECT_EQ(info.legsAnimationTimer, 1000);
    float highest = 0;
    int landedAt = -1;
    // The first step moves past the last frame drawn, so drawing resumes at 550. The middle of the
    // jump is 500 ms in, a multiple of the 50 ms step, so one frame falls exactly on the peak and
    // the tolerance can be small.
    for (t += 50; t <= 2500; t += 50) {
        uis.frametime = 50;
        UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        highest = std::max(highest, info.jumpHeight);
        // Only the first landing frame counts; the guard keeps later ones from overwriting the
        // time.
        if (landedAt < 0 && Legs() == BOTH_LAND1)
            landedAt = t;
    }
    EXPECT_NEAR(highest, 56, 0.01f) << "the top of the jump is 56 units at its middle";
    EXPECT_NEAR(landedAt, 550 + 1000, 50) << "the jump lasts a second";
    EXPECT_EQ(Legs(), BOTH_STAND1) << "the landing ends in the stand";
    EXPECT_EQ(info.jumpHeight, 0);
    ASSERT_FALSE(views.empty());
}

TEST_F(PlayerModelTest, AWeaponChangeArrivesLateDropsAndRaises) {
    UI_PlayerDisplaySetModel(&info, "hero", "hero");
    State(BOTH_STAND1, BOTH_STAND1, -1);
    int t = DrawUntil(0, 200);
    // The new weapon is only noted here. With t at 200 the timer is set to 450, and the frames
    // that follow carry out the change.
    State(BOTH_STAND1, BOTH_STAND1, 2);
    EXPECT_EQ(info.pendingWeapon, 2);
    EXPECT_EQ(info.weaponTimer, t + 250);
    struct Seen { int time, torso, weapon; };
    std::vector<Seen> seen;
    for (t += 50; t <= 1500; t += 50) {
        uis.frametime = 50;
        UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        seen.push_back({ t, Torso(), info.currentWeapon });
    }
    // Each search keeps the first frame that matches. The tolerance of 50 is one frame, because a
    // change can be seen only when the next frame is drawn.
    int drop = -1, raise = -1, armed = -1;
    for (const Seen &s : seen) {
        if (drop < 0 && s.torso == TORSO_DROPWEAP1)
            drop = s.time;
        if (raise < 0 && s.torso == TORSO_RAISEWEAP1)
            raise = s.time;
        if (armed < 0 && s.weapon == 2)
            armed = s.time;
    }
    EXPECT_NEAR(drop - 200, 250, 50) << "the change arrives 250 ms later";
    EXPECT_NEAR(raise - drop, 300, 50) << "the old weapon drops for 300 ms";
    EXPECT_EQ(armed, raise) << "the new weapon's models come with the raise";
    EXPECT_EQ(Torso(), BOTH_STAND1) << "then the stand";
    EXPECT_EQ(info.weaponModel, ModelHandle("models/weapons2/rifle/rifle_w.md3"));

    // An attack flashes the muzzle with its light for 20 ms.
    t -= 50;   // the last frame drawn
    // The weapon stays the rifle, so its flash model and flash colour are the ones used below.
    // BOTH_ATTACK1 is requested, and the display swaps it for the animation that fits an armed
    // figure.
    State(BOTH_STAND1, BOTH_ATTACK1, -1);
    EXPECT_EQ(Torso(), BOTH_ATTACK2) << "armed, the attack is the second";
    EXPECT_EQ(info.torsoAnimationTimer, 500);
    // Ten milliseconds after the attack lies inside the flash's 20 ms, and the draw at 60 ms lies
    // outside.
    UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t + 10);
    EXPECT_EQ(sceneEntities.size(), 5u) << "legs, torso, head, weapon and flash";
    EXPECT_EQ(sceneLights.size(), 3u) << "the flash's light and the two scene lights";
    // The flash's light is added before the scene lights, so it is the first one recorded. Its
    // intensity may vary from 200 to 231, hence a range and not a single value.
    EXPECT_GE(sceneLights[0], 200);
    EXPECT_LE(sceneLights[0], 231);
    UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t + 60);
    EXPECT_EQ(sceneEntities.size(), 4u) << "the flash is gone";
}

TEST_F(PlayerModelTest, LerpFramesLoopHoldAndPlayBackwards) {
    UI_PlayerDisplaySetModel(&info, "hero", "hero");
    State(BOTH_STAND1, BOTH_STAND1, -1);
    std::set<int> frames;
    // Ten frames of 50 ms last 500 ms, so 3000 ms runs far past the end of the stand. Without the
    // loop rule the frame would reach 10, where the jump begins.
    for (int t = 0; t <= 3000; t += 50) {
        uis.frametime = 50;
        UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        frames.insert(info.torso.frame);
        EXPECT_GE(info.torso.backlerp, 0) << t;
        EXPECT_LE(info.torso.backlerp, 1) << t;
    }
    EXPECT_EQ(*frames.begin(), 0);
    EXPECT_EQ(*frames.rbegin(), 9) << "the stand loops over its ten frames";
    // A run with a negative rate (LEGS_TURN1 plays while an idle figure turns).
    State(BOTH_STAND1, BOTH_STAND1, -1, 30);
    frames.clear();
    for (int t = 3050; t <= 3600; t += 50) {
        uis.frametime = 50;
        UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        // The legs may also show the stand before and after the turn, so only frames drawn while
        // the turn is the running animation are collected.
        if ((info.legs.animationNumber & ~ANIM_TOGGLEBIT) == LEGS_TURN1)
            frames.insert(info.legs.frame);
    }
    ASSERT_FALSE(frames.empty()) << "turning on the spot plays the turn";
    EXPECT_GE(*frames.begin(), 50);
    EXPECT_LE(*frames.rbegin(), 57);
    // A loop as long as the animation stays inside it.
    State(BOTH_RUN1, BOTH_RUN1, -1);
    frames.clear();
    for (int t = 3650; t <= 4500; t += 50) {
        uis.frametime = 50;
        UI_PlayerDisplayDraw(0, 0, 320, 240, &info, t);
        frames.insert(info.legs.frame);
    }
    EXPECT_GE(*frames.begin(), 70);
    EXPECT_LE(*frames.rbegin(), 73) << "never a frame of the next animation";
    // The draw must not accept the animation number 381. It reports an error, which the fake turns
    // into an exception. This step comes last because it leaves info with an invalid animation.
    EXPECT_THROW(
        {
            info.legsAnim = 381;
            UI_PlayerDisplayDraw(0, 0, 320, 240, &info, 5000);
        },
        FakeUIError);
}

TEST_F(PlayerModelTest, TheViewFitsTheRectangle) {
    UI_PlayerDisplaySetModel(&info, "hero", "NONE");
    State(BOTH_STAND1, BOTH_STAND1, -1);
    UI_PlayerDisplayDraw(0, 0, 320, 240, &info, 100);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].width, 320);
    EXPECT_FLOAT_EQ(views[0].fovX, 45);
    // Both angles share one distance to the image plane. For a 320 by 240 rectangle and 45 degrees
    // across it is 320 / tan(22.5°), about 772.5, which gives 2 * atan(240 / 772.5), about 34.5
    // degrees.
    EXPECT_NEAR(views[0].fovY, 2 * std::atan(240.0 / (320 / std::tan(45 * M_PI / 360))) * 180 / M_PI, 0.01);
    ASSERT_EQ(sceneEntities.size(), 3u) << "legs, torso and the pistol: no head";
    // The figure stands at the distance where 39.2 units fill half of the 45 degree view: 39.2 /
    // 0.4142 is about 94.6.
    EXPECT_NEAR(sceneEntities[0].origin[0], 39.2 / std::tan(22.5 * M_PI / 180), 0.01);
    EXPECT_FLOAT_EQ(sceneEntities[1].origin[2], sceneEntities[0].origin[2] + 10) << "the torso sits on its tag";
    EXPECT_EQ(sceneEntities[0].renderFlags, 192);
}
