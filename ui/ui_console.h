// ui/ui_console.h — the ship consoles: their data files in "ext_data" and the records parsed from
// them, the opening sequence and button shapes every console shares, the typed-text view and the
// turning-model view of the readers.
#pragma once
#include "ui/ui_draw.h"
#include "ui/ui_menu.h"

constexpr int CONSOLE_TEXT_CHARS = 1024;   // a copied deck or program text: 1023 characters and the terminator

constexpr int VERTRAIL_FILE_SIZE = 10000;
constexpr int VERTRAIL_DECKS = 16;
constexpr int LUMIDROME_FILE_SIZE = 5000;
constexpr int LUMIDROME_PROGRAMS = 16;
constexpr int PAGES_FILE_SIZE = 110000;
constexpr int CONSOLE_PAGES = 60;
constexpr int PAGE_ENTRIES = 30;
constexpr int TRANSPORTER_FILE_SIZE = 5000;
constexpr int TRANSPORTER_SITES = 20;
constexpr int LIBRARY_FILE_SIZE = 50000;
constexpr int LIBRARY_TOPICS = 25;
constexpr int LIBRARY_SUBTOPICS = 25;

constexpr int TYPED_RECORDS = 26;          // the control record and 25 lines
constexpr int TYPED_LINE_BUFFERS = 26;
constexpr int TYPED_LINE_CHARS = 512;

// Page types of the log and TAVL files.
enum consolePageType_t {
    PAGE_PLAIN = 0, PAGE_PERSONALLOG = 2, PAGE_MEDICALLOG = 3, PAGE_DISEASELIBRARY = 6,
    PAGE_SHOOTINGRANGE = 7, PAGE_WEAPONLIBRARY = 8, PAGE_CARGO = 9, PAGE_ENGINEERINGLIBRARY = 10,
};

struct vertrailDeck_t {
    char label[CONSOLE_TEXT_CHARS];
    char description[CONSOLE_TEXT_CHARS];
    char command[CONSOLE_TEXT_CHARS];
    int sound;
};

struct lumidromeProgram_t {
    char label[CONSOLE_TEXT_CHARS];
    char description[CONSOLE_TEXT_CHARS];
    char command[CONSOLE_TEXT_CHARS];
    char variantCommand[CONSOLE_TEXT_CHARS];
};

struct lumidromeReturn_t {
    char text1[CONSOLE_TEXT_CHARS];   // stored, never shown
    char text2[CONSOLE_TEXT_CHARS];
    char command[CONSOLE_TEXT_CHARS];
};

// Strings point into the file's string store; null when the file has none.
struct consolePage_t {
    const char *title;
    const char *name;
    const char *chronoval;
    const char *labels[PAGE_ENTRIES], *headings[PAGE_ENTRIES], *texts[PAGE_ENTRIES];
    int startHeights[PAGE_ENTRIES];
    int type;
    int entryCount;
    const char *modelPaths[PAGE_ENTRIES];
    int models[PAGE_ENTRIES];
    int modelX[PAGE_ENTRIES], modelY[PAGE_ENTRIES], modelDistance[PAGE_ENTRIES], modelOriginY[PAGE_ENTRIES];
    int modelYaw[PAGE_ENTRIES], modelPitch[PAGE_ENTRIES], modelRoll[PAGE_ENTRIES];
};

struct transporterSite_t {
    const char *name;
    const char *command;
};

struct librarySubtopic_t {
    const char *name, *description, *text;
    int startHeight, textWidth;
    const char *modelPath;
    int model;
    int modelX, modelY, modelDistance, modelOriginY, modelYaw, modelPitch, modelRoll;
    const char *legsModel, *headModel, *torsoModel;
    const char *picture;
    int pictureShader;
    int pictureX, pictureY, pictureWidth, pictureHeight;
    const char *command;
    const char *soundFile;
    int sound;
};

struct libraryTopic_t {
    const char *title, *description;
    librarySubtopic_t subtopics[LIBRARY_SUBTOPICS];
};

struct libraryData_t {
    libraryTopic_t topics[LIBRARY_TOPICS];
    int subtopicCounts[LIBRARY_TOPICS];
    int topicCount;            // MAINTOPIC lines read, at most LIBRARY_TOPICS
    int currentTopic, currentSubtopic;
    int nullSound;
};

