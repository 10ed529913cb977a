// The scene graph's kept answers: lookups by tag and world poses are remembered between calls,
// and must read exactly what a fresh walk of the hierarchy would after every kind of change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// What the engine answered before it kept a tag index: a walk of the active scene, then of the
// objects that survive loads, skipping hidden and doomed objects with their children.
std::vector<SceneObject*> walkWithTag(Engine& e, const std::string& tag) {
    std::vector<SceneObject*> out;
    // The active scene comes first and the survivors after it. The order matters, because
    // findWithTag is compared with the first entry.
    if (e.activeScene()) e.activeScene()->findAllWithTag(tag, out);
    e.persistentScene().findAllWithTag(tag, out);
    return out;
}

std::vector<std::string> paths(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> out;
    for (SceneObject* o : objects) out.push_back(o->path());
    return out;
}

TEST(TagLookupTest, FindsWhatAWalkFindsAfterEveryChange) {
    HeadlessApp app;
    app.step();
    Engine& e = app.engine();
    // Filled in by the first step. The lambdas capture these by reference, so later steps see the
    // objects that it made.
    SceneObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // The steps run in order on one scene, each starting from what the last one left. The lookups
    // after each step also fill the index again, so a change that fails to refresh it shows up as
    // an old answer at the next check.
    const std::vector<Step> steps = {
        {"objects made, some tagged",
         [&] {
             a = e.createObject("A");
             b = e.createObject("B", a);
             c = e.createObject("C");
             d = e.createObject("D", c);
             b->tag = "Player";
             d->tag = "Player";
         }},
        {"a root moved in front of another", [&] { c->transform().setSiblingIndex(0); }},
        {"a child moved under another root", [&] { b->transform().setParent(&d->transform()); }},
        {"siblings reordered",
         [&] {
             e.createObject("E", c)->tag = "Player";
             // E was added after D; moving D to index 1 puts E in front. B now sits under D, so
             // the walk meets E, D and then B.
             d->transform().setSiblingIndex(1);
         }},
        {"a tag taken off and copied", [&] {
             d->tag = "Untagged";
             a->tag = d->tag;
             // Copying a tag must count as a change to the object that receives it: C joins the
             // Player objects at its own place in the walk, and B remains one.
             c->tag = b->tag;
         }},
        {"a parent hidden", [&] { c->setActive(false); }},
        {"shown again", [&] { c->setActive(true); }},
        {"a survivor of loads", [&] {
             SceneObject* s = e.createObject("Keeper");
             s->tag = "Player";
             // Moves Keeper out of the active scene, so from here on it is listed after everything
             // found there.
             s->dontDestroyOnLoad();
         }},
        {"destroyed (queued for the end of the frame)", [&] { e.destroy(d); }},
        {"the frame ends", [&] { app.step(); }},
        {"another scene loaded", [&] {
             e.scenes().loadScene("Other");
             // loadScene only asks for the load and this frame carries it out, so New is made
             // after the change of scene.
             app.step();
             e.createObject("New")->tag = "Player";
         }},
    };
    for (const Step& s : steps) {
        s.apply();
        const auto walked = walkWithTag(e, "Player");
        // Compared as paths, so a failure prints which objects were found and in what order.
        EXPECT_EQ(paths(e.findAllWithTag("Player")), paths(walked)) << s.what;
        EXPECT_EQ(e.findWithTag("Player"), walked.empty() ? nullptr : walked.front()) << s.what;
        // An object that loses one tag gains another, so the default tag's list is checked along
        // with Player.
        EXPECT_EQ(paths(e.findAllWithTag("Untagged")), paths(walkWithTag(e, "Untagged"))) << s.what;
    }
    EXPECT_EQ(e.findWithTag("Nobody"), nullptr);
}

// A world pose worked out afresh through the parents.
Vector3 freshPosition(const Transform& t) {
    // Only the last link is worked out here; the parent's transformPoint supplies the rest. That
    // is enough because the loop below checks the parents as objects in their own right.
    return t.parent() ? t.parent()->transformPoint(t.localPosition()) : t.localPosition();
}
Quaternion freshRotation(const Transform& t) {
    Quaternion q = t.localRotation();
    // Climbs from the nearest parent to the root, and each parent's turn goes on the left because
    // it applies after those below it.
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}

