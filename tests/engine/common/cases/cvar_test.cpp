// Cvars: the shared record, the assignment rules, the archive flag and the configuration lines.
#include "engine_fixture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

using enginetest::EngineFilesTest;
using enginetest::EngineTest;

TEST_F(EngineTest, TheRecordTheLibrariesReadStaysInPlaceAndCurrent) {
    cvar_t *var = Cvar_Get("test_record", "1.5", 0);
    ASSERT_NE(var, nullptr);
    // The libraries read the first four fields through the pointer, without a call.
    struct libraryView { char *string; int modificationCount; float value; int integer; };
    const libraryView *seen = reinterpret_cast<const libraryView *>(var);
    EXPECT_STREQ(seen->string, "1.5");
    EXPECT_FLOAT_EQ(seen->value, 1.5f);
    // The integer is the number without its fraction: "1.5" gives 1.5 and 1.
    EXPECT_EQ(seen->integer, 1);
    int count = seen->modificationCount;

    // Two thousand more cvars make the table grow. If growth moved the records, var and every
    // pointer a library holds would dangle.
    for (int i = 0; i < 2000; i++)
        Cvar_Get(va("test_filler_%d", i), "0", 0);
    EXPECT_EQ(Cvar_Get("TEST_RECORD", "ignored", 0), var) << "found again, without regard to case, at the same place";

    Cvar_Assign("test_record", "7");
    EXPECT_STREQ(seen->string, "7");
    EXPECT_EQ(seen->integer, 7);
    // The count goes up by one for a real change and stays for an equal value, so a reader can
    // notice changes by comparing it with the count it saw last.
    EXPECT_EQ(seen->modificationCount, count + 1);
    Cvar_Assign("test_record", "7");
    EXPECT_EQ(seen->modificationCount, count + 1) << "the same value is no change";
    // A float with a fraction is stored with six decimals, 2.25 as "2.250000", while 3.0 is stored
    // as "3".
    Cvar_SetValue("test_record", 2.25f);
    EXPECT_STREQ(seen->string, "2.250000");
    Cvar_SetValue("test_record", 3.0f);
    EXPECT_STREQ(seen->string, "3") << "whole numbers as integers";
}

TEST_F(EngineTest, FlagsDecideWhoMayChangeACvar) {
    struct Case { const char *name; int flags; const char *message; const char *why; } cases[] = {
        {"test_rom", CVAR_ROM, "test_rom is read only.\n", "read-only"},
        {"test_init", CVAR_INIT, "test_init is write protected.\n", "start-up only"},
        {"test_protected", CVAR_PROTECTED, "test_protected is protected.\n", "protected"},
    };
    for (const Case &c : cases) {
        cvar_t *var = Cvar_Get(c.name, "old", c.flags);
        // Drops anything printed so far, because the refusal is compared as the whole output.
        TakeOutput();
        // The last argument is the force switch: qfalse applies the rules of the flags, qtrue
        // passes over them.
        Cvar_SetChecked(c.name, "new", qfalse);
        EXPECT_STREQ(var->string, "old") << c.why;
        EXPECT_EQ(TakeOutput(), c.message) << c.why;
        Cmd_ExecuteString(va("set %s user", c.name));
        EXPECT_STREQ(var->string, "old") << c.why << ": the console is refused too";
        Cvar_SetChecked(c.name, "forced", qtrue);
        EXPECT_STREQ(var->string, "forced") << c.why << ": a forced set always works";
    }

    cvar_t *latched = Cvar_Get("test_latch", "1", CVAR_LATCH);
    // Readers watch this count, so it must not move while the new value is only waiting: they
    // would react to a change not yet in force.
    int count = latched->modificationCount;
    TakeOutput();
    Cvar_SetChecked("test_latch", "2", qfalse);
    EXPECT_EQ(TakeOutput(), "test_latch will be changed upon restarting.\n");
    EXPECT_STREQ(latched->string, "1") << "the running value stays";
    EXPECT_STREQ(latched->latchedString, "2");
    EXPECT_EQ(latched->modificationCount, count);
    Cvar_SetChecked("test_latch", "2", qfalse);
    EXPECT_EQ(TakeOutput(), "") << "the same waiting value is not announced twice";
    // The default "1" given here does not win over the waiting "2". Registration moves the waiting
    // text into string and sets latchedString to null, which is how "nothing waits" is told.
    Cvar_Get("test_latch", "1", CVAR_LATCH);
    EXPECT_STREQ(latched->string, "2") << "registering again (the restart) applies it";
    EXPECT_EQ(latched->latchedString, nullptr);

    // 0 is a proper answer for a cvar without flags, so an absent one gets a value of its own, the
    // top bit alone. The number readers make no such difference and return 0.
    EXPECT_EQ(Cvar_GetFlags("test_absent_cvar"), int(0x80000000u));
    EXPECT_EQ(Cvar_GetFlags("test_latch") & CVAR_LATCH, CVAR_LATCH);
    EXPECT_EQ(Cvar_IntValue("test_absent_cvar"), 0);
    EXPECT_EQ(Cvar_FloatValue("test_absent_cvar"), 0.0f);
}