extern vertrailDeck_t vertrailDecks[VERTRAIL_DECKS];
extern lumidromeProgram_t lumidromePrograms[LUMIDROME_PROGRAMS];
extern lumidromeReturn_t lumidromeReturn;
extern consolePage_t consolePages[CONSOLE_PAGES];
extern transporterSite_t transporterSites[TRANSPORTER_SITES];
extern libraryData_t libraryData;

// The data files. Each loader reads "<base>[_<language>].dat" into its console's buffer (a
// missing or oversized file is a fatal error with the console's message); each parser fills the
// records from the buffer as it stands. Numbers out of a record range are skipped with a message.
void UI_LoadVertrailFile();
void UI_ParseVertrailFile();
void UI_LoadLumidromeFile();
void UI_ParseLumidromeFile();
void UI_LoadPagesFile(int tavl);   // 0 "ext_data/sp_logs", 1 "ext_data/sp_tavl2s"
void UI_ParseConsolePages();
void UI_LoadTransporterFile();
void UI_ParseTransporterFile();
void UI_LoadLibraryFile(int astrometrics);
void UI_ParseLibraryFile();

// Bounded look-ups of the parsed records: null or 0 outside their ranges.
const consolePage_t *UI_ConsolePage(int index);
const char *UI_PageEntryText(const char *const texts[PAGE_ENTRIES], int entry);
const librarySubtopic_t *UI_LibrarySubtopic(int topic, int subtopic);

// What every console does as it opens and leaves.
void Console_BeginOpening();                 // stack depth 0, in-game flag, pointer shown
void Console_ResetMenu(menu_t *menu, void (*draw)(menu_t *), int (*key)(int));
void Console_Push(menu_t *menu);             // pushed at depth 1, cursor on a selectable item
void Console_SetButton(menuBitmap_t *b, int id, int x, int y, int w, int h, const char *picture, int color,
                       int focusColor, int textId, int textX, int textY, unsigned flags, menuEventFunc_t callback);
// Queues a console's command. The command buffer joins texts end to end, so one without a line
// end gets one: otherwise the next command queued would run as part of it.
void Console_QueueCommand(const char *command);
// The status line of a deck or program: label and description, or the label alone.
void Console_DrawLabelStatus(const char *label, const char *description);
// A chooser button's number (right-aligned in the big font) and the end cap before it.
void Console_DrawNumberAndCap(const menuBitmap_t *b, int number, bool chosen, int capShader);
// The spin-control arrow left of a button, as tall as it.
void Console_DrawArrowBeside(const menuBitmap_t *b, int color);

// The typed-text view the log reader and the library share.
extern menuGraphic_t typedText[TYPED_RECORDS];
extern char typedLines[TYPED_LINE_BUFFERS][TYPED_LINE_CHARS];
extern int typedLineCount;   // line breaks made; the last line is not counted
void UI_WrapConsoleText(const char *text, int width);
void UI_StartTypedText(const char *text, int width, int startHeight);
void UI_AdvanceTypedText();
void UI_HideTypedText();
void UI_SetTypedTextPlace(int x, int startHeight);
void UI_DrawModelView(int model, int x, int y, int distance, int yaw, int pitch, int roll, int originHeight);

// Cache steps of "ui_cache".
void UI_VertrailMenu_Cache();
void UI_LumidromeMenu_Cache();
void UI_TransporterMenu_Cache();
void UI_LogMenu_Cache();              // the page file of the reader's current mode
void UI_LogMenu_CacheMode(int tavl);
void UI_LibraryMenu_Cache();          // reads and parses the file of the console's current mode
void UI_LibraryMenu_CacheMode(int astrometrics);
void UI_LibraryAccessMenu_Cache();
void UI_DravexGameMenu_Cache();
void UI_ParseLumidromeData();     // the lumidrome cache step, then its file parsed
void UI_ParseTransporterData();   // the transporter cache step, then its file parsed
void UI_ConsoleMenus_Cache();   // every console's step, in the order "ui_cache" runs them

