// Item and weapon registration: per level, the client records of what may be drawn, taken from
// the item table and the weapon table the server game read from its data files. On them rest the
// first-person weapon (a weapon model hung on a hand model that is never drawn but carries the
// tags and the animation) and the continuous beams of the Zeltor and the Dreadnought.
#include "cgame/cg_local.h"
#include "bg/bg_trajectory.h"
#include "fx/fx_public.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

itemInfo_t cgItems[ITM_NUM_ITEMS];
weaponInfo_t cgWeapons[WP_NUM_WEAPONS];

namespace {

// Render flags of the view weapon: lit at least a little, seen only by the player, in front of the world.
constexpr int RF_MINLIGHT = 0x1, RF_DEPTHHACK = 0x8, VIEW_WEAPON_FLAGS = RF_MINLIGHT | int(RF_FIRST_PERSON) | RF_DEPTHHACK,
              VIEW_FLASH_FLAGS = int(RF_FIRST_PERSON) | RF_DEPTHHACK;
enum { PITCH = 0, YAW = 1, ROLL = 2 };
enum { BEAM_TRACE_MASK = 0x6040001 };
const char *const defaultHandModel = "models/weapons2/prifle/prifle_hand.md3";

// A row without a path registers nothing rather than asking the renderer for a null name.
int Model(const char *path) { return path && path[0] ? cgi_LoadModel(path) : 0; }
int IconShader(const char *path) { return path && path[0] ? cgi_LoadShaderNoMip(path) : 0; }
int Sound(const char *path) { return path[0] ? cgi_RegisterSound(path) : 0; }

float Random() { return float(rand() & 0x7fff) / 32767; }

// The row of the weapon's pick-up item; the table ends at its first row without a class name.
int WeaponItemRow(int weapon) {
    for (int row = 1; row < MAX_ITEM_ROWS && itemList[row].classname; row++)
        if (itemList[row].itemType == IT_WEAPON && itemList[row].itemTag == weapon)
            return row;
    return 0;
}

// The world model of the first ammunition item of the type; the search ends at that row.
int AmmoModel(int ammoType) {
    for (int row = 1; row < MAX_ITEM_ROWS && itemList[row].classname; row++)
        if (itemList[row].itemType == IT_AMMO && itemList[row].itemTag == ammoType)
            return Model(itemList[row].worldModel);
    return 0;
}

// A model named after the weapon model: its path without the extension and the suffix.
int SuffixModel(const char *stem, const char *suffix) {
    char path[MAX_QPATH + 32];
    snprintf(path, sizeof path, "%s%s", stem, suffix);
    return cgi_LoadModel(path);
}

// The media a weapon's events and missiles draw with; a path ending in ".md3" is a model, in
// ".wav" or ".mp3" a sound, anything else a shader. The level start registered them already;
// registering again keeps a weapon given later in the level from drawing with empty handles.
struct weaponMedia_t {
    int weapon;
    const char *paths[10];
};
const weaponMedia_t weaponMedia[] = {
    { WP_ZELTOR, { "gfx/misc/zeltor", "gfx/misc/zeltorbolt", "sound/weapons/prifle/disint.wav",
                   "sound/weapons/prifle/disint2.wav", "sound/weapons/prifle/disint3.wav" } },
    { WP_COMPRESSION_RIFLE, { "gfx/effects/prifle_hit", "gfx/effects/prifle_altblast2", "gfx/misc/compression_ring",
                              "sound/weapons/prifle/disint.wav", "sound/weapons/prifle/disint2.wav",
                              "sound/weapons/prifle/disint3.wav" } },
    { WP_ZELK, { "electricalExplosionFast", "gfx/misc/ZELK", "gfx/misc/ZELK2", "gfx/misc/ZELKalt", "gfx/misc/ZELK2alt",
                 "gfx/misc/ZELKendcap", "zelkExplosion", "gfx/misc/ZELKalt_endcap" } },
    { WP_KRALVAN_RIFLE, { "gfx/misc/trail2", "gfx/misc/qxl1", "gfx/misc/kralaltfire", "kralExplosionFast",
                          "kralExplosionSlow", "gfx/misc/red_flare", "gfx/misc/red_ring", "gfx/misc/red_ring2",
                          "sound/weapons/kralvan/alt_explode.wav" } },
    { WP_VELQUOR, { "gfx/misc/ZELK2alt", "gfx/misc/velquor_ring", "gfx/misc/velquor_altfire" } },
    { WP_GRENADE_LAUNCHER, { "sound/weapons/glauncher/bounce1.wav", "sound/weapons/glauncher/bounce2.wav",
                             "sound/weapons/glauncher/alt_stick.wav", "gfx/misc/bigshock", "gfx/misc/orangering",
                             "gfx/misc/orangetrail", "models/weaphits/nuke.md3", "sound/weapons/glauncher/explode.wav",
                             "sound/weapons/glauncher/alt_explode.wav" } },
    { WP_QUAXIL_DISRUPTOR, { "gfx/misc/greenburst", "gfx/misc/greentrail", "sound/weapons/quaxil/ricochet1.wav",
                             "sound/weapons/quaxil/ricochet2.wav", "sound/weapons/quaxil/ricochet3.wav",
                             "gfx/misc/ombrixflare" } },
    { WP_QUANTUM_BURST, { "models/weaphits/nuke.md3", "quantumExplosion", "yellowflash", "gfx/misc/shockring",
                          "gfx/misc/orangetrail", "gfx/misc/orangering", "gfx/misc/detpack3",
                          "sound/weapons/explosions/explode5.wav" } },
    { WP_DREADNOUGHT, { "gfx/misc/dnBolt", "gfx/misc/velquor_ring", "gfx/misc/yellowtrail", "gfx/misc/disint_1",
                        "gfx/misc/electric" } },
    { WP_ARDANO_GUN, { "textures/rig/ardanobeam", "textures/rig/ardanoring", "textures/rig/bw_energy_ripples" } },
    { WP_VIZULOR, { "gfx/2d/TED", "gfx/2d/picon", "gfx/2d/eTEDicon", "gfx/2d/aTEDicon", "sound/movers/triradar.mp3" } },
    { WP_OMBRIX_WEAPON, { "gfx/misc/ombrixring" } },
    { WP_SKULVANE_GUARD_GUN, { "gfx/misc/trail2BW", "gfx/misc/qxl1BW", "gfx/misc/red_flareBW", "gfx/misc/red_ringBW",
                               "sound/weapons/kralvan/alt_explode.wav" } },
    { WP_FORGE_PROJ, { "gfx/misc/orangetrail" } },
    { WP_FORGE_PSYCH, { "gfx/misc/psychic_rings" } },
    { WP_DESPERADO, { "gfx/effects/prifle_hit", "gfx/misc/compression_ring", "sound/weapons/rifle/hit.wav",
                      "sound/weapons/rifle/ric1.wav", "sound/weapons/rifle/ric2.wav", "sound/weapons/rifle/ric3.wav",
                      "sound/weapons/rifle/ric4.wav", "sound/weapons/rifle/ric5.wav", "sound/weapons/rifle/ric6.wav" } },
    { WP_PALADIN, { "gfx/misc/orangetrail", "gfx/misc/qxl1", "sound/weapons/crossbow/miss.wav" } },
};

void RegisterWeaponMedia(int weapon) {
    for (const weaponMedia_t &row : weaponMedia) {
        if (row.weapon != weapon)
            continue;
        for (const char *path : row.paths) {
            if (!path)
                break;
            const size_t length = strlen(path);
            const char *ext = length >= 4 ? path + length - 4 : "";
            if (!Q_stricmp(ext, ".md3"))
                cgi_LoadModel(path);
            else if (!Q_stricmp(ext, ".wav") || !Q_stricmp(ext, ".mp3"))
                cgi_RegisterSound(path);
            else
                cgi_LoadShader(path);
        }
    }
}

// One of a pair of flash variants with equal chance, or the first alone.
int PickFlash(int first, int second) { return second && (rand() & 1) ? second : first; }

// The disruptor's barrels spin at 0.9 degrees a millisecond while it fires and coast down over a
// second after it stops.
float BarrelAngle(centity_t *cent) {
    int delta = cg.time - cent->barrelTime;
    float angle;
    if (cent->barrelSpinning) {
        angle = cent->barrelAngle + float(delta) * 0.9f;
    } else {
        if (delta > 1000)
            delta = 1000;
        angle = cent->barrelAngle + float(delta) * 0.5f * (float(1000 - delta) / 1000 + 0.9f);
    }
    const int firing = (cent->currentState.eFlags & EF_FIRING) ? 1 : 0;
    if (cent->barrelSpinning != firing) {
        cent->barrelTime = cg.time;
        cent->barrelAngle = Angle_Wrap360(angle);
        cent->barrelSpinning = firing;
    }
    return angle;
}

const clientInfo_t *PlayerClientInfo(const centity_t *cent) {
    if (cent->gent && cent->gent->client)
        return &cent->gent->client->clientInfo;
    return &cgLevel.playerClientInfoWords;
}

} // namespace

