// The ship consoles' data files and what every console shares: loading a file into its buffer,
// the keyword parsers, the opening sequence, button shapes, chooser numbers, the typed-text view
// and the turning-model view.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Loads the consoles' data files into fixed buffers, turns them into global record tables and
// gives the console menus shared drawing and text helpers. Loading and parsing are separate steps:
// a loader fills the buffer, then the parser clears its table and hands each keyword to a handler
// that reads the values after it. Page, site and library records point into string stores that
// start over at each parse, so pointers from an earlier parse must not be kept. The typed-text
// view wraps a text into line buffers and then reveals one line record at a time as its advance
// function is called.
vertrailDeck_t vertrailDecks[VERTRAIL_DECKS];
lumidromeProgram_t lumidromePrograms[LUMIDROME_PROGRAMS];
lumidromeReturn_t lumidromeReturn;
// The logs and the TAVL file share this table, so it holds whichever was parsed last.
consolePage_t consolePages[CONSOLE_PAGES];
transporterSite_t transporterSites[TRANSPORTER_SITES];
libraryData_t libraryData;

menuGraphic_t typedText[TYPED_RECORDS];
// The line records show the first 25 buffers; the wrap can fill the 26th, but no record points at
// it.
char typedLines[TYPED_LINE_BUFFERS][TYPED_LINE_CHARS];
int typedLineCount;

namespace {

char vertrailBuffer[VERTRAIL_FILE_SIZE];
char lumidromeBuffer[LUMIDROME_FILE_SIZE];
char pagesBuffer[PAGES_FILE_SIZE];
char transporterBuffer[TRANSPORTER_FILE_SIZE];
char libraryBuffer[LIBRARY_FILE_SIZE];

// The texts a file's records point at. Every stored token came from at least as many bytes of
// its file (quotes or a separator included), so a store one token larger than the buffer never
// fills; it is checked all the same.
struct stringStore_t {
    char *data;
    // used is the offset of the next free byte. A parser sets it back to 0, after which the same
    // bytes are handed out again.
    size_t size, used;
};
char pagesStrings[int(PAGES_FILE_SIZE) + int(MAX_TOKEN_CHARS)];
char transporterStrings[int(TRANSPORTER_FILE_SIZE) + int(MAX_TOKEN_CHARS)];
char libraryStrings[int(LIBRARY_FILE_SIZE) + int(MAX_TOKEN_CHARS)];
stringStore_t pagesStore{ pagesStrings, sizeof pagesStrings, 0 };
stringStore_t transporterStore{ transporterStrings, sizeof transporterStrings, 0 };
stringStore_t libraryStore{ libraryStrings, sizeof libraryStrings, 0 };

// Appends the text with its terminator and returns the copy: "abc" at offset 10 takes bytes 10 to
// 13 and moves used to 14. The result is null when there is no room, so users of a record must
// allow for a missing text.
const char *Store(stringStore_t &store, const char *text) {
    const size_t length = strlen(text);
    if (store.used + length + 1 > store.size) {
        UI_Printf("^3console data: no room left for a text, dropped\n");
        return nullptr;
    }
    char *out = store.data + store.used;
    memcpy(out, text, length + 1);
    store.used += length + 1;
    return out;
}

// Reads the file into the buffer: its length, or -1 when it is missing. A file above the
// accepted size is not copied; the caller raises its own message.
int LoadConsoleFile(const char *base, char *buffer, int accepted) {
    char name[LANGUAGE_NAME_SIZE];
    UI_LanguageFileName(base, "dat", name);
    void *file = nullptr;
    const int length = ui.LoadWholeFile(name, &file);
    // Neither this return nor the one for an oversized file touches the buffer, which keeps its
    // former text.
    if (length < 0)
        return -1;
    if (length > accepted) {
        ui.FreeWholeFile(file);
        return length;
    }
    // A file of exactly the accepted size loses its last byte to the terminator.
    const int copied = length < accepted - 1 ? length : accepted - 1;
    if (copied > 0 && file)
        memcpy(buffer, file, size_t(copied));
    // For an empty file the terminator goes to the front, and the parser then finds no keyword.
    buffer[copied > 0 ? copied : 0] = '\0';
    if (file)
        ui.FreeWholeFile(file);
    return length;
}

// Compares only the keyword's own letters, and case counts. DECK3 matches DECK, but TEXTWIDTH also
// matches TEXT, so a handler must test the longer of two such words first.
bool Keyword(const char *token, const char *keyword) { return !strncmp(token, keyword, strlen(keyword)); }

// The record number written right after a keyword's letters; 0 when there is none.
int Suffix(const char *token, const char *keyword) {
    // Valid only for a token that already matched the keyword, as it steps over that many letters.
    const char *digits = token + strlen(keyword);
    if (*digits < '0' || *digits > '9')
        return 0;
    // The cap keeps a huge number within int and still outside the range of every record table
    // here.
    const long n = strtol(digits, nullptr, 10);
    return n > 100000 ? 100000 : int(n);
}

// The record index of a numbered keyword, or -1 (with a message) when it is out of range.
int RecordIndex(const char *file, const char *token, const char *keyword, int count) {
    const int n = Suffix(token, keyword);
    // Files count from 1 and arrays from 0, so DECK3 gives index 2. A keyword without a number
    // arrives as 0 and is refused too.
    if (n < 1 || n > count) {
        UI_Printf("^3%s: %s is not a record 1..%d, skipped\n", file, token, count);
        return -1;
    }
    return n - 1;
}

// A value on the keyword's line. Once the line has ended every further value is empty, so the
// next line's tokens stay for the keyword loop.
void LineValue(const char **p, bool &lineEnded, char *out) {
    // Emptied first, so a value missing from the line does not leave the text of the record read
    // before.
    out[0] = '\0';
    if (lineEnded || !*p) {
        lineEnded = true;
        return;
    }
    const char *token = COM_ParseExt(p, qfalse);
    // An empty quoted value ("") is a value; an empty token anywhere else is the line's end.
    if (!token[0] && !(*p && (*p)[-1] == '"')) {
        // COM_ParseExt may already have stepped to the next line's first token, and another call
        // would take it for a value. The flag prevents that call.
        lineEnded = true;
        return;
    }
    // Cuts a longer token to 1023 characters, so out must have room for CONSOLE_TEXT_CHARS bytes.
    Q_strncpyz(out, token, CONSOLE_TEXT_CHARS);
}

// A value that may stand on a later line; null at the end of the buffer.
const char *NextValue(const char **p) {
    if (!*p)
        return nullptr;
    const char *token = COM_ParseExt(p, qtrue);
    // An empty token with the pointer still set is a quoted empty text and counts as a value; only
    // with the pointer gone is it the end.
    if (!token[0] && !*p)
        return nullptr;
    return token;
}

// Uses up a token even when it is not a number; that, like a missing one, gives 0.
int NextInt(const char **p) {
    const char *v = NextValue(p);
    return v ? atoi(v) : 0;
}

// Null means the end of the file or a full store. Since values may cross lines, a keyword written
// without its value takes the next keyword in its place.
const char *NextText(const char **p, stringStore_t &store) {
    const char *v = NextValue(p);
    return v ? Store(store, v) : nullptr;
}

// Reads every keyword of a buffer; the handler takes the keyword and reads its values.
template <typename Handler> void ParseKeywords(const char *buffer, Handler handle) {
    Com_ResetParseLines();
    const char *p = buffer;
    char keyword[MAX_TOKEN_CHARS];
    // COM_ParseExt sets p to null at the end of the buffer, which ends the loop. An empty token
    // before that is a quoted empty text and is passed over.
    while (p) {
        const char *token = COM_ParseExt(&p, qtrue);
        if (!token[0])
            continue;
        // The handler calls COM_ParseExt itself, which may overwrite the token, so the keyword
        // needs its own copy.
        Q_strncpyz(keyword, token, sizeof keyword);
        // The handler moves p past the values it takes. Whatever it leaves, such as a fifth value
        // after DECK or the values of an unknown word, comes up here as the next keyword.
        handle(keyword, &p);
    }
}

// 0 stands for no sound, so an empty name is not registered.
int RegisterSound(const char *name) { return name && name[0] ? ui.RegisterSfx(name) : 0; }

} // namespace

