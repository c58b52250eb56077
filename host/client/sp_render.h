// host/client/sp_render.h — the thin renderer and sound wrappers the client game's system calls and the
// UI's import table share. A renderer slot that is empty does nothing and gives 0, so the host
// also runs headless, with no renderer at all.
#pragma once
#include "renderer/tr_public.h"
#include "shared/q_shared.h"
#include "shared/tr_types.h"

// The host's copy of the renderer's export table; the renderer start fills it, tests put a
// recording renderer here.
extern render_export_t re;

void SP_R_Shutdown();                   // registration only: the window stays open
void SP_R_Restart();                    // the engine client's renderer start
int SP_R_LoadModel(const char *name);
int SP_R_LoadSkin(const char *name);
int SP_R_LoadShader(const char *name);
int SP_R_LoadShaderNoMip(const char *name);
void SP_R_LoadWorld(const char *path);  // only while sp_dropVX is set
void SP_R_EmptyScene();
// A modules' scene entity (152 bytes, sceneShapeType_t) converted to the renderer's record.
void SP_R_AddEntity(const void *record, int length);
void SP_R_AddPolygon(int shader, int vertexCount, const polyVert *vertices);
// Without a renderer the light is a flat grey from above.
void SP_R_LightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction);
void SP_R_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b);
void SP_R_DrawScene(const void *view, int length);   // at most 112 bytes of sceneView_t
void SP_R_SetDrawColor(const float *rgba);           // null: white
void SP_R_DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader);
void SP_R_DrawPicPassThrough(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                             int shader);
void SP_R_DrawRaw(int x, int y, int w, int h, int columns, int rows, const byte *pixels);
int SP_R_DecalFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                        vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer);
int SP_R_TagOrientation(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                        const char *tagName);   // without a renderer the orientation is zeroed
void SP_R_ModelExtents(int model, vec3_t mins, vec3_t maxs);
void SP_R_ArmSaveShot();
int SP_R_FetchSaveShot(byte *buffer);   // 262144 bytes; 1 only when the renderer copied a thumbnail

// The engine's sound entry points the sound wrappers forward to. It starts as the engine's own
// functions; tests put a recording sound here.
struct spSoundInterface_t {
    int (*RegisterSoundFile)(const char *name, qboolean compressed);
    int (*SoundDurationMsec)(int sfx);
    void (*PlaySound)(const vec3_t origin, int entityNum, int channel, int sfx);
    void (*PlaySoundWithVolume)(const vec3_t origin, int entityNum, int channel, int sfx, int volume);
    void (*PlayLocalSound)(int sfx, int channel);
    void (*ResetLoopingSounds)(qboolean killAll);
    void (*QueueLoopingSound)(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx);
    void (*MoveEntitySound)(int entityNum, const vec3_t origin);
    void (*PlaceListener)(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater);
    void (*PlayMusic)(const char *intro, const char *loop);
};
extern spSoundInterface_t sp_sound;
spSoundInterface_t SP_EngineSound();   // the engine's own entry points

int SP_S_RegisterSfx(const char *name);
void SP_S_PlaySound(const vec3_t origin, int entityNum, int channel, int sfx);
void SP_S_PlaySoundVolume(const vec3_t origin, int entityNum, int channel, int sfx, int volume);   // 0..255
void SP_S_PlayLocalSound(int sfx, int channel);
void SP_S_ClearLoops();
void SP_S_AddLoop(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx);
void SP_S_SetEntityOrigin(int entityNum, const vec3_t origin);
void SP_S_SetListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater);
void SP_S_StartMusic(const char *intro, const char *loop);   // also kept as the level's music
void SP_S_ResumeMusic();   // the level's music again, from its start, after a pause stopped it
void SP_S_ForgetMusic();   // the level is over: nothing to resume
int SP_S_SoundLengthMsec(int sfx);   // 2500 for a sound without a duration
