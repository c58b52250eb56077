// The item, info-string, objective and tactical data files; their readers arrive with the
// data-file module, so until then the tables stay empty.
#include "game/g_local.h"

void G_LoadItemData() {}
void G_LoadInfoStrings() {}
void G_LoadObjectiveData() {}
void G_LoadTacticalData() {}

int G_InfoStringIndex(const char *name) { return 0; }
const char *G_InfoStringText(int index) { return nullptr; }

const float *G_InfoStringColour(int index) {
    static const vec3_t white = { 1, 1, 1 };
    return white;
}
