// Damage and death: the one damage routine with its team rules, armor, knockback and
// protections; splash damage; the death of players and NPCs; friendly fire and treason; and the
// exploding objects.
#include "game/g_player.h"
#include "bg/bg_animation.h"
#include "bg/bg_pmove.h"
#include "bg/bg_trajectory.h"
#include "game/g_callbacks.h"
#include "npc/npc_services.h"
#include "script/q3_interface.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Settles every hit and death in one chain. G_ApplyDamage fills in absent attackers, pushes the
// target, applies protections, team rules and armor, takes health, then ends in the target's die
// or pain function. G_DamageInRadius feeds the same chain once per entity reached, so splash obeys
// the same rules. G_PlayerDie turns a dead client into a corpse and relies on the velocity, health
// and flags the hit left behind. Crew hits by the player branch into G_FriendlyFireReaction, which
// shares friendlyFireCount, playerDeathTime and missionFailReason with the death code; a negative
// missionFailReason means no reason has been set.
int missionFailReason = -1;

namespace {

enum { BSET_VICTORY = 7, BSET_PAIN = 9, BSET_FLEE = 10, BSET_DEATH = 11, BSET_FFIRE = 16, BSET_FFDEATH = 17 };
// These bits belong to three different words: FL_ goes in the entity's flags, SVF_ in svFlags and
// NPCF_ in the NPC's npcFlags, so they must not be mixed.
enum { FL_TREASON_CLEARED = 0x2000, SVF_TURNED = 0x40000, SVF_NO_ALLY_ALERT = 0x80000, NPCF_FF_KILLED = 0x100 };
enum { MOD_NO_KNOCKBACK = 7 };

gentity *Player() { return &gameEntities[0]; }
gentity *World() { return &gameEntities[ENTITYNUM_WORLD]; }
// An entity without a client counts as team 0, so callers can compare teams without checking for a
// client first.
int TeamOf(const gentity *e) { return e->client ? e->client->playerTeam : 0; }
bool SameClientTeams(const gentity *a, const gentity *b) {
    return a->client && b->client && a->client->playerTeam == b->client->playerTeam;
}
bool IsHolo(bool ignoreCase) {
    return ignoreCase ? Q_stricmpn(level.mapName, "_holo", 5) == 0 : strncmp(level.mapName, "_holo", 5) == 0;
}
// Keeps 15 random bits, 0 to 32767, whatever the range of rand(). Callers scale by multiply and
// shift: (Rand15() * 3) >> 15 gives 0 to 2, since 32767 * 3 = 98301 is just under 3 * 32768.
int Rand15() { return rand() & 0x7fff; }
void RunScript(gentity *e, int bset) {
    if (e->behaviorSet[bset])
        G_RunBehaviorSetScript(e, bset);
}
int MissionFailDeathText() { return (rand() & 0x4000) ? 32 : 40; }
bool IsGhedrinAlpha(const gentity *e) {
    return e->client && e->client->playerTeam == TEAM_GHEDRIN && e->NPC_type && !Q_stricmp(e->NPC_type, "ghedrinalpha");
}

// Used for undying targets whose health has reached zero. The death script is started while health
// is still zero or less, and the 1 is written afterwards, so it overrides any health set during
// that call.
void Rescue(gentity *targ) {
    RunScript(targ, BSET_DEATH);
    targ->health = 1;
}

// Crew friendly fire: both crew, or the disguised team against the crew either way.
bool IsCrewFriendlyFire(int target, int attacker) {
    // Together the cases accept each pairing in which both sides are crew or disguised.
    return (target == TEAM_HELMORAN && attacker == TEAM_HELMORAN) ||
           (target == TEAM_DISGUISE && (attacker == TEAM_HELMORAN || attacker == TEAM_DISGUISE)) ||
           (attacker == TEAM_DISGUISE && target == TEAM_HELMORAN);
}

// Applies a hit between crew members. A fight within the last 9999 ms makes it lenient: only hits
// that ignore teams cost health, and splash draws no reaction. In calm times only splash that
// respects teams is harmless. A fight at 50000 still counts at 59999 but not at 60000.
void ApplyFriendlyFire(gentity *targ, gentity *attacker, int damage, int dflags, bool undying) {
    const bool recent = level.time - teamLastFightTime[TEAM_HELMORAN] <= 9999;
    // The player loses health only to himself or to a crew member who has him as enemy, and never
    // enters the reaction code.
    if (targ == Player()) {
        if (attacker->enemy == Player() || attacker == Player())
            targ->health -= damage;
        return;
    }
    bool react;
    int reactRecent;
    if (recent) {
        if (dflags & DAMAGE_IGNORE_TEAM)
            targ->health -= damage;
        react = !(dflags & DAMAGE_RADIUS);
        reactRecent = 1;
    } else {
        if (!((dflags & DAMAGE_RADIUS) && !(dflags & DAMAGE_IGNORE_TEAM)))
            targ->health -= damage;
        react = true;
        reactRecent = 0;
    }
    // The rescue leaves out the player's hits, so he can kill even an undying crew member. It must
    // come before the reaction, which tells a wounding from a killing by the health it finds.
    if (undying && targ->health <= 0 && attacker != Player())
        Rescue(targ);
    if (react)
        G_FriendlyFireReaction(targ, attacker, reactRecent);
}

// The level change the friendly-fire death of a crew member leads to: the brig when the map has a
// way there, else the player's death.
void CrewKilledByPlayer(gentity *self) {
    // With crew still alive the player gets 30 seconds before the brig or the failure, and a
    // countdown already running is kept. With none left the failure comes after half a second and
    // replaces any earlier time.
    if (teamMembersAlive[TEAM_HELMORAN]) {
        for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::classname, "target_level_change")) != nullptr;) {
            if (!e->message)
                G_DropError("target_level_change without level map name");
            if (!Q_stricmp(e->message, "_brig")) {
                if (!brigTransferTime)
                    brigTransferTime = level.time + 30000;
                return;
            }
        }
        if (!playerDeathTime && strncmp(level.mapName, "_holo", 5) != 0) {
            playerDeathTime = level.time + 30000;
            missionFailReason = MissionFailDeathText();
        }
        return;
    }
    if (!IsHolo(false)) {
        friendlyFireCount = 10;
        playerDeathTime = level.time + 500;
        missionFailReason = MissionFailDeathText();
    }
}

