// The ship tour: the menu that starts or continues it, with its cycling topic pictures, and the
// dialogs through which saving, loading and leaving go while the tour runs. The tour's progress
// is the save "virtual"; the levels it visits keep their own saves in "saves/hub/tour".
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_items.h"
#include "ui/ui_saveload.h"
#include "ui/ui_text.h"

#include <cstring>
#include <initializer_list>

namespace {

// Topic k has button id ID_TOPIC_FIRST + k, so 220 to 225 must span exactly TOPIC_COUNT ids. The
// lumidrome topic has to stay the last one: the five topics before it have one picture each and it
// has four, which makes the nine of TOPIC_PICTURES.
enum {
    ID_BACK = 103, ID_MALE = 104, ID_FEMALE = 105, ID_NEW_TOUR = 106, ID_CONTINUE = 204,
    ID_TOPIC_FIRST = 220, ID_TOPIC_LAST = 225,
    ID_YES = 8, ID_NO = 9,
    TOPIC_COUNT = 6, LUMIDROME_TOPIC = 5, LUMIDROME_PICTURES = 4,
    TOPIC_PICTURES = 9,
    TOPIC_HOLD_MS = 4000, LUMIDROME_HOLD_MS = 1000,
    TOPIC_TEXT = CT_DKGOLD1, CURRENT_TOPIC_TEXT = CT_LTGOLD1,
    // "wipe hub/tour/<name>\n": room for the longest name a save can have, so every level save
    // of the old tour is removed by a whole command.
    WIPE_COMMAND_BUFFER = 16 + SAVE_NAME_MAX,
};

// Used only to ask whether the save exists. The save and load commands below spell the same name
// out in their own strings, so a rename has to change them as well.
const char *const TOUR_SAVE = "virtual";
// The folder as the file listing needs it; the wipe command names the same place as "hub/tour",
// without "saves/".
const char *const TOUR_FOLDER = "saves/hub/tour";

// The picture of each topic, the lumidrome topic's four following one another.
const char *const topicPictures[TOPIC_PICTURES] = {
    "menu/special/hvt_bridge.tga",     "menu/special/hvt_explore.tga",    "menu/special/hvt_astrometric.tga",
    "menu/special/hvt_shuttle.tga",    "menu/special/hvt_secrets.tga",    "menu/special/hvt_lumidrome1.tga",
    "menu/special/hvt_lumidrome2.tga", "menu/special/hvt_lumidrome3.tga", "menu/special/hvt_lumidrome4.tga",
};
// Indexed by topic, in step with topicPictures. The last two numbers are out of sequence on
// purpose of that order: topic 4 takes text 246 and the lumidrome topic takes 245.
const int topicButtonTexts[TOPIC_COUNT] = { 241, 242, 243, 244, 246, 245 };

menu_t tourMenu;
menuBitmap_t backButton, maleButton, femaleButton, newTourButton, continueButton;
menuBitmap_t topicButtons[TOPIC_COUNT];

// Two timer records (the next change, the current topic), then the pictures.
constexpr int GRAPHIC_NEXT_CHANGE = 0, GRAPHIC_TOPIC = 1, GRAPHIC_FIRST_PICTURE = 2;
// The first two records serve as storage through their field a: record 0 holds the time of the
// next change, record 1 the current topic. The nine pictures follow, for 11 records in all.
menuGraphic_t tourGraphics[GRAPHIC_FIRST_PICTURE + TOPIC_PICTURES];
int lumidromePicture;   // 0..3 while the lumidrome topic is current

// Maps a topic to its record: topic 3 gives 2 + 3 = 5, and the lumidrome topic with sub 2 gives 2
// + 5 + 2 = 9. For the other topics sub is ignored.
int PictureOf(int topic, int sub) { return GRAPHIC_FIRST_PICTURE + (topic < LUMIDROME_TOPIC ? topic : LUMIDROME_TOPIC + sub); }
int CurrentTopic() { return tourGraphics[GRAPHIC_TOPIC].a; }

// Hiding only sets the kind to 0; position and shader stay in the record, so showing it again
// needs no reload.
void ShowPicture(int topic, int sub, bool shown) { tourGraphics[PictureOf(topic, sub)].kind = shown ? MG_PICTURE : 0; }

// Works from the current topic and lumidromePicture, so it must run before EnterTopic overwrites
// them; otherwise the old picture would stay on screen and its button would stay lit.
void LeaveTopic() {
    const int t = CurrentTopic();
    topicButtons[t].textColor = TOPIC_TEXT;
    ShowPicture(t, lumidromePicture, false);
}

// Makes a topic current and restarts its hold time from now. It does not hide the previous
// picture; that is the caller's job through LeaveTopic.
void EnterTopic(int topic, int sub, int holdMs) {
    tourGraphics[GRAPHIC_TOPIC].a = topic;
    lumidromePicture = sub;
    topicButtons[topic].textColor = CURRENT_TOPIC_TEXT;
    ShowPicture(topic, sub, true);
    tourGraphics[GRAPHIC_NEXT_CHANGE].a = uis.realtime + holdMs;
}

// Changes only how the two buttons look: the marked one blinks in white, the other is steady in
// black. The model itself is set by UI_SetPlayerModel, which callers pair with this.
void MarkCharacter(int marked) {
    for (menuBitmap_t *b : { &maleButton, &femaleButton }) {
        if (b->generic.id == marked) {
            b->generic.flags |= MIF_BLINK;
            b->textColor = CT_WHITE;
        } else {
            b->generic.flags &= ~MIF_BLINK;
            b->textColor = CT_BLACK;
        }
    }
}

// Runs once per drawn frame and takes at most one step. A full round lasts about 24 seconds: five
// topics of 4 seconds, then four lumidrome pictures of 1 second each. The next hold counts from
// the frame that made the change, so a slow frame delays the round instead of skipping pictures.
void CycleTopic() {
    if (uis.realtime <= tourGraphics[GRAPHIC_NEXT_CHANGE].a)
        return;
    // Copied now because EnterTopic replaces both values.
    const int t = CurrentTopic(), f = lumidromePicture;
    LeaveTopic();
    if (t == LUMIDROME_TOPIC - 1) {
        EnterTopic(LUMIDROME_TOPIC, 0, LUMIDROME_HOLD_MS);
    } else if (t == LUMIDROME_TOPIC && f < LUMIDROME_PICTURES - 1) {
        EnterTopic(LUMIDROME_TOPIC, f + 1, LUMIDROME_HOLD_MS);
    } else {
        // Reached from topics 0 to 3 and from the last lumidrome picture, which wraps to topic 0.
        // Only these changes play the sound; entering the lumidrome topic and stepping through its
        // pictures is silent.
        EnterTopic(t == LUMIDROME_TOPIC ? 0 : t + 1, 0, TOPIC_HOLD_MS);
        ui.PlayLocalSound(ui.RegisterSfx("sound/interface/button3.wav"), UI_CHANNEL_KEYS);
    }
}

void TourMenu_Draw(menu_t *menu) {
    const float *frame = menuColors[CT_DKPURPLE2];
    UI_FillRect(30, 24, 47, 54, frame);
    UI_FillRect(30, 81, 47, 34, menuColors[CT_DKPURPLE3]);
    UI_FillRect(96, 136, 383, 7, menuColors[CT_LTBROWN1]);
    UI_FillRect(30, 147, 47, 243, menuColors[CT_DKBROWN1]);
    UI_FillRect(96, 438, 268, 18, menuColors[CT_LTBROWN1]);
    ui.SetDrawColor(menuColors[CT_DKPURPLE3]);
    UI_DrawNamedPic(30, 115, 128, 64, "menu/common/corner_ll_4_8.tga");
    UI_DrawNamedPic(30, 392, 128, 64, "menu/common/corner_ll_18_18.tga");
    UI_DrawNamedPic(78, 226, 32, 32, "menu/common/corner_ul_8_18.tga");
    ui.SetDrawColor(menuColors[CT_WHITE]);
    UI_DrawNamedPic(-315, 70, -924, 231, "menu/special/hvn_1.tga");
    ui.SetDrawColor(nullptr);
    UI_DrawText(604, 24, UI_NormalText(1063), TS_BIGFONT | TS_RIGHT, menuColors[CT_LTORANGE]);
    UI_DrawText(611, 440, UI_NormalText(1064), TS_SMALLFONT | TS_RIGHT, menuColors[CT_LTORANGE]);
    UI_DrawText(330, 347, UI_NormalText(294), TS_SMALLFONT, menuColors[CT_LTGOLD1]);

    // Before the list is drawn, so a change of picture is visible in this same frame.
    CycleTopic();
    UI_DrawGraphicsList(tourGraphics, int(sizeof tourGraphics / sizeof tourGraphics[0]));
    Menu_DrawDefault(menu);
}

// Resets every record, the two timer records included, so it has to come before the first
// EnterTopic.
void BuildTourGraphics() {
    for (menuGraphic_t &g : tourGraphics)
        g = menuGraphic_t{};
    for (int i = 0; i < TOPIC_PICTURES; i++) {
        menuGraphic_t &g = tourGraphics[GRAPHIC_FIRST_PICTURE + i];
        // All nine pictures share one place; LeaveTopic and EnterTopic see to it that one of them
        // shows at a time.
        g.x = 425;
        g.y = 200;
        g.width = 128;
        g.height = 128;
        g.text = topicPictures[i];
        g.color = CT_WHITE;
        g.shader = ui.LoadShaderNoMip(topicPictures[i]);
    }
}

// ---- the dialogs ----

enum dialogKind_t { DIALOG_TOUR_SAVE, DIALOG_TOUR_LOAD, DIALOG_NEW_TOUR, DIALOG_LEAVE };

// One centred line of a dialog: the number of its normal text and its height on the screen.
struct dialogText_t {
    int id, y;
};

struct dialogLayout_t {
    int titleId, footerId;
    dialogText_t texts[3];   // id 0 ends
    int yesText, noText;
};

// Indexed by dialogKind_t, so the rows must keep the order of that enum.
const dialogLayout_t dialogLayouts[] = {
    { 9, 366, { { 1065, 249 }, { 1066, 274 }, { 1067, 310 } }, 173, 172 },   // DIALOG_TOUR_SAVE
    { 9, 366, { { 1069, 274 }, { 0, 0 }, { 0, 0 } }, 173, 172 },             // DIALOG_TOUR_LOAD
    { 832, 832, { { 1058, 239 }, { 1059, 259 }, { 365, 289 } }, 248, 249 },  // DIALOG_NEW_TOUR
    { 9, 366, { { 374, 269 }, { 0, 0 }, { 0, 0 } }, 173, 172 },              // DIALOG_LEAVE
};

// The three tour dialogs share one record; the leave dialog has its own.
menu_t tourDialog, leaveDialog;
menuBitmap_t tourYes, tourNo, leaveYes, leaveNo, leaveBack;
// Tells the shared record's draw and event functions which dialog is open.
dialogKind_t tourDialogKind;
// What follows the save question: 0 disconnects, 1 opens the logout screen, anything else closes
// the menus.
int tourSaveMode;

// True only while the cvar is exactly 1 and the lumidrome variant is not running; this decides
// whether leaving asks about a save first.
bool InShipTour() { return ui.CvarFloatValue("cg_virtualHalvern") == 1 && !uis.lumidromeVariant; }

void Dialog_Draw(menu_t *menu, dialogKind_t kind) {
    UI_MenuFrame(menu);
    const float *frame = menuColors[CT_DKPURPLE3];
    ui.SetDrawColor(frame);
    UI_DrawNamedPic(160, 380, 128, 64, "menu/common/corner_ll_47_18.tga");
    ui.SetDrawColor(nullptr);
    UI_FillRect(160, 190, 47, 190, frame);
    UI_FillRect(160, 170, 370, 18, frame);
    UI_FillRect(210, 424, 320, 18, frame);
    for (const dialogText_t &t : dialogLayouts[kind].texts)
        if (t.id)
            UI_DrawText(345, t.y, UI_NormalText(t.id), TS_SMALLFONT | TS_CENTER, menuColors[CT_LTGOLD1]);
    Menu_DrawDefault(menu);
}

// Takes plain function pointers, so the lambdas passed in cannot capture anything and reach their
// menu and kind through namespace variables. The corner picture is loaded here because Dialog_Draw
// uses it for every kind.
void SetUpDialog(menu_t &menu, dialogKind_t kind, void (*draw)(menu_t *), int (*key)(int)) {
    ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
    UI_SetUpPage(menu, dialogLayouts[kind].titleId, dialogLayouts[kind].footerId, draw, key);
}

void SetUpAnswers(menu_t &menu, dialogKind_t kind, menuBitmap_t &yes, menuBitmap_t &no, menuEventFunc_t event) {
    UI_SetUpButton(yes, ID_YES, 215, 365, 103, 18, "menu/common/square.tga", dialogLayouts[kind].yesText, event);
    UI_SetUpButton(no, ID_NO, 371, 365, 103, 18, "menu/common/square.tga", dialogLayouts[kind].noText, event);
    Menu_AddItem(&menu, &yes);
    Menu_AddItem(&menu, &no);
}

void TourDialogEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const bool yes = item->id == ID_YES;
    switch (tourDialogKind) {
    case DIALOG_TOUR_SAVE:
        // The answer decides only whether to save. The step chosen by tourSaveMode follows either
        // way, so No in mode 0 still disconnects. The save command is issued ahead of that step.
        if (yes)
            ui.RunCommandText(2, "save virtual\n");
        if (tourSaveMode == 0)
            ui.RunCommandText(2, "disconnect\n");
        else if (tourSaveMode == 1)
            UI_OpenLogoutScreen();
        else
            UI_CloseAllMenus();
        break;
    case DIALOG_TOUR_LOAD:
        if (yes)
            ui.RunCommandText(2, "load virtual\n");
        else
            UI_CloseAllMenus();
        break;
    case DIALOG_NEW_TOUR:
        if (yes)
            UI_StartNewTour();
        else
            UI_PopMenu();
        break;
    default: break;
    }
}

