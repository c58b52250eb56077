/*
 * Replaces the fake host's two chunk readers with ones that log mismatched ids and lengths. The
 * slots are plain functions, so they reach the host and the log through currentSave, which the
 * constructor sets to the newest object. That object must outlive any read. The host's nextChunk
 * is the shared read position.
 */
#include "tests/support/fake_game_save.h"
#include "shared/save_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

FakeGameSave *currentSave;

int ReadChunk(unsigned id, void *buffer, int length, void **allocated, bool optional) {
    FakeGameHost &h = currentSave->host;
    if (h.nextChunk >= h.chunks.size())
        return 0;
    const auto &[storedId, data] = h.chunks[h.nextChunk];
    if (storedId != id) {
        if (!optional) {
            currentSave->log.push_back("mismatch " + FakeGameSave::IdText(storedId) + " want " + FakeGameSave::IdText(id));
            h.nextChunk++;
        }
        return 0;
    }
    h.nextChunk++;
    if (length != 0 && size_t(length) != data.size())
        currentSave->log.push_back("length " + FakeGameSave::IdText(id));
    if (buffer) {
        const size_t n = length != 0 ? std::min(size_t(length), data.size()) : data.size();
        if (n > 0)   // an empty chunk has no data to copy from
            memcpy(buffer, data.data(), n);
    } else {
        // At least one byte is requested, so an empty chunk does not depend on what malloc(0)
        // returns.
        void *block = malloc(std::max<size_t>(data.size(), 1));
        if (!data.empty())
            memcpy(block, data.data(), data.size());
        if (allocated)
            *allocated = block;
        else
            free(block);
    }
    return int(data.size());
}

int Read(unsigned id, void *buffer, int length, void **allocated) { return ReadChunk(id, buffer, length, allocated, false); }
int ReadOptional(unsigned id, void *buffer, int length, void **allocated) {
    return ReadChunk(id, buffer, length, allocated, true);
}

} // namespace

FakeGameSave::FakeGameSave(FakeGameHost &h) : host(h) {
    currentSave = this;
    host.imports.ReadSaveChunk = Read;
    host.imports.ReadSaveChunkOptional = ReadOptional;
}

// The id is compared first, so n drops only on matches: for stored ids A, B, A, asking for A with
// n = 1 gives index 2.
int FakeGameSave::Find(const char (&id)[5], int n) const {
    const unsigned wanted = SaveChunkId(id);
    for (size_t i = 0; i < host.chunks.size(); i++)
        if (host.chunks[i].first == wanted && n-- == 0)
            return int(i);
    return -1;
}

std::string FakeGameSave::IdText(unsigned id) {
    return { char(id >> 24), char(id >> 16), char(id >> 8), char(id) };
}
