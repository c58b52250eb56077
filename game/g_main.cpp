// The server game's entry.
#include "shared/g_public.h"

game_exports_t *GetGameAPI(game_import_t *imports) {
    return nullptr;
}
