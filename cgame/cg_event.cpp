// Entity events: the momentary happenings the server game announces in an entity's event field
// (a footstep, a shot, an impact, a cry, an effect entity firing), turned into sounds, effects
// and a few changes of the view, the weapon and the shared server entities.
#include "cgame/cg_local.h"
#include "cgame/cg_game.h"
#include "fx/fx_public.h"
#include "bg/bg_trajectory.h"
#include "game/g_cgame.h"
#include "shared/q_normals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The names debug output prints, by event number: "" prints nothing, null marks a number that
// has no handling.
const char *const eventNames[EV_LAST + 1] = {
    "", "EV_FOOTSTEP", "EV_FOOTSTEP_METAL", "EV_FOOTSPLASH", "EV_FOOTWADE", "EV_SWIM",
    "EV_STEP", "EV_STEP", "EV_STEP", "EV_STEP",
    "EV_FALL_SHORT", "EV_FALL_MEDIUM", "EV_FALL_FAR", "EV_JUMP",
    "EV_WATER_TOUCH", "EV_WATER_LEAVE", "EV_WATER_UNDER", "EV_WATER_CLEAR",
    "EV_ITEM_PICKUP", "EV_NOAMMO", "EV_CHANGE_WEAPON", "EV_FIRE_WEAPON", "EV_ALT_FIRE",
    nullptr,
    "EV_PLAYER_TELEPORT_IN", "EV_PLAYER_TELEPORT_OUT", "EV_OMBRIX_TELEPORT", "EV_VELQUOR_TELEPORT_IN",
    "EV_VELQUOR_TELEPORT_OUT", "EV_SPECIES_TELEPORT", "EV_FORGE_FADE", "EV_REPLICATOR", "EV_GRENADE_BOUNCE",
    "EV_MISSILE_STICK", "EV_BMODEL_SOUND", "EV_GENERAL_SOUND", "EV_GLOBAL_SOUND", "EV_ZELTOR",
    "", "",
    "EV_COMPRESSION_RIFLE", "EV_COMPRESSION_RIFLE_ALT", "EV_COMPRESSION_RIFLE_HIT", "EV_COMPRESSION_RIFLE_MISS",
    "EV_COMPRESSION_RIFLE_ALT_MISS", "EV_ZELK", "EV_ZELK_HIT", "EV_ZELK_MISS", "EV_ZELK_ALTFIRE",
    "EV_ZELK_ALTFIRE_HIT", "EV_ZELK_ALTFIRE_MISS", "EV_VELQUOR", "EV_VELQUOR_HIT", "EV_VELQUOR_MISS",
    "EV_GRENADE_EXPLODE", "EV_GRENADE_SHRAPNEL_EXPLODE", "EV_GRENADE_SHRAPNEL", "EV_DREADNOUGHT_HIT",
    "EV_DREADNOUGHT_MISS", "EV_QUAXIL", "EV_QUAXIL_HIT", "EV_QUAXIL_MISS",
    nullptr, nullptr,
    "EV_OMBRIX_RECYCLE", "EV_OTASER_X", "EV_OTASER_X", "EV_RIFLE", "EV_RIFLE_HIT", "EV_RIFLE_MISS",
    "", "",
    "EV_HYPO_PUFF", "EV_ARDANO_GUN", "EV_ARDANO_GUN_ALT", "EV_ARDANO_GUN_HIT", "EV_ARDANO_GUN_MISS",
    "EV_ARDANO_GUN_ALT_MISS",
    "EV_FX_SPARK", "EV_FX_STEAM", "EV_FX_COOKING_STEAM", "EV_FX_BOLT", "EV_FX_DRIP", "EV_FX_PLASMA",
    "EV_FX_ELECFIRE", "EV_FX_SURFACE_EXPLOSION", "EV_FX_ELECTRICAL_EXPLOSION", "EV_FX_SMOKE", "EV_FX_TELEPORTER",
    "EV_FX_STREAM", "EV_FX_TRANSPORTER_STREAM", "EV_FX_LASER", "EV_FX_EXPLOSION_TRAIL", "EV_FX_BLOW_CHUNKS",
    "EV_FX_OMBRIX_ENERGY_BEAM", "EV_FX_SHIMMERY_THING", "EV_FX_OMBRIX_BOLT", "EV_FX_FORGE_BOLT",
    "EV_FX_VELQUOR_TELEPORTER", "EV_FX_VELQUOR_MUSHROOM", "EV_FX_DN_BEAM_GLOW", "EV_FX_MAGIC_SMOKE",
    "EV_FX_GARDEN_FOUNTAIN_SPURT", "EV_VELQUOR_MINE_EXPLODE",
    "EV_PAIN", "EV_DEATHx", "EV_DEATHx", "EV_DEATHx", "EV_MISSILE_HIT", "EV_MISSILE_MISS",
    "EV_GREETx", "EV_GREETx", "EV_GREETx", "EV_KRAL_BEAMING", "EV_DISINTEGRATION",
    "EV_RESPONDx", "EV_RESPONDx", "EV_RESPONDx", "EV_BUSYx", "EV_BUSYx", "EV_BUSYx",
    "EV_MISSIONx", "EV_MISSIONx", "EV_MISSIONx", "EV_ANGERx", "EV_ANGERx", "EV_ANGERx",
    "EV_COMBATx", "EV_COMBATx", "EV_COMBATx", "EV_VICTORYx", "EV_VICTORYx", "EV_VICTORYx",
    "EV_SETTLEx", "EV_SETTLEx", "EV_SETTLEx", "EV_BLOCKEDx", "EV_BLOCKEDx", "EV_BLOCKEDx",
    "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx", "EV_FF_xx",
    "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx",
    "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx", "EV_CHATTER_xx",
    "EV_CHATTER_xx", "EV_CHATTER_xx",
};

