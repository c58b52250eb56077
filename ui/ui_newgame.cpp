// The new-game menu: difficulty and player character go straight into the cvars the game reads
// when the map starts, and one of two buttons starts the first mission or the tutorial.
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

namespace {

// Turns button presses into cvars and runs an animated warp core beside the buttons. Opening the
// page builds the buttons from a table, resets the animation, then marks the current character and
// difficulty as read from their cvars. After that a press on a choice writes its cvars at once and
// moves the blinking mark, while a start button closes the menus and issues a map command. The
// difficulty also sets the pulse speed, so the event handler and the draw hook share the core's
// state. Buttons must be set up before a mark is placed, because marking finds them by id.
enum {
    ID_EASIEST = 99, ID_EASY = 100, ID_MEDIUM = 101, ID_HARD = 102, ID_BACK = 103,
    ID_MALE = 104, ID_FEMALE = 105, ID_MISSION = 106, ID_TUTORIAL = 107,
    ITEM_COUNT = 9,
    PULSE_START_X = 147, PULSE_END_X = 296, PULSE_TICK_MS = 20,
};

struct newGameRow_t {
    int id, x, y, width, height;
    const char *picture;
    int buttonId, textY;
};

const newGameRow_t newGameRows[ITEM_COUNT] = {
    { ID_BACK, 482, 136, 130, 18, "menu/new/bar1.tga", 61, 1 },
    { ID_EASIEST, 95, 185, 130, 18, "menu/new/bar1.tga", 194, 1 },
    { ID_EASY, 95, 206, 130, 18, "menu/new/bar1.tga", 55, 1 },
    { ID_MEDIUM, 95, 227, 130, 18, "menu/new/bar1.tga", 56, 1 },
    { ID_HARD, 95, 248, 130, 18, "menu/new/bar1.tga", 57, 1 },
    { ID_MALE, 95, 359, 130, 18, "menu/new/bar1.tga", 58, 1 },
    { ID_FEMALE, 95, 335, 130, 18, "menu/new/bar1.tga", 59, 1 },
    { ID_MISSION, 482, 319, 130, 79, "menu/common/square.tga", 60, 56 },
    { ID_TUTORIAL, 482, 168, 130, 18, "menu/new/bar1.tga", 183, 1 },
};

// The difficulty buttons: the skill and handicap they write and the warp core's pulse step.
struct difficulty_t {
    int id, skill;
    const char *handicap;
    int pulseStep;
};

// The first two rows share skill 0 and differ only in handicap and pulse. The opening code picks
// rows by index, so their order matters.
const difficulty_t difficulties[] = {
    { ID_EASIEST, 0, "200", 1 },
    { ID_EASY, 0, "100", 2 },
    { ID_MEDIUM, 1, "100", 4 },
    { ID_HARD, 2, "100", 8 },
};

struct playerModel_t {
    const char *legs, *torso, *head, *sex;
};
const playerModel_t femaleModel = { "dravexfemale/default", "dravexfemale/default", "teovanna/default", "female" };
const playerModel_t maleModel = { "dravex/default", "dravex/default", "vessik/default", "male" };

const char *const newGamePictures[] = {
    "menu/common/warpcore2.tga",       "menu/common/corner_love.tga", "menu/common/corner_love_2.tga",
    "menu/common/corner_lr_8_130.tga", "menu/common/mon_bar.tga",     "menu/common/swoosh_topsmall.tga",
};

menu_t newGameMenu;
menuBitmap_t newGameItems[ITEM_COUNT];

// Times are in milliseconds on the uis.realtime clock. The draw hook advances this state, so
// nothing moves while the menu is not drawn.
struct warpCore_t {
    int pulseStep;
    int markerX;
    int lastTick;
    int flashUntil;                      // the core's flash shows until then
    float glow[2], glowTarget[2];        // the glow bars' heights and where they drift
    int numbersDue;                      // new numbers on the frame at or after this time
    int revealStep;                      // fields shown so far past the first, 0..5
    int nextRevealTime;
};
warpCore_t warpCore;

// The core's block of numbers: six columns of seven fields.
enum { CORE_COLUMNS = 6, CORE_ROWS = 7, CORE_REVEAL_STEPS = 5, CORE_REVEAL_MS = 50, CORE_REST_MS = 6000,
       CORE_FLASH_MS = 150 };
menuGraphic_t coreNumbers[CORE_COLUMNS * CORE_ROWS];

// Fields are stored column by column: column 2, row 3 is index 2 * 7 + 3 = 17. Only row 0 starts
// visible; the others get kind 0 and wait for the reveal steps. About one field in eight is
// bright.
void NewCoreNumbers() {
    for (int c = 0; c < CORE_COLUMNS; c++)
        for (int r = 0; r < CORE_ROWS; r++) {
            menuGraphic_t &n = coreNumbers[c * CORE_ROWS + r];
            n = menuGraphic_t{ r == 0 ? MG_NUMBER : 0, 0, 444 + 28 * c, 190 + 14 * r, 6, 10, nullptr, 0, 0, 0, 3,
                               UI_RandomNumberOfDigits(3, rand()), 0, TS_TINYFONT,
                               (rand() & 7) == 0 ? CT_LTGOLD1 : CT_DKGOLD1, 0, 0, 0 };
        }
    warpCore.revealStep = 0;
    warpCore.nextRevealTime = uis.realtime;
    // The largest int parks the next renewal until the reveal is finished and sets a real time.
    warpCore.numbersDue = 0x7fffffff;
}

// A cycle has two phases: rows appear at least 50 ms apart, then the full block rests for 6000 ms
// before new numbers replace it.
void CoreNumberStep() {
    if (uis.realtime >= warpCore.numbersDue) {
        NewCoreNumbers();
        return;
    }
    if (warpCore.revealStep >= CORE_REVEAL_STEPS || uis.realtime < warpCore.nextRevealTime)
        return;
    // Row 0 is already showing, so the step is raised first and the first reveal turns on row 1 in
    // all six columns.
    warpCore.revealStep++;
    for (int c = 0; c < CORE_COLUMNS; c++)
        coreNumbers[c * CORE_ROWS + warpCore.revealStep].kind = MG_NUMBER;
    ui.PlayLocalSound(uis.extraSounds[1], UI_CHANNEL_TYPING);
    warpCore.nextRevealTime = uis.realtime + CORE_REVEAL_MS;
    if (warpCore.revealStep == CORE_REVEAL_STEPS)
        warpCore.numbersDue = uis.realtime + CORE_REST_MS;
}

// Exactly one item of the group [first, last] is marked: it blinks and is drawn bright.
void MarkInGroup(int first, int last, int marked) {
    for (menuBitmap_t &item : newGameItems) {
        // Membership is a plain id range, so a group's ids must be consecutive with no foreign id
        // between them: 99 to 102 for difficulty, 104 and 105 for the character.
        const int id = item.generic.id;
        if (id < first || id > last)
            continue;
        if (id == marked) {
            item.generic.flags |= MIF_BLINK;
            item.textColor = CT_WHITE;
        } else {
            item.generic.flags &= ~MIF_BLINK;
            item.textColor = CT_BLACK;
        }
    }
}

void MarkDifficulty(const difficulty_t &d) {
    MarkInGroup(ID_EASIEST, ID_HARD, d.id);
    warpCore.pulseStep = d.pulseStep;
}

void StartGame(const char *command) {
    UI_CloseAllMenus();
    // Starting a game always leaves the ship tour.
    ui.SetCvarNumber("cg_virtualHalvern", 0);
    ui.RunCommandText(2, command);
}

// The steps in use map as 1 and 2 to the low sound, 4 to the middle one and 8 to the high one.
int ThrobSound(int step) {
    if (step >= 8)
        return ui.RegisterSfx("sound/interface/warpthrobhi.wav");
    if (step >= 4)
        return ui.RegisterSfx("sound/interface/warpthrobmed.wav");
    return ui.RegisterSfx("sound/interface/warpthrob.wav");
}

void DrawWarpCore() {
    // At most one tick runs per frame, so a slow frame delays the pulse instead of making it jump.
    if (uis.realtime - warpCore.lastTick >= PULSE_TICK_MS) {
        warpCore.lastTick = uis.realtime;
        // The step sets the length of a pass from 147 to beyond 296: step 1 needs 150 ticks, about
        // 3 seconds, while step 8 needs 19, about 0.4 seconds.
        warpCore.markerX += warpCore.pulseStep;
        if (warpCore.markerX > PULSE_END_X) {
            warpCore.markerX = PULSE_START_X;
            warpCore.flashUntil = uis.realtime + CORE_FLASH_MS;
            // New heights lie between 20 and 119.
            for (float &target : warpCore.glowTarget)
                target = float(20 + rand() % 100);
            ui.PlayLocalSound(ThrobSound(warpCore.pulseStep), UI_CHANNEL_KEYS);
        }
        // Each tick covers a tenth of the remaining distance, so a bar at 40 heading for 100 goes
        // to 46, then 51.4, and slows as it gets near.
        for (int i = 0; i < 2; i++)
            warpCore.glow[i] += (warpCore.glowTarget[i] - warpCore.glow[i]) * 0.1f;
    }
    // The side pictures and the glow bars beside the core.
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    UI_DrawNamedPic(268, 167, 32, 256, "menu/common/swoosh_topsmall.tga");
    UI_DrawNamedPic(460, 167, -32, 256, "menu/common/swoosh_topsmall.tga");
    ui.SetDrawColor(nullptr);
    // The bars stand on y 420 and grow upward, so the height is also taken off the top edge.
    UI_FillRect(288, 420 - warpCore.glow[0], 8, warpCore.glow[0], menuColors[CT_LTBLUE1]);
    UI_FillRect(432, 420 - warpCore.glow[1], 8, warpCore.glow[1], menuColors[CT_LTBLUE1]);
    UI_DrawNamedPic(300, 167, 128, 256, "menu/common/warpcore2.tga");
    // The half-transparent white goes over the core picture, so it must be drawn after it.
    if (uis.realtime < warpCore.flashUntil) {
        const vec4_t flash = { 1, 1, 1, 0.5f };
        UI_FillRect(300, 167, 128, 256, flash);
    }
    ui.SetDrawColor(menuColors[CT_LTGOLD1]);
    UI_DrawNamedPic(float(warpCore.markerX), 290, 8, 8, "menu/common/mon_bar.tga");
    ui.SetDrawColor(nullptr);
    CoreNumberStep();
    UI_DrawGraphicsList(coreNumbers, CORE_COLUMNS * CORE_ROWS);
}

void Tiny(int x, int y, const char *text) { UI_DrawText(x, y, text, TS_TINYFONT | TS_RIGHT, menuColors[CT_BLACK]); }

void UI_NewGameMenu_Draw(menu_t *menu) {
    UI_MenuFrame(menu);
    ui.SetDrawColor(menuColors[CT_DKPURPLE1]);
    UI_DrawNamedPic(30, 203, 128, 64, "menu/common/corner_love.tga");
    ui.SetDrawColor(nullptr);
    static const struct { int y; const char *text; } labels[] = {
        { 66, "4-991" }, { 84, "207" }, { 188, "56-0012" }, { 395, "3381" },
    };
    for (const auto &l : labels)
        Tiny(74, l.y, l.text);
    DrawWarpCore();
    Menu_DrawDefault(menu);
}

} // namespace

