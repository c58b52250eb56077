// The SDL input layer.
#include "host/client/sp_input.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/client/sp_uihost_hooks.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The state shared by the whole layer. IN_Init fills it, IN_ProcessEvents works from it each
// frame, and IN_Teardown clears the window and the mouse. Key and text handlers cooperate through
// lastKeyDown, resizing and the frame pump through videoRestartTime, and mouseGrabbed decides how
// motion is read. A negative lastFullscreen means that no fullscreen state has been seen yet.
inputState_t in = { nullptr, false, false, 0, 0, 0, -1 };
int lastNoGrab = -1;   // in_nograb as last applied to a grab

enum { CONSOLE_KEYS_MAX = 16 };

// Null until IN_Init registers them, which is why code that may run earlier tests the pointer
// first.
cvar_t *in_keyboardDebug, *in_utf8, *in_mouse, *in_nograb;

int Now() { return Sys_ElapsedMsec(); }

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
bool FlexibleDisplay() { return Cvar_IntValue("cl_flexibleDisplay") != 0; }
bool Fullscreen() { return Cvar_IntValue("r_fullscreen") != 0; }
int Utf8() { return in_utf8 ? in_utf8->integer : Cvar_IntValue("in_utf8"); }

void QueueKey(int key, bool down) { Com_QueueEvent(Now(), SE_KEY, key, down ? 1 : 0, 0, nullptr); }
void QueueChar(int c) { Com_QueueEvent(Now(), SE_CHAR, c, 0, 0, nullptr); }

// SDL keys that are not printable characters, to the engine's keys.
struct keyMapping_t {
    SDL_Keycode sym;
    int key;
};
// Searched from the top for keys outside the printable range. Keypad digits become navigation keys
// whatever Num Lock says, and the left and right modifiers share one engine key.
const keyMapping_t keyTable[] = {
    { SDLK_PAGEUP, K_PGUP }, { SDLK_KP_9, K_KP_PGUP },
    { SDLK_PAGEDOWN, K_PGDN }, { SDLK_KP_3, K_KP_PGDN },
    { SDLK_KP_7, K_KP_HOME }, { SDLK_HOME, K_HOME },
    { SDLK_KP_1, K_KP_END }, { SDLK_END, K_END },
    { SDLK_KP_4, K_KP_LEFTARROW }, { SDLK_LEFT, K_LEFTARROW },
    { SDLK_KP_6, K_KP_RIGHTARROW }, { SDLK_RIGHT, K_RIGHTARROW },
    { SDLK_KP_2, K_KP_DOWNARROW }, { SDLK_DOWN, K_DOWNARROW },
    { SDLK_KP_8, K_KP_UPARROW }, { SDLK_UP, K_UPARROW },
    { SDLK_ESCAPE, K_ESCAPE }, { SDLK_KP_ENTER, K_KP_ENTER }, { SDLK_RETURN, K_ENTER },
    { SDLK_TAB, K_TAB },
    { SDLK_F1, K_F1 }, { SDLK_F2, K_F2 }, { SDLK_F3, K_F3 }, { SDLK_F4, K_F4 }, { SDLK_F5, K_F5 },
    { SDLK_F6, K_F6 }, { SDLK_F7, K_F7 }, { SDLK_F8, K_F8 }, { SDLK_F9, K_F9 }, { SDLK_F10, K_F10 },
    { SDLK_F11, K_F11 }, { SDLK_F12, K_F12 }, { SDLK_F13, K_F13 }, { SDLK_F14, K_F14 }, { SDLK_F15, K_F15 },
    { SDLK_BACKSPACE, K_BACKSPACE }, { SDLK_KP_PERIOD, K_KP_DEL }, { SDLK_DELETE, K_DEL },
    { SDLK_PAUSE, K_PAUSE },
    { SDLK_LSHIFT, K_SHIFT }, { SDLK_RSHIFT, K_SHIFT },
    { SDLK_LCTRL, K_CTRL }, { SDLK_RCTRL, K_CTRL },
    { SDLK_RGUI, K_SUPER }, { SDLK_LGUI, K_SUPER },
    { SDLK_RALT, K_ALT }, { SDLK_LALT, K_ALT },
    { SDLK_KP_5, K_KP_5 }, { SDLK_INSERT, K_INS }, { SDLK_KP_0, K_KP_INS },
    { SDLK_KP_MULTIPLY, K_KP_STAR }, { SDLK_KP_PLUS, K_KP_PLUS }, { SDLK_KP_MINUS, K_KP_MINUS },
    { SDLK_KP_DIVIDE, K_KP_SLASH }, { SDLK_KP_EQUALS, K_KP_EQUALS }, { SDLK_NUMLOCKCLEAR, K_KP_NUMLOCK },
    { SDLK_MODE, K_MODE }, { SDLK_HELP, K_HELP }, { SDLK_PRINTSCREEN, K_PRINT }, { SDLK_SYSREQ, K_SYSREQ },
    { SDLK_MENU, K_MENU }, { SDLK_APPLICATION, K_MENU }, { SDLK_POWER, K_POWER }, { SDLK_UNDO, K_UNDO },
    { SDLK_SCROLLLOCK, K_SCROLLOCK }, { SDLK_CAPSLOCK, K_CAPSLOCK },
};

