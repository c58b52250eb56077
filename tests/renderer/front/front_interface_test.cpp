// The renderer's exchange of tables and the diagnostics texts, without a window.
#include "front_fixture.h"

namespace front {
namespace {

TEST_F(FrontTest, ExchangeRefusesAnotherVersionAndFillsEverySlotButTheLast) {
    const render_import_t imports = Imports();
    EXPECT_EQ(R_GetRenderInterface(8, &imports), nullptr);
    EXPECT_EQ(PrintedWith("Mismatched REF_API_VERSION: expected 9, got 8\n"), 1) << AllPrinted();

    render_export_t *table = R_GetRenderInterface(REF_API_VERSION, &imports);
    ASSERT_NE(table, nullptr);
    void *const *slots = reinterpret_cast<void *const *>(table);
    for (int i = 0; i < 33; i++)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(slots[33], nullptr) << "the live-resize slot stays empty";

    // A refused exchange leaves the table cleared, not the old slots in place.
    EXPECT_EQ(R_GetRenderInterface(10, &imports), nullptr);
    EXPECT_EQ(table->RE_Shutdown, nullptr);
}

// What the engine's file slots hand over is what the asset readers read, at once after the
// exchange, before any registration.
std::vector<std::string> assetReads;
int RecordedRead(const char *name, void **buffer) {
    assetReads.push_back(name);
    *buffer = nullptr;
    return -1;
}

TEST_F(FrontTest, TheAssetReadersReadThroughTheImportTable) {
    render_import_t imports = Imports();
    imports.ReadWholeFile = RecordedRead;
    assetReads.clear();
    ASSERT_NE(R_GetRenderInterface(REF_API_VERSION, &imports), nullptr);
    imageRGBA_t picture;
    EXPECT_FALSE(R_LoadImage("gfx/nowhere.tga", picture));
    ASSERT_FALSE(assetReads.empty());
    EXPECT_EQ(assetReads[0], "gfx/nowhere.tga");
    // An engine that leaves the slot empty gives the readers nothing to read, and no crash.
    imports.ReadWholeFile = nullptr;
    ASSERT_NE(R_GetRenderInterface(REF_API_VERSION, &imports), nullptr);
    EXPECT_FALSE(R_LoadImage("gfx/nowhere.tga", picture));
}

TEST_F(FrontTest, DiagnosticTextsRefuseTinyBuffersAndShowAnEmptyRegistration) {
    char buffer[512] = "untouched";
    EXPECT_EQ(vk_format_registration_stats(nullptr, 100), 0);
    EXPECT_EQ(vk_format_registration_stats(buffer, 1), 0);
    EXPECT_EQ(vk_format_gpu_report(buffer, 1), 0);
    EXPECT_EQ(vk_format_gpu_report(nullptr, 100), 0);
    EXPECT_STREQ(buffer, "untouched");

    vk_reset_registration_stats();
    const int length = vk_format_registration_stats(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "registration   : 0 images, 0 MB uploaded (clamp 0/0) -- 0 of them reduced, saved 0 MB vs "
                         "unclamped, biggest 0 KB ((none))\n");
    EXPECT_EQ(length, int(strlen(buffer)));

    // A short buffer holds the start of the line and ends inside it.
    char small[16];
    EXPECT_EQ(vk_format_registration_stats(small, sizeof(small)), 15);
    EXPECT_STREQ(small, "registration   ");
}

}   // namespace
}   // namespace front
