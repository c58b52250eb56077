// SDL events turned into the engine's queued events: the key table, typed text with and without
// UTF-8, the mouse, window changes, the delayed video restart and full screen kept in step.
// The events are made here; no display is needed, and the engine clock the input code reads is
// a fake the test sets, so no case waits on the real clock.
#include "host/client/sp_input.h"

#include "input_fixture.h"

#include <cstring>
#include <tuple>

using namespace inputtest;

// The test binary is linked with --wrap for the engine clock (see CMakeLists.txt): every call of
// Sys_ElapsedMsec from the host and the engine comes here. A negative fake time means the real clock.
namespace {
// Starts below zero so that tests which set no fake time run on the real clock. TearDown puts -1
// back, otherwise a time set by one test would stay frozen for those after it.
int fakeClockMsec = -1;
}
// With --wrap the linker sends references to the symbol to __wrap_ plus its name, and __real_ plus
// its name reaches the original. Both names hold the mangled C++ symbol, where 15 is the length of
// Sys_ElapsedMsec and v means no parameters, so a change to that signature changes the names here
// too. extern "C" keeps the compiler from mangling them a second time.
extern "C" int __real__Z15Sys_ElapsedMsecv();
extern "C" int __wrap__Z15Sys_ElapsedMsecv() {
    // Zero counts as a fake time, because the test is for zero or more.
    return fakeClockMsec >= 0 ? fakeClockMsec : __real__Z15Sys_ElapsedMsecv();
}

namespace {

// A tuple gives the comparison that EXPECT_EQ needs for a whole list at once. The other fields of
// sysEvent_t are left out, so no expectation depends on them.
typedef std::tuple<int, int, int> ev_t;   // type, value, value2
using Events = std::vector<ev_t>;

// Counts how often the vid_restart command ran since the last reset. The tests read it through
// Restarts(), which first runs the commands still waiting.
int restarts;
void VidRestart() { restarts++; }

// A case builds an SDL event, hands it straight to IN_HandleEvent and then drains the engine's
// queue with Queued() to compare the result. The queue, the cvars and the last key pressed outlive
// the fixture object, so SetUp has to bring them to a known state.
class SdlEvents : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Registration happens once per process, while SetUp runs before every test. The command's
        // handler is a free function, so the command table keeps no pointer to a fixture object
        // that is gone.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Cmd_AddCommand("vid_restart", VidRestart);
        }
        // 0x7e and 0x60 are the ASCII codes of ~ and `, so both characters are listed twice, as
        // themselves and by code. A test that assigns another list has to put this one back, since
        // SetUp does not assign it.
        Cvar_Get("cl_consoleKeys", "~ ` 0x7e 0x60", CVAR_ARCHIVE);
        Cvar_Assign("in_utf8", "0");
        Cvar_Assign("cl_flexibleDisplay", "1");
        Cvar_Assign("vid_fullscreen", "0");
        // Drops events left over from setup or an earlier test, which would otherwise head the
        // first list compared.
        Queued();
        restarts = 0;
        // A key release resets the last key pressed, which gates typed text.
        Up(SDLK_a);
        // The release just sent queues a key event of its own, so the queue is emptied a second
        // time.
        Queued();
    }
    void TearDown() override {
        fakeClockMsec = -1;
        InputTest::TearDown();
    }
    // Takes events until the queue reports SE_NONE, so a second call in a row gives an empty list.
    // Comparing the complete list also catches events too many, and {} means that nothing was
    // queued.
    static Events Queued() {
        Events got;
        for (sysEvent_t e = Com_GetEvent(); e.type != SE_NONE; e = Com_GetEvent())
            got.emplace_back(int(e.type), e.value, e.value2);
        return got;
    }
    // The event is zeroed and passed on directly, without SDL's own queue. Modifiers and
    // auto-repeat travel inside the event, so the state of a real keyboard plays no part. With no
    // scancode given, the keycode alone has to identify the key.
    static void Key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0,
                    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.keysym.scancode = scancode;
        IN_HandleEvent(e);
    }
    static void Down(SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) { Key(SDL_KEYDOWN, sym, mod, repeat); }
    static void Up(SDL_Keycode sym) { Key(SDL_KEYUP, sym); }
    static void Text(const char *text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the buffer holds. The event was zeroed, so the last
        // byte remains a terminator even when the text is cut.
        strncpy(e.text.text, text, sizeof e.text.text - 1);
        IN_HandleEvent(e);
    }
    // data1 and data2 carry the new width and height of a resize. The other window events used
    // here leave them at zero.
    static void Window(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        IN_HandleEvent(e);
    }
    // The restart is requested as a console command, so the command buffer has to run before the
    // count means anything. The result is a running total since the counter was last zeroed, not
    // the number since the previous call.
    static int Restarts() {
        Cbuf_Execute();
        return restarts;
    }
};

