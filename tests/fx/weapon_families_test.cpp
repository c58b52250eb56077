// The weapon families, one table of rows each: every effect with its arguments, the first random
// draw at either end of its range or the frame time at 0, and what it must leave in the scene:
// the primitives by class, their shaders, the explosions and pieces, the sounds and the shake.
#include "fx/fx_effects.h"
#include "cgame/cg_syscalls.h"
#include "tests/fx/effect_scene.h"

namespace {
// Everything lies along x. The end is 250 units from the muzzle and farEnd 400, which matters to
// effects that change with length. Missiles and impacts are placed at the wall, with up as its
// normal.
const vec3_t muzzle = { 50, 0, 0 }, end = { 300, 0, 0 }, farEnd = { 450, 0, 0 }, wall = { 60, 0, 0 },
             up = { 0, 0, 1 };
// One name serves as the alternate hit sound of every weapon, since a row only has to tell it from
// the main hit sounds.
const char *const altHit = "sound/test/althit.wav";

// Each weapon's missile hit sound a name of its own, so a row shows whose sound it played.
const char *Hit(int weapon) {
    // Each name is built on first use, so Hit(3) gives sound/test/hit3.wav. The array has a fixed
    // length and a filled name is not changed again, so the returned pointers stay good in the
    // rows and across tests. The weapon is the index and must lie from 0 to WP_NUM_WEAPONS - 1.
    static std::string names[WP_NUM_WEAPONS];
    if (names[weapon].empty())
        names[weapon] = "sound/test/hit" + std::to_string(weapon) + ".wav";
    return names[weapon].c_str();
}

using Range = std::pair<int, int>;
const Range one = { 1, 1 };
// For counts that must match exactly, as both ends of a Range are allowed values.
Range N(int n) { return { n, n }; }

// One missile at a time: each call of Missile rewrites this pair, so a row makes its missile
// inside its own function, right where the effect is called.
gentity server;
centity_t missile;
int nextNumber = 100;   // each missile its own number: the dreadnought ball keeps a time per entity

// A missile at the wall flying along +x, `moved` units on from where it was last frame.
centity_t *Missile(int weapon, int count = 0, int altFire = 0, float moved = 0) {
    // Both halves are zeroed first, so a count, an alternate flag or an earlier position cannot
    // carry over from the last row.
    server = gentity{};
    missile = centity_t{};
    server.count = count;
    server.altFire = altFire;
    VectorSet(server.state.pos.trDelta, 300, 0, 0);
    VectorCopy(wall, missile.lerpOrigin);
    // Last frame's place goes into pos1 here and into origin2 below, so an effect finds the same
    // distance whichever of the two it reads. With moved at 10 both hold x = 50 while the missile
    // is at 60.
    VectorSet(server.pos1, wall[0] - moved, 0, 0);
    VectorCopy(wall, server.state.origin);
    VectorSet(server.state.origin2, wall[0] - moved, 0, 0);
    missile.gent = &server;
    // Copied once the server state is filled in. The weapon and the number follow, because the
    // copy would overwrite them. The weapon goes only into the current state, while both states
    // share the number.
    missile.currentState = server.state;
    missile.currentState.weapon = weapon;
    missile.currentState.number = server.state.number = nextNumber++;
    return &missile;
}

// Gives every weapon recognisable hit sounds before the rows run, and takes them away again
// afterwards.
class WeaponFamiliesTest : public EffectsTest {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so that its host is in place whenever
        // this class works.
        EffectsTest::SetUp();
        for (int w = 0; w < WP_NUM_WEAPONS; w++) {
            // Registering under Hit(w) ties the name in a row to the handle in cgWeapons. A weapon
            // that played another one's sound would then fail its row.
            cgWeapons[w].missileHitSound = cgi_RegisterSound(Hit(w));
            cgWeapons[w].altMissileHitSound = cgi_RegisterSound(altHit);
        }
    }
    void TearDown() override {
        // cgWeapons is global and outlives the fixture, so the handles are cleared before a later
        // test can find them.
        for (weaponInfo_t &w : cgWeapons)
            w.missileHitSound = w.altMissileHitSound = 0;
        EffectsTest::TearDown();
    }
    void Check(const std::vector<EffectRow> &rows) {
        // The rows run in order on one host, each bringing its own random mode and frame time.
        for (const EffectRow &row : rows)
            CheckRow(host, row, &EffectsTest::SeedFor);
    }
};
}   // namespace

