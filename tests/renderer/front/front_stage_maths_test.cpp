// The stage maths on the CPU: wave forms, texture-coordinate generators and modifiers, colour
// and alpha generators and the vertex deforms, each held against values worked out by hand.
// The stages and deforms come from script text through the shader-script reader.
#include "renderer/tr_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The record is zeroed first, so the lightmap coordinates stay 0 unless a test sets them. The
// normal points along +z and the colour is opaque white; the deform and lighting cases count on
// that normal, since a push along it shows up in z alone and a light from +z strikes it head-on.
drawVert_t Vert(float x, float y, float z, float s = 0, float t = 0) {
    drawVert_t v{};
    VectorSet(v.xyz, x, y, z);
    v.st[0] = s, v.st[1] = t;
    VectorSet(v.normal, 0, 0, 1);
    v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
    return v;
}

// Parses the text into a library that dies on return, so the material is handed back by value and
// not by the pointer found. The text has to call its shader "m". If nothing of that name was read,
// an empty material comes back, without stages or deforms.
shaderMaterial_t Material(const std::string &text) {
    shaderLibrary_t lib;
    ShaderScript_ParseText(lib, "maths.shader", text.c_str(), text.size());
    const shaderMaterial_t *m = ShaderScript_Find(lib, "m");
    return m ? *m : shaderMaterial_t{};
}

// The one stage of a material whose stage holds body.
stage_t Stage(const std::string &body) {
    // The body goes on lines of its own inside the stage's braces, after the map line, so it may
    // be empty or hold several keywords parted by line breaks.
    const shaderMaterial_t m = Material("m\n{\n{\nmap x.tga\n" + body + "\n}\n}\n");
    stage_t stage;
    if (!m.stages.empty())
        stage.def = m.stages[0];
    // The lightmap flag sits on stage_t beside the parsed definition, so it has to be set by hand
    // here; parsing fills the definition alone.
    stage.lightmap = stage.def.imageKind == STAGE_IMAGE_LIGHTMAP;
    return stage;
}

// A shader whose deforms are the material keywords in body.
shader_t Deforming(const std::string &body) {
    shader_t sh;
    // Deforms belong to the material, not to a stage, so the body stands before the stage's
    // opening brace. The plain stage after it completes the material, and its contents are
    // dropped: the shader returned has deforms and nothing else set.
    sh.deforms = Material("m\n{\n" + body + "\n{\nmap x.tga\n}\n}\n").deforms;
    return sh;
}

// A context for a viewer at the given place looking down +x, with the axes of the world as its
// own. No entity is set, which is how the cases below stand for the world; those that need an
// entity or lights add them afterwards.
drawContext_t At(float time, float x = 0, float y = 0, float z = 0) {
    drawContext_t ctx;
    ctx.shaderTime = time;
    VectorSet(ctx.viewOrigin, x, y, z);
    VectorSet(ctx.viewAxis[0], 1, 0, 0);
    VectorSet(ctx.viewAxis[1], 0, 1, 0);
    VectorSet(ctx.viewAxis[2], 0, 0, 1);
    return ctx;
}

