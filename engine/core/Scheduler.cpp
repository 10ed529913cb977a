#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

Scheduler::~Scheduler() { clear(); }

void Scheduler::schedule(Component& owner, const std::string& op, double due, double period) {
    uint64_t id = nextId_++;
    calls_.emplace(id, Call{Ref<Component>(&owner), &owner, op, due, period});
    byOwner_[&owner].push_back(id);
    heap_.push({due, id});
}

void Scheduler::forget(uint64_t id) {
    auto it = calls_.find(id);
    if (it == calls_.end()) return;
    auto o = byOwner_.find(it->second.ownerKey);
    if (o != byOwner_.end()) {
        auto& v = o->second;
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
        if (v.empty()) byOwner_.erase(o);
    }
    calls_.erase(it);
}

void Scheduler::cancel(const Component& owner) {
    auto o = byOwner_.find(&owner);
    if (o == byOwner_.end()) return;
    for (uint64_t id : o->second) calls_.erase(id);
    byOwner_.erase(o);
}

void Scheduler::cancel(const Component& owner, const std::string& op) {
    auto o = byOwner_.find(&owner);
    if (o == byOwner_.end()) return;
    std::vector<uint64_t> ids = o->second;
    for (uint64_t id : ids)
        if (calls_.at(id).op == op) forget(id);
}

bool Scheduler::pending(const Component& owner, const std::string& op) const {
    auto o = byOwner_.find(&owner);
    if (o == byOwner_.end()) return false;
    for (uint64_t id : o->second)
        if (calls_.at(id).op == op) return true;
    return false;
}

bool Scheduler::pending(const Component& owner) const { return byOwner_.count(&owner) > 0; }

void Scheduler::runDueCalls(double gameTime) {
    while (!heap_.empty() && heap_.top().due <= gameTime) {
        HeapItem item = heap_.top();
        heap_.pop();
        auto it = calls_.find(item.id);
        if (it == calls_.end() || it->second.due != item.due) continue;  // cancelled
        Call call = it->second;
        Component* c = call.owner.get();
        if (!c) {
            forget(item.id);
            continue;
        }
        if (call.period >= 0) {
            // Repeating: reschedule before running, so the handler may cancel it.
            double next = call.due + std::max(call.period, 1e-4);
            it->second.due = next;
            heap_.push({next, item.id});
        } else {
            forget(item.id);
        }
        const OpInfo* op = TypeRegistry::instance().op(c->typeInfo(), call.op);
        if (!op || op->arg != ArgKind::None) {
            log_.warning("Trying to call method " + c->typeName() + "." + call.op + " couldn't be called.");
            continue;
        }
        guard(log_, c->typeName(), call.op.c_str(), [&] { op->call(*c, OpArg::none()); });
    }
}

SequenceId Scheduler::start(Component& owner, Sequence seq, const Time& time) {
    Sequence::Handle h = seq.release();
    if (!h) return 0;
    SequenceId id = nextId_++;
    auto [it, ok] = sequences_.emplace(id, Seq{Ref<Component>(&owner), &owner, h});
    order_.push_back(id);
    // Runs at once up to its first wait, as a started sequence does.
    if (!step(id, it->second, time)) {
        destroySeq(it->second);
        sequences_.erase(id);
    }
    return id;
}

void Scheduler::destroySeq(Seq& s) {
    if (s.handle) {
        s.handle.destroy();
        s.handle = {};
    }
}

