// Entity events: which snapshot entities fire, and what each event turns into (sounds on their
// channels, effects with their points, the view's step and landing offsets, the pickup, the
// writes into the shared server entities), and how bad event numbers and parameters end.
#include "ents_fixture.h"
#include "shared/q_normals.h"

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The item table holds plain char pointers, so literals need the cast; the text must not be
// written through them.
char *Text(const char *s) { return const_cast<char *>(s); }

// One play call reduced to what the tests compare, with the sound's name in place of its handle.
struct startedSound {
    int entity, channel;
    std::string name;
    bool placed;   // started at a point rather than following the entity
    bool operator==(const startedSound &o) const {
        return entity == o.entity && channel == o.channel && name == o.name && placed == o.placed;
    }
};
// Lets a failed comparison print the sound in readable form.
std::ostream &operator<<(std::ostream &out, const startedSound &s) {
    return out << "{" << s.entity << ", " << s.channel << ", " << s.name << (s.placed ? ", at a point}" : "}");
}

// Builds a point in the form the effect recorder keeps, so that whole lists of points can be
// compared with ==. That comparison is exact, without any float tolerance.
std::vector<float> V(float x, float y, float z) { return { x, y, z }; }

// Most tests raise an event straight on the handler and then read three places: the host's call
// log for sounds, fxRequests for effects, and the fields of cg and the entities. These pile up
// within a test, so a test that raises several events clears the log or the requests in between.
// Entity 0 is the player; 5 and others stand for anyone else.
class EventsTest : public EntsTest {
protected:
    // The point is passed to the handler as an argument while set-up leaves the server entities'
    // origins at zero, so a result at P shows that the argument was used.
    const vec3_t P = { 10, 20, 30 };
    std::vector<itemEntry_t> itemsBefore{ itemList, itemList + MAX_ITEM_ROWS };

    void SetUp() override {
        EntsTest::SetUp();
        // The base set-up has zeroed the server entities, numbers included. Some sounds are
        // expected on another entity, such as an event's owner, so each gets its own number back.
        for (int n = 0; n < 64; n++)
            entities[n].state.number = n;
        // A player state left by an earlier test would affect weapon switching and the view, so it
        // starts out empty.
        cg.predictedPlayerState = playerState{};
        cg.snap->ps.clientNum = 0;
        // Every test starts from these settings: footsteps on, first person, full speed, no debug
        // output. A test may therefore change them and leave them changed.
        SetCvar("cg_footsteps", "1");
        SetCvar("cg_thirdPerson", "0");
        SetCvar("timescale", "1");
        SetCvar("cg_debugevents", "0");
        SetCvar("cg_autoswitch", "1");
        host.Forget();
    }
    void TearDown() override {
        std::copy(itemsBefore.begin(), itemsBefore.end(), itemList);
        EntsTest::TearDown();
    }

    // Only the client entity's number is set. Nothing enters a snapshot, and the server entity is
    // left as the test made it.
    centity_t &Ent(int n) {
        centity_t &c = cg_entities[n];
        c.currentState.number = n;
        return c;
    }
    // Raises the event on entity n as the handler sees it, at P.
    void Raise(int n, int event, int parm = 0) {
        centity_t &c = Ent(n);
        c.currentState.event = event;
        c.currentState.eventParm = parm;
        // The handler is called directly, without the check for a changed event field, so a test
        // may raise the same event many times over.
        CG_EntityEvent(&c, P);
    }

    // Play calls carry only a handle, so the names are recovered from the registrations in the
    // same log. A sound registered before the last host.Forget() would come out with an empty
    // name.
    std::vector<startedSound> Sounds() const {
        std::map<intptr_t, std::string> names;
        for (const std::string &name : host.Texts(CG_S_REGISTER_SFX))
            names[host.HandleOf(name)] = name;
        std::vector<startedSound> out;
        // The words of a play call are its origin, entity, channel and handle; a null origin means
        // that the sound follows the entity.
        for (const fakeCgameCall &c : host.calls)
            if (c.call == CG_S_PLAY_SOUND)
                out.push_back({ int(c.words[1]), int(c.words[2]), names[c.words[3]], c.words[0] != 0 });
        return out;
    }
};

