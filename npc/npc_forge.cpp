// The creatures of the forge: the harvester (and the biohulk, which fights the same) stabs at
// whatever comes within reach and runs after what does not; the reaver claws at close range,
// shoots from farther off and sometimes leaps at its enemy; the avatar keeps a middle distance,
// fires its psychic weapon, strikes at close range and steps back when crowded.
#include "npc/npc_team.h"

namespace {

// Runs one think of a forge creature: the behaviour entries at the end pick an idle or a fight
// routine, which works on the shared g_npc, g_npcInfo, g_npcClient and g_npcCmd. A fight routine
// secures an enemy with NPC_SeekEnemy, then chooses between approach, shot and blow by squared
// horizontal distance. Timestamps on the entity and in its class fields carry the pacing from
// think to think, so an attack started in one holds back moves and attacks in later ones.
enum { MOD_MELEE = 1, DAMAGE_NO_ARMOR = 8 };
enum { PMF_JUMPING = 0x2, GROUND_NONE = 1023 };
enum { MASK_JUMP = CONTENTS_SOLID | CONTENTS_MONSTERCLIP | CONTENTS_BODY };
static_assert(MASK_JUMP == 0x2020001, "the reaver's jump traces stop at solids, monster clips and bodies");

// One melee hit of the table: reach along the facing, box half-size, damage and its kind.
struct meleeHit_t {
    float reach, box;
    int damage, dflags;
    const char *sound;   // a sound event on the creature when it hits; null none
};
const meleeHit_t harvesterStab = { 100, 8, 6, DAMAGE_NO_ARMOR, "sound/enemies/harvester/stab3.wav" };
const meleeHit_t reaverClaw = { 80, 8, 10, DAMAGE_NO_ARMOR, nullptr };
const meleeHit_t avatarSwipe = { 64, 8, 10, 0, nullptr };

// The deadline itself still counts as waiting: a stamp of 5000 gives false at 5000 and true at
// 5001.
bool HasPassed(int time) { return time < level.time; }

void Hit(const meleeHit_t &h) {
    vec3_t end, dir;
    gentity *target = NPC_MeleeTrace(g_npc, h.reach, h.box, end, dir);
    if (!target)
        return;
    G_ApplyDamage(target, g_npc, g_npc, dir, end, h.damage, h.dflags, MOD_MELEE);
    if (h.sound)
        G_EntitySoundEvent(g_npc, G_SoundConfigIndex(h.sound));
}

// Squared units without height, so the fight routines compare it with squares: 6400 is 80 units,
// 144400 is 380. It reads g_npc->enemy unchecked and has to come after NPC_SeekEnemy has
// succeeded.
int EnemyDistance() { return int(NPC_HorizontalDistanceSquared(g_npc->currentOrigin, g_npc->enemy->currentOrigin)); }

void Idle(bool withPitch) {
    if (NPC_CheckGoal())
        NPC_MoveToGoal();
    NPC_UpdateAngles(withPitch, true);
}

// ---- reaver

void ReaverApproach() {
    g_npcInfo->keepFacing = 1;
    // A shot, leap or claw sets holdTime ahead, which stops the chase but not the turning below.
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime))
        NPC_Chase(g_npc->enemy);
    NPC_TurnBoth();
}

bool JumpPathClear() {
    vec3_t forward, rise, ahead, below;
    AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
    VectorMA(g_npc->currentOrigin, 160, forward, rise);
    rise[2] += 160;
    VectorMA(g_npc->currentOrigin, 256, forward, ahead);
    VectorCopy(ahead, below);
    below[2] -= 200;
    const vec3_t mins = { -8, -8, -8 }, maxs = { 8, 8, 8 };
    traceResult_t tr;
    const int self = g_npc->state.number;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, mins, maxs, rise, self, MASK_JUMP);
    if (tr.fraction != 1.0f)
        return false;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, nullptr, nullptr, ahead, self, MASK_JUMP);
    if (tr.fraction != 1.0f)
        return false;
    gameImports.TraceMove(&tr, ahead, nullptr, nullptr, below, self, MASK_JUMP);
    return tr.fraction < 1.0f;
}

