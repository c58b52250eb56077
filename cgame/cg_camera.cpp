// The cinematic camera: scripts hand it moves, pans, zooms, fades and shot compositions; each
// frame it runs them against cg.time and writes the view the frame then draws.
#include "cgame/cg_camera.h"
#include "cgame/cg_game.h"
#include "game/g_cgame.h"
#include "shared/q_string.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Script calls mostly just fill one shared record and set flag bits in it; CG_UpdateCamera later
// plays them out against cg.time and writes the result to cg.refdef. A timed pan, move or zoom
// leaves its starting value in the record until it ends, so each frame is worked out afresh from
// start, change and elapsed time. Within a frame a path step comes first, then zoom, pan and move,
// then following and tracking where no pan or move is running, and last bars, fade and shake.
// cam_enable must seed the record from the current view before the other calls build on it.
cameraState_t camera;

namespace {

// fmodf keeps the sign of its input, so negative results are lifted by one turn: -30 stays -30 and
// becomes 330, while 370 becomes 10.
float Wrap360(float a) {
    a = fmodf(a, 360);
    return a < 0 ? a + 360 : a;
}

// Gives the signed short way round, above -180 and up to 180: 270 becomes -90 and 180 stays 180.
float Wrap180(float a) {
    a = Wrap360(a);
    return a > 180 ? a - 360 : a;
}

float Distance(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return sqrtf(DotProduct(d, d));
}

// The player stops and lets everything pass while the camera has the view.
void SetPlayerContents(int contents, bool stop) {
    if (!gameEntities || !gameEntities[0].client)
        return;
    // Velocity is cleared only on the way in; leaving the camera restores the contents and keeps
    // whatever velocity the player has.
    if (stop)
        VectorClear(gameEntities[0].client->ps.velocity);
    gameEntities[0].contents = contents;
}

void StopFollowing() {
    camera.flags &= ~CAM_FOLLOWING;
    camera.followGroup[0] = 0;
}

// CAM_NO_WAYPOINT equals ENTITYNUM_MAX_NORMAL, which the range test in CheckWaypoint rejects, so a
// stale number can't index gameEntities.
void StopTracking() {
    camera.flags &= ~CAM_TRACKING;
    camera.waypoint = CAM_NO_WAYPOINT;
}

// wp must point into gameEntities, because its index is taken by pointer difference. The origin is
// copied once, so a waypoint that moves later does not drag the track with it.
void TrackWaypoint(const gentity *wp) {
    camera.waypoint = int(wp - gameEntities);
    VectorCopy(wp->currentOrigin, camera.waypointOrigin);
}

void ApplyFov(float fov) { CG_SetFovFromHorizontal(fov); }

// Turns each frame of the path file into an ordinary pan and move of PATH_ANIM_STEP_MSEC, which
// CG_UpdateCamera then interpolates. It must run before those blocks: renewing the start times
// here keeps them from seeing the old step as expired and dropping their flags.
void PathStep() {
    const pathAnimFile_t *file = G_PathAnimFile(camera.pathFile);
    if (cg.time < camera.nextPathTime || !file)
        return;
    const bool following = camera.flags & CAM_FOLLOWING;
    // A file with no frames ends here, before frames is indexed.
    if (camera.pathFrame >= file->numFrames) {
        camera.flags &= ~CAM_PATH;
        return;
    }
    if (camera.pathFrame >= 1) {
        if (!following)
            VectorCopy(camera.panDeltas, camera.angles);
        // The last step's end point becomes the new base, so the deltas chain without a gap even
        // when the frame that would have completed the move never came.
        VectorCopy(camera.destination, camera.origin);
    }
    const pathAnimFrame_t &f = file->frames[camera.pathFrame];
    if (!following) {
        VectorCopy(f.angleDelta, camera.panDeltas);
        camera.panStartTime = float(cg.time);
        camera.panDuration = PATH_ANIM_STEP_MSEC;
    }
    VectorAdd(camera.origin, f.originDelta, camera.destination);
    camera.moveStartTime = float(cg.time);
    camera.moveDuration = PATH_ANIM_STEP_MSEC;
    // CAM_PATH goes as soon as the last frame has been started; its pan and move run out on their
    // own in CG_UpdateCamera.
    if (++camera.pathFrame >= file->numFrames)
        camera.flags &= ~CAM_PATH;
    else
        camera.nextPathTime = cg.time + PATH_ANIM_STEP_MSEC;
}

// Shot composition: turn towards the centre of the camera group.
void FollowStep() {
    vec3_t points[CAM_MAX_SUBJECTS];
    int count = 0, found = 0;
    const int numEntities = gameEntities ? gameExports.num_entities : 0;
    for (int i = 0; i < numEntities; i++) {
        const gentity *e = &gameEntities[i];
        if (!e->isUsed || !e->cameraGroup || strcmp(e->cameraGroup, camera.followGroup) != 0)
            continue;
        // found counts beyond the array while count stops at its size: with 20 members the centre
        // comes from the first 16, and the message below reports the excess.
        found++;
        if (count == CAM_MAX_SUBJECTS)
            continue;
        float *p = points[count++];
        if (e->state.pos.trType == TRJ_STILL_LERP)
            VectorCopy(cg_entities[i].lerpOrigin, p);
        else
            VectorCopy(e->currentOrigin, p);
        // Characters are aimed at by eye height, not by the origin of their body.
        if (e->client)
            p[2] += float(e->client->ps.viewheight);
    }
    if (found > CAM_MAX_SUBJECTS)
        gameImports.PrintMessage("^1ERROR: Too many subjects in shot composition %s", camera.followGroup);
    // This also guards the division by count below. The old centre and angles stay, and following
    // remains on, so the group is looked up again next frame.
    if (!count) {
        gameImports.PrintMessage("^1ERROR: Camera Focus unable to locate cameragroup: %s\n", camera.followGroup);
        return;
    }
    vec3_t centre = { 0, 0, 0 };
    for (int i = 0; i < count; i++)
        VectorAdd(centre, points[i], centre);
    VectorScale(centre, 1.0f / float(count), centre);
    vec3_t moved;
    // The displacement is squared, so its direction drops out: 2 units in a 50 ms frame give 4 *
    // 100 / 50 = 8. KeepDistance reads this to tell whether the group is on the move.
    VectorSubtract(camera.groupCentre, centre, moved);
    // A frame without elapsed time has no movement to measure; dividing by it would give infinity.
    camera.groupMovement = cg.frametime > 0 ? DotProduct(moved, moved) * 100 / float(cg.frametime) : 0;
    VectorCopy(centre, camera.groupCentre);

    vec3_t toCentre, wanted;
    // The view origin is used because a running move has already written its interpolated position
    // there, while camera.origin still holds the start of the move.
    VectorSubtract(centre, cg.refdef.viewOrigin, toCentre);
    VectorToAngles(toCentre, wanted);
    // The first frame without lerp cuts straight to the group. The jump from the previous centre
    // is no real movement, so it is zeroed, and later frames turn smoothly.
    if (!camera.followLerp) {
        camera.followLerp = 1;
        camera.groupMovement = 0;
        VectorCopy(wanted, camera.angles);
        return;
    }
    // At speed 100 the turn closes the whole gap in 100 ms steps and half of it in 50 ms ones.
    // Wrap180 makes it take the short way: from 350 to 10 is +20, not -340.
    const float fraction = (float(cg.frametime) / 100) * (camera.followSpeed / 100);
    for (int k = 0; k < 3; k++)
        camera.angles[k] += Wrap180(wanted[k] - camera.angles[k]) * fraction;
}

// Runs at most once per 100 ms. On coming within 16 units of the waypoint it fires that waypoint's
// targets, then either ends the track or switches to the next waypoint and takes over its
// settings.
void CheckWaypoint() {
    if (cg.time < camera.nextWaypointCheck)
        return;
    camera.nextWaypointCheck = cg.time + 100;
    if (camera.waypoint < 0 || camera.waypoint >= ENTITYNUM_MAX_NORMAL ||
        Distance(camera.origin, camera.waypointOrigin) >= 16)
        return;
    gentity *wp = &gameEntities[camera.waypoint];
    G_FireTargets(wp, wp);
    // A waypoint without a target is the end of the track; its targets have been offered for
    // firing before tracking stops.
    if (!wp->target) {
        StopTracking();
        return;
    }
    gentity *next = G_FindByField(nullptr, &gentity::targetname, wp->target);
    if (!next)
        return;
    // The next waypoint may override the settings: a negative radius drops the distance rule and
    // restores the default speed, a positive one sets a new distance, and zero leaves things
    // alone. Speed is tested second and so has the last word.
    if (next->radius < 0) {
        camera.distance = 0;
        camera.trackSpeed = camera.trackDefaultSpeed;
    } else if (next->radius > 0) {
        camera.distance = next->radius;
    }
    // Waypoint speeds are per second and trackSpeed is per 100 ms, so a speed of 50 is stored as
    // 5.
    if (next->speed < 0)
        camera.trackSpeed = camera.trackDefaultSpeed;
    else if (next->speed > 0)
        camera.trackSpeed = next->speed / 10;
    camera.flags |= CAM_TRACKING;
    TrackWaypoint(next);
}

// Keeps the wanted distance from the group by speeding up or backing off along the track.
void KeepDistance(const vec3_t dir) {
    // Without lerp the camera is first placed on the line from the group through its present
    // position: a group at 0, a camera 400 units away and a distance of 300 put it at 300.
    if (!camera.distanceLerp) {
        vec3_t away;
        VectorSubtract(camera.origin, camera.groupCentre, away);
        VectorNormalize(away);
        VectorMA(camera.groupCentre, camera.distance, away, camera.origin);
        camera.distanceLerp = 1;
        return;
    }
    // With the group all but still, the current speed is kept.
    if (camera.groupMovement <= 0.05f)
        return;
    vec3_t toCentre;
    VectorSubtract(camera.groupCentre, camera.origin, toCentre);
    const float s = VectorNormalize(toCentre);
    // The sign of d tells whether the track leads towards the group or away from it. At 500 units
    // with 300 wanted, the speed aimed for is 200 when it leads closer and -200 when it leads
    // away; at a right angle it is 0, as travel would not close the gap.
    const float d = DotProduct(dir, toCentre);
    float wanted = 0;
    if (s > camera.distance)
        wanted = d > 0 ? s - camera.distance : d < 0 ? -(s - camera.distance) : 0;
    else if (s < camera.distance)
        wanted = d > 0 ? -(camera.distance - s) : d < 0 ? camera.distance - s : 0;
    // Speed changes by at most 10 per 100 ms, so a 50 ms frame allows 5. Inside one step it lands
    // exactly on the wanted value, which stops it swinging around it.
    const float step = 10 * float(cg.frametime) / 100;
    if (fabsf(wanted - camera.trackSpeed) < step)
        camera.trackSpeed = wanted;
    else
        camera.trackSpeed += wanted > camera.trackSpeed ? step : -step;
}

void TrackStep() {
    CheckWaypoint();
    // CheckWaypoint may just have ended the track, and then there is nothing left to steer
    // towards.
    if (!(camera.flags & CAM_TRACKING))
        return;
    vec3_t dir;
    VectorSubtract(camera.waypointOrigin, camera.origin, dir);
    VectorNormalize(dir);
    // The distance rule needs following as well, since FollowStep is what keeps groupCentre and
    // groupMovement up to date.
    if (camera.distance && (camera.flags & CAM_FOLLOWING)) {
        // Read before the call, because KeepDistance sets distanceLerp. On the frame of the snap
        // the track adds no movement, so the camera rests exactly at the distance asked for.
        const bool snapped = !camera.distanceLerp;
        KeepDistance(dir);
        if (snapped)
            return;
    }
    const float ft = float(cg.frametime);
    // The heading bends gradually: a 50 ms frame takes half the old direction and half the new,
    // which rounds the corners at waypoints. Blending shortens the vector, so it is normalised
    // before it scales the step.
    for (int k = 0; k < 3; k++)
        camera.trackDirection[k] = camera.trackDirection[k] * (100 - ft) / 100 + dir[k] * ft / 100;
    VectorNormalize(camera.trackDirection);
    VectorMA(camera.origin, ft * camera.trackSpeed / 100, camera.trackDirection, camera.origin);
}

// Gives -1 to 1 inclusive. The mask keeps 15 bits so the range holds where rand returns larger
// numbers.
float Crandom() { return (float(rand() & 0x7fff) / 32767 - 0.5f) * 2; }

void FillRect(float x, float y, float w, float h, const float *colour) {
    cgi_SetDrawColor(colour);
    cgi_DrawPic(x, y, w, h, 0, 0, 0, 0, cgLevel.media.whiteShader);
    cgi_SetDrawColor(nullptr);
}

} // namespace

