// Items and missiles: the client records registered from the item and weapon tables, and what
// an item or a missile of the snapshot puts into the scene.
#include "ents_fixture.h"

#include <cmath>

namespace {

// The item table holds plain char pointers, so the const of a literal is cast away. Nothing may
// write through these pointers.
char *Text(const char *s) { return const_cast<char *>(s); }

// Rows 1..8 of the item table: a weapon (tag 4) at 5, health at 6, armour at 7, a weapon without
// any paths (tag 9) at 8; the rest plain pick-ups so the table does not end early.
void FillItemTable() {
    for (int row = 1; row <= 8; row++) {
        // Each row is emptied before it is filled, so paths and tags from an earlier use do not
        // linger.
        itemList[row] = itemEntry_t{};
        itemList[row].classname = Text("item_plain");
        itemList[row].itemType = IT_AMMO;
    }
    // A row with a null class name ends the table, so row 9 is the stop for a search by weapon.
    itemList[9] = itemEntry_t{};
    itemEntry_t &weapon = itemList[5];
    weapon.classname = Text("weapon_kralvan");
    weapon.worldModel = Text("models/weapons2/kralvan/world.md3");
    weapon.icon = Text("icons/w_kralvan");
    weapon.itemType = IT_WEAPON;
    // The type and this tag link the row to its weapon: registering item 5 registers this weapon,
    // and the weapon's record points back to row 5.
    weapon.itemTag = WP_KRALVAN_RIFLE;
    itemList[6].itemType = IT_HEALTH;
    itemList[6].worldModel = Text("models/items/health.md3");
    itemList[7].itemType = IT_ARMOR;
    itemList[7].worldModel = Text("models/items/armor.md3");
    itemList[8].itemType = IT_WEAPON;
    itemList[8].itemTag = WP_QUANTUM_BURST;
    // A weapon without its view model stops the level: both have one.
    snprintf(weaponData[WP_KRALVAN_RIFLE].weaponmodel, 64, "models/weapons2/kralvan/kralvan.md3");
    snprintf(weaponData[WP_QUANTUM_BURST].weaponmodel, 64, "models/weapons2/quantum/quantum.md3");
}

// Globals, because missileRender is a plain function pointer and has nowhere else to keep its
// counts. scenesBeforeRender holds the number of host calls recorded when the function ran,
// whatever their kind.
int missileRenderCalls, scenesBeforeRender;
void CountingRender(centity_t *) {
    missileRenderCalls++;
    scenesBeforeRender = int(FakeCgameHost::current->calls.size());
}

// The roll of a missile axis whose row 0 is straight up: the turn of row 1 from the x axis.
float RollOfUpAxis(const refEntity &r) {
    // With row 0 straight up, row 1 lies in the x-y plane, so its angle there is the roll.
    float a = atan2f(r.axis[1][1], r.axis[1][0]) * 180 / float(M_PI);
    // atan2f gives angles from -180 to 180. A roll of 190 comes back as -170 and is brought to the
    // 0 to 360 range that the tests use.
    return a < 0 ? a + 360 : a;
}

} // namespace

