// The fatal-signal handler in child processes: the backtrace lines, their count, the exit
// status, the double fault; termination requests, which are no crash; and the open-file limit.
#include "host/launcher/sp_crash.h"
#include "host/launcher/sp_entry.h"
#include "host/launcher/sp_startup.h"
#include "engine/common/common.h"
#include "tests/host/launcher/host_test_util.h"

#include <csignal>
#include <regex>
#include <sstream>
#include <sys/resource.h>

using namespace hosttest;

namespace {

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Deep enough for more than 40 frames; not inlined away so every level is a frame.
__attribute__((noinline)) int Descend(int depth, int signal) {
    if (depth <= 0)
        return raise(signal);
    int result = Descend(depth - 1, signal);
    asm volatile("" ::: "memory");
    return result + 1;
}

void ShutdownMarker(int signal) { SP_LogCrash("I", "test", "shutdown for %d", signal); }
void ShutdownThatFaults(int) { raise(SIGSEGV); }

TEST(CrashBacktrace, FatalSignalsPrintFramesAndExit) {
    TempDir tmp;
    struct Case {
        int signal, depth, status;
        const char *why;
    } cases[] = {
        { SIGSEGV, 60, 2, "a deep stack prints exactly 40 frames" },
        { SIGFPE, 0, 2, "a floating-point fault" },
        { SIGABRT, 0, 2, "installed by the platform set-up" },
    };
    const std::regex frame(R"(\[kvsp E/crash\]   #\d\d  (.+ \+ 0x[0-9a-f]+  \[.+\]|0x[0-9a-f]+  \[.+ \+ 0x[0-9a-f]+\]|0x[0-9a-f]+  \?))");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::string out = tmp / "out";
        int status = RunInChild(
            [&] {
                Sys_PlatformSetup();
                Sys_InstallFatalSignals();
                Sys_SetFatalShutdown(ShutdownMarker);
                Descend(c.depth, c.signal);
                return 0;
            },
            out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::vector<std::string> lines = Lines(ReadFile(out));
        ASSERT_GE(lines.size(), 2u);
        std::smatch header;
        ASSERT_TRUE(std::regex_match(lines[0], header, std::regex(R"(\[kvsp E/crash\] \*\*\* SIGNAL (\d+)  \((\d+) frames\) \*\*\*)")))
            << lines[0];
        EXPECT_EQ(std::stoi(header[1]), c.signal);
        int frames = std::stoi(header[2]);
        ASSERT_EQ(lines.size(), size_t(frames) + 2) << ReadFile(out);
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(std::regex_match(lines[1 + i], frame)) << lines[1 + i];
            char index[16];
            snprintf(index, sizeof(index), "#%02d", i);
            EXPECT_NE(lines[1 + i].find(index), std::string::npos);
        }
        EXPECT_EQ(lines.back(), "[kvsp I/test] shutdown for " + std::to_string(c.signal));
        if (c.depth > 40) {
            EXPECT_EQ(frames, 40);
            // Our own test program exports no symbols for its internal functions.
            bool ownFrame = false;
            for (const std::string &l : lines)
                ownFrame |= l.find("host_crash_tests + 0x") != std::string::npos;
            EXPECT_TRUE(ownFrame) << ReadFile(out);
        }
    }
}

