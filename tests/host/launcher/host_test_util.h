// Helpers the host tests share: throw-away folders, environment and output capture, files of a
// given size, fake programs on PATH and a pseudo-terminal on standard input.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <map>
#include <optional>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace hosttest {

inline int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

// A folder under /tmp that goes away with the object.
struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/kvsp-test-XXXXXX";
        const char *made = mkdtemp(name);
        EXPECT_NE(made, nullptr);
        path = made ? made : "/tmp";
    }
    ~TempDir() { nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

inline void MakeDirs(const std::string &path) {
    std::string partial;
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

inline void WriteFile(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A file of the given size whose bytes depend on their offset, so a shifted copy shows.
inline void WriteSizedFile(const std::string &path, size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    WriteFile(path, data);
}

inline std::string ReadFile(const std::string &path) {
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

inline bool IsLink(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

inline bool IsDir(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline std::string LinkTarget(const std::string &path) {
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

// Every path below the folder, for checks that nothing half-done was left.
inline std::vector<std::string> ListTree(const std::string &root) {
    static std::vector<std::string> *out;
    std::vector<std::string> found;
    out = &found;
    nftw(root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { out->push_back(p); return 0; },
         16, FTW_PHYS);
    return found;
}

inline std::vector<std::string> Leftovers(const std::string &root) {
    std::vector<std::string> bad;
    for (const std::string &p : ListTree(root))
        if (p.find(".tmp") != std::string::npos || p.find(".old.") != std::string::npos)
            bad.push_back(p);
    return bad;
}

// A data root or retail folder: "<folder>/<sub>/pakN.pk3" for the given sizes (0 = absent).
inline void MakePaks(const std::string &folder, std::vector<size_t> sizes) {
    MakeDirs(folder);
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i])
            WriteSizedFile(folder + "/pak" + std::to_string(i) + ".pk3", sizes[i]);
}

// Sets and unsets environment variables for one scope.
class EnvGuard {
public:
    ~EnvGuard() {
        for (auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string &name, const char *value) {
        if (!saved_.count(name)) {
            const char *old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Runs the body with standard output and error going to files, and standard input from
// the given descriptor (/dev/null by default).
struct Captured {
    std::string out, err;
    int result = 0;
};

inline Captured Capture(const std::function<int()> &body, int stdinFd = -1) {
    fflush(stdout);
    fflush(stderr);
    char outName[] = "/tmp/kvsp-out-XXXXXX", errName[] = "/tmp/kvsp-err-XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    int savedOut = dup(1), savedErr = dup(2), savedIn = dup(0);
    int input = stdinFd >= 0 ? stdinFd : open("/dev/null", O_RDONLY);
    dup2(outFd, 1);
    dup2(errFd, 2);
    dup2(input, 0);
    Captured c;
    c.result = body();
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    dup2(savedIn, 0);
    close(savedOut);
    close(savedErr);
    close(savedIn);
    if (stdinFd < 0)
        close(input);
    close(outFd);
    close(errFd);
    c.out = ReadFile(outName);
    c.err = ReadFile(errName);
    unlink(outName);
    unlink(errName);
    return c;
}

// A pseudo-terminal whose slave side serves as standard input; answers are typed on the master.
struct PseudoTerminal {
    int master = -1, slave = -1;
    PseudoTerminal() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~PseudoTerminal() {
        close(master);
        close(slave);
    }
    void Type(const std::string &text) { ASSERT_EQ(write(master, text.data(), text.size()), ssize_t(text.size())); }
};

// A shell script named like a program, in a folder put first on PATH by the caller.
inline void FakeProgram(const std::string &folder, const std::string &name, const std::string &body) {
    MakeDirs(folder);
    std::string path = folder + "/" + name;
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
}

// Runs the body in a child process and returns its wait status; its standard error and
// output go to the given file.
inline int RunInChild(const std::function<int()> &body, const std::string &outputFile) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        int status = body();
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Runs a program with arguments, returning its exit status and what it wrote.
inline Captured RunProgram(const std::vector<std::string> &args, const std::string &scratch) {
    std::string outFile = scratch + "/run.out";
    int status = RunInChild(
        [&] {
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            execv(argv[0], argv.data());
            return 127;
        },
        outFile);
    Captured c;
    c.result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    c.out = ReadFile(outFile);
    return c;
}

} // namespace hosttest