void OpenTourDialog(dialogKind_t kind) {
    // Set before the menu is pushed, since both the draw lambda and TourDialogEvent read it.
    tourDialogKind = kind;
    SetUpDialog(tourDialog, kind, [](menu_t *m) { Dialog_Draw(m, tourDialogKind); },
                [](int key) { return Menu_HandleKeyDefault(&tourDialog, key); });
    // The record is reused by every opening, so the count restarts and the two answers do not pile
    // up behind older ones.
    tourDialog.nitems = 0;
    SetUpAnswers(tourDialog, kind, tourYes, tourNo, TourDialogEvent);
    UI_PushMenu(&tourDialog);
}

// Within the tour, Yes hands over to the save question in mode 0, where both answers end in a
// disconnect; elsewhere it disconnects at once.
void LeaveDialogEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    if (item->id == ID_YES) {
        if (InShipTour())
            UI_TourSaveDialog(0);
        else
            ui.RunCommandText(2, "disconnect\n");
    } else if (item->id == ID_NO) {
        UI_PopMenu();
    }
}

} // namespace

void UI_TourMenu_Cache() {
    for (const char *picture : { "menu/special/hvn_1.tga", "menu/common/corner_ll_4_8.tga", "menu/common/corner_ul_8_18.tga",
                                 "menu/common/corner_ll_18_18.tga", "menu/common/corner_ul_18_22" })
        ui.LoadShaderNoMip(picture);
    for (const char *picture : topicPictures)
        ui.LoadShaderNoMip(picture);
}

