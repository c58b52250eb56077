// The runtime glue: the script-name map, the compiled-script cache and the precache walk over
// scripts that run each other, starting a script, the message levels with the VESPIR command,
// centre texts, the random float and what the interface record's start clears.
#include "tests/script/glue/script_fixture.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// A compiled script made of blocks of string members: the 8-byte header, then per block its id,
// member count and flags byte, then per member its kind, size and bytes.
struct ScriptWriter {
    // The explicit length of 4 keeps the zero byte after "ZQT", which a plain C string constructor
    // would drop.
    std::string bytes = std::string("ZQT\0", 4);
    // The float completes the header, so a script with no blocks is 4 + 4 = 8 bytes long. That is
    // the 8 the load tests below compare against.
    ScriptWriter() {
        const float version = 1.57f;
        Raw(&version, 4);
    }
    // Copies the value's memory as it lies, so numbers are stored in the byte order of the machine
    // that runs the test.
    void Raw(const void *p, size_t n) { bytes.append(static_cast<const char *>(p), n); }
    void Int(int v) { Raw(&v, 4); }
    // Returns the writer itself so that blocks can be chained and .bytes taken at the end. A block
    // with the one member "b.txt" adds 4 + 4 + 1 bytes for its head and 4 + 4 + 6 for the member,
    // 23 in all.
    ScriptWriter &Block(int id, std::vector<std::pair<int, std::string>> members) {
        Int(id);
        Int(int(members.size()));
        bytes.push_back('\0');
        for (const auto &m : members) {
            Int(m.first);
            // The size includes the closing zero pushed below, so "b.txt" is stored with size 6.
            Int(int(m.second.size()) + 1);
            bytes += m.second;
            bytes.push_back('\0');
        }
        return *this;
    }
};

class GlueTest : public ScriptTest {};

TEST_F(GlueTest, OneNameMapsToTheEntityRegisteredLast) {
    StartScripted();
    gentity *first = ScriptedThing("first");
    gentity *second = ScriptedThing("second");
    // The two spellings differ only in case and must share one map entry; otherwise the second
    // registration would not replace the first.
    first->script_targetname = G_PoolString("Guard");
    second->script_targetname = G_PoolString("GUARD");
    Q3_RegisterScriptName(first);
    Q3_RegisterScriptName(second);
    EXPECT_EQ(Q3_FindSequencerByName("guard"), second->sequencer);
    // The release has to check who owns the entry. Removing by name alone would drop the second
    // entity's sequencer here, as both entities carry the same name.
    Q3_ReleaseEntityScripts(first);
    EXPECT_EQ(Q3_FindSequencerByName("gUaRd"), second->sequencer) << "another entity's entry stays";
    Q3_ReleaseEntityScripts(second);
    EXPECT_EQ(Q3_FindSequencerByName("guard"), nullptr);
    const scriptInterface_t *s = Q3_ScriptInterface();
    EXPECT_EQ(s->SequencerByScriptName(""), nullptr);
    EXPECT_EQ(s->SequencerByScriptName(nullptr), nullptr);
    const std::string longName(1500, 'a');
    EXPECT_EQ(s->SequencerByScriptName(longName.c_str()), nullptr) << "a long name is cut, not overrun";
}

TEST_F(GlueTest, AnEntityWithBehaviourScriptsIsScriptableUnderItsTargetname) {
    StartScripted();
    gentity *e = G_Spawn();
    e->targetname = G_PoolString("crate");
    EXPECT_FALSE(Q3_IsScriptableEntity(e));
    e->behaviorSet[3] = G_PoolString("crate/use");
    // By the time this returns true the entity also has its script name, taken from the
    // targetname. Attaching and looking up by name build on that, so the query comes before
    // Q3_AttachEntityScripts.
    EXPECT_TRUE(Q3_IsScriptableEntity(e));
    EXPECT_STREQ(e->script_targetname, "crate");
    // Puts a made-up task id in a slot so that the reset to -1, the empty value, can be seen.
    e->taskIDs[2] = 5;
    Q3_AttachEntityScripts(e);
    EXPECT_NE(e->taskManager, nullptr);
    EXPECT_EQ(e->taskIDs[2], -1) << "attaching empties the slots";
    EXPECT_EQ(Q3_FindSequencerByName("CRATE"), e->sequencer);
}

