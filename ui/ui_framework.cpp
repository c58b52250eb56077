// The menu framework: item rectangles, the cursor and its events, standard drawing, keys and
// pointer hover.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Flags that keep the keyboard away from an item: Selectable skips it when the cursor moves, and
// Menu_HandleKeyDefault does not offer it keys through Item_Key. ItemTakesPointer tests a smaller
// set, so a MIF_MOUSEONLY item can still gain focus from the pointer.
const unsigned MIF_NO_KEYS = MIF_GRAYED | MIF_MOUSEONLY | MIF_HIDDEN | MIF_INACTIVE;
const int SPIN_LABEL_MARGIN = 2;   // units kept clear at each end of a spin control's bar

// An index outside 0 to CT_MAX_COLORS - 1 falls back to CT_NONE, so a bad colour number in an item
// record cannot read past the table.
const float *Color(int index) { return menuColors[index >= 0 && index < CT_MAX_COLORS ? index : CT_NONE]; }

const vec4_t pulseYellow = { 1, 1, 0, 1 };
const vec4_t labelGreen = { 0, 1, 0, 1 };
const vec4_t scrollBox = { 1, 0.43f, 0, 0.3f };
const vec4_t scrollOrange = { 1, 0.43f, 0, 1 };
const vec4_t switchGrey = { 0.5f, 0.5f, 0.5f, 1 };

// Integer division makes the phase: at realtime 500 the quotient is 0 and the result false, at 700
// it is 1 and true, at 1300 it is 2 and false again. Items that test this in the same frame
// therefore blink in step.
bool OddBlinkPeriod() { return (uis.realtime / 600) & 1; }

// Focus is not stored in the item; it follows from the cursor of the parent menu. The parent is
// set by Menu_AddItem, and an item whose parent is null has no focus.
bool HasFocus(const menuItem_t *item) { return Menu_FocusedItem(item->parent) == item; }

// The flag is set by Menu_PointerHover. It can differ from HasFocus, because keys move the cursor
// without the pointer moving.
bool Hovered(const menuItem_t *item) { return (item->flags & MIF_HASMOUSEFOCUS) != 0; }

void Notify(menuItem_t *item, int event) {
    if (item->callback)
        item->callback(item, event);
}

bool IsUp(int key) { return key == K_UPARROW || key == K_KP_UPARROW; }
bool IsDown(int key) { return key == K_DOWNARROW || key == K_KP_DOWNARROW; }
bool IsLeft(int key) { return key == K_LEFTARROW || key == K_KP_LEFTARROW; }
bool IsRight(int key) { return key == K_RIGHTARROW || key == K_KP_RIGHTARROW; }
bool IsHome(int key) { return key == K_HOME || key == K_KP_HOME; }
bool IsEnd(int key) { return key == K_END || key == K_KP_END; }
bool IsEnter(int key) { return key == K_ENTER || key == K_KP_ENTER; }
bool IsJoy(int key) { return key >= K_JOY1 && key <= K_JOY4; }

// The description goes to one place per menu, so the drawing functions call this from their
// focused or highlighted branch. An id without a description draws nothing.
void DrawDescription(const menuItem_t *item, int buttonId) {
    const char *text = UI_ButtonDescription(buttonId);
    if (text)
        UI_DrawText(item->parent->descX, item->parent->descY, text, TS_TINYFONT, menuColors[CT_BLACK]);
}

// Horizontal extent of a justified item of width w.
void Justify(const menuItem_t *item, int x, int w, int *left, int *right) {
    // Right justification wins if both flags are set. The centred case gives the odd unit to the
    // right side so the extent stays w: for x 100 and w 5 it is 98 to 103.
    if (item->flags & MIF_RIGHT_JUSTIFY) {
        *left = x - w;
        *right = x;
    } else if (item->flags & MIF_CENTER_JUSTIFY) {
        *left = x - w / 2;
        *right = x + w - w / 2;
    } else {
        *left = x;
        *right = x + w;
    }
}

// ---- rectangles ------------------------------------------------------------------------------

void Slider_Init(menuSlider_t *s) {
    menuItem_t &g = s->generic;
    // The rectangle joins the label picture to the track, so pointing at the picture focuses the
    // slider too. With picX 20, x 100 and width 200 it runs from 20 to 300. A picX of 0 means no
    // picture position, and the rectangle starts at the track.
    g.left = s->picX ? s->picX : g.x;
    g.top = s->picX ? s->picY : g.y;
    g.right = g.x + s->width;
    g.bottom = g.y + s->height;
    if (s->thumbName)
        s->thumbShader = ui.LoadShaderNoMip(s->thumbName);
    if (s->picName)
        s->picShader = ui.LoadShaderNoMip(s->picName);
    if (g.name)
        s->shader = ui.LoadShaderNoMip(g.name);
}

void ListBox_Init(menuListBox_t *l) {
    menuItem_t &g = l->generic;
    l->top = 0;
    g.left = g.x;
    g.top = g.y;
    // Width and height count 16-unit cells of the inner area; the extra 32 units are one frame
    // cell on each side, the right one holding the scroll bar. A 20 by 10 list measures 352 by
    // 192.
    g.right = g.x + 16 * l->width + 32;
    g.bottom = g.y + 16 * l->height + 32;
}

void Button_Init(menuButton_t *b) {
    menuItem_t &g = b->generic;
    if (g.flags & MIF_CENTER_JUSTIFY)
        g.left = g.x - b->width / 2;
    else if (g.flags & MIF_RIGHT_JUSTIFY)
        g.left = g.x - b->width;
    else
        g.left = g.x;
    g.top = g.y;
    // The right edge is built from the left one, so halving an odd width in the centred case does
    // not shorten the rectangle.
    g.right = g.left + b->width;
    g.bottom = g.y + b->height;
}

void Spin_Init(menuSpin_t *s) {
    menuItem_t &g = s->generic;
    // The number of choices is counted here, not taken from the record. A list of ids ends at the
    // first id that has no text, a list of names at a null pointer; without that end mark the loop
    // would run past the array. If both lists are given, listIds wins, as it does in Spin_Draw.
    s->numitems = 0;
    if (s->listIds) {
        while (UI_NormalText(s->listIds[s->numitems]))
            s->numitems++;
    } else if (s->itemnames) {
        while (s->itemnames[s->numitems])
            s->numitems++;
    }
    if (s->width == 0)
        s->width = 130;
    g.left = g.x;
    g.top = g.y;
    // The 36 units beyond the width take in the right arrow and the start of the value, which
    // Spin_Draw writes at width + 32.
    g.right = g.x + s->width + 36;
    g.bottom = g.y + 18;
}

