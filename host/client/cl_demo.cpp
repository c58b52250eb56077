// host/client/cl_demo.cpp — demo recording and playback.
#include "host/client/cl_demo.h"

#include "engine/common/cmd.h"
#include "engine/common/common.h"
#include "engine/common/cvar.h"
#include "engine/fs/fs.h"
#include "host/client/cl_console.h"
#include "host/client/cl_main.h"
#include "host/sp/sp_commands.h"
#include "host/sp/sp_engineclient.h"
#include "host/sp/sp_game.h"
#include "host/sp/sp_level.h"
#include "host/sp/sp_snapshot.h"
#include "shared/q_string.h"
#include "shared/snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Records a running level's snapshots into a demo file and feeds a demo file's snapshots back to
// the client. A file is a row of blocks, each a sequence number and a length ahead of one message:
// a game state first, then snapshots coded as changes against the one before. A demoState_t holds
// that base on either side. CL_Record_f opens a recording, CL_DemoSnapshotBuilt adds to it and
// CL_StopRecord_f ends it. CL_StartDemoPlayback reads up to the game state and starts the map;
// CL_DemoPlaySnapshot then takes one message per call. Both directions share the one clientDemo_t.
const char kLegacyExtension[] = ".kvdemo";
const char kProtocolPrefix[] = "dm_";

// Put together byte by byte, so the result does not depend on the host's byte order. The shifts
// are unsigned because the top byte would not fit a signed int; four 0xFF bytes give -1, the end
// marker.
int ReadLittle32(const byte *p) { return int(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24); }

void PutLittle32(byte *p, int v) {
    for (int i = 0; i < 4; i++)
        p[i] = byte(unsigned(v) >> (8 * i));
}

int CurrentProtocol() { return Cvar_IntValue("com_protocol"); }
int LegacyProtocol() { return Cvar_IntValue("com_legacyprotocol"); }

// The first group of members serves recording and the second playback, but name and legacy are set
// by both.
struct clientDemo_t {
    fileHandle_t file = 0;
    bool recording = false;
    bool spDemo = false;
    bool legacy = false;
    bool waitingForSnapshot = false;
    int sequence = 0;
    char name[DEMO_NAME_CHARS] = {};
    std::unique_ptr<demoState_t> recorded;    // what the last written snapshot held

    bool playing = false;
    // Outlives playing: once the demo has ended the level stays up with its last snapshot until
    // EndPlaybackLevel.
    bool levelUp = false;        // the recorded map stands for the playback
    fileHandle_t playFile = 0;   // read a block at a time while the demo plays
    demoReader_t reader{};
    std::unique_ptr<demoState_t> played;
};

clientDemo_t &Demo() {
    static clientDemo_t demo;
    return demo;
}

} // namespace

// The reader keeps a pointer to the memory and moves its cursor, so the memory must outlive the
// reader.
demoReader_t CL_DemoMemoryReader(demoMemory_t *memory) {
    auto read = [](void *source, void *buffer, int length) {
        demoMemory_t &m = *static_cast<demoMemory_t *>(source);
        // The inner min keeps the unsigned subtraction from wrapping when the cursor lies past the
        // end. Near the end the read comes up short: 8 bytes asked at cursor 8 of 10 give 2.
        const size_t n = std::min(size_t(length), m.length - std::min(m.cursor, m.length));
        memcpy(buffer, m.data + m.cursor, n);
        m.cursor += n;
        return int(n);
    };
    return demoReader_t{read, memory};
}

// The buffer must hold MAX_MSGLEN bytes, and msg points into it afterwards. The reason in why is
// set for a damaged block and left alone otherwise.
demoBlock_t CL_ReadDemoBlock(demoReader_t *reader, msg_t *msg, byte *buffer, int *sequence, std::string *why) {
    byte head[8];
    const int got = reader->read(reader->source, head, 8);
    if (got < 8) {
        *why = got <= 0 ? "the file ends without its end marker" : "the file ends inside a block header";
        return DEMO_BLOCK_DAMAGED;
    }
    *sequence = ReadLittle32(head);
    int length = ReadLittle32(head + 4);
    // Tested before the range check, which would report the end marker as a damaged length.
    if (length == -1)
        return DEMO_BLOCK_END;
    // A length beyond a message drops the demo before anything of it is read.
    if (length < 0 || length > MAX_MSGLEN) {
        *why = "a message length of " + std::to_string(length) + " is out of range";
        return DEMO_BLOCK_DAMAGED;
    }
    // A read that gives fewer bytes than asked counts as damage; an empty message skips the read.
    if (length > 0 && reader->read(reader->source, buffer, length) != length) {
        *why = "the file ends inside a message";
        return DEMO_BLOCK_DAMAGED;
    }
    MSG_Init(msg, buffer, MAX_MSGLEN);
    // MSG_Init starts an empty message, so the length is set after it. Reads beyond this length
    // are what MSG_ReadPastEnd reports.
    msg->cursize = length;
    return DEMO_BLOCK_MESSAGE;
}

