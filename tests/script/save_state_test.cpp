// The interpreter's saved state: its chunks, damaged saves, and that a save taken at any frame
// and loaded into a fresh instance goes on exactly as the uninterrupted run.
#include "tests/script/recording_interface.h"
#include "script/script_variables.h"
#include "script/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Calls = std::vector<std::string>;

// Unpacks an id from its top byte down: shift runs 24, 16, 8, 0, so the text has four characters
// even when a byte is zero, and ids can be compared with names such as "ISIG".
std::string IdText(unsigned id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += char(id >> shift);
    return s;
}

// Keeps the order of writing and repeated ids, so comparing the result with a list checks the
// layout of a save and not just which chunks it holds.
std::vector<std::string> ChunkIds(const RecordingInterface &rec) {
    std::vector<std::string> ids;
    for (const auto &chunk : rec.chunks)
        ids.push_back(IdText(chunk.first));
    return ids;
}

// The old chunks go first, so rec.chunks holds one save and indexes such as chunks[0] count from
// its start. The interpreter's state is written before the variables, and Load has to read them in
// that same order.
void Save(RecordingInterface &rec) {
    rec.chunks.clear();
    rec.nextChunk = 0;
    rec.instance->WriteState();
    Q3_WriteVariables();
}

// A fresh instance, as after a level reload, reading what Save wrote.
int Load(RecordingInterface &rec) {
    // Pointers to sequencers, sequences or tasks taken before a load belong to the replaced
    // instance, so tests fetch them again from rec.sequencers afterwards.
    rec.NewInstance();
    // Variables are reached through free functions, not through the instance, so they are cleared
    // separately. What a test finds after a load then comes from the chunks.
    Q3_ClearVariables();
    rec.nextChunk = 0;
    const int ok = rec.instance->ReadState();
    // The variables are read only if the interpreter's chunks were accepted, because their chunks
    // follow in the same list and nextChunk must already stand past IEND. A failure of either part
    // gives 0.
    return ok && Q3_ReadVariables() ? 1 : 0;
}

TEST(ScriptSave, EmptyStateChunks) {
    RecordingInterface rec;
    Save(rec);
    // Counts are written even when they are zero, so an empty state still has its full skeleton.
    // SVAR comes twice because string and vector variables share that id, strings first.
    EXPECT_EQ(ChunkIds(rec), (std::vector<std::string>{"VESP", "ISIG", "#SEQ", "SQTB", "#SQR", "IEND", "FVAR", "SVAR", "SVAR"}));
    EXPECT_EQ(rec.chunks[3].second.size(), 0u) << "an empty id table";
    double version;
    // The version is the first chunk, stored as the bytes of a double. They are copied out because
    // a byte vector's data is not a double object; comparing with == works since the value is
    // stored unrounded.
    memcpy(&version, rec.chunks[0].second.data(), 8);
    EXPECT_EQ(version, 1.33);
    EXPECT_EQ(Load(rec), 1);
    EXPECT_EQ(rec.instance->SequenceCount(), 0);
    EXPECT_TRUE(rec.instance->Sequencers().empty());
}

TEST(ScriptSave, OtherVersionsAreRefused) {
    // One version just below 1.33 and one just above: the check is for equality, so a newer save
    // is refused like an older one.
    for (double version : {1.32, 1.34}) {
        RecordingInterface rec;
        Save(rec);
        // Overwriting in place keeps the chunk's length, so the refusal comes from the value and
        // not from a wrong size.
        memcpy(rec.chunks[0].second.data(), &version, 8);
        EXPECT_EQ(Load(rec), 0) << version;
        EXPECT_TRUE(rec.Logged("1: save game data contains outdated VESPIR version information!\n")) << version;
    }
}

