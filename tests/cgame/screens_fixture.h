// The screens beside the HUD, drawn into the screen recorder: a player with its client record as
// entity 0, a few more server entities, a current snapshot and the game's traces answered by the
// test.
#pragma once
#include "cgame_fixture.h"
#include "cgame/cg_hud_services.h"
#include "cgame/cg_screens.h"
#include "game/g_data.h"
#include "tests/support/screen_recorder.h"

#include <cstring>
#include <functional>

inline gentity screenWorld[MAX_GENTITIES];
inline gameClient_t screenClients[4];
inline npcInfo_t screenNpcs[4];

class ScreensTest : public CgameTest {
protected:
    ScreenRecorder screen;
    static inline std::function<void(traceResult_t *, const float *start, const float *end)> trace;
    static inline int contentsAtEnd;

    void SetUp() override {
        CgameTest::SetUp();
        memset(screenWorld, 0, sizeof screenWorld);
        memset(screenClients, 0, sizeof screenClients);
        memset(screenNpcs, 0, sizeof screenNpcs);
        gameEntities = screenWorld;
        gameExports.num_entities = 64;
        level.clients = screenClients;
        level.time = 5000;
        screenWorld[0].isUsed = 1;
        screenWorld[0].client = &screenClients[0];
        screenClients[0].playerTeam = TEAM_HELMORAN;
        for (centity_t &cent : cg_entities) {   // where the last test left them: the radar reads the player's
            VectorClear(cent.lerpOrigin);
            VectorClear(cent.lerpAngles);
        }
        CG_LinkServerEntities();
        memset(&cg.activeSnapshots[0], 0, sizeof cg.activeSnapshots[0]);
        cg.snap = &cg.activeSnapshots[0];
        cg.time = 5000;
        cg.frametime = 16;
        cg.predictedPlayerState = playerState{};
        cg.refdef = sceneView_t{};
        cg.refdef.fovX = 90, cg.refdef.fovY = 90;
        VectorSet(cg.refdef.viewAxis[0], 1, 0, 0);
        VectorSet(cg.refdef.viewAxis[1], 0, 1, 0);
        VectorSet(cg.refdef.viewAxis[2], 0, 0, 1);
        VectorClear(cg.refdefViewAngles);   // the radar turns its icons by the view's yaw
        cg.renderingThirdPerson = 0;
        cgAnalysisMode = 0;
        cg_drawCrosshairNames.integer = 1;
        cl_paused.integer = 0;
        cg_virtualhalvernShadow.value = 0;
        cgOverlayTime = 0;
        missionFailReason = -1;
        deathOverlayText = -1;
        memset(tacticalFlags, 0, sizeof tacticalFlags);
        trace = [](traceResult_t *t, const float *, const float *end) {
            t->fraction = 1;
            VectorCopy(end, t->endpos);
            t->entityNum = ENTITYNUM_NONE;
        };
        contentsAtEnd = 0;
        gameImports.TraceMove = Trace;
        gameImports.ContentsAt = Contents;
        CG_ResetScanner();
        CG_RestoreAnalysisPanels();
        host.Forget();
    }
    void TearDown() override {
        level.clients = nullptr;
        memset(tacticalFlags, 0, sizeof tacticalFlags);
        CgameTest::TearDown();
    }

    static void Trace(traceResult_t *t, const vec3_t start, const vec3_t, const vec3_t, const vec3_t end, int,
                      int) {
        *t = traceResult_t{};
        trace(t, start, end);
    }
    static int Contents(const vec3_t, int) { return contentsAtEnd; }

    // The view meets entity n at a fraction of the 4096 units.
    void AimAt(int n, float fraction = 0.1f) {
        trace = [n, fraction](traceResult_t *t, const float *start, const float *end) {
            t->fraction = fraction;
            for (int i = 0; i < 3; i++)
                t->endpos[i] = start[i] + (end[i] - start[i]) * fraction;
            t->entityNum = n;
        };
    }

    // Server entity n standing at a point, linked to its client entity.
    gentity &Put(int n, float x, float y, float z) {
        gentity &e = screenWorld[n];
        e.isUsed = 1;
        e.state.number = n;
        VectorSet(e.currentOrigin, x, y, z);
        VectorSet(cg_entities[n].lerpOrigin, x, y, z);
        cg_entities[n].gent = &e;
        return e;
    }
    // An NPC with a client record of the slot given.
    gentity &PutNpc(int n, int slot, float x, float y, float z, int team) {
        gentity &e = Put(n, x, y, z);
        e.client = &screenClients[slot];
        e.NPC = &screenNpcs[slot];
        e.client->playerTeam = team;
        VectorSet(e.mins, -16, -16, -24);
        VectorSet(e.maxs, 16, 16, 40);
        return e;
    }

    int Shader(const char *name) const { return host.HandleOf(name); }
};
