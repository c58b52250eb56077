// The fake game host: every import slot served from memory.
#include "tests/support/fake_game_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The import slots are plain functions without an object argument, so they find their host through
// this pointer. It is set by the constructor and null when no host lives, so a slot must not be
// called outside a host's lifetime.
FakeGameHost *FakeGameHost::current;

namespace {
// Formats into a fixed buffer, so output is cut at 8191 characters plus the terminator. It
// consumes args; the caller still owns the matching va_end.
__attribute__((format(printf, 1, 0))) std::string Format(const char *fmt, va_list args) {
    char text[8192];
    vsnprintf(text, sizeof text, fmt, args);
    return text;
}
FakeGameHost &Host() { return *FakeGameHost::current; }
} // namespace

struct fakeGameSlots {
    __attribute__((format(printf, 1, 2))) static void Print(const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        Host().prints.push_back(Format(fmt, args));
        va_end(args);
    }
    // Never returns: the exception carries the level and the formatted text to the test. The text
    // is built first so that va_end runs before the throw leaves the function.
    __attribute__((format(printf, 2, 3))) static void Error(int level, const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        std::string text = Format(fmt, args);
        va_end(args);
        throw fakeGameError(level, text);
    }
    static int Clock() { return 0; }
    static cvar_t *GetCvar(const char *name, const char *value, int flags) { return Host().GetCvar(name, value, flags); }
    static void AssignCvar(const char *name, const char *value) { Host().SetCvar(name, value); }
    // A cvar that was never created reads as 0, and the lookup does not create it.
    static int CvarInt(const char *name) {
        cvar_t *c = Host().FindCvar(name);
        return c ? c->integer : 0;
    }
    static void CvarBuffer(const char *name, char *buffer, int size) {
        if (size <= 0)
            return;
        cvar_t *c = Host().FindCvar(name);
        // Cuts a long value to size - 1 characters and always terminates it; an unknown cvar gives
        // an empty string.
        snprintf(buffer, size_t(size), "%s", c ? c->string : "");
    }
    static int ArgCount() { return int(Host().args.size()); }
    // An index outside the argument list gives an empty string rather than null. The pointer
    // refers into args, so it holds only until the test changes that list.
    static const char *ArgValue(int i) {
        return i >= 0 && size_t(i) < Host().args.size() ? Host().args[size_t(i)].c_str() : "";
    }
    // Handles count up from 1 and are not reused, which leaves 0 free to mean "not open". A read
    // returns the file's length, or -1 with handle 0 when the name is missing; the other modes
    // return 0.
    static int OpenFile(const char *name, fileHandle_t *handle, fsMode_t mode) {
        FakeGameHost &h = Host();
        if (mode == FS_READ) {
            auto it = h.files.find(name);
            if (it == h.files.end()) {
                *handle = 0;
                return -1;
            }
            *handle = h.nextHandle++;
            h.openFiles[*handle] = name;
            h.readPositions[*handle] = 0;
            return int(it->second.size());
        }
        // FS_WRITE alone empties an existing file. Any other mode that reaches this point keeps
        // the text, and since Write appends, new data lands after it.
        if (mode == FS_WRITE)
            h.files[name].clear();
        *handle = h.nextHandle++;
        h.openFiles[*handle] = name;
        return 0;
    }
    static int Read(void *buffer, int length, fileHandle_t handle) {
        FakeGameHost &h = Host();
        // The handle stores a name, not the contents, so a read sees whatever the file holds now,
        // including writes made after it was opened.
        const std::string &data = h.files[h.openFiles[handle]];
        size_t &pos = h.readPositions[handle];
        // Returns what is left when the request is larger: with 10 bytes stored, position 8 and
        // length 5, n is 2, and the next read gives 0. The inner min keeps the unsigned
        // subtraction from wrapping if the file has become shorter than the position.
        const size_t n = std::min(size_t(length), data.size() - std::min(pos, data.size()));
        memcpy(buffer, data.data() + pos, n);
        pos += n;
        return int(n);
    }
    static int Write(const void *buffer, int length, fileHandle_t handle) {
        FakeGameHost &h = Host();
        h.files[h.openFiles[handle]].append(static_cast<const char *>(buffer), size_t(length));
        return length;
    }
    static void Close(fileHandle_t handle) {
        Host().openFiles.erase(handle);
        Host().readPositions.erase(handle);
    }
    // A null buffer asks for the size only. Otherwise the caller receives its own malloc copy, to
    // be handed back through FreeWhole, and later changes to the file do not reach it.
    static int LoadWhole(const char *name, void **buffer) {
        auto it = Host().files.find(name);
        if (it == Host().files.end()) {
            if (buffer)
                *buffer = nullptr;
            return -1;
        }
        if (buffer) {
            // The extra byte holds a terminator so text can be parsed as a C string; the returned
            // size does not count it.
            char *copy = static_cast<char *>(malloc(it->second.size() + 1));
            memcpy(copy, it->second.data(), it->second.size());
            copy[it->second.size()] = 0;
            *buffer = copy;
        }
        return int(it->second.size());
    }
    static void FreeWhole(void *buffer) { free(buffer); }
    // The names (without the folder) of the in-memory files directly in the folder with the
    // extension, each NUL-terminated, as many as fit.
    static int ListFiles(const char *folder, const char *extension, char *buffer, int size) {
        if (size > 0)
            buffer[0] = 0;
        const std::string prefix = std::string(folder ? folder : "") + "/";
        const std::string ext = extension ? extension : "";
        int count = 0, used = 0;
        for (const auto &[path, text] : Host().files) {
            // The length test must come first: it keeps path.size() - ext.size() from wrapping and
            // the extension from overlapping the folder. For folder "scripts" and extension
            // ".cfg", "scripts/a.cfg" is listed as "a.cfg", while "scripts/sub/b.cfg" fails the
            // last test because of its second slash.
            if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < prefix.size() + ext.size() ||
                path.compare(path.size() - ext.size(), ext.size(), ext) != 0 ||
                path.find('/', prefix.size()) != std::string::npos)
                continue;
            const std::string name = path.substr(prefix.size());
            // Ends the listing at the first name without room instead of trying shorter ones, so
            // the result is a leading part of the map's sorted order.
            if (used + int(name.size()) + 1 >= size)
                break;
            memcpy(buffer + used, name.c_str(), name.size() + 1);
            used += int(name.size()) + 1;
            count++;
        }
        return count;
    }
    static int WriteChunk(unsigned id, const void *data, int length) {
        const byte *p = static_cast<const byte *>(data);
        // Copies the bytes, so the game may reuse its buffer at once.
        Host().chunks.emplace_back(id, std::vector<byte>(p, p + length));
        return 1;
    }
    // Chunks are read in the order they were written. A different id returns 0 and leaves the
    // position alone, so the same chunk can be asked for again under its own id. A positive length
    // caps the copy; zero or less takes the whole chunk.
    static int ReadChunk(unsigned id, void *buffer, int length, void **allocated) {
        FakeGameHost &h = Host();
        if (h.nextChunk >= h.chunks.size() || h.chunks[h.nextChunk].first != id)
            return 0;
        const std::vector<byte> &data = h.chunks[h.nextChunk++].second;
        const size_t n = length > 0 ? std::min(size_t(length), data.size()) : data.size();
        if (buffer)
            memcpy(buffer, data.data(), n);
        return int(n);
    }
    static void QueueCommand(const char *text) { Host().commands.push_back(text); }
    static void Disconnect(int) {}
    __attribute__((format(printf, 2, 3))) static void ServerCommand(int, const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        Host().serverCommands.push_back(Format(fmt, args));
        va_end(args);
    }
    static void StoreConfigString(int index, const char *text) {
        // Indexes outside the table are ignored here and read back as empty below; null text
        // clears the entry.
        if (index >= 0 && index < 1024)
            Host().configStrings[index] = text ? text : "";
    }
    static void FetchConfigString(int index, char *buffer, int size) {
        if (size > 0)
            snprintf(buffer, size_t(size), "%s", index >= 0 && index < 1024 ? Host().configStrings[index].c_str() : "");
    }
    static void FetchUserInfo(int, char *buffer, int size) {
        if (size > 0)
            buffer[0] = 0;
    }
    static void StoreUserInfo(int, const char *) {}
    static void FetchServerInfo(char *buffer, int size) {
        if (size > 0)
            buffer[0] = 0;
    }
    static void BrushModel(gentity *ent, const char *) { ent->bmodel = 1; }
    // Reports an unobstructed move: the full distance, ending at the requested point and touching
    // nothing. FakeGameWorld replaces this slot when a test needs collision.
    static void Trace(traceResult_t *tr, const vec3_t, const vec3_t, const vec3_t, const vec3_t end, int, int) {
        *tr = traceResult_t{};
        tr->fraction = 1;
        VectorCopy(end, tr->endpos);
        tr->entityNum = ENTITYNUM_NONE;
    }
    static int Contents(const vec3_t, int) { return 0; }
    static qboolean Visible(const vec3_t, const vec3_t) { return qtrue; }
    static void PortalState(gentity *, qboolean) {}
    static qboolean AreasLinked(int, int) { return qtrue; }
    static void Link(gentity *ent) { ent->linked = 1; }
    static void Unlink(gentity *ent) { ent->linked = 0; }
    static int Touching(const vec3_t, const vec3_t, gentity **, int) { return 0; }
    static qboolean TouchesBox(const vec3_t, const vec3_t, const gentity *) { return qfalse; }
    static void *Alloc(int size) { return malloc(size_t(size)); }
    static void Free(void *p) { free(p); }
};

