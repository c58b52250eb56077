// Shared helpers of the server game and the client game's prediction.
#include "game/g_local.h"

// The player state's two-slot event ring.
void BG_AddPlayerEvent(int event, int parm, playerState *ps) {
    ps->events[ps->eventSequence & (MAX_PS_EVENTS - 1)] = event;
    ps->eventParms[ps->eventSequence & (MAX_PS_EVENTS - 1)] = parm;
    ps->eventSequence++;
}
