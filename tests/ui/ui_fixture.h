// tests/ui/ui_fixture.h — a menu library started on the fake engine with generated fonts and
// text tables, and a record of which menus the stack opened.
#pragma once
#include "tests/support/fake_ui_imports.h"
#include "ui/ui_draw.h"
#include "ui/ui_font.h"
#include "ui/ui_local.h"
#include "ui/ui_menu.h"
#include "ui/ui_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// "Name(arguments)" of every menu opener called, in order (tests/ui/recorded_menus.cpp).
extern std::vector<std::string> openedMenus;

class UITest : public ::testing::Test {
protected:
    FakeUIImports fake;

    void SetUp() override {
        openedMenus.clear();
        fake.files["ext_data/fonts.dat"] = FakeFontsFile();
        fake.files["ext_data/sp_buttontext.dat"] = FakeButtonTextFile(250);
        fake.files["ext_data/sp_normaltext.dat"] = FakeNormalTextFile(1074);
    }
    void Start(int width = 640, int height = 480) {
        fake.videoWidth = width;
        fake.videoHeight = height;
        UI_Init(UI_API_VERSION, &fake.table);
        fake.ClearRecords();
    }
    int Snd(const char *name) { return fake.Sound(name); }
    int Move() { return Snd("sound/interface/button1.wav"); }
    int Buzz() { return Snd("sound/interface/button2.wav"); }
};
