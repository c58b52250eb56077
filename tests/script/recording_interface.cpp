#include "tests/script/recording_interface.h"
#include "script/script_variables.h"
#include "shared/q_string.h"
#include "tools/script/script_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The table's functions have no parameter for the object they serve, so they all go through this
// pointer. The constructor sets it and the destructor clears it; outside that span none of them
// may be called.
RecordingInterface *rec;

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 2047 characters is cut, not overrun. The attribute on the declaration lets the
// compiler check the arguments against the format.
std::string Format(const char *format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The %g format drops trailing zeros, so 1, 2.5, 0 reads "<1 2.5 0>" in the expected calls. A null
// vector reads "none".
std::string V(const float *v) { return v ? Format("<%g %g %g>", v[0], v[1], v[2]) : "none"; }

std::string Upper(std::string s) {
    for (char &c : s)
        c = char(toupper(static_cast<unsigned char>(c)));
    // Attach and SequencerByScriptName both pass names through here, so a script name matches in
    // any case. The cast above matters because toupper is undefined for negative char values.
    return s;
}

void Call(const std::string &text) { rec->calls.push_back(text); }

// Hands out the map's own bytes without a copy, so they last only as long as the entry in files
// and are not the caller's to free. A missing file returns 0 and leaves the buffer pointer alone.
int LoadScriptFile(const char *name, char **buffer) {
    Call(Format("LoadScriptFile %s", name));
    auto it = rec->files.find(name);
    if (it == rec->files.end())
        return 0;
    *buffer = reinterpret_cast<char *>(it->second.data());
    return int(it->second.size());
}

__attribute__((format(printf, 1, 2))) void ShowCenterText(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Call(Format("ShowCenterText %s", text));
}

__attribute__((format(printf, 2, 3))) void DebugPrint(int level, const char *format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The level goes in front as "1: text", a form Errors relies on.
    rec->messages.push_back(Format("%d: %s", level, text));
}

Sequencer *SequencerByScriptName(const char *name) {
    if (!name || !name[0])
        return nullptr;
    auto it = rec->scriptNames.find(Upper(name));
    if (it == rec->scriptNames.end())
        return nullptr;
    // The name leads to an entity number and that to a sequencer. NewInstance empties only the
    // second map, so a name from before it may find no sequencer and gives null.
    auto s = rec->sequencers.find(it->second);
    return s == rec->sequencers.end() ? nullptr : s->second;
}

int LevelTime() { return rec->levelTime; }
int TimeScale() { return 1; }

int ScriptSound(int taskId, int entity, const char *sound, const char *channel) {
    Call(Format("ScriptSound %d %d %s %s", taskId, entity, sound, channel));
    // A nonzero result says the sound is already over, so nothing is left to finish. Otherwise the
    // task waits for Complete.
    if (!rec->soundDoneAtOnce)
        rec->pending.push_back({entity, taskId, "sound"});
    return rec->soundDoneAtOnce;
}

void Lerp2Pos(int taskId, int entity, vec3_t origin, vec3_t angles, float duration) {
    Call(Format("Lerp2Pos %d %d %s %s %g", taskId, entity, V(origin).c_str(), V(angles).c_str(), duration));
    rec->pending.push_back({entity, taskId, "move"});
}
// Logged without a pending entry, as are Lerp2Start and Lerp2End, so CompleteAll passes over it. A
// test ends such a task by calling Complete with its id.
void Lerp2Origin(int taskId, int entity, vec3_t origin, float duration) {
    Call(Format("Lerp2Origin %d %d %s %g", taskId, entity, V(origin).c_str(), duration));
}
void Lerp2Angles(int taskId, int entity, vec3_t angles, float duration) {
    Call(Format("Lerp2Angles %d %d %s %g", taskId, entity, V(angles).c_str(), duration));
    rec->pending.push_back({entity, taskId, "rotate"});
}
// The kind appears in the log but does not affect the answer: a tag has one value here, whether
// origin or angles are asked for. An unknown tag returns 0 and leaves the vector as it was.
int GetTagValue(int entity, const char *tag, int kind, vec3_t value) {
    Call(Format("GetTagValue %d %s %d", entity, tag, kind));
    auto it = rec->tags.find(tag);
    if (it == rec->tags.end())
        return 0;
    for (int i = 0; i < 3; i++)
        value[i] = it->second[size_t(i)];
    return 1;
}
void Lerp2Start(int taskId, int entity, float duration) { Call(Format("Lerp2Start %d %d %g", taskId, entity, duration)); }
void Lerp2End(int taskId, int entity, float duration) { Call(Format("Lerp2End %d %d %g", taskId, entity, duration)); }
void SetKey(int taskId, int entity, const char *key, const char *value) {
    Call(Format("SetKey %d %d %s %s", taskId, entity, key, value));
    // As the game's dispatcher: a key that is not the game's sets a declared variable.
    if (!Q3_SetStringVariable(key, value) && !Q3_SetVectorVariable(key, value) && Q3_VariableDeclared(key))
        Q3_SetFloatVariable(key, float(atof(value)));
    // The task ends within this call, after the variable has its value, so whatever the script
    // runs next sees the new value. An entity without a sequencer has no manager to tell.
    auto s = rec->sequencers.find(entity);
    if (s != rec->sequencers.end())
        TaskManager_TaskDone(s->second->GetTaskManager(), taskId);
}
void Use(int entity, const char *name) { Call(Format("Use %d %s", entity, name)); }
void Kill(int entity, const char *name) { Call(Format("Kill %d %s", entity, name)); }
void Remove(int entity, const char *name) { Call(Format("Remove %d %s", entity, name)); }
// Takes the test's queued numbers in order and falls back to min when none are left, which keeps
// scripts repeatable. A queued number is not held to the range: 7 comes back even for 0 to 5.
float RandomFloat(float min, float max) {
    Call(Format("RandomFloat %g %g", min, max));
    if (rec->randoms.empty())
        return min;
    const float v = rec->randoms.front();
    rec->randoms.erase(rec->randoms.begin());
    return v;
}
int Play(int taskId, int entity, const char *type, const char *name) {
    Call(Format("Play %d %d %s %s", taskId, entity, type, name));
    rec->pending.push_back({entity, taskId, "play"});
    return 1;
}
void CameraPan(vec3_t angles, vec3_t direction, float duration) {
    Call(Format("CameraPan %s %s %g", V(angles).c_str(), V(direction).c_str(), duration));
}
void CameraMove(vec3_t origin, float duration) { Call(Format("CameraMove %s %g", V(origin).c_str(), duration)); }
void CameraZoom(float fov, float duration) { Call(Format("CameraZoom %g %g", fov, duration)); }
void CameraRoll(float angle, float duration) { Call(Format("CameraRoll %g %g", angle, duration)); }
void CameraFollow(const char *name, float speed, float lerp) { Call(Format("CameraFollow %s %g %g", name, speed, lerp)); }
void CameraTrack(const char *name, float speed, float lerp) { Call(Format("CameraTrack %s %g %g", name, speed, lerp)); }
void CameraDistance(float distance, float lerp) { Call(Format("CameraDistance %g %g", distance, lerp)); }
void CameraFade(float sr, float sg, float sb, float sa, float er, float eg, float eb, float ea, float duration) {
    Call(Format("CameraFade %g %g %g %g %g %g %g %g %g", sr, sg, sb, sa, er, eg, eb, ea, duration));
}
void CameraPath(const char *name) { Call(Format("CameraPath %s", name)); }
void CameraEnable() { Call("CameraEnable"); }
void CameraDisable() { Call("CameraDisable"); }
void CameraShake(float intensity, int duration) { Call(Format("CameraShake %g %d", intensity, duration)); }

// A value the test put in floats wins over a declared script variable of the same name. The type
// is only logged. GetVector and GetString work the same way.
int GetFloat(int entity, int type, const char *name, float *value) {
    Call(Format("GetFloat %d %d %s", entity, type, name));
    auto it = rec->floats.find(name);
    if (it != rec->floats.end()) {
        *value = it->second;
        return 1;
    }
    return Q3_GetFloatVariable(name, value);
}
int GetVector(int entity, int type, const char *name, vec3_t value) {
    Call(Format("GetVector %d %d %s", entity, type, name));
    auto it = rec->vectors.find(name);
    if (it != rec->vectors.end()) {
        for (int i = 0; i < 3; i++)
            value[i] = it->second[size_t(i)];
        return 1;
    }
    return Q3_GetVectorVariable(name, value);
}
// The pointer returned for a preset string leads into the map entry, so it holds only until that
// entry is changed or removed.
int GetString(int entity, int type, const char *name, const char **value) {
    Call(Format("GetString %d %d %s", entity, type, name));
    auto it = rec->strings.find(name);
    if (it != rec->strings.end()) {
        *value = it->second.c_str();
        return 1;
    }
    return Q3_GetStringVariable(name, value);
}
// A plain comparison by type, as the game's evaluation does it for the cases the tests use.
int Evaluate(int type1, const char *text1, int type2, const char *text2, int op) {
    Call(Format("Evaluate %d \"%s\" %d \"%s\" %d", type1, text1, type2, text2, op));
    // Different types are never equal here, and they fail the not-equal test as well: the result
    // is 0 for every operator.
    if (type1 != type2)
        return 0;
    if (type1 == SB_STRING || type1 == SB_NAME) {
        // Strings and names compare without regard to case. Any operator other than equal and
        // not-equal gives 0.
        const bool same = Q_stricmp(text1, text2) == 0;
        return op == SB_EQUAL ? same : op == SB_NOT_EQUAL ? !same : 0;
    }
    double a = atof(text1), b = atof(text2);
    if (type1 == SB_VECTOR) {
        // Vectors compare as text, so "1 2 3" and "1.0 2 3" count as different.
        const bool same = std::string(text1) == text2;
        return op == SB_EQUAL ? same : op == SB_NOT_EQUAL ? !same : 0;
    }
    switch (op) {
    case SB_GREATER: return a > b;
    case SB_LESS: return a < b;
    case SB_EQUAL: return a == b;
    default: return a != b;
    }
}
void DeclareVariable(int type, const char *name) {
    Call(Format("DeclareVariable %d %s", type, name));
    // Declares the variable for real, which lets SetKey write it and the Get functions read it
    // back.
    Q3_DeclareScriptVariable(type, name);
}
void FreeVariable(const char *name) {
    Call(Format("FreeVariable %s", name));
    Q3_FreeScriptVariable(name);
}
int WriteSaveChunk(unsigned id, const void *data, int length) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    // Copies the bytes, so the caller may reuse its buffer. A negative length is stored as an
    // empty chunk.
    rec->chunks.emplace_back(id, std::vector<uint8_t>(bytes, bytes + (length > 0 ? length : 0)));
    return 1;
}
// As the host's reader: the caller's buffer never gets more than its length, another id is
// consumed, and the stored length is returned.
int ReadSaveChunk(unsigned id, void *buffer, int length, void **allocated) {
    if (rec->nextChunk >= rec->chunks.size())
        return 0;
    // The position moves on before the id is compared, so a read with the wrong id uses up the
    // chunk and the next read gets the one after it.
    const auto &[storedId, data] = rec->chunks[rec->nextChunk++];
    if (storedId != id)
        return 0;
    // With a 4-byte buffer and a 10-byte chunk, 4 bytes are copied and 10 is returned, which lets
    // the caller notice the difference in size.
    const size_t n = std::min(size_t(length > 0 ? length : 0), data.size());
    if (buffer && n) {
        memcpy(buffer, data.data(), n);
    } else if (!buffer && allocated) {
        *allocated = malloc(std::max<size_t>(1, data.size()));
        // An empty chunk still allocates one byte, so the caller gets a block to free, but there
        // is nothing to copy into it.
        if (!data.empty())
            memcpy(*allocated, data.data(), data.size());
    }
    return int(data.size());
}
int BindEntityScript(int entity, Sequencer *sequencer, TaskManager *taskManager) {
    Call(Format("BindEntityScript %d", entity));
    // Keeps the map in step with the interpreter, since SetKey, Frame and Complete all find an
    // entity's task manager through it.
    rec->sequencers[entity] = sequencer;
    return 1;
}

} // namespace

