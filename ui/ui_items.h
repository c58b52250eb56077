// ui/ui_items.h — the look the menu pages give their frames and standard items, in one place so
// every page draws them alike. Each UI_SetUp call clears what it sets up first; a page that
// differs sets the fields it changes afterwards.
#pragma once
#include "ui/ui_draw.h"
#include "ui/ui_menu.h"

// A full-screen page in the standard frame: the title at the top right, the focused item's
// description at the foot, the cursor wrapping round.
void UI_SetUpPage(menu_t &menu, int titleId, int footerId, void (*draw)(menu_t *), int (*key)(int));

// The head every item starts from: its kind, id, place, flags and event; the rest is left as it is.
void UI_PlaceItem(menuItem_t &item, unsigned type, int id, int x, int y, unsigned flags, menuEventFunc_t callback);

// The pages' purple, brighter in focus, with a label five units in, black and white in focus; for
// any item that carries these colours and a label.
template <class Item> void UI_SetPurpleLook(Item &item, int textId, int textY) {
    item.color = CT_DKPURPLE1;
    item.focusColor = CT_LTPURPLE1;
    item.textId = textId;
    item.textX = 5;
    item.textY = textY;
    item.textColor = CT_BLACK;
    item.textFocusColor = CT_WHITE;
}

// A picture item, placed and sized.
void UI_SetUpBitmap(menuBitmap_t &b, int id, int x, int y, int w, int h, const char *picture);

// A picture button: purple, brighter in focus, its small-font label black and white in focus.
void UI_SetUpButton(menuBitmap_t &b, int id, int x, int y, int w, int h, const char *picture, int textId,
                    menuEventFunc_t callback);

// A filled box button: purple, brighter in focus, grey while greyed out; its label black, white in
// focus, light grey greyed out.
void UI_SetUpBoxButton(menuButton_t &b, int id, int x, int y, int w, int h, int textId, int textY, unsigned flags,
                       menuEventFunc_t callback);

// A slider's bar and thumb: the purple bar of the pages with its blue thumb.
void UI_SetUpSlider(menuSlider_t &s, int id, int x, int y, float low, float high, menuEventFunc_t callback);

void UI_SetHidden(menuItem_t &item, bool hidden);

// Moves the highlighted row of a list of `count` rows by `by` as the list scrolls under it: the row
// left goes back to black, the row reached turns very light gold. A highlight outside the rows paints
// nothing, so a list can scroll its highlight out of view and back.
void UI_MoveHighlight(menuBitmap_t *rows, int count, int &highlighted, int by);
