// What the effects module does not have yet. Each stand-in does nothing and creates nothing, so
// the client game's thinks, events and beams run; the effects' own definitions replace the weak
// ones at link time. Every effect the other modules ask for is built now; the marker stays for
// the next one that is asked for before it exists.
#include "fx/fx_public.h"
#include "cgame/cg_local.h"

#define KV_FX_STANDIN __attribute__((weak))
