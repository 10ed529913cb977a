/*
 * Connects a component to its object and, through that, to the engine's services. The service
 * getters, delayed calls and sequences go through engine(), which throws when the component is
 * outside a scene. The name, tag and transform getters read the owner directly and need one to be
 * set. Calls and sequences are handed to the scheduler with this component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"

namespace pv {

namespace {
// typeName() returns a reference, so the empty name has to outlive the call.
const std::string kNoName;
}

// Setting the same value again notifies nobody. The flag changes before the engine is told, so
// code run by that call already sees the new state; outside a scene only the flag changes.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (Engine* e = owner_ ? owner_->engine() : nullptr) e->componentEnabledChanged(*this, on);
}

bool Component::isActiveAndEnabled() const {
    // Turns false as soon as destruction is queued, although the object itself lives until the
    // deferred destroys.
    return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyQueued_;
}

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const {
    Engine* e = owner_ ? owner_->engine() : nullptr;
    if (!e) throw MissingReference("component is not in a scene");
    return *e;
}
const std::string& Component::name() const { return owner_->name; }
const std::string& Component::tag() const { return owner_->tag; }
bool Component::compareTag(const std::string& t) const { return owner_->tag == t; }
const std::string& Component::typeName() const { return type_ ? type_->name : kNoName; }

Log& Component::log() const { return engine().log(); }
Time& Component::time() const { return engine().time(); }
Input& Component::input() const { return engine().input(); }
PreferenceStore& Component::store() const { return engine().store(); }
Application& Component::application() const { return engine().application(); }
SceneManager& Component::scenes() const { return engine().scenes(); }

void Component::callLater(const std::string& op, float delay) {
    Engine& e = engine();
    // The due time is absolute game time: a delay of 2.5 asked for at 10 is due at 12.5. The -1
    // stands where callRepeating() passes its period.
    e.scheduler().schedule(*this, op, e.time().time + double(delay), -1);
}

void Component::callRepeating(const std::string& op, float delay, float period) {
    Engine& e = engine();
    e.scheduler().schedule(*this, op, e.time().time + double(delay), double(period));
}

void Component::cancelCalls() { engine().scheduler().cancel(*this); }
void Component::cancelCalls(const std::string& op) { engine().scheduler().cancel(*this, op); }
bool Component::isCallPending(const std::string& op) const { return engine().scheduler().pending(*this, op); }
bool Component::isCallPending() const { return engine().scheduler().pending(*this); }

SequenceId Component::startSequence(Sequence seq) {
    Engine& e = engine();
    // A hidden object cannot start a sequence.
    if (!owner_->activeInHierarchy()) {
        e.log().debug("Coroutine couldn't be started because the game object '" + owner_->name + "' is inactive!");
        return 0;
    }
    // Raised before start(), so the count already includes this sequence while the scheduler
    // starts it.
    ++sequences_;
    SequenceId id = e.scheduler().start(*this, std::move(seq), e.time());
    return id;
}

void Component::stopSequence(SequenceId id) { engine().scheduler().stop(id); }
void Component::stopAllSequences() {
    engine().scheduler().stopAll(*this);
    // Zeroed only after the scheduler has stopped them, since 0 means there is nothing to stop.
    sequences_ = 0;
}

}  // namespace pv
