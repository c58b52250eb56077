// The launcher: everything between the command line and the engine's start.
#include "host/launcher/sp_launcher.h"
#include "host/launcher/sp_identity.h"
#include "host/launcher/sp_import.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Takes the process from its command line to the point where the engine can start: it removes the
// launcher's own options, settles on a data root and sees that the retail data is there, importing
// it if needed. Launcher_Run drives this and answers -1 to go on or an exit code to stop, leaving
// the root and window mode in its result. It shortens the caller's argument list in place, so
// SP_BuildEngineCommandLine has to be given the list after that call. That function quotes what is
// left, then adds the window mode and a connect command parsed from a link.
static const char usageText[] =
    "Halvern Korvath SP \xE2\x80\x94 desktop launcher\n"
    "\n"
    "Usage: %s [options] [engine args...]\n"
    "\n"
    "Game data:\n"
    "  --data-dir <path>     data root (default $HALVERNSP_DATA_ROOT, else\n"
    "                        ${XDG_DATA_HOME:-$HOME/.local/share}/halvernsp)\n"
    "  --import              force the retail-data import/picker\n"
    "  --no-import           never ask; error out if the data is missing\n"
    "  --import-from <dir>   non-interactive import from a retail folder\n"
    "  --import-only         import and exit 0 without starting the engine\n"
    "\n"
    "Video:\n"
    "  --windowed            start windowed (default; r_fullscreen 0)\n"
    "  --fullscreen          start fullscreen (r_fullscreen 1)\n"
    "\n"
    "Exit codes of the import path: 0 ok, 2 cancelled, 3 invalid selection,\n"
    "4 no picker available.\n";

static const char noRootLine[] = "halvernsp: no usable data root. Pass --data-dir <path> or set HALVERNSP_DATA_ROOT.\n";

// An empty path means the option was not given. The flags start false through zero initialisation,
// but fullscreen needs an explicit -1 for "not given", since 0 already means windowed.
struct launcherOptions_t {
    char dataDir[LAUNCHER_PATH_SIZE];
    char importFrom[LAUNCHER_PATH_SIZE];
    bool forced, noImport, importOnly, help;
    int fullscreen;
};

// The size of out is not passed, so it must be a buffer of LAUNCHER_PATH_SIZE bytes.
static void CopyOption(char *out, const char *value) { snprintf(out, LAUNCHER_PATH_SIZE, "%s", value); }

static const char *NonEmptyEnv(const char *name) {
    const char *value = getenv(name);
    return (value && value[0]) ? value : nullptr;
}

// Reads the launcher's own options and compacts the rest in place; -1 to go on, else an exit code.
static int ParseOptions(int *argc, char **argv, launcherOptions_t &o) {
    // kept is the next free slot and never passes i, so no argument is overwritten before it is
    // read. For example, {prog, --windowed, +map, x} becomes {prog, +map, x} with a count of 3.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const char *arg = argv[i];
        if (!strcmp(arg, "--data-dir")) {
            if (i + 1 >= *argc) {
                fprintf(stderr, "halvernsp: --data-dir needs a path\n");
                return LAUNCHER_EXIT_INVALID;
            }
            CopyOption(o.dataDir, argv[++i]);
        } else if (!strncmp(arg, "--data-dir=", 11)) {
            // 11 is the length of "--data-dir=", as 14 is for "--import-from=" below. An empty
            // value leaves the field empty, which later counts as not given.
            CopyOption(o.dataDir, arg + 11);
        } else if (!strcmp(arg, "--import")) {
            o.forced = true;
        } else if (!strcmp(arg, "--no-import")) {
            o.noImport = true;
        } else if (!strcmp(arg, "--import-from")) {
            if (i + 1 >= *argc) {
                fprintf(stderr, "halvernsp: --import-from needs a directory\n");
                return LAUNCHER_EXIT_INVALID;
            }
            CopyOption(o.importFrom, argv[++i]);
        } else if (!strncmp(arg, "--import-from=", 14)) {
            CopyOption(o.importFrom, arg + 14);
        } else if (!strcmp(arg, "--import-only")) {
            o.importOnly = true;
        } else if (!strcmp(arg, "--fullscreen")) {
            o.fullscreen = 1;
        } else if (!strcmp(arg, "--windowed")) {
            o.fullscreen = 0;
        } else if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) {
            o.help = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    // Ends the shortened list with a null, which SP_BuildEngineCommandLine also stops at.
    argv[kept] = nullptr;
    *argc = kept;
    return -1;
}