TEST_F(EngineTest, FlexibleDisplaySwitchesLayoutsAtOnceButLatchesOnAndOff) {
    cvar_t *flex = Cvar_Get("cl_flexibleDisplay", "1", CVAR_ARCHIVE | CVAR_LATCH);
    // The change is immediate when both the old and the new value are non-zero: 2 to 5 is, while 3
    // to 0 and 0 to 4 fall under the ordinary latch rule.
    struct Case { const char *from, *to; bool immediate; const char *why; } cases[] = {
        {"2", "5", true, "between two layouts: at once, silently"},
        {"3", "0", false, "turning it off waits for the restart"},
        {"0", "4", false, "turning it on waits too"},
        {"6", "1", true, "any two non-zero values"},
    };
    for (const Case &c : cases) {
        // Cvar_Assign puts the starting value in force past the latch. The two waiting cases then
        // compare string with this value to see that it did not move.
        Cvar_Assign("cl_flexibleDisplay", c.from);
        TakeOutput();
        // The name is given in capitals: the exception for this cvar must ignore case as the
        // lookup does, or another spelling would be latched.
        Cvar_SetChecked("CL_FLEXIBLEDISPLAY", c.to, qfalse);
        std::string printed = TakeOutput();
        if (c.immediate) {
            EXPECT_STREQ(flex->string, c.to) << c.why;
            EXPECT_EQ(printed, "") << c.why;
        } else {
            EXPECT_STREQ(flex->string, c.from) << c.why;
            EXPECT_EQ(printed, "cl_flexibleDisplay will be changed upon restarting.\n") << c.why;
        }
    }
    Cvar_Assign("cl_flexibleDisplay", "1");
}

TEST_F(EngineTest, AskingForACvarByNameShowsItsDescription) {
    cvar_t *var = Cvar_Get("test_described", "0", CVAR_ARCHIVE);
    Cvar_Get("test_undescribed", "1", 0);
    TakeOutput();
    // Cvar_Command takes no parameters and works on the arguments of the last split line, so the
    // split has to come first.
    Cmd_SplitLine("test_undescribed");
    ASSERT_TRUE(Cvar_Command());
    EXPECT_EQ(TakeOutput(), "\"test_undescribed\" is:\"1^7\" default:\"1^7\"\n") << "no description, no line";

    Cvar_SetDescription(var, "Runs the test. Latched.");
    Cvar_SetDescription(var, "Runs the test again.");
    EXPECT_STREQ(Cvar_Description(var), "Runs the test again.") << "a later description replaces the first";
    EXPECT_EQ(Cvar_Get("TEST_DESCRIBED", "0", 0), var);
    EXPECT_STREQ(Cvar_Description(var), "Runs the test again.") << "registering again keeps it";
    Cmd_SplitLine("test_described");
    ASSERT_TRUE(Cvar_Command());
    EXPECT_EQ(TakeOutput(), "\"test_described\" is:\"0^7\" default:\"0^7\"\nRuns the test again.\n");

    // Null takes the description away. Reading gives an empty string and not null afterwards, and
    // the same for a null cvar, so callers can print the result unchecked.
    Cvar_SetDescription(var, nullptr);
    EXPECT_STREQ(Cvar_Description(var), "");
    Cvar_SetDescription(nullptr, "ignored");
    EXPECT_STREQ(Cvar_Description(nullptr), "");
}

