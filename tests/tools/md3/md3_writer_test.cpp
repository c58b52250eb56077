// The MD3 writer, checked by reading what it writes with the renderer's own reader: every part
// read back, normals within an angle step, descriptions the format cannot hold refused, and the
// shapes closed with their faces wound the way the renderer keeps them.
#include "renderer/assets/md3.h"
#include "tools/md3/md3_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace {

// Builds models in memory, writes them as MD3 or MDR and parses the bytes again, so that the
// checks compare a description with what the reader makes of it. TwoFrameModel is the common
// start: the refusal tests spoil it in one place, and StillMeshModel takes its moving surface away
// for the MDR writer. WriteAndRead joins the MD3 writer to its parser, and ReadMdr parses the
// other format. The later MDR tests patch single 32-bit fields of a written file with PutI32, at
// offsets that hold only for that model's counts of frames and tags.
md3Model_t Read(const std::vector<uint8_t> &bytes) {
    md3Model_t m;
    std::string why;
    EXPECT_TRUE(MD3_Parse("written.md3", bytes.data(), bytes.size(), m, &why)) << why;
    return m;
}

// A failed write is reported but does not stop the test: the bytes still go to the parser, which
// then adds its own reason.
md3Model_t WriteAndRead(const md3::Model &model) {
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(md3::Write(model, bytes, &why)) << why;
    return Read(bytes);
}

// Without turned the tag keeps the default axes of md3::Tag, which the tests read back with the
// first axis along +x.
md3::Tag MakeTag(const char *name, float x, float y, float z, bool turned) {
    md3::Tag t;
    t.name = name;
    t.origin[0] = x;
    t.origin[1] = y;
    t.origin[2] = z;
    if (turned) {   // a quarter turn about z
        // Each row is one of the tag's own axes in the model's space: its x points along +y and
        // its y along -x.
        const float axis[3][3] = { { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } };
        memcpy(t.axis, axis, sizeof axis);
    }
    return t;
}

md3::Vertex MakeVertex(float x, float y, float z, float nx, float ny, float nz) {
    md3::Vertex v;
    v.xyz[0] = x, v.xyz[1] = y, v.xyz[2] = z;
    v.normal[0] = nx, v.normal[1] = ny, v.normal[2] = nz;
    return v;
}

// Two frames, two tags, a box surface (the same in both frames) and a triangle that moves up.
md3::Model TwoFrameModel() {
    md3::Model m;
    m.name = "models/test/two.md3";
    m.frames = { { "rest", { MakeTag("tag_weapon", 1, 2, 3, false), MakeTag("tag_flash", 16, 0, 4, false) } },
                 { "raised", { MakeTag("tag_weapon", 1, 2, 13, true), MakeTag("tag_flash", 16, 0, 14, true) } } };
    md3::Surface box;
    box.name = "body";
    box.shader = "models/test/body";
    const float mins[3] = { -8, -4, -2 }, maxs[3] = { 24, 4, 6 };
    // AddBox adds the vertices of one frame only, and a surface needs a set for each frame of the
    // model, so the box's are repeated for frame 1.
    md3::AddBox(box, mins, maxs);
    box.frames.push_back(box.frames[0]);
    md3::Surface tri;
    tri.name = "fin";
    tri.shader = "models/test/fin.tga";
    tri.triangles = { 0, 1, 2 };
    tri.st = { 0, 0, 1, 0, 0.5f, 1 };
    // The numbers are picked for the checks: 0.015625 is exactly 1/64, -3.3 falls between two
    // steps of 1/64, and the tip at 12.5 stands above the box's top at 6, so the fin sets the
    // upper bound.
    for (float up : { 0.0f, 10.0f })
        tri.frames.push_back({ MakeVertex(0, 0, 6 + up, 0, -1, 0), MakeVertex(0.015625f, 0, 12.5f + up, 0, -1, 0),
                               MakeVertex(-3.3f, 0, 7 + up, 0, -1, 0) });
    // The order matters: later code reaches the fin as surfaces[1] or takes it off as the last
    // one.
    m.surfaces = { box, tri };
    return m;
}

} // namespace

