// The in-scene level switcher with the real hero: course starts and their event, the camera, the key R and
// the debug button grid, the trigger volumes that switch or choose the course, and the indices and row
// lengths that mean nothing.
#include "game/in_scene_level_switcher.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "abilities/climb_rig.hpp"
#include "game/level_transition.hpp"
#include "game/respawn_point_setter.hpp"
#include "platform/input/input_service.hpp"
#include "platform/physics/collider.hpp"
#include "support/fake_input_device.hpp"

namespace velmar::test {
namespace {

// For positions that are set outright; checks made after physics steps use wider tolerances.
constexpr float kExact = 1e-4f;

// Five courses side by side, 20 units apart, their starts 2 above the floor; a camera 30 in front.
struct SwitcherScene {
    explicit SwitcherScene(int a_PerRow = 3) : rig([](TestCourse& c) { c.Floor(0.0f, -10.0f, 200.0f); }) {
        // The hero begins at x = -5, away from all the starts (0, 20, 40, 60 and 80), so finding
        // him at one of them shows that the switcher put him there.
        rig.Start({-5, 0, 0});
        Scene& scene = rig.course.GetScene();
        camera = scene.CreateObject("Camera");
        camera->SetPosition({0, 3, -30});
        SceneObject* o = scene.CreateObject("Switcher");
        // Attached uninitialised so that its courses, character and camera can be filled in first;
        // ActivateLoadedComponents below then brings it up with everything set.
        switcher = static_cast<InSceneLevelSwitcher*>(
            o->AttachComponentUninitialised(std::make_unique<InSceneLevelSwitcher>()));
        for (int i = 0; i < 5; ++i) {
            SceneObject* course = scene.CreateObject("Course" + std::to_string(i + 1));
            SceneObject* start = scene.CreateObject("Start", course);
            start->SetPosition({20.0f * static_cast<float>(i), 2.0f, 0.0f});
            auto* level = course->AddComponent<InSceneLevel>();
            level->m_StartPoint = start;
            switcher->m_Levels.emplace_back(level);
        }
        switcher->m_Character = rig.controller;
        switcher->m_Camera = camera;
        switcher->m_ButtonSize = 40;
        switcher->m_ButtonsPerRow = a_PerRow;
        scene.ActivateLoadedComponents();
        // Added before any step, so the start that the switcher makes on its first step is counted
        // too.
        switcher->OnLevelStart.AddListener(*switcher, [this] { ++starts; });
    }
    SceneObject& Trigger(Vec3 a_Centre) { return rig.course.Trigger(a_Centre, {1, 4, 4}); }
    // A small body that enters trigger volumes (not the hero).
    void Throw(Vec3 a_Centre) {
        // Nothing actually moves it: the box is created already inside the volume, and the steps
        // that follow report it as entering.
        SceneObject* o = rig.course.GetScene().CreateObject("Box");
        o->SetPosition(a_Centre);
        ColliderDesc desc;
        desc.size = {0.3f, 0.3f, 0.3f};
        desc.body = BodyType::Kinematic;
        AddCollider(*o, desc);
    }

