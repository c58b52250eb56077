// The menu library's entry.
#include "shared/ui_public.h"

ui_exports_t *GetUIAPI() {
    return nullptr;
}
