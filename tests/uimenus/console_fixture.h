// tests/uimenus/console_fixture.h — the ship consoles on the fake engine: what the model and scene
// slots saw, and a fixture that opens consoles from data files written by the tests.
#pragma once
#include "tests/uimenus/menus_fixture.h"
#include "ui/ui_console.h"

extern std::vector<std::string> loadedModels;   // LoadModel names; handle = index + 1
extern std::vector<refEntity> sceneEntities;    // AddSceneEntity, since the last EmptyScene
extern int scenesDrawn;

class ConsoleTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Start();
    }
    // Opens a console as a used terminal in the world does.
    void Use(const char *id) { UI_SetActiveMenu("genericmenu", id); }
    menuBitmap_t *Bitmap(int id) { return reinterpret_cast<menuBitmap_t *>(ItemById(id)); }
    bool Shown(int id) { return ItemById(id) && !(ItemById(id)->flags & MIF_HIDDEN); }
    // Commands queued, each with cl_paused as it stood when it was queued.
    std::vector<std::pair<std::string, std::string>> QueuedWithPause() { return queuedWithPause; }
    void WatchQueue() {
        queuedWithPause.clear();
        fake.table.RunCommandText = [](int, const char *text) {
            FakeUIImports::current->commands.push_back(text);
            queuedWithPause.push_back({ text, FakeUIImports::current->Cvar("cl_paused") });
        };
        ui.RunCommandText = fake.table.RunCommandText;   // the library keeps its own copy of the table
    }
    static inline std::vector<std::pair<std::string, std::string>> queuedWithPause;
};
