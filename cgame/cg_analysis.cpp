// The analysis screen: the mission statistics in the ship computer's style. After the player's
// death it builds itself up, a label every 50 ms with a click, then a statistic lit every 500 ms,
// and at the end the reason the mission failed; "+analysis" shows it complete at once. Each panel
// is a table of rows the showing changes as it runs; the changes stay for later showings.
#include "cgame/cg_screens.h"
#include "cgame/cg_hud_services.h"
#include "game/g_cgame.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

// Draws the mission statistics from two static row tables, one standard and one for the ship tour,
// built on first use. CG_DrawInterface decides whether to show anything, calls StartShowing when
// the panel's step is zero, then lets RunControllers advance the build-up before the rows are
// drawn. Rows 0 and 1 hold no content but the state of that build-up, and the other rows refer to
// each other by index through their links. CG_ResetOverlaySequence starts a new showing on the
// changed rows, while CG_RestoreAnalysisPanels builds them afresh.
int cgOverlayTime;            // level time after which the death's analysis may show
int deathOverlayText = -1;    // in-game text slot of the reason shown after a death; -1 none

namespace {

// SHOWN_AT_ONCE_STEP serves as a step other than zero, which keeps a complete panel from being
// started again on the next frame.
enum { COUNT_STEP_MSEC = 50, LIGHT_STEP_MSEC = 500, CHAN_MENU = 10, SHOWN_AT_ONCE_STEP = 9 };
// In these two rows linkC is the current step, time is when the next one is due, and type tells
// whether they run: SCREEN_ROW_OFF is running, SCREEN_ROW_HIDDEN is stopped. Neither type is
// drawn.
enum { ROW_COUNTING = 0, ROW_LIGHTING = 1, FIRST_LABEL = 2 };

struct analysisPanel_t {
    screenRow_t rows[ANALYSIS_TOUR_ROWS];
    int count;
    int lastLabel;                   // L
    // Rows of the statistics' values, which the labels reach through linkC.
    int firstNumber, lastNumber;
    // Sixteen decorative counters, filled with random values at each showing.
    int firstCounter, lastCounter;
    int firstMessage, lastMessage;   // hidden at each showing's start
    // The header and the sixteen reason rows, all inside the message range above.
    int endHeader, firstReason;
    // Lies just past the message range, so StartShowing does not hide it.
    int closing;
    int lastListed;                  // the last label a showing lists, shown at once or counted up
    int objectivesRow;               // the label that shows the objectives line; 0 none
    // The label that carries the mission time differs between the two ways of showing on the tour
    // panel, 11 and 13, and is 8 for both on the standard one.
    int timeRowAtOnce, timeRowPrepared;
    // Rows taken off again when the panel is shown complete at once.
    int hiddenAtOnce[4];
    // Backdrop rectangles as x, y, width, height.
    float bars[3][4];
    // Heights on the screen for the lower parts of the frame, which move with the panel's length.
    int decoration[4];               // a, b, c, d
};
analysisPanel_t panels[2];
bool panelsBuilt;

// Rows point straight at these buffers, so they must be static, and formatting one again changes
// what a row shows.
char objectivesLine[256];
char timeLine[256];

// One label row: x, y, slot and its links.
struct labelSpec_t {
    int row, x, y, slot, a, b, c;
};
// The links are, in order, the narrow square, the wide square and the value row. Label 2 thus
// belongs to squares 23 and 18 and to number row 10. A zero means no such row.
const labelSpec_t standardLabels[] = {
    { 2, 155, 120, 11, 23, 18, 10 }, { 3, 155, 140, 12, 23, 18, 11 }, { 4, 155, 170, 13, 24, 19, 12 },
    { 5, 155, 190, 14, 24, 19, 13 }, { 6, 155, 210, 15, 24, 19, 14 }, { 7, 155, 240, 16, 25, 20, 15 },
    { 8, 155, 270, 17, 26, 21, 16 }, { 9, 155, 300, 18, 27, 22, 0 },
};
// Labels on one line share squares and sometimes a value: labels 3 and 4 both lead to number row
// 17.
const labelSpec_t tourLabels[] = {
    { 2, 155, 120, 11, 33, 27, 16 },  { 3, 155, 150, 61, 34, 28, 17 },  { 4, 255, 150, 62, 34, 28, 17 },
    { 5, 400, 150, 63, 34, 28, 18 },  { 6, 155, 170, 15, 34, 28, 19 },  { 7, 155, 200, 64, 34, 28, 20 },
    { 8, 155, 220, 65, 34, 28, 21 },  { 9, 155, 250, 66, 35, 29, 22 },  { 10, 155, 280, 68, 36, 30, 23 },
    { 11, 255, 280, 69, 36, 30, 23 }, { 12, 400, 280, 70, 36, 30, 24 }, { 13, 155, 310, 17, 37, 31, 24 },
    { 14, 155, 340, 67, 38, 32, 25 }, { 15, 155, 370, 18, 38, 32, 0 },
};

struct numberSpec_t {
    int row, x, y, digits, palette;
};
const numberSpec_t standardNumbers[] = {
    { 10, 320, 120, 3, 8 },  { 11, 320, 140, 2, 8 },  { 12, 320, 170, 5, 8 },  { 13, 320, 190, 5, 30 },
    { 14, 320, 210, 3, 30 }, { 15, 320, 240, 2, 30 }, { 16, 320, 270, 5, 30 }, { 17, 320, 300, 2, 30 },
};
const numberSpec_t tourNumbers[] = {
    { 16, 320, 122, 3, 8 },  { 17, 310, 152, 2, 8 },  { 18, 485, 152, 5, 8 },  { 19, 242, 172, 5, 30 },
    { 20, 260, 202, 3, 30 }, { 21, 280, 222, 2, 30 }, { 22, 280, 252, 5, 30 }, { 23, 320, 282, 2, 30 },
    { 24, 500, 282, 2, 30 }, { 25, 320, 340, 2, 30 }, { 26, 320, 300, 2, 30 },
};

// The squares' places, the same on both panels; the tour adds a sixth.
const int squarePlaces[6][2] = { { 115, 46 }, { 164, 67 }, { 234, 27 }, { 264, 27 }, { 294, 56 }, { 352, 62 } };

// The counter rows in order: type, y, digits, value.
const int counterSpecs[16][4] = {
    { 3, 121, 4, 9999 },      { 3, 138, 8, 99999999 },  { 4, 147, 6, 999999 },    { 3, 166, 2, 99 },
    { 3, 182, 9, 999999999 }, { 3, 198, 8, 99999999 },  { 3, 214, 8, 99999999 },  { 4, 230, 4, 9999 },
    { 3, 241, 6, 999999 },    { 4, 246, 9, 999999999 }, { 3, 271, 3, 999 },       { 4, 276, 3, 999 },
    { 3, 298, 9, 999999999 }, { 3, 316, 9, 999999999 }, { 3, 334, 9, 999999999 }, { 4, 330, 9, 999999999 },
};

// The chains that follow each narrow square, as rows.
struct chainSpec_t {
    int square;
    // Shorter lists are filled up with zeros by the initialiser, and a full list of five ends with
    // the array.
    int rows[5];   // 0 ends it
};
// Square 24 links to 31, then 32, 33 and 34, whose own link stays zero and ends the chain. Both
// chain tables need the same number of entries, or the loop in BuildPanel that chooses between
// them would not compile.
const chainSpec_t standardChains[] = {
    { 23, { 28, 29 } }, { 24, { 31, 32, 33, 34 } }, { 25, { 36 } }, { 26, { 38 } }, { 27, { 40, 41, 42 } },
};
const chainSpec_t tourChains[] = {
    { 33, { 39, 40 } }, { 34, { 42, 43, 44, 45 } }, { 35, { 47 } }, { 36, { 49 } }, { 37, { 51, 52, 53 } },
};

// The in-game slots of the reason rows, in row order.
const int reasonSlots[16] = { 21, 22, 23, 24, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58 };

screenRow_t Row(int type, int x, int y, int w, int h, int slot, int style, int palette) {
    // Starts from zero, so links, text, shader and time are empty unless the caller sets them.
    screenRow_t r{};
    r.type = type, r.x = x, r.y = y, r.width = w, r.height = h, r.textSlot = slot, r.style = style;
    r.paletteRow = palette;
    return r;
}

// Fills one panel from the tables above. The row numbers set here must agree with those in the
// tables, since nothing checks them against each other.
void BuildPanel(analysisPanel_t &p, bool tour) {
    memset(&p, 0, sizeof p);
    p.count = tour ? ANALYSIS_TOUR_ROWS : ANALYSIS_STANDARD_ROWS;
    p.lastLabel = tour ? 15 : 9;
    p.firstNumber = tour ? 16 : 10, p.lastNumber = tour ? 26 : 17;
    const int firstWide = tour ? 27 : 18, firstNarrow = tour ? 33 : 23, squares = tour ? 6 : 5;
    p.firstCounter = tour ? 39 : 28, p.lastCounter = p.firstCounter + 15;
    // One message, one header and sixteen reasons make 18 rows: 44 to 61, or 55 to 72 on the tour.
    p.firstMessage = tour ? 55 : 44, p.lastMessage = tour ? 72 : 61;
    p.endHeader = p.firstMessage + 1, p.firstReason = p.firstMessage + 2;
    p.closing = tour ? 73 : 62;
    p.lastListed = tour ? 14 : 9;
    p.objectivesRow = tour ? 0 : 7;
    p.timeRowAtOnce = tour ? 11 : 8, p.timeRowPrepared = tour ? 13 : 8;
    const int hidden[2][4] = { { 9, 15, 16, 17 }, { 9, 23, 24, 25 } };
    memcpy(p.hiddenAtOnce, hidden[tour], sizeof p.hiddenAtOnce);
    const float bars[2][3][4] = {
        { { 137, 73, 475, 300 }, { 120, 99, 18, 256 }, { 40, 94, 66, 266 } },
        { { 137, 73, 475, 348 }, { 120, 99, 18, 324 }, { 40, 94, 66, 334 } },
    };
    memcpy(p.bars, bars[tour], sizeof p.bars);
    const int decoration[2][4] = { { 354, 356, 353, 357 }, { 417, 419, 416, 420 } };
    memcpy(p.decoration, decoration[tour], sizeof p.decoration);

    screenRow_t *rows = p.rows;
    rows[ROW_COUNTING].type = rows[ROW_LIGHTING].type = SCREEN_ROW_OFF;
    const labelSpec_t *labels = tour ? tourLabels : standardLabels;
    const int numLabels = tour ? int(std::size(tourLabels)) : int(std::size(standardLabels));
    for (int i = 0; i < numLabels; i++) {
        const labelSpec_t &l = labels[i];
        rows[l.row] = Row(SCREEN_ROW_TEXT, l.x, l.y, 0, 0, l.slot, TS_MEDIUM, 34);
        rows[l.row].linkA = l.a, rows[l.row].linkB = l.b, rows[l.row].linkC = l.c;
    }
    const numberSpec_t *numbers = tour ? tourNumbers : standardNumbers;
    const int numNumbers = tour ? int(std::size(tourNumbers)) : int(std::size(standardNumbers));
    for (int i = 0; i < numNumbers; i++) {
        const numberSpec_t &n = numbers[i];
        rows[n.row] = Row(SCREEN_ROW_NUMBER, n.x, n.y, 16, 16, 0, 2, n.palette);
        // In a number row linkB is the count of digits and linkC the value, unlike in a label,
        // where both are row numbers.
        rows[n.row].linkB = n.digits;
    }
    for (int i = 0; i < squares; i++) {
        rows[firstWide + i] = Row(SCREEN_ROW_PICTURE, 120, squarePlaces[i][0], 18, squarePlaces[i][1], 0, 0, 27);
        rows[firstNarrow + i] = Row(SCREEN_ROW_PICTURE, 98, squarePlaces[i][0], 8, squarePlaces[i][1], 0, 0, 27);
        // A picture row keeps its shader name in text; StartShowing loads the shader from it.
        rows[firstWide + i].text = rows[firstNarrow + i].text = "menu/common/square.tga";
    }
    for (int i = 0; i < 16; i++) {
        const int *c = counterSpecs[i];
        rows[p.firstCounter + i] = Row(c[0], 40, c[1], 16, 16, 0, 2, 31);
        // The starting value is the largest one for the digits given; StartShowing scales it down.
        rows[p.firstCounter + i].linkB = c[2], rows[p.firstCounter + i].linkC = c[3];
    }
    for (const chainSpec_t &chain : tour ? tourChains : standardChains) {
        int from = chain.square;
        for (int next : chain.rows) {
            if (!next)
                break;
            // The square links to the first row, and each row to the next.
            rows[from].linkA = next;
            from = next;
        }
    }
    const int messageY = tour ? 371 : 301, reasonY = tour ? 390 : 320;
    rows[p.firstMessage] = Row(SCREEN_ROW_TEXT, 287, messageY, 0, 0, 19, TS_MEDIUM, 14);
    rows[p.endHeader] = Row(SCREEN_ROW_TEXT, 287, messageY, 0, 0, 20, TS_MEDIUM, 14);
    // All the reasons share one place, and EndSequence turns on just one of them.
    for (int i = 0; i < 16; i++)
        rows[p.firstReason + i] = Row(SCREEN_ROW_TEXT, 156, reasonY, 0, 0, reasonSlots[i], TS_MEDIUM, 14);
    rows[p.closing] = Row(SCREEN_ROW_OFF, 170, tour ? 420 : 358, 0, 0, 34, TS_MEDIUM, 1);
}

// Later calls do nothing, which is how changes made by one showing survive into the next.
void BuildPanels() {
    if (panelsBuilt)
        return;
    BuildPanel(panels[ANALYSIS_STANDARD], false);
    BuildPanel(panels[ANALYSIS_TOUR], true);
    panelsBuilt = true;
}

void PlayMenuSound(const char *name) { cgi_StartSound(nullptr, 0, CHAN_MENU, cgi_RegisterSound(name)); }

void FormatObjectivesLine() {
    int done = 0, failed = 0;
    // Without a player both counts stay at zero and the line is still written.
    if (const gameClient_t *client = gameEntities ? gameEntities[0].client : nullptr)
        for (int i = 0; i < OBJECTIVES_SHOWN; i++) {
            done += client->objectives[i].status == 1;
            failed += client->objectives[i].status == 2;
        }
    const int values[2] = { done, failed };
    CG_FormatIntegers(objectivesLine, sizeof objectivesLine, cgScreen.ingameText(29), values, 2);
}

void FormatTimeLine() {
    const int s = level.time / 1000;
    // 3725 seconds give 1 hour, (3725 - 3600) / 60 = 2 minutes and 5 seconds.
    const int hours = s / 3600, minutes = (s - 3600 * hours) / 60, seconds = s - 3600 * hours - 60 * minutes;
    const int values[3] = { hours, minutes, seconds };
    CG_FormatIntegers(timeLine, sizeof timeLine, cgScreen.ingameText(30), values, 3);
}

// A linked row's palette; link 0 is no row.
void Paint(analysisPanel_t &p, int row, int palette) {
    // Row 0 is the counting controller, so an empty link must be turned away here.
    if (row > 0 && row < p.count)
        p.rows[row].paletteRow = palette;
}

// Every row of the chain that follows a row's link A.
void PaintChain(analysisPanel_t &p, int from, int palette) {
    // The starting row itself is not painted. The guard ends the walk after as many steps as there
    // are rows, even if the links formed a ring.
    for (int row = p.rows[from].linkA, guard = 0; row > 0 && row < p.count && guard < p.count; guard++) {
        p.rows[row].paletteRow = palette;
        row = p.rows[row].linkA;
    }
}

// The mission's own reason goes before the one noted at the death; a negative result means neither
// is set.
int FailureReason() { return missionFailReason >= 0 ? missionFailReason : deathOverlayText; }

void EndSequence(analysisPanel_t &p) {
    screenRow_t *rows = p.rows;
    rows[p.endHeader].type = SCREEN_ROW_TEXT;
    const int reason = FailureReason();
    if (reason >= 0) {
        rows[p.firstReason].type = SCREEN_ROW_TEXT;
        // The drawing prefers text to a slot, so it has to be cleared for the slot to show.
        rows[p.firstReason].text = nullptr;
        rows[p.firstReason].textSlot = reason;
    } else {
        // The mask keeps the fraction between 0 and 1 whatever the range of rand(). A draw of
        // 16384 gives 7.5 and so the eighth reason; the highest draw gives 15, still the last of
        // the sixteen rows.
        rows[p.firstReason + int(float(rand() & 32767) / 32767 * 15)].type = SCREEN_ROW_TEXT;
    }
    // Stops both controllers, which leaves the finished panel standing.
    rows[ROW_COUNTING].type = rows[ROW_LIGHTING].type = SCREEN_ROW_HIDDEN;
    rows[p.closing].type = SCREEN_ROW_TEXT;
}

// Announces the statistic that is lit next by giving its label, squares and chain their waiting
// colours and turning its value on.
void PrepareRow(analysisPanel_t &p, int n) {
    screenRow_t *rows = p.rows;
    Paint(p, n, 8);
    Paint(p, rows[n].linkA, 26);
    Paint(p, rows[n].linkB, 26);
    // This row and the time row return early, so their value row and chain are left alone. Neither
    // may be the last label, or EndSequence would not run.
    if (n == p.objectivesRow) {
        FormatObjectivesLine();
        rows[n].text = objectivesLine;
        return;
    }
    if (n == p.timeRowPrepared) {
        // Uses the time formatted when the showing began, while the objectives above are counted
        // anew.
        rows[n].text = timeLine;
        return;
    }
    if (rows[n].linkC) {
        rows[rows[n].linkC].type = SCREEN_ROW_NUMBER;
        rows[rows[n].linkC].paletteRow = 8;
    }
    PaintChain(p, rows[n].linkA, 30);
    if (n == p.lastLabel)
        EndSequence(p);
}

void StartShowing(analysisPanel_t &p) {
    screenRow_t *rows = p.rows;
    for (int i = 0; i < p.count; i++)
        if (rows[i].type == SCREEN_ROW_PICTURE && rows[i].text)
            rows[i].shader = cgi_LoadShaderNoMip(rows[i].text);
    for (int i = p.firstCounter; i <= p.lastCounter; i++)
        rows[i].linkC = int(double(rows[i].linkC) * (rand() & 32767) / 32767);
    for (int i = p.firstMessage; i <= p.lastMessage; i++)
        rows[i].type = SCREEN_ROW_HIDDEN;

    if (const gameClient_t *client = gameEntities ? gameEntities[0].client : nullptr) {
        const int *stats = client->ps.persistant;
        rows[p.firstNumber].linkC = stats[PERS_KILLS];
        rows[p.firstNumber + 1].linkC = stats[PERS_CREW_DEATHS];
        rows[p.firstNumber + 2].linkC = stats[PERS_SHOTS_FIRED];
        rows[p.firstNumber + 3].linkC = stats[PERS_SHOTS_HIT];
        // Without a shot there is nothing to divide by and the row keeps its old value. 45 hits
        // from 60 shots give 75.
        if (stats[PERS_SHOTS_FIRED])
            rows[p.firstNumber + 4].linkC = int(stats[PERS_SHOTS_HIT] * 100.0 / stats[PERS_SHOTS_FIRED]);
    }
    FormatObjectivesLine();
    FormatTimeLine();

    if (cgAnalysisMode == 2) {
        for (int n = FIRST_LABEL; n <= p.lastListed; n++) {
            rows[n].type = SCREEN_ROW_TEXT;
            Paint(p, n, 34);
            Paint(p, rows[n].linkC, 34);
            Paint(p, rows[n].linkA, 27);
            Paint(p, rows[n].linkB, 27);
        }
        // A zero here would write the line into the counting controller's row.
        if (p.objectivesRow)
            rows[p.objectivesRow].text = objectivesLine;
        rows[p.timeRowAtOnce].text = timeLine;
        // Has to follow the loop above, which has just turned label 9 on.
        for (int hidden : p.hiddenAtOnce)
            rows[hidden].type = SCREEN_ROW_HIDDEN;
        rows[ROW_COUNTING].type = rows[ROW_LIGHTING].type = SCREEN_ROW_HIDDEN;
        rows[ROW_COUNTING].linkC = SHOWN_AT_ONCE_STEP;
        return;
    }
    // The first label shows at once and the step already stands on it; the next label follows
    // after 50 ms.
    rows[ROW_COUNTING].linkC = FIRST_LABEL;
    for (int n = FIRST_LABEL + 1; n <= p.lastListed; n++)
        rows[n].type = SCREEN_ROW_HIDDEN;
    for (int n = p.firstNumber; n <= p.lastNumber; n++)
        rows[n].type = SCREEN_ROW_HIDDEN;
    rows[ROW_LIGHTING].type = SCREEN_ROW_HIDDEN;
    rows[FIRST_LABEL].type = SCREEN_ROW_TEXT;
    rows[ROW_COUNTING].type = SCREEN_ROW_OFF;
    rows[ROW_COUNTING].time = float(cg.time + COUNT_STEP_MSEC);
}

void RunControllers(analysisPanel_t &p) {
    screenRow_t *rows = p.rows;
    screenRow_t &counting = rows[ROW_COUNTING], &lighting = rows[ROW_LIGHTING];
    // One step per drawn frame at most, and the next is timed from now, so a slow frame delays the
    // build-up instead of skipping labels.
    if (counting.type == SCREEN_ROW_OFF && float(cg.time) > counting.time) {
        PlayMenuSound("sound/interface/button4.wav");
        counting.time = float(cg.time + COUNT_STEP_MSEC);
        counting.linkC++;
        // On the standard panel the step runs from 3 to 9; reaching 10 hands over to the lighting,
        // whose first step comes 500 ms later.
        if (counting.linkC <= p.lastLabel) {
            rows[counting.linkC].type = SCREEN_ROW_TEXT;
        } else {
            counting.type = SCREEN_ROW_HIDDEN;
            lighting.type = SCREEN_ROW_OFF;
            lighting.linkC = FIRST_LABEL;
            lighting.time = float(cg.time + LIGHT_STEP_MSEC);
            PrepareRow(p, FIRST_LABEL);
        }
    }
    if (lighting.type == SCREEN_ROW_OFF && float(cg.time) > lighting.time) {
        PlayMenuSound("sound/interface/button1.wav");
        const int h = lighting.linkC;
        if (h < FIRST_LABEL || h > p.lastLabel) {   // a step no showing can reach: stop the lighting
            lighting.type = SCREEN_ROW_HIDDEN;
            return;
        }
        Paint(p, h, 34);
        Paint(p, rows[h].linkC, 34);
        Paint(p, rows[h].linkA, 27);
        Paint(p, rows[h].linkB, 27);
        PaintChain(p, rows[h].linkA, 31);
        // Step and time are set before the next row is prepared, because preparing the last label
        // ends the sequence and stops this controller. That label is therefore prepared but not
        // lit by a step of its own.
        lighting.linkC = h + 1;
        lighting.time = float(cg.time + LIGHT_STEP_MSEC);
        if (h + 1 <= p.lastLabel)
            PrepareRow(p, h + 1);
    }
}

} // namespace

