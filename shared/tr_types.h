// shared/tr_types.h — the records the client game, the UI, the host and the renderer pass each
// other: scene entities, the scene view, polygon vertices, tag orientations, mark fragments and
// the video description.
#pragma once
#include "shared/q_shared.h"

// Scene-entity shapes as the client game and the UI number them.
enum sceneShapeType_t {
    SHAPE_MODEL = 0,
    SHAPE_SPRITE = 2,
    SHAPE_BEAM = 3,
    SHAPE_RAIL_CORE = 4,
    SHAPE_RAIL_RINGS = 5,
    SHAPE_LIGHTNING = 6,
    SHAPE_PORTAL = 7,
    SHAPE_LINE = 9,
    SHAPE_ORIENTED_LINE = 10,
    SHAPE_TAPERED_LINE = 11,
    SHAPE_BEZIER = 12,
    SHAPE_CYLINDER = 13,
    SHAPE_ELECTRICITY = 14,
};

// The same shapes as the renderer numbers them; the host converts on the way in.
enum renderShapeType_t {
    RSHAPE_MODEL = 0,
    RSHAPE_SPRITE = 1,
    RSHAPE_ORIENTED_QUAD = 2,
    RSHAPE_SPRITE_ALT = 3,
    RSHAPE_BEAM = 4,
    RSHAPE_RAIL_CORE = 5,
    RSHAPE_RAIL_RINGS = 6,
    RSHAPE_LIGHTNING = 7,
    RSHAPE_PORTAL = 8,
    RSHAPE_LINE = 9,
    RSHAPE_ORIENTED_LINE = 10,
    RSHAPE_TAPERED_LINE = 11,
    RSHAPE_BEZIER = 12,
    RSHAPE_CYLINDER = 13,
    RSHAPE_ELECTRICITY = 14,
};

// Render flags of a scene entity.
enum {
    RF_THIRD_PERSON = 0x2,    // drawn only in portal views
    RF_FIRST_PERSON = 0x4,    // not drawn in portal views
    RF_NO_FOG = 0x20,
};

// A scene entity as the client game and the UI build it: 152 bytes.
struct refEntity {
    int reType;               // the shape: sceneShapeType_t here, renderShapeType_t in the renderer's
    int renderFlags;
    int model;                // models only
    vec3_t lightingOrigin;    // models only
    float shadowPlane;
    vec3_t axis[3];
    int nonNormalizedAxes;
    vec3_t origin;            // position; start of lines; base of the cylinder
    int frame;
    vec3_t oldOrigin;         // end of lines, Bezier and bolt
    int oldFrame;
    float backLerp;
    int skinNum;
    int customSkin;
    int customShader;         // shader of every generated shape
    byte shaderRGBA[4];
    float shaderTexCoord[2];
    float shaderTime;
    // 132..151: per shape. A sprite keeps its radius at 144 and its rotation at 148.
    float shapeParams[5];
};

// A scene entity as the renderer keeps it: 160 bytes, identical to refEntity in bytes 0..151.
// For a sprite the rotation is at 132 and the radius at 136; a cylinder's wrap flag is the int
// at 152.
struct renderRefEntity {
    int reType;               // the shape: sceneShapeType_t here, renderShapeType_t in the renderer's
    int renderFlags;
    int model;                // models only
    vec3_t lightingOrigin;    // models only
    float shadowPlane;
    vec3_t axis[3];
    int nonNormalizedAxes;
    vec3_t origin;            // position; start of lines; base of the cylinder
    int frame;
    vec3_t oldOrigin;         // end of lines, Bezier and bolt
    int oldFrame;
    float backLerp;
    int skinNum;
    int customSkin;
    int customShader;         // shader of every generated shape
    byte shaderRGBA[4];
    float shaderTexCoord[2];
    float shaderTime;
    float shapeParams[7];
};

enum {
    REFENTITY_MODULE_SIZE = 152,
    REFENTITY_RENDER_SIZE = 160,
    SPRITE_MODULE_RADIUS_OFS = 144,
    SPRITE_MODULE_ROTATION_OFS = 148,
    SPRITE_RENDER_ROTATION_OFS = 132,
    SPRITE_RENDER_RADIUS_OFS = 136,
};

