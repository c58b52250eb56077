// Taking and choosing an enemy, the player's hiding zones, and the level's combat points.
#include "tests/npc/npc_fixture.h"

// The NPC stands at the origin with its default facing along +x. The candidates are laid out so
// that each wrong rule would give another answer: the one at 50 units is nearest but of another
// team, and the one at 400 is nearer than far at 600 but hidden by the wall.
TEST_F(NpcTest, EnemyChoiceByTeamDistanceAndSight) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    npc->NPC->behaviorState = BS_HUNT_AND_KILL;   // sees around itself, not only ahead
    gentity *wrongTeam = Npc(At(50, 0, 24), TEAM_PARASITE);
    gentity *behindWall = Npc(At(400, 0, 24), TEAM_OMBRIX);
    gentity *far = Npc(At(-600, 0, 24), TEAM_OMBRIX);
    gentity *near = Npc(At(-300, 0, 24), TEAM_OMBRIX);
    (void)wrongTeam;
    (void)behindWall;
    (void)far;

    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), near) << "the nearest seen one of the team";
    EXPECT_EQ(NPC_PickEnemy(npc, 0, true, false, true), nullptr) << "no enemy team, no enemy";
    // With sight ignored the candidates of the team stand 300, 400 and 600 units off, so 300 wins
    // and the result matches the first pick.
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, false, false, true), near)
        << "without the sight test the wall hides nothing, but the nearest still wins";

    // From here on near is disqualified for one reason at a time, and each change is undone before
    // the next, so a skip has a single cause. Getting far and not the closer NPC behind the wall
    // also shows that the sight test still applies to the second choice.
    near->flags |= FL_NOTARGET;
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), far) << "untargetable: skipped";
    near->flags &= ~FL_NOTARGET;
    near->health = 0;
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), far) << "dead: skipped";
    near->health = 100;
    // lastEnemy bars one entity from the pick even though it is alive, visible and nearest. It
    // must be cleared again below, or the case after it would pass for the wrong reason.
    npc->lastEnemy = near;
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), far) << "the enemy given up is not picked again";
    npc->lastEnemy = nullptr;
    near->state.eFlags |= ES_NOT_DRAWN;
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), far) << "not drawn: skipped";
    near->state.eFlags &= ~ES_NOT_DRAWN;

    // The same positions now give a different answer through the behaviour alone: near and far lie
    // at 180 degrees from the facing, which a hunter accepts and a guard does not.
    npc->NPC->behaviorState = BS_STAND_GUARD;   // must have it in view
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), nullptr) << "both stand behind a guard's back";
    // atan(250 / 300) is about 40 degrees, inside the guard's view, and the line to this spot
    // clears the wall, so both conditions of the guard's pick hold.
    gentity *ahead = Npc(At(300, 250, 24), TEAM_OMBRIX);   // 40 degrees left, past the wall's end
    EXPECT_EQ(NPC_PickEnemy(npc, TEAM_OMBRIX, true, false, true), ahead);
}