TEST(StageMaths, WaveForms) {
    // The four numbers are base, amplitude, phase and frequency. The sawtooth row takes the
    // fraction of 0.5 + 0.25 × 1, which is 0.75; the inverse one runs at twice the speed, so 0.125
    // × 2 = 0.25 and 1 - 0.25 = 0.75. In the last row 1000 × 1e38 is beyond what a float holds,
    // and the expected answer is the base, 0.
    struct Case { const char *wave; float time, value; const char *why; } cases[] = {
        {"sin 0 1 0 1", 0.25f, 1, "a quarter period of the sine is its top"},
        {"sin 0.5 0.5 0 1", 0.75f, 0, "base and amplitude scale the form"},
        {"square 0 1 0 1", 0.25f, 1, "the square's first half is up"},
        {"square 0 1 0 1", 0.75f, -1, "and its second half down"},
        {"triangle 0 1 0 1", 0.25f, 1, "the triangle peaks at a quarter"},
        {"triangle 0 1 0 1", 0.75f, -1, "and bottoms at three quarters"},
        {"sawtooth 0 1 0.5 1", 0.25f, 0.75f, "the phase shifts the form"},
        {"inverseSawtooth 0 1 0 2", 0.125f, 0.75f, "the frequency speeds it up"},
        {"sawtooth 0 1 0 1e38", 1000, 0, "a time past the float range has no value, not NaN"},
    };
    for (const Case &c : cases) {
        const stage_t s = Stage(std::string("rgbGen wave ") + c.wave);
        // Stops here when the wave was not read, because the value checked next would then come
        // from a wave the row did not ask for.
        ASSERT_EQ(s.def.rgbGen, CGEN_WAVE) << c.wave;
        EXPECT_NEAR(R_Wave(s.def.rgbWave, c.time), c.value, 1e-4f) << c.why;
    }
    // Noise stays within its amplitude, is the same for the same time and changes smoothly.
    const stage_t noise = Stage("rgbGen wave noise 0 1 0 1");
    // The step of 0.37 does not divide the period of 1, so the samples fall at changing places
    // within it rather than at the same few.
    for (float t = 0; t < 20; t += 0.37f) {
        const float v = R_Wave(noise.def.rgbWave, t);
        EXPECT_LE(std::fabs(v), 1.0f);
        // Compared exactly and not nearly: noise has to be a function of the time alone, with no
        // state carried from one call to the next.
        EXPECT_EQ(v, R_Wave(noise.def.rgbWave, t));
        EXPECT_LT(std::fabs(R_Wave(noise.def.rgbWave, t + 0.001f) - v), 0.05f);
    }
}

