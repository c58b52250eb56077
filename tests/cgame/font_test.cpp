// The fonts: the font file read at its limits, measuring and drawing proportional text, and the
// grid font's colour codes.
#include "cgame/cg_font.h"
#include "tests/cgame/cgame_fixture.h"

#include <cstring>
#include <string>

namespace {

// One block of 256 glyph entries; entry c gets (c, 2c mod 256, width(c)).
std::string FontBlock(int (*width)(int)) {
    std::string text = "{\n";
    // The second number wraps at 256: entry 199 gets 2 * 199 - 256 = 142, which gives the text "{
    // 199 142 5 }" that the malformed-entry test searches for.
    for (int c = 0; c < 256; c++)
        text += "{ " + std::to_string(c) + " " + std::to_string(2 * c % 256) + " " + std::to_string(width(c)) + " }\n";
    return text + "}\n";
}

// One width for each font table, so a glyph's width tells which block filled it: ThreeBlocks
// writes 5, 7 and 9 in the order tiny, medium, big.
int Width5(int) { return 5; }
int Width7(int) { return 7; }
int Width9(int) { return 9; }

class FontTest : public CgameTest {
protected:
    void SetUp() override {
        CgameTest::SetUp();
        // The glyph tables are global. Zeroed here, a width left by an earlier test cannot satisfy
        // an expectation.
        memset(cgFontGlyphs, 0, sizeof cgFontGlyphs);
        // The two scales differ on purpose of the checks: a drawn x or width comes out doubled (75
        // becomes 150) while y and height stay as they are, so mixing up the axes would show.
        cgLevel.screenXScale = 2;
        cgLevel.screenYScale = 1;
        cgLevel.glconfig.vidWidth = 1280;
        cgLevel.glconfig.vidHeight = 480;
    }
    std::string ThreeBlocks() { return FontBlock(Width5) + FontBlock(Width7) + FontBlock(Width9); }
    // Joins the printed pieces in call order, so a message is found even when it was printed in
    // several calls.
    std::string Printed() const {
        std::string all;
        for (const std::string &t : host.Texts(CG_PRINT_TEXT))
            all += t;
        return all;
    }
};

TEST_F(FontTest, FileIsReadAtItsSizeLimitAndRefusedPastIt) {
    struct Case {
        size_t size;
        bool read;
        const char *message;
        const char *why;
    } cases[] = {
        { FONT_FILE_MAX, true, "", "a file of exactly 20000 bytes fills the buffer and is still read" },
        { FONT_FILE_MAX + 1, false, "FONTS.DAT file bigger than 20000!", "one byte more is refused" },
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that width 0 after the refused file means nothing was stored,
        // not that the first case's 9 was overwritten.
        memset(cgFontGlyphs, 0, sizeof cgFontGlyphs);
        host.calls.clear();
        std::string text = ThreeBlocks();
        // Padding without a terminator: the file's last byte is a letter, not white space or NUL.
        text += "//";
        // Leaves one byte for the closing "x". The three blocks take 10104 bytes and the slashes
        // 2, so a size of 20000 needs 9893 dashes. The blocks must stay shorter than the limit,
        // because this unsigned subtraction would wrap.
        text.append(c.size - text.size() - 1, '-');
        text += "x";
        ASSERT_EQ(text.size(), c.size);
        host.files["ext_data/fonts.dat"] = text;
        CG_LoadFonts();
        // The big table comes from the third block, so a 9 here shows that the reader got through
        // the two blocks before it.
        EXPECT_EQ(cgFontGlyphs[FONT_BIG][65].width, c.read ? 9 : 0) << c.why;
        EXPECT_NE(Printed().find(c.message), std::string::npos) << c.why;
    }
    host.files.clear();
    host.calls.clear();
    CG_LoadFonts();
    EXPECT_NE(Printed().find("FONTS.DAT file not found!"), std::string::npos);
}

TEST_F(FontTest, MalformedEntryStopsItsBlockAndTheBlocksAfterIt) {
    std::string tiny = FontBlock(Width5);
    const std::string broken = "{ 199 142 5 }";
    // Without the brace the next thing after the 5 is the "{" of entry 200, so the error is met
    // while entry 199 is being read.
    tiny.replace(tiny.find(broken), broken.size(), "{ 199 142 5 ");   // entry 199 lacks its "}"
    host.files["ext_data/fonts.dat"] = tiny + FontBlock(Width7) + FontBlock(Width9);
    // The width 3 is neither the 0 of a cleared table nor the 7 of the medium block, so it can
    // only survive if the table is left alone.
    cgFontGlyphs[FONT_MEDIUM][65] = { 1, 2, 3 };
    CG_LoadFonts();
    EXPECT_NE(Printed().find("Invalid FONTS.DAT data, near character 199!"), std::string::npos);
    EXPECT_EQ(cgFontGlyphs[FONT_TINY][198].width, 5) << "entries before the error stay";
    EXPECT_EQ(cgFontGlyphs[FONT_MEDIUM][65].width, 3) << "the medium table is not touched";
    EXPECT_EQ(cgFontGlyphs[FONT_BIG][65].width, 0) << "nor the big one";

    // Out-of-picture values are cut back to the picture, so sums over them stay small.
    std::string huge = "{\n";
    // x is too large for 32 bits, y is negative and the width is the largest 32-bit int. They are
    // expected back as 256, 0 and 256.
    for (int c = 0; c < 256; c++)
        huge += "{ 99999999999 -5 2147483647 }\n";
    host.files["ext_data/fonts.dat"] = huge + "}\n";
    CG_LoadFonts();
    EXPECT_EQ(cgFontGlyphs[FONT_TINY][7].width, 256);
    EXPECT_EQ(cgFontGlyphs[FONT_TINY][7].x, 256);
    EXPECT_EQ(cgFontGlyphs[FONT_TINY][7].y, 0);
    // Each letter adds its width 256 and the tiny gap 1, and the last gap is taken off: 1027999.
    // With uncut widths the second letter would already overflow an int.
    EXPECT_EQ(CG_FontTextWidth(std::string(4000, 'a').c_str(), FONT_TINY), 4000 * 257 - 1);
}

TEST_F(FontTest, MeasuringAndPlacing) {
    cgFontGlyphs[FONT_BIG][uint8_t('A')] = { 0, 0, 10 };
    cgFontGlyphs[FONT_BIG][uint8_t('B')] = { 20, 0, 12 };
    cgFontGlyphs[FONT_TINY][uint8_t('A')] = { 0, 0, 4 };
    // Byte 0xc1 is 'A' with the high bit set. Its width 9 differs from the plain 4, which shows
    // which of the two entries was used for measuring and which for drawing.
    cgFontGlyphs[FONT_TINY][uint8_t('A' | 0x80)] = { 40, 0, 9 };
    cgFontGlyphs[FONT_MEDIUM][uint8_t(' ')] = { 0, 0, 5 };
    struct Case {
        const char *text;
        int font, width;
        const char *why;
    } cases[] = {
        { "AB", FONT_BIG, 10 + 3 + 12, "glyph widths and the gaps between them" },
        { "", FONT_MEDIUM, -2, "an empty text measures minus one gap" },
        { "", FONT_BIG, -3, "" },
        { "", FONT_TINY, -1, "" },
        { "\xc1", FONT_TINY, 4, "the tiny font measures a high byte by its low seven bits" },
        { "  ", FONT_MEDIUM, 2 * (5 + 2) - 2, "spaces are measured by their own table entry" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CG_FontTextWidth(c.text, c.font), c.width) << c.why;

    host.pics.clear();
    // "AB" measures 10 + 3 + 12 = 25, so it starts at 100 - 25 = 75 and the B follows 10 + 3
    // further on, at 88.
    CG_DrawFontText(100, 50, "AB", TS_RIGHT | TS_BIG, nullptr);
    ASSERT_EQ(host.pics.size(), 2u);
    EXPECT_FLOAT_EQ(host.pics[0].x, 75 * 2) << "right-aligned big \"AB\" starts at x - 25";
    EXPECT_FLOAT_EQ(host.pics[1].x, (75 + 13) * 2);
    EXPECT_FLOAT_EQ(host.pics[0].h, 24);
    EXPECT_FLOAT_EQ(host.pics[1].s1, 20.0f / 256);

    host.pics.clear();
    // The literal is split because a hex escape takes in every hex digit that follows: "\xc1A"
    // would be read as one escape.
    CG_DrawFontText(0, 0, "\xc1" "A", TS_TINY, nullptr);
    ASSERT_EQ(host.pics.size(), 2u);
    EXPECT_FLOAT_EQ(host.pics[0].w, 9 * 2) << "but draws it with its own glyph";
    EXPECT_FLOAT_EQ(host.pics[1].x, (9 + 1) * 2);
    EXPECT_FLOAT_EQ(host.pics[0].y, -3) << "accented tiny capitals sit 3 higher";
    EXPECT_FLOAT_EQ(host.pics[0].h, 12);

    // Spaces draw nothing and advance by the font's space and gap, whatever their table entry.
    cgFontGlyphs[FONT_BIG][uint8_t('C')] = { 0, 0, 1 };
    cgFontGlyphs[FONT_TINY][uint8_t('C')] = { 0, 0, 1 };
    // The expected advances differ from the table: the medium space entry is 5 wide with a gap of
    // 2, which would give 7, yet drawing moves by 6. The C after two spaces then lands at 2 * 6 *
    // 2 = 24.
    const struct { int style, advance; } spaces[] = { { TS_MEDIUM, 6 }, { TS_BIG, 9 }, { TS_TINY, 4 } };
    for (const auto &s : spaces) {
        cgFontGlyphs[CG_FontForStyle(s.style)][uint8_t('C')] = { 0, 0, 1 };
        host.pics.clear();
        CG_DrawFontText(0, 0, "  C", s.style, nullptr);
        ASSERT_EQ(host.pics.size(), 1u);
        EXPECT_FLOAT_EQ(host.pics[0].x, 2.0f * 2 * s.advance) << "style " << s.style;
    }

    // The shadow goes first, black with the colour's alpha, 2 right and 2 down.
    host.pics.clear();
    const float colour[4] = { 0.5f, 0.6f, 0.7f, 0.8f };
    // TS_DIM scales the colour but not the alpha: red 0.5 * 0.7 = 0.35, alpha still 0.8. The
    // shadow's x is (10 + 2) * 2 = 24.
    CG_DrawFontText(10, 10, "A", TS_BIG | TS_SHADOW | TS_DIM, colour);
    ASSERT_EQ(host.pics.size(), 2u);
    EXPECT_FLOAT_EQ(host.pics[0].x, 24);
    EXPECT_FLOAT_EQ(host.pics[0].colour[0], 0);
    EXPECT_FLOAT_EQ(host.pics[0].colour[3], 0.8f);
    EXPECT_FLOAT_EQ(host.pics[1].colour[0], 0.35f) << "dimmed to 0.7";
    EXPECT_FLOAT_EQ(host.pics[1].colour[3], 0.8f);
}

TEST_F(FontTest, GridTextColourCodes) {
    const float white[4] = { 1, 1, 1, 0.5f };
    // pics is the number of characters drawn, and letter is the index of the 'a' among them, which
    // is 1 when a caret is drawn before it.
    struct Case {
        const char *text;
        int force;
        size_t pics, letter;
        float red, green;
        const char *why;
    } cases[] = {
        { "^1a", 0, 1, 0, 1, 0, "a caret and a digit colour the letter red" },
        { "^1a", 1, 1, 0, 1, 1, "unless the colour is forced" },
        { "^^1a", 0, 2, 1, 1, 0, "a caret before a caret is drawn, the second one starts the code" },
        { "a^", 0, 2, 0, 1, 1, "a caret at the end is no code: it is drawn" },
    };
    for (const Case &c : cases) {
        host.pics.clear();
        CG_DrawGridText(0, 0, c.text, white, c.force, 0, 8, 16);
        ASSERT_EQ(host.pics.size(), c.pics) << c.why;
        const fakeCgamePic &letter = host.pics[c.letter];
        // 'a' is 97, and 97 % 16 = 1, so the letter comes from column 1 of a sheet with 16
        // columns. This proves that the picture checked is the letter and not a caret.
        EXPECT_FLOAT_EQ(letter.s1, float('a' % 16) / 16) << c.why;
        EXPECT_FLOAT_EQ(letter.colour[0], c.red) << c.why;
        EXPECT_FLOAT_EQ(letter.colour[1], c.green) << c.why;
        EXPECT_FLOAT_EQ(letter.colour[3], 0.5f) << c.why << ": the caller's alpha";
    }
    // The codes ^1 and ^2 count nothing. What remains is a, b, the caret before ^2, c and the
    // caret at the end: five.
    EXPECT_EQ(CG_VisibleLength("^1ab^^2c^"), 5);
}

} // namespace
