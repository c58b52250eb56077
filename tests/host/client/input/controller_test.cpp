// Game controllers through SDL's virtual joysticks: buttons and stick directions become the
// engine's keys (menu keys while the menus hold the focus), a stick bound to movement moves the
// player, unplugging releases every held key, rumble pulses reach the device scaled and
// clamped, and the mapping file of the data root is read.
#include "host/client/sp_controller.h"
#include "host/client/sp_input.h"

#include "input_fixture.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace inputtest;

namespace {

// The event's time is left out, so expected lists can be written without knowing when an event was
// queued.
typedef std::tuple<int, int, int> ev_t;   // type, value, value2
using Events = std::vector<ev_t>;

struct rumble_t {
    std::vector<std::pair<int, int>> sent;   // low, high as the device got them
};
// Global because the SDL callback below ignores its user data pointer and has no other way to
// reach the test. SetUp empties it.
rumble_t rumbles;
int SDLCALL RecordRumble(void *, Uint16 low, Uint16 high) {
    rumbles.sent.push_back({low, high});
    return 0;
}

std::string &Printed() {
    static std::string text;
    return text;
}

class Controller : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // SDL picks its joystick drivers when the subsystem starts, so the hint has to be set
        // before the init call to keep the HIDAPI driver out.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Cvar_Get makes sure the variables exist, and the assignments after it force their
        // values, so a test that changed one, such as the rumble strength, does not influence the
        // next.
        Cvar_Get("in_joystick", "1", 0);
        Cvar_Get("joy_threshold", "0.15", 0);
        Cvar_Get("in_rumble", "1", 0);
        Cvar_Get("in_rumbleStrength", "1.0", 0);
        Cvar_Get("ui_bindGrab", "0", 0);
        Cvar_Assign("in_joystick", "1");
        Cvar_Assign("joy_threshold", "0.15");
        Cvar_Assign("in_rumble", "1");
        Cvar_Assign("in_rumbleStrength", "1.0");
        Cvar_Assign("ui_bindGrab", "0");
        Cvar_Assign("in_joystickNo", "0");
        Cvar_Assign("fs_basepath", "");
        rumbles = {};
        Printed().clear();
        previousSink_ = Com_SetPrintSink([](const char *text) { Printed() += text; });
        Setup(0, CA_ACTIVE);
    }
    void TearDown() override {
        if (device_ >= 0)
            SDL_JoystickDetachVirtual(device_);
        IN_ShutdownControllers();
        // SDL counts the starts of a subsystem, and one quit undoes one start. The loop goes on
        // until the joystick subsystem is really down, so the next SetUp starts it afresh with its
        // hint in force.
        while (SDL_WasInit(SDL_INIT_JOYSTICK))
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        Com_SetPrintSink(previousSink_);
        // Drains what the shutdown or an unfinished test left in the event queue; otherwise the
        // next test would find it among its own events.
        Queued();
        InputTest::TearDown();
    }

    // A controller with every button and axis; with rumble motors unless told otherwise.
    void Plug(bool motors = true) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL refuses a description whose version does not match, so it is set after the zeroing.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        // A null Rumble callback is how a virtual device says that it has no motors.
        if (motors)
            desc.Rumble = RecordRumble;
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device_));
        IN_OpenControllers();
        ASSERT_TRUE(IN_ControllerView().controllerOpen);
        // device_ is a device index, while SDL looks up open joysticks by instance id, hence the
        // conversion. The lookup finds opened devices alone, so it has to come after
        // IN_OpenControllers.
        joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
        ASSERT_NE(joystick_, nullptr);
    }
    void Button(int button, bool down) {
        // This merely changes the virtual device's state. The engine's key event is produced by
        // the read that follows, which compares against what was held before.
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
        IN_ReadControllers();
    }
    void Axis(int axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, Sint16(value));
        IN_ReadControllers();
    }
    // Empties the queue while collecting it, so a second call returns only events that arrived
    // since the first.
    static Events Queued() {
        Events out;
        for (sysEvent_t ev = Com_GetEvent(); ev.type != SE_NONE; ev = Com_GetEvent())
            out.push_back({ev.type, ev.value, ev.value2});
        return out;
    }
    static ev_t Key(int key, int down) { return {SE_KEY, key, down}; }

    // -1 means that nothing is attached. A test that detaches the device itself must set it back
    // to -1, or TearDown would detach it a second time.
    int device_ = -1;
    SDL_Joystick *joystick_ = nullptr;
    printSink_t previousSink_ = nullptr;
};

