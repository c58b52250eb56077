// Medics: they pick the most urgent patient of their squad (the player included), walk up to it,
// heal it step by step with the scanner in hand, beam out the fallen, and between patients hide,
// take cover or heal themselves. The patient is the record's eventualGoal.
#include "npc/npc_aim.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "script/q3_interface.h"
#include "shared/q_math.h"
#include "shared/q_string.h"

namespace {

enum { THINK_HALT = 42, HEALING_RANGE = 96, LOOKED_AFTER = SVF_HEALING | SVF_BEAMED_OUT };

void Turn() { NPC_UpdateAngles(true, true); }

int Skill() { return g_spskill ? g_spskill->integer : 0; }

// Each call gives one step, so the speed of healing follows how often the state runs. Skill 0
// gives 12 points, 1 gives 8, 2 gives 4 and 3 gives none.
void HealStep(gentity *ent) {
    const int amount = 4 * (3 - Skill());
    if (amount <= 0)
        return;   // a skill past the hardest heals nothing rather than hurting
    // The sum is capped: at skill 0, a health of 95 out of 100 would become 107 and is set to 100.
    ent->health = ent->health + amount > ent->max_health ? ent->max_health : ent->health + amount;
    if (ent->client)
        ent->client->ps.stats[STAT_HEALTH] = ent->health;
    // Developer runs see from the log whom a medic tends, named by class as an NPC's shots are.
    if (g_developer && g_developer->integer) {
        const char *patient = ent == g_npc ? "itself" : ent->classname ? ent->classname : "?";
        G_PrintToConsole("NPC %s heals %s to health %d\n", NPC_LogName(g_npc), patient, ent->health);
    }
}

bool Hurt(const gentity *ent) { return ent->health < ent->max_health; }

// Null stands for a missing client, a missing name and an empty name alike, so callers can test
// for a squad by the pointer alone.
const char *SquadOf(const gentity *ent) {
    return ent && ent->client && ent->client->squadname && ent->client->squadname[0] ? ent->client->squadname : nullptr;
}

// Two missing names do not match, so callers deal with a medic without a squad before they ask
// this.
bool SameSquad(const char *a, const char *b) { return a && b && Q_stricmp(a, b) == 0; }

void FaceYawToward(const vec3_t point) {
    vec3_t d;
    VectorSubtract(point, g_npc->currentOrigin, d);
    g_npcInfo->desiredYaw = YawOfVector(d);
}

void HoldScanner() { G_SetBodyAnim(g_npc, SETANIM_TORSO, TORSO_VIZULOR1, SETANIM_FLAG_HOLD); }

bool NotMoving() { return g_npcCmd.forwardmove == 0 && g_npcCmd.rightmove == 0; }

// The player as the medic's next patient: of its team and squad, not looked after already.
bool PlayerMayBeTended(gentity *player, bool deadToo) {
    if (!player->isUsed || !player->client || player == g_npc || (player->health <= 0 && !deadToo))
        return false;
    const int team = g_npcClient->playerTeam;
    // A medic on team 0 skips this test and one without a squad skips the next, so missing data
    // widens the choice instead of emptying it.
    if (team != 0 && player->client->playerTeam != team)
        return false;
    const char *squad = SquadOf(g_npc);
    if (squad && !SameSquad(squad, SquadOf(player)))
        return false;
    return !(player->svFlags & LOOKED_AFTER);
}

// The mark makes PlayerMayBeTended refuse this player to other medics. eventualGoal must be set
// before NPC_HealPatient, which reads the patient from there. SVF_PATIENT is not set here, unlike
// in NPC_StartHealing, so the squad comparison still applies to this patient.
void TakePatient(gentity *patient) {
    patient->svFlags |= SVF_HEALING;
    NPC_SetGoal(patient);
    g_npcInfo->eventualGoal = patient;
    NPC_HealPatient();
}

// Works down a ladder: drop or keep the current patient, treat it at once, weigh the player
// against it, and last see to the medic itself. A branch that treats someone returns, so one call
// makes at most one HealStep.
void MedicCombatOrHide(bool hideVariant) {
    NPC_CheckEnemy(false, false);
    g_npcCmd.weapon = byte(g_npcClient->ps.weapon);
    const int state = g_npcInfo->behaviorState;
    const char *squad = SquadOf(g_npc);
    gentity *patient = g_npcInfo->eventualGoal;
    bool lookForWorse = false;   // step 4 sends a healthy patient's medic looking for a worse one
    if (patient) {
        // Only BS_MEDIC keeps a dead patient, because NPC_HealPatient beams it out in that state.
        // A patient back at full health is released whatever the state.
        if ((patient->health <= 0 && state != BS_MEDIC) || !Hurt(patient)) {
            NPC_StopHealing();
            patient = nullptr;
        } else if (!squad) {
            if (state == BS_MEDIC) {
                NPC_HealPatient();
                return;
            }
            lookForWorse = true;
        } else if (!patient->client || (patient->svFlags & SVF_PATIENT)) {
            // SVF_PATIENT marks a patient assigned through NPC_StartHealing. Such a patient, or
            // one without a client, is excused from the squad comparison below.
            if (state == BS_MEDIC || state == BS_MEDIC_HIDE) {
                NPC_HealPatient();
                return;
            }
            lookForWorse = true;
        } else if (!SameSquad(squad, SquadOf(patient))) {
            NPC_StopHealing();
            patient = nullptr;
        }
    }
    if (!lookForWorse) {
        if (state == BS_MEDIC && patient) {
            NPC_HealPatient();
            return;
        }
        if (state == BS_MEDIC_HIDE && squad) {
            if (patient) {
                NPC_HealPatient();
                return;
            }
            if (Hurt(g_npc))
                HealStep(g_npc);
            NPC_StateTakeCover();
            if (NotMoving()) {
                HoldScanner();
                if (!hideVariant)
                    NPC_Crouch();
            }
            return;
        }
    }
    bool consider = true;
    // In combat a patient at 49 health or less, or one in BS_WAITHEAL, is treated without looking
    // further. Above that, a medic at 25 or less gives the patient up and sees to itself.
    if (patient && state == BS_MEDIC_COMBAT) {
        const bool waiting = patient->NPC && patient->NPC->behaviorState == BS_WAITHEAL;
        if (patient->health > 49 && !waiting) {
            if (g_npc->health <= 25) {
                NPC_StopHealing();
                patient = nullptr;
                consider = false;
            }
        } else {
            NPC_HealPatient();
            return;
        }
    }
    if (consider && g_npc->health >= 26) {
        gentity *player = &gameEntities[0];
        if (PlayerMayBeTended(player, state == BS_MEDIC) &&
            (player->health < g_npc->health || (player->NPC && player->NPC->behaviorState == BS_WAITHEAL))) {
            // The margin keeps the medic from swinging between two similar patients: with the
            // patient at 80, a player at 60 has to wait and one at 59 is taken.
            if (patient && !(player->health < patient->health - 20)) {
                NPC_HealPatient();
                return;
            }
            // This must come before TakePatient, since NPC_StopHealing clears eventualGoal and
            // would drop the new patient.
            if (patient)
                NPC_StopHealing();
            TakePatient(player);
            return;
        }
    }
    if (patient) {
        NPC_HealPatient();
        return;
    }
    if (state == BS_MEDIC_COMBAT)
        NPC_StateTakeCover();
    if (NotMoving()) {
        HoldScanner();
        if (!hideVariant)
            NPC_Crouch();
    }
    if (Hurt(g_npc)) {
        HealStep(g_npc);
        if (hideVariant)
            NPC_Crouch();
    } else if (state == BS_MEDIC) {
        // With no patient and no wounds of its own left, the medic reports its script task as
        // done.
        Q3_FinishTask(g_npc, TASK_SLOT_BSTATE);
    }
}

} // namespace

