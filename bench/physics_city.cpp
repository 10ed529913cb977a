// A synthetic city: 400 static buildings on a ground slab, 30 coin triggers on the roads, 40
// kinematic traffic cars driving up and down the roads, one bus driving and turning, and 120 ray
// casts a frame (three ahead of each car, as traffic braking does). One frame = the cars moved,
// the bus's controller step, one physics step with its contact dispatch, and the rays.
//
// The same world is also built on Bullet directly (plain shapes, Bullet's own ray test, a manifold
// walk for the touching pairs, the bus as four spring rays on a compound body), and the program
// prints our layer's time over Bullet's.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "packages/vehicle/BusController.h"

namespace pv {
namespace {

// Builds the same city twice, once through the engine and once on Bullet alone, and times one
// step() of each. The layout functions depend only on an index and a frame number, so both builds
// place buildings, coins and cars alike. Each constructor builds its world and takes 50 steps; the
// benchmark bodies then call step() in the timed loop and report averages from its running totals.
// RatioReporter collects each case's best CPU time, and main prints the ratio.
constexpr int kGrid = 20;          // 20 x 20 buildings
constexpr float kPitch = 24.0f;    // m from one block to the next; roads run between them
constexpr int kCars = 40;
constexpr int kCoins = 30;
constexpr int kRaysPerCar = 3;
constexpr float kStep = 0.02f;

// Road lines lie midway between block centres: roadLine(0) is -228, between blockCentre(0) = -240
// and blockCentre(1) = -216. With buildings 14 m wide, the nearest wall is 5 m away.
float roadLine(int i) { return (float(i) - kGrid / 2) * kPitch + kPitch / 2; }
float blockCentre(int i) { return (float(i) - kGrid / 2) * kPitch; }
float buildingHeight(int x, int z) { return 10.0f + float((x * 7 + z * 13) % 5) * 5.0f; }

// Car k drives along road line (k % 20) in x (even k) or z (odd k), back and forth.
Vector3 carPosition(int k, int frame) {
    float line = roadLine(k % kGrid);
    // The span is 216 m. Dividing by it inside the sine and multiplying by it outside makes the
    // top speed 10 m/s, or 0.2 m a frame, whatever the span. Adding k shifts the phase, so cars k
    // and k + 20, which share a road, run out of step.
    float span = kGrid * kPitch * 0.45f;
    float s = std::sin(float(frame) * kStep * 10.0f / span + float(k)) * span;
    return k % 2 == 0 ? Vector3{s, 0.8f, line} : Vector3{line, 0.8f, s};
}
Vector3 carHeading(int k, int frame) {
    Vector3 d = carPosition(k, frame + 1) - carPosition(k, frame);
    // Two equal positions leave no direction to normalise, so forward stands in.
    return d.sqrMagnitude() > 0 ? d.normalized() : Vector3::forward();
}

class CoinCounter : public Component {
public:
    // Enter and exit both count, so one car passing through a coin adds 2.
    int hits = 0;
    void onTriggerEnter(Collider&) override { ++hits; }
    void onTriggerExit(Collider&) override { ++hits; }
};

// ---- our layer ------------------------------------------------------------------------------

struct OurCity {
    Engine engine{EngineOptions{"", false}};
    PhysicsSystem* phys = nullptr;
    std::vector<SceneObject*> cars;
    std::vector<CoinCounter*> coins;
    BusController* bus = nullptr;
    int frame = 0;
    int hits = 0;