// Hiding depends on two things: inside hideRange the player is seen from any side tested here, and
// beyond it the direction from the player to the watcher is compared with hideDir.
TEST_F(NpcTest, AHidingPlayerIsSeenOnlyInsideTheZoneOrFromTheOpenSide) {
    StartLevel();
    gentity *player = Player(At(-400, 0, 24));
    player->client->hideRange = 200;
    // The covered side is the one hideDir points to. A watcher at x -700 lies along (-1, 0, 0)
    // from the player, giving dot 1; one at -100 lies along (1, 0, 0), giving dot -1, and sees
    // him.
    VectorSet(player->client->hideDir, -1, 0, 0);
    // Each yaw turns the NPC toward the player at x -400, so facing cannot be the cause of a
    // failed pick.
    struct Case { vec3_t npcAt; float npcYaw; bool seen; const char *why; } cases[] = {
        { { -250, 0, 24 }, 180, true, "150 units away, inside the zone of 200: seen" },
        { { -700, 0, 24 }, 0, false, "300 units away on the covered side (dot 1 > 0.5): hidden" },
        { { -100, 0, 24 }, 180, true, "300 units away on the open side: seen" },
    };
    for (const Case &c : cases) {
        gentity *npc = Npc(c.npcAt, TEAM_OMBRIX, c.npcYaw);
        MakeCurrent(npc);
        npc->NPC->behaviorState = BS_HUNT_AND_KILL;
        // The pick and the direct query must agree for each position, since a player that
        // NPC_HiddenFrom reports as hidden must not be chosen as an enemy either.
        EXPECT_EQ(NPC_PickEnemy(npc, TEAM_HELMORAN, true, true, true) == player, c.seen) << c.why;
        EXPECT_EQ(!NPC_HiddenFrom(player, npc), c.seen) << c.why;
        G_ReleaseEntity(npc);
    }
    // A zero vector gives no open side. The NPC below stands where the third case saw the player,
    // 300 units away, and the only thing changed is the direction.
    VectorClear(player->client->hideDir);
    gentity *npc = Npc(At(-100, 0, 24), TEAM_OMBRIX, 180);
    EXPECT_TRUE(NPC_HiddenFrom(player, npc)) << "a zone without a direction hides from every side beyond it";
}

TEST_F(NpcTest, TakingAnEnemy) {
    StartLevel();
    gentity *player = Player(At(-400, 0, 24));
    gentity *guard = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(guard);

    player->flags |= FL_NOTARGET;
    NPC_AssignEnemy(guard, player);
    EXPECT_EQ(guard->enemy, nullptr) << "an untargetable enemy changes nothing";
    player->flags &= ~FL_NOTARGET;

    // The team is set to a single one first, so that the TEAM_EVERY found afterwards can only come
    // from the assignment.
    guard->client->enemyTeam = TEAM_OMBRIX;
    NPC_AssignEnemy(guard, player);
    EXPECT_EQ(guard->enemy, player);
    EXPECT_EQ(guard->client->enemyTeam, TEAM_EVERY) << "a crew member that turns on the player hunts everyone";

    // The assignment writes to the enemy as well as to the taker: the spy's own team field is
    // changed, so later team checks by others see the revealed team too.
    gentity *spy = Npc(At(100, 0, 24), TEAM_DISGUISE);
    gentity *trooper = Npc(At(200, 0, 24), TEAM_OMBRIX);
    NPC_AssignEnemy(trooper, spy);
    EXPECT_EQ(spy->client->playerTeam, TEAM_HELMORAN) << "a disguise is seen through for good";

    // lookTarget holds an entity number, not a pointer. It is set by hand to the enemy's number,
    // because dropping clears the look when it points at that enemy.
    guard->client->lookTarget = player->state.number;
    NPC_DropEnemy(guard);
    EXPECT_EQ(guard->enemy, nullptr);
    EXPECT_EQ(guard->client->lookTarget, ENTITYNUM_WORLD) << "a look at the enemy goes with it";
}

// Taking an enemy normally passes it on to a team mate nearby, here 100 units away. The type name
// decides whether that happens, so everything else stays equal between the cases.
TEST_F(NpcTest, APaladinKeepsItsEnemyToItself) {
    StartLevel();
    gentity *foe = Npc(At(400, 400, 24), TEAM_HELMORAN);
    struct Case { const char *type; bool allyAlerted; } cases[] = {
        { "trooper", true }, { "paladin", false }, { "Desperado", false } };
    for (const Case &c : cases) {
        gentity *npc = Npc(At(0, 0, 24), TEAM_OMBRIX);
        gentity *ally = Npc(At(100, 0, 24), TEAM_OMBRIX);
        npc->NPC_type = const_cast<char *>(c.type);
        MakeCurrent(npc);
        NPC_AssignEnemy(npc, foe);
        EXPECT_EQ(ally->enemy == foe, c.allyAlerted) << c.type;
        // Both go before the next case, which places a new pair at the same spots. A leftover mate
        // that already has the foe would otherwise stand among them.
        G_ReleaseEntity(npc);
        G_ReleaseEntity(ally);
    }
}

