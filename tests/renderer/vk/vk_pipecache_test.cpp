// The pipeline cache file between runs and the prewarm that writes it, on a made-up device: what
// the driver hands out is saved and seeds the next start; damaged, short or foreign files are
// ignored with their message; a failed save leaves the old file and no temporary file.
#include "fake_vulkan.h"

#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds cache files byte by byte for one fixed device identity and holds the back end's checking,
// seeding and saving against them. Two plain tests give damaged files and a bare header straight
// to the checking and reading functions; the fixture's tests run whole starts on the global fakeVk
// and then look at its recorded seeds and pipelines, the printed lines and the folder. Device()
// ties the halves together: CacheFile stamps its ids into a file and SetUp copies them into the
// fake driver, so a file matches until a test changes it. One back end object serves a whole test,
// so it is shut down before it is started again.
VkPhysicalDeviceProperties Device() {
    VkPhysicalDeviceProperties p{};
    p.vendorID = 0x10DE;
    p.deviceID = 0x2204;
    p.driverVersion = 0x5A0001;
    for (unsigned i = 0; i < VK_UUID_SIZE; i++)
        p.pipelineCacheUUID[i] = uint8_t(0xA0 + i);
    return p;
}

// A file as the back end writes it for the device.
std::vector<uint8_t> CacheFile(const std::vector<uint8_t> &blob, const VkPhysicalDeviceProperties &device) {
    // The fields lie without gaps: seven 32-bit values and the 16-byte UUID make 44 bytes, with
    // the data from byte 44 on. The damage table writes at these offsets by number, so a change of
    // the header's layout must be carried over there.
    pipelineCacheHeader_t h{};
    h.magic = VK_PIPELINE_CACHE_MAGIC;
    h.version = VK_PIPELINE_CACHE_VERSION;
    h.dataSize = uint32_t(blob.size());
    h.dataHash = vk_fnv1a(blob.data(), blob.size());
    h.vendorID = device.vendorID;
    h.deviceID = device.deviceID;
    h.driverVersion = device.driverVersion;
    memcpy(h.pipelineCacheUUID, device.pipelineCacheUUID, VK_UUID_SIZE);
    // Sized once and filled, rather than grown by insert: GCC 12 misreads the grown vector's
    // copy at -O2 as a read past the header (-Warray-bounds).
    std::vector<uint8_t> file(sizeof(h) + blob.size());
    memcpy(file.data(), &h, sizeof(h));
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes. The
    // huge-file test builds such a file with no data.
    if (!blob.empty())
        memcpy(file.data() + sizeof(h), blob.data(), blob.size());
    return file;
}

// Bytes that step by 7 and wrap at 256, so neighbours differ and a shifted or cut copy shows.
// Blob(64) runs 1, 8, 15 up to 186 (1 + 63 * 7 = 442, less 256). Another first value gives data
// that differs from the first byte on.
std::vector<uint8_t> Blob(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> blob(n);
    for (size_t i = 0; i < n; i++)
        blob[i] = uint8_t(first + i * 7);
    return blob;
}

// Overwrites four bytes in the machine's own byte order, as CacheFile's memcpy of the header does.
// The file must reach at least to at + 4; nothing here checks it.
void Put32(std::vector<uint8_t> &file, size_t at, uint32_t value) { memcpy(&file[at], &value, 4); }

// Damage done to a good file, and how the reader must take it.
struct damage_t {
    const char *why;
    // A plain function pointer is enough because the table's lambdas capture nothing. The change
    // is made in place on a file built from Blob(64), which is 44 + 64 = 108 bytes long.
    void (*change)(std::vector<uint8_t> &file);
    vkCacheFile_t expected;
};

