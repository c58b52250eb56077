// tests/tools/sampleart/sample_test_files.h — what the sample-data tests read: the project's own
// source files, and the made models as the renderer reads them.
#pragma once
#include "renderer/assets/md3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// A file of the source tree, by its path below the tree's top ("sample/pak0/ext_data/items.dat").
inline std::string SourceText(const std::string &path) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The model among the made files, read as the renderer reads it; every shader it wears must be one
// of the made pictures. False when the model is not made.
inline bool ReadMadeModel(const std::map<std::string, std::vector<uint8_t>> &files, const std::string &path,
                          md3Model_t &m) {
    const auto it = files.find(path);
    if (it == files.end())
        return false;
    std::string why;
    EXPECT_TRUE(MD3_Parse(path.c_str(), it->second.data(), it->second.size(), m, &why)) << why;
    for (const md3Surface_t &s : m.surfaces)
        for (const std::string &shader : s.shaders)
            EXPECT_TRUE(files.count(shader)) << path << " wears " << shader << ", which is not drawn";
    return true;
}
