// Disk layouts of the entity, client, NPC and level records. Each list walks its record in
// memory order; the pieces, the disk sizes and the piece counts all follow from it, and the
// checks below hold them to the save format.
#include "game/g_save_layout.h"
#include "shared/g_records.h"

#include <cstring>

namespace {

// Fixes how four records are laid out on disk and copies them to and from that form. Each field
// list names runs of fields, first to last, with one element kind per run; saveLayoutTable turns a
// list into pieces that pair a memory position with a disk position, and gameSaveLayouts offers
// the results by chunk id. A caller finds a layout with G_FindSaveLayout and passes it to
// G_RecordToDisk or G_DiskToRecord. Neither copy converts pointers, so pointer fields must hold
// their saved numbers before writing and be resolved after reading.
constexpr saveField_t gentityFields[] = {
    SAVE_WORDS(gentity, state, state),
    SAVE_POINTERS(gentity, client, client),
    SAVE_WORDS(gentity, isUsed, currentAngles),
    SAVE_POINTERS(gentity, owner, classname),
    SAVE_WORDS(gentity, spawnflags, flags),
    SAVE_POINTERS(gentity, model, model2),
    SAVE_WORDS(gentity, freeTime, moveState),
    SAVE_POINTERS(gentity, target, truv),
    SAVE_WORDS(gentity, truvFrame, splashMeansOfDeath),
    SAVE_POINTERS(gentity, chain, lastEnemy),
    SAVE_WORDS(gentity, wait, endFrame),
    SAVE_POINTERS(gentity, sequencer, taskManager),
    SAVE_WORDS(gentity, taskIDs, taskIDs),
    SAVE_POINTERS(gentity, parms, script_targetname),
    SAVE_WORDS(gentity, delayscripttime, delayscripttime),
    SAVE_POINTERS(gentity, fullName, cameraGroup),
    SAVE_WORDS(gentity, noClientTeam, noClientTeam),
    SAVE_POINTERS(gentity, infoString, NPC_target),
    SAVE_WORDS(gentity, moverState, moverWords),
    SAVE_POINTERS(gentity, nextTrain, prevTrain),
    SAVE_WORDS(gentity, pos1, sounds),
    SAVE_POINTERS(gentity, closetarget, paintarget),
    SAVE_WORDS(gentity, radius, finalRGBA),
    SAVE_POINTERS(gentity, item, message),
    SAVE_WORDS(gentity, activeFlag, boltOnCount),
};

// A row has one element kind, so a run of words has to stop wherever a short or byte field stands.
// In usercmd the weapon byte lies at disk offset 556, the three move bytes start at 572, the
// localClient word takes 576 and netname follows at 580. Moving a field of gameClient_t across the
// ends of a row changes what that row covers.
constexpr saveField_t gameClientFields[] = {
    SAVE_WORDS(gameClient_t, ps.commandTime, ps.rechargeTime),
    SAVE_SHORTS(gameClient_t, ps.useTime, ps.useTime),
    SAVE_WORDS(gameClient_t, ps.gravity, ps.gravity),
    SAVE_BYTES(gameClient_t, ps.leanofs, ps.leanofs),
    SAVE_SHORTS(gameClient_t, ps.friction, ps.friction),
    SAVE_WORDS(gameClient_t, ps.speed, ps.predictState),
    SAVE_BYTES(gameClient_t, ps.leanStopCount, ps.leanStopCount),
    SAVE_WORDS(gameClient_t, connected, usercmd.buttons),
    SAVE_BYTES(gameClient_t, usercmd.weapon, usercmd.weapon),
    SAVE_WORDS(gameClient_t, usercmd.angles, usercmd.angles),
    SAVE_BYTES(gameClient_t, usercmd.forwardmove, usercmd.upmove),
    SAVE_WORDS(gameClient_t, localClient, localClient),
    SAVE_BYTES(gameClient_t, netname, netname),
    SAVE_WORDS(gameClient_t, maxHealth, enterTime),
    SAVE_SHORTS(gameClient_t, cmdAngles, cmdAngles),
    SAVE_WORDS(gameClient_t, noclip, cmd.buttons),
    SAVE_BYTES(gameClient_t, cmd.weapon, cmd.weapon),
    SAVE_WORDS(gameClient_t, cmd.angles, cmd.angles),
    SAVE_BYTES(gameClient_t, cmd.forwardmove, cmd.upmove),
    SAVE_WORDS(gameClient_t, inactivityWarning, clientState),
    SAVE_WORDS(gameClient_t, clientInfo.animFileIndex, clientInfo.animFileIndex),
    SAVE_BYTES(gameClient_t, clientInfo.modelName, clientInfo.modelName),
    SAVE_WORDS(gameClient_t, clientInfo.media, clientInfo.media),
    SAVE_POINTERS(gameClient_t, clientInfo.customBasicSoundDir, clientInfo.customKralSoundDir),
    SAVE_BYTES(gameClient_t, forcedForwardMove, forcedRightMove),
    SAVE_WORDS(gameClient_t, forcedState, race),
    SAVE_POINTERS(gameClient_t, squadname, formationGoal),
    SAVE_WORDS(gameClient_t, modelScale, senseWords),
    SAVE_BYTES(gameClient_t, senseBytes, senseBytes),
    SAVE_WORDS(gameClient_t, senseState, senseState),
    SAVE_BYTES(gameClient_t, senseText, senseText),
    SAVE_WORDS(gameClient_t, boltOnSlots, npcMoveState),
};

// Pointers need rows of their own because they take four bytes on disk whatever their size in
// memory: eventOwner is at 184 and coverTarg, the next pointer, at 188.
constexpr saveField_t npcInfoFields[] = {
    SAVE_WORDS(npcInfo_t, deathHandlingTime, deathHandlingTime),
    SAVE_POINTERS(npcInfo_t, touchedByPlayer, touchedByPlayer),
    SAVE_WORDS(npcInfo_t, aiFlags, acceleration),
    SAVE_POINTERS(npcInfo_t, aimingBeam, aimingBeam),
    SAVE_WORDS(npcInfo_t, desiredSpeed, scriptFlags),
    SAVE_POINTERS(npcInfo_t, eventOwner, coverTarg),
    SAVE_WORDS(npcInfo_t, goalTime, goalRadius),
    SAVE_POINTERS(npcInfo_t, tempGoal, greetEnt),
    SAVE_WORDS(npcInfo_t, angleLockTime, senses),
    SAVE_POINTERS(npcInfo_t, sayTarg, sayTarg),
    SAVE_WORDS(npcInfo_t, blockingEnt, moveDist),
    SAVE_SHORTS(npcInfo_t, keepFacing, shortFields),
    SAVE_WORDS(npcInfo_t, byteStateWords, lastCmd),
    SAVE_BYTES(npcInfo_t, byteState, byteState),
    SAVE_WORDS(npcInfo_t, tailWords, tailWords),
    SAVE_BYTES(npcInfo_t, lastMove, lastMove),
    SAVE_WORDS(npcInfo_t, timers, formationSlot),
};

// The alert records alternate six words and an owner pointer, so their rows are generated.
constexpr auto BuildLevelFields() {
    // Five rows stand before the alert records, two belong to each record and one follows them.
    // The array must be filled exactly, so a row added below needs its place in this sum.
    std::array<saveField_t, 5 + 2 * MAX_ALERT_EVENTS + 1> rows{};
    size_t n = 0;
    rows[n++] = SAVE_POINTERS(levelState_t, clients, clients);
    rows[n++] = SAVE_WORDS(levelState_t, maxClients, globalTime);
    rows[n++] = SAVE_BYTES(levelState_t, mapName, mapName);
    rows[n++] = SAVE_WORDS(levelState_t, locationsLinked, locationsLinked);
    rows[n++] = SAVE_POINTERS(levelState_t, locationHead, locationHead);
    for (int i = 0; i < MAX_ALERT_EVENTS; i++) {
        // The step here is the record's size in memory, which may differ from its 28 bytes on disk
        // (six words and a four-byte pointer), so record 1 is at disk offset 96 + 28 = 124.
        const int base = int(offsetof(levelState_t, alertEvents)) + i * int(sizeof(alertEvent_t));
        // Six words are 24 bytes from position up to owner, which puts the first owner at disk
        // offset 96 + 24 = 120.
        rows[n++] = saveField_t{ base + int(offsetof(alertEvent_t, position)), SAVE_WORD, 6 };
        rows[n++] = saveField_t{ base + int(offsetof(alertEvent_t, owner)), SAVE_POINTER, 1 };
    }
    rows[n++] = SAVE_WORDS(levelState_t, numAlertEvents, squadState);
    return rows;
}
// Built at compile time, since the list serves as a template argument and in the static_asserts
// below.
constexpr auto levelFields = BuildLevelFields();

using gentLayout = saveLayoutTable<gentityFields>;
using gcliLayout = saveLayoutTable<gameClientFields>;
using gnpcLayout = saveLayoutTable<npcInfoFields>;
using lvlcLayout = saveLayoutTable<levelFields>;

// These checks tie each list to the size of its record, so that a change to a record stops the
// build instead of silently leaving data out of the save.
static_assert(SaveLayout_CoversRecord(gentityFields, sizeof(gentity)), "GENT list covers gentity");
static_assert(SaveLayout_CoversRecord(gameClientFields, sizeof(gameClient_t)), "GCLI list covers gameClient_t");
static_assert(SaveLayout_CoversRecord(npcInfoFields, sizeof(npcInfo_t)), "GNPC list covers npcInfo_t");
// Only the first LEVEL_SAVED_HEAD bytes of levelState_t are saved; what lies behind them has no
// row and no place in the chunk.
static_assert(SaveLayout_CoversRecord(levelFields, LEVEL_SAVED_HEAD), "LVLC list covers the saved head");

// The piece here is a single element, not a row. All GENT pieces are words or pointers, so 264
// pieces of four bytes give 1056.
static_assert(gentLayout::numPieces == 264 && gentLayout::diskSize == 1056, "GENT layout");
static_assert(gcliLayout::numPieces == 993 && gcliLayout::diskSize == 3364, "GCLI layout");
static_assert(gnpcLayout::numPieces == 156 && gnpcLayout::diskSize == 612, "GNPC layout");
// Every character of mapName is a piece of its own: 64 one-byte pieces and 361 four-byte ones make
// 425 pieces and 64 + 1444 = 1508 bytes.
static_assert(lvlcLayout::numPieces == 425 && lvlcLayout::diskSize == 1508, "LVLC layout");

// Looks up the disk position of a field from its memory offset. The totals above would stay the
// same if two fields of equal size changed places, so single offsets are pinned as well.
#define GENT_AT(field, disk) (SaveLayout_DiskOffset(gentLayout::pieces, offsetof(gentity, field)) == (disk))
static_assert(GENT_AT(client, 232) && GENT_AT(isUsed, 236) && GENT_AT(svFlags, 244) && GENT_AT(mins, 252) &&
              GENT_AT(absmin, 280) && GENT_AT(currentOrigin, 304) && GENT_AT(owner, 328) &&
              GENT_AT(classname, 332) && GENT_AT(model, 344) && GENT_AT(freeTime, 352) &&
              GENT_AT(physicsBounce, 368) && GENT_AT(npcSteering, 376) && GENT_AT(speed, 424) &&
              GENT_AT(watertype, 452) && GENT_AT(target, 464) && GENT_AT(team, 484) && GENT_AT(truv, 488) &&
              GENT_AT(thinkTime, 504) && GENT_AT(thinkFunc, 508) && GENT_AT(dieFunc, 536) &&
              GENT_AT(health, 540) && GENT_AT(splashMeansOfDeath, 576) && GENT_AT(chain, 580) &&
              GENT_AT(lastEnemy, 600) && GENT_AT(wait, 604) && GENT_AT(count, 620) && GENT_AT(foodModel4, 636) &&
              GENT_AT(homePos, 656) && GENT_AT(navNode, 668) && GENT_AT(loopAnim, 684) &&
              GENT_AT(sequencer, 696) && GENT_AT(taskIDs, 704) && GENT_AT(parms, 740) &&
              GENT_AT(behaviorSet, 744) && GENT_AT(script_targetname, 816) && GENT_AT(fullName, 824) &&
              GENT_AT(spare, 832) && GENT_AT(noClientTeam, 840) && GENT_AT(NPC, 848) && GENT_AT(npcState, 856) &&
              GENT_AT(NPC_target, 868) && GENT_AT(moverState, 872) && GENT_AT(nextTrain, 896) &&
              GENT_AT(pos1, 904) && GENT_AT(sounds, 928) && GENT_AT(closetarget, 932) && GENT_AT(radius, 944) &&
              GENT_AT(startRGBA, 956) && GENT_AT(item, 988) && GENT_AT(message, 992) && GENT_AT(boltOn, 1000) &&
              GENT_AT(boltOnCount, 1052),
              "GENT disk offsets");
#undef GENT_AT

// The GCLI offsets also hold the gaps that alignment leaves after narrow fields: the move bytes at
// 1804 and 1805 are followed by forcedState at 1808, not 1806.
#define GCLI_AT(field, disk) (SaveLayout_DiskOffset(gcliLayout::pieces, offsetof(gameClient_t, field)) == (disk))
static_assert(GCLI_AT(ps.useTime, 52) && GCLI_AT(ps.leanofs, 60) && GCLI_AT(ps.friction, 62) &&
              GCLI_AT(ps.leanStopCount, 540) && GCLI_AT(usercmd.weapon, 556) && GCLI_AT(usercmd.forwardmove, 572) &&
              GCLI_AT(netname, 580) && GCLI_AT(cmdAngles, 624) && GCLI_AT(cmd.weapon, 1340) &&
              GCLI_AT(cmd.forwardmove, 1356) && GCLI_AT(clientInfo, 1436) && GCLI_AT(clientInfo.modelName, 1440) &&
              GCLI_AT(clientInfo.media, 1504) && GCLI_AT(clientInfo.customBasicSoundDir, 1788) &&
              GCLI_AT(clientInfo.customKralSoundDir, 1800) && GCLI_AT(forcedForwardMove, 1804) &&
              GCLI_AT(forcedRightMove, 1805) && GCLI_AT(forcedState, 1808) && GCLI_AT(playerTeam, 1812) &&
              GCLI_AT(enemyTeam, 1816) && GCLI_AT(race, 1820) && GCLI_AT(squadname, 1824) &&
              GCLI_AT(team_leader, 1828) && GCLI_AT(follower, 1836) && GCLI_AT(squadState, 1840) &&
              GCLI_AT(formationGoal, 1844) && GCLI_AT(modelScale, 1848) && GCLI_AT(senseBytes, 1900) &&
              GCLI_AT(senseState, 1932) && GCLI_AT(senseText, 1996) && GCLI_AT(boltOnSlots, 2060),
              "GCLI disk offsets");
#undef GCLI_AT

// The player state keeps its memory positions on disk.
static_assert([] {
    // The test takes the pieces below sizeof(playerState) as the player state, which relies on ps
    // standing at the start of gameClient_t. No row of ps is a pointer row, so nothing in it
    // shrinks on disk; adding a pointer there would break this check where pointers are eight
    // bytes.
    for (const savePiece_t &p : gcliLayout::pieces)
        if (p.memPos < int(sizeof(playerState)) && p.memPos != p.diskPos)
            return false;
    return true;
}(), "player state at the same positions in memory and on disk");

#define GNPC_AT(field, disk) (SaveLayout_DiskOffset(gnpcLayout::pieces, offsetof(npcInfo_t, field)) == (disk))
// byteState at 560 and lastMove at 576 are byte runs, and the words after them start at the next
// multiple of four, 564 and 580.
static_assert(GNPC_AT(touchedByPlayer, 4) && GNPC_AT(aimingBeam, 32) && GNPC_AT(desiredSpeed, 36) &&
              GNPC_AT(eventOwner, 184) && GNPC_AT(coverTarg, 188) && GNPC_AT(tempGoal, 200) &&
              GNPC_AT(goalEntity, 204) && GNPC_AT(greetEnt, 228) && GNPC_AT(angleLockTime, 232) && GNPC_AT(sayTarg, 484) &&
              GNPC_AT(blockingEnt, 488) && GNPC_AT(byteStateWords, 508) && GNPC_AT(byteState, 560) &&
              GNPC_AT(tailWords, 564) && GNPC_AT(lastMove, 576) && GNPC_AT(timers, 580),
              "GNPC disk offsets");
#undef GNPC_AT

#define LVLC_AT(field, disk) (SaveLayout_DiskOffset(lvlcLayout::pieces, offsetof(levelState_t, field)) == (disk))
// The 32 alert records of 28 bytes fill 896 bytes from offset 96, so numAlertEvents has to come
// out at 992.
static_assert(LVLC_AT(maxClients, 4) && LVLC_AT(globalTime, 20) && LVLC_AT(mapName, 24) &&
              LVLC_AT(locationsLinked, 88) && LVLC_AT(locationHead, 92) && LVLC_AT(alertEvents, 96) &&
              LVLC_AT(alertEvents[1], 124) && LVLC_AT(alertEvents[0].owner, 120) && LVLC_AT(numAlertEvents, 992),
              "LVLC disk offsets");
#undef LVLC_AT

} // namespace

