// renderer/assets/shader_script.h — materials from the "scripts/*.shader" texts.
//
// Every script is parsed into material records, kept by name without regard to case (and
// without the name's extension, so "textures/a/b.tga" finds "textures/a/b"). Rule for names
// defined more than once: the first definition read wins. Scripts are read in the order of
// their file names (sorted without regard to case), and within a file from top to bottom; a
// later definition is skipped with a developer message naming both places.
//
// A bad script never stops the renderer: an unknown keyword is a warning with file and line and
// is skipped; a material whose text is broken (a missing brace) is a warning and is dropped, and
// the parse resumes after it. Editor and map-compiler keywords ("qer_...", "q3map_...", "light",
// "tesssize" and the like) are skipped without a word. Line ends may be LF, CRLF or a lone CR,
// and a closing brace may stand on a keyword's own line. Names without a script get an implicit material (ShaderScript_Implicit).
#pragma once
#include "shared/q_shared.h"

#include <string>
#include <unordered_map>
#include <vector>

enum {
    SHADER_MAX_STAGES = 8,
    SHADER_MAX_DEFORMS = 3,
    SHADER_MAX_TEXMODS = 4,
    SHADER_MAX_ANIM_FRAMES = 8,
};

// Lightmap index a material is built for, as the registration calls pass it.
enum {
    LIGHTMAP_2D = -4,            // pictures drawn on the screen
    LIGHTMAP_WHITEIMAGE = -3,
    LIGHTMAP_BY_VERTEX = -2,     // world surfaces lit by their vertex colours
    LIGHTMAP_NONE = -1,          // models and other 3-D surfaces without a lightmap
};

// Content and surface bits given by "surfaceparm", as the map format stores them.
enum shaderContents_t {
    SHADER_CONTENTS_SOLID = 0x1,
    SHADER_CONTENTS_LAVA = 0x8,
    SHADER_CONTENTS_SLIME = 0x10,
    SHADER_CONTENTS_WATER = 0x20,
    SHADER_CONTENTS_FOG = 0x40,
    SHADER_CONTENTS_LADDER = 0x80,
    SHADER_CONTENTS_AREAPORTAL = 0x8000,
    SHADER_CONTENTS_PLAYERCLIP = 0x10000,
    SHADER_CONTENTS_MONSTERCLIP = 0x20000,
    SHADER_CONTENTS_SHOTCLIP = 0x40000,
    SHADER_CONTENTS_ITEM = 0x80000,
    SHADER_CONTENTS_CLUSTERPORTAL = 0x100000,
    SHADER_CONTENTS_DONOTENTER = 0x200000,
    SHADER_CONTENTS_ORIGIN = 0x1000000,
    SHADER_CONTENTS_DETAIL = 0x8000000,
    SHADER_CONTENTS_STRUCTURAL = 0x10000000,
    SHADER_CONTENTS_TRANSLUCENT = 0x20000000,
    SHADER_CONTENTS_TRIGGER = 0x40000000,
    SHADER_CONTENTS_NODROP = int(0x80000000u),
};
enum shaderSurfaceFlags_t {
    SHADER_SURF_NODAMAGE = 0x1,
    SHADER_SURF_SLICK = 0x2,
    SHADER_SURF_SKY = 0x4,
    SHADER_SURF_NOIMPACT = 0x10,
    SHADER_SURF_NOMARKS = 0x20,
    SHADER_SURF_FLESH = 0x40,
    SHADER_SURF_NODRAW = 0x80,
    SHADER_SURF_HINT = 0x100,
    SHADER_SURF_NOLIGHTMAP = 0x400,
    SHADER_SURF_POINTLIGHT = 0x800,
    SHADER_SURF_METALSTEPS = 0x1000,
    SHADER_SURF_NOSTEPS = 0x2000,
    SHADER_SURF_NONSOLID = 0x4000,
    SHADER_SURF_LIGHTFILTER = 0x8000,
    SHADER_SURF_ALPHASHADOW = 0x10000,
    SHADER_SURF_NODLIGHT = 0x20000,
    SHADER_SURF_DUST = 0x40000,
};