// Stores the yaw from the body to the attacker, or to the inflictor when the attacker is absent or
// the victim himself. With neither, the body keeps its own yaw. The stat is an integer, so the
// fraction is lost.
void LookAtKiller(gentity *self, gentity *inflictor, gentity *attacker) {
    playerState &ps = self->client->ps;
    const gentity *from = attacker && attacker != self ? attacker : inflictor && inflictor != self ? inflictor : nullptr;
    if (!from) {
        ps.stats[STAT_DEAD_YAW] = int(self->currentAngles[1]);
        return;
    }
    vec3_t dir;
    VectorSubtract(from->state.pos.trBase, self->state.pos.trBase, dir);
    ps.stats[STAT_DEAD_YAW] = int(YawOfVector(dir));
}

void Disintegrate(gentity *self, const vec3_t at, int parm) {
    gentity *te = G_SpawnEventEntity(at, EV_DISINTEGRATION);
    te->state.eventParm = parm;
    te->owner = self;
}

// Picks the animation from the state the body is in at death: restrained bodies stay restrained,
// lying ones die lying, and one thrown upward by a hit falls along its flight. Anything else gets
// a pick from the seven standard deaths.
int ChooseDeathAnim(gentity *self) {
    playerState &ps = self->client->ps;
    // The toggle bit is masked off because it is not part of the animation number and would make
    // the comparisons fail.
    const int legs = ps.legsAnim & ~ANIM_TOGGLEBIT;
    if (legs == BOTH_RESTRAINED1 || legs == BOTH_RESTRAINED1POINT)
        return BOTH_RESTRAINED1;
    int anim = BG_PickExistingAnim(self, BOTH_DEATH1, BOTH_DEATH7);
    if (BG_InLyingAnim(self) && BG_AnimExists(self, BOTH_LYINGDEATH1))
        return BOTH_LYINGDEATH1;
    if (ps.pm_time > 0 && (ps.pm_flags & PMF_TIME_KNOCKBACK) && ps.velocity[2] > 0) {
        vec3_t v;
        VectorCopy(ps.velocity, v);
        // VectorNormalize returns the speed and leaves a unit vector in the copy, so the dot
        // product below is the cosine between facing and flight. The real velocity stays
        // untouched.
        if (VectorNormalize(v) > 100) {
            vec3_t forward;
            AngleVectors(self->currentAngles, forward, nullptr, nullptr);
            const float d = DotProduct(forward, v);
            // Beyond 0.3 either way, within about 72 degrees of straight ahead or straight back,
            // the flight picks a direction. A more sideways flight gives -1 and keeps the standard
            // death.
            const int first = d > 0.3f ? BOTH_DEATHFORWARD1 : d < -0.3f ? BOTH_DEATHBACKWARD1 : -1;
            if (first >= 0 && BG_AnimExists(self, first)) {
                // Lower gravity and no friction let the thrown body travel further: a gravity of
                // 800 becomes 640.
                ps.gravity = int(float(ps.gravity) * 0.8f);
                ps.friction = 0;
                anim = first;
                // The second variant is optional. When the model has it, one random bit chooses
                // between the two.
                if (BG_AnimExists(self, first + 1))
                    anim = first + (Rand15() >> 14);
            }
        }
    }
    return anim;
}

void FailPendingObjectives(gameClient_t *client) {
    // Only the first 72 slots of this array are considered. Hidden objectives and those whose
    // status is no longer 0 stay as they are.
    for (objectiveSlot_t &o : client->objectives)
        if (&o - client->objectives < 72 && o.display && o.status == 0)
            o.status = 2;
    for (objectiveSlot_t &o : client->extraObjectives)
        if (o.display && o.status == 0)
            o.status = 2;
}

} // namespace

// ---- the damage routine

int G_CheckArmor(gentity *targ, int damage, int dflags) {
    // Takes a quarter of the damage, rounded up, out of the armor and returns it for the caller to
    // subtract. Damage 10 with armor 50 gives 3 and leaves 47; with armor 2 it gives 2 and leaves
    // none.
    if (!damage || !targ->client || (dflags & DAMAGE_NO_ARMOR))
        return 0;
    int &armor = targ->client->ps.stats[STAT_ARMOR];
    int save = int(ceil(double(damage) * 0.25));
    // A quarter of 1 rounds up to 1, which would let armor swallow such hits whole. So a hit of 1
    // wears the armor by one point but still reaches the health.
    if (damage == 1) {
        if (armor > 0)
            armor -= 1;
        return 0;
    }
    if (save > armor)
        save = armor;
    armor -= save;
    return save;
}

// Adds to the velocity in proportion to knockback over mass, with physicsBounce serving as the
// mass and 200 as the default. At strength 1000, knockback 50 and mass 200 the base is 250: up to
// 200 sideways and 375 upward, scaled by the direction.
void G_ApplyKnockback(gentity *targ, const vec3_t dir, float knockback) {
    if (!targ->client)
        return;
    const float mass = targ->physicsBounce > 0 ? targ->physicsBounce : 200;
    const float g = g_knockback ? g_knockback->value : 1000;
    playerState &ps = targ->client->ps;
    const double factor = double(g * knockback / mass) * 0.8;
    ps.velocity[0] += float(dir[0] * factor);
    ps.velocity[1] += float(dir[1] * factor);
    ps.velocity[2] += g * dir[2] * knockback / mass * 1.5f;
    // The knockback time is twice the knockback, held between 50 and 200, so 10 gives 50 and 150
    // gives 200. A timer already running is not restarted, though the velocity is still added.
    if (!ps.pm_time) {
        int t = int(knockback) * 2;
        if (t > 200)
            t = 200;
        if (t < 50)
            t = 50;
        ps.pm_time = t;
        ps.pm_flags |= PMF_TIME_KNOCKBACK;
    }
}

