// host/client/sp_controller.cpp — game controllers and joysticks through SDL. Everything runs on
// the main thread: at input start and stop, and in the frame's event pump.
#include "host/client/sp_controller.h"

#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/sp_uihost_hooks.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The last state reported to the engine, held in one instance, pad. The read functions compare
// what SDL says now with these values, queue events where they differ, and then store the new
// value. A release has to be queued from these values before CloseDevices resets them, because
// nothing else remembers what is down.
struct controllerState_t {
    SDL_Joystick *joystick = nullptr;
    // Non-null only for a device SDL has a gamepad mapping for. The joystick handle of the same
    // device stays open beside it, so a gamepad has both pointers set and a plain joystick just
    // the first.
    SDL_GameController *controller = nullptr;
    bool pressed[IN_CONTROLLER_BUTTONS] = {};
    int heldKey[IN_CONTROLLER_BUTTONS] = {};   // what a press sent, so its release matches
    // Scaled values: the sign tells which of the axis's two direction keys is down, and 0 means
    // neither.
    int axes[IN_CONTROLLER_AXES] = {};
    // A plain joystick: its buttons, hat directions and axes as last read.
    bool joyButtons[22] = {};
    // SDL's direction bits, two at once on a diagonal.
    unsigned hats[4] = {};
    int joyAxes[IN_JOYSTICK_AXES] = {};
};
controllerState_t pad;

// The keys of each axis's two directions (0 where an axis has none).
const int axisKeys[IN_CONTROLLER_AXES][2] = {
    { K_PAD0_LEFTSTICK_LEFT,  K_PAD0_LEFTSTICK_RIGHT },
    { K_PAD0_LEFTSTICK_UP,    K_PAD0_LEFTSTICK_DOWN },
    { K_PAD0_RIGHTSTICK_LEFT, K_PAD0_RIGHTSTICK_RIGHT },
    { K_PAD0_RIGHTSTICK_UP,   K_PAD0_RIGHTSTICK_DOWN },
    { 0,                      K_PAD0_LEFTTRIGGER },
    { 0,                      K_PAD0_RIGHTTRIGGER },
};

// Buttons that work the menus while they hold the focus.
struct menuKey_t {
    int button, key;
};
// Buttons missing here keep their pad key in the menus too.
const menuKey_t menuKeys[] = {
    { SDL_CONTROLLER_BUTTON_A, K_ENTER },          { SDL_CONTROLLER_BUTTON_START, K_ENTER },
    { SDL_CONTROLLER_BUTTON_B, K_ESCAPE },         { SDL_CONTROLLER_BUTTON_BACK, K_ESCAPE },
    { SDL_CONTROLLER_BUTTON_DPAD_UP, K_UPARROW },  { SDL_CONTROLLER_BUTTON_DPAD_DOWN, K_DOWNARROW },
    { SDL_CONTROLLER_BUTTON_DPAD_LEFT, K_LEFTARROW }, { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, K_RIGHTARROW },
};

void QueueKey(int key, bool down) { Com_QueueEvent(Sys_ElapsedMsec(), SE_KEY, key, down ? 1 : 0, 0, nullptr); }
void QueueAxis(int axis, int value) { Com_QueueEvent(Sys_ElapsedMsec(), SE_JOYSTICK_AXIS, axis, value, 0, nullptr); }

// Read again on each pass, so a changed joy_threshold applies at the next read. IN_ScaleAxis
// limits its range.
float Threshold() { return Cvar_FloatValue("joy_threshold"); }

// Picks the key for a new press. With the menus in focus, button A gives K_ENTER; with ui_bindGrab
// non-zero it stays K_PAD0_A, so the pad key itself reaches the menus.
int PressKey(int button) {
    int key = IN_ControllerButtonKey(button);
    if ((Key_GetInputFocus() & KEYCATCH_UI) && Cvar_IntValue("ui_bindGrab") == 0)
        for (const menuKey_t &m : menuKeys)
            if (m.button == button)
                key = m.key;
    return key;
}

// Queues changes only, so a held button sends one press and no repeats. Needs an open
// pad.controller and a prior SDL_GameControllerUpdate.
void ReadControllerButtons() {
    for (int b = 0; b < IN_CONTROLLER_BUTTONS; b++) {
        const bool down = SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(b)) != 0;
        if (down == pad.pressed[b])
            continue;
        pad.pressed[b] = down;
        if (down) {
            // The key is chosen once, at the press. Choosing again at the release could give
            // another key if the focus changed meanwhile, and leave the first one stuck down.
            pad.heldKey[b] = PressKey(b);
            QueueKey(pad.heldKey[b], true);
        } else if (pad.heldKey[b]) {
            QueueKey(pad.heldKey[b], false);   // as it was pressed, even if the menus closed since
            pad.heldKey[b] = 0;
        }
    }
}