TEST_F(EntsTest, ItemRegistrationFillsTheRecordsOnce) {
    FillItemTable();
    // The weapon table has to be filled before registering, because the record takes its handles
    // and its render function from it. The alternate missile model stays empty to show that such a
    // path leaves handle 0.
    snprintf(weaponData[WP_KRALVAN_RIFLE].missileModel, 64, "models/weapons2/kralvan/bolt.md3");
    snprintf(weaponData[WP_KRALVAN_RIFLE].altmissileSound, 64, "sound/weapons/kralvan/alt_fly.wav");
    weaponData[WP_KRALVAN_RIFLE].missileRender = CountingRender;

    CG_RegisterItemVisuals(5);
    const itemInfo_t &item = cgItems[5];
    EXPECT_TRUE(item.registered);
    EXPECT_EQ(item.worldModel, host.HandleOf("models/weapons2/kralvan/world.md3"));
    EXPECT_NE(item.worldModel, 0);
    // The list holds the icon alone, so nothing else, the world model included, went through this
    // call.
    EXPECT_EQ(host.Texts(CG_R_LOAD_SHADER_NOMIP), std::vector<std::string>{ "icons/w_kralvan" })
        << "the icon is registered without mip maps";
    EXPECT_EQ(item.icon, host.HandleOf("icons/w_kralvan"));

    const weaponInfo_t &weapon = cgWeapons[WP_KRALVAN_RIFLE];
    EXPECT_TRUE(weapon.registered) << "a weapon item registers its weapon";
    EXPECT_EQ(weapon.item, &itemList[5]);
    EXPECT_EQ(weapon.missileModel, host.HandleOf("models/weapons2/kralvan/bolt.md3"));
    EXPECT_EQ(weapon.altMissileModel, 0) << "an empty path registers nothing";
    EXPECT_EQ(weapon.altMissileSound, host.HandleOf("sound/weapons/kralvan/alt_fly.wav"));
    EXPECT_EQ(weapon.missileRender, &CountingRender);

    // Media are registered through host calls, so an unchanged count shows that a repeat or a bad
    // number asked the host for nothing.
    const size_t before = host.calls.size();
    CG_RegisterItemVisuals(5);
    CG_RegisterWeapon(WP_KRALVAN_RIFLE);
    EXPECT_EQ(host.calls.size(), before) << "a second registration in the level does nothing";

    // The values include those right at the edges: 0 and 39 for items, 0 and 32 for weapons.
    // Number 0 counts as no item and no weapon.
    for (int n : { 0, -1, 39, 1000 })
        CG_RegisterItemVisuals(n);
    for (int w : { 0, -3, 32, 99 })
        CG_RegisterWeapon(w);
    EXPECT_EQ(host.calls.size(), before) << "numbers outside the tables name nothing to register";

    // Row 8 is a weapon too, so its weapon record is registered with it; this passes because
    // FillItemTable gave that weapon a view model.
    CG_RegisterItemVisuals(8);
    EXPECT_TRUE(cgItems[8].registered) << "a row without paths registers no media";
    EXPECT_EQ(cgItems[8].worldModel, 0);
}

TEST_F(EntsTest, WeaponWithoutItemStopsTheGame) {
    FillItemTable();
    // No row of the table carries this weapon's tag. The class name is set because the error
    // message quotes it.
    snprintf(weaponData[WP_ZELK].weaponclass, 32, "weapon_zelk");
    EXPECT_EQ(FatalOf([] { CG_RegisterWeapon(WP_ZELK); }),
              "Couldn't find item for weapon weapon_zelk\nNeed to update Items.dat!");
    // Row 6 would match, but the search goes from the front and ends at row 3, so the weapon
    // counts as having no item.
    itemList[3].classname = nullptr;   // the table ends here
    itemList[6].itemType = IT_WEAPON;
    itemList[6].itemTag = WP_ZELTOR;
    // "(no error)" is the text to expect from FatalOf when the call returns normally, so any other
    // text means that the game was stopped.
    EXPECT_NE(FatalOf([] { CG_RegisterWeapon(WP_ZELTOR); }), "(no error)")
        << "rows after the first one without a class name are not searched";
}

