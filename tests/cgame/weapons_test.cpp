// Weapons on the client: the records registered from the weapon table, the first-person weapon
// and its muzzle, the continuous beams, the selection commands and what a shot does.
#include "ents_fixture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The item table holds non-const pointers. These lead to string literals, so nothing may write
// through them.
char *Text(const char *s) { return const_cast<char *>(s); }
// Kept at file scope because the print import is a plain function pointer and can't carry the
// fixture along. SetUp() empties it for each test.
std::vector<std::string> printed;
// The attribute lets the compiler check the arguments against the format. Text beyond 1023
// characters is cut off by vsnprintf.
__attribute__((format(printf, 1, 2))) void CapturePrint(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    printed.push_back(text);
}

class WeaponsTest : public EntsTest {
protected:
    // Entity 0 points to this client, so the tests can set its ammunition and weapons and read the
    // muzzle point that drawing the weapon writes back.
    gameClient_t player{};

    void SetUp() override {
        EntsTest::SetUp();
        printed.clear();
        // Messages are kept rather than dropped, so a test can compare the exact text. TearDown()
        // puts the silent function back.
        gameImports.PrintMessage = CapturePrint;
        // Rows 1..12 carry weapons 1..12 in order; the ammunition of type 1 lies at row 13.
        for (int row = 1; row < MAX_ITEM_ROWS; row++)
            itemList[row] = itemEntry_t{};
        // Row number, item tag and weapon number are the same here, so a test can reach the item
        // of a weapon as itemList[weapon].
        for (int w = 1; w <= 12; w++) {
            itemList[w].classname = Text("weapon_any");
            itemList[w].itemType = IT_WEAPON;
            itemList[w].itemTag = w;
            itemList[w].pickupName = Text("Some Weapon");
            Define(w, "models/weapons2/gun/gun.md3");
        }
        // Registration finds the ammunition model by matching the weapon's ammunition type with
        // this tag. Weapons defined with AMMO_HELMORAN get the model below.
        itemList[13].classname = Text("ammo_any");
        itemList[13].itemType = IT_AMMO;
        itemList[13].itemTag = AMMO_HELMORAN;
        itemList[13].worldModel = Text("models/items/ammo.md3");
        memset(&player, 0, sizeof player);
        entities[0].client = &player;
        entities[0].isUsed = 1;
        cg.weaponSelect = 1;
        cg.weaponSelectTime = 0;
    }
    void TearDown() override {
        gameImports.PrintMessage = IgnorePrint;
        EntsTest::TearDown();
    }
    // Resets the whole record before filling it, so barrel counts, sounds and icons must be set
    // after this call. By default a weapon needs no ammunition and costs nothing, which leaves
    // ownership as the only condition for selecting it.
    static void Define(int w, const char *model, int ammoType = AMMO_NONE, int cost = 0, int altCost = 0) {
        weaponDef_t &d = weaponData[w];
        d = weaponDef_t{};
        snprintf(d.weaponclass, sizeof d.weaponclass, "WP_%d", w);
        snprintf(d.weaponmodel, sizeof d.weaponmodel, "%s", model);
        d.ammotype = ammoType;
        d.energypershot = cost;
        d.altenergypershot = altCost;
        d.range = 1000;
    }
    // The snapshot's player: weapons owned and ammunition.
    void Own(std::initializer_list<int> weapons, int ammo = 100) {
        // Each weapon is one bit: { 1, 3 } gives 2 + 8 = 10. The mask is cleared first, so a
        // second call replaces the earlier set.
        cg.snap->ps.stats[STAT_WEAPONS] = 0;
        for (int w : weapons)
            cg.snap->ps.stats[STAT_WEAPONS] |= 1 << w;
        // Fills the snapshot's ammunition of every type. The client's ammunition is left alone,
        // and tests of the beams set it themselves.
        for (int &a : cg.snap->ps.ammo)
            a = ammo;
        // The client gets the same mask, because weapon changes asked for by server code look
        // there and not in the snapshot.
        player.ps.stats[STAT_WEAPONS] = cg.snap->ps.stats[STAT_WEAPONS];
    }
    // The tag is stored per model handle and name, so the model must be registered before its
    // handle can be used here. The axes are those of the model, so only the offset counts.
    void Tag(int model, const char *name, float x, float y, float z) {
        tagOrientation_t t{};
        VectorSet(t.origin, x, y, z);
        for (int i = 0; i < 3; i++)
            t.axis[i][i] = 1;
        host.tags[{ model, name }] = t;
    }
    // Returns the first scene entity with this model, or null if none was drawn. The pointer leads
    // into the host's list and is good only until the next Forget() or draw.
    const refEntity *Drawn(int model) {
        for (const refEntity &r : host.sceneEntities)
            if (r.model == model)
                return &r;
        return nullptr;
    }
    std::vector<std::string> Loaded(int call) { return host.Texts(call); }
};

// ---- registration