// vmMain 5: the camera's place while it runs the view.
int CG_CameraOrigin(vec3_t out) {
    if (!in_camera)
        return 0;
    VectorCopy(camera.origin, out);
    return 1;
}

// The zero fov this leaves is replaced by 90 in CG_UpdateCamera.
void CG_ClearCameraState() {
    memset(&camera, 0, sizeof camera);
    in_camera = 0;
}

void cam_enable() {
    // The bar height below is a tenth of the view height, so the view rectangle has to be known
    // first; 480 lines give bars of 48.
    if (cg.refdef.height == 0)
        CG_ComputeViewRect();
    camera.fov = camera.zoomTargetFov = 90;
    camera.flags |= CAM_BARS;
    camera.barAlpha = camera.barAlphaStart = 0;
    camera.barAlphaTarget = 1;
    camera.barStartTime = float(cg.time);
    camera.barHeightStart = camera.barHeight = 0;
    camera.barHeightTarget = float(cg.refdef.height / 10);
    // Starting from the view as it stands avoids a jump before the first scripted move.
    VectorCopy(cg.refdef.viewOrigin, camera.origin);
    VectorCopy(cg.refdefViewAngles, camera.angles);
    camera.nextPathTime = 0;
    in_camera = 1;
    SetPlayerContents(0, true);
}