// These shots take the end before the muzzle, whereas FX_Weapon7Shot, FX_Weapon9Beam and
// FX_DroneLaserBeam further down take the muzzle first. Both points have the same type, so
// swapping them still builds and only turns the effect round.
TEST_F(WeaponFamiliesTest, ZelkRows) {
    // The alternate shot has a second curve. The impacts' trail ranges, 3 to 10 and 8 to 15, leave
    // the exact number open, while their explosions are exact: one for the impact and three for
    // the alternate. With the clock stopped a shot leaves nothing at all, but the impacts keep
    // their explosions, which are made before the first streak is refused.
    Check({
        { "shot", [] { FX_Weapon3Shot(end, muzzle, up); }, RANDOM_LOW, 50,
          { { "line", one }, { "sprite", one }, { "curve", one } },
          { "gfx/misc/ZELKalt", "gfx/misc/purpleparticle", "gfx/misc/ZELK2alt" }, 0, 0, {}, false, nullptr },
        { "alternate shot", [] { FX_Weapon3AltShot(end, muzzle, up); }, RANDOM_HIGH, 50,
          { { "line", one }, { "sprite", one }, { "curve", N(2) } },
          { "gfx/misc/ZELK", "gfx/misc/blueparticle", "gfx/misc/ZELK2" }, 0, 0, {}, false, nullptr },
        { "shot, paused", [] { FX_Weapon3AltShot(end, muzzle, up); }, RANDOM_HIGH, 0, {}, {}, 0, 0, {}, false,
          nullptr },
        { "impact", [] { FX_Weapon3Impact(wall, up); }, RANDOM_LOW, 50, { { "trail", { 3, 10 } } },
          { "gfx/misc/purpleparticle" }, 1, 0, {}, true, nullptr },
        { "alternate impact", [] { FX_Weapon3AltImpact(wall, up); }, RANDOM_HIGH, 50, { { "trail", { 8, 15 } } },
          { "gfx/misc/spark2" }, 3, 0, {}, true, nullptr },
        // the explosions stay; the first refused streak ends the rest with the mark and the shake
        { "impact, paused", [] { FX_Weapon3Impact(wall, up); }, RANDOM_LOW, 0, {}, {}, 1, 0, {}, false, nullptr },
        { "alternate impact, paused", [] { FX_Weapon3AltImpact(wall, up); }, RANDOM_LOW, 0, {}, {}, 3, 0, {}, false,
          nullptr },
    });
}

TEST_F(WeaponFamiliesTest, QuaxilRows) {
    // 100 units from the muzzle and so under the limit of 128. The usual end is 250 units away,
    // between the two limits, where neither rule below settles the outcome, so the shot rows use
    // this point and farEnd at 400.
    const vec3_t shortEnd = { 150, 0, 0 };
    // The missile's miss plays the shared alternate hit sound and not the weapon's own, and its
    // hit leaves no primitive. The bounce at the lowest draw has ricochet1 as its sound and draws
    // two quads with the same two shaders that the miss uses beside its steam.
    Check({
        // longer than 256: always drawn; shorter than 128: never
        { "long shot", [] { FX_Weapon7Shot(muzzle, farEnd, up); }, RANDOM_HIGH, 50, { { "line", one } },
          { "gfx/misc/ombrixflare" }, 0, 0, {}, false, nullptr },
        { "short shot", [shortEnd] { FX_Weapon7Shot(muzzle, shortEnd, up); }, RANDOM_LOW, 50, {}, {}, 0, 0, {},
          false, nullptr },
        { "flare impact", [] { FX_FlareImpact(wall, up); }, RANDOM_LOW, 50,
          { { "quad", { 1, 2 } }, { "sprite", N(2) } }, {}, 0, 0, {}, false, nullptr },
        { "missile", [] { quaxilfunc(Missile(WP_QUAXIL_DISRUPTOR)); }, RANDOM_LOW, 50,
          { { "sprite", N(3) }, { "trail", one } },
          { "gfx/misc/greenburst", "gfx/misc/ombrixflare", "gfx/misc/whitering", "gfx/misc/greentrail" }, 0, 0, {},
          false, nullptr },
        { "missile miss", [] { CG_MissileMissEffect(nullptr, WP_QUAXIL_DISRUPTOR, wall, up); }, RANDOM_HIGH, 50,
          { { "quad", N(2) }, { "sprite", N(3) } },
          { "gfx/misc/greenburst", "gfx/misc/ombrixflare", "gfx/misc/steam" }, 0, 0, { altHit }, false, nullptr },
        { "missile hit shows nothing", [] { CG_MissileHitEffect(nullptr, WP_QUAXIL_DISRUPTOR, wall, up); },
          RANDOM_HIGH, 50, {}, {}, 0, 0, {}, false, nullptr },
        { "bounce", [] { FX_MissileBounce(nullptr, WP_QUAXIL_DISRUPTOR, wall, up); }, RANDOM_LOW, 50,
          { { "quad", N(2) } }, { "gfx/misc/greenburst", "gfx/misc/ombrixflare" }, 0, 0,
          { "sound/weapons/quaxil/ricochet1.wav" }, false, nullptr },
    });
}