// ---- the Vertrail file ---------------------------------------------------------------------

void UI_LoadVertrailFile() {
    const int length = LoadConsoleFile("ext_data/sp_vertrail", vertrailBuffer, VERTRAIL_FILE_SIZE);
    if (length < 0)
        UI_Errorf(ERR_FATAL, "UI_VertrailMenu_Cache : SP_VERTRAIL.DAT file not found!\n");
    // A file of exactly this size still passes, since LoadConsoleFile cuts it to fit.
    if (length > VERTRAIL_FILE_SIZE)
        UI_Errorf(ERR_FATAL, "UI_VertrailMenu_Cache : SP_VERTRAIL.DAT too big!\n");
}

void UI_ParseVertrailFile() {
    // Decks the file does not name stay empty. If two lines carry the same number, the later one
    // wins.
    memset(vertrailDecks, 0, sizeof vertrailDecks);
    ParseKeywords(vertrailBuffer, [](const char *keyword, const char **p) {
        if (!Keyword(keyword, "DECK"))
            return;
        bool lineEnded = false;
        // Reused by every DECK line; each field is set anew before the copy into the table, so
        // nothing carries over from the deck before.
        static vertrailDeck_t deck;
        static char sound[CONSOLE_TEXT_CHARS];
        LineValue(p, lineEnded, deck.label);
        LineValue(p, lineEnded, deck.description);
        LineValue(p, lineEnded, deck.command);
        LineValue(p, lineEnded, sound);
        // Checked only after the values are read; otherwise those of a refused deck would come up
        // as keywords.
        const int i = RecordIndex("sp_vertrail", keyword, "DECK", VERTRAIL_DECKS);
        if (i < 0)
            return;
        deck.sound = RegisterSound(sound);
        vertrailDecks[i] = deck;
    });
}

