// The chat line: its text field, Enter and Escape.
#include "host/client/cl_chat.h"

#include "engine/common/keys.h"
#include "host/client/sp_uihost_hooks.h"
#include "host/sp/sp_syscalls.h"

#include <string>

namespace {

std::string field;
bool team;

} // namespace

void (*&Chat_Sender())(const char *command) {
    static void (*sender)(const char *) = SP_GameClientCommand;
    return sender;
}

void Chat_Open(int toTeam) {
    team = toTeam != 0;
    field.clear();
    Key_SetInputFocus(Key_GetInputFocus() | KEYCATCH_MESSAGE);
}

void Chat_Close() {
    field.clear();
    Key_SetInputFocus(Key_GetInputFocus() & ~KEYCATCH_MESSAGE);
}

const char *Chat_Prompt() { return team ? "say_team:" : "say:"; }
const char *Chat_Field() { return field.c_str(); }

void Chat_KeyEvent(int key) {
    switch (key) {
    case K_ESCAPE:
        Chat_Close();
        break;
    case K_ENTER:
    case K_KP_ENTER:
        // The text is one quoted argument: the field never holds a quote of its own.
        if (!field.empty() && Chat_Sender())
            Chat_Sender()((std::string(team ? "say_team \"" : "say \"") + field + "\"").c_str());
        Chat_Close();
        break;
    case K_BACKSPACE:
        if (!field.empty())
            field.pop_back();
        break;
    default:
        break;
    }
}

void Chat_TypeCharacter(int c) {
    // Control characters edit through the key handler; a quote would end the line's argument.
    if (c >= 32 && c < 127 && c != '"' && int(field.size()) < CHAT_MAX_TEXT)
        field += char(c);
}