enum { CHAN_AUTO = 0, CHAN_VOICE = 3, CHAN_BODY = 6 };
// The set a voice line belongs to, handed on unchanged by StartVoice as the last argument of
// CG_StartSoundByName.
enum { VOICE_BASIC = 0, VOICE_COMBAT = 1, VOICE_EXTRA = 2, VOICE_KRAL = 3 };

// Teams the disintegration tells apart (teamId_t).

// The voice lines of a character, 105 to 161, all on the voice channel. A format takes the
// number within its range, counted from 1.
struct voiceRange_t {
    // Both ends belong to the range, and the number put into the format is event - first + 1.
    int first, last;
    const char *format;
    int set;
};
// The ranges do not overlap, so their order has no effect. The gaps at 108, 109, 113 and 114 are
// events that CG_EntityEvent handles itself before it turns to the voice lines.
const voiceRange_t voiceRanges[] = {
    { 105, 107, "*death%i.wav", VOICE_BASIC },
    { 110, 112, "*greeting%i.wav", VOICE_EXTRA },
    { 115, 117, "*response%i.wav", VOICE_EXTRA },
    { 118, 120, "*busy%i.wav", VOICE_EXTRA },
    { 121, 123, "*mission%i.wav", VOICE_EXTRA },
    { 124, 126, "*anger%i.wav", VOICE_COMBAT },
    { 127, 129, "*combat%i.wav", VOICE_COMBAT },
    { 130, 132, "*victory%i.wav", VOICE_COMBAT },
    { 133, 135, "*settle%i.wav", VOICE_COMBAT },
    { 136, 138, "*blocked%i.wav", VOICE_EXTRA },
};
// Looked up by event number minus FIRST_FF_LINE, so the order is part of the protocol: 142 is the
// fourth entry. Inserting a line would shift the ones after it.
const char *const friendlyFireLines[] = {   // 139 to 147
    "*ff_1a.wav", "*ff_1b.wav", "*ff_1c.wav", "*ff_2a.wav", "*ff_2b.wav", "*ff_2c.wav",
    "*ff_3a.wav", "*ff_3b.wav", "*ff_3c.wav",
};
// Looked up in the same way from FIRST_CHATTER_LINE. The last entry belongs to 161, the upper end
// that VoiceLine accepts through EV_LAST.
const char *const chatterLines[] = {   // 148 to 161
    "*coverme.wav", "*getdown.wav", "*mr_get.wav", "*mr_got.wav", "*mr_kill.wav", "*mr_mine.wav",
    "*mr_surround.wav", "*overthere.wav", "*stop.wav", "*takecover.wav", "*whatisthat.wav", "*watchit.wav",
    "*illgo.wav", "*mr_go.wav",
};
enum { FIRST_FF_LINE = 139, FIRST_CHATTER_LINE = 148 };

// What each disintegration kind does; kinds without a row do nothing.
struct disintegration_t {
    // For an owner with a client this number does double duty: it is the bit set in the owner's
    // powerups and the index of the timer that ends it.
    int kind;
    bool sounds;       // the three disintegration sounds
    // Added to the current time to give the end of the effect, kept in the client's powerup timer
    // or, for an owner without a client, in delay.
    int duration;      // ms
    int eventFlags;    // what an owner without a client shows meanwhile
};
const disintegration_t disintegrations[] = {
    { 5, true, 2000, EF_DISRUPTOR },
    { 10, false, 4000, EF_DISRUPTOR },
    { 11, false, 2000, 0x4000000 },
    { 12, true, 2000, 0x8000000 },
    { 13, false, 2000, 0x10000000 },
    { 14, false, 2000, 0x20000000 },
    { 15, false, 2000, 0x40000000 },
};
const char *const disintegrationSounds[3] = {
    "sound/weapons/prifle/disint.wav", "sound/weapons/prifle/disint2.wav", "sound/weapons/prifle/disint3.wav",
};

// Scales a 15-bit random number instead of taking a remainder. For n = 4 the largest value, 32767,
// gives 131068 >> 15 = 3, so n itself is not reached. The product fits an int for n up to 65536.
int RandomBelow(int n) { return ((rand() & 0x7fff) * n) >> 15; }   // 0 .. n - 1

void StartNamedSound(const vec3_t origin, int entityNum, int channel, const char *name) {
    // A name that yields no handle is skipped silently, so a sound that cannot be registered costs
    // nothing but the sound.
    const int sfx = cgi_RegisterSound(name);
    if (sfx)
        cgi_StartSound(origin, entityNum, channel, sfx);
}

void StartVoice(int entityNum, int channel, const char *name, int set) {
    CG_StartSoundByName(nullptr, entityNum, channel, name, set);
}

void StartNumberedSound(int entityNum, int channel, const char *format, int number) {
    char name[MAX_QPATH];
    Com_NumberedName(name, sizeof name, format, number);
    StartNamedSound(nullptr, entityNum, channel, name);
}