namespace {

// The knockback a hit carries, applied at once unless it waits for the death: none for a target
// already killed, a hit that asks for none or a team-mate's hit where teams push no one.
int HitKnockback(gentity *targ, gentity *attacker, const vec3_t unitDir, int damage, int dflags, int mod) {
    if (targ->flags & FL_KILLED)
        return 0;
    // Extra knockback doubles the damage before the cap: 150 becomes 300 and is cut to 200.
    const int base = (dflags & DAMAGE_EXTRA_KNOCKBACK) ? damage * 2 : damage;
    int knockback = base < 200 ? base : 200;
    if ((dflags & DAMAGE_NO_KNOCKBACK) || mod == MOD_NO_KNOCKBACK || base == 0 ||
        (g_teamKnockback && !g_teamKnockback->integer && SameClientTeams(targ, attacker)))
        knockback = 0;
    // A hit flagged for death knockback is not pushed here; the returned value lets HitOutcome
    // apply it if the target dies.
    if (knockback && targ->client && !(dflags & DAMAGE_DEATH_KNOCKBACK))
        G_ApplyKnockback(targ, unitDir, float(knockback));
    return knockback;
}

// The team rules between attacker and target: true when the hit does nothing. A hit that goes
// through counts toward the attacker's hits, negatively on its own team.
bool TeamSparesTarget(gentity *targ, gentity *attacker, const gentity *player, int damage, int dflags) {
    // Harm to oneself is never spared and never counted as a hit.
    if (targ == attacker)
        return false;
    bool countHits = true;
    if (!(dflags & DAMAGE_IGNORE_TEAM) && G_OnSameTeam(targ, attacker)) {
        if (!targ->client)
            return true;
        // An attacker without a client has no hit count to keep, so the hit goes through
        // uncounted.
        if (!attacker->client) {
            countHits = false;
        } else if (attacker->client->playerTeam == targ->noClientTeam) {
            // This test comes before the one for the player, so a client whose noClientTeam
            // matches the attacker's team is spared even from him.
            return true;
        } else if (attacker == player) {
        } else if (targ == player) {
            // A crew member's stray hit spares the player unless that crew member has taken him as
            // enemy.
            if (attacker->client->playerTeam == TEAM_HELMORAN && attacker->enemy != player)
                return true;
        } else if (attacker->client->playerTeam == targ->client->playerTeam) {
            return true;
        }
    }
    if (countHits && attacker->client && targ->health > 0)
        attacker->client->ps.persistant[PERS_HITS] += G_OnSameTeam(targ, attacker) ? -damage : damage;
    return false;
}

// What the client's view shows of the hit this frame: the armour and blood taken, the attacker,
// the push and where the hit came from.
void RecordHitOnClient(gentity *targ, const gentity *attacker, const vec3_t dir, const vec3_t unitDir, int damage,
                       int absorbed, int knockback) {
    gameClient_t *client = targ->client;
    if (!client)
        return;
    // The amounts add up over several hits, while the attacker and the origin of the hit are those
    // of the latest one. The damage recorded here is what armor left over.
    client->damageArmor += absorbed;
    client->damageBlood += damage;
    client->ps.persistant[PERS_ATTACKER] = attacker->state.number;
    client->damageKnockback += knockback;
    if (dir) {
        VectorCopy(unitDir, client->damageFrom);
        client->damageFromWorld = 0;
    } else {
        // A hit without direction has no side to show, so the target's own position is stored and
        // the world flag tells the two meanings of damageFrom apart.
        VectorCopy(targ->currentOrigin, client->damageFrom);
        client->damageFromWorld = 1;
    }
}

// The health the hit takes, by the two sides' teams: an undying target is rescued at the edge,
// a fall never kills the player, and a kill counts for the attacker.
void TakeHealth(gentity *targ, gentity *attacker, const gentity *player, int damage, int dflags, int mod) {
    // DAMAGE_NO_PROTECTION switches the rescue off. G_ApplyDamage strips that flag for undying
    // targets other than the player, so in practice it can only cost the player his.
    const bool undying = (targ->flags & FL_UNDYING) && !(dflags & DAMAGE_NO_PROTECTION);
    if (!targ->client || !attacker->client) {
        targ->health -= damage;
        if (undying && targ->health <= 0)
            Rescue(targ);
    } else if (IsCrewFriendlyFire(targ->client->playerTeam, attacker->client->playerTeam)) {
        ApplyFriendlyFire(targ, attacker, damage, dflags, undying);
    } else if (targ->client->playerTeam != attacker->client->playerTeam) {
        targ->health -= damage;
        if (mod == MOD_FALLING && targ == player && targ->health <= 0) {
            targ->health = 1;
        } else if (undying && targ->health <= 0) {
            Rescue(targ);
            if (IsGhedrinAlpha(targ)) {
                // 0x40 is 1 << 6, the same powerup as index 6 of the client's array, so both
                // records are cleared together. From then on G_ApplyDamage cuts each hit on this
                // target to 1.
                targ->state.powerups &= ~0x40;
                targ->client->ps.powerups[6] = -1;
                if (targ->NPC)
                    targ->NPC->shielded = 1;
            }
        } else if (targ->health <= 0) {
            attacker->client->ps.persistant[PERS_KILLS]++;
        }
    }
    // The client keeps a second copy of the health in its stats, and code such as
    // G_PlayerTreasoned reads that copy, so it must follow each change.
    if (targ->client)
        targ->client->ps.stats[STAT_HEALTH] = targ->health;
}

// After the hit: the death, with the knockback kept for it, or the pain and the target's pain
// and flee scripts.
void HitOutcome(gentity *targ, gentity *inflictor, gentity *attacker, const gentity *player, const vec3_t unitDir,
                int damage, int dflags, int mod, int knockback) {
    if (targ->health <= 0) {
        // The delayed push comes before the die function, so that ChooseDeathAnim can see the
        // velocity and the knockback timer when the death runs through G_PlayerDie.
        if (knockback && (dflags & DAMAGE_DEATH_KNOCKBACK) && targ->client)
            G_ApplyKnockback(targ, unitDir, float(knockback));
        // Marks the client so that HitKnockback gives no further push to the body.
        if (targ->client)
            targ->flags |= FL_KILLED;
        if (targ->health < -999)
            targ->health = -999;
        targ->enemy = attacker;
        targ->infoString = nullptr;
        GEntity_DieFunc(targ, inflictor, attacker, damage, mod);
        return;
    }
    GEntity_PainFunc(targ, attacker, damage);
    if (targ != player) {
        RunScript(targ, BSET_PAIN);
        // At 25 or less the flee script follows the pain script on the same hit.
        if (targ->health <= 25)
            RunScript(targ, BSET_FLEE);
    }
}

} // namespace

