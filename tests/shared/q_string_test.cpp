// Bounded string helpers at their limits, file-name helpers and the shared token reader.
#include "shared/q_shared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// A buffer with guard bytes on both sides, to see a helper never writes outside its size.
struct Guarded {
    // 16 guard bytes, then 48 bytes from buf on; whatever lies past the size given to a helper
    // counts as guard too.
    char bytes[64];
    // Points into this same object, so a copied Guarded would still point at the bytes of the one
    // it was copied from; the tests build each one in place.
    char *buf = bytes + 16;
    Guarded() { memset(bytes, '#', sizeof(bytes)); }
    // With size 5 this checks bytes 0 to 15 and 21 to 63. The size must be between 0 and 48, and a
    // stray write of '#' itself would go unseen.
    bool GuardsIntact(int size) const {
        for (int i = 0; i < 16; i++)
            if (bytes[i] != '#')
                return false;
        for (int i = 16 + size; i < int(sizeof(bytes)); i++)
            if (bytes[i] != '#')
                return false;
        return true;
    }
};
}

TEST(BoundedCopy, StrncpyzAtItsLimits) {
    struct Case { const char *src; int size; const char *expect; const char *why; } cases[] = {
        {"abcd", 5, "abcd", "exact fit: four characters and the terminator"},
        {"abcde", 5, "abcd", "one over: cut to size - 1"},
        {"abcd", 1, "", "size 1 holds only the terminator"},
        {"", 8, "", "empty source"},
        {nullptr, 8, "", "a null source copies nothing"},
    };
    for (const Case &c : cases) {
        Guarded g;
        Q_strncpyz(g.buf, c.src, c.size);
        EXPECT_STREQ(g.buf, c.expect) << c.why;
        EXPECT_TRUE(g.GuardsIntact(c.size)) << c.why;
        // The loop starts at the terminator: "abcd" in 5 checks one byte, while the empty source
        // in 8 checks all eight. A copy that only ended the string would leave '#' behind and
        // fail.
        for (int i = int(strlen(c.expect)); i < c.size; i++)
            EXPECT_EQ(g.buf[i], '\0') << c.why << ": the rest is zero-filled";
    }
    Guarded zero;
    Q_strncpyz(zero.buf, "abc", 0);
    // With size 0 the guard starts at buf itself, so even a lone terminator would be caught.
    EXPECT_TRUE(zero.GuardsIntact(0)) << "size 0 writes nothing";
    Q_strncpyz(zero.buf, "abc", -5);
    EXPECT_TRUE(zero.GuardsIntact(0)) << "a negative size writes nothing";
}

TEST(BoundedCopy, StrcatAtItsLimits) {
    struct Case { const char *start, *add; int size; const char *expect; const char *why; } cases[] = {
        {"ab", "cd", 5, "abcd", "exact fit"},
        {"ab", "cde", 5, "abcd", "one over is cut"},
        {"abcd", "x", 5, "abcd", "a full buffer takes nothing more"},
        {"", "xyz", 1, "", "size 1: only the terminator"},
    };
    for (const Case &c : cases) {
        Guarded g;
        strcpy(g.buf, c.start);
        Q_strcat(g.buf, c.size, c.add);
        EXPECT_STREQ(g.buf, c.expect) << c.why;
        // The strcpy above writes strlen(start) + 1 bytes by itself, so the guard may only begin
        // after those; otherwise a start text longer than its size would fail on the test's own
        // write.
        EXPECT_TRUE(g.GuardsIntact(std::max<int>(c.size, int(strlen(c.start)) + 1))) << c.why;
    }
    Guarded unterminated;
    // Four bytes without a terminator fill the whole size of 4, so there is no end to append at.
    memset(unterminated.buf, 'z', 4);
    Q_strcat(unterminated.buf, 4, "q");
    // Compared by length, because buf holds no terminator and a string comparison would run on
    // through the guard bytes.
    EXPECT_EQ(std::string(unterminated.buf, 4), "zzzz") << "a string not terminated in its size is left alone";
    EXPECT_TRUE(unterminated.GuardsIntact(4));
}