bool NPC_IsMedicState(gentity *npc) {
    if (!npc || !npc->NPC)
        return false;
    const int state = npc->NPC->behaviorState;
    return state == BS_MEDIC_COMBAT || state == BS_MEDIC_HIDE || state == BS_MEDIC;
}

// NPC_StopHealing and the record written here belong to the current NPC, so another medic is made
// current for the call and the former one is restored at the end.
void NPC_StartHealing(gentity *medic, gentity *patient) {
    if (!medic || !medic->NPC || !patient)
        return;
    const bool other = medic != g_npc;
    if (other) {
        NPC_SaveCurrent();
        NPC_SetCurrent(medic);
    }
    // The old patient is released before the new marks are set. In the other order, starting again
    // on the same patient would wipe them.
    NPC_StopHealing();
    patient->svFlags |= SVF_HEALING | SVF_PATIENT;
    NPC_SetGoal(patient);
    g_npcInfo->eventualGoal = patient;
    NPC_SetLookTarget(medic, patient->state.number, 0);
    if (other)
        NPC_RestoreCurrent();
}

// Works with or without a patient. SVF_BEAMED_OUT stays set, so PlayerMayBeTended keeps refusing a
// player who was beamed out.
void NPC_StopHealing() {
    g_npc->svFlags &= ~SVF_HEALING;
    if (gentity *patient = g_npcInfo->eventualGoal) {
        patient->svFlags &= ~(SVF_PATIENT | SVF_HEALING);
        if (g_npcClient && g_npcClient->lookTarget == patient->state.number)
            g_npcClient->lookTarget = ENTITYNUM_NONE;
    }
    NPC_RestoreGoal();
    g_npcInfo->eventualGoal = nullptr;
}

