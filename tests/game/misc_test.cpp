// Teleporting and the small map entities: where a teleport leaves clients and objects, which
// squad members it calls through, and what each spawn sets up, uses and reports.
#include "tests/game/trigger_fixture.h"
#include "tests/player/player_fixture.h"
#include "bg/bg_trajectory.h"
#include "shared/q_normals.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// These are offsets from ET_EVENTS, not entity types: an event entity for EV_ALIEN_IN has eType
// ET_EVENTS + 27, and Events searches for that sum.
enum { EV_TELEPORT_IN = 24, EV_TELEPORT_OUT = 25, EV_ALIEN_IN = 27, EV_ALIEN_OUT = 28 };
// FOLLOW_FLAG is one bit of aiFlags and is tested with a mask. FORMATION is a whole behaviorState
// value, so setting the state to 0 takes a member out of formation.
enum { FOLLOW_FLAG = 0x10000, FORMATION = 20 };

// Wraps one entity's key text in braces and ends the line, so several results can be joined into
// one level text. The quotes around keys and values must already be in the argument.
std::string Ent(const std::string &keys) { return "{ " + keys + " }\n"; }

void Use(gentity *e) { GEntity_UseFunc(e, nullptr, nullptr); }

// The temporary event entities of one event raised since the last ClearEvents.
std::vector<gentity *> Events(int event) {
    // The result is in slot order. The search starts at 1 because slot 0 is the player's. The
    // pointers refer to live entity slots, so they are of no use after ClearEvents has released
    // them.
    std::vector<gentity *> found;
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].state.eType == ET_EVENTS + event)
            found.push_back(&gameEntities[i]);
    return found;
}
// Event entities outlive the call that raised them, so a check for exactly one event has to clear
// those left by earlier steps first. Any eType from ET_EVENTS upward counts as an event, whatever
// its number.
void ClearEvents() {
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].state.eType >= ET_EVENTS)
            G_ReleaseEntity(&gameEntities[i]);
}

// Compares each axis on its own with a tolerance of 0.001, so a failure names the axis through its
// line and the case through the text.
void ExpectVec(const float *v, float x, float y, float z, const char *what) {
    EXPECT_NEAR(v[0], x, 1e-3) << what;
    EXPECT_NEAR(v[1], y, 1e-3) << what;
    EXPECT_NEAR(v[2], z, 1e-3) << what;
}

// Adds squads to the trigger fixture. A squad is a singly linked chain through client->follower,
// while team_leader in each member names the one it follows. Both have to be set for a teleport to
// call a member through.
class MiscTest : public TriggerTest {
protected:
    // A squad member in formation behind leader, linked after the last member of the chain.
    static gentity *Follower(gentity *leader, gentity *after) {
        // The client and NPC records are static because the entities only point at them. The
        // counter runs on across tests, so slots are handed out in turn, and a seventh follower
        // takes over the first one's records. One test can therefore keep at most six followers
        // alive.
        static gameClient_t clients[6];
        static npcInfo_t npcs[6];
        static int next;
        const int slot = next++ % 6;
        // A slot may have been used by an earlier follower. Without this reset its flags, follow
        // point and chain link would carry over into the new one.
        clients[slot] = gameClient_t{};
        npcs[slot] = npcInfo_t{};
        gentity *f = G_Spawn();
        f->client = &clients[slot];
        f->NPC = &npcs[slot];
        f->client->team_leader = leader;
        f->NPC->behaviorState = FORMATION;
        // The goal is an entity of its own. Its navNode starts at 5 so that a reset to -1 can be
        // told from a goal that was left alone.
        f->NPC->tempGoal = G_Spawn();
        f->NPC->tempGoal->navNode = 5;
        Place(f, float(slot * 40), 100, 24);
        // This overwrites whatever followed after, so a chain has to be built from front to back,
        // passing the last member each time.
        after->client->follower = f;
        return f;
    }
};

} // namespace

// ---- teleporting clients

