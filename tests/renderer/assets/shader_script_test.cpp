// Shader scripts: every keyword of the subset read into its record, names by case and without
// extension, the first-definition rule within and across files, damaged scripts, the loader with
// its repair hook, and the implicit materials.
#include "renderer/assets/shader_script.h"

#include "asset_fixture.h"

#include <functional>

namespace {

// Feeds small shader scripts, mostly written as text in the tests, to the parser and checks the
// material and stage records and the warnings that come out. The usual path is a PrintCapture set
// up first, ParseOne filling a library, and MustFind fetching a material from it for comparison.
// When a name is absent, MustFind records a failure and hands back an empty material, so the
// caller goes on. The material it finds belongs to the library, which has to outlive the
// reference. The loader test works on script files through the AssetFsTest fixture instead.
const shaderMaterial_t &MustFind(const shaderLibrary_t &lib, const char *name) {
    const shaderMaterial_t *m = ShaderScript_Find(lib, name);
    if (!m) {
        ADD_FAILURE() << "no material " << name;
        // Static, because the returned reference outlives this call. ADD_FAILURE marks the test as
        // failed without ending it; a fatal assertion could not be used in a function that returns
        // a value.
        static shaderMaterial_t none;
        return none;
    }
    return *m;
}

// Drops the count that ShaderScript_ParseText returns, so a test that needs it calls the parser
// directly. The length goes along with the pointer, which lets a script hold a NUL byte.
shaderLibrary_t ParseOne(const std::string &text, const char *file = "scripts/test.shader") {
    shaderLibrary_t lib;
    ShaderScript_ParseText(lib, file, text.data(), text.size());
    return lib;
}

} // namespace

TEST(ShaderScript, MaterialKeywords) {
    // Has to stand before the parse, whose output it collects.
    PrintCapture print;
    shaderLibrary_t lib = ParseOne(R"(
// a comment line
textures/base/Wall   /* a block
                        comment */
{
    qer_editorimage textures/base/wall.tga
    q3map_lightimage textures/base/wall_glow.tga
    cull none
    sort additive
    nomipmaps
    polygonOffset
    surfaceparm trans
    surfaceparm nodraw
    surfaceparm water
    deformVertexes wave 100 sin 1 2 0.5 3
    deformVertexes move 0 0 4 triangle 0 1 0 0.25
    deformVertexes autosprite2
    skyParms env/sky - -
    fogParms ( 0.25 0.5 1 ) 300
}
other
{
    cull back
    sort 7
    nopicmip
    surfaceparm sky
}
)");
    EXPECT_EQ(print.text(), "") << "editor and compiler keywords are not warned about";
    const shaderMaterial_t &m = MustFind(lib, "textures/base/wall");
    // The record keeps the name as the script spells it, although the lookup above used lower
    // case.
    EXPECT_EQ(m.name, "textures/base/Wall");
    EXPECT_EQ(m.line, 3);
    EXPECT_EQ(m.cull, CULL_NONE);
    // The word additive stands for sort value 9; the second material gives its number directly.
    EXPECT_EQ(m.sort, 9);
    // The script does not say nopicmip here: nomipmaps implies it. The reverse does not hold, as
    // the second material shows below.
    EXPECT_TRUE(m.noMipMaps && m.noPicMip && m.polygonOffset);
    // The surfaceparm lines add up instead of replacing each other, and they land in two fields:
    // trans and water among the contents, nodraw among the surface flags.
    EXPECT_EQ(m.contentFlags, SHADER_CONTENTS_TRANSLUCENT | SHADER_CONTENTS_WATER);
    EXPECT_EQ(m.surfaceFlags, SHADER_SURF_NODRAW);
    ASSERT_EQ(m.deforms.size(), 3u);
    EXPECT_EQ(m.deforms[0].type, DEFORM_WAVE);
    // The script's 100 is a divisor, stored as its reciprocal 1 / 100 = 0.01. This is why the
    // damaged scripts include a wave deform with 0.
    EXPECT_FLOAT_EQ(m.deforms[0].spread, 0.01f);
    EXPECT_EQ(m.deforms[0].wave.func, GF_SIN);
    EXPECT_FLOAT_EQ(m.deforms[0].wave.frequency, 3);
    EXPECT_EQ(m.deforms[1].type, DEFORM_MOVE);
    // The three numbers of the movement come first and the wave follows them, so index 2 is the 4
    // of "0 0 4".
    EXPECT_FLOAT_EQ(m.deforms[1].values[2], 4);
    EXPECT_EQ(m.deforms[1].wave.func, GF_TRIANGLE);
    EXPECT_EQ(m.deforms[2].type, DEFORM_AUTOSPRITE2);
    EXPECT_TRUE(m.hasSky);
    EXPECT_EQ(m.skyFarBox, "env/sky");
    EXPECT_EQ(m.skyNearBox, "-");
    // A dash in place of the cloud height leaves 512, whereas a dash for the near box is kept as
    // text.
    EXPECT_FLOAT_EQ(m.cloudHeight, 512);
    EXPECT_TRUE(m.hasFog);
    EXPECT_FLOAT_EQ(m.fogColor[1], 0.5f);
    EXPECT_FLOAT_EQ(m.fogDepthForOpaque, 300);

    const shaderMaterial_t &o = MustFind(lib, "OTHER");
    EXPECT_EQ(o.cull, CULL_BACK);
    EXPECT_EQ(o.sort, 7);
    EXPECT_TRUE(o.noPicMip && !o.noMipMaps);
    EXPECT_EQ(o.surfaceFlags, SHADER_SURF_SKY);
}

