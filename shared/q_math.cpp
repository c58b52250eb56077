// The vector helpers every module of the game library calls. The angle conversion works in
// double precision and rounds once, so the server game, the client game and the movement all
// see the same directions for the same angles.
#include "shared/q_math.h"

// Takes pitch, yaw and roll in degrees, in that order. Zero angles give forward (1,0,0), right
// (0,-1,0) and up (0,0,1), and a positive pitch tilts forward downwards. The angles are read in
// full before an output is written.
void AngleVectors(const vec3_t angles, vec3_t forward, vec3_t right, vec3_t up) {
    const double toRadians = M_PI * 2 / 360;
    const float sy = float(std::sin(angles[1] * toRadians)), cy = float(std::cos(angles[1] * toRadians));
    const float sp = float(std::sin(angles[0] * toRadians)), cp = float(std::cos(angles[0] * toRadians));
    const float sr = float(std::sin(angles[2] * toRadians)), cr = float(std::cos(angles[2] * toRadians));
    if (forward)
        VectorSet(forward, cp * cy, cp * sy, -sp);
    if (right)
        VectorSet(right, -sr * sp * cy + cr * sy, -sr * sp * sy - cr * cy, -sr * cp);
    if (up)
        VectorSet(up, cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp);
}

float VectorLength(const vec3_t v) { return std::sqrt(DotProduct(v, v)); }

float VectorNormalize(vec3_t v) {
    const float length = VectorLength(v);
    if (length) {
        const float inverse = 1.0f / length;
        VectorScale(v, inverse, v);
    }
    return length;
}

// The output must be a different array from both inputs, since out[0] is stored before a[0] and
// b[0] are read for the later components.
void CrossProduct(const vec3_t a, const vec3_t b, vec3_t out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float YawOfVector(const vec3_t v) {
    if (v[0] == 0 && v[1] == 0)
        return 0;
    if (v[0] == 0)
        return v[1] > 0 ? 90 : 270;
    float yaw = float(std::atan2(double(v[1]), double(v[0])) * 180 / M_PI);
    // atan2 answers in -180..180, so (1,-1) comes out as -45 and becomes 315.
    if (yaw < 0)
        yaw += 360;
    return yaw;
}

void VectorToAngles(const vec3_t v, vec3_t angles) {
    float yaw = 0, pitch;
    if (v[0] == 0 && v[1] == 0) {
        pitch = v[2] > 0 ? 90 : 270;
    } else {
        yaw = YawOfVector(v);
        pitch = float(std::atan2(double(v[2]), std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1])) * 180 / M_PI);
        if (pitch < 0)
            pitch += 360;
    }
    // The sign is flipped because AngleVectors counts downward pitch as positive: (0,0,1) gives
    // pitch -90, whose forward vector points up again.
    VectorSet(angles, -pitch, yaw, 0);
}

// From 350 to 10 the difference -340 becomes 20, so half way is 360. The result is not wrapped,
// and one turn at most is corrected.
float LerpAngle(float from, float to, float frac) {
    float d = to - from;
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return from + frac * d;
}

float AngleNormalize180(float angle) {
    // The mask wraps negative steps too: -90 is about step -16384, which masks to 49152, or 270,
    // and the next line returns -90.
    angle = float(360.0 / 65536 * (int(angle * (65536 / 360.0)) & 65535));
    return angle > 180 ? angle - 360 : angle;
}
