// The engine client as the level code sees it, and the null client behind every empty slot.
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"

namespace {
spEngineClient_t engineClient;
int hostConnectionState = CA_DISCONNECTED;
} // namespace

spEngineClient_t &SP_EngineClient() { return engineClient; }

void SP_UseNullClient() {
    engineClient = spEngineClient_t{};
    re = render_export_t{};
    hostConnectionState = CA_DISCONNECTED;
}

int SP_ClientConnectionState() {
    return engineClient.connectionState ? engineClient.connectionState() : hostConnectionState;
}

void SP_SetClientConnectionState(int state) {
    hostConnectionState = state;
    if (engineClient.setConnectionState)
        engineClient.setConnectionState(state);
}

void SP_ClientVideoSize(int *width, int *height) {
    *width = *height = 0;
    if (engineClient.videoSize)
        engineClient.videoSize(width, height);
}

int SP_ClientUILoaded() { return engineClient.uiLoaded ? engineClient.uiLoaded() : 0; }
