// The player's choice of weapon: the console commands, the automatic change when the ammunition
// runs out, the changes that server-game code asks for, the bar of owned weapons shown after a
// change, and what any character's shot does on the client (muzzle flash time, pad and sound).
#include "cgame/cg_local.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"

#include <cstdlib>

namespace {

enum { CHAN_WEAPON = 2 };
enum { NAME_STYLE = 0x11 };   // centred, medium font
enum { PMF_FOLLOW = 0x1000 };
enum { HIGHEST_CYCLED_WEAPON = 12 };   // the cycle runs over 1 .. 12; 13 and 14 are the hypos in use

// Pad effects by what fired.
enum {
    FEEDBACK_GRENADE_ALT = 7, FEEDBACK_DISRUPTOR_ALT = 9, FEEDBACK_HEAVY = 10, FEEDBACK_QUANTUM_ALT = 11,
    FEEDBACK_HYPO = 12, FEEDBACK_BEAM = 13, FEEDBACK_RIFLE = 16, FEEDBACK_RIFLE_ALT = 17, FEEDBACK_BEAM_HELD = 20,
    FEEDBACK_NO_AMMO = 24, FEEDBACK_KRALVAN_ALT = 26, FEEDBACK_DISRUPTOR = 27,
};

int FireFeedback(int weapon, int alt) {
    switch (weapon) {
    case WP_ZELTOR:
    case WP_VIZULOR: return FEEDBACK_BEAM;
    case WP_COMPRESSION_RIFLE:
    case WP_ZELK:
    case WP_VELQUOR:
    case WP_ARDANO_GUN: return alt ? FEEDBACK_RIFLE_ALT : FEEDBACK_RIFLE;
    case WP_KRALVAN_RIFLE:
    case WP_SKULVANE_GUARD_GUN: return alt ? FEEDBACK_KRALVAN_ALT : FEEDBACK_RIFLE;
    case WP_GRENADE_LAUNCHER: return alt ? FEEDBACK_GRENADE_ALT : FEEDBACK_HEAVY;
    case WP_QUAXIL_DISRUPTOR: return alt ? FEEDBACK_DISRUPTOR_ALT : FEEDBACK_DISRUPTOR;
    case WP_QUANTUM_BURST: return alt ? FEEDBACK_QUANTUM_ALT : FEEDBACK_HEAVY;
    case WP_DREADNOUGHT: return FEEDBACK_RIFLE_ALT;
    case WP_HALVERN_HYPO:
    case WP_BLUE_HYPO:
    case WP_RED_HYPO: return FEEDBACK_HYPO;
    default: return 0;
    }
}

// The commands wait for a snapshot, leave a spectator's view alone and never switch away from a
// hypo being used.
bool SelectionLocked() {
    return !cg.snap || (cg.snap->ps.pm_flags & PMF_FOLLOW) || cg.weaponSelect == WP_BLUE_HYPO ||
           cg.weaponSelect == WP_RED_HYPO;
}

int OwnedWeapons() { return cg.snap->ps.stats[STAT_WEAPONS]; }

// Steps the selection until a selectable weapon is found; none found puts it back.
void CycleWeapons(int (*next)(int current)) {
    cg.weaponSelectTime = cg.time;
    const int original = cg.weaponSelect;
    for (int i = 0; i <= HIGHEST_CYCLED_WEAPON; i++) {
        cg.weaponSelect = next(cg.weaponSelect);
        if (CG_WeaponSelectable(cg.weaponSelect))
            return;
    }
    cg.weaponSelect = original;
}

const float barColour[4] = { 0.816f, 0.531f, 0.71f, 1 };
const float nameColour[4] = { 0.996f, 0.796f, 0.398f, 1 };

const float *BoxColour(int ammoType, bool selected) {
    static const float colours[3][2][4] = {
        { { 0.3f, 0.628f, 0.816f, 1 }, { 0.191f, 0.289f, 0.457f, 1 } },
        { { 0.816f, 0.531f, 0.71f, 1 }, { 0.566f, 0.269f, 0.457f, 1 } },
        { { 0.996f, 0.796f, 0.398f, 1 }, { 0.605f, 0.441f, 0.113f, 1 } },
    };
    const int row = ammoType == AMMO_HELMORAN ? 0 : ammoType == AMMO_ALIEN ? 1 : 2;
    return colours[row][selected ? 0 : 1];
}

} // namespace

int CG_WeaponSelectable(int weapon) {
    // A negative index would read before the tables as much as a large one would past them.
    if (weapon > HIGHEST_CYCLED_WEAPON || weapon < 0) {
        G_PrintToConsole("CG_WeaponSelectable() passed illegal index of %d!\n", weapon);
        return 0;
    }
    if (!cg.snap)
        return 0;
    const weaponDef_t &def = weaponData[weapon];
    if (def.ammotype > AMMO_NONE && def.ammotype < AMMO_MAX) {
        const int cost = def.energypershot < def.altenergypershot ? def.energypershot : def.altenergypershot;
        if (cg.snap->ps.ammo[def.ammotype] <= cost)
            return 0;
    }
    return (OwnedWeapons() >> weapon) & 1;
}

void CG_NextWeapon_f() {
    if (SelectionLocked())
        return;
    CycleWeapons([](int w) { return w >= HIGHEST_CYCLED_WEAPON ? 1 : w + 1; });
}

void CG_PrevWeapon_f() {
    if (SelectionLocked())
        return;
    CycleWeapons([](int w) { return w >= 2 && w <= HIGHEST_CYCLED_WEAPON + 1 ? w - 1 : HIGHEST_CYCLED_WEAPON; });
}