// Sets the page up in a fixed order: buttons, then picture records, then the first topic, and only
// then the push, so the first drawn frame finds everything in place.
void UI_TourMenu() {
    UI_TourMenu_Cache();
    // The page draws its own title.
    UI_SetUpPage(tourMenu, 0, 0, TourMenu_Draw, [](int key) { return Menu_HandleKeyDefault(&tourMenu, key); });

    UI_SetUpButton(backButton, ID_BACK, 99, 401, 130, 18, "menu/new/bar1.tga", 61, UI_NewGameMenuEvent);
    UI_SetUpButton(maleButton, ID_MALE, 338, 370, 130, 18, "menu/common/square.tga", 58, UI_TourMenuEvent);
    UI_SetUpButton(femaleButton, ID_FEMALE, 338, 395, 130, 18, "menu/common/square.tga", 59, UI_TourMenuEvent);
    UI_SetUpButton(newTourButton, ID_NEW_TOUR, 482, 345, 130, 79, "menu/common/square.tga", 60, UI_TourMenuEvent);
    newTourButton.textY = 56;
    UI_SetUpButton(continueButton, ID_CONTINUE, 99, 345, 130, 38, "menu/common/square.tga", 236, UI_TourMenuEvent);
    continueButton.textY = 6;
    // Without the tour's save there is nothing to continue, so the button is greyed.
    if (!ui.SaveExists(TOUR_SAVE))
        continueButton.generic.flags |= MIF_GRAYED;
    for (menuBitmap_t *b : { &backButton, &maleButton, &femaleButton, &newTourButton, &continueButton })
        Menu_AddItem(&tourMenu, b);
    for (int k = 0; k < TOPIC_COUNT; k++) {
        menuBitmap_t &b = topicButtons[k];
        const int text = topicButtonTexts[k];
        const char *label = UI_ButtonLabel(text);
        // The button is as wide as its label in the tiny font; a missing label gives width 0.
        // Topics are 14 units apart, from 236 for the first to 306 for the last.
        UI_SetUpButton(b, ID_TOPIC_FIRST + k, 99, 236 + 14 * k, label ? UI_TextWidth(label, TS_TINYFONT) : 0, 8,
                       "menu/common/square2.tga", text, UI_TourMenuEvent);
        b.textX = 2;
        b.textStyle = TS_TINYFONT;
        b.textColor = TOPIC_TEXT;
        b.textFocusColor = CT_WHITE;
        Menu_AddItem(&tourMenu, &b);
    }

    // Every opening starts the tour character as the male one.
    MarkCharacter(ID_MALE);
    // Model 1 goes with the male button and 0 with the female one, as in UI_TourMenuEvent.
    UI_SetPlayerModel(1);

    BuildTourGraphics();
    // After the loop above, which gives every topic button the plain colour, and after
    // BuildTourGraphics, which clears the timer records. No LeaveTopic is needed, as no picture is
    // showing yet.
    EnterTopic(0, 0, TOPIC_HOLD_MS);
    UI_PushMenu(&tourMenu);
}