// The order of the steps matters: the push is worked out from the damage before armor, protections
// come before team rules, and armor is spent only once the hit is known to go through.
void G_ApplyDamage(gentity *targ, gentity *inflictor, gentity *attacker, const vec3_t dir, const vec3_t point,
                   int damage, int dflags, int mod) {
    // A target already at zero health is ignored, so a later hit in the same frame cannot start
    // its death again.
    if (!targ->takedamage || targ->health <= 0)
        return;
    // Null inflictors and attackers become the world entity, so everything below can read their
    // fields without a check.
    if (!inflictor)
        inflictor = World();
    if (!attacker)
        attacker = World();
    gentity *player = Player();

    // Crew NPCs do half damage to everyone but the player, rounded up: 5 becomes 3. A hit of 1 is
    // left alone.
    if (attacker != player && targ != player && damage > 1 && TeamOf(attacker) == TEAM_HELMORAN)
        damage = int(ceil(damage * 0.5));
    // This returns before the knockback, so these targets are not even pushed.
    if (targ->client && ((targ->client->race == 4 && (targ->state.powerups & 0x40)) || targ->client->noclip))
        return;
    // The hit goes on with zero damage instead of returning, so the target can still react with
    // pain.
    if (dflags & DAMAGE_NO_DAMAGE)
        damage = 0;

    vec3_t unitDir = { 0, 0, 0 };
    if (dir) {
        VectorCopy(dir, unitDir);
        VectorNormalize(unitDir);
    } else {
        // Without a direction unitDir stays zero, and there is nothing to push along.
        dflags |= DAMAGE_NO_KNOCKBACK;
    }
    // For NPCs, god mode and undying hold even against hits meant to break protection; only the
    // player can lose his that way.
    if (targ != player && (targ->flags & (FL_GODMODE | FL_UNDYING)))
        dflags &= ~DAMAGE_NO_PROTECTION;
    if (targ->client && BG_InLyingAnim(targ))
        dflags |= DAMAGE_NO_KNOCKBACK;

    // Runs ahead of the god mode and team checks, so a protected target or a spared team-mate can
    // still be pushed.
    const int knockback = HitKnockback(targ, attacker, unitDir, damage, dflags, mod);
    // A protected team-mate loses no health but still reacts. The 1 picks the mild reaction, which
    // speaks without adding to friendlyFireCount.
    if ((targ->flags & FL_GODMODE) && !(dflags & DAMAGE_NO_PROTECTION)) {
        if (SameClientTeams(targ, attacker))
            G_FriendlyFireReaction(targ, attacker, 1);
        return;
    }
    if (TeamSparesTarget(targ, attacker, player, damage, dflags))
        return;

    const int absorbed = G_CheckArmor(targ, damage, dflags);
    damage -= absorbed;
    // While its powerup bit is off, this NPC type loses 1 health per hit, however strong, and the
    // hits are counted on the NPC instead.
    if (IsGhedrinAlpha(targ) && !(targ->state.powerups & 0x40)) {
        damage = 1;
        if (targ->NPC) {
            targ->NPC->hitCount++;
            targ->NPC->hunterHits = 0;
        }
    }
    if (g_debugDamage && g_debugDamage->integer)
        G_PrintToConsole("[%d]client:%i health:%i damage:%i armor:%i\n", level.time, targ->state.number, targ->health,
                         damage, absorbed);
    RecordHitOnClient(targ, attacker, dir, unitDir, damage, absorbed, knockback);
    // Armor leaves at least 1 of any positive hit, so zero here means the hit came in as zero,
    // such as splash at the rim. Only a deliberate no-damage hit carries on, to cause pain.
    if (!damage && !(dflags & DAMAGE_NO_DAMAGE))
        return;
    TakeHealth(targ, attacker, player, damage, dflags, mod);
    HitOutcome(targ, inflictor, attacker, player, unitDir, damage, dflags, mod, knockback);
}

// ---- splash

bool G_CanDamageAt(gentity *targ, const vec3_t origin) {
    // Traces from the blast to the centre of the target's box and then to four points 15 units off
    // it in x and y, at the same height. One clear line is enough, so a target partly behind a
    // corner is still hit.
    vec3_t centre;
    for (int i = 0; i < 3; i++)
        centre[i] = (targ->absmin[i] + targ->absmax[i]) * 0.5f;
    static const float offsets[5][2] = { { 0, 0 }, { 15, 15 }, { 15, -15 }, { -15, 15 }, { -15, -15 } };
    for (const auto &o : offsets) {
        const vec3_t dest = { centre[0] + o[0], centre[1] + o[1], centre[2] };
        traceResult_t tr;
        gameImports.TraceMove(&tr, origin, nullptr, nullptr, dest, ENTITYNUM_NONE, 1);
        if (tr.fraction == 1.0f)
            return true;
    }
    return false;
}

