// tools/mapbuild/mapbuild.h — builds IBSP version 46 maps from a description: brushes with a
// shader per side, curved-surface patches, entities, zones that give the leaves their cluster
// and area, and the pairs of clusters that cannot see each other.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mapbuild {

typedef std::array<float, 3> vec3;

struct Shader {
    std::string name;
    int contents = 1;       // CONTENTS_SOLID
    int surfaceFlags = 0;
    bool draw = true;       // false: its faces get no render surface (clip, portal, trigger brushes)
};

// One side of a convex brush: the points p inside satisfy dot(normal, p) <= dist.
struct Side {
    vec3 normal;
    float dist;
    std::string shader;
};

struct Brush {
    std::vector<Side> sides;
};

// A curved surface: width x height control points (both odd, at least 3), row after row.
struct Patch {
    std::string shader;
    int width = 3, height = 3;
    std::vector<vec3> points;
};

struct Entity {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<Brush> brushes;
    std::vector<Patch> patches;
};

// Every open leaf whose inside lies in the box gets the zone's cluster and area.
struct Zone {
    int cluster = 0;
    int area = 0;
    vec3 mins, maxs;
};

struct Description {
    std::vector<Shader> shaders;
    std::vector<Entity> entities;   // the first is the world ("worldspawn")
    std::vector<Zone> zones;        // none: one cluster and one area everywhere
    std::vector<std::pair<int, int>> hidden;   // cluster pairs that cannot see each other
};

// What a bad description or an impossible map gives.
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Brush BoxBrush(const vec3 &mins, const vec3 &maxs, const std::string &shader);

// Reads the text form (see README.md); throws BuildError with the line of the fault.
Description ParseDescription(const std::string &text);

// The map file. Throws BuildError.
std::vector<uint8_t> BuildMap(const Description &description);

} // namespace mapbuild
