// Packet entities: every frame the entities of the current snapshot become scene entities,
// sounds and lights, placed from the live server entity behind each of them.
#include "cgame/cg_local.h"
#include "game/bg_trajectory.h"
#include "game/g_local.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

enum {
    // currentState.eFlags
    EF_NODRAW = 0x80,
    EF_SIZE_FROM_MODEL = 0x800,
    EF_FRAME_FROM_TIME = 0x4000,
    EF_FRAME_FROM_SERVER = 0x8000,
    // the server entity's eFlags
    EF_BEAM_OUT = 0x400000,
    EF_BEAM_IN = 0x800000,
    EF_KRAL_BEAM = 0x1000000,
    EF_DISRUPTOR = 0x2000000,
    EF_BEAM_ANY = EF_BEAM_OUT | EF_BEAM_IN | EF_KRAL_BEAM | EF_DISRUPTOR,
    EF_HELD_ORIGIN = int(0x80000000u),
};
enum {
    RF_WORLD_WEAPON = 0x1, RF_VIEWER = 0x2, RF_MOVER = 0x40, RF_FRAME_FROM_TIME = 0x200,
    RF_FRAME_FROM_SERVER = 0x400,
};
enum { BRUSH_MODEL = 0xffffff, ITEM_COUNT = 39, MAX_WEAPON_NUMBER = 31, CHAN_SPEAKER = 5 };

float AngleLerp(float from, float to, float f) {
    if (to - from > 180)
        to -= 360;
    if (to - from < -180)
        to += 360;
    return from + f * (to - from);
}

float Crandom() { return (float(rand() & 0x7fff) / 32767 - 0.5f) * 2; }

// Handles by configstring index; an index the tables do not hold names nothing.
int GameModel(int index) { return index > 0 && index < MAX_MODELS ? cgLevel.modelDraw[index] : 0; }
int GameSound(int index) { return index > 0 && index < MAX_SOUNDS ? cgLevel.soundPrecache[index] : 0; }
int InlineModel(int index) {
    return index > 0 && index < CG_MAX_INLINE_MODELS ? cgLevel.inlineDrawModel[index] : 0;
}

void ComputeFrameFraction() {
    cg.frameFraction = 0;
    if (cg.nextSnap && cg.nextSnap->serverTime != cg.snap->serverTime)
        cg.frameFraction = float(cg.time - cg.snap->serverTime) / float(cg.nextSnap->serverTime - cg.snap->serverTime);
    const vec3_t slow = { 0, float(cg.time & 2047) * 360 / 2048, 0 };
    const vec3_t fast = { 0, float(cg.time & 1023) * 360 / 1024, 0 };
    CG_AnglesToAxis(slow, cg.spinAxis);
    CG_AnglesToAxis(fast, cg.fastSpinAxis);
}

// The model frame: from the server entity, from time, or as the snapshot has it.
void ChooseFrame(const centity_t *cent, refEntity *ref) {
    const int flags = cent->currentState.eFlags;
    if (flags & EF_FRAME_FROM_SERVER) {
        ref->renderFlags |= RF_FRAME_FROM_SERVER;
        ref->frame = cent->gent->state.frame;
    } else if (flags & EF_FRAME_FROM_TIME) {
        ref->renderFlags |= RF_FRAME_FROM_TIME;
        ref->frame = cg.time / 100;
    } else {
        ref->frame = cent->currentState.frame;
    }
}

void AddGeneralEntity(centity_t *cent) {
    const entityState &s = cent->currentState;
    if (!s.modelindex)
        return;
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.model = GameModel(s.modelindex);
    VectorCopy(cent->lerpOrigin, ref.origin);
    VectorCopy(cent->lerpOrigin, ref.oldOrigin);
    ChooseFrame(cent, &ref);
    ref.oldFrame = ref.frame;
    if (s.eFlags & EF_SIZE_FROM_MODEL) {
        cgi_ModelExtents(ref.model, cent->gent->mins, cent->gent->maxs);
        cent->gent->state.eFlags &= ~EF_SIZE_FROM_MODEL;
    }
    if (s.number == cg.snap->ps.clientNum)
        ref.renderFlags |= RF_VIEWER;
    CG_AnglesToAxis(cent->lerpAngles, ref.axis);
    CG_AddEntityWithBeam(cent, &ref, 1);
}

