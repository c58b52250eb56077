// tests/engine/fs/fs_fixture.h — a data root in a fresh temp folder, paks written by our own pak
// writer, and the console output of the file system captured for the tests to read.
#pragma once
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "tools/pak/pak_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Text-like bytes: compressible, but not a run inflate could skip through.
inline std::vector<uint8_t> FsSampleData(size_t size, uint32_t seed) {
    // The words are short and repeat often, so deflate finds matches; the newline and "42 " vary
    // the text a little.
    static const char *const words[] = {"halvern ", "korvath ", "ship ", "deck ", "crew ", "zeltor ",
                                        "corridor ", "\n", "42 ", "ombrix ", "lumidrome ", "tactical "};
    std::vector<uint8_t> data;
    data.reserve(size + 16);
    // Unsigned arithmetic wraps, so a seed gives the same bytes on every run, and tests can
    // compare a read against the array they wrote.
    uint32_t state = seed * 2654435761u + 1;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        // The word is chosen from the upper bits because the low bits of a generator like this
        // repeat after a short cycle.
        const char *w = words[(state >> 16) % (sizeof words / sizeof words[0])];
        // 8 of the 256 low-byte values pass, so about one step in 32 adds a stray byte.
        if ((state & 0xff) < 8)
            data.push_back(uint8_t(state >> 8));   // a stray byte now and then
        data.insert(data.end(), w, w + strlen(w));
    }
    // The last word can overshoot: from size - 1, a stray byte and the ten bytes of "lumidrome "
    // end at size + 10, inside the 16 spare bytes reserved above.
    data.resize(size);
    return data;
}

// Holds two roots, base for paks and home for loose files. SetUp leaves the file system stopped,
// so a test writes its paks first and then calls Start.
class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kvfs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        base_ = root_ + "/base";
        home_ = root_ + "/home";
        std::filesystem::create_directories(base_ + "/baseKV");
        output().clear();
        // A lambda without captures converts to a plain function pointer, so it reaches the text
        // through the static output().
        previousSink_ = Com_SetPrintSink([](const char *text) { output() += text; });
    }

    void TearDown() override {
        // Shut down while the capturing sink is still set and the folder still exists.
        FS_Shutdown();
        Com_SetPrintSink(previousSink_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    static std::string &output() {
        static std::string text;
        return text;
    }

    void Start() {
        Cvar_Assign("fs_basepath", base_.c_str());
        Cvar_Assign("fs_homepath", home_.c_str());
        Cvar_Assign("fs_game", "baseKV");
        FS_InitFilesystem();
        // A failed ASSERT here returns from Start alone; the calling test carries on.
        ASSERT_TRUE(FS_Initialized());
    }

    std::string PakPath(const std::string &name) const { return base_ + "/baseKV/" + name; }
    std::string HomePath(const std::string &name) const { return home_ + "/baseKV/" + name; }

    void WritePak(const std::string &name, const PakWriter &writer) {
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(PakPath(name), &error)) << error;
    }

    // A pak of text files, each named by its content's first word.
    void WriteTextPak(const std::string &name, std::initializer_list<std::pair<const char *, const char *>> files) {
        PakWriter writer;
        for (const auto &[file, text] : files)
            writer.AddFile(file, text, strlen(text));
        WritePak(name, writer);
    }

    void WriteHomeFile(const std::string &name, const std::string &text) {
        const std::string path = HomePath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadAll(const char *name) {
        void *buffer = nullptr;
        const int length = FS_ReadWholeFile(name, &buffer);
        if (length < 0)
            return "<missing>";
        // Built from the length, so NUL bytes inside the file are kept.
        std::string text(static_cast<const char *>(buffer), size_t(length));
        FS_FreeFile(buffer);
        return text;
    }

    std::string root_, base_, home_;
    printSink_t previousSink_ = nullptr;
};
