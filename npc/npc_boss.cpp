// The forge boss: a huge creature that never moves or turns. Whenever its last attack has run its
// course it picks one of three at random and carries it out on named timers: a salvo of four
// lobbed fireballs, tendrils that erupt under the player, or a volley of four homing rockets.
#include "npc/npc_team.h"
#include "fx/fx_public.h"
#include "shared/q_string.h"

namespace {

// Each think makes the player the enemy, starts a new attack once the last one's timer has run
// out, then carries the current attack one step further. The choice stores the attack in the class
// mode, starts its animation and sets its named timers; later thinks read these back, so one
// attack spreads over many thinks. The tactical state serves as the count of fireballs thrown.
// What the boss spawns are separate entities that carry their own think numbers.
enum { ATTACK_LOB = 1, ATTACK_TENDRIL = 2, ATTACK_ROCKETS = 3 };
enum { THINK_FREE = 20, THINK_EXPLODE = 18, THINK_BOT_ROCKET = 105, DIE_BOT_ROCKET = 9 };
enum { SVF_MISSILE_DRAWN = 0x80, SVF_TENDRIL = 0x1, EF_NOT_DRAWN = 0x80 };
enum { SF_ROCKET_EAGER = 0x2, SF_TENDRIL = 0x4 };
enum { MOD_FIREBALL = 6, MOD_ROCKET = 17, MOD_ROCKET_SPLASH = 18 };
enum { CHAN_WEAPON = 2 };
constexpr int NUM_SHOTS = 4;

// Start points as (forward, right, up) from the boss's origin: forward and right along its
// current facing, up along the world's z axis.
const float fireballOffsets[NUM_SHOTS][3] = { { 200, -90, 48 }, { 160, 70, 35 }, { 120, 40, 80 }, { 160, -75, 90 } };
const float rocketOffsets[NUM_SHOTS][3] = { { 75, 0, 80 }, { 90, 0, 85 }, { 110, 0, 75 }, { 120, 0, 70 } };
// The wait after each fireball; the one after the last does not matter.
const int lobDelays[NUM_SHOTS] = { 400, 600, 500, 500 };

gentity *Player() { return gameEntities && gameEntities[0].isUsed ? &gameEntities[0] : nullptr; }

// With the boss level and facing along +x, right is -y, so { 200, -90, 48 } lands at its origin +
// (200, 90, 48).
void StartPoint(const float (&offset)[3], vec3_t out) {
    vec3_t forward, right;
    AngleVectors(g_npc->currentAngles, forward, right, nullptr);
    VectorMA(g_npc->currentOrigin, offset[0], forward, out);
    VectorMA(out, offset[1], right, out);
    out[2] += offset[2];
}

// Sets what fireballs and rockets share: a cube reaching box units each way, moving from start as
// of now. Weapon, damage and think are left to the caller.
gentity *Missile(const char *classname, const vec3_t start, const vec3_t velocity, float box) {
    gentity *m = G_Spawn();
    m->classname = const_cast<char *>(classname);
    m->state.eType = ET_MISSILE;
    m->owner = g_npc;
    VectorSet(m->mins, -box, -box, -box);
    VectorSet(m->maxs, box, box, box);
    m->state.pos.trType = TRJ_STRAIGHT;
    m->state.pos.trTime = level.time;
    VectorCopy(start, m->state.pos.trBase);
    for (int i = 0; i < 3; i++)
        m->state.pos.trDelta[i] = float(int(velocity[i]));   // each component travels as a whole number
    VectorCopy(start, m->currentOrigin);
    m->svFlags |= SVF_MISSILE_DRAWN;
    m->clipmask = MASK_SHOT;
    return m;
}

void LobFireball(gentity *player) {
    // A reference into the NPC record, so the increment at the end advances the stored count. The
    // range test keeps it inside both the offset and the delay table.
    int &thrown = NPC_TacticalState(g_npcInfo);
    if (thrown < 0 || thrown >= NUM_SHOTS)
        return;
    vec3_t start, dir, velocity;
    StartPoint(fireballOffsets[thrown], start);
    VectorSubtract(player->currentOrigin, start, dir);
    VectorNormalize(dir);
    VectorScale(dir, 700, velocity);
    gentity *m = Missile("gulr_lob", start, velocity, 16);
    m->state.weapon = WP_FORGE_PROJ;
    m->dmg = 96;
    m->splashDamage = m->splashRadius = 0;
    m->meansOfDeath = MOD_FIREBALL;
    m->count = 1;
    VectorCopy(start, m->pos1);   // the effect's two points start where it was thrown
    VectorCopy(start, m->pos2);
    m->thinkFunc = THINK_FREE;
    m->thinkTime = level.time + 10000;
    G_PlayEntitySound(g_npc, CHAN_WEAPON, "sound/weapons/explosions/fireball.wav");
    NPC_ReportShot(WP_FORGE_PROJ);
    // Indexed by the ball just thrown, so it comes before the increment. After the opening 700 ms
    // the throws fall at about 700, 1100, 1700 and 2200 ms.
    Timer_Set(g_npc, "lobDelay", lobDelays[thrown]);
    thrown++;
}

void FireRocket(const float (&offset)[3]) {
    vec3_t start, dir, velocity;
    StartPoint(offset, start);
    // The rocket leaves along the line from the boss's origin through its start point, not toward
    // the player: for a level boss { 75, 0, 80 } climbs at about 47 degrees, { 120, 0, 70 } at
    // about 30.
    VectorSubtract(start, g_npc->currentOrigin, dir);
    VectorNormalize(dir);
    // Each axis draws its own speed between 300 and 500, which spreads the volley; a fraction of
    // 0.75 gives 450.
    for (int i = 0; i < 3; i++)
        velocity[i] = dir[i] * (400.0f + 100.0f * (2.0f * NPC_TeamRandomFraction() - 1.0f));
    gentity *m = Missile("bot_rocket", start, velocity, 4);
    m->state.weapon = WP_BOT_ROCKET;
    m->dmg = 12;
    m->splashDamage = 8;
    m->splashRadius = 64;
    m->meansOfDeath = MOD_ROCKET;
    m->splashMeansOfDeath = MOD_ROCKET_SPLASH;
    m->spawnflags |= SF_ROCKET_EAGER;
    m->contents = CONTENTS_SOLID;
    m->takedamage = 1;
    m->health = 10;
    m->dieFunc = DIE_BOT_ROCKET;
    VectorCopy(dir, m->movedir);
    VectorCopy(start, m->pos1);
    gameImports.LinkIntoWorld(m);
    m->thinkFunc = THINK_BOT_ROCKET;
    m->thinkTime = level.time + 200;
    G_PlayEntitySound(g_npc, CHAN_WEAPON, "sound/weapons/hunter_seeker/fire.wav");
    NPC_ReportShot(WP_BOT_ROCKET);
}

void RaiseTendril(gentity *player) {
    vec3_t ground;
    VectorCopy(player->currentOrigin, ground);
    ground[2] -= 100;
    traceResult_t tr;
    // The trace skips the player. With no floor within 100 units, endpos is the lower end of the
    // line and the tendril starts in mid-air.
    gameImports.TraceMove(&tr, player->currentOrigin, nullptr, nullptr, ground, player->state.number, CONTENTS_SOLID);
    VectorCopy(tr.endpos, ground);
    fxCalls.FX_TendrilRise(ground);
    gentity *t = G_Spawn();
    t->classname = const_cast<char *>("tendril");
    t->owner = g_npc;
    t->contents = 0;
    t->clipmask = 0;
    VectorClear(t->mins);
    VectorClear(t->maxs);
    G_PlaceAt(t, ground);
    VectorSet(t->state.angles, 0, 90, 0);
    VectorCopy(t->state.angles, t->currentAngles);
    t->svFlags |= SVF_TENDRIL;
    t->splashDamage = 100;
    t->splashRadius = 64;
    t->spawnflags |= SF_TENDRIL;
    t->count = 0;
    t->state.eFlags |= EF_NOT_DRAWN;
    char sound[MAX_QPATH];
    // The top two bits of the 15-bit draw give 0 to 3: 20000 >> 13 is 2, so explode3.wav.
    Com_sprintf(sound, sizeof sound, "sound/weapons/explosions/explode%d.wav", 1 + (NPC_TeamRandom15() >> 13));
    t->sounds = G_SoundConfigIndex(sound);
    t->thinkFunc = THINK_EXPLODE;
    // The tendril stays where the player stood, which leaves a second to get away from it.
    t->thinkTime = level.time + 1000;
    G_PlayEntitySound(t, CHAN_WEAPON, "sound/enemies/gulravin/beamhit.wav");
    Timer_Set(g_npc, "tendrilDelay", 1000);

    // This timer starts together with tendrilDelay, so the first tendril of an attack also draws
    // the beam. The huge delay set below holds the beam back until ChooseAttack resets the timer.
    if (Timer_Done(g_npc, "tendrilDrawDelay")) {
        vec3_t forward, ahead, from, to;
        AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
        VectorMA(g_npc->currentOrigin, 80, forward, ahead);
        VectorCopy(ahead, from);
        from[2] -= 24;
        VectorCopy(ahead, to);
        to[2] += 48;
        fxCalls.FX_TendrilBeam(from, to);
        G_PlayEntitySound(g_npc, CHAN_WEAPON, "sound/enemies/gulravin/beamfire.wav");
        Timer_Set(g_npc, "tendrilDrawDelay", 99999999);
    }
}

void ChooseAttack() {
    struct attack_t {
        int anim, delay;
    };
    // Row k belongs to attack k + 1, so the order must follow the ATTACK_ values. The delay has to
    // outlast the attack's own timers: 8100 ms leaves room for tendrils at about 2500, 3500 and so
    // on up to 7500.
    static const attack_t attacks[3] = { { BOTH_ATTACK1, 4100 }, { BOTH_ATTACK4, 8100 }, { BOTH_ATTACK3, 4100 } };
    // Scales 0..32767 to 0..2: 16384 * 3 >> 15 is 1, the tendrils.
    const int k = (NPC_TeamRandom15() * 3) >> 15;
    switch (k + 1) {
    case ATTACK_LOB:
        NPC_TacticalState(g_npcInfo) = 0;
        Timer_Set(g_npc, "lobDelay", 700);
        break;
    case ATTACK_TENDRIL:
        Timer_Set(g_npc, "tendrilDelay", 2500);
        Timer_Set(g_npc, "tendrilDrawDelay", 2500);
        break;
    default:
        Timer_Set(g_npc, "rocketDelay", 800);
        break;
    }
    G_SetBodyAnim(g_npc, SETANIM_BOTH, attacks[k].anim, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
    Timer_Set(g_npc, "attackDelay", attacks[k].delay);
    NPC_ClassMode(g_npcInfo) = k + 1;
}

} // namespace

void NPC_GulvarinFight() {
    if (g_npc->health < 1)
        return;
    gentity *player = Player();
    g_npc->enemy = player;
    if (!player || player->health < 1)
        return;
    // Choosing comes first, so the switch already sees the new attack, but with timers just
    // started; its first shot falls in a later think.
    if (Timer_Done(g_npc, "attackDelay"))
        ChooseAttack();
    switch (NPC_ClassMode(g_npcInfo)) {
    case ATTACK_LOB:
        if (Timer_Done(g_npc, "lobDelay") && NPC_TacticalState(g_npcInfo) <= 3)
            LobFireball(player);
        break;
    case ATTACK_TENDRIL:
        if (Timer_Done(g_npc, "tendrilDelay"))
            RaiseTendril(player);
        break;
    case ATTACK_ROCKETS:
        if (Timer_Done(g_npc, "rocketDelay")) {
            for (const auto &offset : rocketOffsets)
                FireRocket(offset);
            // The whole volley leaves in one think; this long delay prevents another until rockets
            // are chosen anew.
            Timer_Set(g_npc, "rocketDelay", 500000);
        }
        break;
    default: break;
    }
}

// Think 112: bursts where it stands, as think 18 does.
void NPC_ExplodeThink(gentity *self) { G_ExplodeInPlace(self); }

// The state is ignored: the boss acts the same in each one.
void NPC_BehaviorGulvarin(int) { NPC_GulvarinFight(); }
