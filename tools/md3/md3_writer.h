// tools/md3/md3_writer.h — writes MD3 (and MDR) models from a mesh described in code: frames with their
// tags, surfaces with one shader each, triangles, texture coordinates and per-frame vertices with
// unit normals. Also the few closed shapes the sample models are made of.
//
// The writer refuses what the format cannot hold (names too long for their fields, counts beyond
// the format's limits, positions outside the 1/64-unit short range, indexes past a surface's
// vertices, frames that disagree) rather than writing a file a reader would reject.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace md3 {

struct Vertex {
    float xyz[3] = { 0, 0, 0 };
    float normal[3] = { 0, 0, 1 };   // written as two 8-bit angles; need not be unit length
};

struct Tag {
    std::string name;
    float origin[3] = { 0, 0, 0 };
    float axis[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
};

// One frame of the model: its name and its tags. Every frame carries the same tags in the same
// order, since a tag is found by its place in the frame. The bounds and radius are computed.
struct Frame {
    std::string name;
    std::vector<Tag> tags;
};

struct Surface {
    std::string name;
    std::string shader;                        // a shader script name or a picture's path
    std::vector<int> triangles;                // 3 vertex indexes a triangle
    std::vector<float> st;                     // 2 texture coordinates a vertex
    std::vector<std::vector<Vertex>> frames;   // the vertices, one list per model frame
};

struct Model {
    std::string name;
    std::vector<Frame> frames;
    std::vector<Surface> surfaces;
};

// The file's bytes, or false and *why saying what the description cannot be written as.
bool Write(const Model &model, std::vector<uint8_t> &out, std::string *why);

// The same description as an MDR file, the skeletal format: bone 0 holds the mesh, one bone for
// each tag carries it frame by frame. Refused besides what Write refuses: a frame whose vertices
// differ from frame 0's (an MDR moves them only with bones), a tag name of 32 characters or more.
bool WriteMDR(const Model &model, std::vector<uint8_t> &out, std::string *why);

// A normal as the format stores it: latitude (angle about z from +x) in the high byte and
// longitude (angle from +z) in the low byte, each 0..255 for 0..2 pi.
uint16_t EncodeNormal(const float normal[3]);

// Closed shapes added to frame 0 of a single-frame surface (the surface gets that one frame when
// it has none), each face with vertices of its own so it is lit flat. Faces wind so that their
// front faces outward; every face maps the whole picture.
void AddBox(Surface &surface, const float mins[3], const float maxs[3]);
// A prism of `sides` (3 or more) equal sides around the z axis through (cx, cy), corners at
// `radius` from it, the first corner towards +x, standing from z0 up to z1.
void AddPrism(Surface &surface, float cx, float cy, float radius, int sides, float z0, float z1);

} // namespace md3
