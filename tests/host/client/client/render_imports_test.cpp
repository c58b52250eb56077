// tests/host/client/client/render_imports_test.cpp — the import table the client hands the
// renderer: every one of its 63 slots is filled, and each slot with an answer of its own gives
// it over a data root of a pak and a loose file.
#include "engine/cm/cm.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/client/cl_main.h"
#include "renderer/tr_public.h"
#include "tools/pak/pak_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// The value is copied into a std::string, so it outlives later assignments to the same variable. A
// variable that does not exist reads as an empty string.
std::string CvarText(const char *name) {
    const cvar_t *var = Cvar_Find(name);
    return var ? var->string : "";
}

// Each test gets a fresh folder tree and a freshly filled import table. The tree holds one script
// only in the pak, one only as a loose file, and one in both places, so a test can tell which
// source answered.
class RenderImports : public ::testing::Test {
protected:
    void SetUp() override {
        Cmd_Init();
        Cvar_Init();
        // The process id keeps test programs running at the same time apart; remove_all clears
        // what an earlier process with the same id may have left.
        root_ = std::filesystem::temp_directory_path() / ("kv-render-imports-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "baseKV/scripts");
        PakWriter pak;
        pak.AddFile("scripts/packed.shader", "a {}", 4);
        pak.AddFile("scripts/both.shader", "b {}", 4);
        std::string error;
        ASSERT_TRUE(pak.WriteToFile((root_ / "baseKV/pak0.pk3").string(), &error)) << error;
        // The unnamed stream closes at the end of its statement, so the bytes are on disk before
        // FS_InitFilesystem runs.
        std::ofstream(root_ / "baseKV/scripts/loose.shader") << "c {}";
        std::ofstream(root_ / "baseKV/scripts/both.shader") << "d {}";
        // Another test of this program may have its own search path up: it gets it back after.
        hadFiles_ = FS_Initialized();
        // Both paths must be saved before the assignments below overwrite them.
        basePath_ = CvarText("fs_basepath");
        homePath_ = CvarText("fs_homepath");
        if (hadFiles_)
            FS_Shutdown();
        Cvar_Assign("fs_basepath", root_.c_str());
        Cvar_Assign("fs_homepath", root_.c_str());
        FS_InitFilesystem();
        CL_FillRenderImports(&ri_);
    }
    void TearDown() override {
        // The file system goes down before its folder is deleted, and the old paths are back in
        // place before it comes up again, so the next test sees its own search path.
        FS_Shutdown();
        std::filesystem::remove_all(root_);
        Cvar_Assign("fs_basepath", basePath_.c_str());
        Cvar_Assign("fs_homepath", homePath_.c_str());
        if (hadFiles_)
            FS_InitFilesystem();
    }
    std::filesystem::path root_;
    bool hadFiles_ = false;
    std::string basePath_, homePath_;
    // Zeroed at the start, so a slot that CL_FillRenderImports misses stays null and
    // EverySlotIsFilled catches it.
    render_import_t ri_{};
};

TEST_F(RenderImports, EverySlotIsFilled) {
    void *slots[RENDER_IMPORT_SLOTS];
    // The table is read as a plain array of pointers. A slot added to the struct without raising
    // RENDER_IMPORT_SLOTS stops the build here.
    static_assert(sizeof slots == sizeof(render_import_t));
    memcpy(slots, &ri_, sizeof slots);
    for (int i = 0; i < RENDER_IMPORT_SLOTS; i++)
        EXPECT_NE(slots[i], nullptr) << "import slot " << i;
}

TEST_F(RenderImports, TheFileSlotsAnswerFromTheSearchPath) {
    struct Case { const char *name; bool inPak; const char *why; } cases[] = {
        { "scripts/packed.shader", true, "found only in the pak" },
        { "scripts/loose.shader", false, "a loose file" },
        { "scripts/both.shader", false, "the loose file comes first on the search path" },
        { "scripts/missing.shader", false, "not there at all" },
        { "../outside", false, "a name outside the game folder" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ri_.FileInPak(c.name), c.inPak ? qtrue : qfalse) << c.why;

    int count = -1;
    char **list = ri_.FileList("scripts", ".shader", &count);
    ASSERT_NE(list, nullptr);
    // Pak and loose folder hold four matching entries, but both.shader is in each, which leaves
    // three names. The assert also guards the indexing of list[0] to list[3] below.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[3], nullptr) << "the list ends with a null";
    EXPECT_EQ((std::set<std::string>{ list[0], list[1], list[2] }),
              (std::set<std::string>{ "packed.shader", "loose.shader", "both.shader" }))
        << "each name once";
    ri_.ReleaseFileList(list);
    // The count still holds 3 from the call before, so the 0 checked next must have been written
    // by this failing call.
    EXPECT_EQ(ri_.FileList("nothing", ".shader", &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ri_.FileList("../..", "", &count), nullptr) << "no folder outside the game folder is listed";
}

TEST_F(RenderImports, TheEngineSlotsDoTheirWork) {
    EXPECT_EQ(ri_.ClusterVisData, &CM_ClusterVisData) << "the collision model's visibility rows";
    ri_.SetEnvVar("KV_RENDER_IMPORT_TEST", "1");
    EXPECT_STREQ(getenv("KV_RENDER_IMPORT_TEST"), "1");
    ri_.SetEnvVar("KV_RENDER_IMPORT_TEST", nullptr);
    EXPECT_EQ(getenv("KV_RENDER_IMPORT_TEST"), nullptr);
    EXPECT_EQ(ri_.IsLowMemory(), qfalse) << "this machine has far more than 64 MB";

    // What the interface gives these slots to answer.
    glConfig config{};
    // Starts at 1 so that the 0 below can only come from the call.
    config.deviceSupportsGamma = 1;
    ri_.InitHardwareGamma(&config);
    EXPECT_EQ(config.deviceSupportsGamma, 0) << "hardware gamma stays unsupported";
    EXPECT_EQ(ri_.CvarGroupChanged(1), 0);
    // Twelve bytes cover 2 by 2 pixels at three bytes each.
    byte pixels[12] = {};
    byte out[64];
    EXPECT_EQ(ri_.CompressJpegToBuffer(out, int(sizeof out), 90, 2, 2, pixels, 0), 0);
}

} // namespace