// The complete list of sounds is compared, so an extra sound fails a row and an empty list demands
// silence.
TEST_F(EventsTest, SoundEventsPlayTheirSoundOnTheirChannel) {
    struct Case { int event, parm, count; std::vector<startedSound> sounds; const char *why; } cases[] = {
        { 10, 0, 0, { { 5, 0, "sound/player/land1.wav", false } }, "a short fall lands" },
        { 14, 0, 0, { { 5, 0, "sound/player/watr_in.wav", false } }, "into water" },
        { 15, 0, 0, { { 5, 0, "sound/player/watr_out.wav", false } }, "out of water" },
        { 16, 0, 0, { { 5, 0, "sound/player/watr_un.wav", false } }, "under water" },
        { 20, 0, 0, { { 5, 0, "sound/weapons/change.wav", false } }, "weapon change" },
        { 27, 0, 0, { { 5, 0, "sound/movers/velquortransporter.wav", false } }, "beam-in without count" },
        { 27, 0, 1, { { 5, 0, "sound/enemies/quelians/appear.wav", false } }, "a count picks the other sound" },
        { 28, 0, 0, { { 5, 0, "sound/ambience/velquor/intovelquor.wav", false } }, "beam-out" },
        { 33, 0, 0, { { 5, 0, "sound/weapons/glauncher/alt_stick.wav", false } }, "a grenade sticks" },
        { 64, 0, 0, { { 5, 0, "sound/enemies/ombrix/ombrixrecycle.wav", false } }, "recycling" },
        { 113, 0, 0, { { 5, 0, "sound/enemies/kral/transout.wav", false } }, "kral beaming out" },
        { 37, 0, 0, {}, "EV_ZELTOR does nothing" },
        { 38, 0, 0, {}, "neither do 38 and 39" },
    };
    for (const Case &c : cases) {
        host.Forget();
        // The count is written for each row, so the 1 that picks the other beam-in sound does not
        // carry over into the next.
        entities[5].count = c.count;
        Raise(5, c.event, c.parm);
        EXPECT_EQ(Sounds(), c.sounds) << c.why;
    }
}

// A null prefix stands for silence. Plain and metal steps need the player, first person and
// footsteps switched on; splashes need only the last.
TEST_F(EventsTest, FootstepsBySurfaceOnlyForThePlayerInFirstPerson) {
    struct Case { int entity, event; const char *footsteps, *third; const char *prefix; const char *why; } cases[] = {
        { 0, 1, "1", "0", "sound/player/footsteps/step", "plain ground" },
        { 0, 2, "1", "0", "sound/player/footsteps/clank", "metal" },
        { 0, 1, "0", "0", nullptr, "footsteps switched off" },
        { 0, 1, "1", "1", nullptr, "in third person the body's own sounds step" },
        { 7, 2, "1", "0", nullptr, "another entity's footsteps are not played here" },
        { 7, 3, "1", "1", "sound/player/footsteps/splash", "splashes play for anyone" },
        { 0, 5, "0", "0", nullptr, "but only with footsteps on" },
    };
    for (const Case &c : cases) {
        SetCvar("cg_footsteps", c.footsteps);
        SetCvar("cg_thirdPerson", c.third);
        // The variant is picked at random, so several seeds are tried; each must stay within 1 to
        // 4.
        for (int seed = 1; seed <= 8; seed++) {
            host.Forget();
            srand(unsigned(seed));
            Raise(c.entity, c.event);
            const std::vector<startedSound> s = Sounds();
            if (!c.prefix) {
                EXPECT_TRUE(s.empty()) << c.why;
                continue;
            }
            ASSERT_EQ(s.size(), 1u) << c.why;
            EXPECT_EQ(s[0].channel, 6) << c.why;
            EXPECT_EQ(s[0].entity, c.entity);
            const std::string &name = s[0].name;
            // Searching backwards from position 0 can match only at the very start of the name.
            ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
            // The number follows the prefix: for a name like step3.wav, atoi reads 3 and stops at
            // the dot. Without a digit it gives 0, which fails the lower bound.
            const int variant = atoi(name.c_str() + strlen(c.prefix));
            EXPECT_GE(variant, 1) << name;
            EXPECT_LE(variant, 4) << name;
        }
    }
}

// Every possible source of a point holds different numbers, so the expected list shows which
// source each argument comes from and in what order. Event 59, for one, takes the second origin
// before the event's own place.
TEST_F(EventsTest, EffectEventsPassTheirPoints) {
    // The entity's second origin, its angles and the direction its parameter names.
    const int parm = 5;
    vec3_t d;
    // The expected direction comes from the same normal table that the parameter indexes, so no
    // rounded copy of it can differ.
    Vec3_FromNormalIndex(parm, d);
    const std::vector<float> p = V(10, 20, 30), o2 = V(1, 2, 3), a = V(0, 90, 0), dir = V(d[0], d[1], d[2]);
    const std::vector<float> fxA = V(4, 5, 6), fxB = V(7, 8, 9);
    // An empty inner list, as for event 70, expects a point recorded without coordinates.
    struct Case { int event; std::string what; std::vector<std::vector<float>> points; } cases[] = {
        { 26, "FX_Team2Teleport", { p } },
        { 40, "FX_Weapon2Shot", { p, o2 } },
        { 41, "FX_Weapon2AltShot", { p, o2 } },
        { 42, "FX_Weapon2Hit", { p } },
        { 43, "FX_Weapon2Miss", { p, dir } },
        { 45, "FX_Weapon3Shot", { p, o2, dir } },
        { 47, "FX_Weapon3Impact", { p, dir } },
        { 50, "FX_Weapon3AltImpact", { p, dir } },
        { 55, "FX_Weapon6ShrapnelExplode", { p, fxA } },
        { 56, "FX_Weapon6Shrapnel", { p, o2, fxA } },
        { 57, "FX_FlareImpact", { p, dir } },
        { 58, "FX_Weapon9Miss", { p, dir } },
        { 59, "FX_Weapon7Shot", { o2, p, fxA } },
        { 61, "FX_FlareImpact", { p, dir } },
        { 65, "FX_Weapon16Zap", { p, o2 } },
        { 69, "FX_Weapon30Miss", { p, dir } },
        { 70, "FX_Weapon21Explode", { p, {} } },
        { 77, "FX_Weapon10AltMiss", { p, dir } },
        { 84, "FX_ElecFireSparks", { p, a } },
        { 100, "FX_Team11BeamGlow", { fxA, fxB } },
        { 103, "FX_Team9MineExplode", { p } },
    };
    // These two points belong to the server entity, while the second origin and the angles below
    // belong to the client's state.
    entities[5].pos1[0] = 4, entities[5].pos1[1] = 5, entities[5].pos1[2] = 6;
    entities[5].pos2[0] = 7, entities[5].pos2[1] = 8, entities[5].pos2[2] = 9;
    VectorSet(Ent(5).currentState.origin2, 1, 2, 3);
    VectorSet(Ent(5).currentState.angles, 0, 90, 0);
    for (const Case &c : cases) {
        fxRequests.clear();
        Raise(5, c.event, parm);
        // Exactly one request is allowed, so an event that also started a second effect would fail
        // here.
        ASSERT_EQ(fxRequests.size(), 1u) << c.event;
        EXPECT_EQ(fxRequests[0].what, c.what) << c.event;
        EXPECT_EQ(fxRequests[0].points, c.points) << c.what;
    }
}

