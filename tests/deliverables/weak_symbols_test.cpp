// No function or object of ours is weak in what the program and the two libraries are linked
// from: a weak definition is silently replaced by any strong one of the same name, and a weak
// reference silently stays null, so a seam of that kind can change what runs without a word.
// What the compiler itself emits weak (inline functions, template instances, vtables, type
// information, guard variables) sits in COMDAT section groups, so a weak symbol outside every
// group is one a source asked for.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The folders whose modules make up halvernsp, libkvgame.so and libkvui.so.
const char *const deliverableFolders[] = { "shared", "engine", "host",   "renderer", "bg", "game",
                                           "cgame",  "script", "npc",    "fx",       "ui" };

struct weakSymbol_t {
    std::string name;     // demangled
    std::string object;   // archive(member)
    bool reference;       // undefined here: a weak reference rather than a weak definition
};

std::string Demangled(const std::string &name) {
    int status = 0;
    char *text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string out = text;
    std::free(text);
    return out;
}

// The name without its parameters or scope, as a source names the function.
std::string BaseName(const std::string &demangled) {
    std::string name = demangled.substr(0, demangled.find('('));
    size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

// The weak symbols of an archive's objects that no section group holds. Fills ok with false
// when readelf could not be run.
std::vector<weakSymbol_t> ExplicitWeakSymbols(const std::string &archive, bool *ok) {
    std::vector<weakSymbol_t> found;
    std::string command = "readelf -W --section-groups --symbols '" + archive + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *ok = false;
        return found;
    }
    static const std::regex fileLine(R"(^File: (.*)$)");
    static const std::regex groupHeader(R"(^COMDAT group section )");
    static const std::regex groupMember(R"(^\s+\[\s*(\d+)\]\s+\S)");
    static const std::regex symbolLine(
        R"(^\s*\d+: [0-9a-f]+\s+\d+\s+(\w+)\s+(\w+)\s+\w+\s+(\w+)\s+(\S+)\s*$)");
    std::string object = archive;
    std::set<int> grouped;
    bool inGroup = false;
    char buffer[4096];
    std::smatch m;
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (std::regex_match(line, m, fileLine)) {
            object = m[1];
            grouped.clear();
            inGroup = false;
        } else if (std::regex_search(line, groupHeader)) {
            inGroup = true;
        } else if (inGroup && std::regex_search(line, m, groupMember)) {
            grouped.insert(std::atoi(m[1].str().c_str()));
        } else if (std::regex_match(line, m, symbolLine)) {
            inGroup = false;
            const std::string bind = m[2], index = m[3], name = m[4];
            if (bind != "WEAK")
                continue;
            const bool reference = index == "UND";
            if (!reference && (index == "ABS" || grouped.count(std::atoi(index.c_str()))))
                continue;
            found.push_back(weakSymbol_t{ Demangled(name), object, reference });
        } else if (line.empty()) {
            inGroup = false;
        }
    }
    *ok = pclose(pipe) == 0;
    return found;
}

std::vector<std::string> DeliverableArchives() {
    std::vector<std::string> archives;
    for (const char *folder : deliverableFolders) {
        const std::filesystem::path root = std::filesystem::path(KV_BINARY_DIR) / folder;
        if (!std::filesystem::is_directory(root))
            continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".a")
                archives.push_back(entry.path().string());
    }
    return archives;
}

} // namespace

TEST(WeakSymbols, NoneOfOursInTheDeliverablesModules) {
    const std::vector<std::string> archives = DeliverableArchives();
    ASSERT_FALSE(archives.empty()) << "no module archives under " << KV_BINARY_DIR;
    std::string unexpected;
    for (const std::string &archive : archives) {
        bool ok = true;
        for (const weakSymbol_t &s : ExplicitWeakSymbols(archive, &ok)) {
            unexpected += "  " + s.name + (s.reference ? " (weak reference)" : " (weak definition)") + " in " +
                          s.object + "\n";
        }
        EXPECT_TRUE(ok) << "readelf could not read " << archive;
    }
    EXPECT_TRUE(unexpected.empty()) << "weak symbols of our own:\n" << unexpected;
}

// The filter itself: a weak definition of ours is found and an inline function is not.
TEST(WeakSymbols, FindsAnAttributeAndPassesOverVagueLinkage) {
    const std::filesystem::path dir = std::filesystem::path(KV_BINARY_DIR) / "weak-symbols-probe";
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "probe.cpp").string(), object = (dir / "probe.o").string(),
                      archive = (dir / "libprobe.a").string();
    FILE *f = std::fopen(source.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("__attribute__((weak)) int ProbeWeakDefinition() { return 7; }\n"
               "extern int ProbeMissing() __attribute__((weak));\n"
               "inline int ProbeInline(int x) { return x + 1; }\n"
               "template <typename T> T ProbeTemplate(T x) { return x * 2; }\n"
               "struct ProbeShape { virtual ~ProbeShape() {} virtual int Sides() { return 4; } };\n"
               "int ProbeUse() { ProbeShape s; return ProbeInline(1) + ProbeTemplate(2) + s.Sides() +\n"
               "                 (ProbeMissing ? ProbeMissing() : 0); }\n",
               f);
    std::fclose(f);
    std::filesystem::remove(archive);
    const std::string build = "c++ -c -O0 -o '" + object + "' '" + source + "' && ar rcs '" + archive + "' '" +
                              object + "'";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    bool ok = true;
    std::map<std::string, bool> found;   // base name -> reference
    for (const weakSymbol_t &s : ExplicitWeakSymbols(archive, &ok))
        found[BaseName(s.name)] = s.reference;
    EXPECT_TRUE(ok);
    const std::map<std::string, bool> expected = { { "ProbeWeakDefinition", false }, { "ProbeMissing", true } };
    EXPECT_EQ(found, expected) << "only the two the source marked weak";
}