void UI_TourMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    if (id >= ID_TOPIC_FIRST && id <= ID_TOPIC_LAST) {
        // Choosing the topic already on show is fine: it is left and entered again, which restarts
        // its hold, and the lumidrome topic goes back to its first picture.
        LeaveTopic();
        const int topic = id - ID_TOPIC_FIRST;
        EnterTopic(topic, 0, topic == LUMIDROME_TOPIC ? LUMIDROME_HOLD_MS : TOPIC_HOLD_MS);
        return;
    }
    switch (id) {
    case ID_BACK: UI_PopMenu(); break;
    case ID_MALE: MarkCharacter(ID_MALE); UI_SetPlayerModel(1); break;
    case ID_FEMALE: MarkCharacter(ID_FEMALE); UI_SetPlayerModel(0); break;
    case ID_NEW_TOUR:
        // An existing tour save brings up a question first; its Yes ends in the same
        // UI_StartNewTour.
        if (ui.SaveExists(TOUR_SAVE))
            UI_NewTourDialog();
        else
            UI_StartNewTour();
        break;
    case ID_CONTINUE:
        // 0 then 1, so the cvar changes value even when a tour ran before.
        ui.SetCvarNumber("cg_virtualHalvern", 0);
        ui.SetCvarNumber("cg_virtualHalvern", 1);
        ui.RunCommandText(2, "load virtual\n");
        break;
    default: break;
    }
}

