// Squad orders and hails: the player's "Hail", "Command" and "makeFormation" console commands,
// the map entity that builds a formation around the player, and the reply a member starts.
#include "npc/npc_squad.h"
#include "npc/npc_local.h"
#include "game/g_local.h"
#include "shared/q_string.h"

#include <cstdlib>

namespace {

// The player's squad is the chain of client->follower links, and these commands hail its members,
// give them orders and make them answer. NPC_Hail marks a member with NPCAI_LEADER_REPLY, and
// NPC_SquadOrderCommand addresses only marked members, so a hail has to come before an order. Each
// order taken ends in NPC_SquadReply, whose code combines a reply group with a random variant.
int ReplyOf(int group) { return group * 4 + (((rand() & 32767) >> 13) & 3); }

// The player's squad chain, member by member; a chain that loops back is walked once.
template <typename F> void ForEachMember(F &&visit) {
    gentity *player = &gameEntities[0];
    if (!player->client)
        return;
    gentity *m = player->client->follower;
    // The count ends a chain that loops without coming back to the player.
    for (int guard = 0; m && m != player && guard < MAX_GENTITIES; guard++) {
        // The next member is read before the visit, so the walk goes on correctly even if the
        // visit changes this member's links.
        gentity *next = m->client ? m->client->follower : nullptr;
        if (visit(m))
            return;
        m = next;
    }
}

// Matches script_targetname ignoring case, and the first match in chain order wins. An empty name
// finds nobody.
gentity *MemberNamed(const char *name) {
    gentity *found = nullptr;
    if (!name || !name[0])
        return nullptr;
    ForEachMember([&](gentity *m) {
        if (m->script_targetname && !Q_stricmp(m->script_targetname, name))
            found = m;
        return found != nullptr;
    });
    return found;
}

const char *Arg(int index) {
    if (gameImports.ArgCount() <= index)
        return "";
    const char *text = gameImports.ArgValue(index);
    return text ? text : "";
}

} // namespace

// The position in the table is the order's value, so the words must stay in the sequence of the
// ORDER_ constants. Null or an unlisted word gives ORDER_UNKNOWN.
int NPC_SquadOrderForWord(const char *word) {
    static const char *const words[] = { "regroup", "stand guard", "retreat", "cover", "escort" };
    for (int i = 0; i < 5; i++)
        if (word && !Q_stricmp(word, words[i]))
            return i;
    return ORDER_UNKNOWN;
}

void NPC_SquadReply(gentity *npc, gentity *addressee, int code) {
    if (!npc || !npc->NPC)
        return;
    // Only the temporary behavior is set, so the behaviorState an order has just chosen stays in
    // place beneath the reply.
    npc->NPC->tempBehavior = BS_SAY;
    npc->NPC->sayTarg = addressee;
    NPC_FormationOf(npc).replyCode = code;
}

int NPC_ReplyCode(gentity *npc) { return npc && npc->NPC ? NPC_FormationOf(npc).replyCode : 0; }

void NPC_Hail(gentity *commander, gentity *npc) {
    if (!npc || !npc->NPC)
        return;
    // The first hail only marks the member; another one while the mark stands makes it answer.
    // Both set the reply time to three seconds from now.
    if (npc->NPC->aiFlags & NPCAI_LEADER_REPLY)
        NPC_SquadReply(npc, commander, ReplyOf(REPLY_HAIL));
    else
        npc->NPC->aiFlags |= NPCAI_LEADER_REPLY;
    npc->NPC->leaderReplyTime = level.time + 3000;
}

void NPC_GiveSquadOrder(gentity *commander, gentity *npc, int order, const char *name) {
    if (!npc || !npc->NPC)
        return;
    gentity *named = MemberNamed(name);
    int group = REPLY_DONE;
    switch (order) {
    case ORDER_REGROUP:
        npc->NPC->behaviorState = BS_FORMATION;
        break;
    case ORDER_STAND_GUARD:
        npc->NPC->behaviorState = BS_STAND_GUARD;
        break;
    case ORDER_RETREAT: {
        const int path = NPC_FormationOf(npc).squadPath;
        // A retreat needs both an enemy to move away from and a squad path; without either the
        // member answers that it cannot.
        if (npc->enemy && path != -1) {
            NPC_OrderPathPoints(npc, path, npc->enemy->currentOrigin, -1);
        } else {
            group = REPLY_CANNOT;
        }
        break;
    }
    case ORDER_COVER:
    case ORDER_ESCORT:
        if (named)
            npc->NPC->coverTarg = named;
        else
            group = REPLY_CANNOT;
        break;
    default:
        group = REPLY_UNKNOWN;
        break;
    }
    // Each group owns four consecutive codes: group 3 covers 12 to 15, and a random value of 20000
    // selects variant 2, giving 14.
    NPC_SquadReply(npc, commander, ReplyOf(group));
}

void NPC_SquadOrderCommand() {
    const char *word = Arg(1);
    if (!word[0])
        return;
    const int order = NPC_SquadOrderForWord(word);
    char name[64];
    Q_strncpyz(name, Arg(2), sizeof name);
    gentity *player = &gameEntities[0];
    ForEachMember([&](gentity *m) {
        if (m->NPC && (m->NPC->aiFlags & NPCAI_LEADER_REPLY)) {
            // The mark is cleared as the order is given, so one hail is good for one order.
            m->NPC->aiFlags &= ~NPCAI_LEADER_REPLY;
            NPC_GiveSquadOrder(player, m, order, name);
        }
        return false;
    });
}

void NPC_SquadHailCommand() {
    const char *word = Arg(1);
    if (!word[0])
        return;
    gentity *player = &gameEntities[0];
    // Any other word is taken as a single member's name, and a name that matches nobody does
    // nothing.
    if (!Q_stricmp(word, "all") || !Q_stricmp(word, "everyone") || !Q_stricmp(word, "squad")) {
        ForEachMember([&](gentity *m) {
            NPC_Hail(player, m);
            return false;
        });
        return;
    }
    if (gentity *m = MemberNamed(word))
        NPC_Hail(player, m);
}

void NPC_MakeFormationCommand() { NPC_CreateFormation(&gameEntities[0]); }

void SP_target_create_formation(gentity *ent) { ent->useFunc = 11; }

void target_create_formation_use(gentity *self, gentity *, gentity *) {
    if (self->behaviorSet[BSET_USE] && self->behaviorSet[BSET_USE][0])
        G_RunBehaviorSetScript(self, BSET_USE);
    NPC_CreateFormation(&gameEntities[0]);
    // The entity is released after its first use, so it builds a formation once.
    G_ReleaseEntity(self);
}
