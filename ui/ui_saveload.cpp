// The save and load menus: one list of the player's saves, newest first, with a preview of the
// chosen save's thumbnail. The menus never open save files: the host tells whether a save exists
// and hands out its comment record and thumbnail, and the menus act by queueing the host's
// "save", "load" and "wipe" commands.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_saveload.h"
#include "ui/ui_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Both menus are built from one set of static widgets and one static list, so opening either menu
// sets them up anew for itself. UI_BuildSaveList reads the folder, sorts the entries and writes
// texts, colours and flags into the rows; it runs at opening and again after a row is chosen, the
// list is scrolled or a save is wiped. Clicks reach UI_SaveLoadMenuEvent, which sends rows to
// SelectRow and lets the buttons act on the entry at list.selected. After a save the draw function
// rebuilds the list on a later frame, because the queued command has to run first.
enum {
    ID_SCROLL_UP = 10, ID_SCROLL_DOWN = 11, ID_YES = 13, ID_NO = 14, ID_BACK = 103,
    // The rows take ids 110 to 121 and are tested before the buttons, so no button id may fall in
    // that range.
    ID_FIRST_ROW = 110, ID_SAVE = 9000, ID_LOAD = 9001, ID_DELETE = 9002,
    COMMENT_CHARS = 40,
    DEFAULT_SAVES = 100,
};

// Each entry's name points into fileNames in this same object, and a rebuild clears both, so no
// name pointer may be kept across UI_BuildSaveList.
saveList_t list;
byte thumbnail[SAVE_SHOT_BYTES];
// Points into a comment record inside list.entries, not at a copy. Null until a save has been
// previewed.
const char *previewMapName;

menu_t saveMenu, loadMenu;
menuBitmap_t backButton, saveButton, loadButton, deleteButton, upArrow, downArrow, yesButton, noButton;
menuFieldItem_t commentField;
menuBitmap_t rowDescriptions[SAVE_ROWS], rowTimes[SAVE_ROWS], rowDates[SAVE_ROWS];

// Decoration of the load menu: two markers that sweep and twelve numbers that change.
struct loadDecoration_t {
    int markerX;
    // Values of uis.realtime at which the marker next moves and the numbers next change; 0 makes
    // both due on the first frame.
    int nextStep, nextNumbers;
    int numbers[12];
};
loadDecoration_t decoration;
const int decorationDigits[12] = { 9, 9, 7, 4, 9, 9, 7, 4, 9, 9, 7, 4 };

// The order matters: UI_LoadMenu_Cache stops after LOAD_MENU_ART entries, so a picture it should
// register belongs among the first seven.
const char *const saveMenuArt[] = {
    "menu/common/lg_topleft.tga",   "menu/common/lg_lowleft.tga",       "menu/common/lg_topright.tga",
    "menu/common/lg_lowright.tga",  "menu/common/corner_ur_16_18.tga",  "menu/common/corner_lr_8_16.tga",
    "menu/common/underline.tga",    "menu/common/arrow_up_16.tga",      "menu/common/arrow_dn_16.tga",
};
const int LOAD_MENU_ART = 7;   // the load menu registers the first seven

void UI_SaveLoadMenuEvent(menuItem_t *item, int event);
void UI_SaveCommentEvent(menuItem_t *item, int event);
void UI_SaveRowStatus(menuItem_t *item);

// The flags are written after UI_SetUpButton, so the caller's value is the one that stands.
void Button(menuBitmap_t &b, int id, int x, int y, int w, int h, const char *picture, int textId, unsigned flags,
            menuEventFunc_t callback) {
    UI_SetUpButton(b, id, x, y, w, h, picture, textId, callback);
    b.generic.flags = flags;
}

// A row starts inactive and without an entry; UI_BuildSaveList activates a description once it has
// a save to show. Time and date cells get no callback and stay inactive, so a save is chosen by
// its description.
void Row(menuBitmap_t &b, int id, int x, int y, int w, const char *picture, menuEventFunc_t callback) {
    UI_SetUpBitmap(b, id, x, y, w, 16, picture);
    b.generic.flags = MIF_INACTIVE;
    b.generic.callback = callback;
    b.color = CT_DKPURPLE1;
    b.focusColor = CT_LTPURPLE1;
    b.textX = 4;
    b.textY = 1;
    b.textStyle = TS_TINYFONT;
    b.textColor = CT_DKGOLD1;
    b.textFocusColor = CT_LTGOLD1;
}

