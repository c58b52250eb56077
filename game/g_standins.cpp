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

namespace {
// The team names by number, as the NPC code's team lookup will keep them; both directions of
// the stand-in lookup read this one table.
const char *const teamNames[] = { "", "helmoran", "ombrix", "parasite", "kralvans", "tarkesh", "brinor",
                                  "ghedrin", "imperial", "velquor", "species7394", "dreadnought", "forge",
                                  "disguise", "player (not valid)" };
} // namespace

// ---- entry points of the server game's own machines still to come, named by entity callback
// numbers and spawn-table rows; each leaves its entity as it is.

// effect entities
void fx_spark_think(gentity *self) {}
void spark_link(gentity *self) {}
void fx_elecfire_think(gentity *self) {}
void fx_drip_think(gentity *self) {}
void fx_steam_think(gentity *self) {}
void steam_link(gentity *self) {}
void fx_bolt_think(gentity *self) {}
void bolt_link(gentity *self) {}
void fx_plasma_think(gentity *self) {}
void plasma_link(gentity *self) {}
void fx_smoke_think(gentity *self) {}
void fx_velquor_teleporter_think(gentity *self) {}
void fx_energy_stream_think(gentity *self) {}
void fx_psycho_jism_think(gentity *self) {}
void fx_psycho_jism_burst_think(gentity *self) {}
void fx_cooking_steam_think(gentity *self) {}
void fx_laser_think(gentity *self) {}
void fx_transporter_stream_think(gentity *self) {}
void fx_smoke_puff_think(gentity *self) {}
void stream_link(gentity *self) {}
void fx_electrical_explosion_think(gentity *self) {}
void fx_surface_explosion_think(gentity *self) {}
void transporter_stream_link(gentity *self) {}
void laser_link(gentity *self) {}
void explosion_trail_link(gentity *self) {}
void blow_chunks_link(gentity *self) {}
void ombrix_energy_beam_link(gentity *self) {}
void fx_ombrix_energy_beam_think(gentity *self) {}
void shimmery_thing_link(gentity *self) {}
void fx_shimmery_thing_think(gentity *self) {}
void fx_ombrix_bolt_think(gentity *self) {}
void ombrix_bolt_link(gentity *self) {}
void fx_forge_bolt_think(gentity *self) {}
void forge_bolt_link(gentity *self) {}
void fx_teleporter_think(gentity *self) {}
void fx_velquor_mushrooms_think(gentity *self) {}
void fx_dn_beam_glow_think(gentity *self) {}
void fx_garden_fountain_think(gentity *self) {}
void fx_plasma_use(gentity *self, gentity *other, gentity *activator) {}
void fx_surface_explosion_use(gentity *self, gentity *other, gentity *activator) {}
void fx_electrical_explosion_use(gentity *self, gentity *other, gentity *activator) {}
void fx_laser_use(gentity *self, gentity *other, gentity *activator) {}
void fx_smoke_use(gentity *self, gentity *other, gentity *activator) {}
void fx_transporter_stream_use(gentity *self, gentity *other, gentity *activator) {}
void fx_velquor_teleporter_use(gentity *self, gentity *other, gentity *activator) {}
void fx_spark_use(gentity *self, gentity *other, gentity *activator) {}
void fx_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_cooking_steam_use(gentity *self, gentity *other, gentity *activator) {}
void fx_energy_stream_use(gentity *self, gentity *other, gentity *activator) {}
void fx_explosion_trail_use(gentity *self, gentity *other, gentity *activator) {}
void fx_blow_chunks_use(gentity *self, gentity *other, gentity *activator) {}
void fx_ombrix_energy_beam_use(gentity *self, gentity *other, gentity *activator) {}
void fx_drip_use(gentity *self, gentity *other, gentity *activator) {}
void fx_shimmery_thing_use(gentity *self, gentity *other, gentity *activator) {}
void fx_ombrix_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_steam_use(gentity *self, gentity *other, gentity *activator) {}
void crew_beam_in_use(gentity *self, gentity *other, gentity *activator) {}
void fx_psycho_jism_use(gentity *self, gentity *other, gentity *activator) {}
void fx_forge_bolt_use(gentity *self, gentity *other, gentity *activator) {}
void fx_teleporter_use(gentity *self, gentity *other, gentity *activator) {}
void fx_velquor_mushrooms_use(gentity *self, gentity *other, gentity *activator) {}
void fx_dn_beam_glow_use(gentity *self, gentity *other, gentity *activator) {}
void fx_garden_fountain_use(gentity *self, gentity *other, gentity *activator) {}
void SP_fx_spark(gentity *ent) {}
void SP_fx_steam(gentity *ent) {}
void SP_fx_bolt(gentity *ent) {}
void SP_fx_drip(gentity *ent) {}
void SP_fx_plasma(gentity *ent) {}
void SP_fx_elecfire(gentity *ent) {}
void SP_fx_surface_explosion(gentity *ent) {}
void SP_fx_electrical_explosion(gentity *ent) {}
void SP_fx_smoke(gentity *ent) {}
void SP_fx_velquor_teleporter(gentity *ent) {}
void SP_fx_energy_stream(gentity *ent) {}
void SP_fx_psycho_jism(gentity *ent) {}
void SP_fx_cooking_steam(gentity *ent) {}
void SP_fx_laser(gentity *ent) {}
void SP_fx_transporter_stream(gentity *ent) {}
void SP_fx_explosion_trail(gentity *ent) {}
void SP_fx_blow_chunks(gentity *ent) {}
void SP_fx_ombrix_energy_beam(gentity *ent) {}
void SP_fx_shimmery_thing(gentity *ent) {}
void SP_fx_ombrix_bolt(gentity *ent) {}
void SP_fx_crew_beam_in(gentity *ent) {}
void SP_fx_forge_bolt(gentity *ent) {}
void SP_fx_teleporter(gentity *ent) {}
void SP_fx_velquor_mushrooms(gentity *ent) {}
void SP_fx_dn_beam_glow(gentity *ent) {}
void SP_fx_garden_fountain(gentity *ent) {}

