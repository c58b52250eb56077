// The renderer wrappers: the scene-entity and scene-view conversions, the loading-map path rule,
// the wrappers the menus use, and a host with no renderer at all.
#include "host/sp/sp_level.h"
#include "syscall_fixture.h"

#include <cstring>
#include <functional>

using namespace syscalltest;

namespace {

// The reType argument is the only meaningful field at return, so a test that needs others sets
// them afterwards. Because no filled byte is zero, AllZero over any range that was copied from
// this record fails.
refEntity EntityOfType(int type) {
    refEntity e;
    memset(&e, 0xab, sizeof e);   // every byte marked, so moved and cleared bytes show
    e.reType = type;
    return e;
}

// Reads by byte offset through memcpy, so a test can name a place in the renderer's record without
// relying on a field there or on float alignment.
float FloatAt(const void *record, int offset) {
    float f;
    memcpy(&f, static_cast<const byte *>(record) + offset, sizeof f);
    return f;
}

// The range is half open: 152 to 160 checks the eight bytes 152..159. An empty range counts as
// zero.
bool AllZero(const void *record, int from, int to) {
    const byte *b = static_cast<const byte *>(record);
    for (int i = from; i < to; i++)
        if (b[i])
            return false;
    return true;
}

} // namespace

using RenderWrappers = SyscallTest;

// Types 0 and 1 both become a model, 7 and 8 both become a portal, and numbers outside the table
// go through unchanged. A sprite row could not pass the byte comparison here, because a sprite's
// radius and rotation move; the next test covers it.
TEST_F(RenderWrappers, SceneEntitiesAreRenumberedAndPadded) {
    struct Case { int type, renderType; const char *why; } cases[] = {
        { 0, RSHAPE_MODEL, "model" },
        { 1, RSHAPE_MODEL, "1 is a model too" },
        { 3, RSHAPE_BEAM, "beam" },
        { 4, RSHAPE_RAIL_CORE, "rail core" },
        { 5, RSHAPE_RAIL_RINGS, "rail rings" },
        { 6, RSHAPE_LIGHTNING, "lightning" },
        { 7, RSHAPE_PORTAL, "a portal reaches the renderer as 8" },
        { 8, RSHAPE_PORTAL, "exactly like 8 itself" },
        { 9, RSHAPE_LINE, "the generated shapes keep their numbers" },
        { 14, RSHAPE_ELECTRICITY, "up to the bolt" },
        { 15, 15, "past the table: the renderer refuses it" },
        { -1, -1, "negative: the renderer refuses it" },
    };
    for (const Case &c : cases) {
        // Without this the second row would find two entities, and entities[0] would still be the
        // first row's.
        Forget();
        const refEntity e = EntityOfType(c.type);
        cgi_AddSceneEntity(&e);
        // This has to be an assertion, since the lines below index the record. A failure here ends
        // the test and skips the rows after it.
        ASSERT_EQ(renderer.entities.size(), 1u) << c.why;
        const renderRefEntity &r = renderer.entities[0];
        EXPECT_EQ(r.reType, c.renderType) << c.why;
        // The first four bytes are left out because the renumbered type may differ there; 4 + 148
        // ends the comparison just before byte 152, where the zeroed tail begins.
        EXPECT_EQ(memcmp(reinterpret_cast<const byte *>(&r) + 4, reinterpret_cast<const byte *>(&e) + 4, 148), 0)
            << c.why << ": bytes 4..151 are the caller's";
        EXPECT_TRUE(AllZero(&r, 152, 160)) << c.why << ": the renderer's last 8 bytes are zero";
        EXPECT_EQ(renderer.entityShaderTimeFlags[0], 0) << c.why;
    }
}

