// The lumidrome program console: the player picks a program, may change the difficulty, and runs
// it. Modes 1 and 2 are the variant opened from inside a program: each program queues its variant
// command and a return button takes the exit button's place.
#include "ui/ui_console.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"

namespace {

// Runs the program console from one static menu that is rebuilt at each opening. UI_LumidromeMenu
// stores the mode, loads the art and the program data, and only then builds the items, because a
// program without a label gets no button. Clicking a program merely records it in lm.chosen and
// enables the run button; the run button closes the menus and queues the command. The draw
// function puts numbers, caps and arrows around the same items, so it depends on the added, chosen
// and mode values left by the build and the clicks.
enum {
    ID_EXIT = 10, ID_PROGRAM0 = 11, ID_LEAVE = 27, ID_SKILL0 = 40, ID_RETURN = 44, ID_RUN = 100,
    SKILL_BUTTONS = 4,
};

struct lumidromeMenu_t {
    menu_t menu;
    menuBitmap_t skills[SKILL_BUTTONS], back, leave, exit, run;
    menuBitmap_t programs[LUMIDROME_PROGRAMS];
    // False for a program with an empty label; its button is not in the menu and its number is not
    // drawn.
    bool added[LUMIDROME_PROGRAMS];
    int mode, variant;
    int programCount;
    // Index into lumidromePrograms, or -1 while nothing is picked.
    int chosen;
    int capShader, cornerLower60, cornerUpper30, cornerLower30;
} lm;

// Changes the blink bit alone, so the focus highlight the button was built with stays. One button
// is marked at a time.
void MarkSkill(int id) {
    for (int k = 0; k < SKILL_BUTTONS; k++) {
        menuBitmap_t &b = lm.skills[k];
        if (b.generic.id == id) {
            b.generic.flags |= MIF_BLINK;
            b.textColor = CT_WHITE;
        } else {
            b.generic.flags &= ~MIF_BLINK;
            b.textColor = CT_BLACK;
        }
    }
}

// The first two buttons share skill 0 and differ in the handicap, 200 against 100, so the two
// variables are written together.
void SetSkill(int skill, const char *handicap, int id) {
    ui.SetCvarNumber("g_spskill", float(skill));
    ui.AssignCvar("handicap", handicap);
    MarkSkill(id);
}

void UI_LumidromeMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    switch (id) {
    case ID_EXIT:
    case ID_LEAVE: UI_PopMenu(); return;
    case ID_SKILL0: SetSkill(0, "200", id); return;
    case ID_SKILL0 + 1: SetSkill(0, "100", id); return;
    case ID_SKILL0 + 2: SetSkill(1, "100", id); return;
    case ID_SKILL0 + 3: SetSkill(2, "100", id); return;
    case ID_RETURN:
        UI_CloseAllMenus();
        Console_QueueCommand(lumidromeReturn.command);
        return;
    case ID_RUN: {
        if (lm.chosen < 0)
            return;
        const lumidromeProgram_t &program = lumidromePrograms[lm.chosen];
        const char *command = lm.variant ? program.variantCommand : program.command;
        // Tested before the menus close, so a program with no command for this variant leaves the
        // console open.
        if (!command[0])
            return;
        UI_CloseAllMenus();
        Console_QueueCommand(command);
        return;
    }
    default: break;
    }
    // The fixed ids are handled first, so the program ids must stay below ID_LEAVE. From 11 up to
    // 26 there is room for 16 programs; a seventeenth would get 27 and act as the leave button.
    if (id >= ID_PROGRAM0 && id < ID_PROGRAM0 + int(LUMIDROME_PROGRAMS)) {
        // The old choice turns black before the new one turns gold, so clicking the same program
        // twice leaves it gold.
        if (lm.chosen >= 0)
            lm.programs[lm.chosen].textColor = CT_BLACK;
        // Replaces the MIF_GRAYED set by BuildItems, which is what makes the run button usable
        // after the first choice.
        lm.run.generic.flags = MIF_HIGHLIGHT_IF_FOCUS;
        lm.chosen = id - ID_PROGRAM0;
        lm.programs[lm.chosen].textColor = CT_LTGOLD1;
    }
}

// Escape does nothing here; the right mouse button still leaves.
int UI_LumidromeMenuKey(int key) {
    // The result is a sound for UI_KeyPress to play; 0 plays none.
    if (key == K_ESCAPE)
        return 0;
    return Menu_HandleKeyDefault(&lm.menu, key);
}

void UI_LumidromeMenu_Status(menuItem_t *item) {
    const int i = item->id - ID_PROGRAM0;
    if (i >= 0 && i < LUMIDROME_PROGRAMS)
        Console_DrawLabelStatus(lumidromePrograms[i].label, lumidromePrograms[i].description);
}

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT, menuColors[CT_BLACK]); }

