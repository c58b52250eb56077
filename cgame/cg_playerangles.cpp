// How a drawn character turns: the legs lag behind the direction of movement, the torso follows
// the view within its limits, and the head looks at its look target, bobs while the character
// talks and stays within its range. The results are the legs axis in the world and the torso and
// head axes relative to their parents, as the drawing hangs the models on their tags.
#include "cgame/cg_local.h"
#include "game/g_cgame.h"
#include "npc/npc_services.h"

#include <cmath>
#include <cstdlib>

namespace {

enum { PITCH = 0, YAW = 1, ROLL = 2 };
enum { SWING_ALWAYS = 0, SWING_PAST_SWING_RANGE = 1, SWING_PAST_CLAMP_RANGE = 2, SWING_NEVER = 3 };

// The legs turn towards the movement direction (currentState.angles2 yaw) by these degrees.
const int movementOffsets[8] = { 0, 0, 45, 0, 0, 0, -45, 0 };

struct range_t {
    float min, max;
};

struct turnLimits_t {
    range_t legsYawSwing, legsYawClamp;
    range_t torsoYawSwing, torsoYawClamp;
    range_t torsoPitchSwing, torsoPitchClamp;
    range_t headPitch, headYaw;
    float legsSpeed, torsoSpeed;
};

turnLimits_t LimitsFor(const centity_t *cent) {
    turnLimits_t t;
    const gentity *s = cent->gent;
    if (cent->currentState.eFlags & EF_VIEW_LOCKED) {
        const clientAnimFields_t &r = BG_ClientAnimFields(s->client);
        const float hyl = float(r.headYawRangeLeft), hyr = float(r.headYawRangeRight);
        const float hpu = float(r.headPitchRangeUp), hpd = float(r.headPitchRangeDown);
        const float tyl = float(r.torsoYawRangeLeft), tyr = float(r.torsoYawRangeRight);
        t.legsYawSwing = { -tyl / 2, tyr / 2 };
        t.legsYawClamp = { -tyl, tyr };
        t.torsoYawSwing = { 0.3f * -hyl, 0.3f * hyr };
        t.torsoYawClamp = { -hyl, hyr };
        t.torsoPitchSwing = { -hpu / 2, hpd / 2 };
        t.torsoPitchClamp = { -float(r.torsoPitchRangeUp), float(r.torsoPitchRangeDown) };
        t.headPitch = { -hpu, hpd };
        t.headYaw = { -hyl, hyr };
        // While a motion path plays the body snaps to where the path turns it.
        if (s->truvNextTime && !(s->truvNextTime < cg.time))
            t.legsYawSwing = t.legsYawClamp = t.torsoYawSwing = t.torsoYawClamp = { 0, 0 };
        t.legsSpeed = s->NPC ? float(NPC_GetScriptField(s, NPCF_YAW_SPEED)) / 150 : cg_swingSpeed.value;
        // The torso turns at the NPC's turn scale, in sixths of the legs' speed.
        const float turnScale = s->NPC ? s->NPC->turnScale : 0;
        t.torsoSpeed = turnScale != 0 ? t.legsSpeed * turnScale / 6 : t.legsSpeed;
    } else {
        t.legsYawSwing = t.legsYawClamp = { -90, 90 };
        t.torsoYawSwing = { -90, 90 };
        t.torsoYawClamp = { -70, 70 };
        t.torsoPitchSwing = t.torsoPitchClamp = { -90, 90 };
        t.headPitch = { -90, 90 };
        t.headYaw = { -70, 70 };
        t.legsSpeed = t.torsoSpeed = cg_swingSpeed.value;
    }
    if (t.torsoSpeed <= 0)
        t.torsoSpeed = 0.5f;
    return t;
}

// The point the character's look target shows: its eyes, else where it is drawn or stands; the
// player in first person is looked at in the eye of the view.
bool LookTargetPoint(int target, vec3_t point) {
    if (target < 0 || target >= ENTITYNUM_MAX_NORMAL || !gameEntities || !gameEntities[target].isUsed)
        return false;
    const gentity &t = gameEntities[target];
    if (target == 0 && !cg_thirdPerson.integer) {
        VectorCopy(cg.refdef.viewOrigin, point);
    } else if (t.client) {
        VectorCopy(t.client->eyePoint, point);
    } else if (t.state.pos.trType == TRJ_STILL_LERP) {
        VectorCopy(cg_entities[target].lerpOrigin, point);
    } else {
        VectorCopy(t.currentOrigin, point);
    }
    return true;
}

void Lean(const centity_t *cent, vec3_t legs, vec3_t torso) {
    const gentity *s = cent->gent;
    const float *v = s->client->ps.velocity;
    const float speed = VectorLength(v);
    if (speed <= 0)
        return;
    // The entity record keeps no effect start time, so the sway runs on the clock alone.
    float k = speed * sinf(float(cg.time + 200) * 0.003f) * 0.4f;
    if (k > 12)
        k = 12;
    vec3_t axis[3], n;
    CG_AnglesToAxis(legs, axis);
    VectorScale(v, 1 / speed, n);
    const float side = DotProduct(axis[1], n) * k, ahead = DotProduct(axis[0], n) * k;
    legs[ROLL] -= side;
    legs[PITCH] += ahead;
    torso[PITCH] += ahead;
    torso[ROLL] -= side;
}

// The mouth's level moves the head a little while the character talks; true while it moves.
bool HeadBob(centity_t *cent) {
    const int v = gameImports.voiceLevels ? gameImports.voiceLevels[cent->currentState.number] : 0;
    const int dv = v - cent->lastVoiceLevel;
    cent->lastVoiceLevel = v;
    if (v) {
        if (dv > 2)
            for (float &b : cent->headBobTarget) {
                b += float(dv) * 2 * (float(rand() & 0x7fff) / 32767 - 0.5f);
                b = b < -7 ? -7 : b > 7 ? 7 : b;
            }
    } else {
        VectorClear(cent->headBobTarget);
        if (DotProduct(cent->headBob, cent->headBob) < 1)
            return false;
    }
    for (int i = 0; i < 3; i++)
        cent->headBob[i] += (cent->headBobTarget[i] - cent->headBob[i]) * float(cg.frametime) / 150;
    return true;
}

} // namespace

