// The sample menu pictures. Menus tint most of their pictures with the colour table, so bars,
// corners and circles are white shapes on a clear ground; only backgrounds, the star chart and
// the emblems carry colours of their own.
#include "tools/sampleart/picture.h"
#include "tools/sampleart/sampleart.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const rgba_t white = { 255, 255, 255, 255 };
const float pi = 3.14159265f;

// An elbow of the frame: a vertical bar `across` wide meeting a horizontal bar `thick` high in
// the lower left, with a rounded outside and a small fillet inside. The other corners mirror it.
picture_t Art_Elbow(bool upper, bool right, int across, int thick) {
    picture_t pic(128, 64);
    const int w = pic.width(), h = pic.height();
    const float outer = float(std::min(across, h / 2));
    const float inner = 6;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            bool in = x < across || y >= h - thick;
            if (px < outer && py > float(h) - outer && std::hypot(px - outer, py - (float(h) - outer)) > outer)
                in = false;
            const float fx = float(across) + inner, fy = float(h - thick) - inner;
            if (px >= float(across) && px < fx && py >= fy && py < float(h - thick) && std::hypot(px - fx, py - fy) > inner)
                in = true;
            if (in)
                pic.Put(x, y, white);
        }
    if (upper)
        pic.MirrorY();
    if (right)
        pic.MirrorX();
    return pic;
}

picture_t Art_Solid(int w, int h) {
    picture_t pic(w, h);
    pic.FillRect(0, 0, w, h, white);
    return pic;
}

// A button bar: white with a lighter top edge and a darker foot, so the tint keeps some depth.
picture_t Art_Bar() {
    picture_t pic(128, 32);
    pic.VerticalGradient({ 255, 255, 255, 255 }, { 200, 200, 200, 255 });
    pic.FillRect(0, 0, 128, 2, { 255, 255, 255, 255 });
    return pic;
}

picture_t Art_RoundedBar(int w, int h) {
    picture_t pic(w, h);
    const float r = float(h) / 2;
    pic.Disc(r, r, r - 0.5f, white);
    pic.Disc(float(w) - r, r, r - 0.5f, white);
    pic.FillRect(int(r), 0, w - 2 * int(r), h, white);
    return pic;
}

picture_t Art_HalfRoundLeft() {
    picture_t pic(32, 32);
    pic.Disc(32, 16, 15.5f, white);
    return pic;
}

picture_t Art_DiscPicture(int size, float radius) {
    picture_t pic(size, size);
    pic.Disc(float(size) / 2, float(size) / 2, radius, white);
    return pic;
}

picture_t Art_RingPicture(int size, float radius, float thickness) {
    picture_t pic(size, size);
    pic.Ring(float(size) / 2, float(size) / 2, radius, thickness, white);
    return pic;
}

picture_t Art_Arrow(bool right) {
    picture_t pic(16, 16);
    pic.Triangle(3, 2, 3, 14, 14, 8, white);
    if (!right)
        pic.MirrorX();
    return pic;
}

// The pointer: a dark-edged white arrow whose tip is the picture's top left.
picture_t Art_Cursor() {
    picture_t pic(32, 32);
    pic.Triangle(0, 0, 0, 24, 17, 17, { 0, 0, 0, 255 });
    pic.Triangle(2, 4, 2, 19, 12, 15, white);
    pic.Line(6, 14, 12, 26, 4, { 0, 0, 0, 255 });
    pic.Line(6, 14, 11, 24, 2, white);
    return pic;
}

picture_t Art_MonitorBar() {
    picture_t pic(128, 16);
    pic.FillRect(0, 6, 128, 4, white);
    for (int x = 0; x < 128; x += 8)
        pic.FillRect(x, x % 32 == 0 ? 0 : 3, 2, x % 32 == 0 ? 16 : 10, white);
    return pic;
}

picture_t Art_Switch(bool on) {
    picture_t pic(32, 16);
    pic.Ring(8, 8, 6.5f, 1.5f, white);
    pic.Ring(24, 8, 6.5f, 1.5f, white);
    pic.FillRect(8, 1, 16, 2, white);
    pic.FillRect(8, 13, 16, 2, white);
    pic.Disc(on ? 24.0f : 8.0f, 8, 5, white);
    return pic;
}

