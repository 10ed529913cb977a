#pragma once
// Delayed calls by operation name and timed sequences, both owned by the engine and run after the
// frame's updates. Scheduling is O(log n); cancelling and is-pending look only at the owner's calls.
#include <cstdint>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace pv {

class Component;
class Log;
class Time;

class Scheduler {
public:
    explicit Scheduler(Log& log) : log_(log) {}
    ~Scheduler();

    // Delayed calls (game time). period < 0: once.
    void schedule(Component& owner, const std::string& op, double due, double period);
    void cancel(const Component& owner);
    void cancel(const Component& owner, const std::string& op);
    bool pending(const Component& owner, const std::string& op) const;
    bool pending(const Component& owner) const;
    size_t pendingCount() const { return calls_.size(); }
    // Runs every call due at or before gameTime, in due order (then scheduling order).
    void runDueCalls(double gameTime);

    // Sequences
    SequenceId start(Component& owner, Sequence seq, const Time& time);
    void stop(SequenceId id);
    void stopAll(const Component& owner);
    size_t sequenceCount() const { return sequences_.size(); }
    void resumeSequences(const Time& time);
    // Drops everything whose owner is gone (after a scene load).
    void purge();
    void clear();

private:
    struct Call {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string op;
        double due;
        double period;
    };
    struct HeapItem {
        double due;
        uint64_t id;
        bool operator>(const HeapItem& o) const { return due != o.due ? due > o.due : id > o.id; }
    };
    struct Seq {
        Ref<Component> owner;
        const Component* ownerKey;
        Sequence::Handle handle;
    };
    void forget(uint64_t id);
    bool step(SequenceId id, Seq& s, const Time& time);  // false when finished
    void destroySeq(Seq& s);

    Log& log_;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, Call> calls_;
    std::unordered_map<const Component*, std::vector<uint64_t>> byOwner_;
    std::priority_queue<HeapItem, std::vector<HeapItem>, std::greater<HeapItem>> heap_;
    std::unordered_map<SequenceId, Seq> sequences_;
    std::vector<SequenceId> order_;  // start order, for deterministic resumption
    SequenceId running_ = 0;         // the sequence being stepped (may not be destroyed mid-step)
    bool stopRunning_ = false;
};

}  // namespace pv
