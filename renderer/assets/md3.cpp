// renderer/assets/md3.cpp — the MD3 reader and its interpolation helpers.
//
// File layout (little-endian): a 108-byte header ("IDP3", version 15, name, flags, the counts
// of frames, tags, surfaces and skins, the offsets of frames, tags, surfaces and the end);
// frames of 56 bytes; tags of 112 bytes, numTags for each frame; then the surfaces one after
// another, each a 108-byte header whose offsets count from the surface's own start.
#include "renderer/assets/md3.h"

#include "engine/common/common.h"
#include "renderer/assets/asset_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Turns an MD3 or MDR file held in memory into the same md3Model_t, then blends that model's
// vertices and tags between two frames. R_LoadMD3 reads the file and picks a parser by its mark;
// the parser checks counts first, then offsets, then the values themselves, and hands over the
// model only when all of it has passed. Both parsers share the field reader, the range checks and
// the failure message of md3Checker_t. MDR's bones are worked out into plain per-frame vertices
// while loading, so the interpolation helpers need only one layout: frame after frame, numVerts or
// numTags entries in each.
enum {
    HEADER_SIZE = MD3_HEADER_SIZE,
    FRAME_SIZE = MD3_FRAME_SIZE,
    TAG_SIZE = MD3_TAG_SIZE,
    SURFACE_HEADER_SIZE = MD3_SURFACE_HEADER_SIZE,
    SHADER_SIZE = MD3_SHADER_SIZE,
    TRIANGLE_SIZE = MD3_TRIANGLE_SIZE,
    ST_SIZE = MD3_ST_SIZE,
    VERTEX_SIZE = MD3_VERTEX_SIZE,
};

// Reads little-endian fields out of a block already known to be long enough.
struct fieldReader_t {
    // Borrowed from the file buffer. The offsets passed to the readers count from here, and none
    // of the readers checks a length.
    const byte *p;
    // Built byte by byte, so it works at an unaligned address and on any byte order. Each byte is
    // widened to unsigned before the shift, since a top byte of 0x80 or more shifted as an int
    // would run into the sign bit. FF FF FF FF gives -1.
    int32_t I32(size_t at) const {
        return int32_t(uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 |
                       uint32_t(p[at + 3]) << 24);
    }
    // Bytes C0 FF join to 0xFFC0, which becomes -64: one whole unit below zero once scaled as a
    // vertex position.
    int16_t I16(size_t at) const { return int16_t(uint16_t(p[at] | p[at + 1] << 8)); }
    // Copies the bit pattern instead of casting the pointer, which would break the aliasing rules.
    // The result may be NaN or infinite, so callers test it.
    float F32(size_t at) const {
        int32_t bits = I32(at);
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    // A fixed-width name: up to the first NUL, never past the field.
    std::string Name(size_t at, size_t width) const {
        // strnlen stops at the width, so a name that fills its field with no NUL comes out whole
        // and the next field is not read.
        const char *s = reinterpret_cast<const char *>(p + at);
        return std::string(s, strnlen(s, width));
    }
};

// Holds the input and the place for the failure reason while one file is parsed. mdrChecker_t
// derives from it to reuse the checks and the frame and triangle readers. The data is not copied,
// so the buffer must outlive the checker.
class md3Checker_t {
public:
    // A null name is replaced here because building a std::string from a null pointer is
    // undefined.
    md3Checker_t(const char *name, const byte *data, size_t length, std::string *why)
        : name_(name ? name : "(unnamed)"), data_(data), length_(length), why_(why) {}

    // The result is false in every case, so a check can end with "return Fail(...)". The reason
    // replaces earlier text, which is why the surface number is appended by the caller after this
    // has run. A null why_ just drops the message.
    bool Fail(const std::string &reason) {
        if (why_)
            *why_ = name_ + ": " + reason;
        return false;
    }

    // A block of count records of size bytes at offset lies within [begin, end) of the file.
    // An empty block may sit anywhere: exporters leave such offsets as they please.
    bool Within(int64_t offset, int64_t count, int64_t size, int64_t begin, int64_t end) const {
        if (count == 0)
            return true;
        // offset <= end is tested before the subtraction, so the room left is not negative. The
        // 64-bit product holds a 32-bit count times a record size without overflow. Two 56-byte
        // frames at 108 need 112 bytes: an end of 220 passes, 219 fails.
        return offset >= begin && count >= 0 && offset <= end && count * size <= end - offset;
    }

    // Refuses NaN as well as both infinities. A matrix is passed as the address of its first
    // element with the total number of floats.
    bool Finite(const float *v, int n) const {
        for (int i = 0; i < n; i++)
            if (!std::isfinite(v[i]))
                return false;
        return true;
    }