// Closes the menus, issues one wipe command for each level save left by an earlier tour, then sets
// the tour cvar and starts the first map. The save "virtual" is not wiped here.
void UI_StartNewTour() {
    UI_CloseAllMenus();
    static char names[SAVE_FILE_NAMES];
    memset(names, 0, sizeof names);
    const int listed = ui.ListFiles(TOUR_FOLDER, ".sav", names, sizeof names);
    // The names lie one after another in the buffer, each with its own terminator, so the cursor
    // moves by length + 1. Both the count and the buffer's end bound the loop.
    const char *cursor = names, *end = names + sizeof names;
    for (int i = 0; i < listed && cursor < end; i++) {
        const char *listedName = cursor;
        const size_t length = strnlen(listedName, size_t(end - listedName));
        if (listedName + length >= end)
            break;   // a listing without its terminator ends here
        cursor += length + 1;
        char name[SAVE_NAME_MAX + 1] = {};
        // The length test comes first, so the pointer to the last four characters stays inside the
        // name. "deck02.sav" has length 10, and its first 6 characters are copied.
        const bool hasExtension = length > 4 && !Q_stricmp(listedName + length - 4, ".sav");
        if (hasExtension && length - 4 <= SAVE_NAME_MAX)
            memcpy(name, listedName, length - 4);
        // A name that is not plain could carry a second command into the queue; such a file is
        // left where it is.
        if (!UI_SaveNameOffered(name)) {
            UI_Printf("^3tour: the level save \"%s\" is not wiped: its name is refused\n", listedName);
            continue;
        }
        // The fixed 16 bytes are the 14 characters of "wipe hub/tour/", the line break and the
        // terminator; the rest is the name.
        char command[WIPE_COMMAND_BUFFER];
        Com_sprintf(command, sizeof command, "wipe hub/tour/%s\n", name);
        ui.RunCommandText(2, command);
    }
    ui.SetCvarNumber("cg_virtualHalvern", 0);
    ui.SetCvarNumber("cg_virtualHalvern", 1);
    // Issued after the wipes, so the old level saves are dealt with before the new tour's first
    // level is asked for.
    ui.RunCommandText(2, "map tour/deck02\n");
}

