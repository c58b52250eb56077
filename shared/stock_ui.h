// shared/stock_ui.h — the engine's stock menu module as a native shared library: its file name,
// its two entry points and the numbers of its entries and system calls. The module keeps the
// engine's own numbering; only the calls this client serves are named.
#pragma once
#include <cstdint>

// "ui" + the machine + ".so", as the engine names its native modules.
#if defined(__x86_64__)
#define STOCK_UI_MODULE_FILE "uix86_64.so"
#elif defined(__aarch64__)
#define STOCK_UI_MODULE_FILE "uiaarch64.so"
#elif defined(__i386__)
#define STOCK_UI_MODULE_FILE "uii386.so"
#else
#error "no stock module name for this machine"
#endif

// The module's system call: the call number, then each argument as one machine word (a float as
// its 32-bit pattern in the low half). Handed to the module's dllEntry once at its load.
typedef intptr_t (*stockUISyscall_t)(intptr_t number, ...);
typedef void (*stockUIDllEntry_t)(stockUISyscall_t syscall);
// The module's entry: the command, then up to twelve arguments.
typedef intptr_t (*stockUIVmMain_t)(int command, int, int, int, int, int, int, int, int, int, int, int, int);

// The versions of the stock module this client drives.
enum { STOCK_UI_API_VERSION = 6, STOCK_UI_OLD_API_VERSION = 4 };

// The module's entries (vmMain commands).
enum stockUIExport_t {
    STOCK_UI_GETAPIVERSION = 0,
    STOCK_UI_INIT = 1,                 // (in game)
    STOCK_UI_SHUTDOWN = 2,
    STOCK_UI_KEY_EVENT = 3,            // (key, down)
    STOCK_UI_MOUSE_EVENT = 4,          // (dx, dy)
    STOCK_UI_REFRESH = 5,              // (real time)
    STOCK_UI_IS_FULLSCREEN = 6,
    STOCK_UI_SET_ACTIVE_MENU = 7,      // (stock menu)
    STOCK_UI_CONSOLE_COMMAND = 8,      // (real time) -> non-zero when taken
    STOCK_UI_DRAW_CONNECT_SCREEN = 9,  // (overlay: non-zero while loading)
};

// The module's system calls this client serves; every other number is refused.
enum stockUICall_t {
    STOCK_UI_ERROR = 0,                    // (text)
    STOCK_UI_PRINT = 1,                    // (text)
    STOCK_UI_MILLISECONDS = 2,
    STOCK_UI_CVAR_SET = 3,                 // (name, value)
    STOCK_UI_CVAR_VARIABLEVALUE = 4,       // (name) -> float pattern
    STOCK_UI_CVAR_STRINGBUFFER = 5,        // (name, buffer, size)
    STOCK_UI_CVAR_SETVALUE = 6,            // (name, float)
    STOCK_UI_CVAR_RESET = 7,               // (name)
    STOCK_UI_CVAR_CREATE = 8,              // (name, value, flags)
    STOCK_UI_ARGC = 10,
    STOCK_UI_ARGV = 11,                    // (index, buffer, size)
    STOCK_UI_CMD_EXECUTETEXT = 12,         // (when, text)
    STOCK_UI_REGISTER_SHADER_NOMIP = 20,   // (name) -> handle
    STOCK_UI_CLEAR_SCENE = 21,
    STOCK_UI_RENDER_SCENE = 25,            // (scene definition)
    STOCK_UI_SET_COLOR = 26,               // (rgba or null)
    STOCK_UI_STRETCH_PIC = 27,             // (x, y, w, h, s1, t1, s2, t2, shader)
    STOCK_UI_REGISTER_SOUND = 31,          // (name, compressed) -> handle
    STOCK_UI_START_LOCAL_SOUND = 32,       // (sound, channel)
    STOCK_UI_KEY_ISDOWN = 36,              // (key)
    STOCK_UI_KEY_CLEARSTATES = 39,
    STOCK_UI_KEY_GETCATCHER = 40,
    STOCK_UI_KEY_SETCATCHER = 41,          // (focus bits)
    STOCK_UI_VIDEO_DESCRIPTION = 43,       // (video description)
};