void CG_CameraEnable_f() { cam_enable(); }

// The bars are set to retract from full size after the view is handed back, so CAM_BARS outlives
// in_camera.
void CG_CameraDisable() {
    in_camera = 0;
    camera.flags |= CAM_BARS;
    camera.barStartTime = float(cg.time);
    camera.barAlpha = camera.barAlphaStart = 1;
    camera.barAlphaTarget = 0;
    camera.barHeightStart = float(cg.refdef.height / 10);
    camera.barHeightTarget = 0;
    SetPlayerContents(MASK_PLAYERSOLID, false);
    gameImports.QueueServerCommand(0, "cts");
}

void CG_CameraDisable_f() {
    CG_CameraDisable();
    camera.flags &= ~CAM_FADING;
    for (int k = 0; k < 4; k++)
        camera.fadeColour[k] = camera.fadeStartColour[k] = camera.fadeTargetColour[k] = 0;
    playerLocked = 0;
}

// A path and a track also write the camera's origin, so both are stopped first. Durations are in
// milliseconds, like cg.time.
void CG_CameraMove(const vec3_t destination, float duration) {
    camera.flags &= ~CAM_PATH;
    StopTracking();
    camera.distance = 0;
    // Zero is a cut, and also avoids dividing by it later. The view is written too, so the cut
    // already holds before the next update.
    if (duration == 0) {
        camera.flags &= ~CAM_MOVING;
        VectorCopy(destination, camera.origin);
        VectorCopy(destination, cg.refdef.viewOrigin);
        return;
    }
    camera.flags |= CAM_MOVING;
    VectorCopy(destination, camera.destination);
    camera.moveDuration = duration;
    camera.moveStartTime = float(cg.time);
}

