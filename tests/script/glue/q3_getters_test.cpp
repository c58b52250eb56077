// Getters and evaluation: SET keys read back from the entity (flag rows give the masked bit),
// keys the getters do not answer read declared variables, and the evaluator's rules, including
// the integer reading of a mixed integer and float comparison that scripts rely on.
#include "tests/script/glue/script_fixture.h"
#include "script/script_variables.h"

#include <cmath>

namespace {

class GetterTest : public ScriptTest {};

TEST_F(GetterTest, FloatsReadTheEntityOrAVariable) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    gentity *thing = ScriptedThing("thing");
    npc->svFlags |= 0x80000;
    npc->NPC->aiFlags = 0x80000;
    NPC_SetScriptField(npc, NPCF_VISRANGE, 2048);
    NPC_SetScriptField(npc, NPCF_SCRIPT_FLAGS, 0x20);
    thing->count = 12;
    thing->flags = 0x4000;
    Q3_SetKey(1, thing->state.number, "parm2", "3.5");
    Q3_DeclareScriptVariable(SB_FLOAT, "VELOCITY");
    Q3_SetKey(1, thing->state.number, "VELOCITY", "9");
    struct Case {
        gentity *e;
        const char *key;
        bool answers;
        float value;
        const char *why;
    } cases[] = {
        { npc, "SET_IGNOREENEMIES", true, 524288, "a flag row gives the bit's value, not 1" },
        { npc, "ignorealerts", true, 524288, "the NPC's ignore-alerts bit" },
        { npc, "running", true, 32, "a script flag" },
        { npc, "visrange", true, 2048, "an NPC stat" },
        { thing, "visrange", false, 0, "an NPC stat of a non-NPC" },
        { thing, "count", true, 12, "count" },
        { thing, "undying", true, 16384, "an entity flag" },
        { thing, "parm2", true, 3.5f, "a parm read as a number" },
        { npc, "parm2", false, 0, "no parm block" },
        { thing, "faceblink", false, 0, "not implemented" },
        { thing, "VELOCITY", true, 9, "VELOCITY as a float is the variable of that name" },
        { thing, "nosuchthing", false, 0, "no key and no variable" },
    };
    for (const Case &c : cases) {
        float value = -1;
        EXPECT_EQ(Q3_GetFloat(c.e->state.number, SB_FLOAT, c.key, &value) != 0, c.answers) << c.why;
        if (c.answers) {
            EXPECT_EQ(value, c.value) << c.why;
        }
    }
    EXPECT_FALSE(Q3_GetFloat(900, SB_FLOAT, "count", nullptr)) << "no entity, no answer";
    EXPECT_TRUE(Printed("Q3_GetFloat: SET_VISRANGE, thing not an NPC"));
    EXPECT_TRUE(Printed("GET_PARM: NPC_test npc did not have any parms set!"));
    Q3_FreeScriptVariable("VELOCITY");
}

TEST_F(GetterTest, ObjectiveKeysReadTheirObjectivesStatus) {
    StartScripted();
    gameClient_t &c = level.clients[0];
    c.objectives[1].status = 2;
    c.objectives[70].status = 1;
    c.extraObjectives[0].status = 1;
    c.extraObjectives[24].status = 5;   // fireflies: the fifth collectible from 20
    c.extraObjectives[15].status = 1;   // the fifth doll from 11
    c.extraObjectives[33].status = 2;
    c.extraObjectives[38].status = 1;
    struct Case {
        const char *key;
        float status;
    } cases[] = {
        { "objectiveharlund", 2 },      { "objectivevoskite3", 1 },    { "objectivesecuritycode", 1 },
        { "objectivefireflies", 5 },    { "objectivedolldunstrel", 1 }, { "objectivequaxyldisruptor", 2 },
        { "objectivetoursuccessful", 1 }, { "objectivegristow", 0 },
    };
    for (const Case &k : cases) {
        float value = -1;
        EXPECT_TRUE(Q3_GetFloat(0, SB_FLOAT, k.key, &value)) << k.key;
        EXPECT_EQ(value, k.status) << k.key;
    }
}

