// tests/fuzz/script/script_quiet_world.h — a scriptInterface_t that prints nothing and records
// nothing, for the fuzz targets, their seeds and the benchmark: it answers getters with fixed
// values, serves one compiled script for every run, keeps the world's pending tasks until told to
// finish them, and reads and writes save chunks as [id][length][data] records in memory.
#pragma once
#include "script/script_instance.h"
#include "script/sequencer.h"
#include "script/task_manager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

const scriptInterface_t *QuietWorld_Interface();
void QuietWorld_Reset();                                      // forgets names, pending tasks and files
void QuietWorld_SetTime(int time);
void QuietWorld_Attach(int entity, const char *name, Sequencer *sequencer);
void QuietWorld_SetRunFile(const uint8_t *data, size_t size); // what every run() loads
void QuietWorld_FinishPending();                              // the world completes what it was given
void QuietWorld_SetSaveInput(const uint8_t *data, size_t size);
std::vector<uint8_t> &QuietWorld_SaveOutput();
void QuietWorld_UpdateAll();                                  // one frame of every bound entity
long QuietWorld_Calls();                                      // world calls so far (moves, sets, prints ...)