// The caller's angles are wrapped to 0..360 in place when the pan takes time.
void CG_CameraPan(vec3_t angles, const vec3_t direction, float duration) {
    StopFollowing();
    camera.distance = 0;
    if (duration == 0) {
        VectorCopy(angles, camera.angles);
        VectorCopy(angles, cg.refdefViewAngles);
        camera.flags &= ~CAM_PANNING;
        return;
    }
    for (int k = 0; k < 3; k++) {
        angles[k] = Wrap360(angles[k]);
        const float diff = Wrap360(angles[k] - camera.angles[k]);
        // The two ways round to the same angle: from 350 to 10, diff is 20 and alt is -340.
        // Direction 0 takes the shorter, a negative one -340 and a positive one 20. At exactly 180
        // the shorter-way test picks alt, -180.
        const float alt = diff < 0 ? diff + 360 : diff - 360;
        float delta;
        if (direction[k] == 0)
            delta = fabsf(diff) < fabsf(alt) ? diff : alt;
        else if (direction[k] < 0)
            delta = diff < 0 ? diff : diff > 0 ? alt : 0;
        else
            delta = diff > 0 ? diff : diff < 0 ? alt : 0;
        camera.panDeltas[k] = delta;
    }
    camera.panDuration = duration;
    camera.panStartTime = float(cg.time);
    camera.flags |= CAM_PANNING;
}

