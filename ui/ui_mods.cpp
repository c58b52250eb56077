// The mods menu: the game folders the file system finds, the base game first, and a switch to
// the chosen one through fs_game and a video restart (which restarts the game folder).
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"
#include "shared/q_string.h"

#include <cstring>
#include <initializer_list>

namespace {

// Fills a table with the base game and the folders the file system lists, then lets the player
// load one of them. Opening the page rebuilds the table, points the scroll list at its
// descriptions and pushes the menu; the draw hook paints the page art and leaves the items to the
// default drawing. An activated button reaches one event handler, which turns the list's current
// row back into a folder name. The row number is the only link between list and table, so both
// must keep the same order.
enum {
    ID_LOAD = 11, ID_LIST = 12, ID_BACK = 100,
    MAX_MODS = 64, MOD_NAME_CHARS = 15, MOD_DESCRIPTION_CHARS = 47, MODLIST_BUFFER = 2048,
};

// The name is stored whole or not at all because it selects a folder; the description is only
// shown, so it may be cut at 47 characters.
struct modEntry_t {
    char name[MOD_NAME_CHARS + 1];
    char description[MOD_DESCRIPTION_CHARS + 1];
};

menu_t modsMenu;
menuBitmap_t backButton, loadButton;
menuScrollList_t modList;
modEntry_t mods[MAX_MODS];
// The list item keeps a pointer to this array, so it must outlive the open menu. The extra slot
// holds the closing null when all 64 entries are used.
const char *descriptions[MAX_MODS + 1];
int modCount;

// Entry 0 keeps the empty name left by the clearing and stands for the base game, so at most 63
// listed folders can follow it.
void BuildList() {
    modCount = 0;
    memset(mods, 0, sizeof mods);
    const char *base = UI_NormalText(1038);
    Q_strncpyz(mods[0].description, base ? base : "", sizeof mods[0].description);
    modCount = 1;
    static char buffer[MODLIST_BUFFER];
    memset(buffer, 0, sizeof buffer);
    const int listed = ui.ListFiles("$modlist", "", buffer, sizeof buffer);
    // Names and descriptions lie in the buffer as alternating terminated strings: a four-letter
    // name at offset 0 puts its description at offset 5. A string with no terminator before the
    // buffer's end stops the scan.
    const char *cursor = buffer, *end = buffer + sizeof buffer;
    for (int i = 0; i < listed && modCount < MAX_MODS; i++) {
        const char *name = cursor;
        const size_t nameLength = strnlen(name, size_t(end - name));
        if (name + nameLength >= end)
            break;
        const char *description = name + nameLength + 1;
        const size_t descriptionLength = strnlen(description, size_t(end - description));
        if (description + descriptionLength >= end)
            break;
        // Moving on before the name is judged keeps the scan in step when an entry is skipped.
        cursor = description + descriptionLength + 1;
        // A folder name cut to fit would select another folder: such a mod is not offered.
        if (nameLength == 0 || nameLength > MOD_NAME_CHARS)
            continue;
        modEntry_t &entry = mods[modCount++];
        Q_strncpyz(entry.name, name, sizeof entry.name);
        Q_strncpyz(entry.description, description, sizeof entry.description);
    }
    for (int i = 0; i < modCount; i++)
        descriptions[i] = mods[i].description;
    descriptions[modCount] = nullptr;
    UI_Printf("%i mods parsed\n", modCount);
}

void ModsEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    switch (item->id) {
    case ID_LOAD: {
        // A row outside the table falls back to 0, the base game.
        const int row = modList.curvalue >= 0 && modList.curvalue < modCount ? modList.curvalue : 0;
        ui.AssignCvar("fs_game", mods[row].name);
        ui.RunCommandText(2, "vid_restart;");
        UI_PopMenu();
        break;
    }
    case ID_BACK: UI_PopMenu(); break;
    default: break;
    }
}

void SetUpButton(menuBitmap_t &b, int id, int x, int y, const char *picture, int label) {
    UI_SetUpButton(b, id, x, y, 130, 18, picture, label, ModsEvent);
}

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

void ModsMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    static const struct { int y; const char *text; } numbers[] = {
        { 66, "66" }, { 84, "122855" }, { 188, "81" }, { 206, "4561" }, { 330, "2000" }, { 348, "38" }, { 395, "28" },
    };
    for (const auto &n : numbers)
        Tiny(74, n.y, n.text);
    Tiny(568, 170, "38-56");
    const float *brown = menuColors[CT_LTBROWN1];
    UI_FillRect(30, 203, 47, 123, brown);
    UI_FillRect(30, 328, 47, 61, brown);
    const float *frame = menuColors[CT_DKPURPLE3];
    ui.SetDrawColor(frame);
    UI_DrawNamedPic(127, 167, 32, 32, "menu/common/corner_ul_18_18.tga");
    UI_DrawNamedPic(550, 167, 32, 32, "menu/common/corner_ur_18_18.tga");
    UI_DrawNamedPic(127, 410, 32, 32, "menu/common/corner_ll_18_18.tga");
    UI_DrawNamedPic(550, 410, 32, 32, "menu/common/corner_lr_18_18.tga");
    ui.SetDrawColor(nullptr);
    UI_FillRect(149, 167, 402, 18, frame);
    UI_FillRect(127, 192, 18, 215, frame);
    UI_FillRect(554, 192, 18, 215, frame);
    UI_FillRect(149, 414, 133, 18, frame);
    UI_FillRect(418, 414, 133, 18, frame);
    UI_DrawText(210, 168, UI_NormalText(1037), TS_SMALLFONT, menuColors[CT_LTPURPLE3]);
    Menu_DrawDefault(menu);
}

} // namespace

void UI_ModsMenu() {
    for (const char *corner : { "menu/common/corner_ul_18_18.tga", "menu/common/corner_ur_18_18.tga",
                                "menu/common/corner_ll_18_18.tga", "menu/common/corner_lr_18_18.tga" })
        ui.LoadShaderNoMip(corner);
    // This has to run before the list item is filled in, which copies the resulting count.
    BuildList();
    UI_SetUpPage(modsMenu, 1036, 1035, ModsMenu_Draw, [](int key) { return Menu_HandleKeyDefault(&modsMenu, key); });

    SetUpButton(backButton, ID_BACK, 482, 136, "menu/common/bar1.tga", 61);
    // A fresh value drops the row and scroll position of an earlier visit, which could lie past
    // the end of a shorter list.
    modList = menuScrollList_t{};
    modList.generic.type = MIT_SCROLLLIST;
    modList.generic.id = ID_LIST;
    modList.generic.x = 159;
    modList.generic.y = 195;
    modList.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
    modList.itemnames = descriptions;
    modList.numitems = modCount;
    modList.width = 48;
    modList.height = 14;
    SetUpButton(loadButton, ID_LOAD, 285, 414, "menu/common/square.tga", 201);
    Menu_AddItem(&modsMenu, &backButton);
    Menu_AddItem(&modsMenu, &modList);
    Menu_AddItem(&modsMenu, &loadButton);
    UI_PushMenu(&modsMenu);
}