// The same sprite goes in twice, once at its full length through the wrapper and once cut to 140
// bytes. The move of radius and rotation depends on that length, while the renumbering does not.
TEST_F(RenderWrappers, SpriteRadiusAndRotationMoveOnlyInAFullRecord) {
    refEntity sprite = EntityOfType(SHAPE_SPRITE);
    // shapeParams begins at byte 132, so element 3 lies at 132 + 3 * 4 = 144 and element 4 at 148.
    // A 140-byte record ends before both of them.
    sprite.shapeParams[3] = 10;   // radius, byte 144
    sprite.shapeParams[4] = 30;   // rotation, byte 148

    cgi_AddSceneEntity(&sprite);
    SP_R_AddEntity(&sprite, 140);
    ASSERT_EQ(renderer.entities.size(), 2u);

    const renderRefEntity &full = renderer.entities[0];
    EXPECT_EQ(full.reType, RSHAPE_SPRITE);
    EXPECT_EQ(FloatAt(&full, 132), 30) << "rotation";
    EXPECT_EQ(FloatAt(&full, 136), 10) << "radius";
    // Clears more than the two source places: bytes 140..143 held the fill pattern in the caller's
    // sprite and must be zero as well once the fields have moved.
    EXPECT_TRUE(AllZero(&full, 140, 160));

    const renderRefEntity &shortRecord = renderer.entities[1];
    EXPECT_EQ(shortRecord.reType, RSHAPE_SPRITE) << "renumbered all the same";
    EXPECT_EQ(memcmp(&shortRecord.shapeParams[0], &sprite.shapeParams[0], 8), 0) << "bytes 132..139 as given";
    EXPECT_TRUE(AllZero(&shortRecord, 140, 160)) << "nothing copied past the length, nothing moved";
}

// A negative length must not become a huge unsigned copy size. Each call still reaches the
// renderer once, with a record that is zero throughout, type included.
TEST_F(RenderWrappers, NegativeLengthsCopyNothing) {
    const refEntity e = EntityOfType(SHAPE_LINE);
    SP_R_AddEntity(&e, -1);
    sceneView_t view;
    memset(&view, 0xab, sizeof view);
    SP_R_DrawScene(&view, -5);
    ASSERT_EQ(renderer.entities.size(), 1u);
    EXPECT_TRUE(AllZero(&renderer.entities[0], 0, 160));
    ASSERT_EQ(renderer.views.size(), 1u);
    EXPECT_TRUE(AllZero(&renderer.views[0], 0, 112));
}

TEST_F(RenderWrappers, SceneViewIsCopiedUpToItsLength) {
    sceneView_t view;
    memset(&view, 0xcd, sizeof view);
    view.x = 8;
    view.width = 640;
    cgi_DrawScene(&view);
    // Byte 24 is where the copy must stop; the fill pattern behind it in the caller's view would
    // show up if more were taken.
    SP_R_DrawScene(&view, 24);
    ASSERT_EQ(renderer.views.size(), 2u);
    EXPECT_EQ(memcmp(&renderer.views[0], &view, sizeof view), 0) << "the client game's view whole";
    EXPECT_EQ(memcmp(&renderer.views[1], &view, 24), 0);
    EXPECT_TRUE(AllZero(&renderer.views[1], 24, 112)) << "the rest of a short view is zero";
}

TEST_F(RenderWrappers, LoadingMapPathRule) {
    const std::string current = std::string("maps/") + SP_CurrentMapName() + ".bsp";
    // An empty loaded path marks a row in which the renderer must not be called at all.
    struct Case { const char *path; int dropVX; std::string loaded; const char *why; } cases[] = {
        { nullptr, 1, current, "no path: the current map" },
        { "", 1, current, "empty path: the current map" },
        { "maps/.bsp", 1, current, "a path without a name: the current map" },
        { "maps/kvtest.bsp", 1, "maps/kvtest.bsp", "a named map as given" },
        { "maps/.bspx", 1, "maps/.bspx", "only the exact empty-name path is replaced" },
        { "maps/kvtest.bsp", 0, "", "with sp_dropVX off the renderer is not asked, the line still logged" },
    };
    for (const Case &c : cases) {
        Forget();
        // Set on each row because the last one switches it off; the fixture's SetUp puts it back
        // to 1 for the next test.
        Cvar_Assign("sp_dropVX", c.dropVX ? "1" : "0");
        testing::internal::CaptureStderr();
        cgi_LoadWorld(c.path);
        const std::string log = testing::internal::GetCapturedStderr();
        // The row that expects no load has to take the logged path from its own path, which must
        // not be null there because it is turned into a std::string.
        const std::string used = c.loaded.empty() ? c.path : c.loaded;
        EXPECT_EQ(Reached(), c.loaded.empty() ? "" : "RE_LoadWorldMap(" + c.loaded + ")") << c.why;
        // The log names the path after the replacement rule, so a null path is logged as the
        // current map's. The match is exact, both line ends included.
        EXPECT_EQ(log, "[kvsp I/RUZI] CG_R_LOADWORLDMAP " + used + "\n\n") << c.why;
    }
}