TEST_F(MiscTest, TeleportedClientStandsAboveTheSpotFacingTheGivenWay) {
    StartLevel();
    gentity *player = Begin();
    Place(player, -100.7f, 20, 24);
    // The client starts out moving, so the zero velocity expected after the teleport shows that it
    // was reset.
    VectorSet(player->client->ps.velocity, 300, 0, 50);
    const int flags = player->client->ps.eFlags;

    struct Case { int kind, out, in; const char *why; } cases[] = {
        { 1, EV_TELEPORT_OUT, EV_TELEPORT_IN, "kind 1 raises the player events" },
        { 3, EV_ALIEN_OUT, EV_ALIEN_IN, "kind 3 raises the alien events" },
    };
    // The cases run on the same player, so each begins with the flags the one before left behind.
    // Events are cleared first because each case expects exactly one of its own.
    for (const Case &c : cases) {
        ClearEvents();
        // This points into the player state, which the teleport overwrites. The position therefore
        // has to be copied into from before the call.
        const float *at = player->client->ps.origin;
        const vec3_t from = { at[0], at[1], at[2] };
        const vec3_t spot = { 200, -150, 30 }, angles = { 0, 90, 0 };
        G_TeleportClient(player, spot, angles, c.kind);
        // The client ends one unit above the spot, at 31 for a height of 30, while the arriving
        // event stays at 30.
        ExpectVec(player->client->ps.origin, 200, -150, 31, c.why);
        ExpectVec(player->currentOrigin, 200, -150, 31, c.why);
        ExpectVec(player->client->ps.velocity, 0, 0, 0, c.why);
        EXPECT_FLOAT_EQ(player->client->ps.viewangles[1], 90) << c.why;
        EXPECT_TRUE(player->linked) << c.why;
        ASSERT_EQ(Events(c.out).size(), 1u) << c.why;
        ASSERT_EQ(Events(c.in).size(), 1u) << c.why;
        // The cast to int drops the fraction toward zero: -100.7 is expected as -100, where
        // rounding or flooring would give -101.
        ExpectVec(Events(c.out)[0]->currentOrigin, float(int(from[0])), float(int(from[1])), float(int(from[2])),
                  "the leaving event stays where the client was");
        ExpectVec(Events(c.in)[0]->currentOrigin, 200, -150, 30, "the arriving event marks the given spot");
        EXPECT_EQ(Events(c.in)[0]->state.clientNum, player->state.clientNum) << c.why;
        // Back where it started for the next case.
        Place(player, from[0], from[1], from[2] - 1);
    }
    // This relies on an even number of cases. With a third one the bit would end up flipped, and
    // the comparison would fail although the teleport worked.
    EXPECT_EQ(player->client->ps.eFlags, flags) << "each teleport flips the teleport bit; two bring it back";
    // A third teleport, to the client's own position and angles, makes the number of flips odd.
    // Both inputs are the player state's own vectors, so the function reads from memory it also
    // writes.
    G_TeleportClient(player, player->client->ps.origin, player->client->ps.viewangles, 1);
    // The exclusive or leaves just the bits that differ, so this also shows that no other flag
    // changed.
    EXPECT_EQ(player->client->ps.eFlags ^ flags, ES_TELEPORTED);
    EXPECT_EQ(player->state.eFlags & ES_TELEPORTED, ES_TELEPORTED) << "the entity state follows the player state";
}

// The chain is player, a, b, c, d, e, all led by the player. The walk calls a, passes over b,
// calls c and stops at d, so e is never reached although it is in formation itself.
TEST_F(MiscTest, TeleportCallsTheFormationBehindTheLeaderThrough) {
    StartLevel();
    gentity *player = Begin();
    Place(player, -100, 0, 24);
    gentity *a = Follower(player, player);
    gentity *b = Follower(player, a);
    gentity *c = Follower(player, b);
    gentity *d = Follower(player, c);
    gentity *e = Follower(player, d);
    b->NPC->aiFlags = FOLLOW_FLAG;   // already on its way: skipped, the walk goes on
    VectorSet(b->NPC->followTeleportPoint, 1, 2, 3);
    d->NPC->behaviorState = 0;        // out of formation: the walk ends here
    // Copied before the call because the teleport moves the player. It is the place the called
    // members are sent to, not the destination.
    const vec3_t before = { player->currentOrigin[0], player->currentOrigin[1], player->currentOrigin[2] };
    const vec3_t spot = { 300, 300, 40 }, angles = { 0, 0, 0 };
    G_TeleportClient(player, spot, angles, 1);

    for (gentity *called : { a, c }) {
        EXPECT_EQ(called->NPC->aiFlags & FOLLOW_FLAG, FOLLOW_FLAG);
        ExpectVec(called->NPC->followTeleportPoint, before[0], before[1], before[2], "where the leader went through");
        // The check time lies ten seconds of level time after the call.
        EXPECT_EQ(called->NPC->followTeleportCheckTime, level.time + 10000);
        // A called member's goal loses its navigation data, so the 5 from Follower becomes -1. For
        // b, which was skipped, the 5 must still be there below.
        EXPECT_EQ(called->NPC->tempGoal->navNode, -1);
        EXPECT_EQ(called->NPC->tempGoal->lastNavNode, -1);
        EXPECT_EQ(called->NPC->tempGoal->navState[0], -1);
    }
    ExpectVec(b->NPC->followTeleportPoint, 1, 2, 3, "a follower already called keeps its point");
    EXPECT_EQ(b->NPC->tempGoal->navNode, 5);
    EXPECT_EQ(d->NPC->aiFlags, 0);
    EXPECT_EQ(e->NPC->aiFlags, 0) << "members after one out of formation are not reached";

    // The first follower arrives: its call is done and its own followers are left alone.
    a->client->follower = e;
    // With e in formation, led by a and linked behind it, a has a squad that it could call. That e
    // stays uncalled next is then due to a's own arrival and not to a missing link.
    e->client->team_leader = a;
    // Values other than -1, so the clearing of both route nodes can be seen.
    a->NPC->routeNodes[0] = a->NPC->routeNodes[1] = 7;
    // Member a still carries FOLLOW_FLAG from the player's teleport, and that makes this call an
    // arrival. The call uses the flag up, which is why the same function behaves differently for a
    // the next time.
    G_TeleportClient(a, spot, angles, 1);
    EXPECT_EQ(a->NPC->aiFlags & FOLLOW_FLAG, 0);
    ExpectVec(a->NPC->followTeleportPoint, 0, 0, 0, "cleared on arrival");
    EXPECT_EQ(a->NPC->routeNodes[0], -1);
    EXPECT_EQ(a->NPC->routeNodes[1], -1);
    EXPECT_EQ(e->NPC->aiFlags, 0);
    ExpectVec(a->currentOrigin, 300, 300, 41, "the follower itself still moves");

    // Going through again without the flag, it calls its own squad.
    G_TeleportClient(a, before, angles, 1);
    EXPECT_EQ(e->NPC->aiFlags & FOLLOW_FLAG, FOLLOW_FLAG);
}

