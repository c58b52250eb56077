// The loading screen, drawn while there is no snapshot: the level shot (or the saved game's
// thumbnail), the progress pieces that light up as registration goes on, a turning ring and the
// level's message.
#include "cgame/cg_screens.h"
#include "cgame/cg_hud_services.h"
#include "game/g_cgame.h"
#include "game/g_data.h"
#include "shared/q_string.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {

struct loadingPiece_t {
    const char *picture;
    float x, y, w, h;
    int litAbove;   // lit while the progress is greater
    int litRow, dimRow;
};
const loadingPiece_t loadingPieces[] = {
    { "menu/loading/smpiece1.tga", 28, 346, 128, 64, 0, 41, 44 },
    { "menu/loading/smpiece2.tga", 10, 281, 64, 64, 1, 17, 20 },
    { "menu/loading/smpiece3.tga", 27, 244, 128, 64, 2, 34, 36 },
    { "menu/loading/smpiece4.tga", 109, 244, 128, 128, 3, 38, 40 },
    { "menu/loading/smpiece5.tga", 147, 325, 64, 64, 4, 21, 24 },
    { "menu/loading/smpiece6.tga", 55, 343, 128, 64, 5, 14, 16 },
    { "menu/loading/smpiece7.tga", 48, 268, 64, 128, 6, 22, 24 },
    { "menu/loading/smpiece8.tga", 88, 264, 128, 64, 7, 34, 36 },
    { "menu/loading/smpiece9.tga", 122, 310, 64, 128, 8, 25, 28 },
    { "menu/loading/arrowpiece.tga", 72, 288, 128, 128, 8, 22, 23 },
};

// The quarters of the ring: top left, top right, bottom right, bottom left.
const float ringQuarters[4][4] = {
    { 71, 287, 32, 32 }, { 145, 287, -32, 32 }, { 145, 361, -32, -32 }, { 71, 361, 32, -32 },
};

struct loadingNumber_t {
    const char *text;
    int x, y;
    int style;
};
const loadingNumber_t loadingNumbers[] = {
    { "0987", 31, 394, TS_TINY },          { "18", 13, 334, TS_TINY },  { "7", 34, 264, TS_TINY },
    { "51", 103, 249, TS_TINY | TS_RIGHT }, { "35", 113, 249, TS_TINY }, { "21", 175, 327, TS_TINY },
    { "67", 111, 393, TS_TINY },           { "8", 133, 280, TS_TINY },  { "1", 100, 309, TS_TINY | TS_RIGHT },
    { "2", 115, 309, TS_TINY },            { "3", 115, 331, TS_TINY },  { "4", 101, 331, TS_TINY | TS_RIGHT },
};

void Picture(int shader, const float *rect, const float *colour) {
    cgScreen.setColour(colour);
    cgScreen.pic(rect[0], rect[1], rect[2], rect[3], shader);
}

// A level message of digits alone names an info string.
const char *LevelMessage(const char *message) {
    for (const char *p = message; *p; p++)
        if (!isdigit(static_cast<unsigned char>(*p)))
            return message;
    const long number = strtol(message, nullptr, 10);
    if (number <= 0)
        return message;
    // A number past the table keeps the message as it stands instead of reading beyond it.
    if (number >= NUM_INFO_STRINGS || !infoStrings[number].text)
        return message;
    return infoStrings[number].text;
}

} // namespace

void CG_DrawLoadingScreen() {
    const float width = float(cgLevel.glconfig.vidWidth), height = float(cgLevel.glconfig.vidHeight);

    char name[MAX_QPATH];
    Com_sprintf(name, sizeof name, "levelshots/%s.tga", Info_ValueForKey(CG_ConfigString(0), "mapname"));
    const int levelShot = cgi_LoadShaderNoMip(name);
    cgScreen.setColour(nullptr);
    if (levelShot && savedGameKind != eFULL)
        cgScreen.pic(0, 0, 640, 480, levelShot);
    else
        cgi_DrawSaveShot(0, height, width, -height);   // the thumbnail is stored bottom up
    cgi_DrawPic(0, 0, width, height, 0, 0, 1, 1, cgi_LoadShader("levelShotDetail"));

    for (const loadingPiece_t &piece : loadingPieces) {
        const float rect[4] = { piece.x, piece.y, piece.w, piece.h };
        Picture(cgi_LoadShaderNoMip(piece.picture), rect,
                cgScreen.palette(cg.loadingStep > piece.litAbove ? piece.litRow : piece.dimRow));
    }

    cg.loadingAnimCounter = cg.loadingAnimCounter >= 3 || cg.loadingAnimCounter < 0 ? 0 : cg.loadingAnimCounter + 1;
    const int quarter = cgi_LoadShaderNoMip("menu/loading/quarter.tga");
    for (const float *rect : ringQuarters)
        Picture(quarter, rect, cgScreen.palette(39));
    Picture(quarter, ringQuarters[cg.loadingAnimCounter], cgScreen.palette(38));
    cgScreen.setColour(nullptr);

    for (const loadingNumber_t &number : loadingNumbers)
        cgScreen.text(number.x, number.y, number.text, number.style, cgScreen.palette(1));

    const char *message = CG_ConfigString(CS_MESSAGE);
    if (message && message[0]) {
        char quoted[MAX_STRING_CHARS];
        Com_sprintf(quoted, sizeof quoted, "\"%s\"", LevelMessage(message));
        cgScreen.text(15, 20, quoted, TS_BIG, cgScreen.palette(8));
    }
}
