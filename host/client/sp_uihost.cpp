// The menu library's host. The library is opened once per UI start, handed the import table
// and then reached only through the wrappers below.
#include "host/client/sp_uihost.h"
#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_engineclient.h"
#include "host/client/sp_render.h"
#include "host/sp/sp_savefile.h"
#include "shared/q_string.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

// Loads the menu library, swaps function tables with it and passes the client's events on to it.
// SPUI_LoadFrom opens the library, calls its entry function for the export table and hands over
// uiImportTable, through which the menus call back into cvars, files, renderer, sound and keys.
// uiLoaded becomes 1 only after UI_Init has returned, and the wrappers test it before they use
// uie, so a call made before a load or after SPUI_Unload does not reach the library.
void *uiLibrary;
ui_exports_t *uie;
int uiLoaded;
// Must outlive the loaded library, because UI_Init is given its address and not a copy.
ui_imports_t uiImportTable;

typedef ui_exports_t *(*getUIAPI_t)();

// Copies at most size - 1 characters and terminates; nothing for a size of 0 or below.
void SPUI_CopyOut(char *buffer, int size, const char *text) {
    if (!buffer || size <= 0)
        return;
    // A null text becomes an empty string, so the caller's buffer is terminated whenever it has
    // room for one character.
    Q_strncpyz(buffer, text ? text : "", size);
}

void UIImp_AssignCvar(const char *name, const char *value) { Cvar_Assign(name, value); }

void UIImp_SetCvarNumber(const char *name, float value) {
    char text[64];
    // Whole numbers are stored without decimals: 3.0 becomes "3", while 0.5 becomes "0.500000".
    // Code that compares or shows the cvar's text sees the difference.
    if (value == float(int(value)))
        Com_sprintf(text, sizeof text, "%i", int(value));
    else
        Com_sprintf(text, sizeof text, "%f", value);
    Cvar_Assign(name, text);
}

void UIImp_CvarInfoString(int bit, char *buffer, int size) { SPUI_CopyOut(buffer, size, Cvar_BuildBigInfoString(bit)); }

int UIImp_OpenFile(const char *name, fileHandle_t *handle, fsMode_t mode) { return FS_FOpenFileByMode(name, handle, mode); }
int UIImp_ReadFromFile(void *buffer, int length, fileHandle_t handle) { return FS_Read(buffer, length, handle); }
int UIImp_WriteToFile(const void *buffer, int length, fileHandle_t handle) { return FS_Write(buffer, length, handle); }
int UIImp_ListFiles(const char *folder, const char *extension, char *buffer, int size) {
    return FS_ListFilesToBuffer(folder, extension, buffer, size);
}
int UIImp_LoadWholeFile(const char *name, void **buffer) { return FS_ReadWholeFile(name, buffer); }

void UIImp_AddSceneEntity(const refEntity *entity) { SP_R_AddEntity(entity, int(sizeof(refEntity))); }
void UIImp_DrawScene(const sceneView_t *view) { SP_R_DrawScene(view, int(sizeof(sceneView_t))); }

void UIImp_RedrawScreen() {
    // The engine client's slot may be empty, and the redraw is then skipped.
    if (SP_EngineClient().updateScreen)
        SP_EngineClient().updateScreen();
}

void UIImp_Nothing() {}

int UIImp_GameAllowsAction(int flag, const char *) { return SP_GameSaveAllowed(flag); }

byte *UIImp_LevelShotLookup(int *available) {
    // No level shot is ever offered: the count is set to 0 and the result is null, and callers
    // must accept both.
    if (available)
        *available = 0;
    return nullptr;
}

void UIImp_KeyNumberToName(int key, char *buffer, int size) { SPUI_CopyOut(buffer, size, Key_NameForNumber(key)); }
void UIImp_KeyBindingText(int key, char *buffer, int size) { SPUI_CopyOut(buffer, size, Key_LookupBinding(key)); }
int UIImp_KeyIsPressed(int key) { return Key_IsPressed(key); }
int UIImp_GetOverstrike() { return Key_GetOverstrike(); }
void UIImp_SetOverstrike(int overstrike) { Key_SetOverstrike(overstrike ? qtrue : qfalse); }

void UIImp_ClipboardText(char *buffer, int size) {
    if (!buffer || size <= 0)
        return;
    // SDL allocates the clipboard text and leaves it to the caller, hence the SDL_free after the
    // copy. With no text on the clipboard the pointer stays null and the menus get an empty
    // string.
    char *text = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
    SPUI_CopyOut(buffer, size, text);
    if (text)
        SDL_free(text);
}

