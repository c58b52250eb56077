// The engine's stock menu module: loaded from disk, driven through its entry, served by the stock
// dispatcher.
#include "host/client/cl_stockui.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/client/cl_stockflex.h"
#include "host/client/sp_render.h"
#include "shared/stock_ui.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Runs the stock menu as a shared library that calls back into the engine. CL_CreateStockUI loads
// it, checks its interface version and only then initialises it; the small CL_StockUI functions
// forward events and drawing through Call. In the other direction the module calls ModuleSyscall,
// which gathers its variadic words into an array for CL_StockUISyscall. moduleHandle and
// moduleMain are set and cleared together, and moduleMain tells everything else whether a module
// is present.
void *moduleHandle;
stockUIVmMain_t moduleMain;

intptr_t Call(int command, int a = 0, int b = 0) {
    // Without a module each command is a silent no-op answering 0, so the forwarding functions
    // need no check of their own.
    if (!moduleMain)
        return 0;
    return moduleMain(command, a, b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Turns a null string from the module into an empty one, so the engine functions receive a valid
// pointer.
const char *Text(intptr_t word) {
    const char *text = reinterpret_cast<const char *>(word);
    return text ? text : "";
}

// A module's buffer of `size` bytes gets a whole string or its cut, always ended.
void CopyOut(intptr_t buffer, intptr_t size, const char *text) {
    if (buffer && size > 0)
        Q_strncpyz(reinterpret_cast<char *>(buffer), text, int(size < INT32_MAX ? size : INT32_MAX));
}

// The reverse of CL_StockWordFloat: a float result travels as its bit pattern in the low half of
// the word, so 1.0 goes back as 0x3F800000 and not as the integer 1.
intptr_t FloatWord(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return intptr_t(bits);
}

// How many argument words each served call takes: the variadic system call reads exactly these,
// never words its caller did not pass.
int ArgumentCount(intptr_t number) {
    // A call added to CL_StockUISyscall needs its count here as well, or its arguments arrive as
    // zeros.
    switch (number) {
    case STOCK_UI_MILLISECONDS: case STOCK_UI_ARGC: case STOCK_UI_CLEAR_SCENE: case STOCK_UI_KEY_CLEARSTATES:
    case STOCK_UI_KEY_GETCATCHER:
        return 0;
    case STOCK_UI_ERROR: case STOCK_UI_PRINT: case STOCK_UI_CVAR_VARIABLEVALUE: case STOCK_UI_CVAR_RESET:
    case STOCK_UI_REGISTER_SHADER_NOMIP: case STOCK_UI_RENDER_SCENE: case STOCK_UI_SET_COLOR:
    case STOCK_UI_KEY_ISDOWN: case STOCK_UI_KEY_SETCATCHER: case STOCK_UI_VIDEO_DESCRIPTION:
        return 1;
    case STOCK_UI_CVAR_SET: case STOCK_UI_CVAR_SETVALUE: case STOCK_UI_CMD_EXECUTETEXT:
    case STOCK_UI_REGISTER_SOUND: case STOCK_UI_START_LOCAL_SOUND:
        return 2;
    case STOCK_UI_CVAR_STRINGBUFFER: case STOCK_UI_CVAR_CREATE: case STOCK_UI_ARGV:
        return 3;
    case STOCK_UI_STRETCH_PIC:
        return 9;
    default:
        // An unknown number reads no words; the dispatcher then rejects it with a drop error.
        return 0;
    }
}

// The system call handed to the module: its words gathered for the dispatcher.
intptr_t ModuleSyscall(intptr_t number, ...) {
    // Room for the number and nine arguments, the most that ArgumentCount returns; a larger count
    // needs a larger array. Words not passed stay 0.
    intptr_t args[10] = { number };
    va_list words;
    va_start(words, number);
    const int count = ArgumentCount(number);
    for (int i = 1; i <= count; i++)
        args[i] = va_arg(words, intptr_t);
    // Ended before the dispatch, because the dispatcher can leave through Com_RaiseError without
    // coming back here.
    va_end(words);
    return CL_StockUISyscall(args);
}

// Must not run while module code is still on the call stack, as dlclose may unmap it. Clearing
// both pointers makes Call and CL_StockUIExists report no module.
void Unload() {
    if (moduleHandle)
        dlclose(moduleHandle);
    moduleHandle = nullptr;
    moduleMain = nullptr;
}

// The first game folder on disk holding the module's file that loads with both entries.
bool Load() {
    char folder[MAX_OSPATH];
    for (int i = 0; FS_GameFolderOnDisk(i, folder, sizeof folder); i++) {
        // An empty folder name is skipped, since the path built from it would start at the file
        // system's root.
        if (!folder[0])
            continue;
        const std::string path = std::string(folder) + "/" STOCK_UI_MODULE_FILE;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        Com_PrintMessage("Loading stock menu module %s\n", path.c_str());
        // RTLD_NOW resolves the functions at once, so a missing one fails here, where the next
        // folder can still be tried, and not in the middle of a menu call. RTLD_LOCAL keeps the
        // module's symbols from serving libraries loaded later.
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            Com_PrintMessage("^3%s did not load: %s\n", path.c_str(), dlerror());
            continue;
        }
        auto entry = reinterpret_cast<stockUIDllEntry_t>(dlsym(handle, "dllEntry"));
        auto main = reinterpret_cast<stockUIVmMain_t>(dlsym(handle, "vmMain"));
        // A library lacking either entry is closed again and the search goes on; the globals are
        // not touched until one fits.
        if (!entry || !main) {
            Com_PrintMessage("^3%s has no dllEntry or vmMain\n", path.c_str());
            dlclose(handle);
            continue;
        }
        moduleHandle = handle;
        moduleMain = main;
        // The module has to receive its system call before the first vmMain command, as it may
        // call the engine from within any of them.
        entry(ModuleSyscall);
        return true;
    }
    return false;
}

} // namespace

