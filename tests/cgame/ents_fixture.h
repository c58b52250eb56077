// Packet-entity tests: a level of server entities linked to the client entities, one current
// snapshot, and a few registered models and sounds to find again in the scene.
#pragma once
#include "cgame_fixture.h"
#include "tests/support/fx_recorder.h"
#include "shared/bg_weapondata.h"

#include <cstring>
#include <vector>

// The server entities behind the client entities of these tests.
inline gentity entities[MAX_GENTITIES];

class EntsTest : public CgameTest {
protected:
    // The item and weapon tables are the server game's; what a test writes into them goes back.
    std::vector<itemEntry_t> savedItems{ itemList, itemList + MAX_ITEM_ROWS };
    std::vector<weaponDef_t> savedWeapons{ weaponData, weaponData + WP_NUM_WEAPONS };

    void TearDown() override {
        fxRecordRequests = false;
        fxRequests.clear();
        std::copy(savedItems.begin(), savedItems.end(), itemList);
        std::copy(savedWeapons.begin(), savedWeapons.end(), weaponData);
        CgameTest::TearDown();
    }
    void SetUp() override {
        CgameTest::SetUp();
        CG_ClearItemAndWeaponRegistration();
        fxRecordRequests = true;
        fxRequests.clear();
        memset(entities, 0, sizeof entities);
        gameEntities = entities;
        gameExports.num_entities = 64;
        CG_LinkServerEntities();
        for (centity_t &c : cg_entities) {
            memset(&c.currentState, 0, sizeof c.currentState);
            c.interpolate = 0;
            c.nextSoundTime = 0;
        }
        memset(&cg.activeSnapshots[0], 0, sizeof cg.activeSnapshots[0]);
        cg.snap = &cg.activeSnapshots[0];
        cg.nextSnap = nullptr;
        cg.snap->serverTime = 1000;
        cg.time = 1000;
        cgLevel.modelDraw[3] = 333;
        cgLevel.modelDraw[4] = 444;
        cgLevel.inlineDrawModel[2] = 222;
        cgLevel.soundPrecache[6] = 666;
        host.Forget();
    }
    // Entity n of the snapshot, with its server entity at rest at the origin given.
    entityState &Put(int n, int type, float x = 0, float y = 0, float z = 0) {
        snapshot &s = *cg.snap;
        s.entities[s.numEntities++].number = n;
        entityState &es = cg_entities[n].currentState;
        es.number = n;
        es.eType = type;
        entities[n].isUsed = 1;
        VectorSet(entities[n].currentOrigin, x, y, z);
        return es;
    }

    // The effect requests of one creator, in the order they were made.
    static std::vector<fxRequest_t> Requests(const std::string &what) {
        std::vector<fxRequest_t> out;
        for (const fxRequest_t &r : fxRequests)
            if (r.what == what)
                out.push_back(r);
        return out;
    }
};
