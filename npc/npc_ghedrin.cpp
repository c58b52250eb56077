// The hunters' leader: a trooper that fights from a combat point behind a personal shield. It
// charges its gun, fires a volley, then drops the shield for a moment; every hit it takes while
// exposed moves it one step along its list of spoken taunts.
#include "npc/npc_team.h"

namespace {

// Bit 0x40 is 1 << 6, so the entity's powerup mask and the player state's powerup slot name the
// same effect and have to change together.
enum { POWERUP_SHIELD_BIT = 0x40, PW_SHIELD_SLOT = 6 };
enum { FL_NO_KNOCKBACK = 0x800 };
enum { CHAN_WEAPON = 2, CHAN_VOICE = 3 };

const char *const chargeSound = "sound/weapons/guncharge.wav";

// Taunts by the number of hits taken without the shield; a stage without one says nothing.
const char *const tauntByStage[] = {
    "sound/voice/ghedrin/kralboss/yourskull.mp3",
    "sound/voice/ghedrin/kralboss/yourcomrade.mp3",
    nullptr,
    "sound/voice/ghedrin/kralboss/cleverprey.mp3",
    nullptr,
    "sound/voice/ghedrin/kralboss/iappreciate.mp3",
    nullptr,
    "sound/voice/ghedrin/kralboss/surrendernow.mp3",
};
constexpr int NUM_TAUNT_STAGES = int(sizeof tauntByStage / sizeof tauntByStage[0]);

const char *TauntFor(int stage) {
    // the stage grows with every hit, so anything past the table is simply silent
    return stage >= 0 && stage < NUM_TAUNT_STAGES ? tauntByStage[stage] : nullptr;
}

// Checks both the number of points in this level and the capacity of the array, so a passing index
// can be used on level.combatPoints directly.
bool ValidPoint(int p) { return p >= 0 && p < level.numCombatPoints && p < MAX_COMBAT_POINTS; }

float MarkerDistanceSquared() {
    gentity *marker = g_npcInfo->tempGoal;
    // without a marker it can never be standing at it
    return marker ? NPC_DistanceSquared(g_npc->currentOrigin, marker->currentOrigin) : 1e30f;
}

// Sets absolute deadlines for one attack cycle: up to 1000 ms it charges and turns, until 4000 ms
// it fires, and until 7800 ms it stands exposed. While holdTime lies ahead, NPC_GhedrinAlphaFight
// hands over to NPC_GhedrinAlphaAttack.
void StartCycle() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    f.specialTime = level.time + 1000;
    f.nextAttackTime = level.time + 4000;
    f.holdTime = level.time + 7800;
    G_PlayEntitySound(g_npc, CHAN_WEAPON, chargeSound);
    NPC_TurnBoth();
}

} // namespace

void NPC_GhedrinAlphaPrecache() {
    for (const char *taunt : tauntByStage)
        if (taunt)
            G_SoundConfigIndex(taunt);
    G_SoundConfigIndex(chargeSound);
}

// Each call with true renews the slot for ten seconds, longer than an unextended attack cycle of
// 7.8 seconds, during which the fight code doesn't renew it.
void NPC_GhedrinAlphaShield(bool on) {
    if (on) {
        g_npc->state.powerups |= POWERUP_SHIELD_BIT;
        g_npcClient->ps.powerups[PW_SHIELD_SLOT] = level.time + 10000;
    } else {
        g_npc->state.powerups &= ~POWERUP_SHIELD_BIT;
        g_npcClient->ps.powerups[PW_SHIELD_SLOT] = 0;
    }
}