TEST_F(Controller, ButtonsArriveAsPadKeys) {
    Plug();
    // The pad keys start at 340 and follow SDL's button numbers: the d-pad's right is button 14
    // and gives 354, MISC1 is 15 and gives 355, PADDLE4 is 19 and gives 359.
    struct Case { int button, key; const char *why; } cases[] = {
        { SDL_CONTROLLER_BUTTON_A,          K_PAD0_A,          "the first button" },
        { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, K_PAD0_DPAD_RIGHT, "the last of the first block (340 + 14)" },
        { SDL_CONTROLLER_BUTTON_MISC1,      K_PAD0_MISC1,      "the further buttons go on in the pad block (355)" },
        { SDL_CONTROLLER_BUTTON_PADDLE4,    K_PAD0_PADDLE4,    "not on the stick keys (359, not 369: the right trigger)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(IN_ControllerButtonKey(c.button), c.key);
        Button(c.button, true);
        // A further read with the button unchanged: a held button must not be reported as pressed
        // again.
        IN_ReadControllers();
        Button(c.button, false);
        EXPECT_EQ(Queued(), (Events{Key(c.key, 1), Key(c.key, 0)})) << "one press, one release";
    }
}

TEST_F(Controller, TheMenusGetTheirOwnKeysUnlessABindingWaits) {
    Plug();
    Setup(KEYCATCH_UI, CA_DISCONNECTED);
    // X has no meaning in the menus, so it comes through as its own pad key even while they hold
    // the focus.
    struct Case { int button, key; } cases[] = {
        { SDL_CONTROLLER_BUTTON_A, K_ENTER }, { SDL_CONTROLLER_BUTTON_START, K_ENTER },
        { SDL_CONTROLLER_BUTTON_B, K_ESCAPE }, { SDL_CONTROLLER_BUTTON_BACK, K_ESCAPE },
        { SDL_CONTROLLER_BUTTON_DPAD_UP, K_UPARROW }, { SDL_CONTROLLER_BUTTON_DPAD_DOWN, K_DOWNARROW },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, K_LEFTARROW }, { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, K_RIGHTARROW },
        { SDL_CONTROLLER_BUTTON_X, K_PAD0_X },
    };
    for (const Case &c : cases) {
        Button(c.button, true);
        Button(c.button, false);
        EXPECT_EQ(Queued(), (Events{Key(c.key, 1), Key(c.key, 0)})) << c.button;
    }

    // A pressed in the menu and released after it closed lets go of Enter, not of A.
    Button(SDL_CONTROLLER_BUTTON_A, true);
    // The focus changes between press and release. The release must name the key that was sent
    // down, not the one the button would give now, or Enter would stay held.
    Setup(0, CA_ACTIVE);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Queued(), (Events{Key(K_ENTER, 1), Key(K_ENTER, 0)}));

    // While the binding menu waits for a key, A is sent as itself so it can be bound.
    Setup(KEYCATCH_UI, CA_DISCONNECTED);
    Cvar_Assign("ui_bindGrab", "1");
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Queued(), (Events{Key(K_PAD0_A, 1), Key(K_PAD0_A, 0)}));
}

TEST(ControllerAxis, TheDeadZoneIsTakenOutAndTheRestStretched) {
    // Worked for the last row: the dead zone ends at 0.2 * 32767 = 6553, the value lies 19660 -
    // 6553 = 13107 beyond it, and the remaining range is 32767 - 6553 = 26214. That is one half,
    // so 16383 comes out. At 0.15 the zone ends near 4915, which is why 4000 gives 0. The
    // tolerance of 2 absorbs rounding.
    struct Case { int value; float threshold; int out; const char *why; } cases[] = {
        { 4000,   0.15f, 0,      "inside the dead zone" },
        { -4000,  0.15f, 0,      "on either side" },
        { 32767,  0.15f, 32767,  "full deflection stays full" },
        { -32768, 0.15f, -32767, "and keeps its sign" },
        { 16384,  0.0f,  16384,  "no dead zone passes the value on" },
        { 19660,  0.2f,  16383,  "half way between the dead zone and the end is half" },
    };
    for (const Case &c : cases)
        EXPECT_NEAR(IN_ScaleAxis(c.value, c.threshold), c.out, 2) << c.why;
}

