// The recorders behind the input tests' neighbours.
#include "input_fixture.h"

#include <cstdarg>
#include <cstdio>

namespace inputtest {

// The recorders are plain functions without a context, so what they log and the answers they give
// are kept in this one shared object.
world_t &World() {
    static world_t world;
    return world;
}

namespace {

// Entries are cut at 127 characters, which is plenty for a few numbers. Texts of unknown length,
// such as menu names and command arguments, are pushed to the log directly instead.
__attribute__((format(printf, 1, 2))) void Log(const char *fmt, ...) {
    char text[128];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    World().log.push_back(text);
}

int UiActive() { return World().uiLoaded; }
void UiKey(int key, int down) { Log("ui key %d %d", key, down); }
void UiMouse(int dx, int dy) { Log("ui mouse %d %d", dx, dy); }
void UiMenu(const char *name) { World().log.push_back(std::string("ui menu ") + (name ? name : "NULL")); }
int StockExists() { return World().stockUI; }
void StockKey(int key, int down) { Log("stock key %d %d", key, down); }
void StockMouse(int dx, int dy) { Log("stock mouse %d %d", dx, dy); }
void StockMenu(int menu) { Log("stock menu %d", menu); }
void ConKey(int key) { Log("con key %d", key); }
void ConChar(int c) { Log("con char %d", c); }
void ChatKey(int key) { Log("chat key %d", key); }
void ChatChar(int c) { Log("chat char %d", c); }
int Movie() { return World().movieTakesKeys; }
// Packs both strengths as percentages into one number: 0.35 and 0.12 become 35 * 1000 + 12 =
// 35012. Adding 0.5 rounds, since 0.35f * 100 may fall just short of 35.
void Rumble(int ms, float low, float high) { Log("rumble %d %d", ms, int(low * 100 + 0.5f) * 1000 + int(high * 100 + 0.5f)); }
int Demo() { return World().demo; }
void StopSounds() { Log("sounds stopped"); }
void NoController() {}
void NoHotplug(int, int) {}

// Rebuilds the whole command line, so a test sees the key number and time that a binding passes
// on, as in "+probe 97 5".
void Probe(const char *name) {
    std::string line = name;
    for (int i = 1; i < Cmd_ArgCount(); i++)
        line += std::string(" ") + Cmd_Arg(i);
    World().log.push_back(line);
}
void ProbeDown() { Probe("+probe"); }
void ProbeUp() { Probe("-probe"); }
void Disconnect() { Probe("disconnect"); }
void ToggleConsole() { Probe("toggleconsole"); }

}  // namespace

void InputTest::SetUp() {
    Cmd_Init();
    Cvar_Init();
    Key_Init();
    // The commands are registered once per process, not once per test, as SetUp runs again for
    // every test.
    static bool registered = false;
    if (!registered) {
        registered = true;
        CL_RegisterInputCommands();
        Cmd_AddCommand("+probe", ProbeDown);
        Cmd_AddCommand("-probe", ProbeUp);
        Cmd_AddCommand("disconnect", Disconnect);
        Cmd_AddCommand("toggleconsole", ToggleConsole);
    }
    // The table has to be copied before the recorders overwrite it; TearDown restores this copy.
    saved_ = clShellNeighbours();
    clShellNeighbours_t &n = clShellNeighbours();
    n.uiActive = UiActive;
    n.uiKeyPress = UiKey;
    n.uiMouseMove = UiMouse;
    n.uiSetActiveMenu = UiMenu;
    n.stockUIExists = StockExists;
    n.stockUIKeyEvent = StockKey;
    n.stockUIMouseEvent = StockMouse;
    n.stockUISetActiveMenu = StockMenu;
    n.conKeyEvent = ConKey;
    n.conTypeCharacter = ConChar;
    n.chatKeyEvent = ChatKey;
    n.chatTypeCharacter = ChatChar;
    n.skipInGameMovie = Movie;
    n.rumble = Rumble;
    n.demoPlaying = Demo;
    n.stopAllSounds = StopSounds;
    n.openControllers = NoController;
    n.shutdownControllers = NoController;
    n.readControllers = NoController;
    n.controllerHotplug = NoHotplug;
    World() = world_t{};

    // Changing the focus and releasing keys can queue release commands, so the buffer is cleared
    // after both, or the test's first Take would return them.
    Key_SetInputFocus(0);
    Key_ReleaseAll();
    Cbuf_Clear();
    SP_UseNullClient();
    g_spActive = 0;
    cursorResyncPending = 0;
    Cvar_Assign("r_fullscreen", "0");
    Cvar_Assign("com_cameraMode", "0");
    Cvar_Assign("cl_run", "1");
    Cvar_Assign("sensitivity", "5");
    Cvar_Assign("cl_mouseAccel", "0");
    Cvar_Assign("m_filter", "0");
    // A known frame time: releases that come from a focus change carry it, and tests expect the
    // 1000.
    Com_SetFrameMsec(1000);
    CL_ClearInputState();
}

void InputTest::TearDown() {
    clShellNeighbours() = saved_;
    Key_SetInputFocus(0);
    Key_ReleaseAll();
    Cbuf_Clear();
    g_spActive = 0;
}

// Bound commands log nothing until they run, so the buffer is executed before the log is copied.
// Clearing the log makes the next call return just what came after this one.
std::vector<std::string> InputTest::Take() {
    Cbuf_Execute();
    std::vector<std::string> log = World().log;
    World().log.clear();
    return log;
}

}  // namespace inputtest
