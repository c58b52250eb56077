// tools/md3/md3_writer.cpp — the MD3 writer and the sample shapes.
//
// File layout (little-endian): a 108-byte header ("IDP3", version 15, name, flags, the counts
// of frames, tags, surfaces and skins, the offsets of frames, tags, surfaces and the end);
// frames of 56 bytes; tags of 112 bytes, all tags of frame 0, then of frame 1...; then the
// surfaces one after another, each a 108-byte header followed by its shaders, triangles,
// texture coordinates and vertices, at offsets counted from the surface's own start.
#include "tools/md3/md3_writer.h"

#include "renderer/assets/md3.h"

#include <array>
#include <cmath>
#include <cstring>

namespace md3 {
namespace {

// What the format and the renderer's reader hold at most, and the sizes of its records.
enum {
    VERSION = MD3_VERSION,
    NAME_SIZE = 64,
    FRAME_NAME_SIZE = 16,
    MAX_FRAMES = MD3_MAX_FRAMES,
    MAX_TAGS = MD3_MAX_TAGS,
    MAX_SURFACES = MD3_MAX_SURFACES,
    MAX_VERTS = MD3_MAX_VERTS,
    MAX_TRIANGLES = MD3_MAX_TRIANGLES,
    HEADER_SIZE = MD3_HEADER_SIZE,
    FRAME_SIZE = MD3_FRAME_SIZE,
    TAG_SIZE = MD3_TAG_SIZE,
    SURFACE_HEADER_SIZE = MD3_SURFACE_HEADER_SIZE,
    SHADER_SIZE = MD3_SHADER_SIZE,
    TRIANGLE_SIZE = MD3_TRIANGLE_SIZE,
    ST_SIZE = MD3_ST_SIZE,
    VERTEX_SIZE = MD3_VERTEX_SIZE,
};
constexpr float XYZ_SCALE = 1.0f / MD3_XYZ_SCALE;   // positions are stored in 1/64 units
constexpr float XYZ_LIMIT = 32767.0f / XYZ_SCALE;
constexpr double PI = 3.14159265358979323846;

class byteWriter_t {
public:
    explicit byteWriter_t(std::vector<uint8_t> &out) : out_(out) {}
    void I32(int32_t v) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; i++)
            out_.push_back(uint8_t(u >> (8 * i)));
    }
    void I16(int16_t v) {
        const uint16_t u = uint16_t(v);
        out_.push_back(uint8_t(u));
        out_.push_back(uint8_t(u >> 8));
    }
    void F32(float f) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        I32(int32_t(bits));
    }
    // A name in a fixed field, NUL-padded; the caller has checked that it fits with its NUL.
    void Name(const std::string &s, size_t width) {
        out_.insert(out_.end(), s.begin(), s.end());
        out_.insert(out_.end(), width - s.size(), 0);
    }

private:
    std::vector<uint8_t> &out_;
};

bool Fail(std::string *why, const std::string &reason) {
    if (why)
        *why = reason;
    return false;
}