void SparkSound(int entityNum) {
    // The shift by 14 rather than 15 doubles the range: 32767 * 3 >> 14 is 5, so the files run
    // from spark1 to spark6.
    StartNumberedSound(entityNum, CHAN_BODY, "sound/ambience/spark%d.wav", 1 + (((rand() & 0x7fff) * 3) >> 14));
}

// The unit vector from one point towards another; none when they meet.
void DirectionTo(const vec3_t from, const vec3_t to, vec3_t out) {
    VectorSubtract(to, from, out);
    VectorNormalize(out);
}

// The effect points effect entities keep.
const float *FxPointA(const gentity *g) { return g->pos1; }
const float *FxPointB(const gentity *g) { return g->pos2; }

// The two tests differ in their source. This one compares the snapshot's entity number with the
// snapshot's player and guards pickups and the empty-weapon change.
bool IsSnapshotPlayer(const centity_t *cent) { return cg.snap && cent->currentState.number == cg.snap->ps.clientNum; }
// This one compares the live server entity with the predicted player and guards the view changes.
// It needs cent->gent, which CG_EntityEvent has checked before any handler runs.
bool IsPredictedPlayer(const centity_t *cent) { return cent->gent->state.number == cg.predictedPlayerState.clientNum; }

// A step up smooths the view over 200 ms; a new step adds to what is left of the last one.
void StepUp(int event) {
    // What is left of the last step shrinks in a straight line over the 200 ms. With a change of 8
    // made 100 ms ago, 4 is left, and a new 16-unit step makes it 20.
    const int elapsed = cg.time - cg.stepTime;
    float left = 0;
    if (elapsed < 200)
        left = float(200 - elapsed) * cg.stepChange / 200;
    // The step height comes from the event number itself: 6 to 9 give 4, 8, 12 and 16. The four
    // step events must therefore stay consecutive and start at 6. The sum is held at 32 so that
    // quick stairs cannot pile up a larger offset.
    cg.stepChange = left + float(4 * event - 20);
    if (cg.stepChange > 32)
        cg.stepChange = 32;
    cg.stepTime = cg.time;
}

// Records how far the view dips and when it started. A new landing replaces the last one, unlike
// StepUp, which adds to it.
void Land(float offset) {
    cg.landChange = offset;
    cg.landTime = cg.time;
}

// Sound index E of the level, or its config-string name when nothing was registered for it.
void GeneralSound(int entityNum, int index) {
    if (index < 0 || index >= MAX_SOUNDS)   // the index names no config string beyond the sound table
        return;
    if (const int sfx = cgLevel.soundPrecache[index]) {
        cgi_StartSound(nullptr, entityNum, CHAN_AUTO, sfx);
        return;
    }
    const char *name = CG_ConfigString(CS_SOUNDS + index);
    if (name[0])
        CG_StartSoundByName(nullptr, entityNum, CHAN_AUTO, name, VOICE_BASIC);
}

void ItemPickupEvent(centity_t *cent, int itemNum) {
    // Item 0 is no item, and the upper test keeps a bad parameter from indexing past itemList.
    if (itemNum < 1 || itemNum >= ITM_NUM_ITEMS)
        return;
    const char *sound = itemList[itemNum].pickupSound;
    if (sound && sound[0])
        StartNamedSound(nullptr, cent->currentState.number, CHAN_AUTO, sound);
    // The sound above plays for whichever entity picked the item up, but the display and the
    // automatic weapon change belong to the local player.
    if (IsSnapshotPlayer(cent))
        CG_ItemPickup(itemNum);
}

void ForgeFade(centity_t *cent, const vec3_t p, int parm) {
    gentity *s = cent->gent;
    // The effect is stored in the client's powerups, so an entity without a client has nowhere to
    // keep it and shows none of the three stages.
    if (!s->client)
        return;
    if (parm == 0) {
        StartNamedSound(p, s->state.number, CHAN_AUTO, "sound/enemies/remove.wav");
        // The bit and the timer go together: 0x100 is 1 << 8, and powerups[8] holds the time at
        // which it runs out, two seconds from now.
        s->state.powerups |= 0x100;
        s->client->ps.powerups[8] = cg.time + 2000;
    } else if (parm == 1) {
        fxCalls.FX_Team12FadeSparks(p);
    } else {
        fxCalls.FX_Team12FadeRing(p);
    }
}

void Pain(centity_t *cent, int health) {
    // One cry per entity in half a second; hits in between are dropped without moving the time on.
    // A far fall also sets painTime, so its scream holds back the pain cry that the damage would
    // bring.
    if (cg.time - cent->painTime < 500)
        return;
    // The health decides the file by quarters, with the lower bound included: 24 uses pain25, 25
    // uses pain50, and 75 or more uses pain100.
    const char *name = health < 25 ? "*pain25.wav" : health < 50 ? "*pain50.wav" : health < 75 ? "*pain75.wav"
                                                                                             : "*pain100.wav";
    StartVoice(cent->currentState.number, CHAN_VOICE, name, VOICE_BASIC);
    // Flips between 0 and 1, so successive pains alternate sides.
    cent->painSide ^= 1;
    cent->painTime = cg.time;
}