// Two entities that use loops, task groups the world completes, waits of every kind, signals,
// an affect, a condition and variables.
const char *alphaScript = R"(
    DECLARE float TYPE_FLOAT str "delay"
    SET str "delay" str "300"
    TASK str "walk"
      MOVE vec 1 0 0 float 100
      MOVE vec 2 0 0 float 100
    END
    LOOP float 3
      DO str "walk"
      WAIT str "walk"
      PRINT str "lap"
      WAIT get TYPE_FLOAT "delay"
    END
    SIGNAL str "laps done"
    WAITSIGNAL str "beta done"
    IF get TYPE_FLOAT "delay" gt float 100
      CAMERA float CAM_SHAKE float 1 float 500
    END
    ELSE
      PRINT str "never"
    END
    ROTATE vec 0 90 0 float 100
    PRINT name "alpha end"
)";

// The two scripts wait on each other: beta starts when alpha signals "laps done" after its three
// laps, and alpha stays at its WAITSIGNAL until beta signals "beta done". The affect body
// therefore reaches alpha while it is waiting. With both bounds 2 and no answers in rec.randoms,
// the random loop count is the same in each run, which the comparison of runs depends on.
const char *betaScript = R"(
    WAITSIGNAL str "laps done"
    AFFECT str "alpha" float AFFECT_RESUME
      PRINT str "beta was here"
    END
    WAIT int 250
    LOOP random 2 2
      SOUND str "CHAN_VOICE" str "first"
      SOUND str "CHAN_VOICE" str "line"
    END
    SIGNAL str "beta done"
    PRINT str "beta end"
)";

// Runs the scenario; at frame saveAt (if any) the state goes through a save and a fresh load.
Calls RunScenario(int saveAt, std::vector<std::string> *trace = nullptr) {
    // Each run has its own interface, so the runs share no calls, pending tasks or clock and can
    // be compared as whole lists.
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    rec.Attach(2, "beta");
    rec.levelTime = 150;
    EXPECT_EQ(rec.Run(1, alphaScript), 0);
    EXPECT_EQ(rec.Run(2, betaScript), 0);
    // Frames go from 200 to 4000 in steps of 50, which is 77 frames, well beyond the last save at
    // 3000, so a late save still has time to play out.
    for (int time = 200; time <= 4000; time += 50) {
        // The world finishes what was started in an earlier frame.
        rec.CompleteAll();
        rec.Frame(time);
        // The save comes after Frame and before the next CompleteAll, so tasks started in this
        // frame are still open in the world. Their completions reach the loaded instance, which
        // must know the same task ids. A saveAt of -1 matches no frame and gives the uninterrupted
        // run.
        if (time == saveAt) {
            Save(rec);
            EXPECT_EQ(Load(rec), 1) << "save at " << saveAt;
        }
    }
    // Binding calls are left out, so how often an entity was bound does not count as a difference;
    // the comparison is about what the scripts made the world do.
    Calls calls;
    for (const std::string &c : rec.calls)
        if (c.rfind("BindEntityScript", 0) != 0)
            calls.push_back(c);
    // Level 4 lines alone go into the trace. Messages of other levels are not compared between
    // runs.
    if (trace)
        for (const std::string &m : rec.messages)
            if (m.rfind("4: ", 0) == 0)
                trace->push_back(m);
    return calls;
}

