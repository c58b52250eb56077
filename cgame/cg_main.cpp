// The client game's load entry, its state records and its cvar table. Kept apart from vmMain so a
// program that needs only the system-call wrappers and dllEntry does not pull in the whole game.
#include "cgame/cg_local.h"

#include <cstring>

// Holds the client game's global state and brings it up on load. dllEntry stores the system-call
// pointer, clears the state records, registers the cvars and then readies the local entities and
// mark polygons. One table ties each cvar to its shadow: CG_RegisterCvars walks it to create them
// and CG_RefreshCvars walks the same rows to update them. Both finish by copying the third-person
// setting into a plain global.
cgSyscall_t cg_syscall;

cg_t cg;
cgLevel_t cgLevel;
// dllEntry clears cg and cgLevel but not this array, so its entries carry over if dllEntry is
// called again.
centity_t cg_entities[MAX_GENTITIES];
int cgStartCount;
// A copy of cg_thirdPerson.integer, renewed at the end of registration and of each refresh;
// between those it does not follow the cvar.
int cgThirdPerson;
int cgAnalysisMode;

int CG_Time() { return cg.time; }

// Each shadow needs a row in cvarTable, because the loops below reach shadows only through it. A
// shadow without a row would stay zero and never follow its cvar.
cvarShadow_t cg_forceAspect, cg_autoswitch, cg_drawGun, cg_fov, cg_viewsize, cg_stereoSeparation, cg_shadows,
    cg_draw2D, cg_drawStatus, cg_drawTimer, cg_drawFPS, cg_drawSnapshot, cg_drawAmmoWarning, cg_drawCrosshair,
    cg_drawCrosshairNames, cg_crosshairSize, cg_crosshairHealth, cg_crosshairX, cg_crosshairY, cg_simpleItems,
    cg_marks, gun_frame, cg_gunX, cg_gunY, cg_gunZ, cg_centertime, cg_runpitch, cg_runroll, cg_bobup,
    cg_bobpitch, cg_bobroll, cg_swingSpeed, cg_animspeed, cg_debuganim, cg_debugposition, cg_debugevents,
    cg_errordecay, cg_noplayeranims, cg_footsteps, cg_thirdPersonRange, cg_thirdPersonAngle, cg_thirdPerson,
    pano, panoNumShots, fx_freeze, fx_debug, fx_memoryInfo, cl_paused, developer, timescale, skippingCinematic,
    g_languageShadow, cg_virtualhalvernShadow, cg_missionInfoFlashTime, cg_highlightDeathScripts,
    cg_drawOverbounceInfoShadow, cg_drawStrafeHelper, cg_strafeHelperCenter, cg_strafeHelperCenterMarker,
    cg_strafeHelperHeight, cg_strafeHelperScale, cg_strafeHelperSpeedScale, cg_strafeHelperSpeedY,
    cg_strafeHelperY;