TEST(Md3Writer, EveryPartReadsBack) {
    const md3Model_t m = WriteAndRead(TwoFrameModel());
    EXPECT_EQ(m.name, "models/test/two.md3");
    ASSERT_EQ(m.numFrames, 2);
    ASSERT_EQ(m.numTags, 2);
    EXPECT_EQ(m.frames[0].name, "rest");
    EXPECT_EQ(m.frames[1].name, "raised");

    // Bounds cover both surfaces in each frame: the fin rises above the box in frame 1 only.
    struct BoundsCase { int frame; float mins[3], maxs[3]; const char *why; } bounds[] = {
        { 0, { -8, -4, -2 }, { 24, 4, 12.5f }, "frame 0: the box, and the fin's tip above it" },
        { 1, { -8, -4, -2 }, { 24, 4, 22.5f }, "frame 1: the fin raised by 10" },
    };
    for (const BoundsCase &c : bounds)
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(m.frames[size_t(c.frame)].mins[k], c.mins[k]) << c.why;
            EXPECT_FLOAT_EQ(m.frames[size_t(c.frame)].maxs[k], c.maxs[k]) << c.why;
        }
    // The radius reaches the farthest corner from the model's origin.
    EXPECT_NEAR(m.frames[0].radius, std::sqrt(24.f * 24 + 4 * 4 + 6 * 6), 1e-3);

    // Tags by frame, found by name as the game finds them.
    vec3_t origin, axis[3];
    // Frame 1 stands at both ends of the blend and the fraction is 0, so the tag comes back as
    // stored, with nothing mixed in from frame 0.
    ASSERT_TRUE(MD3_LerpTag(m, "tag_flash", 1, 1, 0, origin, axis));
    EXPECT_FLOAT_EQ(origin[0], 16);
    EXPECT_FLOAT_EQ(origin[2], 14);
    EXPECT_FLOAT_EQ(axis[0][1], 1) << "frame 1's tag is turned a quarter";
    EXPECT_FLOAT_EQ(axis[1][0], -1);
    // Asked for in capitals although it was written in small letters: the lookup ignores case.
    ASSERT_TRUE(MD3_LerpTag(m, "TAG_WEAPON", 0, 0, 0, origin, axis));
    EXPECT_FLOAT_EQ(origin[1], 2);
    EXPECT_FLOAT_EQ(axis[0][0], 1);

    ASSERT_EQ(m.surfaces.size(), 2u);
    const md3Surface_t &box = m.surfaces[0], &fin = m.surfaces[1];
    EXPECT_EQ(box.name, "body");
    EXPECT_EQ(box.shaders, std::vector<std::string>{ "models/test/body" });
    // Corners are not shared between faces, because each face needs its own normal there. Two
    // triangles a face give 6 x 2 x 3 = 36 indexes.
    EXPECT_EQ(box.numVerts, 24) << "four corners to each of six faces";
    EXPECT_EQ(box.indexes.size(), 36u);
    EXPECT_EQ(fin.shaders, std::vector<std::string>{ "models/test/fin.tga" });
    EXPECT_EQ(fin.indexes, (std::vector<int>{ 0, 1, 2 }));
    EXPECT_EQ(fin.st, (std::vector<float>{ 0, 0, 1, 0, 0.5f, 1 }));
    // Three vertices in each of two frames; the lines below index up to 4, so another count ends
    // the test here.
    ASSERT_EQ(fin.verts.size(), 6u);
    // Positions in 1/64 units: a 64th is kept, a value between two steps goes to the nearer.
    EXPECT_FLOAT_EQ(fin.verts[1].xyz[0], 0.015625f);
    // -3.3 x 64 is -211.2, which goes to -211, and -211 / 64 is -3.296875.
    EXPECT_FLOAT_EQ(fin.verts[2].xyz[0], -3.296875f);
    // Vertex v of frame f sits at f x 3 + v; this is the tip, 12.5 raised by 10.
    EXPECT_FLOAT_EQ(fin.verts[3 + 1].xyz[2], 22.5f) << "frame 1's vertices follow frame 0's";
    for (const md3Vertex_t &v : fin.verts)
        EXPECT_NEAR(v.normal[1], -1, 1e-3);
}