bool Scheduler::step(SequenceId id, Seq& s, const Time& time) {
    auto& p = s.handle.promise();
    p.wait = SequenceWait{};
    SequenceId outer = running_;
    bool outerStop = stopRunning_;
    running_ = id;
    stopRunning_ = false;
    s.handle.resume();
    bool stopped = stopRunning_;
    running_ = outer;
    stopRunning_ = outerStop;
    if (stopped) return false;
    if (p.error) {
        Component* c = s.owner.get();
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            logGuardedError(log_, c ? c->typeName() : std::string(), "sequence", e.what());
        } catch (...) {
            logGuardedError(log_, c ? c->typeName() : std::string(), "sequence", "unknown error");
        }
        return false;
    }
    if (s.handle.done()) return false;
    auto& w = p.wait;
    if (!w.resolved) {
        if (w.kind == SequenceWait::Kind::GameSeconds) w.until += time.time;
        else if (w.kind == SequenceWait::Kind::RealSeconds) w.until += time.realtimeSinceStartup;
        w.resolved = true;
    }
    return true;
}

void Scheduler::stop(SequenceId id) {
    if (id != 0 && id == running_) {
        stopRunning_ = true;  // finished by the caller once it suspends
        return;
    }
    auto it = sequences_.find(id);
    if (it == sequences_.end()) return;
    if (Component* c = it->second.owner.get()) c->sequences_ = std::max(0, c->sequences_ - 1);
    destroySeq(it->second);
    sequences_.erase(it);
}

void Scheduler::stopAll(const Component& owner) {
    std::vector<SequenceId> ids;
    for (auto& [id, s] : sequences_)
        if (s.ownerKey == &owner) ids.push_back(id);
    for (SequenceId id : ids) stop(id);
}

void Scheduler::resumeSequences(const Time& time) {
    // Sequences started while resuming run their first part at once and wait for the next frame.
    std::vector<SequenceId> ids;
    ids.swap(order_);
    std::vector<SequenceId> keep;
    keep.reserve(ids.size());
    for (SequenceId id : ids) {
        auto it = sequences_.find(id);
        if (it == sequences_.end()) continue;
        Seq& s = it->second;
        Component* c = s.owner.get();
        if (!c || !c->gameObject().activeInHierarchy()) {
            if (c) c->sequences_ = std::max(0, c->sequences_ - 1);
            destroySeq(s);
            sequences_.erase(it);
            continue;
        }
        auto& w = s.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case SequenceWait::Kind::None: ready = true; break;
            case SequenceWait::Kind::GameSeconds: ready = time.time >= w.until - 1e-9; break;
            case SequenceWait::Kind::RealSeconds: ready = time.realtimeSinceStartup >= w.until - 1e-9; break;
            case SequenceWait::Kind::Frames: ready = --w.frames <= 0; break;
            case SequenceWait::Kind::Until: ready = !w.predicate || w.predicate(); break;
        }
        if (!ready) {
            keep.push_back(id);
            continue;
        }
        if (!step(id, s, time)) {
            if (Component* owner = s.owner.get()) owner->sequences_ = std::max(0, owner->sequences_ - 1);
            auto again = sequences_.find(id);
            if (again != sequences_.end()) {
                destroySeq(again->second);
                sequences_.erase(again);
            }
        } else {
            keep.push_back(id);
        }
    }
    // Anything started during this pass was appended to order_.
    keep.insert(keep.end(), order_.begin(), order_.end());
    order_.swap(keep);
}

void Scheduler::purge() {
    std::vector<uint64_t> dead;
    for (auto& [id, c] : calls_)
        if (!c.owner) dead.push_back(id);
    for (uint64_t id : dead) forget(id);
    std::vector<SequenceId> deadSeq;
    for (auto& [id, s] : sequences_)
        if (!s.owner) deadSeq.push_back(id);
    for (SequenceId id : deadSeq) {
        destroySeq(sequences_[id]);
        sequences_.erase(id);
    }
    // Rebuild the heap without stale items.
    std::priority_queue<HeapItem, std::vector<HeapItem>, std::greater<HeapItem>> fresh;
    for (auto& [id, c] : calls_) fresh.push({c.due, id});
    heap_.swap(fresh);
}

void Scheduler::clear() {
    for (auto& [id, s] : sequences_) destroySeq(s);
    sequences_.clear();
    order_.clear();
    calls_.clear();
    byOwner_.clear();
    heap_ = {};
}

}  // namespace pv
