// The drawing routine of each missile the weapon file names, by that name.
#include "fx/fx_public.h"
#include "shared/bg_weapondata.h"

// Pairs each missile routine's name with its function pointer, so text can be turned into a call.
// The null pair marks the end for a search that has no count, so new rows must go before it.
const missileFuncRow_t missileFuncTable[] = {
    { "ombrixfunc", ombrixfunc },
    { "kralvanfunc", kralvanfunc },
    { "altkralvanfunc", altkralvanfunc },
    { "velquorfunc", velquorfunc },
    { "grenadefunc", grenadefunc },
    { "altgrenadefunc", altgrenadefunc },
    { "quaxilfunc", quaxilfunc },
    { "dreadnoughtfunc", dreadnoughtfunc },
    { "quantumfunc", quantumfunc },
    { "quantumaltfunc", quantumaltfunc },
    { "botrocketfunc", botrocketfunc },
    { "forgeprojfunc", forgeprojfunc },
    { "forgepsychfunc", forgepsychfunc },
    { "parasiteacidfunc", parasiteacidfunc },
    { "velquorattackfunc", velquorattackfunc },
    { "dnturretfunc", dnturretfunc },
    { "paladinfunc", paladinfunc },
    { "botprojfunc", botprojfunc },
    { nullptr, nullptr },
};
