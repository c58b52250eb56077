// shared/q_string.h — bounded string, token and info-string helpers.
// Compiled into every deliverable, so nothing here calls the engine: a helper that cannot do
// its work says so in its result and leaves its output terminated.
#pragma once

// Every q_shared.h user gets this header through q_shared.h, which includes it at its end.
#include "shared/q_shared.h"

#include <cstdarg>

// ---------------------------------------------------------------------------------------------
// Bounded copies. A size of 0 or less writes nothing; every other call leaves dest terminated.

// Copies at most destsize - 1 characters and zero-fills the rest of dest (so no stale bytes
// survive in a fixed-size record). A null src copies "".
void Q_strncpyz(char *dest, const char *src, int destsize);
// Appends as much of src as fits; nothing when dest is not terminated within size.
void Q_strcat(char *dest, int size, const char *src);
// printf into dest, cut to size - 1 characters; returns the number of characters written.
int Com_sprintf(char *dest, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int Q_vsnprintf(char *dest, int size, const char *fmt, va_list args) __attribute__((format(printf, 3, 0)));   // as Com_sprintf
// printf into one of a few rotating per-thread buffers (16384 bytes each): for short-lived
// texts such as a command line handed straight on.
char *va(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Comparisons without regard to ASCII letter case. A null string sorts before any other.
int Q_stricmp(const char *s1, const char *s2);
int Q_stricmpn(const char *s1, const char *s2, int n);
int Q_strncmp(const char *s1, const char *s2, int n);
char *Q_strlwr(char *s);
char *Q_strupr(char *s);
// Removes colour codes ("^" and the character after it) and characters outside 32..126.
char *Q_CleanStr(char *s);

// ---------------------------------------------------------------------------------------------
// File names. Only the part after the last '/' can hold the extension.

// A name from a pattern holding one number: the first "%d" or "%i" takes the number and the rest
// is copied as it stands, so a pattern is never used as a format (it may come from a map).
void Com_NumberedName(char *out, int size, const char *pattern, int number);

const char *COM_SkipPath(const char *path);        // the part after the last '/'
const char *COM_GetExtension(const char *name);    // the text after the extension's '.', or ""
void COM_StripExtension(const char *in, char *out, int destsize);
// Appends the extension (given with its '.') when the name has none, as far as it fits.
void COM_DefaultExtension(char *path, int maxSize, const char *extension);
inline void Com_AddMissingExtension(char *path, int maxSize, const char *extension) {
    COM_DefaultExtension(path, maxSize, extension);
}

// ---------------------------------------------------------------------------------------------
// The shared token reader. Bytes 1..32 are white space; "//" comments run to the line end and
// "/*" comments to the next "*/"; a token in double quotes is one token without its quotes (an
// unclosed one runs to the end of the text); any other token runs to the next white space.
// Tokens keep at most MAX_TOKEN_CHARS - 1 characters (the rest of a longer one is skipped).
// The token is a per-thread buffer valid until the next call on that thread.
//
// At the end of the text the token is "" and *data_p becomes null. Without line breaks allowed,
// reaching a line break gives "" and leaves *data_p after that white space, i.e. on the next line.

void COM_BeginParseSession(const char *name);   // names the text and restarts the line count
void Com_ResetParseLines();                     // restarts the line count
int COM_GetCurrentParseLine();                  // 1-based line of the reader's position
const char *COM_GetParseSessionName();
char *COM_ParseExt(const char **data_p, qboolean allowLineBreaks);
char *COM_Parse(const char **data_p);           // COM_ParseExt with line breaks allowed
inline char *Com_ReadToken(const char **data_p, qboolean allowLineBreaks) {
    return COM_ParseExt(data_p, allowLineBreaks);
}
void Com_SkipLine(const char **data_p);         // to the start of the next line; null at the end
qboolean SkipBracedSection(const char **data_p);   // past the "}" matching a "{" just read

// Callers that keep a writable cursor may pass it as it is.
inline char *COM_ParseExt(char **data_p, qboolean allowLineBreaks) {
    return COM_ParseExt(const_cast<const char **>(data_p), allowLineBreaks);
}
inline char *COM_Parse(char **data_p) { return COM_Parse(const_cast<const char **>(data_p)); }
inline char *Com_ReadToken(char **data_p, qboolean allowLineBreaks) {
    return COM_ParseExt(const_cast<const char **>(data_p), allowLineBreaks);
}
inline void Com_SkipLine(char **data_p) { Com_SkipLine(const_cast<const char **>(data_p)); }
inline qboolean SkipBracedSection(char **data_p) {
    return SkipBracedSection(const_cast<const char **>(data_p));
}

// ---------------------------------------------------------------------------------------------
// Info strings: "\key\value\key\value". Keys are matched without regard to case. A key or value
// holding '\\', ';' or '"' is refused, as is an empty key, so no info string can carry a
// command or break its own pairs.

// The value of the key, "" when absent; a per-thread buffer (two in turn) valid until the call
// after the next on that thread.
const char *Info_ValueForKey(const char *s, const char *key);
// Sets (or, with an empty or null value, removes) a pair in an info string held in a buffer of
// MAX_INFO_STRING (or BIG_INFO_STRING) bytes. qfalse and the string unchanged when refused or
// when the result would not fit.
qboolean Info_SetValueForKey(char *s, const char *key, const char *value);
qboolean Info_SetValueForKey_Big(char *s, const char *key, const char *value);
qboolean Info_SetValueForKeySized(char *s, int size, const char *key, const char *value);
void Info_RemoveKey(char *s, const char *key);
inline void Info_RemoveKey_Big(char *s, const char *key) { Info_RemoveKey(s, key); }
// Reads the pair at *head into key and value (each cut to its size - 1) and moves *head past
// it; both come back "" at the end of the string.
void Info_NextPair(const char **head, char *key, int keySize, char *value, int valueSize);
template <int K, int V>
inline void Info_NextPair(const char **head, char (&key)[K], char (&value)[V]) {
    Info_NextPair(head, key, K, value, V);
}
// qfalse when the text holds a '"' or a ';', the two characters that would let an info string
// change a command line.
qboolean Info_Validate(const char *s);
inline qboolean Info_IsSafeText(const char *s) { return Info_Validate(s); }
// A key or value that Info_SetValueForKey accepts.
qboolean Info_IsValidKeyOrValue(const char *text);
