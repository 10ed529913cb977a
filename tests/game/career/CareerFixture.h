#pragma once
// A career scene built in code: the level manager with its panels, ten level roots with start
// poses and instruction pages, three buses (tagged "Player", a body and a box each; no gravity,
// so they rest where they are put), the countdown and a few helpers to make tagged colliders and
// hand them to a script's contact handlers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "game/career/GameManager.h"
#include "tests/support/HeadlessApp.h"

namespace pv {

class CountdownScript;

namespace test {

class CareerTest : public ::testing::Test {
  public:
    void SetUp() override;

    // Writes the level keys and loads the scene (one frame runs: scene start).
    void load(int level = 1, int bus = 0, int unlocked = 1);
    // Extra level content, added to the scene after the manager's objects.
    std::function<void(Scene&)> extra;

    SceneObject* object(Scene& s, const std::string& name, bool active = true,
                        const std::string& tag = "Untagged", SceneObject* parent = nullptr);
    SceneObject* find(const std::string& path) { return app.engine().findPath(path); }
    // An object with a solid box collider carrying `tag`, for handing to handlers.
    Collider& collider(const std::string& name, const std::string& tag);
    // A collision report naming `other` as the other side.
    static Collision collisionWith(SceneObject& other);
    SceneObject& bus() { return *gm->Cars[busIndex]; }
    Collider& busCollider() { return *bus().getComponent<BoxCollider>(); }
    bool busKinematic();
    PreferenceStore& store() { return app.engine().store(); }
    bool shown(const std::string& path) {
        SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }

    HeadlessApp app;
    GameManager* gm = nullptr;
    CountdownScript* countdown = nullptr;
    int busIndex = 0;
};

}  // namespace test
}  // namespace pv
