// The effect table, filled with the effects themselves.
#include "fx/fx_public.h"

const fxCalls_t fxRealCalls = {
#define FX_CALL_REAL(name) &::name,
    FX_CALL_LIST(FX_CALL_REAL)
#undef FX_CALL_REAL
};

fxCalls_t fxCalls = fxRealCalls;