namespace {

bool ParseGameState(msg_t *msg, demoState_t *state, std::string *why) {
    if (!msg->legacy)
        MSG_ReadLong(msg);   // the acknowledged command of the current form
    // A recording leaves out empty strings, so those of an earlier game state have to go first or
    // they would seem to be part of this one.
    for (auto &text : state->configStrings)
        text.clear();
    for (;;) {
        int op = MSG_ReadByte(msg);
        if (op == svc_configstring) {
            int index = MSG_ReadShort(msg);
            // The index comes from the file and is checked on both sides before it reaches the
            // array; a short can be negative.
            if (index < 0 || index >= DEMO_CONFIGSTRINGS) {
                *why = "configstring index " + std::to_string(index) + " is out of range";
                return false;
            }
            state->configStrings[index] = MSG_ReadString(msg);
        } else if (op == 0 && msg->legacy) {
            // The legacy form ends at a zero byte and carries no client number, so clientNum keeps
            // its value.
            break;
        } else if (op == svc_EOF && !msg->legacy) {
            // The current form has a tail after its first marker: the client number, the checksum
            // feed and a second marker.
            state->clientNum = MSG_ReadLong(msg);
            MSG_ReadLong(msg);   // the checksum feed
            if (MSG_ReadByte(msg) != svc_EOF) {
                *why = "the game state lacks its closing marker";
                return false;
            }
            break;
        } else {
            *why = "the game state holds an unknown operation " + std::to_string(op);
            return false;
        }
        // Checked in each round, so a string or index read beyond the message is refused before
        // another operation is taken.
        if (MSG_ReadPastEnd(msg)) {
            *why = "the game state runs past its message";
            return false;
        }
    }
    // The breaks above leave the loop ahead of its own check, so the tail is checked here.
    if (MSG_ReadPastEnd(msg)) {
        *why = "the game state runs past its message";
        return false;
    }
    // Set once the whole message was read. CL_ParseDemoMessage refuses snapshots until then, and
    // CL_StartDemoPlayback waits for it.
    state->haveGameState = true;
    return true;
}

bool ParseSnapshot(msg_t *msg, demoState_t *state, std::string *why) {
    int serverTime = MSG_ReadLong(msg);
    int commandNumber = MSG_ReadLong(msg);
    // Decoded into a copy: a damaged snapshot leaves the last good one in place.
    // Entities a snapshot does not name keep their states.
    auto next = std::make_unique<demoState_t>();
    next->ps = state->ps;
    memcpy(next->present, state->present, sizeof next->present);
    memcpy(next->entities, state->entities, sizeof next->entities);
    // The first snapshot has no base and is read against null; later ones are read against the
    // last good player state. The writer makes the same choice by the same counter.
    MSG_ReadPlayerDelta(msg, state->snapshots ? &state->ps : nullptr, &next->ps);
    int last = -1;
    for (;;) {
        int number = MSG_GetBits(msg, GENTITYNUM_BITS);
        // Comes before the number is used, since bits read beyond the message mean nothing.
        if (MSG_ReadPastEnd(msg)) {
            *why = "a snapshot runs past its message";
            return false;
        }
        if (number == NET_ENTITYNUM_NONE)
            break;
        // Numbers must rise strictly, which also refuses an entity named twice. Starting last at
        // -1 lets entity 0 through.
        if (number <= last) {
            *why = "entity " + std::to_string(number) + " is out of order";
            return false;
        }
        last = number;
        // An entity that was not present is decoded without a base, as the writer coded it.
        const netEntityState *older = state->present[number] ? &state->entities[number] : nullptr;
        netEntityState decoded;
        MSG_ReadEntityDelta(msg, older, &decoded, number);
        // A removal is decoded as the number NET_ENTITYNUM_NONE. Its slot is cleared, so no old
        // fields remain behind the flag.
        next->present[number] = decoded.number != NET_ENTITYNUM_NONE;
        next->entities[number] = next->present[number] ? decoded : netEntityState{};
    }
    if (MSG_ReadByte(msg) != svc_EOF || MSG_ReadPastEnd(msg)) {
        *why = "a snapshot lacks its end marker";
        return false;
    }
    // Copied part by part because next has no config strings and no game state flag; moving it
    // whole would lose both.
    state->ps = next->ps;
    memcpy(state->present, next->present, sizeof state->present);
    memcpy(state->entities, next->entities, sizeof state->entities);
    state->serverTime = serverTime;
    state->commandNumber = commandNumber;
    // Serves as a count and as the sign that there is a base for the next snapshot.
    state->snapshots++;
    return true;
}

} // namespace

bool CL_ParseDemoMessage(msg_t *msg, demoState_t *state, std::string *why) {
    MSG_BeginReading(msg);
    // The message helpers report corrupt data by throwing. Caught here, that becomes a false
    // return with a reason, like the other failures.
    try {
        int op = MSG_ReadByte(msg);
        if (op == svc_gamestate)
            return ParseGameState(msg, state, why);
        if (op == svc_snapshot) {
            if (!state->haveGameState) {
                *why = "a snapshot comes before the game state";
                return false;
            }
            return ParseSnapshot(msg, state, why);
        }
        *why = "a message begins with the unknown operation " + std::to_string(op);
        return false;
    } catch (const comError_t &e) {
        // The delta decoder drops a corrupt count or number: here that stops the demo.
        *why = e.what();
        return false;
    }
}

