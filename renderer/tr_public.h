// renderer/tr_public.h — the renderer's boundary: the export table the engine calls it through and
// the import table of engine services it calls back. Both are plain tables of function pointers
// whose slot order is fixed; a slot may be empty (null), and every caller checks before it calls.
#pragma once
#include "shared/q_shared.h"
#include "shared/tr_types.h"

#include <ctime>

// Ties the engine and the renderer together by table layout alone. The engine hands
// R_GetRenderInterface its version number and a filled import table, and from then on both sides
// reach each other only by slot position. The two slot counts feed the size assertions below each
// table, and further assertions pin chosen slots by index. A change to either table therefore has
// to be made on both sides at once, together with its count.
enum { REF_API_VERSION = 9, RENDER_EXPORT_SLOTS = 34, RENDER_IMPORT_SLOTS = 64 };

// Vulkan handles, declared the way the Vulkan headers declare them on 64-bit systems, so this
// header needs no Vulkan headers of its own.
struct VkInstance_T;
// Only pointers to these two types appear below, so the incomplete declarations are enough: a
// handle can be stored and passed on here, but not looked into.
struct VkSurfaceKHR_T;

// A slot's index is its identity, so a new function cannot be put in the middle without moving
// every slot after it. The assertions catch a changed total and a shift of the slots they name,
// but two neighbours of which neither is named can trade places and still compile; compare the
// order by hand.
struct render_export_t {
    void (*RE_Shutdown)(int code);                                      // 0: registration only; 1: also the device
    void (*RE_StartRegistration)(glConfig *config);
    int (*RE_RegisterModel)(const char *name);                          // 0 when not found
    int (*RE_RegisterSkin)(const char *name);
    int (*RE_RegisterShaderMipped)(const char *name);                   // 2-D, mipmapped
    int (*RE_RegisterShaderUnmipped)(const char *name);                 // 2-D, no mipmaps; 0 when not found
    int (*RE_RegisterShaderNoLightmap)(const char *name);               // 3-D without lightmap
    void (*RE_LoadWorldMap)(const char *path);                          // "maps/<name>.bsp"
    void (*RE_UseWorldVisData)(const byte *visData);
    void (*RE_FinishRegistration)();
    void (*RE_ResetScene)();
    void (*RE_AddRefEntityToScene)(const renderRefEntity *entity, qboolean intShaderTime);
    void (*RE_AddPolyToScene)(int shader, int vertexCount, const polyVert *vertices, int polygonCount);
    int (*RE_SampleLightAtPoint)(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction);
    void (*RE_AddDynamicLight)(const vec3_t origin, float intensity, float r, float g, float b);
    void (*RE_AddAdditiveDynamicLight)(const vec3_t origin, float intensity, float r, float g, float b);
    void (*R_RenderScene)(const sceneView_t *view);
    void (*RE_QueueColor)(const float *rgba);                           // null: white
    void (*RE_QueueStretchPic)(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                               int shader);
    void (*RE_StretchRaw)(int x, int y, int w, int h, int columns, int rows, const byte *data, int client,
                          qboolean dirty);
    void (*RE_UploadCinematic)(int w, int h, int columns, int rows, const byte *data, int client, qboolean dirty);
    void (*RE_BeginFrame)(int stereoFrame);
    void (*RE_FinishFrame)(int *frontEndMsec, int *backEndMsec);        // either may be null
    int (*RE_ClipMarkFragments)(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                                vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer);
    int (*RE_InterpolateTag)(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                             const char *tagName);
    void (*RE_GetModelBounds)(int model, vec3_t mins, vec3_t maxs);
    void (*RE_RegisterFont)(const char *fontName, int pointSize, fontInfo_t *font);
    void (*RE_RemapShader)(const char *oldShader, const char *newShader, const char *timeOffset);
    qboolean (*RE_NextEntityToken)(char *buffer, int size);
    qboolean (*RE_PointsInSamePVS)(const vec3_t p1, const vec3_t p2);
    void (*RE_QueueVideoFrame)(int width, int height, byte *captureBuffer, byte *encodeBuffer, qboolean motionJpeg);
    void (*RE_RequestSaveThumbnail)();                                  // 256 x 256 RGBA of the next frame
    // The size is 256 x 256 pixels at 4 bytes each, 262144 in all. No length is passed, so the
    // caller must provide the whole of it, and must look at the result before using the contents.
    int (*RE_FetchSaveThumbnail)(byte *buffer);                         // 262144 bytes; 1 when copied
    // Though empty, the entry still takes index 33 and counts towards the 34, so removing it would
    // break both assertions below.
    int (*RE_LiveResize)(int width, int height);                        // always null in this renderer
};
// With 8-byte pointers this is 34 * 8 = 272 bytes. It fails when a slot is added or dropped
// without changing the count, but cannot see a reordering.
static_assert(sizeof(render_export_t) == RENDER_EXPORT_SLOTS * sizeof(void *), "34 export slots");
// Indexes count from 0: seven slots precede RE_LoadWorldMap, so it sits at 7 * 8 = 56 bytes with
// 8-byte pointers. The named slots are spread through the table, so a slot moved across one of
// them is caught here even when the total stays right.
static_assert(offsetof(render_export_t, RE_LoadWorldMap) == 7 * sizeof(void *) &&
              offsetof(render_export_t, RE_AddRefEntityToScene) == 11 * sizeof(void *) &&
              offsetof(render_export_t, R_RenderScene) == 16 * sizeof(void *) &&
              offsetof(render_export_t, RE_StretchRaw) == 19 * sizeof(void *) &&
              offsetof(render_export_t, RE_ClipMarkFragments) == 23 * sizeof(void *) &&
              offsetof(render_export_t, RE_RequestSaveThumbnail) == 31 * sizeof(void *) &&
              offsetof(render_export_t, RE_LiveResize) == 33 * sizeof(void *),
              "export slot positions");

