// Reference tags: lookups by owner and lowercased name, with the world owner as the fallback.
#include "game/g_reftags.h"
#include "tests/gamesave/save_fixture.h"

namespace {
const vec3_t zero = { 0, 0, 0 };
}

class RefTags : public SaveTest {
protected:
    void TearDown() override {
        // The tags are freed before the base fixture's own teardown, so one test's tags cannot
        // answer the next test's lookups.
        RefTag_FreeAll();
        SaveTest::TearDown();
    }
};

TEST_F(RefTags, LookupsByOwnerAndName) {
    Start("");
    RefTag_FreeAll();
    const vec3_t origin = { 1, 2, 3 }, angles = { 0, 90, 0 };
    ASSERT_NE(RefTag_Add("Door", "bridge", origin, angles, 24, 1), nullptr);
    ASSERT_NE(RefTag_Add("spot", nullptr, zero, zero, 16, 0), nullptr);

    // The owner decides first and the world second: "spot" was added with a null owner, so
    // "bridge" and "nobody" both reach it, while "door" belongs to "bridge" and is not visible to
    // "engine". "Bridge" fails because tag names are lowercased and owner names are not.
    struct Case { const char *owner, *name; bool found; const char *why; } cases[] = {
        { "bridge", "door", true, "names are lowercased" },
        { "bridge", "DOOR", true, "and looked up lowercased" },
        { "engine", "door", false, "another owner's tag is not found" },
        { "bridge", "spot", true, "a world tag is found under an owner" },
        { "nobody", "spot", true, "also under an owner that does not exist" },
        { "", "SPOT", true, "an empty owner is the world" },
        { "Bridge", "door", false, "owner names are exact" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RefTag_Find(c.owner, c.name) != nullptr, c.found) << c.why;

    vec3_t out;
    EXPECT_EQ(RefTag_GetOrigin("bridge", "door", out), 1);
    EXPECT_FLOAT_EQ(out[2], 3);
    EXPECT_EQ(RefTag_FindOrigin("bridge", "nothing", out), 0);
    EXPECT_EQ(RefTag_GetAngles("bridge", "Door", out), 1);
    EXPECT_FLOAT_EQ(out[1], 90);
    EXPECT_EQ(RefTag_GetRadius("bridge", "door"), 24);
    EXPECT_EQ(RefTag_GetRadius("bridge", "none"), 0);
    EXPECT_STREQ(RefTag_Find("bridge", "DOOR")->name, "door");
    ASSERT_NE(RefTag_FindOwner("bridge"), nullptr);
    // The count is 1 because "spot" went to the world owner, even though looking it up under
    // "bridge" succeeds.
    EXPECT_EQ(RefTag_FindOwner("bridge")->tags.size(), 1u);

    // "SPOT" duplicates "spot" although the owners differ: a world tag takes its name for a named
    // owner too, and case does not tell them apart. The message keeps the spelling that was passed
    // in.
    EXPECT_EQ(RefTag_Add("SPOT", "bridge", zero, zero, 16, 0), nullptr) << "the world already uses the name";
    EXPECT_EQ(RefTag_Add("", "bridge", origin, zero, 16, 0), nullptr);
    EXPECT_EQ(Prints("^1Duplicate tag name \"SPOT\"\n"), 1);
    EXPECT_EQ(Prints("^1ERROR: Nameless ref_tag found at (1 2 3)\n"), 1);

    RefTag_FreeAll();
    EXPECT_EQ(RefTag_Find("bridge", "door"), nullptr);
    EXPECT_EQ(RefTag_FindOwner("bridge"), nullptr);
}

TEST_F(RefTags, MapTagsRegisterAtLevelStartAndLeaveNoEntity) {
    RefTag_FreeAll();
    // "aim" stands at 0 0 0 and its target "goal" at 0 100 0, so it faces straight along +y, which
    // is yaw 90. The target comes later in the entity text, so facing it has to wait until "goal"
    // has spawned.
    Start(Ent("\"classname\" \"ref_tag\" \"targetname\" \"mark\" \"origin\" \"10 0 0\"") +
          Ent("\"classname\" \"ref_tag\" \"targetname\" \"mark\" \"origin\" \"20 0 0\"") +
          Ent("\"classname\" \"ref_tag\" \"targetname\" \"aim\" \"target\" \"goal\" \"origin\" \"0 0 0\"") +
          Ent("\"classname\" \"target_relay\" \"targetname\" \"goal\" \"origin\" \"0 100 0\"") +
          Ent("\"classname\" \"ref_tag\" \"targetname\" \"lost\" \"target\" \"nowhere\" \"angles\" \"0 45 0\""));
    EXPECT_EQ(Prints("^1Duplicate tag name \"mark\"\n"), 1);
    vec3_t out;
    ASSERT_EQ(RefTag_GetOrigin("", "mark", out), 1);
    EXPECT_FLOAT_EQ(out[0], 10) << "the first of two equal names wins";
    ASSERT_EQ(RefTag_GetAngles("", "aim", out), 1);
    EXPECT_NEAR(out[1], 90, 1e-4) << "a tag with a target faces it";
    EXPECT_EQ(Prints("^1ERROR: ref_tag (lost) has invalid target (nowhere)"), 1);
    ASSERT_EQ(RefTag_GetAngles("", "lost", out), 1);
    EXPECT_FLOAT_EQ(out[1], 45) << "a lost target keeps the spawn angles";
    EXPECT_EQ(G_FindByField(nullptr, &gentity::classname, "ref_tag"), nullptr);
}
