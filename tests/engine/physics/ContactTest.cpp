// Contacts on real Bullet: which pairs report what, enter/stay/exit over time, exits on hide and
// destroy, handlers that destroy or freeze during dispatch, and the time scale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// Writes "Kind Other" for every contact message its object gets.
class ContactLog : public Component {
public:
    std::vector<std::string> lines;
    // Lets a test act in the middle of dispatch, for instance to destroy or freeze the object that
    // was just reported. Left empty, it is skipped.
    std::function<void(Collider&)> onEnterTrigger;
    std::function<void(Collision&)> onEnterCollision;
    // A copy, so that a test can read the contact after dispatch is over.
    Collision lastCollision;

    void onTriggerEnter(Collider& o) override {
        // The line is written before the handler runs, because the handler may destroy the very
        // object whose name is read here.
        lines.push_back("TriggerEnter " + o.gameObject().name);
        if (onEnterTrigger) onEnterTrigger(o);
    }
    void onTriggerStay(Collider& o) override { lines.push_back("TriggerStay " + o.gameObject().name); }
    void onTriggerExit(Collider& o) override { lines.push_back("TriggerExit " + o.gameObject().name); }
    void onCollisionEnter(Collision& c) override {
        lines.push_back("CollisionEnter " + c.gameObject->name);
        lastCollision = c;
        if (onEnterCollision) onEnterCollision(c);
    }
    void onCollisionStay(Collision& c) override { lines.push_back("CollisionStay " + c.gameObject->name); }
    void onCollisionExit(Collision& c) override { lines.push_back("CollisionExit " + c.gameObject->name); }