// ---- the lumidrome file --------------------------------------------------------------------

void UI_LoadLumidromeFile() {
    const int length = LoadConsoleFile("ext_data/sp_lumidrome", lumidromeBuffer, LUMIDROME_FILE_SIZE);
    if (length < 0)
        UI_Errorf(ERR_FATAL, "UI_LumidromeMenu_Cache : SP_LUMIDROME.DAT file not found!\n");
    if (length > LUMIDROME_FILE_SIZE)
        UI_Errorf(ERR_FATAL, "UI_LumidromeMenu_Cache : SP_LUMIDROME.DAT too big!\n");
}

void UI_ParseLumidromeFile() {
    memset(lumidromePrograms, 0, sizeof lumidromePrograms);
    memset(&lumidromeReturn, 0, sizeof lumidromeReturn);
    ParseKeywords(lumidromeBuffer, [](const char *keyword, const char **p) {
        bool lineEnded = false;
        if (Keyword(keyword, "RETURNBUTTON")) {
            static char dropped[CONSOLE_TEXT_CHARS];
            // There is only one return record, written directly, so a second RETURNBUTTON line
            // replaces the first.
            LineValue(p, lineEnded, lumidromeReturn.text1);
            LineValue(p, lineEnded, lumidromeReturn.text2);
            // The third value has no field but must be read to reach the fourth, the command.
            LineValue(p, lineEnded, dropped);
            LineValue(p, lineEnded, lumidromeReturn.command);
        } else if (Keyword(keyword, "MAP")) {
            static lumidromeProgram_t program;
            LineValue(p, lineEnded, program.label);
            LineValue(p, lineEnded, program.description);
            LineValue(p, lineEnded, program.command);
            LineValue(p, lineEnded, program.variantCommand);
            const int i = RecordIndex("sp_lumidrome", keyword, "MAP", LUMIDROME_PROGRAMS);
            if (i >= 0)
                lumidromePrograms[i] = program;
        }
    });
}

// ---- the log and TAVL page files -------------------------------------------------------------

void UI_LoadPagesFile(int tavl) {
    // Both page files use the same buffer, so one must be parsed before the other is loaded.
    const int length = LoadConsoleFile(tavl ? "ext_data/sp_tavl2s" : "ext_data/sp_logs", pagesBuffer, PAGES_FILE_SIZE);
    if (length < 0)
        UI_Errorf(ERR_FATAL, "UI_LogMenu_Cache : SP_LOGS.DAT file not found!\n");
    if (length > PAGES_FILE_SIZE)
        UI_Errorf(ERR_FATAL, "UI_LogMenu_Cache : SP_LOGS.DAT is too big! MAX: %d, current length:%d\n",
                  PAGES_FILE_SIZE, length);
}

namespace {

struct pageTypeName_t {
    const char *word;
    int type;
};
// A word not listed leaves the page at 0, PAGE_PLAIN. Words are matched by their beginning; none
// here begins another, so their order is free.
const pageTypeName_t pageTypeNames[] = {
    { "MEDICALLOG", PAGE_MEDICALLOG }, { "PERSONALLOG", PAGE_PERSONALLOG },
    { "DISEASELIBRARY", PAGE_DISEASELIBRARY }, { "SHOOTINGRANGE", PAGE_SHOOTINGRANGE },
    { "WEAPONLIBRARY", PAGE_WEAPONLIBRARY }, { "CARGO", PAGE_CARGO },
    { "ENGINEERINGLIBRARY", PAGE_ENGINEERINGLIBRARY },
};

// The model-view integers of an entry or subtopic, in the order they are tested.
enum modelField_t { MF_X, MF_YAW, MF_PITCH, MF_ROLL, MF_Y, MF_DISTANCE, MF_ORIGINY, MF_NONE };
// Must keep the order of modelField_t, because the index found becomes the enum value. MODELYAW
// stands before MODELY, which would match it as well.
const char *const modelFieldKeywords[] = {
    "MODELX", "MODELYAW", "MODELPITCH", "MODELROLL", "MODELY", "MODELDISTANCE", "MODELORIGINY",
};

// MF_NONE is both the number of rows and the answer for no match, which is what a plain MODEL
// gives.
modelField_t ModelField(const char *keyword) {
    for (int f = 0; f < MF_NONE; f++)
        if (Keyword(keyword, modelFieldKeywords[f]))
            return modelField_t(f);
    return MF_NONE;
}

struct pageParse_t {
    int page, entry;   // -1 after a number out of range: the values that follow are dropped
} pageParse;

} // namespace