void UIImp_GetDisplayConfig(glConfig *config) {
    memset(config, 0, sizeof *config);
    int width = 0, height = 0;
    SP_ClientVideoSize(&width, &height);
    // One bad side replaces both, so the aspect is never a division by zero: 0x720 gives 640x480
    // and an aspect of about 1.33. Fields not set below stay 0 from the memset.
    if (width <= 0 || height <= 0) {
        width = 640;
        height = 480;
    }
    config->vidWidth = width;
    config->vidHeight = height;
    config->windowAspect = float(width) / float(height);
}

// The menus know one state fewer than the engine client: its states from 2 on move down by one.
int UIImp_ConnectionState() {
    // States 0 and 1 pass unchanged, 2 becomes 1 and 3 becomes 2, so the menus cannot tell the
    // client's states 1 and 2 apart.
    int state = SP_ClientConnectionState();
    return state >= 2 ? state - 1 : state;
}

void UIImp_ClearStringBuffer(int, char *buffer, int size) {
    if (buffer && size > 0)
        buffer[0] = 0;
}

} // namespace

void SPUI_FillImports(ui_imports_t *table) {
    ui_imports_t &t = *table;
    // Clears the whole table first, so a slot without an assignment below is null and not left
    // over from an earlier fill.
    t = ui_imports_t{};
    // The print function is looked up once, at this moment; the table keeps that pointer until it
    // is filled again.
    t.PrintMessage = SP_GetPrintFunction();
    t.RaiseError = SP_RaiseError;
    t.AssignCvar = UIImp_AssignCvar;
    t.CvarFloatValue = Cvar_FloatValue;
    t.CvarStringToBuffer = Cvar_StringValueToBuffer;
    t.SetCvarNumber = UIImp_SetCvarNumber;
    t.RestoreCvarDefault = Cvar_Reset;
    t.GetCvar = Cvar_Get;
    t.CvarInfoStringToBuffer = UIImp_CvarInfoString;
    t.ArgCount = Cmd_ArgCount;
    t.ArgToBuffer = Cmd_ArgToBuffer;
    t.RunCommandText = Cbuf_ExecuteText;
    t.SplitCommandLine = Cmd_SplitLine;
    t.OpenFile = UIImp_OpenFile;
    t.ReadFromFile = UIImp_ReadFromFile;
    t.WriteToFile = UIImp_WriteToFile;
    t.CloseFile = FS_CloseHandle;
    t.ListFiles = UIImp_ListFiles;
    t.LoadWholeFile = UIImp_LoadWholeFile;
    t.FreeWholeFile = FS_FreeFile;
    t.LoadModel = SP_R_LoadModel;
    t.LoadSkin = SP_R_LoadSkin;
    t.LoadShader = SP_R_LoadShader;
    t.LoadShaderNoMip = SP_R_LoadShaderNoMip;
    t.EmptyScene = SP_R_EmptyScene;
    t.AddSceneEntity = UIImp_AddSceneEntity;
    t.AddScenePolygon = SP_R_AddPolygon;
    t.AddSceneLight = SP_R_AddDynamicLight;
    t.DrawScene = UIImp_DrawScene;
    t.SetDrawColor = SP_R_SetDrawColor;
    t.DrawPic = SP_R_DrawPic;
    t.DrawPicPassThrough = SP_R_DrawPicPassThrough;
    t.RedrawScreen = UIImp_RedrawScreen;
    // An empty function rather than null, so the library can call the slot without testing it.
    // Reserved37 is filled the same way.
    t.NotifyMenuOpen = UIImp_Nothing;
    t.TagOrientation = SP_R_TagOrientation;
    t.PlayLocalSound = SP_S_PlayLocalSound;
    t.RegisterSfx = SP_S_RegisterSfx;
    t.Reserved37 = UIImp_Nothing;
    t.DrawRawImage = SP_R_DrawRaw;
    t.LoadSaveShot = SPUI_LoadSaveShot;
    t.SaveComment = SPUI_SaveComment;
    t.SaveExists = SPUI_SaveExists;
    t.GameAllowsAction = UIImp_GameAllowsAction;
    t.SetSaveComment = SP_SetSaveComment;
    t.LevelShotLookup = UIImp_LevelShotLookup;
    t.KeyNumberToName = UIImp_KeyNumberToName;
    t.KeyBindingText = UIImp_KeyBindingText;
    t.SetKeyBinding = Key_StoreBinding;
    t.KeyIsPressed = UIImp_KeyIsPressed;
    t.GetOverstrike = UIImp_GetOverstrike;
    t.SetOverstrike = UIImp_SetOverstrike;
    t.ReleaseAllKeys = Key_ReleaseAll;
    t.GetInputFocus = Key_GetInputFocus;
    t.SetInputFocus = Key_SetInputFocus;
    t.ClipboardText = UIImp_ClipboardText;
    t.GetDisplayConfig = UIImp_GetDisplayConfig;
    t.ConnectionState = UIImp_ConnectionState;
    t.ClearStringBuffer = UIImp_ClearStringBuffer;
    t.CurrentMsec = Com_CurrentMsec;
}