// The event arrives on an entity of its own, and the one that beams is its owner. The sound plays
// even without an owner; the rest needs one.
void KralBeaming(centity_t *cent) {
    StartNamedSound(nullptr, cent->currentState.number, CHAN_AUTO, "sound/enemies/kral/transout.wav");
    gentity *owner = cent->gent->owner;
    if (!owner)
        return;
    // stateTime starts the effect's shader clock. For an owner without a client,
    // CG_AddEntityWithBeam reads it together with the flag and the end time in delay.
    owner->stateTime = cg.time;
    if (owner->client) {
        // Here too bit and index match: 8 is 1 << 3, and powerups[3] ends the effect after one
        // second.
        owner->state.powerups |= 8;
        owner->client->ps.powerups[3] = cg.time + 1000;
    } else {
        owner->state.eFlags = EF_KRAL_BEAM;
        owner->delay = cg.time + 1000;
    }
}

// The owner's team picks the sound and also who makes it. The first group plays on the owner's
// entity number; the others play on the entity that carried the event.
void DisintegrationSounds(centity_t *cent, const gentity *owner, int team) {
    switch (team) {
    case 1: case 4: case 5: case 6: case 7: case 8: case 13:   // the owner cries out itself
        StartNamedSound(nullptr, owner->state.number, CHAN_VOICE, disintegrationSounds[0]);
        break;
    case TEAM_7394:
    case TEAM_FORGE:
        StartNamedSound(nullptr, cent->currentState.number, CHAN_VOICE, disintegrationSounds[2]);
        break;
    default:
        StartNamedSound(nullptr, cent->currentState.number, CHAN_AUTO, disintegrationSounds[1]);
    }
}

// Finds the row for the kind, adds the effects that belong to particular kinds, then marks the
// owner so that later frames draw it dissolving. A kind without a row ends here with no effect.
void Disintegration(centity_t *cent, const vec3_t p, int kind) {
    const disintegration_t *d = nullptr;
    for (const disintegration_t &row : disintegrations)
        if (row.kind == kind)
            d = &row;
    if (!d)
        return;
    gentity *s = cent->gent;
    gentity *owner = s->owner;
    if (kind == 5 && owner && owner->client && owner->client->playerTeam != TEAM_PARASITE)
        fxCalls.FX_DeathSparkColumn(p, 1300);
    if (kind == 11 && owner) {
        // Only an NPC has a record to note its death handling in.
        if (owner->client && owner->client->playerTeam == TEAM_BOTS && owner->NPC)
            owner->NPC->deathHandlingTime = cg.time;
        fxCalls.FX_DeathBodyChunks(owner->state.number, p);
        fxCalls.FX_DeathBlastRing(p);
    }
    // The effects above test for an owner themselves; from here on it is needed throughout.
    if (!owner)
        return;
    // The common start of the effect, set before the two kinds of owner part ways.
    owner->stateTime = cg.time;
    // Without a client there are no powerup timers, so the state goes where CG_AddEntityWithBeam
    // looks for it: flags in eFlags, the end in delay. For kind 10 at time 5000 the end is 9000.
    // The assignment replaces the flags that were there.
    if (!owner->client) {
        owner->state.eFlags = d->eventFlags;
        owner->delay = cg.time + d->duration;
        return;
    }
    const int team = owner->client->playerTeam;
    if (d->sounds)
        DisintegrationSounds(cent, owner, team);
    // The kind is the bit number, so kind 5 sets 0x20 and kind 12 sets 0x1000, and the timer at
    // the same index says when it ends.
    owner->state.powerups |= 1 << kind;
    owner->client->ps.powerups[kind] = cg.time + d->duration;
    if ((kind == 5 || kind == 11 || kind == 12) && team != TEAM_BOTS)
        s->contents = 0;
}

// Tries the numbered ranges first, then the two lists of fixed names. The result tells whether the
// event was a voice line at all.
bool VoiceLine(int entityNum, int event) {
    for (const voiceRange_t &r : voiceRanges) {
        if (event >= r.first && event <= r.last) {
            char name[MAX_QPATH];
            // Event 131 falls in the range starting at 130, so its number is 2 and the name
            // becomes *victory2.wav.
            Com_NumberedName(name, sizeof name, r.format, event - r.first + 1);
            StartVoice(entityNum, CHAN_VOICE, name, r.set);
            return true;
        }
    }
    if (event >= FIRST_FF_LINE && event < FIRST_CHATTER_LINE) {
        StartVoice(entityNum, CHAN_VOICE, friendlyFireLines[event - FIRST_FF_LINE], VOICE_EXTRA);
        return true;
    }
    if (event >= FIRST_CHATTER_LINE && event <= EV_LAST) {
        StartVoice(entityNum, CHAN_VOICE, chatterLines[event - FIRST_CHATTER_LINE], VOICE_KRAL);
        return true;
    }
    return false;
}

void SurfaceExplosion(centity_t *cent, const vec3_t p, const vec3_t o2) {
    const gentity *s = cent->gent;
    const int n = cent->currentState.number;
    // Spawn flag 2 gives one fixed sound on the voice channel; without it one of three is drawn at
    // random on the automatic channel.
    if (s->spawnflags & 2) {
        StartNamedSound(p, n, CHAN_VOICE, "sound/weapons/explosions/explode12.wav");
    } else {
        static const char *const loud[] = { "sound/weapons/explosions/explode8.wav",
                                            "sound/weapons/explosions/explode9.wav",
                                            "sound/weapons/explosions/explode14.wav" };
        StartNamedSound(p, n, CHAN_AUTO, loud[RandomBelow(3)]);
    }
    // Spawn flag 1 works in reverse: setting it passes 0, leaving it clear passes 1.
    FX_SurfaceBlast(p, o2, (s->spawnflags & 1) ? 0 : 1, s->radius, s->speed);
}

