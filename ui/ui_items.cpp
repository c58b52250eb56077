// The pages' standard frame and items.
#include "ui/ui_items.h"
#include "ui/ui_font.h"

// Assigning a fresh menu_t zeroes each field not named here, so call this before adding items or
// changing defaults. The designated initialisers must keep the order in which menu_t declares its
// fields.
void UI_SetUpPage(menu_t &menu, int titleId, int footerId, void (*draw)(menu_t *), int (*key)(int)) {
    menu = menu_t{ .draw = draw, .key = key, .wrapAround = 1, .fullscreen = 1, .descX = 100, .descY = 444,
                   .titleX = 611, .titleY = 24, .titleId = titleId, .footerId = footerId };
}

void UI_PlaceItem(menuItem_t &item, unsigned type, int id, int x, int y, unsigned flags, menuEventFunc_t callback) {
    item.type = type;
    item.id = id;
    item.x = x;
    item.y = y;
    item.flags = flags;
    item.callback = callback;
}

// Leaves the item without flags or callback, so it is a plain picture until the caller sets them.
void UI_SetUpBitmap(menuBitmap_t &b, int id, int x, int y, int w, int h, const char *picture) {
    b = menuBitmap_t{};
    UI_PlaceItem(b.generic, MIT_BITMAP, id, x, y, 0, nullptr);
    b.generic.name = picture;
    b.width = w;
    b.height = h;
}

// UI_SetUpBitmap clears the item, so flags, callback and colours can only be set after it.
void UI_SetUpButton(menuBitmap_t &b, int id, int x, int y, int w, int h, const char *picture, int textId,
                    menuEventFunc_t callback) {
    UI_SetUpBitmap(b, id, x, y, w, h, picture);
    b.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
    b.generic.callback = callback;
    UI_SetPurpleLook(b, textId, 1);
    b.textStyle = TS_SMALLFONT;
}

void UI_SetUpBoxButton(menuButton_t &b, int id, int x, int y, int w, int h, int textId, int textY, unsigned flags,
                       menuEventFunc_t callback) {
    b = menuButton_t{};
    UI_PlaceItem(b.generic, MIT_BUTTON, id, x, y, flags, callback);
    b.width = w;
    b.height = h;
    b.textId = textId;
    b.textX = 5;
    b.textY = textY;
    b.colors[0] = CT_DKPURPLE1;
    b.colors[1] = CT_LTPURPLE1;
    b.colors[2] = CT_DKGREY;
    b.textColors[0] = CT_BLACK;
    b.textColors[1] = CT_WHITE;
    b.textColors[2] = CT_LTGREY;
}

// The assignment clears `generic` as well, so UI_PlaceItem and the bar's picture have to follow
// it.
void UI_SetUpSlider(menuSlider_t &s, int id, int x, int y, float low, float high, menuEventFunc_t callback) {
    s = menuSlider_t{ .minvalue = low, .maxvalue = high, .width = 256, .height = 18, .color = CT_DKPURPLE1,
                      .focusColor = CT_LTPURPLE1, .thumbName = "menu/common/slider.tga", .thumbWidth = 16,
                      .thumbHeight = 32, .thumbColor = CT_DKBLUE1, .thumbFocusColor = CT_LTBLUE1 };
    UI_PlaceItem(s.generic, MIT_SLIDER, id, x, y, MIF_HIGHLIGHT_IF_FOCUS, callback);
    s.generic.name = "menu/common/monbar_2.tga";
}

// Touches only the hidden bit, so highlighting and other flags survive, and repeating a call
// changes nothing.
void UI_SetHidden(menuItem_t &item, bool hidden) {
    if (hidden)
        item.flags |= MIF_HIDDEN;
    else
        item.flags &= ~MIF_HIDDEN;
}

// `highlighted` may leave the range, hence a check before and after the move. With 8 rows, moving
// row 0 by -1 blackens it and leaves -1 with nothing painted; moving by +1 then turns row 0 gold
// again.
void UI_MoveHighlight(menuBitmap_t *rows, int count, int &highlighted, int by) {
    if (highlighted >= 0 && highlighted < count)
        rows[highlighted].textColor = CT_BLACK;
    highlighted += by;
    if (highlighted >= 0 && highlighted < count)
        rows[highlighted].textColor = CT_VLTGOLD1;
}
