// Getters and evaluation: SET keys read back from the entity (flag rows give the masked bit),
// keys the getters do not answer read declared variables, and the evaluator's rules, including
// the integer reading of a mixed integer and float comparison that scripts rely on.
#include "tests/script/glue/script_fixture.h"
#include "script/script_variables.h"
#include "bg/bg_animation.h"

#include <cmath>

namespace {

// Entities are spawned by name, prepared through their fields or Q3_SetKey, and read back through
// the Q3_Get functions. Those report in their result whether they answer at all and deliver the
// value through a pointer or array, so the tables check the two separately. Refusals are also
// checked by the text they print. Script variables are declared without naming an entity, so the
// tests that declare one free it again.
class GetterTest : public ScriptTest {};

TEST_F(GetterTest, FloatsReadTheEntityOrAVariable) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    gentity *thing = ScriptedThing("thing");
    // The bit is added so that flags set at spawning stay. The same bit value goes into two
    // different words, svFlags here and aiFlags on the next line, and the table reads them through
    // two different keys.
    npc->svFlags |= 0x80000;
    npc->NPC->aiFlags = 0x80000;
    NPC_SetScriptField(npc, NPCF_VISRANGE, 2048);
    NPC_SetScriptField(npc, NPCF_SCRIPT_FLAGS, 0x20);
    thing->count = 12;
    thing->flags = 0x4000;
    // The thing alone is given a parm, so the table can also ask for parm2 on an entity without a
    // parm block, which must refuse and not answer 0.
    Q3_SetKey(1, thing->state.number, "parm2", "3.5");
    // No float key answers for VELOCITY, so setting and reading it as a float goes to the declared
    // variable. Asked for as a vector, the same name gives the entity's velocity.
    Q3_DeclareScriptVariable(SB_FLOAT, "VELOCITY");
    Q3_SetKey(1, thing->state.number, "VELOCITY", "9");
    // Keys are accepted with or without the SET_ prefix and in either case. Flag rows hold the
    // masked bit in decimal: 0x80000 is 524288, 0x4000 is 16384 and 0x20 is 32, so a script must
    // test for non-zero and not for 1. The value column counts only where an answer is expected.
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
        // No row expects -1, so a getter that claims to answer but writes nothing is caught.
        float value = -1;
        EXPECT_EQ(Q3_GetFloat(c.e->state.number, SB_FLOAT, c.key, &value) != 0, c.answers) << c.why;
        if (c.answers) {
            EXPECT_EQ(value, c.value) << c.why;
        }
    }
    // With a null destination, the getter has to refuse the unknown entity number before it writes
    // a value.
    EXPECT_FALSE(Q3_GetFloat(900, SB_FLOAT, "count", nullptr)) << "no entity, no answer";
    EXPECT_TRUE(Printed("Q3_GetFloat: SET_VISRANGE, thing not an NPC"));
    EXPECT_TRUE(Printed("GET_PARM: NPC_test npc did not have any parms set!"));
    Q3_FreeScriptVariable("VELOCITY");
}

// Objective keys are spread over two arrays of the client, objectives and extraObjectives, and
// each key must find its own slot. Collectibles sit in runs inside the second array: the fifth
// firefly counted from 20 is 20 + 4 = 24, and the fifth doll counted from 11 is 15.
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
        // The start value of -1 keeps a status of 0 meaningful: objectivegristow was not set here,
        // and the getter must still answer and write 0.
        float value = -1;
        EXPECT_TRUE(Q3_GetFloat(0, SB_FLOAT, k.key, &value)) << k.key;
        EXPECT_EQ(value, k.status) << k.key;
    }
}