    int count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    bool any(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for a prefix.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

enum class Kind { Static, Kinematic, Dynamic };

struct Side {
    Kind kind;
    bool trigger;
};

// A unit box named `name` at x; a body of the given kind (none for Static).
SceneObject* makeBox(Scene& s, const std::string& name, float x, Side side) {
    SceneObject* o = s.createObject(name);
    o->transform().setPosition({x, 0, 0});
    auto* c = o->addComponent<BoxCollider>();
    c->isTrigger = side.trigger;
    // A static box is a collider without a RigidBody, which is also why the body fields are left
    // alone for it.
    if (side.kind != Kind::Static) {
        auto* b = o->addComponent<RigidBody>();
        b->kinematic = side.kind == Kind::Kinematic;
        // With gravity a dynamic box would drop away from y = 0, the line on which the two boxes
        // are meant to meet.
        b->useGravity = false;
        b->mass = 100;
    }
    o->addComponent<ContactLog>();
    return o;
}

struct PairCase {
    const char* name;
    Side a;  // stands at the origin
    Side b;  // passes through x = 0 from x = -3
    const char* expect;  // "Trigger", "Collision" or "" (nothing at all)
};

class ContactPairs : public ::testing::TestWithParam<PairCase> {};

// B crosses A: kinematic and static B are moved by their transform, dynamic B by its velocity.
TEST_P(ContactPairs, ReportsOnlyWhatThePairAllows) {
    const PairCase& pc = GetParam();
    HeadlessApp app;
    SceneObject *a = nullptr, *b = nullptr;
    app.loadBuilt("Pairs", [&](Scene& s) {
        a = makeBox(s, "A", 0, pc.a);
        b = makeBox(s, "B", -3, pc.b);
    });
    // At 4 units a second, B touches A when their centres are 1 apart, after 0.5 s, and if nothing
    // stops it leaves again after 1 s. The loop runs for 2 s.
    if (pc.b.kind == Kind::Dynamic) b->getComponent<RigidBody>()->setVelocity({4, 0, 0});
    for (int i = 0; i < 120; ++i) {
        // B moves 6 / 90 of a unit per frame: x is 0 at i = 45 and 3 at i = 90. The unit boxes
        // overlap from x = -1 to 1, about 30 frames, so the crossing cannot slip between two
        // physics steps.
        if (pc.b.kind != Kind::Dynamic) b->transform().setPosition({-3.0f + 6.0f * float(i) / 90.0f, 0, 0});
        app.step();
    }
    auto* la = a->getComponent<ContactLog>();
    auto* lb = b->getComponent<ContactLog>();
    std::string expect = pc.expect;
    if (expect.empty()) {
        // front() is not called on an empty list here: googletest evaluates the streamed message
        // only when the check fails, and then there is a line to show.
        EXPECT_TRUE(la->lines.empty()) << la->lines.front();
        EXPECT_TRUE(lb->lines.empty());
        return;
    }
    std::string other = expect == "Trigger" ? "Collision" : "Trigger";
    // Exactly one enter, although the boxes stay together for many frames; the others must be
    // reported as stay.
    EXPECT_EQ(la->count(expect + "Enter B"), 1);
    EXPECT_EQ(lb->count(expect + "Enter A"), 1);
    EXPECT_FALSE(la->any(other)) << "a pair is a trigger pair or a collision pair, never both";
    // Enter comes first and every stay lies between enter and exit.
    EXPECT_EQ(la->lines.front(), expect + "Enter B");
    // The exit is asked of trigger pairs only. A solid pair may still be touching when the loop
    // ends, as when a static box blocks B.
    if (expect == "Trigger") {
        EXPECT_EQ(la->count("TriggerExit B"), 1);
        EXPECT_EQ(la->lines.back(), "TriggerExit B");
    }
}

// The rows follow a few rules: two static sides report nothing, a trigger needs a body on at least
// one side, and a collision needs at least one dynamic body. The first side is A, which stands
// still, and the second is B, which moves. The function at the end makes the row's name part of
// the test's name, so names must be unique and contain only characters that googletest allows.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactPairs,
    ::testing::Values(PairCase{"StaticTriggerDynamic", {Kind::Static, true}, {Kind::Dynamic, false}, "Trigger"},
                      PairCase{"StaticTriggerKinematic", {Kind::Static, true}, {Kind::Kinematic, false}, "Trigger"},
                      PairCase{"StaticTriggerStatic", {Kind::Static, true}, {Kind::Static, false}, ""},
                      PairCase{"StaticTriggerStaticTrigger", {Kind::Static, true}, {Kind::Static, true}, ""},
                      PairCase{"KinematicTriggerStatic", {Kind::Static, false}, {Kind::Kinematic, true}, "Trigger"},
                      PairCase{"KinematicTriggerKinematic", {Kind::Kinematic, false}, {Kind::Kinematic, true}, "Trigger"},
                      PairCase{"KinematicStatic", {Kind::Static, false}, {Kind::Kinematic, false}, ""},
                      PairCase{"KinematicKinematic", {Kind::Kinematic, false}, {Kind::Kinematic, false}, ""},
                      PairCase{"DynamicStatic", {Kind::Static, false}, {Kind::Dynamic, false}, "Collision"},
                      PairCase{"DynamicKinematic", {Kind::Kinematic, false}, {Kind::Dynamic, false}, "Collision"},
                      PairCase{"DynamicDynamic", {Kind::Dynamic, false}, {Kind::Dynamic, false}, "Collision"},
                      PairCase{"DynamicTriggerStatic", {Kind::Static, false}, {Kind::Dynamic, true}, "Trigger"}),
    [](const ::testing::TestParamInfo<PairCase>& i) { return std::string(i.param.name); });

// A kinematic "bus" parked inside a static trigger, for the hide/destroy/freeze cases.
struct InsideFixture {
    HeadlessApp app;
    SceneObject* zone = nullptr;
    SceneObject* bus = nullptr;
    InsideFixture(Kind busKind = Kind::Kinematic) {
        app.loadBuilt("Inside", [&](Scene& s) {
            zone = makeBox(s, "Zone", 0, {Kind::Static, true});
            // Four units wide, so the whole unit bus lies inside and not merely against an edge.
            zone->getComponent<BoxCollider>()->size = {4, 4, 4};
            bus = makeBox(s, "Bus", 0, {busKind, false});
        });
        // Gives the pair time for its enter and at least one stay before a test begins to change
        // things.
        app.step(3);
    }
    ContactLog& zoneLog() { return *zone->getComponent<ContactLog>(); }
};

TEST(Contacts, HidingWhileInsideSendsOneExitAndNothingAfter) {
    InsideFixture f;
    ASSERT_EQ(f.zoneLog().count("TriggerEnter Bus"), 1);
    EXPECT_GE(f.zoneLog().count("TriggerStay Bus"), 1);
    f.bus->setActive(false);
    EXPECT_EQ(f.zoneLog().lines.back(), "TriggerExit Bus") << "the exit comes at once, while the bus still exists";
    size_t n = f.zoneLog().lines.size();
    f.app.step(10);
    EXPECT_EQ(f.zoneLog().lines.size(), n);
    // Shown again inside: a fresh enter.
    f.bus->setActive(true);
    f.app.step(3);
    // The second enter belongs to a new pair. The exit count stays at 1, since the bus is still
    // inside.
    EXPECT_EQ(f.zoneLog().count("TriggerEnter Bus"), 2);
    EXPECT_EQ(f.zoneLog().count("TriggerExit Bus"), 1);
}

TEST(Contacts, DestroyingWhileInsideSendsAnExit) {
    InsideFixture f;
    // Unlike hiding, this is queued until the end of the frame, so the exit is looked for only
    // after the step.
    f.app.engine().destroy(f.bus);
    f.app.step();
    EXPECT_EQ(f.zoneLog().count("TriggerExit Bus"), 1);
    f.app.step(5);
    EXPECT_EQ(f.zoneLog().lines.back(), "TriggerExit Bus");
}

TEST(Contacts, DisablingTheColliderSendsAnExit) {
    InsideFixture f;
    // No step follows: the exit is sent from within setEnabled, even though the bus itself is
    // still active.
    f.bus->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(f.zoneLog().count("TriggerExit Bus"), 1);
}

// The end of a level: the trigger's handler freezes the bus that drove in; it stays inside.
TEST(Contacts, FreezingInAHandlerKeepsThePairAndStopsTheBody) {
    HeadlessApp app;
    SceneObject *zone = nullptr, *bus = nullptr;
    app.loadBuilt("Freeze", [&](Scene& s) {
        zone = makeBox(s, "Zone", 0, {Kind::Static, true});
        zone->getComponent<BoxCollider>()->size = {3, 3, 3};
        bus = makeBox(s, "Bus", -4, {Kind::Dynamic, false});
    });
    auto* body = bus->getComponent<RigidBody>();
    // The bus touches the zone when the centres are 1.5 + 0.5 = 2 apart. From x = -4 at 5 units a
    // second that takes 0.4 s, about 24 frames, and leaves some 36 of the 60 for stays.
    body->setVelocity({5, 0, 0});
    // Changes the kind of body while contacts are still being handed out. The pair must survive
    // this: an engine that took the body out and put it back could send a false exit and a second
    // enter.
    zone->getComponent<ContactLog>()->onEnterTrigger = [](Collider& o) { o.attachedRigidbody()->setKinematic(true); };
    app.step(60);
    auto& log = *zone->getComponent<ContactLog>();
    EXPECT_EQ(log.count("TriggerEnter Bus"), 1);
    EXPECT_EQ(log.count("TriggerExit Bus"), 0);
    EXPECT_GE(log.count("TriggerStay Bus"), 20) << "a kinematic body still pairs with a static trigger";
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->velocity(), Vector3{});
    float x = bus->transform().position().x;
    // Frozen on touching, the bus stands near x = -2. Had it coasted on, it would be well past -1
    // by now.
    EXPECT_LT(x, -1.0f);
    app.step(30);
    EXPECT_FLOAT_EQ(bus->transform().position().x, x);
    // Released again it moves on under its own velocity.
    body->setKinematic(false);
    // Freezing left the velocity at zero, so it has to be given again. From about -2 the bus is
    // clear of the zone at x = 2, after 0.8 s or 48 frames.
    body->setVelocity({5, 0, 0});
    app.step(60);
    EXPECT_EQ(log.count("TriggerExit Bus"), 1);
}

