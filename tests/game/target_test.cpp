// Target entities: what each spawn sets and what each use does to its activator and its targets.
#include "tests/game/trigger_fixture.h"
#include "tests/player/player_fixture.h"

#include <cstdlib>
#include <cstring>

namespace {

// Takes the activator before the other entity, the reverse of GEntity_UseFunc, so that most tests
// can leave the other out.
void Use(gentity *e, gentity *activator, gentity *other = nullptr) { GEntity_UseFunc(e, other, activator); }

// A counter with room for many uses: its count falls by one at each use that reaches it.
std::string Counter(const char *name) {
    // The text ends in a newline and can be joined to further entities. A test must stay under 100
    // uses, since a counter that has run out stops counting.
    return std::string("{ \"classname\" \"target_counter\" \"targetname\" \"") + name + "\" \"count\" \"100\" }\n";
}

// Reads the first entity of that name and doesn't check for null, so the counter must exist and
// must stand before any other entity that shares its name.
int Uses(const char *name) { return 100 - G_FindByField(nullptr, &gentity::targetname, name)->count; }

} // namespace

// Covers three kinds of speaker: a timed one, a loop that each use toggles, and one that picks
// from a numbered group.
TEST_F(TriggerTest, SpeakerSpawnAndUse) {
    StartLevel("{ \"classname\" \"target_speaker\" \"targetname\" \"a\" \"noise\" \"sound/hum\" \"wait\" \"2\" "
               "\"random\" \"0.5\" }\n"
               "{ \"classname\" \"target_speaker\" \"targetname\" \"loop\" \"noise\" \"sound/loop.wav\" "
               "\"spawnflags\" \"1\" }\n"
               "{ \"classname\" \"target_speaker\" \"targetname\" \"group\" \"sounds\" \"3\" "
               "\"soundGroup\" \"sound/step%d.wav\" \"wait\" \"-1\" }\n");
    gentity *player = Begin();
    gentity *a = Named("a"), *loop = Named("loop"), *group = Named("group");
    EXPECT_EQ(a->state.eType, ET_SPEAKER);
    // The client gets the times in tenths of a second: a wait of 2 becomes 20 and a random of 0.5
    // becomes 5. The server's own wait is in milliseconds.
    EXPECT_EQ(a->state.frame, 20);
    EXPECT_EQ(a->state.clientNum, 5);
    EXPECT_FLOAT_EQ(a->wait, 2000);
    EXPECT_EQ(host.configStrings[CS_SOUNDS + a->pushSound], "sound/hum.wav") << ".wav is added to a bare name";
    for (int n = 1; n <= 3; n++)
        EXPECT_GT(G_ConfigstringIndexOf(("sound/step" + std::to_string(n) + ".wav").c_str(), CS_SOUNDS, MAX_SOUNDS,
                                        false), 0) << "each numbered sound is registered at spawn";

    Use(a, player);
    // The bits 0x300 are masked off to compare the event number alone. The unmasked value is kept
    // below, so that a repeat of the same event would show up as a change.
    EXPECT_EQ(a->state.event & ~0x300, EV_GENERAL_SOUND);
    EXPECT_EQ(a->painDebounceTime, level.time + 2000) << "reuse time of 2000 ms";
    const int event = a->state.event;
    Use(a, player);
    EXPECT_EQ(a->state.event, event) << "a use inside the reuse time does nothing";

    EXPECT_EQ(loop->state.loopSound, loop->pushSound) << "spawnflag 1 loops from the start";
    Use(loop, player);
    EXPECT_EQ(loop->state.loopSound, 0);
    Use(loop, player);
    EXPECT_EQ(loop->state.loopSound, loop->pushSound);

    // The use stores its pick in pushSound, and since the pick is random the check accepts any of
    // the three names.
    Use(group, player);
    const std::string picked = host.configStrings[CS_SOUNDS + group->pushSound];
    EXPECT_TRUE(picked == "sound/step1.wav" || picked == "sound/step2.wav" || picked == "sound/step3.wav") << picked;
    EXPECT_EQ(group->useFunc, 0) << "a negative wait plays once";
}

