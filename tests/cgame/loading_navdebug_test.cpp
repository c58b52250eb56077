// The loading screen (its picture, the progress pieces, the ring and the level's message) and the
// navigation debug drawing with the reference tags it shows.
#include "screens_fixture.h"
#include "game/g_reftags.h"
#include "tests/support/fx_recorder.h"

#include <string>
#include <vector>

namespace {

// Drives the loading screen and the navigation debug drawing, then asserts on what the fakes
// recorded of them. LoadingTest puts values into config strings, cg and savedGameKind, calls
// CG_DrawLoadingScreen and reads the recorded pictures and text back from screen and host.
// NavDebugTest switches effect recording on and inspects fxRequests after a draw call. The
// recorders accumulate, so a test that draws more than once clears them before the next draw;
// otherwise its counts would mix several draws.
class LoadingTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The level name is taken from this key and value pair; with deck4 the level shot asked
        // for is levelshots/deck4.tga. It has to be set before Copy() to reach cgLevel.
        host.configStrings[0] = "\\mapname\\deck4";
        Copy();
        savedGameKind = eNEW;
    }
    void TearDown() override {
        // savedGameKind is a global and outlives the test, so the value set by a thumbnail case is
        // undone here.
        savedGameKind = eNEW;
        ScreensTest::TearDown();
    }
    // A test that changes host.configStrings after SetUp must call this again, because the change
    // reaches cgLevel only through this copy.
    void Copy() { cgi_CopyGameState(&cgLevel.gameStateCopy); }
    // The palette row each piece was drawn in, in table order.
    std::vector<int> PieceRows() const {
        std::vector<int> rows;
        for (const screenDraw_t &d : screen.Of("pic"))
            for (int i = 1; i <= 10; i++) {
                // The tenth piece has a name of its own, so only 1 to 9 follow the numbered
                // pattern. A picture matching none of the ten, such as the level shot or a ring
                // quarter, adds no row.
                const std::string name =
                    i == 10 ? "menu/loading/arrowpiece.tga" : "menu/loading/smpiece" + std::to_string(i) + ".tga";
                if (d.shader == Shader(name.c_str()))
                    rows.push_back(d.palette);
            }
        return rows;
    }
};

TEST_F(LoadingTest, ProgressLightsThePiecesBelowIt) {
    cg.loadingStep = 4;
    CG_DrawLoadingScreen();
    EXPECT_EQ(PieceRows(), (std::vector<int>{ 41, 17, 34, 38, 24, 16, 24, 36, 28, 23 }))
        << "pieces 1 to 4 lit, 5 to 10 dim";
    // Without this, PieceRows() would return the ten rows of the first draw followed by the ten of
    // the second.
    screen.Forget();
    // Step 9 lights the tenth piece too, although step 4 lights exactly four. Pieces 1 to 4 keep
    // their rows from the first draw; 5 to 10 change, for example 24 to 21 for the fifth.
    cg.loadingStep = 9;
    CG_DrawLoadingScreen();
    EXPECT_EQ(PieceRows(), (std::vector<int>{ 41, 17, 34, 38, 21, 14, 22, 34, 25, 22 })) << "all lit past 8";
}

TEST_F(LoadingTest, LevelShotOrSavedGameThumbnail) {
    CG_DrawLoadingScreen();
    ASSERT_FALSE(screen.Of("pic").empty());
    // The level shot must be the first picture, since it fills the whole 640 by 480 screen and
    // would cover whatever was drawn before it.
    const screenDraw_t shot = screen.Of("pic").front();
    EXPECT_EQ(shot.shader, Shader("levelshots/deck4.tga"));
    EXPECT_EQ(std::vector<float>({ shot.x, shot.y, shot.w, shot.h }), std::vector<float>({ 0, 0, 640, 480 }));
    EXPECT_EQ(host.Count(CG_R_DRAW_SAVE_SHOT), 0);
    EXPECT_EQ(host.Count(CG_R_DRAW_PIC), 1) << "the detail shader over the window in pixels";

    // The order matters: the first case still has its level shot available, so only the saved game
    // kind can bring up the thumbnail. The second then removes the shot while the kind is eNEW.
    struct Case { int kind; bool missing; const char *why; } cases[] = {
        { eFULL, false, "a loaded game shows its thumbnail" },
        { eNEW, true, "so does a level without a level shot" },
    };
    for (const Case &c : cases) {
        savedGameKind = c.kind;
        if (c.missing)
            host.missing.insert("levelshots/deck4.tga");
        // A window that is not 640 by 480 tells pixels apart from virtual screen units in the
        // expected rectangle.
        host.display.vidWidth = 800, host.display.vidHeight = 600;
        cgi_GetDisplayConfig(&cgLevel.glconfig);
        host.Forget();
        screen.Forget();
        CG_DrawLoadingScreen();
        const std::vector<fakeCgameCall> saveShots = [&] {
            std::vector<fakeCgameCall> out;
            for (const fakeCgameCall &call : host.calls)
                if (call.call == CG_R_DRAW_SAVE_SHOT)
                    out.push_back(call);
            return out;
        }();
        ASSERT_EQ(saveShots.size(), 1u) << c.why;
        // The rectangle starts at the bottom edge, y = 600, and its height of -600 runs back up to
        // 0.
        EXPECT_EQ(std::vector<float>({ saveShots[0].Float(0), saveShots[0].Float(1), saveShots[0].Float(2),
                                       saveShots[0].Float(3) }),
                  std::vector<float>({ 0, 600, 800, -600 }))
            << "upside down over the window: " << c.why;
        for (const screenDraw_t &d : screen.Of("pic"))
            EXPECT_NE(d.shader, Shader("levelshots/deck4.tga")) << c.why;
    }
}