TEST(BoundedCopy, SprintfCutsAndReportsWhatItWrote) {
    Guarded g;
    EXPECT_EQ(Com_sprintf(g.buf, 5, "%s", "abcd"), 4);
    EXPECT_STREQ(g.buf, "abcd");
    // "123456" needs six characters but only four fit. The C library's snprintf would return 6
    // here, and adding that to a write pointer would step past the 5 bytes.
    EXPECT_EQ(Com_sprintf(g.buf, 5, "%d", 123456), 4) << "the count is what landed, so p += n stays inside";
    EXPECT_STREQ(g.buf, "1234");
    EXPECT_TRUE(g.GuardsIntact(5));
    Guarded zero;
    EXPECT_EQ(Com_sprintf(zero.buf, 0, "%s", "abc"), 0);
    EXPECT_TRUE(zero.GuardsIntact(0));
}

TEST(BoundedCopy, VaRotatesBuffersAndCutsLongTexts) {
    // Both pointers are kept without copying the text, so the check on the first one only holds if
    // the second call writes to another buffer.
    const char *a = va("%d", 1);
    const char *b = va("%d", 2);
    EXPECT_STREQ(a, "1") << "a second call must not overwrite the first";
    EXPECT_STREQ(b, "2");
    std::string big(20000, 'x');
    // 20000 characters are cut to 16383, which with the terminator makes 16384 bytes.
    EXPECT_EQ(strlen(va("%s", big.c_str())), 16383u);
}

TEST(Compare, CaseInsensitiveAndNullSafe) {
    EXPECT_EQ(Q_stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(Q_stricmp("abc", "abd"), 0);
    // When one text is the start of the other, the longer one sorts after it, whatever the case of
    // the letters.
    EXPECT_GT(Q_stricmp("abcd", "ABC"), 0);
    // The first five characters, "PAD0_", agree without regard to case; the sixth, 'A' against
    // 'b', is what makes the next check differ.
    EXPECT_EQ(Q_stricmpn("PAD0_A", "pad0_b", 5), 0);
    EXPECT_NE(Q_stricmpn("PAD0_A", "pad0_b", 6), 0);
    // A null sorts before a real string, and two nulls count as equal.
    EXPECT_LT(Q_stricmp(nullptr, "a"), 0);
    EXPECT_EQ(Q_stricmp(nullptr, nullptr), 0);
    EXPECT_NE(Q_strncmp("Abc", "abc", 3), 0);
    char s[] = "MiXeD";
    EXPECT_STREQ(Q_strlwr(s), "mixed");
    EXPECT_STREQ(Q_strupr(s), "MIXED");
    // The space after \x01 ends the hex escape; with the 5 right behind it the compiler would read
    // one character, \x015. Both colour codes and the control byte are dropped from the result.
    char colour[] = "^1Red^7 and\x01 5^";
    EXPECT_STREQ(Q_CleanStr(colour), "Red and 5^") << "a caret at the end is no colour code";
}

TEST(FileNames, ExtensionsLiveAfterTheLastSlash) {
    struct Case { const char *in; const char *stripped; const char *ext; const char *why; } cases[] = {
        {"maps/kv1.bsp", "maps/kv1", "bsp", "plain"},
        {"dir.v2/readme", "dir.v2/readme", "", "a dot in a folder is no extension"},
        {"a.tar.gz", "a.tar", "gz", "only the last dot"},
        {"noext", "noext", "", "none at all"},
    };
    for (const Case &c : cases) {
        char out[MAX_QPATH];
        COM_StripExtension(c.in, out, sizeof(out));
        EXPECT_STREQ(out, c.stripped) << c.why;
        EXPECT_STREQ(COM_GetExtension(c.in), c.ext) << c.why;
    }
    char cut[5];
    // The name without its extension is "abcdefg", and 5 bytes keep only four characters of it and
    // the terminator.
    COM_StripExtension("abcdefg.cfg", cut, sizeof(cut));
    EXPECT_STREQ(cut, "abcd");
    char inPlace[] = "sound/x.wav";
    // Source and destination are the same array here, so the helper has to cope with full overlap.
    COM_StripExtension(inPlace, inPlace, sizeof(inPlace));
    EXPECT_STREQ(inPlace, "sound/x");
    EXPECT_STREQ(COM_SkipPath("a/b/c.txt"), "c.txt");

    char path[12] = "dir.x/file";
    COM_DefaultExtension(path, sizeof(path), ".wav");
    // "dir.x/file" is 10 characters, so 12 bytes have room for just the dot of ".wav" and the
    // terminator. The dot in the folder name does not count as an extension, or nothing would be
    // added.
    EXPECT_STREQ(path, "dir.x/file.") << "cut to the buffer, never past it";
    char named[16] = "boom.mp3";
    Com_AddMissingExtension(named, sizeof(named), ".wav");
    // An extension that is already there stays, even when it differs from the one offered.
    EXPECT_STREQ(named, "boom.mp3");
}

TEST(TokenReader, TokensCommentsQuotesAndLineBreaks) {
    const char *text = "first \"two words\" // comment \"not a token\"\n"
                       "/* block\ncomment */ third{ \"\" last";
    const char *p = text;
    // The line counter is shared by all reads and not tied to the cursor, so without the reset the
    // counts below would depend on what was parsed earlier.
    Com_ResetParseLines();
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "first");
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "two words");
    EXPECT_STREQ(Com_ReadToken(&p, qfalse), "") << "the comment runs to the line end, which stops a same-line read";
    // The read that stopped at the line end has already passed the newline and counted it.
    EXPECT_EQ(COM_GetCurrentParseLine(), 2);
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "third{") << "a word runs to white space";
    // The newline inside the block comment counts as well, which takes the counter from 2 to 3.
    EXPECT_EQ(COM_GetCurrentParseLine(), 3);
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "") << "an empty quoted token";
    // An empty token alone does not tell "" from the end of the text; a reader has to look at the
    // cursor, which turns null only at the end.
    EXPECT_NE(p, nullptr) << "an empty token is not the end";
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "last");
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "");
    EXPECT_EQ(p, nullptr) << "the end of the text";
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "") << "reading past the end stays safe";
}

