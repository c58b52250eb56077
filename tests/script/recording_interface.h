// tests/script/recording_interface.h — a scriptInterface_t that records every call the
// interpreter makes, answers getters from tables the test fills, keeps save chunks in memory, and
// holds the world's pending tasks until the test completes them.
#pragma once
#include "script/script_instance.h"
#include "script/sequencer.h"
#include "script/task_manager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct pendingTask_t {
    int entity;
    int taskId;
    std::string what;
};

class RecordingInterface {
public:
    RecordingInterface();    // becomes the one the slots answer for
    ~RecordingInterface();

    scriptInterface_t iface{};
    int levelTime = 100;
    std::vector<std::string> calls;      // every world call, in order
    std::vector<std::string> messages;   // DebugPrint lines, "level: text"
    std::vector<pendingTask_t> pending;  // tasks the world finishes later
    std::map<std::string, int> scriptNames;   // upper-cased script name -> entity
    std::map<int, Sequencer *> sequencers;    // entity -> sequencer (bound or attached)
    std::map<std::string, std::vector<uint8_t>> files;   // "name" -> compiled script for run
    std::vector<float> randoms;          // RandomFloat answers, in order; then min
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<float>> vectors;
    std::map<std::string, std::vector<float>> tags;
    int soundDoneAtOnce = 0;

    // Save chunks.
    std::vector<std::pair<unsigned, std::vector<uint8_t>>> chunks;
    size_t nextChunk = 0;

    // Helpers for the tests.
    VESPIR_Instance *instance = nullptr;
    void NewInstance();
    Sequencer *Attach(int entity, const char *scriptName);
    int Run(int entity, const std::string &scriptText, const char *name = "test");
    void Frame(int time);   // updates every bound entity, in entity order
    void Complete(int taskId, int entity);
    void CompleteAll(const std::string &what = "");
    std::vector<std::string> CallsSince(size_t from) const { return {calls.begin() + long(from), calls.end()}; }
    std::vector<std::string> Errors() const;
    bool Logged(const std::string &text) const;
    void AddFile(const std::string &name, const std::string &scriptText);
};

std::vector<uint8_t> CompileScript(const std::string &text);
