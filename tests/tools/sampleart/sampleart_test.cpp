// The sample fonts, pictures and text tables, read by the same readers the program uses.
#include "renderer/assets/image.h"
#include "shared/q_string.h"
#include "tests/support/fake_ui_imports.h"
#include "tools/sampleart/sampleart.h"
#include "ui/ui_font.h"
#include "ui/ui_local.h"
#include "ui/ui_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A missing file is not reported here: it reads as an empty string, and the tests notice it only
// through the texts or values they then fail to find.
std::string SampleText(const char *name) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/sample/pak0/ext_data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot stand
// in a function that returns an image. After a failed decode the caller therefore still runs on
// with whatever the image holds.
imageRGBA_t Decode(const sampleFile_t &f) {
    imageRGBA_t image;
    std::string why;
    EXPECT_TRUE(R_DecodeTGA(f.path.c_str(), f.bytes.data(), f.bytes.size(), image, &why)) << why;
    return image;
}

class SampleMenuData : public ::testing::Test {
protected:
    FakeUIImports fake;
    // The three files must be in the fake before UI_Init runs, since the tests read the glyph and
    // text tables straight afterwards and load nothing themselves.
    void SetUp() override {
        fake.files["ext_data/fonts.dat"] = SampleArt_FontsFile();
        fake.files["ext_data/sp_buttontext.dat"] = SampleText("sp_buttontext.dat");
        fake.files["ext_data/sp_normaltext.dat"] = SampleText("sp_normaltext.dat");
        UI_Init(UI_API_VERSION, &fake.table);
    }
};

} // namespace

TEST_F(SampleMenuData, FontsParseAndMatchTheirPictures) {
    // Text in the red colour code ^1 counts as a complaint printed while the data loaded.
    EXPECT_EQ(fake.Printed().find("^1"), std::string::npos) << fake.Printed();
    EXPECT_LE(SampleArt_FontsFile().size(), size_t(FONT_FILE_MAX));
    // Letters scale 5, 10, 15 across the fonts, but a space does not follow them: 3 in the tiny
    // font and 6, not 9, in the big one. A width of -1 marks a character without a glyph. The
    // character is unsigned so that 0xe9 indexes entry 233 and not a negative one.
    struct Case { int font; unsigned char c; int width; const char *why; } cases[] = {
        { FONT_TINY, 'A', 5, "the tiny font is the face as drawn" },
        { FONT_MEDIUM, 'A', 10, "the medium font doubles it" },
        { FONT_BIG, 'A', 15, "the big font triples it" },
        { FONT_MEDIUM, 'i', 2, "narrow letters keep their own width" },
        { FONT_TINY, ' ', 3, "a space measures its advance" },
        { FONT_BIG, ' ', 6, "in every font" },
        { FONT_MEDIUM, '\n', -1, "control characters are not in the fonts" },
        { FONT_BIG, 0xe9, -1, "nor accented letters" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(fontGlyphs[c.font][c.c].width, c.width) << c.why;

    // Every glyph lies inside its picture and has ink there, so no rectangle points at blank.
    const std::vector<sampleFile_t> pictures = SampleArt_FontPictures();
    // Indexed by font number, as the pictures are, so both must keep the order of the font
    // constants. The heights do not grow in the 1:2:3 steps of the letter widths.
    const int heights[FONT_COUNT] = { 10, 16, 24 };
    for (int font = 0; font < FONT_COUNT; font++) {
        const imageRGBA_t image = Decode(pictures[size_t(font)]);
        // 33 to 126 is printable ASCII without the space, which has a width but no ink to find.
        for (int c = 33; c < 127; c++) {
            const fontGlyph_t &g = fontGlyphs[font][c];
            // These stop the test before the pixel loop could read past the picture. The right and
            // bottom edges are exclusive, so a glyph may end exactly at the picture's border.
            ASSERT_GT(g.width, 0) << "font " << font << " character " << c;
            ASSERT_LE(g.x + g.width, image.width);
            ASSERT_LE(g.y + heights[font], image.height);
            int ink = 0;
            // Ink is any pixel with non-zero alpha, the fourth byte of its RGBA group: in a
            // picture 256 wide, x 2 and y 1 give byte (256 + 2) * 4 + 3 = 1035.
            for (int y = g.y; y < g.y + heights[font]; y++)
                for (int x = g.x; x < g.x + g.width; x++)
                    ink += image.pixels[size_t(y * image.width + x) * 4 + 3] != 0;
            EXPECT_GT(ink, 0) << "font " << font << " character " << c;
        }
    }
}

TEST_F(SampleMenuData, TextTablesHoldTheTextsTheMenusShow) {
    // Buttons and normal texts are numbered separately: id 1 is "NEW GAME" in one table and
    // "WELCOME ABOARD" in the other, so each case says which it means.
    struct Case { bool button; int id; const char *text; const char *why; } cases[] = {
        { true, 1, "NEW GAME", "the main menu's first button" },
        { true, 238, "SHIP TOUR", "the main menu's tour button" },
        { true, 61, "BACK", "the new game menu's back button" },
        { false, 1, "WELCOME ABOARD", "the welcome splash, first in the file" },
        { false, 3, "MAIN MENU", "the main menu's title" },
        { false, 301, "Loading the level", "the loading checklist" },
        { false, 375, "ENGLISH", "the first language name" },
        { false, 1072, "That cannot be done now.", "the refused-action message" },
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.button ? UI_ButtonLabel(c.id) : UI_NormalText(c.id), c.text) << c.why;
    // Against nullptr this passes only for a null result; an empty string would fail.
    EXPECT_STREQ(UI_ButtonDescription(42), nullptr) << "a slash is no description";
    EXPECT_STRNE(UI_ButtonLabel(250), "?") << "the button file fills every entry";
    EXPECT_STRNE(UI_NormalText(1074), "?") << "the normal file fills every entry";
}

TEST(SampleInGameText, HoldsExactlyTheSlotsOfTheTable) {
    const std::string text = SampleText("sp_ingametext.dat");
    ASSERT_LE(text.size(), size_t(4000)) << "the in-game text buffer";
    const char *p = text.c_str();
    int values = 0;
    // COM_Parse sets the pointer to null once the text runs out, and that last call yields an
    // empty token, which is why only non-empty tokens are counted.
    while (p) {
        const char *token = COM_Parse(&p);
        if (token[0])
            values++;
    }
    EXPECT_EQ(values, 110);
}

TEST(SampleArt, EveryPictureDecodes) {
    std::vector<sampleFile_t> files = SampleArt_FontPictures();
    for (sampleFile_t &f : SampleArt_MenuPictures())
        files.push_back(std::move(f));
    for (sampleFile_t &f : SampleArt_MapTextures())
        files.push_back(std::move(f));
    for (sampleFile_t &f : SampleArt_EffectSprites())
        files.push_back(std::move(f));
    for (const sampleFile_t &f : files) {
        const imageRGBA_t image = Decode(f);
        int opaque = 0;
        // Starts at 3 and steps by 4 to visit just the alpha bytes; a single pixel that is not
        // fully transparent is enough.
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            opaque += image.pixels[i] != 0;
        EXPECT_GT(opaque, 0) << f.path << " is empty";
    }
}
