// MD3 models: a two-frame model with tags and two surfaces written here, every field read
// back, the truncated and lying-file tables, and the frame and tag interpolation.
#include "renderer/assets/md3.h"

#include "asset_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Builds small MD3 models byte by byte and checks what the parser, the normal decoder, the
// interpolation and the loader make of them. MakeMd3 turns Md3Surface descriptions into a file
// image and notes where the patchable parts landed; Parse hands such bytes to MD3_Parse under one
// fixed name, which every refusal must then mention. The damage tests cut or patch the same image
// the good tests read. Expected numbers come from the formulas MakeMd3 writes with, so a change to
// those has to be carried into the tests.
struct Md3Surface {
    std::string name;
    std::vector<std::string> shaders;
    int verts;
    std::vector<int> indexes;
};

// Field positions the lying-file table patches.
struct Md3File {
    std::vector<uint8_t> bytes;
    // Offsets from the start of the file, one for each surface in order; table entries add a
    // field's place within the surface to them.
    std::vector<size_t> surfaceStart;
    size_t ofsFrames = 0, ofsTags = 0;
};

const int kFrames = 2;
const char *const kTagNames[] = {"tag_head", "tag_Weapon"};

// Vertex v of surface s in frame f sits at (v + 1, -(f + 1) / 2, s / 4) in model units; its
// normal points up in frame 0 and (nearly) along x in frame 1.
int PackedNormal(int frame) { return frame == 0 ? 0 : 64; }

// Writes header, frames, tags and surfaces in that order. The default model has a 108-byte header,
// 2 frames of 56 bytes, 4 tags of 112 from byte 220, and surfaces at 668 and 996, 1292 bytes in
// all. The fixed positions in the lying-file table rest on this layout.
Md3File MakeMd3(const std::vector<Md3Surface> &surfaces = {{"body", {"models/a/body", "models/a/glow"}, 3, {0, 1, 2}},
                                                          {"h_head", {"models/a/head"}, 4, {0, 1, 2, 2, 3, 0}}}) {
    Md3File f;
    ByteWriter w;
    const int numTags = 2;
    w.str("IDP3", 4).i32(15).str("models/a/a.md3", 64).i32(0);
    w.i32(kFrames).i32(numTags).i32(int(surfaces.size())).i32(0);
    // Byte 92, where four offsets stand (frames, tags, surfaces, end) that are not known until
    // those parts are written.
    const size_t offsets = w.size();
    w.i32(0).i32(0).i32(0).i32(0);   // patched below
    f.ofsFrames = w.size();
    for (int fr = 0; fr < kFrames; fr++)
        w.f32(-1).f32(-2).f32(-3).f32(1).f32(2).f32(3).f32(0).f32(0).f32(0).f32(5.0f + float(fr)).str("frame" + std::to_string(fr), 16);
    f.ofsTags = w.size();
    for (int fr = 0; fr < kFrames; fr++)
        for (int t = 0; t < numTags; t++) {
            w.str(kTagNames[t], 64).f32(float(t)).f32(float(fr * 10)).f32(0);
            if (fr == 0)
                w.f32(1).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1);
            else   // a quarter turn about z
                w.f32(0).f32(1).f32(0).f32(-1).f32(0).f32(0).f32(0).f32(0).f32(1);
        }
    const size_t ofsSurfaces = w.size();
    for (size_t s = 0; s < surfaces.size(); s++) {
        const Md3Surface &sf = surfaces[s];
        const size_t start = w.size();
        f.surfaceStart.push_back(start);
        // Surface offsets count from the surface's own start, not the file's. For body they are
        // shaders 108, triangles 108 + 2 * 68 = 244, texture coordinates 256, vertices 280 and end
        // 328.
        const int ofsShaders = 108;
        const int ofsTriangles = ofsShaders + 68 * int(sf.shaders.size());
        const int ofsSt = ofsTriangles + 4 * int(sf.indexes.size());
        const int ofsXyz = ofsSt + 8 * sf.verts;
        const int ofsEnd = ofsXyz + 8 * sf.verts * kFrames;
        w.str("IDP3", 4).str(sf.name, 64).i32(0).i32(kFrames).i32(int(sf.shaders.size())).i32(sf.verts);
        // The header counts triangles, not indexes, hence the division by 3. It also gives the
        // triangle offset before the shader offset, although the shaders come first in the data.
        w.i32(int(sf.indexes.size() / 3)).i32(ofsTriangles).i32(ofsShaders).i32(ofsSt).i32(ofsXyz).i32(ofsEnd);
        for (size_t k = 0; k < sf.shaders.size(); k++)
            w.str(sf.shaders[k], 64).i32(int(k));
        for (int index : sf.indexes)
            w.i32(index);
        for (int v = 0; v < sf.verts; v++)
            w.f32(float(v) * 0.25f).f32(1.0f - float(v) * 0.25f);
        // All vertices of frame 0 come before those of frame 1. With 64 steps to the unit, 64 * (v
        // + 1) reads back as v + 1 and -32 as -0.5.
        for (int fr = 0; fr < kFrames; fr++)
            for (int v = 0; v < sf.verts; v++)
                w.i16(64 * (v + 1)).i16(-32 * (fr + 1)).i16(16 * int(s)).i16(PackedNormal(fr));
    }
    w.put32(offsets, int32_t(f.ofsFrames));
    w.put32(offsets + 4, int32_t(f.ofsTags));
    w.put32(offsets + 8, int32_t(ofsSurfaces));
    w.put32(offsets + 12, int32_t(w.size()));
    f.bytes = w.bytes;
    return f;
}