void G_DamageInRadius(const vec3_t origin, gentity *attacker, gentity *ignore, float damage, float radius, int mod) {
    // Keeps the falloff below from dividing by zero.
    if (radius < 1)
        radius = 1;
    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        mins[i] = origin[i] - radius;
        maxs[i] = origin[i] + radius;
    }
    gentity *list[MAX_GENTITIES];
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, MAX_GENTITIES);
    for (int n = 0; n < count && n < MAX_GENTITIES; n++) {
        gentity *e = list[n];
        if (e == ignore || !e->takedamage || !e->contents)
            continue;
        vec3_t v;
        // Measures to the nearest point of the target's box, axis by axis, with 0 where the origin
        // lies within its span. A box from 100 to 132 and an origin at 80 give 20. Large targets
        // are thus hit by their near side, not their centre.
        for (int i = 0; i < 3; i++)
            v[i] = origin[i] < e->absmin[i] ? e->absmin[i] - origin[i]
                   : origin[i] > e->absmax[i] ? origin[i] - e->absmax[i] : 0;
        const float d = VectorLength(v);
        if (d >= radius || !G_CanDamageAt(e, origin))
            continue;
        vec3_t dir;
        VectorSubtract(e->currentOrigin, origin, dir);
        // Aims the push above the target's origin, so blasts lift as well as shove.
        dir[2] += 24;
        // Damage falls off linearly with distance: 100 damage with radius 200 at distance 50 gives
        // 75. DAMAGE_RADIUS lets the friendly-fire rules tell splash from direct hits.
        G_ApplyDamage(e, nullptr, attacker, dir, origin, int((1 - d / radius) * damage), DAMAGE_RADIUS, mod);
    }
}

// ---- teams

bool G_OnSameTeam(gentity *a, gentity *b) {
    // Two clients compare their teams and nothing else. Otherwise the result rests on the first
    // entity's noClientTeam, where 0 means no team, so swapping the arguments can change the
    // answer.
    if (a->client && b->client)
        return a->client->playerTeam == b->client->playerTeam;
    if (!a->noClientTeam)
        return false;
    if (!a->client && b->client && b->client->playerTeam == a->noClientTeam)
        return true;
    if (a->noClientTeam != b->noClientTeam)
        return false;
    // Two entities of one team that both carry splash damage do not count as team-mates, apart
    // from the one named class, so a blast can pass from one to the next.
    if (a->splashDamage && b->splashDamage)
        return a->classname && !strcmp(a->classname, "ambient_quelian_fliers");
    return true;
}

void G_AddScore(gentity *ent, int n) {
    if (ent->client)
        ent->client->ps.persistant[PERS_SCORE] += n;
}

// Gives the enemy to living NPCs of the same team that have none yet. The search area is a box,
// not a sphere: with radius 512 an ally in a corner may be some 886 units away.
void G_AlertAlliesOfEnemy(gentity *self, gentity *enemy, float radius, float nearDistance) {
    if (!enemy || !enemy->client || !self->client)
        return;
    vec3_t mins, maxs;
    for (int i = 0; i < 3; i++) {
        mins[i] = self->currentOrigin[i] - radius;
        maxs[i] = self->currentOrigin[i] + radius;
    }
    enum { MAX_ALLIES = 128 };
    gentity *list[MAX_ALLIES];
    const int count = gameImports.EntitiesTouchingBox(mins, maxs, list, MAX_ALLIES);
    for (int n = 0; n < count && n < MAX_ALLIES; n++) {
        gentity *e = list[n];
        if (!e->NPC || !e->client || (e->svFlags & SVF_NO_ALLY_ALERT) || (e->NPC->npcFlags & 0x80000) || e == self ||
            e->client->playerTeam != self->client->playerTeam || e->health <= 0 || e->enemy)
            continue;
        vec3_t d;
        VectorSubtract(e->currentOrigin, self->currentOrigin, d);
        // Closer than nearDistance an ally notices without seeing anything; further off he needs
        // the fallen one in his view cone and in clear sight.
        if (VectorLength(d) < nearDistance ||
            (NPC_InViewCone(self, e, 0, 0) && NPC_PointVisibleFromEyes(e, self->currentOrigin)))
            NPC_AssignEnemy(e, enemy);
    }
}

void G_AlertAlliesDefault(gentity *self, gentity *enemy) { G_AlertAlliesOfEnemy(self, enemy, 512, 256); }

void G_DropCurrentWeapon(gentity *ent) {
    if (!ent->client)
        return;
    const int weapon = ent->client->ps.weapon;
    // Weapon numbers below 2 are never dropped, nor is a weapon whose ammunition has run out.
    if (weapon < 2 || weapon >= WP_NUM_WEAPONS)
        return;
    const int type = weaponData[weapon].ammotype;
    if (type >= 0 && type < AMMO_MAX && ent->client->ps.ammo[type] > 0)
        G_ThrowItemFromEntity(ent, BG_ItemForWeapon(weapon), 0, 1);
}

// ---- friendly fire and treason

void G_SetMissionFailReason(gentity *attacker, int mod) {
    // The first reason found is kept, so a cause set earlier by friendly fire is not replaced when
    // the player then dies.
    if (missionFailReason >= 0)
        return;
    if (mod == 27 || mod == 33) {
        missionFailReason = 46;
        return;
    }
    if (mod == MOD_FALLING) {
        missionFailReason = 45;
        return;
    }
    if (!attacker)
        return;
    // The top two of the 15 random bits give 0 to 3, so the reason is one of 41 to 44.
    if (TeamOf(attacker) == TEAM_OMBRIX)
        missionFailReason = 41 + (Rand15() >> 13);
    else if (attacker->classname && !strcmp(attacker->classname, "trigger_hurt"))
        missionFailReason = 46;
    else if (attacker != Player() && TeamOf(attacker) == TEAM_HELMORAN)
        missionFailReason = 31;
}