TEST_F(EntsTest, ItemsShowTheirRegisteredLook) {
    struct Case {
        // forwardZ is the upward part of the item's forward axis: 0 when it lies flat, and sin 80
        // = 0.98480775 at pitch -80.
        int item, spawnflags, simple;
        int reType, renderFlags;
        float forwardZ;
        const char *why;
    } cases[] = {
        { 5, 0, 0, SHAPE_MODEL, 0x1, 0, "a weapon lies as its world model, marked as a weapon" },
        { 7, 0, 0, SHAPE_MODEL, 0x1, 0, "armour is marked the same" },
        { 6, 0, 0, SHAPE_MODEL, 0, 0, "other items are not" },
        { 6, 0x10, 0, SHAPE_MODEL, 0, 0.98480775f, "spawnflag 0x10 tilts it to pitch -80" },
        { 5, 0, 1, SHAPE_SPRITE, 0, 0, "simple items are the icon as a sprite" },
    };
    for (const Case &c : cases) {
        // SetUp is run again by hand so that each case starts from a fresh scene; the item table
        // is then filled and registered anew.
        SetUp();
        FillItemTable();
        for (int n = 5; n <= 7; n++)
            CG_RegisterItemVisuals(n);
        SetCvar("cg_simpleItems", c.simple ? "1" : "0");
        // Drops the calls made while registering, so that what is checked below comes from drawing
        // the entity.
        host.Forget();
        entityState &es = Put(9, ET_ITEM, 10, 20, 30);
        es.modelindex = c.item;
        // The spawnflags and the angles are set on the server's entity and not on the snapshot's
        // state, since the item's look is taken from there.
        entities[9].spawnflags = c.spawnflags;
        VectorSet(entities[9].state.angles, 0, 90, 0);
        CG_AddPacketEntities();
        ASSERT_EQ(host.sceneEntities.size(), 1u) << c.why;
        const refEntity &r = host.sceneEntities[0];
        EXPECT_EQ(r.reType, c.reType) << c.why;
        EXPECT_EQ(r.renderFlags, c.renderFlags) << c.why;
        EXPECT_FLOAT_EQ(r.origin[2], 30) << c.why;
        if (c.simple) {
            EXPECT_EQ(r.customShader, cgItems[c.item].icon) << c.why;
            EXPECT_FLOAT_EQ(r.shapeParams[3], 14) << "radius " << c.why;
            // The AND of the four bytes is 255 only if each of them is 255: full white and opaque.
            EXPECT_EQ(r.shaderRGBA[0] & r.shaderRGBA[1] & r.shaderRGBA[2] & r.shaderRGBA[3], 255) << c.why;
            // A sprite is drawn from its shader and radius, so the model and axis checks below do
            // not apply to it.
            continue;
        }
        EXPECT_EQ(r.model, cgItems[c.item].worldModel) << c.why;
        EXPECT_NE(r.model, 0) << c.why;
        EXPECT_FLOAT_EQ(r.oldOrigin[1], 20) << c.why;
        // At yaw 90 the forward axis points along y, and its length is 1: a flat item has y = 1,
        // and one tilted to -80 has y = 0.174 beside z = 0.985.
        EXPECT_NEAR(r.axis[0][1], sqrtf(1 - c.forwardZ * c.forwardZ), 1e-5) << "yaw 90 from the server entity " << c.why;
        EXPECT_NEAR(r.axis[0][2], c.forwardZ, 1e-5) << c.why;
    }
    SetUp();
    // Two entities that must both be skipped: one for its negative index, the other for the flag
    // 0x80 on its current state.
    Put(9, ET_ITEM).modelindex = -2;
    Put(10, ET_ITEM).modelindex = 5;
    cg_entities[10].currentState.eFlags = 0x80;
    CG_AddPacketEntities();
    EXPECT_TRUE(host.sceneEntities.empty()) << "a negative item index and a hidden item draw nothing";
}

TEST_F(EntsTest, MissileDrawsItsWeaponsMedia) {
    weaponDef_t &def = weaponData[WP_KRALVAN_RIFLE];
    def.missileLight = 150;
    VectorSet(def.missileLightColor, 1, 0.5f, 0.25f);
    def.altmissileLight = 0;
    // A record made by hand with easily recognised handles. Marked as registered, it is left alone
    // by CG_RegisterWeapon, and its alternate fields stay zero for the second case.
    weaponInfo_t info{};
    info.registered = 1;
    info.missileModel = 71;
    info.missileSound = 72;
    info.missileRender = CountingRender;
    info.altMissileModel = 0;

    struct Case { int inUse, altFire, lights, sounds, scenes, renders; const char *why; } cases[] = {
        { 1, 0, 1, 1, 1, 1, "primary: render function, light, loop sound and model" },
        { 1, 1, 0, 0, 0, 0, "the alternate set has none of them" },
        { 0, 0, 0, 0, 0, 0, "a missile no longer in use draws nothing, not even its light" },
    };
    for (const Case &c : cases) {
        SetUp();
        // Copied in after SetUp, so that each case draws with this record whatever SetUp did to
        // the weapon table.
        cgWeapons[WP_KRALVAN_RIFLE] = info;
        missileRenderCalls = 0;
        // 7 is odd, so its low bit selects skin 1 below.
        cg.frameCount = 7;
        entityState &es = Put(9, ET_MISSILE, 5, 6, 7);
        es.weapon = WP_KRALVAN_RIFLE;
        entities[9].isUsed = c.inUse;
        entities[9].altFire = c.altFire;
        CG_AddPacketEntities();
        EXPECT_EQ(missileRenderCalls, c.renders) << c.why;
        EXPECT_EQ(host.Count(CG_R_ADD_DYNAMIC_LIGHT), c.lights) << c.why;
        EXPECT_EQ(host.Count(CG_S_ADD_LOOP_SOUND), c.sounds) << c.why;
        ASSERT_EQ(int(host.sceneEntities.size()), c.scenes) << c.why;
        for (const fakeCgameCall &call : host.calls) {
            if (call.call == CG_R_ADD_DYNAMIC_LIGHT) {
                // Argument 1 is the light's strength and argument 3 the green part of its colour,
                // which is 0.5 and so differs from the red 1 and the blue 0.25.
                EXPECT_FLOAT_EQ(call.Float(1), 150) << c.why;
                EXPECT_FLOAT_EQ(call.Float(3), 0.5f) << c.why;
            }
            if (call.call == CG_S_ADD_LOOP_SOUND) {
                EXPECT_EQ(call.words[3], 72) << c.why;
            }
        }
        if (c.renders) {
            EXPECT_EQ(host.Count(CG_S_SET_ENTITY_ORIGIN), 1);
            // Exactly one host call came before the render function. The light, the loop sound and
            // the model cannot all be ahead of it.
            EXPECT_EQ(scenesBeforeRender, 1) << "the render function runs before the missile's own drawing";
        }
        // The other cases have an empty scene, so there is no first entity to read.
        if (!c.scenes)
            continue;
        const refEntity &r = host.sceneEntities[0];
        EXPECT_EQ(r.model, 71);
        EXPECT_EQ(r.renderFlags, 0x40);
        EXPECT_EQ(r.skinNum, 1) << "skin follows the frame counter's low bit";
        EXPECT_FLOAT_EQ(r.origin[0], 5);
    }

    SetUp();
    entityState &es = Put(9, ET_MISSILE);
    // The weapon number indexes tables of 32 rows, so 40 would reach past their end and -4 before
    // their start. Both are replaced by 0.
    es.weapon = 40;
    CG_AddPacketEntities();
    EXPECT_EQ(cg_entities[9].currentState.weapon, 0) << "a weapon above 31 becomes 0";
    es.weapon = -4;
    CG_AddPacketEntities();
    EXPECT_EQ(cg_entities[9].currentState.weapon, 0) << "and so does one below 0";
}

