/*
 * Counts gates down in one static number shared by all gates. Each passed gate opens the next and
 * hides itself, while update writes the number to the display.
 */
#include "game/career/checkpoints.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"

namespace pv {

int checkpoints::no = checkpoints::kGates;

PV_COMPONENT(checkpoints) {
    t.staticField("no", &checkpoints::no, checkpoints::kGates)
        .field("nextopen", &checkpoints::nextopen)
        .field("checkpoint_text", &checkpoints::checkpoint_text)
        .field("text", &checkpoints::text)
        .field("source", &checkpoints::source);
}

void checkpoints::onStart() {
    guarded([&] { checkpoint_text->setActive(true); });
}

void checkpoints::update() {
    guarded([&] { text->text = std::to_string(no); });
}

void checkpoints::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag != "Player") return;
    guarded([&] {
        no -= 1;
        source->play();
        nextopen->setActive(true);
        gameObject().setActive(false);
        // From 6, six gates bring the count to 0 and the display stays. A seventh makes it -1,
        // which hides the display and sets the count back to 6.
        if (no < 0) {
            checkpoint_text->setActive(false);
            no = kGates;
        }
        log().debug(std::to_string(no));
    });
}

}  // namespace pv
