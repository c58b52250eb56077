// Level start: the art the loading screen needs, the game state, every model, shader, skin and
// sound the level draws with (each step shown on the loading screen), and shutdown.
#include "cgame/cg_local.h"
#include "cgame/cg_game.h"
#include "bg/bg_trajectory.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The choice only matters when RegisterMedia takes a path for a shader; for a model or a sound it
// is ignored.
enum mipMode_t { WITH_MIPS, NO_MIPS };

// A path ending in ".md3" is a model, in ".wav" or ".mp3" a sound, anything else a shader.
int RegisterMedia(const char *path, mipMode_t mips = WITH_MIPS) {
    // The last four characters decide the loader, compared without regard to case. A path shorter
    // than four gets an empty extension, so the pointer never lands before its start, and it goes
    // to a shader loader. "white" gives "hite", which matches none of the three endings and is a
    // shader too.
    const size_t length = strlen(path);
    const char *ext = length >= 4 ? path + length - 4 : "";
    int handle;
    if (!Q_stricmp(ext, ".md3"))
        handle = cgi_LoadModel(path);
    else if (!Q_stricmp(ext, ".wav") || !Q_stricmp(ext, ".mp3"))
        handle = cgi_RegisterSound(path);
    else
        handle = mips == NO_MIPS ? cgi_LoadShaderNoMip(path) : cgi_LoadShader(path);
    // Each handle is appended in the order of registration, a zero from a failed load included, so
    // adding or moving a call shifts the place of all that follow it. Once the pool is full the
    // handle is still returned but no longer recorded.
    cgMedia_t &m = cgLevel.media;
    if (m.poolCount < CG_MAX_MEDIA)
        m.pool[m.poolCount++] = handle;
    return handle;
}

// One row of a media list; a row with a range stands for its path formatted with each number.
struct mediaRow_t {
    // For a row with a range the path is a format with one "%i" in it; for a plain row it is used
    // as it stands.
    const char *path;
    // Both ends are included. A row that leaves them out gets zeros, and a zero first marks the
    // row as a plain path, so a range cannot begin at 0.
    int first, last;
};

// Rows are registered strictly in their order, and a range is expanded in place.
// "gfx/misc/blightning%i" with 1 and 4 becomes four shaders, blightning1 to blightning4, before
// the next row is looked at.
void RegisterMediaRows(const mediaRow_t *rows, size_t count, mipMode_t mips = WITH_MIPS) {
    for (size_t i = 0; i < count; i++) {
        if (!rows[i].first) {
            RegisterMedia(rows[i].path, mips);
            continue;
        }
        for (int n = rows[i].first; n <= rows[i].last; n++) {
            char path[MAX_QPATH];
            Com_NumberedName(path, sizeof path, rows[i].path, n);
            RegisterMedia(path, mips);
        }
    }
}

// Takes the row count from the array's type, so a list can grow or shrink without a separate
// number to keep in step. It works on real arrays only, not on a pointer to rows.
template <size_t N> void RegisterMediaRows(const mediaRow_t (&rows)[N], mipMode_t mips = WITH_MIPS) {
    RegisterMediaRows(rows, N, mips);
}

const mediaRow_t startArt[] = {
    { "gfx/2d/charsgrid_med" }, { "gfx/2d/chars_medium" }, { "gfx/2d/chars_tiny" }, { "gfx/2d/chars_big" },
};
// These and the loading art are registered by CG_InitModule before CG_StartLevel, because
// CG_SetLoadingStep redraws the screen from the first step on.
const mediaRow_t cornerArt[] = {
    { "menu/common/corner_ul_18_22" }, { "menu/common/corner_ll_16_18" }, { "menu/common/corner_lr_8_16_b" },
    { "menu/common/corner_ur_8_22" },
};
const mediaRow_t loadingArt[] = {
    { "menu/loading/smpiece%i.tga", 1, 9 }, { "menu/loading/arrowpiece.tga" }, { "menu/loading/quarter.tga" },
    { "menu/common/corner_lr_8_16.tga" }, { "menu/loading/trimupper.tga" },
};

// CG_InitModule passes these to cgi_RegisterCommand by name alone; no handler for them is given
// here.
const char *const serverOnlyCommands[] = {
    "kill", "give", "god", "notarget", "noclip", "undying", "setviewpos", "setobjective", "viewobjective",
};

const mediaRow_t generalSounds[] = {
    { "sound/weapons/change.wav" }, { "sound/items/use_nothing.wav" }, { "sound/weapons/noammo.wav" },
    { "sound/interface/communicator.wav" }, { "sound/player/land1.wav" }, { "sound/interface/tedtext.wav" },
    { "sound/interface/button4.wav" }, { "sound/interface/button2.wav" }, { "sound/interface/button1.wav" },
    { "sound/player/watr_in.wav" }, { "sound/player/watr_out.wav" }, { "sound/player/watr_un.wav" },
    { "sound/items/respawn1.wav" }, { "sound/world/transporter.wav" }, { "sound/interface/zoomstart.wav" },
    { "sound/interface/zoomloop.wav" }, { "sound/interface/zoomend.wav" },
};
// LoadLevelSounds fills each form with 1 to 4, sixteen sounds in all. The number is the outer
// loop, so the first variant of all four surfaces is registered before the second of any.
const char *const footstepSounds[] = {
    "sound/player/footsteps/step%i.wav", "sound/player/footsteps/splash%i.wav",
    "sound/player/footsteps/clank%i.wav", "sound/enemies/ombrix/ombrixstep%ia.wav",
};

// The names stand in the order of their digits with the minus sign last, and RegisterGameShaders
// builds the picture paths from them, once plain and once with the "t_" prefix.
const char *const digitNames[] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                   "minus" };