TEST_F(WeaponsTest, RegistrationFindsEveryModelNamedAfterTheWeaponModel) {
    // The other model names are this path without its extension plus a suffix such as _barrel,
    // _flash or _hand.
    Define(WP_QUAXIL_DISRUPTOR, "models/weapons2/quaxil/quaxil.md3", AMMO_HELMORAN);
    weaponData[WP_QUAXIL_DISRUPTOR].barrelcount = 3;
    snprintf(weaponData[WP_QUAXIL_DISRUPTOR].flashsound, 64, "sound/weapons/quaxil/fire.wav");
    snprintf(weaponData[WP_QUAXIL_DISRUPTOR].weaponicon, 64, "icons/w_quaxil");
    // Has to be set before registration, which asks the host for each model once.
    host.missing.insert("models/weapons2/quaxil/quaxil_flash2.md3");
    CG_RegisterWeapon(WP_QUAXIL_DISRUPTOR);
    const weaponInfo_t &w = cgWeapons[WP_QUAXIL_DISRUPTOR];

    struct Case { int handle; const char *path; const char *why; } cases[] = {
        { w.weaponModel, "models/weapons2/quaxil/quaxil.md3", "the view model" },
        { w.barrelModels[0], "models/weapons2/quaxil/quaxil_barrel.md3", "the first barrel has no number" },
        { w.barrelModels[1], "models/weapons2/quaxil/quaxil_barrel2.md3", "the second is numbered 2" },
        { w.barrelModels[2], "models/weapons2/quaxil/quaxil_barrel3.md3", "the third 3" },
        { w.flashModel, "models/weapons2/quaxil/quaxil_flash.md3", "the flash" },
        { w.altFlashModel, "models/weapons2/quaxil/quaxil_flasha.md3", "the alternate flash" },
        { w.altFlash2Model, "models/weapons2/quaxil/quaxil_flasha2.md3", "its second variant" },
        { w.handModel, "models/weapons2/quaxil/quaxil_hand.md3", "the hand with the tags" },
        { w.ammoModel, "models/items/ammo.md3", "the world model of the first ammunition of its type" },
        { w.flashSound, "sound/weapons/quaxil/fire.wav", "the fire sound" },
        { w.weaponIcon, "icons/w_quaxil", "the icon" },
    };
    for (const Case &c : cases) {
        // Both checks are needed: if a model failed to load, two zero handles would still compare
        // as equal.
        EXPECT_NE(c.handle, 0) << c.why;
        EXPECT_EQ(c.handle, host.HandleOf(c.path)) << c.why;
    }
    EXPECT_EQ(w.barrelModels[3], 0) << "three barrels register three models";
    EXPECT_EQ(w.flash2Model, 0) << "a missing flash variant stays empty";
    EXPECT_EQ(w.worldModel, w.weaponModel) << "an item without a world model carries the view model";
    EXPECT_EQ(w.altFlashSound, 0) << "an empty sound name registers nothing";
    const std::vector<std::string> noMip = Loaded(CG_R_LOAD_SHADER_NOMIP);
    EXPECT_NE(std::find(noMip.begin(), noMip.end(), "icons/w_quaxil"), noMip.end()) << "icons without mip maps";
    const std::vector<std::string> sounds = Loaded(CG_S_REGISTER_SFX);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sound/weapons/quaxil/ricochet3.wav"), sounds.end())
        << "the media of the weapon's effects come along";
}

// The weapon keeps its own view model. Only the hand is replaced, since the gun is placed by the
// tag on the hand and could not be drawn in position without one.
TEST_F(WeaponsTest, AWeaponWithoutItsHandBorrowsTheRifleHand) {
    host.missing.insert("models/weapons2/gun/gun_hand.md3");
    CG_RegisterWeapon(WP_ZELK);
    EXPECT_EQ(cgWeapons[WP_ZELK].handModel, host.HandleOf("models/weapons2/prifle/prifle_hand.md3"));
    EXPECT_NE(cgWeapons[WP_ZELK].handModel, 0);
}

TEST_F(WeaponsTest, AWeaponWithoutItsViewModelStopsTheGame) {
    Define(WP_VELQUOR, "models/weapons2/none/none.md3");
    host.missing.insert("models/weapons2/none/none.md3");
    // The lambda captures nothing, so the weapon is named by its constant. The first failure names
    // the model path, the second the weapon class.
    EXPECT_EQ(FatalOf([] { CG_RegisterWeapon(WP_VELQUOR); }), "Couldn't find weapon model models/weapons2/none/none.md3\n");
    // The row for this weapon no longer counts as a weapon, so the search through the item table
    // ends without a match.
    itemList[WP_ZELK].itemType = IT_AMMO;
    snprintf(weaponData[WP_ZELK].weaponclass, 32, "weapon_zelk");
    EXPECT_EQ(FatalOf([] { CG_RegisterWeapon(WP_ZELK); }),
              "Couldn't find item for weapon weapon_zelk\nNeed to update Items.dat!");
}

// ---- the hand's frames