bool Finite(const float *v, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

bool NameFits(const std::string &name, size_t width) { return name.size() < width && name.find('\0') == std::string::npos; }

bool CheckSurface(const Model &model, const Surface &s, size_t index, std::string *why) {
    const std::string which = "surface " + std::to_string(index) + " (" + s.name + ")";
    if (!NameFits(s.name, NAME_SIZE))
        return Fail(why, which + ": its name does not fit in " + std::to_string(NAME_SIZE - 1) + " characters");
    if (!NameFits(s.shader, NAME_SIZE))
        return Fail(why, which + ": its shader name does not fit in " + std::to_string(NAME_SIZE - 1) + " characters");
    if (s.frames.size() != model.frames.size())
        return Fail(why, which + ": has " + std::to_string(s.frames.size()) + " frames of vertices, the model " +
                             std::to_string(model.frames.size()));
    const size_t numVerts = s.frames[0].size();
    if (numVerts > MAX_VERTS)
        return Fail(why, which + ": more than " + std::to_string(MAX_VERTS) + " vertices");
    for (size_t f = 0; f < s.frames.size(); f++) {
        if (s.frames[f].size() != numVerts)
            return Fail(why, which + ": frame " + std::to_string(f) + " has another vertex count than frame 0");
        for (const Vertex &v : s.frames[f]) {
            if (!Finite(v.xyz, 3) || !Finite(v.normal, 3))
                return Fail(why, which + ": a vertex holds a number that is not finite");
            for (float c : v.xyz)
                if (std::fabs(c) > XYZ_LIMIT)
                    return Fail(why, which + ": a vertex lies beyond the format's reach of " +
                                         std::to_string(int(XYZ_LIMIT)) + " units");
        }
    }
    if (s.st.size() != numVerts * 2)
        return Fail(why, which + ": needs two texture coordinates per vertex");
    if (!Finite(s.st.data(), int(s.st.size())))
        return Fail(why, which + ": a texture coordinate is not finite");
    if (s.triangles.size() % 3 != 0)
        return Fail(why, which + ": its triangle list is not a multiple of three");
    if (s.triangles.size() / 3 > MAX_TRIANGLES)
        return Fail(why, which + ": more than " + std::to_string(MAX_TRIANGLES) + " triangles");
    for (int i : s.triangles)
        if (i < 0 || size_t(i) >= numVerts)
            return Fail(why, which + ": a triangle names vertex " + std::to_string(i) + " of " + std::to_string(numVerts));
    return true;
}

bool Check(const Model &model, std::string *why) {
    if (!NameFits(model.name, NAME_SIZE))
        return Fail(why, "the model name does not fit in " + std::to_string(NAME_SIZE - 1) + " characters");
    if (model.frames.empty() || model.frames.size() > MAX_FRAMES)
        return Fail(why, "a model has 1 to " + std::to_string(MAX_FRAMES) + " frames, not " +
                             std::to_string(model.frames.size()));
    if (model.surfaces.size() > MAX_SURFACES)
        return Fail(why, "more than " + std::to_string(MAX_SURFACES) + " surfaces");
    const std::vector<Tag> &first = model.frames[0].tags;
    if (first.size() > MAX_TAGS)
        return Fail(why, "more than " + std::to_string(MAX_TAGS) + " tags");
    for (size_t f = 0; f < model.frames.size(); f++) {
        const Frame &frame = model.frames[f];
        if (!NameFits(frame.name, FRAME_NAME_SIZE))
            return Fail(why, "frame " + std::to_string(f) + ": its name does not fit in " +
                                 std::to_string(FRAME_NAME_SIZE - 1) + " characters");
        if (frame.tags.size() != first.size())
            return Fail(why, "frame " + std::to_string(f) + " has " + std::to_string(frame.tags.size()) +
                                 " tags, frame 0 " + std::to_string(first.size()));
        for (size_t t = 0; t < frame.tags.size(); t++) {
            const Tag &tag = frame.tags[t];
            if (!NameFits(tag.name, NAME_SIZE))
                return Fail(why, "tag " + tag.name + ": its name does not fit in " + std::to_string(NAME_SIZE - 1) +
                                     " characters");
            if (tag.name != first[t].name)
                return Fail(why, "frame " + std::to_string(f) + " has tag " + tag.name + " where frame 0 has " +
                                     first[t].name);
            if (!Finite(tag.origin, 3) || !Finite(&tag.axis[0][0], 9))
                return Fail(why, "tag " + tag.name + " holds a number that is not finite");
        }
    }
    for (size_t s = 0; s < model.surfaces.size(); s++)
        if (!CheckSurface(model, model.surfaces[s], s, why))
            return false;
    return true;
}

int16_t Quantize(float v) { return int16_t(std::lround(v * XYZ_SCALE)); }

void WriteFrame(const Model &model, size_t f, byteWriter_t &w) {
    float mins[3] = { 0, 0, 0 }, maxs[3] = { 0, 0, 0 }, radius = 0;
    bool any = false;
    for (const Surface &s : model.surfaces)
        for (const Vertex &v : s.frames[f]) {
            float lengthSquared = 0;
            for (int k = 0; k < 3; k++) {
                // The bounds of what the file holds, so they match the vertices a reader decodes.
                const float c = float(Quantize(v.xyz[k])) / XYZ_SCALE;
                mins[k] = any ? std::fmin(mins[k], c) : c;
                maxs[k] = any ? std::fmax(maxs[k], c) : c;
                lengthSquared += c * c;
            }
            radius = std::fmax(radius, std::sqrt(lengthSquared));
            any = true;
        }
    for (float c : mins)
        w.F32(c);
    for (float c : maxs)
        w.F32(c);
    for (int k = 0; k < 3; k++)
        w.F32(0);   // the local origin: radius and bounds are about the model's own origin
    w.F32(radius);
    w.Name(model.frames[f].name, FRAME_NAME_SIZE);
}

void WriteSurface(const Surface &s, byteWriter_t &w) {
    const int numFrames = int(s.frames.size()), numVerts = int(s.frames[0].size());
    const int numTriangles = int(s.triangles.size() / 3);
    const int ofsShaders = SURFACE_HEADER_SIZE;
    const int ofsTriangles = ofsShaders + SHADER_SIZE;
    const int ofsSt = ofsTriangles + numTriangles * TRIANGLE_SIZE;
    const int ofsXyz = ofsSt + numVerts * ST_SIZE;
    const int ofsEnd = ofsXyz + numVerts * numFrames * VERTEX_SIZE;
    w.Name("IDP3", 4);
    w.Name(s.name, NAME_SIZE);
    w.I32(0);   // flags
    w.I32(numFrames);
    w.I32(1);   // one shader
    w.I32(numVerts);
    w.I32(numTriangles);
    w.I32(ofsTriangles);
    w.I32(ofsShaders);
    w.I32(ofsSt);
    w.I32(ofsXyz);
    w.I32(ofsEnd);
    w.Name(s.shader, NAME_SIZE);
    w.I32(0);   // the shader index, filled by the reader's renderer
    for (int i : s.triangles)
        w.I32(i);
    for (float c : s.st)
        w.F32(c);
    for (const std::vector<Vertex> &frame : s.frames)
        for (const Vertex &v : frame) {
            for (float c : v.xyz)
                w.I16(Quantize(c));
            w.I16(int16_t(EncodeNormal(v.normal)));
        }
}

size_t SurfaceSize(const Surface &s) {
    return SURFACE_HEADER_SIZE + SHADER_SIZE + s.triangles.size() / 3 * TRIANGLE_SIZE + s.st.size() / 2 * ST_SIZE +
           s.frames.size() * s.frames[0].size() * VERTEX_SIZE;
}

// Adds a flat face of 3 or more corners, given clockwise as seen from its front.
void AddFace(Surface &surface, const std::vector<std::array<float, 3>> &corners, const float normal[3]) {
    if (surface.frames.empty())
        surface.frames.resize(1);
    std::vector<Vertex> &verts = surface.frames[0];
    const int base = int(verts.size());
    const size_t n = corners.size();
    for (size_t i = 0; i < n; i++) {
        Vertex v;
        memcpy(v.xyz, corners[i].data(), sizeof v.xyz);
        memcpy(v.normal, normal, sizeof v.normal);
        verts.push_back(v);
        // The picture spread over the face: the corners of a quad take its corners, the corners
        // of a larger polygon points round its middle.
        const double angle = 2 * PI * double(i) / double(n);
        surface.st.push_back(n == 4 ? float(i == 1 || i == 2) : float(0.5 + 0.5 * std::cos(angle)));
        surface.st.push_back(n == 4 ? float(i >= 2) : float(0.5 + 0.5 * std::sin(angle)));
    }
    for (size_t i = 1; i + 1 < n; i++)
        surface.triangles.insert(surface.triangles.end(), { base, base + int(i), base + int(i) + 1 });
}

} // namespace