void ElectricalExplosion(centity_t *cent, const vec3_t p, const vec3_t o2) {
    static const char *const sounds[] = { "sound/weapons/explosions/explode10.wav",
                                          "sound/weapons/explosions/explode11.wav",
                                          "sound/weapons/explosions/explode15.wav" };
    StartNamedSound(p, cent->currentState.number, CHAN_AUTO, sounds[RandomBelow(3)]);
    fxCalls.FX_ElectricalBlast(p, o2, cent->gent->radius);
}

// The effect entities of the map (78 to 103).
void EffectEntityEvent(centity_t *cent, int event, const vec3_t p) {
    const entityState &es = cent->currentState;
    gentity *s = cent->gent;
    const float *o2 = es.origin2, *a = es.angles;
    vec3_t dir;
    switch (event) {
    case EV_FX_SPARK:
        SparkSound(es.number);
        fxCalls.FX_SparkBurst(p, a);
        break;
    case EV_FX_STEAM: fxCalls.FX_SteamJet(p, o2, a, es.eventParm, s->radius); break;
    case EV_FX_COOKING_STEAM: fxCalls.FX_CookingSteam(p, s->radius); break;
    case EV_FX_BOLT: fxCalls.FX_ElectricBolt(cent); break;
    case EV_FX_DRIP:
        // Spawn flag 2 swaps the water drop for an oil drop, and the effect is given twice the
        // entity's radius.
        fxCalls.FX_DripFall(p, s->startRGBA, s->thinkTime, (s->spawnflags & 2) ? "gfx/misc/oildrop" : "gfx/misc/drop",
                            2 * s->radius);
        break;
    case EV_FX_PLASMA: fxCalls.FX_PlasmaJet(p, o2, s->startRGBA, s->finalRGBA); break;
    case EV_FX_ELECFIRE:
        // A spark sound accompanies about half of these bursts, picked by the lowest random bit.
        if (rand() & 1)
            SparkSound(es.number);
        fxCalls.FX_ElecFireSparks(p, a);
        break;
    case EV_FX_SURFACE_EXPLOSION: SurfaceExplosion(cent, p, o2); break;
    case EV_FX_ELECTRICAL_EXPLOSION: ElectricalExplosion(cent, p, o2); break;
    case EV_FX_SMOKE:
        // The smoke drifts from the entity towards its second point. If the two coincide there is
        // no direction to give, and the vector stays zero.
        DirectionTo(p, o2, dir);
        fxCalls.FX_SmokePuff(p, dir, "gfx/misc/smoke", 8, s->radius, 24);
        break;
    case EV_FX_TELEPORTER: fxCalls.FX_TeleporterSwirl(cent); break;
    case EV_FX_STREAM: fxCalls.FX_StreamParticles(cent); break;
    case EV_FX_TRANSPORTER_STREAM: fxCalls.FX_BeamStream(cent); break;
    // The last argument tells the effect whether the laser has an activator, reduced from the
    // pointer to 1 or 0.
    case EV_FX_LASER: fxCalls.FX_LaserBeam(p, FxPointA(s), FxPointB(s), s->startRGBA, s->activator ? 1 : 0); break;
    case EV_FX_EXPLOSION_TRAIL: fxCalls.FX_ExplosionTrailPuff(cent); break;
    case EV_FX_BLOW_CHUNKS:
        DirectionTo(p, o2, dir);
        // The radius is a tenth here, so an entity radius of 10 asks for chunks at scale 1.
        fxCalls.CG_Chunks(s->state.number, p, dir, s->count, s->material, 0, s->speed, 0.1f * s->radius);
        break;
    case EV_FX_OMBRIX_ENERGY_BEAM: fxCalls.FX_Team2EnergyBeam(cent); break;
    case EV_FX_SHIMMERY_THING: fxCalls.FX_ShimmerThing(p, o2, s->spawnflags & 2, s->radius); break;
    case EV_FX_OMBRIX_BOLT: fxCalls.FX_Team2Bolt(cent); break;
    case EV_FX_FORGE_BOLT: fxCalls.FX_Team12Bolt(cent); break;
    case EV_FX_VELQUOR_TELEPORTER: fxCalls.FX_Team9Teleporter(p, s->spawnflags & 2, s->radius); break;
    case EV_FX_VELQUOR_MUSHROOM: fxCalls.FX_Team9Mushroom(p, s->count); break;
    case EV_FX_DN_BEAM_GLOW: fxCalls.FX_Team11BeamGlow(FxPointA(s), FxPointB(s), s->radius); break;
    case EV_FX_MAGIC_SMOKE: fxCalls.FX_MagicSmoke(p); break;
    case EV_FX_GARDEN_FOUNTAIN_SPURT: fxCalls.FX_FountainSpurt(p); break;
    case EV_VELQUOR_MINE_EXPLODE: fxCalls.FX_Team9MineExplode(p); break;
    }
}