void UI_TourSaveDialog(int mode) {
    tourSaveMode = mode;
    OpenTourDialog(DIALOG_TOUR_SAVE);
}

void UI_TourLoadDialog() { OpenTourDialog(DIALOG_TOUR_LOAD); }

void UI_NewTourDialog() { OpenTourDialog(DIALOG_NEW_TOUR); }

// Uses its own menu record because its Yes can open the tour save dialog while this one is still
// on the menu stack; a shared record would be overwritten.
void UI_LeaveGameDialog() {
    SetUpDialog(leaveDialog, DIALOG_LEAVE, [](menu_t *m) { Dialog_Draw(m, DIALOG_LEAVE); },
                [](int key) { return Menu_HandleKeyDefault(&leaveDialog, key); });
    leaveDialog.nitems = 0;
    SetUpAnswers(leaveDialog, DIALOG_LEAVE, leaveYes, leaveNo, LeaveDialogEvent);
    // Handled by UI_NewGameMenuEvent, not by LeaveDialogEvent, which answers only to Yes and No.
    UI_SetUpButton(leaveBack, ID_BACK, 482, 136, 130, 18, "menu/new/bar1.tga", 20, UI_NewGameMenuEvent);
    Menu_AddItem(&leaveDialog, &leaveBack);
    UI_PushMenu(&leaveDialog);
}