// Levels of render_import_t.Print.
enum renderPrintLevel_t { PRINT_ALL = 0, PRINT_DEVELOPER = 1, PRINT_WARNING = 2, PRINT_ERROR = 3 };

struct render_import_t {
    // 0..39: the engine's services.
    void (*Print)(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    // The pointer type does not tell the compiler that control stops here, so a function that
    // returns a value may still need a return after the call. The format attribute has the
    // arguments from the third on checked against the format string.
    void (*RaiseError)(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));                // never returns
    int (*ScaledTime)(float scale);
    void *(*Hunk_Alloc)(int size);
    void *(*Hunk_AllocateTempMemory)(int size);
    void (*Hunk_FreeTempMemory)(void *block);
    void *(*ZoneAlloc)(int size);
    void (*Z_Free)(void *block);
    // The cvar_t returned here is what CvarLimitRange, CvarDescribe and CvarAssignGroup take, so a
    // variable is fetched before it is limited, described or grouped; the calls that take a name
    // do not need the pointer.
    cvar_t *(*Cvar_Get)(const char *name, const char *value, int flags);
    void (*CvarAssign)(const char *name, const char *value);
    void (*CvarSetNumber)(const char *name, float value);
    void (*CvarLimitRange)(cvar_t *var, float minValue, float maxValue, qboolean integral);
    void (*CvarDescribe)(cvar_t *var, const char *description);
    int (*CvarIntValue)(const char *name);
    void (*Cmd_AddCommand)(const char *name, void (*function)());
    void (*CmdDelete)(const char *name);
    int (*CmdArgCount)();
    const char *(*CmdArg)(int index);
    void (*Cbuf_ExecuteText)(int when, const char *text);
    const byte *(*ClusterVisData)(int cluster);
    // Control runs backwards here: the renderer passes in its own polygon drawer, and the engine
    // calls it.
    void (*DrawCollisionDebug)(void (*drawPolygon)(int color, int pointCount, float *points));
    qboolean (*FileInPak)(const char *name);
    // Test for a negative length before touching the buffer; a length of 0 is a file that exists
    // but is empty. A loaded buffer goes back through FS_FreeFile.
    int (*ReadWholeFile)(const char *name, void **buffer);              // length, -1 when missing
    void (*FS_FreeFile)(void *buffer);
    char **(*FileList)(const char *folder, const char *extension, int *count);
    void (*ReleaseFileList)(char **list);
    int (*FS_WriteFile)(const char *name, const void *buffer, int size);
    qboolean (*FileExistsInHome)(const char *name);
    void (*CinematicUploadFrame)(int handle);
    int (*CinematicPlay)(const char *name, int x, int y, int w, int h, int flags);
    int (*CinematicAdvance)(int handle);
    void (*WriteVideoFrame)(const void *buffer, int size);
    void (*IN_Init)(void *window);
    void (*InputTeardown)();
    void (*InputReinit)();
    int (*RoundToInt)(float value);
    void (*SetEnvVar)(const char *name, const char *value);
    // The two spares hold indexes 37 and 38, which keeps IsLowMemory at 39 as asserted below.
    void (*Spare37)();
    void (*Spare38)();
    qboolean (*IsLowMemory)();