void UI_NewGameMenu_Cache() {
    for (const char *picture : newGamePictures)
        ui.LoadShaderNoMip(picture);
    ui.RegisterSfx("sound/interface/warpcore.wav");
    ui.RegisterSfx("sound/interface/warpthrob.wav");
    ui.RegisterSfx("sound/interface/warpthrobmed.wav");
    ui.RegisterSfx("sound/interface/warpthrobhi.wav");
}

// Besides the three model cvars this writes "sex", which the menu reads on its next opening to
// decide which character to mark.
void UI_SetPlayerModel(int male) {
    const playerModel_t &m = male ? maleModel : femaleModel;
    ui.AssignCvar("legsmodel", m.legs);
    ui.AssignCvar("torsomodel", m.torso);
    ui.AssignCvar("headmodel", m.head);
    ui.AssignCvar("sex", m.sex);
}

void UI_NewGameMenu() {
    UI_NewGameMenu_Cache();
    UI_SetUpPage(newGameMenu, 7, 292, UI_NewGameMenu_Draw,
                 [](int key) { return Menu_HandleKeyDefault(&newGameMenu, key); });
    // This follows the page setup so that the value set here is the one that holds.
    newGameMenu.wrapAround = 0;
    for (int i = 0; i < ITEM_COUNT; i++) {
        const newGameRow_t &row = newGameRows[i];
        menuBitmap_t &item = newGameItems[i];
        UI_SetUpButton(item, row.id, row.x, row.y, row.width, row.height, row.picture, row.buttonId,
                       UI_NewGameMenuEvent);
        // The table's value replaces whatever the shared setup chose; the tall mission button
        // needs 56 where the others use 1.
        item.textY = row.textY;
        Menu_AddItem(&newGameMenu, &item);
    }

    // This reset must come before the difficulty is marked, because marking stores the pulse step
    // and the 2 given here would overwrite it.
    warpCore = warpCore_t{ 2, PULSE_START_X, uis.realtime, 0, { 40, 40 }, { 40, 40 }, 0, 0, 0 };
    // New numbers on the first frame after opening.
    warpCore.numbersDue = uis.realtime;

    // Any value other than "female", in either case, counts as male. The model cvars are then
    // written again, so merely opening the menu makes them match the sex.
    const bool female = !Q_stricmp(UI_CvarString("sex"), "female");
    UI_SetPlayerModel(female ? 0 : 1);
    MarkInGroup(ID_MALE, ID_FEMALE, female ? ID_FEMALE : ID_MALE);

    // The easiest level is never marked on opening: skill 0 reads back as the plain easy level.
    const int skill = int(ui.CvarFloatValue("g_spskill"));
    // Only the mark and the pulse are set here; the skill and handicap cvars stay as they are. Any
    // skill other than 0 or 1 marks the hard level.
    MarkDifficulty(skill == 0 ? difficulties[1] : skill == 1 ? difficulties[2] : difficulties[3]);

    UI_PushMenu(&newGameMenu);
}

void UI_NewGameMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    // Difficulty ids are handled through their table, and the return keeps them out of the switch
    // below.
    for (const difficulty_t &d : difficulties) {
        if (item->id == d.id) {
            ui.SetCvarNumber("g_spskill", float(d.skill));
            ui.AssignCvar("handicap", d.handicap);
            MarkDifficulty(d);
            return;
        }
    }
    switch (item->id) {
    case ID_BACK: UI_PopMenu(); break;
    case ID_MALE: MarkInGroup(ID_MALE, ID_FEMALE, ID_MALE); UI_SetPlayerModel(1); break;
    case ID_FEMALE: MarkInGroup(ID_MALE, ID_FEMALE, ID_FEMALE); UI_SetPlayerModel(0); break;
    case ID_MISSION: StartGame("map ombrix1\n"); break;
    case ID_TUTORIAL: StartGame("map tutorial\n"); break;
    default: break;
    }
}