// The offsets are those of the header: 4 version, 8 data size, 12 hash, 16 vendor, 20 device, 24
// driver, 28 to 43 the UUID, 44 the data. A size of 0xFFFFFFFF is the telling case for the length
// check: added to 44 in 32 bits it would wrap round to 43. Changes to the data or to the stored
// hash leave the other fields right, so they alone end in HashMismatch.
const damage_t damages[] = {
    { "a good file is used", [](std::vector<uint8_t> &) {}, vkCacheFile_t::Usable },
    { "an empty file says nothing", [](std::vector<uint8_t> &f) { f.clear(); }, vkCacheFile_t::Short },
    { "a file shorter than a header says nothing", [](std::vector<uint8_t> &f) { f.resize(43); },
      vkCacheFile_t::Short },
    { "a header without data", [](std::vector<uint8_t> &f) { f.resize(44), Put32(f, 8, 0); },
      vkCacheFile_t::HeaderMismatch },
    { "one byte short of its data", [](std::vector<uint8_t> &f) { f.pop_back(); }, vkCacheFile_t::HeaderMismatch },
    { "one byte past its data", [](std::vector<uint8_t> &f) { f.push_back(0); }, vkCacheFile_t::HeaderMismatch },
    { "a size far past the file", [](std::vector<uint8_t> &f) { Put32(f, 8, 0xFFFFFFFFu); },
      vkCacheFile_t::HeaderMismatch },
    { "another format", [](std::vector<uint8_t> &f) { f[0] = 'X'; }, vkCacheFile_t::HeaderMismatch },
    { "another version", [](std::vector<uint8_t> &f) { Put32(f, 4, 2); }, vkCacheFile_t::HeaderMismatch },
    { "another vendor's GPU", [](std::vector<uint8_t> &f) { Put32(f, 16, 0x1002); }, vkCacheFile_t::HeaderMismatch },
    { "another GPU of the vendor", [](std::vector<uint8_t> &f) { Put32(f, 20, 0x2206); },
      vkCacheFile_t::HeaderMismatch },
    { "the driver before an update", [](std::vector<uint8_t> &f) { Put32(f, 24, 0x590001); },
      vkCacheFile_t::HeaderMismatch },
    { "another cache layout of the driver", [](std::vector<uint8_t> &f) { f[28 + 15] ^= 1; },
      vkCacheFile_t::HeaderMismatch },
    { "one flipped byte of the data", [](std::vector<uint8_t> &f) { f[44 + 5] ^= 0x40; },
      vkCacheFile_t::HashMismatch },
    { "a wrong hash", [](std::vector<uint8_t> &f) { f[12] ^= 1; }, vkCacheFile_t::HashMismatch },
};

TEST(PipelineCacheFile, TakesOnlyAnExactFileOfThisDeviceAndDriver) {
    // The published FNV-1a test values pin the hash itself. CacheFile calls the same function as
    // the reader, so a changed hash would otherwise agree with itself and go unnoticed.
    EXPECT_EQ(vk_fnv1a("", 0), 0x811C9DC5u);
    EXPECT_EQ(vk_fnv1a("a", 1), 0xE40C292Cu);
    EXPECT_EQ(vk_fnv1a("foobar", 6), 0xBF9CF968u);

    const std::vector<uint8_t> blob = Blob(64);
    for (const damage_t &d : damages) {
        // Built anew for each case, so one case's damage does not carry over into the next.
        std::vector<uint8_t> file = CacheFile(blob, Device());
        d.change(file);
        const uint8_t *data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(vk_check_pipeline_cache_file(file.data(), file.size(), Device(), &data, &size), d.expected)
            << d.why;
        if (d.expected == vkCacheFile_t::Usable) {
            // An assertion that stops the test, because std::equal below reads blob.size() bytes
            // from data whatever size says.
            ASSERT_EQ(size, blob.size()) << d.why;
            EXPECT_TRUE(std::equal(blob.begin(), blob.end(), data)) << d.why;
        } else {
            EXPECT_EQ(data, nullptr) << d.why;
        }
    }
}

