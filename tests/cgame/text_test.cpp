// The texts: the in-game text file at its limits, the keyed texts, and the five text channels:
// how they split, page and colour their texts, and how they share their state.
#include "cgame/cg_font.h"
#include "cgame/cg_text.h"
#include "script/q3_interface.h"
#include "tests/cgame/cgame_fixture.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a file whose slot n should hold "vn". Values(2) gives the lines "v1" "" and "v2" "", so a
// loader that counted the empty strings would put v2 in slot 3.
std::string Values(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "\"v" + std::to_string(i) + "\" \"\"\n";   // every empty value is skipped
    return text;
}

class TextTest : public CgameTest {
protected:
    // These own the characters that precacheTexts points to, so they have to live, unmoved, as
    // long as the table is in use.
    std::vector<std::string> keys, texts;

    void SetUp() override {
        CgameTest::SetUp();
        CG_LoadFonts();   // the font pictures' handles of this host
        // Every glyph has width 0 until a test sets one, so a caption is measured only by letters
        // the test has chosen. This comes after the fonts are loaded so that the zeros are what
        // remains.
        memset(cgFontGlyphs, 0, sizeof cgFontGlyphs);
        // At scale 1 on a 640 x 480 screen, the positions the host records equal the units the
        // tests calculate with.
        cgLevel.screenXScale = cgLevel.screenYScale = 1;
        cgLevel.glconfig.vidWidth = 640;
        cgLevel.glconfig.vidHeight = 480;
        numPrecacheTexts = 0;
        // The colours are global. All zeros stands for "never set", which the centre print draws
        // in white and the scroll text with alpha 0.
        memset(captionTextColour, 0, sizeof(vec4_t));
        memset(centerTextColour, 0, sizeof(vec4_t));
        memset(scrollTextColour, 0, sizeof(vec4_t));
        CG_ResetTextChannels();
        // The start time of every channel; the step times in the tests are written as 1000 plus
        // the time passed.
        cg.time = 1000;
    }
    void TearDown() override {
        // The table's pointers lead into this object's strings, which die with it, so the table is
        // emptied first.
        numPrecacheTexts = 0;
        CgameTest::TearDown();
    }
    void Key(const std::string &key, const std::string &text) {
        // A growing vector would move its strings, and a short string keeps its characters inside
        // itself, so the pointers from c_str() would dangle. The reservation prevents this for up
        // to 64 keys in one test.
        keys.reserve(64);
        texts.reserve(64);
        keys.push_back(key);
        texts.push_back(text);
        precacheTexts[numPrecacheTexts].key = keys.back().c_str();
        precacheTexts[numPrecacheTexts].text = texts.back().c_str();
        numPrecacheTexts++;
    }
    // Joins the prints in order, so a message is found even when it is printed in several pieces.
    // Clear host.calls first to see only the prints of the next call.
    std::string Printed() const {
        std::string all;
        for (const std::string &t : host.Texts(CG_PRINT_TEXT))
            all += t;
        return all;
    }
    // Glyphs drawn in a colour whose red is r, counted by their pixel y: one entry per text line.
    std::map<int, int> LinesIn(float red, float green) const {
        std::map<int, int> lines;
        // The colours are compared exactly, which works because the tests use 0 and 1 only.
        // Pictures of another red or green, such as black ones, are left out.
        for (const fakeCgamePic &p : host.pics)
            if (p.colour[0] == red && p.colour[1] == green && p.w != 0)
                lines[int(p.y)]++;
        return lines;
    }
    // The map is sorted by y, so the counts come out from the top line to the bottom one.
    std::vector<int> Counts(const std::map<int, int> &lines) const {
        std::vector<int> out;
        for (auto &[y, n] : lines)
            out.push_back(n);
        return out;
    }
};

