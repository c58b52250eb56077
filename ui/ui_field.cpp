// Text-entry fields: a line of typed text with an insertion point and a horizontal scroll,
// drawn as charset text with a blinking bar. Characters come from the engine's character
// events, editing keys from its key events.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <cstring>

namespace {

const vec4_t cursorYellow = { 1, 1, 0, 1 };

// A paste takes at most 63 characters, as the last byte of the clipboard buffer holds the
// terminator. LAST_INDEX is the last byte of a field's buffer, likewise kept for the terminator.
enum { CLIPBOARD_BUFFER = 64, LAST_INDEX = FIELD_BUFFER - 1 };

int Length(const menuField_t *f) { return int(strlen(f->buffer)); }

// The cast relies on the generic item standing at the very start of menuFieldItem_t, and on being
// given an item that really is a field.
menuFieldItem_t *AsField(menuItem_t *item) { return reinterpret_cast<menuFieldItem_t *>(item); }

bool HasFocus(const menuItem_t *item) { return Menu_FocusedItem(item->parent) == item; }

// GetOverstrike() returning true selects the inserting branch; false types over the character at
// the cursor. A character that doesn't fit is dropped without moving the cursor. A maxchars of 0
// means that just the buffer limits the text.
void TypePrintable(menuField_t *f, int c) {
    const int length = Length(f);
    if (ui.GetOverstrike()) {
        // Inserting: the text grows, so its length is what is limited.
        if (length >= LAST_INDEX || (f->maxchars && length >= f->maxchars))
            return;
        // The extra byte carries the terminator along: in "abcd" with the cursor at 1, four bytes
        // move, "bcd" and its end.
        memmove(f->buffer + f->cursor + 1, f->buffer + f->cursor, size_t(length - f->cursor + 1));
        f->buffer[f->cursor] = char(c);
    } else {
        // Typing over doesn't lengthen the text except at its end, so the cursor is what is
        // limited here. At the end a new terminator has to be written behind the character.
        if (f->cursor >= LAST_INDEX || (f->maxchars && f->cursor >= f->maxchars))
            return;
        f->buffer[f->cursor] = char(c);
        if (f->cursor == length)
            f->buffer[f->cursor + 1] = '\0';
    }
    // With maxchars set, the cursor stops on the last allowed place: with 8 it stays at 7 after
    // the eighth character.
    if (!f->maxchars || f->cursor < f->maxchars - 1)
        f->cursor++;
    if (f->cursor >= f->widthInChars)
        f->scroll++;
}

// The part of the text that fits, from the first visible character.
int FirstVisible(menuField_t *f) {
    // One cell more than the text, so that the cursor can stand behind the last character. With 20
    // characters in a width of 10, n is 21 and the scroll is held to 11. The corrected scroll is
    // stored back in the field.
    const int n = Length(f) + 1;
    if (f->widthInChars >= n)
        return 0;
    if (f->scroll + f->widthInChars > n)
        f->scroll = n - f->widthInChars;
    if (f->scroll < 0)
        f->scroll = 0;
    return f->scroll;
}

void DrawField(menuField_t *f, int x, int y, int cellWidth, const float *color) {
    const int first = FirstVisible(f);
    int drawLength = Length(f) - first;
    if (drawLength > f->widthInChars)
        drawLength = f->widthInChars;
    // Checked before the copy, since visible also needs a byte for the terminator.
    if (drawLength >= MAX_STRING_CHARS)
        UI_Errorf(ERR_DROP, "drawLen >= MAX_STRING_CHARS");
    char visible[MAX_STRING_CHARS];
    memcpy(visible, f->buffer + first, size_t(drawLength));
    visible[drawLength] = '\0';
    UI_DrawCharsetString(x, y, visible, color, cellWidth);
    ui.SetDrawColor(nullptr);
}

} // namespace

void TextField_Clear(menuField_t *field) {
    field->buffer[0] = '\0';
    field->cursor = 0;
    field->scroll = 0;
}

// Pasted text goes through TextField_CharEvent, so it obeys the same length limits and insert mode
// as typing, and a newline is dropped. The cast to unsigned char matters: bytes from 128 up could
// otherwise be negative and fail the range check.
void TextField_Paste(menuField_t *field) {
    char text[CLIPBOARD_BUFFER];
    ui.ClipboardText(text, sizeof text);
    text[sizeof text - 1] = '\0';
    for (const char *p = text; *p; p++)
        TextField_CharEvent(field, (unsigned char)*p);
}

void TextField_CharEvent(menuField_t *f, int c) {
    switch (c) {
    case 22: TextField_Paste(f); return;   // control-V
    case 3: TextField_Clear(f); return;    // control-C
    case 8:                                // backspace
        if (f->cursor > 0) {
            // Closes the gap by moving the rest of the text, terminator included, one place left.
            memmove(f->buffer + f->cursor - 1, f->buffer + f->cursor, strlen(f->buffer + f->cursor) + 1);
            f->cursor--;
            if (f->cursor < f->scroll)
                f->scroll--;
        }
        return;
    case 1: f->cursor = 0; f->scroll = 0; return;   // control-A
    case 5:                                         // control-E
        f->cursor = Length(f);
        f->scroll = f->cursor - f->widthInChars;
        if (f->scroll < 0)
            f->scroll = 0;
        return;
    default: break;
    }
    if (c < 32 || c > 255)
        return;
    TypePrintable(f, c);
}

