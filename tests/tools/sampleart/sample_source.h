// tests/tools/sampleart/sample_source.h — what the sample art tests share: a plain source of the
// sample data read from the tree, and a fixture holding what the art maker made, its models read
// as the renderer reads them.
#pragma once
#include "renderer/assets/md3.h"
#include "tools/sampleart/sampleart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// A file of the source tree, by its path below the tree's top ("sample/pak0/ext_data/items.dat");
// a missing file fails the test that asked for it.
inline std::string SourceText(const std::string &path) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of sample/NAME.
inline std::string SampleSource(const std::string &name) { return SourceText("sample/" + name); }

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

class SampleFiles : public ::testing::Test {
protected:
    std::map<std::string, std::vector<uint8_t>> files;
    // Keeps the files a maker made; an empty set fails with the maker's error.
    void Keep(std::vector<sampleFile_t> made, const std::string &error) {
        for (sampleFile_t &f : made)
            files[f.path] = std::move(f.bytes);
        ASSERT_FALSE(files.empty()) << error;
    }
    // The model, read as the renderer reads it; every shader it wears is one of the pictures.
    md3Model_t Model(const std::string &path) {
        md3Model_t m;
        EXPECT_TRUE(ReadMadeModel(files, path, m)) << path << " is not made";
        return m;
    }
    bool HasTag(const md3Model_t &m, const char *name) {
        vec3_t origin, axis[3];
        return MD3_LerpTag(m, name, 0, 0, 0, origin, axis);
    }
    std::string Text(const std::string &path) {
        EXPECT_TRUE(files.count(path)) << path << " is not made";
        return files.count(path) ? std::string(files[path].begin(), files[path].end()) : std::string();
    }
};