// Calls the translation directly, so nothing is queued here. A result of 0 stands for a key
// without an engine number; the next test shows that such a key queues no event.
TEST_F(SdlEvents, KeysTranslateToEngineKeys) {
    struct Case { SDL_Keycode sym; SDL_Scancode scancode; int key; const char *why; } cases[] = {
        { SDLK_a, SDL_SCANCODE_A, 'a', "printable keys are their characters" },
        { SDLK_SPACE, SDL_SCANCODE_SPACE, K_SPACE, "the first printable key" },
        { SDLK_RETURN, SDL_SCANCODE_RETURN, K_ENTER, "Enter" },
        { SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, K_ESCAPE, "Escape" },
        { SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, K_BACKSPACE, "Backspace is 127" },
        { SDLK_DELETE, SDL_SCANCODE_DELETE, K_DEL, "Delete is its own key" },
        { SDLK_F12, SDL_SCANCODE_F12, K_F12, "function keys" },
        { SDLK_KP_8, SDL_SCANCODE_KP_8, K_KP_UPARROW, "keypad" },
        { SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, K_KP_ENTER, "keypad Enter" },
        { SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, K_SHIFT, "both shifts are one key" },
        { SDLK_LALT, SDL_SCANCODE_LALT, K_ALT, "Alt" },
        { SDLK_UP, SDL_SCANCODE_UP, K_UPARROW, "arrows" },
        { SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, K_CONSOLE, "the key below Escape is the console key" },
        { SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, 0, "keys the engine has no number for" },
    };
    for (const Case &c : cases) {
        // Keycode and scancode are both filled in, as for a real key press, since the translation
        // is handed the whole keysym.
        SDL_Keysym keysym{};
        keysym.sym = c.sym;
        keysym.scancode = c.scancode;
        EXPECT_EQ(IN_TranslateSDLKey(keysym), c.key) << c.why;
    }
    // A key named in cl_consoleKeys becomes the console key too.
    Cvar_Assign("cl_consoleKeys", "F11");
    // The scancode stays zero, so the match with the list can come from the keycode alone. The
    // console key then replaces the key's own number, K_F11.
    SDL_Keysym f11{};
    f11.sym = SDLK_F11;
    EXPECT_EQ(IN_TranslateSDLKey(f11), K_CONSOLE);
    // SetUp does not assign this cvar, so without this line F11 would remain the console key in
    // later tests.
    Cvar_Assign("cl_consoleKeys", "~ ` 0x7e 0x60");
}

