// Squad paths: what a level start builds from its "waypoint_squadpath" entities, the squad file
// it writes and the next start reads back, the hostile files the reader refuses, and the map
// errors that stop the start.
#include "tests/npc/nav_fixture.h"
#include "tests/player/player_fixture.h"
#include "npc/npc_formation.h"
#include "npc/npc_squadpath.h"

#include <functional>

namespace {

// The level start looks for this name in host.files and writes its result there, so a test can
// inspect or replace the bytes between two starts.
const char *const squadFile = "maps/navmap.sqd";

// keys is raw entity text added to the waypoint; Owner and To end in a space so that their results
// can be joined.
std::string Sqp(const std::string &name, float x, float y, const std::string &keys = "") {
    return NavTest::Waypoint(name, x, y, keys, "waypoint_squadpath");
}
std::string Owner(const char *owner) { return std::string("\"ownername\" \"") + owner + "\" "; }
std::string To(const char *key, const char *name) { return std::string("\"") + key + "\" \"" + name + "\" "; }

int LinkCount(const squadPathPoint_t &p) {
    int n = 0;
    // A free link slot holds a negative number, while 0 is a real link to the first point, so the
    // test is for 0 or more.
    for (int l : p.links)
        n += l >= 0;
    return n;
}

// Looks at the links of a only. Callers that care about both directions ask twice, with a and b
// exchanged.
bool Linked(const squadPath_t &path, int a, int b) {
    for (int l : path.points[a].links)
        if (l == b)
            return true;
    return false;
}

class SquadPathTest : public NavTest {
protected:
    void SetUp() override {
        // The paths are globals that outlast a test, so they are cleared before each one. No level
        // is started here, because the tests bring their own entities.
        NAV_ClearSquadPaths();
        // The item table outlives a level in this process; a level that reads its own keeps
        // an earlier test's item names from matching these classes.
        host.files["ext_data/items.dat"] = playerdata::ItemsFile();
    }
};

// ---- building

TEST_F(SquadPathTest, OnePointPath) {
    StartLevel(Sqp("a", 0, 0, Owner("kim") + "\"leadDist\" \"-40.7\""));
    ASSERT_EQ(squadPathCount, 1);
    const squadPath_t &p = squadPaths[0];
    EXPECT_STREQ(p.ownerName, "kim");
    EXPECT_EQ(p.numPoints, 1);
    EXPECT_EQ(p.points[0].flags, SQP_CHAIN_END | SQP_LAST_INDEX);
    EXPECT_EQ(p.points[0].leadDist, -40) << "truncated toward zero";
    EXPECT_EQ(LinkCount(p.points[0]), 0);
    // A point has no route to itself, so even the diagonal holds -1 and SQUAD_NO_ROUTE.
    EXPECT_EQ(squadRoutes[0].nextHop[0][0], -1);
    EXPECT_EQ(squadRoutes[0].routeDist[0][0], SQUAD_NO_ROUTE);
    EXPECT_EQ(Prints("1 squadPaths generated"), 1);
    // The waypoint can still be found by name after the start because its freeing is put off: it
    // is only scheduled as a think.
    gentity *w = G_FindByField(nullptr, &gentity::targetname, "a");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->thinkFunc, 20) << "the waypoint is freed";
    EXPECT_EQ(w->thinkTime, level.time + 100) << "100 ms on";
}

