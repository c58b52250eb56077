// host/client/cl_chat.h — the chat line: the prompt "say:" or "say_team:" over the game and the
// text typed after it. Enter hands the line to the game as a client command and closes it,
// Escape closes it unsent; while it is open it holds the key focus (KEYCATCH_MESSAGE). Its key
// and character entries are the shell's (host/client/sp_uihost_hooks.h).
#pragma once

void Chat_Open(int team);          // an empty line, "say_team:" when team is non-zero
void Chat_Close();                 // unsent
const char *Chat_Prompt();         // "say:" or "say_team:"
const char *Chat_Field();          // the text typed so far

enum { CHAT_MAX_TEXT = 150 };      // characters the line takes

// Where a finished line goes: the host's client command for the running game by default; a
// test puts a recorder here.
void (*&Chat_Sender())(const char *command);
