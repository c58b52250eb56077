// Stand-in bodies of the services the player modules use of the NPC code, the client game, the
// effects and the scripts, for those whose owners have not written them yet. Each is weak, so the
// owner's definition replaces it at link time; each does the least its callers rely on.
#include "game/g_player.h"
#include "bg/bg_pmove.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdlib>

// Files sight and sound alerts in the level's shared list, keeps an entity's enemy and weapon
// fields current, and answers the other calls with fixed values or not at all. The fire routines
// at the end are empty, and the full definitions in g_projectiles.cpp win over them when both are
// linked.
#define KV_STANDIN __attribute__((weak))

KV_STANDIN int cgOverlayTime;
KV_STANDIN int deathOverlayText;

namespace {
void PostAlert(gentity *owner, const vec3_t origin, float radius, int alertLevel, int kind) {
    // A full list drops the new alert and keeps those already posted; an alert without an owner is
    // dropped too.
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
    // A refused enemy leaves the previous one in place and reports nothing, so a caller that must
    // know compares self->enemy afterwards, as the quantum seeker does.
    if (enemy && enemy->isUsed && !(enemy->flags & FL_NOTARGET))
        self->enemy = enemy;
}
KV_STANDIN void NPC_DropEnemy(gentity *self) { self->enemy = nullptr; }
KV_STANDIN void NPC_GlanceAt(gentity *, int, int, int) {}
KV_STANDIN bool NPC_InViewCone(gentity *, gentity *, int, int) { return false; }
KV_STANDIN bool NPC_PointVisibleFromEyes(gentity *, const vec3_t) { return false; }
KV_STANDIN void NPC_SelectWeapon(gentity *npc, int weapon) {
    // A client carries its weapon in two places, and both must agree; an entity without a client
    // has just the second.
    if (npc->client)
        npc->client->ps.weapon = weapon;
    npc->state.weapon = weapon;
}
KV_STANDIN void NPC_VoiceEvent(gentity *npc, int event, int) {
    if (npc->health > 0)
        G_AddEvent(npc, event, 0);
}
// With every timer reported as done and none stored, code that waits on a timer goes ahead at
// once.
KV_STANDIN bool Timer_Done(gentity *, const char *) { return true; }
KV_STANDIN void Timer_Set(gentity *, const char *, int) {}
KV_STANDIN void FX_ShieldFlash(const vec3_t, const vec3_t) {}
KV_STANDIN void FX_ShieldHitSparks(const vec3_t, const vec3_t) {}
KV_STANDIN void FX_SurfaceBlast(const vec3_t, const vec3_t, int, float, float) {}
KV_STANDIN void CG_ChangeWeaponTo(int weapon) {
    gentity *player = &gameEntities[0];
    // Switches only to a weapon whose bit is set in the player's weapon mask; otherwise the
    // current one stays.
    if (player->client && (player->client->ps.stats[STAT_WEAPONS] & (1 << weapon)))
        player->client->ps.weapon = weapon;
}
KV_STANDIN void G_FireWeapon4(gentity *, int, int) {}
KV_STANDIN void G_FireGrenade(gentity *, int) {}
KV_STANDIN void G_FireQuantum(gentity *, int) {}
KV_STANDIN void G_FireVelquorSpread(gentity *) {}
KV_STANDIN void G_LaunchQuaxilProjectile(gentity *) {}
KV_STANDIN void G_LaunchDreadnoughtCrawler(gentity *) {}
KV_STANDIN void G_FireOmbrixWeapon(gentity *) {}
KV_STANDIN void G_FireBotWelder(gentity *) {}
KV_STANDIN void G_LaunchBotRocket(gentity *) {}
KV_STANDIN void G_FireForgeProjectile(gentity *) {}
KV_STANDIN void G_FirePsychicProjectile(gentity *) {}
KV_STANDIN void G_FireParasiteAcid(gentity *) {}
KV_STANDIN void G_FireVelquorAttack(gentity *) {}
KV_STANDIN void G_FirePaladin(gentity *) {}
