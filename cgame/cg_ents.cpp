// Packet entities: every frame the entities of the current snapshot become scene entities,
// sounds and lights, placed from the live server entity behind each of them.
#include "cgame/cg_local.h"
#include "fx/fx_public.h"
#include "bg/bg_trajectory.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"
#include "shared/q_normals.h"
#include "shared/surfaceflags.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Bits for refEntity renderFlags. They are combined with |, so each needs a bit of its own, and
// the values have to agree with what the renderer tests for.
enum {
    RF_WORLD_WEAPON = 0x1, RF_VIEWER = 0x2, RF_MOVER = 0x40, RF_FRAME_FROM_TIME = 0x200,
    RF_FRAME_FROM_SERVER = 0x400,
};
// The two limits are used differently: AddItem refuses an index of ITEM_COUNT or above, so 38 is
// its last item, while AddMissile still accepts MAX_WEAPON_NUMBER itself, so the weapon tables
// need a row 31.
enum { ITEM_COUNT = 39, MAX_WEAPON_NUMBER = 31, CHAN_SPEAKER = 5 };
enum { ITEM_SPAWN_TILTED = 0x10, ITEM_SPRITE_RADIUS = 14 };

// Keeps 15 bits of rand(), so the range does not depend on the platform's RAND_MAX. Both ends can
// occur: 0 gives 0 and 32767 gives exactly 1.
float Random() { return float(rand() & 0x7fff) / 32767; }
float Crandom() { return (Random() - 0.5f) * 2; }

// A unit vector at right angles to the unit vector given: the axis it leans on least, with the
// part along the vector taken away.
void Perpendicular(const vec3_t v, vec3_t out) {
    // The smallest component of a unit vector is at most about 0.577, so the chosen axis is far
    // from parallel to v and what remains after the subtraction is long enough to normalize. On a
    // tie the lower index stays: (0, 0, 1) picks x and yields (1, 0, 0).
    int least = 0;
    for (int k = 1; k < 3; k++)
        if (fabsf(v[k]) < fabsf(v[least]))
            least = k;
    vec3_t axis = { 0, 0, 0 };
    axis[least] = 1;
    VectorMA(axis, -DotProduct(axis, v), v, out);
    VectorNormalize(out);
}

// Completes an axis around its row 0, with rows 1 and 2 turned about it by roll degrees.
void AxisAroundDirection(vec3_t axis[3], float roll) {
    // Row 0 must already have unit length. side and turned span the plane across it, so a roll of
    // 0 leaves row 1 on side and a roll of 90 puts it on turned; the last cross product then makes
    // row 2 fit both.
    vec3_t side, turned;
    Perpendicular(axis[0], side);
    CrossProduct(axis[0], side, turned);
    const float a = roll * float(M_PI / 180), c = cosf(a), s = sinf(a);
    for (int k = 0; k < 3; k++)
        axis[1][k] = side[k] * c + turned[k] * s;
    CrossProduct(axis[0], axis[1], axis[2]);
}

int Shader(const char *name) { return cgi_LoadShader(name); }

// Handles by configstring index; an index the tables do not hold names nothing.
int GameModel(int index) { return index > 0 && index < MAX_MODELS ? cgLevel.modelDraw[index] : 0; }
int GameSound(int index) { return index > 0 && index < MAX_SOUNDS ? cgLevel.soundPrecache[index] : 0; }
int InlineModel(int index) {
    return index > 0 && index < CG_MAX_INLINE_MODELS ? cgLevel.inlineDrawModel[index] : 0;
}

// Sets the per-frame values that the entity code reads, so it has to run before the entities are
// placed. The fraction stays 0 without a next snapshot or when both carry the same time, which
// would divide by zero. With snapshots at 1000 and 1050 and the clock at 1020 it is 0.4.
void ComputeFrameFraction() {
    cg.frameFraction = 0;
    if (cg.nextSnap && cg.nextSnap->serverTime != cg.snap->serverTime)
        cg.frameFraction = float(cg.time - cg.snap->serverTime) / float(cg.nextSnap->serverTime - cg.snap->serverTime);
    // The masks wrap the clock at powers of two, so one turn takes 2048 ms for the slow axis and
    // 1024 ms for the fast one, without a jump at the wrap. At time 512 they stand at 90 and 180
    // degrees.
    const vec3_t slow = { 0, float(cg.time & 2047) * 360 / 2048, 0 };
    const vec3_t fast = { 0, float(cg.time & 1023) * 360 / 1024, 0 };
    CG_AnglesToAxis(slow, cg.spinAxis);
    CG_AnglesToAxis(fast, cg.fastSpinAxis);
}