// The weapons' shots, hits and misses (40 to 77).
void WeaponEvent(centity_t *cent, int event, const vec3_t p, const vec3_t d) {
    const float *o2 = cent->currentState.origin2;
    const gentity *s = cent->gent;
    switch (event) {
    case EV_COMPRESSION_RIFLE: fxCalls.FX_Weapon2Shot(p, o2); break;
    case EV_COMPRESSION_RIFLE_ALT: fxCalls.FX_Weapon2AltShot(p, o2); break;
    case EV_COMPRESSION_RIFLE_HIT: fxCalls.FX_Weapon2Hit(p); break;
    case EV_COMPRESSION_RIFLE_MISS: fxCalls.FX_Weapon2Miss(p, d); break;
    case EV_COMPRESSION_RIFLE_ALT_MISS: fxCalls.FX_Weapon2AltMiss(p, d); break;
    case EV_ZELK: fxCalls.FX_Weapon3Shot(p, o2, d); break;
    case EV_ZELK_ALTFIRE: fxCalls.FX_Weapon3AltShot(p, o2, d); break;
    // Hit and miss share one impact for this weapon, in both fire modes.
    case EV_ZELK_HIT:
    case EV_ZELK_MISS: fxCalls.FX_Weapon3Impact(p, d); break;
    case EV_ZELK_ALTFIRE_HIT:
    case EV_ZELK_ALTFIRE_MISS: fxCalls.FX_Weapon3AltImpact(p, d); break;
    case EV_VELQUOR: fxCalls.FX_Weapon5Shot(cent, p, o2); break;
    case EV_VELQUOR_HIT: fxCalls.FX_Weapon5Hit(p, d); break;
    case EV_VELQUOR_MISS: fxCalls.FX_Weapon5Miss(p, d); break;
    case EV_GRENADE_EXPLODE: fxCalls.FX_Weapon6Explode(p, o2); break;
    case EV_GRENADE_SHRAPNEL_EXPLODE: fxCalls.FX_Weapon6ShrapnelExplode(p, FxPointA(s)); break;
    case EV_GRENADE_SHRAPNEL: fxCalls.FX_Weapon6Shrapnel(p, o2, FxPointA(s)); break;
    case EV_DREADNOUGHT_HIT:
    case EV_QUAXIL_HIT:
    case EV_QUAXIL_MISS: fxCalls.FX_FlareImpact(p, d); break;
    case EV_DREADNOUGHT_MISS: fxCalls.FX_Weapon9Miss(p, d); break;
    // The two points go in the opposite order from the other shots: origin2 first, then the
    // event's position.
    case EV_QUAXIL: fxCalls.FX_Weapon7Shot(o2, p, FxPointA(s)); break;
    case EV_OMBRIX_RECYCLE:
        fxCalls.FX_Team2Recycle(p);
        StartNamedSound(nullptr, cent->currentState.number, CHAN_AUTO, "sound/enemies/ombrix/ombrixrecycle.wav");
        break;
    case EV_OTASER_HIT:
    case EV_OTASER_MISS:
        // The count on the server entity tells the two fire modes apart, as the event number does
        // not.
        if (s->count == 1)
            fxCalls.FX_Weapon16ZapAlt(p, o2);
        else
            fxCalls.FX_Weapon16Zap(p, o2);
        break;
    case EV_RIFLE: fxCalls.FX_Weapon30Shot(p, o2); break;
    case EV_RIFLE_HIT: fxCalls.FX_Weapon30Hit(p); break;
    case EV_RIFLE_MISS: fxCalls.FX_Weapon30Miss(p, d); break;
    case EV_BOT_ROCKET_EXPLODE: fxCalls.FX_Weapon21Explode(p, nullptr); break;
    case EV_BOT_DEATH: fxCalls.FX_RobotDeathDebris(cent); break;
    case EV_HYPO_PUFF: fxCalls.FX_InjectorPuff(p, FxPointA(s), cent->currentState.eventParm); break;
    case EV_ARDANO_GUN: fxCalls.FX_Weapon10Shot(p, o2); break;
    case EV_ARDANO_GUN_ALT: fxCalls.FX_Weapon10AltShot(p, o2); break;
    case EV_ARDANO_GUN_HIT: fxCalls.FX_Weapon10Hit(p); break;
    case EV_ARDANO_GUN_MISS: fxCalls.FX_Weapon10Miss(p, d); break;
    case EV_ARDANO_GUN_ALT_MISS: fxCalls.FX_Weapon10AltMiss(p, d); break;
    }
}