// The deep-space backdrop of the loading screen and the console: a blue fall to black with a
// faint chart grid and a scatter of stars from a fixed seed.
picture_t Art_Backdrop(rgba_t top, rgba_t bottom, rgba_t grid) {
    picture_t pic(256, 256);
    pic.VerticalGradient(top, bottom);
    for (int i = 0; i < 256; i += 32) {
        for (int j = 0; j < 256; j++) {
            pic.Blend(i, j, grid, 1);
            pic.Blend(j, i, grid, 1);
        }
    }
    unsigned seed = 12345;
    for (int i = 0; i < 90; i++) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % 256);
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % 256);
        pic.Blend(x, y, { 230, 230, 255, 255 }, float((seed >> 4) % 100) / 100);
    }
    return pic;
}

// The star chart: rings and quadrant lines over a dark disc, with the seven systems marked.
picture_t Art_StarChart() {
    picture_t pic(256, 256);
    pic.Disc(128, 128, 126, { 10, 16, 40, 255 });
    const rgba_t line = { 90, 120, 200, 255 };
    for (float r : { 30.0f, 62.0f, 94.0f, 124.0f })
        pic.Ring(128, 128, r, 1.2f, line);
    pic.Line(128, 4, 128, 252, 1.2f, line);
    pic.Line(4, 128, 252, 128, 1.2f, line);
    const struct { float x, y; rgba_t c; } systems[] = {
        { 70, 60, { 255, 200, 90, 255 } },  { 180, 52, { 140, 220, 255, 255 } }, { 205, 150, { 255, 120, 90, 255 } },
        { 150, 200, { 180, 255, 160, 255 } }, { 60, 180, { 230, 150, 255, 255 } }, { 100, 110, { 255, 255, 200, 255 } },
        { 160, 100, { 255, 170, 200, 255 } },
    };
    for (const auto &s : systems) {
        pic.Disc(s.x, s.y, 4, s.c);
        pic.Ring(s.x, s.y, 8, 1, s.c);
    }
    return pic;
}

// A system emblem: a coloured disc with a ring and spokes; each emblem differs in colour and
// in its number of spokes.
picture_t Art_Emblem(rgba_t c, int spokes) {
    picture_t pic(64, 64);
    pic.Disc(32, 32, 14, c);
    pic.Ring(32, 32, 24, 3, c);
    for (int i = 0; i < spokes; i++) {
        const float a = 2 * pi * float(i) / float(spokes);
        pic.Line(32 + 14 * std::cos(a), 32 + 14 * std::sin(a), 32 + 30 * std::cos(a), 32 + 30 * std::sin(a), 2, c);
    }
    return pic;
}

// The welcome emblem: nested rings round a bright core, with a sweep across.
picture_t Art_WelcomeEmblem() {
    picture_t pic(256, 256);
    pic.Disc(128, 128, 118, { 20, 30, 70, 200 });
    pic.Ring(128, 128, 112, 6, { 120, 150, 255, 255 });
    pic.Ring(128, 128, 86, 3, { 200, 160, 255, 255 });
    pic.Disc(128, 128, 40, { 255, 210, 120, 255 });
    pic.Ring(128, 128, 56, 2, { 255, 210, 120, 255 });
    pic.Line(20, 170, 236, 86, 8, { 255, 140, 60, 220 });
    return pic;
}

picture_t Art_WarpCore() {
    picture_t pic(32, 128);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 32; x++) {
            const float edge = 1 - std::fabs(float(x) + 0.5f - 16) / 16;
            const float band = 0.6f + 0.4f * std::sin(float(y) * pi / 16);
            pic.Blend(x, y, white, edge * band);
        }
    return pic;
}

picture_t Art_Swoosh() {
    picture_t pic(128, 32);
    for (int x = 0; x < 128; x++) {
        const float t = float(x) / 127;
        const float y = 28 - 22 * std::sin(t * pi / 2);
        pic.Line(float(x), y, float(x) + 1, y, 3, white);
    }
    return pic;
}