// Nothing is removed here: the think is due after 1500 ms, while the powerup time runs for 2000
// ms. With the squad name cleared, SquadOf returns null for this entity.
void NPC_BeamOutPatient(gentity *patient) {
    if (!patient || !patient->client)
        return;
    patient->client->ps.powerups[1] = level.time + 2000;
    patient->thinkFunc = THINK_HALT;
    patient->thinkTime = level.time + 1500;
    patient->client->squadname = nullptr;
    patient->client->playerTeam = 0;
    patient->svFlags |= SVF_BEAMED_OUT;
}

void NPC_HealPatient() {
    gentity *patient = g_npcInfo->eventualGoal;
    if (!patient)
        return;
    const int state = g_npcInfo->behaviorState;
    if (NPC_CheckGoal()) {
        if (state != BS_MEDIC_HIDE)
            NPC_MoveToGoal();
        Turn();
    }
    if (NPC_DistanceSquared(g_npc->currentOrigin, patient->currentOrigin) <= float(HEALING_RANGE * HEALING_RANGE)) {
        g_npc->svFlags |= SVF_HEALING;
        // The toggle bit is masked off so that the pose is recognised whichever way the bit
        // stands, and is not started again on each call.
        if ((g_npcClient->ps.torsoAnim & ~ANIM_TOGGLEBIT) != TORSO_SALVIZOR1)
            G_SetBodyAnim(g_npc, SETANIM_TORSO, TORSO_SALVIZOR1, SETANIM_FLAG_HOLD);
        if (state != BS_MEDIC && patient->client && patient->client->cmd.upmove < 0)
            NPC_Crouch();
        if (NPC_SenseEntity(patient, SENSE_PVS | SENSE_LOS | SENSE_FOV) >= SEEN_IN_VIEW) {
            if (state == BS_MEDIC && (patient->health <= 0 || BG_InLyingAnim(patient))) {
                if (patient->client) {
                    NPC_BeamOutPatient(patient);
                    NPC_StopHealing();
                }
                return;
            }
            // Outside BS_MEDIC a dead patient is only faced, not healed; MedicCombatOrHide is what
            // lets go of it.
            if (patient->health <= 0) {
                FaceYawToward(patient->currentOrigin);
                Turn();
                return;
            }
            if (Hurt(patient))
                HealStep(patient);
            FaceYawToward(patient->currentOrigin);
            Turn();
        } else if (!g_npcInfo->goalEntity) {
            // In reach but not in view, with no goal to walk to: the medic aims its yaw and pitch
            // from its weapon spot at the patient, so that a later call can pass the sight test.
            vec3_t middle, muzzle, d, angles;
            for (int i = 0; i < 3; i++)
                middle[i] = patient->absmin[i] + patient->maxs[i] * 0.5f;
            G_GetEntitySpot(g_npc, SPOT_WEAPON, muzzle);
            VectorSubtract(middle, muzzle, d);
            VectorToAngles(d, angles);
            g_npcInfo->desiredYaw = angles[YAW];
            NPC_SetScriptField(g_npc, NPCF_DESIRED_PITCH, angles[PITCH]);
            Turn();
        }
    } else if (!g_npcInfo->goalEntity) {
        g_npc->svFlags &= ~SVF_HEALING;
        NPC_SetGoal(patient);
        G_SetBodyAnim(g_npc, SETANIM_TORSO, BOTH_STAND1, 0);
    }
}

void NPC_StateMedic() {
    g_npcCmd.weapon = byte(g_npcClient->ps.weapon);
    NPC_CheckEnemy(false, false);
    if (gentity *patient = g_npcInfo->eventualGoal) {
        const char *squad = SquadOf(g_npc);
        // Each branch ends in the return below, so after a patient is dropped the choice of a new
        // one waits for the next call.
        if (!Hurt(patient))
            NPC_StopHealing();
        else if (!squad)
            NPC_HealPatient();
        else if (!SameSquad(squad, SquadOf(patient)))
            NPC_StopHealing();
        else
            NPC_HealPatient();
        return;
    }
    gentity *player = &gameEntities[0];
    if (PlayerMayBeTended(player, true) && gameImports.InVisibleSet(g_npc->currentOrigin, player->currentOrigin) &&
        Hurt(player)) {
        TakePatient(player);
        return;
    }
    HoldScanner();
    if (Hurt(g_npc))
        HealStep(g_npc);
    else
        Q3_FinishTask(g_npc, TASK_SLOT_BSTATE);
}

void NPC_StateMedicCombat() { MedicCombatOrHide(false); }

void NPC_StateMedicHide() { MedicCombatOrHide(true); }