    OurCity() {
        // The builder captures this and fills cars, coins and bus. step() uses them unchecked, so
        // the builder has to have run before the first step.
        SceneManager::registerBuilder("City", [this](Scene& s) {
            SceneObject* ground = s.createObject("Ground");
            ground->transform().setPosition({0, -0.5f, 0});
            ground->addComponent<BoxCollider>()->size = {kGrid * kPitch + 100, 1, kGrid * kPitch + 100};
            for (int x = 0; x < kGrid; ++x)
                for (int z = 0; z < kGrid; ++z) {
                    if (x * kGrid + z == 0) continue;  // 399 buildings and the ground: 400 static boxes
                    SceneObject* b = s.createObject("Building");
                    float h = buildingHeight(x, z);
                    b->transform().setPosition({blockCentre(x), h / 2, blockCentre(z)});
                    b->addComponent<BoxCollider>()->size = {14, h, 14};
                }
            for (int i = 0; i < kCoins; ++i) {
                SceneObject* c = s.createObject("Coin");
                // Coins sit on the roads that run in z, so among the cars only the odd ones can
                // meet them: coin 3 is at x = -156, z = -216, on car 3's road.
                c->transform().setPosition({roadLine(i % kGrid), 1, blockCentre((i * 7) % kGrid)});
                auto* box = c->addComponent<BoxCollider>();
                box->isTrigger = true;
                box->size = {3, 2, 3};
                coins.push_back(c->addComponent<CoinCounter>());
            }
            for (int k = 0; k < kCars; ++k) {
                SceneObject* car = s.createObject("Car");
                car->transform().setPosition(carPosition(k, 0));
                car->addComponent<RigidBody>()->kinematic = true;
                car->addComponent<BoxCollider>()->size = {1.8f, 1.5f, 4.5f};
                cars.push_back(car);
            }
            SceneObject* b = s.createObject("Bus");
            b->transform().setPosition({roadLine(3), 0, roadLine(5)});
            bus = b->addComponent<BusController>();
        });
        engine.scenes().setBuildList({"City"});
        engine.scenes().loadScene("City");
        engine.time().timeScale = 0;  // frames below are stepped by hand
        engine.frame(0.0);
        phys = engine.system<PhysicsSystem>();
        for (int i = 0; i < 50; ++i) step();  // settle and get going
    }

    void step() {
        for (int k = 0; k < kCars; ++k) {
            Transform& t = cars[size_t(k)]->transform();
            t.setPositionAndRotation(carPosition(k, frame), Quaternion::lookRotation(carHeading(k, frame)));
        }
        // The controller runs before the physics step so that its effect falls in the same frame.
        // The steering swings through a full cycle in about 628 frames.
        bus->setInput({.steer = std::sin(float(frame) * 0.01f) * 0.4f, .throttle = 0.6f});
        bus->physicsUpdate();
        phys->step(kStep);
        RaycastHit hit;
        for (int k = 0; k < kCars; ++k) {
            const Transform& t = cars[size_t(k)]->transform();
            Vector3 f = t.forward(), r = t.right();
            for (int j = 0; j < kRaysPerCar; ++j) {
                // The origin is 2.4 m ahead of the car's centre, 0.15 m beyond its 2.25 m half
                // length, so a ray starts outside its own car. j = 0, 1, 2 gives offsets of -0.8,
                // 0 and 0.8 m, within the 0.9 m half width.
                Vector3 from = t.position() + f * 2.4f + r * (float(j - 1) * 0.8f);
                if (phys->raycast(from, f, 15.0f, hit)) ++hits;
            }
        }
        ++frame;
    }
};

// ---- Bullet directly -------------------------------------------------------------------------

struct RawCity {
    // Members are destroyed in reverse order: the objects, then the shapes they point to, then the
    // world, and last the parts the world points to. Keep this order when adding members.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> cars;
    btRigidBody* bus = nullptr;
    int frame = 0;
    int hits = 0;
    size_t touching = 0;
    // Groups as our layer uses them, so kinematic cars meet the coin triggers.
    enum { Static = 1, Kinematic = 2, Dynamic = 4, Trigger = 8 };

