// The sample map's surface pictures. The map builder repeats a picture every 128 units and lights
// every vertex fully, so each picture is a seamless 128 x 128 tile whose own shading is all the
// light a surface gets. Each surface keeps a colour of its own so a view of the map tells them apart.
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include <cmath>
#include <cstdlib>

namespace {

const int tile = 128;

// A small fixed grain so flat areas do not look painted; the same pattern every build.
int Grain(int x, int y) {
    unsigned n = unsigned(x) * 374761393u + unsigned(y) * 668265263u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return int((n >> 24) & 15) - 8;
}

uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

rgba_t Shade(rgba_t c, int delta) {
    return { Clamp(c.r + delta), Clamp(c.g + delta), Clamp(c.b + delta), c.a };
}

void AddGrain(picture_t &pic) {
    for (int y = 0; y < pic.height(); y++)
        for (int x = 0; x < pic.width(); x++)
            pic.Put(x, y, Shade(pic.At(x, y), Grain(x, y)));
}

// Floor: warm brown flagstones, four to a tile, with dark joints.
picture_t Art_Floor() {
    picture_t pic(tile, tile);
    const rgba_t stone = { 150, 105, 60, 255 }, joint = { 70, 48, 28, 255 };
    pic.FillRect(0, 0, tile, tile, stone);
    for (int i = 0; i < tile; i += 64) {
        pic.FillRect(i, 0, 3, tile, joint);
        pic.FillRect(0, i, tile, 3, joint);
    }
    pic.FillRect(64 + 3, 64 + 3, 61, 61, Shade(stone, -14));   // one stone in four a shade darker
    pic.FillRect(3, 3, 61, 61, Shade(stone, 10));
    AddGrain(pic);
    return pic;
}

// Wall: slate-blue bricks in running bond.
picture_t Art_Wall() {
    picture_t pic(tile, tile);
    const rgba_t brick = { 85, 100, 145, 255 }, mortar = { 45, 50, 70, 255 };
    pic.FillRect(0, 0, tile, tile, mortar);
    for (int row = 0; row < tile / 32; row++) {
        const int shift = row % 2 ? 32 : 0;
        for (int col = -1; col < tile / 64 + 1; col++)
            pic.FillRect(col * 64 + shift + 2, row * 32 + 2, 60, 28, Shade(brick, (row + col) % 3 * 8 - 8));
    }
    AddGrain(pic);
    return pic;
}

// Steps: yellow and dark treads, striped across so each step shows its edge.
picture_t Art_Step() {
    picture_t pic(tile, tile);
    const rgba_t yellow = { 210, 180, 50, 255 }, dark = { 60, 55, 40, 255 };
    for (int y = 0; y < tile; y++)
        for (int x = 0; x < tile; x++)
            pic.Put(x, y, ((x + y) / 16) % 2 ? dark : yellow);
    AddGrain(pic);
    return pic;
}

// Door: a red panel with a lighter frame and rivets.
picture_t Art_Door() {
    picture_t pic(tile, tile);
    const rgba_t frame = { 200, 70, 60, 255 }, panel = { 140, 30, 30, 255 }, rivet = { 220, 210, 190, 255 };
    pic.FillRect(0, 0, tile, tile, frame);
    pic.FillRect(10, 10, tile - 20, tile - 20, panel);
    for (int i = 0; i < 4; i++) {
        const float p = 20 + float(i) * 29.3f;
        pic.Disc(p, 5, 2.5f, rivet);
        pic.Disc(p, float(tile) - 5, 2.5f, rivet);
    }
    AddGrain(pic);
    return pic;
}

// Water: blue-green with soft bands of ripple; the bands are whole waves so the tile is seamless.
picture_t Art_Water() {
    picture_t pic(tile, tile);
    const float pi = 3.14159265f;
    for (int y = 0; y < tile; y++)
        for (int x = 0; x < tile; x++) {
            const float u = float(x) / tile * 2 * pi, v = float(y) / tile * 2 * pi;
            const float wave = std::sin(u * 2 + std::sin(v) * 1.5f) * 0.5f + std::sin(v * 3) * 0.5f;
            pic.Put(x, y, { Clamp(int(20 + 15 * wave)), Clamp(int(110 + 30 * wave)), Clamp(int(150 + 35 * wave)), 255 });
        }
    return pic;
}

// Sky: a plain gradient, pale at the top of the tile to deep blue at its foot.
picture_t Art_Sky() {
    picture_t pic(tile, tile);
    pic.VerticalGradient({ 150, 190, 235, 255 }, { 60, 100, 180, 255 });
    return pic;
}

// Flame: a soft orange glow on black, drawn added over what lies behind it by its shader, so
// the black adds nothing; its shader turns the quads to the viewer.
picture_t Art_Flame() {
    picture_t pic(64, 64);
    pic.FillRect(0, 0, 64, 64, { 0, 0, 0, 255 });
    pic.Disc(32, 36, 26, { 200, 70, 10, 255 });
    pic.Disc(32, 38, 16, { 255, 160, 40, 255 });
    pic.Disc(32, 40, 7, { 255, 240, 170, 255 });
    return pic;
}

// Grate: grey bars, 8 wide on a 32 grid, with see-through holes between them that its shader's
// alpha test keeps out of the picture.
picture_t Art_Grate() {
    picture_t pic(tile, tile);
    const rgba_t bar = { 120, 125, 130, 255 };
    pic.FillRect(0, 0, tile, tile, { 0, 0, 0, 0 });
    for (int i = 0; i < tile; i += 32) {
        pic.FillRect(i, 0, 8, tile, bar);
        pic.FillRect(0, i, tile, 8, Shade(bar, -20));
    }
    return pic;
}

// Conduit: a dark channel with one bright cyan band across it, which its shader scrolls.
picture_t Art_Conduit() {
    picture_t pic(tile, tile);
    pic.FillRect(0, 0, tile, tile, { 20, 30, 40, 255 });
    for (int y = 0; y < 24; y++) {
        const int glow = 255 - std::abs(y - 12) * 16;
        pic.FillRect(0, 52 + y, tile, 1, { Clamp(glow / 4), Clamp(glow), Clamp(glow), 255 });
    }
    AddGrain(pic);
    return pic;
}

// Beacon: a signal lamp's glass, lit red in one picture and dark in the other; its shader shows
// them in turn, so a beacon blinks. The map repeats a picture every 128 units and a beacon is
// far smaller, so the glass is one colour throughout and any part of it tells lit from dark.
picture_t Art_Beacon(bool lit) {
    picture_t pic(64, 64);
    pic.FillRect(0, 0, 64, 64, lit ? rgba_t{ 235, 30, 30, 255 } : rgba_t{ 60, 18, 12, 255 });
    AddGrain(pic);
    return pic;
}

picture_t Art_BeaconLit() { return Art_Beacon(true); }
picture_t Art_BeaconDark() { return Art_Beacon(false); }

} // namespace

std::vector<sampleFile_t> SampleArt_MapTextures() {
    struct mapTexture_t {
        const char *path;
        picture_t (*draw)();
    };
    const mapTexture_t textures[] = {
        { "textures/kvsample/floor.tga", Art_Floor }, { "textures/kvsample/wall.tga", Art_Wall },
        { "textures/kvsample/step.tga", Art_Step },   { "textures/kvsample/door.tga", Art_Door },
        { "textures/kvsample/water.tga", Art_Water }, { "textures/kvsample/sky.tga", Art_Sky },
        { "textures/kvsample/flame.tga", Art_Flame }, { "textures/kvsample/grate.tga", Art_Grate },
        { "textures/kvsample/conduit.tga", Art_Conduit }, { "textures/kvsample/beacon1.tga", Art_BeaconLit },
        { "textures/kvsample/beacon2.tga", Art_BeaconDark },
    };
    std::vector<sampleFile_t> files;
    for (const mapTexture_t &t : textures)
        files.push_back({ t.path, t.draw().EncodeTGA() });
    return files;
}
