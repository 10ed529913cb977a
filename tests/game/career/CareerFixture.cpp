/*
 * Builds a bare career scene in code, so that GameManager and CountdownScript can be tested
 * without the real level data. A test calls load, which writes the saved choices to the store,
 * builds the objects the manager refers to and keeps the manager, countdown and bus index in the
 * fixture for later checks. The remaining helpers make colliders and hand-filled collisions, so a
 * contact can be given to a script without simulating a crash.
 */
#include "tests/game/career/CareerFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/AnimationClip.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/career/CountdownScript.h"

namespace pv::test {

// An empty scene is enough for code that switches to the menu. The build list is replaced as a
// whole, so the name is appended to a copy of the current one to keep the existing entries.
void CareerTest::SetUp() {
    SceneManager::registerBuilder("MainMenu", [](Scene&) {});
    auto list = app.engine().scenes().buildList();
    list.push_back("MainMenu");
    app.engine().scenes().setBuildList(list);
}

SceneObject* CareerTest::object(Scene& s, const std::string& name, bool active, const std::string& tag,
                                SceneObject* parent) {
    SceneObject* o = s.createObject(name);
    if (parent) o->transform().setParent(&parent->transform(), false);
    o->tag = tag;
    // Runs before the caller adds components, so those of an inactive object join it while it is
    // already off.
    o->setActive(active);
    return o;
}

void CareerTest::load(int level, int bus, int unlocked) {
    busIndex = bus;
    // The store is filled before the scene is built, so scripts that read it while starting see
    // this test's values.
    store().SetInt("Level", level);
    store().SetInt("Cars", bus);
    store().SetInt("LevelCompleted", unlocked);
    store().SetFloat("musicVol", 0.8f);
    store().SetFloat("CurVol", 0.4f);
    app.loadBuilt("SampleScene 1", [this](Scene& s) {
        SceneObject* root = object(s, "GameManager");
        auto* m = root->addComponent<GameManager>();
        auto source = [&](const char* name) {
            auto* a = object(s, name, true, "Untagged", root)->addComponent<AudioSource>();
            a->playOnAwake = false;
            return a;
        };
        m->source = source("Sfx");
        m->hornn = source("Horn");
        m->FailPanel = object(s, "Fail", false);
        m->CompletePanel = object(s, "Complete", false);
        m->btnnext = object(s, "Next", true, "Untagged", m->CompletePanel.get());
        m->FadeinScreen = object(s, "Fade", false);
        m->Instruction_Panel = object(s, "Instructions", false);
        m->hud_Canvas = object(s, "HUD");
        m->vico_Canvas = object(s, "Controls");
        m->pause_Panel = object(s, "Pause", false);
        m->NoInternet = object(s, "NoInternet", false);
        m->LevelText = object(s, "LevelText", true, "Untagged", m->hud_Canvas.get())->addComponent<Text>();
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "FadeIn";
        clip->length = 1.5f;
        m->Fadeinclip = clip;
        // Level i sits at index i - 1 in each list. Every start pose differs, so a test can tell
        // which was used: level 3 starts at x = 30, turned 30°.
        for (int i = 1; i <= 10; ++i) {
            std::string n = std::to_string(i);
            m->Levels.push_back(object(s, "Level" + n, false));
            m->start_Intructions.push_back(
                object(s, "Page" + n, true, "Untagged", m->Instruction_Panel.get()));
            SceneObject* pose = object(s, "Start" + n);
            pose->transform().setPosition({10.0f * i, 0, 0});
            pose->transform().setRotation(Quaternion::euler(0, 10.0f * i, 0));
            m->positions.push_back(pose);
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject* b = object(s, "Bus" + std::to_string(i), false, "Player");
            auto* rb = b->addComponent<RigidBody>();
            rb->mass = 12000;
            // The builder lays no ground, so with gravity a bus would fall.
            rb->useGravity = false;
            b->addComponent<BoxCollider>()->size = {2.5f, 2.8f, 12};
            m->Cars.push_back(b);
            // The suffixes do not follow the bus index: bus 1 fills lights_3 and bus 2 fills
            // lights_2.
            SceneObject* lights = object(s, "BrakeLights", false, "Untagged", b);
            (i == 0 ? m->lights : i == 1 ? m->lights_3 : m->lights_2) = lights;
        }
        SceneObject* timerShow = object(s, "Timer", false, "Untagged", m->hud_Canvas.get());
        auto* cd = object(s, "Countdown")->addComponent<CountdownScript>();
        cd->Timeer = timerShow;
        cd->img = timerShow->addComponent<Image>();
        cd->img->setFillAmount(0);
        cd->timer = 1000;  // long enough for any test that does not time it
        auto* warn = object(s, "Warning")->addComponent<AudioSource>();
        warn->playOnAwake = false;
        cd->aud = warn;
        countdown = cd;
        gm = m;
        // Runs last, so the hook can already use gm and countdown.
        if (extra) extra(s);
    });
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_EQ(GameManager::Instance.get(), gm);
}

Collider& CareerTest::collider(const std::string& name, const std::string& tag) {
    SceneObject* o = app.engine().createObject(name);
    o->tag = tag;
    o->transform().setPosition({0, -500, 0});  // out of everyone's way
    return *o->addComponent<BoxCollider>();
}

// Collider and rigidbody are null if the object lacks them.
Collision CareerTest::collisionWith(SceneObject& other) {
    Collision c;
    c.gameObject = &other;
    c.collider = other.getComponent<Collider>();
    c.rigidbody = other.getComponent<RigidBody>();
    c.transform = &other.transform();
    return c;
}

bool CareerTest::busKinematic() {
    return bus().getComponent<RigidBody>()->isKinematic();
}

}  // namespace pv::test
