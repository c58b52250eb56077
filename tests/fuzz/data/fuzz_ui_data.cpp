// tests/fuzz/data/fuzz_ui_data.cpp — the menu library's data-file readers, called as its start-up
// calls them, with the input as the file they ask for. The first byte picks the reader:
//   0 "ext_data/weapons.dat" (the menus' rules)   1 "ext_data/fonts.dat"
//   2 "ext_data/sp_buttontext.dat"                3 "ext_data/sp_normaltext.dat"
//   4 a player model's animation.cfg (the player-model display's own reader)
//   5 the folder listing of the ship tour's level saves, wiped when a new tour starts
//   6 "ext_data/sp_vertrail.dat"     7 "ext_data/sp_lumidrome.dat"   8 "ext_data/sp_logs.dat"
//   9 "ext_data/sp_tavl2s.dat"      10 "ext_data/sp_transporter.dat" 11 "ext_data/sp_library.dat"
//  12 "ext_data/sp_astrometrics.dat" (the ship consoles' readers)
// After a read, every text the tables hand out is measured, so one left unterminated or pointing
// outside its buffer shows.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_local.h"
#include "ui/ui_playermodel.h"
#include "ui/ui_text.h"
#include "ui/ui_weapons.h"
#include "tests/fuzz/data/fuzz_data_file.h"

#include <cstdint>
#include <cstring>

