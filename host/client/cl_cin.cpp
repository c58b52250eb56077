// The cinematic slots over the movie player: starting and ending movies, their clock, looping,
// holding and fading at the end, drawing by the flexible display, and the movie commands.
#include "host/client/cl_cin.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/common/keys.h"
#include "engine/fs/fs.h"
#include "host/client/cl_console.h"
#include "host/client/cl_main.h"
#include "host/client/cl_scrn.h"
#include "host/client/sp_flex.h"
#include "host/client/sp_movie.h"
#include "host/client/sp_render.h"
#include "host/client/sp_uihost_hooks.h"

#include <cstring>

int cl_cinematicHandle = -1;

namespace {

struct cinSlot_t {
    char name[MAX_OSPATH];   // empty: the slot is free
    int x, y, w, h;
    bool looping, holdAtEnd, dirty, altersGameState, silent, shader;
    int status;
    int startTime, lastTime;
    int drawWidth, drawHeight;   // the frame's size, powers of two
    const byte *frame;
    bool isMovie, inGame, fadeUp, fadeDown;
    bool isRoQ;       // a RoQ file, played by the player with FFmpeg's RoQ demuxer
    bool stillFrame;  // a video on a surface while r_inGameVideo is off: its first frame only
    int fadeDownStart;
};

cinSlot_t slots[CIN_MAX_SLOTS];

int ScaledMilliseconds() {
    const cvar_t *scale = Cvar_Find("timescale");
    return int(float(Sys_ElapsedMsec()) * (scale ? scale->value : 1.0f));
}

int Now() { return CIN_Clock()(); }

bool ValidHandle(int handle) { return handle >= 0 && handle < CIN_MAX_SLOTS; }

void StopAllSounds() {
    if (clShellNeighbours().stopAllSounds)
        clShellNeighbours().stopAllSounds();
}

void FreeSlot(cinSlot_t &s) { s.name[0] = '\0'; }

// A movie that cannot be played: the game it would have paused runs on, the slot is free; -1.
int RefuseSlot(cinSlot_t &s) {
    if (s.inGame)
        Cvar_Assign("cl_paused", "0");
    s.inGame = false;
    FreeSlot(s);
    return -1;
}

// The path a name stands for: its own folder, or "video"; ".bik" when it has no extension.
void MoviePath(const char *name, char *path, int size) {
    if (strchr(name, '/') || strchr(name, '\\'))
        Q_strncpyz(path, name, size);
    else
        Com_sprintf(path, size, "video/%s", name);
    const char *slash = strrchr(path, '/');
    if (!strchr(slash ? slash : path, '.'))
        Q_strcat(path, size, ".bik");
}

void CloseMenus() {
    if (clShellNeighbours().uiActive && clShellNeighbours().uiActive()) {
        if (clShellNeighbours().uiSetActiveMenu)
            clShellNeighbours().uiSetActiveMenu(nullptr);
    } else if (clShellNeighbours().stockUISetActiveMenu) {
        clShellNeighbours().stockUISetActiveMenu(UIMENU_NONE);
    }
}

void CloseConsole() {
    Key_SetInputFocus(Key_GetInputFocus() & ~KEYCATCH_CONSOLE);
    Con_SetDisplayFraction(0);
}

// The slot has ended by itself: the menu returns after a full-screen movie and the map that
// was waiting for it starts.
int EndSlot(int handle) {
    cinSlot_t &s = slots[handle];
    s.status = FMV_EOF;
    if (s.altersGameState) {
        cls.state = CA_DISCONNECTED;
        const cvar_t *next = Cvar_Find("nextmap");
        if (next && next->string[0]) {
            Cbuf_AddText(next->string);
            Cbuf_AddText("\n");
            Cvar_Assign("nextmap", "");
        }
        cl_cinematicHandle = -1;
    }
    // The player's slot goes with it: its file and buffers are not held until the next open.
    if (s.isMovie)
        FMV_Stop(handle);
    s.frame = nullptr;
    s.isMovie = s.isRoQ = s.stillFrame = false;
    if (s.inGame) {
        Cvar_Assign("cl_paused", "0");
        s.inGame = false;
    }
    FreeSlot(s);
    return FMV_EOF;
}

void StopClientMovie() {
    if (ValidHandle(cl_cinematicHandle) && slots[cl_cinematicHandle].status != FMV_EOF)
        CIN_StopCinematic(cl_cinematicHandle);
    StopAllSounds();
    cl_cinematicHandle = -1;
}

// The black of the fades over the slot's extents, in the placement its frame was drawn with.
void DrawFade(const cinSlot_t &s) {
    const int now = Now();
    float alpha = 0.0f;
    if (s.fadeDown && s.fadeDownStart) {
        const int t = now - s.fadeDownStart;
        alpha = t >= CIN_FADE_MSEC ? 1.0f : t <= 0 ? 0.0f : float(t) * 0.001f;
    } else if (s.fadeUp) {
        const int t = now - s.startTime;
        alpha = t >= CIN_FADE_MSEC ? 0.0f : t <= 0 ? 1.0f : 1.0f - float(t) * 0.001f;
    }
    if (alpha <= 0.0f)
        return;
    const float black[4] = { 0, 0, 0, alpha };
    SCR_FillRect(float(s.x), float(s.y), float(s.w), float(s.h), black);
}

// ---- commands

void CIN_Cinematic_f() {
    if (Cmd_ArgCount() < 2) {
        Com_PrintMessage("cinematic <name> [1|2]\n");
        return;
    }
    const char *name = Cmd_Arg(1);
    const char *arg = Cmd_Arg(2);
    if (cls.state == CA_CINEMATIC)
        SCR_StopMovie();
    int flags = CIN_system;
    if (arg[0] == '1' || Q_stricmp(name, "demoend.roq") == 0 || Q_stricmp(name, "end.roq") == 0)
        flags |= CIN_hold;
    if (arg[0] == '2')
        flags |= CIN_loop;
    StopAllSounds();
    cl_cinematicHandle = CIN_PlayCinematic(name, 0, 0, 640, 480, flags);
    if (!ValidHandle(cl_cinematicHandle))
        return;
    // Until the first frame, so the first screen drawn shows the movie. A movie that loops
    // without ever giving a frame is not waited for without end.
    for (int tries = 0; tries < CIN_FIRST_FRAME_TRIES; tries++) {
        const int status = CIN_AdvanceSlot(cl_cinematicHandle);
        if (!ValidHandle(cl_cinematicHandle) || slots[cl_cinematicHandle].frame || status != FMV_PLAY)
            break;
    }
}

void CIN_InGameCinematic_f() {
    if (Cmd_ArgCount() < 2) {
        Com_PrintMessage("inGameCinematic <videoname>\n");
        return;
    }
    StopClientMovie();
    StopAllSounds();
    cl_cinematicHandle = CIN_PlayCinematic(Cmd_Arg(1), 0, 0, 640, 480, CIN_inGame);
    if (!ValidHandle(cl_cinematicHandle))
        return;
    for (int tries = 0; tries < CIN_FIRST_FRAME_TRIES; tries++) {
        const int status = CIN_AdvanceSlot(cl_cinematicHandle);
        if (!ValidHandle(cl_cinematicHandle) || slots[cl_cinematicHandle].frame || status != FMV_PLAY)
            break;
    }
}

} // namespace