// LOG or TAVL opens a page and BUTTON an entry, both remembered in pageParse between handler
// calls; the model and STARTTEXTY values go to the open entry. HEADING and TEXT carry an entry
// number of their own instead. Table and store are cleared together, because old records would
// point at reused bytes.
void UI_ParseConsolePages() {
    memset(consolePages, 0, sizeof consolePages);
    pagesStore.used = 0;
    pageParse = { 0, 0 };
    ParseKeywords(pagesBuffer, [](const char *keyword, const char **p) {
        // Null after a refused page number. The branches still read their values, to keep in step
        // with the file, but store nothing.
        consolePage_t *page = pageParse.page >= 0 ? &consolePages[pageParse.page] : nullptr;
        const int entry = pageParse.entry;
        if (Keyword(keyword, "LOG") || Keyword(keyword, "TAVL")) {
            const char *prefix = Keyword(keyword, "LOG") ? "LOG" : "TAVL";
            const char *title = NextText(p, pagesStore);
            pageParse.page = RecordIndex("pages", keyword, prefix, CONSOLE_PAGES);
            if (pageParse.page >= 0) {
                consolePages[pageParse.page].title = title;
                consolePages[pageParse.page].entryCount = 0;
            }
        } else if (Keyword(keyword, "MENUTYPE")) {
            const char *word = NextValue(p);
            for (const pageTypeName_t &row : pageTypeNames)
                if (word && page && Keyword(word, row.word)) {
                    page->type = row.type;
                    break;
                }
        } else if (Keyword(keyword, "NAME")) {
            const char *name = NextText(p, pagesStore);
            if (page)
                page->name = name;
        } else if (Keyword(keyword, "BUTTON")) {
            const char *label = NextText(p, pagesStore);
            // A refused number leaves -1, which also drops the STARTTEXTY and model values up to
            // the next valid BUTTON.
            pageParse.entry = RecordIndex("pages", keyword, "BUTTON", PAGE_ENTRIES);
            if (page && pageParse.entry >= 0) {
                page->labels[pageParse.entry] = label;
                // Counts BUTTON lines, not the highest number: BUTTON1 and BUTTON3 give 2. The cap
                // keeps repeated buttons from raising the count past the arrays.
                if (page->entryCount < PAGE_ENTRIES)
                    page->entryCount++;
            }
        } else if (Keyword(keyword, "HEADING") || Keyword(keyword, "TEXT")) {
            const bool heading = Keyword(keyword, "HEADING");
            const char *text = NextText(p, pagesStore);
            const int n = RecordIndex("pages", keyword, heading ? "HEADING" : "TEXT", PAGE_ENTRIES);
            if (page && n >= 0)
                (heading ? page->headings : page->texts)[n] = text;
        } else if (Keyword(keyword, "CHRONOVAL")) {
            const char *line = NextText(p, pagesStore);
            if (page)
                page->chronoval = line;
        } else if (Keyword(keyword, "STARTTEXTY")) {
            const int y = NextInt(p);
            if (page && entry >= 0)
                page->startHeights[entry] = y;
        } else if (modelField_t f = ModelField(keyword); f != MF_NONE) {
            const int v = NextInt(p);
            if (!page || entry < 0)
                return;
            // In the order of modelField_t, so f picks the array. A new field needs the same place
            // in the enum, the keyword list, this list and the library's.
            int *fields[] = { page->modelX, page->modelYaw, page->modelPitch, page->modelRoll,
                              page->modelY, page->modelDistance, page->modelOriginY };
            fields[f][entry] = v;
        } else if (Keyword(keyword, "MODEL")) {
            // This branch has to follow the ModelField test, because MODEL is also the beginning
            // of those keywords.
            const char *path = NextText(p, pagesStore);
            if (page && entry >= 0 && path) {
                page->modelPaths[entry] = path;
                page->models[entry] = ui.LoadModel(path);
            }
        }
    });
}

// A page the file does not define still gives a pointer, to a cleared record; null means only that
// the index is out of range.
const consolePage_t *UI_ConsolePage(int index) {
    return index >= 0 && index < CONSOLE_PAGES ? &consolePages[index] : nullptr;
}

// Null both for an entry out of range and for one without a text.
const char *UI_PageEntryText(const char *const texts[PAGE_ENTRIES], int entry) {
    return entry >= 0 && entry < PAGE_ENTRIES ? texts[entry] : nullptr;
}

// ---- the transporter file ------------------------------------------------------------------

void UI_LoadTransporterFile() {
    const int length = LoadConsoleFile("ext_data/sp_transporter", transporterBuffer, TRANSPORTER_FILE_SIZE);
    if (length < 0)
        UI_Errorf(ERR_FATAL, "UI_TransporterMenu_Cache : SP_TRANSPORTER.DAT file not found!\n");
    if (length > TRANSPORTER_FILE_SIZE)
        UI_Errorf(ERR_FATAL, "UI_TransporterMenu_Cache : SP_TRANSPORTER.DAT too big!\n");
}