TEST(ShaderScript, StageKeywords) {
    PrintCapture print;
    shaderLibrary_t lib = ParseOne(R"(
m
{
    {
        map $lightmap
    }
    {
        clampMap textures/a/b.tga
        blendFunc GL_DST_COLOR GL_ONE_MINUS_DST_ALPHA
        rgbGen wave inversesawtooth 0 1 0.5 2
        alphaGen const 0.5
        tcGen environment
        tcMod scroll 1 -2
        tcMod rotate 30
        tcMod scale 2 3
        tcMod turb 0 0.1 0.2 4
    }
    {
        animMap 7.5 a/1 a/2 a/3
        blendFunc add
        rgbGen const ( 0.1 0.2 0.3 )
        tcMod stretch square 1 2 3 4
        tcMod transform 1 2 3 4 5 6
        depthWrite
        depthFunc equal
        alphaFunc GE128
    }
    {
        map $whiteimage
        rgbGen identityLighting
    }
}
)");
    EXPECT_EQ(print.text(), "");
    const shaderMaterial_t &m = MustFind(lib, "m");
    ASSERT_EQ(m.stages.size(), 4u);
    const shaderStage_t &lm = m.stages[0], &a = m.stages[1], &b = m.stages[2], &w = m.stages[3];
    EXPECT_EQ(lm.imageKind, STAGE_IMAGE_LIGHTMAP);
    // The script has no tcGen line here; naming $lightmap as the picture selects the lightmap
    // coordinates by itself.
    EXPECT_EQ(lm.tcGen, TCGEN_LIGHTMAP);
    EXPECT_EQ(lm.srcBlend, BLEND_NONE) << "a stage without blendFunc is opaque";

    EXPECT_EQ(a.images, std::vector<std::string>{"textures/a/b.tga"});
    EXPECT_TRUE(a.clamp);
    EXPECT_EQ(a.srcBlend, BLEND_DST_COLOR);
    EXPECT_EQ(a.dstBlend, BLEND_ONE_MINUS_DST_ALPHA);
    EXPECT_EQ(a.rgbGen, CGEN_WAVE);
    EXPECT_EQ(a.rgbWave.func, GF_INVERSE_SAWTOOTH);
    // Wave numbers come as base, amplitude, phase and frequency: here 0, 1, 0.5 and 2.
    EXPECT_FLOAT_EQ(a.rgbWave.phase, 0.5f);
    EXPECT_EQ(a.alphaGen, CGEN_CONST);
    EXPECT_FLOAT_EQ(a.constAlpha, 0.5f);
    EXPECT_EQ(a.tcGen, TCGEN_ENVIRONMENT);
    // Texture modifications keep the order of the script, which the indexes below rely on.
    ASSERT_EQ(a.texMods.size(), 4u);
    EXPECT_EQ(a.texMods[0].type, TMOD_SCROLL);
    EXPECT_FLOAT_EQ(a.texMods[0].values[1], -2);
    EXPECT_EQ(a.texMods[1].type, TMOD_ROTATE);
    EXPECT_EQ(a.texMods[2].type, TMOD_SCALE);
    EXPECT_EQ(a.texMods[3].type, TMOD_TURB);
    // turb takes its four wave numbers without a wave form in front, so the last one, 4, is the
    // frequency.
    EXPECT_FLOAT_EQ(a.texMods[3].wave.frequency, 4);

    EXPECT_EQ(b.images, (std::vector<std::string>{"a/1", "a/2", "a/3"}));
    // The first parameter of animMap is the frequency; the pictures start after it.
    EXPECT_FLOAT_EQ(b.animFrequency, 7.5f);
    EXPECT_EQ(b.srcBlend, BLEND_ONE);
    EXPECT_EQ(b.dstBlend, BLEND_ONE);
    EXPECT_EQ(b.rgbGen, CGEN_CONST);
    EXPECT_FLOAT_EQ(b.constColor[2], 0.3f);
    ASSERT_EQ(b.texMods.size(), 2u);
    EXPECT_EQ(b.texMods[0].wave.func, GF_SQUARE);
    // transform fills six slots, and 6 is the last number on its line.
    EXPECT_FLOAT_EQ(b.texMods[1].values[5], 6);
    EXPECT_TRUE(b.depthWrite);
    EXPECT_EQ(b.depthFunc, DFUNC_EQUAL);
    EXPECT_EQ(b.alphaFunc, AFUNC_GE128);

    EXPECT_EQ(w.imageKind, STAGE_IMAGE_WHITE);
    EXPECT_EQ(w.rgbGen, CGEN_IDENTITY_LIGHTING);
}

