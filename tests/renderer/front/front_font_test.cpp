// tests/renderer/front/front_font_test.cpp — fonts registered through the renderer's table from
// the sample data's font file (made by the sample art maker): the glyphs with their pictures, one
// reading of each file per start, and no change on a missing or damaged file.
#include "renderer/tr_public.h"
#include "tests/renderer/front/front_fixture.h"

#include <filesystem>
#include <memory>

namespace front {
namespace {

class FrontFont : public FrontWindowTest {
protected:
    // The sample data's font file and its picture, as the sample paks carry them.
    void UseSampleFont() {
        const std::string fonts = std::string(KV_BINARY_DIR) + "/sampledata/baseKV";
        bool found = false;
        for (const auto &entry : std::filesystem::directory_iterator(fonts)) {
            if (entry.path().extension() != ".pk3")
                continue;
            std::filesystem::copy_file(entry.path(), root_ + "/base/baseKV/" + entry.path().filename().string());
            found = true;
        }
        ASSERT_TRUE(found) << "no sample paks in " << fonts;
        StartFiles();
    }
    int Printed(const std::string &what) const {
        int n = 0;
        for (const printed_t &p : Host().printed)
            n += p.text.find(what) != std::string::npos;
        return n;
    }
};

TEST_F(FrontFont, RegistersTheSampleFontWithItsGlyphPictures) {
    UseSampleFont();
    Start();
    auto font = std::make_unique<fontInfo_t>();
    re->RE_RegisterFont("sample", 12, font.get());
    EXPECT_STREQ(font->name, "fonts/fontImage_12.dat");
    const glyphInfo_t &a = font->glyphs[int('A')];
    EXPECT_GT(a.glyph, 0) << "the glyph picture is registered";
    EXPECT_STREQ(a.shaderName, "fonts/fontImage_0_12");
    EXPECT_EQ(a.height, 16) << "the medium face";
    EXPECT_GT(a.xSkip, a.imageWidth - 1);
    EXPECT_GT(a.s2, a.s);
    EXPECT_GT(a.t2, a.t);
    EXPECT_FLOAT_EQ(font->glyphScale, 1.0f);

    // The same size again comes from the registered record, without reading the file.
    const uint64_t readBefore = FS_BytesRead();
    auto again = std::make_unique<fontInfo_t>();
    re->RE_RegisterFont("another name", 12, again.get());
    EXPECT_EQ(FS_BytesRead(), readBefore);
    EXPECT_EQ(memcmp(again.get(), font.get(), sizeof(fontInfo_t)), 0);
    // A size of 0 is the 12-point font.
    auto byDefault = std::make_unique<fontInfo_t>();
    re->RE_RegisterFont("sample", 0, byDefault.get());
    EXPECT_EQ(byDefault->glyphs[int('A')].glyph, a.glyph);
}

TEST_F(FrontFont, AMissingOrDamagedFontFileChangesNothing) {
    UseSampleFont();
    HomeFile("fonts/fontImage_20.dat", std::vector<uint8_t>(FONT_FILE_BYTES - 1, 7));
    Start();
    struct Case { int size; const char *said; const char *why; } cases[] = {
        { 48, "no font file fonts/fontImage_48.dat", "no file of that size" },
        { 20, "fonts/fontImage_20.dat is 20547 bytes", "a file one byte short" },
    };
    for (const Case &c : cases) {
        auto font = std::make_unique<fontInfo_t>();
        memset(font.get(), 0x5a, sizeof(fontInfo_t));
        re->RE_RegisterFont("sample", c.size, font.get());
        EXPECT_EQ(font->glyphs[0].height, 0x5a5a5a5a) << c.why;
        EXPECT_EQ(Printed(c.said), 1) << c.why;
    }
    auto font = std::make_unique<fontInfo_t>();
    re->RE_RegisterFont(nullptr, 12, font.get());
    EXPECT_EQ(Printed("RE_RegisterFont: called with empty name"), 1);
}

} // namespace
} // namespace front
