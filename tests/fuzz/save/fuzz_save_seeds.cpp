// tests/fuzz/save/fuzz_save_seeds.cpp — writes seed saves into the folder given: the host's
// chunks in their order (a small thumbnail, so the seeds stay short) followed by game chunks.
#include "engine/common/common.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Shifts the value out low byte first, so the result doesn't depend on the host: 0x1234abcd
// becomes cd ab 34 12.
std::string Word(uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; i++)
        b[size_t(i)] = char(v >> (8 * i));
    return b;
}

// Frames data as id, length, MD4 block sum, data and a closing word, 16 bytes more than the data
// itself. The first letter of the id lands in the highest byte, so "COMM" lies in the file as
// "MMOC". `id` needs at least four characters.
std::string Chunk(const char *id, const std::string &data) {
    const uint32_t packed = uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 |
                            uint32_t(uint8_t(id[2])) << 8 | uint32_t(uint8_t(id[3]));
    return Word(packed) + Word(uint32_t(data.size())) + Word(Com_Md4BlockSum(data.data(), int(data.size()))) + data +
           Word(0x1234abcdu);
}

// The terminating zero is part of the data and counts in the length, so an empty text still has
// one byte.
std::string Text(const char *id, const std::string &text) { return Chunk(id, text + std::string(1, '\0')); }

std::string Save(bool autosave) {
    std::string comment = "Autosave - lvla";
    comment.resize(64, '\0');
    // The literal is split after `\0` because the digits of "01" would otherwise be read as part
    // of the octal escape. The explicit 18 keeps the embedded zeros, and two more bytes of padding
    // put the map name at offset 84.
    comment += std::string("12:34:56\0" "01/02/03\0", 18) + std::string(2, '\0') + "lvla";
    comment.resize(128, '\0');
    // The count in CVCN has to match the CVAR and VALU pairs after it, two here.
    std::string s = Chunk("COMM", comment) + Chunk("SHOT", std::string(64, '\x7f')) +
                    Chunk("MPCM", "lvla" + std::string(1020, '\0')) + Chunk("CVCN", Word(2)) + Text("CVAR", "kvs_user") +
                    Text("VALU", "blue") + Text("CVAR", "r_gamma") + Text("VALU", "1.2") +
                    Chunk("GAME", Word(autosave ? 1 : 0));
    // These 37 chunks follow only when the GAME word is 1, so the flag and this block must stay in
    // step.
    if (autosave) {
        s += Text("CVSV", "100 50 0");
        for (int i = 0; i < 4; i++)
            s += Text("AMMO", std::to_string(i * 10));
        for (int i = 0; i < 32; i++)
            s += Text("ADPT", "");
    }
    // CSCN announces the two CSIN and CSDA pairs that follow, a number and its text each.
    s += Chunk("TIME", Word(4500)) + Chunk("TIMR", Word(0)) + Chunk("PRTS", std::string(1296, '\0')) +
         Chunk("CSCN", Word(2)) + Chunk("CSIN", Word(2)) + Text("CSDA", "music/rec") + Chunk("CSIN", Word(700)) +
         Text("CSDA", "cs seven hundred");
    s += Chunk("GENT", std::string(64, 'g')) + Text("STRG", "a pooled string") + Chunk("GCLI", std::string(40, 'c'));
    return s;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fuzz_save_seeds FOLDER\n");
        return 2;
    }
    // The third seed ends inside a chunk. The chunks up to the last AMMO take 1494 bytes and each
    // empty ADPT takes 17, so byte 2000 falls in the thirtieth ADPT, after its data byte and
    // before its closing word.
    const std::string seeds[] = {Save(false), Save(true), Save(true).substr(0, 2000)};
    for (size_t i = 0; i < sizeof seeds / sizeof seeds[0]; i++) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i) + ".sav";
        FILE *f = fopen(path.c_str(), "wb");
        if (!f || fwrite(seeds[i].data(), 1, seeds[i].size(), f) != seeds[i].size())
            return 1;
        fclose(f);
    }
    return 0;
}