TEST(ScriptSave, LoadingAtAnyFrameGivesTheUninterruptedRun) {
    // The run without a save is the yardstick for both the calls and the trace.
    std::vector<std::string> wholeTrace;
    const Calls whole = RunScenario(-1, &wholeTrace);
    // The scenario reaches its end: both scripts finish.
    ASSERT_FALSE(whole.empty());
    // These checks show the scenario gets through its interesting parts. Without them two runs
    // that stalled at the same place would compare equal and prove nothing.
    EXPECT_NE(std::find(whole.begin(), whole.end(), "ShowCenterText alpha end"), whole.end());
    EXPECT_NE(std::find(whole.begin(), whole.end(), "ShowCenterText beta end"), whole.end());
    EXPECT_NE(std::find(whole.begin(), whole.end(), "ShowCenterText beta was here"), whole.end());
    // The delay was set to 300, which is greater than 100, so the if body runs and the else body
    // must not.
    EXPECT_EQ(std::find(whole.begin(), whole.end(), "ShowCenterText never"), whole.end());
    // 57 save points, each with a run from the start, so a failure names the one frame whose state
    // did not survive.
    for (int saveAt = 200; saveAt <= 3000; saveAt += 50) {
        std::vector<std::string> trace;
        EXPECT_EQ(RunScenario(saveAt, &trace), whole) << "saved at " << saveAt;
        // Equal calls could hide a difference inside the interpreter, so the trace lines must
        // match as well, in the same order.
        EXPECT_EQ(trace, wholeTrace) << "saved at " << saveAt;
    }
}

TEST(ScriptSave, PendingTaskMembersSurvive) {
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    rec.floats["d"] = 500;
    ASSERT_EQ(rec.Run(1, "WAIT int 700\nWAIT get TYPE_FLOAT \"d\"\nPRINT str \"done\""), 0);
    // The first wait is now pending with a start time of 200, which makes it due around 900.
    rec.Frame(200);
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    // back() is the newest task, here the wait in progress. The reference lives only until the
    // next load replaces the task manager.
    const Task &task = *rec.sequencers[1]->GetTaskManager()->Tasks().back();
    ASSERT_EQ(task.block->MemberCount(), 1);
    EXPECT_EQ(task.block->MemberKind(0), SB_FLOAT) << "an integer comes back as a float of the same value";
    EXPECT_EQ(task.block->MemberFloat(0), 700.0f);
    // The start time is kept as it was. If a load restarted the wait, it would end late by the
    // time already spent.
    EXPECT_EQ(task.startTime, 200);
    // 900 is exactly 200 + 700 and 901 is past it, so by the second frame the first wait is over
    // and the get() wait is pending, whether the end of a wait counts as inside it or not.
    rec.Frame(900);
    rec.Frame(901);
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    const Block &get = *rec.sequencers[1]->GetTaskManager()->Tasks().back()->block;
    // The three members are the marker, the type and the name. The expression is stored, not the
    // 500 it stood for, so the loaded wait can still look up "d".
    ASSERT_EQ(get.MemberCount(), 3) << "the get() marker is kept";
    EXPECT_EQ(get.MemberKind(0), SB_GET);
    // 1402 is more than 500 after 901, the latest time the second wait can have started.
    rec.Frame(1402);
    EXPECT_EQ(rec.calls.back(), "ShowCenterText done");
}

TEST(ScriptSave, SavedCommandsComeBackAsStringsAndFloats) {
    RecordingInterface rec;
    Sequencer *s = rec.Attach(1, "alpha");
    ASSERT_EQ(rec.Run(1, "WAIT float 100\nPRINT name \"n\"\nPRINT text \"t\"\nSET str \"k\" int 3\nIF float 1 lt random 0 1\nEND"), 0);
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    // The sequencer from Attach belonged to the old instance; this is the one the load put in its
    // place.
    s = rec.sequencers[1];
    ASSERT_EQ(s->Sequences().size(), 2u);
    const Sequence *top = s->Sequences()[0];
    // New commands go in at the front and run from the back, so reading front to back shows the
    // script in reverse, the if first. The wait is missing because it had already left the queue
    // when the save was made. The int 3 of the set comes back as SB_FLOAT.
    std::vector<int> kinds;
    for (const auto &block : top->commands)
        for (const BlockMember &m : block->members)
            kinds.push_back(m.kind);
    // Front to back: if (float, lt, random marker, two floats, success id), set, text, name.
    EXPECT_EQ(kinds, (std::vector<int>{SB_FLOAT, SB_LESS, SB_RANDOM, SB_FLOAT, SB_FLOAT, SB_FLOAT, SB_STRING, SB_FLOAT,
                                       SB_STRING, SB_STRING}));
    EXPECT_EQ(top->commands[0]->MemberFloat(2), 37.0f) << "a marker holds its own value";
}