// The piece pointers refer to compile-time tables that last for the whole program, so a layout can
// be kept and passed around freely. The memory size of LVLC is the saved head, not
// sizeof(levelState_t), and G_DiskToRecord clears just that much.
const saveLayout_t gameSaveLayouts[NUM_SAVE_LAYOUTS] = {
    { SaveChunkId("GENT"), gentLayout::pieces.data(), gentLayout::numPieces, gentLayout::diskSize, int(sizeof(gentity)), "GENT" },
    { SaveChunkId("GCLI"), gcliLayout::pieces.data(), gcliLayout::numPieces, gcliLayout::diskSize, int(sizeof(gameClient_t)), "GCLI" },
    { SaveChunkId("GNPC"), gnpcLayout::pieces.data(), gnpcLayout::numPieces, gnpcLayout::diskSize, int(sizeof(npcInfo_t)), "GNPC" },
    { SaveChunkId("LVLC"), lvlcLayout::pieces.data(), lvlcLayout::numPieces, lvlcLayout::diskSize, LEVEL_SAVED_HEAD, "LVLC" },
};

// The result points into gameSaveLayouts and is not the caller's to free. Chunks that hold no
// pointers have no entry, so the caller must handle null before using the copy functions.
const saveLayout_t *G_FindSaveLayout(unsigned chunkId) {
    for (const saveLayout_t &layout : gameSaveLayouts)
        if (layout.chunkId == chunkId)
            return &layout;
    return nullptr;
}