// Works like the deck parser, but the records keep pointers into transporterStore. A site the file
// does not name has null texts.
void UI_ParseTransporterFile() {
    memset(transporterSites, 0, sizeof transporterSites);
    transporterStore.used = 0;
    ParseKeywords(transporterBuffer, [](const char *keyword, const char **p) {
        if (!Keyword(keyword, "SITE"))
            return;
        const char *name = NextText(p, transporterStore);
        const char *command = NextText(p, transporterStore);
        const int i = RecordIndex("sp_transporter", keyword, "SITE", TRANSPORTER_SITES);
        if (i >= 0)
            transporterSites[i] = { name, command };
    });
}

// ---- the library and astrometrics files ------------------------------------------------------

void UI_LoadLibraryFile(int astrometrics) {
    // The two files share libraryBuffer, so a parse reads whichever was loaded last; this name
    // only serves the error messages.
    const char *shown = astrometrics ? "SP_ASTROMETRICS.DAT" : "SP_LIBRARY.DAT";
    const int length = LoadConsoleFile(astrometrics ? "ext_data/sp_astrometrics" : "ext_data/sp_library",
                                       libraryBuffer, LIBRARY_FILE_SIZE);
    char message[256];
    if (length < 0) {
        Com_sprintf(message, sizeof message, "UI_LibraryMenu_Cache : %s file not found!\n", shown);
        UI_Errorf(ERR_FATAL, "%s", message);
    }
    if (length > LIBRARY_FILE_SIZE) {
        Com_sprintf(message, sizeof message, "UI_LibraryMenu_Cache : %s too big! Max:%d  Current Length:%d\n", shown,
                    LIBRARY_FILE_SIZE, length);
        UI_Errorf(ERR_FATAL, "%s", message);
    }
}

// The parser relies on this check too: a refused topic or subtopic number is kept as -1 and gives
// null here.
const librarySubtopic_t *UI_LibrarySubtopic(int topic, int subtopic) {
    if (topic < 0 || topic >= LIBRARY_TOPICS || subtopic < 0 || subtopic >= LIBRARY_SUBTOPICS)
        return nullptr;
    return &libraryData.topics[topic].subtopics[subtopic];
}

// currentTopic and currentSubtopic tell the handler where the next values belong. Both start at 0
// through the memset and still hold the last ones opened when the parse ends.
void UI_ParseLibraryFile() {
    memset(&libraryData, 0, sizeof libraryData);
    libraryStore.used = 0;
    ParseKeywords(libraryBuffer, [](const char *keyword, const char **p) {
        libraryData_t &d = libraryData;
        libraryTopic_t *topic = d.currentTopic >= 0 && d.currentTopic < LIBRARY_TOPICS ? &d.topics[d.currentTopic] : nullptr;
        // The cast only takes off the const the look-up adds; libraryData itself is not const, so
        // writing through the pointer is allowed.
        librarySubtopic_t *sub = const_cast<librarySubtopic_t *>(UI_LibrarySubtopic(d.currentTopic, d.currentSubtopic));
        if (Keyword(keyword, "MAINTOPIC")) {
            const char *title = NextText(p, libraryStore);
            d.currentTopic = RecordIndex("library", keyword, "MAINTOPIC", LIBRARY_TOPICS);
            if (d.currentTopic >= 0) {
                d.topics[d.currentTopic].title = title;
                // Counts lines, so a topic listed twice counts twice, up to the size of the table.
                if (d.topicCount < LIBRARY_TOPICS)
                    d.topicCount++;
                // A topic opened again counts its subtopics from 0, while those already read stay
                // in their places.
                d.subtopicCounts[d.currentTopic] = 0;
            }
        } else if (Keyword(keyword, "MAINDESC")) {
            const char *text = NextText(p, libraryStore);
            if (topic)
                topic->description = text;
        } else if (Keyword(keyword, "SUBTOPIC")) {
            const char *name = NextText(p, libraryStore);
            d.currentSubtopic = RecordIndex("library", keyword, "SUBTOPIC", LIBRARY_SUBTOPICS);
            // Looked up again, since the pointer above still belongs to the subtopic open before
            // this line.
            sub = const_cast<librarySubtopic_t *>(UI_LibrarySubtopic(d.currentTopic, d.currentSubtopic));
            if (sub) {
                sub->name = name;
                if (d.subtopicCounts[d.currentTopic] < LIBRARY_SUBTOPICS)
                    d.subtopicCounts[d.currentTopic]++;
            }
        } else if (Keyword(keyword, "SUBDESC")) {
            const char *text = NextText(p, libraryStore);
            if (sub)
                sub->description = text;
        } else if (Keyword(keyword, "TEXTWIDTH")) {
            // Tested ahead of TEXT, which would match this keyword and store the width as the
            // text.
            const int v = NextInt(p);
            if (sub)
                sub->textWidth = v;
        } else if (Keyword(keyword, "TEXT")) {
            const char *text = NextText(p, libraryStore);
            if (sub)
                sub->text = text;
        } else if (Keyword(keyword, "STARTTEXTY")) {
            const int v = NextInt(p);
            if (sub)
                sub->startHeight = v;
        } else if (Keyword(keyword, "MODELLEGS") || Keyword(keyword, "MODELHEAD") || Keyword(keyword, "MODELTORSO")) {
            // These three also begin with MODEL, so they must be tested before that branch, which
            // would load the value as the subtopic's model.
            const char *name = NextText(p, libraryStore);
            if (!sub)
                return;
            (Keyword(keyword, "MODELLEGS") ? sub->legsModel : Keyword(keyword, "MODELHEAD") ? sub->headModel
                                                                                           : sub->torsoModel) = name;
        } else if (modelField_t f = ModelField(keyword); f != MF_NONE) {
            const int v = NextInt(p);
            if (!sub)
                return;
            int *fields[] = { &sub->modelX, &sub->modelYaw, &sub->modelPitch, &sub->modelRoll,
                              &sub->modelY, &sub->modelDistance, &sub->modelOriginY };
            *fields[f] = v;
        } else if (Keyword(keyword, "MODEL")) {
            const char *path = NextText(p, libraryStore);
            if (sub && path) {
                sub->modelPath = path;
                sub->model = ui.LoadModel(path);
            }
        } else if (Keyword(keyword, "SHADERXPOS") || Keyword(keyword, "SHADERYPOS") ||
                   Keyword(keyword, "SHADERXLENGTH") || Keyword(keyword, "SHADERYLENGTH")) {
            // The four longer words come before SHADER, which would otherwise take a number for a
            // picture name.
            const int v = NextInt(p);
            if (!sub)
                return;
            (Keyword(keyword, "SHADERXPOS")      ? sub->pictureX
             : Keyword(keyword, "SHADERYPOS")    ? sub->pictureY
             : Keyword(keyword, "SHADERXLENGTH") ? sub->pictureWidth
                                                 : sub->pictureHeight) = v;
        } else if (Keyword(keyword, "SHADER")) {
            const char *name = NextText(p, libraryStore);
            if (sub && name) {
                sub->picture = name;
                sub->pictureShader = ui.LoadShaderNoMip(name);
            }
        } else if (Keyword(keyword, "COMMAND")) {
            const char *text = NextText(p, libraryStore);
            if (sub)
                sub->command = text;
        } else if (Keyword(keyword, "SOUND")) {
            const char *text = NextText(p, libraryStore);
            // Only the name is kept here; the sound is registered in the walk after the parse.
            if (sub)
                sub->soundFile = text;
        }
    });
    libraryData.nullSound = ui.RegisterSfx("sound/null.wav");
    // Goes up to the topic opened last and takes as many subtopics as were counted, so it covers
    // the whole file when topics and subtopics are numbered upward from 1 without gaps.
    for (int t = 0; t <= libraryData.currentTopic && t < LIBRARY_TOPICS; t++)
        for (int s = 0; s < libraryData.subtopicCounts[t]; s++) {
            librarySubtopic_t &sub = libraryData.topics[t].subtopics[s];
            if (sub.soundFile && sub.soundFile[0])
                sub.sound = ui.RegisterSfx(sub.soundFile);
        }
}

