// The map's two precache lists: the path-animation files, keyed texts and dialogue sounds its
// scripts use. Sounds are registered before play and each dialogue line gets its caption key and
// speaker; the keyed texts are the table the client game looks "@" keys up in.
#include "script/q3_local.h"
#include "game/g_pathanim.h"
#include "shared/q_string.h"

#include <cstring>
#include <string>

precacheSound_t precacheSounds[MAX_PRECACHE_SOUNDS];
int numPrecacheSounds;
precacheText_t precacheTexts[MAX_PRECACHE_TEXTS];
int numPrecacheTexts;

speakerInfo_t speakerTable[NUM_SPEAKERS] = {
    { "NONE", "", 0, "" },
    { "VENTREL", "ventrel", 0, "default" },
    { "OSKARU", "oskaru", 0, "default" },
    { "PELLUM", "pellum", 0, "default" },
    { "QUINDRA", "quindra", 0, "default" },
    { "DALLOW", "dallow", 0, "default" },
    { "GORRUM", "gorrum", 0, "default" },
    { "ULVANA", "ulvana", 0, "default" },
    { "DOCTOR", "doctor", 0, "default" },
    { "BEX", "bex", 0, "default" },
    { "HARLUND", "harlund", 0, "default" },
    { "VESSIK", "vessik", 0, "default" },
    { "DUNSTREL", "dunstrel", 0, "default" },
    { "TSORIN", "tsorin", 0, "default" },
    { "QUIBB", "quibb", 0, "default" },
    { "KASSOR", "quenna", 0, "kassor" },
    { "QUENNA", "quenna", 0, "default" },
    { "TOBREK", "vessik", 0, "tobrek" },
    { "FERRAULT", "baltrane_h", 0, "vostrak" },
    { "HARRAD", "quibb", 0, "long" },
    { "GRISTOW", "tsorin", 0, "gristow" },
    { "BALTRANE", "baltrane_h", 0, "default" },
    { "VOSTRAK", "baltrane_h", 0, "ferrault" },
    { "CORWENT", "lusset", 0, "crandle" },
    { "STRELL", "oskaru", 0, "harrad" },
    { "ALDANE", "vessikcrew", 0, "tavo" },
    { "DUMARQUE", "dumarque", 0, "default" },
    { "PENDRITH", "pendrith", 0, "default" },
    { "INETH", "lusset", 0, "ineth" },
    { "GHEDRINALPHA", "ghedrin_boss", 0, "default" },
    { "VARGRIM", "imperial4", 0, "default" },
    { "COMPUTER", "", 0, "" },
};

namespace {

enum { MAX_SOUND_NAME = 64 };

// Adds one keyed text; false once the table is full and the rest of the list must not be read.
bool AddText(const char *key, const char *text) {
    precacheTexts[numPrecacheTexts].key = key;
    precacheTexts[numPrecacheTexts].text = text;
    if (++numPrecacheTexts >= MAX_PRECACHE_TEXTS) {
        numPrecacheTexts = MAX_PRECACHE_TEXTS - 1;
        gameImports.PrintMessage("^1Exceeded max text in Precache Array!\n");
        return false;
    }
    return true;
}

int SpeakerFor(const char *name) {
    if (!name[0] || strcmp(name, "COMPUTER") == 0)
        return 0;
    for (int row = 0; row < NUM_SPEAKERS; row++) {
        if (strcmp(speakerTable[row].name, name) != 0)
            continue;
        speakerInfo_t &speaker = speakerTable[row];
        if (!speaker.headModel && speaker.headFolder[0])
            speaker.headModel = G_ModelConfigIndex(va("models/players/%s/head.md3", speaker.headFolder));
        return row;
    }
    Q3_LogMessage(Q3_LOG_WARNING, "Precache unable to locate speaker '%s'!\n", name);
    return 0;
}

// The sound file a list or a script names: cut at its first dot, with ".wav" where its file part
// has no extension, lower case, at most 63 characters.
void SoundFileName(const char *name, char out[MAX_SOUND_NAME]) {
    Q_strncpyz(out, name, MAX_SOUND_NAME);
    if (char *dot = strchr(out, '.'))
        *dot = '\0';
    if (!strchr(COM_SkipPath(out), '.'))
        Q_strcat(out, MAX_SOUND_NAME, ".wav");
    Q_strlwr(out);
}

// One sound line; false when the text table filled up.
bool AddSound(const char *name, const char *text, const char *speakerName) {
    // Past the last counted record the last one is reused, so no entry lands outside the table.
    const int index = numPrecacheSounds < MAX_PRECACHE_SOUNDS ? numPrecacheSounds : MAX_PRECACHE_SOUNDS - 1;
    precacheSound_t &record = precacheSounds[index];
    char file[MAX_SOUND_NAME];
    SoundFileName(name, file);
    char *path = G_PoolString(file);
    record.path = path;
    if (com_buildscript && com_buildscript->integer)
        G_SoundConfigIndex(path);
    if (Q3_AdaptVoicePath(path, int(strlen(path)) + 1, 0))
        G_SoundConfigIndex(path);

    bool more = true;
    if (!text[0]) {
        Q3_LogMessage(Q3_LOG_ERROR, "You forgot to put NOTEXT or text after wav '%s'!\n", name);
    } else if (Q_stricmp(text, "NOTEXT") == 0) {
        record.key[0] = '\0';
        record.speaker = 0;
    } else {
        Com_sprintf(record.key, sizeof record.key, "@wav%d", numPrecacheTexts);
        more = AddText(record.key, G_PoolString(text));
        record.speaker = SpeakerFor(speakerName);
    }

    if (++numPrecacheSounds > MAX_PRECACHE_SOUNDS) {
        numPrecacheSounds = MAX_PRECACHE_SOUNDS;
        gameImports.PrintMessage("^1Exceeded max sounds in Precache Array!\n");
    }
    return more;
}

} // namespace

void Q3_ReadPrecacheList(const char *name) {
    char path[MAX_SCRIPT_NAME];
    Com_sprintf(path, sizeof path, "%s/%s.pre", SCRIPT_FOLDER, name ? name : "");
    void *buffer = nullptr;
    const int length = gameImports.LoadWholeFile(path, &buffer);
    if (length <= 0 || !buffer) {
        if (buffer)
            gameImports.FreeWholeFile(buffer);
        Q3_LogMessage(Q3_LOG_ERROR, "Invalid Precache file %s!\n", name ? name : "");
        return;
    }
    // The loader's buffer need not end in a NUL: the reader works on its own terminated copy.
    std::string text(static_cast<const char *>(buffer), size_t(length));
    gameImports.FreeWholeFile(buffer);

    const char *p = text.c_str();
    COM_BeginParseSession(path);
    char first[MAX_TOKEN_CHARS], second[MAX_TOKEN_CHARS], third[MAX_TOKEN_CHARS];
    for (;;) {
        Q_strncpyz(first, COM_ParseExt(&p, qtrue), sizeof first);
        if (!first[0])
            break;
        // The entry's further tokens come from its own line only; what is left there starts the next.
        Q_strncpyz(second, COM_ParseExt(&p, qfalse), sizeof second);
        Q_strncpyz(third, COM_ParseExt(&p, qfalse), sizeof third);
        if (Q_stricmp(first, "TRV") == 0 && second[0]) {
            G_OpenPathAnimFile(second);
            continue;
        }
        if (first[0] == '@' && second[0]) {
            if (!AddText(G_PoolString(first), G_PoolString(second)))
                break;
            continue;
        }
        if (!AddSound(first, second, third))
            break;
    }
}