// The server entity's fields are filled once and serve all the events below, so each block only
// clears the requests and raises its own event. The weapon of the last block is the exception: it
// is read from the client state.
TEST_F(EventsTest, EffectEventsReadTheServerEntity) {
    gentity &s = entities[5];
    s.radius = 6;
    s.speed = 3;
    s.count = 1;
    s.material = 2;
    s.spawnflags = 2;
    s.thinkTime = 1234;
    // The difference to P is (0, 0, 100), which normalises to (0, 0, 1), the direction that the
    // chunks and the smoke must show.
    VectorSet(Ent(5).currentState.origin2, 10, 20, 130);   // straight above P

    fxRequests.clear();
    Raise(5, 65);
    EXPECT_EQ(Requests("FX_Weapon16ZapAlt").size(), 1u) << "a count of 1 zaps with the other pictures";

    fxRequests.clear();
    Raise(5, 93);
    auto chunks = Requests("CG_Chunks");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].points[1], V(0, 0, 1)) << "the unit vector towards the second origin";
    EXPECT_EQ(chunks[0].values, (std::vector<float>{ 5, 1, 2, 0, 3, 0.6f }));

    fxRequests.clear();
    Raise(5, 82);
    ASSERT_EQ(fxRequests.size(), 1u);
    EXPECT_EQ(fxRequests[0].what, "FX_DripFall gfx/misc/oildrop") << "spawnflag 2 drips oil";
    // The 1234 is the entity's think time, handed on unchanged.
    EXPECT_EQ(fxRequests[0].values, (std::vector<float>{ 1234, 12 }));

    fxRequests.clear();
    Raise(5, 87);
    auto smoke = Requests("FX_SmokePuff gfx/misc/smoke");
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0].points[1], V(0, 0, 1)) << "the smoke rises towards the second origin";
    EXPECT_EQ(smoke[0].values, (std::vector<float>{ 8, 6, 24 })) << "flags 8, the entity's radius as size, speed 24";

    fxRequests.clear();
    // Only the presence of an activator matters here; entity 9 itself is left blank.
    s.activator = &entities[9];
    Raise(5, 91);
    ASSERT_EQ(Requests("FX_LaserBeam").size(), 1u);
    EXPECT_EQ(Requests("FX_LaserBeam")[0].values, std::vector<float>{ 1 }) << "an activator switches it on";

    fxRequests.clear();
    Ent(5).currentState.weapon = 7;
    Raise(5, 108, 0);
    ASSERT_EQ(Requests("CG_MissileHitEffect").size(), 1u);
    EXPECT_EQ(Requests("CG_MissileHitEffect")[0].values, (std::vector<float>{ 5, 7 })) << "entity and weapon";
}

// With spawnflag 2 the sound is fixed, so one raise is enough. Without it the sound is drawn at
// random, and the seeds below check that each draw stays within the allowed names.
TEST_F(EventsTest, ExplosionSoundsFollowTheSpawnflags) {
    gentity &s = entities[5];
    s.spawnflags = 2;
    Raise(5, 85);
    EXPECT_EQ(Sounds(), (std::vector<startedSound>{ { 5, 3, "sound/weapons/explosions/explode12.wav", true } }));

    s.spawnflags = 0;
    for (int seed = 1; seed <= 6; seed++) {
        host.Forget();
        srand(unsigned(seed));
        Raise(5, 86);
        const auto sounds = Sounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].channel, 0);
        EXPECT_TRUE(sounds[0].placed) << "explosions sound where they are";
        EXPECT_TRUE(sounds[0].name == "sound/weapons/explosions/explode10.wav" ||
                    sounds[0].name == "sound/weapons/explosions/explode11.wav" ||
                    sounds[0].name == "sound/weapons/explosions/explode15.wav")
            << sounds[0].name;
    }
    // The spark has six variants, so more seeds are tried than for the three explosions above.
    for (int seed = 1; seed <= 20; seed++) {
        host.Forget();
        srand(unsigned(seed));
        Raise(5, 78);
        const auto sounds = Sounds();
        ASSERT_EQ(sounds.size(), 1u);
        const int n = atoi(sounds[0].name.c_str() + strlen("sound/ambience/spark"));
        EXPECT_TRUE(n >= 1 && n <= 6) << sounds[0].name;
        EXPECT_EQ(sounds[0].channel, 6);
    }
}