// Typed characters U+00A0 .. U+00FF as plain ASCII, for a console that shows only ASCII.
const char *const latin1Transliteration[96] = {
    " ", "!", "c", "P", "$", "Y", "|", "S", "..", "(C)", "a", "<<", "~", "", "(R)", "-",
    "o", "+/-", "2", "3", "'", "u", "|P", "-", ",", "1", "o", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "*", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};

// Decodes one code point; false (and *length 1) for a byte that cannot start one. A sequence
// cut short by the end of the text is not read past its terminator.
bool DecodeUtf8(const unsigned char *s, unsigned *codePoint, int *length) {
    // The lead byte's high bits give the number of continuation bytes, and its low bits start the
    // code point. For C3 A9, one more byte follows and cp starts at 3; then 3 << 6 | 0x29 is 0xE9.
    const unsigned char lead = s[0];
    int extra;
    unsigned cp;
    if (lead < 0x80) {
        extra = 0;
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        *length = 1;
        // A stray continuation byte, or one of F8 and above.
        return false;
    }
    for (int i = 1; i <= extra; i++) {
        // The terminating zero also fails this test, which is what stops a cut-off sequence. The
        // length then covers just the bytes accepted so far, so decoding resumes at the byte that
        // did not fit.
        if ((s[i] & 0xC0) != 0x80) {
            *length = i;
            return false;
        }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    *codePoint = cp;
    *length = extra + 1;
    return true;
}

// The inverse of DecodeUtf8, with the shortest form for each range: 0xE9 becomes C3 A9.
void EncodeUtf8(unsigned cp, std::string *out) {
    if (cp < 0x80) {
        *out += char(cp);
    } else if (cp < 0x800) {
        *out += char(0xC0 | (cp >> 6));
        *out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += char(0xE0 | (cp >> 12));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    } else {
        *out += char(0xF0 | (cp >> 18));
        *out += char(0x80 | ((cp >> 12) & 0x3F));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    }
}

// Turns typed text into character events, one code point at a time. A console character becomes a
// key press; other text goes out as UTF-8 bytes or as plain ASCII, depending on in_utf8.
void HandleText(const char *text) {
    // SDL delivers the text after the key-down that caused it, so lastKeyDown still names the
    // console key here. Without this, opening the console would also type its character or toggle
    // it again.
    if (in.lastKeyDown == K_CONSOLE)
        return;   // the console key's own character
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s) {
        unsigned cp = 0;
        int length = 1;
        if (!DecodeUtf8(s, &cp, &length)) {
            if (length == 1)
                Com_DevPrint("Unrecognised UTF-8 lead byte: 0x%x\n", unsigned(*s));
            s += length;
            continue;
        }
        s += length;
        // The two bytes C0 80 decode to 0, which must not go out as a character.
        if (cp == 0)
            continue;
        // Text has no release event, so press and release are queued together. The key argument is
        // 0 because just the character is known here.
        if (IN_IsConsoleKey(0, int(cp))) {
            QueueKey(K_CONSOLE, true);
            QueueKey(K_CONSOLE, false);
        } else if (Utf8()) {
            std::string bytes;
            EncodeUtf8(cp, &bytes);
            // Each byte is its own event. The cast keeps bytes from 0x80 upwards positive where
            // char is signed.
            for (char b : bytes)
                QueueChar(int(static_cast<unsigned char>(b)));
        } else {
            // One code point can become several characters or none: U+00BD sends the three of
            // "1/2", and U+00AD sends nothing.
            for (const char *c = IN_TransliterateCodePoint(cp); *c; c++)
                QueueChar(int(static_cast<unsigned char>(*c)));
        }
    }
}