TEST_F(SquadPathTest, ChainOfThreeHasRoutesFoundAtTheFirstCap) {
    StartLevel(Sqp("a", 0, 0, Owner("kim") + To("target", "b")) + Sqp("b", 16, 0, To("target", "c")) + Sqp("c", 32, 0));
    ASSERT_EQ(squadPathCount, 1);
    const squadPath_t &p = squadPaths[0];
    ASSERT_EQ(p.numPoints, 3);
    // Only the point where the chain runs out is marked; the first point has a single link too and
    // carries no flag.
    EXPECT_EQ(p.points[0].flags, 0);
    EXPECT_EQ(p.points[2].flags, SQP_CHAIN_END | SQP_LAST_INDEX);
    // Each target key names one direction, but the link is entered at both ends.
    EXPECT_TRUE(Linked(p, 0, 1) && Linked(p, 1, 0) && Linked(p, 1, 2) && !Linked(p, 0, 2));
    EXPECT_FLOAT_EQ(p.points[1].linkDist[0], 16);
    // nextHop[from][to] is the point to walk to first: from 0 to 2 that is 1, and the length is 16
    // + 16 = 32.
    EXPECT_EQ(squadRoutes[0].nextHop[0][2], 1);
    EXPECT_FLOAT_EQ(squadRoutes[0].routeDist[0][2], 32);
    EXPECT_EQ(squadRoutes[0].nextHop[2][0], 1);
    // Routes are filled in for existing points only, so a zero beyond numPoints is not a hop to
    // point 0.
    EXPECT_EQ(squadRoutes[0].nextHop[5][5], 0) << "entries past the points stay zero";
}

TEST_F(SquadPathTest, ShapesOfPaths) {
    // A closing link adds no point; a far pair has no route; a branch through target2/target3.
    StartLevel(Sqp("a", 0, 0, Owner("ring") + To("target", "b")) + Sqp("b", 40, 0, To("target", "c")) +
               Sqp("c", 40, 40, To("target", "a")) +
               Sqp("f1", -900, -900, Owner("far") + To("target", "f2")) + Sqp("f2", 900, 900, To("target", "f3")) +
               Sqp("f3", -900, 900) +
               Sqp("j", 200, 200, Owner("fork") + To("target", "j1") + To("target2", "k1") + To("target3", "m1")) +
               Sqp("j1", 240, 200) + Sqp("k1", 200, 240) + Sqp("m1", 160, 200));
    ASSERT_EQ(squadPathCount, 3);
    const squadPath_t &ring = squadPaths[0];
    EXPECT_EQ(ring.numPoints, 3);
    EXPECT_TRUE(Linked(ring, 2, 0) && Linked(ring, 0, 2)) << "the last waypoint targets the first";
    // The end of the chain keeps its mark although a link closes the ring.
    EXPECT_TRUE(ring.points[2].flags & SQP_CHAIN_END);

    const squadPath_t &far = squadPaths[1];
    EXPECT_EQ(far.numPoints, 3);
    EXPECT_EQ(squadRoutes[1].nextHop[0][1], 1);
    // f1 to f2 is about 2546 and f2 to f3 is 1800, together 4346. Each link alone is short enough,
    // but the sum is not.
    EXPECT_EQ(squadRoutes[1].nextHop[0][2], -1) << "a way longer than 4096 is no route";
    EXPECT_EQ(squadRoutes[1].routeDist[2][0], SQUAD_NO_ROUTE);

    const squadPath_t &fork = squadPaths[2];
    ASSERT_EQ(fork.numPoints, 4);
    EXPECT_TRUE(fork.points[0].flags & SQP_JUNCTION);
    EXPECT_EQ(LinkCount(fork.points[0]), 3) << "target, and the branches of target2 and target3";
    for (int i = 1; i < 4; i++)
        EXPECT_TRUE(fork.points[i].flags & SQP_CHAIN_END) << i;
    EXPECT_EQ(squadRoutes[2].nextHop[1][3], 0) << "from one branch to another through the fork";
}

TEST_F(SquadPathTest, CyclesAndSharedWaypointsEndSafely) {
    // Three points on one spot linked round: links of length 0 in a cycle.
    StartLevel(Sqp("a", 0, 0, Owner("z") + To("target", "b")) + Sqp("b", 0, 0, To("target", "c")) +
               Sqp("c", 0, 0, To("target", "a") + To("target2", "c")) +
               Sqp("s", 300, 0, Owner("first") + To("target", "shared")) + Sqp("shared", 340, 0) +
               Sqp("t", 300, 80, Owner("second") + To("target", "shared")));
    ASSERT_EQ(squadPathCount, 3);
    // A length of 0 is a real route here, so whether there is a way has to be read from nextHop
    // and not from the distance.
    EXPECT_NE(squadRoutes[0].nextHop[0][2], -1);
    EXPECT_FLOAT_EQ(squadRoutes[0].routeDist[0][2], 0);
    for (int l : squadPaths[0].points[2].links)
        EXPECT_NE(l, 2) << "a waypoint that targets itself is no link";
    const squadPath_t &second = squadPaths[2];
    // Paths are built in entity order: "shared" already belongs to "first" when "second" reaches
    // it, so "second" ends with its own single point.
    EXPECT_EQ(second.numPoints, 1) << "a waypoint of an earlier path is no point of this one";
    EXPECT_EQ(LinkCount(second.points[0]), 0);
}

