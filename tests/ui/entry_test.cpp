// The library's entry: the export table, UI_Init and the per-frame entry points.
#include "tests/ui/ui_fixture.h"

#include <cstring>

// Drives the library through its entry points and checks the effects on uis and on the calls
// recorded by the fake. Start brings the library up, and UI_PushMenu then gives keys, pointer and
// drawing something to act on. Drawing and the full-screen state also need the input focus, which
// tests take away through the fake. Menus are static because the stack keeps their address, and
// each test resets its own before pushing it.
TEST_F(UITest, ExportTableHasEveryEntryPoint) {
    ui_exports_t *exports = GetUIAPI();
    ASSERT_NE(exports, nullptr);
    // Reading the table as an array of pointers relies on it holding nothing but UI_EXPORT_SLOTS
    // function pointers, so the count must grow with the struct.
    void *const *slots = reinterpret_cast<void *const *>(exports);
    for (int i = 0; i < UI_EXPORT_SLOTS; i++)
        EXPECT_NE(slots[i], nullptr) << "export slot " << i;
    EXPECT_EQ(exports->UI_Init, &UI_Init);
}

TEST_F(UITest, AnyVersionButTwoIsFatal) {
    // The nearest versions on both sides of 2 are tried, so neither an older nor a newer engine
    // gets through.
    for (int version : { 1, 3 }) {
        try {
            UI_Init(version, &fake.table);
            // Reached if UI_Init returns. The fake's fatal error throws, which takes control to
            // the handler below.
            ADD_FAILURE() << "version " << version << " was accepted";
        } catch (const FakeUIError &e) {
            EXPECT_EQ(e.level, ERR_FATAL);
            EXPECT_EQ(std::string(e.what()),
                      "Bad UI_API_VERSION: expected 2, got " + std::to_string(version) + "\n");
        }
    }
}

TEST_F(UITest, InitRegistersItsCvarsInOrderAndLeavesNoFileOpen) {
    Start();
    // What Start registered is dropped, so the list holds the registrations of the one UI_Init
    // call below.
    fake.cvarRegistrations.clear();
    UI_Init(UI_API_VERSION, &fake.table);
    const std::vector<std::string> expected = {
        "cg_forceAspect=0/1",  "cg_drawCrosshair=1/1", "cg_drawCrosshairNames=1/1", "cg_marks=1/1",
        "ui_initialsetup=0/1", "g_language=/1025",     "s_language=/1025",          "k_language=/1025",
    };
    // Vectors compare element by element, so a changed order fails even when the same cvars are
    // registered.
    EXPECT_EQ(fake.cvarRegistrations, expected);
    EXPECT_EQ(fake.openFiles, 0);
}

TEST_F(UITest, WithoutAMenuKeysAndPointerDoNothing) {
    Start();
    UI_KeyPress(K_ENTER, 1);
    UI_KeyPress(K_ESCAPE, 1);
    UI_MouseMove(50, 50);
    EXPECT_TRUE(fake.sounds.empty());
    EXPECT_EQ(uis.cursorx, 0);
    EXPECT_EQ(uis.cursory, 0);
}

TEST_F(UITest, PointerStopsAtTheScreenEdges) {
    Start();
    static menu_t menu;
    menu = menu_t{};
    UI_PushMenu(&menu);
    // The cases build on each other, since the moves add up. Movement past an edge is dropped:
    // after stopping at 640, a move of -100 gives 540.
    struct Case { int dx, dy, x, y; const char *why; } cases[] = {
        { -5, -5, 0, 0, "left and top edges" },
        { 700, 500, 640, 480, "right and bottom edges are included" },
        { -100, -30, 540, 450, "back inside" },
    };
    for (const Case &c : cases) {
        UI_MouseMove(c.dx, c.dy);
        EXPECT_EQ(uis.cursorx, c.x) << c.why;
        EXPECT_EQ(uis.cursory, c.y) << c.why;
    }
}