TEST(ScriptSave, NewSequencesAfterALoadGetFreshIds) {
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    ASSERT_EQ(rec.Run(1, "WAIT float 100\nLOOP float 2\nPRINT str \"x\"\nEND"), 0);
    // The highest id in use before the save, over the top level and the loop body.
    int highest = 0;
    for (const Sequence *s : rec.sequencers[1]->Sequences())
        highest = std::max(highest, s->id);
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    // If the id counter fell back on a load, a new sequence could share an id with a loaded one,
    // and blocks that name their bodies by id, as an if does, could find the wrong one.
    EXPECT_GT(rec.instance->CreateSequence()->id, highest);
}

TEST(ScriptSave, EveryCutSaveIsRefusedCleanly) {
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    rec.Attach(2, "beta");
    ASSERT_EQ(rec.Run(1, alphaScript), 0);
    ASSERT_EQ(rec.Run(2, betaScript), 0);
    // A raised signal gives the signal list an entry, so some cuts fall inside that list and not
    // just after its count.
    rec.instance->Signal("raised");
    rec.Frame(200);
    Save(rec);
    const auto whole = rec.chunks;
    const size_t interpreterChunks = whole.size() - 7;   // the variables follow: FVAR 1, FIDL, FIDS, FVAL, SVAR 0 x2
    // n is the number of chunks kept, starting with none at all. Cuts fall between chunks; wrong
    // contents are the concern of DamagedChunksAreRefused.
    for (size_t n = 0; n < interpreterChunks; n++) {
        rec.chunks.assign(whole.begin(), whole.begin() + long(n));
        // Each cut gets a new instance so that nothing half read carries over. ReadState is called
        // directly, since Load would also give 0 for a failure in the variables.
        rec.NewInstance();
        rec.nextChunk = 0;
        EXPECT_EQ(rec.instance->ReadState(), 0) << "cut after " << n << " chunks";
    }
}

TEST(ScriptSave, DamagedChunksAreRefused) {
    // occurrence picks among chunks with the same id, counted from 0. message names the stage that
    // must report the failure, so a refusal from a later stage does not pass.
    struct Case {
        const char *id;
        int occurrence;
        std::vector<uint8_t> data;
        const char *message;
    } cases[] = {
        {"ISIG", 0, {0xff, 0xff, 0xff, 0xff}, "failed to load signals"},
        {"SIG#", 0, {0x00, 0x00, 0x00, 0x40}, "failed to load signals"},
        {"#SEQ", 0, {0xff, 0xff, 0xff, 0xff}, "failed to load sequences"},
        {"#SEQ", 0, {0x00, 0x00, 0x00, 0x7f}, "failed to load sequences"},
        {"SCHD", 0, {0x39, 0x30, 0x00, 0x00}, "failed to load sequences"},
        {"SNMC", 0, {0x00, 0x00, 0x00, 0x10}, "failed to load sequences"},
        {"BNUM", 0, {0xff, 0xff, 0xff, 0x7f}, "failed to load sequences"},
        {"BSIZ", 0, {0xff, 0xff, 0xff, 0xff}, "failed to load sequences"},
        {"BMID", 0, {0x63, 0x00, 0x00, 0x00}, "failed to load sequences"},
        {"SQTB", 0, {0x01}, "failed to load sequences"},
        {"SQRI", 0, {0x39, 0x30, 0x00, 0x00}, "failed to load sequencers"},
        {"TSK#", 0, {0x00, 0x00, 0x01, 0x00}, "failed to load sequencers"},
        {"TGNL", 0, {0x00, 0x00, 0x00, 0x01}, "failed to load sequencers"},
        {"#SQR", 0, {0x05, 0x00, 0x00, 0x00}, "failed to load sequencers"},
    };
    for (const Case &c : cases) {
        RecordingInterface rec;
        rec.Attach(1, "alpha");
        // The script and the signal below are chosen so that a save holds the ids named in the
        // table: a task group, a wait on it, a loop body and a raised signal. A new case may need
        // this script extended.
        ASSERT_EQ(rec.Run(1, "TASK str \"g\"\nMOVE vec 1 2 3 float 4\nEND\nDO str \"g\"\nWAIT str \"g\"\nLOOP float 2\nPRINT str \"x\"\nEND"), 0);
        rec.instance->Signal("s");
        rec.Frame(200);
        Save(rec);
        // seen goes up only when the id matches, because && stops before it otherwise.
        int seen = 0;
        bool damaged = false;
        for (auto &chunk : rec.chunks)
            if (IdText(chunk.first) == c.id && seen++ == c.occurrence) {
                // The whole data is replaced, so the length can change too: the SQTB case leaves a
                // single byte.
                chunk.second = c.data;
                damaged = true;
                break;
            }
        // Stops the test when no chunk was replaced; the save would then be intact and the case
        // would test nothing.
        ASSERT_TRUE(damaged) << c.id;
        rec.NewInstance();
        rec.nextChunk = 0;
        EXPECT_EQ(rec.instance->ReadState(), 0) << c.id;
        EXPECT_TRUE(rec.Logged(c.message)) << c.id;
        rec.Frame(300);   // what was read so far is safe to run
    }
}

