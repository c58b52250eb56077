// An NPC's reactions to pain, touch and use, and the short conversation a crew member has with
// the player who uses it: the player's greeting, then the NPC's reply half a second later.
#include "npc/npc_goal.h"
#include "npc/npc_motion.h"
#include "npc/npc_services.h"
#include "game/g_player.h"
#include "script/q3_interface.h"
#include "bg/bg_animation.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { BSET_PAIN = 9, BSET_FLEE = 10 };

enum { PM_DEAD = 3 };
enum { SVF_ENEMY_LOCKED = 0x40000, SVF_IGNORE_ENEMIES = 0x80000, SVF_PATIENT = 0x8000 };
enum { SCF_NO_RESPONSE = 0x80 };
// The mask is 1 << 6, the bit that matches slot 6, so the two constants must change together.
enum { POWERUP_SHIELD_BIT = 0x40, PW_SHIELD_SLOT = 6 };
enum { THINK_REPLY = 104, CHAN_VOICE = 3 };
enum { VOICE_REPLY_FORMATION = 121, VOICE_REPLY_A = 115, VOICE_REPLY_B = 118 };
enum { GREETING_TYPE_ROWS = 25, GREETING_RANK_ROW = 25, GREETING_GENERIC_ROW = 29, GREETING_GENERIC_ROWS = 4 };

// The one random draw of the NPC code: 15 bits.
int Random15() { return rand() & 32767; }
// Both ends are included: the 15-bit draw is scaled by the number of values and shifted back down.
// For (0, 2) a draw of 10922 gives 32766 >> 15 = 0, 10923 gives 1 and 32767 gives 2. The product
// must fit an int, which limits the span to about 65,000 values.
int RandomRange(int a, int b) { return a + ((Random15() * (b - a + 1)) >> 15); }
float RandomFraction() { return float(Random15()) / 32767.0f; }

// A null pointer and an empty string both count as having no script.
bool HasScript(const gentity *ent, int bset) { return ent->behaviorSet[bset] && ent->behaviorSet[bset][0]; }

bool IsType(const gentity *ent, const char *type) { return ent->NPC_type && Q_stricmp(ent->NPC_type, type) == 0; }

int Team(const gentity *ent) { return ent->client ? ent->client->playerTeam : 0; }

// Without a voice level table nobody counts as speaking. The table is indexed by entity number.
bool Speaking(const gentity *ent) {
    return gameImports.voiceLevels && gameImports.voiceLevels[ent->state.number] != 0;
}

// Runs a step of another NPC as the current one and comes back.
struct currentNpc_t {
    // These initialisers run before the constructor body, so they capture the old globals before
    // the body overwrites them. The destructor puts them back on every return path, and nested
    // guards unwind in the right order.
    gentity *npc = g_npc;
    npcInfo_t *info = g_npcInfo;
    gameClient_t *client = g_npcClient;
    explicit currentNpc_t(gentity *self) {
        g_npc = self;
        g_npcInfo = self->NPC;
        g_npcClient = self->client;
    }
    ~currentNpc_t() {
        g_npc = npc;
        g_npcInfo = info;
        g_npcClient = client;
    }
};

// With a maximum of 100, a health of 33 is low and 34 is not. Zero and negative health are low
// too.
bool LowOnHealth(const gentity *ent) { return ent->health <= ent->max_health / 3; }

// At most one script runs. A badly hurt NPC without a flee script falls back to its pain script.
void RunPainScripts(gentity *self) {
    if (LowOnHealth(self) && HasScript(self, BSET_FLEE))
        G_RunBehaviorSetScript(self, BSET_FLEE);
    else if (HasScript(self, BSET_PAIN))
        G_RunBehaviorSetScript(self, BSET_PAIN);
}

} // namespace

// Reads the team from g_npc, so the caller must have made the hurt NPC current. Damage of exactly
// 50 is still left to the team and skill odds; 51 is certain. A missing skill cvar counts as skill
// 0, and higher skills make flinching rarer.
float NPC_PainChance(int damage) {
    if (damage > 50)
        return 1.0f;
    if (Team(g_npc) == TEAM_HELMORAN)
        return 0.25f;
    const int skill = g_spskill ? g_spskill->integer : 0;
    return skill <= 0 ? 0.75f : skill == 1 ? 0.35f : 0.05f;
}

