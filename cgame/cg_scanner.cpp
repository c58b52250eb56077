// The hand scanner's read-out and radar. Every frame the view is traced: what it meets becomes the
// crosshair entity, and an entity with something to say gets corner brackets and lines that type
// themselves out. The scanner's alternate fire opens a radar of the NPCs around the player.
#include "cgame/cg_screens.h"
#include "cgame/cg_hud_services.h"
#include "game/g_cgame.h"
#include "script/q3_interface.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A read-out takes 33 ms a character and its lines type side by side, so a line of 30 characters
// is complete after 990 ms however many lines stand above it.
enum { CHAN_SPEAKER = 5, TYPING_MSEC_PER_CHAR = 33, SCAN_FADE_MSEC = 1000, RADAR_TOGGLE_MSEC = 200,
       RADAR_GROW_MSEC = 500, CLOSE_RANGE = 256, EF_NO_SCAN_INFO = 0x400, CONTENTS_NO_SCAN = 0x40,
       POWERUP_NO_SCAN = 0x10, SCAN_MASK = 0x6080019 };
const float radarCentre[2] = { 600, 380 };
const float scanDefaultColour[3] = { 0.9f, 0.7f, 0 };

struct scanState_t {
    int entity;
    int time;             // when it was last under the crosshair
    int typingTime;       // how long the read-out has been typing
    int closeRangeTime;   // how long the aimed point has been near
    int lastTraceTime;
};
// Shared by the trace, which picks the entity and restarts its typing, and the drawing, which
// advances the typing and fades the read-out by the time of the last hit.
scanState_t scan;
float aimRange;

struct radarState_t {
    int on;
    int toggleTime;
    float range = float(RADAR_RANGE_MAX);
};
radarState_t radar;

// In-game text slots of the race names by npcRace_t and of the rank names by npcRank_t.
const int raceNameSlots[19] = { 100, 82, 83, 85, 87, 86, 88, 89, 90, 91, 92, 93, 84, 94, 95, 96, 97, 98, 99 };
const int rankNameSlots[8] = { 101, 102, 103, 104, 105, 106, 107, 108 };

// A race outside 0 to 18 falls back to slot 100, the same slot race 0 has, so a bad number never
// indexes past the table.
const char *RaceName(int race) { return cgScreen.ingameText(race >= 0 && race <= 18 ? raceNameSlots[race] : 100); }
const char *RankName(int rank) { return cgScreen.ingameText(rank >= 1 && rank <= 7 ? rankNameSlots[rank] : 101); }

const gameClient_t *PlayerClient() { return gameEntities ? gameEntities[0].client : nullptr; }
int PlayerWeapon() { return cg.snap ? cg.snap->ps.weapon : 0; }
void LocalSound(const char *name) { cgi_StartSound(nullptr, 0, CHAN_SPEAKER, cgi_RegisterSound(name)); }

// Writes only the three colour parts; the caller sets the alpha itself. An entity whose start
// colour is all zero counts as having none and gets the default.
void EntityColour(const gentity *ent, float *out) {
    const float *c = ent->startRGBA;
    if (c[0] || c[1] || c[2])
        VectorCopy(c, out);
    else
        VectorCopy(scanDefaultColour, out);
}

std::string Line(int labelSlot, const char *value) { return std::string(cgScreen.ingameText(labelSlot)) + ": " + value; }

// The value gets two decimals, so a height of 222 reads "222.00" between its label and its unit.
std::string MeasureLine(int labelSlot, float value, int unitSlot) {
    char text[MAX_STRING_CHARS];
    Com_sprintf(text, sizeof text, "%s: %4.2f %s", cgScreen.ingameText(labelSlot), value,
                cgScreen.ingameText(unitSlot));
    return text;
}

// The lines of a read-out, in the order they are drawn.
struct readout_t {
    std::string name, rank, race, height, mass, weapon;
};

void Bars(const float *colour, float x, float y, float w, float h) { cgScreen.fillRect(colour, x, y, w, h); }

