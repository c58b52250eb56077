// host/client/cl_conhistory.h — the console's command history: the last lines run from the
// console, recalled with the up and down arrows and kept between starts in the file
// "conhistory" of the home path's game folder.
#pragma once

#include <string>
#include <vector>

enum { CON_HISTORY_LINES = 32, CON_HISTORY_LINE_MAX = 255 };
extern const char *const conHistoryFile;

// The lines a history file holds, oldest first: at most the newest CON_HISTORY_LINES; a line
// that the console's input line could not hold (too long, or any byte outside printable ASCII)
// is left out, as are empty ones.
std::vector<std::string> Con_ParseHistory(const char *text, int length);

void Con_ResetHistory();        // no lines, nothing recalled
void Con_ReadHistoryFile();     // the file's lines, when it is there
void Con_AddHistory(const char *line);   // a line the console ran; the file is written again
const char *Con_HistoryOlder();  // the line before the one recalled, or the oldest again
const char *Con_HistoryNewer();  // the line after it; past the newest an empty line
int Con_HistoryCount();
