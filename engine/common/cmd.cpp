// engine/common/cmd.cpp — the command buffer, the command table, the current command's
// arguments and the stock commands that belong to the command layer itself.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
enum {
    CBUF_MAX_TEXT = 128 * 1024,        // what may wait in the buffer
    CBUF_MAX_LINE = MAX_STRING_CHARS,  // one command line; longer ones are cut
    CBUF_MAX_COMMANDS_PER_FRAME = 100000,
    CBUF_MAX_NESTING = 64,             // commands that run text at once, inside each other
    CBUF_MAX_EXEC_DEPTH = 16,          // scripts exec'd from scripts exec'd from ...
};

// Scripts run from the buffer, not from the stack, so an exec'd script's text is followed by
// this line: when it comes up, that script has ended. No script can hold it (a DEL first).
const char kExecEndLine[] = "\x7f" "exec end";
// What exec adds to a script in the buffer: its line break, its end line and the line break after it.
constexpr size_t kExecOverhead = sizeof(kExecEndLine) + 2;
int execDepth = 0;             // exec'd scripts whose end line has not come up yet
bool execDepthReported = false;   // a chain of scripts too deep says so once

std::string cbufText;
std::string cbufNextPass;   // runs at the start of the next pass, ahead of the text and any wait
int cbufWaitFrames = 0;   // frames the rest of the buffer still waits
bool cbufWaitHit = false; // a "wait" ran: the running execution stops after it
int cbufNesting = 0;

struct command_t {
    std::string name;   // as registered
    xcommand_t function;
};
std::map<std::string, command_t> &Commands() {   // by lower-case name, so listings come sorted
    static std::map<std::string, command_t> commands;
    return commands;
}
std::vector<cmdFallback_t> fallbacks;

// The current command.
int cmdArgc = 0;
const char *cmdArgv[MAX_STRING_TOKENS];
char cmdTokens[BIG_INFO_STRING + MAX_STRING_TOKENS];
char cmdJoined[BIG_INFO_STRING];

std::string LowerName(const char *name) {
    std::string key(name ? name : "");
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// Finds the end of the first command line of text: a line break, or a ';' outside double
// quotes. A "//" outside quotes comments out the rest of its line, ';' included. Returns how
// many characters the line and its separator take; line gets the command without the comment.
size_t SplitFirstLine(const std::string &text, std::string &line) {
    bool quoted = false;
    size_t i = 0, end = std::string::npos;
    for (; i < text.size(); i++) {
        char c = text[i];
        if (c == '\n' || c == '\r')
            break;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == ';')
            break;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            end = i;
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                i++;
            break;
        }
    }
    if (end == std::string::npos)
        end = i;
    line.assign(text, 0, std::min<size_t>(end, CBUF_MAX_LINE - 1));
    return i < text.size() ? i + 1 : i;
}

void RunLine(const std::string &line) {
    if (line != kExecEndLine) {
        Cmd_ExecuteString(line.c_str());
        return;
    }
    if (execDepth > 0 && --execDepth == 0)
        execDepthReported = false;
}

// Runs the lines of text one after another; when a "wait" runs, the rest goes to the front of
// the buffer and waits there with it.
void RunLinesNow(std::string text) {
    std::string line;
    while (!text.empty()) {
        size_t used = SplitFirstLine(text, line);
        text.erase(0, used);
        RunLine(line);
        if (cbufWaitHit) {
            if (!text.empty())
                Cbuf_InsertText(text.c_str());
            return;
        }
    }
}

void Cmd_Exec_f() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("exec <filename> : execute a script file\n");
        return;
    }
    char name[MAX_QPATH];
    Q_strncpyz(name, Cmd_Arg(1), sizeof(name));
    COM_DefaultExtension(name, sizeof(name), ".cfg");
    if (execDepth >= CBUF_MAX_EXEC_DEPTH) {
        // A script that execs itself would otherwise fill the buffer a copy at a time.
        if (!execDepthReported)
            Com_PrintMessage("^1exec: %s not run: scripts exec each other more than %i deep\n", name,
                             CBUF_MAX_EXEC_DEPTH);
        execDepthReported = true;
        return;
    }
    // The stated size first: an entry that cannot fit the buffer is never inflated at all.
    const int stated = FS_ReadWholeFile(name, nullptr);
    if (stated < 0) {
        Com_PrintMessage("couldn't exec %s\n", name);
        return;
    }
    const size_t room = CBUF_MAX_TEXT - std::min<size_t>(CBUF_MAX_TEXT, cbufText.size());
    if (size_t(stated) + kExecOverhead > room) {
        Com_PrintMessage("^1exec: %s not run: its %i bytes do not fit in the command buffer (%zu free)\n", name,
                         stated, room);
        return;
    }
    void *buffer = nullptr;
    int length = FS_ReadWholeFile(name, &buffer);
    if (length < 0 || !buffer) {
        Com_PrintMessage("couldn't exec %s\n", name);
        return;
    }
    Com_PrintMessage("execing %s\n", name);
    std::string text(static_cast<const char *>(buffer), size_t(length));
    FS_FreeFile(buffer);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());   // a stray NUL ends the script
    text += "\n";
    text += kExecEndLine;
    const size_t before = cbufText.size();
    Cbuf_InsertText(text.c_str());
    if (cbufText.size() > before)
        execDepth++;   // its end line is in the buffer now
}

