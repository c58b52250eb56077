// A tiny menu library for the host's loader tests; the build makes one per case from these
// switches. Every entry point reports itself through the import table's print slot.
#include "shared/ui_public.h"

static ui_imports_t imports;
static ui_exports_t exports;

static void Init(int version, const ui_imports_t *table) {
    imports = *table;
    imports.PrintMessage("fake ui: init %d\n", version);
}
static void Close() { imports.PrintMessage("fake ui: close\n"); }
static void KeyPress(int key, int down) { imports.PrintMessage("fake ui: key %d %d\n", key, down); }
static void FullscreenState(char **name, int *fullscreen) {
    imports.PrintMessage("fake ui: fullscreen %s\n", name ? "name" : "null");
    *fullscreen = 7;
}
static void SetActiveMenu(const char *name, const char *id) {
    imports.PrintMessage("fake ui: menu %s [%s]\n", name ? name : "NULL", id ? id : "null");
}

#if defined(FAKE_UI_PLAIN_NAME)
// Exported under the unmangled name.
ui_exports_t *PlainEntry() __asm__("GetUIAPI");
ui_exports_t *PlainEntry() {
#elif !defined(FAKE_UI_NO_SYMBOL)
ui_exports_t *GetUIAPI() {
#else
ui_exports_t *SomethingElse() {
#endif
#ifdef FAKE_UI_NULL_API
    return nullptr;
#else
#ifndef FAKE_UI_NO_INIT
    exports.UI_Init = Init;
#endif
    exports.UI_Close = Close;
    exports.UI_KeyPress = KeyPress;
    exports.UI_FullscreenState = FullscreenState;
    exports.SetActiveMenu = SetActiveMenu;
    return &exports;
#endif
}
