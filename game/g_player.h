// game/g_player.h — the player in the world: items, clients and their placement, the client
// think, damage and death, and weapon fire. g_local.h holds the names the rest of the game calls
// already; this header adds what these modules offer each other and the other modules.
#pragma once
#include "game/g_local.h"
#include "cgame/cg_game.h"
#include "fx/fx_public.h"

// ---- damage flags and means of death
enum {
    DAMAGE_RADIUS = 0x1,
    DAMAGE_NO_ARMOR = 0x2,
    DAMAGE_NO_KNOCKBACK = 0x8,
    DAMAGE_NO_PROTECTION = 0x20,
    DAMAGE_EXTRA_KNOCKBACK = 0x40,
    DAMAGE_DEATH_KNOCKBACK = 0x80,
    DAMAGE_IGNORE_TEAM = 0x100,
    DAMAGE_NO_DAMAGE = 0x200,
};
enum { MOD_WATER = 24, MOD_SLIME = 25, MOD_LAVA = 26, MOD_TELEFRAG = 28, MOD_FALLING = 29 };
enum { STAT_HOLDABLE_ITEM = 1 };


// ---- items (g_items.cpp)
enum { MAX_ITEM_REGISTRATIONS = 256, ITEM_CONTENTS = 0x40080000, FL_THROWN_ITEM = 0x1000 };
extern int itemRegistered[MAX_ITEM_REGISTRATIONS];
void RegisterItem(itemEntry_t *item);
void G_RunItemPhysics(gentity *ent);
gentity *G_ThrowItem(itemEntry_t *item, const vec3_t origin, const vec3_t velocity, const char *target);
gentity *G_ThrowItemFromEntity(gentity *ent, itemEntry_t *item, float yawOffset, int withTarget);
int G_AddAmmo(gentity *ent, int ammoType, int amount);
int G_AddAmmoForWeapon(gentity *ent, int weapon, int amount);
int G_AddHealth(gentity *ent, int amount);
int G_AddArmor(gentity *ent, int amount);

// ---- clients (g_client.cpp)
int G_PlaceClient(gentity *ent, int savedGameKind);   // 1 when a teleport-in effect is due
void G_RespawnPlayer(gentity *ent);
gentity *G_SelectSpawnPoint(const vec3_t avoidPoint, vec3_t origin, vec3_t angles);
gentity *G_NearestSpawnPoint(const vec3_t point);
gentity *G_RandomSpawnPoint();
bool G_SpotOccupied(gentity *spot, int team);
bool G_BoxOccupiedAt(gentity *ent, const vec3_t point);
void G_SetViewAngles(gentity *ent, const vec3_t angles);
void G_StorePlayerCarryOver();
void G_RestorePlayerCarryOver(gentity *ent);
void G_RegisterCarriedWeapons();

// ---- client think (g_active.cpp)
void G_RunClientThink(gentity *ent, usercmd *cmd);
void G_WorldEffects(gentity *ent);
void G_DamageFeedback(gentity *ent);
bool G_InactivityCheck(gameClient_t *client);
void G_TouchTriggersIfAlive(gentity *ent);
void G_TouchTriggersAlongPath(gentity *ent);
void G_ProcessClientEvents(gentity *ent, int oldEventSequence);
void G_ApplyPushVelocity(gentity *ent, usercmd *cmd);
void G_SetBodyTurnModes(gentity *ent, usercmd *cmd);
int NPC_RunSpeedForSkill(gentity *ent);
void NPC_AccelerateSpeed(gentity *ent, int walkingSlowdown, int runningSlowdown);
void NPC_MatchPlayerWeapon(gentity *ent);

// ---- damage and death (g_combat.cpp)
void G_ApplyDamage(gentity *targ, gentity *inflictor, gentity *attacker, const vec3_t dir, const vec3_t point,
                   int damage, int dflags, int mod);
