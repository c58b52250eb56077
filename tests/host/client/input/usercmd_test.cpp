// The user command built from the bindings and the mouse, and the per-frame step that stores it
// in the ring and sends nothing during single-player play.
#include "input_fixture.h"

using namespace inputtest;

namespace {

// Commands are given as text, the way a binding issues them, and the command built from them is
// read back from the ring. Button state outlives a frame, so a test that needs a clean start has
// to clear or release it.
class UserCmd : public InputTest {
protected:
    // One frame: the time advances to now, then the command is built.
    const usercmd &Frame(int now) {
        Com_SetFrameMsec(now);
        CL_StoreNewUserCmd();
        // The pointer is null until a first command has been stored, so it is dereferenced only
        // after the call above.
        return *CL_NewestUserCommand();
    }
    // In a line such as "+forward 17 1000" the numbers are the key and the time in milliseconds at
    // which it went down or up. The time is what lets a button count for part of a frame.
    static void Run(const char *text) {
        Cbuf_AddText(text);
        Cbuf_Execute();
    }
};

TEST_F(UserCmd, HeldButtonsMoveByTheirShareOfTheFrame) {
    // The frame lasts 50 ms, from 1000 to 1050. Released at 1025, the key was held for 25 / 50 =
    // 0.5 of it, and 0.5 x 127 = 63.5 is cut to 63. Button n is bit 1 << n, so button 5 is 0x20,
    // button 7 is 0x80 and button 14 is 0x4000.
    struct Case { const char *down, *up; int run; int forward, right, up_; int buttons; const char *why; } cases[] = {
        { "+forward 17 1000\n", nullptr, 1, 127, 0, 0, 0, "held all frame, running" },
        { "+forward 17 1000\n", nullptr, 0, 64, 0, 0, BUTTON_WALKING, "walking sets the walk bit" },
        { "+forward 17 1000\n+speed 18 1000\n", nullptr, 1, 64, 0, 0, BUTTON_WALKING, "the speed key inverts cl_run" },
        { "+back 17 1000\n", nullptr, 1, -127, 0, 0, 0, "back" },
        { "+moveright 17 1000\n", nullptr, 1, 0, 127, 0, 0, "strafe right" },
        { "+moveleft 17 1000\n+moveup 18 1000\n", nullptr, 1, 0, -127, 127, 0, "strafe left and jump" },
        { "+movedown 17 1000\n", nullptr, 1, 0, 0, -127, 0, "crouch" },
        { "+strafe 17 1000\n+right 18 1000\n", nullptr, 1, 0, 127, 0, 0, "turning keys strafe while +strafe is held" },
        { "+forward 17 1000\n", "-forward 17 1025\n", 1, 63, 0, 0, 0, "held half the frame" },
        { "+attack 17 1000\n", "-attack 17 1001\n", 1, 0, 0, 0, 0x1, "a tap inside the frame still fires" },
        { "+use 17 1000\n", nullptr, 1, 0, 0, 0, 0x20, "use is button 5" },
        { "+altattack 17 1000\n", nullptr, 1, 0, 0, 0, 0x80, "alternate attack is button 7" },
        { "+button14 17 1000\n", nullptr, 1, 0, 0, 0, 0x4000, "the last numbered button" },
    };
    for (const Case &c : cases) {
        // The time goes back to 1000 before each row, so that every row measures the same 50 ms.
        Com_SetFrameMsec(1000);
        CL_ClearInputState();
        Cvar_Assign("cl_run", va("%i", c.run));
        Run(c.down);
        if (c.up)
            Run(c.up);
        const usercmd &cmd = Frame(1050);
        EXPECT_EQ(cmd.forwardmove, c.forward) << c.why;
        EXPECT_EQ(cmd.rightmove, c.right) << c.why;
        EXPECT_EQ(cmd.upmove, c.up_) << c.why;
        // Held keys may set BUTTON_ANY as well; it has a test of its own and is masked out here.
        EXPECT_EQ(cmd.buttons & ~BUTTON_ANY, c.buttons) << c.why;
        // Releases every button the table presses, whichever row ran, so that none is still held
        // in the next.
        Run("-forward\n-back\n-moveright\n-moveleft\n-moveup\n-movedown\n-strafe\n-right\n-speed\n-attack\n-use\n"
            "-altattack\n-button14\n");
    }
}

// A button remembers which keys hold it and stays down until the last of them lets go. Key 18 is
// released at 1060, 10 ms into the frame from 1050 to 1100, so the button still counts there and
// is gone one frame later.
TEST_F(UserCmd, TwoKeysHoldOneButtonUntilBothLetGo) {
    Run("+attack 17 1000\n+attack 18 1000\n-attack 17 1010\n");
    EXPECT_EQ(Frame(1050).buttons & 1, 1) << "the second key still holds it";
    Run("-attack 18 1060\n");
    Frame(1100);   // the release is still seen in this frame's share
    EXPECT_EQ(Frame(1150).buttons & 1, 0);
    // Keys 17 and 18 already hold the button when a third key is pressed.
    Run("+attack 17 1150\n+attack 18 1150\n+attack 19 1150\n");
    EXPECT_EQ(Take().size(), 0u);
}

// The turn is -0.022 x 5 x 0.5 x 10 = -0.55 degrees, and the pitch comes to -1.1.
TEST_F(UserCmd, MouseMotionTurnsTheViewAndTheClientGameScalesIt) {
    Setup(0, CA_ACTIVE);
    CL_SetCgameCmdValues(7, 0.5f);
    CL_RouteMouseMotion(10, -20);
    const usercmd &cmd = Frame(1016);
    EXPECT_FLOAT_EQ(cl_viewangles[1], -0.022f * 5 * 0.5f * 10) << "yaw from m_yaw, sensitivity and the scale";
    EXPECT_FLOAT_EQ(cl_viewangles[0], 0.022f * 5 * 0.5f * -20) << "pitch with free look";
    EXPECT_EQ(cmd.weapon, 7) << "the client game's weapon in every command";
    // Angles travel as 16 bits for a full circle: -0.55 x 65536 / 360 is about -100.1, cut to
    // -100, and the mask wraps that to 65436.
    EXPECT_EQ(cmd.angles[1], int(cl_viewangles[1] * 65536.0f / 360.0f) & 65535);

    // With free look off and no +mlook the vertical motion walks instead.
    Cvar_Assign("cl_freelook", "0");
    CL_RouteMouseMotion(0, -20);
    EXPECT_EQ(Frame(1032).forwardmove, 12) << "0.25 x 5 x 0.5 x 20 forward";
    Cvar_Assign("cl_freelook", "1");
    // The motion is used once.
    const float yaw = cl_viewangles[1];
    // A frame without new motion must leave the yaw exactly as it was. If the motion were not
    // cleared after use, the view would go on turning.
    Frame(1048);
    EXPECT_EQ(cl_viewangles[1], yaw);
}

TEST_F(UserCmd, TheFrameStepStoresCommandsFromThePrimedStateOn) {
    struct Case { int state, spActive; const char *paused; bool stored; const char *why; } cases[] = {
        { CA_ACTIVE, 1, "0", true, "single-player: the host reads the ring" },
        { CA_ACTIVE, 0, "0", true, "without the host as well" },
        { STATE_PRIMED, 1, "0", true, "from the primed state on" },
        { STATE_CONNECTED, 0, "0", false, "connected: no command yet" },
        { STATE_LOADING, 0, "0", false, "loading: the same" },
        { CA_DISCONNECTED, 0, "0", false, "disconnected: nothing" },
        { CA_ACTIVE, 0, "1", false, "a paused local server: nothing" },
    };
    for (const Case &c : cases) {
        Setup(0, c.state);
        g_spActive = c.spActive;
        Cvar_Assign("sv_running", "1");
        Cvar_Assign("sv_paused", c.paused);
        Cvar_Assign("cl_paused", c.paused);
        // The command number goes on counting from row to row, so the difference is what tells
        // whether this call stored a command.
        const int before = CL_CommandNumber();
        CL_SendUserCommands();
        EXPECT_EQ(CL_CommandNumber() - before, c.stored ? 1 : 0) << c.why;
        EXPECT_EQ(Take(), std::vector<std::string>{}) << c.why;
    }
    // The cvar outlives the test, so the running server is switched off again.
    Cvar_Assign("sv_running", "0");
}

// The weapon number serves as a label: command i carries weapon i, which shows whose data a slot
// holds. With 64 slots command 70 lands where 70 - 64 = 6 was. CL_UserCommand(6) hands back that
// slot all the same, so a caller must not ask for a command more than 63 behind the newest.
TEST_F(UserCmd, TheRingKeepsTheLastSixtyFourCommands) {
    Setup(0, CA_ACTIVE);
    g_spActive = 1;
    // Before the first command there is nothing to point at, and callers have to expect null.
    EXPECT_EQ(CL_NewestUserCommand(), nullptr);
    for (int i = 1; i <= 70; i++) {
        CL_SetCgameCmdValues(i, 1.0f);
        Com_SetFrameMsec(1000 + i * 16);
        CL_SendUserCommands();
    }
    EXPECT_EQ(CL_CommandNumber(), 70);
    EXPECT_EQ(CL_NewestUserCommand()->weapon, 70);
    EXPECT_EQ(CL_UserCommand(70)->serverTime, 1000 + 70 * 16);
    EXPECT_EQ(CL_UserCommand(6)->weapon, 70) << "command 6 shares its slot with 70, which replaced it";
}

TEST_F(UserCmd, ConsoleFocusMarksTalkingAndHeldKeysMarkAny) {
    Setup(0, CA_ACTIVE);
    Press('z');
    // Both bits are in the mask, so each check also demands that the other bit is clear.
    EXPECT_EQ(Frame(1016).buttons & (BUTTON_TALK | BUTTON_ANY), BUTTON_ANY);
    Setup(KEYCATCH_CONSOLE, CA_ACTIVE);
    EXPECT_EQ(Frame(1032).buttons & (BUTTON_TALK | BUTTON_ANY), BUTTON_TALK);
}

TEST_F(UserCmd, ACommandInTheSameMillisecondDoesNotDivideByZero) {
    Run("+forward 17 1000\n");
    Frame(1000);
    // The same time twice makes a frame of zero length, and the held share would be a division by
    // that length. The result is checked only for staying within the range of a move.
    const usercmd &cmd = Frame(1000);
    EXPECT_GE(cmd.forwardmove, 0);
    EXPECT_LE(cmd.forwardmove, 127);
}

TEST_F(UserCmd, CommandsAreRemovedAgain) {
    CL_RemoveInputCommands();
    EXPECT_FALSE(Cmd_Exists("+attack"));
    EXPECT_FALSE(Cmd_Exists("-button14"));
    EXPECT_FALSE(Cmd_Exists("centerview"));
    // The commands are shared by the whole process, so they are registered again for the tests
    // that follow.
    CL_RegisterInputCommands();
    EXPECT_TRUE(Cmd_Exists("+mlook"));
    EXPECT_TRUE(Cmd_Exists("+button0"));
    EXPECT_TRUE(Cvar_Find("cl_nodelta") && Cvar_Find("cl_debugMove"));
}

}  // namespace
