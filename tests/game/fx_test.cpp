// Effect entities over ticks in a built room: when each class first raises its event, how often
// it repeats, how a use stops it and a second use starts it again, the one-shot classes' events
// per use, the beams' damage, and the links that find nothing.
#include "tests/game/mover_fixture.h"
#include "game/g_player.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// One sighting of an event on the watched effect: the level time of the tick, the event number
// with its repeat bits masked off, and the parameter sent with it.
struct raised_t {
    int time, event, parm;
};

// Writes the pairs in the order given as one brace block, so { classname, fx_drip } becomes {
// "classname" "fx_drip" } and a newline. Nothing is escaped, so a key or value must not hold a
// quote, and a key given twice is written twice.
std::string EntityText(const Keys &keys) {
    std::string text = "{ ";
    for (const auto &kv : keys)
        text += "\"" + kv.first + "\" \"" + kv.second + "\" ";
    return text + "}\n";
}

// Where the ticks of a think set for level time t fall: the first 50 ms tick at or after it.
int Tick(int t) { return (t + 49) / 50 * 50; }

// The aim point of every class, 200 units along +x; the far wall stands at 512.
const std::string aimPoint = EntityText({ { "classname", "info_notnull" }, { "targetname", "aim" },
                                          { "origin", "200 0 40" }, { "angles", "0 0 0" } });

} // namespace

class FxTest : public MoverTest {
protected:
    // Points into gameEntities and belongs to the level started last. Spawn looks it up afresh, so
    // a copy kept from before a Spawn must not be used after it.
    gentity *fx = nullptr;
    // Grows over successive Watch calls until the next Spawn, which lets a test watch, use the
    // effect, watch on and then cut the whole record up by time.
    std::vector<raised_t> raised;

    void SetUp() override {
        MoverTest::SetUp();
        srand(7);
    }

    // The room with the aim point and one effect entity at the origin named "fx".
    void Spawn(Keys keys, const std::string &extra = "") {
        // Each call builds its own room and level, so the rows of a table can't influence each
        // other.
        map = FakeGameWorld::FlatRoom(512);
        // The keys come in by value, so this addition stays out of the caller's table. Callers
        // leave out an origin of their own, since it would be written twice.
        keys.push_back({ "origin", "0 0 40" });
        StartLevel(aimPoint + EntityText(keys) + extra);
        fx = nullptr;
        // The effect is found by its class prefix rather than by targetname, because many cases
        // leave the name out to test just that. The loop doesn't stop at a match, so with several
        // fx_ entities the last one wins; with none, fx stays null.
        for (int i = 1; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed && gameEntities[i].classname &&
                strncmp(gameEntities[i].classname, "fx_", 3) == 0)
                fx = &gameEntities[i];
        // Drops the events of the previous case, which would otherwise be counted against this
        // effect.
        raised.clear();
    }
    // Runs ticks to the level time and notes each event the effect raised on itself.
    void Watch(int until) {
        // Only whole ticks that end at or before the limit are run: from 2000, a limit of 2100
        // gives the ticks 2050 and 2100. A limit already reached runs nothing.
        while (level.time + 50 <= until) {
            ge->RunLevelFrame(level.time + 50);
            // The event number stays in the entity state after it was raised, so the time
            // comparison is what keeps an old event from being noted again on later ticks. One
            // tick yields at most one entry.
            if (fx->eventTime == level.time && fx->state.event)
                raised.push_back({ level.time, fx->state.event & ~EV_EVENT_BITS, fx->state.eventParm });
        }
    }
    // The range includes from and excludes to. Callers therefore pass 5001 to take in the tick at
    // 5000, and start the next range at 5001 without counting that tick twice.
    std::vector<raised_t> Between(int from, int to) const {
        std::vector<raised_t> out;
        for (const raised_t &r : raised)
            if (r.time >= from && r.time < to)
                out.push_back(r);
        return out;
    }
    // Calls the use function directly at the current level time, with no other entity and no
    // activator, so the effect needs no targetname. No tick runs here; Watch has to follow before
    // any think can answer.
    void Use() { GEntity_UseFunc(fx, nullptr, nullptr); }
};