TEST(ShaderScript, NamedBlendsAndColourGenerators) {
    // The three short names stand for pairs of factors, and the GL names are read without regard
    // to case. The output is not compared here, as the last row is expected to warn.
    struct Blend { const char *text; blendFactor_t src, dst; } blends[] = {
        {"add", BLEND_ONE, BLEND_ONE},
        {"filter", BLEND_DST_COLOR, BLEND_ZERO},
        {"blend", BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA},
        {"gl_src_alpha_saturate GL_SRC_COLOR", BLEND_SRC_ALPHA_SATURATE, BLEND_SRC_COLOR},
        {"GL_ONE GL_DST_COLOR", BLEND_ONE, BLEND_ONE},   // not a destination factor: GL_ONE, warned
    };
    for (const Blend &c : blends) {
        shaderLibrary_t lib = ParseOne(std::string("m\n{\n{\nmap x\nblendFunc ") + c.text + "\n}\n}\n");
        // at(0) throws when there is no stage, so the test fails at this point even if MustFind
        // gave back its empty material, which has none to index.
        const shaderStage_t &s = MustFind(lib, "m").stages.at(0);
        EXPECT_EQ(s.srcBlend, c.src) << c.text;
        EXPECT_EQ(s.dstBlend, c.dst) << c.text;
    }
    struct Gen { const char *text; colorGen_t gen; } gens[] = {
        {"identity", CGEN_IDENTITY}, {"identityLighting", CGEN_IDENTITY_LIGHTING}, {"vertex", CGEN_VERTEX},
        {"exactVertex", CGEN_EXACT_VERTEX}, {"wave sin 0 1 0 1", CGEN_WAVE}, {"entity", CGEN_ENTITY}, {"lightingDiffuse", CGEN_LIGHTING_DIFFUSE},
    };
    // Seven generators under two keywords make 14 scripts, each with its own capture, so a warning
    // is tied to one combination.
    for (const Gen &c : gens)
        for (const char *which : {"rgbGen", "alphaGen"}) {
            PrintCapture print;
            shaderLibrary_t lib = ParseOne(std::string("m\n{\n{\nmap x\n") + which + " " + c.text + "\n}\n}\n");
            const shaderStage_t &s = MustFind(lib, "m").stages.at(0);
            // Both keywords use the same generator type but fill separate fields, so the keyword
            // picks the one to compare.
            EXPECT_EQ(std::string(which) == "rgbGen" ? s.rgbGen : s.alphaGen, c.gen) << which << " " << c.text;
            EXPECT_EQ(print.text(), "") << which << " " << c.text;
        }
}

TEST(ShaderScript, SurfaceParmTable) {
    // Each word belongs to one of the two fields; the 0 in its row checks that the other stays
    // untouched.
    struct Case { const char *parm; int contents, surface; } cases[] = {
        {"water", SHADER_CONTENTS_WATER, 0},
        {"lava", SHADER_CONTENTS_LAVA, 0},
        {"playerclip", SHADER_CONTENTS_PLAYERCLIP, 0},
        {"nonsolid", 0, SHADER_SURF_NONSOLID},
        {"ladder", SHADER_CONTENTS_LADDER, 0},
        {"fog", SHADER_CONTENTS_FOG, 0},
        {"nolightmap", 0, SHADER_SURF_NOLIGHTMAP},
        {"metalsteps", 0, SHADER_SURF_METALSTEPS},
        {"noimpact", 0, SHADER_SURF_NOIMPACT},
        {"nodrop", SHADER_CONTENTS_NODROP, 0},
    };
    for (const Case &c : cases) {
        shaderLibrary_t lib = ParseOne(std::string("m\n{\nsurfaceparm ") + c.parm + "\n}\n");
        const shaderMaterial_t &m = MustFind(lib, "m");
        EXPECT_EQ(m.contentFlags, c.contents) << c.parm;
        EXPECT_EQ(m.surfaceFlags, c.surface) << c.parm;
    }
}

TEST(ShaderScript, NamesIgnoreCaseAndExtensionAndTheFirstDefinitionWins) {
    shaderLibrary_t lib;
    const std::string first = "Textures/A/B.tga\n{\nsort 1\n}\ntextures/a/b\n{\nsort 2\n}\n";
    const std::string second = "TEXTURES/A/B\n{\nsort 3\n}\nnew\n{\n}\n";
    // The result counts materials added. The two definitions in this script differ by case and
    // extension alone, so they share a name and the later one is not counted. Of the second
    // script, just the one called new is added.
    EXPECT_EQ(ShaderScript_ParseText(lib, "scripts/one.shader", first.data(), first.size()), 1);
    EXPECT_EQ(ShaderScript_ParseText(lib, "scripts/two.shader", second.data(), second.size()), 1);
    // Case and extension are ignored on the asking side too: even .jpg, which neither script
    // mentions, leads to the material.
    for (const char *asked : {"textures/a/b", "TEXTURES/a/B", "textures/a/b.jpg", "textures/a/b.TGA"}) {
        const shaderMaterial_t &m = MustFind(lib, asked);
        EXPECT_EQ(m.sort, 1) << asked << ": the first definition read wins";
        EXPECT_EQ(m.file, "scripts/one.shader");
    }
    EXPECT_NE(ShaderScript_Find(lib, "new"), nullptr);
    // The leading part of a name is not a match.
    EXPECT_EQ(ShaderScript_Find(lib, "textures/a"), nullptr);
    EXPECT_EQ(ShaderScript_Find(lib, nullptr), nullptr);
}

