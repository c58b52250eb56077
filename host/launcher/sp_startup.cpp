// Engine start-up, configuration, the retail pak test, the process-id file and the frame.
#include "host/launcher/sp_startup.h"
#include "host/launcher/sp_crash.h"
#include "host/launcher/sp_identity.h"
#include "host/launcher/sp_import.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/common/net.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

// The engine's checksums of the four retail paks. Not known to this build: every entry skips
// its comparison, so only a missing pak is noticed.
static const retailPakSum_t retailPakSums[4] = { { false, 0 }, { false, 0 }, { false, 0 }, { false, 0 } };

// Controller defaults of a first start, appended as one text.
static const char controllerDefaults[] =
    "seta in_joystick 1\n"
    "seta in_joystickUseAnalog 1\n"
    "seta joy_threshold 0.15\n"
    "seta j_forward -0.004\n"
    "seta j_side 0.004\n"
    "seta j_pitch 0.0055\n"
    "seta j_yaw -0.0075\n";

// Com_ExecStartupConfigs turns each row into a line such as bind PAD0_A "+moveup" and appends it
// to controllerDefaults, so the names here must be ones the bind command takes. Both columns go in
// unescaped: a quote inside a command would end the argument early.
static const struct {
    const char *key, *command;
} controllerBinds[] = {
    { "PAD0_LEFTSTICK_UP", "+forward" },     { "PAD0_LEFTSTICK_DOWN", "+back" },
    { "PAD0_LEFTSTICK_LEFT", "+moveleft" },  { "PAD0_LEFTSTICK_RIGHT", "+moveright" },
    { "PAD0_RIGHTSTICK_UP", "+lookup" },     { "PAD0_RIGHTSTICK_DOWN", "+lookdown" },
    { "PAD0_RIGHTSTICK_LEFT", "+left" },     { "PAD0_RIGHTSTICK_RIGHT", "+right" },
    { "PAD0_RIGHTTRIGGER", "+attack" },      { "PAD0_LEFTTRIGGER", "+altattack" },
    { "PAD0_RIGHTSHOULDER", "weapnext" },    { "PAD0_LEFTSHOULDER", "weapprev" },
    { "PAD0_A", "+moveup" },                 { "PAD0_B", "+movedown" },
    { "PAD0_X", "+use" },                    { "PAD0_Y", "weapnext" },
    { "PAD0_RIGHTSTICK_CLICK", "+zoom" },    { "PAD0_DPAD_UP", "+button2" },
    { "PAD0_DPAD_DOWN", "+button3" },        { "PAD0_DPAD_LEFT", "weapprev" },
    { "PAD0_DPAD_RIGHT", "weapnext" },       { "PAD0_START", "togglemenu" },
    { "PAD0_BACK", "+info" },
};

// Copies, so the caller's buffers may go after the setter returns. A null path is stored as empty
// and the getters never return null. A pointer from a getter holds only until the next call of its
// setter.
static std::string binaryPath, installDir, homeOverride;
// Filled once by StartEngine and kept, since it is walked several times: for the safe test, for
// the two rounds of sets and for the commands queued at the end.
static std::vector<std::string> startupPieces;
// fullyStarted turns true as the last act of StartEngine. Until then no changed configuration is
// saved by Com_SaveConfigIfChanged and Com_Shutdown leaves the process-id file in place.
static bool fullyStarted, safeMode;
// The folder whose process-id file this run last wrote with success. Empty means there is none to
// remove at the end.
static std::string pidGameFolder;
// One shared table, handed out by reference. The host must fill in the start-up hooks before
// Com_Startup, because StartEngine skips a null one and does not come back to it.
static comFrameHooks_t frameHooks;
comFrameHooks_t &Com_FrameHooks() { return frameHooks; }

void Sys_SetBinaryPath(const char *path) { binaryPath = path ? path : ""; }
const char *Sys_BinaryPath() { return binaryPath.c_str(); }
void Sys_SetDefaultInstallDir(const char *path) { installDir = path ? path : ""; }
const char *Sys_DefaultInstallDir() { return installDir.c_str(); }
void Sys_SetHomeDirOverride(const char *path) { homeOverride = path ? path : ""; }
const char *Sys_HomeDirOverride() { return homeOverride.c_str(); }
qboolean Com_FullyStarted() { return fullyStarted ? qtrue : qfalse; }

// ---------------------------------------------------------------------------------------------
// Dialogs.

static dialogHandler_t dialogHandler;
void Sys_SetDialogHandler(dialogHandler_t handler) { dialogHandler = handler; }