TEST_F(GetterTest, VectorsAndTexts) {
    // An extra map entity named "spot" is spawned so that the ENEMY key has something to find by
    // name.
    StartScripted("{ \"classname\" \"info_notnull\" \"targetname\" \"spot\" \"origin\" \"-100 -100 24\" }\n");
    gentity *npc = ScriptedNpc("npc", 10, 20);
    gentity *thing = ScriptedThing("thing", 30, 40);
    // The thing and the NPC get different velocities in different places, one in its trajectory
    // and one in its player state, so reading the wrong source shows up as 3 instead of 6 or the
    // reverse.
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
    // A parm is stored as text and converted on reading: "7 8 9" gives 8 as its second component
    // here, and further down the same parm is returned unchanged as a string.
    ASSERT_TRUE(Q3_GetVector(thing->state.number, SB_VECTOR, "parm1", v));
    EXPECT_EQ(v[1], 8.0f);

    // String getters set this pointer to text held elsewhere; the test does not own it and does
    // not free it.
    const char *text = nullptr;
    // The enemy is given by targetname, and the getter answers with the name of the entity that
    // was found.
    Q3_SetKey(1, npc->state.number, "ENEMY", "spot");
    ASSERT_TRUE(Q3_GetString(npc->state.number, SB_STRING, "ENEMY", &text));
    EXPECT_STREQ(text, "spot");
    ASSERT_TRUE(Q3_GetString(thing->state.number, SB_STRING, "parm1", &text));
    EXPECT_STREQ(text, "7 8 9");
    // The key is written in lower case without its prefix and read back as SET_USESCRIPT, so both
    // spellings must lead to the same script slot.
    Q3_SetKey(1, thing->state.number, "usescript", "thing/use");
    ASSERT_TRUE(Q3_GetString(thing->state.number, SB_STRING, "SET_USESCRIPT", &text));
    EXPECT_STREQ(text, "thing/use");
    // The weapon is stored as a number, and the getter translates it into the name scripts use.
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
    // Here the getter returns true and leaves the text null, unlike the refusals above. A caller
    // therefore has to check the pointer as well as the result.
    npc->client->lookTarget = 5000;
    EXPECT_TRUE(Q3_GetString(npc->state.number, SB_STRING, "lookTarget", &text));
    EXPECT_EQ(text, nullptr) << "a look target number outside the entities reads as none";
}

