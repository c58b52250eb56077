// shared/ui_public.h — the menu library's boundary: the 59 engine services the host hands to
// UI_Init and the 12 entry points GetUIAPI returns. Both are plain tables of function pointers
// whose slot order is fixed; the static_asserts below hold them to it.
#pragma once
#include "shared/q_shared.h"
#include "shared/tr_types.h"
#include "shared/entry_points.h"

#include <cstddef>

// Two tables of function pointers join the menu library to its host, one for each direction. The
// library returns its table from GetUIAPI, so that call comes first; the host then passes a
// version number and its own table to UI_Init. After that, control enters the library through the
// export table, and the library reaches the engine through the import table. Neither side looks a
// function up by name, so both have to be built against the same layout.
enum { UI_API_VERSION = 2, UI_IMPORT_SLOTS = 59, UI_EXPORT_SLOTS = 12 };

// The thumbnail a save carries: 256 x 256 RGBA, bottom row first.
enum { SAVE_SHOT_BYTES = 256 * 256 * 4 };

// The number behind each member is its index, so slot n lies at n * sizeof(void *): slot 30 is at
// byte 240 with 8-byte pointers. Inserting, removing or moving a member shifts the slots behind
// it, and a library built against the former layout would then call the wrong function. The
// asserts below the struct catch a changed count and shifts of slots 30, 39 and 58, but two
// swapped neighbours elsewhere still compile.
struct ui_imports_t {
    void (*PrintMessage)(const char *fmt, ...) __attribute__((format(printf, 1, 2)));                                  // 0
    // The level comes first, so the format is parameter 2 and its arguments start at 3. The
    // pointer type carries no noreturn attribute, so the compiler still assumes that control comes
    // back and may ask for a return statement after the call.
    void (*RaiseError)(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));                         // 1, never returns
    void (*AssignCvar)(const char *name, const char *value);                     // 2
    float (*CvarFloatValue)(const char *name);                                   // 3
    void (*CvarStringToBuffer)(const char *name, char *buffer, int size);        // 4
    void (*SetCvarNumber)(const char *name, float value);                        // 5
    void (*RestoreCvarDefault)(const char *name);                                // 6
    cvar_t *(*GetCvar)(const char *name, const char *value, int flags);          // 7
    void (*CvarInfoStringToBuffer)(int bit, char *buffer, int size);             // 8
    int (*ArgCount)();                                                           // 9
    void (*ArgToBuffer)(int index, char *buffer, int size);                      // 10
    void (*RunCommandText)(int when, const char *text);                          // 11
    void (*SplitCommandLine)(const char *text);                                  // 12
    int (*OpenFile)(const char *name, fileHandle_t *handle, fsMode_t mode);      // 13
    int (*ReadFromFile)(void *buffer, int length, fileHandle_t handle);          // 14
    int (*WriteToFile)(const void *buffer, int length, fileHandle_t handle);     // 15
    void (*CloseFile)(fileHandle_t handle);                                      // 16
    int (*ListFiles)(const char *folder, const char *extension, char *buffer, int size);   // 17
    // A missing file gives -1, which counts as true in a plain test, so callers have to compare
    // the number.
    int (*LoadWholeFile)(const char *name, void **buffer);                       // 18, -1 when missing
    void (*FreeWholeFile)(void *buffer);                                         // 19
    int (*LoadModel)(const char *name);                                          // 20
    int (*LoadSkin)(const char *name);                                           // 21
    int (*LoadShader)(const char *name);                                         // 22
    int (*LoadShaderNoMip)(const char *name);                                    // 23
    void (*EmptyScene)();                                                        // 24
    void (*AddSceneEntity)(const refEntity *entity);                             // 25
    void (*AddScenePolygon)(int shader, int vertexCount, const polyVert *vertices);   // 26
    void (*AddSceneLight)(const vec3_t origin, float intensity, float r, float g, float b);   // 27
    void (*DrawScene)(const sceneView_t *view);                                  // 28
    void (*SetDrawColor)(const float *rgba);                                     // 29, null: white
    void (*DrawPic)(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                    int shader);                                                 // 30
    // This has exactly the type of slot 30, so swapping the two is no type error; only the offset
    // check on DrawPic catches it.
    void (*DrawPicPassThrough)(float x, float y, float w, float h, float s1, float t1, float s2,
                               float t2, int shader);                            // 31
    void (*RedrawScreen)();                                                      // 32
    void (*NotifyMenuOpen)();                                                    // 33
    int (*TagOrientation)(tagOrientation_t *tag, int model, int startFrame, int endFrame,
                          float fraction, const char *tagName);                  // 34
    void (*PlayLocalSound)(int sfx, int channel);                                // 35
    int (*RegisterSfx)(const char *name);                                        // 36
    // Keeps index 37 occupied so that the 21 slots from 38 to 58 stay where they are.
    void (*Reserved37)();                                                        // 37
    void (*DrawRawImage)(int x, int y, int w, int h, int columns, int rows, const byte *pixels);   // 38
    // No size is passed, so the buffer must have room for all SAVE_SHOT_BYTES, 256 * 256 * 4 =
    // 262144.
    int (*LoadSaveShot)(const char *name, byte *buffer);                         // 39, SAVE_SHOT_BYTES
    const char *(*SaveComment)(const char *name);                                // 40, COMM record or null
    int (*SaveExists)(const char *name);                                         // 41
    int (*GameAllowsAction)(int flag, const char *text);                         // 42
    void (*SetSaveComment)(const char *text);                                    // 43
    byte *(*LevelShotLookup)(int *available);                                    // 44
    void (*KeyNumberToName)(int key, char *buffer, int size);                    // 45
    void (*KeyBindingText)(int key, char *buffer, int size);                     // 46
    void (*SetKeyBinding)(int key, const char *command);                         // 47
    int (*KeyIsPressed)(int key);                                                // 48
    int (*GetOverstrike)();                                                      // 49
    void (*SetOverstrike)(int overstrike);                                       // 50
    void (*ReleaseAllKeys)();                                                    // 51
    int (*GetInputFocus)();                                                      // 52
    void (*SetInputFocus)(int bits);                                             // 53
    void (*ClipboardText)(char *buffer, int size);                               // 54
    void (*GetDisplayConfig)(glConfig *config);                                  // 55
    int (*ConnectionState)();                                                    // 56
    // The first argument has no effect but must still be passed, because the callee finds buffer
    // and size by position.
    void (*ClearStringBuffer)(int ignored, char *buffer, int size);              // 57
    int (*CurrentMsec)();                                                        // 58
};
// A struct of pointers alone has no padding, so its size proves the member count: 59 * 8 = 472
// bytes on a 64-bit machine. A reordering leaves the size as it is and is left to the offset
// checks.
static_assert(sizeof(ui_imports_t) == UI_IMPORT_SLOTS * sizeof(void *), "59 import slots");
// Catches what the size check can't: one member added before slot 30 and another dropped after it
// leave the total right but move DrawPic.
static_assert(offsetof(ui_imports_t, DrawPic) == 30 * sizeof(void *), "DrawPic in slot 30");
static_assert(offsetof(ui_imports_t, LoadSaveShot) == 39 * sizeof(void *), "save services from slot 39");
static_assert(offsetof(ui_imports_t, CurrentMsec) == 58 * sizeof(void *), "the clock is the last slot");

