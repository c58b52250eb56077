// The nav file "maps/<map>.nav": the finished graph with its route tables, cached next to the map
// and keyed by the map's checksum. The file comes from outside: every count, index and link is
// checked against the file's size and the node count before it is used, and a file that fails
// any check is treated as missing (the graph is rebuilt from the waypoints and the file rewritten).
#include "npc/npc_nav.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A file larger than this holds no graph a map could need (n x n route entries of 4096 nodes).
constexpr size_t NAV_FILE_LIMIT = 68u << 20;

void PutInt(std::vector<byte> &out, int value) {
    const unsigned v = unsigned(value);
    out.push_back(byte(v));
    out.push_back(byte(v >> 8));
    out.push_back(byte(v >> 16));
    out.push_back(byte(v >> 24));
}

void PutFloat(std::vector<byte> &out, float value) {
    int bits;
    memcpy(&bits, &value, sizeof bits);
    PutInt(out, bits);
}

// Reads little-endian values from the image; every read is checked against what is left.
struct reader_t {
    const byte *data;
    size_t length;
    size_t pos = 0;

    size_t Left() const { return length - pos; }
    bool Int(int *out) {
        if (Left() < 4)
            return false;
        const byte *p = data + pos;
        *out = int(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24);
        pos += 4;
        return true;
    }
    bool Float(float *out) {
        int bits;
        if (!Int(&bits))
            return false;
        memcpy(out, &bits, sizeof *out);
        return true;
    }
    bool Byte(byte *out) {
        if (Left() < 1)
            return false;
        *out = data[pos++];
        return true;
    }
    bool Skip(size_t n) {
        if (Left() < n)
            return false;
        pos += n;
        return true;
    }
};

int Refuse(char *reason, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int Refuse(char *reason, size_t size, const char *fmt, ...) {
    if (reason && size) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(reason, size, fmt, args);
        va_end(args);
    }
    navGraph.clear();
    return 0;
}

void FileName(const char *mapName, char out[MAX_QPATH]) { Com_sprintf(out, MAX_QPATH, "maps/%s.nav", mapName); }

} // namespace

std::vector<byte> NAV_FileImage(int checksum) {
    std::vector<byte> out;
    const int n = int(navGraph.size());
    PutInt(out, NAV_FILE_MAGIC);
    PutInt(out, checksum);
    PutInt(out, n);
    for (const navNode_t &node : navGraph) {
        PutInt(out, NAV_NODE_TAG);
        for (int i = 0; i < 3; i++)
            PutFloat(out, node.origin[i]);
        PutInt(out, node.flags);
        PutInt(out, node.id);
        PutInt(out, node.radius);
        PutInt(out, int(node.edges.size()));
        for (const navEdge_t &e : node.edges) {
            PutInt(out, e.node);
            PutInt(out, e.cost);
            out.push_back(e.flags);
            out.insert(out.end(), 3, 0);
        }
        PutInt(out, n);
        for (int i = 0; i < n; i++)
            PutInt(out, i < int(node.routes.size()) ? node.routes[i] : -1);
    }
    return out;
}