void Switch_Init(menuSwitch_t *s) {
    menuItem_t &g = s->generic;
    // The item's x is the gap between name and value. The name reaches left by its length plus one
    // cell, the value side is six cells wide. A small-font name of 5 letters gives n = 6, so the
    // rectangle runs from x - 48 to x + 48.
    int n = g.name ? int(strlen(g.name)) + 1 : 1;
    bool small = (g.flags & MIF_SMALLFONT) != 0;
    g.left = g.x - (small ? 8 : 16) * n;
    g.right = g.x + (small ? 48 : 96);
    g.top = g.y;
    g.bottom = g.y + 16;
}

void Bitmap_Init(menuBitmap_t *b) {
    menuItem_t &g = b->generic;
    int x = g.x, y = g.y, w = b->width, h = b->height;
    // A nonzero hitWidth replaces the picture's box for the pointer; the picture itself is still
    // drawn at x and y. The justify flags then apply to the hit box: centred with hitX 320 and
    // hitWidth 100, it spans 270 to 370.
    if (b->hitWidth != 0) {
        x = b->hitX;
        y = b->hitY;
        w = b->hitWidth;
        h = b->hitHeight;
    }
    Justify(&g, x, w, &g.left, &g.right);
    g.top = y;
    g.bottom = y + h;
    // Bitmap_Draw loads a picture when its handle is 0. Clearing both handles here makes a record
    // that is added again load its pictures by their present names.
    b->shader = 0;
    b->focusShader = 0;
}

// The lines of a text item: button-text labels, else normal texts, else the name.
int Text_Lines(const menuText_t *t, const char *lines[3]) {
    lines[0] = lines[1] = lines[2] = nullptr;
    if (t->buttonId) {
        lines[0] = UI_ButtonLabel(t->buttonId);
        lines[1] = UI_ButtonLabel(t->buttonId2);
        lines[2] = UI_ButtonLabel(t->buttonId3);
    } else if (t->normalId) {
        lines[0] = UI_NormalText(t->normalId);
        lines[1] = UI_NormalText(t->normalId2);
        lines[2] = UI_NormalText(t->normalId3);
    } else {
        lines[0] = t->generic.name;
    }
    // The result is the number of lines after the first, from which Text_Init works out the
    // height. A third line without a second one is not counted, and Text_Draw likewise stops at
    // the first missing line.
    if (!lines[1])
        return 0;
    return lines[2] ? 2 : 1;
}

void Text_Init(menuText_t *t) {
    menuItem_t &g = t->generic;
    // A nonzero boxX means the record brings its own rectangle, so the text is not measured.
    if (t->boxX != 0) {
        Justify(&g, t->boxX, t->boxWidth, &g.left, &g.right);
        g.top = t->boxY;
        g.bottom = t->boxY + t->boxHeight;
        return;
    }
    const char *lines[3];
    int extra = Text_Lines(t, lines);
    // The widest line sets the width, since the lines are drawn below one another from the same x.
    int width = 0;
    for (const char *line : lines)
        if (line && UI_TextWidth(line, t->style) > width)
            width = UI_TextWidth(line, t->style);
    // Kept as a float because tiny lines count 12.5 units: one extra line gives 22.5, cut to 22
    // below, and two give 35. Big text gives 24, 54 or 84, the remaining styles 16, 36 or 56.
    // TS_SMALLFONT takes precedence over TS_BIGFONT.
    float height;
    if (t->style & TS_TINYFONT)
        height = 12.5f * float(extra) + 10;
    else if ((t->style & TS_BIGFONT) && !(t->style & TS_SMALLFONT))
        height = float(30 * extra + 24);
    else
        height = float(20 * extra + 16);
    Justify(&g, g.x, width, &g.left, &g.right);
    g.top = g.y;
    g.bottom = g.y + int(height);
}

