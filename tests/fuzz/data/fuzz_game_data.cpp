// tests/fuzz/data/fuzz_game_data.cpp — the game library's data-file readers, called as a level
// start calls them, with the input as the file they ask for. The first byte picks the reader:
//   0 "ext_data/weapons.dat"   1 items.dat   2 infostrings.dat   3 objectives.dat
//   4 tactical.dat             5 a path-animation file ("real_scripts/<name>.trv")
//   6 a model's animation sounds ("models/players/fuzz/animsounds.cfg"), read through the client
//     game's system calls
//   7 the speed-run list of removed voice lines ("speedrun/sounds_to_remove.txt")
//   8 the client game's fonts ("ext_data/fonts.dat")   9 its in-game texts ("ext_data/sp_ingametext.dat")
// After a read, every text and frame the tables now hold is touched, so a pointer the reader
// left dangling or unterminated shows.
#include "cgame/cg_font.h"
#include "cgame/cg_local.h"
#include "cgame/cg_speedrun.h"
#include "cgame/cg_text.h"
#include "game/g_data.h"
#include "game/g_local.h"
#include "game/g_pathanim.h"
#include "shared/bg_weapondata.h"
#include "tests/fuzz/data/fuzz_data_file.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

volatile size_t sink;   // keeps the reads of the touched texts

void Touch(const char *text) {
    if (text)
        sink = sink + strlen(text);
}

cvar_t *AnyCvar(const char *, const char *, int) {
    static char zero[] = "0";
    static cvar_t off = {zero, 0, 0, 0, nullptr, nullptr, nullptr, 0, qfalse, nullptr, nullptr};
    return &off;
}

void TouchTables() {
    for (const itemEntry_t &row : itemList) {
        Touch(row.classname), Touch(row.pickupSound), Touch(row.worldModel);
        Touch(row.icon), Touch(row.pickupName);
    }
    for (const infoStringEntry_t &row : infoStrings)
        Touch(row.text);
    for (const char *text : objectiveTexts)
        Touch(text);
    for (const char *text : extraObjectiveTexts)
        Touch(text);
    for (const char *text : tacticalTexts)
        Touch(text);
}

void PathAnimation() {
    G_ClearPathAnimFiles();
    const int id = G_OpenPathAnimFile("fuzz");
    const pathAnimFile_t *file = G_PathAnimFile(id);
    if (!file)
        return;
    float total = 0;
    for (int i = 0; i < file->numFrames; i++)
        total += file->frames[i].originDelta[0] + file->frames[i].angleDelta[2];
    sink = sink + size_t(total != 0);
    if (G_OpenPathAnimFile("fuzz") != id)
        __builtin_trap();   // a file loaded twice
}

// The client game's system calls the animation-sound reader makes: the served file, sound
// registrations (a handle for every name but those that end in "0.wav") and prints.
int ClientGameCalls(int call, ...) {
    va_list args;
    va_start(args, call);
    auto word = [&] { return va_arg(args, intptr_t); };   // only as many as the call carries
    int result = 0;
    switch (call) {
    case CG_FS_OPEN_FILE: {
        const char *name = reinterpret_cast<const char *>(word());
        fileHandle_t *handle = reinterpret_cast<fileHandle_t *>(word());
        result = FuzzData_OpenFile(name, handle, fsMode_t(word()));
        break;
    }
    case CG_FS_READ_FROM_FILE: {
        void *buffer = reinterpret_cast<void *>(word());
        const int length = int(word());
        result = FuzzData_ReadFromFile(buffer, length, fileHandle_t(word()));
        break;
    }
    case CG_FS_CLOSE_FILE: FuzzData_CloseFile(fileHandle_t(word())); break;
    case CG_S_REGISTER_SFX: {
        const char *name = reinterpret_cast<const char *>(word());
        const size_t n = strlen(name);
        result = n >= 5 && !strcmp(name + n - 5, "0.wav") ? 0 : 1 + int(n);
        break;
    }
    case CG_FATAL_ERROR: va_end(args); throw fuzzDataError_t();
    default: break;
    }
    va_end(args);
    return result;
}

