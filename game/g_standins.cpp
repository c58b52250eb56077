// What the server game does not own yet, in one place: the entry points of its machines still to
// come, and stand-ins for the services it calls of the NPC code, the client game, the effects and
// the scripts. Nothing here is finished code; each body is the least its callers rely on.
#include "game/g_callbacks.h"
#include "game/g_cmds.h"
#include "game/g_mover.h"
#include "game/g_local.h"
#include "game/g_player.h"
#include "bg/bg_pmove.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#define KV_STANDIN __attribute__((weak))

// ---- entry points of the server game's own machines still to come, named by entity callback
// numbers and spawn-table rows; each leaves its entity as it is.

// supply stations and the replicator
void G_HealthStationThink(gentity *self) {}
void G_AmmoStationThink(gentity *self) {}
void G_SwitchTriggerThink(gentity *self) {}
void G_CrystalTriggerThink(gentity *self) {}
void G_SuperEnergyThink(gentity *self) {}
void G_ReplicatorReadyThink(gentity *self) {}
void G_SwitchTriggerTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CrystalTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_HealthStationUse(gentity *self, gentity *other, gentity *activator) {}
void G_AmmoStationUse(gentity *self, gentity *other, gentity *activator) {}
void G_SuperEnergyUse(gentity *self, gentity *other, gentity *activator) {}
void G_ControlSwitchUse(gentity *self, gentity *other, gentity *activator) {}
void G_PanelUse(gentity *self, gentity *other, gentity *activator) {}
void G_DefenceGridUse(gentity *self, gentity *other, gentity *activator) {}
void G_ReplicatorUse(gentity *self, gentity *other, gentity *activator) {}
void G_ReplicatorTake(gentity *self, gentity *other, gentity *activator) {}
void SP_misc_model_ombrix_ammo(gentity *ent) {}
void SP_misc_model_ombrix_health(gentity *ent) {}
void SP_misc_model_ombrix_disnode(gentity *ent) {}
void SP_misc_model_velquor_ammo(gentity *ent) {}
void SP_misc_model_velquor_health(gentity *ent) {}
void SP_misc_model_velquor_ammo_floor(gentity *ent) {}
void SP_misc_model_velquor_health_floor(gentity *ent) {}
void SP_misc_model_forge_ammo(gentity *ent) {}
void SP_misc_model_forge_health(gentity *ent) {}
void SP_misc_model_forge_panel(gentity *ent) {}
void SP_misc_model_forge_defence_grid(gentity *ent) {}
void SP_misc_model_forge_reaver_container(gentity *ent) {}
void SP_misc_model_forge_mega_ammo(gentity *ent) {}
void SP_misc_model_dreadnought_ammo(gentity *ent) {}
void SP_misc_model_dreadnought_health(gentity *ent) {}
void SP_misc_model_ardano_ammo(gentity *ent) {}
void SP_misc_model_ardano_health(gentity *ent) {}
void SP_misc_model_velquor_control_switch(gentity *ent) {}
void SP_misc_model_plasma_filter(gentity *ent) {}
void SP_misc_model_velquor_crystal_station(gentity *ent) {}
void SP_misc_model_ombrix_crystal_station(gentity *ent) {}
void SP_misc_model_dn_crystal_station(gentity *ent) {}
void SP_misc_model_kral_crystal_station(gentity *ent) {}
void SP_misc_model_kralvan_ammo(gentity *ent) {}
void SP_misc_model_kralvan_health(gentity *ent) {}
void SP_misc_replicator_item(gentity *ent) {}

// ambient creatures
void G_MineThink(gentity *self) {}
void G_MineExplodeThink(gentity *self) {}
void G_CreatureAttackThink(gentity *self) {}
void G_CreatureThink(gentity *self) {}
void G_CreaturePathThink(gentity *self) {}
void G_FlierChildThink(gentity *self) {}
void G_MineTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CreatureBounceTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_ChildExplodeTouch(gentity *self, gentity *other, const traceResult_t *trace) {}
void G_CreaturePain(gentity *self, gentity *attacker, int damage) {}
void G_MineDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void G_CreatureDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_ambient_quelian_mine(gentity *ent) {}
void SP_ambient_quelian_fixits(gentity *ent) {}
void SP_ambient_quelian_fliers(gentity *ent) {}

// usable brushes, the laser arm and the species shooter
void G_UsableRearmThink(gentity *self) {}
void G_LaserHeadThink(gentity *self) {}
void G_LaserArmSetupThink(gentity *self) {}
void G_VelquorShooterThink(gentity *self) {}
void G_UsableOnThink(gentity *self) {}
void G_UsableUse(gentity *self, gentity *other, gentity *activator) {}
void G_LaserArmUse(gentity *self, gentity *other, gentity *activator) {}
void G_VelquorShooterUse(gentity *self, gentity *other, gentity *activator) {}
void G_UsablePain(gentity *self, gentity *attacker, int damage) {}
void G_UsableDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_func_usable(gentity *ent) {}
void SP_misc_laser_arm(gentity *ent) {}
void SP_misc_velquor_shooter(gentity *ent) {}

// automatic turrets
void G_TurretThink(gentity *self) {}
void G_TurretHeadThink(gentity *self) {}
void G_TurretToggle(gentity *self, gentity *other, gentity *activator) {}
void G_TurretHeadDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {}
void SP_misc_turret(gentity *ent) {}


// ---- services of neighbour modules the server game calls, for those whose owners have not
// written them yet. Each is weak, so the owner's definition replaces it at link time; each does
// the least its callers rely on.

// the turret parts a moved turret base carries
KV_STANDIN void G_TurretAttachParts(gentity *) {}

// what the player modules use of the NPC code, the client game, the effects and the scripts
KV_STANDIN int cgOverlayTime;
KV_STANDIN int deathOverlayText;

KV_STANDIN void NPC_GlanceAt(gentity *, int, int, int) {}
KV_STANDIN void NPC_SelectWeapon(gentity *npc, int weapon) {
    if (npc->client)
        npc->client->ps.weapon = weapon;
    npc->state.weapon = weapon;
}
KV_STANDIN void FX_ShieldFlash(const vec3_t, const vec3_t) {}
KV_STANDIN void FX_ShieldHitSparks(const vec3_t, const vec3_t) {}
KV_STANDIN void NPC_SpawnContainerCreature(gentity *spawner) { G_ReleaseEntity(spawner); }
KV_STANDIN void CG_ChangeWeaponTo(int weapon) {
    gentity *player = &gameEntities[0];
    if (player->client && (player->client->ps.stats[STAT_WEAPONS] & (1 << weapon)))
        player->client->ps.weapon = weapon;
}

// what the console commands use of the NPC code, the scripts and the bolt-ons
KV_STANDIN void NAV_ConsoleCommand() {}
KV_STANDIN void NPC_SquadOrderCommand() {}
KV_STANDIN void NPC_SquadHailCommand() {}
KV_STANDIN void NPC_MakeFormationCommand() {}