TEST_F(EngineTest, RangesClampValues) {
    cvar_t *var = Cvar_Get("test_range", "3", 0);
    // The last argument asks for whole numbers. With the range 0 to 6, 9 becomes 6, -1 becomes 0
    // and 2.5 loses its fraction to become 2; the stored text is corrected as well as the number.
    Cvar_CheckRange(var, 0, 6, qtrue);
    Cvar_Assign("test_range", "9");
    EXPECT_STREQ(var->string, "6");
    Cvar_Assign("test_range", "2.5");
    EXPECT_STREQ(var->string, "2") << "whole numbers only";
    Cvar_Assign("test_range", "-1");
    EXPECT_STREQ(var->string, "0");
    Cvar_Assign("test_range", "4");
    EXPECT_STREQ(var->string, "4");
}

// "nan" reads as a number, lies in no range, and reached every reader as one (the player's
// slow-motion stretch overflowed on "set timescale nan").
TEST_F(EngineTest, ARangedCvarRefusesNoNumber) {
    cvar_t *var = Cvar_Get("test_scale", "1", 0);
    // qfalse lets fractions through, so 0.5 is kept as written.
    Cvar_CheckRange(var, 0, 100, qfalse);
    struct Case { const char *set, *kept; const char *why; } cases[] = {
        {"0.5", "0.5", "a number of the range is taken"},
        {"nan", "0.5", "refused: the value stays"},
        {"-nan", "0.5", "with a sign as well"},
        {"NaN(1)", "0.5", "in any of its spellings"},
        {"1e300", "100", "an absurd number is clamped"},
        {"inf", "100", "so is infinity"},
    };
    // The cases share one cvar and depend on their order: the 0.5 taken by the first is the value
    // that the three "nan" spellings must leave in place.
    for (const Case &c : cases) {
        Cvar_Assign("test_scale", c.set);
        EXPECT_STREQ(var->string, c.kept) << c.set << ": " << c.why;
        // 1e300 is beyond what a float can hold and would turn into infinity if it were stored
        // before being clamped.
        EXPECT_TRUE(std::isfinite(var->value)) << c.set;
    }
    Cmd_ExecuteString("set test_scale_early nan");   // from the command line, before the code registers it
    cvar_t *early = Cvar_Get("test_scale_early", "1", 0);
    // The text "nan" was set before any range existed and survives registration as the user's
    // value. Attaching the range therefore has to check the present value too, and falls back to
    // the default "1".
    Cvar_CheckRange(early, 0, 100, qfalse);
    EXPECT_STREQ(early->string, "1") << "a value that was never a number gives way to the default";
}

TEST_F(EngineTest, ArchiveChangedFlagFollowsArchivedCvarsAndBindings) {
    Cvar_Get("test_archived", "a", CVAR_ARCHIVE);
    Cvar_Get("test_plain", "a", 0);
    // The steps build on each other. The third repeats the second's value; the fifth gives
    // test_plain the "b" it has had since the first, so there the new archive flag alone must
    // raise the mark.
    struct Step { const char *command; bool changed; const char *why; } steps[] = {
        {"set test_plain b", false, "a cvar outside the configuration"},
        {"set test_archived b", true, "an archived cvar"},
        {"set test_archived b", false, "the same value again"},
        {"seta test_new_archived x", true, "seta makes a new archived cvar"},
        {"seta test_plain b", true, "seta archives an existing one"},
        {"bind F7 echo f7", true, "a binding"},
    };
    for (const Step &s : steps) {
        // The mark stays up once raised, so it is lowered before each step to show that step's
        // effect alone.
        Cvar_ClearArchiveChanged();
        Cmd_ExecuteString(s.command);
        EXPECT_EQ(bool(Cvar_ArchiveChanged()), s.changed) << s.why;
    }
    EXPECT_TRUE(Cvar_GetFlags("test_plain") & CVAR_ARCHIVE);
    Cmd_ExecuteString("unbind F7");
}

