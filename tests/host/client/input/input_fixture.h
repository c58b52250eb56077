// The input tests' fixture: the engine's commands, cvars and keys, the client shell's
// neighbours replaced by recorders, and the connection state and focus set per case.
#pragma once
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "host/client/sp_flex.h"
#include "host/sp/sp_game.h"
#include "host/client/sp_inputroute.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_uihost_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inputtest {

struct world_t {
    std::vector<std::string> log;   // what the neighbours and the probe commands were asked
    bool uiLoaded = true;
    bool stockUI = false;
    bool demo = false;
    bool movieTakesKeys = false;
};
world_t &World();

class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs what the key bindings queued and hands back everything logged so far.
    std::vector<std::string> Take();
    void Press(int key, unsigned time = 0) { CL_DispatchKeyEvent(key, qtrue, time); }
    void Release(int key, unsigned time = 0) { CL_DispatchKeyEvent(key, qfalse, time); }
    static void Setup(int focus, int state) {
        Key_SetInputFocus(focus);
        SP_SetClientConnectionState(state);
    }

private:
    clShellNeighbours_t saved_;
};

enum { STATE_LOADING = 6, STATE_PRIMED = 7, STATE_CONNECTED = 5, STATE_CINEMATIC = 9 };

}  // namespace inputtest