// One NPC goes through the cases in order, and each relies on the enemy and flags the previous one
// left. The first argument of NPC_CheckEnemy allows a search for a replacement.
TEST_F(NpcTest, CheckingTheEnemyKeepsDropsOrReplacesIt) {
    StartLevel();
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    // Both enemies stand behind an NPC that faces +x, so it needs the behaviour that sees all
    // round.
    npc->NPC->behaviorState = BS_HUNT_AND_KILL;
    npc->client->enemyTeam = TEAM_OMBRIX;
    gentity *foe = Npc(At(-300, 0, 24), TEAM_OMBRIX);
    gentity *other = Npc(At(-500, 0, 24), TEAM_OMBRIX);

    npc->enemy = foe;
    NPC_CheckEnemy(true, false);
    EXPECT_EQ(npc->enemy, foe) << "a living enemy in sight is kept";

    foe->health = 0;
    NPC_CheckEnemy(true, false);
    EXPECT_EQ(npc->enemy, other) << "a dead one is dropped and the next of the team taken";

    npc->NPC->lostSightCount = 100;
    other->flags |= FL_NOTARGET;
    NPC_CheckEnemy(false, false);
    EXPECT_EQ(npc->enemy, nullptr) << "without a new search the enemy is just dropped";
    // This matters for later picks, because NPC_PickEnemy passes over whatever lastEnemy names. An
    // enemy dropped for being untargetable can be taken again once the flag is gone.
    EXPECT_EQ(npc->lastEnemy, nullptr) << "dropped as untargetable before, so no enemy to remember";

    other->flags &= ~FL_NOTARGET;
    // The enemy is put back by hand, targetable and in sight. The check may also search here, so
    // the null result shows that the flag stops both keeping and replacing.
    npc->enemy = other;
    npc->svFlags |= SVF_IGNORE_ENEMIES;
    NPC_CheckEnemy(true, false);
    EXPECT_EQ(npc->enemy, nullptr) << "told to ignore enemies";
    npc->svFlags &= ~SVF_IGNORE_ENEMIES;

    npc->enemy = other;
    // The lock outranks FL_NOTARGET, the same flag that made the NPC drop this very enemy two
    // cases above.
    npc->svFlags |= SVF_LOCK_ENEMY;
    other->flags |= FL_NOTARGET;
    NPC_CheckEnemy(true, false);
    EXPECT_EQ(npc->enemy, other) << "a locked enemy that lives is kept whatever it is";
}

// ---- combat points

namespace {
// Builds the map text of one point. The coordinates are cut to whole numbers, and the height is
// fixed at 24, the height the NPCs of these tests stand at.
std::string CombatPoint(float x, float y, int flags = 0) {
    return "{ \"classname\" \"point_combat\" \"origin\" \"" + std::to_string(int(x)) + " " + std::to_string(int(y)) +
           " 24\" \"spawnflags\" \"" + std::to_string(flags) + "\" }\n";
}
} // namespace

TEST_F(NpcTest, CombatPointsComeFromTheMapAndAreFreed) {
    // The points keep the order of the map text, so the second one, with its flags, is expected at
    // index 1.
    StartLevel(CombatPoint(100, 0) + CombatPoint(-200, 50, 0x2));
    ASSERT_EQ(level.numCombatPoints, 2);
    EXPECT_EQ(level.combatPoints[1].origin[0], -200.0f);
    EXPECT_EQ(level.combatPoints[1].flags, 0x2);
    EXPECT_EQ(level.combatPoints[1].occupied, 0);
    // The points live on in the level's own array, so the entities that marked them need not hold
    // slots. The loop starts at 1 because slot 0 belongs to the player.
    for (int i = 1; i < gameExports.num_entities; i++)
        EXPECT_FALSE(gameEntities[i].isUsed && gameEntities[i].classname &&
                     std::string(gameEntities[i].classname) == "point_combat")
            << "the marking entity is freed";
}