void Cmd_Echo_f() { Com_PrintMessage("%s\n", Cmd_Args()); }

void Cmd_Quit_f() { Com_RequestQuit(); }

// wait [frames]: the rest of the buffer runs that many frames later (one without a count).
void Cmd_Wait_f() {
    int frames = Cmd_ArgCount() > 1 ? atoi(Cmd_Arg(1)) : 1;
    cbufWaitFrames = frames > 0 ? frames : 1;
    cbufWaitHit = true;
}

// vstr <variable>: runs the cvar's text as commands.
void Cmd_Vstr_f() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("vstr <variablename> : execute a variable command\n");
        return;
    }
    cvar_t *var = Cvar_Find(Cmd_Arg(1));
    if (var)
        Cbuf_InsertText(var->string);
}

void Cmd_List_f() {
    const char *prefix = Cmd_Arg(1);
    int shown = 0;
    for (const auto &entry : Commands()) {
        if (prefix[0] && Q_stricmpn(entry.second.name.c_str(), prefix, int(strlen(prefix))))
            continue;
        Com_PrintMessage("%s\n", entry.second.name.c_str());
        shown++;
    }
    Com_PrintMessage("%i commands\n", shown);
}
}

// ---------------------------------------------------------------------------------------------
// The buffer.

void Cbuf_Init() {}

int Cbuf_MaxScriptBytes() { return int(CBUF_MAX_TEXT - kExecOverhead); }

void Cbuf_AddText(const char *text) {
    if (!text)
        return;
    size_t length = strlen(text);
    if (cbufText.size() + length > CBUF_MAX_TEXT) {
        Com_PrintMessage("^1Cbuf_AddText: overflow, %zu characters dropped\n", length);
        return;
    }
    cbufText += text;
}

void Cbuf_InsertText(const char *text) {
    if (!text)
        return;
    size_t length = strlen(text);
    if (cbufText.size() + length + 1 > CBUF_MAX_TEXT) {
        Com_PrintMessage("^1Cbuf_InsertText: overflow, %zu characters dropped\n", length);
        return;
    }
    // The line break keeps the inserted text from running into the command that followed.
    cbufText.insert(0, std::string(text) + "\n");
}

void Cbuf_ExecuteText(int when, const char *text) {
    switch (when) {
    case EXEC_NOW:
        if (!text || !text[0]) {
            Cbuf_Execute();
            return;
        }
        if (cbufNesting >= CBUF_MAX_NESTING) {
            Com_PrintMessage("^1Cbuf_ExecuteText: commands run each other %i deep; \"%.64s\" dropped\n",
                             CBUF_MAX_NESTING, text);
            return;
        }
        cbufNesting++;
        try {
            RunLinesNow(text);
        } catch (...) {
            cbufNesting--;
            throw;
        }
        cbufNesting--;
        return;
    case EXEC_INSERT:
        Cbuf_InsertText(text);
        return;
    case EXEC_APPEND:
        Cbuf_AddText(text);
        return;
    default:
        Com_RaiseError(ERR_FATAL, "Cbuf_ExecuteText: bad exec_when");
    }
}

void Cbuf_AddNextPassText(const char *text) {
    if (text)
        cbufNextPass += text;
}

void Cbuf_Execute() {
    if (!cbufNextPass.empty() && cbufNesting == 0) {
        std::string text;
        text.swap(cbufNextPass);
        RunLinesNow(text);
    }
    // A wait that ran outside a buffer run (text executed at once) counts from here.
    if (cbufWaitHit) {
        cbufWaitHit = false;
        cbufWaitFrames--;
    }
    if (cbufWaitFrames > 0) {
        cbufWaitFrames--;
        return;
    }
    if (cbufNesting >= CBUF_MAX_NESTING) {
        Com_PrintMessage("^1Cbuf_Execute: called %i deep inside itself; the buffer waits\n", CBUF_MAX_NESTING);
        return;
    }
    cbufNesting++;
    int executed = 0;
    std::string line;
    try {
        while (!cbufText.empty()) {
            // The line leaves the buffer before it runs, so the command may add to the buffer.
            size_t used = SplitFirstLine(cbufText, line);
            cbufText.erase(0, used);
            RunLine(line);
            if (cbufWaitHit) {
                cbufWaitHit = false;
                cbufWaitFrames--;
                break;
            }
            if (Com_QuitRequested())
                break;   // nothing after "quit" runs; the program is on its way out
            if (++executed >= CBUF_MAX_COMMANDS_PER_FRAME) {
                // A script that runs itself (exec or vstr in a loop) would never let the frame end.
                Com_PrintMessage("^1Cbuf_Execute: %i commands in one frame, a script runs itself; the command "
                                 "buffer was cleared\n", executed);
                Cbuf_Clear();
                break;
            }
        }
    } catch (...) {
        cbufNesting--;
        throw;
    }
    cbufNesting--;
}

