// host/sp/sp_ambient.cpp — parsing of the ambient sound sets and the calls that keep them playing.
// The random sounds run on the engine's real-time clock, not on game time, so they carry on
// while the game is paused behind a menu.
#include "host/sp/sp_ambient.h"

#include "engine/common/common.h"
#include "engine/fs/fs.h"
#include "engine/snd/snd.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_syscalls.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char *kSetFile = "sound/sound.txt";
constexpr int kMaxTokenChars = 255;   // longer tokens are cut, the rest skipped

ambientSet_t sets[AS_MAX_SETS];
int setCount = 0;

// The two token readers of the set file. Both skip white space (bytes 1 to 32) and comments;
// the line reader stops at a line end and returns an empty token there, leaving the line end
// for the next read, so a keyword's values must stand on its own line.
class setTokenizer_t {
public:
    explicit setTokenizer_t(const char *text) : p_(text) {}

    bool AtEnd() {
        SkipSpace(false);
        return *p_ == '\0';
    }
    std::string Next() { return Read(false); }
    std::string NextOnLine() { return Read(true); }

private:
    // Stops before a line end when stopAtLineEnd is set; returns false there.
    bool SkipSpace(bool stopAtLineEnd) {
        for (;;) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '\n' && stopAtLineEnd)
                return false;
            if (c >= 1 && c <= 32) {
                p_++;
            } else if (c == '/' && p_[1] == '/') {
                while (*p_ && *p_ != '\n')
                    p_++;
            } else if (c == '/' && p_[1] == '*') {
                const char *close = strstr(p_ + 2, "*/");
                p_ = close ? close + 2 : p_ + strlen(p_);
            } else {
                return true;
            }
        }
    }

    std::string Read(bool stopAtLineEnd) {
        std::string token;
        if (!SkipSpace(stopAtLineEnd) || *p_ == '\0')
            return token;
        auto keep = [&token](char c) {
            if (token.size() < size_t(kMaxTokenChars))
                token += c;
        };
        if (*p_ == '{' || *p_ == '}') {
            token = *p_++;
        } else if (*p_ == '"') {
            for (p_++; *p_ && *p_ != '"'; p_++)
                keep(*p_);
            if (*p_ == '"')
                p_++;
        } else {
            for (; static_cast<unsigned char>(*p_) > 32 && *p_ != '{' && *p_ != '}' && *p_ != '"'; p_++)
                keep(*p_);
        }
        return token;
    }

    const char *p_;
};

ambientSet_t *Find(const char *name) {
    for (int i = 0; i < setCount; i++)
        if (Q_stricmp(sets[i].name, name) == 0)
            return &sets[i];
    return nullptr;
}

int Random() { return rand() & 0x7fff; }

// min + r mod (max - min + 1) when the range is open, else min; rand() is drawn only then.
int RandomIn(int min, int max) { return max > min ? min + Random() % (max - min + 1) : min; }
int RandomWaitMsec(const ambientSet_t &set) { return RandomIn(set.waitMin, set.waitMax) * 1000; }

void ReadRange(setTokenizer_t &tokens, int *low, int *high) {
    *low = atoi(tokens.NextOnLine().c_str());
    *high = atoi(tokens.NextOnLine().c_str());
    if (*high < *low) {
        const int swap = *low;
        *low = *high;
        *high = swap;
    }
}

void ReadSubWaves(setTokenizer_t &tokens, ambientSet_t &set) {
    char folder[128];
    Q_strncpyz(folder, tokens.NextOnLine().c_str(), sizeof(folder));
    for (;;) {
        // The check comes before the read, so what follows the ninth name is read as keywords.
        if (set.subWaveCount >= AS_MAX_SUBWAVES) {
            Com_PrintMessage("AS_ParseSets: ^3Too many subwaves on set \"%s\"\n", set.name);
            return;
        }
        const std::string name = tokens.NextOnLine();
        if (name.empty())
            return;
        char path[512];
        Com_sprintf(path, sizeof(path), "sound/%s/%s.wav", folder, name.c_str());
        set.subWaves[set.subWaveCount++] = SP_S_RegisterSfx(path);
    }
}

void ReadSetBody(setTokenizer_t &tokens, ambientSet_t &set) {
    while (!tokens.AtEnd()) {
        const std::string keyword = tokens.Next();
        const char *k = keyword.c_str();
        if (keyword == "}") {
            return;
        } else if (Q_stricmp(k, "loopedWave") == 0) {
            char path[512];
            Com_sprintf(path, sizeof(path), "sound/%s.wav", tokens.Next().c_str());
            set.loopedSound = SP_S_RegisterSfx(path);
            if (set.loopedSound <= 0)
                Com_PrintMessage("AS_ParseSets: ^3Unable to load ambient sound \"%s\"\n", path);
        } else if (Q_stricmp(k, "subWaves") == 0) {
            ReadSubWaves(tokens, set);
        } else if (Q_stricmp(k, "volRange") == 0) {
            ReadRange(tokens, &set.volumeMin, &set.volumeMax);
        } else if (Q_stricmp(k, "timeBetweenWaves") == 0) {
            ReadRange(tokens, &set.waitMin, &set.waitMax);
        } else if (Q_stricmp(k, "radius") == 0) {
            set.radius = atoi(tokens.NextOnLine().c_str());
        } else {
            Com_PrintMessage("AS_ParseSets: ^3Unknown ambient set keyword \"%s\"\n", k);
        }
    }
}

