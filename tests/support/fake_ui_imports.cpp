// The menu library's fake engine.
#include "tests/support/fake_ui_imports.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Plays the engine for the menu library: the constructor fills table with the static functions of
// FakeUISlots, which reach the live object through this pointer. The slots answer from state a
// test sets up, such as cvars, files and bindings, and append what the library does to the record
// lists. File, shader and sound handles start at 1, which leaves 0 for a failed open or a name
// never registered. Texts turns recorded quads back into strings, and the functions at the end
// write data files whose contents a test can work out for itself.
FakeUIImports *FakeUIImports::current;

namespace {

// The 0 in the attribute says the arguments come as a va_list, so only the format string itself is
// checked. Text longer than 8191 characters is cut.
__attribute__((format(printf, 1, 0))) std::string Format(const char *fmt, va_list args) {
    char text[8192];
    vsnprintf(text, sizeof text, fmt, args);
    return text;
}

// A null buffer or a size of 0 or less writes nothing. Otherwise the text is cut to fit and
// terminated: "hello" into 4 bytes gives "hel".
void CopyOut(char *buffer, int size, const std::string &text) {
    if (!buffer || size <= 0)
        return;
    snprintf(buffer, size_t(size), "%s", text.c_str());
}

} // namespace

// The slots, as static functions reaching the live fake.
struct FakeUISlots {
    static FakeUIImports &F() { return *FakeUIImports::current; }

    __attribute__((format(printf, 1, 2))) static void PrintMessage(const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        F().prints.push_back(Format(fmt, args));
        va_end(args);
    }
    __attribute__((format(printf, 2, 3))) static void RaiseError(int level, const char *fmt, ...) {
        va_list args;
        va_start(args, fmt);
        // The text is built and va_end called before the throw, because nothing after the throw
        // runs. Control goes to whoever catches FakeUIError, never back to the library's call.
        std::string text = Format(fmt, args);
        va_end(args);
        throw FakeUIError(level, text);
    }
    static void AssignCvar(const char *name, const char *value) {
        F().cvars[name] = value;
        F().cvarSets.push_back(std::string(name) + "=" + value);
    }
    // An unset cvar reads as 0, and so does one whose text does not start with a number.
    static float CvarFloatValue(const char *name) {
        auto it = F().cvars.find(name);
        return it == F().cvars.end() ? 0 : float(atof(it->second.c_str()));
    }
    static void CvarStringToBuffer(const char *name, char *buffer, int size) { CopyOut(buffer, size, F().Cvar(name)); }
    static cvar_t *GetCvar(const char *name, const char *value, int flags) {
        F().cvarRegistrations.push_back(std::string(name) + "=" + value + "/" + std::to_string(flags));
        // The default is taken only when the cvar has no value yet, so one set by the test or by
        // AssignCvar survives registration. The registration is recorded either way, and the
        // caller gets no cvar_t to read from.
        if (!F().cvars.count(name))
            F().cvars[name] = value;
        return nullptr;
    }
    static int ArgCount() { return int(F().args.size()); }
    static void ArgToBuffer(int index, char *buffer, int size) {
        // An index outside the arguments gives an empty string, so the buffer is still written.
        CopyOut(buffer, size, index >= 0 && index < int(F().args.size()) ? F().args[size_t(index)] : "");
    }
    static void RunCommandText(int, const char *text) { F().commands.push_back(text); }
    // A missing file gives -1 and handle 0, while an empty one gives length 0 and a real handle.
    // The contents are copied at opening, so a later change to files does not reach a handle
    // already open.
    static int OpenFile(const char *name, fileHandle_t *handle, fsMode_t) {
        auto it = F().files.find(name);
        if (it == F().files.end()) {
            *handle = 0;
            return -1;
        }
        int h = F().nextHandle++;
        F().openHandles[h] = it->second;
        F().readPositions[h] = 0;
        F().openFiles++;
        *handle = h;
        return int(it->second.size());
    }
    static int ReadFromFile(void *buffer, int length, fileHandle_t handle) {
        // at throws for a handle that is not open, so a read after closing ends the test instead
        // of returning data.
        const std::string &data = F().openHandles.at(handle);
        size_t &pos = F().readPositions[handle];
        // The read stops at the end of the file: 10 bytes read 6 at a time give 6, then 4, then 0.
        size_t n = std::min(size_t(length), data.size() - pos);
        memcpy(buffer, data.data() + pos, n);
        pos += n;
        return int(n);
    }
    static void CloseFile(fileHandle_t handle) {
        // erase tells how many entries it removed, so closing an unknown handle, or the same one
        // twice, does not lower the count.
        if (F().openHandles.erase(handle))
            F().openFiles--;
    }
    static int LoadWholeFile(const char *name, void **buffer) {
        auto it = F().files.find(name);
        if (it == F().files.end())
            return -1;
        // The extra byte holds a zero, so the library can parse the contents as a C string; the
        // returned length leaves it out. The buffer must go back through FreeWholeFile, which
        // frees it and takes it off openFiles again.
        char *copy = static_cast<char *>(malloc(it->second.size() + 1));
        memcpy(copy, it->second.data(), it->second.size());
        copy[it->second.size()] = 0;
        *buffer = copy;
        F().openFiles++;
        return int(it->second.size());
    }
    static void FreeWholeFile(void *buffer) {
        free(buffer);
        F().openFiles--;
    }
    // A known name gets its old handle back. Nothing is removed from the maps, so size plus one is
    // always a new number. Shaders and sounds are counted in separate maps, and handle 1 can stand
    // for one of each.
    static int Register(std::map<std::string, int> &names, const char *name) {
        auto it = names.find(name);
        if (it != names.end())
            return it->second;
        int handle = int(names.size()) + 1;
        names[name] = handle;
        return handle;
    }
    static int LoadShader(const char *name) { return Register(F().shaders, name); }
    static void SetDrawColor(const float *rgba) {
        static const float white[4] = { 1, 1, 1, 1 };
        memcpy(F().color, rgba ? rgba : white, sizeof F().color);
    }
    static void DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, int shader) {
        // The colour is copied into the call, so a later SetDrawColor does not change quads
        // already recorded.
        FakeDrawCall call = { x, y, w, h, s1, t1, s2, t2, shader, {} };
        memcpy(call.color, F().color, sizeof call.color);
        F().draws.push_back(call);
    }
    static void PlayLocalSound(int sfx, int channel) { F().sounds.push_back({ sfx, channel }); }
    static int RegisterSfx(const char *name) { return Register(F().sfx, name); }
    static int GameAllowsAction(int, const char *) { return F().gameAllowsAction; }
    static void KeyBindingText(int key, char *buffer, int size) {
        auto it = F().bindings.find(key);
        CopyOut(buffer, size, it == F().bindings.end() ? "" : it->second);
    }
    // A null command is stored as an empty string, which KeyBindingText reports just like a key
    // with no binding.
    static void SetKeyBinding(int key, const char *command) { F().bindings[key] = command ? command : ""; }
    static void ReleaseAllKeys() { F().releaseAllCount++; }
    static int GetInputFocus() { return F().inputFocus; }
    static void SetInputFocus(int bits) {
        F().inputFocus = bits;
        F().focusSets.push_back(bits);
    }
    static void GetDisplayConfig(glConfig *config) {
        // Fields not set below read as zero instead of whatever the caller's memory held.
        memset(config, 0, sizeof *config);
        config->vidWidth = F().videoWidth;
        config->vidHeight = F().videoHeight;
        // Both sides are converted before dividing: 640 by 480 gives 1.333, where whole numbers
        // would give 1.
        config->windowAspect = float(F().videoWidth) / float(F().videoHeight);
    }
    static void Nothing() {}
};

