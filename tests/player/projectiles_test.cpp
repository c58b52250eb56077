// The projectile weapons: what each spawner launches, and the grenades, the seeker, the crawler
// and the robot rocket over ticks in the room.
#include "tests/player/player_fixture.h"
#include "game/g_callbacks.h"
#include "game/g_missile.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Fires projectile weapons through G_FireHeldWeapon and checks what comes out, at once or after
// some frames. Each test starts a level, picks the player or an NPC as shooter, calls Aim to set
// view, muzzle and weapon, fires with 0 for the primary or 1 for the alternate mode, and then
// finds the projectile by its class. Where chance plays a part, srand comes after StartLevel and
// before the shot, since starting a level seeds the generator itself. Tick moves the test's clock
// and the level's together.
constexpr int TICK = 50;

gentity *Find(const char *classname) {
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].classname && Q_stricmp(gameEntities[i].classname, classname) == 0)
            return &gameEntities[i];
    return nullptr;
}

// Counts separate event entities, whose type is ET_EVENTS plus the event number, and not events
// raised on a projectile itself. They don't last, so count them before running more frames.
int CountEvents(int event) {
    int n = 0;
    for (int i = 1; i < gameExports.num_entities; i++)
        n += gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + event;
    return n;
}

} // namespace

class ProjectileTest : public PlayerTest {
protected:
    int now = 1000;
    void Tick() { ge->RunLevelFrame(now += TICK); }
    // Aims the shooter along its view angles with the muzzle at its box centre.
    void Aim(gentity *shooter, float pitch, float yaw, int weapon) {
        // Sets by hand what the shot reads, so call it after StartLevel and again if the shooter
        // moves. The weapon is stored both in the player state and on the entity; neither ammo nor
        // weapon ownership is touched.
        gameClient_t *client = shooter->client;
        VectorSet(client->ps.viewangles, pitch, yaw, 0);
        VectorCopy(shooter->currentOrigin, client->muzzlePoint);
        VectorCopy(shooter->currentOrigin, client->eyePoint);
        client->muzzlePointTime = level.time;
        client->ps.weapon = shooter->state.weapon = weapon;
    }
};

TEST_F(ProjectileTest, Weapon4ShotBySkillAndShooter) {
    struct Case { bool npc; int skill; float speed; int damage, count; const char *why; } cases[] = {
        { false, 0, 1500, 10, 0, "the player's shot: fast, 10 at any skill" },
        { false, 2, 1500, 10, 0, "skill does not change the player's" },
        { true, 0, 750, 3, 1, "an NPC's at skill 0" },
        { true, 1, 750, 7, 1, "skill 1" },
        { true, 2, 750, 9, 1, "skill 2" },
        { true, 5, 750, 9, 1, "beyond 2 stays at the top row" },
    };
    for (const Case &c : cases) {
        host.SetCvar("g_spskill", std::to_string(c.skill));
        StartLevel("", now = 1000);
        gentity *player = Begin();
        gentity *shooter = player;
        if (c.npc) {
            const vec3_t at = { 0, 300, 24 };
            shooter = Npc(at, TEAM_OMBRIX);
        }
        Aim(shooter, 0, 0, WP_KRALVAN_RIFLE);
        G_FireHeldWeapon(shooter, 0);
        gentity *m = Find("kral_proj");
        ASSERT_TRUE(m) << c.why;
        EXPECT_EQ(m->state.eType, ET_MISSILE) << c.why;
        EXPECT_EQ(m->state.weapon, WP_KRALVAN_RIFLE) << c.why;
        // Cutting the velocity to whole numbers loses less than 1 on each axis, so less than 1.74
        // in length; hence the tolerance of 2.
        EXPECT_NEAR(VectorLength(m->state.pos.trDelta), c.speed, 2) << c.why;
        for (float v : m->state.pos.trDelta)
            EXPECT_EQ(v, std::trunc(v)) << "whole-number velocity: " << c.why;
        EXPECT_EQ(m->dmg, c.damage) << c.why;
        EXPECT_EQ(m->count, c.count) << c.why;
        EXPECT_EQ(m->thinkFunc, 20) << c.why;
        EXPECT_EQ(m->thinkTime, level.time + 10000) << c.why;
        const float *muzzle = shooter->client->muzzlePoint;
        if (!c.npc) {
            // 20 behind, 1 right and 4 down, then 1 or 3 both right and up; right is -y here.
            EXPECT_FLOAT_EQ(m->currentOrigin[0], muzzle[0] - 20) << c.why;
            // Recovers the random step from the height: 1 gives a start 3 below the muzzle, 3
            // gives 1 below. The same step must then explain the sideways shift, 2 or 4 to the
            // right. No frame has run, so the missile is still at its launch point.
            const float w = m->currentOrigin[2] - muzzle[2] + 4;
            EXPECT_TRUE(w == 1 || w == 3) << w;
            EXPECT_FLOAT_EQ(m->currentOrigin[1], muzzle[1] - 1 - w) << c.why;
        }
    }
}

