// engine/snd/snd_codec.cpp — the codec list and the lookup every sound load goes through:
// the German voice folder, the name's own codec, then the other codecs by extension.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/snd/snd_local.h"

#include <cstring>
#include <string>

namespace {

const sndCodec_t wavCodec = {"wav", S_LoadWav};

std::vector<const sndCodec_t *> &Codecs() {
    static std::vector<const sndCodec_t *> list{&wavCodec};
    return list;
}

// The extension of the last path element, without the dot; null when it has none.
const char *ExtensionOf(const char *name) {
    const char *slash = strrchr(name, '/');
    const char *dot = strrchr(slash ? slash : name, '.');
    return dot ? dot + 1 : nullptr;
}

bool LookUp(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm) {
    const char *extension = ExtensionOf(name);
    const sndCodec_t *own = nullptr;
    if (extension) {
        for (const sndCodec_t *codec : Codecs())
            if (Q_stricmp(codec->extension, extension) == 0)
                own = codec;
        if (own && own->load(name, info, pcm))
            return true;
    }

    const std::string stem = extension ? std::string(name, size_t(extension - 1 - name)) : std::string(name);
    for (const sndCodec_t *codec : Codecs()) {
        if (codec == own)
            continue;
        const std::string other = stem + "." + codec->extension;
        if (codec->load(other.c_str(), info, pcm)) {
            if (extension)
                Com_DevPrint("^3WARNING: %s not present, using %s instead\n", name, other.c_str());
            return true;
        }
    }
    Com_DevPrint("^3WARNING: Failed to %s sound %s!\n", "load", name);
    return false;
}

}   // namespace

void S_CodecInit() { Codecs().assign(1, &wavCodec); }

void S_CodecRegister(const sndCodec_t *codec) {
    if (codec)
        Codecs().push_back(codec);
}

bool S_CodecLoadSound(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm) {
    if (strncmp(name, "sound/voice", 11) == 0) {
        char language[MAX_STRING_CHARS];
        Cvar_StringValueToBuffer("s_language", language, sizeof(language));
        if (Q_stricmp(language, "DEUTSCH") == 0) {
            // A voice path longer than 53 characters is cut here, so its German file is never
            // found and the English one plays; the German editions' names are short enough.
            char german[54];
            Q_strncpyz(german, name, sizeof(german));
            memcpy(german + 8, "x_d", 3);   // sound/voice... becomes sound/vox_d...
            if (LookUp(german, info, pcm))
                return true;
        }
    }
    return LookUp(name, info, pcm);
}