// The field is emptied first because both menus share it and it may hold text from the last one.
// The save menu passes no flags, so the comment can be edited; the load menu passes MIF_INACTIVE
// and uses the field to show the chosen save's description.
void CommentField(int x, unsigned flags, menuEventFunc_t callback) {
    commentField = menuFieldItem_t{};
    commentField.generic.type = MIT_FIELD;
    commentField.generic.x = x;
    commentField.generic.y = 68;
    commentField.generic.flags = flags;
    commentField.generic.callback = callback;
    commentField.field.widthInChars = COMMENT_CHARS;
    commentField.field.maxchars = COMMENT_CHARS;
    commentField.color = CT_DKGOLD1;
    commentField.focusColor = CT_LTGOLD1;
}

// Row r lies at y = 200 + 18 * r with id 110 + r, so the last row, r = 11, is at 398 with id 121.
// SelectRow and UI_SaveRowStatus turn the id back into r.
void AddRows(menu_t *menu) {
    for (int r = 0; r < SAVE_ROWS; r++) {
        Row(rowDescriptions[r], ID_FIRST_ROW + r, 90, 200 + 18 * r, 200, "menu/common/underline.tga", UI_SaveLoadMenuEvent);
        rowDescriptions[r].generic.statusbar = UI_SaveRowStatus;
        Menu_AddItem(menu, &rowDescriptions[r]);
    }
    for (int r = 0; r < SAVE_ROWS; r++) {
        Row(rowTimes[r], 0, 292, 200 + 18 * r, 0, nullptr, nullptr);
        Row(rowDates[r], 0, 328, 200 + 18 * r, 0, nullptr, nullptr);
        Menu_AddItem(menu, &rowTimes[r]);
        Menu_AddItem(menu, &rowDates[r]);
    }
}

// The flags given here last until UI_BuildSaveList, which both menus call before they are pushed
// and which shows or hides the arrows by the offset.
void AddArrows(menu_t *menu, unsigned upFlags) {
    Button(upArrow, ID_SCROLL_UP, 387, 197, 16, 16, "menu/common/arrow_up_16.tga", 0, upFlags, UI_SaveLoadMenuEvent);
    Button(downArrow, ID_SCROLL_DOWN, 387, 400, 16, 16, "menu/common/arrow_dn_16.tga", 0, MIF_HIGHLIGHT_IF_FOCUS,
           UI_SaveLoadMenuEvent);
    Menu_AddItem(menu, &upArrow);
    Menu_AddItem(menu, &downArrow);
}

// A lastPreviewedRow of 0 matches no row id, so the first row to ask for a preview gets one.
void ResetSelection() {
    list.overwritePending = 0;
    list.selected = -1;
    list.lastPreviewedRow = 0;
    list.offset = 0;
}

// The name is tested as well as the index, because a rebuild can leave the index on an entry that
// is not offered. The result holds until the next UI_BuildSaveList.
const saveListEntry_t *Selected() {
    return list.selected >= 0 && list.selected < SAVE_LIST_ENTRIES && list.entries[list.selected].name
               ? &list.entries[list.selected]
               : nullptr;
}

void Preview(const saveListEntry_t &entry) {
    if (!entry.name || !ui.LoadSaveShot(entry.name, thumbnail))
        memset(thumbnail, 0, sizeof thumbnail);   // an unreadable thumbnail shows black
    previewMapName = entry.comment + SAVE_COMMENT_MAP;
}

void HideQuestion() {
    yesButton.generic.flags = MIF_HIDDEN;
    noButton.generic.flags = MIF_HIDDEN;
    list.overwritePending = 0;
}

// Passes the timing on to the host and, unlike UI_SaveWithComment, reports a refused name on the
// console. A null name is printed as an empty one, since a null argument for %s is undefined.
void RunSaveCommand(int when, const char *verb, const char *name) {
    char command[SAVE_COMMAND_BUFFER];
    if (!UI_SaveCommand(command, sizeof command, verb, name)) {
        UI_Printf("^3%s: the save name \"%s\" is refused\n", verb, name ? name : "");
        return;
    }
    ui.RunCommandText(when, command);
}

