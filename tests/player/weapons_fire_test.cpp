// Weapon fire: each instant-hit weapon's event and damage on a target in the room.
#include "tests/player/player_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The newest temporary entity carrying the event, or null.
gentity *EventEntity(int event) {
    // Counts down so that the highest-numbered match wins, and stops before 0, the player's slot.
    // A temporary entity carries its event in its type, so event 40 is found as ET_EVENTS + 40.
    for (int i = gameExports.num_entities - 1; i > 0; i--)
        if (gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + event)
            return &gameEntities[i];
    return nullptr;
}
} // namespace

// Every row starts a new level, so damage, counters and event entities cannot carry over from the
// row before. The target has 200 health, more than the largest expected damage of 150, so the loss
// can be read exactly.
TEST_F(PlayerTest, InstantHitWeaponsOnATarget) {
    struct Case {
        int weapon, alt;
        bool npcShooter;
        // Event numbers as EventEntity takes them, without the ET_EVENTS offset.
        int shotEvent, hitEvent;   // 0: the weapon raises none
        int wantDamage;
        // Whether the shot raises the shooter's hit counter, by one at most: three quaxil pellets
        // deal 3 x 4 = 12 damage yet count once.
        bool countsHit;
        const char *why;
    } cases[] = {
        { WP_COMPRESSION_RIFLE, 0, false, 40, 42, 25, true, "rifle" },
        { WP_COMPRESSION_RIFLE, 1, false, 41, 42, 150, true, "rifle alt" },
        { WP_COMPRESSION_RIFLE, 0, true, 40, 42, 12, true, "an NPC's rifle deals half" },
        { WP_COMPRESSION_RIFLE, 1, true, 41, 42, 75, true, "and half of the alternate" },
        { WP_ARDANO_GUN, 1, false, 73, 75, 25, true, "the ardano gun always fires its primary" },
        { WP_DESPERADO, 0, false, 67, 68, 3, false, "the desperado's damage grows with skill" },
        { WP_ZELTOR, 0, false, 0, 0, 4, true, "zeltor, no events" },
        { WP_ZELTOR, 1, false, 0, 0, 10, true, "zeltor alt" },
        { WP_DREADNOUGHT, 0, false, 0, 0, 13, true, "dreadnought beam" },
        { WP_OMBRIX_TASER, 0, false, 0, 65, 5, false, "taser" },
        { WP_VELQUOR, 1, false, 51, 52, 40 + 4 * 20, false, "velquor beam: the main beam and its four side beams" },
        { WP_QUAXIL_DISRUPTOR, 0, false, 0, 60, 3 * 4, true, "quaxil: three pellets, one hit counted" },
        { WP_BOT_ROCKET, 1, false, 0, 0, 3, false, "bot laser along the drawn muzzle direction" },
    };
    for (const Case &c : cases) {
        StartLevel();
        gentity *player = Begin();
        const vec3_t targetAt = { 90, 0, 24 };
        gentity *target = Npc(targetAt, TEAM_OMBRIX, 200);
        gentity *shooter = player;
        if (c.npcShooter) {
            // An NPC shooter stands between the player and the target, 60 units short of it and on
            // the same line, on a team other than the target's.
            const vec3_t at = { 30, 0, 24 };
            shooter = Npc(at, TEAM_PARASITE);
        }
        // Aim straight along +x from the shooter's box centre; the muzzle is where the client
        // game drew it a moment ago.
        gameClient_t *client = shooter->client;
        // Zero angles look along +x, where the target stands.
        VectorSet(client->ps.viewangles, 0, 0, 0);
        VectorCopy(shooter->currentOrigin, client->muzzlePoint);
        VectorCopy(shooter->currentOrigin, client->eyePoint);
        // Stamped with the current time, so the muzzle point set above counts as just drawn.
        client->muzzlePointTime = level.time;
        VectorSet(shooter->pos2, 1, 0, 0);   // where the client game last drew the muzzle pointing
        // The weapon is held both in the player state and in the entity state, and the two are
        // kept the same.
        client->ps.weapon = shooter->state.weapon = c.weapon;
        client->ps.ammo[AMMO_ZELTOR] = 50;
        // Taken before the shot, so that the check below measures only what this shot adds.
        const int shotsHit = client->ps.persistant[PERS_SHOTS_HIT];
        G_FireHeldWeapon(shooter, c.alt);
        EXPECT_EQ(200 - target->health, c.wantDamage) << c.why;
        EXPECT_EQ(client->ps.persistant[PERS_SHOTS_FIRED], 1) << c.why;
        EXPECT_EQ(client->ps.persistant[PERS_SHOTS_HIT] - shotsHit, c.countsHit ? 1 : 0) << c.why;
        if (c.shotEvent) {
            // The newest entity with the event must exist before its fields are read; it then has
            // to name the target and the weapon that fired.
            gentity *shot = EventEntity(c.shotEvent);
            ASSERT_TRUE(shot) << c.why;
            EXPECT_EQ(shot->state.otherEntityNum, target->state.number) << c.why;
            EXPECT_EQ(shot->state.weapon, c.weapon) << c.why;
        }
        if (c.hitEvent) {
            EXPECT_TRUE(EventEntity(c.hitEvent)) << c.why;
        }
    }
}