    // A frame's bounds, local origin, radius and name, with which MD3 and MDR frames both begin;
    // false (with the reason) when one of its numbers is not finite.
    bool ReadFrameHead(const fieldReader_t &f, int index, md3Frame_t &fr) {
        // Offsets count from the frame's start: mins at 0, 4 and 8, maxs from 12, local origin
        // from 24, radius at 36, and 16 bytes of name from 40, which ends the 56-byte record. The
        // caller has already checked that the record lies in the file.
        for (int k = 0; k < 3; k++) {
            fr.mins[k] = f.F32(size_t(k) * 4);
            fr.maxs[k] = f.F32(12 + size_t(k) * 4);
            fr.localOrigin[k] = f.F32(24 + size_t(k) * 4);
        }
        fr.radius = f.F32(36);
        fr.name = f.Name(40, 16);
        if (!Finite(fr.mins, 3) || !Finite(fr.maxs, 3) || !Finite(fr.localOrigin, 3) || !std::isfinite(fr.radius))
            return Fail("frame " + std::to_string(index) + " holds a number that is not finite");
        return true;
    }

    // A surface's triangles, three vertex numbers each; false (with the reason) when one names a
    // vertex the surface does not have.
    bool ReadTriangles(const fieldReader_t &tri, int numTriangles, int numVerts, std::vector<int> &indexes) {
        // The caller has limited numTriangles and checked the block's range, so this size is
        // bounded: at most 8192 * 3 = 24576 entries.
        indexes.resize(size_t(numTriangles) * 3);
        for (size_t i = 0; i < indexes.size(); i++) {
            const int32_t index = tri.I32(i * 4);
            // Code that draws with these indexes can rely on this test. With numVerts 0 any
            // triangle at all is refused. Entry 7 sits at byte 28 and is reported as triangle 7 /
            // 3 = 2.
            if (index < 0 || index >= numVerts)
                return Fail("triangle " + std::to_string(i / 3) + " names vertex " + std::to_string(index) + " of " +
                            std::to_string(numVerts));
            indexes[i] = index;
        }
        return true;
    }

    bool Parse(md3Model_t &out);

protected:
    // On success *size is the distance from this surface's start to the next one's; on failure it
    // is left alone.
    bool ParseSurface(int64_t start, int numFrames, md3Surface_t &s, int64_t *size);

