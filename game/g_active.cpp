// The client think entry and the player's end-of-frame upkeep; movement arrives with its module.
#include "game/g_local.h"

void G_ClientThinkEntry(int clientNum, usercmd *cmd) {
    if (clientNum < 0 || clientNum >= MAX_GENTITIES || !gameEntities || !gameEntities[clientNum].client)
        return;
    gameEntities[clientNum].client->usercmd = *cmd;
}

void G_ClientEndFrame(gentity *player) {}