// The toggling classes: first event, spacing, stop on the first use, restart on the second.
TEST_F(FxTest, RunningClassesCycleAndToggle) {
    // Each row is run through the same three phases: on from the start until 5000, stopped until
    // 6000, and on again until 8000.
    struct Case {
        Keys keys;
        int event;
        // A value of -1 skips both exact time checks, the first event and the restart, for a class
        // whose delay is drawn at random.
        int first;              // level time of the first event
        // Thinks run on 50 ms ticks, so a delay is rounded up to the next one: 75 ms shows as a
        // gap of 100, and 100 to 125 ms shows as 100 or 150.
        int minGap, maxGap;     // the spacing of the events on the tick grid
        int restart;            // ms from the second use to its first event; 0: no use
        const char *why;
    } cases[] = {
        { { { "classname", "fx_steam" }, { "target", "aim" } }, EV_FX_STEAM, 2500, 50, 50, 100,
          "link at +500, running at +1000, a jet every tick" },
        { { { "classname", "fx_steam" }, { "target", "aim" }, { "spawnflags", "2" } }, EV_FX_STEAM, 2500, 1000, 1500, 100,
          "spawnflag 2: bursts a second and a bit apart" },
        { { { "classname", "fx_drip" } }, EV_FX_DRIP, 1200, 1000, 1000, 200, "a drop a second without random" },
        { { { "classname", "fx_plasma" }, { "target", "aim" } }, EV_FX_PLASMA, 1700, 100, 100, 200,
          "link at +500, then +200; toggled by its think" },
        { { { "classname", "fx_smoke" } }, EV_FX_SMOKE, 2200, 100, 100, 100, "no target needed: it rises" },
        { { { "classname", "fx_velquor_teleporter" } }, EV_FX_TELEPORTER, 1200, 100, 100, 200,
          "75 ms thinks land on every second tick" },
        { { { "classname", "fx_energy_stream" }, { "target", "aim" } }, EV_FX_STREAM, 2200, 150, 150, 200, "stream" },
        { { { "classname", "fx_cooking_steam" } }, EV_FX_COOKING_STEAM, 3000, 100, 100, 200, "waits two seconds" },
        { { { "classname", "fx_laser" }, { "target", "aim" } }, EV_FX_LASER, 2050, 100, 100, 100,
          "links at level time 1000, its beam reaches the far wall" },
        { { { "classname", "fx_transporter_stream" }, { "target", "aim" } }, EV_FX_TRANSPORTER_STREAM, 1250, 150, 150, 150,
          "transporter stream" },
        { { { "classname", "fx_ombrix_energy_beam" }, { "target", "aim" } }, EV_FX_OMBRIX_ENERGY_BEAM, 1250, 100, 100, 150,
          "energy beam" },
        { { { "classname", "fx_shimmery_thing" }, { "target", "aim" }, { "spawnflags", "4" } }, EV_FX_SHIMMERY_THING, 1250,
          100, 100, 150, "spawnflag 4 keeps it on until used" },
        { { { "classname", "fx_ombrix_bolt" }, { "target", "aim" } }, EV_FX_OMBRIX_BOLT, 3000, 100, 150, 200,
          "aims at its enemy, a bolt every 100 to 125 ms" },
        { { { "classname", "fx_bolt" }, { "target", "aim" } }, EV_FX_BOLT, 1100 + 1000, 50, 150, 200,
          "a bolt every 75 to 125 ms" },
        { { { "classname", "fx_forge_bolt" }, { "target", "aim" } }, EV_FX_FORGE_BOLT, 2100, 50, 150, 200, "forge bolt" },
        { { { "classname", "fx_teleporter" } }, EV_FX_VELQUOR_TELEPORTER, 2000, 100, 100, 100, "teleporter glow" },
        { { { "classname", "fx_garden_fountain" } }, EV_FX_GARDEN_FOUNTAIN_SPURT, 1100, 100, 100, 100, "fountain" },
        { { { "classname", "fx_dn_beam_glow" }, { "target", "aim" } }, EV_FX_DN_BEAM_GLOW, 1100, 100, 100, 100,
          "where the aim point's facing meets the far wall" },
        { { { "classname", "fx_elecfire" } }, EV_FX_ELECFIRE, 1500, 750, 1050, 0, "crackles on its own, never used" },
        { { { "classname", "fx_spark" }, { "delay", "400" } }, EV_FX_SPARK, -1, 400, 800, 200,
          "between one and two delays apart" },
    };
    for (const Case &c : cases) {
        // The table is const, so the row is copied before the name is added. Every row gets a
        // targetname here, and the classes still have to start by themselves.
        Keys keys = c.keys;
        keys.push_back({ "targetname", "fx" });
        Spawn(keys);
        // A null effect would crash Watch, so this ends the whole test, including the rows that
        // follow.
        ASSERT_TRUE(fx) << c.why;
        Watch(5000);
        std::vector<raised_t> before = Between(0, 5001);
        // Two events are the least that give a gap to measure, and the check also guards the
        // access to before[0].
        ASSERT_GE(before.size(), 2u) << c.why;
        if (c.first >= 0) {
            EXPECT_EQ(before[0].time, c.first) << c.why;
        }
        // Starts at the second event and compares each with the one before it, so a single missed
        // or doubled event shows up as a gap outside the bounds.
        for (size_t i = 1; i < before.size(); i++) {
            const int gap = before[i].time - before[i - 1].time;
            EXPECT_TRUE(gap >= c.minGap && gap <= c.maxGap) << "gap " << gap << ": " << c.why;
        }
        for (const raised_t &r : before)
            EXPECT_EQ(r.event, c.event) << c.why;
        if (!c.restart)
            continue;

        // The level time is 5000 here. An event raised on that very tick was already counted in
        // before, and the silent range starts at 5001, so the last event of the run isn't held
        // against the stop.
        Use();
        Watch(6000);
        EXPECT_TRUE(Between(5001, 6001).empty()) << "the first use stops it: " << c.why;
        Use();
        Watch(8000);
        std::vector<raised_t> after = Between(6001, 8001);
        ASSERT_FALSE(after.empty()) << "the second use starts it: " << c.why;
        if (c.first >= 0) {
            // The second use happens at 6000, so a restart of 150 expects the first event at 6150.
            // Tick would round a value off the grid: 75 would give 6075 and then 6100.
            EXPECT_EQ(after[0].time, Tick(6000 + c.restart)) << c.why;
        }
    }
}

