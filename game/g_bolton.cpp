// Bolt-on slots: emptying them is needed by every entity that spawns. The definition file is read
// by the bolt-on module (g_standins.cpp holds its loader until then).
#include "game/g_local.h"

int numBoltOnDefs;

namespace {
// An emptied slot keeps its beam-in time and flags.
void G_ClearBoltOnSlot(boltOnSlot_t *slot) {
    const int beamTime = slot->beamTime, beamFlags = slot->beamFlags;
    *slot = boltOnSlot_t{};
    slot->index = BOLTON_EMPTY;
    slot->beamTime = beamTime;
    slot->beamFlags = beamFlags;
}
} // namespace

void G_EmptyBoltOnSlots(gentity *ent) {
    if (ent->client) {
        for (boltOnSlot_t &slot : ent->client->boltOnSlots)
            G_ClearBoltOnSlot(&slot);
    } else {
        G_ClearBoltOnSlot(&ent->boltOn);
    }
}
