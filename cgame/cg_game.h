// cgame/cg_game.h — what the client game offers the server game and the shared movement code
// inside the same library. Everything else of the client game stays in cg_local.h.
#pragma once
#include "bg/bg_services.h"   // the prediction hooks the movement calls
#include "shared/g_records.h"

// ---- state the server game reads and writes directly
extern int levelGraphicsLoaded;   // the level's world, models and shaders are registered
extern byte in_camera;            // the cinematic camera is active
extern int clientSoundHandles[256];   // by sound configstring index, 0 while unregistered
extern int cgOverlayTime;         // cg.overlayTime
extern int cgAnalysisMode;        // 0 off, 2 on; the server game's client think clears it too
extern int cgThirdPerson;         // cg_thirdPerson's integer as of the last refresh
extern int deathOverlayText;

// ---- services the server game calls
void CG_ClearCameraState();
void CG_LoadRemovedSounds();
void cgi_StartSound(const vec3_t origin, int entityNum, int channel, int sfx);   // origin may be null
void CG_StartSoundByName(const vec3_t origin, int entityNum, int channel, const char *name, int soundSetKind);
void CG_ChangeWeaponTo(int weapon);
void CG_ResetScreenOverlays();
bool CG_IsRemovedSound(const char *name);   // a voice line the speed-run list leaves out
// The navigation debug primitives, each living one frame; kinds pick colour and size.
void CG_DebugNavPoint(const vec3_t point, int kind);
void CG_DebugNavLink(const vec3_t from, const vec3_t to, int kind);
void CG_DebugCombatPoint(const vec3_t point);
// A row of the player's greeting table: its registered sound (0 none) and NPC type.
int CG_GreetingRow(int row, const char **npcType);
void CG_MineBurst(const vec3_t point);       // the burst of a small creature exploding
// The face expression timers of a character (ms; negative holds the expression until minus the
// value); the head drawing runs them on from there.
void CG_SetFaceTimers(int entityNum, float blink, float frown, float aux);

// ---- the cinematic camera as scripts drive it
void cam_enable();
void CG_CameraDisable();
void CG_CameraMove(const vec3_t destination, float duration);
void CG_CameraPan(vec3_t angles, const vec3_t direction, float duration);   // angles come back wrapped
void CG_CameraZoom(float fov, float duration);
void CG_CameraRoll(float angle, float duration);
void CG_CameraFollow(const char *group, float speed, float lerp);
void CG_CameraTrack(const char *waypointName, float speed, float lerp);
void CG_CameraDistance(float distance, float lerp);
void CG_CameraFade(const vec4_t start, const vec4_t target, float duration);
void CG_CameraPlayPathAnim(const char *name);
void CG_CameraShake(float intensity, int duration);

// ---- the client-side thinks the server game's dispatcher names
void CG_DLightThink(gentity *self);
void CG_SwarmThink(gentity *self);
void CG_GlowBoltThink(gentity *self);
void CG_GlowThink(gentity *self);
void CG_EnemyBeamThink(gentity *self);

// What the movement asks of the client game when it runs as the prediction (CG_Time,
// cgi_MovementFeedback, CG_ComputeStrafeAngles, CG_PushFrameTimeSample, cg_drawOverbounceInfo) is
// declared in bg/bg_services.h.
