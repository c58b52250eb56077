// npc/npc_senses.h — what an NPC perceives: lines of sight, view cones and ranges, the level's
// alert events and which one an NPC reacts to, and an NPC's voice with its debounce. Queries
// without an entity argument work on the current NPC that the think has set.
#pragma once
#include "shared/g_records.h"
#include "shared/surfaceflags.h"

// ---- the current NPC, set by the think before it runs a behaviour
extern gentity *g_npc;
extern npcInfo_t *g_npcInfo;
extern gameClient_t *g_npcClient;
extern usercmd g_npcCmd;
extern int g_enemyVisibility;   // the last senseLevel_t of the enemy

// What NPC_SenseEntity is asked to check.
enum senseCheck_t { SENSE_PVS = 1, SENSE_LOS = 2, SENSE_FOV = 4, SENSE_SHOT = 8, SENSE_RANGE = 0x10 };
// How well it perceives; ordered, so callers compare with >=.
enum senseLevel_t { SEEN_NOWHERE = 1, SEEN_POTENTIAL = 2, SEEN_AROUND = 3, SEEN_IN_VIEW = 4, SEEN_IN_SIGHTS = 5 };
// alertEvent_t.kind
enum { ALERT_SIGHT = 0, ALERT_SOUND = 1 };

// What a look does not pass through (shots stop at MASK_SHOT).
enum { MASK_OPAQUE = CONTENTS_SOLID | CONTENTS_LAVA | CONTENTS_SLIME };

// ---- lines and ranges
bool G_SolidLineClear(const vec3_t start, const vec3_t end);
bool G_LineClearPastBreakable(const vec3_t start, const vec3_t end, int ignore, int mask);
bool NPC_SeesEntityOpaque(gentity *target);
bool G_LineClearToEntity(const vec3_t point, gentity *ent);
bool NPC_EyesClearToEntity(gentity *ent);
bool NPC_EyesClearToPoint(const vec3_t point);
bool NPC_PointVisibleFromEyes(gentity *viewer, const vec3_t point);
bool NPC_WithinVisualRange(gentity *target);
bool NPC_HasClearShot(gentity *target);

// ---- view tests; hfov and vfov are the whole angle to either side of the facing
bool G_PointWithinView(const vec3_t point, const vec3_t eye, const vec3_t facing, int hfov, int vfov);
bool NPC_AlertWithinView(const alertEvent_t *alert, gentity *ent, int hfov, int vfov);
bool NPC_InViewCone(gentity *target, gentity *viewer, int hfov, int vfov);
float G_YawViewFraction(const vec3_t point, const vec3_t eye, const vec3_t facing, float fov);     // 1 ahead, 0 at the edge
float G_PitchViewFraction(const vec3_t point, const vec3_t eye, const vec3_t facing, float fov);

int NPC_SenseEntity(gentity *ent, int checks);   // a senseLevel_t

// ---- alert events of the level
void NPC_PostSightAlert(gentity *owner, const vec3_t origin, float radius, int level);
void NPC_PostSoundAlert(gentity *owner, const vec3_t origin, float radius, int level);
void NPC_ClearAlerts();
int NPC_LoudestHeardAlert();     // index, -1 none
int NPC_StrongestSeenAlert();    // index, -1 none
int NPC_PickAlert();             // the later of the two, -1 when neither

// ---- speech and the callbacks of a new NPC
void NPC_VoiceEvent(gentity *ent, int event, int debounce);
int NPC_PainFuncFor(gentity *ent);
int NPC_TouchFuncFor(gentity *ent);

// ---- of the aiming code: a breakable a shot or a look goes through
bool G_IsWeakBreakable(gentity *ent);
bool NPC_ClearShotTo(gentity *target, gentity *viewer);