// A walk that ended only at a null follower would never return from this chain. If that rule
// breaks, the test hangs instead of reporting a failure.
TEST_F(MiscTest, SquadChainThatLoopsBackStillEnds) {
    StartLevel();
    gentity *player = Begin();
    gentity *leader = Follower(player, player);
    // Replaces the player, whom Follower set as leader. The entity is now in formation behind
    // itself, so it qualifies as a member of its own squad at every step of the walk.
    leader->client->team_leader = leader;
    leader->client->follower = leader;   // listed as its own follower
    const vec3_t spot = { 100, 100, 40 }, angles = { 0, 0, 0 };
    G_TeleportClient(leader, spot, angles, 1);
    ExpectVec(leader->currentOrigin, 100, 100, 41, "the teleport completes");
}
// ---- teleporting objects

TEST_F(MiscTest, TeleportedObjectsTurnTheirFlight) {
    StartLevel();
    // The field angles is both input and output: it goes in as the destination's angles and comes
    // back as wantReturned. The flight speed is 200 in each case, so wantDir holds only the unit
    // direction.
    struct Case {
        int mode;
        vec3_t delta, angles, aposBase;
        vec3_t wantDir, wantBase, wantReturned;
        const char *why;
    } cases[] = {
        { 0, { 0, 200, 0 }, { 0, 0, 0 }, { 0, 10, 0 }, { 0, 1, 0 }, { 0, 10, 0 }, { 0, 0, 0 },
          "no angle change keeps direction and speed" },
        { 0, { 200, 0, 0 }, { 0, 90, 0 }, { 0, 10, 0 }, { 0, 1, 0 }, { 0, 100, 0 }, { 0, 90, 0 },
          "a yaw change turns the flight and the facing" },
        { 1, { 200, 0, 0 }, { 0, 180, 0 }, { 0, 30, 0 }, { -1, 0, 0 }, { 0, 180, 0 }, { 0, 150, 0 },
          "mode 1 leaves along the new facing and hands back the turn" },
    };
    // The reference is not const because the call writes the turn back into c.angles. In the mode
    // 1 case the new facing 180 replaces the old base of 30, and 180 - 30 = 150 is handed back. In
    // mode 0 the angles are the turn itself, so 10 + 90 gives a facing of 100.
    for (Case &c : cases) {
        gentity *ball = G_Spawn();
        Place(ball, 0, 0, 100);
        ball->state.pos.trType = TRJ_STRAIGHT;
        VectorCopy(c.delta, ball->state.pos.trDelta);
        VectorCopy(c.aposBase, ball->state.apos.trBase);
        // The clock is moved by hand without running a tick. The start times checked below can
        // then only match if the teleport stamped them, not if they date from an earlier moment.
        level.time += 50;
        const vec3_t spot = { 50, 60, 70 };
        G_TeleportObject(ball, spot, c.angles, c.mode);
        ExpectVec(ball->state.pos.trBase, 50, 60, 70, c.why);
        ExpectVec(ball->currentOrigin, 50, 60, 70, c.why);
        ExpectVec(ball->state.pos.trDelta, c.wantDir[0] * 200, c.wantDir[1] * 200, c.wantDir[2] * 200, c.why);
        ExpectVec(ball->state.apos.trBase, c.wantBase[0], c.wantBase[1], c.wantBase[2], c.why);
        ExpectVec(c.angles, c.wantReturned[0], c.wantReturned[1], c.wantReturned[2], c.why);
        EXPECT_EQ(ball->state.pos.trTime, level.time) << c.why;
        EXPECT_EQ(ball->state.apos.trTime, level.time) << c.why;
        EXPECT_EQ(ball->state.eFlags & ES_TELEPORTED, ES_TELEPORTED) << c.why;
        EXPECT_EQ(ball->state.pos.trType, TRJ_STRAIGHT) << "the trajectory type stays";
        EXPECT_TRUE(ball->linked);
    }
}

