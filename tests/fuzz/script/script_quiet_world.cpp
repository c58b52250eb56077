/*
 * Stands in for the game around the script interpreter: a table of callbacks that moves nothing,
 * plays nothing and gives repeatable answers. Calls that would take time put their entity and task
 * id on a list, and the caller decides when those tasks finish. Save chunks go to and come from
 * byte buffers in memory. All state is global to the process, so a run starts with a reset, then
 * attaches sequencers or sets a save input, and then alternates setting the time, updating and
 * finishing pending tasks.
 */
#include "tests/fuzz/script/script_quiet_world.h"
#include "script/script_variables.h"
#include "shared/q_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

int levelTime = 100;
// Counts over the life of the process, since a reset leaves it alone.
long worldCalls = 0;
// Keys are upper case, which makes lookups by script name ignore case. A name leads to an entity
// number and that number to a sequencer in `bound`, whose pointers are not owned.
std::map<std::string, int> names;
std::map<int, Sequencer *> bound;
std::vector<std::pair<int, int>> pending;   // entity, task id
std::vector<uint8_t> runFile;
// Borrowed from the caller, whose buffer must outlive the reads.
const uint8_t *saveInput = nullptr;
size_t saveInputSize = 0, saveInputAt = 0;
std::vector<uint8_t> saveOutput;

// The cast keeps bytes above 127 from reaching `toupper` as negative values, which it doesn't
// accept.
std::string Upper(const char *s) {
    std::string out(s);
    for (char &c : out)
        c = char(toupper(static_cast<unsigned char>(c)));
    return out;
}

// Past 4096 entries the call is still counted but its task is not queued, so it is never reported
// done. This bounds memory when a script loops without end.
void Later(int entity, int taskId) {
    worldCalls++;
    if (pending.size() < 4096)
        pending.emplace_back(entity, taskId);
}

// Any name gets the same file. The buffer is `runFile` itself rather than a copy, so it lasts
// until the next reset or `QuietWorld_SetRunFile`.
int LoadScriptFile(const char *, char **buffer) {
    if (runFile.empty())
        return 0;
    *buffer = reinterpret_cast<char *>(runFile.data());
    return int(runFile.size());
}
void ShowCenterText(const char *, ...) { worldCalls++; }
void DebugPrint(int, const char *, ...) {}
Sequencer *SequencerByScriptName(const char *name) {
    if (!name || !name[0])
        return nullptr;
    auto it = names.find(Upper(name));
    if (it == names.end())
        return nullptr;
    auto s = bound.find(it->second);
    return s == bound.end() ? nullptr : s->second;
}
int LevelTime() { return levelTime; }
int TimeScale() { return 1; }
// A channel starting with 'V' returns 1 and queues nothing; any other, such as "CHAN_BODY",
// returns 0 and its task is finished later.
int ScriptSound(int taskId, int entity, const char *, const char *channel) {
    if (channel[0] == 'V')
        return 1;
    Later(entity, taskId);
    return 0;
}
void Lerp2Pos(int taskId, int entity, vec3_t, vec3_t, float) { Later(entity, taskId); }
void Lerp2Origin(int taskId, int entity, vec3_t, float) { Later(entity, taskId); }
void Lerp2Angles(int taskId, int entity, vec3_t, float) { Later(entity, taskId); }
int GetTagValue(int, const char *tag, int, vec3_t value) {
    value[0] = value[1] = value[2] = 1;
    return tag[0] != 0;
}
void Lerp2Start(int taskId, int entity, float) { Later(entity, taskId); }
void Lerp2End(int taskId, int entity, float) { Later(entity, taskId); }
// Unlike the moves and sounds, this reports its task done before it returns. The value also
// becomes a string variable, so a script can read it back.
void SetKey(int taskId, int entity, const char *key, const char *value) {
    worldCalls++;
    Q3_SetStringVariable(key, value);
    auto s = bound.find(entity);
    if (s != bound.end())
        TaskManager_TaskDone(s->second->GetTaskManager(), taskId);
}
void Use(int, const char *) {}
void Kill(int, const char *) {}
void Remove(int, const char *) {}
// The midpoint instead of chance, so that an input repeats exactly: 50 to 150 gives 100.
float RandomFloat(float min, float max) { return min + (max - min) * 0.5f; }
int Play(int taskId, int entity, const char *, const char *) {
    Later(entity, taskId);
    return 1;
}
void CameraPan(vec3_t, vec3_t, float) {}
void CameraMove(vec3_t, float) {}
void CameraZoom(float, float) {}
void CameraRoll(float, float) {}
void CameraFollow(const char *, float, float) {}
void CameraTrack(const char *, float, float) {}
void CameraDistance(float, float) {}
void CameraFade(float, float, float, float, float, float, float, float, float) {}
void CameraPath(const char *) {}
void CameraEnable() {}
void CameraDisable() {}
void CameraShake(float, int) {}
// A declared variable wins. Otherwise the value is the length of the name, 6 for "health", and
// names starting with 'x' report failure although the value is set.
int GetFloat(int, int, const char *name, float *value) {
    if (Q3_GetFloatVariable(name, value))
        return 1;
    *value = float(strlen(name));
    return name[0] != 'x';
}
int GetVector(int, int, const char *name, vec3_t value) {
    if (Q3_GetVectorVariable(name, value))
        return 1;
    value[0] = value[1] = value[2] = 2;
    return name[0] != 'x';
}
int GetString(int, int, const char *name, const char **value) {
    if (Q3_GetStringVariable(name, value))
        return 1;
    *value = name;
    return name[0] != 'x';
}
// Operands of different types never match. Numbers are compared as text too, without regard to
// case, so "10" sorts below "9". Any operator other than the three named counts as less-than.
int Evaluate(int type1, const char *text1, int type2, const char *text2, int op) {
    if (type1 != type2)
        return 0;
    const int c = Q_stricmp(text1, text2);
    return op == SB_EQUAL ? c == 0 : op == SB_NOT_EQUAL ? c != 0 : op == SB_GREATER ? c > 0 : c < 0;
}
void DeclareVariable(int type, const char *name) { Q3_DeclareScriptVariable(type, name); }
void FreeVariable(const char *name) { Q3_FreeScriptVariable(name); }

