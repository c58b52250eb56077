// shared/g_public.h — the game library's boundary: the import table it is handed and the
// export record it returns.
#pragma once
#include "shared/q_shared.h"

struct game_import_t;
struct game_exports_t;

game_exports_t *GetGameAPI(game_import_t *imports);
