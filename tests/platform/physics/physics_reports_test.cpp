// Trigger and collision reports over scripted motion.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

// Writes every report its object receives as "<hook> <other object>" into a shared list.
class Recorder : public Component {
public:
    // The list belongs to whoever made it and must outlive this component, since reports can still
    // arrive while the scene is being torn down.
    explicit Recorder(std::vector<std::string>* log) : m_Log(log) {}
    void OnTriggerEnter(Collider& other) override { Add("trigger enter", other.GetSceneObject()); }
    void OnTriggerStay(Collider& other) override { Add("trigger stay", other.GetSceneObject()); }
    void OnTriggerExit(Collider& other) override { Add("trigger exit", other.GetSceneObject()); }
    // Stores the collision as well as logging it, so a test can look at contacts once the step is
    // over. An exit leaves `last` alone, so it then still holds the last touching step.
    void OnCollisionEnter(const Collision& c) override {
        Add("collision enter", *c.object);
        last = c;
    }
    void OnCollisionStay(const Collision& c) override {
        Add("collision stay", *c.object);
        last = c;
    }
    void OnCollisionExit(const Collision& c) override { Add("collision exit", *c.object); }
    Collision last;

private:
    // The receiver comes first, as in "zone: trigger enter ball". Names are copied into the line,
    // so the log stays readable after either object is destroyed.
    void Add(const char* what, const SceneObject& other) {
        m_Log->push_back(GetSceneObject().GetName() + ": " + what + " " + other.GetName());
    }
    std::vector<std::string>* m_Log;
};

// Fixture for the report tests: scene objects get recorders that share one log, so the order of
// lines across objects can be checked as well as their text.
class PhysicsReports : public PhysicsTest {
protected:
    // Tearing the scene down reports exits to the recorders, which write to `log`: do it while it lives.
    ~PhysicsReports() override { engine.ResetToEmptyScene(); }
    // Attaches to the object that holds the collider. An object without a recorder still takes
    // part in the physics, but its side of a report never reaches the log.
    Recorder& Record(Collider& c) { return *c.GetSceneObject().AddComponent<Recorder>(&log); }
    // Collapses runs of the same line: "x" x3.
    std::vector<std::string> Runs() const {
        // Enter, stay, stay becomes "enter", "stay x2". A single line gets no suffix and an empty
        // log gives an empty list. Lines that alternate between two objects are not collapsed,
        // because only neighbours are compared.
        std::vector<std::string> out;
        int count = 0;
        for (size_t i = 0; i < log.size(); ++i) {
            ++count;
            // A run ends at the last line or where the next one differs. The end test comes first,
            // so `log[i + 1]` is not read past the end.
            if (i + 1 == log.size() || log[i + 1] != log[i]) {
                out.push_back(log[i] + (count > 1 ? " x" + std::to_string(count) : ""));
                count = 0;
            }
        }
        return out;
    }
    // The body is kinematic, so the ball stays where the test puts it instead of falling.
    Collider& KinematicBall(const std::string& name, Vec3 at, float radius) {
        Collider& c = Sphere(name, at, radius);
        c.GetSceneObject().AddComponent<Rigidbody>()->SetKinematic(true);
        return c;
    }
    // Being a member of the derived class, it is destroyed before the base fixture and its engine,
    // which is why the destructor above empties the scene first.
    std::vector<std::string> log;
};

