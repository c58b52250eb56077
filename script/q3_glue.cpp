// The script system's runtime glue: the interface record the interpreter calls, the map from
// script names to entities, the cache of compiled scripts, running a script on an entity, the
// precache walk over every script a script can reach, and the script message printer.
#include "script/q3_local.h"
#include "script/script_variables.h"
#include "cgame/cg_game.h"
#include "game/g_pathanim.h"
#include "npc/npc_services.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// Connects the interpreter to entities and script files through one record of function pointers,
// which Q3_FillScriptInterface fills and Q3_StartScriptSystem then hands over. An entity gets its
// sequencer in Q3_AttachEntityScripts, which also enters its name in the map and loads the scripts
// it can reach. Q3_StartScript later takes the compiled bytes from the cache, reading the file on
// a miss, and runs them on that sequencer. Name map and cache last until Q3_StopScriptSystem,
// which empties both. Trace lines are limited to the entity numbered here, and -1 lets those of
// every entity through.
int scriptWatchEntity = -1;

namespace {

scriptInterface_t scriptInterface;

// The buffer comes from gameImports.AllocMemory and belongs to the cache entry. Copying this
// struct copies only the pointer, so the bytes must be freed once, when the entry goes.
struct compiledScript_t {
    char *buffer;
    int length;
};
// Holds entity numbers rather than pointers; a lookup turns the number into an entity through
// Q3_Entity each time.
std::map<std::string, int> scriptNameMap;
// Keyed by the path with its folder but without the extension. Unlike script names, these keys are
// compared with case, so two spellings of one path make two entries.
std::map<std::string, compiledScript_t> compiledScriptCache;

// A script name as the map keeps it: its first 1023 characters, upper-cased.
std::string ScriptNameKey(const char *name) {
    char key[MAX_SCRIPT_NAME];
    Q_strncpyz(key, name, sizeof key);
    Q_strupr(key);
    return key;
}

// The camera operations as the interface's slot types take them.
void CameraPanSlot(vec3_t angles, vec3_t direction, float duration) { CG_CameraPan(angles, direction, duration); }
void CameraMoveSlot(vec3_t origin, float duration) { CG_CameraMove(origin, duration); }

} // namespace

// ---- messages

void Q3_LogMessage(int level, const char *fmt, ...) {
    // A message passes when the variable is at least its level, so raising the variable admits
    // more kinds of message. Without the variable nothing is printed.
    if (!g_VESPIRDebug || g_VESPIRDebug->integer < level)
        return;
    char text[1024];
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (level == Q3_LOG_WARNING) {
        gameImports.PrintMessage("^3WARNING: %s", text);
    } else if (level == Q3_LOG_ERROR) {
        gameImports.PrintMessage("^1ERROR: %s", text);
    } else if (level == Q3_LOG_DEBUG) {
        // A trace line starts with its owner's number in four columns and a blank.
        int entity = atoi(text);
        // The number is compared as parsed, before the range check turns a bad one into 0.
        // Otherwise a line with an invalid number would pass as one of entity 0 while that entity
        // is watched.
        if (scriptWatchEntity >= 0 && scriptWatchEntity != entity)
            return;
        if (entity < 0 || entity >= MAX_GENTITIES)
            entity = 0;
        const char *name = gameEntities ? gameEntities[entity].script_targetname : nullptr;
        // Skips the number columns and the blank: "  12 wait" gives entity 12 and the rest "wait".
        // The length test keeps the pointer inside a text shorter than the prefix.
        const char *rest = strlen(text) > 5 ? text + 5 : "";
        gameImports.PrintMessage("^4DEBUG: %s(%d): %s\n", name ? name : "", entity, rest);
    } else {
        gameImports.PrintMessage("^2INFO: %s", text);
    }
}