TEST_F(UITest, FullscreenStateNeedsTheInputFocus) {
    Start();
    static menu_t menu;
    menu = menu_t{};
    menu.fullscreen = 1;
    UI_PushMenu(&menu);

    // The buffer is full of x's, so the comparison passes only if the call writes the name
    // together with its terminator.
    char text[16] = "xxxxxxxxxxxxxxx";
    char *name = text;
    int fullscreen = -1;
    UI_FullscreenState(&name, &fullscreen);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_STREQ(text, "unknown");

    fake.inputFocus = 0;
    // Pointed at the buffer again, so that the null found afterwards comes from this second call.
    name = text;
    UI_FullscreenState(&name, &fullscreen);
    EXPECT_EQ(fullscreen, 0) << "a menu on the stack does not count without the focus";
    EXPECT_EQ(name, nullptr);
}

TEST_F(UITest, DrawFrameVeilsTheGameAndShowsTheVersionLine) {
    Start();
    static menu_t menu;
    menu = menu_t{};
    UI_PushMenu(&menu);
    UI_DrawFrame(1000);

    int white = fake.Shader("white");
    ASSERT_FALSE(fake.DrawsOf(white).empty());
    // The veil must be the first white fill, as it lies under whatever the menu draws.
    const FakeDrawCall veil = fake.DrawsOf(white).front();
    EXPECT_EQ(veil.w, 640);
    EXPECT_EQ(veil.h, 480);
    EXPECT_FLOAT_EQ(veil.color[3], 0.75f) << "the game shows through a menu that is not full screen";

    auto texts = fake.FontTexts("gfx/2d/chars_tiny");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Brennicv0.7") << "a space draws nothing";
    EXPECT_EQ(texts[0].x, 371);
    EXPECT_EQ(texts[0].color[3], 1);
    EXPECT_EQ(texts[0].color[0], 0);

    ASSERT_EQ(fake.sounds.size(), 1u) << "the menu-in sound plays once, on the first drawn frame";
    EXPECT_EQ(fake.sounds[0], std::make_pair(Snd("sound/interface/button2.wav"), 8));
    // A second frame 16 ms later must leave the count at one.
    UI_DrawFrame(1016);
    EXPECT_EQ(fake.sounds.size(), 1u);
}

TEST_F(UITest, WideScreenWithForcedAspectGetsBlackBars) {
    fake.cvars["cg_forceAspect"] = "1";
    Start(1280, 720);
    static menu_t menu;
    menu = menu_t{};
    menu.fullscreen = 1;
    UI_PushMenu(&menu);
    UI_DrawFrame(10);
    auto fills = fake.DrawsOf(fake.Shader("white"));
    ASSERT_GE(fills.size(), 3u);
    // The order of the first three fills matters. The height gives a scale of 1.5, so the 4:3 area
    // is 960 wide and starts at (1280 - 960) / 2 = 160; the right bar starts at 160 + 960 = 1120.
    struct Case { float x, w; const char *why; } cases[] = {
        { 0, 160, "left bar in real pixels" },
        { 1120, 160, "right bar in real pixels" },
        { 160, 960, "the opaque fill covers only the 4:3 area" },
    };
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(fills[i].x, cases[i].x) << cases[i].why;
        EXPECT_EQ(fills[i].w, cases[i].w) << cases[i].why;
        EXPECT_EQ(fills[i].h, 720) << cases[i].why;
        EXPECT_EQ(fills[i].color[3], 1) << cases[i].why;
    }
}

TEST_F(UITest, NothingIsDrawnWithoutTheInputFocus) {
    Start();
    static menu_t menu;
    menu = menu_t{};
    UI_PushMenu(&menu);
    fake.inputFocus = 0;
    UI_DrawFrame(100);
    EXPECT_TRUE(fake.draws.empty());
    // The clock runs on even when nothing is drawn, so the frame time does not jump once the focus
    // returns.
    EXPECT_EQ(uis.frametime, 100);
}