TEST_F(PhysicsReports, TriggerEnterStayExitOverAScriptedPass) {
    Collider& zone = Box("zone", Vec3(), Vec3(2, 2, 2));
    zone.SetTrigger(true);
    Record(zone);
    Collider& ball = KinematicBall("ball", Vec3(-3, 0, 0), 0.5f);
    Record(ball);
    // 0.3 per step from x = -3.1: the centre is within 1.5 of the box's middle (overlap) at steps 6..15.
    for (int step = 1; step <= 20; ++step) {
        // The position is computed from the step number, so rounding does not build up. The centre
        // goes from -1.6 to -1.3 on entry and from 1.4 to 1.7 on leaving, so no step lands on the
        // 1.5 limit. The move precedes the step that has to notice it.
        ball.GetSceneObject().SetPosition(Vec3(-3.1f + 0.3f * static_cast<float>(step), 0, 0));
        engine.RunFixedStep();
    }
    std::vector<std::string> expected = {"zone: trigger enter ball", "ball: trigger enter zone"};
    // Ten overlapping steps, 6 to 15, give one enter and nine stays; the exit comes at step 16. In
    // each step the zone's line is expected before the ball's.
    for (int i = 0; i < 9; ++i) {
        expected.push_back("zone: trigger stay ball");
        expected.push_back("ball: trigger stay zone");
    }
    expected.push_back("zone: trigger exit ball");
    expected.push_back("ball: trigger exit zone");
    EXPECT_EQ(log, expected);
}

// Reports of one step come in the colliders' creation order, not in the order their touches began.
TEST_F(PhysicsReports, ReportsComeInCreationOrderWhateverOrderTheTouchesBegan) {
    Collider& zone = Box("zone", Vec3(), Vec3(6, 6, 6));
    zone.SetTrigger(true);
    Record(zone);
    std::vector<Collider*> balls;
    for (int i = 1; i <= 3; ++i) {
        balls.push_back(
            &KinematicBall("b" + std::to_string(i), Vec3(20.0f + 3.0f * static_cast<float>(i), 0, 0), 0.5f));
    }
    // The last-made ball enters first, the first-made last; one step each, then one with all three in.
    std::vector<std::vector<std::string>> steps;
    for (int step = 0; step < 4; ++step) {
        if (step < 3) {
            const int ball = 2 - step;
            balls[static_cast<size_t>(ball)]->GetSceneObject().SetPosition(
                Vec3(-1.5f + 1.5f * static_cast<float>(ball), 0, 0));
        }
        log.clear();
        engine.RunFixedStep();
        steps.push_back(log);
    }
    using Lines = std::vector<std::string>;
    EXPECT_EQ(steps[0], (Lines{"zone: trigger enter b3"}));
    EXPECT_EQ(steps[1], (Lines{"zone: trigger enter b2", "zone: trigger stay b3"}));
    EXPECT_EQ(steps[2], (Lines{"zone: trigger enter b1", "zone: trigger stay b2", "zone: trigger stay b3"}));
    EXPECT_EQ(steps[3], (Lines{"zone: trigger stay b1", "zone: trigger stay b2", "zone: trigger stay b3"}));
}

TEST_F(PhysicsReports, AMovingStaticTriggerIsReportedOverARestingBody) {
    // The same pass the other way round: the static trigger moves (as a world turn moves every static) and
    // the body rests; its pairs are found from the static's side.
    Collider& zone = Box("zone", Vec3(3.1f, 0, 0), Vec3(2, 2, 2));
    zone.SetTrigger(true);
    Record(zone);
    Collider& ball = KinematicBall("ball", Vec3(), 0.5f);
    Record(ball);
    engine.RunFixedStep();
    for (int step = 1; step <= 20; ++step) {
        zone.GetSceneObject().SetPosition(Vec3(3.1f - 0.3f * static_cast<float>(step), 0, 0));
        engine.RunFixedStep();
    }
    std::vector<std::string> expected = {"zone: trigger enter ball", "ball: trigger enter zone"};
    for (int i = 0; i < 9; ++i) {
        expected.push_back("zone: trigger stay ball");
        expected.push_back("ball: trigger stay zone");
    }
    expected.push_back("zone: trigger exit ball");
    expected.push_back("ball: trigger exit zone");
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsReports, DisablingMidTouchReportsExitAtOnceAndNothingAfter) {
    Collider& zone = Box("zone", Vec3(), Vec3(2, 2, 2));
    zone.SetTrigger(true);
    Record(zone);
    // The ball has no recorder, so each line expected below is the zone's.
    Collider& ball = KinematicBall("ball", Vec3(0, 0, 0), 0.5f);
    engine.RunFixedStep();
    engine.RunFixedStep();
    EXPECT_EQ(Runs(), (std::vector<std::string>{"zone: trigger enter ball", "zone: trigger stay ball"}));
    log.clear();
    ball.SetEnabled(false);
    // No step runs between the disabling and this check: the exit has to come from within
    // `SetEnabled`.
    EXPECT_EQ(log, std::vector<std::string>{"zone: trigger exit ball"});
    log.clear();
    engine.RunFixedStep();
    EXPECT_TRUE(log.empty());
    // Enabling starts a new touch, so the next step reports an enter and not a stay, although the
    // ball has not moved.
    ball.SetEnabled(true);
    engine.RunFixedStep();
    EXPECT_EQ(log, std::vector<std::string>{"zone: trigger enter ball"});
    log.clear();
    ball.GetSceneObject().Destroy();
    engine.RunFixedStep();  // the destroy is applied at the end of this step
    // Just the last line is checked, because the ball is still there during the step and may log a
    // stay before its exit.
    EXPECT_EQ(log.back(), "zone: trigger exit ball");
}