TEST_F(SquadPathTest, MapErrorsStopTheLevelStart) {
    struct Case {
        // The entity text is made by a function, so the long cases can build theirs in a loop.
        std::function<std::string()> entities;
        const char *error;
    } cases[] = {
        { [] { return Sqp("a", 0, 0, To("target2", "b")); },
          "ERROR: waypoint_squadpath a has a target2 but not target!!!" },
        { [] { return Sqp("a", 0, 0, To("target4", "b")); },
          "ERROR: waypoint_squadpath a has a target4 but not target, target2 or target3!!!" },
        { [] {
             std::string s;
             // Nine owners make nine paths of one point, one more than the eight that fit.
             for (int i = 0; i < 9; i++)
                 s += Sqp("p" + std::to_string(i), float(i * 40), 0, Owner(("o" + std::to_string(i)).c_str()));
             return s;
         },
          "Error: Too many squad paths!" },
        { [] {
             std::string s;
             // 129 waypoints, one over the limit, run from x -900 to 892 in steps of 14. Only the
             // first names an owner and the last has no target.
             for (int i = 0; i < 129; i++)
                 s += Sqp("w" + std::to_string(i), float(-900 + i * 14), 0,
                          (i == 0 ? Owner("long") : "") + (i < 128 ? To("target", ("w" + std::to_string(i + 1)).c_str()) : ""));
             return s;
         },
          "ERROR: Squad Path long has exceeded max number of waypoints (128)" },
    };
    for (const Case &c : cases) {
        // The text is built outside ErrorOf, so an error caught there comes from the level start.
        const std::string entities = c.entities();
        EXPECT_NE(ErrorOf([&] { StartLevel(entities); }).find(c.error), std::string::npos) << c.error;
    }
}

// ---- the squad file

TEST_F(SquadPathTest, TheNextStartReadsTheFileByteForByte) {
    const std::string level = Sqp("a", 0, 0, Owner("kim") + To("target", "b")) + Sqp("b", 64, 0, To("target", "c")) +
                              Sqp("c", 64, 64, "\"leadDist\" \"32\"");
    StartLevel(level, 4321);
    ASSERT_EQ(host.files.count(squadFile), 1u);
    const std::string written = host.files[squadFile];
    // A header of five ints, then 11844 bytes for the one path, then its routes: 128 x 128 next
    // hops and as many lengths, 4 bytes each, make 131072.
    ASSERT_EQ(written.size(), 20u + 11844 + 131072);
    // The header holds the format version, the map version, the sizes of the full tables for eight
    // paths (8 x 11844 = 94752 and 8 x 131072 = 0x100000) and the number of paths. The sizes
    // describe the whole tables although the file carries one path.
    const int header[5] = { 2, 4321, 94752, 0x100000, 1 };
    EXPECT_EQ(memcmp(written.data(), header, sizeof header), 0);

    host.prints.clear();
    // Without this the paths of the first start would still be in memory, and the checks below
    // could pass without the file having been read.
    NAV_ClearSquadPaths();
    StartLevel(level, 4321);
    EXPECT_EQ(Prints("1 squadPaths loaded"), 1);
    EXPECT_EQ(Prints("generated"), 0);
    EXPECT_EQ(squadPaths[0].points[2].leadDist, 32);
    const std::vector<byte> image = NAV_SquadFileImage(4321);
    EXPECT_EQ(std::string(image.begin(), image.end()), written) << "read and written back, the same bytes";

    host.prints.clear();
    StartLevel(level, 4322);
    EXPECT_EQ(Prints("1 squadPaths generated"), 1) << "a file of another map version is rebuilt";
    host.prints.clear();
    // The file is still in host.files, so printing "generated" with a count of 0 shows that it was
    // left alone.
    StartLevel("");
    EXPECT_EQ(Prints("0 squadPaths generated"), 1) << "a map without squad waypoints reads no file";
}