// Copies raw bytes in the machine's own byte order. The caller provides diskSize bytes, and the
// record must already be converted: of an eight-byte pointer just the first four bytes are taken,
// which is enough for a saved number but would cut a real address.
void G_RecordToDisk(const saveLayout_t &layout, const void *record, void *disk) {
    // Alignment gaps between pieces are not written by the loop, so clearing first gives them a
    // fixed value and equal records give equal images.
    memset(disk, 0, size_t(layout.diskSize));
    for (int i = 0; i < layout.numPieces; i++) {
        const savePiece_t &p = layout.pieces[i];
        memcpy(static_cast<byte *>(disk) + p.diskPos, static_cast<const byte *>(record) + p.memPos, size_t(p.length));
    }
}

// The inverse of G_RecordToDisk. It does not check the length of the disk image, so the caller
// must have diskSize bytes ready.
void G_DiskToRecord(const saveLayout_t &layout, const void *disk, void *record) {
    // Padding and the upper half of eight-byte pointers get no data from disk and stay zero. A
    // saved -1 therefore fills only the low four bytes, and whoever resolves the field must read
    // it as an int rather than compare the whole pointer.
    memset(record, 0, size_t(layout.memorySize));
    for (int i = 0; i < layout.numPieces; i++) {
        const savePiece_t &p = layout.pieces[i];
        memcpy(static_cast<byte *>(record) + p.memPos, static_cast<const byte *>(disk) + p.diskPos, size_t(p.length));
    }
}