// A behaviour-set slot runs its script on the entity's own sequencer, or, for an NPC, names the
// behaviour state to take up; an empty slot or one beyond the set runs nothing.
TEST_F(GlueTest, ABehaviourSetSlotRunsItsScriptOrSetsTheState) {
    StartScripted();
    // The host knows the file by its full path and extension, while the behaviour slot below holds
    // just "crate/use"; the glue adds the rest.
    host.files["real_scripts/crate/use.ZQT"] = ScriptWriter().bytes;
    gentity *crate = G_Spawn();
    // The field is a plain char pointer, hence the cast; the literal must not be written through
    // it. The name turns up in the "executed by" message checked below.
    crate->classname = const_cast<char *>("info_notnull");
    crate->targetname = G_PoolString("crate");
    crate->behaviorSet[BSET_USE] = G_PoolString("crate/use");
    ASSERT_TRUE(Q3_IsScriptableEntity(crate));
    Q3_AttachEntityScripts(crate);
    // None of these four calls has a script to run: the spawn slot was never filled, -1 and 1000
    // lie outside the set, and the last has no entity. Each must return without touching memory
    // beyond the slots.
    G_RunBehaviorSetScript(crate, BSET_SPAWN);
    G_RunBehaviorSetScript(crate, -1);
    G_RunBehaviorSetScript(crate, 1000);
    G_RunBehaviorSetScript(nullptr, BSET_USE);
    EXPECT_FALSE(Printed("executed by")) << "no script in those slots";
    G_RunBehaviorSetScript(crate, BSET_USE);
    EXPECT_TRUE(Printed("Script real_scripts/crate/use executed by info_notnull crate"));

    gentity *guard = ScriptedNpc("guard");
    guard->behaviorSet[BSET_USE] = G_PoolString("BS_STAND_GUARD");
    // Forgets the crate's messages so that the check for a failed load covers the guard alone.
    host.prints.clear();
    G_RunBehaviorSetScript(guard, BSET_USE);
    EXPECT_EQ(guard->NPC->behaviorState, BS_STAND_GUARD);
    EXPECT_FALSE(Printed("Could not open file")) << "a state name is no script to load";
}

TEST_F(GlueTest, CompiledScriptsAreCachedAndAMissingOneIsTriedAgain) {
    StartScripted();
    host.files["real_scripts/one.ZQT"] = ScriptWriter().bytes;
    const scriptInterface_t *s = Q3_ScriptInterface();
    char *buffer = nullptr, *again = nullptr;
    EXPECT_EQ(s->LoadScriptFile("one", &buffer), 8);
    // With the file gone, a second successful load can come only from the cache.
    host.files.erase("real_scripts/one.ZQT");
    EXPECT_EQ(s->LoadScriptFile("one", &again), 8) << "the cache answers";
    // Both callers get the same memory, so neither may free or change it as if it were its own
    // copy.
    EXPECT_EQ(buffer, again);
    EXPECT_EQ(s->LoadScriptFile("two", &buffer), 0);
    EXPECT_TRUE(Printed("Could not open file 'real_scripts/two.ZQT'"));
    host.files["real_scripts/two.ZQT"] = ScriptWriter().bytes;
    EXPECT_EQ(s->LoadScriptFile("two", &buffer), 8) << "nothing was cached for the missing file";
}

TEST_F(GlueTest, StartingAScriptNeedsASequencerAndAFile) {
    StartScripted();
    host.files["real_scripts/go.ZQT"] = ScriptWriter().bytes;
    gentity *plain = G_Spawn();
    // This entity was never attached, so it has no sequencer, and the start fails although the
    // file exists. Q3_StartScript takes the path with its folder, unlike LoadScriptFile, which is
    // given the bare name.
    EXPECT_FALSE(Q3_StartScript(plain, "real_scripts/go"));
    gentity *thing = ScriptedThing("thing");
    EXPECT_FALSE(Q3_StartScript(thing, "real_scripts/none"));
    EXPECT_TRUE(Q3_StartScript(thing, "real_scripts/go"));
    EXPECT_TRUE(Printed("Script real_scripts/go executed by info_notnull thing"));
}

