#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/SceneObject.h"

namespace pv {

namespace {
std::atomic<uint64_t> g_version{1};
}

uint64_t Transform::globalVersion() { return g_version.load(std::memory_order_relaxed); }

void Transform::touch() {
    // One new version for the whole subtree: each transform's own version still only grows.
    const uint64_t v = g_version.fetch_add(1, std::memory_order_relaxed) + 1;
    auto stamp = [v](auto& self, Transform& t) -> void {
        t.version_ = v;
        for (Transform* c : t.children_) self(self, *c);
    };
    stamp(stamp, *this);
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= int(children_.size()))
        throw IndexOutOfRange("child " + std::to_string(index) + " of " + owner_->name);
    return children_[size_t(index)];
}

Transform* Transform::find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::siblingIndex() const {
    if (!parent_) return owner_->rootIndex();
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) {
        owner_->setRootIndex(index);
        return;
    }
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
}

bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::detach() {
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        parent_ = nullptr;
    }
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasRoot = parent_ == nullptr;
    detach();
    if (wasRoot) owner_->leaveRoots();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    else owner_->joinRoots();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    touch();
    owner_->parentChanged();
}

Vector3 Transform::position() const {
    if (positionVersion_ == version_) return position_;
    Vector3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_)
        p = t->localRotation_ * Vector3::scale(t->localScale_, p) + t->localPosition_;
    position_ = p;
    positionVersion_ = version_;
    return p;
}

Quaternion Transform::rotation() const {
    if (rotationVersion_ == version_) return rotation_;
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    rotation_ = q;
    rotationVersion_ = version_;
    return q;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::scale(s, t->localScale_);
    return s;
}

void Transform::setPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(Quaternion q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    // The same local pose as setPosition then setRotation (each depends on the parents only),
    // with one walk over the children.
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    touch();
}

void Transform::rotate(Vector3 euler, bool worldSpace) {
    Quaternion r = Quaternion::euler(euler);
    if (worldSpace) setRotation(r * rotation());
    else setLocalRotation(localRotation_ * r);
}

void Transform::rotate(Vector3 axis, float degrees, bool worldSpace) {
    Quaternion r = Quaternion::angleAxis(degrees, axis);
    if (worldSpace) setRotation(r * rotation());
    else setLocalRotation(localRotation_ * r);
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion r = Quaternion::angleAxis(degrees, axis);
    Vector3 p = position();
    setPosition(point + r * (p - point));
    setRotation(r * rotation());
}

void Transform::translate(Vector3 d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::lookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 d = worldPoint - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(d, worldUp));
}

Vector3 Transform::transformPoint(Vector3 p) const {
    Vector3 r = p;
    for (const Transform* t = this; t; t = t->parent_)
        r = t->localRotation_ * Vector3::scale(t->localScale_, r) + t->localPosition_;
    return r;
}

Vector3 Transform::inverseTransformPoint(Vector3 p) const {
    // From the root down.
    Vector3 r = parent_ ? parent_->inverseTransformPoint(p) : p;
    r = localRotation_.inverse() * (r - localPosition_);
    Vector3 s = localScale_;
    return {s.x != 0 ? r.x / s.x : 0, s.y != 0 ? r.y / s.y : 0, s.z != 0 ? r.z / s.z : 0};
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 m = Matrix4::trs(localPosition_, localRotation_, localScale_);
    for (const Transform* t = parent_; t; t = t->parent_)
        m = Matrix4::trs(t->localPosition_, t->localRotation_, t->localScale_) * m;
    return m;
}

}  // namespace pv