// The bolt-on model a non-client entity carries in its one slot, hung on its own model.
void AddBoltOnForEntity(centity_t *cent, const refEntity *ref) {
    // The slot is taken by reference because CG_PlaceBoltOn writes the final angles and origin
    // back into it. bolt can start uninitialized, since that call clears it before anything else.
    boltOnSlot_t &slot = cent->gent->boltOn;
    if (!ref->model || slot.index < 0 || slot.index >= numBoltOnDefs)
        return;
    refEntity bolt;
    if (CG_PlaceBoltOn(&bolt, slot.index, &slot, cent->lerpOrigin, ref))
        cgi_AddSceneEntity(&bolt);
}

// The model frame: from the server entity, from time, or as the snapshot has it.
void ChooseFrame(const centity_t *cent, refEntity *ref) {
    const int flags = cent->currentState.eFlags;
    // The server-stepped flag is tested first and wins if both are set. The time-driven frame
    // advances ten times a second, so a clock of 12345 gives frame 123; it is not wrapped to the
    // model's length here.
    if (flags & ES_STEP_FRAMES) {
        ref->renderFlags |= RF_FRAME_FROM_SERVER;
        ref->frame = cent->gent->state.frame;
    } else if (flags & ES_CYCLE_FRAMES) {
        ref->renderFlags |= RF_FRAME_FROM_TIME;
        ref->frame = cg.time / 100;
    } else {
        ref->frame = cent->currentState.frame;
    }
}

// Works from two states: s is the snapshot's copy, g the live server entity whose flags and timers
// can be newer and are changed here. Without a model index the whole function is skipped, the
// repair glow and eye laser included.
void AddGeneralEntity(centity_t *cent) {
    const entityState &s = cent->currentState;
    gentity *g = cent->gent;
    if (!s.modelindex)
        return;
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.model = GameModel(s.modelindex);
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(cent->lerpOrigin, ref.oldOrigin);
    ChooseFrame(cent, &ref);
    // Equal frames mean there is nothing to blend between, which also fixes the pose in which
    // CG_OmbrixEyeLaser later looks up its tag.
    ref.oldFrame = ref.frame;
    // The model's extents become the server entity's own bounds. The flag is tested in the
    // snapshot copy but cleared on the live entity, so the work repeats until a snapshot arrives
    // without it.
    if (s.eFlags & EF_SIZE_FROM_MODEL) {
        cgi_ModelExtents(ref.model, g->mins, g->maxs);
        g->state.eFlags &= ~EF_SIZE_FROM_MODEL;
    }
    if (s.number == cg.snap->ps.clientNum)
        ref.renderFlags |= RF_VIEWER;
    CG_AnglesToAxis(cent->lerpAngles, ref.axis);
    // The scale swings between 0.8 and 1.2 over about 1.57 seconds. The 300 ms offset starts it at
    // sin(1.2), a scale of about 1.19. It has to come after CG_AnglesToAxis, which would overwrite
    // the scaled rows.
    if (g->state.eFlags & ES_PULSE_MODEL) {
        // A dying mine swells and shrinks, timed from the moment it started to die.
        const float scale = 1 + 0.2f * sinf(float(cg.time - g->attackDebounceTime + 300) * 0.004f);
        for (vec3_t &row : ref.axis)
            VectorScale(row, scale, row);
    }
    CG_AddEntityWithBeam(cent, &ref, 1);

    if (g->state.eFlags & EF_REPAIRING) {
        // The repair glow lasts three seconds from the repair's start.
        if (g->stateTime + 3000 < cg.time) {
            g->state.eFlags &= ~EF_REPAIRING;
            return;
        }
        // The glow is a second scene entity drawn over the first. It reuses ref for its place,
        // axis and frame, and replaces the model and the shader fields that CG_AddEntityWithBeam
        // may have set.
        ref.model = g->model && g->model[0] ? cgi_LoadModel(g->model) : 0;
        ref.customShader = Shader("fixitEffect");
        ref.shaderTime = float(g->stateTime) / 1000;
        cgi_AddSceneEntity(&ref);
    }
    if (s.eFlags & EF_EYE_LASER)
        CG_OmbrixEyeLaser(cent, &ref, "tag_eye");
}

