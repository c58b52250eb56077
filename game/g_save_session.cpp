// Session cvars: the values of a client that outlive the level — its session team and the
// objective slots shown on the next level's screens.
#include "game/g_save.h"
#include "game/g_local.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum { SESSION_OBJECTIVES = 72, SESSION_PAIRS = SESSION_OBJECTIVES + MAX_EXTRA_OBJECTIVES };

int ClientIndex(const gameClient_t *client) { return int(client - level.clients); }

objectiveSlot_t &SessionSlot(gameClient_t *client, int pair) {
    return pair < SESSION_OBJECTIVES ? client->objectives[pair] : client->extraObjectives[pair - SESSION_OBJECTIVES];
}

} // namespace

void G_WriteSessionData(gameClient_t *client) {
    const int index = ClientIndex(client);
    gameImports.AssignCvar(va("session%i", index), va("%i", client->sessionTeam));

    std::string text;
    for (int pair = 0; pair < SESSION_PAIRS; pair++) {
        const objectiveSlot_t &slot = SessionSlot(client, pair);
        text += va(" %i %i", slot.display, slot.status);
    }
    gameImports.AssignCvar(va("sessionobj%i", index), text.c_str());
}

void G_ReadSessionData(gameClient_t *client) {
    const int index = ClientIndex(client);
    char text[MAX_STRING_CHARS];
    gameImports.CvarStringToBuffer(va("session%i", index), text, sizeof text);
    sscanf(text, "%i", &client->sessionTeam);

    // Each pair is looked for at its place in a text of one-digit values, as the writer makes it.
    gameImports.CvarStringToBuffer(va("sessionobj%i", index), text, sizeof text);
    const size_t length = strnlen(text, sizeof text);
    for (int pair = 0; pair < SESSION_PAIRS; pair++) {
        const size_t at = size_t(1 + 4 * pair);
        if (at >= length)
            break;
        objectiveSlot_t &slot = SessionSlot(client, pair);
        sscanf(text + at, "%i %i", &slot.display, &slot.status);
    }
}

void G_InitSessionData(gameClient_t *client) {
    client->sessionTeam = 0;
    G_WriteSessionData(client);
}

void G_WriteAllSessionData() {
    gameImports.AssignCvar("session", "0");
    if (!level.clients)
        return;
    for (int i = 0; i < level.maxClients; i++)
        if (level.clients[i].connected == 2)
            G_WriteSessionData(&level.clients[i]);
}