void SkipBlock(setTokenizer_t &tokens) {
    for (int depth = 1; depth > 0 && !tokens.AtEnd();) {
        const std::string token = tokens.Next();
        if (token == "{")
            depth++;
        else if (token == "}")
            depth--;
    }
}

int KindOf(const char *word) {
    static const char *const kinds[] = {"generalSet", "localSet", "bmodelSet"};   // ambientSetKind_t order
    for (int kind = 0; kind < 3; kind++)
        if (Q_stricmp(word, kinds[kind]) == 0)
            return kind;
    return -1;
}

void AS_ParseFile(const char *text) {
    setTokenizer_t tokens(text);
    while (!tokens.AtEnd()) {
        const int kind = KindOf(tokens.Next().c_str());
        if (kind < 0)
            continue;
        char name[64];
        Q_strncpyz(name, tokens.Next().c_str(), sizeof(name));
        if (tokens.Next() != "{")
            continue;   // that token is dropped and the search for a kind word goes on
        if (Find(name) || setCount >= AS_MAX_SETS) {
            SkipBlock(tokens);   // the first definition of a name wins
            continue;
        }
        ambientSet_t &set = sets[setCount++];
        set = ambientSet_t{};
        Q_strncpyz(set.name, name, sizeof(set.name));
        set.kind = kind;
        set.waitMin = 10;
        set.waitMax = 25;
        set.volumeMin = set.volumeMax = 255;
        set.radius = 250;
        ReadSetBody(tokens, set);
    }
    Com_PrintMessage("AS_ParseFile: Parsed %d ambient set(s)\n", setCount);
}

ambientSet_t *Named(const char *name) { return name && name[0] ? Find(name) : nullptr; }

}   // namespace

void AS_ParseSets() {
    setCount = 0;
    void *buffer = nullptr;
    const int length = FS_ReadWholeFile(kSetFile, &buffer);
    if (length <= 0 || !buffer) {
        if (buffer)
            FS_FreeFile(buffer);
        Com_PrintMessage("AS_ParseSets: ^1Couldn't load ambient sound sets from %s\n", kSetFile);
        return;
    }
    // A terminated copy: the readers stop at the first zero byte, never past the buffer.
    const std::string text(static_cast<const char *>(buffer), size_t(length));
    FS_FreeFile(buffer);
    AS_ParseFile(text.c_str());
}

void AS_RefreshGeneralSet(const char *name, const vec3_t listenerOrigin) {
    ambientSet_t *set = Named(name);
    if (!set)
        return;
    static const vec3_t still = {0, 0, 0};
    if (set->loopedSound > 0)
        SP_S_AddLoop(SND_ENTITY_NONE, listenerOrigin, still, set->loopedSound);
    if (set->subWaveCount <= 0)
        return;
    const int now = Sys_ElapsedMsec();
    if (set->nextPlayTime == 0) {
        set->nextPlayTime = now + RandomWaitMsec(*set);
        return;
    }
    if (now < set->nextPlayTime)
        return;
    const int sound = set->subWaves[Random() % set->subWaveCount];
    if (sound > 0)
        SP_S_PlaySoundVolume(nullptr, 0, CHAN_AUTO, sound, RandomIn(set->volumeMin, set->volumeMax));
    set->nextPlayTime = now + RandomWaitMsec(*set);
}

int AS_PlayLocalSet(const char *name, const vec3_t origin, int entityNum, int nextPlayTime) {
    const int now = Sys_ElapsedMsec();
    const ambientSet_t *set = Named(name);
    if (!set)
        return now;
    static const vec3_t still = {0, 0, 0};
    if (set->loopedSound > 0 && entityNum >= 0 && entityNum < SND_MAX_ENTITIES)
        SP_S_AddLoop(entityNum, origin, still, set->loopedSound);
    if (set->subWaveCount <= 0 || now < nextPlayTime)
        return nextPlayTime;
    const int sound = set->subWaves[Random() % set->subWaveCount];
    if (sound > 0)
        SP_S_PlaySoundVolume(origin, entityNum, CHAN_AUTO, sound, RandomIn(set->volumeMin, set->volumeMax));
    return now + RandomWaitMsec(*set);
}

int AS_BrushModelSound(const char *name, int stage) {
    const ambientSet_t *set = Named(name);
    if (!set || stage < 0 || stage >= set->subWaveCount)
        return -1;
    return set->subWaves[stage] > 0 ? set->subWaves[stage] : -1;
}

int AS_SetCount() { return setCount; }

const ambientSet_t *AS_FindSet(const char *name) { return name ? Find(name) : nullptr; }

// The client-game dispatcher's names for calls 67, 65, 66 and 69.
void SP_LoadAmbientSets() { AS_ParseSets(); }
void SP_RefreshAmbientSet(const char *name, const vec3_t listenerOrigin) { AS_RefreshGeneralSet(name, listenerOrigin); }
int SP_PlayLocalAmbientSet(const char *name, const vec3_t origin, int entityNum, int nextPlayTime) {
    return AS_PlayLocalSet(name, origin, entityNum, nextPlayTime);
}
int SP_BrushModelAmbientSound(const char *name, int stage) { return AS_BrushModelSound(name, stage); }
