// One drawn frame: the 3-D scene, then the 2-D elements in their fixed order: pillar-box bars,
// the zoom overlay, the text channels, the status bars with their opening slide, the crosshair,
// the other screens, the talking head, the teleport fades, debug read-outs and notices.
#include "cgame/cg_camera.h"
#include "cgame/cg_draw.h"
#include "cgame/cg_font.h"
#include "cgame/cg_local.h"
#include "cgame/cg_text.h"
#include "game/g_cgame.h"
#include "script/q3_interface.h"
#include "shared/bg_weapondata.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Gathers each HUD element's state from the snapshot in cg, the cvars and the server's entities,
// then issues its draw calls, with CG_DrawActive choosing which elements run. The status bars work
// through the shared table hudRows: a group writes values, widths and palette rows into it and
// hands the rows to CG_DrawStatusRows. CG_RegisterInterfaceArt hides those rows and
// CG_ResetHudTimers schedules their opening, so both come before the first drawn frame of a level.
// Timers, flashes and frame counters live in file-level variables between frames. Functions that
// set a draw colour finish by setting it back to null.
float cgViewForward[3], cgViewRight[3], cgViewUp[3];

namespace {

const float black[4] = { 0, 0, 0, 1 };
const float white[4] = { 1, 1, 1, 1 };

// What the status bars keep between frames.
struct {
    // Stays 0 until the opening slide has ended; while it is 0, DrawStatusBars calls
    // OpenStatusBars.
    int opened;
    // Values of the last drawn frame. A higher value now counts as a gain and starts a flash, so
    // after a reset to 0 the first positive value flashes too.
    int lastHealth, lastArmour, lastAmmo;
    // The cg.time up to which a group's number keeps its highlight colour.
    int healthFlash, armourFlash, ammoFlash;
} status;

// A ring of the last four frame lengths in milliseconds, written only while cg_drawFPS is on.
int frameTimes[4];
int frameCount;
int previousClock;
// The cg.time at which the objectives notice ends; 0 means that no flash is running.
int noticeFlashTime;
// Grows by a fixed step per drawn frame, so its speed follows the frame rate and not the clock.
float assimilationColour[4];

// The speakers' head skins, by speaker row: the handle and whether it has talking variants.
struct {
    int skin, talking;
} speakerHeads[NUM_SPEAKERS];

int Shader(const char *name) { return cgi_LoadShaderNoMip(name); }
int Sound(const char *name) { return cgi_RegisterSound(name); }

// Entity 0 is the player. The result is null while the server has no entity array, so callers test
// it first.
gentity *PlayerEntity() { return gameEntities ? &gameEntities[0] : nullptr; }

// A bar's filled share, as a width of its whole: a damaged stat cannot make the conversion overflow.
int Share(int value, int maximum, int whole) {
    // The maximum must be above zero, which SetBar sees to. A value of 50 out of 100 over a width
    // of 73 gives 36.5, cut to 36.
    float share = float(value) / float(maximum) * float(whole);
    share = share < -100000.0f ? -100000.0f : share > 100000.0f ? 100000.0f : share;
    return int(share);
}

// Splits one bar between two rows: the empty part starts where the filled part ends and takes the
// rest of the width. The filled row's own x is not written. A maximum of zero or less leaves the
// whole bar empty.
void SetBar(int filledRow, int emptyRow, int startX, int whole, int value, int maximum) {
    const int filled = maximum > 0 ? Share(value, maximum, whole) : 0;
    hudRows[filledRow].width = filled;
    hudRows[emptyRow].x = startX + filled;
    hudRows[emptyRow].width = whole - filled;
}

void SetType(std::initializer_list<int> rows, int type) {
    for (int row : rows)
        hudRows[row].type = type;
}

void SetPalette(std::initializer_list<int> rows, int palette) {
    for (int row : rows)
        hudRows[row].paletteRow = palette;
}

// ---- status bars

void OpenStatusBars() {
    const float now = float(cg.time);
    // The hidden test makes this a single event: once row 2 is a picture, later frames skip the
    // block and the sound does not repeat.
    if (now > hudRows[1].startTime && hudRows[2].type == HUD_HIDDEN) {
        cgi_StartLocalSound(Sound("sound/interface/button4.wav"), 5);
        SetType({ 2, 3, 6 }, HUD_PICTURE);
    }
    if (now > hudRows[9].startTime && hudRows[10].type == HUD_HIDDEN) {
        cgi_StartLocalSound(Sound("sound/interface/button4.wav"), 5);
        SetType({ 10, 11, 14 }, HUD_PICTURE);
    }
    // Row 0 serves as the state of the slide: HUD_CONTROLLER means it is running. This block is
    // entered on each frame until the slide ends, so the sound is tied to the change of row 0.
    if (now > hudRows[17].startTime) {
        SetType({ 18, 19, 20, 23 }, HUD_PICTURE);
        if (hudRows[0].type != HUD_CONTROLLER) {
            cgi_StartLocalSound(Sound("sound/interface/button4.wav"), 5);
            hudRows[0].type = HUD_CONTROLLER;
        }
    }
    if (hudRows[0].type != HUD_CONTROLLER)
        return;
    // The caps move by whole steps per drawn frame, two units to the right on the left side and
    // one to the left on the right side. For these four rows, value holds the resting x and not a
    // number to show.
    hudRows[6].x += 2;
    hudRows[14].x += 2;
    hudRows[19].x -= 1;
    hudRows[23].x -= 1;
    // Row 6 alone decides when the slide is over; the loop below then puts the four caps on their
    // exact resting places, since a step can overshoot. From 72 to a resting place of 145 would
    // take 37 steps, reach 146 and be set back to 145.
    if (hudRows[6].x < hudRows[6].value)
        return;
    for (int row : { 6, 14, 19, 23 })
        hudRows[row].x = hudRows[row].value;
    // The bars and numbers appear only now, after the caps have arrived. Setting opened matters as
    // much as hiding row 0: without it the next frame would pass the start-time test again and
    // restart the slide.
    hudRows[0].type = HUD_HIDDEN;
    SetType({ 4, 5, 12, 13, 21, 22 }, HUD_PICTURE);
    SetType({ 7, 15, 24 }, HUD_NUMBER);
    cgi_StartLocalSound(Sound("sound/interface/button2.wav"), 5);
    status.opened = 1;
}

void ArmourGroup(const playerState &ps) {
    for (int row = 10; row < 16; row++)
        if (hudRows[row].type == HUD_PICTURE)
            CG_DrawStatusRows(row, row + 1);
    const int armour = ps.stats[STAT_ARMOR];
    hudRows[15].value = armour;
    // A gain highlights the number for 100 ms. The comparison must come before lastArmour is
    // overwritten.
    if (armour > status.lastArmour)
        status.armourFlash = cg.time + 100;
    status.lastArmour = armour;
    hudRows[15].paletteRow = cg.time <= status.armourFlash ? 10 : 34;
    // Armour is measured against maximum health. With 50 of 100 the filled part is 36 wide and the
    // empty part starts at 108 with a width of 37.
    SetBar(12, 13, 72, 73, armour, ps.stats[STAT_MAX_HEALTH]);
    CG_DrawStatusRows(10, 16);
}

void HealthGroup(const playerState &ps) {
    const int health = ps.stats[STAT_HEALTH], maximum = ps.stats[STAT_MAX_HEALTH];
    hudRows[7].value = health;
    if (health > status.lastHealth)
        status.healthFlash = cg.time + 100;
    status.lastHealth = health;
    // The quarter is an integer division: with a maximum of 100 the limit is 25, so 24 blinks and
    // 25 does not. In this state the warning colours take the place of the gain flash.
    if (health < maximum / 4) {
        hudRows[4].flags |= HUD_BLINK;
        hudRows[5].flags |= HUD_BLINK;
        SetPalette({ 7, 4 }, 2);
        SetPalette({ 5, 2, 3, 6 }, 50);
    } else {
        hudRows[7].paletteRow = cg.time <= status.healthFlash ? 10 : 26;
        hudRows[4].paletteRow = 26;
        SetPalette({ 5, 2, 3, 6 }, 27);
        // The flags persist in hudRows between frames, so the blinking has to be switched off here
        // once health has recovered.
        hudRows[4].flags &= ~HUD_BLINK;
        hudRows[5].flags &= ~HUD_BLINK;
    }
    SetBar(4, 5, 72, 73, health, maximum);
    CG_DrawStatusRows(2, 8);
}

int AmmoTypeOf(int weapon) {
    // The unsigned comparison rejects negative numbers together with those past the table.
    if (unsigned(weapon) >= unsigned(WP_NUM_WEAPONS))
        return AMMO_NONE;
    const int type = weaponData[weapon].ammotype;
    // The type later indexes both ammoData and the player's ammo array, so it has to lie below
    // both limits.
    return unsigned(type) < unsigned(AMMO_MAX) && type < MAX_AMMO ? type : AMMO_NONE;
}

void AmmoGroup(const playerState &ps) {
    if (!ps.weapon)
        return;
    const int type = AmmoTypeOf(ps.weapon);
    // AMMO_NONE is used as an index here as well, so it must stay a valid place in ps.ammo and
    // ammoData.
    const int ammo = ps.ammo[type];
    // A negative count draws no ammo group and leaves lastAmmo as it was.
    if (ammo < 0)
        return;
    hudRows[24].value = ammo;
    // The frame pieces and the bar's empty part take cap, the filled part and the number take
    // fill. Type 1 uses rows 23 and 22, type 2 uses 39 and 38, other types 31 and 30.
    const int cap = type == 1 ? 23 : type == 2 ? 39 : 31;
    const int fill = type == 1 ? 22 : type == 2 ? 38 : 30;
    // lastAmmo is not kept per weapon, so changing to a weapon with a larger count also flashes.
    if (ammo > status.lastAmmo)
        status.ammoFlash = cg.time + 200;
    status.lastAmmo = ammo;
    const playerState &predicted = cg.predictedPlayerState;
    // This reads the predicted state, not the snapshot, and its colour wins over a gain flash.
    if (predicted.weaponstate == 3 && predicted.weaponTime > 100)
        hudRows[24].paletteRow = 9;
    else if (cg.time <= status.ammoFlash)
        hudRows[24].paletteRow = 5;
    else
        hudRows[24].paletteRow = fill;
    SetBar(21, 22, 578, 33, ammo, ammoData[type].ammomax);
    SetPalette({ 18, 19, 20, 22, 23 }, cap);
    hudRows[21].paletteRow = fill;
    CG_DrawStatusRows(18, 25);
}

// The speaker's head beside the dialogue box, framed from its bounds and talking with the voice.
void DrawTalkingHead() {
    // voiceEntity stays 0 for a speaker taken from the table, so the voice level of entity 0 then
    // drives the head.
    int model = 0, skin = 0, talking = 0, voiceEntity = 0;
    const int head = CG_GameTextHeadEntity();
    gentity *ent = gameEntities && head >= 0 && head < ENTITYNUM_WORLD ? &gameEntities[head] : nullptr;
    // An entity with a client and a registered head model supplies its own head; otherwise the
    // text's speaker row does.
    if (ent && ent->client && ent->client->clientInfo.media[CI_HEAD_MODEL]) {
        const int *media = ent->client->clientInfo.media;
        model = media[CI_HEAD_MODEL];
        skin = media[CI_HEAD_SKIN];
        talking = media[CI_HEAD_SKIN_VARIANTS];
        voiceEntity = head;
    } else {
        const int row = CG_GameTextSpeaker();
        const int index = speakerTable[row].headModel;
        model = unsigned(index) < unsigned(MAX_MODELS) ? cgLevel.modelDraw[index] : 0;
        skin = speakerHeads[row].skin;
        talking = speakerHeads[row].talking;
    }
    const int voice = gameImports.voiceLevels ? gameImports.voiceLevels[voiceEntity] : 0;
    // A level of 0 ends the text page, also when the host offers no voice levels. The test comes
    // before the model test so that a speaker without a head model still has the page ended.
    if (voice == 0) {
        CG_EndGameTextPage();
        return;
    }
    if (!model)
        return;
    // The talking skins follow the base skin as consecutive handles: base 40 at level 2 gives 42.
    // A negative level keeps the page open with the base skin.
    if (talking && voice > 0)
        skin += voice;

    vec3_t mins, maxs;
    cgi_ModelExtents(model, mins, maxs);
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.model = model;
    ref.customSkin = skin;
    ref.renderFlags = 0x40;
    // Sets the distance from the head's height, as 0.268 is about the tangent of 15 degrees, half
    // the view's angle. A head 10 units high stands about 26 away, where the view is 14 high.
    ref.origin[0] = (maxs[2] - mins[2]) * 0.7f / 0.268f;
    // The half turn below makes the head face the eye and reverses its sideways axis. That is why
    // the middle is added here but subtracted for the height; both end up at zero, in the centre
    // of the view.
    ref.origin[1] = 0.5f * (mins[1] + maxs[1]);
    ref.origin[2] = -0.5f * (mins[2] + maxs[2]);
    const vec3_t angles = { 0, 180, 0 };
    CG_AnglesToAxis(angles, ref.axis);
    VectorCopy(ref.origin, ref.lightingOrigin);

    float x = -6, y = 25, w = 72, h = 72;
    // Converts the virtual 640 by 480 rectangle in place, because the scene view is given in
    // pixels.
    CG_ScreenToPixels(&x, &y, &w, &h);
    sceneView_t view;
    memset(&view, 0, sizeof view);
    view.x = int(x);
    view.y = int(y);
    view.width = int(w);
    view.height = int(h);
    view.fovX = view.fovY = 30;
    // An identity axis with the view origin left at zero: the eye looks along positive x, where
    // the head was placed.
    view.viewAxis[0][0] = view.viewAxis[1][1] = view.viewAxis[2][2] = 1;
    view.renderFlags = SCENE_VIEW_NO_WORLD;
    view.time = cg.time;
    // The scene list must be emptied before the head is added, or entities added earlier could
    // show up in the small view.
    cgi_EmptyScene();
    cgi_AddSceneEntity(&ref);
    cgi_DrawScene(&view);
}

void DrawHeadFrame() {
    if (!CG_GameTextShown())
        return;
    const float box[4] = { 0, 0, 0, 0.35f };
    cgi_SetDrawColor(box);
    CG_DrawScreenPic(5, 27, 50, 64, Shader("gfx/interface/ammobar"));
    cgi_SetDrawColor(CG_PaletteRow(34));
    CG_DrawScreenPic(5, 6, 128, 64, Shader("gfx/interface/captop"));
    cgi_SetDrawColor(nullptr);
    // The head reaches down to y 97 and the lower cap starts at 90, so the cap is drawn afterwards
    // to cover the lower edge. The colour is reset first because the upper cap had tinted it.
    DrawTalkingHead();
    cgi_SetDrawColor(CG_PaletteRow(34));
    CG_DrawScreenPic(5, 90, 64, 16, Shader("gfx/interface/capbot"));
    cgi_SetDrawColor(nullptr);
}

void DrawStatusBars() {
    // Switching the status display off also skips the talking head, and with it the check that
    // ends a text page when the voice stops. The opening slide does not advance meanwhile.
    if (!cg_drawStatus.integer)
        return;
    if (!status.opened)
        OpenStatusBars();
    const playerState &ps = cg.snap->ps;
    ArmourGroup(ps);
    HealthGroup(ps);
    AmmoGroup(ps);
    DrawHeadFrame();
}

// ---- the other HUD elements

void DrawZoomOverlay() {
    // Selecting this weapon cancels the zoom itself, not just the overlay.
    if (cg.weaponSelect == WP_ARDANO_GUN) {
        cg.zoomed = 0;
        cg.zoomLocked = 0;
        return;
    }
    // Clearing the lowest bit keeps the sizes even, so the mask centres on whole units. A view
    // size of 75 gives 480 by 360 at 80, 60. The other zoom pieces keep fixed places.
    const int maskW = int(640.0f * cg_viewsize.value * 0.01f) & ~1;
    const int maskH = int(480.0f * cg_viewsize.value * 0.01f) & ~1;
    const float maskX = float((640 - maskW) / 2), maskY = float((480 - maskH) / 2);
    const int t = cg.time - cg.zoomTime;
    if (!cg.zoomed && t > 100)
        return;
    const int mask = Shader("gfx/misc/zoom_mask2");
    // Fades out over 100 ms after the zoom ends: 25 ms in, the mask is drawn at 0.75.
    if (!cg.zoomed) {
        const float c = 1.0f - float(t) / 100.0f;
        const float colour[4] = { c, c, c, c };
        cgi_SetDrawColor(colour);
        CG_DrawScreenPic(maskX, maskY, float(maskW), float(maskH), mask);
        cgi_SetDrawColor(nullptr);
        return;
    }
    const float a = t / 100.0f < 1 ? float(t) / 100.0f : 1.0f;
    const float frame[4] = { a, a, a, a };
    cgi_SetDrawColor(frame);
    CG_DrawScreenPic(maskX, maskY, float(maskW), float(maskH), mask);
    const int ctrl = Shader("gfx/2d/zoom_ctrl"), ctrl2 = Shader("gfx/2d/zoom_ctrl2");
    const int insert = Shader("gfx/misc/zoom_insert"), insert2 = Shader("gfx/misc/zoom_insert2");
    // A negative size extends the piece left and up from its point, mirrored. From 565 a width of
    // -35 covers 530 to 565, the same column as the piece placed at 530 below.
    CG_DrawScreenPic(565, 241, -35, -170, ctrl2);
    CG_DrawScreenPic(110, 241, -35, -170, ctrl);
    CG_DrawScreenPic(530, 239, 35, 170, ctrl);
    CG_DrawScreenPic(75, 239, 35, 170, ctrl2);
    CG_DrawScreenPic(542, 245, 10, 108, insert);
    CG_DrawScreenPic(542, 127, 10, 108, insert2);
    CG_DrawScreenPic(98, 353, -10, -108, insert2);
    CG_DrawScreenPic(98, 235, -10, -108, insert);

    const float tint[4] = { 0.85f * a, 0.55f * a, 0.75f * a, a };
    cgi_SetDrawColor(tint);
    const float zoomFov = CG_ZoomFov();
    // A field of view of 5 or less leaves no zoom range to show; the marks rest at the middle.
    float v = cg_fov.value > 5 ? 26.0f - (cg_fov.value - zoomFov) / (cg_fov.value - 5.0f) * 26.0f : 0.0f;
    int upper, lower;
    // The marks close in on the middle as the zoom deepens. With cg_fov 80, a zoomed field of 35
    // gives v 10.4 and marks at 170 and 305. The cap of 17 gives 128 and 347, the same places the
    // formula below would reach.
    if (v > 17) {
        v = 17;
        upper = 128;
        lower = 347;
    } else if (!(v >= 0)) {
        v = 0;
        upper = 230;
        lower = 245;
    } else {
        upper = 230 - 6 * int(v);
        lower = 245 + 6 * int(v);
    }
    const int bar = Shader("gfx/interface/ammobar");
    for (int y : { upper, lower }) {
        CG_DrawScreenPic(540, float(y), 12, 5, bar);
        CG_DrawScreenPic(88, float(y), 12, 5, bar);
    }
    CG_DrawDigits(468, 100, 5, int((120.0f - zoomFov) * 500.0f), 18, 10, 1, 1);
    CG_DrawDigits(468, 120, 5, 24 * int(ceilf(CG_ScannerRange())), 18, 10, 1, 1);
    // Each part of the view direction lies between -1 and 1 and is shifted to 10001 through 29999,
    // which keeps the read-out positive and five digits long.
    for (int i = 0; i < 3; i++)
        CG_DrawDigits(468, 140 + 20 * i, 5, int(9999.0f * cg.refdef.viewAxis[0][i] + 20000.0f), 18, 10, 1, 1);
    // Near the deepest zoom two arrows pulse. Once the fade-in is complete, k swings between 0 and
    // 1 about every 209 ms.
    if (v < 0.2f) {
        const float k = sinf(float(cg.time) * 0.03f) * 0.5f + a * 0.5f;
        const float arrow[4] = { 0.592156f * k, 0.592156f * k, 0.85098f * k, k };
        cgi_SetDrawColor(arrow);
        const int shader = Shader("gfx/2d/arrow");
        CG_DrawScreenPic(530, 234, 16, 12, shader);
        CG_DrawScreenPic(110, 234, -16, 12, shader);
    }
    cgi_SetDrawColor(nullptr);
}

void DrawTeleportFade() {
    gentity *player = PlayerEntity();
    // Applies only to the player's own first-person view, not while another client is followed.
    if (!player || !player->client || cg.snap->ps.clientNum != 0 || cg.renderingThirdPerson)
        return;
    int bit;
    // The masks are 1 shifted by 4 and by 1; bit is the matching index into the powerup times. The
    // first wins when both are set.
    if (player->state.powerups & 0x10)
        bit = 4;
    else if (player->state.powerups & 0x2)
        bit = 1;
    else
        return;
    // A reference, because the end of the fade writes the time back into the player's record.
    int &time = player->client->ps.powerups[bit];
    // With a time of 10000 the picture is at full strength up to 6000, at half at 7000 and gone at
    // 8000. From 8001 on, the powerup bit and its time are cleared, so this drawing code changes
    // game state.
    float c = float(time - 2000 - cg.time) / 2000.0f;
    c = c < 0 ? 0 : c > 1 ? 1 : c;
    const float colour[4] = { c, c, c, 1 };
    cgi_SetDrawColor(colour);
    CG_DrawScreenPic(0, 0, 640, 480, Shader("playerTeleport"));
    cgi_SetDrawColor(nullptr);
    if (cg.time >= time - 1999) {
        player->state.powerups &= ~(1 << bit);
        time = 0;
    }
}

void DrawAmmoWarning() {
    // A weapon without an ammo type gets no warning, whatever the warning level says.
    if (!cg_drawAmmoWarning.integer || cg.lowAmmoWarning != 2 || AmmoTypeOf(cg.snap->ps.weapon) == AMMO_NONE)
        return;
    CG_DrawFontText(320, 64, CG_IngameText(35), TS_CENTRE | TS_MEDIUM, CG_PaletteRow(30));
}

void DrawCrosshair() {
    if (!cg_drawCrosshair.integer || cg.renderingThirdPerson || !cg.snap->ps.weapon)
        return;
    float colour[4];
    const float *tint = nullptr;
    // The health colour takes precedence over the target. Otherwise clients show green for team 1
    // and red for other teams, other entities their own colour if it has a non-zero part, else
    // amber. With no target, tint stays null.
    if (cg_crosshairHealth.integer) {
        CG_PlayerHealthColour(colour);
        tint = colour;
    } else {
        const int target = CG_CrosshairEntity();
        if (gameEntities && target >= 0 && target < ENTITYNUM_WORLD) {
            const gentity &ent = gameEntities[target];
            if (ent.client) {
                const float team[4] = { ent.client->playerTeam == 1 ? 0.0f : 1.0f,
                                        ent.client->playerTeam == 1 ? 1.0f : 0.0f, 0, 1 };
                memcpy(colour, team, sizeof colour);
            } else if (ent.startRGBA[0] || ent.startRGBA[1] || ent.startRGBA[2] || ent.startRGBA[3]) {
                colour[0] = ent.startRGBA[0];
                colour[1] = ent.startRGBA[1];
                colour[2] = ent.startRGBA[2];
                colour[3] = 1;
            } else {
                colour[0] = 0.9f;
                colour[1] = 0.7f;
                colour[2] = 0;
                colour[3] = 1;
            }
            tint = colour;
        }
    }
    float size = cg_crosshairSize.value;
    // The crosshair grows to nearly double size over 200 ms and then drops back at once; at 100 ms
    // it is 1.5 times as large.
    const int t = cg.time - cg.pickupPulseTime;
    if (t > 0 && t < 200)
        size *= 1.0f + float(t) / 200.0f;
    // One scale serves both axes, which keeps the crosshair square on wide screens. The place is
    // worked out in pixels within the view rectangle, hence the direct cgi_DrawPic call.
    const float sy = cgLevel.screenYScale;
    const float w = size * sy;
    const float x = float(cg.refdef.x) + cg_crosshairX.value * sy + (float(cg.refdef.width) - w) / 2;
    const float y = float(cg.refdef.y) + cg_crosshairY.value * sy + (float(cg.refdef.height) - w) / 2;
    // A negative choice counts as the first crosshair, so the name stays one of the twelve.
    int index = cg_drawCrosshair.integer % 12;
    if (index < 0)
        index = 0;
    char name[MAX_QPATH];
    // A choice of 13 gives index 1 and the name ending in b; 12 wraps to a.
    Com_sprintf(name, sizeof name, "gfx/2d/crosshair%c", 'a' + index);
    cgi_SetDrawColor(tint);
    cgi_DrawPic(x, y, w, w, 0, 0, 1, 1, Shader(name));
    cgi_SetDrawColor(nullptr);
}

void DrawAssimilation() {
    gentity *player = PlayerEntity();
    // Losing the flag clears the colour, so the next time the overlay builds up from nothing.
    if (!player || !(player->state.eFlags & 0x40000)) {
        memset(assimilationColour, 0, sizeof assimilationColour);
        return;
    }
    for (int i = 0; i < 4; i++) {
        assimilationColour[i] += 0.001f;
        // Alpha stops at 0.5, after about 500 frames, while the colour parts go on growing to 3.
        const float top = i == 3 ? 0.5f : 3.0f;
        if (assimilationColour[i] > top)
            assimilationColour[i] = top;
    }
    cgi_SetDrawColor(assimilationColour);
    cgi_DrawPic(float(cg.refdef.x), float(cg.refdef.y), float(cg.refdef.width), float(cg.refdef.height), 0, 0, 1, 1,
                Shader("gfx/effects/assimilation"));
    cgi_SetDrawColor(nullptr);
}

void DrawDebugReadouts() {
    int y = 2;
    char text[64];
    const float *colour = CG_PaletteRow(30);
    if (cg_drawSnapshot.integer) {
        Com_sprintf(text, sizeof text, "time:%i snap:%i cmd:%i", cg.snap->serverTime, cg.latestSnapshotNum,
                    cgLevel.serverCommandSequence);
        CG_DrawFontText(635, y, text, TS_RIGHT | TS_BIG, colour);
        y += 26;
    }
    if (cg_drawFPS.integer) {
        const int now = cgi_ClockMsec();
        frameTimes[frameCount % 4] = now - previousClock;
        previousClock = now;
        // The first interval is measured against an old clock value. Waiting for the fifth frame
        // lets that slot be overwritten before an average appears. Intervals of 16, 17, 16 and 17
        // ms sum to 66 and show 60fps.
        if (++frameCount > 4) {
            const int sum = frameTimes[0] + frameTimes[1] + frameTimes[2] + frameTimes[3];
            Com_sprintf(text, sizeof text, "%ifps", sum ? 4000 / sum : 4000);
            CG_DrawFontText(635, y, text, TS_RIGHT | TS_BIG, colour);
        }
        y += 26;
    }
    if (cg_drawTimer.integer) {
        const int seconds = cg.time / 1000;
        // Tens and ones are printed apart to keep the leading zero: 125 seconds reads 2:05.
        Com_sprintf(text, sizeof text, "%i:%i%i", seconds / 60, seconds % 60 / 10, seconds % 10);
        CG_DrawFontText(635, y, text, TS_RIGHT | TS_BIG, colour);
    }
}

void DrawFollowedName() {
    const playerState &ps = cg.snap->ps;
    if (!(ps.pm_flags & PMF_FOLLOW) || !gameEntities || unsigned(ps.clientNum) >= unsigned(MAX_GENTITIES))
        return;
    const gameClient_t *client = gameEntities[ps.clientNum].client;
    if (!client)
        return;
    // One byte longer than the field, so a name that fills it completely still gets its terminator
    // without losing a letter.
    char name[sizeof client->netname + 1];
    Q_strncpyz(name, client->netname, sizeof name);
    // Twenty cells of 32 units span the screen. A name of 8 starts at 192 and ends at 448, leaving
    // equal margins.
    CG_DrawGridText((20 - CG_VisibleLength(name)) * 16, 40, name, white, 1, 1, 32, 48);
}

void DrawOverbounceInfo() {
    if (!cg_drawOverbounceInfoShadow.integer)
        return;
    const playerState &ps = cg.predictedPlayerState;
    // The read-out is meant for a player standing on something, so it is skipped in the air.
    if (ps.groundEntityNum == ENTITYNUM_NONE)
        return;
    vec3_t end;
    VectorMA(cg.refdef.viewOrigin, 4096, cg.refdef.viewAxis[0], end);
    const vec3_t zero = { 0, 0, 0 };
    traceResult_t tr;
    CG_TraceMove(&tr, cg.refdef.viewOrigin, zero, zero, end, ps.clientNum, 0x2010001);
    const float bottom = gameEntities && unsigned(ps.clientNum) < unsigned(MAX_GENTITIES) ? gameEntities[ps.clientNum].mins[2] : 0;
    // Height of the player's lower edge above the point looked at; bottom is the box's lower bound
    // relative to the origin.
    const float h = ps.origin[2] + bottom - tr.endpos[2];
    // Needs a target below the player and at least 0.7 of the 4096-unit trace away, about 2867
    // units.
    if (tr.fraction < 0.7f || !(h > 0))
        return;
    float fall = 0, jump = 0;
    CG_FeedOverbouncePrediction(h, float(ps.gravity), 225, &fall, &jump);
    char text[32];
    if (fall > 0) {
        Com_sprintf(text, sizeof text, "G: %.0f%%", fall * 100.0f);
        CG_DrawFontText(10, 235, text, TS_BIG, CG_PaletteRow(30));
    }
    if (jump > 0) {
        Com_sprintf(text, sizeof text, "J: %.0f%%", jump * 100.0f);
        CG_DrawFontText(10, 265, text, TS_BIG, CG_PaletteRow(30));
    }
}

void DrawObjectivesNotice() {
    if (!objectivesChangedFlag) {
        noticeFlashTime = 0;
        return;
    }
    // Death hides the notice without stopping a flash already running; one not yet started waits.
    if (cg.predictedPlayerState.pm_type == PM_DEAD)
        return;
    if (!noticeFlashTime) {
        noticeFlashTime = cg.time + cg_missionInfoFlashTime.integer;
    } else if (noticeFlashTime < cg.time) {
        // The flag goes down here, yet the notice is still drawn in this last frame. The next call
        // finds the flag clear and returns.
        objectivesChangedFlag = 0;
        noticeFlashTime = 0;
    }
    const bool virtualTour = cg_virtualhalvernShadow.integer != 0;
    const int style = TS_CENTRE | TS_MEDIUM | TS_PULSE;
    CG_DrawFontText(320, 240, CG_IngameText(virtualTour ? 59 : 6), style, CG_PaletteRow(46));
    CG_DrawFontText(320, 260, CG_IngameText(virtualTour ? 60 : 33), style, CG_PaletteRow(46));
}

void ClearAroundView() {
    const int width = cgLevel.glconfig.vidWidth, height = cgLevel.glconfig.vidHeight;
    const sceneView_t &r = cg.refdef;
    if (r.x == 0 && r.y == 0 && r.width == width && r.height == height)
        return;
    const int tile = Shader("gfx/2d/backtile");
    CG_DrawTiledPixels(0, 0, float(width), float(r.y), tile);
    // The lower and right strips overlap the view by one pixel. The scene is drawn afterwards and
    // covers that edge, so this function has to run before cgi_DrawScene.
    CG_DrawTiledPixels(0, float(r.y + r.height - 1), float(width), float(height - r.y - r.height + 1), tile);
    CG_DrawTiledPixels(0, float(r.y), float(r.x), float(r.height), tile);
    CG_DrawTiledPixels(float(r.x + r.width - 1), float(r.y), float(width - r.x - r.width + 1), float(r.height), tile);
}

void DrawPillarBoxBars() {
    const float width = float(cgLevel.glconfig.vidWidth), height = float(cgLevel.glconfig.vidHeight);
    // Compares the aspect ratio with 4:3 by cross-multiplying; narrower or equal screens get no
    // bars. At 1920 by 1080 the picture is 1440 wide and each bar 240.
    if (!cg_forceAspect.integer || !(width * 480 > height * 640))
        return;
    const float bar = (width - height * 640 / 480) / 2;
    CG_FillPixelRect(black, 0, 0, bar, height);
    CG_FillPixelRect(black, width - bar, 0, bar, height);
}

} // namespace