int SPUI_Load() { return SPUI_LoadFrom("libkvui.so"); }

int SPUI_LoadFrom(const char *library) {
    // A second load keeps the running library, even when another name is given; SPUI_Unload has to
    // come first to change it.
    if (uiLoaded)
        return 1;
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load instead of
    // stopping the game at a later call. RTLD_GLOBAL also offers its symbols to libraries opened
    // afterwards.
    uiLibrary = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
    if (!uiLibrary) {
        SPUI_LogInfo("dlopen libkvui.so failed: %s", dlerror());
        return 0;
    }
    // Two symbol names are accepted, and the plain one wins when both exist.
    void *entry = dlsym(uiLibrary, KV_SYMBOL_GET_UI_API_PLAIN);
    if (!entry)
        entry = dlsym(uiLibrary, KV_SYMBOL_GET_UI_API);
    if (!entry) {
        SPUI_LogInfo("GetUIAPI symbol not found: %s", dlerror());
        return 0;
    }
    uie = reinterpret_cast<getUIAPI_t>(entry)();
    // UI_Init is the one entry point a load insists on. The others may be null, which is why each
    // wrapper tests its own slot before the call.
    if (!uie || !uie->UI_Init) {
        SPUI_LogInfo("GetUIAPI returned null/!UI_Init");
        uie = nullptr;
        return 0;
    }
    // The table has to be complete before UI_Init, since the library may call back through it from
    // there.
    SPUI_FillImports(&uiImportTable);
    uie->UI_Init(UI_API_VERSION, &uiImportTable);
    // Set last: while UI_Init runs, SPUI_IsActive still gives 0 and the wrappers do not enter the
    // half-started library.
    uiLoaded = 1;
    SPUI_LogInfo("SP UI loaded (UI_API_VERSION=%d)", UI_API_VERSION);
    return 1;
}

void SPUI_Unload() {
    // UI_Close is code inside the library, so it must run before dlclose unmaps it.
    if (uiLoaded && uie && uie->UI_Close)
        uie->UI_Close();
    uiLoaded = 0;
    // Tested apart from uiLoaded, so a library that was opened but gave no usable entry point is
    // closed here too.
    if (uiLibrary)
        dlclose(uiLibrary);
    uiLibrary = nullptr;
    // The export table came from the library and must not be used once that is closed.
    uie = nullptr;
}

int SPUI_IsActive() { return uiLoaded; }

void SPUI_DrawFrame(int realtime) {
    if (uiLoaded && uie->UI_DrawFrame)
        uie->UI_DrawFrame(realtime);
}

void SPUI_KeyPress(int key, int down) {
    if (uiLoaded && down && uie->UI_KeyPress)
        uie->UI_KeyPress(key, down);
}

void SPUI_MouseMove(int dx, int dy) {
    if (uiLoaded && uie->UI_MouseMove)
        uie->UI_MouseMove(dx, dy);
}

int SPUI_FullscreenState() {
    if (!uiLoaded || !uie->UI_FullscreenState)
        return 0;
    // Starts at 0 so that a library which leaves the value alone counts as not fullscreen. The
    // result is reduced to 0 or 1.
    int fullscreen = 0;
    uie->UI_FullscreenState(nullptr, &fullscreen);
    return fullscreen != 0;
}

void SPUI_SetActiveMenu(const char *name) {
    // Only the log gets the word NULL, as a null pointer must not be printed with %s; the library
    // receives the null itself.
    SPUI_LogInfo("SetActiveMenu(%s)", name ? name : "NULL");
    if (uiLoaded && uie->SetActiveMenu)
        uie->SetActiveMenu(name, "");
}

int SPUI_RunCommand() {
    if (!uiLoaded || !uie->UI_RunCommand)
        return 0;
    return uie->UI_RunCommand();
}

void SPUI_DrawConnecting(const char *server, const char *message) {
    if (uiLoaded && uie->UI_DrawConnecting)
        uie->UI_DrawConnecting(server, message);
}

void SPUI_LogInfo(const char *fmt, ...) {
    char text[MAX_STRING_CHARS * 2];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to fit the buffer and still terminated.
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in a file name or error message is
    // not read as a format a second time.
    SP_LogLine("I", "ui", "%s", text);
}

const ui_imports_t *SPUI_ImportTable() { return &uiImportTable; }