int NAV_ParseFile(const byte *data, size_t length, int checksum, char *reason, size_t reasonSize) {
    navGraph.clear();
    reader_t in{ data, length };
    int magic, fileChecksum, n;
    if (!in.Int(&magic) || !in.Int(&fileChecksum) || !in.Int(&n))
        return Refuse(reason, reasonSize, "is too short for its header");
    if (magic != NAV_FILE_MAGIC)
        return Refuse(reason, reasonSize, "is no navigation file");
    // A file of another version of the map is simply replaced, without a word.
    if (fileChecksum != checksum)
        return Refuse(reason, reasonSize, "%s", "");
    // Each node record holds at least its head and n route entries.
    if (n < 0 || (n > 0 && (size_t(n) > in.Left() / (NAV_NODE_HEAD + 4) ||
                            size_t(n) * (NAV_NODE_HEAD + 4 + 4 * size_t(n)) > in.Left())))
        return Refuse(reason, reasonSize, "claims %d nodes in %zu bytes", n, length);

    navGraph.resize(n);
    for (int i = 0; i < n; i++) {
        navNode_t &node = navGraph[i];
        int tag, edgeCount, routeCount;
        if (!in.Int(&tag) || tag != NAV_NODE_TAG)
            return Refuse(reason, reasonSize, "has a damaged record at node %d", i);
        if (!in.Float(&node.origin[0]) || !in.Float(&node.origin[1]) || !in.Float(&node.origin[2]) ||
            !in.Int(&node.flags) || !in.Int(&node.id) || !in.Int(&node.radius) || !in.Int(&edgeCount))
            return Refuse(reason, reasonSize, "ends inside node %d", i);
        if (node.id != i)
            return Refuse(reason, reasonSize, "gives node %d the id %d", i, node.id);
        if (edgeCount < 0 || size_t(edgeCount) > in.Left() / NAV_EDGE_SIZE)
            return Refuse(reason, reasonSize, "claims %d links at node %d", edgeCount, i);
        node.edges.resize(edgeCount);
        for (navEdge_t &e : node.edges) {
            if (!in.Int(&e.node) || !in.Int(&e.cost) || !in.Byte(&e.flags) || !in.Skip(3))
                return Refuse(reason, reasonSize, "ends inside the links of node %d", i);
            if (e.node < 0 || e.node >= n)
                return Refuse(reason, reasonSize, "links node %d to node %d of %d", i, e.node, n);
            if (e.cost < 0)
                return Refuse(reason, reasonSize, "gives a link of node %d the cost %d", i, e.cost);
        }
        node.edgeCount = edgeCount;
        if (!in.Int(&routeCount))
            return Refuse(reason, reasonSize, "ends inside node %d", i);
        // Every table is looked up by node index, so it must hold exactly one entry per node.
        if (routeCount != n || size_t(routeCount) > in.Left() / 4)
            return Refuse(reason, reasonSize, "gives node %d a route table of %d entries for %d nodes", i,
                          routeCount, n);
        node.routes.assign(routeCount, -1);
        for (int &rank : node.routes) {
            in.Int(&rank);
            if (rank < -1 || rank >= n)
                return Refuse(reason, reasonSize, "gives node %d a route rank %d of %d nodes", i, rank, n);
        }
    }
    if (in.Left() != 0)
        return Refuse(reason, reasonSize, "has %zu bytes after its last node", in.Left());
    return 1;
}

int NAV_ReadFile(const char *mapName, int checksum) {
    char name[MAX_QPATH];
    FileName(mapName, name);
    NAV_FreeGraph();   // a new level starts
    fileHandle_t f = 0;
    const int length = gameImports.OpenFile(name, &f, FS_READ);
    if (length < 0 || !f)
        return 0;
    if (size_t(length) > NAV_FILE_LIMIT) {
        gameImports.CloseFile(f);
        G_PrintToConsole("^3NAV_ReadFile: %s is too large (%d bytes); the graph is rebuilt\n", name, length);
        return 0;
    }
    std::vector<byte> data(size_t(length) + 1);
    const int got = length ? gameImports.ReadFromFile(data.data(), length, f) : 0;
    gameImports.CloseFile(f);
    if (got != length) {
        G_PrintToConsole("^3NAV_ReadFile: %s could not be read; the graph is rebuilt\n", name);
        return 0;
    }
    char reason[128];
    if (!NAV_ParseFile(data.data(), size_t(length), checksum, reason, sizeof reason)) {
        if (reason[0])
            G_PrintToConsole("^3NAV_ReadFile: %s %s; the graph is rebuilt\n", name, reason);
        return 0;
    }
    G_PrintToConsole("Navigation: %d nodes, %d links read from %s\n", int(navGraph.size()), NAV_EdgeTotal(), name);
    return 1;
}

int NAV_WriteFile(const char *mapName, int checksum) {
    char name[MAX_QPATH];
    FileName(mapName, name);
    const std::vector<byte> image = NAV_FileImage(checksum);
    fileHandle_t f = 0;
    gameImports.OpenFile(name, &f, FS_WRITE);
    if (!f)
        return 0;
    // A short write leaves a file the next start refuses; it is reported here, not taken as saved.
    const int written = gameImports.WriteToFile(image.data(), int(image.size()), f);
    gameImports.CloseFile(f);
    return written == int(image.size()) ? 1 : 0;
}