TEST_F(SdlEvents, KeyEventsQueueKeysAndTheirControlCharacters) {
    // The lambdas capture nothing, which lets them convert to plain function pointers in the
    // table. A control character is the letter's place in the alphabet: 'c' - 'a' + 1 = 99 - 97 +
    // 1 = 3, and 'z' gives 26. Backspace is key 127 but character 8, so one press queues two
    // different numbers.
    struct Case { void (*send)(); int focus; Events expected; const char *why; } cases[] = {
        { [] { Down(SDLK_a); }, 0, { { SE_KEY, 'a', 1 } }, "a press" },
        { [] { Up(SDLK_a); }, 0, { { SE_KEY, 'a', 0 } }, "a release" },
        { [] { Down(SDLK_BACKSPACE); }, 0, { { SE_KEY, 127, 1 }, { SE_CHAR, 8, 0 } }, "backspace also types 8" },
        { [] { Down(SDLK_c, KMOD_LCTRL); }, 0, { { SE_KEY, 'c', 1 }, { SE_CHAR, 3, 0 } }, "Ctrl+C types 3" },
        { [] { Down(SDLK_z, KMOD_RCTRL); }, 0, { { SE_KEY, 'z', 1 }, { SE_CHAR, 26, 0 } }, "Ctrl+Z types 26" },
        { [] { Down(SDLK_a, 0, 1); }, 0, {}, "auto-repeat in play is dropped" },
        { [] { Down(SDLK_a, 0, 1); }, KEYCATCH_CONSOLE, { { SE_KEY, 'a', 1 } }, "auto-repeat in the console" },
        { [] { Down(SDLK_AC_BACK); }, 0, {}, "a key without a number queues nothing" },
    };
    for (const Case &c : cases) {
        // The focus decides whether a repeated press passes, so it is set anew for each row; 0
        // means no console or menu has the keys.
        Key_SetInputFocus(c.focus);
        c.send();
        EXPECT_EQ(Queued(), c.expected) << c.why;
    }
}

TEST_F(SdlEvents, TypedTextIsTransliteratedOrPassedAsUtf8Bytes) {
    // Two bytes decode as (0xC3 & 0x1F) * 64 + (0xA9 & 0x3F) = 192 + 41 = 233, which is U+00E9.
    // The literal "\xFF" "b" is written in two parts because b is a hex digit and would be read as
    // part of the escape. A console character queues a press and a release together, as a text
    // event has no release to follow it.
    struct Case { const char *text; int utf8; Events expected; const char *why; } cases[] = {
        { "a", 0, { { SE_CHAR, 'a', 0 } }, "plain ASCII" },
        { "\xC3\xA9", 0, { { SE_CHAR, 'e', 0 } }, "U+00E9 becomes e" },
        { "\xE2\x82\xAC", 0, { { SE_CHAR, '.', 0 } }, "the euro sign has no ASCII form" },
        { "\xC3\x86", 0, { { SE_CHAR, 'A', 0 }, { SE_CHAR, 'E', 0 } }, "U+00C6 becomes AE" },
        { "\xC2\xAD", 0, {}, "the soft hyphen types nothing" },
        { "\xC3\xBF", 0, { { SE_CHAR, 'y', 0 } }, "the last of the table" },
        { "\xC3\xA9", 1, { { SE_CHAR, 0xC3, 0 }, { SE_CHAR, 0xA9, 0 } }, "UTF-8: each byte" },
        { "\xE2\x82\xAC", 1, { { SE_CHAR, 0xE2, 0 }, { SE_CHAR, 0x82, 0 }, { SE_CHAR, 0xAC, 0 } }, "three bytes" },
        { "\xFF" "b", 0, { { SE_CHAR, 'b', 0 } }, "a byte that cannot lead is skipped" },
        { "\xE2\x82", 0, {}, "a cut-off sequence stops at the terminator" },
        { "`", 0, { { SE_KEY, K_CONSOLE, 1 }, { SE_KEY, K_CONSOLE, 0 } }, "a console character opens the console" },
        { "~", 1, { { SE_KEY, K_CONSOLE, 1 }, { SE_KEY, K_CONSOLE, 0 } }, "by its hex entry too" },
    };
    for (const Case &c : cases) {
        Cvar_Assign("in_utf8", va("%i", c.utf8));
        Text(c.text);
        EXPECT_EQ(Queued(), c.expected) << c.why;
    }
}