TEST_F(ProjectileTest, RestingGrenadeExplodesHalfASecondLater) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    Aim(player, 20, 0, WP_GRENADE_LAUNCHER);
    G_FireHeldWeapon(player, 0);
    gentity *g = Find("grenade_projectile");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->state.eFlags, MISSILE_HALF_BOUNCE);
    EXPECT_EQ(g->thinkFunc, 78);
    EXPECT_EQ(g->thinkTime, 1000 + 6000) << "its fuse when it never rests";
    const int number = g->state.number;
    int restedAt = 0, explodedAt = 0, bounces = 0, lastEvent = 0;
    gentity *victim = nullptr;
    // The limit lies past the 6 s fuse, which ends at 7000, so a grenade that never rested would
    // still be seen to explode.
    while (now < 8000 && !explodedAt) {
        Tick();
        gentity *e = &gameEntities[number];
        // Looked at before the other fields, because a freed slot no longer describes the grenade.
        if (!e->isUsed) {
            explodedAt = now;
            break;
        }
        if (e->state.event != lastEvent && (e->state.event & ~EV_EVENT_BITS) == EV_GRENADE_BOUNCE)
            bounces++;
        lastEvent = e->state.event;
        // Coming to rest replaces the long fuse with one of 500 ms. The victim is made at this
        // moment because the resting place isn't known earlier; 50 units to the side puts it
        // within the blast, and 200 health lets it survive to be measured.
        if (!restedAt && e->state.pos.trType == TRJ_STILL) {
            restedAt = now;
            EXPECT_EQ(e->thinkTime, now + 500);
            vec3_t at;
            VectorCopy(e->currentOrigin, at);
            at[1] += 50;
            at[2] = 24;
            victim = Npc(at, TEAM_OMBRIX, 200);
        }
    }
    ASSERT_NE(restedAt, 0) << "it rolled to a stop";
    EXPECT_GT(bounces, 1) << "it bounced on its way";
    EXPECT_LT(restedAt, 6000);
    EXPECT_EQ(explodedAt, restedAt + 500);
    // The loop stopped in the very tick of the explosion, so its event entity is still there to
    // count.
    EXPECT_EQ(CountEvents(EV_GRENADE_EXPLODE), 1);
    ASSERT_TRUE(victim);
    EXPECT_LT(victim->health, 200) << "the blast's splash";
}

TEST_F(ProjectileTest, StickingGrenadeBurstsIntoFragments) {
    for (unsigned seed : { 1u, 7u, 42u }) {
        StartLevel("", now = 1000);
        gentity *player = Begin();
        srand(seed);   // after the level start, which spends a CPU-time dependent count of draws
        Aim(player, 0, 0, WP_GRENADE_LAUNCHER);
        G_FireHeldWeapon(player, 1);
        gentity *g = Find("grenade_alt_projectile");
        ASSERT_TRUE(g);
        const int number = g->state.number;
        int stuckAt = 0;
        // Callback 20 replaces the grenade's own think when it bursts, which ends the loop in that
        // tick while the fragment events still exist. The tick in which it stuck is noted on the
        // way, as the delay of 1700 to 2000 ms runs from there.
        while (now < 5000 && gameEntities[number].thinkFunc != 20) {
            Tick();
            if (!stuckAt && gameEntities[number].state.pos.trType == TRJ_STILL)
                stuckAt = now;
        }
        ASSERT_NE(stuckAt, 0) << "it stuck where it came down";
        EXPECT_EQ(g->pos1[2], 1) << "the floor's normal";
        EXPECT_GE(now, stuckAt + 1700 - TICK);
        EXPECT_LE(now, stuckAt + 2000 + TICK);
        EXPECT_EQ(CountEvents(EV_GRENADE_SHRAPNEL_EXPLODE), 1);
        const int fragments = CountEvents(EV_GRENADE_SHRAPNEL);
        EXPECT_GE(fragments, 6);
        EXPECT_LE(fragments, 8);
        Tick();
        Tick();
        EXPECT_FALSE(gameEntities[number].isUsed) << "released 100 ms after the burst";
    }
}