// There are two kinds of miss here. CG_MissileMissEffect, for the missile, leaves two quads and 1
// to 4 trails, while FX_Weapon9Miss, for the event, leaves four quads and a sprite. The missile's
// hit draws nothing but has its own sound and shakes the view.
TEST_F(WeaponFamiliesTest, DreadnoughtRows) {
    // The last argument of FX_Weapon9Beam is 1 for a new mark, which adds trails that a beam on
    // its old mark lacks. The ball depends on how far it came: with moved at 20 it has two bolts
    // and four sprites, with 0 just two sprites. No trace hook is set in this test, so the ball
    // finds no wall to strike.
    Check({
        { "beam with a new mark", [] { FX_Weapon9Beam(muzzle, end, up, 1); }, RANDOM_LOW, 50,
          { { "bolt", N(2) }, { "line", N(2) }, { "quad", N(2) }, { "trail", { 1, 4 } } }, {}, 0, 0, {}, false,
          nullptr },
        { "beam on its old mark", [] { FX_Weapon9Beam(muzzle, end, up, 0); }, RANDOM_HIGH, 50,
          { { "bolt", one }, { "line", N(2) }, { "quad", N(2) } },
          { "gfx/misc/dnBolt", "gfx/misc/purpleparticle", "gfx/misc/ltblueparticle" }, 0, 0, {}, false, nullptr },
        { "missile miss", [] { CG_MissileMissEffect(nullptr, WP_DREADNOUGHT, wall, up); }, RANDOM_HIGH, 50,
          { { "quad", N(2) }, { "trail", { 1, 4 } } }, {}, 0, 0, {}, false, nullptr },
        { "missile hit", [] { CG_MissileHitEffect(nullptr, WP_DREADNOUGHT, wall, up); }, RANDOM_LOW, 50, {}, {}, 0,
          0, { "sound/weapons/dreadnought/hit.wav" }, true, nullptr },
        { "miss event", [] { FX_Weapon9Miss(wall, up); }, RANDOM_LOW, 50, { { "quad", N(4) }, { "sprite", one } },
          { "gfx/misc/velquor_ring", "gfx/misc/blueparticle", "gfx/misc/purpleparticle" }, 0, 0, {}, false,
          nullptr },
        // no wall within reach: the ball, its two bolts and its glows, no arc and no sound
        { "ball in the open", [] { dreadnoughtfunc(Missile(WP_DREADNOUGHT, 0, 1, 20)); }, RANDOM_HIGH, 50,
          { { "sprite", N(4) }, { "bolt", N(2) } }, { "gfx/misc/blueparticle", "gfx/misc/purpleparticle", "gfx/misc/dnBolt" },
          0, 0, {}, false, nullptr },
        { "ball that has not moved", [] { dreadnoughtfunc(Missile(WP_DREADNOUGHT, 0, 1, 0)); }, RANDOM_LOW, 50,
          { { "sprite", N(2) } }, {}, 0, 0, {}, false, nullptr },
        { "turret tracer", [] { dnturretfunc(Missile(WP_DN_TURRET)); }, RANDOM_LOW, 50,
          { { "trail", one }, { "sprite", N(2) } },
          { "gfx/misc/yellowtrail", "gfx/misc/orangeparticle", "gfx/misc/yellowparticle" }, 0, 0, {}, false,
          nullptr },
        { "turret impact", [] { CG_MissileHitEffect(nullptr, WP_DN_TURRET, wall, up); }, RANDOM_HIGH, 50,
          { { "quad", one }, { "sprite", one } }, { "gfx/misc/yellowparticle" }, 0, 0, {}, false, nullptr },
    });
}