// A press of the console key is followed by a text event with the same character. While that key
// is the last one pressed the text has to be dropped, or the character would queue another press
// and release of the console key. The release lifts the block, so x comes through.
TEST_F(SdlEvents, TheConsoleKeysOwnCharacterIsNotTyped) {
    Key(SDL_KEYDOWN, SDLK_BACKQUOTE, 0, 0, SDL_SCANCODE_GRAVE);
    Text("`");
    EXPECT_EQ(Queued(), (Events{ { SE_KEY, K_CONSOLE, 1 } }));
    Key(SDL_KEYUP, SDLK_BACKQUOTE, 0, 0, SDL_SCANCODE_GRAVE);
    Text("x");
    EXPECT_EQ(Queued(), (Events{ { SE_KEY, K_CONSOLE, 0 }, { SE_CHAR, 'x', 0 } }));
}

TEST_F(SdlEvents, MouseButtonsAndTheWheelAreKeys) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    IN_HandleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    // The button changes as well as the type: X2 is released without having been pressed, and the
    // release must still be translated by itself.
    e.button.button = SDL_BUTTON_X2;
    IN_HandleEvent(e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    // A negative y is a turn towards the user. The wheel sends no release, so one event has to
    // produce both the press and the release of the wheel key.
    w.wheel.y = -1;
    IN_HandleEvent(w);
    EXPECT_EQ(Queued(), (Events{ { SE_KEY, K_MOUSE1, 1 }, { SE_KEY, K_MOUSE5, 0 }, { SE_KEY, K_MWHEELDOWN, 1 },
                                 { SE_KEY, K_MWHEELDOWN, 0 } }));
}

// The rows build on one another, since the cursor keeps its place from one event to the next.
// Pixel 960,540 is the middle of a 1920 by 1080 screen and becomes 320,240, the middle of the 640
// by 480 menu. Two pixels more are less than one menu unit; the third completes it, which works
// only if the remainder is kept.
TEST_F(SdlEvents, AnUngrabbedMouseMovesTheMenuCursorOnlyWithTheMenuFocus) {
    CL_ComputeScreenScales(1920, 1080);
    struct Case { int flex, focus, x, y; Events expected; const char *why; } cases[] = {
        { 1, KEYCATCH_UI, 960, 540, { { SE_MOUSE, 320, 240 } }, "to the menu centre from its corner" },
        { 1, KEYCATCH_UI, 962, 540, {}, "less than a unit: nothing yet" },
        { 1, KEYCATCH_UI, 963, 540, { { SE_MOUSE, 1, 0 } }, "the fraction carried over" },
        { 1, 0, 100, 100, {}, "no menu: the cursor follows but nothing is queued" },
        { 0, KEYCATCH_UI, 500, 500, {}, "feature off: only a grabbed mouse moves the menus" },
    };
    // Puts the cursor in the corner, so the first row's movement is the full 320,240.
    menuCursor = menuCursor_t{};
    for (const Case &c : cases) {
        Cvar_Assign("cl_flexibleDisplay", va("%i", c.flex));
        Key_SetInputFocus(c.focus);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = c.x;
        e.motion.y = c.y;
        // A relative movement that differs from every expected value: if it were used in place of
        // the absolute position, a 7 would show up in the queue.
        e.motion.xrel = 7;
        IN_HandleEvent(e);
        EXPECT_EQ(Queued(), c.expected) << c.why;
    }
}