static_assert(sizeof(refEntity) == REFENTITY_MODULE_SIZE, "the modules' scene entity");
static_assert(sizeof(renderRefEntity) == REFENTITY_RENDER_SIZE, "the renderer's scene entity");
static_assert(offsetof(refEntity, reType) == 0 && offsetof(refEntity, renderFlags) == 4 &&
              offsetof(refEntity, model) == 8 && offsetof(refEntity, axis) == 28 &&
              offsetof(refEntity, nonNormalizedAxes) == 64 && offsetof(refEntity, origin) == 68 &&
              offsetof(refEntity, frame) == 80 && offsetof(refEntity, oldOrigin) == 84 &&
              offsetof(refEntity, customShader) == 112 && offsetof(refEntity, shaderRGBA) == 116 &&
              offsetof(refEntity, shaderTexCoord) == 120 && offsetof(refEntity, shapeParams) == 132,
              "scene entity field offsets");
static_assert(offsetof(renderRefEntity, origin) == 68 && offsetof(renderRefEntity, oldOrigin) == 84 &&
              offsetof(renderRefEntity, customShader) == 112 && offsetof(renderRefEntity, shapeParams) == 132,
              "the renderer's record keeps the modules' offsets");

// The view a 3-D scene is drawn from: 112 bytes.
struct sceneView_t {
    int x, y, width, height;   // the rectangle in window pixels
    float fovX, fovY;          // degrees
    vec3_t viewOrigin;
    vec3_t viewAxis[3];
    int time;                  // ms, for shader animation
    int renderFlags;           // bit 0: no world
    byte areaMask[32];
};
static_assert(sizeof(sceneView_t) == 112, "scene view");
static_assert(offsetof(sceneView_t, viewOrigin) == 24 && offsetof(sceneView_t, time) == 72 &&
              offsetof(sceneView_t, areaMask) == 80, "scene view field offsets");

enum { SCENE_VIEW_NO_WORLD = 0x1 };

// One vertex of a scene polygon.
struct polyVert {
    vec3_t xyz;
    float st[2];
    byte modulate[4];   // R, G, B, A
};
static_assert(sizeof(polyVert) == 24, "polygon vertex");

// A model tag's place between two frames: 48 bytes.
struct tagOrientation_t {
    vec3_t origin;
    vec3_t axis[3];
};
static_assert(sizeof(tagOrientation_t) == 48, "tag orientation");

// One fragment of a clipped decal: a run of points in the caller's point buffer.
struct markFragment_t {
    int firstPoint;
    int numPoints;
};
static_assert(sizeof(markFragment_t) == 8, "mark fragment");

// The video description: 5196 bytes. The host fills the three texts and the size and aspect for
// the client game; the UI and the renderer read more of it.
struct glConfig {
    char rendererString[1024];
    char vendorString[1024];
    char versionString[1024];
    char extensionsString[2048];
    int maxTextureSize;
    int textureUnits;
    int colorBits;
    int depthBits;
    int stencilBits;
    int driverType;
    int hardwareType;
    int deviceSupportsGamma;
    int textureCompression;
    int textureEnvAdd;
    int vidWidth;
    int vidHeight;
    float windowAspect;
    int displayFrequency;
    int isFullscreen;
    int stereoEnabled;
    int smpActive;
    int reserved[2];
};
static_assert(sizeof(glConfig) == 5196, "video description");
static_assert(offsetof(glConfig, vendorString) == 1024 && offsetof(glConfig, versionString) == 2048,
              "the three texts come first");
static_assert(offsetof(glConfig, vidHeight) == offsetof(glConfig, vidWidth) + 4 &&
              offsetof(glConfig, windowAspect) == offsetof(glConfig, vidWidth) + 8,
              "width, height and aspect are consecutive");

// A font as the renderer registers it from "fonts/fontImage_<size>.dat": 256 glyphs, each a
// rectangle of a glyph picture named by its shader, then the scale and the font's name. The file
// holds the same fields in this order, little-endian, 20548 bytes in all.
enum { GLYPHS_PER_FONT = 256, GLYPH_SHADER_NAME = 32, FONT_FILE_BYTES = 20548 };
struct glyphInfo_t {
    int height, top, bottom, pitch, xSkip, imageWidth, imageHeight;
    float s, t, s2, t2;
    int glyph;                          // the shader handle, given at registration
    char shaderName[GLYPH_SHADER_NAME];
};
struct fontInfo_t {
    glyphInfo_t glyphs[GLYPHS_PER_FONT];
    float glyphScale;
    char name[MAX_QPATH];
};
static_assert(sizeof(glyphInfo_t) == 80 && sizeof(fontInfo_t) == FONT_FILE_BYTES, "the font record and its file");