void HandleKeyDown(const SDL_KeyboardEvent &e) {
    if (e.repeat && Key_GetInputFocus() == 0)
        return;   // held keys repeat only for the console, the chat line and the menus
    const int key = IN_TranslateSDLKey(e.keysym);
    if (key) {
        // SDL's text events carry no control characters, so those the edit fields need are queued
        // here: 8 for backspace, and 1 to 26 for Ctrl with a letter, such as 3 for Ctrl+C.
        QueueKey(key, true);
        if (key == K_BACKSPACE)
            QueueChar(8);
        else if ((e.keysym.mod & KMOD_CTRL) && key >= 'a' && key <= 'z')
            QueueChar(key - 'a' + 1);
    }
    // Stored even when it is 0 for an unknown key, so the text that follows is not matched against
    // an older key.
    in.lastKeyDown = key;
}

void HandleKeyUp(const SDL_KeyboardEvent &e) {
    const int key = IN_TranslateSDLKey(e.keysym);
    if (key)
        QueueKey(key, false);
    in.lastKeyDown = 0;
}

// Ends in one of two ways: the renderer resizes in place and the scales follow at once, or a
// restart is scheduled. The size is saved in the variables beforehand in both cases. A report of
// the size already in use is dropped, so it causes no restart.
void HandleResize(int w, int h) {
    if (w == cls_glconfig.vidWidth && h == cls_glconfig.vidHeight)
        return;
    Cvar_SetChecked("r_customwidth", va("%i", w), qfalse);
    Cvar_SetChecked("r_customheight", va("%i", h), qfalse);
    Cvar_SetChecked("r_mode", "-1", qfalse);
    if (FlexibleDisplay() && re.RE_LiveResize && re.RE_LiveResize(w, h)) {
        CL_ComputeScreenScales(w, h);
        return;
    }
    // Dragging an edge sends a stream of these; the restart waits for the last one.
    in.videoRestartTime = Now() + 1000;
}

void HandleWindowEvent(const SDL_WindowEvent &e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_RESIZED: HandleResize(e.data1, e.data2); break;
    case SDL_WINDOWEVENT_MINIMIZED: Cvar_Assign("com_minimized", "1"); break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: Cvar_Assign("com_minimized", "0"); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Cvar_Assign("com_unfocused", "0"); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Cvar_Assign("com_unfocused", "1"); break;
    default: break;
    }
}

// A grabbed mouse delivers relative motion for the game. A free one has its absolute position
// mapped to the menu cursor, which needs the flexible display.
void HandleMouseMotion(const SDL_MouseMotionEvent &e) {
    if (in.mouseGrabbed) {
        if (e.xrel || e.yrel)
            Com_QueueEvent(Now(), SE_MOUSE, e.xrel, e.yrel, 0, nullptr);
        return;
    }
    if (!FlexibleDisplay())
        return;
    int dx = 0, dy = 0;
    // Runs even when no menu has the focus, so the tracked position and the outside flag stay
    // current; the movement itself is queued for the menus only.
    IN_MapMenuCursor(e.x, e.y, &dx, &dy);
    if ((dx || dy) && (Key_GetInputFocus() & KEYCATCH_UI))
        Com_QueueEvent(Now(), SE_MOUSE, dx, dy, 0, nullptr);
}