TEST_F(EntsTest, MissileAxisFollowsItsFlightAndRolls) {
    // roll is the expected turn in degrees within 0 to 360. With cg.time at 1100, 0.5 gives 550,
    // less one turn 190, and 0.25 gives 275. At rest cg.time has no part in it: trTime 100 * 0.5 =
    // 50, or the entity's time 30 as it is.
    struct Case {
        int trType, eFlags, trTime, time;
        float dx, dy, dz;
        float roll;
        const char *why;
    } cases[] = {
        { TRJ_STRAIGHT, 0x40, 0, 0, 0, 0, 5, 190, "in flight with 0x40: cg.time x 0.5 (550)" },
        { TRJ_STRAIGHT, 0, 0, 0, 0, 0, 5, 275, "in flight: cg.time x 0.25" },
        { TRJ_STILL, 0x40, 100, 0, 0, 0, 0, 50, "at rest with 0x40: its trajectory time x 0.5" },
        { TRJ_STILL, 0, 100, 30, 0, 0, 0, 30, "at rest: the entity's time" },
    };
    for (const Case &c : cases) {
        SetUp();
        // The entity's weapon is left at 0, so record 0 needs a model for anything to be drawn.
        cgWeapons[0].missileModel = 71;
        cg.time = 1100;
        entityState &es = Put(9, ET_MISSILE);
        es.pos.trType = c.trType;
        es.pos.trTime = c.trTime;
        es.time = c.time;
        es.eFlags = c.eFlags;
        VectorSet(es.pos.trDelta, c.dx, c.dy, c.dz);
        CG_AddPacketEntities();
        ASSERT_EQ(host.sceneEntities.size(), 1u) << c.why;
        const refEntity &r = host.sceneEntities[0];
        // This must hold before the roll is measured, since RollOfUpAxis assumes that row 0 points
        // straight up. The flying cases move along z and the resting ones have no direction, so
        // both end up there.
        EXPECT_FLOAT_EQ(r.axis[0][2], 1) << "straight up when it has no velocity, " << c.why;
        EXPECT_NEAR(RollOfUpAxis(r), c.roll, 1e-3) << c.why;
    }

    SetUp();
    cgWeapons[0].missileModel = 71;
    entityState &es = Put(9, ET_MISSILE);
    es.pos.trType = TRJ_STRAIGHT;
    // The velocity has length 50, so row 0 is 30 / 50 = 0.6 and 40 / 50 = 0.8.
    VectorSet(es.pos.trDelta, 30, 40, 0);
    CG_AddPacketEntities();
    ASSERT_EQ(host.sceneEntities.size(), 1u);
    const refEntity &r = host.sceneEntities[0];
    EXPECT_FLOAT_EQ(r.axis[0][0], 0.6f) << "row 0 is the normalised velocity";
    EXPECT_FLOAT_EQ(r.axis[0][1], 0.8f);
    // Compares each pair of rows: 1 for a row with itself and 0 for two different rows. The roll
    // must turn rows 1 and 2 without stretching them or tilting them towards row 0.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(DotProduct(r.axis[i], r.axis[j]), i == j ? 1 : 0, 1e-5) << "an orthonormal axis";
}
