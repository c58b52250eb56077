// shared/q_shared.h — the basic types, limits and helpers every deliverable compiles in.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int qboolean;
enum { qfalse = 0, qtrue = 1 };

typedef unsigned char byte;
typedef float vec_t;
typedef vec_t vec2_t[2];
typedef vec_t vec3_t[3];
typedef vec_t vec4_t[4];

typedef int fileHandle_t;

// Limits the file formats and records depend on.
enum {
    MAX_QPATH = 64,            // file and model names
    MAX_OSPATH = 256,          // host file-system paths
    MAX_STRING_CHARS = 1024,   // one command, one cvar value
    MAX_STRING_TOKENS = 256,   // arguments of one command
    MAX_TOKEN_CHARS = 1024,    // one token of a text file
    MAX_INFO_STRING = 1024,
    MAX_INFO_KEY = 1024,
    MAX_INFO_VALUE = 1024,
    BIG_INFO_STRING = 8192,
    BIG_INFO_KEY = 8192,
    BIG_INFO_VALUE = 8192,
};

// Error levels of the engine's error service.
enum errorLevel_t {
    ERR_FATAL = 0,   // ends the program cleanly
    ERR_DROP = 1,    // back to the menu
};

// How a file is opened through the engine file system.
enum fsMode_t {
    FS_READ = 0,
    FS_WRITE = 1,
    FS_APPEND = 2,
    FS_APPEND_SYNC = 3,
};

enum fsOrigin_t {
    FS_SEEK_CUR = 0,
    FS_SEEK_END = 1,
    FS_SEEK_SET = 2,
};

// When Cbuf_ExecuteText runs its text.
enum cbufExec_t {
    EXEC_NOW = 0,      // run at once, before returning
    EXEC_INSERT = 1,   // put in front of the buffer
    EXEC_APPEND = 2,   // add to the end of the buffer
};

// Cvar flags. The numbers are the ones the libraries pass through their import tables.
enum cvarFlag_t {
    CVAR_ARCHIVE = 0x0001,     // written to the configuration file
    CVAR_USERINFO = 0x0002,    // part of the player's info string
    CVAR_SERVERINFO = 0x0004,
    CVAR_SYSTEMINFO = 0x0008,
    CVAR_INIT = 0x0010,        // only settable from the command line
    CVAR_LATCH = 0x0020,       // a change waits for the next restart of its subsystem
    CVAR_ROM = 0x0040,         // read-only for the user
    CVAR_USER_CREATED = 0x0080,
    CVAR_TEMP = 0x0100,        // never archived
    CVAR_CHEAT = 0x0200,
    CVAR_NORESTART = 0x0400,
    CVAR_PROTECTED = 0x0800,   // a library may not change it
};
enum { CVAR_NONEXISTENT = (int)0x80000000u };   // what Cvar_GetFlags says of an absent cvar

// The cvar record shared with the libraries. They read the first four fields without a call
// and keep the pointer for the level, so those fields and their order are fixed.
struct cvar_t {
    char *string;              // the value text
    int modificationCount;     // bumped on every change
    float value;
    int integer;
    // The engine's own fields follow; no library reads them.
    char *name;
    char *resetString;         // the default
    char *latchedString;       // a latched change waiting to take effect
    int flags;
    qboolean modified;
    cvar_t *next;
    cvar_t *hashNext;
};
static_assert(offsetof(cvar_t, string) == 0, "the libraries read the value text first");
static_assert(offsetof(cvar_t, modificationCount) == sizeof(char *), "then the modification count");
static_assert(offsetof(cvar_t, value) == sizeof(char *) + 4, "then the float value");
static_assert(offsetof(cvar_t, integer) == sizeof(char *) + 8, "then the integer value");

#include "shared/q_string.h"
#include "shared/q_math.h"
