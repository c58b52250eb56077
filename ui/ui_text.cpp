// The button and normal text tables, read in place from their files.
#include "ui/ui_text.h"

#include <cstring>

menuButtonText_t menuButtonText[BUTTON_TEXT_COUNT];
const char *menuNormalText[NORMAL_TEXT_COUNT];

namespace {

char buttonTextBuffer[BUTTON_TEXT_BUFFER];
char normalTextBuffer[NORMAL_TEXT_BUFFER];

const char missingText[] = "?";

// Copies a loaded file into its table's buffer, cut to the buffer less its terminator.
int UI_CopyTextFile(char *buffer, int bufferSize, void *file, int length) {
    int n = length < bufferSize - 1 ? length : bufferSize - 1;
    memset(buffer, 0, size_t(bufferSize));
    memcpy(buffer, file, size_t(n));
    ui.FreeWholeFile(file);
    Com_ResetParseLines();
    return n;
}

// The terminators of the strings found so far. They are written once parsing is over, because
// a terminator may fall on the line break that ends the string's line.
struct pendingEnds_t {
    char *at[NORMAL_TEXT_COUNT * 2];
    int count = 0;
    void Add(char *p) {
        if (count < int(sizeof at / sizeof at[0]))
            at[count++] = p;
    }
    void Apply() {
        for (int i = 0; i < count; i++)
            *at[i] = 0;
    }
};

const char *UI_SkipBlanks(const char *p) {
    while (*p && (unsigned char)*p <= ' ' && *p != '\n')
        p++;
    return p;
}

// A token's text inside the buffer: after the opening quote for a quoted token, else where the
// token starts. Its end goes to the pending terminators.
char *UI_TokenInPlace(char *start, int length, pendingEnds_t &ends) {
    char *text = start[0] == '"' ? start + 1 : start;
    ends.Add(text + length);
    return text;
}

} // namespace

void UI_LanguageFileName(const char *base, const char *extension, char out[LANGUAGE_NAME_SIZE]) {
    char language[32];
    ui.CvarStringToBuffer("g_language", language, sizeof language);
    if (language[0] && Q_stricmp(language, "ENGLISH")) {
        Com_sprintf(out, LANGUAGE_NAME_SIZE, "%s_%s.%s", base, language, extension);
        fileHandle_t f = 0;
        ui.OpenFile(out, &f, FS_READ);
        if (f) {
            ui.CloseFile(f);
            return;
        }
    }
    Com_sprintf(out, LANGUAGE_NAME_SIZE, "%s.%s", base, extension);
}

void UI_LoadButtonText() {
    char name[LANGUAGE_NAME_SIZE];
    UI_LanguageFileName("ext_data/sp_buttontext", "dat", name);
    void *file = nullptr;
    int length = ui.LoadWholeFile(name, &file);
    if (length == -1)
        UI_Errorf(ERR_FATAL, "UI_LoadButtonText : SP_BUTTONTEXT.DAT file not found!\n");
    if (length >= BUTTON_TEXT_BUFFER + 1) {
        ui.FreeWholeFile(file);
        UI_Errorf(ERR_FATAL, "UI_LoadButtonText : SP_BUTTONTEXT.DAT too big!\n");
    }
    UI_CopyTextFile(buttonTextBuffer, BUTTON_TEXT_BUFFER, file, length);
    memset(menuButtonText, 0, sizeof menuButtonText);

    pendingEnds_t ends;
    char *p = buttonTextBuffer;
    const char *cursor = p;
    int i = 1;
    while (cursor) {
        const char *start = UI_SkipBlanks(cursor);
        const char *token = COM_ParseExt(&cursor, qfalse);
        if (!token[0])
            continue;   // a line end
        if (i == BUTTON_TEXT_COUNT) {
            UI_Printf("^1UI_ParseButtonText : too many values!\n");
            break;
        }
        menuButtonText[i].label =
            !strcmp(token, "/") ? nullptr : UI_TokenInPlace(p + (start - p), int(strlen(token)), ends);
        if (cursor) {
            const char *descStart = UI_SkipBlanks(cursor);
            const char *desc = COM_ParseExt(&cursor, qfalse);
            if (desc[0])
                menuButtonText[i].description =
                    !strcmp(desc, "/") ? nullptr : UI_TokenInPlace(p + (descStart - p), int(strlen(desc)), ends);
        }
        i++;
    }
    ends.Apply();
    for (; i < BUTTON_TEXT_COUNT; i++)
        menuButtonText[i].label = menuButtonText[i].description = missingText;
}

void UI_LoadMenuText() {
    char name[LANGUAGE_NAME_SIZE];
    UI_LanguageFileName("ext_data/sp_normaltext", "dat", name);
    void *file = nullptr;
    int length = ui.LoadWholeFile(name, &file);
    if (length == -1)
        UI_Errorf(ERR_FATAL, "UI_LoadMenuText : SP_NORMALTEXT.DAT file not found!\n");
    if (length > NORMAL_TEXT_BUFFER) {
        ui.FreeWholeFile(file);
        UI_Errorf(ERR_FATAL, "UI_LoadMenuText : SP_NORMALTEXT.DAT size (%d) > max (%d)!\n", length,
                  NORMAL_TEXT_BUFFER);
    }
    const int n = UI_CopyTextFile(normalTextBuffer, NORMAL_TEXT_BUFFER, file, length);
    memset(menuNormalText, 0, sizeof menuNormalText);

    pendingEnds_t ends;
    char *p = normalTextBuffer;
    const char *cursor = p;
    int i = 1;
    while (cursor && i < NORMAL_TEXT_COUNT) {
        const char *start = cursor;
        const char *token = COM_ParseExt(&cursor, qfalse);
        if (!token[0])
            continue;
        // The text starts one character after where this token's parsing began: on a line's
        // first string that is just past its opening quote.
        char *text = p + (start - p) + 1;
        char *end = text + strlen(token);
        // Never past the copied text: an unquoted last token would otherwise end one byte
        // beyond the buffer.
        if (end > p + n)
            end = p + n;
        if (text > end)
            text = end;
        menuNormalText[i++] = text;
        ends.Add(end);
    }
    ends.Apply();
    for (; i < NORMAL_TEXT_COUNT; i++)
        menuNormalText[i] = missingText;
}

const char *UI_ButtonLabel(int id) {
    return id > 0 && id < BUTTON_TEXT_COUNT ? menuButtonText[id].label : nullptr;
}

const char *UI_ButtonDescription(int id) {
    return id > 0 && id < BUTTON_TEXT_COUNT ? menuButtonText[id].description : nullptr;
}

const char *UI_NormalText(int id) { return id > 0 && id < NORMAL_TEXT_COUNT ? menuNormalText[id] : nullptr; }