TEST_F(LoadingTest, RingTurnsAQuarterAFrame) {
    std::vector<std::vector<float>> highlighted;
    // Five frames cover the four positions and one repeat, which proves the wrap.
    for (int frame = 0; frame < 5; frame++) {
        screen.Forget();
        CG_DrawLoadingScreen();
        std::vector<screenDraw_t> quarters;
        for (const screenDraw_t &d : screen.Of("pic"))
            if (d.shader == Shader("menu/loading/quarter.tga"))
                quarters.push_back(d);
        // Four quarters make up the ring in row 39, and the fifth is the highlight drawn over one
        // of them in row 38. The assertion also guards the indexing below.
        ASSERT_EQ(quarters.size(), 5u);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(quarters[i].palette, 39);
        EXPECT_EQ(quarters[4].palette, 38);
        highlighted.push_back({ quarters[4].x, quarters[4].y, quarters[4].w, quarters[4].h });
    }
    // A negative size mirrors the quarter and runs back from its corner, so one picture serves all
    // four. The corners lie around (108, 324), and the highlight goes top right, bottom right,
    // bottom left, top left.
    const std::vector<std::vector<float>> expected = {
        { 145, 287, -32, 32 }, { 145, 361, -32, -32 }, { 71, 361, 32, -32 }, { 71, 287, 32, 32 }, { 145, 287, -32, 32 },
    };
    EXPECT_EQ(highlighted, expected) << "the counter advances before the highlight is drawn and wraps after 3";
}

TEST_F(LoadingTest, LevelMessageOrTheInfoStringItNames) {
    char twelve[] = "Deck twelve, the engine room";
    infoStringEntry_t saved = infoStrings[12];
    infoStrings[12].text = twelve;
    struct Case { const char *message; const char *shown; const char *why; } cases[] = {
        { "", nullptr, "no message, no line" },
        { "Somewhere aft", "\"Somewhere aft\"", "a message is quoted" },
        { "12", "\"Deck twelve, the engine room\"", "a number names an info string" },
        { "12 minutes later", "\"12 minutes later\"", "a message that only begins with digits is itself" },
        { "99999", "\"99999\"", "a number past the table is shown as it stands" },
    };
    for (const Case &c : cases) {
        host.configStrings[CS_MESSAGE] = c.message;
        Copy();
        screen.Forget();
        CG_DrawLoadingScreen();
        const screenDraw_t *line = nullptr;
        // The message line is recognised by its position alone. The pointer refers into
        // screen.draws, so it is good only until the next Forget or draw.
        for (const screenDraw_t &d : screen.draws)
            if (d.what == "text" && d.x == 15 && d.y == 20)
                line = &d;
        if (!c.shown) {
            EXPECT_EQ(line, nullptr) << c.why;
            continue;
        }
        ASSERT_NE(line, nullptr) << c.why;
        EXPECT_EQ(line->text, c.shown) << c.why;
        EXPECT_EQ(line->style, TS_BIG) << c.why;
        EXPECT_EQ(line->palette, 8) << c.why;
    }
    // The entry must not keep pointing at the local array after the test returns.
    infoStrings[12] = saved;
}

class NavDebugTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        fxRecordRequests = true;
        fxRequests.clear();
    }
    void TearDown() override {
        fxRecordRequests = false;
        fxRequests.clear();
        // Reference tags live in a store outside the fixture, so they would otherwise still be
        // there for the next test.
        RefTag_FreeAll();
        ScreensTest::TearDown();
    }
};