TEST(ShaderScript, DamagedScripts) {
    // 70 characters against a limit of 63. The table below keeps the pointer from c_str(), so the
    // string has to live as long as the table.
    static const std::string longName(70, 'x');
    struct Case {
        std::string text;
        std::vector<const char *> present, absent;
        std::vector<std::string> warnings;   // each must appear in the output
        const char *why;
    } cases[] = {
        {"m\n{\n  frobnicate 1 2\n  cull none\n}\n", {"m"}, {}, {"test.shader line 3", "frobnicate"},
         "an unknown keyword is warned with its line and skipped with its parameters"},
        {"m\n{\n{\nmap x\nsparkle a b\nblendFunc add\n}\n}\n", {"m"}, {}, {"line 5", "sparkle"},
         "an unknown stage keyword is skipped, the next line still read"},
        {"m\n{\n{\nblendFunc\nrgbGen vertex\n}\n}\n", {"m"}, {}, {"line 4", "missing parameters"},
         "a keyword short of its parameters does not eat the next line"},
        {"m\n{\ncull none extra\n}\n", {"m"}, {}, {"line 3", "extra parameters"}, "extra parameters"},
        {"good\n{\n}\nbad\n{\n{\nmap x\n", {"good"}, {"bad"}, {"ends with the file"},
         "a material the file cuts short is dropped, earlier ones kept"},
        {"}\ngood\n{\n}\n", {"good"}, {}, {"line 1", "'}'"}, "a stray brace at the top"},
        {"{\n cull none\n}\ngood\n{\n}\n", {"good"}, {}, {"'{'"}, "a block without a name is skipped whole"},
        {"lonely\ngood\n{\n}\n", {}, {"lonely"}, {"not followed by '{'"}, "a name without a block"},
        {"m\n{\n{\n{\nmap y\n}\nmap x\n}\n}\n", {"m"}, {}, {"inside a stage"}, "a block inside a stage"},
        {"m\n{\ndeformVertexes wave 0 sin 0 1 0 1\n}\n", {"m"}, {}, {"division of 0"}, "a wave deform dividing by 0"},
        {"m\n{\n/* never closed\n}\n", {}, {"m"}, {"ends with the file"}, "an unclosed comment"},
        {"m\n{\nsort \"additive\n}\n", {}, {"m"}, {"ends with the file"}, "an unclosed quote"},
        {std::string("m\n{\n}\nn\n{\n}\n").replace(5, 1, std::string(1, '\0')), {"m"}, {"n"}, {},
         "a NUL in the text ends it there"},
        {longName + "\n{\n}\ngood\n{\n}\n", {"good"}, {longName.c_str()}, {"longer than 63"},
         "a name too long for the game's paths"},
        {"m\n{\nsurfaceparm shiny\ncull sideways\nsort whenever\n}\n", {"m"}, {},
         {"surfaceparm 'shiny'", "cull 'sideways'", "sort 'whenever'"}, "unknown values of known keywords"},
        {"m\n{\n{\nmap x\nrgbGen wave wobble 0 1 0 1\ntcMod spin 3\ntcGen sphere\nalphaFunc GT1\ndepthFunc never\n}\n}\n",
         {"m"}, {}, {"wave form 'wobble'", "tcMod 'spin'", "tcGen 'sphere'", "alphaFunc 'GT1'", "depthFunc 'never'"},
         "unknown values inside a stage"},
    };
    for (const Case &c : cases) {
        PrintCapture print;
        shaderLibrary_t lib = ParseOne(c.text);
        for (const char *name : c.present)
            EXPECT_NE(ShaderScript_Find(lib, name), nullptr) << c.why << ": " << name;
        for (const char *name : c.absent)
            EXPECT_EQ(ShaderScript_Find(lib, name), nullptr) << c.why << ": " << name;
        // Each piece is looked for by itself and in no fixed order, so one script can be expected
        // to give several warnings.
        for (const std::string &w : c.warnings)
            EXPECT_NE(print.text().find(w), std::string::npos) << c.why << ": wanted \"" << w << "\" in\n" << print.text();
        // Where warnings are expected, the output must name the script file as well.
        if (!c.warnings.empty()) {
            EXPECT_NE(print.text().find("scripts/test.shader"), std::string::npos) << c.why;
        }
    }
}

TEST(ShaderScript, LimitsAndValuesThatWouldHarmTheBackEnd) {
    std::string text = "m\n{\n";
    // Ten stages against a limit of 8, each with five tcMod lines.
    for (int i = 0; i < 10; i++)
        text += "{\nmap s" + std::to_string(i) + "\ntcMod scroll 1 1\ntcMod scroll 1 1\ntcMod scroll 1 1\n"
                "tcMod scroll 1 1\ntcMod scroll nan inf\n}\n";
    text += "deformVertexes autosprite\ndeformVertexes autosprite\ndeformVertexes autosprite\n"
            "deformVertexes autosprite\ncull none\n}\n";
    // Ten pictures after the frequency 1; the list must stop at SHADER_MAX_ANIM_FRAMES.
    text += "n\n{\n{\nanimMap 1 a b c d e f g h i j\n}\n}\n";
    PrintCapture print;
    shaderLibrary_t lib = ParseOne(text);
    const shaderMaterial_t &m = MustFind(lib, "m");
    // Going over a limit costs just the surplus: the lists hold exactly the maximum, and what
    // follows in the script is still read.
    EXPECT_EQ(m.stages.size(), size_t(SHADER_MAX_STAGES));
    EXPECT_EQ(m.stages[0].texMods.size(), size_t(SHADER_MAX_TEXMODS));
    EXPECT_EQ(m.deforms.size(), size_t(SHADER_MAX_DEFORMS));
    EXPECT_EQ(m.cull, CULL_NONE) << "the material goes on after the stages over the limit";
    EXPECT_EQ(MustFind(lib, "n").stages.at(0).images.size(), size_t(SHADER_MAX_ANIM_FRAMES));
    EXPECT_NE(print.text().find("more than 8 stages"), std::string::npos) << print.text();

    // Replaces the library that m belongs to, so the new values are checked through a fresh
    // reference.
    lib = ParseOne("m\n{\n{\nmap x\ntcMod scroll nan inf\nrgbGen const ( inf 1 -nan )\n}\nfogParms ( 1 1 1 ) inf\n}\n");
    const shaderMaterial_t &v = MustFind(lib, "m");
    // Picks the slots the script fills with nan, inf or -nan. constColor[1] is left out, as its 1
    // is an ordinary number.
    for (float f : {v.stages[0].texMods.at(0).values[0], v.stages[0].texMods.at(0).values[1],
                    v.stages[0].constColor[0], v.stages[0].constColor[2], v.fogDepthForOpaque})
        EXPECT_EQ(f, 0.0f) << "numbers that are not finite become 0";
}

