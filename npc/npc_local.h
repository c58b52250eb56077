// npc/npc_local.h — what the NPC code's own files share: the NPC being processed, the behaviour
// states, the definition tables and token readers, animation sets, named timers and the steps of
// spawning. The rest of the game library sees npc/npc_services.h only.
#pragma once
#include "npc/npc_services.h"
#include "npc/npc_combat.h"
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"
#include "npc/npc_goal.h"
#include "npc/npc_nav.h"
#include "bg/bg_animation.h"
#include "shared/bg_public.h"
#include "game/g_player.h"
#include "game/g_callbacks.h"
#include "game/g_cmds.h"
#include "bg/bg_pmove.h"
#include "shared/bg_weapondata.h"
#include "shared/surfaceflags.h"

#include <cstdio>

inline float NPC_DistanceSquared(const vec3_t a, const vec3_t b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
inline int NPC_AngleToShort(float degrees) { return int(degrees * 65536.0f / 360.0f) & 65535; }

// ---- the NPC being processed (npc_main.cpp); valid only while one NPC thinks
void NPC_SetCurrent(gentity *ent);
void NPC_SaveCurrent();
void NPC_RestoreCurrent();

// usercmd.buttons the AI sets beside attack, walk and alternate attack.
enum { BUTTON_LEAN = 0x20, BUTTON_CAREFUL = BUTTON_6 };

enum { PITCH = 0, YAW = 1, ROLL = 2 };

// npcInfo_t.scriptFlags
enum { SCF_CROUCHED = 0x1, SCF_WALKING = 0x2, SCF_CAREFUL = 0x4, SCF_LEAN_RIGHT = 0x8, SCF_LEAN_LEFT = 0x10,
       SCF_RUNNING = 0x20, SCF_ALT_FIRE = 0x40 };

// npcInfo_t.aiFlags the think reads
enum { NPCAI_LEADER_REPLY = 0x80, NPCAI_LOST_ENEMY_GOAL = 0x2000, NPCAI_MELEE_TORSO_HOLD = 0x4000,
       NPCAI_GREET_ALLIES = 0x8000, NPCAI_SEARCHING = 0x20000, NPCAI_MATCH_WEAPON = 0x40000 };

// gentity.svFlags the NPC code sets or tests
enum : unsigned {
    SVF_NPC = 0x4,
    SVF_PRECACHE_NPC = 0x800,
    SVF_NO_BASIC_SOUNDS = 0x10000000,
    SVF_NO_COMBAT_SOUNDS = 0x20000000,
    SVF_NO_EXTRA_SOUNDS = 0x40000000,
    SVF_NO_KRAL_SOUNDS = 0x80000000,
    SVF_NPC_SOUND_BITS = 0xf0000000,
};
enum { FL_DONT_SHOOT = 0x2000, FL_HELMORAN_CREW = 0x800 };
enum { EF_NODRAW_ENTITY = 0x80, EF_NPC_PLACED = 2, EF_BEAM_FADE_IN = 0x100000, EF_DISSOLVE = 0x200000,
       EF_HUNTERSEEKER = int(0x80000000u) };

// The teams by number (gameClient_t.playerTeam); the words are teamNameTable's.
enum { TEAM_FREE = 0, TEAM_TARKESH = 5, TEAM_BRINOR = 6, TEAM_DREADNOUGHT = 11, TEAM_PLAYER_NOT_VALID = 14, NUM_TEAM_WORDS = 15 };
extern const char *const teamNameTable[NUM_TEAM_WORDS];

enum npcRace_t { RACE_NONE, RACE_HUMAN, RACE_OMBRIX, RACE_TARKESH, RACE_GHEDRIN, RACE_BRINOR, RACE_VELQUOR,
                 RACE_SPECIES7394, RACE_DREADNOUGHT, RACE_HARVESTER, RACE_REAVER, RACE_AVATAR, RACE_PARASITE,
                 RACE_ALDRANI, RACE_MIRELLAN, RACE_QUESSAN, RACE_RHUVIAN, RACE_OSGARIN, RACE_HOLOGRAM };
enum npcRank_t { RANK_CIVILIAN, RANK_CREWMAN, RANK_ENSIGN, RANK_LT_JG, RANK_LT, RANK_LT_COMM, RANK_COMMANDER,
                 RANK_CAPTAIN };
enum npcMoveType_t { MT_STATIC, MT_WALK, MT_RUNJUMP, MT_FLYSWIM };

// ---- text-data tokens (npc_stats.cpp); each reads from the cursor and moves it on
int G_ExpectToken(const char **cursor, const char *text);   // 0 when the next token is the text
int G_ParseStringToken(const char **cursor, const char **out);
int G_ParseIntToken(const char **cursor, int *out);
int G_ParseFloatToken(const char **cursor, float *out);

// ---- NPC definitions (npc_stats.cpp)
enum { NPC_DEFINITION_TEXT_SIZE = 65536 };
extern char npcDefinitionText[NPC_DEFINITION_TEXT_SIZE];
void NPC_LoadDefinitions();
int NPC_ParseDefinition(const char *typeName, gentity *npc);   // 1 found, 0 not found
void NPC_RandomCrewLook(gentity *npc);
void NPC_PrecacheAnimationSet(const char *typeName);

// ---- animation sets (npc_anim.cpp)
enum { ANIM_FILE_MAX_LENGTH = 19998 };
int G_ParseAnimFileSet(const char *modelPath, int *animFileIndex, int withSounds);
int G_ParseAnimationFile(const char *path);   // into the set numbered numAnimFileSets
void NPC_ResetAnimationSets();                // every set's animations back to "no frames"

// ---- named timers (npc_timers.cpp)
int Timer_Get(gentity *ent, const char *name);   // the end time, -1 when absent

// ---- spawning (npc_spawn.cpp)
npcInfo_t *NPC_AllocInfo();
int NPC_DefaultWeaponFor(int team, int spawnflags, const char *typeName);
int NPC_VelquorSpawnCheck(gentity *spawner);
void NPC_ArrivalEffect(gentity *npc);
void NPC_VelquorShimmer(gentity *npc);
void NPC_GiveDefaultWeapon(gentity *npc);
void NPC_SetGravityAndFadeIn(gentity *npc);
void NPC_ApplyClassTraits(gentity *npc);

// ---- spawn classes and the "npc" command (npc_classes.cpp)
void NPC_spawner(gentity *ent);
void NPC_KillCommand();
void NPC_PrintScore(gentity *ent);
int NPC_ShowPathFor(gentity *ent);
extern int npcShowBounds;
extern char npcSquadPathName[64];

// ---- think and dispatch (npc_main.cpp)
void NPC_UpdateFrame(gentity *ent);
void NPC_RunClassBehavior(int team, int state);
void NPC_RunBehaviorState(int state);
int NPC_DeathLingerTime(gentity *ent);
void NPC_HoldAttack();
void NPC_ApplyScriptFlags();
void NPC_GreetAndChatter();
extern const struct bStateName_t { const char *name; int value; } bStateNames[2 * NUM_BSTATES + 1];

// ---- what the think calls of the senses, turning, goals, combat, squads and the behaviours
// (their own modules)
void NPC_SquadReply(gentity *npc, gentity *addressee, int code);
float NPC_ShootRangeSquared(gentity *ent);
void NPC_GhedrinAlphaPrecache();
void FX_DrawDebugBox(const vec3_t mins, const vec3_t maxs, const vec3_t colour, float alpha);
void FX_DrawDebugLine(const vec3_t start, const vec3_t end, const vec3_t colour, float alpha);
// of the client game, inside the same library
void CG_RegisterEntityClient(int entityNum);
void CG_RegisterTeamMedia(int team);
void CG_LoadVoiceSounds(clientInfo_t *ci);
bool CG_RegisterClientModels(clientInfo_t *ci, const char *headModel, const char *torsoModel, const char *legsModel);
void CG_LoadAnimSounds(const char *modelFolder, int setIndex);
int CG_FrameTimeRunning();
void NPC_StateDefault();
void NPC_StateRun();
void NPC_StateStandAndShoot();
void NPC_StateStandGuard();
void NPC_StatePatrol();
void NPC_StateHuntAndKill();
void NPC_StateRunAndShoot();
void NPC_StateMedic();
void NPC_StateTakeCover();
void NPC_StateAdvanceFight();
void NPC_StateFace();
void NPC_StateWait();
void NPC_StateFormation();
void NPC_StateCrouch();
void NPC_StateMove();
void NPC_StateWaitHeal();
void NPC_StateShoot();
void NPC_StateSniper();
void NPC_StateMedicCombat();
void NPC_StateMedicHide();
void NPC_StatePointAndShoot(int shoot);
void NPC_StateSleep();
void NPC_StateSay();
void NPC_StatePointCombat();
void NPC_StateFollowLeader();
void NPC_StateJump();
void NPC_StateRemove();
void NPC_StateSearch();
void NPC_StateFly();
void NPC_StateNoclip();
void NPC_StateWander();
void NPC_StateFaceLeader();
// per-team behaviours; each takes the state it was routed
void NPC_BehaviorOmbrix(int state);
void NPC_BehaviorParasite(int state);
void NPC_BehaviorGhedrinAlpha(int state);
void NPC_BehaviorTrooper(int state);
void NPC_BehaviorVelquor(int state);
void NPC_Behavior7394(int state);
void NPC_BehaviorWarriorBot(int state);
void NPC_BehaviorScoutBot(int state);
void NPC_BehaviorHunterSeeker(int state);
void NPC_BehaviorHeadBot(int state);
void NPC_BehaviorHarvester(int state);
void NPC_BehaviorReaver(int state);
void NPC_BehaviorAvatar(int state);
void NPC_BehaviorGulvarin(int state);
