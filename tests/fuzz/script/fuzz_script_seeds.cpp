// tests/fuzz/script/fuzz_script_seeds.cpp — writes both seed corpora: compiled scripts made by the
// script writer into the first folder, and the saved states those scripts leave after some frames
// into the second.
#include "script/script_variables.h"
#include "tests/fuzz/script/script_quiet_world.h"
#include "tools/script/script_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Script source, compiled in `main`. "beta" must match the name attached there for the AFFECT
// block to find its target, and the file name given to RUN doesn't matter, since the quiet world
// answers any name with the running script's own bytes.
const char *scripts[] = {
    "PRINT str \"hello\"\nWAIT float 150\nPRINT str \"bye\"",
    "LOOP float 3\nMOVE vec 1 2 3 float 100\nWAIT float 50\nEND\nSIGNAL str \"done\"",
    "TASK str \"g\"\nMOVE vec 1 0 0 float 10\nROTATE vec 0 90 0 float 10\nEND\nDO str \"g\"\nWAIT str \"g\"\nPRINT str \"x\"",
    "IF get TYPE_FLOAT \"health\" gt float 3\nPRINT str \"a\"\nEND\nELSE\nPRINT str \"b\"\nEND",
    "AFFECT str \"beta\" float AFFECT_REPLACE\nLOOP float -1\nWAIT float 100\nEND\nEND\nWAITSIGNAL str \"s\"",
    "DECLARE float TYPE_VECTOR str \"v\"\nSET str \"v\" str \"1 2 3\"\nMOVE get TYPE_VECTOR \"v\" float 14\nFREE str \"v\"",
    "CAMERA float CAM_ENABLE\nCAMERA float CAM_PAN vec 0 90 0 vec 1 1 1 float 20\nCAMERA float CAM_FADE vec 0 0 0 float 0 vec 1 1 1 float 1 float 30",
    "RUN str \"self.txt\"\nPRINT str \"after\"",
    "SOUND str \"CHAN_BODY\" str \"s\"\nPLAY str \"PLAY_TRUV\" str \"p\"\nFLUSH\nUSE str \"door\"\nKILL str \"k\"\nREMOVE str \"r\"",
    "WAIT random 50 150\nROTATE tag \"t\" 53 float 10\nPRINT tag \"t\" 54",
};

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: fuzz_script_seeds SCRIPT-CORPUS STATE-CORPUS\n");
        return 2;
    }
    // Numbers the scripts and ties the outputs together: seed3.ZQT goes with state3-0, state3-2
    // and state3-5. Ten scripts give ten seeds and thirty states.
    int n = 0;
    for (const char *text : scripts) {
        std::vector<uint8_t> bytes;
        std::string error;
        // A script that doesn't compile ends the run with its error, and files already written
        // stay in place.
        if (!ScriptText_Compile(text, &bytes, &error)) {
            fprintf(stderr, "fuzz_script_seeds: %s\n", error.c_str());
            return 1;
        }
        if (!WriteFile(std::string(argv[1]) + "/seed" + std::to_string(n) + ".ZQT", bytes))
            return 1;
        // Zero frames saves the state right after the script was started; the longer runs save it
        // further along.
        for (int frames : {0, 2, 5}) {
            // Has to come before the new instance is set up, since it drops the sequencer pointers
            // of the released one along with its variables and saved bytes.
            QuietWorld_Reset();
            VESPIR_Instance *instance = VESPIR_Instance::Create(QuietWorld_Interface());
            Sequencer *alpha = instance->CreateSequencer(1);
            QuietWorld_Attach(1, "alpha", alpha);
            QuietWorld_Attach(2, "beta", instance->CreateSequencer(2));
            QuietWorld_SetRunFile(bytes.data(), bytes.size());
            // No script above waits for this name.
            instance->Signal("raised");
            Sequencer_RunStream(alpha, reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), "seed");
            for (int f = 0; f < frames; f++) {
                QuietWorld_SetTime(200 + f * 100);
                QuietWorld_UpdateAll();
                // World tasks finish only after odd frames. A run of two frames finishes them
                // once, a run of five after frames 1 and 3, so whatever frame 4 starts is still
                // pending when the state is saved.
                if (f % 2)
                    QuietWorld_FinishPending();
            }
            // The interpreter's chunks go before the variables because the state target reads them
            // in that order, and a chunk asked for under the wrong id is used up.
            instance->WriteState();
            Q3_WriteVariables();
            const std::string path = std::string(argv[2]) + "/state" + std::to_string(n) + "-" + std::to_string(frames);
            if (!WriteFile(path, QuietWorld_SaveOutput()))
                return 1;
            // The bytes are in the file by now, and the next reset empties the buffer they came
            // from.
            instance->Release();
        }
        n++;
    }
    return 0;
}
