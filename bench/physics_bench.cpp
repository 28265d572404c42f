// Physics queries and the simulation step: our world beside the same calls made directly on Bullet.
//
// Level: N boxes (2 x 1 x 2) on a grid in the x-y plane, 4 units apart. The queries are made beside one box
// near the middle, the way a character probes its surroundings: a capsule sweep of 0.2 onto its top, a ray
// down onto it, a sphere sweep, and a contact test of a capsule resting on it (start overlap, reported
// apart).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

constexpr float kSpacing = 4.0f;
const Vec3 kBoxSize(2, 1, 2);

int Columns(int n) { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))); }
Vec3 BoxPosition(int i, int n) {
    const int cols = Columns(n);
    return {kSpacing * static_cast<float>(i % cols), kSpacing * static_cast<float>(i / cols), 0.0f};
}
// The probed box: in the middle of the grid.
Vec3 Target(int n) {
    const int cols = Columns(n);
    return BoxPosition(std::min(n - 1, (cols / 2) * cols + cols / 2), n);
}

// Probes, relative to the probed box's centre (its top face at +0.5).
struct Probe {
    Vec3 bottom, top;
    float radius = 0.25f;
};
Probe Hovering(Vec3 t) { return {t + Vec3(0.3f, 0.85f, 0), t + Vec3(0.3f, 2.35f, 0)}; }  // 0.1 above the top
Probe Resting(Vec3 t) { return {t + Vec3(0.3f, 0.65f, 0), t + Vec3(0.3f, 2.15f, 0)}; }   // 0.1 into the top
const Vec3 kDown(0, -1, 0);
constexpr float kSweep = 0.2f;

class OurLevel {
public:
    explicit OurLevel(int n) {
        Log::SetEchoToStderr(false);
        Scene& scene = engine.GetActiveScene();
        for (int i = 0; i < n; ++i) {
            SceneObject* o = scene.CreateObject("box");
            o->SetPosition(BoxPosition(i, n));
            ColliderDesc d;
            d.size = kBoxSize;
            AddCollider(*o, d);
        }
        // The first query after loading rebuilds the broadphase trees: keep that out of the timing.
        World().CheckSphere(Vec3(), 0.1f);
    }
    PhysicsWorld& World() { return engine.Physics(); }
    Engine engine;
};

// The same boxes in a plain Bullet collision world, added the usual way.
class ReferenceLevel {
public:
    explicit ReferenceLevel(int n)
        : dispatcher(&config), world(&dispatcher, &broadphase, &config), box(btVector3(1.0f, 0.5f, 1.0f)) {
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&box);
            const Vec3 p = BoxPosition(i, n);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
    ~ReferenceLevel() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btBoxShape box;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

// Bullet has no all-hits convex callback: this one keeps every hit, as ours does.
struct AllConvexHits : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        fractions.push_back(r.m_hitFraction);
        return m_closestHitFraction;  // keep looking
    }
    std::vector<btScalar> fractions;
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        found = true;
        return 0;
    }
    bool found = false;
};

// A capsule shape along the probe's axis (y), centred between its hemisphere centres.
btTransform CapsuleAt(const Probe& p, Vec3 offset = Vec3()) {
    return btTransform(btQuaternion::getIdentity(), Bt((p.bottom + p.top) * 0.5f + offset));
}

void CapsuleCastAllOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    std::vector<CastHit> hits;
    for (auto _ : state) {
        level.World().CapsuleCastAll(hits, p.bottom, p.top, p.radius, kDown, kSweep);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != 1) state.SkipWithError("expected one hit");
}

void CapsuleCastAllReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    btCapsuleShape capsule(p.radius, (p.top - p.bottom).Length());
    size_t n = 0;
    for (auto _ : state) {
        AllConvexHits cb;
        level.world.convexSweepTest(&capsule, CapsuleAt(p), CapsuleAt(p, kDown * kSweep), cb);
        n = cb.fractions.size();
        benchmark::DoNotOptimize(n);
    }
    if (n != 1) state.SkipWithError("expected one hit");
}

void CapsuleCastOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    bool hit = false;
    for (auto _ : state) {
        hit = level.World().CapsuleCast(p.bottom, p.top, p.radius, kDown, kSweep);
        benchmark::DoNotOptimize(hit);
    }
    if (!hit) state.SkipWithError("expected a hit");
}

void CapsuleCastReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    btCapsuleShape capsule(p.radius, (p.top - p.bottom).Length());
    bool hit = false;
    for (auto _ : state) {
        btCollisionWorld::ClosestConvexResultCallback cb(btVector3(0, 0, 0), btVector3(0, 0, 0));
        level.world.convexSweepTest(&capsule, CapsuleAt(p), CapsuleAt(p, kDown * kSweep), cb);
        hit = cb.hasHit();
        benchmark::DoNotOptimize(hit);
    }
    if (!hit) state.SkipWithError("expected a hit");
}

void SphereCastAllOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    std::vector<CastHit> hits;
    for (auto _ : state) {
        hits = level.World().SphereCastAll(p.bottom, p.radius, kDown, kSweep);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != 1) state.SkipWithError("expected one hit");
}

void SphereCastAllReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    btSphereShape sphere(p.radius);
    const btTransform from(btQuaternion::getIdentity(), Bt(p.bottom));
    const btTransform to(btQuaternion::getIdentity(), Bt(p.bottom + kDown * kSweep));
    size_t n = 0;
    for (auto _ : state) {
        AllConvexHits cb;
        level.world.convexSweepTest(&sphere, from, to, cb);
        n = cb.fractions.size();
        benchmark::DoNotOptimize(n);
    }
    if (n != 1) state.SkipWithError("expected one hit");
}

void RaycastOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    CastHit hit;
    bool found = false;
    for (auto _ : state) {
        found = level.World().Raycast(p.bottom, kDown, 1.0f, kAllLayers, QueryTriggers::Ignore, &hit);
        benchmark::DoNotOptimize(found);
    }
    if (!found) state.SkipWithError("expected a hit");
}

void RaycastReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Hovering(Target(static_cast<int>(state.range(0))));
    const btVector3 from = Bt(p.bottom), to = Bt(p.bottom + kDown);
    bool found = false;
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        level.world.rayTest(from, to, cb);
        found = cb.hasHit();
        benchmark::DoNotOptimize(found);
    }
    if (!found) state.SkipWithError("expected a hit");
}

void CheckCapsuleOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Resting(Target(static_cast<int>(state.range(0))));
    bool found = false;
    for (auto _ : state) {
        found = level.World().CheckCapsule(p.bottom, p.top, p.radius);
        benchmark::DoNotOptimize(found);
    }
    if (!found) state.SkipWithError("expected an overlap");
}

void CheckCapsuleReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Resting(Target(static_cast<int>(state.range(0))));
    btCapsuleShape capsule(p.radius, (p.top - p.bottom).Length());
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(CapsuleAt(p));
    bool found = false;
    int64_t calls = 0, hits = 0;
    for (auto _ : state) {
        AnyContact cb;
        level.world.contactTest(&probe, cb);
        found = cb.found;
        ++calls;
        hits += found ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    if (hits != calls) state.SkipWithError("expected an overlap every time");
}

// All-hits capsule sweep that starts overlapping the box (the character resting on ground): ours reports
// the overlap with its deepest point and normal, which the reference does not compute.
void CapsuleCastAllStartOverlapOurs(benchmark::State& state) {
    OurLevel level(static_cast<int>(state.range(0)));
    const Probe p = Resting(Target(static_cast<int>(state.range(0))));
    std::vector<CastHit> hits;
    for (auto _ : state) {
        level.World().CapsuleCastAll(hits, p.bottom, p.top, p.radius, kDown, kSweep);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != 1 || hits[0].distance != 0.0f) state.SkipWithError("expected a start overlap");
}

void CapsuleCastAllStartOverlapReference(benchmark::State& state) {
    ReferenceLevel level(static_cast<int>(state.range(0)));
    const Probe p = Resting(Target(static_cast<int>(state.range(0))));
    btCapsuleShape capsule(p.radius, (p.top - p.bottom).Length());
    for (auto _ : state) {
        AllConvexHits cb;
        level.world.convexSweepTest(&capsule, CapsuleAt(p), CapsuleAt(p, kDown * kSweep), cb);
        benchmark::DoNotOptimize(cb.fractions.data());
    }
}

// The simulation step: N static boxes and five bodies resting on boxes, kept awake. Ours also works out
// and delivers the contact reports (five resting pairs); the reference makes none.
constexpr int kBodies = 5;

void PhysicsStepOurs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OurLevel level(n);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
        SceneObject* o = level.engine.GetActiveScene().CreateObject("body");
        o->SetPosition(BoxPosition(i, n) + Vec3(0, 1.0f, 0));
        ColliderDesc d;
        d.size = Vec3(0.5f, 0.5f, 0.5f);
        d.body = BodyType::Dynamic;
        AddCollider(*o, d);
        bodies.push_back(o->GetComponent<Rigidbody>());
    }
    for (int i = 0; i < 50; ++i) level.World().StepSimulation(0.02f);
    for (auto _ : state) {
        for (Rigidbody* b : bodies) b->SetVelocity(b->GetVelocity());  // keeps it awake
        level.World().StepSimulation(0.02f);
        level.World().DeliverNotifications();  // part of every engine step
    }
}

