// The frame-cost counts: the pixels a draw's triangles cover as the rasteriser sees them, cut
// at the clip volume and left out by their facing.
#include "renderer/vk/vk_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Column-major: window pixels to clip space (y down, depth passed through), as the 2-D views use.
void PixelOrtho(float m[16], float width, float height) {
    const float o[16] = { 2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1 };
    memcpy(m, o, sizeof(o));
}

// A perspective looking down +z: clip w is the point's z, depth 0 at z = 1 and 1 at z = 100.
void Perspective(float m[16]) {
    const float n = 1, f = 100;
    const float p[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -f * n / (f - n), 0 };
    memcpy(m, p, sizeof(p));
}

vkWorldVertex_t At(float x, float y, float z) { return vkWorldVertex_t{ { x, y, z }, {}, {}, {} }; }

TEST(RasterisedArea, CountsWhatTheClipVolumeKeepsAndItsFacingAllows) {
    float ortho[16], persp[16];
    PixelOrtho(ortho, 320, 240);
    Perspective(persp);
    struct Case {
        const float *m;
        std::vector<vkWorldVertex_t> v;
        VkCullModeFlags cull;
        double area;
        const char *why;
    } cases[] = {
        { ortho, { At(0, 0, 0.5f), At(0, 240, 0.5f), At(320, 240, 0.5f), At(320, 0, 0.5f) }, VK_CULL_MODE_NONE,
          320 * 240, "two triangles over the whole view cover each pixel once" },
        { ortho, { At(-320, 0, 0.5f), At(-320, 240, 0.5f), At(160, 240, 0.5f), At(160, 0, 0.5f) }, VK_CULL_MODE_NONE,
          160 * 240, "what lies left of the view is cut off" },
        { ortho, { At(0, 0, 1.5f), At(0, 240, 1.5f), At(320, 240, 1.5f), At(320, 0, 1.5f) }, VK_CULL_MODE_NONE, 0,
          "beyond the far plane nothing is drawn" },
        { ortho, { At(0, 0, 0.5f), At(0, 240, 0.5f), At(320, 240, 0.5f), At(320, 0, 0.5f) }, VK_CULL_MODE_BACK_BIT,
          320 * 240, "counter-clockwise on the screen faces the viewer and survives back-face culling" },
        { ortho, { At(0, 0, 0.5f), At(0, 240, 0.5f), At(320, 240, 0.5f), At(320, 0, 0.5f) }, VK_CULL_MODE_FRONT_BIT,
          0, "the same faces are left out by front-face culling" },
        { ortho, { At(0, 0, 0.5f), At(320, 0, 0.5f), At(320, 240, 0.5f), At(0, 240, 0.5f) }, VK_CULL_MODE_BACK_BIT, 0,
          "the other winding faces away" },
        { persp, { At(-1, -1, 2), At(-1, 1, 2), At(1, 1, 2), At(1, -1, 2) }, VK_CULL_MODE_NONE, 320 * 240 / 4.0,
          "a square at twice the near distance covers a quarter of the view" },
        { persp, { At(-1, -1, -2), At(-1, 1, -2), At(1, 1, -2), At(1, -1, -2) }, VK_CULL_MODE_NONE, 0,
          "behind the viewer nothing is drawn, though its projection would land in the view" },
        { persp, { At(-4, 0, 0.5f), At(-4, 0, 8), At(4, 0, 8), At(4, 0, 0.5f) }, VK_CULL_MODE_NONE, 0,
          "a floor seen exactly edge on covers nothing" },
        // The bottom edge lies before the near plane (z 0.5), the top one beyond it (z 2), both on
        // the rays at half the view's width and height: the near plane cuts it at y = 1/6.
        { persp, { At(-0.25f, -0.25f, 0.5f), At(-1, 1, 2), At(1, 1, 2), At(0.25f, -0.25f, 0.5f) }, VK_CULL_MODE_NONE,
          160 * 40, "what lies before the near plane is cut off, not projected through the viewer" },
    };
    const uint32_t quad[6] = { 0, 1, 2, 0, 2, 3 };
    for (const Case &c : cases) {
        const double area = vk_rasterised_area(c.m, 0, 0, 320, 240, c.cull, c.v.data(), uint32_t(c.v.size()), quad, 6);
        EXPECT_NEAR(area, c.area, 0.5) << c.why;
    }
}

TEST(RasterisedArea, MapsToItsViewportAndSkipsIndexesPastTheVertices) {
    float ortho[16];
    PixelOrtho(ortho, 2, 2);   // the view is 2 x 2 units, mapped to the viewport
    const vkWorldVertex_t v[4] = { At(0, 0, 0.5f), At(0, 2, 0.5f), At(2, 2, 0.5f), At(2, 0, 0.5f) };
    const uint32_t quad[6] = { 0, 1, 2, 0, 2, 3 };
    EXPECT_NEAR(vk_rasterised_area(ortho, 100, 50, 64, 32, VK_CULL_MODE_NONE, v, 4, quad, 6), 64 * 32, 0.01)
        << "the whole viewport, wherever it lies";
    const uint32_t damaged[6] = { 0, 1, 2, 0, 2, 7 };
    EXPECT_NEAR(vk_rasterised_area(ortho, 0, 0, 64, 32, VK_CULL_MODE_NONE, v, 4, damaged, 6), 64 * 32 / 2.0, 0.01)
        << "a triangle naming a vertex that does not exist counts nothing";
    EXPECT_NEAR(vk_rasterised_area(ortho, 0, 0, 64, 32, VK_CULL_MODE_NONE, v, 4, quad, 5), 64 * 32 / 2.0, 0.01)
        << "a trailing part of a triangle is no triangle";
    const vkViewport_t scissor{ 110, 40, 20, 100 };   // reaching past the viewport's top
    EXPECT_NEAR(vk_rasterised_area(ortho, 100, 50, 64, 32, VK_CULL_MODE_NONE, v, 4, quad, 6, scissor), 20 * 32, 0.01)
        << "only what the scissor leaves of the viewport";
}

}  // namespace
