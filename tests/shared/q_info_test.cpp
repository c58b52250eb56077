// Info strings: lookups, refusals and the size limits.
#include "shared/q_shared.h"

#include <gtest/gtest.h>

#include <string>

// Checks the helpers that keep pairs as \key\value text in one char array. A set either rewrites
// that array in place or returns false and leaves it as it was, so the tests compare the whole
// string after a call as well as the result. The cases go from plain edits through refused
// characters and exact sizes to the pair-by-pair walk, where the helper moves the caller's own
// cursor.
TEST(InfoString, SetReplaceRemoveAndLookUp) {
    char info[MAX_INFO_STRING] = "";
    EXPECT_TRUE(Info_SetValueForKey(info, "name", "Vessik"));
    EXPECT_TRUE(Info_SetValueForKey(info, "sex", "m"));
    EXPECT_STREQ(info, "\\name\\Vessik\\sex\\m");
    EXPECT_TRUE(Info_SetValueForKey(info, "NAME", "Dravex")) << "keys match without regard to case";
    // A replacement drops the old pair and puts the new one at the end with the new spelling of
    // the key, so "name" moves from first to last and becomes "NAME".
    EXPECT_STREQ(info, "\\sex\\m\\NAME\\Dravex");
    EXPECT_STREQ(Info_ValueForKey(info, "name"), "Dravex");
    EXPECT_STREQ(Info_ValueForKey(info, "missing"), "");
    EXPECT_TRUE(Info_SetValueForKey(info, "sex", "")) << "an empty value removes the pair";
    EXPECT_STREQ(info, "\\NAME\\Dravex");
    Info_RemoveKey(info, "name");
    EXPECT_STREQ(info, "");

    // Two lookups in one expression each keep their own buffer.
    const char *text = "\\a\\1\\b\\2";
    EXPECT_EQ(std::string(Info_ValueForKey(text, "a")) + Info_ValueForKey(text, "b"), "12");
}

TEST(InfoString, RefusesTextsThatCouldBreakPairsOrCommands) {
    struct Case { const char *key, *value; const char *why; } cases[] = {
        {"na\\me", "x", "a backslash in a key would split the pair"},
        {"name", "a\\b", "a backslash in a value"},
        {"name", "x;quit", "a ';' would end a command line"},
        {"name", "say \"hi\"", "a quote would end a quoted argument"},
        {"", "x", "an empty key"},
    };
    for (const Case &c : cases) {
        // The string starts with a pair in it so that a refusal which had already cut or added
        // something would show.
        char info[MAX_INFO_STRING] = "\\keep\\me";
        EXPECT_FALSE(Info_SetValueForKey(info, c.key, c.value)) << c.why;
        EXPECT_STREQ(info, "\\keep\\me") << c.why << ": the string is unchanged";
    }
    EXPECT_FALSE(Info_Validate("\\name\\a;b"));
    EXPECT_FALSE(Info_IsSafeText("\\name\\\"q\""));
    EXPECT_TRUE(Info_Validate("\\name\\ok"));
}

TEST(InfoString, SizeLimitsExactFitAndOneOver) {
    // "\k\" + value: 3 + n characters, and the terminator must fit in MAX_INFO_STRING.
    int fit = MAX_INFO_STRING - 1 - 3;
    char info[MAX_INFO_STRING] = "";
    EXPECT_TRUE(Info_SetValueForKey(info, "k", std::string(size_t(fit), 'v').c_str())) << "exact fit";
    EXPECT_EQ(strlen(info), size_t(MAX_INFO_STRING - 1));

    char over[MAX_INFO_STRING] = "\\old\\pair";
    // "\old\" takes 5 characters and the value MAX_INFO_STRING - 5, which fills the array and
    // leaves no byte for the terminator.
    EXPECT_FALSE(Info_SetValueForKey(over, "old", std::string(size_t(fit - 1), 'v').c_str())) << "one over";
    EXPECT_STREQ(over, "\\old\\pair") << "a refused replacement keeps the old pair";

    char big[BIG_INFO_STRING] = "";
    int bigFit = BIG_INFO_STRING - 1 - 3;
    EXPECT_TRUE(Info_SetValueForKey_Big(big, "k", std::string(size_t(bigFit), 'v').c_str()));
    // The first pair fills the array up to its terminator, so even the four characters of "\j\x"
    // have no room.
    EXPECT_FALSE(Info_SetValueForKey_Big(big, "j", "x"));
    EXPECT_EQ(strlen(Info_ValueForKey(big, "k")), size_t(bigFit)) << "a big value is read back whole";

    char sized[16] = "";
    EXPECT_FALSE(Info_SetValueForKeySized(sized, 0, "k", "v")) << "zero size";
    // "\key\" is 5 characters and the value 10, so 15 and the terminator fill the 16 bytes
    // exactly.
    EXPECT_TRUE(Info_SetValueForKeySized(sized, 16, "key", "0123456789")) << "15 characters in 16";
    EXPECT_FALSE(Info_SetValueForKeySized(sized, 15, "key", "0123456789")) << "and not in 15";
}

TEST(InfoString, NextPairWalksEveryPairAndCutsLongFields) {
    const char *s = "\\name\\Vessik\\hc\\200\\empty\\";
    struct { const char *key, *value; } expected[] = {{"name", "Vessik"}, {"hc", "200"}, {"empty", ""}};
    // Each call moves s past one pair, so the expected list must stand in the order of the text.
    for (const auto &e : expected) {
        char key[MAX_INFO_KEY], value[MAX_INFO_VALUE];
        Info_NextPair(&s, key, value);
        EXPECT_STREQ(key, e.key);
        EXPECT_STREQ(value, e.value);
    }
    // No size is passed, so the arrays' own length sets the cut: 4 bytes hold three characters and
    // the terminator.
    char key[4], value[4];
    Info_NextPair(&s, key, value);
    EXPECT_STREQ(key, "") << "the end of the string";

    const char *longer = "\\longkey\\longvalue";
    Info_NextPair(&longer, key, value);
    EXPECT_STREQ(key, "lon");
    EXPECT_STREQ(value, "lon");
    EXPECT_EQ(*longer, '\0') << "the cursor still moves past the whole pair";

    // A malformed string (no leading backslash, stray backslashes) is walked without a loop.
    const char *odd = "a\\\\\\b";
    int pairs = 0;
    // The text has five characters, so a walk that moves on at each call ends well before 10; the
    // cap turns a stuck cursor into a failed check instead of a hang.
    while (*odd && pairs < 10) {
        Info_NextPair(&odd, key, value);
        pairs++;
    }
    EXPECT_LT(pairs, 10);
}
