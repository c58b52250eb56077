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
#include <map>
#include <string>
#include <vector>

// "Name(arguments)" of every recorded opener called, in order.
extern std::vector<std::string> openedMenus;

class MenusTest : public ::testing::Test {
protected:
    FakeUIImports fake;
    static inline int connectionState = 0;

    void SetUp() override {
        openedMenus.clear();
        connectionState = 0;
        srand(1);
        fake.files["ext_data/fonts.dat"] = FakeFontsFile();
        fake.files["ext_data/sp_buttontext.dat"] = FakeButtonTextFile(250);
        SetNormalTexts({});
        // Slots the shared fake leaves empty.
        fake.table.SetCvarNumber = [](const char *name, float value) {
            char text[32];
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
    }
    // Normal texts "N<n>", with the given ones replaced.
    void SetNormalTexts(const std::map<int, std::string> &replaced) {
        std::string file;
        for (int i = 1; i <= 1074; i++) {
            auto it = replaced.find(i);
            file += "\"" + (it == replaced.end() ? "N" + std::to_string(i) : it->second) + "\"\n";
        }
        fake.files["ext_data/sp_normaltext.dat"] = file;
    }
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
    menuItem_t *ItemById(int id) {
        for (int i = 0; uis.activemenu && i < uis.activemenu->nitems; i++)
            if (uis.activemenu->items[i]->id == id)
                return uis.activemenu->items[i];
        return nullptr;
    }
    void Activate(int id) {
        menuItem_t *item = ItemById(id);
        ASSERT_NE(item, nullptr) << "no item " << id;
        item->callback(item, MEV_ACTIVATED);
    }
    int ActiveItemCount() { return uis.activemenu ? uis.activemenu->nitems : -1; }
    bool Queued(const std::string &command) {
        for (const std::string &c : fake.commands)
            if (c == command)
                return true;
        return false;
    }
};
