// The effect table: 4096 slots that own every live primitive. Creators place primitives through
// FX_ScheduleEffect; once per drawn frame FX_RunEffects expires, advances, culls and draws them.
// Main thread only; the callbacks the pass runs may place new primitives while it walks the table.
#include "fx/fx_local.h"
#include "cgame/cg_local.h"
#include "game/g_cgame.h"

#include <climits>
#include <cmath>

fxSlot_t fxEffects[FX_MAX_EFFECTS];
int fxActiveCount;

namespace {
int cursor;   // the slot the next primitive goes to; -1 when the last search found none free
int runningSlot = -1;   // the slot whose primitive the pass is advancing, -1 outside the pass
int lastPlaced = -1;    // the slot of the newest primitive, whose creator's caller may still hold it

// What the effect memory report prints. Every primitive is an ordinary heap object, so nothing
// adds to these; they are zeroed at level start and reported.
long long fxMemoryBlockSizes;
long long fxMemoryBytes;

int ClampToTime(double t) {
    // A life too long for the clock (or not a number) must not overflow the int conversion.
    if (!(t > double(INT_MIN)))
        return INT_MIN;
    if (t >= double(INT_MAX))
        return INT_MAX;
    return int(t);
}
} // namespace

bool FX_CanCreate() { return cg.frametime > 0; }

int FX_EndTimeAfter(float life) { return ClampToTime(double(float(cg.time) + life)); }

int FX_EndTimeOrSelf(float life) { return life > 0 ? FX_EndTimeAfter(life) : ClampToTime(double(life)); }

fxSlot_t *FX_NextFreeSlot() {
    int at = cursor < 0 ? 0 : cursor;
    for (int i = 0; i < FX_MAX_EFFECTS; i++) {
        at = (at + 1) % FX_MAX_EFFECTS;
        if (!fxEffects[at].primitive) {
            cursor = at;
            return &fxEffects[at];
        }
    }
    cursor = -1;
    return nullptr;
}

void FX_KillEffect(fxSlot_t *slot) {
    fxActiveCount--;
    delete slot->primitive;
    slot->primitive = nullptr;
}

void FX_ScheduleEffect(FXPrimitive *primitive, int endTime) {
    if (!primitive)
        return;
    if (cg.frametime <= 0) {
        delete primitive;
        return;
    }
    if (cursor < 0 || fxEffects[cursor].primitive) {
        // Under pressure the oldest position of the table is recycled. Two primitives are never
        // the ones destroyed there: the one the pass is advancing (a spawner's callback may be
        // placing this one) and the one placed just before, which its caller may still be
        // adjusting; the next position is taken instead.
        cursor = 0;
        while (cursor == runningSlot || cursor == lastPlaced)
            cursor++;
        if (fxEffects[cursor].primitive)
            FX_KillEffect(&fxEffects[cursor]);
    }
    fxSlot_t &slot = fxEffects[cursor];
    primitive->startTime = cg.time;
    primitive->endTime = endTime;
    slot.primitive = primitive;
    slot.endTime = endTime;
    lastPlaced = cursor;
    FX_NextFreeSlot();
    fxActiveCount++;
}

void FX_KillAllEffects() {
    for (fxSlot_t &slot : fxEffects)
        if (slot.primitive)
            FX_KillEffect(&slot);
    lastPlaced = -1;
    // The effect memory pool holds nothing of its own to release: primitives are heap objects.
}

void FX_ResetEffects() {
    FX_KillAllEffects();
    fxMemoryBlockSizes = 0;
    fxMemoryBytes = 0;
    cursor = 0;
    lastPlaced = -1;
    FX_ResetPolygonWarning();
}

// The frame time handed in is the client frame's cg.frametime, which the creators and the
// primitives read as well.
void FX_RunEffects(int) {
    FX_BeginPolygonFrame();
    const bool frozen = fx_freeze.integer != 0;
    for (int i = 0; i < FX_MAX_EFFECTS; i++) {
        fxSlot_t &slot = fxEffects[i];
        if (!slot.primitive)
            continue;
        if (frozen) {
            // Frozen primitives keep their state; only their clock is pushed on (an end at the
            // limit of the clock stays there rather than overflow).
            if (slot.endTime != FX_NEVER_EXPIRES)
                slot.endTime = ClampToTime(double(slot.endTime) + cg.frametime);
            if (slot.endTime != FX_NEVER_EXPIRES && slot.endTime < cg.time) {
                FX_KillEffect(&slot);
                continue;
            }
        } else {
            if (slot.endTime != FX_NEVER_EXPIRES && cg.time > slot.endTime) {
                FX_KillEffect(&slot);
                continue;
            }
            if (cg.frametime > 0) {
                runningSlot = i;
                const bool alive = slot.primitive->Advance();
                runningSlot = -1;
                if (!alive) {
                    FX_KillEffect(&slot);
                    continue;
                }
            }
        }
        if (slot.primitive->ShouldCull())
            continue;
        // Once the scene is full the rest would build geometry only to have it dropped.
        if (FX_SceneFull())
            FX_WarnSceneFull();
        else
            slot.primitive->Render();
    }
    if (fx_debug.value != 0) {
        G_PrintToConsole("Number of Effects Active: %d\n", fxActiveCount);
        if (fx_memoryInfo.value != 0)
            G_PrintToConsole("FXMEM Current Memory Usage: %d\n", int(fxMemoryBytes));
    }
    (void)fxMemoryBlockSizes;
}