TEST_F(GlueTest, ThePrecacheWalkFollowsRunsAndBehaviourScriptsOnce) {
    StartScripted();
    // From a the walk reaches b by the run and c by the deathscript key. Then b runs a again,
    // which must end there because a is already loaded.
    host.files["real_scripts/a.ZQT"] =
        ScriptWriter().Block(SB_RUN, { { SB_STRING, "b.txt" } }).Block(SB_SET, { { SB_STRING, "deathscript" },
                                                                                 { SB_STRING, "c" } }).bytes;
    host.files["real_scripts/b.ZQT"] = ScriptWriter().Block(SB_RUN, { { SB_STRING, "a" } }).bytes;
    // The run names c itself with the folder in front, so both spellings have to lead to one cache
    // entry or the walk would not see that it has been here.
    host.files["real_scripts/c.ZQT"] =
        ScriptWriter().Block(SB_RUN, { { SB_STRING, "real_scripts/c" } })
            .Block(SB_SET, { { SB_STRING, "count" }, { SB_STRING, "d" } })
            .Block(SB_PLAY, { { SB_STRING, "play_truv" }, { SB_STRING, "walkpath" } }).bytes;
    host.files["real_scripts/d.ZQT"] = ScriptWriter().bytes;
    gentity *e = G_Spawn();
    e->behaviorSet[0] = G_PoolString("a");
    e->behaviorSet[1] = G_PoolString("BS_PATROL");   // a state name, not a script
    e->script_targetname = G_PoolString("walker");
    Q3_AttachEntityScripts(e);   // the walk ends although a and b run each other and c runs itself
    // Once the files are erased, each load below that succeeds shows that the walk had cached that
    // script.
    for (const char *name : { "a", "b", "c" })
        host.files.erase(std::string("real_scripts/") + name + ".ZQT");
    const scriptInterface_t *s = Q3_ScriptInterface();
    char *buffer = nullptr;
    // More than 8 bytes means that blocks follow the header.
    EXPECT_GT(s->LoadScriptFile("a", &buffer), 8);
    EXPECT_GT(s->LoadScriptFile("b", &buffer), 8) << "a run is cut at its first dot";
    EXPECT_GT(s->LoadScriptFile("c", &buffer), 8) << "a behaviour-script SET is followed";
    // The file for d stayed in place during the walk, so its absence from the cache means that the
    // walk never asked for it.
    host.files.erase("real_scripts/d.ZQT");
    EXPECT_EQ(s->LoadScriptFile("d", &buffer), 0) << "other SET keys are not";
    EXPECT_TRUE(Printed("Could not open .TRV file 'walkpath'")) << "a motion play opens its path file";
    EXPECT_FALSE(Printed("BS_PATROL"));
}

