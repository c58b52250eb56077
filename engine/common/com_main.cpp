// engine/common/com_main.cpp — the engine's start from the command line and its frame.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
bool quitRequested = false;

// Puts an argument back into command text: one holding blanks or a ';' is quoted so it stays
// one argument and cannot end the command early.
std::string QuoteArgument(const char *arg) {
    bool needsQuotes = !arg[0];
    for (const char *p = arg; *p; p++)
        if ((unsigned char)*p <= ' ' || *p == ';')
            needsQuotes = true;
    std::string text;
    for (const char *p = arg; *p; p++)
        if (*p != '"')   // a quote could not be carried inside quotes anyway
            text += *p;
    return needsQuotes ? "\"" + text + "\"" : text;
}

struct commandLine_t {
    std::string dataDir;
    std::vector<std::string> pieces;   // each "+command args", without the '+'
};

commandLine_t ParseCommandLine(int argc, char **argv) {
    commandLine_t line;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i] ? argv[i] : "";
        if (!strcmp(arg, "--data-dir")) {
            if (i + 1 >= argc)
                Com_RaiseError(ERR_FATAL, "--data-dir needs a folder after it");
            line.dataDir = argv[++i];
            continue;
        }
        if (arg[0] == '+') {
            line.pieces.push_back(arg[1] ? QuoteArgument(arg + 1) : "");
            continue;
        }
        if (line.pieces.empty()) {
            Com_PrintMessage("Ignored command-line argument \"%s\"\n", arg);
            continue;
        }
        line.pieces.back() += " " + QuoteArgument(arg);
    }
    return line;
}

bool IsSetPiece(const std::string &piece) {
    Cmd_SplitLine(piece.c_str());
    return !Q_stricmp(Cmd_Arg(0), "set");
}
}

qboolean Com_QuitRequested() { return quitRequested ? qtrue : qfalse; }
void Com_RequestQuit() { quitRequested = true; }
void Com_ClearQuit() { quitRequested = false; }

void Com_Init(int argc, char **argv) {
    Sys_ElapsedMsec();   // fixes the clock's base
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Key_Init();

    commandLine_t line = ParseCommandLine(argc, argv);
    if (!line.dataDir.empty()) {
        Cvar_SetChecked("fs_basepath", line.dataDir.c_str(), qtrue);
        Cvar_SetChecked("fs_homepath", line.dataDir.c_str(), qtrue);
    }

    // "+set" lines come first: the file system reads its paths from cvars as it starts. They
    // are the command line's own, so they may set start-up-only cvars.
    for (const std::string &piece : line.pieces) {
        if (!IsSetPiece(piece))
            continue;
        if (Cmd_ArgCount() < 3) {
            Com_PrintMessage("usage: set <variable> <value>\n");
            continue;
        }
        std::string name = Cmd_Arg(1);
        Cvar_SetChecked(name.c_str(), Cmd_ArgsFrom(2), qtrue);
    }

    FS_InitFilesystem();

    for (const std::string &piece : line.pieces)
        if (!piece.empty() && !IsSetPiece(piece))
            Cbuf_AddText((piece + "\n").c_str());

    Com_SetFrameMsec(Sys_ElapsedMsec());
}

void Com_Frame() {
    Com_SetFrameMsec(Sys_ElapsedMsec());
    Cbuf_Execute();
}