// Copies the four bytes with memcpy because the string is plain bytes with no promise of alignment
// for an int.
void SetInt(std::string &file, size_t at, int value) { memcpy(&file[at], &value, 4); }
// This also writes NAN, which compares false with everything: a reader that only refused lengths
// below zero would let it through.
void SetFloat(std::string &file, size_t at, float value) { memcpy(&file[at], &value, 4); }

TEST_F(SquadPathTest, HostileFilesAreRefusedAndThePathsRebuilt) {
    const std::string level = Sqp("a", 0, 0, Owner("kim") + To("target", "b")) + Sqp("b", 64, 0);
    StartLevel(level);
    const std::string good = host.files[squadFile];
    // Offsets into a file with one path. After the 20-byte header and 64 more bytes come 128
    // points of 84 bytes (64 + 10752 = 10816), then the point count, and the order table fills the
    // last 512 bytes up to 11844, where the routes begin. Within a point the links start at 20 and
    // their lengths at 52. A change to the structs moves these numbers.
    const size_t point0 = 20 + 64, numPoints = 20 + 10816, order = 20 + 11332, routes = 20 + 11844;
    // The path has two points, so 0 and 1 are the valid indexes and a link of 2 is the first one
    // too high.
    struct Case {
        std::function<void(std::string &)> damage;
        bool warns;   // damaged contents; an old or short file is replaced without a word
        const char *why;
    } cases[] = {
        { [](std::string &f) { SetInt(f, 16, 9); }, false, "a count above eight" },
        { [](std::string &f) { SetInt(f, 16, -1); }, false, "a negative count" },
        { [](std::string &f) { f.resize(f.size() - 1); }, false, "shorter than its count asks for" },
        { [](std::string &f) { f.resize(12); }, false, "shorter than its header" },
        { [](std::string &f) { SetInt(f, 0, 3); }, false, "another version" },
        { [](std::string &f) { SetInt(f, 8, 94753); }, false, "another path table size" },
        { [&](std::string &f) { SetInt(f, numPoints, 129); }, true, "more points than a path holds" },
        { [&](std::string &f) { SetInt(f, numPoints, 0); }, true, "a path without points" },
        { [&](std::string &f) { SetInt(f, point0 + 20, 2); }, true, "a link past the points" },
        { [&](std::string &f) { SetInt(f, point0 + 20, -7); }, true, "a link below -1" },
        { [&](std::string &f) { SetFloat(f, point0 + 52, NAN); }, true, "a link of no length" },
        { [&](std::string &f) { SetInt(f, order + 4, 200); }, true, "an order entry past the points" },
        { [&](std::string &f) { SetInt(f, routes + 4, 5); }, true, "a next hop past the points" },
        { [&](std::string &f) { SetFloat(f, routes + 65536 + 4, -1); }, true, "a negative route length" },
    };
    for (const Case &c : cases) {
        // The damage is done to a fresh copy, so a refusal has a single cause.
        std::string bad = good;
        c.damage(bad);
        NAV_ClearSquadPaths();
        // The parser is called directly first: a refused file must return 0 and leave no path
        // behind, not even one read before the fault was found.
        EXPECT_EQ(NAV_ParseSquadFile(reinterpret_cast<const byte *>(bad.data()), bad.size(), 77, nullptr, 0), 0) << c.why;
        EXPECT_EQ(squadPathCount, 0) << c.why;
        host.files[squadFile] = bad;
        host.prints.clear();
        // The same entities and default map version as for the good file, so the damage is the
        // only reason to rebuild.
        StartLevel(level);
        EXPECT_EQ(Prints("1 squadPaths generated"), 1) << c.why;
        EXPECT_EQ(Prints("NAV_LoadSquadPaths: maps/navmap.sqd"), c.warns ? 1 : 0) << c.why;
        // The start replaces the refused file with bytes equal to the good one, so the next start
        // can load it again.
        EXPECT_EQ(host.files[squadFile], good) << c.why << ": rewritten whole";
    }
}

} // namespace
