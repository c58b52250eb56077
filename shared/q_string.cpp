// shared/q_string.cpp — bounded string helpers, file-name helpers and the shared token reader.
#include "shared/q_string.h"

#include <cctype>
#include <cstdio>
#include <cstring>

void Q_strncpyz(char *dest, const char *src, int destsize) {
    if (!dest || destsize <= 0)
        return;
    if (!src)
        src = "";
    // The loop stops at destsize - 1, so the fill below has at least one byte to write and that
    // byte is the terminator. With destsize 4, "hello" becomes "hel" plus one zero.
    int i = 0;
    for (; i < destsize - 1 && src[i]; i++)
        dest[i] = src[i];
    // Zero-fill the rest so a fixed-size record never carries bytes of an older text.
    memset(dest + i, 0, size_t(destsize - i));
}

void Q_strcat(char *dest, int size, const char *src) {
    if (!dest || size <= 0 || !src)
        return;
    size_t used = strnlen(dest, size_t(size));
    if (used >= size_t(size))
        return;   // not terminated inside its own buffer: appending could only make it worse
    // One byte is held back for the terminator: with size 8 and 5 characters used, 2 more fit.
    size_t room = size_t(size) - used - 1;
    size_t n = strnlen(src, room);
    memcpy(dest + used, src, n);
    dest[used + n] = '\0';
}

