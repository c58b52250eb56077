// tests/uimenus/menus_fixture.h — the menu library with its real front-end menus, started on the
// fake engine; the menus that live in other modules are recorded (recorded_openers.cpp).
#pragma once
#include "tests/support/fake_ui_imports.h"
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_frontend.h"
#include "ui/ui_local.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// "Name(arguments)" of every recorded opener called, in order.
extern std::vector<std::string> openedMenus;

class FakeUIImports;
// Small ship-console data files and the model and scene slots the consoles use (console_files.cpp).
void InstallConsoleFiles(FakeUIImports &fake);

// A save as the host's save services describe it.
struct FakeSave {
    std::string description, time, date, map;
    bool hasShot = true;
};

class MenusTest : public ::testing::Test {
protected:
    FakeUIImports fake;
    // Static, because a lambda without captures can reach no member of the fixture object. Statics
    // outlive a test, so SetUp has to set this back to 0.
    static inline int connectionState = 0;
    // The host's saves folder: the names ListFiles gives, and the saves that open.
    static inline std::vector<std::string> listing;
    // Keyed by the name without ".sav", while listing holds it with the extension. Keeping the two
    // apart lets a test list a file that does not open, or have a save that is not listed.
    static inline std::map<std::string, FakeSave> saves;
    static inline std::vector<std::string> thumbnailRequests;
    static inline std::string saveComment;
    static inline std::vector<std::pair<int, std::string>> timedCommands;   // when, text
    static inline int overstrike = 1;
    static inline std::string clipboard;
    static inline std::map<int, bool> heldKeys;

    // The date comes before the time here, the other way round from FakeSave. Adding a name twice
    // lists it twice but keeps one record, the later one.
    void AddSave(const std::string &name, const std::string &description, const std::string &date,
                 const std::string &time, const std::string &map = "sample") {
        listing.push_back(name + ".sav");
        saves[name] = FakeSave{ description, time, date, map, true };
    }
    void InstallSaveServices() {
        listing.clear();
        saves.clear();
        thumbnailRequests.clear();
        saveComment.clear();
        timedCommands.clear();
        overstrike = 1;
        clipboard.clear();
        heldKeys.clear();
        // Packs the names one after another, each with its terminator, and returns how many were
        // written: "a.sav" and "kvath0.sav" take 6 + 11 = 17 bytes.
        fake.table.ListFiles = [](const char *folder, const char *extension, char *buffer, int size) {
            int count = 0, used = 0;
            if (strcmp(folder, "saves") || strcmp(extension, ".sav"))
                return 0;
            for (const std::string &name : listing) {
                // The extra 1 is the terminator. The first name that does not fit ends the
                // listing, so the count covers whole names only.
                if (used + int(name.size()) + 1 > size)
                    break;
                memcpy(buffer + used, name.c_str(), name.size() + 1);
                used += int(name.size()) + 1;
                count++;
            }
            return count;
        };
        fake.table.SaveExists = [](const char *name) { return name && saves.count(name) ? 1 : 0; };
        // Builds a record with fixed places: description at 0, time at 64, date at 73, map at 84.
        // An unknown name gives null, which is how a listed but unreadable save is played. The
        // buffer is shared, so the next call overwrites the record returned before.
        fake.table.SaveComment = [](const char *name) -> const char * {
            static char record[128];
            auto it = name ? saves.find(name) : saves.end();
            if (it == saves.end())
                return nullptr;
            memset(record, 0, sizeof record);
            strncpy(record, it->second.description.c_str(), 64);
            // Nine bytes hold a time such as "10:00:00" with its terminator, filling 64 to 72
            // right up to the date.
            strncpy(record + 64, it->second.time.c_str(), 9);
            strncpy(record + 73, it->second.date.c_str(), 9);
            strncpy(record + 84, it->second.map.c_str(), 43);
            return record;
        };
        fake.table.LoadSaveShot = [](const char *name, byte *buffer) {
            // Noted before the lookup, so a request for a save without a picture is recorded too.
            thumbnailRequests.push_back(name);
            auto it = saves.find(name);
            if (it == saves.end() || !it->second.hasShot)
                return 0;
            // Every byte is the length of the description, which tells a test whose picture
            // arrived: "Number one" gives 10.
            memset(buffer, int(it->second.description.size()), SAVE_SHOT_BYTES);
            return 1;
        };
        fake.table.SetSaveComment = [](const char *text) { saveComment = text ? text : ""; };
        fake.table.RunCommandText = [](int when, const char *text) {
            FakeUIImports::current->commands.push_back(text);
            timedCommands.push_back({ when, text });
            // The host's wipe, run at once.
            if (when == 0 && !strncmp(text, "wipe ", 5)) {
                std::string name(text + 5);
                name.pop_back();
                saves.erase(name);
                std::erase(listing, name + ".sav");
            }
        };
        fake.table.GetOverstrike = [] { return overstrike; };
        fake.table.SetOverstrike = [](int value) { overstrike = value; };
        fake.table.ClipboardText = [](char *buffer, int size) {
            snprintf(buffer, size_t(size), "%s", clipboard.c_str());
        };
        fake.table.KeyIsPressed = [](int key) { return heldKeys[key] ? 1 : 0; };
    }