// Expects DEMO_CONFIGSTRINGS strings. A message that grows too big is not reported here: the
// caller has to look at msg->overflowed.
void CL_WriteDemoGameState(msg_t *msg, const std::string *configStrings, int clientNum) {
    if (!msg->legacy)
        MSG_WriteLong(msg, 0);   // the acknowledged command: none in a recording
    MSG_WriteByte(msg, svc_gamestate);
    for (int i = 0; i < DEMO_CONFIGSTRINGS; i++) {
        // Leaving out an empty string loses nothing, because ParseGameState clears them all first.
        if (configStrings[i].empty())
            continue;
        MSG_WriteByte(msg, svc_configstring);
        MSG_WriteShort(msg, i);
        MSG_WriteString(msg, configStrings[i].c_str());
    }
    if (msg->legacy) {
        MSG_WriteByte(msg, 0);
        return;
    }
    MSG_WriteByte(msg, svc_EOF);
    MSG_WriteLong(msg, clientNum);
    MSG_WriteLong(msg, 0);   // the checksum feed
    MSG_WriteByte(msg, svc_EOF);
}

// The entities must come in rising number order. previous is the base and also the result: on
// return it holds this snapshot, even when the message overflowed, so a caller that must be able
// to step back passes a copy.
void CL_WriteDemoSnapshot(msg_t *msg, const netPlayerState &ps, const netEntityState *entities, int count,
                          demoState_t *previous, int serverTime, int commandNumber) {
    MSG_WriteByte(msg, svc_snapshot);
    MSG_WriteLong(msg, serverTime);
    MSG_WriteLong(msg, commandNumber);
    MSG_WritePlayerDelta(msg, previous->snapshots ? &previous->ps : nullptr, &ps);
    bool present[MAX_NET_ENTITIES] = {};
    for (int i = 0; i < count; i++)
        if (entities[i].number >= 0 && entities[i].number < NET_ENTITYNUM_NONE)
            present[entities[i].number] = true;
    // In entity order: changed and new entities, and the removal of those that went.
    int next = 0;
    // Walks all numbers while next moves along the sorted list. With 3 and 7 before and 3 and 9
    // now, 3 is written as a change, 7 as a removal and 9 as new.
    for (int n = 0; n < NET_ENTITYNUM_NONE; n++) {
        while (next < count && entities[next].number < n)
            next++;
        const netEntityState *now = next < count && entities[next].number == n ? &entities[next] : nullptr;
        const netEntityState *before = previous->present[n] ? &previous->entities[n] : nullptr;
        if (!present[n])
            now = nullptr;
        // A number absent both before and now costs no bits. A new entity is forced out even when
        // its fields equal the defaults, or the reader would not learn that it exists.
        if (now || before)
            MSG_WriteDeltaEntity(msg, before, now, before ? qfalse : qtrue);
        // Brings the base up to date as the walk goes on, so it holds what a reader of this
        // message will hold.
        previous->present[n] = now != nullptr;
        previous->entities[n] = now ? *now : netEntityState{};
    }
    // The closing number has the width of an entity number, because ParseSnapshot reads it in the
    // same place.
    MSG_WriteBits(msg, NET_ENTITYNUM_NONE, GENTITYNUM_BITS);
    MSG_WriteByte(msg, svc_EOF);
    previous->ps = ps;
    previous->serverTime = serverTime;
    previous->commandNumber = commandNumber;
    previous->snapshots++;
}