TEST_F(FxTest, EventParametersAndWhatTheClientReads) {
    // Spawnflag 2 picks the bursting jet, whose first event comes at 2500, so watching to 4000 is
    // long enough to have one to inspect.
    Spawn({ { "classname", "fx_steam" }, { "target", "aim" }, { "spawnflags", "2" }, { "radius", "24" } });
    Watch(4000);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised[0].parm, 2) << "the steam's parameter is its whole spawnflags";
    EXPECT_FLOAT_EQ(fx->state.origin2[0], 200);
    EXPECT_NEAR(fx->state.angles[1], 0, 0.01) << "aimed along +x";
    EXPECT_FLOAT_EQ(fx->radius, 24);
    EXPECT_STREQ(fx->soundSet, "steamloop");

    // The colours are read before any tick has run, so they must be converted while the entity
    // spawns. 51 of 255 gives the 0.2 expected below.
    Spawn({ { "classname", "fx_drip" }, { "startRGBA", "255 0 51 255" } });
    EXPECT_FLOAT_EQ(fx->startRGBA[0], 1.0f) << "colours are kept as fractions";
    EXPECT_FLOAT_EQ(fx->startRGBA[2], 0.2f);

    Spawn({ { "classname", "fx_laser" }, { "target", "aim" } });
    // The laser's first event comes at 2050, so by 2100 the beam has been traced and its end and
    // surface direction are filled in.
    Watch(2100);
    // The aim point at x = 200 only gives the direction; the beam goes on past it to the wall at
    // 512.
    EXPECT_NEAR(fx->pos1[0], 512, 0.5) << "the beam ends on the far wall";
    EXPECT_FLOAT_EQ(fx->pos2[0], -1) << "the wall faces back along the beam";
    EXPECT_EQ(fx->activator, nullptr) << "the world is no attacker";
}