    ClimbRig rig;
    SceneObject* camera = nullptr;
    InSceneLevelSwitcher* switcher = nullptr;
    int starts = 0;
};

TEST(InSceneLevelSwitcher, ItsFirstStepStartsTheFirstCourseAndBringsTheCamera) {
    SwitcherScene s;
    s.rig.Step();  // placed before the step, then one step of falling
    EXPECT_NEAR(s.rig.P().x, 0.0f, kExact);
    EXPECT_NEAR(s.rig.P().y, 2.0f, 0.05f);
    EXPECT_EQ(s.starts, 1);
    // The camera's height is the start's 2, down from 3, and only its z of -30 is kept.
    EXPECT_EQ(s.camera->GetPosition(), (Vec3{0.0f, 2.0f, -30.0f})) << "onto the hero, keeping its depth";
}

TEST(InSceneLevelSwitcher, StartLevelPlacesTheHeroRaisesTheEventAndIgnoresIndicesOutsideTheList) {
    SwitcherScene s;
    s.rig.Step();
    // Takes effect within the call, with no step in between: index 3 is the fourth course, at x =
    // 3 * 20 = 60. The count becomes 2 because the first step had already started course 0.
    s.switcher->StartLevel(3);
    EXPECT_EQ(s.switcher->GetCurrentIndex(), 3);
    EXPECT_NEAR(s.rig.P().x, 60.0f, kExact);
    EXPECT_EQ(s.starts, 2);
    // The step before left the hero falling, so zero velocity shows that a course start also stops
    // him.
    EXPECT_EQ(s.rig.V(), Vec2::Zero());
    // With five courses the valid indices are 0 to 4, so 5 is the first one past the end. Both
    // ways of setting the index must leave the course, the event count and the hero untouched.
    for (const int bad : {5, 7, -1, -100}) {
        SCOPED_TRACE(bad);
        s.switcher->StartLevel(bad);
        s.switcher->SetIndex(bad);
        EXPECT_EQ(s.switcher->GetCurrentIndex(), 3);
        EXPECT_EQ(s.starts, 2);
        EXPECT_NEAR(s.rig.P().x, 60.0f, kExact);
    }
}

TEST(InSceneLevelSwitcher, ButtonsFormARightAlignedGridAndAClickStartsItsCourse) {
    SwitcherScene s;
    DebugGuiLayer& layer = UseDebugGui(s.rig.course.GetEngine());
    layer.SetScreenSize(800, 600);
    s.rig.course.GetEngine().RunFrame(1.0 / 60.0);
    // Three buttons of 40 take 120, so on a screen 800 wide each row begins at 800 - 120 = 680.
    // The short second row begins there too, so it fills from the left and leaves its gap at the
    // right edge.
    const std::vector<DebugGuiItem> expected{
        {DebugGuiItem::Kind::Button, "1", {680, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "2", {720, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "3", {760, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "4", {680, 40, 40, 40}},
        {DebugGuiItem::Kind::Button, "5", {720, 40, 40, 40}},
    };
    EXPECT_EQ(layer.LastPass(), expected);
    // Labels count from 1 and indices from 0, so button 4 starts index 3. The click is only queued
    // here; the next frame's pass acts on it.
    layer.QueueClick("4");
    s.rig.course.GetEngine().RunFrame(1.0 / 60.0);
    EXPECT_EQ(s.switcher->GetCurrentIndex(), 3);
    EXPECT_NEAR(s.rig.P().x, 60.0f, kExact);
    EXPECT_NEAR(s.camera->GetPosition().x, 60.0f, kExact);
}

// A row length of zero or less gives no columns to lay buttons out in, so nothing is drawn and a
// button's rectangle comes back as the default one.
TEST(InSceneLevelSwitcher, NoRowLengthNoGrid) {
    for (const int perRow : {0, -2}) {
        SwitcherScene s(perRow);
        DebugGuiLayer& layer = UseDebugGui(s.rig.course.GetEngine());
        s.rig.course.GetEngine().RunFrame(1.0 / 60.0);
        EXPECT_TRUE(layer.LastPass().empty());
        EXPECT_EQ(s.switcher->GetButtonRect(3, 800.0f), ScreenRect{});
    }
}

TEST(InSceneLevelSwitcher, ARespawnPointSetterChoosesWhatTheKeyRRestarts) {
    SwitcherScene s;
    auto device = std::make_unique<FakeInputDevice>();
    FakeInputDevice* keys = device.get();
    s.rig.course.GetEngine().AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    s.rig.Step();
    // Placed around the hero only after the first step has brought him to x = 0, so that he is the
    // one who enters it.
    s.Trigger({0, 2, 0}).AddComponent<RespawnPointSetter>()->m_Index = 2;
    s.rig.Step(2);
    EXPECT_EQ(s.switcher->GetCurrentIndex(), 2);
    EXPECT_NEAR(s.rig.P().x, 0.0f, 0.01f) << "nothing else happens";
    // The fake device does not advance by itself: the test sets the key's down edge and raises the
    // state id with it, to present a new input state.
    keys->keysDown.insert("R");
    ++keys->id;
    s.rig.course.GetEngine().RunFrame(1.0 / 60.0);
    // The restart goes to the index chosen by the trigger, 2 * 20 = 40, and not to the course the
    // hero was standing in.
    EXPECT_NEAR(s.rig.P().x, 40.0f, kExact);
    EXPECT_NEAR(s.camera->GetPosition().x, 40.0f, kExact);
}

TEST(InSceneLevelSwitcher, AnythingEnteringALevelTransitionSwitchesTheCourse) {
    SwitcherScene s;
    s.rig.Step();
    // Far from the hero at x = 0, so only the box can set it off; it is still the hero who is
    // moved, to 4 * 20 = 80.
    s.Trigger({-12, 2, 0}).AddComponent<LevelTransition>()->m_Index = 4;
    s.Throw({-12, 2, 0});
    s.rig.Step(2);
    EXPECT_EQ(s.switcher->GetCurrentIndex(), 4);
    EXPECT_NEAR(s.rig.P().x, 80.0f, kExact);
    // A transition to a course that is not there does nothing.
    s.Trigger({-30, 2, 0}).AddComponent<LevelTransition>()->m_Index = 9;
    s.Throw({-30, 2, 0});
    s.rig.Step(2);
    EXPECT_EQ(s.switcher->GetCurrentIndex(), 4);
}

TEST(InSceneLevelSwitcher, ADestroyedCachedSwitcherReadsAsMissing) {
    SwitcherScene s;
    s.rig.Step();
    Engine& engine = s.rig.course.GetEngine();
    // This lookup comes first so that a switcher has been found once before it is destroyed; the
    // lookup after Destroy must then give null at once, without a step in between.
    ASSERT_EQ(InSceneLevelSwitcher::Get(engine), s.switcher);
    s.switcher->GetSceneObject().Destroy();
    EXPECT_EQ(InSceneLevelSwitcher::Get(engine), nullptr);
    s.Trigger({-12, 2, 0}).AddComponent<LevelTransition>()->m_Index = 1;
    s.Throw({-12, 2, 0});
    s.rig.Step(2);  // a scene without a switcher: the trigger does nothing
    // Course 1 would have put him at x = 20.
    EXPECT_NEAR(s.rig.P().x, 0.0f, 0.01f);
}

}  // namespace
}  // namespace velmar::test

namespace velmar::test {
namespace {

// Counts the course starts its engine's switcher announces.
class CourseStartCounter : public Component {
public:
    // Paired with OnDisable, which removes the listener by the id kept here; the callback captures
    // this component, so it must not stay registered once the component is disabled.
    void OnEnable() override {
        m_Listener = InSceneLevelSwitcher::OnLevelStart.AddListener(*this, [this] { ++starts; });
    }
    void OnDisable() override { InSceneLevelSwitcher::OnLevelStart.RemoveListener(m_Listener); }
    int starts = 0;

private:
    LevelStartEvent::ListenerId m_Listener = 0;
};

// Two engines side by side: each finds its own switcher, and a course start in one is not heard in the other.
TEST(InSceneLevelSwitcher, AnotherEnginesSwitcherAndCourseStartsAreNotThisOnes) {
    // Both scenes are alive together and share the one static event, so only the component given
    // to AddListener ties a listener to its engine.
    SwitcherScene first;
    SwitcherScene second;
    auto* inFirst = first.rig.course.GetScene().CreateObject("Counter")->AddComponent<CourseStartCounter>();
    auto* inSecond = second.rig.course.GetScene().CreateObject("Counter")->AddComponent<CourseStartCounter>();
    Engine& firstEngine = first.rig.course.GetEngine();
    Engine& secondEngine = second.rig.course.GetEngine();
    EXPECT_EQ(InSceneLevelSwitcher::Get(firstEngine), first.switcher);
    EXPECT_EQ(InSceneLevelSwitcher::Get(secondEngine), second.switcher);
    // No step has run in either engine, so neither switcher has made its first-step start and the
    // single count comes from this call alone.
    first.switcher->StartLevel(1);
    EXPECT_EQ(inFirst->starts, 1);
    EXPECT_EQ(inSecond->starts, 0);
    EXPECT_EQ(second.starts, 0);
}

}  // namespace
}  // namespace velmar::test