const float raceEyeOffsets[NUM_EYE_OFFSET_RACES][2] = {
    { 0, 0 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 8, 0 },
    { 6, -6 }, { 4, 0 }, { 4, 0 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 4, 8 }, { 4, 8 },
};

const float *CG_RaceEyeOffset(int race) {
    return raceEyeOffsets[race >= 0 && race < NUM_EYE_OFFSET_RACES ? race : 0];
}

float Angle_Wrap360(float angle) {
    float a = fmodf(angle, 360);
    if (a < 0)
        a += 360;
    return a;
}

float Angle_Difference(float a, float b) {
    float d = fmodf(a - b, 360);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

void CG_SwingAngle(float *angle, int mode, int *swinging, float destination, float swingMin, float swingMax,
                   float clampMin, float clampMax, float speed) {
    const float h = Angle_Difference(destination, *angle);
    if (h == 0 || mode == SWING_NEVER) {
        *swinging = 0;
        return;
    }
    if (mode == SWING_PAST_CLAMP_RANGE) {
        if (h > clampMax || h < clampMin)
            *swinging = 1;
    } else if (mode == SWING_PAST_SWING_RANGE) {
        if (h > swingMax || h < swingMin)
            *swinging = 1;
    } else {
        *swinging = 1;
    }
    if (!*swinging)
        return;

    const float frame = float(cg.frametime);
    if (h > 0) {
        if (clampMax <= 0) {
            *angle = destination;
            return;
        }
        const float scale = h < swingMax / 2 ? 0.5f : h < swingMax ? 1.0f : 2.0f;
        *angle = Angle_Wrap360(*angle + fminf(h, frame * scale * speed));
    } else {
        if (clampMin >= 0) {
            *angle = destination;
            return;
        }
        const float scale = h > swingMin / 2 ? 0.5f : h > swingMin ? 1.0f : 2.0f;
        *angle = Angle_Wrap360(*angle + fmaxf(h, -frame * scale * speed));
    }
    if (h > clampMax)
        *angle = Angle_Wrap360(destination - (clampMax - 1));
    else if (h < clampMin)
        *angle = Angle_Wrap360(destination - clampMin - 1);
}

void CG_MoveHeadAngle(float *angle, float destination, float min, float max, float speed, float base) {
    const float f = Angle_Difference(destination, *angle);
    if (f == 0)
        return;
    const float frame = float(cg.frametime);
    if (f > 0) {
        const float scale = f < 0.25f * max ? 0.25f : f > 2 * max ? 2.0f : f / max;
        const float step = speed * scale * frame;
        *angle = f > step ? Angle_Wrap360(*angle + step) : destination;
    } else {
        const float scale = f > 0.25f * min ? 0.5f : f < 2 * min ? 2.0f : f / min;
        const float step = speed * scale * frame;
        *angle = f < -step ? Angle_Wrap360(*angle - step) : destination;
    }
    const float d = Angle_Difference(*angle, base);
    if (d > max)
        *angle = Angle_Wrap360(base + max);
    else if (d < min)
        *angle = Angle_Wrap360(base + min);
}

namespace {

// The legs swing toward the way the body moves, the torso toward the view; a lean and a pain's
// twitch on top.
void SwingBody(centity_t *cent, const turnLimits_t &t, const vec3_t view, vec3_t legsAngles, vec3_t torsoAngles) {
    const int direction = int(cent->currentState.angles2[YAW]);
    VectorClear(legsAngles);
    legsAngles[YAW] = view[YAW] + float(movementOffsets[direction >= 0 && direction < 8 ? direction : 0]);
    CG_SwingAngle(&cent->legs.yawAngle, SWING_ALWAYS, &cent->legs.yawing, legsAngles[YAW], t.legsYawSwing.min,
                  t.legsYawSwing.max, t.legsYawClamp.min, t.legsYawClamp.max, t.legsSpeed);
    legsAngles[YAW] = cent->legs.yawAngle;

    CG_SwingAngle(&cent->torso.yawAngle, SWING_ALWAYS, &cent->torso.yawing, view[YAW], t.torsoYawSwing.min,
                  t.torsoYawSwing.max, t.torsoYawClamp.min, t.torsoYawClamp.max, t.torsoSpeed);
    const float pitch = view[PITCH] > 180 ? view[PITCH] - 360 : view[PITCH];
    CG_SwingAngle(&cent->torso.pitchAngle, SWING_ALWAYS, &cent->torso.pitching, 0.75f * pitch,
                  t.torsoPitchSwing.min, t.torsoPitchSwing.max, t.torsoPitchClamp.min, t.torsoPitchClamp.max, 0.1f);
    torsoAngles[YAW] = cent->torso.yawAngle;
    torsoAngles[PITCH] = cent->torso.pitchAngle;

    if (cent->gent->state.eFlags & int(0x80000000u))
        Lean(cent, legsAngles, torsoAngles);

    const int sincePain = cg.time - cent->painTime;
    if (sincePain <= 199) {
        const float twitch = (1 - float(sincePain) / 200) * 20;
        torsoAngles[ROLL] += cent->painSide ? twitch : -twitch;
    }
}

// Where the head wants to look, and how fast it turns there: at the look target when the body
// has a torso and a head to turn, faster at an enemy; a look or a bob holds the head a second.
float HeadGoal(centity_t *cent, const turnLimits_t &t, vec3_t goal) {
    gameClient_t *c = cent->gent->client;
    const clientInfo_t &ci = c->clientInfo;
    bool looking = false;
    float lookSpeed = 0.15f;
    vec3_t point;
    if (ci.media[CI_TORSO_MODEL] && ci.media[CI_HEAD_MODEL] && c->lookTarget < ENTITYNUM_MAX_NORMAL &&
        LookTargetPoint(c->lookTarget, point)) {
        vec3_t forward, eye, toTarget;
        AngleVectors(cent->eyeAngles, forward, nullptr, nullptr);
        VectorMA(c->eyePoint, -(c->modelScale[0] / 100) * CG_RaceEyeOffset(c->race)[0], forward, eye);
        VectorSubtract(point, eye, toTarget);
        VectorToAngles(toTarget, goal);
        looking = true;
        const gentity *enemy = cent->gent->enemy;
        if (enemy && enemy->state.number == c->lookTarget)
            lookSpeed = t.torsoSpeed;
    }
    const bool bobbing = ci.media[CI_HEAD_SKIN_VARIANTS] && HeadBob(cent);
    if (looking || bobbing)
        cent->lookingDebounceTime = cg.time + 1000;
    if (cent->torso.yawing || cent->torso.pitching)
        return t.torsoSpeed;
    if (bobbing)
        return 0.15f;
    return looking ? lookSpeed : 0.15f;
}

// The head eases toward its goal within its ranges, and the torso turns part of the way with it
// unless the head watches the enemy.
void TurnHead(centity_t *cent, const turnLimits_t &t, const vec3_t view, const vec3_t headGoal, float headSpeed,
              vec3_t current, const vec3_t legsAngles, vec3_t torsoAngles) {
    const gentity *s = cent->gent;
    const gameClient_t *c = s->client;
    vec3_t goal;
    for (int i = 0; i < 3; i++)
        goal[i] = Angle_Wrap360(headGoal[i] + cent->headBob[i]);
    if (goal[0] != current[0] || goal[1] != current[1] || goal[2] != current[2]) {
        CG_MoveHeadAngle(&current[PITCH], goal[PITCH], t.headPitch.min / 1.25f, t.headPitch.max / 1.25f, headSpeed,
                         view[PITCH]);
        CG_MoveHeadAngle(&current[YAW], goal[YAW], t.headYaw.min / 1.25f, t.headYaw.max / 1.25f, headSpeed, view[YAW]);
        CG_MoveHeadAngle(&current[ROLL], goal[ROLL], -10, 10, headSpeed, view[ROLL]);
    }
    if (!(s->enemy && c->lookTarget == s->enemy->state.number)) {
        const float d = Angle_Difference(legsAngles[YAW], current[YAW]);
        torsoAngles[YAW] = legsAngles[YAW] - fabsf(d) / (t.legsYawClamp.max + 0.01f) * 0.5f * d;
        const float e = Angle_Difference(legsAngles[PITCH], current[PITCH]);
        torsoAngles[PITCH] = legsAngles[PITCH] - fabsf(e) / (t.torsoPitchClamp.max + 0.01f) * 0.5f * e;
    }
}

} // namespace

void CG_PlayerAngles(centity_t *cent, vec3_t legs[3], vec3_t torso[3], vec3_t head[3]) {
    const float yaw = cent->lerpAngles[YAW], roll = cent->lerpAngles[ROLL];
    vec3_t legsAngles = { 0, yaw, roll }, torsoAngles = { 0, 0, 0 }, headAngles = { 0, 0, 0 };
    if (cent->currentState.number == 0 && cg.renderingThirdPerson) {
        CG_AnglesToAxis(legsAngles, legs);
        CG_AnglesToAxis(torsoAngles, torso);
        CG_AnglesToAxis(headAngles, head);
        return;
    }
    const turnLimits_t t = LimitsFor(cent);
    const vec3_t view = { cent->lerpAngles[PITCH], Angle_Wrap360(yaw), roll };
    SwingBody(cent, t, view, legsAngles, torsoAngles);

    vec3_t goal, current;
    VectorCopy(view, goal);
    VectorCopy(cent->lastHeadAngles, current);
    const float headSpeed = HeadGoal(cent, t, goal);
    if (cg.time < cent->lookingDebounceTime)
        TurnHead(cent, t, view, goal, headSpeed, current, legsAngles, torsoAngles);
    else
        VectorCopy(view, current);

    VectorCopy(current, cent->lastHeadAngles);
    for (int i = 0; i < 3; i++) {
        headAngles[i] = Angle_Difference(current[i], torsoAngles[i]);
        torsoAngles[i] = Angle_Difference(torsoAngles[i], legsAngles[i]);
    }
    CG_AnglesToAxis(legsAngles, legs);
    CG_AnglesToAxis(torsoAngles, torso);
    CG_AnglesToAxis(headAngles, head);
}
