// Damage: armor, knockback, team rules and flags; splash; falls; death.
#include "tests/player/player_fixture.h"

// Sends hits through G_ApplyDamage and G_DamageInRadius and reads back health, armor, speed and
// the state after death. A table covers single hits: who may hurt whom, what armor takes, which
// flags change the result and when the target is pushed. The other tests cover splash over
// distance, the player's death and a crew member who cannot die. The level has to be started
// before Begin or Npc puts anyone in it, and the table starts a new one for each row so that no
// row inherits damage.
TEST_F(PlayerTest, DamageTable) {
    // The value -1 lets the player share the two team fields, where 0 already means the world.
    enum { PLAYER = -1 };
    // Some rows worked out: 9 halved is 4.5, rounded up to 5, which leaves 95. With 2 armor, a hit
    // of 10 takes those 2 and 8 health, which leaves 92. An enemy's fall damage of 150 would end
    // at -50 but stops at 1.
    struct Case {
        int attackerTeam;   // PLAYER, 0 the world, else an NPC of that team
        int targetTeam;     // PLAYER or an NPC team
        int damage, dflags, mod, armor, targetFlags;
        bool withDir;
        int wantHealth, wantArmor;
        // The push does not follow from the health lost: the god mode row is pushed at full
        // health, and the crew member hit with DAMAGE_IGNORE_TEAM loses 10 without a push.
        bool wantPush;
        const char *why;
    } cases[] = {
        { TEAM_HELMORAN, TEAM_OMBRIX, 9, 0, 3, 0, 0, true, 95, 0, true, "crew damage to others is halved, rounded up" },
        { PLAYER, TEAM_OMBRIX, 9, 0, 3, 0, 0, true, 91, 0, true, "the player's own shots are never halved" },
        { TEAM_OMBRIX, PLAYER, 1, 0, 3, 50, 0, true, 99, 49, true, "one point against armor: armor loses 1, health 1" },
        { TEAM_OMBRIX, PLAYER, 10, 0, 3, 2, 0, true, 92, 0, true, "armor absorbs at most what it has" },
        { TEAM_OMBRIX, PLAYER, 10, DAMAGE_NO_ARMOR, 3, 20, 0, true, 90, 20, true, "no armor" },
        { TEAM_OMBRIX, PLAYER, 10, DAMAGE_NO_KNOCKBACK, 3, 0, 0, true, 90, 0, false, "no knockback" },
        { TEAM_OMBRIX, PLAYER, 10, 0, 7, 0, 0, true, 90, 0, false, "means of death 7 pushes nothing" },
        { TEAM_OMBRIX, PLAYER, 10, 0, 3, 0, 0, false, 90, 0, false, "no direction, no push" },
        { TEAM_OMBRIX, PLAYER, 10, DAMAGE_DEATH_KNOCKBACK, 3, 0, 0, true, 90, 0, false, "death knockback only on death" },
        { TEAM_OMBRIX, PLAYER, 10, DAMAGE_NO_DAMAGE, 3, 0, 0, true, 100, 0, false, "no damage: nothing to push with either" },
        { TEAM_OMBRIX, PLAYER, 10, 0, 3, 0, FL_GODMODE, true, 100, 0, true, "god mode takes nothing" },
        { TEAM_OMBRIX, PLAYER, 10, DAMAGE_NO_PROTECTION, 3, 0, FL_GODMODE, true, 90, 0, true, "unless unprotected" },
        { TEAM_OMBRIX, TEAM_OMBRIX, 10, 0, 3, 0, 0, true, 100, 0, false, "team mates do not hurt each other" },
        { TEAM_OMBRIX, TEAM_OMBRIX, 10, DAMAGE_IGNORE_TEAM, 3, 0, 0, true, 100, 0, false, "nor when told to ignore teams" },
        { TEAM_HELMORAN, PLAYER, 10, 0, 3, 0, 0, true, 100, 0, false, "a crew member not at war with the player; no team knockback" },
        { PLAYER, TEAM_HELMORAN, 10, 0, 3, 0, 0, true, 100, 0, false, "in a fight the player's stray shot at crew is forgiven" },
        { PLAYER, TEAM_HELMORAN, 10, DAMAGE_IGNORE_TEAM, 3, 0, 0, true, 90, 0, false, "unless teams are ignored" },
        { 0, PLAYER, 50, 0, MOD_FALLING, 0, 0, false, 50, 0, false, "a fall without attacker" },
        { TEAM_OMBRIX, PLAYER, 150, 0, MOD_FALLING, 0, 0, false, 1, 0, false, "a fall by an enemy never kills the player" },
    };
    for (const Case &c : cases) {
        StartLevel();
        // The row about the forgiven stray shot needs a recent fight. The time is set after the
        // level start, because it is taken from that level's clock.
        teamLastFightTime[TEAM_HELMORAN] = level.time;   // the crew fought a moment ago
        gentity *player = Begin();
        player->health = player->client->ps.stats[STAT_HEALTH] = 100;
        const vec3_t a = { 200, 0, 24 }, t = { 300, 100, 24 };
        gentity *attacker = c.attackerTeam == PLAYER ? player : c.attackerTeam ? Npc(a, c.attackerTeam) : nullptr;
        gentity *target = c.targetTeam == PLAYER ? player : Npc(t, c.targetTeam);
        target->client->ps.stats[STAT_ARMOR] = c.armor;
        target->flags |= c.targetFlags;
        // The hit points along +x, so with the speed cleared first, a positive x speed afterwards
        // can only come from this hit.
        VectorClear(target->client->ps.velocity);
        target->client->ps.pm_time = 0;
        const vec3_t dir = { 1, 0, 0 };
        G_ApplyDamage(target, attacker, attacker, c.withDir ? dir : nullptr, t, c.damage, c.dflags, c.mod);
        EXPECT_EQ(target->health, c.wantHealth) << c.why;
        EXPECT_EQ(target->client->ps.stats[STAT_ARMOR], c.wantArmor) << c.why;
        EXPECT_EQ(target->client->ps.velocity[0] > 0, c.wantPush) << c.why;
    }
}