TEST_F(NpcTest, TheTwoHundredFiftySeventhCombatPointIsRefused) {
    std::string points;
    // One point more than the limit: 257 entries with x from 0 to 256. The excess one must leave
    // the count at 256 and cause a single error line.
    for (int i = 0; i < MAX_COMBAT_POINTS + 1; i++)
        points += CombatPoint(float(i), 0);
    StartLevel(points);
    EXPECT_EQ(level.numCombatPoints, MAX_COMBAT_POINTS);
    EXPECT_EQ(Prints("^1ERROR:  Too many combat points, limit is 256"), 1);
}

TEST_F(NpcTest, ReservingAndClaimingCombatPoints) {
    StartLevel(CombatPoint(100, 0) + CombatPoint(200, 0));
    gentity *first = Npc(At(0, 0, 24), TEAM_HELMORAN);
    gentity *second = Npc(At(0, 100, 24), TEAM_HELMORAN);
    // The rows share the state of point 0 and must run in this order: taken, refused, released,
    // refused again. They end with the point free, which the claims below depend on. With two
    // points in the map, 2 is the first index out of range.
    struct Case { bool (*op)(int); int index; bool result; const char *why; } cases[] = {
        { CP_Reserve, 0, true, "a free point is taken" },
        { CP_Reserve, 0, false, "an occupied one is not" },
        { CP_Release, 0, true, "an occupied point is let go" },
        { CP_Release, 0, false, "a free one gives false" },
        { CP_Reserve, 2, false, "beyond the count" },
        { CP_Reserve, -1, false, "below zero" },
        { CP_Release, 99999, false, "far beyond" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.op(c.index), c.result) << c.why;

    MakeCurrent(first);
    ASSERT_TRUE(NPC_ClaimCombatPoint(0));
    EXPECT_EQ(NPC_HeldCombatPoint(first), 0);
    // A claim works for the current NPC and releases the point it holds before reserving the new
    // one, so an NPC holds one point at most.
    ASSERT_TRUE(NPC_ClaimCombatPoint(1));
    EXPECT_EQ(level.combatPoints[0].occupied, 0) << "moving on lets the old point go";

    MakeCurrent(second);
    ASSERT_TRUE(NPC_ClaimCombatPoint(0));
    MakeCurrent(first);
    // The release comes first even when the reservation then fails: the first NPC gives up point
    // 1, is refused point 0 and ends with neither.
    EXPECT_FALSE(NPC_ClaimCombatPoint(0)) << "the second NPC holds it";
    EXPECT_EQ(NPC_HeldCombatPoint(first), -1) << "the first let its own go on the way";
    MakeCurrent(second);
    ASSERT_TRUE(NPC_ClaimCombatPoint(1)) << "the second moves on to the point the first let go";
    MakeCurrent(first);
    // Point 0 became free when the second NPC moved to 1. The first once held 1 itself, so its
    // remembered claim must have been cleared on release, or this call would free a point that now
    // belongs to the second.
    ASSERT_TRUE(NPC_ClaimCombatPoint(0));
    EXPECT_EQ(level.combatPoints[1].occupied, 1)
        << "the first NPC's old claim does not free the point the second took meanwhile";
    EXPECT_EQ(NPC_HeldCombatPoint(second), 1);
}

TEST_F(NpcTest, FindingACombatPoint) {
    // The enemy stands north in the open. 0: nearest, in its sight; 1: past the wall, out of its
    // sight; 2: beyond 512 units; 3: of kind 0x8; 4: of kind 0x1, a bit farther than 0.
    StartLevel(CombatPoint(100, 0) + CombatPoint(400, 0) + CombatPoint(-600, 0) + CombatPoint(80, 10, 0x8) +
               CombatPoint(150, 0, 0x1));
    gentity *npc = Npc(At(0, 0, 24), TEAM_HELMORAN);
    MakeCurrent(npc);
    // Sight from this place decides between CP_CLEAR and CP_HIDDEN. From the searching NPC the
    // points lie 100, 400, 600, about 81 and 150 units away, in index order.
    gentity *foe = Npc(At(150, 300, 24), TEAM_OMBRIX);
    npc->enemy = foe;
    struct Case { int flags; int expect; const char *why; } cases[] = {
        { 0, 0, "the nearest free point; kind 0x8 is left out unless asked" },
        { CP_KIND8_TOO, 3, "asked for, the kind-0x8 point is nearest" },
        { CP_HIDDEN, 1, "out of the enemy's sight: behind the wall" },
        { CP_CLEAR, 0, "in the enemy's sight" },
        { CP_NO_KIND1 | CP_CLEAR, 0, "kind 0x1 skipped by its flag" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(NPC_FindCombatPoint(c.flags), c.expect) << c.why;
    level.combatPoints[0].occupied = 1;
    EXPECT_EQ(NPC_FindCombatPoint(CP_CLEAR), 4) << "occupied points are passed over";
    // Each point now fails for its own reason: 0 is occupied, 1 is hidden, 2 is too far, 3 is of
    // the kind not asked for, and 4 is excluded by the flag.
    EXPECT_EQ(NPC_FindCombatPoint(CP_CLEAR | CP_NO_KIND1), -1)
        << "the hidden point is not in sight, and the far one does not count";
    // Unlike NPC_FindCombatPoint this query does not leave out kind 0x8, so point 3 at about 81
    // units comes before point 4 at 150.
    EXPECT_EQ(NPC_NearestCombatPoint(false, false), 3) << "the nearest free point of any kind";
    npc->enemy = nullptr;
    EXPECT_EQ(NPC_NearestCombatPoint(true, false), -1) << "enemy visibility needs an enemy";
}

// NPC_SeekEnemy returns whether the NPC has an enemy after the refresh, and it may exchange a
// valid enemy: the player is about 206 units away, the enemy already held about 566.
TEST_F(NpcTest, TheEnemyRefreshOfTheTeamBehaviours) {
    StartLevel();
    gentity *player = Player(At(200, 50, 24));
    gentity *trooper = Npc(At(0, 0, 24), TEAM_OMBRIX);
    MakeCurrent(trooper);
    trooper->client->enemyTeam = TEAM_HELMORAN;
    gentity *far = Npc(At(400, 400, 24), TEAM_HELMORAN);

    trooper->enemy = far;
    EXPECT_TRUE(NPC_SeekEnemy());
    EXPECT_EQ(trooper->enemy, player) << "the player, nearer and in view, draws the fire";

    trooper->svFlags |= SVF_IGNORE_ENEMIES;
    EXPECT_FALSE(NPC_SeekEnemy());
    EXPECT_EQ(trooper->enemy, nullptr) << "told to ignore enemies it lets go";
    trooper->svFlags &= ~SVF_IGNORE_ENEMIES;

    // Facing +x from -100, it has the trooper 100 units ahead and the player about 304 units
    // ahead, so both are in view and only the team separates them.
    gentity *crew = Npc(At(-100, 0, 24), TEAM_HELMORAN, 0);
    MakeCurrent(crew);
    crew->client->enemyTeam = TEAM_OMBRIX;
    EXPECT_TRUE(NPC_SeekEnemy()) << "the trooper in view ahead is found";
    EXPECT_EQ(crew->enemy, trooper);
    // Taking the player would have set the team to TEAM_EVERY, as in TakingAnEnemy, so this
    // catches even a brief assignment.
    EXPECT_NE(crew->client->enemyTeam, TEAM_EVERY) << "the player standing in view too is no enemy of the crew";
}