// A direction's key is down while the axis, past the dead zone, points that way.
void ReadControllerAxes() {
    const float threshold = Threshold();
    for (int a = 0; a < IN_CONTROLLER_AXES; a++) {
        const int value = IN_ScaleAxis(SDL_GameControllerGetAxis(pad.controller, SDL_GameControllerAxis(a)), threshold);
        const int old = pad.axes[a];
        if (value == old)
            continue;
        // Both sides are checked on every change, because a stick can cross the centre between two
        // reads. From -20000 to 20000, side 0 releases the left key and then side 1 presses the
        // right one.
        for (int side = 0; side < 2; side++) {
            const int key = axisKeys[a][side];
            const bool was = side ? old > 0 : old < 0;
            const bool now = side ? value > 0 : value < 0;
            // The triggers have key 0 on their negative side, which must not be queued.
            if (key && was != now)
                QueueKey(key, now);
        }
        pad.axes[a] = value;
    }
}

// The path for devices without a gamepad mapping. Buttons and hats become keys, while axes go out
// as values rather than as direction keys.
void ReadJoystick() {
    SDL_JoystickUpdate();
    // The limit of 22 is the size of joyButtons; further buttons are ignored.
    for (int b = 0; b < std::min(SDL_JoystickNumButtons(pad.joystick), 22); b++) {
        const bool down = SDL_JoystickGetButton(pad.joystick, b) != 0;
        if (down != pad.joyButtons[b])
            QueueKey(K_JOY1 + b, down);
        pad.joyButtons[b] = down;
    }
    // Each hat's four directions are the aux keys, four a hat.
    static const unsigned directions[4] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};
    // Hat h, direction d is K_AUX1 + 4 * h + d: right (1) on hat 2 gives K_AUX1 + 9. A move from
    // up to up-right changes one bit, so it queues one press and leaves up held.
    for (int h = 0; h < std::min(SDL_JoystickNumHats(pad.joystick), 4); h++) {
        const unsigned hat = SDL_JoystickGetHat(pad.joystick, h);
        for (int d = 0; d < 4; d++)
            if ((hat & directions[d]) != (pad.hats[h] & directions[d]))
                QueueKey(K_AUX1 + 4 * h + d, (hat & directions[d]) != 0);
        pad.hats[h] = hat;
    }
    const float threshold = Threshold();
    for (int a = 0; a < std::min(SDL_JoystickNumAxes(pad.joystick), int(IN_JOYSTICK_AXES)); a++) {
        const int value = IN_ScaleAxis(SDL_JoystickGetAxis(pad.joystick, a), threshold);
        // An unchanged axis sends nothing, so the receiver has to keep the last value it was
        // given.
        if (value != pad.joyAxes[a])
            QueueAxis(a, value);
        pad.joyAxes[a] = value;
    }
    // SDL reports a ball's motion since the previous call, so no old value is kept here, and the
    // motion is passed on as mouse movement.
    for (int b = 0; b < SDL_JoystickNumBalls(pad.joystick); b++) {
        int dx = 0, dy = 0;
        if (SDL_JoystickGetBall(pad.joystick, b, &dx, &dy) == 0 && (dx || dy))
            Com_QueueEvent(Sys_ElapsedMsec(), SE_MOUSE, dx, dy, 0, nullptr);
    }
}

// True when the subsystem is up, whether it was started earlier or just now. This lets
// IN_OpenControllers run again on each hot-plug.
bool StartSubsystem(Uint32 flag, const char *name) {
    if (SDL_WasInit(flag))
        return true;
    Com_DevPrint("Calling SDL_Init(%s)...\n", name);
    if (SDL_Init(flag) != 0) {
        Com_DevPrint("SDL_Init(%s) failed: %s\n", name, SDL_GetError());
        return false;
    }
    Com_DevPrint("SDL_Init(%s) passed.\n", name);
    return true;
}

// Must run before SDL_IsGameController is asked about a device, since an added mapping can turn a
// plain joystick into a gamepad.
void LoadMappings() {
    char base[MAX_OSPATH];
    Cvar_StringValueToBuffer("fs_basepath", base, sizeof base);
    if (!base[0])
        return;
    char path[4096];
    Com_sprintf(path, sizeof path, "%s/gamecontrollerdb.txt", base);
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw)
        return;   // no file is the usual case and says nothing
    // The 1 makes SDL close rw itself, so it must not be closed here. The result is the number of
    // mappings added, or -1 on failure.
    if (SDL_GameControllerAddMappingsFromRW(rw, 1) > 0)
        Com_PrintMessage("Loaded controller mappings from %s\n", path);
}