TEST(Md3Writer, NormalsComeBackWithinAnAngleStep) {
    const float s = 1 / std::sqrt(3.0f);
    const std::array<float, 3> normals[] = {
        { 0, 0, 1 }, { 0, 0, -1 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 },
        { s, s, s }, { -s, s, -s }, { s, -s, s }, { 0.6f, 0, 0.8f }, { 3, 4, 0 } /* not unit length */,
        { 0.0001f, -1, 0 } /* just below a full turn of latitude */,
    };
    for (const auto &n : normals) {
        vec3_t decoded;
        MD3_DecodeNormal(md3::EncodeNormal(n.data()), decoded);
        // Encoding keeps the direction alone, so the given vector's length is divided out: 3 4 0
        // has length 5 and must compare as 0.6 0.8 0.
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float dot = (decoded[0] * n[0] + decoded[1] * n[1] + decoded[2] * n[2]) / length;
        // The dot product of two unit vectors is the cosine of the angle between them. 0.999
        // allows about 2.6 degrees, while one step of 1/256 turn is about 1.4.
        EXPECT_GT(dot, 0.999f) << n[0] << " " << n[1] << " " << n[2];
    }
    const float zero[3] = { 0, 0, 0 };
    // Both angles are 0 here, which decodes to +z, so the reader still gets a unit normal.
    EXPECT_EQ(md3::EncodeNormal(zero), 0) << "no direction is written as straight up";
}

TEST(Md3Writer, RefusesWhatTheFormatCannotHold) {
    // Static, so the lambdas below can name it without a capture; one that captures would not
    // convert to the plain function pointer in Case.
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row breaks one rule of a model that otherwise writes well, and expect is a piece of the
    // reason, so a refusal for some other cause fails the row too.
    struct Case { void (*spoil)(md3::Model &); const char *expect; const char *why; } cases[] = {
        { [](md3::Model &m) { m.frames.clear(); }, "frames", "a model needs a frame" },
        { [](md3::Model &m) { m.name = std::string(64, 'n'); }, "model name", "the name field holds 63 and a NUL" },
        { [](md3::Model &m) { m.frames[1].name = "sixteen-letters!"; }, "frame 1", "frame names hold 15" },
        { [](md3::Model &m) { m.frames[1].tags.pop_back(); }, "tags", "every frame has the same tags" },
        { [](md3::Model &m) { std::swap(m.frames[1].tags[0], m.frames[1].tags[1]); }, "where frame 0 has",
          "in the same order, as tags are found by their place" },
        { [](md3::Model &m) { m.frames[0].tags.resize(17); }, "tags", "sixteen tags at most" },
        { [](md3::Model &m) { m.frames[0].tags[0].origin[1] = nan; }, "not finite", "a tag must be a number" },
        { [](md3::Model &m) { m.surfaces[1].frames.pop_back(); }, "frames of vertices", "a surface for each frame" },
        { [](md3::Model &m) { m.surfaces[1].frames[1].pop_back(); }, "vertex count", "frames share their count" },
        { [](md3::Model &m) { m.surfaces[1].triangles[2] = 3; }, "names vertex 3", "an index past the vertices" },
        { [](md3::Model &m) { m.surfaces[1].triangles[0] = -1; }, "names vertex -1", "or before them" },
        { [](md3::Model &m) { m.surfaces[1].triangles.push_back(0); }, "multiple of three", "whole triangles" },
        { [](md3::Model &m) { m.surfaces[1].st.pop_back(); }, "texture coordinates", "two for each vertex" },
        { [](md3::Model &m) { m.surfaces[1].frames[0][0].xyz[2] = 512; }, "reach", "shorts of 1/64 end below 512" },
        { [](md3::Model &m) { m.surfaces[1].frames[0][0].xyz[0] = nan; }, "not finite", "positions must be numbers" },
        { [](md3::Model &m) { m.surfaces[1].shader = std::string(64, 's'); }, "shader name", "the shader field" },
        { [](md3::Model &m) { m.surfaces.resize(33, m.surfaces[1]); }, "surfaces", "32 surfaces at most" },
    };
    for (const Case &c : cases) {
        // A fresh model for each row, so that no row inherits the damage of the one before.
        md3::Model m = TwoFrameModel();
        c.spoil(m);
        std::vector<uint8_t> bytes = { 1, 2, 3 };
        std::string why;
        EXPECT_FALSE(md3::Write(m, bytes, &why)) << c.why;
        EXPECT_NE(why.find(c.expect), std::string::npos) << c.why << ": " << why;
    }
    // At the edges of what the format holds the file is written and read.
    md3::Model m = TwoFrameModel();
    // Each value is the last that fits: 63 letters and a NUL fill 64 bytes, 15 and a NUL fill 16,
    // and -511.984375 is -32767 / 64, within a signed short.
    m.name = std::string(63, 'n');
    m.frames[1].name = "fifteen-letters";
    m.surfaces[1].frames[0][0].xyz[2] = -511.984375f;
    const md3Model_t back = WriteAndRead(m);
    EXPECT_FLOAT_EQ(back.surfaces[1].verts[0].xyz[2], -511.984375f);
}