// An unknown button gives 0, for which IN_HandleEvent queues nothing.
int MouseButtonKey(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return K_MOUSE1;
    case SDL_BUTTON_RIGHT: return K_MOUSE2;
    case SDL_BUTTON_MIDDLE: return K_MOUSE3;
    case SDL_BUTTON_X1: return K_MOUSE4;
    case SDL_BUTTON_X2: return K_MOUSE5;
    default: return 0;
    }
}

// Called on every frame that wants the grab, but SDL is touched only for a new grab or, in a
// window, after in_nograb changed.
void GrabMouse() {
    if (!in.window || !in.mouseAvailable)
        return;
    const bool newGrab = !in.mouseGrabbed;
    if (newGrab) {
        SDL_SetRelativeMouseMode(SDL_TRUE);
        SDL_SetWindowGrab(in.window, SDL_TRUE);
        // Motion from before the grab would otherwise turn the view with a jump.
        IN_GobbleMotionEvents();
    }
    const int noGrab = in_nograb ? in_nograb->integer : 0;
    // In a window, in_nograb takes the real grab off again, but mouseGrabbed still becomes true,
    // so motion is still read as relative. In fullscreen in_nograb has no effect.
    if (!Fullscreen() && (newGrab || noGrab != lastNoGrab)) {
        const SDL_bool on = noGrab ? SDL_FALSE : SDL_TRUE;
        SDL_SetRelativeMouseMode(on);
        SDL_SetWindowGrab(in.window, on);
    }
    lastNoGrab = noGrab;
    in.mouseGrabbed = true;
}

// The first case that fits wins, so the order matters: an open console frees the mouse even during
// play, and a window without input focus never reaches the grab. Without a window the flags are 0,
// which counts as unfocused.
void UpdateMouse() {
    const int fs = Fullscreen() ? 1 : 0;
    const int focus = Key_GetInputFocus();
    const int state = SP_ClientConnectionState();
    const Uint32 flags = in.window ? SDL_GetWindowFlags(in.window) : 0;
    if (focus & KEYCATCH_CONSOLE)
        IN_ReleaseMouse(fs, 1);
    else if (state != CA_DISCONNECTED && state != CA_ACTIVE && !fs)
        IN_ReleaseMouse(0, 1);   // loading in a window
    else if (!(flags & SDL_WINDOW_INPUT_FOCUS))
        IN_ReleaseMouse(fs, 1);
    else if (FlexibleDisplay() && (focus & KEYCATCH_UI))
        IN_ReleaseMouse(fs, menuCursor.outside);   // the system cursor only outside the menu
    else
        GrabMouse();
}

// Keeps r_fullscreen and vid_fullscreen equal and queues one restart for a change to either. If
// the last state is 0, r_fullscreen 1 and vid_fullscreen 0, the first has changed and both become
// 1.
void KeepFullscreenInStep() {
    const int r = Fullscreen() ? 1 : 0;
    const int v = Cvar_IntValue("vid_fullscreen") != 0 ? 1 : 0;
    // The first call takes r_fullscreen as already applied, so if the two differ at that point,
    // vid_fullscreen wins.
    if (in.lastFullscreen < 0)
        in.lastFullscreen = r;
    int applied;
    if (r != in.lastFullscreen)
        applied = r;   // r_fullscreen changed (Alt+Enter): vid_fullscreen follows
    else if (r != v)
        applied = v;   // vid_fullscreen changed (a menu): r_fullscreen follows
    else
        return;
    // Must match what is written below; otherwise the next frame would see r_fullscreen as changed
    // and restart the video again.
    in.lastFullscreen = applied;
    Cvar_SetChecked("r_fullscreen", applied ? "1" : "0", qfalse);
    Cvar_SetChecked("vid_fullscreen", applied ? "1" : "0", qfalse);
    Cbuf_AddText("vid_restart\n");
}

} // namespace