TEST_F(MiscTest, TeleportedObjectTurnsItsSpinAndKeepsItsRate) {
    // The spin's direction has the angle change added to it (degrees on a unit vector, as the
    // game does it), is normalized again and keeps its rate. Mode 1's change is the new facing
    // minus the old angle base.
    const float a = 40 * 90 / std::sqrt(90.0f * 90 + 1), b = 40 / std::sqrt(90.0f * 90 + 1);
    // In the yaw case the unit spin (0, 0, 1) plus (0, 90, 0) is (0, 90, 1), with length
    // sqrt(8101), about 90.006. Scaled back to 40 that gives a of about 39.998 and b of about
    // 0.444. Mode 1 gets the same result from 120 - 30 = 90.
    struct Case {
        int mode;
        vec3_t spin, angles, aposBase, want;
        const char *why;
    } cases[] = {
        { 0, { 0, 0, 40 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 40 }, "no angle change leaves the spin alone" },
        { 0, { 0, 0, 40 }, { 0, 90, 0 }, { 0, 0, 0 }, { 0, a, b }, "a yaw change turns the spin toward yaw" },
        { 0, { 40, 0, 0 }, { 0, 0, -90 }, { 0, 0, 0 }, { b, 0, -a }, "a roll change, the other way" },
        { 1, { 0, 0, 40 }, { 0, 120, 0 }, { 0, 30, 0 }, { 0, a, b }, "mode 1 turns by the facing's change" },
    };
    StartLevel();
    for (const Case &c : cases) {
        gentity *ball = G_Spawn();
        VectorSet(ball->state.pos.trDelta, 100, 0, 0);
        VectorCopy(c.spin, ball->state.apos.trDelta);
        VectorCopy(c.aposBase, ball->state.apos.trBase);
        // A working copy, because the call may write the turn into its angles and the cases here
        // are const.
        vec3_t angles;
        VectorCopy(c.angles, angles);
        const vec3_t spot = { 0, 0, 50 };
        G_TeleportObject(ball, spot, angles, c.mode);
        const float *spin = ball->state.apos.trDelta;
        EXPECT_NEAR(spin[0], c.want[0], 1e-3) << c.why;
        EXPECT_NEAR(spin[1], c.want[1], 1e-3) << c.why;
        EXPECT_NEAR(spin[2], c.want[2], 1e-3) << c.why;
        // Checks the length apart from the direction. If the sum were not normalized, the yaw case
        // would spin at about 3600 instead of 40.
        EXPECT_NEAR(std::sqrt(spin[0] * spin[0] + spin[1] * spin[1] + spin[2] * spin[2]), 40, 1e-3)
            << "the spin is turned, never sped up: " << c.why;
    }
}

// ---- the teleporter pad

TEST_F(MiscTest, PadCarriesClientsToItsDestination) {
    // Four entities: a pad with its destination, a destination that is not placed in the world,
    // and a pad without a target that only has to produce the warning.
    StartLevel(Ent("\"classname\" \"misc_teleporter\" \"target\" \"there\" \"origin\" \"0 0 24\"") +
               Ent("\"classname\" \"misc_teleporter_dest\" \"targetname\" \"there\" \"origin\" \"200 100 30\" "
                   "\"angle\" \"180\"") +
               Ent("\"classname\" \"misc_teleporter_dest\" \"targetname\" \"hidden\" \"origin\" \"5 5 5\" "
                   "\"spawnflags\" \"4\"") +
               Ent("\"classname\" \"misc_teleporter\" \"origin\" \"9 9 9\""));
    gentity *player = Begin();
    EXPECT_EQ(Prints("teleporter without a target.\n"), 1);
    gentity *pad = Find("misc_teleporter");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(std::string(host.configStrings[CS_MODELS + pad->state.modelindex]), "models/objects/dmspot.md3");
    EXPECT_EQ(std::string(host.configStrings[CS_SOUNDS + pad->state.loopSound]), "sound/world/amb10.wav");
    EXPECT_EQ(pad->state.clientNum, 1);
    EXPECT_EQ(pad->contents, 1);
    ExpectVec(pad->mins, -32, -32, -24, "pad box");
    // The top is also below the origin: the box runs from 24 to 16 units under it. With the origin
    // at height 24, the pad fills heights 0 to 8.
    ExpectVec(pad->maxs, 32, 32, -16, "pad box");
    EXPECT_TRUE(pad->linked);
    EXPECT_FALSE(Named("hidden")->linked) << "spawnflag 4 leaves the destination unplaced";
    EXPECT_TRUE(Named("there")->linked);

    // The trigger has no name to look up, so it is recognized by its touch function number. The
    // loop keeps the last match, and the owner check below confirms that it belongs to this pad.
    gentity *trigger = nullptr;
    for (int i = 1; i < gameExports.num_entities; i++)
        if (gameEntities[i].isUsed && gameEntities[i].touchFunc == 2)
            trigger = &gameEntities[i];
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->owner, pad);
    EXPECT_STREQ(trigger->target, "there");
    EXPECT_EQ(trigger->contents, 0x40000000);
    ExpectVec(trigger->currentOrigin, 0, 0, 24, "the trigger sits on the pad");
    ExpectVec(trigger->mins, -8, -8, 8, "trigger box");
    // Relative to the pad's origin at height 24, this box covers heights 32 to 48, well above the
    // pad itself.
    ExpectVec(trigger->maxs, 8, 8, 24, "trigger box");

    gentity *crate = G_Spawn();
    Place(crate, 0, 0, 40);
    // The touch is called directly, so no movement or overlap is needed. The crate has no client,
    // and that is what keeps it where it is.
    GEntity_TouchFunc(trigger, crate, nullptr);
    ExpectVec(crate->currentOrigin, 0, 0, 40, "only clients go through");

    ClearEvents();
    GEntity_TouchFunc(trigger, player, nullptr);
    ExpectVec(player->currentOrigin, 200, 100, 31, "on the destination");
    EXPECT_FLOAT_EQ(player->client->ps.viewangles[1], 180);
    EXPECT_EQ(Events(EV_TELEPORT_IN).size(), 1u);

    // The same trigger is given a new target, which shows that the destination is looked up by
    // name at each touch. The cast only satisfies the field's type; the literal must not be
    // written to.
    trigger->target = const_cast<char *>("hidden");
    GEntity_TouchFunc(trigger, player, nullptr);
    ExpectVec(player->currentOrigin, 5, 5, 6, "an unplaced destination still gives its spawn origin");

    trigger->target = const_cast<char *>("nowhere");
    GEntity_TouchFunc(trigger, player, nullptr);
    GEntity_TouchFunc(trigger, player, nullptr);
    EXPECT_EQ(Prints("Couldn't find teleporter destination\n"), 2) << "said at every touch";
    // The position is still the one from the hidden destination two touches earlier.
    ExpectVec(player->currentOrigin, 5, 5, 6, "nothing moves");
}