void CG_ClearItemAndWeaponRegistration() {
    memset(cgItems, 0, sizeof cgItems);
    memset(cgWeapons, 0, sizeof cgWeapons);
}

void CG_RegisterItemVisuals(int itemNum) {
    if (itemNum <= 0 || itemNum >= ITM_NUM_ITEMS)   // a number past the table names no item
        return;
    itemInfo_t &info = cgItems[itemNum];
    if (info.registered)
        return;
    const itemEntry_t &item = itemList[itemNum];
    memset(&info, 0, sizeof info);
    info.registered = 1;
    info.worldModel = Model(item.worldModel);
    info.icon = IconShader(item.icon);
    if (item.itemType == IT_WEAPON)
        CG_RegisterWeapon(item.itemTag);
}

void CG_RegisterWeapon(int weapon) {
    if (weapon <= 0 || weapon >= WP_NUM_WEAPONS)   // 0 is no weapon; past 31 there is no record
        return;
    weaponInfo_t &info = cgWeapons[weapon];
    if (info.registered)
        return;
    memset(&info, 0, sizeof info);
    info.registered = 1;
    const weaponDef_t &def = weaponData[weapon];

    const int row = WeaponItemRow(weapon);
    if (!row)
        CG_ErrorMessage("Couldn't find item for weapon %s\nNeed to update Items.dat!", def.weaponclass);
    info.item = &itemList[row];
    CG_RegisterItemVisuals(row);

    info.weaponModel = Model(def.weaponmodel);
    if (!info.weaponModel)
        CG_ErrorMessage("Couldn't find weapon model %s\n", def.weaponmodel);
    info.weaponIcon = IconShader(def.weaponicon);
    info.ammoModel = AmmoModel(def.ammotype);

    char stem[64];
    COM_StripExtension(def.weaponmodel, stem, sizeof stem);
    const int barrels = def.barrelcount < 0 ? 0 : def.barrelcount > 4 ? 4 : def.barrelcount;   // room for four
    for (int i = 0; i < barrels; i++) {
        char suffix[32];
        if (i == 0)
            snprintf(suffix, sizeof suffix, "_barrel.md3");
        else
            snprintf(suffix, sizeof suffix, "_barrel%d.md3", i + 1);
        info.barrelModels[i] = SuffixModel(stem, suffix);
    }
    info.worldModel = Model(info.item->worldModel);
    if (!info.worldModel)
        info.worldModel = info.weaponModel;
    info.flashModel = SuffixModel(stem, "_flash.md3");
    info.flash2Model = SuffixModel(stem, "_flash2.md3");
    info.altFlashModel = SuffixModel(stem, "_flasha.md3");
    info.altFlash2Model = SuffixModel(stem, "_flasha2.md3");
    info.handModel = SuffixModel(stem, "_hand.md3");
    if (!info.handModel)
        info.handModel = cgi_LoadModel(defaultHandModel);

    info.firingSound = Sound(def.firingsound);
    info.altFiringSound = Sound(def.altfiringsound);
    info.flashSound = Sound(def.flashsound);
    info.altFlashSound = Sound(def.altflashsound);
    info.stopSound = Sound(def.stopsound);
    info.missileModel = Model(def.missileModel);
    info.altMissileModel = Model(def.altmissileModel);
    // The loop sounds of flying missiles: registered too, so the missile drawing can play them.
    info.missileSound = Sound(def.missileSound);
    info.altMissileSound = Sound(def.altmissileSound);
    info.missileHitSound = Sound(def.missileHitSound);
    info.altMissileHitSound = Sound(def.altmissileHitSound);
    info.missileRender = def.missileRender;
    info.altMissileRender = def.altmissileRender;
    RegisterWeaponMedia(weapon);
}