namespace {

// The fields the network layout shares with the host's records, copied either way: recording
// writes the host's states into the network layout, playback reads them back.
template <class To, class From> void CopyTrajectory(To &to, const From &from) {
    to.trType = from.trType;
    to.trTime = from.trTime;
    to.trDuration = from.trDuration;
    for (int k = 0; k < 3; k++) {
        to.trBase[k] = from.trBase[k];
        to.trDelta[k] = from.trDelta[k];
    }
}

template <class To, class From> void CopyEntityFields(To &to, const From &from) {
    // The two records differ in layout, so the members are copied by name and not as a block. A
    // field that is to reach a demo, or come back from one, has to be listed here.
    to.number = from.number;
    to.eType = from.eType;
    to.eFlags = from.eFlags;
    CopyTrajectory(to.pos, from.pos);
    CopyTrajectory(to.apos, from.apos);
    to.time = from.time;
    to.time2 = from.time2;
    for (int k = 0; k < 3; k++) {
        to.origin[k] = from.origin[k];
        to.origin2[k] = from.origin2[k];
        to.angles[k] = from.angles[k];
        to.angles2[k] = from.angles2[k];
    }
    to.otherEntityNum = from.otherEntityNum;
    to.otherEntityNum2 = from.otherEntityNum2;
    to.groundEntityNum = from.groundEntityNum;
    to.constantLight = from.constantLight;
    to.loopSound = from.loopSound;
    to.modelindex = from.modelindex;
    to.modelindex2 = from.modelindex2;
    to.clientNum = from.clientNum;
    to.frame = from.frame;
    to.solid = from.solid;
    to.event = from.event;
    to.eventParm = from.eventParm;
    to.powerups = from.powerups;
    to.weapon = from.weapon;
    to.legsAnim = from.legsAnim;
    to.torsoAnim = from.torsoAnim;
}

template <size_t N, size_t M> void CopyArray(int (&to)[N], const int (&from)[M]) {
    // Copies as many elements as the shorter array has; the rest of a longer target stays as it
    // was.
    for (size_t i = 0; i < std::min(N, M); i++)
        to[i] = from[i];
}

// The animation timers are the one pair of player fields whose names differ.
template <class P> auto &LegsTimer(P &p) {
    // The compiler picks the member that P really has, so one copy function serves both player
    // types. The result is a reference, which lets the helper stand on either side of an
    // assignment.
    if constexpr (requires { p.legsTimer; })
        return p.legsTimer;
    else
        return p.legsAnimTimer;
}
template <class P> auto &TorsoTimer(P &p) {
    if constexpr (requires { p.torsoTimer; })
        return p.torsoTimer;
    else
        return p.torsoAnimTimer;
}

template <class To, class From> void CopyPlayerFields(To &to, const From &from) {
    // As with entities, a player field that is not listed here does not travel in either
    // direction.
    to.commandTime = from.commandTime;
    to.pm_type = from.pm_type;
    to.bobCycle = from.bobCycle;
    to.pm_flags = from.pm_flags;
    to.pm_time = from.pm_time;
    for (int i = 0; i < 3; i++) {
        to.origin[i] = from.origin[i];
        to.velocity[i] = from.velocity[i];
        to.delta_angles[i] = from.delta_angles[i];
        to.viewangles[i] = from.viewangles[i];
    }
    to.weaponTime = from.weaponTime;
    to.gravity = from.gravity;
    to.speed = from.speed;
    to.groundEntityNum = from.groundEntityNum;
    LegsTimer(to) = LegsTimer(from);
    to.legsAnim = from.legsAnim;
    TorsoTimer(to) = TorsoTimer(from);
    to.torsoAnim = from.torsoAnim;
    to.movementDir = from.movementDir;
    to.eFlags = from.eFlags;
    to.eventSequence = from.eventSequence;
    for (int i = 0; i < MAX_PS_EVENTS; i++) {
        to.events[i] = from.events[i];
        to.eventParms[i] = from.eventParms[i];
    }
    to.externalEvent = from.externalEvent;
    to.externalEventParm = from.externalEventParm;
    to.clientNum = from.clientNum;
    to.weapon = from.weapon;
    to.weaponstate = from.weaponstate;
    to.viewheight = from.viewheight;
    to.damageEvent = from.damageEvent;
    to.damageYaw = from.damageYaw;
    to.damagePitch = from.damagePitch;
    to.damageCount = from.damageCount;
    // The network layout keeps room for more ammunition kinds than the player has.
    CopyArray(to.stats, from.stats);
    CopyArray(to.persistant, from.persistant);
    CopyArray(to.powerups, from.powerups);
    CopyArray(to.ammo, from.ammo);
}

} // namespace

// Returns how many entities were written. Their numbers rise strictly and stay below
// NET_ENTITYNUM_NONE, which CL_WriteDemoSnapshot relies on, and which also means the array needs
// no more than NET_ENTITYNUM_NONE places.
int CL_NetStatesFromSnapshot(const snapshot &snap, netPlayerState *ps, netEntityState *entities) {
    *ps = netPlayerState{};
    CopyPlayerFields(*ps, snap.ps);
    int count = 0;
    for (int i = 0; i < snap.numEntities && i < MAX_GENTITIES; i++) {
        const entityState &s = snap.entities[i];
        // Compares with the last entity kept, not the last one seen: of 1, 5, 3, 8 it keeps 1, 5
        // and 8.
        if (s.number < 0 || s.number >= NET_ENTITYNUM_NONE || (count && s.number <= entities[count - 1].number))
            continue;   // the host sends them in entity order; anything else cannot be coded
        netEntityState &e = entities[count++];
        // Fields that the copy does not name start from zero and not from what an earlier snapshot
        // left in this slot.
        e = netEntityState{};
        CopyEntityFields(e, s);
    }
    return count;
}

// The caller sets snap->serverTime beforehand, since the shift between the two clocks is taken
// from it.
void CL_SnapshotFromDemo(const demoState_t &played, snapshot *snap) {
    CopyPlayerFields(snap->ps, played.ps);
    // The recording's clock becomes the level's: each time in the snapshot moves with its own
    // snapshot time, so trajectories and the player's command time keep their place in it.
    // A demo's times are outside input: the shift wraps rather than overflows.
    const unsigned shift = unsigned(snap->serverTime) - unsigned(played.serverTime);
    // With the level at 5000 and the recording at 60000, a trajectory begun at 59900 moves to
    // 4900, still 100 ms before its snapshot.
    auto shifted = [shift](int time) { return int(unsigned(time) + shift); };
    snap->ps.commandTime = shifted(snap->ps.commandTime);
    int count = 0;
    for (int n = 0; n < NET_ENTITYNUM_NONE && count < MAX_GENTITIES; n++) {
        if (!played.present[n])
            continue;
        entityState &e = snap->entities[count++];
        e = entityState{};
        CopyEntityFields(e, played.entities[n]);
        e.pos.trTime = shifted(e.pos.trTime);
        e.apos.trTime = shifted(e.apos.trTime);
    }
    snap->numEntities = count;
}