// The player's and the characters' own events (1 to 37).
void BodyEvent(centity_t *cent, int event, const vec3_t p) {
    const entityState &es = cent->currentState;
    const int n = es.number, parm = es.eventParm;
    switch (event) {
    case EV_FOOTSTEP:
    case EV_FOOTSTEP_METAL:
        // Dry footsteps are heard for entity 0 alone and only in first person, while the water
        // steps below ask for nothing but the setting. Four files are numbered from 1, hence 1 +
        // RandomBelow(4).
        if (cg_footsteps.integer && n == 0 && cg_thirdPerson.integer == 0)
            StartNumberedSound(n, CHAN_BODY,
                               event == EV_FOOTSTEP ? "sound/player/footsteps/step%i.wav"
                                                    : "sound/player/footsteps/clank%i.wav",
                               1 + RandomBelow(4));
        break;
    case EV_FOOTSPLASH:
    case EV_FOOTWADE:
    case EV_SWIM:
        if (cg_footsteps.integer)
            StartNumberedSound(n, CHAN_BODY, "sound/player/footsteps/splash%i.wav", 1 + RandomBelow(4));
        break;
    case EV_STEP_4:
    case EV_STEP_8:
    case EV_STEP_12:
    case EV_STEP_16:
        // The view is smoothed here only for the predicted player and while time runs slower than
        // normal.
        if (IsPredictedPlayer(cent) && timescale.value < 1)
            StepUp(event);
        break;
    // The three falls differ in sound and in how far the view dips: 8, 16 or 24 units down, and
    // that for the predicted player alone.
    case EV_FALL_SHORT:
        StartNamedSound(nullptr, n, CHAN_AUTO, "sound/player/land1.wav");
        if (IsPredictedPlayer(cent))
            Land(-8);
        break;
    case EV_FALL_MEDIUM:
        StartVoice(n, CHAN_BODY, "*pain100.wav", VOICE_BASIC);
        if (IsPredictedPlayer(cent))
            Land(-16);
        break;
    case EV_FALL_FAR:
        StartVoice(n, CHAN_AUTO, "*fall1.wav", VOICE_BASIC);
        // Counts the scream as a cry of pain, so Pain stays silent for the next half second.
        cent->painTime = cg.time;
        if (IsPredictedPlayer(cent))
            Land(-24);
        break;
    case EV_JUMP: StartVoice(n, CHAN_VOICE, "*jump1.wav", VOICE_BASIC); break;
    case EV_WATER_TOUCH: StartNamedSound(nullptr, n, CHAN_AUTO, "sound/player/watr_in.wav"); break;
    case EV_WATER_LEAVE: StartNamedSound(nullptr, n, CHAN_AUTO, "sound/player/watr_out.wav"); break;
    case EV_WATER_UNDER: StartNamedSound(nullptr, n, CHAN_AUTO, "sound/player/watr_un.wav"); break;
    case EV_WATER_CLEAR: StartVoice(n, CHAN_AUTO, "*gasp.wav", VOICE_BASIC); break;
    case EV_ITEM_PICKUP: ItemPickupEvent(cent, parm); break;
    case EV_NOAMMO:
        if (IsSnapshotPlayer(cent))
            CG_NoAmmoWeaponChange();
        break;
    case EV_CHANGE_WEAPON: StartNamedSound(nullptr, n, CHAN_AUTO, "sound/weapons/change.wav"); break;
    case EV_FIRE_WEAPON: CG_FireWeapon(cent, 0); break;
    case EV_ALT_FIRE: CG_FireWeapon(cent, 1); break;
    case EV_PLAYER_TELEPORT_IN: fxCalls.FX_PlayerBeamIn(cent, p); break;
    case EV_PLAYER_TELEPORT_OUT: fxCalls.FX_PlayerBeamOut(cent, p); break;
    case EV_OMBRIX_TELEPORT: fxCalls.FX_Team2Teleport(p); break;
    case EV_VELQUOR_TELEPORT_IN:
        fxCalls.FX_Team9TeleportIn(p);
        // A nonzero count on the server entity chooses the creature's arrival sound over the
        // transporter's.
        StartNamedSound(nullptr, n, CHAN_AUTO,
                        cent->gent->count ? "sound/enemies/quelians/appear.wav" : "sound/movers/velquortransporter.wav");
        break;
    case EV_VELQUOR_TELEPORT_OUT:
        fxCalls.FX_Team9TeleportOut(p);
        StartNamedSound(nullptr, n, CHAN_AUTO, "sound/ambience/velquor/intovelquor.wav");
        break;
    case EV_SPECIES_TELEPORT: fxCalls.FX_Team10Teleport(p, parm); break;
    case EV_FORGE_FADE: ForgeFade(cent, p, parm); break;
    case EV_REPLICATOR: fxCalls.FX_ItemMaterialize(cent, p); break;
    case EV_GRENADE_BOUNCE: fxCalls.FX_MissileBounce(cent, es.weapon, p, FxPointA(cent->gent)); break;
    case EV_MISSILE_STICK: StartNamedSound(nullptr, n, CHAN_AUTO, "sound/weapons/glauncher/alt_stick.wav"); break;
    // The parameter is a sound handle already and is played as it is. EV_GENERAL_SOUND carries an
    // index instead, which GeneralSound has to resolve.
    case EV_BMODEL_SOUND: cgi_StartSound(nullptr, n, CHAN_AUTO, parm); break;
    case EV_GENERAL_SOUND: GeneralSound(n, parm); break;
    // Played on the local player's own entity number, so where the sender stands does not matter.
    case EV_GLOBAL_SOUND:
        if (cg.snap)
            GeneralSound(cg.snap->ps.clientNum, parm);
        break;
    }
}

void PrintEventName(int event) {
    const char *name = event >= 0 && event <= EV_LAST ? eventNames[event] : nullptr;
    if (!name)
        CG_PrintMessage("UNKNOWN\n");
    else if (name[0])
        CG_PrintMessage("%s\n", name);
}

// A name that is empty still counts as handled and merely prints nothing; a null entry or a number
// outside the table does not.
bool HasHandling(int event) {
    return event >= 0 && event <= EV_LAST && eventNames[event] != nullptr;
}

} // namespace

