// Catching up with the host once per frame: the snapshot pair that brackets cg.time, the entity
// states moved across a transition, and the server commands each new snapshot says were sent.
#include "cgame/cg_local.h"
#include "shared/q_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// The next snapshot the host still holds, read into the buffer cg.snap does not use.
snapshot *FetchNewerSnapshot() {
    // Each number is used up whether or not the host still has it, so lost snapshots are skipped
    // and not asked for again. Call it only while cg.nextSnap is null: the buffer it fills is the
    // one a pending next snapshot would occupy.
    while (cg.processedSnapshotNum < cg.latestSnapshotNum) {
        snapshot *dest = cg.snap == &cg.activeSnapshots[0] ? &cg.activeSnapshots[1] : &cg.activeSnapshots[0];
        cg.processedSnapshotNum++;
        if (cgi_GetSnapshot(cg.processedSnapshotNum, dest))
            return dest;
    }
    return nullptr;
}

int EntityCount(const snapshot *snap) {
    // The host's count bounds the entity array; anything beyond it would read past the snapshot.
    return snap->numEntities < 0 ? 0 : snap->numEntities > MAX_GENTITIES ? MAX_GENTITIES : snap->numEntities;
}

centity_t *EntityOf(const entityState &es) {
    // The cast turns a negative number into a large one, so one comparison covers both ends.
    // Callers skip the entity on null.
    return unsigned(es.number) < MAX_GENTITIES ? &cg_entities[es.number] : nullptr;
}

// cg.snap is set first because CG_ResetClientEntity reads its server time. The commands run before
// the entities, so what they register is there when the events are checked.
void TakeFirstSnapshot(snapshot *snap) {
    cg.snap = snap;
    CG_RunServerCommands(snap->serverCommandSequence);
    CG_OnRespawn();
    for (int i = 0; i < EntityCount(snap); i++) {
        centity_t *cent = EntityOf(snap->entities[i]);
        if (!cent)
            continue;
        cent->currentState = snap->entities[i];
        // There is no earlier state to blend from, so each entity starts exactly at its snapshot
        // position.
        cent->interpolate = 0;
        cent->currentValid = 1;
        CG_ResetClientEntity(cent);
        CG_CheckEvents(cent);
    }
}

void TakeNextSnapshot(snapshot *snap) {
    cg.nextSnap = snap;
    for (int i = 0; i < EntityCount(snap); i++) {
        centity_t *cent = EntityOf(snap->entities[i]);
        if (!cent)
            continue;
        cent->nextState = snap->entities[i];
        // The teleport flag is toggled, not set: a change either way, 0 to 1 or 1 to 0, means a
        // jump. Such an entity, or one missing from the current snapshot, is not blended but reset
        // at the transition.
        cent->interpolate = cent->currentValid &&
                            !((cent->currentState.eFlags ^ cent->nextState.eFlags) & ES_TELEPORTED);
    }
    cg.nextFrameTeleport = cg.snap && ((cg.snap->ps.eFlags ^ snap->ps.eFlags) & ES_TELEPORTED);
}

// Makes the next snapshot the current one. It relies on TakeNextSnapshot having stored each
// entity's next state and its interpolate mark.
void TransitionSnapshot() {
    if (!cg.snap)
        CG_ErrorMessage("CG_TransitionSnapshot: NULL cg.snap");
    if (!cg.nextSnap)
        CG_ErrorMessage("CG_TransitionSnapshot: NULL cg.nextSnap");
    CG_RunServerCommands(cg.nextSnap->serverCommandSequence);

    // Clears the old snapshot's entities before the new ones are marked, so one that is in the old
    // but not in the new ends up invalid.
    for (int i = 0; i < EntityCount(cg.snap); i++)
        if (centity_t *cent = EntityOf(cg.snap->entities[i]))
            cent->currentValid = 0;

    // The old snapshot stays readable in its buffer until the next fetch, which the player state
    // transition below needs.
    snapshot *oldFrame = cg.snap;
    cg.snap = cg.nextSnap;
    for (int i = 0; i < EntityCount(cg.snap); i++) {
        centity_t *cent = EntityOf(cg.snap->entities[i]);
        if (!cent)
            continue;
        cent->currentState = cent->nextState;
        cent->currentValid = 1;
        // The reset clears the previous event, so it must come before the event check.
        if (!cent->interpolate)
            CG_ResetClientEntity(cent);
        cent->interpolate = 0;
        CG_CheckEvents(cent);
    }
    cg.nextSnap = nullptr;

    // Slowed down, prediction runs the transition itself against the predicted state.
    if (timescale.value >= 1.0f)
        CG_PlayerStateTransition(&cg.snap->ps, &oldFrame->ps);
}

