// tests/fuzz/engine/fuzz_engine_seeds.cpp — writes the seeds of fuzz_engine into a folder, each
// behind the byte that picks its reader: the sample data's config and configs written here, WAV
// sounds of each layout the reader plays, pak archives made by the pak writer, and the sample
// data's ambient sound sets and sets written here, and a console history file.
// Usage: fuzz_engine_seeds FOLDER SAMPLE_DIR
#include "tools/pak/pak_writer.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> bytes_t;

// The selector comes first because the target picks its reader by data[0] % 5 and passes on what
// follows. False means the open, a write or the close failed.
bool Write(const std::string &path, char selector, const bytes_t &data) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fputc(selector, f) != EOF && fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands before ok so that the file is closed even after a short write; it can also
    // fail itself, when buffered bytes cannot be flushed.
    return fclose(f) == 0 && ok;
}

bytes_t Bytes(const std::string &s) { return bytes_t(s.begin(), s.end()); }

// Holds the awkward cases together: a separator inside quotes, a comment after a command, a CRLF
// line end and a quote left open at the end. The "wait 2" is short enough for the eight frames the
// target runs. Pak stores the same text as two of its entries.
const char config[] =
    "// a comment line\n"
    "set r_seed \"a quoted value; with a separator\"\n"
    "seta s_seed 0.5; sets i_seed info\n"
    "setu u_seed 1 // a comment after a command\n"
    "bind SPACE \"+moveup\"\n"
    "bind F1 \"echo one; echo two\"\n"
    "unbind F1\n"
    "set loop \"echo again\"\n"
    "vstr loop\n"
    "toggle r_seed\n"
    "reset s_seed\n"
    "wait 2\n"
    "echo after the wait\r\n"
    "exec missing\n"
    "unknowncommand with arguments\n"
    "r_seed\n"
    "\"quoted command\" \"unterminated\n";

void Put16(bytes_t &b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, and Put16 puts the low byte first, so 0x12345678 is written as 78 56 34 12.
void Put32(bytes_t &b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// The id must have at least four characters, of which four are copied. The size written is that of
// the payload alone, without the padding byte.
void Chunk(bytes_t &b, const char *id, const bytes_t &payload) {
    b.insert(b.end(), id, id + 4);
    Put32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() % 2)
        b.push_back(0);   // chunks are padded to an even length
}

// A RIFF/WAVE file: a padded odd-sized chunk before the format when asked, then fmt and data.
bytes_t Wav(uint32_t rate, int channels, int bits, int frames, bool extraChunk) {
    bytes_t fmt;
    const int align = channels * bits / 8;
    // Format 1 is plain PCM. The byte rate follows from the frame size: 44100 Hz, stereo, 16 bits
    // gives 4 bytes a frame and 176400 a second.
    Put16(fmt, 1), Put16(fmt, unsigned(channels)), Put32(fmt, rate), Put32(fmt, rate * uint32_t(align));
    Put16(fmt, unsigned(align)), Put16(fmt, unsigned(bits));
    bytes_t data;
    for (int i = 0; i < frames * channels; i++) {
        // 8-bit WAV samples are unsigned around 128, so these run from 96 to 159; the 16-bit ones
        // are signed and run from -15000 to 14850.
        if (bits == 8)
            data.push_back(uint8_t(128 + (i % 64) - 32));
        else
            Put16(data, unsigned(uint16_t(int16_t((i % 200) * 150 - 15000))));
    }
    bytes_t body = {'W', 'A', 'V', 'E'};
    if (extraChunk)
        Chunk(body, "LIST", Bytes("INFOseed"));
    Chunk(body, "fmt ", fmt);
    Chunk(body, "data", data);
    bytes_t out = {'R', 'I', 'F', 'F'};
    // Counts "WAVE" and the chunks but not the eight bytes of "RIFF" and this size. For 100 mono
    // 16-bit frames that is 4 + 24 + 208 = 236, in a file of 244 bytes.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool Pak(const std::string &path, pakMethod_t method) {
    PakWriter pak;
    const std::string weapons = "{\nweapontype WP_ZELTOR\nweaponclass weapon_zeltor\n}\n";
    pak.AddFile("ext_data/weapons.dat", weapons.data(), weapons.size(), method);
    pak.AddFile("scripts/seed.shader", config, sizeof config - 1, method);
    // Stored whatever the method, so the deflated archive mixes both kinds of entry. The - 1
    // leaves out the string's closing zero.
    pak.AddFile("default.cfg", config, sizeof config - 1, PAK_STORE);
    const bytes_t wav = Wav(22050, 1, 16, 64, false);
    pak.AddFile("sound/seed.wav", wav.data(), wav.size(), method);
    pak.AddFile("sound/empty.txt", "", 0, method);
    bytes_t archive;
    std::string error;
    return pak.Build(&archive, &error) && Write(path, 2, archive);
}

// Beside well-formed sets this has a volume range with the larger number first, an unknown
// keyword, a set on one line, a set name used twice and a last block that is never closed.
const char ambientSets[] =
    "generalSet outside\n"
    "{\n"
    "\tloopedWave ambience/wind\n"
    "\tsubWaves ambience/birds one two three\n"
    "\tvolRange 200 100\n"
    "\ttimeBetweenWaves 3 9\n"
    "\tradius 500\n"
    "\tunknownKeyword 1\n"
    "}\n"
    "localSet engine { loopedWave machines/hum volRange 50 80 }\n"
    "bmodelSet lift\n"
    "{\n"
    "\tsubWaves movers start move stop\n"
    "}\n"
    "generalSet outside { radius 1 }\n"
    "oddWord unclosed {\n";

// A file that cannot be opened reads as an empty string, which main counts as a failure. Binary
// mode keeps the line ends as they are.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fuzz_engine_seeds FOLDER SAMPLE_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string sampleConfig = ReadFile(std::string(argv[2]) + "/pak0/default.cfg");
    const std::string sampleSets = ReadFile(std::string(argv[2]) + "/pak3/sound/sound.txt");
    bool ok = !sampleConfig.empty() && Write(dir + "/sample.cfg", 0, Bytes(sampleConfig));
    // The write stands left of && ok, so a failure earlier on does not keep the later seeds from
    // being written.
    ok = Write(dir + "/seed.cfg", 0, Bytes(config)) && ok;
    ok = Write(dir + "/mono16.wav", 1, Wav(22050, 1, 16, 100, false)) && ok;
    // The one sound with a chunk ahead of the format, which the reader has to step over to find
    // "fmt ".
    ok = Write(dir + "/stereo8.wav", 1, Wav(11025, 2, 8, 33, true)) && ok;
    ok = Write(dir + "/stereo16.wav", 1, Wav(44100, 2, 16, 20, false)) && ok;
    ok = Pak(dir + "/deflated.pk3", PAK_DEFLATE) && ok;
    ok = Pak(dir + "/stored.pk3", PAK_STORE) && ok;
    ok = !sampleSets.empty() && Write(dir + "/sample-sound.txt", 3, Bytes(sampleSets)) && ok;
    ok = Write(dir + "/sound.txt", 3, Bytes(ambientSets)) && ok;
    // Mixes LF, CRLF and an empty line, and the last line has no line end.
    ok = Write(dir + "/conhistory", 4, Bytes("set sensitivity 7\nmap kvsample\r\n\ndevmap kvcity")) && ok;
    if (!ok)
        fprintf(stderr, "fuzz_engine_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