TEST(PipelineCacheFile, AHugeFileIsRefusedByItsStatedSizeBeforeAnyOfItIsRead) {
    // The length check needs no data: a header alone against the file's length.
    std::vector<uint8_t> header = CacheFile({}, Device());
    pipelineCacheHeader_t h;
    memcpy(&h, header.data(), sizeof h);
    // The hash still belongs to the empty data. The header check alone answers Usable all the
    // same, so it judges the lengths and the ids and not the hash.
    h.dataSize = VK_PIPELINE_CACHE_MAX_BYTES;
    // Widened to 64 bits before the addition, so that the sum of size and header cannot wrap.
    EXPECT_EQ(vk_check_pipeline_cache_header(h, uint64_t(h.dataSize) + sizeof h, Device()), vkCacheFile_t::Usable)
        << "the largest cache there may be is taken";
    h.dataSize = VK_PIPELINE_CACHE_MAX_BYTES + 1;
    EXPECT_EQ(vk_check_pipeline_cache_header(h, uint64_t(h.dataSize) + sizeof h, Device()),
              vkCacheFile_t::HeaderMismatch) << "one byte more is not";

    // Half a gigabyte whose header fits the file and the device (sparse: it takes no disk).
    char pattern[] = "/tmp/kvpipecache-huge-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/vk_pipeline_cache.bin";
    // 512 MB is 536870912 bytes. Size, file length and device all agree here, which leaves the
    // upper limit as the one reason to refuse the file.
    h.dataSize = 512u << 20;
    {
        // The inner block closes the stream, so the header has reached the file before truncate
        // lengthens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(&h), sizeof h);
    }
    // Lengthens the file to 536870912 + 44 bytes; the part never written is a hole that reads as
    // zeros.
    ASSERT_EQ(truncate(path.c_str(), off_t(h.dataSize) + off_t(sizeof h)), 0);
    std::vector<uint8_t> blob;
    EXPECT_EQ(vk_read_pipeline_cache_file(path.c_str(), Device(), &blob), vkCacheFile_t::HeaderMismatch);
    // The capacity is asked, not the size: a vector that was resized and then cleared would be
    // empty too, but would keep its storage.
    EXPECT_EQ(blob.capacity(), 0u) << "nothing of the stated size was allocated";
    fs::remove_all(pattern);
}

// Starts the back end on the fake driver with a cache folder of its own for each test. Init may be
// called several times in a test with a Shutdown between; the fake's records are not cleared by
// it, so tests that count seeds per start clear them by hand.
class VkFakeCache : public ::testing::Test {
protected:
    void SetUp() override {
        // fakeVk is shared by the tests of the program, so what an earlier one recorded or set
        // must go first.
        fakeVk.Reset();
        const VkPhysicalDeviceProperties d = Device();
        // The fake driver takes on Device()'s identity. Without this the files made by CacheFile
        // would be refused as another device's.
        fakeVk.properties.vendorID = d.vendorID;
        fakeVk.properties.deviceID = d.deviceID;
        fakeVk.properties.driverVersion = d.driverVersion;
        memcpy(fakeVk.properties.pipelineCacheUUID, d.pipelineCacheUUID, VK_UUID_SIZE);
        char pattern[] = "/tmp/kvpipecache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/vk_pipeline_cache.bin";
    }
    void TearDown() override {
        // Shut down before the folder goes. Several tests have already done so by then, so a
        // second Shutdown in a row has to be harmless.
        backend.Shutdown();
        std::error_code ec;
        // The form with an error code does not throw, so a failed clean-up cannot end the test
        // program.
        fs::remove_all(folder, ec);
    }

    vkStatus_t Init(const std::string &cacheFolder) {
        // Line counts are per start: what an earlier Init or prewarm printed is dropped here.
        printed.clear();
        vkBackendDesc_t desc;
        desc.getInstanceProcAddr = FakeGetInstanceProcAddr;
        // There is no window; any non-null handle will do, since only the fake driver gets to see
        // it.
        desc.makeSurface = [](VkInstance, VkSurfaceKHR *surface) {
            *surface = reinterpret_cast<VkSurfaceKHR>(uintptr_t(0x20));
            return true;
        };
        desc.width = 800;
        desc.height = 600;
        desc.print = [this](int, const char *text) { printed.push_back(text); };
        desc.pipelineCacheFolder = cacheFolder;
        return backend.Init(desc);
    }