FakeGameHost::FakeGameHost() {
    current = this;
    // Cleared before the slots are filled, so a slot without an assignment below is null.
    imports = game_import_t{};
    imports.PrintMessage = fakeGameSlots::Print;
    // A lambda without captures converts to a plain function pointer, as the slot needs. The text
    // collects in an ordinary in-memory file that tests can inspect.
    imports.AppendCameraText = [](const char *text) {
        if (text && text[0])
            Host().files["cameras.map"] += text;
    };
    imports.RaiseError = fakeGameSlots::Error;
    imports.ClockMsec = fakeGameSlots::Clock;
    imports.GetCvar = fakeGameSlots::GetCvar;
    imports.AssignCvar = fakeGameSlots::AssignCvar;
    imports.CvarIntValue = fakeGameSlots::CvarInt;
    imports.CvarStringToBuffer = fakeGameSlots::CvarBuffer;
    imports.ArgCount = fakeGameSlots::ArgCount;
    imports.ArgValue = fakeGameSlots::ArgValue;
    imports.OpenFile = fakeGameSlots::OpenFile;
    imports.ReadFromFile = fakeGameSlots::Read;
    imports.WriteToFile = fakeGameSlots::Write;
    imports.CloseFile = fakeGameSlots::Close;
    imports.LoadWholeFile = fakeGameSlots::LoadWhole;
    imports.FreeWholeFile = fakeGameSlots::FreeWhole;
    imports.ListFiles = fakeGameSlots::ListFiles;
    imports.WriteSaveChunk = fakeGameSlots::WriteChunk;
    imports.ReadSaveChunk = fakeGameSlots::ReadChunk;
    // Both readers share one function because a mismatch never consumes a chunk here; FakeGameSave
    // installs separate ones.
    imports.ReadSaveChunkOptional = fakeGameSlots::ReadChunk;
    imports.QueueCommandText = fakeGameSlots::QueueCommand;
    imports.DisconnectClient = fakeGameSlots::Disconnect;
    imports.QueueServerCommand = fakeGameSlots::ServerCommand;
    imports.StoreConfigString = fakeGameSlots::StoreConfigString;
    imports.FetchConfigString = fakeGameSlots::FetchConfigString;
    imports.FetchUserInfo = fakeGameSlots::FetchUserInfo;
    imports.StoreUserInfo = fakeGameSlots::StoreUserInfo;
    imports.FetchServerInfo = fakeGameSlots::FetchServerInfo;
    imports.AssignBrushModel = fakeGameSlots::BrushModel;
    imports.TraceMove = fakeGameSlots::Trace;
    imports.ContentsAt = fakeGameSlots::Contents;
    imports.InVisibleSet = fakeGameSlots::Visible;
    imports.InVisibleSetNoPortals = fakeGameSlots::Visible;
    imports.SetAreaPortalState = fakeGameSlots::PortalState;
    imports.AreasLinked = fakeGameSlots::AreasLinked;
    imports.LinkIntoWorld = fakeGameSlots::Link;
    imports.UnlinkFromWorld = fakeGameSlots::Unlink;
    imports.EntitiesTouchingBox = fakeGameSlots::Touching;
    imports.EntityTouchesBox = fakeGameSlots::TouchesBox;
    // Points the game at this object's own array, so levels set by a test are visible at once, but
    // only while the host lives.
    imports.voiceLevels = voiceLevels;
    imports.AllocMemory = fakeGameSlots::Alloc;
    imports.FreeMemory = fakeGameSlots::Free;
}