// Everything needed from the entry is read before the rebuild at the end, which clears and refills
// the list and paints the chosen row yellow. Choosing a row also drops an open overwrite question,
// so a later "yes" cannot apply to a different save than the one asked about.
void SelectRow(int row) {
    const int k = list.rowEntries[row];
    if (k >= 0 && rowDescriptions[row].text) {
        list.selected = k;
        const saveListEntry_t &entry = list.entries[k];
        TextField_Clear(&commentField.field);
        // The size includes the terminator: 41 bytes take 40 characters, and a longer description
        // is cut in the field.
        Q_strncpyz(commentField.field.buffer, entry.comment, COMMENT_CHARS + 1);
        Preview(entry);
        // Q_stricmp returns 0 for a match, so choosing the save "auto", in any letter case, greys
        // the delete button.
        deleteButton.generic.flags = !Q_stricmp(entry.name, "auto") ? MIF_GRAYED : MIF_HIGHLIGHT_IF_FOCUS;
    }
    HideQuestion();
    UI_BuildSaveList();
}

// Takes the lowest free number: if kvath0 and kvath1 exist and kvath2 does not, the save becomes
// kvath2, even when kvath3 exists. The last name tried is kvath99, well within the 16 bytes.
void SaveWithoutSelection() {
    for (int n = 0; n < int(DEFAULT_SAVES); n++) {
        char name[16];
        Com_sprintf(name, sizeof name, "kvath%d", n);
        if (!ui.SaveExists(name)) {
            UI_SaveWithComment(name);
            return;
        }
    }
    // Every default name is taken: overwrite one by choosing it in the list.
    UI_Printf("^3No free save name: choose a save to overwrite\n");
}

void UI_SaveLoadMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id >= ID_FIRST_ROW && id < int(ID_FIRST_ROW) + int(SAVE_ROWS)) {
        SelectRow(id - ID_FIRST_ROW);
        return;
    }
    // Fetched once for all the buttons. A case that rebuilds the list must finish with this
    // pointer first, because the rebuild rewrites the entry behind it.
    const saveListEntry_t *selected = Selected();
    switch (id) {
    case ID_SCROLL_UP:
        if (list.validCount >= SAVE_ROWS) {
            list.offset = list.offset - 1 < 0 ? 0 : list.offset - 1;
            UI_BuildSaveList();
        }
        break;
    case ID_SCROLL_DOWN:
        // With fewer saves than rows there is nothing to scroll. The offset is held at validCount
        // - 1 here, but the arrow is hidden earlier, as soon as the last save is in view.
        if (list.validCount >= SAVE_ROWS) {
            list.offset = list.offset + 1 > list.validCount - 1 ? list.validCount - 1 : list.offset + 1;
            UI_BuildSaveList();
        }
        break;
    case ID_SAVE:
        if (!selected) {
            SaveWithoutSelection();
        } else {
            // A chosen save is not overwritten yet: the two answer buttons appear,
            // overwritePending makes the draw function show the question, and the delete button is
            // greyed while it is open.
            yesButton.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
            noButton.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
            list.overwritePending = 1;
            deleteButton.generic.flags = MIF_GRAYED;
        }
        break;
    case ID_YES:
        if (selected)
            UI_SaveWithComment(selected->name);
        HideQuestion();
        break;
    case ID_NO:
        HideQuestion();
        deleteButton.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        break;
    case ID_LOAD:
        // Choosing a row fills the comment field, so an empty field here means there is no
        // description to go with the selection, and nothing is loaded.
        if (selected && commentField.field.buffer[0]) {
            char command[SAVE_COMMAND_BUFFER];
            // The command is built before the menus close, so a refused name leaves the menu open.
            if (UI_SaveCommand(command, sizeof command, "load", selected->name)) {
                UI_CloseAllMenus();
                ui.RunCommandText(2, command);
            }
        }
        break;
    case ID_DELETE:
        if (selected && commentField.field.buffer[0]) {
            UI_Printf("%s\n", UI_NormalText(944) ? UI_NormalText(944) : "");
            // At once, so the rebuilt list no longer holds it.
            RunSaveCommand(0, "wipe", selected->name);
            TextField_Clear(&commentField.field);
            deleteButton.generic.flags = MIF_GRAYED;
            // Cleared before the rebuild, or the old index would mark whichever save moved into
            // the freed place.
            list.selected = -1;
            UI_BuildSaveList();
        }
        break;
    case ID_BACK: UI_PopMenu(); break;
    default: break;
    }
}