void ScrollList_Init(menuScrollList_t *l) {
    menuItem_t &g = l->generic;
    // Adding the list resets its selection and scroll position, so a caller that wants another
    // entry selected must set curvalue after Menu_AddItem.
    l->oldvalue = l->curvalue = l->top = 0;
    if (l->columns == 0) {
        l->columns = 1;
        l->separation = 0;
    } else if (l->separation == 0) {
        l->separation = 3;
    }
    // Width and separation count 8-unit characters. The gap after the last column is taken off
    // again: two columns of 20 with separation 3 give (2 * 23 - 3) * 8 = 344 units, and a single
    // column is just its own width.
    int w = (l->columns * (l->separation + l->width) - l->separation) * 8;
    g.left = g.x;
    g.top = g.y;
    g.right = g.x + w;
    g.bottom = g.y + 16 * l->height;
    // Both edges move by the same amount, and ScrollList_Draw starts its columns at g.left, so
    // drawing and pointer tests stay together.
    if (g.flags & MIF_CENTER_JUSTIFY) {
        g.left -= w / 2;
        g.right -= w / 2;
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void Slider_Draw(menuSlider_t *s) {
    menuItem_t &g = s->generic;
    bool focus = HasFocus(&g);
    const float *tint, *fill, *thumb, *label;
    // The state is settled once into four colours: tint for the label picture and the track, fill
    // for the part below the value, thumb, and label text. Graying is tested first, so a gray
    // slider shows no focus colours and no description.
    if (g.flags & MIF_GRAYED) {
        tint = menuColors[CT_DKGREY];
        fill = menuColors[CT_DKGREY];
        thumb = Color(s->thumbColor);
        label = Color(s->labelColor);
    } else if (focus) {
        tint = Color(s->focusColor);
        fill = menuColors[CT_LTGREY];
        thumb = Color(s->thumbFocusColor);
        label = Color(s->labelFocusColor);
        DrawDescription(&g, s->labelId);
    } else {
        tint = Color(s->color);
        fill = menuColors[CT_DKGREY];
        thumb = Color(s->thumbColor);
        label = Color(s->labelColor);
    }
    if (s->picShader) {
        ui.SetDrawColor(tint);
        UI_DrawHandlePic(float(s->picX), float(s->picY), float(s->picWidth), float(s->picHeight), s->picShader);
    }
    if (s->labelId)
        UI_DrawText(s->picX + s->labelX, s->picY + s->labelY, UI_ButtonLabel(s->labelId), TS_SMALLFONT, label);

    // The fraction of the range that the value has reached: 5 in a range of 0 to 10 gives 0.5. The
    // test against an empty range avoids a division by zero, and a value above the maximum is
    // drawn as the maximum.
    float f = 0;
    if (s->maxvalue > s->minvalue)
        f = (s->curvalue - s->minvalue) / (s->maxvalue - s->minvalue);
    if (f > 1)
        f = 1;
    s->range = f;
    // The left edge of the thumb, set back by half of thumbCenterWidth so that its middle marks
    // the value. With x 100, width 200, centre width 12 and f 0.5 this is 100 - 6 + 100 = 194.
    float m = 0;
    if (s->maxvalue > s->minvalue && f >= 0)
        m = float(g.x) - float(s->thumbCenterWidth) / 2 + float(s->width) * f;
    // The fill goes 4 units beyond the thumb's left edge. It must come before the track picture
    // and the thumb, which are drawn over it.
    if (f > 0)
        UI_FillRect(float(g.x), float(g.y), m - float(g.x) + 4, 18, fill);
    ui.SetDrawColor(tint);
    UI_DrawHandlePic(float(g.x), float(g.y), float(s->shaderWidth), float(s->shaderHeight), s->shader);
    ui.SetDrawColor(thumb);
    UI_DrawHandlePic(m, float(g.y), float(s->thumbWidth), float(s->thumbHeight), s->thumbShader);
    // The draw colour stays set between calls, so it is dropped here to keep it from tinting what
    // is drawn next.
    ui.SetDrawColor(nullptr);
}

void ListBox_Draw(menuListBox_t *l) {
    menuItem_t &g = l->generic;
    const float *white = menuColors[CT_WHITE];
    const int x = g.x, y = g.y, w = l->width, h = l->height;
    // The alpha swings between 0 and 1 and changes in steps of 75 units of realtime, because the
    // division is done on integers.
    const vec4_t pulse = { 1, 1, 0, float(sin(double(uis.realtime / 75)) * 0.5 + 0.5) };
    auto cell = [](int cx, int cy, int c, const float *color) { UI_DrawBannerChar(cx, cy, c, 0, color); };

    // Rows 0 and h + 1 are the top and bottom of the frame, with their own characters. This loop
    // draws the left edge and the inside; the right column follows separately because it holds the
    // scroll bar.
    for (int row = 0; row < h + 2; row++) {
        int c = row == 0 ? 1 : row == h + 1 ? 7 : 4;
        cell(x, y + 16 * row, c, white);
        for (int col = 1; col <= w; col++)
            cell(x + 16 * col, y + 16 * row, row == 0 ? 2 : row == h + 1 ? 8 : 5, white);
    }
    const int rx = x + 16 * (w + 1);
    for (int row = 0; row < h + 2; row++) {
        int ry = y + 16 * row;
        // The arrows sit in rows 1 and h of the right column, the same cells that ListBox_Key
        // tests for clicks. Moving them here means moving them there too.
        int c = row == 0 ? 3 : row == 1 ? 135 : row == h ? 134 : row == h + 1 ? 9 : 15;
        bool arrow = c == 135 || c == 134;
        cell(rx, ry, c, arrow && UI_CursorInRect(rx, ry, 16, 16) ? pulse : white);
    }
    // The scroll mark is drawn only when there is something to scroll, which also keeps the
    // divisor above zero. It travels from row 2 to row h - 1, between the arrows: with height 10,
    // 30 items and top 10 it is 7 * 10 / 20 = 3 cells down from row 2. Multiplying before dividing
    // keeps the integer result from collapsing to 0.
    if (l->numitems > l->height) {
        int ty = y + 32 + 16 * ((l->height - 3) * l->top / (l->numitems - l->height));
        cell(rx, ty, 6, white);
    }
    if (g.name) {
        int n = int(strlen(g.name));
        // The black strip is one cell longer than the title at each end and covers the frame
        // behind it. A title of 5 letters gets 112 units, starting 56 left of the middle.
        int bx = x + 16 * (w + 2) / 2 - 8 * (n + 2);
        UI_FillRect(float(bx), float(y), float(16 * (n + 2)), 16, menuColors[CT_BLACK]);
        UI_DrawBannerString(x + 16 * (w + 2) / 2, y, g.name, TS_CENTER, white);
    }
    for (int i = l->top, row = 0; i < l->top + l->height && i < l->numitems; i++, row++) {
        int ry = y + 16 + 16 * row;
        if (i == l->curvalue) {
            // A yellow box with a black one set 1 unit inside it leaves a thin yellow outline
            // around the current row.
            UI_FillRect(float(x + 16), float(ry), float(16 * w), 16, pulseYellow);
            UI_FillRect(float(x + 17), float(ry + 1), float(16 * w - 2), 14, menuColors[CT_BLACK]);
            UI_DrawBannerString(x + 16, ry, l->itemnames[i], TS_PULSE, pulseYellow);
        } else {
            UI_DrawBannerString(x + 16, ry, l->itemnames[i], 0, white);
        }
    }
}

void Button_Draw(menuButton_t *b) {
    menuItem_t &g = b->generic;
    const char *label = UI_ButtonLabel(b->textId);
    // Without a label nothing is drawn, the coloured box included.
    if (!label || !label[0])
        return;
    // Both are entries of the button's colour arrays: 2 for grayed, 1 for bright, 0 for dim. A
    // button that has neither MIF_FOCUSONLY nor MIF_BLINK and is not grayed keeps entry 1 with or
    // without focus; a blinking one drops to entry 0 in odd blink periods.
    int box, text;
    if (g.flags & MIF_GRAYED) {
        box = b->colors[2];
        text = b->textColors[2];
    } else if (HasFocus(&g) && (g.flags & MIF_HIGHLIGHT_IF_FOCUS)) {
        box = b->colors[1];
        text = b->textColors[1];
        DrawDescription(&g, b->textId);
    } else if (g.flags & MIF_FOCUSONLY) {
        bool focus = HasFocus(&g);
        box = b->colors[focus ? 1 : 0];
        text = b->textColors[focus ? 1 : 0];
    } else {
        bool dim = (g.flags & MIF_BLINK) && OddBlinkPeriod();
        box = b->colors[dim ? 0 : 1];
        text = b->textColors[dim ? 0 : 1];
    }
    UI_FillRect(float(g.x), float(g.y), float(b->width), float(b->height), Color(box));
    int justify = (g.flags & MIF_CENTER_JUSTIFY) ? TS_CENTER : (g.flags & MIF_RIGHT_JUSTIFY) ? TS_RIGHT : 0;
    UI_DrawText(g.x + b->textX, g.y + b->textY, label, TS_SMALLFONT | justify, Color(text));
    if (const char *second = UI_ButtonLabel(b->textId2))
        UI_DrawText(g.x + b->textX, g.y + b->textY, second, justify, Color(text));
}

void Spin_Draw(menuSpin_t *s) {
    menuItem_t &g = s->generic;
    // The value is looked up by curvalue, which must lie within the list counted by Spin_Init.
    const char *value = nullptr;
    if (s->listIds)
        value = UI_NormalText(s->listIds[s->curvalue]);
    else if (s->itemnames && s->itemnames[0])
        value = s->itemnames[s->curvalue];
    // A value that contains a line break is not written beside the control.
    if (value && !strchr(value, '\n'))
        UI_DrawText(g.x + s->width + 32, g.y + s->textY, value, TS_SMALLFONT, menuColors[CT_WHITE]);

    bool focus = HasFocus(&g);
    const float *color = (g.flags & MIF_GRAYED) ? menuColors[CT_DKGREY] : focus ? Color(s->focusColor) : Color(s->color);
    if (focus && !(g.flags & MIF_GRAYED))
        DrawDescription(&g, s->textId);
    ui.SetDrawColor(color);
    UI_DrawHandlePic(float(g.x), float(g.y), 18, 18, uis.spinArrowShader);
    UI_DrawHandlePic(float(g.x + s->width + 2), float(g.y), -18, 18, uis.spinArrowShader);
    // The bar goes on after the arrows: it starts 10 units in and so covers the inner 8 units of
    // the 18-unit left arrow.
    UI_FillRect(float(g.x + 10), float(g.y), float(s->width), 18, color);
    // The label lies on the bar: dark letters over the arrow's cap, or past the bar's end, would
    // be lost against the background.
    const int barStart = g.x + 10 + SPIN_LABEL_MARGIN, barEnd = g.x + 10 + s->width - SPIN_LABEL_MARGIN;
    // With x 100, width 130 and textX 5 the bar's clear part runs from 112 to 238; the label would
    // start at 105, is moved to 112 and has 126 units to fit into.
    const int labelX = std::max(g.x + s->textX, barStart);
    UI_DrawTextWithin(labelX, g.y + s->textY, barEnd - labelX, UI_ButtonLabel(s->textId), TS_SMALLFONT,
                      focus ? Color(s->textFocusColor) : Color(s->textColor));
}

void Label_Draw(menuLabel_t *l) {
    menuItem_t &g = l->generic;
    int justify = (g.flags & MIF_CENTER_JUSTIFY) ? TS_CENTER : (g.flags & MIF_RIGHT_JUSTIFY) ? TS_RIGHT : 0;
    // A label has the same colour in every state; Selectable refuses it, so the cursor keys do not
    // stop on it.
    UI_DrawBannerString(g.x, g.y, g.name, justify, labelGreen);
}

void Switch_Draw(menuSwitch_t *s) {
    menuItem_t &g = s->generic;
    bool small = (g.flags & MIF_SMALLFONT) != 0;
    int cell = small ? 8 : 16;
    int style = small ? TS_SMALLFONT : 0;
    bool focus = HasFocus(&g);
    const float *nameColor, *valueColor;
    if (g.flags & MIF_GRAYED) {
        nameColor = valueColor = switchGrey;
    } else if (focus) {
        nameColor = valueColor = pulseYellow;
        style |= TS_PULSE;
    } else {
        nameColor = labelGreen;
        valueColor = menuColors[CT_WHITE];
    }
    // The parts are laid out around x: the name ends one cell to its left, the picture starts one
    // cell to its right, and the word follows 16 units later. In the small font the picture is at
    // x + 8 and the word at x + 24. The blinking character shown with focus stands in the gap at x
    // itself.
    if (g.name)
        UI_DrawBannerString(g.x - cell, g.y, g.name, style | TS_RIGHT, nameColor);
    ui.SetDrawColor(valueColor);
    UI_DrawNamedPic(float(g.x + cell), float(g.y + 2), 16, 16,
                    s->curvalue ? "menu/art/switch_on" : "menu/art/switch_off");
    UI_DrawBannerString(g.x + cell + 16, g.y, s->curvalue ? "on" : "off", style, valueColor);
    if (focus)
        UI_DrawBannerChar(g.x, g.y, 13, TS_CENTER | TS_BLINK | (small ? TS_SMALLFONT : 0), valueColor);
}

void Bitmap_Draw(menuBitmap_t *b) {
    menuItem_t &g = b->generic;
    // The picture's position is worked out again from g.x, because g.left may belong to the
    // separate hit box set up by Bitmap_Init.
    int x = g.x;
    if (g.flags & MIF_RIGHT_JUSTIFY)
        x -= b->width;
    else if (g.flags & MIF_CENTER_JUSTIFY)
        x -= b->width / 2;
    // Pictures are loaded at the first draw after Bitmap_Init cleared the handles. A load that
    // gives 0 is tried again at the next draw.
    if (!b->shader && g.name)
        b->shader = ui.LoadShaderNoMip(g.name);
    if (!b->focusShader && b->focusPicName)
        b->focusShader = ui.LoadShaderNoMip(b->focusPicName);

    const bool focus = HasFocus(&g);
    // In the bitmap's text colours index 0 means not set and gives white. The picture colours
    // treat 0 as no tint, except in the blinking branch, which passes the index to Color as it is.
    const float *textColor = Color(b->textColor ? b->textColor : CT_WHITE);
    if (g.flags & MIF_GRAYED) {
        ui.SetDrawColor(menuColors[CT_DKGREY]);
        UI_DrawHandlePic(float(x), float(g.y), float(b->width), float(b->height), b->shader);
    } else if ((g.flags & MIF_HIGHLIGHT) || (focus && (g.flags & MIF_HIGHLIGHT_IF_FOCUS))) {
        ui.SetDrawColor(b->focusColor ? Color(b->focusColor) : nullptr);
        UI_DrawHandlePic(float(x), float(g.y), float(b->width), float(b->height), b->shader);
        DrawDescription(&g, b->textId);
        // The focus colour of the text applies only together with a focus colour for the picture;
        // otherwise the text keeps its normal colour while highlighted.
        if (b->focusColor)
            textColor = Color(b->textFocusColor ? b->textFocusColor : CT_WHITE);
    } else if (focus && (g.flags & MIF_FOCUSONLY)) {
        ui.SetDrawColor(nullptr);
        UI_DrawHandlePic(float(x), float(g.y), float(b->width), float(b->height), b->shader);
        // The focus picture is laid over the normal one, which is drawn first and untinted.
        UI_DrawHandlePic(float(x), float(g.y), float(b->width), float(b->height), b->focusShader);
    } else {
        if (g.flags & MIF_BLINK)
            ui.SetDrawColor(Color(OddBlinkPeriod() ? b->color : b->focusColor));
        else
            ui.SetDrawColor(b->color ? Color(b->color) : nullptr);
        UI_DrawHandlePic(float(x), float(g.y), float(b->width), float(b->height), b->shader);
    }
    ui.SetDrawColor(nullptr);

    const int style = b->textStyle ? b->textStyle : TS_SMALLFONT;
    // A textId takes precedence over the plain text pointer.
    const char *label = b->textId ? UI_ButtonLabel(b->textId) : b->text;
    if (label)
        UI_DrawText(x + b->textX, g.y + b->textY, label, style, textColor);
    if (const char *second = UI_ButtonLabel(b->textId2)) {
        int below = (style & TS_SMALLFONT) ? 18 : (style & TS_TINYFONT) ? 11 : 0;
        UI_DrawText(x + b->textX, g.y + b->textY + below, second, style, textColor);
    }
}

void Text_Draw(menuText_t *t) {
    menuItem_t &g = t->generic;
    const char *lines[3];
    Text_Lines(t, lines);
    const float *color;
    if (g.flags & MIF_GRAYED) {
        color = menuColors[CT_DKGREY];
    } else if ((g.flags & MIF_HIGHLIGHT) || (HasFocus(&g) && (g.flags & MIF_HIGHLIGHT_IF_FOCUS))) {
        color = Color(t->focusColor ? t->focusColor : t->color);
        DrawDescription(&g, t->buttonId);
    } else {
        color = Color(t->color);
    }
    // The first line is copied so the suffix can be added without changing the shared label text.
    // Both calls get the buffer's size, so long text is cut to fit.
    char first[MAX_STRING_CHARS];
    Q_strncpyz(first, lines[0], sizeof first);
    if (t->suffix)
        Q_strcat(first, sizeof first, t->suffix);
    // The line distance tests the fonts in the same order as Text_Init: tiny, small, big. Three
    // small lines at y 100 are drawn at 100, 118 and 136, inside the 56 units Text_Init allows.
    const int step = (t->style & TS_TINYFONT) ? 11 : (t->style & TS_SMALLFONT) ? 18 : (t->style & TS_BIGFONT) ? 27 : 11;
    int y = g.y;
    UI_DrawText(g.x, y, first, t->style, color);
    for (int i = 1; i < 3 && lines[i]; i++) {
        y += step;
        UI_DrawText(g.x, y, lines[i], t->style, color);
    }
}

void ScrollList_Draw(menuScrollList_t *l) {
    menuItem_t &g = l->generic;
    const bool focus = HasFocus(&g);
    // Entries fill one column from top to bottom and then go on in the next. With height 10 and
    // top 10, column 0 shows entries 10 to 19 and column 1 entries 20 to 29. ScrollList_Key turns
    // a click back into an entry with the same layout.
    const int columnWidth = 8 * (l->width + l->separation);
    int x = g.left;
    for (int column = 0; column < l->columns; column++, x += columnWidth) {
        int y = g.y;
        for (int i = column * l->height + l->top; i < l->numitems && i < (column + 1) * l->height + l->top;
             i++, y += 16) {
            int tx = x;
            int style = TS_SMALLFONT;
            if (g.flags & MIF_CENTER_JUSTIFY) {
                // Half of the column's 8 * width units, the middle that TS_CENTER text is placed
                // around.
                tx = x + 4 * l->width;
                style |= TS_CENTER;
            }
            if (i == l->curvalue) {
                float bx = (g.flags & MIF_CENTER_JUSTIFY) ? float(x) : float(x - 2);
                UI_FillRect(bx, float(y), float(l->width * 8), 18, scrollBox);
                UI_DrawBannerString(tx, y, l->itemnames[i], focus ? style | TS_PULSE : style,
                                    focus ? pulseYellow : scrollOrange);
            } else {
                UI_DrawBannerString(tx, y, l->itemnames[i], style, scrollOrange);
            }
        }
    }
}

// ---- keys ------------------------------------------------------------------------------------

int Slider_Key(menuSlider_t *s, int key) {
    menuItem_t &g = s->generic;
    int sound = 0;
    if (IsLeft(key)) {
        if (s->curvalue > s->minvalue) {
            s->curvalue -= 1;
            sound = uis.moveSound;
        } else {
            sound = uis.buzzSound;
        }
    } else if (IsRight(key)) {
        if (s->curvalue < s->maxvalue) {
            s->curvalue += 1;
            sound = uis.moveSound;
        } else {
            sound = uis.buzzSound;
        }
    } else if (key == K_MOUSE1) {
        float old = s->curvalue;
        // The pointer's share of the track is scaled to the range: with x 100, width 200 and
        // values 0 to 10, a click at 150 gives 2.5. The clamp is needed because the rectangle can
        // start at the label picture, left of the track, where the share is negative.
        float v = s->minvalue + float(uis.cursorx - g.x) / float(s->width) * (s->maxvalue - s->minvalue);
        v = v < s->minvalue ? s->minvalue : v > s->maxvalue ? s->maxvalue : v;
        s->curvalue = v;
        // The comparison drops the fraction of the old value. Clicking again on a whole value such
        // as 3 returns 0, and Menu_HandleKeyDefault then runs the callback itself if the pointer
        // is on the item, so the callback is not run twice.
        if (v != float(int(old))) {
            Notify(&g, MEV_ACTIVATED);
            return uis.moveSound;
        }
        return 0;   // the hovered activation rule of the generic keys
    } else {
        return 0;
    }
    // Reached after an arrow key that buzzed as well, so the callback must cope with a value that
    // has not changed.
    Notify(&g, MEV_ACTIVATED);
    return sound;
}

int ListBox_Key(menuListBox_t *l, int key) {
    menuItem_t &g = l->generic;
    auto down = [l]() {
        // A step is allowed while the current row is not below the window. Passing the last
        // visible row scrolls by one: with height 10 and top 0, going from 9 to 10 sets top to 1.
        // Moving through a list box does not run its callback; a click on the rows does.
        if (l->curvalue < l->numitems - 1 && l->curvalue < l->top + l->height) {
            l->curvalue++;
            if (l->curvalue >= l->top + l->height)
                l->top++;
            return uis.moveSound;
        }
        return uis.buzzSound;
    };
    auto up = [l]() {
        if (l->curvalue > 0 && l->curvalue >= l->top) {
            l->curvalue--;
            if (l->curvalue < l->top)
                l->top--;
            return uis.moveSound;
        }
        return uis.buzzSound;
    };
    if (IsHome(key)) {
        l->curvalue = l->top = 0;
        return uis.moveSound;
    }
    if (IsEnd(key)) {
        l->curvalue = l->numitems - 1;
        // The last page fills the window: 30 items at height 10 give top 20. A list that fits
        // stays at 0.
        l->top = l->numitems - l->height > 0 ? l->numitems - l->height : 0;
        return uis.moveSound;
    }
    if (IsDown(key))
        return down();
    if (IsUp(key))
        return up();
    if (key == K_MOUSE1) {
        if (!Hovered(&g))
            return 0;
        const int rx = g.x + 16 * (l->width + 1);
        if (UI_CursorInRect(rx, g.y + 16, 15, 15))
            return up();
        if (UI_CursorInRect(rx, g.y + 16 * l->height, 15, 15))
            return down();
        // ListBox_Hover has already made the row under the pointer current, so the click only has
        // to activate the item.
        if (UI_CursorInRect(g.x + 16, g.y + 16, 16 * l->width - 1, 16 * l->height - 1))
            return Menu_ActivateItem(&g);
        // A click on the frame answers with a sound instead of 0; a 0 would let
        // Menu_HandleKeyDefault go on and activate the list.
        return uis.buzzSound;
    }
    return 0;
}

int Spin_Key(menuSpin_t *s, int key) {
    menuItem_t &g = s->generic;
    int sound;
    // The arrow keys stop at the ends with a buzz, while Enter and a click step forward and wrap:
    // with 3 choices, 2 is followed by 0. In both cases the callback is told, after a buzz too.
    if (IsLeft(key)) {
        if (s->curvalue > 0) {
            s->curvalue--;
            sound = uis.moveSound;
        } else {
            sound = uis.buzzSound;
        }
    } else if (IsRight(key)) {
        if (s->curvalue < s->numitems - 1) {
            s->curvalue++;
            sound = uis.moveSound;
        } else {
            sound = uis.buzzSound;
        }
    } else if (IsEnter(key) || (key == K_MOUSE1 && Hovered(&g))) {
        s->curvalue = s->curvalue + 1 >= s->numitems ? 0 : s->curvalue + 1;
        sound = uis.moveSound;
    } else {
        return 0;
    }
    Notify(&g, MEV_ACTIVATED);
    return sound;
}

int Switch_Key(menuSwitch_t *s, int key) {
    menuItem_t &g = s->generic;
    // With two states there is no direction, so left and right flip the switch just as Enter does.
    if (IsEnter(key) || IsLeft(key) || IsRight(key) || IsJoy(key) || (key == K_MOUSE1 && Hovered(&g))) {
        s->curvalue = !s->curvalue;
        Notify(&g, MEV_ACTIVATED);
        return uis.moveSound;
    }
    return 0;
}

int ScrollList_Report(menuScrollList_t *l, int previous) {
    // The previous entry is stored before the callback runs, so the callback can compare it with
    // curvalue. The event is MEV_GOTFOCUS, which Menu_NotifyFocusChange also sends when the list
    // gains focus; MEV_ACTIVATED is left for the generic Enter rule.
    l->oldvalue = previous;
    Notify(&l->generic, MEV_GOTFOCUS);
    return uis.moveSound;
}

int ScrollList_Key(menuScrollList_t *l, int key) {
    menuItem_t &g = l->generic;
    const int old = l->curvalue;
    // The number of entries visible at once, over all columns.
    const int shown = l->columns * l->height;
    // At either end the list answers with a buzz rather than 0, so Up and Down are used up here
    // and do not move the menu cursor off the list; Tab still does.
    if (IsUp(key)) {
        if (l->curvalue == 0)
            return uis.buzzSound;
        l->curvalue--;
        // One column scrolls by single entries, several scroll by a whole column so that entries
        // keep their rows. With two columns of 10 and top 10, going up from 10 to 9 sets top to 0.
        if (l->curvalue < l->top)
            l->top -= l->columns == 1 ? 1 : l->height;
        return ScrollList_Report(l, old);
    }
    if (IsDown(key)) {
        if (l->curvalue >= l->numitems - 1)
            return uis.buzzSound;
        l->curvalue++;
        if (l->curvalue >= l->top + shown)
            l->top += l->columns == 1 ? 1 : l->height;
        return ScrollList_Report(l, old);
    }
    if (IsLeft(key) || IsRight(key)) {
        if (l->columns == 1)
            return uis.nullSound;
        if (IsLeft(key)) {
            // Moving sideways changes the index by one column height. It is refused in the first
            // column, and to the right when the target does not exist: with 25 entries and height
            // 10, 17 would lead to 27.
            if (l->curvalue < l->height)
                return uis.buzzSound;
            l->curvalue -= l->height;
            if (l->curvalue < l->top)
                l->top -= l->height;
        } else {
            if (l->curvalue + l->height >= l->numitems)
                return uis.buzzSound;
            l->curvalue += l->height;
            if (l->curvalue >= l->top + shown)
                l->top += l->height;
        }
        return ScrollList_Report(l, old);
    }
    if (key == K_PGUP || key == K_KP_PGUP || key == K_PGDN || key == K_KP_PGDN) {
        if (l->columns > 1)
            return uis.nullSound;
        if (key == K_PGDN || key == K_KP_PGDN) {
            // A page is one entry less than the height, so one entry of the old page stays in
            // view. With height 10 and 30 entries, 9 goes to 18, shown at the bottom with top 9;
            // Page Up from there goes to 9, shown at the top.
            int v = l->curvalue + l->height - 1;
            l->curvalue = v < l->numitems - 1 ? v : l->numitems - 1;
            int t = l->curvalue - l->height + 1;
            l->top = t > 0 ? t : 0;
        } else {
            int v = l->curvalue - l->height + 1;
            l->curvalue = l->top = v > 0 ? v : 0;
        }
        if (l->curvalue == old)
            return uis.buzzSound;
        return ScrollList_Report(l, old);
    }
    if (IsHome(key) || IsEnd(key)) {
        if (IsHome(key)) {
            l->curvalue = 0;
            l->top = 0;
        } else {
            l->curvalue = l->numitems - 1;
            if (l->columns == 1)
                l->top = l->numitems - l->height > 0 ? l->numitems - l->height : 0;
            else
                l->top = l->height * ((l->numitems - 1) / l->height - l->columns + 1);
            if (l->top < 0)
                l->top = 0;
        }
        if (l->curvalue == old)
            return uis.buzzSound;
        return ScrollList_Report(l, old);
    }
    if (key == K_MOUSE1) {
        if (!Hovered(&g))
            return 0;
        if (uis.cursorx < g.left || uis.cursorx > g.right || uis.cursory < g.top || uis.cursory > g.bottom)
            return uis.nullSound;
        // The gap after a column counts as part of it. With width 20 and separation 3 a column
        // takes 184 units, so a click 200 units from the left edge falls in column 1.
        int column = (uis.cursorx - g.left) / 8 / (l->width + l->separation);
        int row = (uis.cursory - g.y) / 16;
        int index = column * l->height + row + l->top;
        // A click on the current entry or on an empty place is answered with nullSound instead of
        // 0, which keeps the generic click rule from activating the list.
        if (index >= l->numitems || index == l->curvalue)
            return uis.nullSound;
        l->curvalue = index;
        return ScrollList_Report(l, old);
    }
    if (key >= 32 && key <= 126) {
        int wanted = key >= 'A' && key <= 'Z' ? key + 32 : key;
        // The search begins after the current entry and comes back to it last, so pressing the
        // same letter repeatedly walks through the matches. If the current entry is the sole match
        // it buzzes. With no entries the loop does not run, which also avoids a modulo by zero.
        for (int step = 1; step <= l->numitems; step++) {
            int i = (l->curvalue + step) % l->numitems;
            int c = (unsigned char)l->itemnames[i][0];
            c = c >= 'A' && c <= 'Z' ? c + 32 : c;
            if (c != wanted)
                continue;
            if (i == l->curvalue)
                return uis.buzzSound;
            l->curvalue = i;
            // The view moves just far enough. With several columns the top stays on a column
            // boundary: in two columns of 10, entry 37 gives top 30 when it lies above the view
            // and 20 when it lies below, where its column becomes the last.
            if (i < l->top)
                l->top = l->columns == 1 ? i : l->height * (i / l->height);
            else if (i >= l->top + shown)
                l->top = l->columns == 1 ? i - l->height + 1 : l->height * (i / l->height - l->columns + 1);
            return ScrollList_Report(l, old);
        }
        return uis.buzzSound;
    }
    return 0;
}

int Item_Key(menuItem_t *item, int key) {
    // The casts rely on the generic part being the first member of each record. A nonzero result
    // is the sound to play and means the key was used; 0 lets Menu_HandleKeyDefault apply its own
    // rules, as it does for buttons, bitmaps and texts.
    switch (item->type) {
    case MIT_SLIDER: return Slider_Key(reinterpret_cast<menuSlider_t *>(item), key);
    case MIT_LISTBOX: return ListBox_Key(reinterpret_cast<menuListBox_t *>(item), key);
    case MIT_SPIN: return Spin_Key(reinterpret_cast<menuSpin_t *>(item), key);
    case MIT_FIELD: return MenuField_Key(item, key);
    case MIT_SWITCH: return Switch_Key(reinterpret_cast<menuSwitch_t *>(item), key);
    case MIT_SCROLLLIST: return ScrollList_Key(reinterpret_cast<menuScrollList_t *>(item), key);
    default: return 0;
    }
}

int Menu_MoveCursor(menu_t *menu, int direction) {
    // The old position must be saved before the step, because Menu_SkipToSelectable returns to it
    // when it finds no other item. In that case no event is sent and no sound is made.
    menu->cursorPrev = menu->cursor;
    menu->cursor += direction;
    Menu_SkipToSelectable(menu, direction);
    if (menu->cursor == menu->cursorPrev)
        return 0;
    Menu_NotifyFocusChange(menu);
    return uis.moveSound;
}

bool Selectable(const menuItem_t *item) { return item->type != MIT_LABEL && !(item->flags & MIF_NO_KEYS); }

// The edges count as inside. The coordinates are those worked out when the item was added, so
// moving an item later does not move its pointer area unless the rectangle is changed too.
bool ItemTakesPointer(const menuItem_t *item) {
    return !(item->flags & (MIF_GRAYED | MIF_HIDDEN | MIF_INACTIVE)) && uis.cursorx >= item->left &&
           uis.cursorx <= item->right && uis.cursory >= item->top && uis.cursory <= item->bottom;
}

void ListBox_Hover(menuListBox_t *l) {
    menuItem_t &g = l->generic;
    // The row under the pointer becomes current, also up to 15 units above or left of the rows.
    if (!UI_CursorInRect(g.x + 1, g.y + 1, 16 * l->width + 15, 16 * l->height + 15))
        return;
    int row = (uis.cursory - (g.y + 16)) / 16;
    if (uis.cursory < g.y + 16)
        row = 0;
    // The row is counted from the top of the view: with top 5 and the pointer 24 units below the
    // first row's top, row 1 makes entry 6 current. Positions on the bottom frame or past the last
    // entry leave the selection alone.
    int index = l->top + row;
    if (row >= 0 && row < l->height && index < l->numitems)
        l->curvalue = index;
}

} // namespace

// The menu keeps a pointer to the record, so the record must live as long as the menu uses it.
// Position, size, flags and texts must be filled in beforehand, since the init functions compute
// the rectangle from them. A label gets no rectangle here.
void Menu_AddItem(menu_t *menu, void *record) {
    if (menu->nitems >= MAX_MENU_ITEMS)
        UI_Errorf(ERR_FATAL, "Menu_AddItem: excessive items");
    menuItem_t *item = static_cast<menuItem_t *>(record);
    menu->items[menu->nitems] = item;
    item->parent = menu;
    // The position equals the index in items; Menu_PointerHover uses it to move the cursor.
    item->position = menu->nitems;
    item->flags &= ~MIF_HASMOUSEFOCUS;
    switch (item->type) {
    case MIT_SLIDER: Slider_Init(static_cast<menuSlider_t *>(record)); break;
    case MIT_LISTBOX: ListBox_Init(static_cast<menuListBox_t *>(record)); break;
    case MIT_BUTTON: Button_Init(static_cast<menuButton_t *>(record)); break;
    case MIT_SPIN: Spin_Init(static_cast<menuSpin_t *>(record)); break;
    case MIT_FIELD: MenuField_Init(item); break;
    case MIT_SWITCH: Switch_Init(static_cast<menuSwitch_t *>(record)); break;
    case MIT_BITMAP: Bitmap_Init(static_cast<menuBitmap_t *>(record)); break;
    case MIT_TEXT: Text_Init(static_cast<menuText_t *>(record)); break;
    case MIT_SCROLLLIST: ScrollList_Init(static_cast<menuScrollList_t *>(record)); break;
    default: break;
    }
    menu->nitems++;
}

// A cursor outside the items means that nothing has focus, so callers must expect null. A null
// menu is accepted as well.
menuItem_t *Menu_FocusedItem(menu_t *menu) {
    if (!menu || menu->cursor < 0 || menu->cursor >= menu->nitems)
        return nullptr;
    return menu->items[menu->cursor];
}

void Menu_MoveCursorTo(menu_t *menu, int index) {
    // Unlike the key movement, this does not check whether the item can be selected; the caller
    // chooses the index.
    menu->cursorPrev = menu->cursor;
    menu->cursor = index;
    Menu_NotifyFocusChange(menu);
}

void Menu_NotifyFocusChange(menu_t *menu) {
    if (menu->cursorPrev == menu->cursor)
        return;
    // The old item hears first, but the cursor already stands on the new one while it does. Either
    // index may lie outside the items, when nothing had or gets focus, and is then passed over.
    if (menu->cursorPrev >= 0 && menu->cursorPrev < menu->nitems)
        Notify(menu->items[menu->cursorPrev], MEV_LOSTFOCUS);
    if (menu->cursor >= 0 && menu->cursor < menu->nitems)
        Notify(menu->items[menu->cursor], MEV_GOTFOCUS);
}

// The caller sets cursorPrev first and passes a direction of 1 or -1; with 0 the loop would stay
// on an unselectable item for good. In a wrapping menu of 4 items, stepping on from 3 reaches 4
// and continues at 0. Wrapping is allowed once, so a menu without a selectable item ends with the
// old cursor restored.
void Menu_SkipToSelectable(menu_t *menu, int direction) {
    bool wrapped = false;
    for (;;) {
        if (menu->cursor < 0 || menu->cursor >= menu->nitems) {
            if (!menu->wrapAround || wrapped || menu->nitems == 0) {
                menu->cursor = menu->cursorPrev;
                return;
            }
            wrapped = true;
            menu->cursor = direction > 0 ? 0 : menu->nitems - 1;
        }
        if (Selectable(menu->items[menu->cursor]))
            return;
        menu->cursor += direction;
    }
}

int Menu_ActivateItem(menuItem_t *item) {
    // Without a callback the result is 0, which tells the caller that the key had no effect.
    if (!item->callback)
        return 0;
    item->callback(item, MEV_ACTIVATED);
    return uis.moveSound;
}

void Menu_DrawStatusText(const char *text) {
    if (text)
        UI_DrawText(320, 463, text, TS_CENTER | TS_BIGFONT, labelGreen);
}

void Menu_DrawDefault(menu_t *menu) {
    if (menu->title)
        UI_DrawText(320, 0, menu->title, TS_CENTER | TS_BIGFONT, menuColors[CT_WHITE]);
    // Later items are painted over earlier ones, while Menu_PointerHover takes the first item that
    // contains the pointer. An ownerdraw function replaces the standard drawing completely.
    for (int i = 0; i < menu->nitems; i++) {
        menuItem_t *item = menu->items[i];
        if (item->flags & MIF_HIDDEN)
            continue;
        if (item->ownerdraw) {
            item->ownerdraw(item);
            continue;
        }
        switch (item->type) {
        case MIT_SLIDER: Slider_Draw(reinterpret_cast<menuSlider_t *>(item)); break;
        case MIT_LISTBOX: ListBox_Draw(reinterpret_cast<menuListBox_t *>(item)); break;
        case MIT_BUTTON: Button_Draw(reinterpret_cast<menuButton_t *>(item)); break;
        case MIT_SPIN: Spin_Draw(reinterpret_cast<menuSpin_t *>(item)); break;
        case MIT_LABEL: Label_Draw(reinterpret_cast<menuLabel_t *>(item)); break;
        case MIT_FIELD: MenuField_Draw(item); break;
        case MIT_SWITCH: Switch_Draw(reinterpret_cast<menuSwitch_t *>(item)); break;
        case MIT_BITMAP: Bitmap_Draw(reinterpret_cast<menuBitmap_t *>(item)); break;
        case MIT_TEXT: Text_Draw(reinterpret_cast<menuText_t *>(item)); break;
        case MIT_SCROLLLIST: ScrollList_Draw(reinterpret_cast<menuScrollList_t *>(item)); break;
        default: break;
        }
    }
    // The status line is chosen from the most specific source: the focused item's own function,
    // then its text, then the menu's text.
    menuItem_t *focused = Menu_FocusedItem(menu);
    if (focused && focused->statusbar)
        focused->statusbar(focused);
    else if (focused && focused->statusText)
        Menu_DrawStatusText(focused->statusText);
    else
        Menu_DrawStatusText(menu->statusText);
}

int Menu_HandleKeyDefault(menu_t *menu, int key) {
    // Handled before the menu is checked, so leaving works for an empty or null menu too. Nothing
    // is popped when the menu stack is at 0.
    if (key == K_ESCAPE || key == K_MOUSE2) {
        if (uis.menusp > 0) {
            UI_PopMenu();
            return uis.outSound;
        }
        return 0;
    }
    if (!menu || menu->nitems == 0)
        return 0;

    menuItem_t *item = Menu_FocusedItem(menu);
    // Without focus the arrow keys and Tab bring the cursor in: from -1, Down tries item 0 first,
    // and Up reaches the last item if the menu wraps.
    if (!item) {
        if (key == K_TAB || IsDown(key))
            return Menu_MoveCursor(menu, 1);
        if (IsUp(key))
            return Menu_MoveCursor(menu, -1);
        return 0;
    }
    // The item is asked before the menu's own rules, so a scroll list can use Up and Down for
    // itself. A MIF_MOUSEONLY item is passed over here even for mouse buttons and is activated by
    // the click rule further down.
    if (!(item->flags & MIF_NO_KEYS)) {
        if (int sound = Item_Key(item, key))
            return sound;
    }
    if (key == K_TAB || IsDown(key))
        return Menu_MoveCursor(menu, 1);
    if (IsUp(key))
        return Menu_MoveCursor(menu, -1);
    if (IsEnter(key) || IsJoy(key) || (key >= K_AUX1 && key <= K_AUX16)) {
        if (item->flags & (MIF_GRAYED | MIF_MOUSEONLY | MIF_INACTIVE))
            return 0;
        return Menu_ActivateItem(item);
    }
    if (key == K_MOUSE1 || key == K_MOUSE3) {
        // The pointer must be on the item: a click elsewhere does not activate the one that merely
        // has keyboard focus.
        if ((item->flags & MIF_HASMOUSEFOCUS) && !(item->flags & (MIF_GRAYED | MIF_INACTIVE)))
            return Menu_ActivateItem(item);
        return 0;
    }
    return 0;
}

void Menu_PointerHover(menu_t *menu) {
    menuItem_t *hovered = nullptr;
    for (int i = 0; i < menu->nitems; i++) {
        if (ItemTakesPointer(menu->items[i])) {
            hovered = menu->items[i];
            break;
        }
    }
    menuItem_t *focused = Menu_FocusedItem(menu);
    // When the pointer leaves the items the focus stays where it was, and just the hover mark
    // goes, so keys go on from there but clicks no longer activate it.
    if (!hovered) {
        if (focused)
            focused->flags &= ~MIF_HASMOUSEFOCUS;
        return;
    }
    // The item focused before the move was fetched above, so its hover mark can still be cleared
    // after the cursor has gone on. The sound belongs to this branch and is not repeated while the
    // pointer rests on one item.
    if (hovered != focused) {
        Menu_MoveCursorTo(menu, hovered->position);
        if (focused)
            focused->flags &= ~MIF_HASMOUSEFOCUS;
        ui.PlayLocalSound(uis.moveSound, UI_CHANNEL_KEYS);
    }
    hovered->flags |= MIF_HASMOUSEFOCUS;
    // Done on each call, also without a change of focus, so the current row follows the pointer
    // inside the list.
    if (hovered->type == MIT_LISTBOX)
        ListBox_Hover(reinterpret_cast<menuListBox_t *>(hovered));
}