// Puts the entity's name in place of the first "%s" by searching for it, so the message is never
// used as a format itself. A message without the mark is logged unchanged, and other percent signs
// stay literal.
void Q3_LogRefusal(int level, const char *message, const gentity *ent) {
    char text[1024];
    const char *mark = strstr(message, "%s");
    if (mark)
        Com_sprintf(text, sizeof text, "%.*s%s%s", int(mark - message), message, Q3_TargetName(ent), mark + 2);
    else
        Q_strncpyz(text, message, sizeof text);
    // The finished text goes through "%s" because a percent sign in the message or the entity's
    // name would otherwise be read as a conversion.
    Q3_LogMessage(level, "%s", text);
}

void Q3_ScriptLogCommand() {
    if (gameImports.ArgCount() < 2 || Q_stricmp(gameImports.ArgValue(1), "log") != 0)
        return;
    // Trace lines need the debug level, so it is raised before the name is examined and stays
    // raised even when no entity is found.
    if (g_VESPIRDebug)
        g_VESPIRDebug->integer = Q3_LOG_DEBUG;
    const char *name = gameImports.ArgCount() > 2 ? gameImports.ArgValue(2) : "";
    if (!name || !name[0]) {
        gameImports.PrintMessage("Logging VESPIR info for all entities\n");
        return;
    }
    gentity *ent = G_FindByField(nullptr, &gentity::script_targetname, name);
    if (!ent) {
        gameImports.PrintMessage("Entity \"%s\" not found!\n", name);
        return;
    }
    gameImports.PrintMessage("Logging VESPIR info for entity %s\n", name);
    const int number = ent->state.number;
    // Naming the watched entity again lifts the filter. With entity 7 watched, naming 7 sets -1,
    // while naming 9 moves the watch to 9.
    scriptWatchEntity = scriptWatchEntity == number ? -1 : number;
}

// A text starting with "@" is sent to client 0 as a "cp" command. Any other text only goes to the
// log at info level, so it shows only if the debug variable admits that level.
__attribute__((format(printf, 1, 2))) static void Q3_ShowCenterText(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    Q_vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (text[0] == '@')
        gameImports.QueueServerCommand(0, "cp \"%s\"", text);
    else
        Q3_LogMessage(Q3_LOG_INFO, "%s\n", text);
}

static int Q3_LevelTime() { return level.time; }
static int Q3_TimeScaleInt() { return g_timescale ? int(g_timescale->value) : 1; }
// The mask keeps 15 bits, so the quotient runs from 0 to 32767/32768. For 0 to 10, a masked value
// of 16384 gives 5 and the largest gives about 9.9997.
static float Q3_RandomFloat(float min, float max) { return float(rand() & 0x7fff) * (max - min) / 32768.0f + min; }

// ---- the interface record and the system's life

const scriptInterface_t *Q3_ScriptInterface() { return &scriptInterface; }