// A task id of 0 or more in the voice slot keeps the pain event from being raised over that task.
void NPC_PainSound(gentity *ent) {
    if (Team(ent) == TEAM_OMBRIX || (ent->taskManager && ent->taskIDs[TASK_SLOT_VOICE] >= 0))
        return;
    G_AddEvent(ent, EV_PAIN, ent->health);
}

// Plays the flinch and sets painDebounceTime, before which further hits are ignored here. The
// ghedrinalpha branch returns before the random draw, so its animation plays on each hit that gets
// this far.
void NPC_PainReaction(gentity *ent, int damage) {
    if (level.time < ent->painDebounceTime || !ent->client)
        return;
    const currentNpc_t current(ent);
    float chance = NPC_PainChance(damage);
    const int team = Team(ent);
    if (team == TEAM_GHEDRIN && IsType(ent, "ghedrinalpha")) {
        G_SetBodyAnim(ent, 3, (Random15() & 1) ? BOTH_PAIN1 : BOTH_POWERUP1, 3);
        ent->painDebounceTime = level.time + 1000;
        // A slot value of -1 or the ignore-pain field keeps the shield down. Otherwise it is
        // raised for 10 seconds, and while the bit is set NPC_Pain drops hits from anyone but a
        // team mate.
        if (ent->client->ps.powerups[PW_SHIELD_SLOT] != -1 && !NPC_GetScriptField(ent, NPCF_IGNORE_PAIN)) {
            ent->state.powerups |= POWERUP_SHIELD_BIT;
            ent->client->ps.powerups[PW_SHIELD_SLOT] = level.time + 10000;
            NPC_PainSound(ent);
        }
        return;
    }
    if (team == TEAM_BOTS && (IsType(ent, "warriorbot") || IsType(ent, "warriorbot_boss"))) {
        // The limit comes before the halving: 49 does nothing, 50 at skill 0 gives 0.75 / 2 =
        // 0.375, and 51 gives 0.5.
        if (damage < 50)
            return;
        chance /= 2;
    }
    if (team == TEAM_FORGE && IsType(ent, "gulvarin"))
        return;
    if (chance > RandomFraction()) {
        const int anim = BG_PickExistingAnim(ent, BOTH_PAIN1, BOTH_PAIN3);
        G_SetBodyAnim(ent, 3, anim, 3);
        // The debounce lasts as long as the chosen animation, so a second hit cannot restart it
        // halfway.
        ent->painDebounceTime = level.time + BG_AnimDuration(BG_AnimSetIndex(ent), anim);
        NPC_SetAttackMotionTime(ent, 0);   // the pain cuts a strike short
        NPC_PainSound(ent);
    }
}

void NPC_Pain(gentity *self, gentity *attacker, int damage) {
    if (!self->NPC || !attacker || attacker == self || (self->client && self->client->ps.pm_type == PM_DEAD))
        return;
    // A team mate's stray shot: only the flee or pain script.
    int attackerTeam = Team(attacker);
    // A disguised attacker is compared as a Helmoran, so a Helmoran NPC treats the hit as one from
    // its own side.
    if (attackerTeam == TEAM_DISGUISE)
        attackerTeam = TEAM_HELMORAN;
    // Team 0 never makes two entities mates, and a mate who is already this NPC's enemy gets no
    // such leniency.
    if (attacker->client && attackerTeam != 0 && attackerTeam == Team(self) && self->enemy != attacker) {
        RunPainScripts(self);
        return;
    }
    if (Team(self) == TEAM_GHEDRIN && IsType(self, "ghedrinalpha") && (self->state.powerups & POWERUP_SHIELD_BIT))
        return;
    {
        const currentNpc_t current(self);
        if (!NPC_GetScriptField(self, NPCF_IGNORE_PAIN)) {
            if (attacker->isUsed && !(attacker->flags & FL_NOTARGET) && !(self->svFlags & SVF_ENEMY_LOCKED)) {
                if (!self->enemy) {
                    NPC_AssignEnemy(self, attacker);
                } else if (attacker == &gameEntities[0] && self->enemy != attacker) {
                    // The player draws the attention of an NPC busy with someone else, by skill.
                    const int skill = g_spskill ? g_spskill->integer : 0;
                    const float odds = skill <= 0 ? 0.1f : skill == 1 ? 0.5f : 1.0f;
                    // RandomFraction can return exactly 1.0, which a strict comparison with odds
                    // of 1.0 would reject, so certain odds skip the draw.
                    if (odds >= 1.0f || RandomFraction() < odds) {
                        NPC_DropEnemy(attacker);
                        NPC_ClearLookTarget(attacker);
                        attacker->enemy = self;
                    }
                }
            }
            // Damage of -1 skips the flinch, while the enemy choice above and the scripts below
            // still happen.
            if (damage != -1)
                NPC_PainReaction(self, damage);
        }
    }
    // This is outside the guard's block, so the previous current NPC is already restored when the
    // scripts start.
    RunPainScripts(self);
    if (self->paintarget)
        G_FireTargetsNamed(self, attacker, self->paintarget);
}

