// tests/renderer/front/front_prefetch_test.cpp — pictures read ahead of their registration: the
// pak entry's CRC, taken on the decoding thread, refuses a damaged picture just as the read that
// checks it would, and an intact one comes back as its picture.
#include "tests/renderer/front/front_fixture.h"

#include "renderer/tr_local.h"
#include "tools/pak/pak_writer.h"

namespace front {
namespace {

std::string &Said() {
    static std::string text;
    return text;
}

size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

} // namespace

TEST_F(FrontTest, APictureReadAheadIsRefusedWhenItsPakEntryFailsItsCrc) {
    constexpr int kPictures = 24;   // enough that the world's pictures are read ahead
    struct Case { int index; bool badCrc; bool jpegBeside; bool loads; const char *why; } cases[] = {
        { 3, true, false, false, "a damaged picture with no other kind is not loaded" },
        { 7, true, true, true, "a damaged picture gives way to its namesake of the next kind" },
        { 12, false, true, true, "an intact one is the picture, its namesake unread" },
    };
    PakWriter writer;
    std::vector<std::string> names;
    std::vector<uint8_t> jpegFile;
    for (int i = 0; i < kPictures; i++) {
        char name[MAX_QPATH];
        snprintf(name, sizeof name, "textures/p%02d.tga", i);
        names.push_back(name);
        pakEntryFault_t fault;
        for (const Case &c : cases)
            if (c.index == i && c.badCrc) {
                fault.setCrc = true;
                fault.crc = 0x12345678;
            }
        const std::vector<uint8_t> tga = SolidTga(8, 8, uint8_t(i * 10), 100, 200);
        writer.AddFile(name, tga.data(), tga.size(), i % 2 ? PAK_STORE : PAK_DEFLATE, fault);
        for (const Case &c : cases)
            if (c.index == i && c.jpegBeside) {
                std::vector<byte> rgb(8 * 8 * 3, 50);
                jpegFile = R_EncodeJPEG(rgb.data(), 8, 8, 3, 0, 90);
                snprintf(name, sizeof name, "textures/p%02d.jpg", i);
                writer.AddFile(name, jpegFile.data(), jpegFile.size(), PAK_STORE);
            }
    }
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(root_ + "/base/baseKV/pak0.pk3", &error)) << error;
    StartFiles();
    imageRGBA_t jpeg;
    ASSERT_TRUE(R_DecodeJPEG("jpeg", jpegFile.data(), jpegFile.size(), jpeg, nullptr));

    Said().clear();
    const printSink_t previous = Com_SetPrintSink([](const char *text) { Said() += text; });
    std::vector<bool> readAhead(kPictures), loaded(kPictures);
    std::vector<imageRGBA_t> pictures(kPictures);
    {
        picturePrefetch_t prefetch(names);
        for (int i = 0; i < kPictures; i++) {
            // As the registration does: the picture read ahead, else read and decoded here.
            bool ok = false;
            double seconds = 0;
            readAhead[i] = R_TakePrefetchedPicture(R_ImageKey(names[i].c_str()), pictures[i], &ok, &seconds);
            loaded[i] = readAhead[i] ? ok : R_LoadImage(names[i].c_str(), pictures[i]);
        }
    }
    Com_SetPrintSink(previous);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::string &name = names[size_t(c.index)];
        EXPECT_EQ(loaded[c.index], c.loads);
        EXPECT_EQ(readAhead[c.index], !c.badCrc) << "a damaged picture is read again, checked";
        EXPECT_EQ(Count(Said(), name + " in "), c.badCrc ? 1u : 0u) << "the damage is said once: " << Said();
        if (c.loads && c.badCrc) {
            EXPECT_EQ(pictures[c.index].pixels, jpeg.pixels) << "the namesake's picture";
        } else if (c.loads) {
            EXPECT_EQ(pictures[c.index].pixels[0], byte(c.index * 10)) << "its own picture";
        }
    }
    EXPECT_EQ(Count(Said(), "does not match its CRC"), 2u) << Said();
    for (int i = 0; i < kPictures; i++) {
        bool damaged = false;
        for (const Case &c : cases)
            damaged = damaged || (c.index == i && c.badCrc);
        if (damaged)
            continue;
        EXPECT_TRUE(readAhead[i]) << names[i];
        ASSERT_TRUE(loaded[i]) << names[i];
        EXPECT_EQ(pictures[i].width, 8);
        EXPECT_EQ(pictures[i].pixels[0], byte(i * 10)) << names[i];
    }
}

// A level's load that ends early (a drop, or shaders that ask for fewer pictures than the list
// named) ends the read-ahead with pictures still queued for its workers: they stop, and a later
// read-ahead gives every picture in the order asked for.
TEST_F(FrontTest, AReadAheadEndedWithPicturesQueuedLetsItsWorkersGo) {
    constexpr int kPictures = 40;
    PakWriter writer;
    std::vector<std::string> names;
    for (int i = 0; i < kPictures; i++) {
        char name[MAX_QPATH];
        snprintf(name, sizeof name, "textures/q%02d.tga", i);
        names.push_back(name);
        const std::vector<uint8_t> tga = SolidTga(64, 64, uint8_t(i * 6), 100, 200);
        writer.AddFile(name, tga.data(), tga.size(), PAK_DEFLATE);
    }
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(root_ + "/base/baseKV/pak0.pk3", &error)) << error;
    StartFiles();

    for (int taken : { 0, 1, 5 }) {
        picturePrefetch_t prefetch(names);
        for (int i = 0; i < taken; i++) {
            imageRGBA_t picture;
            bool ok = false;
            double seconds = 0;
            ASSERT_TRUE(R_TakePrefetchedPicture(R_ImageKey(names[i].c_str()), picture, &ok, &seconds)) << taken;
            EXPECT_TRUE(ok);
        }
    }   // each ends here, its later pictures read and queued but never taken
    picturePrefetch_t prefetch(names);
    for (int i = 0; i < kPictures; i++) {
        imageRGBA_t picture;
        bool ok = false;
        double seconds = 0;
        ASSERT_TRUE(R_TakePrefetchedPicture(R_ImageKey(names[i].c_str()), picture, &ok, &seconds)) << names[i];
        ASSERT_TRUE(ok) << names[i];
        EXPECT_EQ(picture.pixels[0], byte(i * 6)) << names[i];
    }
}

}   // namespace front
