// cgame/cg_syscalls.h — the client game's system calls as ordinary functions. Each wrapper passes
// its trap number and its arguments to the host's dispatcher, every argument widened to one
// machine word and every float as its 32-bit pattern, so the host never reads a 32-bit value
// as a 64-bit one.
#pragma once
#include "cgame/cg_game.h"
#include "shared/bg_public.h"
#include "shared/cg_public.h"
#include "shared/q_shared.h"
#include "shared/q_trace.h"
#include "shared/tr_types.h"

struct gameState;
struct snapshot;

extern cgSyscall_t cg_syscall;   // set by dllEntry

void cgi_PrintText(const char *text);
[[noreturn]] void cgi_FatalError(const char *text);
int cgi_ClockMsec();
void cgi_RegisterCvar(cvarShadow_t *shadow, const char *name, const char *defaultValue, int flags);
void cgi_RefreshCvar(cvarShadow_t *shadow);
void cgi_AssignCvar(const char *name, const char *value);
int cgi_ArgCount();
void cgi_ArgValue(int n, char *buffer, int size);
void cgi_ArgLine(char *buffer, int size);
int cgi_OpenFile(const char *path, fileHandle_t *handle, fsMode_t mode);   // length; handle 0 when missing
void cgi_ReadFromFile(void *buffer, int length, fileHandle_t handle);
void cgi_WriteToFile(const void *buffer, int length, fileHandle_t handle);
void cgi_CloseFile(fileHandle_t handle);
void cgi_QueueCommandText(const char *text);
void cgi_RegisterCommand(const char *name);
void cgi_GameClientCommand(const char *text);
void cgi_RedrawScreen(int stepsDone);   // 0: a step, which the host may pass over; 1: the steps are done

void cgi_LoadCollisionMap(const char *mapName);
int cgi_InlineModelCount();
int cgi_InlineModelHandle(int n);
int cgi_BoxModelHandle(const vec3_t mins, const vec3_t maxs);   // valid until the next box
int cgi_ContentsAt(const vec3_t point, int clipHandle);
int cgi_ContentsAtTransformed(const vec3_t point, int clipHandle, const vec3_t origin, const vec3_t angles);
void cgi_BoxTrace(traceResult_t *result, const vec3_t start, const vec3_t end, const vec3_t mins,
                  const vec3_t maxs, int clipHandle, int contentMask);
void cgi_BoxTraceTransformed(traceResult_t *result, const vec3_t start, const vec3_t end, const vec3_t mins,
                             const vec3_t maxs, int clipHandle, int contentMask, const vec3_t origin,
                             const vec3_t angles);
int cgi_DecalFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                       vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer);

void cgi_StartLocalSound(int sfx, int channel);
void cgi_ClearLoopSounds();
void cgi_AddLoopSound(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx);
void cgi_SetEntitySoundOrigin(int entityNum, const vec3_t origin);
void cgi_SetListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater);
int cgi_RegisterSound(const char *path);
void cgi_StartMusic(const char *intro, const char *loop);
void cgi_FeedbackStart(int effect);
int cgi_FeedbackCheck(int effect);
int cgi_Reserved36(int value);

void cgi_LoadWorld(const char *bspPath);
int cgi_LoadModel(const char *path);        // 0 when it failed
int cgi_LoadSkin(const char *path);         // 0 when it failed
int cgi_LoadShader(const char *name);
int cgi_LoadShaderNoMip(const char *name);
void cgi_EmptyScene();
void cgi_AddSceneEntity(const refEntity *entity);
void cgi_LightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction);
void cgi_AddPolygon(int shader, int vertexCount, const polyVert *vertices);
void cgi_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b);
void cgi_DrawScene(const sceneView_t *view);
void cgi_SetDrawColor(const float *rgba);   // null: white
void cgi_DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader);
void cgi_DrawSaveShot(float x, float y, float w, float h);
void cgi_ModelExtents(int model, vec3_t mins, vec3_t maxs);
int cgi_TagOrientation(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                       const char *tagName);
void cgi_DrawRotatedPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, float angle,
                        int shader);
int cgi_DrawRotatedPicAlt(float x, float y, float w, float h);

void cgi_GetDisplayConfig(glConfig *config);
void cgi_CopyGameState(gameState *state);
void cgi_LatestSnapshotNumber(int *number, int *serverTime);
int cgi_GetSnapshot(int n, snapshot *out);          // 1 when copied
int cgi_FetchServerCommand(int n);                  // 1 when it became the current command line
int cgi_LatestCommandNumber();
int cgi_FetchUserCommand(int n, usercmd *out);      // 1
void cgi_SetUserCommandValues(int weapon, float sensitivity);

void cgi_RefreshAmbientSet(const char *setName, const vec3_t listenerOrigin);
int cgi_PlayLocalAmbientSet(const char *setName, const vec3_t listenerOrigin, const vec3_t origin, int entityNum,
                            int nextPlayTime);   // the next play time
void cgi_LoadAmbientSets();
void cgi_PrepareAmbientSets(const void *pointer);
int cgi_BrushModelAmbientSound(const char *setName, int stage);   // sound handle, or -1
float cgi_SoundLengthMsec(int sfx);
