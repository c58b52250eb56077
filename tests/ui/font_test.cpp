// Fonts, proportional text and charset text, read back from the drawn quads.
#include "tests/ui/ui_fixture.h"

#include <cstring>

namespace {
// Measures and draws text in the glyph fonts and the charset, then compares the widths and quads
// with the glyph sizes of the fake font file. That file is read while the library starts, so tests
// that replace it do so before Start or UI_Init. Font numbers 0, 1 and 2 are tiny, medium and big,
// with gaps of 1, 2 and 3 units between glyphs.
const float white[4] = { 1, 1, 1, 1 };
const float red[4] = { 1, 0, 0, 1 };

// Works out the expected width independently: each glyph plus a gap, less the gap after the last
// one. An empty text therefore gives minus one gap. The unsigned char keeps codes above 127 from
// turning negative.
int Width(int font, const std::string &text, int gap) {
    int w = 0;
    for (unsigned char c : text)
        w += FakeGlyphWidth(font, c) + gap;
    return w - gap;
}
} // namespace

TEST_F(UITest, TextWidthOfEachFont) {
    Start();
    struct Case { int style; const char *text; int width; const char *why; } cases[] = {
        { TS_TINYFONT, "", -1, "an empty text measures minus one gap" },
        { TS_BIGFONT, "", -3, "" },
        { 0, "", -2, "" },
        { TS_TINYFONT | TS_BIGFONT, "Ab", Width(0, "Ab", 1), "tiny wins over big" },
        { TS_GIANTFONT, "Ab c", Width(1, "Ab c", 2), "giant measures the medium glyphs; a space by its table width" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UI_TextWidth(c.text, c.style), c.width) << c.why;
}

TEST_F(UITest, ProportionalTextIsDrawnWhereItsStyleSays) {
    Start();
    const int w = UI_TextWidth("Hello", 0);
    // Giant text uses the medium glyphs at twice their size, so centring moves it left by 2 * w /
    // 2, the full medium width.
    struct Case { int style; const char *picture; int x; float scale; const char *why; } cases[] = {
        { TS_SMALLFONT, "gfx/2d/chars_medium", 100, 1, "small uses the medium glyphs" },
        { TS_RIGHT | TS_TINYFONT, "gfx/2d/chars_tiny", 100 - UI_TextWidth("Hello", TS_TINYFONT), 1, "right-aligned" },
        { TS_CENTER | TS_GIANTFONT, "gfx/2d/chars_medium", 100 - (2 * w) / 2, 2, "centred giant moves by its doubled width halved" },
        { TS_BIGFONT, "gfx/2d/chars_big", 100, 1, "big" },
    };
    for (const Case &c : cases) {
        fake.ClearRecords();
        UI_DrawText(100, 50, "Hello", c.style, red);
        auto texts = fake.FontTexts(c.picture);
        ASSERT_EQ(texts.size(), 1u) << c.why;
        EXPECT_EQ(texts[0].text, "Hello") << c.why;
        EXPECT_EQ(texts[0].x, c.x) << c.why;
        EXPECT_EQ(texts[0].y, 50) << c.why;
        EXPECT_EQ(texts[0].color[0], 1) << c.why;
        // Character 13 is the first letter after "gfx/2d/chars_", which picks the font's height:
        // 10 for tiny, 24 for big, otherwise 16. Giant doubles the 16 to 32.
        EXPECT_EQ(fake.draws[0].h, (c.picture[13] == 't' ? 10 : c.picture[13] == 'b' ? 24 : 16) * c.scale) << c.why;
    }
}

TEST_F(UITest, ShadowInverseAndPulse) {
    Start();
    UI_DrawText(10, 10, "A", TS_DROPSHADOW | TS_INVERSE, red);
    ASSERT_EQ(fake.draws.size(), 2u);
    // The shadow has to be drawn first, or it would cover the text. It lies 2 units to the right,
    // at 10 + 2.
    EXPECT_EQ(fake.draws[0].x, 12);
    EXPECT_EQ(fake.draws[0].color[0], 0) << "the shadow is black";
    EXPECT_FLOAT_EQ(fake.draws[1].color[0], 0.7f) << "inverse dims the colour";

    fake.ClearRecords();
    uis.realtime = 600;   // an odd blink period
    UI_DrawText(10, 10, "A", TS_BLINK, red);
    EXPECT_TRUE(fake.draws.empty());
    uis.realtime = 0;
    UI_DrawText(10, 10, "A", TS_PULSE, red);
    ASSERT_EQ(fake.draws.size(), 2u) << "pulsing text is drawn twice";
    // At time 0 the second, pulsing copy is at half alpha.
    EXPECT_FLOAT_EQ(fake.draws[1].color[3], 0.5f);
}

TEST_F(UITest, TinySpaceIsPartlyInPixels) {
    // 1920 / 640 and 1440 / 480 are both 3, so there is no bar to shift x.
    Start(1920, 1440);   // x scale 3
    UI_DrawText(0, 0, "a b", TS_TINYFONT, white);
    ASSERT_EQ(fake.draws.size(), 2u);
    float afterA = float(FakeGlyphWidth(0, 'a') + 1) * 3;
    // The space adds 3 pixels that are not scaled, then its gap of 1 unit, which is 3 pixels here.
    // It draws no quad, so the second draw is the "b".
    EXPECT_FLOAT_EQ(fake.draws[1].x, afterA + 3 + 3) << "3 pixels and one scaled gap";
}

TEST_F(UITest, MissingGlyphsAdvanceByTheGap) {
    // This font file has no glyph for "x".
    fake.files["ext_data/fonts.dat"] = FakeFontsFile("x");
    Start();
    // In measuring, the missing glyph adds neither width nor gap, so "axb" is as wide as "ab".
    EXPECT_EQ(UI_TextWidth("axb", 0), Width(1, "ab", 2));
    UI_DrawText(0, 0, "axb", 0, white);
    auto texts = fake.FontTexts("gfx/2d/chars_medium");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ab");
    // In drawing, the missing glyph still moves on by a gap: the width of "a", its own gap of 2,
    // then 2 more for the "x".
    EXPECT_EQ(fake.draws[1].x, FakeGlyphWidth(1, 'a') + 2 + 2);
}

TEST_F(UITest, AccentedGlyphsAreTallerAndRaised) {
    Start();
    UI_DrawText(0, 100, "\xC0", TS_BIGFONT, white);
    ASSERT_EQ(fake.draws.size(), 1u);
    // An accented capital needs 3 more rows on top: y goes from 100 to 97 and the height from 24
    // to 27, which keeps the bottom edge where it was.
    EXPECT_EQ(fake.draws[0].y, 97);
    EXPECT_EQ(fake.draws[0].h, 27);
    // Code 0xC0 is 192, row 12 of a grid 16 wide. The glyph's bottom edge is then 16 * 12 + 27 =
    // 219 of 256 texels.
    EXPECT_FLOAT_EQ(fake.draws[0].t2, (16.0f * 12 + 27) / 256);
}

TEST_F(UITest, CharsetText) {
    Start();
    struct Case { const char *text; int style; int x; const char *shown; const char *why; } cases[] = {
        { "^1ab", 0, 10, "ab", "a colour code is skipped, not applied" },
        { "abc", TS_SMALLFONT | TS_RIGHT, 100 - 24, "abc", "right-aligned 8-unit cells end at x" },
        { "abcd", TS_CENTER, 100 - 32, "abcd", "centred by the count" },
    };
    for (const Case &c : cases) {
        fake.ClearRecords();
        // Left-aligned text is drawn at 10, and text with an alignment flag at 100, the x its
        // expected positions are counted from. Three 8-unit cells ending at 100 start at 76.
        UI_DrawBannerString(c.style & TS_FORMATMASK ? 100 : 10, 5, c.text, c.style, red);
        auto texts = fake.CharsetTexts();
        ASSERT_EQ(texts.size(), 1u) << c.why;
        EXPECT_EQ(texts[0].text, c.shown) << c.why;
        EXPECT_EQ(texts[0].x, c.x) << c.why;
        EXPECT_EQ(texts[0].color[0], 1) << c.why;
    }
}

TEST_F(UITest, FontFileProblemsAreReportedAndLeaveTheTablesEmpty) {
    // The first two files are refused before parsing and the last two inside the parser. Its
    // messages count glyphs from 0: in the third file one glyph is read, so the bad bracket
    // belongs to character 1.
    struct Case { std::string contents; bool present; const char *message; const char *why; } cases[] = {
        { "", false, "^1UI_LoadFonts : FONTS.DAT file not found!\n", "a missing file" },
        { std::string(20001, ' '), true, "^1UI_LoadFonts : FONTS.DAT file bigger than 20000!\n", "one byte too many" },
        { "{ { 1 2 3 } ( 4 5 6 }", true, "^1UI_ParseFontParms : Need { near character 1!\n", "a missing opening brace" },
        { "{ { 1 2 3 ) }", true, "^1UI_ParseFontParms : Need }, near character 0!\n", "a missing closing brace" },
    };
    for (const Case &c : cases) {
        // The glyph tables are global and keep what an earlier start loaded, so without clearing
        // them the width check below could see old glyphs.
        memset(fontGlyphs, 0, sizeof fontGlyphs);
        if (c.present)
            fake.files["ext_data/fonts.dat"] = c.contents;
        else
            fake.files.erase("ext_data/fonts.dat");
        fake.prints.clear();
        UI_Init(UI_API_VERSION, &fake.table);
        EXPECT_EQ(fake.Printed(), c.message) << c.why;
        EXPECT_EQ(fontGlyphs[FONT_TINY][200].width, 0) << c.why;
        // The file must be closed on the failing paths too.
        EXPECT_EQ(fake.openFiles, 0) << c.why;
    }
}

TEST_F(UITest, AFontFileOfExactlyTheLimitIsReadBounded) {
    // A valid font file padded with blanks to the largest size: the buffer keeps its terminator.
    std::string file = FakeFontsFile();
    file.resize(FONT_FILE_MAX, ' ');
    fake.files["ext_data/fonts.dat"] = file;
    Start();
    EXPECT_EQ(fake.Printed(), "");
    // The last small letter in the last font shows that the whole file was parsed, not just
    // accepted.
    EXPECT_EQ(fontGlyphs[FONT_BIG][int('z')].width, FakeGlyphWidth(2, 'z'));
}
