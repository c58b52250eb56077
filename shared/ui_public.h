// shared/ui_public.h — the menu library's boundary.
#pragma once
#include "shared/q_shared.h"

struct ui_exports_t;

ui_exports_t *GetUIAPI();
