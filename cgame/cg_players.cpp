// Players and NPCs in the scene: up to three body models hung on each other's tags (legs, torso on
// the legs' "tag_torso", head on the torso's "tag_head"), the blob shadow and the water wake, the
// shells of their powerups, the face expressions, and the world points the server game and the
// NPC code read back (head, torso and eye points).
#include "cgame/cg_local.h"
#include "fx/fx_public.h"
#include "game/g_cgame.h"
#include "shared/bg_weapondata.h"
#include "shared/q_string.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

enum { CHAN_AUTO = 0, CHAN_WEAPON = 2 };

// Render flags of the body parts.
enum { RF_LIGHTING_ORIGIN = 0x80, RF_SHADOW_PLANE = 0x100, RF_NO_SHADOW_FLASH = 0xc0 };

// Player-state powerup timers the shells look at.
enum {
    PW_BEAM_OUT = 1, PW_QUAD_HIDE = 3, PW_BEAM_IN = 4, PW_DISRUPTOR = 5, PW_FORGE_FADE = 8, PW_ELECTRIC = 10,
    PW_QUANTUM = 11, PW_ZELTOR = 12, PW_OTHER = 7, PW_WEAPON_SWAP = 15,
};

// entityState.powerups bits: bit n while timer n runs, and the weapon swap's own bit.
enum {
    PWB_BEAM = 0x2, PWB_KRAL_BEAM = 0x8, PWB_NO_SHADOW = 0x10, PWB_DISRUPTOR = 0x20, PWB_GHEDRIN_SHIELD = 0x40,
    PWB_OMBRIX_SHIELD = 0x80, PWB_FORGE_FADE = 0x100, PWB_ELECTRIC = 0x400, PWB_QUANTUM = 0x800, PWB_ZELTOR = 0x1000,
    PWB_WEAPON_SWAP = 0x8000,
};

enum {
    EF_DRAW_IN_CAMERA = 0x2, EF_DRONE_FIRING = 0x200, EF_HEAD_SPARKS = 0x20000, EF_BEAM_GROW = 0x100000,
    EF_BEAM_SHRINK = 0x200000,
};
enum { RACE_OMBRIX = 2, RACE_BEAM_6 = 6, RACE_BEAM_7 = 7, RACE_DRONE = 8, RACE_TENDRILS = 10 };
enum { BOLTON_BEAMING_IN = 0x1 };

// The bodies a bolt-on definition can hang its model on, by its target model number.
enum { BOLT_LEGS, BOLT_TORSO, BOLT_HEAD, BOLT_WEAPON, BOLT_PARENTS };

// Only the first muzzle source of the player's own body in first person updates its client record.
bool firstPersonBody;

float Random() { return float(rand() & 0x7fff) / 32767; }
float SquaredDistance(const vec3_t a, const vec3_t b) {
    vec3_t d;
    VectorSubtract(a, b, d);
    return DotProduct(d, d);
}
float Crandom() { return 2 * (Random() - 0.5f); }

void AddWithShader(refEntity *ref, const char *shader, float shaderTime) {
    ref->customShader = cgi_LoadShader(shader);
    ref->shaderTime = shaderTime;
    cgi_AddSceneEntity(ref);
}

void SetColour(refEntity *ref, byte r, byte g, byte b, byte a) {
    ref->shaderRGBA[0] = r;
    ref->shaderRGBA[1] = g;
    ref->shaderRGBA[2] = b;
    ref->shaderRGBA[3] = a;
}

// A timer that ran out is cleared; true when it ran out now.
bool Expire(int &timer) {
    if (timer && timer < cg.time) {
        timer = 0;
        return true;
    }
    return false;
}

void ScaleAxis(vec3_t axis[3], const float scale[3]) {
    for (int i = 0; i < 3; i++)
        VectorScale(axis[i], scale[i], axis[i]);
}

// The blob shadow under the character; the shadow plane for the renderer's projected shadows, 0
// when there is none.
float AddShadow(centity_t *cent, bool *hit) {
    *hit = false;
    if (!cg_shadows.integer || (cent->currentState.powerups & PWB_NO_SHADOW))
        return 0;
    const vec3_t mins = { -7, -7, 0 }, maxs = { 7, 7, 2 };
    vec3_t end;
    VectorCopy(cent->lerpOrigin, end);
    end[2] -= 128;
    traceResult_t tr;
    cgi_BoxTrace(&tr, cent->lerpOrigin, end, mins, maxs, 0, 0x2010001);   // the world only: not the body itself
    if (tr.fraction >= 1)
        return 0;
    *hit = true;
    if (cg_shadows.integer == 1)
        CG_ImpactMark(cgi_LoadShader("markShadow"), tr.endpos, tr.plane.normal, cent->legs.yawAngle, 1, 1, 1,
                      1 - tr.fraction, 0, 16, 1);
    return tr.endpos[2] + 1;
}

