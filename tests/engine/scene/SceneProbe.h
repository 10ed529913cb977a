#pragma once
// A component with one field of every kind a scene file can set, for the loader, validator and
// script runner tests.
#include <string>

#include "engine/core/Binding.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"

namespace pv::test {

enum class ProbeMode { Walk, Drive };
PV_ENUM_NAMES(ProbeMode, {"Walk", 0}, {"Drive", 1})

class SceneProbe : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vector3 offset;
    Vector2 size;
    Color tint;
    ProbeMode mode = ProbeMode::Walk;
    Ref<SceneObject> target;
    Ref<Transform> pivot;
    Ref<SceneProbe> other;
    Array<Ref<SceneObject>> items;
    Array<int> values;
    Ref<SceneObject> spare;  // optional
    Bindings onFire;
    int held = 0;  // frames the "w" key was held while active
    static int calls;

    void update() override {
        if (input().getKeyDown("back")) log().info("probe: back pressed");
        if (input().getKey("w")) ++held;
    }

    void Hit() { ++calls; }
    void Add(int n) { count += n; }
    void Say(const std::string& s) { log().info("Say: " + s); }
    void Scale(float f) { speed *= f; }
    void Show(bool on) { target->setActive(on); }
    void Fire() { invokeAll(onFire, log()); }
    void Net() { log().info(std::string("probe: ") + (application().online() ? "online" : "offline")); }
};

}  // namespace pv::test