// Disables a collider when its object hears of a trigger entry.
class DisableOnEnter : public Component {
public:
    // Reacts to whichever collider enters and switches off a fixed target, which need not be the
    // one that entered. The target is not owned.
    explicit DisableOnEnter(Collider* target) : m_Target(target) {}
    void OnTriggerEnter(Collider&) override { m_Target->SetEnabled(false); }

private:
    Collider* m_Target;
};

TEST_F(PhysicsReports, AHandlerDisablingAColliderVoidsItsUndeliveredReports) {
    Collider& zone = Box("zone", Vec3(), Vec3(4, 4, 4));
    zone.SetTrigger(true);
    Record(zone);
    // Both balls start inside the zone, so their entries fall due in the same step. The test needs
    // this one, created first, to be delivered first.
    Collider& first = KinematicBall("first", Vec3(-0.5f, 0, 0), 0.5f);
    Collider& second = KinematicBall("second", Vec3(0.5f, 0, 0), 0.5f);
    // With a recorder on the second ball too, a report that reached its side alone would still
    // show up.
    Record(second);
    zone.GetSceneObject().AddComponent<DisableOnEnter>(&second);
    engine.RunFixedStep();
    // The zone heard of the first ball and switched the second off before its entry was delivered: no
    // entry and no exit for it, on either side.
    EXPECT_EQ(log, (std::vector<std::string>{"zone: trigger enter first"}));
    log.clear();
    engine.RunFixedStep();
    // A second step would reveal a late exit or a stay for the disabled ball.
    EXPECT_EQ(log, (std::vector<std::string>{"zone: trigger stay first"}));
    EXPECT_FALSE(second.IsEnabled());
    (void)first;
}