void AddWake(const centity_t *cent) {
    if (!cg_shadows.integer)
        return;
    vec3_t below, above;
    VectorCopy(cent->lerpOrigin, below);
    below[2] -= 24;
    VectorCopy(cent->lerpOrigin, above);
    above[2] += 32;
    if (!(cgi_ContentsAt(below, 0) & 0x38) || (cgi_ContentsAt(above, 0) & 0x39))
        return;
    traceResult_t tr;
    const vec3_t zero = { 0, 0, 0 };
    cgi_BoxTrace(&tr, above, below, zero, zero, 0, 0x38);
    if (tr.fraction >= 1)
        return;
    const float corners[4][2] = { { -32, -32 }, { -32, 32 }, { 32, 32 }, { 32, -32 } };
    const float st[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    polyVert verts[4];
    for (int i = 0; i < 4; i++) {
        VectorSet(verts[i].xyz, tr.endpos[0] + corners[i][0], tr.endpos[1] + corners[i][1], tr.endpos[2]);
        verts[i].st[0] = st[i][0];
        verts[i].st[1] = st[i][1];
        for (byte &b : verts[i].modulate)
            b = 255;
    }
    if (const int wake = cgi_LoadShader("wake"))
        cgi_AddPolygon(wake, 4, verts);
}

// Sparks about the head while its timer runs (a shocked or damaged character).
void AddHeadSparks(const refEntity &head, int until) {
    if (cg.time >= until)
        return;
    float f = float(until - cg.time) / 2000;
    if (f > 0.5f)
        f = 1 - f;
    const int dark = cgi_LoadShader("gfx/misc/dkorangeparticle");
    const vec3_t white = { 1, 1, 1 };
    const float sides[3][2] = { { 1, -1 }, { 1, 1 }, { 2, 1 } };   // axis row, direction: right, left, top
    for (const auto &side : sides) {
        const float *dir = head.axis[int(side[0])];
        const float sign = side[1];
        vec3_t start, end, far;
        VectorMA(head.origin, 4 * sign, dir, start);
        VectorMA(start, 4 * sign, dir, end);
        fxCalls.FX_CreateLineEx(start, end, white, white, dark, 0, 1, 1, 0, 1, 0, 100);
        VectorMA(start, (12 * f + 4) * sign, dir, far);
        const int bright = cgi_LoadShader(rand() & 1 ? "gfx/misc/orangeparticle" : "gfx/misc/yellowparticle");
        fxCalls.FX_CreateLineEx(start, far, white, white, bright, 0, 1, 2, 0, 1, 0, 100);
    }
}

// The random sparks of a character that has its spark flag.
void AddBodySparks(centity_t *cent, const refEntity &head, const refEntity &torso) {
    if (float(cg.frametime + 1) * float(rand() & 0x7fff) <= float(0x2ffff))
        return;
    vec3_t point;
    for (int i = 0; i < 3; i++)
        point[i] = (head.origin[i] + torso.origin[i]) / 2 + 4 * Crandom();
    if (Random() >= 0.5f)
        return;
    // The spurt picks its own sparks' motion.
    FX_SparkSpurt(point);
    if (Random() < 0.25f) {
        char path[MAX_QPATH];
        snprintf(path, sizeof path, "sound/ambience/spark%d.wav", 1 + (rand() % 6));
        cgi_StartSound(nullptr, cent->currentState.number, CHAN_AUTO, cgi_RegisterSound(path));
    }
}

// The hunter-seeker drone: its laser from one of two muzzles, its three thruster flames and its
// hover hum. Its muzzle is the body's only muzzle, so no later source overwrites it.
void AddDroneParts(centity_t *cent, const refEntity &legs) {
    gentity *s = cent->gent;
    gameClient_t *c = s->client;
    vec3_t muzzle, axis[3];
    CG_GetTagWorld(&legs, s->count ? "tag_weapon2" : "tag_weapon3", muzzle, axis);
    firstPersonBody = true;
    VectorCopy(muzzle, c->muzzlePoint);
    c->muzzlePointTime = cg.time;
    if (s->state.eFlags & EF_DRONE_FIRING) {
        vec3_t end;
        VectorMA(muzzle, 1024, axis[0], end);
        traceResult_t tr;
        const vec3_t zero = { 0, 0, 0 };
        CG_TraceMove(&tr, muzzle, zero, zero, end, s->state.number, 0x6040001);
        // The beam draws its own pair of lines, flare and curve.
        fxCalls.FX_DroneLaserBeam(muzzle, tr.endpos);
        s->state.eFlags &= ~EF_DRONE_FIRING;
    }
    for (const char *tag : { "tag_thruster1", "tag_thruster2", "tag_thruster3" }) {
        vec3_t origin, thrusterAxis[3];
        CG_GetTagWorld(&legs, tag, origin, thrusterAxis);
        fxCalls.FX_DroneThrusterFlame(origin, thrusterAxis[0], s->state.eFlags & 1);
    }
    const vec3_t still = { 0, 0, 0 };
    cgi_AddLoopSound(cent->currentState.number, cent->lerpOrigin, still,
                     cgi_RegisterSound("sound/enemies/hunter/hover.wav"));
}

// The loop sound of a weapon held firing, and its stop sound once it stops. A Zeltor out of its
// ammunition sputters: its loop plays on every other frame.
void UpdateFiringSound(centity_t *cent) {
    const entityState &state = cent->currentState;
    const int weapon = state.weapon;
    if (weapon <= 0 || weapon >= WP_NUM_WEAPONS)
        return;
    const weaponInfo_t &info = cgWeapons[weapon];
    if (state.eFlags & EF_FIRING) {
        const gameClient_t *c = cent->gent ? cent->gent->client : nullptr;
        const int sound = (state.eFlags & EF_ALT_FIRING) ? info.altFiringSound : info.firingSound;
        const bool sputter = c && c->ps.ammo[AMMO_ZELTOR] < 1;
        const vec3_t still = { 0, 0, 0 };
        if (sound && (!sputter || (cg.frameCount & 1)))
            cgi_AddLoopSound(state.number, cent->lerpOrigin, still, sound);
        cent->wasFiring = 1;
    } else if (cent->wasFiring) {
        if (info.stopSound)
            cgi_StartSound(cent->lerpOrigin, state.number, CHAN_WEAPON, info.stopSound);
        cent->wasFiring = 0;
    }
}

// The weapon in the character's hand, on the torso's "tag_weapon", with its muzzle flash for a
// moment after each shot. The muzzle is written back for the server game's shots; in first
// person the view weapon writes it instead. gun is the weapon as placed, without a model when none
// is carried.
void AddHeldWeapon(centity_t *cent, const refEntity &torso, int flags, float shadowPlane, int base, refEntity &gun) {
    gentity *s = cent->gent;
    gameClient_t *c = s->client;
    memset(&gun, 0, sizeof gun);
    const int weapon = cent->currentState.weapon;
    if (weapon <= 0 || weapon >= WP_NUM_WEAPONS)
        return;
    CG_RegisterWeapon(weapon);
    const weaponInfo_t &info = cgWeapons[weapon];
    if (!info.worldModel)
        return;
    gun.model = info.worldModel;
    VectorCopy(cent->lerpOrigin, gun.lightingOrigin);
    CG_PositionEntityOnTag(&gun, &torso, torso.model, "tag_weapon");
    gun.renderFlags = flags;
    gun.shadowPlane = shadowPlane;
    const bool hidden = weapon == WP_OMBRIX_TASER && s->NPC_type && !Q_stricmp(s->NPC_type, "vorblax");
    if (!hidden)
        CG_AddRefEntityWithPowerups(&gun, cent->currentState.powerups & 0x8096, s);

    int flashModel = 0;
    if (cg.time - cent->muzzleFlashTime <= 20) {
        const bool alt = s->altFire && info.altFlashModel;
        const int first = alt ? info.altFlashModel : info.flashModel;
        const int second = alt ? info.altFlash2Model : info.flash2Model;
        flashModel = second && (rand() & 1) ? second : first;
    }
    if (flashModel) {
        refEntity flash;
        memset(&flash, 0, sizeof flash);
        flash.model = flashModel;
        CG_PositionEntityOnTag(&flash, &gun, gun.model, "tag_flash");
        flash.renderFlags = base | RF_NO_SHADOW_FLASH;
        cgi_AddSceneEntity(&flash);
        const float *colour = weaponData[weapon].flashcolor;
        if (colour[0] || colour[1] || colour[2])
            cgi_AddDynamicLight(flash.origin, float(200 + (rand() & 31)), colour[0], colour[1], colour[2]);
        if (!firstPersonBody) {
            CG_AddWeaponBeam(cent, flash.origin);
            firstPersonBody = true;
            VectorCopy(flash.origin, c->muzzlePoint);
            c->muzzlePointTime = cg.time;
        }
    } else if (!firstPersonBody) {
        CG_GetTagWorld(&gun, "tag_flash", c->muzzlePoint, nullptr);
        c->muzzlePointTime = cg.time;
    }
}

// The light the character stands in, for the NPCs' sight: the strongest of the directed light's
// components at its draw origin.
void SetEntityLightLevel(centity_t *cent) {
    if (!cent->gent)
        return;
    vec3_t ambient = { 0, 0, 0 }, directed = { 0, 0, 0 }, direction = { 0, 0, 1 };
    cgi_LightAtPoint(cent->lerpOrigin, ambient, directed, direction);
    float level = directed[0];
    if (directed[1] > level)
        level = directed[1];
    if (directed[2] > level)
        level = directed[2];
    G_SetEntityLightLevel(cent->gent, level);
}

// A character that beams in grows from a line to full width over half a second; one that beams
// out shrinks back to nothing. The entity-state time is when the beam started.
void UpdateBeamScale(centity_t *cent) {
    gentity *s = cent->gent;
    gameClient_t *c = s->client;
    if (c->race != RACE_BEAM_6 && c->race != RACE_BEAM_7 && c->playerTeam != TEAM_FORGE)
        return;
    const float elapsed = float(cg.time - s->state.time);
    auto done = [&](int bit, float scale) {
        VectorSet(c->modelScale, scale, scale, scale);
        s->state.eFlags &= ~bit;
        c->ps.eFlags &= ~bit;
    };
    if (s->state.eFlags & EF_BEAM_GROW) {
        if (elapsed < 500)
            VectorSet(c->modelScale, elapsed / 500 * 100, elapsed / 500 * 100, 100);
        else
            done(EF_BEAM_GROW, 100);
    }
    if (s->state.eFlags & EF_BEAM_SHRINK) {
        if (elapsed < 500) {
            float width = 100 - elapsed / 500 * 100;
            if (width > 100)
                width = 100;
            VectorSet(c->modelScale, width, width, 100);
        } else {
            done(EF_BEAM_SHRINK, 1);
        }
    }
}

// The assimilator's two tubes from the left hand to its victim, while the victim is within reach.
void AddAssimilatorTubes(centity_t *cent, const refEntity &torso) {
    gentity *s = cent->gent;
    gameClient_t *c = s->client;
    if (cent->currentState.weapon != WP_OMBRIX_ASSIMILATOR || !(G_ClientAssimilating(c) & CLIENT_ASSIMILATING) ||
        !s->enemy || !s->enemy->client)
        return;
    refEntity hand;
    memset(&hand, 0, sizeof hand);
    CG_PositionEntityOnTag(&hand, &torso, torso.model, "tag_lhand");
    vec3_t target;
    if (s->enemy->state.number == 0) {
        VectorCopy(cg.refdef.viewOrigin, target);
        target[2] -= 8;
    } else {
        const centity_t &victim = cg_entities[s->enemy->state.number & (MAX_GENTITIES - 1)];
        const bool torsoNearer = SquaredDistance(hand.origin, victim.torsoPoint) <=
                                 SquaredDistance(hand.origin, victim.headPoint);
        VectorCopy(torsoNearer ? victim.torsoPoint : victim.headPoint, target);
    }
    if (SquaredDistance(hand.origin, target) > 576)
        return;
    const float *right = hand.axis[1], *up = hand.axis[2];
    vec3_t from, to;
    VectorAdd(hand.origin, right, from);
    VectorAdd(target, right, to);
    CG_AddTubeBeam(from, to, up, 0.25f);
    VectorSubtract(hand.origin, right, from);
    VectorSubtract(target, right, to);
    CG_AddTubeBeam(from, to, up, 0.25f);
}

// The tendril trails of a race-10 creature's melee strikes: during the strike's frames each side
// sweeps two triangles between this frame's hand and weapon-tag points and the last frame's,
// kept in the entity (right side in the two effect points, left side in the two colour slots).
void AddTendrils(centity_t *cent, const refEntity &torso) {
    gentity *s = cent->gent;
    const int anim = cent->currentState.torsoAnim & ~ANIM_TOGGLEBIT;
    const int frame = cent->torso.frame;
    bool left;
    if (anim == BOTH_MELEE2 && frame >= 228 && frame <= 230)
        left = false;
    else if (anim == BOTH_MELEE1 && frame >= 221 && frame <= 223)
        left = true;
    else
        return;
    int *trail = NPC_StrikeTrailFlag(s);
    if (!trail)
        return;
    vec3_t rightHand, rightTag, leftHand, leftTag;
    CG_GetTagWorld(&torso, "tag_rhand", rightHand, nullptr);
    CG_GetTagWorld(&torso, "tag_weapon2", rightTag, nullptr);
    if (left) {
        CG_GetTagWorld(&torso, "tag_lhand", leftHand, nullptr);
        CG_GetTagWorld(&torso, "tag_weapon", leftTag, nullptr);
    }
    if (*trail) {
        const int white = cgi_LoadShader("white2");
        FX_CreateTri(rightHand, rightTag, s->pos1, white, 0, 1, 0, 400);
        FX_CreateTri(s->pos1, s->pos2, rightTag, white, 0, 1, 0, 400);
        if (left) {
            FX_CreateTri(leftHand, leftTag, s->startRGBA, white, 0, 1, 0, 400);
            FX_CreateTri(s->startRGBA, s->finalRGBA, leftTag, white, 0, 1, 0, 400);
        }
    }
    // The first frame of a strike draws nothing but keeps its points, so the next frame's trail
    // starts where this strike is and not where the last one ended.
    *trail = 1;
    VectorCopy(rightHand, s->pos1);
    VectorCopy(rightTag, s->pos2);
    if (left) {
        VectorCopy(leftHand, s->startRGBA);
        VectorCopy(leftTag, s->finalRGBA);
    }
}

// The bolt-on models the character carries, each on the body part its definition names; one
// beaming in gets the beam shell for two seconds after its beam started.
void AddBoltOns(centity_t *cent, const refEntity *const parents[BOLT_PARENTS], int powerups) {
    gentity *s = cent->gent;
    for (boltOnSlot_t &slot : s->client->boltOnSlots) {
        if (slot.index < 0 || slot.index >= numBoltOnDefs || slot.index >= MAX_BOLTON_DEFS)
            continue;
        const int target = boltOnDefs[slot.index].targetModel;
        if (target < 0 || target >= BOLT_PARENTS || !parents[target] || !parents[target]->model)
            continue;
        refEntity bolt;
        if (!CG_PlaceBoltOn(&bolt, slot.index, &slot, cent->lerpOrigin, parents[target]))
            continue;
        CG_AddRefEntityWithPowerups(&bolt, powerups, s);
        if (slot.beamFlags & BOLTON_BEAMING_IN) {
            AddWithShader(&bolt, "powerups/beamEffect", float(slot.beamTime + 2000) / 1000);
            if (slot.beamTime + 1900 < cg.time)
                slot.beamFlags &= ~BOLTON_BEAMING_IN;
        }
    }
}

void EyeFromPart(gameClient_t *c, centity_t *cent, const refEntity &part, float up) {
    VectorCopy(part.origin, c->eyePoint);
    c->eyePoint[2] += up;
    VectorToAngles(part.axis[0], cent->eyeAngles);
}

} // namespace