// Each source field gets a text of its own, so a key that reads a neighbouring field fails its
// row. Keys that depend on client or NPC data are also asked of the plain thing, which has
// neither, and must refuse.
TEST_F(GetterTest, EveryTextKeyReadsItsOwnValue) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc");
    gentity *thing = ScriptedThing("thing");
    gentity *other = ScriptedThing("other");
    gentity *hide = ScriptedThing("hide");
    thing->paintarget = G_PoolString("pain");
    thing->cameraGroup = G_PoolString("cams");
    thing->target = G_PoolString("t1");
    thing->target2 = G_PoolString("t2");
    thing->target3 = G_PoolString("t3");
    thing->fullName = G_PoolString("Full Name");
    // These two scripts go in through the key interface, so the rows check that setter and getter
    // agree on the slot, including the slots that lie beyond the gap.
    Q3_SetKey(1, thing->state.number, "SET_FFDEATHSCRIPT", "thing/ffdeath");
    Q3_SetKey(1, thing->state.number, "SET_BLOCKEDSCRIPT", "thing/blocked");
    npc->client->leader = other;
    npc->client->squadname = G_PoolString("alpha");
    npc->NPC->captureGoal = other;
    npc->NPC->hidingGoal = hide;
    // The legs carry the extra bit and the torso does not, though both play the same animation.
    // The getter must mask the bit off before it looks up the name.
    npc->client->ps.legsAnim = BOTH_STAND1 | 0x400;   // the toggle bit is not part of the name
    npc->client->ps.torsoAnim = BOTH_STAND1;
    // SET_SEX is answered from this setting and not from the entity, which is why even the plain
    // thing can give it.
    host.SetCvar("sex", "female");
    struct Case {
        gentity *e;
        const char *key;
        const char *text;   // null: no answer
        const char *why;
    } cases[] = {
        { thing, "SET_TARGETNAME", "thing", "its own name" },
        { thing, "SET_PAINTARGET", "pain", "the pain target" },
        { thing, "SET_CAMERA_GROUP", "cams", "the camera group" },
        { thing, "SET_TARGET", "t1", "the first target" },
        { thing, "SET_PLUG_TARGET", "t1", "the plug target is the first target" },
        { thing, "SET_TARGET2", "t2", "the second target" },
        { thing, "SET_REMOVE_TARGET", "t3", "the remove target is the third" },
        { thing, "SET_FULLNAME", "Full Name", "the full name" },
        { thing, "SET_BLOCKEDSCRIPT", "thing/blocked", "the last of the ordered script slots" },
        { thing, "SET_FFDEATHSCRIPT", "thing/ffdeath", "the friendly-fire scripts sit past a gap" },
        { npc, "SET_LEADER", "other", "the leader's name" },
        { thing, "SET_LEADER", nullptr, "a non-client has no leader" },
        { npc, "SET_SQUADNAME", "alpha", "the squad" },
        { thing, "SET_SQUADNAME", nullptr, "a non-client has no squad" },
        { npc, "SET_CAPTURE", "other", "the capture goal" },
        { npc, "SET_HIDING", "hide", "the hiding goal" },
        { thing, "SET_HIDING", nullptr, "a non-NPC has no goals" },
        { thing, "SET_ENEMY", nullptr, "no enemy" },
        { thing, "SET_LOCATION", nullptr, "no location trigger holds it" },
        { thing, "SET_SEX", "female", "the player's sex setting" },
        { npc, "SET_ANIM_BOTH", "BOTH_STAND1", "the legs' animation" },
        { thing, "SET_ANIM_BOTH", nullptr, "a non-client has no animations" },
        { thing, "SET_WEAPON", nullptr, "a non-client has no weapon" },
    };
    for (const Case &c : cases) {
        // The pointer is reset for each case, so a text left by the previous row cannot pass for
        // an answer.
        const char *text = nullptr;
        const bool answered = Q3_GetString(c.e->state.number, SB_STRING, c.key, &text) != 0;
        EXPECT_EQ(answered, c.text != nullptr) << c.why;
        // Both conditions are needed: a wrong answer has already been reported by the check above,
        // and comparing against a null expected text would say nothing more about it.
        if (answered && c.text) {
            EXPECT_STREQ(text, c.text) << c.why;
        }
    }
    // These messages come from the refusing rows of the table. They name the key in its SET_ form
    // and the entity by its targetname; the animation message comes from the lower-body getter,
    // which SET_ANIM_BOTH goes through.
    EXPECT_TRUE(Printed("Q3_GetString: SET_LEADER, thing not a client"));
    EXPECT_TRUE(Printed("Q3_GetString: SET_HIDING, thing not an NPC"));
    EXPECT_TRUE(Printed("Q3_GetAnimLower: attempted to read animation state off non-client!"));
}