// The hit takes a position and no normal: it is one sprite, with the same shader as the hit of
// FX_Weapon2Hit.
TEST_F(WeaponFamiliesTest, ArdanoRows) {
    // Both shots have two lines and differ in what surrounds them: one cylinder and four sprites
    // for the shot, two cylinders and no sprites for the alternate. Of the two misses only the
    // alternate shakes the view.
    Check({
        { "shot", [] { FX_Weapon10Shot(end, muzzle); }, RANDOM_LOW, 50,
          { { "line", N(2) }, { "cylinder", one }, { "sprite", N(4) } },
          { "gfx/effects/whitelaser", "textures/rig/ardanobeam", "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        { "alternate shot", [] { FX_Weapon10AltShot(end, muzzle); }, RANDOM_HIGH, 50,
          { { "line", N(2) }, { "cylinder", N(2) } },
          { "gfx/effects/whitelaser", "textures/rig/bw_energy_ripples" }, 0, 0, {}, false, nullptr },
        { "hit", [] { FX_Weapon10Hit(wall); }, RANDOM_LOW, 50, { { "sprite", one } }, { "gfx/effects/prifle_hit" },
          0, 0, {}, false, nullptr },
        { "miss", [] { FX_Weapon10Miss(wall, up); }, RANDOM_HIGH, 50, { { "quad", N(4) } },
          { "garden/ripple", "gfx/misc/drop" }, 0, 0, {}, false, nullptr },
        { "alternate miss", [] { FX_Weapon10AltMiss(wall, up); }, RANDOM_LOW, 50, { { "sprite", N(8) } },
          { "gfx/misc/steam" }, 0, 0, {}, true, nullptr },
    });
}

// In flight the two modes have a function each, but they share the explosion's dispatchers. There
// the missile's altFire decides, so the explosion rows pass a real missile where many other
// weapons' rows pass null.
TEST_F(WeaponFamiliesTest, QuantumRows) {
    // The sound tells which branch ran: the weapon's own hit sound for altFire 0, altHit for 1.
    // The results also differ widely, with 13 sprites and 12 trails for the first and a single
    // particle and sprite for the second. One goes through the hit and the other through the miss
    // dispatcher, and both leave one explosion and a shake.
    Check({
        { "torpedo", [] { quantumfunc(Missile(WP_QUANTUM_BURST)); }, RANDOM_LOW, 50,
          { { "line", N(2) }, { "sprite", N(3) } },
          { "gfx/misc/yellowparticle", "gfx/misc/orangeparticle", "gfx/misc/whitering" }, 0, 0, {}, false,
          nullptr },
        { "alternate torpedo", [] { quantumaltfunc(Missile(WP_QUANTUM_BURST, 0, 1)); }, RANDOM_HIGH, 50,
          { { "line", N(2) }, { "sprite", N(5) } }, {}, 0, 0, {}, false, nullptr },
        { "explosion", [] { CG_MissileHitEffect(Missile(WP_QUANTUM_BURST), WP_QUANTUM_BURST, wall, up); },
          RANDOM_LOW, 50, { { "sprite", N(13) }, { "trail", N(12) } }, {}, 1, 0, { Hit(WP_QUANTUM_BURST) }, true, nullptr },
        { "alternate explosion", [] { CG_MissileMissEffect(Missile(WP_QUANTUM_BURST, 0, 1), WP_QUANTUM_BURST, wall, up); },
          RANDOM_HIGH, 50, { { "particle", one }, { "sprite", one } },
          { "gfx/misc/purpleparticle", "gfx/misc/sunny_flare" }, 1, 0, { altHit }, true, nullptr },
    });
}

// Two weapons share these functions, and the missile's weapon number chooses the media: the guard
// gun gets the shaders ending in BW for its bolt and its hit. A count of 1 makes a charged bolt,
// which has a cylinder in place of the second sprite.
TEST_F(WeaponFamiliesTest, KralvanRows) {
    // The fireball's flames are 12 units apart, so a move of 30 has room for those at 0, 12 and
    // 24, and the next at 36 would lie beyond it. The alternate explosion plays a sound of its own
    // and not altHit. With the clock stopped it keeps that sound and both explosions, but loses
    // its cylinder, its trails and the shake.
    Check({
        { "bolt", [] { kralvanfunc(Missile(WP_KRALVAN_RIFLE)); }, RANDOM_LOW, 50,
          { { "sprite", N(2) }, { "trail", one } },
          { "gfx/misc/qxl1", "gfx/misc/red_flare", "gfx/misc/trail2" }, 0, 0, {}, false, nullptr },
        { "guard gun bolt", [] { kralvanfunc(Missile(WP_SKULVANE_GUARD_GUN)); }, RANDOM_HIGH, 50,
          { { "sprite", N(2) }, { "trail", one } },
          { "gfx/misc/qxl1BW", "gfx/misc/red_flareBW", "gfx/misc/trail2BW" }, 0, 0, {}, false, nullptr },
        { "charged bolt", [] { kralvanfunc(Missile(WP_KRALVAN_RIFLE, 1)); }, RANDOM_LOW, 50,
          { { "sprite", one }, { "trail", one }, { "cylinder", one } }, { "gfx/misc/qxl1", "gfx/misc/trail2" }, 0, 0,
          {}, false, nullptr },
        // 30 units: flames at 0, 12 and 24 behind the ball, and the ball
        { "fireball", [] { altkralvanfunc(Missile(WP_SKULVANE_GUARD_GUN, 0, 1, 30)); }, RANDOM_HIGH, 50,
          { { "sprite", N(4) } }, { "gfx/misc/kralaltfire", "gfx/misc/qxl1" }, 0, 0, {}, false, nullptr },
        { "miss", [] { CG_MissileMissEffect(Missile(WP_KRALVAN_RIFLE), WP_KRALVAN_RIFLE, wall, up); }, RANDOM_LOW,
          50, { { "quad", N(2) } }, { "gfx/misc/red_ring", "gfx/misc/qxl1" }, 0, 0, { Hit(WP_KRALVAN_RIFLE) }, false, nullptr },
        { "guard gun hit", [] { CG_MissileHitEffect(Missile(WP_SKULVANE_GUARD_GUN), WP_SKULVANE_GUARD_GUN, wall, up); },
          RANDOM_HIGH, 50, { { "quad", one } }, { "gfx/misc/red_ringBW" }, 0, 0, { Hit(WP_SKULVANE_GUARD_GUN) }, false, nullptr },
        // the guard gun's alternate explosion has the colour media too
        { "alternate explosion",
          [] { CG_MissileHitEffect(Missile(WP_SKULVANE_GUARD_GUN, 0, 1), WP_SKULVANE_GUARD_GUN, wall, up); },
          RANDOM_LOW, 50, { { "cylinder", one }, { "trail", N(6) } }, { "gfx/misc/red_ring2", "gfx/misc/trail2" }, 2,
          0, { "sound/weapons/kralvan/alt_explode.wav" }, true, nullptr },
        { "alternate explosion, paused",
          [] { CG_MissileHitEffect(Missile(WP_KRALVAN_RIFLE, 0, 1), WP_KRALVAN_RIFLE, wall, up); }, RANDOM_LOW, 0, {},
          {}, 2, 0, { "sound/weapons/kralvan/alt_explode.wav" }, false, nullptr },
    });
}

// The bolt's miss and hit share a sound and are told apart by what they draw: a cylinder for the
// miss, a sprite for the hit. The two tasers leave the same number of each primitive, so only
// their shaders distinguish them.
TEST_F(WeaponFamiliesTest, OmbrixRows) {
    // The spark ranges are sums: 8 long sparks with 4 or 5 short ones give 12 to 13 at the lowest
    // draw, and 10 long ones give 14 to 15 at the highest. The shield flash is an explosion alone,
    // without any primitive. The beam-in column and the recycling are counted by their spawners,
    // not by what those fire later.
    Check({
        { "bolt", [] { ombrixfunc(Missile(WP_OMBRIX_WEAPON)); }, RANDOM_LOW, 50, { { "sprite", one } },
          { "gfx/misc/ombrixflare" }, 0, 0, {}, false, nullptr },
        { "miss", [] { CG_MissileMissEffect(nullptr, WP_OMBRIX_WEAPON, wall, up); }, RANDOM_LOW, 50,
          { { "cylinder", one } }, { "gfx/misc/ombrixring" }, 0, 0, { Hit(WP_OMBRIX_WEAPON) }, false, nullptr },
        { "hit", [] { CG_MissileHitEffect(nullptr, WP_OMBRIX_WEAPON, wall, up); }, RANDOM_HIGH, 50,
          { { "sprite", one } }, { "gfx/misc/ombrixflare" }, 0, 0, { Hit(WP_OMBRIX_WEAPON) }, false, nullptr },
        { "taser", [] { FX_Weapon16Zap(end, muzzle); }, RANDOM_LOW, 50,
          { { "sprite", one }, { "line", one }, { "bolt", N(2) } },
          { "gfx/misc/blightning1", "gfx/misc/blightning2", "gfx/misc/blightning3", "gfx/misc/blightning4" }, 0, 0,
          {}, false, nullptr },
        { "black-and-white taser", [] { FX_Weapon16ZapAlt(end, muzzle); }, RANDOM_LOW, 50,
          { { "sprite", one }, { "line", one }, { "bolt", N(2) } },
          { "gfx/misc/bwlightning1", "gfx/misc/bwlightning2", "gfx/misc/bwlightning3", "gfx/misc/bwlightning4" }, 0,
          0, {}, false, nullptr },
        { "beam-in column", [] { FX_Team2Teleport(end); }, RANDOM_LOW, 50,
          { { "spawner", N(2) }, { "cylinder", one } }, { "gfx/misc/ombrixflare" }, 0, 0,
          { "sound/enemies/ombrix/ombrixbeam.wav" }, false, nullptr },
        { "recycling", [] { FX_Team2Recycle(end); }, RANDOM_HIGH, 50, { { "spawner", one } }, {}, 0, 0, {}, false,
          nullptr },
        // 8 long sparks at the bottom of the draw, 10 at its very top; then 4 or 5 short ones
        { "shield sparks, low", [] { FX_ShieldHitSparks(wall, up); }, RANDOM_LOW, 50, { { "trail", { 12, 13 } } },
          { "gfx/misc/spark" }, 1, 0, {}, false, nullptr },
        { "shield sparks, high", [] { FX_ShieldHitSparks(wall, up); }, RANDOM_HIGH, 50, { { "trail", { 14, 15 } } },
          { "gfx/misc/spark" }, 1, 0, {}, false, nullptr },
        { "shield flash", [] { FX_ShieldFlash(wall, up); }, RANDOM_LOW, 50, {}, {}, 1, 0, {}, false, nullptr },
        { "spark spurt", [] { FX_SparkSpurt(wall); }, RANDOM_LOW, 50, { { "trail", one } }, { "gfx/misc/spark" }, 0,
          0, {}, false, nullptr },
    });
}

// The rocket and the projectile measure the way from last frame's place, so these rows must pass
// moved. Ten units hold five steps of 2, each with a glow and a puff, which makes 10 sprites. A
// move of just 2 leaves none.
TEST_F(WeaponFamiliesTest, RobotRows) {
    // The rocket's explosion is the one row with pieces, 8 of them, and it plays two sounds, a
    // general one and the weapon's own. The last argument of the thruster turns on its smoke,
    // which adds a sprite and sometimes a trail. Missile(WP_NONE) merely supplies a zeroed entity,
    // whose debris spawner has to appear although no owner is set.
    Check({
        // 10 units since the last frame: a glow and a puff every 2 units
        { "rocket", [] { botrocketfunc(Missile(WP_BOT_ROCKET, 0, 0, 10)); }, RANDOM_LOW, 50,
          { { "sprite", N(10) } }, {}, 0, 0, {}, false, nullptr },
        { "rocket that has hardly moved", [] { botrocketfunc(Missile(WP_BOT_ROCKET, 0, 0, 2)); }, RANDOM_LOW, 50, {},
          {}, 0, 0, {}, false, nullptr },
        { "projectile", [] { botprojfunc(Missile(WP_BOT_ROCKET, 0, 0, 10)); }, RANDOM_HIGH, 50,
          { { "sprite", N(10) } }, {}, 0, 0, {}, false, nullptr },
        { "rocket explosion", [] { CG_MissileMissEffect(nullptr, WP_BOT_ROCKET, wall, up); }, RANDOM_LOW, 50, {}, {},
          1, 8, { "sound/weapons/explosions/metalexplode.wav", Hit(WP_BOT_ROCKET) }, false, nullptr },
        { "thruster without smoke", [] { FX_DroneThrusterFlame(wall, up, 0); }, RANDOM_LOW, 50,
          { { "cylinder", N(3) } }, { "gfx/misc/plasma" }, 0, 0, {}, false, nullptr },
        { "thruster with smoke", [] { FX_DroneThrusterFlame(wall, up, 1); }, RANDOM_HIGH, 50,
          { { "cylinder", { 0, 3 } }, { "sprite", one }, { "trail", { 0, 1 } } }, {}, 0, 0, {}, false, nullptr },
        { "drone laser", [] { FX_DroneLaserBeam(muzzle, end); }, RANDOM_LOW, 50,
          { { "line", N(2) }, { "sprite", N(2) }, { "curve", one } },
          { "gfx/effects/whitelaser", "gfx/misc/bigboom", "gfx/misc/sunny_flare" }, 0, 0, {}, false, nullptr },
        { "robot without an owner", [] { FX_RobotDeathDebris(Missile(WP_NONE)); }, RANDOM_LOW, 50,
          { { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
    });
}

// Both forge missiles behave alike on impact: a hit gives only the weapon's sound, and a miss
// gives the same sound with one quad for the projectile and two for the psychic bolt.
TEST_F(WeaponFamiliesTest, ForgeRows) {
    // The tendril's beam and rise only leave spawners behind. FX_TendrilPulse takes four vectors,
    // the form of function that a spawner calls, so the row calls it directly to see its quad and
    // two cylinders at once. The last two vectors may be null.
    Check({
        { "projectile", [] { forgeprojfunc(Missile(WP_FORGE_PROJ)); }, RANDOM_LOW, 50,
          { { "sprite", N(3) }, { "trail", one } },
          { "gfx/misc/sunny_flare", "gfx/misc/dkorangeparticle", "gfx/misc/whitering", "gfx/misc/orangetrail" }, 0,
          0, {}, false, nullptr },
        { "psychic bolt", [] { forgepsychfunc(Missile(WP_FORGE_PSYCH)); }, RANDOM_HIGH, 50,
          { { "sprite", one }, { "cylinder", one } }, { "gfx/misc/blueparticle", "gfx/misc/psychic_rings" }, 0, 0,
          {}, false, nullptr },
        { "projectile hit", [] { CG_MissileHitEffect(nullptr, WP_FORGE_PROJ, wall, up); }, RANDOM_LOW, 50, {}, {}, 0,
          0, { Hit(WP_FORGE_PROJ) }, false, nullptr },
        { "projectile miss", [] { CG_MissileMissEffect(nullptr, WP_FORGE_PROJ, wall, up); }, RANDOM_LOW, 50,
          { { "quad", one } }, { "gfx/misc/orangeparticle" }, 0, 0, { Hit(WP_FORGE_PROJ) }, false, nullptr },
        { "psychic hit", [] { CG_MissileHitEffect(nullptr, WP_FORGE_PSYCH, wall, up); }, RANDOM_LOW, 50, {}, {}, 0,
          0, { Hit(WP_FORGE_PSYCH) }, false, nullptr },
        { "psychic miss", [] { CG_MissileMissEffect(nullptr, WP_FORGE_PSYCH, wall, up); }, RANDOM_LOW, 50,
          { { "quad", N(2) } }, { "gfx/misc/blueparticle", "gfx/misc/whitering" }, 0, 0, { Hit(WP_FORGE_PSYCH) }, false, nullptr },
        { "tendril beam", [] { FX_TendrilBeam(muzzle, end); }, RANDOM_LOW, 50, { { "spawner", N(2) } }, {}, 0, 0, {},
          false, nullptr },
        { "tendril rise", [] { FX_TendrilRise(wall); }, RANDOM_LOW, 50, { { "spawner", one } }, {}, 0, 0, {}, false,
          nullptr },
        { "tendril pulse", [] { FX_TendrilPulse(end, up, nullptr, nullptr); }, RANDOM_LOW, 50,
          { { "quad", one }, { "cylinder", N(2) } }, { "gfx/effects/prifle_hit", "gfx/misc/plasma" }, 0, 0, {},
          false, nullptr },
    });
}

// What a miss shows depends on how near the viewer is. The wall is close to the view that the
// fixture sets up, so the miss is expected in full: 10 sprites, a quad and 10 trails.
TEST_F(WeaponFamiliesTest, ParasiteRows) {
    // A hit has more sprites than a miss, 15 against 10, but neither a quad nor trails, and both
    // play the weapon's own sound. The paused blob shows that its five sprites are all given up
    // when no time passes.
    Check({
        { "acid blob", [] { parasiteacidfunc(Missile(WP_PARASITE)); }, RANDOM_LOW, 50, { { "sprite", N(5) } },
          { "gfx/misc/spoo" }, 0, 0, {}, false, nullptr },
        { "acid blob, paused", [] { parasiteacidfunc(Missile(WP_PARASITE)); }, RANDOM_LOW, 0, {}, {}, 0, 0, {},
          false, nullptr },
        { "hit", [] { CG_MissileHitEffect(nullptr, WP_PARASITE, wall, up); }, RANDOM_HIGH, 50,
          { { "sprite", N(15) } }, { "gfx/misc/spoo" }, 0, 0, { Hit(WP_PARASITE) }, false, nullptr },
        { "miss seen close", [] { CG_MissileMissEffect(nullptr, WP_PARASITE, wall, up); }, RANDOM_LOW, 50,
          { { "sprite", N(10) }, { "quad", one }, { "trail", N(10) } },
          { "gfx/misc/steam", "gfx/misc/drop", "gfx/misc/spoo" }, 0, 0, { Hit(WP_PARASITE) }, false, nullptr },
    });
}

// The crossbow's miss leaves the same numbers of lines, trails and sprites as the rifle's, so its
// sound is what sets it apart. The two hits draw nothing and are heard only.
TEST_F(WeaponFamiliesTest, DesperadoAndPaladinRows) {
    // The rifle's ricochet must stay the first draw of its miss, because the seed settles that
    // one: another draw placed before it would change which of the six sounds these rows hear. The
    // low row calls FX_Weapon30Miss itself and the high one goes through the dispatcher, which
    // shows that WP_DESPERADO leads to the same effect.
    Check({
        { "rifle shot", [] { FX_Weapon30Shot(end, muzzle); }, RANDOM_LOW, 50, { { "line", one }, { "quad", one } },
          { "gfx/misc/spark", "gfx/misc/compression_ring" }, 0, 0, {}, false, nullptr },
        { "rifle hit", [] { FX_Weapon30Hit(wall); }, RANDOM_LOW, 50, {}, {}, 0, 0, { "sound/weapons/rifle/hit.wav" },
          false, nullptr },
        // the ricochet is the first draw: 0 picks the first, 0x7fff the sixth
        { "rifle miss, low", [] { FX_Weapon30Miss(wall, up); }, RANDOM_LOW, 50,
          { { "line", { 9, 12 } }, { "trail", { 1, 2 } }, { "sprite", one } }, { "gfx/misc/spark", "gfx/misc/steam" },
          0, 0, { "sound/weapons/rifle/ric1.wav" }, false, nullptr },
        { "rifle miss, high", [] { CG_MissileMissEffect(nullptr, WP_DESPERADO, wall, up); }, RANDOM_HIGH, 50,
          { { "line", { 9, 12 } }, { "trail", { 1, 2 } }, { "sprite", one } }, {}, 0, 0,
          { "sound/weapons/rifle/ric6.wav" }, false, nullptr },
        { "crossbow bolt", [] { paladinfunc(Missile(WP_PALADIN)); }, RANDOM_LOW, 50,
          { { "sprite", one }, { "trail", one }, { "cylinder", one } },
          { "gfx/misc/dkorangeparticle", "gfx/misc/orangetrail", "gfx/effects/whitelaser" }, 0, 0, {}, false,
          nullptr },
        { "crossbow hit", [] { CG_MissileHitEffect(nullptr, WP_PALADIN, wall, up); }, RANDOM_LOW, 50, {}, {}, 0, 0,
          { Hit(WP_PALADIN) }, false, nullptr },
        { "crossbow miss", [] { CG_MissileMissEffect(nullptr, WP_PALADIN, wall, up); }, RANDOM_LOW, 50,
          { { "line", { 9, 12 } }, { "trail", { 1, 2 } }, { "sprite", one } }, {}, 0, 0,
          { "sound/weapons/crossbow/miss.wav" }, false, nullptr },
    });
}

// The beam-out and the materialising item get no entity and must still leave their spawner and
// sound, so these effects cannot rely on having one.
TEST_F(WeaponFamiliesTest, TransporterRows) {
    // The second argument of FX_Team10Teleport is the direction: 0 arrives, with a line and 9
    // sprites, and 2 leaves, with 32 sprites and no line. The velquor pair differs in a similar
    // way: arriving leaves a spawner beside the two lines, leaving puts 40 sprites there at once.
    // The fade bolt has the four-vector form of a spawner's function and runs from end to farEnd,
    // 150 units.
    Check({
        { "beam-in", [] { FX_PlayerBeamIn(Missile(WP_NONE), end); }, RANDOM_LOW, 50, { { "spawner", one } }, {}, 0,
          0, { "sound/world/transporter.wav" }, false, nullptr },
        { "beam-out", [] { FX_PlayerBeamOut(nullptr, end); }, RANDOM_LOW, 50, { { "spawner", one } }, {}, 0, 0,
          { "sound/world/transporter.wav" }, false, nullptr },
        { "item materialising", [] { FX_ItemMaterialize(nullptr, end); }, RANDOM_LOW, 50, { { "spawner", one } }, {},
          0, 0, { "sound/movers/switches/replicator.wav" }, false, nullptr },
        { "velquor teleport in", [] { FX_Team9TeleportIn(end); }, RANDOM_LOW, 50,
          { { "spawner", one }, { "line", N(2) } }, { "gfx/misc/blueparticle" }, 0, 0, {}, false, nullptr },
        { "velquor teleport out", [] { FX_Team9TeleportOut(end); }, RANDOM_HIGH, 50,
          { { "sprite", N(40) }, { "line", N(2) } }, {}, 0, 0, {}, false, nullptr },
        { "7394 in", [] { FX_Team10Teleport(end, 0); }, RANDOM_LOW, 50, { { "line", one }, { "sprite", N(9) } },
          { "gfx/effects/species_portal", "gfx/effects/portal_flare" }, 0, 0,
          { "sound/enemies/species7394/7394in.wav" }, false, nullptr },
        { "7394 out", [] { FX_Team10Teleport(end, 2); }, RANDOM_HIGH, 50, { { "sprite", N(32) } },
          { "gfx/effects/portal_flare" }, 0, 0, { "sound/enemies/species7394/7394out.wav" }, false, nullptr },
        { "forge fade sparks", [] { FX_Team12FadeSparks(end); }, RANDOM_LOW, 50, { { "spawner", N(36) } }, {}, 0, 0,
          {}, false, nullptr },
        { "forge fade bolt", [] { FX_Team12FadeBolt(end, farEnd, nullptr, nullptr); }, RANDOM_HIGH, 50,
          { { "bolt", { 1, 2 } }, { "sprite", N(2) } }, { "gfx/effects/electric_or", "gfx/misc/orangeparticle" }, 0,
          0, {}, false, nullptr },
        { "forge fade ring", [] { FX_Team12FadeRing(end); }, RANDOM_LOW, 50, { { "cylinder", one } },
          { "gfx/misc/dkorangeparticle" }, 0, 0, { "sound/movers/armytransin.mp3" }, false, nullptr },
    });
}

// These effects end a creature and take no entity, only a place and at most a direction or a
// number.
TEST_F(WeaponFamiliesTest, CreatureFateRows) {
    // The spark column's 1300 gives 13 lines, one for each 100, so another value in this row needs
    // another count. The blast ring is mostly spawners, 32 of them around two cylinders.
    // FX_DeathSparkBurst has a spawner's four-vector form and is called directly with nothing but
    // a position. The paused mine must leave nothing at all, not even an explosion.
    Check({
        { "electric burst", [] { FX_Team9ElectricBurst(wall, up, 1); }, RANDOM_LOW, 50,
          { { "sprite", N(2) }, { "bolt", { 1, 2 } } }, {}, 0, 0, {}, false, nullptr },
        { "injector puff", [] { FX_InjectorPuff(wall, up, 0); }, RANDOM_HIGH, 50, { { "sprite", N(20) } },
          { "gfx/misc/steam" }, 0, 0, {}, false, nullptr },
        { "spark column", [] { FX_DeathSparkColumn(end, 1300); }, RANDOM_LOW, 50,
          { { "line", N(13) }, { "spawner", one } }, {}, 0, 0, {}, false, nullptr },
        { "blast ring", [] { FX_DeathBlastRing(end); }, RANDOM_LOW, 50,
          { { "cylinder", N(2) }, { "spawner", N(32) } }, { "gfx/misc/detpack3" }, 0, 0,
          { "sound/weapons/explosions/explode5.wav" }, false, nullptr },
        { "spark burst", [] { FX_DeathSparkBurst(end, nullptr, nullptr, nullptr); }, RANDOM_HIGH, 50,
          { { "sprite", N(4) } }, { "gfx/misc/yellowparticle" }, 0, 0, {}, false, nullptr },
        { "mine, paused", [] { FX_Team9MineExplode(wall); }, RANDOM_LOW, 0, {}, {}, 0, 0, {}, false, nullptr },
    });
}