// ---- the common console behaviour ----------------------------------------------------------

void Console_BeginOpening() {
    // Depth 0 discards the menus still stacked, so this has to run before Console_Push.
    uis.menusp = 0;
    uis.inGame = 1;
    UI_ShowCursor();
}

// The consoles draw their own titles and footers.
void Console_ResetMenu(menu_t *menu, void (*draw)(menu_t *), int (*key)(int)) { UI_SetUpPage(*menu, 0, 0, draw, key); }

void Console_Push(menu_t *menu) {
    UI_PushMenu(menu);
    // Looks for an item the cursor can rest on, so the items must be added before the push.
    Menu_SkipToSelectable(menu, 1);
}

// Writes the console's own values after UI_SetUpBitmap, so they are the ones that remain. The
// button is not added to a menu here; the caller does that.
void Console_SetButton(menuBitmap_t *b, int id, int x, int y, int w, int h, const char *picture, int color,
                       int focusColor, int textId, int textX, int textY, unsigned flags, menuEventFunc_t callback) {
    UI_SetUpBitmap(*b, id, x, y, w, h, picture);
    b->generic.flags = flags;
    b->generic.callback = callback;
    b->color = color;
    b->focusColor = focusColor;
    b->textId = textId;
    b->textX = textX;
    b->textY = textY;
    b->textColor = CT_BLACK;
    b->textFocusColor = CT_WHITE;
}

void Console_QueueCommand(const char *command) {
    // A null command is treated as an empty one and still queues a line end.
    if (!command)
        command = "";
    const size_t length = strlen(command);
    // A semicolon ends a command just as a line end does, so such a text goes out unchanged.
    if (length && (command[length - 1] == '\n' || command[length - 1] == ';')) {
        ui.RunCommandText(2, command);
        return;
    }
    // Has room for 1024 characters, the added line end and the terminator.
    char text[CONSOLE_TEXT_CHARS + 2];
    Com_sprintf(text, sizeof text, "%s\n", command);
    ui.RunCommandText(2, text);
}

