// The client game's per-level entry, vmMain, and the small handlers that sit beside it.
#include "cgame/cg_local.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Command 5 hands over the address of the caller's vector. A pointer does not fit one int on
// this system, so it travels split: a1 the low 32 bits, a2 the high 32 bits.
int vmMain(int command, int arg0, int arg1, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7) {
    switch (command) {
    case CG_INIT:
        return CG_InitModule(arg0);
    case CG_SHUTDOWN_MODULE:
        return CG_ShutdownModule();
    case CG_RUN_CONSOLE_COMMAND:
        return CG_RunConsoleCommand();
    case CG_DRAW_FRAME:
        CG_RenderFrame(arg0, arg1);
        return 0;
    case CG_CROSSHAIR_ENTITY:
        return CG_CrosshairEntity();
    case CG_CAMERA_ORIGIN: {
        const uintptr_t address = uintptr_t(uint32_t(arg0)) | (uintptr_t(uint32_t(arg1)) << 32);
        return CG_CameraOrigin(reinterpret_cast<float *>(address));
    }
    default:
        return -1;
    }
}

int CG_CrosshairEntity() {
    if (cg.crosshairClientTime + 1000 < cg.time)
        return -1;
    return cg.crosshairClientNum;
}

void CG_PrintMessage(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    cgi_PrintText(text);
}

bool CG_ReadTextFile(const char *path, char *buffer, int maxLength, const char *caller, const char *shownName) {
    fileHandle_t f = 0;
    const int length = cgi_OpenFile(path, &f, FS_READ);
    if (!f) {
        CG_PrintMessage("^1%s : %s file not found!\n", caller, shownName);
        return false;
    }
    if (length < 0 || length > maxLength) {
        CG_PrintMessage("^1%s : %s file bigger than %d!\n", caller, shownName, maxLength);
        cgi_CloseFile(f);   // a refused file is closed as well, so its handle is not lost
        return false;
    }
    memset(buffer, 0, size_t(maxLength) + 1);
    cgi_ReadFromFile(buffer, length, f);
    cgi_CloseFile(f);
    buffer[length] = '\0';
    return true;
}

void CG_ErrorMessage(const char *fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    cgi_FatalError(text);
}

const char *CG_CommandArgument(int n) {
    static char buffer[MAX_STRING_CHARS];
    cgi_ArgValue(n, buffer, sizeof buffer);
    return buffer;
}

// "tcmd <n>": asks the server game to run a command on the entity under the crosshair.
void CG_TargetCommand_f() {
    const int target = CG_CrosshairEntity();
    if (target <= 0)
        return;
    char number[4];
    cgi_ArgValue(1, number, sizeof number);
    char text[64];
    snprintf(text, sizeof text, "gc %i %i", target, atoi(number));
    cgi_QueueCommandText(text);
}
