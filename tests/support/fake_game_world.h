// tests/support/fake_game_world.h — real collision for game tests: the fake host's trace,
// contents, link and box-query slots served by the collision model over a map built in code, with
// the linked entities' boxes clipped as the host clips them.
#pragma once
#include "tests/support/fake_game_host.h"
#include "tools/mapbuild/mapbuild.h"

class FakeGameWorld {
public:
    // Builds and loads the map and takes over the host's world slots; call before GetGameAPI.
    FakeGameWorld(FakeGameHost &host, const mapbuild::Description &map);
    ~FakeGameWorld();

    // A floor slab from (-size, -size, -16) to (size, size, 0), a sky ceiling at z = 512 and walls.
    static mapbuild::Description FlatRoom(float size = 1024);
};
