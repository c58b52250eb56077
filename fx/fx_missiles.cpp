// Missile render functions; each draws its missile once the effect classes exist.
#include "fx/fx_public.h"

// Gives each of these missile routines an empty body with the same signature: the entity is
// accepted but not read, nothing is drawn, no state changes, and a null pointer has no effect.
void ombrixfunc(centity_t *cent) {}
void kralvanfunc(centity_t *cent) {}
void altkralvanfunc(centity_t *cent) {}
void velquorfunc(centity_t *cent) {}
void grenadefunc(centity_t *cent) {}
void altgrenadefunc(centity_t *cent) {}
void quaxilfunc(centity_t *cent) {}
void dreadnoughtfunc(centity_t *cent) {}
void quantumfunc(centity_t *cent) {}
void quantumaltfunc(centity_t *cent) {}
void botrocketfunc(centity_t *cent) {}
void forgeprojfunc(centity_t *cent) {}
void forgepsychfunc(centity_t *cent) {}
void parasiteacidfunc(centity_t *cent) {}
void velquorattackfunc(centity_t *cent) {}
void dnturretfunc(centity_t *cent) {}
void paladinfunc(centity_t *cent) {}
void botprojfunc(centity_t *cent) {}