enum genFunc_t { GF_NONE, GF_SIN, GF_SQUARE, GF_TRIANGLE, GF_SAWTOOTH, GF_INVERSE_SAWTOOTH, GF_NOISE };

struct waveForm_t {
    genFunc_t func = GF_NONE;
    float base = 0, amplitude = 0, phase = 0, frequency = 0;
};

// rgbGen and alphaGen; the two lists share their names, and a few are for alpha only.
enum colorGen_t {
    CGEN_IDENTITY,            // the default when the stage names no rgbGen / alphaGen
    CGEN_IDENTITY_LIGHTING,
    CGEN_VERTEX,
    CGEN_EXACT_VERTEX,
    CGEN_WAVE,
    CGEN_CONST,
    CGEN_ENTITY,
    CGEN_LIGHTING_DIFFUSE,
    CGEN_ONE_MINUS_VERTEX,
    CGEN_ONE_MINUS_ENTITY,
    CGEN_LIGHTING_SPECULAR,   // alphaGen: the highlight of the model light
    CGEN_PORTAL,              // alphaGen: fades with distance up to portalRange
};

enum texCoordGen_t { TCGEN_BASE, TCGEN_LIGHTMAP, TCGEN_ENVIRONMENT, TCGEN_VECTOR };

enum texModType_t {
    TMOD_SCROLL, TMOD_ROTATE, TMOD_SCALE, TMOD_TURB, TMOD_STRETCH, TMOD_TRANSFORM, TMOD_ENTITY_TRANSLATE,
};

struct texMod_t {
    texModType_t type = TMOD_SCROLL;
    float values[6] = {};   // scroll s t; rotate degrees a second; scale s t; transform m00 m01 m10 m11 t0 t1
    waveForm_t wave;        // turb (base, amplitude, phase, frequency) and stretch
};

enum blendFactor_t {
    BLEND_NONE,   // no blendFunc: the stage is opaque
    BLEND_ZERO, BLEND_ONE,
    BLEND_SRC_COLOR, BLEND_ONE_MINUS_SRC_COLOR,
    BLEND_DST_COLOR, BLEND_ONE_MINUS_DST_COLOR,
    BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA,
    BLEND_DST_ALPHA, BLEND_ONE_MINUS_DST_ALPHA,
    BLEND_SRC_ALPHA_SATURATE,
};

enum alphaFunc_t { AFUNC_NONE, AFUNC_GT0, AFUNC_LT128, AFUNC_GE128 };
enum depthFunc_t { DFUNC_LEQUAL, DFUNC_EQUAL };

// Where a stage's picture comes from: files, one of the two built-in images, or a movie.
enum stageImage_t { STAGE_IMAGE_FILE, STAGE_IMAGE_LIGHTMAP, STAGE_IMAGE_WHITE, STAGE_IMAGE_VIDEO };

struct shaderStage_t {
    stageImage_t imageKind = STAGE_IMAGE_FILE;
    std::vector<std::string> images;   // one for map / clampMap / videoMap, the frames of animMap
    float animFrequency = 0;           // animMap frames a second; 0 for a still picture
    bool clamp = false;                // clampMap: texture coordinates do not wrap
    blendFactor_t srcBlend = BLEND_NONE, dstBlend = BLEND_NONE;
    colorGen_t rgbGen = CGEN_IDENTITY;
    bool rgbGenGiven = false;          // named by the script: else the blend picks identity or identityLighting
    waveForm_t rgbWave;
    vec3_t constColor = {1, 1, 1};
    colorGen_t alphaGen = CGEN_IDENTITY;
    waveForm_t alphaWave;
    float constAlpha = 1;
    float portalRange = 256;           // alphaGen portal
    texCoordGen_t tcGen = TCGEN_BASE;
    vec3_t tcGenVectors[2] = {{0, 0, 0}, {0, 0, 0}};   // tcGen vector: s and t axes
    std::vector<texMod_t> texMods;
    bool depthWrite = false;           // depthWrite given: a blended stage still writes depth
    depthFunc_t depthFunc = DFUNC_LEQUAL;
    alphaFunc_t alphaFunc = AFUNC_NONE;
    bool detail = false;               // a detail layer, left out when r_detailTextures is 0
};

