// The call lines of the recording fakes.
#include "tests/support/fake_calls.h"

#include <cstdarg>
#include <cstdio>

// Formats each noted call into one entry of the list, cut at 1023 characters, and joins the
// entries so a test can compare a whole run at once.
void FakeCalls::Note(const char *fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    push_back(line);
}

std::string FakeCalls::Joined() const {
    std::string text;
    for (const std::string &line : *this)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

const char *FakeText(const char *s) { return s ? s : "null"; }