const mediaRow_t effectMedia[] = {
    { "gfx/misc/spark" }, { "gfx/misc/spark2" }, { "gfx/misc/spark_or" }, { "gfx/misc/steam" },
    { "gfx/misc/smoke" }, { "gfx/misc/spoo" }, { "models/weaphits/explosion.md3" }, { "electricalExplosionSlow" },
    { "surfaceExplosion" }, { "gfx/effects/electric" }, { "gfx/effects/electric_or" },
    { "gfx/misc/blightning%i", 1, 4 }, { "gfx/misc/zeltor" }, { "gfx/misc/zeltorbolt" },
    { "gfx/effects/prifle_hit" }, { "gfx/effects/prifle_altblast2" }, { "gfx/misc/compression_ring" },
    { "sound/weapons/prifle/disint.wav" }, { "sound/weapons/prifle/disint2.wav" },
    { "sound/weapons/prifle/disint3.wav" }, { "electricalExplosionFast" }, { "gfx/misc/ZELK" },
    { "gfx/misc/ZELK2" }, { "gfx/misc/ZELKalt" }, { "gfx/misc/ZELK2alt" }, { "gfx/misc/ZELKendcap" },
    { "zelkExplosion" }, { "gfx/misc/ZELKalt_endcap" }, { "gfx/misc/trail2" }, { "gfx/misc/qxl1" },
    { "gfx/misc/kralaltfire" }, { "kralExplosionFast" }, { "kralExplosionSlow" }, { "gfx/misc/red_flare" },
    { "gfx/misc/red_ring" }, { "gfx/misc/red_ring2" }, { "sound/weapons/kralvan/alt_explode.wav" },
    { "gfx/misc/trail2BW" }, { "gfx/misc/qxl1BW" }, { "gfx/misc/red_flareBW" }, { "gfx/misc/red_ringBW" },
    { "gfx/misc/velquor_ring" }, { "gfx/misc/velquor_altfire" }, { "gfx/misc/bigshock" },
    { "gfx/misc/orangering" }, { "gfx/misc/orangetrail" }, { "models/weaphits/nuke.md3" },
    { "sound/weapons/glauncher/explode.wav" }, { "sound/weapons/glauncher/alt_explode.wav" },
    { "sound/weapons/glauncher/bounce1.wav" }, { "sound/weapons/glauncher/bounce2.wav" },
    { "sound/weapons/glauncher/alt_stick.wav" }, { "gfx/misc/greenburst" }, { "gfx/misc/greentrail" },
    { "sound/weapons/quaxil/ricochet%i.wav", 1, 3 }, { "gfx/misc/ombrixflare" }, { "quantumExplosion" },
    { "yellowflash" }, { "gfx/misc/shockring" }, { "gfx/misc/detpack3" },
    { "sound/weapons/explosions/explode5.wav" }, { "gfx/misc/dnBolt" }, { "gfx/misc/yellowtrail" },
    { "gfx/misc/disint_1" }, { "gfx/misc/electric" }, { "gfx/misc/psychic_rings" }, { "gfx/misc/ombrixring" },
    { "sound/weapons/rifle/hit.wav" }, { "sound/weapons/rifle/ric%i.wav", 1, 6 },
    { "sound/weapons/crossbow/miss.wav" }, { "textures/rig/ardanobeam" }, { "textures/rig/ardanoring" },
    { "textures/rig/bw_energy_ripples" }, { "gfx/2d/TED" }, { "gfx/2d/picon" }, { "gfx/2d/eTEDicon" },
    { "gfx/2d/aTEDicon" }, { "sound/movers/triradar.mp3" }, { "sound/enemies/ombrix/ombrixbeam.wav" },
    { "ombrixShield" }, { "sound/enemies/ombrix/ombrixrecycle.wav" }, { "sound/ambience/spark%i.wav", 1, 6 },
    { "sound/movers/armytransin.mp3" }, { "gfx/misc/forge_fade" }, { "sound/enemies/remove.wav" },
    { "gfx/effects/species_portal" }, { "gfx/effects/portal_flare" },
    { "sound/enemies/species7394/7394in.wav" }, { "sound/enemies/species7394/7394out.wav" },
    { "sound/enemies/kral/transout.wav" }, { "powerups/kralBeamEffect" },
    { "sound/movers/velquortransporter.wav" }, { "sound/enemies/quelians/appear.wav" },
    { "sound/ambience/velquor/intovelquor.wav" }, { "sound/enemies/hunter/hover.wav" },
    { "models/chunks/warriorbot/head.md3" }, { "models/chunks/warriorbot/turret.md3" },
    { "models/chunks/warriorbot/foot.md3" }, { "models/chunks/warriorbot/arm.md3" },
    { "models/chunks/warriorbot/leg.md3" }, { "sound/enemies/warbot/explode1.wav" },
    { "sound/enemies/warbot/explode2.wav" }, { "sound/enemies/scoutbot/explode%i.mp3", 1, 3 }, { "white2" },
    { "gfx/misc/whitering" }, { "gfx/misc/plasma" }, { "gfx/effects/electrica" },
    { "gfx/effects/yellow_electric" }, { "gfx/misc/drop" }, { "gfx/misc/ltblueparticle" },
    { "gfx/misc/blueparticle" }, { "gfx/misc/purpleparticle" }, { "gfx/misc/yellowparticle" },
    { "gfx/misc/orangeparticle" }, { "gfx/misc/dkorangeparticle" }, { "gfx/effects/whitelaser" },
    { "gfx/misc/oildrop" }, { "gfx/misc/sunny_flare" }, { "gfx/misc/bigboom" }, { "gfx/misc/blue_hit" },
    { "gfx/misc/ghost_ring" }, { "gfx/misc/splosion" }, { "gfx/misc/yellowtrail" },
    { "gfx/effects/electric_velquor" }, { "garden/fountain" }, { "garden/ripple" }, { "gfx/misc/psychic" },
    { "powerups/beamEffect" }, { "powerups/disruptor" }, { "powerups/quantum_disruptor" },
    { "powerups/zeltor_disruptor" }, { "gfx/effects/ghedrinshield" }, { "playerTeleport" },
    { "gfx/effects/ombrixfullbodyshield" }, { "fixitEffect" }, { "gfx/misc/trans1" }, { "gfx/misc/trans2" },
};
const mediaRow_t hudMedia[] = {
    { "gfx/2d/backtile" }, { "gfx/interface/noammo" }, { "gfx/misc/zoom_mask2" }, { "gfx/2d/zoom_ctrl" },
    { "gfx/2d/zoom_ctrl2" },
};
const mediaRow_t hudMediaNoMip[] = { { "gfx/2d/arrow" }, { "gfx/misc/zoom_insert" }, { "gfx/misc/zoom_insert2" } };

