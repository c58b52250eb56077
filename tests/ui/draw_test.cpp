// The virtual screen and the 2-D primitives.
#include "tests/ui/ui_fixture.h"

// Calls the drawing helpers directly and checks what they leave in uis, in their reference
// arguments or return values, or in the list of draws kept by the fake. Cvars are put into the
// fake before Start, so that the screen scales follow them. Where a test draws more than once and
// looks at each result alone, it clears the records in between.
TEST_F(UITest, ScreenTransform) {
    // The virtual screen is 640x480. Forced 4:3 at 1280x720 scales both axes by 720 / 480 = 1.5,
    // so the area is 960 wide and 320 pixels are left, 160 on each side. Stretched, x scales by
    // 1280 / 640 = 2.
    struct Case { int w, h; const char *force; float xs, ys, bias; const char *why; } cases[] = {
        { 1280, 720, "1", 1.5f, 1.5f, 160, "a forced 4:3 area is centred" },
        { 1280, 720, "0", 2, 1.5f, 0, "otherwise the menu is stretched" },
        { 1024, 768, "1", 1.6f, 1.6f, 0, "a 4:3 screen has no bars" },
    };
    for (const Case &c : cases) {
        fake.cvars["cg_forceAspect"] = c.force;
        Start(c.w, c.h);
        EXPECT_FLOAT_EQ(uis.xscale, c.xs) << c.why;
        EXPECT_FLOAT_EQ(uis.yscale, c.ys) << c.why;
        EXPECT_FLOAT_EQ(uis.bias, c.bias) << c.why;
    }
    fake.cvars["cg_forceAspect"] = "1";
    Start(1280, 720);
    // The far corner gives x = 640 * 1.5 + 160 = 1120 and y = 480 * 1.5 = 720: the bias moves x
    // but not y.
    float x = 640, y = 480, w = 0, h = 0;
    UI_ScaleRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 1120);
    EXPECT_EQ(y, 720);
}

TEST_F(UITest, NegativeSizesMirrorThePicture) {
    Start();
    UI_DrawHandlePic(100, 50, -19, 19, 7);
    UI_DrawHandlePic(100, 50, 19, -19, 7);
    ASSERT_EQ(fake.draws.size(), 2u);
    const FakeDrawCall &a = fake.draws[0], &b = fake.draws[1];
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.w, 19) << "the same 19 units";
    // Mirroring swaps the texture edges and keeps the position, so the picture still covers 100 to
    // 119.
    EXPECT_EQ(a.s1, 1);
    EXPECT_EQ(a.s2, 0);
    EXPECT_EQ(b.h, 19);
    EXPECT_EQ(b.t1, 1);
    EXPECT_EQ(b.t2, 0);
}

TEST_F(UITest, NumberFieldClampsAndRightAligns) {
    Start();
    // Rebuilds the shown number from the records by matching each draw's shader to the ten digit
    // pictures. The digits come out in drawing order, and other draws are ignored.
    auto digitsOf = [this]() {
        std::string shown;
        std::vector<float> xs;
        for (const FakeDrawCall &d : fake.draws)
            for (int i = 0; i < 10; i++)
                if (d.shader == uis.digitShaders[i]) {
                    shown += char('0' + i);
                    xs.push_back(d.x);
                }
        return std::make_pair(shown, xs);
    };
    // 1234 does not fit in three digits, so the largest number that does is shown.
    UI_DrawNumberField(10, 20, 3, 1234, 30, 16);
    EXPECT_EQ(digitsOf().first, "999");
    fake.ClearRecords();
    UI_DrawNumberField(10, 20, 5, 42, 30, 16);
    auto [shown, xs] = digitsOf();
    EXPECT_EQ(shown, "42");
    ASSERT_EQ(xs.size(), 2u);
    // Five places less two digits leave three empty cells of 10 units, so the digits stand at 40
    // and 50.
    EXPECT_EQ(xs[0], 10 + 3 * 10) << "the two digits start three cells in";
    EXPECT_EQ(xs[1], 10 + 4 * 10);
    fake.ClearRecords();
    UI_DrawNumberField(10, 20, 0, 42, 30, 16);
    EXPECT_TRUE(fake.draws.empty());
}

TEST_F(UITest, FadeAlpha) {
    Start();
    // The fade starts at 1000 and lasts 1000 ms. At 1999 one of the last 200 ms remains, giving 1
    // / 200 = 0.005; a fade-out at 1900 has 100 left and gives 0.5.
    struct Case { int now; bool fadeOut; float alpha; const char *why; } cases[] = {
        { 1000, false, 1, "at the start" },
        { 1800, false, 1, "full until 200 ms remain" },
        { 1999, false, 0.005f, "then falling linearly" },
        { 2000, false, 0, "over when the duration has passed" },
        { 1500, true, 0.01f, "a fade-out starts nearly transparent" },
        { 1900, true, 0.5f, "and rises in the last 200 ms" },
    };
    for (const Case &c : cases) {
        uis.realtime = c.now;
        EXPECT_NEAR(UI_FadeAlpha(1000, 1000, c.fadeOut), c.alpha, 1e-6) << c.why;
    }
    EXPECT_EQ(UI_FadeAlpha(0, 1000, false), 0) << "no start time";
}

TEST_F(UITest, RandomNumbersHaveTheirDigitCount) {
    // The roll is an argument, so results are exact. Zero digits give 0 whatever the roll, and
    // asking for 12 stops at seven nines, which fits an int.
    struct Case { int digits, random, value; } cases[] = {
        { 0, 32767, 0 }, { 1, 32767, 9 }, { 2, 0, 9 }, { 4, 32767, 9099 }, { 12, 0, 9999999 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UI_RandomNumberOfDigits(c.digits, c.random), c.value) << c.digits << " digits";
}

TEST_F(UITest, GraphicsListTextsFollowTheListAlpha) {
    Start();
    menuGraphic_t list[4] = {};
    list[0].kind = MG_TEXT;
    list[0].textId = 5;
    list[0].x = 100;
    list[0].y = 10;
    list[0].color = CT_RED;
    list[1].kind = MG_ALPHA;
    list[1].value = 0.5f;
    list[2].kind = MG_TEXT;   // no text of its own: the previous one's
    list[2].x = 100;
    list[2].y = 40;
    list[2].color = CT_RED;
    list[3].kind = 99;        // unknown kinds are skipped
    // The list is walked in order, carrying the alpha and the last text along: the first text
    // keeps alpha 1, the one after the alpha entry gets 0.5.
    UI_DrawGraphicsList(list, 4);
    auto texts = fake.FontTexts("gfx/2d/chars_medium");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "N5");
    EXPECT_EQ(texts[0].color[3], 1);
    EXPECT_EQ(texts[1].text, "N5");
    EXPECT_EQ(texts[1].color[3], 0.5f);
    EXPECT_EQ(texts[1].color[0], 1);
}