    // Derived fixtures call this before anything else and then Start, because UI_Init is given the
    // table filled here.
    void SetUp() override {
        openedMenus.clear();
        connectionState = 0;
        // A fixed seed gives rand the same sequence in every test.
        srand(1);
        fake.files["ext_data/fonts.dat"] = FakeFontsFile();
        fake.files["ext_data/sp_buttontext.dat"] = FakeButtonTextFile(250);
        SetNormalTexts({});
        // Slots the shared fake leaves empty.
        fake.table.SetCvarNumber = [](const char *name, float value) {
            char text[32];
            // "%g" writes 1 as "1" and 0.5 as "0.5", the short forms the tests compare with.
            // cvarSets keeps each write as "name=value" in order, where cvars keeps just the last
            // value.
            snprintf(text, sizeof text, "%g", double(value));
            FakeUIImports::current->cvars[name] = text;
            FakeUIImports::current->cvarSets.push_back(std::string(name) + "=" + text);
        };
        fake.table.ConnectionState = [] { return connectionState; };
        fake.table.LevelShotLookup = [](int *available) -> byte * {
            *available = 0;
            return nullptr;
        };
        fake.table.DrawRawImage = [](int, int, int, int, int, int, const byte *) {};
        InstallSaveServices();
        InstallConsoleFiles(fake);
    }
    // Normal texts "N<n>", with the given ones replaced.
    void SetNormalTexts(const std::map<int, std::string> &replaced) {
        std::string file;
        // Line i of the file holds text number i, counted from 1, so a test can look for text 944
        // as "N944".
        for (int i = 1; i <= 1074; i++) {
            auto it = replaced.find(i);
            file += "\"" + (it == replaced.end() ? "N" + std::to_string(i) : it->second) + "\"\n";
        }
        fake.files["ext_data/sp_normaltext.dat"] = file;
    }
    // The records are cleared last, so whatever start-up registered or queued does not count as
    // the test's doing.
    void Start() {
        UI_Init(UI_API_VERSION, &fake.table);
        fake.cvars["ui_initialsetup"] = "1";
        fake.ClearRecords();
    }
    void Frame(int realtime) { UI_DrawFrame(realtime); }
    void Key(int key) { UI_KeyPress(key, 1); }
    // The main menu, past the welcome splash.
    void OpenMainMenu() {
        UI_SetActiveMenu("main", nullptr);
        Key(K_ESCAPE);
        fake.ClearRecords();
    }
    // Gives the first item with this id, or null when no menu is active or the id is absent.
    menuItem_t *ItemById(int id) {
        for (int i = 0; uis.activemenu && i < uis.activemenu->nitems; i++)
            if (uis.activemenu->items[i]->id == id)
                return uis.activemenu->items[i];
        return nullptr;
    }
    // Calls the callback directly, without the cursor or the item's flags, so hidden and greyed
    // items are activated as well. A failed ASSERT returns from this helper and not from the
    // calling test.
    void Activate(int id) {
        menuItem_t *item = ItemById(id);
        ASSERT_NE(item, nullptr) << "no item " << id;
        item->callback(item, MEV_ACTIVATED);
    }
    // The -1 tells "no menu" apart from a menu with no items.
    int ActiveItemCount() { return uis.activemenu ? uis.activemenu->nitems : -1; }
    // Compares the whole text, including the line break that ends a command.
    bool Queued(const std::string &command) {
        for (const std::string &c : fake.commands)
            if (c == command)
                return true;
        return false;
    }
};
