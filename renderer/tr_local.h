// renderer/tr_local.h — the renderer front end's own state, shared by its source files only:
// the image, shader, skin and model registries, the world, the scene lists and the frame's
// command list that the Vulkan back end replays at the end of the frame, on the main thread or
// on the render thread (r_smp).
#pragma once
#include "engine/cm/bsp_format.h"
#include "renderer/assets/image.h"
#include "renderer/assets/md3.h"
#include "renderer/assets/shader_script.h"
#include "renderer/assets/skin.h"
#include "renderer/tr_diag.h"
#include "renderer/tr_public.h"
#include "renderer/vk/vk_backend.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The renderer's copy of the engine's services, taken at every exchange.
extern render_import_t ri;

void R_Printf(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void R_Error(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
const char *R_CvarString(const char *name);   // "" when the engine cannot say
// r_textureMode: the filter a mode's name asks for (GL_NEAREST, GL_LINEAR and the four
// GL_<filter>_MIPMAP_<filter> names, in any case); false for a name that is none of them.
bool R_TextureModeFilter(const char *mode, vkTextureFilter_t &filter);
// Brings the pictures' filter in line with r_textureMode when it has changed; between frames.
void R_ApplyTextureMode();
int R_CvarInt(const char *name);
int R_Milliseconds();                         // the engine's clock, for 2-D shader time

enum {
    MAX_REFENTITIES = 4095,
    MAX_POLYS = 600,        // the least r_maxpolys and r_maxpolyverts are raised to
    MAX_POLYVERTS = 3000,
    MAX_DLIGHTS = 32,
    MAX_SHADERS = 4096,
    MAX_MODELS = 1024,
    MAX_SKINS = 1024,
    MAX_VIDEO_HANDLES = 16,
    THUMBNAIL_SIZE = 256,
};

// Capture requests served after the next frame that reached the GPU.
enum { CAPTURE_TGA = 0x1, CAPTURE_JPEG = 0x2, CAPTURE_BMP = 0x4, CAPTURE_BMP_CLIPBOARD = 0x8, CAPTURE_VIDEO = 0x10, CAPTURE_THUMBNAIL = 0x20 };

// ---- diagnostics (tr_diag.cpp)

void R_NoteDeviceLost(const char *callText);   // the back end's first report of an episode
void R_BackendStarted(const VkPhysicalDeviceProperties &props);

// ---- images (tr_image.cpp)

enum imageFlags_t {
    IMG_MIPMAP = 0x1,
    IMG_PICMIP = 0x2,     // subject to r_picmip
    IMG_NOSCALE = 0x4,    // keeps its own size (pictures, lightmaps, movie frames)
    IMG_NOGAMMA = 0x8,    // shown as it comes (movie frames), not through r_gamma
};

// r_gamma, done in software: the display's gamma curve is put into every picture as it is made,
// so a new value shows once the pictures are made again (a video restart). 0.5 .. 3; 1 leaves
// the pixels as they are.
void R_SetGammaTable(float gamma);
byte R_Gamma(byte value);

struct image_t {
    std::string name;
    int flags = 0;
    int width = 0, height = 0;               // as the file had it
    int uploadWidth = 0, uploadHeight = 0;
    vkImage_t *vk = nullptr;
};

void R_InitImages();
void R_DeleteImages();
// Finds or loads a picture by its game path; null when no file of that name can be read.
image_t *R_FindImageFile(const char *name, int flags);
// Makes an image of RGBA pixels, top row first; counts it in the registration statistics.
image_t *R_CreateImage(const char *name, const byte *rgba, int width, int height, int flags);
// The same of a decoded picture handed over, which the back end may keep rather than copy.
image_t *R_CreateImage(const char *name, imageRGBA_t &&picture, int flags);
// What the picture files found since the last call cost: reading and decoding them, and making
// their images; the figures start again from 0.
struct pictureTimes_t {
    uint32_t count = 0;
    double decodeSeconds = 0, uploadSeconds = 0;
};
pictureTimes_t R_TakePictureTimes();
std::string R_ImageKey(const char *name);   // the name pictures are found by: case does not matter

// While one lives, the pictures named (as R_FindImageFile will be asked for them, in that order)
// are read ahead on this thread and decoded on worker threads; R_FindImageFile takes them from
// it. One at a time: a second made while one lives does nothing, and so does one for a handful
// of pictures. Pictures never asked for are dropped when it ends.
struct picturePrefetchState_t;
class picturePrefetch_t {
public:
    explicit picturePrefetch_t(std::vector<std::string> names);
    ~picturePrefetch_t();
    picturePrefetch_t(const picturePrefetch_t &) = delete;
    picturePrefetch_t &operator=(const picturePrefetch_t &) = delete;

private:
    std::unique_ptr<picturePrefetchState_t> state_;
};
// The picture read ahead under key, waited for: false when none was (the caller loads it
// itself); else *loaded says whether it decoded, and *seconds what its reading and decoding took.
bool R_TakePrefetchedPicture(const std::string &key, imageRGBA_t &picture, bool *loaded, double *seconds);
void R_AddUploadTime(double seconds);   // the wait for the uploads still on their way
// The bytes an upload of w x h takes, with every mip level when mipmapped.
uint32_t R_ImageUploadBytes(int w, int h, bool mipmap);

// ---- shaders (tr_shader.cpp)

struct stage_t {
    shaderStage_t def;                  // the script's stage as parsed
    std::vector<image_t *> images;      // one, or the animMap frames; empty for $lightmap
    bool lightmap = false;              // draws the surface's lightmap
    int videoHandle = -1;               // videoMap: the cinematic slot of its movie, -1 none
    vkDrawState_t state;
};

struct shader_t {
    std::string name;
    int index = 0;
    int lightmapIndex = LIGHTMAP_NONE;
    float sort = 0;
    cullType_t cull = CULL_FRONT;
    bool polygonOffset = false;
    bool sky = false;
    bool portal = false;                // a mirror or a camera's view is drawn through it
    bool defaultShader = false;         // no definition and no picture: drawn as the default
    int surfaceFlags = 0, contentFlags = 0;
    std::vector<stage_t> stages;
    std::vector<deformVertexes_t> deforms;
    image_t *skyBox[6] = {};            // skyParms' far box: rt, bk, lf, ft, up, dn; none for "-"
    image_t *skyNearBox[6] = {};        // skyParms' near box, blended over the clouds; none for "-"
    float cloudHeight = 0;              // the height of the dome the sky's stages are drawn on
    // The first two stages are a lightmap and a picture multiplied over each other: drawn in one
    // pass, the picture's stage (foldedPicture, 0 or 1) with the lightmap beside it. -1: none.
    int foldedPicture = -1;
    int remappedTo = 0;                 // RE_RemapShader: draw this shader instead (0: itself)
    float remapTimeOffset = 0;
};

enum shaderSort_t {
    SS_PORTAL = 1,
    SS_ENVIRONMENT = 2,
    SS_OPAQUE = 3,
    SS_DECAL = 4,
    SS_SEE_THROUGH = 5,
    SS_BANNER = 6,
    SS_FOG = 7,              // a fog volume's own face: no stages, only the fog's blend
    SS_UNDERWATER = 8,
    SS_BLEND0 = 9,
    SS_NEAREST = 16,
};

void R_InitShaders();
void R_DeleteShaders();
// The stage of the shader's picture when its first two stages can be drawn as one pass (an opaque
// stage, then one multiplied over it, one of them the plain lightmap), else -1.
int R_FoldedPictureStage(const shader_t &shader);
// The state of that one pass: the first stage's, with the lightmap read beside the picture.
vkDrawState_t R_FoldedState(const shader_t &shader);
shader_t *R_FindShader(const char *name, int lightmapIndex, bool mipmaps);
// The picture files R_FindShader would look up to make this shader, in its order; nothing for
// a shader already made.
void R_ShaderPictureNames(const char *name, int lightmapIndex, std::vector<std::string> *names);
shader_t *R_GetShaderByHandle(int handle);   // the default shader for a bad handle
shader_t *R_DrawnShader(shader_t *shader);   // after remapping
int RE_RegisterShaderMipped(const char *name);
int RE_RegisterShaderUnmipped(const char *name);
int RE_RegisterShaderNoLightmap(const char *name);
// The font of "fonts/fontImage_<pointSize>.dat" (12 for a size of 0 or less) into *font, its
// glyph pictures registered; nothing changes when the file is missing or damaged.
void RE_RegisterFont(const char *fontName, int pointSize, fontInfo_t *font);
void R_ForgetFonts();   // at shutdown, with the shaders the glyphs name
void RE_RemapShader(const char *oldShader, const char *newShader, const char *timeOffset);
void R_ShaderList_f();
void R_ShaderState_f();   // "shaderstate <name>": how each registered shader of that name draws

// ---- models and skins (tr_model.cpp)

enum modelType_t { MOD_BAD, MOD_BRUSH, MOD_MESH };

struct bmodel_t {
    vec3_t bounds[2];
    int firstSurface = 0, numSurfaces = 0;
};

// A coarser level of detail of a mesh: "name_1.md3", "name_2.md3" beside "name.md3".
struct meshLod_t {
    std::unique_ptr<md3Model_t> md3;
    std::vector<std::vector<shader_t *>> shaders;   // per surface, per skin number
};
enum { MD3_MAX_LODS = 3 };

struct model_t {
    std::string name;
    modelType_t type = MOD_BAD;
    int index = 0;
    std::unique_ptr<md3Model_t> md3;                   // the full detail; tags and bounds come from it
    std::vector<std::vector<shader_t *>> md3Shaders;   // per surface, per skin number
    std::vector<meshLod_t> coarser;                    // levels 1 and up that the data has
    int bmodel = -1;                                   // MOD_BRUSH: the world's inline model
};

struct skin_t {
    std::string name;
    std::vector<std::pair<std::string, shader_t *>> surfaces;
};

void R_InitModels();
void R_DeleteModels();
model_t *R_GetModelByHandle(int handle);   // null for a bad handle
int R_AddBrushModel(const char *name, int bmodel);
int RE_RegisterModel(const char *name);
int RE_RegisterSkin(const char *name);
skin_t *R_GetSkinByHandle(int handle);
int RE_InterpolateTag(tagOrientation_t *tag, int model, int startFrame, int endFrame, float fraction,
                      const char *tagName);
void RE_GetModelBounds(int model, vec3_t mins, vec3_t maxs);
void R_ModelList_f();
void R_SkinList_f();

// ---- retail-data fixes (tr_datafix.cpp)

// The CRC-32 of IEEE 802.3 (reflected 0xEDB88320, initial all ones, final complement).
uint32_t R_ComputeCrc32(const void *data, int length);
// On the loader's copy of a map's shader lump, before anything reads it.
void R_FixWorldShaders(const char *mapPath, bspShader_t *shaders, size_t count);
// On a shader script as read from "scripts/", before its shaders are scanned.
void R_FixShaderScript(const char *fileName, char *text, size_t length);

// ---- the world (tr_world.cpp, tr_bsp.cpp)

// A vertex as the front end tessellates it, before the stages give it colour and coordinates.
struct drawVert_t {
    vec3_t xyz;
    float st[2];
    float lightmap[2];
    vec3_t normal;
    byte color[4];
};

struct msurface_t {
    shader_t *shader = nullptr;
    int lightmap = -1;                 // index into world.lightmaps, -1 none
    int fogNum = -1;                   // into world.fogs, -1 none
    std::vector<drawVert_t> verts;
    std::vector<uint32_t> indexes;
    int viewCount = 0;                 // the view that last added it
    vec3_t mins{}, maxs{};             // the vertices' bounds, for the view's culling
};

struct mnode_t {
    int plane = -1;                    // -1: a leaf
    int children[2] = {0, 0};          // node indexes; a leaf's index is numNodes + leaf
    int cluster = -1, area = 0;
    int firstMark = 0, numMarks = 0;   // into markSurfaces
    vec3_t mins{}, maxs{};             // a leaf's: the bounds of its surfaces (none: mins > maxs)
};

// The map's light grid: points size apart from origin, bounds[0] x bounds[1] x bounds[2] of them,
// x fastest; each point holds ambient and directed colour (already brought up by the map's
// over-bright bits) and the direction the light comes from as two angles. A point whose colours
// are all zero lies in solid and takes no part in sampling.
struct lightGrid_t {
    vec3_t origin{}, size{64, 64, 128};
    int bounds[3] = {0, 0, 0};
    std::vector<byte> data;            // BSP_LIGHTGRID_BYTES per point; empty: the map has no grid
};

// Samples the grid between its eight nearest points, weighted by nearness and leaving out points
// in solid; a point outside the grid takes the nearest edge. false, with the outputs untouched,
// when the grid is empty or every point around the sample lies in solid. Colours 0..255, the
// direction (towards the light) of unit length.
bool R_SampleLightGrid(const lightGrid_t &grid, const vec3_t point, vec3_t ambient, vec3_t directed,
                       vec3_t direction);
// The grid's size and points for world bounds; the grid size from the worldspawn's "gridsize"
// key when it has three positive numbers.
void R_SetupLightGrid(lightGrid_t &grid, const vec3_t mins, const vec3_t maxs, const char *gridSizeKey);

// A fog volume: a convex brush (inside where dot(normal, p) <= dist for every plane) of one
// colour that is opaque after depthForOpaque units of fog.
struct fog_t {
    std::string shader;
    std::vector<bspPlane_t> planes;
    int visibleSide = -1;              // the brush side the fog is seen through, -1 none
    vec3_t color{};
    float depthForOpaque = 1;
};

// ---- over-bright (tr_light.cpp)

struct drawContext_t;

// The map's light is stored dim to leave room above full light. r_mapOverBrightBits says how
// far it may go up; the display's share, r_overBrightBits (0..2), is applied by each draw of a
// world view as it shades (on the legacy path by a scale of the whole view once it is drawn),
// and the rest is applied to the map's light as it loads.
int R_OverBrightBits();
int R_MapLightShift();            // r_mapOverBrightBits - the display's share, at least 0
float R_IdentityLight();          // 1 / 2^R_OverBrightBits()
// The legacy path's scale of a world view's rectangle by 2^R_OverBrightBits(), after everything in it.
void R_DrawOverBright(const drawContext_t &ctx);
vkDrawState_t R_OverBrightState();   // its pipeline, named at start-up for the prewarm
// The light a model gets without a grid: plain light from above and in front, at full light.
void R_DefaultEntityLight(float identityLight, vec3_t ambient, vec3_t directed, vec3_t direction);
// A model lit where it stands (or at its lighting origin): the light grid, else the plain light.
enum { REF_LIGHTING_ORIGIN = 0x80 };   // renderFlags: light at lightingOrigin instead of origin
void R_SetupEntityLighting(const renderRefEntity &e, bool noWorld, drawContext_t &ctx);

// The length of the segment from a to b that lies inside the fog's brush.
float R_FogLength(const fog_t &fog, const vec3_t a, const vec3_t b);
// The fog a point lies in, -1 none.
int R_FogAtPoint(const vec3_t point);

// A light flare of the map: a glow drawn over the view where a light is, fading in while its
// point can be seen and out while something stands in front of it.
struct flare_t {
    vec3_t origin{};
    vec3_t color{};                    // 0..1
    vec3_t normal{};                   // the way it shines; zero: every way
    float intensity = 0;               // as last drawn, 0..1
    int lastTime = -1;                 // the view time it was last in a view; -1: not in the last one
};

struct world_t {
    std::string name;                  // "maps/x.bsp"
    std::string baseName;              // "x"
    std::vector<bspPlane_t> planes;
    std::vector<mnode_t> nodes;        // nodes first, then leaves
    int numNodes = 0;
    std::vector<int> markSurfaces;
    std::vector<msurface_t> surfaces;
    std::vector<bmodel_t> bmodels;
    std::vector<image_t *> lightmaps;
    lightGrid_t lightGrid;
    std::vector<fog_t> fogs;
    std::vector<flare_t> flares;
    shader_t *flareShader = nullptr;   // what the flares are drawn with; null: the round glow
    int numClusters = 0, clusterBytes = 0;
    std::vector<byte> vis;             // numClusters * clusterBytes, empty when the map has none
    const byte *externalVis = nullptr; // RE_UseWorldVisData
    std::string entityString;
    size_t entityParse = 0;            // RE_NextEntityToken's position
    // The convex pieces of the static world for the occlusion map (R_FindOcclusionPieces): per
    // surface, its piece (-1 none) and its plane turned away from the rest of its piece.
    std::vector<int> occlusionPiece;
    std::vector<std::array<float, 4>> occlusionPlane;
    size_t vertexBytes = 0;
};

void RE_LoadWorldMap(const char *name);
void RE_UseWorldVisData(const byte *vis);
qboolean RE_NextEntityToken(char *buffer, int size);
qboolean RE_PointsInSamePVS(const vec3_t p1, const vec3_t p2);
void R_FreeWorld();
// The view's frustum as planes (a x + b y + c z + d >= 0 inside): the four sides and the near
// plane of a world-to-clip matrix, so a mirrored or clipped projection yields its own.
struct frustum_t {
    float planes[5][4];
};
void R_FrustumFromViewProj(const float viewProj[16], frustum_t &out);
bool R_BoxOutsideFrustum(const frustum_t &f, const vec3_t mins, const vec3_t maxs);
// r_legacyDrawPath: the draw path without view culling, nearest-first order or folded stage
// pairs (every stage its own pass), for comparison.
bool R_LegacyDrawPath();
// The world surfaces the view sees; with a frustum, only those whose bounds reach into it.
std::vector<int> R_VisibleSurfaces(const sceneView_t &view, const frustum_t *frustum = nullptr);
void R_VisibleSurfaces(const sceneView_t &view, const frustum_t *frustum, std::vector<int> &visible);
// What the last world view drew: the surfaces it kept and those its frustum left out.
struct viewCounts_t {
    int surfaces = 0, culledSurfaces = 0, culledLeaves = 0, culledItems = 0;
    int occludedSurfaces = 0;          // in the frustum, but wholly behind nearer opaque surfaces
};
extern viewCounts_t r_viewCounts;
// Patch surfaces: a grid of control points (odd sides, at least 3) made into triangles.
bool R_TessellatePatch(const drawVert_t *points, int width, int height, int subdivisions,
                       std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes);

// ---- the scene (tr_scene.cpp, tr_surface.cpp)

struct trRefEntity_t {
    renderRefEntity e;
    bool intShaderTime = false;
};

struct srfPoly_t {
    int shader;
    int firstVert, numVerts;
};

struct dlight_t {
    vec3_t origin;
    float radius;
    vec3_t color;
    bool additive;
};

void RE_ResetScene();
void RE_AddRefEntityToScene(const renderRefEntity *entity, qboolean intShaderTime);
void RE_AddPolyToScene(int shader, int numVerts, const polyVert *verts, int numPolys);
void RE_AddDynamicLight(const vec3_t origin, float intensity, float r, float g, float b);
void RE_AddAdditiveDynamicLight(const vec3_t origin, float intensity, float r, float g, float b);
int RE_SampleLightAtPoint(const vec3_t point, vec3_t ambient, vec3_t directed, vec3_t direction);
void R_RenderScene(const sceneView_t *view);

// What a view draws: world surfaces of one shader and lightmap merged, or one surface of an
// entity or a polygon, sorted by their shaders before they are drawn.
struct sceneItem_t {
    shader_t *shader = nullptr;
    int lightmap = -1;
    int fogNum = -1;                   // into world.fogs, -1 none
    int entity = -1;                   // index into tr.entities, -1 for the world and polygons
    bool dlit = false;                 // takes the dynamic lights' pass: world and brush surfaces
    float depth = 0;                   // its order key, nearest first: the distance to its middle
    std::vector<drawVert_t> verts;
    std::vector<uint32_t> indexes;
};

// Vertex and index storage for a new item, kept from frame to frame: a view's items take it
// here and give it back once drawn, so the draw path allocates nothing once it has grown.
void R_TakeStorage(sceneItem_t &item);
void R_ReturnStorage(sceneItem_t &item);

// The surfaces of one scene entity, in world space.
void R_EntityItems(int entityNum, const struct drawContext_t &ctx, std::vector<sceneItem_t> &items);

// The generated shapes and the rail kinds (tr_shapes.cpp). A scene's shapes share one budget of
// vertices and indexes; a shape past it is dropped. Inputs beyond SHAPE_MAX_VALUE in size are
// not drawn.
enum { SHAPE_MAX_VERTS = 32768, SHAPE_MAX_INDEXES = 98304 };
constexpr float SHAPE_MAX_VALUE = 1 << 20;
// The vertices and indexes the shape will take; false for a kind this builder does not make or
// one too large to make at all.
bool R_ShapeSize(const renderRefEntity &e, const struct drawContext_t &ctx, bool twoSided, int *numVerts,
                 int *numIndexes);
// Builds the shape into the item (vertices in world space, colour shaderRGBA); twoSided is the
// shader's facing: one winding when it draws both faces, both windings otherwise. false, with
// nothing added, when the shape has unusable inputs or nothing to show.
bool R_ShapeItem(const renderRefEntity &e, const struct drawContext_t &ctx, bool twoSided, sceneItem_t &item);

// One piece of geometry that draws one way: a shader stage of a batch of surfaces.
struct drawContext_t {
    float viewProj[16];
    vkViewport_t viewport;
    vkViewport_t scissor{};            // the part of the viewport drawn; empty: all of it
    bool mirror = false;
    float shaderTime = 0;              // seconds
    const trRefEntity_t *entity = nullptr;
    vec3_t viewOrigin{};
    vec3_t viewAxis[3]{};
    vec3_t ambientLight{}, directedLight{}, lightDir{};   // model lighting, 0..255
    bool is2D = false;
    bool skyPass = false;              // the sky's stages over the dome, behind everything
    bool skyInside = false;            // the sky drawn only over the pixels its faces marked
    bool portalView = false;           // the view through a portal surface
    // What "full light" is in this view: 1 / 2^overBrightBits in a world view, whose picture is
    // brought up by the over-bright scale when the view is done; 1 for pictures and views
    // without a world, which are never scaled.
    float identityLight = 1;
    // The over-bright scale each draw of a world view applies as it shades (R_DrawColorScale),
    // so no pass over the whole view is needed afterwards; 1 where nothing is scaled and on the
    // legacy path, which scales the view once drawn.
    float colorScale = 1;
    // The view's frustum on the new draw path, for what the draws cut up themselves (the fog's
    // triangles); null on the legacy path and for pictures.
    const struct frustum_t *frustum = nullptr;
    // r_legacyDrawPath: every stage its own pass, as the draw path before culling and folding.
    bool legacyPath = false;
    // The vertices given to the stages are already moved by the shader's deforms.
    bool deformed = false;
};

// The view's coarse occlusion map (tr_occlusion.cpp): the farthest depth of the opaque faces
// that wholly cover each of its texels, as distances along the view. Texels cover the view's
// normalised device coordinates; nothing in it is drawn on the frame.
constexpr int OCCLUSION_WIDTH = 320, OCCLUSION_HEIGHT = 180;
constexpr int OCCLUSION_PIECE_MAX_FACES = 8;   // the most faces of a convex piece drawn as one
struct occlusionMap_t {
    float viewProj[16];
    float pixelX = 0, pixelY = 0;      // one pixel of the view in device coordinates
    std::vector<float> depth;          // OCCLUSION_WIDTH x OCCLUSION_HEIGHT, infinite where open
    int occluders = 0;                 // faces that covered a texel
};
void R_OcclusionBegin(occlusionMap_t &map, const float viewProj[16], int viewWidth, int viewHeight);
// Draws the triangles into the map as the rasteriser draws them with this cull mode, each fan of
// them that stays convex as one face; a triangle reaching nearer than the projection's near
// plane, or facing the culled way, is left out.
void R_OcclusionAddTriangles(occlusionMap_t &map, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                             int numIndexes, VkCullModeFlags cull);
// Whether everything within the box lies behind what the map holds wherever its screen bounds
// reach; false when any corner comes nearer than the near plane or nothing was drawn.
bool R_OcclusionHidesBox(const occlusionMap_t &map, const vec3_t mins, const vec3_t maxs);
// Draws the faces of one convex piece of solid, each a convex polygon on the screen that turns
// the drawn way, as the one polygon they make together when their outline covers no more than
// they do (so a texel two of them share counts as covered); otherwise each on its own. The faces
// must lie on the outside of one convex solid, on distinct planes, and be seen from outside it.
void R_OcclusionAddPiece(occlusionMap_t &map, const drawVert_t *const *verts, const int *numVerts,
                         const uint32_t *const *indexes, const int *numIndexes, int numFaces, VkCullModeFlags cull);
// Groups the static world's flat faces that share edges into convex pieces of solid.
void R_FindOcclusionPieces(world_t &w);
// Leaves out of the view's visible world surfaces those wholly hidden behind its opaque ones.
void R_LeaveOutOccludedSurfaces(const drawContext_t &ctx, std::vector<int> &visible);

// Portal views (tr_portal.cpp). The view through the first portal surface among the items that
// is seen from its front, near enough for its portal range and marked by a portal entity within
// 64 units of its plane: the view moved through the portal (mirrored, or to the camera), the
// point its visibility is taken from, and the plane beyond which it is drawn (normal, dist).
struct portalView_t {
    sceneView_t view;
    vec3_t pvsOrigin;
    bool mirror = false;
    float clipPlane[4];
    const shader_t *surfaceShader = nullptr;
};
bool R_PortalViewFor(const sceneView_t &view, const std::vector<sceneItem_t> &items, portalView_t &out);
// World space to Vulkan clip space, column-major: the view looks along its first axis, its
// second axis points left and its third up; depth runs 0 at the near plane to 1 far away.
void R_ViewProjection(const sceneView_t &view, float viewProj[16]);
// Makes the view's near plane the given plane, so nothing on its near side is drawn.
void R_ClipProjection(float viewProj[16], const sceneView_t &view, const float plane[4]);

// The sky of a view (tr_sky.cpp): the far box around the viewer, then the shader's stages on the
// cloud dome, drawn before the world and leaving no depth.
void R_DrawSky(shader_t *sky, const drawContext_t &ctx);
// The rectangle of the view the sky can show in: the screen bounds of its items' sky surfaces
// as the view's volume cuts them; empty when no sky surface is on the screen. Anywhere else the
// world in front of the sky covers every pixel of a closed map.
vkViewport_t R_SkyScissor(const std::vector<sceneItem_t> &items, const drawContext_t &ctx);
// The fog's blend over geometry already drawn: the fog colour, thicker the longer the line of
// sight runs inside the fog.
void R_DrawFog(const shader_t *shader, int fogNum, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
               int numIndexes, const drawContext_t &ctx);

// The deforms (tr_deform.cpp), done on the CPU in the script's order before the stages: wave,
// bulge and move push the vertices (along their normals, or along a vector), normal bends the
// normals, autosprite and autosprite2 turn each quad (two triangles in a row that share an
// edge) to the viewer, projectionShadow flattens a model onto its shadow plane along its
// light, and the text deforms leave nothing to draw, since no view carries text. Triangles that
// make no quad are left flat. true when the copy is to be drawn in place of the caller's
// vertices.
bool R_ShaderDeformsOnCpu(const shader_t &shader);
bool R_DeformVertexes(const shader_t &shader, const drawContext_t &ctx, std::vector<drawVert_t> &verts,
                      std::vector<uint32_t> &indexes);
// The vertices a draw of the shader (as drawn, after remapping) shows: moved by its deforms into
// the caller's storage at the draw's own shader time, or the caller's as they are. Every pass
// over a surface (stages, dynamic lights, fog) draws these, so they all lie on what is seen.
struct drawGeometry_t {
    const drawVert_t *verts;
    int numVerts;
    const uint32_t *indexes;
    int numIndexes;
};
drawGeometry_t R_DeformedGeometry(const shader_t &drawn, const drawContext_t &ctx, const drawGeometry_t &in,
                                  std::vector<drawVert_t> &verts, std::vector<uint32_t> &indexes);

// The stage maths (tr_shade.cpp). A wave form's value at a time in seconds; a smooth noise of
// four coordinates in -1..1.
float R_Wave(const waveForm_t &wave, float time);
float R_Noise(float x, float y, float z, float t);
// A stage's texture coordinates (tcGen, then its tcMods in order) and colours (rgbGen and
// alphaGen) for n vertices, written into out's first n records.
void R_StageTexCoords(const stage_t &stage, const drawVert_t *verts, int n, const drawContext_t &ctx,
                      std::vector<vkWorldVertex_t> &out);
void R_StageColors(const stage_t &stage, const drawVert_t *verts, int n, const drawContext_t &ctx,
                   std::vector<vkWorldVertex_t> &out);

// Draws every stage of a shader over the vertices into the frame's command list.
void R_DrawStages(shader_t *shader, int lightmap, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                  int numIndexes, const drawContext_t &ctx);

// ---- decals and dynamic lights (tr_marks.cpp, tr_dlight.cpp)

struct markPoint_t {
    vec3_t xyz;
    float st[2] = { 0, 0 };
};
struct markPlane_t {   // keeps the side where dot(normal, p) >= dist
    vec3_t normal;
    float dist;
};
enum { MARK_MAX_POLYGON = 64 };   // the corners a decal polygon may have
// Cuts the convex polygon down to the part on the kept side of every plane, carrying the
// texture coordinates along; false when less than a triangle is left.
bool R_ClipPolygon(std::vector<markPoint_t> &poly, const markPlane_t *planes, int numPlanes);
// The decal polygon swept along projection, clipped against the world's surfaces that face it:
// fragments in the caller's buffers, never more than maxFragments or maxPoints points; the
// number of fragments.
int RE_ClipMarkFragments(int pointCount, const vec3_t *points, const vec3_t projection, int maxPoints,
                         vec3_t *pointBuffer, int maxFragments, markFragment_t *fragmentBuffer);

enum { DLIGHT_MAX_VERTS = 32768 };   // per view; the light's triangles past it are dropped
constexpr float DLIGHT_AT_RADIUS = 16, DLIGHT_MINIMUM_RADIUS = 16;
// The light's spot on the triangles of an item: each triangle facing the light within its
// radius, cut to the square the light reaches, textured with the round falloff image centred
// under the light and coloured by the light dimmed with the distance from the plane.
void R_DlightTriangles(const dlight_t &light, const drawVert_t *verts, int numVerts, const uint32_t *indexes,
                       int numIndexes, std::vector<drawVert_t> &outVerts, std::vector<uint32_t> &outIndexes);
// The scene's dynamic lights added to a model's light at a point: directed light (0..255) and
// the direction towards the light, which stays of unit length.
void R_DlightEntityLight(const vec3_t origin, vec3_t directed, vec3_t lightDir);
// The lights' pass over an item already drawn, over the vertices its stages drew.
void R_DrawDlights(const sceneItem_t &item, const drawGeometry_t &drawnGeometry, const drawContext_t &ctx);
// The falloff picture the lights' pass draws with: bright in the middle, black at the edge.
image_t *R_DlightImage();

// ---- light flares (tr_flare.cpp)

constexpr float FLARE_FADE_PER_SECOND = 7;   // from none to full in a seventh of a second
constexpr float FLARE_SIZE = 40;             // the glow's radius at a great distance, of a 640-wide view
// A flare's intensity after elapsedMsec more of being seen (rising to 1) or hidden (falling to
// 0), from the intensity it had; a flare that turns mid-fade goes on from where it was.
float R_FlareFade(float intensity, bool seen, int elapsedMsec);
// Whether the line from the eye to the point passes no opaque surface of the world model (the
// last units before the point left out, so the fitting a flare sits on does not hide it).
bool R_FlarePointSeen(const world_t &w, const vec3_t eye, const vec3_t point);
// The world's flares over a view already drawn: each one in the picture, in a cluster the viewer
// can see and facing the viewer, faded by whether its point is seen, added to the picture
// over everything. With r_flares 0 none is drawn.
void R_DrawFlares(const sceneView_t &view, const drawContext_t &ctx);
void R_ResetFlares();   // every flare starts unseen, as when a map is new
vkDrawState_t R_FlareState();   // the glow's pipeline, named at start-up for the prewarm

// ---- the frame (tr_cmds.cpp)

struct renderCommand_t {
    uint32_t firstVertex, numVertices;
    uint32_t firstIndex, numIndices;
    vkImage_t *texture;
    vkImage_t *lightmap;
    float viewProj[16];
    vkDrawState_t state;
    vkViewport_t viewport;
    vkViewport_t scissor;
    bool clearDepth;
    float colorScale;
};

struct commandList_t {
    std::vector<vkWorldVertex_t> vertices;
    std::vector<uint32_t> indices;       // relative to their command's first vertex
    std::vector<renderCommand_t> commands;
    bool pendingClearDepth = false;      // the next 3-D command starts a view
    uint32_t passes = 0;                 // shader passes asked for, before neighbours are merged
    bool countFrame = false;             // the back end counts this frame's pixels and reports it
    bool emptyFrame = false;             // r_emptyFrame: cleared, copied and presented, nothing drawn
    uint32_t occludedSurfaces = 0;       // world surfaces the frame's views left out behind nearer ones
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        pendingClearDepth = false;
        passes = occludedSurfaces = 0;
        countFrame = emptyFrame = false;
    }
};

// The colour scale a draw of this state takes in a view that scales by viewScale: what it adds
// to the frame must come out scaled, and the frame beneath it already is.
float R_DrawColorScale(const vkDrawState_t &state, float viewScale);
// lightmap: multiplied over the texture by the vertices' lightmap coordinates; null for none.
void R_AddDrawCommand(const vkWorldVertex_t *verts, int numVerts, const uint32_t *indexes, int numIndexes,
                      vkImage_t *texture, const vkDrawState_t &state, const drawContext_t &ctx,
                      vkImage_t *lightmap = nullptr);
void RE_QueueColor(const float *rgba);
void RE_QueueStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader);
void RE_StretchRaw(int x, int y, int w, int h, int cols, int rows, const byte *data, int client, qboolean dirty);
void RE_UploadCinematic(int w, int h, int cols, int rows, const byte *data, int client, qboolean dirty);
void RE_BeginFrame(int stereoFrame);
void RE_FinishFrame(int *frontEndMsec, int *backEndMsec);
void RE_RequestSaveThumbnail();
int RE_FetchSaveThumbnail(byte *buffer);
void RE_QueueVideoFrame(int width, int height, byte *captureBuffer, byte *encodeBuffer, qboolean motionJpeg);
void R_ScreenShot_f();
void R_ScreenShotJPEG_f();
// "framecounts": the next frame drawn prints what it cost the device (draws, pipeline binds,
// passes, the pixels shaded per frame pixel for opaque and blended draws).
void R_FrameCounts_f();
// The report line of one counted frame.
std::string R_FrameCountsLine(const vkFrameCounts_t &counts, uint32_t passes, uint32_t occludedSurfaces);
void R_ScreenShotBMP_f();   // "screenshotBMP [name | silent | clipboard]"
void R_ResetCaptures();
void R_Ortho2D(float m[16], float width, float height);
// Ends the current command list and has it executed: handed to the render thread, or run here.
void R_SubmitCommandList();
// Executes a finished list through the Vulkan back end on the calling thread; the captures
// asked for run after its swap only when that thread is the main thread.
void RB_RunCommandList(const void *list);
// Destroys the movie images replaced while lists that may still draw them were built.
void R_ReleaseRetiredImages();