// ---- placeholders

TEST_F(MiscTest, PlaceholdersStayOrVanish) {
    StartLevel(Ent("\"classname\" \"info_null\" \"targetname\" \"n\" \"origin\" \"1 2 3\"") +
               Ent("\"classname\" \"func_group\" \"targetname\" \"g\"") +
               Ent("\"classname\" \"info_notnull\" \"targetname\" \"nn\" \"origin\" \"4 5 6\"") +
               Ent("\"classname\" \"light\" \"targetname\" \"l\"") +
               Ent("\"classname\" \"misc_model\" \"targetname\" \"m\""),
               1000);
    // The light and the model are already gone when the level has started, whereas the next two
    // entities are removed later, by a tick.
    EXPECT_EQ(Named("l"), nullptr);
    EXPECT_EQ(Named("m"), nullptr);
    ASSERT_NE(Named("n"), nullptr) << "found during the first second";
    ASSERT_NE(Named("g"), nullptr);
    ExpectVec(Named("n")->currentOrigin, 1, 2, 3, "placed");
    RunTo(2000);
    EXPECT_EQ(Named("n"), nullptr);
    EXPECT_EQ(Named("g"), nullptr);
    ASSERT_NE(Named("nn"), nullptr);
    ExpectVec(Named("nn")->currentOrigin, 4, 5, 6, "info_notnull stays");
}

// ---- portal surfaces and cameras

TEST_F(MiscTest, PortalSurfaceWithoutCameraIsAMirror) {
    StartLevel(Ent("\"classname\" \"misc_portal_surface\" \"targetname\" \"mirror\" \"origin\" \"10 20 30\" "
                   "\"wait\" \"2\""));
    gentity *s = Named("mirror");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state.eType, ET_PORTAL_SURFACE);
    EXPECT_EQ(s->svFlags, 0x40);
    // The wait key is in seconds and the field in milliseconds.
    EXPECT_FLOAT_EQ(s->wait, 2000);
    // A surface shows the view from origin2. Without a target that is its own origin, so no think
    // is needed to search for a camera.
    ExpectVec(s->state.origin2, 10, 20, 30, "it looks at itself");
    EXPECT_EQ(s->thinkFunc, 0);
    EXPECT_EQ(s->useFunc, 0) << "no camera to change to";
}