bool Parse(const std::vector<uint8_t> &bytes, md3Model_t &m, std::string *why) {
    return MD3_Parse("models/a/a.md3", bytes.data(), bytes.size(), m, why);
}

// A tolerance of 0 asks for exact equality, used where the written values need no rounding.
void ExpectVec(const float *got, float x, float y, float z, float tolerance, const std::string &why) {
    EXPECT_NEAR(got[0], x, tolerance) << why;
    EXPECT_NEAR(got[1], y, tolerance) << why;
    EXPECT_NEAR(got[2], z, tolerance) << why;
}

} // namespace

TEST(Md3Parse, ReadsEveryPart) {
    md3Model_t m;
    std::string why;
    ASSERT_TRUE(Parse(MakeMd3().bytes, m, &why)) << why;
    EXPECT_EQ(m.name, "models/a/a.md3");
    ASSERT_EQ(m.numFrames, 2);
    EXPECT_EQ(m.frames[1].name, "frame1");
    EXPECT_FLOAT_EQ(m.frames[1].radius, 6);
    ExpectVec(m.frames[0].mins, -1, -2, -3, 0, "frame bounds");
    ASSERT_EQ(m.numTags, 2);
    // Two tags in each of two frames, stored frame by frame, so index 3 is tag 1 of frame 1.
    ASSERT_EQ(m.tags.size(), 4u);
    EXPECT_EQ(m.tags[3].name, "tag_Weapon");
    ExpectVec(m.tags[3].origin, 1, 10, 0, 0, "tag 1 of frame 1");
    ExpectVec(m.tags[3].axis[1], -1, 0, 0, 0, "its second axis");

    ASSERT_EQ(m.surfaces.size(), 2u);
    const md3Surface_t &body = m.surfaces[0], &head = m.surfaces[1];
    EXPECT_EQ(body.name, "body");
    EXPECT_EQ(body.shaders, (std::vector<std::string>{"models/a/body", "models/a/glow"}));
    EXPECT_EQ(head.indexes, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    ASSERT_EQ(head.st.size(), 8u);
    EXPECT_FLOAT_EQ(head.st[6], 0.75f);
    EXPECT_FLOAT_EQ(head.st[7], 0.25f);
    // Four vertices in each of two frames: vertex v of frame f is at f * 4 + v.
    ASSERT_EQ(head.verts.size(), 8u);
    // Positions are stored in 1/64 units: vertex 2 of frame 1 of surface 1.
    ExpectVec(head.verts[4 + 2].xyz, 3, -1, 0.25f, 0, "scaled position");
    ExpectVec(head.verts[2].normal, 0, 0, 1, 1e-6f, "normal of frame 0");
    ExpectVec(head.verts[6].normal, 1, 0, 0, 0.01f, "normal of frame 1");
}

TEST(Md3Parse, NormalsFromTheirTwoAngles) {
    // The low byte tilts the normal away from straight up and the high byte turns it about z; 0x40
    // is about a quarter turn and 0x80 about half of one.
    struct Case { int packed; float x, y, z; const char *why; } cases[] = {
        {0x0000, 0, 0, 1, "both angles 0: straight up"},
        {0x0040, 1, 0, 0, "longitude a quarter turn: along x"},
        {0x4040, 0, 1, 0, "and latitude a quarter turn: along y"},
        {0x0080, 0, 0, -1, "longitude half a turn: straight down"},
    };
    for (const Case &c : cases) {
        vec3_t n;
        MD3_DecodeNormal(c.packed, n);
        ExpectVec(n, c.x, c.y, c.z, 0.02f, c.why);
        EXPECT_NEAR(DotProduct(n, n), 1.0f, 1e-5f) << c.why;
    }
}

TEST(Md3Parse, TruncatedFilesAreRefusedAtEveryLength) {
    const std::vector<uint8_t> full = MakeMd3().bytes;
    // Runs from an empty file to one lacking just its last byte. Even that one must fail, as the
    // header's end offset then points past the data.
    for (size_t cut = 0; cut < full.size(); cut++) {
        std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
        md3Model_t m;
        std::string why;
        EXPECT_FALSE(Parse(part, m, &why)) << "cut at " << cut;
        EXPECT_NE(why.find("models/a/a.md3"), std::string::npos) << why;
    }
}

TEST(Md3Parse, LyingFilesAreRefused) {
    const Md3File f = MakeMd3();
    const size_t s0 = f.surfaceStart[0], s1 = f.surfaceStart[1];
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A row is a file position, a replacement value and a piece of the expected message. For
    // example, s1 + 108 + 68 is the first triangle index of h_head, behind its header and one
    // shader; 24 bytes further, after six indexes, its texture coordinates start.
    struct Case { size_t at; int32_t value; bool isFloat; float fvalue; const char *message; const char *why; } cases[] = {
        {0, 0x49445033, false, 0, "not an MD3", "ident IDP3 with its bytes turned"},
        {4, 14, false, 0, "version", "an older version"},
        {76, 0, false, 0, "frame count", "no frames"},
        {76, 1025, false, 0, "frame count", "more frames than any model may have"},
        {76, 200, false, 0, "frames lie outside", "more frames than the file holds"},
        {80, 17, false, 0, "tag count", "too many tags"},
        {80, -1, false, 0, "tag count", "negative tags"},
        {84, 33, false, 0, "surface count", "too many surfaces"},
        {84, 3, false, 0, "surface", "a third surface the file does not hold"},
        {92, -56, false, 0, "frames lie outside", "frames before the file"},
        {96, 0x7fffff00, false, 0, "tags lie outside", "tags far past the end"},
        {104, 0x7fffffff, false, 0, "end offset", "an end past the file"},
        {s0 + 72, 1, false, 0, "frames", "a surface with fewer frames than the model"},
        {s0 + 76, 257, false, 0, "shader count", "too many shaders"},
        {s0 + 80, 4097, false, 0, "vertex count", "too many vertices"},
        {s0 + 80, 40, false, 0, "outside it", "more vertices than the surface holds"},
        {s0 + 84, -1, false, 0, "triangle count", "negative triangles"},
        {s0 + 84, 1000, false, 0, "triangles lie outside", "more triangles than the surface holds"},
        {s0 + 92, 1 << 30, false, 0, "shaders lie outside", "shaders past the surface"},
        {s0 + 96, 60, false, 0, "texture coordinates lie outside", "texture coordinates inside the header"},
        {s0 + 104, 0, false, 0, "end lies outside", "a surface of no length, which would never advance"},
        {s1 + 104, 1 << 20, false, 0, "end lies outside", "a surface end past the file"},
        {s1 + 108 + 68, 4, false, 0, "names vertex 4 of 4", "a triangle index one past the last vertex"},
        {s1 + 108 + 68 + 8, -1, false, 0, "names vertex -1", "a negative triangle index"},
        {s1 + 108 + 68 + 24, 0, true, nan, "not finite", "a texture coordinate that is NaN"},
        {f.ofsTags + 64, 0, true, inf, "not finite", "a tag origin that is infinite"},
        {f.ofsFrames + 36, 0, true, nan, "not finite", "a frame radius that is NaN"},
    };
    for (const Case &c : cases) {
        // Starts from a copy of the good file, so each case carries a single lie and the message
        // can be laid to it.
        ByteWriter w{f.bytes};
        if (c.isFloat) {
            int32_t bits;
            // Copies the bit pattern, since converting a NaN or an infinity to int32_t by value is
            // undefined.
            memcpy(&bits, &c.fvalue, 4);
            w.put32(c.at, bits);
        } else {
            w.put32(c.at, c.value);
        }
        md3Model_t m;
        std::string why;
        EXPECT_FALSE(Parse(w.bytes, m, &why)) << c.why;
        EXPECT_NE(why.find("models/a/a.md3"), std::string::npos) << c.why << ": " << why;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.why << ": " << why;
    }
}

TEST(Md3Parse, EmptyPartsAreAccepted) {
    // A model of one frame with no surfaces and no tags, as placeholders are exported.
    ByteWriter w;
    w.str("IDP3", 4).i32(15).str("empty", 64).i32(0).i32(1).i32(0).i32(0).i32(0);
    // The one 56-byte frame follows the 108-byte header and ends the file. The tag and surface
    // offsets of 0 point into the header, which is accepted because both counts are 0.
    w.i32(108).i32(0).i32(0).i32(108 + 56);
    w.f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).str("f", 16);
    md3Model_t m;
    std::string why;
    ASSERT_TRUE(Parse(w.bytes, m, &why)) << why;
    EXPECT_TRUE(m.surfaces.empty());
    EXPECT_TRUE(m.tags.empty());
}

