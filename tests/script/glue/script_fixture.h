// A level on a built map with the player in it and the script messages printed at every level,
// plus the recorders that stand in for the NPC code and that note the reports to task managers.
#pragma once
#include "tests/game/trigger_fixture.h"
#include "npc/npc_services.h"
#include "script/q3_local.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace scriptrec {
struct taskDone_t {
    TaskManager *taskManager;
    int taskId;
};
extern std::vector<taskDone_t> tasksDone;         // every report to a task manager, in order
extern std::vector<std::string> npcCalls;         // NPC services called, as text
void Clear();
} // namespace scriptrec

class ScriptTest : public TriggerTest {
protected:
    gentity *player = nullptr;

    void SetUp() override {
        TriggerTest::SetUp();
        scriptrec::Clear();
        host.SetCvar("g_VESPIRDebug", "4");
        host.files["ext_data/objectives.dat"] = ObjectiveNames();
        std::string tactical;
        for (int i = 0; i < 16; i++)
            tactical += "t" + std::to_string(i) + " \"note\"\n";
        host.files["ext_data/tactical.dat"] = tactical;
    }
    // Objectives named "m<index>" and "s<index>" by the data file, tactical notes "t<index>";
    // "both" names mission 5 and special 6.
    static std::string ObjectiveNames() {
        std::string text;
        for (int j = 0; j < 72 + 39; j++) {
            const bool both = j == 5 || j == 72 + 6;
            text += both ? std::string("both") : j < 72 ? "m" + std::to_string(j) : "s" + std::to_string(j - 72);
            text += " \"objective\"\n";
        }
        return text;
    }
    // The level ends as in the game, so the cache, the name map and the tags are freed.
    void TearDown() override {
        if (ge)
            ge->ShutdownGame();
        TriggerTest::TearDown();
    }
    void StartScripted(const std::string &extra = "") {
        StartLevel(extra);
        player = Begin();
        player->health = player->client->ps.stats[STAT_HEALTH] = player->client->ps.stats[STAT_MAX_HEALTH] = 100;
        if (g_VESPIRDebug)
            g_VESPIRDebug->integer = 4;
        scriptrec::Clear();
        host.prints.clear();
    }
    // An entity attached to the script system, so it has a task manager and task slots.
    static gentity *Scripted(gentity *e, const char *name) {
        e->script_targetname = G_PoolString(name);
        Q3_AttachEntityScripts(e);
        return e;
    }
    gentity *ScriptedNpc(const char *targetname, float x = 0, float y = 0) {
        gentity *e = Npc(x, y, 24);
        e->targetname = G_PoolString(targetname);
        return Scripted(e, targetname);
    }
    gentity *ScriptedThing(const char *targetname, float x = 100, float y = 100) {
        gentity *e = G_Spawn();
        e->classname = const_cast<char *>("info_notnull");
        e->targetname = G_PoolString(targetname);
        Place(e, x, y, 24);
        return Scripted(e, targetname);
    }
    // How many times the task manager of ent heard of taskId.
    static int DoneCount(const gentity *e, int taskId) {
        int n = 0;
        for (const auto &d : scriptrec::tasksDone)
            n += d.taskManager == e->taskManager && d.taskId == taskId;
        return n;
    }
    bool Printed(const std::string &text) const {
        for (const std::string &p : host.prints)
            if (p.find(text) != std::string::npos)
                return true;
        return false;
    }
};