void CG_CameraZoom(float fov, float duration) {
    if (duration == 0) {
        camera.fov = fov;
        return;
    }
    // camera.fov is left alone as the starting value until the zoom has ended.
    camera.zoomTargetFov = fov;
    camera.zoomDuration = duration;
    camera.zoomStartTime = float(cg.time);
    camera.flags |= CAM_ZOOMING;
}

void CG_CameraRoll(float angle, float duration) {
    if (duration == 0) {
        camera.angles[2] = angle;
        return;
    }
    // A roll is a pan with only its third delta set, so it replaces the deltas and timing of any
    // earlier pan. It does not end following, which merely waits until the roll is over.
    VectorSet(camera.panDeltas, 0, 0, Wrap180(angle - camera.angles[2]));
    camera.panDuration = duration;
    camera.panStartTime = float(cg.time);
    camera.flags |= CAM_PANNING;
}

void CG_CameraFollow(const char *group, float speed, float lerp) {
    StopFollowing();
    if (!group || !group[0] || Q_stricmp(group, "none") == 0)
        return;
    // A running pan would keep FollowStep from being called.
    camera.flags &= ~CAM_PANNING;
    camera.flags |= CAM_FOLLOWING;
    Q_strncpyz(camera.followGroup, group, sizeof camera.followGroup);
    camera.followSpeed = speed != 0 ? speed : 100;
    camera.followLerp = lerp != 0;
}

void CG_CameraTrack(const char *waypointName, float speed, float lerp) {
    StopTracking();
    if (!waypointName || Q_stricmp(waypointName, "none") == 0)
        return;
    gentity *wp = gameEntities ? G_FindByField(nullptr, &gentity::targetname, waypointName) : nullptr;
    if (!wp) {
        gameImports.PrintMessage("^1ERROR: %s camera track target not found\n", waypointName);
        return;
    }
    // A running move would keep TrackStep from being called.
    camera.flags &= ~CAM_MOVING;
    camera.flags |= CAM_TRACKING;
    TrackWaypoint(wp);
    camera.trackSpeed = speed;
    camera.trackDefaultSpeed = speed / 10;
    camera.nextWaypointCheck = cg.time;
    // Without lerp the camera jumps onto the waypoint and faces the next one, or keeps the
    // direction of the jump when there is none. With lerp it travels to the waypoint from where it
    // stands.
    if (lerp == 0) {
        camera.trackLerp = 0;
        vec3_t jump;
        VectorSubtract(wp->currentOrigin, camera.origin, jump);
        VectorCopy(wp->currentOrigin, camera.origin);
        const gentity *next = G_FindByField(nullptr, &gentity::targetname, wp->target);
        if (next)
            VectorSubtract(next->currentOrigin, camera.origin, camera.trackDirection);
        else
            VectorCopy(jump, camera.trackDirection);
    } else {
        camera.trackLerp = 1;
        VectorSubtract(wp->currentOrigin, camera.origin, camera.trackDirection);
    }
    VectorNormalize(camera.trackDirection);
}