void CG_RegisterInterfaceArt() {
    for (hudRow_t &row : hudRows) {
        if (row.picture)
            row.shader = cgi_LoadShaderNoMip(row.picture);
        // Picture and number rows start hidden so that OpenStatusBars can reveal them group by
        // group; rows of other types keep theirs. Row 0 is hidden separately because it may still
        // hold the controller type from an unfinished slide.
        if (row.type == HUD_PICTURE || row.type == HUD_NUMBER)
            row.type = HUD_HIDDEN;
    }
    hudRows[0].type = HUD_HIDDEN;
    CG_RegisterDigits();
}

void CG_RegisterSpeakerHeads() {
    // Clears the handles of an earlier registration; rows without a head model or folder then stay
    // at 0.
    memset(speakerHeads, 0, sizeof speakerHeads);
    for (int row = 0; row < NUM_SPEAKERS; row++)
        if (speakerTable[row].headModel && speakerTable[row].headFolder[0])
            CG_RegisterHeadSkin(speakerTable[row].headFolder, speakerTable[row].skin, &speakerHeads[row].skin,
                                &speakerHeads[row].talking);
}

void CG_ResetHudTimers(int time) {
    noticeFlashTime = 0;
    // The groups open 100 ms apart, beginning three seconds after the given time. Row types are
    // not touched here; hiding them is left to CG_RegisterInterfaceArt.
    hudRows[1].startTime = float(time + 3000);
    hudRows[9].startTime = float(time + 3100);
    hudRows[17].startTime = float(time + 3200);
    // The slide starts again from the left: the end caps go back to where they open.
    hudRows[6].x = hudRows[14].x = 72;
    hudRows[19].x = hudRows[23].x = 607;
    memset(&status, 0, sizeof status);
    // Makes the frame-rate read-out wait for fresh intervals again.
    frameCount = 0;
    CG_ResetTextChannels();
}