// Draws the corners first, then stacks the non-empty lines so that they end at the top of the
// entity's box. The fade's alpha drives the lines below the name and the health bar, while the
// name keeps a fixed alpha of 0.75.
void DrawBrackets(const gentity *ent, const float *bracketColour, const float *fade, const readout_t &lines,
                  bool healthBar) {
    // The typing clock runs only while a read-out is drawn. TraceAim sets it to zero when another
    // entity is taken, so this frame's time is the first a new target gets.
    scan.typingTime += cg.frametime;
    // The test for a positive time keeps a negative one from turning into a huge unsigned count.
    // At 100 ms, 100 / 33 gives 3 characters for each line.
    const size_t revealed = size_t(scan.typingTime > 0 ? scan.typingTime / TYPING_MSEC_PER_CHAR : 0);

    vec3_t mins, maxs;
    // A brush model takes its absolute bounds. Other entities have their box put around the
    // interpolated origin, so the brackets move smoothly between snapshots.
    if (ent->bmodel) {
        VectorCopy(ent->absmin, mins);
        VectorCopy(ent->absmax, maxs);
    } else {
        const float *origin = cg_entities[ent->state.number].lerpOrigin;
        VectorAdd(origin, ent->mins, mins);
        VectorAdd(origin, ent->maxs, maxs);
    }
    vec3_t centre;
    for (int i = 0; i < 3; i++)
        centre[i] = (mins[i] + maxs[i]) * 0.5f;
    const float *right = cg.refdef.viewAxis[1], *up = cg.refdef.viewAxis[2];
    // The larger of the two horizontal extents serves for each view direction, since the box does
    // not turn with the viewer: a box 20 by 60 gets a half width of 30 from the front and from the
    // side.
    const float halfWidth = std::fmax(maxs[0] - mins[0], maxs[1] - mins[1]) * 0.5f;
    const float halfHeight = (maxs[2] - mins[2]) * 0.5f;
    // Top left, top right, bottom right, bottom left, in the plane across the view. The view's
    // second axis points left.
    const float sides[4][2] = { { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } };
    int x[4], y[4], projected = 0;
    bool ok[4];
    for (int i = 0; i < 4; i++) {
        vec3_t corner;
        VectorMA(centre, sides[i][0] * halfWidth, right, corner);
        VectorMA(corner, sides[i][1] * halfHeight, up, corner);
        // No clamping here: a corner behind the viewer is left out, not drawn at a false place.
        ok[i] = CG_WorldToScreen(corner, &x[i], &y[i], 0);
        projected += ok[i];
    }
    float armW = 8, armH = 8;
    // An arm is a quarter of the projected side, so corners at x 300 and 340 give arms 10 wide.
    // That needs all four corners; with fewer the fixed 8 stays, because some x and y were never
    // written.
    if (projected == 4) {
        armW = float(x[1] - x[0]) / 4;
        armH = float(y[3] - y[0]) / 4;
    }
    for (int i = 0; i < 4; i++) {
        if (!ok[i])
            continue;
        const float cx = float(x[i]), cy = float(y[i]);
        // The bars grow inward from the corner. The left corners start at cx, the right ones end
        // there, hence the arm's length or the 2 units of thickness taken off; the next line does
        // the same for top and bottom.
        const float hx = i == 0 || i == 3 ? cx : cx - armW, vx = i == 0 || i == 3 ? cx : cx - 2;
        const float hy = i < 2 ? cy : cy - 2, vy = i < 2 ? cy : cy - armH;
        Bars(bracketColour, hx, hy, armW, 2);
        Bars(bracketColour, vx, vy, 2, armH);
    }

    vec3_t top;
    VectorMA(centre, halfHeight, up, top);
    int ax = 320, ay = 240;
    // Clamped, so the text keeps an anchor even when the top of the box is behind the viewer and
    // the corners are dropped.
    CG_WorldToScreen(top, &ax, &ay, 1);
    const std::string *order[6] = { &lines.name, &lines.rank, &lines.race, &lines.height, &lines.mass,
                                    &lines.weapon };
    int count = 0;
    for (const std::string *line : order)
        count += !line->empty();
    // Each line takes 16 units above the anchor. With four lines an anchor at y 30 moves down to
    // 64, so the first line starts at 0 and not above the screen.
    if (ay < 16 * count)
        ay = 16 * count;
    int ty = ay - 16 * count;

    if (healthBar) {
        // An entity without a maximum health has no share to show; dividing by it would not end.
        if (ent->max_health > 0) {
            // Rounded up, so a last bit of health still shows as 1 percent: 1 of 1000 gives 0.1
            // and then 1. The limit of 1000 keeps the bar, half a unit wide per percent and
            // centred on the anchor, to 500 units.
            int percent = int(std::ceil(float(ent->health) / float(ent->max_health) * 100));
            percent = percent < 0 ? 0 : percent > 1000 ? 1000 : percent;
            float colour[4];
            CG_HealthColour(colour, percent);
            colour[3] = fade[3];
            Bars(colour, float(ax) - float(percent) / 4, float(ty + 6), float(percent) / 2, 4);
        }
        // The lines move down for the bar even when there is no maximum health and no bar is
        // drawn.
        ty += 8;
    }

    float nameColour[4];
    EntityColour(ent, nameColour);
    nameColour[3] = 0.75f;
    bool typing = false;
    for (int i = 0; i < 6; i++) {
        const std::string &line = *order[i];
        if (line.empty())
            continue;
        if (i == 5 && scan.typingTime <= 32)
            continue;
        // The count is limited to the line's own length, so short lines finish first and wait for
        // the longer ones.
        const size_t visible = line.size() < revealed ? line.size() : revealed;
        typing |= visible < line.size();
        const std::string shown = line.substr(0, visible);
        // Each shown character moves the start 4 units left, so the line grows outward from the
        // anchor: with 10 characters it starts at ax - 40.
        cgScreen.gridTextSmall(ax - int(visible) * 4, ty + 2, shown.c_str(), i == 0 ? nameColour : fade);
        ty += 16;
    }
    if (typing)
        LocalSound("sound/interface/tedtext.wav");
}

} // namespace