TEST_F(TriggerTest, SpeakerErrorsAndHostilePatterns) {
    // A speaker with neither a noise nor a sound group stops the level start, and the message
    // gives its origin so it can be found in the map.
    EXPECT_EQ(ErrorOf([&] { StartLevel("{ \"classname\" \"target_speaker\" \"origin\" \"1 2 3\" }\n"); }),
              "target_speaker without a noise key at (1 2 3)");
    // The sound group pattern is map text: it is never used as a format.
    StartLevel("{ \"classname\" \"target_speaker\" \"targetname\" \"bad\" \"sounds\" \"2\" "
               "\"soundGroup\" \"sound/%s%n%d\" }\n"
               "{ \"classname\" \"target_speaker\" \"targetname\" \"none\" \"sounds\" \"2\" }\n");
    // Only the %d is replaced, here by 2, the last number of the group; the other percent signs
    // stay as plain text.
    EXPECT_EQ(host.configStrings[CS_SOUNDS + Named("bad")->pushSound], "sound/%s%n2");
    EXPECT_EQ(Named("none")->pushSound, 0) << "no pattern: nothing to register";
}

// The delay's target name belongs to two entities: the counter shows when and how often it fires,
// and the print shows for whom. The counter comes first in the text because Uses reads the first
// match.
TEST_F(TriggerTest, DelayWaitsItsTimeWithSpread) {
    struct Case { const char *keys; int minMs, maxMs; const char *why; } cases[] = {
        { "\"delay\" \"0\"", 1000, 1000, "delay 0 present waits 1 s" },
        { "", 1000, 1000, "neither key waits 1 s" },
        { "\"delay\" \"0.5\" \"wait\" \"9\"", 500, 500, "delay is read in place of wait" },
        { "\"wait\" \"2.5\" \"random\" \"1\"", 1500, 3500, "wait 2.5 with random 1: 1.5 s to 3.5 s" },
    };
    for (const Case &c : cases) {
        StartLevel(std::string("{ \"classname\" \"target_delay\" \"targetname\" \"d\" \"target\" \"c\" ") + c.keys +
                   " }\n" + Counter("c") +
                   "{ \"classname\" \"target_print\" \"targetname\" \"c\" \"message\" \"later\" }\n");
        gentity *player = Begin();
        gentity *d = Named("d");
        // Uses the delay 19 times with different random seeds to sample the spread. No time passes
        // between the uses, and each one sets the think time anew.
        for (unsigned seed = 1; seed < 20; seed++) {
            srand(seed);
            Use(d, player);
            EXPECT_GE(d->thinkTime - level.time, c.minMs) << c.why;
            EXPECT_LE(d->thinkTime - level.time, c.maxMs) << c.why;
        }
        // The time set by the last use is the one that counts: nothing may fire one tick before
        // it, and one tick after it the targets have been used once, not 19 times.
        const int due = d->thinkTime;
        RunTo(due - 50);
        EXPECT_EQ(Uses("c"), 0) << c.why;
        RunTo(due + 50);
        EXPECT_EQ(Uses("c"), 1) << c.why;
        EXPECT_EQ(ServerCommands("cp \"later\""), 1) << "the stored activator is handed on: " << c.why;
        // Otherwise the print of this case would be counted again in the next.
        host.serverCommands.clear();
    }
}

// With a count of 3 the uses go 3 to 2 and 2 to 1 with target2, then 1 to 0 with the main target.
// max_health keeps the starting count, as count itself is used up.
TEST_F(TriggerTest, CounterFiresTarget2UntilTheLastUse) {
    StartLevel("{ \"classname\" \"target_counter\" \"targetname\" \"k\" \"count\" \"3\" \"target\" \"done\" "
               "\"target2\" \"step\" \"spawnflags\" \"128\" }\n" +
               Counter("done") + Counter("step"));
    gentity *player = Begin();
    gentity *k = Named("k");
    EXPECT_EQ(k->max_health, 3);
    // One use more than the count, to show that an exhausted counter fires neither target.
    for (int i = 0; i < 4; i++)
        Use(k, player);
    EXPECT_EQ(Uses("step"), 2) << "target2 on the first two uses";
    EXPECT_EQ(Uses("done"), 1) << "targets on the third; a fourth does nothing";
    EXPECT_TRUE(k->svFlags & SVF_INACTIVE) << "spawnflag 0x80: inactive after the last use";
}