TEST(ScriptSave, LongStoredNamesAreCut) {
    RecordingInterface rec;
    // 3000 characters is far over the 1023 that come back. The same text serves as signal,
    // variable name, variable value and task group name, so one save covers these four kinds of
    // stored text.
    const std::string longName(3000, 's');
    rec.instance->Signal(longName.c_str());
    Q3_DeclareScriptVariable(SB_STRING, longName.c_str());
    Q3_SetStringVariable(longName.c_str(), longName.c_str());
    rec.Attach(1, "alpha");
    ASSERT_EQ(rec.Run(1, "TASK str \"" + longName + "\"\nPRINT str \"x\"\nEND\nWAIT float 10"), 0);
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    // After a load these things answer to the first 1023 characters, so two long names that differ
    // only later would become the same name.
    const std::string cut(1023, 's');
    EXPECT_TRUE(rec.instance->IsSignalled(cut.c_str()));
    const char *value = nullptr;
    ASSERT_TRUE(Q3_GetStringVariable(cut.c_str(), &value));
    EXPECT_EQ(std::string(value), cut);
    rec.messages.clear();
    // The group must be filed under the cut name, or a DO or WAIT on it could not find it after a
    // load.
    EXPECT_NE(rec.sequencers[1]->GetTaskManager()->GetTaskGroup(cut.c_str()), nullptr);
}