// Queues no releases, so callers run IN_ReleaseControllerState first; after the reset the held
// keys are forgotten.
void CloseDevices() {
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    if (pad.joystick)
        SDL_JoystickClose(pad.joystick);
    pad = controllerState_t{};
}

}   // namespace

// Every button has its own key of the pad block. Numbering the six further buttons from 365
// would press the right stick's and the triggers' keys instead.
int IN_ControllerButtonKey(int button) { return K_PAD0_A + button; }
// Keeps the addition above valid: button 0 is K_PAD0_A and button 20 must land on K_PAD0_TOUCHPAD.
// Reordering the pad keys in a way that moves either end stops the build.
static_assert(int(K_PAD0_A) + int(IN_CONTROLLER_BUTTONS) - 1 == int(K_PAD0_TOUCHPAD), "one pad key per controller button");

// With a threshold of 0.15, an input of 4000 is inside the dead zone and gives 0, while 16384
// gives (0.5 - 0.15) / 0.85, about 0.412 of full range, or 13492. Negative input gives the same
// size with a minus sign.
int IN_ScaleAxis(int value, float threshold) {
    // The upper limit of 0.99 keeps the divisor below from reaching zero.
    threshold = std::clamp(threshold, 0.0f, 0.99f);
    const float f = (std::fabs(float(value)) / 32767.0f - threshold) / (1.0f - threshold);
    if (f <= 0)
        return 0;
    // SDL's lowest value, -32768, comes out slightly above 1 here; the limit turns it into -32767,
    // so both directions have the same range.
    return int(std::min(f, 1.0f) * 32767.0f) * (value < 0 ? -1 : 1);
}

// Sends the releases while the old state is still known, so that closing or changing a device
// leaves no button key or stick direction held in the engine.
void IN_ReleaseControllerState() {
    for (int b = 0; b < IN_CONTROLLER_BUTTONS; b++) {
        if (pad.pressed[b] && pad.heldKey[b])
            QueueKey(pad.heldKey[b], false);
        pad.pressed[b] = false;
        pad.heldKey[b] = 0;
    }
    for (int a = 0; a < IN_CONTROLLER_AXES; a++) {
        // The sign of the last scaled value names the one direction key that is down; a centred
        // axis, or a side without a key, gives 0.
        const int key = pad.axes[a] < 0 ? axisKeys[a][0] : pad.axes[a] > 0 ? axisKeys[a][1] : 0;
        if (key)
            QueueKey(key, false);
        pad.axes[a] = 0;
    }
    for (int b = 0; b < 22; b++)
        if (pad.joyButtons[b])
            QueueKey(K_JOY1 + b, false);
    // Sent for all 16 axes whatever kind of device was open, so the engine is left with no old
    // deflection.
    for (int a = 0; a < IN_JOYSTICK_AXES; a++)
        QueueAxis(a, 0);
}

controllerView_t IN_ControllerView() {
    controllerView_t v{};
    v.joystickOpen = pad.joystick != nullptr;
    v.controllerOpen = pad.controller != nullptr;
    std::copy(pad.heldKey, pad.heldKey + IN_CONTROLLER_BUTTONS, v.heldKeys);
    std::copy(pad.axes, pad.axes + IN_CONTROLLER_AXES, v.axes);
    return v;
}

