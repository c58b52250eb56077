// tests/fuzz/demo/fuzz_demo_seeds.cpp — seeds for fuzz_demo: a demo of a short walk in both
// encodings, and delta messages of a moving entity and player, made by the recorder's writers.
//   usage: fuzz_demo_seeds CORPUS_DIR
#include "engine/common/msg.h"
#include "host/client/cl_demo.h"
#include "tests/fuzz/demo/fuzz_demo_input.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mode byte goes first because the fuzz target takes its choice from data[0] and hands only
// the rest to the reader. A path that cannot be opened is skipped without a message, and the run
// goes on.
void Save(const std::string &path, byte mode, const std::vector<byte> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(&mode, 1, 1, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Appends one block: the sequence, the length, then the message's bytes. A null message gives
// length -1 and no payload, which is how main closes the demo.
void PutBlock(std::vector<byte> *file, int sequence, const msg_t *msg) {
    int length = msg ? msg->cursize : -1;
    // Both numbers go out low byte first. The cast to unsigned keeps the shifts free of sign: -1
    // becomes ff ff ff ff, and 5 becomes 05 00 00 00.
    for (int v : {sequence, length})
        for (int i = 0; i < 4; i++)
            file->push_back(byte(unsigned(v) >> (8 * i)));
    if (msg)
        file->insert(file->end(), msg->data, msg->data + msg->cursize);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_demo_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Every message is built in this one buffer, so its bytes must be copied out before the next
    // MSG_Init starts over in it.
    std::vector<byte> buffer(MAX_MSGLEN);
    for (int legacy = 0; legacy < 2; legacy++) {
        std::vector<byte> file;
        msg_t msg;
        MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
        msg.legacy = legacy;
        auto configs = std::make_unique<std::string[]>(DEMO_CONFIGSTRINGS);
        configs[2] = "music/walk";
        configs[10 + 1] = "models/items/rifle.md3";
        CL_WriteDemoGameState(&msg, configs.get(), 0);
        PutBlock(&file, 0, &msg);
        // All four snapshots share this state, and each encoding gets a new one, so nothing
        // carries over from one demo to the other.
        auto previous = std::make_unique<demoState_t>();
        std::vector<byte> entityDeltas, playerDeltas;
        for (int step = 0; step < 4; step++) {
            netPlayerState ps{};
            ps.commandTime = 1000 + 50 * step;
            ps.origin[0] = -400.0f + 10.5f * float(step);
            ps.viewangles[1] = 2.5f * float(step);
            ps.stats[0] = 100;
            netEntityState entities[2]{};
            entities[0].number = 0;
            entities[0].pos.trBase[0] = ps.origin[0];
            // Alternates 40, 41, 40, 41, so between neighbouring snapshots one entity goes away
            // and another appears.
            entities[1].number = 40 + (step & 1);
            entities[1].eType = 4;
            MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
            msg.legacy = legacy;
            CL_WriteDemoSnapshot(&msg, ps, entities, 2, previous.get(), ps.commandTime, step);
            PutBlock(&file, step + 1, &msg);
        }
        PutBlock(&file, 5, nullptr);
        const char *tag = legacy ? "legacy" : "current";
        Save(dir + "/demo-" + tag, byte(FUZZ_DEMO_FILE | legacy), file);

        netEntityState a{}, b{};
        // The target decodes from a zeroed state numbered 5, so a must be exactly that for the
        // delta to fit.
        a.number = b.number = 5;
        b.pos.trBase[0] = 100.0f;
        b.origin[2] = 100.5f;
        b.event = 0x105;
        MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
        msg.legacy = legacy;
        MSG_WriteDeltaEntity(&msg, &a, &b, qtrue);
        MSG_WriteDeltaEntity(&msg, &b, nullptr, qfalse);
        // The target's loop reads a number of this width before each delta and stops at this
        // value.
        MSG_WriteBits(&msg, NET_ENTITYNUM_NONE, GENTITYNUM_BITS);
        Save(dir + "/entity-" + tag, byte(FUZZ_ENTITY_DELTA | legacy),
             std::vector<byte>(buffer.begin(), buffer.begin() + msg.cursize));

        netPlayerState p{}, q{};
        q.commandTime = 50;
        q.origin[0] = -400.0f;
        q.stats[3] = -1;
        q.powerups[2] = 0x7fffffff;
        MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
        msg.legacy = legacy;
        // Two deltas there and back, in the order the target reads them: the second is decoded
        // against the result of the first.
        MSG_WritePlayerDelta(&msg, &p, &q);
        MSG_WritePlayerDelta(&msg, &q, &p);
        Save(dir + "/player-" + tag, byte(FUZZ_PLAYER_DELTA | legacy),
             std::vector<byte>(buffer.begin(), buffer.begin() + msg.cursize));
    }
    return 0;
}