TEST(Md3Writer, ShapesAreClosedAndFaceOutwards) {
    struct Case { int sides; const char *why; } cases[] = {
        { 0, "a box" }, { 3, "the fewest sides a prism has" }, { 6, "a hexagonal prism" }, { 8, "an eight-sided one" },
    };
    for (const Case &c : cases) {
        md3::Model model;
        model.name = "shape";
        model.frames.resize(1);
        md3::Surface s;
        s.name = "shape";
        s.shader = "shape";
        // The box and the prisms share the extents checked below: both run from -2 to 9 in z, and
        // the prism's centre at 2 with radius 5 reaches x = 7 like the box.
        const float mins[3] = { -3, -5, -2 }, maxs[3] = { 7, 5, 9 };
        // A count of 0 sides stands for the box.
        if (c.sides)
            md3::AddPrism(s, 2, 0, 5, c.sides, -2, 9);
        else
            md3::AddBox(s, mins, maxs);
        model.surfaces.push_back(s);
        const md3Model_t m = WriteAndRead(model);
        const md3Surface_t &surf = m.surfaces[0];
        EXPECT_FLOAT_EQ(m.frames[0].mins[2], -2) << c.why;
        EXPECT_FLOAT_EQ(m.frames[0].maxs[2], 9) << c.why;
        EXPECT_FLOAT_EQ(m.frames[0].maxs[0], 7) << c.why << ": the first corner lies towards +x";

        // Each edge between two corner positions is crossed once in each direction: nothing is
        // open, and no face is turned against its neighbours.
        typedef std::array<long, 3> key_t;
        // Positions are compared as whole 64ths, the unit they are stored in. Corners that were
        // written several times for their different normals thus fall together, and an edge can be
        // matched across two faces.
        auto Key = [](const vec3_t v) { return key_t{ std::lround(v[0] * 64), std::lround(v[1] * 64), std::lround(v[2] * 64) }; };
        // The key is directed, from one corner to the next, so the same edge walked both ways
        // makes two entries.
        std::map<std::pair<key_t, key_t>, int> edges;
        for (size_t t = 0; t < surf.indexes.size(); t += 3) {
            const md3Vertex_t *v[3];
            for (int k = 0; k < 3; k++)
                v[k] = &surf.verts[size_t(surf.indexes[t + size_t(k)])];
            for (int k = 0; k < 3; k++)
                edges[{ Key(v[k]->xyz), Key(v[(k + 1) % 3]->xyz) }]++;
            // Clockwise seen from the side the normal points to, as the renderer keeps faces.
            vec3_t e1, e2, cross;
            VectorSubtract(v[1]->xyz, v[0]->xyz, e1);
            VectorSubtract(v[2]->xyz, v[0]->xyz, e2);
            // For corners that run clockwise the cross product points away from the viewer. Seen
            // from +z, 0 0 0, 0 1 0, 1 0 0 is clockwise: its edges are 0 1 0 and 1 0 0, and
            // cross[2] is 0 x 0 - 1 x 1 = -1, against the normal.
            cross[0] = e1[1] * e2[2] - e1[2] * e2[1];
            cross[1] = e1[2] * e2[0] - e1[0] * e2[2];
            cross[2] = e1[0] * e2[1] - e1[1] * e2[0];
            // Strictly below zero, so a triangle without area, whose cross product is 0, fails as
            // well. The first vertex can speak for its face because the faces are flat.
            EXPECT_LT(DotProduct(cross, v[0]->normal), 0) << c.why << ", triangle " << t / 3;
        }
        for (const auto &[edge, count] : edges) {
            // A count of 2 means that two faces walk the edge the same way, so one of them is
            // turned over or written twice; an edge with no way back borders a hole.
            EXPECT_EQ(count, 1) << c.why;
            const auto back = edges.find({ edge.second, edge.first });
            EXPECT_TRUE(back != edges.end() && back->second == 1) << c.why << ": an open or doubled edge";
        }
    }
}