void PhysicsStepReference(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // The best plain set-up: statics added as collision objects, asleep, automatic bounds off.
    world.setForceUpdateAllAabbs(false);
    btBoxShape box(btVector3(1.0f, 0.5f, 1.0f)), small(btVector3(0.25f, 0.25f, 0.25f));
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(BoxPosition(i, n))));
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(o));
    }
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        btVector3 inertia;
        small.calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &small, inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), Bt(BoxPosition(i, n) + Vec3(0, 1.0f, 0)));
        auto b = std::make_unique<btRigidBody>(info);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }
    for (int i = 0; i < 50; ++i) world.stepSimulation(0.02f, 0, 0.02f);
    for (auto _ : state) {
        for (auto& b : bodies) b->activate(true);
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
}

// The simulation step with kinematic bodies only, the game's usual case: N static boxes and a kinematic
// capsule that asks for its contacts, resting on a box (one touching pair, reported), moved back and forth a
// little every step. Ours runs only the contact pass when no body is dynamic and delivers the report; the
// reference makes Bullet's whole step with the same bodies and pairs.
Vec3 CapsuleSpot(int n, int step) {
    return Target(n) + Vec3(0.3f + 0.01f * static_cast<float>(step % 2), 1.2f, 0);
}

void PhysicsStepKinematicOurs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OurLevel level(n);
    SceneObject* o = level.engine.GetActiveScene().CreateObject("capsule");
    o->SetPosition(CapsuleSpot(n, 0));
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.radius = 0.25f;
    d.height = 1.5f;
    d.body = BodyType::Kinematic;
    AddCollider(*o, d);
    Rigidbody* body = o->GetComponent<Rigidbody>();
    body->SetReportKinematicContacts(true);
    int step = 0;
    for (; step < 50; ++step) level.World().StepSimulation(0.02f);
    for (auto _ : state) {
        body->MovePosition(CapsuleSpot(n, ++step));
        level.World().StepSimulation(0.02f);
        level.World().DeliverNotifications();
    }
}

void PhysicsStepKinematicReference(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setForceUpdateAllAabbs(false);
    btBoxShape box(btVector3(1.0f, 0.5f, 1.0f));
    btCapsuleShape capsule(0.25f, 1.0f);
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<btCollisionObject>();
        s->setCollisionShape(&box);
        s->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(BoxPosition(i, n))));
        s->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        s->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(s.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        statics.push_back(std::move(s));
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &capsule);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(CapsuleSpot(n, 0)));
    btRigidBody body(info);
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&body, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    int step = 0;
    for (; step < 50; ++step) world.stepSimulation(0.02f, 0, 0.02f);
    size_t contacts = 0;
    for (auto _ : state) {
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(CapsuleSpot(n, ++step))));
        world.stepSimulation(0.02f, 0, 0.02f);
        contacts += static_cast<size_t>(dispatcher.getNumManifolds());
    }
    benchmark::DoNotOptimize(contacts);
    world.removeRigidBody(&body);
    for (auto& s : statics) world.removeCollisionObject(s.get());
}

// A world turn: every static box hangs under one root that turns a little, then the character probes. The
// turn costs one explicit bounds update per moved collider, paid at the first query after it. No peer.
void WorldTurnOurs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    SceneObject* root = engine.GetActiveScene().CreateObject("world");
    for (int i = 0; i < n; ++i) {
        SceneObject* o = engine.GetActiveScene().CreateObject("box", root);
        o->SetLocalPosition(BoxPosition(i, n));
        ColliderDesc d;
        d.size = kBoxSize;
        AddCollider(*o, d);
    }
    const Probe p = Hovering(Target(n));
    engine.Physics().CheckSphere(Vec3(), 0.1f);
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.01f;
        root->SetRotation(Quat::AngleAxis(angle, Vec3::Up()));
        benchmark::DoNotOptimize(engine.Physics().CapsuleCast(p.bottom, p.top, p.radius, kDown, kSweep));
    }
}
BENCHMARK(WorldTurnOurs)->Name("WorldTurnThenCapsuleCast/ours")->Arg(100)->Arg(1000)->Arg(10000);

#define VELMAR_PAIR(Q)                                                     \
    BENCHMARK(Q##Ours)->Name(#Q "/ours")->Arg(100)->Arg(1000)->Arg(10000); \
    BENCHMARK(Q##Reference)->Name(#Q "/reference")->Arg(100)->Arg(1000)->Arg(10000)

VELMAR_PAIR(CapsuleCastAll);
VELMAR_PAIR(CapsuleCast);
VELMAR_PAIR(SphereCastAll);
VELMAR_PAIR(Raycast);
VELMAR_PAIR(CheckCapsule);
VELMAR_PAIR(CapsuleCastAllStartOverlap);
VELMAR_PAIR(PhysicsStep);
VELMAR_PAIR(PhysicsStepKinematic);

}  // namespace
}  // namespace velmar

BENCHMARK_MAIN();