// Refills the one static record in place, so a pointer obtained from Q3_ScriptInterface sees the
// new slots. It also resets the per-level precache counts and the first client's objectives.
void Q3_FillScriptInterface() {
    scriptInterface_t &s = scriptInterface;
    s.LoadScriptFile = Q3_LoadScriptFile;
    s.ShowCenterText = Q3_ShowCenterText;
    s.DebugPrint = Q3_LogMessage;
    s.SequencerByScriptName = [](const char *name) -> Sequencer * {
        return name && name[0] ? Q3_FindSequencerByName(name) : nullptr;
    };
    s.LevelTime = Q3_LevelTime;
    s.TimeScale = Q3_TimeScaleInt;
    s.ScriptSound = Q3_ScriptSound;
    s.Lerp2Pos = Q3_Lerp2Pos;
    s.Lerp2Origin = Q3_Lerp2Origin;
    s.Lerp2Angles = Q3_Lerp2Angles;
    s.GetTagValue = Q3_GetTagValue;
    s.Lerp2Start = Q3_Lerp2Start;
    s.Lerp2End = Q3_Lerp2End;
    s.SetKey = Q3_SetKey;
    s.Use = Q3_Use;
    s.Kill = Q3_Kill;
    s.Remove = Q3_Remove;
    s.RandomFloat = Q3_RandomFloat;
    s.Play = Q3_PlayMotion;
    s.CameraPan = CameraPanSlot;
    s.CameraMove = CameraMoveSlot;
    s.CameraZoom = CG_CameraZoom;
    s.CameraRoll = CG_CameraRoll;
    s.CameraFollow = CG_CameraFollow;
    s.CameraTrack = CG_CameraTrack;
    s.CameraDistance = CG_CameraDistance;
    s.CameraFade = Q3_CameraFade;
    s.CameraPath = Q3_CameraPath;
    s.CameraEnable = cam_enable;
    s.CameraDisable = CG_CameraDisable;
    s.CameraShake = CG_CameraShake;
    s.GetFloat = Q3_GetFloat;
    s.GetVector = Q3_GetVector;
    s.GetString = Q3_GetString;
    s.Evaluate = Q3_Evaluate;
    s.DeclareVariable = Q3_DeclareScriptVariable;
    s.FreeVariable = Q3_FreeScriptVariable;
    // These two slots copy the import pointers as they are now, so gameImports must be filled
    // before this function runs.
    s.WriteSaveChunk = gameImports.WriteSaveChunk;
    s.ReadSaveChunk = gameImports.ReadSaveChunk;
    s.BindEntityScript = Q3_BindEntityScript;

    // Zero counts empty both tables; the old rows stay in memory until new ones overwrite them.
    numPrecacheSounds = 0;
    numPrecacheTexts = 0;
    // A speaker's head is a model index of the level that registered it: the next level's
    // config strings start empty, so each level registers the heads its lists name again.
    for (speakerInfo_t &speaker : speakerTable)
        speaker.headModel = 0;
    if (level.clients) {
        memset(level.clients[0].objectives, 0, sizeof level.clients[0].objectives);
        // Only the arrays: the words in front of them belong to other fields of the record.
        memset(level.clients[0].extraObjectives, 0, sizeof level.clients[0].extraObjectives);
    }
}

void Q3_StartScriptSystem() {
    Q3_BindScriptVariables(&scriptInterface);
    if (!Q3_InterpCreate(&scriptInterface))
        G_RaiseError(ERR_DROP, "Unable to initialize VESPIR instance\n");
}

// Entities release their sequencers first, because that calls into the interpreter, which must
// still exist. The interpreter goes only after the cache and the name map are emptied.
void Q3_StopScriptSystem() {
    if (gameEntities)
        for (int i = 0; i < gameExports.num_entities; i++)
            if (gameEntities[i].isUsed)
                Q3_ReleaseEntityScripts(&gameEntities[i]);
    // The map does not free what its entries point to, so each buffer is returned before clear()
    // drops the last pointer to it.
    for (auto &entry : compiledScriptCache)
        gameImports.FreeMemory(entry.second.buffer);
    compiledScriptCache.clear();
    scriptNameMap.clear();
    if (Q3_InterpActive())
        Q3_InterpRelease();
    Q3_BindScriptVariables(nullptr);
}

// ---- entities

bool Q3_IsScriptableEntity(gentity *ent) {
    if (ent->script_targetname && ent->script_targetname[0])
        return true;
    for (const char *script : ent->behaviorSet) {
        if (script && script[0]) {
            ent->script_targetname = ent->targetname;
            return true;
        }
    }
    return false;
}

void Q3_RegisterScriptName(gentity *ent) {
    if (ent->script_targetname && ent->script_targetname[0])
        scriptNameMap[ScriptNameKey(ent->script_targetname)] = ent->state.number;
}

void Q3_ClearScriptNames() { scriptNameMap.clear(); }

void Q3_AttachEntityScripts(gentity *ent) {
    if (ent->sequencer || ent->taskManager)
        return;
    // The results go to locals first, so a failed creation leaves the entity's own pointers
    // untouched.
    Sequencer *sequencer = nullptr;
    TaskManager *taskManager = nullptr;
    if (!Q3_InterpCreateSequencer(ent->state.number, &sequencer, &taskManager))
        return;
    ent->sequencer = sequencer;
    ent->taskManager = taskManager;
    // A slot of zero or more counts as a pending task once the entity has a task manager, so every
    // slot must start at -1.
    for (int &id : ent->taskIDs)
        id = -1;
    Q3_RegisterScriptName(ent);
    Q3_PrecacheBehaviorScripts(ent);
}

