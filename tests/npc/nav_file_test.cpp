// The nav file: what a level start writes, what the next start reads back, and the damaged files
// the reader refuses without reading past its data.
#include "tests/npc/nav_fixture.h"

#include <functional>

namespace {

const char *const navFile = "maps/navmap.nav";

// Neither a nor b has the one-way flag, so the two targets give four links. The spawnflags on c
// give one node a flags value other than zero, which a round trip could lose.
std::string ThreeWaypoints() {
    return NavTest::Waypoint("a", -300, 0, "\"target\" \"b\"") + NavTest::Waypoint("b", 0, 0, "\"target\" \"c\"") +
           NavTest::Waypoint("c", 300, 0, "\"spawnflags\" \"4\"");
}

// Copies four bytes out, because a cast pointer into the string might be misaligned. The caller
// makes sure that at + 4 does not pass the end of the file.
int IntAt(const std::string &file, size_t at) {
    int v;
    memcpy(&v, file.data() + at, 4);
    return v;
}

// The size is a 12-byte header, 32 fixed bytes for the node, no links, a 4-byte route count and
// one 4-byte rank: 12 + 32 + 0 + 4 + 4 = 52. With no links the route count follows the edge count
// directly, at 44.
TEST_F(NavTest, AOneNodeGraphWritesTwelvePlusFortyBytes) {
    StartLevel(Waypoint("a", 0, 0, "\"spawnflags\" \"2\""), 4321);
    ASSERT_EQ(host.files.count(navFile), 1u);
    const std::string &file = host.files[navFile];
    ASSERT_EQ(file.size(), 52u);
    EXPECT_EQ(memcmp(file.data(), "2VNJ", 4), 0);
    EXPECT_EQ(IntAt(file, 4), 4321) << "the map checksum";
    EXPECT_EQ(IntAt(file, 8), 1);
    EXPECT_EQ(memcmp(file.data() + 12, "EDON", 4), 0);
    EXPECT_EQ(IntAt(file, 28), 2) << "the waypoint's spawnflags";
    EXPECT_EQ(IntAt(file, 32), 0) << "its id";
    EXPECT_EQ(IntAt(file, 40), 0) << "no edges";
    EXPECT_EQ(IntAt(file, 44), 1) << "one route entry";
    EXPECT_EQ(IntAt(file, 48), 0) << "itself at rank 0";
}

TEST_F(NavTest, TheNextStartReadsTheGraphAndDropsTheWaypoints) {
    StartLevel(ThreeWaypoints());
    ASSERT_EQ(host.files.count(navFile), 1u);
    // Both this and the string below are copies, since the next StartLevel replaces the graph and
    // may rewrite the stored file.
    const std::vector<navNode_t> built = navGraph;
    const std::string written = host.files[navFile];

    host.prints.clear();
    StartLevel(ThreeWaypoints());
    EXPECT_EQ(CountClass("waypoint"), 0);
    EXPECT_EQ(Prints("Navigation: 3 nodes, 4 links read from maps/navmap.nav"), 1);
    ASSERT_EQ(navGraph.size(), built.size());
    for (size_t i = 0; i < built.size(); i++) {
        // Compared without a tolerance: the file has to give back exactly the values that were
        // saved, not close ones.
        EXPECT_EQ(navGraph[i].origin[0], built[i].origin[0]);
        EXPECT_EQ(navGraph[i].origin[2], built[i].origin[2]);
        EXPECT_EQ(navGraph[i].flags, built[i].flags);
        EXPECT_EQ(navGraph[i].radius, built[i].radius);
        EXPECT_EQ(navGraph[i].routes, built[i].routes);
        // Has to stop the test on a mismatch, because the loop below indexes both edge lists by
        // the size of one.
        ASSERT_EQ(navGraph[i].edges.size(), built[i].edges.size());
        for (size_t e = 0; e < built[i].edges.size(); e++) {
            EXPECT_EQ(navGraph[i].edges[e].node, built[i].edges[e].node);
            EXPECT_EQ(navGraph[i].edges[e].cost, built[i].edges[e].cost);
        }
    }
    EXPECT_EQ(NAV_NextHop(0, 2, -1), 1);
    // The checksum is part of the image, so it must be the 77 that StartLevel passes by default,
    // or the bytes at offset 4 would differ.
    const std::vector<byte> image = NAV_FileImage(77);
    EXPECT_EQ(std::string(image.begin(), image.end()), written) << "read and written back, the same bytes";

    // The graph comes from the file: a level without waypoints still has it.
    StartLevel("");
    // The host and its files outlive each StartLevel, which replaces only the world. That is how
    // one start can read what an earlier one wrote.
    EXPECT_EQ(navGraph.size(), 3u);
}

TEST_F(NavTest, AFileOfAnotherMapVersionIsQuietlyReplaced) {
    StartLevel(ThreeWaypoints(), 77);
    host.prints.clear();
    // The stored file carries 77 and this start asks for 78. The single waypoint tells the two
    // sources apart: reading the old file would give three nodes, a rebuild gives one.
    StartLevel(Waypoint("only", 0, 0), 78);
    EXPECT_EQ(navGraph.size(), 1u) << "rebuilt from this version's waypoints";
    EXPECT_EQ(IntAt(host.files[navFile], 4), 78) << "and rewritten for it";
    EXPECT_EQ(Prints("NAV_ReadFile"), 0) << "an old file is no damage";
}

// A write that cannot be completed is reported, not taken as saved.
int ShortWrite(const void *, int length, fileHandle_t) { return length / 2; }

TEST_F(NavTest, AShortWriteIsReportedAsAFailedSave) {
    // Set before StartLevel, which hands the imports to the game. Returning half the length, 26
    // for a write of 52 bytes, stands for a disk that fills up midway.
    host.imports.WriteToFile = ShortWrite;
    StartLevel(Waypoint("a", 0, 0));
    EXPECT_EQ(Prints("Unable to save navigations data for map \"navmap\" (checksum:77)"), 1);
}

// ---- damaged files

void SetInt(std::vector<byte> &image, size_t at, int value) { memcpy(image.data() + at, &value, 4); }
void SetIntInString(std::string &file, size_t at, int value) { memcpy(file.data() + at, &value, 4); }

TEST_F(NavTest, DamagedFilesAreRefusedWithTheirReason) {
    // Two nodes, linked both ways: 12 header bytes, then 32 + 12 + 4 + 8 = 56 bytes per node.
    StartLevel(Waypoint("a", -100, 0, "\"target\" \"b\"") + Waypoint("b", 100, 0));
    // Offsets from the start of a node's record: 0 tag, 20 id, 28 edge count, 32 the first link's
    // target, 36 its cost, 44 the route count after that one link, 48 the first rank. Node 0
    // starts at 12 and node 1 at 68, so node 1's route count is at 112.
    const std::vector<byte> good = NAV_FileImage(77);
    ASSERT_EQ(good.size(), 12u + 2 * 56);
    const size_t node1 = 12 + 56;
    // Each case damages one field or the length and leaves the rest sound, so the reason can be
    // tied to that damage. Cutting to node1 + 36 = 104 bytes, for example, leaves 4 of the 12
    // bytes of node 1's link, while its edge count still says 1.
    struct Case {
        const char *why;
        std::function<void(std::vector<byte> &)> damage;
        // A part of the expected message, found anywhere in it; the shorter it is, the less the
        // case pins down.
        const char *reason;
    } cases[] = {
        { "empty file", [](std::vector<byte> &f) { f.clear(); }, "too short" },
        { "cut inside the header", [](std::vector<byte> &f) { f.resize(10); }, "too short" },
        { "another magic", [](std::vector<byte> &f) { SetInt(f, 0, 0x12345678); }, "no navigation file" },
        { "a negative node count", [](std::vector<byte> &f) { SetInt(f, 8, -1); }, "claims -1 nodes" },
        { "a node count the file cannot hold", [](std::vector<byte> &f) { SetInt(f, 8, 0x7fffffff); }, "claims" },
        { "one node more than written", [](std::vector<byte> &f) { SetInt(f, 8, 3); }, "claims 3 nodes" },
        { "a damaged tag", [=](std::vector<byte> &f) { f[node1] = 'X'; }, "damaged record at node 1" },
        { "an id out of order", [](std::vector<byte> &f) { SetInt(f, 12 + 20, 1); }, "gives node 0 the id 1" },
        { "an edge count beyond the file", [](std::vector<byte> &f) { SetInt(f, 12 + 28, 1000); }, "claims 1000 links" },
        { "a negative edge count", [](std::vector<byte> &f) { SetInt(f, 12 + 28, -5); }, "claims -5 links" },
        { "a link to a node that is not there", [](std::vector<byte> &f) { SetInt(f, 12 + 32, 2); },
          "links node 0 to node 2" },
        { "a link to a negative node", [](std::vector<byte> &f) { SetInt(f, 12 + 32, -1); }, "links node 0 to node -1" },
        { "a negative link cost", [](std::vector<byte> &f) { SetInt(f, 12 + 36, -9); }, "the cost -9" },
        { "a route table shorter than the graph", [](std::vector<byte> &f) { SetInt(f, 12 + 44, 1); },
          "route table of 1 entries" },
        { "a route table longer than the file", [](std::vector<byte> &f) { SetInt(f, node1 + 44, 1 << 28); },
          "route table of" },
        { "a route rank beyond the graph", [](std::vector<byte> &f) { SetInt(f, 12 + 48, 2); }, "route rank 2" },
        { "cut inside the last route table", [](std::vector<byte> &f) { f.resize(f.size() - 2); },
          "gives node 1 a route table of 2 entries" },
        { "cut inside the links", [=](std::vector<byte> &f) { f.resize(node1 + 36); }, "claims 1 links" },
        { "bytes after the last node", [](std::vector<byte> &f) { f.push_back(0); }, "1 bytes after" },
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so damage does not add up from one to the next.
        std::vector<byte> file = good;
        c.damage(file);
        // The reader gets exactly the file's bytes, so the sanitizer sees any read past them.
        std::unique_ptr<byte[]> exact(new byte[file.size() ? file.size() : 1]);
        memcpy(exact.get(), file.data(), file.size());
        char reason[128] = "";
        const vec3_t stale = { 0, 0, 0 };
        // Puts a node into the graph before each parse. Without it the check for an empty graph
        // would pass even if the reader left the old graph standing.
        NAV_AddNode(stale, 0, 0);
        // The checksum matches the image's own, so a refusal here cannot come from the map
        // version.
        EXPECT_EQ(NAV_ParseFile(exact.get(), file.size(), 77, reason, sizeof reason), 0) << c.why;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.why << ": " << reason;
        EXPECT_TRUE(navGraph.empty()) << c.why << ": a refused file leaves no graph";
    }
    char reason[128];
    // The undamaged image has to be accepted; otherwise a reader that refuses everything would
    // pass all the cases above.
    EXPECT_EQ(NAV_ParseFile(good.data(), good.size(), 77, reason, sizeof reason), 1);
    EXPECT_EQ(navGraph.size(), 2u);
}

TEST_F(NavTest, ADamagedFileAtLevelStartIsReportedAndRebuilt) {
    StartLevel(ThreeWaypoints());
    // A reference, so the change below lands in the host's stored file and not in a copy.
    std::string &file = host.files[navFile];
    SetIntInString(file, 12 + 32, 9);   // node 0 links to node 9 of 3
    host.prints.clear();
    StartLevel(ThreeWaypoints());
    EXPECT_EQ(Prints("^3NAV_ReadFile: maps/navmap.nav links node 0 to node 9 of 3; the graph is rebuilt"), 1);
    EXPECT_EQ(navGraph.size(), 3u);
    EXPECT_EQ(NAV_NextHop(0, 2, -1), 1);
    // The same offset held 9 before the start; 1 is node 0's link to b again.
    EXPECT_EQ(IntAt(host.files[navFile], 12 + 32), 1) << "the rewritten file is sound";
}

} // namespace