namespace {

// The two-frame model without the moving fin: an MDR moves its vertices only with bones.
md3::Model StillMeshModel() {
    md3::Model m = TwoFrameModel();
    // Takes off the fin, the last surface; both frames and their tags stay.
    m.surfaces.pop_back();
    return m;
}

// With why, the caller expects a refusal: the reason is handed out, empty on success, and nothing
// fails here. Without it a refusal fails the test. The model comes back in both cases.
md3Model_t ReadMdr(const std::vector<uint8_t> &bytes, std::string *why = nullptr) {
    md3Model_t m;
    std::string reason;
    const bool ok = MDR_Parse("written.mdr", bytes.data(), bytes.size(), m, &reason);
    if (why)
        *why = ok ? "" : reason;
    else
        EXPECT_TRUE(ok) << reason;
    return m;
}

void PutI32(std::vector<uint8_t> &bytes, size_t at, int32_t v) {
    // Lowest byte first, whatever the host's order. Going through uint32_t makes the shift well
    // defined for negative values: -104 is 0xffffff98 and is written as 98 ff ff ff.
    for (int i = 0; i < 4; i++)
        bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

} // namespace

TEST(MdrWriter, ReadsBackThroughTheRenderersReaderAsTheMd3Does) {
    const md3::Model model = StillMeshModel();
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(md3::WriteMDR(model, bytes, &why)) << why;
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(memcmp(bytes.data(), "RDM5", 4), 0);
    // The same model through both formats: the MD3 is the reference for everything compared below.
    const md3Model_t mdr = ReadMdr(bytes), md3 = WriteAndRead(model);
    EXPECT_EQ(mdr.name, md3.name);
    ASSERT_EQ(mdr.numFrames, 2);
    ASSERT_EQ(mdr.numTags, 2);
    for (int f = 0; f < 2; f++) {
        EXPECT_EQ(mdr.frames[size_t(f)].name, md3.frames[size_t(f)].name);
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(mdr.frames[size_t(f)].mins[k], md3.frames[size_t(f)].mins[k]);
            EXPECT_FLOAT_EQ(mdr.frames[size_t(f)].maxs[k], md3.frames[size_t(f)].maxs[k]);
        }
        // Each tag rides its bone: the place and the turn of the described tag, frame by frame.
        for (const char *tag : { "tag_weapon", "tag_flash" }) {
            vec3_t o1, a1[3], o2, a2[3];
            // The same frame at both ends and a fraction of 0 read the tag of frame f unblended,
            // from either model.
            ASSERT_TRUE(MD3_LerpTag(mdr, tag, f, f, 0, o1, a1)) << tag;
            ASSERT_TRUE(MD3_LerpTag(md3, tag, f, f, 0, o2, a2)) << tag;
            for (int k = 0; k < 3; k++) {
                EXPECT_FLOAT_EQ(o1[k], o2[k]) << tag << " frame " << f;
                for (int a = 0; a < 3; a++)
                    EXPECT_FLOAT_EQ(a1[a][k], a2[a][k]) << tag << " frame " << f;
            }
        }
    }
    ASSERT_EQ(mdr.surfaces.size(), 1u);
    const md3Surface_t &a = mdr.surfaces[0], &b = md3.surfaces[0];
    EXPECT_EQ(a.name, "body");
    EXPECT_EQ(a.shaders, b.shaders);
    EXPECT_EQ(a.indexes, b.indexes);
    EXPECT_EQ(a.st, b.st);
    // The sizes must agree before the loop, which indexes both lists by one counter that runs over
    // the vertices of all frames.
    ASSERT_EQ(a.verts.size(), b.verts.size()) << "every vertex in every frame";
    for (size_t i = 0; i < a.verts.size(); i++)
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(a.verts[i].xyz[k], b.verts[i].xyz[k]) << "the box's corners lie on 64ths";
            // Looser than the positions: the MD3 keeps a normal as two angles in steps of about
            // 0.025 radians, so the two readings may differ by about that much.
            EXPECT_NEAR(a.verts[i].normal[k], b.verts[i].normal[k], 0.03f);
        }
}

