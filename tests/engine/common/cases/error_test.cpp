// Console output and the error service, including an error raised under a dlopen'd library.
#include "engine_fixture.h"

#include <dlfcn.h>

using enginetest::EngineTest;

namespace {
// Handed to the library as a callback. The level is also an argument of the text, so "probe failed
// 7" shows both the formatting and the level asked for.
void RaiseFromEngine(int level) { Com_RaiseError(level, "probe %s %d", "failed", level); }
}

TEST_F(EngineTest, ErrorsUnwindThroughASharedLibrary) {
    void *library = dlopen(KV_UNWIND_PROBE, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto callThrough = reinterpret_cast<int (*)(void (*)(int), int)>(dlsym(library, "KvProbe_CallThrough"));
    auto cleanups = reinterpret_cast<int (*)()>(dlsym(library, "KvProbe_Cleanups"));
    ASSERT_NE(callThrough, nullptr);
    ASSERT_NE(cleanups, nullptr);

    struct Case { int level; int expectLevel; const char *text; const char *why; } cases[] = {
        {ERR_FATAL, ERR_FATAL, "probe failed 0", "a fatal error ends the program cleanly"},
        {ERR_DROP, ERR_DROP, "probe failed 1", "a drop error goes back to the menu"},
        {7, ERR_FATAL, "probe failed 7", "an unknown level is taken as fatal"},
    };
    for (const Case &c : cases) {
        int before = cleanups();
        try {
            // The call goes from the test into the library and back into the engine, which throws.
            // The exception has to cross the library's frame to reach the handler below, and the
            // cleanup count shows that the frame's own cleanup ran on the way.
            callThrough(RaiseFromEngine, c.level);
            ADD_FAILURE() << c.why << ": the error returned to the library";
        } catch (const comError_t &error) {
            EXPECT_EQ(error.level(), c.expectLevel) << c.why;
            EXPECT_STREQ(error.what(), c.text) << c.why;
        }
        EXPECT_EQ(cleanups(), before + 1) << c.why << ": the library's frame was unwound, not skipped";
        EXPECT_STREQ(Com_LastErrorText(), c.text);
    }
    // Both function pointers are dead after this, so it comes after the last call.
    dlclose(library);
}

TEST_F(EngineTest, LongErrorTextsAreCutNotOverrun) {
    // Longer than the limit of MAX_STRING_CHARS * 4, of which one place goes to the terminator.
    std::string longText(20000, 'e');
    try {
        Com_RaiseError(ERR_DROP, "%s", longText.c_str());
        ADD_FAILURE() << "an error returned to its caller";
    } catch (const comError_t &error) {
        EXPECT_EQ(error.level(), ERR_DROP);
        EXPECT_EQ(strlen(error.what()), size_t(MAX_STRING_CHARS * 4 - 1));
        EXPECT_EQ(std::string(error.what()), longText.substr(0, MAX_STRING_CHARS * 4 - 1)) << "the text's start is kept";
    }
}

TEST_F(EngineTest, PrintsReachTheSinkAndDeveloperPrintsNeedDeveloper) {
    Com_PrintMessage("hello %d\n", 5);
    EXPECT_EQ(TakeOutput(), "hello 5\n");

    // Set to 0, then 1, within one test: the cvar is consulted while running, not just at start.
    // It is put back to 0 at the end because cvars outlive the test.
    Cvar_Assign("developer", "0");
    Com_DevPrint("hidden\n");
    EXPECT_EQ(TakeOutput(), "");
    Cvar_Assign("developer", "1");
    Com_DevPrint("shown\n");
    EXPECT_EQ(TakeOutput(), "shown\n");
    Cvar_Assign("developer", "0");
}