TEST_F(TextTest, IngameTextFileAtItsLimits) {
    struct Case {
        std::string text;
        const char *message;
        const char *slot110;
        const char *why;
    } cases[] = {
        { Values(110), nullptr, "v110", "110 values fill every slot" },
        { Values(109), "not enough values! Needed 111 but only got 110.", "?", "109 values leave slot 110 at ?" },
        { Values(111), "too many values! Needed 111 but got 112.", "v110", "the 111th value is not used" },
        { Values(109) + "\"unterminated", nullptr, "unterminated",
          "a quote never closed runs to the end of the file and no further" },
    };
    // The order of the cases matters: the first fills slot 110 with "v110", so the "?" expected by
    // the second also shows that a load resets the table. The messages count slot 0 as well, which
    // is why 109 values are reported as 110 and 111 as 112.
    for (const Case &c : cases) {
        host.calls.clear();
        host.files["ext_data/sp_ingametext.dat"] = c.text;
        CG_LoadIngameText();
        if (c.message)
            EXPECT_NE(Printed().find(c.message), std::string::npos) << c.why << "\n" << Printed();
        else
            EXPECT_EQ(Printed(), "") << c.why;
        EXPECT_STREQ(CG_IngameText(110), c.slot110) << c.why;
        EXPECT_STREQ(CG_IngameText(1), "v1") << c.why;
    }
    EXPECT_STREQ(CG_IngameText(0), "?");
    EXPECT_STREQ(CG_IngameText(111), "?");
    EXPECT_STREQ(CG_IngameText(-5), "?");

    // A file of exactly 4000 bytes without a closing quote or a final NUL is read; one more byte is not.
    for (size_t size : { size_t(INGAME_TEXT_MAX), size_t(INGAME_TEXT_MAX + 1) }) {
        host.calls.clear();
        std::string text = Values(109) + "\"";
        // Fills the file up to the exact size. The 109 values take 982 bytes and the quote one, so
        // at 4000 bytes the open value is 3017 letters long, more than a token can hold.
        text.append(size - text.size(), 'z');
        host.files["ext_data/sp_ingametext.dat"] = text;
        CG_LoadIngameText();
        if (size == INGAME_TEXT_MAX) {
            EXPECT_EQ(strlen(CG_IngameText(110)), size_t(MAX_TOKEN_CHARS - 1)) << "a value keeps what one token holds";
        } else {
            EXPECT_NE(Printed().find("sp_ingametext.dat file bigger than 4000!"), std::string::npos);
            // Depends on the pass before, which left the z's in slot 110. A file that is too big
            // is turned away before the table is reset, unlike one with too few values.
            EXPECT_EQ(CG_IngameText(110)[0], 'z') << "the table stays as it was";
        }
    }
}

TEST_F(TextTest, IngameTextLanguage) {
    host.files["ext_data/sp_ingametext.dat"] = Values(110);
    // One extra value and 109 more make the 110 that the loader needs, so no count message is due;
    // "v1" moves to slot 2.
    host.files["ext_data/sp_ingametext_DEUTSCH.dat"] = "\"deutsch\"" + Values(109);
    struct Case {
        const char *language, *first, *why;
    } cases[] = {
        { "DEUTSCH", "deutsch", "a language with its own file reads that file" },
        { "english", "v1", "English reads the base file" },
        { "FRANCAIS", "v1", "a language without a file falls back to the base" },
        { "../DEUTSCH", "v1", "a language that is no plain word never makes a path" },
    };
    for (const Case &c : cases) {
        SetCvar("g_language", c.language);
        CG_LoadIngameText();
        EXPECT_STREQ(CG_IngameText(1), c.first) << c.why;
    }
    // With the base file gone too, there is nothing left to fall back to.
    host.files.clear();
    host.calls.clear();
    CG_LoadIngameText();
    EXPECT_NE(Printed().find("sp_ingametext.dat file not found!"), std::string::npos);
}

TEST_F(TextTest, FindTextKey) {
    Key("@First", "one");
    Key("@second", "two");
    Key("@SECOND", "shadowed");
    EXPECT_EQ(CG_FindTextKey("@first"), 0) << "compared without regard to case";
    EXPECT_EQ(CG_FindTextKey("@Second"), 1) << "the first entry of a key wins";
    EXPECT_EQ(CG_FindTextKey("second"), -1) << "a key begins with @";
    EXPECT_EQ(CG_FindTextKey("@third"), -1);
}

