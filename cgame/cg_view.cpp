// The frame entry: snapshots, the player's view (first person, third person, the cinematic
// camera or a held camera view), the field of view with the zoom, the scene and the listener.
#include "cgame/cg_local.h"
#include "cgame/cg_game.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float PI_F = 3.14159265358979323846f;

// The field of view the zoom last reached. CG_ComputeFov narrows it while the zoom key is held,
// leaves it alone once the zoom is locked, and widens the view back from it after the zoom ends.
float zoomFov;
// The zoom loop sound is not started again before this client time.
int zoomSoundTime;

// The held camera view: what the camera showed last, kept while its bars settle.
int cameraViewHeld;
// Set by SaveView, cleared when the hold ends; ChooseView restores the saved view only while this
// is set.
int savedViewValid;
vec3_t savedViewOrigin;
vec3_t savedViewAxis[3];
float savedFovX, savedFovY;
// The values of the last frame, so that the cvar is written on a change and not each frame.
int lastCameraActive, lastCameraHeld, lastPlayerLocked;

int cameraCount;

// Sweeps an 8 unit cube rather than a point, so the eye stops a little short of a wall instead of
// touching it.
void ViewTrace(traceResult_t *tr, const vec3_t start, const vec3_t end) {
    const vec3_t mins = { -4, -4, -4 }, maxs = { 4, 4, 4 };
    CG_TraceMove(tr, start, mins, maxs, end, cg.predictedPlayerState.clientNum, 1);   // solid contents
}

// Builds the view axis itself, because the pitch it looks down with never goes into
// cg.refdefViewAngles, whose pitch is set to 0. CalcPlayerView must therefore not rebuild the axis
// in this mode.
void OffsetOverheadView() {
    float *origin = cg.refdef.viewOrigin;
    float *angles = cg.refdefViewAngles;
    vec3_t eye;
    VectorCopy(origin, eye);
    eye[2] += cg_thirdPersonRange.value < 75 ? 75 : cg_thirdPersonRange.value;
    int pitch = cg_thirdPersonAngle.integer;
    // The eye looks down between 40 and 90 degrees: a setting of 0 gives 40, one of 80 stays 80.
    pitch = pitch < 40 ? 40 : pitch > 90 ? 90 : pitch;
    const vec3_t overhead = { float(pitch), angles[1], angles[2] };
    CG_AnglesToAxis(overhead, cg.refdef.viewAxis);
    angles[0] = 0;
    if (gameEntities && gameEntities[0].client)
        gameEntities[0].client->ps.delta_angles[0] = 0;
    traceResult_t tr;
    ViewTrace(&tr, origin, eye);
    VectorCopy(tr.fraction < 1.0f ? tr.endpos : eye, origin);
}

// Pulls the eye back from the player's head and then aims it at a point 512 units ahead of the
// player, so the aim direction stays in view whatever the range and angle cvars say.
void OffsetThirdPersonView() {
    float *origin = cg.refdef.viewOrigin;
    float *angles = cg.refdefViewAngles;
    const playerState &ps = cg.predictedPlayerState;
    origin[2] += float(ps.viewheight);

    vec3_t focusAngles;
    VectorCopy(angles, focusAngles);
    if (ps.stats[STAT_HEALTH] <= 0) {
        angles[1] = float(ps.stats[STAT_DEAD_YAW]);
        focusAngles[1] = float(ps.stats[STAT_DEAD_YAW]);
    }
    if (focusAngles[0] > 45)
        focusAngles[0] = 45;
    vec3_t forward, right, up, focusPoint, eye;
    AngleVectors(focusAngles, forward, nullptr, nullptr);
    VectorMA(origin, 512, forward, focusPoint);

    VectorCopy(origin, eye);
    eye[2] += 8;
    // Only half the pitch moves the eye, so looking up or down swings it less than it turns the
    // aim.
    angles[0] *= 0.5f;
    AngleVectors(angles, forward, right, up);
    const float a = cg_thirdPersonAngle.value / 180.0f * PI_F;
    const float range = cg_thirdPersonRange.value;
    VectorMA(eye, -range * cosf(a), forward, eye);
    VectorMA(eye, -range * sinf(a), right, eye);

    traceResult_t tr;
    ViewTrace(&tr, origin, eye);
    // Something is in the way: the eye goes to where the trace stopped and is lifted more the
    // shorter the free path was, by 24 units at fraction 0.25. The lifted point has not been
    // traced yet, hence the second trace.
    if (tr.fraction != 1.0f) {
        VectorCopy(tr.endpos, eye);
        eye[2] += (1.0f - tr.fraction) * 32;
        ViewTrace(&tr, origin, eye);
        VectorCopy(tr.endpos, eye);
    }
    VectorCopy(eye, origin);

    float focusDist = sqrtf((focusPoint[0] - eye[0]) * (focusPoint[0] - eye[0]) +
                            (focusPoint[1] - eye[1]) * (focusPoint[1] - eye[1]));
    if (focusDist < 1)
        focusDist = 1;
    // Positive pitch looks down, hence the minus sign: a focus point 100 below the eye and 100
    // away on the level gives 45 degrees. The distance is kept at 1 or more for a focus point
    // straight above or below.
    angles[0] = -180.0f / PI_F * atan2f(focusPoint[2] - eye[2], focusDist);
    angles[1] -= cg_thirdPersonAngle.value;
}

