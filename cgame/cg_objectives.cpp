// The objectives screen: the mission objectives (or, on the ship tour, the items to find) with
// their state, then the tactical notes, in a framed panel over the view while "+info" is held.
#include "cgame/cg_screens.h"
#include "cgame/cg_hud_services.h"
#include "game/g_cgame.h"
#include "game/g_data.h"

#include <string>

namespace {

enum { TOP = 50, OBJECTIVE_LINE = 18, TACTICAL_LINE = 14, TOUR_COLUMN_LINES = 6, TOUR_TACTICAL_LINES = 18 };
enum { OBJECTIVE_DONE = 1, OBJECTIVE_FAILED = 2 };
enum { NOTE_TOUR_DONE = 36, NOTE_TOUR_COUNT = 47, TOUR_ITEM_DONE = 19, TOUR_ITEM_ABANDONED = 20, TOUR_ITEM_LAST = 38 };

const float panelColour[4] = { 0, 0, 0, 0.5f };

int Shader(const char *name) { return cgi_LoadShader(name); }

void Picture(const char *name, float x, float y, float w, float h, const float *colour) {
    cgScreen.setColour(colour);
    cgScreen.pic(x, y, w, h, Shader(name));
    cgScreen.setColour(nullptr);
}

// The tour items found: items 11 to 18, and item 19 once the rest are done.
int TourItemsFound(const gameClient_t *client) {
    int found = 0;
    for (int item = 11; item <= 18; item++)
        found += client->extraObjectives[item].status == OBJECTIVE_DONE;
    return found + (client->extraObjectives[TOUR_ITEM_DONE].status == OBJECTIVE_DONE);
}

// A shown note's text; on the tour the count note is filled with the items found.
const char *NoteText(int note, const gameClient_t *client, bool tour, std::string &storage) {
    const char *text = tacticalTexts[note];
    if (!text || !text[0])
        return nullptr;
    if (!tour || note != NOTE_TOUR_COUNT)
        return text;
    char formatted[MAX_STRING_CHARS];
    const int values[2] = { TourItemsFound(client), 9 };
    CG_FormatIntegers(formatted, sizeof formatted, text, values, 2);
    storage = formatted;
    return storage.c_str();
}

// The notes of the tour that tell how many items are found, and that all are.
void UpdateTourNotes(const gameClient_t *client) {
    const int found = TourItemsFound(client);
    const objectiveSlot_t *items = client->extraObjectives;
    bool done = false, count;
    if (items[TOUR_ITEM_DONE].status == OBJECTIVE_DONE) {
        if (items[TOUR_ITEM_ABANDONED].status == OBJECTIVE_DONE) {
            count = false;
        } else if (found == 9) {
            count = false;
            done = items[TOUR_ITEM_LAST].display != 1;
        } else {
            count = true;
        }
    } else {
        count = items[TOUR_ITEM_ABANDONED].status != OBJECTIVE_DONE && found != 0;
    }
    tacticalFlags[NOTE_TOUR_DONE] = done;
    tacticalFlags[NOTE_TOUR_COUNT] = count;
}

// Breaks a text into lines no wider than the limit, measured character by character as
// (width + gap), at the last space before the overflow or, without one, at the overflow itself.
template <typename F> void BreakLines(const std::string &text, int font, int gap, int limit, F &&line) {
    size_t start = 0;
    while (start < text.size()) {
        int sum = 0;
        size_t end = start;
        while (end < text.size()) {
            const char one[2] = { text[end], 0 };
            sum += cgScreen.textWidth(one, font) + gap;
            if (sum > limit)
                break;
            end++;
        }
        if (end >= text.size()) {
            line(text.substr(start));
            return;
        }
        const size_t space = text.rfind(' ', end);
        size_t next;
        if (space != std::string::npos && space > start) {
            line(text.substr(start, space - start));
            next = space + 1;
        } else {
            if (end == start)   // a single character wider than the limit still takes a line
                end++;
            line(text.substr(start, end - start));
            next = end;
        }
        start = next;
    }
}

} // namespace

bool CG_ShipTourMode() { return cg_virtualhalvernShadow.value == 1; }

