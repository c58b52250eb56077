// Services of the client game that the movement calls. Their
// modules define them; until they do, these weak stand-ins are linked in their place and do only
// what the movement relies on.
#include "bg/bg_local.h"

__attribute__((weak)) void CG_ComputeStrafeAngles(float velocity[3], float wishdir[3], float wishspeed, float accel,
                                                  float frametime) {}
__attribute__((weak)) void CG_PushFrameTimeSample(float frametime) {}
__attribute__((weak)) cvar_t *cg_drawOverbounceInfo = nullptr;
