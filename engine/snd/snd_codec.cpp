// engine/snd/snd_codec.cpp — the codec list and the lookup every sound load goes through:
// the German voice folder, the name's own codec, then the other codecs by extension.
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/snd/snd_local.h"

#include <cstring>
#include <string>

namespace {

const sndCodec_t wavCodec = {"wav", S_LoadWav, S_OpenWavStream, S_ReadWavStream, S_CloseWavStream};
const sndCodec_t mp3Codec = {"mp3", MP3_Load, MP3_OpenStream, MP3_Read, MP3_Close};

std::vector<const sndCodec_t *> &Codecs() {
    static std::vector<const sndCodec_t *> list{&wavCodec, &mp3Codec};
    return list;
}

// One way of reading a file with a codec: a whole load or a stream open. Either gives a
// result or nothing; the lookup below is the same for both.
struct request_t {
    const char *verb;   // "load" or "open", for the warning
    sndInfo_t *info;
    std::vector<uint8_t> *pcm;
    sndStream_t *stream = nullptr;

    bool Try(const sndCodec_t *codec, const char *name) {
        if (info)
            return codec->load && codec->load(name, info, pcm);
        if (!codec->open)
            return false;
        stream = codec->open(name);
        if (stream)
            stream->codec = codec;
        return stream != nullptr;
    }
};

// The extension of the last path element, without the dot; null when it has none.
const char *ExtensionOf(const char *name) {
    const char *slash = strrchr(name, '/');
    const char *dot = strrchr(slash ? slash : name, '.');
    return dot ? dot + 1 : nullptr;
}

bool LookUp(const char *name, request_t *request) {
    const char *extension = ExtensionOf(name);
    const sndCodec_t *own = nullptr;
    if (extension) {
        for (const sndCodec_t *codec : Codecs())
            if (Q_stricmp(codec->extension, extension) == 0)
                own = codec;
        if (own && request->Try(own, name))
            return true;
    }

    const std::string stem = extension ? std::string(name, size_t(extension - 1 - name)) : std::string(name);
    for (const sndCodec_t *codec : Codecs()) {
        if (codec == own)
            continue;
        const std::string other = stem + "." + codec->extension;
        if (request->Try(codec, other.c_str())) {
            if (extension)
                Com_DevPrint("^3WARNING: %s not present, using %s instead\n", name, other.c_str());
            return true;
        }
    }
    Com_DevPrint("^3WARNING: Failed to %s sound %s!\n", request->verb, name);
    return false;
}

}   // namespace

void S_CodecInit() { Codecs().assign({&wavCodec, &mp3Codec}); }

void S_CodecRegister(const sndCodec_t *codec) {
    if (codec)
        Codecs().push_back(codec);
}

namespace {

bool FindSound(const char *name, request_t *request) {
    if (strncmp(name, "sound/voice", 11) == 0) {
        char language[MAX_STRING_CHARS];
        Cvar_StringValueToBuffer("s_language", language, sizeof(language));
        if (Q_stricmp(language, "DEUTSCH") == 0) {
            // A voice path longer than 53 characters is cut here, so its German file is never
            // found and the English one plays; the German editions' names are short enough.
            char german[54];
            Q_strncpyz(german, name, sizeof(german));
            memcpy(german + 8, "x_d", 3);   // sound/voice... becomes sound/vox_d...
            if (LookUp(german, request))
                return true;
        }
    }
    return LookUp(name, request);
}

}   // namespace

bool S_CodecLoadSound(const char *name, sndInfo_t *info, std::vector<uint8_t> *pcm) {
    request_t request{"load", info, pcm};
    return FindSound(name, &request);
}

sndStream_t *S_CodecOpenStream(const char *name) {
    request_t request{"open", nullptr, nullptr};
    return FindSound(name, &request) ? request.stream : nullptr;
}

int S_CodecReadStream(sndStream_t *stream, int bytes, void *buffer) {
    return stream && stream->codec ? stream->codec->read(stream, bytes, buffer) : 0;
}

void S_CodecCloseStream(sndStream_t *stream) {
    if (stream && stream->codec)
        stream->codec->close(stream);
}