std::vector<uint8_t> CompileScript(const std::string &text) {
    std::vector<uint8_t> out;
    std::string error;
    // A compile error is reported with its text but does not stop the test, which carries on with
    // whatever bytes were produced.
    EXPECT_TRUE(ScriptText_Compile(text, &out, &error)) << error;
    return out;
}

RecordingInterface::RecordingInterface() {
    // Set before anything else, because creating the instance below may already call into the
    // table.
    rec = this;
    // The functions are matched to the members by position alone. Some share a signature, such as
    // Lerp2Start and Lerp2End, so swapping them would still compile and call the wrong one.
    iface = scriptInterface_t{LoadScriptFile, ShowCenterText, DebugPrint, SequencerByScriptName, LevelTime, TimeScale,
                              ScriptSound, Lerp2Pos, Lerp2Origin, Lerp2Angles, GetTagValue, Lerp2Start, Lerp2End,
                              SetKey, Use, Kill, Remove, RandomFloat, Play, CameraPan, CameraMove, CameraZoom,
                              CameraRoll, CameraFollow, CameraTrack, CameraDistance, CameraFade, CameraPath,
                              CameraEnable, CameraDisable, CameraShake, GetFloat, GetVector, GetString, Evaluate,
                              DeclareVariable, FreeVariable, WriteSaveChunk, ReadSaveChunk, BindEntityScript};
    Q3_BindScriptVariables(&iface);
    // Script variables are global and outlive any one object, so leftovers from an earlier test
    // are dropped here and again in the destructor.
    Q3_ClearVariables();
    NewInstance();
}