void CG_CalculateWeaponPosition(vec3_t origin, vec3_t angles) {
    VectorCopy(cg.refdef.viewOrigin, origin);
    VectorCopy(cg.refdefViewAngles, angles);
    float scale = cg.xyspeed;
    if (cg.bobcycle & 1)
        scale = -scale;
    angles[ROLL] += scale * cg.bobfracsin * 0.0075f;
    angles[YAW] += scale * cg.bobfracsin * 0.01f;
    angles[PITCH] += cg.xyspeed * cg.bobfracsin * 0.0075f;

    const int landed = cg.time - cg.landTime;
    if (landed >= 0 && landed < 150)
        origin[2] += cg.landChange * 0.25f * float(landed) / 150;
    else if (landed >= 150 && landed < 450)
        origin[2] += cg.landChange * 0.25f * float(450 - landed) / 300;

    const float drift = sinf(float(cg.time) * 0.001f);
    angles[ROLL] += 0.4f * drift;
    angles[YAW] += 0.4f * drift;
    angles[PITCH] += 0.2f * drift;
}

int CG_MapTorsoToWeaponFrame(const clientInfo_t *ci, int frame, int animation, int weapon, int firing) {
    if (!ci || !CG_CheckAnimSetIndex(ci->animFileIndex))
        return 0;
    const animDef_t *anims = animFileSets[ci->animFileIndex].animations;
    switch (animation) {
    case BOTH_ATTACK1:
    case BOTH_ATTACK2:
    case BOTH_ATTACK3: {
        if (weapon == WP_ZELTOR && firing)
            return 2;
        const int first = anims[animation].firstFrame;
        return frame >= first && frame <= first + 5 ? frame - first + 1 : 0;
    }
    case TORSO_DROPWEAP1:
    case TORSO_RAISEWEAP1: {
        const int drop = anims[TORSO_DROPWEAP1].firstFrame;
        if (frame >= drop && frame <= drop + 4)
            return frame - drop + 6;
        const int raise = anims[TORSO_RAISEWEAP1].firstFrame;
        if (frame >= raise && frame <= raise + 3)
            return frame - raise + 11;
        return 0;
    }
    default: return 0;
    }
}