void AddItem(centity_t *cent) {
    const entityState &s = cent->currentState;
    // The number indexes cgItems and itemList below, so the code counts on this call not coming
    // back for a bad one.
    if (s.modelindex >= ITEM_COUNT)
        CG_ErrorMessage("Bad item index %i on entity", s.modelindex);
    if (s.modelindex <= 0 || (s.eFlags & ES_NOT_DRAWN))   // below 0 names no item either
        return;
    const itemInfo_t &info = cgItems[s.modelindex];
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    // Simple items are drawn as a flat icon and return before any model work. The colour bytes
    // must be filled in because the memset left them at 0, alpha included.
    if (cg_simpleItems.integer) {
        ref.reType = SHAPE_SPRITE;
        VectorCopy(cent->lerpOrigin, ref.origin);
        ref.shapeParams[3] = ITEM_SPRITE_RADIUS;   // the sprite's radius
        ref.customShader = info.icon;
        memset(ref.shaderRGBA, 255, sizeof ref.shaderRGBA);
        cgi_AddSceneEntity(&ref);
        return;
    }
    ref.model = info.worldModel;
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(cent->lerpOrigin, ref.oldOrigin);
    vec3_t angles;
    // Items take their angles from the live server entity, not from lerpAngles. The tilted spawn
    // flag replaces the pitch alone and leaves yaw and roll as they were.
    VectorCopy(cent->gent->state.angles, angles);
    if (cent->gent->spawnflags & ITEM_SPAWN_TILTED)
        angles[0] = -80;
    CG_AnglesToAxis(angles, ref.axis);
    const int kind = itemList[s.modelindex].itemType;
    if (kind == IT_WEAPON || kind == IT_ARMOR)
        ref.renderFlags |= RF_WORLD_WEAPON;
    cgi_AddSceneEntity(&ref);
}

// Adds up to five things for a missile: the weapon's own render callback, a light, a loop sound, a
// model and that model's powerup effects. The alternate fire picks the other half of both weapon
// tables throughout. A server entity no longer in use adds nothing, even if the snapshot still
// lists it.
void AddMissile(centity_t *cent) {
    entityState &s = cent->currentState;
    gentity *g = cent->gent;
    if (!g->isUsed)
        return;
    if (s.weapon > MAX_WEAPON_NUMBER || s.weapon < 0)   // a negative one would index before the table
        s.weapon = 0;
    // Replaces the angles CG_AddCEntity worked out with the snapshot's raw ones. This must stand
    // before the render callback, which receives cent.
    VectorCopy(s.angles, cent->lerpAngles);

    const weaponInfo_t &info = cgWeapons[s.weapon];
    const weaponDef_t &def = weaponData[s.weapon];
    const bool alt = g->altFire != 0;
    const missileRenderFunc_t render = alt ? info.altMissileRender : info.missileRender;
    if (render)
        render(cent);

    const float light = alt ? def.altmissileLight : def.missileLight;
    const float *colour = alt ? def.altmissileLightColor : def.missileLightColor;
    if (light != 0)
        cgi_AddDynamicLight(cent->lerpOrigin, light, colour[0], colour[1], colour[2]);

    const int sound = alt ? info.altMissileSound : info.missileSound;
    if (sound) {
        const vec3_t still = { 0, 0, 0 };
        cgi_AddLoopSound(s.number, cent->lerpOrigin, still, sound);
    }

    const int model = alt ? info.altMissileModel : info.missileModel;
    if (!model)
        return;
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.model = model;
    ref.renderFlags = RF_MOVER;
    ref.skinNum = cg.frameCount & 1;
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(cent->lerpOrigin, ref.oldOrigin);
    // The model points along its launch velocity. With no velocity there is no direction to
    // normalize, so it points straight up rather than leaving a zero row for AxisAroundDirection.
    VectorCopy(s.pos.trDelta, ref.axis[0]);
    if (VectorNormalize(ref.axis[0]) == 0)
        VectorSet(ref.axis[0], 0, 0, 1);
    const bool fast = (s.eFlags & EF_FAST_SPIN) != 0;
    float roll;
    // In flight the roll follows the clock at 250 degrees a second, or 500 for the fast spin. At
    // rest it is a fixed angle; for the fast spin that is trTime at the same rate, so the missile
    // keeps the roll it had at trTime.
    if (s.pos.trType != TRJ_STILL)
        roll = float(cg.time) * (fast ? 0.5f : 0.25f);
    else
        roll = fast ? float(s.pos.trTime) * 0.5f : float(s.time);
    AxisAroundDirection(ref.axis, roll);
    CG_AddRefEntityWithPowerups(&ref, s.powerups, g);
}