const mediaRow_t chunkMedia[] = {
    { "models/chunks/generic/chunks_%i.md3", 1, 6 }, { "sound/weapons/explosions/glasslcar.wav" },
    { "sound/weapons/explosions/explode8.wav" }, { "sound/weapons/explosions/explode9.wav" },
    { "sound/weapons/explosions/explode14.wav" }, { "sound/weapons/explosions/explode10.wav" },
    { "sound/weapons/explosions/explode11.wav" }, { "sound/weapons/explosions/explode15.wav" },
    { "sound/weapons/explosions/explode12.wav" }, { "models/chunks/glass/glchunks_%i.md3", 1, 6 },
    { "sound/weapons/explosions/glassbreak1.wav" }, { "models/chunks/ombrix/ombrix_%i.md3", 1, 3 },
    { "sound/weapons/explosions/metalexplode.wav" }, { "models/chunks/velquor/velquor_%i.md3", 1, 4 },
    { "sound/weapons/explosions/mine1.wav" }, { "textures/ombrix/rbeam" },
};
// Kept apart from chunkMedia so that the eye flare, whose handle is also stored under its own
// name, is registered between the two lists. A path that stands in both lists takes a pool entry
// each time.
const mediaRow_t chunkShadersAfterFlare[] = { { "models/players/ombrixbolts/b_asstubes" },
                                              { "textures/ombrix/rbeam" } };

const mediaRow_t markMedia[] = {
    { "gfx/damage/burnmark%i", 1, 4 }, { "textures/decals/bulletmark4" }, { "gfx/damage/rivetmark" },
    { "markShadow" }, { "wake" },
};

const mediaRow_t objectiveArtNoMip[] = {
    { "menu/objectives/swoop1.tga" }, { "menu/objectives/swoop2.tga" }, { "menu/common/corner_ll_22_47.tga" },
    { "menu/objectives/circle_out.tga" }, { "menu/objectives/circle.tga" }, { "gfx/interface/cap4" },
    { "gfx/interface/cap5" }, { "gfx/interface/ammobar" }, { "gfx/interface/weapon_box" },
    { "gfx/interface/captop" }, { "gfx/interface/capbot" }, { "gfx/interface/captopside" },
};
const mediaRow_t objectiveArt[] = {
    { "gfx/interface/bracketlefttop" }, { "gfx/interface/bracketleftbot" }, { "gfx/interface/bracketrighttop" },
    { "gfx/interface/bracketrightbot" },
};
const mediaRow_t navDebugArt[] = {
    { "gfx/misc/nav_cpoint" }, { "gfx/misc/nav_line" }, { "gfx/misc/nav_arrow" }, { "gfx/misc/nav_node" },
};

// The player's greeting of each crew member.
struct greetingRow_t {
    // Matched without regard to case against an entity's NPC_type or a name in crewGreetings.
    const char *npcType;
    const char *path;
    // Zero until RegisterGreeting has run for this type, and zero again if the sound fails to load
    // with a zero handle. Rows that share a path, such as "pellum" and "pellumdrav", each hold
    // their own handle.
    int handle;
};
greetingRow_t greetingTable[] = {
    { "harlund", "sound/voice/vessik/misc/sir.wav" },        { "quenna", "sound/voice/vessik/misc/quenna.wav" },
    { "dunstrel", "sound/voice/vessik/misc/dorran.wav" },    { "tsorin", "sound/voice/vessik/misc/corrim.wav" },
    { "quibb", "sound/voice/vessik/misc/quibb.wav" },        { "kassor", "sound/voice/vessik/misc/kassor.wav" },
    { "corwent", "sound/voice/vessik/misc/yesk.wav" },       { "tobrek", "sound/voice/vessik/misc/tobrek.wav" },
    { "baltrane", "sound/voice/vessik/misc/baltrane.wav" },  { "gristow", "sound/voice/vessik/misc/hask.wav" },
    { "harrad", "sound/voice/vessik/misc/garvo.wav" },       { "vostrak", "sound/voice/vessik/misc/loriman.wav" },
    { "ferrault", "sound/voice/vessik/misc/sandrik.wav" },   { "ventrel", "sound/voice/vessik/misc/captain.wav" },
    { "oskaru", "sound/voice/vessik/misc/commander.wav" },   { "pellum", "sound/voice/vessik/misc/pellum.wav" },
    { "pellumdrav", "sound/voice/vessik/misc/pellum.wav" },  { "quindra", "sound/voice/vessik/misc/quindra.wav" },
    { "dallow", "sound/voice/vessik/misc/hask.wav" },        { "bex", "sound/voice/vessik/misc/brannt.wav" },
    { "doctor", "sound/voice/vessik/misc/doctor.wav" },      { "ulvana", "sound/voice/vessik/misc/ulvana.wav" },
    { "ulvanadravex", "sound/voice/vessik/misc/ulvana.wav" }, { "gorrum", "sound/voice/vessik/misc/gorrum.wav" },
    { "dumarque", "sound/voice/vessik/misc/delvo.wav" },     { "crewman", "sound/voice/vessik/misc/crewman.wav" },
    { "lt", "sound/voice/vessik/misc/lt.wav" },              { "commander", "sound/voice/vessik/misc/commander.wav" },
    { "captain", "sound/voice/vessik/misc/captain.wav" },    { "generic1", "sound/voice/vessik/misc/hey1.wav" },
    { "generic2", "sound/voice/vessik/misc/hey2.wav" },      { "generic3", "sound/voice/vessik/misc/excuseme1.wav" },
    { "generic4", "sound/voice/vessik/misc/excuseme2.wav" },
};
// CG_GreetingRow hands out rows by number, 0 to 32, so a row added or dropped by accident stops
// the build here.
static_assert(sizeof greetingTable / sizeof greetingTable[0] == 33, "33 greetings");