TEST(ScriptVariables, DeclareFreeAndLimits) {
    RecordingInterface rec;
    Q3_DeclareScriptVariable(SB_FLOAT, "x");
    Q3_DeclareScriptVariable(SB_STRING, "x");
    EXPECT_EQ(Q3_VariableDeclared("x"), SCRIPT_VARIABLE_FLOAT) << "the second declare does nothing";
    EXPECT_TRUE(rec.messages.empty());
    // Counting starts at 1 because "x" already takes one place; v1 to v31 fill the table to 32.
    for (int i = 1; i < SCRIPT_MAX_VARIABLES; i++)
        Q3_DeclareScriptVariable(SB_VECTOR, ("v" + std::to_string(i)).c_str());
    Q3_DeclareScriptVariable(SB_FLOAT, "one too many");
    EXPECT_TRUE(rec.Logged("1: too many variables already declared, maximum is 32\n"));
    EXPECT_EQ(Q3_VariableDeclared("one too many"), SCRIPT_VARIABLE_NONE);
    Q3_FreeScriptVariable("v1");
    // Freeing an unknown name must change nothing; the count of 32 reported further down confirms
    // it.
    Q3_FreeScriptVariable("never declared");
    Q3_DeclareScriptVariable(SB_FLOAT, "one too many");
    EXPECT_EQ(Q3_VariableDeclared("one too many"), SCRIPT_VARIABLE_FLOAT) << "freeing made room";

    // The nines mark components that a read leaves alone. Zero would look the same as a fresh
    // vector.
    vec3_t v = {9, 9, 9};
    ASSERT_TRUE(Q3_GetVectorVariable("v2", v));
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0f) << "a fresh vector is three zeros";
    EXPECT_TRUE(Q3_SetVectorVariable("v2", "4 five"));
    // "4 five" holds one number. A get writes the components that parse and leaves the others in
    // the caller's array, so callers that need three defined values must set them beforehand.
    v[0] = v[1] = v[2] = 9;
    Q3_GetVectorVariable("v2", v);
    EXPECT_EQ(v[0], 4.0f) << "what parses is read";
    EXPECT_EQ(v[1], 9.0f) << "the rest stays as it was";
    EXPECT_FALSE(Q3_SetStringVariable("v2", "a vector is not a string"));
    // Setting an undeclared name reports success while a wrong type reports failure, so a true
    // result does not prove that the variable exists.
    EXPECT_TRUE(Q3_SetFloatVariable("not declared", 1));
    Q3_ClearVariables();
    // The 32 are "x", v2 to v31 and "one too many": v1 was freed and its place used again.
    EXPECT_TRUE(rec.Logged("2: 32 residual variables found!\n"));
    EXPECT_EQ(Q3_ScriptVariableCount(), 0);
    Q3_DeclareScriptVariable(7, "odd");
    EXPECT_TRUE(rec.Logged("1: unknown 'type' for declare() function!\n"));
    EXPECT_EQ(Q3_ScriptVariableCount(), 0);
}

TEST(ScriptVariables, SavedAndReadBack) {
    RecordingInterface rec;
    rec.chunks.clear();
    Q3_WriteVariables();
    EXPECT_EQ(ChunkIds(rec), (std::vector<std::string>{"FVAR", "SVAR", "SVAR"}));
    Q3_DeclareScriptVariable(SB_FLOAT, "f");
    Q3_SetFloatVariable("f", 2.5f);
    Q3_DeclareScriptVariable(SB_STRING, "s");
    Q3_DeclareScriptVariable(SB_VECTOR, "v");
    Q3_SetVectorVariable("v", "1 2 3");
    rec.chunks.clear();
    Q3_WriteVariables();
    // String and vector values have a size chunk, SVSZ, before each value because their length
    // varies; a float needs none. The order is floats, strings, vectors.
    EXPECT_EQ(ChunkIds(rec), (std::vector<std::string>{"FVAR", "FIDL", "FIDS", "FVAL", "SVAR", "SIDL", "SIDS", "SVSZ",
                                                       "SVAL", "SVAR", "SIDL", "SIDS", "SVSZ", "SVAL"}));
    EXPECT_EQ(rec.chunks[2].second.size(), 1u) << "names are written without their NUL";
    // Cleared before reading, so the values checked below can come only from the chunks.
    Q3_ClearVariables();
    rec.nextChunk = 0;
    ASSERT_TRUE(Q3_ReadVariables());
    float f = 0;
    const char *s = nullptr;
    vec3_t v;
    ASSERT_TRUE(Q3_GetFloatVariable("f", &f));
    EXPECT_EQ(f, 2.5f);
    ASSERT_TRUE(Q3_GetStringVariable("s", &s));
    // A string that was declared but not set reads as the text "NULL", not as a null pointer.
    EXPECT_STREQ(s, "NULL");
    ASSERT_TRUE(Q3_GetVectorVariable("v", v));
    EXPECT_EQ(v[2], 3.0f);
    // Cut short anywhere, the read fails without reading past what is there.
    const auto whole = rec.chunks;
    // The last group needs its SVAL, so even a save lacking just its final chunk fails and no cut
    // passes for a smaller valid save.
    for (size_t n = 0; n < whole.size(); n++) {
        rec.chunks.assign(whole.begin(), whole.begin() + long(n));
        rec.nextChunk = 0;
        EXPECT_FALSE(Q3_ReadVariables()) << n;
    }
}

} // namespace