class ShaderLoad : public AssetFsTest {};

TEST_F(ShaderLoad, ReadsEveryScriptInNameOrderThroughTheRepairHook) {
    // This file and A.shader both define shared, with sort 2 and sort 1, so the sort value found
    // later tells whose definition was kept.
    WriteText("scripts/b.shader", "shared\n{\nsort 2\n}\nfromB\n{\n}\n");
    WriteText("scripts/A.shader", "shared\n{\nsort 1\n}\nXX hidden\n{\n}\nXX\n");
    WriteText("scripts/c.shader", "fromC\n{\n}\n");
    // Lies in the same directory but lacks the .shader extension, so it must not be read.
    WriteText("scripts/notes.txt", "notAShader\n{\n}\n");
    Start();
    // A lambda without captures can still reach a static variable. Being static, the list would
    // keep its contents if the test ran again in the same process, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    shaderLibrary_t lib;
    // The hook gets each script's text before it is parsed, together with the bare file name, and
    // may change the text in place.
    int read = ShaderScript_LoadAll(lib, [](const char *fileName, char *text, size_t length) {
        seen.push_back(fileName);
        // The repairs comment a passage out in place: here the one between the two marks.
        std::string view(text, length);
        // find and rfind differ when the mark occurs more than once. view is a copy, so
        // overwriting the first mark in text does not disturb the search for the last one, and
        // replacing two bytes by two leaves the length as it was.
        if (std::string(fileName) == "A.shader" && view.find("XX") != view.rfind("XX")) {
            memcpy(text + view.find("XX"), "/*", 2);
            memcpy(text + view.rfind("XX"), "*/", 2);
        }
    });
    EXPECT_EQ(read, 3);
    // The names arrive sorted, not in the order the files were written, and without the scripts/
    // directory.
    EXPECT_EQ(seen, (std::vector<std::string>{"A.shader", "b.shader", "c.shader"}));
    EXPECT_EQ(MustFind(lib, "shared").sort, 1) << "A.shader sorts first without regard to case";
    EXPECT_NE(ShaderScript_Find(lib, "fromB"), nullptr);
    EXPECT_NE(ShaderScript_Find(lib, "fromC"), nullptr);
    EXPECT_EQ(ShaderScript_Find(lib, "notAShader"), nullptr);
    EXPECT_EQ(ShaderScript_Find(lib, "hidden"), nullptr) << "the hook's change is what gets parsed";
    EXPECT_EQ(print_.text(), "");
}

TEST(ShaderScript, ImplicitMaterials) {
    // The picture name is the same in each row, so the lightmap argument alone decides the form:
    // an index such as 3 gives two stages, the named constants give one.
    struct Case { int lightmap; size_t stages; colorGen_t rgbGen; blendFactor_t src, dst; const char *why; } cases[] = {
        {3, 2, CGEN_IDENTITY, BLEND_DST_COLOR, BLEND_ZERO, "world surface: the picture filtered over its lightmap"},
        {LIGHTMAP_2D, 1, CGEN_VERTEX, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, "2D: blended, vertex colours"},
        {LIGHTMAP_BY_VERTEX, 1, CGEN_EXACT_VERTEX, BLEND_NONE, BLEND_NONE, "vertex-lit world surface"},
        {LIGHTMAP_NONE, 1, CGEN_LIGHTING_DIFFUSE, BLEND_NONE, BLEND_NONE, "model without a lightmap"},
    };
    for (const Case &c : cases) {
        shaderMaterial_t m = ShaderScript_Implicit("models/x/skin.tga", c.lightmap);
        EXPECT_TRUE(m.implicit) << c.why;
        ASSERT_EQ(m.stages.size(), c.stages) << c.why;
        // The picture is the last stage in either form, since a lightmap stage goes before it.
        const shaderStage_t &pic = m.stages.back();
        EXPECT_EQ(pic.images, std::vector<std::string>{"models/x/skin.tga"}) << c.why;
        EXPECT_EQ(pic.rgbGen, c.rgbGen) << c.why;
        EXPECT_EQ(pic.srcBlend, c.src) << c.why;
        EXPECT_EQ(pic.dstBlend, c.dst) << c.why;
        // The lightmap is drawn first and the picture multiplies it: factors DST_COLOR and ZERO
        // give picture times lightmap, with nothing else added.
        if (c.stages == 2) {
            EXPECT_EQ(m.stages[0].imageKind, STAGE_IMAGE_LIGHTMAP);
            EXPECT_EQ(m.stages[0].tcGen, TCGEN_LIGHTMAP);
        }
    }
}

