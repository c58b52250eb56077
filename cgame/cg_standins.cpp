// What the client game does not own yet, in one place: the services of client-game modules still
// to come (fonts and texts, weapons, the HUD, packet entities, the camera, effects, the
// sound lists), and of the script and NPC code that registration calls. Each is weak and does
// nothing, so the level starts and the frame runs; the module's own definition replaces it.
#include "cgame/cg_local.h"
#include "cgame/cg_hud_services.h"
#include "script/q3_interface.h"

#define KV_PENDING __attribute__((weak))

KV_PENDING void CG_LoadInGameText() {}
KV_PENDING void CG_LoadFonts() {}
KV_PENDING void CG_RegisterInterfaceArt() {}
KV_PENDING void CG_RegisterSpeakerHeads() {}
KV_PENDING void CG_ResetHudTimers(int) {}
KV_PENDING void FX_ResetEffects() {}
KV_PENDING void FX_KillAllEffects() {}
KV_PENDING void FX_RunEffects(int) {}
KV_PENDING void CG_CenterPrint(const char *, int, int) {}
KV_PENDING void CG_ScrollText(const char *, int) {}
KV_PENDING void CG_CaptionText(const char *, int, int, int) {}
KV_PENDING void CG_StopCaption() {}
KV_PENDING void CG_GameText(int) {}
KV_PENDING void CG_MELOXText(const char *) {}
KV_PENDING int CG_PlaceBoltOn(refEntity *, int, boltOnSlot_t *, const vec3_t, const refEntity *) { return 0; }
// Until the HUD's frame drawing comes, the frame still shows the 3-D view the client game set up.
KV_PENDING void CG_DrawActive(int) { cgi_DrawScene(&cg.refdef); }
// The HUD's screen primitives and styled text; without them the weapon bar draws nothing.
KV_PENDING void CG_DrawScreenPic(float, float, float, float, int) {}
KV_PENDING void CG_DrawFontText(int, int, const char *, int, const float *) {}

// The HUD's primitives, palette and texts as the screens beside it call them (cg_hud_services.h).
// The fade and the health colour keep their rule, which the scanner's read-out relies on.
KV_PENDING void CG_FillScreenRect(const float *, float, float, float, float) {}
KV_PENDING void CG_DrawScreenRotatedPic(float, float, float, float, float, int) {}
KV_PENDING void CG_DrawDigits(int, int, int, int, int, int, int, int) {}
KV_PENDING int CG_FontTextWidth(const char *, int) { return 0; }
KV_PENDING void CG_DrawGridTextSmall(int, int, const char *, const float *) {}
KV_PENDING const float *CG_FadingColour(int startTime, int duration) {
    static float colour[4];
    const int t = cg.time - startTime;
    if (!startTime || t >= duration)
        return nullptr;
    colour[0] = colour[1] = colour[2] = 1;
    colour[3] = float(startTime + duration - cg.time) / 200 > 1 ? 1 : float(startTime + duration - cg.time) / 200;
    return colour;
}
KV_PENDING void CG_HealthColour(float *colour, int value) {
    colour[0] = 1;
    colour[1] = value >= 100 ? 1 : value >= 61 ? 1 : value >= 30 ? float(value - 30) / 30 : 0;
    colour[2] = value >= 100 ? 1 : value >= 66 ? float(value - 66) / 33 : 0;
}
KV_PENDING const float *CG_PaletteRow(int) {
    static const float white[4] = { 1, 1, 1, 1 };
    return white;
}
KV_PENDING const char *CG_IngameText(int) { return "?"; }
KV_PENDING int CG_FindTextKey(const char *) { return -1; }
KV_PENDING void CG_StopMELOXText() {}
KV_PENDING void CG_ClearObjectivesNotice() { objectivesChangedFlag = 0; }