const mediaRow_t vorblaxMedia[] = { { "gfx/misc/bwlightning%i", 1, 4 } };

// RegisterCharacters asks for these whether or not such a character is in the level, after the
// greetings of the characters it found.
const char *const crewGreetings[] = { "crewman", "ensign", "lt", "generic1", "generic2", "generic3", "generic4" };

enum : unsigned { SVF_PRECACHE_NPC_SPAWNER = 0x800 };   // gentity.svFlags of an NPC spawner to precache

// Reads as off while the cvar's pointer is still null, so callers need no check of their own.
int BuildScriptMode() {
    return com_buildscript ? com_buildscript->integer : 0;
}

void RegisterGreeting(const char *npcType) {
    // The search does not stop at the first match, so every row of this type would get a handle. A
    // type without a row registers nothing and is no error.
    for (greetingRow_t &row : greetingTable) {
        if (Q_stricmp(row.npcType, npcType))
            continue;
        // Q3_AdaptVoicePath is given a buffer it can write to, so the path is copied first and the
        // table keeps its original text for the next call.
        char path[MAX_QPATH];
        Q_strncpyz(path, row.path, sizeof path);
        // In build-script mode the unadapted path is registered as well. This has to come before
        // the adapting call, which works on the same buffer; the row's handle is taken from the
        // adapted path in either mode.
        if (BuildScriptMode())
            cgi_RegisterSound(path);
        Q3_AdaptVoicePath(path, sizeof path, 0);
        row.handle = cgi_RegisterSound(path);
    }
}

void LoadLevelSounds() {
    // The sets are named one by one first and then loaded by a single call;
    // G_RestoreMoverLoopSounds follows once they are loaded.
    CG_SetLoadingStep("ambient sound sets");
    for (int i = 0; i < numLevelSoundSets; i++)
        cgi_PrepareAmbientSets(levelSoundSets[i]);
    cgi_LoadAmbientSets();
    G_RestoreMoverLoopSounds();

    CG_SetLoadingStep("general sounds");
    RegisterMediaRows(generalSounds);
    cgMedia_t &m = cgLevel.media;
    m.noAmmoSound = m.pool[2];
    m.communicatorSound = m.pool[3];
    m.zoomStartSound = m.pool[14];
    m.zoomLoopSound = m.pool[15];
    m.zoomEndSound = m.pool[16];
    for (int n = 1; n <= 4; n++)
        for (const char *form : footstepSounds) {
            char path[MAX_QPATH];
            Com_NumberedName(path, sizeof path, form, n);
            RegisterMedia(path);
        }

    cg.loadingStep = 1;
    CG_SetLoadingStep("item sounds");
    char items[256];
    // The string has one character per item number, and '1' means the level uses that item. Place
    // 0 stands for no item and is skipped. With "0101" the loop precaches items 1 and 3 and ends
    // at the terminator, so a short string leaves the higher items out.
    Q_strncpyz(items, CG_ConfigString(CS_ITEMS), sizeof items);
    for (int n = 1; n < ITM_NUM_ITEMS && items[n]; n++)
        if (items[n] == '1')
            PrecacheItem(n);

    cg.loadingStep = 2;
    CG_SetLoadingStep("preregistered sounds");
    for (int n = 1; n < MAX_SOUNDS; n++) {
        const char *name = CG_ConfigString(CS_SOUNDS + n);
        // The names are packed from slot 1 up, so the first empty one ends the list.
        if (!name[0])
            break;
        // A name with a leading '*' gets no handle here, but unlike an empty name it does not end
        // the scan.
        if (name[0] == '*')
            continue;
        if (n % 32)
            CG_SetLoadingStep(name);
        // Stored under the same number as the config string, so a sound index can be looked up in
        // this table directly.
        cgLevel.soundPrecache[n] = cgi_RegisterSound(name);
    }
}

// The game's own pictures: the numbers, the effects, the crosshairs and the HUD.
void RegisterGameShaders() {
    // Eleven names under two prefixes give 22 pictures, from "gfx/2d/numbers/zero" to
    // "gfx/2d/numbers/t_minus".
    for (const char *prefix : { "", "t_" })
        for (const char *digit : digitNames) {
            char path[MAX_QPATH];
            snprintf(path, sizeof path, "gfx/2d/numbers/%s%s", prefix, digit);
            RegisterMedia(path, NO_MIPS);
        }
    RegisterMediaRows(effectMedia);
    // Twelve pictures, "gfx/2d/crosshaira" to "gfx/2d/crosshairl".
    for (char c = 'a'; c <= 'l'; c++) {
        char path[MAX_QPATH];
        snprintf(path, sizeof path, "gfx/2d/crosshair%c", c);
        RegisterMedia(path, NO_MIPS);
    }
    RegisterMediaRows(hudMedia);
    RegisterMediaRows(hudMediaNoMip, NO_MIPS);
}

