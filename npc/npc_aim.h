// npc/npc_aim.h — whether the current NPC shoots: aiming with its error, range and the line of
// fire, the fire roll against its aggression, burst and spacing per weapon, the weapon's rhythm
// when it is chosen; the general behaviour states' helpers the team behaviours reuse; and the
// crowd queries over the NPC's own team.
#pragma once
#include "npc/npc_combat.h"
#include "npc/npc_senses.h"
#include "npc/npc_spots.h"

// The NPC record's firing, alert and movement-state words that have no named slot in the record;
// they live in its unused sense block, which is saved with the entity.
struct __attribute__((may_alias)) npcFireFields_t {
    int ammoSnapshot;      // ammunition of the current weapon at the choice and at each shot
    int nextFireTime;      // no shot before this level time
    int burstLeft;         // shots left in the current burst
    int burstMin, burstMid, burstMax;
    int lastVisibility;    // the enemy's sense level before the last aim
    int crouchUntil;       // stays crouched until this level time
    int combatPointSlot;   // index + 1 of the combat point walked to; 0 none
    int alertTotal;
    int alertPauseUntil;   // 0 while walking; else the end of the pause at the current point
    vec3_t alertPos;
    int nextEnemyCheck;
    int jumpState;         // npcJumpState_t
    int searchHome;        // the waypoint a search circles around
    vec3_t jumpApex;
};
// They take the block's first 20 words; the words after them are free for other NPC state.
static_assert(sizeof(npcFireFields_t) == 20 * sizeof(int) && sizeof(npcFireFields_t) <= sizeof(npcInfo_t::senses),
              "fits the sense block");
npcFireFields_t &NPC_FireFields(npcInfo_t *info);

// The client's attack motion (ms left of the swing of a slow or melee weapon), counted down by
// its own movement step.
int &NPC_AttackMotionTime(gameClient_t *client);
void NPC_CountDownAttackMotion(gameClient_t *client, int msec);

// npcInfo_t.aiFlags of the firing rhythm
enum { AI_BURST_FIRE = 0x2 };
// gentity.svFlags of healing
enum { SVF_HEALING = 0x1000, SVF_PATIENT = 0x8000, SVF_BEAMED_OUT = 0x100000 };
// the trace mask of a shot
enum { MASK_NPC_SHOT = 0x6040001 };
enum npcJumpState_t { JUMP_IDLE, JUMP_PREPARING, JUMP_CROUCHED, JUMP_IN_AIR, JUMP_LANDING };

// ---- aiming, firing and weapon timing (the current NPC unless an entity is passed); the enemy
// range test, the team-enemy test, the weak breakable and the clear shot are declared with the
// enemy choice and the senses
void NPC_SelectWeapon(gentity *npc, int weapon);
void NPC_SelectWeaponCurrent(int weapon);
bool NPC_AimAndFire(bool countMiss, float chanceScale);   // true when it fired
bool NPC_ShootOrDuck(bool evaluate);                      // true when it did not duck
void NPC_FireWeapon();
void NPC_ReportShot(int weapon);   // developer runs: "NPC NAME fires weapon N at TARGET" of the current NPC
const char *NPC_LogName(const gentity *ent);   // its target name, else its type, else its class
void NPC_SetAttackMotion();   // the swing of the current NPC's slow or melee weapon before a shot
float NPC_ShootRangeSquared(gentity *ent);
float NPC_CombatDistance();
int NPC_FireDelay();
bool NPC_RollFire(float scale);
bool NPC_RollEvasion(float scale);

// ---- helpers of the general behaviour states
void NPC_GoToHidingGoal(bool move);
void NPC_BeginSearch(gentity *npc, int node);               // a search (BS_SEARCH) around the node
void NPC_BeginSearchState(gentity *npc, int node, int state);
void NPC_LoseEnemy();   // a search where it was last seen, then drop it
bool NPC_ReactToAlert(int index);
void NPC_Crouch();                                          // the command's up move -127

// ---- medics
void NPC_HealPatient();
void NPC_StartHealing(gentity *medic, gentity *patient);
void NPC_StopHealing();
void NPC_BeamOutPatient(gentity *patient);
bool NPC_IsMedicState(gentity *npc);

// ---- crowd queries over a team
struct teamScan_t {
    int members;      // living team mates in the box
    int inView;       // of those, inside the view and not farther than the enemy
    int byTactic[7];  // by tacticalState
};
static_assert(sizeof(teamScan_t) == 36, "nine counters");
enum { CROWD_QUERY_LIMIT = 128 };
int NPC_CountTeamNear(const vec3_t point, float radius, int team, gentity *exclude);
void NPC_ScanTeamAround(teamScan_t *out, const vec3_t origin, const vec3_t facing, int fov, float radius, int team,
                        gentity *self, gentity *enemy);
void NPC_ScanTeamTowardEnemy(teamScan_t *out, gentity *ent, float radius);
bool NPC_TakeBlockingFoe(gentity *ent, bool assign);
gentity *NPC_PickUncrowdedTarget(gentity *ent, gentity *enemy, int team, int limit);
// The tacticalState the scan counts a team mate under (0..6); the trooper behaviour keeps it.
int NPC_TacticalStateOf(gentity *ent);
