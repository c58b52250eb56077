// engine/common/cmd.h — the command buffer, console commands and the current command's arguments.
#pragma once
#include "shared/q_shared.h"

typedef void (*xcommand_t)();

// The command buffer: text waiting to run, one command a line or ';'.
void Cbuf_Init();
void Cbuf_AddText(const char *text);                 // append, run later
void Cbuf_ExecuteText(int when, const char *text);   // cbufExec_t
void Cbuf_Execute();                                 // run what is buffered; "wait" stops it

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
