// A game library with nothing but its export record; the world tests point the record's
// entity array at their own records after loading it.
#include "shared/g_public.h"

static game_exports_t exports;

game_exports_t *GetGameAPI(game_import_t *) {
    exports.apiversion = GAME_API_VERSION;
    exports.gentitySize = int(sizeof(gentity));
    return &exports;
}