TEST_F(PlayerTest, CloseRangeWeaponsOnATarget) {
    // Set ahead of the level starts below. At skill 2 a blade deals 2 x 2 + 1 = 5, which takes 100
    // health to 95.
    host.SetCvar("g_spskill", "2");
    // Health is compared as a final value because some rows heal: 30 + 20 gives 50, while 50 + 20
    // is held at the maximum of 60.
    struct Case { int weapon, health, maxHealth, wantHealth; const char *why; } cases[] = {
        { WP_OMBRIX_ASSIMILATOR, 100, 100, 95, "the assimilator drills as the drill does: 5 at skill 2" },
        { WP_OMBRIX_DRILL, 100, 100, 95, "drill" },
        { WP_TARKESH_BLADE, 100, 100, 95, "a blade deals skill x 2 + 1" },
        { WP_IMPERIAL_BLADE, 100, 100, 95, "both blades" },
        { WP_HALVERN_HYPO, 30, 100, 50, "the halvern hypo heals 20" },
        { WP_HALVERN_HYPO, 50, 60, 60, "but never beyond the maximum" },
        { WP_BLUE_HYPO, 100, 100, 100, "the blue hypo's sedative does no damage" },
    };
    for (const Case &c : cases) {
        StartLevel();
        gentity *player = Begin();
        // Level with the player's box, who stands in the air above the spot until he falls: the
        // assimilator's muzzle sits at the top of his box.
        const vec3_t at = { 30, 0, 40 };
        gentity *target = Npc(at, TEAM_OMBRIX, c.health);
        // Set apart from the health, since the hypo rows need a target below its maximum.
        target->max_health = c.maxHealth;
        gameClient_t *client = player->client;
        VectorSet(client->ps.viewangles, 0, 0, 0);
        VectorCopy(player->currentOrigin, client->muzzlePoint);
        client->muzzlePointTime = level.time;
        client->ps.weapon = player->state.weapon = c.weapon;
        G_FireHeldWeapon(player, 0);
        EXPECT_EQ(target->health, c.wantHealth) << c.why;
        // Time stands still between the two attacks, so the second falls inside the wait and must
        // change nothing. At skill 2 the wait is (3 - 2) x 100 = 100 ms.
        if (c.weapon == WP_OMBRIX_DRILL) {
            G_FireHeldWeapon(player, 0);
            EXPECT_EQ(target->health, c.wantHealth) << "the drill waits (3 - skill) x 100 ms between attacks";
            EXPECT_EQ(player->attackDebounceTime, level.time + 100);
        }
    }
}