void Console_DrawLabelStatus(const char *label, const char *description) {
    const float *white = menuColors[CT_WHITE];
    // Two lines stand at 396 and 416, while a lone label goes halfway between, at 406. A null
    // label is drawn as an empty text.
    if (description && description[0]) {
        UI_DrawText(320, 396, label ? label : "", TS_CENTER | TS_SMALLFONT, white);
        UI_DrawText(320, 416, description, TS_CENTER | TS_SMALLFONT, white);
    } else {
        UI_DrawText(320, 406, label ? label : "", TS_CENTER | TS_SMALLFONT, white);
    }
}

// Both parts stand left of the button: for one at x 100 the number ends at 94 and the cap covers
// 55 to 71.
void Console_DrawNumberAndCap(const menuBitmap_t *b, int number, bool chosen, int capShader) {
    char digits[16];
    Com_sprintf(digits, sizeof digits, "%d", number);
    const int x = b->generic.x, y = b->generic.y;
    UI_DrawText(x - 6, y, digits, TS_RIGHT | TS_BIGFONT, menuColors[chosen ? CT_LTGOLD1 : CT_WHITE]);
    ui.SetDrawColor(menuColors[chosen ? CT_LTGOLD1 : CT_DKBLUE3]);
    UI_DrawHandlePic(float(x - 45), float(y), 16, 32, capShader);
    // Ends the tint, which would otherwise carry over to what is drawn next.
    ui.SetDrawColor(nullptr);
}

void Console_DrawArrowBeside(const menuBitmap_t *b, int color) {
    ui.SetDrawColor(menuColors[color]);
    // Starts 14 units left of the button and is 18 wide, so the arrow reaches 4 units into it.
    UI_DrawHandlePic(float(b->generic.x - 14), float(b->generic.y), 18, float(b->height), uis.spinArrowShader);
    ui.SetDrawColor(nullptr);
}

// ---- the typed-text view -------------------------------------------------------------------

namespace {

// Gives the glyph's width alone; the wrap adds one unit for each character itself.
int TinyWidth(char c) {
    const char one[2] = { c, '\0' };
    return UI_TextWidth(one, TS_TINYFONT);
}

// Stores the current line without moving on: the caller raises typedLineCount after each break.
// With all buffers used the line is dropped, and a long line is cut at 511 characters.
void KeepLine(const char *start, size_t length) {
    if (typedLineCount >= TYPED_LINE_BUFFERS)
        return;
    if (length > TYPED_LINE_CHARS - 1)
        length = TYPED_LINE_CHARS - 1;
    memcpy(typedLines[typedLineCount], start, length);
    typedLines[typedLineCount][length] = '\0';
}

} // namespace

// start marks the first character of the current line and s the one being measured. A line ends at
// the two characters "/n" or where its width reaches the limit. Clearing the buffers first leaves
// unused lines empty, whatever the text before held.
void UI_WrapConsoleText(const char *text, int width) {
    memset(typedLines, 0, sizeof typedLines);
    typedLineCount = 0;
    if (!text || !text[0])
        return;
    const char *start = text, *s = text;
    int w = 0;
    while (*s) {
        if (s[0] == '/' && s[1] == 'n') {
            KeepLine(start, size_t(s - start));
            typedLineCount++;
            s += 2;
            start = s;
            w = 0;
        } else {
            // With a width of 100 and glyphs 4 wide each character adds 5, so the 20th reaches the
            // limit and the line holds at most 19.
            w += TinyWidth(*s) + 1;
            if (w < width) {
                s++;
                continue;
            }
            // Back to the last space of the line; a word wider than the line is broken where
            // it reaches the width (at least one character per line, so the walk always ends).
            const char *back = s;
            // Begins at the character that reached the limit: if that is a space, everything
            // before it stays on the line.
            while (back > start && *back != ' ')
                back--;
            const char *end, *next;
            // A space at the very start is no place to break, as it would give an empty line. The
            // space chosen is left out of both lines.
            if (*back == ' ' && back > start) {
                end = back;
                next = back + 1;
            } else {
                end = s > start ? s : s + 1;
                next = end;
            }
            KeepLine(start, size_t(end - start));
            typedLineCount++;
            // Characters behind the break are measured again as part of the new line, so the width
            // starts at 0.
            start = s = next;
            w = 0;
        }
        if (typedLineCount >= TYPED_LINE_BUFFERS)
            return;   // the rest of the text is dropped
    }
    // Stored without raising the count, so a text of three lines leaves 2, the index of its last
    // line.
    KeepLine(start, size_t(s - start));
}

// Leaves kind alone, so a text can be moved while it is being typed without lines appearing or
// vanishing. Record k shows buffer k - 1: with a start height of 100, record 3 shows buffer 2 at
// 124.
void UI_SetTypedTextPlace(int x, int startHeight) {
    for (int k = 1; k < TYPED_RECORDS; k++) {
        menuGraphic_t &g = typedText[k];
        g.x = x;
        g.y = startHeight + 12 * (k - 1);
        g.text = typedLines[k - 1];
        g.style = TS_TINYFONT;
        g.color = CT_VLTGOLD1;
        g.own1 = k + 1 < TYPED_RECORDS ? k + 1 : 0;
    }
}

