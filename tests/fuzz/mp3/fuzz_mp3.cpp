// tests/fuzz/mp3/fuzz_mp3.cpp — the MP3 reader over hostile files. The first byte picks the way
// the file is read, the rest is the file:
//   even  a whole load, as a sound registration does, then the result converted to the mixer;
//   odd   a stream, as music is read, in pieces of a size the byte gives (crossing frame edges),
//         up to a bound, then closed.
#include "engine/snd/snd_local.h"
#include "tests/fuzz/support/fuzz_root.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string root;

void Load() {
    sndInfo_t info;
    static std::vector<uint8_t> pcm;
    if (!MP3_Load("sound/fuzz.mp3", &info, &pcm))
        return;
    // The info must describe the bytes handed back, as the registry trusts it.
    if (size_t(info.samples) * size_t(info.channels) * size_t(info.width) != pcm.size())
        __builtin_trap();
    static sfx_t sfx;
    S_ConvertToMixer(info, pcm.data(), 22050, &sfx);
}

void Stream(int piece) {
    sndStream_t *stream = MP3_OpenStream("sound/fuzz.mp3");
    if (!stream)
        return;
    static std::vector<uint8_t> buffer;
    buffer.assign(size_t(piece), 0xAA);
    // Enough reads to pass a few leftover buffers, few enough to stay cheap on a long file.
    for (int reads = 0; reads < 64; reads++) {
        const int got = MP3_Read(stream, piece, buffer.data());
        if (got < 0 || got > piece || got % (stream->info.channels * 2) != 0)
            __builtin_trap();
        if (got == 0)
            break;
    }
    MP3_Close(stream);
}

}   // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    root = Fuzz_StartFileSystem("mp3");
    std::filesystem::create_directories(root + "/home/baseKV/sound");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    Fuzz_WriteOsFile(root + "/home/baseKV/sound/fuzz.mp3", data + 1, size - 1);
    if (data[0] % 2 == 0)
        Load();
    else
        Stream(1 + (data[0] >> 1) * 97);
    return 0;
}