FakeUIImports::FakeUIImports() {
    current = this;
    // Slots that get no function below stay null, so a library call that needs another slot needs
    // an entry here first.
    table = ui_imports_t{};
    table.PrintMessage = FakeUISlots::PrintMessage;
    table.RaiseError = FakeUISlots::RaiseError;
    table.AssignCvar = FakeUISlots::AssignCvar;
    table.CvarFloatValue = FakeUISlots::CvarFloatValue;
    table.CvarStringToBuffer = FakeUISlots::CvarStringToBuffer;
    table.GetCvar = FakeUISlots::GetCvar;
    table.ArgCount = FakeUISlots::ArgCount;
    table.ArgToBuffer = FakeUISlots::ArgToBuffer;
    table.RunCommandText = FakeUISlots::RunCommandText;
    table.OpenFile = FakeUISlots::OpenFile;
    table.ReadFromFile = FakeUISlots::ReadFromFile;
    table.CloseFile = FakeUISlots::CloseFile;
    table.LoadWholeFile = FakeUISlots::LoadWholeFile;
    table.FreeWholeFile = FakeUISlots::FreeWholeFile;
    table.LoadShader = FakeUISlots::LoadShader;
    // Both loaders share one function and one map, so a picture has the same handle whichever
    // loads it.
    table.LoadShaderNoMip = FakeUISlots::LoadShader;
    table.SetDrawColor = FakeUISlots::SetDrawColor;
    table.DrawPic = FakeUISlots::DrawPic;
    table.RedrawScreen = FakeUISlots::Nothing;
    table.NotifyMenuOpen = FakeUISlots::Nothing;
    table.PlayLocalSound = FakeUISlots::PlayLocalSound;
    table.RegisterSfx = FakeUISlots::RegisterSfx;
    table.GameAllowsAction = FakeUISlots::GameAllowsAction;
    table.KeyBindingText = FakeUISlots::KeyBindingText;
    table.SetKeyBinding = FakeUISlots::SetKeyBinding;
    table.ReleaseAllKeys = FakeUISlots::ReleaseAllKeys;
    table.GetInputFocus = FakeUISlots::GetInputFocus;
    table.SetInputFocus = FakeUISlots::SetInputFocus;
    table.GetDisplayConfig = FakeUISlots::GetDisplayConfig;
    // The clock is read at each call, so a test moves time on by changing engineMsec.
    table.CurrentMsec = [] { return current->engineMsec; };
}

