// The menu stack, opening menus by name for the engine, and the UI's console commands.
#include "ui/ui_draw.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <cstdlib>
#include <cstring>

namespace {

// Any one of the three flags is enough to keep an item from taking the focus.
bool UI_ItemTakesFocus(const menuItem_t *item) {
    return !(item->flags & (MIF_GRAYED | MIF_MOUSEONLY | MIF_INACTIVE));
}

// Undone by UI_CloseAllMenus, which sets the variable back to 0.
void UI_Pause() { ui.AssignCvar("cl_paused", "1"); }

// What an id opens under "genericmenu", row by row; the first match applies.
struct genericMenuRow_t {
    // Compared without regard to case. The id is also handed to open, though the rows below ignore
    // it and pass fixed arguments.
    const char *id;
    void (*open)(const char *id);
};

const genericMenuRow_t genericMenuRows[] = {
    { "vertrail", [](const char *) { UI_VertrailMenu(); } },
    { "lumidrome", [](const char *) { UI_LumidromeMenu(0); } },
    { "transporter", [](const char *) { UI_TransporterMenu(); } },
    { "dravexgame", [](const char *) { UI_DravexGameMenu(); } },
    { "tactical", [](const char *) { UI_TacticalMenu(); } },
    { "engineeringStatus", [](const char *) { UI_EngineeringStatusMenu(); } },
    { "navigation", [](const char *) { UI_NavigationMenu(); } },
    { "astrometrics", [](const char *) { UI_LibraryAccessMenu(1); } },
    { "library", [](const char *) { UI_LibraryAccessMenu(0); } },
    { "diseaselibrary", [](const char *) { UI_LogMenu("tavl8", 1); } },
    { "shootingrange", [](const char *) { UI_LogMenu("tavl9", 1); } },
    { "weaponlibrary", [](const char *) { UI_LogMenu("tavl10", 1); } },
    { "cargo", [](const char *) { UI_LogMenu("tavl11", 1); } },
    { "engineeringdata", [](const char *) { UI_LogMenu("tavl12", 1); } },
};

// The game is paused only once a match is found, so an unknown id opens nothing and leaves the
// game running. "tavl8" goes to UI_TavlMenu by its prefix, while "diseaselibrary" reaches
// UI_LogMenu with "tavl8" through the table.
void UI_OpenGenericMenu(const char *id) {
    // The two prefix rows compare exactly; no later row can match such an id.
    if (!strncmp(id, "tavl", 4)) {
        UI_Pause();
        UI_TavlMenu(id);
        return;
    }
    if (!strncmp(id, "log", 3)) {
        UI_Pause();
        UI_LogMenu(id, 0);
        return;
    }
    for (const genericMenuRow_t &row : genericMenuRows) {
        if (!Q_stricmp(id, row.id)) {
            UI_Pause();
            row.open(id);
            return;
        }
    }
}

// The tour dialog needs both the variable at 1 and lumidromeVariant clear; otherwise the ordinary
// load menu opens. UI_TeamOrdersCommand makes the same choice for saving.
void UI_LevelSelectCommand() {
    if (ui.CvarFloatValue("cg_virtualHalvern") == 1 && !uis.lumidromeVariant) {
        UI_ShowCursor();
        UI_TourLoadDialog();
    } else {
        UI_LoadMenuFromConsole();
    }
}

// Opens a save screen, whatever the name suggests. If the game refuses, it prints text 1072, or an
// empty string in its place so that %s never gets a null pointer.
void UI_TeamOrdersCommand() {
    if (!ui.GameAllowsAction(0, "")) {
        UI_Printf("^1%s\n", UI_NormalText(1072) ? UI_NormalText(1072) : "");
        return;
    }
    ui.NotifyMenuOpen();
    if (ui.CvarFloatValue("cg_virtualHalvern") == 1 && !uis.lumidromeVariant) {
        UI_ShowCursor();
        UI_TourSaveDialog(2);
    } else {
        UI_SaveMenuFromConsole();
    }
}

void UI_CacheCommand() {
    UI_CacheFrameArt();
    UI_CacheCommonArt();
    UI_CacheMenus();
}

// Passes on the command word itself as the menu name, which lets three commands share this
// function. Both words are cut to 63 characters.
void UI_GenericMenuCommand() {
    char name[64], id[64];
    Q_strncpyz(name, UI_Argv(0), sizeof name);
    Q_strncpyz(id, UI_Argv(1), sizeof id);
    UI_SetActiveMenu(name, id);
}

struct uiCommandRow_t {
    const char *name;
    void (*run)();
};

// Searched from top to bottom by UI_RunCommand. The rows that open a menu directly skip the
// UI_Pause call that UI_OpenGenericMenu makes for the same screens.
const uiCommandRow_t uiCommands[] = {
    { "ui_cache", UI_CacheCommand },
    { "levelselect", UI_LevelSelectCommand },
    { "ui_teamOrders", UI_TeamOrdersCommand },
    { "ui_closingcredits", [] { UI_ClosingCredits(atoi(UI_Argv(1))); } },
    { "ui_astrometrics", [] { UI_LibraryAccessMenu(1); } },
    { "ui_vertrail", UI_VertrailMenu },
    { "ui_lumidrome", [] { UI_LumidromeMenu(0); } },
    { "ui_log", [] { UI_LogMenu(UI_Argv(1), 0); } },
    { "ui_tavl", [] { UI_TavlMenu(UI_Argv(1)); } },
    { "ui_navigation", UI_NavigationMenu },
    { "ui_transporter", UI_TransporterMenu },
    { "ui_library", [] { UI_LibraryAccessMenu(0); } },
    { "ui_dravexgame", UI_DravexGameMenu },
    { "ui_tactical", UI_TacticalMenu },
    { "ui_engineeringstatus", UI_EngineeringStatusMenu },
    { "ui_ops", UI_OpsMenu },
    { "ui_diseases", [] { UI_LogMenu("tavl8", 1); } },
    { "ui_shootingrange", [] { UI_LogMenu("tavl9", 1); } },
    { "ui_weaponlibrary", [] { UI_LogMenu("tavl10", 1); } },
    { "ui_cargo", [] { UI_LogMenu("tavl11", 1); } },
    { "ui_engineeringdata", [] { UI_LogMenu("tavl12", 1); } },
    { "genericmenu", UI_GenericMenuCommand },
    { "genericholomenu", UI_GenericMenuCommand },
    { "endholomenu", UI_GenericMenuCommand },
};

} // namespace

