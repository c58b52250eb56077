// A level in the room with the wall for the team fights: the player and NPCs of the room fixture,
// skill set per test, effect requests recorded, and one think of the current NPC at a given
// level time with the command's angles taken as the new view, as the client think would.
#pragma once
#include <map>
#include "tests/npc/npc_fixture.h"
#include "tests/support/fx_recorder.h"
#include "npc/npc_team.h"

#include <functional>
#include <string>

class TeamTest : public NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        host.files["ext_data/boltOns.cfg"] = "headbot_warriorbot\n{\n}\nheadbot_scoutbot\n{\n}\n";
        StartLevel();
        Skill(1);
        fxRequests.clear();
        fxRecordRequests = true;
    }
    void TearDown() override {
        fxRecordRequests = false;
        fxRequests.clear();
        NpcTest::TearDown();
    }

    void Skill(int skill) { host.SetCvar("g_spskill", std::to_string(skill)); }

    // An NPC of the team fighting the player; the player stands at the given point.
    gentity *Fighter(const vec3_t at, int team, gentity *player, float yaw = 0) {
        gentity *npc = Npc(at, team, yaw);
        npc->client->enemyTeam = TEAM_HELMORAN;
        npc->currentAngles[YAW] = yaw;
        npc->enemy = player;
        return npc;
    }

    // One full update of the NPC at the time: a fresh command, the handler, and the turn.
    // The client think counts the swing down by the time since this NPC's last update.
    usercmd Think(gentity *npc, int time, const std::function<void()> &handler) {
        const auto last = lastThink.find(npc);
        if (last != lastThink.end() && npc->client)
            NPC_CountDownAttackMotion(npc->client, time - last->second);
        lastThink[npc] = time;
        level.time = time;
        MakeCurrent(npc);
        handler();
        for (int axis : { PITCH, YAW })
            if (g_npcCmd.angles[axis]) {
                npc->client->ps.viewangles[axis] = float(g_npcCmd.angles[axis] + npc->client->ps.delta_angles[axis]) *
                                                   (360.0f / 65536.0f);
                npc->currentAngles[axis] = npc->client->ps.viewangles[axis];
            }
        return g_npcCmd;
    }

    std::map<const gentity *, int> lastThink;

    static int Requests(const std::string &what) {
        int n = 0;
        for (const fxRequest_t &r : fxRequests)
            n += r.what == what;
        return n;
    }
    static int CountClass(const char *classname) {
        int n = 0;
        for (int i = 1; i < MAX_GENTITIES; i++)
            n += gameEntities[i].isUsed && gameEntities[i].classname && !strcmp(gameEntities[i].classname, classname);
        return n;
    }
};