namespace {

volatile size_t sink;

void Touch(const char *text) {
    if (text)
        sink = sink + strlen(text);
}

void NoLanguage(const char *, char *buffer, int size) {
    if (size > 0)
        buffer[0] = '\0';
}

void Weapons() {
    const uiBgFileImports_t files = {FuzzData_OpenFile, FuzzData_ReadFromFile, FuzzData_CloseFile, nullptr, NoLanguage,
                                     nullptr, FuzzData_LoadWholeFile, FuzzData_FreeWholeFile, FuzzData_Print};
    BG_SetFileImports(&files);
    for (const weaponFileRow_t &row : uiWeaponData)
        if (memchr(row.weaponmodel, 0, sizeof row.weaponmodel) == nullptr)
            __builtin_trap();   // a path copied without its terminator
}

void Fonts() {
    UI_LoadFonts();
    static const char text[] = "The quick brown fox \x01\x7f\xff";
    for (int style : {int(TS_TINYFONT), int(TS_SMALLFONT), int(TS_BIGFONT), int(TS_GIANTFONT), 0})
        sink = sink + size_t(UI_TextWidth(text, style));
}

void Texts(bool buttons) {
    if (buttons) {
        UI_LoadButtonText();
        for (int id = -1; id <= BUTTON_TEXT_COUNT; id++)
            Touch(UI_ButtonLabel(id)), Touch(UI_ButtonDescription(id));
    } else {
        UI_LoadMenuText();
        for (int id = -1; id <= NORMAL_TEXT_COUNT; id++)
            Touch(UI_NormalText(id));
    }
}

void Animations() {
    static animDef_t animations[MAX_ANIMATIONS];
    if (!UI_ParseAnimationFile("models/players/fuzz/animation.cfg", animations))
        return;
    for (const animDef_t &a : animations)
        sink = sink + size_t(a.firstFrame) + size_t(a.numFrames) + size_t(a.loopFrames) + size_t(a.frameLerp) +
               size_t(a.initialLerp);
}

// The listing is the input itself; every command the start queues must be one whole line.
const uint8_t *listingData;
size_t listingSize;

int Listing(const char *, const char *, char *buffer, int size) {
    const size_t n = listingSize < size_t(size) ? listingSize : size_t(size);
    memcpy(buffer, listingData, n);
    int count = 0;
    for (size_t i = 0; i < n; i++)
        count += listingData[i] == 0;
    return count + 1;   // one more than there are, as a careless host might say
}

void QueueCommand(int, const char *text) {
    const size_t length = strlen(text);
    if (length == 0 || text[length - 1] != '\n' || memchr(text, '\n', length - 1) || strchr(text, ';'))
        __builtin_trap();   // a command that would merge with the next or carry a second one
}

void TourListing(const uint8_t *data, size_t size) {
    listingData = data;
    listingSize = size;
    UI_StartNewTour();
}

void ConsoleFile(int reader) {
    switch (reader) {
    case 6: UI_LoadVertrailFile(); UI_ParseVertrailFile(); break;
    case 7: UI_LoadLumidromeFile(); UI_ParseLumidromeFile(); break;
    case 8: case 9: UI_LoadPagesFile(reader == 9); UI_ParseConsolePages(); break;
    case 10: UI_LoadTransporterFile(); UI_ParseTransporterFile(); break;
    default: UI_LoadLibraryFile(reader == 12); UI_ParseLibraryFile(); break;
    }
    for (const vertrailDeck_t &d : vertrailDecks)
        Touch(d.label), Touch(d.description), Touch(d.command);
    for (const lumidromeProgram_t &p : lumidromePrograms)
        Touch(p.label), Touch(p.description), Touch(p.command), Touch(p.variantCommand);
    Touch(lumidromeReturn.command);
    for (const consolePage_t &p : consolePages) {
        Touch(p.title), Touch(p.name), Touch(p.chronoval);
        for (int e = 0; e < PAGE_ENTRIES; e++)
            Touch(p.labels[e]), Touch(p.headings[e]), Touch(p.texts[e]), Touch(p.modelPaths[e]);
        if (p.entryCount < 0 || p.entryCount > PAGE_ENTRIES)
            __builtin_trap();   // a count the reader's list would walk past the entries with
    }
    for (const transporterSite_t &t : transporterSites)
        Touch(t.name), Touch(t.command);
    if (libraryData.topicCount < 0 || libraryData.topicCount > LIBRARY_TOPICS)
        __builtin_trap();
    for (int t = 0; t < LIBRARY_TOPICS; t++) {
        const libraryTopic_t &topic = libraryData.topics[t];
        Touch(topic.title), Touch(topic.description);
        if (libraryData.subtopicCounts[t] < 0 || libraryData.subtopicCounts[t] > LIBRARY_SUBTOPICS)
            __builtin_trap();
        for (const librarySubtopic_t &s : topic.subtopics)
            Touch(s.name), Touch(s.description), Touch(s.text), Touch(s.command), Touch(s.soundFile), Touch(s.picture);
    }
    // The readers' word wrap, on every page text the file gave.
    for (const consolePage_t &p : consolePages)
        for (const char *text : p.texts)
            if (text)
                UI_WrapConsoleText(text, 360);
}

int NoHandle(const char *) { return 0; }

const char *const fileNames[] = {
    "ext_data/weapons.dat", "ext_data/fonts.dat", "ext_data/sp_buttontext.dat", "ext_data/sp_normaltext.dat",
    "models/players/fuzz/animation.cfg", "saves/hub/tour", "ext_data/sp_vertrail.dat", "ext_data/sp_lumidrome.dat",
    "ext_data/sp_logs.dat", "ext_data/sp_tavl2s.dat", "ext_data/sp_transporter.dat", "ext_data/sp_library.dat",
    "ext_data/sp_astrometrics.dat",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    ui.PrintMessage = FuzzData_Print;
    ui.RaiseError = FuzzData_RaiseError;
    ui.CvarStringToBuffer = NoLanguage;
    ui.OpenFile = FuzzData_OpenFile;
    ui.ReadFromFile = FuzzData_ReadFromFile;
    ui.CloseFile = FuzzData_CloseFile;
    ui.LoadWholeFile = FuzzData_LoadWholeFile;
    ui.FreeWholeFile = FuzzData_FreeWholeFile;
    ui.ListFiles = Listing;
    ui.RunCommandText = QueueCommand;
    ui.SetCvarNumber = [](const char *, float) {};
    ui.AssignCvar = [](const char *, const char *) {};
    ui.SetInputFocus = [](int) {};
    ui.GetInputFocus = [] { return 0; };
    ui.ReleaseAllKeys = [] {};
    ui.LoadModel = NoHandle;
    ui.LoadShaderNoMip = NoHandle;
    ui.RegisterSfx = NoHandle;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const int reader = data[0] % 13;
    FuzzData_Serve(fileNames[reader], data + 1, size - 1);
    try {
        switch (reader) {
        case 0: Weapons(); break;
        case 1: Fonts(); break;
        case 4: Animations(); break;
        case 2: case 3: Texts(reader == 2); break;
        case 5: TourListing(data + 1, size - 1); break;
        default: ConsoleFile(reader); break;
        }
    } catch (const fuzzDataError_t &) {
    }
    return 0;
}