// Adds the kicks, tilts and bobs to the angles first and then moves the origin. The lean comes
// last because its sideways direction depends on the finished angles.
void OffsetFirstPersonView() {
    if (cg.snap->ps.pm_type == PM_HIDDEN)
        return;
    float *origin = cg.refdef.viewOrigin;
    float *angles = cg.refdefViewAngles;
    const playerState &ps = cg.predictedPlayerState;

    // A dead player's view is fixed: a little upward, rolled over, at the yaw of the death. None
    // of the movement below applies.
    if (ps.stats[STAT_HEALTH] <= 0) {
        origin[2] += float(ps.viewheight);
        angles[0] = -15;
        angles[1] = float(ps.stats[STAT_DEAD_YAW]);
        angles[2] = 40;
        return;
    }

    // The damage kick grows for 100 ms and fades over the next 400: half strength at 50 ms, full
    // at 100, half again at 300, gone at 500.
    if (cg.damageTime != 0) {
        const float t = float(cg.time) - cg.damageTime;
        float f = 0;
        if (t < 100)
            f = t / 100;
        else if (1 - (t - 100) / 400 > 0)
            f = 1 - (t - 100) / 400;
        angles[0] += cg.v_dmg_pitch * f;
        angles[2] += cg.v_dmg_roll * f;
    }

    // The scene view was cleared for this frame, so the tilt is taken along the view's own angles.
    vec3_t forward, right;
    AngleVectors(angles, forward, right, nullptr);
    angles[0] += DotProduct(ps.velocity, forward) * cg_runpitch.value;
    angles[2] -= DotProduct(ps.velocity, right) * cg_runroll.value;

    // The bob stops growing at a running pace; an unbounded speed would throw the view about.
    const float speed = cg.xyspeed > 200 ? 200 : cg.xyspeed;
    float pitchDelta = cg.bobfracsin * cg_bobpitch.value * speed;
    float rollDelta = cg.bobfracsin * cg_bobroll.value * speed;
    if (ps.pm_flags & PMF_DUCKED) {
        pitchDelta *= 3;
        rollDelta *= 3;
    }
    // Every other step rolls the view the opposite way, so it sways from side to side.
    if (cg.bobcycle & 1)
        rollDelta = -rollDelta;
    angles[0] += pitchDelta;
    angles[2] += rollDelta;

    origin[2] += float(ps.viewheight);
    // The predicted view height changes at once; this hides the jump by taking off the part not
    // yet passed. After 25 of the 100 ms, three quarters of duckChange are still taken off.
    const int duckElapsed = cg.time - cg.duckTime;
    if (duckElapsed < 100)
        origin[2] -= cg.duckChange * float(100 - duckElapsed) / 100;
    float bob = cg.bobfracsin * cg.xyspeed * cg_bobup.value;
    if (bob > 6)
        bob = 6;
    origin[2] += bob;
    // A landing moves the eye by landChange over 150 ms and back over 300. With a landChange of -8
    // the eye is 4 lower at 75 ms, 8 lower at 150 and 4 lower again at 300.
    const int landElapsed = cg.time - cg.landTime;
    if (landElapsed < 150)
        origin[2] += cg.landChange * float(landElapsed) / 150;
    else if (landElapsed < 450)
        origin[2] += cg.landChange * (1 - float(landElapsed - 150) / 300);
    // Climbing a step is smoothed like the duck, over 200 ms.
    const int stepElapsed = cg.time - cg.stepTime;
    if (stepElapsed < 200)
        origin[2] -= cg.stepChange * float(200 - stepElapsed) / 200;

    if (ps.leanofs) {
        angles[2] += float(ps.leanofs) * 0.5f;
        // The right vector is taken again with the lean's roll in it, so the eye slides along the
        // tilted view and not along the level.
        AngleVectors(angles, nullptr, right, nullptr);
        VectorMA(origin, float(ps.leanofs), right, origin);
    }

    // Hands the finished eye position to the server game's player entity. Third person and dead
    // views do not get this far and leave the last one standing.
    if (gameEntities && gameEntities[0].client)
        VectorCopy(origin, gameEntities[0].client->eyePoint);
}