// ---- names

bool CL_DemoPath(const char *name, int protocol, char *path, int size) {
    // A name from the console becomes part of a path: it must be plain and fit the demo name.
    if (!name[0] || strlen(name) >= DEMO_NAME_CHARS || !FS_IsSafeName(name))
        return false;
    // A path cut short by the buffer would name another file: such a name is refused.
    const int length = protocol == LegacyProtocol()
                           ? snprintf(path, size_t(size), "demos/%s%s", name, kLegacyExtension)
                           : snprintf(path, size_t(size), "demos/%s.%s%d", name, kProtocolPrefix, protocol);
    // snprintf returns the length the whole path needs, so a value of size or more means it was
    // cut.
    if (length < 0 || length >= size) {
        path[0] = 0;
        return false;
    }
    return true;
}

// Tries the legacy name and then the current one: "run1" is looked up as demos/run1.kvdemo and,
// for a current protocol of 68, as demos/run1.dm_68. Returns the protocol whose file opened, or -1
// with a zero handle.
int CL_FindDemoFile(const char *name, char *path, int size, fileHandle_t *file) {
    *file = 0;
    // CL_DemoPath leaves the path alone when it refuses the name itself, and the message at the
    // end prints it.
    path[0] = 0;
    int legacy = LegacyProtocol(), current = CurrentProtocol();
    if (legacy > 0 && CL_DemoPath(name, legacy, path, size)) {
        if (FS_OpenFileInSearchPaths(path, file, qtrue) >= 0 && *file) {
            Com_PrintMessage("Demo file: %s\n", path);
            return legacy;
        }
    }
    // Equal protocols would give the same path a second time.
    if (legacy != current && CL_DemoPath(name, current, path, size)) {
        if (FS_OpenFileInSearchPaths(path, file, qtrue) >= 0 && *file) {
            Com_PrintMessage("Demo file: %s\n", path);
            return current;
        }
    }
    Com_PrintMessage("Not found: %s\n", path);
    *file = 0;
    return -1;   // no further protocols are accepted
}

// ---- recording

bool CL_DemoRecording() { return Demo().recording; }
int CL_DemoPlaying() { return Demo().playing ? 1 : 0; }

const demoState_t &CL_DemoPlayback() {
    clientDemo_t &d = Demo();
    // Gives callers an empty state before the first playback. A new playback replaces the object,
    // so the reference must not be kept.
    if (!d.played)
        d.played = std::make_unique<demoState_t>();
    return *d.played;
}

namespace {

// A failed write ends the recording and frees d.recorded. Callers therefore make this their last
// step and do not touch the recording's state afterwards.
void WriteBlock(clientDemo_t &d, const msg_t &msg) {
    byte header[8];
    // Blocks are numbered from 0 in the order they are written.
    PutLittle32(header, d.sequence++);
    PutLittle32(header + 4, msg.cursize);
    if (FS_Write(header, 8, d.file) != 8 || FS_Write(msg.data, msg.cursize, d.file) != msg.cursize) {
        Com_PrintMessage("^1Demo %s: writing failed; recording stopped\n", d.name);
        CL_StopRecord_f();
    }
}

// A name of the automatic series with the extension of the connection.
bool AutomaticName(int protocol, char *name, int nameSize, char *path, int size) {
    for (int number = 0; number <= 9999; number++) {
        // Pads the number to four digits: 42 gives demo0042.
        snprintf(name, size_t(nameSize), "demo%i%i%i%i", number / 1000, number / 100 % 10, number / 10 % 10, number % 10);
        CL_DemoPath(name, protocol, path, size);
        // A null buffer asks for the length alone; a negative answer means that there is no such
        // file and the name is free.
        if (FS_ReadWholeFile(path, nullptr) < 0)
            return true;
    }
    snprintf(name, size_t(nameSize), "demo9999");
    CL_DemoPath(name, protocol, path, size);
    return true;
}

} // namespace