dialogResult_t Sys_ShowDialog(dialogKind_t kind, const char *title, const char *text) {
    if (dialogHandler)
        return dialogHandler(kind, title, text);
    // A yes/no question has no flag of its own here and is shown with the information icon.
    Uint32 flags = kind == DT_ERROR ? SDL_MESSAGEBOX_ERROR : kind == DT_WARNING ? SDL_MESSAGEBOX_WARNING
                                                                                : SDL_MESSAGEBOX_INFORMATION;
    if (kind != DT_YES_NO) {
        // A notice needs no answer, so a box that cannot be shown still yields DR_OK once its text
        // is on standard error.
        if (SDL_ShowSimpleMessageBox(flags, title, text, nullptr) != 0)
            fprintf(stderr, "%s: %s\n", title, text);
        return DR_OK;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, DR_YES, "Yes" },
        { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, DR_NO, "No" },
    };
    const SDL_MessageBoxData box = { flags, nullptr, title, text, 2, buttons, nullptr };
    // SDL may report a value that is no button's id when the box is closed another way. Only
    // DR_YES counts as consent; whatever else comes back is turned into DR_NO at the end.
    int pressed = DR_NO;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No window system: the question cannot be asked, so the answer is the safe "no".
        fprintf(stderr, "%s: %s\n", title, text);
        return DR_NO;
    }
    return pressed == DR_YES ? DR_YES : DR_NO;
}

// ---------------------------------------------------------------------------------------------
// The command line.

std::vector<std::string> Com_SplitCommandLine(const char *commandLine) {
    // A word starting with '+' opens a new piece and the words after it join that piece with one
    // space: "+set x 1 +map test" gives "set x 1" and "map test". Words ahead of the first '+'
    // have no piece to join and are reported and dropped.
    std::vector<std::string> pieces;
    const char *p = commandLine ? commandLine : "";
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        // One word, a quoted stretch kept with its quotes so the command reader sees one argument.
        std::string word;
        // Blanks inside quotes do not end the word, so in +say "a +b" the +b stays text and opens
        // no piece. A quote that is never closed runs to the end of the line.
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            word += *p;
        }
        // The word holds at least one character here, because blanks were skipped and the end was
        // tested. A lone "+" opens an empty piece, and the next word then joins it without a
        // leading space: "+ map test" gives "map test".
        if (word[0] == '+')
            pieces.push_back(word.substr(1));
        else if (!pieces.empty())
            pieces.back() += (pieces.back().empty() ? "" : " ") + word;
        else
            Com_PrintMessage("Ignored command-line argument \"%s\"\n", word.c_str());
    }
    // The command reader takes a line of at most BIG_INFO_STRING - 1 characters and would cut a
    // longer one without a word: such a command is refused whole, the others still run.
    for (auto it = pieces.begin(); it != pieces.end();) {
        // Strictly less, which leaves room for the terminating zero in a buffer of BIG_INFO_STRING
        // characters.
        if (it->size() < BIG_INFO_STRING) {
            ++it;
            continue;
        }
        Com_PrintMessage("^3Ignored a command-line command of %zu characters (at most %d): +%.32s...\n", it->size(),
                         BIG_INFO_STRING - 1, it->c_str());
        // erase returns the piece after the removed one, so the iterator must not be advanced as
        // well or that piece would go unchecked.
        it = pieces.erase(it);
    }
    return pieces;
}

// Splitting the piece replaces the command reader's current arguments, and ApplyStartupSets relies
// on that: after this call it reads the same piece through Cmd_ArgCount, Cmd_Arg and Cmd_ArgsFrom.
// The word is returned as a copy and outlives the next split.
static std::string FirstWord(const std::string &piece) {
    Cmd_SplitLine(piece.c_str());
    return Cmd_Arg(0);
}

// The command line's "set" pieces; they are its own, so they may set start-up-only cvars.
static void ApplyStartupSets() {
    for (const std::string &piece : startupPieces) {
        if (Q_stricmp(FirstWord(piece).c_str(), "set") != 0)
            continue;
        if (Cmd_ArgCount() < 3) {
            Com_PrintMessage("usage: set <variable> <value>\n");
            continue;
        }
        std::string name = Cmd_Arg(1);
        // All words from the third on make up the value, so "+set name a b" stores "a b".
        Cvar_SetChecked(name.c_str(), Cmd_ArgsFrom(2), qtrue);
    }
}

// ---------------------------------------------------------------------------------------------
// Configuration.

// A configuration file that exec refuses (longer than the command buffer holds) is kept as it
// is: writing this start's settings over it would replace every setting and bind in it with
// the defaults.
static bool configUnread = false;

// Must run ahead of each exec of SP_CONFIG_FILE, as Com_SaveConfigFile trusts the flag. With a
// null buffer the read only yields the size; a missing file yields a negative one, which leaves
// the flag false and lets a new file be written. The flag is worked out afresh for each game
// folder, so an oversized file in one does not block saving in the next.
static void NoteWhetherTheConfigRuns() {
    const int stated = FS_ReadWholeFile(SP_CONFIG_FILE, nullptr);
    configUnread = stated > Cbuf_MaxScriptBytes();
    if (configUnread)
        Com_PrintMessage("^1%s is %i bytes, more than a script may be (%i): it is not run, and it is kept as it is\n",
                         SP_CONFIG_FILE, stated, Cbuf_MaxScriptBytes());
}