int (*&CIN_Clock())() {
    static int (*clock)() = ScaledMilliseconds;
    return clock;
}

int CIN_PlayCinematic(const char *name, int x, int y, int w, int h, int flags) {
    if (!name)
        return -1;
    char path[MAX_OSPATH];
    MoviePath(name, path, sizeof path);

    // Surface videos of one file share a slot.
    if (!(flags & (CIN_system | CIN_inGame)))
        for (int i = 0; i < CIN_MAX_SLOTS; i++)
            if (slots[i].name[0] && strcmp(slots[i].name, path) == 0)
                return i;

    Com_DevPrint("CIN_PlayCinematic( %s )\n", name);
    int handle = -1;
    for (int i = 0; i < CIN_MAX_SLOTS && handle < 0; i++)
        if (!slots[i].name[0])
            handle = i;
    if (handle < 0)
        Com_RaiseError(ERR_DROP, "CIN_HandleForVideo: none free");
    cinSlot_t &s = slots[handle];
    Q_strncpyz(s.name, path, sizeof s.name);

    fileHandle_t file = 0;
    const int length = FS_OpenFileInSearchPaths(path, &file, qtrue);
    byte head[FMV_ROQ_HEADER_SIZE] = {};
    const int headLength = file && length > 0 ? FS_Read(head, sizeof head, file) : 0;
    if (file)
        FS_CloseHandle(file);
    if (length <= 0) {
        Com_DevPrint("play(%s), ROQSize<=0\n", path);
        FreeSlot(s);
        return -1;
    }

    // A slot freed after an earlier movie takes the new movie's extents and looping too, so a
    // full-screen movie never draws where a surface video used to be.
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.dirty = true;
    s.looping = (flags & CIN_loop) != 0;
    s.holdAtEnd = (flags & CIN_hold) != 0;
    s.altersGameState = (flags & CIN_system) != 0;
    s.inGame = (flags & CIN_inGame) != 0;
    s.silent = (flags & CIN_silent) != 0;
    s.shader = (flags & CIN_shader) != 0;
    s.fadeUp = s.fadeDown = false;
    s.fadeDownStart = 0;
    s.drawWidth = s.drawHeight = 512;
    s.frame = nullptr;
    s.isMovie = false;
    s.isRoQ = !FMV_IsMovieName(path);
    s.stillFrame = false;

    if (s.altersGameState) {
        CloseMenus();
    } else if (s.inGame) {
        Cvar_Assign("cl_paused", "1");
    } else if (!Cvar_Get("r_inGameVideo", "1", CVAR_ARCHIVE)->integer) {
        // Videos on surfaces switched off: the surface shows the first frame, decoded once.
        s.stillFrame = true;
        s.silent = true;
    }

    int width = 0, height = 0;
    if (s.isRoQ && !FMV_IsRoQHeader(head, headLength)) {
        Com_DevPrint("trFMV::play(), invalid RoQ ID\n");
        return RefuseSlot(s);
    }
    if (s.isRoQ ? !FMV_OpenRoQ(handle, path, &width, &height) : !FMV_Open(handle, path, &width, &height)) {
        Com_PrintMessage(s.isRoQ ? "CIN_PlayCinematic: RoQ open failed for %s\n"
                                 : "CIN_PlayCinematic: Bink_Open failed for %s\n",
                         path);
        return RefuseSlot(s);
    }
    s.drawWidth = width;
    s.drawHeight = height;
    s.isMovie = true;
    s.startTime = s.lastTime = Now();
    s.status = FMV_PLAY;
    s.fadeUp = Cvar_IntValue("cl_VidFadeUp") != 0;
    s.fadeDown = Cvar_IntValue("cl_VidFadeDown") != 0;
    if (s.altersGameState)
        cls.state = CA_CINEMATIC;
    CloseConsole();
    cursorResyncPending = 1;
    if (!s.silent && FMV_SoundLink().restartRawStream)
        FMV_SoundLink().restartRawStream(0);
    if (s.isRoQ)
        Com_DevPrint("trFMV::play(), playing %s\n", path);
    else
        Com_DevPrint("trFMV::play(), playing Bink %s\n", path);
    return handle;
}

