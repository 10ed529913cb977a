/*
 * Builds a one-object scene in code: a spinner that turns about the up axis and logs its yaw.
 * Registration hands over only a builder; the object and its component are created when that
 * builder runs.
 */
#include "app/DemoScene.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace pv::app {

namespace {

// Turns its object about the up axis and reports once a second of game time.
class DemoSpin : public Component {
public:
    float degreesPerSecond = 90.0f;

    void onStart() override { log().info("Demo: started"); }
    void update() override {
        // Scaling by the frame's time keeps the speed independent of the frame rate: 90 degrees
        // per second over 1/60 s is 1.5 degrees.
        transform().rotate(Vector3{0, 1, 0}, degreesPerSecond * time().deltaTime);
        if (time().frameCount % 60 == 0)
            log().info("Demo: frame " + std::to_string(time().frameCount) + ", yaw " +
                       std::to_string(int(transform().eulerAngles().y + 0.5f)));
    }
};

PV_COMPONENT(DemoSpin) { t.field("degreesPerSecond", &DemoSpin::degreesPerSecond); }
}  // namespace

void registerDemoScene() {
    SceneManager::registerBuilder(demoSceneName, [](Scene& scene) {
        SceneObject* spinner = scene.createObject("Spinner");
        spinner->addComponent<DemoSpin>();
    });
}

}  // namespace pv::app