namespace {

TEST(ScriptSave, FlushLeavesNoLinkToADroppedSequence) {
    // The flush inside the loop drops the top level; the run body it held survives (dormant) and
    // must not keep pointing at it, or saving would read freed memory.
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    rec.AddFile("sub", "PRINT str \"sub\"");
    ASSERT_EQ(rec.Run(1, "LOOP float 1\nFLUSH\nWAIT float 100\nEND\nRUN str \"sub\""), 0);
    rec.Frame(200);
    Sequencer *s = rec.sequencers[1];
    // The top level is gone; only sequences it had led to are left.
    ASSERT_EQ(s->Sequences().size(), 2u) << "the loop body and the dormant run body";
    // Both links are checked on both survivors, since a save has to follow them to record which
    // sequence they refer to.
    for (const Sequence *q : s->Sequences()) {
        EXPECT_EQ(q->returnTo, nullptr);
        EXPECT_EQ(q->parent, nullptr);
    }
    Save(rec);
    ASSERT_EQ(Load(rec), 1);
    // By 400 the wait of 100 begun by frame 200 is over, so the loop body runs to its end with no
    // sequence to return to, which must pass without an error.
    rec.Frame(400);
    EXPECT_TRUE(rec.Errors().empty());
}

} // namespace

// A task counter loaded at the top of its range wraps for the next tasks instead of overflowing.
TEST(ScriptSave, ATaskCounterAtTheTopOfItsRangeWraps) {
    RecordingInterface rec;
    rec.Attach(1, "alpha");
    // The loop draws new task ids on each round, so the counter keeps moving after the load.
    ASSERT_EQ(rec.Run(1, "TASK str \"g\"\nMOVE vec 1 2 3 float 4\nEND\nLOOP float 3\nDO str \"g\"\nWAIT str \"g\"\nEND"), 0);
    rec.Frame(100);
    Save(rec);
    int patched = 0;
    for (auto &chunk : rec.chunks)
        if (IdText(chunk.first) == "TMID") {
            // The largest four-byte int, lowest byte first, so the next ids have to wrap.
            chunk.second = { 0xff, 0xff, 0xff, 0x7f };
            patched++;
        }
    // Without a patched chunk the counter would stay small and the range check below would pass
    // for nothing.
    ASSERT_GT(patched, 0);
    ASSERT_EQ(Load(rec), 1);
    // Three more prints on top of the loop make sure ids are drawn beyond the top of the range.
    ASSERT_EQ(rec.Run(1, "PRINT str \"a\"\nPRINT str \"b\"\nPRINT str \"c\""), 0);
    for (int t = 200; t <= 2000; t += 100)
        rec.Frame(t);
    Save(rec);
    for (const auto &chunk : rec.chunks)
        if (IdText(chunk.first) == "TMID") {
            // The start value of -1 fails the check by itself should the copy not fill it.
            int next = -1;
            ASSERT_EQ(chunk.second.size(), 4u);
            memcpy(&next, chunk.second.data(), 4);
            EXPECT_GE(next, 0) << "the counter wrapped to the bottom of its range";
            // Being under 100 shows that the counter restarted near zero and moved on from there,
            // not that it stuck at the top.
            EXPECT_LT(next, 100);
        }
}