void Cbuf_Clear() {
    cbufText.clear();
    cbufNextPass.clear();
    execDepth = 0;
    execDepthReported = false;
    cbufWaitFrames = 0;
    cbufWaitHit = false;
}

qboolean Cbuf_Pending() {
    return (!cbufText.empty() || !cbufNextPass.empty() || cbufWaitFrames > 0 || cbufWaitHit) ? qtrue : qfalse;
}

// ---------------------------------------------------------------------------------------------
// Commands.

void Cmd_Init() {
    static bool done = false;
    if (done)
        return;
    done = true;
    Cmd_AddCommand("exec", Cmd_Exec_f);
    Cmd_AddCommand("echo", Cmd_Echo_f);
    Cmd_AddCommand("quit", Cmd_Quit_f);
    Cmd_AddCommand("wait", Cmd_Wait_f);
    Cmd_AddCommand("vstr", Cmd_Vstr_f);
    Cmd_AddCommand("cmdlist", Cmd_List_f);
}

void Cmd_AddCommand(const char *name, xcommand_t function) {
    if (!name || !name[0])
        return;
    std::string key = LowerName(name);
    if (auto found = Commands().find(key); found != Commands().end()) {
        // A module started again (the client game at each level) registers its own commands
        // again under the same handler: nothing changes, so nothing is worth saying.
        if (found->second.function != function || !function)
            Com_PrintMessage("Cmd_AddCommand: %s already defined\n", name);
        return;
    }
    Commands()[key] = command_t{name, function};
}

void Cmd_DeleteCommand(const char *name) { Commands().erase(LowerName(name)); }

qboolean Cmd_Exists(const char *name) { return Commands().count(LowerName(name)) ? qtrue : qfalse; }

void Cmd_AddFallback(cmdFallback_t hook) {
    if (hook && std::find(fallbacks.begin(), fallbacks.end(), hook) == fallbacks.end())
        fallbacks.push_back(hook);
}

void Cmd_RemoveFallback(cmdFallback_t hook) {
    fallbacks.erase(std::remove(fallbacks.begin(), fallbacks.end(), hook), fallbacks.end());
}

void Cmd_ExecuteString(const char *text) {
    Cmd_SplitLine(text);
    if (cmdArgc == 0)
        return;
    auto it = Commands().find(LowerName(cmdArgv[0]));
    if (it != Commands().end() && it->second.function) {
        xcommand_t function = it->second.function;
        function();
        return;
    }
    if (Cvar_Command())
        return;
    for (cmdFallback_t hook : std::vector<cmdFallback_t>(fallbacks))
        if (hook())
            return;
    Com_PrintMessage("Unknown command \"%s\"\n", cmdArgv[0]);
}

// ---------------------------------------------------------------------------------------------
// Arguments.

void Cmd_SplitLine(const char *text) {
    cmdArgc = 0;
    if (!text)
        return;
    char *out = cmdTokens;
    char *const outEnd = cmdTokens + sizeof(cmdTokens);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const textEnd = p + strnlen(text, BIG_INFO_STRING - 1);

    while (cmdArgc < MAX_STRING_TOKENS) {
        while (p < textEnd && *p <= ' ')
            p++;
        if (p >= textEnd)
            return;
        if (p[0] == '/' && p + 1 < textEnd && p[1] == '/')
            return;   // a comment ends the line
        cmdArgv[cmdArgc++] = out;
        if (*p == '"') {
            p++;
            while (p < textEnd && *p != '"' && out < outEnd - 1)
                *out++ = char(*p++);
            if (p < textEnd && *p == '"')
                p++;
        } else {
            while (p < textEnd && *p > ' ' && *p != '"' && out < outEnd - 1) {
                if (p[0] == '/' && p + 1 < textEnd && p[1] == '/')
                    break;
                *out++ = char(*p++);
            }
        }
        *out++ = '\0';
        if (out >= outEnd)
            return;
    }
}

int Cmd_ArgCount() { return cmdArgc; }

const char *Cmd_Arg(int index) { return (index < 0 || index >= cmdArgc) ? "" : cmdArgv[index]; }

const char *Cmd_ArgsFrom(int index) {
    cmdJoined[0] = '\0';
    if (index < 0)
        index = 0;
    for (int i = index; i < cmdArgc; i++) {
        if (i > index)
            Q_strcat(cmdJoined, sizeof(cmdJoined), " ");
        Q_strcat(cmdJoined, sizeof(cmdJoined), cmdArgv[i]);
    }
    return cmdJoined;
}

const char *Cmd_Args() { return Cmd_ArgsFrom(1); }

void Cmd_JoinArgsToBuffer(char *buffer, int size) { Q_strncpyz(buffer, Cmd_Args(), size); }

void Cmd_ArgToBuffer(int index, char *buffer, int size) { Q_strncpyz(buffer, Cmd_Arg(index), size); }