FakeGameHost::~FakeGameHost() {
    // A newer host may have taken over; destroying the older one must not unhook it.
    if (current == this)
        current = nullptr;
}

// An existing cvar wins: its value and flags stay, and the arguments are ignored. A test can
// therefore call SetCvar before the game starts to override the game's default.
cvar_t *FakeGameHost::GetCvar(const char *name, const char *value, int flags) {
    auto it = cvars.find(name);
    if (it != cvars.end())
        return &it->second->record;
    SetCvar(name, value ? value : "");
    cvar_t *c = FindCvar(name);
    c->flags = flags;
    return c;
}

void FakeGameHost::SetCvar(const std::string &name, const std::string &value) {
    // The record lives in its own allocation, so cvar_t pointers held by the game survive later
    // insertions and value changes.
    std::unique_ptr<fakeCvar_t> &slot = cvars[name];
    if (!slot)
        slot = std::make_unique<fakeCvar_t>();
    slot->value = value;
    // Assigning the value can move its characters, so the record's string pointer is refreshed
    // each time. A copy of the old pointer must not be kept across a set.
    slot->record.string = slot->value.data();
    slot->record.modificationCount++;
    // Both numbers come from the same text: "2.7" gives value 2.7 and integer 2, and text without
    // a leading number gives 0.
    slot->record.value = float(atof(value.c_str()));
    slot->record.integer = atoi(value.c_str());
}

cvar_t *FakeGameHost::FindCvar(const std::string &name) {
    auto it = cvars.find(name);
    return it == cvars.end() ? nullptr : &it->second->record;
}

// Joins without separators, so a line printed in several pieces can be matched as one.
std::string FakeGameHost::AllPrints() const {
    std::string all;
    for (const std::string &p : prints)
        all += p;
    return all;
}