RecordingInterface::~RecordingInterface() {
    // The instance goes first, while the table, the variables and rec are all still in place for
    // any call it makes on its way out.
    if (instance)
        instance->Release();
    Q3_ClearVariables();
    Q3_BindScriptVariables(nullptr);
    rec = nullptr;
}

void RecordingInterface::NewInstance() {
    if (instance)
        instance->Release();
    // These pointers belonged to the old instance. Files, script names, calls and saved chunks
    // stay, so a test can save in one instance and load in the next.
    sequencers.clear();
    instance = VESPIR_Instance::Create(&iface);
}

Sequencer *RecordingInterface::Attach(int entity, const char *scriptName) {
    Sequencer *s = instance->CreateSequencer(entity);
    sequencers[entity] = s;
    // Attaching a second entity under the same script name makes the name lead to the new one.
    scriptNames[Upper(scriptName)] = entity;
    return s;
}

int RecordingInterface::Run(int entity, const std::string &scriptText, const char *name) {
    const std::vector<uint8_t> bytes = CompileScript(scriptText);
    // The entity must have been attached before: at() throws for an unknown number instead of
    // adding an empty entry.
    return Sequencer_RunStream(sequencers.at(entity), reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), name);
}

void RecordingInterface::AddFile(const std::string &name, const std::string &scriptText) {
    // LoadScriptFile looks for exactly this name, case included. Adding the same name again
    // replaces the script.
    files[name] = CompileScript(scriptText);
}