TEST_F(RenderWrappers, WrappersTheMenusShare) {
    const byte pixels[4] = {};
    // Calls that return nothing are wrapped to return 0, so that one table can hold them beside
    // those with a result. The thumbnail answer is set inside the row's own call because Forget
    // clears only what was recorded: 7 must come back as 1, and 0 as 0.
    struct Case { std::function<int()> call; const char *reached; int result; const char *why; } cases[] = {
        { [] { SP_R_Shutdown(); return 0; }, "RE_Shutdown(0)", 0, "the window stays open" },
        { [] { SP_R_Restart(); return 0; }, "CL_StartRenderer()", 0, "a restart is the engine client's" },
        { [&] { SP_R_DrawRaw(1, 2, 3, 4, 256, 128, pixels); return 0; }, "RE_StretchRaw(1,2,3,4,256,128,pixels,0,1)", 0,
          "client 0, always changed" },
        { [] { SP_R_DrawPicPassThrough(1, 2, 3, 4, 0, 0, 1, 1, 5); return 0; }, "RE_QueueStretchPic(1,2,3,4,0,0,1,1,5)",
          0, "passed as received" },
        { [] { SP_R_ArmSaveShot(); return 0; }, "RE_RequestSaveThumbnail()", 0, "arming the thumbnail" },
        { [&] { renderer.thumbnailResult = 7; return SP_R_FetchSaveShot(nullptr); }, "RE_FetchSaveThumbnail(null)", 1,
          "any success is 1" },
        { [&] { renderer.thumbnailResult = 0; return SP_R_FetchSaveShot(nullptr); }, "RE_FetchSaveThumbnail(null)", 0,
          "none ready" },
    };
    for (const Case &c : cases) {
        Forget();
        EXPECT_EQ(c.call(), c.result) << c.why;
        EXPECT_EQ(Reached(), c.reached) << c.why;
    }
}

TEST_F(RenderWrappers, WithoutARendererNothingHappensAndQueriesAnswerPlainly) {
    // Takes away what SetUp installed: the recorder's exports, and with the null client the
    // recording engine hooks, so SP_R_Restart finds nothing to start.
    re = render_export_t{};
    SP_UseNullClient();
    const refEntity e = EntityOfType(SHAPE_MODEL);
    const sceneView_t view{};
    const vec3_t point = {0, 0, 0};
    vec3_t ambient, directed, direction;
    tagOrientation_t tag;
    // The fill makes the later zero check meaningful: the failed tag query must write the whole
    // orientation and not merely leave it alone.
    memset(&tag, 0xab, sizeof tag);

    EXPECT_EQ(cgi_LoadModel("m"), 0);
    EXPECT_EQ(cgi_LoadSkin("s"), 0);
    EXPECT_EQ(cgi_LoadShader("s"), 0);
    EXPECT_EQ(cgi_LoadShaderNoMip("s"), 0);
    EXPECT_EQ(cgi_DecalFragments(0, nullptr, point, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(cgi_TagOrientation(&tag, 1, 0, 0, 0, "tag"), 0);
    EXPECT_TRUE(AllZero(&tag, 0, sizeof tag)) << "a zeroed orientation";
    cgi_LightAtPoint(point, ambient, directed, direction);
    EXPECT_EQ(FakeVector(ambient), "(64 64 64)");
    EXPECT_EQ(FakeVector(directed), "(0 0 0)");
    EXPECT_EQ(FakeVector(direction), "(0 0 1)");
    cgi_AddSceneEntity(&e);
    cgi_DrawScene(&view);
    cgi_EmptyScene();
    cgi_DrawPic(0, 0, 1, 1, 0, 0, 1, 1, 1);
    cgi_SetDrawColor(nullptr);
    SP_R_Shutdown();
    SP_R_Restart();
    EXPECT_EQ(SP_R_FetchSaveShot(nullptr), 0);
    // One check at the end covers all the calls above, since nothing in this test clears the
    // recorders in between.
    EXPECT_EQ(Reached(), "");
}
