// The effect table the games call through: a recorder scope takes every slot for the time it
// lives and puts the real effects back, and the effects' own combinations go through the table too.
#include "fx/fx_public.h"
#include "tests/support/fx_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names of the slots that hold (or do not hold) the real effect.
std::vector<std::string> Slots(const fxCalls_t &table, bool real) {
    std::vector<std::string> names;
#define FX_CALL_COMPARE(name) \
    if ((table.name == fxRealCalls.name) == real) \
        names.push_back(#name);
    FX_CALL_LIST(FX_CALL_COMPARE)
#undef FX_CALL_COMPARE
    return names;
}

// The names of the requests one call makes while a recorder scope lives.
template <typename F> std::vector<std::string> RequestsOf(F &&call) {
    fxRecordRequests = true;
    fxRequests.clear();
    call();
    std::vector<std::string> names;
    for (const fxRequest_t &r : fxRequests)
        names.push_back(r.what);
    fxRecordRequests = false;
    fxRequests.clear();
    return names;
}

const vec3_t origin = { 1, 2, 3 };

} // namespace

TEST(EffectTable, ARecorderScopeTakesEverySlotAndPutsTheRealEffectsBack) {
    ASSERT_EQ(Slots(fxCalls, false), std::vector<std::string>{}) << "a test starts from the real effects";
    {
        ScopedFxRecorder recorder;
        EXPECT_EQ(Slots(fxCalls, true), std::vector<std::string>{}) << "no real effect is left in the table";
        EXPECT_EQ(RequestsOf([] { fxCalls.FX_Weapon2Hit(origin); }), std::vector<std::string>{ "FX_Weapon2Hit" });
    }
    EXPECT_EQ(Slots(fxCalls, false), std::vector<std::string>{}) << "the real effects are back";
}

TEST(EffectTable, TheEffectsCombineOthersThroughTheTable) {
    ScopedFxRecorder recorder;
    fxCalls.FX_Weapon10Hit = fxRealCalls.FX_Weapon10Hit;   // the real one, which is the rifle's hit
    EXPECT_EQ(RequestsOf([] { fxCalls.FX_Weapon10Hit(origin); }), std::vector<std::string>{ "FX_Weapon2Hit" });
}
