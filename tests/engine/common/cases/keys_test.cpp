// The key table, bindings, focus and the event queue.
#include "engine_fixture.h"

using enginetest::EngineTest;

// Exercises the key layer from the bottom up: the table that maps numbers to names and back, the
// bindings set by direct calls and by console commands, the held-key state that a change of focus
// clears, and the event queue that carries input. Bindings do not act at once: running one or
// losing focus puts text in the command buffer, Cbuf_Execute runs it, and TakeOutput collects what
// it printed. Keys, bindings, focus and queue live in the engine rather than in the test, so the
// order of calls matters and the tests undo or drain what they set.
TEST_F(EngineTest, KeyNumbersAndNamesAreTheOnesTheSystemUses) {
    // Apart from the two pad keys and the character rows, the numbers are written out instead of
    // using the K_ constants, so renumbering a key fails here. The last rows pin the limits: 371
    // is a key and 372 is not, and -1, the result of a failed name lookup, has a text of its own,
    // unlike -7.
    struct Case { int key; const char *name; const char *why; } cases[] = {
        {13, "ENTER", "Alt+Enter and the menus"},
        {27, "ESCAPE", "opens the menus"},
        {127, "BACKSPACE", "the bind menu clears a row with it"},
        {136, "ALT", ""}, {137, "CTRL", ""}, {138, "SHIFT", "the paste test reads it by number"},
        {139, "INS", ""}, {140, "DEL", ""}, {143, "HOME", ""}, {144, "END", ""},
        {132, "UPARROW", ""}, {133, "DOWNARROW", ""}, {134, "LEFTARROW", ""}, {135, "RIGHTARROW", ""},
        {155, "F11", "the screenshot key"},
        {161, "KP_UPARROW", ""}, {163, "KP_LEFTARROW", ""}, {165, "KP_RIGHTARROW", ""},
        {167, "KP_DOWNARROW", ""}, {169, "KP_ENTER", ""}, {170, "KP_INS", ""}, {171, "KP_DEL", ""},
        {178, "MOUSE1", "the fire button"}, {180, "MOUSE3", ""},
        {183, "MWHEELDOWN", ""}, {184, "MWHEELUP", ""},
        {185, "JOY1", ""}, {188, "JOY4", ""}, {216, "JOY32", ""}, {217, "AUX1", ""}, {232, "AUX16", ""},
        {233, "WORLD_0", ""}, {328, "WORLD_95", ""},
        {K_PAD0_A, "PAD0_A", "the controller defaults bind these by name"},
        {K_PAD0_RIGHTTRIGGER, "PAD0_RIGHTTRIGGER", ""},
        {371, "CONSOLE", "the console key"},
        {';', "SEMICOLON", "a bare ';' would split the bind line"},
        {'a', "a", "printable keys are their character"},
        {'"', "0x22", "a quote has no name: hexadecimal"},
        {8, "0x08", "control characters too"},
        {-1, "<KEY NOT FOUND>", ""},
        {372, "<OUT OF RANGE>", ""},
        {-7, "<OUT OF RANGE>", ""},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(Key_NameForNumber(c.key), c.name) << c.key << " " << c.why;

    // Every name leads back to its number (upper-case letters are never key numbers: a letter
    // key is its lower-case character).
    for (int key = 0; key < MAX_KEYS; key++)
        if (key < 'A' || key > 'Z') {
            // Keys without a name make the trip too: 34 gives "0x22", so the name lookup has to
            // parse that hexadecimal form back to 34.
            EXPECT_EQ(Key_NumberForName(Key_NameForNumber(key)), key) << Key_NameForNumber(key);
        }
    EXPECT_EQ(Key_NumberForName("A"), 'a') << "letters fold to lower case";
    EXPECT_EQ(Key_NumberForName("mouse1"), K_MOUSE1) << "names ignore case";
    // JOY32 is key 216 and AUX1 is 217, so a lookup that merely added the digits to a base would
    // wrongly land on AUX1.
    EXPECT_EQ(Key_NumberForName("JOY33"), -1);
    EXPECT_EQ(Key_NumberForName("NOSUCHKEY"), -1);
    EXPECT_EQ(Key_NumberForName(""), -1);
}

TEST_F(EngineTest, BindingsAreStoredLookedUpAndClearedByTheCommands) {
    Key_StoreBinding(K_F5, "echo five");
    EXPECT_STREQ(Key_LookupBinding(K_F5), "echo five");
    Key_StoreBinding(K_F5, "");
    EXPECT_EQ(Key_LookupBinding(K_F5), nullptr) << "an empty text unbinds";
    // MAX_KEYS is one past the last valid index; storing there must be dropped without touching
    // memory beyond the table.
    Key_StoreBinding(MAX_KEYS, "ignored");
    EXPECT_EQ(Key_LookupBinding(MAX_KEYS), nullptr);

    Cmd_ExecuteString("bind f6 \"echo six\"");
    EXPECT_STREQ(Key_LookupBinding(K_F6), "echo six");
    Cmd_ExecuteString("bind F6");
    EXPECT_EQ(TakeOutput(), "\"F6\" = \"echo six\"\n");
    // Without quotes the command arrives as several arguments, which bind has to join again with
    // spaces.
    Cmd_ExecuteString("bind q echo q is bound");
    EXPECT_STREQ(Key_LookupBinding('q'), "echo q is bound") << "the rest of the line is the command";
    Cmd_ExecuteString("bind nosuchkey x");
    EXPECT_EQ(TakeOutput(), "\"nosuchkey\" isn't a valid key\n");
    Cmd_ExecuteString("unbind f6");
    EXPECT_EQ(Key_LookupBinding(K_F6), nullptr);
    // 'q' is still bound from above, which is what makes the effect of unbindall visible.
    Cmd_ExecuteString("unbindall");
    EXPECT_EQ(Key_LookupBinding('q'), nullptr);
}

TEST_F(EngineTest, HeldKeysRunReleaseBindingsWhenFocusChanges) {
    // One binding starts with '+' and one does not, because release text is expected from the
    // first kind alone.
    Key_StoreBinding(K_MOUSE1, "+attack");
    Key_StoreBinding('w', "echo pressed w");
    EXPECT_EQ(Key_MarkDown(K_MOUSE1), 1);
    EXPECT_EQ(Key_MarkDown(K_MOUSE1), 2) << "auto-repeat counts up";
    Key_MarkDown('w');
    EXPECT_TRUE(Key_IsPressed(K_MOUSE1));
    // Keys are counted, not presses: MOUSE1 was marked twice and still counts once.
    EXPECT_EQ(Key_HeldCount(), 2);
    EXPECT_FALSE(Key_IsPressed(MAX_KEYS));

    // The press is left in the command buffer here, so the release queued by the focus change
    // lands behind it.
    Key_RunBinding(K_MOUSE1, qtrue, 100);
    Key_SetInputFocus(KEYCATCH_UI);
    EXPECT_EQ(Key_GetInputFocus(), KEYCATCH_UI);
    EXPECT_FALSE(Key_IsPressed(K_MOUSE1)) << "a change of focus lets go of every key";
    EXPECT_EQ(Key_RepeatCount(K_MOUSE1), 0);
    EXPECT_EQ(Key_HeldCount(), 0);

    // Registering this late works because names are looked up when the buffer runs, not when the
    // text is queued. Argument 1 is the key number, 178 for MOUSE1.
    Cmd_AddCommand("+attack", [] { Com_PrintMessage("down %s\n", Cmd_Arg(1)); });
    Cmd_AddCommand("-attack", [] { Com_PrintMessage("up %s\n", Cmd_Arg(1)); });
    Cbuf_Execute();
    EXPECT_EQ(TakeOutput(), "down 178\nup 178\n") << "the press, then the release the focus change ran";

    Key_MarkDown('w');
    Key_SetInputFocus(KEYCATCH_UI);
    EXPECT_TRUE(Key_IsPressed('w')) << "setting the same focus changes nothing";
    Key_ReleaseAll();
    Cbuf_Execute();
    EXPECT_EQ(TakeOutput(), "") << "a plain binding runs on press only";
    Cmd_DeleteCommand("+attack");
    Cmd_DeleteCommand("-attack");
    Key_StoreBinding(K_MOUSE1, "");
    Key_StoreBinding('w', "");
    Key_SetInputFocus(0);

    Key_SetOverstrike(qtrue);
    EXPECT_TRUE(Key_GetOverstrike());
    Key_SetOverstrike(qfalse);
}

TEST_F(EngineTest, EventQueueKeepsOrderAndDropsTheOldestWhenFull) {
    // Events left from earlier would upset the order and count checked below, so the queue is
    // emptied first.
    while (Com_GetEvent().type != SE_NONE) {
    }
    Com_QueueEvent(1, SE_KEY, K_ENTER, 1, 0, nullptr);
    Com_QueueEvent(2, SE_CHAR, 'x', 0, 0, nullptr);
    sysEvent_t first = Com_GetEvent();
    EXPECT_EQ(first.type, SE_KEY);
    EXPECT_EQ(first.value, K_ENTER);
    EXPECT_EQ(Com_GetEvent().type, SE_CHAR);
    EXPECT_EQ(Com_GetEvent().type, SE_NONE);

    // The time is the loop index and so identifies each event: with three too many, 0, 1 and 2
    // give way and 3 becomes the oldest.
    for (int i = 0; i < MAX_QUEUED_EVENTS + 3; i++) {
        char *text = CopyString(va("line %d", i));   // the queue owns it; dropped ones are freed
        Com_QueueEvent(i, SE_CONSOLE, 0, 0, int(strlen(text)) + 1, text);
    }
    EXPECT_EQ(Com_QueuedEventCount(), MAX_QUEUED_EVENTS);
    // A search rather than an exact match, so the number of warnings and their other text stay
    // free.
    EXPECT_NE(TakeOutput().find("Com_QueueEvent: overflow"), std::string::npos);
    sysEvent_t oldest = Com_GetEvent();
    EXPECT_EQ(oldest.time, 3) << "the three oldest were dropped";
    EXPECT_STREQ(static_cast<char *>(oldest.ptr), "line 3");
    // Taking an event hands its text to the caller, who has to free it.
    Z_Free(oldest.ptr);
    for (sysEvent_t e = Com_GetEvent(); e.type != SE_NONE; e = Com_GetEvent())
        Z_Free(e.ptr);
}