// A species door's second model fades in or out by its count: 1 fading out, 2 fading in,
// 3 gone, anything else whole.
void AddDissolvingModel(centity_t *cent, refEntity *ref) {
    const gentity *g = cent->gent;
    const int d = g->count;
    if (d == 3)
        return;
    int alpha = 255;
    if (d == 1 || d == 2) {
        // stateTime is the moment the fade ends, and the last second before it is mapped to
        // 255..0. With 400 ms left f is 102, so fading out gives alpha 102 and fading in gives
        // 153. The clamp holds the value in byte range before and after that second.
        const float f = float(g->stateTime - cg.time) / 1000 * 255;
        alpha = int(f < 0 ? 0 : f > 255 ? 255 : f);
        if (d == 2)
            alpha = 255 - alpha;
    }
    CG_AnglesToAxis(g->state.angles, ref->axis);
    ref->shaderRGBA[3] = byte(alpha);
    cgi_AddSceneEntity(ref);
    if (d != 1 && d != 2)
        return;
    // While fading, a glow is drawn over the model. Its strength goes into the colour channels,
    // with alpha at full, and its shader time is offset from the fade's end by an amount that
    // depends on the direction.
    ref->customShader = Shader("fixitEffect");
    ref->shaderRGBA[0] = ref->shaderRGBA[1] = ref->shaderRGBA[2] = byte(alpha);
    ref->shaderRGBA[3] = 255;
    ref->shaderTime = float(g->stateTime + (d == 2 ? 1800 : 200)) / 1000;
    cgi_AddSceneEntity(ref);
}

void AddMover(centity_t *cent) {
    const entityState &s = cent->currentState;
    gentity *g = cent->gent;
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(cent->lerpOrigin, ref.oldOrigin);
    CG_AnglesToAxis(cent->lerpAngles, ref.axis);
    ref.renderFlags = RF_MOVER;
    // The meaning of modelindex depends on solid: for a brush model it numbers an inline model of
    // the map, otherwise it is an index into the level's model table.
    if (s.solid == SOLID_BMODEL) {
        if (!s.modelindex)
            return;
        ref.model = InlineModel(s.modelindex);
        // A brush mover with a second model becomes two scene entities. ES_NOT_DRAWN hides the
        // brush but not the second model, and the bolt-on goes with the second one.
        if (s.modelindex2) {
            if (!(s.eFlags & ES_NOT_DRAWN))
                CG_AddEntityWithBeam(cent, &ref, 0);
            // The second model sits at the middle of the server entity's bounds instead of the
            // mover's origin: bounds from 100 to 164 on one axis put it at 132.
            for (int k = 0; k < 3; k++)
                ref.origin[k] = ref.oldOrigin[k] = (g->absmin[k] + g->absmax[k]) * 0.5f;
            ref.model = GameModel(s.modelindex2);
            ChooseFrame(cent, &ref);
            ref.skinNum = 0;
            if (g->svFlags & SVF_SPECIES_DOOR) {
                AddDissolvingModel(cent, &ref);
            } else {
                CG_AddEntityWithBeam(cent, &ref, 1);
            }
            return;
        }
    } else {
        if (!s.modelindex)
            return;
        ref.model = GameModel(s.modelindex);
    }
    ChooseFrame(cent, &ref);
    ref.skinNum = 0;
    if (!(s.eFlags & ES_NOT_DRAWN))
        CG_AddEntityWithBeam(cent, &ref, 1);
}

void AddBeam(centity_t *cent) {
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.reType = SHAPE_BEAM;
    ref.renderFlags = RF_MOVER;
    // A beam needs two ends, so oldOrigin carries the far one. The identity axis replaces the zero
    // rows left by the memset.
    VectorCopy(cent->currentState.pos.trBase, ref.origin);
    VectorCopy(cent->currentState.origin2, ref.oldOrigin);
    VectorSet(ref.axis[0], 1, 0, 0);
    VectorSet(ref.axis[1], 0, 1, 0);
    VectorSet(ref.axis[2], 0, 0, 1);
    cgi_AddSceneEntity(&ref);
}