TEST_F(MiscTest, PortalCamerasAreVisitedInSlotOrderAndWrap) {
    StartLevel(Ent("\"classname\" \"misc_portal_surface\" \"targetname\" \"screen\" \"target\" \"cam\" "
                   "\"wait\" \"1\"") +
               Ent("\"classname\" \"misc_portal_camera\" \"targetname\" \"cam\" \"origin\" \"100 0 50\" "
                   "\"roll\" \"90\" \"spawnflags\" \"3\" \"wait\" \"0.5\"") +
               Ent("\"classname\" \"misc_portal_camera\" \"targetname\" \"cam\" \"origin\" \"200 0 50\" "
                   "\"spawnflags\" \"2\" \"target\" \"spot\"") +
               Ent("\"classname\" \"misc_portal_camera\" \"targetname\" \"cam\" \"origin\" \"300 0 50\" "
                   "\"angles\" \"0 90 0\"") +
               Ent("\"classname\" \"info_notnull\" \"targetname\" \"spot\" \"origin\" \"200 0 150\""),
               1000);
    gentity *s = Named("screen");
    std::vector<gentity *> cams;
    // Each search resumes after the entity passed in, so the list comes out in slot order, the
    // order in which the surface must visit the cameras.
    for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::targetname, "cam"));)
        cams.push_back(e);
    ASSERT_EQ(cams.size(), 3u);
    // 90 / 360 * 256 = 64.
    EXPECT_EQ(cams[0]->state.clientNum, 64) << "roll in 1/256 turns";
    EXPECT_FLOAT_EQ(cams[0]->wait, 500);
    // The surface stands before its cameras in the level text, so it cannot find them while it
    // spawns. It sets a think for 100 ms after the start at 1000 and does the search then.
    EXPECT_EQ(s->thinkFunc, 22);
    EXPECT_EQ(s->thinkTime, 1100);
    EXPECT_EQ(s->useFunc, 70);

    RunTo(1100);
    // The owner field holds the camera being shown, and a step continues from it.
    EXPECT_EQ(s->owner, cams[0]);
    // The frame is 25 for spawnflag 1 and 75 for spawnflag 2. This camera has both, spawnflags 3.
    EXPECT_EQ(s->state.frame, 25) << "flag 1 wins over flag 2";
    EXPECT_EQ(s->state.clientNum, 64);
    ExpectVec(s->state.origin2, 100, 0, 50, "the camera's position");
    // Once the first camera is found, the search think gives way to the one that cycles.
    EXPECT_EQ(s->thinkFunc, 103);
    EXPECT_EQ(s->thinkTime, 1600) << "the first camera's own wait";

    RunTo(1600);
    EXPECT_EQ(s->owner, cams[1]);
    EXPECT_EQ(s->state.frame, 75);
    // The camera at (200, 0, 50) looks at the spot at (200, 0, 150), which is straight up.
    const vec3_t up = { 0, 0, 1 };
    EXPECT_EQ(s->state.eventParm, Vec3_ToNormalIndex(up)) << "aimed at its target";
    // 1600 plus the surface's own wait of 1000.
    EXPECT_EQ(s->thinkTime, 2600) << "a camera without a wait stays the surface's";

    Use(s);
    EXPECT_EQ(s->owner, cams[2]) << "a use steps as the think does";
    // A yaw of 90 degrees, from the camera's angles key, faces +y.
    const vec3_t left = { 0, 1, 0 };
    EXPECT_EQ(s->state.eventParm, Vec3_ToNormalIndex(left));
    // The 75 is left over from the camera before, so the frame seen here depends on the order of
    // the visits.
    EXPECT_EQ(s->state.frame, 75) << "a camera without the flags leaves the frame alone";
    Use(s);
    EXPECT_EQ(s->owner, cams[0]) << "after the last comes the first";
    // Two uses pass cams[1] and reach cams[2] for the second time, which the check on its angles
    // needs.
    Use(s);
    Use(s);
    EXPECT_EQ(s->owner, cams[2]);
    // Zero angles face +x. On the first visit the same camera faced +y.
    const vec3_t ahead = { 1, 0, 0 };
    EXPECT_EQ(s->state.eventParm, Vec3_ToNormalIndex(ahead))
        << "a camera without a target located twice has lost its angles";
}

