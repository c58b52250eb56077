// The client game's system-call wrappers.
#include "cgame/cg_syscalls.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Every argument goes out as one machine word.
intptr_t W(int value) { return value; }
// Takes pointers of all kinds, including vec3_t parameters, which have already decayed to float
// pointers. Constness is dropped in the word, so this one overload serves both the inputs and the
// buffers the host fills.
intptr_t W(const void *pointer) { return reinterpret_cast<intptr_t>(pointer); }
// Carries a float's bits, not its value: 1.0f goes out as 0x3F800000. Every float argument has to
// come through here, because W(1.5f) would also compile but pick the int overload and send 1.
intptr_t F(float value) {
    uint32_t bits;
    // memcpy reads the representation without breaking the aliasing rules, as a pointer cast
    // would.
    memcpy(&bits, &value, sizeof bits);
    // Widening from an unsigned type leaves the upper half zero where a word has 64 bits, so -1.0f
    // becomes 0xBF800000 with no sign extension. W(int), by contrast, extends the sign.
    return intptr_t(bits);
}

// Sends the trap number and then the words in the order given, so each wrapper's argument order is
// part of its contract with the host. The result is an int; wrappers returning void drop it.
template <typename... Words> int Trap(cgameTrap_t call, Words... words) {
    // An argument passed without W or F stops the build here instead of going out at its own
    // width. With no arguments the fold is true, so calls such as cgi_ClockMsec still compile.
    static_assert((std::is_same_v<Words, intptr_t> && ...), "system-call arguments are machine words");
    // The server game's shared code also reaches a few wrappers; before the host has handed over
    // its dispatcher (a server-only run) they do nothing.
    return cg_syscall ? cg_syscall(call, words...) : 0;
}

} // namespace

void cgi_PrintText(const char *text) { Trap(CG_PRINT_TEXT, W(text)); }

void cgi_FatalError(const char *text) {
    Trap(CG_FATAL_ERROR, W(text));
    // Without a dispatcher Trap simply returns 0, and abort is then what keeps the [[noreturn]]
    // promise made in the header.
    abort();   // the host's error service never comes back
}

int cgi_ClockMsec() { return Trap(CG_CLOCK_MSEC); }

void cgi_RegisterCvar(cvarShadow_t *shadow, const char *name, const char *defaultValue, int flags) {
    Trap(CG_REGISTER_CVAR, W(shadow), W(name), W(defaultValue), W(flags));
}

void cgi_RefreshCvar(cvarShadow_t *shadow) { Trap(CG_REFRESH_CVAR, W(shadow)); }
void cgi_AssignCvar(const char *name, const char *value) { Trap(CG_ASSIGN_CVAR, W(name), W(value)); }
int cgi_ArgCount() { return Trap(CG_ARG_COUNT); }
// The size travels with the buffer as the limit for what is written. When there is no dispatcher
// nothing is written, so the buffer keeps its earlier contents.
void cgi_ArgValue(int n, char *buffer, int size) { Trap(CG_ARG_VALUE, W(n), W(buffer), W(size)); }
void cgi_ArgLine(char *buffer, int size) { Trap(CG_ARG_LINE, W(buffer), W(size)); }

int cgi_OpenFile(const char *path, fileHandle_t *handle, fsMode_t mode) {
    // The cast turns the enum into a plain int for W. The handle comes back through the pointer,
    // apart from the returned length; CG_LoadIngameText starts its probe at 0 and tests the
    // handle, not the result.
    return Trap(CG_FS_OPEN_FILE, W(path), W(handle), W(int(mode)));
}

void cgi_ReadFromFile(void *buffer, int length, fileHandle_t handle) {
    Trap(CG_FS_READ_FROM_FILE, W(buffer), W(length), W(handle));
}

void cgi_WriteToFile(const void *buffer, int length, fileHandle_t handle) {
    Trap(CG_FS_WRITE_TO_FILE, W(buffer), W(length), W(handle));
}

void cgi_CloseFile(fileHandle_t handle) { Trap(CG_FS_CLOSE_FILE, W(handle)); }
void cgi_QueueCommandText(const char *text) { Trap(CG_QUEUE_COMMAND_TEXT, W(text)); }
void cgi_RegisterCommand(const char *name) { Trap(CG_REGISTER_COMMAND, W(name)); }
void cgi_GameClientCommand(const char *text) { Trap(CG_GAME_CLIENT_COMMAND, W(text)); }
void cgi_RedrawScreen(int stepsDone) { Trap(CG_REDRAW_SCREEN, W(stepsDone)); }

void cgi_LoadCollisionMap(const char *mapName) { Trap(CG_CM_LOAD_COLLISION_MAP, W(mapName)); }
int cgi_InlineModelCount() { return Trap(CG_CM_INLINE_MODEL_COUNT); }
int cgi_InlineModelHandle(int n) { return Trap(CG_CM_INLINE_MODEL_HANDLE, W(n)); }
// Both corners go out as pointers. Since the next box ends this handle's validity, finish the
// traces or contents tests that use it before asking for another.
int cgi_BoxModelHandle(const vec3_t mins, const vec3_t maxs) { return Trap(CG_CM_BOX_MODEL_HANDLE, W(mins), W(maxs)); }
int cgi_ContentsAt(const vec3_t point, int clipHandle) { return Trap(CG_CM_CONTENTS_AT, W(point), W(clipHandle)); }