TEST(Contacts, DestroyingInAHandlerIsSafe) {
    HeadlessApp app;
    SceneObject *zone = nullptr, *coin = nullptr, *zone2 = nullptr;
    app.loadBuilt("Coins", [&](Scene& s) {
        // The bus touches two zones at once; the first handler destroys the bus outright.
        zone = makeBox(s, "Zone", 0, {Kind::Static, true});
        zone2 = makeBox(s, "Zone2", 0.5f, {Kind::Static, true});
        coin = makeBox(s, "Bus", 0, {Kind::Kinematic, false});
    });
    Engine& e = app.engine();
    // destroyImmediate does not wait for the end of the frame, so the bus is already gone when
    // dispatch comes to the next pair.
    auto grab = [&e](Collider& o) { e.destroyImmediate(&o.gameObject()); };
    zone->getComponent<ContactLog>()->onEnterTrigger = grab;
    // Both zones get the same handler because the test does not rely on which is reported first;
    // for the same reason the enters are added up below.
    zone2->getComponent<ContactLog>()->onEnterTrigger = grab;
    // Taken while the bus is alive. After the steps the plain pointer coin must not be used,
    // whereas the handle can still be asked.
    Ref<SceneObject> gone(coin);
    app.step(5);
    EXPECT_FALSE(gone);
    int enters = zone->getComponent<ContactLog>()->count("TriggerEnter Bus") +
                 zone2->getComponent<ContactLog>()->count("TriggerEnter Bus");
    EXPECT_EQ(enters, 1) << "the second zone's enter refers to a destroyed object and is dropped";
    // Both pairs must be forgotten, including the one whose enter was dropped; a leftover would
    // refer to the destroyed bus.
    EXPECT_EQ(app.engine().system<PhysicsSystem>()->touchingPairs(), 0u);
}

