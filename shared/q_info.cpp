// shared/q_info.cpp — info strings: "\key\value" pairs in one bounded text.
#include "shared/q_string.h"

#include <cstring>

// Reads one backslash-separated field starting at p into out (cut to size - 1); returns the
// position of the backslash or terminator that ended it.
static const char *ReadField(const char *p, char *out, int size) {
    int len = 0;
    while (*p && *p != '\\') {
        // Characters beyond size - 1 are skipped, not left for the next read, so p still reaches
        // the separator: with size 4, "health" is stored as "hea".
        if (len < size - 1)
            out[len++] = *p;
        p++;
    }
    if (size > 0)
        out[len] = '\0';
    return p;
}

// Each call consumes one pair and moves *head past it: from "\a\1\b\2" it gives a and 1 and leaves
// "\b\2". Non-empty text moves forward by at least one character, which is what ends the callers'
// loops.
void Info_NextPair(const char **head, char *key, int keySize, char *value, int valueSize) {
    if (keySize > 0)
        key[0] = '\0';
    if (valueSize > 0)
        value[0] = '\0';
    if (!head || !*head)
        return;
    const char *p = *head;
    if (*p == '\\')
        p++;
    p = ReadField(p, key, keySize);
    if (*p == '\\')
        p = ReadField(p + 1, value, valueSize);
    *head = p;
}

// The result lives in one of two per-thread buffers used in turn, so it survives one more call and
// may be overwritten by the second. A missing key and an empty value look the same to the caller.
const char *Info_ValueForKey(const char *s, const char *key) {
    thread_local char values[2][BIG_INFO_VALUE];
    thread_local int next = 0;
    char *value = values[next];
    next ^= 1;
    value[0] = '\0';
    if (!s || !key)
        return value;

    char pairKey[BIG_INFO_KEY];
    const char *p = s;
    while (*p) {
        Info_NextPair(&p, pairKey, sizeof(pairKey), value, BIG_INFO_VALUE);
        if (!Q_stricmp(pairKey, key))
            return value;
    }
    value[0] = '\0';
    return value;
}

void Info_RemoveKey(char *s, const char *key) {
    if (!s || !key || !key[0])
        return;
    char pairKey[BIG_INFO_KEY], pairValue[BIG_INFO_VALUE];
    char *p = s;
    while (*p) {
        char *start = p;
        const char *cursor = p;
        Info_NextPair(&cursor, pairKey, sizeof(pairKey), pairValue, sizeof(pairValue));
        char *end = s + (cursor - s);
        if (!Q_stricmp(pairKey, key)) {
            memmove(start, end, strlen(end) + 1);   // drop the pair, keep what follows
            // The next pair has slid to start, so reading resumes there; repeated keys are removed
            // the same way.
            p = start;
        } else {
            p = end;
        }
    }
}

qboolean Info_Validate(const char *s) {
    if (!s)
        return qtrue;
    return (strchr(s, '"') || strchr(s, ';')) ? qfalse : qtrue;
}

qboolean Info_IsValidKeyOrValue(const char *text) {
    return (text && !strchr(text, '\\') && Info_Validate(text)) ? qtrue : qfalse;
}

// Replaces a key by removing its old pairs and appending the new one at the end; an empty or null
// value just removes the key. On qfalse s is unchanged.
qboolean Info_SetValueForKeySized(char *s, int size, const char *key, const char *value) {
    if (!s || size <= 0 || !key || !key[0] || !Info_IsValidKeyOrValue(key))
        return qfalse;
    if (!value)
        value = "";
    if (!Info_IsValidKeyOrValue(value))
        return qfalse;
    size_t length = strnlen(s, size_t(size));
    if (length >= size_t(size))
        return qfalse;   // not terminated inside its buffer

    // Work on a copy so that a pair that does not fit leaves the old one in place.
    char work[BIG_INFO_STRING];
    if (length >= sizeof(work))
        return qfalse;
    memcpy(work, s, length + 1);
    Info_RemoveKey(work, key);
    if (value[0]) {
        size_t used = strlen(work);
        size_t add = 2 + strlen(key) + strlen(value);
        // Using >= keeps a byte for the terminator: with size 16 and 8 characters used, key "ab"
        // and value "cde" add 7 and fit, while one more character is refused.
        if (used + add >= size_t(size))
            return qfalse;
        char *out = work + used;
        *out++ = '\\';
        out = stpcpy(out, key);
        *out++ = '\\';
        strcpy(out, value);
    }
    strcpy(s, work);
    return qtrue;
}

// The buffer behind s must really hold MAX_INFO_STRING bytes, since that is the only limit
// applied.
qboolean Info_SetValueForKey(char *s, const char *key, const char *value) {
    return Info_SetValueForKeySized(s, MAX_INFO_STRING, key, value);
}

qboolean Info_SetValueForKey_Big(char *s, const char *key, const char *value) {
    return Info_SetValueForKeySized(s, BIG_INFO_STRING, key, value);
}