const inputState_t &IN_State() { return in; }

// The result for plain ASCII lies in a static buffer that the next call overwrites, so use it at
// once. Code points from 128 to 159 and above 255 become a dot.
const char *IN_TransliterateCodePoint(unsigned cp) {
    static char single[2];
    if (cp >= 0xA0 && cp <= 0xFF)
        return latin1Transliteration[cp - 0xA0];
    if (cp >= 128)
        return ".";
    single[0] = char(cp);
    single[1] = 0;
    return single;
}

// Either argument may be 0 for "not known", and a 0 matches no entry. Entries of cl_consoleKeys
// are a single character, a hexadecimal character code such as 0x7e for ~, or a key name; the
// first two are compared with the character and the last with the key.
bool IN_IsConsoleKey(int key, int character) {
    if (key == K_CONSOLE)
        return true;
    // A local copy, because strtok writes into the text it splits.
    char list[MAX_STRING_CHARS];
    Cvar_StringValueToBuffer("cl_consoleKeys", list, sizeof list);
    int entries = 0;
    // Entries after the sixteenth are ignored.
    for (char *token = strtok(list, " \t"); token && entries < CONSOLE_KEYS_MAX; token = strtok(nullptr, " \t")) {
        entries++;
        if (token[0] && !token[1]) {
            if (character && character == static_cast<unsigned char>(token[0]))
                return true;
        } else if (token[0] == '0' && (token[1] == 'x' || token[1] == 'X') && token[2]) {
            char *end = nullptr;
            const long value = strtol(token + 2, &end, 16);
            // The whole token must be hexadecimal; one with other characters at its end matches
            // nothing.
            if (end && *end == 0 && character && character == value)
                return true;
        } else {
            const int named = Key_NumberForName(token);
            if (key && named == key)
                return true;
        }
    }
    return false;
}

// Later steps override earlier ones: printable character, table, the key below Escape, then the
// names in cl_consoleKeys. A key that none of them knows gives 0, and the key handlers then queue
// nothing.
int IN_TranslateSDLKey(const SDL_Keysym &keysym) {
    int key = 0;
    // The upper bound leaves out SDLK_DELETE, which is 127 and comes from the table.
    if (keysym.sym >= SDLK_SPACE && keysym.sym < SDLK_DELETE) {
        key = int(keysym.sym);   // printable keys are their unshifted characters
    } else {
        for (const keyMapping_t &m : keyTable)
            if (m.sym == keysym.sym) {
                key = m.key;
                break;
            }
    }
    // The key below Escape opens the console on every layout, whatever character it types.
    if (keysym.scancode == SDL_SCANCODE_GRAVE)
        key = K_CONSOLE;
    // No character is passed, so only key names can match here. Single characters and hexadecimal
    // codes are matched later, in HandleText.
    if (key && IN_IsConsoleKey(key, 0))
        key = K_CONSOLE;
    if (in_keyboardDebug && in_keyboardDebug->integer)
        Com_PrintMessage("SDL key 0x%x scancode 0x%x -> key %d (%s)\n", unsigned(keysym.sym),
                         unsigned(keysym.scancode), key, key ? Key_NameForNumber(key) : "none");
    return key;
}