void CL_CreateStockUI(int inGame) {
    // A module still running is shut down first, so its handle is not lost when Load stores the
    // new one.
    CL_ShutdownStockUI();
    if (!Load())
        Com_RaiseError(ERR_FATAL, "VM_Create on UI failed");
    // Asked before STOCK_UI_INIT, so a module with a foreign interface is never initialised.
    const int version = int(Call(STOCK_UI_GETAPIVERSION));
    if (version != STOCK_UI_API_VERSION && version != STOCK_UI_OLD_API_VERSION) {
        // Unloaded without STOCK_UI_SHUTDOWN, as it was not initialised, and before the error is
        // raised, since nothing after that line runs.
        Unload();
        Com_RaiseError(ERR_DROP, "User Interface is version %d, expected %d", version, STOCK_UI_API_VERSION);
    }
    Call(STOCK_UI_INIT, inGame ? 1 : 0);
}

void CL_ShutdownStockUI() {
    if (!moduleMain)
        return;
    // The module's code must still be mapped for this command, so it precedes Unload.
    Call(STOCK_UI_SHUTDOWN);
    Unload();
}

int CL_StockUIExists() { return moduleMain ? 1 : 0; }
void CL_StockUIKeyEvent(int key, int down) { Call(STOCK_UI_KEY_EVENT, key, down); }
void CL_StockUIMouseEvent(int dx, int dy) { Call(STOCK_UI_MOUSE_EVENT, dx, dy); }
void CL_StockUISetActiveMenu(int menu) { Call(STOCK_UI_SET_ACTIVE_MENU, menu); }
void CL_StockUIRefresh(int realtime) { Call(STOCK_UI_REFRESH, realtime); }
// Reduced to 0 or 1 from the full word, so a cast to int cannot lose a non-zero answer.
int CL_StockUIIsFullscreen() { return Call(STOCK_UI_IS_FULLSCREEN) ? 1 : 0; }
void CL_StockUIDrawConnectScreen(int overlay) { Call(STOCK_UI_DRAW_CONNECT_SCREEN, overlay); }
int CL_StockUIConsoleCommand(int realtime) { return Call(STOCK_UI_CONSOLE_COMMAND, realtime) ? 1 : 0; }