void CL_Record_f() {
    clientDemo_t &d = Demo();
    if (Cmd_ArgCount() > 2) {
        Com_PrintMessage("record <demoname>\n");
        return;
    }
    // A second request leaves the running recording as it is, and says so unless that one was
    // started for single-player demos.
    if (d.recording) {
        if (!d.spDemo)
            Com_PrintMessage("Already recording.\n");
        return;
    }
    if (SP_ClientConnectionState() != CA_ACTIVE) {
        Com_PrintMessage("You must be in a level to record.\n");
        return;
    }
    // A warning and no more: the recording goes on.
    if (Cvar_IntValue("g_synchronousClients") == 0)
        Com_PrintMessage("^3WARNING: You should set 'g_synchronousClients 1' for smoother demo recording\n");

    // The host's own connection speaks the game's legacy protocol when one is set.
    bool legacy = LegacyProtocol() > 0;
    int protocol = legacy ? LegacyProtocol() : CurrentProtocol();
    char name[DEMO_NAME_CHARS], path[MAX_QPATH];
    if (Cmd_ArgCount() == 2) {
        Q_strncpyz(name, Cmd_Arg(1), sizeof name);
        // Checks the argument and not the copy, which may have been cut: a name that is too long
        // is refused rather than shortened.
        if (!CL_DemoPath(Cmd_Arg(1), protocol, path, sizeof path)) {
            Com_PrintMessage("record: \"%s\" is not a plain demo name\n", Cmd_Arg(1));
            return;
        }
    } else {
        AutomaticName(protocol, name, sizeof name, path, sizeof path);
    }

    Com_PrintMessage("recording to %s.\n", path);
    d.file = FS_FOpenFileWrite(path);
    if (!d.file) {
        Com_PrintMessage("ERROR: couldn't open.\n");
        return;
    }
    // Set before anything is written, because CL_StopRecord_f returns at once when this is false
    // and would leave the file open.
    d.recording = true;
    d.spDemo = Cvar_IntValue("ui_recordSPDemo") != 0;
    d.legacy = legacy;
    d.sequence = 0;
    Q_strncpyz(d.name, name, sizeof d.name);
    // A fresh state counts no snapshots, so the first one is written without a base.
    d.recorded = std::make_unique<demoState_t>();
    d.waitingForSnapshot = true;

    std::vector<byte> buffer(MAX_MSGLEN);
    msg_t msg;
    MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
    msg.legacy = legacy ? qtrue : qfalse;
    for (int i = 0; i < DEMO_CONFIGSTRINGS; i++)
        d.recorded->configStrings[i] = SP_ConfigString(i);
    CL_WriteDemoGameState(&msg, d.recorded->configStrings, 0);
    // Checked before WriteBlock, so an incomplete game state does not reach the file; it gets its
    // end marker and is closed.
    if (msg.overflowed) {
        Com_PrintMessage("^1Demo %s: the game state does not fit a message; recording stopped\n", d.name);
        CL_StopRecord_f();
        return;
    }
    WriteBlock(d, msg);
}

void CL_DemoSnapshotBuilt(const snapshot &snap) {
    clientDemo_t &d = Demo();
    if (!d.recording)
        return;
    static netPlayerState ps;
    // Static to keep the large array off the stack. Each call fills it anew, and the count says
    // how much of it holds.
    static netEntityState entities[MAX_NET_ENTITIES];
    int count = CL_NetStatesFromSnapshot(snap, &ps, entities);
    std::vector<byte> buffer(MAX_MSGLEN);
    msg_t msg;
    MSG_Init(&msg, buffer.data(), MAX_MSGLEN);
    msg.legacy = d.legacy ? qtrue : qfalse;
    // Written against a copy, so that a snapshot too big for a message leaves the chain intact.
    auto previous = std::make_unique<demoState_t>();
    // Takes over just the parts the snapshot writer uses; the config strings stay behind.
    previous->ps = d.recorded->ps;
    previous->snapshots = d.recorded->snapshots;
    memcpy(previous->present, d.recorded->present, sizeof previous->present);
    memcpy(previous->entities, d.recorded->entities, sizeof previous->entities);
    CL_WriteDemoSnapshot(&msg, ps, entities, count, previous.get(), snap.serverTime, snap.commandNumber);
    // A snapshot left out does not become the base, so the next one is coded against the last
    // snapshot a reader will have seen.
    if (msg.overflowed) {
        Com_DevPrint("Demo %s: a snapshot did not fit a message and was left out\n", d.name);
        return;
    }
    // Has to come before WriteBlock, which may stop the recording and free d.recorded.
    d.recorded->ps = previous->ps;
    d.recorded->snapshots = previous->snapshots;
    memcpy(d.recorded->present, previous->present, sizeof previous->present);
    memcpy(d.recorded->entities, previous->entities, sizeof previous->entities);
    d.waitingForSnapshot = false;
    WriteBlock(d, msg);
}

void CL_StopRecord_f() {
    clientDemo_t &d = Demo();
    if (!d.recording) {
        Com_PrintMessage("Not recording a demo.\n");
        return;
    }
    byte end[8];
    // Both words are -1; CL_ReadDemoBlock knows the end by the second, the length.
    PutLittle32(end, -1);
    PutLittle32(end + 4, -1);
    // The result is not tested: WriteBlock comes here when the disk refuses data, and the file has
    // to be closed either way.
    FS_Write(end, 8, d.file);
    FS_CloseHandle(d.file);
    d.file = 0;
    d.recording = false;
    d.spDemo = false;
    d.recorded.reset();
    Com_PrintMessage("Stopped demo.\n");
}

// ---- playback

clDemoLevel_t &CL_DemoLevel() {
    // Handed out by reference, so the start and end calls can be replaced; the playback reaches
    // the level through this pair.
    static clDemoLevel_t level{ SP_StartDemoLevel, SP_EndDemoLevel };
    return level;
}