// Attaches a sequencer and task manager that already exist. Unlike Q3_AttachEntityScripts it
// leaves taskIDs as they are and starts no precache walk.
int Q3_BindEntityScript(int entity, Sequencer *sequencer, TaskManager *taskManager) {
    gentity *ent = Q3_Entity(entity);
    if (!ent)
        return 0;   // a saved sequencer naming no entity slot binds to nothing
    ent->sequencer = sequencer;
    ent->taskManager = taskManager;
    Q3_RegisterScriptName(ent);
    return 1;
}

void Q3_ReleaseEntityScripts(gentity *ent) {
    if (!ent->sequencer)
        return;
    if (ent->script_targetname && ent->script_targetname[0]) {
        auto it = scriptNameMap.find(ScriptNameKey(ent->script_targetname));
        // The entry is erased only if it still names this entity. If entities 5 and 9 both
        // registered "door", the map holds 9, and releasing 5 must not remove it.
        if (it != scriptNameMap.end() && it->second == ent->state.number)
            scriptNameMap.erase(it);
    }
    Q3_InterpDeleteSequencer(static_cast<Sequencer *>(ent->sequencer));
    ent->sequencer = nullptr;
    ent->taskManager = nullptr;
}

Sequencer *Q3_FindSequencerByName(const char *name) {
    auto it = scriptNameMap.find(ScriptNameKey(name));
    if (it == scriptNameMap.end())
        return nullptr;
    gentity *ent = Q3_Entity(it->second);
    // Registration does not check for a sequencer, so a known name can still give null here.
    return ent ? static_cast<Sequencer *>(ent->sequencer) : nullptr;
}

void Q3_UpdateEntityTasks(gentity *ent) {
    if (ent->taskManager)
        Q3_InterpUpdateTasks(static_cast<TaskManager *>(ent->taskManager));
}

bool Q3_IsScriptBusy(gentity *ent) {
    return ent->sequencer && Q3_InterpSequencerBusy(static_cast<const Sequencer *>(ent->sequencer));
}

// ---- compiled scripts

bool Q3_LoadCompiledScript(const char *path, bool quiet) {
    if (compiledScriptCache.count(path))
        return !quiet;   // the precache walk stops at a script it has seen: scripts that run each other end
    char fileName[MAX_SCRIPT_NAME];
    Com_sprintf(fileName, sizeof fileName, "%s.ZQT", path);
    void *file = nullptr;
    const int length = gameImports.LoadWholeFile(fileName, &file);
    // An empty file counts as a failure, but it may still have come with a buffer, which has to be
    // given back.
    if (length < 1 || !file) {
        if (file)
            gameImports.FreeWholeFile(file);
        if (!quiet)
            gameImports.PrintMessage("^1Could not open file '%s'\n", fileName);
        return false;
    }
    compiledScript_t script{ static_cast<char *>(gameImports.AllocMemory(length)), length };
    // Exactly length bytes are copied with no terminator added, so readers must go by the length.
    memcpy(script.buffer, file, size_t(length));
    gameImports.FreeWholeFile(file);
    auto it = compiledScriptCache.find(path);
    if (it != compiledScriptCache.end())
        gameImports.FreeMemory(it->second.buffer);
    compiledScriptCache[path] = script;
    return true;
}

// Returns the length, or 0 with *buffer left untouched when the script cannot be loaded. The
// caller borrows the buffer and must not free it; the cache keeps it until the system stops.
int Q3_FindCompiledScript(const char *path, char **buffer) {
    auto it = compiledScriptCache.find(path);
    if (it == compiledScriptCache.end()) {
        Q3_LoadCompiledScript(path, false);
        it = compiledScriptCache.find(path);
        if (it == compiledScriptCache.end())
            return 0;
    }
    *buffer = it->second.buffer;
    return it->second.length;
}