void IN_HandleEvent(const SDL_Event &e) {
    switch (e.type) {
    case SDL_QUIT: Cbuf_ExecuteText(EXEC_NOW, "quit Closed window\n"); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_KEYDOWN: HandleKeyDown(e.key); break;
    case SDL_KEYUP: HandleKeyUp(e.key); break;
    case SDL_TEXTINPUT: HandleText(e.text.text); break;
    case SDL_MOUSEMOTION: HandleMouseMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (int key = MouseButtonKey(e.button.button))
            QueueKey(key, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        // The wheel has no release, so each event sends a press and a release at once. Only the
        // direction counts; a larger y does not add steps.
        if (e.wheel.y > 0) {
            QueueKey(K_MWHEELUP, true);
            QueueKey(K_MWHEELUP, false);
        } else if (e.wheel.y < 0) {
            QueueKey(K_MWHEELDOWN, true);
            QueueKey(K_MWHEELDOWN, false);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Cvar_IntValue("in_joystick"))
            clShellNeighbours().controllerHotplug(e.type == SDL_CONTROLLERDEVICEADDED, e.cdevice.which);
        break;
    default: break;
    }
}

// The frame's pump. The mouse mode is settled before the events are read, so motion is handled by
// the current rule, and restarts are queued after the events that may have asked for them.
void IN_ProcessEvents() {
    clShellNeighbours().readControllers();
    UpdateMouse();
    if (VideoUp()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            IN_HandleEvent(e);
    }
    in.eventTime = Now();
    KeepFullscreenInStep();
    // Zero means no restart is pending. Each further resize moves the time on, so the restart
    // comes a second after the last one.
    if (in.videoRestartTime && Now() >= in.videoRestartTime) {
        in.videoRestartTime = 0;
        Cbuf_AddText("vid_restart\n");
    }
}

// Pumping first brings motion still waiting in the system into SDL's queue. Only motion is
// removed; keys, buttons and window events stay for the normal loop.
void IN_GobbleMotionEvents() {
    SDL_Event dummy[1];
    SDL_PumpEvents();
    int got;
    while ((got = SDL_PeepEvents(dummy, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION)) > 0) {
    }
    if (got < 0)
        Com_PrintMessage("IN_GobbleMotionEvents failed: %s\n", SDL_GetError());
}

// Sets the cursor's visibility on every call, but undoes the grab only if there is one, so
// UpdateMouse can call it each frame. In fullscreen the system cursor is hidden whatever
// showCursor says.
void IN_ReleaseMouse(int fullscreen, int showCursor) {
    if (!VideoUp())
        return;
    SDL_ShowCursor(fullscreen ? 0 : showCursor);
    if (!in.mouseAvailable || !in.mouseGrabbed)
        return;
    IN_GobbleMotionEvents();
    if (in.window)
        SDL_SetWindowGrab(in.window, SDL_FALSE);
    SDL_SetRelativeMouseMode(SDL_FALSE);
    // The pointer is moved only while it is over this window. With the flexible display it returns
    // to the last menu position, otherwise to the window's centre.
    if (in.window && (SDL_GetWindowFlags(in.window) & SDL_WINDOW_MOUSE_FOCUS)) {
        if (FlexibleDisplay()) {
            SDL_WarpMouseInWindow(in.window, menuCursor.windowX, menuCursor.windowY);
        } else {
            int w = 0, h = 0;
            SDL_GetWindowSize(in.window, &w, &h);
            SDL_WarpMouseInWindow(in.window, w / 2, h / 2);
        }
    }
    in.mouseGrabbed = false;
}

// The menus take relative moves only, so their cursor is first driven to a known corner and then
// moved by the full distance to the mouse. Both steps bypass the event queue and take effect
// directly.
void IN_SyncMenuCursor() {
    if (!FlexibleDisplay())
        return;
    clShellNeighbours_t &n = clShellNeighbours();
    auto moveMenu = [&n](int dx, int dy) {
        if (n.uiActive())
            n.uiMouseMove(dx, dy);
        else if (n.stockUIExists())
            n.stockUIMouseEvent(dx, dy);
    };
    moveMenu(-10000, -10000);   // into the top left corner, wherever the menu had it
    // The corner the menu was just driven to; the mapping below measures its step from here.
    menuCursor.x = menuCursor.y = 0.0f;
    int x = menuCursor.windowX, y = menuCursor.windowY;
    // While the mouse is grabbed its real position says nothing about the menu, so the stored one
    // is used.
    if (!in.mouseGrabbed && VideoUp()) {
        SDL_GetMouseState(&x, &y);
        menuCursor.windowX = x;
        menuCursor.windowY = y;
    }
    int dx = 0, dy = 0;
    IN_MapMenuCursor(x, y, &dx, &dy);
    if (dx || dy)
        moveMenu(dx, dy);
}

// Needs SDL's video subsystem, and raises a fatal error without it. The joystick variables are
// registered before the controllers are opened, because opening them reads in_joystick.
void IN_Init(void *windowData) {
    if (!VideoUp())
        Com_RaiseError(ERR_FATAL, "IN_Init called before SDL_Init( SDL_INIT_VIDEO )");
    in.window = static_cast<SDL_Window *>(windowData);
    // Makes the next frame take the current r_fullscreen as its starting point instead of
    // comparing it with the state before a restart.
    in.lastFullscreen = -1;
    Com_PrintMessage("\n------- Input Initialization -------\n");

    in_keyboardDebug = Cvar_Get("in_keyboardDebug", "0", CVAR_ARCHIVE);
    in_utf8 = Cvar_Get("in_utf8", "0", CVAR_ARCHIVE);
    in_mouse = Cvar_Get("in_mouse", "1", CVAR_ARCHIVE);
    in_nograb = Cvar_Get("in_nograb", "0", CVAR_ARCHIVE);
    Cvar_Get("in_joystick", "1", CVAR_ARCHIVE | CVAR_LATCH);
    Cvar_Get("joy_threshold", "0.15", CVAR_ARCHIVE);
    Cvar_Get("in_rumble", "1", CVAR_ARCHIVE);
    Cvar_Get("in_rumbleStrength", "1.0", CVAR_ARCHIVE);
    SDL_SetHint("SDL_MOUSE_RELATIVE_MODE_WARP", "0");
    SDL_SetHint("SDL_MOUSE_RELATIVE_SCALING", "0");
    SDL_SetHint("SDL_MOUSE_RELATIVE_SPEED_SCALE", "1.0");
    SDL_SetHint("SDL_MOUSE_RELATIVE_WARP_MOTION", "0");
    SDL_StartTextInput();

    // With in_mouse 0 this stays false, and GrabMouse then does nothing.
    in.mouseAvailable = in_mouse->integer != 0;
    IN_ReleaseMouse(Fullscreen() ? 1 : 0, 1);
    // Gives the menu cursor a real starting position before the first motion event arrives.
    SDL_GetMouseState(&menuCursor.windowX, &menuCursor.windowY);

    const Uint32 flags = in.window ? SDL_GetWindowFlags(in.window) : 0;
    Cvar_Assign("com_unfocused", (flags & SDL_WINDOW_INPUT_FOCUS) ? "0" : "1");
    // The value is the flag bit itself, so a minimised window gives 64 rather than 1; test this
    // variable for non-zero.
    Cvar_Assign("com_minimized", va("%u", unsigned(flags & SDL_WINDOW_MINIMIZED)));

    clShellNeighbours().openControllers();
    Com_PrintMessage("------------------------------------\n");
}

void IN_Teardown() {
    SDL_StopTextInput();
    // Must come before mouseAvailable is cleared, since IN_ReleaseMouse leaves a grab in place
    // once the mouse counts as unavailable.
    IN_ReleaseMouse(Fullscreen() ? 1 : 0, 1);
    in.mouseAvailable = false;
    if (SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER))
        clShellNeighbours().shutdownControllers();
    in.window = nullptr;
}

// Skips IN_Teardown, which would clear the window that is handed back to IN_Init here.
void IN_Reinit() {
    clShellNeighbours().shutdownControllers();
    IN_Init(in.window);
}