void ReaverRanged(int d) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (HasPassed(f.nextAttackTime) && NPC_CanShootEnemy() && HasPassed(f.specialTime)) {
        g_npcClient->ps.weapon = WP_FORGE_PROJ;
        g_npcCmd.buttons |= BUTTON_ATTACK;
        NPC_SetAttackMotion();
        f.specialTime = level.time + 2000;
        f.holdTime = level.time + 1500;
        f.nextAttackTime = level.time + 2500;
        return;
    }
    if (d > 144400 && NPC_TeamRandom15() > 31482 && HasPassed(f.specialTime2) && JumpPathClear()) {
        G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_JUMP1, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
        // The body counts as airborne from here, though the push comes later: NPC_ReaverFight
        // derives its moment from specialTime2.
        g_npcClient->ps.pm_flags |= PMF_JUMPING;
        g_npcClient->ps.groundEntityNum = GROUND_NONE;
        f.specialTime = level.time + 2000;
        f.holdTime = level.time + 1500;
        f.nextAttackTime = level.time + 2000;
        f.specialTime2 = level.time + 3000;
        return;
    }
    ReaverApproach();
}

void ReaverMelee() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (HasPassed(f.nextAttackTime)) {
        f.fxActive = 0;
        const int anim = (NPC_TeamRandom15() & 1) ? BOTH_MELEE1 : BOTH_MELEE2;
        G_SetBodyAnim(g_npc, SETANIM_BOTH, anim, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
        f.nextAttackTime = level.time + 1000;
        f.holdTime = level.time + 2000;
        Hit(reaverClaw);
    }
    NPC_FaceEnemy(true);
    NPC_TurnBoth();
}

// ---- avatar

void AvatarApproach() {
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime))
        NPC_Chase(g_npc->enemy);
}

// Returns whether there is room behind, even while holdTime still forbids the step, so true does
// not mean the avatar moved.
bool AvatarBackOff() {
    vec3_t forward, back, below;
    AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
    VectorMA(g_npc->currentOrigin, -64, forward, back);
    traceResult_t tr;
    gameImports.TraceMove(&tr, g_npc->currentOrigin, nullptr, nullptr, back, g_npc->state.number, MASK_SHOT);
    if (tr.fraction < 0.8f)
        return false;
    VectorCopy(back, below);
    below[2] -= 72;
    gameImports.TraceMove(&tr, back, nullptr, nullptr, below, g_npc->state.number, MASK_SHOT);
    // Nothing within 72 units below the spot means a ledge, so the avatar does not step there.
    if (tr.fraction == 1.0f)
        return false;
    if (HasPassed(NPC_ClassFields(g_npcInfo).holdTime)) {
        NPC_Chase(g_npc->enemy);
        // The chase is made toward the enemy; reversing both axes of its move command turns it
        // into a retreat.
        g_npcCmd.forwardmove = static_cast<signed char>(-g_npcCmd.forwardmove);
        g_npcCmd.rightmove = static_cast<signed char>(-g_npcCmd.rightmove);
    }
    return true;
}

void AvatarRanged(int d) {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (HasPassed(g_npc->nextAttackTime) && NPC_TeamRandom15() > 26810 && HasPassed(f.specialTime)) {
        g_npcClient->ps.weapon = WP_FORGE_PSYCH;
        g_npcCmd.buttons |= BUTTON_ATTACK;
        NPC_SetAttackMotion();
        f.specialTime = level.time + 2000;
        f.holdTime = level.time + 1400;
        g_npc->nextAttackTime = level.time + 1100;
        return;
    }
    // Beyond 512 units it closes in, under 256 it backs off, and in between it does neither.
    if (d > 262144)
        AvatarApproach();
    else if (d < 65536)
        AvatarBackOff();
}

} // namespace

void NPC_HarvesterIdle() { Idle(false); }
void NPC_ReaverIdle() { Idle(false); }
void NPC_AvatarIdle() { Idle(true); }