int CIN_AdvanceCinematic(int handle) {
    if (!ValidHandle(handle) || slots[handle].status == FMV_EOF)
        return FMV_EOF;
    return CIN_AdvanceSlot(handle);
}

int CIN_AdvanceSlot(int handle) {
    if (!ValidHandle(handle))
        return FMV_EOF;
    cinSlot_t &s = slots[handle];
    if (!s.isMovie || !s.name[0])
        return s.status;
    const int now = Now();
    s.lastTime = now;
    if (s.stillFrame && s.frame)
        return s.status;
    const byte *frame = nullptr;
    if (FMV_Advance(handle, s.startTime, now, s.silent, &frame) == 1) {
        if (frame) {
            s.frame = frame;
            s.dirty = true;
        }
        return s.status;
    }
    if (frame) {   // the last frames the decoder gave up at the end
        s.frame = frame;
        s.dirty = true;
    }
    if (s.looping) {
        FMV_Rewind(handle);
        s.startTime = now;
        s.status = FMV_PLAY;
        return s.isRoQ ? FMV_LOOPED : FMV_PLAY;   // a RoQ slot tells the frame it started again
    }
    if (s.inGame) {
        if (s.fadeDown) {
            if (!s.fadeDownStart)
                s.fadeDownStart = now;
            if (now - s.fadeDownStart < CIN_FADE_MSEC) {
                s.status = FMV_IDLE;   // the last frame darkens
                return FMV_IDLE;
            }
        }
        StopClientMovie();
        return FMV_EOF;
    }
    if (s.holdAtEnd) {
        if (s.fadeDown && !s.fadeDownStart)
            s.fadeDownStart = now;
        s.status = FMV_IDLE;
        return FMV_IDLE;
    }
    return EndSlot(handle);
}