TEST(MdrWriter, AVertexMovesWithItsBoneAndWeights) {
    // One vertex on bone 0, which the reader places by the bone's matrix frame by frame: a file
    // made by the writer, then its first frame's body bone turned a quarter about z and lifted.
    md3::Model model = StillMeshModel();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(md3::WriteMDR(model, bytes, nullptr));
    const size_t bone0 = 104 + 56;   // the header, then frame 0's 56 bytes
    // Three rows of four, with the shift in the last column: x becomes -y, y becomes x, and z
    // becomes z + 100.
    const float turned[3][4] = { { 0, -1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 1, 100 } };
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            // The float's bits are carried over unchanged in an integer, so PutI32 can write them.
            // A row is 16 bytes, so the lift, row 2 and column 3, goes to bone0 + 44.
            int32_t bits;
            memcpy(&bits, &turned[r][c], 4);
            PutI32(bytes, bone0 + size_t(r * 16 + c * 4), bits);
        }
    // The unturned positions come from the MD3 of the same model, which the patch did not touch.
    const md3Model_t moved = ReadMdr(bytes), still = WriteAndRead(model);
    const md3Surface_t &a = moved.surfaces.at(0), &b = still.surfaces.at(0);
    for (int v = 0; v < a.numVerts; v++) {
        const float *x = b.verts[size_t(v)].xyz;
        EXPECT_FLOAT_EQ(a.verts[size_t(v)].xyz[0], -x[1]) << "frame 0, turned";
        EXPECT_FLOAT_EQ(a.verts[size_t(v)].xyz[1], x[0]);
        EXPECT_FLOAT_EQ(a.verts[size_t(v)].xyz[2], x[2] + 100) << "and lifted";
        // Frame 1's vertices follow the numVerts of frame 0. The patch changed one bone of frame
        // 0, so these must still stand where the MD3 has them.
        EXPECT_FLOAT_EQ(a.verts[size_t(a.numVerts + v)].xyz[2], x[2]) << "frame 1 keeps its own bone";
    }
}