TEST_F(TextTest, GameTextSplitsAndPages) {
    // The space at index 59 leaves 59 letters before it and 70 after it. With no further space to
    // break at, the 70 are cut at 64, which leaves 6.
    std::string text(130, 'x');
    text[59] = ' ';
    Key("@long", text);
    Key("@paged", "aaaa\nbb\ncc\ndd\neeeeee\nf");
    // The last argument of the command, 3, picks this sound, and its length sets the pace of the
    // pages. Both must be in place before CG_GameText runs.
    cgLevel.soundPrecache[3] = 77;
    host.soundLength = 1100;
    const float green[4] = { 0, 1, 0, 1 };
    memcpy(captionTextColour, green, sizeof green);

    host.SetCommandLine("gt @long 11 -1 3");
    CG_GameText(8);
    host.pics.clear();
    CG_DrawGameText();
    EXPECT_EQ(Counts(LinesIn(0, 1)), (std::vector<int>{ 59, 64, 6 }))
        << "broken after the last space, then after the 64th character";

    // 1100 ms over 22 characters: 50 ms a character; the first page is the first four lines.
    host.SetCommandLine("gt @paged 11 -1 3");
    // The pace counts line breaks: 17 letters and 5 breaks make the 22 characters. The hold of a
    // page counts letters only, so the first lasts 4 + 2 + 2 + 2 = 10 x 50 = 500 ms.
    CG_GameText(8);
    struct Step {
        int time;
        bool shown;
        std::vector<int> lines;
        const char *why;
    } steps[] = {
        { 1000 + 10 * 50, true, { 4, 2, 2, 2 }, "the first page holds for its 10 characters" },
        { 1000 + 10 * 50 + 1, true, { 6, 1 }, "then the next four lines" },
        { 1000 + 10 * 50 + 1 + 7 * 50 + 1, false, {}, "and the text stops after the last page" },
    };
    // The draw itself turns the page and starts the next one's clock, so the steps must run in
    // order. The first page is still up at 1500 and turns at 1501; the second has 7 letters, holds
    // 350 ms up to 1851 and is gone at 1852.
    for (const Step &s : steps) {
        cg.time = s.time;
        host.pics.clear();
        CG_DrawGameText();
        EXPECT_EQ(CG_GameTextShown(), s.shown) << s.why;
        EXPECT_EQ(Counts(LinesIn(0, 1)), s.lines) << s.why;
    }

    host.calls.clear();
    // Speaker 99 and sound 9999 are both out of range, here with an unknown key and below with a
    // known one, where the text has to cope with them.
    host.SetCommandLine("gt @missing 99 -1 9999");
    CG_GameText(8);
    EXPECT_NE(Printed().find("WARNING: CG_GameText given invalid text key :'@missing'"), std::string::npos);
    EXPECT_FALSE(CG_GameTextShown());
    host.SetCommandLine("gt @paged 99 -1 9999");
    CG_GameText(8);
    EXPECT_EQ(CG_GameTextSpeaker(), 0) << "a speaker row outside the table names none";
    CG_DrawGameText();   // and draws without reading past the speaker table
}