    std::string name_;
    const byte *data_;
    size_t length_;
    // May be null when the caller wants no message.
    std::string *why_;
};

// Fills a local model and moves it to out at the very end, so a file refused halfway leaves the
// caller's model as it was.
bool md3Checker_t::Parse(md3Model_t &out) {
    // The length comes first: the last header field read below ends at byte 108, and the mark is
    // compared before anything else is known about the file.
    if (!data_ || length_ < HEADER_SIZE)
        return Fail("shorter than an MD3 header");
    if (memcmp(data_, "IDP3", 4) != 0)
        return Fail("not an MD3 model");
    const fieldReader_t h{data_};
    if (h.I32(4) != MD3_VERSION)
        return Fail("version " + std::to_string(h.I32(4)) + ", not " + std::to_string(MD3_VERSION));
    const int numFrames = h.I32(76), numTags = h.I32(80), numSurfaces = h.I32(84);
    // Kept in 64 bits so that sums and products with these offsets cannot overflow as 32-bit ones
    // could.
    const int64_t ofsFrames = h.I32(92), ofsTags = h.I32(96), ofsSurfaces = h.I32(100), ofsEnd = h.I32(104);
    const int64_t fileEnd = int64_t(length_);
    // At least one frame is required, because MD3_ClampFrame falls back to frame 0 and that frame
    // must exist.
    if (numFrames < 1 || numFrames > MD3_MAX_FRAMES)
        return Fail("frame count " + std::to_string(numFrames) + " is outside 1.." + std::to_string(MD3_MAX_FRAMES));
    if (numTags < 0 || numTags > MD3_MAX_TAGS)
        return Fail("tag count " + std::to_string(numTags) + " is outside 0.." + std::to_string(MD3_MAX_TAGS));
    if (numSurfaces < 0 || numSurfaces > MD3_MAX_SURFACES)
        return Fail("surface count " + std::to_string(numSurfaces) + " is outside 0.." +
                    std::to_string(MD3_MAX_SURFACES));
    if (ofsEnd < HEADER_SIZE || ofsEnd > fileEnd)
        return Fail("its end offset lies outside the file");
    if (!Within(ofsFrames, numFrames, FRAME_SIZE, HEADER_SIZE, fileEnd))
        return Fail("its frames lie outside the file");
    // A tag record is stored for every tag of every frame, so the count is the product: 10 frames
    // of 3 tags need 30 records.
    if (!Within(ofsTags, int64_t(numFrames) * numTags, TAG_SIZE, HEADER_SIZE, fileEnd))
        return Fail("its tags lie outside the file");
    // A first test only: surfaces vary in size, so room for their headers is the least they can
    // need. ParseSurface checks the real extent of each one.
    if (!Within(ofsSurfaces, numSurfaces, SURFACE_HEADER_SIZE, HEADER_SIZE, fileEnd))
        return Fail("its surfaces lie outside the file");

    md3Model_t m;
    m.name = h.Name(8, MAX_QPATH);
    m.flags = h.I32(72);
    m.numFrames = numFrames;
    m.numTags = numTags;
    m.frames.resize(size_t(numFrames));
    for (int i = 0; i < numFrames; i++) {
        const fieldReader_t f{data_ + ofsFrames + int64_t(i) * FRAME_SIZE};
        md3Frame_t &fr = m.frames[size_t(i)];
        if (!ReadFrameHead(f, i, fr))
            return false;
    }
    m.tags.resize(size_t(numFrames) * size_t(numTags));
    // Tag t of frame f has index f * numTags + t, in the file and in the vector alike. With 3
    // tags, tag 1 of frame 2 is entry 7.
    for (size_t i = 0; i < m.tags.size(); i++) {
        const fieldReader_t t{data_ + ofsTags + int64_t(i) * TAG_SIZE};
        md3Tag_t &tag = m.tags[i];
        tag.name = t.Name(0, MAX_QPATH);
        for (int k = 0; k < 3; k++) {
            // The origin fills bytes 64 to 75 and the three axes follow, 12 bytes each: axis[1][2]
            // is at 76 + 12 + 8 = 96.
            tag.origin[k] = t.F32(64 + size_t(k) * 4);
            for (int a = 0; a < 3; a++)
                tag.axis[a][k] = t.F32(76 + size_t(a) * 12 + size_t(k) * 4);
        }
        if (!Finite(tag.origin, 3) || !Finite(&tag.axis[0][0], 9))
            return Fail("tag " + std::to_string(i) + " holds a number that is not finite");
    }
    m.surfaces.resize(size_t(numSurfaces));
    // The header gives only the first surface's place; each later one is found by adding the size
    // of the one before it.
    int64_t at = ofsSurfaces;
    for (int i = 0; i < numSurfaces; i++) {
        int64_t size = 0;
        if (!ParseSurface(at, numFrames, m.surfaces[size_t(i)], &size)) {
            // ParseSurface does not know which surface it was given, so the number is added to its
            // reason here.
            if (why_)
                *why_ += " (surface " + std::to_string(i) + ")";
            return false;
        }
        // The size is at least the 108 bytes of a surface header, so each step moves forward and
        // no surface is read twice.
        at += size;
    }
    out = std::move(m);
    return true;
}

// Reads the surface that starts at byte start of the file. The header is checked first, then the
// counts, then the surface's own end, which becomes the limit for every block inside it. Only
// after that is memory sized from the counts.
bool md3Checker_t::ParseSurface(int64_t start, int numFrames, md3Surface_t &s, int64_t *size) {
    const int64_t fileEnd = int64_t(length_);
    if (!Within(start, 1, SURFACE_HEADER_SIZE, 0, fileEnd))
        return Fail("a surface lies outside the file");
    const fieldReader_t h{data_ + start};
    if (memcmp(data_ + start, "IDP3", 4) != 0)
        return Fail("a surface does not begin with its mark");
    const int frames = h.I32(72), numShaders = h.I32(76), numVerts = h.I32(80), numTriangles = h.I32(84);
    const int64_t ofsTriangles = h.I32(88), ofsShaders = h.I32(92), ofsSt = h.I32(96), ofsXyz = h.I32(100),
                  ofsEnd = h.I32(104);
    // The vertex block is sized and indexed with the model's frame count, so a surface with a
    // different count would be read at the wrong stride.
    if (frames != numFrames)
        return Fail("a surface has " + std::to_string(frames) + " frames, the model " + std::to_string(numFrames));
    if (numShaders < 0 || numShaders > MD3_MAX_SHADERS)
        return Fail("shader count " + std::to_string(numShaders) + " is outside 0.." + std::to_string(MD3_MAX_SHADERS));
    if (numVerts < 0 || numVerts > MD3_MAX_VERTS)
        return Fail("vertex count " + std::to_string(numVerts) + " is outside 0.." + std::to_string(MD3_MAX_VERTS));
    if (numTriangles < 0 || numTriangles > MD3_MAX_TRIANGLES)
        return Fail("triangle count " + std::to_string(numTriangles) + " is outside 0.." +
                    std::to_string(MD3_MAX_TRIANGLES));
    // ofsEnd counts from the surface's start, so it is compared with what remains of the file: a
    // surface at 1000 in a file of 5000 bytes may end at 4000 at most.
    if (ofsEnd < SURFACE_HEADER_SIZE || ofsEnd > fileEnd - start)
        return Fail("a surface's end lies outside the file");
    // Every part within the surface, after its header.
    if (!Within(ofsShaders, numShaders, SHADER_SIZE, SURFACE_HEADER_SIZE, ofsEnd))
        return Fail("a surface's shaders lie outside it");
    if (!Within(ofsTriangles, numTriangles, TRIANGLE_SIZE, SURFACE_HEADER_SIZE, ofsEnd))
        return Fail("a surface's triangles lie outside it");
    if (!Within(ofsSt, numVerts, ST_SIZE, SURFACE_HEADER_SIZE, ofsEnd))
        return Fail("a surface's texture coordinates lie outside it");
    // One position and normal for each vertex in every frame. At the limits this is 4096 * 1024
    // records of 8 bytes, about 33.5 million bytes.
    if (!Within(ofsXyz, int64_t(numVerts) * numFrames, VERTEX_SIZE, SURFACE_HEADER_SIZE, ofsEnd))
        return Fail("a surface's vertices lie outside it");

    s.name = h.Name(4, MAX_QPATH);
    s.flags = h.I32(68);
    s.numVerts = numVerts;
    s.shaders.resize(size_t(numShaders));
    // Only the name at the start of each shader record is kept; the rest of the record is skipped
    // by the stride.
    for (int i = 0; i < numShaders; i++)
        s.shaders[size_t(i)] = fieldReader_t{data_ + start + ofsShaders + int64_t(i) * SHADER_SIZE}.Name(0, MAX_QPATH);
    if (!ReadTriangles(fieldReader_t{data_ + start + ofsTriangles}, numTriangles, numVerts, s.indexes))
        return false;
    s.st.resize(size_t(numVerts) * 2);
    const fieldReader_t st{data_ + start + ofsSt};
    // Two floats a vertex, so entry i is at byte i * 4 and vertex v owns entries 2v and 2v + 1.
    for (size_t i = 0; i < s.st.size(); i++) {
        s.st[i] = st.F32(i * 4);
        if (!std::isfinite(s.st[i]))
            return Fail("a texture coordinate is not finite");
    }
    s.verts.resize(size_t(numVerts) * size_t(numFrames));
    const fieldReader_t xyz{data_ + start + ofsXyz};
    // Each record is three 16-bit coordinates and a packed normal at byte 6. A stored 128 becomes
    // 128 / 64 = 2.0 units. No finite test is needed, since scaled integers and the sine and
    // cosine of finite angles are finite.
    for (size_t i = 0; i < s.verts.size(); i++) {
        md3Vertex_t &v = s.verts[i];
        for (int k = 0; k < 3; k++)
            v.xyz[k] = float(xyz.I16(i * VERTEX_SIZE + size_t(k) * 2)) * MD3_XYZ_SCALE;
        MD3_DecodeNormal(uint16_t(xyz.I16(i * VERTEX_SIZE + 6)), v.normal);
    }
    *size = ofsEnd;
    return true;
}

// Scales the vector to length 1 in place. A zero vector has no direction and is left as zero,
// which also avoids a division by zero.
void Normalize(vec3_t v) {
    const float length = std::sqrt(DotProduct(v, v));
    if (length > 0) {
        const float inv = 1.0f / length;
        VectorScale(v, inv, v);
    }
}

// ---- MDR
//
// File layout (little-endian): a 104-byte header ("RDM5", version 2, name, the counts and offsets
// of frames, bones, levels of detail and tags, the end); frames of 56 bytes (bounds, local
// origin, radius, name) each followed by a 3x4 matrix of 48 bytes per bone; the levels of detail,
// each its count of surfaces, their offset and its end counted from its own start; each surface
// a 168-byte header whose offsets count from the surface's start, its vertices (normal, texture
// coordinates, a count of weights, each a bone, a weight and the offset from that bone) and its
// triangles; then the tags (a bone and a name). A negative frame offset marks compressed frames,
// which this reader does not take. Only the finest level of detail is read.
class mdrChecker_t : public md3Checker_t {
public:
    using md3Checker_t::md3Checker_t;
    // Expects the caller to have checked the file's mark; MDR_Parse does so before calling.
    bool ParseMdr(const byte *data, size_t length, md3Model_t &out);

private:
    // Here end is a position in the file, the end of the level of detail, not an offset from
    // start. Frames and bones are passed in because the vertices are posed while they are read.
    bool ParseMdrSurface(const byte *data, int64_t start, int64_t end, int numFrames, int numBones, int64_t ofsFrames,
                         int frameSize, md3Surface_t &s, int64_t *size);
};

// The bone's matrix of one frame: 3 rows of (rotation, translation).
void Bone(const byte *data, int64_t ofsFrames, int frameSize, int frame, int bone, float m[3][4]) {
    // Steps over whole frames, then over the fixed part of the frame, then over the earlier bones.
    // With 2 bones a frame is 56 + 2 * 48 = 152 bytes, so bone 1 of frame 1 is 152 + 56 + 48 = 256
    // bytes after ofsFrames. Nothing is checked here: the frames block must already have passed
    // Within, and frame and bone must be in range.
    const fieldReader_t b{data + ofsFrames + int64_t(frame) * frameSize + MDR_FRAME_SIZE + int64_t(bone) * MDR_BONE_SIZE};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = b.F32(size_t(r * 16 + c * 4));
}

// Bones are checked before tags and surfaces because both are placed by them. As in Parse, out is
// written only on success.
bool mdrChecker_t::ParseMdr(const byte *data, size_t length, md3Model_t &out) {
    if (!data || length < MDR_HEADER_SIZE)
        return Fail("shorter than an MDR header");
    const fieldReader_t h{data};
    if (h.I32(4) != MDR_VERSION)
        return Fail("version " + std::to_string(h.I32(4)) + ", not " + std::to_string(MDR_VERSION));
    const int numFrames = h.I32(72), numBones = h.I32(76), numLods = h.I32(84), numTags = h.I32(92);
    const int64_t ofsFrames = h.I32(80), ofsLods = h.I32(88), ofsTags = h.I32(96), ofsEnd = h.I32(100);
    const int64_t fileEnd = int64_t(length);
    // Tested ahead of the range checks, which would otherwise report a compressed model as one
    // whose frames lie outside the file.
    if (ofsFrames < 0)
        return Fail("its frames are compressed, which is not read");
    if (numFrames < 1 || numFrames > MD3_MAX_FRAMES)
        return Fail("frame count " + std::to_string(numFrames) + " is outside 1.." + std::to_string(MD3_MAX_FRAMES));
    if (numBones < 1 || numBones > MDR_MAX_BONES)
        return Fail("bone count " + std::to_string(numBones) + " is outside 1.." + std::to_string(MDR_MAX_BONES));
    if (numLods < 1)
        return Fail("it has no level of detail");
    if (numTags < 0 || numTags > MD3_MAX_TAGS)
        return Fail("tag count " + std::to_string(numTags) + " is outside 0.." + std::to_string(MD3_MAX_TAGS));
    if (ofsEnd < MDR_HEADER_SIZE || ofsEnd > fileEnd)
        return Fail("its end offset lies outside the file");
    // Computed after the bone count is limited, so it stays small: 128 bones give 56 + 6144 = 6200
    // bytes.
    const int frameSize = MDR_FRAME_SIZE + numBones * MDR_BONE_SIZE;
    if (!Within(ofsFrames, numFrames, frameSize, MDR_HEADER_SIZE, ofsEnd))
        return Fail("its frames lie outside the file");
    // Room for one level is enough, since only the first is read.
    if (!Within(ofsLods, 1, MDR_LOD_SIZE, MDR_HEADER_SIZE, ofsEnd))
        return Fail("its levels of detail lie outside the file");
    if (!Within(ofsTags, numTags, MDR_TAG_SIZE, MDR_HEADER_SIZE, ofsEnd))
        return Fail("its tags lie outside the file");

    md3Model_t m;
    m.name = h.Name(8, MAX_QPATH);
    m.numFrames = numFrames;
    m.numTags = numTags;
    m.frames.resize(size_t(numFrames));
    for (int i = 0; i < numFrames; i++) {
        const fieldReader_t f{data + ofsFrames + int64_t(i) * frameSize};
        md3Frame_t &fr = m.frames[size_t(i)];
        if (!ReadFrameHead(f, i, fr))
            return false;
        // Every matrix is tested once here, so the tag and vertex code below can use Bone's result
        // without testing it again.
        for (int b = 0; b < numBones; b++) {
            float bone[3][4];
            Bone(data, ofsFrames, frameSize, i, b, bone);
            if (!Finite(&bone[0][0], 12))
                return Fail("frame " + std::to_string(i) + " bone " + std::to_string(b) + " holds a number that is not finite");
        }
    }
    // Each frame's tags take their bone's place: the tag's axes are the rotation's columns.
    m.tags.resize(size_t(numFrames) * size_t(numTags));
    for (int t = 0; t < numTags; t++) {
        const fieldReader_t tag{data + ofsTags + int64_t(t) * MDR_TAG_SIZE};
        const int bone = tag.I32(0);
        // Must come before Bone is called, which would turn a bad index straight into an address.
        if (bone < 0 || bone >= numBones)
            return Fail("tag " + std::to_string(t) + " names bone " + std::to_string(bone) + " of " + std::to_string(numBones));
        for (int f = 0; f < numFrames; f++) {
            float b[3][4];
            Bone(data, ofsFrames, frameSize, f, bone, b);
            // Same order as in an MD3 file, frame after frame, although MDR stores each tag once.
            // The name is therefore repeated in every frame.
            md3Tag_t &out = m.tags[size_t(f) * size_t(numTags) + size_t(t)];
            out.name = tag.Name(4, MDR_TAG_NAME_SIZE);
            for (int r = 0; r < 3; r++) {
                out.origin[r] = b[r][3];
                for (int c = 0; c < 3; c++)
                    out.axis[c][r] = b[r][c];
            }
        }
    }
    const fieldReader_t lod{data + ofsLods};
    const int numSurfaces = lod.I32(0);
    // Both offsets count from the start of the level of detail, so ofsLods is added before they
    // are used as file positions.
    const int64_t ofsSurfaces = lod.I32(4), lodEnd = lod.I32(8);
    if (numSurfaces < 0 || numSurfaces > MD3_MAX_SURFACES)
        return Fail("surface count " + std::to_string(numSurfaces) + " is outside 0.." + std::to_string(MD3_MAX_SURFACES));
    if (lodEnd < MDR_LOD_SIZE || lodEnd > ofsEnd - ofsLods)
        return Fail("its first level of detail ends outside the file");
    m.surfaces.resize(size_t(numSurfaces));
    // Not checked at this point: ParseMdrSurface starts by refusing a position that is negative or
    // leaves no room for a surface header before the level's end.
    int64_t at = ofsLods + ofsSurfaces;
    for (int i = 0; i < numSurfaces; i++) {
        int64_t size = 0;
        if (!ParseMdrSurface(data, at, ofsLods + lodEnd, numFrames, numBones, ofsFrames, frameSize, m.surfaces[size_t(i)],
                             &size)) {
            if (why_)
                *why_ += " (surface " + std::to_string(i) + ")";
            return false;
        }
        at += size;
    }
    out = std::move(m);
    return true;
}

// Reads one surface and poses it in every frame: each vertex is the weighted sum of where its
// bones put it. The output has the same shape as ParseSurface's, so later code need not know which
// format it came from.
bool mdrChecker_t::ParseMdrSurface(const byte *data, int64_t start, int64_t end, int numFrames, int numBones,
                                   int64_t ofsFrames, int frameSize, md3Surface_t &s, int64_t *size) {
    if (!Within(start, 1, MDR_SURFACE_HEADER_SIZE, 0, end))
        return Fail("a surface lies outside its level of detail");
    const fieldReader_t h{data + start};
    const int numVerts = h.I32(140), numTriangles = h.I32(148);
    const int64_t ofsVerts = h.I32(144), ofsTriangles = h.I32(152), ofsEnd = h.I32(164);
    if (numVerts < 0 || numVerts > MD3_MAX_VERTS)
        return Fail("vertex count " + std::to_string(numVerts) + " is outside 0.." + std::to_string(MD3_MAX_VERTS));
    if (numTriangles < 0 || numTriangles > MD3_MAX_TRIANGLES)
        return Fail("triangle count " + std::to_string(numTriangles) + " is outside 0.." +
                    std::to_string(MD3_MAX_TRIANGLES));
    if (ofsEnd < MDR_SURFACE_HEADER_SIZE || ofsEnd > end - start)
        return Fail("a surface's end lies outside its level of detail");
    if (!Within(ofsTriangles, numTriangles, TRIANGLE_SIZE, MDR_SURFACE_HEADER_SIZE, ofsEnd))
        return Fail("a surface's triangles lie outside it");
    // Within cannot test the whole block, as the vertices differ in size, so only its start is
    // tested here. Unlike the blocks that go through Within, this offset must be in range even
    // when there are no vertices.
    if (ofsVerts < MDR_SURFACE_HEADER_SIZE || ofsVerts > ofsEnd)
        return Fail("a surface's vertices lie outside it");

    s.name = h.Name(4, MAX_QPATH);
    // The header has room for one shader name, so the list always has exactly one entry.
    s.shaders = { h.Name(68, MAX_QPATH) };
    s.numVerts = numVerts;
    if (!ReadTriangles(fieldReader_t{data + start + ofsTriangles}, numTriangles, numVerts, s.indexes))
        return false;
    // Vertices are of varying size (their weights follow them): each is checked as it is reached,
    // then moved by its bones into every frame.
    s.st.resize(size_t(numVerts) * 2);
    // Zeroed because the weights below are added into these positions and normals.
    s.verts.assign(size_t(numVerts) * size_t(numFrames), md3Vertex_t{});
    int64_t at = start + ofsVerts;
    for (int v = 0; v < numVerts; v++) {
        // The fixed 24 bytes must be inside the surface before the weight count at byte 20 can be
        // read; the weights themselves are checked once that count is known.
        if (!Within(at, 1, MDR_VERTEX_SIZE, start, start + ofsEnd))
            return Fail("vertex " + std::to_string(v) + " lies outside its surface");
        const fieldReader_t vert{data + at};
        const int numWeights = vert.I32(20);
        if (numWeights < 1 || numWeights > MDR_MAX_WEIGHTS)
            return Fail("vertex " + std::to_string(v) + " has " + std::to_string(numWeights) + " weights, not 1.." +
                        std::to_string(MDR_MAX_WEIGHTS));
        if (!Within(at + MDR_VERTEX_SIZE, numWeights, MDR_WEIGHT_SIZE, start, start + ofsEnd))
            return Fail("vertex " + std::to_string(v) + "'s weights lie outside its surface");
        vec3_t normal;
        for (int k = 0; k < 3; k++)
            normal[k] = vert.F32(size_t(k) * 4);
        s.st[size_t(v) * 2] = vert.F32(12);
        s.st[size_t(v) * 2 + 1] = vert.F32(16);
        if (!Finite(normal, 3) || !Finite(&s.st[size_t(v) * 2], 2))
            return Fail("vertex " + std::to_string(v) + " holds a number that is not finite");
        for (int w = 0; w < numWeights; w++) {
            // A weight is a bone number at 0, its share at 4 and, from 8, the vertex's position
            // relative to that bone, which makes 20 bytes.
            const fieldReader_t weight{data + at + MDR_VERTEX_SIZE + int64_t(w) * MDR_WEIGHT_SIZE};
            const int bone = weight.I32(0);
            const float share = weight.F32(4);
            vec3_t offset;
            for (int k = 0; k < 3; k++)
                offset[k] = weight.F32(8 + size_t(k) * 4);
            if (bone < 0 || bone >= numBones)
                return Fail("vertex " + std::to_string(v) + " leans on bone " + std::to_string(bone) + " of " +
                            std::to_string(numBones));
            if (!std::isfinite(share) || !Finite(offset, 3))
                return Fail("vertex " + std::to_string(v) + " has a weight that is not finite");
            // The weight is applied to all frames at once, so the variable-sized vertex data is
            // walked only one time. Vertex v of frame f goes to f * numVerts + v.
            for (int f = 0; f < numFrames; f++) {
                float b[3][4];
                Bone(data, ofsFrames, frameSize, f, bone, b);
                md3Vertex_t &out = s.verts[size_t(f) * size_t(numVerts) + size_t(v)];
                for (int r = 0; r < 3; r++) {
                    // With unrotated bones at x = 2 and x = 4, zero offsets and shares of 0.5
                    // each, the sum is 0.5 * 2 + 0.5 * 4 = 3.
                    out.xyz[r] += share * (b[r][0] * offset[0] + b[r][1] * offset[1] + b[r][2] * offset[2] + b[r][3]);
                    // Uses the rotation without b[r][3], since a direction turns with its bone but
                    // does not move with it.
                    out.normal[r] += share * (b[r][0] * normal[0] + b[r][1] * normal[1] + b[r][2] * normal[2]);
                }
            }
        }
        // The next vertex begins right after this one's weights: with 2 weights the step is 24 + 2
        // * 20 = 64 bytes.
        at += MDR_VERTEX_SIZE + int64_t(numWeights) * MDR_WEIGHT_SIZE;
    }
    // Finite inputs can still overflow when multiplied and added, so the sums are tested again.
    // Normals are scaled to unit length only now, when every bone has added its part.
    for (md3Vertex_t &v : s.verts) {
        if (!Finite(v.xyz, 3) || !Finite(v.normal, 3))
            return Fail("a vertex moved by its bones is not finite");
        Normalize(v.normal);
    }
    *size = ofsEnd;
    return true;
}

} // namespace