    btCollisionShape* keep(btCollisionShape* s) {
        shapes.emplace_back(s);
        return s;
    }
    void addStatic(btCollisionShape* s, btVector3 at, bool trigger) {
        auto* o = new btCollisionObject();
        o->setCollisionShape(s);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // The world refreshes bounding boxes of active objects only, since the constructor turns
        // off setForceUpdateAllAabbs. These objects never move, so sleeping saves that work and
        // their boxes stay right.
        o->setActivationState(ISLAND_SLEEPING);
        objects.emplace_back(o);
        // Bullet makes a pair only if each side's mask holds the other's group. A trigger and a
        // car accept each other; a building accepts only Dynamic, so cars make no pairs with
        // buildings.
        if (trigger) world.addCollisionObject(o, Trigger, Kinematic | Dynamic);
        else world.addCollisionObject(o, Static, Dynamic);
    }

    RawCity() {
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        // btBoxShape takes half extents where the engine's collider takes full sizes, so a 14 m
        // building becomes 7 below and a 4.5 m car 2.25.
        addStatic(keep(new btBoxShape(btVector3(kGrid * kPitch + 100, 1, kGrid * kPitch + 100) * 0.5f)), {0, -0.5f, 0}, false);
        for (int x = 0; x < kGrid; ++x)
            for (int z = 0; z < kGrid; ++z) {
                if (x * kGrid + z == 0) continue;
                float h = buildingHeight(x, z);
                addStatic(keep(new btBoxShape(btVector3(7, h / 2, 7))), {blockCentre(x), h / 2, blockCentre(z)}, false);
            }
        btCollisionShape* coin = keep(new btBoxShape(btVector3(1.5f, 1, 1.5f)));
        for (int i = 0; i < kCoins; ++i) addStatic(coin, {roadLine(i % kGrid), 1, blockCentre((i * 7) % kGrid)}, true);
        btCollisionShape* carShape = keep(new btBoxShape(btVector3(0.9f, 0.75f, 2.25f)));
        for (int k = 0; k < kCars; ++k) {
            btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, carShape);
            Vector3 p = carPosition(k, 0);
            ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            auto* rb = new btRigidBody(ci);
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Keeps the car active, so its bounding box follows it each step and its pairs with
            // sleeping coins are still tested; Bullet skips a pair when both sides are inactive.
            rb->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(rb, Kinematic, Dynamic | Trigger);
            objects.emplace_back(rb);
            cars.push_back(rb);
        }
        // The bus: a box above its ground clearance around a low centre of mass.
        auto* comp = static_cast<btCompoundShape*>(keep(new btCompoundShape()));
        comp->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.1f, 0)),
                            keep(new btBoxShape(btVector3(1.25f, 1.3f, 6))));
        btVector3 inertia;
        comp->calculateLocalInertia(12000, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(12000, nullptr, comp, inertia);
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(roadLine(3), 0.55f, roadLine(5)));
        bus = new btRigidBody(ci);
        bus->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bus, Dynamic, Static | Kinematic | Dynamic | Trigger);
        objects.emplace_back(bus);
        for (int i = 0; i < 50; ++i) step();
    }
    ~RawCity() {
        // The world still lists these objects, and they are freed before it, so they have to be
        // taken out first. upcast returns null for plain collision objects, which tells the two
        // kinds apart.
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get())) world.removeRigidBody(rb);
            else world.removeCollisionObject(o.get());
        }
    }

    // Bullet's closest-hit ray callback, told to pass through triggers.
    struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        // Looks at the object's group alone. The base class would also want the ray's default
        // group, 1, in the object's mask; a building's mask is only Dynamic (4) and a car's is 12,
        // so rays would miss both.
        bool needsCollision(btBroadphaseProxy* p) const override { return !(p->m_collisionFilterGroup & Trigger); }
    };

    void step() {
        for (int k = 0; k < kCars; ++k) {
            Vector3 p = carPosition(k, frame);
            Quaternion q = Quaternion::lookRotation(carHeading(k, frame));
            cars[size_t(k)]->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
        }
        // Four spring rays and a push, about what a raw ray-cast vehicle does each step.
        const btTransform& bt = bus->getWorldTransform();
        btVector3 up = bt.getBasis().getColumn(1), fwd = bt.getBasis().getColumn(2);
        for (int w = 0; w < 4; ++w) {
            btVector3 mount = bt * btVector3(w % 2 ? 1.05f : -1.05f, 0.13f, w < 2 ? 2.95f : -2.95f);
            SolidRay cb(mount, mount - up * 0.8f);
            world.rayTest(mount, mount - up * 0.8f, cb);
            if (cb.hasHit()) {
                // Turns the hit fraction into metres of spring squeezed. At the starting height
                // the mount is 0.68 m up, so the fraction is 0.85, the compression 0.12 m and the
                // force 29400 N. Four wheels give 117600 N against a weight of 12000 * 9.81 =
                // 117720 N.
                btScalar compression = 0.8f * (1 - cb.m_closestHitFraction);
                bus->applyForce(up * std::min<btScalar>(245000 * compression, 160000), cb.m_hitPointWorld - bus->getCenterOfMassPosition());
            }
        }
        bus->applyCentralForce(fwd * 8000);
        // With maxSubSteps 0 Bullet takes exactly one step of the given length and carries no time
        // over. It clears the applied forces afterwards, which is why they are added again each
        // frame.
        world.stepSimulation(kStep, 0, kStep);
        touching = 0;
        // Overlapping bounding boxes are enough for a manifold to exist, so only those with a
        // contact point count as touching.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) ++touching;
        for (int k = 0; k < kCars; ++k) {
            const btTransform& t = cars[size_t(k)]->getWorldTransform();
            btVector3 f = t.getBasis().getColumn(2), r = t.getBasis().getColumn(0);
            for (int j = 0; j < kRaysPerCar; ++j) {
                btVector3 from = t.getOrigin() + f * 2.4f + r * (float(j - 1) * 0.8f);
                SolidRay cb(from, from + f * 15.0f);
                world.rayTest(from, from + f * 15.0f, cb);
                if (cb.hasHit()) ++hits;
            }
        }
        ++frame;
    }
};

