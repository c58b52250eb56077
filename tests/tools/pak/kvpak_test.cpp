// tests/tools/pak/kvpak_test.cpp — kvpak packs a tree reproducibly: names relative to the tree
// with '/' separators, sorted, stored or deflated as asked, and readable by minizip.
#include "tools/pak/pak_writer.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One archive entry as minizip reads it back: method is the zip method number, 0 for stored and
// Z_DEFLATED for deflated, and data is the content after unpacking.
struct listedEntry_t {
    std::string name;
    int method;
    std::string data;
    bool operator==(const listedEntry_t &) const = default;
};

// Entries come back in the archive's own directory order, unsorted here, so a caller comparing
// positions also checks the order kvpak wrote. A pak that does not open records a failure and
// gives an empty list.
std::vector<listedEntry_t> ListPak(const std::string &path) {
    std::vector<listedEntry_t> entries;
    unzFile zip = unzOpen64(path.c_str());
    EXPECT_NE(zip, nullptr) << path;
    if (!zip)
        return entries;
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[256];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // Sized from the directory's uncompressed length, so one read must deliver the whole
        // entry.
        std::string data(info.uncompressed_size, '\0');
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        EXPECT_EQ(unzReadCurrentFile(zip, data.data(), unsigned(data.size())), int(data.size()));
        // minizip compares the CRC at close, and only once the entry has been read to its end, so
        // this must follow the full read.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << "the CRC matches: " << name;
        entries.push_back({name, int(info.compression_method), data});
    }
    unzClose(zip);
    return entries;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as empty
// rather than failing.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KvpakTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and
        // root_ is taken from it afterwards.
        char pattern[] = "/tmp/kvpak-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Listed out of order on purpose of the sort check: the pak must give a.cfg, maps/A.txt,
        // maps/b.bsp, z/deep/er.dat. Each text holds its own name, so swapped contents show.
        for (const char *name : {"tree/maps/b.bsp", "tree/a.cfg", "tree/maps/A.txt", "tree/z/deep/er.dat"}) {
            std::filesystem::create_directories(std::filesystem::path(root_ + "/" + name).parent_path());
            std::ofstream(root_ + "/" + name) << "contents of " << name << std::string(300, 'x');
        }
        // A folder without files; the expected count of four means it adds no entry.
        std::filesystem::create_directories(root_ + "/tree/empty");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Gives the status from system(), which is 0 when kvpak exits with 0. The shell splits args at
    // spaces, so paths passed here must hold none.
    int Run(const std::string &args) {
        return system((std::string(KV_BINARY_DIR) + "/bin/kvpak " + args + " >/dev/null 2>&1").c_str());
    }

    std::string root_;
};

}   // namespace

TEST_F(KvpakTest, PacksTheTreeSortedAndReproducibly) {
    ASSERT_EQ(Run(root_ + "/one.pk3 " + root_ + "/tree"), 0);
    ASSERT_EQ(Run(root_ + "/two.pk3 " + root_ + "/tree"), 0);
    ASSERT_EQ(Run("--store " + root_ + "/stored.pk3 " + root_ + "/tree"), 0);
    EXPECT_EQ(Slurp(root_ + "/one.pk3"), Slurp(root_ + "/two.pk3")) << "two builds give the same bytes";

    const std::vector<listedEntry_t> deflated = ListPak(root_ + "/one.pk3");
    const std::vector<listedEntry_t> stored = ListPak(root_ + "/stored.pk3");
    const char *names[] = {"a.cfg", "maps/A.txt", "maps/b.bsp", "z/deep/er.dat"};
    // The sizes are asserted before the loop indexes both lists up to 3.
    ASSERT_EQ(deflated.size(), 4u);
    ASSERT_EQ(stored.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(deflated[i].name, names[i]);
        EXPECT_EQ(deflated[i].method, Z_DEFLATED);
        EXPECT_EQ(stored[i].method, 0);
        EXPECT_EQ(deflated[i].data, Slurp(root_ + "/tree/" + names[i]));
        EXPECT_EQ(stored[i].data, deflated[i].data);
    }
}

TEST_F(KvpakTest, BadArgumentsAndMissingFoldersFail) {
    EXPECT_NE(Run(""), 0);
    EXPECT_NE(Run(root_ + "/x.pk3"), 0);
    EXPECT_NE(Run(root_ + "/x.pk3 " + root_ + "/nothing-here"), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/x.pk3")) << "no half-made pak is left";
    EXPECT_FALSE(std::filesystem::exists(root_ + "/x.pk3.tmp"));
}
