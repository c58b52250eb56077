// The client game's texts. The in-game text file gives the numbered interface texts; the "@" keys
// come from the scripts' precache lists. Scripts show keyed texts through five channels that keep
// their state between frames: the dialogue box at the top, the caption at the bottom, the centre
// print, the rising scroll text and the ship computer's panel. The game text, the caption and the
// scroll text share a line count and the character width, and the game text and the scroll text
// share their line buffer, so a channel started over another one changes what the other draws.
#include "cgame/cg_text.h"
#include "cgame/cg_draw.h"
#include "cgame/cg_font.h"
#include "cgame/cg_camera.h"
#include "cgame/cg_local.h"
#include "script/q3_interface.h"
#include "shared/q_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// ---- the in-game text file

const char *ingameSlots[INGAME_TEXT_SLOTS + 1];
// The values are kept here, each with its NUL; the file's own bytes are never written.
char ingameValues[INGAME_TEXT_MAX + INGAME_TEXT_SLOTS + 2];

// A language is a word: anything else would put a path of its own into the file name.
bool PlainLanguage(const char *language) {
    if (!language[0])
        return false;
    for (const char *p = language; *p; p++)
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return false;
    return true;
}

// ---- the channels

enum { SHARED_LINES = 128, CAPTION_LINES = 64, LINE_BYTES = 128, SPLIT_WIDTH = 64 };
enum { GAME_TEXT_PAGE = 4, CAPTION_PAGE = 2, CENTRE_TEXT = 1024 };

int charWidth;
int lineCount;                    // the game text's, the caption's and the scroll text's
char sharedLines[SHARED_LINES][LINE_BYTES];
int topY;

struct {
    int startTime, pageEnd, firstLine, speaker, headEntity, msPerChar;
} gameText;

struct {
    char lines[CAPTION_LINES][LINE_BYTES];
    int y, startTime, pageEnd, firstLine, msPerChar;
} caption;

struct {
    int startTime, y, lineCount;
    char text[CENTRE_TEXT];
} centre;

int scrollStartTime;

struct {
    char lines[SHARED_LINES][LINE_BYTES];
    int lineCount, endTime;
} melox;

const char *KeyedText(const char *key) {
    const int index = CG_FindTextKey(key);
    return index < 0 ? nullptr : precacheTexts[index].text;
}

int MsPerChar(int sound, const char *text) {
    const int length = int(cgi_SoundLengthMsec(sound));
    const int chars = int(strlen(text));
    return chars ? length / chars : length;
}

// Newlines end lines; a line that reaches width characters breaks after its last space, which is
// dropped, or after its width-th character when it has none. Lines past the buffer are dropped.
int SplitLines(const char *text, char (*lines)[LINE_BYTES], int maxLines, int width) {
    int count = 1, length = 0;
    memset(lines[0], 0, LINE_BYTES);
    for (const char *p = text; *p; p++) {
        if (*p == '\n') {
            if (count == maxLines)
                break;
            memset(lines[count], 0, LINE_BYTES);
            count++;
            length = 0;
            continue;
        }
        char *line = lines[count - 1];
        line[length++] = *p;
        if (length < width)
            continue;
        if (count == maxLines)
            break;
        char *next = lines[count];
        memset(next, 0, LINE_BYTES);
        count++;
        char *space = strrchr(line, ' ');
        if (space) {
            strcpy(next, space + 1);
            *space = '\0';
            length = int(strlen(next));
        } else {
            length = 0;
        }
    }
    return count;
}

int LineChars(char (*lines)[LINE_BYTES], int first, int count, int total) {
    int chars = 0;
    for (int i = first; i < first + count && i < total; i++)
        chars += int(strlen(lines[i]));
    return chars;
}

// A line as drawn: up to its first newline, at most limit characters.
void CutLine(char *out, const char *line, int limit) {
    int n = 0;
    while (n < limit && line[n] && line[n] != '\n') {
        out[n] = line[n];
        n++;
    }
    out[n] = '\0';
}

// A colour never set is all zero; the game text, the caption and the centre print show white then.
float *WhiteWhenUnset(float *colour) {
    if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0 && colour[3] == 0)
        colour[0] = colour[1] = colour[2] = colour[3] = 1;
    return colour;
}

void StopScroll() { scrollStartTime = 0; }

} // namespace

// ---- the in-game text file