// Fires once for each of 20 fixed seeds per fire mode, checks every result against the band, and
// then checks that the results were not all the same.
TEST_F(PlayerTest, ZelkDamageVariesWithinItsBand) {
    struct Case { int alt, low, high; } cases[] = { { 0, 19, 28 }, { 1, 48, 71 } };
    for (const Case &c : cases) {
        // Lowest and highest damage so far, started beyond the band on opposite sides so that the
        // first shot replaces both.
        int seen[2] = { 1000, 0 };
        for (unsigned seed = 1; seed <= 20; seed++) {
            StartLevel();
            gentity *player = Begin();
            srand(seed);   // after the level start, which spends a CPU-time dependent count of draws
            const vec3_t at = { 90, 0, 24 };
            gentity *target = Npc(at, TEAM_OMBRIX, 200);
            gameClient_t *client = player->client;
            VectorSet(client->ps.viewangles, 0, 0, 0);
            VectorCopy(player->currentOrigin, client->eyePoint);
            client->ps.weapon = player->state.weapon = WP_ZELK;
            G_FireHeldWeapon(player, c.alt);
            const int damage = 200 - target->health;
            EXPECT_GE(damage, c.low) << c.alt;
            EXPECT_LE(damage, c.high) << c.alt;
            seen[0] = std::min(seen[0], damage);
            seen[1] = std::max(seen[1], damage);
            // The alternate fire raises a different hit event from the primary, 49 instead of 46.
            EXPECT_TRUE(EventEntity(c.alt ? 49 : 46)) << "the zelk's hit event";
        }
        EXPECT_LT(seen[0], seen[1]) << "the random factor changes the damage";
    }
}

TEST_F(PlayerTest, AShotIntoTheSkyMakesOnlyItsShotEvent) {
    StartLevel();
    gentity *player = Begin();
    gameClient_t *client = player->client;
    // A pitch of -90 looks straight up.
    VectorSet(client->ps.viewangles, -90, 0, 0);
    VectorCopy(player->currentOrigin, client->eyePoint);
    VectorCopy(player->currentOrigin, client->muzzlePoint);
    client->muzzlePointTime = level.time;
    client->ps.weapon = player->state.weapon = WP_COMPRESSION_RIFLE;
    G_FireHeldWeapon(player, 0);
    gentity *shot = EventEntity(40);
    ASSERT_TRUE(shot);
    // The shot event sits where the trace ended, at the sky 512 units up.
    EXPECT_NEAR(shot->currentOrigin[2], 512, 1);
    EXPECT_FALSE(EventEntity(43)) << "no miss event into the sky";
    // A shot into the sky leaves no alert for NPCs to react to either.
    EXPECT_EQ(level.numAlertEvents, 0);
}

TEST_F(PlayerTest, WeaponsThatFireNothingStillCountTheShot) {
    StartLevel();
    gentity *player = Begin();
    // Compared again after the four calls, to show that none of them added an entity such as a
    // missile or an event.
    const int entities = ge->num_entities;
    // The casts give the list a single type, which a loop over enum values mixed with a plain 40
    // needs.
    for (int weapon : { int(WP_MELEE), int(WP_DN_TURRET), int(WP_VIZULOR), 40 }) {
        player->state.weapon = weapon;
        G_FireHeldWeapon(player, 0);
    }
    EXPECT_EQ(player->client->ps.persistant[PERS_SHOTS_FIRED], 4);
    EXPECT_EQ(ge->num_entities, entities);
}