    // 40..63: this system's additions.
    void (*SetGammaRamp)(const byte *red, const byte *green, const byte *blue);   // 256 entries each
    void (*WindowKeptHook)();
    qboolean (*IsMinimized)();
    void (*CvarAssignGroup)(cvar_t *var, int group);
    int (*CvarGroupChanged)(int group);
    void (*CvarGroupReset)(int group, qboolean clear);
    const char *(*CvarStringValue)(const char *name);                   // "" when absent
    void (*CvarStringToBuffer)(const char *name, char *buffer, int size);
    int (*LocalTime)(struct tm *out);
    void (*InitHardwareGamma)(glConfig *config);
    void (*SetRenderScale)(int width, int height, float scale);
    void (*SetClipboardImage)(const void *bitmap, int size);
    int (*CompressJpegToBuffer)(byte *buffer, int size, int quality, int width, int height, byte *pixels,
                                int rowPadding);
    void (*SaveJpegFile)(const char *name, int quality, int width, int height, byte *pixels, int rowPadding);
    void (*VKimp_Init)(glConfig *config);
    void (*WindowTeardown)(qboolean unloadLibrary);
    // Reads as a pointer to a function that takes an instance and a name and returns a function
    // pointer. The result has a placeholder type, void with no arguments, and must be cast to the
    // entry point's real type before it is called.
    void (*(*InstanceProcAddr)(VkInstance_T *instance, const char *name))();
    qboolean (*MakeSurface)(VkInstance_T *instance, VkSurfaceKHR_T **surface);
    // The body given here runs on the render thread. It collects work through RenderThreadWait,
    // which yields the pointer passed to SubmitToRenderThread, and a null result tells it to leave
    // its loop.
    qboolean (*SpawnRenderThread)(void (*body)());
    void *(*RenderThreadWait)();                                        // null at shutdown
    void (*WaitRenderIdle)();
    void (*SubmitToRenderThread)(void *commandList);
    void (*StopRenderThread)();
    // ReadWholeFile leaving a pak entry's CRC to the renderer's decoding threads.
    int (*ReadWholeFileCrcLater)(const char *name, void **buffer, unsigned *crc, qboolean *crcPending);
};
static_assert(sizeof(render_import_t) == RENDER_IMPORT_SLOTS * sizeof(void *), "64 import slots");
// The pair 39 and 40 fixes the border between the engine's services and this system's additions;
// 54 and 58 pin the start of the window and thread groups.
static_assert(offsetof(render_import_t, IsLowMemory) == 39 * sizeof(void *) &&
              offsetof(render_import_t, SetGammaRamp) == 40 * sizeof(void *) &&
              offsetof(render_import_t, VKimp_Init) == 54 * sizeof(void *) &&
              offsetof(render_import_t, SpawnRenderThread) == 58 * sizeof(void *),
              "import slot positions");

// The exchange: the renderer copies the imports and hands out its export table, or null when
// the version is not REF_API_VERSION.
render_export_t *R_GetRenderInterface(int version, const render_import_t *imports);
