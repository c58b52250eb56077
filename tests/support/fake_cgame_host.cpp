// The fake client-game host: reads each call's words, records them and answers from the script.
#include "tests/support/fake_cgame_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Plays the engine's side of the client game's system calls. Syscall is a static function, so it
// reaches its object through this pointer, gathers the call's words by the wordCounts table and
// hands them to Dispatch. Dispatch first records the call and then answers from the maps,
// functions and numbers the test has set; the query methods read the record back. A host must
// exist before the first Syscall, and when two exist the one built last gets the calls.
FakeCgameHost *FakeCgameHost::current;

namespace {
// Pointers travel as plain words. The record keeps the word itself, which may point at nothing
// once the call is over, so Dispatch copies the text and structures a test will want later.
const char *Str(intptr_t w) { return reinterpret_cast<const char *>(w); }
template <typename T> T *Ptr(intptr_t w) { return reinterpret_cast<T *>(w); }

// Words each call carries, by number 0..70.
const int wordCounts[CG_NUM_TRAPS] = {
    1, 1, 0, 4, 1, 2, 0, 3, 2, 3, 3, 3, 1, 1, 1, 1, 1, 1, 0, 1, 2, 2, 4, 7, 9, 7, 4, 2, 0, 4, 2, 4, 1, 2, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 0, 1, 4, 3, 5, 1, 1, 9, 4, 3, 6, 10, 4, 1, 1, 2, 2, 1, 0, 2, 2, 0, 2, 5, 0, 1, 2, 1,
};

// Which word is the call's text.
int TextWord(int call) {
    switch (call) {
    case CG_PRINT_TEXT: case CG_FATAL_ERROR: case CG_ASSIGN_CVAR: case CG_QUEUE_COMMAND_TEXT:
    case CG_REGISTER_COMMAND: case CG_GAME_CLIENT_COMMAND: case CG_CM_LOAD_COLLISION_MAP: case CG_S_REGISTER_SFX:
    case CG_S_START_MUSIC: case CG_R_LOADWORLDMAP: case CG_R_LOAD_MODEL: case CG_R_LOAD_SKIN: case CG_R_LOAD_SHADER:
    case CG_R_LOAD_SHADER_NOMIP: case CG_AS_REFRESH_SET: case CG_AS_PREPARE_SETS:
        return 0;
    case CG_REGISTER_CVAR:
        // Word 0 of this call is the shadow record to fill; the name comes second.
        return 1;
    default:
        return -1;
    }
}
} // namespace