void NPC_HarvesterFight() {
    const int motion = NPC_AttackMotionTime(g_npc);
    // A strike starts this time at 300 or 400, above the window, so the stab lands only once it is
    // down to 199 or less. The reset to 0 keeps one strike to one stab. The test comes before the
    // enemy search, so a strike under way can still land when the enemy is lost.
    if (motion >= 1 && motion <= 199) {
        Hit(harvesterStab);
        NPC_SetAttackMotionTime(g_npc, 0);
    }
    if (!NPC_SeekEnemy()) {
        NPC_HarvesterIdle();
        return;
    }
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    // The entity's next-shot time is the end of the strike under way.
    if (EnemyDistance() > 10000 && HasPassed(f.nextAttackTime)) {
        g_npcClient->ps.legsAnimTimer = 0;
        g_npcClient->ps.torsoAnimTimer = 0;
        g_npcInfo->keepFacing = 1;
        g_npcCmd.buttons &= ~BUTTON_WALKING;
        NPC_Chase(g_npc->enemy);
        NPC_TurnBoth();
        // Renewed on each running think, so a strike waits more than 400 after the last of them.
        g_npc->nextAttackTime = level.time + 400;
        return;
    }
    if (HasPassed(g_npc->nextAttackTime)) {
        NPC_FaceEntity(g_npc->enemy, true);
        f.fxActive = 0;
        const bool odd = NPC_TeamRandom15() & 1;
        G_SetBodyAnim(g_npc, SETANIM_BOTH, odd ? BOTH_MELEE1 : BOTH_MELEE2, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
        NPC_SetAttackMotionTime(g_npc, odd ? 300 : 400);
        f.nextAttackTime = g_npc->nextAttackTime = level.time + 700;
    }
    NPC_TurnBoth();
}

void NPC_ReaverFight() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (g_npc->enemy)
        NPC_FaceEnemy(true);
    // A leap begun at 10000 sets specialTime2 to 13000, so the push is given from 10301 to 10499.
    // It overwrites the velocity, so several thinks in that window do not add up, and it precedes
    // the enemy search so that losing the enemy does not cancel it.
    if (level.time >= f.specialTime2 - 2699 && level.time < f.specialTime2 - 2500) {
        vec3_t forward;
        AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
        VectorScale(forward, 400, g_npcClient->ps.velocity);
        g_npcClient->ps.velocity[2] += 325;
    }
    if (!NPC_SeekEnemy()) {
        NPC_ReaverIdle();
        return;
    }
    const int d = EnemyDistance();
    if (!NPC_EyesClearToEntity(g_npc->enemy)) {
        ReaverApproach();
        return;
    }
    if (d < 4096) {
        vec3_t forward;
        AngleVectors(g_npc->currentAngles, forward, nullptr, nullptr);
        VectorMA(g_npcClient->ps.velocity, -50, forward, g_npcClient->ps.velocity);
    }
    if (d > 6400)
        ReaverRanged(d);
    else
        ReaverMelee();
}

void NPC_AvatarFight() {
    NPC_TurnBoth();
    if (!NPC_SeekEnemy()) {
        NPC_AvatarIdle();
        return;
    }
    const int d = EnemyDistance();
    if (!NPC_EyesClearToEntity(g_npc->enemy)) {
        AvatarApproach();
        return;
    }
    // Within 16 units a clear way back is preferred to the swipe; without one the avatar goes on
    // and may strike.
    if (d < 256 && AvatarBackOff())
        return;
    NPC_FaceEnemy(true);
    if (d > 6724) {
        AvatarRanged(d);
        return;
    }
    if (HasPassed(g_npc->nextAttackTime)) {
        g_npcClient->ps.weapon = WP_MELEE;
        g_npcCmd.buttons |= BUTTON_ALT_ATTACK;
        g_npc->nextAttackTime = level.time + 1100;
        Hit(avatarSwipe);
    }
}

void NPC_BehaviorHarvester(int state) { state == BS_IDLE ? NPC_HarvesterIdle() : NPC_HarvesterFight(); }
void NPC_BehaviorReaver(int state) { state == BS_IDLE ? NPC_ReaverIdle() : NPC_ReaverFight(); }
void NPC_BehaviorAvatar(int state) { state == BS_IDLE ? NPC_AvatarIdle() : NPC_AvatarFight(); }