namespace {

// One row links a shadow to the cvar it mirrors. The two names may differ: g_languageShadow
// mirrors "g_language", so look a cvar up by the string and not by the variable.
struct cvarTableEntry_t {
    cvarShadow_t *shadow;
    const char *name;
    // Defaults are text even for numbers, as in "0.4"; code here reads the number from the
    // shadow's integer field.
    const char *defaultValue;
    // Flag bits joined with |, or 0 for none; g_language, for instance, carries A | N.
    int flags;
};

// One-letter names keep each table row on one line. They are visible throughout the rest of this
// file, so a local variable of the same name would hide them.
constexpr int A = CVAR_ARCHIVE, C = CVAR_CHEAT, R = CVAR_ROM, N = CVAR_NORESTART;

// Registered and refreshed in row order.
const cvarTableEntry_t cvarTable[] = {
    { &cg_forceAspect, "cg_forceAspect", "0", A },
    { &cg_autoswitch, "cg_autoswitch", "1", A },
    { &cg_drawGun, "cg_drawGun", "1", A },
    { &cg_fov, "cg_fov", "80", A },
    { &cg_viewsize, "cg_viewsize", "100", A },
    { &cg_stereoSeparation, "cg_stereoSeparation", "0.4", A },
    { &cg_shadows, "cg_shadows", "1", A },
    { &cg_draw2D, "cg_draw2D", "1", A },
    { &cg_drawStatus, "cg_drawStatus", "1", A },
    { &cg_drawTimer, "cg_drawTimer", "0", A },
    { &cg_drawFPS, "cg_drawFPS", "0", A },
    { &cg_drawSnapshot, "cg_drawSnapshot", "0", A },
    { &cg_drawAmmoWarning, "cg_drawAmmoWarning", "1", A },
    { &cg_drawCrosshair, "cg_drawCrosshair", "1", A },
    { &cg_drawCrosshairNames, "cg_drawCrosshairNames", "1", A },
    { &cg_crosshairSize, "cg_crosshairSize", "24", A },
    { &cg_crosshairHealth, "cg_crosshairHealth", "0", A },
    { &cg_crosshairX, "cg_crosshairX", "0", A },
    { &cg_crosshairY, "cg_crosshairY", "0", A },
    { &cg_simpleItems, "cg_simpleItems", "0", A },
    { &cg_marks, "cg_marks", "1", A },
    { &gun_frame, "gun_frame", "0", C },
    { &cg_gunX, "cg_gunX", "0", C },
    { &cg_gunY, "cg_gunY", "0", C },
    { &cg_gunZ, "cg_gunZ", "0", C },
    { &cg_centertime, "cg_centertime", "3", C },
    { &cg_runpitch, "cg_runpitch", "0.002", A },
    { &cg_runroll, "cg_runroll", "0.005", A },
    { &cg_bobup, "cg_bobup", "0.005", A },
    { &cg_bobpitch, "cg_bobpitch", "0.002", A },
    { &cg_bobroll, "cg_bobroll", "0.002", A },
    { &cg_swingSpeed, "cg_swingSpeed", "0.3", C },
    { &cg_animspeed, "cg_animspeed", "1", C },
    { &cg_debuganim, "cg_debuganim", "0", C },
    { &cg_debugposition, "cg_debugposition", "0", C },
    { &cg_debugevents, "cg_debugevents", "0", C },
    { &cg_errordecay, "cg_errordecay", "100", 0 },
    { &cg_noplayeranims, "cg_noplayeranims", "0", C },
    { &cg_footsteps, "cg_footsteps", "1", C },
    { &cg_thirdPersonRange, "cg_thirdPersonRange", "40", 0 },
    { &cg_thirdPersonAngle, "cg_thirdPersonAngle", "0", 0 },
    { &cg_thirdPerson, "cg_thirdPerson", "0", 0 },
    { &pano, "pano", "0", 0 },
    { &panoNumShots, "panoNumShots", "10", 0 },
    { &fx_freeze, "fx_freeze", "0", 0 },
    { &fx_debug, "fx_debug", "0", 0 },
    { &fx_memoryInfo, "fx_memoryInfo", "0", 0 },
    { &cl_paused, "cl_paused", "0", R },
    { &developer, "developer", "", 0 },
    { &timescale, "timescale", "1", 0 },
    { &skippingCinematic, "skippingCinematic", "0", R },
    { &g_languageShadow, "g_language", "", A | N },
    { &cg_virtualhalvernShadow, "cg_virtualhalvern", "0", N },
    { &cg_missionInfoFlashTime, "cg_missionInfoFlashTime", "15000", A },
    { &cg_highlightDeathScripts, "cg_highlightDeathScripts", "NONE", A },
    { &cg_drawOverbounceInfoShadow, "cg_drawOverbounceInfo", "0", A },
    { &cg_drawStrafeHelper, "cg_drawStrafeHelper", "0", A },
    { &cg_strafeHelperCenter, "cg_strafeHelperCenter", "1", A },
    { &cg_strafeHelperCenterMarker, "cg_strafeHelperCenterMarker", "1", A },
    { &cg_strafeHelperHeight, "cg_strafeHelperHeight", "20", A },
    { &cg_strafeHelperScale, "cg_strafeHelperScale", "4", A },
    { &cg_strafeHelperSpeedScale, "cg_strafeHelperSpeedScale", "2", A },
    { &cg_strafeHelperSpeedY, "cg_strafeHelperSpeedY", "5", A },
    { &cg_strafeHelperY, "cg_strafeHelperY", "50", A },
};
// The loops run to this number, not to the array's real length. When adding or removing a row,
// change it together with the literal in the assertion below: raising only the assertion would
// compile, yet leave the last row unregistered and unrefreshed.
const int cvarTableSize = 64;
static_assert(sizeof cvarTable / sizeof cvarTable[0] == 64, "the client game's 64 cvars");

} // namespace

// Registers every row first, because the third-person check reads a shadow that holds nothing
// useful until its cvar is registered.
void CG_RegisterCvars() {
    for (int i = 0; i < cvarTableSize; i++)
        cgi_RegisterCvar(cvarTable[i].shadow, cvarTable[i].name, cvarTable[i].defaultValue, cvarTable[i].flags);
    // The overhead view is a debugging aid; it never survives a restart.
    if (cg_thirdPerson.integer == 2)
        cgi_AssignCvar("cg_thirdPerson", "0");
    cgThirdPerson = cg_thirdPerson.integer;
}

// Brings every shadow up to date with its cvar, without registering anything again, so
// CG_RegisterCvars must have run before.
void CG_RefreshCvars() {
    for (int i = 0; i < cvarTableSize; i++)
        cgi_RefreshCvar(cvarTable[i].shadow);
    // Taken after the loop; copied earlier, it would lag one refresh behind the cvar.
    cgThirdPerson = cg_thirdPerson.integer;
}

// The load entry, whose order matters: the pointer first, then cleared state, then cvars, then the
// pools.
void dllEntry(int (*syscall)(int, ...)) {
    // Must come before CG_RegisterCvars, whose cgi_ calls need the system-call pointer.
    cg_syscall = syscall;
    // Clearing by bytes requires cg and cgLevel to stay plain data; a member with a constructor or
    // owned memory would be overwritten without cleanup.
    memset(&cg, 0, sizeof cg);
    memset(&cgLevel, 0, sizeof cgLevel);
    cgAnalysisMode = 0;
    cgStartCount = 0;
    CG_RegisterCvars();
    // Runs the pool's Init even if an early CG_NewLocalEntity has already done so on first use.
    CG_InitLocalEntities();
    CG_InitMarkPolys();
}

