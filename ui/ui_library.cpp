// The library and astrometrics console: main topics, the chosen topic's subtopics, and for the
// chosen subtopic a typed text with an optional turning model, character, picture and narration.
// It is reached through a one-second access screen.
#include "ui/ui_console.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_items.h"
#include "ui/ui_text.h"

#include <cstring>
#include <initializer_list>

namespace {

// Slot ids run on without a gap: topics are 11 to 14 and subtopics 15 to 22. Adding a topic slot
// therefore means moving ID_SUB0. NARRATION_ON and NARRATION_OFF are the button's two label ids,
// and the label shown is also the record of whether narration is on.
enum {
    ID_TOPICS_UP = 2, ID_TOPICS_DOWN = 3, ID_SUBS_UP = 4, ID_SUBS_DOWN = 5, ID_NARRATION = 6, ID_EXIT = 10,
    ID_TOPIC0 = 11, ID_SUB0 = 15, TOPIC_SLOTS = 4, SUB_SLOTS = 8,
    NARRATION_ON = 212, NARRATION_OFF = 213, TEXT_WIDTH = 360, TEXT_START = 120,
};

struct libraryMenu_t {
    menu_t menu;
    menuBitmap_t exit, topicsUp, topicsDown, subsUp, subsDown, narration;
    menuBitmap_t topics[TOPIC_SLOTS], subs[SUB_SLOTS];
    menuBitmap_t preview;   // never added: the character display's place
    int mode;
    // `topic` and `subtopic` index the library data, while firstTopic and firstSub are the entries
    // shown in the first slot. `highlighted` is a slot, not a subtopic: with firstSub 3, slot 2
    // shows subtopic 5. It can fall outside 0 to 7 when the list scrolls.
    int topic, subtopic, firstTopic, firstSub, highlighted;
    int capShader, cornerUR, cornerLR, cornerLL47, cornerLL8, cornerLR8;
} lb;

struct accessMenu_t {
    menu_t menu;
    int mode;
    float endTime;
    int corner;
} access;

// The limit is the size of the table, not topicCount, which governs only scrolling. Callers must
// expect null.
const libraryTopic_t *Topic(int t) { return t >= 0 && t < LIBRARY_TOPICS ? &libraryData.topics[t] : nullptr; }
int SubtopicCount(int t) { return t >= 0 && t < LIBRARY_TOPICS ? libraryData.subtopicCounts[t] : 0; }
// Callers check the result for null, since lb.subtopic is -1 while a new selection is being
// forced.
const librarySubtopic_t *Current() { return UI_LibrarySubtopic(lb.topic, lb.subtopic); }

void RelabelTopics() {
    for (int k = 0; k < TOPIC_SLOTS; k++) {
        const libraryTopic_t *t = Topic(lb.firstTopic + k);
        lb.topics[k].text = t ? t->title : nullptr;
    }
}

// Replaces each slot's flags outright, so no other flag on these buttons outlasts a scroll. A
// subtopic without a description is hidden even if it has a name.
void RelabelSubtopics() {
    for (int k = 0; k < SUB_SLOTS; k++) {
        const librarySubtopic_t *s = UI_LibrarySubtopic(lb.topic, lb.firstSub + k);
        lb.subs[k].text = s ? s->name : nullptr;
        lb.subs[k].generic.flags = s && s->description ? MIF_HIGHLIGHT_IF_FOCUS : MIF_HIDDEN;
    }
}

// Called after a scroll, with the opposite sign, so the highlight stays on its subtopic. Scrolling
// down one takes firstSub from 0 to 1 and the highlight from slot 3 to slot 2, which is still
// subtopic 3.
void MoveHighlight(int by) { UI_MoveHighlight(lb.subs, SUB_SLOTS, lb.highlighted, by); }

// Choosing the current subtopic again returns at once, so its text and narration don't start over.
// To force a restart, set lb.subtopic to -1 first. A zero text width or start height in the data
// means the default, 360 or 120.
void UI_LibrarySelectSubtopic(int s) {
    if (s == lb.subtopic)
        return;
    lb.subtopic = s;
    UI_HideTypedText();
    const librarySubtopic_t *sub = Current();
    UI_StartTypedText(sub ? sub->text : nullptr, sub && sub->textWidth ? sub->textWidth : TEXT_WIDTH,
                      sub && sub->startHeight ? sub->startHeight : TEXT_START);
    // Narration plays only when a subtopic is selected while the button says it is on.
    if (lb.narration.textId == NARRATION_ON && sub && sub->sound)
        ui.PlayLocalSound(sub->sound, UI_CHANNEL_VOICE);
}

// Reads the current subtopic from `lb`, which keeps its contents after the menu is popped, so it
// can run once the console has closed.
void QueueSubtopicCommand() {
    const librarySubtopic_t *sub = Current();
    if (sub && sub->command && sub->command[0])
        Console_QueueCommand(sub->command);
}

// Choosing a subtopic with a character writes these three cvars for the preview. This sets them to
// fixed defaults by sex, not to the values they had before.
void RestorePlayerModel() {
    char sex[16];
    ui.CvarStringToBuffer("sex", sex, sizeof sex);
    // Compares only the first four letters; "female" does not begin with "male", so it takes the
    // other branch, as does anything else.
    const bool male = !strncmp(sex, "male", 4);
    ui.AssignCvar("legsmodel", male ? "dravex/default" : "dravexfemale/default");
    ui.AssignCvar("torsomodel", male ? "dravex/default" : "dravexfemale/default");
    ui.AssignCvar("headmodel", male ? "vessik/default" : "teovanna/default");
}

void UI_LibraryMenuEvent(menuItem_t *item, int event) {
    if (event != MEV_ACTIVATED)
        return;
    const int id = item->id;
    const int topicCount = libraryData.topicCount;
    switch (id) {
    case ID_TOPICS_UP:
        if (lb.firstTopic > 0) {
            lb.firstTopic--;
            RelabelTopics();
        }
        // Having moved up, there is a topic below again, so the down arrow returns; the up arrow
        // goes once the first topic is in the first slot.
        UI_SetHidden(lb.topicsDown.generic, false);
        UI_SetHidden(lb.topicsUp.generic, lb.firstTopic == 0);
        return;
    case ID_TOPICS_DOWN:
        // Scrolling stops when the last topic is in the last slot. With 6 topics firstTopic goes
        // from 0 to 2, where 2 + 4 is no longer below 6 and the down arrow is hidden.
        if (lb.firstTopic + TOPIC_SLOTS < topicCount) {
            lb.firstTopic++;
            RelabelTopics();
            UI_SetHidden(lb.topicsUp.generic, false);
            UI_SetHidden(lb.topicsDown.generic, !(lb.firstTopic + TOPIC_SLOTS < topicCount));
        } else {
            UI_SetHidden(lb.topicsUp.generic, false);
            UI_SetHidden(lb.topicsDown.generic, true);
        }
        return;
    case ID_SUBS_UP:
        if (lb.firstSub > 0) {
            lb.firstSub--;
            RelabelSubtopics();
            // The rows moved down by one slot, and the highlight moves with them.
            MoveHighlight(+1);
        }
        UI_SetHidden(lb.subsDown.generic, false);
        UI_SetHidden(lb.subsUp.generic, lb.firstSub == 0);
        return;
    case ID_SUBS_DOWN:
        // The same limit for the eight subtopic slots: with 10 subtopics firstSub stops at 2. A
        // list of eight or fewer never scrolls.
        if (lb.firstSub + SUB_SLOTS < SubtopicCount(lb.topic)) {
            lb.firstSub++;
            RelabelSubtopics();
            MoveHighlight(-1);
            UI_SetHidden(lb.subsUp.generic, false);
            UI_SetHidden(lb.subsDown.generic, !(lb.firstSub + SUB_SLOTS < SubtopicCount(lb.topic)));
        }
        return;
    case ID_NARRATION:
        if (lb.narration.textId == NARRATION_ON) {
            lb.narration.textId = NARRATION_OFF;
            ui.PlayLocalSound(libraryData.nullSound, UI_CHANNEL_VOICE);   // cuts the narration
        } else {
            // Turning narration on starts no sound by itself; the next subtopic selected is the
            // first to be spoken.
            lb.narration.textId = NARRATION_ON;
        }
        return;
    case ID_EXIT:
        // The UI closes (and the game resumes) before the subtopic's command reaches the buffer.
        UI_PopMenu();
        QueueSubtopicCommand();
        ui.PlayLocalSound(libraryData.nullSound, UI_CHANNEL_VOICE);
        RestorePlayerModel();
        return;
    default: break;
    }
    if (id >= ID_TOPIC0 && id < ID_TOPIC0 + TOPIC_SLOTS) {
        const int k = id - ID_TOPIC0;
        for (menuBitmap_t &b : lb.topics)
            b.textColor = CT_BLACK;
        lb.topics[k].textColor = CT_LTGOLD1;
        for (menuBitmap_t &b : lb.subs)
            b.textColor = CT_BLACK;
        lb.subs[0].textColor = CT_VLTGOLD1;
        // The slot becomes a library index by adding the scroll position: slot 2 with firstTopic 1
        // is topic 3. This and firstSub must be set before RelabelSubtopics reads them.
        lb.topic = lb.firstTopic + k;
        lb.firstSub = 0;
        RelabelSubtopics();
        UI_HideTypedText();
        // Going from one topic's subtopic 0 to another's would otherwise look like no change, and
        // UI_LibrarySelectSubtopic would return without starting the new text.
        lb.subtopic = -1;
        UI_LibrarySelectSubtopic(0);
        UI_SetHidden(lb.subsUp.generic, true);
        // The new list starts at its top, so the up arrow is hidden and the down arrow shows only
        // when there are more than eight subtopics.
        UI_SetHidden(lb.subsDown.generic, !(SubtopicCount(lb.topic) > SUB_SLOTS));
    } else if (id >= ID_SUB0 && id < ID_SUB0 + SUB_SLOTS) {
        const int k = id - ID_SUB0;
        for (menuBitmap_t &b : lb.subs)
            b.textColor = CT_BLACK;
        lb.subs[k].textColor = CT_VLTGOLD1;
        lb.highlighted = k;
        UI_LibrarySelectSubtopic(lb.firstSub + k);
        // A part the subtopic doesn't name keeps its present cvar. The preview is moved to the
        // subtopic's own position, where UI_LibraryMenu_Draw shows the character.
        if (const librarySubtopic_t *sub = Current()) {
            if (sub->legsModel)
                ui.AssignCvar("legsmodel", sub->legsModel);
            if (sub->headModel)
                ui.AssignCvar("headmodel", sub->headModel);
            if (sub->torsoModel)
                ui.AssignCvar("torsomodel", sub->torsoModel);
            lb.preview.generic.x = sub->modelX;
            lb.preview.generic.y = sub->modelY;
        }
    }
}

// Returns the sound from the default handler, fetched before the other steps because that call is
// also what closes the menu.
int UI_LibraryMenuKey(int key) {
    if (key == K_ESCAPE) {
        // Leaving first, so the UI is closed and the game resumed before the command is queued.
        const int sound = Menu_HandleKeyDefault(&lb.menu, key);
        ui.PlayLocalSound(libraryData.nullSound, UI_CHANNEL_VOICE);
        QueueSubtopicCommand();
        return sound;
    }
    return Menu_HandleKeyDefault(&lb.menu, key);
}

// Set only on topic and subtopic buttons, so an id that isn't a topic slot must be a subtopic
// slot. Id 17 with firstSub 3 gives 3 + 17 - 15, subtopic 5.
void UI_LibraryMenu_Status(menuItem_t *item) {
    const char *text = nullptr;
    if (item->id >= ID_TOPIC0 && item->id < ID_TOPIC0 + TOPIC_SLOTS) {
        const libraryTopic_t *t = Topic(lb.firstTopic + item->id - ID_TOPIC0);
        text = t ? t->description : nullptr;
    } else {
        const librarySubtopic_t *s = UI_LibrarySubtopic(lb.topic, lb.firstSub + item->id - ID_SUB0);
        text = s ? s->description : nullptr;
    }
    if (text)
        UI_DrawText(320, 410, text, TS_CENTER | TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
}

// Gives an empty string for an id without text, so the draw calls are not handed null.
const char *Text(int id) { return UI_NormalText(id) ? UI_NormalText(id) : ""; }

// Draws the frame and titles first, then what the current subtopic carries, then the typed text,
// and the buttons last. Both consoles share this layout; lb.mode changes only the colours and the
// second title.
void UI_LibraryMenu_Draw(menu_t *menu) {
    const bool astro = lb.mode == 1;
    const int c1 = astro ? CT_VDKBLUE1 : CT_VDKPURPLE2, c2 = astro ? CT_DKBLUE1 : CT_DKPURPLE2;
    const int c3 = astro ? CT_VDKBROWN1 : CT_VDKPURPLE3, c4 = astro ? CT_DKGOLD1 : CT_DKBROWN1;
    UI_FillRect(30, 24, 15, 32, menuColors[c1]);
    UI_FillRect(190, 24, 260, 32, menuColors[c2]);
    UI_FillRect(210, 60, 8, 300, menuColors[c3]);
    UI_FillRect(30, 390, 560, 8, menuColors[c4]);
    ui.SetDrawColor(menuColors[c1]);
    UI_DrawHandlePic(560, 24, 32, 64, lb.cornerUR);
    UI_DrawHandlePic(560, 334, 32, 64, lb.cornerLR);
    UI_DrawHandlePic(30, 340, 128, 64, lb.cornerLL47);
    UI_DrawHandlePic(210, 340, 64, 128, lb.cornerLL8);
    UI_DrawHandlePic(520, 360, 64, 32, lb.cornerLR8);
    ui.SetDrawColor(nullptr);
    const float *title = menuColors[astro ? CT_LTBLUE1 : CT_LTPURPLE2];
    UI_DrawText(50, 24, Text(1045), TS_BIGFONT, title);
    UI_DrawText(592, 24, Text(astro ? 1047 : 1046), TS_RIGHT | TS_BIGFONT, title);

    const libraryTopic_t *topic = Topic(lb.topic);
    const librarySubtopic_t *sub = Current();
    char line[MAX_STRING_CHARS];
    Com_sprintf(line, sizeof line, "%s / %s", topic && topic->title ? topic->title : "",
                sub && sub->name ? sub->name : "");
    UI_DrawText(240, 58, line, TS_SMALLFONT, menuColors[CT_VLTGOLD1]);
    if (sub && sub->modelPath)
        UI_DrawModelView(sub->model, sub->modelX, sub->modelY, sub->modelDistance, sub->modelYaw, sub->modelPitch,
                         sub->modelRoll, sub->modelOriginY);
    // A character is drawn if the subtopic names at least one of the three model parts; this is
    // separate from the turning model above, and a subtopic may have both.
    if (sub && (sub->legsModel || sub->headModel || sub->torsoModel)) {
        Controls_DrawPreview(&lb.preview.generic);
        Controls_SetPreviewPose(0);
    }
    if (sub && sub->picture) {
        ui.SetDrawColor(menuColors[CT_WHITE]);
        UI_DrawHandlePic(float(sub->pictureX), float(sub->pictureY), float(sub->pictureWidth),
                         float(sub->pictureHeight), sub->pictureShader);
        ui.SetDrawColor(nullptr);
    }
    // The typing moves on only here, once per drawn frame, and before the list is drawn so that
    // the new state is visible at once.
    UI_AdvanceTypedText();
    UI_DrawGraphicsList(typedText, TYPED_RECORDS);
    Menu_DrawDefault(menu);
}

// Needs the library already parsed, since labels, arrows and the first text come from it. `lb`
// outlives the menu, so the positions left by an earlier visit are reset here before anything is
// labelled.
void BuildItems() {
    Console_ResetMenu(&lb.menu, UI_LibraryMenu_Draw, UI_LibraryMenuKey);
    const char *square = "menu/common/square.tga";
    Console_SetButton(&lb.exit, ID_EXIT, 62, 368, 130, 18, square, CT_DKORANGE, CT_LTORANGE, 208, 5, 1,
                      MIF_HIGHLIGHT_IF_FOCUS, UI_LibraryMenuEvent);
    Console_SetButton(&lb.topicsUp, ID_TOPICS_UP, 185, 64, 18, 18, "menu/common/arrow_up_16.tga", CT_DKORANGE,
                      CT_LTORANGE, 0, 0, 0, MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LibraryMenuEvent);
    Console_SetButton(&lb.topicsDown, ID_TOPICS_DOWN, 185, 130, 18, 18, "menu/common/arrow_dn_16.tga", CT_DKORANGE,
                      CT_LTORANGE, 0, 0, 0, MIF_HIGHLIGHT_IF_FOCUS, UI_LibraryMenuEvent);
    Console_SetButton(&lb.subsUp, ID_SUBS_UP, 31, 182, 18, 18, "menu/common/arrow_up_16.tga", CT_DKORANGE,
                      CT_LTORANGE, 0, 0, 0, MIF_HIGHLIGHT_IF_FOCUS | MIF_HIDDEN, UI_LibraryMenuEvent);
    Console_SetButton(&lb.subsDown, ID_SUBS_DOWN, 31, 336, 18, 18, "menu/common/arrow_dn_16.tga", CT_DKORANGE,
                      CT_LTORANGE, 0, 0, 0, MIF_HIGHLIGHT_IF_FOCUS, UI_LibraryMenuEvent);
    Console_SetButton(&lb.narration, ID_NARRATION, 360, 368, 160, 18, square, CT_DKORANGE, CT_LTORANGE, NARRATION_ON,
                      15, 0, MIF_HIGHLIGHT_IF_FOCUS, UI_LibraryMenuEvent);
    lb.narration.textColor = lb.narration.textFocusColor = 0;   // drawn white
    // The arrows are added even while hidden; scrolling later shows or hides them through their
    // flags.
    for (menuBitmap_t *b : { &lb.exit, &lb.topicsUp, &lb.topicsDown, &lb.subsUp, &lb.subsDown, &lb.narration })
        Menu_AddItem(&lb.menu, b);

    lb.topic = 0;
    lb.firstTopic = 0;
    lb.firstSub = 0;
    // Rows are 22 units apart, so the four topics stand at 62, 84, 106 and 128.
    for (int k = 0; k < TOPIC_SLOTS; k++) {
        menuBitmap_t &b = lb.topics[k];
        Console_SetButton(&b, ID_TOPIC0 + k, 30, 62 + 22 * k, 150, 18, "menu/new/bar1.tga", CT_DKBLUE3, CT_LTBLUE3, 0,
                          5, 1, MIF_HIGHLIGHT_IF_FOCUS, UI_LibraryMenuEvent);
        b.generic.statusbar = UI_LibraryMenu_Status;
    }
    RelabelTopics();
    // A slot with no title at this point is never added. That suffices because the topics scroll
    // only when there are more than four, and then all four slots are in use.
    for (menuBitmap_t &b : lb.topics)
        if (b.text)
            Menu_AddItem(&lb.menu, &b);
    lb.topics[0].textColor = CT_LTGOLD1;
    // Created without flags because RelabelSubtopics sets them. All eight are added whatever the
    // first topic holds, since another topic may need more slots.
    for (int k = 0; k < SUB_SLOTS; k++) {
        menuBitmap_t &b = lb.subs[k];
        Console_SetButton(&b, ID_SUB0 + k, 62, 180 + 22 * k, 130, 18, square, CT_DKBLUE3, CT_LTBLUE3, 0, 5, 1, 0,
                          UI_LibraryMenuEvent);
        b.generic.statusbar = UI_LibraryMenu_Status;
    }
    RelabelSubtopics();
    for (menuBitmap_t &b : lb.subs)
        Menu_AddItem(&lb.menu, &b);
    lb.subs[0].textColor = CT_VLTGOLD1;

    UI_SetTypedTextPlace(242, TEXT_START);
    UI_HideTypedText();
    // Used only to give Controls_DrawPreview a place and size. The position here stands until a
    // chosen subtopic supplies its own.
    lb.preview = menuBitmap_t{};
    lb.preview.generic.type = MIT_BITMAP;
    lb.preview.generic.flags = MIF_INACTIVE;
    lb.preview.generic.x = 430;
    lb.preview.generic.y = 95;
    lb.preview.width = 243;
    lb.preview.height = 425;
    UI_SetHidden(lb.topicsDown.generic, !(lb.firstTopic + TOPIC_SLOTS < libraryData.topicCount));
    UI_SetHidden(lb.subsDown.generic, !(lb.firstSub + SUB_SLOTS < SubtopicCount(0)));
    // On reopening, lb.subtopic may still be 0 from the last visit; -1 makes the selection below
    // start the text again.
    lb.subtopic = -1;
    UI_LibrarySelectSubtopic(0);
}

// Besides drawing, this ends the access screen: the time is checked once per frame, so the library
// opens from within the draw call.
void UI_LibraryAccessMenu_Draw(menu_t *) {
    const float *c = menuColors[access.mode == 1 ? CT_DKBLUE1 : CT_DKPURPLE2];
    ui.SetDrawColor(c);
    // One corner picture serves all four corners; a negative width or height mirrors it.
    UI_DrawHandlePic(132, 92, 128, -64, access.corner);
    UI_DrawHandlePic(132, 302, 128, 64, access.corner);
    UI_DrawHandlePic(429, 92, -128, -64, access.corner);
    UI_DrawHandlePic(429, 302, -128, 64, access.corner);
    ui.SetDrawColor(nullptr);
    UI_FillRect(145, 125, 395, 18, c);
    UI_FillRect(132, 143, 47, 175, c);
    UI_FillRect(510, 143, 47, 175, c);
    UI_FillRect(147, 315, 65, 18, c);
    UI_FillRect(477, 315, 65, 18, c);
    UI_FillRect(214, 315, 261, 18, c);
    UI_DrawText(345, 209, Text(823), TS_CENTER | TS_SMALLFONT, menuColors[CT_LTGOLD1]);
    if (float(uis.realtime) >= access.endTime) {
        // The access screen is popped before the library opens, so leaving the library doesn't
        // lead back to it.
        UI_PopMenu();
        UI_LibraryMenu(access.mode);
    }
}

} // namespace

// Fills the shader handles the draw code uses, then loads the library file for the given mode
// before parsing it.
void UI_LibraryMenu_CacheMode(int astrometrics) {
    lb.capShader = ui.LoadShaderNoMip("menu/common/halfroundl_24.tga");
    lb.cornerUR = ui.LoadShaderNoMip("menu/common/corner_ur_20_24.tga");
    lb.cornerLR = ui.LoadShaderNoMip("menu/common/corner_lr_18_20.tga");
    lb.cornerLL47 = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga");
    lb.cornerLL8 = ui.LoadShaderNoMip("menu/common/corner_ll_8_47.tga");
    lb.cornerLR8 = ui.LoadShaderNoMip("menu/common/corner_lr_8_20.tga");
    UI_LoadLibraryFile(astrometrics);
    UI_ParseLibraryFile();
}

// Takes the mode from lb.mode, so a caller that changes console must set that first.
void UI_LibraryMenu_Cache() { UI_LibraryMenu_CacheMode(lb.mode); }

void UI_LibraryAccessMenu_Cache() { access.corner = ui.LoadShaderNoMip("menu/common/corner_ll_47_18.tga"); }

// The order is fixed: the mode selects the file, the file supplies the items, and only a finished
// menu is pushed. Any argument other than 1 opens the library.
void UI_LibraryMenu(int astrometrics) {
    Console_BeginOpening();
    lb.mode = astrometrics == 1 ? 1 : 0;
    UI_LibraryMenu_Cache();
    BuildItems();
    Console_Push(&lb.menu);
}

void UI_LibraryAccessMenu(int astrometrics) {
    uis.inGame = 1;
    UI_HideCursor();
    access.mode = astrometrics == 1 ? 1 : 0;
    UI_LibraryAccessMenu_Cache();
    Console_ResetMenu(&access.menu, UI_LibraryAccessMenu_Draw, nullptr);
    // Milliseconds: a screen opened at 5000 gives way to the library on the first frame at or
    // after 6000.
    access.endTime = float(UI_RealtimeNow() + 1000);
    UI_PushMenu(&access.menu);
}