void UI_BackEvent(menuItem_t *, int event) {
    if (event == MEV_ACTIVATED)
        UI_PopMenu();
}

// The kind of event is not looked at: whatever the field reports while a save is chosen greys the
// delete button and rebuilds the rows. Without a selection there is nothing to update.
void UI_SaveCommentEvent(menuItem_t *, int) {
    if (list.selected < 0)
        return;
    deleteButton.generic.flags = MIF_GRAYED;
    UI_BuildSaveList();
}

// Previews the row it is called for, but just while no save is chosen, so a chosen save keeps its
// preview. Remembering the row id keeps the thumbnail from being loaded again on repeated calls
// for the same row.
void UI_SaveRowStatus(menuItem_t *item) {
    if (list.selected != -1 || item->id == list.lastPreviewedRow)
        return;
    list.lastPreviewedRow = item->id;
    const int row = item->id - ID_FIRST_ROW;
    if (row < 0 || row >= SAVE_ROWS || list.rowEntries[row] < 0)
        return;
    Preview(list.entries[list.rowEntries[row]]);
}

void DrawThumbnail() {
    float x = 430, y = 308, w = 171, h = -128.25f;
    UI_ScaleRect(&x, &y, &w, &h);
    ui.DrawRawImage(int(x), int(y), int(w), int(h), 256, 256, thumbnail);
    // The four bars frame the picture from 417 to 614 across and from 167.75 to 304 down.
    UI_FillRect(417, 167.75f, 197, 4, menuColors[CT_DKPURPLE1]);
    UI_FillRect(417, 300, 197, 4, menuColors[CT_DKPURPLE1]);
    UI_FillRect(417, 167.75f, 8, 136.25f, menuColors[CT_DKPURPLE1]);
    UI_FillRect(606, 167.75f, 8, 136.25f, menuColors[CT_DKPURPLE1]);
    if (previewMapName && previewMapName[0])
        UI_DrawText(516, 326, previewMapName, TS_TINYFONT | TS_CENTER, menuColors[CT_LTGOLD1]);
}

