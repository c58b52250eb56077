// tests/fuzz/nav/fuzz_nav_seeds.cpp — writes nav files of a few small graphs (checksum 77) into
// the corpus folder: none, one node, a chain of three with its route tables, and a one-way pair.
// Usage: fuzz_nav_seeds CORPUS_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One link out of a node, where `node` is the index of the target in the same graph. The three
// ints go to the file in this order.
struct seedEdge {
    int node, cost, flags;
};
struct seedNode {
    float x, y, z;
    std::vector<seedEdge> edges;
    // One entry per node of the graph. The numbers used here fit hop counts from node j to the
    // node that owns the row: in the one-way pair, node 1's row has 1 at index 0, while node 0's
    // row has -1 at index 1 because node 1 has no edges.
    std::vector<int> routes;
};

// Copies the four bytes as they lie in memory, so the files take the byte order of the machine
// that writes them.
void Int(std::string &out, int32_t v) { out.append(reinterpret_cast<const char *>(&v), 4); }
void Float(std::string &out, float v) { out.append(reinterpret_cast<const char *>(&v), 4); }

// Builds the whole file in memory: 12 bytes of header, then for each node 32 fixed bytes, 12 per
// edge, a route count and 4 per route. Without nodes it is just the header, and the single node
// with one route comes to 12 + 32 + 4 + 4 = 52 bytes.
std::string NavFile(const std::vector<seedNode> &nodes) {
    std::string out;
    Int(out, 0x4a4e5632);
    // The fuzz target passes the same 77 to the reader, so the two must change together.
    Int(out, 77);
    Int(out, int(nodes.size()));
    for (size_t i = 0; i < nodes.size(); i++) {
        const seedNode &n = nodes[i];
        Int(out, 0x4e4f4445);
        Float(out, n.x);
        Float(out, n.y);
        Float(out, n.z);
        Int(out, 0);
        Int(out, int(i));
        Int(out, 64);
        Int(out, int(n.edges.size()));
        for (const seedEdge &e : n.edges) {
            Int(out, e.node);
            Int(out, e.cost);
            Int(out, e.flags);
        }
        Int(out, int(n.routes.size()));
        for (int r : n.routes)
            Int(out, r);
    }
    return out;
}

bool Write(const std::string &path, const std::string &data) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first so that it happens even after a short write, and a failed final flush
    // counts as failure too.
    return fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_nav_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<seedNode> none;
    const std::vector<seedNode> one = { { 0, 0, 24, {}, { 0 } } };
    const std::vector<seedNode> chain = {
        { -300, 0, 24, { { 1, 300, 0 } }, { 0, 1, 2 } },
        { 0, 0, 24, { { 0, 300, 0 }, { 2, 300, 1 } }, { 1, 0, 1 } },
        { 300, 0, 24, { { 1, 300, 1 } }, { 2, 1, 0 } },
    };
    const std::vector<seedNode> oneWay = {
        { 0, 0, 24, { { 1, 100, 0 } }, { 0, -1 } },
        { 100, 0, 24, {}, { 1, 0 } },
    };
    bool ok = Write(dir + "/none.nav", NavFile(none));
    // The write stands before `&& ok`, so one failed file doesn't keep the later ones from being
    // written; the exit code still reports it.
    ok = Write(dir + "/one.nav", NavFile(one)) && ok;
    ok = Write(dir + "/chain.nav", NavFile(chain)) && ok;
    ok = Write(dir + "/oneway.nav", NavFile(oneWay)) && ok;
    return ok ? 0 : 1;
}