namespace {

// The notes' part of the panel: a line per line of note text, the tour's one column at most.
int TacticalHeight(const gameClient_t *client, bool tour, std::string &storage) {
    int tacticalLines = 0;
    for (int note = 0; note < NUM_TACTICAL_TEXTS; note++)
        if (tacticalFlags[note])
            if (const char *text = NoteText(note, client, tour, storage))
                tacticalLines += cgScreen.textWidth(text, FONT_TINY) / 500 + 1;
    if (tour && tacticalLines > TOUR_COLUMN_LINES)
        tacticalLines = TOUR_COLUMN_LINES;
    return tacticalLines ? tacticalLines * TACTICAL_LINE + 30 : 44;
}

// The notes' back, the panel's upper frame and its titles; the frame's colour.
const float *DrawPanel(bool tour, int Y, int H) {
    cgScreen.fillRect(panelColour, 77, Y + 174, 535, H);
    const float *frame = cgScreen.palette(tour ? 2 : 43);
    Picture("menu/objectives/swoop1.tga", 30, Y, 64, 32, frame);
    cgScreen.fillRect(frame, 50, Y, 353, 22);
    cgScreen.fillRect(frame, 30, Y + 17, 47, 154);

    cgScreen.text(611, Y, cgScreen.ingameText(tour ? 109 : 2), TS_RIGHT | TS_BIG, cgScreen.palette(18));
    cgScreen.fillRect(frame, 81, Y + 174, 521, 16);
    Picture("menu/objectives/swoop2.tga", 602, Y + 174, 16, 32, frame);
    cgScreen.text(96, Y + 174, cgScreen.ingameText(tour ? 110 : 3), TS_MEDIUM, cgScreen.palette(1));
    if (!tour)
        cgScreen.text(96, Y + 6, cgScreen.ingameText(4), TS_MEDIUM, cgScreen.palette(1));
    return frame;
}

// One objective from line `lines` on, its circle coloured by its state; the lines it takes.
int DrawObjective(const objectiveSlot_t &slot, const char *entry, int Y, int lines) {
    const int state = slot.status;
    const int y = Y + 29 + OBJECTIVE_LINE * lines;
    int textRow;
    if (state == OBJECTIVE_DONE || state == OBJECTIVE_FAILED) {
        const bool done = state == OBJECTIVE_DONE;
        Picture("menu/objectives/circle.tga", 88, y, 16, 16, cgScreen.palette(done ? 18 : 46));
        Picture("menu/objectives/circle_out.tga", 88, y, 16, 16, cgScreen.palette(done ? 19 : 47));
        textRow = done ? 18 : 46;
    } else {
        Picture("menu/objectives/circle_out.tga", 88, y, 16, 16, cgScreen.palette(30));
        textRow = 30;
    }
    std::string text = entry ? entry : "";
    if (state != 0) {
        // The suffix never runs longer than one character less than the entry's own text,
        // which players see on short entries; it is kept.
        const std::string suffix = cgScreen.ingameText(state == OBJECTIVE_FAILED ? 7 : 8);
        const size_t keep = text.empty() ? 0 : text.size() - 1;
        text += suffix.substr(0, keep);
    }
    const float *colour = cgScreen.palette(textRow);
    if (cgScreen.textWidth(text.c_str(), FONT_MEDIUM) < 500) {
        cgScreen.text(108, y, text.c_str(), TS_MEDIUM, colour);
        return 1;
    }
    int taken = 0;
    BreakLines(text, FONT_MEDIUM, 2, 500, [&](const std::string &part) {
        cgScreen.text(108, Y + 29 + OBJECTIVE_LINE * (lines + taken++), part.c_str(), TS_MEDIUM, colour);
    });
    return taken;
}

// The objectives or the tour items, or a line saying there are none.
void DrawObjectiveList(const gameClient_t *client, bool tour, int Y) {
    const int count = tour ? TOUR_ITEMS_SHOWN : OBJECTIVES_SHOWN;
    const objectiveSlot_t *slots = tour ? client->extraObjectives : client->objectives;
    const char *const *texts = tour ? extraObjectiveTexts : objectiveTexts;
    int lines = 0;
    for (int i = 0; i < count; i++)
        if (slots[i].display)
            lines += DrawObjective(slots[i], texts[i], Y, lines);
    if (!lines)
        cgScreen.text(108, Y + 29, cgScreen.ingameText(5), TS_MEDIUM, cgScreen.palette(18));
}

// The tactical notes; on the tour in three columns of six lines. The lines drawn.
int DrawTacticalNotes(const gameClient_t *client, bool tour, int Y, std::string &storage) {
    int noteLines = 0;
    for (int note = 0; note < NUM_TACTICAL_TEXTS; note++) {
        if (!tacticalFlags[note])
            continue;
        const char *text = NoteText(note, client, tour, storage);
        if (!text)
            continue;
        BreakLines(text, FONT_TINY, 1, 502, [&](const std::string &part) {
            int bulletX = 94, textX = 102, y = Y + 198 + TACTICAL_LINE * noteLines;
            if (tour && noteLines >= TOUR_TACTICAL_LINES) {   // the three columns are full
                noteLines++;
                return;
            }
            if (tour && noteLines >= 2 * TOUR_COLUMN_LINES)
                bulletX = 434, textX = 442, y = Y + 30 + TACTICAL_LINE * noteLines;
            else if (tour && noteLines >= TOUR_COLUMN_LINES)
                bulletX = 264, textX = 272, y = Y + 114 + TACTICAL_LINE * noteLines;
            Picture("menu/objectives/circle.tga", float(bulletX), float(y + 3), 4, 4, cgScreen.palette(18));
            cgScreen.text(textX, y, part.c_str(), TS_TINY, cgScreen.palette(22));
            noteLines++;
        });
    }
    if (!noteLines)
        cgScreen.text(102, Y + 198, cgScreen.ingameText(5), TS_TINY, cgScreen.palette(22));
    return noteLines;
}

} // namespace

void CG_DrawObjectives() {
    if (cg.predictedPlayerState.pm_type == PM_DEAD || !level.clients)
        return;
    const gameClient_t *client = level.clients;
    const bool tour = CG_ShipTourMode();
    if (tour)
        UpdateTourNotes(client);
    const int Y = TOP;

    cgScreen.fillRect(panelColour, 77, Y, 535, 174);
    cgScreen.fillRect(panelColour, 30, Y + 168, 47, 9);
    std::string storage;
    int H = TacticalHeight(client, tour, storage);
    const float *frame = DrawPanel(tour, Y, H);
    DrawObjectiveList(client, tour, Y);
    if (!DrawTacticalNotes(client, tour, Y, storage))
        H = 44;

    cgScreen.fillRect(frame, 30, Y + 174, 47, H + 8);
    cgScreen.fillRect(frame, 604, Y + 182, 8, H);
    cgScreen.fillRect(frame, 30, Y + 174 + H, 582, 8);

    CG_ClearObjectivesNotice();
}