void CG_GetTagWorld(const refEntity *ref, const char *tagName, vec3_t origin, vec3_t axis[3]) {
    refEntity tagged;
    memset(&tagged, 0, sizeof tagged);
    for (int i = 0; i < 3; i++)
        tagged.axis[i][i] = 1;
    CG_PositionRotatedEntityOnTag(&tagged, ref, ref->model, tagName, nullptr);
    VectorCopy(tagged.origin, origin);
    if (axis)
        for (int i = 0; i < 3; i++)
            VectorCopy(tagged.axis[i], axis[i]);
}

void CG_AddRefEntityWithPowerups(refEntity *ref, int P, gentity *owner) {
    if (!owner || !owner->client) {
        cgi_AddSceneEntity(ref);
        return;
    }
    playerState &ps = owner->client->ps;
    int *t = ps.powerups;
    const int now = cg.time;
    if (Expire(t[PW_BEAM_OUT]) && (P & PWB_BEAM))
        return;
    Expire(t[PW_BEAM_IN]);
    Expire(t[PW_WEAPON_SWAP]);
    Expire(t[PW_QUAD_HIDE]);
    // A disruptor that runs out leaves nothing of its victim: the entity is not drawn again.
    if (Expire(t[PW_DISRUPTOR]) && (P & PWB_DISRUPTOR)) {
        ps.eFlags |= ES_NOT_DRAWN;
        return;
    }
    Expire(t[PW_ELECTRIC]);
    if (Expire(t[PW_QUANTUM]) && (P & PWB_QUANTUM)) {
        ps.eFlags |= ES_NOT_DRAWN;
        return;
    }
    if (Expire(t[PW_ZELTOR]) && (P & PWB_ZELTOR)) {
        ps.eFlags |= ES_NOT_DRAWN;
        return;
    }
    Expire(t[PW_OTHER]);

    const float fxTime = 0;   // the shells' shader clock starts with the level
    const int beamOut = t[PW_BEAM_OUT], beamIn = t[PW_BEAM_IN];
    const bool plain = (beamIn && (beamOut > now + 2000 || (beamIn > 0 && beamIn <= now + 1999))) ||
                       (!beamIn && beamOut > now + 2000) ||
                       (!beamOut && !beamIn && !t[PW_WEAPON_SWAP] && !t[PW_DISRUPTOR] && !t[PW_QUANTUM] &&
                        !t[PW_ZELTOR]);
    if (plain) {
        cgi_AddSceneEntity(ref);
    } else if (t[PW_WEAPON_SWAP] > 0) {
        cgi_AddSceneEntity(ref);
        if ((P & PWB_WEAPON_SWAP) && !(P & (PWB_BEAM | PWB_NO_SHADOW)))
            AddWithShader(ref, "powerups/beamEffect", (fxTime - 800) / 1000);
    }

    if (P & (PWB_BEAM | PWB_NO_SHADOW))
        AddWithShader(ref, "powerups/beamEffect", fxTime / 1000);
    if (P & PWB_WEAPON_SWAP)
        AddWithShader(ref, "powerups/beamEffect", (fxTime - 800) / 1000);
    if (P & PWB_KRAL_BEAM)
        AddWithShader(ref, "powerups/kralBeamEffect", fxTime / 1000);
    if (P & PWB_DISRUPTOR) {
        SetColour(ref, 255, 255, 255, 0);
        AddWithShader(ref, "powerups/disruptor", fxTime / 1000);
    }
    if (P & PWB_ZELTOR) {
        SetColour(ref, 255, 255, 255, 0);
        AddWithShader(ref, "powerups/zeltor_disruptor", fxTime / 1000);
    }
    if ((P & PWB_ELECTRIC) && t[PW_ELECTRIC] - now > 1000 && Random() > 0.4f) {
        const byte level = byte(int(floorf(float(t[PW_ELECTRIC] - now - 4000) / 4000 * 255)) & 0xff);
        SetColour(ref, level, level, level, 255);
        AddWithShader(ref, "gfx/misc/electric", ref->shaderTime);
        if (Random() > 0.9f)
            cgi_StartSound(ref->origin, owner->state.number, CHAN_AUTO, cgWeapons[WP_DREADNOUGHT].altMissileHitSound);
    }
    if (P & PWB_QUANTUM) {
        SetColour(ref, 255, 255, 255, 255);
        AddWithShader(ref, "powerups/quantum_disruptor", fxTime / 1000);
    }
    if (P & PWB_OMBRIX_SHIELD)
        AddWithShader(ref, "gfx/effects/ombrixfullbodyshield", ref->shaderTime);
    if (P & PWB_GHEDRIN_SHIELD)
        AddWithShader(ref, "gfx/effects/ghedrinshield", ref->shaderTime);
    if (P & PWB_FORGE_FADE) {
        float f = float(now - t[PW_FORGE_FADE]) / 3000;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        const byte level = byte(f * 255);
        SetColour(ref, level, level, level, 255);
        AddWithShader(ref, "gfx/misc/forge_fade", ref->shaderTime);
    }
}