// The first non-empty source wins. The option and HALVERNSP_DATA_ROOT name the root itself, while
// XDG_DATA_HOME and HOME name a parent that gets a subfolder appended. The result is still raw:
// Launcher_Run passes it through Launcher_ResolvePath before use.
static bool ChooseDataRoot(const launcherOptions_t &o, char *root) {
    const char *value;
    if (o.dataDir[0])
        snprintf(root, LAUNCHER_PATH_SIZE, "%s", o.dataDir);
    else if ((value = NonEmptyEnv("HALVERNSP_DATA_ROOT")))
        snprintf(root, LAUNCHER_PATH_SIZE, "%s", value);
    else if ((value = NonEmptyEnv("XDG_DATA_HOME")))
        snprintf(root, LAUNCHER_PATH_SIZE, "%s/halvernsp", value);
    else if ((value = NonEmptyEnv("HOME")))
        snprintf(root, LAUNCHER_PATH_SIZE, "%s/.local/share/halvernsp", value);
    else
        return false;
    return true;
}

// The retail folder is spelled "BaseKV"; the engine looks for "baseKV".
static void BridgeFolderCase(const char *root) {
    char lower[LAUNCHER_PATH_SIZE], upper[LAUNCHER_PATH_SIZE];
    struct stat st;
    if (!Launcher_JoinPath(lower, sizeof(lower), root, SP_BASEGAME) ||
        !Launcher_JoinPath(upper, sizeof(upper), root, SP_RETAIL_BASEGAME))
        return;
    // lstat makes even a dangling link count as an existing baseKV, so nothing already there is
    // touched. Where the file system ignores case, both spellings find the same folder and no link
    // is made.
    if (lstat(lower, &st) == 0 || stat(upper, &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (symlink(upper, lower) == 0)
        printf("  linked %s -> %s (retail BaseKV / engine baseKV case bridge)\n", lower, upper);
}

// Older launchers linked the whole folder; a real folder keeps saves and configuration here.
static void UpgradeFolderLink(const char *root) {
    char game[LAUNCHER_PATH_SIZE], data[LAUNCHER_PATH_SIZE];
    struct stat st;
    // lstat looks at the link itself; stat would follow it and a linked folder would pass for a
    // real one.
    if (!Launcher_JoinPath(game, sizeof(game), root, SP_BASEGAME) || lstat(game, &st) != 0 || !S_ISLNK(st.st_mode))
        return;
    // The data folder is looked up from the link's resolved target, so the path handed to
    // Launcher_InstallLinks does not run through the very link being replaced. A dangling link
    // gives null here and is left alone.
    char *resolved = realpath(game, nullptr);
    if (!resolved)
        return;
    bool found = stat(resolved, &st) == 0 && S_ISDIR(st.st_mode) &&
                 Launcher_FindDataFolder(resolved, data, sizeof(data));
    free(resolved);
    if (!found)
        return;
    printf("  upgrading %s from a folder symlink to a real directory\n", game);
    printf("  (per-file symlinks; saves/config now stay in %s)\n", root);
    if (Launcher_InstallLinks(root, data) != 0)
        fprintf(stderr, "import: could not upgrade %s; keeping the old folder symlink\n", game);
}

static int FinishAfterImport(const launcherOptions_t &o) {
    fflush(stdout);
    return o.importOnly ? LAUNCHER_EXIT_OK : -1;
}

static int ImportFrom(const char *root, const launcherOptions_t &o) {
    char source[LAUNCHER_PATH_SIZE];
    snprintf(source, sizeof(source), "%s", o.importFrom);
    if (!Launcher_ResolvePath(source, sizeof(source))) {
        fprintf(stderr, "halvernsp: bad --import-from path: %s\n", o.importFrom);
        return LAUNCHER_EXIT_INVALID;
    }
    printf("importing retail data from %s into %s\n", source, root);
    fflush(stdout);
    struct stat st;
    int status;
    // A folder is imported as a whole; a single regular file goes through the copy path as a list
    // of one.
    if (stat(source, &st) == 0 && S_ISDIR(st.st_mode)) {
        status = Launcher_ImportFolder(root, source);
    } else if (stat(source, &st) == 0 && S_ISREG(st.st_mode)) {
        const char *files[] = { source };
        status = Launcher_CopyFiles(root, files, 1);
    } else {
        fprintf(stderr, "halvernsp: --import-from path does not exist: %s\n", source);
        return LAUNCHER_EXIT_INVALID;
    }
    if (status != 0)
        return LAUNCHER_EXIT_INVALID;
    // A successful import step does not prove the set is complete, for instance after copying just
    // one file, so the root is checked again before success is reported.
    char missing[512];
    if (!Launcher_CheckDataRoot(root, missing, sizeof(missing))) {
        fprintf(stderr, "halvernsp: import incomplete (missing: %s)\n", missing);
        return LAUNCHER_EXIT_INVALID;
    }
    printf("import complete: %s/baseKV\n", root);
    return FinishAfterImport(o);
}

int Launcher_Run(int *argc, char ***argv, LauncherResult *result) {
    if (!result || !argc || !argv || !*argv)
        return LAUNCHER_EXIT_INVALID;
    // The result gets defined values before anything can fail, so early returns leave an empty
    // root and a mode of -1.
    result->dataRoot[0] = '\0';
    result->fullscreen = -1;

    launcherOptions_t o = {};
    o.fullscreen = -1;
    const char *program = (*argc > 0 && (*argv)[0]) ? (*argv)[0] : "halvernsp";
    int status = ParseOptions(argc, *argv, o);
    if (status >= 0)
        return status;
    if (o.help) {
        // The usage text is the format string itself: it must keep exactly one %s, and a literal
        // percent sign in it would have to be doubled.
        printf(usageText, program);
        fflush(stdout);
        return LAUNCHER_EXIT_OK;
    }

    char root[LAUNCHER_PATH_SIZE];
    if (!ChooseDataRoot(o, root)) {
        fprintf(stderr, "halvernsp: cannot determine the data root: set HALVERNSP_DATA_ROOT or "
                        "HOME/XDG_DATA_HOME, or pass --data-dir.\n");
        fputs(noRootLine, stderr);
        return LAUNCHER_EXIT_INVALID;
    }
    if (!Launcher_ResolvePath(root, sizeof(root))) {
        fputs(noRootLine, stderr);
        return LAUNCHER_EXIT_INVALID;
    }
    snprintf(result->dataRoot, sizeof(result->dataRoot), "%s", root);
    result->fullscreen = o.fullscreen;

    // Order matters: a link just made by the bridge is seen by the upgrade in the same run, and
    // both come before the completeness check so that it sees the final layout.
    BridgeFolderCase(root);
    UpgradeFolderLink(root);

    char missing[512];
    bool complete = Launcher_CheckDataRoot(root, missing, sizeof(missing)) == 1;
    // An explicit source comes first: it imports even when the data is complete or --no-import was
    // given.
    if (o.importFrom[0])
        return ImportFrom(root, o);
    if (complete && !o.forced) {
        printf("data root: %s (retail data OK)\n", root);
        fflush(stdout);
        return o.importOnly ? LAUNCHER_EXIT_OK : -1;
    }
    // Reached only when --import was given too, as complete data without it has returned above;
    // --no-import wins.
    if (o.noImport && complete)
        return -1;
    if (o.noImport) {
        fprintf(stderr, "halvernsp: --no-import was given but the retail data is missing from %s/baseKV "
                        "(missing: %s).\n", root, missing);
        Launcher_PrintInstructions(root);
        if (missing[0])
            printf("\nStill missing: %s\n", missing);
        printf("\n");
        fflush(stdout);
        fflush(stderr);
        return LAUNCHER_EXIT_INVALID;
    }
    // This returns 0 only once the data is complete, so no second check is needed.
    status = Launcher_InteractiveImport(root);
    if (status != LAUNCHER_EXIT_OK)
        return status;
    return FinishAfterImport(o);
}

// ---------------------------------------------------------------------------------------------

static bool IsHostCharacter(char c) {
    // The accepted host later enters the command line unquoted, so blanks, quotes and ';' have to
    // be refused here. Colons and brackets allow ports and IPv6 literals. The cast keeps bytes
    // above 127 from reaching isalnum as negative values, which is undefined.
    return isalnum((unsigned char)c) || c == '-' || c == '.' || c == ':' || c == '[' || c == ']';
}

char *Sys_ParseProtocolUri(const char *uri) {
    static const char scheme[] = "ahkv:";
    static const char command[] = "connect/";
    if (!uri || strncmp(uri, scheme, sizeof(scheme) - 1) != 0) {
        printf("Sys_ParseProtocolUri: unsupported protocol.\n");
        return nullptr;
    }
    const char *rest = uri + sizeof(scheme) - 1;
    if (!strncmp(rest, "//", 2))
        rest += 2;
    printf("Sys_ParseProtocolUri: %s\n", rest);
    if (strncmp(rest, command, sizeof(command) - 1) != 0) {
        printf("Sys_ParseProtocolUri: unsupported command.\n");
        return nullptr;
    }
    const char *host = rest + sizeof(command) - 1;
    if (!host[0] || host[0] == '?') {
        printf("Sys_ParseProtocolUri: missing argument.\n");
        return nullptr;
    }
    size_t length = strcspn(host, "?");
    for (size_t i = 0; i < length; ++i) {
        if (!IsHostCharacter(host[i])) {
            printf("Sys_ParseProtocolUri: hostname contains unsupported character.\n");
            return nullptr;
        }
    }
    // 9 is the 8 characters of "connect " plus the terminator: a host of 13 characters needs 22
    // bytes.
    char *out = static_cast<char *>(malloc(length + 9));
    if (out)
        snprintf(out, length + 9, "connect %.*s", int(length), host);
    return out;
}

// Puts an argument into the command line as one word: one that is empty or holds a blank, a
// control character or a ';' is quoted, so it can neither split nor end its command. A quote of
// its own is dropped, since it could not be carried inside the quotes, and a control character
// becomes a blank (a line break ends a command even inside quotes).
static std::string QuoteArgument(const char *arg) {
    bool needsQuotes = !arg[0];
    std::string text;
    for (const char *p = arg; *p; ++p) {
        // Compared as unsigned, so UTF-8 bytes above 127 are not taken for control characters.
        if ((unsigned char)*p <= ' ' || *p == ';')
            needsQuotes = true;
        if (*p != '"')
            text += (unsigned char)*p < ' ' ? ' ' : *p;
    }
    return needsQuotes ? "\"" + text + "\"" : text;
}

// Joins the arguments with blanks: {prog, +map, "a b"} with fullscreen 1 gives +map "a b" +set
// r_fullscreen 1. Any mode other than 0 or 1 adds no setting.
std::string SP_BuildEngineCommandLine(int argc, char **argv, int fullscreen) {
    std::string line;
    char *uriCommand = nullptr;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (!strcmp(argv[i], "--uri")) {
            if (i + 1 < argc && argv[i + 1])
                uriCommand = Sys_ParseProtocolUri(argv[i + 1]);
            // Parsing stops at --uri, so arguments after its value do not reach the engine.
            break;
        }
        line += QuoteArgument(argv[i]) + " ";
    }
    if (fullscreen == 0 || fullscreen == 1)
        line += fullscreen ? "+set r_fullscreen 1 " : "+set r_fullscreen 0 ";
    if (uriCommand) {
        // Added without quotes because "connect" and the host must stay two words.
        line += std::string("+") + uriCommand;
        free(uriCommand);
    }
    return line;
}