void AddPortalSurface(centity_t *cent) {
    const entityState &s = cent->currentState;
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.reType = SHAPE_PORTAL;
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(s.origin2, ref.oldOrigin);
    Vec3_FromNormalIndex(s.eventParm, ref.axis[0]);
    Perpendicular(ref.axis[0], ref.axis[1]);
    // Turning row 1 round also turns row 2, which is computed from it next, so the pair ends up
    // half a turn about the normal and the axis stays right-handed.
    VectorScale(ref.axis[1], -1, ref.axis[1]);
    CrossProduct(ref.axis[0], ref.axis[1], ref.axis[2]);
    ref.frame = s.frame;
    ref.skinNum = int(float(s.clientNum) / 256 * 360);   // the roll, kept in 1/256 turns
    cgi_AddSceneEntity(&ref);
}

// Plays a sound at irregular intervals. Speakers with a sound set are served in AddSnapshotEntity
// instead, and a zero clientNum, which here holds the random spread, switches this path off.
void AddSpeaker(centity_t *cent) {
    const entityState &s = cent->currentState;
    const gentity *g = cent->gent;
    if ((g->soundSet && g->soundSet[0]) || s.clientNum == 0 || cg.time < cent->nextSoundTime)
        return;
    cgi_StartSound(nullptr, s.number, CHAN_SPEAKER, GameSound(s.eventParm));
    // frame and clientNum are in tenths of a second: 50 and 20 give the next sound in 5 seconds
    // plus or minus 2, so between 3 and 7.
    cent->nextSoundTime = int(float(cg.time) + float(s.frame) * 100 + Crandom() * float(s.clientNum) * 100);
}

void AddEntityOfType(centity_t *cent) {
    const int type = cent->currentState.eType;
    switch (type) {
    case ET_GENERAL: AddGeneralEntity(cent); break;
    case ET_PLAYER: CG_DrawCharacter(cent); break;
    case ET_ITEM: AddItem(cent); break;
    case ET_MISSILE: AddMissile(cent); break;
    case ET_MOVER: AddMover(cent); break;
    case ET_BEAM: AddBeam(cent); break;
    case ET_PORTAL_SURFACE: AddPortalSurface(cent); break;
    case ET_SPEAKER: AddSpeaker(cent); break;
    case ET_PUSH_TRIGGER:
    case ET_TELEPORT_TRIGGER:
    case ET_HIDDEN: break;
    // These are drawn like general entities, and their server entity's think function then runs
    // once for each frame they are added.
    case ET_CLIENT_THINK:
        AddGeneralEntity(cent);
        CEntity_ThinkFunc(cent->gent);
        break;
    default: CG_ErrorMessage("Bad entity type: %i\n", type);
    }
}

void AddSnapshotEntity(centity_t *cent) {
    const entityState &s = cent->currentState;
    const int n = s.number;
    // Placement comes first because the sound origin, loop sound, light and model code below all
    // read lerpOrigin.
    CG_AddCEntity(cent);

    // A brush model's origin need not lie inside it, so its sounds are moved to the model's
    // precomputed midpoint.
    if (s.solid == SOLID_BMODEL && s.modelindex > 0 && s.modelindex < CG_MAX_INLINE_MODELS) {
        vec3_t origin;
        VectorAdd(cent->lerpOrigin, cgLevel.inlineModelMidpoints[s.modelindex], origin);
        cgi_SetEntitySoundOrigin(n, origin);
    } else {
        cgi_SetEntitySoundOrigin(n, cent->lerpOrigin);
    }

    // A mover's loopSound is already a sound handle, while other types hold a config-string index
    // that GameSound has to look up.
    if (s.loopSound) {
        const vec3_t still = { 0, 0, 0 };
        cgi_AddLoopSound(n, cent->lerpOrigin, still, s.eType == ET_MOVER ? s.loopSound : GameSound(s.loopSound));
    }

    if (s.constantLight) {
        // The light is packed into four bytes: the top one is the radius in units of 4, then from
        // the lowest up come red, green and blue. 0x320080FF gives radius 200, red 1, green about
        // 0.5 and blue 0.
        const int cl = s.constantLight;
        cgi_AddDynamicLight(cent->lerpOrigin, float(((cl >> 24) & 255) * 4), float(cl & 255) / 255,
                            float((cl >> 8) & 255) / 255, float((cl >> 16) & 255) / 255);
    }

    const gentity *g = cent->gent;
    if (g->soundSet && g->soundSet[0] && s.eType != ET_MOVER)
        cent->nextAmbientTime =
            cgi_PlayLocalAmbientSet(g->soundSet, cg.refdef.viewOrigin, cent->lerpOrigin, n, cent->nextAmbientTime);

    AddEntityOfType(cent);
}

} // namespace