// The sound plays for whoever picks the item up, but only entity 0 may write the pickup fields
// that the HUD reads.
TEST_F(EventsTest, ItemPickupPlaysItsSoundAndTellsTheHudForThePlayer) {
    itemList[5] = itemEntry_t{};
    itemList[5].classname = Text("item_hypo");
    itemList[5].pickupSound = Text("sound/items/pickup.wav");
    // An empty string, unlike the named sound above, must lead to no play call, yet the pickup
    // itself still counts.
    itemList[6] = itemEntry_t{};
    itemList[6].pickupSound = Text("");
    cg.time = 4321;

    Raise(9, 18, 5);
    EXPECT_EQ(Sounds(), (std::vector<startedSound>{ { 9, 0, "sound/items/pickup.wav", false } }));
    EXPECT_EQ(cg.pickupItem, 0) << "someone else's pickup is not the HUD's";

    host.Forget();
    Raise(0, 18, 5);
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(cg.pickupItem, 5);
    EXPECT_EQ(cg.pickupTime, 4321);
    EXPECT_EQ(cg.pickupPulseTime, 4321);

    host.Forget();
    Raise(0, 18, 6);
    EXPECT_TRUE(Sounds().empty()) << "an empty pickup sound plays nothing";
    EXPECT_EQ(cg.pickupItem, 6);

    // Index 0 counts as no item, and the others lie below or beyond the table. Each must be turned
    // away before the table is read, which leaves neither a host call nor a pickup.
    for (int bad : { 0, -1, 39, 40, 1 << 20 }) {
        cg.pickupItem = 0;
        host.Forget();
        Raise(0, 18, bad);
        EXPECT_TRUE(host.calls.empty()) << bad;
        EXPECT_EQ(cg.pickupItem, 0) << "item " << bad << " is outside the table";
    }
}

// CG_ItemPickup is called directly, as the choice depends only on the setting, the item's weapon
// number and the weapon in hand. Better means a higher number: 5 replaces 3, but 8 does not
// replace 9.
TEST_F(EventsTest, WeaponPickupsSwitchAsConfigured) {
    struct Case { const char *autoswitch; int weapon, current; bool switches; const char *why; } cases[] = {
        { "1", 5, 3, true, "a better weapon is taken up" },
        { "1", 3, 5, false, "a lesser one is not" },
        { "1", 5, 5, false, "nor the same" },
        { "1", 8, 3, false, "weapons 6 and 8 wait for the player under 1" },
        { "1", 6, 3, false, "" },
        { "2", 8, 3, true, "under 2 they switch too" },
        { "2", 8, 9, false, "but only upwards" },
        { "2", 13, 1, false, "13 and 14 never switch" },
        { "1", 14, 1, false, "" },
        { "0", 9, 1, false, "auto-switch off" },
        { "3", 9, 1, false, "any other value never switches" },
    };
    itemList[7] = itemEntry_t{};
    itemList[7].itemType = IT_WEAPON;
    for (const Case &c : cases) {
        SetCvar("cg_autoswitch", c.autoswitch);
        itemList[7].itemTag = c.weapon;
        cg.predictedPlayerState.weapon = c.current;
        // The selection starts at the weapon in hand and its time at 0, so a change in either can
        // only come from this row's pickup.
        cg.weaponSelect = c.current;
        cg.weaponSelectTime = 0;
        cg.time = 5000;
        CG_ItemPickup(7);
        EXPECT_EQ(cg.weaponSelect, c.switches ? c.weapon : c.current) << c.why;
        EXPECT_EQ(cg.weaponSelectTime, c.switches ? 5000 : 0) << c.why;
    }
    // Tag 9 under setting 2 would replace weapon 3 if the item were a weapon, so only its type
    // holds the switch back.
    itemList[7].itemType = IT_AMMO;
    itemList[7].itemTag = 9;
    SetCvar("cg_autoswitch", "2");
    cg.predictedPlayerState.weapon = cg.weaponSelect = 3;
    CG_ItemPickup(7);
    EXPECT_EQ(cg.weaponSelect, 3) << "ammunition is no weapon";
}