FakeUIImports::~FakeUIImports() {
    if (current == this)
        current = nullptr;
}

int FakeUIImports::Shader(const std::string &name) const {
    auto it = shaders.find(name);
    return it == shaders.end() ? 0 : it->second;
}

int FakeUIImports::Sound(const std::string &name) const {
    auto it = sfx.find(name);
    return it == sfx.end() ? 0 : it->second;
}

std::string FakeUIImports::Cvar(const std::string &name) const {
    auto it = cvars.find(name);
    return it == cvars.end() ? "" : it->second;
}

std::string FakeUIImports::Printed() const {
    std::string all;
    for (const std::string &p : prints)
        all += p;
    return all;
}

// Walks the draws in order and adds each quad of the picture to the last text while open is true.
// A change of colour starts a new text too, but a gap in x does not: two words on one row in one
// colour come back joined if no other picture was drawn between them.
std::vector<FakeDrawnText> FakeUIImports::Texts(int shader, char (*decode)(const FakeDrawCall &)) const {
    std::vector<FakeDrawnText> texts;
    bool open = false;
    for (const FakeDrawCall &d : draws) {
        if (d.shader != shader) {
            open = false;
            continue;
        }
        // open has to be tested first, since texts.back() must not be used while the list is
        // empty.
        if (!open || texts.back().y != d.y || memcmp(texts.back().color, d.color, sizeof d.color)) {
            FakeDrawnText t = { "", d.x, d.y, {} };
            memcpy(t.color, d.color, sizeof t.color);
            texts.push_back(t);
            open = true;
        }
        texts.back().text += decode(d);
    }
    return texts;
}

std::vector<FakeDrawnText> FakeUIImports::FontTexts(const std::string &fontPicture) const {
    return Texts(Shader(fontPicture), [](const FakeDrawCall &d) {
        // Undoes the layout of FakeFontsFile for a picture 256 pixels wide and high. 'A' is 65,
        // with its glyph at (16, 64), so t1 is 0.25 and gives 64, s1 is 0.0625 and gives 1.
        // Rounding absorbs the error of the float division.
        return char(std::lround(d.t1 * 256) + std::lround(d.s1 * 16));
    });
}

std::vector<FakeDrawnText> FakeUIImports::CharsetTexts() const {
    return Texts(Shader("gfx/2d/charsgrid_med"), [](const FakeDrawCall &d) {
        // The row is rounded before it is multiplied, so t1 may be off by less than half a row and
        // still give the right character.
        return char(std::lround(d.t1 * 16) * 16 + std::lround(d.s1 * 16));
    });
}

std::vector<FakeDrawCall> FakeUIImports::DrawsOf(int shader) const {
    std::vector<FakeDrawCall> found;
    for (const FakeDrawCall &d : draws)
        if (d.shader == shader)
            found.push_back(d);
    return found;
}

// Empties only the records. Cvars, files, bindings, handles, the draw colour and openFiles stay,
// so a test can clear between steps while the library keeps running on what it has loaded.
void FakeUIImports::ClearRecords() {
    draws.clear();
    sounds.clear();
    commands.clear();
    prints.clear();
    cvarSets.clear();
    cvarRegistrations.clear();
    focusSets.clear();
    releaseAllCount = 0;
}

// The remainder gives neighbouring characters different widths, so a mix-up shows in the measured
// text. 'A' in font 1 is 4 + 2 + 1 = 7.
int FakeGlyphWidth(int font, unsigned char c) { return 4 + 2 * font + c % 4; }

std::string FakeFontsFile(const std::string &missing) {
    std::string text;
    for (int font = 0; font < 3; font++) {
        text += "{\n";
        for (int c = 0; c < 256; c++) {
            // Character 0 keeps its width even if missing contains it. For 'A' in the medium font
            // the line reads "{ 16 64 7 }", or "{ 16 64 -1 }" when it is missing.
            int width = missing.find(char(c)) != std::string::npos && c ? -1 : FakeGlyphWidth(font, (unsigned char)c);
            text += "{ " + std::to_string(16 * (c % 16)) + " " + std::to_string(16 * (c / 16)) + " " +
                    std::to_string(width) + " }\n";
        }
        text += "}\n";
    }
    return text;
}

// Numbering starts at 1, so the first line is "B1" "D1"; a count of 0 gives an empty file.
std::string FakeButtonTextFile(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "\"B" + std::to_string(i) + "\" \"D" + std::to_string(i) + "\"\n";
    return text;
}

std::string FakeNormalTextFile(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "\"N" + std::to_string(i) + "\"\n";
    return text;
}
