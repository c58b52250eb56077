// Weapon fire: each instant-hit weapon's event and damage on a target in the room.
#include "tests/player/player_fixture.h"

namespace {
// The newest temporary entity carrying the event, or null.
gentity *EventEntity(int event) {
    for (int i = gameExports.num_entities - 1; i > 0; i--)
        if (gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + event)
            return &gameEntities[i];
    return nullptr;
}
} // namespace

TEST_F(PlayerTest, InstantHitWeaponsOnATarget) {
    struct Case {
        int weapon, alt;
        bool npcShooter;
        int shotEvent, hitEvent;   // 0: the weapon raises none
        int wantDamage;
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
        
    };
    for (const Case &c : cases) {
        StartLevel();
        gentity *player = Begin();
        const vec3_t targetAt = { 90, 0, 24 };
        gentity *target = Npc(targetAt, TEAM_OMBRIX, 200);
        gentity *shooter = player;
        if (c.npcShooter) {
            const vec3_t at = { 30, 0, 24 };
            shooter = Npc(at, TEAM_PARASITE);
        }
        // Aim straight along +x from the shooter's box centre; the muzzle is where the client
        // game drew it a moment ago.
        gameClient_t *client = shooter->client;
        VectorSet(client->ps.viewangles, 0, 0, 0);
        VectorCopy(shooter->currentOrigin, client->muzzlePoint);
        VectorCopy(shooter->currentOrigin, client->eyePoint);
        client->muzzlePointTime = level.time;
        client->ps.weapon = shooter->state.weapon = c.weapon;
        client->ps.ammo[AMMO_ZELTOR] = 50;
        const int shotsHit = client->ps.persistant[PERS_SHOTS_HIT];
        G_FireHeldWeapon(shooter, c.alt);
        EXPECT_EQ(200 - target->health, c.wantDamage) << c.why;
        EXPECT_EQ(client->ps.persistant[PERS_SHOTS_FIRED], 1) << c.why;
        EXPECT_EQ(client->ps.persistant[PERS_SHOTS_HIT] - shotsHit, c.countsHit ? 1 : 0) << c.why;
        if (c.shotEvent) {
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

TEST_F(PlayerTest, AShotIntoTheSkyMakesOnlyItsShotEvent) {
    StartLevel();
    gentity *player = Begin();
    gameClient_t *client = player->client;
    VectorSet(client->ps.viewangles, -90, 0, 0);
    VectorCopy(player->currentOrigin, client->eyePoint);
    VectorCopy(player->currentOrigin, client->muzzlePoint);
    client->muzzlePointTime = level.time;
    client->ps.weapon = player->state.weapon = WP_COMPRESSION_RIFLE;
    G_FireHeldWeapon(player, 0);
    gentity *shot = EventEntity(40);
    ASSERT_TRUE(shot);
    EXPECT_NEAR(shot->currentOrigin[2], 512, 1);
    EXPECT_FALSE(EventEntity(43)) << "no miss event into the sky";
    EXPECT_EQ(level.numAlertEvents, 0);
}

TEST_F(PlayerTest, WeaponsThatFireNothingStillCountTheShot) {
    StartLevel();
    gentity *player = Begin();
    const int entities = ge->num_entities;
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
    gentity *alien = Npc(at, TEAM_OMBRIX, 1000);
    static npcInfo_t npc;
    alien->NPC = &npc;
    npc.aiFlags = 0x4000;
    alien->client->race = 2;
    gameClient_t *client = player->client;
    VectorSet(client->ps.viewangles, 0, 0, 0);
    VectorCopy(player->currentOrigin, client->eyePoint);
    for (int shot = 1; shot <= 11; shot++) {
        const int before = alien->health;
        client->ps.weapon = player->state.weapon = WP_COMPRESSION_RIFLE;
        G_FireHeldWeapon(player, 0);
        EXPECT_EQ(before - alien->health, shot < 10 ? 25 : 0) << shot;
    }
    EXPECT_EQ(client->ps.adaptHits[WP_COMPRESSION_RIFLE], 11);
    EXPECT_TRUE(alien->state.powerups & 0x80);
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
    client->ps.stats[STAT_WEAPONS] |= (1 << WP_RED_HYPO) | (1 << WP_BLUE_HYPO);
    client->ps.weapon = player->state.weapon = WP_RED_HYPO;
    G_FireHeldWeapon(player, 0);
    EXPECT_EQ(crew->client->ps.pm_type, 3);
    EXPECT_EQ(playerDeathTime, level.time + 5000);
    EXPECT_EQ(client->ps.stats[STAT_WEAPONS] & ((1 << WP_RED_HYPO) | (1 << WP_BLUE_HYPO)), 0);
}