void NPC_Touch(gentity *self, gentity *other, const traceResult_t *trace) {
    if (!self->NPC || !other)
        return;
    const currentNpc_t current(self);
    // Any living client is recorded, not just entity 0. NPC_UpdateFrame clears the field at its
    // end, so a touch lasts for one full update.
    if (other->client && other->health > 0)
        self->NPC->touchedByPlayer = other;
    if (other == self->NPC->goalEntity)
        self->NPC->aiFlags |= AIF_GOAL_TOUCHED;
    // Comes after the two records above, so a locked NPC still notices touches and reaching its
    // goal.
    if ((self->svFlags & (SVF_ENEMY_LOCKED | SVF_IGNORE_ENEMIES)) || (other->flags & FL_NOTARGET))
        return;
    if (other->client && self->client && self->client->enemyTeam != 0 &&
        other->client->playerTeam == self->client->enemyTeam && self->NPC->behaviorState != BS_HUNT_AND_KILL &&
        !NPC_GetScriptField(self, NPCF_TEMP_BSTATE))
        NPC_AssignEnemy(self, other);
}

void NPC_GlanceAt(gentity *npc, int entityNum, int minMs, int maxMs) {
    if (!npc || !npc->client || NPC_CheckLookTarget(npc))
        return;
    if (!minMs)
        minMs = 1000;
    if (!maxMs)
        maxMs = 1000;
    // For 1000 to 3000 the span is 2001, so the added time runs from 0 to 2000 and both limits can
    // occur. A maximum below the minimum gives a span of 1, and the glance lasts exactly the
    // minimum.
    const int span = maxMs + 1 - minMs > 0 ? maxMs + 1 - minMs : 1;
    NPC_SetLookTarget(npc, entityNum, level.time + minMs + ((Random15() * span) >> 15));
}

void NPC_ReplyVoice(gentity *npc, gentity *target) {
    if (!npc->NPC)
        return;
    int event;
    if (npc->NPC->behaviorState == BS_FORMATION) {
        event = VOICE_REPLY_FORMATION + RandomRange(0, 2);
    } else {
        // Picks one of two runs of three events, 115 to 117 or 118 to 120.
        event = (Random15() & 1 ? VOICE_REPLY_A : VOICE_REPLY_B) + RandomRange(0, 2);
        if (target && Random15() & 1)
            NPC_GlanceAt(npc, target->state.number, 1000, 3000);
    }
    NPC_VoiceEvent(npc, event, 3000);
}

// Returns true only when a greeting sound was started and a reply entity queued; on false the
// caller answers at once. The caller must have checked npc->NPC, which is written below.
bool NPC_PlayerGreeting(gentity *npc, int useScript) {
    gentity *player = &gameEntities[0];
    if (Speaking(player))
        return false;
    int handle = 0;
    // Three times in four the type rows are searched. If they yield nothing, the rank row gets an
    // even chance, and the generic rows catch whatever is left.
    if ((Random15() & 3) != 0) {
        for (int row = 0; row < GREETING_TYPE_ROWS && !handle; row++) {
            const char *type = nullptr;
            const int h = CG_GreetingRow(row, &type);
            if (type && IsType(npc, type))
                handle = h;
        }
        if (!handle && (Random15() & 1)) {
            const int rank = NPC_Rank(npc);
            // Ranks pair up: 1 and 2 use row 25, 3 and 4 row 26, 5 and 6 row 27, and 7 or more row
            // 28.
            if (rank > 0)
                handle = CG_GreetingRow(GREETING_RANK_ROW + (rank >= 7 ? 3 : (rank - 1) / 2), nullptr);
        }
    }
    if (!handle) {
        handle = CG_GreetingRow(GREETING_GENERIC_ROW + RandomRange(0, GREETING_GENERIC_ROWS - 1), nullptr);
        if (!handle)
            return false;
    }
    cgi_StartSound(nullptr, player->state.number, CHAN_VOICE, handle);
    // A helper entity carries the pending reply: enemy holds the NPC and count the script choice,
    // both read by NPC_ReplyThink.
    gentity *reply = G_Spawn();
    reply->classname = const_cast<char *>("NPC_reply");
    reply->enemy = npc;
    reply->count = useScript;
    reply->thinkFunc = THINK_REPLY;
    reply->thinkTime = level.time + 500;
    npc->NPC->nextSpeechTime = level.time + 1000;
    return true;
}