// ---- the render thread (tr_smp.cpp)

// The back end's frame data: one command list, or two when r_smp is set at start-up. The scene
// lists never reach the back end (a view becomes commands at once), so the lists are all that
// the render thread reads of a frame.
void R_InitFrameData(bool twoBuffers);
void R_StartRenderThread();      // the last step of start-up
void R_StopRenderThread();       // lets the list in execution finish, then ends the thread
void R_WaitRenderThreadIdle();   // returns once no list is pending or executing
void R_DrainRenderCommands();    // the flush a registration makes of what is queued
void RB_RenderThreadLoop();      // the thread's body
bool R_OnRenderThread();
// Hands a finished list to the thread, once the list before it has finished.
void R_HandToRenderThread(void *list);
// A failure inside a list the render thread has finished, raised here on the main thread.
void R_RaiseRenderThreadError();
// R_Error on the render thread: keeps the failure for the main thread and leaves the list.
[[noreturn]] void R_RenderThreadFailed(int level, const char *text);

// ---- the renderer's global state (tr_init.cpp)

struct trGlobals_t {
    bool registered = false;
    glConfig config{};
    std::unique_ptr<vkBackend_t> backend;
    bool stencil = false;   // the backend's depth buffer holds a stencil, read once at its start
    bool compressPictures = false;     // r_ext_compress_textures, where the device samples BC1 and BC3
    image_t *defaultImage = nullptr;
    image_t *whiteImage = nullptr;
    std::vector<std::unique_ptr<image_t>> images;
    std::unordered_map<std::string, image_t *> imagesByName;
    shaderLibrary_t library;
    std::vector<std::unique_ptr<shader_t>> shaders;    // index = handle; 0 the default
    std::unordered_map<std::string, shader_t *> shadersByKey;
    shader_t *beamShader = nullptr;
    std::vector<std::unique_ptr<model_t>> models;      // 0: the bad model
    std::vector<std::unique_ptr<skin_t>> skins;        // 0: the default skin
    std::unique_ptr<world_t> world;
    int viewCount = 0;
    int viewCluster = -1;