void CG_AddWeaponBeam(centity_t *cent, const vec3_t muzzle) {
    const entityState &state = cent->currentState;
    if (!(state.eFlags & EF_FIRING))
        return;
    const int weapon = state.weapon;
    if (weapon != WP_ZELTOR && !(weapon == WP_DREADNOUGHT && !(state.eFlags & EF_ALT_FIRING)))
        return;
    gentity *s = cent->gent;
    if (!s)
        return;

    vec3_t start, angles;
    VectorCopy(cent->lerpAngles, angles);
    const bool thirdPersonLevel = cg_thirdPerson.integer == 2;
    if (s->state.number != 0) {
        VectorCopy(muzzle, start);
        if (thirdPersonLevel)
            angles[PITCH] = angles[ROLL] = 0;
    } else if (thirdPersonLevel) {
        VectorCopy(muzzle, start);
        angles[PITCH] = angles[ROLL] = 0;
    } else {
        VectorCopy(cg.refdef.viewOrigin, start);
    }
    vec3_t forward, end;
    AngleVectors(angles, forward, nullptr, nullptr);
    VectorMA(start, float(weaponData[weapon].range), forward, end);
    for (int i = 0; i < 3; i++)
        end[i] += (Random() - 0.5f) * 2 * 25;
    traceResult_t tr;
    const vec3_t zero = { 0, 0, 0 };
    CG_TraceMove(&tr, start, zero, zero, end, state.number, BEAM_TRACE_MASK);

    const bool sky = tr.surfaceFlags & SURF_NOIMPACT;
    int spark = 0;
    if (cent->beamSparkTime < cg.time && !sky) {
        cent->beamSparkTime = int(float(cg.time) + 100 + Random() * 100);
        spark = 1;
    }
    int impact = 1;
    if (sky) {
        impact = 0;
    } else if (tr.entityNum >= 0 && tr.entityNum < ENTITYNUM_WORLD && gameEntities) {
        const gentity &hit = gameEntities[tr.entityNum];
        if (hit.takedamage && hit.client)
            impact = 0;
    }

    if (weapon == WP_ZELTOR) {
        const int ammo = s->client ? s->client->ps.ammo[AMMO_ZELTOR] : 0;
        if (ammo >= 1 && (state.eFlags & EF_ALT_FIRING))
            fxCalls.FX_Weapon1Beam(muzzle, tr.endpos, tr.plane.normal, impact);
        else
            fxCalls.FX_Weapon1BeamImpact(muzzle, tr.endpos, tr.plane.normal, spark, impact, ammo <= 0 ? 1 : 0);
        return;
    }
    vec3_t from;
    VectorMA(muzzle, -4, forward, from);
    fxCalls.FX_Weapon9Beam(from, tr.endpos, tr.plane.normal, spark);
}