// SIGTERM and Ctrl+C are no crash: they ask the engine to quit, as "quit" does, and the program
// ends through its orderly shutdown with status 0. A second request ends it at once.
TEST(TerminationRequest, QuitsThroughTheEngineWithoutABacktrace) {
    TempDir tmp;
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        std::string out = tmp / "out";
        int status = RunInChild(
            [&] {
                Sys_PlatformSetup();
                Sys_InstallFatalSignals();
                Sys_SetFatalShutdown(ShutdownMarker);
                Com_ClearQuit();
                raise(signal);
                // The handler returned; the frame loop would now see the request.
                return Com_QuitRequested() ? 0 : 5;
            },
            out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(out);
        std::string text = ReadFile(out);
        EXPECT_EQ(text, "Received signal " + std::to_string(signal) + ", quitting\n");

        status = RunInChild(
            [&] {
                Sys_InstallFatalSignals();
                raise(signal);
                raise(signal);   // the first was never acted on
                return 0;
            },
            out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(ReadFile(out).find("Received signal " + std::to_string(signal) + " again, exiting at once\n"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(out).find("SIGNAL"), std::string::npos) << "no backtrace";
    }
}

TEST(CrashBacktrace, SecondSignalIsADoubleFault) {
    TempDir tmp;
    std::string out = tmp / "out";
    int status = RunInChild(
        [&] {
            Sys_InstallFatalSignals();
            Sys_SetFatalShutdown(ShutdownThatFaults);
            raise(SIGFPE);
            return 0;
        },
        out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string text = ReadFile(out);
    EXPECT_NE(text.find("*** SIGNAL 8  ("), std::string::npos);
    EXPECT_NE(text.find("*** SIGNAL 11  ("), std::string::npos) << "the second signal gets its backtrace as well";
    EXPECT_NE(text.find("DOUBLE SIGNAL FAULT: Received signal 11, exiting...\n"), std::string::npos) << text;
}

// The handlers the program's entry installs after the engine's start: the first crash shuts the
// client down, then the server with the signal as its reason, and only then the process ends.
void ClientShutdownMarker() { SP_LogCrash("I", "test", "client shutdown"); }
void ServerShutdownMarker(const char *reason) { SP_LogCrash("I", "test", "server shutdown: %s", reason); }
void ClientShutdownThatErrs() { Com_RaiseError(ERR_FATAL, "closing failed"); }

TEST(CrashHandling, TheProgramsStartShutsClientAndServerDownOnTheFirstCrash) {
    TempDir tmp;
    struct Case {
        int signal;
        void (*client)();
        const char *expected;
    } cases[] = {
        { SIGSEGV, ClientShutdownMarker, "[kvsp I/test] client shutdown\n[kvsp I/test] server shutdown: Received signal 11\n" },
        { SIGFPE, ClientShutdownMarker, "[kvsp I/test] client shutdown\n[kvsp I/test] server shutdown: Received signal 8\n" },
        // An error while closing the client still closes the server and ends with the crash's status.
        { SIGILL, ClientShutdownThatErrs, "[kvsp I/test] server shutdown: Received signal 4\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        std::string out = tmp / "out";
        int status = RunInChild(
            [&] {
                Com_FrameHooks().clientShutdown = c.client;
                Com_FrameHooks().shutdownServer = ServerShutdownMarker;
                SP_InstallCrashHandling();
                raise(c.signal);
                return 0;
            },
            out);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::string text = ReadFile(out);
        EXPECT_NE(text.find("*** SIGNAL " + std::to_string(c.signal) + "  ("), std::string::npos) << text;
        ASSERT_GE(text.size(), strlen(c.expected)) << text;
        EXPECT_EQ(text.substr(text.size() - strlen(c.expected)), c.expected) << text;
        EXPECT_EQ(text.find("DOUBLE SIGNAL"), std::string::npos) << text;
    }
}

// A crash after the orderly shutdown (a leak checker's abort at exit, a library's destructor)
// reports and ends the process but shuts nothing down again: the records it would touch are freed.
TEST(CrashHandling, ACrashAfterTheShutdownShutsNothingDownAgain) {
    TempDir tmp;
    std::string out = tmp / "out";
    int status = RunInChild(
        [&] {
            Com_FrameHooks().clientShutdown = ClientShutdownMarker;
            Com_FrameHooks().shutdownServer = ServerShutdownMarker;
            SP_InstallCrashHandling();
            SP_EndCrashHandling();
            raise(SIGSEGV);
            return 0;
        },
        out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string text = ReadFile(out);
    EXPECT_NE(text.find("*** SIGNAL 11  ("), std::string::npos) << text;
    EXPECT_EQ(text.find("shutdown"), std::string::npos) << text;
}

TEST(CrashLog, FormatsWithoutTheCLibrary) {
    Captured io = Capture([] {
        SP_LogCrash("E", "crash", "%02d|%d|%u|%lx|%p|%s|%s|100%%", 7, -42, 42u, 0xbeefUL, (void *)0x1234, "text",
                    (const char *)nullptr);
        return 0;
    });
    EXPECT_EQ(io.err, "[kvsp E/crash] 07|-42|42|beef|0x1234|text|(null)|100%\n");
}

TEST(OpenFileLimit, RaisedTo2048OrTheHardLimit) {
    struct Case {
        unsigned long long soft, hard, expected;
    } cases[] = { { 1024, 4096, 2048 }, { 1024, 1500, 1500 }, { 4096, 8192, 4096 }, { 256, RLIM_INFINITY, 2048 } };
    for (const Case &c : cases)
        EXPECT_EQ(SP_OpenFileLimitFor(c.soft, c.hard), c.expected) << c.soft << "/" << c.hard;

    TempDir tmp;
    int status = RunInChild(
        [] {
            struct rlimit limit = { 1024, 1500 };
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return 10;
            SP_RaiseOpenFileLimit();
            getrlimit(RLIMIT_NOFILE, &limit);
            return limit.rlim_cur == 1500 ? 0 : 11;
        },
        tmp / "out");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