TEST_F(WeaponsTest, TheHandFollowsTheTorsosFiringAndWeaponChangeFrames) {
    // The animation sets are global, so the first one is saved here and put back at the end. The
    // checks in between are EXPECTs, which let the test run on; a failing ASSERT would leave
    // before the restore.
    animFileSet_t saved = animFileSets[0];
    const int savedCount = numAnimFileSets;
    // The zeroed client info below uses set 0, which only counts as valid if at least one set is
    // loaded.
    if (numAnimFileSets < 1)
        numAnimFileSets = 1;
    animFileSets[0].animations[BOTH_ATTACK1].firstFrame = 100;
    animFileSets[0].animations[BOTH_ATTACK2].firstFrame = 200;
    animFileSets[0].animations[TORSO_DROPWEAP1].firstFrame = 300;
    animFileSets[0].animations[TORSO_RAISEWEAP1].firstFrame = 400;
    clientInfo_t ci{};
    // For an attack the hand frame is the offset from the first frame plus 1: 103 - 100 + 1 = 4,
    // and offsets from 6 on give 0. Dropping adds 6 to the offset: 302 - 300 + 6 = 8. Raising goes
    // on behind it: 403 is offset 3 and gives 14, while offset 4 is past the end. The firing
    // Zeltor leaves this rule and holds frame 2.
    struct Case { int frame, anim, weapon, firing, hand; const char *why; } cases[] = {
        { 103, BOTH_ATTACK1, WP_ZELTOR, 0x100, 2, "the Zeltor held firing stays on frame 2" },
        { 103, BOTH_ATTACK1, WP_ZELK, 0x100, 4, "other weapons count frames from the attack's first" },
        { 100, BOTH_ATTACK1, WP_ZELTOR, 0, 1, "the Zeltor not firing counts too" },
        { 106, BOTH_ATTACK1, WP_ZELK, 0, 0, "past the sixth frame the hand rests" },
        { 205, BOTH_ATTACK2, WP_ZELK, 0, 6, "the second attack from its own first frame" },
        { 302, TORSO_DROPWEAP1, WP_ZELK, 0, 8, "dropping: frames 6 to 10" },
        { 403, TORSO_RAISEWEAP1, WP_ZELK, 0, 14, "the fourth raising frame is 14" },
        { 302, TORSO_RAISEWEAP1, WP_ZELK, 0, 8, "either animation maps both ranges" },
        { 404, TORSO_RAISEWEAP1, WP_ZELK, 0, 0, "raising has four frames" },
        { 103, BOTH_STAND1, WP_ZELK, 0, 0, "other animations rest" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CG_MapTorsoToWeaponFrame(&ci, c.frame, c.anim, c.weapon, c.firing), c.hand) << c.why;
    // An index past the table must be caught before it is used to look up the first frames.
    ci.animFileIndex = MAX_ANIM_FILES + 5;
    EXPECT_EQ(CG_MapTorsoToWeaponFrame(&ci, 103, BOTH_ATTACK1, WP_ZELK, 0), 0) << "a bad animation set rests";
    animFileSets[0] = saved;
    numAnimFileSets = savedCount;
}

// ---- the first-person weapon

class ViewWeaponTest : public WeaponsTest {
protected:
    // Model handles of the Zeltor, kept so the tests can pick its parts out of the scene.
    int hand = 0, gun = 0, flash = 0;
    // Sets up a view without bobbing, landing dip or zoom, so the gun's place is just the eye plus
    // the tag offsets. The weapon is registered before the tags are set, because the tags are
    // stored under its model handles.
    void SetUp() override {
        WeaponsTest::SetUp();
        Define(WP_ZELTOR, "models/weapons2/zeltor/zeltor.md3", AMMO_ZELTOR);
        host.missing.insert("models/weapons2/zeltor/zeltor_flash2.md3");   // one flash, no variant to pick
        CG_RegisterWeapon(WP_ZELTOR);
        hand = cgWeapons[WP_ZELTOR].handModel;
        gun = cgWeapons[WP_ZELTOR].weaponModel;
        flash = cgWeapons[WP_ZELTOR].flashModel;
        Tag(hand, "tag_weapon", 10, -6, -7);
        Tag(gun, "tag_flash", 12, 0, 1);
        SetCvar("cg_drawGun", "1");
        SetCvar("cg_fov", "80");
        SetCvar("gun_frame", "0");
        cg.renderingThirdPerson = 0;
        cg.zoomed = 0;
        cg.testGun = 0;
        cg.xyspeed = 0;
        // The last landing lies 10 seconds back, so no dip from it moves the gun.
        cg.landTime = -10000;
        cg.time = 0;   // no idle drift
        VectorSet(cg.refdef.viewOrigin, 100, 0, 50);
        VectorSet(cg.refdefViewAngles, 0, 0, 0);
        // The gun is placed along these axes, so they have to follow the angles set just above.
        CG_AnglesToAxis(cg.refdefViewAngles, cg.refdef.viewAxis);
        Put(0, ET_PLAYER).weapon = WP_ZELTOR;
        cg_entities[0].muzzleFlashTime = -10000;   // no shot lately
        cg.snap->ps.clientNum = 0;
        cg.predictedPlayerState.weapon = WP_ZELTOR;
        // Drops the calls made by registration, so that a test sees only what drawing does.
        host.Forget();
    }
};

TEST_F(ViewWeaponTest, TheGunHangsOnTheHandAndItsMuzzleIsWrittenBack) {
    cg.time = 0;
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    const refEntity *g = Drawn(gun);
    ASSERT_NE(g, nullptr);
    // Eye plus the hand's tag: 100 + 10, 0 - 6 and 50 - 7. The gun's own tag at (12, 0, 1) then
    // puts the muzzle at 110 + 12 = 122 and 43 + 1 = 44.
    EXPECT_FLOAT_EQ(g->origin[0], 110);
    EXPECT_FLOAT_EQ(g->origin[1], -6);
    EXPECT_FLOAT_EQ(g->origin[2], 43);
    EXPECT_EQ(g->renderFlags, 0xd);
    EXPECT_EQ(Drawn(hand), nullptr) << "the hand only carries the tags";
    EXPECT_EQ(Drawn(flash), nullptr) << "no flash without a shot";
    EXPECT_FLOAT_EQ(player.muzzlePoint[0], 122);
    EXPECT_FLOAT_EQ(player.muzzlePoint[2], 44);
    EXPECT_EQ(player.muzzlePointTime, cg.time);

    host.Forget();
    // Exactly 20 ms ago is the last moment at which the flash shows; the second try at 21 ms marks
    // the other side of the limit. The time is 0 here, so the stamps are negative.
    cg_entities[0].muzzleFlashTime = cg.time - 20;
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    ASSERT_NE(Drawn(flash), nullptr) << "the flash shows for 20 ms after a shot";
    EXPECT_EQ(Drawn(flash)->renderFlags, 0xc);
    host.Forget();
    cg_entities[0].muzzleFlashTime = cg.time - 21;
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    EXPECT_EQ(Drawn(flash), nullptr);
}

TEST_F(ViewWeaponTest, AWideFieldOfViewLowersTheGun) {
    // Twenty degrees above 80 lower the gun by two units, from 43 to 41. The same slope below 80
    // would lift it to 45 at 60 degrees, but there the offset is left out.
    struct Case { const char *fov; float z; const char *why; } cases[] = {
        { "80", 43, "at 80 the gun stays" },
        { "100", 41, "at 100 it sits two units lower" },
        { "60", 43, "narrower does not raise it" },
    };
    for (const Case &c : cases) {
        SetCvar("cg_fov", c.fov);
        host.Forget();
        CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
        ASSERT_NE(Drawn(gun), nullptr) << c.why;
        EXPECT_FLOAT_EQ(Drawn(gun)->origin[2], c.z) << c.why;
    }
}

TEST_F(ViewWeaponTest, GunFrameOverridesTheTorso) {
    SetCvar("gun_frame", "7");
    // A torso frame that differs from gun_frame, so the 7 below can only come from the cvar.
    cg_entities[0].torso.frame = 3;
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    const std::vector<fakeCgameCall> &calls = host.calls;
    // Without this flag the test would pass if the hand's tag were not asked for at all.
    bool asked = false;
    for (const fakeCgameCall &c : calls)
        if (c.call == CG_R_TAG_ORIENTATION && c.words[1] == hand) {
            EXPECT_EQ(c.words[2], 7) << "the hand's old frame";
            EXPECT_EQ(c.words[3], 7) << "and its frame";
            asked = true;
        }
    EXPECT_TRUE(asked) << "the gun's place comes from the hand's tag";
}

TEST_F(ViewWeaponTest, WithoutTheGunAFiringBeamLeavesBelowTheEye) {
    // With the gun hidden there is no tag to start the beam from, so its start is worked out from
    // the eye: 50 - 8 = 42 in height, and -6 in y, which is to the right when looking along x.
    SetCvar("cg_drawGun", "0");
    cg.time = 5000;
    cg.snap->ps.ammo[AMMO_ZELTOR] = 50;
    player.ps.ammo[AMMO_ZELTOR] = 50;
    cg_entities[0].currentState.eFlags = EF_FIRING;
    // An arbitrary stamp that differs from cg.time, so any write to it would show.
    player.muzzlePointTime = 123;
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    EXPECT_EQ(Drawn(gun), nullptr);
    const std::vector<fxRequest_t> beams = Requests("FX_Weapon1BeamImpact");
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0].points[0], (std::vector<float>{ 100, -6, 42 })) << "6 right of and 8 below the eye";
    EXPECT_EQ(player.muzzlePointTime, 123) << "the muzzle point is not renewed";
}

