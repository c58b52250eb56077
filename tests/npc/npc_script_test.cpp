// What scripts set and read of NPCs: the values by key land in the fields the NPC code reads (and
// the reverse), the values without a named slot keep to their own words of the sense block, bad
// numbers and bad keys stay inside the records, behaviour states and teams by name, and the face
// timers reaching the client game.
#include "tests/npc/npc_fixture.h"
#include "cgame/cg_local.h"
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "npc/npc_team.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

class NpcScriptTest : public NpcTest {
protected:
    gentity *npc = nullptr;
    void SetUp() override {
        NpcTest::SetUp();
        StartLevel();
        npc = Npc(At(0, 0, 24), TEAM_KRALVANS);
    }
};

namespace {

// A field and the record value the NPC code itself reads for it.
struct recordField_t {
    npcScriptField_t field;
    std::function<double(gentity *)> read;
    std::function<void(gentity *, double)> write;
    double value;
    const char *why;
};

#define INT_FIELD(expr) [](gentity *e) { return double(expr); }, [](gentity *e, double v) { expr = int(v); }
#define FLOAT_FIELD(expr) [](gentity *e) { return double(expr); }, [](gentity *e, double v) { expr = float(v); }

const recordField_t recordFields[] = {
    { NPCF_VISRANGE, FLOAT_FIELD(e->NPC->stats.visrange), 2048, "sight range stat" },
    { NPCF_EARSHOT, FLOAT_FIELD(e->NPC->stats.earshot), 512.5, "hearing stat" },
    { NPCF_VIGILANCE, FLOAT_FIELD(e->NPC->stats.vigilance), 0.25, "vigilance stat" },
    { NPCF_YAW_SPEED, FLOAT_FIELD(e->NPC->stats.yawSpeed), 45, "turning stat" },
    { NPCF_AGGRESSION, INT_FIELD(e->NPC->stats.aggression), 4, "aggression stat" },
    { NPCF_SHOOT_DIST, FLOAT_FIELD(e->NPC->stats.shootDistance), 800, "shooting range stat" },
    { NPCF_HFOV, INT_FIELD(e->NPC->stats.hfov), 90, "view cone stat" },
    { NPCF_VFOV, INT_FIELD(e->NPC->stats.vfov), 60, "view cone stat" },
    { NPCF_SCRIPT_FLAGS, INT_FIELD(e->NPC->scriptFlags), SCF_WALKING | SCF_CAREFUL, "the think's flags" },
    { NPCF_DEFAULT_BSTATE, INT_FIELD(e->NPC->defaultBehavior), BS_PATROL, "default state" },
    { NPCF_TEMP_BSTATE, INT_FIELD(e->NPC->tempBehavior), BS_FACE, "temporary state the dispatch runs" },
    { NPCF_GOAL_RADIUS, INT_FIELD(e->NPC->goalRadius), 40, "goal reach" },
    { NPCF_CAPTURE_TIME, INT_FIELD(e->NPC->goalTime), 101000, "goal time" },
    { NPCF_ENEMY_CHECK, INT_FIELD(e->NPC->lostSightCount), 7, "the lost-sight counter" },
    { NPCF_SHOOT_START, INT_FIELD(NPC_FireFields(e->NPC).nextFireTime), 1500, "no shot before" },
    { NPCF_JUMP, INT_FIELD(NPC_FireFields(e->NPC).jumpState), JUMP_PREPARING, "the jump's phase" },
    { NPCF_ENTITY_SHOOT_START, INT_FIELD(e->attackDebounceTime), 1500, "the entity's own attack time" },
};

// The fields that have no named slot in the records.
const npcScriptField_t wordFields[] = {
    NPCF_FOLLOW_DIST, NPCF_SHOT_SPACING, NPCF_DESIRED_PITCH, NPCF_LOCKED_YAW, NPCF_LOCKED_PITCH, NPCF_IGNORE_PAIN,
    NPCF_STRAIGHT_TO_GOAL, NPCF_TEMP_BSTATE_END, NPCF_FORMATION1, NPCF_FORMATION2, NPCF_FORMATION3,
};

} // namespace

TEST_F(NpcScriptTest, ScriptsAndTheNpcCodeShareEachField) {
    for (const recordField_t &c : recordFields) {
        SCOPED_TRACE(c.why);
        NPC_SetScriptField(npc, c.field, c.value);
        EXPECT_EQ(c.read(npc), c.value) << "a script's value is the one the NPC code reads";
        c.write(npc, c.value + 1);
        EXPECT_EQ(NPC_GetScriptField(npc, c.field), c.value + 1) << "the NPC code's value is the one scripts read";
    }
}

TEST_F(NpcScriptTest, FieldsWithoutASlotKeepToTheirOwnWords) {
    // Every word of the sense block marked, then each word-kept field given its own value.
    for (int &w : npc->NPC->senses)
        w = 0x5a5a5a5a;
    npcInfo_t before;
    std::memcpy(&before, npc->NPC, sizeof before);
    for (size_t i = 0; i < std::size(wordFields); i++)
        NPC_SetScriptField(npc, wordFields[i], 10.0 + double(i));
    for (size_t i = 0; i < std::size(wordFields); i++)
        EXPECT_EQ(NPC_GetScriptField(npc, wordFields[i]), 10.0 + double(i)) << "field " << wordFields[i];

    // Only words between the firing words and the per-class words changed.
    const int first = int(sizeof(npcFireFields_t) / sizeof(int));
    const int last = int(std::size(npc->NPC->senses)) - NPC_CLASS_FIELD_WORDS;
    for (int w = 0; w < int(std::size(npc->NPC->senses)); w++)
        if (w < first || w >= last) {
            EXPECT_EQ(npc->NPC->senses[w], 0x5a5a5a5a) << "sense word " << w;
        }
    std::memcpy(before.senses, npc->NPC->senses, sizeof before.senses);
    EXPECT_EQ(std::memcmp(&before, npc->NPC, sizeof before), 0) << "nothing outside the sense block changed";
}