    // Compares whole lines, newline included, while PrintedWith looks for a part of a line and
    // suits messages that hold a number or a time.
    int Printed(const std::string &line) const { return int(std::count(printed.begin(), printed.end(), line)); }
    int PrintedWith(const std::string &word) const {
        return int(std::count_if(printed.begin(), printed.end(),
                                 [&](const std::string &l) { return l.find(word) != std::string::npos; }));
    }

    // A file that cannot be opened reads as empty, so a comparison with a CacheFile result fails
    // rather than throws.
    static std::vector<uint8_t> Read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string &path, const std::vector<uint8_t> &bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the back end is started.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A directory is listed in no particular order; sorting makes the result comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before printed and so destroyed after it. TearDown's Shutdown is therefore what
    // ends the back end while its print callback still has a list to write to.
    vkBackend_t backend;
    std::vector<std::string> printed;
    std::string folder, file;
};

TEST_F(VkFakeCache, WhatTheDriverHadSeedsTheNextStart) {
    fakeVk.pipelineCacheData = Blob(100);
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    // Nothing to read yet: the cache starts empty, and every pipeline goes through it.
    ASSERT_EQ(fakeVk.pipelineCacheSeeds.size(), 1u);
    EXPECT_TRUE(fakeVk.pipelineCacheSeeds[0].empty());
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    // Byte for byte, header included: the ids, the size 100 and the hash must be those CacheFile
    // works out, 144 bytes in all.
    EXPECT_EQ(Read(file), CacheFile(fakeVk.pipelineCacheData, Device()));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{ "vk_pipeline_cache.bin" }) << "no temporary file is left";
    EXPECT_EQ(Printed("Vulkan: saved pipeline cache (100 bytes)\n"), 1);
    EXPECT_GT(fakeVk.pipelinesWithCache, 0u);
    // Equal counts mean that no pipeline was created outside the cache, neither at start-up nor by
    // the prewarm.
    EXPECT_EQ(fakeVk.pipelinesWithCache, uint32_t(fakeVk.pipelineModes.size()));

    backend.Shutdown();
    // The list outlives Shutdown; emptied here, its one entry below belongs to the second start.
    fakeVk.pipelineCacheSeeds.clear();
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    ASSERT_EQ(fakeVk.pipelineCacheSeeds.size(), 1u);
    EXPECT_EQ(fakeVk.pipelineCacheSeeds[0], Blob(100));
    EXPECT_EQ(Printed("Vulkan: seeded pipeline cache from disk (100 bytes)\n"), 1);
}

TEST_F(VkFakeCache, DamagedOrForeignFilesStartEmptyWithTheirMessageAndAreReplaced) {
    const char *header = "Vulkan: pipeline cache header mismatch, ignoring\n";
    const char *hash = "Vulkan: pipeline cache hash mismatch, ignoring\n";
    // Differs from the damaged files' Blob(64) in length and from the first byte on, so the file
    // read back at the end of a turn can only come from the new save.
    fakeVk.pipelineCacheData = Blob(80, 9);
    for (const damage_t &d : damages) {
        if (d.expected == vkCacheFile_t::Usable)
            continue;
        std::vector<uint8_t> bytes = CacheFile(Blob(64), Device());
        d.change(bytes);
        Write(file, bytes);
        fakeVk.pipelineCacheSeeds.clear();
        ASSERT_EQ(Init(folder), vkStatus_t::Ok) << d.why << ": " << backend.Error();
        ASSERT_EQ(fakeVk.pipelineCacheSeeds.size(), 1u) << d.why;
        EXPECT_TRUE(fakeVk.pipelineCacheSeeds[0].empty()) << d.why;
        // The comparison stands for 1 or 0, so a header mismatch must print its line exactly once
        // and the other kinds not at all. The files that are too short expect 0 here and on the
        // next line: they are passed over in silence.
        EXPECT_EQ(Printed(header), d.expected == vkCacheFile_t::HeaderMismatch) << d.why;
        EXPECT_EQ(Printed(hash), d.expected == vkCacheFile_t::HashMismatch) << d.why;
        EXPECT_EQ(PrintedWith("seeded"), 0) << d.why;
        // The next save writes a good file over it.
        ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok) << d.why;
        EXPECT_EQ(Read(file), CacheFile(fakeVk.pipelineCacheData, Device())) << d.why;
        // The next turn calls Init on the same back end, and its message and seed are judged
        // afresh.
        backend.Shutdown();
    }
}