TEST(Md3Lerp, SurfaceVerticesBetweenFrames) {
    md3Model_t m;
    ASSERT_TRUE(Parse(MakeMd3().bytes, m, nullptr));
    const md3Surface_t &head = m.surfaces[1];
    // backLerp is the share of the old frame. The y of these vertices is -0.5 in frame 0 and -1 in
    // frame 1, so half way gives -0.75. The normals (0, 0, 1) and (1, 0, 0) average to (0.5, 0,
    // 0.5), which has to be scaled up to 0.7071 each.
    struct Case { int frame, oldFrame; float backLerp; float y, nx, nz; const char *why; } cases[] = {
        {0, 1, 0.0f, -0.5f, 0, 1, "back-lerp 0 is the frame itself"},
        {0, 1, 1.0f, -1.0f, 1, 0, "back-lerp 1 is the old frame"},
        {1, 0, 0.5f, -0.75f, 0.7071f, 0.7071f, "half way, the normal made unit again"},
        {7, -3, 0.5f, -0.5f, 0, 1, "frames the model does not have are frame 0"},
    };
    for (const Case &c : cases) {
        std::vector<float> xyz(size_t(head.numVerts) * 3), normal(size_t(head.numVerts) * 3);
        MD3_LerpSurface(m, head, c.frame, c.oldFrame, c.backLerp, xyz.data(), normal.data());
        ExpectVec(&xyz[3], 2, c.y, 0.25f, 1e-5f, c.why);
        ExpectVec(&normal[3], c.nx, 0, c.nz, 0.01f, c.why);
    }
}