int cgi_ContentsAtTransformed(const vec3_t point, int clipHandle, const vec3_t origin, const vec3_t angles) {
    return Trap(CG_CM_CONTENTS_AT_TRANSFORMED, W(point), W(clipHandle), W(origin), W(angles));
}

void cgi_BoxTrace(traceResult_t *result, const vec3_t start, const vec3_t end, const vec3_t mins,
                  const vec3_t maxs, int clipHandle, int contentMask) {
    // The result record comes first, and it stays untouched when no dispatcher is set.
    Trap(CG_CM_TRACE_BOX, W(result), W(start), W(end), W(mins), W(maxs), W(clipHandle), W(contentMask));
}

void cgi_BoxTraceTransformed(traceResult_t *result, const vec3_t start, const vec3_t end, const vec3_t mins,
                             const vec3_t maxs, int clipHandle, int contentMask, const vec3_t origin,
                             const vec3_t angles) {
    // The first seven words match cgi_BoxTrace's order; the model's origin and angles are added at
    // the end.
    Trap(CG_CM_TRACE_BOX_TRANSFORMED, W(result), W(start), W(end), W(mins), W(maxs), W(clipHandle), W(contentMask),
         W(origin), W(angles));
}

int cgi_DecalFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                       vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer) {
    // Each capacity goes directly before the buffer it bounds: maxPoints for pointBuffer,
    // maxFragments for fragmentBuffer.
    return Trap(CG_R_DECAL_FRAGMENTS, W(pointCount), W(points), W(projection), W(maxPoints), W(pointBuffer),
                W(maxFragments), W(fragmentBuffer));
}

// The server game calls this one directly too.
void cgi_StartSound(const vec3_t origin, int entityNum, int channel, int sfx) {
    Trap(CG_S_PLAY_SOUND, W(origin), W(entityNum), W(channel), W(sfx));
}

// The sound comes before the channel here, while cgi_StartSound takes the channel first. Both are
// ints, so the compiler will not notice a swap.
void cgi_StartLocalSound(int sfx, int channel) { Trap(CG_S_PLAY_LOCAL_SOUND, W(sfx), W(channel)); }
void cgi_ClearLoopSounds() { Trap(CG_S_CLEAR_LOOP_SOUNDS); }

void cgi_AddLoopSound(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx) {
    Trap(CG_S_ADD_LOOP_SOUND, W(entityNum), W(origin), W(velocity), W(sfx));
}

void cgi_SetEntitySoundOrigin(int entityNum, const vec3_t origin) {
    Trap(CG_S_SET_ENTITY_ORIGIN, W(entityNum), W(origin));
}

void cgi_SetListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater) {
    // The three axis vectors lie one after another in memory, so a single pointer covers all nine
    // floats.
    Trap(CG_S_SET_LISTENER, W(entityNum), W(origin), W(axis), W(inWater));
}

int cgi_RegisterSound(const char *path) { return Trap(CG_S_REGISTER_SFX, W(path)); }
void cgi_StartMusic(const char *intro, const char *loop) { Trap(CG_S_START_MUSIC, W(intro), W(loop)); }
void cgi_FeedbackStart(int effect) { Trap(CG_FEEDBACK_START, W(effect)); }
int cgi_FeedbackCheck(int effect) { return Trap(CG_FEEDBACK_CHECK, W(effect)); }
int cgi_Reserved36(int value) { return Trap(CG_RESERVED_36, W(value)); }
void cgi_MovementFeedback(int weapon) { Trap(CG_MOVEMENT_FEEDBACK, W(weapon)); }

void cgi_LoadWorld(const char *bspPath) { Trap(CG_R_LOADWORLDMAP, W(bspPath)); }
int cgi_LoadModel(const char *path) { return Trap(CG_R_LOAD_MODEL, W(path)); }
int cgi_LoadSkin(const char *path) { return Trap(CG_R_LOAD_SKIN, W(path)); }
int cgi_LoadShader(const char *name) { return Trap(CG_R_LOAD_SHADER, W(name)); }
// CG_DrawGameText calls this each time it draws its box, so it is reached while drawing and not
// just while loading.
int cgi_LoadShaderNoMip(const char *name) { return Trap(CG_R_LOAD_SHADER_NOMIP, W(name)); }
void cgi_EmptyScene() { Trap(CG_R_EMPTY_SCENE); }
void cgi_AddSceneEntity(const refEntity *entity) { Trap(CG_R_ADD_SCENE_ENTITY, W(entity)); }