// Decides whether an entity's event is new, settles where it happened and passes it on.
// previousEvent is the memory between calls, so it is set before the early return on an empty
// event.
void CG_CheckEvents(centity_t *cent) {
    entityState &es = cent->currentState;
    // A type above ET_EVENTS is an entity that exists to carry one event, with the number added to
    // the type: ET_EVENTS + 54 means event 54. previousEvent serves as a plain flag here, so it
    // fires once.
    if (es.eType > ET_EVENTS) {
        if (cent->previousEvent)
            return;
        cent->previousEvent = 1;
        es.event = es.eType - ET_EVENTS;
    } else {
        // The comparison includes the EV_EVENT_BITS, which change when the same event is sent
        // again. Two equal shots in a row therefore still count as two.
        if (es.event == cent->previousEvent)
            return;
        cent->previousEvent = es.event;
        // The bits alone, with no number under them, mean that the event field was cleared.
        if ((es.event & ~EV_EVENT_BITS) == 0)
            return;
    }

    // The event is placed at the snapshot's time, not the current one. This comes first because
    // both the sound origin and the handlers use lerpOrigin.
    EvaluateTrajectory(&es.pos, cg.snap->serverTime, cent->lerpOrigin);
    // The sound follows the entity as the packet-entity pass places it: a brush model by its middle.
    if (es.solid == SOLID_BMODEL && es.modelindex > 0 && es.modelindex < CG_MAX_INLINE_MODELS) {
        vec3_t origin;
        VectorAdd(cent->lerpOrigin, cgLevel.inlineModelMidpoints[es.modelindex], origin);
        cgi_SetEntitySoundOrigin(es.number, origin);
    } else {
        cgi_SetEntitySoundOrigin(es.number, cent->lerpOrigin);
    }
    CG_EntityEvent(cent, cent->lerpOrigin);
}

void CG_EntityEvent(centity_t *cent, const vec3_t position) {
    const entityState &es = cent->currentState;
    // With the repeat bits removed, the number can be compared with the event constants and used
    // as an index.
    const int event = es.event & ~EV_EVENT_BITS;
    if (cg_debugevents.integer) {
        CG_PrintMessage("ent:%3i  event:%3i ", es.number, event);
        if (event == EV_NONE) {
            CG_PrintMessage("ZEROEVENT\n");
            return;
        }
    }
    // The handlers read the server entity without testing it, so events of entities without one
    // end here.
    if (event == EV_NONE || !cent->gent)
        return;
    // Printed before the check that may stop on an unknown number, so the console shows which
    // entity sent it.
    if (cg_debugevents.integer)
        PrintEventName(event);
    if (!HasHandling(event))   // a negative field is no event either, and must not index the names
        CG_ErrorMessage("Unknown event: %i", event);

    vec3_t p, d;
    VectorCopy(position, p);
    // Unpacked for every event, but it is a direction only where the parameter holds a normal
    // index. Pain reads the same field as health and Disintegration reads it as the kind.
    Vec3_FromNormalIndex(es.eventParm, d);
    // The numbers are laid out in blocks, and the tests go upwards so that each upper limit is
    // enough: 21 goes to the body, 54 to the weapons, 85 to the effect entities. What no test
    // claims is left to VoiceLine.
    if (event <= EV_ZELTOR)
        BodyEvent(cent, event, p);
    else if (event < EV_FX_SPARK)
        WeaponEvent(cent, event, p, d);
    else if (event <= EV_VELQUOR_MINE_EXPLODE)
        EffectEntityEvent(cent, event, p);
    else if (event == EV_PAIN)
        Pain(cent, es.eventParm);
    else if (event == EV_MISSILE_HIT)
        fxCalls.CG_MissileHitEffect(cent, es.weapon, p, d);
    else if (event == EV_MISSILE_MISS)
        fxCalls.CG_MissileMissEffect(cent, es.weapon, p, d);
    else if (event == EV_KRAL_BEAMING)
        KralBeaming(cent);
    else if (event == EV_DISINTEGRATION)
        Disintegration(cent, p, es.eventParm);
    else
        VoiceLine(es.number, event);
}

// Notes the item and time of the pickup and, for a weapon, may select it. An item that is not a
// weapon, or a setting of 0, ends after the note.
void CG_ItemPickup(int itemNum) {
    if (itemNum < 1 || itemNum >= ITM_NUM_ITEMS)   // a number past the item table picks up nothing
        return;
    cg.pickupItem = itemNum;
    cg.pickupTime = cg.time;
    cg.pickupPulseTime = cg.time;

    const itemEntry_t &item = itemList[itemNum];
    if (item.itemType != IT_WEAPON || !cg_autoswitch.integer)
        return;
    const int w = item.itemTag, current = cg.predictedPlayerState.weapon;
    // Weapons 13 and 14 are not selected by a pickup under either setting.
    if (w == 13 || w == 14)
        return;
    bool change = false;
    // A weapon counts as better when its number is higher. Setting 1 also leaves out 6 and 8;
    // setting 2 does not. With weapon 5 in hand, picking up 6 keeps 5 under setting 1 and switches
    // under setting 2.
    if (cg_autoswitch.integer == 1)
        change = w > current && w != 6 && w != 8;
    else if (cg_autoswitch.integer == 2)
        change = w > current;
    if (change) {
        // This only records the selection and when it was made; the weapon in the player state is
        // left as it is.
        cg.weaponSelectTime = cg.time;
        cg.weaponSelect = w;
    }
}
