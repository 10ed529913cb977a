#pragma once
// A legacy-style animation clip: keyframe curves on the transform (position, rotation as Euler
// degrees, scale, all local) and on the active flag of the animated object or of a child by path,
// and events that call a registered operation by name on the animated object's components.
//
// In scene data a clip is written inline:
//   {"name": "LiftUp", "length": 3, "wrap": "Once",
//    "curves": [{"path": "Platform", "property": "position", "keys": [[0, [0, 0, 0]], [3, [0, 4, 0]]]},
//               {"path": "Lamp", "property": "active", "keys": [[0, false], [1.5, true]]}],
//    "events": [{"time": 3, "function": "liftup"}, {"time": 1, "function": "SetLevel", "arg": 2}]}
// or by the name of a clip defined earlier in the AnimationClipLibrary.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace pv {

class SceneObject;

enum class WrapMode { Once, Loop, ClampForever };
PV_ENUM_NAMES(WrapMode, {"Once", 0}, {"Loop", 1}, {"ClampForever", 2})

enum class AnimProperty { Position, Rotation, Scale, Active };

struct AnimationCurve {
    std::string path;  // "" = the animated object itself, else "Child/Grandchild"
    AnimProperty property = AnimProperty::Position;
    std::vector<float> times;       // increasing
    std::vector<Vector3> values;    // position/scale/euler; active uses x != 0
    Vector3 sample(float t) const;  // linear between keys, held beyond the ends
    Quaternion sampleRotation(float t) const;
    bool sampleActive(float t) const;  // the last key at or before t (the first before it)
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    OpArg arg;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    // Throws EngineError naming the bad part.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j);
};
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

class AnimationClipLibrary {
  public:
    // A name of a defined clip, or an inline description (a named one is also defined, replacing
    // an older clip of that name).
    static AnimationClipPtr get(const nlohmann::json& desc);
    static AnimationClipPtr find(const std::string& name);
    static void define(AnimationClipPtr clip);
    static void clear();
};

template <>
struct FieldCodec<AnimationClipPtr> {
    static constexpr bool isReference = false;
    static std::string typeName() { return "animation clip"; }
    static void decode(const nlohmann::json& j, AnimationClipPtr& v, FieldContext&) {
        v = j.is_null() ? nullptr : AnimationClipLibrary::get(j);
    }
    static nlohmann::json encode(const AnimationClipPtr& v) {
        return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};

// Plays one clip on a root object: resolves the curves' paths once per clip, samples them, fires
// the events crossed. Shared by Animation and Animator.
class ClipPlayer {
  public:
    void start(const AnimationClipPtr& clip, SceneObject& root);
    void stop() {
        playing_ = false;
        ++generation_;
    }
    bool playing() const { return playing_; }
    const AnimationClipPtr& clip() const { return clip_; }
    float time() const { return time_; }
    // Advances by dt (already scaled), applies the pose, fires events; stops a Once clip at its end.
    void advance(float dt, SceneObject& root);
    // Applies the pose at the current time without firing events.
    void apply();

  private:
    void bind(SceneObject& root);
    // Fires the events in (from, to] ([from, to] with includeFrom); false once one of them changed
    // what plays (or hid the object), so the caller stops.
    bool fireEvents(const AnimationClip& clip, SceneObject& root, float from, float to, bool includeFrom);

    AnimationClipPtr clip_;
    uint32_t generation_ = 0;  // bumped by start/stop, so an event that restarts the clip ends the old pass
    bool fresh_ = false;       // events at time 0 still due
    std::vector<Ref<Transform>> targets_;  // one per curve
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace pv