// The reason is cleared first, so text from an earlier call does not remain after a success.
bool MD3_Parse(const char *name, const void *data, size_t length, md3Model_t &out, std::string *why) {
    if (why)
        why->clear();
    return md3Checker_t(name, static_cast<const byte *>(data), length, why).Parse(out);
}

bool MDR_Parse(const char *name, const void *data, size_t length, md3Model_t &out, std::string *why) {
    if (why)
        why->clear();
    const byte *bytes = static_cast<const byte *>(data);
    mdrChecker_t checker(name, bytes, length, why);
    // At least 4 bytes are needed for the comparison. A null or shorter buffer gets the same
    // message as a wrong mark, and ParseMdr checks the full header length afterwards.
    if (!bytes || length < 4 || memcmp(bytes, "RDM5", 4) != 0)
        return checker.Fail("not an MDR model");
    return checker.ParseMdr(bytes, length, out);
}

bool R_LoadMD3(const char *name, md3Model_t &out) {
    if (!name || !name[0])
        return false;
    void *buffer = nullptr;
    const int length = R_ReadAssetFile(name, &buffer);
    if (length < 0 || !buffer)
        return false;
    std::string why;
    // The file's mark says which of the two mesh formats it is, whatever its name.
    const bool mdr = length >= 4 && memcmp(buffer, "RDM5", 4) == 0;
    // The two parsers have the same signature, so the choice is just which function to call. The
    // length is known not to be negative here, so the conversion to size_t keeps its value.
    const bool ok = (mdr ? MDR_Parse : MD3_Parse)(name, buffer, size_t(length), out, &why);
    // Released whether or not parsing succeeded. The model keeps decoded numbers and copied
    // strings, with no pointer into this buffer.
    R_FreeAssetFile(buffer);
    if (!ok)
        Com_PrintMessage("^3WARNING: R_LoadMD3: %s\n", why.c_str());
    return ok;
}

