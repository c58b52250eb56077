// What the client game does not own yet, in one place: the services of client-game modules still
// to come (fonts and texts, bodies, weapons, the HUD, packet entities, the camera, effects, the
// sound lists), and of the script and NPC code that registration calls. Each is weak and does
// nothing, so the level starts and the frame runs; the module's own definition replaces it.
#include "cgame/cg_local.h"

#define KV_PENDING __attribute__((weak))

KV_PENDING void CG_LoadInGameText() {}
KV_PENDING void CG_LoadFonts() {}
KV_PENDING void CG_ResetAnimSetSounds() {}
KV_PENDING void CG_ParsePlayerInfo() {}
KV_PENDING void CG_RegisterCustomSounds(clientInfo_t *) {}
KV_PENDING void CG_RegisterTeamMedia(clientInfo_t *) {}
KV_PENDING void CG_PrecacheNPC(gentity *) {}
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
KV_PENDING void CG_FireWeapon(centity_t *, int) {}
KV_PENDING void CG_NoAmmoWeaponChange() {}
KV_PENDING void CG_ResetPlayerAnimation(centity_t *, const clientInfo_t *) {}
// Until the body rendering brings its shells, a model is added as it stands.
KV_PENDING void CG_AddRefEntityWithPowerups(refEntity *ref, int, gentity *) { cgi_AddSceneEntity(ref); }
KV_PENDING int CG_PlaceBoltOn(refEntity *, int, boltOnSlot_t *, const vec3_t, const refEntity *) { return 0; }
KV_PENDING void CG_DrawLoadingScreen() {}
KV_PENDING void CG_AddViewWeapon(playerState *) {}
// Until the HUD's frame drawing comes, the frame still shows the 3-D view the client game set up.
KV_PENDING void CG_DrawActive(int) { cgi_DrawScene(&cg.refdef); }
KV_PENDING void CG_RangeDown_f() {}
KV_PENDING void CG_RangeUp_f() {}
KV_PENDING void CG_NextWeapon_f() {}
KV_PENDING void CG_PrevWeapon_f() {}
KV_PENDING void CG_Weapon_f() {}
// The voice sounds of an NPC, a set's animation sounds and the frame clock of the navigation
// debug lines come with their client-game modules.
KV_PENDING void CG_LoadVoiceSounds(clientInfo_t *) {}
KV_PENDING void CG_LoadAnimSounds(int) {}
KV_PENDING int CG_FrameTimeRunning() { return 0; }

// Players and NPCs are drawn by their rendering module.
KV_PENDING void CG_Player(centity_t *) {}

// The speed-run list of removed sounds and sounds by name come with the sound module.
KV_PENDING void CG_LoadRemovedSounds() {}
KV_PENDING bool CG_IsRemovedSound(const char *) { return false; }
KV_PENDING void CG_StartSoundByName(const vec3_t, int, int, const char *, int) {}
