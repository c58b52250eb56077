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
    bool fog = false;       // a world brush made with it is a fog volume; only its top face gets a surface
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

// Quads written as one triangle soup, as a compiler writes a model's faces into the map: each
// quad four corners in perimeter order, two triangles; a corner that quads share is written
// once, where the soup first meets it.
struct Soup {
    std::string shader;
    std::vector<std::array<vec3, 4>> quads;
};

// A light flare: a surface that is only a point, with the colour of its glow (0..1) and the way
// it shines (zero: every way).
struct Flare {
    std::string shader;
    vec3 origin{};
    vec3 color{1, 1, 1};
    vec3 normal{};
};

struct Entity {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<Brush> brushes;
    std::vector<Patch> patches;
    std::vector<Soup> soups;
    std::vector<Flare> flares;   // the world's only
};

// Every open leaf whose inside lies in the box gets the zone's cluster and area.
struct Zone {
    int cluster = 0;
    int area = 0;
    vec3 mins, maxs;
};

// Light for the grid points inside a box: colours 0..255 as the map stores them, and the
// direction towards the light.
struct LightVolume {
    vec3 mins, maxs;
    std::array<uint8_t, 3> ambient{}, directed{};
    vec3 direction{0, 0, 1};
};

struct Description {
    std::vector<Shader> shaders;
    std::vector<Entity> entities;   // the first is the world ("worldspawn")
    std::vector<Zone> zones;        // none: one cluster and one area everywhere
    std::vector<std::pair<int, int>> hidden;   // cluster pairs that cannot see each other
    // The light grid over the world model's bounds, spaced by the worldspawn's "gridsize" (or
    // 64 64 128): each point takes the first volume that holds it; a point none holds lies in
    // solid (all zero). Without volumes the map has no grid.
    std::vector<LightVolume> lights;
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