void G_DamageInRadius(const vec3_t origin, gentity *attacker, gentity *ignore, float damage, float radius, int mod);
bool G_CanDamageAt(gentity *targ, const vec3_t origin);
int G_CheckArmor(gentity *targ, int damage, int dflags);
void G_ApplyKnockback(gentity *targ, const vec3_t dir, float knockback);
bool G_OnSameTeam(gentity *a, gentity *b);
void G_AddScore(gentity *ent, int n);
void G_AlertAlliesOfEnemy(gentity *self, gentity *enemy, float radius, float nearDistance);
void G_AlertAlliesDefault(gentity *self, gentity *enemy);
void G_DropCurrentWeapon(gentity *ent);
void G_PlayerTreasoned(gentity *trigger, gentity *player, int value);
void G_FriendlyFireReaction(gentity *self, gentity *attacker, int recent);
void G_SetMissionFailReason(gentity *attacker, int mod);

// ---- weapon fire (g_weapon.cpp)
extern vec3_t fireForward, fireRight, fireUp, fireMuzzle;
void G_FireHeldWeapon(gentity *shooter, int alt);
void G_WeaponMuzzlePoint(gentity *ent, const vec3_t forward, const vec3_t right, const vec3_t up, vec3_t out,
                         float lead);
void G_ApplyLeanOffset(gentity *ent, vec3_t point);
void G_UpdateViewHeight(gentity *ent);
void G_TraceMuzzleFromEye(gentity *shooter, vec3_t point, const vec3_t mins, const vec3_t maxs);
int G_CountsAsHit(gentity *target, gentity *shooter);
int G_CheckShieldAdaptation(gentity *attacker, int index, gentity *target, const vec3_t point);
// Which way a shield's sparks fly from a hit at point: back along the shot being fired, or toward
// the attacker for a hit outside any shot (a missile's impact).
void G_ShieldSparkDirection(const gentity *attacker, const vec3_t point, vec3_t dir);

// ---- what these modules use of the NPC code, the client game, the effects and the scripts.
void NPC_AssignEnemy(gentity *self, gentity *enemy);
void NPC_DropEnemy(gentity *self);
void NPC_GlanceAt(gentity *npc, int entityNum, int minMs, int maxMs);
bool NPC_InViewCone(gentity *target, gentity *viewer, int hfov, int vfov);
bool NPC_PointVisibleFromEyes(gentity *viewer, const vec3_t point);
void NPC_SelectWeapon(gentity *npc, int weapon);
void NPC_VoiceEvent(gentity *npc, int event, int delay);
bool Timer_Done(gentity *ent, const char *name);
void Timer_Set(gentity *ent, const char *name, int ms);
void FX_ShieldFlash(const vec3_t point, const vec3_t dir);
void FX_ShieldHitSparks(const vec3_t point, const vec3_t dir);
// Spawns the creature a broken container held from the spawner entity it is handed.
void NPC_SpawnContainerCreature(gentity *spawner);
void Q3_SetVariableOrField(int entityNum, int flag, const char *name, const char *value);
void G_InitSessionData(gameClient_t *client);
void G_ReadSessionData(gameClient_t *client);

// ---- the projectile weapons' fire routines (their missiles are another module's)
void G_FireWeapon4(gentity *shooter, int alt, int guard);
void G_FireGrenade(gentity *shooter, int alt);
void G_FireQuantum(gentity *shooter, int alt);
void G_FireVelquorSpread(gentity *shooter);
void G_LaunchQuaxilProjectile(gentity *shooter);
void G_LaunchDreadnoughtCrawler(gentity *shooter);
void G_FireOmbrixWeapon(gentity *shooter);
void G_FireBotWelder(gentity *shooter);
void G_LaunchBotRocket(gentity *shooter);
void G_FireForgeProjectile(gentity *shooter);
void G_FirePsychicProjectile(gentity *shooter);
void G_FireParasiteAcid(gentity *shooter);
void G_FireVelquorAttack(gentity *shooter);
void G_FirePaladin(gentity *shooter);
int Vec3_ToNormalIndex(const vec3_t normal);   // index into the engine's table of 162 normals
