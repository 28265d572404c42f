/*
 * Drives the sprite animator, the fixed-step render interpolator and two follow cameras through
 * simulated time and checks what they show. Rig puts a capsule on a test course with a scripted
 * controller, which hands a set velocity to the collider, while the sprite animator on the visual
 * reads the controller's state and the capsule and moves the hook and the clips. The interpolator
 * and camera tests build bare scenes instead. Timing matters throughout: a fixed step is 0.02 s,
 * so drawn frames often fall between two steps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "character/character_controller_base.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "presentation/camera_followers.hpp"
#include "presentation/render_interpolator.hpp"
#include "presentation/sprite_animator.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

// A controller that moves with a set velocity and reports a set sprite state.
class ScriptedController : public CharacterControllerBase {
public:
    // Stays in force until a test changes it. No gravity is added here, so the capsule goes down
    // only when y is negative.
    Vec2 velocity;
    SpriteState state = "Idle";
    void DefaultUpdateMovement() override {
        if (ControlledCollider* c = GetCollider()) c->UpdateWithVelocity(velocity);
    }
    SpriteState GetCurrentSpriteStateForDefault() const override { return state; }
};

// Each clip lasts half a second and loops, except Death, which can therefore run out. The list
// must include Idle, because the default state is set to that name whatever was passed.
std::shared_ptr<AnimatorController> HeroStates(std::initializer_list<const char*> names) {
    auto c = std::make_shared<AnimatorController>();
    for (const char* n : names) {
        AnimationClip clip;
        clip.name = n;
        clip.length = 0.5f;
        clip.loop = std::string(n) != "Death";
        c->AddClipState(clip);
    }
    c->defaultState = "Idle";
    return c;
}

struct Rig {
    test::TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    ScriptedController* controller = nullptr;
    SceneObject* hook = nullptr;
    SceneObject* visual = nullptr;
    Animator* animator = nullptr;
    SpriteAnimator* sprite = nullptr;

    // Pass floor as false when the test lays its own ground; otherwise the flat floor at height 0
    // would be there as well.
    explicit Rig(SpriteInterpolation mode = SpriteInterpolation::None, bool floor = true) {
        if (floor) course.Floor(0.0f);
        collider = &course.AddHero({0.0f, test::kStandingHeight, 0.0f});
        SceneObject& hero = collider->GetSceneObject();
        auto ctrl = std::make_unique<ScriptedController>();
        // References are filled in before AddComponent takes ownership, so the component is
        // complete when it joins the object. The rig keeps plain pointers, which are good only
        // while the course keeps the objects.
        ctrl->m_ControlledCollider = collider;
        controller = static_cast<ScriptedController*>(hero.AddComponent(std::move(ctrl)));
        Scene& scene = course.GetScene();
        hook = scene.CreateObject("SpriteHook", &hero);
        visual = scene.CreateObject("Visual", hook);
        visual->SetLocalPosition({0.0f, 1.0f, 0.0f});
        animator = visual->AddComponent<Animator>();
        // Sprint and Dangling are left out: the tests below use them as states this animator does
        // not have.
        animator->SetController(HeroStates({"Idle", "Run", "FallStraight", "Death", "WallSlide"}));
        auto s = std::make_unique<SpriteAnimator>();
        s->m_SpriteAnimator = animator;
        s->m_SpriteTransformHook = hook;
        s->m_CharacterController = controller;
        s->m_CapsuleCollider = collider;
        // With the limit at 0.5, a drift of -0.2 leaves the sprite's facing alone, while -8 turns
        // it.
        s->m_MoveSpeedThreshhold = 0.5f;
        s->m_SpriteInterpolation = mode;
        sprite = static_cast<SpriteAnimator*>(visual->AddComponent(std::move(s)));
    }
    // A 60 Hz frame is shorter than a fixed step: 30 frames last 0.5 s and hold about 25 steps, so
    // some frames draw without a new one.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) course.GetEngine().RunFrame(1.0 / 60.0);
    }
};

TEST(SpriteAnimator, StateFacingMirrorAndLean) {
    Log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        Vec2 velocity;
        const char* state;
        float mirror;       // anchor's local scale x
        bool expectLean;    // rolled away from 0
    };
    const Case cases[] = {
        {"idle faces right", {0.0f, 0.0f}, "Idle", 1.0f, false},
        {"running right", {8.0f, 0.0f}, "Run", 1.0f, false},
        {"running left mirrors", {-8.0f, 0.0f}, "Run", -1.0f, false},
        {"slow drift keeps the facing", {-0.2f, 0.0f}, "Idle", 1.0f, false},
        {"unknown state keeps the last one", {3.0f, 0.0f}, "Sprint", 1.0f, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so the facing and clip left by one cannot carry over into the
        // next.
        Rig rig;
        rig.controller->velocity = c.velocity;
        rig.controller->state = c.state;
        rig.Frames(30);
        EXPECT_EQ(rig.hook->GetLocalScale().x, c.mirror) << c.name;
        // Sprint has no clip in the rig, so the animator is expected to stay in Idle, the state it
        // began in.
        const std::string expectedState = std::string(c.state) == "Sprint" ? "Idle" : c.state;
        EXPECT_EQ(rig.animator->CurrentState(), expectedState) << c.name;
        // The floor is flat and each case expects no lean, so the roll must stay within half a
        // degree.
        EXPECT_EQ(std::fabs(rig.sprite->GetLastZRot()) > 0.5f, c.expectLean) << c.name;
        // The anchor sits at the foot of the capsule.
        const CapsuleTransform& capsule = rig.collider->GetCapsuleTransform();
        // Half the capsule's length back along its own up direction, so the point stays right for
        // a tilted capsule too.
        const Vec3 foot = capsule.GetPosition() - capsule.GetUpDirection() * (capsule.GetLength() * 0.5f);
        EXPECT_LT(Distance(rig.hook->GetPosition(), foot), 1e-3f) << c.name;
    }
}

TEST(SpriteAnimator, LeansWithASlopeByTenPercentAFrame) {
    Rig rig(SpriteInterpolation::None, false);
    rig.course.Slope({0.0f, 0.0f, 0.0f}, 30.0f);
    rig.collider->SetPosition({0.0f, 1.5f, 0.0f});
    // The steady downward velocity brings the capsule onto the slope and keeps pressing it there,
    // since the scripted controller has no gravity.
    rig.controller->velocity = {0.0f, -5.0f};
    // If a tenth of the gap closes each frame, 120 frames leave 30 * 0.9^120, about 0.0001
    // degrees, so the one-degree tolerance mostly allows for the fall before contact.
    rig.Frames(120);
    // On a 30-degree slope rising to the right the ground normal leans left: roll towards +30.
    EXPECT_NEAR(rig.sprite->GetLastZRot(), 30.0f, 1.0f);
}

TEST(SpriteAnimator, ADirectlySetStateHoldsWhileTheControllerIsOff) {
    Rig rig;
    rig.Frames(5);
    // Switched off before the clip starts; a running controller still reports Idle, and that would
    // take the place of Death.
    rig.controller->SetEnabled(false);
    rig.sprite->StartAnimation("Death");
    // Ten frames are about 0.17 s, well inside the half-second Death clip.
    rig.Frames(10);
    EXPECT_EQ(rig.animator->CurrentState(), "Death");
    EXPECT_EQ(*rig.sprite->GetCurrentAnimationName(), "Death");
    rig.controller->SetEnabled(true);
    rig.Frames(40);  // the death clip has ended and the controller runs: its state shows again
    EXPECT_EQ(rig.animator->CurrentState(), "Idle");
}

TEST(SpriteAnimator, DanglingWithoutItsStatePlaysIdleWithoutRestarting) {
    Rig rig;
    rig.Frames(2);
    rig.controller->state = "Dangling";
    rig.Frames(1);
    EXPECT_EQ(*rig.sprite->GetCurrentAnimationName(), "CharacterSprite_Idle");
    // Fifteen frames are 0.25 s, half of the 0.5 s clip. A clip restarted each frame would never
    // get beyond about 0.03 of its length.
    rig.Frames(15);
    // A restart every frame would keep the clip at its start.
    EXPECT_GT(rig.animator->Machine().NormalizedTime(), 0.2f);
}

TEST(SpriteAnimator, TeleportsAreShownAtOnceAndSmallStepsSmoothly) {
    // A teleport between steps (a pad acts in a frame) shows at once too, before the next step samples it.
    struct Case {
        float jump;
        bool stepAfter;
        // True when the shown position should still trail the collider, false when it should
        // already match it.
        bool slides;
    };
    // One unit is small enough to be smoothed and five units is not; the last case makes the large
    // jump with no step after it.
    for (const Case c : {Case{1.0f, true, true}, Case{5.0f, true, false}, Case{5.0f, false, false}}) {
        Rig rig(SpriteInterpolation::Interpolate);
        rig.Frames(10);
        const Vec3 start = rig.collider->GetCapsuleTransform().GetPosition();
        rig.collider->SetPosition(start + Vec3{c.jump, 0.0f, 0.0f});
        // A bare fixed step lets the animator sample the new place without a drawn frame in
        // between.
        if (c.stepAfter) rig.course.GetEngine().RunFixedStep();
        const Vec3 shown = rig.sprite->GetInterpolatedPosition();
        const Vec3 now = rig.collider->GetCapsuleTransform().GetPosition();
        EXPECT_EQ(Distance(shown, now) > 1e-3f, c.slides) << c.jump << (c.stepAfter ? " stepped" : " in a frame");
    }
}

TEST(SpriteAnimator, MissingCharacterLogsOnceAndDisables) {
    // The log is shared by the whole process, so earlier messages have to go before an exact count
    // means anything.
    Log::Clear();
    Engine engine;
    SceneObject* o = engine.GetActiveScene().CreateObject("Visual");
    auto* s = o->AddComponent<SpriteAnimator>();
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Log::Count("Sprite animator can't find properly set-up character"), 1);
    EXPECT_FALSE(s->IsEnabled());
}

TEST(RenderInterpolator, StartsFromTheMoverAndSkipsTeleports) {
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    SceneObject* mover = scene.CreateObject("Platform");
    mover->SetPosition({10.0f, 2.0f, 0.0f});
    SceneObject* visual = scene.CreateObject("PlatformVisual");
    // The mover is set before the component is added, because the sampled position is expected to
    // match it right after AddComponent, before any frame has run.
    auto interp = std::make_unique<FixedUpdateRenderInterpolator>();
    interp->m_ActualMover = mover;
    interp->m_SpriteInterpolation = SpriteInterpolation::Interpolate;
    auto* ip = static_cast<FixedUpdateRenderInterpolator*>(visual->AddComponent(std::move(interp)));
    EXPECT_EQ(ip->m_CurrentFixedUpdatePosition, (Vec3{10.0f, 2.0f, 0.0f}));
    EXPECT_EQ(ip->m_CurrentFixedUpdateRotation, Quat::Identity());
    engine.RunFrame(0.03);  // one step and half a step
    EXPECT_NEAR(visual->GetPosition().x, 10.0f, 1e-5f);
    mover->SetPosition({10.5f, 2.0f, 0.0f});
    // The half step left over from the 0.03 s frame remains after this one, so the picture falls
    // midway between the samples 10 and 10.5, near 10.25.
    engine.RunFrame(0.02);
    EXPECT_GT(visual->GetPosition().x, 10.0f);
    EXPECT_LT(visual->GetPosition().x, 10.5f);
    mover->SetPosition({30.0f, 2.0f, 0.0f});  // a teleport
    engine.RunFrame(0.02);
    EXPECT_NEAR(visual->GetPosition().x, 30.0f, 1e-5f);
    mover->Destroy();
    engine.RunFrame(0.02);  // a missing mover does nothing
}

TEST(RenderInterpolator, ExtrapolatesATurningPlatformForward) {
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    SceneObject* mover = scene.CreateObject("Rotor");
    SceneObject* visual = scene.CreateObject("RotorVisual");
    auto interp = std::make_unique<FixedUpdateRenderInterpolator>();
    interp->m_ActualMover = mover;
    interp->m_SpriteInterpolation = SpriteInterpolation::Extrapolate;
    visual->AddComponent(std::move(interp));
    float angle = 0.0f;
    for (int i = 0; i < 5; ++i) {
        angle += 10.0f;
        mover->SetRotation(Quat::AngleAxis(angle, Vec3::Forward()));
        engine.RunFrame(0.02);
    }
    // The mover has turned 50 degrees, 10 per step. Half a step further on, extrapolation should
    // show about 55, inside the bounds of 51 and 60.
    engine.RunFrame(0.01);  // half a step past the last sample
    const float shown = visual->GetRotation().EulerAngles().z;
    EXPECT_GT(shown, angle + 1.0f);
    EXPECT_LT(shown, angle + 10.0f);
}

TEST(BasicCameraTracker, SmoothsLeadsAndKeepsOnlyTheHeading) {
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    SceneObject* hero = scene.CreateObject("Hero");
    SceneObject* anchor = scene.CreateObject("SpriteHook", hero);
    SceneObject* ui = scene.CreateObject("Controls", nullptr, false);
    hero->SetPosition({10.0f, 0.0f, 0.0f});
    hero->SetRotation(Quat::Euler(20.0f, 90.0f, 10.0f));
    SceneObject* cam = scene.CreateObject("CameraRig");
    auto t = std::make_unique<BasicCameraTracker>();
    t->player = hero;
    t->controlUi = ui;
    t->smoothing = 0.5f;
    // At 1 the whole turn is made in a single step, so the heading can be checked at once.
    t->rotationSmoothing = 1.0f;
    auto* tracker = static_cast<BasicCameraTracker*>(cam->AddComponent(std::move(t)));
    engine.RunFixedStep();
    EXPECT_NEAR(cam->GetPosition().x, 5.15f, 1e-4f);  // half way to 10.3
    const Vec3 e = cam->GetRotation().EulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, Quat::Euler(20.0f, 90.0f, 10.0f).EulerAngles().y, 0.5f);
    for (int i = 0; i < 60; ++i) engine.RunFixedStep();
    EXPECT_NEAR(cam->GetPosition().x, 10.3f, 1e-3f);
    // Only the player was handed to the tracker, so it has to find the facing through the hero's
    // child. The lead flips from +0.3 to -0.3, moving the goal from 10.3 to 9.7.
    anchor->SetLocalScale({-1.0f, 1.0f, 1.0f});  // facing left: the goal moves 0.6 to the left
    for (int i = 0; i < 60; ++i) engine.RunFixedStep();
    EXPECT_NEAR(cam->GetPosition().x, 9.7f, 1e-3f);
    // The intro: level smoothing and hidden controls for 2.5 s, then the settled values.
    EXPECT_FALSE(ui->IsActiveSelf());
    // The 121 fixed steps so far make 2.42 s, still short of the intro's end; 160 frames add about
    // 2.67 s, which passes 2.5 s on their own.
    for (int i = 0; i < 160; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(ui->IsActiveSelf());
    EXPECT_EQ(tracker->smoothing, BasicCameraTracker::kSettledSmoothing);
}

TEST(SimpleCamFollow, WarnsOnceWithoutATargetAndFollowsWithLaziness) {
    Log::Clear();
    Engine engine;
    Scene& scene = engine.GetActiveScene();
    SceneObject* cam = scene.CreateObject("Cam");
    auto* follow = cam->AddComponent<dg_simpleCamFollow>();
    for (int i = 0; i < 3; ++i) engine.RunFixedStep();
    EXPECT_EQ(Log::Count("Warning: You should specify a target in the simpleCamFollow script."), 1);
    SceneObject* target = scene.CreateObject("Cube");
    target->SetPosition({10.0f, 0.0f, 0.0f});
    // The warning must not switch the component off: it is given a target here and has to follow
    // it without being enabled again.
    follow->target = target;
    follow->generalOffset = {0.0f, 0.0f, -10.0f};
    follow->lookAtTarget = false;
    engine.RunFixedStep();
    EXPECT_NEAR(cam->GetPosition().x, 1.0f, 1e-5f);  // a tenth of the way
}

}  // namespace
}  // namespace velmar
