// tools/sampleart/picture.h — an RGBA canvas with the few drawing strokes the sample pictures
// need, and the TGA encoding the renderer reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rgba_t {
    uint8_t r, g, b, a;
};

class picture_t {
public:
    picture_t(int width, int height);
    int width() const { return w; }
    int height() const { return h; }
    rgba_t At(int x, int y) const;

    void Put(int x, int y, rgba_t c);                     // replaces the pixel
    void Blend(int x, int y, rgba_t c, float coverage);   // paints over, by coverage 0..1
    void FillRect(int x, int y, int width, int height, rgba_t c);
    void VerticalGradient(rgba_t top, rgba_t bottom);
    void Disc(float cx, float cy, float radius, rgba_t c);                 // soft-edged
    void Ring(float cx, float cy, float radius, float thickness, rgba_t c);
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, rgba_t c);
    void Line(float x0, float y0, float x1, float y1, float thickness, rgba_t c);
    void MirrorX();
    void MirrorY();

    // Uncompressed 32-bit, rows top-down, the alpha in eight attribute bits.
    std::vector<uint8_t> EncodeTGA() const;

private:
    int w, h;
    std::vector<rgba_t> pixels;
};