void CG_ParseIngameText(const char *text) {
    COM_BeginParseSession("ext_data/sp_ingametext");
    int slot = 1, used = 0, values = 0;
    while (text) {
        const char *token = COM_ParseExt(&text, qtrue);
        if (!token[0])
            continue;   // an empty value, or the end of the text
        values++;
        if (slot > INGAME_TEXT_SLOTS) {
            CG_PrintMessage("^1CG_ParseIngameText : too many values! Needed %d but got %d.\n",
                            INGAME_TEXT_SLOTS + 1, values + 1);
            return;
        }
        const int length = int(strlen(token));
        if (used + length + 1 > int(sizeof ingameValues))
            break;   // cannot happen for a file of the allowed size; the rest reads "?"
        memcpy(ingameValues + used, token, size_t(length) + 1);
        ingameSlots[slot++] = ingameValues + used;
        used += length + 1;
    }
    if (slot > INGAME_TEXT_SLOTS)
        return;
    CG_PrintMessage("^1CG_ParseIngameText : not enough values! Needed %d but only got %d.\n", INGAME_TEXT_SLOTS + 1,
                    slot);
    for (; slot <= INGAME_TEXT_SLOTS; slot++)
        ingameSlots[slot] = "?";
}

void CG_LoadIngameText() {
    static const char base[] = "ext_data/sp_ingametext", extension[] = "dat";
    char name[64];
    Com_sprintf(name, sizeof name, "%s.%s", base, extension);
    const char *language = g_languageShadow.string;
    if (PlainLanguage(language) && Q_stricmp(language, "ENGLISH") != 0) {
        char localized[64];
        Com_sprintf(localized, sizeof localized, "%s_%s.%s", base, language, extension);
        fileHandle_t probe = 0;
        cgi_OpenFile(localized, &probe, FS_READ);
        if (probe) {
            cgi_CloseFile(probe);
            Q_strncpyz(name, localized, sizeof name);
        }
    }

    // One byte more than the largest file, so a file of exactly 4000 bytes still ends in a NUL.
    static char buffer[INGAME_TEXT_MAX + 1];
    if (CG_ReadTextFile(name, buffer, INGAME_TEXT_MAX, "CG_LoadIngameText", "sp_ingametext.dat"))
        CG_ParseIngameText(buffer);
}

const char *CG_IngameText(int slot) {
    if (slot < 1 || slot > INGAME_TEXT_SLOTS || !ingameSlots[slot])
        return "?";
    return ingameSlots[slot];
}

int CG_FindTextKey(const char *key) {
    if (!key || key[0] != '@')
        return -1;
    const int count = numPrecacheTexts < MAX_PRECACHE_TEXTS ? numPrecacheTexts : MAX_PRECACHE_TEXTS;
    for (int i = 0; i < count; i++)
        if (precacheTexts[i].key && precacheTexts[i].text && !Q_stricmp(precacheTexts[i].key, key))
            return i;
    return -1;
}

// ---- the channels

void CG_ResetTextChannels() {
    gameText.startTime = 0;
    caption.startTime = 0;
    centre.startTime = 0;
    scrollStartTime = 0;
    melox.endTime = 0;
}

void CG_GameText(int width) {
    char key[64];
    Q_strncpyz(key, CG_CommandArgument(1), sizeof key);
    const int speaker = atoi(CG_CommandArgument(2));
    const int headEntity = atoi(CG_CommandArgument(3));
    const int soundIndex = atoi(CG_CommandArgument(4));
    const char *text = KeyedText(key);
    if (!text) {
        CG_PrintMessage("WARNING: CG_GameText given invalid text key :'%s'", key);
        return;
    }
    charWidth = width;
    gameText.startTime = cg.time;
    topY = 21;
    gameText.firstLine = 0;
    // The speaker row and the sound index come with the command: outside their tables they name none.
    gameText.speaker = unsigned(speaker) < NUM_SPEAKERS ? speaker : 0;
    gameText.headEntity = headEntity;
    const int sound = unsigned(soundIndex) < MAX_SOUNDS ? cgLevel.soundPrecache[soundIndex] : 0;
    gameText.msPerChar = MsPerChar(sound, text);
    memset(sharedLines, 0, sizeof sharedLines);
    lineCount = SplitLines(text, sharedLines, SHARED_LINES, SPLIT_WIDTH);
    StopScroll();
    gameText.pageEnd = cg.time + LineChars(sharedLines, 0, GAME_TEXT_PAGE, lineCount) * gameText.msPerChar;
}