TEST_F(ProjectileTest, QuaxilBouncesThreeToFiveTimes) {
    // The bounce count is drawn at launch, so no frame is run. Twenty seeds test the bounds, not
    // that each of 3, 4 and 5 turns up.
    for (unsigned seed = 1; seed <= 20; seed++) {
        StartLevel("", now = 1000);
        gentity *player = Begin();
        srand(seed);   // after the level start, which spends a CPU-time dependent count of draws
        Aim(player, 0, 0, WP_QUAXIL_DISRUPTOR);
        G_FireHeldWeapon(player, 1);
        gentity *q = Find("quaxil_projectile");
        ASSERT_TRUE(q);
        EXPECT_GE(q->bounceCount, 3);
        EXPECT_LE(q->bounceCount, 5);
        EXPECT_EQ(q->state.eFlags, MISSILE_BOUNCE);
    }
}

TEST_F(ProjectileTest, SeekerThatLosesItsTargetWaits) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    const vec3_t at = { 400, 0, 24 };
    gentity *target = Npc(at, TEAM_OMBRIX);
    Aim(player, 0, 0, WP_QUANTUM_BURST);
    G_FireHeldWeapon(player, 1);
    gentity *s = Find("quantum_alt_projectile");
    ASSERT_TRUE(s);
    // A seeker's health isn't toughness here but the number of thinks it has left.
    EXPECT_EQ(s->health, 50);
    Tick();
    Tick();
    EXPECT_EQ(s->enemy, target) << "found ahead";
    const int thinks = s->health;
    target->health = 0;
    // Ends when a think finds the target dead and drops it. That think costs 1 as usual and 5 more
    // as a penalty: 48 left would become 42. The next think then waits a full second.
    while (s->enemy)
        Tick();
    EXPECT_EQ(s->health, thinks - 1 - 5) << "one think spent and five more lost";
    EXPECT_EQ(s->thinkTime, level.time + 1000);
}

TEST_F(ProjectileTest, CrawlerSparesCrewWithHalfDamage) {
    StartLevel("", now = 1000);
    Begin();
    const vec3_t at = { 90, 300, 24 }, from = { 0, 300, 24 };
    gentity *crew = Npc(at, TEAM_HELMORAN, 200);
    gentity *shooter = Npc(from, TEAM_OMBRIX);
    Aim(shooter, 0, 0, WP_DREADNOUGHT);
    srand(5);
    // The crew member is already within reach, so the first hop and its damage happen inside this
    // call and no tick is needed. The count reads 4 because the crawler starts with 5 hops.
    G_FireHeldWeapon(shooter, 1);
    gentity *c = Find("dn_projectile");
    ASSERT_TRUE(c) << "the crawler moved on";
    EXPECT_EQ(crew->health, 200 - 30) << "half of its 60 to a crew member";
    EXPECT_NE(c->enemy, crew) << "and no zap";
    EXPECT_EQ(c->count, 4) << "one hop spent at launch";
}

TEST_F(ProjectileTest, DestroyedBotRocketShowsItsEventAndGoes) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    Aim(player, 0, 0, WP_BOT_ROCKET);
    G_FireHeldWeapon(player, 0);
    gentity *r = Find("bot_rocket");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->health, 10);
    EXPECT_EQ(r->takedamage, 1);
    const vec3_t dir = { 1, 0, 0 };
    // 20 damage against 10 health destroys it. The rocket isn't freed at once: it gets callback
    // 20, which releases it within the next ticks, while a separate entity carries the explosion
    // event.
    G_ApplyDamage(r, player, player, dir, r->currentOrigin, 20, DAMAGE_NO_KNOCKBACK, 0);
    EXPECT_EQ(CountEvents(EV_BOT_ROCKET_EXPLODE), 1);
    EXPECT_EQ(r->thinkFunc, 20);
    Tick();
    Tick();
    Tick();
    EXPECT_FALSE(r->isUsed);
}