TEST_F(ViewWeaponTest, TheDisruptorsBarrelsSpinOnTheirTags) {
    // The base class registered the Zeltor only, so this weapon is defined and registered here.
    // The barrel count must be set between the two, since registration reads it.
    Define(WP_QUAXIL_DISRUPTOR, "models/weapons2/quaxil/quaxil.md3");
    weaponData[WP_QUAXIL_DISRUPTOR].barrelcount = 2;
    CG_RegisterWeapon(WP_QUAXIL_DISRUPTOR);
    const weaponInfo_t &w = cgWeapons[WP_QUAXIL_DISRUPTOR];
    Tag(w.handModel, "tag_barrel", 1, 0, 0);
    Tag(w.handModel, "tag_barrel2", 2, 0, 0);
    cg_entities[0].currentState.weapon = WP_QUAXIL_DISRUPTOR;
    cg.predictedPlayerState.weapon = WP_QUAXIL_DISRUPTOR;
    centity_t &c = cg_entities[0];
    // The barrel is at rest at angle 0 and its last change is at the current time, so no turn has
    // built up when the spin starts.
    c.barrelSpinning = 0;
    c.barrelAngle = 0;
    c.barrelTime = 1000;
    c.currentState.eFlags = EF_FIRING;
    cg.time = 1000;
    host.Forget();
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    ASSERT_NE(Drawn(w.barrelModels[0]), nullptr);
    ASSERT_NE(Drawn(w.barrelModels[1]), nullptr);
    EXPECT_NEAR(Drawn(w.barrelModels[0])->origin[0], 101, 0.01f) << "on tag_barrel";
    EXPECT_NEAR(Drawn(w.barrelModels[1])->origin[0], 102, 0.01f) << "on tag_barrel2";
    EXPECT_EQ(c.barrelSpinning, 1) << "firing starts the spin";
    EXPECT_EQ(c.barrelTime, 1000);

    cg.time = 1100;
    host.Forget();
    CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    // 100 ms at 0.9 degrees a millisecond: the barrel's up axis turned 90 degrees about forward.
    const refEntity *b = Drawn(w.barrelModels[0]);
    ASSERT_NE(b, nullptr);
    // The up axis moves from z to y. The sign is left open by fabsf, so the test doesn't fix the
    // direction of the turn.
    EXPECT_NEAR(fabsf(b->axis[2][1]), 1, 0.02f);
    EXPECT_NEAR(b->axis[2][2], 0, 0.02f);
    // The shown angle is worked out as the starting angle plus the time since barrelTime x 0.9. If
    // the result were stored while barrelTime stays the same, the same time would be added again
    // in the next frame.
    EXPECT_FLOAT_EQ(c.barrelAngle, 0) << "the spin keeps its start while it runs";
}