// The events from 6 on stand for steps of growing height: 6 is 4 units, 7 is 8 and 9 is 16. A
// step's offset fades over 200 ms, and a new step adds to what is left.
TEST_F(EventsTest, StepsSmoothTheViewOnlyWhenSlowedDown) {
    SetCvar("timescale", "0.5");
    cg.time = 1000;
    Raise(0, 9);   // 16 units
    EXPECT_FLOAT_EQ(cg.stepChange, 16);
    EXPECT_EQ(cg.stepTime, 1000);
    cg.time = 1100;
    // After 100 of the 200 ms, 8 of the 16 units are left, and the new 8 bring the offset back to
    // 16.
    Raise(0, 7);   // 8 units, half of the last step still left
    EXPECT_FLOAT_EQ(cg.stepChange, 16);

    cg.time = 2000;
    // The first step starts afresh at 16. Ten ms later 15.2 is left and the sum is 31.2; after
    // another ten, 29.64 + 16 would be 45.64, which is cut to 32.
    for (int k = 0; k < 3; k++) {
        cg.time += 10;
        Raise(0, 9);
    }
    EXPECT_FLOAT_EQ(cg.stepChange, 32) << "quick steps never push the view more than 32 units";

    cg.time = 5000;
    Raise(0, 6);
    EXPECT_FLOAT_EQ(cg.stepChange, 4) << "a step after 200 ms starts afresh";

    // Zeroed, so that any offset found afterwards must come from the raises below.
    cg.stepChange = 0;
    cg.stepTime = 0;
    Raise(5, 9);
    EXPECT_FLOAT_EQ(cg.stepChange, 0) << "another entity's steps leave the view alone";
    SetCvar("timescale", "1");
    Raise(0, 9);
    EXPECT_FLOAT_EQ(cg.stepChange, 0) << "at full speed no step offset is recorded";
}

// The three falls push the view down by 8, 16 and 24 units, for the player alone.
TEST_F(EventsTest, FallsLandTheViewOfThePlayer) {
    struct Case { int event; float offset; } cases[] = { { 10, -8 }, { 11, -16 }, { 12, -24 } };
    for (const Case &c : cases) {
        // The clock moves on for each row, so the landing time cannot be one left by the row
        // before.
        cg.time += 100;
        cg.landChange = 0;
        Raise(0, c.event);
        EXPECT_FLOAT_EQ(cg.landChange, c.offset) << c.event;
        EXPECT_EQ(cg.landTime, cg.time);
        cg.landChange = 0;
        Raise(5, c.event);
        EXPECT_FLOAT_EQ(cg.landChange, 0) << "another entity falls without moving the view";
    }
    // The pain time is kept on the falling entity itself, so it is written even for one whose fall
    // leaves the view alone.
    cg.time = 7000;
    Raise(5, 12);
    EXPECT_EQ(cg_entities[5].painTime, 7000) << "a far fall counts as pain";
}

// The wait counts from the last pain that was accepted. The one refused at 10400 does not restart
// it, so at 10500 exactly 500 ms have passed and that is enough. The side flips only with an
// accepted pain, from 0 to 1 and back to 0.
TEST_F(EventsTest, PainSoundsWaitHalfASecond) {
    cg.time = 10000;
    cg_entities[5].painTime = 0;
    cg_entities[5].painSide = 0;
    Raise(5, 104, 40);
    EXPECT_EQ(cg_entities[5].painTime, 10000);
    EXPECT_EQ(cg_entities[5].painSide, 1);
    cg.time = 10400;
    Raise(5, 104, 40);
    EXPECT_EQ(cg_entities[5].painTime, 10000) << "a second pain 400 ms later stays quiet";
    EXPECT_EQ(cg_entities[5].painSide, 1);
    cg.time = 10500;
    Raise(5, 104, 40);
    EXPECT_EQ(cg_entities[5].painSide, 0) << "after 500 ms the body flinches the other way";
}

TEST_F(EventsTest, GeneralSoundsByIndex) {
    // Replaces the fixture's 666, so the number checked below belongs to this test.
    cgLevel.soundPrecache[6] = 66;
    // All three are raised on entity 5. Event 36 must still play on entity 0, and event 34 must
    // pass its 77 through without looking it up.
    struct Case { int event, parm, entity; const char *why; } cases[] = {
        { 35, 6, 5, "the level's sound 6 on the entity" },
        { 36, 6, 0, "a global sound plays on the player" },
        { 34, 77, 5, "a brush model's sound travels as its handle" },
    };
    for (const Case &c : cases) {
        host.Forget();
        Raise(5, c.event, c.parm);
        ASSERT_EQ(host.Count(CG_S_PLAY_SOUND), 1) << c.why;
        const fakeCgameCall &call = host.calls.back();
        EXPECT_EQ(call.words[1], c.entity) << c.why;
        EXPECT_EQ(call.words[2], 0) << c.why;
        EXPECT_EQ(call.words[3], c.event == 34 ? 77 : 66) << c.why;
    }
    // An index outside the sound table is passed over in silence and does not stop the game,
    // unlike an unknown event number.
    for (int bad : { -1, 256, 1 << 24 }) {
        host.Forget();
        Raise(5, 35, bad);
        Raise(5, 36, bad);
        EXPECT_EQ(host.Count(CG_S_PLAY_SOUND), 0) << "sound index " << bad << " names no sound";
    }
}

