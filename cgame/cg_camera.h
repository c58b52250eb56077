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

void cam_enable();
void CG_CameraDisable();
void CG_CameraMove(const vec3_t destination, float duration);
void CG_CameraPan(vec3_t angles, const vec3_t direction, float duration);   // angles come back wrapped
void CG_CameraZoom(float fov, float duration);
void CG_CameraRoll(float angle, float duration);
void CG_CameraFollow(const char *group, float speed, float lerp);
void CG_CameraTrack(const char *waypointName, float speed, float lerp);
void CG_CameraDistance(float distance, float lerp);
void CG_CameraFade(const vec4_t start, const vec4_t target, float duration);
void CG_CameraPlayPathAnim(const char *name);
void CG_CameraShake(float intensity, int duration);
void CG_CameraDrawOverlays();