TEST_F(Controller, SticksAndTriggersPressDirectionKeys) {
    Plug();
    // With the threshold of 0.15 the dead zone reaches to about 4915, so 3000 is well inside it.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -3000);
    EXPECT_EQ(Queued(), Events{}) << "inside the dead zone nothing is pressed";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32000);
    EXPECT_EQ(Queued(), (Events{Key(K_PAD0_LEFTSTICK_UP, 1)})) << "held further, no second press";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    // The stick jumps from one end to the other without a read in the middle. The old direction is
    // released before the new one is pressed, so opposite keys are not held together.
    EXPECT_EQ(Queued(), (Events{Key(K_PAD0_LEFTSTICK_UP, 0), Key(K_PAD0_LEFTSTICK_DOWN, 1)}));
    // The events of these four moves are collected and compared in one go: the centred stick
    // releases down, the trigger goes down and up, then the right stick presses left.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);   // a trigger's raw range is the full one: this is at rest
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, -20000);
    EXPECT_EQ(Queued(), (Events{Key(K_PAD0_LEFTSTICK_DOWN, 0), Key(K_PAD0_RIGHTTRIGGER, 1),
                                 Key(K_PAD0_RIGHTTRIGGER, 0), Key(K_PAD0_RIGHTSTICK_LEFT, 1)}));
}

TEST_F(Controller, AStickBoundToMovementMovesThePlayer) {
    Plug();
    Key_StoreBinding(K_PAD0_LEFTSTICK_UP, "+forward");
    Com_SetFrameMsec(1000);
    // The command built below covers the time from this frame at 1000 to the one at 1050.
    CL_ClearInputState();
    Cvar_Assign("cl_run", "1");
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    for (sysEvent_t ev = Com_GetEvent(); ev.type != SE_NONE; ev = Com_GetEvent()) {
        // The press is stamped with the start of the frame, so the key counts as held for the full
        // 50 ms. That and cl_run are needed for the full 127; a later stamp would give only a
        // fraction of it.
        ev.time = 1000;
        CL_RouteEvent(ev);
    }
    // Routing the key merely queued "+forward"; the player's button goes down when the buffer
    // runs, which must be before the command is built.
    Cbuf_Execute();
    Com_SetFrameMsec(1050);
    CL_StoreNewUserCmd();
    EXPECT_EQ(CL_NewestUserCommand()->forwardmove, 127);
    // The stick is not centred through the router here, so the movement button is released by hand
    // to keep it from staying down.
    Cbuf_AddText("-forward\n");
    Cbuf_Execute();
    Key_StoreBinding(K_PAD0_LEFTSTICK_UP, nullptr);
}

TEST_F(Controller, UnpluggingReleasesEveryHeldKey) {
    Plug();
    Button(SDL_CONTROLLER_BUTTON_X, true);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Queued(), (Events{Key(K_PAD0_X, 1), Key(K_PAD0_LEFTSTICK_RIGHT, 1)}));

    SDL_JoystickDetachVirtual(device_);
    device_ = -1;
    // The hotplug handler is called directly: 0 as its first argument reports a removal, and 1,
    // used further down, reports the arrival of the device index given with it.
    IN_ControllerHotplug(0, 0);
    const Events after = Queued();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], Key(K_PAD0_X, 0));
    EXPECT_EQ(after[1], Key(K_PAD0_LEFTSTICK_RIGHT, 0));
    // The key releases have to come first, in the order of the presses. How many axis events
    // follow is left open, but no other kind of event may be among them.
    for (size_t i = 2; i < after.size(); i++)
        EXPECT_EQ(std::get<0>(after[i]), SE_JOYSTICK_AXIS) << "the rest zero the joystick axes";
    EXPECT_FALSE(IN_ControllerView().controllerOpen);

    // Plugged in again, it is found and opened.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device_, 0);
    IN_ControllerHotplug(1, device_);
    EXPECT_TRUE(IN_ControllerView().controllerOpen);
    // Opening the device again also writes its index into the cvar.
    EXPECT_EQ(Cvar_IntValue("in_joystickNo"), device_);
}