TEST_F(TextTest, CaptionBreaksByWidthAndPagesByItsSound) {
    // The last number is the width. The space keeps width 0, so the 53rd character of "@wide" is
    // its 52nd x, and 52 x 12 = 624. The break goes back to the space: 40 and 19.
    cgFontGlyphs[FONT_MEDIUM][uint8_t('x')] = { 0, 0, 10 };
    cgFontGlyphs[FONT_MEDIUM][uint8_t('a')] = { 0, 0, 1 };
    Key("@wide", std::string(40, 'x') + " " + std::string(19, 'x'));
    Key("@pages", std::string(24, 'a') + "\n" + std::string(24, 'a') + "\n" + std::string(24, 'a') + "\n" +
                      std::string(25, 'a'));
    Key("@unmeasured", std::string(300, 'a'));
    const float red[4] = { 1, 0, 0, 1 };
    memcpy(captionTextColour, red, sizeof red);

    CG_CaptionText("@wide", 5, 120, 8);
    host.pics.clear();
    CG_DrawCaptionText();
    EXPECT_EQ(Counts(LinesIn(1, 0)), (std::vector<int>{ 40, 19 }))
        << "12 units a character reach 640 - 16 at the 53rd: the line breaks at its last space";

    // Glyphs this narrow would let a line outgrow its buffer before it fills the screen: it breaks at 127.
    CG_CaptionText("@unmeasured", 5, 120, 8);
    host.pics.clear();
    CG_DrawCaptionText();
    // The first page holds two lines, so 254 of the 300 letters are on the screen; the other 46
    // wait for the next page.
    EXPECT_EQ(Counts(LinesIn(1, 0)), (std::vector<int>{ 127, 127 }));

    // 3000 ms over 100 characters: 30 ms for each character of a two-line page.
    host.soundLength = 3000;
    // Four lines of 24, 24, 24 and 25 letters with three breaks make the 100 characters. The first
    // page lasts up to 2440, the second starts at 2441 and lasts up to 3911, and at 3912 nothing
    // is drawn.
    CG_CaptionText("@pages", 5, 120, 8);
    struct Step {
        int time;
        int glyphs;
        const char *why;
    } steps[] = {
        { 1000 + 48 * 30, 48, "the first two lines hold for 48 x 30 ms" },
        { 1000 + 48 * 30 + 1, 49, "then the next two" },
        { 1000 + 48 * 30 + 1 + 49 * 30, 49, "for 49 x 30 ms" },
        { 1000 + 48 * 30 + 2 + 49 * 30, 0, "then the caption ends" },
    };
    for (const Step &s : steps) {
        cg.time = s.time;
        host.pics.clear();
        CG_DrawCaptionText();
        int glyphs = 0;
        for (int n : Counts(LinesIn(1, 0)))
            glyphs += n;
        EXPECT_EQ(glyphs, s.glyphs) << s.why;
    }

    cg.time = 1000;
    CG_CaptionText("@pages", 5, 120, 8);
    // One draw with the cvar on, then one with it off: the second would show the text again if
    // skipping had only hidden it and not ended it.
    SetCvar("skippingCinematic", "1");
    CG_DrawCaptionText();
    SetCvar("skippingCinematic", "0");
    host.pics.clear();
    CG_DrawCaptionText();
    EXPECT_TRUE(host.pics.empty()) << "skipping a cinematic stops the caption";
}

TEST_F(TextTest, CentrePrintKeepsItsTextOnABadKey) {
    Key("@hello", "HELLO\nWORLD");
    SetCvar("cg_centertime", "3");
    // The text is echoed to the console, where the next check looks for it, when developer is on.
    SetCvar("developer", "1");
    CG_CenterPrint("@hello", 120, 16);
    EXPECT_NE(Printed().find("centre print: HELLO\nWORLD"), std::string::npos);
    // One second into the first text. If the bad key restarted the clock, the text would last
    // until 5000 and the check at 4000 would fail.
    cg.time = 2000;
    CG_CenterPrint("@nothere", 120, 16);
    EXPECT_NE(Printed().find("CG_CenterPrint: bad key for precached Text '@nothere'"), std::string::npos);

    const struct {
        int time;
        size_t glyphs;
        const char *why;
    } steps[] = {
        { 3999, 10, "the earlier text is still shown, white when no colour was set" },
        { 4000, 0, "for cg_centertime seconds from its own start" },
    };
    for (const auto &s : steps) {
        cg.time = s.time;
        host.pics.clear();
        CG_DrawCenterPrint();
        const std::map<int, int> lines = LinesIn(1, 1);
        int glyphs = 0;
        for (auto &[y, n] : lines)
            glyphs += n;
        EXPECT_EQ(size_t(glyphs), s.glyphs) << s.why;
        if (s.glyphs) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines.begin()->first, 120 - 16) << "two lines start 8 x 2 above y";
            EXPECT_EQ(std::next(lines.begin())->first, 120 - 16 + 24) << "and are 1.5 widths apart";
            // The last picture is the D of WORLD: five letters of 16 take 80 units, so the line
            // starts at 280 and its fifth letter at 280 + 64 = 344.
            EXPECT_FLOAT_EQ(host.pics.back().x, float((640 - 16 * 5) / 2 + 4 * 16)) << "each line centred";
        }
    }
}