void DrawCommon(menu_t *menu) {
    UI_MenuFrame(menu);
    ui.SetDrawColor(menuColors[CT_DKPURPLE2]);
    UI_DrawNamedPic(70, 160, 16, 32, "menu/common/lg_topleft.tga");
    UI_DrawNamedPic(70, 412, 16, 32, "menu/common/lg_lowleft.tga");
    // Ends the tint, so that the purple does not carry over to pictures drawn later.
    ui.SetDrawColor(nullptr);
    UI_FillRect(90, 185, 293, 3, menuColors[CT_DKPURPLE2]);
    UI_DrawText(36, 190, "2413", TS_TINYFONT, menuColors[CT_BLACK]);
    if (const char *header = UI_NormalText(299))
        UI_DrawText(97, 169, header, TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    DrawThumbnail();
}

// rebuildPending is 0 while a rebuild is due and 1 once it is done. A save at realtime 5000 sets
// rebuildTime to 5001, and since the test is a strict "greater", the list is rebuilt on the first
// frame at 5002 or later.
void UI_SaveMenu_Draw(menu_t *menu) {
    DrawCommon(menu);
    // The first frame after a save lists it.
    if (!list.rebuildPending && uis.realtime > list.rebuildTime) {
        list.rebuildPending = 1;
        UI_BuildSaveList();
    }
    if (list.overwritePending) {
        static const struct { int id, y, style; } question[] = {
            { 363, 350, TS_SMALLFONT | TS_CENTER }, { 364, 370, TS_SMALLFONT | TS_CENTER },
            { 365, 390, TS_SMALLFONT | TS_CENTER | TS_BLINK },
        };
        for (const auto &q : question)
            if (const char *text = UI_NormalText(q.id))
                UI_DrawText(517, q.y, text, q.style, menuColors[CT_LTGOLD1]);
    }
    Menu_DrawDefault(menu);
}

// Both timers restart from the current time, so a slow frame gives one step and no catching up.
// The marker goes from 90 in steps of 3 up to 378; the next step would give 381, past 380, and
// returns it to 90.
void AnimateLoadDecoration() {
    if (uis.realtime >= decoration.nextStep) {
        decoration.nextStep = uis.realtime + 75;
        decoration.markerX += 3;
        if (decoration.markerX > 380)
            decoration.markerX = 90;
    }
    if (uis.realtime >= decoration.nextNumbers) {
        decoration.nextNumbers = uis.realtime + 3000;
        for (int i = 0; i < 12; i++)
            decoration.numbers[i] = UI_RandomNumberOfDigits(decorationDigits[i], rand());
    }
    UI_FillRect(float(decoration.markerX), 183, 8, 8, menuColors[CT_LTPURPLE1]);
    ui.SetDrawColor(menuColors[CT_DKPURPLE2]);
    // Three columns of four, filled downwards: number 6 is in column 6 / 4 = 1 and row 6 % 4 = 2,
    // at x 490 and y 369.
    for (int i = 0; i < 12; i++)
        UI_DrawNumberField(430 + 60 * (i / 4), 345 + 12 * (i % 4), decorationDigits[i], decoration.numbers[i], 6, 8);
    ui.SetDrawColor(nullptr);
}

void UI_LoadMenu_Draw(menu_t *menu) {
    DrawCommon(menu);
    AnimateLoadDecoration();
    Menu_DrawDefault(menu);
}

void SetUpMenu(menu_t &menu, int titleId, int footerId, void (*draw)(menu_t *)) {
    UI_SetUpPage(menu, titleId, footerId, draw, nullptr);
    menu.wrapAround = 0;
}

} // namespace