TEST(StageMaths, TextureCoordinateGeneratorsAndModifiers) {
    renderRefEntity scrolling{};
    scrolling.shaderTexCoord[0] = 0.25f, scrolling.shaderTexCoord[1] = 0.5f;
    // The contexts hold a pointer to this entity, so it is declared outside the loop and outlives
    // the calls that read it.
    const trRefEntity_t entity{ scrolling, false };
    // Some rows worked out: scroll at time 3 moves t by -0.75, whose fraction is 0.25, so 0.2
    // becomes 0.45. Stretch by 1/2 takes (1, 0), which is (0.5, -0.5) from the middle, to (0.25,
    // -0.25) and so to (0.75, 0.25). Turb at x = 256 is a quarter wave on, 0.1 × 1, and at y = 512
    // a half wave, 0. Scale then scroll gives 0.1 × 2 + 0.5 = 0.7, while scroll then scale gives
    // (0.1 + 0.5) × 2 = 1.2.
    struct Case {
        const char *body;
        drawVert_t v;
        drawContext_t ctx;
        bool withEntity;
        float s, t;
        const char *why;
    } cases[] = {
        {"", Vert(0, 0, 0, 0.1f, 0.2f), At(0), false, 0.1f, 0.2f, "the base coordinates as they are"},
        {"tcGen vector ( 0.01 0 0 ) ( 0 0 0.5 )", Vert(100, 7, 3), At(0), false, 1, 1.5f, "vector: s and t along the two axes"},
        {"tcGen environment", Vert(0, 0, 0), At(0, 10, 0, 0), false, 0.5f, 0.5f, "a viewer straight ahead sees the middle"},
        {"tcGen environment", Vert(0, 0, 0), At(0, 10, 10, 0), false, 0.146447f, 0.5f, "the reflection moves s with the viewer's side"},
        {"tcGen environment", Vert(0, 0, 0), At(0, 10, 0, 10), false, 0.5f, 0.853553f, "and t with the viewer's height"},
        {"tcMod scroll 0.5 -0.25", Vert(0, 0, 0, 0.1f, 0.2f), At(3), false, 0.6f, 0.45f, "scroll keeps only the fraction"},
        {"tcMod scale 2 3", Vert(0, 0, 0, 0.1f, 0.2f), At(0), false, 0.2f, 0.6f, "scale"},
        {"tcMod rotate 90", Vert(0, 0, 0, 1, 0.5f), At(1), false, 0.5f, 0, "rotate turns about the picture's middle"},
        {"tcMod transform 2 0 0 3 0.5 0.25", Vert(0, 0, 0, 0.1f, 0.2f), At(0), false, 0.7f, 0.85f, "transform: matrix, then translation"},
        {"tcMod transform 0 1 1 0 0 0", Vert(0, 0, 0, 0.1f, 0.2f), At(0), false, 0.2f, 0.1f, "the off-diagonal terms swap s and t"},
        {"tcMod stretch square 2 0 0 1", Vert(0, 0, 0, 1, 0), At(0), false, 0.75f, 0.25f, "stretch by 1 / 2 about the middle"},
        {"tcMod stretch sin 0 1 0 1", Vert(0, 0, 0, 1, 0), At(0), false, 1, 0, "a wave at zero leaves the picture as it is"},
        {"tcMod turb 0 0.1 0 1", Vert(256, 512, 0), At(0), false, 0.1f, 0, "turb sways with the place in the world"},
        {"tcMod turb 0 0.1 0.25 1", Vert(0, 0, 0), At(0), false, 0.1f, 0.1f, "and with its phase"},
        {"tcMod entityTranslate", Vert(0, 0, 0), At(1), true, 0.25f, 0.5f, "entityTranslate scrolls by the entity's rate"},
        {"tcMod entityTranslate", Vert(0, 0, 0, 0.1f, 0), At(1), false, 0.1f, 0, "the world does not scroll"},
        {"tcMod scale 2 2\ntcMod scroll 0.5 0", Vert(0, 0, 0, 0.1f, 0.1f), At(1), false, 0.7f, 0.2f, "modifiers run in order"},
        {"tcMod scroll 0.5 0\ntcMod scale 2 2", Vert(0, 0, 0, 0.1f, 0.1f), At(1), false, 1.2f, 0.2f, "the other order"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        stage_t s = Stage(c.body);
        drawContext_t ctx = c.ctx;
        if (c.withEntity)
            ctx.entity = &entity;
        std::vector<vkWorldVertex_t> out(1);
        drawVert_t v = c.v;
        // The environment rows put the viewer out along +x, so the surface is turned to face that
        // way. The height row shows why it matters: off a +x normal the view from above is
        // reflected downwards and t is 0.853553, whereas off Vert's +z normal it would go upwards
        // and t would fall below the middle.
        if (std::string(c.body) == "tcGen environment")
            VectorSet(v.normal, 1, 0, 0);
        R_StageTexCoords(s, &v, 1, ctx, out);
        EXPECT_NEAR(out[0].st[0], c.s, 1e-4f) << c.why;
        EXPECT_NEAR(out[0].st[1], c.t, 1e-4f) << c.why;
    }
    // The lightmap's coordinates for a lightmap stage, whatever the picture's.
    drawVert_t v = Vert(0, 0, 0, 0.1f, 0.2f);
    // Four different numbers in the two coordinate pairs, so a mix-up of picture and lightmap, or
    // of s and t, cannot pass. The stage still maps x.tga: tcGen lightmap alone makes the choice.
    v.lightmap[0] = 0.7f, v.lightmap[1] = 0.9f;
    std::vector<vkWorldVertex_t> out(1);
    R_StageTexCoords(Stage("tcGen lightmap"), &v, 1, At(0), out);
    EXPECT_FLOAT_EQ(out[0].st[0], 0.7f);
    EXPECT_FLOAT_EQ(out[0].st[1], 0.9f);
}

TEST(StageMaths, ColourAndAlphaGenerators) {
    // Results are cut down to whole bytes, not rounded: portal at 50 of 100 is 0.5 × 255 = 127.5,
    // so 127. The specular row at 60 degrees has a cosine of 0.5, and 0.5 to the fourth is 0.0625,
    // × 255 = 15.9, so 15. The diffuse row is 50 ambient + 100 directed × 1 = 150, and one minus
    // the vertex alpha of 55 is 200.
    struct Case {
        const char *body;
        vec3_t viewer;
        int r, g, b, a;
        const char *why;
    } cases[] = {
        {"alphaGen portal 100", {50, 0, 0}, 255, 255, 255, 127, "portal: half the range away is half clear"},
        {"alphaGen portal 100", {0, 0, 0}, 255, 255, 255, 0, "clear at the viewer"},
        {"alphaGen portal 100", {200, 0, 0}, 255, 255, 255, 255, "opaque past the range"},
        {"alphaGen lightingSpecular", {0, 0, 100}, 255, 255, 255, 255, "the light's mirror image seen head-on"},
        {"alphaGen lightingSpecular", {86.6025f, 0, 50}, 255, 255, 255, 15, "60 degrees off: 0.5 to the fourth"},
        {"alphaGen lightingSpecular", {0, 0, -100}, 255, 255, 255, 0, "no highlight from behind"},
        {"alphaGen wave sawtooth 0 1 0 1", {0, 0, 0}, 255, 255, 255, 63, "alpha follows the wave"},
        {"alphaGen const 0.5", {0, 0, 0}, 255, 255, 255, 127, "const alpha"},
        {"alphaGen oneMinusVertex", {0, 0, 0}, 255, 255, 255, 200, "one minus the vertex alpha"},
        {"alphaGen entity", {0, 0, 0}, 255, 255, 255, 40, "the entity's alpha"},
        {"rgbGen oneMinusEntity", {0, 0, 0}, 245, 235, 225, 255, "one minus the entity's colour"},
        {"rgbGen wave square 0.5 0 0 1", {0, 0, 0}, 127, 127, 127, 255, "colour follows the wave, grey"},
        {"rgbGen const ( 1 0.5 0 )", {0, 0, 0}, 255, 127, 0, 255, "const colour"},
        {"rgbGen lightingDiffuse", {0, 0, 0}, 150, 150, 150, 255, "ambient and the light straight on"},
        {"rgbGen exactVertex", {0, 0, 0}, 10, 20, 30, 255, "the vertex colour"},
    };
    renderRefEntity e{};
    // The entity's alpha, 40, differs from the vertex alpha of 55 set below, so a generator that
    // reads the wrong source gives a wrong number. The colours are the same in both, and the
    // oneMinusEntity row tells them apart by being inverted.
    e.shaderRGBA[0] = 10, e.shaderRGBA[1] = 20, e.shaderRGBA[2] = 30, e.shaderRGBA[3] = 40;
    const trRefEntity_t entity{ e, false };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const stage_t s = Stage(c.body);
        // The time of 0.25 serves the two wave rows: the sawtooth stands at 0.25, hence 63, and
        // the square has an amplitude of 0, which leaves its base of 0.5.
        drawContext_t ctx = At(0.25f, c.viewer[0], c.viewer[1], c.viewer[2]);
        ctx.entity = &entity;
        VectorSet(ctx.lightDir, 0, 0, 1);
        VectorSet(ctx.ambientLight, 50, 50, 50);
        VectorSet(ctx.directedLight, 100, 100, 100);
        drawVert_t v = Vert(0, 0, 0);
        v.color[0] = 10, v.color[1] = 20, v.color[2] = 30, v.color[3] = 55;
        std::vector<vkWorldVertex_t> out(1);
        R_StageColors(s, &v, 1, ctx, out);
        EXPECT_EQ(out[0].rgba[0], c.r) << c.why;
        EXPECT_EQ(out[0].rgba[1], c.g) << c.why;
        EXPECT_EQ(out[0].rgba[2], c.b) << c.why;
        // Alpha may be off by one, because the specular and portal values pass through lengths and
        // powers; the colours above must match exactly.
        EXPECT_NEAR(out[0].rgba[3], c.a, 1) << c.why;
    }
}