TEST(MdrWriter, RefusesWhatAnMdrCannotHold) {
    md3::Model moving = TwoFrameModel();   // its fin rises between frames
    md3::Model longTag = StillMeshModel();
    // The tag is renamed in every frame: if only one changed, the frames would disagree about
    // their tags and the refusal could come from that. 32 letters are one more than fits beside
    // the NUL.
    for (md3::Frame &f : longTag.frames)
        f.tags[0].name = std::string(32, 't');
    struct Case { const md3::Model *model; const char *expect; } cases[] = {
        { &moving, "moves a vertex" },
        { &longTag, "does not fit in 31" },
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_FALSE(md3::WriteMDR(*c.model, bytes, &why));
        EXPECT_NE(why.find(c.expect), std::string::npos) << why;
    }
}

TEST(MdrReader, DamagedFilesAreRefusedWithTheirReason) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(md3::WriteMDR(StillMeshModel(), good, nullptr));
    // Follows the file's layout: a header of 104 bytes, then two frames of 56 bytes with three
    // bones of 48 each, one for the body and one for each tag. That puts lod at 504, surface at
    // 516 and the first vertex at 684; another count of frames or tags moves them all.
    const size_t lod = 104 + 2 * (56 + 3 * 48), surface = lod + 12, vertex = surface + 168;
    // Each row overwrites one 32-bit field. Bones are numbered 0 to 2 here, so 3 is the first that
    // is missing. The offset 0x7ffffff0 lies so near the top of the range that adding the frames'
    // size to it in 32 bits would wrap round, and it must be refused all the same.
    struct Case { size_t at; int32_t value; const char *expect, *why; } cases[] = {
        { 0, 0x33504449, "not an MDR", "an MD3's mark" },
        { 4, 3, "version 3", "another version" },
        { 72, 0, "frame count 0", "no frames" },
        { 76, 129, "bone count 129", "more bones than the format has" },
        { 80, -104, "compressed", "compressed frames" },
        { 80, 0x7ffffff0, "frames lie outside", "frames past the end" },
        { good.size() - 36, 9, "names bone 9", "a tag on a bone the model lacks" },
        { lod, 33, "surface count 33", "too many surfaces" },
        { surface + 140, 5000, "vertex count 5000", "too many vertices" },
        { vertex + 20, 0, "0 weights", "a vertex with no weight" },
        { vertex + 20, 1000, "1000 weights", "a vertex with more weights than its surface holds" },
        { vertex + 24, 3, "leans on bone 3", "a weight on a bone the model lacks" },
        { surface + 152, -1000, "triangles lie outside", "triangles before the surface" },
    };
    for (const Case &c : cases) {
        // Each row damages its own copy, so only one field is wrong at a time.
        std::vector<uint8_t> bytes = good;
        PutI32(bytes, c.at, c.value);
        std::string why;
        // The model is dropped: passing why keeps the refusal from failing the test, and the
        // reason is what counts.
        ReadMdr(bytes, &why);
        EXPECT_NE(why.find(c.expect), std::string::npos) << c.why << ": " << why;
        EXPECT_NE(why.find("written.mdr"), std::string::npos) << "the reason names the file";
    }
    // An empty file, one that ends inside the header of 104 bytes, one cut in the middle, and one
    // short by its last byte. Any reason will do here, as the place where the reader notices
    // depends on the cut.
    for (size_t cut : { size_t(0), size_t(50), good.size() / 2, good.size() - 1 }) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        std::string why;
        ReadMdr(bytes, &why);
        EXPECT_FALSE(why.empty()) << "cut at " << cut;
    }
}