// UI_Init is the only entry that receives the import table, so an entry that needs an engine
// service can work only after it has run.
struct ui_exports_t {
    void (*UI_Init)(int apiVersion, const ui_imports_t *imports);                // 0
    void (*UI_Close)();                                                          // 1
    void (*UI_KeyPress)(int key, int down);                                      // 2
    void (*UI_MouseMove)(int dx, int dy);                                        // 3
    void (*UI_DrawFrame)(int realtime);                                          // 4
    // Both results come back through the pointers. The name is handed over as a text pointer
    // rather than copied into a caller's buffer, which is why no size is passed.
    void (*UI_FullscreenState)(char **name, int *fullscreen);                    // 5
    void (*SetActiveMenu)(const char *menuName, const char *id);                 // 6
    int (*UI_RunCommand)();                                                      // 7
    // Slot 9 has the same type, so the offset check on slot 8 is what catches a swap of the two.
    void (*UI_DrawConnecting)(const char *ignored, const char *infoString);      // 8
    void (*UI_ConnectingBody)(const char *ignored, const char *infoString);      // 9
    void (*UI_SetConnectingText)(const char *text);                              // 10
    void (*UI_SetConnectingMessage)(const char *text);                           // 11
};
static_assert(sizeof(ui_exports_t) == UI_EXPORT_SLOTS * sizeof(void *), "12 export slots");
static_assert(offsetof(ui_exports_t, SetActiveMenu) == 6 * sizeof(void *), "SetActiveMenu in slot 6");
static_assert(offsetof(ui_exports_t, UI_DrawConnecting) == 8 * sizeof(void *), "the host calls slots 0 to 8");

// The library's one export, under the symbol version KVUI_1.0.
ui_exports_t *GetUIAPI() __asm__(KV_SYMBOL_GET_UI_API);