TEST(StageMaths, VertexDeforms) {
    // Worked by hand: move adds 8 × 0.25 = 2. The second wave has a spread of 100, so x = 25 is a
    // quarter period on and rises by 2 × 1, and x = 50 is a half period on and stays at 0. Bulge
    // takes the sine of s times its width, so s = 0.5 gives sin(pi/2) × 5 = 5.
    struct Case {
        const char *deforms;
        std::vector<drawVert_t> verts;
        float time;
        bool withEntity;
        std::vector<float> z;   // the vertices' z afterwards; empty: nothing left to draw
        const char *why;
    } cases[] = {
        {"deformVertexes move 0 0 8 sawtooth 0 1 0 1", {Vert(0, 0, 0)}, 0.25f, false, {2}, "move: the vector times the wave"},
        {"deformVertexes wave 100 sin 4 0 0 0", {Vert(0, 0, 0), Vert(37, 5, 0)}, 3, false, {4, 4},
         "a wave of frequency 0 pushes every vertex alike"},
        {"deformVertexes wave 100 sin 0 2 0 1", {Vert(25, 0, 0), Vert(50, 0, 0)}, 0, false, {2, 0},
         "the phase runs with the place: a quarter and a half period on"},
        {"deformVertexes bulge 3.14159265 5 0", {Vert(0, 0, 0, 0.5f), Vert(0, 0, 0, 0)}, 0, false, {5, 0},
         "bulge swells along s"},
        {"deformVertexes projectionShadow", {Vert(1, 2, 5)}, 0, true, {-3}, "a model is flattened onto its shadow plane"},
        {"deformVertexes projectionShadow", {Vert(1, 2, 5)}, 0, false, {5}, "the world has no shadow to make"},
        {"deformVertexes text0", {Vert(0, 0, 0), Vert(1, 0, 0), Vert(1, 1, 0)}, 0, false, {}, "no text: nothing to draw"},
        {"deformVertexes move 0 0 8 square 1 0 0 0\ndeformVertexes autosprite", {Vert(0, 0, 0), Vert(1, 0, 0), Vert(1, 1, 0)},
         0, false, {8, 8, 8}, "a sprite asked of a triangle leaves it flat, and the move still holds"},
    };
    renderRefEntity e{};
    e.shadowPlane = -3;
    const trRefEntity_t entity{ e, false };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deforms);
        const shader_t sh = Deforming(c.deforms);
        // Several rows expect the vertices back unchanged, which a shader with no deforms would
        // also produce. These two checks make sure the keyword was read and is one the CPU carries
        // out.
        ASSERT_FALSE(sh.deforms.empty());
        ASSERT_TRUE(R_ShaderDeformsOnCpu(sh));
        drawContext_t ctx = At(c.time);
        if (c.withEntity)
            ctx.entity = &entity;
        VectorSet(ctx.lightDir, 0, 0, 1);
        // R_DeformVertexes rewrites both lists in place and may empty them, so it is given copies
        // and fresh indexes that count straight through the vertices.
        std::vector<drawVert_t> verts = c.verts;
        std::vector<uint32_t> indexes(verts.size());
        for (size_t i = 0; i < indexes.size(); i++)
            indexes[i] = uint32_t(i);
        EXPECT_TRUE(R_DeformVertexes(sh, ctx, verts, indexes));
        // Has to stop the case on a mismatch, since the loop below uses the vertex count to index
        // the expected heights.
        ASSERT_EQ(verts.size(), c.z.size()) << c.why;
        EXPECT_EQ(indexes.empty(), c.z.empty()) << c.why;
        for (size_t i = 0; i < verts.size(); i++)
            EXPECT_NEAR(verts[i].xyz[2], c.z[i], 1e-4f) << c.why << ", vertex " << i;
    }

    // A slanting light lays the shadow out along its direction.
    {
        const shader_t sh = Deforming("deformVertexes projectionShadow");
        drawContext_t ctx = At(0);
        ctx.entity = &entity;
        // The vertex stands 5 - (-3) = 8 above the shadow plane. This light leans as far along x
        // as it rises, so falling by 8 also shifts x by 8, from 1 to -7, while y has no part of
        // the light and stays at 2.
        VectorSet(ctx.lightDir, float(M_SQRT1_2), 0, float(M_SQRT1_2));
        std::vector<drawVert_t> verts = {Vert(1, 2, 5)};
        std::vector<uint32_t> indexes = {0};
        R_DeformVertexes(sh, ctx, verts, indexes);
        EXPECT_NEAR(verts[0].xyz[0], -7, 1e-4f);
        EXPECT_NEAR(verts[0].xyz[1], 2, 1e-4f);
        EXPECT_NEAR(verts[0].xyz[2], -3, 1e-4f);
    }
    // normal bends the normals, which stay of unit length, and leaves the places alone.
    {
        const shader_t sh = Deforming("deformVertexes normal 0.5 1");
        std::vector<drawVert_t> verts = {Vert(3, 4, 5), Vert(40, 50, 60)};
        std::vector<uint32_t> indexes = {0, 1};
        R_DeformVertexes(sh, At(1.5f), verts, indexes);
        for (const drawVert_t &v : verts) {
            // Length alone would also hold for a normal left untouched at +z, so the next check
            // asks for some x or y in it.
            EXPECT_NEAR(R_Length(v.normal), 1, 1e-4f);
            EXPECT_GT(std::fabs(v.normal[0]) + std::fabs(v.normal[1]), 1e-3f) << "the normal moved";
        }
        EXPECT_FLOAT_EQ(verts[0].xyz[0], 3);
        EXPECT_FLOAT_EQ(verts[1].xyz[2], 60);
    }
}

