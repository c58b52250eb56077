// The engine core's test fixture: the command layer, cvars and keys started once, console
// output captured, the command buffer empty at the start of every test.
#pragma once
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace enginetest {

inline std::string &Captured() {
    static std::string text;
    return text;
}

inline void CaptureSink(const char *text) { Captured() += text; }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Cmd_Init();
        Cvar_Init();
        Key_Init();
        Cbuf_Clear();
        Com_ClearQuit();
        Key_SetInputFocus(0);
        Key_ReleaseAll();
        Cbuf_Clear();
        previousSink_ = Com_SetPrintSink(CaptureSink);
        Captured().clear();
    }
    void TearDown() override {
        Com_SetPrintSink(previousSink_);
        Cbuf_Clear();
    }

    // Everything printed since the test started (or since the last call), then forgotten.
    static std::string TakeOutput() {
        std::string text = Captured();
        Captured().clear();
        return text;
    }

private:
    printSink_t previousSink_ = nullptr;
};

// A file system over a fresh folder of its own, for the tests that exec or write files.
class EngineFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root_ = std::filesystem::temp_directory_path() /
                ("kv_common_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "baseKV");
        Cvar_SetChecked("fs_basepath", root_.c_str(), qtrue);
        Cvar_SetChecked("fs_homepath", root_.c_str(), qtrue);
        FS_InitFilesystem();
        TakeOutput();
    }
    void TearDown() override {
        FS_Shutdown();
        std::filesystem::remove_all(root_);
        EngineTest::TearDown();
    }
    std::filesystem::path root_;
};

}  // namespace enginetest