TEST_F(TriggerTest, RelayDelayWaitAndClientFilter) {
    StartLevel("{ \"classname\" \"target_relay\" \"targetname\" \"late\" \"target\" \"a\" \"delay\" \"2\" }\n"
               "{ \"classname\" \"target_relay\" \"targetname\" \"npcsonly\" \"target\" \"b\" \"spawnflags\" \"1\" "
               "\"wait\" \"1\" }\n" +
               Counter("a") + Counter("b"));
    gentity *player = Begin();
    gentity *late = Named("late"), *npcsonly = Named("npcsonly");
    // A delayed relay has one think time, and a second use overwrites it. The first use alone
    // would have fired 1 s after the second; the check at 1950 ms shows that it doesn't.
    Use(late, player);
    RunTo(level.time + 1000);
    Use(late, player);
    const int second = level.time;
    RunTo(second + 1950);
    EXPECT_EQ(Uses("a"), 0);
    RunTo(second + 2000);
    EXPECT_EQ(Uses("a"), 1) << "used twice within 2 s it fires once, 2 s after the second use";
    EXPECT_EQ(late->painDebounceTime, 0) << "the reuse time is only set on the undelayed path";

    Use(npcsonly, player);
    EXPECT_EQ(Uses("b"), 0) << "spawnflag 1 ignores activators with a client";
    // No activator means no client, so this use passes the filter that stopped the player.
    Use(npcsonly, nullptr);
    EXPECT_EQ(Uses("b"), 1);
    // Comes at the same level time as the use before, inside the wait of 1 s, and is dropped
    // rather than put off: the count is still 1 until the next use.
    Use(npcsonly, nullptr);
    EXPECT_EQ(Uses("b"), 1) << "then waits its second";
    RunTo(level.time + 1000);
    Use(npcsonly, nullptr);
    EXPECT_EQ(Uses("b"), 2);
}

// Both possible targets are counters of the same name, so each pick lowers one count and the two
// together tell how many picks were made.
TEST_F(TriggerTest, RandomUsesOneOfItsTargets) {
    StartLevel("{ \"classname\" \"target_random\" \"targetname\" \"r\" \"target\" \"pick\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"pick\" \"count\" \"100\" \"target\" \"x\" }\n"
               "{ \"classname\" \"target_counter\" \"targetname\" \"pick\" \"count\" \"100\" \"target\" \"y\" }\n"
               "{ \"classname\" \"target_random\" \"targetname\" \"once\" \"target\" \"pick\" \"spawnflags\" \"1\" }\n");
    gentity *player = Begin();
    for (int i = 0; i < 40; i++)
        Use(Named("r"), player);
    int total = 0, least = 100;
    // Each search goes on from the entity found before, which visits every entity named "pick" and
    // ends on null.
    for (gentity *t = nullptr; (t = G_FindByField(t, &gentity::targetname, "pick")) != nullptr;) {
        total += 100 - t->count;
        least = std::min(least, 100 - t->count);
    }
    EXPECT_EQ(total, 40) << "one target a use";
    // Fails only if all 40 picks fell on one counter, which an even choice between two would do
    // about twice in 2 to the power of 40 runs.
    EXPECT_GT(least, 0) << "and each gets its share";
    // Done after the totals are checked, because this use lowers one of the same counters.
    Use(Named("once"), player);
    EXPECT_EQ(Named("once")->useFunc, 0) << "spawnflag 1: only once";
}

// Goes through the small targets that act on their activator, first with none and then with a
// player or an NPC.
TEST_F(TriggerTest, ActivatorTargetsPrintKillScoreAndGravity) {
    StartLevel("{ \"classname\" \"target_print\" \"targetname\" \"p\" \"message\" \"Hello\" }\n"
               "{ \"classname\" \"target_kill\" \"targetname\" \"k\" }\n"
               "{ \"classname\" \"target_score\" \"targetname\" \"s\" \"count\" \"5\" }\n"
               "{ \"classname\" \"target_gravity_change\" \"targetname\" \"g\" \"gravity\" \"400\" \"spawnflags\" \"1\" }\n"
               "{ \"classname\" \"target_gravity_change\" \"targetname\" \"own\" \"gravity\" \"250.7\" }\n"
               "{ \"classname\" \"target_friction_change\" \"targetname\" \"f\" \"friction\" \"3\" }\n");
    gentity *player = Begin();
    for (const char *name : { "p", "k", "s", "g", "own", "f" })
        Use(Named(name), nullptr);   // a use without activator touches no one
    EXPECT_EQ(ServerCommands("cp \"Hello\""), 0);
    // Of the names used without an activator only "g" has an effect, as its spawnflag 1 makes the
    // change global. The number is written to the cvar with six decimals, so the text is compared
    // in that form.
    EXPECT_EQ(host.FindCvar("g_gravity")->string, std::string("400.000000"))
        << "a global gravity change sets the cvar whoever used it";

    Use(Named("p"), player);
    EXPECT_EQ(ServerCommands("cp \"Hello\""), 1);
    Use(Named("s"), player);
    EXPECT_EQ(player->client->ps.persistant[PERS_SCORE], 5);
    Use(Named("own"), player);
    // The map's 250.7 loses its fraction, because the player state keeps gravity as a whole
    // number.
    EXPECT_EQ(player->client->ps.gravity, 250);
    EXPECT_TRUE(player->svFlags & SVF_OWN_GRAVITY);
    Use(Named("f"), player);
    EXPECT_EQ(player->client->ps.friction, 3);
    // The kill is tried on an NPC, which leaves the player of this test alive.
    gentity *npc = Npc(0, 0, 24);
    Use(Named("k"), npc);
    EXPECT_LE(npc->health, 0) << "target_kill kills its activator";
}

