// engine/common/keys.cpp — the key table (names, bindings, down state), the bind commands and
// the event queue.
#include "engine/common/keys.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"

#include <cstring>
#include <deque>
#include <string>

namespace {
// One table entry per key number. down and repeats move together: Key_MarkDown sets the flag and
// counts up, Key_MarkUp and Key_ReleaseAll clear both, so a key is down exactly when its repeats
// are above zero. An empty binding means unbound.
struct keyState_t {
    bool down = false;
    int repeats = 0;
    std::string binding;
};
keyState_t keys[MAX_KEYS];
// The number of entries with repeats above zero. It moves only on a key's first press and on its
// release, so auto-repeat does not inflate it.
int heldCount = 0;
int inputFocus = 0;
bool overstrike = false;

// Names of the keys that are not their own printable character.
struct keyName_t {
    const char *name;
    int key;
};
// Searched in both directions, by number in TableName and by name, ignoring case, in
// Key_NumberForName; the first match wins. The semicolon has a word here because a bare ';'
// separates commands in console text.
const keyName_t namedKeys[] = {
    {"TAB", K_TAB}, {"ENTER", K_ENTER}, {"ESCAPE", K_ESCAPE}, {"SPACE", K_SPACE},
    {"BACKSPACE", K_BACKSPACE}, {"SEMICOLON", ';'},
    {"COMMAND", K_COMMAND}, {"CAPSLOCK", K_CAPSLOCK}, {"POWER", K_POWER}, {"PAUSE", K_PAUSE},
    {"UPARROW", K_UPARROW}, {"DOWNARROW", K_DOWNARROW}, {"LEFTARROW", K_LEFTARROW}, {"RIGHTARROW", K_RIGHTARROW},
    {"ALT", K_ALT}, {"CTRL", K_CTRL}, {"SHIFT", K_SHIFT},
    {"INS", K_INS}, {"DEL", K_DEL}, {"PGDN", K_PGDN}, {"PGUP", K_PGUP}, {"HOME", K_HOME}, {"END", K_END},
    {"F1", K_F1}, {"F2", K_F2}, {"F3", K_F3}, {"F4", K_F4}, {"F5", K_F5}, {"F6", K_F6}, {"F7", K_F7},
    {"F8", K_F8}, {"F9", K_F9}, {"F10", K_F10}, {"F11", K_F11}, {"F12", K_F12}, {"F13", K_F13},
    {"F14", K_F14}, {"F15", K_F15},
    {"KP_HOME", K_KP_HOME}, {"KP_UPARROW", K_KP_UPARROW}, {"KP_PGUP", K_KP_PGUP},
    {"KP_LEFTARROW", K_KP_LEFTARROW}, {"KP_5", K_KP_5}, {"KP_RIGHTARROW", K_KP_RIGHTARROW},
    {"KP_END", K_KP_END}, {"KP_DOWNARROW", K_KP_DOWNARROW}, {"KP_PGDN", K_KP_PGDN}, {"KP_ENTER", K_KP_ENTER},
    {"KP_INS", K_KP_INS}, {"KP_DEL", K_KP_DEL}, {"KP_SLASH", K_KP_SLASH}, {"KP_MINUS", K_KP_MINUS},
    {"KP_PLUS", K_KP_PLUS}, {"KP_NUMLOCK", K_KP_NUMLOCK}, {"KP_STAR", K_KP_STAR}, {"KP_EQUALS", K_KP_EQUALS},
    {"MOUSE1", K_MOUSE1}, {"MOUSE2", K_MOUSE2}, {"MOUSE3", K_MOUSE3}, {"MOUSE4", K_MOUSE4}, {"MOUSE5", K_MOUSE5},
    {"MWHEELDOWN", K_MWHEELDOWN}, {"MWHEELUP", K_MWHEELUP},
    {"SUPER", K_SUPER}, {"COMPOSE", K_COMPOSE}, {"MODE", K_MODE}, {"HELP", K_HELP}, {"PRINT", K_PRINT},
    {"SYSREQ", K_SYSREQ}, {"SCROLLOCK", K_SCROLLOCK}, {"BREAK", K_BREAK}, {"MENU", K_MENU}, {"EURO", K_EURO},
    {"UNDO", K_UNDO},
    {"PAD0_A", K_PAD0_A}, {"PAD0_B", K_PAD0_B}, {"PAD0_X", K_PAD0_X}, {"PAD0_Y", K_PAD0_Y},
    {"PAD0_BACK", K_PAD0_BACK}, {"PAD0_GUIDE", K_PAD0_GUIDE}, {"PAD0_START", K_PAD0_START},
    {"PAD0_LEFTSTICK_CLICK", K_PAD0_LEFTSTICK_CLICK}, {"PAD0_RIGHTSTICK_CLICK", K_PAD0_RIGHTSTICK_CLICK},
    {"PAD0_LEFTSHOULDER", K_PAD0_LEFTSHOULDER}, {"PAD0_RIGHTSHOULDER", K_PAD0_RIGHTSHOULDER},
    {"PAD0_DPAD_UP", K_PAD0_DPAD_UP}, {"PAD0_DPAD_DOWN", K_PAD0_DPAD_DOWN},
    {"PAD0_DPAD_LEFT", K_PAD0_DPAD_LEFT}, {"PAD0_DPAD_RIGHT", K_PAD0_DPAD_RIGHT},
    {"PAD0_MISC1", K_PAD0_MISC1}, {"PAD0_PADDLE1", K_PAD0_PADDLE1}, {"PAD0_PADDLE2", K_PAD0_PADDLE2},
    {"PAD0_PADDLE3", K_PAD0_PADDLE3}, {"PAD0_PADDLE4", K_PAD0_PADDLE4}, {"PAD0_TOUCHPAD", K_PAD0_TOUCHPAD},
    {"PAD0_LEFTSTICK_LEFT", K_PAD0_LEFTSTICK_LEFT}, {"PAD0_LEFTSTICK_RIGHT", K_PAD0_LEFTSTICK_RIGHT},
    {"PAD0_LEFTSTICK_UP", K_PAD0_LEFTSTICK_UP}, {"PAD0_LEFTSTICK_DOWN", K_PAD0_LEFTSTICK_DOWN},
    {"PAD0_RIGHTSTICK_LEFT", K_PAD0_RIGHTSTICK_LEFT}, {"PAD0_RIGHTSTICK_RIGHT", K_PAD0_RIGHTSTICK_RIGHT},
    {"PAD0_RIGHTSTICK_UP", K_PAD0_RIGHTSTICK_UP}, {"PAD0_RIGHTSTICK_DOWN", K_PAD0_RIGHTSTICK_DOWN},
    {"PAD0_LEFTTRIGGER", K_PAD0_LEFTTRIGGER}, {"PAD0_RIGHTTRIGGER", K_PAD0_RIGHTTRIGGER},
    {"CONSOLE", K_CONSOLE},
};

// The numbered families: JOY1..JOY32, AUX1..AUX16, WORLD_0..WORLD_95.
struct keyFamily_t {
    const char *prefix;
    int first, count, firstNumber;
};
// The ranges must match the gaps left in keyNum_t: 185 + 32 = 217, 217 + 16 = 233 and 233 + 96 =
// 329, which is K_SUPER.
const keyFamily_t keyFamilies[] = {
    {"JOY", K_JOY1, 32, 1},
    {"AUX", K_AUX1, 16, 1},
    {"WORLD_", K_WORLD_0, 96, 0},
};

// Gives the listed name, or builds one for a numbered family; null means the key has neither and
// Key_NameForNumber has to spell it. A built name lives in a per-thread buffer that the next built
// name overwrites.
const char *TableName(int key) {
    for (const keyName_t &k : namedKeys)
        if (k.key == key)
            return k.name;
    thread_local char familyName[16];
    for (const keyFamily_t &f : keyFamilies)
        if (key >= f.first && key < f.first + f.count) {
            // Key 187 becomes 187 - 185 + 1, so "JOY3", while key 233 becomes "WORLD_0" because
            // that family counts from zero.
            Com_sprintf(familyName, sizeof(familyName), "%s%d", f.prefix, key - f.first + f.firstNumber);
            return familyName;
        }
    return nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Guards each index that callers pass in. It turns away the -1 that Key_NumberForName gives for an
// unknown name, and MAX_KEYS itself.
bool InTable(int key) { return key >= 0 && key < MAX_KEYS; }

// A binding travels inside double quotes in the configuration; a quote or line break in it
// would end the line early and let the rest run as commands.
std::string ConfigSafeText(const std::string &text) {
    // Only the written copy loses these characters: say "hi" is saved as say hi, while the binding
    // in the table keeps its quotes until the configuration is loaded again.
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\n' && c != '\r')
            out += c;
    return out;
}

void Key_Bind_f() {
    int c = Cmd_ArgCount();
    if (c < 2) {
        Com_PrintMessage("bind <key> [command] : attach a command to a key\n");
        return;
    }
    int key = Key_NumberForName(Cmd_Arg(1));
    if (key < 0) {
        Com_PrintMessage("\"%s\" isn't a valid key\n", Cmd_Arg(1));
        return;
    }
    // With a key alone the command only reports. The lookup gives null for an unbound key, which
    // must not reach the %s.
    if (c == 2) {
        const char *binding = Key_LookupBinding(key);
        if (binding)
            Com_PrintMessage("\"%s\" = \"%s\"\n", Key_NameForNumber(key), binding);
        else
            Com_PrintMessage("\"%s\" is not bound\n", Key_NameForNumber(key));
        return;
    }
    // Everything from the third word on becomes the binding, so a command with arguments needs no
    // quotes.
    Key_StoreBinding(key, Cmd_ArgsFrom(2));
}

void Key_Unbind_f() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("unbind <key> : remove commands from a key\n");
        return;
    }
    int key = Key_NumberForName(Cmd_Arg(1));
    if (key < 0) {
        Com_PrintMessage("\"%s\" isn't a valid key\n", Cmd_Arg(1));
        return;
    }
    Key_StoreBinding(key, "");
}

