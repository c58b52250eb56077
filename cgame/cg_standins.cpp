// What the client game does not own yet, in one place: the services of client-game modules still
// to come (fonts and texts, weapons, the HUD, packet entities, the camera, effects, the
// sound lists), and of the script and NPC code that registration calls. Each is weak and does
// nothing, so the level starts and the frame runs; the module's own definition replaces it.
#include "cgame/cg_local.h"

#define KV_PENDING __attribute__((weak))

KV_PENDING void CG_LoadInGameText() {}
KV_PENDING void CG_LoadFonts() {}
KV_PENDING void CG_RegisterInterfaceArt() {}
KV_PENDING void CG_RegisterSpeakerHeads() {}
KV_PENDING void CG_ResetHudTimers(int) {}
KV_PENDING void CG_ResetOverlaySequence(int) {}
KV_PENDING void FX_ResetEffects() {}
KV_PENDING void FX_KillAllEffects() {}
KV_PENDING void FX_RunEffects(int) {}
KV_PENDING void CG_StopOverbouncePrediction() {}
KV_PENDING void CG_CenterPrint(const char *, int, int) {}
KV_PENDING void CG_ScrollText(const char *, int) {}
KV_PENDING void CG_CaptionText(const char *, int, int, int) {}
KV_PENDING void CG_StopCaption() {}
KV_PENDING void CG_GameText(int) {}
KV_PENDING void CG_MELOXText(const char *) {}
KV_PENDING void CG_DebugNavPoint(const vec3_t, int) {}
KV_PENDING void CG_DebugNavLink(const vec3_t, const vec3_t, int) {}
KV_PENDING void CG_DebugCombatPoint(const vec3_t) {}
KV_PENDING int CG_PlaceBoltOn(refEntity *, int, boltOnSlot_t *, const vec3_t, const refEntity *) { return 0; }
KV_PENDING void CG_DrawLoadingScreen() {}
// Until the HUD's frame drawing comes, the frame still shows the 3-D view the client game set up.
KV_PENDING void CG_DrawActive(int) { cgi_DrawScene(&cg.refdef); }
// The HUD's screen primitives and styled text; without them the weapon bar draws nothing.
KV_PENDING void CG_DrawScreenPic(float, float, float, float, int) {}
KV_PENDING void CG_DrawFontText(int, int, const char *, int, const float *) {}
KV_PENDING void CG_RangeDown_f() {}
KV_PENDING void CG_RangeUp_f() {}
// The frame clock of the navigation debug lines comes with the objectives screen's module.
KV_PENDING int CG_FrameTimeRunning() { return 0; }

// The speed-run list of removed sounds comes with the speed-run aids.
KV_PENDING void CG_LoadRemovedSounds() {}
KV_PENDING bool CG_IsRemovedSound(const char *) { return false; }