// Record 1 shows at once, so the control starts at record 2, due after 25 ms. Lines still visible
// from an earlier text are not hidden here and would show the new text immediately;
// UI_HideTypedText has to clear them first.
void UI_StartTypedText(const char *text, int width, int startHeight) {
    typedText[0].kind = 5;
    typedText[0].own1 = 2;
    typedText[0].value = float(uis.realtime + 25);
    UI_WrapConsoleText(text, width);
    // Keeps a place set earlier; 242 serves while x is still 0.
    UI_SetTypedTextPlace(typedText[1].x ? typedText[1].x : 242, startHeight);
    typedText[1].kind = MG_TEXT;
}

// Shows at most one line a call, once more than 25 ms have passed, so it must be called repeatedly
// while the text is open.
void UI_AdvanceTypedText() {
    menuGraphic_t &control = typedText[0];
    if (control.kind != 5 || float(uis.realtime) <= control.value)
        return;
    const int next = control.own1;
    // The last record links to 0, so the control is switched off once all 25 lines are shown.
    if (next <= 0 || next >= TYPED_RECORDS) {
        control.kind = 0;
        return;
    }
    // Record next shows buffer next - 1, and typedLineCount is the index of the last line. With
    // two breaks records 2 and 3 appear, while record 4 stops here without a click.
    if (typedLineCount < next - 1)
        return;
    typedText[next].kind = MG_TEXT;
    ui.PlayLocalSound(uis.extraSounds[2], UI_CHANNEL_TYPING);   // the shared typing click
    control.own1 = typedText[next].own1;
    control.value = float(uis.realtime + 25);
}

// Leaves record 0 alone, so typing under way would go on with its next line; UI_StartTypedText
// sets that record anew.
void UI_HideTypedText() {
    for (int k = 1; k < TYPED_RECORDS; k++)
        typedText[k].kind = 0;
}

// ---- the turning-model view ----------------------------------------------------------------

void UI_DrawModelView(int model, int x, int y, int distance, int yaw, int pitch, int roll, int originHeight) {
    float px = float(x), py = float(y), pw = 447, ph = 305;
    UI_ScaleRect(&px, &py, &pw, &ph);
    sceneView_t view{};
    view.x = int(px);
    view.y = int(py);
    view.width = int(pw);
    view.height = int(ph);
    view.fovX = 40;
    view.fovY = 30;
    // The identity axes make the view look along x, which is why the distance goes into the
    // model's x.
    view.viewAxis[0][0] = view.viewAxis[1][1] = view.viewAxis[2][2] = 1;
    view.time = uis.realtime;
    view.renderFlags = SCENE_VIEW_NO_WORLD;

    refEntity entity{};
    entity.reType = SHAPE_MODEL;
    entity.model = model;
    // With yaw 0 the model turns one degree every 15 ms, a full turn in 5.4 seconds. To hold it
    // still facing that way a caller has to pass 360.
    const float angles[3] = { float(pitch), yaw ? float(yaw) : float(uis.realtime) / 15.0f, float(roll) };
    // Pitch, yaw and roll to the forward, left and up axes.
    const float degrees = float(M_PI) / 180.0f;
    const float sp = sinf(angles[0] * degrees), cp = cosf(angles[0] * degrees);
    const float sy = sinf(angles[1] * degrees), cy = cosf(angles[1] * degrees);
    const float sr = sinf(angles[2] * degrees), cr = cosf(angles[2] * degrees);
    entity.axis[0][0] = cp * cy;
    entity.axis[0][1] = cp * sy;
    entity.axis[0][2] = -sp;
    entity.axis[1][0] = -(-sr * sp * cy + cr * -sy);
    entity.axis[1][1] = -(-sr * sp * sy + cr * cy);
    entity.axis[1][2] = -(-sr * cp);
    entity.axis[2][0] = cr * sp * cy + -sr * -sy;
    entity.axis[2][1] = cr * sp * sy + -sr * cy;
    entity.axis[2][2] = cr * cp;
    entity.origin[0] = float(distance ? distance : 50);
    entity.origin[1] = 0;
    entity.origin[2] = float(originHeight ? originHeight : 2);
    VectorCopy(entity.origin, entity.lightingOrigin);

    // Emptied first, so nothing added earlier is drawn with the model; DrawScene comes last
    // because it draws what has been added by then.
    ui.EmptyScene();
    ui.AddSceneEntity(&entity);
    // Placed relative to the model, so the light falls the same way at any distance.
    const vec3_t light = { entity.origin[0] - 50, entity.origin[1] + 50, entity.origin[2] + 50 };
    ui.AddSceneLight(light, 500, 1, 1, 1);
    ui.DrawScene(&view);
}
