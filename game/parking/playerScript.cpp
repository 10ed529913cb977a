/*
 * Turns the bus's physics contacts into the end of a parking attempt. The first deciding contact
 * sets collide, which blocks later ones, freezes the bus and schedules delayed calls: a bay leads
 * to gameCompleat, and an obstacle starts blinking and blinking2, which call each other until
 * Gamefail. Triggers leave collide alone and only collect stars or start animations. The delayed
 * steps use the gm, tempMat and temp that the collision stored, so they rely on onCollisionEnter
 * having run first.
 */
#include "game/parking/playerScript.h"

#include <cctype>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Animation.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/Keys.h"
#include "game/core/Progression.h"
#include "game/parking/Gamemanager.h"
#include "packages/vehicle/ChaseCamera.h"

namespace pv {

PV_COMPONENT(playerScript) {
    t.field("s1", &playerScript::s1)
        .optionalField("gm", &playerScript::gm)
        .op("gameCompleat", &playerScript::gameCompleat)
        .op("blinking", &playerScript::blinking)
        .op("blinking2", &playerScript::blinking2)
        .op("liftup", &playerScript::liftup);
}

std::string playerScript::describe(const std::string& name) {
    // "Cone12" -> "a cone", "TrafficCar3" -> "a traffic car", "Arm" -> "an arm".
    std::string words;
    // Separators and digits collapse into single spaces and a capital starts a new word, so
    // "Stop_Sign (2)" gives "a stop sign". A name of digits alone gives "something".
    for (char ch : name) {
        // The character tests are undefined for a negative char, hence the cast.
        auto c = static_cast<unsigned char>(ch);
        if (std::isdigit(c) || ch == '_' || ch == ' ' || ch == '(' || ch == ')') {
            if (!words.empty() && words.back() != ' ') words += ' ';
            continue;
        }
        if (std::isupper(c) && !words.empty() && words.back() != ' ') words += ' ';
        words += char(std::tolower(c));
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    if (words.empty()) return "something";
    bool vowel = std::string("aeiou").find(words[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + words;
}

// Stores the manager in gm as well as returning it, because gameCompleat and blinking2 run later
// and read gm without another search.
Gamemanager* playerScript::lookUpManager() {
    SceneObject* obj = engine().find("GameManager");
    gm = obj ? obj->getComponent<Gamemanager>() : nullptr;
    return gm.operator->();
}

void playerScript::onStart() {
    guarded([&] { audioo = gameObject().getComponent<AudioSource>(); });
}

void playerScript::onCollisionEnter(Collision& collision) {
    guarded([&] {
        if (collide) return;
        Gamemanager* manager = lookUpManager();
        SceneObject& hit = *collision.gameObject;
        const std::string& tag = hit.tag;
        if (tag == "Destination") {
            // GameCompleat runs only after the delay; collide, set below, keeps a bump in between
            // from failing the attempt.
            callLater("gameCompleat", 1);
            manager->fireWork->setActive(true);
            manager->fireWork2->setActive(true);
            Vector3 bay = hit.transform().position();
            manager->fireWork->transform().setPosition(bay + Vector3(0, 0, 2));
            manager->fireWork2->transform().setPosition(bay + Vector3(0, 0, -2));
            s1->play();
            Ref<ChaseCamera>(manager->VicoCam->getComponent<ChaseCamera>())->setEnabled(false);
            Ref<RigidBody>(gameObject().getComponent<RigidBody>())->setKinematic(true);
            collide = true;
            return;
        }
        // These contacts return before collide is set, so driving over them decides nothing.
        if (tag == "Ground" || tag == "star" || tag == "lift" || tag == "midbreaker") return;

        log().debug("collide with " + hit.name);
        // False means the attempt had already ended, so the bus isn't frozen and no second fail
        // sequence starts.
        if (!manager->fail(FailReason::hit(describe(hit.name)))) return;
        MeshRenderer* renderer = hit.getComponent<MeshRenderer>();
        if (renderer) manager->height = 5;
        Ref<ChaseCamera>(manager->VicoCam->getComponent<ChaseCamera>())->setEnabled(false);
        manager->NewTarget = &hit.transform();
        manager->gameOver = true;
        // The obstacle's own material, so an obstacle sharing its material with others blinks alone.
        // A solid object with nothing drawn (an invisible wall) has nothing to blink, but the crash
        // still freezes the bus and fails the level on the same timeline.
        if (renderer) {
            tempMat = renderer->material();
            temp = tempMat->color;
        }
        manager->panelGamePlay->setActive(false);
        if (tempMat) tempMat->color = Color(1, 0, 0, 1);
        // Steps of 0.5: restore, red (aa 1), restore, red (aa 2), so Gamefail comes 2.0 after the
        // crash.
        callLater("blinking", 0.5f);
        Ref<RigidBody>(gameObject().getComponent<RigidBody>())->setKinematic(true);
        collide = true;
        audioo->play();
    });
}

void playerScript::onTriggerEnter(Collider& other) {
    guarded([&] {
        SceneObject& obj = other.gameObject();
        if (obj.tag == "star") {
            lookUpManager();
            gm->collected();
            engine().destroy(&obj);
            // The star's value goes to the store at pick-up, without waiting for the level to
            // complete.
            Progression::addCoins(store(), Progression::kParkingStarValue);
        }
        if (obj.tag == "lift") Ref<Animation>(obj.getComponent<Animation>())->setEnabled(true);
        if (obj.tag == "midbreaker") {
            Ref<SceneObject> barrier = engine().findWithTag("midbreaker");
            Ref<Animation>(barrier->getComponent<Animation>())->setEnabled(true);
        }
    });
}

void playerScript::gameCompleat() {
    guarded([&] { gm->GameCompleat(); });
}

void playerScript::blinking() {
    guarded([&] {
        if (tempMat) tempMat->color = temp;
        callLater("blinking2", 0.5f);
    });
}

void playerScript::blinking2() {
    guarded([&] {
        aa += 1;
        if (tempMat) tempMat->color = Color(1, 0, 0, 1);
        if (aa >= 2) gm->Gamefail();
        else callLater("blinking", 0.5f);
    });
}

void playerScript::liftup() {
    // Gives the bus back to physics but leaves collide set, so later contacts still decide
    // nothing.
    guarded([&] { Ref<RigidBody>(gameObject().getComponent<RigidBody>())->setKinematic(false); });
}

}  // namespace pv