// Run when the player dies: the undying crew of his squad lose that protection and most of their
// health. The loop starts at entity 0, so the player is tested like the rest.
void G_WoundPlayerSquad() {
    gentity *player = Player();
    if (!player->client)
        return;
    const char *squad = player->client->squadname;
    for (int i = 0; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->client || e->client->playerTeam != TEAM_HELMORAN || !(e->flags & FL_UNDYING))
            continue;
        if (!e->client->squadname || !e->client->squadname[0] || !squad || Q_stricmp(e->client->squadname, squad))
            continue;
        e->flags &= ~FL_UNDYING;
        // Gives 5 to 40, as 32767 * 9 >> 13 is 35. Health is only ever lowered to it, so someone
        // already weaker is not healed.
        const int wounded = 5 + ((Rand15() * 9) >> 13);
        if (wounded < e->health)
            e->health = wounded;
    }
}

// Turns the living, visible crew NPCs against the player. Protections and the scripts that would
// answer his hits are removed, so nothing keeps them from fighting or dying. It does nothing on a
// holo map.
void G_PlayerTreasoned(gentity *trigger, gentity *player, int value) {
    if (!player || !player->client || IsHolo(false))
        return;
    player->flags &= ~(FL_GODMODE | FL_UNDYING);
    if (!scriptsHalted)
        scriptsHalted = value;
    int turned = 0;
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->NPC || !e->client || e->client->ps.stats[STAT_HEALTH] <= 0 ||
            (e->state.eFlags & ES_NOT_DRAWN) || e->client->playerTeam != TEAM_HELMORAN)
            continue;
        turned++;
        // The one who set this off always speaks, while each of the others does so with even odds,
        // which keeps the whole crew from shouting at once.
        if (e == trigger || !(rand() & 0x4000))
            NPC_VoiceEvent(e, 145 + ((Rand15() * 3) >> 15), 2000);
        NPC_DropEnemy(e);
        NPC_AssignEnemy(e, player);
        e->svFlags |= SVF_TURNED;
        e->NPC->behaviorState = BS_RUN_AND_SHOOT;
        e->client->lookTarget = 0;
        if (e->client->race != 18) {
            // An entity with no contents is passed over by G_DamageInRadius, so a turned crew
            // member is made solid again.
            if (!e->contents)
                e->contents = CONTENTS_BODY;
            e->NPC->shielded = 0;
            e->flags &= ~(FL_GODMODE | FL_UNDYING);
        }
        e->svFlags &= ~SVF_NO_ALLY_ALERT;
        e->flags &= ~FL_TREASON_CLEARED;
        e->behaviorSet[BSET_DEATH] = e->behaviorSet[BSET_FFDEATH] = nullptr;
        e->behaviorSet[BSET_FFIRE] = e->behaviorSet[BSET_PAIN] = nullptr;
        if (e->client->ps.weapon == WP_NONE || e->client->ps.weapon == WP_VIZULOR) {
            // Gives weapon 1 or 2 with even odds. The weapon bits are overwritten, not added to,
            // so the NPC has just this one to fight with.
            const int weapon = 2 - (Rand15() >> 14);
            e->client->ps.stats[STAT_WEAPONS] = 1 << weapon;
            const int type = weaponData[weapon].ammotype;
            if (type >= 0 && type < AMMO_MAX)
                e->client->ps.ammo[type] = 999;
            RegisterItem(BG_ItemForWeapon(weapon));
            NPC_SelectWeapon(e, weapon);
            e->client->ps.weaponstate = 0;
        }
    }
    // With nobody left to turn on the player the mission would not end by itself, so it is failed
    // half a second later.
    if (!turned) {
        friendlyFireCount = 10;
        playerDeathTime = level.time + 500;
        missionFailReason = MissionFailDeathText();
    }
}

// Answers the player's hits on an NPC after the health has been taken. A survivor complains, and
// outside a recent fight complaints add up to treason on the tenth. A death goes to the NPC's own
// script, to CrewKilledByPlayer if he was already hostile, or straight to treason.
void G_FriendlyFireReaction(gentity *self, gentity *attacker, int recent) {
    gentity *player = Player();
    if (attacker != player || self == player || !self->NPC)
        return;
    if (self->health > 0) {
        if (recent) {
            if (Timer_Done(self, "ffireDebounce")) {
                Timer_Set(self, "ffireDebounce", 1000);
                // The shift by 14 instead of 15 doubles the spread to 0 to 5, so the line is one
                // of 139 to 144.
                NPC_VoiceEvent(self, 139 + ((Rand15() * 3) >> 14), 2000);
            }
        } else if (self->enemy == player) {
            if (Timer_Done(self, "ffireDebounce")) {
                Timer_Set(self, "ffireDebounce", 1000);
                NPC_VoiceEvent(self, 145 + ((Rand15() * 3) >> 15), 2000);
            }
        } else {
            // Hits within a second of the last counted one are dropped, so a burst of fire counts
            // as one offence.
            if (level.time - lastFriendlyFireTime < 1000)
                return;
            lastFriendlyFireTime = level.time;
            friendlyFireCount++;
            if (friendlyFireCount > 9) {
                // A script on the NPC takes the place of the treason; without one, only a player
                // on the crew's team is branded.
                if (self->behaviorSet[BSET_FFIRE])
                    G_RunBehaviorSetScript(self, BSET_FFIRE);
                else if (TeamOf(player) == TEAM_HELMORAN)
                    G_PlayerTreasoned(self, player, 1);
                return;
            }
            if (!Timer_Done(self, "ffireDebounce"))
                return;
            Timer_Set(self, "ffireDebounce", 1000);
            const int r = (Rand15() * 3) >> 15;
            // The tone rises with the count: 139 to 141 for the first two offences, 142 to 144 up
            // to the fifth, 145 to 147 after that.
            const int voice = friendlyFireCount <= 2 ? 139 + r : friendlyFireCount > 5 ? 145 + r : 142 + r;
            const int legs = self->client ? self->client->ps.legsAnim & ~ANIM_TOGGLEBIT : 0;
            if (legs != BOTH_RESTRAINED1 && legs != BOTH_RESTRAINED1POINT)
                NPC_GlanceAt(self, 0, 2000, 4000);
            NPC_VoiceEvent(self, voice, 2000);
        }
        return;
    }
    if (self->behaviorSet[BSET_FFDEATH]) {
        // The script is not run here. The flag is kept for RunDeathScripts, which starts it once
        // the body has been laid out.
        self->NPC->npcFlags |= NPCF_FF_KILLED;
        return;
    }
    if (self->enemy == player) {
        CrewKilledByPlayer(self);
        return;
    }
    if (IsHolo(true))
        return;
    friendlyFireCount = 10;
    // The ten seconds are set before the treason call, which may replace them with half a second
    // if it finds nobody to turn.
    if (!playerDeathTime) {
        playerDeathTime = level.time + 10000;
        missionFailReason = MissionFailDeathText();
    }
    G_PlayerTreasoned(self, player, 1);
}

