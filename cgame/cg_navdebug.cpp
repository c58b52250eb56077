// The debug pictures of the navigation graph: points, links and combat points, each an effect
// primitive living 100 ms, so the navigation code draws them again every frame it wants them.
#include "cgame/cg_screens.h"
#include "fx/fx_public.h"
#include "game/g_cgame.h"

#include <iterator>

namespace {

enum { NAV_DEBUG_LIFE = 100 };

struct navPointLook_t {
    vec3_t colour;   // 0 .. 1
    float size;
};
const navPointLook_t navPointLooks[] = {
    { { 1, 0, 0 }, 16 },   // 0: a plain node
    { { 0, 0, 1 }, 32 },   // 1: the test start
    { { 0, 1, 0 }, 32 },   // 2: the test goal
    { { 1, 1, 0 }, 16 },   // 3: reference tags
};
const navPointLook_t otherPointLook = { { 1, 1, 1 }, 16 };

struct navLinkLook_t {
    vec3_t colour;
    const char *shader;
    float textureScale;
    float alpha;
};
const navLinkLook_t navLinkLooks[] = {
    { { 1, 1, 1 }, "gfx/misc/nav_line", 8, 0.5f },    // 0: a link
    { { 1, 1, 1 }, "gfx/misc/nav_arrow", 4, 1 },      // 1: a route
    { { 1, 0, 0 }, "gfx/misc/nav_line", 8, 0.5f },    // 2: a blocked link
};

void Sprite(const vec3_t point, const vec3_t colour, float size, const char *shader) {
    fxCalls.FX_CreateSpriteEx(point, nullptr, nullptr, colour, colour, cgi_LoadShader(shader), size, 0, 1, 1, 0, 0,
                              NAV_DEBUG_LIFE, 0);
}

} // namespace

void CG_DebugNavPoint(const vec3_t point, int kind) {
    const navPointLook_t &look = kind >= 0 && kind < int(std::size(navPointLooks)) ? navPointLooks[kind]
                                                                                 : otherPointLook;
    Sprite(point, look.colour, look.size, "gfx/misc/nav_node");
}

void CG_DebugNavLink(const vec3_t from, const vec3_t to, int kind) {
    if (kind < 0 || kind >= int(std::size(navLinkLooks)))
        return;
    const navLinkLook_t &look = navLinkLooks[kind];
    fxCalls.FX_CreateLineEx(from, to, look.colour, look.colour, cgi_LoadShader(look.shader), 0, look.textureScale, 4, 0,
                            look.alpha, look.alpha, NAV_DEBUG_LIFE);
}

void CG_DebugCombatPoint(const vec3_t point) {
    static const vec3_t cyan = { 0, 1, 1 };
    Sprite(point, cyan, 8, "gfx/misc/nav_cpoint");
}

int CG_FrameTimeRunning() { return cg.frametime > 0 ? 1 : 0; }
