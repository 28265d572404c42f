// What the hero's abilities show: the jetpack with its flame and fuel bar, the dash arrow, the dust and spark
// spawners and the module label. Each is built beside the movement modules' test hero and driven by play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "abilities/dash_module.hpp"
#include "abilities/jetpack_module.hpp"
#include "abilities/move_rig.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/log.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_components.hpp"
#include "presentation/dash_arrow.hpp"
#include "presentation/jetpack_visuals.hpp"
#include "presentation/movement_state_text.hpp"
#include "presentation/particle_spawners.hpp"

namespace velmar {
namespace {

using test::MoveRig;
using test::TestCourse;

constexpr float kDt = 0.02f;

// Counts over the whole log held at this moment, so a caller that wants the errors of one stretch
// must call Log::Clear first.
int ErrorLines() {
    int n = 0;
    for (const LogLine& l : Log::Lines()) n += l.level == LogLevel::Error;
    return n;
}

void Flat(TestCourse& c) { c.Floor(0.0f, -200.0f, 400.0f); }

// One fixed step and one frame of 0.02 s. Steps the rig ran on their own have moved the fixed-step clock
// ahead of the frame clock: the frame clock first catches up (a frame without a step).
void Frame(MoveRig& r, int n = 1) {
    // A lag of 0.12 s, for example, is run off as frames of 0.05, 0.05 and 0.02 s. The 1e-12
    // margin ends the loop when only rounding is left between the two clocks.
    Engine& engine = r.course.GetEngine();
    // In pieces under the longest frame the clock takes.
    for (double lag = engine.GetClock().GetFixedTime() - engine.GetClock().GetFrameTime(); lag > 1e-12;
         lag = engine.GetClock().GetFixedTime() - engine.GetClock().GetFrameTime())
        engine.RunFrame(std::min(lag, 0.05));
    for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
}

// Made inactive and set up before it is created.
ParticleSystem* AddParticles(Scene& scene, const std::string& name) {
    SceneObject* o = scene.CreateObject(name, nullptr, false);
    auto* p = o->AddComponent<ParticleSystem>();
    // With no play at the start, no loop and a rate of zero, the system adds nothing by itself:
    // what ParticleCount shows in the spawner tests is the sum of what the spawner emitted.
    p->m_PlayOnAwake = false;
    p->m_Looping = false;
    p->m_EmissionRate = 0.0f;
    p->m_Direction = {0.0f, 0.0f, 1.0f};
    p->m_Lifetime = 100.0f;  // nothing dies while a test counts
    // Far above the largest exact count checked here (16), so the cap cannot hide a particle too
    // many.
    p->m_MaxParticles = 10000;
    o->SetActive(true);
    return p;
}

// ---- jetpack --------------------------------------------------------------------------------------

struct JetpackRig {
    // Builds the hero with the named modules first, then the things the visuals show, and the
    // visuals last. Their holder stays inactive until every reference is set, because the visuals
    // look for the jetpack module when they are created and need m_Character for that.
    explicit JetpackRig(const std::vector<std::string>& modules = {"Jetpack"},
                        const std::function<void(AbilityModule&)>& configure = {})
        : r(Flat, {0.0f, 0.0f, 0.0f}, modules, {}, configure) {
        Scene& scene = r.course.GetScene();
        model = scene.CreateObject("JetpackModel");
        flame = AddParticles(scene, "Flame");
        flame->m_Looping = true;
        flame->m_EmissionRate = 50.0f;
        root = scene.CreateObject("FuelBar");
        fill = scene.CreateObject("Fill", root)->AddComponent<SpriteRenderer>();
        outline = scene.CreateObject("Outline", root)->AddComponent<SpriteRenderer>();
        // The fill's parent is the bar's root, so one object here serves as both m_UIBarScaler and
        // m_UITransform: its scale shows the fuel, its position follows the anchor, and its active
        // flag hides the bar.
        scaler = fill->GetSceneObject().GetParent();
        anchor = scene.CreateObject("Anchor", &r.collider->GetSceneObject());
        // A child of the hero, so it travels with him and the bar has a moving point to follow.
        anchor->SetLocalPosition({0.0f, 1.5f, 0.0f});
        auto device = std::make_unique<NullAudioDevice>();
        // The clip is added and the plain pointer taken before the device is moved into the
        // service. From then on the service owns the device, and audio is only for reading play
        // counts.
        device->AddClip(SynthesizeClip("Jetpack"));
        audio = device.get();
        r.course.GetEngine().AddService<AudioService>(std::make_unique<AudioService>(std::move(device)));
        roar = model->AddComponent<AudioSource>();
        roar->m_Clip = "Jetpack";
        roar->m_Loop = true;
        SceneObject* holder = scene.CreateObject("Visuals", nullptr, false);
        visuals = holder->AddComponent<JetpackVisuals>();
        visuals->m_Character = r.controller;
        visuals->m_JetpackModel = model;
        visuals->m_JetpackParticles = flame;
        visuals->m_UIBarFill = fill;
        visuals->m_UIBarOutline = outline;
        visuals->m_UIGradient.m_Keys = {{0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}, {1.0f, {0.0f, 1.0f, 0.0f, 1.0f}}};
        visuals->m_UIBarScaler = scaler;
        visuals->m_UITransform = root;
        visuals->m_UIAnchor = anchor;
        visuals->m_JetpackSound = roar;
        holder->SetActive(true);
    }
    // Declared first, so it is built before the constructor's body uses it. The pointers below
    // lead to objects that live in its scene and engine; the rig deletes none of them.
    MoveRig r;
    SceneObject* model = nullptr;
    ParticleSystem* flame = nullptr;
    SceneObject* root = nullptr;
    SpriteRenderer* fill = nullptr;
    SpriteRenderer* outline = nullptr;
    SceneObject* scaler = nullptr;
    SceneObject* anchor = nullptr;
    NullAudioDevice* audio = nullptr;
    AudioSource* roar = nullptr;
    JetpackVisuals* visuals = nullptr;
};

// Flies until the tank runs dry and compares the visuals with the module's own fuel factor at each
// frame, so the test needs no knowledge of how fast fuel burns.
TEST(JetpackVisuals, FlameBurnsWhileFlyingAndTheBarShowsTheFuelLeftInItsGradient) {
    JetpackRig j;
    auto* jet = j.r.Module<JetpackModule>("Jetpack");
    Frame(j.r);
    EXPECT_TRUE(j.model->IsActiveSelf());
    EXPECT_TRUE(j.root->IsActiveSelf());
    EXPECT_EQ(j.fill->m_Color.a, 0.0f) << "a full tank's bar starts hidden";
    EXPECT_FALSE(j.flame->IsPlaying());

    j.r.Button("Jump", true);
    ASSERT_GT(j.r.StepUntil([&] { return j.r.Running() == "Jetpack"; }, 100), 0);
    int flying = 0;
    // The limit of 200 frames (4 s) ends the loop should the fuel never run out.
    while (j.r.Running() == "Jetpack" && flying < 200) {
        Frame(j.r);
        ++flying;
        // The frame that burns the last fuel also ends the module; the checks below hold only
        // while it runs, so that frame is left out.
        if (j.r.Running() != "Jetpack") break;
        const float f = jet->GetFuelAs01Factor();
        ASSERT_LT(f, 1.0f);
        EXPECT_TRUE(j.flame->IsPlaying());
        EXPECT_TRUE(j.roar->IsPlaying());
        if (flying == 5) {
            // Play stands still (a pause): the roar stops, and starts again when play goes on.
            Engine& engine = j.r.course.GetEngine();
            // At time scale 0 a frame passes without play time. The scale goes back to 1 before
            // the next frame, which must start the roar again; the check at the top of the next
            // round proves it.
            engine.GetClock().SetTimeScale(0.0f);
            engine.RunFrame(kDt);
            EXPECT_FALSE(j.roar->IsPlaying());
            engine.GetClock().SetTimeScale(1.0f);
        }
        EXPECT_FLOAT_EQ(j.scaler->GetLocalScale().x, f);
        // The gradient runs from red at 0 to green at 1: with a quarter of the fuel left, red is
        // 0.75 and green 0.25.
        EXPECT_NEAR(j.fill->m_Color.r, 1.0f - f, 1e-5f);
        EXPECT_NEAR(j.fill->m_Color.g, f, 1e-5f);
        EXPECT_EQ(j.fill->m_Color.a, 1.0f);
        EXPECT_EQ(j.outline->m_Color, (Color{1.0f, 1.0f, 1.0f, 1.0f}));
        EXPECT_LT(Distance(j.root->GetPosition(), j.anchor->GetPosition()), 1e-5f);
    }
    // More than ten frames also means that the pause at frame 5 took place, on which the play
    // count of 2 rests.
    ASSERT_GT(flying, 10);
    EXPECT_EQ(j.audio->GetPlayCount("Jetpack"), 2) << "one roar for the flight, and again after the pause";
    EXPECT_FALSE(j.flame->IsPlaying()) << "the flame goes out with the module";
    // Stopping ends only the emission: particles already in the air live on, here for their 100 s.
    EXPECT_GT(j.flame->ParticleCount(), 0);
    EXPECT_FALSE(j.roar->IsPlaying());
}

// The bar's alpha has to stay at 1 through the whole refuelling and may fall only from the frame
// that finds the tank full, at 2 per second.
TEST(JetpackVisuals, TheBarFadesWithinHalfASecondOnceTheTankIsFullAgain) {
    JetpackRig j;
    auto* jet = j.r.Module<JetpackModule>("Jetpack");
    j.r.Button("Jump", true);
    ASSERT_GT(j.r.StepUntil([&] { return j.r.Running() == "Jetpack"; }, 100), 0);
    Frame(j.r, 10);
    j.r.Button("Jump", false);
    // Down again and refuelling on the ground; the bar stays fully visible until the tank is full.
    int frames = 0;
    // The factor is read again after the frame, because that frame may be the one that fills the
    // tank; alpha is then checked below the loop. The limit of 500 frames keeps a tank that never
    // fills from hanging the test.
    while (jet->GetFuelAs01Factor() < 1.0f && frames < 500) {
        Frame(j.r);
        ++frames;
        if (jet->GetFuelAs01Factor() < 1.0f) {
            ASSERT_EQ(j.visuals->GetBarAlpha(), 1.0f);
        }
    }
    ASSERT_EQ(jet->GetFuelAs01Factor(), 1.0f);
    const float atFull = j.visuals->GetBarAlpha();
    EXPECT_EQ(atFull, 1.0f) << "the frame that finds the tank full starts the fade";
    Frame(j.r, 12);  // 0.24 s
    // 12 frames of 0.02 s are 0.24 s, which leaves 1 - 0.48 = 0.52.
    EXPECT_NEAR(j.visuals->GetBarAlpha(), 1.0f - 2.0f * 0.24f, 1e-3f);
    EXPECT_NEAR(j.fill->m_Color.a, j.visuals->GetBarAlpha(), 1e-6f);
    EXPECT_NEAR(j.outline->m_Color.a, j.visuals->GetBarAlpha(), 1e-6f);
    Frame(j.r, 13);  // 0.5 s in all
    // 25 frames make 0.5 s and use up the whole alpha. The comparison is exact, so even a small
    // remainder from rounding would keep the bar from counting as hidden.
    EXPECT_EQ(j.visuals->GetBarAlpha(), 0.0f);
}

// Three ways to have no usable jetpack, each in its own scope with a fresh rig: no such module, a
// locked one, and a character reference that is gone.
TEST(JetpackVisuals, WithoutAnUnlockedJetpackNothingShowsAndNoFlameBurns) {
    {
        JetpackRig j({"Dash"});  // no jetpack module at all
        // Jump is held for 80 frames (1.6 s), the same input that starts the jetpack in the tests
        // above, so an empty flame is not just the result of nobody pressing anything.
        j.r.Button("Jump", true);
        Frame(j.r, 80);
        EXPECT_FALSE(j.model->IsActiveSelf());
        EXPECT_FALSE(j.root->IsActiveSelf());
        EXPECT_EQ(j.flame->ParticleCount(), 0);
        EXPECT_EQ(j.visuals->GetJetpackModule(), nullptr);
    }
    {
        JetpackRig j;
        j.r.Module<JetpackModule>("Jetpack")->SetLocked(true);
        Frame(j.r);
        EXPECT_FALSE(j.model->IsActiveSelf());
        EXPECT_FALSE(j.root->IsActiveSelf());
        // The lock is looked at while play runs, not just at creation: one frame after unlocking,
        // model and bar are back.
        j.r.Module<JetpackModule>("Jetpack")->SetLocked(false);
        Frame(j.r);
        EXPECT_TRUE(j.model->IsActiveSelf());
        EXPECT_TRUE(j.root->IsActiveSelf());
    }
    {
        JetpackRig j;
        // The character lost after creation: the tank found then still shows, and nothing can light the
        // flame.
        j.visuals->m_Character = nullptr;
        j.r.Button("Jump", true);
        Frame(j.r, 80);
        EXPECT_TRUE(j.root->IsActiveSelf());
        EXPECT_FALSE(j.flame->IsPlaying());
        EXPECT_EQ(j.flame->ParticleCount(), 0);
    }
}

// A factor worked out as fuel divided by maximum would be 0 / 0 here, and NaN would spread into
// the bar's scale and colour. The expected reading is 0, an empty tank.
TEST(JetpackVisuals, ALimitedTankOfNoFuelShowsAnEmptyBarNotNaN) {
    JetpackRig j({"Jetpack"}, [](AbilityModule& m) {
        // The cast is valid only because this rig lists the jetpack as its single module; with a
        // second kind in the list, configure would need to check the type first.
        auto& jet = static_cast<JetpackModule&>(m);
        jet.m_UnlimitedFuel = false;
        jet.m_MaxFuel = 0.0f;
    });
    Frame(j.r, 2);
    EXPECT_EQ(j.scaler->GetLocalScale().x, 0.0f);
    for (float c : {j.fill->m_Color.r, j.fill->m_Color.g, j.fill->m_Color.b, j.fill->m_Color.a})
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(j.fill->m_Color.r, 1.0f) << "the gradient's empty end";
    // Empty is not full, so the bar is shown and does not fade.
    EXPECT_EQ(j.visuals->GetBarAlpha(), 1.0f);
}

// ---- dash arrow -----------------------------------------------------------------------------------

struct ArrowRig {
    // The names in without are inputs the hero is built without; "Aim" is the one used below.
    explicit ArrowRig(const std::vector<std::string>& without = {})
        : r(Flat, {0.0f, 0.0f, 0.0f}, {"Dash"}, without) {
        arrowObject = r.course.GetScene().CreateObject("Arrow", &r.collider->GetSceneObject());
        // The component sits on an object of its own. It switches arrowObject off and on, and on
        // that same object it would switch itself off with it.
        arrow = r.course.GetScene().CreateObject("ArrowHolder")->AddComponent<DashArrow>();
        arrow->m_PlayerInput = r.input;
        arrow->m_ModuleManager = r.manager;
        arrow->m_Arrow = arrowObject;
        arrow->m_MaxLength = 3.0f;
    }
    Vec3 Forward() const { return arrowObject->GetForward(); }
    MoveRig r;
    SceneObject* arrowObject = nullptr;
    DashArrow* arrow = nullptr;
};

// The length is m_MaxLength times the length of the aim vector: a push of 0.8 gives 3.0 * 0.8 =
// 2.4.
TEST(DashArrow, PointsWhereTheAimPointsScaledByHowFarItIsPushed) {
    struct Case {
        Vec2 aim;
        Vec3 forward;
        float length;
    };
    // About 0.7071, which makes (-d, d) a vector of length 1: a diagonal at full push must give
    // the full 3.0, not more.
    const float d = std::sqrt(0.5f);
    // clang-format off
    const Case cases[] = {
        {{1.0f, 0.0f}, {1, 0, 0}, 3.0f},
        {{0.5f, 0.0f}, {1, 0, 0}, 1.5f},  // halfway: half the length (past the dash threshold of 0.5)
        {{-d, d}, {-d, d, 0}, 3.0f},
        {{0.0f, -0.8f}, {0, -1, 0}, 2.4f},
    };
    // clang-format on
    for (const Case& c : cases) {
        ArrowRig a;
        a.r.Aim(c.aim);
        Frame(a.r);
        // An on-screen override is always a full push: the stick's own reading, as a pad would give it.
        a.r.input->GetDirectionInput("Aim")->m_ClampedInput = c.aim;
        // Called directly instead of through another frame, so that the arrow reads the value just
        // written before the input is updated again.
        a.arrow->OnFrame();
        EXPECT_TRUE(a.arrowObject->IsActiveSelf());
        EXPECT_LT(Distance(a.Forward(), c.forward), 1e-4f) << c.aim.x << "," << c.aim.y;
        // Only z, the axis the arrow points along, carries the length; x stays at 1 so that a weak
        // push shortens the arrow without thinning it.
        EXPECT_NEAR(a.arrowObject->GetLocalScale().z, c.length, 1e-4f);
        EXPECT_EQ(a.arrowObject->GetLocalScale().x, 1.0f);
        // Its drawing's up side faces the camera's side of the plane.
        EXPECT_LT(Distance(a.arrowObject->GetUp(), {0.0f, 0.0f, -1.0f}), 1e-4f);
    }
}

TEST(DashArrow, HidesWhileNoDashCanStartAndWithoutAnAimInputAskingNothingOfTheDash) {
    ArrowRig a;
    Frame(a.r);
    EXPECT_FALSE(a.arrowObject->IsActiveSelf()) << "no aim past the threshold: no dash could start";
    a.r.Aim({1.0f, 0.0f});
    Frame(a.r);
    EXPECT_TRUE(a.arrowObject->IsActiveSelf());
    a.r.Button("Dash", true);
    Frame(a.r, 3);
    EXPECT_FALSE(a.arrowObject->IsActiveSelf()) << "dashed: the cooldown runs";

    // The dash module itself reports its missing input at each of its selections; the arrow must add none.
    ArrowRig none({"Aim"});
    Frame(none.r);
    const auto errorsPerStep = [&] {
        // Errors are counted per fixed step, not per call, since ten frames need not hold the same
        // number of steps each time. The max keeps a run without steps from dividing by zero.
        const uint64_t before = none.r.course.GetEngine().GetClock().GetStepCount();
        Log::Clear();
        Frame(none.r, 10);
        const uint64_t steps = none.r.course.GetEngine().GetClock().GetStepCount() - before;
        return static_cast<double>(ErrorLines()) / static_cast<double>(std::max<uint64_t>(steps, 1));
    };
    const double withArrow = errorsPerStep();
    // The second measurement is taken with the arrow disabled and serves as the baseline: what
    // remains are the errors logged without it. An equal rate means the arrow logged none.
    none.arrow->SetEnabled(false);
    EXPECT_EQ(withArrow, errorsPerStep()) << "the arrow adds no error of its own";
    EXPECT_FALSE(none.arrowObject->IsActiveSelf());
}

// A zero vector has no direction to turn to, so only the length may follow it. The first frame,
// with a full push up, sets the turn that must survive.
TEST(DashArrow, AZeroAimKeepsTheLastTurn) {
    ArrowRig a;
    a.r.Aim({0.0f, 1.0f});
    Frame(a.r);
    ASSERT_TRUE(a.arrowObject->IsActiveSelf());
    // An aim without a threshold lets a dash start from a centred stick: the arrow then keeps pointing up
    // with no length, instead of turning to a made-up direction.
    DirectionInput* aim = a.r.input->GetDirectionInput("Aim");
    // With the threshold at 0 even a centred stick counts as an aim, so the arrow stays visible
    // and the zero vector really reaches the code that turns it.
    aim->m_DirectionThreshold = 0.0f;
    aim->m_ClampedInput = {};
    a.arrow->OnFrame();
    ASSERT_TRUE(a.arrowObject->IsActiveSelf());
    EXPECT_LT(Distance(a.Forward(), {0.0f, 1.0f, 0.0f}), 1e-4f);
    EXPECT_EQ(a.arrowObject->GetLocalScale().z, 0.0f);
}

// ---- particle spawners ----------------------------------------------------------------------------

// Hands one velocity to the collider every step, as a controller would.
class Pusher : public Component {
public:
    StepPhase GetStepPhase() const override { return StepPhase::Characters; }
    void OnFixedStep() override {
        // With moving false the collider gets no update at all, which differs from a velocity of
        // zero: it keeps its last velocity and its last list of collisions, as if its controller
        // had stopped.
        if (moving && collider) collider->UpdateWithVelocity(velocity);
    }
    Ref<ControlledCapsuleCollider> collider;
    Vec2 velocity;
    bool moving = true;
};

struct SpawnerCourse {
    // The ground or walls are built before the hero is placed among them. The course owns hero,
    // pusher and particles, so the pointers are good for as long as this struct lives.
    explicit SpawnerCourse(const std::function<void(TestCourse&)>& build, Vec3 centre) {
        build(course);
        hero = &course.AddHero(centre);
        pusher = hero->GetSceneObject().AddComponent<Pusher>();
        pusher->collider = hero;
        particles = AddParticles(course.GetScene(), "Dust");
    }
    TestCourse course;
    ControlledCapsuleCollider* hero = nullptr;
    Pusher* pusher = nullptr;
    ParticleSystem* particles = nullptr;
};

// Both thresholds belong to the faster side: 5.0 already emits 1 and 10.0 already emits 3. The
// case of -12.0 shows that speed counts without its sign.
TEST(OnRunParticleSpawner, EmitsTheLowCountFromTheLowSpeedAndTheHighCountFromTheHighSpeed) {
    struct Case {
        float speed;
        int perStep;
    };
    // clang-format off
    const Case cases[] = {{0.0f, 0}, {4.99f, 0}, {5.0f, 1}, {9.9f, 1}, {10.0f, 3}, {15.0f, 3}, {-12.0f, 3}};
    // clang-format on
    for (const Case& c : cases) {
        SpawnerCourse s(Flat, {0.0f, test::kStandingHeight, 0.0f});
        auto* run = s.course.GetScene().CreateObject("Run")->AddComponent<OnRunParticleSpawner>();
        run->m_Collider = s.hero;
        run->m_ParticleSystem = s.particles;
        run->m_LowThreshold = 5.0f;
        run->m_HighThreshold = 10.0f;
        run->m_LowEmissionCount = 1;
        run->m_HighEmissionCount = 3;
        s.pusher->velocity = {c.speed, 0.0f};
        s.course.Step(4);
        // One emission per fixed step: four steps at 10.0 give 4 * 3 = 12 particles.
        EXPECT_EQ(s.particles->ParticleCount(), 4 * c.perStep) << c.speed;
        if (c.perStep > 0) {
            // At the ground point, facing along the ground normal.
            const SceneObject& o = s.particles->GetSceneObject();
            EXPECT_NEAR(o.GetPosition().y, 0.0f, 0.02f);
            EXPECT_LT(Distance(o.GetForward(), {0.0f, 1.0f, 0.0f}), 1e-4f);
        }
    }
    // A character that stops moving (a dead hero) keeps its velocity but raises no more dust.
    SpawnerCourse s(Flat, {0.0f, test::kStandingHeight, 0.0f});
    auto* run = s.course.GetScene().CreateObject("Run")->AddComponent<OnRunParticleSpawner>();
    run->m_Collider = s.hero;
    run->m_ParticleSystem = s.particles;
    run->m_LowThreshold = 5.0f;
    run->m_LowEmissionCount = 1;
    s.pusher->velocity = {8.0f, 0.0f};
    s.course.Step(2);
    s.pusher->moving = false;
    s.course.Step(5);
    // The two moving steps gave one particle each and the five still ones none. As the velocity
    // still reads 8.0, a check of speed alone would have gone on emitting.
    EXPECT_EQ(s.particles->ParticleCount(), 2);
    EXPECT_EQ(s.hero->GetVelocity().x, 8.0f);
}

// A threshold of 3.0 includes a slide at exactly 3.0. Three steps of 2 particles make the 6
// expected.
TEST(OnWallSlideParticleSpawner, EmitsAtTheWallWhileSlidingDownItFastEnough) {
    struct Case {
        float down;
        bool emits;
    };
    for (const Case& c : {Case{2.0f, false}, Case{3.0f, true}, Case{9.0f, true}}) {
        SpawnerCourse s([](TestCourse& t) { t.Wall(1.0f, true, -50.0f, 50.0f); },
                        {1.0f - 0.25f - 0.02f, 10.0f, 0.0f});
        auto* wall = s.course.GetScene().CreateObject("WallDust")->AddComponent<OnWallSlideParticleSpawner>();
        wall->m_Collider = s.hero;
        wall->m_ParticleSystem = s.particles;
        wall->m_Threshold = 3.0f;
        wall->m_EmissionCount = 2;
        // The small push of 0.5 towards the wall holds the hero against it while he slides; he
        // starts with a gap of 0.02, at x = 0.73.
        s.pusher->velocity = {0.5f, -c.down};
        s.course.Step(3);
        // Makes sure the wall is felt, or the slow case would pass without testing the threshold.
        ASSERT_GE(s.hero->GetSideCastInfo().m_WallCastCount, 2) << c.down;
        EXPECT_EQ(s.particles->ParticleCount(), c.emits ? 6 : 0) << c.down;
        if (c.emits) {
            const SceneObject& o = s.particles->GetSceneObject();
            EXPECT_NEAR(o.GetPosition().x, 1.0f, 0.01f);
            EXPECT_LT(Distance(o.GetForward(), {-1.0f, 0.0f, 0.0f}), 1e-4f);
        }
    }
    // Off the wall, nothing.
    SpawnerCourse s(Flat, {0.0f, 5.0f, 0.0f});
    auto* wall = s.course.GetScene().CreateObject("WallDust")->AddComponent<OnWallSlideParticleSpawner>();
    wall->m_Collider = s.hero;
    wall->m_ParticleSystem = s.particles;
    // He falls fast enough but has no wall beside him, and three steps at 9.0 lower him by only
    // 0.54, so he does not reach the floor either.
    s.pusher->velocity = {0.0f, -9.0f};
    s.course.Step(3);
    EXPECT_EQ(s.particles->ParticleCount(), 0);
}

TEST(OnCollisionParticleSpawner, SparksWhereAMoveLosesEnoughSpeedAgainstSomething) {
    struct Case {
        float speed;
        bool sparks;
    };
    // In a step of 0.02 s, 10.0 covers 0.2 and stops short of the wall 0.25 away. 19.9 would cover
    // 0.398 and does hit, but loses just less than the threshold; 20.0 loses exactly enough.
    for (const Case& c : {Case{10.0f, false}, Case{19.9f, false}, Case{20.0f, true}, Case{40.0f, true}}) {
        SpawnerCourse s([](TestCourse& t) { t.Wall(0.5f, true, -50.0f, 50.0f); }, {0.0f, 10.0f, 0.0f});
        auto* hits = s.course.GetScene().CreateObject("Sparks")->AddComponent<OnCollisionParticleSpawner>();
        hits->m_Collider = s.hero;
        hits->m_ParticleSystem = s.particles;
        hits->m_Threshold = 20.0f;
        hits->m_EmissionCount = 5;
        // One step into the wall (0.25 away at most 0.8 per step), then standing against it.
        s.pusher->velocity = {c.speed, 0.0f};
        s.course.Step(1);
        s.pusher->velocity = {};
        s.course.Step(2);
        s.pusher->moving = false;  // its last list keeps the hit, which must not spark again
        s.course.Step(3);
        // Exactly 5 means one emission for the one hit: neither standing against the wall nor the
        // old list left behind may add a second.
        EXPECT_EQ(s.particles->ParticleCount(), c.sparks ? 5 : 0) << c.speed;
        if (c.sparks) {
            const SceneObject& o = s.particles->GetSceneObject();
            EXPECT_NEAR(o.GetPosition().x, 0.5f, 0.02f);
            EXPECT_LT(Distance(o.GetForward(), {-1.0f, 0.0f, 0.0f}), 1e-3f);
        }
    }
}

// One hero is moved from place to place and jumps at each, so the counts add up in fours. The
// jumps are called on the controller directly, without any module.
TEST(OnJumpParticleSpawner, DustLeavesFromTheGroundAWallOrTheFeetAndOnlyWhileEnabled) {
    MoveRig r(
        [](TestCourse& t) {
            t.Floor(0.0f, -200.0f, 400.0f);
            t.Wall(30.0f, true, 5.0f, 60.0f);
        },
        {0.0f, 0.0f, 0.0f}, {});
    ParticleSystem* dust = AddParticles(r.course.GetScene(), "JumpDust");
    SceneObject* holder = r.course.GetScene().CreateObject("Spawner", nullptr, false);
    auto* spawner = holder->AddComponent<OnJumpParticleSpawner>();
    spawner->m_CharacterController = r.controller;
    spawner->m_Collider = r.collider;
    spawner->m_ParticleSystem = dust;
    spawner->m_EmissionCount = 4;
    // The spawner listens to the controller's OnJump while it is enabled, so the controller must
    // be set before the holder becomes active.
    holder->SetActive(true);
    const SceneObject& o = dust->GetSceneObject();

    r.controller->Jump({0.0f, 10.0f}, true, false, false);  // standing: from the ground, facing up
    // No step lies between the jump and this check: the dust is emitted inside the jump's own
    // event.
    EXPECT_EQ(dust->ParticleCount(), 4);
    EXPECT_NEAR(o.GetPosition().y, 0.0f, 0.02f);
    EXPECT_LT(Distance(o.GetForward(), {0.0f, 1.0f, 0.0f}), 1e-4f);

    r.collider->SetPosition({30.0f - 0.25f - 0.02f, 20.0f, 0.0f});  // in the air beside the wall
    // SetPosition alone leaves the ground and wall readings of the old place; they have to be
    // refreshed before the jump, or the dust would leave from there.
    r.collider->UpdateContextInfo();
    ASSERT_FALSE(r.collider->IsGrounded());
    ASSERT_GT(r.collider->GetSideCastInfo().m_WallCastCount, 1);
    r.controller->Jump({-5.0f, 10.0f}, true, false, false);
    EXPECT_EQ(dust->ParticleCount(), 8);
    EXPECT_NEAR(o.GetPosition().x, 30.0f, 0.01f);
    EXPECT_LT(Distance(o.GetForward(), {-1.0f, 0.0f, 0.0f}), 1e-4f);

    r.collider->SetPosition({0.0f, 20.0f, 0.0f});  // in open air: from the bottom of the capsule
    r.collider->UpdateContextInfo();
    r.controller->Jump({0.0f, 10.0f}, true, false, false);
    EXPECT_EQ(dust->ParticleCount(), 12);
    // The capsule's bottom lies 1.0 below its centre, so a jump at 20.0 in open air leaves its
    // dust at 19.0.
    EXPECT_NEAR(o.GetPosition().y, 20.0f - 1.0f, 1e-4f);
    EXPECT_LT(Distance(o.GetForward(), {0.0f, 1.0f, 0.0f}), 1e-4f);

    spawner->SetEnabled(false);
    EXPECT_FALSE(r.controller->OnJump.HasListeners()) << "no listener: the jump plays no sound either";
    r.controller->Jump({0.0f, 10.0f}, true, false, false);
    EXPECT_EQ(dust->ParticleCount(), 12);
    spawner->SetEnabled(true);
    r.controller->Jump({0.0f, 10.0f}, true, false, false);
    // One more emission of 4. Had enabling added a second listener beside an old one, the count
    // would be 20.
    EXPECT_EQ(dust->ParticleCount(), 16);
}

// ---- module label ---------------------------------------------------------------------------------

TEST(MovementStateText, ShowsTheRunningModuleOrDefaultAndStaysUpright) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Jetpack"});
    SceneObject* labelObject = r.course.GetScene().CreateObject("Label", &r.collider->GetSceneObject());
    auto* label = labelObject->AddComponent<TextLabel>();
    auto* text = r.course.GetScene().CreateObject("LabelDriver")->AddComponent<MovementStateText>();
    text->m_AbilityModuleManager = r.manager;
    text->m_TextMesh = label;
    Frame(r);
    // No module runs while he merely stands, and the label then shows this fixed word instead of
    // staying empty.
    EXPECT_EQ(label->m_Text, "Default");
    r.Button("Jump", true);
    ASSERT_GT(r.StepUntil([&] { return r.Running() == "Jetpack"; }, 100), 0);
    Frame(r);
    EXPECT_EQ(label->m_Text, "Jetpack");
    // The label is a child of the hero and would tilt with him by 30 degrees; the next frame has
    // to turn it upright again in world space.
    r.collider->GetSceneObject().SetRotation(Quat::AngleAxis(30.0f, Vec3::Forward()));
    Frame(r);
    EXPECT_LT(Distance(labelObject->GetUp(), Vec3::Up()), 1e-5f);
}

}  // namespace
}  // namespace velmar