void CG_AdjustForMover(const vec3_t in, int moverNum, int fromTime, int toTime, vec3_t out) {
    // A ground number past the entity table names no mover rather than memory beyond it.
    if (moverNum <= 0 || moverNum >= MAX_GENTITIES || cg_entities[moverNum].currentState.eType != ET_MOVER) {
        VectorCopy(in, out);
        return;
    }
    const trajectory &pos = cg_entities[moverNum].currentState.pos;
    vec3_t then, now;
    EvaluateTrajectory(&pos, fromTime, then);
    EvaluateTrajectory(&pos, toTime, now);
    // Adds how far the mover travels between the two times: from 10 to 14 on an axis moves 100 to
    // 104. Components are handled separately, so in and out may be the same vector, as
    // CG_AddCEntity passes them. The mover's rotation is not applied.
    for (int k = 0; k < 3; k++)
        out[k] = in[k] + now[k] - then[k];
}

void CG_AddCEntity(centity_t *cent) {
    const entityState &s = cent->currentState;
    if (s.number == cg.snap->ps.clientNum) {
        VectorCopy(cg.predictedPlayerState.origin, cent->lerpOrigin);
        VectorCopy(cg.predictedPlayerState.viewangles, cent->lerpAngles);
        return;
    }
    // Interpolated entities lie between the two snapshots, so a next snapshot is required.
    // LerpAngle is used for the angles because a plain blend from 350 to 10 would swing the long
    // way round.
    if (cent->interpolate && s.pos.trType == TRJ_STILL_LERP) {
        if (!cg.nextSnap)
            CG_ErrorMessage("CG_AddCEntity: cg.nextSnap == NULL");
        const float f = cg.frameFraction;
        vec3_t p0, p1, a0, a1;
        EvaluateTrajectory(&s.pos, cg.snap->serverTime, p0);
        EvaluateTrajectory(&cent->nextState.pos, cg.nextSnap->serverTime, p1);
        EvaluateTrajectory(&s.apos, cg.snap->serverTime, a0);
        EvaluateTrajectory(&cent->nextState.apos, cg.nextSnap->serverTime, a1);
        for (int k = 0; k < 3; k++) {
            cent->lerpOrigin[k] = p0[k] + f * (p1[k] - p0[k]);
            cent->lerpAngles[k] = LerpAngle(a0[k], a1[k], f);
        }
        return;
    }
    // Other entities follow the live server trajectory at the current time. A mover that is stuck,
    // or an entity standing still, takes its actual server position, and without a server entity
    // the snapshot's trajectory has to do.
    const gentity *g = cent->gent;
    if (!g)
        EvaluateTrajectory(&s.pos, cg.time, cent->lerpOrigin);
    else if (!(g->state.eFlags & ES_MOVER_STUCK) && g->state.pos.trType != TRJ_STILL)
        EvaluateTrajectory(&g->state.pos, cg.time, cent->lerpOrigin);
    else
        VectorCopy(g->currentOrigin, cent->lerpOrigin);
    EvaluateTrajectory(&s.apos, cg.time, cent->lerpAngles);
    CG_AdjustForMover(cent->lerpOrigin, s.groundEntityNum, cg.snap->serverTime, cg.time, cent->lerpOrigin);
}

// Runs once a frame: shared timing first, then the predicted player is written over the player's
// own entity state, then the snapshot's entities are placed and added one after another.
void CG_AddPacketEntities() {
    ComputeFrameFraction();
    playerState &ps = cg.predictedPlayerState;
    if (ps.clientNum >= 0 && ps.clientNum < MAX_GENTITIES)
        BG_CopyPlayerStateToEntity(&ps, &cg_entities[ps.clientNum].currentState);
    for (int i = 0; i < cg.snap->numEntities; i++) {
        const int n = cg.snap->entities[i].number;
        if (n < 0 || n >= MAX_GENTITIES)   // a number from the host indexes the table only when it fits
            continue;
        centity_t *cent = &cg_entities[n];
        // Types beyond ET_CLIENT_THINK have no case in AddEntityOfType. The functions below use
        // cent->gent without testing it, so this check is what lets them.
        if (cent->currentState.eType > ET_CLIENT_THINK || !cent->gent)
            continue;
        AddSnapshotEntity(cent);
    }
}