float fakeCgameCall::Float(size_t i) const {
    // The word carries the float's bit pattern, not its value: 0x3F800000 comes back as 1.0, where
    // a plain conversion would give 1065353216. An index past the call's words throws from at().
    const uint32_t bits = uint32_t(words.at(i));
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

FakeCgameHost::FakeCgameHost() {
    current = this;
    display.vidWidth = 640;
    display.vidHeight = 480;
}

FakeCgameHost::~FakeCgameHost() {
    // A newer host may have taken over since, and destroying the older one must not cut it off. An
    // earlier host is not made current again.
    if (current == this)
        current = nullptr;
}

// An unknown number gets 0 words, so Syscall reads no arguments for it and the call is recorded
// with none.
int FakeCgameHost::WordCount(int call) { return call >= 0 && call < CG_NUM_TRAPS ? wordCounts[call] : 0; }

int FakeCgameHost::Syscall(int call, ...) {
    // Ten slots match the largest entry in wordCounts; a call with more words would need a bigger
    // array. Slots the call does not use stay 0.
    intptr_t w[10] = {};
    va_list ap;
    va_start(ap, call);
    // A variadic function cannot tell how many arguments it got, and reading more than were passed
    // is undefined, so the table must agree with the callers, who pass each word at pointer size.
    for (int i = 0; i < WordCount(call); i++)
        w[i] = va_arg(ap, intptr_t);
    va_end(ap);
    return current->Dispatch(call, w);
}

snapshot &FakeCgameHost::AddSnapshot(int number, int serverTime) {
    auto snap = std::make_unique<snapshot>();
    memset(snap.get(), 0, sizeof(snapshot));
    snap->serverTime = serverTime;
    // Taken before the move empties snap. The object stays where it is on the heap, so the
    // reference holds until the same number is added again or the host goes.
    snapshot &ref = *snap;
    snapshots[number] = std::move(snap);
    // An older number can be added later to fill a gap without moving the newest one back.
    if (number > latestSnapshot)
        latestSnapshot = number;
    return ref;
}

void FakeCgameHost::SetCommandLine(const std::string &line) {
    // CG_FETCH_SERVER_COMMAND replaces the same list. Quotes mean nothing here, so say "a b"
    // becomes three words.
    args.clear();
    std::istringstream in(line);
    for (std::string word; in >> word;)
        args.push_back(word);
}

std::vector<std::string> FakeCgameHost::Texts(int call) const {
    std::vector<std::string> out;
    for (const fakeCgameCall &c : calls)
        if (c.call == call)
            out.push_back(c.text);
    return out;
}

int FakeCgameHost::Count(int call) const {
    int n = 0;
    for (const fakeCgameCall &c : calls)
        n += c.call == call;
    return n;
}

int FakeCgameHost::HandleOf(const std::string &name) const {
    // Uses find so that asking about a name does not add it to the map.
    auto it = handles.find(name);
    return it != handles.end() ? it->second : 0;
}

std::vector<int> FakeCgameHost::Numbers() const {
    std::vector<int> out;
    for (const fakeCgameCall &c : calls)
        out.push_back(c.call);
    return out;
}

void FakeCgameHost::CopyCvar(cvarShadow_t *shadow) {
    // The handle must already be in the shadow, as it is the only way from there to the name.
    const std::string &name = cvarNames[shadow->handle];
    const std::string &value = cvars[name];
    // Only CG_ASSIGN_CVAR raises this count; a test that writes to cvars directly changes the
    // value but not the count.
    shadow->modificationCount = cvarModified[name];
    snprintf(shadow->string, sizeof shadow->string, "%s", value.c_str());
    // Text that is no number gives 0, and the integer drops the fraction: "1.7" becomes 1.7 and 1.
    shadow->value = float(atof(value.c_str()));
    shadow->integer = atoi(value.c_str());
}

int FakeCgameHost::Dispatch(int call, const intptr_t *w) {
    fakeCgameCall record{ call, std::vector<intptr_t>(w, w + WordCount(call)), "" };
    const int textWord = TextWord(call);
    if (textWord >= 0 && w[textWord])
        record.text = Str(w[textWord]);
    // These two carry a second text, so the record reads "first second"; that second word must
    // point at a string.
    if (call == CG_ASSIGN_CVAR || call == CG_S_START_MUSIC)
        record.text += std::string(" ") + Str(w[1]);
    // Recorded before the switch, so the fatal call leaves its record even though it throws.
    calls.push_back(record);

    switch (call) {
    case CG_FATAL_ERROR:
        throw fakeCgameFatal(Str(w[0]));
    case CG_REGISTER_CVAR: {
        cvarShadow_t *shadow = Ptr<cvarShadow_t>(w[0]);
        const std::string name = Str(w[1]);
        // The default only fills a gap: a value the test set before registration wins.
        if (!cvars.count(name))
            cvars[name] = Str(w[2]);
        // Handles start at 1, so 0 can mean that the name was not found; registering a name again
        // finds its old handle.
        int handle = 0;
        for (auto &[h, n] : cvarNames)
            if (n == name)
                handle = h;
        if (!handle) {
            handle = int(cvarNames.size()) + 1;
            cvarNames[handle] = name;
        }
        // Must come before CopyCvar, which looks the name up by this handle.
        shadow->handle = handle;
        CopyCvar(shadow);
        return 0;
    }
    case CG_REFRESH_CVAR:
        CopyCvar(Ptr<cvarShadow_t>(w[0]));
        return 0;
    case CG_ASSIGN_CVAR:
        cvars[Str(w[0])] = Str(w[1]);
        cvarModified[Str(w[0])]++;
        return 0;
    case CG_ARG_COUNT:
        return int(args.size());
    case CG_ARG_VALUE: {
        const int n = int(w[0]), size = int(w[2]);
        char *buffer = Ptr<char>(w[1]);
        if (size <= 0)
            return 0;
        // An argument number outside the list gives an empty string, not an error.
        const std::string value = n >= 0 && size_t(n) < args.size() ? args[size_t(n)] : "";
        snprintf(buffer, size_t(size), "%s", value.c_str());
        return 0;
    }
    case CG_CM_INLINE_MODEL_COUNT:
        return inlineModelCount;
    case CG_CM_INLINE_MODEL_HANDLE:
        // Inline model 0 becomes 100 and model 3 becomes 103, which keeps them apart from the 99
        // that each temporary box shares.
        return int(w[0]) + 100;
    case CG_CM_BOX_MODEL_HANDLE:
        memcpy(boxMins, Ptr<const float>(w[0]), sizeof boxMins);
        memcpy(boxMaxs, Ptr<const float>(w[1]), sizeof boxMaxs);
        return 99;
    case CG_CM_CONTENTS_AT:
    case CG_CM_CONTENTS_AT_TRANSFORMED:
        return contents ? contents(Ptr<const float>(w[0]), int(w[1])) : 0;
    case CG_CM_TRACE_BOX:
    case CG_CM_TRACE_BOX_TRANSFORMED: {
        traceResult_t *tr = Ptr<traceResult_t>(w[0]);
        // The result is filled in as a clear path to the end point before the test's function
        // runs, so that function only has to write what differs for a hit.
        memset(tr, 0, sizeof *tr);
        tr->fraction = 1;
        memcpy(tr->endpos, Ptr<const float>(w[2]), sizeof tr->endpos);
        tr->entityNum = ENTITYNUM_NONE;
        if (trace)
            trace(tr, Ptr<const float>(w[1]), Ptr<const float>(w[2]), Ptr<const float>(w[3]),
                  Ptr<const float>(w[4]), int(w[5]));
        return 0;
    }
    case CG_S_REGISTER_SFX:
    case CG_R_LOAD_MODEL:
    case CG_R_LOAD_SKIN:
    case CG_R_LOAD_SHADER:
    case CG_R_LOAD_SHADER_NOMIP:
    {
        // A name registered again keeps its handle, as the renderer and the sound system do.
        int &handle = handles[Str(w[0])];
        // Looked up at each registration, so a name added to missing later loses the handle it
        // had.
        if (missing.count(Str(w[0])))
            return handle = 0;
        // Sounds, models, skins and shaders share one name map and one counter, so the same name
        // gives the same handle across those calls.
        if (!handle)
            handle = nextHandle++;
        return handle;
    }
    case CG_FS_OPEN_FILE: {
        int *handle = Ptr<int>(w[1]);
        auto it = files.find(Str(w[0]));
        if (it == files.end()) {
            if (handle)
                *handle = 0;
            return -1;
        }
        const int h = nextFile++;
        // Each opening gets its own copy and read position, so one path can be open twice and
        // later changes to files do not reach it.
        openFiles[h] = { it->second, 0 };
        if (handle)
            *handle = h;
        return int(it->second.size());
    }
    case CG_FS_READ_FROM_FILE: {
        auto it = openFiles.find(int(w[2]));
        if (it == openFiles.end())
            return 0;
        auto &[text, at] = it->second;
        // A count of zero or less reads nothing, and a read stops at the end: at position 8 of 10
        // bytes, asking for 5 gives 2. The position never passes the size, so the subtraction
        // cannot wrap.
        const size_t n = std::min(size_t(w[1] > 0 ? w[1] : 0), text.size() - at);
        memcpy(Ptr<char>(w[0]), text.data() + at, n);
        at += n;
        return int(n);
    }
    case CG_FS_CLOSE_FILE:
        openFiles.erase(int(w[0]));
        return 0;
    case CG_R_TAG_ORIENTATION: {
        // Only the model handle and the tag name pick the answer; the call's other words are
        // recorded but make no difference.
        auto it = tags.find({ int(w[1]), Str(w[5]) });
        if (it == tags.end())
            return 0;
        *Ptr<tagOrientation_t>(w[0]) = it->second;
        return 1;
    }
    case CG_R_MODEL_EXTENTS: {
        float *mins = Ptr<float>(w[1]), *maxs = Ptr<float>(w[2]);
        // Whatever the model, the answer is a cube from -8 to 8 on each axis.
        for (int i = 0; i < 3; i++) {
            mins[i] = -8;
            maxs[i] = 8;
        }
        return 0;
    }
    case CG_R_LIGHT_AT_POINT:
        if (lightAt)
            lightAt(Ptr<const float>(w[0]), Ptr<float>(w[1]), Ptr<float>(w[2]), Ptr<float>(w[3]));
        return 0;
    case CG_R_ADD_SCENE_ENTITY:
        sceneEntities.push_back(*Ptr<const refEntity>(w[0]));
        return 0;
    case CG_R_ADD_DYNAMIC_LIGHT: {
        fakeCgameLight light{};
        memcpy(light.origin, Ptr<const float>(w[0]), sizeof light.origin);
        float *values[] = { &light.intensity, &light.r, &light.g, &light.b };
        for (int i = 0; i < 4; i++) {
            // Words 1 to 4 hold float bits, so they are copied as bits, as in Float.
            const uint32_t bits = uint32_t(w[1 + i]);
            memcpy(values[i], &bits, sizeof(float));
        }
        lights.push_back(light);
        return 0;
    }
    case CG_R_ADD_POLYGON: {
        const polyVert *v = Ptr<const polyVert>(w[2]);
        const int n = int(w[1]);
        // A count of zero or less, or null vertices, is kept as a polygon without vertices.
        polygons.push_back(fakeCgamePolygon{ int(w[0]), n > 0 && v ? std::vector<polyVert>(v, v + n)
                                                                   : std::vector<polyVert>() });
        return 0;
    }
    case CG_R_DECAL_FRAGMENTS:
        return decalFragments ? decalFragments(int(w[0]), Ptr<const vec3_t>(w[1]), Ptr<const float>(w[2]), int(w[3]),
                                               Ptr<vec3_t>(w[4]), int(w[5]), Ptr<markFragment_t>(w[6]))
                              : 0;
    case CG_GET_DISPLAY_CONFIG:
        *Ptr<glConfig>(w[0]) = display;
        return 0;
    case CG_COPY_GAME_STATE: {
        gameState *gs = Ptr<gameState>(w[0]);
        memset(gs, 0, sizeof *gs);
        int used = 1;   // offset 0 is the empty string
        for (int i = 0; i < MAX_CONFIGSTRINGS; i++) {
            const std::string &s = configStrings[i];
            // A skipped string keeps offset 0 from the memset and so reads as empty. One that does
            // not fit is passed over, while a shorter one after it may still go in. "ab" and "c"
            // land at offsets 1 and 4 and leave dataCount at 6.
            if (s.empty() || used + int(s.size()) + 1 > MAX_GAMESTATE_CHARS)
                continue;
            gs->offsets[i] = used;
            memcpy(gs->data + used, s.c_str(), s.size() + 1);
            used += int(s.size()) + 1;
        }
        gs->dataCount = used;
        return 0;
    }
    case CG_LATEST_SNAPSHOT_NUMBER: {
        *Ptr<int>(w[0]) = latestSnapshot;
        auto it = snapshots.find(latestSnapshot);
        *Ptr<int>(w[1]) = it != snapshots.end() ? it->second->serverTime : 0;
        return 0;
    }
    case CG_GET_SNAPSHOT: {
        const int n = int(w[0]);
        auto it = snapshots.find(n);
        // Only the newest snapshot and the three before it can be had, and numbers start at 1:
        // with 10 the newest, 7 is given and 6 refused, even if the map still holds it.
        if (n < 1 || n > latestSnapshot || latestSnapshot - n > 3 || it == snapshots.end())
            return 0;
        memcpy(Ptr<snapshot>(w[1]), it->second.get(), sizeof(snapshot));
        return 1;
    }
    case CG_FETCH_SERVER_COMMAND: {
        auto it = serverCommands.find(int(w[0]));
        if (it == serverCommands.end())
            return 0;
        // The fetched command becomes the current command line, which the argument calls then
        // read. A failed fetch leaves the old one in place.
        args = it->second;
        return 1;
    }
    case CG_LATEST_COMMAND_NUMBER:
        return latestUserCommand;
    case CG_FETCH_USER_COMMAND:   // the number is not looked at
        *Ptr<usercmd>(w[1]) = userCommand;
        return 1;
    case CG_S_SOUND_LENGTH_MSEC:
        return soundLength;
    case CG_CLOCK_MSEC:
        return clock;
    case CG_R_SET_DRAW_COLOR: {
        // A null colour puts white back, with full alpha.
        const float *c = Ptr<const float>(w[0]);
        for (int i = 0; i < 4; i++)
            drawColour[i] = c ? c[i] : 1.0f;
        return 0;
    }
    case CG_R_DRAW_PIC: {
        fakeCgamePic pic{};
        float *fields[] = { &pic.x, &pic.y, &pic.w, &pic.h, &pic.s1, &pic.t1, &pic.s2, &pic.t2 };
        // The first eight words are floats in the order of the fields list; the ninth is the
        // shader handle, a plain integer.
        for (int i = 0; i < 8; i++)
            *fields[i] = record.Float(size_t(i));
        pic.shader = int(w[8]);
        // Copied now, since a later colour call changes drawColour for the pictures after it.
        memcpy(pic.colour, drawColour, sizeof pic.colour);
        pics.push_back(pic);
        return 0;
    }
    case CG_AS_BRUSH_MODEL_SOUND:
        return -1;
    // The call is already recorded by now, so one without a case here can still be counted; it
    // needs a case only when its answer or output matters.
    default:
        return 0;
    }
}