TEST_F(PlayerTest, AdaptiveShieldAbsorbsFromTheTenthHit) {
    StartLevel(Entity("\"classname\" \"target_counter\" \"targetname\" \"adapted\""));
    gentity *player = Begin();
    const vec3_t at = { 40, 0, 24 };
    // 1000 health outlasts the test: nine full hits take 9 x 25 = 225 and leave 775 for the zelk's
    // shot.
    gentity *alien = Npc(at, TEAM_OMBRIX, 1000);
    // Static because the entity keeps the pointer after this function returns; it also starts out
    // zeroed.
    static npcInfo_t npc;
    alien->NPC = &npc;
    npc.aiFlags = 0x4000;
    alien->client->race = 2;
    gameClient_t *client = player->client;
    VectorSet(client->ps.viewangles, 0, 0, 0);
    VectorCopy(player->currentOrigin, client->eyePoint);
    // Shots 1 to 9 each take 25, while shots 10 and 11 take nothing.
    for (int shot = 1; shot <= 11; shot++) {
        const int before = alien->health;
        client->ps.weapon = player->state.weapon = WP_COMPRESSION_RIFLE;
        G_FireHeldWeapon(player, 0);
        EXPECT_EQ(before - alien->health, shot < 10 ? 25 : 0) << shot;
    }
    // Absorbed hits are counted as well, so the counter stands at 11 and not at 9.
    EXPECT_EQ(client->ps.adaptHits[WP_COMPRESSION_RIFLE], 11);
    EXPECT_TRUE(alien->state.powerups & 0x80);
    // Measured anew, since the rifle has already lowered the health.
    const int before = alien->health;
    client->ps.weapon = player->state.weapon = WP_ZELK;
    G_FireHeldWeapon(player, 0);
    EXPECT_LT(alien->health, before) << "the zelk is never absorbed";
}

TEST_F(PlayerTest, RedHypoOnACrewMemberKillsAndDoomsThePlayer) {
    StartLevel();
    gentity *player = Begin();
    const vec3_t at = { 30, 0, 24 };
    gentity *crew = Npc(at, TEAM_HELMORAN);
    crew->dieFunc = 3;
    gameClient_t *client = player->client;
    VectorSet(client->ps.viewangles, 0, 0, 0);
    // The player is given both hypos so that the last check can show one use taking both away.
    client->ps.stats[STAT_WEAPONS] |= (1 << WP_RED_HYPO) | (1 << WP_BLUE_HYPO);
    client->ps.weapon = player->state.weapon = WP_RED_HYPO;
    G_FireHeldWeapon(player, 0);
    EXPECT_EQ(crew->client->ps.pm_type, 3);
    // The player does not die at once: his death is set for five seconds after the shot.
    EXPECT_EQ(playerDeathTime, level.time + 5000);
    EXPECT_EQ(client->ps.stats[STAT_WEAPONS] & ((1 << WP_RED_HYPO) | (1 << WP_BLUE_HYPO)), 0);
}

TEST_F(PlayerTest, ShieldSparksOfAHitOutsideAShotFaceTheAttacker) {
    StartLevel();
    gentity *player = Begin();
    player->client->ps.weapon = player->state.weapon = WP_VIZULOR;
    // A yaw of 90 faces +y, at right angles to the attacker placed on +x below, so a direction
    // taken from the old aim could not pass for the right one.
    VectorSet(player->client->ps.viewangles, 0, 90, 0);
    G_FireHeldWeapon(player, 0);   // leaves its aim, +y, in the fire vectors
    // Confirms that the earlier aim really is in the fire vectors; without it the test would prove
    // nothing.
    ASSERT_GT(fireForward[1], 0.99f);

    const vec3_t at = { 100, 0, 24 };
    gentity *missileOwner = Npc(at, TEAM_OMBRIX);
    // At the attacker's height and 100 units from him along x, so the direction toward him is
    // exactly (1, 0, 0).
    const vec3_t point = { 0, 0, 24 };
    vec3_t dir;
    G_ShieldSparkDirection(missileOwner, point, dir);
    EXPECT_NEAR(dir[0], 1, 1e-5) << "toward the attacker, not back along the earlier shot";
    EXPECT_NEAR(dir[1], 0, 1e-5);
}