// The visuals of the items the level's configuration names.
void RegisterLevelItems() {
    // The clearing stands before the loop below and before RegisterCharacters registers the
    // characters' weapons. Moved after either, it would come on top of registrations just made.
    CG_ClearItemAndWeaponRegistration();
    char items[256];
    Q_strncpyz(items, CG_ConfigString(CS_ITEMS), sizeof items);
    // Reads the same string as LoadLevelSounds but also asks for a pickup name, since that name is
    // shown as the loading step. An item without one still has its sounds precached there, but no
    // visuals registered here.
    for (int n = 1; n < ITM_NUM_ITEMS && items[n]; n++)
        if (items[n] == '1' && itemList[n].pickupName) {
            CG_SetLoadingStep(itemList[n].pickupName);
            CG_RegisterItemVisuals(n);
        }
}

// The map's brush models, with their midpoints.
void LoadInlineModels() {
    cgLevel.numInlineModels = cgi_InlineModelCount();
    if (cgLevel.numInlineModels > CG_MAX_INLINE_MODELS)   // the handle table holds 256; more would overrun it
        cgLevel.numInlineModels = CG_MAX_INLINE_MODELS;
    // Number 0 is the world itself, so the brush models start at "*1" and slot 0 of both tables is
    // not written.
    for (int n = 1; n < cgLevel.numInlineModels; n++) {
        char name[16];
        snprintf(name, sizeof name, "*%i", n);
        cgLevel.inlineDrawModel[n] = cgi_LoadModel(name);
        vec3_t mins, maxs;
        cgi_ModelExtents(cgLevel.inlineDrawModel[n], mins, maxs);
        // Half the extent is added to the lower corner. An axis from -16 to 48 gives -16 + 0.5 *
        // 64 = 16.
        for (int j = 0; j < 3; j++)
            cgLevel.inlineModelMidpoints[n][j] = mins[j] + 0.5f * (maxs[j] - mins[j]);
    }
}

// What the level's characters and NPC spawners need: bodies, weapons, voices and greetings.
void RegisterCharacters() {
    // Without an entity array the condition fails at once and only the common crew greetings below
    // are registered.
    for (int n = 0; gameEntities && n < ENTITYNUM_MAX_NORMAL; n++) {
        gentity *ent = &gameEntities[n];
        char text[MAX_STRING_CHARS];
        if (ent->client) {
            snprintf(text, sizeof text, "client %s", ent->client->netname);
            CG_SetLoadingStep(text);
            // The models come first for every client, the player included. The weapon, voice, team
            // media and greeting after it are for the others.
            CG_RegisterEntityClient(n);
            // Entity 0 is the player, who needs no greeting of himself here and whose weapon is
            // not registered by this loop.
            if (n == 0)
                continue;
            CG_RegisterWeapon(ent->client->ps.weapon);
            CG_LoadVoiceSounds(&ent->client->clientInfo);
            CG_RegisterTeamMedia(ent->client->playerTeam);
            if (ent->NPC_type) {
                RegisterGreeting(ent->NPC_type);
                // This type alone brings extra art, four lightning shaders. They are registered
                // again for each such character, each time with new pool entries while there is
                // room.
                if (!Q_stricmp(ent->NPC_type, "vorblax"))
                    RegisterMediaRows(vorblaxMedia);
            }
        } else if ((unsigned(ent->svFlags) & SVF_PRECACHE_NPC_SPAWNER) && ent->NPC_type && ent->NPC_type[0]) {
            // A spawner has no client yet, so its type is all there is to go by. Loading for it
            // now spares a load in the middle of play when the character appears.
            snprintf(text, sizeof text, "NPC %s", ent->NPC_type);
            CG_SetLoadingStep(text);
            CG_PrecacheNPCType(ent);
            RegisterGreeting(ent->NPC_type);
        }
    }
    for (const char *type : crewGreetings)
        RegisterGreeting(type);
}