// A menu can be on the stack only once. With A, B and C open, pushing B cuts the stack back to A
// and puts B on top again, so C is dropped.
void UI_PushMenu(menu_t *menu) {
    int i;
    for (i = 0; i < uis.menusp; i++) {
        if (uis.stack[i] == menu) {
            uis.menusp = i;
            break;
        }
    }
    // The first test holds in both cases, as cutting back also makes the two equal. A menu that
    // was found lies below the limit, so only a new one can overflow.
    if (i == uis.menusp && uis.menusp >= MAX_MENU_DEPTH)
        UI_Errorf(ERR_FATAL, "UI_PushMenu: menu stack overflow");
    uis.stack[uis.menusp++] = menu;
    uis.activemenu = menu;

    menu->cursor = 0;
    menu->cursorPrev = 0;
    uis.enterSoundPending = 1;
    ui.SetInputFocus(KEYCATCH_UI);

    // Puts the cursor on the first item that can take the focus. With no such item, or no items at
    // all, it stays at 0.
    for (i = 0; i < menu->nitems; i++) {
        if (UI_ItemTakesFocus(menu->items[i])) {
            // From no item at all, so the first one hears MEV_GOTFOCUS.
            menu->cursor = -1;
            Menu_MoveCursorTo(menu, i);
            break;
        }
    }
    uis.firstDrawPending = 1;
}

// Returns to the menu below, whose cursor stays where it was. Taking off the last menu closes the
// whole UI, which also ends the pause; popping an empty stack is a fatal error.
void UI_PopMenu() {
    ui.PlayLocalSound(uis.outSound, UI_CHANNEL_KEYS);
    uis.menusp--;
    if (uis.menusp < 0)
        UI_Errorf(ERR_FATAL, "UI_PopMenu: menu stack underflow");
    if (uis.menusp == 0) {
        UI_CloseAllMenus();
        return;
    }
    uis.firstDrawPending = 1;
    uis.activemenu = uis.stack[uis.menusp - 1];
}

void UI_CloseAllMenus() {
    uis.menusp = 0;
    uis.activemenu = nullptr;
    // Clears only the UI's bit, so any other holder of the input focus keeps it.
    ui.SetInputFocus(ui.GetInputFocus() & ~KEYCATCH_UI);
    ui.ReleaseAllKeys();
    ui.AssignCvar("cl_paused", "0");
}

// A null name closes all menus, and an unknown one opens nothing. The game is asked first, with
// the id as it came in, so a refusal blocks even the closing.
void UI_SetActiveMenu(const char *menuName, const char *id) {
    if (!ui.GameAllowsAction(1, id))
        return;
    UI_CacheCommonArt();
    if (!menuName) {
        UI_CloseAllMenus();
        return;
    }
    // The comparisons below, strncmp among them, need a real string.
    if (!id)
        id = "";

    if (!Q_stricmp(menuName, "main")) {
        UI_MainMenu();
    } else if (!Q_stricmp(menuName, "ingame")) {
        // Set anew each time this menu is opened and kept afterwards: the load and save commands
        // read it later to choose their dialog.
        uis.lumidromeVariant = !Q_stricmp(id, "HOLO");
        UI_Pause();
        UI_InGameMenu();
    } else if (!Q_stricmp(menuName, "newgame")) {
        UI_NewGameMenu();
    } else if (!Q_stricmp(menuName, "genericholomenu")) {
        if (!Q_stricmp(id, "lumidrome")) {
            UI_Pause();
            UI_LumidromeMenu(1);
        }
    } else if (!Q_stricmp(menuName, "endholomenu")) {
        UI_Pause();
        UI_LumidromeMenu(2);
    } else if (!Q_stricmp(menuName, "genericmenu")) {
        UI_OpenGenericMenu(id);
    }
}

// Returns 1 if a row matched and ran. A command the game refuses gives 0, just like an unknown
// one. The generic menu commands are checked a second time in UI_SetActiveMenu, then with the id
// instead of the command.
int UI_RunCommand() {
    char command[MAX_STRING_CHARS];
    ui.ArgToBuffer(0, command, sizeof command);
    if (!ui.GameAllowsAction(1, command))
        return 0;
    UI_CacheCommonArt();
    for (const uiCommandRow_t &row : uiCommands) {
        if (!Q_stricmp(command, row.name)) {
            row.run();
            return 1;
        }
    }
    return 0;
}
