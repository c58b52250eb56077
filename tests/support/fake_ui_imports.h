// tests/support/fake_ui_imports.h — a ui_imports_t for the menu library's tests. It holds cvars,
// in-memory files and key bindings, records draw calls (with the colour current at each),
// sounds and queued commands, and its error slot throws FakeUIError. Only one is live at a time.
#pragma once
#include "shared/ui_public.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct FakeUIError : std::runtime_error {
    FakeUIError(int level, const std::string &message) : std::runtime_error(message), level(level) {}
    int level;
};

struct FakeDrawCall {
    float x, y, w, h, s1, t1, s2, t2;
    int shader;
    float color[4];   // the draw colour at the call; white after a null colour
};

// A run of glyph quads of one picture on one row, read back as text.
struct FakeDrawnText {
    std::string text;
    float x, y;       // pixels of the first quad
    float color[4];
};

class FakeUIImports {
public:
    FakeUIImports();
    ~FakeUIImports();

    ui_imports_t table;

    // State the library reads.
    std::map<std::string, std::string> cvars;        // names compared as given
    std::map<std::string, std::string> files;
    std::map<int, std::string> bindings;
    std::vector<std::string> args;                   // the current command
    int inputFocus = 0;
    int gameAllowsAction = 1;
    int videoWidth = 640, videoHeight = 480;
    int engineMsec = 0;                              // the engine's clock (CurrentMsec)

    // What the library did.
    std::vector<FakeDrawCall> draws;
    std::vector<std::pair<int, int>> sounds;         // sfx, channel
    std::vector<std::string> commands;               // RunCommandText texts
    std::vector<std::string> prints;
    std::vector<std::string> cvarSets;               // "name=value" of AssignCvar, in order
    std::vector<std::string> cvarRegistrations;      // "name=value/flags" of GetCvar, in order
    std::vector<int> focusSets;
    int releaseAllCount = 0;
    int openFiles = 0;                               // handles not closed yet

    int Shader(const std::string &name) const;       // the handle given for a picture, 0 when never registered
    int Sound(const std::string &name) const;
    std::string Cvar(const std::string &name) const;
    std::string Printed() const;                     // every print joined

    // Quads of the picture, grouped into texts: a new text starts on another row or after a
    // call of another picture. decode turns a quad into its character.
    std::vector<FakeDrawnText> Texts(int shader, char (*decode)(const FakeDrawCall &)) const;
    std::vector<FakeDrawnText> FontTexts(const std::string &fontPicture) const;   // the fonts of FakeFontsFile
    std::vector<FakeDrawnText> CharsetTexts() const;
    std::vector<FakeDrawCall> DrawsOf(int shader) const;
    void ClearRecords();

    static FakeUIImports *current;

private:
    friend struct FakeUISlots;
    std::map<std::string, int> shaders, sfx;
    std::map<int, std::string> openHandles;   // handle -> contents
    std::map<int, size_t> readPositions;
    int nextHandle = 1;
    float color[4] = { 1, 1, 1, 1 };
};

// Data files the menu library reads, made so that tests can read their effect back.
// Fonts: character c has the glyph at (16 * (c % 16), 16 * (c / 16)) with width 4 + c % 4 in
// the tiny font, 6 + c % 4 in the medium and 8 + c % 4 in the big font; characters in `missing`
// have width -1.
std::string FakeFontsFile(const std::string &missing = "");
int FakeGlyphWidth(int font, unsigned char c);   // font 0 tiny, 1 medium, 2 big
// "B<n>" and "D<n>" for button text n, "N<n>" for normal text n.
std::string FakeButtonTextFile(int count);
std::string FakeNormalTextFile(int count);