// combatPoint holds the index plus one, so 0 means no point chosen: it gives p = -1, which fails
// ValidPoint and starts a search. On arrival the field is cleared without a move, and the next
// call picks a new point.
void NPC_GhedrinAlphaSeekPoint() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    int p = f.combatPoint - 1;
    if (!ValidPoint(p)) {
        p = NPC_FindCombatPoint(CP_CLEAR);
        if (!ValidPoint(p)) {
            f.combatPoint = 0;
            return;
        }
        f.combatPoint = p + 1;
        NPC_SetGoalPoint(g_npc, level.combatPoints[p].origin, 4, 1);
    } else {
        if (NAV_PointReached(g_npc->currentOrigin, g_npc->mins, g_npc->maxs, level.combatPoints[p].origin, 2)) {
            f.combatPoint = 0;
            return;
        }
        NPC_SetGoalPoint(g_npc, level.combatPoints[p].origin, 2, 1);
    }
    // Must be set before NPC_MoveToGoal, which then splits the direction into forward and side
    // moves instead of running straight ahead.
    g_npcInfo->keepFacing = 1;
    NPC_MoveToGoal();
    NPC_TurnBoth();
}

void NPC_GhedrinAlphaAttack() {
    npcClassFields_t &f = NPC_ClassFields(g_npcInfo);
    if (level.time <= f.specialTime) {
        if (!NPC_FaceEnemy(true)) {
            // While the turn isn't finished all three deadlines slip together, so the volley keeps
            // its 3000 ms and the exposed phase its 3800 ms.
            f.specialTime += 100;
            f.nextAttackTime += 100;
            f.holdTime += 100;
        }
    } else if (level.time < f.nextAttackTime) {
        g_npcCmd.buttons |= BUTTON_ATTACK;
        NPC_FaceEnemy(true);
    } else if (level.time > f.specialTime2) {
        // Runs once per cycle: the 5000 ms lock outlasts the 3800 ms left until holdTime, and the
        // next cycle needs at least 4000 ms more to get here.
        G_SetBodyAnim(g_npc, SETANIM_BOTH, BOTH_ATTACK3, SETANIM_FLAG_OVERRIDE | SETANIM_FLAG_HOLD);
        f.specialTime2 = level.time + 5000;
        NPC_GhedrinAlphaShield(false);
    } else {
        NPC_FaceEnemy(true);
    }
    NPC_TurnBoth();
}

void NPC_GhedrinAlphaFight() {
    g_npc->flags |= FL_NO_KNOCKBACK;
    if (!Timer_Done(g_npc, "speech")) {
        NPC_FaceEnemy(true);
        return;
    }
    int &spoken = NPC_TacticalState(g_npcInfo);
    // A stage without a taunt leaves this at 0 and falls through to the fight, so silence costs no
    // time.
    if (spoken == 0) {
        if (const char *taunt = TauntFor(NPC_ClassMode(g_npcInfo))) {
            G_PlayEntitySound(g_npc, CHAN_VOICE, taunt);
            Timer_Set(g_npc, "speech", 2500);
            spoken = 1;
            return;
        }
    }
    if (!NPC_SeekEnemy()) {
        NPC_GhedrinAlphaShield(true);
        NPC_StateDefault();
        return;
    }
    // Has to come before the shield is raised below, or the exposed phase would end on the next
    // think.
    if (NPC_ClassFields(g_npcInfo).holdTime > level.time) {
        NPC_GhedrinAlphaAttack();
        return;
    }
    NPC_GhedrinAlphaShield(true);
    if (NPC_EyesClearToEntity(g_npc->enemy)) {
        if (MarkerDistanceSquared() > 96) {
            NPC_GhedrinAlphaSeekPoint();
            return;
        }
        StartCycle();
        return;
    }
    // Without a clear view it moves first and measures afterwards, and being near the marker is
    // enough to start a cycle.
    NPC_GhedrinAlphaSeekPoint();
    if (MarkerDistanceSquared() <= 96)
        StartCycle();
    else
        NPC_TurnBoth();
}

void NPC_BehaviorGhedrinAlpha(int state) {
    if (state == BS_IDLE)
        NPC_StateDefault();
    else
        NPC_GhedrinAlphaFight();
}
