// tests/host/sp/savefile/cases/savegame_fixture.h — a live level of the recording game library with
// a few cvars and configstrings that travel with a save, and the paths of the saves it writes.
#pragma once
#include "host/client/sp_render.h"
#include "host/sp/sp_savefile.h"
#include "save_bytes.h"
#include "tests/host/sp/level/level_fixture.h"

#include <filesystem>

namespace savefix {

using namespace levelfix;
using namespace savebytes;

inline std::string HomeFile(const std::string &name) { return DataRoot() + "/home/baseKV/" + name; }
inline std::string Cvar_FindString(const char *name) {
    char value[1024];
    Cvar_StringValueToBuffer(name, value, sizeof value);
    return value;
}
inline std::string SaveFile(const std::string &name) { return HomeFile("saves/" + name + ".sav"); }

class SaveGameTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        std::filesystem::remove_all(HomeFile("saves"));
        SP_SetSaveComment(nullptr);
        Cvar_Get("kvs_user", "", CVAR_USERINFO);
        Cvar_Assign("kvs_user", "blue");
        StartLevel("lvla");
        SP_StoreConfigString(1, "session only");
        SP_StoreConfigString(700, "cs seven hundred");
    }
    void TearDown() override {
        SP_CloseSaveFile();
        re.RE_FetchSaveThumbnail = nullptr;
        LevelTest::TearDown();
    }

    // A full save of the running level, as the "save" command writes it.
    std::string WriteSave(const char *name) {
        SP_SaveGame(name);
        return ReadFile(SaveFile(name));
    }

    void PutSave(const char *name, const std::string &bytes) {
        std::filesystem::create_directories(HomeFile("saves"));
        WriteFile(SaveFile(name), bytes);
    }
};

} // namespace savefix
