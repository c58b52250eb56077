// script/script_save.h — the interpreter's save-game chunks, written and read through the
// interface's WriteSaveChunk / ReadSaveChunk. Integers are int32 little-endian. Every read states
// the length it expects and fails when the chunk is missing or of another length, so a damaged
// save is refused at the first chunk that does not fit instead of being read past its end.
#pragma once
#include "script/block_stream.h"
#include "shared/save_layout.h"

#include <memory>
#include <vector>

// The most a saved text or member may hold; anything longer is taken for damage.
constexpr int SCRIPT_SAVE_MAX_DATA = 1 << 20;
// The most elements a saved count may state.
constexpr int SCRIPT_SAVE_MAX_COUNT = 1 << 20;
// Saved names are cut to fit buffers of this size (with their NUL).
constexpr int SCRIPT_SAVE_NAME_CHARS = 1024;

void ScriptSave_WriteInt(const scriptInterface_t *iface, unsigned id, int value);
void ScriptSave_WriteByte(const scriptInterface_t *iface, unsigned id, uint8_t value);
void ScriptSave_WriteDouble(const scriptInterface_t *iface, unsigned id, double value);
void ScriptSave_WriteBytes(const scriptInterface_t *iface, unsigned id, const void *data, int length);

bool ScriptSave_ReadInt(const scriptInterface_t *iface, unsigned id, int *value);
bool ScriptSave_ReadByte(const scriptInterface_t *iface, unsigned id, uint8_t *value);
bool ScriptSave_ReadDouble(const scriptInterface_t *iface, unsigned id, double *value);
// Exactly length bytes (0 .. SCRIPT_SAVE_MAX_DATA).
bool ScriptSave_ReadBytes(const scriptInterface_t *iface, unsigned id, int length, std::vector<unsigned char> *out);
// A text of the stated length; what does not fit the buffer is cut, and the result always ends
// with a NUL (a stored NUL ends it early).
bool ScriptSave_ReadText(const scriptInterface_t *iface, unsigned id, int length, char *out, int outSize);
// A count that must lie in 0 .. SCRIPT_SAVE_MAX_COUNT.
bool ScriptSave_ReadCount(const scriptInterface_t *iface, unsigned id, int *count);

// One block as "BLID", "BFLG", "BNUM" and per member "BMID", "BSIZ", "BMEM".
void ScriptSave_WriteBlock(const scriptInterface_t *iface, const Block &block);
// Reads the block head and its members, each rebuilt in its loaded form by its kind. A member of
// a kind that has no loaded form fails the whole read for a sequence's command; in a pending
// task's block it is reported and left out.
enum class savedMemberRule_t { SEQUENCE, TASK };
std::unique_ptr<Block> ScriptSave_ReadBlock(const scriptInterface_t *iface, savedMemberRule_t rule);