bool Write(const Model &model, std::vector<uint8_t> &out, std::string *why) {
    if (why)
        why->clear();
    if (!Check(model, why))
        return false;
    const int numFrames = int(model.frames.size()), numTags = int(model.frames[0].tags.size());
    const int ofsFrames = HEADER_SIZE;
    const int ofsTags = ofsFrames + numFrames * FRAME_SIZE;
    const int ofsSurfaces = ofsTags + numFrames * numTags * TAG_SIZE;
    size_t end = size_t(ofsSurfaces);
    for (const Surface &s : model.surfaces)
        end += SurfaceSize(s);

    out.clear();
    out.reserve(end);
    byteWriter_t w(out);
    w.Name("IDP3", 4);
    w.I32(VERSION);
    w.Name(model.name, NAME_SIZE);
    w.I32(0);   // flags
    w.I32(numFrames);
    w.I32(numTags);
    w.I32(int(model.surfaces.size()));
    w.I32(0);   // skins
    w.I32(ofsFrames);
    w.I32(ofsTags);
    w.I32(ofsSurfaces);
    w.I32(int(end));
    for (size_t f = 0; f < model.frames.size(); f++)
        WriteFrame(model, f, w);
    for (const Frame &frame : model.frames)
        for (const Tag &tag : frame.tags) {
            w.Name(tag.name, NAME_SIZE);
            for (float c : tag.origin)
                w.F32(c);
            for (const auto &row : tag.axis)
                for (float c : row)
                    w.F32(c);
        }
    for (const Surface &s : model.surfaces)
        WriteSurface(s, w);
    return true;
}

