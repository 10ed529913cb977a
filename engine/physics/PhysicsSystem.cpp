/*
 * Keeps Bullet's world in line with the engine's colliders and rigid bodies, steps it, and reports
 * touches and ray hits back in engine terms. Registering or removing a component marks records
 * dirty, and flush later turns those marks into Bullet objects: a body's solid colliders share one
 * compound, while static colliders and triggers get objects of their own. A step flushes, pushes
 * script changes in, simulates, writes dynamic poses back, then collects contacts and dispatches
 * events. Transform version numbers tell script moves from the system's own writes. Ray casts
 * flush first too, so they need no step after a collider is added.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PairDiff.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSystem.h"

namespace pv {

using namespace physics;

namespace {

[[maybe_unused]] const bool physicsSystemRegistered =
    registerEngineSystem("physics", [](Engine& e) { return std::make_unique<PhysicsSystem>(e); });

// A manifold point closer than this counts as touching (Bullet keeps points a little apart).
constexpr btScalar kTouchDistance = 0.01f;
constexpr float kStaticFriction = 0.6f;

// The user pointer aims at the Owner inside a BodyRec or ColliderRec. Those records are held by
// unique_ptr, so the address stays good when the vectors that list them grow or are reordered.
Owner* ownerOf(const btCollisionObject* o) { return o ? static_cast<Owner*>(o->getUserPointer()) : nullptr; }

// The collider that a point on a Bullet object belongs to (a body's compound: by child index).
ColliderRec* colliderAt(const btCollisionObject* o, int childIndex) {
    // An object with its own collider record answers directly. For a body, the child index picks
    // the collider, which works because `colliders[i]` is compound child i; an index outside the
    // list, such as -1, falls back to the first collider, and a body without colliders gives null.
    Owner* w = ownerOf(o);
    if (!w) return nullptr;
    if (w->collider) return w->collider;
    if (!w->body || w->body->colliders.empty()) return nullptr;
    const auto& cs = w->body->colliders;
    if (childIndex >= 0 && size_t(childIndex) < cs.size()) return cs[size_t(childIndex)];
    return cs.front();
}

// World pose of a collider: its object's pose moved by the scaled centre.
btTransform colliderPose(const Collider& c) {
    const Transform& t = c.transform();
    Vector3 p = t.transformPoint(c.center);
    return btTransform(toBt(t.rotation()), toBt(p));
}

// Restarts the speed measurement from this pose, so a rebuild or a switch of mode is not read as
// motion by moveKinematic.
void resetKinematicSample(BodyRec& b, const btTransform& pose, double now) {
    b.samplePose = pose;
    b.sampleTime = now;
    b.sampleLinear.setZero();
    b.sampleAngular.setZero();
}

// Scaled here because bodyPose adds the offset with rotation alone, without the transform's scale.
Vector3 scaledCom(const RigidBody& b) { return Vector3::scale(b.centerOfMass, b.transform().lossyScale()); }

// Bullet puts a rigid body's origin at its centre of mass, so this pose is the transform's
// position shifted by the rotated centre. The write-back in step undoes the same shift.
btTransform bodyPose(const RigidBody& b, Vector3 comLocal) {
    const Transform& t = b.transform();
    Quaternion r = t.rotation();
    return btTransform(toBt(r), toBt(t.position() + r * comLocal));
}

// Broadphase filter: the group masks, and never a body against its own triggers.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Installing a filter callback replaces Bullet's own mask test, so both directions of it
        // have to be repeated here.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        Owner* a = ownerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        Owner* b = ownerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Relies on rebuildFree copying the body into a trigger's owner record. Static colliders
        // have a null body there, so two of them are not taken for parts of one body.
        if (a && b && a->body && a->body == b->body) return false;
        return true;
    }
};

// Ray casts. Bullet's convex ray test is iterative and misses by centimetres to decimetres on
// large boxes (a 2 km ground slab), which no wheel can ride on; boxes and spheres are therefore
// solved exactly here, the other shapes by Bullet. The broadphase finds the candidates.
struct RayQuery {
    btVector3 from, dir;  // dir is unit length
    btScalar length;
};

struct ShapeHit {
    btScalar t = 0;  // distance along the ray
    btVector3 normal{0, 1, 0};
    int child = -1;
};

// Slab test in the box's own space: for each axis, find where the ray enters and leaves the two
// faces, and keep the latest entry and the earliest exit. For half extents of 1 at the origin and
// a ray from (0,5,0) straight down, y gives 6 and 4, swapped to enter at 4 and leave at 6, so t is
// 4 and the normal points up.
bool rayBox(const RayQuery& q, const btBoxShape& box, const btTransform& tr, btScalar best, ShapeHit& out) {
    btVector3 half = box.getHalfExtentsWithMargin();
    btTransform inv = tr.inverse();
    btVector3 o = inv * q.from;
    btVector3 d = inv.getBasis() * q.dir;
    // Starting `tmax` at the best distance so far makes the slab test reject a box that lies
    // behind an earlier hit.
    btScalar tmin = 0, tmax = best;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero. It either runs outside
        // the slab, which is a miss, or inside it, which puts no limit on t.
        if (std::fabs(d[i]) < btScalar(1e-9)) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        btScalar inv_d = 1 / d[i];
        btScalar t0 = (-half[i] - o[i]) * inv_d, t1 = (half[i] - o[i]) * inv_d;
        btScalar s = -1;
        // A ray going down the axis meets the positive face first. The swap keeps t0 as the entry,
        // and the sign turns the normal to that positive face.
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > tmin) {
            tmin = t0;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // the ray starts inside: no hit, as from inside any solid
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    out.t = tmin;
    out.normal = tr.getBasis() * n;
    return true;
}

// Solves the quadratic for a unit direction and takes the nearer root. For radius 1 at the origin
// and a ray from (0,5,0) straight down, b is -5, c is 24 and the discriminant is 1, so t is 5 - 1
// = 4 and the normal is (0,1,0).
bool raySphere(const RayQuery& q, btScalar radius, const btTransform& tr, btScalar best, ShapeHit& out) {
    btVector3 oc = q.from - tr.getOrigin();
    btScalar b = oc.dot(q.dir);
    btScalar c = oc.length2() - radius * radius;
    if (c <= 0) return false;  // inside
    btScalar disc = b * b - c;
    if (disc < 0) return false;
    btScalar t = -b - std::sqrt(disc);
    if (t < 0 || t > best) return false;
    out.t = t;
    out.normal = (oc + q.dir * t).normalized();
    return true;
}

// Tests one shape and fills `out` only with a hit no farther than `best`. Compounds recurse with
// each child's transform multiplied onto the parent's.
bool rayShape(const RayQuery& q, btCollisionObject* obj, const btCollisionShape* shape, const btTransform& tr,
              btScalar best, ShapeHit& out) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: return rayBox(q, *static_cast<const btBoxShape*>(shape), tr, best, out);
        case SPHERE_SHAPE_PROXYTYPE:
            return raySphere(q, static_cast<const btSphereShape*>(shape)->getRadius(), tr, best, out);
        case COMPOUND_SHAPE_PROXYTYPE: {
            auto* comp = static_cast<const btCompoundShape*>(shape);
            bool any = false;
            for (int i = 0; i < comp->getNumChildShapes(); ++i) {
                ShapeHit h;
                if (rayShape(q, obj, comp->getChildShape(i), tr * comp->getChildTransform(i), best, h)) {
                    // Narrowing `best` makes the children that follow compete with this hit, so
                    // the nearest one is left at the end.
                    best = h.t;
                    out = h;
                    // Written after the copy, so with nested compounds the index of the outermost
                    // child wins. colliderAt needs that one, since it matches the body's collider
                    // list.
                    out.child = i;
                    any = true;
                }
            }
            return any;
        }
        case EMPTY_SHAPE_PROXYTYPE: return false;
        default: {
            // The ray handed to Bullet ends at `best`, so its hit fraction is a share of `best`
            // and not of the full ray: a fraction of 0.25 with `best` at 8 is a distance of 2.
            btTransform a(btQuaternion::getIdentity(), q.from), b(btQuaternion::getIdentity(), q.from + q.dir * best);
            btCollisionWorld::ClosestRayResultCallback cb(a.getOrigin(), b.getOrigin());
            btCollisionWorld::rayTestSingle(a, b, obj, shape, tr, cb);
            if (!cb.hasHit()) return false;
            out.t = cb.m_closestHitFraction * best;
            out.normal = cb.m_hitNormalWorld;
            return true;
        }
    }
}

// Receives the candidates whose bounds the broadphase ray crosses and keeps the nearest accepted
// hit. The constructor fills the inverse direction, signs and length that Bullet's bounds test
// reads.
struct RayCallback : btBroadphaseRayCallback {
    RayCallback(const RayQuery& q, uint32_t layers, const BodyRec* ignore) : q(q), layers(layers), ignore(ignore) {
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = q.dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / q.dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = q.length;
    }
    RayQuery q;
    uint32_t layers;
    const BodyRec* ignore;
    ColliderRec* hitCollider = nullptr;
    ShapeHit best;

    bool layerOk(const ColliderRec* c) const {
        int layer = c->collider->gameObject().layer;
        // A layer outside 0 to 31 has no bit in the mask and passes; testing it first also keeps
        // the shift within the 32-bit width. Layer 3 passes when the mask contains 8.
        return layer < 0 || layer > 31 || ((layers >> layer) & 1u);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & GSolid)) return true;  // triggers never stop a ray
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Owner* w = ownerOf(obj);
        // `w->body` is set for a body's triggers as well as for the body itself, so one comparison
        // leaves out the whole vehicle or character that casts the ray.
        if (!w || (ignore && w->body == ignore)) return true;
        // An object with a single collider can be ruled out by layer before the costly shape test.
        // A compound can't, because its children may be on different layers.
        if (w->collider && !layerOk(w->collider)) return true;
        ShapeHit h;
        if (!rayShape(q, obj, obj->getCollisionShape(), obj->getWorldTransform(), m_lambda_max, h)) return true;
        ColliderRec* c = w->collider ? w->collider : colliderAt(obj, h.child);
        if (!c || !layerOk(c)) return true;  // a compound child on a masked layer (its siblings may still count)
        best = h;
        hitCollider = c;
        m_lambda_max = h.t;  // only nearer things matter from here on
        return true;
    }
};

// The order is used as an index by opName, so the names there must be kept in step with it.
enum class EventKind : uint8_t { Enter, Stay, Exit };

}  // namespace

SceneObject* RaycastHit::gameObject() const { return transform ? transform->owner() : nullptr; }

// Bullet's pools of contact manifolds and pair algorithms, made and touched up front: its default
// of 4,096 each is 4.4 MB resident, far more than a scene touches at once. Past the pool
// Bullet takes more from the heap, the same contacts.
static btDefaultCollisionConstructionInfo bulletPoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct PhysicsSystem::Impl {
    btDefaultCollisionConfiguration config{bulletPoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Holds plain pointers to the four Bullet objects declared above it. Members are destroyed in
    // reverse order, so the world has to stay below them.
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilter filter;

    // Order in these two vectors is not stable: removal moves the last record into the gap, and
    // each record's `slot` holds its current index.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    // Dynamic bodies whose drawn pose is blended between steps, by their object. rebuildBody and
    // kinematicChanged are the places that enter a body here.
    std::unordered_map<const SceneObject*, BodyRec*> interpolated;
    std::vector<btCollisionShape*> graveyard;  // shapes a compound may still name until the next rebuild
    // Colliders and bodies draw from the same counter. It stays within 32 bits so that two serials
    // fit in one pair key.
    uint32_t nextSerial = 1;
    bool structureDirty = true;   // colliders or bodies came or went: who belongs to whom may change
    bool rebuildPending = false;  // some record is marked for a rebuild
    // Set between sceneUnloading and sceneLoaded. Meanwhile removed colliders queue no exits and
    // run no handlers.
    bool unloading = false;

    // Touching pairs, sorted by key; the lower serial first.
    struct Pair {
        // The lower serial fills the high 32 bits and the higher one the low bits, so serials 3
        // and 7 give (3 << 32) | 7 whichever body Bullet lists first.
        uint64_t key;
        ColliderRec* a;
        ColliderRec* b;
        bool trigger;
        size_t firstHit = 0, endHit = 0;  // its manifolds in `hits`, for the step that found it
    };
    struct Hit {
        uint64_t key;
        ColliderRec* a;
        ColliderRec* b;
        // Belongs to Bullet and may be recycled by a later step, so it is read only within the
        // collectContacts call that stored it.
        const btPersistentManifold* manifold;
        // Tells which way Bullet's normal runs, since sorting by serial may have swapped the two
        // sides.
        bool aIsBody0;
    };
    std::vector<Pair> touching, current;
    std::vector<Hit> hits;

    struct Event {
        EventKind kind;
        bool trigger;
        // Weak handles rather than pointers, because a handler run for an earlier event may have
        // destroyed either collider.
        Ref<Collider> a, b;
        const Collider* gone = nullptr;  // exit of a collider leaving physics: only the other side hears it
        Vector3 velA, velB;
        uint32_t firstContact = 0, contactCount = 0;  // in `contacts`, seen from a
    };
    std::vector<Event> events;
    std::vector<ContactPoint> contacts;
    // True while handlers run, so that a removal made by a handler adds to the queue instead of
    // starting a second dispatch over the same scratch object.
    bool dispatching = false;
    // Reused for each side of each collision event. Handlers receive a reference to it, so its
    // contents hold only until the next side is prepared.
    Collision scratch;

    Impl() { makeWorld(); }

    void makeWorld() {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        world->getPairCache()->setOverlapFilterCallback(&filter);
        // Bullet then refreshes the bounds of active objects only. Sleeping static colliders moved
        // by scripts need the explicit updateSingleAabb in step.
        world->setForceUpdateAllAabbs(false);
    }
};

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world->setGravity(toBt(gravity_));
}

// Objects leave the world before they are deleted, and shapes go after the objects that use them.
// Components that outlive the system get a null state, so they hold no pointer to a freed record.
PhysicsSystem::~PhysicsSystem() {
    Impl& m = *impl_;
    for (auto& b : m.bodies) {
        if (b->rb) m.world->removeRigidBody(b->rb);
        delete b->rb;
        delete b->compound;
        if (RigidBody* rb = b->ref.get()) rb->state_ = nullptr;
    }
    for (auto& c : m.colliders) {
        if (c->object) m.world->removeCollisionObject(c->object);
        delete c->object;
        delete c->shape;
        if (Collider* col = c->ref.get()) col->state_ = nullptr;
    }
    for (auto* s : m.graveyard) delete s;
    m.world.reset();
}

void PhysicsSystem::setGravity(Vector3 g) {
    gravity_ = g;
    impl_->world->setGravity(toBt(g));
    // Bullet passes new world gravity to active bodies, so sleeping ones would wake with the old
    // value without this loop. Bodies with their own gravity switched off are left alone.
    for (auto& b : impl_->bodies)
        if (b->rb && !b->kinematic && b->useGravity) b->rb->setGravity(toBt(g));
}

btDiscreteDynamicsWorld* PhysicsSystem::bulletWorld() { return impl_->world.get(); }
size_t PhysicsSystem::touchingPairs() const { return impl_->touching.size(); }

// ---- registration ---------------------------------------------------------------------------

void PhysicsSystem::addCollider(Collider& c) {
    // A second registration does nothing. A new record has no Bullet object yet; the dirty flag
    // makes the next flush decide whether it joins a body or stands alone.
    if (c.state_) return;
    Impl& m = *impl_;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->ref = Ref<Collider>(&c);
    rec->serial = m.nextSerial++;
    rec->slot = m.colliders.size();
    rec->owner.collider = rec.get();
    c.state_ = rec.get();
    c.serial_ = rec->serial;
    m.colliders.push_back(std::move(rec));
    m.structureDirty = true;
}

namespace {
// Leaves the shape alone, so ensureShape can use it again when only the object has to be replaced.
void destroyFreeObject(btDiscreteDynamicsWorld& w, ColliderRec& r) {
    if (!r.object) return;
    w.removeCollisionObject(r.object);
    delete r.object;
    r.object = nullptr;
}

// Takes a compound child out at once (swap with the last child, as Bullet does) so nothing can
// touch or hit it before the body is rebuilt.
void takeOutOfCompound(BodyRec& b, ColliderRec& r) {
    int i = r.childIndex;
    r.childIndex = -1;
    // The stored index is trusted only if the list still names this record at that place.
    // Otherwise another collider's shape would be taken out.
    if (!b.compound || i < 0 || size_t(i) >= b.colliders.size() || b.colliders[size_t(i)] != &r) return;
    b.compound->removeChildShapeByIndex(i);
    // Repeats Bullet's swap in the list so that entry i is still child i. Removing A from A, B, C
    // leaves C, B in both, and C's index becomes 0.
    b.colliders[size_t(i)] = b.colliders.back();
    b.colliders[size_t(i)]->childIndex = i;
    b.colliders.pop_back();
}
}  // namespace

void PhysicsSystem::removeCollider(Collider& c) {
    auto* rec = static_cast<ColliderRec*>(c.state_);
    if (!rec) return;
    Impl& m = *impl_;
    // Whatever it touches hears an exit now, while the collider still exists.
    if (!m.unloading) {
        auto& t = m.touching;
        for (size_t i = 0; i < t.size();) {
            if (t[i].a == rec || t[i].b == rec) {
                // Passing `&c` as `gone` makes dispatchEvents call the other side alone. Both
                // velocities are left at zero, so this exit reports no relative velocity.
                m.events.push_back({EventKind::Exit, t[i].trigger, t[i].a->ref, t[i].b->ref, &c, {}, {}, 0, 0});
                t.erase(t.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    destroyFreeObject(*m.world, *rec);
    if (rec->body) {
        BodyRec& b = *rec->body;
        takeOutOfCompound(b, *rec);
        b.triggers.erase(std::remove(b.triggers.begin(), b.triggers.end(), rec), b.triggers.end());
        b.needsRebuild = true;
        m.rebuildPending = true;
        // The compound may name this shape until the body is rebuilt, so deletion waits for flush.
        // The shape of a collider without a body can go at once, since its object was destroyed
        // above.
        if (rec->shape) m.graveyard.push_back(rec->shape);
    } else {
        delete rec->shape;
    }
    rec->shape = nullptr;
    c.state_ = nullptr;
    // Copied first because the next line may free the record. If the record is itself the last
    // one, the move leaves it in place and pop_back frees it.
    size_t slot = rec->slot;
    m.colliders[slot] = std::move(m.colliders.back());
    m.colliders[slot]->slot = slot;
    m.colliders.pop_back();
    m.structureDirty = true;
    // State and lists are already consistent here, so handlers may add or remove more colliders.
    // During a running dispatch, the outer loop reaches the queued exits by itself.
    if (!m.dispatching && !m.unloading) dispatchEvents();
}

// Only makes the record and marks the structure dirty. Colliders at or below the body's object are
// attached by the next flush, so the order in which components register does not matter.
void PhysicsSystem::addBody(RigidBody& b) {
    if (b.state_) return;
    Impl& m = *impl_;
    auto rec = std::make_unique<BodyRec>();
    rec->body = &b;
    rec->ref = Ref<RigidBody>(&b);
    rec->serial = m.nextSerial++;
    rec->slot = m.bodies.size();
    rec->owner.body = rec.get();
    rec->kinematic = b.kinematic;
    b.state_ = rec.get();
    b.serial_ = rec->serial;
    m.bodies.push_back(std::move(rec));
    m.structureDirty = true;
}

void PhysicsSystem::removeBody(RigidBody& b) {
    auto* rec = static_cast<BodyRec*>(b.state_);
    if (!rec) return;
    Impl& m = *impl_;
    if (rec->rb) {
        // Keep what the body was doing for when it comes back (shown again).
        b.pendingVelocity_ = toPv(rec->rb->getLinearVelocity());
        b.pendingAngularVelocity_ = toPv(rec->rb->getAngularVelocity());
        m.world->removeRigidBody(rec->rb);
        delete rec->rb;
    }
    // A Bullet compound does not own its children, so the collider shapes survive this and can be
    // reused.
    delete rec->compound;
    // Its colliders stay registered: they become static (or join a body above) at the next flush.
    for (auto* c : rec->colliders) {
        c->body = nullptr;
        c->childIndex = -1;
        c->needsRebuild = true;
    }
    for (auto* c : rec->triggers) {
        c->body = nullptr;
        c->needsRebuild = true;
    }
    // Clears whatever the two lists did not cover, since no collider may keep a pointer to the
    // record freed below.
    for (auto& c : m.colliders)
        if (c->body == rec) c->body = nullptr;
    m.interpolated.erase(&b.gameObject());
    b.state_ = nullptr;
    size_t slot = rec->slot;
    m.bodies[slot] = std::move(m.bodies.back());
    m.bodies[slot]->slot = slot;
    m.bodies.pop_back();
    m.structureDirty = true;
}

// ---- building -------------------------------------------------------------------------------

namespace {

// The nearest body, on the collider's object or above it, that is in physics.
BodyRec* owningBody(const Collider& c) {
    // The walk starts at the collider's own object, so a body there wins over one on a parent. A
    // body that is not registered is passed over, and the search goes on upwards.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->owner()->components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->physicsState())
                return static_cast<BodyRec*>(b->physicsState());
    return nullptr;
}

// Reuses the shape while size signature, scale and dynamic use are unchanged. The last one matters
// because some colliders build a different shape for a dynamic body than for a kinematic or static
// one.
void ensureShape(ColliderRec& r, bool forDynamic) {
    Vector3 scale = r.collider->transform().lossyScale();
    uint64_t sig = r.collider->shapeSignature();
    if (r.shape && r.signature == sig && r.scale == scale && r.shapeForDynamic == forDynamic) return;
    delete r.shape;
    r.shape = r.collider->createShape(scale, forDynamic);
    r.signature = sig;
    r.scale = scale;
    r.shapeForDynamic = forDynamic;
}

}  // namespace

// Applies the pending changes, and costs two flag tests when there are none. If the structure
// changed, it first works out afresh which body owns which collider, then rebuilds the marked
// bodies, and last the colliders with an object of their own.
void PhysicsSystem::flush() {
    Impl& m = *impl_;
    if (!m.structureDirty && !m.rebuildPending) return;
    m.rebuildPending = false;
    if (m.structureDirty) {
        m.structureDirty = false;
        // The lists are rebuilt from nothing, so colliders that were moved in the hierarchy or
        // switched to triggers can't be left under their old body.
        for (auto& b : m.bodies) {
            b->colliders.clear();
            b->triggers.clear();
        }
        for (auto& up : m.colliders) {
            ColliderRec& r = *up;
            BodyRec* want = owningBody(*r.collider);
            bool trig = r.collider->isTrigger;
            if (want != r.body || trig != r.trigger) {
                // Both the body that loses the collider and the one that gains it need a new
                // compound, with new mass properties.
                if (r.body) r.body->needsRebuild = true;
                if (want) want->needsRebuild = true;
                r.needsRebuild = true;
                r.body = want;
                r.trigger = trig;
            }
            if (r.body) (r.trigger ? r.body->triggers : r.body->colliders).push_back(&r);
            // A collider inside a compound has no object to rebuild by itself, so its mark is
            // passed on to the body.
            if (r.body && !r.trigger && r.needsRebuild) r.body->needsRebuild = true;
        }
        // Compound order follows registration, so a rebuild gives the same world every run.
        for (auto& b : m.bodies)
            std::sort(b->colliders.begin(), b->colliders.end(),
                      [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
    }
    for (auto& b : m.bodies)
        if (b->needsRebuild) rebuildBody(b.get());
    for (auto& c : m.colliders)
        if (c->needsRebuild && !c->inCompound()) rebuildFree(c.get());
    // Only now is it sure that the bodies marked by removeCollider have new compounds, so nothing
    // names these shapes any longer.
    for (auto* s : m.graveyard) delete s;
    m.graveyard.clear();
}

// Replaces the Bullet body and its compound from the component's current fields. Velocity
// survives: from the old body if there was one, otherwise from the pending values removeBody saved
// or scripts set.
void PhysicsSystem::rebuildBody(BodyRec* rec) {
    Impl& m = *impl_;
    BodyRec& b = *rec;
    RigidBody& body = *b.body;
    b.needsRebuild = false;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    bool had = b.rb != nullptr;
    if (b.rb) {
        lin = b.rb->getLinearVelocity();
        ang = b.rb->getAngularVelocity();
        m.world->removeRigidBody(b.rb);
        delete b.rb;
        b.rb = nullptr;
    }
    delete b.compound;
    b.kinematic = body.kinematic;
    b.comLocal = scaledCom(body);
    b.centerOfMass = body.centerOfMass;
    btTransform pose = bodyPose(body, b.comLocal);
    // Children are placed relative to the centre of mass. Without rotation, a body at x = 10 with
    // its centre at 1 has its pose at 11, so a collider at 12 becomes a child at x = 1.
    btTransform inv = pose.inverse();
    b.compound = new btCompoundShape(true, int(b.colliders.size()));
    for (size_t i = 0; i < b.colliders.size(); ++i) {
        ColliderRec& c = *b.colliders[i];
        // A collider that stood alone until now still has its own object. Left in the world, it
        // would collide a second time beside the compound.
        destroyFreeObject(*m.world, c);
        ensureShape(c, !b.kinematic);
        c.needsRebuild = false;
        c.childIndex = int(i);
        b.compound->addChildShape(inv * colliderPose(*c.collider), c.shape);
    }
    // Built with mass 0 as a placeholder. applyMass must run before the body is added, because
    // Bullet sorts bodies into static and moving by their flags at that point.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, b.compound);
    ci.m_startWorldTransform = pose;
    ci.m_friction = body.friction;
    ci.m_restitution = body.bounciness;
    b.rb = new btRigidBody(ci);
    b.rb->setUserPointer(&b.owner);
    applyMass(&b);
    if (had && !b.kinematic) {
        b.rb->setLinearVelocity(lin);
        b.rb->setAngularVelocity(ang);
    } else if (!b.kinematic) {
        b.rb->setLinearVelocity(toBt(body.pendingVelocity_));
        b.rb->setAngularVelocity(toBt(body.pendingAngularVelocity_));
    }
    body.pendingVelocity_ = body.pendingAngularVelocity_ = Vector3{};
    int group = b.kinematic ? GKinematic : GDynamic;
    m.world->addRigidBody(b.rb, group, maskFor(group));
    applyMass(&b);  // adding resets gravity; apply ours again
    const Transform& t = body.transform();
    // With both ends of the blend equal, drawing shows the new place at once instead of sliding
    // from an old one.
    b.prevPos = b.curPos = t.position();
    b.prevRot = b.curRot = t.rotation();
    // Remembering the version lets step notice later moves made by scripts.
    b.writtenVersion = t.version();
    resetKinematicSample(b, pose, engine_.time().time);
    if (!b.kinematic && body.interpolation == RigidbodyInterpolation::Interpolate)
        m.interpolated[&body.gameObject()] = &b;
    else
        m.interpolated.erase(&body.gameObject());
}

// Mass, inertia, gravity and the frozen axes, from the component's fields.
void PhysicsSystem::applyMass(BodyRec* rec) {
    BodyRec& b = *rec;
    RigidBody& body = *b.body;
    btRigidBody& rb = *b.rb;
    // These copies are what step compares with the component, so a changed field leads to one call
    // here and not one per step.
    b.mass = body.mass;
    b.useGravity = body.useGravity;
    // One bit per axis, position in 1, 2, 4 and rotation in 8, 16, 32. Position Y with rotation X
    // gives 2 + 8 = 10, which becomes a linear factor of (1,0,1) and an angular one of (0,1,1).
    int freeze = (body.freezePositionX ? 1 : 0) | (body.freezePositionY ? 2 : 0) | (body.freezePositionZ ? 4 : 0) |
                 (body.freezeRotationX ? 8 : 0) | (body.freezeRotationY ? 16 : 0) | (body.freezeRotationZ ? 32 : 0);
    b.freeze = freeze;
    if (b.kinematic) {
        // Bullet marks a body of mass 0 as static, so the flags have to be corrected after this
        // call and not before.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                             ~btCollisionObject::CF_STATIC_OBJECT);
        // A kinematic body must not fall asleep, since its motion comes from the transform and not
        // from forces.
        rb.setActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setGravity(btVector3(0, 0, 0));
        rb.updateInertiaTensor();
        return;
    }
    // A mass of 0 would turn a dynamic body into a static one in Bullet, so zero and negative
    // values are raised to a gram.
    btScalar mass = std::max(1e-3f, body.mass);
    btVector3 inertia(0, 0, 0);
    if (b.compound && b.compound->getNumChildShapes() > 0) {
        b.compound->calculateLocalInertia(mass, inertia);
    } else {
        btScalar i = 0.1f * mass;  // a 0.5 m ball, so a body without colliders still turns sanely
        inertia.setValue(i, i, i);
    }
    b.inertia = inertia;
    rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    rb.setMassProps(mass, inertia);
    if (body.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity_));
    } else {
        // The flag keeps Bullet from handing out world gravity when the body is added or the
        // world's gravity changes.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setLinearFactor(btVector3(freeze & 1 ? 0 : 1, freeze & 2 ? 0 : 1, freeze & 4 ? 0 : 1));
    rb.setAngularFactor(btVector3(freeze & 8 ? 0 : 1, freeze & 16 ? 0 : 1, freeze & 32 ? 0 : 1));
    rb.setDamping(0, 0);  // drag is ours, applied before each step
    rb.updateInertiaTensor();
    // Bullet ignores ordinary state changes while deactivation is disabled. A body that was
    // kinematic needs the forced change first, or it could not go to sleep again.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
}

// Gives a static collider or a trigger its own collision object. A body's triggers come here too,
// because they must report overlaps without adding to the body's mass or contacts.
void PhysicsSystem::rebuildFree(ColliderRec* rec) {
    Impl& m = *impl_;
    ColliderRec& c = *rec;
    c.needsRebuild = false;
    c.childIndex = -1;
    destroyFreeObject(*m.world, c);
    ensureShape(c, false);
    c.object = new btCollisionObject();
    c.object->setCollisionShape(c.shape);
    c.object->setUserPointer(&c.owner);
    // Lets the broadphase filter and the ray's ignore test see which body this trigger rides on.
    c.owner.body = c.body;
    c.object->setWorldTransform(colliderPose(*c.collider));
    c.object->setFriction(kStaticFriction);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still found and end up in manifolds, but the solver doesn't push the two apart.
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // Static things sleep (no static-static work); a body's trigger moves with it and stays awake.
    c.object->setActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    int group = c.trigger ? (c.body ? GTriggerBody : GTriggerStatic) : GStatic;
    m.world->addCollisionObject(c.object, group, maskFor(group));
    c.poseVersion = c.collider->transform().version();
}

// Switches a live body between dynamic and kinematic without a new compound where it can. Outside
// the mesh case, the body starts in its new mode at the transform's pose with zero velocity.
void PhysicsSystem::kinematicChanged(RigidBody& body) {
    auto* rec = static_cast<BodyRec*>(body.state_);
    if (!rec || !rec->rb || rec->kinematic == body.kinematic) {
        // There is no Bullet body to change yet; the rebuild reads the component's flag itself.
        if (rec && !rec->rb) {
            rec->needsRebuild = true;
            impl_->rebuildPending = true;
        }
        return;
    }
    Impl& m = *impl_;
    BodyRec& b = *rec;
    // A mesh on a body is a hull when dynamic and a triangle mesh when kinematic: rebuild it then.
    if (std::any_of(b.colliders.begin(), b.colliders.end(),
                    [](const ColliderRec* c) { return dynamic_cast<const MeshCollider*>(c->collider) != nullptr; })) {
        rebuildBody(&b);
        return;
    }
    // Safe outside the step (contact handlers run after it): take it out, change it, put it back.
    m.world->removeRigidBody(b.rb);
    b.kinematic = body.kinematic;
    btTransform pose = bodyPose(body, b.comLocal);
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->clearForces();
    // The first call sets the flags that Bullet reads while adding the body; the second restores
    // the gravity that adding overwrites.
    applyMass(&b);
    int group = b.kinematic ? GKinematic : GDynamic;
    m.world->addRigidBody(b.rb, group, maskFor(group));
    applyMass(&b);
    b.writtenVersion = body.transform().version();
    resetKinematicSample(b, pose, engine_.time().time);
    b.prevPos = b.curPos = body.transform().position();
    b.prevRot = b.curRot = body.transform().rotation();
    if (!b.kinematic && body.interpolation == RigidbodyInterpolation::Interpolate)
        m.interpolated[&body.gameObject()] = &b;
    else
        m.interpolated.erase(&body.gameObject());
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(float dt) { step(dt); }

// Advances physics by exactly `dt`; zero or negative time does nothing, so no events are sent
// either. The order matters: structure first, then script changes, the simulation, the write-back,
// and handlers last, so that they see the new poses.
void PhysicsSystem::step(float dt) {
    if (dt <= 0) return;
    Impl& m = *impl_;
    // Shapes whose size or scale changed since the last step are rebuilt.
    for (auto& c : m.colliders) {
        ColliderRec& r = *c;
        if (r.needsRebuild || !r.shape) continue;
        // A scale change always moves the transform's version; the size fields are checked each step.
        const Transform& t = r.collider->transform();
        // `poseVersion` is kept up to date for free objects only, so compound children have their
        // scale compared in each step.
        bool moved = t.version() != r.poseVersion || r.inCompound();
        if (r.signature != r.collider->shapeSignature() || (moved && !(r.scale == t.lossyScale()))) {
            r.needsRebuild = true;
            m.rebuildPending = true;
            if (r.inCompound()) r.body->needsRebuild = true;
        }
        if (r.trigger != r.collider->isTrigger) m.structureDirty = true;
    }
    // The children of the compound are placed relative to the centre of mass, so moving that
    // centre means building the compound again.
    for (auto& b : m.bodies)
        if (b->rb && !(b->centerOfMass == b->body->centerOfMass)) {
            b->needsRebuild = true;
            m.rebuildPending = true;
        }
    // Must come before the loops below, which pass over records that have no Bullet object.
    flush();

    // Before: bodies take what scripts did to them.
    for (auto& up : m.bodies) {
        BodyRec& b = *up;
        RigidBody& body = *b.body;
        if (!b.rb) continue;
        if (b.kinematic != body.kinematic) kinematicChanged(body);
        const Transform& t = body.transform();
        if (b.kinematic) {
            moveKinematic(&b, dt);
            continue;
        }
        int freeze = (body.freezePositionX ? 1 : 0) | (body.freezePositionY ? 2 : 0) | (body.freezePositionZ ? 4 : 0) |
                     (body.freezeRotationX ? 8 : 0) | (body.freezeRotationY ? 16 : 0) | (body.freezeRotationZ ? 32 : 0);
        if (b.mass != body.mass || b.useGravity != body.useGravity || b.freeze != freeze) applyMass(&b);
        // The write-back stores the version it produced, so a different number means that
        // something else moved the transform since.
        if (t.version() != b.writtenVersion) {
            // Moved by a script: go there, keep the velocity, draw no blend across the jump.
            btTransform pose = bodyPose(body, b.comLocal);
            b.rb->setWorldTransform(pose);
            b.rb->setInterpolationWorldTransform(pose);
            b.rb->activate(true);
            b.prevPos = b.curPos = t.position();
            b.prevRot = b.curRot = t.rotation();
            b.writtenVersion = t.version();
        }
        if (body.drag > 0 || body.angularDrag > 0) {
            // Drag takes a share of the speed in each step: 0.5 at a dt of 0.02 leaves a factor of
            // 0.99. Large values stop at 0, as 60 at the same dt would give -0.2 and turn the body
            // round.
            btScalar kl = std::max(0.0f, 1.0f - body.drag * dt);
            btScalar ka = std::max(0.0f, 1.0f - body.angularDrag * dt);
            b.rb->setLinearVelocity(b.rb->getLinearVelocity() * kl);
            b.rb->setAngularVelocity(b.rb->getAngularVelocity() * ka);
        }
        // Forces gathered since the last step act in this one and are then cleared, so they are
        // not applied twice when a frame holds two steps. Waking the body matters because Bullet
        // doesn't move a sleeping one.
        if (!(body.pendingForce_ == Vector3{}) || !(body.pendingTorque_ == Vector3{})) {
            b.rb->applyCentralForce(toBt(body.pendingForce_));
            b.rb->applyTorque(toBt(body.pendingTorque_));
            body.pendingForce_ = body.pendingTorque_ = Vector3{};
            b.rb->activate();
        }
        // Contact events report the speed before impact; after the solver has run, it would
        // already be reduced or reversed.
        b.preStepVelocity = toPv(b.rb->getLinearVelocity());
    }
    // Static colliders moved by scripts, and triggers riding on bodies, follow their transforms.
    for (auto& up : m.colliders) {
        ColliderRec& c = *up;
        if (!c.object) continue;
        uint64_t v = c.collider->transform().version();
        if (v == c.poseVersion) continue;
        // Runs before the simulation, so a trigger on a dynamic body uses the pose that was
        // written back after the previous step.
        c.object->setWorldTransform(colliderPose(*c.collider));
        m.world->updateSingleAabb(c.object);
        c.poseVersion = v;
    }

    // Zero substeps make Bullet advance once by the given time, with no accumulator or pose
    // blending of its own. The fixed rate is the caller's concern.
    m.world->stepSimulation(dt, 0, dt);

    // After: dynamic bodies write their poses back.
    for (auto& up : m.bodies) {
        BodyRec& b = *up;
        if (!b.rb || b.kinematic) continue;
        Transform& t = b.body->transform();
        // Shifted before the sleep test, so a body that has just come to rest gets equal ends and
        // its drawn pose stops moving.
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        if (!b.rb->isActive()) continue;  // asleep: nothing moved
        const btTransform& w = b.rb->getWorldTransform();
        Quaternion r = toPv(w.getRotation()).normalized();
        // The inverse of bodyPose: with no rotation and a centre at y = 1, a Bullet origin at y =
        // 5 puts the transform at y = 4.
        Vector3 p = toPv(w.getOrigin()) - r * b.comLocal;
        t.setPositionAndRotation(p, r);
        b.curPos = p;
        b.curRot = r;
        // Read after the write, or the next step would take this move for one made by a script.
        b.writtenVersion = t.version();
    }
    collectContacts();
    dispatchEvents();
}

// A kinematic body goes where its transform is. Scripts move transforms once a frame, and a frame
// holds zero, one or two steps, so its speed is measured over game time between the frames that
// moved it (not over one step); Bullet is then given a previous pose that yields that speed.
void PhysicsSystem::moveKinematic(BodyRec* rec, float dt) {
    BodyRec& b = *rec;
    const Transform& t = b.body->transform();
    double now = engine_.time().time;
    btTransform pose = b.rb->getWorldTransform();
    if (t.version() != b.writtenVersion) {
        pose = bodyPose(*b.body, b.comLocal);
        // A move of 0.08 m between times 1.00 and 1.04 is 2 m/s, so with a dt of 0.02 the previous
        // pose lies 0.04 m behind. A second step at the same time finds no new move and keeps that
        // speed. If no time has passed since the last sample, dt stands in and avoids a division
        // by zero.
        double span = b.sampleTime >= 0 && now > b.sampleTime ? now - b.sampleTime : double(dt);
        // A negative time means no earlier sample exists, so there is nothing to measure a speed
        // from.
        if (b.sampleTime < 0) {
            b.sampleLinear.setZero();
            b.sampleAngular.setZero();
        } else {
            btTransformUtil::calculateVelocity(b.samplePose, pose, btScalar(span), b.sampleLinear, b.sampleAngular);
        }
        b.samplePose = pose;
        b.sampleTime = now;
        b.rb->setWorldTransform(pose);
        b.writtenVersion = t.version();
    } else if (now > b.sampleTime) {
        // A frame went by without a move: it stands still.
        b.sampleLinear.setZero();
        b.sampleAngular.setZero();
        b.sampleTime = now;
        b.samplePose = pose;
    }
    // Bullet derives a kinematic body's velocity from the difference between its interpolation
    // pose and its world pose, so running the pose back by one step hands it the measured speed.
    btTransform previous;
    btTransformUtil::integrateTransform(pose, -b.sampleLinear, -b.sampleAngular, dt, previous);
    b.rb->setInterpolationWorldTransform(previous);
    b.preStepVelocity = toPv(b.sampleLinear);
}

// Turns Bullet's manifolds into events in three passes: collect the touching ones under a pair
// key, merge those with equal keys, and compare the result with the pairs of the last step.
void PhysicsSystem::collectContacts() {
    Impl& m = *impl_;
    m.hits.clear();
    btDispatcher& d = *m.world->getDispatcher();
    int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* man = d.getManifoldByIndexInternal(i);
        int np = man->getNumContacts();
        if (np == 0) continue;
        bool touching = false;
        // Bullet also keeps points for shapes that are near but still apart; one point within the
        // distance is enough to count the manifold as touching.
        for (int k = 0; k < np && !touching; ++k) touching = man->getContactPoint(k).getDistance() < kTouchDistance;
        if (!touching) continue;
        // The whole manifold is credited to the colliders of its first point.
        const btManifoldPoint& p0 = man->getContactPoint(0);
        ColliderRec* c0 = colliderAt(man->getBody0(), p0.m_index0);
        ColliderRec* c1 = colliderAt(man->getBody1(), p0.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool first = c0->serial < c1->serial;
        ColliderRec* a = first ? c0 : c1;
        ColliderRec* b = first ? c1 : c0;
        m.hits.push_back({(uint64_t(a->serial) << 32) | b->serial, a, b, man, first});
    }
    // Sorting puts manifolds of one pair next to each other, and gives diffSortedPairs the order
    // it needs to compare both lists in a single pass.
    std::sort(m.hits.begin(), m.hits.end(), [](const Impl::Hit& x, const Impl::Hit& y) { return x.key < y.key; });

    // One pair per collider pair, then what changed since the last step.
    m.current.clear();
    m.contacts.clear();
    for (size_t h = 0; h < m.hits.size();) {
        size_t end = h;
        while (end < m.hits.size() && m.hits[end].key == m.hits[h].key) ++end;
        const Impl::Hit& hit = m.hits[h];
        m.current.push_back({hit.key, hit.a, hit.b, hit.a->trigger || hit.b->trigger, h, end});
        h = end;
    }
    auto velocityOf = [](const ColliderRec* c) { return c->body ? c->body->preStepVelocity : Vector3{}; };
    diffSortedPairs(m.touching, m.current, [&](PairChange change, const Impl::Pair* was, const Impl::Pair* now) {
        if (change == PairChange::Exit) {
            // `was->a` and `was->b` still point at live records, because removeCollider takes a
            // collider's pairs out of `touching` before freeing it.
            m.events.push_back({EventKind::Exit, was->trigger, was->a->ref, was->b->ref, nullptr, velocityOf(was->a),
                                velocityOf(was->b), 0, 0});
            return;
        }
        EventKind kind = change == PairChange::Enter ? EventKind::Enter : EventKind::Stay;
        Impl::Event e{kind, now->trigger, now->a->ref, now->b->ref, nullptr,
                      velocityOf(now->a), velocityOf(now->b), 0, 0};
        // Trigger events carry no contact points, so their range stays empty.
        if (!now->trigger) {
            e.firstContact = uint32_t(m.contacts.size());
            for (size_t k = now->firstHit; k < now->endHit; ++k) {
                const Impl::Hit& hk = m.hits[k];
                for (int j = 0; j < hk.manifold->getNumContacts(); ++j) {
                    const btManifoldPoint& mp = hk.manifold->getContactPoint(j);
                    // Bullet's normal is on body 1 pointing at body 0; ours points at `a`.
                    Vector3 nrm = toPv(mp.m_normalWorldOnB);
                    if (!hk.aIsBody0) nrm = -nrm;
                    m.contacts.push_back({toPv((mp.m_positionWorldOnA + mp.m_positionWorldOnB) * 0.5f), nrm,
                                          float(mp.getDistance()), hk.a->collider, hk.b->collider});
                }
            }
            // Events store a range of indices and not pointers, since `contacts` may move in
            // memory as it grows.
            e.contactCount = uint32_t(m.contacts.size()) - e.firstContact;
        }
        m.events.push_back(std::move(e));
    });
    // This step's pairs become the ones to compare with next time, and the old vector's memory is
    // reused.
    std::swap(m.touching, m.current);
}

namespace {

// The objects that hear about a collider's contacts: its own and its body's.
template <class F>
void forEachReceiver(Collider& c, F&& fn) {
    SceneObject& own = c.gameObject();
    fn(own);
    // A body on the collider's own object is left out here, or its components would be called
    // twice.
    if (RigidBody* b = c.attachedRigidbody(); b && &b->gameObject() != &own) fn(b->gameObject());
}

const char* opName(EventKind k, bool trigger) {
    static const char* names[2][3] = {{"onCollisionEnter", "onCollisionStay", "onCollisionExit"},
                                      {"onTriggerEnter", "onTriggerStay", "onTriggerExit"}};
    return names[trigger ? 1 : 0][int(k)];
}

}  // namespace

void PhysicsSystem::dispatchEvents() {
    Impl& m = *impl_;
    // A nested call returns at once; the loop already running picks up what was queued, because it
    // reads the size again on each pass.
    if (m.dispatching) return;
    m.dispatching = true;
    Log& log = engine_.log();
    // Handlers may hide, destroy or freeze anything: each event re-checks both sides, and events
    // a handler causes (exits of what it hid) join the end of this queue.
    for (size_t i = 0; i < m.events.size(); ++i) {
        // A copy, because a handler may queue more events and make the vector move its elements.
        Impl::Event e = m.events[i];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        auto live = [](Collider* c) { return c->physicsState() != nullptr; };
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            if (e.gone) {
                if (e.gone == &self) continue;  // it left physics: no callbacks for it
            } else if (!live(&self) || !live(&other)) {
                break;  // one side left during this dispatch: it already sent its exit
            }
            const char* what = opName(e.kind, e.trigger);
            if (!e.trigger) {
                Collision& col = m.scratch;
                col.collider = &other;
                col.gameObject = &other.gameObject();
                col.rigidbody = other.attachedRigidbody();
                col.transform = col.rigidbody ? &col.rigidbody->transform() : &other.transform();
                // The velocity of the other side as seen from this one. If `a` rests and `b` moves
                // at -3 along x, `a` hears -3 and `b` hears +3.
                col.relativeVelocity = side == 0 ? e.velB - e.velA : e.velA - e.velB;
                col.contacts.clear();
                for (uint32_t k = 0; k < e.contactCount; ++k) {
                    ContactPoint p = m.contacts[e.firstContact + k];
                    // Contacts are stored as seen from `a`, so for `b` the normal and the two
                    // colliders change places.
                    if (side == 1) {
                        p.normal = -p.normal;
                        std::swap(p.thisCollider, p.otherCollider);
                    }
                    col.contacts.push_back(p);
                }
            }
            forEachReceiver(self, [&](SceneObject& obj) {
                if (!obj.activeInHierarchy() || obj.destroyQueued()) return;
                const auto& comps = obj.components();
                // Walks by index with the size read each time, since a handler may add components
                // to the object it runs on.
                for (size_t k = 0; k < comps.size(); ++k) {
                    Component* comp = comps[k].get();
                    if (!comp->loaded() || !comp->alive()) continue;
                    guard(log, comp->typeName(), what, [&] {
                        if (e.trigger) {
                            if (e.kind == EventKind::Enter) comp->onTriggerEnter(other);
                            else if (e.kind == EventKind::Stay) comp->onTriggerStay(other);
                            else comp->onTriggerExit(other);
                        } else {
                            Collision& view = m.scratch;
                            if (e.kind == EventKind::Enter) comp->onCollisionEnter(view);
                            else if (e.kind == EventKind::Stay) comp->onCollisionStay(view);
                            else comp->onCollisionExit(view);
                        }
                    });
                    if (!obj.activeInHierarchy()) break;  // it hid itself: the rest hear nothing
                }
            });
            // The first side's handlers may have destroyed a collider, and `self` and `other`
            // would then be dangling on the second pass.
            if (!e.gone && (!e.a.get() || !e.b.get())) break;
        }
    }
    m.events.clear();
    m.dispatching = false;
}

// ---- queries --------------------------------------------------------------------------------

bool PhysicsSystem::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    return raycast(origin, direction, maxDistance, hit, layerMask, nullptr);
}

bool PhysicsSystem::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                            const RigidBody* ignore) {
    Vector3 dir = direction.normalized();
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (dir == Vector3{} || !(maxDistance > 0)) return false;
    // Infinity is a common way to ask for no limit, but the ray needs a finite end point, so the
    // length is capped.
    if (!std::isfinite(maxDistance) || maxDistance > 1e5f) maxDistance = 1e5f;
    // Builds colliders added since the last step so the ray can hit them. Poses are not refreshed
    // here: an object that was moved but not rebuilt is hit where the last step left it.
    flush();
    Impl& m = *impl_;
    RayQuery q{toBt(origin), toBt(dir), maxDistance};
    const BodyRec* ignoreRec = ignore ? static_cast<const BodyRec*>(ignore->state_) : nullptr;
    RayCallback cb(q, layerMask, ignoreRec);
    m.world->getBroadphase()->rayTest(q.from, q.from + q.dir * maxDistance, cb);
    if (!cb.hitCollider) return false;
    ColliderRec& c = *cb.hitCollider;
    hit.point = toPv(q.from + q.dir * cb.best.t);
    hit.normal = toPv(cb.best.normal).normalized();
    hit.distance = float(cb.best.t);
    hit.collider = c.collider;
    hit.rigidbody = c.body ? c.body->body : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c.collider->transform();
    return true;
}

// Gives the pose to draw between the last two steps. A false return leaves the outputs untouched,
// and the transform itself is then the pose to use.
bool PhysicsSystem::interpolatedPose(const SceneObject& obj, Vector3& position, Quaternion& rotation) const {
    const Impl& m = *impl_;
    if (m.interpolated.empty()) return false;
    auto it = m.interpolated.find(&obj);
    if (it == m.interpolated.end()) return false;
    const BodyRec& b = *it->second;
    if (obj.transform().version() != b.writtenVersion) return false;  // moved by a script since
    // An alpha of 0.25 between heights 1 and 2 gives 1.25, so the drawing trails the simulation by
    // up to one step.
    float alpha = engine_.time().fixedAlpha;
    position = Vector3::lerp(b.prevPos, b.curPos, alpha);
    rotation = Quaternion::slerp(b.prevRot, b.curRot, alpha);
    return true;
}

// ---- scenes ---------------------------------------------------------------------------------

void PhysicsSystem::sceneUnloading(Scene&) { impl_->unloading = true; }

void PhysicsSystem::sceneLoaded(Scene&) {
    Impl& m = *impl_;
    m.unloading = false;
    // A fresh world per scene; what survives the load (persistent objects) is rebuilt in it.
    for (auto& b : m.bodies) {
        if (b->rb) m.world->removeRigidBody(b->rb);
        delete b->rb;
        b->rb = nullptr;
        delete b->compound;
        b->compound = nullptr;
        b->needsRebuild = true;
    }
    for (auto& c : m.colliders) {
        destroyFreeObject(*m.world, *c);
        c->needsRebuild = true;
        c->childIndex = -1;
    }
    // Old pairs are dropped without exits. A persistent pair that still touches is therefore
    // reported as a new Enter after the load.
    m.touching.clear();
    m.events.clear();
    m.interpolated.clear();
    m.makeWorld();
    m.world->setGravity(toBt(gravity_));
    // Has the next flush work out ownership again and then rebuild the records marked above.
    m.structureDirty = true;
    if (auto* r = engine_.system<RenderSystem>()) r->setPoseProvider(this);
}

}  // namespace pv
