// A stock-style menu module: it knows only the engine's native module entry points and the stock
// call numbers. It draws one blue picture over its 640x480 screen, says in the log what it is
// asked, keeps the keys and mouse moves it takes in cvars the tests read, and runs "quit" on
// the Escape key.
#include "shared/stock_ui.h"

#include <cstdio>
#include <cstring>

namespace {

// Answers numbered menu commands in vmMain and calls back into the engine through one stored
// function pointer. dllEntry must set that pointer before vmMain is used, since most commands go
// through it. Init fetches the picture handle that Refresh draws with and resets the frame count.
// Presses, mouse moves and recognised console commands are appended to cvars, which is how they
// get out of the library to be checked.
stockUISyscall_t trap;
intptr_t white;
int frames;

// Passes a float through an integer argument by its bit pattern, not by its value: 640.0f travels
// as 0x44200000. A plain cast would send 640, which reads back as a tiny float.
intptr_t Word(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return intptr_t(bits);
}
// The reverse of Word. Only the low 32 bits are used, so whatever the upper half of a 64-bit word
// holds does not matter.
float Float(intptr_t word) {
    const uint32_t bits = uint32_t(uintptr_t(word));
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

void Print(const char *text) { trap(STOCK_UI_PRINT, intptr_t(text)); }

// Reads the cvar, adds a space only when it already has text, and writes it back: "13" and then
// "1121" become "13 1121", while a first entry has no leading space.
void AppendToCvar(const char *name, const char *text) {
    char value[256];
    trap(STOCK_UI_CVAR_STRINGBUFFER, intptr_t(name), intptr_t(value), intptr_t(sizeof value));
    char joined[512];
    snprintf(joined, sizeof joined, "%s%s%s", value, value[0] ? " " : "", text);
    trap(STOCK_UI_CVAR_SET, intptr_t(name), intptr_t(joined));
}

intptr_t Version() {
    const float asked = Float(trap(STOCK_UI_CVAR_VARIABLEVALUE, intptr_t("stocktest_version")));
    // An unset or zero cvar means the current version; other values are truncated to a whole
    // number.
    return asked != 0.0f ? intptr_t(asked) : intptr_t(STOCK_UI_API_VERSION);
}

void Init(int inGame) {
    char line[96];
    snprintf(line, sizeof line, "stock menu module: started (in game %d)\n", inGame);
    Print(line);
    white = trap(STOCK_UI_REGISTER_SHADER_NOMIP, intptr_t("white"));
    trap(STOCK_UI_CVAR_CREATE, intptr_t("stocktest_keys"), intptr_t(""), intptr_t(0));
    // A library that stays mapped keeps its globals, so the count is reset for a new start to
    // report its first frame again.
    frames = 0;
}

void SetMenu(int menu) {
    char line[64];
    snprintf(line, sizeof line, "stock menu module: menu %d\n", menu);
    Print(line);
    const intptr_t focus = trap(STOCK_UI_KEY_GETCATCHER);
    // Changes only bit 2 of the focus and keeps the others: with focus 1, opening a menu gives 3
    // and closing it gives 1 again.
    trap(STOCK_UI_KEY_SETCATCHER, menu ? (focus | 2) : (focus & ~intptr_t(2)));
}

void Refresh(int time) {
    static const float blue[4] = { 0.1f, 0.2f, 0.9f, 1.0f };
    trap(STOCK_UI_SET_COLOR, intptr_t(blue));
    trap(STOCK_UI_STRETCH_PIC, Word(0), Word(0), Word(640), Word(480), Word(0), Word(0), Word(1), Word(1), white);
    // A null colour follows the picture so that the blue is not left set after the frame.
    trap(STOCK_UI_SET_COLOR, intptr_t(0));
    if (frames++ == 0) {
        char line[64];
        snprintf(line, sizeof line, "stock menu module: drew its first frame at %d\n", time);
        Print(line);
    }
}

void Key(int key, int down) {
    char line[64];
    snprintf(line, sizeof line, "stock menu module: key %d %s\n", key, down ? "down" : "up");
    Print(line);
    // Releases are logged above but go no further, so a key is stored, and Escape acts, once per
    // press.
    if (!down)
        return;
    snprintf(line, sizeof line, "%d", key);
    AppendToCvar("stocktest_keys", line);
    if (key == 27)
        trap(STOCK_UI_CMD_EXECUTETEXT, intptr_t(2), intptr_t("quit\n"));
}

intptr_t ConsoleCommand() {
    char name[64];
    trap(STOCK_UI_ARGV, intptr_t(0), intptr_t(name), intptr_t(sizeof name));
    // A nonzero strcmp means another command; returning 0 tells the caller it was not taken.
    if (strcmp(name, "stocktest"))
        return 0;
    char arg[64];
    trap(STOCK_UI_ARGV, intptr_t(1), intptr_t(arg), intptr_t(sizeof arg));
    AppendToCvar("stocktest_commands", arg);
    return 1;
}

} // namespace

// C linkage keeps the name unmangled for lookup by name, and the visibility attribute exports it
// even when the library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) void dllEntry(stockUISyscall_t call) { trap = call; }

// The unnamed parameters are part of the fixed entry signature and must stay, although only the
// first two arguments are read. Unknown commands answer -1.
extern "C" __attribute__((visibility("default"))) intptr_t vmMain(int command, int a, int b, int, int, int, int, int,
                                                                   int, int, int, int, int) {
    char moved[32];
    switch (command) {
    case STOCK_UI_GETAPIVERSION: return Version();
    case STOCK_UI_INIT: Init(a); return 0;
    case STOCK_UI_SHUTDOWN: Print("stock menu module: shut down\n"); return 0;
    case STOCK_UI_KEY_EVENT: Key(a, b); return 0;
    case STOCK_UI_MOUSE_EVENT:
        snprintf(moved, sizeof moved, "%d,%d", a, b);
        AppendToCvar("stocktest_mouse", moved);
        return 0;
    case STOCK_UI_REFRESH: Refresh(a); return 0;
    case STOCK_UI_IS_FULLSCREEN: return 1;
    case STOCK_UI_SET_ACTIVE_MENU: SetMenu(a); return 0;
    case STOCK_UI_CONSOLE_COMMAND: return ConsoleCommand();
    case STOCK_UI_DRAW_CONNECT_SCREEN: return 0;
    default: return -1;
    }
}