// Also serves to reopen: it first lets go of the current device, then starts SDL's subsystems,
// loads mappings, publishes the device names and opens the chosen index. On failure the handles
// stay null, and IN_ReadControllers then does nothing.
void IN_OpenControllers() {
    if (pad.joystick || pad.controller) {
        IN_ReleaseControllerState();
        CloseDevices();
    }
    if (!StartSubsystem(SDL_INIT_JOYSTICK, "SDL_INIT_JOYSTICK") ||
        !StartSubsystem(SDL_INIT_GAMECONTROLLER, "SDL_INIT_GAMECONTROLLER"))
        return;
    LoadMappings();

    const int count = SDL_NumJoysticks();
    Com_DevPrint("%d possible joysticks\n", count);
    std::string names;
    for (int i = 0; i < count; i++) {
        // SDL may return null for a name. An empty line is still added, so that line n of the list
        // remains device n.
        const char *name = SDL_JoystickNameForIndex(i);
        names += name ? name : "";
        names += "\n";
    }
    if (names.size() > 16383)
        names.resize(16383);
    Cvar_Get("in_availableJoysticks", "", CVAR_ROM);
    Cvar_Assign("in_availableJoysticks", names.c_str());

    const cvar_t *number = Cvar_Get("in_joystickNo", "0", CVAR_ARCHIVE);
    const cvar_t *analog = Cvar_Get("in_joystickUseAnalog", "1", CVAR_ARCHIVE);
    // Checked after the list is published, so the names are available even while joysticks are
    // turned off.
    if (!Cvar_IntValue("in_joystick")) {
        Com_DevPrint("Joystick is not active.\n");
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return;
    }
    // An index left over from another set of devices falls back to 0. With no devices at all it is
    // also 0, and the open below fails with a message.
    if (number->integer < 0 || number->integer >= count)
        Cvar_Assign("in_joystickNo", "0");
    const int index = Cvar_IntValue("in_joystickNo");
    pad.joystick = SDL_JoystickOpen(index);
    if (!pad.joystick) {
        Com_DevPrint("No joystick opened: %s\n", SDL_GetError());
        return;
    }
    if (SDL_IsGameController(index))
        pad.controller = SDL_GameControllerOpen(index);

    Com_DevPrint("Joystick %d opened\n", index);
    Com_DevPrint("Name:       %s\n", SDL_JoystickName(pad.joystick) ? SDL_JoystickName(pad.joystick) : "");
    Com_DevPrint("Axes:       %d\n", SDL_JoystickNumAxes(pad.joystick));
    Com_DevPrint("Hats:       %d\n", SDL_JoystickNumHats(pad.joystick));
    Com_DevPrint("Buttons:    %d\n", SDL_JoystickNumButtons(pad.joystick));
    Com_DevPrint("Balls:      %d\n", SDL_JoystickNumBalls(pad.joystick));
    Com_DevPrint("Use Analog: %s\n", analog->integer ? "Yes" : "No");
    Com_DevPrint("Is gamepad: %s\n", pad.controller ? "Yes" : "No");
    SDL_JoystickEventState(SDL_QUERY);
    SDL_GameControllerEventState(SDL_QUERY);
}

// Stops the motors while the handle is still open, then queues the releases, closes the devices
// and shuts the subsystems down. Without an open device just the last step remains.
void IN_ShutdownControllers() {
    if (pad.controller)
        SDL_GameControllerRumble(pad.controller, 0, 0, 0);
    if (pad.joystick || pad.controller) {
        IN_ReleaseControllerState();
        CloseDevices();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The gamepad goes first because it has a joystick handle as well; reading both would report each
// button twice, under different keys.
void IN_ReadControllers() {
    if (pad.controller) {
        SDL_GameControllerUpdate();
        ReadControllerButtons();
        ReadControllerAxes();
    } else if (pad.joystick) {
        ReadJoystick();
    }
}

// For an added device SDL passes a device index, but for a removed one an instance id, so
// deviceIndex is used only when added is set. A new gamepad is selected if no gamepad is open,
// even when a plain joystick is. Either way the devices are then reopened, which also renumbers
// the name list.
void IN_ControllerHotplug(int added, int deviceIndex) {
    if (added && !pad.controller && deviceIndex >= 0 && deviceIndex < SDL_NumJoysticks() &&
        SDL_IsGameController(deviceIndex))
        Cvar_Assign("in_joystickNo", va("%d", deviceIndex));
    IN_OpenControllers();
}

void IN_Rumble(int durationMs, float low, float high) {
    if (!pad.controller || !Cvar_IntValue("in_rumble") || !SDL_GameControllerHasRumble(pad.controller))
        return;
    // A missing in_rumbleStrength counts as full strength, not as 0.
    const float strength = Cvar_GetFlags("in_rumbleStrength") == CVAR_NONEXISTENT
                               ? 1.0f
                               : std::clamp(Cvar_FloatValue("in_rumbleStrength"), 0.0f, 1.0f);
    // Scales to SDL's 16-bit motor range: low 0.5 at strength 0.5 is 16383.75, sent as 16383.
    const float l = std::clamp(low, 0.0f, 1.0f) * 65535.0f * strength;
    const float h = std::clamp(high, 0.0f, 1.0f) * 65535.0f * strength;
    // A pulse with both motors at zero is not sent, so it does not cut short one that is still
    // running. A negative duration becomes 0.
    if (int(l) > 0 || int(h) > 0)
        SDL_GameControllerRumble(pad.controller, Uint16(l), Uint16(h), Uint32(std::max(durationMs, 0)));
}