namespace {

// The view hand where the view bobs it, moved by the gun offsets, at the frame the torso's
// animation gives (or the one gun_frame holds).
void PlaceHand(centity_t *cent, refEntity &hand) {
    const float fovOffset = cg_fov.integer > 80 ? -0.1f * (cg_fov.value - 80) : 0;
    memset(&hand, 0, sizeof hand);
    vec3_t angles;
    CG_CalculateWeaponPosition(hand.origin, angles);
    VectorMA(hand.origin, cg_gunX.value, cg.refdef.viewAxis[0], hand.origin);
    VectorMA(hand.origin, cg_gunY.value, cg.refdef.viewAxis[1], hand.origin);
    VectorMA(hand.origin, cg_gunZ.value + fovOffset, cg.refdef.viewAxis[2], hand.origin);
    CG_AnglesToAxis(angles, hand.axis);
    if (gun_frame.integer) {
        hand.frame = hand.oldFrame = gun_frame.integer;
        hand.backLerp = 0;
        return;
    }
    const clientInfo_t *ci = PlayerClientInfo(cent);
    const int animation = cent->torso.animationNumber & ~ANIM_TOGGLEBIT;
    const int firing = cent->currentState.eFlags & EF_FIRING;
    const int held = cent->currentState.weapon;
    hand.frame = CG_MapTorsoToWeaponFrame(ci, cent->torso.frame, animation, held, firing);
    hand.oldFrame = CG_MapTorsoToWeaponFrame(ci, cent->torso.oldFrame, animation, held, firing);
    hand.backLerp = cent->torso.backlerp;
}

// The weapon's barrels on the hand's barrel tags, at most four; the disruptor's turn.
void AddBarrels(centity_t *cent, int weapon, const weaponInfo_t &info, const refEntity &hand, int renderFlags) {
    const int barrels = weaponData[weapon].barrelcount < 0 ? 0
                        : weaponData[weapon].barrelcount > 4 ? 4 : weaponData[weapon].barrelcount;
    for (int i = 0; i < barrels; i++) {
        refEntity barrel;
        memset(&barrel, 0, sizeof barrel);
        barrel.model = info.barrelModels[i];
        barrel.renderFlags = renderFlags;
        vec3_t barrelAngles = { 0, 0, 0 };
        if (weapon == WP_QUAXIL_DISRUPTOR)
            barrelAngles[ROLL] = BarrelAngle(cent);
        CG_AnglesToAxis(barrelAngles, barrel.axis);
        char tag[16];
        if (i == 0)
            snprintf(tag, sizeof tag, "tag_barrel");
        else
            snprintf(tag, sizeof tag, "tag_barrel%d", i + 1);
        CG_PositionRotatedEntityOnTag(&barrel, &hand, info.handModel, tag, nullptr);
        cgi_AddSceneEntity(&barrel);
    }
}

// The muzzle flash on the gun's flash tag, drawn just after a shot or while the zeltor beams; the
// beam leaves from it, and the server game's shots leave from where it is.
void AddFlash(centity_t *cent, int weapon, const weaponInfo_t &info, const refEntity &gun) {
    refEntity flash;
    memset(&flash, 0, sizeof flash);
    if (info.flashModel) {
        if (cent->gent && cent->gent->altFire && info.altFlashModel)
            flash.model = PickFlash(info.altFlashModel, info.altFlash2Model);
        else
            flash.model = PickFlash(info.flashModel, info.flash2Model);
    }
    const vec3_t still = { 0, 0, 0 };
    CG_AnglesToAxis(still, flash.axis);
    CG_PositionRotatedEntityOnTag(&flash, &gun, info.weaponModel, "tag_flash", nullptr);
    if (flash.model) {
        CG_AddWeaponBeam(cent, flash.origin);
        const bool shot = cg.time - cent->muzzleFlashTime <= 20;
        const bool beaming = weapon == WP_ZELTOR && (cent->currentState.eFlags & EF_FIRING);
        if (shot || beaming) {
            flash.renderFlags = VIEW_FLASH_FLAGS;
            cgi_AddSceneEntity(&flash);
        }
    }
    if (cent->gent && cent->gent->client) {
        VectorCopy(flash.origin, cent->gent->client->muzzlePoint);
        cent->gent->client->muzzlePointTime = cg.time;
    }
}

} // namespace