namespace {

// Closes the file but leaves d.played and levelUp alone, so the last snapshot can still be shown.
// Does nothing when no demo plays, so callers need not ask first.
void StopPlayback(const char *reason) {
    clientDemo_t &d = Demo();
    if (!d.playing)
        return;
    d.playing = false;
    FS_CloseHandle(d.playFile);
    d.playFile = 0;
    d.reader = demoReader_t{};
    Com_PrintMessage("Demo %s: %s after %i snapshots\n", d.name, reason, d.played ? d.played->snapshots : 0);
}

// The next message of the playback; false when the demo ended or stopped.
bool PlayNextMessage() {
    clientDemo_t &d = Demo();
    std::vector<byte> buffer(MAX_MSGLEN);
    msg_t msg;
    int sequence;
    std::string why;
    demoBlock_t block = CL_ReadDemoBlock(&d.reader, &msg, buffer.data(), &sequence, &why);
    if (block == DEMO_BLOCK_END) {
        StopPlayback("ended");
        return false;
    }
    if (block == DEMO_BLOCK_MESSAGE) {
        // The block does not tell which form its message has. It follows from the demo's protocol
        // and must be set before parsing.
        msg.legacy = d.legacy ? qtrue : qfalse;
        // A message that does not parse falls through to the same report as a damaged block; both
        // have put their reason into why.
        if (CL_ParseDemoMessage(&msg, d.played.get(), &why))
            return true;
    }
    Com_PrintMessage("^1Demo %s is damaged: %s\n", d.name, why.c_str());
    StopPlayback("stopped");
    return false;
}

// The level the playback drew in goes with it.
void EndPlaybackLevel() {
    clientDemo_t &d = Demo();
    if (!d.levelUp)
        return;
    // Cleared before the call, so that coming back here from it would find nothing left to end.
    d.levelUp = false;
    CL_DemoLevel().end();
}

// The client's connection to whatever ran before: a level, a playback and its level.
void DropRunningClient() {
    if (Cvar_IntValue("cl_running") == 0)
        return;
    EndPlaybackLevel();
    // Catches an ordinary level; one that belonged to a playback was ended just above.
    if (SP_IsActive() || SP_IsLoading())
        CL_DemoLevel().end();
    CL_DropConnection(1);
}

// The game state is in: the recorded map stands for the client game.
void StartPlaybackLevel() {
    clientDemo_t &d = Demo();
    char map[MAX_QPATH];
    // The first config string holds the server's info, with the map under "mapname". It comes from
    // the file, so the next line checks it before it is used as a level name.
    Q_strncpyz(map, Info_ValueForKey(d.played->configStrings[0].c_str(), "mapname"), sizeof map);
    if (!map[0] || !FS_IsSafeName(map)) {
        Com_PrintMessage("^1Demo %s names no map to play in\n", d.name);
        StopPlayback("stopped");
        SP_SetClientConnectionState(CA_DISCONNECTED);
        return;
    }
    SP_SetClientConnectionState(CA_LOADING);
    // Set before the start is tried: if that fails, EndPlaybackLevel below still ends whatever was
    // set up.
    d.levelUp = true;
    if (!CL_DemoLevel().start(map)) {
        Com_PrintMessage("^1Demo %s: the level %s did not start\n", d.name, map);
        StopPlayback("stopped");
        EndPlaybackLevel();
        SP_SetClientConnectionState(CA_DISCONNECTED);
        return;
    }
    // The first of the demo's snapshots makes the client active.
    if (SP_ClientConnectionState() == CA_LOADING)
        SP_SetClientConnectionState(CA_PRIMED);
}

} // namespace