void BM_OurLayerFrame(benchmark::State& state) {
    OurCity city;
    for (auto _ : state) city.step();
    // Both totals include the 50 steps taken in the constructor, so the quotient averages over
    // every step.
    state.counters["ray_hits_per_frame"] = double(city.hits) / double(city.frame);
    state.counters["touching_pairs"] = double(city.phys->touchingPairs());
    int events = 0;
    for (auto* c : city.coins) events += c->hits;
    state.counters["coin_events_per_frame"] = double(events) / double(city.frame);
}

void BM_RawBulletFrame(benchmark::State& state) {
    RawCity city;
    for (auto _ : state) city.step();
    state.counters["ray_hits_per_frame"] = double(city.hits) / double(city.frame);
    state.counters["touching_pairs"] = double(city.touching);
}

// The reporter keeps times in each case's own unit, and main prints them as us, so both cases must
// stay in microseconds.
BENCHMARK(BM_OurLayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBulletFrame)->Unit(benchmark::kMicrosecond);

// Keeps each case's time per iteration (the least over repetitions) to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Leaves out aggregate rows such as the mean, and runs without iterations.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            std::string name = r.run_name.function_name;
            double t = r.GetAdjustedCPUTime();  // CPU time: the machine is shared
            auto it = best.find(name);
            // Repetitions of 620, 600 and 640 leave 600.
            if (it == best.end() || t < it->second) best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace pv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    pv::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys have to match the benchmark function names. A --benchmark_filter can leave one case
    // out, and then no ratio is printed.
    auto ours = reporter.best.find("BM_OurLayerFrame"), raw = reporter.best.find("BM_RawBulletFrame");
    if (ours != reporter.best.end() && raw != reporter.best.end() && raw->second > 0)
        std::printf("our layer / Bullet directly: %.2f (%.1f us vs %.1f us of CPU a frame; target < 1.25 and < 500 us)\n",
                    ours->second / raw->second, ours->second, raw->second);
    benchmark::Shutdown();
    return 0;
}