// ---- MDR
//
// File layout (little-endian): a 104-byte header ("RDM5", version 2, name, the counts and offsets
// of frames, bones, levels of detail and tags, the end); frames of 56 bytes plus a 3x4 matrix of
// 48 bytes for each bone; one level of detail (its count of surfaces, their offset and its end,
// counted from its own start), its surfaces each a 168-byte header followed by its vertices
// (normal, texture coordinates, weights on bones with the offset from each), triangles and bone
// references, at offsets counted from the surface's own start; then the tags (bone and name).
//
// What the description holds in frames the bones carry: bone 0 holds the mesh and stands still,
// bone 1 + t carries tag t, frame by frame. The mesh itself is frame 0's; an MDR moves vertices
// only with their bones, so every frame's vertices must be frame 0's.
namespace {

bool SameVertex(const Vertex &a, const Vertex &b) {
    return memcmp(a.xyz, b.xyz, sizeof a.xyz) == 0 && memcmp(a.normal, b.normal, sizeof a.normal) == 0;
}

bool CheckMdr(const Model &model, std::string *why) {
    if (!Check(model, why))
        return false;
    for (const Tag &tag : model.frames[0].tags)
        if (!NameFits(tag.name, MDR_TAG_NAME_SIZE))
            return Fail(why, "tag " + tag.name + ": its name does not fit in " + std::to_string(MDR_TAG_NAME_SIZE - 1) +
                                 " characters");
    for (const Surface &s : model.surfaces)
        for (size_t f = 1; f < s.frames.size(); f++)
            for (size_t v = 0; v < s.frames[f].size(); v++)
                if (!SameVertex(s.frames[f][v], s.frames[0][v]))
                    return Fail(why, "surface " + s.name + ": frame " + std::to_string(f) +
                                         " moves a vertex, which an MDR does only with bones");
    return true;
}

size_t MdrSurfaceSize(const Surface &s) {
    return MDR_SURFACE_HEADER_SIZE + s.frames[0].size() * (MDR_VERTEX_SIZE + MDR_WEIGHT_SIZE) +
           s.triangles.size() / 3 * TRIANGLE_SIZE + 4;   // one bone reference
}

void WriteMdrBone(const float axis[3][3], const float origin[3], byteWriter_t &w) {
    // A bone's matrix is rows of (rotation, translation); a tag's axes are the rotation's columns.
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            w.F32(axis[c][r]);
        w.F32(origin[r]);
    }
}