void CG_Weapon_f() {
    if (SelectionLocked())
        return;
    int weapon;
    if (!Q_stricmp(CG_CommandArgument(0), "messagemode2"))
        weapon = WP_VIZULOR;
    else
        weapon = int(strtol(CG_CommandArgument(1), nullptr, 10));
    const int owned = OwnedWeapons();
    // The Zeltor and the Ardano share a key: pressing it again swaps between them.
    if (weapon == WP_ZELTOR && cg.weaponSelect == WP_ZELTOR && (owned & (1 << WP_ARDANO_GUN)))
        weapon = WP_ARDANO_GUN;
    else if (weapon == WP_ARDANO_GUN && cg.weaponSelect == WP_ARDANO_GUN && (owned & (1 << WP_ZELTOR)))
        weapon = WP_ZELTOR;
    if (weapon < 0 || weapon >= WP_NUM_WEAPONS)
        return;
    cg.weaponSelectTime = cg.time;
    if (owned & (1 << weapon))
        cg.weaponSelect = weapon;
}

void CG_ChangeWeaponTo(int weapon) {
    if (weapon < 1 || weapon >= WP_NUM_WEAPONS)
        return;
    cg.weaponSelectTime = cg.time;
    const gameClient_t *player = gameEntities ? gameEntities[0].client : nullptr;
    if (!player || (player->ps.stats[STAT_WEAPONS] & (1 << weapon)))
        cg.weaponSelect = weapon;
}

void CG_NoAmmoWeaponChange() {
    cgi_FeedbackStart(FEEDBACK_NO_AMMO);
    if (cg.time - cg.weaponSelectTime < NO_AMMO_SWITCH_MSEC)
        return;
    cg.weaponSelectTime = cg.time;
    for (int weapon = WP_DREADNOUGHT; weapon >= WP_ZELTOR; weapon--) {
        if (weapon == cg.weaponSelect || !CG_WeaponSelectable(weapon))
            continue;
        // The explosive weapons are no automatic choice where the player asked for that.
        if (cg_autoswitch.integer == 1 && (weapon == WP_GRENADE_LAUNCHER || weapon == WP_QUANTUM_BURST))
            continue;
        cg.weaponSelect = weapon;
        return;
    }
}

void CG_FireWeapon(centity_t *cent, int alt) {
    const int weapon = cent->currentState.weapon;
    if (weapon == WP_NONE)
        return;
    if (weapon < 0 || weapon >= WP_NUM_WEAPONS)   // a negative number would index before the records
        CG_ErrorMessage("CG_FireWeapon: ent->weapon >= WP_NUM_WEAPONS");
    cent->muzzleFlashTime = cg.time;

    // A continuous weapon already firing keeps its loop sound: no new shot sound.
    if (cent->wasFiring) {
        if (weapon == WP_ZELTOR || weapon == WP_OMBRIX_ASSIMILATOR || weapon == WP_OMBRIX_DRILL)
            return;
        if (weapon == WP_DREADNOUGHT && !alt) {
            cgi_FeedbackCheck(FEEDBACK_BEAM_HELD);
            return;
        }
    }
    if (const int feedback = FireFeedback(weapon, alt))
        cgi_FeedbackStart(feedback);
    const weaponInfo_t &info = cgWeapons[weapon];
    const int sound = alt ? info.altFlashSound : info.flashSound;
    if (sound)
        cgi_StartSound(nullptr, cent->currentState.number, CHAN_WEAPON, sound);
}

void CG_DrawWeaponSelect() {
    if (cg.predictedPlayerState.stats[STAT_HEALTH] <= 0 || !cg.weaponSelectTime ||
        cg.time - cg.weaponSelectTime >= WEAPON_SELECT_SHOW_MSEC || !cg.snap)
        return;
    cg.pickupTime = 0;
    const int owned = cg.snap->ps.stats[STAT_WEAPONS];
    int count = 0;
    for (int i = 1; i <= 15; i++)
        if (owned & (1 << i))
            count++;
    if (!count)
        return;

    cgi_SetDrawColor(barColour);
    CG_DrawScreenPic(float(348 - 20 * count), 428, 16, 50, cgi_LoadShaderNoMip("gfx/interface/cap4"));
    const int box = cgi_LoadShaderNoMip("gfx/interface/weapon_box");
    const int noAmmo = cgi_LoadShaderNoMip("gfx/interface/noammo");
    int x = 364 - 20 * count;
    for (int i = 1; i <= 13; i++) {
        if (!(owned & (1 << i)))
            continue;
        const weaponDef_t &def = weaponData[i];
        cgi_SetDrawColor(BoxColour(def.ammotype, i == cg.weaponSelect));
        CG_DrawScreenPic(float(x - 4), 428, 38, 38, box);
        cgi_SetDrawColor(nullptr);
        CG_DrawScreenPic(float(x), 432, 32, 32, cgi_LoadShaderNoMip(def.weaponicon));
        if (def.ammotype >= 0 && def.ammotype < AMMO_MAX && cg.snap->ps.ammo[def.ammotype] == 0)
            CG_DrawScreenPic(float(x), 432, 32, 32, noAmmo);
        x += 40;
    }
    cgi_SetDrawColor(barColour);
    CG_DrawScreenPic(float(x - 2), 428, 16, 50, cgi_LoadShaderNoMip("gfx/interface/cap5"));

    const int selected = cg.weaponSelect;
    if (selected > 0 && selected < WP_NUM_WEAPONS) {
        const itemEntry_t *item = cgWeapons[selected].item;
        if (item && item->pickupName && item->pickupName[0])
            CG_DrawFontText(360, 410, item->pickupName, NAME_STYLE, nameColour);
    }
    cgi_SetDrawColor(nullptr);
}
