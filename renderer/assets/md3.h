// renderer/assets/md3.h — MD3 models: frames, tags and surfaces with their shaders, triangles,
// texture coordinates and per-frame vertices, read and checked whole before anything uses them;
// and the frame and tag interpolation the renderer draws and attaches with.
//
// A bad file never stops the renderer: MD3_Parse returns false with a message naming the file,
// R_LoadMD3 prints it as a warning and returns false, and the caller registers the model as a
// default (empty) model in its place.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>
#include <string>
#include <vector>

// What one model may hold. Larger counts are refused, so a lying header never sizes an
// allocation beyond these.
enum {
    MD3_VERSION = 15,
    MD3_MAX_FRAMES = 1024,
    MD3_MAX_TAGS = 16,
    MD3_MAX_SURFACES = 32,
    MD3_MAX_SHADERS = 256,
    MD3_MAX_VERTS = 4096,
    MD3_MAX_TRIANGLES = 8192,
};
constexpr float MD3_XYZ_SCALE = 1.0f / 64;   // vertex positions are stored in 1/64 units

// Sizes of the file's records in bytes, shared by the reader and the writer of the tools.
enum {
    MD3_HEADER_SIZE = 108,
    MD3_FRAME_SIZE = 56,
    MD3_TAG_SIZE = 112,
    MD3_SURFACE_HEADER_SIZE = 108,
    MD3_SHADER_SIZE = 68,
    MD3_TRIANGLE_SIZE = 12,
    MD3_ST_SIZE = 8,
    MD3_VERTEX_SIZE = 8,
};

// The MDR (skeletal) format's version, record sizes in bytes and limits, shared the same way.
enum {
    MDR_VERSION = 2,
    MDR_HEADER_SIZE = 104,
    MDR_FRAME_SIZE = 56,          // before the frame's bones
    MDR_BONE_SIZE = 48,           // a 3 x 4 matrix
    MDR_LOD_SIZE = 12,
    MDR_SURFACE_HEADER_SIZE = 168,
    MDR_VERTEX_SIZE = 24,         // before the vertex's weights
    MDR_WEIGHT_SIZE = 20,
    MDR_TAG_SIZE = 36,
    MDR_TAG_NAME_SIZE = 32,
    MDR_MAX_BONES = 128,
    MDR_MAX_WEIGHTS = 32,
};

struct md3Frame_t {
    vec3_t mins, maxs;
    vec3_t localOrigin;
    float radius;
    std::string name;
};

struct md3Tag_t {
    std::string name;
    vec3_t origin;
    vec3_t axis[3];
};

// One vertex of one frame, decoded: position in model units, unit normal.
struct md3Vertex_t {
    vec3_t xyz;
    vec3_t normal;
};

struct md3Surface_t {
    std::string name;
    int flags = 0;
    std::vector<std::string> shaders;   // shader names in file order
    int numVerts = 0;
    std::vector<int> indexes;           // 3 per triangle, each below numVerts
    std::vector<float> st;              // 2 per vertex
    std::vector<md3Vertex_t> verts;     // numFrames * numVerts, frame after frame
};

struct md3Model_t {
    std::string name;                   // the name inside the file
    int flags = 0;
    int numFrames = 0;
    int numTags = 0;
    std::vector<md3Frame_t> frames;     // numFrames
    std::vector<md3Tag_t> tags;         // numFrames * numTags, frame after frame
    std::vector<md3Surface_t> surfaces;
};

// Reads a model from memory. true and the model, or false and *why (when given) naming the
// file. Every count, offset and index is checked against the file and its limits, every float
// must be finite, every surface must have the model's frame count.
bool MD3_Parse(const char *name, const void *data, size_t length, md3Model_t &out, std::string *why);

// Reads a skeletal MDR model from memory into the same form: every frame's vertices moved by
// their weighted bones, each tag placed by its bone, the finest level of detail only. Checked as
// MD3_Parse checks (and besides: every bone and weight index, the vertices' varying sizes); a
// model with compressed frames is refused.
bool MDR_Parse(const char *name, const void *data, size_t length, md3Model_t &out, std::string *why);

// Loads "name" through the file system, an MD3 or an MDR model by the mark the file begins with.
// Missing: false, silently. Damaged: a warning naming the file, then false.
bool R_LoadMD3(const char *name, md3Model_t &out);

// The normal of a stored vertex: two angles of 8 bits each (latitude in the high byte,
// longitude in the low byte), each 0..255 meaning 0..2 pi.
void MD3_DecodeNormal(int packed, vec3_t normal);

// A frame number the model does not have is drawn as frame 0, so a bad frame from the game
// never reads outside the vertices.
int MD3_ClampFrame(const md3Model_t &model, int frame);

// Vertices of a surface between two frames: backLerp 0 gives `frame`, 1 gives `oldFrame`.
// xyz and normal (each 3 floats a vertex, numVerts vertices) receive the result; normals are
// renormalised.
void MD3_LerpSurface(const md3Model_t &model, const md3Surface_t &surface, int frame, int oldFrame,
                     float backLerp, float *xyz, float *normal);

// A tag's place between two frames: frac 0 gives startFrame, 1 gives endFrame; the axes are
// renormalised. false when the model has no tag of that name (compared without regard to case).
bool MD3_LerpTag(const md3Model_t &model, const char *tagName, int startFrame, int endFrame,
                 float frac, vec3_t origin, vec3_t axis[3]);