enum cullType_t { CULL_FRONT, CULL_BACK, CULL_NONE };

enum deformType_t {
    DEFORM_WAVE, DEFORM_NORMAL, DEFORM_BULGE, DEFORM_MOVE, DEFORM_AUTOSPRITE, DEFORM_AUTOSPRITE2,
    DEFORM_PROJECTION_SHADOW,
    DEFORM_TEXT0, DEFORM_TEXT1, DEFORM_TEXT2, DEFORM_TEXT3,   // in order: DEFORM_TEXT0 + n
    DEFORM_TEXT4, DEFORM_TEXT5, DEFORM_TEXT6, DEFORM_TEXT7,
};
enum { SHADER_MAX_DEFORM_TEXTS = 8 };

struct deformVertexes_t {
    deformType_t type = DEFORM_WAVE;
    float spread = 0;                  // wave: 1 / its division (a division of 0 is refused)
    float values[3] = {};              // bulge width, height, speed; move x, y, z; normal amplitude, frequency
    waveForm_t wave;                   // wave and move
};

struct shaderMaterial_t {
    std::string name;                  // as written in the script (or asked for, when implicit)
    std::string file;                  // script file; empty when implicit
    int line = 0;                      // line of the name in that file
    bool implicit = false;
    int lightmapIndex = LIGHTMAP_NONE; // implicit materials only
    cullType_t cull = CULL_FRONT;
    float sort = 0;                    // 0: not given, the back end decides from the stages
    bool noMipMaps = false, noPicMip = false;
    bool polygonOffset = false;
    bool portal = false;               // "portal": a mirror or a camera view is drawn through it
    bool entityMergable = false;
    int contentFlags = 0, surfaceFlags = 0;
    std::vector<deformVertexes_t> deforms;
    bool hasSky = false;
    std::string skyFarBox, skyNearBox;   // "-" when not given
    float cloudHeight = 0;             // skyParms' cloud height, or cloudParms' when it comes later
    bool hasFog = false;
    vec3_t fogColor = {0, 0, 0};
    float fogDepthForOpaque = 0;
    std::vector<shaderStage_t> stages;
};

// All materials defined by the scripts read so far.
struct shaderLibrary_t {
    std::unordered_map<std::string, shaderMaterial_t> materials;   // by ShaderScript_Key
};

// The key a name is kept under: lower case, without its extension.
std::string ShaderScript_Key(const char *name);

// Parses one script's text (fileName for messages). Materials whose name is already in the
// library are skipped. Returns the number of materials added.
int ShaderScript_ParseText(shaderLibrary_t &library, const char *fileName, const char *text, size_t length);

// Called with each script's bytes after it is read and before it is parsed, so the retail-data
// repairs can comment passages out in place. fileName is the bare name ("sky.shader").
typedef void (*shaderScriptFix_t)(const char *fileName, char *text, size_t length);

// Reads every "scripts/*.shader" through the file system, in the order of their names, and
// parses them into the library. Returns the number of scripts read.
int ShaderScript_LoadAll(shaderLibrary_t &library, shaderScriptFix_t fix = nullptr);

// The script's material for a name, or null when no script defines it.
const shaderMaterial_t *ShaderScript_Find(const shaderLibrary_t &library, const char *name);

// The material of a name without a script: one stage of the picture of that name, and for a
// world surface with a lightmap (index 0 or above) the lightmap below it:
//   index >= 0:  $lightmap, then the picture multiplied over it (blendFunc filter)
//   2D:          the picture, alpha-blended, coloured by the vertices
//   BY_VERTEX:   the picture coloured by the vertex colours as they are (exactVertex)
//   NONE, WHITE: the picture lit by the model lighting (lightingDiffuse)
shaderMaterial_t ShaderScript_Implicit(const char *name, int lightmapIndex);