TEST_F(Controller, RumbleIsScaledAndClamped) {
    Plug();
    // The expected numbers are pulse * strength * 65535: 0.35 gives 22937 and 0.12 gives 7864, and
    // at half strength 1.0 gives 32767. Pulses are clamped to 0..1 first, so 3 acts as 1 and -1 as
    // 0. A sentLow of -1 marks the rows where the device must not be called at all.
    struct Case { const char *strength; int enabled; float low, high; int sentLow, sentHigh; const char *why; } cases[] = {
        { "1.0", 1, 1.0f, 0.5f,  65535, 32767, "full strength" },
        { "0.5", 1, 1.0f, 0.5f,  32767, 16383, "half strength halves every pulse" },
        { "2",   1, 1.0f, 0.5f,  65535, 32767, "above 1 acts as 1" },
        { "1.0", 1, 3.0f, -1.0f, 65535, 0,     "the strengths clamp to 0..1" },
        { "1.0", 1, 0.35f, 0.12f, 22937, 7864, "the fire pulse" },
        { "0",   1, 1.0f, 1.0f,  -1, -1,       "strength 0 sends nothing" },
        { "1.0", 0, 1.0f, 1.0f,  -1, -1,       "in_rumble 0 sends nothing" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        rumbles = {};
        Cvar_Assign("in_rumbleStrength", c.strength);
        Cvar_Assign("in_rumble", va("%d", c.enabled));
        IN_Rumble(220, c.low, c.high);
        if (c.sentLow < 0) {
            EXPECT_TRUE(rumbles.sent.empty());
        } else {
            ASSERT_EQ(rumbles.sent.size(), 1u);
            // A tolerance of 1 leaves open whether the fraction is cut off or rounded.
            EXPECT_NEAR(rumbles.sent[0].first, c.sentLow, 1);
            EXPECT_NEAR(rumbles.sent[0].second, c.sentHigh, 1);
        }
    }
}

TEST_F(Controller, AControllerWithoutMotorsGetsNoPulseAndNoError) {
    Plug(false);
    IN_Rumble(220, 1.0f, 1.0f);
    EXPECT_TRUE(rumbles.sent.empty());
    // The missing first letter lets the search match both "Error" and "error".
    EXPECT_EQ(Printed().find("rror"), std::string::npos) << Printed();
}

TEST_F(Controller, APlainJoystickGivesButtonHatAndAxisEvents) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // This type keeps SDL from treating the device as a game controller, so the engine has to open
    // it by the plain joystick path.
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 3;
    desc.nbuttons = 24;
    desc.nhats = 1;
    device_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device_, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(device_));
    IN_OpenControllers();
    ASSERT_TRUE(IN_ControllerView().joystickOpen);
    EXPECT_FALSE(IN_ControllerView().controllerOpen);
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));

    // The changes are all made before a single read, which must report them in a fixed order:
    // buttons, hat directions, then axes. Buttons 0 to 21 are read, so number 23 leaves no event.
    SDL_JoystickSetVirtualButton(joystick_, 2, 1);
    SDL_JoystickSetVirtualButton(joystick_, 23, 1);   // past the 22 buttons read
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualAxis(joystick_, 1, -32767);
    IN_ReadControllers();
    // A diagonal hat position holds two keys at once, K_AUX1 for up and K_AUX1 + 1 for right.
    EXPECT_EQ(Queued(), (Events{Key(K_JOY1 + 2, 1), Key(K_AUX1 + 0, 1), Key(K_AUX1 + 1, 1),
                                {SE_JOYSTICK_AXIS, 1, -32767}}));
    SDL_JoystickSetVirtualHat(joystick_, 0, SDL_HAT_UP);
    SDL_JoystickSetVirtualAxis(joystick_, 1, 1000);
    IN_ReadControllers();
    // Going from up-right to up releases just the right key; up stays held and is not sent again.
    // The axis value 1000 lies in the dead zone and is reported as 0.
    EXPECT_EQ(Queued(), (Events{Key(K_AUX1 + 1, 0), {SE_JOYSTICK_AXIS, 1, 0}})) << "the dead zone is centred";
}

TEST_F(Controller, TheMappingFileOfTheDataRootIsRead) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kvpad-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    Cvar_Assign("fs_basepath", root.c_str());
    // No virtual pad is attached in this test: reading the mappings must not depend on one being
    // found.
    IN_OpenControllers();
    EXPECT_EQ(Printed().find("controller mappings"), std::string::npos) << "a missing file prints nothing";

    FILE *f = fopen((root + "/gamecontrollerdb.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("# test mappings\n"
          "03000000aaaa0000bbbb000010010000,Test Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n", f);
    fclose(f);
    // The file is looked for again on every opening, so one that was missing the first time is
    // picked up now.
    IN_OpenControllers();
    EXPECT_NE(Printed().find("Loaded controller mappings from " + root + "/gamecontrollerdb.txt"), std::string::npos)
        << Printed();
    std::filesystem::remove_all(root);
}

}   // namespace