picture_t Art_Bracket() {
    picture_t pic(64, 256);
    pic.FillRect(40, 8, 6, 240, white);
    pic.FillRect(8, 8, 38, 6, white);
    pic.FillRect(8, 242, 38, 6, white);
    return pic;
}

// The breakout of the player's suit: a figure in dark blue-grey with lighter seams, on a clear
// ground, wide enough for the eight parts the in-game menu lays over it.
picture_t Art_Suit() {
    picture_t pic(512, 256);
    const rgba_t body = { 70, 84, 110, 255 }, seam = { 140, 160, 200, 255 };
    pic.Disc(80, 30, 20, body);                     // helmet
    pic.FillRect(40, 52, 90, 100, body);            // torso
    pic.FillRect(10, 56, 26, 80, body);             // arms
    pic.FillRect(134, 56, 26, 80, body);
    pic.FillRect(44, 152, 34, 90, body);            // legs
    pic.FillRect(92, 152, 34, 90, body);
    pic.FillRect(240, 80, 70, 70, body);            // the pack, shown beside the figure
    pic.Line(85, 52, 85, 152, 2, seam);
    pic.Line(40, 100, 130, 100, 2, seam);
    pic.Line(240, 115, 310, 115, 2, seam);
    pic.Ring(80, 30, 20, 2, seam);
    return pic;
}

// A suit part, tinted by the menu: a white plate with a darker rim.
picture_t Art_Part(int w, int h) {
    picture_t pic(w, h);
    pic.FillRect(0, 0, w, h, { 160, 160, 160, 255 });
    pic.FillRect(2, 2, w - 4, h - 4, white);
    return pic;
}

// A leader from a label to its part: a thin diagonal ending in a dot.
picture_t Art_Leader(int w, int h) {
    picture_t pic(w, h);
    pic.Line(1, 1, float(w) - 3, float(h) - 3, 1.5f, white);
    pic.Disc(float(w) - 3, float(h) - 3, 2.5f, white);
    return pic;
}

// The underline of a save row: a thin line along the foot.
picture_t Art_Underline() {
    picture_t pic(128, 16);
    pic.FillRect(0, 13, 128, 2, white);
    return pic;
}

picture_t Art_ArrowUp(bool down) {
    picture_t pic(16, 16);
    pic.Triangle(2, 13, 14, 13, 8, 3, white);
    if (down)
        pic.MirrorY();
    return pic;
}

// A crosshair: a ring with four ticks, the twelve variants differing in size and gap.
picture_t Art_Crosshair(int variant) {
    picture_t pic(32, 32);
    const float gap = 3 + float(variant % 4) * 2, length = 6 + float(variant / 4) * 2;
    if (variant % 2 == 0)
        pic.Ring(16, 16, 4 + float(variant % 3), 1.5f, white);
    pic.Line(16, 16 - gap, 16, 16 - gap - length, 2, white);
    pic.Line(16, 16 + gap, 16, 16 + gap + length, 2, white);
    pic.Line(16 - gap, 16, 16 - gap - length, 16, 2, white);
    pic.Line(16 + gap, 16, 16 + gap + length, 16, 2, white);
    return pic;
}

// A wave across the picture, for the settings pages' scopes and the game options' graph.
picture_t Art_Wave(int w, int h, float cycles, bool vertical) {
    picture_t pic(w, h);
    const int along = vertical ? h : w, across = vertical ? w : h;
    for (int i = 0; i < along; i++) {
        const float v = float(across) / 2 + float(across) * 0.35f * std::sin(float(i) / float(along) * cycles * 2 * pi);
        if (vertical)
            pic.Line(v, float(i), v, float(i) + 1, 2, white);
        else
            pic.Line(float(i), v, float(i) + 1, v, 2, white);
    }
    return pic;
}

picture_t Art_Grid(int w, int h, int step) {
    picture_t pic(w, h);
    for (int x = 0; x < w; x += step)
        pic.FillRect(x, 0, 1, h, white);
    for (int y = 0; y < h; y += step)
        pic.FillRect(0, y, w, 1, white);
    return pic;
}

