// What the client game does not own yet, in one place: the services of client-game modules still
// to come (fonts and texts, weapons, the HUD, packet entities, the camera, effects, the
// sound lists), and of the script and NPC code that registration calls. Each is weak and does
// nothing, so the level starts and the frame runs; the module's own definition replaces it.
#include "cgame/cg_draw.h"
#include "cgame/cg_local.h"

#define KV_PENDING __attribute__((weak))

KV_PENDING void CG_PrecacheNPC(gentity *) {}
KV_PENDING void CG_ResetOverlaySequence(int) {}
KV_PENDING void FX_ResetEffects() {}
KV_PENDING void FX_KillAllEffects() {}
KV_PENDING void FX_RunEffects(int) {}
KV_PENDING void CG_StopOverbouncePrediction() {}
KV_PENDING void CG_DebugNavPoint(const vec3_t, int) {}
KV_PENDING void CG_DebugNavLink(const vec3_t, const vec3_t, int) {}
KV_PENDING void CG_DebugCombatPoint(const vec3_t) {}
KV_PENDING int CG_PlaceBoltOn(refEntity *, int, boltOnSlot_t *, const vec3_t, const refEntity *) { return 0; }
KV_PENDING void CG_DrawLoadingScreen() {}
KV_PENDING void CG_RangeDown_f() {}
KV_PENDING void CG_RangeUp_f() {}
// The frame clock of the navigation debug lines comes with the objectives screen's module.
KV_PENDING int CG_FrameTimeRunning() { return 0; }

// The speed-run list of removed sounds comes with the speed-run aids.
KV_PENDING void CG_LoadRemovedSounds() {}
KV_PENDING bool CG_IsRemovedSound(const char *) { return false; }

// What the HUD's frame calls of the screens and aids still to come: each draws nothing.
KV_PENDING int CG_DrawInterface() { return 0; }
KV_PENDING void CG_DrawObjectives() {}
KV_PENDING void CG_DrawScannerReadout() {}
KV_PENDING void CG_DrawRadar() {}
KV_PENDING float CG_ScannerRange() { return 0; }
KV_PENDING void CG_DrawHudStrafeHelper() {}
KV_PENDING void CG_FeedOverbouncePrediction(float, float, float, float *, float *) {}