// A key the getter knows but does not implement must refuse with its message and not fall through
// to the script variables. That differs from a key such as ANIM_UPPER, which does read the
// variable of its name.
TEST_F(GetterTest, KeysSetButNotReadBackSayWhich) {
    StartScripted();
    gentity *thing = ScriptedThing("thing");
    Q3_SetKey(1, thing->state.number, "parm1", "1 2 3");
    // The type column does double duty: it is the type of the variable declared under the key's
    // name, and it selects the string or the vector getter.
    struct Case {
        int type;
        const char *key, *printed;
    } cases[] = {
        { SB_STRING, "SET_PRECACHE", "Q3_GetString: SET_PRECACHE not implemented" },
        { SB_STRING, "SET_VIDEO_PLAY", "Q3_GetString: SET_VIDEO_PLAY not implemented" },
        { SB_STRING, "SET_VIEWTARGET", "Q3_GetString: SET_VIEWTARGET not implemented" },
        { SB_STRING, "SET_CAPTIONTEXTCOLOR", "Q3_GetString: SET_CAPTIONTEXTCOLOR not implemented" },
        { SB_STRING, "SET_CENTERTEXTCOLOR", "Q3_GetString: SET_CENTERTEXTCOLOR not implemented" },
        { SB_STRING, "SET_SCROLLTEXTCOLOR", "Q3_GetString: SET_SCROLLTEXTCOLOR not implemented" },
        { SB_STRING, "SET_COPY_ORIGIN", "Q3_GetString: SET_COPY_ORIGIN not implemented" },
        { SB_STRING, "SET_DEFEND_TARGET", "Q3_GetString: SET_COPY_ORIGIN not implemented" },
        { SB_STRING, "SET_LOADGAME", "Q3_GetString: SET_LOADGAME not implemented" },
        { SB_STRING, "SET_CON_COMMAND", "Q3_GetString: SET_CON_COMMAND not implemented" },
        { SB_STRING, "SET_LOCKYAW", "Q3_GetString: SET_LOCKYAW not implemented" },
        { SB_STRING, "SET_SCROLLTEXT", "Q3_GetString: SET_SCROLLTEXT not implemented" },
        { SB_STRING, "SET_MELOXTEXT", "Q3_GetString: SET_MELOXTEXT not implemented" },
        { SB_VECTOR, "SET_TELEPORT_DEST", "Q3_GetVector: SET_TELEPORT_DEST not implemented" },
    };
    for (const Case &c : cases) {
        // A variable of the key's name is not what the getter answers with.
        Q3_DeclareScriptVariable(c.type, c.key);
        // Earlier output is dropped so that the expected message has to come from this row's call.
        host.prints.clear();
        const char *text = nullptr;
        vec3_t v;
        const bool answered = c.type == SB_STRING ? Q3_GetString(thing->state.number, c.type, c.key, &text)
                                                  : Q3_GetVector(thing->state.number, c.type, c.key, v);
        EXPECT_FALSE(answered) << c.key;
        EXPECT_TRUE(Printed(c.printed)) << c.key;
        // Freeing the variable before the next row keeps one declared variable at a time, so a row
        // cannot be answered by a variable of an earlier one.
        Q3_FreeScriptVariable(c.key);
    }
}

// One component is compared for each key, chosen so that its value identifies the source: the
// second component is 40 for the origin placed at 30, 40, 90 for the angles and 45 for the angular
// trajectory.
TEST_F(GetterTest, VectorKeysReadTheirOwnVector) {
    StartScripted();
    gentity *npc = ScriptedNpc("npc", 10, 20);
    gentity *thing = ScriptedThing("thing", 30, 40);
    VectorSet(thing->currentAngles, 0, 90, 0);
    VectorSet(thing->state.apos.trDelta, 0, 45, 0);
    struct Case {
        gentity *e;
        const char *key;
        bool answers;
        int axis;
        float value;
        const char *why;
    } cases[] = {
        { thing, "SET_ORIGIN", true, 1, 40, "the origin" },
        { thing, "SET_ANGLES", true, 1, 90, "the angles" },
        { thing, "SET_AVELOCITY", true, 1, 45, "a plain entity's turning is its angular trajectory's" },
        { npc, "SET_AVELOCITY", false, 0, 0, "a client's turning is not read" },
    };
    for (const Case &c : cases) {
        // The components start at -1, a value no answering row expects, so an answer that leaves
        // the vector untouched is noticed.
        vec3_t v = { -1, -1, -1 };
        EXPECT_EQ(Q3_GetVector(c.e->state.number, SB_VECTOR, c.key, v) != 0, c.answers) << c.why;
        if (c.answers) {
            EXPECT_EQ(v[c.axis], c.value) << c.why;
        }
    }
    EXPECT_TRUE(Printed("Q3_GetVector: SET_AVELOCITY not implemented on clients"));
}

// Operands arrive as text together with their types, and the pair of types decides how they are
// compared. An integer with a float is truncated on both sides: "3" and "3.9" become 3 and 3 and
// are equal, while 3.9 and 3.5 as two floats stay apart. Combinations without a meaning, such as
// an order between texts or vectors, unlike types or an unknown operator, give false.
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
    // Comparing with 0 first reduces the evaluator's result to true or false, so a row does not
    // depend on which non-zero number stands for true.
    for (const Case &c : cases)
        EXPECT_EQ(Q3_Evaluate(c.type1, c.text1, c.type2, c.text2, c.op) != 0, c.result) << c.why;
}

} // namespace