int Q3_LoadScriptFile(const char *name, char **buffer) {
    char path[MAX_SCRIPT_NAME];
    Com_sprintf(path, sizeof path, "%s/%s", SCRIPT_FOLDER, name);
    return Q3_FindCompiledScript(path, buffer);
}

// The path must already include the script folder and omit the extension, since nothing is
// prefixed here and the loader appends its own.
bool Q3_StartScript(gentity *ent, const char *path) {
    if (!ent->sequencer)
        return false;
    char *buffer = nullptr;
    const int length = Q3_FindCompiledScript(path, &buffer);
    if (length == 0)
        return false;
    if (Q3_InterpRunScript(static_cast<Sequencer *>(ent->sequencer), buffer, length, path) != 0)
        return false;
    Q3_LogMessage(Q3_LOG_INFO, "Script %s executed by %s %s\n", path, ent->classname ? ent->classname : "",
                  Q3_TargetName(ent));
    return true;
}

// ---- the precache walk

namespace {

void PrecacheBlock(const scriptBlockView_t &block, void *) {
    switch (block.id) {
    case SB_SET:
        if (block.kinds[0] == SB_STRING) {
            const int id = Q3_SetIdForName(block.texts[0]);
            // Relies on the script keys being contiguous in the SET numbering. A new key that
            // takes a script must lie between these two, or its script is not precached.
            if (id >= SET_SPAWNSCRIPT && id <= SET_FFDEATHSCRIPT)
                Q3_PrecacheScript(block.texts[1]);
        }
        break;
    case SB_RUN: {
        // A run names its script with the extension, if any: the walk cuts at the first dot.
        char name[MAX_SCRIPT_NAME];
        // The block is a read-only view, so the name is cut in a copy. An extension left on would
        // end up in front of the one the loader appends.
        Q_strncpyz(name, block.texts[0], sizeof name);
        if (char *dot = strchr(name, '.'))
            *dot = '\0';
        Q3_PrecacheScript(name);
        break;
    }
    case SB_CAMERA:
        // The member count is checked before the first member is read. Commands are stored as
        // floats, hence the cast of the constant.
        if (block.memberCount > 0 && block.floats[0] == float(SB_CAM_PATH))
            G_OpenPathAnimFile(block.texts[1]);
        break;
    case SB_PLAY:
        if (Q_stricmp(block.texts[0], "PLAY_TRUV") == 0)
            G_OpenPathAnimFile(block.texts[1]);
        break;
    default:
        break;
    }
}

} // namespace

// Recurses through PrecacheBlock: each script named in a block is loaded and walked before the
// current walk goes on. A missing script ends its branch without a message, because the load is
// quiet.
void Q3_PrecacheScript(const char *name) {
    if (!name || Q_stricmp(name, "NULL") == 0 || Q_stricmp(name, "default") == 0)
        return;
    char path[MAX_SCRIPT_NAME];
    // A name that already starts with the folder, in any case, is taken as it is, so the prefix is
    // not added twice.
    if (Q_stricmpn(name, SCRIPT_FOLDER, 12) != 0)
        Com_sprintf(path, sizeof path, "%s/%s", SCRIPT_FOLDER, name);
    else
        Q_strncpyz(path, name, sizeof path);
    if (!Q3_LoadCompiledScript(path, true))
        return;
    // The walk may add more scripts to the cache while this reference is in use. That works
    // because std::map does not move its elements on insertion; a container that does would leave
    // it dangling.
    const compiledScript_t &script = compiledScriptCache[path];
    Q3_InterpWalkBlocks(script.buffer, script.length, path, PrecacheBlock, nullptr);
}

void Q3_PrecacheBehaviorScripts(gentity *ent) {
    for (const char *name : ent->behaviorSet) {
        // An entry may name a built-in behaviour state instead of a script, and such a name has no
        // file to load.
        if (!name || NPC_BStateForName(name) >= 0)
            continue;
        char path[MAX_SCRIPT_NAME];
        Com_sprintf(path, sizeof path, "%s/%s", SCRIPT_FOLDER, name);
        Q3_PrecacheScript(path);
    }
}
