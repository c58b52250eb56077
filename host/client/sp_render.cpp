// The thin renderer and sound wrappers of the client game's system calls and the UI imports.
#include "host/client/sp_render.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/sp/sp_engineclient.h"

#include <algorithm>
#include <cstring>
#include <string>

render_export_t re;

void SP_R_Shutdown() {
    if (re.RE_Shutdown)
        re.RE_Shutdown(0);
}

void SP_R_Restart() {
    if (SP_EngineClient().startRenderer)
        SP_EngineClient().startRenderer();
}

namespace {
// Without a renderer nothing is drawn, but a model or skin that exists still gets a handle: the
// games tell a missing file from a present one by it (a character whose body files are all there
// must not fall back on the default body, and the default body must not end the level).
int HandleWithoutRenderer(const char *name) {
    return name && FS_Initialized() && FS_ReadWholeFile(name, nullptr) > 0 ? 1 : 0;
}
} // namespace

int SP_R_LoadModel(const char *name) {
    return re.RE_RegisterModel ? re.RE_RegisterModel(name) : HandleWithoutRenderer(name);
}
int SP_R_LoadSkin(const char *name) {
    return re.RE_RegisterSkin ? re.RE_RegisterSkin(name) : HandleWithoutRenderer(name);
}
int SP_R_LoadShader(const char *name) { return re.RE_RegisterShaderMipped ? re.RE_RegisterShaderMipped(name) : 0; }
int SP_R_LoadShaderNoMip(const char *name) {
    return re.RE_RegisterShaderUnmipped ? re.RE_RegisterShaderUnmipped(name) : 0;
}

void SP_R_LoadWorld(const char *path) {
    if (re.RE_LoadWorldMap && Cvar_IntValue("sp_dropVX"))
        re.RE_LoadWorldMap(path);
}

void SP_R_EmptyScene() {
    if (re.RE_ResetScene)
        re.RE_ResetScene();
}

namespace {
// The modules' shape numbers 0..7 in the renderer's numbering; 8 and above are the same in both.
const int renderShapeOfModuleShape[8] = {
    RSHAPE_MODEL,      // 0 SHAPE_MODEL
    RSHAPE_MODEL,      // 1
    RSHAPE_SPRITE,     // 2 SHAPE_SPRITE
    RSHAPE_BEAM,       // 3 SHAPE_BEAM
    RSHAPE_RAIL_CORE,  // 4 SHAPE_RAIL_CORE
    RSHAPE_RAIL_RINGS, // 5 SHAPE_RAIL_RINGS
    RSHAPE_LIGHTNING,  // 6 SHAPE_LIGHTNING
    RSHAPE_PORTAL,     // 7 SHAPE_PORTAL
};
} // namespace

void SP_R_AddEntity(const void *record, int length) {
    if (!re.RE_AddRefEntityToScene)
        return;
    renderRefEntity entity;
    memset(&entity, 0, sizeof entity);
    // A negative length copies nothing rather than a size_t's worth of memory.
    const size_t copied = size_t(std::clamp(length, 0, int(sizeof entity)));
    memcpy(&entity, record, copied);
    byte *bytes = reinterpret_cast<byte *>(&entity);
    if (entity.reType == SHAPE_SPRITE && length >= REFENTITY_MODULE_SIZE) {
        // The modules keep a sprite's radius and rotation further back than the renderer does.
        const byte *from = static_cast<const byte *>(record);
        memcpy(bytes + SPRITE_RENDER_RADIUS_OFS, from + SPRITE_MODULE_RADIUS_OFS, sizeof(float));
        memcpy(bytes + SPRITE_RENDER_ROTATION_OFS, from + SPRITE_MODULE_ROTATION_OFS, sizeof(float));
        memset(bytes + 140, 0, 16);
    }
    if (entity.reType >= 0 && entity.reType < 8)
        entity.reType = renderShapeOfModuleShape[entity.reType];
    // The renderer's second argument is the integer-shader-time flag, which our callers never
    // ask for: it is passed as 0 instead of being left to whatever the register holds.
    re.RE_AddRefEntityToScene(&entity, qfalse);
}

void SP_R_AddPolygon(int shader, int vertexCount, const polyVert *vertices) {
    if (re.RE_AddPolyToScene)
        re.RE_AddPolyToScene(shader, vertexCount, vertices, 1);
}

void SP_R_LightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction) {
    if (re.RE_SampleLightAtPoint) {
        re.RE_SampleLightAtPoint(point, ambient, directed, direction);
        return;
    }
    for (int i = 0; i < 3; i++) {
        ambient[i] = 64;
        directed[i] = 0;
        direction[i] = i == 2 ? 1 : 0;
    }
}

void SP_R_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b) {
    if (re.RE_AddDynamicLight)
        re.RE_AddDynamicLight(origin, intensity, r, g, b);
}