TEST(Md3Lerp, SurfaceWithoutVertices) {
    md3Model_t m;
    ASSERT_TRUE(Parse(MakeMd3({{"empty", {}, 0, {}}}).bytes, m, nullptr));
    ASSERT_EQ(m.surfaces.at(0).numVerts, 0);
    MD3_LerpSurface(m, m.surfaces[0], 1, 0, 0.5f, nullptr, nullptr);   // writes nothing, reads nothing
}

TEST(Md3Lerp, TagsBetweenFrames) {
    md3Model_t m;
    ASSERT_TRUE(Parse(MakeMd3().bytes, m, nullptr));
    vec3_t origin, axis[3];
    // The tag goes from (1, 0, 0) in frame 0 to (1, 10, 0) in frame 1. Its first axis turns from x
    // to y, and their mean (0.5, 0.5, 0) must be brought back to unit length.
    ASSERT_TRUE(MD3_LerpTag(m, "TAG_WEAPON", 0, 1, 0.5f, origin, axis)) << "names compare without case";
    ExpectVec(origin, 1, 5, 0, 1e-6f, "origin half way");
    ExpectVec(axis[0], 0.7071f, 0.7071f, 0, 1e-4f, "first axis half way, unit length");
    ExpectVec(axis[2], 0, 0, 1, 1e-6f, "unchanged axis");
    ASSERT_TRUE(MD3_LerpTag(m, "tag_head", 1, 1, 0.0f, origin, axis));
    ExpectVec(origin, 0, 10, 0, 0, "frame 1 itself");
    ASSERT_TRUE(MD3_LerpTag(m, "tag_head", 99, -1, 0.0f, origin, axis));
    ExpectVec(origin, 0, 0, 0, 0, "frames the model does not have are frame 0");
    EXPECT_FALSE(MD3_LerpTag(m, "tag_torso", 0, 1, 0.5f, origin, axis));
    EXPECT_FALSE(MD3_LerpTag(m, nullptr, 0, 1, 0.5f, origin, axis));
}

class Md3Load : public AssetFsTest {};

TEST_F(Md3Load, GoodMissingAndDamaged) {
    WriteFile("models/a/a.md3", MakeMd3().bytes);
    std::vector<uint8_t> bad = MakeMd3().bytes;
    bad.resize(bad.size() - 1);
    WriteFile("models/a/bad.md3", bad);
    Start();
    md3Model_t m;
    EXPECT_TRUE(R_LoadMD3("models/a/a.md3", m));
    EXPECT_EQ(m.surfaces.size(), 2u);
    EXPECT_FALSE(R_LoadMD3("models/a/none.md3", m));
    // Checked before the damaged file is loaded: a missing file must stay silent, while a damaged
    // one prints a warning with its name.
    EXPECT_EQ(print_.text(), "");
    EXPECT_FALSE(R_LoadMD3("models/a/bad.md3", m));
    EXPECT_NE(print_.text().find("WARNING: R_LoadMD3: models/a/bad.md3"), std::string::npos) << print_.text();
}