TEST_F(FxTest, OneShotClassesActOncePerUse) {
    // events is the total over the use itself and the two seconds after it. Twelve puffs have
    // eleven gaps, and a 75 ms think lands 100 ms apart on the ticks, so the longest row needs
    // about 1100 ms.
    struct Case { Keys keys; int event; int events; const char *why; } cases[] = {
        { { { "classname", "fx_surface_explosion" }, { "target", "aim" } }, EV_FX_SURFACE_EXPLOSION, 1, "one blast" },
        { { { "classname", "fx_electrical_explosion" } }, EV_FX_ELECTRICAL_EXPLOSION, 1, "one blast" },
        { { { "classname", "fx_explosion_trail" }, { "target", "aim" } }, EV_FX_EXPLOSION_TRAIL, 1, "one puff" },
        { { { "classname", "fx_blow_chunks" }, { "target", "aim" } }, EV_FX_BLOW_CHUNKS, 1, "one shower of chunks" },
        { { { "classname", "fx_velquor_mushrooms" } }, EV_FX_VELQUOR_MUSHROOM, 12, "twelve puffs 75 ms apart" },
    };
    for (const Case &c : cases) {
        Spawn(c.keys);
        Watch(3000);
        EXPECT_TRUE(raised.empty()) << "idle until used: " << c.why;
        Use();
        // Some classes raise their event inside the use call, at the current level time. Watch
        // moves on a tick before it looks, so without this step such an event would be missed and
        // the count would be zero.
        if (fx->eventTime == level.time)
            raised.push_back({ level.time, fx->state.event & ~EV_EVENT_BITS, fx->state.eventParm });
        // Running on for two seconds also catches a class that wrongly repeats after its single
        // event.
        Watch(5000);
        EXPECT_EQ(int(raised.size()), c.events) << c.why;
        for (const raised_t &r : raised)
            EXPECT_EQ(r.event, c.event) << c.why;
    }
    Spawn({ { "classname", "fx_blow_chunks" }, { "target", "aim" } });
    Watch(2000);
    EXPECT_FLOAT_EQ(fx->state.origin2[0], 200);
    // The flag is cleared by hand first, so finding it set afterwards proves that the use sets it
    // and that it isn't left over from spawning.
    fx->svFlags &= ~SVF_BROADCAST;
    Use();
    EXPECT_TRUE(fx->svFlags & SVF_BROADCAST) << "each use sends the chunks to every client";

    Spawn({ { "classname", "fx_surface_explosion" } });
    Watch(2000);
    EXPECT_FLOAT_EQ(fx->state.origin2[2], 1) << "without a target the blast points up";
}

TEST_F(FxTest, ExplosionsHurtWhatStandsNear) {
    struct Case { const char *spawnflags; bool hurts; const char *why; } cases[] = {
        { "0", true, "fifty damage within 160 units" },
        { "4", false, "spawnflag 4: no damage" },
    };
    for (const Case &c : cases) {
        Spawn({ { "classname", "fx_surface_explosion" }, { "spawnflags", c.spawnflags } });
        gentity *player = Begin();
        // The player stands 60 units from the effect, well inside the 160 unit reach, so only the
        // spawnflag decides whether he is hurt.
        Place(player, 60, 0, 40);
        Watch(2000);
        // Health is read after the waiting time and right before the use, with no tick between the
        // two readings, so nothing but the blast can account for a loss.
        const int health = player->health;
        Use();
        EXPECT_EQ(player->health < health, c.hurts) << c.why;
    }
}

TEST_F(FxTest, BeamsHurtWhatCrossesThem) {
    struct Case { const char *damage; bool hurts; const char *why; } cases[] = {
        { "5", true, "a beam with damage hurts the player in its way" },
        { "0", false, "without damage it is only light" },
    };
    for (const Case &c : cases) {
        Spawn({ { "classname", "fx_energy_stream" }, { "target", "aim" }, { "damage", c.damage } });
        gentity *player = Begin();
        // Halfway along the beam from x = 0 to the aim point at x = 200, and at the same height of
        // 40, so the beam has to pass through him.
        Place(player, 100, 0, 40);
        const int health = player->health;
        // The stream's first event comes at 2200, which leaves 300 ms for the beam to do its
        // damage.
        Watch(2500);
        EXPECT_EQ(player->health < health, c.hurts) << c.why;
    }
}