void WriteMdrSurface(const Surface &s, int headerOffset, byteWriter_t &w) {
    const int numVerts = int(s.frames[0].size()), numTriangles = int(s.triangles.size() / 3);
    const int ofsVerts = MDR_SURFACE_HEADER_SIZE;
    const int ofsTriangles = ofsVerts + numVerts * (MDR_VERTEX_SIZE + MDR_WEIGHT_SIZE);
    const int ofsBoneReferences = ofsTriangles + numTriangles * TRIANGLE_SIZE;
    w.I32(0);   // the surface's ident, unused
    w.Name(s.name, NAME_SIZE);
    w.Name(s.shader, NAME_SIZE);
    w.I32(0);                // the shader index, filled by the reader's renderer
    w.I32(-headerOffset);    // back to the file's header
    w.I32(numVerts);
    w.I32(ofsVerts);
    w.I32(numTriangles);
    w.I32(ofsTriangles);
    w.I32(1);
    w.I32(ofsBoneReferences);
    w.I32(ofsBoneReferences + 4);
    for (int v = 0; v < numVerts; v++) {
        const Vertex &vert = s.frames[0][size_t(v)];
        for (float c : vert.normal)
            w.F32(c);
        w.F32(s.st[size_t(v) * 2]);
        w.F32(s.st[size_t(v) * 2 + 1]);
        w.I32(1);      // one weight: bone 0, whole, at the vertex's place
        w.I32(0);
        w.F32(1.0f);
        for (float c : vert.xyz)
            w.F32(c);
    }
    for (int i : s.triangles)
        w.I32(i);
    w.I32(0);   // the bone it leans on
}

} // namespace

bool WriteMDR(const Model &model, std::vector<uint8_t> &out, std::string *why) {
    if (why)
        why->clear();
    if (!CheckMdr(model, why))
        return false;
    const int numFrames = int(model.frames.size()), numTags = int(model.frames[0].tags.size());
    const int numBones = 1 + numTags;
    const int frameSize = MDR_FRAME_SIZE + numBones * MDR_BONE_SIZE;
    const int ofsFrames = MDR_HEADER_SIZE;
    const int ofsLods = ofsFrames + numFrames * frameSize;
    size_t lodSize = MDR_LOD_SIZE;
    for (const Surface &s : model.surfaces)
        lodSize += MdrSurfaceSize(s);
    const int ofsTags = ofsLods + int(lodSize);
    const int end = ofsTags + numTags * MDR_TAG_SIZE;

    out.clear();
    out.reserve(size_t(end));
    byteWriter_t w(out);
    w.Name("RDM5", 4);
    w.I32(MDR_VERSION);
    w.Name(model.name, NAME_SIZE);
    w.I32(numFrames);
    w.I32(numBones);
    w.I32(ofsFrames);
    w.I32(1);   // one level of detail
    w.I32(ofsLods);
    w.I32(numTags);
    w.I32(ofsTags);
    w.I32(end);
    const float identity[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }, zero[3] = { 0, 0, 0 };
    for (size_t f = 0; f < model.frames.size(); f++) {
        WriteFrame(model, f, w);   // the MD3 frame's bounds, origin, radius and name, in the same 56 bytes
        WriteMdrBone(identity, zero, w);
        for (const Tag &tag : model.frames[f].tags)
            WriteMdrBone(tag.axis, tag.origin, w);
    }
    w.I32(int(model.surfaces.size()));
    w.I32(MDR_LOD_SIZE);
    w.I32(int(lodSize));
    int at = ofsLods + MDR_LOD_SIZE;
    for (const Surface &s : model.surfaces) {
        WriteMdrSurface(s, at, w);
        at += int(MdrSurfaceSize(s));
    }
    for (int t = 0; t < numTags; t++) {
        w.I32(1 + t);
        w.Name(model.frames[0].tags[size_t(t)].name, MDR_TAG_NAME_SIZE);
    }
    return true;
}

