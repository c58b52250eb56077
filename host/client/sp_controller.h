// host/client/sp_controller.h — game controllers and joysticks through SDL: the device named by
// in_joystickNo opened at input start and on hot-plug, controller buttons and stick directions
// as the engine's pad keys (menu keys while the menus hold the focus), a plain joystick's
// buttons, hats and axes, and rumble pulses. The shell reaches these through its neighbour
// table (sp_uihost_hooks.h); this header adds what the tests look at.
#pragma once

enum {
    IN_CONTROLLER_BUTTONS = 21,   // SDL's order: A, B, X, Y, back, guide, start, sticks, shoulders, pad, the six more
    IN_CONTROLLER_AXES = 6,       // left x, left y, right x, right y, left trigger, right trigger
    IN_JOYSTICK_AXES = 16,
};

// The engine key of a controller button (0 .. 20): K_PAD0_A onwards, in SDL's order.
int IN_ControllerButtonKey(int button);
// The axis value with the dead zone taken out and the rest stretched back to full range.
int IN_ScaleAxis(int value, float threshold);
void IN_ReleaseControllerState();   // queues the release of every held key and zeroes the axes

struct controllerView_t {
    bool joystickOpen, controllerOpen;
    int heldKeys[IN_CONTROLLER_BUTTONS];   // the key each button was pressed as, 0 when up
    int axes[IN_CONTROLLER_AXES];          // last scaled value
};
controllerView_t IN_ControllerView();