// Needs the view rectangle set beforehand, since CG_ComputeFov derives the vertical field from its
// width and height.
int CalcPlayerView() {
    const playerState &ps = cg.predictedPlayerState;
    if (ps.pm_type == PM_HIDDEN) {
        VectorCopy(ps.origin, cg.refdef.viewOrigin);
        VectorCopy(ps.viewangles, cg.refdefViewAngles);
        CG_AnglesToAxis(cg.refdefViewAngles, cg.refdef.viewAxis);
        return CG_ComputeFov();
    }
    // Bit 7 of the bob cycle tells which step it is, the low 7 bits how far the step has come. A
    // cycle of 192 is step 1 at 64 of 127, where the sine is about 1.
    cg.bobcycle = (ps.bobCycle & 128) >> 7;
    cg.bobfracsin = fabsf(sinf(float(ps.bobCycle & 127) / 127.0f * PI_F));
    cg.xyspeed = sqrtf(ps.velocity[0] * ps.velocity[0] + ps.velocity[1] * ps.velocity[1]);

    VectorCopy(ps.origin, cg.refdef.viewOrigin);
    VectorCopy(ps.viewangles, cg.refdefViewAngles);

    if (cg_errordecay.value > 0) {
        // The share of the prediction error still to show: with a decay of 100 ms, three quarters
        // of it after 25 ms. Adding it lets the view glide to the corrected position instead of
        // jumping.
        const float f = (cg_errordecay.value - float(cg.time - cg.predictedErrorTime)) / cg_errordecay.value;
        if (f > 0 && f < 1)
            VectorMA(cg.refdef.viewOrigin, f, cg.predictedError, cg.refdef.viewOrigin);
        else
            cg.predictedErrorTime = 0;
    }

    if (!cg.renderingThirdPerson)
        OffsetFirstPersonView();
    else if (cg_thirdPerson.integer == 2)
        OffsetOverheadView();
    else
        OffsetThirdPersonView();

    // The shake comes before the axis is built, so that a change it makes to the angles reaches
    // the picture.
    CG_CameraShake(cg.refdef.viewOrigin, cg.refdefViewAngles);
    if (cg_thirdPerson.integer != 2)
        CG_AnglesToAxis(cg.refdefViewAngles, cg.refdef.viewAxis);
    if (cg.hyperspace)
        cg.refdef.renderFlags |= 5;
    return CG_ComputeFov();
}

