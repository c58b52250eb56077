// The code both games share (bg/) lies below them: it reaches the modules above it only through
// the services header it declares itself, so it never includes one of their headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The project headers a source file includes, as written between the quotes.
std::vector<std::string> ProjectIncludes(const fs::path &file) {
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("#include \"");
        if (at == std::string::npos || line.find_first_not_of(" \t") != at)
            continue;
        const size_t start = at + 10, end = line.find('"', start);
        if (end != std::string::npos)
            includes.push_back(line.substr(start, end - start));
    }
    return includes;
}

TEST(Layering, SharedGameCodeIncludesOnlyItselfAndTheSharedRecords) {
    const fs::path folder = fs::path(KV_SOURCE_DIR) / "bg";
    int files = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        files++;
        for (const std::string &include : ProjectIncludes(entry.path()))
            EXPECT_TRUE(include.rfind("bg/", 0) == 0 || include.rfind("shared/", 0) == 0)
                << entry.path().filename().string() << " includes \"" << include << "\"";
    }
    EXPECT_GT(files, 0) << "no sources found in " << folder;
}

} // namespace