// The permitted characters leave out blanks, quotes, semicolons and line ends, which would split
// or extend a console command. The ranges are spelled out, so neither the locale nor a negative
// char value affects the result. A name of 63 characters passes, one of 64 does not.
bool UI_SaveNameOffered(const char *name) {
    if (!name || !name[0] || strlen(name) > SAVE_NAME_MAX)
        return false;
    for (const char *p = name; *p; p++) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

// The text needs a blank, a line end and a terminator besides the two words. For "wipe" and a name
// of 63 characters, 4 + 63 + 2 = 69 is below the buffer's 71, so it fits. On refusal the buffer is
// left unwritten.
bool UI_SaveCommand(char *buffer, int size, const char *verb, const char *name) {
    if (!UI_SaveNameOffered(name))
        return false;
    // A command that did not fit whole would act on another save.
    if (strlen(verb) + strlen(name) + 2 >= size_t(size))
        return false;
    Com_sprintf(buffer, size, "%s %s\n", verb, name);
    return true;
}

long long UI_SaveTimeKey(const char *date, const char *time) {
    int month, day, year, hours, minutes, seconds;
    char end;
    // The %c catches anything after the third number: the count is then 4 instead of 3 and the
    // text is refused. %2d also accepts a sign, so the lower bounds are needed as well.
    if (sscanf(date, "%2d/%2d/%2d%c", &month, &day, &year, &end) != 3 || month < 1 || month > 12 || day < 1 || day > 31 ||
        year < 0 || year > 99)
        return -1;
    if (sscanf(time, "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end) != 3 || hours < 0 || hours > 23 || minutes < 0 ||
        minutes > 59 || seconds < 0 || seconds > 60)
        return -1;
    // Two-digit years: 70..99 are the last century, 00..69 this one.
    const long long fullYear = year >= 70 ? 1900 + year : 2000 + year;
    // Each part gets two decimal digits, so comparing keys compares moments: 12/31/99 at 23:59:58
    // becomes 19991231235958. The keys are for ordering; their differences are not seconds.
    return ((((fullYear * 100 + month) * 100 + day) * 100 + hours) * 100 + minutes) * 100 + seconds;
}

saveList_t &UI_SaveList() { return list; }
menuFieldItem_t &UI_SaveCommentField() { return commentField; }
const byte *UI_SaveThumbnail() { return thumbnail; }
const char *UI_SavePreviewMapName() { return previewMapName; }

// Works in passes: split the listing into names, fetch the comment records, sort, then fill the
// rows from list.offset on. The selection and offset are kept as indexes and not changed here, so
// callers set them first.
void UI_BuildSaveList() {
    // Entries beyond the listing have to be zero, because an empty comment is what ends the shown
    // list.
    memset(list.entries, 0, sizeof list.entries);
    memset(list.fileNames, 0, sizeof list.fileNames);
    int n = ui.ListFiles("saves", ".sav", list.fileNames, int(sizeof list.fileNames));
    if (n < 0)
        n = 0;
    if (n > SAVE_LIST_ENTRIES)
        n = SAVE_LIST_ENTRIES;   // the list keeps the first hundred files
    list.listed = 0;
    char *name = list.fileNames;
    char *const bufferEnd = list.fileNames + sizeof list.fileNames;
    for (int i = 0; i < n && name < bufferEnd && *name; i++) {
        // Measured before the extension is cut off, since the step to the next name needs the full
        // length.
        const size_t length = strnlen(name, size_t(bufferEnd - name));
        if (name + length >= bufferEnd)
            break;   // an unterminated last name
        saveListEntry_t &entry = list.entries[i];
        // A skipped file still uses up its entry, but with a null name, which the next pass
        // ignores.
        const bool skipped = !strncmp(name, "virtual.sav", 11) || !strncmp(name, "current.sav", 11);
        // "kvath2.sav" has length 10, so the zero goes to index 6 and leaves "kvath2". Any other
        // ending empties the name, which UI_SaveNameOffered then refuses.
        if (length >= 4 && !Q_stricmp(name + length - 4, ".sav"))
            name[length - 4] = '\0';
        else
            name[0] = '\0';   // not a save file name
        // A name that could change a command or not fit it is never offered.
        if (!skipped && UI_SaveNameOffered(name))
            entry.name = name;
        name += length + 1;
        list.listed = i + 1;
    }

    list.validCount = 0;
    for (int i = 0; i < list.listed; i++) {
        saveListEntry_t &entry = list.entries[i];
        if (!entry.name || !ui.SaveExists(entry.name))
            continue;
        const char *comment = ui.SaveComment(entry.name);
        if (comment && comment[0]) {
            memcpy(entry.comment, comment, SAVE_COMMENT_BYTES);
            // The four zeros end the texts at bytes 63, 72, 83 and 127: description from 0, time
            // in 64 to 71, date in 73 to 82, map name from 84. Each can then be used as a string
            // of its own.
            entry.comment[SAVE_COMMENT_TIME - 1] = '\0';
            entry.comment[SAVE_COMMENT_TIME + 8] = '\0';
            entry.comment[SAVE_COMMENT_DATE + 10] = '\0';
            entry.comment[SAVE_COMMENT_BYTES - 1] = '\0';
            for (int end = int(strlen(entry.comment)) - 1; end >= 0 && entry.comment[end] == ' '; end--)
                entry.comment[end] = '\0';
        }
        list.validCount++;
    }

    // Newest first, by the moment of saving; saves without a readable date go last.
    std::stable_sort(list.entries, list.entries + list.listed, [](const saveListEntry_t &a, const saveListEntry_t &b) {
        // Entries without a comment go behind all others, so the rows can stop at the first empty
        // one.
        const bool aListed = a.comment[0] != '\0', bListed = b.comment[0] != '\0';
        if (aListed != bListed)
            return aListed;
        // An unreadable date or time gives -1, below every real key. Equal keys keep the order of
        // the listing, as the sort is stable.
        const long long ka = UI_SaveTimeKey(a.comment + SAVE_COMMENT_DATE, a.comment + SAVE_COMMENT_TIME);
        const long long kb = UI_SaveTimeKey(b.comment + SAVE_COMMENT_DATE, b.comment + SAVE_COMMENT_TIME);
        return ka > kb;
    });
    // Set after the sort because whole entries move: a pointer into an entry's own comment would
    // end up leading to another entry. The names lie in fileNames and may move with their entries.
    for (int i = 0; i < SAVE_LIST_ENTRIES; i++)
        list.entries[i].timeText = list.entries[i].name ? list.entries[i].comment + SAVE_COMMENT_TIME : nullptr;

    // Resets the colours of every row, so the yellow of an earlier selection does not stay behind.
    for (int r = 0; r < SAVE_ROWS; r++) {
        rowDescriptions[r].color = CT_DKPURPLE1;
        rowDescriptions[r].focusColor = CT_LTPURPLE1;
        rowDescriptions[r].textColor = rowTimes[r].textColor = rowDates[r].textColor = CT_DKGOLD1;
        rowDescriptions[r].textFocusColor = rowTimes[r].textFocusColor = rowDates[r].textFocusColor = CT_LTGOLD1;
    }
    int k = list.offset;
    for (int r = 0; r < SAVE_ROWS; r++) {
        list.rowEntries[r] = -1;
        // Entries whose file went away since the listing are passed over.
        while (k < SAVE_LIST_ENTRIES && list.entries[k].comment[0] && !ui.SaveExists(list.entries[k].name))
            k++;
        // The end of the array is tested first, which keeps the comment from being read past it.
        // An empty row keeps -1 in rowEntries, the value SelectRow and UI_SaveRowStatus test for.
        if (k >= SAVE_LIST_ENTRIES || !list.entries[k].comment[0]) {
            rowDescriptions[r].text = rowTimes[r].text = rowDates[r].text = nullptr;
            rowDescriptions[r].generic.flags = MIF_INACTIVE;
            k++;
            continue;
        }
        saveListEntry_t &entry = list.entries[k];
        list.rowEntries[r] = k;
        rowDescriptions[r].text = entry.comment;
        rowDescriptions[r].generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        rowTimes[r].text = entry.comment + SAVE_COMMENT_TIME;
        rowDates[r].text = entry.comment + SAVE_COMMENT_DATE;
        if (k == list.selected) {
            rowDescriptions[r].color = CT_YELLOW;
            rowDescriptions[r].focusColor = CT_WHITE;
            rowDescriptions[r].textColor = CT_YELLOW;
            rowDescriptions[r].textFocusColor = CT_WHITE;
            rowTimes[r].textColor = rowTimes[r].textFocusColor = CT_YELLOW;
            rowDates[r].textColor = rowDates[r].textFocusColor = CT_YELLOW;
            // The records were cleared and sorted again above, so the map name is taken from the
            // entry's present place.
            previewMapName = entry.comment + SAVE_COMMENT_MAP;
        }
        k++;
    }

    // With 15 saves the down arrow shows at offsets 0 to 2; at 3, 3 + 12 reaches 15 and it is
    // hidden.
    if (list.offset + SAVE_ROWS < list.validCount) {
        downArrow.generic.flags &= ~MIF_HIDDEN;
        downArrow.generic.flags |= MIF_HIGHLIGHT_IF_FOCUS;
    } else {
        downArrow.generic.flags = MIF_HIDDEN;
    }
    if (list.offset != 0) {
        upArrow.generic.flags &= ~MIF_HIDDEN;
        upArrow.generic.flags |= MIF_HIGHLIGHT_IF_FOCUS;
    } else {
        upArrow.generic.flags = MIF_HIDDEN;
    }
}

// The host gets the comment before the save command is queued and before the field is cleared. A
// refused name returns before anything is changed, so the typed comment stays.
void UI_SaveWithComment(const char *name) {
    char command[SAVE_COMMAND_BUFFER];
    if (!UI_SaveCommand(command, sizeof command, "save", name))
        return;
    ui.SetSaveComment(commentField.field.buffer);
    ui.RunCommandText(2, command);
    deleteButton.generic.flags = MIF_GRAYED;
    list.selected = -1;
    list.lastPreviewedRow = 0;
    TextField_Clear(&commentField.field);
    list.rebuildPending = 0;
    list.rebuildTime = uis.realtime + 1;
}

void UI_SaveMenu_Cache() {
    for (const char *picture : saveMenuArt)
        ui.LoadShaderNoMip(picture);
}

void UI_LoadMenu_Cache() {
    for (int i = 0; i < LOAD_MENU_ART; i++)
        ui.LoadShaderNoMip(saveMenuArt[i]);
}

// The rows must be set up before UI_BuildSaveList, since Row makes them inactive again, and the
// list is complete before the menu is pushed. A fromMenu of 0 means the console opened it: the
// cursor has to be shown, and the back button gets another label.
void UI_SaveMenu(int fromMenu) {
    UI_SaveMenu_Cache();
    SetUpMenu(saveMenu, 6, 297, UI_SaveMenu_Draw);
    saveMenu.key = [](int key) { return Menu_HandleKeyDefault(&saveMenu, key); };
    Button(backButton, ID_BACK, 482, 136, 130, 18, "menu/new/bar1.tga", fromMenu ? 20 : 146, MIF_HIGHLIGHT_IF_FOCUS,
           UI_SaveLoadMenuEvent);
    Button(saveButton, ID_SAVE, 140, 101, 130, 18, "menu/common/square.tga", 22, MIF_HIGHLIGHT_IF_FOCUS, UI_SaveLoadMenuEvent);
    CommentField(210, 0, UI_SaveCommentEvent);
    Button(deleteButton, ID_DELETE, 427, 101, 130, 18, "menu/common/square.tga", 23, MIF_GRAYED, UI_SaveLoadMenuEvent);
    Menu_AddItem(&saveMenu, &backButton);
    Menu_AddItem(&saveMenu, &saveButton);
    Menu_AddItem(&saveMenu, &commentField);
    Menu_AddItem(&saveMenu, &deleteButton);
    AddArrows(&saveMenu, MIF_HIGHLIGHT_IF_FOCUS);
    Button(yesButton, ID_YES, 427, 412, 60, 18, "menu/common/square.tga", 166, MIF_HIDDEN, UI_SaveLoadMenuEvent);
    Button(noButton, ID_NO, 548, 412, 60, 18, "menu/common/square.tga", 167, MIF_HIDDEN, UI_SaveLoadMenuEvent);
    Menu_AddItem(&saveMenu, &yesButton);
    Menu_AddItem(&saveMenu, &noButton);
    AddRows(&saveMenu);
    if (!fromMenu)
        UI_ShowCursor();
    ResetSelection();
    UI_BuildSaveList();
    UI_PushMenu(&saveMenu);
}

void UI_LoadMenu(int fromMenu) {
    UI_LoadMenu_Cache();
    SetUpMenu(loadMenu, 8, 295, UI_LoadMenu_Draw);
    loadMenu.key = [](int key) { return Menu_HandleKeyDefault(&loadMenu, key); };
    Button(backButton, ID_BACK, 482, 136, 130, 18, "menu/new/bar1.tga", !fromMenu ? 146 : uis.inGame ? 20 : 61,
           MIF_HIGHLIGHT_IF_FOCUS, UI_BackEvent);
    CommentField(218, MIF_INACTIVE, nullptr);
    Button(loadButton, ID_LOAD, 140, 101, 130, 18, "menu/common/square.tga", 21, MIF_HIGHLIGHT_IF_FOCUS, UI_SaveLoadMenuEvent);
    Button(deleteButton, ID_DELETE, 427, 101, 130, 18, "menu/common/square.tga", 23, MIF_GRAYED, UI_SaveLoadMenuEvent);
    Menu_AddItem(&loadMenu, &backButton);
    Menu_AddItem(&loadMenu, &commentField);
    Menu_AddItem(&loadMenu, &loadButton);
    Menu_AddItem(&loadMenu, &deleteButton);
    AddArrows(&loadMenu, MIF_HIDDEN);
    AddRows(&loadMenu);
    if (!fromMenu)
        UI_ShowCursor();
    ResetSelection();
    // The zero times make the first frame fill in the numbers before they are drawn.
    decoration = loadDecoration_t{ 90, 0, 0, {} };
    UI_BuildSaveList();
    UI_PushMenu(&loadMenu);
}

void UI_LoadMenuFromConsole() { UI_LoadMenu(0); }
void UI_SaveMenuFromConsole() { UI_SaveMenu(0); }