// Draws a red sprite 8 units before the eye that shrinks and darkens over half a second. At 250 ms
// a damageValue of 10 gives a radius of 15 and the colour 90, 25, 25.
void DamageFlash() {
    if (!cg.damageValue || cgLevel.glconfig.hardwareType == 3)
        return;
    const int t = int(float(cg.time) - cg.damageTime);
    if (t < 1 || t > 499)
        return;
    const float fade = 1 - float(t) / 500;
    refEntity ent;
    memset(&ent, 0, sizeof ent);
    ent.reType = SHAPE_SPRITE;
    ent.renderFlags = RF_FIRST_PERSON;
    const sceneView_t &r = cg.refdef;
    VectorMA(r.viewOrigin, 8, r.viewAxis[0], ent.origin);
    // Axis 1 points left, so the minus sign puts a positive damageX on the right.
    VectorMA(ent.origin, -8 * cg.damageX, r.viewAxis[1], ent.origin);
    VectorMA(ent.origin, 8 * cg.damageY, r.viewAxis[2], ent.origin);
    ent.customShader = cgLevel.media.ombrixEyeFlareShader;
    ent.shapeParams[3] = cg.damageValue * 3 * fade;   // the sprite's radius
    ent.shaderRGBA[0] = byte(int(180 * fade));
    ent.shaderRGBA[1] = byte(int(50 * fade));
    ent.shaderRGBA[2] = byte(int(50 * fade));
    ent.shaderRGBA[3] = 255;
    cgi_AddSceneEntity(&ent);
}

// Keeps the last camera view on after the cinematic ends, until the bars have settled and the
// player is no longer locked. It has to run before ChooseView, which reads cameraViewHeld.
void CameraBookkeeping() {
    const int active = in_camera;
    if (active)
        cameraViewHeld = 1;
    else if (cameraViewHeld && !CG_CameraBarsAnimating() && !playerLocked) {
        cameraViewHeld = 0;
        savedViewValid = 0;
    }
    if (active != lastCameraActive || cameraViewHeld != lastCameraHeld || playerLocked != lastPlayerLocked) {
        cgi_AssignCvar("cg_cameraActive", active || cameraViewHeld ? "1" : "0");
        lastCameraActive = active;
        lastCameraHeld = cameraViewHeld;
        lastPlayerLocked = playerLocked;
    }
}

void SaveView() {
    VectorCopy(cg.refdef.viewOrigin, savedViewOrigin);
    memcpy(savedViewAxis, cg.refdef.viewAxis, sizeof savedViewAxis);
    savedFovX = cg.refdef.fovX;
    savedFovY = cg.refdef.fovY;
    savedViewValid = 1;
}

void RestoreView() {
    VectorCopy(savedViewOrigin, cg.refdef.viewOrigin);
    memcpy(cg.refdef.viewAxis, savedViewAxis, sizeof savedViewAxis);
    cg.refdef.fovX = savedFovX;
    cg.refdef.fovY = savedFovY;
}

// Picks one of three views: the running camera, its last picture while that is held, or the
// player's own. The first two keep cg.refdef from frame to frame; the third builds it anew.
void ChooseView() {
    if (in_camera) {
        // This branch does not zero cg.refdef, so the flags CalcPlayerView sets for hyperspace
        // would otherwise stay on from an earlier frame.
        cg.refdef.renderFlags &= ~5;
        CG_UpdateCamera();
        CG_ComputeViewRect();
        SaveView();
    } else if (cameraViewHeld && savedViewValid) {
        cg.refdef.renderFlags &= ~5;
        CG_ComputeViewRect();
        RestoreView();
        if (CG_CameraBarsAnimating())
            CG_UpdateCameraBars();
        CG_UpdateFade();
    } else {
        CG_UpdateFade();
        // Zeroing also wipes the rectangle, so CG_ComputeViewRect must follow before
        // CalcPlayerView. cg.refdefViewAngles lies outside the refdef and survives.
        memset(&cg.refdef, 0, sizeof cg.refdef);
        CG_ComputeViewRect();
        CalcPlayerView();
    }
}

