// tests/support/fake_calls.h — the lines a recording fake keeps, one a call ("Name(arguments)"),
// in order; a plain list of strings to the tests that read it.
#pragma once
#include <string>
#include <vector>

class FakeCalls : public std::vector<std::string> {
public:
    void Note(const char *fmt, ...) __attribute__((format(printf, 2, 3)));   // one line, as printf writes it
    std::string Joined() const;   // all lines joined by "\n"
};

// A name as the fakes write it: "null" for none.
const char *FakeText(const char *s);