void cgi_LightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction) {
    // Only the point is input; the other three vectors are written through their pointers.
    Trap(CG_R_LIGHT_AT_POINT, W(point), W(ambient), W(directed), W(direction));
}

void cgi_AddPolygon(int shader, int vertexCount, const polyVert *vertices) {
    Trap(CG_R_ADD_POLYGON, W(shader), W(vertexCount), W(vertices));
}

void cgi_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b) {
    // Intensity and colour need F: through W a component of 0.5 would arrive as 0.
    Trap(CG_R_ADD_DYNAMIC_LIGHT, W(origin), F(intensity), F(r), F(g), F(b));
}

void cgi_DrawScene(const sceneView_t *view) { Trap(CG_R_DRAW_SCENE, W(view)); }
// A null pointer is a meaningful argument and goes out as a zero word. CG_DrawGameText uses it to
// return to white after its translucent box.
void cgi_SetDrawColor(const float *rgba) { Trap(CG_R_SET_DRAW_COLOR, W(rgba)); }

void cgi_DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    // Eight floats go out as bit patterns, but the shader is an integer handle and takes W.
    Trap(CG_R_DRAW_PIC, F(x), F(y), F(w), F(h), F(s1), F(t1), F(s2), F(t2), W(shader));
}

void cgi_DrawSaveShot(float x, float y, float w, float h) { Trap(CG_R_DRAW_SAVE_SHOT, F(x), F(y), F(w), F(h)); }

void cgi_ModelExtents(int model, vec3_t mins, vec3_t maxs) {
    Trap(CG_R_MODEL_EXTENTS, W(model), W(mins), W(maxs));
}

int cgi_TagOrientation(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                       const char *tagName) {
    // Only the fraction is a float; the frames on either side of it are whole numbers.
    return Trap(CG_R_TAG_ORIENTATION, W(tag), W(model), W(startFrame), W(endFrame), F(fraction), W(tagName));
}

void cgi_DrawRotatedPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float angle,
                        int shader) {
    Trap(CG_R_DRAW_ROTATED_PIC, F(x), F(y), F(w), F(h), F(s1), F(t1), F(s2), F(t2), F(angle), W(shader));
}

int cgi_DrawRotatedPicAlt(float x, float y, float w, float h) {
    return Trap(CG_R_DRAW_ROTATED_PIC_ALT, F(x), F(y), F(w), F(h));
}

void cgi_GetDisplayConfig(glConfig *config) { Trap(CG_GET_DISPLAY_CONFIG, W(config)); }
void cgi_CopyGameState(gameState *state) { Trap(CG_COPY_GAME_STATE, W(state)); }

void cgi_LatestSnapshotNumber(int *number, int *serverTime) {
    // Both values come back through pointers, so without a dispatcher the caller's variables keep
    // what they held.
    Trap(CG_LATEST_SNAPSHOT_NUMBER, W(number), W(serverTime));
}

// Read the snapshot only after a result of 1. The 0 that Trap gives without a dispatcher likewise
// means nothing was copied.
int cgi_GetSnapshot(int n, snapshot *out) { return Trap(CG_GET_SNAPSHOT, W(n), W(out)); }
int cgi_FetchServerCommand(int n) { return Trap(CG_FETCH_SERVER_COMMAND, W(n)); }
int cgi_LatestCommandNumber() { return Trap(CG_LATEST_COMMAND_NUMBER); }
int cgi_FetchUserCommand(int n, usercmd *out) { return Trap(CG_FETCH_USER_COMMAND, W(n), W(out)); }

void cgi_SetUserCommandValues(int weapon, float sensitivity) {
    // The weapon is sent as an integer and the sensitivity as float bits.
    Trap(CG_SET_USER_COMMAND_VALUES, W(weapon), F(sensitivity));
}

void cgi_RefreshAmbientSet(const char *setName, const vec3_t listenerOrigin) {
    Trap(CG_AS_REFRESH_SET, W(setName), W(listenerOrigin));
}

int cgi_PlayLocalAmbientSet(const char *setName, const vec3_t listenerOrigin, const vec3_t origin, int entityNum,
                            int nextPlayTime) {
    return Trap(CG_AS_PLAY_LOCAL_SET, W(setName), W(listenerOrigin), W(origin), W(entityNum), W(nextPlayTime));
}

void cgi_LoadAmbientSets() { Trap(CG_AS_LOAD_SETS); }
void cgi_PrepareAmbientSets(const void *pointer) { Trap(CG_AS_PREPARE_SETS, W(pointer)); }

int cgi_BrushModelAmbientSound(const char *setName, int stage) {
    return Trap(CG_AS_BRUSH_MODEL_SOUND, W(setName), W(stage));
}

// The host answers in whole milliseconds, so this is an ordinary numeric conversion and not the
// reverse of F. MsPerChar turns it back into an int and divides by the text's length: 3000 ms over
// 60 characters gives 50 ms each.
float cgi_SoundLengthMsec(int sfx) { return float(Trap(CG_S_SOUND_LENGTH_MSEC, W(sfx))); }
