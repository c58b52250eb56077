// Services of the client game, the script system and the NPC code that the movement calls. Their
// modules define them; until they do, these weak stand-ins are linked in their place and do only
// what the movement relies on.
#include "bg/bg_local.h"
#include "game/g_local.h"

__attribute__((weak)) void CG_ComputeStrafeAngles(float velocity[3], float wishdir[3], float wishspeed, float accel,
                                                  float frametime) {}
__attribute__((weak)) void CG_PushFrameTimeSample(float frametime) {}
__attribute__((weak)) cvar_t *cg_drawOverbounceInfo = nullptr;

__attribute__((weak)) void Q3_ResetTaskSlot(int *slot) { *slot = -1; }

__attribute__((weak)) void NPC_PostSoundAlert(gentity *owner, float origin[3], float radius, int level) {
    if (!owner || ::level.numAlertEvents >= MAX_ALERT_EVENTS)
        return;
    alertEvent_t &alert = ::level.alertEvents[::level.numAlertEvents++];
    VectorCopy(origin, alert.position);
    alert.radius = radius;
    alert.level = level;
    alert.kind = 1;   // sound
    alert.owner = owner;
}