TEST_F(GlueTest, MessageLevelsAndTheWatchCommand) {
    StartScripted();
    gentity *thing = ScriptedThing("thing");
    // Level 3 lets messages of levels 1 to 3 through and holds back level 4, so four calls give
    // three prints.
    g_VESPIRDebug->integer = 3;
    host.prints.clear();
    Q3_LogMessage(1, "an error\n");
    Q3_LogMessage(2, "a warning\n");
    Q3_LogMessage(3, "some info\n");
    Q3_LogMessage(4, "%4d trace\n", thing->state.number);
    ASSERT_EQ(host.prints.size(), 3u);
    EXPECT_EQ(host.prints[0], "^1ERROR: an error\n");
    EXPECT_EQ(host.prints[1], "^3WARNING: a warning\n");
    EXPECT_EQ(host.prints[2], "^2INFO: some info\n");

    host.args = { "VESPIR", "LOG" };
    Q3_ScriptLogCommand();
    EXPECT_TRUE(Printed("Logging VESPIR info for all entities"));
    EXPECT_EQ(g_VESPIRDebug->integer, 4);
    host.prints.clear();
    // A level 4 message starts with an entity number four characters wide, which the logger reads
    // to find the entity.
    Q3_LogMessage(4, "%4d trace\n", thing->state.number);
    Q3_LogMessage(4, "%4d other\n", 0);
    ASSERT_EQ(host.prints.size(), 2u);
    // The leading number is replaced by the entity's name and number. The message keeps its own
    // line break and the logger adds another, hence two.
    EXPECT_EQ(host.prints[0], va("^4DEBUG: thing(%d): trace\n\n", thing->state.number));

    host.args = { "VESPIR", "log", "thing" };
    Q3_ScriptLogCommand();
    host.prints.clear();
    Q3_LogMessage(4, "%4d trace\n", thing->state.number);
    Q3_LogMessage(4, "%4d other\n", 0);
    EXPECT_EQ(host.prints.size(), 1u) << "only the watched entity";
    // The arguments are still those of the last call, so this repeats "log thing" and switches the
    // watch off.
    Q3_ScriptLogCommand();
    host.prints.clear();
    Q3_LogMessage(4, "%4d other\n", 0);
    EXPECT_EQ(host.prints.size(), 1u) << "naming it again watches every entity";
    host.args = { "VESPIR", "log", "ghost" };
    Q3_ScriptLogCommand();
    EXPECT_TRUE(Printed("Entity \"ghost\" not found!"));
    host.prints.clear();
    Q3_LogMessage(4, "%4d far\n", 5000);
    EXPECT_EQ(host.prints.size(), 1u) << "a number outside the entities is shown as entity 0";
    EXPECT_NE(host.prints[0].find("(0): far"), std::string::npos);
    host.args = { "VESPIR", "show" };
    // Zero makes a wrongly raised level visible, since "log" would have set it to 4.
    g_VESPIRDebug->integer = 0;
    Q3_ScriptLogCommand();
    EXPECT_EQ(g_VESPIRDebug->integer, 0) << "only log does something";
}

TEST_F(GlueTest, CentreTextsRandomFloatsAndTheStartsClearing) {
    StartScripted();
    const scriptInterface_t *s = Q3_ScriptInterface();
    host.serverCommands.clear();
    // A text starting with @ is formatted and sent to the client as a centre print; other text
    // goes to the log only, so the command count below stays at 1.
    s->ShowCenterText("@KEY_%d", 5);
    ASSERT_EQ(host.serverCommands.size(), 1u);
    EXPECT_EQ(host.serverCommands[0], "cp \"@KEY_5\"");
    s->ShowCenterText("plain text");
    EXPECT_EQ(host.serverCommands.size(), 1u);
    EXPECT_TRUE(Printed("^2INFO: plain text"));

    // Seeding twice with the same value lets the test learn the number that RandomFloat is about
    // to draw.
    srand(7);
    const int r = rand();
    srand(7);
    // The masked number runs from 0 to 32767, so the upper bound is never reached: 16384 gives 15,
    // and 32767 gives just under 20.
    EXPECT_EQ(s->RandomFloat(10, 20), float(r & 0x7fff) * 10.0f / 32768.0f + 10.0f);
    for (int i = 0; i < 2000; i++)
        EXPECT_LT(s->RandomFloat(0, 1), 1.0f);
    EXPECT_EQ(s->LevelTime(), level.time);

    gameClient_t &c = level.clients[0];
    c.objectives[4].status = 1;
    c.extraObjectives[0].display = 1;
    // This word and the loopAnim below sit right before the two cleared arrays. They catch a clear
    // that starts one word too early.
    c.sessionTeam = 7;
    c.boltOnSlots[MAX_BOLTON_SLOTS - 1].loopAnim = 3;
    numPrecacheSounds = 9;
    Q3_FillScriptInterface();
    EXPECT_EQ(c.objectives[4].status, 0);
    EXPECT_EQ(c.extraObjectives[0].display, 0);
    EXPECT_EQ(c.sessionTeam, 7) << "the word before the objectives is another field";
    EXPECT_EQ(c.boltOnSlots[MAX_BOLTON_SLOTS - 1].loopAnim, 3) << "and so is the word before the special ones";
    EXPECT_EQ(numPrecacheSounds, 0);
}

} // namespace