void Key_Unbindall_f() {
    // Keys without a binding are skipped, so running this on an empty table does not mark the
    // configuration as changed.
    for (int key = 0; key < MAX_KEYS; key++)
        if (!keys[key].binding.empty())
            Key_StoreBinding(key, "");
}

void Key_Bindlist_f() {
    for (int key = 0; key < MAX_KEYS; key++)
        if (!keys[key].binding.empty())
            Com_PrintMessage("%s \"%s\"\n", Key_NameForNumber(key), keys[key].binding.c_str());
}
}

void Key_Init() {
    // Later calls do nothing, so the commands are registered once however often start-up code
    // comes through here.
    static bool done = false;
    if (done)
        return;
    done = true;
    Cmd_AddCommand("bind", Key_Bind_f);
    Cmd_AddCommand("unbind", Key_Unbind_f);
    Cmd_AddCommand("unbindall", Key_Unbindall_f);
    Cmd_AddCommand("bindlist", Key_Bindlist_f);
}

// The result is text that Key_NumberForName can read for any table key with a name, and for the
// hexadecimal spelling. It may point into a per-thread buffer, so copy it before asking for
// another name.
const char *Key_NameForNumber(int key) {
    if (key == -1)
        return "<KEY NOT FOUND>";
    if (!InTable(key))
        return "<OUT OF RANGE>";
    if (const char *name = TableName(key))
        return name;
    thread_local char text[8];
    // Control codes and the double quote would break a configuration line, so they are written as
    // hexadecimal: the quote, 34, becomes "0x22". Keys from 127 up never get here, since the
    // tables name them all.
    if (key == '"' || key == ';' || key < 33 || key > 126)
        Com_sprintf(text, sizeof(text), "0x%02x", key);
    else
        Com_sprintf(text, sizeof(text), "%c", key);
    return text;
}