TEST_F(PhysicsReports, FallingBodyCollidesWithGroundAndRestsWithUpwardContactNormals) {
    // The top face is at y = 0. The crate's bottom starts at 0.5, so it falls half a unit before
    // touching.
    Collider& ground = Box("ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Record(ground);
    Collider& crate = Box("crate", Vec3(0, 1.0f, 0), Vec3(1, 1, 1));
    crate.GetSceneObject().AddComponent<Rigidbody>();
    Recorder& rec = Record(crate);
    for (int i = 0; i < 60; ++i) engine.RunFixedStep();
    const std::vector<std::string> runs = Runs();
    // Stops the test before `runs[0]` and `runs[1]` are read from a shorter list. Ground and crate
    // lines alternate, so they stay separate runs: two enters plus at least one step of stays make
    // four.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0], "ground: collision enter crate");
    EXPECT_EQ(runs[1], "crate: collision enter ground");
    // Ending on a stay shows that the crate is still touching after 60 steps and has not bounced
    // away.
    EXPECT_EQ(log.back(), "crate: collision stay ground");
    ASSERT_FALSE(rec.last.contacts.empty());
    for (const ContactPoint& p : rec.last.contacts) {
        ExpectNear(p.normal, Vec3(0, 1, 0), 1e-3f, "from the ground towards the crate");
        EXPECT_LT(p.separation, kGeomTolerance + 0.005f);
        EXPECT_NEAR(p.point.y, 0.0f, 0.02f);  // on the crate's bottom face
    }
    EXPECT_EQ(rec.last.object.Get(), &ground.GetSceneObject());
    // Ground top 0 plus half the crate's height gives a resting centre of 0.5.
    EXPECT_NEAR(crate.GetSceneObject().GetPosition().y, 0.5f, 0.02f);
}

TEST_F(PhysicsReports, KinematicTouchesAreReportedOnlyWhenAsked) {
    // No rigidbody here, so this covers a kinematic body against a static collider; the platform
    // below covers kinematic against kinematic.
    Collider& wall = Box("wall", Vec3(), Vec3(2, 2, 2));
    Record(wall);
    Collider& pusher = Box("pusher", Vec3(1.2f, 0, 0), Vec3(1, 1, 1));  // 0.3 into the wall
    Rigidbody* body = pusher.GetSceneObject().AddComponent<Rigidbody>();
    body->SetKinematic(true);
    // Kinematic too, 0.2 into the pusher (and into the wall, which neither of them asks to hear about).
    Collider& platform = Box("platform", Vec3(1.2f, 0.8f, 0), Vec3(1, 1, 1));
    platform.GetSceneObject().AddComponent<Rigidbody>()->SetKinematic(true);
    Record(pusher);
    engine.RunFixedStep();
    EXPECT_TRUE(log.empty());
    // Set on the pusher alone. Its touches began before the flag, yet the next step reports them
    // as enters. The platform has no recorder, so its side is not in the list.
    body->SetReportKinematicContacts(true);
    engine.RunFixedStep();
    engine.RunFixedStep();
    EXPECT_EQ(Runs(),
              (std::vector<std::string>{"wall: collision enter pusher", "pusher: collision enter wall",
                                        "pusher: collision enter platform", "wall: collision stay pusher",
                                        "pusher: collision stay wall", "pusher: collision stay platform"}));
}

// With no dynamic body the step runs only Bullet's contact pass. The reports must be those of Bullet's whole
// step bit for bit: the same scripted motion with one dynamic crate far away (which takes the whole step).
TEST(PhysicsKinematicStep, ReportsAreThoseOfTheWholeStepBitForBit) {
    struct Seen {
        std::vector<std::string> log;
        std::vector<float>
            numbers;  // every contact's point, normal and separation, and the relative velocity
    };
    auto run = [](bool farCrate) {
        Seen seen;
        class Keep : public Component {
        public:
            explicit Keep(Seen* s) : m_Seen(s) {}
            void OnCollisionEnter(const Collision& c) override { Add("enter", c); }
            void OnCollisionStay(const Collision& c) override { Add("stay", c); }
            void OnCollisionExit(const Collision& c) override { Add("exit", c); }

        private:
            void Add(const char* what, const Collision& c) {
                m_Seen->log.push_back(GetSceneObject().GetName() + " " + what + " " + c.object->GetName());
                for (const ContactPoint& p : c.contacts) {
                    m_Seen->numbers.insert(
                        m_Seen->numbers.end(),
                        {p.point.x, p.point.y, p.point.z, p.normal.x, p.normal.y, p.normal.z, p.separation});
                }
                const Vec3 v = c.relativeVelocity;
                m_Seen->numbers.insert(m_Seen->numbers.end(), {v.x, v.y, v.z});
            }
            Seen* m_Seen;
        };
        struct Fixture : PhysicsTest {
            void TestBody() override {}
            using PhysicsTest::Box;
            using PhysicsTest::Capsule;
            using PhysicsTest::engine;
        } f;
        Collider& floor = f.Box("floor", Vec3(0, -0.5f, 0), Vec3(8, 1, 2));
        floor.GetSceneObject().AddComponent<Keep>(&seen);
        Collider& wall = f.Box("wall", Vec3(3, 1, 0), Vec3(1, 3, 2), Quat::Euler(0, 0, 20));
        wall.GetSceneObject().AddComponent<Keep>(&seen);
        Collider& platform = f.Box("platform", Vec3(-2, 0.9f, 0), Vec3(1.5f, 0.3f, 1));
        platform.GetSceneObject().AddComponent<Rigidbody>()->SetKinematic(true);
        Collider& hero = f.Capsule("hero", Vec3(-3, 0.95f, 0), 0.3f, 2.0f);
        Rigidbody* body = hero.GetSceneObject().AddComponent<Rigidbody>();
        body->SetKinematic(true);
        body->SetReportKinematicContacts(true);
        hero.GetSceneObject().AddComponent<Keep>(&seen);
        if (farCrate) {
            f.Box("crate", Vec3(500, 10, 0), Vec3(1, 1, 1)).GetSceneObject().AddComponent<Rigidbody>();
        }
        // Along the floor, through the platform, into the tilted wall and out again.
        for (int step = 1; step <= 120; ++step) {
            const float t = static_cast<float>(step) * 0.02f;
            body->MovePosition(Vec3(-3.0f + 5.8f * std::sin(t * 1.3f), 0.95f + 0.1f * std::sin(t * 7.0f), 0));
            f.engine.RunFixedStep();
        }
        f.engine.ResetToEmptyScene();
        return seen;
    };
    const Seen fast = run(false), whole = run(true);
    EXPECT_EQ(fast.log, whole.log);
    ASSERT_EQ(fast.numbers.size(), whole.numbers.size());
    EXPECT_GT(fast.log.size(), 200u);
    for (size_t i = 0; i < fast.numbers.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(fast.numbers[i]), std::bit_cast<uint32_t>(whole.numbers[i])) << i;
    }
}

