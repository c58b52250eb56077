// engine/common/keys.h — the key table: numbers, names, bindings and down state; the event queue.
#pragma once
#include "shared/q_shared.h"

#include <string>

enum { KEYCATCH_CONSOLE = 1, KEYCATCH_UI = 2, KEYCATCH_MESSAGE = 4, KEYCATCH_CGAME = 8 };

// Key numbers. Printable keys are their lower-case ASCII codes; the rest follow in this fixed
// order, which the menus and the configuration files rely on.
enum keyNum_t {
    K_TAB = 9,
    K_ENTER = 13,
    K_ESCAPE = 27,
    K_SPACE = 32,
    K_BACKSPACE = 127,

    K_COMMAND = 128, K_CAPSLOCK, K_POWER, K_PAUSE,
    K_UPARROW = 132, K_DOWNARROW, K_LEFTARROW, K_RIGHTARROW,
    K_ALT = 136, K_CTRL, K_SHIFT,
    K_INS = 139, K_DEL, K_PGDN, K_PGUP, K_HOME, K_END,
    K_F1 = 145, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12, K_F13, K_F14, K_F15,
    K_KP_HOME = 160, K_KP_UPARROW, K_KP_PGUP, K_KP_LEFTARROW, K_KP_5, K_KP_RIGHTARROW, K_KP_END,
    K_KP_DOWNARROW, K_KP_PGDN, K_KP_ENTER, K_KP_INS, K_KP_DEL, K_KP_SLASH, K_KP_MINUS, K_KP_PLUS,
    K_KP_NUMLOCK, K_KP_STAR, K_KP_EQUALS,
    K_MOUSE1 = 178, K_MOUSE2, K_MOUSE3, K_MOUSE4, K_MOUSE5,
    K_MWHEELDOWN = 183, K_MWHEELUP,
    K_JOY1 = 185,     // JOY1 .. JOY32: 185 .. 216
    K_AUX1 = 217,     // AUX1 .. AUX16: 217 .. 232
    K_WORLD_0 = 233,  // WORLD_0 .. WORLD_95: 233 .. 328, keys of national layouts
    K_SUPER = 329, K_COMPOSE, K_MODE, K_HELP, K_PRINT, K_SYSREQ, K_SCROLLOCK, K_BREAK, K_MENU, K_EURO, K_UNDO,

    // Game controller buttons, in the controller library's button order, then the stick and
    // trigger directions.
    K_PAD0_A = 340, K_PAD0_B, K_PAD0_X, K_PAD0_Y, K_PAD0_BACK, K_PAD0_GUIDE, K_PAD0_START,
    K_PAD0_LEFTSTICK_CLICK, K_PAD0_RIGHTSTICK_CLICK, K_PAD0_LEFTSHOULDER, K_PAD0_RIGHTSHOULDER,
    K_PAD0_DPAD_UP, K_PAD0_DPAD_DOWN, K_PAD0_DPAD_LEFT, K_PAD0_DPAD_RIGHT,
    K_PAD0_MISC1, K_PAD0_PADDLE1, K_PAD0_PADDLE2, K_PAD0_PADDLE3, K_PAD0_PADDLE4, K_PAD0_TOUCHPAD,
    K_PAD0_LEFTSTICK_LEFT = 361, K_PAD0_LEFTSTICK_RIGHT, K_PAD0_LEFTSTICK_UP, K_PAD0_LEFTSTICK_DOWN,
    K_PAD0_RIGHTSTICK_LEFT, K_PAD0_RIGHTSTICK_RIGHT, K_PAD0_RIGHTSTICK_UP, K_PAD0_RIGHTSTICK_DOWN,
    K_PAD0_LEFTTRIGGER, K_PAD0_RIGHTTRIGGER,

    K_CONSOLE = 371,   // the key that brings the console down
    MAX_KEYS = 372,
};
static_assert(K_F11 == 155 && K_KP_ENTER == 169 && K_KP_DEL == 171, "keys the menus name by number");
static_assert(K_UNDO == 339 && K_PAD0_TOUCHPAD == 360 && K_PAD0_RIGHTTRIGGER == 370, "the pad block");

// A key event's character flag: a typed character handed to the menus as a key press.
enum { K_CHAR_FLAG = 1024 };

void Key_Init();   // the bind commands
int Key_GetInputFocus();
void Key_SetInputFocus(int focus);   // a change of focus releases every held key first
qboolean Key_IsPressed(int key);     // qfalse outside the table
const char *Key_NameForNumber(int key);
int Key_NumberForName(const char *name);   // -1 when unknown
const char *Key_LookupBinding(int key);    // null when unbound
void Key_StoreBinding(int key, const char *command);   // empty or null unbinds; the config is rewritten
void Key_ReleaseAll();               // every held key released (release bindings run), repeats cleared
void Key_WriteBindings(fileHandle_t f);   // "unbindall", then a "bind" line per bound key
std::string Key_BindingsText();           // those lines as text

// Down state, for the client's key handlers.
int Key_MarkDown(int key);           // the key's repeat count after this press (1: first press)
void Key_MarkUp(int key);
int Key_RepeatCount(int key);
int Key_HeldCount();                 // keys down now
// Runs a key's binding: a "+command" gets the key and time on press and its "-command" on
// release; any other binding runs on press only.
void Key_RunBinding(int key, qboolean down, unsigned time);
qboolean Key_GetOverstrike();
void Key_SetOverstrike(qboolean overstrike);

// The event queue, filled by the input layer and emptied by the engine's event loop.
enum sysEventType_t {
    SE_NONE = 0,     // the queue is empty; the time is now
    SE_KEY,          // value: key number, value2: down flag
    SE_CHAR,         // value: the character
    SE_MOUSE,        // value, value2: relative motion
    SE_JOYSTICK_AXIS,// value: axis, value2: position
    SE_CONSOLE,      // ptr: a text typed into the terminal
};

struct sysEvent_t {
    int time;
    sysEventType_t type;
    int value, value2;
    int ptrLength;   // bytes at ptr
    void *ptr;       // a Z_Malloc block the queue owns; whoever takes the event frees it (Z_Free)
};

enum { MAX_QUEUED_EVENTS = 256 };
// Queues an event; a full queue drops its oldest event (and frees its data) with a message.
void Com_QueueEvent(int time, sysEventType_t type, int value, int value2, int ptrLength, void *ptr);
sysEvent_t Com_GetEvent();   // the oldest event, or SE_NONE with the current time
int Com_QueuedEventCount();
