// tests/fuzz/data/fuzz_data_seeds.cpp — writes the seeds of the data-file targets, each behind the
// byte that picks its reader: the sample data's own files (found in SAMPLE_DIR/pak0/ext_data), the
// font file the sample-art tool makes, and path-animation and animation-sound files written here.
// Usage: fuzz_data_seeds GAME_DIR UI_DIR SAMPLE_DIR
#include "tools/sampleart/sampleart.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The selector goes in front because the targets take their first byte as the reader's number and
// serve only the rest as the file.
bool Write(const std::string &path, char selector, const std::string &data) {
    if (data.empty())
        return false;   // a sample file that could not be found
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fputc(selector, f) != EOF && fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first in the test so that the file is closed even after a failed write, and
    // a failure while flushing counts as well.
    return fclose(f) == 0 && ok;
}

// A file that can't be opened gives an empty string, which Write then reports as a failure.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(std::string &out, const void *p, size_t n) { out.append(static_cast<const char *>(p), n); }

// "TRUV", version 1, the frame count as a float, then frames of origin and angle steps.
std::string PathAnimation(int frames, float statedFrames) {
    std::string out = "TRUV";
    const int32_t version = 1;
    Put(out, &version, 4);
    // The stated count is separate from the frames written, so a header can disagree with its
    // body. The header takes 12 bytes and each frame 24, making 300 bytes for 12 frames.
    Put(out, &statedFrames, 4);
    for (int i = 0; i < frames; i++) {
        // Three origin steps, then three angle steps; frame 2 is 2, 2, -1.5, 0.5, 6, 0.
        const float frame[6] = {float(i), 2.0f, -1.5f, 0.5f, float(i) * 3.0f, 0.0f};
        Put(out, frame, sizeof frame);
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: fuzz_data_seeds GAME_DIR UI_DIR SAMPLE_DIR\n");
        return 2;
    }
    const std::string game = argv[1], menus = argv[2], ext = std::string(argv[3]) + "/pak0/ext_data/";
    // Read once, since both targets get this file, each under selector 0.
    const std::string weapons = ReadFile(ext + "weapons.dat");
    bool ok = Write(game + "/weapons.dat", 0, weapons);
    // The write stands before "&& ok" here and below: the other way round, one failure would skip
    // all later seeds.
    ok = Write(game + "/items.dat", 1, ReadFile(ext + "items.dat")) && ok;
    ok = Write(game + "/infostrings.dat", 2, ReadFile(ext + "infostrings.dat")) && ok;
    ok = Write(game + "/objectives.dat", 3, ReadFile(ext + "objectives.dat")) && ok;
    ok = Write(game + "/tactical.dat", 4, ReadFile(ext + "tactical.dat")) && ok;
    ok = Write(game + "/walk.trv", 5, PathAnimation(12, 12.0f)) && ok;
    // A count with a fraction, 2.5, over three real frames.
    ok = Write(game + "/fraction.trv", 5, PathAnimation(3, 2.5f)) && ok;
    // One block is spread over lines and the other sits on a single line, and the numbered sound
    // names use both %d and %02d.
    ok = Write(game + "/animsounds.cfg", 6,
               "// steps and a shot\nLOWERSOUNDS {\n BOTH_DEATH1 0 sound/step%d.wav 1 4 0\n"
               " BOTH_DEATH4 1 sound/scuff.wav 0 0 30\n}\n"
               "UPPERSOUNDS { TORSO_DROPWEAP3 2 sound/shot%02d.wav 3 12 50 }\n") &&
         ok;
    // Mixes line endings, a blank line, a name without an extension, a dot in a folder name and a
    // last line with no newline.
    ok = Write(game + "/sounds_to_remove.txt", 7,
               std::string("sound/voice/ventrel/hail01.mp3\r\nsound/voice/a\n\nsound/v.2/b.wav")) &&
         ok;
    ok = Write(game + "/fonts.dat", 8, SampleArt_FontsFile()) && ok;
    ok = Write(game + "/sp_ingametext.dat", 9, ReadFile(ext + "sp_ingametext.dat")) && ok;
    // The menu target numbers its readers separately, so selectors start again at 0: the fonts are
    // 8 above but 1 here.
    ok = Write(menus + "/weapons.dat", 0, weapons) && ok;
    ok = Write(menus + "/fonts.dat", 1, SampleArt_FontsFile()) && ok;
    ok = Write(menus + "/sp_buttontext.dat", 2, ReadFile(ext + "sp_buttontext.dat")) && ok;
    ok = Write(menus + "/sp_normaltext.dat", 3, ReadFile(ext + "sp_normaltext.dat")) && ok;
    // The last row stops after two numbers, and other rows carry negative values.
    ok = Write(menus + "/animation.cfg", 4,
               "// a player model's animations\nBOTH_STAND1 0 10 0 20\nBOTH_RUN1 10 8 8 -15\n"
               "TORSO_DROPWEAP1 18 5 -1 0\nLEGS_TURN1 23 4\n") && ok;
    // The length must be given, because a string built from the bare literal would end at the
    // first zero byte. The 39 bytes are three names of 10 and one of 5, each with its zero. The
    // name with a semicolon tests that no listed file can slip a second command into the queue.
    ok = Write(menus + "/tour_listing", 5, std::string("deck02.sav\0deck03.sav\0a;quit.sav\0noext\0", 39)) && ok;
    // The ship consoles' files, behind selectors 6 to 12.
    const char *const consoleFiles[] = { "sp_vertrail", "sp_lumidrome", "sp_logs", "sp_tavl2s", "sp_transporter",
                                         "sp_library", "sp_astrometrics" };
    // The order of the names fixes the selectors: the first gets 6 and the last 12, matching the
    // menu target's file list.
    for (int i = 0; i < 7; i++) {
        const std::string name = std::string(consoleFiles[i]) + ".dat";
        ok = Write(menus + "/" + name, char(6 + i), ReadFile(ext + name)) && ok;
    }
    // Seeds that were written stay in place; only the exit status tells that the set is
    // incomplete.
    if (!ok)
        fprintf(stderr, "fuzz_data_seeds: could not write every seed\n");
    return ok ? 0 : 1;
}