void CG_DrawFirstPersonWeapon(const playerState *ps) {
    if (cg.renderingThirdPerson || ps->pm_type == PM_HIDDEN || !cg.snap)
        return;
    const int number = cg.snap->ps.clientNum;
    if (number < 0 || number >= MAX_GENTITIES)
        return;
    centity_t *cent = &cg_entities[number];

    if (!cg_drawGun.integer || cg.zoomed) {
        // No gun in view, but a firing beam still leaves from below and right of the eye.
        vec3_t muzzle;
        VectorMA(cg.refdef.viewOrigin, -6, cg.refdef.viewAxis[1], muzzle);
        VectorMA(muzzle, -8, cg.refdef.viewAxis[2], muzzle);
        CG_AddWeaponBeam(cent, muzzle);
        return;
    }
    if (cg.testGun)
        return;
    const int weapon = ps->weapon;
    if (weapon <= 0 || weapon >= WP_NUM_WEAPONS)
        return;
    CG_RegisterWeapon(weapon);
    const weaponInfo_t &info = cgWeapons[weapon];

    refEntity hand;
    PlaceHand(cent, hand);
    refEntity gun;
    memset(&gun, 0, sizeof gun);
    gun.shaderRGBA[0] = gun.shaderRGBA[1] = gun.shaderRGBA[2] = gun.shaderRGBA[3] = 255;
    gun.model = info.weaponModel;
    if (!gun.model)
        return;
    CG_PositionEntityOnTag(&gun, &hand, info.handModel, "tag_weapon");
    gun.renderFlags = VIEW_WEAPON_FLAGS;
    cgi_AddSceneEntity(&gun);
    AddBarrels(cent, weapon, info, hand, gun.renderFlags);
    AddFlash(cent, weapon, info, gun);
}
