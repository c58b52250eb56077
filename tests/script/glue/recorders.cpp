// Recording bodies of the NPC services and the objective names the script glue calls (they take
// the place of the weak stand-ins in this test program), and a recorder of its task reports.
#include "tests/script/glue/script_fixture.h"
#include "game/g_cmds.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace scriptrec {
std::vector<taskDone_t> tasksDone;
std::vector<std::string> npcCalls;
std::map<std::pair<int, int>, double> npcFields;
void Clear() {
    tasksDone.clear();
    npcCalls.clear();
    npcFields.clear();
}
} // namespace scriptrec

namespace {
const char *const bStateNames[] = {
    "BS_DEFAULT", "BS_IDLE", "BS_ROAM", "BS_WALK", "BS_RUN", "BS_STAND_AND_SHOOT", "BS_STAND_GUARD", "BS_PATROL",
    "BS_HUNT_AND_KILL", "BS_EVADE", "BS_EVADE_AND_SHOOT", "BS_RUN_AND_SHOOT", "BS_DEFEND", "BS_COMBAT", "BS_MEDIC",
    "BS_TAKECOVER", "BS_GET_AMMO", "BS_ADVANCE_FIGHT", "BS_FACE", "BS_WAIT", "BS_FORMATION", "BS_CROUCH", "BS_MOVE",
    "BS_WAITHEAL", "BS_SHOOT", "BS_SNIPER", "BS_MEDIC_COMBAT", "BS_MEDIC_HIDE", "BS_POINT_AND_SHOOT", "BS_FACE_ENEMY",
    "BS_INVESTIGATE", "BS_SLEEP", "BS_SAY", "BS_AIM", "BS_LOOK", "BS_POINT_COMBAT", "BS_FOLLOW_LEADER", "BS_JUMP",
    "BS_REMOVE", "BS_SEARCH", "BS_FLY", "BS_NOCLIP", "BS_WANDER", "BS_FACE_LEADER",
};
std::string Text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char *fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}
} // namespace

// Every report the glue gives a task manager is recorded on its way to the real one: the link
// wraps Q3_InterpTaskDone (tests/script/CMakeLists.txt), so the interpreter still hears it.
extern "C" void __real__Z17Q3_InterpTaskDoneP11TaskManageri(TaskManager *taskManager, int taskId);
extern "C" void __wrap__Z17Q3_InterpTaskDoneP11TaskManageri(TaskManager *taskManager, int taskId) {
    scriptrec::tasksDone.push_back({ taskManager, taskId });
    __real__Z17Q3_InterpTaskDoneP11TaskManageri(taskManager, taskId);
}

int NPC_BStateForName(const char *name) {
    for (int i = 0; i < int(sizeof bStateNames / sizeof bStateNames[0]); i++)
        if (Q_stricmp(bStateNames[i], name) == 0)
            return i;
    return -1;
}
int NPC_TeamForName(const char *name) {
    if (Q_stricmp(name, "TEAM_HELMORAN") == 0)
        return 1;
    if (Q_stricmp(name, "TEAM_OMBRIX") == 0)
        return 2;
    if (Q_stricmp(name, "TEAM_DISGUISE") == 0)
        return 13;
    return -1;
}
double NPC_GetScriptField(const gentity *ent, npcScriptField_t field) {
    auto it = scriptrec::npcFields.find({ ent->state.number, int(field) });
    return it == scriptrec::npcFields.end() ? 0.0 : it->second;
}
void NPC_SetScriptField(gentity *ent, npcScriptField_t field, double value) {
    scriptrec::npcFields[{ ent->state.number, int(field) }] = value;
}
// The navigation's goal points and nearest nodes are recorded in place of the real ones: the link
// wraps them (tests/script/CMakeLists.txt).
extern "C" void __wrap__Z16NPC_SetGoalPointP7gentityPKfii(gentity *npc, const vec3_t point, int radius, int isNavGoal) {
    scriptrec::npcCalls.push_back(Text("goalpoint %d %g %g %g r%d", npc->state.number, point[0], point[1], point[2], radius));
}
// The squad code is real in the game library; the formation a script builds is recorded (a link wrap).
extern "C" void __wrap__Z19NPC_CreateFormationP7gentity(gentity *leader) {
    scriptrec::npcCalls.push_back(Text("formation %d", leader->state.number));
}
extern "C" int __wrap__Z24NAV_NearestNodeForEntityP7gentity(gentity *ent) {
    return ent->spawnflags & 0x100000 ? -1 : 7;
}
extern "C" void __wrap__Z15NPC_BeginSearchP7gentityi(gentity *npc, int node) {
    scriptrec::npcCalls.push_back(Text("search %d from %d", npc->state.number, node));
}
void NPC_SetFaceTimers(gentity *ent, float blink, float frown, float aux) {
    scriptrec::npcCalls.push_back(Text("face %d blink %.0f frown %.0f aux %.0f", ent->state.number, blink, frown, aux));
}