float CG_ScannerRange() { return aimRange; }
float CG_RadarRange() { return radar.range; }

// Assigning a fresh radar state also brings back its default range of 1024, not zero; the range is
// a divisor in CG_DrawRadar.
void CG_ResetScanner() {
    scan = scanState_t{};
    radar = radarState_t{};
    aimRange = 0;
}

// Widens the range by 8 units up to 1024, which draws the NPCs closer to the radar's centre.
void CG_RangeDown_f() { radar.range = std::fmin(radar.range + float(RADAR_RANGE_STEP), float(RADAR_RANGE_MAX)); }
// Narrows the range by 8 units and stops at 128, so the radar's scale never divides by zero.
void CG_RangeUp_f() { radar.range = std::fmax(radar.range - float(RADAR_RANGE_STEP), float(RADAR_RANGE_MIN)); }

// Maps to a 640 by 480 screen with its centre at 320, 240. With a fovX of 90, a point 100 units
// ahead and 50 to the left lands at x = 320 - 3.2 * 50 = 160. When it returns 0, x and y are left
// untouched, so the caller must check the result or pass clamp.
int CG_WorldToScreen(const vec3_t point, int *x, int *y, int clamp) {
    vec3_t d;
    VectorSubtract(point, cg.refdef.viewOrigin, d);
    float depth = DotProduct(d, cg.refdef.viewAxis[0]);
    if (depth < 0.01f) {
        if (!clamp)
            return 0;
        // With clamp, a point behind the viewer is treated as barely in front. The division stays
        // finite, but the result can lie far off the screen.
        depth = 0.01f;
    }
    // A linear approximation of the projection, as the read-out has always placed its brackets.
    // The view's second axis points left, so the screen's right is its opposite.
    const float fovX = cg.refdef.fovX > 0 ? cg.refdef.fovX : 90, fovY = cg.refdef.fovY > 0 ? cg.refdef.fovY : 73.74f;
    *x = int(320 + (90 / fovX) * (320 / depth) * -DotProduct(d, cg.refdef.viewAxis[1]));
    *y = int(240 - (90 / fovY) * (240 / depth) * DotProduct(d, cg.refdef.viewAxis[2]));
    return 1;
}