TEST_F(EngineTest, UserCreatedCvarsTakeTheCodesDefaultWhenRegistered) {
    // "set" on an unknown name creates the cvar and marks it as the user's. When the code
    // registers it, value and default come from different sides: string stays "5", resetString
    // becomes "1", and the mark goes.
    Cmd_ExecuteString("set test_early 5");
    EXPECT_TRUE(Cvar_GetFlags("test_early") & CVAR_USER_CREATED);
    cvar_t *var = Cvar_Get("test_early", "1", CVAR_ARCHIVE);
    EXPECT_STREQ(var->string, "5") << "the user's value stays";
    EXPECT_STREQ(var->resetString, "1") << "the code's default becomes the default";
    EXPECT_FALSE(Cvar_GetFlags("test_early") & CVAR_USER_CREATED);

    // Without this rule a user could fix the value of a read-only cvar by setting it before the
    // code registers it.
    Cmd_ExecuteString("set test_early_rom 5");
    cvar_t *rom = Cvar_Get("test_early_rom", "fixed", CVAR_ROM);
    EXPECT_STREQ(rom->string, "fixed") << "a read-only cvar takes the code's value";

    // The command holds one backslash, the character that separates keys and values in info
    // strings; such a name could not be stored in one. No cvar is created.
    Cmd_ExecuteString("set bad\\name 1");
    EXPECT_NE(TakeOutput().find("invalid cvar name string"), std::string::npos);
    EXPECT_EQ(Cvar_Find("bad\\name"), nullptr);
}

TEST_F(EngineTest, StringValueToBufferAtItsLimits) {
    Cvar_Get("test_buffer", "abcd", 0);
    char buf[8] = "#######";
    // The size counts the terminator: "abcd" needs 5, and with 4 only three letters fit.
    Cvar_StringValueToBuffer("test_buffer", buf, 5);
    EXPECT_STREQ(buf, "abcd") << "exact fit";
    Cvar_StringValueToBuffer("test_buffer", buf, 4);
    EXPECT_STREQ(buf, "abc") << "one over";
    // Filled anew so that any write would show. The array has no terminator now, which is why only
    // its first character is looked at.
    memset(buf, '#', sizeof(buf));
    Cvar_StringValueToBuffer("test_buffer", buf, 0);
    EXPECT_EQ(buf[0], '#') << "zero size writes nothing";
    Cvar_StringValueToBuffer("test_absent_cvar", buf, 8);
    EXPECT_STREQ(buf, "") << "absent: empty";
}

TEST_F(EngineTest, BigInfoStringHoldsTheCvarsWithTheFlag) {
    Cvar_Get("test_info_a", "one", CVAR_SYSTEMINFO);
    Cvar_Get("test_info_b", "two words", CVAR_SYSTEMINFO);
    Cvar_Get("test_info_bad", "x;quit", CVAR_SYSTEMINFO);
    // Carries another flag, to show that cvars are picked by the flag asked for.
    Cvar_Get("test_info_other", "no", CVAR_SERVERINFO);
    const char *info = Cvar_BuildBigInfoString(CVAR_SYSTEMINFO);
    EXPECT_STREQ(Info_ValueForKey(info, "test_info_a"), "one");
    EXPECT_STREQ(Info_ValueForKey(info, "test_info_b"), "two words");
    EXPECT_STREQ(Info_ValueForKey(info, "test_info_bad"), "") << "a text that could run a command is left out";
    EXPECT_STREQ(Info_ValueForKey(info, "test_info_other"), "");

    // Names, values and separators of these 400 come to about 14,000 characters. Staying strictly
    // below BIG_INFO_STRING leaves room for the terminator.
    for (int i = 0; i < 400; i++)
        Cvar_Get(va("test_info_many_%d", i), "0123456789012345", CVAR_SYSTEMINFO);
    EXPECT_LT(strlen(Cvar_BuildBigInfoString(CVAR_SYSTEMINFO)), size_t(BIG_INFO_STRING)) << "bounded";
}