void CG_AddEntityWithBeam(centity_t *cent, refEntity *ref, int withBoltOn) {
    gentity *g = cent->gent;
    // flags is a copy taken before the expired bits are cleared below, so the shader choice still
    // sees the beam that was running. until is the time the effect ends.
    const int flags = g->state.eFlags, until = g->delay, now = cg.time;
    auto add = [&] {
        cgi_AddSceneEntity(ref);
        if (withBoltOn)
            AddBoltOnForEntity(cent, ref);
    };
    if (cent->currentState.solid == SOLID_BMODEL || !(flags & EF_BEAM_ANY)) {
        add();
        return;
    }
    // Beaming in shows the solid model until the last 2 seconds, beaming out shows it during them.
    // At time 10000 with an end at 11500 the outgoing one is added and the incoming one is not.
    // The effect pass at the end is added in both cases.
    if (flags & EF_BEAM_IN) {
        if (until > now + 2000)
            add();
    } else if ((flags & EF_BEAM_OUT) && until > 0 && until <= now + 1999) {
        add();
    }
    if ((flags & EF_BEAM_OUT) && until < now)
        g->state.eFlags &= ~EF_BEAM_OUT;
    if ((g->state.eFlags & EF_BEAM_IN) && until < now)
        g->state.eFlags &= ~EF_BEAM_IN;
    ref->customShader = Shader(flags & EF_DISRUPTOR  ? "powerups/disruptor"
                               : flags & EF_KRAL_BEAM ? "powerups/kralBeamEffect"
                                                      : "powerups/beamEffect");
    ref->shaderTime = float(g->stateTime) / 1000;
    add();
}

void CG_PositionEntityOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName) {
    tagOrientation_t tag{};   // a model without the tag leaves it untouched
    // The tag is blended between the parent's two frames; backLerp is the weight of the old one,
    // hence 1 - backLerp. If the tag stays zero, the entity lands on the parent's origin with zero
    // axes.
    cgi_TagOrientation(&tag, parentModel, parent->oldFrame, parent->frame, 1 - parent->backLerp, tagName);
    VectorCopy(parent->origin, entity->origin);
    for (int i = 0; i < 3; i++)
        VectorMA(entity->origin, tag.origin[i], parent->axis[i], entity->origin);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            entity->axis[i][j] = tag.axis[i][0] * parent->axis[0][j] + tag.axis[i][1] * parent->axis[1][j] +
                                 tag.axis[i][2] * parent->axis[2][j];
    entity->backLerp = parent->backLerp;
}