// ---- death

namespace {

// Who hears of the death: the dead one's targets, its killer's victory script or cry, the death
// counts, the mission's failure reason when the player dies, and the score.
void AnnounceDeath(gentity *self, gentity *attacker, gentity *player, int team, int mod) {
    gameClient_t *client = self->client;
    // Means 14 holds back the ordinary targets here; DeathByMeans fires target2 in their place.
    if (mod != 14)
        G_FireTargets(self, self);
    if (attacker) {
        if (self == player && TeamOf(attacker) == TEAM_OMBRIX)
            G_FireTargetsNamed(self, self, "assimilatevessik");
        if (attacker->behaviorSet[BSET_VICTORY])
            G_RunBehaviorSetScript(attacker, BSET_VICTORY);
        else if (attacker->NPC)
            NPC_VoiceEvent(attacker, EV_VICTORY1 + Rand15() / 10923, 2000);
    }
    self->enemy = attacker;
    client->lookTarget = ENTITYNUM_WORLD;
    client->ps.persistant[PERS_DEATHS]++;
    if (team == TEAM_HELMORAN) {
        if (self != player && player->client)
            player->client->ps.persistant[PERS_CREW_DEATHS]++;
        else if (self == player)
            cgOverlayTime = level.time + 1000;
    }
    // Needs an attacker: a player who dies without one leaves the reason unset and his squad
    // unharmed.
    if (self == player && attacker) {
        G_SetMissionFailReason(attacker, mod);
        G_WoundPlayerSquad();
    }
    // Killing oneself or a team-mate costs the attacker a point, any other kill earns one. When
    // the attacker is no client, the dead one loses the point.
    if (attacker && attacker->client)
        G_AddScore(attacker, attacker == self || G_OnSameTeam(self, attacker) ? -1 : 1);
    else
        G_AddScore(self, -1);
}

// The body: a trooper drops his rifle (unless he dies in a place nothing may be dropped), the
// body stops taking damage, lies low as a corpse and turns to look at its killer.
void LayDownBody(gentity *self, gentity *inflictor, gentity *attacker, const gentity *player, int team) {
    playerState &ps = self->client->ps;
    if (self != player && self->NPC && (ps.weapon == WP_COMPRESSION_RIFLE || ps.weapon == WP_KRALVAN_RIFLE) &&
        !(gameImports.ContentsAt(self->currentOrigin, ENTITYNUM_NONE) & int(0x80000000u)))
        G_DropCurrentWeapon(self);

    self->takedamage = 0;
    if (team != TEAM_OMBRIX)
        self->state.weapon = 0;
    self->state.powerups = 0;
    if (team == TEAM_PARASITE) {
        // A parasite leaves nothing solid behind.
        self->contents = 0;
    } else {
        // Lowers the top of the box to 8 units below the origin, so the corpse is only as tall as
        // a lying body. G_PlayerDie relinks the entity afterwards to make the new size count.
        self->maxs[2] = -8;
        self->contents = CONTENTS_CORPSE;
    }
    self->clipmask &= ~CONTENTS_MONSTERCLIP;
    // Levels the body before its angles are copied to the view and before ChooseDeathAnim takes
    // the facing from them.
    self->currentAngles[0] = self->currentAngles[2] = 0;
    if (attacker)
        LookAtKiller(self, inflictor, attacker);
    VectorCopy(self->currentAngles, ps.viewangles);
    self->state.loopSound = 0;
    memset(ps.powerups, 0, sizeof ps.powerups);
}

// How the death shows by its means: the crew's fall deaths, the weapons that disintegrate a body,
// or the ordinary death event with its alert to allies. Returns the death animation.
int DeathByMeans(gentity *self, gentity *attacker, int team, int mod) {
    playerState &ps = self->client->ps;
    // A crew member's fall returns early, so it brings no death event and alerts no allies. A body
    // still in the air gets half gravity and the airborne animation.
    if (mod == MOD_FALLING && team == TEAM_HELMORAN) {
        G_PlayEntitySound(self, 0, "*fall1.wav");
        if (ps.groundEntityNum != ENTITYNUM_NONE)
            return BOTH_FALLDEATH1LAND;
        ps.gravity /= 2;
        return BOTH_FALLDEATH1INAIR;
    }
    const int anim = ChooseDeathAnim(self);
    vec3_t at;
    VectorCopy(self->currentOrigin, at);
    bool defaultDeath = true;
    switch (mod) {
    case 14:
        G_AddEvent(self, 13, 0);
        G_FireTargetsNamed(self, self, self->target2);
        G_AlertAlliesOfEnemy(self, attacker, 512, 32);
        if (self->NPC)
            self->NPC->deathHandlingTime = level.time + 10000;
        defaultDeath = false;
        break;
    case 4:
    case 2:
        // The two excepted teams do not disintegrate by these means and fall through to the
        // ordinary death event.
        if (team != TEAM_VELQUOR && team != TEAM_BOTS) {
            if (mod == 4 && team != TEAM_PARASITE)
                at[2] += 24;
            Disintegrate(self, at, mod == 4 ? 5 : 12);
            G_AlertAlliesOfEnemy(self, attacker, 512, 88);
            if (self->NPC)
                self->NPC->deathHandlingTime = level.time + 2000;
            defaultDeath = false;
        }
        break;
    // Unlike the case above, this one and the next leave defaultDeath set, so the body
    // disintegrates and the usual death event and alert follow too.
    case 13:
        Disintegrate(self, at, 10);
        break;
    case 11:
        Disintegrate(self, at, 11);
        break;
    default:
        break;
    }
    if (defaultDeath) {
        G_AddEvent(self, EV_DEATH1 + ((Rand15() * 3) >> 15), self->health);
        G_AlertAlliesDefault(self, attacker);
    }
    return anim;
}

// The dead one's death scripts run; one with none lets go of its scripts.
void RunDeathScripts(gentity *self) {
    // Both scripts can run for one death. The friendly-fire one also needs the mark left by
    // G_FriendlyFireReaction, so another cause of death does not start it.
    bool scripted = false;
    if (self->behaviorSet[BSET_DEATH]) {
        G_RunBehaviorSetScript(self, BSET_DEATH);
        scripted = true;
    }
    if (self->NPC && (self->NPC->npcFlags & NPCF_FF_KILLED) && self->behaviorSet[BSET_FFDEATH]) {
        G_RunBehaviorSetScript(self, BSET_FFDEATH);
        scripted = true;
    }
    if (!scripted)
        Q3_ReleaseEntityScripts(self);
}

// The teams whose dead leave in a way of their own: the velquor teleport out, the forge fade,
// the ombrix keep their look.
void TeamDeathExit(gentity *self, int team) {
    playerState &ps = self->client->ps;
    if (team == TEAM_VELQUOR) {
        // The flag is set in both the entity state and the player state so that the two agree.
        self->state.eFlags |= 0x200000;
        ps.eFlags |= 0x200000;
        self->stateTime = level.time;
        G_AddEvent(self, EV_VELQUOR_TELEPORT_OUT, 0);
    } else if (team == TEAM_FORGE) {
        G_AddEvent(self, EV_FORGE_FADE, 0);
    } else if (team == TEAM_OMBRIX) {
        self->state.eFlags |= 0x20000;
        ps.eFlags |= 0x20000;
    }
}

} // namespace