    // The scene being built.
    std::vector<trRefEntity_t> entities;
    std::vector<srfPoly_t> polys;
    std::vector<polyVert> polyVerts;
    size_t maxPolys = MAX_POLYS, maxPolyVerts = MAX_POLYVERTS;   // r_maxpolys, r_maxpolyverts at the start
    std::vector<dlight_t> dlights;
    int dlightVerts = 0;
    bool dlightBudgetWarned = false;
    image_t *dlightImage = nullptr;
    int shapeVerts = 0, shapeIndexes = 0;   // taken of the shape budget by the view being drawn
    bool shapeBudgetWarned = false;

    // The frame being built: every front-end write goes to the current list. With the render
    // thread the other one may be executing; frameData[1] exists only when r_smp asked for it.
    commandList_t *cmds = nullptr;
    std::unique_ptr<commandList_t> frameData[2];
    int frameIndex = 0;
    float color2D[4] = {1, 1, 1, 1};
    bool inFrame = false;
    int captureMask = 0;
    std::string screenshotName[3];     // TGA, JPEG, BMP; empty: a name from the time
    bool screenshotSilent[3] = {false, false, false};
    image_t *scratch[MAX_VIDEO_HANDLES] = {};

    // Registration statistics: the images made since registration began.
    registrationStats_t stats{};
};

extern trGlobals_t tr;

// ---- small vector helpers the front end needs beyond shared/q_math.h

inline void R_Cross(const vec3_t a, const vec3_t b, vec3_t out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
inline float R_Length(const vec3_t v) { return std::sqrt(DotProduct(v, v)); }
// Normalises in place; a zero vector stays zero. Returns the old length.
inline float R_Normalize(vec3_t v) {
    const float length = R_Length(v);
    if (length > 0) {
        const float inv = 1.0f / length;
        VectorScale(v, inv, v);
    }
    return length;
}