// Server commands by name; each reads its arguments from the command line the host made current.
void ConfigStringModified() {
    const int index = atoi(CG_CommandArgument(1));
    // The copy is refreshed before the branches below act on the changed string.
    cgi_CopyGameState(&cgLevel.gameStateCopy);
    if (index == 0) {
        CG_ParseServerInfo();
    } else if (index == CS_MUSIC) {
        CG_StartMusic();
    } else if (index >= CS_MODELS && index < CS_MODELS + MAX_MODELS) {
        // The table slot is the offset from the block's start: string CS_MODELS + 3 refreshes
        // modelDraw[3].
        cgLevel.modelDraw[index - CS_MODELS] = cgi_LoadModel(CG_ConfigString(index));
    } else if (index >= CS_SOUNDS && index < CS_SOUNDS + MAX_SOUNDS) {
        const char *name = CG_ConfigString(index);
        // A name starting with "*" is not registered here, and its slot keeps what it had.
        if (name[0] != '*')
            cgLevel.soundPrecache[index - CS_SOUNDS] = cgi_RegisterSound(name);
    } else if (index == CS_PLAYERS) {
        CG_ParsePlayerInfo(0);
        CG_RegisterEntityClient(0);
    }
}

void CaptionTextCommand() {
    char key[64];
    // Copied before the second argument is read, so the key does not depend on the argument
    // buffer; it is cut to 63 characters.
    Q_strncpyz(key, CG_CommandArgument(1), sizeof key);
    const int soundIndex = atoi(CG_CommandArgument(2));
    // The index comes with the command; one outside the table has no sound.
    const int sound = unsigned(soundIndex) < MAX_SOUNDS ? cgLevel.soundPrecache[soundIndex] : 0;
    CG_CaptionText(key, sound, 120, 8);
}

void ServerCommand() {
    const char *cmd = CG_CommandArgument(0);
    if (!strcmp(cmd, "cp")) {
        CG_CenterPrint(CG_CommandArgument(1), 120, 16);
    } else if (!strcmp(cmd, "cs")) {
        ConfigStringModified();
    } else if (!strcmp(cmd, "print")) {
        // The text goes through "%s", so a percent sign sent by the server is printed and not read
        // as a format. The chat branch does the same and adds the line end.
        CG_PrintMessage("%s", CG_CommandArgument(1));
    } else if (!strcmp(cmd, "chat")) {
        cgi_StartLocalSound(cgLevel.media.communicatorSound, 8);
        CG_PrintMessage("%s\n", CG_CommandArgument(1));
    } else if (!strcmp(cmd, "st")) {
        CG_ScrollText(CG_CommandArgument(1), 16);
    } else if (!strcmp(cmd, "ct")) {
        CaptionTextCommand();
    } else if (!strcmp(cmd, "cts")) {
        CG_StopCaption();
    } else if (!strcmp(cmd, "gt")) {
        CG_GameText(8);
    } else if (!strcmp(cmd, "lt")) {
        CG_MELOXText(CG_CommandArgument(1));
    } else if (!strcmp(cmd, "clientLevelShot")) {
        cg.levelShot = 1;
    } else if (!strcmp(cmd, "vmsg")) {
    } else {
        CG_PrintMessage("Unknown client game command: %s\n", cmd);
    }
}

} // namespace