void MD3_DecodeNormal(int packed, vec3_t normal) {
    // Divided by 255, not 256, so a stored 255 is a full turn and gives the same direction as 0,
    // apart from rounding.
    const float step = float(2 * 3.14159265358979323846 / 255.0);
    const float lat = float((packed >> 8) & 0xff) * step;
    const float lng = float(packed & 0xff) * step;
    // Spherical coordinates, so the result has unit length without a square root. Packed 0 gives
    // (0, 0, 1); latitude 0 with longitude 64 is an angle of about 1.577 and gives nearly (1, 0,
    // -0.006).
    normal[0] = std::cos(lat) * std::sin(lng);
    normal[1] = std::sin(lat) * std::sin(lng);
    normal[2] = std::cos(lng);
}

// Does not pull to the nearest frame: with 10 frames, 9 stays 9, while 10 and -1 both become 0.
int MD3_ClampFrame(const md3Model_t &model, int frame) {
    return frame >= 0 && frame < model.numFrames ? frame : 0;
}

void MD3_LerpSurface(const md3Model_t &model, const md3Surface_t &surface, int frame, int oldFrame,
                     float backLerp, float *xyz, float *normal) {
    // A surface whose vertex block does not match the model cannot come from MD3_Parse; it is
    // drawn as nothing rather than read past.
    if (surface.numVerts <= 0 || surface.verts.size() != size_t(surface.numVerts) * size_t(model.numFrames))
        return;
    frame = MD3_ClampFrame(model, frame);
    oldFrame = MD3_ClampFrame(model, oldFrame);
    // The frame numbers are clamped before this, so with the size test above both pointers have
    // numVerts entries to read.
    const md3Vertex_t *cur = &surface.verts[size_t(frame) * size_t(surface.numVerts)];
    const md3Vertex_t *old = &surface.verts[size_t(oldFrame) * size_t(surface.numVerts)];
    const float frontLerp = 1.0f - backLerp;
    // Both outputs are written tightly packed, three floats a vertex. After the early return above
    // they keep whatever they held.
    for (int i = 0; i < surface.numVerts; i++, xyz += 3, normal += 3) {
        for (int k = 0; k < 3; k++) {
            // With backLerp 0.25, a current 8 and an old 4 give 8 * 0.75 + 4 * 0.25 = 7.
            xyz[k] = cur[i].xyz[k] * frontLerp + old[i].xyz[k] * backLerp;
            normal[k] = cur[i].normal[k] * frontLerp + old[i].normal[k] * backLerp;
        }
        // Blending shortens a normal: halfway between (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0),
        // about 0.707 long. Two opposite normals at the halfway point cancel and stay zero.
        Normalize(normal);
    }
}