intptr_t CL_StockUISyscall(const intptr_t *args) {
    auto F = [args](int i) { return CL_StockWordFloat(args[i]); };
    switch (args[0]) {
    case STOCK_UI_ERROR:
        // Com_RaiseError does not return, so control does not fall into the next case. The text
        // goes through "%s", so percent signs in it are not read as formats.
        Com_RaiseError(ERR_DROP, "%s", Text(args[1]));
    case STOCK_UI_PRINT:
        Com_PrintMessage("%s", Text(args[1]));
        return 0;
    case STOCK_UI_MILLISECONDS:
        return Sys_ElapsedMsec();
    case STOCK_UI_CVAR_SET:
        Cvar_SetChecked(Text(args[1]), Text(args[2]), qfalse);
        return 0;
    case STOCK_UI_CVAR_VARIABLEVALUE:
        return FloatWord(Cvar_FloatValue(Text(args[1])));
    case STOCK_UI_CVAR_STRINGBUFFER:
        // A null buffer or a size of 0 or less is ignored, and a size beyond int is clamped before
        // the cast, which could otherwise turn it negative.
        if (args[2] && args[3] > 0)
            Cvar_StringValueToBuffer(Text(args[1]), reinterpret_cast<char *>(args[2]),
                                     int(args[3] < INT32_MAX ? args[3] : INT32_MAX));
        return 0;
    case STOCK_UI_CVAR_SETVALUE:
        // The value is the second word's bit pattern; a plain integer cast would store 1065353216
        // for 1.0.
        Cvar_SetValue(Text(args[1]), F(2));
        return 0;
    case STOCK_UI_CVAR_RESET:
        Cvar_Reset(Text(args[1]));
        return 0;
    case STOCK_UI_CVAR_CREATE:
        Cvar_Get(Text(args[1]), Text(args[2]), int(args[3]));
        return 0;
    case STOCK_UI_ARGC:
        return Cmd_ArgCount();
    case STOCK_UI_ARGV:
        // CopyOut applies the same buffer checks and cuts an argument that is too long.
        CopyOut(args[2], args[3], Cmd_Arg(int(args[1])));
        return 0;
    case STOCK_UI_CMD_EXECUTETEXT:
        Cbuf_ExecuteText(int(args[1]), Text(args[2]));
        return 0;
    case STOCK_UI_REGISTER_SHADER_NOMIP:
        return SP_R_LoadShaderNoMip(Text(args[1]));
    case STOCK_UI_CLEAR_SCENE:
        SP_R_EmptyScene();
        return 0;
    case STOCK_UI_RENDER_SCENE:
        // Scenes, pictures and the video description take the cl_stockflex.cpp route, so all three
        // agree on the 640x480 screen the module is told about.
        CL_StockUIRenderScene(reinterpret_cast<const sceneView_t *>(args[1]));
        return 0;
    case STOCK_UI_SET_COLOR:
        SP_R_SetDrawColor(reinterpret_cast<const float *>(args[1]));
        return 0;
    case STOCK_UI_STRETCH_PIC:
        CL_StockUIStretchPic(F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), int(args[9]));
        return 0;
    case STOCK_UI_REGISTER_SOUND:
        return SP_S_RegisterSfx(Text(args[1]));
    case STOCK_UI_START_LOCAL_SOUND:
        SP_S_PlayLocalSound(int(args[1]), int(args[2]));
        return 0;
    case STOCK_UI_KEY_ISDOWN:
        return Key_IsPressed(int(args[1])) ? 1 : 0;
    case STOCK_UI_KEY_CLEARSTATES:
        Key_ReleaseAll();
        return 0;
    case STOCK_UI_KEY_GETCATCHER:
        // The whole focus mask is returned, including bits that are not the menu's.
        return Key_GetInputFocus();
    case STOCK_UI_KEY_SETCATCHER:
        // The console's focus stays the console's: the module sets only its own bits.
        Key_SetInputFocus(int(args[1]) | (Key_GetInputFocus() & KEYCATCH_CONSOLE));
        return 0;
    case STOCK_UI_VIDEO_DESCRIPTION:
        CL_StockGetVideoDescription(reinterpret_cast<glConfig *>(args[1]));
        return 0;
    default:
        Com_RaiseError(ERR_DROP, "Bad ui system trap: %ld", long(args[0]));
    }
}