void NPC_ReplyThink(gentity *self) {
    gentity *npc = self->enemy;
    if (!npc || !npc->client || !npc->NPC) {
        G_ReleaseEntity(self);
        return;
    }
    // While the player is still talking, the reply is put off by another half second and the block
    // on new uses is extended with it.
    if (Speaking(&gameEntities[0])) {
        self->thinkTime = level.time + 500;
        npc->NPC->nextSpeechTime = level.time + 1000;
        return;
    }
    const bool noResponse = int(NPC_GetScriptField(npc, NPCF_SCRIPT_FLAGS)) & SCF_NO_RESPONSE;
    // The no-response flag silences the voice reply only; a reply by script still goes ahead.
    if (npc->health <= 0 || (noResponse && !self->count)) {
        G_ReleaseEntity(self);
        return;
    }
    npc->NPC->nextSpeechTime = 0;
    if (self->count)
        G_RunBehaviorSetScript(npc, BSET_USE);
    else
        NPC_ReplyVoice(npc, &gameEntities[0]);
    G_ReleaseEntity(self);
}

void NPC_RespondToUser(gentity *npc, gentity *user, int useScript) {
    if (!npc->NPC)
        return;
    // A side without a client counts as crew, since there is no team to compare.
    const bool crewOfThePlayer = user == &gameEntities[0] &&
                                 (!npc->client || !user->client || npc->client->playerTeam == user->client->playerTeam);
    if (crewOfThePlayer) {
        if (level.time < npc->NPC->nextSpeechTime || Speaking(npc))
            return;
        if (NPC_PlayerGreeting(npc, useScript))
            return;
        if (useScript)
            G_RunBehaviorSetScript(npc, BSET_USE);
        else
            NPC_ReplyVoice(npc, user);
        return;
    }
    if (useScript)
        G_RunBehaviorSetScript(npc, BSET_USE);
}

void NPC_RespondToUser(gentity *npc, gentity *user) { NPC_RespondToUser(npc, user, 0); }

void NPC_Use(gentity *self, gentity *other, gentity *activator) {
    if (!self->NPC || (self->client && self->client->ps.pm_type == PM_DEAD))
        return;
    const currentNpc_t current(self);
    gentity *user = activator;
    gentity *player = &gameEntities[0];
    bool answer = false;
    // A hiding medic heals a wounded user first. An unhurt player gets a spoken answer, and the
    // flag set below skips the script and healing branches.
    if (self->NPC->behaviorState == BS_MEDIC_HIDE && user && user->client) {
        if (user->health < user->client->maxHealth) {
            if (!(user->svFlags & SVF_PATIENT)) {
                NPC_StartHealing(self, user);
                if (HasScript(self, BSET_USE))
                    G_RunBehaviorSetScript(self, BSET_USE);
            }
            return;
        }
        if (self->enemy || user != player || Speaking(self))
            return;
        answer = true;
    }
    if (!answer) {
        if (HasScript(self, BSET_USE)) {
            NPC_RespondToUser(self, other, 1);
            return;
        }
        if (NPC_IsMedicState(self)) {
            NPC_StartHealing(self, user);
            return;
        }
        if (self->enemy || user != player || Speaking(self))
            return;
    }
    if (!(int(NPC_GetScriptField(self, NPCF_SCRIPT_FLAGS)) & SCF_NO_RESPONSE))
        NPC_RespondToUser(self, other, 0);
}
