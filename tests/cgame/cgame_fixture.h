// A client game bound to the fake client-game host, with helpers for level starts, frames,
// console commands and snapshots.
#pragma once
#include "cgame/cg_local.h"
#include "cgame/cg_game.h"
#include "game/g_local.h"
#include "tests/support/fake_cgame_host.h"
#include "tests/support/fx_recorder.h"

#include <gtest/gtest.h>
#include <string>

class CgameTest : public ::testing::Test {
protected:
    ScopedFxRecorder fxRecorder;   // the effects the client game asks for are recorded, not drawn
    FakeCgameHost host;

    void SetUp() override {
        gameEntities = nullptr;
        playerLocked = 0;
        gameImports.PrintMessage = IgnorePrint;
        CG_ClearCameraState();
        dllEntry(FakeCgameHost::Syscall);
    }
    void TearDown() override {
        CG_ShutdownModule();
        gameEntities = nullptr;
    }

    static void IgnorePrint(const char *, ...) {}

    void Start(int sequence = 0) { vmMain(CG_INIT, sequence, 0, 0, 0, 0, 0, 0, 0); }
    void Frame(int time, int stereo = 0) { vmMain(CG_DRAW_FRAME, time, stereo, 0, 0, 0, 0, 0, 0); }
    int Command(const std::string &line) {
        host.SetCommandLine(line);
        return vmMain(CG_RUN_CONSOLE_COMMAND, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    void SetCvar(const std::string &name, const std::string &value) {
        host.cvars[name] = value;
        CG_RefreshCvars();
    }
    // The text of the fatal error a call raises.
    template <typename F> std::string FatalOf(F &&call) {
        try {
            call();
        } catch (const fakeCgameFatal &e) {
            return e.what();
        }
        return "(no error)";
    }
};