void CG_PositionRotatedEntityOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName,
                                   float tagOut[12]) {
    tagOrientation_t tag{};   // a model without the tag leaves it untouched
    cgi_TagOrientation(&tag, parentModel, parent->oldFrame, parent->frame, 1 - parent->backLerp, tagName);
    VectorCopy(parent->origin, entity->origin);
    for (int i = 0; i < 3; i++)
        VectorMA(entity->origin, tag.origin[i], parent->axis[i], entity->origin);
    // The entity's existing axis is a turn of its own, applied before the tag's and then the
    // parent's, so callers must set it first. The result goes through turned because entity->axis
    // is still being read.
    vec3_t turned[3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            turned[i][j] = entity->axis[i][0] * tag.axis[0][j] + entity->axis[i][1] * tag.axis[1][j] +
                           entity->axis[i][2] * tag.axis[2][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            entity->axis[i][j] = turned[i][0] * parent->axis[0][j] + turned[i][1] * parent->axis[1][j] +
                                 turned[i][2] * parent->axis[2][j];
    // The twelve floats are the tag's origin followed by its three axis rows at 3, 6 and 9, still
    // relative to the parent.
    if (tagOut) {
        VectorCopy(tag.origin, tagOut);
        for (int i = 0; i < 3; i++)
            VectorCopy(tag.axis[i], tagOut + 3 + 3 * i);
    }
}

int CG_MoverSetSound(const char *setName, int stage) { return cgi_BrushModelAmbientSound(setName, stage); }

void CG_OmbrixEyeLaser(centity_t *cent, const refEntity *parent, const char *tag) {
    refEntity eye;
    memset(&eye, 0, sizeof eye);
    CG_PositionEntityOnTag(&eye, parent, parent->model, tag);
    vec3_t start, end;
    VectorCopy(eye.origin, start);
    // The beam reaches 1024 units along the eye tag's forward axis unless the trace stops it
    // sooner. The random alpha of 0.5 to 1 and width of 0.25 to 0.45 are redrawn on each call, so
    // the laser flickers.
    VectorMA(start, 1024, eye.axis[0], end);
    traceResult_t tr;
    cgi_BoxTrace(&tr, start, end, nullptr, nullptr, 0, MASK_SHOT);
    VectorCopy(tr.endpos, end);

    const vec3_t red = { 1, 0, 0 };
    const float alpha = 1 - 0.5f * Random();
    const float width = 0.35f + 0.1f * Crandom();
    fxCalls.FX_CreateLineEx(start, end, red, red, Shader("gfx/effects/whitelaser"), 0, 1, width, 0, alpha, alpha, 1);
    vec3_t flare;
    VectorMA(start, 0.5f, parent->axis[0], flare);
    const int flareShader = cgLevel.media.ombrixEyeFlareShader;
    fxCalls.FX_CreateSprite(flare, nullptr, nullptr, flareShader, 0, 1 + 2 * Random(), 0, 0.9f, 0.9f, 0, 0, 0);
    fxCalls.FX_CreateQuad(end, tr.plane.normal, nullptr, nullptr, 2 + Crandom(), 0, 1, 1, 0, 0, 0, 1, flareShader);
}

void CG_AddTubeBeam(const vec3_t start, const vec3_t end, const vec3_t direction, float width) {
    vec3_t span;
    VectorSubtract(end, start, span);
    const float length = sqrtf(DotProduct(span, span));
    // The tubes sway a little, once a second.
    const float sway = sinf(float(cg.time & 1023) / 1023 * 6.28f);
    vec3_t control1, control2;
    // Both control points lie about a fifth of the span out along direction, which should be a
    // unit vector, and sway in opposite senses. For a span of 50 with sway at 1 they are at 9.8
    // and 10.2.
    VectorMA(start, 0.2f * length - 0.2f * sway, direction, control1);
    VectorMA(start, 0.2f * length + 0.2f * sway, direction, control2);
    fxCalls.FX_CreateBezier(start, end, control1, control2, nullptr, nullptr, width, 0, 1, 0, 1, nullptr, nullptr,
                            Shader("models/players/ombrixbolts/b_asstubes"), 0);
}

// A bolt-on model hung on its parent's tag by its definition: turned by the angle offsets,
// scaled per axis, then moved along the placed axes; the slot keeps where it ended up.
int CG_PlaceBoltOn(refEntity *out, int def, boltOnSlot_t *slot, const vec3_t lightOrigin, const refEntity *parent) {
    memset(out, 0, sizeof *out);
    if (def < 0 || def >= numBoltOnDefs || def >= MAX_BOLTON_DEFS || !slot || !parent)
        return 0;
    const boltOnDef_t &d = boltOnDefs[def];
    const int index = d.modelIndex;
    out->model = index > 0 && index < MAX_MODELS ? cgLevel.modelDraw[index] : 0;
    out->frame = slot->frame;
    VectorCopy(lightOrigin, out->lightingOrigin);
    const vec3_t angles = { d.angleOffsets[0], d.angleOffsets[1], d.angleOffsets[2] };
    CG_AnglesToAxis(angles, out->axis);
    for (int i = 0; i < 3; i++) {
        // Scale is in percent, so 100 leaves the row alone and 150 stretches it by 1.5. One scaled
        // row is enough to mark the whole axis as not normalized.
        if (d.scale[i] != 100) {
            VectorScale(out->axis[i], d.scale[i] / 100.0f, out->axis[i]);
            out->nonNormalizedAxes = 1;
        }
    }
    // The scaled turn must be in out->axis before this call, which combines it with the tag and
    // the parent. The angles and offsets that follow depend on the placed result.
    CG_PositionRotatedEntityOnTag(out, parent, parent->model, d.targetTag, nullptr);
    VectorToAngles(out->axis[0], slot->angles);
    for (int i = 0; i < 3; i++) {
        if (d.originOffset[i] == 0)
            continue;
        vec3_t along;
        VectorCopy(out->axis[i], along);
        // Offsets are distances in world units, so the scale is taken out first: an offset of 10
        // on an axis scaled to 200 moves the model 10, not 20.
        if (out->nonNormalizedAxes)
            VectorNormalize(along);
        VectorMA(out->origin, d.originOffset[i], along, out->origin);
    }
    VectorCopy(out->origin, slot->origin);
    return 1;
}
