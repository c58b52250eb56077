// The client's input routing and its user-command builder.
#include "host/client/sp_inputroute.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_uihost_hooks.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

vec3_t cl_viewangles;

namespace {

enum { PITCH = 0, YAW = 1 };

// Connection states of the engine client that the routing tells apart.
enum { STATE_CONNECTED = 5, STATE_PRIMED = 7, STATE_CINEMATIC = 9 };

int ConnectionState() { return SP_ClientConnectionState(); }
clShellNeighbours_t &N() { return clShellNeighbours(); }

// ---------------------------------------------------------------------------------------------
// Buttons held by "+command" bindings. Two keys may hold one button; it lets go when both did.

struct kbutton_t {
    int down[2];        // the keys holding it; -1 for a command typed at the console
    unsigned downtime;  // when it went down in this frame, 0 when it was held from before
    unsigned msec;      // time it was down in this frame before it let go
    bool active;
    bool wasPressed;    // went down since the last command: a short tap still counts
};

enum kbIndex_t {
    KB_UP, KB_DOWN, KB_LEFT, KB_RIGHT, KB_FORWARD, KB_BACK, KB_LOOKUP, KB_LOOKDOWN,
    KB_STRAFE, KB_MOVELEFT, KB_MOVERIGHT, KB_SPEED,
    KB_BUTTON0,
    KB_COUNT = KB_BUTTON0 + 15,
};

kbutton_t kb[KB_COUNT];
bool mlooking;

// Mouse motion accumulated this frame and the last, for m_filter.
int mouseDx[2], mouseDy[2], mouseIndex;

int cgameWeapon;
float cgameSensitivity = 1.0f;   // until the client game sets its own

usercmd cmdRing[CMD_BACKUP];
int cmdNumber;
int lastFrameTime;
int frameMsec = 1;

void ButtonDown(kbutton_t &b) {
    const char *arg = Cmd_Arg(1);
    const int key = arg[0] ? atoi(arg) : -1;
    if (key == b.down[0] || key == b.down[1])
        return;   // a key repeat
    if (!b.down[0])
        b.down[0] = key;
    else if (!b.down[1])
        b.down[1] = key;
    else {
        Com_PrintMessage("Three keys down for a button!\n");
        return;
    }
    if (b.active)
        return;   // the other key holds it already
    b.downtime = unsigned(atoi(Cmd_Arg(2)));
    b.active = true;
    b.wasPressed = true;
}

void ButtonUp(kbutton_t &b) {
    const char *arg = Cmd_Arg(1);
    if (!arg[0]) {
        // Typed at the console without a key: let go whatever holds it.
        b.down[0] = b.down[1] = 0;
        b.active = false;
        return;
    }
    const int key = atoi(arg);
    if (b.down[0] == key)
        b.down[0] = 0;
    else if (b.down[1] == key)
        b.down[1] = 0;
    else
        return;   // a release whose press went elsewhere (the console was open)
    if (b.down[0] || b.down[1])
        return;
    b.active = false;
    const unsigned uptime = unsigned(atoi(Cmd_Arg(2)));
    if (uptime && uptime >= b.downtime)
        b.msec += uptime - b.downtime;
    else
        b.msec += unsigned(frameMsec / 2);
}

// The part of this frame the button was held, 0 .. 1.
float ButtonFraction(kbutton_t &b) {
    const unsigned now = unsigned(Com_CurrentMsec());
    unsigned msec = b.msec;
    b.msec = 0;
    if (b.active) {
        msec = b.downtime ? msec + (now - b.downtime) : now - unsigned(lastFrameTime);
        b.downtime = now;
    }
    float value = float(msec) / float(frameMsec);
    if (value < 0.0f)
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    return value;
}

template <int I> void Down_f() { ButtonDown(kb[I]); }
template <int I> void Up_f() { ButtonUp(kb[I]); }

struct buttonCommand_t {
    const char *name;   // without the '+' or '-'
    xcommand_t down, up;
};

template <size_t... I> constexpr auto NumberedButtons(std::index_sequence<I...>) {
    return std::array<std::pair<xcommand_t, xcommand_t>, sizeof...(I)>{
        std::pair<xcommand_t, xcommand_t>{ Down_f<KB_BUTTON0 + int(I)>, Up_f<KB_BUTTON0 + int(I)> }...
    };
}

// The movement commands, in the engine's order.
const buttonCommand_t movementCommands[] = {
    { "moveup", Down_f<KB_UP>, Up_f<KB_UP> },
    { "movedown", Down_f<KB_DOWN>, Up_f<KB_DOWN> },
    { "left", Down_f<KB_LEFT>, Up_f<KB_LEFT> },
    { "right", Down_f<KB_RIGHT>, Up_f<KB_RIGHT> },
    { "forward", Down_f<KB_FORWARD>, Up_f<KB_FORWARD> },
    { "back", Down_f<KB_BACK>, Up_f<KB_BACK> },
    { "lookup", Down_f<KB_LOOKUP>, Up_f<KB_LOOKUP> },
    { "lookdown", Down_f<KB_LOOKDOWN>, Up_f<KB_LOOKDOWN> },
    { "strafe", Down_f<KB_STRAFE>, Up_f<KB_STRAFE> },
    { "moveleft", Down_f<KB_MOVELEFT>, Up_f<KB_MOVELEFT> },
    { "moveright", Down_f<KB_MOVERIGHT>, Up_f<KB_MOVERIGHT> },
    { "speed", Down_f<KB_SPEED>, Up_f<KB_SPEED> },
    // The game's names for three of the numbered buttons.
    { "attack", Down_f<KB_BUTTON0>, Up_f<KB_BUTTON0> },
    { "use", Down_f<KB_BUTTON0 + 5>, Up_f<KB_BUTTON0 + 5> },
    { "altattack", Down_f<KB_BUTTON0 + 7>, Up_f<KB_BUTTON0 + 7> },
};

void CenterView_f() { cl_viewangles[PITCH] = 0.0f; }
void MLookDown_f() { mlooking = true; }
void MLookUp_f() {
    mlooking = false;
    if (Cvar_IntValue("cl_freelook") == 0)
        CenterView_f();
}

// The builder's cvars belong to the client's start-up; asking with the same defaults finds them,
// or makes them when the builder runs before it.
float CvarValue(const char *name, const char *value, int flags = CVAR_ARCHIVE) {
    return Cvar_Get(name, value, flags)->value;
}

signed char ClampChar(float value) {
    if (value < -128.0f)
        return -128;
    if (value > 127.0f)
        return 127;
    return static_cast<signed char>(value);
}

bool Running() { return kb[KB_SPEED].active != (CvarValue("cl_run", "1") != 0.0f); }

void AdjustAngles() {
    float speed = 0.001f * float(frameMsec);
    if (kb[KB_SPEED].active)
        speed *= CvarValue("cl_anglespeedkey", "1.5", 0);
    if (!kb[KB_STRAFE].active) {
        const float yawSpeed = speed * CvarValue("cl_yawspeed", "140");
        cl_viewangles[YAW] -= yawSpeed * ButtonFraction(kb[KB_RIGHT]);
        cl_viewangles[YAW] += yawSpeed * ButtonFraction(kb[KB_LEFT]);
    }
    const float pitchSpeed = speed * CvarValue("cl_pitchspeed", "140");
    cl_viewangles[PITCH] -= pitchSpeed * ButtonFraction(kb[KB_LOOKUP]);
    cl_viewangles[PITCH] += pitchSpeed * ButtonFraction(kb[KB_LOOKDOWN]);
}

void CmdButtons(usercmd &cmd) {
    for (int i = 0; i < 15; i++) {
        kbutton_t &b = kb[KB_BUTTON0 + i];
        if (b.active || b.wasPressed)
            cmd.buttons |= 1 << i;
        b.wasPressed = false;
    }
    if (Key_GetInputFocus())
        cmd.buttons |= BUTTON_TALK;
    if (Key_HeldCount() > 0 && Key_GetInputFocus() == 0)
        cmd.buttons |= BUTTON_ANY;
}

void KeyMove(usercmd &cmd) {
    float moveSpeed;
    if (Running()) {
        moveSpeed = 127.0f;
        cmd.buttons &= ~BUTTON_WALKING;
    } else {
        moveSpeed = 64.0f;
        cmd.buttons |= BUTTON_WALKING;
    }
    float side = 0.0f, forward = 0.0f, up = 0.0f;
    if (kb[KB_STRAFE].active) {
        side += moveSpeed * ButtonFraction(kb[KB_RIGHT]);
        side -= moveSpeed * ButtonFraction(kb[KB_LEFT]);
    }
    side += moveSpeed * ButtonFraction(kb[KB_MOVERIGHT]);
    side -= moveSpeed * ButtonFraction(kb[KB_MOVELEFT]);
    up += moveSpeed * ButtonFraction(kb[KB_UP]);
    up -= moveSpeed * ButtonFraction(kb[KB_DOWN]);
    forward += moveSpeed * ButtonFraction(kb[KB_FORWARD]);
    forward -= moveSpeed * ButtonFraction(kb[KB_BACK]);
    cmd.forwardmove = ClampChar(forward);
    cmd.rightmove = ClampChar(side);
    cmd.upmove = ClampChar(up);
}

void MouseMove(usercmd &cmd) {
    float mx, my;
    if (CvarValue("m_filter", "0") != 0.0f) {
        mx = float(mouseDx[0] + mouseDx[1]) * 0.5f;
        my = float(mouseDy[0] + mouseDy[1]) * 0.5f;
    } else {
        mx = float(mouseDx[mouseIndex]);
        my = float(mouseDy[mouseIndex]);
    }
    mouseIndex ^= 1;
    mouseDx[mouseIndex] = mouseDy[mouseIndex] = 0;
    if (mx == 0.0f && my == 0.0f)
        return;

    const float sensitivity = CvarValue("sensitivity", "5");
    const float accel = CvarValue("cl_mouseAccel", "0");
    if (accel != 0.0f) {
        if (CvarValue("cl_mouseAccelStyle", "0") == 0.0f) {
            const float rate = std::sqrt(mx * mx + my * my) / float(frameMsec);
            const float accelSensitivity = sensitivity + rate * accel;
            mx *= accelSensitivity;
            my *= accelSensitivity;
            if (CvarValue("cl_showmouserate", "0", 0) != 0.0f)
                Com_PrintMessage("rate: %f, accelSensitivity: %f\n", rate, accelSensitivity);
        } else {
            // A power curve around the offset: slow motion stays as it is, fast motion grows.
            const float offset = CvarValue("cl_mouseAccelOffset", "5");
            for (float *m : { &mx, &my }) {
                const float rate = std::fabs(*m) / float(frameMsec);
                const float power = std::pow(rate / offset, accel);
                *m += (*m < 0.0f ? -power : power) * offset;
                *m *= sensitivity;
            }
        }
    } else {
        mx *= sensitivity;
        my *= sensitivity;
    }
    mx *= cgameSensitivity;
    my *= cgameSensitivity;

    if (kb[KB_STRAFE].active)
        cmd.rightmove = ClampChar(float(cmd.rightmove) + CvarValue("m_side", "0.25") * mx);
    else
        cl_viewangles[YAW] -= CvarValue("m_yaw", "0.022") * mx;
    if ((mlooking || CvarValue("cl_freelook", "1") != 0.0f) && !kb[KB_STRAFE].active)
        cl_viewangles[PITCH] += CvarValue("m_pitch", "0.022") * my;
    else
        cmd.forwardmove = ClampChar(float(cmd.forwardmove) - CvarValue("m_forward", "0.25") * my);
}

int AngleToShort(float degrees) { return int(degrees * 65536.0f / 360.0f) & 65535; }

usercmd CreateCmd() {
    const int now = Com_CurrentMsec();
    frameMsec = now - lastFrameTime;
    if (frameMsec > 200)
        frameMsec = 200;
    // Two commands in one millisecond would divide the held time by nothing.
    if (frameMsec < 1)
        frameMsec = 1;

    vec3_t oldAngles = { cl_viewangles[0], cl_viewangles[1], cl_viewangles[2] };
    AdjustAngles();
    usercmd cmd;
    memset(&cmd, 0, sizeof cmd);
    CmdButtons(cmd);
    KeyMove(cmd);
    MouseMove(cmd);
    if (cl_viewangles[PITCH] - oldAngles[PITCH] > 90.0f)
        cl_viewangles[PITCH] = oldAngles[PITCH] + 90.0f;
    else if (oldAngles[PITCH] - cl_viewangles[PITCH] > 90.0f)
        cl_viewangles[PITCH] = oldAngles[PITCH] - 90.0f;

    cmd.weapon = byte(cgameWeapon);
    cmd.serverTime = now;
    for (int i = 0; i < 3; i++)
        cmd.angles[i] = AngleToShort(cl_viewangles[i]);
    lastFrameTime = now;
    return cmd;
}

void OpenMenu(const char *name, int stockMenu) {
    if (N().uiActive())
        N().uiSetActiveMenu(name);
    else if (N().stockUIExists())
        N().stockUISetActiveMenu(stockMenu);
}

void KeyToMenus(int key, int down) {
    if (N().uiActive())
        N().uiKeyPress(key, down);
    else if (N().stockUIExists())
        N().stockUIKeyEvent(key, down);
}

void HandleEscape() {
    const int focus = Key_GetInputFocus();
    if (focus & KEYCATCH_MESSAGE) {
        N().chatKeyEvent(K_ESCAPE);
        return;
    }
    if (focus & KEYCATCH_UI) {
        KeyToMenus(K_ESCAPE, 1);
        return;
    }
    const int state = ConnectionState();
    if (state == CA_ACTIVE && !N().demoPlaying()) {
        OpenMenu("ingame", UIMENU_INGAME);
    } else if (state != CA_DISCONNECTED) {
        // Connecting, loading, a movie or a demo: Escape leaves for the main menu.
        Cmd_ExecuteString("disconnect");
        N().stopAllSounds();
        OpenMenu("main", UIMENU_MAIN);
    }
    cursorResyncPending = 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Events.

void Key_HandleKeyDown(int key, unsigned time) {
    const int repeats = Key_MarkDown(key);

    if (Key_IsPressed(K_ALT) && key == K_ENTER) {
        if (repeats > 1)
            return;
        Cvar_SetChecked("r_fullscreen", Cvar_IntValue("r_fullscreen") == 0 ? "1" : "0", qfalse);
        return;
    }

    if (key == K_CONSOLE || (Key_IsPressed(K_SHIFT) && key == K_ESCAPE)) {
        Cmd_ExecuteString("toggleconsole");
        for (int k = 0; k < MAX_KEYS; k++)
            if (Key_IsPressed(k))
                CL_KeyReleased(k, time);
        Key_ReleaseAll();
        return;
    }

    if ((key < 128 || key == K_MOUSE1) && Key_GetInputFocus() == 0) {
        if (N().skipInGameMovie())
            return;
        const int state = ConnectionState();
        if ((N().demoPlaying() || state == STATE_CINEMATIC) && Cvar_IntValue("com_cameraMode") == 0) {
            Cvar_Assign("nextdemo", "");
            key = K_ESCAPE;
        }
    }

    if (key == K_ESCAPE) {
        HandleEscape();
        return;
    }

    const char *binding = Key_LookupBinding(key);   // null for keys outside the table
    if (ConnectionState() == CA_ACTIVE && Key_GetInputFocus() == 0 && repeats == 1 && binding &&
        Q_stricmp(binding, "+attack") == 0)
        N().rumble(90, 0.35f, 0.12f);

    const int focus = Key_GetInputFocus();
    if (focus & KEYCATCH_CONSOLE) {
        N().conKeyEvent(key);
    } else if (focus & KEYCATCH_UI) {
        if (N().uiActive())
            N().uiKeyPress(key, 1);
        else if (N().stockUIExists())
            N().stockUIKeyEvent(key, 1);
    } else if (focus & KEYCATCH_MESSAGE) {
        N().chatKeyEvent(key);
    } else if (ConnectionState() == CA_DISCONNECTED) {
        N().conKeyEvent(key);
    } else {
        // Bindings run only for keys that reach the game: a key typed into the console, the
        // chat line or a menu must not also fire its game action or command.
        Key_RunBinding(key, qtrue, time);
    }
}

void CL_KeyReleased(int key, unsigned time) {
    Key_MarkUp(key);
    // The console key only toggles; its release has nothing to undo.
    if (key == K_CONSOLE)
        return;
    // Releases always run, so a button held when a menu or the console opened lets go.
    Key_RunBinding(key, qfalse, time);
    if (Key_GetInputFocus() & KEYCATCH_UI)
        KeyToMenus(key, 0);
}

void CL_DispatchKeyEvent(int key, qboolean down, unsigned time) {
    if (key < 0 || key >= MAX_KEYS)
        return;
    if (down)
        Key_HandleKeyDown(key, time);
    else
        CL_KeyReleased(key, time);
}

void CL_RouteCharacter(int c) {
    if (c == K_BACKSPACE)
        return;   // Delete arrives as its key and as the backspace character 8
    const int focus = Key_GetInputFocus();
    if (focus & KEYCATCH_CONSOLE)
        N().conTypeCharacter(c);
    else if (focus & KEYCATCH_UI)
        KeyToMenus(c | K_CHAR_FLAG, 1);
    else if (focus & KEYCATCH_MESSAGE)
        N().chatTypeCharacter(c);
    else if (ConnectionState() == CA_DISCONNECTED)
        N().conTypeCharacter(c);
}

void CL_RouteMouseMotion(int dx, int dy) {
    if (Key_GetInputFocus() & KEYCATCH_UI) {
        if (N().uiActive())
            N().uiMouseMove(dx, dy);
        else if (N().stockUIExists())
            N().stockUIMouseEvent(dx, dy);
        return;
    }
    mouseDx[mouseIndex] += dx;
    mouseDy[mouseIndex] += dy;
}

bool CL_RouteEvent(const sysEvent_t &ev) {
    switch (ev.type) {
    case SE_KEY: CL_DispatchKeyEvent(ev.value, ev.value2 ? qtrue : qfalse, unsigned(ev.time)); return true;
    case SE_CHAR: CL_RouteCharacter(ev.value); return true;
    case SE_MOUSE: CL_RouteMouseMotion(ev.value, ev.value2); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The user command.

void CL_SendUserCommands() {
    const int state = ConnectionState();
    if (state < STATE_CONNECTED)
        return;
    if (Cvar_IntValue("sv_running") && Cvar_IntValue("sv_paused") && Cvar_IntValue("cl_paused"))
        return;
    if (state >= STATE_PRIMED)
        CL_StoreNewUserCmd();
    // The host reads the ring itself. Nothing is ever sent: this program has no network client,
    // so no state at or past "connected" exists without the single-player host.
}

void CL_SetCgameCmdValues(int weapon, float sensitivity) {
    cgameWeapon = weapon;
    cgameSensitivity = sensitivity;
}

void CL_StoreNewUserCmd() {
    usercmd cmd = CreateCmd();
    cmdNumber++;
    cmdRing[cmdNumber & CMD_MASK] = cmd;
}

int CL_CommandNumber() { return cmdNumber; }
const usercmd *CL_UserCommand(int number) { return &cmdRing[number & CMD_MASK]; }
const usercmd *CL_NewestUserCommand() { return cmdNumber > 0 ? &cmdRing[cmdNumber & CMD_MASK] : nullptr; }

void CL_ClearInputState() {
    memset(kb, 0, sizeof kb);
    mlooking = false;
    memset(mouseDx, 0, sizeof mouseDx);
    memset(mouseDy, 0, sizeof mouseDy);
    mouseIndex = 0;
    memset(cmdRing, 0, sizeof cmdRing);
    cmdNumber = 0;
    lastFrameTime = Com_CurrentMsec();
    frameMsec = 1;
    cl_viewangles[0] = cl_viewangles[1] = cl_viewangles[2] = 0.0f;
    cgameWeapon = 0;
    cgameSensitivity = 1.0f;
}

namespace {

const auto numberedButtons = NumberedButtons(std::make_index_sequence<15>());

template <typename F> void ForEachInputCommand(F f) {
    f("centerview", CenterView_f);
    for (const buttonCommand_t &c : movementCommands) {
        f(va("+%s", c.name), c.down);
        f(va("-%s", c.name), c.up);
    }
    for (int i = 0; i < 15; i++) {
        f(va("+button%i", i), numberedButtons[size_t(i)].first);
        f(va("-button%i", i), numberedButtons[size_t(i)].second);
    }
    f("+mlook", MLookDown_f);
    f("-mlook", MLookUp_f);
}

} // namespace

void CL_RegisterInputCommands() {
    ForEachInputCommand([](const char *name, xcommand_t function) { Cmd_AddCommand(name, function); });
    Cvar_Get("cl_nodelta", "0", 0);
    Cvar_Get("cl_debugMove", "0", 0);
}

void CL_RemoveInputCommands() {
    ForEachInputCommand([](const char *name, xcommand_t) { Cmd_DeleteCommand(name); });
}