// Takes effect only while both tracking and following are on. A lerp of 0 lets KeepDistance snap
// once before it starts adjusting speed.
void CG_CameraDistance(float distance, float lerp) {
    camera.distance = distance;
    camera.distanceLerp = lerp != 0;
}

void CG_CameraFade(const vec4_t start, const vec4_t target, float duration) {
    // The target colour stays in fadeColour, so a non-zero alpha keeps covering the view until
    // another fade changes it.
    if (duration == 0) {
        camera.flags &= ~CAM_FADING;
        camera.fadeDuration = 0;
        for (int k = 0; k < 4; k++)
            camera.fadeStartColour[k] = camera.fadeColour[k] = target[k];
        return;
    }
    for (int k = 0; k < 4; k++) {
        camera.fadeStartColour[k] = start[k];
        camera.fadeTargetColour[k] = target[k];
    }
    camera.fadeDuration = duration;
    camera.fadeStartTime = float(cg.time);
    camera.flags |= CAM_FADING;
}

void CG_CameraShake(float intensity, int duration) {
    camera.shakeIntensity = intensity > 16 ? 16 : intensity;
    camera.shakeDuration = duration;
    camera.shakeStartTime = cg.time;
}

void CG_CameraPlayPathAnim(const char *name) {
    StopFollowing();
    StopTracking();
    camera.flags |= CAM_MOVING | CAM_PANNING;
    camera.pathFile = G_OpenPathAnimFile(name);
    if (!camera.pathFile) {
        G_PrintToConsole("^1TRUV camera playback failed\n");
        return;
    }
    camera.flags |= CAM_PATH;
    Q_strncpyz(camera.pathName, name, sizeof camera.pathName);
    camera.pathFrame = 0;
    camera.nextPathTime = cg.time;
}

void CG_UpdateCamera() {
    const float now = float(cg.time);
    if (camera.flags & CAM_PATH)
        PathStep();
    if (camera.fov <= 0)
        camera.fov = 90;
    if (camera.zoomTargetFov <= 0)
        camera.zoomTargetFov = 90;

    if (!(camera.flags & CAM_ZOOMING)) {
        ApplyFov(camera.fov);
    } else if (now > camera.zoomStartTime + camera.zoomDuration) {
        camera.flags &= ~CAM_ZOOMING;
        camera.fov = camera.zoomTargetFov;
        ApplyFov(camera.fov);
    } else {
        // From 90 to 30 over 2000 ms, 500 ms in: 90 + (-60 / 2000) * 500 = 75.
        ApplyFov(camera.fov + (camera.zoomTargetFov - camera.fov) / camera.zoomDuration * (now - camera.zoomStartTime));
    }

    // Remembered before the flag can be cleared, so the frame that finishes a pan shows its exact
    // end angles and following resumes one frame later. The move below does the same for tracking.
    const bool panning = camera.flags & CAM_PANNING;
    if (panning) {
        if (now > camera.panStartTime + camera.panDuration) {
            for (int k = 0; k < 3; k++)
                camera.angles[k] = Wrap360(camera.angles[k] + camera.panDeltas[k]);
            camera.flags &= ~CAM_PANNING;
            VectorCopy(camera.angles, cg.refdefViewAngles);
        } else {
            VectorMA(camera.angles, (now - camera.panStartTime) / camera.panDuration, camera.panDeltas,
                     cg.refdefViewAngles);
        }
    }

    const bool moving = camera.flags & CAM_MOVING;
    if (moving) {
        if (now > camera.moveStartTime + camera.moveDuration) {
            camera.flags &= ~CAM_MOVING;
            VectorCopy(camera.destination, camera.origin);
            VectorCopy(camera.origin, cg.refdef.viewOrigin);
        } else {
            vec3_t way;
            VectorSubtract(camera.destination, camera.origin, way);
            VectorMA(camera.origin, (now - camera.moveStartTime) / camera.moveDuration, way, cg.refdef.viewOrigin);
        }
    }

    if (!panning) {
        if (camera.flags & CAM_FOLLOWING)
            FollowStep();
        VectorCopy(camera.angles, cg.refdefViewAngles);
    }
    // Tracking comes after following, whose fresh group centre it uses to keep its distance.
    if (!moving) {
        if (camera.flags & CAM_TRACKING)
            TrackStep();
        VectorCopy(camera.origin, cg.refdef.viewOrigin);
    }

    if (camera.flags & CAM_BARS)
        CG_UpdateCameraBars();
    CG_UpdateFade();
    // Shake touches the view alone, which is rewritten from the record each frame, so the jolts
    // never add up to a drift. The axes are built last so that they include it.
    CG_CameraShake(cg.refdef.viewOrigin, cg.refdefViewAngles);
    CG_AnglesToAxis(cg.refdefViewAngles, cg.refdef.viewAxis);
}