TEST(TokenReader, AMissingValueLeavesTheCursorOnTheNextLine) {
    // What the data-file readers rely on: "key" alone on its line gives an empty value and the
    // cursor stands on the next line, so skipping "the rest of the line" skips that next line.
    const char *p = "fireTime\nnextKey 5\nafter 1\n";
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "fireTime");
    EXPECT_STREQ(Com_ReadToken(&p, qfalse), "");
    Com_SkipLine(&p);
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "after");

    const char *end = "fireTime";
    Com_ReadToken(&end, qtrue);
    // The first read stops at the terminator with the cursor still set; it takes this second read,
    // which finds nothing, to make it null.
    EXPECT_STREQ(Com_ReadToken(&end, qfalse), "");
    EXPECT_EQ(end, nullptr);
    Com_SkipLine(&end);
    EXPECT_EQ(end, nullptr) << "at the end of the text nothing is skipped";
}

TEST(TokenReader, LongTokensAndUnclosedTextsStayBounded) {
    std::string longWord(MAX_TOKEN_CHARS + 100, 'w');
    std::string text = longWord + " next \"unclosed quote";
    // The cursor points into text's own storage, so text must stay alive and unchanged while it is
    // read.
    const char *p = text.c_str();
    // Of the MAX_TOKEN_CHARS + 100 characters one less than the limit is kept; the other 101 are
    // passed over so they do not come back as a second token.
    EXPECT_EQ(strlen(Com_ReadToken(&p, qtrue)), size_t(MAX_TOKEN_CHARS - 1));
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "next") << "the rest of the long token was skipped";
    EXPECT_STREQ(Com_ReadToken(&p, qtrue), "unclosed quote");
    const char *comment = "/* never closed";
    EXPECT_STREQ(Com_ReadToken(&comment, qtrue), "");
    EXPECT_EQ(comment, nullptr);

    const char *braced = "{ a { b } c } tail";
    // The opening brace has to be read first, because the skip counts it as already open. The
    // inner pair takes the depth to 2 and back to 1, and the last brace to 0, which leaves "tail"
    // next.
    Com_ReadToken(&braced, qtrue);
    EXPECT_TRUE(SkipBracedSection(&braced));
    EXPECT_STREQ(Com_ReadToken(&braced, qtrue), "tail");
    const char *open = "{ a { b }";
    Com_ReadToken(&open, qtrue);
    // The only closing brace ends the inner section, so the text runs out one level deep.
    EXPECT_FALSE(SkipBracedSection(&open));
}