// Later files override earlier ones: default.cfg, then the saved configuration, then the autoexec
// file. Each exec is followed by Cbuf_Execute so that the text it queued has run before the next
// file is looked at.
void Com_ExecStartupConfigs() {
    Cbuf_ExecuteText(EXEC_NOW, "exec default.cfg\n");
    Cbuf_Execute();
    // In safe mode only default.cfg counts. The player's files are not run and the controller
    // defaults are not added either.
    if (safeMode)
        return;
    NoteWhetherTheConfigRuns();
    Cbuf_ExecuteText(EXEC_NOW, "exec " SP_CONFIG_FILE "\n");
    Cbuf_Execute();
    Cbuf_ExecuteText(EXEC_NOW, "exec " SP_AUTOEXEC_FILE "\n");
    Cbuf_Execute();
    // in_desktopDefaults records whether the controller defaults were given already. At 0 they are
    // appended once, after the player's files, and so replace what those bound to the same keys;
    // at 1 or more the player's own changes are left alone.
    if (Cvar_IntValue("in_desktopDefaults") <= 0) {
        std::string text = controllerDefaults;
        for (const auto &bind : controllerBinds)
            text += std::string("bind ") + bind.key + " \"" + bind.command + "\"\n";
        Cbuf_AddText(text.c_str());
        Cbuf_Execute();
        // Registered with CVAR_ARCHIVE before it becomes 1, so that the 1 is saved with the
        // configuration and the next start skips this block.
        Cvar_Get("in_desktopDefaults", "0", CVAR_ARCHIVE);
        Cvar_SetChecked("in_desktopDefaults", "1", qtrue);
    }
}

// Binds and archived cvars are gathered into one text before the file is touched. Both refusals
// return ahead of the write, so the file on disk stays as it was.
void Com_SaveConfigFile(const char *name) {
    if (configUnread && !Q_stricmp(name, SP_CONFIG_FILE)) {
        Com_PrintMessage("^1%s not written: the one there could not be run at start and is kept\n", name);
        return;
    }
    static const char header[] = "// generated by quake, do not modify\n";
    const std::string text = header + Key_BindingsText() + Cvar_ArchivedText();
    // The next start runs the file through exec: one it would refuse is never written.
    if (text.size() > size_t(Cbuf_MaxScriptBytes())) {
        Com_PrintMessage("^1%s not written: its %zu bytes are more than a script may be (%i); the last one is kept\n",
                         name, text.size(), Cbuf_MaxScriptBytes());
        return;
    }
    if (FS_WriteFile(name, text.data(), int(text.size())) < 0)
        Com_PrintMessage("Couldn't write %s.\n", name);
}

// Before the end of start-up this returns without clearing the changed mark, so a change made by
// then is still written in the first frame.
void Com_SaveConfigIfChanged() {
    if (!fullyStarted || !Cvar_ArchiveChanged())
        return;
    // Cleared ahead of the save, whatever its outcome. A refused or failed write is thus reported
    // once and tried again only after another archived cvar changes, not in every frame.
    Cvar_ClearArchiveChanged();
    Com_SaveConfigFile(SP_CONFIG_FILE);
}

// The game folder fs_game asks for, as the file system would take it.
static std::string WantedGameFolder() {
    const cvar_t *game = Cvar_Find("fs_game");
    return game && game->string[0] ? game->string : "baseKV";
}