// The same scripts in every line-end style an editor writes, and in the layouts map makers use
// (braces on keyword lines, one-line stages, comments at line ends), read completely and silently.
TEST(ShaderScript, EveryLineEndStyleAndLayoutReadsWithoutLoss) {
    // Three spellings of the same three materials, so one set of checks fits them all. Lines end
    // in a plain \n here, which the loop below swaps for each style's own line end.
    const std::string layouts[] = {
        // one keyword a line, with the compiler's and the editor's keywords among them
        "// head comment\n"
        "textures/a/one\n{\n\tqer_editorimage textures/a/one.tga\n\tq3map_surfacelight 300\n\tlight 1\n"
        "\ttesssize 64\n\tsurfaceparm lightgrid\n\tsurfaceparm nomarks\n\tcull none // comment at the end\n"
        "\t{\n\t\tmap textures/a/one.tga\n\t\talphaFunc GE128\n\t}\n"
        "\t{\n\t\tmap $lightmap\n\t\tblendFunc filter\n\t}\n}\n"
        "textures/a/two\n{\n\t{\n\t\tmap textures/a/two.tga\n\t}\n}\n"
        "textures/a/three\n{\n\tsort additive\n}\n",
        // closing braces on the keyword's line, whole stages on one line
        "textures/a/one\n{\n\tqer_editorimage textures/a/one.tga\n\tcull none\n"
        "\t{ map textures/a/one.tga\n\t\talphaFunc GE128 }\n"
        "\t{ map $lightmap\n\t\tblendFunc filter }\n\tsurfaceparm nomarks }\n"
        "textures/a/two { { map textures/a/two.tga } }\n"
        "textures/a/three\n{\n\tsort additive }\n",
        // blank lines and trailing spaces, no line end at the end of the file
        "\n\n  textures/a/one  \n{\n\n\tcull none   \n\tsurfaceparm nomarks\n\t{\n\t\tmap textures/a/one.tga  \n"
        "\t\talphaFunc GE128\n\t}\n\n\t{\n\t\tmap $lightmap\n\t\tblendFunc filter\n\t}\n}\n\n"
        "textures/a/two\n{\n\t{\n\t\tmap textures/a/two.tga\n\t}\n}\ntextures/a/three\n{\n\tsort additive\n}",
    };
    struct Style { const char *end; const char *why; } styles[] = {
        {"\n", "LF"}, {"\r\n", "CRLF"}, {"\r", "a lone CR"},
    };
    for (size_t l = 0; l < std::size(layouts); l++) {
        for (const Style &style : styles) {
            std::string text;
            // Replaces each \n of the layout by the style's line end; three layouts in three
            // styles make nine scripts.
            for (char c : layouts[l])
                text += c == '\n' ? std::string(style.end) : std::string(1, c);
            PrintCapture print;
            shaderLibrary_t lib = ParseOne(text);
            const std::string where = std::string(style.why) + " in layout " + std::to_string(l);
            EXPECT_EQ(print.text(), "") << where;
            EXPECT_EQ(lib.materials.size(), 3u) << where;
            const shaderMaterial_t &one = MustFind(lib, "textures/a/one");
            EXPECT_EQ(one.cull, CULL_NONE) << where;
            // This is exact equality, so surfaceparm lightgrid in the first layout must not set a
            // surface flag.
            EXPECT_EQ(one.surfaceFlags, SHADER_SURF_NOMARKS) << where;
            EXPECT_EQ(one.stages.size(), 2u) << where;
            // The checks below index two stages. Skipping this one combination, instead of ending
            // the test, lets the others still report.
            if (one.stages.size() != 2u)
                continue;
            EXPECT_EQ(one.stages[0].images, std::vector<std::string>{"textures/a/one.tga"}) << where;
            EXPECT_EQ(one.stages[0].alphaFunc, AFUNC_GE128) << where;
            EXPECT_EQ(one.stages[1].imageKind, STAGE_IMAGE_LIGHTMAP) << where;
            EXPECT_EQ(one.stages[1].srcBlend, BLEND_DST_COLOR) << where;
            EXPECT_EQ(MustFind(lib, "textures/a/two").stages.size(), 1u) << where;
            EXPECT_EQ(MustFind(lib, "textures/a/three").sort, 9) << where;
        }
    }
    // Line numbers in messages count lines of every style alike.
    PrintCapture print;
    ParseOne("m\r{\r\n\r\tfrobnicate\r}\r");
    EXPECT_NE(print.text().find("line 4"), std::string::npos) << print.text();
}

