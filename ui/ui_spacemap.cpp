// The space map: five regions of a star map, each place of a region visited in turn by itself.
// A crosshair travels to the place, its picture grows out of the map, its heading shows and its
// description is written in group by group (a heading and two lines) with a click each, the
// headings lighting up in turn, page after page; then the next place, and after the last the
// first again.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

namespace {

enum {
    ID_BACK = 100, ID_REGION_FIRST = 101, ID_REGION_LAST = 105, REGION_COUNT = 5,
    MAX_LOCATIONS = 15, LINE_COUNT = 15, GROUP_LINES = 3,
    FIRST_LINE_Y = 213, LINE_X = 417,
    CROSSHAIR_START_X = 99, CROSSHAIR_START_Y = 402, CROSSHAIR_STEP = 5, CROSSHAIR_STEP_MS = 25,
    MARKER_WAIT_MS = 5000, ARRIVAL_MS = 5,
    ZOOM_FIRST_MS = 25, ZOOM_STEP_MS = 50,
    LINE_FIRST_MS = 25, GROUP_MS = 100, HIGHLIGHT_FIRST_MS = 1000, HIGHLIGHT_MS = 1000,
    CLEAR_MS = 1500, NEXT_PAGE_MS = 500,
};
constexpr int PICTURE_WIDTH = 128, PICTURE_HEIGHT = 64;
constexpr int MAP_X = 87, MAP_Y = 169, MAP_WIDTH = 512, MAP_HEIGHT = 256;

struct spaceMapLocation_t {
    int titleText;      // heading; 0 ends the region's list
    const int *lines;   // description ids, read in groups of three, ended by 0
    int x, y;           // map position
    int labelText;      // name beside the marker
    const char *picture;
    int shader;
};
// With 8 byte pointers the fields and their padding add up to 4 + 4, 8, 4 + 4, 4 + 4, 8 and 4 + 4,
// which is 48. The check passes without testing anything for other pointer sizes.
static_assert(sizeof(void *) != 8 || sizeof(spaceMapLocation_t) == 48, "a location is 48 bytes");

struct spaceMapRegion_t {
    spaceMapLocation_t *locations;
    const char *mapPicture;
    int mapShader;
};

// Description lines of each place.
const int region1Lines0[] = { 379, 380, 0 };
const int region1Lines1[] = { 394, 395, 0 };
const int region1Lines2[] = { 413, 414, 0 };
const int region1Lines3[] = { 424, 425, 0 };
const int region1Lines4[] = { 447, 448, 0 };
const int region1Lines5[] = { 474, 475, 476, 477, 478, 479, 849, 850, 851, 0 };
const int region1Lines6[] = { 481, 482, 0 };
const int region2Lines0[] = { 629, 937, 0 };
const int region2Lines1[] = { 496, 497, 0 };
const int region2Lines2[] = { 501, 502, 0 };
const int region2Lines3[] = { 512, 513, 0 };
const int region2Lines4[] = { 525, 526, 0 };
const int region2Lines5[] = { 541, 542, 543, 544, 545, 0 };
const int region2Lines6[] = { 570, 571, 0 };
const int region2Lines7[] = { 551, 552, 0 };
const int region2Lines8[] = { 555, 0 };
const int region2Lines9[] = { 557, 0 };
const int region2Lines10[] = { 587, 0 };
const int region2Lines11[] = { 590, 591, 0 };
const int region2Lines12[] = { 559, 0 };
const int region3Lines0[] = { 594, 595, 596, 597, 598, 599, 0 };
const int region3Lines1[] = { 720, 0 };
const int region3Lines2[] = { 735, 736, 737, 0 };
const int region3Lines3[] = { 602, 603, 0 };
const int region3Lines4[] = { 898, 899, 900, 0 };
const int region3Lines5[] = { 903, 0 };
const int region3Lines6[] = { 904, 905, 0 };
const int region4Lines0[] = { 631, 632, 0 };
const int region4Lines1[] = { 648, 649, 0 };
const int region4Lines2[] = { 705, 706, 0 };
const int region4Lines3[] = { 714, 0 };
const int region4Lines4[] = { 627, 0 };
const int region4Lines5[] = { 952, 953, 0 };
const int region4Lines6[] = { 969, 970, 0 };
const int region4Lines7[] = { 1026, 1027, 0 };
const int region4Lines8[] = { 1032, 0 };
const int region4Lines9[] = { 948, 0 };
const int region5Lines0[] = { 728, 0 };
const int region5Lines1[] = { 739, 0 };
const int region5Lines2[] = { 741, 742, 0 };

// Places are visited in the order of their rows. The closing row with title 0 is what
// LocationCount and the cache loop stop at, so it must stay last, and a region may hold at most
// MAX_LOCATIONS places before it.
spaceMapLocation_t region1[] = {
    { 378, region1Lines0, 150, 184, 378, "menu/space/planet1.tga", 0 },
    { 393, region1Lines1, 290, 370, 393, "menu/space/planet3.tga", 0 },
    { 412, region1Lines2, 200, 220, 412, "menu/space/planet5.tga", 0 },
    { 423, region1Lines3, 138, 316, 423, "menu/space/planet7.tga", 0 },
    { 446, region1Lines4, 274, 178, 446, "menu/space/planet9.tga", 0 },
    { 473, region1Lines5, 206, 392, 473, "menu/space/planet2.tga", 0 },
    { 480, region1Lines6, 258, 267, 480, "menu/space/planet4.tga", 0 },
    { 0, nullptr, 0, 0, 0, nullptr, 0 },
};
spaceMapLocation_t region2[] = {
    { 486, region2Lines0, 200, 194, 486, "menu/space/planet10.tga", 0 },
    { 495, region2Lines1, 290, 254, 495, "menu/space/planet8.tga", 0 },
    { 500, region2Lines2, 180, 350, 500, "menu/space/planet6.tga", 0 },
    { 511, region2Lines3, 240, 215, 511, "menu/space/planet4.tga", 0 },
    { 524, region2Lines4, 165, 210, 524, "menu/space/planet1.tga", 0 },
    { 540, region2Lines5, 250, 310, 540, "menu/space/planet3.tga", 0 },
    { 569, region2Lines6, 120, 172, 569, "menu/space/planet9.tga", 0 },
    { 550, region2Lines7, 120, 225, 550, "menu/space/planet5.tga", 0 },
    { 554, region2Lines8, 210, 250, 554, "menu/space/planet6.tga", 0 },
    { 556, region2Lines9, 240, 390, 556, "menu/space/planet7.tga", 0 },
    { 586, region2Lines10, 290, 180, 586, "menu/space/planet2.tga", 0 },
    { 589, region2Lines11, 290, 350, 589, "menu/space/planet4.tga", 0 },
    { 558, region2Lines12, 120, 380, 558, "menu/space/planet8.tga", 0 },
    { 0, nullptr, 0, 0, 0, nullptr, 0 },
};
spaceMapLocation_t region3[] = {
    { 593, region3Lines0, 250, 340, 592, "menu/space/planet2.tga", 0 },
    { 718, region3Lines1, 220, 300, 719, "menu/space/planet1.tga", 0 },
    { 734, region3Lines2, 310, 280, 734, "menu/space/planet3.tga", 0 },
    { 601, region3Lines3, 250, 250, 600, "menu/space/planet6.tga", 0 },
    { 897, region3Lines4, 200, 380, 896, "menu/space/planet4.tga", 0 },
    { 902, region3Lines5, 160, 205, 901, "menu/space/planet4.tga", 0 },
    { 625, region3Lines6, 220, 175, 624, "menu/space/planet6.tga", 0 },
    { 0, nullptr, 0, 0, 0, nullptr, 0 },
};
// The last five rows use the title ids of the first five again, in the same order, but have their
// own labels, descriptions and positions.
spaceMapLocation_t region4[] = {
    { 630, region4Lines0, 180, 295, 630, "menu/space/planet7.tga", 0 },
    { 647, region4Lines1, 120, 172, 647, "menu/space/planet6.tga", 0 },
    { 704, region4Lines2, 240, 200, 704, "menu/space/planet5.tga", 0 },
    { 713, region4Lines3, 290, 380, 713, "menu/space/planet4.tga", 0 },
    { 626, region4Lines4, 120, 320, 626, "menu/space/planet9.tga", 0 },
    { 630, region4Lines5, 280, 305, 951, "menu/space/planet6.tga", 0 },
    { 647, region4Lines6, 160, 212, 968, "menu/space/planet3.tga", 0 },
    { 704, region4Lines7, 250, 245, 1025, "menu/space/planet2.tga", 0 },
    { 713, region4Lines8, 210, 400, 1031, "menu/space/planet1.tga", 0 },
    { 626, region4Lines9, 110, 350, 947, "menu/space/planet8.tga", 0 },
    { 0, nullptr, 0, 0, 0, nullptr, 0 },
};
spaceMapLocation_t region5[] = {
    { 727, region5Lines0, 250, 240, 727, "menu/space/planet2.tga", 0 },
    { 717, region5Lines1, 120, 280, 738, "menu/space/planet4.tga", 0 },
    { 717, region5Lines2, 200, 200, 740, "menu/space/planet5.tga", 0 },
    { 0, nullptr, 0, 0, 0, nullptr, 0 },
};

// The order must follow the button ids, since Region turns id 101 into index 0 and id 105 into
// index 4.
spaceMapRegion_t regions[REGION_COUNT] = {
    { region1, "menu/space/spacemap1.tga", 0 },
    { region2, "menu/space/spacemap2.tga", 0 },
    { region3, "menu/space/spacemap3.tga", 0 },
    { region4, "menu/space/spacemap1.tga", 0 },
    { region5, "menu/space/spacemap3.tga", 0 },
};

// Region 104's first place writes a taller second line.
const int TALL_LINE_REGION = 104, TALL_LINE_TEXT = 632;

// Each row holds x, y and text id, in the same order as regions.
const int regionButtons[REGION_COUNT][3] = {
    { 100, 66, 178 }, { 100, 88, 179 }, { 280, 66, 180 }, { 280, 88, 181 }, { 460, 66, 182 },
};

// The drawn records.
struct spaceMapGraphics_t {
    // The three arrays share one index, the place's index within its region. Records beyond the
    // region's last place stay switched off with kind 0.
    menuGraphic_t markers[MAX_LOCATIONS];
    menuGraphic_t labels[MAX_LOCATIONS];
    menuGraphic_t pictures[MAX_LOCATIONS];
    menuGraphic_t bracket;
    menuGraphic_t title;
    menuGraphic_t lines[LINE_COUNT];
};
// The struct is handed to UI_DrawGraphicsList as a plain array, so it may hold nothing but
// menuGraphic_t members. That makes 3 * 15 + 1 + 1 + 15 = 62 records.
static_assert(sizeof(spaceMapGraphics_t) % sizeof(menuGraphic_t) == 0, "the records draw as one list");
enum { GRAPHIC_COUNT = int(sizeof(spaceMapGraphics_t) / sizeof(menuGraphic_t)) };

// The walk's timers; a time of 0 is a stopped timer.
struct spaceMapWalk_t {
    bool crosshairOn;
    // The top left corner of the crosshair's box, and the earliest time of its next step.
    int crosshairX, crosshairY, crosshairNext;
    int targetX, targetY;
    // When the marker gives way to the picture. It is first set as a long wait and cut short when
    // the crosshair arrives.
    int markerDue;
    float scale;
    int zoomDue;
    // lineIndex is the heading record of the group to be written next, and lineY is the height at
    // which the next line goes.
    int lineDue, lineIndex, lineY;
    int highlightDue, highlightIndex;
    int clearDue;
};

menu_t spaceMapMenu;
menuBitmap_t buttons[1 + REGION_COUNT];
spaceMapGraphics_t gfx;
spaceMapWalk_t walk;
// Holds the id of the region's button, 101 to 105, not an index.
int currentRegion = ID_REGION_FIRST;
// -1 stands for no place yet. Location and Walk index with it, so NextLocation has to run before
// either is used.
int currentLocation = -1;
int lineCursor;   // index into the current location's description list

spaceMapRegion_t &Region() { return regions[currentRegion - ID_REGION_FIRST]; }
spaceMapLocation_t &Location() { return Region().locations[currentLocation]; }
// Counts up to the closing row, or to the size of the record arrays if that comes first.
int LocationCount() {
    int n = 0;
    while (n < MAX_LOCATIONS && Region().locations[n].titleText)
        n++;
    return n;
}

// Callers ask about the group after the current one, so an index of 15 can come in after the fifth
// group; it counts as having no text.
bool LineHasText(int index) { return index < LINE_COUNT && gfx.lines[index].textId != 0; }

// Fills the line records from the cursor: a page of at most 15 lines, groups of three completed
// with empty lines. The cursor never passes the list's end, so the next page reads nothing
// beyond it.
int FillLines() {
    // All lines are emptied even when no page follows, which also takes the white of the last
    // page's headings away.
    for (menuGraphic_t &line : gfx.lines) {
        line.textId = 0;
        line.text = "";
        line.color = CT_LTPURPLE1;
    }
    const int *list = Location().lines;
    if (!list || !list[lineCursor])
        return 0;
    int taken = 0, k = 0;
    for (; k < LINE_COUNT; k++) {
        // Counting taken separately from k keeps the read on the closing 0 while a group is filled
        // up. For { 541, 542, 543, 544, 545, 0 } records 0 to 4 get text, record 5 stays empty,
        // and the loop ends at k = 6 with 5 taken.
        const int id = list[lineCursor + taken];
        if (!id && k % GROUP_LINES == 0)
            break;
        if (id) {
            gfx.lines[k].textId = id;
            gfx.lines[k].text = nullptr;
            taken++;
        }
    }
    // Left on the first id not yet shown, or on the closing 0, in which case the next call returns
    // 0. The longest list here has nine ids, so one page holds any of them.
    lineCursor += taken;
    return 1;
}

// Keeps steps still due for the old place from running on the new one. The crosshair and marker
// times are not cleared here because NextLocation sets both anew.
void StopTimers() {
    walk.zoomDue = walk.lineDue = walk.highlightDue = walk.clearDue = 0;
    gfx.bracket.kind = 0;
}

void NextLocation() {
    currentLocation++;
    if (currentLocation >= LocationCount())
        currentLocation = 0;
    StopTimers();
    walk.lineIndex = 0;
    walk.lineY = FIRST_LINE_Y;
    lineCursor = 0;
    // Needs the new currentLocation and a lineCursor of 0, so it follows both. The setup further
    // down changes the position, colour and style of the lines but leaves their text alone.
    FillLines();

    // The regions 103 and 105 share the map picture spacemap3, and their labels are gold; the
    // others have blue ones.
    const int labelColor = currentRegion == 103 || currentRegion == 105 ? CT_LTGOLD1 : CT_LTBLUE2;
    for (int i = 0; i < MAX_LOCATIONS; i++)
        gfx.markers[i].kind = gfx.labels[i].kind = gfx.pictures[i].kind = 0;
    for (int i = 0; i < LocationCount(); i++) {
        spaceMapLocation_t &place = Region().locations[i];
        gfx.markers[i] = menuGraphic_t{ MG_PICTURE, 0, place.x, place.y, 16, 16, "menu/common/circle2.tga", 0,
                                         ui.LoadShaderNoMip("menu/common/circle2.tga"), 0, 0, 0, 0, 0, CT_WHITE, 0, 0, 0 };
        gfx.labels[i] = menuGraphic_t{ MG_TEXT, 0, place.x + 16, place.y + 16, 0, 0, nullptr, place.labelText, 0, 0, 0, 0, 0,
                                        TS_TINYFONT | TS_CENTER, labelColor, 0, 0, 0 };
        // A handle of 0 means not loaded yet; after the first load the table keeps the handle.
        if (!place.shader)
            place.shader = ui.LoadShaderNoMip(place.picture);
        // Pictures start switched off at a quarter of their size, 32 by 16, until Walk shows the
        // one of the current place.
        gfx.pictures[i] = menuGraphic_t{ 0, 0.25f, place.x - 12, place.y, PICTURE_WIDTH / 4, PICTURE_HEIGHT / 4, place.picture, 0,
                                          place.shader, 0, 0, 0, 0, 0, CT_WHITE, 0, 0, 0 };
    }
    const spaceMapLocation_t &place = Location();
    gfx.bracket = menuGraphic_t{ 0, 0, place.x - 12, place.y, PICTURE_WIDTH / 4, PICTURE_HEIGHT / 4, "menu/space/bracket.tga", 0,
                                 ui.LoadShaderNoMip("menu/space/bracket.tga"), 0, 0, 0, 0, 0, CT_LTGOLD1, 0, 0, 0 };
    gfx.title = menuGraphic_t{ 0, 0, 510, 179, 0, 0, nullptr, place.titleText, 0, 0, 0, 0, 0, TS_BIGFONT | TS_CENTER,
                               CT_LTPURPLE2, 0, 0, 0 };
    for (menuGraphic_t &line : gfx.lines) {
        line.kind = 0;
        line.x = LINE_X;
        line.color = CT_LTPURPLE1;
    }
    // Records 0, 3, 6, 9 and 12 are headings and get the larger font.
    for (int k = 0; k < LINE_COUNT; k++)
        gfx.lines[k].style = k % GROUP_LINES == 0 ? TS_SMALLFONT : TS_TINYFONT;

    walk.crosshairOn = true;
    walk.crosshairX = CROSSHAIR_START_X;
    walk.crosshairY = CROSSHAIR_START_Y;
    walk.crosshairNext = uis.realtime;
    // The same corner as the picture and bracket have. The crosshair's box is 32 by 16, just as
    // they are at first, so the picture opens exactly where the box came to rest.
    walk.targetX = place.x - 12;
    walk.targetY = place.y;
    // A fallback in case the crosshair is slow. Its longest way in the tables, 230 upwards, takes
    // 46 steps of 25 ms, a little over a second, so it normally arrives well before the 5 seconds
    // are over.
    walk.markerDue = uis.realtime + MARKER_WAIT_MS;
    walk.scale = 0.25f;
    if (!Region().mapShader)
        Region().mapShader = ui.LoadShaderNoMip(Region().mapPicture);
}

void ShowLine(int index) {
    gfx.lines[index].kind = MG_TEXT;
    gfx.lines[index].y = walk.lineY;
}

// Writes the group at the line index, then lines up the next group or the highlights.
void WriteGroup() {
    const int now = uis.realtime;
    ShowLine(walk.lineIndex);
    ui.PlayLocalSound(ui.RegisterSfx("sound/interface/button7.wav"), UI_CHANNEL_TYPING);
    walk.lineY += 18;
    for (int k = 1; k < GROUP_LINES; k++) {
        const int index = walk.lineIndex + k;
        if (!LineHasText(index))
            continue;
        ShowLine(index);
        walk.lineY += 14;
        if (currentRegion == TALL_LINE_REGION && currentLocation == 0 && gfx.lines[index].textId == TALL_LINE_TEXT)
            walk.lineY += 14;
    }
    // A group counts as present when its heading has text, which FillLines ensures for each group
    // it starts.
    if (LineHasText(walk.lineIndex + GROUP_LINES)) {
        walk.lineY += 2;
        walk.lineIndex += GROUP_LINES;
        walk.lineDue = now + GROUP_MS;
    } else {
        walk.lineDue = 0;
        walk.highlightIndex = 0;
        walk.highlightDue = now + HIGHLIGHT_FIRST_MS;
    }
}

bool Due(int time) { return time != 0 && uis.realtime >= time; }

// Takes the show forward by whatever is due. New times are counted from now and not from the
// missed due time, so a slow frame delays the show instead of skipping steps. The order of the
// blocks follows the order of the show: crosshair, marker, picture, text, highlights, clearing.
void Walk() {
    const int now = uis.realtime;
    menuGraphic_t &marker = gfx.markers[currentLocation];
    menuGraphic_t &picture = gfx.pictures[currentLocation];
    // Switching the crosshair off makes the arrival happen once per place. It relies on
    // MoveCrosshair landing on the target exactly.
    if (walk.crosshairOn && walk.crosshairX == walk.targetX && walk.crosshairY == walk.targetY) {
        walk.crosshairOn = false;
        marker.kind = MG_PICTURE;
        walk.markerDue = now + ARRIVAL_MS;
        ui.PlayLocalSound(uis.outSound, UI_CHANNEL_TYPING);
    }
    // Reached through the arrival or through the long wait set by NextLocation. The marker is
    // hidden in favour of the picture, and clearing markerDue keeps the zoom from starting over.
    if (Due(walk.markerDue) && marker.kind == MG_PICTURE) {
        walk.markerDue = 0;
        marker.kind = 0;
        gfx.bracket.kind = MG_PICTURE;
        walk.scale = 0.25f;
        picture.kind = MG_PICTURE;
        picture.width = gfx.bracket.width = PICTURE_WIDTH / 4;
        picture.height = gfx.bracket.height = PICTURE_HEIGHT / 4;
        walk.zoomDue = now + ZOOM_FIRST_MS;
    }
    if (Due(walk.zoomDue)) {
        // The size uses the scale from before this step's increase: 32 by 16 first, then 38 by 19
        // at 0.30, with fractions cut off.
        picture.width = gfx.bracket.width = int(float(PICTURE_WIDTH) * walk.scale);
        picture.height = gfx.bracket.height = int(float(PICTURE_HEIGHT) * walk.scale);
        walk.zoomDue = now + ZOOM_STEP_MS;
        walk.scale += 0.05f;
        // The increase is a float sum, so the end is tested with greater than and the full size is
        // set outright. Growing takes about fifteen steps of 50 ms; only then do the title and the
        // text follow.
        if (walk.scale > 1) {
            walk.scale = 1;
            picture.width = gfx.bracket.width = PICTURE_WIDTH;
            picture.height = gfx.bracket.height = PICTURE_HEIGHT;
            walk.zoomDue = 0;
            gfx.title.kind = MG_TEXT;
            walk.lineIndex = 0;
            walk.lineDue = now + LINE_FIRST_MS;
        }
    }
    if (Due(walk.lineDue))
        WriteGroup();
    if (Due(walk.highlightDue)) {
        // White is also what UI_SpaceMapView takes as lit. Earlier headings keep it until
        // FillLines resets the colours.
        gfx.lines[walk.highlightIndex].color = CT_WHITE;
        if (LineHasText(walk.highlightIndex + GROUP_LINES)) {
            walk.highlightIndex += GROUP_LINES;
            walk.highlightDue = now + HIGHLIGHT_MS;
        } else {
            walk.highlightDue = 0;
            walk.clearDue = now + CLEAR_MS;
        }
    }
    if (Due(walk.clearDue)) {
        walk.clearDue = 0;
        for (menuGraphic_t &line : gfx.lines)
            line.kind = 0;
        // Set before the choice below because NextLocation stops this timer again. Set afterwards,
        // it would write the new place's text while the crosshair is still travelling.
        walk.lineDue = now + NEXT_PAGE_MS;
        if (FillLines()) {
            walk.lineIndex = 0;
            walk.lineY = FIRST_LINE_Y;
        } else {
            NextLocation();
        }
    }
}

void MoveCrosshair() {
    if (!walk.crosshairOn || uis.realtime < walk.crosshairNext)
        return;
    walk.crosshairNext = uis.realtime + CROSSHAIR_STEP_MS;
    // It only travels right and up: a target left of it or below it is taken at once.
    walk.crosshairX = walk.targetX - walk.crosshairX > CROSSHAIR_STEP ? walk.crosshairX + CROSSHAIR_STEP : walk.targetX;
    // The last step is shortened to land on the target. From 402 to 184 there are 218 to go: 43
    // steps of 5 leave 3, and the 44th step takes them.
    walk.crosshairY = walk.crosshairY - walk.targetY > CROSSHAIR_STEP ? walk.crosshairY - CROSSHAIR_STEP : walk.targetY;
}

// Draws the outline of a 32 by 16 box and four lines from it to the limits 169, 419, 93 and 382.
// The box must stay inside these or a line's length turns negative; at the start height of 402 the
// lower line is 419 - 418 = 1 long.
void DrawCrosshair() {
    if (!walk.crosshairOn)
        return;
    const float *color = menuColors[CT_LTGOLD1];
    const float x = float(walk.crosshairX), y = float(walk.crosshairY);
    UI_FillRect(x, y, 32, 1, color);
    UI_FillRect(x, y + 15, 32, 1, color);
    UI_FillRect(x, y, 1, 16, color);
    UI_FillRect(x + 31, y, 1, 16, color);
    UI_FillRect(x + 16, float(MAP_Y), 1, y - float(MAP_Y), color);
    UI_FillRect(x + 16, y + 16, 1, 419 - (y + 16), color);
    UI_FillRect(93, y + 8, x - 93, 1, color);
    UI_FillRect(x + 32, y + 8, 382 - (x + 32), 1, color);
}

void DrawFrameArt() {
    const float *frame = menuColors[CT_DKPURPLE3];
    UI_FillRect(80, 160, 530, 6, frame);
    UI_FillRect(80, 428, 530, 6, frame);
    ui.SetDrawColor(frame);
    UI_DrawNamedPic(578, 402, 32, 32, "menu/common/corner_lr_7_12.tga");
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawHandlePic(MAP_X, MAP_Y, MAP_WIDTH, MAP_HEIGHT, Region().mapShader);
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    // Starts at 1 because buttons[0] is the back button, which gets no end cap.
    for (int i = 1; i <= REGION_COUNT; i++)
        UI_DrawNamedPic(float(buttons[i].generic.x - 14), float(buttons[i].generic.y), 18, 18, "menu/common/barbuttonleft.tga");
    ui.SetDrawColor(nullptr);
}

void SpaceMapMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    // Runs before MoveCrosshair, so an arrival is noticed on the draw after the one that showed
    // the box on its target.
    Walk();
    // Contains the map picture, so it must come before the crosshair and the records that are to
    // be seen on top of it.
    DrawFrameArt();
    MoveCrosshair();
    DrawCrosshair();
    UI_DrawGraphicsList(reinterpret_cast<menuGraphic_t *>(&gfx), GRAPHIC_COUNT);
    Menu_DrawDefault(menu);
}