void RecordingInterface::Frame(int time) {
    // The time changes before any manager runs, so all sequencers see the same moment within a
    // frame.
    levelTime = time;
    for (const auto &[entity, sequencer] : sequencers)
        TaskManager_Update(sequencer->GetTaskManager());
}

void RecordingInterface::Complete(int taskId, int entity) {
    // Logged ahead of the report, so the calls a script makes in answer appear after this line.
    // The entry is then removed by id and entity together, which leaves another entity's task with
    // the same id pending.
    calls.push_back(Format("(world finishes task %d of %d)", taskId, entity));
    TaskManager_TaskDone(sequencers.at(entity)->GetTaskManager(), taskId);
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const pendingTask_t &p) { return p.taskId == taskId && p.entity == entity; }),
                  pending.end());
}

void RecordingInterface::CompleteAll(const std::string &what) {
    // Works on a copy because Complete erases from pending during the loop. Tasks that start in
    // answer to a completion are not in the copy and wait for the next call. An empty text
    // finishes everything; "sound" finishes only sounds.
    const std::vector<pendingTask_t> now = pending;
    for (const pendingTask_t &p : now)
        if (what.empty() || p.what == what)
            Complete(p.taskId, p.entity);
}

std::vector<std::string> RecordingInterface::Errors() const {
    std::vector<std::string> out;
    for (const std::string &m : messages)
        if (m.rfind("1: ", 0) == 0 || m.rfind("2: ", 0) == 0)
            out.push_back(m);
    return out;
}

bool RecordingInterface::Logged(const std::string &text) const {
    // Searches every level and any part of the line, including the level number that DebugPrint
    // puts in front.
    for (const std::string &m : messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}
