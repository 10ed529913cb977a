#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;

class Transform : public Object {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}

    SceneObject& gameObject() const { return *owner_; }
    SceneObject* owner() const { return owner_; }

    // Hierarchy
    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept (the local pose changes).
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* getChild(int index) const;  // throws IndexOutOfRange
    Transform* find(const std::string& path) const;  // "child/grandchild", includes hidden ones
    Transform* root();
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform* other) const;

    // Local pose
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalPosition(Vector3 p) { localPosition_ = p; touch(); }
    void setLocalRotation(Quaternion q) { localRotation_ = q.normalized(); touch(); }
    void setLocalScale(Vector3 s) { localScale_ = s; touch(); }
    void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::euler(e)); }

    // World pose
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setPosition(Vector3 p);
    void setRotation(Quaternion q);
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::euler(e)); }
    void setPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    // Rotates by Euler angles (degrees) about the object's own axes, or about the world's.
    void rotate(Vector3 euler, bool worldSpace = false);
    void rotate(Vector3 axis, float degrees, bool worldSpace = false);
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    void translate(Vector3 delta, bool worldSpace = false);
    void lookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
    void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { lookAt(target.position(), worldUp); }

    Vector3 transformPoint(Vector3 p) const;
    Vector3 inverseTransformPoint(Vector3 p) const;
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    Matrix4 localToWorldMatrix() const;

    // Bumped on every change of this transform or an ancestor's (physics and the renderer read it).
    uint64_t version() const { return version_; }
    static uint64_t globalVersion();

private:
    friend class SceneObject;
    friend class Engine;
    void touch();
    void detach();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    uint64_t version_ = 1;
    // The world pose as last worked out through the parents, valid while the version it was
    // worked out at is the current one (most of a city never moves).
    mutable uint64_t positionVersion_ = 0, rotationVersion_ = 0;
    mutable Vector3 position_;
    mutable Quaternion rotation_;
};

}  // namespace pv