TEST_F(FxTest, StartStateAndLinkFailures) {
    struct Case {
        Keys keys;
        int events;   // events raised by level time 5000; -1 some
        const char *print;
        const char *why;
    } cases[] = {
        { { { "classname", "fx_smoke" }, { "spawnflags", "1" } }, -1, nullptr,
          "spawnflag 1 without a targetname still starts" },
        { { { "classname", "fx_smoke" }, { "spawnflags", "1" }, { "targetname", "fx" } }, 0, nullptr,
          "spawnflag 1 with a targetname waits for a use" },
        { { { "classname", "fx_steam" }, { "target", "aim" }, { "spawnflags", "1" } }, 0, nullptr,
          "the steam's spawnflag 1 stops it even without a targetname" },
        { { { "classname", "fx_garden_fountain" }, { "spawnflags", "8" } }, 0, nullptr,
          "any spawnflag holds the fountain" },
        { { { "classname", "fx_steam" }, { "target", "nowhere" } }, 0, "steam_link: unable to find target nowhere\n",
          "a steam jet without its target" },
        { { { "classname", "fx_laser" }, { "target", "nowhere" } }, 0, "laser_link: unable to find target nowhere\n",
          "a laser without its target" },
        { { { "classname", "fx_spark" }, { "target", "nowhere" } }, 0,
          "spark_link: target specified but not found: nowhere\n", "a spark aimed at nothing" },
        { { { "classname", "fx_bolt" } }, 0, nullptr, "a bolt without a target never runs" },
        { { { "classname", "fx_dn_beam_glow" } }, 0, "fx_dn_beam_glow: no target found!", "a glow without a target" },
    };
    // No targetname is added for the rows, unlike in the toggle test, because several of them
    // differ only in whether one is present.
    for (const Case &c : cases) {
        Spawn(c.keys);
        Watch(5000);
        if (c.events < 0)
            EXPECT_FALSE(raised.empty()) << c.why;
        else
            EXPECT_EQ(int(raised.size()), c.events) << c.why;
        if (c.print) {
            // Exactly one print is expected over five seconds, so a link that kept retrying and
            // reporting would fail as well.
            EXPECT_EQ(Prints(c.print), 1) << c.why;
        }
    }
}

TEST_F(FxTest, UsesThatCannotStartAnything) {
    // A steam jet used before its link ran, or after a link that found nothing, stays idle.
    Spawn({ { "classname", "fx_steam" }, { "target", "nowhere" }, { "targetname", "fx" } });
    // No tick has run since Spawn, so this use comes before the link, which needs 500 ms. The use
    // at 3000 comes well after the link has failed.
    Use();
    Watch(3000);
    Use();
    Watch(5000);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(fx->count, 999);

    Spawn({ { "classname", "fx_bolt" }, { "targetname", "fx" } });
    EXPECT_EQ(fx->useFunc, 0) << "a bolt without a target cannot be used";
}

TEST_F(FxTest, ShimmerShowsForItsDelay) {
    Spawn({ { "classname", "fx_shimmery_thing" }, { "target", "aim" }, { "targetname", "fx" }, { "delay", "500" } });
    Watch(4000);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.front().time, 1250);
    // With events 100 ms apart, 600 ms from first to last means seven events, from 1250 to 1850.
    EXPECT_EQ(raised.back().time, 1250 + 600) << "the first run lasts delay + 200 ms";
    // No think is left once the run is over, so only a use can wake the effect again.
    EXPECT_EQ(fx->thinkFunc, 0);
    Use();
    Watch(6000);
    const auto second = Between(4001, 6001);
    ASSERT_FALSE(second.empty());
    // The span is measured from the first event of this run, not from the use at 4000, so the
    // delay before that first event doesn't matter. 400 ms means five events.
    EXPECT_EQ(second.back().time - second.front().time, 400) << "a use shows it for delay ms";
}

TEST_F(FxTest, TeleporterReachesToTheNearestClient) {
    Spawn({ { "classname", "fx_teleporter" } });
    // The first glow comes at 2000, so the reach has been worked out once with no player in the
    // level.
    Watch(2100);
    EXPECT_FLOAT_EQ(fx->radius, 256) << "nobody near";
    gentity *player = Begin();
    Place(player, 100, 0, 40);
    player->takedamage = 1;
    // The glow repeats every 100 ms, so these 200 ms let it measure again. The player is 100 units
    // away from the effect, which becomes the radius.
    Watch(2300);
    EXPECT_NEAR(fx->radius, 100, 0.5);
    EXPECT_STREQ(fx->soundSet, "velquortransporter");
}