// ---- beams

TEST_F(ViewWeaponTest, BeamsGoToTheirEffectByWeaponAndFireMode) {
    struct Case {
        int weapon, eFlags, ammo;
        const char *effect;
        // For the impact effect the first value asks for sparks and the last one marks a weak
        // beam.
        std::vector<float> values;
        const char *why;
    } cases[] = {
        { WP_ZELTOR, EF_FIRING, 50, "FX_Weapon1BeamImpact", { 1, 1, 0 }, "the primary beam, sparks and impact" },
        { WP_ZELTOR, EF_FIRING, 0, "FX_Weapon1BeamImpact", { 1, 1, 1 }, "without ammunition it is weak" },
        { WP_ZELTOR, EF_FIRING | EF_ALT_FIRING, 50, "FX_Weapon1Beam", { 1 }, "the alternate beam" },
        { WP_ZELTOR, EF_FIRING | EF_ALT_FIRING, 0, "FX_Weapon1BeamImpact", { 1, 1, 1 },
          "the alternate beam needs ammunition" },
        { WP_DREADNOUGHT, EF_FIRING, 50, "FX_Weapon9Beam", { 1 }, "the Dreadnought's primary" },
        { WP_DREADNOUGHT, EF_FIRING | EF_ALT_FIRING, 50, "", {}, "its alternate fire is no beam" },
        { WP_ZELTOR, 0, 50, "", {}, "nothing while not firing" },
        { WP_ZELK, EF_FIRING, 50, "", {}, "other weapons have no beam" },
    };
    const vec3_t muzzle = { 120, 0, 40 };
    for (const Case &c : cases) {
        fxRequests.clear();
        centity_t &cent = cg_entities[0];
        cent.currentState.weapon = c.weapon;
        cent.currentState.eFlags = c.eFlags;
        // Makes the sparks due again. The first case sets the next burst to at least 5100, so
        // without this the later cases at 5000 would get a first value of 0.
        cent.beamSparkTime = 0;
        // The beam takes its ammunition from the client here, not from the snapshot.
        player.ps.ammo[AMMO_ZELTOR] = c.ammo;
        cg.time = 5000;
        CG_AddWeaponBeam(&cent, muzzle);
        if (!c.effect[0]) {
            EXPECT_TRUE(fxRequests.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(fxRequests.size(), 1u) << c.why;
        EXPECT_EQ(fxRequests[0].what, c.effect) << c.why;
        EXPECT_EQ(fxRequests[0].values, c.values) << c.why;
        // The player's beam is aimed from the eye along the view, about its weapon's range.
        EXPECT_NEAR(fxRequests[0].points[1][0], 100 + 1000, 26) << c.why;
        // The Dreadnought's beam begins 4 units behind the muzzle: 120 - 4 = 116.
        const float fromX = c.weapon == WP_DREADNOUGHT ? 116 : 120;
        EXPECT_FLOAT_EQ(fxRequests[0].points[0][0], fromX) << c.why << ": from the muzzle";
    }
    fxRequests.clear();
    // The entity still has the values of the last case, a firing Zelk, so no beam may be asked
    // for.
    CG_AddWeaponBeam(&cg_entities[0], muzzle);
    ASSERT_EQ(fxRequests.size(), 0u);
    cg_entities[0].currentState.weapon = WP_ZELTOR;
    cg_entities[0].currentState.eFlags = EF_FIRING;
    cg_entities[0].beamSparkTime = 0;
    CG_AddWeaponBeam(&cg_entities[0], muzzle);
    EXPECT_GE(cg_entities[0].beamSparkTime, 5100);
    EXPECT_LE(cg_entities[0].beamSparkTime, 5200);
    // One millisecond before the earliest time the next burst can have, so the result doesn't
    // depend on the random wait. The beam itself is still requested; only its sparks are left out.
    cg.time = 5099;
    CG_AddWeaponBeam(&cg_entities[0], muzzle);
    ASSERT_EQ(fxRequests.size(), 2u);
    EXPECT_EQ(fxRequests[0].values[0], 1);
    EXPECT_EQ(fxRequests[1].values[0], 0) << "sparks wait 100 to 200 ms between bursts";
}

// ---- selection

class SelectTest : public WeaponsTest {
protected:
    // Start() runs the load, so the snapshot and the selection are set after it. The time is 5000
    // and the last change 0, which makes a new stamp easy to tell from none.
    void SetUp() override {
        WeaponsTest::SetUp();
        Start();
        CG_ClearItemAndWeaponRegistration();
        memset(&cg.activeSnapshots[0], 0, sizeof cg.activeSnapshots[0]);
        cg.snap = &cg.activeSnapshots[0];
        cg.time = 5000;
        cg.weaponSelect = 1;
        cg.weaponSelectTime = 0;
    }
};

TEST_F(SelectTest, NextAndPreviousSkipWhatCannotBeSelected) {
    // The search steps through 1 to 12 and wraps at both ends. From 3 with { 1, 3 } weapnext
    // passes 4 to 12, none of them owned, and stops at 1. In the last case 1 and 3 both need
    // ammunition and have none, so the search comes round without a match.
    struct Case {
        std::initializer_list<int> owned;
        int ammo, from;
        const char *command;
        int to;
        const char *why;
    } cases[] = {
        { { 1, 3 }, 100, 3, "weapnext", 1, "past the last the cycle starts again at 1" },
        { { 1, 3 }, 100, 1, "weapnext", 3, "weapon 2 is not owned" },
        { { 1, 3 }, 100, 1, "weapprev", 3, "back from 1 is 12 and on down" },
        { { 1, 3, 12 }, 100, 1, "weapprev", 12, "12 is the top of the cycle" },
        { { 2, 5 }, 100, 5, "WEAPPREV", 2, "commands ignore case" },
        { { 1, 3 }, 0, 3, "weapnext", 3, "nothing selectable: the selection stays" },
    };
    for (const Case &c : cases) {
        // Weapons 1 and 3 get a cost so that the empty case can rule them out. The others keep the
        // free definition from SetUp().
        Define(1, "models/weapons2/gun/gun.md3", AMMO_HELMORAN, 1, 2);
        Define(3, "models/weapons2/gun/gun.md3", AMMO_HELMORAN, 1, 2);
        Own(c.owned, c.ammo);
        cg.weaponSelect = c.from;
        cg.weaponSelectTime = 0;
        EXPECT_EQ(Command(c.command), 1) << c.why;
        EXPECT_EQ(cg.weaponSelect, c.to) << c.why;
        // The stamp is set even if the search finds nothing, so the weapon bar comes up after each
        // of these commands.
        EXPECT_EQ(cg.weaponSelectTime, cg.time) << c.why;
    }
}

TEST_F(SelectTest, TheNumberCommandsChooseAnOwnedWeapon) {
    // Weapons 1 and 10 share their keys: asking for the one already held swaps to the other if it
    // is owned. From 10, "weapon 10" therefore gives 1, and with only { 1 } owned "weapon 1"
    // changes nothing.
    struct Case {
        std::initializer_list<int> owned;
        int from;
        const char *command;
        int to;
        const char *why;
    } cases[] = {
        { { 1, 4 }, 1, "weapon 4", 4, "an owned weapon by its number" },
        { { 1, 4 }, 1, "weapon 5", 1, "one not owned leaves the selection" },
        { { 1, 10 }, 1, "weapon 1", 10, "1 again while 1 is held takes the Ardano" },
        { { 1, 10 }, 10, "weapon 1", 1, "1 while the Ardano is held takes the Zeltor" },
        { { 1, 10 }, 10, "weapon 10", 1, "10 again while 10 is held takes the Zeltor" },
        { { 1 }, 1, "weapon 1", 1, "without the Ardano 1 stays 1" },
        { { 1, 11 }, 1, "messagemode2", 11, "the second message key is the Vizulor" },
        { { 1, 4 }, 1, "weapon 40", 1, "numbers past the table do nothing" },
        { { 1, 4 }, 1, "weapon -3", 1, "nor negative ones" },
    };
    for (const Case &c : cases) {
        Own(c.owned, 0);   // no ammunition test for the number keys
        cg.weaponSelect = c.from;
        Command(c.command);
        EXPECT_EQ(cg.weaponSelect, c.to) << c.why;
    }
}

TEST_F(SelectTest, SelectionWaitsWhileLocked) {
    Own({ 1, 3 });
    // The flag stops both kinds of command before they stamp the time, unlike a search that finds
    // nothing.
    cg.snap->ps.pm_flags = 0x1000;
    cg.weaponSelect = 1;
    Command("weapnext");
    Command("weapon 3");
    EXPECT_EQ(cg.weaponSelect, 1) << "following another client";
    EXPECT_EQ(cg.weaponSelectTime, 0);
    // Cleared so that only the hypo in the hand can hold back the next commands.
    cg.snap->ps.pm_flags = 0;
    for (int hypo : { WP_BLUE_HYPO, WP_RED_HYPO }) {
        cg.weaponSelect = hypo;
        Command("weapprev");
        EXPECT_EQ(cg.weaponSelect, hypo) << "a hypo in use keeps the hand";
    }
    // The commands need the snapshot for ownership, so they must return before reading it when
    // there is none.
    cg.snap = nullptr;
    cg.weaponSelect = 1;
    Command("weapon 3");
    EXPECT_EQ(cg.weaponSelect, 1) << "no snapshot yet";
}

TEST_F(SelectTest, AmmunitionAtTheCheaperCostMakesAWeaponUnselectable) {
    // The shot costs 5 and the alternate 3, so the limit is 3 and the ammunition must be above it.
    // With 4 the primary can't be paid for, but the weapon stays selectable for its alternate
    // fire.
    Define(4, "models/weapons2/gun/gun.md3", AMMO_ALIEN, 5, 3);
    Own({ 4 });
    struct Case { int ammo, selectable; const char *why; } cases[] = {
        { 4, 1, "above the cheaper cost" },
        { 3, 0, "equal to it" },
        { 0, 0, "none at all" },
    };
    for (const Case &c : cases) {
        // Replaces the 100 that Own() gave to each type.
        cg.snap->ps.ammo[AMMO_ALIEN] = c.ammo;
        EXPECT_EQ(CG_WeaponSelectable(4), c.selectable) << c.why;
    }
    printed.clear();
    // Weapons end at 12, so 13 is the first index past them. It must be refused before it reaches
    // the weapon table.
    EXPECT_EQ(CG_WeaponSelectable(13), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "CG_WeaponSelectable() passed illegal index of 13!\n");
    EXPECT_EQ(CG_WeaponSelectable(-1), 0) << "a negative index is refused too";
}

TEST_F(SelectTest, RunningDryChangesToTheBestOtherWeapon) {
    SetCvar("cg_autoswitch", "1");
    Own({ 1, 2, 6, 8 });
    cg.weaponSelect = 2;
    // The change is 100 ms old at first, which is too recent. At 4800 it is exactly 200 ms old,
    // and that is enough.
    cg.weaponSelectTime = 4900;
    host.Forget();
    CG_NoAmmoWeaponChange();
    // The feedback comes before the time check, so it is sent even when no weapon is chosen.
    EXPECT_EQ(host.Count(CG_FEEDBACK_START), 1) << "the pad reports the empty weapon every time";
    EXPECT_EQ(cg.weaponSelect, 2) << "within 200 ms of a change nothing is chosen";
    cg.weaponSelectTime = 4800;
    CG_NoAmmoWeaponChange();
    // The search goes down from 9. It passes 8 and 6 as explosives and 2 because it is the weapon
    // in hand, although that one is owned and needs no ammunition, and ends at 1.
    EXPECT_EQ(cg.weaponSelect, 1) << "the explosives 6 and 8 are skipped under cg_autoswitch 1";
    EXPECT_EQ(cg.weaponSelectTime, 5000);
    SetCvar("cg_autoswitch", "0");
    cg.weaponSelect = 2;
    // The last change was stamped at 5000, so time has to move on or the 200 ms wait would block
    // this one.
    cg.time = 6000;
    CG_NoAmmoWeaponChange();
    EXPECT_EQ(cg.weaponSelect, 8) << "otherwise the highest one from 9 down";
}

TEST_F(SelectTest, ServerCodeChangesToOwnedWeapons) {
    // Only the client's mask is set, since that is where CG_ChangeWeaponTo() checks ownership.
    player.ps.stats[STAT_WEAPONS] = 1 << 4;
    CG_ChangeWeaponTo(5);
    EXPECT_EQ(cg.weaponSelect, 1);
    EXPECT_EQ(cg.weaponSelectTime, cg.time) << "the bar shows even so";
    CG_ChangeWeaponTo(4);
    EXPECT_EQ(cg.weaponSelect, 4);
    // Ownership is one bit per weapon in a 32-bit word, so 32 and -1 have no bit, and shifting by
    // them is undefined in C++. They must be refused before the shift.
    for (int bad : { 0, 32, -1 }) {
        CG_ChangeWeaponTo(bad);
        EXPECT_EQ(cg.weaponSelect, 4) << bad;
    }
    // With no client there is no mask to check, so 7 is taken although it was not given to the
    // player.
    entities[0].client = nullptr;
    CG_ChangeWeaponTo(7);
    EXPECT_EQ(cg.weaponSelect, 7) << "a player without a client takes any weapon";
}

TEST_F(SelectTest, TheBarShowsForAWhileAfterAChange) {
    Own({ 1, 3 });
    cg.predictedPlayerState.stats[STAT_HEALTH] = 100;
    struct Case { int selectTime, health; bool shown; const char *why; } cases[] = {
        { 4000, 100, true, "999 ms after the change" },
        { 3600, 100, false, "1400 ms after" },
        { 0, 100, false, "no change yet" },
        { 4000, 0, false, "a dead player sees no bar" },
    };
    for (const Case &c : cases) {
        // The time is 4999, or 5000 for the case with 3600, which gives 4999 - 4000 = 999 and 5000
        // - 3600 = 1400.
        cg.time = 4999 + (c.selectTime == 3600 ? 1 : 0);
        cg.weaponSelectTime = c.selectTime;
        cg.predictedPlayerState.stats[STAT_HEALTH] = c.health;
        // Any value other than 0 will do: the bar sets it to 0, and a return before drawing leaves
        // it at 77.
        cg.pickupTime = 77;
        host.Forget();
        CG_DrawWeaponSelect();
        EXPECT_EQ(cg.pickupTime, c.shown ? 0 : 77) << c.why << ": the bar clears the pick-up display";
        EXPECT_EQ(host.Count(CG_R_SET_DRAW_COLOR) > 0, c.shown) << c.why;
    }
}

// ---- shots

TEST_F(WeaponsTest, AShotStampsTheFlashAndPlaysTheFireSound) {
    snprintf(weaponData[WP_ZELK].flashsound, 64, "sound/weapons/zelk/fire.wav");
    snprintf(weaponData[WP_ZELK].altflashsound, 64, "sound/weapons/zelk/alt_fire.wav");
    snprintf(weaponData[WP_ZELTOR].flashsound, 64, "sound/weapons/zeltor/fire.wav");
    CG_RegisterWeapon(WP_ZELK);
    CG_RegisterWeapon(WP_ZELTOR);
    centity_t &c = cg_entities[7];
    c.currentState.number = 7;
    // wasFiring matters only for the beam weapon. The Zeltor sounds when its fire begins, while
    // the Zelk sounds with each shot whatever the flag says.
    struct Case {
        int weapon, alt, wasFiring;
        const char *sound;
        const char *why;
    } cases[] = {
        { WP_ZELK, 0, 0, "sound/weapons/zelk/fire.wav", "a primary shot" },
        { WP_ZELK, 1, 0, "sound/weapons/zelk/alt_fire.wav", "an alternate shot" },
        { WP_ZELK, 0, 1, "sound/weapons/zelk/fire.wav", "a shot weapon fires again and again" },
        { WP_ZELTOR, 0, 0, "sound/weapons/zeltor/fire.wav", "the beam starts with a sound" },
        { WP_ZELTOR, 0, 1, "", "the beam already firing plays no second one" },
    };
    for (const Case &k : cases) {
        host.Forget();
        c.currentState.weapon = k.weapon;
        c.wasFiring = k.wasFiring;
        // Reset for each case, so the check on 3000 proves a new stamp even where no sound is
        // played.
        c.muzzleFlashTime = 0;
        cg.time = 3000;
        CG_FireWeapon(&c, k.alt);
        EXPECT_EQ(c.muzzleFlashTime, 3000) << k.why;
        if (!k.sound[0]) {
            EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << k.why;
            continue;
        }
        ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1) << k.why;
        // The words of a sound call are origin, entity, channel and handle. With no origin given,
        // the sound belongs to entity 7.
        for (const fakeCgameCall &call : host.calls)
            if (call.call == CG_S_PLAY_SOUND) {
                EXPECT_EQ(call.words[0], 0) << k.why << ": no origin";
                EXPECT_EQ(call.words[1], 7) << k.why;
                EXPECT_EQ(call.words[2], 2) << k.why << ": the weapon channel";
                EXPECT_EQ(call.words[3], host.HandleOf(k.sound)) << k.why;
            }
    }
    host.Forget();
    c.currentState.weapon = WP_NONE;
    CG_FireWeapon(&c, 0);
    EXPECT_TRUE(host.calls.empty()) << "no weapon, no shot";
    c.currentState.weapon = WP_NUM_WEAPONS;
    // The first number past the weapons is fatal, whereas WP_NONE just returns. The lambda uses
    // the global entity instead of c, so it needs no capture.
    EXPECT_EQ(FatalOf([] { CG_FireWeapon(&cg_entities[7], 0); }), "CG_FireWeapon: ent->weapon >= WP_NUM_WEAPONS");
}

TEST_F(WeaponsTest, AFireEventOfAnEntityReachesTheShot) {
    snprintf(weaponData[WP_ZELK].flashsound, 64, "sound/weapons/zelk/fire.wav");
    CG_RegisterWeapon(WP_ZELK);
    // The event code is set on the entity's current state, together with the weapon, which the
    // shot reads from there.
    entityState &es = Put(5, ET_GENERAL, 1, 2, 3);
    es.weapon = WP_ZELK;
    es.event = EV_FIRE_WEAPON;
    cg.time = 4321;
    host.Forget();
    // Goes through the event handler rather than calling CG_FireWeapon() directly. The stamp and
    // the single sound show that the event led to one shot.
    CG_EntityEvent(&cg_entities[5], cg_entities[5].lerpOrigin);
    EXPECT_EQ(cg_entities[5].muzzleFlashTime, 4321);
    EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 1);
}

} // namespace