void TextField_KeyDown(menuField_t *f, int key) {
    const int length = Length(f);
    // Must be tested before the plain K_INS branch below, or Shift+Insert would switch the typing
    // mode instead of pasting.
    if ((key == K_INS || key == K_KP_INS) && ui.KeyIsPressed(K_SHIFT)) {
        TextField_Paste(f);
    } else if (key == K_DEL) {
        // The count includes the terminator: in "abcd" with the cursor at 1, three bytes move and
        // "acd" remains. At the end of the text there is nothing to delete.
        if (f->cursor < length)
            memmove(f->buffer + f->cursor, f->buffer + f->cursor + 1, size_t(length - f->cursor));
    } else if (key == K_RIGHTARROW) {
        if (f->cursor < length) {
            f->cursor++;
            if (f->cursor >= f->scroll + f->widthInChars)
                f->scroll++;
        }
    } else if (key == K_LEFTARROW) {
        if (f->cursor > 0) {
            f->cursor--;
            if (f->cursor < f->scroll)
                f->scroll--;
        }
    } else if (key == K_HOME || ((key == 'a' || key == 'A') && ui.KeyIsPressed(K_CTRL))) {
        f->cursor = 0;
    } else if (key == K_END || ((key == 'e' || key == 'E') && ui.KeyIsPressed(K_CTRL))) {
        f->cursor = length;
    } else if (key == K_INS) {
        ui.SetOverstrike(!ui.GetOverstrike());
    }
}

// Empties the field, so any starting text must be put in afterwards, while widthInChars must be
// set beforehand. The item's rectangle reaches left over the name at 8 units a character plus 8: a
// name of 4 letters adds 40.
void MenuField_Init(menuItem_t *item) {
    menuFieldItem_t *m = AsField(item);
    TextField_Clear(&m->field);
    menuItem_t &g = m->generic;
    const int a = g.name ? 8 * int(strlen(g.name)) + 8 : 0;
    g.left = g.x - a;
    g.top = g.y - 4;
    g.right = g.x + 8 * m->field.widthInChars;
    g.bottom = g.y + 20;
}

int MenuField_Key(menuItem_t *item, int key) {
    menuField_t *f = &AsField(item)->field;
    // Character events arrive as keys with this flag set. They are sorted out first so that a
    // character code isn't taken for one of the keys in the switch.
    if (key & K_CHAR_FLAG) {
        TextField_CharEvent(f, key & ~K_CHAR_FLAG);
        return 0;
    }
    switch (key) {
    case K_TAB: case K_ENTER: case K_KP_ENTER: case K_JOY1: case K_JOY1 + 1: case K_JOY1 + 2: case K_JOY4:
        // Confirming a field moves on to the next item rather than activating it.
        return Menu_HandleKeyDefault(item->parent, K_DOWNARROW);
    case K_UPARROW: case K_DOWNARROW: case K_KP_UPARROW: case K_KP_DOWNARROW:
    case K_ESCAPE: case K_MOUSE1: case K_MOUSE2: case K_MOUSE3:
        return 0;
    default:
        TextField_KeyDown(f, key);
        return 0;
    }
}

void MenuField_Draw(menuItem_t *item) {
    menuFieldItem_t *m = AsField(item);
    const menuItem_t &g = m->generic;
    if (const char *label = m->labelId ? UI_NormalText(m->labelId) : nullptr)
        UI_DrawText(g.x - 10, g.y, label, TS_RIGHT | TS_SMALLFONT, menuColors[CT_BLACK]);
    const bool focus = HasFocus(item);
    const int color = focus ? m->focusColor : m->color;
    // A colour of 0 or outside the table becomes white, so a field whose colours were left unset
    // is still visible.
    DrawField(&m->field, g.x + 8, g.y, 8, menuColors[color > 0 && color < CT_MAX_COLORS ? color : CT_WHITE]);
    if (!focus)
        return;
    // Bit 256 of the clock shows the bar for 256 time units and hides it for the next 256.
    if (!(uis.realtime & 256)) {
        // Uses the same first character as DrawField, so the bar stays under its letter: cursor 12
        // with first 5 is 7 cells, or 56 units, from the start of the text.
        const int first = FirstVisible(&m->field);
        UI_FillRect(float(g.x + 8 + 8 * (m->field.cursor - first)), float(g.y + 14), 10, 3, cursorYellow);
    }
    // The platform's text input needs to know where the typing happens.
    ui.AssignCvar("ui_textfield", "1");
    char rect[128];
    // Given as x, y, width and height in virtual units, not pixels; a field of 20 characters
    // reports a width of 160.
    Com_sprintf(rect, sizeof rect, "%f %f %f %f", double(g.x + 8), double(g.y), double(8 * m->field.widthInChars), 8.0);
    ui.AssignCvar("ui_textfieldRect", rect);
}