TEST_F(PlayerTest, SplashFallsOffWithDistance) {
    StartLevel();
    // With damage 100 and radius 120, the loss shrinks evenly with distance: at 60, half the
    // radius, it is 50 of the 200 health; at 0 it is the full 100; 130 lies outside and costs
    // nothing.
    struct Case { float distance; int wantHealth; } cases[] = { { 60, 150 }, { 0, 100 }, { 130, 200 } };
    for (const Case &c : cases) {
        const vec3_t at = { 0, 0, 24 };
        gentity *target = Npc(at, TEAM_OMBRIX, 200);
        // The distance counts from the side of the target's box, not from its middle, so the blast
        // is placed outward from absmax.
        const vec3_t origin = { target->absmax[0] + c.distance, 0, 24 };
        G_DamageInRadius(origin, nullptr, nullptr, 100, 120, 0);
        EXPECT_EQ(target->health, c.wantHealth) << c.distance;
        // The next row puts its target on the same spot, so this one has to go first.
        G_ReleaseEntity(target);
    }
}

TEST_F(PlayerTest, PlayerDeathAndRespawnRequest) {
    StartLevel();
    gentity *player = Begin();
    const vec3_t at = { 200, 0, 24 };
    gentity *enemy = Npc(at, TEAM_OMBRIX);
    G_ApplyDamage(player, enemy, enemy, nullptr, at, 500, 0, 3);
    EXPECT_EQ(player->client->ps.pm_type, 3);
    EXPECT_EQ(player->takedamage, 0);
    EXPECT_EQ(player->contents, 0x4000000) << "a body";
    // One death counts twice: as a death for the player and as a point for the killer.
    EXPECT_EQ(player->client->ps.persistant[PERS_DEATHS], 1);
    EXPECT_EQ(enemy->client->ps.persistant[PERS_SCORE], 1);
    EXPECT_EQ(player->client->respawnTime, level.time + 3000);
    // The health left by the fatal hit is read, not worked out, because the second hit only has to
    // leave it unchanged.
    const int health = player->health;
    G_ApplyDamage(player, enemy, enemy, nullptr, at, 10, 0, 3);
    EXPECT_EQ(player->health, health) << "the dead take no more damage";
}

TEST_F(PlayerTest, UndyingCrewMemberIsRescued) {
    StartLevel();
    Begin();
    const vec3_t a = { 200, 0, 24 }, t = { 300, 0, 24 };
    gentity *enemy = Npc(a, TEAM_OMBRIX);
    gentity *crew = Npc(t, TEAM_HELMORAN, 10);
    crew->flags |= FL_UNDYING;
    // 50 points against 10 health would end at -40; the flag holds the health at 1.
    G_ApplyDamage(crew, enemy, enemy, nullptr, t, 50, 0, 3);
    EXPECT_EQ(crew->health, 1);
}