// Leaves cg.time at or after the current snapshot and before the next one, if there is one. With
// snapshots at 100, 150 and 200 and a time of 170, it ends with 150 current and 200 next. Until a
// first snapshot arrives it returns with cg.snap null.
void CG_ProcessSnapshots() {
    int n, serverTime;
    cgi_LatestSnapshotNumber(&n, &serverTime);
    if (n < cg.latestSnapshotNum)
        CG_ErrorMessage("CG_ProcessSnapshots: n < cg.latestSnapshotNum");
    cg.latestSnapshotNum = n;
    cg.latestSnapshotTime = serverTime;

    if (!cg.snap) {
        snapshot *snap = FetchNewerSnapshot();
        if (!snap)
            return;
        TakeFirstSnapshot(snap);
    }

    // Several snapshots may pass in one frame; each goes through its own transition, so its
    // commands and events are not lost.
    for (;;) {
        if (!cg.nextSnap) {
            snapshot *snap = FetchNewerSnapshot();
            if (!snap)
                break;
            TakeNextSnapshot(snap);
            // Server time running backwards means the server started over. The restart clears the
            // next snapshot and the latest number, so the loop then finds nothing more to fetch
            // and ends; later snapshots wait for the next call.
            if (cg.nextSnap->serverTime < cg.snap->serverTime) {
                CG_RestartFromSnapshot();
                continue;
            }
        }
        if (cg.time >= cg.nextSnap->serverTime) {
            TransitionSnapshot();
            continue;
        }
        break;
    }

    if (!cg.snap)
        CG_ErrorMessage("CG_ProcessSnapshots: cg.snap == NULL");
    if (cg.snap->serverTime > cg.time)
        CG_ErrorMessage("CG_ProcessSnapshots: cg.snap->serverTime > cg.time");
    if (cg.nextSnap && cg.nextSnap->serverTime <= cg.time)
        CG_ErrorMessage("CG_ProcessSnapshots: cg.nextSnap->serverTime <= cg.time");
}

void CG_RestartFromSnapshot() {
    // Saved across the clearing of cg, so the count goes on and the same snapshot can be read
    // again: its buffer lies inside cg and is wiped too.
    const int kept = cg.processedSnapshotNum;
    memset(cg_entities, 0, sizeof cg_entities);
    // cgLevel is not cleared, so its command sequence stands and commands already run are not
    // repeated.
    memset(&cg, 0, sizeof cg);
    cgAnalysisMode = 0;
    CG_LinkServerEntities();
    CG_InitMarkPolys();
    CG_InitLocalEntities();
    cg.processedSnapshotNum = kept;
    if (!cgi_GetSnapshot(kept, &cg.activeSnapshots[0]))
        CG_ErrorMessage("cgi_GetSnapshot failed on restart");
    TakeFirstSnapshot(&cg.activeSnapshots[0]);
    // Set to the snapshot's own time, which satisfies the time checks at the end of
    // CG_ProcessSnapshots.
    cg.time = cg.snap->serverTime;
}

// Puts the entity straight at its current state, without a blend from an old place. currentState
// and cg.snap must already belong to the new snapshot.
void CG_ResetClientEntity(centity_t *cent) {
    cent->previousEvent = 0;
    cent->snapShotTime = cg.snap->serverTime;
    VectorCopy(cent->currentState.origin, cent->lerpOrigin);
    VectorCopy(cent->currentState.angles, cent->lerpAngles);
    if (cent->currentState.eType == ET_PLAYER)
        ResetPlayerEntity(cent);
}

void CG_RunServerCommands(int latestSequence) {
    // From 5 to a latest of 8 this fetches 6, 7 and 8 in order. The counter moves before the
    // fetch, so a command the host cannot give is passed over and not retried.
    while (cgLevel.serverCommandSequence < latestSequence) {
        if (cgi_FetchServerCommand(++cgLevel.serverCommandSequence))
            ServerCommand();
    }
}

void CG_AnalysisDown_f() { cgAnalysisMode = 2; }

// Resetting the standard panel here makes the next press start a new showing, not resume the old
// one.
void CG_AnalysisUp_f() {
    cgAnalysisMode = 0;
    CG_ResetOverlaySequence(0);
}

// Restarts both panels, the standard one (0) and the tour one (1), without touching the analysis
// mode.
void CG_ResetScreenOverlays() {
    CG_ResetOverlaySequence(0);
    CG_ResetOverlaySequence(1);
}