TEST(Contacts, MessagesGoToTheColliderAndToItsBody) {
    HeadlessApp app;
    SceneObject *zone = nullptr, *bus = nullptr, *nose = nullptr;
    app.loadBuilt("Child", [&](Scene& s) {
        zone = makeBox(s, "Zone", 0, {Kind::Static, true});
        bus = s.createObject("Bus");
        bus->transform().setPosition({0, 0, 0});
        // The body sits on Bus and the only collider on its child Nose, so a message for Bus can
        // reach it only by way of the body that Nose belongs to.
        auto* b = bus->addComponent<RigidBody>();
        b->kinematic = true;
        bus->addComponent<ContactLog>();
        nose = s.createObject("Nose", bus);
        nose->transform().setLocalPosition({0, 0, 0.2f});
        nose->addComponent<SphereCollider>()->radius = 0.3f;
        nose->addComponent<ContactLog>();
    });
    app.step(3);
    EXPECT_EQ(bus->getComponent<ContactLog>()->count("TriggerEnter Zone"), 1);
    EXPECT_EQ(nose->getComponent<ContactLog>()->count("TriggerEnter Zone"), 1);
    EXPECT_EQ(zone->getComponent<ContactLog>()->count("TriggerEnter Nose"), 1) << "the other side sees the collider";
}