TEST_F(SdlEvents, WindowStateReachesTheEngineCvars) {
    // Minimized appears twice so that restored and maximized each have a 1 to clear. The rows
    // therefore depend on their order.
    struct Case { Uint8 event; const char *cvar; int value; } cases[] = {
        { SDL_WINDOWEVENT_MINIMIZED, "com_minimized", 1 },
        { SDL_WINDOWEVENT_RESTORED, "com_minimized", 0 },
        { SDL_WINDOWEVENT_MINIMIZED, "com_minimized", 1 },
        { SDL_WINDOWEVENT_MAXIMIZED, "com_minimized", 0 },
        { SDL_WINDOWEVENT_FOCUS_LOST, "com_unfocused", 1 },
        { SDL_WINDOWEVENT_FOCUS_GAINED, "com_unfocused", 0 },
    };
    for (const Case &c : cases) {
        Window(c.event);
        EXPECT_EQ(Cvar_IntValue(c.cvar), c.value) << c.cvar;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    IN_HandleEvent(quit);
    EXPECT_TRUE(Com_QuitRequested()) << "closing the window quits at once";
    // The quit request outlives the test and would still be standing for those that follow.
    Com_ClearQuit();
}

// Whichever of the two cvars changed is copied to the other, and one restart follows. The expected
// counts are running totals, so 1, 1, 2 means one restart for each of the two changes.
TEST_F(SdlEvents, FullScreenCvarsAreKeptInStepWithOneRestartEach) {
    IN_ProcessEvents();   // notes the current value
    EXPECT_EQ(Restarts(), 0);
    Cvar_Assign("r_fullscreen", "1");   // Alt+Enter
    IN_ProcessEvents();
    EXPECT_EQ(Cvar_IntValue("vid_fullscreen"), 1);
    EXPECT_EQ(Restarts(), 1);
    // Copying the value changed the second cvar as well. That must not count as a new change, or
    // every pass would ask for another restart.
    IN_ProcessEvents();
    EXPECT_EQ(Restarts(), 1) << "in step: no further restart";
    Cvar_Assign("vid_fullscreen", "0");   // a menu
    IN_ProcessEvents();
    EXPECT_EQ(Cvar_IntValue("r_fullscreen"), 0);
    EXPECT_EQ(Restarts(), 2);
}

TEST_F(SdlEvents, DraggingTheWindowEdgeRestartsOnceASecondAfterTheLastResize) {
    fakeClockMsec = 10000;
    // Stops here if the wrapped clock is not in effect, since all the times below would then be
    // meaningless.
    ASSERT_EQ(Sys_ElapsedMsec(), 10000) << "the engine clock is the test's";
    // The size a resize event is compared with: an event for 1280 by 720 changes nothing.
    cls_glconfig.vidWidth = 1280;
    cls_glconfig.vidHeight = 720;
    IN_ProcessEvents();
    // Runs whatever restart the first pass may have requested, so that the count below starts from
    // nothing.
    Restarts();
    restarts = 0;
    Window(SDL_WINDOWEVENT_RESIZED, 1280, 720);
    EXPECT_EQ(IN_State().videoRestartTime, 0) << "the same size is no resize";
    Window(SDL_WINDOWEVENT_RESIZED, 1300, 700);
    EXPECT_EQ(Cvar_IntValue("r_customwidth"), 1300);
    EXPECT_EQ(Cvar_IntValue("r_customheight"), 700);
    EXPECT_EQ(Cvar_IntValue("r_mode"), -1);
    EXPECT_EQ(IN_State().videoRestartTime, 11000) << "a second after the resize";

    // Each resize moves the restart to one second after itself: 10600 + 1000 = 11600, so 11599 is
    // too early and 11600 is just enough. A resizeTo of 0 means no resize in that step.
    struct Step { int now; int resizeTo; int restarts; const char *why; } steps[] = {
        { 10600, 1320, 0, "a second resize 600 ms later" },
        { 11000, 0, 0, "the first resize's second has passed, but the second resize moved the restart" },
        { 11599, 0, 0, "one millisecond short of a second after the last resize" },
        { 11600, 0, 1, "a second after the last resize: one restart" },
        { 11700, 0, 1, "and only one" },
        { 20000, 0, 1, "however long the wait" },
    };
    for (const Step &s : steps) {
        fakeClockMsec = s.now;
        if (s.resizeTo)
            Window(SDL_WINDOWEVENT_RESIZED, s.resizeTo, 690);
        // The resize comes first, so this pass already sees the moved restart time.
        IN_ProcessEvents();
        EXPECT_EQ(Restarts(), s.restarts) << s.why << " (at " << s.now << ")";
    }
    // Zero means that no restart is pending, as after the resize to the same size above.
    EXPECT_EQ(IN_State().videoRestartTime, 0);
}

}  // namespace