// The third teleporter has no targetname, so nothing could use it; it is reported at level start
// along with its origin.
TEST_F(TriggerTest, TeleporterAndGive) {
    StartLevel("{ \"classname\" \"target_teleporter\" \"targetname\" \"t\" \"target\" \"spot\" }\n"
               "{ \"classname\" \"target_position\" \"targetname\" \"spot\" \"origin\" \"100 -50 30\" }\n"
               "{ \"classname\" \"target_teleporter\" \"target\" \"nowhere\" \"origin\" \"5 6 7\" }\n");
    gentity *player = Begin();
    EXPECT_EQ(Prints("untargeted target_teleporter at (5 6 7)\n"), 1);
    Use(Named("t"), player);
    EXPECT_FLOAT_EQ(player->currentOrigin[0], 100);
    // The player arrives one unit above the destination's height of 30.
    EXPECT_FLOAT_EQ(player->currentOrigin[2], 31);
    // Points the working teleporter at a name that no entity has. The use then prints a message
    // and raises no error.
    Named("t")->target = const_cast<char *>("nowhere");
    Use(Named("t"), player);
    EXPECT_EQ(Prints("Couldn't find teleporter destination\n"), 1);
}

// The level starts at time 0 here, to catch the runner in the first second, when a use is put off.
TEST_F(TriggerTest, ScriptRunnerWaitsForTheFirstSecondAndCountsItsRuns) {
    StartLevel("{ \"classname\" \"target_scriptrunner\" \"targetname\" \"run\" \"usescript\" \"intro\" "
               "\"count\" \"2\" }\n",
               0);
    gentity *run = Named("run");
    Use(run, nullptr);
    EXPECT_EQ(run->thinkTime, 1000) << "used in the first second it runs at level time 1000";
    // The count falls when the script runs, not when the runner is used, so it is still 2 while
    // the run is waiting.
    EXPECT_EQ(run->count, 2);
    RunTo(1000);
    EXPECT_EQ(run->count, 1);
    // One run is left. These two uses spend it and find the runner exhausted.
    Use(run, nullptr);
    Use(run, nullptr);
    EXPECT_EQ(run->useFunc, 0) << "an exhausted runner loses its use";
    EXPECT_EQ(run->behaviorSet[3], nullptr);
}

// Values from the map end up in console commands, where a semicolon would begin a second command.
// A value that contains one must produce no command at all.
TEST_F(TriggerTest, CommandTextsFromTheMapCannotSplitTheCommand) {
    StartLevel("{ \"classname\" \"target_interface\" \"targetname\" \"menu\" \"script_targetname\" \"ok\" }\n"
               "{ \"classname\" \"target_interface\" \"targetname\" \"evil\" \"script_targetname\" \"x;quit\" }\n"
               "{ \"classname\" \"target_level_change\" \"targetname\" \"lc\" \"mapname\" \"next;quit\" }\n"
               "{ \"classname\" \"target_level_change\" \"targetname\" \"go\" \"mapname\" \"_holoroom\" "
               "\"target\" \"start\" }\n"
               "{ \"classname\" \"target_autosave\" \"targetname\" \"save\" }\n");
    gentity *player = Begin();
    // Drops what was sent before the uses, since the list below is compared whole.
    host.commands.clear();
    for (const char *name : { "menu", "evil", "lc", "save", "go" })
        Use(Named(name), player);
    // "evil" and "lc" add nothing to the list. "save" gives the autosave, and "go" gives the last
    // two: the save on leaving for _holoroom, then the transition with its target as the start
    // spot.
    EXPECT_EQ(host.commands, (std::vector<std::string>{ "genericmenu ok\n", "save auto*\n", "save exitlumidrome\n",
                                                        "maptransition _holoroom start\n" }));
    EXPECT_EQ(ErrorOf([&] { StartLevel("{ \"classname\" \"target_level_change\" }\n"); }),
              "target_level_change with no mapname!\n");
    EXPECT_EQ(ErrorOf([&] { StartLevel("{ \"classname\" \"target_play_music\" \"origin\" \"0 0 8\" }\n"); }),
              "target_play_music without a music key at (0 0 8)");
}