void LoadLevelGraphics() {
    // Effects and scene are emptied before anything is loaded, so nothing left from an earlier
    // level is drawn by the redraws that each loading step causes.
    FX_KillAllEffects();
    memset(&cg.refdef, 0, sizeof cg.refdef);
    cgi_EmptyScene();

    cg.loadingStep = 3;
    CG_SetLoadingStep(cgLevel.mapname);
    // The world has to be loaded before LoadInlineModels asks for the "*n" models, which are parts
    // of this map.
    cgi_LoadWorld(cgLevel.mapname);

    cg.loadingStep = 4;
    CG_SetLoadingStep("game media shaders");
    RegisterGameShaders();

    cg.loadingStep = 5;
    CG_SetLoadingStep("game media models");
    RegisterMediaRows(chunkMedia);
    // This handle is kept under its own name as well as in the pool, so its user does not depend
    // on the order of registration.
    cgLevel.media.ombrixEyeFlareShader = RegisterMedia("gfx/misc/ombrixeyeflare");
    RegisterMediaRows(chunkShadersAfterFlare);

    cg.loadingStep = 6;
    RegisterLevelItems();
    RegisterMediaRows(markMedia);
    CG_SetLoadingStep("map brushes");
    LoadInlineModels();

    cg.loadingStep = 7;
    CG_SetLoadingStep("map models");
    // As with the sounds, slot 0 is unused and the first empty name ends the list; the handle
    // keeps the config string's number.
    for (int n = 1; n < MAX_MODELS; n++) {
        const char *name = CG_ConfigString(CS_MODELS + n);
        if (!name[0])
            break;
        cgLevel.modelDraw[n] = cgi_LoadModel(name);
    }
    // An empty string means there is no player info to parse. The call stands before
    // RegisterCharacters, which registers entity 0's models from the names the client holds by
    // then.
    if (CG_ConfigString(CS_PLAYERS)[0])
        CG_ParsePlayerInfo(0);
    RegisterCharacters();
    CG_FinishLoadingSteps();

    cg.loadingStep = 8;
    CG_RegisterInterfaceArt();
    CG_RegisterSpeakerHeads();

    cg.loadingStep = 9;
    RegisterMediaRows(objectiveArtNoMip, NO_MIPS);
    RegisterMediaRows(objectiveArt);
    // Set only after the level's models, shaders and interface art have been requested, so code
    // that tests these flags does not draw with handles not yet filled. The debug art below is
    // extra and not waited for.
    cg.levelMediaRegistered = 1;
    levelGraphicsLoaded = 1;

    if (BuildScriptMode())
        RegisterMediaRows(navDebugArt);
}

} // namespace

// Prepares the loading screen's art, texts and fonts, then lets CG_StartLevel do the long load,
// and adds the console commands and the HUD state last. CG_ResetHudTimers must follow
// CG_StartLevel, because the first start zeroes cg and with it cg.time.
int CG_InitModule(int serverCommandSequence) {
    cgLevel.serverCommandSequence = serverCommandSequence;
    RegisterMediaRows(startArt, NO_MIPS);
    cgLevel.media.whiteShader = RegisterMedia("white");
    RegisterMediaRows(cornerArt, NO_MIPS);
    CG_LoadIngameText();
    CG_LoadFonts();
    RegisterMediaRows(loadingArt, NO_MIPS);
    cg.loadingStep = 0;
    cg.loadingAnimCounter = 0;

    CG_StartLevel();

    CG_RegisterConsoleCommands();
    for (const char *name : serverOnlyCommands)
        cgi_RegisterCommand(name);

    cgAnalysisMode = 0;
    CG_ResetHudTimers(cg.time);
    CG_ComputeViewRect();
    return 0;
}

void CG_StartLevel() {
    CG_ResetAnimSounds();
    // cg is cleared only on the first start after a shutdown, since CG_ShutdownModule puts the
    // count back to 0. A further start without a shutdown keeps the values in cg, while
    // cg_entities is cleared every time.
    if (++cgStartCount == 1)
        memset(&cg, 0, sizeof cg);
    memset(cg_entities, 0, sizeof cg_entities);
    CG_ClearItemAndWeaponRegistration();
    // Must follow the clearing of cg_entities, which wipes the gent pointers this call sets.
    CG_LinkServerEntities();
    // Set after the clearing above, which would put it back to 0.
    cg.weaponSelect = 1;

    cgi_GetDisplayConfig(&cgLevel.glconfig);
    // The factors from the 640 x 480 layout to real pixels, one per axis. A 1280 x 720 screen
    // gives 2.0 across and 1.5 down.
    cgLevel.screenXScale = float(double(cgLevel.glconfig.vidWidth) / 640.0);
    cgLevel.screenYScale = float(double(cgLevel.glconfig.vidHeight) / 480.0);

    // CG_ConfigString reads from this copy, so it has to be filled before CG_ParseServerInfo and
    // the loading steps. The server info in turn supplies the map name that the collision map and
    // the world are loaded by.
    cgi_CopyGameState(&cgLevel.gameStateCopy);
    CG_ParseServerInfo();

    CG_SetLoadingStep("collision map");
    cgi_LoadCollisionMap(cgLevel.mapname);

    LoadLevelSounds();
    LoadLevelGraphics();
    CG_StartMusic();

    // An empty text after the last step, so no step's name stays behind once loading is over.
    cg.loadingText[0] = 0;
    cg.crosshairClientNum = 0;
    cg.crosshairClientTime = 0;
    FX_ResetEffects();
}

void CG_LinkServerEntities() {
    // Sets every slot, with null when the server game has no entity array, so code that follows
    // gent has to allow for null.
    for (int n = 0; n < MAX_GENTITIES; n++)
        cg_entities[n].gent = gameEntities ? &gameEntities[n] : nullptr;
}

void CG_ParseServerInfo() {
    // Config string 0 is the server info, a list of keys and values. A value that is not a number
    // reads as 0 through atoi.
    const char *info = CG_ConfigString(0);
    cgLevel.dmflags = atoi(Info_ValueForKey(info, "dmflags"));
    cgLevel.teamflags = atoi(Info_ValueForKey(info, "teamflags"));
    cgLevel.timelimit = atoi(Info_ValueForKey(info, "timelimit"));
    cgLevel.serverInfoPresent = 1;
    // Stores the full path, not the bare name: "mapname" of "example" becomes "maps/example.bsp".
    snprintf(cgLevel.mapname, sizeof cgLevel.mapname, "maps/%s.bsp", Info_ValueForKey(info, "mapname"));
}