TEST_F(NpcScriptTest, NumbersAndKeysStayInsideTheRecords) {
    NPC_SetScriptField(npc, NPCF_SCRIPT_FLAGS, 1e300);
    EXPECT_EQ(npc->NPC->scriptFlags, INT_MAX) << "held at the int range";
    NPC_SetScriptField(npc, NPCF_GOAL_RADIUS, -1e300);
    EXPECT_EQ(npc->NPC->goalRadius, INT_MIN);
    NPC_SetScriptField(npc, NPCF_AGGRESSION, std::nan(""));
    EXPECT_EQ(npc->NPC->stats.aggression, 0) << "not a number gives 0";
    NPC_SetScriptField(npc, NPCF_VISRANGE, -1e300);
    EXPECT_EQ(npc->NPC->stats.visrange, -FLT_MAX) << "held at the float range";
    NPC_SetScriptField(npc, NPCF_EARSHOT, std::nan(""));
    EXPECT_EQ(npc->NPC->stats.earshot, 0.0f);

    // A key outside the list neither reads nor writes anything.
    npcInfo_t before;
    std::memcpy(&before, npc->NPC, sizeof before);
    for (int bad : { -1, int(NPCF_NUM_FIELDS), 1000 }) {
        NPC_SetScriptField(npc, npcScriptField_t(bad), 99);
        EXPECT_EQ(NPC_GetScriptField(npc, npcScriptField_t(bad)), 0.0) << bad;
    }
    EXPECT_EQ(std::memcmp(&before, npc->NPC, sizeof before), 0);

    // An entity without an NPC record has no NPC values.
    gentity *thing = G_Spawn();
    NPC_SetScriptField(thing, NPCF_VISRANGE, 5);
    EXPECT_EQ(NPC_GetScriptField(thing, NPCF_VISRANGE), 0.0);
    EXPECT_EQ(NPC_GetScriptField(nullptr, NPCF_VISRANGE), 0.0);
    NPC_SetScriptField(nullptr, NPCF_VISRANGE, 5);
}

TEST_F(NpcScriptTest, BehaviourStatesByKeywordOrName) {
    const struct {
        const char *name;
        int state;
    } cases[] = {
        { "BS_RUN_AND_SHOOT", BS_RUN_AND_SHOOT }, { "runshoot", BS_RUN_AND_SHOOT }, { "bs_patrol", BS_PATROL },
        { "DEFAULT", BS_DEFAULT },                { "BS_FACE_LEADER", BS_FACE_LEADER }, { "faceleader", BS_FACE_LEADER },
        { "BS_STAND_GUARD", BS_STAND_GUARD },     { "BS_NONSENSE", -1 },               { "", -1 },
        { "BS_", -1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(NPC_BStateForName(c.name), c.state) << c.name;
    EXPECT_EQ(NPC_BStateForName(nullptr), -1);
}

TEST_F(NpcScriptTest, TeamsByTheirTeamNames) {
    const struct {
        const char *name;
        int team;
    } cases[] = {
        { "TEAM_FREE", 0 },      { "TEAM_HELMORAN", TEAM_HELMORAN }, { "team_kralvans", 4 },
        { "TEAM_IMPERIAL", 8 },  { "TEAM_7394", TEAM_7394 },         { "TEAM_BOTS", TEAM_BOTS },
        { "TEAM_FORGE", 12 },    { "TEAM_DISGUISE", TEAM_DISGUISE }, { "helmoran", -1 },
        { "TEAM_NONE", -1 },     { "", -1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(NPC_TeamForName(c.name), c.team) << c.name;
    EXPECT_EQ(NPC_TeamForName(nullptr), -1);
}

TEST_F(NpcScriptTest, FaceTimersReachTheClientGame) {
    const int n = npc->state.number;
    NPC_SetFaceTimers(npc, -4000, 7000, 9000);
    EXPECT_EQ(cg_entities[n].faceBlinkTime, -4000.0f);
    EXPECT_EQ(cg_entities[n].faceFrownTime, 7000.0f);
    EXPECT_EQ(cg_entities[n].faceAuxTime, 9000.0f);

    // The head drawing holds the blink the script asked for.
    const int savedTime = cg.time;
    cg.time = 3000;
    cg_entities[n].gent = npc;
    cg_entities[n].currentState.clientNum = n;
    EXPECT_EQ(CG_ChooseHeadSkinOffset(&cg_entities[n]), 1) << "blinking until 4000";
    cg.time = savedTime;

    gentity *thing = G_Spawn();
    cg_entities[thing->state.number].faceBlinkTime = 123;
    NPC_SetFaceTimers(thing, 1, 2, 3);
    EXPECT_EQ(cg_entities[thing->state.number].faceBlinkTime, 123.0f) << "only clients have faces";
    CG_SetFaceTimers(MAX_GENTITIES, 1, 2, 3);   // past the array: nothing
    CG_SetFaceTimers(-1, 1, 2, 3);
}
