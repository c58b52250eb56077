// tests/fuzz/cm/fuzz_cm_seeds.cpp — writes the fuzzer's seed maps into a folder.
#include "tools/mapbuild/mapbuild.h"

#include <cstdio>
#include <string>

using namespace mapbuild;

namespace {

// Both flags only add to the same base room, so the four combinations differ just by the patch and
// the zone extras. Entity 0 is the world and entity 1 the door.
Description Room(bool withPatch, bool withZones) {
    Description d;
    // The brushes, patch and flare below refer to these by name, so a name used there must be
    // listed here or pushed later, as "fog" is.
    d.shaders = {{"wall", 1, 0, true}, {"water", 0x20, 0, false}, {"ice", 1, 2, true}, {"portal", 0x8000, 0, false}};
    Entity world;
    world.keys = {{"classname", "worldspawn"}};
    world.brushes.push_back(BoxBrush({-256, -256, -16}, {256, 256, 0}, "wall"));
    world.brushes.push_back(BoxBrush({-256, -256, 0}, {-240, 256, 128}, "wall"));
    // This wall and the next leave a gap from y -32 to 32, which the "portal" brush fills exactly.
    world.brushes.push_back(BoxBrush({0, -256, 0}, {16, -32, 128}, "wall"));
    world.brushes.push_back(BoxBrush({0, 32, 0}, {16, 256, 128}, "wall"));
    world.brushes.push_back(BoxBrush({0, -32, 0}, {16, 32, 128}, "portal"));
    world.brushes.push_back(BoxBrush({100, 100, 0}, {200, 200, 48}, "water"));
    Brush ramp;
    // Each side is a normal, a distance and a shader, with the solid where normal · point <=
    // distance. The last side gives z <= x + 200, so the top climbs from 0 at x = -200 to 100 at x
    // = -100.
    ramp.sides = {{{0, 0, -1}, 0, "wall"}, {{-1, 0, 0}, 200, "wall"}, {{1, 0, 0}, -100, "wall"},
                  {{0, -1, 0}, 200, "wall"}, {{0, 1, 0}, -100, "ice"}, {{-1, 0, 1}, 200, "ice"}};
    world.brushes.push_back(ramp);
    if (withPatch) {
        Patch p;
        p.shader = "wall";
        // Nine points, row by row: x runs -200, -150, -100 and the middle column is raised to 64,
        // which makes an arch.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                p.points.push_back({float(-200 + 50 * c), float(50 + 50 * r), c == 1 ? 64.0f : 0.0f});
        world.patches.push_back(p);
    }
    // The entity is copied in, so the world must be complete by now; later additions have to go
    // through d.entities[0].
    d.entities.push_back(world);
    Entity door;
    door.keys = {{"classname", "func_door"}};
    // Brushes outside the world entity give the map a model of its own besides the world's.
    door.brushes.push_back(BoxBrush({0, -4, 0}, {64, 4, 96}, "wall"));
    d.entities.push_back(door);
    if (withZones) {
        // The renderer's loader reads these too: a fog volume (the fuzz target's "fog" shader),
        // a light flare and a light grid.
        d.shaders.push_back({"fog", 0x40, 0, true, true});
        d.entities[0].brushes.push_back(BoxBrush({-200, -200, 0}, {-100, -100, 64}, "fog"));
        d.entities[0].flares.push_back({"wall", {-60, 0, 64}, {1, 0.8f, 0.5f}, {1, 0, 0}});
        d.lights = {{{-300, -300, -300}, {300, 300, 300}, {20, 20, 20}, {40, 30, 10}, {1, 0, 1}}};
        // The two zones meet at x = 0, the face of the dividing wall, and the pair below names
        // them by index.
        d.zones = {{0, 0, {-256, -256, -16}, {0, 256, 128}}, {1, 1, {0, -256, -16}, {256, 256, 128}}};
        d.hidden = {{0, 1}};
    }
    return d;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_cm_seeds <folder>\n");
        return 2;
    }
    const Description seeds[] = {Room(false, false), Room(true, false), Room(false, true), Room(true, true)};
    int n = 0;
    for (const Description &d : seeds) {
        std::vector<uint8_t> map = BuildMap(d);
        std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".bsp";
        FILE *f = fopen(path.c_str(), "wb");
        // A short write counts as a failure too, and the first failure ends the run, leaving the
        // seeds already written.
        if (!f || fwrite(map.data(), 1, map.size(), f) != map.size()) {
            fprintf(stderr, "fuzz_cm_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        fclose(f);
    }
    return 0;
}