TEST_F(NavDebugTest, PointsByKind) {
    // Kind 7 stands for the kinds without a colour of their own, which come out white at size 16.
    struct Case { int kind; std::vector<float> colour; float size; } cases[] = {
        { 0, { 1, 0, 0 }, 16 }, { 1, { 0, 0, 1 }, 32 }, { 2, { 0, 1, 0 }, 32 }, { 3, { 1, 1, 0 }, 16 },
        { 7, { 1, 1, 1 }, 16 },
    };
    const vec3_t point = { 10, 20, 30 };
    for (const Case &c : cases) {
        fxRequests.clear();
        CG_DebugNavPoint(point, c.kind);
        ASSERT_EQ(fxRequests.size(), 1u) << c.kind;
        const fxRequest_t &r = fxRequests[0];
        EXPECT_EQ(r.what, "FX_CreateSpriteEx");
        EXPECT_EQ(r.points[0], std::vector<float>({ 10, 20, 30 }));
        EXPECT_TRUE(r.points[1].empty() && r.points[2].empty()) << "no velocity or acceleration";
        EXPECT_EQ(r.points[3], c.colour) << c.kind;
        EXPECT_EQ(r.points[4], c.colour) << c.kind;
        // The whole argument list is compared, though only the size depends on the kind.
        EXPECT_EQ(r.values, std::vector<float>({ c.size, 0, 1, 1, 0, 0, 100 })) << c.kind;
        EXPECT_EQ(r.shader, Shader("gfx/misc/nav_node"));
    }
    fxRequests.clear();
    CG_DebugCombatPoint(point);
    ASSERT_EQ(fxRequests.size(), 1u);
    EXPECT_EQ(fxRequests[0].points[3], std::vector<float>({ 0, 1, 1 }));
    EXPECT_EQ(fxRequests[0].values[0], 8);
    EXPECT_EQ(fxRequests[0].shader, Shader("gfx/misc/nav_cpoint"));
}

TEST_F(NavDebugTest, LinksByKind) {
    // Kind 2 differs from kind 0 only in colour, while kind 1 changes the shader, the texture
    // scale and the alpha. The alpha is expected in two places of the values.
    struct Case { int kind; const char *shader; float textureScale, alpha; std::vector<float> colour; } cases[] = {
        { 0, "gfx/misc/nav_line", 8, 0.5f, { 1, 1, 1 } },
        { 1, "gfx/misc/nav_arrow", 4, 1, { 1, 1, 1 } },
        { 2, "gfx/misc/nav_line", 8, 0.5f, { 1, 0, 0 } },
    };
    const vec3_t from = { 0, 0, 0 }, to = { 64, 0, 0 };
    for (const Case &c : cases) {
        fxRequests.clear();
        CG_DebugNavLink(from, to, c.kind);
        ASSERT_EQ(fxRequests.size(), 1u) << c.kind;
        const fxRequest_t &r = fxRequests[0];
        EXPECT_EQ(r.what, "FX_CreateLineEx");
        EXPECT_EQ(r.shader, Shader(c.shader)) << c.kind;
        EXPECT_EQ(r.flags, 0);
        EXPECT_EQ(r.points[2], c.colour) << c.kind;
        EXPECT_EQ(r.values, std::vector<float>({ c.textureScale, 4, 0, c.alpha, c.alpha, 100 })) << c.kind;
    }
    fxRequests.clear();
    CG_DebugNavLink(from, to, 3);
    EXPECT_TRUE(fxRequests.empty()) << "other kinds draw nothing";
}

TEST_F(NavDebugTest, ReferenceTagsDrawnWhenFlaggedAndVisible) {
    const vec3_t zero = {};
    // Each rejected tag fails for one reason: hidden is flagged but has a negative x, which the
    // fake visibility test refuses, and plain passes that test but has no flag.
    const vec3_t seen = { 100, 0, 0 }, hidden = { -100, 0, 0 }, plain = { 200, 0, 0 };
    RefTag_Add("seen", nullptr, seen, zero, 16, REFTAG_FLAG_DRAWN);
    RefTag_Add("hidden", "crate", hidden, zero, 16, REFTAG_FLAG_DRAWN);
    RefTag_Add("plain", nullptr, plain, zero, 16, 0);
    const auto saved = gameImports.InVisibleSet;
    gameImports.InVisibleSet = [](const vec3_t, const vec3_t p) -> qboolean { return p[0] > 0 ? qtrue : qfalse; };
    RefTag_DrawVisible();
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // would leave the fake in place.
    gameImports.InVisibleSet = saved;
    ASSERT_EQ(fxRequests.size(), 1u) << "only the flagged tag in the visible set";
    EXPECT_EQ(fxRequests[0].points[0], std::vector<float>({ 100, 0, 0 }));
    EXPECT_EQ(fxRequests[0].points[3], std::vector<float>({ 1, 1, 0 })) << "drawn as a point of kind 3";
}

TEST_F(NavDebugTest, FrameTimeRunning) {
    cg.frametime = 0;
    EXPECT_EQ(CG_FrameTimeRunning(), 0);
    // The result is a yes or no, so 16 milliseconds gives 1 and not 16.
    cg.frametime = 16;
    EXPECT_EQ(CG_FrameTimeRunning(), 1);
}

} // namespace
