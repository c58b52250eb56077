// The console commands the client game answers itself, matched without regard to case.
#include "cgame/cg_local.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstring>

namespace {

// Answers console commands by table lookup, with each name paired to a handler that takes no
// parameters and reads any argument it needs through CG_CommandArgument. The same table feeds both
// registration and dispatch, so a row added there serves both. The handlers here act by changing
// shared client state, setting cvars or queueing command text.
void NextFrame_f() {
    cg.testModelEntity.frame++;
    CG_PrintMessage("frame %i\n", cg.testModelEntity.frame);
}

void PrevFrame_f() {
    // Stepping back from frame 0 gives -1, which is put back to 0 before it is printed.
    if (--cg.testModelEntity.frame < 0)
        cg.testModelEntity.frame = 0;
    CG_PrintMessage("frame %i\n", cg.testModelEntity.frame);
}

void NextSkin_f() {
    cg.testModelEntity.skinNum++;
    CG_PrintMessage("skin %i\n", cg.testModelEntity.skinNum);
}

void PrevSkin_f() {
    if (--cg.testModelEntity.skinNum < 0)
        cg.testModelEntity.skinNum = 0;
    CG_PrintMessage("skin %i\n", cg.testModelEntity.skinNum);
}

void ViewPos_f() {
    // The casts cut toward zero, so 12.9 prints as 12 and -12.9 as -12; the last number is the
    // yaw.
    CG_PrintMessage("%s (%i %i %i) : %i\n", cgLevel.mapname, int(cg.refdef.viewOrigin[0]),
                    int(cg.refdef.viewOrigin[1]), int(cg.refdef.viewOrigin[2]), int(cg.refdefViewAngles[1]));
}

// Key bindings run the + command on press and the - command on release, so the flag stays 1 while
// the key is held.
void InfoDown_f() { cg.showInfo = 1; }
void InfoUp_f() { cg.showInfo = 0; }

void SizeUp_f() {
    char value[16];
    // Sixteen bytes hold any int, at most 11 characters and the terminator.
    snprintf(value, sizeof value, "%i", cg_viewsize.integer + 10);
    cgi_AssignCvar("cg_viewsize", value);
}

void SizeDown_f() {
    char value[16];
    snprintf(value, sizeof value, "%i", cg_viewsize.integer - 10);
    cgi_AssignCvar("cg_viewsize", value);
}

void LockDisable_f() { playerLocked = 0; }

void CameraDisable_f() {
    CG_CameraDisable_f();
    playerLocked = 0;
}

void SaveLumidrome_f() {
    const char *mapName = Info_ValueForKey(CG_ConfigString(0), "mapname");
    // An empty map name fails this test too, so past it renamed[0] is a real character to replace.
    if (mapName[0] != '_') {
        CG_PrintMessage("Map '%s' is not a lumidrome map.\n", mapName);
        return;
    }
    // This points into the static buffer of CG_CommandArgument, so it must be used before that is
    // called again.
    const char *saveName = CG_CommandArgument(1);
    // The name lands in the command buffer; a separator or quote in it would run a command of its own.
    if (strpbrk(saveName, ";\"\n\r"))
        return;
    char renamed[MAX_QPATH];
    Q_strncpyz(renamed, mapName, sizeof renamed);
    // A map "_abc" is saved under the name "-abc".
    renamed[0] = '-';
    cgi_AssignCvar("mapname", renamed);
    char text[MAX_STRING_CHARS];
    // The restore is queued behind the save, not done here, because the save has yet to run and
    // must still find the changed name.
    snprintf(text, sizeof text, "save %s; restore_lumidrome_mapname", saveName);
    cgi_QueueCommandText(text);
}

void RestoreLumidromeMapname_f() { cgi_AssignCvar("mapname", Info_ValueForKey(CG_ConfigString(0), "mapname")); }

struct consoleCommand_t {
    const char *name;
    void (*handler)();
};

const consoleCommand_t commands[] = {
    { "testgun", CG_TestGun_f },
    { "testmodel", CG_TestModel_f },
    { "nextframe", NextFrame_f },
    { "prevframe", PrevFrame_f },
    { "nextskin", NextSkin_f },
    { "prevskin", PrevSkin_f },
    { "viewpos", ViewPos_f },
    { "writecam", CG_WriteCamera_f },
    { "+info", InfoDown_f },
    { "-info", InfoUp_f },
    { "+zoom", CG_ZoomDown_f },
    { "-zoom", CG_ZoomUp_f },
    { "+range", CG_RangeDown_f },
    { "-range", CG_RangeUp_f },
    { "sizeup", SizeUp_f },
    { "sizedown", SizeDown_f },
    { "weapnext", CG_NextWeapon_f },
    { "weapprev", CG_PrevWeapon_f },
    { "weapon", CG_Weapon_f },
    { "messagemode2", CG_Weapon_f },
    { "tcmd", CG_TargetCommand_f },
    { "cam_disable", CameraDisable_f },
    { "cam_enable", CG_CameraEnable_f },
    { "lock_disable", LockDisable_f },
    { "+analysis", CG_AnalysisDown_f },
    { "-analysis", CG_AnalysisUp_f },
    { "savelumidrome", SaveLumidrome_f },
    { "restore_lumidrome_mapname", RestoreLumidromeMapname_f },
};
// Adding or removing a row means changing this count, or the build stops.
static_assert(sizeof commands / sizeof commands[0] == 28, "the 28 client-game console commands");

} // namespace

// Returns 1 once a handler has run and 0 for an unknown name, which vmMain passes on. A handler
// may overwrite the buffer cmd points to, which does no harm because cmd is not read after the
// call.
int CG_RunConsoleCommand() {
    const char *cmd = CG_CommandArgument(0);
    for (const consoleCommand_t &c : commands)
        if (!Q_stricmp(cmd, c.name)) {
            c.handler();
            return 1;
        }
    return 0;
}

// Only the names are handed over; the handlers are reached later through CG_RunConsoleCommand.
void CG_RegisterConsoleCommands() {
    for (const consoleCommand_t &c : commands)
        cgi_RegisterCommand(c.name);
}