int SpaceMapMenu_Key(int key) {
    // Sideways arrows walk the buttons as Tab does.
    if (key == K_LEFTARROW || key == K_RIGHTARROW || key == K_KP_LEFTARROW || key == K_KP_RIGHTARROW)
        key = K_TAB;
    return Menu_HandleKeyDefault(&spaceMapMenu, key);
}

void SpaceMapMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_BACK) {
        UI_PopMenu();
    } else if (item->id >= ID_REGION_FIRST && item->id <= ID_REGION_LAST) {
        currentRegion = item->id;
        // NextLocation adds one before it looks anything up, so the region begins with its first
        // place. Pressing the button of the current region restarts it.
        currentLocation = -1;
        NextLocation();
    }
}

void SetUpButton(menuBitmap_t &b, int id, int x, int y, int width, int text) {
    UI_SetUpButton(b, id, x, y, width, 18, "menu/new/bar1.tga", text, SpaceMapMenuEvent);
}

} // namespace

void UI_SpaceMapMenu_Cache() {
    ui.LoadShaderNoMip("menu/common/corner_lr_7_12.tga");
    ui.LoadShaderNoMip("menu/common/circle2.tga");
    ui.LoadShaderNoMip("menu/space/bracket.tga");
    ui.LoadShaderNoMip("menu/common/barbuttonleft.tga");
    for (spaceMapRegion_t &region : regions) {
        // Assigned without testing for 0, unlike in NextLocation, so each opening of the page
        // renews the handles in the tables.
        region.mapShader = ui.LoadShaderNoMip(region.mapPicture);
        for (spaceMapLocation_t *place = region.locations; place->titleText; place++)
            place->shader = ui.LoadShaderNoMip(place->picture);
    }
    for (int i = 1; i <= 10; i++) {
        char name[MAX_QPATH];
        Com_sprintf(name, sizeof name, "menu/space/planet%d.tga", i);
        ui.LoadShaderNoMip(name);
    }
}