// ---- services of neighbour modules the server game calls, for those whose owners have not
// written them yet. Each is weak, so the owner's definition replaces it at link time; each does
// the least its callers rely on.

// the bolt-on definition file: none read yet
void G_LoadBoltOns() { numBoltOnDefs = 0; }

// what the player modules use of the NPC code, the client game, the effects and the scripts
KV_STANDIN int cgOverlayTime;
KV_STANDIN int deathOverlayText;

namespace {
void PostAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel, int kind) {
    if (!owner || level.numAlertEvents >= MAX_ALERT_EVENTS)
        return;
    alertEvent_t &a = level.alertEvents[level.numAlertEvents++];
    VectorCopy(origin, a.position);
    a.radius = radius;
    a.level = alertLevel;
    a.kind = kind;
    a.owner = owner;
}
} // namespace

KV_STANDIN void NPC_PostSightAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel) {
    PostAlert(owner, origin, radius, alertLevel, 0);
}
KV_STANDIN void NPC_PostSoundAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel) {
    PostAlert(owner, origin, radius, alertLevel, 1);
}
KV_STANDIN void NPC_AssignEnemy(gentity *self, gentity *enemy) {
    if (enemy && enemy->isUsed && !(enemy->flags & FL_NOTARGET))
        self->enemy = enemy;
}
KV_STANDIN void NPC_DropEnemy(gentity *self) { self->enemy = nullptr; }
KV_STANDIN void NPC_GlanceAt(gentity *, int, int, int) {}
KV_STANDIN bool NPC_InViewCone(gentity *, gentity *, int, int) { return false; }
KV_STANDIN bool NPC_PointVisibleFromEyes(gentity *, const vec3_t) { return false; }
KV_STANDIN void NPC_SelectWeapon(gentity *npc, int weapon) {
    if (npc->client)
        npc->client->ps.weapon = weapon;
    npc->state.weapon = weapon;
}
KV_STANDIN void NPC_VoiceEvent(gentity *npc, int event, int) {
    if (npc->health > 0)
        G_AddEvent(npc, event, 0);
}
KV_STANDIN bool Timer_Done(gentity *, const char *) { return true; }
KV_STANDIN void Timer_Set(gentity *, const char *, int) {}
KV_STANDIN void FX_ShieldFlash(const vec3_t, const vec3_t) {}
KV_STANDIN void FX_ShieldHitSparks(const vec3_t, const vec3_t) {}
KV_STANDIN void NPC_SpawnContainerCreature(gentity *spawner) { G_ReleaseEntity(spawner); }
KV_STANDIN void CG_ChangeWeaponTo(int weapon) {
    gentity *player = &gameEntities[0];
    if (player->client && (player->client->ps.stats[STAT_WEAPONS] & (1 << weapon)))
        player->client->ps.weapon = weapon;
}

// what triggers and targets use of the NPC code and the scripts
KV_STANDIN int G_TeamNumberByName(const char *name) {
    if (!name)
        return 0;
    for (int i = 1; i < int(std::size(teamNames)); i++)
        if (Q_stricmp(teamNames[i], name) == 0)
            return i;
    return 0;
}

// what the console commands use of the NPC code, the scripts and the bolt-ons
KV_STANDIN void NPC_ConsoleCommand() {}
KV_STANDIN void NAV_ConsoleCommand() {}
KV_STANDIN void NPC_SquadOrderCommand() {}
KV_STANDIN void NPC_SquadHailCommand() {}
KV_STANDIN void NPC_MakeFormationCommand() {}
KV_STANDIN int G_AttachBoltOn(gentity *, const char *) { return MAX_BOLTON_SLOTS; }
KV_STANDIN void G_DetachBoltOn(gentity *, const char *) {}
KV_STANDIN void G_ReleaseBoltOnAsEntity(gentity *, const char *) {}
KV_STANDIN int G_FindBoltOnSlot(gentity *, const char *) { return MAX_BOLTON_SLOTS; }
KV_STANDIN int G_MissionObjectiveByName(const char *) { return -1; }
KV_STANDIN int G_SpecialObjectiveByName(const char *) { return -1; }
KV_STANDIN int G_TacticalByName(const char *) { return -1; }

KV_STANDIN const char *G_TeamNameByNumber(int team) {
    return team >= 1 && team < int(std::size(teamNames)) ? teamNames[team] : "";
}