// Both effects leave their mark twice where there is a client: as a bit in the entity's state and
// as an end time in the client's matching powerup slot.
TEST_F(EventsTest, ForgeFadeAndKralBeamingMarkTheServerEntities) {
    gameClient_t client{};
    gentity &s = entities[5];
    cg.time = 3000;
    Raise(5, 30, 0);
    EXPECT_TRUE(host.calls.empty()) << "a fade without a client does nothing";

    s.client = &client;
    Raise(5, 30, 0);
    EXPECT_EQ(Sounds(), (std::vector<startedSound>{ { 5, 0, "sound/enemies/remove.wav", true } }));
    // Bit 0x100 is 1 << 8 and belongs to powerup slot 8, which runs for 2000 ms from 3000 to 5000.
    EXPECT_EQ(s.state.powerups & 0x100, 0x100);
    EXPECT_EQ(client.ps.powerups[8], 5000);
    // The parameter picks the stage of the fade: 0 was the sound and the marks, 1 gives the sparks
    // and 7 the ring.
    fxRequests.clear();
    Raise(5, 30, 1);
    Raise(5, 30, 7);
    ASSERT_EQ(fxRequests.size(), 2u);
    EXPECT_EQ(fxRequests[0].what, "FX_Team12FadeSparks");
    EXPECT_EQ(fxRequests[1].what, "FX_Team12FadeRing");

    // Beaming out marks the event's owner.
    gentity &owner = entities[8];
    // The event is raised on entity 6, but the marks must land on the entity that owns it.
    entities[6].owner = &owner;
    // The flag set beforehand must be gone afterwards: the owner's flags are replaced as a whole
    // and not added to.
    owner.state.eFlags = 0x1;
    Raise(6, 113);
    EXPECT_EQ(owner.stateTime, 3000);
    EXPECT_EQ(owner.state.eFlags, 0x1000000);
    EXPECT_EQ(owner.delay, 4000);
    gameClient_t ownerClient{};
    owner.client = &ownerClient;
    // With a client the mark goes into powerup slot 3, whose bit is 1 << 3 = 8, and it ends 1000
    // ms after the current time.
    Raise(6, 113);
    EXPECT_EQ(owner.state.powerups & 8, 8);
    EXPECT_EQ(ownerClient.ps.powerups[3], 4000);
}

// Entity 6 carries the event and entity 8, its owner, is the one that disintegrates. The parameter
// is the kind and doubles as the powerup slot: kind 5 sets bit 1 << 5 = 32 and ends slot 5 at 1000
// + 2000 = 3000.
TEST_F(EventsTest, DisintegrationByKindAndTeam) {
    gentity &owner = entities[8];
    gentity &te = entities[6];
    te.owner = &owner;
    // A value other than zero, so that it shows when the event clears the contents.
    te.contents = 1;
    cg.time = 1000;

    Raise(6, 114, 7);
    EXPECT_EQ(owner.stateTime, 0) << "kind 7 does nothing";
    Raise(6, 114, 14);
    EXPECT_EQ(owner.state.eFlags, 0x20000000) << "an owner without a client shows the kind's flags";
    EXPECT_EQ(owner.delay, 3000);
    EXPECT_EQ(owner.stateTime, 1000);

    // The sound's first number tells who makes it: 8 is the owner, 6 the entity that carries the
    // event.
    struct Case { int kind, team; startedSound sound; int contents; bool sparks; const char *why; } cases[] = {
        { 5, 1, { 8, 3, "sound/weapons/prifle/disint.wav", false }, 0, true, "the crew cry out themselves" },
        { 12, 3, { 6, 0, "sound/weapons/prifle/disint2.wav", false }, 0, false, "others crumble where they were" },
        { 5, 3, { 6, 0, "sound/weapons/prifle/disint2.wav", false }, 0, false, "parasites raise no sparks" },
        { 12, 12, { 6, 3, "sound/weapons/prifle/disint3.wav", false }, 0, false, "forge creatures hiss" },
        { 12, 11, { 6, 0, "sound/weapons/prifle/disint2.wav", false }, 1, false, "bots keep their contents" },
    };
    for (const Case &c : cases) {
        gameClient_t client{};
        client.playerTeam = c.team;
        // The owner is wiped for each row, since powerup bits from the row before would spoil the
        // exact comparison. That also clears its number, which is therefore set again.
        owner = gentity{};
        owner.state.number = 8;
        owner.client = &client;
        te.contents = 1;
        host.Forget();
        fxRequests.clear();
        Raise(6, 114, c.kind);
        EXPECT_EQ(Sounds(), std::vector<startedSound>{ c.sound }) << c.why;
        EXPECT_EQ(owner.state.powerups, 1 << c.kind) << c.why;
        EXPECT_EQ(client.ps.powerups[c.kind], 3000) << c.why;
        EXPECT_EQ(te.contents, c.contents) << c.why;
        EXPECT_EQ(Requests("FX_DeathSparkColumn").size(), c.sparks ? 1u : 0u) << c.why;
        // The client lives only for this turn of the loop, so the owner must not keep a pointer to
        // it.
        owner.client = nullptr;
    }

    // A bot dies in chunks and notes when; without an NPC record there is nothing to note.
    gameClient_t bot{};
    bot.playerTeam = 11;
    npcInfo_t npc{};
    owner = gentity{};
    owner.state.number = 8;
    owner.client = &bot;
    owner.NPC = &npc;
    fxRequests.clear();
    Raise(6, 114, 11);
    EXPECT_EQ(npc.deathHandlingTime, 1000);
    EXPECT_EQ(Requests("FX_DeathBodyChunks").size(), 1u);
    EXPECT_EQ(Requests("FX_DeathBlastRing").size(), 1u);
    EXPECT_EQ(bot.ps.powerups[11], 3000);
    // The same death again without the record: it has to run through without reading the null
    // pointer.
    owner.NPC = nullptr;
    Raise(6, 114, 11);

    te.owner = nullptr;
    fxRequests.clear();
    Raise(6, 114, 11);
    EXPECT_TRUE(fxRequests.empty()) << "without an owner nothing disintegrates";
}

