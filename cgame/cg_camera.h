// cgame/cg_camera.h — the cinematic camera: the operations scripts drive it with, and its record.
// The frame's side of it (update, bars, fade, shake, enable and disable commands) is declared
// with the other client-game services in cg_local.h.
#pragma once
#include "cgame/cg_local.h"

// Camera state flags.
enum {
    CAM_MOVING = 0x1,
    CAM_PANNING = 0x2,
    CAM_ZOOMING = 0x4,
    CAM_BARS = 0x8,
    CAM_FADING = 0x10,
    CAM_FOLLOWING = 0x20,
    CAM_TRACKING = 0x40,
    CAM_PATH = 0x80,
};
enum { CAM_NO_WAYPOINT = ENTITYNUM_MAX_NORMAL, CAM_MAX_SUBJECTS = 16 };

struct cameraState_t {
    vec3_t origin, angles;
    vec3_t destination;
    vec3_t panDeltas;
    float moveDuration, moveStartTime;
    float fov, zoomTargetFov;
    float zoomDuration, zoomStartTime;
    float panStartTime, panDuration;
    char followGroup[64];
    vec3_t groupCentre;
    float groupMovement;   // squared centre displacement x 100 / frame time
    float followSpeed;
    int followLerp;
    float distance;
    int distanceLerp;
    int waypoint;
    vec3_t waypointOrigin;
    vec3_t trackDirection;
    float trackSpeed, trackDefaultSpeed;
    float trackLerp;
    int nextWaypointCheck;
    float barAlpha, barAlphaStart, barAlphaTarget;
    float barStartTime;
    float barHeightStart, barHeightTarget, barHeight;
    vec4_t fadeColour, fadeStartColour, fadeTargetColour;
    float fadeStartTime, fadeDuration;
    int flags;
    float shakeIntensity;
    int shakeDuration, shakeStartTime;
    char pathName[64];
    int pathFrame, nextPathTime;
    int pathFile;   // the server game's id of the loaded path-animation file, 0 when none
};
extern cameraState_t camera;   // its active flag is in_camera

// The operations scripts drive the camera with are in cg_game.h.
void CG_CameraDrawOverlays();
