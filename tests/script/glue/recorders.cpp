// Recorders of the NPC services the script glue calls (link wraps around the real ones, or in
// their place), and a recorder of its task reports.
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
void Clear() {
    tasksDone.clear();
    npcCalls.clear();
}
} // namespace scriptrec

namespace {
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
// The face timers a script sets are recorded on their way to the client game (a link wrap).
extern "C" void __real__Z17NPC_SetFaceTimersP7gentityfff(gentity *ent, float blink, float frown, float aux);
extern "C" void __wrap__Z17NPC_SetFaceTimersP7gentityfff(gentity *ent, float blink, float frown, float aux) {
    scriptrec::npcCalls.push_back(Text("face %d blink %.0f frown %.0f aux %.0f", ent->state.number, blink, frown, aux));
    __real__Z17NPC_SetFaceTimersP7gentityfff(ent, blink, frown, aux);
}