// The event field holds the event's number plus two sequence bits, 0x100 and 0x200. An event fires
// when the whole field differs from the one seen last and its number is not 0.
TEST_F(EventsTest, LastingEntitiesFireOnEachNewEventField) {
    centity_t &c = Ent(5);
    c.currentState.eType = ET_GENERAL;
    c.currentState.pos.trType = TRJ_STILL;
    VectorSet(c.currentState.pos.trBase, 1, 2, 3);
    c.previousEvent = 0;
    struct Step { int field; bool fires; const char *why; } steps[] = {
        { 42, true, "a new event fires" },
        { 42, false, "the unchanged field does not fire again" },
        { 42 | 0x100, true, "the same event raised again differs in its sequence bits" },
        { 0x200, false, "sequence bits alone carry no event" },
        { 42 | 0x200, true, "" },
    };
    for (const Step &s : steps) {
        fxRequests.clear();
        c.currentState.event = s.field;
        CG_CheckEvents(&c);
        EXPECT_EQ(Requests("FX_Weapon2Hit").size(), s.fires ? 1u : 0u) << s.why;
        // The field is remembered even when nothing fires. After the bare 0x200, the next 42 with
        // that same bit still counts as new.
        EXPECT_EQ(c.previousEvent, s.field);
    }
    EXPECT_EQ(Requests("FX_Weapon2Hit")[0].points[0], V(1, 2, 3)) << "placed at its trajectory";
}

// An event entity exists only to carry its event, whose number is its type less ET_EVENTS.
TEST_F(EventsTest, EventEntitiesFireOnceAtTheirSnapshotPosition) {
    centity_t &c = Ent(7);
    c.currentState.eType = ET_EVENTS + 42;
    c.currentState.pos.trType = TRJ_STRAIGHT;
    c.currentState.pos.trTime = 900;
    VectorSet(c.currentState.pos.trBase, 0, 0, 0);
    VectorSet(c.currentState.pos.trDelta, 100, 0, 0);
    c.previousEvent = 0;
    // From time 900 at 100 units a second, the entity is at 10 at the snapshot's time and would be
    // at 14 at the current one.
    cg.time = 1040;   // between snapshots; the event is placed as of the snapshot at 1000

    CG_CheckEvents(&c);
    ASSERT_EQ(Requests("FX_Weapon2Hit").size(), 1u);
    EXPECT_EQ(Requests("FX_Weapon2Hit")[0].points[0], V(10, 0, 0));
    EXPECT_EQ(c.currentState.event, 42) << "the kind names the event";
    EXPECT_EQ(host.Count(CG_S_SET_ENTITY_ORIGIN), 1) << "its sounds follow it from there";
    CG_CheckEvents(&c);
    EXPECT_EQ(Requests("FX_Weapon2Hit").size(), 1u) << "the next snapshot with it does not fire again";
}

// An unknown number is fatal, and the message gives the number with the sequence bits 0x300 taken
// out. Other high bits stay: 0x1000 is reported as 4096.
TEST_F(EventsTest, UnknownEventsStopTheGame) {
    for (int event : { 23, 62, 63, 162, 0xff, 0x1000 }) {
        EXPECT_EQ(FatalOf([&] { Raise(5, event); }), "Unknown event: " + std::to_string(event)) << event;
        EXPECT_EQ(FatalOf([&] { Raise(5, event | 0x300); }), "Unknown event: " + std::to_string(event))
            << "the sequence bits are not part of the number";
    }
    // Clearing 0x300 from -4 gives -772, so that is the number the message must show.
    EXPECT_EQ(FatalOf([&] { Raise(5, -4); }), "Unknown event: " + std::to_string(-4 & ~0x300))
        << "a negative field names no event either";

    // Event 23 was fatal above, so coming back without an error shows that the missing server
    // entity is checked before the number.
    cg_entities[9].gent = nullptr;
    Ent(9).currentState.event = 23;
    EXPECT_EQ(FatalOf([&] { CG_EntityEvent(&cg_entities[9], P); }), "(no error)")
        << "an entity without a server entity is ignored";
}