int CG_ChooseHeadSkinOffset(centity_t *cent) {
    const gentity *s = cent->gent;
    const int voice = gameImports.voiceLevels ? gameImports.voiceLevels[cent->currentState.clientNum & 1023] : 0;
    const bool dead = s->health <= 0;
    if (voice >= 1 && !dead)
        return voice;
    if (dead)
        return 3;
    const float now = float(cg.time);
    float &blink = cent->faceBlinkTime, &frown = cent->faceFrownTime, &aux = cent->faceAuxTime;
    if (blink == 0) {
        blink = now + 3000 + Random() * 2000;
        frown = aux = now + 6000 + Random() * 4000;
    }
    if (aux < 0) {
        if (now <= -aux)
            return 4;
        aux = now + 6000 + Random() * 4000;
    } else if (now > aux) {
        aux = -(now + 3000);
        return 4;
    }
    bool blinking = false;
    if (voice != -1) {
        if (blink < 0) {
            if (now <= -blink)
                blinking = true;
            else
                blink = now + 3000 + Random() * 2000;
        } else if (now > blink) {
            blink = -(now + 200);
            blinking = true;
        }
    } else if (blink < 0 || now > blink) {
        blink = now + 3000 + Random() * 2000;   // a character that never speaks never blinks either
    }
    if (frown < 0) {
        if (now <= -frown)
            return blinking ? 3 : 2;
        frown = now + 6000 + Random() * 4000;
    } else if (now > frown) {
        frown = -(now + 3000);
        return blinking ? 3 : 2;
    }
    return blinking ? 1 : 0;
}

