// The two libraries export their entry points under their symbol version and nothing else, so
// neither can ever bind a helper of the other or of the program.
#include "shared/entry_points.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Defined dynamic symbols of a shared object, as "name@version".
std::set<std::string> ExportedSymbols(const std::string &path) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only --with-symbol-versions '" + path + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[900];
        if (sscanf(line, "%63s %7s %899s", address, kind, name) != 3)
            continue;
        std::string symbol = name;
        // The version definition itself appears as an absolute symbol named after the version.
        if (kind[0] == 'A')
            continue;
        // nm writes "name@@VERSION" for a default version.
        size_t at = symbol.find("@@");
        if (at != std::string::npos)
            symbol.erase(at, 1);
        names.insert(symbol);
    }
    pclose(pipe);
    return names;
}


} // namespace

TEST(LibraryExports, OnlyTheEntryPointsUnderTheirVersion) {
    struct Case {
        const char *library;
        std::set<std::string> expected;
    } cases[] = {
        { "libkvgame.so",
          { KV_SYMBOL_GET_GAME_API "@KVGAME_1.0", KV_SYMBOL_DLL_ENTRY "@KVGAME_1.0",
            KV_SYMBOL_VM_MAIN "@KVGAME_1.0" } },
        { "libkvui.so", { KV_SYMBOL_GET_UI_API "@KVUI_1.0" } },
    };
    for (const Case &c : cases) {
        std::string path = std::string(KV_BINARY_DIR) + "/bin/" + c.library;
        ASSERT_EQ(access(path.c_str(), R_OK), 0) << path << " was not built";
        std::set<std::string> found = ExportedSymbols(path);
        EXPECT_EQ(found, c.expected) << c.library;
    }
}