namespace {

// The aim's trace: what is under the crosshair, and the entity the read-out follows when it has
// something to tell or the scanner is on it.
void TraceAim(bool scanning) {
    vec3_t end;
    VectorMA(cg.refdef.viewOrigin, 4096, cg.refdef.viewAxis[0], end);
    traceResult_t trace;
    gameImports.TraceMove(&trace, cg.refdef.viewOrigin, nullptr, nullptr, end, 0, SCAN_MASK);
    scan.lastTraceTime = cg.time;
    cg.crosshairClientNum = trace.entityNum;
    cg.crosshairClientTime = cg.time;
    // A fraction of 0.05 puts the aimed point 204.8 units away; a trace that meets nothing gives
    // the full 4096.
    aimRange = 4096 * trace.fraction;
    if (aimRange < float(CLOSE_RANGE))
        scan.closeRangeTime += cg.frametime;
    if (trace.entityNum < 0 || trace.entityNum >= ENTITYNUM_NONE)
        return;
    const gentity *hit = &gameEntities[trace.entityNum];
    // The flag hides an info text from mere aiming; a running scan still takes the entity.
    const bool hasInfo = hit->infoString && !(hit->state.eFlags & EF_NO_SCAN_INFO);
    if ((hasInfo || scanning) && !(gameImports.ContentsAt(trace.endpos, ENTITYNUM_NONE) & CONTENTS_NO_SCAN) &&
        !(hit->state.powerups & POWERUP_NO_SCAN)) {
        // Typing restarts only for another entity, so looking away and back before the fade ends
        // carries on where the text was. The comparison must come before the new number is stored.
        if (scan.entity != trace.entityNum)
            scan.typingTime = 0;
        scan.entity = trace.entityNum;
        scan.time = cg.time;
    }
}

// The brackets' colour: green for an ally, red for another character, else the entity's own.
void BracketColour(const gentity *ent, const gameClient_t *player, const float *fade, float bracket[4]) {
    if (const gameClient_t *client = ent->client) {
        const bool ally = player && client->playerTeam == player->playerTeam;
        VectorSet(bracket, ally ? 0 : 1, ally ? 1 : 0, 0);
    } else {
        EntityColour(ent, bracket);
    }
    bracket[3] = fade[3] * 0.5f;
}

// What the read-out names: a character's race, name, rank and weapon, or an entity's name.
void NameLines(const gentity *ent, bool scanning, readout_t &lines) {
    const gameClient_t *client = ent->client;
    // A client without NPC data is no character here and is named by the later branches.
    if (client && ent->NPC) {
        lines.race = Line(71, RaceName(client->race));
        const bool named = ent->fullName && ent->fullName[0];
        if (client->playerTeam == TEAM_HELMORAN) {
            lines.name = Line(73, named ? ent->fullName : cgScreen.ingameText(72));
            lines.rank = Line(74, RankName(ent->NPC->rank));
        } else {
            lines.name = named ? ent->fullName : cgScreen.ingameText(75);
        }
        // The weapon number indexes cgWeapons, so it is checked against both ends first, and a
        // weapon without an item or pickup name adds no line.
        const int weapon = client->ps.weapon;
        if (weapon > 0 && weapon < WP_NUM_WEAPONS && cgWeapons[weapon].item && cgWeapons[weapon].item->pickupName)
            lines.weapon = Line(76, cgWeapons[weapon].item->pickupName);
    } else if (ent->fullName && ent->fullName[0]) {
        lines.name = ent->fullName;
    } else if (ent->infoString) {
        lines.name = ent->infoString;
    } else if (scanning) {
        lines.name = cgScreen.ingameText(77);
    }
}

// The scanner's measures of a body: its height, and a mass from its size, lighter for a female
// model and a tenth for a thing that is no character.
void MeasureLines(const gentity *ent, readout_t &lines) {
    const gameClient_t *client = ent->client;
    const bool character = client && ent->NPC;
    // A character is measured by its standing height, so the height does not follow the present
    // top of its box; the mass below still does.
    const float top = character ? float(client->standHeight) : ent->maxs[2];
    // A standing height of 40 over a lower bound of -24 makes 64 units, shown as 3.46875 * 64 =
    // 222.
    float height = 3.46875f * (top - ent->mins[2]);
    vec3_t diagonal;
    VectorSubtract(ent->maxs, ent->mins, diagonal);
    // A box of 30 by 30 by 64 has a diagonal of about 76.8, which gives a mass of about 107.5, or
    // 78.5 with the factor for female models.
    float mass = 1.4f * VectorLength(diagonal);
    if (client) {
        const char *model = client->clientInfo.modelName;
        if (strstr(model, "female") || strstr(model, "ulvana"))
            mass *= 0.73f;
        height *= client->modelScale[2] / 100;
        // The model scales are percentages, so dividing their sum by 300 takes the average: 100,
        // 100 and 130 multiply the mass by 1.1.
        mass *= (client->modelScale[0] + client->modelScale[1] + client->modelScale[2]) / 300;
    }
    if (!character)
        mass /= 10;
    // A measure of zero leaves its line empty, and DrawBrackets gives an empty line no space.
    if (height != 0)
        lines.height = MeasureLine(78, height, 79);
    if (mass != 0)
        lines.mass = MeasureLine(80, mass, 81);
}

} // namespace