// Rebuilds the search path when fs_game names another game folder than the running one. The
// old folder's configuration is written first (it would otherwise land in the new folder and
// replace that folder's own). A folder without default.cfg is refused: the last working one
// comes back and the player is told.
bool FS_ConditionalRestart() {
    // The comparison ignores case, so a name that differs only in case rebuilds nothing.
    if (!FS_Initialized() || !Q_stricmp(WantedGameFolder().c_str(), FS_CurrentGameFolder()))
        return false;
    // Copied now, because FS_CurrentGameFolder names the new folder once the file system has been
    // set up again.
    const std::string oldFolder = FS_CurrentGameFolder();
    Com_SaveConfigIfChanged();
    FS_InitFilesystem();
    if (FS_ReadWholeFile("default.cfg", nullptr) < 0) {
        // The cvar goes back first, since the second FS_InitFilesystem picks its folder from it.
        // If even the old folder has no default.cfg any more there is nothing to return to, and
        // the error is fatal instead of a drop to the menu.
        Cvar_Assign("fs_game", oldFolder.c_str());
        FS_InitFilesystem();
        if (FS_ReadWholeFile("default.cfg", nullptr) < 0)
            Com_RaiseError(ERR_FATAL, "Couldn't load default.cfg");
        Com_RaiseError(ERR_DROP, "Invalid game folder");
    }
    FS_CheckRetailPaks();
    const std::string newFolder = FS_CurrentGameFolder();
    // A name the file system refused names the folder it used instead.
    if (Q_stricmp(WantedGameFolder().c_str(), newFolder.c_str()) != 0)
        Cvar_Assign("fs_game", newFolder.c_str());
    // When a refused name led back to the old folder, the search path was rebuilt but there is no
    // process-id file to move and no other configuration to run. The function still returns true.
    if (Q_stricmp(oldFolder.c_str(), newFolder.c_str()) != 0) {
        Sys_RemovePidFile(oldFolder.c_str());
        Sys_WritePidFile(newFolder.c_str());
        if (!safeMode) {
            // The size test comes before the exec is queued, so a save made before the queue runs
            // already respects an oversized file in the new folder. The exec itself waits for the
            // next Cbuf_Execute.
            NoteWhetherTheConfigRuns();
            Cbuf_AddText("exec " SP_CONFIG_FILE "\n");
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Retail paks.

bool SP_CheckRetailPakList(const fsPakInfo_t *paks, int count, const retailPakSum_t table[4], std::string *missing) {
    bool found[4] = {};
    for (int i = 0; i < count; ++i) {
        const fsPakInfo_t &pak = paks[i];
        // Stays -1 unless the name is exactly pak0 to pak3 in any case: "PAK2" gives 2, while
        // "pak4" and "pak01" give -1.
        int digit = -1;
        if (!Q_stricmpn(pak.baseName, "pak", 3) && pak.baseName[3] >= '0' && pak.baseName[3] <= '3' && !pak.baseName[4])
            digit = pak.baseName[3] - '0';
        if (digit >= 0 && !Q_stricmp(pak.gameFolder, SP_BASEGAME)) {
            // Marked as found before the checksum is compared: a wrong checksum brings a warning,
            // and only absence makes the result false.
            found[digit] = true;
            if (!table[digit].known || table[digit].checksum == pak.checksum)
                continue;
            if (digit == 0)
                Com_PrintMessage("\n\n**************************************************\n"
                                 "WARNING: baseKV/pak0.pk3 is present but its checksum (%u)\n"
                                 "is not correct. Please re-copy pak0.pk3 from your\n"
                                 "legitimate KV CDROM.\n"
                                 "**************************************************\n\n\n", pak.checksum);
            else
                Com_PrintMessage("\n\n**************************************************\n"
                                 "WARNING: pak%d.pk3 is present but its checksum (%u)\n"
                                 "is not correct. Please copy the .pk3 files from\n"
                                 "Korvath patches 1.1 and 1.2 to the baseKV directory.\n"
                                 "**************************************************\n\n\n", digit, pak.checksum);
            continue;
        }
        // Reached by paks with another name or in another game folder. One whose checksum equals a
        // known table entry is a retail pak in the wrong place; it draws a warning but does not
        // count as found.
        for (int entry = 0; entry < 4; ++entry)
            if (table[entry].known && table[entry].checksum == pak.checksum)
                Com_PrintMessage("\n\n**************************************************\n"
                                 "WARNING: %s is renamed pak file %s%cpak%d.pk3\n"
                                 "Running in standalone mode won't work\n"
                                 "Please rename, or remove this file\n"
                                 "**************************************************\n\n\n",
                                 pak.osPath, SP_BASEGAME, '/', entry);
    }
    // Emptied first, as the return value is read from it: text left by the caller would make a
    // complete set look incomplete.
    missing->clear();
    for (int digit = 0; digit < 4; ++digit)
        if (!found[digit])
            *missing += std::string(missing->empty() ? "" : ", ") + SP_BASEGAME "/" + sp_pakNames[digit];
    return missing->empty();
}

void FS_CheckRetailPaks() {
    const int loaded = FS_LoadedPakCount();
    std::vector<fsPakInfo_t> paks(static_cast<size_t>(loaded > 0 ? loaded : 0));
    int count = 0;
    for (fsPakInfo_t &pak : paks)
        if (FS_LoadedPakInfo(count, &pak))
            ++count;
    std::string missing;
    if (!SP_CheckRetailPakList(paks.data(), count, retailPakSums, &missing))
        Com_RaiseError(ERR_FATAL, "FS_CheckRetailPaks: the retail data is incomplete; missing %s", missing.c_str());
}

// ---------------------------------------------------------------------------------------------
// The process-id file.

bool SP_ProcessIsRunning(long pid) {
    // Only a positive number names one process; 0 and negatives would probe process groups.
    if (pid <= 0)
        return false;
    // A process we may not signal still runs.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

static bool PidFilePath(const char *gameFolder, char *out, size_t size) {
    char home[LAUNCHER_PATH_SIZE];
    Cvar_StringValueToBuffer("fs_homepath", home, sizeof(home));
    if (!home[0])
        return false;
    // snprintf returns the length it needed, so a path that did not fit gives false and no cut-off
    // path is ever opened or deleted.
    return snprintf(out, size, "%s/%s/%s", home, gameFolder, SP_PID_FILE) < int(size);
}

// True when the file names no running process: the last run did not end properly.
static bool LastRunEndedBadly(const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    // No file is the normal case after a clean end, because Com_Shutdown removes it.
    if (fd < 0)
        return false;
    char text[64];
    // One byte less than the buffer, which leaves room for the zero that strtol needs. A failed
    // read returns a negative count and is ended at index 0.
    ssize_t n = read(fd, text, 63);
    close(fd);
    text[n > 0 ? n : 0] = '\0';
    char *end = nullptr;
    long pid = strtol(text, &end, 10);
    // A file that is empty or does not start with a number also counts as a bad end. A number that
    // belongs to a running process does not: another copy of the program may hold the file.
    if (n <= 0 || end == text)
        return true;
    return !SP_ProcessIsRunning(pid);
}

void Sys_WritePidFile(const char *gameFolder) {
    char path[LAUNCHER_PATH_SIZE];
    if (!PidFilePath(gameFolder, path, sizeof(path)))
        return;
    // The old number must be read before fopen with "w" empties the file.
    bool abnormal = LastRunEndedBadly(path);
    std::string folder(path, strrchr(path, '/'));
    if (!Launcher_MakeDirs(folder.c_str()))
        return;
    FILE *f = fopen(path, "w");
    if (!f) {
        Com_PrintMessage("^3Couldn't write %s.\n", path);
    } else {
        fprintf(f, "%ld", (long)getpid());
        fclose(f);
        // Remembered only after the file could be opened, so that Com_Shutdown removes a file this
        // run wrote.
        pidGameFolder = gameFolder;
    }
    if (!abnormal)
        return;
    char description[MAX_QPATH];
    Q_strncpyz(description, gameFolder, sizeof(description));
    Q_CleanStr(description);
    char text[1024];
    Com_sprintf(text, sizeof(text),
                "The last time %s ran, it didn't exit properly. This may be due to inappropriate video "
                "settings. Would you like to start with \"safe\" video settings?", description);
    // CreateIdentityCvars makes com_abnormalExit read-only, hence the forced set. It must have run
    // before this function for the cvar to exist with its flags.
    if (Sys_ShowDialog(DT_YES_NO, "Abnormal Exit", text) == DR_YES)
        Cvar_SetChecked("com_abnormalExit", "1", qtrue);
}

void Sys_RemovePidFile(const char *gameFolder) {
    char path[LAUNCHER_PATH_SIZE];
    if (PidFilePath(gameFolder, path, sizeof(path)))
        unlink(path);
}

// One step of the end; an error raised inside it is reported and the end goes on.
static void RunShutdownStep(void (*step)()) {
    if (!step)
        return;
    // The catch is per step, so an error while the game library shuts down does not keep the
    // client from closing its window and sound.
    try {
        step();
    } catch (const comError_t &error) {
        fprintf(stderr, "Error during shutdown: %s\n", error.what());
    }
}

void Com_Shutdown(int status) {
    static bool subsystemsDown;
    if (!subsystemsDown) {
        // Set before the steps run: a step that itself ends in Sys_Terminate comes back here and
        // must not start the shutdown again.
        subsystemsDown = true;
        RunShutdownStep(frameHooks.gameShutdown);
        RunShutdownStep(frameHooks.clientShutdown);
    }
    // With any other status, or before start-up was complete, the file stays behind. The next
    // start then finds a number without a process and offers the safe video settings.
    if (fullyStarted && (status == 0 || status == 1) && !pidGameFolder.empty())
        Sys_RemovePidFile(pidGameFolder.c_str());
    fflush(stdout);
    fflush(stderr);
}

void Sys_Terminate(int status) {
    Com_Shutdown(status);
    exit(status);
}

// ---------------------------------------------------------------------------------------------
// Start-up.

static int EngineClockNow() { return Sys_ElapsedMsec(); }
static void EngineClockSleep(int msec) {
    if (NET_Sleep(msec))
        return;   // waited on the network sockets
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec ts = { msec / 1000, long(msec % 1000) * 1000000L };
    // A signal ends nanosleep early and leaves the rest of the time in ts, so the next round
    // sleeps only what remains.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
static frameClock_t frameClock = { EngineClockNow, EngineClockSleep };

void Com_SetFrameClock(const frameClock_t &clock) {
    // Each member falls back on its own, so a test can replace the time and keep the real sleep,
    // or the other way round.
    frameClock.now = clock.now ? clock.now : EngineClockNow;
    frameClock.sleep = clock.sleep ? clock.sleep : EngineClockSleep;
}


// eventTime is when the current frame took its events and previousEventTime the same for the frame
// before; their difference is the frame's length. frameBias carries the timing error from frame to
// frame.
static int eventTime, previousEventTime, frameBias, frameCount;

// Such a piece switches safe mode on and is then held back from the command queue, so neither word
// is run as a command.
static bool IsSafePiece(const std::string &piece) {
    std::string word = FirstWord(piece);
    return !Q_stricmp(word.c_str(), "safe") || !Q_stricmp(word.c_str(), "cvar_restart");
}

static void CreateIdentityCvars() {
    char version[256];
    Com_sprintf(version, sizeof(version), "%s %s %s", SP_VERSION_TEXT, SP_PLATFORM_TEXT, __DATE__);
    Cvar_Get("version", version, CVAR_ROM | CVAR_SERVERINFO);
    Cvar_Get("com_basegame", SP_BASEGAME, CVAR_INIT);
    cvar_t *home = Cvar_Get("com_homepath", SP_HOMEPATH_NAME, CVAR_INIT | CVAR_PROTECTED);
    if (!home->string[0])
        Cvar_SetChecked("com_homepath", SP_HOMEPATH_NAME, qtrue);
    Cvar_Get("com_gamename", SP_GAMENAME, CVAR_SERVERINFO | CVAR_INIT);
    Cvar_Get("com_protocol", SP_PROTOCOL, CVAR_SERVERINFO | CVAR_INIT);
    cvar_t *legacy = Cvar_Get("com_legacyprotocol", SP_LEGACY_PROTOCOL, CVAR_INIT);
    // Needs com_protocol and com_legacyprotocol registered above. A legacy number of 1 or more
    // wins; 0 or less falls back to com_protocol.
    Cvar_Get("protocol", legacy->integer >= 1 ? legacy->string : Cvar_Find("com_protocol")->string, CVAR_ROM);
    Cvar_Get("com_maxfps", SP_DEFAULT_MAXFPS, CVAR_ARCHIVE);
    Cvar_Get("com_maxfpsUnfocused", "0", CVAR_ARCHIVE);
    Cvar_Get("com_maxfpsMinimized", "0", CVAR_ARCHIVE);
    Cvar_Get("com_busyWait", "0", CVAR_ARCHIVE);
    Cvar_Get("com_abnormalExit", "0", CVAR_ROM);
    Cvar_Get("dedicated", "0", CVAR_LATCH);
    Cvar_Get("timedemo", "0", 0);
    Cvar_Get("fixedtime", "0", CVAR_CHEAT);
    // Every frame's time and the player's slow-motion stretch are scaled by it; the game itself
    // goes up to 100 to skip a cinematic.
    Cvar_CheckRange(Cvar_Get("timescale", "1", CVAR_CHEAT | CVAR_SYSTEMINFO), 0, 100, qfalse);
    Cvar_Get("com_speeds", "0", 0);
    Cvar_Get("com_showtrace", "0", CVAR_CHEAT);
}

// The order matters throughout: the command system before the first set, the path cvars before the
// file system, the configuration before the command line's second round of sets, and the cvars
// before the hooks that use them. An error raised on the way ends in Com_Startup.
static void StartEngine(const char *commandLine) {
    Com_PrintMessage("%s %s %s\n", SP_VERSION_TEXT, SP_PLATFORM_TEXT, __DATE__);
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Key_Init();

    startupPieces = Com_SplitCommandLine(commandLine);
    safeMode = false;
    for (const std::string &piece : startupPieces)
        safeMode |= IsSafePiece(piece);
    // This first round comes before the file system is set up, so that an fs_game or fs_homepath
    // given on the command line decides which folders are searched.
    ApplyStartupSets();

    // The data root holds the paks, the saves and the configuration.
    if (installDir[0])
        Cvar_Get("fs_basepath", installDir.c_str(), CVAR_INIT | CVAR_PROTECTED);
    if (!homeOverride.empty())
        Cvar_Get("fs_homepath", homeOverride.c_str(), CVAR_INIT | CVAR_PROTECTED);
    for (const char *store : { "fs_steampath", "fs_gogpath", "fs_microsoftstorepath" })
        Cvar_Get(store, "", CVAR_INIT | CVAR_PROTECTED);
    FS_InitFilesystem();
    FS_CheckRetailPaks();

    Com_ExecStartupConfigs();
    ApplyStartupSets();   // the command line wins over the configuration

    // The configuration is rewritten in the first frame once the controller defaults are in.
    Cvar_ClearArchiveChanged();
    // Safe mode skips the block that sets this cvar to 1, so a start with "+safe" does not by
    // itself mark the player's configuration for rewriting.
    if (Cvar_IntValue("in_desktopDefaults") != 0)
        Cvar_SetArchiveChanged();

    CreateIdentityCvars();
    // Comes after com_abnormalExit exists and before the client and renderer start. A crash while
    // the video comes up thus leaves the file behind for the next start to find.
    Sys_WritePidFile(FS_CurrentGameFolder());

    if (frameHooks.serverStartup)
        frameHooks.serverStartup();
    if (frameHooks.clientStartup)
        frameHooks.clientStartup();

    // Equal times make the first frame's measured length 0.
    eventTime = previousEventTime = frameClock.now();
    bool queued = false;
    for (const std::string &piece : startupPieces) {
        if (piece.empty() || IsSafePiece(piece) || !Q_stricmp(FirstWord(piece).c_str(), "set"))
            continue;
        // Only queued here; the commands run at a later Cbuf_Execute, at the latest in the first
        // frame, which comes after the subsystems have started.
        Cbuf_AddText((piece + "\n").c_str());
        queued = true;
    }
    // Sets and safe words do not count as commands: "+set x 1" alone still plays the intro, while
    // "+map test" goes straight to the map.
    if (!queued && Cvar_IntValue("dedicated") == 0)
        Cbuf_AddText("cinematic " SP_INTRO_MOVIE "\n");

    Cvar_SetChecked("r_uiFullScreen", "1", qtrue);
    if (frameHooks.startSubsystems)
        frameHooks.startSubsystems();
    Cvar_SetChecked("ui_singlePlayerActive", "0", qtrue);
    if (cvar_t *dedicated = Cvar_Find("dedicated"))
        dedicated->modified = qfalse;   // only a later change shuts the server down
    // Last on purpose: an error anywhere above leaves it false, and the process-id file then
    // survives the exit.
    fullyStarted = true;
    Com_PrintMessage("--- Common Initialization Complete ---\n");
}

// Whatever its level, an error here ends the program with status 1, since there is no menu yet to
// drop back to.
void Com_Startup(const char *commandLine) {
    try {
        StartEngine(commandLine);
    } catch (const comError_t &error) {
        fprintf(stderr, "Error during initialization: %s\n", error.what());
        Sys_Terminate(1);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame.

int SP_FrameBudget(const frameRateInput_t &in) {
    // The first rule that applies wins. A timedemo comes before the frame limits so that it is not
    // held to them.
    if (in.timedemo)
        return 1;
    if (in.dedicated)
        return in.serverMsecToNextFrame;
    // A limit of 0 means none is set for this state, so a minimized window falls through to the
    // unfocused limit and then to com_maxfps.
    if (in.minimized && in.maxfpsMinimized > 0)
        return 1000 / in.maxfpsMinimized;
    if (in.unfocused && in.maxfpsUnfocused > 0)
        return 1000 / in.maxfpsUnfocused;
    // Whole milliseconds, rounded down: 60 gives 16 and 125 gives 8. A limit above 1000 gives 0,
    // which is no wait at all.
    if (in.maxfps > 0)
        return 1000 / in.maxfps;
    return 1;
}

int SP_ApplyFrameBias(int *bias, int lastFrameMsec, int budget) {
    *bias += lastFrameMsec - budget;
    // Without this cap one long hitch would be made up by many frames without a wait. With a
    // budget of 8, a frame of 500 ms leaves a bias of 8 and a wait of 0; if the next takes 3 ms,
    // the bias is 8 + 3 - 8 = 3 and the wait 5.
    if (*bias > budget)
        *bias = budget;
    return budget - *bias;
}

int SP_WaitForFrame(int budget, int lastEventTime, bool busyWait) {
    int rounds = 0;
    for (;;) {
        // Measured anew from the clock in each round, so a sleep that ends early or late does no
        // harm to the total.
        int remaining = budget - (frameClock.now() - lastEventTime);
        if (remaining <= 0)
            return rounds;
        if (frameHooks.serverRunning && frameHooks.serverRunning() && frameHooks.sendServerPackets) {
            int delay = frameHooks.sendServerPackets();
            // Wakes up in time for the server's next packet. The frame is not due by then, so the
            // loop goes round and asks again; -1 leaves the wait as it is.
            if (delay >= 0 && delay < remaining)
                remaining = delay;
        }
        // Sleeps one millisecond short, as a sleep may overrun: with 5 ms left it asks for 4, then
        // polls with 0 until the time is up. busyWait polls from the start.
        frameClock.sleep(busyWait || remaining < 1 ? 0 : remaining - 1);
        ++rounds;
    }
}

// Takes what the event queue holds; typed console lines run as commands.
static int DrainEventQueue() {
    for (;;) {
        sysEvent_t ev = Com_GetEvent();
        // The empty event that ends the queue carries the time, which becomes the frame's event
        // time.
        if (ev.type == SE_NONE)
            return ev.time;
        if (ev.type == SE_CONSOLE && ev.ptr && ev.ptrLength > 0) {
            // ptrLength bounds the search for the terminating zero, so text without one is not
            // read past its end.
            std::string line(static_cast<const char *>(ev.ptr), strnlen(static_cast<const char *>(ev.ptr), size_t(ev.ptrLength)));
            Cbuf_AddText((line + "\n").c_str());
        }
        // The receiver owns an event's data, so it is freed for every type, also for those not
        // handled here.
        if (ev.ptr)
            Z_Free(ev.ptr);
    }
}

static int EventLoop() { return frameHooks.eventLoop ? frameHooks.eventLoop() : DrainEventQueue(); }

// The engine's fixed-time and time-scale rules.
static int AdjustElapsed(int msec) {
    int fixed = Cvar_IntValue("fixedtime");
    // A fixed step bypasses both the scale and the clamp below.
    if (fixed > 0)
        return fixed;
    float scale = Cvar_Find("timescale") ? Cvar_FloatValue("timescale") : 1.0f;
    msec = int(float(msec) * scale);
    // The cast cuts fractions off, so 1 ms at a scale of 0.25 would become 0 and stop the game; it
    // is raised to 1. A scale of exactly 0 is a wanted standstill and stays 0.
    if (msec < 1 && scale != 0.0f)
        msec = 1;
    // Keeps a hitch from becoming one huge game step: after a stall of 3000 ms the game moves on
    // by 200 ms, while a dedicated server takes all 3000.
    int clamp = Cvar_IntValue("dedicated") ? 5000 : 200;
    return msec > clamp ? clamp : msec;
}

static void RunFrameSteps() {
    Com_SaveConfigIfChanged();                                             // 1

    frameRateInput_t in = {};                                              // 2
    in.timedemo = Cvar_IntValue("timedemo") != 0;
    in.dedicated = Cvar_IntValue("dedicated") != 0;
    in.serverMsecToNextFrame = frameHooks.serverMsecToNextFrame ? frameHooks.serverMsecToNextFrame() : 1;
    in.minimized = frameHooks.windowMinimized && frameHooks.windowMinimized();
    in.unfocused = frameHooks.windowUnfocused && frameHooks.windowUnfocused();
    in.maxfpsMinimized = Cvar_IntValue("com_maxfpsMinimized");
    in.maxfpsUnfocused = Cvar_IntValue("com_maxfpsUnfocused");
    in.maxfps = Cvar_IntValue("com_maxfps");
    int budget = SP_FrameBudget(in);
    // These two times still belong to the last frame, so the bias must be worked out before step 5
    // moves them on.
    budget = SP_ApplyFrameBias(&frameBias, eventTime - previousEventTime, budget);

    int start = frameClock.now();
    SP_WaitForFrame(budget, eventTime, Cvar_IntValue("com_busyWait") != 0);   // 3

    if (frameHooks.processInputEvents)                                     // 4
        frameHooks.processInputEvents();

    int beforeEvents = frameClock.now();
    // Saved before eventTime is overwritten; the difference is the real time this frame covers,
    // wait included.
    previousEventTime = eventTime;                                         // 5
    eventTime = EventLoop();
    Com_SetFrameMsec(eventTime);
    int msec = eventTime - previousEventTime;

    Cbuf_Execute();                                                        // 6
    // A quit command has just run: the rest of the frame is skipped and the caller is left to end
    // the program.
    if (Com_QuitRequested())
        return;

    msec = AdjustElapsed(msec);                                            // 7

    int beforeServer = frameClock.now();
    if (frameHooks.serverFrame)                                            // 8
        frameHooks.serverFrame(msec);

    cvar_t *dedicated = Cvar_Find("dedicated");                            // 9
    if (dedicated && dedicated->modified) {
        // Cleared before the hooks run, so one change shuts the server down once. A change to a
        // non-zero value is only acknowledged.
        dedicated->modified = qfalse;
        if (!dedicated->integer) {
            if (frameHooks.shutdownServer)
                frameHooks.shutdownServer("dedicated set to 0");
            if (frameHooks.clientFreeMemory)
                frameHooks.clientFreeMemory();
        }
    }

    int afterServer = frameClock.now();
    // Takes what arrived during the server's frame, so the client sees it in this frame and not
    // the next. The returned time is dropped: eventTime must stay that of step 5, or the frame's
    // length would be measured wrongly.
    EventLoop();                                                           // 10
    Cbuf_Execute();
    if (Com_QuitRequested())
        return;

    int beforeClient = frameClock.now();
    // Receives the same scaled and clamped time as the server, which keeps the two in step.
    if (frameHooks.clientFrame)                                            // 11
        frameHooks.clientFrame(msec);
    int afterClient = frameClock.now();

    if (frameHooks.sendDelayedPackets)                                     // 12
        frameHooks.sendDelayedPackets();

    // The "all" figure starts before the wait and so includes idle time; "ev" covers the events
    // and the first round of commands.
    if (Cvar_IntValue("com_speeds"))                                       // 13
        Com_PrintMessage("frame:%i all:%3i sv:%3i ev:%3i cl:%3i gm:%3i rf:%3i bk:%3i\n", frameCount,
                         afterClient - start, afterServer - beforeServer, beforeServer - beforeEvents,
                         afterClient - beforeClient, 0, 0, 0);
    if (Cvar_IntValue("com_showtrace") && frameHooks.traceCounts) {
        int traces = 0, brushes = 0, patches = 0, points = 0;
        // The last argument asks for the counts to be cleared, so that each line shows one frame's
        // work.
        frameHooks.traceCounts(&traces, &brushes, &patches, &points, true);
        Com_PrintMessage("%4i traces  (%ib %ip) %4i points\n", traces, brushes, patches, points);
    }
    // A frame cut short by a quit or an error is not counted.
    ++frameCount;
}

void Com_RunFrame() {
    try {
        RunFrameSteps();
    } catch (const comError_t &error) {
        // Only ERR_DROP lets the program go on: the frame is abandoned where it stood, the menu
        // hook gets the message and the next call starts again at step 1. Other levels end the
        // program with status 1.
        if (error.level() != ERR_DROP) {
            fprintf(stderr, "Error: %s\n", error.what());
            Sys_Terminate(1);
        }
        Com_PrintMessage("********************\nERROR: %s\n********************\n", error.what());
        if (frameHooks.dropToMenu)
            frameHooks.dropToMenu(error.what());
    }
}

int Com_FrameCount() { return frameCount; }
int Com_FrameEventTime() { return eventTime; }