void AddTestModel() {
    if (!cg.testModelEntity.model)
        return;
    // A test gun is put at the eye anew each frame and follows the view; a plain test model stays
    // where the command placed it.
    if (cg.testGun) {
        VectorCopy(cg.refdef.viewOrigin, cg.testModelEntity.origin);
        memcpy(cg.testModelEntity.axis, cg.refdef.viewAxis, sizeof cg.testModelEntity.axis);
        VectorMA(cg.testModelEntity.origin, cg_gunX.value, cg.refdef.viewAxis[0], cg.testModelEntity.origin);
        VectorMA(cg.testModelEntity.origin, cg_gunY.value, cg.refdef.viewAxis[1], cg.testModelEntity.origin);
        VectorMA(cg.testModelEntity.origin, cg_gunZ.value, cg.refdef.viewAxis[2], cg.testModelEntity.origin);
    }
    cgi_AddSceneEntity(&cg.testModelEntity);
}

void StartViewSound(int sound, int channel) { cgi_StartSound(cg.refdef.viewOrigin, ENTITYNUM_WORLD, channel, sound); }

} // namespace

// At angles 0 0 0 this gives forward 1 0 0, left 0 1 0 and up 0 0 1.
void CG_AnglesToAxis(const vec3_t angles, vec3_t axis[3]) {
    vec3_t right;
    AngleVectors(angles, axis[0], right, axis[2]);
    VectorScale(right, -1, axis[1]);   // the axis keeps left, not right
}

void CG_RunFrameEffects(int stereoView) {
    if (stereoView != 2) {
        cg.frametime = cg.time - cg.oldTime;
        cg.oldTime = cg.time;
        // A hitch of 400 ms moves the effects by 100 only, and time running backwards moves them
        // by none.
        cg.frametime = cg.frametime < 0 ? 0 : cg.frametime > 100 ? 100 : cg.frametime;
        FX_RunEffects(cg.frametime);
        return;
    }
    // The second eye shows the moment the first eye already moved the effects to: they are drawn
    // again, not moved again.
    const int elapsed = cg.frametime;
    cg.frametime = 0;
    FX_RunEffects(0);
    // The real frame time is put back for whatever the second eye's frame still reads it for.
    cg.frametime = elapsed;
}

// The order matters: snapshots feed the prediction, the prediction feeds the view, and the
// entities, the weapon and the listener are placed by the finished view.
void CG_RenderFrame(int serverTime, int stereoView) {
    cg.time = serverTime;
    CG_CollectSolidEntities();
    CG_RefreshCvars();

    if (cg.loadingText[0]) {
        CG_DrawLoadingScreen();
        return;
    }
    cgi_ClearLoopSounds();
    cgi_EmptyScene();
    CG_ProcessSnapshots();
    if (!cg.snap) {
        CG_DrawLoadingScreen();
        return;
    }

    // The field of view here is still that of the frame before, as ChooseView has not run yet: 75
    // degrees gives 1, 15 gives 0.2.
    cgi_SetUserCommandValues(cg.weaponSelect, cg.refdef.fovY / 75.0f);
    cg.frameCount++;
    CG_PredictLocalPlayer();
    // Death forces third person. This must be settled before ChooseView, since the view offsets,
    // the field of view and the gun all depend on it.
    cg.renderingThirdPerson = cg_thirdPerson.integer || cg.snap->ps.stats[STAT_HEALTH] <= 0;

    CameraBookkeeping();
    ChooseView();

    cgi_RefreshAmbientSet(CG_ConfigString(CS_AMBIENT_SET), cg.refdef.viewOrigin);
    if (!cg.renderingThirdPerson)
        DamageFlash();
    if (!cg.hyperspace) {
        CG_AddPacketEntities();
        CG_AddMarks();
        CG_AddLocalEntities();
    }
    if (!in_camera && !pano.integer)
        CG_DrawFirstPersonWeapon(&cg.predictedPlayerState);
    AddTestModel();

    // Set only now because ChooseView may have zeroed the whole refdef.
    cg.refdef.time = cg.time;
    memcpy(cg.refdef.areaMask, cg.snap->areamask, sizeof cg.refdef.areaMask);
    cgi_SetListener(cg.snap->ps.clientNum, cg.refdef.viewOrigin, cg.refdef.viewAxis, 0);

    CG_RunFrameEffects(stereoView);

    if (pano.integer) {
        const int shots = panoNumShots.integer ? panoNumShots.integer : 1;   // a shot count of 0 would divide by 0
        // Turns the view by one share of the circle per shot: shot 2 of 8 looks at yaw -90.
        VectorSet(cg.refdefViewAngles, 0, float(-360 * pano.integer / shots), 0);
        CG_AnglesToAxis(cg.refdefViewAngles, cg.refdef.viewAxis);
        cg.levelShot = 1;
        CG_DrawActive(stereoView);
        cg.levelShot = 0;
    } else {
        CG_DrawActive(stereoView);
    }
}