TEST(WorldPoseTest, ReadsFreshAfterAnyAncestorChanges) {
    HeadlessApp app;
    app.step();
    Engine& e = app.engine();
    SceneObject* root = e.createObject("Root");
    SceneObject* mid = e.createObject("Mid", root);
    SceneObject* leaf = e.createObject("Leaf", mid);
    SceneObject* other = e.createObject("Other");
    leaf->transform().setLocalPosition({1, 2, 3});
    mid->transform().setLocalPosition({0, 0, 5});
    other->transform().setLocalPosition({-4, 0, 0});
    other->transform().setLocalScale({2, 2, 2});
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    // These steps build on each other too, and each pose is read after each step, so a kept pose
    // from the step before is there to go stale. Moving only the root, for example, must still
    // reach the leaf two levels down.
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"the root moved", [&] { root->transform().setPosition({10, 0, -3}); }},
        {"the root turned", [&] { root->transform().rotate({0, 35, 0}); }},
        {"the middle scaled", [&] { mid->transform().setLocalScale({1, 3, 0.5f}); }},
        {"the middle turned about the world", [&] { mid->transform().rotate({20, 0, 10}, true); }},
        {"the leaf moved by itself", [&] { leaf->transform().translate({0, 1, 0}); }},
        {"the middle taken under another root", [&] { mid->transform().setParent(&other->transform(), false); }},
        {"the new root moved", [&] { other->transform().setLocalPosition({7, 7, 7}); }},
        {"the middle made a root, keeping its pose", [&] { mid->transform().setParent(nullptr); }},
    };
    for (const Step& s : steps) {
        s.apply();
        // Other is checked from the beginning, although nothing touches it until Mid is moved
        // under it: changes elsewhere must leave its pose alone.
        for (SceneObject* o : {root, mid, leaf, other}) {
            const Transform& t = o->transform();
            t.position(), t.rotation();  // read twice: the second read comes from what was kept
            EXPECT_EQ(t.position(), freshPosition(t)) << s.what << ", " << o->name;
            EXPECT_EQ(t.rotation(), freshRotation(t)) << s.what << ", " << o->name;
        }
    }
}

// Each component overrides one per-frame hook; the engine stops calling only the empty defaults.
int g_updates = 0, g_lateUpdates = 0, g_physicsUpdates = 0;
struct Updates : Component {
    void update() override { ++g_updates; }
};
struct LateUpdates : Component {
    void lateUpdate() override { ++g_lateUpdates; }
};
struct PhysicsUpdates : Component {
    void physicsUpdate() override { ++g_physicsUpdates; }
};

TEST(FrameHooksTest, OverriddenHooksRunEveryFrameWhileTheDefaultsAreDropped) {
    HeadlessApp app;
    app.step();
    g_updates = g_lateUpdates = g_physicsUpdates = 0;
    SceneObject* o = app.engine().createObject("Busy");
    o->addComponent<Updates>();
    o->addComponent<LateUpdates>();
    o->addComponent<PhysicsUpdates>();
    app.step();  // starts them
    // The frame that starts the components is left out of the count, so the totals below cover
    // exactly the 30 frames that follow.
    g_updates = g_lateUpdates = g_physicsUpdates = 0;
    const double fixedBefore = app.engine().time().fixedTime;
    app.step(30);
    // Works out how many fixed steps the engine's clock took. Adding 0.5 rounds the quotient to
    // the nearest whole number; without it 24.9999 would be cut to 24.
    const int steps = int((app.engine().time().fixedTime - fixedBefore) / app.engine().time().fixedDeltaTime + 0.5);
    EXPECT_EQ(g_updates, 30);
    EXPECT_EQ(g_lateUpdates, 30);
    EXPECT_EQ(g_physicsUpdates, steps);
    // Half a second holds about 25 steps of 0.02 s. Without this check, a clock that stood still
    // would pass by comparing 0 with 0.
    EXPECT_GT(steps, 20);
    // Hidden and shown again, they go on.
    o->setActive(false);
    app.step();
    o->setActive(true);
    // The physics count is not checked again, because two frames are too short to hold a fixed
    // number of steps.
    g_updates = g_lateUpdates = 0;
    app.step(2);
    EXPECT_EQ(g_updates, 2);
    EXPECT_EQ(g_lateUpdates, 2);
}

}  // namespace