void CG_DrawScannerReadout() {
    const bool holding = PlayerWeapon() == WP_VIZULOR;
    // Names show for plain aiming when the cvar allows it, or whenever the scanner is in hand.
    // Leaving early also skips the trace, so the crosshair entity and the range keep their last
    // values.
    if ((!cg_drawCrosshairNames.integer && !holding) || cg.renderingThirdPerson || !gameEntities) {
        scan.typingTime = 0;
        return;
    }
    const gameClient_t *player = PlayerClient();
    const bool scanning = holding && player && (player->buttons & BUTTON_ATTACK);
    TraceAim(scanning);

    // The fade counts from the last frame in which the trace accepted the entity. Null means that
    // it has run out, and the typing is reset so that the next showing starts at the first
    // character.
    const float *fade = CG_FadingColour(scan.time, SCAN_FADE_MSEC);
    if (!fade) {
        scan.typingTime = 0;
        return;
    }
    // Entity 0 is the player and also the value after a reset; the world is left out too, though a
    // scan may have stored its number.
    if (scan.entity < 1 || scan.entity > ENTITYNUM_WORLD - 1)
        return;
    const gentity *ent = &gameEntities[scan.entity];
    if (!ent->isUsed)
        return;
    float bracket[4];
    BracketColour(ent, player, fade, bracket);

    readout_t lines;
    // Mere aiming shows just the info text, without a health bar. A text starting with "@" is a
    // key into the precached texts; when the key is not found, the raw text stays as the name.
    if (!scanning && ent->infoString) {
        lines.name = ent->infoString;
        if (ent->infoString[0] == '@') {
            const int key = CG_FindTextKey(ent->infoString);
            if (key >= 0 && key < numPrecacheTexts && key < MAX_PRECACHE_TEXTS && precacheTexts[key].text)
                lines.name = precacheTexts[key].text;
        }
        DrawBrackets(ent, bracket, fade, lines, false);
        return;
    }
    NameLines(ent, scanning, lines);
    if (scanning)
        MeasureLines(ent, lines);
    DrawBrackets(ent, bracket, fade, lines, true);
}