// The whole shader language the map format's data uses, each form read into its record.
TEST(ShaderScript, TheWholeLanguageReadsIntoTheRecords) {
    using check_t = std::function<void(const shaderMaterial_t &)>;
    // body is placed between a material's braces and check looks at the record that results. The
    // checks return void, so a failed ASSERT leaves just that lambda and the loop goes on to the
    // next row.
    struct Case { const char *body; check_t check; } cases[] = {
        {"deformVertexes wave 50 sin 0 3 0 0.4", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_WAVE);
             // The divisor 50 is stored as 1 / 50 = 0.02.
             EXPECT_FLOAT_EQ(m.deforms[0].spread, 0.02f);
             EXPECT_FLOAT_EQ(m.deforms[0].wave.amplitude, 3);
             EXPECT_FLOAT_EQ(m.deforms[0].wave.frequency, 0.4f);
         }},
        {"deformVertexes normal 0.5 2", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_NORMAL);
             EXPECT_FLOAT_EQ(m.deforms[0].values[0], 0.5f);
             EXPECT_FLOAT_EQ(m.deforms[0].values[1], 2);
         }},
        {"deformVertexes bulge 3 6 1", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_BULGE);
             EXPECT_FLOAT_EQ(m.deforms[0].values[1], 6);
         }},
        {"deformVertexes move 0 0 3 sin 0 1 0 0.5", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_MOVE);
             EXPECT_FLOAT_EQ(m.deforms[0].values[2], 3);
             EXPECT_FLOAT_EQ(m.deforms[0].wave.frequency, 0.5f);
         }},
        {"deformVertexes autosprite", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_AUTOSPRITE);
         }},
        {"deformVertexes autoSprite2", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_AUTOSPRITE2);
         }},
        {"deformVertexes projectionShadow", [](const shaderMaterial_t &m) {
             ASSERT_EQ(m.deforms.size(), 1u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_PROJECTION_SHADOW);
         }},
        {"deformVertexes text0\ndeformVertexes text7", [](const shaderMaterial_t &m) {
             // Two lines make two deforms, and the digit at the end of the word chooses the type.
             ASSERT_EQ(m.deforms.size(), 2u);
             EXPECT_EQ(m.deforms[0].type, DEFORM_TEXT0);
             EXPECT_EQ(m.deforms[1].type, DEFORM_TEXT7);
         }},
        {"sort 6\ncull backSided\npolygonOffset", [](const shaderMaterial_t &m) {
             EXPECT_EQ(m.sort, 6);
             EXPECT_EQ(m.cull, CULL_BACK);
             EXPECT_TRUE(m.polygonOffset);
         }},
        {"portal", [](const shaderMaterial_t &m) {
             EXPECT_TRUE(m.portal);
             EXPECT_EQ(m.sort, 1) << "a portal sorts first";
         }},
        {"skyParms env/space 256 -\ncloudparms 384 full", [](const shaderMaterial_t &m) {
             EXPECT_TRUE(m.hasSky);
             EXPECT_EQ(m.skyFarBox, "env/space");
             // skyParms sets 256 first and cloudparms then overwrites it with 384.
             EXPECT_FLOAT_EQ(m.cloudHeight, 384) << "the later cloud height holds";
         }},
        {"fogparms ( 0.5 0.25 0.125 ) 512", [](const shaderMaterial_t &m) {
             EXPECT_TRUE(m.hasFog);
             EXPECT_FLOAT_EQ(m.fogColor[2], 0.125f);
             EXPECT_FLOAT_EQ(m.fogDepthForOpaque, 512);
         }},
        {"entityMergable", [](const shaderMaterial_t &m) { EXPECT_TRUE(m.entityMergable); }},
    };
    for (const Case &c : cases) {
        PrintCapture print;
        shaderLibrary_t lib = ParseOne(std::string("m\n{\n") + c.body + "\n}\n");
        // Most checks carry no message of their own, so the trace adds the script line to a
        // failure inside them.
        SCOPED_TRACE(c.body);
        EXPECT_EQ(print.text(), "");
        c.check(MustFind(lib, "m"));
    }
}