TEST_F(FxTest, CrewBeamInKinds) {
    // onItself separates the kind that puts the event on the effect from those that spawn an
    // entity of their own to carry it, because the two are looked for in different places.
    struct Case { const char *type, *spawnflags; int event; bool onItself; const char *why; } cases[] = {
        { "1", "0", EV_PLAYER_TELEPORT_IN, false, "beams the target in" },
        { "1", "1", EV_PLAYER_TELEPORT_OUT, false, "spawnflag 1 beams out" },
        { "2", "0", EV_OMBRIX_TELEPORT, true, "kind 2 raises its event on itself" },
        { "3", "0", EV_VELQUOR_TELEPORT_IN, false, "kind 3 at its own place" },
    };
    for (const Case &c : cases) {
        Spawn({ { "classname", "fx_crew_beam_in" }, { "targetname", "fx" }, { "target", "aim" }, { "type", c.type },
                { "spawnflags", c.spawnflags } });
        Watch(1500);
        const int before = gameExports.num_entities;
        Use();
        if (c.onItself) {
            // No tick runs between the use and this check, so the state still holds what the use
            // raised.
            EXPECT_EQ(fx->state.event & ~EV_EVENT_BITS, c.event) << c.why;
            continue;
        }
        gentity *event = nullptr;
        // The new entity may take a freed slot or extend the list, so the search covers all slots
        // up to the larger of the two counts.
        for (int i = 1; i < std::max(before + 1, gameExports.num_entities); i++)
            if (gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + c.event)
                event = &gameEntities[i];
        ASSERT_TRUE(event) << c.why;
        // Kind 3 happens at the effect, which owns the event and stands at x = 0. The other kinds
        // belong to the aim point and appear at its x of 200.
        if (c.event == EV_VELQUOR_TELEPORT_IN) {
            EXPECT_EQ(event->owner, fx) << c.why;
            EXPECT_FLOAT_EQ(event->currentOrigin[0], 0) << c.why;
        } else {
            EXPECT_STREQ(event->owner->targetname, "aim") << c.why;
            EXPECT_FLOAT_EQ(event->currentOrigin[0], 200) << c.why;
        }
    }
}

TEST_F(FxTest, ArcThrowerBurstsAndHurts) {
    struct Case { const char *wait; bool switchable; const char *why; } cases[] = {
        { "0.5", true, "half a second between bursts" },
        { "-1", false, "a negative wait bursts every think and cannot be switched off" },
    };
    for (const Case &c : cases) {
        Spawn({ { "classname", "fx_psycho_jism" }, { "target", "aim" }, { "wait", c.wait }, { "damage", "2" } });
        gentity *player = Begin();
        // Halfway between the thrower and its aim point, so the arc crosses him in both rows.
        Place(player, 100, 0, 40);
        const int health = player->health;
        Watch(1300);
        EXPECT_LT(player->health, health) << "the arc hurts what stands in it: " << c.why;
        EXPECT_EQ(fx->useFunc != 0, c.switchable) << c.why;
    }
}

TEST_F(FxTest, TimesOfAnySizeFromTheMapAreSafe) {
    // These values leave the range of an int once used: adding a single tick to 2147483647
    // overflows, and 1e30 seconds can't be converted to int milliseconds at all. Both are
    // undefined in C++, so the times must be limited before the arithmetic.
    struct Case { Keys keys; const char *why; } cases[] = {
        { { { "classname", "fx_spark" }, { "delay", "2147483647" } }, "the longest delay" },
        { { { "classname", "fx_spark" }, { "delay", "-2147483647" } }, "and the most negative one" },
        { { { "classname", "fx_drip" }, { "wait", "1e30" }, { "random", "1e30" } }, "a drip of forever" },
        { { { "classname", "fx_bolt" }, { "target", "aim" }, { "spawnflags", "2" }, { "wait", "1e30" } },
          "a bolt of forever" },
        { { { "classname", "fx_psycho_jism" }, { "target", "aim" }, { "wait", "1e30" }, { "random", "1e30" } },
          "an arc thrower with a spread wider than an int" },
        { { { "classname", "fx_psycho_jism" }, { "target", "aim" }, { "wait", "0" }, { "random", "100" } },
          "a spread of a hundred seconds" },
        { { { "classname", "fx_shimmery_thing" }, { "target", "aim" }, { "delay", "2147483647" } }, "a long shimmer" },
    };
    for (const Case &c : cases) {
        Spawn(c.keys);
        // Watching to 4000 runs the links and thinks, where the delays are added to the level
        // time; spawning alone would not reach those sums.
        Watch(4000);
        // The sanitizers stop the test at an overflow; a time held in range lets the level go on.
        EXPECT_TRUE(fx->isUsed) << c.why;
    }
}