TEST(Contacts, CollisionCarriesTheOtherSideAndTheImpact) {
    HeadlessApp app;
    SceneObject *wall = nullptr, *bus = nullptr;
    app.loadBuilt("Wall", [&](Scene& s) {
        wall = makeBox(s, "Wall", 0, {Kind::Static, false});
        bus = makeBox(s, "Bus", -3, {Kind::Dynamic, false});
    });
    // From x = -3 to the touch at x = -1 takes 2 / 6 of a second, about 20 frames, so the impact
    // falls well inside the 60.
    bus->getComponent<RigidBody>()->setVelocity({6, 0, 0});
    app.step(60);
    auto& log = *bus->getComponent<ContactLog>();
    ASSERT_EQ(log.count("CollisionEnter Wall"), 1);
    const Collision& c = log.lastCollision;
    EXPECT_EQ(c.gameObject, wall);
    // The wall is a collider without a RigidBody, so there is no body to report on the other side.
    EXPECT_EQ(c.rigidbody, nullptr);
    // This is the speed at the moment of impact. The bus has been stopped since, so reading its
    // velocity now would not give it.
    EXPECT_NEAR(c.relativeVelocity.magnitude(), 6.0f, 0.5f);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contact().normal.x, -1.0f, 0.05f) << "the normal points from the wall to the bus";
    // The wall is one unit wide around 0, so its near face is at x = -0.5. The bus should come to
    // rest with its centre half a unit further out, at -1, and the check below allows it to sink
    // in by 0.1.
    EXPECT_NEAR(c.contact().point.x, -0.5f, 0.05f);
    EXPECT_LT(bus->transform().position().x, -0.9f) << "the wall stopped it";
    EXPECT_EQ(wall->getComponent<ContactLog>()->count("CollisionEnter Bus"), 1);
}

TEST(Contacts, NothingStepsWhileTimeStandsStill) {
    HeadlessApp app;
    SceneObject* ball = nullptr;
    app.loadBuilt("Pause", [&](Scene& s) {
        ball = s.createObject("Ball");
        ball->transform().setPosition({0, 10, 0});
        ball->addComponent<SphereCollider>();
        ball->addComponent<RigidBody>();
    });
    app.step(10);
    float y = ball->transform().position().y;
    // Shows that the ball really was falling; otherwise standing still at time scale 0 would prove
    // nothing.
    EXPECT_LT(y, 10.0f);
    app.engine().time().timeScale = 0;
    app.step(30);
    // Compared exactly, since not even one small step may run while time is stopped.
    EXPECT_EQ(ball->transform().position().y, y);
    app.engine().time().timeScale = 1;
    app.step(5);
    EXPECT_LT(ball->transform().position().y, y);
}

TEST(Contacts, FallingBodyRestsOnTheGroundWithoutSinking) {
    HeadlessApp app;
    SceneObject* box = nullptr;
    app.loadBuilt("Rest", [&](Scene& s) {
        SceneObject* ground = s.createObject("Ground");
        // The ground is 1 thick and centred at -0.5, so its top is at y = 0 and a unit crate at
        // rest has its centre at 0.5.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->size = {50, 1, 50};
        box = s.createObject("Crate");
        box->transform().setPosition({0, 3, 0});
        box->addComponent<BoxCollider>();
        box->addComponent<RigidBody>()->mass = 50;
    });
    // The fall of 2.5 units takes well under a second at ordinary gravity; the remaining time lets
    // the crate settle before its height and speed are checked.
    app.run(3.0);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(box->getComponent<RigidBody>()->velocity().magnitude(), 0.05f);
}

TEST(Contacts, ANewSceneHasAFreshWorld) {
    HeadlessApp app;
    app.loadBuilt("First", [](Scene& s) { s.createObject("Block")->addComponent<BoxCollider>(); });
    auto* phys = app.engine().system<PhysicsSystem>();
    RaycastHit hit;
    // The ray runs from y = 5 down to y = -5, straight through the block at the origin. The same
    // ray must miss after the second load, which shows that the first scene's collider has left
    // the physics world.
    EXPECT_TRUE(phys->raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    app.loadBuilt("Second", [](Scene&) {});
    EXPECT_FALSE(phys->raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
}

}  // namespace