void CG_SetFaceTimers(int entityNum, float blink, float frown, float aux) {
    if (entityNum < 0 || entityNum >= MAX_GENTITIES)
        return;
    centity_t &cent = cg_entities[entityNum];
    cent.faceBlinkTime = blink;
    cent.faceFrownTime = frown;
    cent.faceAuxTime = aux;
}

namespace {

// What every part of one character's body is drawn with.
struct bodyPass_t {
    centity_t *cent;
    gentity *s;
    gameClient_t *c;
    const clientInfo_t &ci;
    float scale[3];
    int base, bodyFlags, powerups;
    float shadowPlane;
};

// The legs at the body's origin; false when there is no legs model, and so no body.
bool AddLegs(const bodyPass_t &b, refEntity &legs) {
    centity_t *cent = b.cent;
    legs.model = b.ci.media[CI_LEGS_MODEL];
    legs.customSkin = b.ci.media[CI_LEGS_SKIN];
    VectorCopy(cent->lerpOrigin, legs.origin);
    VectorCopy(cent->lerpOrigin, legs.oldOrigin);
    VectorCopy(cent->lerpOrigin, legs.lightingOrigin);
    legs.shadowPlane = b.shadowPlane;
    legs.renderFlags = b.bodyFlags;
    if (b.scale[0] != 1 || b.scale[1] != 1 || b.scale[2] != 1) {
        ScaleAxis(legs.axis, b.scale);
        legs.nonNormalizedAxes = 1;
        // the legs model stands on its origin 24 units up, so a taller body is raised to keep its feet down
        legs.origin[2] += 24 * (b.scale[2] - 1);
        legs.lightingOrigin[2] += 24 * (b.scale[2] - 1);
    }
    if (b.s->target && cg_highlightDeathScripts.string[0] && strstr(b.s->target, cg_highlightDeathScripts.string))
        cent->currentState.powerups |= PWB_OMBRIX_SHIELD;
    if (!legs.model)
        return false;
    CG_AddRefEntityWithPowerups(&legs, b.powerups, b.s);
    return true;
}

// A part hung on its parent's tag, drawn with the body's flags; where it sits and faces is kept.
void HangPart(const bodyPass_t &b, refEntity &part, int model, int skin, const refEntity &parent, const char *tagName,
              vec3_t point, vec3_t angles) {
    part.model = model;
    part.customSkin = skin;
    VectorCopy(b.cent->lerpOrigin, part.lightingOrigin);
    float tag[12];
    CG_PositionRotatedEntityOnTag(&part, &parent, parent.model, tagName, tag);
    VectorCopy(part.origin, point);
    VectorToAngles(tag + 3, angles);
    part.renderFlags = b.bodyFlags;
    part.shadowPlane = b.shadowPlane;
    CG_AddRefEntityWithPowerups(&part, b.powerups, b.s);
}

// The head on the torso, and the eyes in it.
void AddHead(const bodyPass_t &b, const refEntity &torso, refEntity &head) {
    centity_t *cent = b.cent;
    gameClient_t *c = b.c;
    const int skin = b.ci.media[CI_HEAD_SKIN] + (b.ci.media[CI_HEAD_SKIN_VARIANTS] ? CG_ChooseHeadSkinOffset(cent) : 0);
    HangPart(b, head, b.ci.media[CI_HEAD_MODEL], skin, torso, "tag_head", cent->headPoint, cent->headAngles);
    AddHeadSparks(head, c->ps.powerups[PW_DISRUPTOR]);
    // The ombrix head carries its eye laser on its "tag_ear".
    if (c->race == RACE_OMBRIX && (cent->currentState.eFlags & EF_EYE_LASER) && c->ps.stats[STAT_HEALTH] > 0)
        CG_OmbrixEyeLaser(cent, &head, "tag_ear");
    if (!firstPersonBody) {
        const float *offset = CG_RaceEyeOffset(c->race);
        VectorCopy(head.origin, c->eyePoint);
        VectorMA(c->eyePoint, offset[1] * b.scale[2], head.axis[2], c->eyePoint);
        VectorMA(c->eyePoint, offset[0] * b.scale[0], head.axis[0], c->eyePoint);
        VectorToAngles(head.axis[0], cent->eyeAngles);
    }
    if (b.s->state.eFlags & EF_HEAD_SPARKS)
        AddBodySparks(cent, head, torso);
}

// The torso on the legs with what its race wears, the head on it and the held weapon.
void AddTorso(const bodyPass_t &b, const refEntity &legs, refEntity &torso, refEntity &head, refEntity &gun) {
    centity_t *cent = b.cent;
    gameClient_t *c = b.c;
    HangPart(b, torso, b.ci.media[CI_TORSO_MODEL], b.ci.media[CI_TORSO_SKIN], legs, "tag_torso", cent->torsoPoint,
             cent->torsoAngles);
    if (c->race == RACE_TENDRILS)
        AddTendrils(cent, torso);
    else if (c->race == RACE_DRONE && b.s->NPC_type && !Q_stricmp(b.s->NPC_type, "hunterseeker"))
        AddDroneParts(cent, legs);
    AddAssimilatorTubes(cent, torso);
    if (b.ci.media[CI_HEAD_MODEL])
        AddHead(b, torso, head);
    else
        EyeFromPart(c, cent, torso, b.s->maxs[2] - 4);   // without a head the eyes sit near the top of the box
    AddHeldWeapon(cent, torso, b.bodyFlags, b.shadowPlane, b.base, gun);
}

} // namespace