// Grey steps from black to white: the display page's brightness test.
picture_t Art_GammaTest() {
    picture_t pic(64, 64);
    for (int i = 0; i < 8; i++) {
        const unsigned char v = (unsigned char)(i * 255 / 7);
        pic.FillRect(i * 8, 0, 8, 64, { v, v, v, 255 });
    }
    return pic;
}

picture_t Art_Mouse(bool top) {
    picture_t pic(64, 32);
    pic.FillRect(14, 4, 36, 24, white);
    pic.FillRect(31, 4, 2, 12, { 0, 0, 0, 0 });
    if (!top)
        pic.MirrorY();
    return pic;
}

// A round dial of the game options panel.
picture_t Art_Dial(int w, int h) {
    picture_t pic(w, h);
    const float r = float(w < h ? w : h) / 2 - 2;
    pic.Ring(float(w) / 2, float(h) / 2, r, 3, white);
    pic.Disc(float(w) / 2, float(h) / 2, r / 3, white);
    return pic;
}

// A star map of the space map: a deep blue field with a nebula of its own colour and stars from
// a fixed seed, so each region's map differs.
picture_t Art_SpaceMap(rgba_t nebula, unsigned seed) {
    picture_t pic(256, 128);
    pic.VerticalGradient({ 14, 26, 110, 255 }, { 8, 14, 70, 255 });
    pic.Disc(float(60 + seed % 120), 64, 40, { nebula.r, nebula.g, nebula.b, 70 });
    for (int i = 0; i < 140; i++) {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % 256);
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % 128);
        pic.Blend(x, y, { 220, 230, 255, 255 }, float((seed >> 4) % 100) / 100);
    }
    return pic;
}

// A place's picture: a lit world with a dark side and a ring.
picture_t Art_Planet(rgba_t c) {
    picture_t pic(128, 64);
    pic.Disc(64, 32, 28, c);
    pic.Disc(74, 36, 22, { uint8_t(c.r / 3), uint8_t(c.g / 3), uint8_t(c.b / 3), 160 });
    pic.Line(20, 44, 108, 20, 2, { 230, 230, 230, 200 });
    return pic;
}

// A crew portrait: a head and shoulders in dark outline on a ground of the member's colour.
picture_t Art_Portrait(rgba_t ground) {
    picture_t pic(128, 128);
    pic.VerticalGradient(ground, { uint8_t(ground.r / 2), uint8_t(ground.g / 2), uint8_t(ground.b / 2), 255 });
    const rgba_t shade = { uint8_t(ground.r / 4), uint8_t(ground.g / 4), uint8_t(ground.b / 4), 255 };
    pic.Disc(64, 48, 22, shade);
    pic.Disc(64, 128, 48, shade);
    return pic;
}

// A picture of the ship tour: a deck seen down its length, in the topic's colour.
picture_t Art_TourView(rgba_t c) {
    picture_t pic(128, 128);
    pic.VerticalGradient({ 10, 10, 20, 255 }, c);
    for (int i = 0; i < 5; i++)
        pic.Ring(64, 64, float(12 + 12 * i), 1.5f, { c.r, c.g, c.b, 255 });
    pic.Line(0, 128, 64, 64, 2, { 230, 230, 230, 255 });
    pic.Line(128, 128, 64, 64, 2, { 230, 230, 230, 255 });
    return pic;
}

// The end credits' logo: a red-orange sun with the ship's wing across it.
picture_t Art_CreditsLogo() {
    picture_t pic(256, 128);
    pic.Disc(128, 64, 60, { 210, 60, 30, 255 });
    pic.Disc(128, 64, 36, { 250, 120, 40, 255 });
    pic.Triangle(20, 80, 236, 80, 128, 52, { 240, 220, 200, 255 });
    return pic;
}

// Corner brackets round a growing place picture.
picture_t Art_PlaceBracket() {
    picture_t pic(128, 64);
    for (int x : { 0, 112 })
        for (int y : { 0, 60 })
            pic.FillRect(x, y, 16, 4, white);
    for (int x : { 0, 124 })
        for (int y : { 0, 48 })
            pic.FillRect(x, y, 4, 16, white);
    return pic;
}