// The beam runs along x from -200 through the place where first an NPC and later the player
// stands.
TEST_F(TriggerTest, LaserHurtsWhatItHitsButNeverThePlayer) {
    StartLevel("{ \"classname\" \"target_laser\" \"targetname\" \"beam\" \"origin\" \"-200 0 40\" \"angle\" \"0\" "
               "\"dmg\" \"3\" }\n");
    gentity *player = Begin();
    gentity *npc = Npc(0, 0, 24, TEAM_OMBRIX);   // an enemy, so no team rule spares it
    // The player is given the same contents further down, so both offer the beam the same kind of
    // body.
    npc->contents = 0x2000000;
    RunTo(1100);
    gentity *beam = Named("beam");
    EXPECT_EQ(beam->state.eType, ET_BEAM);
    EXPECT_EQ(beam->thinkTime, 0) << "off without spawnflag 1";
    Use(beam, player);
    // The first damage comes with the use itself, 100 - 3 = 97. The next 200 ms bring two more
    // hits, down to 91.
    EXPECT_EQ(npc->health, 97) << "3 damage at once";
    RunTo(level.time + 200);
    EXPECT_EQ(npc->health, 91) << "and every 100 ms";
    // The beam stops at the near face of the NPC's box, 16 units before its origin at x 0.
    EXPECT_NEAR(beam->state.origin2[0], -16, 1) << "the beam ends at the body";
    Use(beam, player);
    RunTo(level.time + 200);
    EXPECT_EQ(npc->health, 91) << "switched off";
    // The NPC has to go first, or it would stop the beam before it reached the player on the same
    // spot.
    G_ReleaseEntity(npc);
    Place(player, 0, 0, 24);
    player->contents = 0x2000000;
    const int health = player->health;
    // The use before switched the beam off, so this one turns it on again.
    Use(beam, player);
    RunTo(level.time + 200);
    EXPECT_EQ(player->health, health) << "the player is entity 0 and never hurt by it";
}

TEST_F(TriggerTest, GiveHandsOverTheNamedItems) {
    // The data files must be in the host before the level starts, or there would be no item
    // definitions to spawn the crystal from.
    host.files["ext_data/weapons.dat"] = playerdata::WeaponsFile();
    host.files["ext_data/items.dat"] = playerdata::ItemsFile();
    // The crystal lies far from the player, so it can reach him only through the target. Its name
    // is in capitals while the target's is not, and the position of the same name carries no item.
    StartLevel("{ \"classname\" \"target_give\" \"targetname\" \"give\" \"target\" \"gift\" }\n"
               "{ \"classname\" \"ammo_crystal\" \"targetname\" \"GIFT\" \"count\" \"20\" \"origin\" \"300 300 30\" }\n"
               "{ \"classname\" \"target_position\" \"targetname\" \"gift\" }\n");
    // The item tables live as long as the library; later tests of this program load none.
    struct Restore {
        ~Restore() { memset(itemList, 0, sizeof itemList); }
    } restore;
    gentity *player = Begin();
    RunTo(1200);   // items finish spawning after the first ticks
    gentity *crystal = Find("ammo_crystal");
    ASSERT_NE(crystal, nullptr);
    // Sets the player's ammunition and the remembered value together, so both later checks start
    // from 100.
    const int ammo = player->client->ps.ammo[AMMO_ALIEN] = 100;
    Use(Named("give"), nullptr);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], ammo) << "no activator, no gift";
    Use(Named("give"), player);
    EXPECT_EQ(player->client->ps.ammo[AMMO_ALIEN], ammo + 20)
        << "the item named ignoring case is touched by the activator; what carries no item is passed over";
    // A given item leaves the world as if it had been picked up where it lay.
    EXPECT_FALSE(crystal->linked);
}
