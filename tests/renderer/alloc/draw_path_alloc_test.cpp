// The draw path allocates nothing of its own once its lists have grown: a second frame of the
// same scene (world batches, a fogged floor, a model, sprites, a polygon and the sky) builds its
// whole command list without one call of operator new.
#include "../front/front_fixture.h"

#include "renderer/tr_local.h"
#include "tools/mapbuild/mapbuild.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

namespace {

std::atomic<bool> counting{ false };
std::atomic<long> allocations{ 0 };

void Count() {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

void *Allocate(size_t size) {
    Count();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *AllocateAligned(size_t size, std::align_val_t align) {
    Count();
    const size_t a = std::max(size_t(align), sizeof(void *));
    if (void *p = std::aligned_alloc(a, (std::max<size_t>(size, 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

}   // namespace

// Every form, so whatever the program or its libraries allocate is paired with its own free.
void *operator new(size_t size) { return Allocate(size); }
void *operator new[](size_t size) { return Allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void *operator new(size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void *operator new[](size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { std::free(p); }

// The driver keeps a few allocations for the life of the process; only those are suppressed.
extern "C" const char *__lsan_default_options() {
    return "suppressions=" KV_SOURCE_DIR "/tests/renderer/vk/lsan.supp:print_suppressions=0";
}

namespace front {
namespace {

// A room with a sky for a ceiling, a fog over one half and boxes standing in it.
std::vector<uint8_t> SkyRoom() {
    using namespace mapbuild;
    Description d;
    d.shaders = { { "textures/test/white" }, { "textures/test/sky", 1, SHADER_SURF_SKY }, { "textures/test/fog", 0x40, 0, false, true } };
    Entity world;
    world.keys = { { "classname", "worldspawn" } };
    const char *white = "textures/test/white";
    world.brushes = {
        BoxBrush({ -528, -528, -16 }, { 528, 528, 0 }, white),   BoxBrush({ -528, -528, 256 }, { 528, 528, 272 }, "textures/test/sky"),
        BoxBrush({ -528, -528, 0 }, { -512, 528, 256 }, white),  BoxBrush({ 512, -528, 0 }, { 528, 528, 256 }, white),
        BoxBrush({ -512, -528, 0 }, { 512, -512, 256 }, white),  BoxBrush({ -512, 512, 0 }, { 512, 528, 256 }, white),
        BoxBrush({ 200, -40, 0 }, { 280, 40, 80 }, white),        BoxBrush({ 200, 100, 0 }, { 280, 180, 120 }, white),
        BoxBrush({ 0, -512, 0 }, { 512, 512, 48 }, "textures/test/fog"),
    };
    d.entities.push_back(world);
    return BuildMap(d);
}

class DrawPathAllocations : public FrontWindowTest {};

TEST_F(DrawPathAllocations, ASecondFrameOfTheSameSceneAllocatesNothing) {
    HomeFile("maps/skyroom.bsp", SkyRoom());
    HomeFile("textures/test/white.tga", SolidTga(8, 8, 200, 200, 200));
    for (const char *side : { "rt", "bk", "lf", "ft", "up", "dn" })
        HomeFile(std::string("env/test_") + side + ".tga", SolidTga(8, 8, 90, 140, 230));
    HomeFile("gfx/dot.tga", SolidTga(4, 4, 0, 255, 0));
    HomeText("scripts/room.shader",
             "textures/test/sky\n{\n  surfaceparm sky\n  skyParms env/test 256 -\n"
             "  {\n    map gfx/dot.tga\n    blendFunc add\n    tcMod scroll 0.1 0\n  }\n}\n"
             "textures/test/fog\n{\n  surfaceparm fog\n  fogParms ( 1 0.5 0 ) 200\n}\n");
    Start();
    re->RE_LoadWorldMap("maps/skyroom.bsp");
    const int dot = re->RE_RegisterShaderMipped("gfx/dot");
    re->RE_FinishRegistration();

    sceneView_t view = ViewAlongX(-400, 64);
    auto frame = [&](int time) {
        view.time = time;
        re->RE_BeginFrame(0);
        for (int i = 0; i < 3; i++) {
            renderRefEntity sprite{};
            sprite.reType = RSHAPE_SPRITE;
            VectorSet(sprite.origin, 100.0f + 60 * i, 0, 60);
            sprite.customShader = dot;
            memset(sprite.shaderRGBA, 255, 4);
            sprite.shapeParams[1] = 16;
            re->RE_AddRefEntityToScene(&sprite, qfalse);
        }
        polyVert corners[4]{};
        const float at[4][2] = { { 0, -20 }, { 0, 20 }, { 40, 20 }, { 40, -20 } };
        for (int i = 0; i < 4; i++) {
            VectorSet(corners[i].xyz, 150, at[i][0] - 10, at[i][1] + 60);
            memset(corners[i].modulate, 255, 4);
        }
        re->RE_AddPolyToScene(dot, 4, corners, 1);
        re->R_RenderScene(&view);
    };
    // Two frames to grow every list; the third is counted up to its finished command list.
    for (int time : { 1000, 1050 }) {
        frame(time);
        re->RE_FinishFrame(nullptr, nullptr);
    }
    allocations = 0;
    counting = true;
    frame(1100);
    counting = false;
    EXPECT_GT(tr.cmds->commands.size(), 4u) << "the scene was drawn";
    EXPECT_EQ(allocations.load(), 0) << "allocations while the frame's scene was drawn";
    re->RE_FinishFrame(nullptr, nullptr);
}

}   // namespace
}   // namespace front