// Hands out the live rows, so a caller's changes show on the panel. Any value but ANALYSIS_TOUR
// gives the standard one.
screenRow_t *CG_AnalysisPanel(int which) {
    BuildPanels();
    return panels[which == ANALYSIS_TOUR].rows;
}

// Refills the tables in place, dropping all that earlier showings changed and returning the step
// to zero; pointers to the rows stay valid.
void CG_RestoreAnalysisPanels() {
    panelsBuilt = false;
    BuildPanels();
}

void CG_ResetOverlaySequence(int which) {
    BuildPanels();
    // Zero makes the next draw call StartShowing; everything else in the rows is kept.
    panels[which == ANALYSIS_TOUR].rows[ROW_COUNTING].linkC = 0;
}

void CG_DrawScreenRows(const screenRow_t *rows, int count) {
    for (int i = 0; i < count; i++) {
        const screenRow_t &r = rows[i];
        switch (r.type) {
        case SCREEN_ROW_TEXT: {
            // A row's own text goes before its slot, and slot 0 means none.
            const char *text = r.text ? r.text : r.textSlot ? cgScreen.ingameText(r.textSlot) : nullptr;
            // A text row with nothing to show ends the whole list, so the rows after it are not
            // drawn.
            if (!text)
                return;
            cgScreen.text(r.x, r.y, text, r.style, cgScreen.palette(r.paletteRow));
            break;
        }
        case SCREEN_ROW_PICTURE:
            cgScreen.setColour(cgScreen.palette(r.paletteRow));
            cgScreen.pic(float(r.x), float(r.y), float(r.width), float(r.height), r.shader);
            // Puts the colour back so it does not tint what is drawn next.
            cgScreen.setColour(nullptr);
            break;
        case SCREEN_ROW_NUMBER:
            cgScreen.setColour(cgScreen.palette(r.paletteRow));
            cgScreen.digits(r.x, r.y, r.linkB, r.linkC, r.width, r.height, r.style, 0);
            cgScreen.setColour(nullptr);
            break;
        default:
            break;
        }
    }
}

