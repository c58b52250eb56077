// Drawing strokes of the sample pictures. Edges get a one-pixel coverage ramp so shapes scaled
// up by the menus do not look jagged.
#include "tools/sampleart/picture.h"

#include <algorithm>
#include <cmath>

// Paints onto a grid of pixels stored row by row from the top, which starts out all zero, so clear
// black, and packs it into a TGA file. Rectangles and gradients go through Put and replace what is
// there, while discs, rings, triangles and lines measure each pixel's distance to the shape and
// let Blend mix it in. Both drop positions off the canvas, so a shape may hang over an edge.
picture_t::picture_t(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height)) {}

rgba_t picture_t::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    return pixels[size_t(y) * size_t(w) + size_t(x)];
}

void picture_t::Put(int x, int y, rgba_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h)
        pixels[size_t(y) * size_t(w) + size_t(x)] = c;
}

// Source-over in straight alpha.
void picture_t::Blend(int x, int y, rgba_t c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0)
        return;
    rgba_t &d = pixels[size_t(y) * size_t(w) + size_t(x)];
    const float sa = float(c.a) / 255 * std::min(coverage, 1.0f);
    const float da = float(d.a) / 255;
    // The colours are weighted by alpha and divided by the result's alpha. Opaque red 200 at
    // coverage 0.5 over opaque black gives 100; over a clear pixel it stays 200, with alpha 128.
    const float oa = sa + da * (1 - sa);
    if (oa <= 0)
        return;
    auto mix = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((float(s) * sa + float(t) * da * (1 - sa)) / oa));
    };
    d = { mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), uint8_t(std::lround(oa * 255)) };
}

void picture_t::FillRect(int x, int y, int width, int height, rgba_t c) {
    for (int j = y; j < y + height; j++)
        for (int i = x; i < x + width; i++)
            Put(i, j, c);
}

void picture_t::VerticalGradient(rgba_t top, rgba_t bottom) {
    for (int y = 0; y < h; y++) {
        // The last row reaches the bottom colour exactly; a canvas one row high takes the top
        // colour, avoiding a division by zero.
        const float t = h > 1 ? float(y) / float(h - 1) : 0;
        auto lerp = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t)); };
        FillRect(0, y, w, 1, { lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a) });
    }
}

void picture_t::Disc(float cx, float cy, float radius, rgba_t c) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Distances run from pixel centres. With radius 10, coverage is 1 at distance 9.5, a
            // half at 10 and none from 10.5.
            Blend(x, y, c, radius + 0.5f - d);
        }
}

void picture_t::Ring(float cx, float cy, float radius, float thickness, rgba_t c) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float d = std::fabs(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - radius);
            Blend(x, y, c, thickness / 2 + 0.5f - d);
        }
}

void picture_t::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, rgba_t c) {
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        const float len = std::hypot(bx - ax, by - ay);
        return len > 0 ? ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len : 0.0f;
    };
    // The sign makes inside distances positive for either winding of the corners, so the smallest
    // of the three tells how deep a pixel lies.
    const float sign = edge(x0, y0, x1, y1, x2, y2) < 0 ? -1.0f : 1.0f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float d = std::min({ sign * edge(x0, y0, x1, y1, px, py), sign * edge(x1, y1, x2, y2, px, py),
                                       sign * edge(x2, y2, x0, y0, px, py) });
            Blend(x, y, c, d + 0.5f);
        }
}

void picture_t::Line(float x0, float y0, float x1, float y1, float thickness, rgba_t c) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // Clamping to the segment rounds the ends; a line of no length becomes a dot.
            const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0;
            const float d = std::hypot(px - t * dx, py - t * dy);
            Blend(x, y, c, thickness / 2 + 0.5f - d);
        }
}

void picture_t::MirrorX() {
    for (int y = 0; y < h; y++)
        std::reverse(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
}

void picture_t::MirrorY() {
    // Stopping at half the height keeps rows from being swapped back; an odd middle row stays put.
    for (int y = 0; y < h / 2; y++)
        std::swap_ranges(pixels.begin() + y * w, pixels.begin() + (y + 1) * w, pixels.begin() + (h - 1 - y) * w);
}

std::vector<uint8_t> picture_t::EncodeTGA() const {
    std::vector<uint8_t> out(18 + pixels.size() * 4);
    out[2] = 2;   // true colour, not packed
    // Sizes are low byte first: 300 is written as 44, 1.
    out[12] = uint8_t(w & 255);
    out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h & 255);
    out[15] = uint8_t(h >> 8);
    out[16] = 32;
    out[17] = 0x20 | 8;   // rows top-down, eight alpha bits
    size_t o = 18;
    for (const rgba_t &p : pixels) {
        // TGA stores blue first.
        out[o++] = p.b;
        out[o++] = p.g;
        out[o++] = p.r;
        out[o++] = p.a;
    }
    return out;
}