bool CG_CameraBarsAnimating() { return camera.flags & CAM_BARS; }

void CG_UpdateCameraBars() {
    const float elapsed = float(cg.time) - camera.barStartTime;
    if (elapsed > 1000) {
        camera.flags &= ~CAM_BARS;
        camera.barAlpha = camera.barAlphaTarget;
        camera.barHeight = camera.barHeightTarget;
        return;
    }
    // Both values run linearly over one second: 250 ms after enabling, alpha is 0.25 and a 48-line
    // bar is 12 high.
    camera.barAlpha = camera.barAlphaStart + (camera.barAlphaTarget - camera.barAlphaStart) * elapsed / 1000;
    camera.barHeight = camera.barHeightStart + (camera.barHeightTarget - camera.barHeightStart) * elapsed / 1000;
}

void CG_UpdateFade() {
    if (!(camera.flags & CAM_FADING))
        return;
    const float now = float(cg.time);
    if (now > camera.fadeStartTime + camera.fadeDuration) {
        camera.flags &= ~CAM_FADING;
        for (int k = 0; k < 4; k++)
            camera.fadeColour[k] = camera.fadeTargetColour[k];
        return;
    }
    for (int k = 0; k < 4; k++)
        camera.fadeColour[k] = camera.fadeStartColour[k] + (camera.fadeTargetColour[k] - camera.fadeStartColour[k]) /
                                                               camera.fadeDuration * (now - camera.fadeStartTime);
}

void CG_CameraShake(vec3_t origin, vec3_t angles) {
    if (camera.shakeDuration <= 0)
        return;
    const int elapsed = cg.time - camera.shakeStartTime;
    if (cg.time > camera.shakeStartTime + camera.shakeDuration) {
        camera.shakeIntensity = 0;
        camera.shakeDuration = 0;
        camera.shakeStartTime = 0;
        return;
    }
    // The shake fades as time passes, and a narrow fov slows the fading. With intensity 8, halfway
    // through, a fov of 90 gives 4 and a fov of 45 gives 6.
    const float amplitude = (1 - ((camera.fov + camera.zoomTargetFov) * 0.5f / 90) *
                                     (float(elapsed) / float(camera.shakeDuration))) *
                            camera.shakeIntensity;
    for (int k = 0; k < 3; k++)
        origin[k] += Crandom() * amplitude;
    for (int k = 0; k < 3; k++)
        angles[k] += Crandom() * amplitude;
}

void CG_CameraDrawOverlays() {
    const sceneView_t &r = cg.refdef;
    if (camera.barAlpha != 0) {
        const int height = int(camera.barHeight);
        // Stepping the bars here as well lets them advance from drawing alone, without
        // CG_UpdateCamera.
        CG_UpdateCameraBars();
        const float black[4] = { 0, 0, 0, camera.barAlpha };
        FillRect(float(r.x), float(r.y), float(r.width), float(height), black);
        FillRect(float(r.x), float(r.y + r.height - height), float(r.width), float(height), black);
    }
    // Drawn last, so a fade covers the bars too.
    if (camera.fadeColour[3] != 0)
        FillRect(float(r.x), float(r.y), float(r.width), float(r.height), camera.fadeColour);
}