void UI_SpaceMapMenu() {
    UI_SpaceMapMenu_Cache();
    UI_SetUpPage(spaceMapMenu, 5, 281, SpaceMapMenu_Draw, SpaceMapMenu_Key);
    SetUpButton(buttons[0], ID_BACK, 482, 136, 130, 61);
    Menu_AddItem(&spaceMapMenu, &buttons[0]);
    for (int i = 0; i < REGION_COUNT; i++) {
        // The id grows with the index, which ties the button to regions[i] and regionButtons[i].
        SetUpButton(buttons[i + 1], ID_REGION_FIRST + i, regionButtons[i][0], regionButtons[i][1], 150, regionButtons[i][2]);
        Menu_AddItem(&spaceMapMenu, &buttons[i + 1]);
    }
    // Has to come before NextLocation, which fills these records for the first place.
    gfx = spaceMapGraphics_t{};
    currentRegion = ID_REGION_FIRST;
    currentLocation = -1;
    NextLocation();
    UI_PushMenu(&spaceMapMenu);
}

// Returns a snapshot of what the map shows now. A place must have been chosen by NextLocation
// first, since the pictures are indexed with currentLocation.
spaceMapView_t UI_SpaceMapView() {
    spaceMapView_t v{};
    v.region = currentRegion;
    v.location = currentLocation;
    v.crosshairOn = walk.crosshairOn;
    v.crosshairX = walk.crosshairX;
    v.crosshairY = walk.crosshairY;
    v.pictureWidth = gfx.pictures[currentLocation].kind == MG_PICTURE ? gfx.pictures[currentLocation].width : 0;
    v.titleShown = gfx.title.kind == MG_TEXT;
    for (int k = 0; k < LINE_COUNT; k++) {
        const menuGraphic_t &line = gfx.lines[k];
        // -1 marks a line that is not on screen, even if its text is already loaded for a later
        // group.
        v.lines[k] = line.kind == MG_TEXT ? line.textId : -1;
        v.lineY[k] = line.y;
        v.lineLit[k] = line.color == CT_WHITE;
    }
    return v;
}