uint16_t EncodeNormal(const float normal[3]) {
    const double x = normal[0], y = normal[1], z = normal[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0) || !std::isfinite(length))
        return 0;   // no direction: straight up
    const double step = 255.0 / (2 * PI);
    double lat = std::atan2(y, x);
    if (lat < 0)
        lat += 2 * PI;
    const double lng = std::acos(std::fmax(-1.0, std::fmin(1.0, z / length)));
    const int latByte = int(std::lround(lat * step)) & 0xff;   // a full turn wraps to 0
    const int lngByte = int(std::lround(lng * step)) & 0xff;
    return uint16_t(latByte << 8 | lngByte);
}

void AddBox(Surface &surface, const float mins[3], const float maxs[3]) {
    const float x0 = mins[0], y0 = mins[1], z0 = mins[2], x1 = maxs[0], y1 = maxs[1], z1 = maxs[2];
    struct face_t {
        float normal[3];
        std::vector<std::array<float, 3>> corners;   // clockwise seen from outside
    };
    const face_t faces[] = {
        { { 1, 0, 0 }, { { x1, y0, z0 }, { x1, y0, z1 }, { x1, y1, z1 }, { x1, y1, z0 } } },
        { { -1, 0, 0 }, { { x0, y1, z0 }, { x0, y1, z1 }, { x0, y0, z1 }, { x0, y0, z0 } } },
        { { 0, 1, 0 }, { { x1, y1, z0 }, { x1, y1, z1 }, { x0, y1, z1 }, { x0, y1, z0 } } },
        { { 0, -1, 0 }, { { x0, y0, z0 }, { x0, y0, z1 }, { x1, y0, z1 }, { x1, y0, z0 } } },
        { { 0, 0, 1 }, { { x0, y0, z1 }, { x0, y1, z1 }, { x1, y1, z1 }, { x1, y0, z1 } } },
        { { 0, 0, -1 }, { { x0, y1, z0 }, { x0, y0, z0 }, { x1, y0, z0 }, { x1, y1, z0 } } },
    };
    for (const face_t &f : faces)
        AddFace(surface, f.corners, f.normal);
}

void AddPrism(Surface &surface, float cx, float cy, float radius, int sides, float z0, float z1) {
    if (sides < 3)
        sides = 3;
    std::vector<std::array<float, 2>> ring;
    for (int i = 0; i < sides; i++) {
        const double angle = 2 * PI * i / sides;
        ring.push_back({ float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)) });
    }
    for (int i = 0; i < sides; i++) {
        const auto &a = ring[size_t(i)], &b = ring[size_t((i + 1) % sides)];
        const double mid = 2 * PI * (i + 0.5) / sides;
        const float normal[3] = { float(std::cos(mid)), float(std::sin(mid)), 0 };
        // Seen from outside, a lies right of b: going up a, across, down b is clockwise.
        AddFace(surface, { { a[0], a[1], z0 }, { a[0], a[1], z1 }, { b[0], b[1], z1 }, { b[0], b[1], z0 } }, normal);
    }
    std::vector<std::array<float, 3>> top, bottom;
    for (int i = 0; i < sides; i++) {
        // Seen from above, the corners run counter-clockwise with i; the top lists them the
        // other way round, the bottom (seen from below) as they come.
        const auto &t = ring[size_t(sides - 1 - i)];
        top.push_back({ t[0], t[1], z1 });
        bottom.push_back({ ring[size_t(i)][0], ring[size_t(i)][1], z0 });
    }
    const float up[3] = { 0, 0, 1 }, down[3] = { 0, 0, -1 };
    AddFace(surface, top, up);
    AddFace(surface, bottom, down);
}

} // namespace md3
