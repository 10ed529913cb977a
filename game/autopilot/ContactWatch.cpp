/*
 * Keeps a list of paths in step with the bus's collision enter and exit calls, each path at most
 * once, while the last hit and its time outlast the contact.
 */
#include "game/autopilot/ContactWatch.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"

namespace pv {

PV_COMPONENT(ContactWatch) { (void)t; }

namespace {
// A collision without an object is dropped here, so both callbacks can use c.gameObject.
bool counts(const Collision& c) { return c.gameObject && c.gameObject->tag != "Ground"; }
}  // namespace

void ContactWatch::onCollisionEnter(Collision& c) {
    if (!counts(c)) return;
    std::string p = c.gameObject->path();
    if (std::find(touching_.begin(), touching_.end(), p) == touching_.end()) touching_.push_back(p);
    lastHit_ = p;
    lastHitTime_ = time().time;
}

void ContactWatch::onCollisionExit(Collision& c) {
    if (!counts(c)) return;
    touching_.erase(std::remove(touching_.begin(), touching_.end(), c.gameObject->path()), touching_.end());
}

}  // namespace pv