void CG_DrawGameText() {
    if (!gameText.startTime)
        return;
    if (cg.time > gameText.pageEnd) {
        gameText.firstLine += GAME_TEXT_PAGE;
        if (gameText.firstLine >= lineCount) {
            gameText.startTime = 0;
            return;
        }
        gameText.pageEnd =
            cg.time + LineChars(sharedLines, gameText.firstLine, GAME_TEXT_PAGE, lineCount) * gameText.msPerChar;
    }
    const int shown = lineCount < GAME_TEXT_PAGE ? lineCount : GAME_TEXT_PAGE;
    const float box[4] = { 0, 0, 0, 0.35f };
    cgi_SetDrawColor(box);
    CG_DrawScreenPic(71, float(topY - 18), 560, float(shown * 16 + 20), cgi_LoadShaderNoMip("gfx/interface/ammobar"));
    cgi_SetDrawColor(nullptr);
    char name[80];
    Com_sprintf(name, sizeof name, "%s:", speakerTable[gameText.speaker].name);
    CG_DrawGridText(75, topY - 16, name, CG_PaletteRow(34), 0, 1, 8, 16);
    float *colour = WhiteWhenUnset(captionTextColour);
    for (int i = 0; i < GAME_TEXT_PAGE; i++) {
        const int line = gameText.firstLine + i;
        if (line >= SHARED_LINES)
            break;
        char text[81];
        CutLine(text, sharedLines[line], 80);
        CG_DrawGridText(75, topY + 16 * i, text, colour, 0, 1, 8, 16);
    }
}

bool CG_GameTextShown() { return gameText.startTime != 0; }
int CG_GameTextSpeaker() { return gameText.speaker; }
int CG_GameTextHeadEntity() { return gameText.headEntity; }
void CG_EndGameTextPage() { gameText.pageEnd = cg.time; }

void CG_CaptionText(const char *key, int sound, int, int width) {
    const char *text = KeyedText(key);
    if (!text) {
        CG_PrintMessage("WARNING: CG_CaptionText given invalid text key :'%s'", key);
        return;
    }
    charWidth = width;
    caption.startTime = cg.time;
    caption.firstLine = 0;
    caption.y = in_camera ? 480 : 432;
    memset(caption.lines, 0, sizeof caption.lines);
    caption.msPerChar = MsPerChar(sound, text);

    // Characters go on one by one until the line is as wide as the screen less a character on
    // each side; then it breaks at its last space. A line also breaks before it outgrows its
    // buffer, whatever the font measures.
    const int limit = 640 - 2 * charWidth;
    int count = 1, length = 0;
    for (const char *p = text; *p; p++) {
        char *line = caption.lines[count - 1];
        if (*p == '\n' || length == LINE_BYTES - 1) {
            if (count == CAPTION_LINES)
                break;
            count++;
            length = 0;
            if (*p == '\n')
                continue;
            line = caption.lines[count - 1];
        }
        line[length++] = *p;
        line[length] = '\0';
        if (CG_FontTextWidth(line, FONT_MEDIUM) < limit)
            continue;
        if (count == CAPTION_LINES)
            break;
        char *next = caption.lines[count++];
        char *space = strrchr(line, ' ');
        if (space) {
            strcpy(next, space + 1);
            *space = '\0';
        } else {
            next[0] = line[length - 1];
            next[1] = '\0';
            line[length - 1] = '\0';
        }
        length = int(strlen(next));
    }
    lineCount = count;
    StopScroll();
    caption.pageEnd = cg.time + LineChars(caption.lines, 0, CAPTION_PAGE, lineCount) * caption.msPerChar;
    if (developer.integer)
        CG_PrintMessage("%s\n", caption.lines[lineCount - 1]);
}

void CG_StopCaption() { caption.startTime = 0; }

