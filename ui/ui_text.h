// ui/ui_text.h — the two text tables every visible word of the menus comes from, and the rule
// that picks a translated file.
#pragma once
#include "ui/ui_local.h"

enum {
    BUTTON_TEXT_COUNT = 251,     // entry 0 means no text
    NORMAL_TEXT_COUNT = 1075,    // entry 0 means no text
    BUTTON_TEXT_BUFFER = 14000,  // 13999 characters and the terminator
    NORMAL_TEXT_BUFFER = 55000,  // 54999 characters and the terminator
    LANGUAGE_NAME_SIZE = 64,
};

struct menuButtonText_t {
    const char *label;         // null: no text
    const char *description;   // null: no text
};
extern menuButtonText_t menuButtonText[BUTTON_TEXT_COUNT];
extern const char *menuNormalText[NORMAL_TEXT_COUNT];

void UI_LanguageFileName(const char *base, const char *extension, char out[LANGUAGE_NAME_SIZE]);
void UI_LoadButtonText();
void UI_LoadMenuText();

// Bounded look-ups: an id outside the table is no text.
const char *UI_ButtonLabel(int id);
const char *UI_ButtonDescription(int id);
const char *UI_NormalText(int id);