void CG_StartMusic() {
    // Both start empty. With one word in the string it becomes the intro and the loop stays empty;
    // with an empty string both do, and cgi_StartMusic is still called.
    char intro[MAX_QPATH] = "", loop[MAX_QPATH] = "";
    const char *s = CG_ConfigString(CS_MUSIC);
    // Two whitespace-separated words, each cut to a path's length.
    for (char *out : { intro, loop }) {
        while (*s && *s <= ' ')
            s++;
        int n = 0;
        while (*s > ' ') {
            // A word that is too long is still read to its end, only not stored. Stopping at the
            // limit instead would make its tail the second word. One place is kept for the
            // terminator.
            if (n < MAX_QPATH - 1)
                out[n++] = *s;
            s++;
        }
        out[n] = 0;
    }
    cgi_StartMusic(intro, loop);
}

const char *CG_ConfigString(int index) {
    // The cast turns a negative index into a huge one, so one comparison covers both ends. The
    // lookup below relies on CG_ErrorMessage not returning.
    if (unsigned(index) >= MAX_CONFIGSTRINGS)
        CG_ErrorMessage("CG_ConfigString: bad index: %i", index);
    const int offset = cgLevel.gameStateCopy.offsets[index];
    if (offset < 0 || offset >= MAX_GAMESTATE_CHARS)   // a damaged game state reads as empty, not past its text
        return "";
    // The text belongs to the game state copy. It must not be freed or changed, and it is only
    // good until that copy is filled again, so callers that work on it take their own copy.
    return cgLevel.gameStateCopy.data + offset;
}

void CG_SetLoadingStep(const char *text) {
    // A longer text is cut to the field. The redraw follows at once because the whole load runs
    // inside one call, with no ordinary frame in between to show the new step.
    Q_strncpyz(cg.loadingText, text, sizeof cg.loadingText);
    cgi_RedrawScreen(0);
}

// Redraws once more with the other argument value; the text of the last step is left as it was.
void CG_FinishLoadingSteps() { cgi_RedrawScreen(1); }

void PrecacheItem(int itemNum) {
    const itemEntry_t &item = itemList[itemNum];
    // The pickup sound is separate from the precache string, so it is registered even for an item
    // that has none.
    if (item.pickupSound)
        cgi_RegisterSound(item.pickupSound);
    // An item row keeps its precache string in its first spare word; a row without one leaves it null.
    const char *s = static_cast<const char *>(item.unused[0]);
    if (!s)
        return;
    while (*s) {
        // Words are parted by exactly one space. Two in a row give a word of length 0, which is an
        // error, while a single one at the end is stepped over and ends the loop.
        const char *end = strchr(s, ' ');
        const size_t length = end ? size_t(end - s) : strlen(s);
        // The lower bound keeps the look at the last three characters inside the word, and the
        // upper one limits what is copied into the token. Like CG_ConfigString, this counts on the
        // error call not returning.
        if (length < 5 || length > 63)
            CG_ErrorMessage("PrecacheItem: %s has bad precache string", item.classname ? item.classname : "");
        char token[MAX_QPATH];
        memcpy(token, s, length);
        token[length] = 0;
        // Only sounds are loaded here, told by a lower-case "wav" at the end. From "a/b.wav
        // c/d.md3" the first word is registered and the second is passed over.
        if (!strcmp(token + length - 3, "wav"))
            cgi_RegisterSound(token);
        s += length;
        if (*s == ' ')
            s++;
    }
}

int CG_ShutdownModule() {
    FX_KillAllEffects();
    CG_StopOverbouncePrediction();
    // Makes the next CG_StartLevel count as a first one, so that it clears cg.
    cgStartCount = 0;
    in_camera = 0;
    return 0;
}

namespace {

// "<folder>" or "<folder>/<skin>"; the skin defaults to "default".
void SplitModelName(const char *name, char *model, char *skin) {
    // Both outputs must hold MAX_QPATH characters. The cut is at the first slash: "vessik/default"
    // gives "vessik" and "default", and "vessik" alone gives the same. A name ending in the slash
    // gives an empty skin, which TryClientModels takes as no skin file for a torso or head.
    Q_strncpyz(model, name, MAX_QPATH);
    char *slash = strchr(model, '/');
    if (slash) {
        *slash = 0;
        Q_strncpyz(skin, slash + 1, MAX_QPATH);
    } else {
        Q_strncpyz(skin, "default", MAX_QPATH);
    }
}

int LoadBodyModel(const char *model, const char *part) {
    char path[MAX_QPATH * 3];
    // The ".mdr" form is preferred and ".md3" tried only when it is missing. Zero means neither
    // loaded, and the message is printed just for that case.
    snprintf(path, sizeof path, "models/players/%s/%s.mdr", model, part);
    int handle = cgi_LoadModel(path);
    if (!handle) {
        snprintf(path, sizeof path, "models/players/%s/%s.md3", model, part);
        handle = cgi_LoadModel(path);
    }
    if (!handle)
        G_PrintToConsole("^1Failed to load model file %s\n", model);
    return handle;
}

bool TryClientModels(clientInfo_t *ci, const char *headName, const char *torsoName, const char *legsName) {
    // The torso and head start empty because a character may have no such part; an empty name
    // skips its model and skin. The legs have no such way out and must load.
    char legs[MAX_QPATH], legsSkin[MAX_QPATH], torso[MAX_QPATH] = "", torsoSkin[MAX_QPATH] = "";
    char head[MAX_QPATH] = "", headSkin[MAX_QPATH] = "";
    SplitModelName(legsName, legs, legsSkin);
    if (torsoName[0])
        SplitModelName(torsoName, torso, torsoSkin);
    if (headName[0])
        SplitModelName(headName, head, headSkin);

    int *media = ci->media;
    if (!(media[CI_LEGS_MODEL] = LoadBodyModel(legs, "lower")))
        return false;
    // Zeroed first, so a handle from an earlier attempt does not stay when this set has no torso.
    // The head below is treated alike.
    media[CI_TORSO_MODEL] = 0;
    if (torso[0] && !(media[CI_TORSO_MODEL] = LoadBodyModel(torso, "upper")))
        return false;
    media[CI_HEAD_MODEL] = 0;
    if (head[0]) {
        char path[MAX_QPATH * 3];
        snprintf(path, sizeof path, "models/players/%s/head.md3", head);
        if (!(media[CI_HEAD_MODEL] = cgi_LoadModel(path))) {
            G_PrintToConsole("^1Failed to load model file %s\n", head);
            return false;
        }
    }

    char path[MAX_QPATH * 3];
    snprintf(path, sizeof path, "models/players/%s/lower_%s.skin", legs, legsSkin);
    // A missing legs skin is reported but does not end the attempt, whereas a missing torso or
    // head skin does.
    if (!(media[CI_LEGS_SKIN] = cgi_LoadSkin(path)))
        G_PrintToConsole("Failed to load skin file: %s : %s\n", legs, legsSkin);
    if (torso[0] && torsoSkin[0]) {
        snprintf(path, sizeof path, "models/players/%s/upper_%s.skin", torso, torsoSkin);
        if (!(media[CI_TORSO_SKIN] = cgi_LoadSkin(path))) {
            G_PrintToConsole("Failed to load skin file: %s : %s\n", torso, torsoSkin);
            return false;
        }
    }
    if (head[0] && headSkin[0]) {
        // The helper prints its own message when the skin is missing, so only the result is tested
        // here.
        CG_RegisterHeadSkin(head, headSkin, &media[CI_HEAD_SKIN], &media[CI_HEAD_SKIN_VARIANTS]);
        if (!media[CI_HEAD_SKIN])
            return false;
    }

    // The animations are looked up by the legs' folder, whatever torso and head were chosen. A
    // false return anywhere can leave some handles already written; the next attempt writes over
    // them.
    if (!G_ParseAnimFileSet(legs, &ci->animFileIndex, 1)) {
        G_PrintToConsole("^1Failed to load animation file set models/players/%s\n", legs);
        return false;
    }
    return true;
}

} // namespace