TEST_F(MiscTest, PortalWithOneCameraNeverCyclesAndOneWithoutAnyIsRemoved) {
    StartLevel(Ent("\"classname\" \"misc_portal_surface\" \"targetname\" \"one\" \"target\" \"solo\"") +
               Ent("\"classname\" \"misc_portal_camera\" \"targetname\" \"solo\" \"origin\" \"1 2 3\"") +
               Ent("\"classname\" \"misc_portal_surface\" \"targetname\" \"none\" \"target\" \"nocam\""),
               1000);
    RunTo(1100);
    gentity *one = Named("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->owner, Named("solo"));
    EXPECT_EQ(one->thinkTime, 0) << "one camera: nothing to cycle";
    EXPECT_EQ(Named("none"), nullptr);
    EXPECT_EQ(Prints("Couldn't find target for misc_portal_surface\n"), 1);

    // The camera goes away; stepping finds none and gives the surface up.
    G_ReleaseEntity(Named("solo"));
    // The use runs the same step as cycling does. It releases the surface, so the pointer must not
    // be used after this, and the next check goes by name.
    Use(one);
    EXPECT_EQ(Named("one"), nullptr);
    EXPECT_EQ(Prints("Couldn't find target for misc_portal_surface\n"), 2);
}

// ---- shooters

TEST_F(MiscTest, ShootersAimAndWaitForTheirScript) {
    host.files["ext_data/items.dat"] =
        playerdata::ItemsFile() +
        playerdata::ItemRow("ITM_GRENADE_LAUNCHER_PICKUP", "weapon_grenade", "IT_WEAPON", "WP_GRENADE_LAUNCHER", 0) +
        playerdata::ItemRow("ITM_QUAXIL_DISRUPTOR_PICKUP", "weapon_quaxil", "IT_WEAPON", "WP_QUAXIL_DISRUPTOR", 0);
    // The item list is global and would otherwise carry over into later tests. Doing this in a
    // destructor also covers the early return of a failed ASSERT.
    struct Restore {
        ~Restore() { memset(itemList, 0, sizeof itemList); }
    } restore;
    // A shooter finds its target while it spawns, so the target comes first.
    StartLevel(Ent("\"classname\" \"info_notnull\" \"targetname\" \"mark\"") +
               Ent("\"classname\" \"shooter_rocket\" \"targetname\" \"r\" \"angles\" \"0 90 0\"") +
               Ent("\"classname\" \"shooter_plasma\" \"targetname\" \"p\" \"random\" \"30\" \"target\" \"mark\"") +
               Ent("\"classname\" \"shooter_grenade\" \"targetname\" \"g\" \"target\" \"missing\""));
    // The expected values are sines of the spread in degrees: sin(30) is 0.5, and 0.017452406 is
    // sin(1), the default for the two shooters without a random key.
    struct Case { const char *name; int weapon; float random; } cases[] = {
        { "r", WP_QUAXIL_DISRUPTOR, 0.017452406f }, { "p", WP_COMPRESSION_RIFLE, 0.5f },
        { "g", WP_GRENADE_LAUNCHER, 0.017452406f },
    };
    for (const Case &c : cases) {
        gentity *s = Named(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->state.weapon, c.weapon) << c.name;
        EXPECT_NEAR(s->random, c.random, 1e-6) << c.name;
        EXPECT_EQ(s->useFunc, 7) << c.name;
        EXPECT_TRUE(s->linked) << c.name;
        // Subtracting the start of the list turns the item pointer into its index, which also
        // indexes itemRegistered.
        EXPECT_EQ(itemRegistered[BG_ItemForWeapon(c.weapon) - itemList], 1) << c.name;
    }
    ExpectVec(Named("r")->movedir, 0, 1, 0, "fires along its angles");
    EXPECT_EQ(Named("p")->enemy, Named("mark"));
    EXPECT_EQ(Named("g")->enemy, nullptr);
    EXPECT_EQ(Prints("G_PickTarget: target missing not found\n"), 1);
    const int entities = gameExports.num_entities;
    Use(Named("p"));
    EXPECT_EQ(gameExports.num_entities, entities) << "a shooter fires no shot";
}

// ---- cargo barrels

TEST_F(MiscTest, CargoBarrelKindsFollowTheirSpawnflags) {
    // Spawnflags 10 is bits 8 and 2. Bit 2 alone gives the Tarkesh barrel, so bit 8 takes
    // precedence. The language is matched without regard to case, and an empty one gives the
    // English name.
    struct Case {
        const char *flags, *language, *name, *model, *sound;
    } cases[] = {
        { "10", "", "Powderkeg Barrel", "/models/mapobjects/cargo/barrel_wood2.md3",
          "sound/weapons/explosions/explode3.wav" },
        { "10", "deutsch", "Pulver-Container", "/models/mapobjects/cargo/barrel_wood2.md3",
          "sound/weapons/explosions/explode3.wav" },
        { "2", "ENGLISH", "Tarkesh Cargo Barrel", "/models/mapobjects/kralvan/k_barrel.md3",
          "sound/weapons/explosions/explode4.wav" },
        { "2", "DEUTSCH", "Tarkeshen-Frachtcontainer", "/models/mapobjects/kralvan/k_barrel.md3",
          "sound/weapons/explosions/explode4.wav" },
        { "0", "", "Orbisal Cargo Barrel", "/models/mapobjects/cargo/barrel%d.md3",
          "sound/weapons/explosions/explode1.wav" },
    };
    for (const Case &c : cases) {
        // The name is chosen while the barrel spawns, so the cvar has to be set before the level
        // starts. Each case builds a new level, and barrel pointers from the one before are stale.
        host.SetCvar("g_language", c.language);
        StartLevel(Ent(std::string("\"classname\" \"object_cargo_barrel1\" \"spawnflags\" \"") + c.flags +
                       "\" \"origin\" \"0 0 16\" \"angles\" \"0 45 0\""));
        gentity *b = Find("object_cargo_barrel1");
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->fullName, c.name) << c.flags << " " << c.language;
        const std::string model = host.configStrings[CS_MODELS + b->state.modelindex];
        // The union barrel picks one of three models, so the expected path is a pattern, and any
        // of the numbers 0 to 2 is accepted.
        if (strstr(c.model, "%d")) {
            bool known = false;
            for (int n = 0; n < 3; n++) {
                char name[64];
                Com_NumberedName(name, sizeof name, c.model, n);
                known |= model == name;
            }
            EXPECT_TRUE(known) << model << ": one of the three union barrels";
        } else {
            EXPECT_EQ(model, c.model) << c.name;
        }
        EXPECT_EQ(std::string(host.configStrings[CS_SOUNDS + b->sounds]), c.sound) << c.name;
        EXPECT_EQ(b->health, 20) << c.name;
        EXPECT_EQ(b->splashDamage, 100) << c.name;
        EXPECT_EQ(b->splashRadius, 200) << c.name;
        EXPECT_EQ(b->takedamage, 1);
        EXPECT_EQ(b->dieFunc, 4);
        EXPECT_EQ(b->useFunc, 0) << "no targetname, no use";
        EXPECT_EQ(b->contents, 1);
        ExpectVec(b->maxs, 16, 16, 29, "the large box");
        ExpectVec(b->state.apos.trBase, 0, 45, 0, "its angles");
        EXPECT_TRUE(b->linked);
    }
    // Only bit 1, the small box, is set here. The keys replace two of the defaults, while
    // splashDamage keeps its 100, and the targetname is what gives the barrel a use function.
    StartLevel(Ent("\"classname\" \"object_cargo_barrel1\" \"spawnflags\" \"1\" \"targetname\" \"b\" "
                   "\"health\" \"5\" \"splashRadius\" \"50\""));
    gentity *b = Named("b");
    ExpectVec(b->mins, -8, -8, -16, "the small box");
    ExpectVec(b->maxs, 8, 8, 8, "the small box");
    EXPECT_EQ(b->health, 5) << "keys given keep their values";
    EXPECT_EQ(b->splashRadius, 50);
    EXPECT_EQ(b->splashDamage, 100);
    EXPECT_EQ(b->useFunc, 8);
}