// Tries a single character, then a four-character hexadecimal number, then the listed names, then
// the numbered families. Null, empty and unknown names give -1.
int Key_NumberForName(const char *name) {
    if (!name || !name[0])
        return -1;
    if (!name[1]) {
        // The unsigned cast keeps characters above 127 from turning negative. Capitals fold to
        // lower case, so "bind W" and "bind w" reach the same key, 119.
        int c = (unsigned char)name[0];
        return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    }
    if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && strlen(name) == 4) {
        int hi = HexDigit(name[2]), lo = HexDigit(name[3]);
        if (hi >= 0 && lo >= 0)
            return hi * 16 + lo;
    }
    for (const keyName_t &k : namedKeys)
        if (!Q_stricmp(name, k.name))
            return k.key;
    for (const keyFamily_t &f : keyFamilies) {
        size_t prefixLength = strlen(f.prefix);
        if (Q_stricmpn(name, f.prefix, int(prefixLength)))
            continue;
        const char *digits = name + prefixLength;
        // One or two digits without a leading zero are accepted, so "WORLD_5" is a key and
        // "WORLD_05" is not. A lone "0" passes here and is judged by the range test below.
        if (!digits[0] || strlen(digits) > 2 || (digits[0] == '0' && digits[1]))
            continue;
        int n = 0;
        for (const char *d = digits; *d; d++) {
            if (*d < '0' || *d > '9')
                return -1;
            n = n * 10 + (*d - '0');
        }
        // "JOY32" gives 32 - 1 = 31 and so key 216. "JOY33" gives 32 and "JOY0" gives -1; both
        // fall outside the family and end as unknown.
        n -= f.firstNumber;
        if (n >= 0 && n < f.count)
            return f.first + n;
    }
    return -1;
}

int Key_GetInputFocus() { return inputFocus; }

void Key_SetInputFocus(int focus) {
    // A key held across the change would otherwise keep its "+command" active, as its release may
    // go to the new focus. Setting the same focus again leaves held keys alone.
    if (focus != inputFocus)
        Key_ReleaseAll();
    inputFocus = focus;
}

qboolean Key_IsPressed(int key) { return (InTable(key) && keys[key].down) ? qtrue : qfalse; }

// The pointer leads into the table's own string and holds only until that key is bound again.
const char *Key_LookupBinding(int key) {
    if (!InTable(key) || keys[key].binding.empty())
        return nullptr;
    return keys[key].binding.c_str();
}