void CG_ComputeViewRect() {
    int size;
    if (cg.snap && cg.snap->ps.pm_type == PM_HIDDEN) {
        size = 100;
    } else {
        size = cg_viewsize.integer;
        if (size < 30) {
            cgi_AssignCvar("cg_viewsize", "30");
            size = 30;
        } else if (size > 100) {
            cgi_AssignCvar("cg_viewsize", "100");
            size = 100;
        }
    }
    const glConfig &gl = cgLevel.glconfig;
    // Clearing the lowest bit keeps the sizes even: 33 percent of 640 is 211 and becomes 210. An
    // out of range cg_viewsize was already written back to the cvar above.
    cg.refdef.width = int(double(gl.vidWidth) * size * 0.01) & ~1;
    cg.refdef.height = int(double(gl.vidHeight) * size * 0.01) & ~1;
    // A picture wider than 4:3 is narrowed and then centred: 1920 by 1080 becomes 1440 wide with
    // 240 free on each side.
    if (cg_forceAspect.integer && 3 * cg.refdef.width > 4 * cg.refdef.height)
        cg.refdef.width = (4 * cg.refdef.height / 3) & ~1;
    cg.refdef.x = int(float(gl.vidWidth - cg.refdef.width) * 0.5f);
    cg.refdef.y = int(float(gl.vidHeight - cg.refdef.height) * 0.5f);
}

int CG_ComputeFov() {
    float fov;
    if (cg.predictedPlayerState.pm_type == PM_HIDDEN) {
        fov = 80;
    } else {
        fov = cg_fov.value;
        fov = fov < 1 ? 1 : fov > 160 ? 160 : fov;
    }
    if (!cg.zoomed || cg.renderingThirdPerson) {
        // For 100 ms after zoomTime the view widens from the zoomed field to the normal one: from
        // 20 to 80 it is at 50 after 50 ms.
        const float f = float(cg.time - cg.zoomTime) / 100.0f;
        if (f <= 1)
            fov = zoomFov + f * (fov - zoomFov);
    } else if (cg.zoomLocked) {
        fov = zoomFov;
    } else {
        const float v = cg_fov.value;
        // The zoom jumps in by 30 percent of the way to 5 degrees and covers the rest steadily.
        // From 80 it starts at 57.5, is at 27.5 after 600 ms and reaches 5 after 1050.
        zoomFov = v - (v - 5) * (0.3f + float(cg.time - cg.zoomTime) / 1500.0f);
        if (zoomFov < 5) {
            zoomFov = 5;
        } else if (zoomFov > v) {
            zoomFov = v;
        } else if (cg.time > zoomSoundTime) {
            // The loop sound repeats every 300 ms while the field is still narrowing and stops at
            // the limit.
            cgi_StartSound(cg.refdef.viewOrigin, ENTITYNUM_WORLD, 1, cgLevel.media.zoomLoopSound);
            zoomSoundTime = cg.time + 300;
        }
        fov = zoomFov;
    }
    CG_SetFovFromHorizontal(fov);
    return 0;
}

// Derives the vertical field from the picture's shape, so pixels stay square: 90 degrees across
// 640 by 480 gives about 73.7 upright. The rectangle must be set first.
void CG_SetFovFromHorizontal(float fovX) {
    const float x = float(cg.refdef.width) / tanf(fovX / 360.0f * PI_F);
    cg.refdef.fovX = fovX;
    cg.refdef.fovY = atan2f(float(cg.refdef.height), x) * 360.0f / PI_F;
}

