#pragma once
// Where to draw things that physics moves: between two fixed steps a body is drawn blended between
// its last two poses, so the view does not judder when frames and steps do not line up.
#include "engine/core/Math.h"

namespace pv {

class SceneObject;

class PoseProvider {
  public:
    virtual ~PoseProvider() = default;
    // The world pose to draw `obj` at this frame; false when it is not moved by a body.
    virtual bool interpolatedPose(const SceneObject& obj, Vector3& position, Quaternion& rotation) const = 0;
};

}  // namespace pv
