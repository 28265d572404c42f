// Rigid and kinematic bodies, scene-file colliders and determinism.
#include <cstring>

#include "platform/physics/physics_fixture.hpp"
#include "platform/scene_file.hpp"

namespace velmar::testing {
namespace {

using PhysicsBodies = PhysicsTest;

// The expected values follow from updating velocity before position. After 50 steps of 0.02 the
// speed is -9.81 and the drop is 9.81 * 0.0004 * 50 * 51 / 2 = 5.0031, so the ball ends at about
// 4.997. Updating position first would use 50 * 49 and drop 4.807, far outside the 1e-3 tolerance.
// Nothing lies below the ball, so no contact disturbs the fall.
TEST_F(PhysicsBodies, FreeFallFollowsTheSemiImplicitStep) {
    Collider& ball = Sphere("ball", Vec3(0, 10, 0), 0.5f);
    Rigidbody* body = ball.GetSceneObject().AddComponent<Rigidbody>();
    const float dt = 0.02f;
    const int steps = 50;
    for (int i = 0; i < steps; ++i) World().StepSimulation(dt);
    // v_n = g n dt, y_n = y0 + g dt^2 n (n + 1) / 2
    EXPECT_NEAR(body->GetVelocity().y, -9.81f * dt * steps, 1e-3f);
    EXPECT_NEAR(ball.GetSceneObject().GetPosition().y, 10.0f - 9.81f * dt * dt * steps * (steps + 1) / 2.0f,
                1e-3f);
    // Queries see the body where the simulation left it.
    CastHit hit;
    // The ray starts above the ball and runs down past it to y = -10. It has to meet the top of
    // the moved sphere near 5.497; a stale query shape would report 10.5.
    ASSERT_TRUE(
        World().Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 30.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    EXPECT_NEAR(hit.point.y, ball.GetSceneObject().GetPosition().y + 0.5f, kGeomTolerance);
}

TEST_F(PhysicsBodies, ImpulseVelocityAndGravitySwitch) {
    Collider& crate = Box("crate", Vec3(), Vec3(1, 1, 1));
    Rigidbody* body = crate.GetSceneObject().AddComponent<Rigidbody>();
    body->SetMass(2.0f);
    body->SetUseGravity(false);
    // The impulse is divided by the mass and shows in the velocity before any step runs: 2 / 2
    // gives 1 unit/s. The mass therefore has to be set first.
    body->AddImpulse(Vec3(2, 0, 0));
    EXPECT_NEAR(body->GetVelocity().x, 1.0f, 1e-6f);
    for (int i = 0; i < 10; ++i) World().StepSimulation(0.02f);
    ExpectNear(crate.GetSceneObject().GetPosition(), Vec3(0.2f, 0, 0), 1e-5f, "drifts at 1 unit/s");
    // This replaces the whole velocity, so the x drift ends and the y part is zero again. One step
    // of 0.1 at -3 gives the z of -0.3 checked below.
    body->SetVelocity(Vec3(0, 0, -3));
    World().StepSimulation(0.1f);
    EXPECT_NEAR(crate.GetSceneObject().GetPosition().z, -0.3f, 1e-5f);
    body->SetUseGravity(true);
    // One step of gravity from rest in y gives -9.81 * 0.1 = -0.981. Gravity saved up while the
    // switch was off would make the value larger.
    World().StepSimulation(0.1f);
    EXPECT_NEAR(body->GetVelocity().y, -0.981f, 1e-4f);
}

// The pusher's right face starts at x = 0.5 and the crate's left face at 0.7. The first move puts
// the pusher's face at 1.0, which is 0.3 into the crate, so the contact has to drive the crate
// along +x.
TEST_F(PhysicsBodies, KinematicMoveTakesEffectAtTheNextStepAndPushesDynamicBodies) {
    Collider& pusher = Box("pusher", Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
    Rigidbody* kin = pusher.GetSceneObject().AddComponent<Rigidbody>();
    kin->SetKinematic(true);
    Collider& crate = Box("crate", Vec3(1.2f, 0.5f, 0), Vec3(1, 1, 1));
    // There is no floor in this scene. With gravity on, the crate would fall out of the pusher's
    // path.
    crate.GetSceneObject().AddComponent<Rigidbody>()->SetUseGravity(false);
    kin->MovePosition(Vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(pusher.GetSceneObject().GetPosition().x, 0.0f);  // not yet
    World().StepSimulation(0.02f);
    // Exact equality holds because a kinematic body is placed on its target, not integrated
    // towards it.
    EXPECT_EQ(pusher.GetSceneObject().GetPosition().x, 0.5f);
    EXPECT_NEAR(kin->GetVelocity().x, 0.0f, 1e-6f);  // no simulated velocity is kept for kinematic bodies
    for (int i = 0; i < 5; ++i) {
        // Each target is taken from the position reached in the step before, so five moves of 0.1
        // bring the pusher from 0.5 to 1.0.
        kin->MovePosition(pusher.GetSceneObject().GetPosition() + Vec3(0.1f, 0, 0));
        World().StepSimulation(0.02f);
    }
    // Just the direction of the push is checked. How far the crate travels depends on how the
    // solver resolves the overlap.
    EXPECT_GT(crate.GetSceneObject().GetPosition().x, 1.2f);
    EXPECT_GT(crate.GetAttachedRigidbody()->GetVelocity().x, 0.0f);
}

// The fin has no Rigidbody of its own. Its collider has to attach to the body of the parent
// object, and two colliders on one body must not push each other apart even though they overlap.
TEST_F(PhysicsBodies, ChildCollidersMoveWithTheirParentsBodyAndDoNotCollideWithIt) {
    Collider& hull = Box("hull", Vec3(0, 5, 0), Vec3(1, 1, 1));
    Rigidbody* body = hull.GetSceneObject().AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // The second argument makes the fin a child of the hull, so the local offset of 0.4 puts it at
    // world y = 5.4. Its box spans 4.9 to 5.9 and the hull's 4.5 to 5.5.
    SceneObject* fin = GetScene().CreateObject("fin", &hull.GetSceneObject());
    fin->SetLocalPosition(Vec3(0, 0.4f, 0));  // overlaps the hull's own box
    ColliderDesc d;
    d.size = Vec3(0.2f, 1, 0.2f);
    Collider& finCollider = AddCollider(*fin, d);
    EXPECT_EQ(finCollider.GetAttachedRigidbody(), body);
    body->SetVelocity(Vec3(1, 0, 0));
    for (int i = 0; i < 10; ++i) {
        World().StepSimulation(0.02f);
        World().DeliverNotifications();
    }
    // No push between the two: the body kept its velocity and the fin rode along.
    EXPECT_NEAR(body->GetVelocity().x, 1.0f, 1e-5f);
    // With gravity off, a y velocity could come from nothing but a contact between the fin and the
    // hull.
    EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-5f);
    EXPECT_NEAR(fin->GetPosition().x, 0.2f, 1e-4f);
    CastHit hit;
    // The ray passes over both boxes at x = 0.2, where ten steps at 1 unit/s have carried them.
    // The fin's top at 5.9 lies above the hull's at 5.5, so the fin is the nearest hit, and the
    // hit names the collider's object, not the one holding the body.
    ASSERT_TRUE(
        World().Raycast(Vec3(0.2f, 9, 0), Vec3(0, -1, 0), 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    EXPECT_EQ(hit.object.Get(), fin);
    EXPECT_NEAR(hit.point.y, 5.9f, kGeomTolerance);
}

TEST_F(PhysicsBodies, SwitchingToKinematicStopsTheSimulationMovingIt) {
    Collider& ball = Sphere("ball", Vec3(0, 5, 0), 0.5f);
    Rigidbody* body = ball.GetSceneObject().AddComponent<Rigidbody>();
    for (int i = 0; i < 10; ++i) World().StepSimulation(0.02f);
    // The switch comes while the ball is falling, so its earlier velocity must not carry it on.
    body->SetKinematic(true);
    const Vec3 held = ball.GetSceneObject().GetPosition();
    for (int i = 0; i < 10; ++i) World().StepSimulation(0.02f);
    // The comparison is exact: even a tiny drift over the ten steps fails.
    EXPECT_EQ(ball.GetSceneObject().GetPosition(), held);
    body->SetKinematic(false);
    World().StepSimulation(0.02f);
    // One step is enough to show that the body is simulated again. The check holds whether it
    // restarts from rest or with its former speed.
    EXPECT_LT(ball.GetSceneObject().GetPosition().y, held.y);
}

// The text covers box, sphere, capsule and mesh colliders, a trigger and a dynamic body. The test
// parses it, loads it through the engine, then checks it by queries and by letting the crate fall.
TEST_F(PhysicsBodies, SceneFileDeclaresCollidersAndBodies) {
    const std::string text = R"({"name": "t", "objects": [
        {"id": "ground", "position": [0, -0.5, 0],
         "colliders": [{"shape": "box", "size": [10, 1, 10]}]},
        {"id": "zone", "position": [3, 1, 0],
         "colliders": [{"shape": "sphere", "radius": 0.75, "isTrigger": true}]},
        {"id": "pole", "position": [-3, 1, 0],
         "colliders": [{"shape": "capsule", "radius": 0.25, "height": 2, "direction": 1, "center": [0, 0.5, 0]}]},
        {"id": "crate", "position": [0, 2, 0],
         "colliders": [{"shape": "box", "size": [1, 1, 1], "body": "dynamic", "mass": 3}]},
        {"id": "ramp", "colliders": [{"shape": "mesh", "points": [[5, 0, -1], [7, 1, -1], [7, 1, 1]],
                                      "triangles": [0, 1, 2]}]}
    ]})";
    std::string error;
    // Parsing is kept apart from loading, so a mistake in the text is reported with its own
    // message before the engine takes part.
    std::unique_ptr<Scene> scene = ReadSceneText(engine, text, "test.json", -1, error);
    ASSERT_TRUE(scene) << error;
    // Load it as the active scene through the engine's loader hook.
    engine.SetSceneFileLoader(
        [&](Engine&, const std::string&, int, std::string&) { return std::move(scene); });
    // The loader hook moves the parsed scene out, so it can supply it for one load. The active
    // scene has to be fetched after this call.
    ASSERT_TRUE(engine.LoadSceneFile("test.json"));
    Scene& s = engine.GetActiveScene();
    SceneObject* crate = s.FindObject("crate");
    ASSERT_TRUE(crate);
    // No component is listed in the text. The Rigidbody comes from the collider entry's "body" and
    // "mass" values.
    Rigidbody* body = crate->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(body->GetMass(), 3.0f);
    // The probe sits at the centre of the trigger sphere. It reports a hit when triggers are asked
    // for, and the next call shows that the default leaves them out.
    EXPECT_TRUE(World().CheckSphere(Vec3(3, 1, 0), 0.1f, kAllLayers, QueryTriggers::Collide));
    EXPECT_FALSE(World().CheckSphere(Vec3(3, 1, 0), 0.1f));
    CastHit hit;
    ASSERT_TRUE(
        World().Raycast(Vec3(-3, 5, 0), Vec3(0, -1, 0), 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    EXPECT_NEAR(hit.distance, 5.0f - 2.5f, kGeomTolerance);  // capsule top at 1 + 0.5 + 1
    // The ground's top is at -0.5 + 0.5 = 0, so the unit crate has to fall 1.5 units and settle
    // with its centre at 0.5. The 0.02 tolerance leaves room for the resting contact.
    for (int i = 0; i < 60; ++i) engine.RunFixedStep();
    EXPECT_NEAR(crate->GetPosition().y, 0.5f, 0.02f);
}

// A bad description must give a log message naming the object, and the world must stay usable
// afterwards. The mesh and the hull end up with nothing to hit, while the capsule is repaired and
// still takes part in queries.
TEST_F(PhysicsBodies, BadShapeDataIsReportedNamingTheObject) {
    ColliderDesc mesh;
    mesh.shape = ColliderShape::TriangleMesh;
    mesh.points = {{0, 0, 0}, {1, 0, 0}};
    // Index 2 needs a third point, but the list has two, so the valid indices are 0 and 1.
    mesh.triangles = {0, 1, 2};
    AddCollider(Object("broken ramp", Vec3()), mesh);
    EXPECT_TRUE(Log::Contains("Collider on \"broken ramp\": a mesh triangle index is outside the 2 points"));
    ColliderDesc hull;
    hull.shape = ColliderShape::ConvexHull;
    AddCollider(Object("empty rock", Vec3()), hull);
    EXPECT_TRUE(Log::Contains("Collider on \"empty rock\": a convex hull needs \"points\""));
    // Both broken objects sit at the origin, and this ray runs down beside it at x = 0.5. An empty
    // result means neither one can be hit.
    EXPECT_TRUE(World().RaycastAll(Vec3(0.5f, 5, 0), Vec3(0, -1, 0), 10.0f).empty());
    // Stepping with the two shapeless colliders still in the scene must work too.
    World().StepSimulation(0.02f);
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    capsule.direction = 5;
    capsule.radius = -0.5f;
    AddCollider(Object("odd pole", Vec3(0, 0, 10)), capsule);
    EXPECT_TRUE(Log::Contains("Collider on \"odd pole\": \"direction\" must be 0, 1 or 2, got 5; using 1"));
    EXPECT_TRUE(Log::Contains("Collider on \"odd pole\": a negative size, radius or height"));
    CastHit hit;
    ASSERT_TRUE(
        World().Raycast(Vec3(0, 5, 10), Vec3(0, -1, 0), 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    // The top at y = 1 shows the fallback to direction 1, which is y. Lying along x or z, the
    // capsule would reach up to 0.5 and the distance would be 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, kGeomTolerance);  // upright, radius 0.5, height 2
}

// Hashes poses and every report over a run: a pile of bodies falling onto boxes.
uint64_t RunPile() {
    // Each call builds its own engine, so no simulation state passes from one run to the next.
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    std::vector<SceneObject*> bodies;
    for (int i = 0; i < 5; ++i) {
        SceneObject* o = scene.CreateObject("step" + std::to_string(i));
        o->SetPose(Vec3(static_cast<float>(i) * 0.7f, static_cast<float>(i) * 0.3f, 0),
                   Quat::AngleAxis(10.0f * i, Vec3::Forward()));
        // No body type is set, so these tilted boxes keep the default and act as the fixed steps
        // that the pile lands on.
        ColliderDesc d;
        d.size = Vec3(1.5f, 0.4f, 2);
        AddCollider(*o, d);
    }
    for (int i = 0; i < 8; ++i) {
        SceneObject* o = scene.CreateObject("body" + std::to_string(i));
        o->SetPosition(Vec3(0.3f * static_cast<float>(i), 3.0f + 0.9f * static_cast<float>(i),
                            0.1f * static_cast<float>(i % 3)));
        ColliderDesc d;
        // Odd bodies are spheres and even ones boxes. Radius and size are both filled in, and the
        // shape decides which one counts.
        d.shape = i % 2 ? ColliderShape::Sphere : ColliderShape::Box;
        d.radius = 0.3f;
        d.size = Vec3(0.5f, 0.5f, 0.5f);
        d.body = BodyType::Dynamic;
        AddCollider(*o, d);
        bodies.push_back(o);
    }
    uint64_t hash = 1469598103934665603ull;
    // Each byte is xored in and the result multiplied, as in FNV-1a, so the order of the data
    // matters as well as its content. Overflow wraps, which is well defined for unsigned values.
    // Raw bytes are read, so a difference in the last bit of a float changes the hash.
    auto mix = [&hash](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    };
    // A local class cannot capture the variables around it, so it gets a pointer to the lambda.
    // All instances feed the same hash, which makes the order of reports between bodies part of
    // the result.
    class Hasher : public Component {
    public:
        explicit Hasher(decltype(mix)* m) : m_Mix(m) {}
        void OnCollisionEnter(const Collision& c) override { Mix(c, 1); }
        void OnCollisionStay(const Collision& c) override { Mix(c, 2); }
        void OnCollisionExit(const Collision& c) override { Mix(c, 3); }

    private:
        // The phase number goes in first, so an enter and a stay with equal contacts hash
        // differently, and a report without contacts still counts.
        void Mix(const Collision& c, int phase) {
            (*m_Mix)(&phase, sizeof phase);
            for (const ContactPoint& p : c.contacts) (*m_Mix)(&p, sizeof p);
        }
        decltype(mix)* m_Mix;
    };
    for (SceneObject* o : bodies) o->AddComponent<Hasher>(&mix);
    for (int step = 0; step < 150; ++step) {
        engine.RunFixedStep();
        // Poses are mixed in after every step, so two runs that part and later meet again still
        // give different hashes.
        for (SceneObject* o : bodies) {
            const Vec3 p = o->GetPosition();
            const Quat q = o->GetRotation();
            mix(&p, sizeof p);
            mix(&q, sizeof q);
        }
    }
    return hash;
}

// The hashes are compared with each other and not with a stored number, so a deliberate change to
// the solver needs no new value here. Both runs share one process, so an order that depends on
// memory addresses could show up as a difference.
TEST(PhysicsDeterminism, TwoRunsGiveTheSameHash) {
    const uint64_t a = RunPile();
    const uint64_t b = RunPile();
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace velmar::testing
