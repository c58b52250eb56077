// Items dropped to the floor at spawn onto curved floors: they come to rest on the curve, also
// when the mapper's origin leaves the item's box overlapping it; an item buried in a brush still
// stops the level.
#include "tests/player/player_fixture.h"
#include "game/g_callbacks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A hump of 3 x 3 control points over x 0 .. 256, y -128 .. 128, rising to peak in its middle:
// its height along x is the quadratic 4 peak t (1 - t).
const float humpX0 = 0, humpX1 = 256, humpPeak = 32;
const float ceilingZ = 40;

float HumpHeight(float x) {
    float t = std::clamp((x - humpX0) / (humpX1 - humpX0), 0.0f, 1.0f);
    return 4 * humpPeak * t * (1 - t);
}

mapbuild::Description CurvedRoom() {
    mapbuild::Description d = FakeGameWorld::FlatRoom();
    mapbuild::Patch hump;
    hump.shader = "wall";
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            hump.points.push_back({humpX0 + (humpX1 - humpX0) * col / 2, -128.0f + 128 * row, col == 1 ? 2 * humpPeak : 0});
    d.entities[0].patches.push_back(hump);
    // A low flat curved ceiling at z 40 over x 400 .. 600, y -100 .. 100.
    mapbuild::Patch ceiling;
    ceiling.shader = "wall";
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            ceiling.points.push_back({400.0f + 100 * col, -100.0f + 100 * row, ceilingZ});
    d.entities[0].patches.push_back(ceiling);
    return d;
}

class CurvedFloorItems : public PlayerTest {
protected:
    void SetUp() override {
        host.files["ext_data/weapons.dat"] = playerdata::WeaponsFile();
        host.files["ext_data/items.dat"] = playerdata::ItemsFile();
        world = std::make_unique<FakeGameWorld>(host, CurvedRoom());
        ge = GetGameAPI(&host.imports);
    }
    static std::string Item(const char *cls, float x, float y, float z) {
        return Entity(std::string("\"classname\" \"") + cls + "\" \"origin\" \"" + std::to_string(x) + " " +
                      std::to_string(y) + " " + std::to_string(z) + "\"");
    }
    static float LaneY(int i) { return -100.0f + 40.0f * float(i); }
};

TEST_F(CurvedFloorItems, ItemsComeToRestOnTheCurve) {
    // Heights are of the item's origin above the curve under it; the item box of these rows
    // reaches 2 below the origin and 16 to each side, so the lower ones start with the box
    // overlapping the curve, as an item set down on a curved floor by hand often does.
    struct Case { float x, above; const char *why; } cases[] = {
        {128, 200, "dropped from high above the crest"},
        {60, 100, "dropped from above the slope"},
        {128, 3, "set just above the crest, the box clear"},
        {128, 1, "set on the crest, the box's bottom 1 into the curve"},
        {60, 3, "set on the slope, the uphill side of the box in the rising curve"},
        {200, -1, "set low on the far slope, the box's middle 3 into the curve"},
    };
    // One level, one item per case, each in a lane of its own across the hump.
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    std::string items;
    for (int i = 0; i < count; i++)
        items += Item("item_armor", cases[i].x, LaneY(i), HumpHeight(cases[i].x) + cases[i].above);
    try {
        StartLevel(items);
        ge->RunLevelFrame(1300);
    } catch (const fakeGameError &e) {
        FAIL() << "the level stopped: " << e.what();
    }
    std::vector<const gentity *> found(count, nullptr);
    for (gentity *e = nullptr; (e = G_FindByField(e, &gentity::classname, "item_armor"));)
        for (int i = 0; i < count; i++)
            if (e->currentOrigin[1] == LaneY(i))
                found[i] = e;
    std::vector<float> rest(count);
    for (int i = 0; i < count; i++) {
        const Case &c = cases[i];
        const gentity *item = found[i];
        ASSERT_TRUE(item) << c.why;
        EXPECT_EQ(item->state.groundEntityNum, ENTITYNUM_WORLD) << c.why;
        // At rest on the curve: the box's bottom no lower than the curve below its middle (the
        // cut curve lies within 2 units of the true one) and no higher than the curve's top
        // under the box's width.
        const float bottom = item->currentOrigin[2] + item->mins[2];
        float highestUnder = 0;
        for (float dx = item->mins[0]; dx <= item->maxs[0]; dx += 1)
            highestUnder = std::max(highestUnder, HumpHeight(item->currentOrigin[0] + dx));
        EXPECT_GE(bottom, HumpHeight(item->currentOrigin[0]) - 2.0f) << c.why;
        EXPECT_LE(bottom, highestUnder + 2.5f) << c.why;
        EXPECT_FLOAT_EQ(item->currentOrigin[0], c.x) << c.why << ": dropped straight down";
        rest[i] = item->currentOrigin[2];
    }
    // They stay where they rest: their own physics finds nothing to fall through.
    for (int t = 1400; t <= 3000; t += 100)
        ge->RunLevelFrame(t);
    for (int i = 0; i < count; i++)
        EXPECT_FLOAT_EQ(found[i]->currentOrigin[2], rest[i]) << cases[i].why;
}

TEST_F(CurvedFloorItems, AnItemBuriedInTheFloorBrushStillStopsTheLevel) {
    // Beside the hump, the origin inside the floor slab: no surface to set it on.
    StartLevel(Item("item_armor", 600, 0, -8));
    try {
        ge->RunLevelFrame(1300);
        ADD_FAILURE() << "no error";
    } catch (const fakeGameError &e) {
        EXPECT_EQ(e.level, ERR_DROP);
        EXPECT_STREQ(e.what(), "FinishSpawningItem: removing item_armor startsolid at (600 0 -8)\n");
    }
}

TEST_F(CurvedFloorItems, AnItemInACurvedCeilingIsNotLiftedThroughIt) {
    // The top of the box (16 above the origin) is 2 into the curved ceiling: lifting it clear of
    // the curve would put it on top of the ceiling, so it stays stuck.
    StartLevel(Item("item_armor", 500, 0, ceilingZ - 14));
    try {
        ge->RunLevelFrame(1300);
        const gentity *item = G_FindByField(nullptr, &gentity::classname, "item_armor");
        ASSERT_TRUE(item);
        EXPECT_LT(item->currentOrigin[2], ceilingZ) << "the item went through the ceiling";
    } catch (const fakeGameError &e) {
        EXPECT_STREQ(e.what(), "FinishSpawningItem: removing item_armor startsolid at (500 0 26)\n");
    }
}

} // namespace