TEST(ShaderScript, EveryStageFormReadsIntoItsStage) {
    using check_t = std::function<void(const shaderStage_t &)>;
    // Works like the material table, one level deeper. Each body follows a map line for
    // textures/x.tga, which the detail and videoMap rows depend on.
    struct Case { const char *body; check_t check; } cases[] = {
        {"alphaFunc GT0", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaFunc, AFUNC_GT0); }},
        {"alphaFunc LT128", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaFunc, AFUNC_LT128); }},
        {"alphaFunc ge128", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaFunc, AFUNC_GE128); }},
        {"alphaGen lightingSpecular", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaGen, CGEN_LIGHTING_SPECULAR); }},
        {"alphaGen portal 512", [](const shaderStage_t &s) {
             EXPECT_EQ(s.alphaGen, CGEN_PORTAL);
             // The number after portal is the range; the next row leaves it out and gets 256.
             EXPECT_FLOAT_EQ(s.portalRange, 512);
         }},
        {"alphaGen portal", [](const shaderStage_t &s) {
             EXPECT_EQ(s.alphaGen, CGEN_PORTAL);
             EXPECT_FLOAT_EQ(s.portalRange, 256) << "the range is optional";
         }},
        {"alphaGen entity", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaGen, CGEN_ENTITY); }},
        {"alphaGen oneMinusEntity", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaGen, CGEN_ONE_MINUS_ENTITY); }},
        {"alphaGen vertex", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaGen, CGEN_VERTEX); }},
        {"alphaGen oneMinusVertex", [](const shaderStage_t &s) { EXPECT_EQ(s.alphaGen, CGEN_ONE_MINUS_VERTEX); }},
        {"alphaGen wave sin 0.5 0.5 0 1", [](const shaderStage_t &s) {
             EXPECT_EQ(s.alphaGen, CGEN_WAVE);
             // The alpha wave has a record apart from the one that rgbGen fills.
             EXPECT_FLOAT_EQ(s.alphaWave.base, 0.5f);
         }},
        {"alphaGen const 0.25", [](const shaderStage_t &s) {
             EXPECT_EQ(s.alphaGen, CGEN_CONST);
             EXPECT_FLOAT_EQ(s.constAlpha, 0.25f);
         }},
        {"rgbGen oneMinusVertex", [](const shaderStage_t &s) { EXPECT_EQ(s.rgbGen, CGEN_ONE_MINUS_VERTEX); }},
        {"rgbGen exactVertex", [](const shaderStage_t &s) { EXPECT_EQ(s.rgbGen, CGEN_EXACT_VERTEX); }},
        {"rgbGen lightingDiffuse", [](const shaderStage_t &s) { EXPECT_EQ(s.rgbGen, CGEN_LIGHTING_DIFFUSE); }},
        {"rgbGen entity", [](const shaderStage_t &s) { EXPECT_EQ(s.rgbGen, CGEN_ENTITY); }},
        {"rgbGen oneMinusEntity", [](const shaderStage_t &s) { EXPECT_EQ(s.rgbGen, CGEN_ONE_MINUS_ENTITY); }},
        {"rgbGen wave triangle 0.2 0.8 0 2", [](const shaderStage_t &s) {
             EXPECT_EQ(s.rgbGen, CGEN_WAVE);
             EXPECT_EQ(s.rgbWave.func, GF_TRIANGLE);
         }},
        {"rgbGen const ( 1 0.5 0 )", [](const shaderStage_t &s) {
             EXPECT_EQ(s.rgbGen, CGEN_CONST);
             EXPECT_FLOAT_EQ(s.constColor[1], 0.5f);
         }},
        {"tcGen environment", [](const shaderStage_t &s) { EXPECT_EQ(s.tcGen, TCGEN_ENVIRONMENT); }},
        {"tcGen lightmap", [](const shaderStage_t &s) { EXPECT_EQ(s.tcGen, TCGEN_LIGHTMAP); }},
        {"tcGen base", [](const shaderStage_t &s) { EXPECT_EQ(s.tcGen, TCGEN_BASE); }},
        {"tcGen vector ( 0.01 0 0 ) ( 0 0.02 0 )", [](const shaderStage_t &s) {
             EXPECT_EQ(s.tcGen, TCGEN_VECTOR);
             // Each bracketed triple fills one vector: the first has its value in slot 0, the
             // second in slot 1.
             EXPECT_FLOAT_EQ(s.tcGenVectors[0][0], 0.01f);
             EXPECT_FLOAT_EQ(s.tcGenVectors[1][1], 0.02f);
         }},
        {"tcMod turb 0 0.25 0 0.5", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 1u);
             EXPECT_EQ(s.texMods[0].type, TMOD_TURB);
             EXPECT_FLOAT_EQ(s.texMods[0].wave.amplitude, 0.25f);
         }},
        {"tcMod stretch sin 1 0.1 0 0.5", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 1u);
             EXPECT_EQ(s.texMods[0].type, TMOD_STRETCH);
             EXPECT_EQ(s.texMods[0].wave.func, GF_SIN);
         }},
        {"tcMod transform 1 0 0 1 0.5 0.25", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 1u);
             EXPECT_EQ(s.texMods[0].type, TMOD_TRANSFORM);
             EXPECT_FLOAT_EQ(s.texMods[0].values[4], 0.5f);
         }},
        {"tcMod scroll 0.5 -1", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 1u);
             EXPECT_FLOAT_EQ(s.texMods[0].values[1], -1);
         }},
        {"tcMod scale 4 2\ntcMod rotate 45", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 2u);
             EXPECT_EQ(s.texMods[0].type, TMOD_SCALE);
             EXPECT_EQ(s.texMods[1].type, TMOD_ROTATE);
             EXPECT_FLOAT_EQ(s.texMods[1].values[0], 45);
         }},
        {"tcMod entityTranslate", [](const shaderStage_t &s) {
             ASSERT_EQ(s.texMods.size(), 1u);
             EXPECT_EQ(s.texMods[0].type, TMOD_ENTITY_TRANSLATE);
         }},
        {"detail", [](const shaderStage_t &s) {
             EXPECT_TRUE(s.detail);
             EXPECT_EQ(s.images, std::vector<std::string>{"textures/x.tga"}) << "detail keeps the picture";
         }},
        {"videoMap intro.roq", [](const shaderStage_t &s) {
             EXPECT_EQ(s.imageKind, STAGE_IMAGE_VIDEO);
             // The list holds the film alone, so videoMap has taken the place of the picture set
             // by the map line.
             EXPECT_EQ(s.images, std::vector<std::string>{"intro.roq"});
         }},
    };
    for (const Case &c : cases) {
        PrintCapture print;
        shaderLibrary_t lib = ParseOne(std::string("m\n{\n{\nmap textures/x.tga\n") + c.body + "\n}\n}\n");
        SCOPED_TRACE(c.body);
        EXPECT_EQ(print.text(), "");
        const shaderMaterial_t &m = MustFind(lib, "m");
        // Fatal, because the check is handed the first stage by index.
        ASSERT_EQ(m.stages.size(), 1u);
        c.check(m.stages[0]);
    }
}
