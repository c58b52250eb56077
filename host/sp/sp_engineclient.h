// host/sp/sp_engineclient.h — the engine client as the host's level code reaches it. The client
// installs its own functions when it starts; every slot left empty stands for the null client:
// no window, no menus, no input. Its renderer is the host's renderer table (host/client/sp_render.h),
// whose empty slots draw nothing and register nothing: the null renderer. Headless runs and the
// tests work on the null client.
#pragma once
#include "shared/bg_public.h"

enum { CA_DISCONNECTED = 1, CA_ACTIVE = 8 };   // the engine client's connection states the host sets

// The engine client; an empty slot is the null client's answer given beside it.
struct spEngineClient_t {
    int (*connectionState)();                     // null: the state last set through the host
    void (*setConnectionState)(int state);        // null: kept by the host
    void (*videoSize)(int *width, int *height);   // null: 0 x 0
    const usercmd *(*newestUserCommand)();        // null: the client has sent none
    void (*setCgameCmdValues)(int weapon, float sensitivityScale);
    void (*startRenderer)();                      // CL_StartRenderer
    void (*updateScreen)();                       // SCR_UpdateScreen
    int (*uiLoaded)();                            // null: no menu library
    void (*startUI)();                            // CL_StartUI
    void (*setActiveMenu)(const char *menu);      // SPUI_SetActiveMenu; null menu closes them
};

spEngineClient_t &SP_EngineClient();
void SP_UseNullClient();   // empties every slot, the renderer table too, and forgets the connection state

// What the level code calls; each falls back to the null client.
int SP_ClientConnectionState();
void SP_SetClientConnectionState(int state);
void SP_ClientVideoSize(int *width, int *height);
int SP_ClientUILoaded();