// Raises each number from 1 to 161 except the three unknown ones. One entity serves for all of
// them, so what one event writes is still there for the next.
TEST_F(EventsTest, EveryHandledEventRunsOnABareEntity) {
    // No client, no owner, no effect points set: each handling must cope with what is missing.
    SetCvar("cg_debugevents", "1");
    SetCvar("timescale", "0.5");
    for (int event = 1; event <= 161; event++) {
        if (event == 23 || event == 62 || event == 63)
            continue;
        host.Forget();
        // The parameter means different things to different events, such as a direction, an item
        // or a sound index, so each also gets one far beyond any of those tables.
        for (int parm : { 0, 161, 1 << 20 })
            EXPECT_EQ(FatalOf([&] { Raise(5, event, parm); }), "(no error)") << event << " with " << parm;
        // Debug output is on, so every event must print something; without this the loop below
        // could pass on an empty list.
        EXPECT_NE(host.Texts(CG_PRINT_TEXT).size(), 0u) << event;
        for (const std::string &t : host.Texts(CG_PRINT_TEXT))
            EXPECT_NE(t, "UNKNOWN\n") << event << " has a handling";
    }
}

// The event number is padded to three places. Events 70 and 38 print only the start of the line,
// without a name or a newline.
TEST_F(EventsTest, DebugOutputNamesEachEvent) {
    SetCvar("cg_debugevents", "1");
    struct Case { int event; std::string printed; } cases[] = {
        { 10, "ent:  5  event: 10 EV_FALL_SHORT\n" },
        { 8, "ent:  5  event:  8 EV_STEP\n" },
        { 106, "ent:  5  event:106 EV_DEATHx\n" },
        { 161, "ent:  5  event:161 EV_CHATTER_xx\n" },
        { 0, "ent:  5  event:  0 ZEROEVENT\n" },
        { 70, "ent:  5  event: 70 " },
        { 38, "ent:  5  event: 38 " },
        { 62, "ent:  5  event: 62 UNKNOWN\n" },
    };
    for (const Case &c : cases) {
        host.Forget();
        // Event 62 prints its line and then stops the game; the error is caught here and dropped,
        // as only the printed text matters.
        FatalOf([&] { Raise(5, c.event); });
        std::string printed;
        // The line may reach the host in several pieces, so they are joined before the comparison.
        for (const std::string &t : host.Texts(CG_PRINT_TEXT))
            printed += t;
        EXPECT_EQ(printed, c.printed) << c.event;
    }
}

} // namespace

namespace {

// Through the snapshots: an event entity seen in two snapshots fires once, a lasting entity
// fires when its event field changes between them, and the player's own events come with the
// player state.
TEST_F(EventsTest, SnapshotsHandTheirEntitiesAndPlayerEventsOver) {
    // All three snapshots get the same two entities, so a second firing can come only from what
    // the third one changes.
    auto fill = [](snapshot &s) {
        s.numEntities = 2;
        s.entities[0].number = 7;
        s.entities[0].eType = ET_EVENTS + 42;   // a hit, on an event entity
        s.entities[1].number = 5;
        s.entities[1].eType = ET_GENERAL;
        s.entities[1].event = 43;               // a miss, on a lasting one
    };
    fill(host.AddSnapshot(1, 1000));
    fill(host.AddSnapshot(2, 1050));
    snapshot &third = host.AddSnapshot(3, 1100);
    fill(third);
    // Only a sequence bit differs from the snapshots before, which marks the miss as raised again.
    third.entities[1].event = 43 | 0x100;
    // A sequence of 1 means that one player event has been raised so far, the one in slot 0.
    third.ps.eventSequence = 1;
    third.ps.events[0] = 10;   // the player lands
    // Drops the snapshot the fixture made, so that processing begins with the first one added
    // above. It also zeroes the landing offset, so the -8 at the end must come from this run.
    memset(&cg, 0, sizeof cg);
    for (int n : { 5, 7 })
        cg_entities[n].previousEvent = 0;

    cg.time = 1000;
    CG_ProcessSnapshots();
    EXPECT_EQ(Requests("FX_Weapon2Hit").size(), 1u);
    EXPECT_EQ(Requests("FX_Weapon2Miss").size(), 1u);
    // At 1060 the snapshot of 1050 has become the current one, while that of 1100 still lies
    // ahead.
    cg.time = 1060;
    CG_ProcessSnapshots();
    EXPECT_EQ(Requests("FX_Weapon2Hit").size(), 1u) << "the event entity stayed: it does not fire again";
    EXPECT_EQ(Requests("FX_Weapon2Miss").size(), 1u) << "nor does the unchanged field";
    // Past 1100 the third snapshot takes over, bringing the toggled bit and the player's landing.
    cg.time = 1110;
    CG_ProcessSnapshots();
    EXPECT_EQ(Requests("FX_Weapon2Miss").size(), 2u) << "the sequence bits toggled";
    EXPECT_FLOAT_EQ(cg.landChange, -8) << "the player-state event landed the view";
}

} // namespace