// Which first pairs of stages are drawn as one pass: an opaque stage, then one multiplied over
// it, one of the two the lightmap as it is.
TEST(StageMaths, LightmapAndPicturePairsFoldIntoOnePass) {
    // The expected number is the index of the picture's stage, not of the lightmap's, and -1 means
    // the pair is not folded. "filter" and GL_ZERO GL_SRC_COLOR are two spellings of the same
    // product of source and frame.
    struct Case { const char *stages; int picture; const char *why; } cases[] = {
        {"{\nmap $lightmap\n}\n{\nmap a.tga\nblendFunc filter\n}", 1, "the usual pair: lightmap, then the picture"},
        {"{\nmap a.tga\n}\n{\nmap $lightmap\nblendFunc GL_ZERO GL_SRC_COLOR\n}", 0, "the picture first, the lightmap over it"},
        {"{\nmap $lightmap\n}\n{\nmap a.tga\nblendFunc filter\ntcMod scroll 1 0\nrgbGen wave sin 0.5 0.5 0 1\n}\n"
         "{\nmap b.tga\nblendFunc add\n}", 1, "the picture may move and change colour, and stages may follow"},
        {"{\nmap $lightmap\ntcMod scale 2 2\n}\n{\nmap a.tga\nblendFunc filter\n}", -1, "a moved lightmap"},
        {"{\nmap $lightmap\n}\n{\nmap a.tga\nblendFunc filter\nalphaFunc GE128\n}", -1, "an alpha-tested picture"},
        {"{\nmap $lightmap\n}\n{\nmap a.tga\nblendFunc add\n}", -1, "a picture added, not multiplied"},
        {"{\nmap $lightmap\nblendFunc blend\n}\n{\nmap a.tga\nblendFunc filter\n}", -1, "a first stage that blends"},
        {"{\nmap a.tga\n}\n{\nmap b.tga\nblendFunc filter\n}", -1, "two pictures"},
        {"{\nmap $lightmap\n}", -1, "one stage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const shaderMaterial_t m = Material(std::string("m\n{\n") + c.stages + "\n}\n");
        shader_t sh;
        // The stages are put together by hand from the parsed definitions, each with its lightmap
        // flag. No picture is loaded, so the decision has to rest on the definitions and that
        // flag.
        for (const shaderStage_t &def : m.stages) {
            stage_t stage;
            stage.def = def;
            stage.lightmap = def.imageKind == STAGE_IMAGE_LIGHTMAP;
            sh.stages.push_back(stage);
        }
        EXPECT_EQ(R_FoldedPictureStage(sh), c.picture);
    }
}

// The fog's pass over a batch of surfaces: pieces that neither the fog nor the line of sight to
// them meets are left out before they are cut, so the budget for cut pieces goes to the fogged
// ones. Here forty wide faces high above a low fog, seen from above it, come first in the batch;
// the floor inside the fog comes last and must still be cut fine.
TEST(StageMaths, FogSpendsItsPiecesWhereTheFogIs) {
    auto world = std::make_unique<world_t>();
    fog_t fog;
    // Six planes with outward normals: a point is inside where its distance along the normal is at
    // most the fourth number. That makes a box from 0 to 512 in x and y and from 0 to 48 in z; the
    // row { -1, 0, 0, 0 }, for one, says -x <= 0.
    const float box[6][4] = { { 1, 0, 0, 512 }, { -1, 0, 0, 0 }, { 0, 1, 0, 512 },
                              { 0, -1, 0, 0 },  { 0, 0, 1, 48 }, { 0, 0, -1, 0 } };
    for (const auto &p : box) {
        bspPlane_t plane{};
        VectorSet(plane.normal, p[0], p[1], p[2]);
        plane.dist = p[3];
        fog.planes.push_back(plane);
    }
    VectorSet(fog.color, 0.5f, 0.5f, 0.5f);
    fog.depthForOpaque = 256;
    world->fogs.push_back(fog);
    commandList_t list;
    // R_DrawFog takes no world or command list as an argument; both reach it through the global
    // tr. The world is handed over for good, the list is just pointed at.
    tr.world = std::move(world);
    tr.cmds = &list;

    std::vector<drawVert_t> verts;
    std::vector<uint32_t> indexes;
    // Corners are never shared between triangles, so each index equals the position its vertex is
    // about to take and has to be pushed first.
    auto triangle = [&](drawVert_t a, drawVert_t b, drawVert_t c) {
        for (const drawVert_t &v : { a, b, c }) {
            indexes.push_back(uint32_t(verts.size()));
            verts.push_back(v);
        }
    };
    // These faces stand upright in the plane y = 0 and reach from z = 1000 to 9000. The eye is at
    // z = 400, so every line of sight to them climbs away from the fog's top at 48.
    for (int i = 0; i < 40; i++) {
        const float x = float(i) * 600;
        triangle(Vert(x, 0, 1000), Vert(x + 4000, 0, 1000), Vert(x, 0, 9000));
    }
    triangle(Vert(0, 0, 1), Vert(512, 0, 1), Vert(0, 512, 1));

    shader_t shader;
    shader.stages.push_back(Stage(""));
    drawContext_t ctx;
    frustum_t everywhere;
    // With a zero normal a plane yields the same value for every point, so this frustum cannot
    // tell one place from another and culling plays no part in the result.
    for (auto &plane : everywhere.planes) {
        plane[0] = plane[1] = plane[2] = 0;
        plane[3] = 1;
    }
    ctx.frustum = &everywhere;
    VectorSet(ctx.viewOrigin, 256, 256, 400);
    R_DrawFog(&shader, 0, verts.data(), int(verts.size()), indexes.data(), int(indexes.size()), ctx);

    ASSERT_FALSE(list.vertices.empty());
    float longest = 0, highest = -1e9f;
    // Reads the output as plain triangles, three vertices at a time, and measures the sides 0-1,
    // 1-2 and 2-0. The uncut floor has sides of 512, 512 and about 724, so a longest side of 64
    // can come from cutting alone.
    for (size_t i = 0; i + 2 < list.vertices.size(); i += 3)
        for (int k = 0; k < 3; k++) {
            const float *a = list.vertices[i + size_t(k)].xyz, *b = list.vertices[i + size_t(k + 1) % 3].xyz;
            const float d[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
            longest = std::max(longest, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
            highest = std::max(highest, a[2]);
        }
    EXPECT_LE(highest, 1.0f) << "the faces above the fog leave nothing";
    EXPECT_LE(longest, 64.0f) << "the floor in the fog is cut into short pieces";
    // The list is a local, so the global must let go of it before the test returns; the world goes
    // too, and later tests start without one.
    tr.cmds = nullptr;
    tr.world.reset();
}

} // namespace

// The over-bright scale a draw takes in a view scaled by 2: what it adds to the frame comes out
// scaled, and what it multiplies the frame by is not scaled again, since the frame already is.
TEST(StageMaths, DrawsScaleWhatTheyAddAndNotWhatTheyMultiply) {
    // With the scale at 2 the frame already holds 2f. A filter by s gives s × 2f, which is right
    // as it stands; scaling s as well would give 4sf. The source factor DST_COLOR and the source
    // factor ZERO are the two cases here where the draw adds no light of its own.
    struct Case {
        bool blend;
        VkBlendFactor src, dst;
        float scale;
        const char *why;
    } cases[] = {
        { false, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ZERO, 2, "an opaque draw lays down its own light" },
        { true, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, 2, "an additive draw adds light" },
        { true, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, 2, "a blend mixes its light in" },
        { true, VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ZERO, 1, "a filter multiplies the scaled frame" },
        { true, VK_BLEND_FACTOR_ZERO, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, 1, "a darkening keeps a share of the frame" },
    };
    for (const Case &c : cases) {
        vkDrawState_t state;
        state.blend = c.blend;
        state.srcBlend = c.src;
        state.dstBlend = c.dst;
        EXPECT_EQ(R_DrawColorScale(state, 2), c.scale) << c.why;
        EXPECT_EQ(R_DrawColorScale(state, 1), 1) << "a view that is not scaled scales nothing: " << c.why;
    }
}