bool MD3_LerpTag(const md3Model_t &model, const char *tagName, int startFrame, int endFrame,
                 float frac, vec3_t origin, vec3_t axis[3]) {
    // The size test makes every frame and tag index used below fit the vector. When the result is
    // false, origin and axis are not written.
    if (!tagName || model.tags.size() != size_t(model.numFrames) * size_t(model.numTags))
        return false;
    int index = -1;
    // Searches the names of frame 0 only and uses the index found for both frames, so a tag must
    // keep its position within every frame. If two names match, the first wins.
    for (int i = 0; i < model.numTags; i++)
        if (Q_stricmp(model.tags[size_t(i)].name.c_str(), tagName) == 0) {
            index = i;
            break;
        }
    if (index < 0)
        return false;
    const md3Tag_t &a = model.tags[size_t(MD3_ClampFrame(model, startFrame)) * size_t(model.numTags) + size_t(index)];
    const md3Tag_t &b = model.tags[size_t(MD3_ClampFrame(model, endFrame)) * size_t(model.numTags) + size_t(index)];
    // The weights run the other way from MD3_LerpSurface: frac is the share of the later argument,
    // endFrame, and back that of startFrame.
    const float back = 1.0f - frac;
    for (int k = 0; k < 3; k++) {
        origin[k] = a.origin[k] * back + b.origin[k] * frac;
        for (int j = 0; j < 3; j++)
            axis[j][k] = a.axis[j][k] * back + b.axis[j][k] * frac;
    }
    // Each blended axis is scaled on its own, for the same reason as the blended normals.
    for (int j = 0; j < 3; j++)
        Normalize(axis[j]);
    return true;
}