void Key_StoreBinding(int key, const char *command) {
    if (!InTable(key))
        return;
    keys[key].binding = command ? command : "";
    // Marked even when the new text equals the old one.
    Cvar_SetArchiveChanged();
}

int Key_MarkDown(int key) {
    if (!InTable(key))
        return 0;
    keyState_t &k = keys[key];
    k.down = true;
    // Auto-repeat calls this again without a release between, so repeats goes 1, 2, 3 while
    // heldCount rises only at 1.
    if (++k.repeats == 1)
        heldCount++;
    return k.repeats;
}

void Key_MarkUp(int key) {
    if (!InTable(key))
        return;
    keyState_t &k = keys[key];
    // A release may arrive for a key that Key_ReleaseAll has already cleared; its repeats are zero
    // then, and the count must not drop a second time.
    if (k.repeats > 0 && heldCount > 0)
        heldCount--;
    k.down = false;
    k.repeats = 0;
}

int Key_RepeatCount(int key) { return InTable(key) ? keys[key].repeats : 0; }
int Key_HeldCount() { return heldCount; }

// Nothing runs here directly: the command is appended to the command buffer. The caller keeps the
// down state, as this method does not touch it.
void Key_RunBinding(int key, qboolean down, unsigned time) {
    const char *binding = Key_LookupBinding(key);
    if (!binding)
        return;
    if (binding[0] == '+') {
        // The key number and time let a held action tell which of two keys let go of it.
        if (down)
            Cbuf_AddText(va("%s %i %u\n", binding, key, time));
        else
            Cbuf_AddText(va("-%s %i %u\n", binding + 1, key, time));
    } else if (down) {
        // The text goes in as it stands, not through a format, and the newline ends the command so
        // that whatever is added next starts a new one.
        Cbuf_AddText(binding);
        Cbuf_AddText("\n");
    }
}

// All releases share one time. Passing qfalse means that only "+command" bindings add anything,
// namely their "-command"; the state is cleared for the whole table, bound or not.
void Key_ReleaseAll() {
    unsigned now = unsigned(Com_CurrentMsec());
    for (int key = 0; key < MAX_KEYS; key++) {
        if (keys[key].down)
            Key_RunBinding(key, qfalse, now);
        keys[key].down = false;
        keys[key].repeats = 0;
    }
    heldCount = 0;
}

std::string Key_BindingsText() {
    // Clearing first makes the saved text replace the bindings instead of adding to them; without
    // it, a key unbound in the saved state would keep a default bound earlier. A line then reads:
    // bind SPACE "+jump".
    std::string text = "unbindall\n";
    for (int key = 0; key < MAX_KEYS; key++) {
        if (keys[key].binding.empty())
            continue;
        text += std::string("bind ") + Key_NameForNumber(key) + " \"" + ConfigSafeText(keys[key].binding) + "\"\n";
    }
    return text;
}

void Key_WriteBindings(fileHandle_t f) {
    const std::string text = Key_BindingsText();
    FS_Write(text.data(), int(text.size()), f);
}

qboolean Key_GetOverstrike() { return overstrike ? qtrue : qfalse; }
void Key_SetOverstrike(qboolean on) { overstrike = on != 0; }

// ---------------------------------------------------------------------------------------------
// The event queue.

namespace {
// The queue is built on first use, so an event may be queued before this file's other static
// objects are set up.
std::deque<sysEvent_t> &Events() {
    static std::deque<sysEvent_t> events;
    return events;
}
}

void Com_QueueEvent(int time, sysEventType_t type, int value, int value2, int ptrLength, void *ptr) {
    // The queue takes over ptr here. It never holds more than MAX_QUEUED_EVENTS entries, because
    // room is made before the new event goes in.
    auto &events = Events();
    if (events.size() >= MAX_QUEUED_EVENTS) {
        // This is a reference into the queue, so the message and the freeing must come before
        // pop_front destroys the entry.
        sysEvent_t &oldest = events.front();
        Com_PrintMessage("Com_QueueEvent: overflow, the oldest event (type %d) was dropped\n", int(oldest.type));
        Z_Free(oldest.ptr);
        events.pop_front();
    }
    events.push_back(sysEvent_t{time, type, value, value2, ptrLength, ptr});
}

sysEvent_t Com_GetEvent() {
    auto &events = Events();
    if (events.empty())
        return sysEvent_t{Sys_ElapsedMsec(), SE_NONE, 0, 0, 0, nullptr};
    // The event is copied out before its entry goes. Its data block is not freed here: it now
    // belongs to the caller.
    sysEvent_t event = events.front();
    events.pop_front();
    return event;
}

int Com_QueuedEventCount() { return int(Events().size()); }