// ---- dynamic lights

TEST_F(MiscTest, DynamicLightsSwitchAndFade) {
    StartLevel(Ent("\"classname\" \"misc_dlight\" \"targetname\" \"on\" \"speed\" \"2\" \"wait\" \"0.5\" "
                   "\"starttime\" \"1.5\"") +
               Ent("\"classname\" \"misc_dlight\" \"targetname\" \"fade\" \"spawnflags\" \"5\""),
               1000);
    gentity *on = Named("on");
    EXPECT_FLOAT_EQ(on->speed, 2000);
    EXPECT_FLOAT_EQ(on->wait, 500);
    // The starttime key ends up in radius, in milliseconds like the other two.
    EXPECT_FLOAT_EQ(on->radius, 1500);
    EXPECT_EQ(on->locked, 1) << "lit at spawn";
    // While lit, the entity is of the client think type, has client think 1 and is broadcast.
    // Switching it off undoes all three, so they have to change together.
    EXPECT_EQ(on->state.eType, ET_CLIENT_THINK);
    EXPECT_EQ(on->clThinkFunc, 1);
    EXPECT_EQ(on->auxTime, 0);
    EXPECT_EQ(on->svFlags & SVF_BROADCAST, SVF_BROADCAST);
    EXPECT_EQ(on->painDebounceTime, 1000);
    EXPECT_EQ(on->useFunc, 44);
    Use(on);
    EXPECT_EQ(on->locked, 0);
    EXPECT_EQ(on->state.eType, ET_GENERAL);
    EXPECT_EQ(on->clThinkFunc, 0);
    EXPECT_EQ(on->svFlags & SVF_BROADCAST, 0);

    // Spawnflags 5 is bit 1, which starts it off, plus bit 4, which makes it fade.
    gentity *fade = Named("fade");
    EXPECT_EQ(fade->locked, 0) << "spawnflag 1 starts it off";
    EXPECT_EQ(fade->state.eType, ET_GENERAL);
    Use(fade);
    EXPECT_EQ(fade->locked, 1);
    EXPECT_EQ(fade->auxTime, 2) << "fades in";
    // During the fade out, locked stays 1 and the type does not change, so only auxTime tells this
    // state from a light that is fading in.
    Use(fade);
    EXPECT_EQ(fade->auxTime, 3) << "fades out";
    EXPECT_EQ(fade->locked, 1) << "the client game puts it out when the fade ends";
    EXPECT_EQ(fade->state.eType, ET_CLIENT_THINK);
}

TEST_F(MiscTest, DynamicLightFollowsItsOwner) {
    StartLevel(Ent("\"classname\" \"misc_dlight\" \"targetname\" \"lamp\" \"ownername\" \"carrier\" "
                   "\"spawnflags\" \"1\"") +
               Ent("\"classname\" \"info_notnull\" \"targetname\" \"carrier\" \"origin\" \"30 40 50\""),
               1000);
    gentity *lamp = Named("lamp");
    EXPECT_EQ(lamp->thinkFunc, 55);
    EXPECT_EQ(lamp->thinkTime, 1100);
    RunTo(1100);
    EXPECT_EQ(lamp->owner, Named("carrier"));
    // The name is dropped once the owner has been found; from then on the light uses the owner
    // pointer.
    EXPECT_EQ(lamp->ownername, nullptr);
    // The carrier is moved between two thinks. The light catches up at the next one, at 1200,
    // since it thinks every 100 ms.
    Place(Named("carrier"), -70, 10, 20);
    RunTo(1200);
    ExpectVec(lamp->currentOrigin, -70, 10, 20, "it goes where its owner goes");
    EXPECT_EQ(lamp->thinkTime, 1300) << "and keeps looking";
}

// Arriving on someone kills them (through the damage rules, so an enemy here); a client outside the
// arriving box, or one whose contents share nothing with the arriving one, is left alone.
TEST_F(MiscTest, ATeleportKillsTheClientsStandingWhereItArrives) {
    StartLevel();
    gentity *player = Begin();
    Place(player, -100, 0, 24);
    gentity *inTheWay = Npc(200, -150, 24, 2);
    // Sharing the player's contents makes this client a valid victim. The other two each lack just
    // one condition: the ghost stands only 10 units off on both axes but has no contents, and the
    // last has the contents but stands far from the spot.
    inTheWay->contents = player->contents;
    gentity *ghost = Npc(210, -140, 24, 2);
    ghost->contents = 0;
    gentity *farAway = Npc(100, 100, 24, 2);
    farAway->contents = player->contents;
    const vec3_t spot = { 200, -150, 24 }, angles = { 0, 0, 0 };
    G_TeleportClient(player, spot, angles, 1);
    // Damage can take health below zero, so the check is not for exactly 0.
    EXPECT_LE(inTheWay->health, 0) << "the client at the arrival point dies";
    EXPECT_EQ(ghost->health, 100) << "no shared contents bit, no kill";
    EXPECT_EQ(farAway->health, 100) << "outside the arriving box";
    EXPECT_GT(player->health, 0) << "the arriving client is not its own victim";
}
