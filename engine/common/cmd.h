// engine/common/cmd.h — the command buffer, console commands and the current command's arguments.
#pragma once
#include "shared/q_shared.h"

typedef void (*xcommand_t)();

// The command buffer: text waiting to run, one command a line or ';'.
void Cbuf_Init();
void Cbuf_AddText(const char *text);                 // append, run later
void Cbuf_ExecuteText(int when, const char *text);   // cbufExec_t
void Cbuf_Execute();                                 // run what is buffered; "wait" stops it
void Cbuf_InsertText(const char *text);              // in front of the buffer, ended by a line break
// Runs at the start of the next pass, ahead of the buffer's text and of any wait counting down;
// not in the pass running now. Each line ends with a line break.
void Cbuf_AddNextPassText(const char *text);
void Cbuf_Clear();                                   // drop everything buffered and any wait
qboolean Cbuf_Pending();                             // text is buffered or a wait is counting down
int Cbuf_MaxScriptBytes();                           // the longest script exec runs from an empty buffer

// Console commands.
void Cmd_Init();
void Cmd_AddCommand(const char *name, xcommand_t function);
void Cmd_DeleteCommand(const char *name);
qboolean Cmd_Exists(const char *name);
void Cmd_ExecuteString(const char *text);   // one command line, run now

// The command being executed.
int Cmd_ArgCount();
const char *Cmd_Arg(int index);          // "" when out of range
const char *Cmd_ArgsFrom(int index);     // the arguments from index on, joined by blanks
const char *Cmd_Args();                  // Cmd_ArgsFrom(1)
void Cmd_SplitLine(const char *text);    // makes the text the current command
void Cmd_JoinArgsToBuffer(char *buffer, int size);   // Cmd_Args() cut to size - 1
void Cmd_ArgToBuffer(int index, char *buffer, int size);

// A command that is neither a command nor a cvar is offered to these hooks (the game's server
// command hook, the client game's commands) in the order they were added, before it is unknown.
typedef qboolean (*cmdFallback_t)();
void Cmd_AddFallback(cmdFallback_t hook);
void Cmd_RemoveFallback(cmdFallback_t hook);