TEST_F(EngineTest, ModuleCopiesFollowTheCvar) {
    cvarModuleCopy_t copy{};
    Cvar_RegisterForModule(&copy, "test_module", "12", CVAR_ARCHIVE | CVAR_PROTECTED);
    EXPECT_STREQ(copy.string, "12");
    EXPECT_EQ(copy.integer, 12);
    EXPECT_NE(TakeOutput().find("flag 0x800 dropped"), std::string::npos) << "a module may not protect a cvar";
    // The mask looks at two flags at once: the refused one must be gone and the mark for cvars
    // made by a module must be there.
    EXPECT_EQ(Cvar_GetFlags("test_module") & (int(CVAR_PROTECTED) | int(CVAR_MODULE_CREATED)), int(CVAR_MODULE_CREATED));
    Cvar_Assign("test_module", "13");
    // The module's copy is not live: it holds 12 until the module asks for an update.
    Cvar_Update(&copy);
    EXPECT_EQ(copy.integer, 13);
    // The number of cvars is the first handle past the last one. It must raise an error and not be
    // used as an index.
    copy.handle = Cvar_Count();
    EXPECT_THROW(Cvar_Update(&copy), comError_t);
}

TEST_F(EngineFilesTest, SetaLinesRoundTripThroughExec) {
    Cvar_Get("test_cfg_word", "a", CVAR_ARCHIVE);
    Cvar_Get("test_cfg_spaces", "a", CVAR_ARCHIVE);
    Cvar_Get("test_cfg_latched", "1", CVAR_ARCHIVE | CVAR_LATCH);
    Cvar_Get("test_cfg_temp", "a", CVAR_ARCHIVE | CVAR_TEMP);
    Cvar_Assign("test_cfg_word", "saved");
    Cvar_Assign("test_cfg_spaces", "two words; and a semicolon");
    Cvar_SetChecked("test_cfg_latched", "2", qfalse);
    // Put between quotes unchanged, the first quote in this value would end the argument and leave
    // "set test_cfg_hijacked 1" as a command of its own. The value is assigned first and archived
    // by the registration after it, so it does get written.
    Cvar_Assign("test_cfg_injection", "x\"; set test_cfg_hijacked 1; \"");
    Cvar_Get("test_cfg_injection", "", CVAR_ARCHIVE);
    Key_StoreBinding(Key_NumberForName("F9"), "echo \"bound\"; quit");
    // A bare ';' in a bind line would split the line in two, so the file must give this key by its
    // name.
    Key_StoreBinding(';', "echo semicolon");

    fileHandle_t f = FS_FOpenFileWrite("test.cfg");
    ASSERT_NE(f, 0);
    Key_WriteBindings(f);
    Cvar_WriteArchived(f);
    // Closed before the file is read back, so that all that was written is there to read.
    FS_CloseHandle(f);

    std::ifstream in(root_ / "baseKV" / "test.cfg");
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_NE(written.str().find("seta test_cfg_word \"saved\"\n"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("seta test_cfg_latched \"2\"\n"), std::string::npos) << "the waiting value is kept";
    EXPECT_EQ(written.str().find("test_cfg_temp"), std::string::npos) << "temporary cvars are never written";
    EXPECT_NE(written.str().find("bind SEMICOLON \"echo semicolon\"\n"), std::string::npos);
    // rfind from position 0 tests for a prefix. unbindall has to be the first line, as further
    // down it would wipe the bindings above it.
    EXPECT_EQ(written.str().rfind("unbindall\n", 0), 0u) << "the bindings start from a clean table";

    // Spoiled on purpose: the saved values can then come back only from the file.
    Cvar_Assign("test_cfg_word", "lost");
    Cvar_Assign("test_cfg_spaces", "lost");
    Key_StoreBinding(';', "");
    Cbuf_AddText("exec test\n");
    Cbuf_Execute();
    EXPECT_STREQ(Cvar_Find("test_cfg_word")->string, "saved");
    EXPECT_STREQ(Cvar_Find("test_cfg_spaces")->string, "two words; and a semicolon");
    EXPECT_STREQ(Key_LookupBinding(';'), "echo semicolon");
    EXPECT_EQ(Cvar_Find("test_cfg_hijacked"), nullptr) << "a quote in a value cannot run commands from the config";
    EXPECT_FALSE(Com_QuitRequested()) << "nor can a quote in a binding";
    // The bindings are taken out again by storing an empty text, so they do not stay behind for
    // later tests.
    Key_StoreBinding(Key_NumberForName("F9"), "");
    Key_StoreBinding(';', "");

    Cbuf_AddText("exec missing_file\n");
    Cbuf_Execute();
    EXPECT_NE(TakeOutput().find("couldn't exec missing_file.cfg"), std::string::npos);
}

TEST_F(EngineFilesTest, CvarRestartReturnsWhatTheUserMaySetToItsDefault) {
    cvar_t *archived = Cvar_Get("test_rs_archived", "a", CVAR_ARCHIVE);
    cvar_t *latched = Cvar_Get("test_rs_latched", "1", CVAR_ARCHIVE | CVAR_LATCH);
    cvar_t *rom = Cvar_Get("test_rs_rom", "fixed", CVAR_ROM);
    cvar_t *init = Cvar_Get("test_rs_init", "i", CVAR_INIT);
    cvar_t *kept = Cvar_Get("test_rs_norestart", "n", CVAR_NORESTART);
    // Each cvar is moved off its default first, so that a reset would show. Cvar_Assign gets past
    // the read-only and start-up flags; the latched cvar goes through the checked path to leave a
    // value waiting.
    Cvar_Assign("test_rs_archived", "changed");
    Cvar_SetChecked("test_rs_latched", "2", qfalse);
    Cvar_Assign("test_rs_rom", "other");
    Cvar_Assign("test_rs_init", "from the command line");
    Cvar_Assign("test_rs_norestart", "kept");
    Cmd_ExecuteString("seta test_rs_user hello");
    // Lowered here so that the mark checked below can only come from the restart.
    Cvar_ClearArchiveChanged();

    Cmd_ExecuteString("cvar_restart");
    EXPECT_STREQ(archived->string, "a");
    EXPECT_STREQ(latched->string, "1");
    EXPECT_EQ(latched->latchedString, nullptr) << "no change waits for a restart any more";
    EXPECT_STREQ(rom->string, "other") << "read-only cvars are the code's own";
    EXPECT_STREQ(init->string, "from the command line");
    EXPECT_STREQ(kept->string, "kept");
    // The user's cvar is emptied but can still be found, so pointers to its record stay good.
    EXPECT_STREQ(Cvar_Find("test_rs_user")->string, "");
    EXPECT_TRUE(Cvar_ArchiveChanged()) << "the configuration is written again";

    fileHandle_t f = FS_FOpenFileWrite("restart.cfg");
    ASSERT_NE(f, 0);
    Cvar_WriteArchived(f);
    FS_CloseHandle(f);
    std::ifstream in(root_ / "baseKV" / "restart.cfg");
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_NE(written.str().find("seta test_rs_archived \"a\"\n"), std::string::npos) << written.str();
    EXPECT_EQ(written.str().find("test_rs_user"), std::string::npos) << "a cvar the user made leaves the configuration";
}