void CG_DrawCaptionText() {
    if (!caption.startTime)
        return;
    if (skippingCinematic.integer) {
        caption.startTime = 0;
        return;
    }
    const int lines = lineCount < CAPTION_LINES ? lineCount : CAPTION_LINES;
    if (cg.time > caption.pageEnd) {
        caption.firstLine += CAPTION_PAGE;
        if (caption.firstLine >= lines) {
            caption.startTime = 0;
            return;
        }
        caption.pageEnd = cg.time + LineChars(caption.lines, caption.firstLine, CAPTION_PAGE, lines) * caption.msPerChar;
    }
    const float *colour = WhiteWhenUnset(captionTextColour);
    for (int i = 0; i < CAPTION_PAGE && caption.firstLine + i < CAPTION_LINES; i++) {
        char text[LINE_BYTES];
        CutLine(text, caption.lines[caption.firstLine + i], LINE_BYTES - 1);
        CG_DrawFontText(320, caption.y - 48 + 24 * i, text, TS_CENTRE | TS_MEDIUM | TS_SHADOW, colour);
    }
}

void CG_CenterPrint(const char *text, int y, int width) {
    if (!text)
        return;
    if (text[0] == '@') {
        const char *keyed = KeyedText(text);
        if (!keyed) {
            CG_PrintMessage("CG_CenterPrint: bad key for precached Text '%s'\n", text);
            return;
        }
        text = keyed;
    }
    Q_strncpyz(centre.text, text, sizeof centre.text);
    centre.y = y;
    charWidth = width;
    centre.startTime = cg.time;
    centre.lineCount = 1;
    for (const char *p = centre.text; *p; p++)
        centre.lineCount += *p == '\n';
    if (developer.integer)
        CG_PrintMessage("centre print: %s\n", centre.text);
}

void CG_DrawCenterPrint() {
    if (!centre.startTime || cg.time >= centre.startTime + int(1000 * cg_centertime.value))
        return;
    const float *colour = WhiteWhenUnset(centerTextColour);
    const int height = charWidth + charWidth / 2;
    int y = centre.y - 8 * centre.lineCount;
    for (const char *start = centre.text; start;) {
        char line[41];
        CutLine(line, start, 40);
        const int x = (640 - charWidth * CG_VisibleLength(line)) / 2;
        CG_DrawGridText(x, y, line, colour, 0, 1, charWidth, height);
        y += height;
        start = strchr(start, '\n');
        if (start)
            start++;
    }
}

void CG_ScrollText(const char *text, int width) {
    if (!text)
        return;
    if (const char *keyed = KeyedText(text))
        text = keyed;
    topY = 480;
    charWidth = width;
    scrollStartTime = cg.time;
    CG_StopCaption();
    // A width of 0 or less would divide by it; such a line holds as much as its buffer.
    int perLine = width > 0 ? (640 - 2 * width) / width : LINE_BYTES - 1;
    perLine = perLine < 1 ? 1 : perLine > LINE_BYTES - 1 ? LINE_BYTES - 1 : perLine;
    memset(sharedLines, 0, sizeof sharedLines);
    lineCount = SplitLines(text, sharedLines, SHARED_LINES, perLine);
}

void CG_DrawScrollText() {
    if (!scrollStartTime)
        return;
    int y = topY - int(float(cg.time - scrollStartTime) * 0.02f);
    if (lineCount * 28 + y <= 0) {
        scrollStartTime = 0;
        return;
    }
    for (int i = 0; i < lineCount && i < SHARED_LINES; i++, y += 28) {
        if (y + 28 <= 0)
            continue;
        if (y > 480)
            break;
        char line[81];
        CutLine(line, sharedLines[i], 80);
        CG_DrawFontText(120, y, line, TS_BIG | TS_SHADOW, scrollTextColour);
    }
}

void CG_MELOXText(const char *key) {
    const char *text = KeyedText(key);
    if (!text) {
        CG_PrintMessage("WARNING: CG_MELOXText given invalid text key :'%s'", key ? key : "");
        return;
    }
    memset(melox.lines, 0, sizeof melox.lines);
    melox.lineCount = SplitLines(text, melox.lines, SHARED_LINES, SPLIT_WIDTH);
    const int length = int(strlen(text));
    melox.endTime = cg.time + (length > 100 ? 50 * length : 5000);
}

void CG_StopMELOXText() { melox.endTime = 0; }

void CG_DrawMELOXText() {
    if (cg.time >= melox.endTime)
        return;
    int y = 186 - (melox.lineCount * 18) / 2;
    for (int i = 0; i < melox.lineCount; i++, y += 18)
        CG_DrawFontText(320, y, melox.lines[i], TS_CENTRE | TS_MEDIUM | TS_PULSE, CG_PaletteRow(30));
}