TEST_F(VkFakeCache, ADriverRefusingTheDataGetsAnEmptyCache) {
    Write(file, CacheFile(Blob(64), Device()));
    fakeVk.refuseCacheData = true;
    ASSERT_EQ(Init(folder), vkStatus_t::Ok) << backend.Error();
    // Two creations: the first with the file's data, which the driver turns down, the second with
    // none. The start still succeeds, as the cache is only a help.
    ASSERT_EQ(fakeVk.pipelineCacheSeeds.size(), 2u);
    EXPECT_EQ(fakeVk.pipelineCacheSeeds[0], Blob(64));
    EXPECT_TRUE(fakeVk.pipelineCacheSeeds[1].empty());
    EXPECT_EQ(PrintedWith("seeded"), 0);
    EXPECT_GT(fakeVk.pipelinesWithCache, 0u);
}

TEST_F(VkFakeCache, FailedSavesKeepTheOldFileAndLeaveNoTemporaryFile) {
    fakeVk.pipelineCacheData = Blob(100);
    const std::vector<uint8_t> old = CacheFile(Blob(30), Device());

    // The temporary file cannot be made: the old file stays as it was.
    Write(file, old);
    // A folder of that name keeps the temporary file from being opened for writing, which works
    // even for a user whom file permissions do not stop.
    fs::create_directory(file + ".tmp");
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    // A save that fails is no error of the prewarm: the status stays Ok, and the missing message
    // is the one sign of it.
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    EXPECT_EQ(Read(file), old);
    EXPECT_EQ(PrintedWith("saved pipeline cache"), 0);
    backend.Shutdown();
    fs::remove(file + ".tmp");

    // The rename fails (a folder holds the name): the temporary file is removed again.
    fs::remove(file);
    // A file cannot be renamed onto a folder, so here the temporary file is written and only the
    // last step fails.
    fs::create_directory(file);
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    // The single entry is the blocking folder itself; a temporary file left behind would be a
    // second one.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{ "vk_pipeline_cache.bin" });
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(PrintedWith("saved pipeline cache"), 0);
    backend.Shutdown();
    fs::remove(file);

    // A folder that does not exist, and a driver with nothing to give: nothing is written.
    ASSERT_EQ(Init(folder + "/missing"), vkStatus_t::Ok);
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    backend.Shutdown();
    fakeVk.pipelineCacheData.clear();
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    // Covers both cases: the missing folder was not made inside this one, and empty driver data
    // left no file with a bare header.
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(VkFakeCache, WithoutAFolderNoFileIsReadOrWritten) {
    fakeVk.pipelineCacheData = Blob(100);
    // A good file in the working folder must not be taken for one without a folder.
    const fs::path here = fs::current_path();
    // From here to the way back nothing may leave the test early, so the checks between are EXPECT
    // and not ASSERT; otherwise later tests would run in a folder that TearDown removes.
    fs::current_path(folder);
    Write("vk_pipeline_cache.bin", CacheFile(Blob(64), Device()));
    EXPECT_EQ(Init(""), vkStatus_t::Ok);
    EXPECT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    fs::current_path(here);
    ASSERT_EQ(fakeVk.pipelineCacheSeeds.size(), 1u);
    EXPECT_TRUE(fakeVk.pipelineCacheSeeds[0].empty());
    // Still the planted 64 bytes. A save under the bare file name would have put the driver's 100
    // there.
    EXPECT_EQ(Read(file), CacheFile(Blob(64), Device()));
    EXPECT_EQ(PrintedWith("pipeline cache"), 0);
}

// Two states no start-up makes: an additive blend and a decal.
static vkDrawState_t AdditiveState() {
    vkDrawState_t additive;
    additive.blend = true;
    additive.srcBlend = additive.dstBlend = VK_BLEND_FACTOR_ONE;
    additive.depthWrite = false;
    return additive;
}

static vkDrawState_t DecalState() {
    vkDrawState_t decal;
    // The one difference from the default state, enough to make it a definition and a pipeline of
    // its own.
    decal.polygonOffset = true;
    return decal;
}

TEST_F(VkFakeCache, PrewarmMakesEachDefinedStateOnceAndSavesEveryTime) {
    fakeVk.pipelineCacheData = Blob(100);
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    // Start-up makes pipelines too, so the tests count from here and not from zero.
    const size_t atStart = fakeVk.pipelineModes.size();
    const vkDrawState_t additive = AdditiveState(), decal = DecalState();
    backend.DefinePipeline(additive);
    backend.DefinePipeline(decal);
    backend.DefinePipeline(additive);            // the same state is one definition
    backend.DefinePipeline(vkDrawState_t{});     // the default state is made at start-up
    EXPECT_EQ(fakeVk.pipelineModes.size(), atStart) << "a definition makes no pipeline by itself";
    // The default, the additive blend and the decal: four calls, two of them adding nothing to
    // what was there or just defined.
    EXPECT_EQ(backend.Stats().pipelineDefs, 3u);

    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    EXPECT_EQ(fakeVk.pipelineModes.size(), atStart + 2);
    ASSERT_EQ(PrintedWith("Prewarmed "), 1);
    // The text stops before the time taken, which differs from run to run.
    EXPECT_EQ(PrintedWith("Prewarmed 2 pipelines (3 defs) in "), 1);
    ASSERT_TRUE(fs::exists(file));

    // Again at once: nothing new, nothing said, and the file written all the same.
    fs::remove(file);
    printed.clear();
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    EXPECT_EQ(fakeVk.pipelineModes.size(), atStart + 2);
    EXPECT_EQ(PrintedWith("Prewarmed"), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(backend.Stats().pipelines, 4u) << "the picture pipeline and three world pipelines";
}

// MakeDefinedPipeline lets a load spread the work, one pipeline a call, and answers false when it
// made none. The prewarm afterwards takes over the rest and the count.
TEST_F(VkFakeCache, PipelinesMadeOneAtATimeBeforeThePrewarmAreCountedWithIt) {
    ASSERT_EQ(Init(folder), vkStatus_t::Ok);
    const size_t atStart = fakeVk.pipelineModes.size();
    EXPECT_FALSE(backend.MakeDefinedPipeline()) << "nothing defined, nothing to make";
    const vkDrawState_t additive = AdditiveState(), decal = DecalState();
    vkDrawState_t wire;
    wire.wireframe = true;
    backend.DefinePipeline(additive);
    backend.DefinePipeline(vkDrawState_t{});   // made at start-up: never made again
    backend.DefinePipeline(decal);

    // One a call, each state once.
    struct Step { bool made; size_t pipelines; const char *why; } steps[] = {
        { true,  atStart + 1, "the first state not made yet is made" },
        { true,  atStart + 2, "then the next, passing over the one made at start-up" },
        { false, atStart + 2, "then there is nothing left to make" },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.why);
        EXPECT_EQ(backend.MakeDefinedPipeline(), step.made);
        EXPECT_EQ(fakeVk.pipelineModes.size(), step.pipelines);
    }
    // Defined after the calls above ran dry, so the prewarm has one pipeline left to make.
    backend.DefinePipeline(wire);

    // The prewarm makes only what is left, and says how many the load made in all.
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    EXPECT_EQ(fakeVk.pipelineModes.size(), atStart + 3);
    // Three are the two made one by one and the wireframe one; the four definitions also include
    // the default state made at start-up.
    EXPECT_EQ(PrintedWith("Prewarmed 3 pipelines (4 defs) in "), 1);
    printed.clear();
    ASSERT_EQ(backend.PrewarmPipelines(), vkStatus_t::Ok);
    EXPECT_EQ(PrintedWith("Prewarmed "), 0) << "the early ones are counted once";
}

}   // namespace
