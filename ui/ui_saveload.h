// ui/ui_saveload.h — the list of saved games the save and load menus share, and the rules that
// keep a save name from the folder listing out of a command unless it is safe and fits whole.
#pragma once
#include "ui/ui_menu.h"

enum {
    SAVE_LIST_ENTRIES = 100,
    SAVE_FILE_NAMES = 10240,
    SAVE_ROWS = 12,
    // The host's comment record: description, then time, date and map name at fixed offsets.
    SAVE_COMMENT_BYTES = 128,
    SAVE_COMMENT_TIME = 64,
    SAVE_COMMENT_DATE = 73,
    SAVE_COMMENT_MAP = 84,
    SAVE_NAME_MAX = 63,                        // the host's "save" keeps at most 63 characters
    SAVE_COMMAND_BUFFER = SAVE_NAME_MAX + 8,   // "wipe <name>\n" and its terminator
};

struct saveListEntry_t {
    char comment[SAVE_COMMENT_BYTES];   // the save's comment record, its texts cut to their fields
    const char *name;                   // into the file-name buffer; null: not offered
    const char *timeText;               // comment + SAVE_COMMENT_TIME; the date follows 9 bytes on
};

struct saveList_t {
    saveListEntry_t entries[SAVE_LIST_ENTRIES];
    char fileNames[SAVE_FILE_NAMES];
    int listed;                         // entries taken from the listing
    int validCount;                     // of them, saves that exist
    int offset;                         // the entry shown in the first row
    int selected;                       // -1: none
    int lastPreviewedRow;               // a row id
    int rowEntries[SAVE_ROWS];          // the entry each row shows, -1 for an empty row
    int overwritePending;
    int rebuildPending, rebuildTime;
};

void UI_BuildSaveList();
void UI_SaveWithComment(const char *name);

// A name is offered for load, overwrite and delete only when it is made of letters, digits, '_'
// and '-' and no longer than the host keeps; every command is built whole or not at all.
bool UI_SaveNameOffered(const char *name);
bool UI_SaveCommand(char *buffer, int size, const char *verb, const char *name);
// Seconds-ordered key of a save's date ("%m/%d/%y") and time ("%H:%M:%S"); -1 when unreadable.
long long UI_SaveTimeKey(const char *date, const char *time);

// For the tests: the shared list, the comment field, the preview.
saveList_t &UI_SaveList();
menuFieldItem_t &UI_SaveCommentField();
const byte *UI_SaveThumbnail();
const char *UI_SavePreviewMapName();
