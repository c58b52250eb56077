// The console's command history and its file.
#include "host/client/cl_conhistory.h"

#include "engine/fs/fs.h"

#include <algorithm>

// Keeps a bounded list of command lines with a cursor into it, and mirrors the list to a file.
// Reading parses the whole file through the same filter that adding uses, so both ways in yield
// lines the input line can hold. An accepted line rewrites the file in full when the file system
// is up. Reading and adding both leave the cursor one past the newest line, and the two recall
// functions step it from there.
const char *const conHistoryFile = "conhistory";

namespace {

std::vector<std::string> lines;   // oldest first
int recalled;                     // index into lines; lines.size() is the fresh input line

// What the console's input line takes (Con_TypeCharacter), so a recalled line is one it could hold.
bool Storable(const std::string &line) {
    if (line.empty() || line.size() > CON_HISTORY_LINE_MAX)
        return false;
    return std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c < 127; });
}

void WriteFile() {
    if (!FS_Initialized())
        return;
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    FS_WriteFile(conHistoryFile, text.data(), int(text.size()));
}

} // namespace

std::vector<std::string> Con_ParseHistory(const char *text, int length) {
    std::vector<std::string> parsed;
    if (!text || length <= 0)
        return parsed;
    int start = 0;
    // Runs one step past the text so that a last line without a newline still counts: for "ab" the
    // pass with i == 2 cuts out both characters.
    for (int i = 0; i <= length; i++) {
        if (i < length && text[i] != '\n')
            continue;
        std::string line(text + start, size_t(i - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Storable(line))
            parsed.push_back(std::move(line));
        start = i + 1;
    }
    if (parsed.size() > CON_HISTORY_LINES)
        parsed.erase(parsed.begin(), parsed.end() - CON_HISTORY_LINES);
    return parsed;
}

void Con_ResetHistory() {
    lines.clear();
    recalled = 0;
}

void Con_ReadHistoryFile() {
    Con_ResetHistory();
    if (!FS_Initialized())
        return;   // a console without files (a test's) has no history to read
    void *buffer = nullptr;
    const int length = FS_ReadWholeFile(conHistoryFile, &buffer);
    if (length > 0 && buffer)
        lines = Con_ParseHistory(static_cast<const char *>(buffer), length);
    if (buffer)
        FS_FreeFile(buffer);
    recalled = int(lines.size());
}

void Con_AddHistory(const char *line) {
    const std::string text = line ? line : "";
    // A line is compared with the newest one alone: a, a keeps one entry, while a, b, a keeps
    // three.
    if (Storable(text) && (lines.empty() || lines.back() != text)) {
        lines.push_back(text);
        if (lines.size() > CON_HISTORY_LINES)
            lines.erase(lines.begin());
        WriteFile();
    }
    recalled = int(lines.size());
}

const char *Con_HistoryOlder() {
    if (lines.empty())
        return "";
    // With three lines the cursor starts at 3; going older gives 2, 1, 0 and then stays at 0.
    recalled = std::max(recalled - 1, 0);
    return lines[size_t(recalled)].c_str();
}

const char *Con_HistoryNewer() {
    recalled = std::min(recalled + 1, int(lines.size()));
    return recalled < int(lines.size()) ? lines[size_t(recalled)].c_str() : "";
}

int Con_HistoryCount() { return int(lines.size()); }