TEST_F(GetterTest, VectorsAndTexts) {
    StartScripted("{ \"classname\" \"info_notnull\" \"targetname\" \"spot\" \"origin\" \"-100 -100 24\" }\n");
    gentity *npc = ScriptedNpc("npc", 10, 20);
    gentity *thing = ScriptedThing("thing", 30, 40);
    VectorSet(thing->state.pos.trDelta, 1, 2, 3);
    VectorSet(npc->client->ps.velocity, 4, 5, 6);
    Q3_SetKey(1, thing->state.number, "parm1", "7 8 9");
    vec3_t v;
    ASSERT_TRUE(Q3_GetVector(thing->state.number, SB_VECTOR, "ORIGIN", v));
    EXPECT_EQ(v[0], 30.0f);
    ASSERT_TRUE(Q3_GetVector(thing->state.number, SB_VECTOR, "VELOCITY", v));
    EXPECT_EQ(v[2], 3.0f) << "a plain entity's velocity is its trajectory's";
    ASSERT_TRUE(Q3_GetVector(npc->state.number, SB_VECTOR, "VELOCITY", v));
    EXPECT_EQ(v[2], 6.0f) << "a client's is its own";
    EXPECT_FALSE(Q3_GetVector(npc->state.number, SB_VECTOR, "AVELOCITY", v));
    ASSERT_TRUE(Q3_GetVector(thing->state.number, SB_VECTOR, "parm1", v));
    EXPECT_EQ(v[1], 8.0f);

    const char *text = nullptr;
    Q3_SetKey(1, npc->state.number, "ENEMY", "spot");
    ASSERT_TRUE(Q3_GetString(npc->state.number, SB_STRING, "ENEMY", &text));
    EXPECT_STREQ(text, "spot");
    ASSERT_TRUE(Q3_GetString(thing->state.number, SB_STRING, "parm1", &text));
    EXPECT_STREQ(text, "7 8 9");
    Q3_SetKey(1, thing->state.number, "usescript", "thing/use");
    ASSERT_TRUE(Q3_GetString(thing->state.number, SB_STRING, "SET_USESCRIPT", &text));
    EXPECT_STREQ(text, "thing/use");
    npc->client->ps.weapon = WP_ZELTOR;
    ASSERT_TRUE(Q3_GetString(npc->state.number, SB_STRING, "weapon", &text));
    EXPECT_STREQ(text, "WP_ZELTOR");
    EXPECT_FALSE(Q3_GetString(thing->state.number, SB_STRING, "NAVGOAL", &text));
    EXPECT_TRUE(Printed("Q3_GetString: SET_NAVGOAL not implemented"));
    EXPECT_FALSE(Q3_GetString(thing->state.number, SB_STRING, "ANIM_UPPER", &text))
        << "ANIM_UPPER reads the string variable of that name, and there is none";
    Q3_DeclareScriptVariable(SB_STRING, "ANIM_UPPER");
    Q3_SetStringVariable("ANIM_UPPER", "BOTH_STAND1");
    ASSERT_TRUE(Q3_GetString(thing->state.number, SB_STRING, "ANIM_UPPER", &text));
    EXPECT_STREQ(text, "BOTH_STAND1");
    Q3_FreeScriptVariable("ANIM_UPPER");
    npc->client->lookTarget = 5000;
    EXPECT_TRUE(Q3_GetString(npc->state.number, SB_STRING, "lookTarget", &text));
    EXPECT_EQ(text, nullptr) << "a look target number outside the entities reads as none";
}

TEST_F(GetterTest, EvaluateComparesByTheOperandTypes) {
    StartScripted();
    struct Case {
        int type1;
        const char *text1;
        int type2;
        const char *text2;
        int op;
        bool result;
        const char *why;
    } cases[] = {
        { SB_INT, "3", SB_FLOAT, "3.9", SB_EQUAL, true, "an integer and a float compare as integers" },
        { SB_FLOAT, "3.9", SB_INT, "4", SB_LESS, true, "in either order" },
        { SB_FLOAT, "3.9", SB_FLOAT, "3.5", SB_GREATER, true, "two floats keep their fractions" },
        { SB_INT, "10", SB_INT, "9", SB_GREATER, true, "integers" },
        { SB_INT, "10", SB_INT, "10", SB_NOT_EQUAL, false, "equal integers" },
        { SB_STRING, "Ensign", SB_NAME, "ENSIGN", SB_EQUAL, true, "texts ignore case" },
        { SB_STRING, "Ensign", SB_NAME, "ENSIGN", SB_NOT_EQUAL, false, "and so are not unequal" },
        { SB_STRING, "a", SB_STRING, "b", SB_GREATER, false, "texts have no order" },
        { SB_VECTOR, "1 2 3", SB_VECTOR, "1 2 3", SB_EQUAL, true, "vectors by component" },
        { SB_VECTOR, "1 2 3", SB_VECTOR, "1 2 4", SB_NOT_EQUAL, true, "any component differs" },
        { SB_VECTOR, "1 2 3", SB_VECTOR, "0 0 0", SB_GREATER, false, "vectors have no order" },
        { SB_FLOAT, "1", SB_VECTOR, "1 1 1", SB_EQUAL, false, "dissimilar types" },
        { SB_FLOAT, "nan", SB_FLOAT, "nan", SB_EQUAL, false, "NaN equals nothing" },
        { 9, "1", 9, "1", SB_EQUAL, false, "not a comparable type" },
        { SB_INT, "1", SB_INT, "1", 40, false, "not an operator" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Q3_Evaluate(c.type1, c.text1, c.type2, c.text2, c.op) != 0, c.result) << c.why;
}

} // namespace
