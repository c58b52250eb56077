// The program's end with the sound device running. The device's thread mixes from the sound
// system's memory, so the quit path must stop it before the end of the program frees that memory:
// otherwise the end crashes now and then, depending on where the thread stands.
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/client/cl_main.h"
#include "host/launcher/sp_startup.h"
#include "tests/host/launcher/host_test_util.h"
#include "tools/pak/pak_writer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace hosttest;

namespace {

// The child ends through exit(), as main does; what it leaks then is not this test's concern.
bool inQuitChild;

// One second of a square wave, 16-bit mono.
std::vector<uint8_t> ToneWav(uint32_t rate) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](unsigned v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    const uint32_t bytes = rate * 2;
    out.insert(out.end(), { 'R', 'I', 'F', 'F' });
    u32(36 + bytes);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    u32(bytes);
    for (uint32_t i = 0; i < rate; i++)
        u16((i / 50) % 2 ? 0x2000u : 0xe000u);
    return out;
}

// In the child: the engine with a running sound device and sounds playing, then the program's
// quit path and the end of the process. The exit status says what went wrong.
int QuitWithSoundPlaying(const std::string &root) {
    inQuitChild = true;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Cbuf_Init();
    Cmd_Init();
    Cvar_Init();
    Key_Init();
    Cvar_Assign("fs_basepath", root.c_str());
    Cvar_Assign("fs_homepath", root.c_str());
    FS_InitFilesystem();
    CL_InstallClient();
    S_Init();
    cls.soundStarted = 1;
    if (!S_Started())
        return 3;
    const sfxHandle_t tone = S_RegisterSoundFile("sound/tone.wav", qfalse);
    if (tone <= 0)
        return 4;
    const vec3_t at = { 64, 0, 0 }, still = { 0, 0, 0 };
    const int start = S_MixerTime();
    // Frames of sounds until the device's thread has pulled at least once. When that thread first
    // runs is up to the machine's scheduler (seconds on a loaded machine), so it is waited for
    // far longer than any machine takes; only a device with no thread at all ends the wait, as a
    // failure rather than a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (int frame = 0; S_MixerTime() == start; frame++) {
        if (std::chrono::steady_clock::now() > giveUp)
            return 5;   // the device never pulled from the mixer
        S_PlaySound(at, 1 + frame % 8, 0, tone);
        S_PlayLocalSound(tone, 1);
        S_QueueLoopingSound(2, at, still, tone);
        S_UpdateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Com_Shutdown(0);
    if (S_Started() || SDL_WasInit(SDL_INIT_AUDIO))
        return 6;   // the quit path left the device running
    fflush(stdout);
    exit(0);   // the program's memory goes, as after main returns
}

}   // namespace

extern "C" int __lsan_is_turned_off() { return inQuitChild ? 1 : 0; }

TEST(Quit, StopsTheSoundDeviceBeforeTheProgramEnds) {
    TempDir tmp;
    const std::string root = tmp / "root";
    MakeDirs(root + "/baseKV");
    PakWriter pak;
    const std::vector<uint8_t> wav = ToneWav(22050);
    pak.AddFile("sound/tone.wav", wav.data(), wav.size());
    std::string error;
    ASSERT_TRUE(pak.WriteToFile(root + "/baseKV/pak0.pk3", &error)) << error;

    // The child starts the sound itself: a mixer or device an earlier test of this process left
    // running would reach it without the thread that pulls from it.
    S_Shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The crash depended on timing; many ends give it every chance to show.
    for (int run = 0; run < 30; run++) {
        SCOPED_TRACE(run);
        const std::string out = tmp / "out";
        fflush(stdout);
        fflush(stderr);
        const pid_t child = fork();
        if (child == 0) {
            FILE *log = freopen(out.c_str(), "w", stdout);
            (void)log;
            dup2(STDOUT_FILENO, STDERR_FILENO);
            _exit(QuitWithSoundPlaying(root));
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << ReadFile(out);
        ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(out);
    }
}