void UI_LumidromeMenu_Draw(menu_t *menu) {
    UI_FillRect(30, 24, 200, 32, menuColors[CT_LTBROWN1]);
    UI_FillRect(30, 60, 20, 300, menuColors[CT_LTBLUE1]);
    UI_FillRect(390, 72, 40, 260, menuColors[CT_DKPURPLE1]);
    UI_FillRect(230, 376, 360, 18, menuColors[CT_LTBROWN1]);
    // The corner pictures take their tint from the current draw colour, which is reset after them
    // so that it does not colour later pictures.
    ui.SetDrawColor(menuColors[CT_LTBLUE1]);
    UI_DrawHandlePic(30, 360, 128, 64, lm.cornerLower60);
    UI_DrawHandlePic(430, 24, 128, 64, lm.cornerUpper30);
    UI_DrawHandlePic(390, 334, 128, 64, lm.cornerLower30);
    ui.SetDrawColor(nullptr);
    UI_DrawText(40, 24, UI_NormalText(1040) ? UI_NormalText(1040) : "", TS_BIGFONT, menuColors[CT_WHITE]);
    Tiny(393, 75, "721");
    Tiny(393, 342, "929");
    Tiny(234, 378, "1021");
    for (int i = 0; i < LUMIDROME_PROGRAMS; i++)
        if (lm.added[i])
            Console_DrawNumberAndCap(&lm.programs[i], i + 1, lm.chosen == i, lm.capShader);
    Console_DrawArrowBeside(&lm.run, lm.exit.color);
    // Drawn in the variant as well, since the return button occupies the exit button's place.
    Console_DrawArrowBeside(&lm.exit, lm.exit.color);
    // Mode 2 shows the flag of the leave button cleared too, although the button was never added,
    // so the mode must be tested as well.
    if (!(lm.leave.generic.flags & MIF_HIDDEN) && lm.mode != 2)
        Console_DrawArrowBeside(&lm.leave, lm.exit.color);
    Menu_DrawDefault(menu);
}

void BuildItems() {
    Console_ResetMenu(&lm.menu, UI_LumidromeMenu_Draw, UI_LumidromeMenuKey);
    lm.programCount = LUMIDROME_PROGRAMS;
    lm.chosen = -1;
    static const int skillTexts[SKILL_BUTTONS] = { 194, 55, 56, 57 };
    for (int k = 0; k < SKILL_BUTTONS; k++)
        Console_SetButton(&lm.skills[k], ID_SKILL0 + k, 450, 52 + 28 * k, 130, 18, "menu/new/bar1.tga", CT_DKPURPLE1,
                          CT_LTPURPLE1, skillTexts[k], 5, 1, MIF_HIGHLIGHT_IF_FOCUS, UI_LumidromeMenuEvent);
    // The return and exit buttons have the same rectangle. The return button starts hidden and is
    // uncovered for the variant, where the exit button is not added.
    Console_SetButton(&lm.back, ID_RETURN, 480, 310, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 240, 5, 6,
                      MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LumidromeMenuEvent);
    Console_SetButton(&lm.leave, ID_LEAVE, 180, 344, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 239, 5,
                      6, MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LumidromeMenuEvent);
    Console_SetButton(&lm.exit, ID_EXIT, 480, 310, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 206, 5, 6,
                      MIF_HIGHLIGHT_IF_FOCUS, UI_LumidromeMenuEvent);
    Console_SetButton(&lm.run, ID_RUN, 480, 276, 110, 24, "menu/new/bar1.tga", CT_DKORANGE, CT_LTORANGE, 205, 5, 6,
                      MIF_GRAYED, UI_LumidromeMenuEvent);
    for (menuBitmap_t &b : lm.skills)
        Menu_AddItem(&lm.menu, &b);
    Menu_AddItem(&lm.menu, &lm.back);
    if (lm.mode != 2)
        Menu_AddItem(&lm.menu, &lm.leave);
    if (!lm.variant)
        Menu_AddItem(&lm.menu, &lm.exit);
    Menu_AddItem(&lm.menu, &lm.run);
    for (int i = 0; i < lm.programCount; i++) {
        menuBitmap_t &b = lm.programs[i];
        // Two columns: the first eight programs run down from y 72, the rest from y 80. Program 7
        // lands at 65, 310 and program 8 at 255, 80.
        const int x = i < 8 ? 65 : 255, y = i < 8 ? 72 + 34 * i : 80 + 34 * (i - 8);
        Console_SetButton(&b, ID_PROGRAM0 + i, x, y, 110, 24, "menu/new/bar1.tga", CT_DKBLUE3, CT_LTBLUE3, 204, 5, 12,
                          MIF_HIGHLIGHT_IF_FOCUS, UI_LumidromeMenuEvent);
        b.textStyle = TS_TINYFONT;
        b.generic.statusbar = UI_LumidromeMenu_Status;
        // Needs the parsed program data, so the parse has to come before this function.
        lm.added[i] = lumidromePrograms[i].label[0] != '\0';
        if (lm.added[i])
            Menu_AddItem(&lm.menu, &b);
    }
    if (lm.variant) {
        lm.back.generic.flags &= ~MIF_HIDDEN;
        lm.leave.generic.flags &= ~MIF_HIDDEN;
    }
    const int skill = int(ui.CvarFloatValue("g_spskill"));
    // Comes after the buttons are set up because it alters their flags and text colour. A
    // g_spskill of 1 marks id 42; values other than 0 and 1 mark id 43.
    MarkSkill(skill == 0 ? ID_SKILL0 + 1 : skill == 1 ? ID_SKILL0 + 2 : ID_SKILL0 + 3);
}

} // namespace

void UI_LumidromeMenu_Cache() {
    lm.capShader = ui.LoadShaderNoMip("menu/common/halfroundl_24.tga");
    lm.cornerLower60 = ui.LoadShaderNoMip("menu/common/corner_ll_12_60.tga");
    lm.cornerUpper30 = ui.LoadShaderNoMip("menu/common/corner_ur_24_30.tga");
    lm.cornerLower30 = ui.LoadShaderNoMip("menu/common/corner_ll_12_30.tga");
    UI_LoadLumidromeFile();
}

// Loads first and parses second; the load is the last step of the cache function.
void UI_ParseLumidromeData() {
    UI_LumidromeMenu_Cache();
    UI_ParseLumidromeFile();
}

void UI_LumidromeMenu(int mode) {
    Console_BeginOpening();
    // Set before BuildItems, which picks the buttons by it, and read again when the run button
    // chooses between the two commands.
    lm.variant = mode == 1 || mode == 2;
    lm.mode = mode;
    UI_ParseLumidromeData();
    BuildItems();
    Console_Push(&lm.menu);
}