void CG_DrawCharacter(centity_t *cent) {
    firstPersonBody = false;
    SetEntityLightLevel(cent);
    gentity *s = cent->gent;
    const entityState &state = cent->currentState;
    if ((state.eFlags & ES_NOT_DRAWN) || !s || !s->client)
        return;
    if (in_camera && !(state.eFlags & EF_DRAW_IN_CAMERA))
        return;
    gameClient_t *c = s->client;
    const clientInfo_t &ci = c->clientInfo;
    if (!ci.media[CI_INFO_VALID])
        return;
    const bool ownBody = state.number == 0;
    firstPersonBody = ownBody && !cg_thirdPerson.integer;

    refEntity legs, torso, head, gun;
    memset(&legs, 0, sizeof legs);
    memset(&torso, 0, sizeof torso);
    memset(&head, 0, sizeof head);
    memset(&gun, 0, sizeof gun);
    UpdateBeamScale(cent);

    CG_PlayerAngles(cent, legs.axis, torso.axis, head.axis);
    CG_PlayerAnimation(cent, &legs.oldFrame, &legs.frame, &legs.backLerp, &torso.oldFrame, &torso.frame,
                       &torso.backLerp);
    cent->legsFrame = cent->legs.frame;
    BG_ClientAnimFields(c).torsoFrame = cent->torso.frame;
    BG_ClientAnimFields(c).legsFrame = cent->legs.frame;   // a corpse's linger starts at its last frame

    UpdateFiringSound(cent);
    bool shadowHit = false;
    const float shadowPlane = AddShadow(cent, &shadowHit);
    AddWake(cent);

    const int base = ownBody && !cg.renderingThirdPerson ? RF_THIRD_PERSON : 0;
    const bodyPass_t body = {
        cent, s, c, ci, { c->modelScale[0] / 100, c->modelScale[1] / 100, c->modelScale[2] / 100 }, base,
        base | RF_LIGHTING_ORIGIN | (cg_shadows.integer == 3 && shadowHit ? RF_SHADOW_PLANE : 0),
        state.powerups & ~PWB_WEAPON_SWAP, shadowPlane,
    };
    if (!AddLegs(body, legs))
        return;
    if (ci.media[CI_TORSO_MODEL])
        AddTorso(body, legs, torso, head, gun);
    else
        EyeFromPart(c, cent, legs, s->maxs[2] - 4);   // nor without a torso, above the legs; such a body carries no weapon

    const refEntity *const parents[BOLT_PARENTS] = { &legs, &torso, &head, &gun };
    AddBoltOns(cent, parents, body.powerups);
}
