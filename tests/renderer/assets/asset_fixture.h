// tests/renderer/assets/asset_fixture.h — what the asset reader tests share: the console output
// captured, a data root in a fresh temp folder with loose files written by the test, and small
// byte-building helpers for the file formats.
#pragma once
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Console output of the code under test, for checks on its warnings.
inline std::string &CapturedOutput() {
    static std::string text;
    return text;
}

class PrintCapture {
public:
    PrintCapture() {
        CapturedOutput().clear();
        previous_ = Com_SetPrintSink([](const char *text) { CapturedOutput() += text; });
    }
    ~PrintCapture() { Com_SetPrintSink(previous_); }
    const std::string &text() const { return CapturedOutput(); }
    void clear() { CapturedOutput().clear(); }

private:
    printSink_t previous_;
};

// A data root whose home game folder holds the files the test writes.
class AssetFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvassets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/base/baseKV");
        std::filesystem::create_directories(root_ + "/home/baseKV");
    }

    void TearDown() override {
        if (FS_Initialized())
            FS_Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void Start() {
        Cvar_Assign("fs_basepath", (root_ + "/base").c_str());
        Cvar_Assign("fs_homepath", (root_ + "/home").c_str());
        Cvar_Assign("fs_game", "baseKV");
        FS_InitFilesystem();
        ASSERT_TRUE(FS_Initialized());
        print_.clear();   // the file system's start-up lines are not the code under test
    }

    void WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        const std::filesystem::path path = root_ + "/home/baseKV/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    void WriteText(const std::string &name, const std::string &text) {
        WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    PrintCapture print_;
    std::string root_;
};

// Little-endian byte building.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    ByteWriter &u8(unsigned v) { bytes.push_back(uint8_t(v)); return *this; }
    ByteWriter &u16(unsigned v) { u8(v & 0xff); return u8((v >> 8) & 0xff); }
    ByteWriter &i16(int v) { return u16(unsigned(uint16_t(int16_t(v)))); }
    ByteWriter &i32(int32_t v) {
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; i++)
            u8((u >> (8 * i)) & 0xff);
        return *this;
    }
    ByteWriter &f32(float f) {
        int32_t v;
        memcpy(&v, &f, 4);
        return i32(v);
    }
    ByteWriter &str(const std::string &s, size_t width) {   // NUL-padded to width
        for (size_t i = 0; i < width; i++)
            u8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    ByteWriter &raw(const std::vector<uint8_t> &b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    size_t size() const { return bytes.size(); }
    void put32(size_t at, int32_t v) {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
};