int CIN_StopCinematic(int handle) {
    if (!ValidHandle(handle))
        return FMV_EOF;
    cinSlot_t &s = slots[handle];
    if ((s.isRoQ || !s.isMovie) && s.name[0])
        Com_DevPrint("trFMV::stop(), closing %s\n", s.name);
    if (s.isMovie)
        FMV_Stop(handle);
    s.isMovie = s.isRoQ = s.stillFrame = false;
    s.frame = nullptr;
    s.status = FMV_EOF;
    if (s.altersGameState && cls.state == CA_CINEMATIC)
        cls.state = CA_DISCONNECTED;
    if (s.inGame) {
        Cvar_Assign("cl_paused", "0");
        s.inGame = false;
    }
    FreeSlot(s);
    return FMV_EOF;
}

void CIN_DrawSlot(int handle) {
    if (!ValidHandle(handle))
        return;
    cinSlot_t &s = slots[handle];
    if (s.status == FMV_EOF || !s.frame)
        return;
    // Modes 1 to 3 keep the picture's 4:3 between side bars; 0 and 4 to 6 fill the screen.
    const int mode = Cvar_IntValue("cl_flexibleDisplay");
    SCR_SetPlacement(mode >= 1 && mode <= 3 ? PLACE_CENTERED : PLACE_STRETCHED);
    float x = float(s.x), y = float(s.y), w = float(s.w), h = float(s.h);
    SCR_PlaceRect(&x, &y, &w, &h);
    if (re.RE_StretchRaw)
        re.RE_StretchRaw(int(x + 0.5f), int(y + 0.5f), int(w + 0.5f), int(h + 0.5f), s.drawWidth, s.drawHeight,
                         s.frame, handle, s.dirty ? qtrue : qfalse);
    s.dirty = false;
    DrawFade(s);
}

void CIN_UploadFrame(int handle) {
    if (!ValidHandle(handle))
        return;
    cinSlot_t &s = slots[handle];
    if (s.status == FMV_EOF || !s.frame)
        return;
    if (re.RE_UploadCinematic)
        re.RE_UploadCinematic(s.drawWidth, s.drawHeight, s.drawWidth, s.drawHeight, s.frame, handle,
                              s.dirty ? qtrue : qfalse);
    s.dirty = false;
}

void CIN_CloseAll() {
    cl_cinematicHandle = -1;
    for (int i = 0; i < CIN_MAX_SLOTS; i++)
        if (slots[i].name[0] || slots[i].isMovie)
            CIN_StopCinematic(i);
}

void CL_AdvanceMovie() {
    if (ValidHandle(cl_cinematicHandle) && slots[cl_cinematicHandle].status != FMV_EOF)
        CIN_AdvanceSlot(cl_cinematicHandle);
}

void SCR_DrawMovieFrame() {
    if (ValidHandle(cl_cinematicHandle))
        CIN_DrawSlot(cl_cinematicHandle);
}

void SCR_StopMovie() {
    if (ValidHandle(cl_cinematicHandle))
        StopClientMovie();
}

int SCR_InGameMovieShowing() {
    return ValidHandle(cl_cinematicHandle) && slots[cl_cinematicHandle].inGame &&
           slots[cl_cinematicHandle].status != FMV_EOF;
}

int CL_SkipInGameMovie() {
    if (!SCR_InGameMovieShowing())
        return 0;
    // The key that started the scene must not skip it at once.
    if (Now() - slots[cl_cinematicHandle].startTime > CIN_SKIP_GRACE_MSEC)
        SCR_StopMovie();
    return 1;
}

void CIN_RegisterCommands() {
    Cmd_AddCommand("cinematic", CIN_Cinematic_f);
    Cmd_AddCommand("inGameCinematic", CIN_InGameCinematic_f);
}

bool CIN_SlotView(int handle, cinSlotView_t *view) {
    if (!ValidHandle(handle))
        return false;
    const cinSlot_t &s = slots[handle];
    *view = cinSlotView_t{};
    Q_strncpyz(view->name, s.name, sizeof view->name);
    view->x = s.x;
    view->y = s.y;
    view->w = s.w;
    view->h = s.h;
    view->status = s.status;
    view->startTime = s.startTime;
    view->fadeDownStart = s.fadeDownStart;
    view->looping = s.looping;
    view->holdAtEnd = s.holdAtEnd;
    view->altersGameState = s.altersGameState;
    view->silent = s.silent;
    view->shader = s.shader;
    view->isMovie = s.isMovie;
    view->inGame = s.inGame;
    view->fadeUp = s.fadeUp;
    view->fadeDown = s.fadeDown;
    view->dirty = s.dirty;
    view->isRoQ = s.isRoQ;
    view->stillFrame = s.stillFrame;
    view->drawWidth = s.drawWidth;
    view->drawHeight = s.drawHeight;
    view->frame = s.frame;
    return true;
}
