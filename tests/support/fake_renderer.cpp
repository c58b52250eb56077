// The recording renderer.
#include "tests/support/fake_renderer.h"

#include <cstdio>
#include <cstring>

// Lets the plain slot functions find the recorder; null while no renderer lives, so the slots may
// be called only during one's lifetime.
FakeRenderer *FakeRenderer::current;

// Numbers use %g, so trailing zeros vanish: 1, 0.5, -2 becomes "(1 0.5 -2)". Expected strings in
// tests must be written the same way.
std::string FakeVector(const float *v, int count) {
    if (!v)
        return "null";
    std::string text = "(";
    char number[32];
    for (int i = 0; i < count; i++) {
        // Every number but the first brings its own leading space, which leaves none after the
        // bracket.
        snprintf(number, sizeof number, i ? " %g" : "%g", double(v[i]));
        text += number;
    }
    return text + ")";
}

namespace {

FakeRenderer &R() { return *FakeRenderer::current; }

// Returns text from a ring of four static strings, so one Note call can format several vectors
// without them overwriting each other. A pointer holds until the fourth V call after it; a line
// with more than four vectors would need a larger ring.
const char *V(const float *v) {
    static std::string text[4];
    static int next;
    std::string &slot = text[next++ & 3];
    slot = FakeVector(v);
    return slot.c_str();
}

void Shutdown(int code) { R().calls.Note("RE_Shutdown(%d)", code); }
void StartRegistration(glConfig *) { R().calls.Note("RE_StartRegistration()"); }
// The registrations of models, skins and these two shader kinds answer with the handle set on the
// object, whatever the name, so a test can follow that number into later calls.
int RegisterModel(const char *name) { R().calls.Note("RE_RegisterModel(%s)", FakeText(name)); return R().modelHandle; }
int RegisterSkin(const char *name) { R().calls.Note("RE_RegisterSkin(%s)", FakeText(name)); return R().skinHandle; }
int RegisterMipped(const char *name) { R().calls.Note("RE_RegisterShaderMipped(%s)", FakeText(name)); return R().shaderHandle; }
int RegisterUnmipped(const char *name) {
    R().calls.Note("RE_RegisterShaderUnmipped(%s)", FakeText(name));
    return R().shaderNoMipHandle;
}
// Has no settable answer: the handle is always 0.
int RegisterNoLightmap(const char *name) { R().calls.Note("RE_RegisterShaderNoLightmap(%s)", FakeText(name)); return 0; }
void LoadWorldMap(const char *path) { R().calls.Note("RE_LoadWorldMap(%s)", FakeText(path)); }
void UseWorldVisData(const byte *) { R().calls.Note("RE_UseWorldVisData()"); }
void FinishRegistration() { R().calls.Note("RE_FinishRegistration()"); }
void ResetScene() { R().calls.Note("RE_ResetScene()"); }
void AddRefEntity(const renderRefEntity *entity, qboolean intShaderTime) {
    R().calls.Note("RE_AddRefEntityToScene(%d)", entity->reType);
    // Copies the record, because the caller may reuse its own for the next entity. The flag goes
    // into a parallel list, so index i in both describes the same call.
    R().entities.push_back(*entity);
    R().entityShaderTimeFlags.push_back(intShaderTime);
}
void AddPoly(int shader, int count, const polyVert *verts, int polygons) {
    // Only the first vertex is written, or "null" without vertices; the count tells how many were
    // passed.
    R().calls.Note("RE_AddPolyToScene(%d,%d,%s,%d)", shader, count, V(verts ? verts[0].xyz : nullptr), polygons);
}
int SampleLight(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction) {
    R().calls.Note("RE_SampleLightAtPoint(%s)", V(point));
    // Answers with the ambient light alone; the caller's directed and direction vectors keep what
    // they held.
    memcpy(ambient, R().lightAmbient, sizeof(vec3_t));
    return 1;
}
void AddLight(const vec3_t origin, float intensity, float r, float g, float b) {
    R().calls.Note("RE_AddDynamicLight(%s,%g,%g,%g,%g)", V(origin), double(intensity), double(r), double(g), double(b));
}
void AddAdditiveLight(const vec3_t origin, float intensity, float r, float g, float b) {
    R().calls.Note("RE_AddAdditiveDynamicLight(%s,%g,%g,%g,%g)", V(origin), double(intensity), double(r), double(g),
         double(b));
}
void RenderScene(const sceneView_t *view) {
    R().calls.Note("R_RenderScene(%d,%d,%d,%d)", view->x, view->y, view->width, view->height);
    // Keeps a copy of the whole view, since the line above shows just its rectangle.
    R().views.push_back(*view);
}
// Calls FakeVector directly because V writes three components and a colour has four. The temporary
// string lives until the end of the statement, so its characters are valid during Note.
void QueueColor(const float *rgba) { R().calls.Note("RE_QueueColor(%s)", FakeVector(rgba, 4).c_str()); }
void StretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
    R().calls.Note("RE_QueueStretchPic(%g,%g,%g,%g,%g,%g,%g,%g,%d)", double(x), double(y), double(w), double(h), double(s1),
         double(t1), double(s2), double(t2), shader);
}
void StretchRaw(int x, int y, int w, int h, int columns, int rows, const byte *data, int client, qboolean dirty) {
    // Pixel data appears as a word rather than an address, which would differ from run to run.
    R().calls.Note("RE_StretchRaw(%d,%d,%d,%d,%d,%d,%s,%d,%d)", x, y, w, h, columns, rows, data ? "pixels" : "null", client,
         dirty);
}
void UploadCinematic(int w, int h, int columns, int rows, const byte *, int client, qboolean dirty) {
    R().calls.Note("RE_UploadCinematic(%d,%d,%d,%d,%d,%d)", w, h, columns, rows, client, dirty);
}
void BeginFrame(int stereo) { R().calls.Note("RE_BeginFrame(%d)", stereo); }
void FinishFrame(int *, int *) { R().calls.Note("RE_FinishFrame()"); }
int ClipMarks(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints, vec3_t *,
              int maxFragments, markFragment_t *) {
    R().calls.Note("RE_ClipMarkFragments(%d,%s,%s,%d,%d)", pointCount, V(points ? points[0] : nullptr), V(projection),
         maxPoints, maxFragments);
    // The count is the preset answer; no points or fragments are written, so the caller's buffers
    // stay as they were.
    return R().fragmentCount;
}
int InterpolateTag(tagOrientation_t *tag, int model, int start, int end, float fraction, const char *name) {
    R().calls.Note("RE_InterpolateTag(%d,%d,%d,%g,%s)", model, start, end, double(fraction), FakeText(name));
    // Marks the tag so a test can see that it reached the caller; it is set even when tagResult
    // reports failure.
    tag->origin[0] = 42;
    return R().tagResult;
}
void ModelBounds(int model, vec3_t mins, vec3_t maxs) {
    R().calls.Note("RE_GetModelBounds(%d)", model);
    // Both corners come from the object, the same for every model handle.
    memcpy(mins, R().boundsMins, sizeof(vec3_t));
    memcpy(maxs, R().boundsMaxs, sizeof(vec3_t));
}
void RegisterFont(const char *name, int pointSize, fontInfo_t *) { R().calls.Note("RE_RegisterFont(%s,%d)", FakeText(name), pointSize); }
void RemapShader(const char *from, const char *to, const char *offset) {
    R().calls.Note("RE_RemapShader(%s,%s,%s)", FakeText(from), FakeText(to), FakeText(offset));
}
qboolean NextEntityToken(char *buffer, int size) {
    R().calls.Note("RE_NextEntityToken(%d)", size);
    // Reports the end of the entity text at once, so a loop reading tokens stops after its first
    // call.
    return qfalse;
}
qboolean SamePVS(const vec3_t p1, const vec3_t p2) {
    R().calls.Note("RE_PointsInSamePVS(%s,%s)", V(p1), V(p2));
    return qtrue;
}
void VideoFrame(int width, int height, byte *, byte *, qboolean motionJpeg) {
    R().calls.Note("RE_QueueVideoFrame(%d,%d,%d)", width, height, motionJpeg);
}
void RequestThumbnail() { R().calls.Note("RE_RequestSaveThumbnail()"); }
int FetchThumbnail(byte *buffer) {
    R().calls.Note("RE_FetchSaveThumbnail(%s)", buffer ? "buffer" : "null");
    // The buffer is not filled; a test chooses success or failure through thumbnailResult.
    return R().thumbnailResult;
}

} // namespace

FakeRenderer::FakeRenderer() {
    // The entries are matched by position, so their order must follow the members of
    // render_export_t. Swapping two functions of the same type, such as RegisterModel and
    // RegisterSkin, would still compile and send calls to the wrong slot.
    exports = render_export_t{
        Shutdown,        StartRegistration, RegisterModel,    RegisterSkin,     RegisterMipped,   RegisterUnmipped,
        RegisterNoLightmap, LoadWorldMap,   UseWorldVisData,  FinishRegistration, ResetScene,     AddRefEntity,
        AddPoly,         SampleLight,       AddLight,         AddAdditiveLight, RenderScene,      QueueColor,
        StretchPic,      StretchRaw,        UploadCinematic,  BeginFrame,       FinishFrame,      ClipMarks,
        InterpolateTag,  ModelBounds,       RegisterFont,     RemapShader,      NextEntityToken,  SamePVS,
        VideoFrame,      RequestThumbnail,  FetchThumbnail,   nullptr,
    };
    current = this;
}

FakeRenderer::~FakeRenderer() {
    // Destroying an older renderer leaves a newer one in place.
    if (current == this)
        current = nullptr;
}

std::string FakeRenderer::Calls() const {
    return calls.Joined();
}