void G_PlayerDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int mod) {
    gameClient_t *client = self->client;
    // A client already dead is turned away, so scores, targets and scripts are not run twice for
    // one death.
    if (!client || client->ps.pm_type == PM_DEAD)
        return;
    playerState &ps = client->ps;
    gentity *player = Player();
    const int team = client->playerTeam;

    AnnounceDeath(self, attacker, player, team, mod);
    LayDownBody(self, inflictor, attacker, player, team);
    G_SetBodyAnim(self, SETANIM_BOTH, DeathByMeans(self, attacker, team, mod), SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);

    client->respawnTime = level.time + 3000;
    ps.legsAnimTimer = ps.torsoAnimTimer = -1;
    self->svFlags &= ~SVF_OWN_GRAVITY;
    ps.pm_type = PM_DEAD;
    ps.stats[STAT_HEALTH] = self->health;

    // The scripts start only now, when the body, its animation and its dead state are in place, so
    // they find a finished corpse.
    RunDeathScripts(self);
    FailPendingObjectives(client);
    // Contents and box size have changed since the last link, and the world's collision data takes
    // them over only on linking.
    gameImports.LinkIntoWorld(self);
    TeamDeathExit(self, team);
}

// ---- exploding objects

void G_ExplodeInPlace(gentity *self) {
    // Shows the blast, deals the splash, fires the targets and then releases the entity. The
    // release must stay last because each earlier step reads from it, and callers must not use the
    // entity afterwards.
    VectorCopy(self->currentOrigin, self->state.pos.trBase);
    self->state.loopSound = 0;
    // Switched off before the splash, so neither this blast nor a neighbour it sets off can damage
    // the object again.
    self->takedamage = 0;
    vec3_t forward;
    AngleVectors(self->state.angles, forward, nullptr, nullptr);
    FX_SurfaceBlast(self->currentOrigin, forward, !(self->spawnflags & 4), 20, 12);
    G_EntitySoundEvent(self, self->sounds);
    if (self->splashDamage > 0 && self->splashRadius > 0) {
        // The owner gets the credit, or the object itself when it has none. The same entity is
        // also the one ignored, so an owner takes no harm from this blast.
        gentity *attacker = self->owner ? self->owner : self;
        G_DamageInRadius(self->currentOrigin, attacker, attacker, float(self->splashDamage), float(self->splashRadius), 0);
    }
    G_FireTargets(self, self);
    G_ReleaseEntity(self);
}

void G_CargoBarrelDie(gentity *self, gentity *inflictor, gentity *attacker, int damage, int meansOfDeath) {
    // The barrel does not burst at once: its die function is cleared and its think function is due
    // 100 to 500 ms later. The random delay keeps barrels killed together from all going in the
    // same frame.
    self->dieFunc = 0;
    self->thinkFunc = 18;
    self->thinkTime = level.time + 100 + ((Rand15() * 401) >> 15);
}

// The use script has to run first, since G_ExplodeInPlace releases the entity.
void G_CargoBarrelUse(gentity *self, gentity *other, gentity *activator) {
    RunScript(self, BSET_USE);
    self->targetname = const_cast<char *>("");
    G_ExplodeInPlace(self);
}