void CG_DrawActive(int stereoView) {
    if (!cg.snap) {
        CG_DrawLoadingScreen();
        return;
    }
    // Refreshes the shared view vectors for this frame before anything is drawn.
    AngleVectors(cg.refdefViewAngles, cgViewForward, cgViewRight, cgViewUp);
    VectorNormalize(cgViewForward);
    VectorNormalize(cgViewRight);
    VectorNormalize(cgViewUp);

    float separation;
    // 0 is a single view, 1 and 2 are the two eyes. The error call does not return, so separation
    // is set on each path that goes on.
    switch (stereoView) {
    case 0: separation = 0; break;
    case 1: separation = -cg_stereoSeparation.value / 2; break;
    case 2: separation = cg_stereoSeparation.value / 2; break;
    default: CG_ErrorMessage("CG_DrawActive: Undefined stereoView");
    }
    ClearAroundView();
    vec3_t origin;
    // The eye offset is applied to the shared view only for the scene call and undone right after,
    // so later code and the other eye start from the true origin. A separation of 0.4 moves each
    // eye 0.2 along the side axis, in opposite directions.
    VectorCopy(cg.refdef.viewOrigin, origin);
    if (separation != 0)
        VectorMA(cg.refdef.viewOrigin, -separation, cg.refdef.viewAxis[1], cg.refdef.viewOrigin);
    cgi_DrawScene(&cg.refdef);
    VectorCopy(origin, cg.refdef.viewOrigin);

    if (cg.levelShot)
        return;
    // Placed before the cg_draw2D test, so the bars remain when the HUD is switched off.
    DrawPillarBoxBars();
    if (!cg_draw2D.integer)
        return;
    if (cg.snap->ps.pm_type == PM_HIDDEN) {
        CG_DrawInterface();
        return;
    }
    CG_CameraDrawOverlays();
    if (!cg.renderingThirdPerson && !in_camera)
        DrawZoomOverlay();
    CG_DrawScrollText();
    CG_DrawCaptionText();
    CG_DrawGameText();
    CG_DrawMELOXText();
    // During a camera scene the texts above still appear, but nothing below does.
    if (in_camera)
        return;

    // A dead player loses the status bars, crosshair and weapon display but keeps the texts,
    // read-outs and centre print.
    if (cg.snap->ps.stats[STAT_HEALTH] > 0) {
        if (cg_drawStrafeHelper.integer)
            CG_DrawHudStrafeHelper();
        DrawTeleportFade();
        DrawStatusBars();
        DrawAmmoWarning();
        DrawCrosshair();
        CG_DrawScannerReadout();
        CG_DrawRadar();
        CG_DrawWeaponSelect();
        // Draws nothing: it only makes sure the item's visuals are registered while the pickup is
        // recent. The range test keeps the number inside the item table.
        if (CG_FadingColour(cg.pickupTime, 3000) && cg.pickupItem > 0 && cg.pickupItem < ITM_NUM_ITEMS)
            CG_RegisterItemVisuals(cg.pickupItem);
        DrawAssimilation();
    }
    DrawDebugReadouts();
    DrawFollowedName();
    DrawOverbounceInfo();
    // The centre print gives way when the interface reports that it drew something.
    if (!CG_DrawInterface())
        CG_DrawCenterPrint();
    if (cg.showInfo) {
        CG_DrawObjectives();
        return;
    }
    DrawObjectivesNotice();
}

// The objectives screen takes the notice away: its flag and its flash together, so a later
// change flashes for its full time.
void CG_ClearObjectivesNotice() {
    objectivesChangedFlag = 0;
    noticeFlashTime = 0;
}