void AddItem(centity_t *cent) {
    const entityState &s = cent->currentState;
    if (s.modelindex >= ITEM_COUNT)
        CG_ErrorMessage("Bad item index %i on entity", s.modelindex);
    if (s.modelindex == 0 || (s.eFlags & EF_NODRAW))
        return;
    // The look of an item comes with the item registration of the weapon module.
}

void AddMissile(centity_t *cent) {
    if (!cent->gent->isUsed)
        return;
    if (cent->currentState.weapon > MAX_WEAPON_NUMBER)
        cent->currentState.weapon = 0;
    VectorCopy(cent->currentState.angles, cent->lerpAngles);
    // Its model, light and sound come with the weapon records of the weapon module.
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
    if (s.solid == BRUSH_MODEL) {
        if (!s.modelindex)
            return;
        ref.model = InlineModel(s.modelindex);
        if (s.modelindex2) {
            if (!(s.eFlags & EF_NODRAW))
                CG_AddEntityWithBeam(cent, &ref, 0);
            for (int k = 0; k < 3; k++)
                ref.origin[k] = ref.oldOrigin[k] = (g->absmin[k] + g->absmax[k]) * 0.5f;
            ref.model = GameModel(s.modelindex2);
            ChooseFrame(cent, &ref);
            ref.skinNum = 0;
            if (g->svFlags & SVF_SPECIES_DOOR) {
                if (g->count == 3)
                    return;
                // Only the steady look: the fading counts need the entity's effect time.
                CG_AnglesToAxis(g->state.angles, ref.axis);
                ref.shaderRGBA[3] = 255;
                cgi_AddSceneEntity(&ref);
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
    if (!(s.eFlags & EF_NODRAW))
        CG_AddEntityWithBeam(cent, &ref, 1);
}

void AddBeam(centity_t *cent) {
    refEntity ref;
    memset(&ref, 0, sizeof ref);
    ref.reType = SHAPE_BEAM;
    ref.renderFlags = RF_MOVER;
    VectorCopy(cent->currentState.pos.trBase, ref.origin);
    VectorCopy(cent->currentState.origin2, ref.oldOrigin);
    VectorSet(ref.axis[0], 1, 0, 0);
    VectorSet(ref.axis[1], 0, 1, 0);
    VectorSet(ref.axis[2], 0, 0, 1);
    cgi_AddSceneEntity(&ref);
}

void AddSpeaker(centity_t *cent) {
    const entityState &s = cent->currentState;
    const gentity *g = cent->gent;
    if ((g->soundSet && g->soundSet[0]) || s.clientNum == 0 || cg.time < cent->nextSoundTime)
        return;
    cgi_StartSound(nullptr, s.number, CHAN_SPEAKER, GameSound(s.eventParm));
    cent->nextSoundTime = int(float(cg.time) + float(s.frame) * 100 + Crandom() * float(s.clientNum) * 100);
}

void AddEntityOfType(centity_t *cent) {
    const int type = cent->currentState.eType;
    switch (type) {
    case ET_GENERAL: AddGeneralEntity(cent); break;
    case ET_PLAYER: CG_Player(cent); break;
    case ET_ITEM: AddItem(cent); break;
    case ET_MISSILE: AddMissile(cent); break;
    case ET_MOVER: AddMover(cent); break;
    case ET_BEAM: AddBeam(cent); break;
    case ET_PORTAL_SURFACE: break;   // the portal surface needs the table of normal directions
    case ET_SPEAKER: AddSpeaker(cent); break;
    case ET_PUSH_TRIGGER:
    case ET_TELEPORT_TRIGGER:
    case ET_HIDDEN: break;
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
    CG_AddCEntity(cent);

    if (s.solid == BRUSH_MODEL && s.modelindex > 0 && s.modelindex < CG_MAX_INLINE_MODELS) {
        vec3_t origin;
        VectorAdd(cent->lerpOrigin, cgLevel.inlineModelMidpoints[s.modelindex], origin);
        cgi_SetEntitySoundOrigin(n, origin);
    } else {
        cgi_SetEntitySoundOrigin(n, cent->lerpOrigin);
    }

    if (s.loopSound) {
        const vec3_t still = { 0, 0, 0 };
        cgi_AddLoopSound(n, cent->lerpOrigin, still, s.eType == ET_MOVER ? s.loopSound : GameSound(s.loopSound));
    }

    if (s.constantLight) {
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

// Players and NPCs until their rendering module arrives.
__attribute__((weak)) void CG_Player(centity_t *) {}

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
            cent->lerpAngles[k] = AngleLerp(a0[k], a1[k], f);
        }
        return;
    }
    const gentity *g = cent->gent;
    if (!g)
        EvaluateTrajectory(&s.pos, cg.time, cent->lerpOrigin);
    else if (!(g->state.eFlags & EF_HELD_ORIGIN) && g->state.pos.trType != TRJ_STILL)
        EvaluateTrajectory(&g->state.pos, cg.time, cent->lerpOrigin);
    else
        VectorCopy(g->currentOrigin, cent->lerpOrigin);
    EvaluateTrajectory(&s.apos, cg.time, cent->lerpAngles);
    CG_AdjustForMover(cent->lerpOrigin, s.groundEntityNum, cg.snap->serverTime, cg.time, cent->lerpOrigin);
}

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
        if (cent->currentState.eType > ET_CLIENT_THINK || !cent->gent)
            continue;
        AddSnapshotEntity(cent);
    }
}

void CG_AddEntityWithBeam(centity_t *cent, refEntity *ref, int withBoltOn) {
    gentity *g = cent->gent;
    const int flags = g->state.eFlags, until = g->delay, now = cg.time;
    (void)withBoltOn;   // bolt-on models come with the body rendering module
    if (cent->currentState.solid == BRUSH_MODEL || !(flags & EF_BEAM_ANY)) {
        cgi_AddSceneEntity(ref);
        return;
    }
    if (flags & EF_BEAM_IN) {
        if (until > now + 2000)
            cgi_AddSceneEntity(ref);
    } else if ((flags & EF_BEAM_OUT) && until > 0 && until <= now + 1999) {
        cgi_AddSceneEntity(ref);
    }
    if ((flags & EF_BEAM_OUT) && until < now)
        g->state.eFlags &= ~EF_BEAM_OUT;
    if ((g->state.eFlags & EF_BEAM_IN) && until < now)
        g->state.eFlags &= ~EF_BEAM_IN;
    ref->customShader = cgi_LoadShader(flags & EF_DISRUPTOR  ? "powerups/disruptor"
                                       : flags & EF_KRAL_BEAM ? "powerups/kralBeamEffect"
                                                              : "powerups/beamEffect");
    cgi_AddSceneEntity(ref);
}

void CG_PositionEntityOnTag(refEntity *entity, const refEntity *parent, int parentModel, const char *tagName) {
    tagOrientation_t tag{};   // a model without the tag leaves it untouched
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
    vec3_t turned[3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            turned[i][j] = entity->axis[i][0] * tag.axis[0][j] + entity->axis[i][1] * tag.axis[1][j] +
                           entity->axis[i][2] * tag.axis[2][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            entity->axis[i][j] = turned[i][0] * parent->axis[0][j] + turned[i][1] * parent->axis[1][j] +
                                 turned[i][2] * parent->axis[2][j];
    if (tagOut) {
        VectorCopy(tag.origin, tagOut);
        for (int i = 0; i < 3; i++)
            VectorCopy(tag.axis[i], tagOut + 3 + 3 * i);
    }
}

int CG_MoverSetSound(const char *setName, int stage) { return cgi_BrushModelAmbientSound(setName, stage); }