void CG_RegisterHeadSkin(const char *model, const char *skin, int *handle, int *negativeFlag) {
    char path[MAX_QPATH * 3];
    snprintf(path, sizeof path, "models/players/%s/head_%s.skin", model, skin);
    // The sign of the result carries a second piece of information. A result of -7 stores handle 7
    // and sets the flag to 1. Zero or more is stored as it is and leaves the flag as the caller
    // had it, and zero is reported as a failed load.
    const int h = cgi_LoadSkin(path);
    if (h < 0) {
        *negativeFlag = 1;
        *handle = -h;
    } else {
        *handle = h;
        if (!h)
            G_PrintToConsole("Failed to load skin file: %s : %s\n", model, skin);
    }
}

bool CG_RegisterClientModels(clientInfo_t *ci, const char *headModel, const char *torsoModel,
                             const char *legsModel) {
    // The parts stand or fall together: if one required piece fails, the whole set is replaced by
    // the default head, torso and legs rather than just that piece. If the defaults fail too, the
    // error call ends it, so the function only ever returns true.
    if (TryClientModels(ci, headModel, torsoModel, legsModel))
        return true;
    if (TryClientModels(ci, "vessik/default", "dravex/default", "dravex/default"))
        return true;
    CG_ErrorMessage("DEFAULT_MODELS failed to register");
}

void CG_RegisterEntityClient(int entityNum) {
    if (entityNum < 0 || entityNum > ENTITYNUM_MAX_NORMAL || !gameEntities)
        return;
    gameClient_t *client = gameEntities[entityNum].client;
    if (!client)
        return;
    clientInfo_t *ci = &client->clientInfo;
    // The three part names of the client (the player's info or an NPC's definition); a record that
    // names only one body model draws that as its legs. A record that names no body yet has
    // nothing to register, and is not forced onto the defaults.
    const clientAnimFields_t &parts = BG_ClientAnimFields(client);
    // The legs need no starting value, as both branches below fill them. The torso and head do,
    // because the second branch leaves them empty.
    char legs[MAX_QPATH], torso[MAX_QPATH] = "", head[MAX_QPATH] = "";
    if (parts.legsModel[0]) {
        // the fields are fixed-size and need not end in a terminator
        snprintf(legs, sizeof legs, "%.*s", int(sizeof parts.legsModel), parts.legsModel);
        snprintf(torso, sizeof torso, "%.*s", int(sizeof parts.torsoModel), parts.torsoModel);
        snprintf(head, sizeof head, "%.*s", int(sizeof parts.headModel), parts.headModel);
    } else {
        Q_strncpyz(legs, ci->modelName, sizeof legs);
    }
    if (!legs[0])
        return;
    CG_RegisterClientModels(ci, head, torso, legs);
    // Set once the models are registered, so a client that returned early above is not marked by
    // this call.
    ci->media[CI_INFO_VALID] = 1;
    // The copy is taken last so that it holds the new handles and the valid mark. It is a
    // snapshot: later changes to the client's record do not reach it.
    if (entityNum == 0)
        memcpy(&cgLevel.playerClientInfoWords, ci, 48 * sizeof(void *));
}

int CG_GreetingRow(int row, const char **npcType) {
    // An out-of-range row gives a null type and handle 0, so a caller can walk up from row 0 until
    // the type is null without knowing the count. The type pointer may itself be null when only
    // the handle is wanted.
    if (row < 0 || row >= int(sizeof greetingTable / sizeof greetingTable[0])) {
        if (npcType)
            *npcType = nullptr;
        return 0;
    }
    if (npcType)
        *npcType = greetingTable[row].npcType;
    return greetingTable[row].handle;
}
