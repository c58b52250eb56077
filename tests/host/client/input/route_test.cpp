// Keys, characters and mouse motion routed to the console, the chat line, the menus or the key
// bindings by focus and connection state; Escape, the console key and Alt+Enter; the fire
// key's rumble.
#include "input_fixture.h"

using namespace inputtest;
using Log = std::vector<std::string>;

namespace {

class Route : public InputTest {};

// The expected texts show the key code, 97 for 'a', followed by 1 for down at the menus, or by the
// event's time when a binding ran.
TEST_F(Route, KeyPressesGoToWhoeverHoldsTheFocus) {
    Key_StoreBinding('a', "+probe");
    struct Case { int focus, state; bool uiLoaded, stockUI; Log expected; const char *why; } cases[] = {
        { KEYCATCH_CONSOLE, CA_ACTIVE, true, false, { "con key 97" }, "the console types it" },
        { KEYCATCH_UI, CA_ACTIVE, true, false, { "ui key 97 1" }, "the menu library gets it" },
        { KEYCATCH_UI, CA_ACTIVE, false, true, { "stock key 97 1" }, "the stock menus without the library" },
        { KEYCATCH_UI, CA_ACTIVE, false, false, {}, "no menus at all: nobody" },
        { KEYCATCH_UI | KEYCATCH_CONSOLE, CA_ACTIVE, true, false, { "con key 97" }, "the console comes first" },
        { KEYCATCH_MESSAGE, CA_ACTIVE, true, false, { "chat key 97" }, "the chat line" },
        { 0, CA_DISCONNECTED, true, false, { "con key 97" }, "disconnected without focus: the full console" },
        { 0, CA_ACTIVE, true, false, { "+probe 97 5" }, "in play the binding runs" },
    };
    for (const Case &c : cases) {
        Setup(c.focus, c.state);
        World().uiLoaded = c.uiLoaded;
        World().stockUI = c.stockUI;
        // Changing the focus can itself queue key releases; this throws them away before the press
        // under test.
        Take();
        Press('a', 5);
        EXPECT_EQ(Take(), c.expected) << c.why;
        // Without the release the next case's press would count as a repeat of a key still held.
        Release('a', 6);
        Take();
    }
}

TEST_F(Route, ReleasesRunTheirBindingWhateverTheFocusAndNeverReachTheMenusAsPresses) {
    Key_StoreBinding('a', "+probe");
    Setup(0, CA_ACTIVE);
    Press('a', 5);
    EXPECT_EQ(Take(), (Log{ "+probe 97 5" }));
    // A menu opens while the key is held; the focus change lets it go.
    Key_SetInputFocus(KEYCATCH_UI);
    // No release event was sent, so the time is the frame's 1000 from SetUp and not one of the key
    // times.
    EXPECT_EQ(Take(), (Log{ "-probe 97 1000" }));
    Press('a', 7);
    Release('a', 8);
    // The menu entries are logged at once during Press and Release, while "-probe" is merely
    // queued and runs inside Take. That is why it comes last.
    EXPECT_EQ(Take(), (Log{ "ui key 97 1", "ui key 97 0", "-probe 97 8" }))
        << "the release goes to the menu host, which drops it, and undoes any binding";
}

TEST_F(Route, CharactersGoToTheTextFieldOfTheFocus) {
    // Menus receive characters through their key function, with 1024 added to tell them from real
    // keys: 97 + 1024 = 1121. The console and the chat line get the bare 97 through functions of
    // their own.
    struct Case { int focus, state, c; bool uiLoaded, stockUI; Log expected; const char *why; } cases[] = {
        { KEYCATCH_CONSOLE, CA_ACTIVE, 'a', true, false, { "con char 97" }, "into the console's input line" },
        { KEYCATCH_UI, CA_ACTIVE, 'a', true, false, { "ui key 1121 1" }, "to the menus as key 97 + 1024" },
        { KEYCATCH_UI, CA_ACTIVE, 'a', false, true, { "stock key 1121 1" }, "the stock menus the same way" },
        { KEYCATCH_MESSAGE, CA_ACTIVE, 'a', true, false, { "chat char 97" }, "into the chat field" },
        { 0, CA_DISCONNECTED, 'a', true, false, { "con char 97" }, "the full console when disconnected" },
        { 0, CA_ACTIVE, 'a', true, false, {}, "in play nobody types" },
        { KEYCATCH_CONSOLE, CA_ACTIVE, 127, true, false, {}, "Delete is not a character" },
        { KEYCATCH_UI, CA_ACTIVE, 127, true, false, {}, "not for the menus either" },
    };
    for (const Case &c : cases) {
        Setup(c.focus, c.state);
        World().uiLoaded = c.uiLoaded;
        World().stockUI = c.stockUI;
        Take();
        CL_RouteCharacter(c.c);
        EXPECT_EQ(Take(), c.expected) << c.why;
    }
}

TEST_F(Route, MouseMotionGoesToTheMenusOrTheViewAngles) {
    // Motion goes either to a menu cursor or to the view, so in these rows turns is true exactly
    // where nothing is expected in the log.
    struct Case { int focus; bool uiLoaded, stockUI; Log expected; bool turns; const char *why; } cases[] = {
        { KEYCATCH_UI, true, false, { "ui mouse 3 -4" }, false, "the menu library's cursor" },
        { KEYCATCH_UI, false, true, { "stock mouse 3 -4" }, false, "the stock menus' cursor" },
        { 0, true, false, {}, true, "no menu: the view turns" },
        { KEYCATCH_CONSOLE, true, false, {}, true, "the console does not take the mouse" },
    };
    for (const Case &c : cases) {
        Setup(c.focus, CA_ACTIVE);
        World().uiLoaded = c.uiLoaded;
        World().stockUI = c.stockUI;
        CL_ClearInputState();
        Take();
        CL_RouteMouseMotion(3, -4);
        EXPECT_EQ(Take(), c.expected) << c.why;
        // Motion is merely gathered when it arrives. Building a command applies it to the view
        // angles, for which the frame time is moved 16 ms on and put back afterwards.
        Com_SetFrameMsec(1016);
        CL_StoreNewUserCmd();
        // Index 1 is the yaw, which the horizontal motion of 3 turns. A test for non-zero is
        // enough, as the amount depends on the sensitivity.
        EXPECT_EQ(cl_viewangles[1] != 0.0f, c.turns) << c.why;
        Com_SetFrameMsec(1000);
    }
}

TEST_F(Route, EscapeOpensTheMenuThatFitsTheClientState) {
    // The first column decides first: with the chat line or a menu in focus the key goes there and
    // the cursor flag stays clear. Without a focus the connection state and the demo flag choose
    // between opening the in-game menu and leaving for the main one. The stock menus are told by
    // number, 2 for in-game and 1 for main.
    struct Case { int focus, state; bool uiLoaded, stockUI, demo; Log expected; bool resync; const char *why; } cases[] = {
        { 0, CA_ACTIVE, true, false, false, { "ui menu ingame" }, true, "in play: the in-game menu" },
        { 0, CA_ACTIVE, false, true, false, { "stock menu 2" }, true, "the stock module's in-game menu" },
        { KEYCATCH_UI, CA_ACTIVE, true, false, false, { "ui key 27 1" }, false, "a menu already open gets the key" },
        { KEYCATCH_MESSAGE | KEYCATCH_UI, CA_ACTIVE, true, false, false, { "chat key 27" }, false, "chat closes first" },
        { 0, CA_DISCONNECTED, true, false, false, {}, true, "disconnected: only the cursor" },
        { 0, STATE_LOADING, true, false, false, { "disconnect", "sounds stopped", "ui menu main" }, true,
          "while loading: back to the main menu" },
        { 0, STATE_PRIMED, true, false, false, { "disconnect", "sounds stopped", "ui menu main" }, true, "primed too" },
        { 0, STATE_CONNECTED, false, true, false, { "disconnect", "sounds stopped", "stock menu 1" }, true,
          "connecting, with the stock menus" },
        { 0, CA_ACTIVE, true, false, true, { "disconnect", "sounds stopped", "ui menu main" }, true,
          "a demo playing ends" },
    };
    for (const Case &c : cases) {
        Setup(c.focus, c.state);
        World().uiLoaded = c.uiLoaded;
        World().stockUI = c.stockUI;
        World().demo = c.demo;
        // The flag stays set until someone clears it, so it is reset to make the check below speak
        // for this case alone.
        cursorResyncPending = 0;
        Take();
        Press(K_ESCAPE);
        // The sound and menu entries are logged directly, yet "disconnect" stands before them. It
        // therefore has to run during the key press; left in the command buffer until Take, it
        // would come last.
        EXPECT_EQ(Take(), c.expected) << c.why;
        EXPECT_EQ(cursorResyncPending != 0, c.resync) << c.why;
        Release(K_ESCAPE);
    }
}

TEST_F(Route, AnyKeyLeavesAMovieOrDemoUnlessTheCameraModeKeepsIt) {
    Key_StoreBinding('x', "+probe");
    // Leaving takes the same three steps as Escape from a demo. F1 is key 145, above 127, so its
    // binding runs as usual, while the mouse button is an exception to that limit. Camera mode 1
    // lets 'x', key 120, through to its binding even during a movie.
    struct Case { int state, key, cameraMode; bool demo, movie; Log expected; const char *why; } cases[] = {
        { STATE_CINEMATIC, 'x', 0, false, false, { "disconnect", "sounds stopped", "ui menu main" }, "a movie ends" },
        { CA_ACTIVE, K_MOUSE1, 0, true, false, { "disconnect", "sounds stopped", "ui menu main" },
          "the first mouse button counts as a key" },
        { CA_ACTIVE, K_F1, 0, true, false, { "+probe 145 0" }, "keys above 127 do not" },
        { STATE_CINEMATIC, 'x', 1, false, false, { "+probe 120 0" }, "camera mode keeps the key" },
        { CA_ACTIVE, 'x', 0, false, true, {}, "the in-game movie swallows it" },
    };
    for (const Case &c : cases) {
        Key_StoreBinding(K_F1, "+probe");
        Setup(0, c.state);
        World().demo = c.demo;
        World().movieTakesKeys = c.movie;
        Cvar_Assign("com_cameraMode", va("%i", c.cameraMode));
        // Filled with a name so that its clearing can be seen below.
        Cvar_Assign("nextdemo", "demo2");
        Take();
        Press(c.key);
        EXPECT_EQ(Take(), c.expected) << c.why;
        // Three expected entries mark the rows in which the movie or demo is left; the others make
        // no claim about the next demo.
        if (c.expected.size() == 3) {
            char next[16];
            Cvar_StringValueToBuffer("nextdemo", next, sizeof next);
            EXPECT_STREQ(next, "") << "the next demo is cancelled";
        }
        Release(c.key);
        Take();
    }
}

TEST_F(Route, TheConsoleKeyAndShiftEscapeToggleTheConsoleAndReleaseEveryKey) {
    Key_StoreBinding('w', "+probe");
    for (bool shiftEscape : { false, true }) {
        Setup(0, CA_ACTIVE);
        Press('w', 10);
        Take();
        if (shiftEscape)
            Press(K_SHIFT, 11);
        Press(shiftEscape ? K_ESCAPE : K_CONSOLE, 12);
        // The release of 'w', key 119, carries the time 12 of the toggling press, not its own
        // press time of 10. The console command comes first and the releases follow it.
        EXPECT_EQ(Take(), (Log{ "toggleconsole", "-probe 119 12" })) << "the held button lets go";
        // This includes the toggling key itself and, in the second round, Shift, although no
        // release was sent for any of them.
        EXPECT_EQ(Key_HeldCount(), 0);
        EXPECT_FALSE(Key_IsPressed('w'));
        // With the repeat count back at 0 the next press of the same key counts as a first one and
        // can toggle again.
        EXPECT_EQ(Key_RepeatCount(shiftEscape ? K_ESCAPE : K_CONSOLE), 0);
    }
}

TEST_F(Route, AltEnterFlipsFullScreenOncePerPress) {
    Setup(0, CA_ACTIVE);
    // Alt stays down through the whole test. The setting starts at 0 from SetUp, goes to 1 with
    // the first Enter, keeps 1 on the repeat and returns to 0 after a release and a new press.
    Press(K_ALT);
    Press(K_ENTER);
    EXPECT_EQ(Cvar_IntValue("r_fullscreen"), 1);
    Press(K_ENTER);   // auto-repeat
    EXPECT_EQ(Cvar_IntValue("r_fullscreen"), 1);
    Release(K_ENTER);
    Press(K_ENTER);
    EXPECT_EQ(Cvar_IntValue("r_fullscreen"), 0);
    EXPECT_TRUE(Take().empty()) << "Enter goes nowhere else";
}

TEST_F(Route, TheFireKeyRumblesOnItsFirstPressInPlay) {
    struct Case { const char *binding; int focus, state; int presses; Log expected; const char *why; } cases[] = {
        { "+attack", 0, CA_ACTIVE, 1, { "rumble 90 35012" }, "90 ms at 35 % and 12 %" },
        { "+ATTACK", 0, CA_ACTIVE, 1, { "rumble 90 35012" }, "letter case does not matter" },
        { "+attack", 0, CA_ACTIVE, 3, { "rumble 90 35012" }, "held: only the first press" },
        { "+attack;+use", 0, CA_ACTIVE, 1, {}, "the whole binding is compared" },
        { "+attack", KEYCATCH_UI, CA_ACTIVE, 1, { "ui key 102 1" }, "not with a menu open" },
        { "+attack", 0, STATE_LOADING, 1, {}, "not while loading" },
    };
    for (const Case &c : cases) {
        Key_StoreBinding('f', c.binding);
        Setup(c.focus, c.state);
        Take();
        // No release comes in between, so presses after the first are repeats, as from a key held
        // down.
        for (int i = 0; i < c.presses; i++)
            CL_DispatchKeyEvent('f', qtrue, 0);
        // Take is not used here because it would run the queued "+attack". The log is read
        // directly and filtered by how an entry begins, since rfind with position 0 matches at the
        // start alone.
        Log got;
        for (const std::string &line : World().log)
            if (line.rfind("rumble", 0) == 0 || line.rfind("ui", 0) == 0)
                got.push_back(line);
        World().log.clear();
        // Drops the queued attack command unexecuted; the clearing after the release below does
        // the same for its counterpart.
        Cbuf_Clear();
        EXPECT_EQ(got, c.expected) << c.why;
        Release('f');
        Cbuf_Clear();
    }
}

TEST_F(Route, KeysOutsideTheTableAreDropped) {
    Setup(0, CA_ACTIVE);
    // One below the first valid key, one past the last, and a character code with its flag of 1024
    // still set: none may touch the key table or count as held.
    Press(-1);
    Press(MAX_KEYS);
    Press(K_CHAR_FLAG | 'a');
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Key_HeldCount(), 0);
}

TEST_F(Route, QueuedEventsOfTheInputKindsAreRouted) {
    Setup(KEYCATCH_UI, CA_ACTIVE);
    // The values differ in meaning by type: key and down state, a character, or the two mouse
    // distances.
    const sysEvent_t events[] = {
        { 1, SE_KEY, 'q', 1, 0, nullptr },
        { 2, SE_CHAR, 'q', 0, 0, nullptr },
        { 3, SE_MOUSE, 5, 6, 0, nullptr },
    };
    for (const sysEvent_t &e : events)
        EXPECT_TRUE(CL_RouteEvent(e));
    // False tells the caller that the event was not one of the routed kinds and is still to be
    // dealt with.
    EXPECT_FALSE(CL_RouteEvent(sysEvent_t{ 4, SE_JOYSTICK_AXIS, 0, 0, 0, nullptr }));
    // 'q' is 113, so the key arrives as 113 and the character as 113 + 1024 = 1137.
    EXPECT_EQ(Take(), (Log{ "ui key 113 1", "ui key 1137 1", "ui mouse 5 6" }));
}

}  // namespace