void AnimationSounds() {
    animFileSet_t &set = animFileSets[0];
    memset(&set, 0, sizeof set);
    for (int i = 0; i < MAX_ANIMATIONS; i += 3)   // two of three animations exist
        set.animations[i] = { i * 4, 1 + i % 5, 0, 100, 100 };
    numAnimFileSets = 1;
    CG_ResetAnimSounds();
    CG_LoadAnimSounds("fuzz", 0);
    for (const animSound_t *table : { animSetSounds[0].upper, animSetSounds[0].lower })
        for (int i = 0; i < ANIM_SOUNDS_PER_TABLE; i++)
            if (table[i].numRandom < -1 || table[i].numRandom >= ANIM_SOUND_VARIANTS)
                __builtin_trap();   // a variant index the player would read past the handles with
}

// Every line of the list is a name in the set, so the set never holds more names than the file
// has lines.
void RemovedSounds(size_t size) {
    CG_LoadRemovedSounds();
    if (size_t(CG_RemovedSoundCount()) > size + 1)
        __builtin_trap();
    sink = sink + CG_IsRemovedSound("sound/voice/fuzz.wav");
}

// Every glyph stays inside its picture, and every in-game text is a terminated string.
void ClientGameTexts(int reader) {
    if (reader == 8) {
        memset(cgFontGlyphs, 0, sizeof cgFontGlyphs);
        CG_LoadFonts();
        for (const auto &table : cgFontGlyphs)
            for (const fontGlyph_t &g : table)
                if (g.x < 0 || g.x > 256 || g.y < 0 || g.y > 256 || g.width < -1 || g.width > 256)
                    __builtin_trap();
        sink = sink + size_t(CG_FontTextWidth("The quick brown fox \xc9\xff", FONT_TINY));
        return;
    }
    CG_LoadIngameText();
    for (int slot = 0; slot <= INGAME_TEXT_SLOTS + 1; slot++)
        Touch(CG_IngameText(slot));
}

const char *const fileNames[] = {
    "ext_data/weapons.dat", "ext_data/items.dat", "ext_data/infostrings.dat", "ext_data/objectives.dat",
    "ext_data/tactical.dat", "real_scripts/fuzz.trv", "models/players/fuzz/animsounds.cfg",
    "speedrun/sounds_to_remove.txt",
    "ext_data/fonts.dat", "ext_data/sp_ingametext.dat",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    gameImports.PrintMessage = FuzzData_Print;
    gameImports.RaiseError = FuzzData_RaiseError;
    gameImports.GetCvar = AnyCvar;
    gameImports.OpenFile = FuzzData_OpenFile;
    gameImports.ReadFromFile = FuzzData_ReadFromFile;
    gameImports.CloseFile = FuzzData_CloseFile;
    gameImports.LoadWholeFile = FuzzData_LoadWholeFile;
    gameImports.FreeWholeFile = FuzzData_FreeWholeFile;
    cg_syscall = ClientGameCalls;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const int reader = data[0] % 10;
    FuzzData_Serve(fileNames[reader], data + 1, size - 1);
    // Each level start empties the pool the tables' texts live in; so does each input.
    G_ResetAllocator();
    memset(itemList, 0, sizeof itemList);
    memset(infoStrings, 0, sizeof infoStrings);
    try {
        switch (reader) {
        case 0: BG_LoadWeaponsData(); break;
        case 1: G_ReadItemsFile(); break;
        case 2: G_ReadInfoStringsFile(); break;
        case 3: G_ReadObjectivesFile(); break;
        case 4: G_ReadTacticalFile(); break;
        case 5: PathAnimation(); break;
        case 6: AnimationSounds(); break;
        case 7: RemovedSounds(size - 1); break;
        default: ClientGameTexts(reader); break;
        }
        TouchTables();
    } catch (const fuzzDataError_t &) {
    }
    return 0;
}