// Opens, closes and draws the radar, placing the NPCs of the current snapshot relative to the
// player and turning them with the view.
void CG_DrawRadar() {
    const gameClient_t *player = PlayerClient();
    if (!player || !cg.snap)
        return;
    const bool holding = PlayerWeapon() == WP_VIZULOR;
    // The button counts only after the 200 ms lock, so one press does not flip the radar every
    // frame; held longer, it flips again. Putting the scanner away closes the radar without
    // waiting.
    if ((holding && (player->buttons & BUTTON_ALT_ATTACK) && cg.time > radar.toggleTime) || (!holding && radar.on)) {
        radar.on = !radar.on;
        radar.toggleTime = cg.time + RADAR_TOGGLE_MSEC;
        LocalSound("sound/movers/triradar.mp3");
    }

    // The toggle time lies 200 ms ahead, so adding 200 counts from the press itself. Pressed at
    // 1000, the lock ends at 1200, and at 1250 the growth is (1250 - 1200 + 200) / 500 = 0.5.
    // Closing uses the same share in reverse.
    const float grown = float(cg.time - radar.toggleTime + RADAR_TOGGLE_MSEC) / float(RADAR_GROW_MSEC);
    float s;
    if (radar.on)
        s = std::fmin(grown, 1);
    else if (cg.time - RADAR_GROW_MSEC <= radar.toggleTime)
        s = grown > 1 ? 0 : 1 - grown;
    else
        return;
    s = std::fmax(s, 0);
    const float size = 64 * s;
    cgScreen.setColour(nullptr);
    cgScreen.pic(radarCentre[0] - size / 2, radarCentre[1] - size / 2, size, size, cgi_LoadShader("gfx/2d/TED"));
    cgScreen.pic(radarCentre[0] - 4 * s, radarCentre[1] - 4 * s, 8 * s, 8 * s, cgi_LoadShader("gfx/2d/picon"));
    // Screen units per world unit: at full size and a range of 1024 this is 32 / 1024, so 512
    // units away is 16 on the screen. It shrinks with the picture, so the icons move inward as the
    // radar closes.
    const float scale = (size / 2) / radar.range;

    const int self = cg.snap->ps.clientNum;
    const float *me = cg_entities[self].lerpOrigin;
    const float yaw = cg.refdefViewAngles[1];
    const float toRad = float(M_PI / 180);
    for (int i = 0; i < cg.snap->numEntities && i < MAX_GENTITIES; i++) {
        const int number = cg.snap->entities[i].number;
        if (number < 0 || number >= MAX_GENTITIES || number == self)
            continue;
        const centity_t &cent = cg_entities[number];
        const gentity *ent = cent.gent;
        if (!ent || !ent->client || !ent->NPC)
            continue;
        vec3_t apart;
        VectorSubtract(cent.lerpOrigin, me, apart);
        // The distance includes height, though the position below does not: an NPC far above can
        // be left out while its flat position would fit.
        if (VectorLength(apart) > radar.range)
            continue;
        const float dx = cent.lerpOrigin[0] - me[0], ey = me[1] - cent.lerpOrigin[1];
        // Turns the offset so that the view direction points up. At yaw 0 the sums reduce to x +
        // ey and y - dx: an NPC straight ahead lies above the centre, one to the left lies left of
        // it.
        const float x = radarCentre[0] + (std::sin(yaw * toRad) * dx + std::sin((yaw + 90) * toRad) * ey) * scale;
        const float y = radarCentre[1] + (std::sin(yaw * toRad) * ey + std::sin((yaw + 270) * toRad) * dx) * scale;
        const bool ally = ent->client->playerTeam == player->playerTeam;
        // An NPC facing the way the player looks gets 135 degrees, and one turned 90 degrees
        // further left gets 45.
        const float angle = Angle_Wrap360(-(cent.lerpAngles[1] - yaw - 135));
        cgScreen.rotatedPic(x - 2 * s, y - 2 * s, 4 * s, 4 * s, angle,
                            cgi_LoadShader(ally ? "gfx/2d/aTEDicon" : "gfx/2d/eTEDicon"));
    }
}