// Returns 1 when the analysis was drawn and 0 when it was not: while paused, or when it was
// neither asked for nor due after a death.
int CG_DrawInterface() {
    if (cl_paused.integer)
        return 0;
    // The death must also be old enough: level time has to have passed cgOverlayTime.
    const bool dead = cg.predictedPlayerState.pm_type == PM_DEAD && cgOverlayTime < level.time;
    if (!cgAnalysisMode && !dead)
        return 0;
    BuildPanels();
    const bool tour = CG_ShipTourMode();
    analysisPanel_t &p = panels[tour];

    CG_StopMELOXText();
    static const float background[4] = { 0, 0, 0, 0.5f };
    for (const float *bar : p.bars)
        cgScreen.fillRect(background, bar[0], bar[1], bar[2], bar[3]);

    // Followed by the controllers in the same frame, so a new showing is set up before any of its
    // rows are drawn.
    if (p.rows[ROW_COUNTING].linkC == 0)
        StartShowing(p);
    RunControllers(p);

    const float *frame = cgScreen.palette(27);
    const int a = p.decoration[0], b = p.decoration[1], c = p.decoration[2], d = p.decoration[3];
    cgScreen.setColour(frame);
    cgScreen.pic(120, 73, 32, 32, cgi_LoadShaderNoMip("menu/common/corner_ul_18_22"));
    cgScreen.pic(120, float(a), 32, 32, cgi_LoadShaderNoMip("menu/common/corner_ll_16_18"));
    cgScreen.pic(94, float(b), 16, 32, cgi_LoadShaderNoMip("menu/common/corner_lr_8_16_b"));
    cgScreen.pic(94, 73, 16, 32, cgi_LoadShaderNoMip("menu/common/corner_ur_8_22"));
    cgScreen.setColour(nullptr);
    const float decorationBars[8][4] = {
        { 135, 73, 302, 22 },        { 120, 100, 18, 12 },  { 120, float(c), 18, 4 }, { 130, float(d), 482, 18 },
        { 40, 73, 56, 22 },          { 98, 95, 8, 17 },     { 98, float(c), 8, 7 },   { 40, float(d), 58, 18 },
    };
    for (const float *bar : decorationBars)
        cgScreen.fillRect(frame, bar[0], bar[1], bar[2], bar[3]);

    // Stands beside the hit rate in row 14, a place that holds on the standard panel alone.
    if (!tour)
        cgScreen.text(356, 208, "%", TS_MEDIUM | TS_RIGHT, cgScreen.palette(34));
    cgScreen.text(610, 72, cgScreen.ingameText(10), TS_BIG | TS_RIGHT, cgScreen.palette(14));
    // Drawn last, so the rows lie over the backdrop and the frame.
    CG_DrawScreenRows(p.rows, p.count);
    return 1;
}