TEST_F(PhysicsReports, IgnoredPairsAndLayersFallThrough) {
    struct Case {
        const char* name;
        bool ignorePair;
        bool ignoreLayers;
    };
    for (const Case& c :
         {Case{"pair", true, false}, Case{"layers", false, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        // The fixture's scene is reused for each case. The log is cleared after the reset, because
        // tearing down the previous crate can add an exit line.
        engine.ResetToEmptyScene();
        log.clear();
        Collider& ground = Box("ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
        Collider& crate = Box("crate", Vec3(0, 1.0f, 0), Vec3(1, 1, 1));
        crate.GetSceneObject().SetLayer(8);
        crate.GetSceneObject().AddComponent<Rigidbody>();
        Record(crate);
        // Passing false switches the rule off, so the "neither" case is the control that shows the
        // crate landing normally. The checks below swap the arguments, since both rules must hold
        // in either order.
        World().IgnoreCollision(ground, crate, c.ignorePair);
        World().IgnoreLayerCollision(0, 8, c.ignoreLayers);
        EXPECT_EQ(World().IsCollisionIgnored(crate, ground), c.ignorePair);
        EXPECT_EQ(World().IsLayerCollisionIgnored(8, 0), c.ignoreLayers);
        for (int i = 0; i < 50; ++i) engine.RunFixedStep();
        // A crate resting on the ground has its centre at 0.5, while the ground's underside is at
        // -1. A centre below that has gone right through.
        const bool fell = crate.GetSceneObject().GetPosition().y < -1.0f;
        EXPECT_EQ(fell, c.ignorePair || c.ignoreLayers);
        EXPECT_EQ(log.empty(), c.ignorePair || c.ignoreLayers);
        // Queries still see the ground whatever the simulation ignores.
        EXPECT_TRUE(World().Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10.0f, 1u << 0));
        // The rule is kept by layer number and not by object, so it is switched off again here.
        World().IgnoreLayerCollision(0, 8, false);
    }
}

}  // namespace
}  // namespace velmar::testing
