// engine/common/msg.h — message buffers and their bit writer and reader, and the delta coders of
// the network layouts of entity and player states.
//
// Inside a message, whole bytes of a value go through a fixed Huffman code and the leftover low
// bits go raw; an out-of-band message holds every bit raw. Bits are packed from the low bit of
// each byte up. A negative bit count means a signed value of that width.
#pragma once
#include "shared/q_shared.h"

#include <cstddef>

enum { MAX_MSGLEN = 16384 };

struct msg_t {
    qboolean oob;        // raw bits, no Huffman code
    qboolean legacy;     // the peer speaks the legacy protocol's encodings
    qboolean overflowed; // a write did not fit: the message must not be sent
    byte *data;
    int maxsize;
    int cursize;         // bytes written (or held, for reading)
    int readcount;       // bytes touched by reading; above cursize once read past the end
    int bit;             // the bit position of the next read or write
};

void MSG_Init(msg_t *msg, byte *data, int length);      // Huffman-coded
void MSG_InitOOB(msg_t *msg, byte *data, int length);   // raw bits
void MSG_BeginReading(msg_t *msg);
qboolean MSG_ReadPastEnd(const msg_t *msg);             // a read went beyond cursize

// A bit count outside 1..32 (either sign) is a dropping error. Bits beyond the end of a message
// read as 0; MSG_ReadPastEnd then answers qtrue.
void MSG_WriteBits(msg_t *msg, int value, int bits);
int MSG_GetBits(msg_t *msg, int bits);

void MSG_WriteByte(msg_t *msg, int value);
void MSG_WriteShort(msg_t *msg, int value);
void MSG_WriteLong(msg_t *msg, int value);
void MSG_WriteString(msg_t *msg, const char *text);   // terminated; at most MAX_STRING_CHARS - 1
int MSG_ReadByte(msg_t *msg);    // -1 past the end
int MSG_ReadShort(msg_t *msg);   // -1 past the end
int MSG_ReadLong(msg_t *msg);    // -1 past the end
const char *MSG_ReadString(msg_t *msg);   // a static buffer; cut at MAX_STRING_CHARS - 1

// The network layout of an entity state: 51 little-endian words.
struct netTrajectory {
    int trType;
    int trTime;
    int trDuration;
    float trBase[3];
    float trDelta[3];
};

struct netEntityState {
    int number;            // 0 .. 1023; 1023 for a removed entity
    int eType;
    int eFlags;
    netTrajectory pos;
    netTrajectory apos;
    int time;
    int time2;
    float origin[3];
    float origin2[3];
    float angles[3];
    float angles2[3];
    int otherEntityNum;
    int otherEntityNum2;
    int groundEntityNum;
    int constantLight;
    int loopSound;
    int modelindex;
    int modelindex2;
    int clientNum;
    int frame;
    int solid;
    int event;
    int eventParm;
    int powerups;
    int weapon;
    int legsAnim;
    int torsoAnim;
};
static_assert(sizeof(netEntityState) == 204, "network entity state");
static_assert(offsetof(netEntityState, loopSound) == 156 && offsetof(netEntityState, frame) == 172 &&
              offsetof(netEntityState, torsoAnim) == 200, "network entity state offsets");

// The network layout of a player state: 117 words; the reserved ones are never sent.
struct netPlayerState {
    int commandTime;
    int pm_type;
    int bobCycle;
    int pm_flags;
    int pm_time;
    float origin[3];
    float velocity[3];
    int weaponTime;
    int reserved48;
    int reserved52;
    int introTime;
    int gravity;
    int speed;
    int delta_angles[3];
    int groundEntityNum;
    int legsTimer;
    int legsAnim;
    int torsoTimer;
    int torsoAnim;
    int movementDir;
    int eFlags;
    int eventSequence;
    int events[4];
    int eventParms[4];
    int externalEvent;
    int externalEventParm;
    int reserved152;
    int clientNum;
    int weapon;
    int weaponstate;
    float viewangles[3];
    int viewheight;
    int damageEvent;
    int damageYaw;
    int damagePitch;
    int damageCount;
    int damageShieldCount;
    int stats[16];
    int persistant[16];
    int powerups[16];
    int ammo[16];
    int reserved460[2];
};
static_assert(sizeof(netPlayerState) == 468, "network player state");
static_assert(offsetof(netPlayerState, introTime) == 56 && offsetof(netPlayerState, clientNum) == 156 &&
              offsetof(netPlayerState, stats) == 204 && offsetof(netPlayerState, persistant) == 268 &&
              offsetof(netPlayerState, powerups) == 332 && offsetof(netPlayerState, ammo) == 396,
              "network player state offsets");

enum { GENTITYNUM_BITS = 10, MAX_NET_ENTITIES = 1 << GENTITYNUM_BITS, NET_ENTITYNUM_NONE = MAX_NET_ENTITIES - 1 };

// One row of a field table: name, byte offset in the state, bits (0 = a float).
struct netField_t {
    const char *name;
    int offset;
    int bits;
};
enum { ENTITY_FIELD_COUNT = 50, PLAYER_FIELD_COUNT = 48, COMMON_MASK_COUNT = 31 };
extern const netField_t entityFieldTable[ENTITY_FIELD_COUNT];
extern const netField_t playerFieldTable[PLAYER_FIELD_COUNT];
extern const unsigned long long commonMaskTable[COMMON_MASK_COUNT];

// The delta coders; msg->legacy chooses the encoding. A missing older player state counts as all
// zero. The entity reader is called after the caller has read the 10-bit entity number. Corrupt
// counts or numbers are dropping errors; a writer given an entity number above 1023 is fatal.
void MSG_WriteDeltaEntity(msg_t *msg, const netEntityState *from, const netEntityState *to, qboolean force);
void MSG_ReadEntityDelta(msg_t *msg, const netEntityState *from, netEntityState *to, int number);
void MSG_WritePlayerDelta(msg_t *msg, const netPlayerState *from, const netPlayerState *to);
void MSG_ReadPlayerDelta(msg_t *msg, const netPlayerState *from, netPlayerState *to);