int Q_vsnprintf(char *dest, int size, const char *fmt, va_list args) {
    if (!dest || size <= 0)
        return 0;
    int len = vsnprintf(dest, size_t(size), fmt, args);
    if (len < 0) {
        dest[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had, so a cut text is reported by what
    // was stored: 20 wanted in a size of 8 gives 7.
    return len < size ? len : size - 1;
}

int Com_sprintf(char *dest, int size, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int len = Q_vsnprintf(dest, size, fmt, args);
    va_end(args);
    return len;
}

char *va(const char *fmt, ...) {
    enum { VA_BUFFERS = 4, VA_SIZE = 16384 };
    // Per thread: the render thread and the prediction worker format texts too.
    thread_local char buffers[VA_BUFFERS][VA_SIZE];
    // The buffers are handed out in turn, so a result lasts through three more calls on the same
    // thread and the fourth overwrites it. Copy the text if it must live longer.
    thread_local int next = 0;
    char *buf = buffers[next];
    next = (next + 1) % VA_BUFFERS;
    va_list args;
    va_start(args, fmt);
    Q_vsnprintf(buf, VA_SIZE, fmt, args);
    va_end(args);
    return buf;
}

static int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Bytes are compared as unsigned values, so characters from 128 up sort after ASCII whatever the
// signedness of char. Two null strings are equal, and a count of 0 or less makes any two non-null
// strings equal.
int Q_stricmpn(const char *s1, const char *s2, int n) {
    if (!s1 || !s2) {
        if (s1 == s2)
            return 0;
        return s1 ? 1 : -1;
    }
    for (int i = 0; i < n; i++) {
        int c1 = LowerAscii((unsigned char)s1[i]);
        int c2 = LowerAscii((unsigned char)s2[i]);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        // Both strings end here, as the characters were equal; going on would read past the
        // terminators.
        if (!c1)
            break;
    }
    return 0;
}

int Q_stricmp(const char *s1, const char *s2) { return Q_stricmpn(s1, s2, 0x7fffffff); }

int Q_strncmp(const char *s1, const char *s2, int n) {
    if (!s1 || !s2) {
        if (s1 == s2)
            return 0;
        return s1 ? 1 : -1;
    }
    for (int i = 0; i < n; i++) {
        int c1 = (unsigned char)s1[i], c2 = (unsigned char)s2[i];
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (!c1)
            break;
    }
    return 0;
}

char *Q_strlwr(char *s) {
    for (char *p = s; p && *p; p++)
        *p = char(LowerAscii((unsigned char)*p));
    return s;
}

char *Q_strupr(char *s) {
    for (char *p = s; p && *p; p++)
        if (*p >= 'a' && *p <= 'z')
            *p = char(*p - ('a' - 'A'));
    return s;
}

// Works in place, since the write position never overtakes the read position. A caret followed by
// another caret is kept as text, and the second one is then judged afresh: "^1Red^^x" becomes
// "Red^". A caret at the very end is kept too.
char *Q_CleanStr(char *s) {
    if (!s)
        return s;
    char *out = s;
    for (const char *p = s; *p; p++) {
        if (p[0] == '^' && p[1] && p[1] != '^') {
            p++;   // a colour code: the caret and its colour character
            continue;
        }
        unsigned char c = (unsigned char)*p;
        if (c >= 32 && c <= 126)
            *out++ = char(c);
    }
    *out = '\0';
    return s;
}

// ---------------------------------------------------------------------------------------------

const char *COM_SkipPath(const char *path) {
    if (!path)
        return "";
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char *COM_GetExtension(const char *name) {
    // Searching only the base name keeps a dot in a directory from counting: "maps.old/start" has
    // no extension.
    const char *base = COM_SkipPath(name);
    const char *dot = strrchr(base, '.');
    return dot ? dot + 1 : "";
}

void COM_StripExtension(const char *in, char *out, int destsize) {
    if (!out || destsize <= 0)
        return;
    if (!in)
        in = "";
    const char *base = COM_SkipPath(in);
    const char *dot = strrchr(base, '.');
    // The base name points into the same text as in, so the difference is the length up to the
    // dot, directories included: "a.b/c.tga" keeps the 5 characters "a.b/c".
    size_t keep = dot ? size_t(dot - in) : strlen(in);
    if (keep > size_t(destsize - 1))
        keep = size_t(destsize - 1);
    memmove(out, in, keep);   // in and out may be the same buffer
    out[keep] = '\0';
}

void COM_DefaultExtension(char *path, int maxSize, const char *extension) {
    if (!path || maxSize <= 0 || !extension)
        return;
    // Any dot in the base name counts as an extension, even a trailing one, so "name." is left
    // alone.
    if (strchr(COM_SkipPath(path), '.'))
        return;
    Q_strcat(path, maxSize, extension);
}

// ---------------------------------------------------------------------------------------------
// The token reader.

namespace {
// The reader's state belongs to the thread, not to the text. Parsing a second text in between
// overwrites the token and goes on adding to the same line count unless a session is begun.
thread_local char parseToken[MAX_TOKEN_CHARS];
thread_local int parseLines = 1;
thread_local char parseName[MAX_QPATH];
}

void COM_BeginParseSession(const char *name) {
    Q_strncpyz(parseName, name, sizeof(parseName));
    parseLines = 1;
}

void Com_ResetParseLines() { parseLines = 1; }
int COM_GetCurrentParseLine() { return parseLines; }
const char *COM_GetParseSessionName() { return parseName; }

// Skips bytes 1..32; null at the end of the text. Notes whether a line break was crossed.
static const char *SkipWhitespace(const char *data, bool *crossedLine) {
    unsigned char c;
    // The cast makes bytes from 128 up count as token characters rather than as negative values
    // below the space. The terminator also passes this test, so it has to be caught inside the
    // loop.
    while ((c = (unsigned char)*data) <= ' ') {
        if (!c)
            return nullptr;
        if (c == '\n') {
            parseLines++;
            *crossedLine = true;
        }
        data++;
    }
    return data;
}

char *COM_ParseExt(const char **data_p, qboolean allowLineBreaks) {
    parseToken[0] = '\0';
    if (!data_p || !*data_p)
        return parseToken;
    const char *data = *data_p;
    bool crossedLine = false;

    // White space and comments may alternate any number of times before a token, so each skipped
    // comment starts the round again. The crossed-line note survives the rounds.
    for (;;) {
        data = SkipWhitespace(data, &crossedLine);
        if (!data) {
            *data_p = nullptr;
            return parseToken;
        }
        if (crossedLine && !allowLineBreaks) {
            *data_p = data;
            return parseToken;
        }
        if (data[0] == '/' && data[1] == '/') {
            // The line break itself is left for SkipWhitespace, which counts it and notes the
            // crossing; a token after this comment is therefore on a new line.
            while (*data && *data != '\n')
                data++;
            continue;
        }
        if (data[0] == '/' && data[1] == '*') {
            data += 2;
            while (*data && !(data[0] == '*' && data[1] == '/')) {
                // Breaks inside a block comment are counted but do not set crossedLine, so a token
                // after the closing mark is still returned when line breaks are not allowed.
                if (*data == '\n')
                    parseLines++;
                data++;
            }
            if (*data)
                data += 2;
            continue;
        }
        break;
    }

    int len = 0;
    if (*data == '"') {
        data++;
        for (;;) {
            char c = *data;
            // The cursor stays on the terminator of an unclosed string, so this token is still
            // delivered and the next call reports the end.
            if (!c)
                break;
            data++;
            if (c == '"')
                break;
            if (c == '\n')
                parseLines++;
            if (len < MAX_TOKEN_CHARS - 1)
                parseToken[len++] = c;
        }
        // An empty quoted string also gives "", but the cursor stays non-null; that is how a
        // caller tells it from the end of the text.
        parseToken[len] = '\0';
        *data_p = data;
        return parseToken;
    }

    // Comment marks and quotes are only recognised at the start of a token, so a//b is read as one
    // token. Characters beyond the buffer are still stepped over, which keeps the next call from
    // starting in the middle of this one.
    while ((unsigned char)*data > ' ') {
        if (len < MAX_TOKEN_CHARS - 1)
            parseToken[len++] = *data;
        data++;
    }
    parseToken[len] = '\0';
    *data_p = data;
    return parseToken;
}

char *COM_Parse(const char **data_p) { return COM_ParseExt(data_p, qtrue); }

void Com_SkipLine(const char **data_p) {
    if (!data_p || !*data_p)
        return;
    const char *p = *data_p;
    while (*p && *p != '\n')
        p++;
    if (*p == '\n') {
        p++;
        parseLines++;
    }
    *data_p = p;
}

qboolean SkipBracedSection(const char **data_p) {
    // The opening brace has already been read, so the depth starts at 1: for "a { b } }" it goes
    // to 2, back to 1 and then to 0, which ends the section.
    int depth = 1;
    while (data_p && *data_p) {
        const char *token = COM_ParseExt(data_p, qtrue);
        // Both conditions are needed, because an empty quoted string inside the section is no
        // reason to stop.
        if (!token[0] && !*data_p)
            break;
        // Only a brace standing alone as a token counts; one joined to other text, as in "name{",
        // does not change the depth.
        if (token[0] == '{' && !token[1])
            depth++;
        else if (token[0] == '}' && !token[1] && --depth == 0)
            return qtrue;
    }
    return qfalse;
}

void Com_NumberedName(char *out, int size, const char *pattern, int number) {
    if (size <= 0)
        return;
    out[0] = 0;
    if (!pattern)
        return;
    char digits[16];
    Com_sprintf(digits, sizeof digits, "%d", number);
    int used = 0;
    bool placed = false;
    for (const char *p = pattern; *p && used < size - 1; p++) {
        // Only the first placeholder is replaced: "gfx/%i_%d" with 7 gives "gfx/7_%d". Every other
        // percent sign is copied as plain text.
        if (!placed && p[0] == '%' && (p[1] == 'd' || p[1] == 'i')) {
            for (const char *d = digits; *d && used < size - 1; d++)
                out[used++] = *d;
            placed = true;
            // Steps over the letter after the percent sign; the loop's own increment passes the
            // other character.
            p++;
            continue;
        }
        out[used++] = *p;
    }
    out[used] = 0;
}