void SP_R_DrawScene(const void *view, int length) {
    if (!re.R_RenderScene)
        return;
    sceneView_t copy;
    memset(&copy, 0, sizeof copy);
    // As for scene entities, a negative length copies nothing.
    memcpy(&copy, view, size_t(std::clamp(length, 0, int(sizeof copy))));
    re.R_RenderScene(&copy);
}

void SP_R_SetDrawColor(const float *rgba) {
    if (re.RE_QueueColor)
        re.RE_QueueColor(rgba);
}

void SP_R_DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, s1, t1, s2, t2, shader);
}

void SP_R_DrawPicPassThrough(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                             int shader) {
    if (re.RE_QueueStretchPic)
        re.RE_QueueStretchPic(x, y, w, h, s1, t1, s2, t2, shader);
}

void SP_R_DrawRaw(int x, int y, int w, int h, int columns, int rows, const byte *pixels) {
    if (re.RE_StretchRaw)
        re.RE_StretchRaw(x, y, w, h, columns, rows, pixels, 0, qtrue);
}

int SP_R_DecalFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                        vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer) {
    if (!re.RE_ClipMarkFragments)
        return 0;
    return re.RE_ClipMarkFragments(pointCount, points, projection, maxPoints, pointBuffer, maxFragments,
                                   fragmentBuffer);
}

int SP_R_TagOrientation(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                        const char *tagName) {
    if (!re.RE_InterpolateTag) {
        memset(tag, 0, sizeof *tag);
        return 0;
    }
    return re.RE_InterpolateTag(tag, model, startFrame, endFrame, fraction, tagName);
}

void SP_R_ModelExtents(int model, vec3_t mins, vec3_t maxs) {
    if (re.RE_GetModelBounds)
        re.RE_GetModelBounds(model, mins, maxs);
}

void SP_R_ArmSaveShot() {
    if (re.RE_RequestSaveThumbnail)
        re.RE_RequestSaveThumbnail();
}

int SP_R_FetchSaveShot(byte *buffer) {
    return re.RE_FetchSaveThumbnail && re.RE_FetchSaveThumbnail(buffer) ? 1 : 0;
}

namespace {
constexpr spSoundInterface_t engineSound = {
    S_RegisterSoundFile, S_SoundDurationMsec, S_PlaySound,       S_PlaySoundWithVolume, S_PlayLocalSound,
    S_ResetLoopingSounds, S_QueueLoopingSound, S_MoveEntitySound, S_PlaceListener,       S_PlayMusic,
};
} // namespace

spSoundInterface_t sp_sound = engineSound;
spSoundInterface_t SP_EngineSound() { return engineSound; }

int SP_S_RegisterSfx(const char *name) { return sp_sound.RegisterSoundFile(name, qfalse); }

void SP_S_PlaySound(const vec3_t origin, int entityNum, int channel, int sfx) {
    sp_sound.PlaySound(origin, entityNum, channel, sfx);
}

void SP_S_PlaySoundVolume(const vec3_t origin, int entityNum, int channel, int sfx, int volume) {
    sp_sound.PlaySoundWithVolume(origin, entityNum, channel, sfx, volume);
}

void SP_S_PlayLocalSound(int sfx, int channel) { sp_sound.PlayLocalSound(sfx, channel); }
void SP_S_ClearLoops() { sp_sound.ResetLoopingSounds(qtrue); }

void SP_S_AddLoop(int entityNum, const vec3_t origin, const vec3_t velocity, int sfx) {
    sp_sound.QueueLoopingSound(entityNum, origin, velocity, sfx);
}

void SP_S_SetEntityOrigin(int entityNum, const vec3_t origin) { sp_sound.MoveEntitySound(entityNum, origin); }

void SP_S_SetListener(int entityNum, const vec3_t origin, const vec3_t axis[3], int inWater) {
    sp_sound.PlaceListener(entityNum, origin, axis, inWater);
}

namespace {
// The level's music as the client game asked for it. A pause or an in-game movie stops all
// playback, which closes the music, and the client game asks for it only when its level starts.
std::string levelMusicIntro, levelMusicLoop;
} // namespace

void SP_S_StartMusic(const char *intro, const char *loop) {
    levelMusicIntro = intro ? intro : "";
    levelMusicLoop = loop ? loop : "";
    sp_sound.PlayMusic(intro, loop);
}

void SP_S_ResumeMusic() {
    if (!levelMusicIntro.empty())
        sp_sound.PlayMusic(levelMusicIntro.c_str(), levelMusicLoop.c_str());
}

void SP_S_ForgetMusic() {
    levelMusicIntro.clear();
    levelMusicLoop.clear();
}

int SP_S_SoundLengthMsec(int sfx) {
    const int msec = sp_sound.SoundDurationMsec(sfx);
    return msec > 0 ? msec : 2500;
}