// The first press starts the zoom, its release locks it through CG_ZoomUp_f, and the next press
// ends it. A press while the zoom is on but not locked changes nothing.
void CG_ZoomDown_f() {
    if (cl_paused.integer || in_camera)
        return;
    if (cg.weaponSelect == WP_ARDANO_GUN) {
        // With this weapon a zoom is dropped without the end sound and without restarting
        // zoomTime.
        cg.zoomed = 0;
        cg.zoomLocked = 0;
    } else if (!cg.zoomed) {
        cg.zoomed = 1;
        cg.zoomLocked = 0;
        zoomFov = cg_fov.value;
        cg.zoomTime = cg.time;
        StartViewSound(cgLevel.media.zoomStartSound, 0);
    } else if (cg.zoomLocked) {
        cg.zoomed = 0;
        cg.zoomTime = cg.time;
        StartViewSound(cgLevel.media.zoomEndSound, 0);
    }
}

void CG_ZoomUp_f() {
    if (cl_paused.integer || in_camera)
        return;
    // The release after the press that ended the zoom finds zoomed at 0 and locks nothing.
    if (cg.zoomed)
        cg.zoomLocked = 1;
}

void CG_TestModel_f() {
    // Cleared before the arguments are looked at, so the command without a name removes the test
    // model.
    memset(&cg.testModelEntity, 0, sizeof cg.testModelEntity);
    if (cgi_ArgCount() < 2)
        return;
    Q_strncpyz(cg.testModelName, CG_CommandArgument(1), sizeof cg.testModelName);
    cg.testModelEntity.model = cgi_LoadModel(cg.testModelName);
    if (cgi_ArgCount() == 3) {
        cg.testModelEntity.backLerp = float(atof(CG_CommandArgument(2)));
        cg.testModelEntity.frame = 1;
        cg.testModelEntity.oldFrame = 0;
    }
    if (!cg.testModelEntity.model) {
        CG_PrintMessage("Can't register model\n");
        return;
    }
    VectorMA(cg.refdef.viewOrigin, 100, cg.refdef.viewAxis[0], cg.testModelEntity.origin);
    // Turned half round from the view's yaw, so the model faces the viewer from 100 units away.
    const vec3_t angles = { 0, 180 + cg.refdefViewAngles[1], 0 };
    CG_AnglesToAxis(angles, cg.testModelEntity.axis);
    cg.testGun = 0;
}

void CG_TestGun_f() {
    CG_TestModel_f();
    // Set after the call, because CG_TestModel_f clears both testGun and the entity's flags.
    cg.testGun = 1;
    cg.testModelEntity.renderFlags = 13;
}

// Appends the current view as an entity text block. Coordinates lose their fraction, so -12.7 is
// written as -12, and the field of view is the cvar's, not the zoomed one.
void CG_WriteCamera_f() {
    cameraCount++;
    const char *arg = CG_CommandArgument(1);
    char name[MAX_QPATH];
    Q_strncpyz(name, arg[0] ? arg : "nameme!", sizeof name);
    CG_PrintMessage("Camera #%d ('%s') written to: ", cameraCount, name);
    char text[1024];
    snprintf(text, sizeof text,
             "//entity %d\n{\n\"classname\"\t\"ref_tag\"\n\"targetname\"\t\"%s\"\n\"origin\" \"%i %i %i\"\n"
             "\"angles\" \"%i %i %i\"\n\"fov\" \"%i\"\n}\n",
             cameraCount, name, int(cg.refdef.viewOrigin[0]), int(cg.refdef.viewOrigin[1]),
             int(cg.refdef.viewOrigin[2]), int(cg.refdefViewAngles[0]), int(cg.refdefViewAngles[1]),
             int(cg.refdefViewAngles[2]), cg_fov.integer);
    gameImports.AppendCameraText(text);
}

// Still returns the last zoom value after the zoom has ended; cg.zoomed tells whether it applies.
float CG_ZoomFov() { return zoomFov; }