struct menuPicture_t {
    const char *path;
    std::function<picture_t()> draw;
};

} // namespace

std::vector<sampleFile_t> SampleArt_MenuPictures() {
    const menuPicture_t pictures[] = {
        { "gfx/2d/conback.tga", [] { return Art_Backdrop({ 24, 34, 86, 255 }, { 2, 3, 12, 255 }, { 80, 110, 200, 40 }); } },
        { "console.tga", [] { return Art_Backdrop({ 30, 30, 60, 255 }, { 8, 8, 16, 255 }, { 90, 90, 160, 30 }); } },
        { "menu/common/cursor.tga", Art_Cursor },
        { "menu/new/bar1.tga", Art_Bar },
        { "menu/common/square.tga", [] { return Art_Solid(32, 32); } },
        { "menu/common/square2.tga", [] { return Art_Solid(32, 32); } },
        { "menu/common/circle.tga", [] { return Art_DiscPicture(32, 14); } },
        { "menu/common/circle2.tga", [] { return Art_RingPicture(32, 13, 2); } },
        { "menu/objectives/circle.tga", [] { return Art_DiscPicture(16, 5); } },
        { "menu/objectives/circle_out.tga", [] { return Art_RingPicture(16, 6.5f, 1.5f); } },
        { "menu/common/barbuttonleft.tga", Art_HalfRoundLeft },
        { "menu/common/slider.tga", [] { return Art_RoundedBar(32, 16); } },
        { "menu/common/left_arrow.tga", [] { return Art_Arrow(false); } },
        { "menu/common/right_arrow.tga", [] { return Art_Arrow(true); } },
        { "menu/common/mon_bar.tga", Art_MonitorBar },
        { "menu/art/switch_on.tga", [] { return Art_Switch(true); } },
        { "menu/art/switch_off.tga", [] { return Art_Switch(false); } },
        { "menu/common/corner_lu.tga", [] { return Art_Elbow(true, false, 24, 12); } },
        { "menu/common/corner_ll_47_7.tga", [] { return Art_Elbow(false, false, 47, 7); } },
        { "menu/common/corner_ul_47_7.tga", [] { return Art_Elbow(true, false, 47, 7); } },
        { "menu/common/corner_ll_47_18.tga", [] { return Art_Elbow(false, false, 47, 18); } },
        { "menu/common/corner_ur_18_60.tga", [] { return Art_Elbow(true, true, 18, 60); } },
        { "menu/common/corner_lr_8_130.tga", [] { return Art_Elbow(false, true, 8, 30); } },
        { "menu/common/corner_love.tga", [] { return Art_Elbow(false, false, 18, 8); } },
        { "menu/common/corner_love_2.tga", [] { return Art_Elbow(true, false, 18, 8); } },
        { "menu/common/sm_top.tga", [] { return Art_Elbow(true, false, 16, 8); } },
        { "menu/common/sm_bottom.tga", [] { return Art_Elbow(false, false, 16, 8); } },
        { "menu/common/swoosh_topsmall.tga", Art_Swoosh },
        { "menu/common/warpcore2.tga", Art_WarpCore },
        { "menu/common/bird_bracket.tga", Art_Bracket },
        { "menu/common/ostrel.tga", [] { return Art_Emblem({ 200, 220, 255, 255 }, 12); } },
        { "menu/special/quadrants.tga", Art_StarChart },
        { "menu/special/orbisal.tga", [] { return Art_Emblem({ 255, 200, 90, 255 }, 3); } },
        { "menu/special/sulmora.tga", [] { return Art_Emblem({ 140, 220, 255, 255 }, 4); } },
        { "menu/special/pelnari.tga", [] { return Art_Emblem({ 255, 120, 90, 255 }, 5); } },
        { "menu/special/omrathi.tga", [] { return Art_Emblem({ 180, 255, 160, 255 }, 6); } },
        { "menu/special/tarkesh.tga", [] { return Art_Emblem({ 230, 150, 255, 255 }, 7); } },
        { "menu/special/ascendry.tga", [] { return Art_Emblem({ 255, 255, 200, 255 }, 8); } },
        { "menu/special/ombrix.tga", [] { return Art_Emblem({ 255, 170, 200, 255 }, 9); } },
        { "menu/suit/orbisal.tga", Art_WelcomeEmblem },
        // The in-game menu's suit and its parts.
        { "menu/suit/breakout_suit.tga", Art_Suit },
        { "menu/suit/power_conv.tga", [] { return Art_Part(32, 32); } },
        { "menu/suit/voxpin.tga", [] { return Art_Part(16, 16); } },
        { "menu/suit/direct_log_circ.tga", [] { return Art_Part(32, 16); } },
        { "menu/suit/energy_pack.tga", [] { return Art_Part(32, 16); } },
        { "menu/suit/multi_wavegen.tga", [] { return Art_Part(64, 16); } },
        { "menu/suit/pass_acscan.tga", [] { return Art_Part(32, 32); } },
        { "menu/suit/pouches.tga", [] { return Art_Part(16, 32); } },
        { "menu/suit/trans_buff.tga", [] { return Art_Part(16, 16); } },
        { "menu/suit/power_conv_break.tga", [] { return Art_Leader(64, 32); } },
        { "menu/suit/voxpin_break.tga", [] { return Art_Leader(32, 32); } },
        { "menu/suit/direc_log_break.tga", [] { return Art_Leader(32, 32); } },
        { "menu/suit/ener_pack_break.tga", [] { return Art_Leader(64, 32); } },
        { "menu/suit/multi_ph_break.tga", [] { return Art_Leader(64, 64); } },
        { "menu/suit/trans_buff_break.tga", [] { return Art_Leader(64, 32); } },
        // The save and load menus.
        { "menu/common/lg_topleft.tga", [] { return Art_Elbow(true, false, 16, 8); } },
        { "menu/common/lg_lowleft.tga", [] { return Art_Elbow(false, false, 16, 8); } },
        { "menu/common/lg_topright.tga", [] { return Art_Elbow(true, true, 16, 8); } },
        { "menu/common/lg_lowright.tga", [] { return Art_Elbow(false, true, 16, 8); } },
        { "menu/common/corner_ur_16_18.tga", [] { return Art_Elbow(true, true, 16, 18); } },
        { "menu/common/corner_lr_8_16.tga", [] { return Art_Elbow(false, true, 8, 16); } },
        { "menu/common/underline.tga", Art_Underline },
        { "menu/common/arrow_up_16.tga", [] { return Art_ArrowUp(false); } },
        { "menu/common/arrow_dn_16.tga", [] { return Art_ArrowUp(true); } },
        // The ship tour, the space map, the crew biographies and the closing credits.
        { "menu/special/hvn_1.tga", [] { return Art_Backdrop({ 40, 50, 90, 255 }, { 10, 10, 30, 255 }, { 90, 110, 180, 40 }); } },
        { "menu/special/hvt_bridge.tga", [] { return Art_TourView({ 200, 150, 60, 255 }); } },
        { "menu/special/hvt_explore.tga", [] { return Art_TourView({ 60, 180, 90, 255 }); } },
        { "menu/special/hvt_astrometric.tga", [] { return Art_TourView({ 70, 120, 220, 255 }); } },
        { "menu/special/hvt_shuttle.tga", [] { return Art_TourView({ 180, 180, 180, 255 }); } },
        { "menu/special/hvt_secrets.tga", [] { return Art_TourView({ 150, 60, 180, 255 }); } },
        { "menu/special/hvt_lumidrome1.tga", [] { return Art_TourView({ 220, 200, 60, 255 }); } },
        { "menu/special/hvt_lumidrome2.tga", [] { return Art_TourView({ 220, 120, 60, 255 }); } },
        { "menu/special/hvt_lumidrome3.tga", [] { return Art_TourView({ 220, 60, 120, 255 }); } },
        { "menu/special/hvt_lumidrome4.tga", [] { return Art_TourView({ 120, 60, 220, 255 }); } },
        { "menu/common/corner_ll_4_8.tga", [] { return Art_Elbow(false, false, 8, 4); } },
        { "menu/common/corner_ul_8_18.tga", [] { return Art_Elbow(true, false, 18, 8); } },
        { "menu/common/corner_ll_18_18.tga", [] { return Art_Elbow(false, false, 18, 18); } },
        { "menu/common/corner_ul_18_22.tga", [] { return Art_Elbow(true, false, 22, 18); } },
        { "menu/common/corner_lr_7_12.tga", [] { return Art_Elbow(false, true, 12, 7); } },
        { "menu/space/spacemap1.tga", [] { return Art_SpaceMap({ 200, 80, 200, 255 }, 11); } },
        { "menu/space/spacemap2.tga", [] { return Art_SpaceMap({ 80, 200, 200, 255 }, 23); } },
        { "menu/space/spacemap3.tga", [] { return Art_SpaceMap({ 220, 160, 60, 255 }, 37); } },
        { "menu/space/bracket.tga", Art_PlaceBracket },
        { "menu/common/dravlogo.tga", [] { return Art_Emblem({ 200, 200, 220, 255 }, 6); } },
        { "menu/endcredits/kv_logo.tga", Art_CreditsLogo },
        // The ship consoles.
        { "menu/common/halfroundl_24.tga", Art_HalfRoundLeft },
        { "menu/common/corner_ul_24_60.tga", [] { return Art_Elbow(true, false, 24, 60); } },
        { "menu/common/corner_ll_12_60.tga", [] { return Art_Elbow(false, false, 12, 60); } },
        { "menu/common/corner_ur_24_30.tga", [] { return Art_Elbow(true, true, 24, 30); } },
        { "menu/common/corner_ll_12_30.tga", [] { return Art_Elbow(false, false, 12, 30); } },
        { "menu/common/corner_ur_20_24.tga", [] { return Art_Elbow(true, true, 20, 24); } },
        { "menu/common/corner_lr_18_20.tga", [] { return Art_Elbow(false, true, 18, 20); } },
        { "menu/common/corner_ll_8_47.tga", [] { return Art_Elbow(false, false, 8, 47); } },
        { "menu/common/corner_ll_18_130.tga", [] { return Art_Elbow(false, false, 18, 30); } },
        { "menu/common/corner_lu_24_130.tga", [] { return Art_Elbow(true, false, 24, 30); } },
        { "menu/common/corner_lr_8_20.tga", [] { return Art_Elbow(false, true, 8, 20); } },
        { "menu/common/lift_button.tga", [] { return Art_DiscPicture(64, 28); } },
        { "menu/suit/transporter.tga", [] { return Art_Emblem({ 160, 200, 255, 255 }, 10); } },
        { "menu/common/menusign.tga", Art_StarChart },
        // The settings pages.
        { "menu/common/swoosh_top.tga", Art_Swoosh },
        { "menu/common/swoosh_bottom.tga", [] { picture_t p = Art_Swoosh(); p.MirrorY(); return p; } },
        { "menu/common/swoosh_bottomsmall.tga", [] { picture_t p = Art_Swoosh(); p.MirrorY(); return p; } },
        { "menu/common/newswoosh.tga", [] { return Art_Elbow(false, false, 24, 12); } },
        { "menu/common/newswoosh_long.tga", [] { picture_t p = Art_Swoosh(); p.MirrorX(); return p; } },
        { "menu/common/monbar_2.tga", Art_MonitorBar },
        { "menu/common/mouse1.tga", [] { return Art_Mouse(true); } },
        { "menu/common/mouse2.tga", [] { return Art_Mouse(false); } },
        { "menu/common/full_button2.tga", [] { return Art_RoundedBar(128, 32); } },
        { "menu/common/con_ssetup.tga", [] { return Art_Solid(64, 8); } },
        { "menu/common/corner_ur_8_30.tga", [] { return Art_Elbow(true, true, 30, 8); } },
        { "menu/common/corner_ll_16_16.tga", [] { return Art_Elbow(false, false, 16, 16); } },
        { "menu/common/corner_ll_8_16.tga", [] { return Art_Elbow(false, false, 16, 8); } },
        { "menu/special/gamma_test.tga", Art_GammaTest },
        { "menu/special/grid.tga", [] { return Art_Grid(128, 32, 8); } },
        { "menu/special/sinwave_1.tga", [] { return Art_Wave(128, 32, 3, false); } },
        { "menu/special/sinwave_2.tga", [] { return Art_Wave(128, 32, 5, false); } },
        { "menu/meloxcontrols/sin1.tga", [] { return Art_Wave(64, 128, 2, true); } },
        { "menu/meloxcontrols/sin2.tga", [] { return Art_Wave(64, 128, 3, true); } },
        { "menu/meloxcontrols/sin3.tga", [] { return Art_Wave(64, 128, 4, true); } },
        { "menu/meloxcontrols/singraph.tga", [] { return Art_Grid(64, 256, 16); } },
        { "menu/meloxcontrols/graphbox.tga", [] { return Art_Elbow(true, false, 16, 4); } },
        { "menu/meloxcontrols/slant1.tga", [] { return Art_Elbow(true, false, 16, 8); } },
        { "menu/meloxcontrols/slant2.tga", [] { return Art_Elbow(false, false, 16, 8); } },
        { "menu/meloxcontrols/bigswooptop.tga", Art_Swoosh },
        { "menu/meloxcontrols/bigswoopbottom.tga", [] { picture_t p = Art_Swoosh(); p.MirrorY(); return p; } },
        { "menu/meloxcontrols/lswoop.tga", [] { return Art_Elbow(false, false, 16, 4); } },
        { "menu/meloxcontrols/lswoop2.tga", [] { return Art_Elbow(false, true, 16, 4); } },
        { "menu/meloxcontrols/tallswoop.tga", [] { return Art_Elbow(true, false, 16, 4); } },
        { "menu/meloxcontrols/tallswoop2.tga", [] { return Art_Elbow(true, true, 16, 4); } },
    };
    std::vector<sampleFile_t> files;
    for (const menuPicture_t &p : pictures)
        files.push_back({ p.path, p.draw().EncodeTGA() });
    // The game options panel's dials, round1 .. round18.
    for (int i = 1; i <= 18; i++) {
        const int w = i == 5 || i == 6 || i == 2 ? 128 : i == 4 || i == 12 || i == 13 || i == 1 ? 128 : i == 11 ? 32 : 64;
        const int h = i == 5 || i == 6 || i == 2 ? 128 : 64;
        files.push_back({ "menu/meloxcontrols/round" + std::to_string(i) + ".tga", Art_Dial(w, h).EncodeTGA() });
    }
    for (int i = 0; i < 12; i++)
        files.push_back({ std::string("gfx/2d/crosshair") + char('a' + i) + ".tga", Art_Crosshair(i).EncodeTGA() });
    // The space map's places, planet1 .. planet10, each of its own colour.
    for (int i = 1; i <= 10; i++) {
        const rgba_t c = { uint8_t(80 + 17 * i), uint8_t(220 - 15 * i), uint8_t(60 + 19 * (i % 5)), 255 };
        files.push_back({ "menu/space/planet" + std::to_string(i) + ".tga", Art_Planet(c).EncodeTGA() });
    }
    // The crew portraits: a green ground for the first, other grounds for the rest.
    static const char *const crew[] = {
        "ventrel", "oskaru", "pellum", "quindra", "dallow", "bex", "doctor", "ulvana", "gorrum", "harlund", "vessik",
        "vessik_female", "tsorin", "dunstrel", "quenna", "quibb", "kassor", "baltrane", "tobrek", "gristow",
        "ferrault", "vostrak", "harrad", "crandle",
    };
    for (size_t i = 0; i < sizeof crew / sizeof crew[0]; i++) {
        const rgba_t ground = i == 0 ? rgba_t{ 40, 200, 70, 255 }
                                     : rgba_t{ uint8_t(60 + 37 * (i % 5)), uint8_t(60 + 29 * (i % 7)), uint8_t(80 + 23 * (i % 6)), 255 };
        files.push_back({ std::string("menu/bios/") + crew[i] + ".tga", Art_Portrait(ground).EncodeTGA() });
    }
    return files;
}