void PutLE32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t GetLE32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Writes id, length and data with no checksum, the layout `ReadSaveChunk` takes apart, so saved
// output can be fed back as input.
int WriteSaveChunk(unsigned id, const void *data, int length) {
    PutLE32(saveOutput, id);
    PutLE32(saveOutput, uint32_t(length));
    if (length > 0)
        saveOutput.insert(saveOutput.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    return 1;
}
// As the host's reader: another id is consumed, the caller's buffer gets at most its length, the
// stored length is returned.
int ReadSaveChunk(unsigned id, void *buffer, int length, void **allocated) {
    // The position never passes the size, so the subtraction can't wrap. With fewer than 8 bytes
    // left nothing is consumed.
    if (!saveInput || saveInputSize - saveInputAt < 8)
        return 0;
    const uint32_t storedId = GetLE32(saveInput + saveInputAt);
    uint32_t storedLength = GetLE32(saveInput + saveInputAt + 4);
    saveInputAt += 8;
    // A length beyond the input is cut to what remains: 1000 claimed with 20 bytes left reads 20
    // and ends the input.
    if (storedLength > saveInputSize - saveInputAt)
        storedLength = uint32_t(saveInputSize - saveInputAt);
    const uint8_t *data = saveInput + saveInputAt;
    saveInputAt += storedLength;
    if (storedId != id)
        return 0;
    const size_t n = length > 0 ? std::min<size_t>(size_t(length), storedLength) : 0;
    if (buffer && n)
        memcpy(buffer, data, n);
    // The block passes to the caller, who frees it. An empty chunk still gets one byte, so its
    // pointer doesn't depend on what `malloc(0)` returns.
    if (!buffer && allocated) {
        *allocated = malloc(storedLength ? storedLength : 1);
        if (storedLength)
            memcpy(*allocated, data, storedLength);
    }
    return int(storedLength);
}
// Puts a sequencer into `bound` so that updates and finished tasks reach it. No name is recorded,
// so it can't be found by script name through this call alone.
int BindEntityScript(int entity, Sequencer *sequencer, TaskManager *) {
    bound[entity] = sequencer;
    return 1;
}

// Filled by position, so the order must follow the fields of the struct. Neighbours with the same
// signature, such as `Use`, `Kill` and `Remove`, could be swapped without a compile error.
const scriptInterface_t quietInterface = {
    LoadScriptFile, ShowCenterText, DebugPrint, SequencerByScriptName, LevelTime, TimeScale, ScriptSound, Lerp2Pos,
    Lerp2Origin, Lerp2Angles, GetTagValue, Lerp2Start, Lerp2End, SetKey, Use, Kill, Remove, RandomFloat, Play,
    CameraPan, CameraMove, CameraZoom, CameraRoll, CameraFollow, CameraTrack, CameraDistance, CameraFade, CameraPath,
    CameraEnable, CameraDisable, CameraShake, GetFloat, GetVector, GetString, Evaluate, DeclareVariable, FreeVariable,
    WriteSaveChunk, ReadSaveChunk, BindEntityScript};

} // namespace

const scriptInterface_t *QuietWorld_Interface() { return &quietInterface; }

// Run it before sequencers are released or reused, and copy the saved output first, because both
// the pointers and the bytes are dropped here.
void QuietWorld_Reset() {
    names.clear();
    bound.clear();
    pending.clear();
    runFile.clear();
    saveInput = nullptr;
    saveInputSize = saveInputAt = 0;
    saveOutput.clear();
    levelTime = 100;
    Q3_BindScriptVariables(&quietInterface);
    Q3_ClearVariables();
}

void QuietWorld_SetTime(int time) { levelTime = time; }

void QuietWorld_Attach(int entity, const char *name, Sequencer *sequencer) {
    names[Upper(name)] = entity;
    bound[entity] = sequencer;
}

void QuietWorld_SetRunFile(const uint8_t *data, size_t size) { runFile.assign(data, data + size); }

void QuietWorld_FinishPending() {
    // The list is moved aside first, so tasks queued while others finish wait for the next call
    // and don't disturb this loop. Tasks of entities no longer bound are dropped.
    const auto now = std::move(pending);
    pending.clear();
    for (const auto &[entity, taskId] : now) {
        auto s = bound.find(entity);
        if (s != bound.end())
            TaskManager_TaskDone(s->second->GetTaskManager(), taskId);
    }
}

void QuietWorld_SetSaveInput(const uint8_t *data, size_t size) {
    saveInput = data;
    saveInputSize = size;
    saveInputAt = 0;
}

// Refers to the live buffer, which later chunk writes extend and a reset empties.
std::vector<uint8_t> &QuietWorld_SaveOutput() { return saveOutput; }

long QuietWorld_Calls() { return worldCalls; }

void QuietWorld_UpdateAll() {
    // The map is ordered, so entities update by rising number, 1 before 2, whatever order they
    // were attached in.
    for (const auto &[entity, sequencer] : bound)
        TaskManager_Update(sequencer->GetTaskManager());
}