void CL_StartDemoPlayback() {
    if (Cmd_ArgCount() != 2) {
        Com_PrintMessage("demo <demoname>\n");
        return;
    }
    clientDemo_t &d = Demo();
    Cvar_Assign("sv_killserver", "2");
    char arg[MAX_STRING_CHARS];
    // A copy, because a protocol ending that is not supported is cut off it further down.
    Q_strncpyz(arg, Cmd_Arg(1), sizeof arg);
    DropRunningClient();
    // Needed although DropRunningClient came first, since that returns early when cl_running is 0,
    // and it does not close a playback's file by itself.
    StopPlayback("stopped");
    EndPlaybackLevel();

    // The name reaches a path: only a plain one whose path fits whole is taken.
    char path[MAX_QPATH];
    const int pathLength = snprintf(path, sizeof path, "demos/%s", arg);
    if (!FS_IsSafeName(arg) || strlen(arg) >= DEMO_NAME_CHARS || pathLength < 0 || size_t(pathLength) >= sizeof path) {
        Com_PrintMessage("demo: \"%s\" is not a plain demo name\n", arg);
        return;
    }
    int legacy = LegacyProtocol(), current = CurrentProtocol();
    fileHandle_t file = 0;
    int protocol = -1;
    size_t length = strlen(arg);
    // The ending decides the search: the legacy extension and a supported protocol open the path
    // as given, and anything else goes through CL_FindDemoFile.
    const char *dot = strrchr(arg, '.');
    // The name must be longer than the extension, so that something stands before the dot:
    // "x.kvdemo" is the shortest that passes.
    if (length >= sizeof kLegacyExtension - 1 + 1 && !Q_stricmp(arg + length - (sizeof kLegacyExtension - 1), kLegacyExtension)) {
        protocol = legacy;   // path is "demos/" and the name as given
        if (FS_OpenFileInSearchPaths(path, &file, qtrue) < 0)
            file = 0;
    } else if (dot && !Q_stricmpn(dot + 1, kProtocolPrefix, int(sizeof kProtocolPrefix - 1))) {
        // Takes the digits behind the prefix: "run1.dm_68" gives 68.
        protocol = atoi(dot + 1 + sizeof kProtocolPrefix - 1);
        if (protocol == current || protocol == legacy) {
            if (FS_OpenFileInSearchPaths(path, &file, qtrue) < 0)
                file = 0;
        } else {
            Com_PrintMessage("Protocol %d not supported for demos\n", protocol);
            // Ends the name at the dot, so "run1" is then looked for in the protocols that are
            // supported.
            arg[dot - arg] = 0;
            protocol = CL_FindDemoFile(arg, path, sizeof path, &file);
        }
    } else {
        protocol = CL_FindDemoFile(arg, path, sizeof path, &file);
    }
    if (!file) {
        // Raising the error leaves this function, so below here the file is open.
        Com_RaiseError(ERR_DROP, "couldn't open %s", path);
    }

    Q_strncpyz(d.name, arg, sizeof d.name);
    d.playFile = file;
    // The source is the handle inside the static state and not the local one, so it stays valid
    // after this function returns.
    d.reader = demoReader_t{ [](void *source, void *buffer, int length) {
                                return FS_Read(buffer, length, *static_cast<fileHandle_t *>(source));
                            },
                             &d.playFile };
    d.played = std::make_unique<demoState_t>();
    d.legacy = legacy >= protocol;
    Con_Close();
    SP_SetClientConnectionState(CA_CONNECTED);
    // Set before the first read, because StopPlayback ignores a demo that is not playing and could
    // not close the file after a damaged first block.
    d.playing = true;
    // The game state is in before the command returns.
    while (d.playing && !d.played->haveGameState)
        PlayNextMessage();
    // The reason was already printed by PlayNextMessage, so just the connection state is put back.
    if (!d.playing) {
        SP_SetClientConnectionState(CA_DISCONNECTED);
        return;
    }
    Com_PrintMessage("Playing demo %s\n", d.name);
    StartPlaybackLevel();
}

void CL_DemoFrame() {
    clientDemo_t &d = Demo();
    if (!d.playing)
        return;
    // Takes one message per call. When the demo ends here, or has no snapshot yet, there is
    // nothing to report.
    if (!PlayNextMessage() || !d.played->haveGameState || !d.played->snapshots)
        return;
    if (Cvar_IntValue("developer")) {
        const netPlayerState &ps = d.played->ps;
        Com_PrintMessage("demo %s: snapshot %i at %i: (%i %i %i) : %i\n", d.name, d.played->snapshots,
                         d.played->serverTime, int(ps.origin[0]), int(ps.origin[1]), int(ps.origin[2]),
                         int(ps.viewangles[1]));
    }
}

void CL_DemoPlaySnapshot(snapshot *snap) {
    clientDemo_t &d = Demo();
    if (!d.levelUp)
        return;
    // Does nothing once the demo has ended, and the code below then goes on filling in the last
    // snapshot.
    CL_DemoFrame();
    // Once the demo has ended its last snapshot stays until the level goes.
    if (!d.played || !d.played->snapshots)
        return;
    CL_SnapshotFromDemo(*d.played, snap);
    const int state = SP_ClientConnectionState();
    // The first snapshot makes the client active. A demo that has already stopped does not bring
    // the connection up.
    if (d.playing && (state == CA_LOADING || state == CA_PRIMED))
        SP_SetClientConnectionState(CA_ACTIVE);
}

void CL_DemoEndFinishedPlayback() {
    clientDemo_t &d = Demo();
    // True between the end of a demo and this call. StopPlayback can run while CL_DemoPlaySnapshot
    // is filling a snapshot, so ending the level waits until here.
    if (!d.levelUp || d.playing)
        return;
    // The end of a demo is the end of its connection: back to the main menu.
    EndPlaybackLevel();
    if (SP_ClientConnectionState() != CA_DISCONNECTED)
        CL_DropConnection(1);
}

// Ends the playback and its level in one go, but leaves a recording running.
void CL_StopDemoPlayback() {
    StopPlayback("stopped");
    EndPlaybackLevel();
}

void CL_StopDemos() {
    // Asked first because CL_StopRecord_f prints a message when nothing is being recorded.
    if (Demo().recording)
        CL_StopRecord_f();
    // The playback's level stays up here; CL_DemoEndFinishedPlayback or CL_StopDemoPlayback takes
    // it down.
    StopPlayback("stopped");
}

void CL_RegisterDemoCommands() {
    Cmd_AddCommand("record", CL_Record_f);
    Cmd_AddCommand("demo", CL_StartDemoPlayback);
    Cmd_AddCommand("stoprecord", CL_StopRecord_f);
}