TEST_F(ProjectileTest, BotRocketHomesOnlyWhileItsTargetFacesIt) {
    struct Case { float enemyYaw; int enemyHealth; bool steers, keepsOwner; const char *why; } cases[] = {
        { 180, 100, true, true, "the target looks toward the rocket: it turns toward the target" },
        { 0, 100, false, true, "the target looks away: it flies straight" },
        { 180, 0, false, false, "the target is dead: it loses its owner and flies on" },
    };
    for (const Case &c : cases) {
        StartLevel("", now = 1000);
        Begin();
        // The target well to the side: the turn toward it outweighs the rocket's random wobble
        // even after its velocity is cut to whole units.
        const vec3_t from = { 0, 300, 24 }, at = { 400, 700, 24 };
        gentity *shooter = Npc(from, TEAM_BOTS);
        gentity *enemy = Npc(at, TEAM_HELMORAN, c.enemyHealth ? c.enemyHealth : 1);
        enemy->health = c.enemyHealth;
        // The rocket starts to the target's lower left, at a bearing of 225 degrees. Yaw 180 is 45
        // degrees off that and counts as facing it; yaw 0 is 135 degrees off and doesn't.
        VectorSet(enemy->client->ps.viewangles, 0, c.enemyYaw, 0);
        shooter->enemy = enemy;
        Aim(shooter, 0, 0, WP_BOT_ROCKET);
        // Seeded after the level start, which spends a count of draws that depends on the
        // process's CPU time: seeded before it, the rocket's wobble differed from run to run.
        srand(1);
        G_FireHeldWeapon(shooter, 0);
        gentity *r = Find("bot_rocket");
        ASSERT_TRUE(r) << c.why;
        EXPECT_FLOAT_EQ(r->state.pos.trDelta[0], 250) << c.why;
        // Called directly, not through a frame, so that exactly one steering step is taken from
        // the launch velocity along +x.
        G_BotRocketThink(r);
        // The target lies on the +y side, so a positive y velocity means the rocket turned toward
        // it. In the other cases the wobble must not leave one.
        EXPECT_EQ(r->state.pos.trDelta[1] > 0, c.steers) << c.why;
        EXPECT_EQ(r->owner == shooter, c.keepsOwner) << c.why;
        // A rocket that still has its owner thinks again in 100 ms; one that lost it waits 1000.
        EXPECT_EQ(r->thinkTime, level.time + (c.keepsOwner ? 100 : 1000)) << c.why;
    }
}

TEST_F(ProjectileTest, VelquorSpreadFiresThreeSizes) {
    StartLevel("", now = 1000);
    gentity *player = Begin();
    Aim(player, 0, 0, WP_VELQUOR);
    G_FireHeldWeapon(player, 0);
    // Indexed by the projectile's count, which is 2 or 4; the assertion in the loop keeps other
    // values from writing outside the array.
    int sizes[5] = {};
    // Find would return just the first match, and the three share one class, so the slots are
    // walked here.
    for (int i = 1; i < gameExports.num_entities; i++) {
        gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->classname || strcmp(e->classname, "velquor_projectile") != 0)
            continue;
        ASSERT_TRUE(e->count == 2 || e->count == 4);
        sizes[e->count]++;
        // Damage, box and speed grow with the count: 2 gives 24, 4 and 1100, while 4 gives 48, 8
        // and 1200.
        EXPECT_EQ(e->dmg, 12 * e->count);
        EXPECT_EQ(e->maxs[0], 2 * e->count);
        const float speed = VectorLength(e->state.pos.trDelta);
        EXPECT_NEAR(speed, 1000 + 50 * e->count, 2);
        const float yaw = std::atan2(e->state.pos.trDelta[1], e->state.pos.trDelta[0]) * 180 / float(M_PI);
        EXPECT_NEAR(std::fabs(yaw), e->count == 4 ? 0 : 5, 0.2) << "the small ones 5 degrees either side";
    }
    EXPECT_EQ(sizes[4], 1);
    EXPECT_EQ(sizes[2], 2);
}