TEST_F(TextTest, ScrollTextAndTheSharedState) {
    Key("@credits", "FIRST LINE\nSECOND");
    Key("@caption", "words");
    CG_CaptionText("@caption", 5, 120, 8);
    CG_ScrollText("@credits", 16);
    host.pics.clear();
    CG_DrawCaptionText();
    EXPECT_TRUE(host.pics.empty()) << "starting the scroll text stops the caption";

    struct Step {
        int time;
        size_t pics;
        float y;
        const char *why;
    } steps[] = {
        { 1000, 2 * 9, 480, "at the start the first line stands on the bottom edge" },
        { 1000 + 1000, 2 * 9, 460, "a second later the first line has risen 20 units into view" },
        { 1000 + 25000, 2 * 15, 0, "both lines move up 0.02 units a millisecond" },
        { 1000 + 26800, 0, 0, "and the text stops once its last line has left the top" },
    };
    for (const Step &s : steps) {
        cg.time = s.time;
        host.pics.clear();
        CG_DrawScrollText();
        EXPECT_EQ(host.pics.size(), s.pics) << s.why;
        // A y of 0 in the table means that the position is not checked in that step.
        if (!host.pics.empty() && s.y) {
            EXPECT_FLOAT_EQ(host.pics.back().y, s.y) << s.why;
        }
        for (const fakeCgamePic &p : host.pics)
            EXPECT_EQ(p.colour[3], 0) << "a scroll colour never set is drawn with alpha 0";
    }

    // The game text takes over the scroll text's line buffer and stops it.
    cg.time = 1000;
    CG_ScrollText("@credits", 16);
    host.SetCommandLine("gt @caption 0 -1 0");
    CG_GameText(8);
    // Two seconds in, a scroll text still running would have risen 40 units and be in view, so an
    // empty screen proves that it was stopped.
    cg.time = 3000;
    host.pics.clear();
    CG_DrawScrollText();
    EXPECT_TRUE(host.pics.empty());
    CG_ScrollText("plain text, no key", 0);   // a width of 0 divides nothing
}

// The scroll text's lines hold as many characters as the screen's width less a margin of one
// character each side, so a wider character breaks the same words onto more lines.
TEST_F(TextTest, ScrollTextBreaksItsLinesByTheCharacterWidth) {
    // Two words and their space need 9 characters, one more than the 8 of the wide case; all three
    // need 14, well within 38.
    Key("@words", "AAAA BBBB CCCC");
    const struct {
        int width;
        size_t lines;
        const char *why;
    } cases[] = {
        { 64, 3, "(640 - 2 * 64) / 64 = 8 characters a line: each word on a line of its own" },
        { 16, 1, "(640 - 2 * 16) / 16 = 38 characters a line: the words fit on one" },
    };
    for (const auto &c : cases) {
        // The scroll starts from the current time, which the case before has moved on.
        cg.time = 1000;
        CG_ScrollText("@words", c.width);
        cg.time = 1000 + 10000;   // 200 units up: every line is in view
        host.pics.clear();
        CG_DrawScrollText();
        // Counting rows instead of glyphs keeps the check independent of the words' length. A
        // shadow lies at another y than its line, so every line gives two rows.
        std::set<int> rows;   // each line's and its shadow's
        for (const fakeCgamePic &p : host.pics)
            rows.insert(int(p.y));
        EXPECT_EQ(rows.size(), 2 * c.lines) << c.why;
    }
}

TEST_F(TextTest, ShipComputerTextStaysByItsLength) {
    Key("@short", std::string(40, 'm'));
    Key("@long", std::string(200, 'm'));
    const struct {
        const char *key;
        int stays;
    } cases[] = { { "@short", 5000 }, { "@long", 10000 } };
    for (const auto &c : cases) {
        // Each text counts from the time it was started, so the clock goes back before the next
        // one. It is drawn in the last millisecond of its stay and gone when the stay is reached.
        cg.time = 1000;
        CG_MELOXText(c.key);
        cg.time = 1000 + c.stays - 1;
        host.pics.clear();
        CG_DrawMELOXText();
        EXPECT_FALSE(host.pics.empty()) << c.key;
        cg.time = 1000 + c.stays;
        host.pics.clear();
        CG_DrawMELOXText();
        EXPECT_TRUE(host.pics.empty()) << c.key;
    }
    host.calls.clear();
    CG_MELOXText("@none");
    EXPECT_NE(Printed().find("WARNING: CG_MELOXText given invalid text key :'@none'"), std::string::npos);
}

} // namespace
